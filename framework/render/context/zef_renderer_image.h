// The AGG side of bitmap drawing: what the context keeps for drawing images (the RGBA copy
// of the bitmap being drawn, the filter kernel of the image filter, the pattern canvas and
// the context that renders it), the image tint span converter, the image filter table and
// the nearest and bilinear span generators.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_image_filters.h>
#include <agg_rendering_buffer.h>
#include <agg_span_allocator.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "framework/core/zef_base_cpu.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_composition_agg.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/geometry/zef_transformations.h"

class cRendererSurface;

// Computes the kernel of an eImageFilter, normalised; a value outside the table computes
// the bilinear kernel.
void image_filter_lut_compute(agg::image_filter_lut& lut, uint8_t filter);

// The image tint: after the image span generator, each pixel is composed (as the pixel
// being drawn on) with the tint colour, opaque, by the operation of a composition mode
// taken with the pixel's own alpha; then, for a tint colour below alpha 255, every channel
// becomes value x alpha shr 8. A mode outside 1..28 (DST among them) composes nothing.
class rImageTintSpan {
public:
  void Init(uint8_t mode, const rPaintColor& color) {
    mOperation = composition_operation(mode);
    if (mOperation == composition_operation(COMPOSITION_DST)) mOperation = cnCompositionOperations;
    mColor = color;
  }
  // Nothing to do: no operation and an opaque colour.
  bool Idle() const { return mOperation >= cnCompositionOperations && mColor.a == 255; }

  void prepare() {}
  void generate(agg::rgba8* span, int, int, unsigned len) {
    if (mOperation < cnCompositionOperations) {
      for (unsigned i = 0; i < len; ++i) {
        rCompositionBlenderClipToDst<agg::order_rgba>::blend_pix(mOperation, &span[i].r, mColor.r, mColor.g, mColor.b,
                                                                 255, agg::cover_full);
      }
    }
    if (mColor.a < 255) {
      const unsigned a = mColor.a;
      for (unsigned i = 0; i < len; ++i) {
        span[i].r = agg::int8u(span[i].r * a >> 8);
        span[i].g = agg::int8u(span[i].g * a >> 8);
        span[i].b = agg::int8u(span[i].b * a >> 8);
        span[i].a = agg::int8u(span[i].a * a >> 8);
      }
    }
  }

private:
  unsigned mOperation = cnCompositionOperations;
  rPaintColor mColor{};
};

// What follows the image span generator: red and blue swapped back for a source read in
// B, G, R, A order, the tint (unless idle), then, for a target that takes straight colours
// (a composition mode), the pre-multiplied colours the filters make divided by their alpha
// again.
class rImageSpanFinish {
public:
  rImageSpanFinish(rImageTintSpan& tint, bool demultiply, bool swap_red_blue = false)
      : mTint(tint.Idle() ? nullptr : &tint), mDemultiply(demultiply), mSwapRedBlue(swap_red_blue) {}
  bool Idle() const { return !mTint && !mDemultiply && !mSwapRedBlue; }

  void prepare() {}
  void generate(agg::rgba8* span, int x, int y, unsigned len) {
    if (mSwapRedBlue) SwapRedBlue(span, len);
    if (mTint) mTint->generate(span, x, y, len);
    if (!mDemultiply) return;
    for (unsigned i = 0; i < len; ++i) {
      agg::rgba8& c = span[i];
      const unsigned a = c.a;
      if (a == 255) continue;
      if (a == 0) {
        c.r = c.g = c.b = 0;
        continue;
      }
      c.r = agg::int8u(std::min(255u, (c.r * 255u + a / 2) / a));
      c.g = agg::int8u(std::min(255u, (c.g * 255u + a / 2) / a));
      c.b = agg::int8u(std::min(255u, (c.b * 255u + a / 2) / a));
    }
  }

  // Red and blue of each pixel swapped; wide: eight pixels a step with AVX2 (GCC at -O2 leaves
  // the plain loop a pixel at a time), the last three or fewer as plainly.
  static void SwapRedBlue(agg::rgba8* span, unsigned len, bool wide = cpu_has_avx2()) {
    auto* bytes = reinterpret_cast<unsigned char*>(span);
#if defined(__SSE2__)
    if (wide) {
      const unsigned done = SwapRedBlueEights(bytes, len);
      bytes += 4 * size_t(done);
      len -= done;
    }
#else
    (void)wide;
#endif
    for (unsigned i = 0; i < len; ++i, bytes += 4) {
      uint32_t v;
      std::memcpy(&v, bytes, 4);
      v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
      std::memcpy(bytes, &v, 4);
    }
  }

private:
#if defined(__SSE2__)
  // The pixels of whole eights swapped, then a four if one is left; answers how many.
  __attribute__((target("avx2"))) static unsigned SwapRedBlueEights(unsigned char* bytes, unsigned len) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i orders = _mm256_broadcastsi128_si256(order);
    const unsigned eights = len & ~7u;
    for (unsigned i = 0; i < eights; i += 8) {
      auto* at = reinterpret_cast<__m256i*>(bytes + 4 * size_t(i));
      _mm256_storeu_si256(at, _mm256_shuffle_epi8(_mm256_loadu_si256(at), orders));
    }
    if (len - eights < 4) return eights;
    auto* at = reinterpret_cast<__m128i*>(bytes + 4 * size_t(eights));
    _mm_storeu_si128(at, _mm_shuffle_epi8(_mm_loadu_si128(at), order));
    return eights + 4;
  }
#endif

  rImageTintSpan* mTint;
  bool mDemultiply;
  bool mSwapRedBlue;
};

// The mapping of a quadrilateral onto the rectangle (0, 0)-(width, height), from device
// to source, with offsets added before (a hit mask's corner) and after: the inverse of
// the perspective from the rectangle onto the quadrilateral.
struct rPerspectiveInverse {
  // m[row][column] of the 3 x 3 matrix on (x, y, 1).
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double dx = 0, dy = 0;  // added before
  double ox = 0, oy = 0;  // added after

  // False when no such mapping exists.
  bool Init(const double quad[8], double width, double height) {
    rTransformEntry forward;
    forward.Reset(TRANSFORM_PERSPECTIVE);
    if (!forward.SetPerspective(quad, 0, 0, width, height)) return false;
    const rPerspectiveMatrix& f = forward.perspective;
    const double a[3][3] = {{f.sx, f.shx, f.tx}, {f.shy, f.sy, f.ty}, {f.w0, f.w1, f.w2}};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return false;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // The cofactor of (c, r), over the determinant.
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        m[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
      }
    }
    return true;
  }
  void transform(double* x, double* y) const {
    const double px = *x + dx, py = *y + dy;
    const double w = m[2][0] * px + m[2][1] * py + m[2][2];
    *x = (m[0][0] * px + m[0][1] * py + m[0][2]) / w + ox;
    *y = (m[1][0] * px + m[1][1] * py + m[1][2]) / w + oy;
  }
};

// AGG's per-pixel-transform interpolator (span_interpolator_trans) with saturating
// rounding: a perspective maps points near its horizon (inner points of a drawn box
// included) to any size, held within cnSubpixelLimit.
template <class Transformer>
class rPointInterpolator {
public:
  using trans_type = Transformer;
  enum subpixel_scale_e { subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift };

  explicit rPointInterpolator(const Transformer& transformer) : mTransformer(&transformer) {}
  const Transformer& transformer() const { return *mTransformer; }
  void begin(double x, double y, unsigned) {
    mX = x;
    mY = y;
    Place();
  }
  void operator++() {
    mX += 1.0;
    Place();
  }
  void coordinates(int* x, int* y) const {
    *x = mIx;
    *y = mIy;
  }

private:
  void Place() {
    double x = mX, y = mY;
    mTransformer->transform(&x, &y);
    mIx = interpolator_subpixels(x);
    mIy = interpolator_subpixels(y);
  }

  const Transformer* mTransformer;
  double mX = 0, mY = 0;
  int mIx = 0, mIy = 0;
};

// The source columns of the spans of an image span generator under AGG's linear
// interpolator, for spans that keep to one source row (no vertical shear): per pixel the
// column and the fraction (in all four 16-bit lanes), and the range [First(), End()) of
// pixels whose columns lie inside. Built by stepping a copy of the interpolator, so the
// columns are the interpolator's own; kept for the next span with the same start and
// length while x does not move with y (no horizontal shear either), as for every row of
// a scaled image.
template <class Interpolator>
class rImageColumns {
public:
  static constexpr bool cnUsable = std::is_same_v<Interpolator, agg::span_interpolator_linear<agg::trans_affine>>;

  // Whether the spans of the interpolator keep to one source row.
  static bool OnOneRow(const Interpolator& interpolator) { return interpolator.transformer().shy == 0.0; }

  // The table for the span that `start` has begun at x, of len pixels: the source x less
  // `offset` (in subpixels) gives column and fraction, inside are the columns 0 .. limit - 1.
  // False when the columns inside are not one range.
  bool Prepare(const Interpolator& start, int x, unsigned len, int offset, int limit) {
    return Kept(start, x, len) || Build(start, x, len, offset, limit);
  }

private:
  // The table of Prepare, built.
  bool Build(const Interpolator& start, int x, unsigned len, int offset, int limit) {
    const bool keep = start.transformer().shx == 0.0;
    mValid = false;
    // Left as they are: every entry up to len is written below.
    if (mCapacity < len) {
      mColumns = std::make_unique_for_overwrite<int32_t[]>(len);
      mFractions = std::make_unique_for_overwrite<uint64_t[]>(len);
      mCapacity = len;
    }
    mRowsExact = keep && RecordRows(start.transformer());
    if (keep && BuildSteps(start, x, len, offset, limit)) return true;
    // The columns and fractions from a copy of the interpolator, stepped as the span is.
    int32_t* const columns = mColumns.get();
    uint64_t* const fractions = mFractions.get();
    Interpolator step = start;
    for (unsigned i = 0; i < len; ++i, ++step) {
      int xh, yh;
      step.coordinates(&xh, &yh);
      xh -= offset;
      columns[i] = xh >> agg::image_subpixel_shift;
      fractions[i] = uint64_t(unsigned(xh) & agg::image_subpixel_mask) * 0x0001000100010001ull;
    }
    // The pixels inside, [first, end): one range unless a column inside follows it.
    const auto in = [columns, limit](unsigned i) { return columns[i] >= 0 && columns[i] < limit; };
    unsigned first = 0;
    while (first < len && !in(first)) ++first;
    unsigned end = first;
    while (end < len && in(end)) ++end;
    for (unsigned i = end; i < len; ++i) {
      if (in(i)) return false;
    }
    const unsigned inside = end - first;
    int low = 0, high = -1;
    bool steady = true;
    // The fractions inside or-ed and and-ed: none is whole when the first is 0, all are
    // one when the two agree.
    uint64_t any = 0, all = 0;
    if (inside) {
      low = high = columns[first];
      any = all = fractions[first];
    }
    for (unsigned i = first + 1; i < end; ++i) {
      low = std::min(low, columns[i]);
      high = std::max(high, columns[i]);
      steady = steady & (columns[i] == columns[i - 1] + 1);
      any |= fractions[i];
      all &= fractions[i];
    }
    Record(x, len, first, end, low, high, steady, any, all, keep);
    return true;
  }

  // The table of Build when the span steps by one whole source pixel (256 subpixels) a
  // pixel, as at a picture's size: AGG's interpolator ends the span at the source x of
  // begin's second point, and on such an end its line steps evenly (no remainder to
  // spread), so the columns follow the first one by one and all share its fraction; the
  // range inside is then plain arithmetic. False (nothing kept) for any other step. Only
  // where x does not move with y: the end is mapped on any row then.
  bool BuildSteps(const Interpolator& start, int x, unsigned len, int offset, int limit) {
    int xh = 0, yh = 0;
    start.coordinates(&xh, &yh);
    // The end as begin maps it, from the same double values.
    double tx = (x + 0.5) + len, ty = 0.5;
    start.transformer().transform(&tx, &ty);
    const int end = agg::iround(tx * double(Interpolator::subpixel_scale));
    if (int64_t(end) - xh != int64_t(len) * agg::image_subpixel_scale) return false;
    const int at = xh - offset;
    const int32_t column = at >> agg::image_subpixel_shift;
    const uint64_t fraction = uint64_t(unsigned(at) & agg::image_subpixel_mask) * 0x0001000100010001ull;
    int32_t* const columns = mColumns.get();
    uint64_t* const fractions = mFractions.get();
    for (unsigned i = 0; i < len; ++i) {
      columns[i] = column + int32_t(i);
      fractions[i] = fraction;
    }
    // Pixels [first, end) have columns 0 .. limit - 1.
    const int64_t from = std::max<int64_t>(0, -int64_t(column)), to = std::min<int64_t>(len, int64_t(limit) - column);
    if (from < to) {
      Record(x, len, unsigned(from), unsigned(to), column + int(from), column + int(to) - 1, true, fraction, fraction,
             true);
    } else {
      Record(x, len, len, len, 0, -1, true, 0, 0, true);
    }
    return true;
  }

  // The table's range and kinds: pixels [first, end) inside, their columns from low to
  // high, their fractions or-ed (any) and and-ed (all); none inside: first = end = len.
  void Record(int x, unsigned len, unsigned first, unsigned end, int low, int high, bool steady, uint64_t any,
              uint64_t all, bool keep) {
    const bool inside = end > first;
    mFirst = inside ? first : len;
    mEnd = inside ? end : len;
    mLow = low;
    mHigh = high;
    mSteady = steady;
    mWhole = steady && any == 0;
    mUniform = any == all;
    mValid = keep;
    mX = x;
    mLength = len;
    ++mBuilds;
  }

  // Whether begin's source y of every row, iround(256 (sy (y + 0.5) + ty)) on one source row,
  // is exact in doubles, so that the integers mRowBase + mRowStep y give it: sy a multiple of
  // 1/128 and ty of 1/256 (a picture at its size, doubled or halved, placed on whole pixels
  // or on parts of them down to 1/256), small enough that each sum stays within 52 bits for
  // |y| < 2^26. Records the two.
  bool RecordRows(const agg::trans_affine& t) {
    const double step = t.sy * 128.0, base = t.ty * 256.0;
    if (!(std::fabs(step) <= 16777216.0 && std::fabs(base) <= 1099511627776.0) || step != std::trunc(step) ||
        base != std::trunc(base))
      return false;
    mRowStep = 2 * int64_t(step);
    mRowBase = int64_t(step) + int64_t(base);
    return true;
  }
  template <class Transformer>
  bool RecordRows(const Transformer&) {
    return false;
  }

public:
  // Begins the interpolator for the span at (x, y) of len pixels, on one source row, unless
  // the table of the last span serves it: then the steps along the span (two mappings and
  // two divisions) are not needed, and only its row is mapped, as begin maps it. Returns
  // the span's source y in subpixels; begun tells whether the interpolator was begun.
  int Begin(Interpolator& interpolator, int x, int y, unsigned len, bool& begun) const {
    begun = !Kept(interpolator, x, len);
    if (!begun) return Row(interpolator, x, y);
    int xh = 0, yh = 0;
    interpolator.begin(x + 0.5, y + 0.5, len);
    interpolator.coordinates(&xh, &yh);
    return yh;
  }

  // The source y in subpixels of the span at (x, y) that the table of the last span serves,
  // as begin maps it: in integers where that is exact (RecordRows), else through the mapping.
  int Row(const Interpolator& interpolator, int x, int y) const {
    if (RowsExact(y)) {
      const int64_t yh = mRowBase + mRowStep * y;
      if (yh >= std::numeric_limits<int>::min() && yh <= std::numeric_limits<int>::max()) return int(yh);
    }
    double tx = x + 0.5, ty = y + 0.5;
    interpolator.transformer().transform(&tx, &ty);
    return agg::iround(ty * double(Interpolator::subpixel_scale));
  }
  // Whether Row maps row y in integers: the source y then moves by RowStep() subpixels a row.
  bool RowsExact(int64_t y) const { return mRowsExact && y >= -cnRowsExactLimit && y < cnRowsExactLimit; }
  int64_t RowStep() const { return mRowStep; }

  const int32_t* Columns() const { return mColumns.get(); }
  const uint64_t* Fractions() const { return mFractions.get(); }
  unsigned First() const { return mFirst; }
  unsigned End() const { return mEnd; }
  // The smallest and largest column inside (High() below Low() when none is).
  int Low() const { return mLow; }
  int High() const { return mHigh; }
  // Whether the pixels inside fall on whole source pixels, one column after the other.
  bool Whole() const { return mWhole; }
  // Whether the pixels inside step one column after the other (a picture drawn at its size,
  // or nearly, moved by any part of a pixel).
  bool Steady() const { return mSteady; }
  // Whether the pixels inside have one fraction (a picture at its size across).
  bool Uniform() const { return mUniform; }

  // How many times the table was built: unchanged while it serves span after span.
  uint64_t Builds() const { return mBuilds; }
  // The span's length the table was built for.
  unsigned Length() const { return mLength; }

  // Whether the table of the last span serves the span that `start` begins at x, of len
  // pixels: x does not move with y.
  bool Kept(const Interpolator& start, int x, unsigned len) const {
    return mValid && mX == x && mLength == len && start.transformer().shx == 0.0;
  }

private:
  // The rows for which RecordRows holds.
  static constexpr int cnRowsExactLimit = 1 << 26;

  std::unique_ptr<int32_t[]> mColumns;
  std::unique_ptr<uint64_t[]> mFractions;
  unsigned mCapacity = 0;
  // With mRowsExact, a row's source y in subpixels is mRowBase + mRowStep y (RecordRows).
  bool mRowsExact = false;
  int64_t mRowBase = 0;
  int64_t mRowStep = 0;
  unsigned mFirst = 0;
  unsigned mEnd = 0;
  int mLow = 0;
  int mHigh = -1;
  bool mWhole = false;
  bool mSteady = false;
  bool mUniform = false;
  bool mValid = false;
  int mX = 0;
  unsigned mLength = 0;
  uint64_t mBuilds = 0;
};

// The nearest pixel as AGG's span_image_filter_rgba_nn over a clipping accessor with a
// transparent background gives it, the columns of a span on one source row from the
// table.
template <class Interpolator>
class rSpanImageNearest {
public:
  using color_type = agg::rgba8;
  rSpanImageNearest(const agg::rendering_buffer& rows, Interpolator& interpolator)
      : mRows(rows), mInterpolator(interpolator), mWidth(int(rows.width())), mHeight(int(rows.height())) {}
  void prepare() {}
  void generate(agg::rgba8* span, int x, int y, unsigned len) {
    bool begun = false;
    if constexpr (rImageColumns<Interpolator>::cnUsable) {
      if (rImageColumns<Interpolator>::OnOneRow(mInterpolator) &&
          GenerateRow(span, x, mTable.Begin(mInterpolator, x, y, len, begun), len))
        return;
    }
    if (!begun) mInterpolator.begin(x + 0.5, y + 0.5, len);
    for (; len; --len, ++span, ++mInterpolator) {
      int xh, yh;
      mInterpolator.coordinates(&xh, &yh);
      const int xl = xh >> agg::image_subpixel_shift, yl = yh >> agg::image_subpixel_shift;
      if (xl >= 0 && yl >= 0 && xl < mWidth && yl < mHeight) {
        std::memcpy(static_cast<void*>(span), mRows.row_ptr(yl) + 4 * size_t(xl), 4);
      } else {
        *span = agg::rgba8(0, 0, 0, 0);
      }
    }
  }

private:
  // The span on source row yh (in subpixels); false (nothing done) when the table cannot be
  // built.
  bool GenerateRow(agg::rgba8* span, int x, int yh, unsigned len) {
    const int yl = yh >> agg::image_subpixel_shift;
    if (yl < 0 || yl >= mHeight) {
      std::memset(static_cast<void*>(span), 0, size_t(len) * 4);
      return true;
    }
    if (!mTable.Prepare(mInterpolator, x, len, 0, mWidth)) return false;
    const agg::int8u* row = mRows.row_ptr(yl);
    const int32_t* columns = mTable.Columns();
    const unsigned first = mTable.First(), end = mTable.End();
    std::memset(static_cast<void*>(span), 0, size_t(first) * 4);
    for (unsigned i = first; i < end; ++i) std::memcpy(static_cast<void*>(span + i), row + 4 * size_t(columns[i]), 4);
    std::memset(static_cast<void*>(span + end), 0, size_t(len - end) * 4);
    return true;
  }

  const agg::rendering_buffer& mRows;
  Interpolator& mInterpolator;
  int mWidth;
  int mHeight;
  rImageColumns<Interpolator> mTable;
};

// Bilinear filtering as AGG's span_image_filter_rgba_bilinear over a clipping accessor
// with a transparent background gives it, to the same bytes (the same sums), but reading
// the rows straight where all four taps lie inside the source. A span on one source row
// pair takes its columns and their weights from the table and filters two pixels per
// step. With swap_red_blue the source's bytes 0 and 2 are blue and red: each channel is
// filtered alone, so the filtered pixel has the two exchanged.
template <class Interpolator>
class rSpanImageBilinear {
public:
  using color_type = agg::rgba8;
  rSpanImageBilinear(const agg::rendering_buffer& rows, Interpolator& interpolator, bool swap_red_blue = false)
      : mRows(rows),
        mInterpolator(interpolator),
        mWidth(int(rows.width())),
        mHeight(int(rows.height())),
        mSwapRedBlue(swap_red_blue) {}
  void prepare() {}
  // With raw set, the part of a span that falls on whole source pixels is not copied into
  // the span: Raw() tells where it lies in the source rows instead.
  void SetRaw(bool raw) { mRaw = raw; }
  // The part [first, end) of the last span that was left to the source rows at pixels, in
  // the source's order; false when none was.
  bool Raw(unsigned& first, unsigned& end, const agg::int8u*& pixels) const {
    if (mRawFirst >= mRawEnd) return false;
    first = mRawFirst;
    end = mRawEnd;
    pixels = mRawPixels;
    return true;
  }
  // With raw set, the source pixels of the span at (x, y) of len pixels when the last span
  // was left wholly to the source rows and this one, on the same columns, lies on a whole
  // source row too: what generate and Raw would give for it, without the span's other
  // steps. Null (nothing done) otherwise.
  const agg::int8u* WholeRow(int x, int y, unsigned len) {
    if constexpr (rImageColumns<Interpolator>::cnUsable) {
      if (!mRaw || mRawFirst != 0 || mRawEnd != len || !mTable.Kept(mInterpolator, x, len)) return nullptr;
      const int yh = mTable.Row(mInterpolator, x, y) - cnScale / 2;
      const int yl = yh >> cnShift;
      if ((unsigned(yh) & cnMask) != 0 || yl < 0 || yl >= mHeight) return nullptr;
      mRawRow = yl;
      mRawPixels = mRows.row_ptr(yl) + 4 * size_t(mTable.Columns()[0]);
      return mRawPixels;
    } else {
      return nullptr;
    }
  }
  // After WholeRow gave row y: how many of the rows below it, at most `most`, WholeRow would
  // give for the same span, each the source row `step` bytes on from the one above. Rows
  // whose mapping is exact in integers and moves by whole source rows only, so that every
  // one of them falls on a whole source row as y's does; none otherwise.
  unsigned WholeRowsBelow(int y, unsigned most, ptrdiff_t& step) const {
    if constexpr (rImageColumns<Interpolator>::cnUsable) {
      const int64_t rows = mTable.RowStep() / cnScale;
      if (most == 0 || !mTable.RowsExact(y) || !mTable.RowsExact(int64_t(y) + most) ||
          mTable.RowStep() % cnScale != 0 || rows == 0)
        return 0;
      // The source rows left below (or above, mirrored) the last one given.
      const int64_t left = rows > 0 ? (mHeight - 1 - mRawRow) / rows : mRawRow / -rows;
      step = ptrdiff_t(rows) * mRows.stride();
      return unsigned(std::min<int64_t>(most, left));
    } else {
      return 0;
    }
  }
  void generate(agg::rgba8* span, int x, int y, unsigned len) {
    mRawFirst = mRawEnd = 0;
    bool begun = false;
    if constexpr (rImageColumns<Interpolator>::cnUsable) {
      if (rImageColumns<Interpolator>::OnOneRow(mInterpolator)) {
        const int yh = mTable.Begin(mInterpolator, x, y, len, begun);
        if (mSwapRedBlue ? GenerateRow<true>(span, x, yh, len) : GenerateRow<false>(span, x, yh, len)) return;
      }
    }
    if (!begun) mInterpolator.begin(x + 0.5, y + 0.5, len);
    GeneratePoints(span, len);
    if (mSwapRedBlue) {
      for (unsigned i = 0; i < len; ++i) std::swap(span[i].r, span[i].b);
    }
  }

private:
  static constexpr int cnShift = agg::image_subpixel_shift;
  static constexpr int cnScale = agg::image_subpixel_scale;
  static constexpr unsigned cnMask = agg::image_subpixel_mask;

  // Pixel by pixel through the interpolator.
  void GeneratePoints(agg::rgba8* span, unsigned len) {
    const int stride = mRows.stride();
    for (; len; --len, ++span, ++mInterpolator) {
      int xh, yh;
      mInterpolator.coordinates(&xh, &yh);
      xh -= cnScale / 2;
      yh -= cnScale / 2;
      const int xl = xh >> cnShift, yl = yh >> cnShift;
      const unsigned fx = unsigned(xh) & cnMask, fy = unsigned(yh) & cnMask;
      if (xl >= 0 && yl >= 0 && xl < mWidth - 1 && yl < mHeight - 1) {
        const agg::int8u* p0 = mRows.row_ptr(yl) + 4 * xl;
        Inside(span, p0, p0 + stride, fx, fy);
      } else {
        Border(span, xl, yl, fx, fy);
      }
    }
  }

  // The span on the row pair of source y yh (in subpixels, the span's first pixel's), the
  // columns from the table; false (nothing done) when that pair is not inside the source or
  // the table cannot be built.
  template <bool SwapRedBlue>
  bool GenerateRow(agg::rgba8* span, int x, int yh, unsigned len) {
    yh -= cnScale / 2;
    const int yl = yh >> cnShift;
    const unsigned fy = unsigned(yh) & cnMask;
    // On a whole source row the lower taps weigh nothing: the row itself stands in for them,
    // so that the row below is not read, and the last row is drawn here too. Across the top
    // or bottom edge (rows -1 and 0, or the last and the one after), the row outside is a
    // row of transparent pixels, which adds nothing to the sums, as the taps left out do.
    const bool inside = yl >= 0 && (yl < mHeight - 1 || (yl == mHeight - 1 && fy == 0));
    const bool above = yl == -1 && fy != 0, below = yl == mHeight - 1 && fy != 0;
    if (!inside && !above && !below) return false;
    if (!mTable.Prepare(mInterpolator, x, len, cnScale / 2, mWidth - 1)) return false;
    if ((above || below) && mClear.size() < 4 * size_t(mWidth)) mClear.assign(4 * size_t(mWidth), 0);
    const agg::int8u* row0 = above ? mClear.data() : mRows.row_ptr(yl);
    const agg::int8u* row1 = fy == 0 ? row0 : below ? mClear.data() : mRows.row_ptr(yl + 1);
    const int32_t* columns = mTable.Columns();
    const uint64_t* fractions = mTable.Fractions();
    // Locals: the span's stores might otherwise alias the table's members.
    const unsigned first = mTable.First();
    unsigned end = mTable.End();
    const bool whole = fy == 0 && end > first && mTable.Whole();
    // Rows on whole source pixels are moved in order, which the processor's own prefetch
    // follows: asked for ahead, the next row made them slower (the composer's pictures 1:1).
    if (!whole) PrefetchNext(fy == 0 ? yl + 1 : yl + 2);
    for (unsigned i = 0; i < first; ++i) BorderColumn(span + i, row0, row1, columns[i], Fraction(fractions[i]), fy);
    unsigned i = first;
    if (whole) {
      // On whole source pixels (a picture drawn at its size on whole device pixels) AGG's
      // sum is the top left tap's alone: the pixels are copied, the last column's too when
      // it follows (its right taps, outside, weigh nothing).
      if (end < len && mTable.High() == mWidth - 2 && columns[end] == mWidth - 1 && Fraction(fractions[end]) == 0)
        ++end;
      if (mRaw) {
        mRawFirst = first;
        mRawEnd = end;
        mRawPixels = row0 + 4 * size_t(columns[first]);
      } else {
        CopyWhole<SwapRedBlue>(span + first, row0 + 4 * size_t(columns[first]), end - first);
      }
      // The whole span on whole source pixels (a picture at its size): nothing more to do.
      if (first == 0 && end == len) return true;
      i = end;
    }
#if defined(__SSE2__)
    if (i < end && cpu_has_avx2()) {
      // Enlarged, the pixels share their columns: each column's rows are mixed once.
      const bool shared = 2 * (int64_t(mTable.High()) - mTable.Low() + 1) < int64_t(end) - first;
      // Enlarged down, with the table of the span above: its source rows mixed across once
      // (steady columns read their taps straight, faster than the crossed rows' gathers).
      const bool kept = mTable.Builds() == mLastBuilds;
      mLastBuilds = mTable.Builds();
      i = mTable.Steady() ? SteadyQuads<SwapRedBlue>(span, row0, row1, columns, fractions, i, end, fy, mTable.Uniform())
          : kept && inside && std::fabs(mInterpolator.transformer().sy) <= 0.5
              ? CrossedRows<SwapRedBlue>(span, yl, fy, i, end)
          : shared ? MixedQuads<SwapRedBlue>(span, row0, row1, columns, fractions, i, end, fy)
                   : InsideQuads<SwapRedBlue>(span, row0, row1, columns, fractions, i, end, fy);
    }
    const __m128i wy0 = _mm_set1_epi16(short(cnScale - int(fy)));
    const __m128i wy1 = _mm_set1_epi16(short(fy));
    for (; i + 2 <= end; i += 2) {
      __m128i pixels = InsidePair(row0 + 4 * size_t(columns[i]), row0 + 4 * size_t(columns[i + 1]),
                                  row1 + 4 * size_t(columns[i]), row1 + 4 * size_t(columns[i + 1]),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + i)), wy0, wy1);
      if constexpr (SwapRedBlue) {
        pixels = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
      }
      _mm_storel_epi64(reinterpret_cast<__m128i*>(span + i), _mm_packus_epi16(pixels, pixels));
    }
#endif
    for (; i < end; ++i) {
      const size_t at = 4 * size_t(columns[i]);
      Inside(span + i, row0 + at, row1 + at, Fraction(fractions[i]), fy);
      if constexpr (SwapRedBlue) std::swap(span[i].r, span[i].b);
    }
    for (i = end; i < len; ++i) BorderColumn(span + i, row0, row1, columns[i], Fraction(fractions[i]), fy);
    if constexpr (SwapRedBlue) {
      for (unsigned k = 0; k < first; ++k) std::swap(span[k].r, span[k].b);
      for (unsigned k = end; k < len; ++k) std::swap(span[k].r, span[k].b);
    }
    return true;
  }

  static unsigned Fraction(uint64_t lanes) { return unsigned(lanes & 0xffff); }

  // The source row the next span will read first, asked for now over the table's columns.
  void PrefetchNext(int row) const {
    if (row >= mHeight || mTable.Low() > mTable.High()) return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(mRows.row_ptr(row) + 4 * size_t(mTable.Low()));
    const uintptr_t to = reinterpret_cast<uintptr_t>(mRows.row_ptr(row) + 4 * size_t(mTable.High() + 1) + 3);
    for (uintptr_t line = from & ~uintptr_t(63); line <= to; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
  }

  // count pixels from source on, bytes 0 and 2 exchanged with SwapRedBlue.
  template <bool SwapRedBlue>
  static void CopyWhole(agg::rgba8* span, const agg::int8u* source, unsigned count) {
    for (unsigned k = 0; k < count; ++k) {
      uint32_t v;
      std::memcpy(&v, source + 4 * size_t(k), 4);
      if constexpr (SwapRedBlue) v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
      std::memcpy(static_cast<void*>(span + k), &v, 4);
    }
  }

  // All four taps inside: p0 the top left, p1 the bottom left.
  static void Inside(agg::rgba8* span, const agg::int8u* p0, const agg::int8u* p1, unsigned fx, unsigned fy) {
#if defined(__SSE2__)
    const __m128i pixels =
        InsidePair(p0, p0, p1, p1, _mm_set1_epi16(short(fx)), _mm_set1_epi16(short(cnScale - int(fy))),
                   _mm_set1_epi16(short(fy)));
    const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(pixels, pixels)));
    std::memcpy(static_cast<void*>(span), &pixel, 4);
#else
    const unsigned w00 = (cnScale - fx) * (cnScale - fy), w01 = fx * (cnScale - fy), w10 = (cnScale - fx) * fy,
                   w11 = fx * fy;
    agg::int8u bytes[4];
    for (int c = 0; c < 4; ++c) {
      bytes[c] = agg::int8u((0x8000 + p0[c] * w00 + p0[4 + c] * w01 + p1[c] * w10 + p1[4 + c] * w11) >> 16);
    }
    std::memcpy(static_cast<void*>(span), bytes, 4);
#endif
  }

#if defined(__SSE2__)
  // Two pixels in 16-bit lanes: a0/a1 the top left taps of the first/second, b0/b1 the
  // bottom left ones, fx the fractions (four lanes each), wy0/wy1 the row weights. The
  // rows are mixed first (each sum below 2^16), then the columns in two halves of 8 bits,
  // so that with AGG's rounding (sum + 2^15) >> 16 every intermediate stays below 2^16:
  // with v = 256 h + l, (256 (h0 w0 + h1 w1) + l0 w0 + l1 w1 + 2^15) >> 16
  // = ((h0 w0 + h1 w1) + ((l0 w0 + l1 w1) >> 8) + 128) >> 8.
  static __m128i InsidePair(const agg::int8u* a0, const agg::int8u* a1, const agg::int8u* b0, const agg::int8u* b1,
                            __m128i fx, __m128i wy0, __m128i wy1) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a1)));
    const __m128i bottom = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b0)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b1)));
    // Left taps of both pixels in the low halves of top and bottom, right taps in the high.
    const __m128i left = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), wy0),
                                       _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wy1));
    const __m128i right = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), wy0),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), wy1));
    const __m128i wx0 = _mm_sub_epi16(_mm_set1_epi16(cnScale), fx);
    const __m128i low = _mm_set1_epi16(0xff);
    const __m128i high_sum = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(left, 8), wx0),
                                           _mm_mullo_epi16(_mm_srli_epi16(right, 8), fx));
    const __m128i low_sum = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(left, low), wx0),
                                          _mm_mullo_epi16(_mm_and_si128(right, low), fx));
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(high_sum, _mm_srli_epi16(low_sum, 8)), _mm_set1_epi16(cnScale / 2)), 8);
  }

  // The two taps of four pixels on one row (8 bytes each, pixels 0 1 | 2 3), interleaved.
  __attribute__((target("avx2"))) static __m256i Pairs(const agg::int8u* row, const int32_t* columns,
                                                       __m256i interleave) {
    auto at = [row, columns](int k) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * size_t(columns[k])));
    };
    const __m128i low = _mm_unpacklo_epi64(at(0), at(1)), high = _mm_unpacklo_epi64(at(2), at(3));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), interleave);
  }

  // The row mix of 16-bit channels, less 2^15.
  __attribute__((target("avx2"))) static __m256i MixRows(__m256i top, __m256i bottom, __m256i wy) {
    const __m256i mixed =
        _mm256_add_epi16(_mm256_slli_epi16(top, 8), _mm256_mullo_epi16(_mm256_sub_epi16(bottom, top), wy));
    return _mm256_xor_si256(mixed, _mm256_set1_epi16(short(0x8000)));
  }

  // Per 8-byte pair of pixels (left, right): channel c of left then of right; with
  // SwapRedBlue red and blue exchanged.
  template <bool SwapRedBlue>
  __attribute__((target("avx2"))) static __m256i Interleave() {
    return SwapRedBlue ? _mm256_setr_epi8(2, 6, 1, 5, 0, 4, 3, 7, 10, 14, 9, 13, 8, 12, 11, 15, 2, 6, 1, 5, 0, 4, 3, 7,
                                          10, 14, 9, 13, 8, 12, 11, 15)
                       : _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                          8, 12, 9, 13, 10, 14, 11, 15);
  }

  // The column weights of four pixels for StoreQuad, from their fx (four lanes each): for
  // pixels 0 | 2 in low, 1 | 3 in high, 256 - fx and fx alternating.
  __attribute__((target("avx2"))) static void Weights(const uint64_t* fractions, __m256i& low, __m256i& high) {
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fractions));
    const __m256i w = _mm256_blend_epi16(_mm256_sub_epi16(_mm256_set1_epi16(cnScale), f), f, 0xAA);
    low = _mm256_unpacklo_epi64(w, w);
    high = _mm256_unpackhi_epi64(w, w);
  }

  // The columns' mix of four pixels and their store: even holds the row mixes (less 2^15)
  // of pixels 0 | 2, odd of pixels 1 | 3; w_even and w_odd their weights (Weights).
  // pmaddwd sums each channel's two columns in 32 bits (less 2^23, given back with AGG's
  // rounding). With SwapRedBlue the stored pixels have bytes 0 and 2 exchanged.
  template <bool SwapRedBlue = false>
  __attribute__((target("avx2"))) static void StoreQuad(agg::rgba8* out, __m256i even, __m256i odd, __m256i w_even,
                                                        __m256i w_odd) {
    const __m256i rounding = _mm256_set1_epi32((1 << 23) + (1 << 15));
    const __m256i low = _mm256_madd_epi16(even, w_even);
    const __m256i high = _mm256_madd_epi16(odd, w_odd);
    const __m256i words = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_add_epi32(low, rounding), 16),
                                              _mm256_srli_epi32(_mm256_add_epi32(high, rounding), 16));
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
    __m128i pixels = _mm256_castsi256_si128(bytes);
    if constexpr (SwapRedBlue)
      pixels = _mm_shuffle_epi8(pixels, _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
  }

  // As above, the weights from the four pixels' fractions.
  template <bool SwapRedBlue = false>
  __attribute__((target("avx2"))) static void StoreQuad(agg::rgba8* out, __m256i even, __m256i odd,
                                                        const uint64_t* fractions) {
    __m256i w_even, w_odd;
    Weights(fractions, w_even, w_odd);
    StoreQuad<SwapRedBlue>(out, even, odd, w_even, w_odd);
  }

  // Four pixels a step from i = first while all four lie before end; returns where it
  // stopped. Each pixel's two adjacent taps are read as one 8-byte load per row and their
  // channels interleaved, the rows mixed in 16 bits (v = 256 p0 + (p1 - p0) fy, below
  // 2^16), then the columns by pmaddwd in 32 bits: v is unsigned, pmaddwd signed, so v less
  // 2^15 goes in and 2^15 x 256 comes back on the sum; with AGG's rounding the sum is then
  // exact, the same bytes as InsidePair.
  template <bool SwapRedBlue>
  __attribute__((target("avx2"))) static unsigned InsideQuads(agg::rgba8* span, const agg::int8u* row0,
                                                              const agg::int8u* row1, const int32_t* columns,
                                                              const uint64_t* fractions, unsigned i, unsigned end,
                                                              unsigned fy) {
    const __m256i interleave = Interleave<SwapRedBlue>();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wy = _mm256_set1_epi16(short(fy));
    for (; i + 4 <= end; i += 4) {
      const __m256i top = Pairs(row0, columns + i, interleave), bottom = Pairs(row1, columns + i, interleave);
      StoreQuad(span + i, MixRows(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), wy),
                MixRows(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), wy), fractions + i);
    }
    return i;
  }

  // Four pixels' channels in 16 bits (red and blue exchanged, with SwapRedBlue, as they are
  // stored: each channel is filtered alone). A member, not a lambda: GCC refuses a lambda
  // returning an AVX vector from code built without AVX (its ABI would differ).
  __attribute__((target("avx2"))) static __m256i Taps(const agg::int8u* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  // As InsideQuads for a span on steady columns (a picture at its size moved by a part of a
  // pixel, or nearly at its size): pixel k's taps are columns c + k and c + k + 1, so four
  // pixels' left taps are one 16-byte load and their right taps the next pixel on. Each
  // column's rows are mixed once: the left taps' mix of the next four pixels gives, moved by
  // a pixel, this step's right taps. The channels of the two are interleaved after the row
  // mix, as InsideQuads has them, and red and blue exchanged at the store. The same sums, so
  // the same bytes.
  // With uniform, every pixel's fraction is the first's: the weights are made once.
  template <bool SwapRedBlue>
  __attribute__((target("avx2"))) static unsigned SteadyQuads(agg::rgba8* span, const agg::int8u* row0,
                                                              const agg::int8u* row1, const int32_t* columns,
                                                              const uint64_t* fractions, unsigned i, unsigned end,
                                                              unsigned fy, bool uniform) {
    const __m256i wy = _mm256_set1_epi16(short(fy));
    if (i + 4 > end) return i;
    __m256i w_even, w_odd;
    Weights(fractions + i, w_even, w_odd);
    // Columns c .. c + 3 of the step at i (pixels 0 1 | 2 3), mixed.
    const size_t at = 4 * size_t(columns[i]);
    const agg::int8u* top = row0 + at;
    const agg::int8u* bottom = row1 + at;
    __m256i left = MixRows(Taps(top), Taps(bottom), wy);
    // While the next step's four columns lie inside too: their mix holds this step's last
    // right tap, column c + 4.
    for (; i + 8 <= end; i += 4, top += 16, bottom += 16) {
      const __m256i next = MixRows(Taps(top + 16), Taps(bottom + 16), wy);
      // Columns c + 1, c + 2 | c + 3, c + 4: each lane's upper half, then what follows it.
      const __m256i right = _mm256_alignr_epi8(_mm256_permute2x128_si256(left, next, 0x21), left, 8);
      if (!uniform) Weights(fractions + i, w_even, w_odd);
      StoreQuad<SwapRedBlue>(span + i, _mm256_unpacklo_epi16(left, right), _mm256_unpackhi_epi16(left, right),
                             w_even, w_odd);
      left = next;
    }
    // The last step: its right taps read a pixel on.
    const __m256i right = MixRows(Taps(top + 4), Taps(bottom + 4), wy);
    if (!uniform) Weights(fractions + i, w_even, w_odd);
    StoreQuad<SwapRedBlue>(span + i, _mm256_unpacklo_epi16(left, right), _mm256_unpackhi_epi16(left, right), w_even,
                           w_odd);
    return i + 4;
  }

  // As InsideQuads for a span whose pixels share columns (an enlargement): the rows of each
  // column from the table's Low() to High() are mixed once into mMixed (16 bytes a column,
  // laid out as a pixel's two taps are in InsideQuads), and each pixel reads its two
  // columns' mixes as one 16-byte load. The same sums, so the same bytes.
  template <bool SwapRedBlue>
  __attribute__((target("avx2"))) unsigned MixedQuads(agg::rgba8* span, const agg::int8u* row0,
                                                      const agg::int8u* row1, const int32_t* columns,
                                                      const uint64_t* fractions, unsigned i, unsigned end,
                                                      unsigned fy) {
    const int low = mTable.Low();
    const unsigned count = unsigned(mTable.High() - low + 1);
    // Whole steps of four columns; a last step's columns past High() repeat High().
    const size_t slots = (size_t(count) + 3) / 4 * 4;
    if (mMixed.size() < slots * 8) mMixed.resize(slots * 8);
    int16_t* mixed = mMixed.data();
    const __m256i interleave = Interleave<SwapRedBlue>();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wy = _mm256_set1_epi16(short(fy));
    for (unsigned c = 0; c < count; c += 4) {
      const int32_t taps[4] = {low + int32_t(c), low + int32_t(std::min(c + 1, count - 1)),
                               low + int32_t(std::min(c + 2, count - 1)), low + int32_t(std::min(c + 3, count - 1))};
      const __m256i top = Pairs(row0, taps, interleave), bottom = Pairs(row1, taps, interleave);
      // Columns c | c + 2 and c + 1 | c + 3, stored in order.
      const __m256i even = MixRows(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), wy);
      const __m256i odd = MixRows(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), wy);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + 8 * size_t(c)), _mm256_permute2x128_si256(even, odd, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + 8 * size_t(c) + 16),
                          _mm256_permute2x128_si256(even, odd, 0x31));
    }
    auto at = [mixed, columns, low](unsigned k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 8 * size_t(columns[k] - low)));
    };
    for (; i + 4 <= end; i += 4)
      StoreQuad(span + i, _mm256_set_m128i(at(i + 2), at(i)), _mm256_set_m128i(at(i + 3), at(i + 1)), fractions + i);
    return i;
  }

  // A source row mixed across at the table's columns and fractions for pixels [first,
  // first + 4 n) of the span: each pixel's channels p (256 - fx) + p' fx, the sum of its
  // two taps, less 2^15 so that pmaddwd can take them. Kept while the table is.
  struct rCrossedRow {
    int row = -1;
    uint64_t builds = 0;
    std::vector<int16_t> channels;  // four a pixel, from the span's pixel 0
  };

  // Source row `row`'s crossed mix, from the slot holding it or made in the slot that does
  // not hold `keep`.
  template <bool SwapRedBlue>
  __attribute__((target("avx2"))) const int16_t* Crossed(int row, int keep, unsigned first, unsigned end) {
    for (rCrossedRow& slot : mCrossed)
      if (slot.row == row && slot.builds == mTable.Builds()) return slot.channels.data();
    rCrossedRow& slot = mCrossed[0].row == keep && mCrossed[0].builds == mTable.Builds() ? mCrossed[1] : mCrossed[0];
    const unsigned len = mTable.Length();
    if (slot.channels.size() < 4 * size_t(len)) slot.channels.resize(4 * size_t(len));
    slot.row = row;
    slot.builds = mTable.Builds();
    int16_t* out = slot.channels.data();
    const agg::int8u* pixels = mRows.row_ptr(row);
    const int32_t* columns = mTable.Columns();
    const uint64_t* fractions = mTable.Fractions();
    const __m256i interleave = Interleave<SwapRedBlue>();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i flip = _mm256_set1_epi16(short(0x8000));
    for (unsigned i = first; i + 4 <= end; i += 4) {
      // Pixels 0 | 2 and 1 | 3, each channel's left and right taps side by side.
      const __m256i taps = Pairs(pixels, columns + i, interleave);
      __m256i w_even, w_odd;
      Weights(fractions + i, w_even, w_odd);
      const __m256i even = _mm256_madd_epi16(_mm256_unpacklo_epi8(taps, zero), w_even);
      const __m256i odd = _mm256_madd_epi16(_mm256_unpackhi_epi8(taps, zero), w_odd);
      // Below 2^16: packed unsigned, pixels 0 1 | 2 3.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * size_t(i)),
                          _mm256_xor_si256(_mm256_packus_epi32(even, odd), flip));
    }
    return out;
  }

  // Four pixels' crossed sums from channel `at` on, of the two rows, mixed by wy (256 - fy
  // and fy in each 32-bit lane): pixels 0 1 | 2 3 in 16 bits. A member, as Taps.
  __attribute__((target("avx2"))) static __m256i MixDown(const int16_t* top, const int16_t* bottom, size_t at,
                                                         __m256i wy) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + at));
    // (Less 2^15 in each row's sums) x 256 comes back, with AGG's rounding.
    const __m256i rounding = _mm256_set1_epi32((1 << 23) + (1 << 15));
    const __m256i even = _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wy);
    const __m256i odd = _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wy);
    return _mm256_packus_epi32(_mm256_srli_epi32(_mm256_add_epi32(even, rounding), 16),
                               _mm256_srli_epi32(_mm256_add_epi32(odd, rounding), 16));
  }

  // As InsideQuads for a span enlarged down on the table of the span above: the source rows
  // are mixed across first (Crossed), once for all the spans on them, and each span mixes
  // its two rows' sums by its fy, eight pixels a step. AGG's sum is
  // sum (p (256 - fx) + p' fx) (256 - fy) + (q (256 - fx) + q' fx) fy whichever way it is
  // grouped: the same sums, so the same bytes.
  template <bool SwapRedBlue>
  __attribute__((target("avx2"))) unsigned CrossedRows(agg::rgba8* span, int yl, unsigned fy, unsigned i,
                                                       unsigned end) {
    const unsigned first = i, quads = first + (end - first) / 4 * 4;
    if (quads == first) return i;
    const int16_t* top = Crossed<SwapRedBlue>(yl, fy == 0 ? yl : yl + 1, first, quads);
    // On a whole source row the row below weighs nothing and may lie outside: not read.
    const int16_t* bottom = fy == 0 ? top : Crossed<SwapRedBlue>(yl + 1, yl, first, quads);
    const __m256i wy = _mm256_set1_epi32(int(fy << 16 | (cnScale - fy)));
    for (; i + 8 <= quads; i += 8) {
      // Pixels 0 1 4 5 | 2 3 6 7, put in order.
      const __m256i bytes =
          _mm256_packus_epi16(MixDown(top, bottom, 4 * size_t(i), wy), MixDown(top, bottom, 4 * size_t(i) + 16, wy));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(span + i), _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    if (i < quads) {
      const __m256i words = MixDown(top, bottom, 4 * size_t(i), wy);
      const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(span + i), _mm256_castsi256_si128(bytes));
      i += 4;
    }
    return i;
  }

#endif

  // A column with a tap outside, on a row pair inside: the taps inside only.
  void BorderColumn(agg::rgba8* span, const agg::int8u* row0, const agg::int8u* row1, int xl, unsigned fx,
                    unsigned fy) const {
    const unsigned weights[4] = {(cnScale - fx) * (cnScale - fy), fx * (cnScale - fy), (cnScale - fx) * fy, fx * fy};
    unsigned acc[4] = {0x8000, 0x8000, 0x8000, 0x8000};
    for (int t = 0; t < 4; ++t) {
      const int tx = xl + (t & 1);
      // Transparent, or weighing nothing (a whole row or column): not read.
      if (tx < 0 || tx >= mWidth || weights[t] == 0) continue;
      const agg::int8u* p = (t >> 1 ? row1 : row0) + 4 * size_t(tx);
      for (int c = 0; c < 4; ++c) acc[c] += p[c] * weights[t];
    }
    Store(span, acc);
  }

  // Any point with a tap outside: the taps inside only.
  void Border(agg::rgba8* span, int xl, int yl, unsigned fx, unsigned fy) const {
    const unsigned weights[4] = {(cnScale - fx) * (cnScale - fy), fx * (cnScale - fy), (cnScale - fx) * fy, fx * fy};
    unsigned acc[4] = {0x8000, 0x8000, 0x8000, 0x8000};
    for (int t = 0; t < 4; ++t) {
      const int tx = xl + (t & 1), ty = yl + (t >> 1);
      if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight) continue;  // transparent
      const agg::int8u* p = mRows.row_ptr(ty) + 4 * size_t(tx);
      for (int c = 0; c < 4; ++c) acc[c] += p[c] * weights[t];
    }
    Store(span, acc);
  }

  static void Store(agg::rgba8* span, const unsigned acc[4]) {
    span->r = agg::int8u(acc[0] >> 16);
    span->g = agg::int8u(acc[1] >> 16);
    span->b = agg::int8u(acc[2] >> 16);
    span->a = agg::int8u(acc[3] >> 16);
  }

  const agg::rendering_buffer& mRows;
  Interpolator& mInterpolator;
  int mWidth;
  int mHeight;
  bool mSwapRedBlue;
  rImageColumns<Interpolator> mTable;
  std::vector<int16_t> mMixed;  // MixedQuads' row mixes of the span's columns
#if defined(__SSE2__)
  rCrossedRow mCrossed[2];  // CrossedRows' source rows
#endif
  uint64_t mLastBuilds = 0;  // the table's Builds() at the last span
  std::vector<agg::int8u> mClear;  // a row of transparent pixels, for the rows outside
  bool mRaw = false;
  int mRawRow = 0;  // the source row of WholeRow's last row
  unsigned mRawFirst = 0;
  unsigned mRawEnd = 0;
  const agg::int8u* mRawPixels = nullptr;
};

// The rows the rasteriser sweeps for a rectangle on whole pixels (whole_pixel_rectangle),
// without its cells: within its clip box, each row one run from x1 to x2 at the cover its
// gamma gives a whole pixel. A stand-in for the rasteriser in AGG's span loops (and the
// loops here), to the same spans; with a packed scan line each row is one solid span.
class rRectangleRows {
public:
  // False when the rasteriser's clip box has a corner off whole pixels (then the rasteriser
  // sweeps the rectangle).
  template <class Rasterizer>
  bool Init(const Rasterizer& rasterizer, const rRectI& rect) {
    double x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    if (rasterizer.clip_box_given(cx1, cy1, cx2, cy2)) {
      if (cx1 != std::floor(cx1) || cy1 != std::floor(cy1) || cx2 != std::floor(cx2) || cy2 != std::floor(cy2))
        return false;
      x1 = std::max(x1, cx1), y1 = std::max(y1, cy1), x2 = std::min(x2, cx2), y2 = std::min(y2, cy2);
    }
    // Within the rectangle's own coordinates, or empty.
    if (!(x1 < x2 && y1 < y2)) x1 = x2 = y1 = y2 = 0;
    mX1 = int(x1), mY1 = int(y1), mX2 = int(x2), mY2 = int(y2);
    mCover = agg::int8u(rasterizer.apply_gamma(agg::cover_full));
    return true;
  }

  bool rewind_scanlines() {
    mY = mY1;
    return mX1 < mX2 && mY1 < mY2 && mCover != 0;
  }
  // The rows after the last swept, each its span again; SkipRows passes n of them.
  unsigned RowsLeft() const { return unsigned(mY2 - mY); }
  void SkipRows(unsigned n) { mY += int(n); }
  // As the rasteriser's: its cells reach the right side's column.
  int min_x() const { return mX1; }
  int max_x() const { return mX2; }
  template <class Scanline>
  bool sweep_scanline(Scanline& scanline) {
    if (mY >= mY2) return false;
    scanline.reset_spans();
    scanline.add_span(mX1, unsigned(mX2 - mX1), mCover);
    scanline.finalize(mY++);
    return true;
  }

private:
  int mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
  int mY = 0;
  agg::int8u mCover = 0;
};

// AGG's render_scanlines_aa for the bilinear generator with nothing after it, the part of
// each span on whole source pixels (a picture drawn at its size on whole device pixels)
// blended from the source rows themselves: the same pixels without the copy into colours
// and back into the target's order. bgra: the source's red is at byte 2.
template <class Rasterizer, class Scanline, class Base, class Interpolator>
void render_image_spans(Rasterizer& rasterizer, Scanline& scanline, Base& target,
                        agg::span_allocator<agg::rgba8>& spans, rSpanImageBilinear<Interpolator>& generator,
                        bool bgra, bool whole_rows = true) {
  if (!rasterizer.rewind_scanlines()) return;
  scanline.reset(rasterizer.min_x(), rasterizer.max_x());
  generator.prepare();
  generator.SetRaw(true);
  // The clipping of renderer_base::blend_color_hspan, for the source's pixels: rows from y
  // down, each from the pixels step bytes on from the row above, cut across once.
  const auto blend_raw = [&target, bgra](int x, int y, int len, const agg::int8u* pixels, const agg::int8u* covers,
                                         agg::int8u cover, unsigned rows = 1, ptrdiff_t step = 0) {
    if (x < target.xmin()) {
      const int d = target.xmin() - x;
      len -= d;
      if (len <= 0) return;
      if (covers) covers += d;
      pixels += 4 * size_t(d);
      x = target.xmin();
    }
    if (x + len > target.xmax()) {
      len = target.xmax() - x + 1;
      if (len <= 0) return;
    }
    // The rows within the target's.
    const int first = std::max(y, target.ymin()), last = std::min(int(int64_t(y) + rows - 1), target.ymax());
    if (first > last) return;
    target.ren().blend_pixel_rows(x, first, unsigned(len), unsigned(last - first + 1),
                                  pixels + ptrdiff_t(first - y) * step, step, bgra, covers, cover);
  };
  while (rasterizer.sweep_scanline(scanline)) {
    const int y = scanline.y();
    unsigned count = scanline.num_spans();
    for (auto span = scanline.begin(); count; --count, ++span) {
      const int x = span->x;
      const unsigned len = unsigned(std::abs(int(span->len)));
      // A solid span (negative length) has one cover for all its pixels.
      const agg::int8u* covers = span->len < 0 ? nullptr : span->covers;
      // A row on whole source pixels below one: moved from its source row straight.
      if (const agg::int8u* row = whole_rows ? generator.WholeRow(x, y, len) : nullptr) {
        blend_raw(x, y, int(len), row, covers, *span->covers);
        // A rectangle's rows below are this span again: those on whole source rows follow
        // at once, without their sweep and mapping.
        if constexpr (requires { rasterizer.SkipRows(0u); }) {
          ptrdiff_t step = 0;
          if (const unsigned below = generator.WholeRowsBelow(y, rasterizer.RowsLeft(), step)) {
            blend_raw(x, y + 1, int(len), row + step, covers, *span->covers, below, step);
            rasterizer.SkipRows(below);
          }
        }
        continue;
      }
      agg::rgba8* colours = spans.allocate(len);
      generator.generate(colours, x, y, len);
      unsigned first = 0, end = 0;
      const agg::int8u* raw = nullptr;
      if (!generator.Raw(first, end, raw)) {
        target.blend_color_hspan(x, y, int(len), colours, covers, *span->covers);
        continue;
      }
      if (first > 0) target.blend_color_hspan(x, y, int(first), colours, covers, *span->covers);
      blend_raw(x + int(first), y, int(end - first), raw, covers ? covers + first : nullptr, *span->covers);
      if (end < len) {
        target.blend_color_hspan(x + int(end), y, int(len - end), colours + end, covers ? covers + end : nullptr,
                                 *span->covers);
      }
    }
  }
  generator.SetRaw(false);
}

struct rImageResources {
  // The RGBA copy of the bitmap drawn last (kept: an unchanged bitmap is not converted
  // again).
  rRGBABuffer buffer;
  // The kernel of the image filter lutFilter (none computed: 256 and above).
  agg::image_filter_lut lut;
  int32_t lutFilter = 256;
  agg::span_allocator<agg::rgba8> spans;
  agg::span_allocator<agg::gray8> graySpans;
  // The canvas the fill's tile is repeated over, the size of the shape's box.
  rRGBABuffer patternCanvas;
  // Whether every pixel of the straight-alpha bitmap checked last is opaque (such pixels are
  // pre-multiplied as they are, and are read where they lie): kept under the same key as the
  // RGBA copy, its buffer and serials.
  uint64_t opaqueId = 0;
  int32_t opaqueSerial = -1, opaqueStamp = -1;
  bool opaque = false;
};

// The most pixels a pattern canvas may have (a shape's box in user space can be of any
// size).
inline constexpr int64_t cnPatternCanvasMaxPixels = int64_t(1) << 26;
