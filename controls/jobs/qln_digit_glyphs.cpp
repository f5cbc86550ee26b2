/*
 * Loads the eleven glyph images of one style, measures the widest and works out each glyph's
 * right-alignment offset.
 */
#include "controls/jobs/qln_digit_glyphs.h"

#include <string>

#include "framework/vector/zef_svg.h"

// Defined here, where cImageSVG is complete, because destroying the unique_ptr members needs the
// full type.
rDigitGlyphSet::rDigitGlyphSet() = default;
rDigitGlyphSet::~rDigitGlyphSet() = default;

std::unique_ptr<rDigitGlyphSet> digit_glyph_set_create(bool style) {
  auto set = std::make_unique<rDigitGlyphSet>();
  const std::string prefix = style ? "..\\digit_n" : "..\\digit_i";
  for (size_t i = 0; i < set->glyphs.size(); ++i) {
    rDigitGlyph& glyph = set->glyphs[i];
    glyph.image = svg_load_file(prefix + (i < 10 ? std::to_string(i) : std::string("dot")) + ".svg");
    if (!glyph.image) continue;
    glyph.image->Bounds(glyph.bounds);
    const double width = glyph.bounds.x2 - glyph.bounds.x1;
    if (width > set->widest) set->widest = width;
  }
  // Needs the final widest, hence a second pass: widths 10 and 6 give offsets 0 and 4.
  for (rDigitGlyph& glyph : set->glyphs)
    glyph.offset = glyph.image ? set->widest - (glyph.bounds.x2 - glyph.bounds.x1) : 0;
  return set;
}

void digit_glyph_set_free(rDigitGlyphSet& set) {
  for (rDigitGlyph& glyph : set.glyphs) glyph.image.reset();
}
