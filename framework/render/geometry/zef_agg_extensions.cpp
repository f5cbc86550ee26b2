#include "framework/render/geometry/zef_agg_extensions.h"

#include <agg_bounding_rect.h>
#include <agg_conv_transform.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_outline.h>
#include <agg_renderer_base.h>
#include <agg_renderer_primitives.h>
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>

#include "framework/core/zef_base_cpu.h"
#include "framework/render/geometry/zef_curves.h"

// ---- distortions ----

// ---- repeated additions ----

namespace {

// How many of the sums from v on (at most limit) round as the first, v + s, does: the count
// of j from 0 for which the exact sum v + j step + s stays inside v's binade, at least one
// unit below its top; 0 where that does not hold for the first, or the first is a tie. All
// in magnitudes: a negative v's sums are those of -v and -s negated.
unsigned same_rounding_run(double v, double s, double next, unsigned limit) {
  const double sign = v < 0 ? -1.0 : 1.0;
  const double a = v * sign, t = s * sign, after = next * sign;
  // The binade [low, high) from a's exponent bits; finite numbers whose unit is normal too.
  const uint64_t exponent = std::bit_cast<uint64_t>(a) >> 52;
  if (exponent <= 52 || exponent >= 0x7FF || t == 0) return 0;
  const double low = std::bit_cast<double>(exponent << 52);
  const double high = low * 2;
  const double unit = std::bit_cast<double>((exponent - 52) << 52);
  if (!(after >= low && after < high)) return 0;
  const double step = after - a;  // exact: both multiples of unit inside the binade
  if (std::fabs(t - step) == unit / 2) return 0;  // a tie: rounds to the even neighbour
  // Whether the exact sum a + j step + t lies within [low, high - unit]; the differences are
  // exact (multiples of unit inside the binade), so the comparison is too.
  const auto fits = [&](double j) {
    const double aj = a + j * step;
    return t > 0 ? t <= (high - unit) - aj : -t <= aj - low;
  };
  if (!fits(0)) return 0;
  if (step == 0) return limit;
  // An estimate from the distance left, put right by a step or two.
  const double room = t > 0 ? (high - unit) - a - t : a + t - low;
  // The floor of the quotient within 0..limit, by a conversion (a call of floor without
  // SSE4.1's rounding instruction would cost as much as the rest of the run's set-up).
  const double quotient = room / std::fabs(step);
  double j = 0;
  if (quotient >= double(limit)) {
    j = double(limit);
  } else if (quotient >= 0) {
    j = double(uint32_t(quotient));
  }
  while (j > 0 && !fits(j)) j -= 1;
  while (j + 1 < double(limit) && fits(j + 1)) j += 1;
  return unsigned(j) + 1 < limit ? unsigned(j) + 1 : limit;
}

}  // namespace

double repeated_sums(double v, double s, double* out, unsigned n) {
  unsigned k = 0;
  if (s == 0 && n > 0) {
    // After the first addition (which makes -0 +0) every sum is the same value.
    out[k++] = v;
    v += s;
    for (; k < n; ++k) out[k] = v;
    return v + s;
  }
  while (k < n) {
    const double next = v + s;
    const unsigned run = same_rounding_run(v, s, next, n - k);
    if (run < 2) {
      out[k++] = v;
      v = next;
      continue;
    }
    const double step = next - v;
    for (unsigned j = 0; j < run; ++j) out[k + j] = v + double(j) * step;
    k += run;
    v += double(run) * step;
  }
  return v;
}

// ---- gradient colours ----

namespace {

__attribute__((target("avx2"))) unsigned axis_colors_wide(const int* coordinates, unsigned n, int shift, int d1,
                                                          uint32_t dd, const rExactDivider31& by_range,
                                                          const rGradientColorFunction& colors, agg::rgba8* out) {
  // The value is clamped to d1..d1 + dd first (d1 + dd held in the int range, where every
  // value lies below it anyway): the difference then lies in 0..dd, below 2^31, and the
  // lanes' wrapping subtraction gives it exactly.
  const int64_t top = int64_t(d1) + dd;
  const __m256i low = _mm256_set1_epi32(d1);
  const __m256i high = _mm256_set1_epi32(top > INT32_MAX ? INT32_MAX : int32_t(top));
  const __m256i count = _mm256_set1_epi32(int32_t(colors.count));
  const __m256i last = _mm256_set1_epi32(int32_t(colors.count - 1));
  const __m256i multiplier = _mm256_set1_epi64x(int64_t(by_range.Multiplier()));
  const __m128i by = _mm_cvtsi32_si128(by_range.Shift());
  const __m128i down = _mm_cvtsi32_si128(shift);
  const int* table = reinterpret_cast<const int*>(colors.colors);
  unsigned i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = _mm256_sra_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(coordinates + i)), down);
    v = _mm256_min_epi32(_mm256_max_epi32(v, low), high);
    // (value - d1) x count, below 2^31; then the quotient by dd in even and odd lanes.
    const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(v, low), count);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(product, multiplier), by);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(product, 32), multiplier), by);
    __m256i index = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
    index = _mm256_min_epu32(index, last);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_i32gather_epi32(table, index, 4));
  }
  return i;
}

}  // namespace

unsigned gradient_axis_colors(const int* coordinates, unsigned n, int shift, int d1, uint32_t dd,
                              const rExactDivider31& by_range, const rGradientColorFunction& colors, agg::rgba8* out) {
  static_assert(sizeof(agg::rgba8) == 4);
  if (n < 8 || colors.count < 1 || !cpu_has_avx2()) return 0;
  return axis_colors_wide(coordinates, n, shift, d1, dd, by_range, colors, out);
}

void rPeriodicDistortion::Init(uint8_t kind) {
  mKind = kind <= DISTORTION_WAVE_SWIRL ? kind : uint8_t(DISTORTION_WAVE);
  mCx = 0;
  mCy = 0;
  mPeriod = 0.5;
  mAmplitudeInverse = 0.5;
  mPhase = 0;
}

namespace {

// Stores the moved point when both coordinates are finite; a distortion that cannot be
// worked out leaves the point alone instead of throwing it to the int range's ends.
void move_to(double nx, double ny, int& x, int& y) {
  if (!std::isfinite(nx) || !std::isfinite(ny)) return;
  x = trunc_to_int(nx);
  y = trunc_to_int(ny);
}

}  // namespace

void rPeriodicDistortion::Wave(int& x, int& y) const {
  const double xd = double(x) / 256 - mCx;
  const double yd = double(y) / 256 - mCy;
  const double d = std::sqrt(xd * xd + yd * yd);
  if (!(d > 1)) return;
  const double a = std::cos(d / (16 * mPeriod) - mPhase) * (1 / (mAmplitudeInverse * d)) + 1;
  move_to((mCx + xd * a) * 256, (mCy + yd * a) * 256, x, y);
}

void rPeriodicDistortion::Swirl(int& x, int& y) const {
  const double xd = double(x) / 256 - mCx;
  const double yd = double(y) / 256 - mCy;
  const double a = (100 - std::sqrt(xd * xd + yd * yd)) / 100 * (0.1 / -mAmplitudeInverse);
  const double b = a - mPhase / 25;
  const double cb = std::cos(b), sb = std::sin(b);
  move_to((mCx + xd * cb - yd * sb) * 256, (mCy + xd * sb + yd * cb) * 256, x, y);
}

void rPeriodicDistortion::Calculate(int& x, int& y) const {
  switch (mKind) {
    case DISTORTION_SWIRL: Swirl(x, y); break;
    case DISTORTION_SWIRL_WAVE:
      Swirl(x, y);
      Wave(x, y);
      break;
    case DISTORTION_WAVE_SWIRL:
      Wave(x, y);
      Swirl(x, y);
      break;
    default: Wave(x, y); break;
  }
}

// ---- coverage gammas ----

double gamma_alpha_power(double x, double g) {
  if (!(x > 0)) return 0;
  const double v = std::pow(x, g);
  return std::isfinite(v) ? v : 0;
}

double rGammaAlphaPower::operator()(double x) const {
  const double v = mMultiply * gamma_alpha_power(x, mGamma);
  if (!(v > 0)) return 0;
  return v < 1 ? v : 1;
}

// ---- radial focus ----

void checked_gradient_radial_focus::init(double r, double fx, double fy) {
  const int ir = round_to_int(r * cnGradientSubpixels);
  int ifx = round_to_int(fx * cnGradientSubpixels);
  int ify = round_to_int(fy * cnGradientSubpixels);
  const double r2 = double(ir) * ir;
  double d = r2 - (double(ifx) * ifx + double(ify) * ify);
  if (d == 0) {  // a focus on the circle: one subpixel in
    if (ifx) ifx += ifx < 0 ? 1 : -1;
    if (ify) ify += ify < 0 ? 1 : -1;
    d = r2 - (double(ifx) * ifx + double(ify) * ify);
  }
  mR = ir;
  mFx = ifx;
  mFy = ify;
  mR2 = r2;
  mMul = d == 0 ? 0 : ir / d;
}

void gradient_radial_inside_focus::init(double r, double fx, double fy) {
  mR = gradient_subpixels(r);
  mFx = gradient_subpixels(fx);
  mFy = gradient_subpixels(fy);
  const double limit = 0.99 * mR;
  if (std::sqrt(mFx * mFx + mFy * mFy) > limit) {
    const double a = std::atan2(mFy, mFx);
    mFx = trunc_to_int(std::cos(a) * limit);
    mFy = trunc_to_int(std::sin(a) * limit);
  }
}

int gradient_radial_inside_focus::calculate(int x, int y, int) const {
  const double px = x, py = y;
  double qx, qy;
  if (px == mFx) {  // the line through the focus is vertical
    qx = mFx;
    const double h = std::sqrt(mR * mR - mFx * mFx);
    qy = py > mFy ? h : -h;
  } else {  // cut the line through the focus and p with the circle
    const double m = (py - mFy) / (px - mFx);
    const double b = py - m * px;
    const double s = std::sqrt(4 * m * m * b * b - 4 * (m * m + 1) * (b * b - mR * mR));
    qx = (px < mFx ? -2 * m * b - s : -2 * m * b + s) / (2 * (m * m + 1));
    qy = m * qx + b;
  }
  const double pd = (px - mFx) * (px - mFx) + (py - mFy) * (py - mFy);
  const double qd = (qx - mFx) * (qx - mFx) + (qy - mFy) * (qy - mFy);
  return trunc_to_int(std::sqrt(pd / qd) * mR);
}

// ---- contour gradient ----

namespace {

// Side of a contour map: beyond it the outline's coordinates in 1/256 pixel would not fit
// the int arithmetic of AGG's outline rasteriser.
constexpr int64_t cnContourMaxSide = 65535;

float square(int64_t v) { return float(v * v); }

// Felzenszwalb's one-dimensional distance transform, as AGG's gradient contour runs it:
// f the squared distances along a row or column, d the result; z and v are work space of
// n + 1 and n entries.
void distance_transform(const float* f, float* z, float* d, int* v, int n) {
  int k = 0;
  v[0] = 0;
  z[0] = -FLT_MAX;
  z[1] = FLT_MAX;
  for (int q = 1; q <= n - 1; q++) {
    float s = ((f[q] + square(q)) - (f[v[k]] + square(v[k]))) / float(2 * q - 2 * v[k]);
    while (k > 0 && s <= z[k]) {
      k--;
      s = ((f[q] + square(q)) - (f[v[k]] + square(v[k]))) / float(2 * q - 2 * v[k]);
    }
    k++;
    v[k] = q;
    z[k] = s;
    z[k + 1] = FLT_MAX;
  }
  k = 0;
  for (int q = 0; q <= n - 1; q++) {
    while (z[k + 1] < float(q)) k++;
    d[q] = square(q - v[k]) + f[v[k]];
  }
}

template <class T>
std::unique_ptr<T[]> allocate(int64_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(count)]);
}

// The map's side for a box side: ceiling of the side, a frame on both ends, one more.
int64_t contour_side(double side, int frame) {
  if (!(side >= 0) || side > double(cnContourMaxSide)) return -1;
  return int64_t(std::ceil(side)) + 2 * int64_t(frame) + 1;
}

bool contour_fits(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= cnContourMaxSide && height <= cnContourMaxSide &&
         width * height <= cnContourMaxPixels;
}

}  // namespace

bool rGradientContour::Create(agg::path_storage& path) {
  // The control points first: the flattened outline lies inside their box, and a box that
  // is too large or not finite is refused before any curve is flattened.
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  bool any = false;
  for (unsigned i = 0; i < path.total_vertices(); ++i) {
    double x, y;
    if (!agg::is_vertex(path.vertex(i, &x, &y))) continue;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (!any) {
      cx1 = cx2 = x;
      cy1 = cy2 = y;
      any = true;
    }
    cx1 = std::min(cx1, x);
    cy1 = std::min(cy1, y);
    cx2 = std::max(cx2, x);
    cy2 = std::max(cy2, y);
  }
  if (!any || !contour_fits(contour_side(cx2 - cx1, mFrame), contour_side(cy2 - cy1, mFrame))) return false;

  tCurveConverter<agg::path_storage> curve(path);
  double x1, y1, x2, y2;
  if (!agg::bounding_rect_single(curve, 0, &x1, &y1, &x2, &y2)) return false;
  const int64_t width64 = contour_side(x2 - x1, mFrame);
  const int64_t height64 = contour_side(y2 - y1, mFrame);
  if (!contour_fits(width64, height64)) return false;
  const int width = int(width64), height = int(height64);
  const int64_t pixels = width64 * height64;

  // I. The outline, black on white, one pixel wide and not anti-aliased.
  auto map = allocate<agg::int8u>(pixels);
  if (!map) return false;
  std::memset(map.get(), 255, size_t(pixels));
  {
    agg::rendering_buffer rows(map.get(), unsigned(width), unsigned(height), width);
    agg::pixfmt_gray8 format(rows);
    agg::renderer_base<agg::pixfmt_gray8> base(format);
    agg::renderer_primitives<agg::renderer_base<agg::pixfmt_gray8>> primitives(base);
    agg::rasterizer_outline<agg::renderer_primitives<agg::renderer_base<agg::pixfmt_gray8>>> outline(primitives);
    agg::trans_affine shift;
    shift *= agg::trans_affine_translation(-x1 + mFrame, -y1 + mFrame);
    agg::conv_transform<tCurveConverter<agg::path_storage>> moved(curve, shift);
    primitives.line_color(agg::gray8(0, 255));
    outline.add_path(moved);
  }

  // II. Every pixel's distance from the outline: the squared distances in both directions.
  auto image = allocate<float>(pixels);
  const int length = std::max(width, height);
  auto spanf = allocate<float>(length);
  auto spang = allocate<float>(int64_t(length) + 1);
  auto spanr = allocate<float>(length);
  auto spann = allocate<int>(length);
  if (!image || !spanf || !spang || !spanr || !spann) return false;
  for (int64_t l = 0; l < pixels; ++l) image[l] = map[l] == 0 ? 0.0f : FLT_MAX;
  for (int x = 0; x < width; x++) {
    for (int y = 0; y < height; y++) spanf[y] = image[int64_t(y) * width + x];
    distance_transform(spanf.get(), spang.get(), spanr.get(), spann.get(), height);
    for (int y = 0; y < height; y++) image[int64_t(y) * width + x] = spanr[y];
  }
  for (int y = 0; y < height; y++) {
    float* row = image.get() + int64_t(y) * width;
    std::copy(row, row + width, spanf.get());
    distance_transform(spanf.get(), spang.get(), spanr.get(), spann.get(), width);
    std::copy(spanr.get(), spanr.get() + width, row);
  }

  // III. Square roots, scaled to 0..255 between the least and the greatest.
  float least = std::sqrt(image[0]);
  float most = least;
  for (int64_t l = 0; l < pixels; ++l) {
    image[l] = std::sqrt(image[l]);
    least = std::min(least, image[l]);
    most = std::max(most, image[l]);
  }
  if (least == most) {
    std::memset(map.get(), 0, size_t(pixels));
  } else {
    const float scale = 255 / (most - least);
    for (int64_t l = 0; l < pixels; ++l) map[l] = agg::int8u(int((image[l] - least) * scale));
  }
  mMap = std::move(map);
  mWidth = width;
  mHeight = height;
  return true;
}

// ---- image gradient ----

bool rGradientImage::Create(int width, int height) {
  if (width < 1 || height < 1) return false;
  const int64_t pixels = int64_t(width) * height;
  if (pixels > cnGradientImageMaxPixels) return false;
  auto tile = std::unique_ptr<agg::rgba8[]>(new (std::nothrow) agg::rgba8[size_t(pixels)]);
  if (!tile) return false;
  std::fill(tile.get(), tile.get() + pixels, agg::rgba8(0, 0, 0, 0));
  mTile = std::move(tile);
  mWidth = width;
  mHeight = height;
  return true;
}

agg::int8u* rGradientImage::Row(int y) const {
  if (!mTile || y < 0 || y >= mHeight) return nullptr;
  return &mTile[int64_t(y) * mWidth].r;
}

void rGradientImage::SetAlpha(uint8_t alpha) {
  mAlpha = alpha;
  for (int a = 0; a < 256; ++a) mAlphaTable[a] = agg::int8u(a / 255.0 * (alpha / 255.0) * 255 + 0.5);
}

int rGradientImage::calculate(int x, int y, int) const {
  if (!mTile) {
    mColor = agg::rgba8(0, 0, 0, 0);
    return 0;
  }
  int px = (x >> agg::gradient_subpixel_shift) % mWidth;
  if (px < 0) px += mWidth;
  int py = (y >> agg::gradient_subpixel_shift) % mHeight;
  if (py < 0) py += mHeight;
  mColor = mTile[int64_t(py) * mWidth + px];
  if (mAlpha < 255) mColor.a = mAlphaTable[mColor.a];
  return 0;
}
