#include "framework/render/paint/zef_image_resample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "framework/core/zef_base_cpu.h"
#include "framework/render/geometry/zef_agg_extensions.h"

namespace {

constexpr int cnShift = agg::image_subpixel_shift;
constexpr int cnMask = agg::image_subpixel_mask;
constexpr int cnScale = agg::image_subpixel_scale;
constexpr int cnHalfWeight = agg::image_filter_scale / 2;
// AGG's limit of the kernel's growth.
constexpr double cnScaleLimit = 200.0;
// A weight product of two weights at most this large still fits 16 bits after the shift.
constexpr int cnNarrowWeight = 23170;

// AGG's quotients and clamps: no channel below 0, alpha at most full, colours at most alpha.
void finish(agg::rgba8* out, const int32_t fg[4], int32_t total) {
  int32_t c[4] = {0, 0, 0, 0};
  if (total != 0) {
    for (int i = 0; i < 4; ++i) c[i] = std::max(fg[i] / total, 0);
  }
  c[3] = std::min(c[3], 255);
  for (int i = 0; i < 3; ++i) c[i] = std::min(c[i], c[3]);
  *out = agg::rgba8(agg::int8u(c[0]), agg::int8u(c[1]), agg::int8u(c[2]), agg::int8u(c[3]));
}

#if defined(__SSE2__)
// The four quotients (none negative) as a pixel: alpha at most full, colours at most alpha.
__attribute__((target("sse4.1"))) inline void store_clamped(agg::rgba8* out, __m128i c) {
  const __m128i alpha = _mm_min_epi32(_mm_shuffle_epi32(c, _MM_SHUFFLE(3, 3, 3, 3)), _mm_set1_epi32(255));
  c = _mm_min_epi32(c, alpha);
  c = _mm_packus_epi16(_mm_packs_epi32(c, c), _mm_setzero_si128());
  const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(c));
  std::memcpy(static_cast<void*>(out), &pixel, 4);
}

// AGG's quotients and clamps on the four sums (R, G, B, A) through doubles: both sums stay
// below 2^31, so truncating the double quotient gives the integer one.
__attribute__((target("sse4.1"))) inline void finish_sums(agg::rgba8* out, __m128i sums, int32_t total) {
  if (total == 0) {
    *out = agg::rgba8(0, 0, 0, 0);
    return;
  }
  const __m128d divisor = _mm_set1_pd(double(total));
  const __m128i low = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(sums), divisor));
  const __m128i high = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(sums, sums)), divisor));
  store_clamped(out, _mm_max_epi32(_mm_unpacklo_epi64(low, high), _mm_setzero_si128()));
}

// AGG's quotients and clamps by a kept divider (a multiplier and a shift, made by
// set_divider): the quotient of a sum that is not negative; a negative sum's quotient is at
// most 0, which the clamp makes 0.
using rDivider = rSpanImageResample::rDivider;

rDivider make_divider(int32_t total) {
  rDivider d;
  d.total = total;
  if (total <= 0) return d;
  const rExactDivider31 divide{uint32_t(total)};
  d.multiplier = uint32_t(divide.Multiplier());
  d.shift = divide.Shift();
  return d;
}

__attribute__((target("sse4.1"))) inline void finish_quotients(agg::rgba8* out, __m128i sums, const rDivider& q) {
  if (q.multiplier == 0) {
    finish_sums(out, sums, q.total);
    return;
  }
  const __m128i n = _mm_max_epi32(sums, _mm_setzero_si128());
  const __m128i m = _mm_set1_epi64x(q.multiplier);
  const __m128i count = _mm_cvtsi32_si128(q.shift);
  const __m128i even = _mm_srl_epi64(_mm_mul_epu32(n, m), count);
  const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), m), count);
  store_clamped(out, _mm_blend_epi16(even, _mm_slli_epi64(odd, 32), 0xCC));
}

// One row's weights, four at a time: (wy wx + half) >> shift, as 16-bit values; their sum
// added to totals. Both weights fit 16 bits (narrow weights), so each product is one
// pmaddwd of wx's lane (its low half the weight, its high half the sign) with (wy, 0).
__attribute__((target("sse4.1"))) inline void row_weights(const int32_t* wx, int nx4, int wy, int16_t* w16,
                                                          __m128i& totals) {
  const __m128i half = _mm_set1_epi32(cnHalfWeight);
  const __m128i y = _mm_set1_epi32(int32_t(uint16_t(wy)));
  for (int k = 0; k < nx4; k += 4) {
    const __m128i w = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(wx + k)), y), half),
        agg::image_filter_shift);
    totals = _mm_add_epi32(totals, w);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(w16 + k), _mm_packs_epi32(w, w));
  }
}

__attribute__((target("sse4.1"))) inline int32_t lanes_sum(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}

struct rTaps {
  int x_lr, y_lr, x_hr, y_hr, nx, ny, rx_inv, ry_inv;
};

// The column weights of a pixel's taps, zero past nx up to a multiple of four (a weight
// (0 + half) >> shift is 0).
inline void column_weights(const agg::int16* weights, const rTaps& t, int32_t* wx) {
  const int nx4 = (t.nx + 3) & ~3;
  for (int k = 0; k < t.nx; ++k) wx[k] = weights[t.x_hr + k * t.rx_inv];
  for (int k = t.nx; k < nx4; ++k) wx[k] = 0;
}

constexpr int cnRoom = rSpanImageResample::cnMaxTaps + 4;

// The weights of every tap of a pixel, row after row (nx rounded up to four a row), and
// their sum.
__attribute__((target("sse4.1"))) void tap_weights(const agg::int16* weights, const rTaps& t, int16_t* w16,
                                                   int32_t& total) {
  alignas(16) int32_t wx[cnRoom];
  column_weights(weights, t, wx);
  const int nx4 = (t.nx + 3) & ~3;
  __m128i totals = _mm_setzero_si128();
  for (int j = 0; j < t.ny; ++j) row_weights(wx, nx4, weights[t.y_hr + j * t.ry_inv], w16 + j * nx4, totals);
  total = lanes_sum(totals);
}

// Every tap inside the source, the pixels two at a time: their channels interleaved and
// multiplied with the pair's weights by one pmaddwd. Reads up to one pixel past nx.
__attribute__((target("sse4.1"))) void straight(agg::rgba8* out, const agg::rendering_buffer& rows, const rTaps& t,
                                                const int16_t* w16, const rDivider& divider) {
  const int nx4 = (t.nx + 3) & ~3, nx2 = (t.nx + 1) & ~1;
  const __m128i order = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  __m128i sums = _mm_setzero_si128();
  for (int j = 0; j < t.ny; ++j, w16 += nx4) {
    const agg::int8u* row = rows.row_ptr(t.y_lr + j) + 4 * size_t(t.x_lr);
    for (int k = 0; k < nx2; k += 2) {
      int32_t pair;
      std::memcpy(&pair, w16 + k, 4);
      const __m128i pixels = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * k)), order);
      sums = _mm_add_epi32(sums, _mm_madd_epi16(pixels, _mm_set1_epi32(pair)));
    }
  }
  finish_quotients(out, sums, divider);
}

// As straight, four taps a step: two pairs, one in each half of a 256-bit register. Reads
// up to three pixels past nx. The sums are the same integers in another order.
__attribute__((target("avx2"))) void straight_wide(agg::rgba8* out, const agg::rendering_buffer& rows,
                                                   const rTaps& t, const int16_t* w16, const rDivider& divider) {
  const int nx4 = (t.nx + 3) & ~3;
  const __m256i order = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                         8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  // The first pair of four weights to the low half, the second to the high half.
  const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  __m256i sums = _mm256_setzero_si256();
  for (int j = 0; j < t.ny; ++j, w16 += nx4) {
    const agg::int8u* row = rows.row_ptr(t.y_lr + j) + 4 * size_t(t.x_lr);
    for (int k = 0; k < nx4; k += 4) {
      const __m256i weights = _mm256_permutevar8x32_epi32(
          _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w16 + k))), spread);
      const __m256i pixels = _mm256_shuffle_epi8(
          _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * k))), order);
      sums = _mm256_add_epi32(sums, _mm256_madd_epi16(pixels, weights));
    }
  }
  finish_quotients(out, _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1)), divider);
}
#endif

}  // namespace

rSpanImageResample::rSpanImageResample(const agg::rendering_buffer& rows, tInterpolator& interpolator,
                                       const agg::image_filter_lut& filter, eResamplePath path)
    : mRows(rows),
      mInterpolator(interpolator),
      mFilter(filter),
      mWidth(int(rows.width())),
      mHeight(int(rows.height())),
      mPath(path) {}

void rSpanImageResample::prepare() {
  // As AGG's span_image_resample_affine::prepare with its default limit and no blur.
  double scale_x = 1, scale_y = 1;
  mInterpolator.transformer().scaling_abs(&scale_x, &scale_y);
  const double scale_xy = scale_x * scale_y;
  if (scale_xy > cnScaleLimit) {
    scale_x = scale_x * cnScaleLimit / scale_xy;
    scale_y = scale_y * cnScaleLimit / scale_xy;
  }
  scale_x = std::min(std::max(scale_x, 1.0), cnScaleLimit);
  scale_y = std::min(std::max(scale_y, 1.0), cnScaleLimit);
  mRx = agg::uround(scale_x * double(cnScale));
  mRxInv = agg::uround(1.0 / scale_x * double(cnScale));
  mRy = agg::uround(scale_y * double(cnScale));
  mRyInv = agg::uround(1.0 / scale_y * double(cnScale));
  const agg::int16* weights = mFilter.weight_array();
  const int count = int(mFilter.diameter()) << cnShift;
  mNarrowWeights = true;
  for (int i = 0; i < count && mNarrowWeights; ++i) mNarrowWeights = std::abs(int(weights[i])) <= cnNarrowWeight;
  if (mNarrowWeights && !mSlots) mSlots.reset(new rWeightSlot[cnScale]);
  if (mSlots) {
    for (int h = 0; h < cnScale; ++h) mSlots[h].x_hr = -1;
  }
  // Beyond cnMaxTaps the count is not needed: such kernels go tap by tap.
  for (int h = 0; h < cnScale; ++h) {
    mTapsX[h] = uint8_t(std::min((count - h + mRxInv - 1) / mRxInv, cnMaxTaps + 1));
    mTapsY[h] = uint8_t(std::min((count - h + mRyInv - 1) / mRyInv, cnMaxTaps + 1));
  }
}

void rSpanImageResample::Checked(agg::rgba8* out, int x_lr, int y_lr, int x_hr, int y_hr) const {
  const agg::int16* weights = mFilter.weight_array();
  const int filter_scale = int(mFilter.diameter()) << cnShift;
  int32_t fg[4] = {0, 0, 0, 0};
  int32_t total = 0;
  for (int row = y_lr;; ++row) {
    const int wy = weights[y_hr];
    const agg::int8u* pixels = row >= 0 && row < mHeight ? mRows.row_ptr(row) : nullptr;
    for (int column = x_lr, xh = x_hr;; ++column) {
      const int w = (wy * weights[xh] + cnHalfWeight) >> agg::image_filter_shift;
      if (pixels && column >= 0 && column < mWidth) {
        const agg::int8u* p = pixels + 4 * size_t(column);
        for (int c = 0; c < 4; ++c) fg[c] += p[c] * w;
      }
      total += w;
      xh += mRxInv;
      if (xh >= filter_scale) break;
    }
    y_hr += mRyInv;
    if (y_hr >= filter_scale) break;
  }
  finish(out, fg, total);
}

void rSpanImageResample::generate(agg::rgba8* span, int x, int y, unsigned len) {
  mInterpolator.begin(x + 0.5, y + 0.5, len);
  const int diameter = int(mFilter.diameter());
  const int radius_x = (diameter * mRx) >> 1;
  const int radius_y = (diameter * mRy) >> 1;
  const agg::int16* weights = mFilter.weight_array();
#if defined(__SSE2__)
  const bool fast = mNarrowWeights && cpu_has_sse41();
  const bool wide = fast && mPath == eResamplePath::best && cpu_has_avx2();
#endif
  for (; len; --len, ++span, ++mInterpolator) {
    int sx = 0, sy = 0;
    mInterpolator.coordinates(&sx, &sy);
    sx += cnScale / 2 - radius_x;
    sy += cnScale / 2 - radius_y;
    const int y_lr = sy >> cnShift;
    const int y_hr = ((cnMask - (sy & cnMask)) * mRyInv) >> cnShift;
    const int x_lr = sx >> cnShift;
    const int x_hr = ((cnMask - (sx & cnMask)) * mRxInv) >> cnShift;
#if defined(__SSE2__)
    if (fast) {
      const int nx = mTapsX[x_hr], ny = mTapsY[y_hr];
      if (nx <= cnMaxTaps && ny <= cnMaxTaps && x_lr >= 0 && y_lr >= 0 && x_lr <= mWidth - ((nx + 1) & ~1) &&
          y_lr <= mHeight - ny) {
        const rTaps taps{x_lr, y_lr, x_hr, y_hr, nx, ny, mRxInv, mRyInv};
        // Four taps a step where the row has room for the read past nx and it saves a step.
        const auto sum = wide && nx > 2 && x_lr <= mWidth - ((nx + 3) & ~3) ? straight_wide : straight;
        if (((nx + 3) & ~3) * ny <= cnSlotWeights && mSlots) {
          rWeightSlot& slot = mSlots[size_t(x_hr)];
          if (slot.x_hr != x_hr || slot.y_hr != y_hr) {
            int32_t total = 0;
            tap_weights(weights, taps, slot.weights, total);
            slot.divider = make_divider(total);
            slot.x_hr = x_hr;
            slot.y_hr = y_hr;
          }
          sum(span, mRows, taps, slot.weights, slot.divider);
        } else {
          alignas(16) int16_t tap_table[cnMaxTaps * (cnMaxTaps + 4)];
          int32_t total = 0;
          tap_weights(weights, taps, tap_table, total);
          rDivider slow;
          slow.total = total;
          sum(span, mRows, taps, tap_table, slow);
        }
        continue;
      }
    }
#endif
    Checked(span, x_lr, y_lr, x_hr, y_hr);
  }
}
