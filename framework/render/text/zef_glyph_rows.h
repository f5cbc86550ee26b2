// Glyph coverage kept as rows ready to blend. A glyph's outline is rasterised once; its
// spans are kept as one row of covers for each pixel row they touch, from the row's first
// covered pixel to its last, the gaps between spans held as covers of 0 (rows without a
// span and the columns beside them are not kept). Text drawn again blends the kept rows
// straight into the target: a row at once where a cover of 0 leaves a pixel as it is,
// else the row's parts above 0 one by one, which are the rasteriser's own spans, so the
// pixels are those of blending the rasteriser's spans in every format.
//
//   cGlyphRows rows;                       // from a sweep, span by span
//   rows.AddSpan(x, y, length, covers);
//   cGlyphRowBlender blender;
//   blender.SetGamma(table);               // or null: covers as they are
//   blender.Blend(rows, target, box, 12, 40, colour);   // the glyph's origin at (12, 40)
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_renderer_base.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_pixel_access.h"

class cGlyphRows {
public:
  // A span of the glyph's sweep: length covers above 0 from (x, y), relative to the glyph's
  // origin. Spans come as a rasteriser's sweep gives them: row by row from the top, left to
  // right within a row, apart from each other.
  void AddSpan(int32_t x, int32_t y, int32_t length, const uint8_t* covers);

  bool Empty() const { return mRows.empty(); }
  // Empties the rows, keeping their room (a scratch that rows are swept into before they are
  // copied at their size).
  void Clear() {
    mRows.clear();
    mCovers.clear();
    mLeft = mRight = 0;
  }
  // The memory the rows take.
  size_t Bytes() const { return mRows.size() * sizeof(rRow) + mCovers.size(); }

private:
  friend class cGlyphRowBlender;
  struct rRow {
    int32_t x, y, length;
    uint32_t cover;  // offset of the row's first cover in mCovers
  };
  std::vector<rRow> mRows;
  std::vector<uint8_t> mCovers;
  int32_t mLeft = 0, mRight = 0;  // the columns the rows span, mRight outside them
};

// Blends kept rows into a target, with room for the rows of one glyph at a time.
class cGlyphRowBlender {
public:
  using tTarget = agg::renderer_base<cPixelAccess>;

  // Covers go through gamma (256 entries, from the rasteriser) from now on; null: as they
  // are. A cover of 0 stays 0: it stands for no span there.
  void SetGamma(const uint8_t* gamma);

  // The glyph with its origin at (x, y) on the target, in the colour, inside box (x2 and
  // y2 outside it) and the target's clip box.
  void Blend(const cGlyphRows& glyph, tTarget& target, const rRectI& box, int64_t x, int64_t y,
             const agg::rgba8& colour);

private:
  uint8_t mGamma[256] = {};
  bool mPlain = true;
  std::vector<rCoverRow> mRows;
  std::vector<uint8_t> mCovers;
};
