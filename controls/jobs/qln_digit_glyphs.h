// Digit glyph sets: the SVG glyphs "0" to "9" and the point (or colon) that clocks and the
// masked-text element draw times with instead of font text, loaded by name from the
// embedded files ("..\digit_i0.svg" .. "..\digit_i9.svg", "..\digit_idot.svg"; the "n"
// style likewise), else from disk.
//
//   std::unique_ptr<rDigitGlyphSet> set = digit_glyph_set_create(false);
//   const rDigitGlyph& seven = set->glyphs[7];      // seven.image null when it did not load
//   x += seven.offset;                              // right-aligned in a cell of set->widest
//
// The glyph files themselves are compiled into the element model (digit_glyph_files_register
// of elements/kinds/com_skins_digits.h); a program that wants the glyphs registers them.
#pragma once

#include <array>
#include <memory>

#include "framework/core/zef_base_text.h"

class cImageSVG;

struct rDigitGlyph {
  std::unique_ptr<cImageSVG> image;  // null when its file did not load
  rRectD bounds{};                    // the image's box
  double offset = 0;                  // the widest glyph's width minus this one's; 0 without image
};

struct rDigitGlyphSet {
  rDigitGlyphSet();
  ~rDigitGlyphSet();
  rDigitGlyphSet(const rDigitGlyphSet&) = delete;
  rDigitGlyphSet& operator=(const rDigitGlyphSet&) = delete;

  std::array<rDigitGlyph, 11> glyphs;  // "0" to "9", then the point
  double widest = 0;                   // the largest glyph width of the set; 0 when none loaded
};

// The "i" glyphs (style false) or the "n" glyphs (true), each loaded by its file name. A
// file that does not load leaves a gap: no image, offset 0, and it does not count for the
// widest.
std::unique_ptr<rDigitGlyphSet> digit_glyph_set_create(bool style);
// Frees the images of the set; the record stays to be freed by its owner.
void digit_glyph_set_free(rDigitGlyphSet& set);
