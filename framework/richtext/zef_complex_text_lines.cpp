// The complex box's lines: breaking its pieces into lines of a width, placing them, giving
// the lines to pages and drawing them.
//
// A word is a piece with a word end together with the pieces up to that end (mark_words);
// lines break only between words, and spaces are words of their own. The first pass finds
// the lines and the widest of them, stamping every piece with the formatting in force where
// it stands; the second places each line by the alignment of its first piece within the
// larger of the width and the widest line, and stands all of its pieces on one baseline
// below the line's largest ascent (zef_complex_text_boxes.h, "lines").
#include <algorithm>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"

namespace {

bool is_measured(const rTextBit* p) {
  return p->kind == TB_TEXT8 || p->kind == TB_SCRIPT || p->kind == TB_SPACES || p->kind == TB_NBSPACES;
}

// A piece that begins a line or joins one as a word of text. A no-break space that begins
// a word is part of the word's text, with its width.
bool is_text_word(const rTextBit* p) {
  return p->kind == TB_TEXT8 || p->kind == TB_SCRIPT || (p->kind == TB_NBSPACES && p->wordEnd);
}

rTextBit* end_of(rTextBit* p) { return p->wordEnd ? p->wordEnd : p; }

// The piece's width and those of the measured pieces of the rest of its word.
double word_width(rTextBit* p) {
  double width = p->width;
  rTextBit* end = end_of(p);
  for (rTextBit* q = p; q != end && q->next;) {
    q = q->next;
    if (is_measured(q)) width += q->width;
  }
  return width;
}

void preview(rFormatting& f, rTextBit* p) {
  if (p->props && !p->props->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
}

// Goes past the rest of p's word: its measured pieces take the link in force, its property
// changes are previewed (and, with hide, become invisible). Answers the piece after the word.
rTextBit* go_past(rFormatting& f, rTextBit* p, bool make_links) {
  rTextBit* end = end_of(p);
  for (rTextBit* q = p; q != end && q->next;) {
    q = q->next;
    if (is_measured(q)) {
      if (make_links) q->link = cLayoutBox::MakeLink(f);
    } else if (q->kind == TB_PROPERTIES) {
      if (make_links) q->visible = false;
      preview(f, q);
    }
  }
  return end->next;
}

void stamp_one(const rFormatting& f, rTextBit* p) {
  p->lineEnd = false;
  p->visible = true;
  p->alignH = f.state.alignH;
  p->alignV = f.state.alignV;
  p->lineSpacing = f.state.lineSpacing;
  p->lineHeight = p->height + p->gap;
  p->link = nullptr;
}

// p and the rest of its word, in the formatting where the word begins.
void stamp(const rFormatting& f, rTextBit* p) {
  stamp_one(f, p);
  rTextBit* end = end_of(p);
  for (rTextBit* q = p; q != end && q->next;) {
    q = q->next;
    stamp_one(f, q);
  }
}

// A piece's cell at the box's origin (x, y): the area its link marks.
void piece_area(rDrawPiece& piece, const rTextBit& p, double x, double y) {
  piece.hasArea = true;
  piece.area = rRectD{.y1 = y + p.y, .x1 = x + p.x, .x2 = x + p.x + p.width, .y2 = y + p.y + p.height};
}

struct rLine {
  rTextBit* first = nullptr;
  rTextBit* last = nullptr;
  double width = 0;
};

}  // namespace

bool cBoxComplex::Layout(rFormatting& f, double layout_width) {
  if (!mRun) {
    width = height = 0;
    return true;
  }
  try {
    const bool wrap = !float_equal(layout_width, 0);
    std::vector<rLine> lines;
    rLine line;
    double widest = 0;
    bool in_line = false;
    auto begin_line = [&](rTextBit* p) {
      line.first = p;
      line.last = end_of(p);
      line.width = word_width(p);
    };
    auto end_line = [&] {
      if (line.last->kind == TB_SPACES) {
        line.last->visible = false;
        line.width -= line.last->width;
      }
      line.last->lineEnd = true;
      widest = std::max(widest, line.width);
      lines.push_back(line);
    };

    // Pass 1: the lines.
    for (rTextBit* p = mRun->First(); p;) {
      stamp(f, p);
      const bool word = is_text_word(p);
      if (!in_line) {
        if (word) {
          p->link = MakeLink(f);
          begin_line(p);
          p = go_past(f, p, true);
          in_line = true;
          continue;
        }
        p->visible = false;
        if (p->kind == TB_PROPERTIES) preview(f, p);
        p = p->next;
        continue;
      }
      if (word || p->kind == TB_SPACES) {
        p->link = MakeLink(f);
        const double word_w = word_width(p);
        if (wrap && line.width + word_w > layout_width) {
          end_line();
          if (word) {
            begin_line(p);
            p = go_past(f, p, true);
          } else {
            p->visible = false;
            in_line = false;
            p = p->next;
          }
          continue;
        }
        line.last = end_of(p);
        line.width += word_w;
        p = go_past(f, p, true);
        continue;
      }
      p->visible = false;
      if (p->kind == TB_LINE_BREAK) {
        end_line();
        in_line = false;
      } else if (p->kind == TB_PROPERTIES) {
        preview(f, p);
      }
      p = p->next;
    }
    if (in_line) end_line();

    // Pass 2: placing. Pieces between lines (spaces where a line broke) ask nothing of a
    // line: pagination, which walks every piece, takes the heights of the lines alone.
    const double reference = std::max(layout_width, widest);
    double top = 0;
    mFirstBaseline = -1;
    mCellsTop = std::numeric_limits<double>::infinity();
    mCellsBottom = -std::numeric_limits<double>::infinity();
    for (rTextBit* q = mRun->First(); q; q = q->next) q->lineHeight = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      const rLine& l = lines[k];
      double offset = 0, gap = 0;
      uint8_t align = l.first->alignH;
      if (align == ALIGN_JUSTIFY) {
        const bool last_line = k + 1 == lines.size();
        const bool before_break = l.last->next && l.last->next->kind == TB_LINE_BREAK;
        if (!last_line && !before_break) align = ALIGN_WIDTH;
      }
      if (align == ALIGN_RIGHT) {
        offset = reference - l.width;
      } else if (align == ALIGN_CENTER) {
        offset = (reference - l.width) / 2;
      } else if (align == ALIGN_WIDTH) {
        int32_t count = 0;
        for (rTextBit* q = l.first; q; q = q->next) {
          if (q->visible) {
            ++count;
            q = end_of(q);
          }
          if (q == l.last) break;
        }
        if (count > 1) gap = (reference - l.width) / (count - 1);
        if (!(gap > 0)) gap = 0;
      }
      // The line is as high as the largest of its pieces (every piece of every word), all
      // of them on one baseline; the first piece's alignment puts the spacing.
      double ascent = 0, descent = 0, gap_below = 0;
      for (rTextBit* q = l.first; q; q = q->next) {
        if (q->visible && is_measured(q)) {
          ascent = std::max(ascent, q->ascent);
          descent = std::max(descent, q->descent);
          gap_below = std::max(gap_below, q->gap);
        }
        if (q == l.last) break;
      }
      const double spacing = l.first->lineSpacing;
      const double line_height = ascent + descent + gap_below;
      const double baseline = top + richtext_spacing_above(l.first->alignV, spacing) + ascent;
      if (k == 0) mFirstBaseline = baseline;
      double spread = 0;
      const rTextBit* word_end = nullptr;
      for (rTextBit* q = l.first; q; q = q->next) {
        if (q->visible) {
          q->x = offset + spread;
          offset += q->width;
          if (q->wordEnd) word_end = q->wordEnd;
          if (q == word_end) spread += gap;
          q->baseline = baseline;
          q->y = baseline - q->ascent;
          mCellsTop = std::min(mCellsTop, q->y);
          mCellsBottom = std::max(mCellsBottom, q->y + q->height);
        }
        q->lineHeight = line_height;
        if (q == l.last) break;
      }
      top += line_height + spacing;
    }
    width = widest;
    height = top;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

double cBoxComplex::FirstBaseline() const { return mFirstBaseline; }

void cBoxComplex::ForgetLayout() {
  link = nullptr;
  mFirstBaseline = -1;
  mCellsTop = std::numeric_limits<double>::infinity();
  mCellsBottom = -std::numeric_limits<double>::infinity();
  mPages.clear();
  if (!mRun) return;
  for (rTextBit* p = mRun->First(); p; p = p->next) {
    p->link = nullptr;
    p->visible = false;
    p->lineEnd = false;
  }
}

void cBoxComplex::InkRows(double& top, double& bottom) const {
  if (!mRun) return cLayoutBox::InkRows(top, bottom);
  top = y + mCellsTop;
  bottom = y + mCellsBottom;
}

void cBoxComplex::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  if (!mRun) return;
  if (richtext_rows_miss(f, at_y + y + mCellsTop, at_y + y + mCellsBottom)) {
    // Nothing to draw; the boxes after it draw with its properties.
    for (cPropertyEntries* props : mProps) props->Replay(f);
    return;
  }
  for (rTextBit* p = mRun->First(); p; p = p->next) {
    if (p->kind == TB_PROPERTIES) {
      if (p->props) p->props->Replay(f);
    } else if (p->visible && (p->kind == TB_TEXT8 || p->kind == TB_SCRIPT)) {
      // Checked first: a view of a long text passes most bits by.
      if (richtext_rows_miss(f, at_y + y + p->y, at_y + y + p->y + p->height)) continue;
      rDrawPiece piece;
      if (p->kind == TB_TEXT8)
        piece.text = &p->text;
      else
        piece.script = p->script.get();
      piece.link = p->link;
      piece.alignV = ALIGN_BOTTOM;
      piece_area(piece, *p, at_x + x, at_y + y);
      richtext_draw_piece(f, piece, mode, at_x + x + p->x + p->inkLeft, at_y + y + p->baseline, hit);
    }
  }
}

void cBoxComplex::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  mPages.clear();
  if (!mRun) return;
  bool in_line = false;
  const rTextBit* first = nullptr;
  double line_height = 0, spacing = 0;
  for (rTextBit* p = mRun->First(); p;) {
    if (!is_measured(p)) {
      if (p->kind == TB_PROPERTIES && p->props) p->props->Preview(f);
      p = p->next;
      continue;
    }
    if (!in_line) {
      first = p;
      line_height = p->lineHeight;
      spacing = p->lineSpacing;
      in_line = true;
    } else {
      line_height = std::max(line_height, p->lineHeight);
    }
    const bool complete = end_of(p)->lineEnd;
    try {
      p = go_past(f, p, false);
    } catch (const std::exception&) {
      return;
    }
    if (!complete) continue;
    const double total = line_height + spacing;
    if (y_in_page + total > page_height) {
      ++page;
      y_in_page = 0;
      mPages.push_back(rPageRecord{page, at, 0, 0, first});
    }
    if (mPages.empty()) mPages.push_back(rPageRecord{page, at - y_in_page, 0, 0, first});
    at += total;
    y_in_page += total;
    in_line = false;
  }
}

void cBoxComplex::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode,
                             cHitTest* hit) {
  if (!mRun) return;
  size_t next = 0;
  int32_t current = 0;
  double top = 0;
  for (rTextBit* p = mRun->First(); p; p = p->next) {
    if (next < mPages.size() && p == mPages[next].firstPiece) {
      current = mPages[next].page;
      top = mPages[next].pageTop;
      ++next;
    }
    if (p->kind == TB_PROPERTIES) {
      if (p->props) p->props->Replay(f);
    } else if (current == page && p->visible && (p->kind == TB_TEXT8 || p->kind == TB_SCRIPT)) {
      rDrawPiece piece;
      if (p->kind == TB_TEXT8)
        piece.text = &p->text;
      else
        piece.script = p->script.get();
      piece.link = p->link;
      piece.alignV = ALIGN_BOTTOM;
      piece_area(piece, *p, at_x + x, at_y + y - top);
      richtext_draw_piece(f, piece, mode, at_x + x + p->x + p->inkLeft, at_y + y + p->baseline - top, hit);
    }
  }
}
