/*
 * Turns text into numbers for placing it: advances and ink boxes, the move an anchor asks for, the
 * turned or scaled box, decoration offsets and paragraph sizes. For 8-bit text, one walker feeds
 * the font's cached glyphs to both the advance and the box. Script text instead starts from its
 * layout positions and gets its drawing positions written back. A box then goes through the anchor
 * offsets and, where wanted, the matrix about the anchor. Paragraphs are summed line by line from
 * metrics already laid out. The font's glyph cache is shared state, so its last glyph is reset
 * before each walk, and lookup by index is switched off afterwards.
 */
#include "framework/render/text/zef_renderer_text_geometry.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_engine.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/render/text/zef_script_text.h"

// The span points into the string, so the string must outlive it and stay unchanged meanwhile.
// Reading the bytes as unsigned keeps those above 127 as 128 to 255 instead of negative values.
rCodePoints text_code_points(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void text_sync_hinting(cFont& font, bool hinting) {
  if (font.Hinting() == hinting) return;
  font.SetHinting(hinting);
  std::string face;
  font.FaceName(face);
  if (face.empty()) return;  // nothing loaded, nothing cached by character
  font.SetForceReload();
  // The forced reload must be set before this call, because face, style and height are the ones
  // already selected. The sign of the height carries the flip, so a flipped font has to be
  // selected with a negative one.
  font.Select(face, font.Style(), font.FlipY() ? -font.Height() : font.Height());
}

bool glyphs_y_up(cFont& font) {
  // The outlines follow the glyph engine's flip, which a font that loaded no face of its
  // own has not set from its height.
  cGlyphCache* cache = font.GlyphCache();
  return cache ? !cache->Engine().flip_y() : font.FlipY();
}

rTextMetrics text_metrics(cFont& font) {
  rTextMetrics m;
  m.ascent = font.Ascent();
  m.descent = font.Descent();
  m.cellHeight = font.CellHeight();
  m.lineGap = font.LineSpacing() - font.CellHeight();
  m.yUp = glyphs_y_up(font);
  return m;
}

rTextMetrics script_text_metrics(cFont& font, const cScriptText& text) {
  rTextMetrics m;
  m.ascent = text.Ascent();
  m.descent = text.Descent();
  m.cellHeight = text.CellHeight();
  m.lineGap = text.Leading();
  m.yUp = glyphs_y_up(font);
  return m;
}

namespace {

// Walks the glyphs of 8-bit text by character on the font's face: for each glyph with an
// outline, its record and the pen before it (kerning added).
template <class tVisit>
void walk_text_glyphs(cFont& font, const rCodePoints& points, bool kerning, tVisit&& visit) {
  cGlyphCache* cache = font.GlyphCache();
  if (!cache) return;
  // Without this the first glyph could be paired for kerning with the last glyph of whatever text
  // used the cache before.
  cache->reset_last_glyph();
  double pen_x = 0;
  double pen_y = 0;
  bool first = true;
  for (const uint32_t code : points) {
    const agg::glyph_cache* glyph = cache->glyph(code);
    if (!glyph) continue;
    double kx = 0;
    double ky = 0;
    if (kerning && !first) cache->add_kerning(&kx, &ky);
    visit(*glyph, pen_x + kx, pen_y + ky, first);
    // The kerning stays in the pen, so it moves all later glyphs too. With advances 10 and 8 and a
    // kerning of -1, the second glyph is visited at 9 and the pen ends at 17.
    pen_x += glyph->advance_x + kx;
    pen_y += glyph->advance_y + ky;
    first = false;
  }
}

}  // namespace

double text_advance(cFont& font, const rCodePoints& points, bool kerning) {
  double advance = 0;
  walk_text_glyphs(font, points, kerning, [&](const agg::glyph_cache& glyph, double x, double, bool) {
    // Assigned, not added: x already holds the advances and kerning before this glyph, so the last
    // visit leaves the total. Text without glyphs gives 0.
    advance = x + glyph.advance_x;
  });
  return advance;
}

rRectD text_ink_box(cFont& font, const rCodePoints& points, bool kerning) {
  rRectD box{.y1 = 0, .x1 = 0, .x2 = 0, .y2 = 0};
  walk_text_glyphs(font, points, kerning, [&](const agg::glyph_cache& glyph, double x, double y, bool first) {
    const agg::rect_i& b = glyph.bounds;
    if (first) {
      box.x1 = b.x1;
      box.y1 = b.y1;
      box.x2 = b.x2;
      box.y2 = b.y2;
      // A blank glyph has no ink; its advance stands for its width.
      if (b.x1 == b.x2) box.x2 = b.x1 + glyph.advance_x;
      return;
    }
    // A later glyph widens the box by its ink and not by its advance, and the left edge remains
    // that of the first glyph.
    box.x2 = std::max(box.x2, x + b.x2);
    box.y1 = std::min(box.y1, y + b.y1);
    box.y2 = std::max(box.y2, y + b.y2);
  });
  return box;
}

rRectD script_text_ink_box(cFont& font, cScriptText& text, bool kerning) {
  rRectD box{.y1 = 0, .x1 = 0, .x2 = 0, .y2 = 0};
  // Cleared first, so that the early return without a cache leaves no value from an earlier
  // measurement.
  text.SetInkLeft(0);
  cGlyphCache* cache = font.GlyphCache();
  const bool y_up = glyphs_y_up(font);
  // Layout positions have y growing downwards.
  for (rScriptGlyph& g : text.Glyphs()) {
    // Done for all glyphs before the cache is looked at, so fillers and glyphs skipped below still
    // have a drawing position.
    g.drawX = g.x;
    g.drawY = y_up ? -double(g.y) : double(g.y);
  }
  if (!cache) return box;
  // Puts the engine back to lookup by character however the function is left; the walk over 8-bit
  // text uses the same cache and would otherwise have its codes taken as glyph indices.
  struct rReset {
    cGlyphCache* cache;
    ~rReset() { cache->Engine().GlyphsByIndex(nullptr); }
  } reset{cache};
  cache->reset_last_glyph();
  const rScriptFace* selected = nullptr;
  double kerned = 0;
  bool first = true;
  double leftmost = 0;  // the box holds the origin; the text keeps how far the ink reaches left of it
  for (rScriptGlyph& g : text.Glyphs()) {
    if (!glyph_is_real(g.glyph)) continue;
    const auto* instance = g.face ? dynamic_cast<const cFontInstanceGDI*>(g.face->instance) : nullptr;
    if (!instance) continue;
    if (g.face != selected) {
      cache->Engine().GlyphsByIndex(instance);
      selected = g.face;
    }
    const agg::glyph_cache* glyph = cache->glyph(g.glyph);
    double kx = 0;
    double ky = 0;
    // Shaped positions hold the face's kerning already; the engine adds none by index.
    if (kerning && !first && glyph) cache->add_kerning(&kx, &ky);
    first = false;
    // Layout positions are absolute, so each glyph must be moved by the sum of all horizontal
    // kerning so far, not just by its own.
    kerned += kx;
    g.drawX += kerned;
    g.drawY += ky;
    if (!glyph) continue;
    const agg::rect_i& b = glyph->bounds;
    box.x2 = std::max(box.x2, g.drawX + b.x2);
    box.y1 = std::min(box.y1, g.drawY + b.y1);
    box.y2 = std::max(box.y2, g.drawY + b.y2);
    // Only glyphs with ink count here. Ink starting at -3 gives a leftmost of -3, kept in the text
    // as 3, while the box's x1 stays 0.
    if (b.x2 > b.x1) leftmost = std::min(leftmost, g.drawX + b.x1);
  }
  text.SetInkLeft(-leftmost);
  return box;
}

void anchor_offsets(const rGraphicsState& state, const rRectD& ink, const rTextMetrics& metrics, double& dx,
                    double& dy) {
  const double width = ink.x2 - ink.x1;
  dx = state.textAlignH == ALIGN_RIGHT ? -width : state.textAlignH == ALIGN_CENTER ? -width / 2 : 0;
  dy = 0;
  if (state.textAlignV == ALIGN_CENTER) {
    // Puts the middle of the cell on the anchor. With a cell of 20 and a descent of 4 the baseline
    // moves down by 6, so the cell reaches from -10 to 10. Alignments other than centre and top
    // leave the baseline on the anchor.
    dy = metrics.cellHeight / 2 - metrics.descent;
    if (metrics.yUp) dy = -dy;
  } else if (state.textAlignV == ALIGN_TOP) {
    // The top of the ink onto the anchor.
    dy = metrics.yUp ? -ink.y2 : -ink.y1;
  }
}

bool text_transformed(const rGraphicsState& state) {
  return !float_equal(state.textAngle, 0) || !float_equal(state.textScaleX, 1.0) ||
         !float_equal(state.textScaleY, 1.0);
}

rAffineMatrix glyph_matrix(const rGraphicsState& state, double x, double y) {
  rAffineMatrix m = affine_identity();
  // The anchor goes to the origin first and back last, so it stays fixed. Scaling comes before
  // turning so that the two scales act along the text's own axes; the other way round, unequal
  // scales would skew turned text.
  matrix_translate(m, -x, -y);
  matrix_scale(m, state.textScaleX, state.textScaleY);
  matrix_rotate(m, state.textAngle);
  matrix_translate(m, x, y);
  return m;
}

rRectD transformed_box(const rAffineMatrix& matrix, const rRectD& box) {
  double xs[4] = {box.x1, box.x2, box.x1, box.x2};
  double ys[4] = {box.y1, box.y1, box.y2, box.y2};
  // A turn can make any corner the outermost one, so all four are needed. A box of 10 by 4 turned
  // by a right angle comes out 4 by 10.
  for (int i = 0; i < 4; ++i) matrix_transform_point(matrix, xs[i], ys[i]);
  rRectD out;
  out.x1 = *std::min_element(xs, xs + 4);
  out.x2 = *std::max_element(xs, xs + 4);
  out.y1 = *std::min_element(ys, ys + 4);
  out.y2 = *std::max_element(ys, ys + 4);
  return out;
}

rRectD text_placed_box(const rGraphicsState& state, const rRectD& ink, const rTextMetrics& metrics,
                       bool untransformed, double x, double y) {
  double dx = 0;
  double dy = 0;
  anchor_offsets(state, ink, metrics, dx, dy);
  rRectD box = ink;
  box.x1 += x + dx;
  box.x2 += x + dx;
  box.y1 += y + dy;
  box.y2 += y + dy;
  // The box is already aligned here, so the alignment's move is turned and scaled along with the
  // ink.
  if (!untransformed && text_transformed(state)) box = transformed_box(glyph_matrix(state, x, y), box);
  return box;
}

int32_t decoration_offsets(uint8_t mode, bool underline, double percent, double cell_height, double descent,
                           double offsets[2]) {
  // Other modes leave the array unwritten, so a caller may read only as many offsets as are
  // returned.
  if (mode != DECOR_SINGLE && mode != DECOR_DOUBLE) return 0;
  const double t = percent / 100;
  if (underline) {
    if (mode == DECOR_SINGLE) {
      offsets[0] = descent * t;
      return 1;
    }
    // The two lines lie evenly about half the descent: a descent of 4 at 50 percent gives 1 and 3.
    offsets[0] = descent / 2 - descent / 2 * t;
    offsets[1] = descent / 2 + descent / 2 * t;
    return 2;
  }
  if (mode == DECOR_SINGLE) {
    // Measured up from the bottom of the cell, hence negative above the baseline: a cell of 20
    // with a descent of 4 at 50 percent gives -6.
    offsets[0] = -(cell_height * t - descent);
    return 1;
  }
  const double middle = -(cell_height / 2 - descent);
  offsets[0] = middle - middle * t;
  offsets[1] = middle + middle * t;
  return 2;
}

// ---- paragraphs ----

rLineMetrics paragraph_line_metrics(const cScriptParagraph& paragraph, const rParagraphLine& line,
                                    bool height_mode) {
  rLineMetrics m;
  const cFontInstance* run = nullptr;
  if (!line.runs.empty() && line.runs.front().face) run = line.runs.front().face->instance;
  if (run) {
    m.runAscent = run->Ascent();
    m.runDescent = run->Descent();
  } else {
    m.runAscent = paragraph.Ascent();
    m.runDescent = paragraph.Descent();
  }
  if (height_mode) {
    // The line's own extent: its faces' line metrics, or its ink where that reaches further.
    m.baseline = line.top;
    m.height = double(line.top) + line.bottom + line.leading;
  } else {
    m.baseline = m.runAscent;
    // The first run's face alone sets the height here, so a taller face later in the line does not
    // push the next line down.
    m.height = run ? double(run->Ascent()) + run->Descent() + run->Leading() : paragraph.LineHeight();
  }
  return m;
}

double paragraph_line_width(const rParagraphLine& line) {
  for (size_t i = line.glyphs.size(); i-- > 0;) {
    const rLineGlyph& g = line.glyphs[i];
    // Character 0 marks a glyph beyond the characters of its cluster; it counts as visible, so its
    // advance is part of the width.
    if (g.character != 0 && u_isspace(UChar32(g.character))) continue;
    return double(g.x) + g.advanceX;
  }
  return 0;
}

rParagraphSize paragraph_size(const rGraphicsState& state, cScriptParagraph& paragraph, int32_t first_line,
                              double line_spacing, bool height_mode, int32_t line_count) {
  rParagraphSize size;
  size.first = std::max(first_line, 1);
  size.last = paragraph.LineCount();
  if (line_count > 0 && int64_t(size.first) + line_count - 1 < size.last) size.last = size.first + line_count - 1;
  double widest = 0;
  for (int32_t i = size.first; i <= size.last; ++i) {
    const rParagraphLine& line = *paragraph.Line(i);
    size.height += paragraph_line_metrics(paragraph, line, height_mode).height;
    if (i < size.last) size.height += line_spacing;
    if (state.font) widest = std::max(widest, paragraph_line_width(line));
  }
  // A first line past the end measures nothing: width and height stay 0, and there is no last line
  // to fetch for the decorations.
  if (size.last < size.first) return size;
  // Outside height mode a positive spacing also follows the last line: three lines of 20 with a
  // spacing of 5 give 75, against 70 in height mode.
  if (!height_mode && line_spacing > 0) size.height += line_spacing;
  size.width = paragraph.Width() != 0 ? paragraph.Width() : widest;
  if (state.underline != DECOR_NONE || state.strikeout != DECOR_NONE) {
    const rLineMetrics last = paragraph_line_metrics(paragraph, *paragraph.Line(size.last), height_mode);
    const double cell = last.runAscent + last.runDescent;
    double lowest = 0;
    double offsets[2];
    for (int32_t n = decoration_offsets(state.underline, true, state.underlinePercent, cell, last.runDescent, offsets);
         n-- > 0;) {
      // Starting from 0, only offsets below the baseline add height; a strike-out above it changes
      // nothing.
      lowest = std::max(lowest, offsets[n]);
    }
    for (int32_t n = decoration_offsets(state.strikeout, false, state.strikeoutPercent, cell, last.runDescent, offsets);
         n-- > 0;) {
      lowest = std::max(lowest, offsets[n]);
    }
    size.height += lowest;
  }
  return size;
}

void paragraph_offsets(const rGraphicsState& state, const rParagraphSize& size, double& dx, double& dy) {
  dx = state.textAlignH == ALIGN_RIGHT ? -size.width : state.textAlignH == ALIGN_CENTER ? -size.width / 2 : 0;
  // The starting point is the paragraph's top edge, so top and any other alignment need no move,
  // whereas a single text starts from its baseline.
  dy = state.textAlignV == ALIGN_CENTER ? -size.height / 2 : state.textAlignV == ALIGN_BOTTOM ? -size.height : 0;
}
