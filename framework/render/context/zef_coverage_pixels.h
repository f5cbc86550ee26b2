// A hit test's coverage mask as an AGG pixel format that keeps the mask's written columns
// (rCoverageMask): a span into a row no drawing reached yet is stored, not blended; one
// within what the row held blends as rGray8Format does; one reaching past it zeroes the new
// columns and the gap up to them first. The bytes come out as those of blending onto a mask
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
  using row_data = agg::rendering_buffer::row_data;

  explicit rCoverageFormat(rCoverageMask& mask)
      : mWriter(mask.Writer()),
        mPitch(mask.Pitch()),
        mRows(mWriter.pixels, unsigned(mask.Width()), unsigned(mask.Height()), mask.Pitch()),
        mFormat(mRows) {}
  rCoverageFormat(const rCoverageFormat&) = delete;
  rCoverageFormat& operator=(const rCoverageFormat&) = delete;

  // A box's columns x1 to x2 - 1.
  struct rColumns {
    int x1, x2;
  };

  unsigned width() const { return mFormat.width(); }
  unsigned height() const { return mFormat.height(); }

  color_type pixel(int x, int y) const {
    const rCoverageMask::rWritten w = mWriter.written[y];
    const int32_t at = x + mWriter.column;
    return at >= w.x1 && at < w.x2 ? mFormat.pixel(x, y) : color_type(0);
  }

  // The anti-aliased spans and runs of an opaque grey, which every recording draws: stored
  // into columns the row did not hold (a full cover gives the grey, any cover c over 0 AGG's
  // lerp, which for the grey 255 is c itself), blended within those it held. A span that
  // overlaps them and reaches past (a border's outer half after its fill) is rarer and
  // short: its new part is zeroed, then all of it blends.
  void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) {
    uint8_t* p = At(x, y);
    if (c.is_opaque()) {
      switch (Place(x, y, len)) {
        case ePlace::held:
          blend_grey(p, len, c.v, covers, 0);
          return;
        case ePlace::fresh:
          if (c.v == 255) {
            Copy(p, covers, len);
          } else {
            std::memset(p, 0, len);
            blend_grey(p, len, c.v, covers, 0);
          }
          return;
        case ePlace::beyond:
          break;
      }
    }
    Open(x, y, len);
    mFormat.blend_solid_hspan(x, y, len, c, covers);
  }
  void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) {
    if (c.is_opaque() && Place(x, y, len) == ePlace::fresh) {
      std::memset(At(x, y), cover == agg::cover_full ? c.v : color_type::lerp(0, c.v, cover), len);
      return;
    }
    Open(x, y, len);
    mFormat.blend_hline(x, y, len, c, cover);
  }

  // One row of a scan line's spans of an opaque grey (in order of x and apart; len < 0: a run
  // of -len pixels of covers[0]), each moved by (-dx, 0) onto row y, with the bytes that
  // blend_solid_hspan and blend_hline give them one by one: the row's columns are placed once
  // for all of them (a recording's rows come to a row no drawing reached mostly), and the
  // spans are stored or blended without a call and a clip each. False, touching nothing, for
  // another grey or spans that reach past the mask (renderer_base would clip them). Inlined
  // into its caller, which comes once a row: a call of its own cost a tenth of the row.
  template <class Span>
  [[gnu::always_inline]] bool blend_solid_row(int y, int dx, const Span* spans, unsigned count, const color_type& c) {
    if (!c.is_opaque() || count == 0 || y < 0 || y >= int(height())) return false;
    const auto length = [](const Span& s) { return s.len < 0 ? -int(s.len) : int(s.len); };
    const int x1 = spans[0].x - dx, x2 = spans[count - 1].x - dx + length(spans[count - 1]);
    if (x1 < 0 || x2 > int(width()) || x2 <= x1) return false;
    uint8_t* const row = At(0, y);
    if (Place(x1, y, unsigned(x2 - x1)) == ePlace::fresh) {
      // As each span stores into a fresh row, the gap before it zeroed.
      int at = x1;
      for (unsigned i = 0; i < count; ++i) {
        const Span& s = spans[i];
        const int x = s.x - dx, len = length(s);
        if (x > at) Fill(row + at, 0, unsigned(x - at));
        if (s.len < 0) {
          const agg::int8u cover = *s.covers;
          Fill(row + x, cover == agg::cover_full ? c.v : color_type::lerp(0, c.v, cover), unsigned(len));
        } else if (c.v == 255) {
          Copy(row + x, s.covers, unsigned(len));
        } else {
          std::memset(row + x, 0, size_t(len));
          blend_grey(row + x, unsigned(len), c.v, s.covers, 0);
        }
        at = x + len;
      }
      return true;
    }
    // Within or across what the row held: what it did not hold is zeroed, then every span
    // blends as rGray8Format blends an opaque grey.
    Open(x1, y, unsigned(x2 - x1));
    for (unsigned i = 0; i < count; ++i) {
      const Span& s = spans[i];
      const int x = s.x - dx, len = length(s);
      if (s.len > 0) {
        blend_grey(row + x, unsigned(len), c.v, s.covers, 0);
      } else if (*s.covers == agg::cover_full) {
        std::memset(row + x, c.v, size_t(len));
      } else {
        blend_grey(row + x, unsigned(len), c.v, nullptr, *s.covers);
      }
    }
    return true;
  }

  // blend_solid_row on rows y to y + rows - 1, the same spans on each (an upright box's whole
  // rows): a row whose columns are fresh, after a first row that was, takes that row's bytes,
  // which are the spans' alone. False, touching nothing, where blend_solid_row would be.
  template <class Span>
  bool blend_solid_rows(int y, unsigned rows, int dx, const Span* spans, unsigned count, const color_type& c) {
    if (rows == 0) return true;
    if (count == 0 || y < 0 || int64_t(y) + rows > int64_t(height())) return false;
    const auto length = [](const Span& s) { return s.len < 0 ? -int(s.len) : int(s.len); };
    const int x1 = spans[0].x - dx, x2 = spans[count - 1].x - dx + length(spans[count - 1]);
    if (x1 < 0 || x2 > int(width()) || x2 <= x1) return false;
    const unsigned len = unsigned(x2 - x1);
    const bool first_fresh = Fresh(x1, y, len);
    if (!blend_solid_row(y, dx, spans, count, c)) return false;
    for (unsigned k = 1; k < rows; ++k) {
      const int row = y + int(k);
      if (first_fresh && Place(x1, row, len) == ePlace::fresh) {
        std::memcpy(At(x1, row), At(x1, y), len);
      } else {
        blend_solid_row(row, dx, spans, count, c);
      }
    }
    return true;
  }

  // Rows y1 to y2 - 1 of columns x1 to x2 - 1 (within the mask, x1 < x2) at one cover, each
  // row as blend_hline takes it, without a call and a clip per row.
  void blend_box(int x1, int y1, int x2, int y2, const color_type& c, agg::int8u cover) {
    const rColumns box{x1, x2};
    blend_band(y1, y2, &box, 1, 0, c, cover);
  }

  // Rows y1 to y2 - 1 of a band of boxes side by side at one cover: box i's columns are
  // boxes[i].x1 - dx to boxes[i].x2 - dx - 1 (within the mask, from the left, apart and
  // none empty). The bytes are those of blend_hline for each row and each box from the left,
  // without a call and a clip for each: a border's middle rows are two sides of two pixels,
  // for which the call and the row's place cost more than the store. An opaque grey at full
  // cover is stored whatever the row held, as AGG's loop stores it.
  template <class Box>
  void blend_band(int y1, int y2, const Box* boxes, unsigned count, int dx, const color_type& c, agg::int8u cover) {
    if (!c.is_opaque() || cover != agg::cover_full) {
      for (int y = y1; y < y2; ++y) {
        for (unsigned i = 0; i < count; ++i) {
          BlendRow(boxes[i].x1 - dx, y, unsigned(boxes[i].x2 - boxes[i].x1), c, cover);
        }
      }
      return;
    }
    // Kept in locals: the stores below may alias any byte, and the compiler would load
    // these again after each.
    rCoverageMask::rWritten* const written = mWriter.written;
    const int32_t column = mWriter.column;
    const int64_t pitch = mPitch;
    const uint8_t v = c.v;
    // The band's ends and the first box's right and the last box's left, in the storage's
    // columns, as the written ones are.
    const int32_t a = boxes[0].x1 - dx + column, b = boxes[count - 1].x2 - dx + column;
    const int32_t first_end = boxes[0].x2 - dx + column, last_start = boxes[count - 1].x1 - dx + column;
    uint8_t* row = mWriter.pixels - column + int64_t(y1) * pitch;  // the storage row's first byte
    for (int y = y1; y < y2; ++y, row += pitch) {
      rCoverageMask::rWritten& w = written[y];
      if (w.x1 >= w.x2) {
        // A row no drawing reached: the gaps between the boxes are zeroed.
        for (unsigned i = 1; i < count; ++i) {
          const int32_t gap = boxes[i - 1].x2 - dx + column;
          Fill(row + gap, 0, unsigned(boxes[i].x1 - dx + column - gap));
        }
        w = rCoverageMask::rWritten{a, b};
      } else {
        // The columns the band adds left and right of what the row held are zeroed, unless
        // the first or last box covers them whole (a border's sides over its fill's rows).
        if (a < w.x1 && first_end < w.x1) Fill(row + a, 0, unsigned(w.x1 - a));
        if (b > w.x2 && last_start > w.x2) Fill(row + w.x2, 0, unsigned(b - w.x2));
        w = rCoverageMask::rWritten{std::min(a, w.x1), std::max(b, w.x2)};
      }
      for (unsigned i = 0; i < count; ++i) {
        Fill(row + (boxes[i].x1 - dx + column), v, unsigned(boxes[i].x2 - boxes[i].x1));
      }
    }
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
  enum class ePlace {
    held,    // within the columns the row holds
    fresh,   // apart from them (or the row held none): now written, the gap zeroed
    beyond,  // overlapping them and reaching past
  };
  // Where columns x to x + len of row y lie. A fresh span's columns join the written ones and
  // the gap between is zeroed: the caller stores into them. The rows of one recording come as
  // spans from left to right, so a row's spans after its first are fresh too.
  // renderer_base clips every span to the mask, so the written columns stay within it.
  // Inlined where it is asked, once a row or span: GCC called it out of line.
  // Whether Place would find columns x to x + len of row y fresh, asking only.
  bool Fresh(int x, int y, unsigned len) const {
    const rCoverageMask::rWritten& w = mWriter.written[y];
    const int32_t a = x + mWriter.column, b = a + int32_t(len);
    return !(w.x1 <= a && b <= w.x2) && (w.x1 >= w.x2 || a >= w.x2 || b <= w.x1);
  }
  [[gnu::always_inline]] ePlace Place(int x, int y, unsigned len) {
    rCoverageMask::rWritten& w = mWriter.written[y];
    const int32_t a = x + mWriter.column, b = a + int32_t(len);
    if (w.x1 <= a && b <= w.x2) return ePlace::held;
    if (w.x1 >= w.x2) {
      w = rCoverageMask::rWritten{a, b};
      return ePlace::fresh;
    }
    if (a >= w.x2) {
      std::memset(At(x, y) - (a - w.x2), 0, size_t(a - w.x2));
      w.x2 = b;
      return ePlace::fresh;
    }
    if (b <= w.x1) {
      std::memset(At(x, y) + len, 0, size_t(w.x1 - b));
      w.x1 = a;
      return ePlace::fresh;
    }
    return ePlace::beyond;
  }
  // Columns x to x + len of row y join the written ones: what of them the row did not hold,
  // and the gap up to what it held, is zeroed.
  void Open(int x, int y, unsigned len) {
    rCoverageMask::rWritten& w = mWriter.written[y];
    const int32_t a = x + mWriter.column, b = a + int32_t(len);
    if (w.x1 <= a && b <= w.x2) return;
    uint8_t* row = At(x, y) - a;  // the storage row's first byte
    if (w.x1 >= w.x2) {
      std::memset(row + a, 0, len);
      w = rCoverageMask::rWritten{a, b};
      return;
    }
    if (a < w.x1) std::memset(row + a, 0, size_t(w.x1 - a));
    if (b > w.x2) std::memset(row + w.x2, 0, size_t(b - w.x2));
    w = rCoverageMask::rWritten{std::min(a, w.x1), std::max(b, w.x2)};
  }
  // Row y's columns x to x + len at a cover below full, or in a translucent grey, as
  // blend_hline writes them: an opaque grey's store into columns the row did not hold is
  // AGG's lerp over 0.
  void BlendRow(int x, int y, unsigned len, const color_type& c, agg::int8u cover) {
    if (c.is_opaque()) {
      const ePlace place = Place(x, y, len);
      if (place == ePlace::fresh) {
        std::memset(At(x, y), color_type::lerp(0, c.v, cover), len);
        return;
      }
      if (place == ePlace::held) {
        mFormat.blend_hline(x, y, len, c, cover);
        return;
      }
    }
    Open(x, y, len);
    mFormat.blend_hline(x, y, len, c, cover);
  }
  void OpenColumn(int x, int y, unsigned len) {
    for (unsigned i = 0; i < len; ++i) Open(x, y + int(i), 1);
  }
  uint8_t* At(int x, int y) const { return mWriter.pixels + int64_t(y) * mPitch + x; }
  // Most fresh spans are an edge's few covers: copied without a call.
  static void Copy(uint8_t* p, const uint8_t* covers, unsigned len) {
    if (len > 16) {
      std::memcpy(p, covers, len);
    } else if (len >= 8) {
      CopyEnds<uint64_t>(p, covers, len);
    } else if (len >= 4) {
      CopyEnds<uint32_t>(p, covers, len);
    } else if (len > 0) {
      p[0] = covers[0];
      p[len / 2] = covers[len / 2];
      p[len - 1] = covers[len - 1];
    }
  }
  // Most of a row's runs and gaps are short too: filled without a call.
  static void Fill(uint8_t* p, uint8_t v, unsigned len) {
    if (len > 16) {
      std::memset(p, v, len);
    } else if (len >= 8) {
      const uint64_t word = uint64_t(v) * 0x0101010101010101u;
      std::memcpy(p, &word, 8);
      std::memcpy(p + len - 8, &word, 8);
    } else if (len >= 4) {
      const uint32_t word = uint32_t(v) * 0x01010101u;
      std::memcpy(p, &word, 4);
      std::memcpy(p + len - 4, &word, 4);
    } else if (len > 0) {
      p[0] = v;
      p[len / 2] = v;
      p[len - 1] = v;
    }
  }
  // len bytes (one to two words) as a word from each end, the two overlapping.
  template <class Word>
  static void CopyEnds(uint8_t* p, const uint8_t* covers, unsigned len) {
    Word head = 0, tail = 0;
    std::memcpy(&head, covers, sizeof(Word));
    std::memcpy(&tail, covers + len - sizeof(Word), sizeof(Word));
    std::memcpy(p, &head, sizeof(Word));
    std::memcpy(p + len - sizeof(Word), &tail, sizeof(Word));
  }

  rCoverageMask::rWriter mWriter;
  int64_t mPitch;
  agg::rendering_buffer mRows;
  rGray8Format mFormat;
};
