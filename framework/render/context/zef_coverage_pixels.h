// A hit test's coverage mask as an AGG pixel format that keeps the mask's written columns
// (rCoverageMask): a span onto bytes of a row no drawing reached yet is stored, not blended,
// and only the gap between it and what the row held is zeroed; a span within what the row
// held blends as rGray8Format does. The bytes come out as those of blending onto a mask
// zeroed whole.
//
//   rCoverageFormat pixels(hit->MaskPixels());          // a valid mask
//   agg::renderer_base<rCoverageFormat> base(pixels);
//
// It has only the members AGG's renderers call on a pixel format to draw, so that nothing
// reaches the bytes past the written columns. Include it from .cpp files only.
#pragma once

#include <agg_basics.h>
#include <agg_color_gray.h>
#include <agg_rendering_buffer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_pixel_access.h"

class rCoverageFormat {
public:
  using color_type = agg::gray8;
  using value_type = color_type::value_type;
  using calc_type = color_type::calc_type;
  using row_data = agg::rendering_buffer::row_data;

  explicit rCoverageFormat(rCoverageMask& mask)
      : mWriter(mask.Writer()),
        mRows(mWriter.pixels, unsigned(mask.Width()), unsigned(mask.Height()), mask.Pitch()),
        mFormat(mRows) {}
  rCoverageFormat(const rCoverageFormat&) = delete;
  rCoverageFormat& operator=(const rCoverageFormat&) = delete;

  unsigned width() const { return mFormat.width(); }
  unsigned height() const { return mFormat.height(); }

  color_type pixel(int x, int y) const {
    const rCoverageMask::rWritten w = mWriter.written[y];
    const int32_t at = x + mWriter.column;
    return at >= w.x1 && at < w.x2 ? mFormat.pixel(x, y) : color_type(0);
  }

  // The anti-aliased spans and runs of an opaque grey, which every recording draws: stored
  // where they are new (a full cover gives the grey, any cover c over 0 AGG's lerp, which
  // for the grey 255 is c itself).
  void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) {
    if (!c.is_opaque()) {
      Open(x, y, len);
      mFormat.blend_solid_hspan(x, y, len, c, covers);
      return;
    }
    uint8_t* p = mFormat.pix_ptr(x, y);
    const unsigned v = c.v;
    Write(
        x, y, len,
        [&](unsigned from, unsigned n) {
          if (v == 255) {
            std::memcpy(p + from, covers + from, n);
          } else {
            std::memset(p + from, 0, n);
            blend_grey(p + from, n, v, covers + from, 0);
          }
        },
        [&](unsigned from, unsigned n) { blend_grey(p + from, n, v, covers + from, 0); });
  }
  void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) {
    if (!c.is_opaque()) {
      Open(x, y, len);
      mFormat.blend_hline(x, y, len, c, cover);
      return;
    }
    uint8_t* p = mFormat.pix_ptr(x, y);
    const uint8_t stored = cover == agg::cover_full ? c.v : color_type::lerp(0, c.v, cover);
    Write(
        x, y, len, [&](unsigned from, unsigned n) { std::memset(p + from, stored, n); },
        [&](unsigned from, unsigned n) { mFormat.blend_hline(x + int(from), y, n, c, cover); });
  }

  // The rest: what a row did not hold is zeroed, then AGG's own loop.
  void copy_pixel(int x, int y, const color_type& c) {
    Open(x, y, 1);
    mFormat.copy_pixel(x, y, c);
  }
  void blend_pixel(int x, int y, const color_type& c, agg::int8u cover) {
    Open(x, y, 1);
    mFormat.blend_pixel(x, y, c, cover);
  }
  void copy_hline(int x, int y, unsigned len, const color_type& c) {
    Open(x, y, len);
    mFormat.copy_hline(x, y, len, c);
  }
  void copy_vline(int x, int y, unsigned len, const color_type& c) {
    OpenColumn(x, y, len);
    mFormat.copy_vline(x, y, len, c);
  }
  void blend_vline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) {
    OpenColumn(x, y, len);
    mFormat.blend_vline(x, y, len, c, cover);
  }
  void blend_solid_vspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) {
    OpenColumn(x, y, len);
    mFormat.blend_solid_vspan(x, y, len, c, covers);
  }
  void copy_color_hspan(int x, int y, unsigned len, const color_type* colors) {
    Open(x, y, len);
    mFormat.copy_color_hspan(x, y, len, colors);
  }
  void copy_color_vspan(int x, int y, unsigned len, const color_type* colors) {
    OpenColumn(x, y, len);
    mFormat.copy_color_vspan(x, y, len, colors);
  }
  void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                         agg::int8u cover) {
    Open(x, y, len);
    mFormat.blend_color_hspan(x, y, len, colors, covers, cover);
  }
  void blend_color_vspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                         agg::int8u cover) {
    OpenColumn(x, y, len);
    mFormat.blend_color_vspan(x, y, len, colors, covers, cover);
  }

private:
  // Columns x to x + len of row y join the written ones: store(from, n) writes the span's
  // pixels from + 0 .. n - 1 that the row did not hold, blend(from, n) those it held; the
  // columns between the two are zeroed. renderer_base clips every span to the mask, so the
  // written columns stay within it.
  template <class Store, class Blend>
  void Write(int x, int y, unsigned len, Store store, Blend blend) {
    rCoverageMask::rWritten& w = mWriter.written[y];
    const int32_t a = x + mWriter.column, b = a + int32_t(len);
    if (w.x1 <= a && b <= w.x2) {
      blend(0, len);
      return;
    }
    if (w.x1 >= w.x2) {
      store(0, len);
      w = rCoverageMask::rWritten{a, b};
      return;
    }
    uint8_t* row = mFormat.pix_ptr(x, y) - a;  // the storage row's first byte
    if (b < w.x1) std::memset(row + b, 0, size_t(w.x1 - b));
    if (a > w.x2) std::memset(row + w.x2, 0, size_t(a - w.x2));
    if (a < w.x1) store(0, unsigned(std::min(b, w.x1) - a));
    const int32_t held1 = std::max(a, w.x1), held2 = std::min(b, w.x2);
    if (held1 < held2) blend(unsigned(held1 - a), unsigned(held2 - held1));
    if (b > w.x2) {
      const int32_t from = std::max(a, w.x2);
      store(unsigned(from - a), unsigned(b - from));
    }
    w = rCoverageMask::rWritten{std::min(a, w.x1), std::max(b, w.x2)};
  }
  // Zeroes what the row did not hold of the columns (and the gap up to them).
  void Open(int x, int y, unsigned len) {
    uint8_t* p = mFormat.pix_ptr(x, y);
    Write(
        x, y, len, [&](unsigned from, unsigned n) { std::memset(p + from, 0, n); }, [](unsigned, unsigned) {});
  }
  void OpenColumn(int x, int y, unsigned len) {
    for (unsigned i = 0; i < len; ++i) Open(x, y + int(i), 1);
  }

  rCoverageMask::rWriter mWriter;
  agg::rendering_buffer mRows;
  rGray8Format mFormat;
};
