#include "framework/richtext/zef_complex_text_boxes.h"

#include <algorithm>
#include <cmath>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/system/zef_screen_metrics.h"

// ---- links ----

rHyperLink* cHyperLinks::Append(const cPropertyString* link) {
  auto item = std::make_unique<rHyperLink>();
  item->link = link;
  item->hit = std::make_unique<cHitTest>();
  rHyperLink* added = item.get();
  if (!mItems.empty()) mItems.back()->next = added;
  mItems.push_back(std::move(item));
  return added;
}

void cHyperLinks::Clear() { mItems.clear(); }

rHyperLink* cLayoutBox::MakeLink(rFormatting& f) {
  return f.state.link && f.links ? f.links->Append(f.state.link) : nullptr;
}

bool cBoxSpace::Format(rFormatting& f) {
  width = 0;
  height = f.font ? f.font->CellHeight() * mCount : 0;
  return true;
}

std::string cBoxSpace::Describe() const { return "space " + std::to_string(mCount); }

void cBoxSpace::Paginate(rFormatting&, double& at, int32_t& page_number, double, double& y_in_page) {
  page = page_number;
  pageTop = at - y_in_page;
  at += height;
  y_in_page += height;
}

// ---- lines ----

double richtext_spacing_above(uint8_t align_v, double spacing) {
  return align_v == ALIGN_BOTTOM ? spacing : align_v == ALIGN_CENTER ? spacing / 2 : 0;
}

namespace {

// The surface's text anchored on the baseline at the left while a piece is measured, as
// pieces are drawn; the caller's alignment back afterwards.
class cBaselineAnchor {
public:
  explicit cBaselineAnchor(cRendererSurface& surface)
      : mSurface(surface), mH(surface.GetTextAlignH()), mV(surface.GetTextAlignV()) {
    surface.SetTextAlign(ALIGN_LEFT, ALIGN_BOTTOM);
  }
  ~cBaselineAnchor() { mSurface.SetTextAlign(mH, mV); }
  cBaselineAnchor(const cBaselineAnchor&) = delete;
  cBaselineAnchor& operator=(const cBaselineAnchor&) = delete;

private:
  cRendererSurface& mSurface;
  eAlign mH;
  eAlign mV;
};

// The size of a piece whose ink box about its origin on the baseline is box, with line
// metrics of ascent, descent and gap.
rPieceSize piece_size(const rRectD& box, double ascent, double descent, double gap) {
  rPieceSize size;
  // The width of the ink measured as the drawing context measures it (TextExtent): from the
  // origin, or the ink's left end where it lies left of it, to the ink's right end.
  size.width = box.x2 + std::fabs(box.x1);
  size.inkLeft = std::max(0.0, -box.x1);
  size.ascent = std::max(ascent, -box.y1);
  size.descent = std::max(descent, box.y2);
  size.gap = std::max(0.0, gap);
  return size;
}

}  // namespace

rPieceSize richtext_text_size(rFormatting& f, const std::string& text) {
  if (!f.surface || !f.font) return {};
  rRectD box{};
  {
    cBaselineAnchor anchor(*f.surface);
    f.surface->TextBounds(text, true, box, 0, 0);
  }
  return piece_size(box, f.font->Ascent(), f.font->Descent(), f.font->LineGap());
}

rPieceSize richtext_script_size(rFormatting& f, cScriptText& text) {
  if (!f.surface || !text.IsLaidOut()) return {};
  rRectD box{};
  {
    cBaselineAnchor anchor(*f.surface);
    f.surface->ScriptTextBounds(&text, true, box, 0, 0);
  }
  // The script text's box always holds the origin; the ink may reach left of it.
  box.x1 = std::min(box.x1, -text.InkLeft());
  return piece_size(box, text.Ascent(), text.Descent(), text.Leading());
}

bool cBoxString::Format(rFormatting& f) {
  mSize = mText.empty() ? rPieceSize{} : richtext_text_size(f, mText);
  width = mSize.width;
  height = mSize.ascent + mSize.descent + mSize.gap;
  link = MakeLink(f);
  return true;
}

bool cBoxString::Layout(rFormatting& f, double) {
  const double spacing = f.state.lineSpacing;
  mBaseline = richtext_spacing_above(f.state.alignV, spacing) + mSize.ascent;
  height = mSize.ascent + mSize.descent + mSize.gap + spacing;
  link = MakeLink(f);
  return true;
}

void cBoxString::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  if (mText.empty()) return;
  const double left = at_x + x, baseline = at_y + y + mBaseline;
  if (richtext_rows_miss(f, baseline - mSize.ascent, baseline + mSize.descent)) return;
  rDrawPiece piece;
  piece.text = &mText;
  piece.link = link;
  piece.alignV = ALIGN_BOTTOM;
  piece.hasArea = true;
  piece.area = rRectD{.y1 = baseline - mSize.ascent, .x1 = left, .x2 = left + mSize.width, .y2 = baseline + mSize.descent};
  richtext_draw_piece(f, piece, mode, left + mSize.inkLeft, baseline, hit);
}

void cBoxString::InkRows(double& top, double& bottom) const {
  if (mText.empty()) return cLayoutBox::InkRows(top, bottom);
  top = y + mBaseline - mSize.ascent;
  bottom = y + mBaseline + mSize.descent;
}

void cBoxString::Paginate(rFormatting&, double& at, int32_t& page_number, double page_height, double& y_in_page) {
  if (y_in_page + height > page_height) {
    ++page_number;
    y_in_page = 0;
  }
  page = page_number;
  pageTop = at - y_in_page;
  at += height;
  y_in_page += height;
}

void cBoxString::RenderPage(rFormatting& f, int32_t page_number, double at_x, double at_y, uint8_t mode,
                            cHitTest* hit) {
  if (page == page_number) Render(f, mode, at_x, at_y - pageTop, hit);
}

std::string cBoxString::Describe() const { return "string \"" + mText + "\""; }

cBoxParagraph::cBoxParagraph() = default;
cBoxParagraph::~cBoxParagraph() = default;

bool cBoxParagraph::Construct(std::unique_ptr<cTextBits>& run) {
  if (!run) return false;
  auto paragraph = std::make_unique<cScriptParagraph>();
  cTextBitsEncoding text(run.get());
  if (!paragraph->SetText(&text)) return false;
  mParagraph = std::move(paragraph);
  run.reset();
  return true;
}

bool cBoxParagraph::Layout(rFormatting& f, double layout_width) {
  mLaidOut = false;
  if (!mParagraph || !f.surface) return false;
  if (!mParagraph->Layout(f.font, layout_width)) return false;
  mLaidOut = true;
  rRectD box{};
  const eAlign align_h = f.surface->GetTextAlignH();
  const eAlign align_v = f.surface->GetTextAlignV();
  f.surface->SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  // Lines as high as their faces' line metrics (the height mode), the spacing between them;
  // one spacing more goes above the first line or below the last by the alignment, as in
  // every line of text.
  const double spacing = f.state.lineSpacing;
  f.surface->ParagraphBounds(mParagraph.get(), 1, box, true, spacing, true, 0, 0, 0);
  f.surface->SetTextAlign(align_h, align_v);
  mSpacingAbove = richtext_spacing_above(f.state.alignV, spacing);
  // Ink that reaches left of a line's start or right of its end widens the box by as much:
  // the lines are drawn that much to the right.
  mInkLeft = mInkRight = 0;
  for (int32_t i = 1; i <= mParagraph->LineCount(); ++i) {
    mInkLeft = std::max(mInkLeft, mParagraph->Line(i)->inkLeft);
    mInkRight = std::max(mInkRight, mParagraph->Line(i)->inkRight);
  }
  width = box.x2 - box.x1 + mInkLeft + mInkRight;
  height = box.y2 - box.y1 + (mParagraph->LineCount() > 0 ? spacing : 0);
  link = MakeLink(f);
  return true;
}

double cBoxParagraph::FirstBaseline() const {
  if (!mLaidOut || !mParagraph || mParagraph->LineCount() < 1) return -1;
  return mSpacingAbove + mParagraph->Line(1)->top;
}

void cBoxParagraph::ForgetLayout() {
  link = nullptr;
  mLaidOut = false;
  mPages.clear();
}

void cBoxParagraph::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  if (!mLaidOut || !mParagraph || !mParagraph->IsLaidOut()) return;
  rDrawPiece piece;
  piece.paragraph = mParagraph.get();
  piece.link = link;
  richtext_draw_piece(f, piece, mode, at_x + x + mInkLeft, at_y + y + mSpacingAbove, hit);
}

void cBoxParagraph::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  mPages.clear();
  if (!mLaidOut || !mParagraph || !mParagraph->IsLaidOut()) return;
  for (int32_t i = 1; i <= mParagraph->LineCount(); ++i) {
    const rParagraphLine& line = *mParagraph->Line(i);
    const double line_height = double(line.top) + line.bottom + line.leading + f.state.lineSpacing;
    if (y_in_page + line_height > page_height) {
      ++page;
      y_in_page = 0;
      mPages.push_back(rPageRecord{page, at, i, 0, nullptr});
    }
    if (!mPages.empty())
      ++mPages.back().lineCount;
    else
      mPages.push_back(rPageRecord{page, at - y_in_page, i, 1, nullptr});
    at += line_height;
    y_in_page += line_height;
  }
}

void cBoxParagraph::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode,
                               cHitTest* hit) {
  // The whole paragraph for each record of the page: the lines of other pages lie outside
  // the page, where the caller's clip cuts them off.
  for (const rPageRecord& record : mPages) {
    if (record.page > page) break;
    if (record.page == page) Render(f, mode, at_x, at_y - record.pageTop, hit);
  }
}

std::string cBoxParagraph::Describe() const {
  std::string out = "paragraph[\"";
  if (mParagraph) describe_utf16(out, mParagraph->Text());
  return out + "\"]";
}

cBoxComplex::cBoxComplex() = default;
cBoxComplex::~cBoxComplex() = default;

bool cBoxComplex::Construct(std::unique_ptr<cTextBits>& run) {
  if (!run) return false;
  try {
    for (rTextBit* bit = run->First(); bit; bit = bit->next) {
      if (bit->kind != TB_TEXT_WIDE || !bit->wide) continue;
      auto script = std::make_unique<cScriptText>();
      if (!script->SetText(bit->wide.get())) raise_error(errRunTime, "{not bit.script.SetText(bit.text)}");
      bit->script = std::move(script);
      bit->wide.reset();
      bit->kind = TB_SCRIPT;
    }
  } catch (const std::exception&) {
    return false;
  }
  mRun = std::move(run);
  for (rTextBit* bit = mRun->First(); bit; bit = bit->next)
    if (bit->kind == TB_PROPERTIES && bit->props) mProps.push_back(bit->props.get());
  return true;
}

bool cBoxComplex::Format(rFormatting& f) {
  if (!mRun) return true;
  try {
    Measure(f);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void cBoxComplex::Measure(rFormatting& f) {
  rPieceSize space;  // " " in the font in force, when first needed
  bool space_known = false;
  auto take = [](rTextBit* bit, const rPieceSize& size, double width) {
    bit->width = width;
    bit->ascent = size.ascent;
    bit->descent = size.descent;
    bit->gap = size.gap;
    bit->inkLeft = size.inkLeft;
  };
  for (rTextBit* bit = mRun->First(); bit; bit = bit->next) {
    switch (bit->kind) {
      case TB_TEXT8:
        if (!bit->text.empty()) {
          const rPieceSize size = richtext_text_size(f, bit->text);
          take(bit, size, size.width);
        }
        break;
      case TB_SCRIPT: {
        if (!bit->script) break;
        if (!bit->script->Layout(f.font)) raise_error(errRunTime, "{not bit.script.Layout(fonts)}");
        const rPieceSize size = richtext_script_size(f, *bit->script);
        take(bit, size, size.width);
        break;
      }
      case TB_SPACES:
      case TB_NBSPACES:
        if (!space_known) {
          space = richtext_text_size(f, " ");
          space_known = true;
        }
        take(bit, space, space.width * bit->count);
        // Spaces have no ink to move.
        bit->inkLeft = 0;
        break;
      case TB_PROPERTIES:
        if (bit->props && !bit->props->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
        // The font may have changed.
        space_known = false;
        break;
      default:
        break;
    }
    bit->height = bit->ascent + bit->descent;
    bit->lineHeight = bit->height + bit->gap;
  }
}

std::string cBoxComplex::Describe() const { return "complex[" + (mRun ? mRun->Describe() : std::string()) + "]"; }

rTagRow::rTagRow() = default;
rTagRow::~rTagRow() = default;

cBoxTags::cBoxTags() = default;
cBoxTags::~cBoxTags() = default;

namespace {

// The tag part of a row laid out at the width: its size becomes the row's tag size.
void tag_part_layout(rFormatting& f, rTagRow& row, double layout_width, const char* box_failure,
                     const char* entries_failure) {
  if (row.tagBox) {
    if (!row.tagBox->Layout(f, layout_width)) raise_error(errZEFCall, box_failure);
    row.tagWidth = row.tagBox->width;
    row.tagHeight = row.tagBox->height;
  } else if (row.tagEntries) {
    row.tagEntries->Layout(f, layout_width, row.tagWidth, row.tagHeight, entries_failure);
  }
}

// A width or pitch in its unit (1 percent of the width, 2 pixels, 3 points, 4 millimetres,
// 5 spaces) at the screen resolution.
double measure_pixels(uint8_t unit, double value, double layout_width, double space) {
  switch (unit) {
    case 1:
      return layout_width / 100 * value;
    case 2:
      return value;
    case 3:
      return screen_dpi() * value / 72;
    case 4:
      return screen_dpi() * (value / 25.4);
    case 5:
      return value * space;
    default:
      return 0;
  }
}

}  // namespace

bool cBoxTags::Layout(rFormatting& f, double layout_width) {
  try {
    double space = 0;
    if (f.surface) {
      rRectD box{};
      f.surface->TextExtentZ(" ", box);
      space = box.x2 - box.x1;
    }
    if (widthUnit >= 1 && widthUnit <= 5 && !(widthUnit == 1 && layout_width <= 0)) {
      mWTags = measure_pixels(widthUnit, widthValue, layout_width, space);
    } else {
      mWTags = 0;
      for (const auto& row : rows) {
        tag_part_layout(f, *row, 0, "{not row.tags.Layout(base,0)}", "{not box.span.Layout(base,0)}");
        mWTags = std::max(mWTags, row->tagWidth);
      }
    }
    if (!(mWTags > 0)) mWTags = 0;
    if (mWTags > 0 && widthUnit >= 1 && widthUnit <= 5) {
      double widest_tag = 0;
      for (const auto& row : rows) {
        tag_part_layout(f, *row, mWTags, "{not row.tags.Layout(base,mWTags)}", "{not box.span.Layout(base,mWTags)}");
        widest_tag = std::max(widest_tag, row->tagWidth);
      }
      mWTags = std::max(mWTags, widest_tag);
    }
    if (pitchUnit == 1)
      pitch = layout_width > 0 ? layout_width / 100 * pitchValue : 2 * space;
    else if (pitchUnit >= 2 && pitchUnit <= 5)
      pitch = measure_pixels(pitchUnit, pitchValue, layout_width, space);
    else
      pitch = 2 * space;
    if (!(pitch > 0)) pitch = 0;
    mWText = layout_width - pitch - mWTags;
    if (!(mWText > 0)) mWText = 0;

    double at = 0, widest = 0;
    for (const auto& item : rows) {
      rTagRow& row = *item;
      const bool text_shown = mWText > 0 && row.textEntries;
      if (text_shown) {
        row.textEntries->Layout(f, mWText, row.textWidth, row.textHeight, "{not box.span.Layout(base,mWText)}");
      } else {
        // No text column: nothing of the text shows, so nothing of it takes room.
        row.textWidth = row.textHeight = 0;
      }
      row.rowWidth = mWTags + pitch + row.textWidth;
      row.tagX = tagAlign == ALIGN_RIGHT    ? mWTags - row.tagWidth
                 : tagAlign == ALIGN_CENTER ? (mWTags - row.tagWidth) / 2
                                            : 0;
      // The tag stands on the baseline of the text's first line: the part whose first
      // baseline lies higher moves down to the other's.
      const double tag_base = row.tagBox ? row.tagBox->FirstBaseline()
                              : row.tagEntries ? row.tagEntries->FirstBaseline()
                                               : -1;
      const double text_base = text_shown ? row.textEntries->FirstBaseline() : -1;
      row.tagShift = row.textShift = 0;
      if (tag_base >= 0 && text_base >= 0) {
        if (tag_base < text_base)
          row.tagShift = text_base - tag_base;
        else
          row.textShift = tag_base - text_base;
      }
      row.tagY = at + row.tagShift;
      row.textX = mWTags + pitch;
      row.textY = at + row.textShift;
      row.rowHeight = std::max(row.tagShift + row.tagHeight, row.textShift + row.textHeight);
      at += row.rowHeight;
      widest = std::max(widest, row.rowWidth);
    }
    width = widest;
    height = at;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

double cBoxTags::FirstBaseline() const {
  if (rows.empty()) return -1;
  const rTagRow& row = *rows.front();
  const double tag_base = row.tagBox ? row.tagBox->FirstBaseline() : row.tagEntries ? row.tagEntries->FirstBaseline() : -1;
  if (tag_base >= 0) return row.tagShift + tag_base;
  const double text_base = row.textEntries && mWText > 0 ? row.textEntries->FirstBaseline() : -1;
  return text_base >= 0 ? row.textShift + text_base : -1;
}

void cBoxTags::ForgetLayout() {
  link = nullptr;
  for (const auto& row : rows) {
    if (row->tagBox) row->tagBox->ForgetLayout();
    if (row->tagEntries) row->tagEntries->ForgetLayout();
    if (row->textEntries) row->textEntries->ForgetLayout();
  }
}

void cBoxTags::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  for (const auto& row : rows) {
    if (row->tagBox) row->tagBox->Render(f, mode, at_x + x + row->tagX, at_y + y + row->tagY, hit);
    if (row->tagEntries) row->tagEntries->Render(f, mode, at_x + x + row->tagX, at_y + y + row->tagY, hit);
    if (row->textEntries) row->textEntries->Render(f, mode, at_x + x + row->textX, at_y + y + row->textY, hit);
  }
}

void cBoxTags::InkRows(double& top, double& bottom) const {
  cLayoutBox::InkRows(top, bottom);
  auto add = [&](double part_top, double part_bottom, double shift) {
    top = std::min(top, y + shift + part_top);
    bottom = std::max(bottom, y + shift + part_bottom);
  };
  for (const auto& row : rows) {
    double part_top = 0, part_bottom = 0;
    if (row->tagBox) {
      row->tagBox->InkRows(part_top, part_bottom);
      add(part_top, part_bottom, row->tagY);
    }
    if (row->tagEntries) {
      row->tagEntries->InkRows(part_top, part_bottom);
      add(part_top, part_bottom, row->tagY);
    }
    if (row->textEntries) {
      row->textEntries->InkRows(part_top, part_bottom);
      add(part_top, part_bottom, row->textY);
    }
  }
}

void cBoxTags::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  for (const auto& row : rows) {
    // Each part from where it stands in the row.
    double tag_y = at + row->tagShift, tag_in_page = y_in_page + row->tagShift;
    int32_t tag_page = page;
    if (row->tagBox) row->tagBox->Paginate(f, tag_y, tag_page, page_height, tag_in_page);
    if (row->tagEntries) row->tagEntries->Paginate(f, tag_y, tag_page, page_height, tag_in_page);
    double text_y = at + row->textShift, text_in_page = y_in_page + row->textShift;
    int32_t text_page = page;
    if (row->textEntries) row->textEntries->Paginate(f, text_y, text_page, page_height, text_in_page);
    if (text_y > tag_y) {
      at = text_y;
      page = text_page;
      y_in_page = text_in_page;
    } else {
      at = tag_y;
      page = tag_page;
      y_in_page = tag_in_page;
    }
  }
}

void cBoxTags::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode, cHitTest* hit) {
  for (const auto& row : rows) {
    const double tag_x = at_x + x + row->tagX, tag_y = at_y + y + row->tagY;
    if (row->tagBox) row->tagBox->RenderPage(f, page, tag_x, tag_y, mode, hit);
    if (row->tagEntries) row->tagEntries->RenderPage(f, page, tag_x, tag_y, mode, hit);
    if (row->textEntries)
      row->textEntries->RenderPage(f, page, at_x + x + row->textX, at_y + y + row->textY, mode, hit);
  }
}

std::string cBoxTags::Describe() const {
  static const char* const aligns[] = {"NONE", "LEFT", "RIGHT", "CENTER"};
  auto measure = [](uint8_t unit, double value) {
    static const char* const units[] = {"auto", "%", "px", "pt", "mm", "ch"};
    if (unit == 0) return std::string("auto");
    std::string number = std::to_string(value);
    number.erase(number.find_last_not_of('0') + 1);
    if (!number.empty() && number.back() == '.') number.pop_back();
    return number + (unit < 6 ? units[unit] : "?");
  };
  std::string out = "tags(";
  out += tagAlign < 4 ? aligns[tagAlign] : "?";
  out += " " + measure(widthUnit, widthValue) + " " + measure(pitchUnit, pitchValue) + " ";
  out += style.style == TAGS_AUTO ? "auto" : style.style == TAGS_NUMBERS ? "numbers" : "letters";
  out += ")[";
  for (size_t k = 0; k < rows.size(); ++k) {
    const rTagRow& row = *rows[k];
    if (k) out += "; ";
    out += "tag{";
    if (row.tagBox) out += row.tagBox->Describe();
    if (row.tagEntries) out += row.tagEntries->Describe();
    out += "} text{";
    if (row.textEntries) out += row.textEntries->Describe();
    out += "}";
  }
  return out + "]";
}

cLayoutBox* cLayoutEntries::AppendBox(uint8_t kind, std::unique_ptr<cLayoutBox> box) {
  auto entry = std::make_unique<rLayoutEntry>();
  entry->kind = kind;
  entry->box = std::move(box);
  cLayoutBox* added = entry->box.get();
  mItems.push_back(std::move(entry));
  return added;
}

void cLayoutEntries::AppendProperties(std::unique_ptr<cPropertyEntries> list) {
  auto entry = std::make_unique<rLayoutEntry>();
  entry->kind = LE_PROPERTIES;
  entry->props = std::move(list);
  mItems.push_back(std::move(entry));
}

std::string cLayoutEntries::Describe() const {
  std::string out;
  for (const auto& entry : mItems) {
    if (!out.empty()) out += " || ";
    if (entry->kind == LE_PROPERTIES)
      out += "props{" + (entry->props ? entry->props->Describe() : std::string()) + "}";
    else
      out += entry->box ? entry->box->Describe() : std::string("-");
  }
  return out;
}

void cLayoutEntries::Layout(rFormatting& f, double layout_width, double& widest, double& height,
                            const char* failure) {
  double at = 0;
  widest = 0;
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props && !entry->props->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
      continue;
    }
    cLayoutBox* box = entry->box.get();
    if (!box) continue;
    if (entry->kind == LE_BOX) {
      if (!box->Layout(f, layout_width)) raise_error(errZEFCall, failure);
      widest = std::max(widest, box->width);
    }
    box->x = 0;
    box->y = at;
    at += box->height;
  }
  height = at;
  const size_t count = mItems.size();
  mInkBottoms.assign(count, -std::numeric_limits<double>::infinity());
  mInkTops.assign(count, std::numeric_limits<double>::infinity());
  double reach_down = -std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < count; ++i) {
    const rLayoutEntry& entry = *mItems[i];
    if (entry.kind == LE_BOX && entry.box) {
      double top = 0, bottom = 0;
      entry.box->InkRows(top, bottom);
      mInkTops[i] = top;
      reach_down = std::max(reach_down, bottom);
    }
    mInkBottoms[i] = reach_down;
  }
  for (size_t i = count; i-- > 1;) mInkTops[i - 1] = std::min(mInkTops[i - 1], mInkTops[i]);
}

void cLayoutEntries::Render(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit) {
  RenderRange(f, mode, at_x, at_y, hit, 0, Count());
}

void cLayoutEntries::RenderRange(rFormatting& f, uint8_t mode, double at_x, double at_y, cHitTest* hit,
                                 int32_t first, int32_t end) {
  for (int32_t i = std::max(first, 0); i < end && i < Count(); ++i) {
    const rLayoutEntry* entry = mItems[size_t(i)].get();
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props) entry->props->Replay(f);
    } else if (entry->kind == LE_BOX && entry->box) {
      entry->box->Render(f, mode, at_x, at_y, hit);
    }
  }
}

void cLayoutEntries::Paginate(rFormatting& f, double& at, int32_t& page, double page_height, double& y_in_page) {
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props) entry->props->Preview(f);
    } else if (entry->box) {
      entry->box->Paginate(f, at, page, page_height, y_in_page);
    }
  }
}

void cLayoutEntries::RenderPage(rFormatting& f, int32_t page, double at_x, double at_y, uint8_t mode,
                                cHitTest* hit) {
  for (const auto& entry : mItems) {
    if (entry->kind == LE_PROPERTIES) {
      if (entry->props) entry->props->Replay(f);
    } else if (entry->kind == LE_BOX && entry->box) {
      entry->box->RenderPage(f, page, at_x, at_y, mode, hit);
    }
  }
}

double cLayoutEntries::FirstBaseline() const {
  for (const auto& entry : mItems) {
    if (entry->kind != LE_BOX || !entry->box) continue;
    const double base = entry->box->FirstBaseline();
    if (base >= 0) return entry->box->y + base;
  }
  return -1;
}

void cLayoutEntries::Reaching(const rFormatting& f, double at_y, int32_t& first, int32_t& end) const {
  first = 0;
  end = Count();
  if (mInkBottoms.size() != mItems.size() || mInkTops.size() != mItems.size()) return;
  // A pixel more than the boxes' own test asks: their sums round otherwise than these.
  const double margin = cnRichTextInkReach + 1;
  const auto above = std::partition_point(mInkBottoms.begin(), mInkBottoms.end(),
                                          [&](double bottom) { return at_y + bottom + margin <= f.rowsTop; });
  const auto below = std::partition_point(mInkTops.begin(), mInkTops.end(),
                                          [&](double top) { return !(at_y + top - margin >= f.rowsBottom); });
  first = int32_t(above - mInkBottoms.begin());
  end = std::max(first, int32_t(below - mInkTops.begin()));
}

void cLayoutEntries::InkRows(double& top, double& bottom) const {
  if (mInkBottoms.size() != mItems.size() || mInkTops.size() != mItems.size()) {
    bottom = std::numeric_limits<double>::infinity();
    top = -bottom;
  } else if (mItems.empty()) {
    top = std::numeric_limits<double>::infinity();
    bottom = -top;
  } else {
    top = mInkTops.front();
    bottom = mInkBottoms.back();
  }
}

void cLayoutEntries::ForgetLayout() {
  mInkBottoms.clear();
  mInkTops.clear();
  for (const auto& entry : mItems)
    if (entry->box) entry->box->ForgetLayout();
}
