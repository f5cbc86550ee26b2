// The geometry of text that measuring and drawing share: glyph boxes of 8-bit and script
// text, where the anchor puts them, the text's own transformation, decoration offsets and
// the sizes of paragraph lines. Only the drawing context's text sources include this (and
// the tests that compare kept glyph coverage with outlines).
//
// Glyph boxes and offsets are in the axis of the glyph outlines: y grows downwards, or
// upwards for a font that flips its glyphs (a negative height); every vertical offset is
// given for the downward axis and negated for the upward one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_graphics_state.h"

class cFont;
class cScriptParagraph;
class cScriptText;
struct rParagraphLine;

// The bytes of an 8-bit text, each the code point 0 to 255 (no character references, as the
// insertable reader gives them unexpanded). A view of the text, not a copy: measuring a rich
// text asks for the box of each of its words, and a copy of each cost as much as its glyphs.
using rCodePoints = std::span<const uint8_t>;
rCodePoints text_code_points(const std::string& text);

// Gives the font the context's glyph hinting; a font that had another one loads its face
// again, so that no outline of the other hinting is served from its cache.
void text_sync_hinting(cFont& font, bool hinting);

// Whether plain flat text drawn on this thread is blended from glyph coverage kept across
// drawings instead of rasterising every glyph's outline (on by default; tests compare the
// two).
void text_keep_glyph_masks(bool on);
bool text_glyph_masks_kept();
// Whether the glyph masks this thread makes from now on are made plainly: each outline
// flattened anew and swept by AGG's own rasteriser and scan line (off by default; tests
// compare the two). Drops the masks kept.
void text_make_glyph_masks_plainly(bool on);
// The most bytes the glyph masks of this thread take before all of them are dropped and
// made again as they are drawn (0: the default, 16 MB). Tests make it small, so that the
// masks' room is reused many times in a drawing.
void text_glyph_masks_room(size_t bytes);

// Whether the font's glyph outlines have y growing upwards.
bool glyphs_y_up(cFont& font);

struct rTextMetrics {
  double ascent = 0;
  double descent = 0;
  double cellHeight = 0;  // ascent + descent
  double lineGap = 0;
  bool yUp = false;
};
rTextMetrics text_metrics(cFont& font);
// The script text's own metrics from its layout, with the font's axis.
rTextMetrics script_text_metrics(cFont& font, const cScriptText& text);

// The sum of the glyphs' advances (kerned when kerning); code points without a glyph
// neither draw nor advance.
double text_advance(cFont& font, const rCodePoints& points, bool kerning);
// The glyph box relative to the first glyph's origin on the baseline: x1 is the first
// glyph's left ink edge; a blank first glyph is as wide as its advance.
rRectD text_ink_box(cFont& font, const rCodePoints& points, bool kerning);
// The same for a laid-out script text: the box holds the origin (x1 stays 0). Sets each
// glyph's drawing position (its layout position in the glyph axis).
rRectD script_text_ink_box(cFont& font, cScriptText& text, bool kerning);

// The move of the ink box that the state's alignment asks of an anchor.
void anchor_offsets(const rGraphicsState& state, const rRectD& ink, const rTextMetrics& metrics, double& dx,
                    double& dy);
// Whether the text is turned or scaled (angle not 0 or a scale not 1).
bool text_transformed(const rGraphicsState& state);
// Scaling then turning about (x, y).
rAffineMatrix glyph_matrix(const rGraphicsState& state, double x, double y);
// The bounding box of the four corners through the matrix.
rRectD transformed_box(const rAffineMatrix& matrix, const rRectD& box);
// The ink box placed at (x, y) with the alignment, and turned and scaled about (x, y)
// unless untransformed.
rRectD text_placed_box(const rGraphicsState& state, const rRectD& ink, const rTextMetrics& metrics,
                       bool untransformed, double x, double y);

// The baseline offsets (downward axis) of the lines of an underline (underline) or
// strike-out at percent of the metrics; how many there are (0 to 2).
int32_t decoration_offsets(uint8_t mode, bool underline, double percent, double cell_height, double descent,
                           double offsets[2]);

// ---- paragraphs ----

// A paragraph line's measures.
struct rLineMetrics {
  double baseline = 0;  // from the line's top down to its baseline
  double height = 0;    // from the line's top to the next line's, without spacing
  double runAscent = 0;   // of the line's first run's face (the paragraph's without runs)
  double runDescent = 0;
};
rLineMetrics paragraph_line_metrics(const cScriptParagraph& paragraph, const rParagraphLine& line,
                                    bool height_mode);
// The right edge (position + advance) of the line's last glyph whose character is no
// white space; 0 when there is none.
double paragraph_line_width(const rParagraphLine& line);

struct rParagraphSize {
  double width = 0;
  double height = 0;
  int32_t first = 1;  // the lines measured, 1-based, first to last
  int32_t last = 0;
};
// The lines first_line (0 = 1) .. first_line + line_count - 1 (line_count 0 or less: all
// to the end) of a laid-out paragraph, with the decorations of the state below the last
// line.
rParagraphSize paragraph_size(const rGraphicsState& state, cScriptParagraph& paragraph, int32_t first_line,
                              double line_spacing, bool height_mode, int32_t line_count);
// The move of the paragraph's top-left corner that the state's alignment asks.
void paragraph_offsets(const rGraphicsState& state, const rParagraphSize& size, double& dx, double& dy);
