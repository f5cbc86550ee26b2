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

// The two passes. Added to each quotient before it is cut to an integer: a flat area's
// quotient is its colour exactly but for the floats' rounding (well below this), and AGG
// gives the colour itself there.
constexpr float cnTruncationBias = 1.0f / 1024;

// The row pass: for the source columns [c0, c1), each column's pixels in the given rows
// times the rows' weights, summed, as 4 floats a column (its channels in their order).
// The sums are whole numbers (at most 64 rows of 255 times a 16-bit weight), each the
// same whichever step makes it. Rows go two at a time: their channels interleaved as
// 16-bit pairs and multiplied with the rows' pair of weights by one pmaddwd; weights holds
// the pairs, (count + 1) / 2 of them, rows as many (the last pair's second row may repeat
// its first, weighted 0).
__attribute__((target("avx2,fma"))) void row_sums(const agg::int8u* const* rows, const int32_t* weights, int pairs,
                                                  int c0, int c1, float* out) {
  int c = c0;
  for (; c + 4 <= c1; c += 4) {
    // Pixels 0 and 2 (a half each), 1 and 3.
    __m256i even = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
    for (int j = 0; j < pairs; ++j) {
      const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * j] + 4 * size_t(c))));
      const __m256i b =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * j + 1] + 4 * size_t(c))));
      const __m256i w = _mm256_set1_epi32(weights[j]);
      even = _mm256_add_epi32(even, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
      odd = _mm256_add_epi32(odd, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
    }
    const __m256 e = _mm256_cvtepi32_ps(even), o = _mm256_cvtepi32_ps(odd);
    float* at = out + 4 * size_t(c - c0);
    _mm256_storeu_ps(at, _mm256_permute2f128_ps(e, o, 0x20));
    _mm256_storeu_ps(at + 8, _mm256_permute2f128_ps(e, o, 0x31));
  }
  for (; c < c1; ++c) {
    int32_t sums[4] = {0, 0, 0, 0};
    for (int j = 0; j < pairs; ++j) {
      const agg::int8u* a = rows[2 * j] + 4 * size_t(c);
      const agg::int8u* b = rows[2 * j + 1] + 4 * size_t(c);
      const int32_t wa = int16_t(weights[j] & 0xFFFF), wb = weights[j] >> 16;
      for (int k = 0; k < 4; ++k) sums[k] += a[k] * wa + b[k] * wb;
    }
    for (int k = 0; k < 4; ++k) out[4 * size_t(c - c0) + size_t(k)] = float(sums[k]);
  }
}

// As row_sums, eight columns a step where AVX-512 runs (the same whole numbers); the
// columns past the last eight as row_sums makes them.
__attribute__((target("avx2,fma,avx512f,avx512bw,avx512vl"))) void row_sums_wide(const agg::int8u* const* rows,
                                                                              const int32_t* weights, int pairs,
                                                                              int c0, int c1, float* out) {
  // Pixels 0, 2, 4 and 6 (a quarter each), 1, 3, 5 and 7; back in their order by quarters.
  const __m512i first = _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
  const __m512i second = _mm512_setr_epi32(8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
  int c = c0;
  for (; c + 8 <= c1; c += 8) {
    __m512i even = _mm512_setzero_si512(), odd = _mm512_setzero_si512();
    for (int j = 0; j < pairs; ++j) {
      const __m512i a =
          _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * j] + 4 * size_t(c))));
      const __m512i b =
          _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * j + 1] + 4 * size_t(c))));
      const __m512i w = _mm512_set1_epi32(weights[j]);
      even = _mm512_add_epi32(even, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), w));
      odd = _mm512_add_epi32(odd, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), w));
    }
    // The masked form with every lane: GCC 12 takes the plain one's undefined source for an
    // uninitialised read.
    const __m512 e = _mm512_maskz_cvtepi32_ps(0xFFFF, even), o = _mm512_maskz_cvtepi32_ps(0xFFFF, odd);
    float* at = out + 4 * size_t(c - c0);
    _mm512_storeu_ps(at, _mm512_permutex2var_ps(e, first, o));
    _mm512_storeu_ps(at + 16, _mm512_permutex2var_ps(e, second, o));
  }
  if (c < c1) row_sums(rows, weights, pairs, c, c1, out + 4 * size_t(c - c0));
}

// The column pass: each device pixel of the span from the row sums of its columns (sums
// holds the source columns the span reads, then stride zero columns; at: where each pixel's
// columns begin in it, in floats), two columns a step; the quotient by both weight sums
// (each pixel's 1 / its column weights' sum four times over, times inverse_y), AGG's clamps.
// Two pixels at a time where there are two, by the same operations on each pixel's lanes as
// one at a time. A column's weights come spread as the step takes them (each of a pair four
// times), so that a step is a load and a multiply-add; Steps > 0 is the stride's pairs known
// when compiled (the steps unrolled), 0 takes them from stride.
template <int Steps>
__attribute__((target("avx2,fma"))) void column_pixels(agg::rgba8* out, const int32_t* at, const float* inverse_totals,
                                                       const float* weights, int stride, unsigned len,
                                                       const float* sums, float inverse_y) {
  const int steps = Steps > 0 ? Steps : stride / 2;
  // The pixel's two halves (even and odd taps) of its four channel sums. The weights' pointer
  // moves along (GCC otherwise works each address out again); the sums indexed from their
  // start, which GCC folds into each load where a pointer of their own cost it an add.
  const auto taps = [&](int32_t offset, const float* w) __attribute__((target("avx2,fma"))) {
    __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(w), _mm256_loadu_ps(sums + offset));
    for (int i = 1; i < steps; ++i)
      acc = _mm256_fmadd_ps(_mm256_loadu_ps(w + 8 * i), _mm256_loadu_ps(sums + (offset + 8 * i)), acc);
    return acc;
  };
  const __m256 bias2 = _mm256_set1_ps(cnTruncationBias);
  const __m256 inverse_y2 = _mm256_set1_ps(inverse_y);
  const __m256i full = _mm256_set1_epi32(255);
  const __m256i pair = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
  const size_t pixel_weights = size_t(8 * steps);
  for (; len >= 2; len -= 2, at += 2, weights += 2 * pixel_weights, inverse_totals += 8, out += 2) {
    const __m256 a = taps(at[0], weights), b = taps(at[1], weights + pixel_weights);
    const __m256 sum = _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
    const __m256 scale = _mm256_mul_ps(_mm256_loadu_ps(inverse_totals), inverse_y2);
    __m256i c = _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_fmadd_ps(sum, scale, bias2)), _mm256_setzero_si256());
    const __m256i alpha = _mm256_min_epi32(_mm256_shuffle_epi32(c, _MM_SHUFFLE(3, 3, 3, 3)), full);
    c = _mm256_min_epi32(c, alpha);
    c = _mm256_packus_epi16(_mm256_packs_epi32(c, c), _mm256_setzero_si256());
    // The two pixels (the first of each half) side by side, stored at once.
    c = _mm256_permutevar8x32_epi32(c, pair);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(c));
  }
  if (len > 0) {
    const __m256 a = taps(at[0], weights);
    const __m128 sum = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    const __m128 quotient = _mm_fmadd_ps(sum, _mm_mul_ps(_mm_loadu_ps(inverse_totals), _mm_set1_ps(inverse_y)),
                                         _mm_set1_ps(cnTruncationBias));
    store_clamped(out, _mm_max_epi32(_mm_cvttps_epi32(quotient), _mm_setzero_si128()));
  }
}
#endif

}  // namespace

struct rSpanImageResample::cRoom::rWeightSlot {
  int32_t x_hr = -1, y_hr = -1;
  rDivider divider;
  alignas(16) int16_t weights[cnSlotWeights];
};

rSpanImageResample::cRoom::cRoom() = default;
rSpanImageResample::cRoom::~cRoom() = default;

rSpanImageResample::rSpanImageResample(const agg::rendering_buffer& rows, tInterpolator& interpolator,
                                       const agg::image_filter_lut& filter, eResamplePath path, cRoom* room)
    : mRows(rows),
      mInterpolator(interpolator),
      mFilter(filter),
      mWidth(int(rows.width())),
      mHeight(int(rows.height())),
      mPath(path),
      mRoom(room ? *room : mOwnRoom) {}

rSpanImageResample::cRoom::rWeightSlot* rSpanImageResample::Slots() {
  if (!mSlotsCleared) {
    if (!mRoom.slots) mRoom.slots.reset(new cRoom::rWeightSlot[cnScale]);
    for (int h = 0; h < cnScale; ++h) mRoom.slots[h].x_hr = -1;
    mSlotsCleared = true;
  }
  return mRoom.slots.get();
}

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
  mSlotsCleared = false;
  // Beyond cnMaxTaps the count is not needed: such kernels go tap by tap.
  int most_x = 0, most_y = 0;
  for (int h = 0; h < cnScale; ++h) {
    mTapsX[h] = uint8_t(std::min((count - h + mRxInv - 1) / mRxInv, cnMaxTaps + 1));
    mTapsY[h] = uint8_t(std::min((count - h + mRyInv - 1) / mRyInv, cnMaxTaps + 1));
    most_x = std::max(most_x, int(mTapsX[h]));
    most_y = std::max(most_y, int(mTapsY[h]));
  }
  // Upright: a device row maps onto a source row and its x steps do not depend on the row.
  const agg::trans_affine& mapping = mInterpolator.transformer();
#if defined(__SSE2__)
  mSeparable = mPath == eResamplePath::best && cpu_has_avx2_fma() && mapping.shx == 0 && mapping.shy == 0 &&
               most_x <= cnMaxTaps && most_y <= cnMaxTaps;
#else
  (void)mapping;
  mSeparable = false;
#endif
  mStride = (most_x + 1) & ~1;
  mColumnsMade = false;
}

bool rSpanImageResample::MakeColumns() {
  const unsigned whole = mInterpolator.Key().len;
  const int radius_x = (int(mFilter.diameter()) * mRx) >> 1;
  const agg::int16* weights = mFilter.weight_array();
  mRoom.columns.resize(whole);
  mRoom.columnWeights.assign(size_t(whole) * size_t(4 * mStride), 0.0f);
  mRoom.inverseTotals.resize(4 * size_t(whole));
  mWholeFirst = mWidth, mWholeEnd = 0;
  for (unsigned k = 0; k < whole; ++k, ++mInterpolator) {
    int sx = 0, sy = 0;
    mInterpolator.coordinates(&sx, &sy);
    sx += cnScale / 2 - radius_x;
    const int x_lr = sx >> cnShift;
    const int x_hr = ((cnMask - (sx & cnMask)) * mRxInv) >> cnShift;
    const int nx = mTapsX[x_hr];
    const int first = std::clamp(x_lr, 0, mWidth), end = std::clamp(x_lr + nx, 0, mWidth);
    float* w = mRoom.columnWeights.data() + size_t(k) * size_t(4 * mStride);
    int64_t total = 0;
    for (int i = 0; i < nx; ++i) {
      const int weight = weights[x_hr + i * mRxInv];
      total += weight;
      // Spread as the column pass steps: a pair's first weight in four lanes, its second in four.
      if (x_lr + i >= first && x_lr + i < end) std::fill_n(w + 4 * (x_lr + i - first), 4, float(weight));
    }
    if (total <= 0) return false;
    mRoom.columns[k] = {first, std::max(end - first, 0), float(1.0 / double(total))};
    std::fill_n(mRoom.inverseTotals.data() + 4 * size_t(k), 4, mRoom.columns[k].inverse_total);
    if (end > first) {
      mWholeFirst = std::min(mWholeFirst, first);
      mWholeEnd = std::max(mWholeEnd, end);
    }
  }
  ColumnsAt(mRoom.columns.data(), whole, mWholeFirst, mWholeEnd, mRoom.wholeAt);
  return true;
}

void rSpanImageResample::ColumnsAt(const rColumn* columns, unsigned len, int c0, int c1, std::vector<int32_t>& at) {
  at.resize(len);
  // A column that reads nothing inside has zero weights: any columns will do. Plain min and
  // max on locals: GCC made std::clamp's references temporaries on the stack.
  const int32_t last = std::max(c1 - c0, 0);
  int32_t* out = at.data();
  for (unsigned k = 0; k < len; ++k) out[k] = 4 * std::min(std::max(columns[k].first - c0, 0), last);
}

bool rSpanImageResample::Separable(agg::rgba8* span, unsigned skip, unsigned len) {
#if defined(__SSE2__)
  // The interpolator stands at the whole span's start; y is the same along it.
  int sx = 0, sy = 0;
  mInterpolator.coordinates(&sx, &sy);
  if (!mColumnsMade || !(mColumnsKey == mInterpolator.Key())) {
    mColumnsKey = mInterpolator.Key();
    mColumnsMade = true;
    mColumnsUsable = MakeColumns();
  }
  if (!mColumnsUsable) return false;

  // The source rows of the device row, and their weights.
  const int radius_y = (int(mFilter.diameter()) * mRy) >> 1;
  sy += cnScale / 2 - radius_y;
  const int y_lr = sy >> cnShift;
  const int y_hr = ((cnMask - (sy & cnMask)) * mRyInv) >> cnShift;
  const int ny = mTapsY[y_hr];
  const agg::int16* weights = mFilter.weight_array();
  const agg::int8u* rows[cnMaxTaps + 1];
  int32_t wy[(cnMaxTaps + 1) / 2] = {};
  int inside = 0;
  int64_t total_y = 0;
  for (int j = 0; j < ny; ++j) {
    const int weight = weights[y_hr + j * mRyInv];
    total_y += weight;
    if (y_lr + j >= 0 && y_lr + j < mHeight) {
      rows[inside] = mRows.row_ptr(y_lr + j);
      wy[inside / 2] |= int32_t(uint32_t(uint16_t(weight)) << (16 * (inside % 2)));
      ++inside;
    }
  }
  if (total_y <= 0) return false;
  if (inside % 2) rows[inside] = rows[inside - 1];

  // The source columns the part reads.
  // The source columns the part reads, and where each of its pixels' columns begin: kept
  // for the whole span.
  const rColumn* columns = mRoom.columns.data() + skip;
  int c0 = mWholeFirst, c1 = mWholeEnd;
  const int32_t* at = mRoom.wholeAt.data();
  if (skip != 0 || len != mRoom.columns.size()) {
    c0 = mWidth, c1 = 0;
    for (unsigned k = 0; k < len; ++k) {
      if (columns[k].count == 0) continue;
      c0 = std::min(c0, int(columns[k].first));
      c1 = std::max(c1, int(columns[k].first + columns[k].count));
    }
    ColumnsAt(columns, len, c0, c1, mRoom.partAt);
    at = mRoom.partAt.data();
  }
  if (c0 >= c1 || inside == 0) {
    // Every tap outside the picture: AGG's sums are 0.
    std::fill(span, span + len, agg::rgba8(0, 0, 0, 0));
    return true;
  }
  const size_t n = size_t(c1 - c0);
  mRoom.sums.resize(4 * (n + size_t(mStride)));
  std::fill(mRoom.sums.begin() + ptrdiff_t(4 * n), mRoom.sums.end(), 0.0f);
  // The next device row reads the source rows past these (spans come row after row): asked
  // of the memory now, so that they are in the cache by then. Narrow strips of pictures
  // stacked on a canvas otherwise wait for every line of every new row.
  const int ahead = mRyInv > 0 ? (cnScale * 2 + mRyInv - 1) / mRyInv : 0;
  const int step = mInterpolator.transformer().sy >= 0 ? 1 : -1;
  for (int k = 0, r = step > 0 ? y_lr + ny : y_lr - 1; k < ahead; ++k, r += step) {
    if (r < 0 || r >= mHeight) break;
    const agg::int8u* row = mRows.row_ptr(r);
    for (size_t at = 4 * size_t(c0); at < 4 * size_t(c1); at += 64) __builtin_prefetch(row + at);
    __builtin_prefetch(row + 4 * size_t(c1) - 1);
  }
  (cpu_has_avx512bw_vl() ? row_sums_wide : row_sums)(rows, wy, (inside + 1) / 2, c0, c1, mRoom.sums.data());
  static constexpr decltype(&column_pixels<0>) cnColumnPixels[] = {column_pixels<0>, column_pixels<1>,
                                                                    column_pixels<2>, column_pixels<3>,
                                                                    column_pixels<4>};
  const int steps = mStride / 2;
  cnColumnPixels[steps < int(std::size(cnColumnPixels)) ? steps : 0](
      span, at, mRoom.inverseTotals.data() + 4 * size_t(skip), mRoom.columnWeights.data() + size_t(skip) * size_t(4 * mStride),
      mStride, len, mRoom.sums.data(), float(1.0 / double(total_y)));
  return true;
#else
  (void)span, (void)skip, (void)len;
  return false;
#endif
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
  if (mSeparable && len > 0 && Separable(span, mInterpolator.BeginWhole(x + 0.5, y + 0.5, len), len)) return;
  mInterpolator.begin(x + 0.5, y + 0.5, len);
  const int diameter = int(mFilter.diameter());
  const int radius_x = (diameter * mRx) >> 1;
  const int radius_y = (diameter * mRy) >> 1;
  const agg::int16* weights = mFilter.weight_array();
#if defined(__SSE2__)
  const bool fast = mNarrowWeights && cpu_has_sse41();
  const bool wide = fast && mPath != eResamplePath::sse41 && cpu_has_avx2();
  cRoom::rWeightSlot* const slots = fast ? Slots() : nullptr;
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
        if (((nx + 3) & ~3) * ny <= cnSlotWeights) {
          cRoom::rWeightSlot& slot = slots[size_t(x_hr)];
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
