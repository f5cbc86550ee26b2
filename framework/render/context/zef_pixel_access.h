// Pixel accessors: AGG pixel formats behind one virtual interface, so that the renderer's
// pipelines are compiled once for every surface format. cPixelAccess has the members AGG's
// renderer_base expects of a pixel format, so agg::renderer_base<cPixelAccess> draws
// through whichever accessor a surface answers; the call per span is virtual, the pixel
// loops inside are AGG's own.
//
//   agg::renderer_base<cPixelAccess> base(*surface.Accessor(ACCESSOR_PLAIN));
//
// rGray8Pixels is AGG's gray8 pixel format over an 8-bit buffer of ours (a hit test's
// coverage mask, the clip mask); its rGray8Format blends anti-aliased spans and runs of an
// opaque grey many pixels a step.
//
// Include it from .cpp files only: it brings in AGG's pixel-format headers.
#pragma once

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_pixfmt_gray.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/render/context/zef_hittest.h"

// A row of covers for cPixelAccess::blend_solid_rows: length covers from (x, y).
struct rCoverRow {
  int x, y;
  unsigned length;
  const agg::int8u* covers;
};

// A span of a row for cPixelAccess::blend_solid_scanline, as AGG's packed scan line holds
// it: len covers from x, or (len < 0) a run of -len pixels at covers[0].
using tSolidSpan = agg::scanline_p8::span;

// The spans of one row cut to the columns xmin to xmax (both included) as AGG's renderer
// base cuts them, each given to blend(x, len, covers) in order (len < 0: a run of -len
// pixels at covers[0]). A row that lies within the columns, which most do, is not cut span
// by span. The spans are in order from the left and none is empty, as the scan line has them.
template <class Blend>
inline void for_clipped_spans(const tSolidSpan* spans, unsigned count, int xmin, int xmax, Blend&& blend) {
  if (count == 0) return;
  const tSolidSpan& last = spans[count - 1];
  if (spans[0].x >= xmin && int(last.x) + (last.len < 0 ? -int(last.len) : int(last.len)) - 1 <= xmax) {
    for (unsigned i = 0; i < count; ++i) blend(int(spans[i].x), int(spans[i].len), spans[i].covers);
    return;
  }
  for (unsigned i = 0; i < count; ++i) {
    int x = spans[i].x;
    int len = spans[i].len;
    const agg::int8u* covers = spans[i].covers;
    if (len > 0) {
      if (x < xmin) {
        len -= xmin - x;
        if (len <= 0) continue;
        covers += xmin - x;
        x = xmin;
      }
      if (x + len > xmax) {
        len = xmax - x + 1;
        if (len <= 0) continue;
      }
      blend(x, len, covers);
    } else {
      int x1 = x, x2 = x - len - 1;
      if (x1 > xmax || x2 < xmin) continue;
      x1 = std::max(x1, xmin);
      x2 = std::min(x2, xmax);
      blend(x1, -(x2 - x1 + 1), covers);
    }
  }
}

class cPixelAccess {
public:
  using color_type = agg::rgba8;
  using value_type = color_type::value_type;
  using calc_type = color_type::calc_type;
  using row_data = agg::rendering_buffer::row_data;

  virtual ~cPixelAccess() = default;
  cPixelAccess(const cPixelAccess&) = delete;
  cPixelAccess& operator=(const cPixelAccess&) = delete;

  // The ePixelFormat of the pixels, and whether colours are blended pre-multiplied.
  virtual uint8_t PixelFormat() const = 0;
  virtual bool IsPremultiplied() const = 0;
  // The compositing accessors (2 and 3) compose with the operation of an eCompositionMode
  // (zef_composition.h), SRC_OVER at first; a mode outside 1..28 makes them change
  // nothing. The other accessors blend by alpha and ignore it, answering ALPHA (0).
  virtual void SetCompositionMode(uint8_t) {}
  virtual uint8_t CompositionMode() const { return 0; }

  virtual unsigned width() const = 0;
  virtual unsigned height() const = 0;
  virtual int stride() const = 0;
  virtual agg::int8u* row_ptr(int y) = 0;
  virtual row_data row(int y) const = 0;
  virtual agg::int8u* pix_ptr(int x, int y) = 0;

  virtual color_type pixel(int x, int y) const = 0;
  virtual void copy_pixel(int x, int y, const color_type& c) = 0;
  virtual void blend_pixel(int x, int y, const color_type& c, agg::int8u cover) = 0;
  virtual void copy_hline(int x, int y, unsigned len, const color_type& c) = 0;
  virtual void copy_vline(int x, int y, unsigned len, const color_type& c) = 0;
  virtual void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) = 0;
  virtual void blend_vline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) = 0;
  virtual void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) = 0;
  virtual void blend_solid_vspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) = 0;
  virtual void copy_color_hspan(int x, int y, unsigned len, const color_type* colors) = 0;
  virtual void copy_color_vspan(int x, int y, unsigned len, const color_type* colors) = 0;
  virtual void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                                 agg::int8u cover) = 0;
  virtual void blend_color_vspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                                 agg::int8u cover) = 0;
  // As blend_color_hspan, the colours given as len pixels of 4 bytes each with alpha at
  // byte 3 and red at byte 0 (bgra false) or 2 (bgra true): a picture's own rows, blended
  // without a copy into colours first where the accessor can.
  virtual void blend_pixel_hspan(int x, int y, unsigned len, const agg::int8u* pixels, bool bgra,
                                 const agg::int8u* covers, agg::int8u cover) {
    color_type colours[64];
    while (len) {
      const unsigned n = len < 64 ? len : 64;
      for (unsigned i = 0; i < n; ++i, pixels += 4) {
        colours[i] = color_type(pixels[bgra ? 2 : 0], pixels[1], pixels[bgra ? 0 : 2], pixels[3]);
      }
      blend_color_hspan(x, y, n, colours, covers, cover);
      x += int(n);
      len -= n;
      if (covers) covers += n;
    }
  }
  // blend_pixel_hspan for rows y to y + rows - 1 on the same columns, each row's pixels step
  // bytes on from the row above (a picture's rows at its size): one call for all of them.
  virtual void blend_pixel_rows(int x, int y, unsigned len, unsigned rows, const agg::int8u* pixels, ptrdiff_t step,
                                bool bgra, const agg::int8u* covers, agg::int8u cover) {
    for (unsigned k = 0; k < rows; ++k, pixels += step)
      blend_pixel_hspan(x, y + int(k), len, pixels, bgra, covers, cover);
  }

  // blend_hline for rows y to y + rows - 1 on the same columns (a box of whole pixels): one
  // call for all of them.
  virtual void blend_hline_rows(int x, int y, unsigned len, unsigned rows, const color_type& c, agg::int8u cover) {
    for (unsigned k = 0; k < rows; ++k) blend_hline(x, y + int(k), len, c, cover);
  }

  // copy_hline for rows y to y + rows - 1 on the same columns: a whole surface's clear in one
  // call, which a 32-bit accessor fills as one block where the rows lie end to end.
  virtual void copy_hline_rows(int x, int y, unsigned len, unsigned rows, const color_type& c) {
    for (unsigned k = 0; k < rows; ++k) copy_hline(x, y + int(k), len, c);
  }

  // Blends the spans of row y in the colour, cut to the columns xmin to xmax, as AGG's
  // solid scan line renderer does through a renderer base whose clip box holds the row:
  // covers through blend_solid_hspan, a run through blend_hline (for_clipped_spans). One
  // call for the row, where a renderer base makes one for each span.
  virtual void blend_solid_scanline(int y, const tSolidSpan* spans, unsigned count, const color_type& c, int xmin,
                                    int xmax) {
    for_clipped_spans(spans, count, xmin, xmax, [&](int x, int len, const agg::int8u* covers) {
      if (len > 0) {
        blend_solid_hspan(x, y, unsigned(len), c, covers);
      } else {
        blend_hline(x, y, unsigned(-len), c, *covers);
      }
    });
  }
  // blend_solid_scanline for rows y to y + rows - 1, the same spans on each (the rows an
  // upright box crosses whole): one call for them.
  virtual void blend_solid_scanline_rows(int y, unsigned rows, const tSolidSpan* spans, unsigned count,
                                         const color_type& c, int xmin, int xmax) {
    for (unsigned k = 0; k < rows; ++k) blend_solid_scanline(y + int(k), spans, count, c, xmin, xmax);
  }

  // Blends each row as blend_solid_hspan would, in order, and answers true; so a row may
  // hold several spans with covers of 0 between them, which leave their pixels as they
  // are. Where that is not promised (the compositing formats: their many operations are
  // not written to keep a pixel under a cover of 0), blends nothing and answers false, so
  // that the caller blends the row's parts above 0 alone.
  // Rows lie a stride apart, which the processor's prefetchers do not follow: all of them,
  // and the two lines past each one's end, are asked for before the first is blended.
  virtual bool blend_solid_rows(const rCoverRow* rows, size_t count, const color_type& c) {
    (void)rows;
    (void)count;
    (void)c;
    return false;
  }

protected:
  cPixelAccess() = default;
};

// Blends the opaque grey v onto len bytes from p, byte i by covers[i] (each by cover where
// covers is null): AGG's gray8 lerp, the same bytes for every pixel, cover and grey, many
// bytes a step with either compiler.
void blend_grey(uint8_t* p, unsigned len, unsigned v, const uint8_t* covers, unsigned cover);

// AGG's gray8 pixel format, whose solid spans and runs of an opaque grey (every hit mask's:
// the grey is the master alpha) blend many pixels a step (blend_grey), a run under a full
// cover by one fill. Other greys go through AGG's own loops.
class rGray8Format : public agg::pixfmt_gray8 {
public:
  using agg::pixfmt_gray8::pixfmt_gray8;

  void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) {
    if (!c.is_opaque()) {
      agg::pixfmt_gray8::blend_solid_hspan(x, y, len, c, covers);
      return;
    }
    blend_grey(pix_ptr(x, y), len, c.v, covers, 0);
  }
  void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) {
    if (!c.is_opaque()) {
      agg::pixfmt_gray8::blend_hline(x, y, len, c, cover);
    } else if (cover == agg::cover_full) {
      std::memset(pix_ptr(x, y), c.v, len);
    } else {
      blend_grey(pix_ptr(x, y), len, c.v, nullptr, cover);
    }
  }
};

// AGG's gray8 pixel format over width x height bytes, rows pitch bytes apart.
class rGray8Pixels {
public:
  rGray8Pixels(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch)
      : mRows(pixels, unsigned(width), unsigned(height), pitch), mFormat(mRows) {}
  // Over a hit test's coverage mask, which must be valid (RecordBox answered true): pixel
  // (0, 0) is the mask's corner (X1, Y1).
  explicit rGray8Pixels(rCoverageMask& mask) : rGray8Pixels(mask.Pixels(), mask.Width(), mask.Height(), mask.Pitch()) {}
  rGray8Pixels(const rGray8Pixels&) = delete;
  rGray8Pixels& operator=(const rGray8Pixels&) = delete;

  rGray8Format& Format() { return mFormat; }

private:
  agg::rendering_buffer mRows;
  rGray8Format mFormat;
};
