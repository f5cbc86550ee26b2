// Renderer additions to AGG: small objects that plug into AGG's pipeline where AGG has
// nothing in the needed form, following AGG's object protocols (a transform, calculate or
// generate operation called per vertex, per pixel or per coverage value).
//
// - rPeriodicDistortion, rDistortedInterpolator: the wave and swirl distortions of
//   gradient and image fills and the per-pixel interpolator that applies them.
// - rGammaAlphaPower, rGammaAlphaPowerThreshold: coverage gammas that combine gamma,
//   master alpha and aliased drawing.
// - rPixelSnap: a vertex transformer that snaps coordinates to a fixed pixel fraction.
// - rSpanImageBilinearClip, rSpanImageNearestClip: RGBA image spans that paint a
//   background colour outside the source image.
// - The gradient functions of every gradient kind, the colour function over a colour
//   table, the contour and image gradients and a span generator over them.
// - rLinePattern with line_pattern_copy: a deep copy of an AGG line image pattern.
//
// Values from documents reach these objects (radii, ranges, distortion settings,
// transformed coordinates), so none of them divides by zero, overflows an integer or
// converts a double that does not fit: every double that becomes an integer goes through
// the saturating conversions below, and the gradient functions answer a value for every
// int argument.
//
//   gradient_conic_angle angle;
//   rGradientColorFunction colors = ...;       // cGradient::ColorTable()
//   rGradientSpan<agg::span_interpolator_linear<>, gradient_conic_angle> span(
//       interpolator, angle, colors, gradient_subpixels(d1), gradient_subpixels(d2));
//
// Include it from .cpp files only: it brings in AGG's headers.
#pragma once

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_math.h>
#include <agg_path_storage.h>
#include <agg_renderer_outline_image.h>
#include <agg_rendering_buffer.h>
#include <agg_span_gradient.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <memory>
#include <new>

// ---- saturating conversions ----

// Trunc(v) as an int: values beyond the int range give its nearest end, NaN gives 0.
inline int trunc_to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return int(v);
}

// AGG's iround (halves away from zero), saturating as trunc_to_int.
inline int round_to_int(double v) { return trunc_to_int(v < 0.0 ? v - 0.5 : v + 0.5); }

// Span interpolators' coordinates (1/256 pixel) are held within this, so that what a
// filter or span generator adds or subtracts for its reach (half a pixel, a kernel's
// radius, a resampling footprint) stays inside the int range.
inline constexpr int cnSubpixelLimit = 1 << 30;

// A point's coordinate v (in units) as interpolator subpixels of 1/256: rounded, held
// within +-cnSubpixelLimit, 0 for NaN.
inline int interpolator_subpixels(double v) {
  const int i = round_to_int(v * 256.0);
  return i > cnSubpixelLimit ? cnSubpixelLimit : (i < -cnSubpixelLimit ? -cnSubpixelLimit : i);
}

// ---- repeated additions ----

// The values v, v + s, (v + s) + s, ... of n repeated double additions, each rounded as the
// loop rounds it, into out, bit for bit what `for (k) { out[k] = v; v += s; }` makes, and
// the value after the last (where the loop would go on from). Without the loop's chain of
// additions where it can: while the sums stay inside one binade of v, whose unit u every
// value there is a multiple of, each sum v + s rounds by the same amount (s against u), so
// the values are v + k step with step = fl(v + s) - v, all exact. A sum that would leave the
// binade, or one that rounds a tie (which goes to the even neighbour, and so depends on v),
// is made by the addition itself.
double repeated_sums(double v, double s, double* out, unsigned n);

// An int64 brought into the int range.
inline int clamp_to_int(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(v);
}

// AGG's gradient subpixels per unit.
inline constexpr double cnGradientSubpixels = double(int(agg::gradient_subpixel_scale));

// A gradient unit in AGG's gradient subpixels (1/16): Trunc(16 v), saturating.
inline int gradient_subpixels(double v) { return trunc_to_int(v * cnGradientSubpixels); }

// ---- distortions ----

enum eDistortionKind : uint8_t {
  DISTORTION_WAVE = 0,
  DISTORTION_SWIRL = 1,
  DISTORTION_SWIRL_WAVE = 2,  // swirl, then wave
  DISTORTION_WAVE_SWIRL = 3,  // wave, then swirl
};

// A wave or swirl around a centre, moving points given in AGG's image subpixels (1/256
// pixel). Centre, period, amplitude and phase in device pixels. A point the distortion
// cannot move to a finite place (a period of 0, infinite settings) stays where it is.
class rPeriodicDistortion {
public:
  // Centre (0, 0), period 0.5, amplitude 2 (amplitudeInverse 0.5), phase 0, and the kind
  // (a kind above 3 is a wave).
  void Init(uint8_t kind);
  void SetCenter(double cx, double cy) {
    mCx = cx;
    mCy = cy;
  }
  void SetPeriod(double period) { mPeriod = period; }
  // Stores 1 / amplitude.
  void SetAmplitude(double amplitude) { mAmplitudeInverse = 1.0 / amplitude; }
  void SetPhase(double phase) { mPhase = phase; }

  uint8_t Kind() const { return mKind; }
  double CenterX() const { return mCx; }
  double CenterY() const { return mCy; }
  double Period() const { return mPeriod; }
  double AmplitudeInverse() const { return mAmplitudeInverse; }
  double Phase() const { return mPhase; }

  // Moves the point by the kind's distortion(s).
  void Calculate(int& x, int& y) const;
  // AGG's distortion protocol (span_interpolator_adaptor).
  void calculate(int* x, int* y) const { Calculate(*x, *y); }

private:
  // Only when the point lies more than 1 pixel from the centre: scaled away from it by
  // cos(d / (16 P) - phase) / (amplitude d) + 1, d its distance.
  void Wave(int& x, int& y) const;
  // Turned about the centre by (100 - d) / 100 x (0.1 / -amplitudeInverse) - phase / 25.
  void Swirl(int& x, int& y) const;

  uint8_t mKind = DISTORTION_WAVE;
  double mCx = 0;
  double mCy = 0;
  double mPeriod = 0.5;
  double mAmplitudeInverse = 0.5;
  double mPhase = 0;
};

// AGG's per-pixel-transform span interpolator (span_interpolator_trans, subpixel shift 8),
// with each point then moved by a distortion. Transformer is anything with
// transform(double* x, double* y) const, such as a perspective or a transformation list;
// coordinates it maps to infinity or NaN saturate instead of overflowing.
template <class Transformer>
class rDistortedInterpolator {
public:
  using trans_type = Transformer;
  enum subpixel_scale_e { subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift };

  void Init(const Transformer& transformer, const rPeriodicDistortion& distortion) {
    mTransformer = &transformer;
    mDistortion = &distortion;
  }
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
  // The base interpolator's coordinates, then moved by the distortion.
  void Coordinates(int& x, int& y) const {
    x = mIx;
    y = mIy;
    mDistortion->Calculate(x, y);
  }
  void coordinates(int* x, int* y) const { Coordinates(*x, *y); }

private:
  void Place() {
    double x = mX, y = mY;
    mTransformer->transform(&x, &y);
    mIx = interpolator_subpixels(x);
    mIy = interpolator_subpixels(y);
  }

  const Transformer* mTransformer = nullptr;
  const rPeriodicDistortion* mDistortion = nullptr;
  double mX = 0;
  double mY = 0;
  int mIx = 0;
  int mIy = 0;
};

// ---- coverage gammas ----

// The power x^g of a coverage, and 0 for coverage 0 (below it nothing is covered) and
// where the power is not a finite number, so that zero coverage never paints.
double gamma_alpha_power(double x, double g);

// Coverage x (0..1) becomes min(1, m x^g): gamma g with master alpha m (alpha / 255).
// Values outside 0..1 (a negative or undefined m) are brought into it, 0 for NaN.
class rGammaAlphaPower {
public:
  void Init(double g, double m) {
    mGamma = g;
    mMultiply = m;
  }
  double Gamma() const { return mGamma; }
  double Multiply() const { return mMultiply; }
  double operator()(double x) const;

private:
  double mGamma = 1;
  double mMultiply = 1;
};

// The same for aliased drawing: the coverage is first 0 below 0.5 and 1 from there on, so
// every pixel becomes 0 or min(1, m).
class rGammaAlphaPowerThreshold {
public:
  void Init(double g, double m) {
    mPower.Init(g, m);
    mThreshold = 0.5;
  }
  double Threshold() const { return mThreshold; }
  double operator()(double x) const { return mPower(x < mThreshold ? 0.0 : 1.0); }

private:
  rGammaAlphaPower mPower;
  double mThreshold = 0.5;
};

// ---- pixel snap ----

// A vertex transformer (for conv_transform) that moves each coordinate to its pixel's
// fraction fx or fy: x becomes floor(x) + fx when 0 < fx < 1, else stays; y likewise.
// Off is (-1, -1).
class rPixelSnap {
public:
  void Init(double fx, double fy) {
    mFx = fx;
    mFy = fy;
  }
  double Fx() const { return mFx; }
  double Fy() const { return mFy; }
  void transform(double* x, double* y) const {
    if (mFx > 0 && mFx < 1) *x = std::floor(*x) + mFx;
    if (mFy > 0 && mFy < 1) *y = std::floor(*y) + mFy;
  }

private:
  double mFx = -1;
  double mFy = -1;
};

// ---- image spans with a background ----

// The byte offsets of R, G, B and A inside a 4-byte source pixel.
struct rChannelOrder {
  uint8_t r = 0, g = 1, b = 2, a = 3;
};

// The part the two image spans share: a source of 4-byte pixels, the interpolator, the
// background colour and the channel order, and AGG's filter offset of half a pixel.
template <class Interpolator>
class rSpanImageClipBase {
public:
  using color_type = agg::rgba8;
  using interpolator_type = Interpolator;

  void Init(const agg::rendering_buffer& source, Interpolator& interpolator, const agg::rgba8& background,
            const rChannelOrder& order) {
    mSource = &source;
    mInterpolator = &interpolator;
    mBackground = background;
    mOrder = order;
  }
  void prepare() {}
  Interpolator& interpolator() { return *mInterpolator; }
  const agg::rgba8& Background() const { return mBackground; }

protected:
  enum { subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift, subpixel_mask = subpixel_scale - 1 };

  // Where a span starts: the pixel centres (AGG's filter offset of half a pixel).
  void Begin(int x, int y, unsigned len) { mInterpolator->begin(x + 0.5, y + 0.5, len); }
  int MaxX() const { return int(mSource->width()) - 1; }
  int MaxY() const { return int(mSource->height()) - 1; }
  const agg::int8u* Pixel(int x, int y) const { return mSource->row_ptr(y) + 4 * x; }
  // The colour of accumulated bytes in source order.
  agg::rgba8 FromSource(const unsigned* bytes) const {
    return agg::rgba8(agg::int8u(bytes[mOrder.r]), agg::int8u(bytes[mOrder.g]), agg::int8u(bytes[mOrder.b]),
                      agg::int8u(bytes[mOrder.a]));
  }
  // The background colour's channel for the byte at offset i of a source pixel.
  unsigned BackgroundByte(int i) const {
    if (i == mOrder.r) return mBackground.r;
    if (i == mOrder.g) return mBackground.g;
    if (i == mOrder.b) return mBackground.b;
    return mBackground.a;
  }

  const agg::rendering_buffer* mSource = nullptr;
  Interpolator* mInterpolator = nullptr;
  agg::rgba8 mBackground;
  rChannelOrder mOrder;
};

// Bilinear filtering of the source, with the background colour outside it: a point whose
// pixel lies more than one pixel outside gets the background, one on the border mixes
// the taps inside with the background for the taps outside.
template <class Interpolator>
class rSpanImageBilinearClip : public rSpanImageClipBase<Interpolator> {
  using base = rSpanImageClipBase<Interpolator>;

public:
  void generate(agg::rgba8* span, int x, int y, unsigned len) { Generate(span, x, y, len); }
  void Generate(agg::rgba8* span, int x, int y, unsigned len) {
    base::Begin(x, y, len);
    const int maxx = base::MaxX();
    const int maxy = base::MaxY();
    for (; len; --len, ++span) {
      int xh, yh;
      base::mInterpolator->coordinates(&xh, &yh);
      // The half-pixel offset in subpixels, in 64 bits: xh may be any int.
      const int64_t xs = int64_t(xh) - base::subpixel_scale / 2;
      const int64_t ys = int64_t(yh) - base::subpixel_scale / 2;
      const int64_t xl = xs >> base::subpixel_shift;
      const int64_t yl = ys >> base::subpixel_shift;
      if (xl < -1 || yl < -1 || xl > maxx || yl > maxy) {
        *span = base::mBackground;
      } else {
        const unsigned fx = unsigned(xs & base::subpixel_mask);
        const unsigned fy = unsigned(ys & base::subpixel_mask);
        const unsigned weights[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
        const int tx[4] = {int(xl), int(xl) + 1, int(xl), int(xl) + 1};
        const int ty[4] = {int(yl), int(yl), int(yl) + 1, int(yl) + 1};
        unsigned acc[4] = {0x8000, 0x8000, 0x8000, 0x8000};
        for (int t = 0; t < 4; ++t) {
          if (tx[t] >= 0 && tx[t] <= maxx && ty[t] >= 0 && ty[t] <= maxy) {
            const agg::int8u* p = base::Pixel(tx[t], ty[t]);
            for (int i = 0; i < 4; ++i) acc[i] += p[i] * weights[t];
          } else {
            for (int i = 0; i < 4; ++i) acc[i] += base::BackgroundByte(i) * weights[t];
          }
        }
        for (unsigned& a : acc) a >>= 16;
        *span = base::FromSource(acc);
      }
      ++(*base::mInterpolator);
    }
  }
};

// The nearest source pixel, or the background colour outside the source.
template <class Interpolator>
class rSpanImageNearestClip : public rSpanImageClipBase<Interpolator> {
  using base = rSpanImageClipBase<Interpolator>;

public:
  void generate(agg::rgba8* span, int x, int y, unsigned len) { Generate(span, x, y, len); }
  void Generate(agg::rgba8* span, int x, int y, unsigned len) {
    base::Begin(x, y, len);
    const int maxx = base::MaxX();
    const int maxy = base::MaxY();
    for (; len; --len, ++span) {
      int xh, yh;
      base::mInterpolator->coordinates(&xh, &yh);
      const int xl = xh >> base::subpixel_shift;
      const int yl = yh >> base::subpixel_shift;
      if (xl >= 0 && xl <= maxx && yl >= 0 && yl <= maxy) {
        const agg::int8u* p = base::Pixel(xl, yl);
        const unsigned bytes[4] = {p[0], p[1], p[2], p[3]};
        *span = base::FromSource(bytes);
      } else {
        *span = base::mBackground;
      }
      ++(*base::mInterpolator);
    }
  }
};

// ---- gradient functions ----
//
// One object per gradient kind with AGG's protocol: calculate(x, y, d) answers the value
// of the point (x, y), both in gradient subpixels (1/16 unit), where d is the end of the
// range in subpixels. Each gives AGG's own function's value wherever AGG's is defined,
// and a value clamped into the int range where AGG's would overflow or divide by zero.

// AGG's gradient_x and gradient_y.
struct checked_gradient_x {
  static constexpr bool reads_y = false;
  static int calculate(int x, int, int) { return x; }
};
struct checked_gradient_y {
  static constexpr bool reads_x = false;
  static int calculate(int, int y, int) { return y; }
};

// Whether a gradient function's value depends on x (on y): a span generator need not work
// out the coordinate it never reads. Functions say so with reads_x or reads_y = false.
template <class GradientF>
constexpr bool gradient_reads_x() {
  if constexpr (requires { GradientF::reads_x; }) return GradientF::reads_x;
  return true;
}
template <class GradientF>
constexpr bool gradient_reads_y() {
  if constexpr (requires { GradientF::reads_y; }) return GradientF::reads_y;
  return true;
}

// The integer square root of v as AGG's fast_sqrt gives it where it can.
inline int gradient_isqrt(uint64_t v) {
  if (v <= 0xFFFFFFFFu) return int(agg::fast_sqrt(unsigned(v)));
  return clamp_to_int(int64_t(std::sqrt(double(v))));
}

// AGG's gradient_radial: the integer square root of x x + y y.
struct checked_gradient_radial {
  static int calculate(int x, int y, int) {
    return gradient_isqrt(uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y));
  }
};

// AGG's gradient_diamond: max(|x|, |y|).
struct checked_gradient_diamond {
  static int calculate(int x, int y, int) {
    const int64_t ax = std::llabs(x), ay = std::llabs(y);
    return clamp_to_int(ax > ay ? ax : ay);
  }
};

// AGG's gradient_xy: |x| |y| / d; a d below 1 counts as 1.
struct checked_gradient_xy {
  static int calculate(int x, int y, int d) {
    const int64_t product = std::llabs(x) * std::llabs(y);
    return clamp_to_int(product / (d < 1 ? 1 : d));
  }
};

// AGG's gradient_sqrt_xy: the integer square root of |x| |y|.
struct checked_gradient_sqrt_xy {
  static int calculate(int x, int y, int) { return gradient_isqrt(uint64_t(std::llabs(x) * std::llabs(y))); }
};

// AGG's gradient_conic: |atan2(y, x)| d / pi, rounded; d at a half turn.
struct checked_gradient_conic {
  static int calculate(int x, int y, int d) {
    return round_to_int(std::fabs(std::atan2(double(y), double(x))) * double(d) / agg::pi);
  }
};

// The full-turn angle: 0 at angle 0, rising with the angle to d/2 at a half turn and on
// towards d just below a full turn (clockwise on the screen, where y grows downwards).
// For the angles below 0 the value is counted back from d, so the two halves meet at the
// half turn whatever d is.
struct gradient_conic_angle {
  static int calculate(int x, int y, int d) {
    const double a = std::atan2(double(y), double(x));
    const int64_t part = trunc_to_int(std::fabs(a) * double(d) / agg::pi / 2);
    if (a >= 0) return int(part);
    return clamp_to_int(std::llabs(int64_t(d) - part));
  }
};

// AGG's gradient_radial_focus (radial focus, variant 1): radius and focus in gradient
// units, multiplied by 16 and rounded; the value is r on the circle. A focus exactly on
// the circle moves one subpixel towards the centre; where the value is undefined (a
// radius of 0) it is 0.
class checked_gradient_radial_focus {
public:
  void init(double r, double fx, double fy);
  int calculate(int x, int y, int) const {
    const double dx = double(x) - mFx;
    const double dy = double(y) - mFy;
    const double d2 = dx * mFy - dy * mFx;
    const double d3 = mR2 * (dx * dx + dy * dy) - d2 * d2;
    return round_to_int((dx * mFx + dy * mFy + std::sqrt(std::fabs(d3))) * mMul);
  }
  double radius() const { return mR / cnGradientSubpixels; }
  double focus_x() const { return mFx / cnGradientSubpixels; }
  double focus_y() const { return mFy / cnGradientSubpixels; }

private:
  double mR = 100 * cnGradientSubpixels;
  double mFx = 0;
  double mFy = 0;
  double mR2 = 0;
  double mMul = 0;
};

// The inside-focus radial gradient (radial focus, variant 0): the value runs from 0 at the
// focus to r on the circle along each ray from the focus. Radius and focus in gradient
// units, multiplied by 16 and truncated; a focus farther than 0.99 r from the centre is
// moved in along its direction to 0.99 r.
class gradient_radial_inside_focus {
public:
  void init(double r, double fx, double fy);
  int calculate(int x, int y, int) const;
  double radius() const { return mR; }
  double focus_x() const { return mFx; }
  double focus_y() const { return mFy; }

private:
  double mR = 0;  // subpixels
  double mFx = 0;
  double mFy = 0;
};

// AGG's gradient_repeat_adaptor: the value modulo d, counted from 0 upwards. A d below 1
// gives 0.
template <class GradientF>
class checked_gradient_repeat_adaptor {
public:
  explicit checked_gradient_repeat_adaptor(const GradientF& gradient) : mGradient(&gradient) {}
  static constexpr bool reads_x = gradient_reads_x<GradientF>();
  static constexpr bool reads_y = gradient_reads_y<GradientF>();
  int calculate(int x, int y, int d) const {
    if (d < 1) return 0;
    int ret = mGradient->calculate(x, y, d) % d;
    if (ret < 0) ret += d;
    return ret;
  }

private:
  const GradientF* mGradient;
};

// AGG's gradient_reflect_adaptor: the value goes up to d and back down to 0, and again. A
// d below 1 gives 0.
template <class GradientF>
class checked_gradient_reflect_adaptor {
public:
  explicit checked_gradient_reflect_adaptor(const GradientF& gradient) : mGradient(&gradient) {}
  static constexpr bool reads_x = gradient_reads_x<GradientF>();
  static constexpr bool reads_y = gradient_reads_y<GradientF>();
  int calculate(int x, int y, int d) const {
    if (d < 1) return 0;
    const int64_t d2 = int64_t(d) * 2;
    int64_t ret = mGradient->calculate(x, y, d) % d2;
    if (ret < 0) ret += d2;
    if (ret >= d) ret = d2 - ret;
    return int(ret);
  }

private:
  const GradientF* mGradient;
};

// ---- colour functions ----

// The colours a span generator picks from (AGG's ColorF protocol): a table of count
// entries that the owner keeps. count is at least 1 where a function is handed out.
struct rGradientColorFunction {
  const agg::rgba8* colors = nullptr;
  unsigned count = 0;

  unsigned size() const { return count; }
  const agg::rgba8& operator[](unsigned i) const { return colors[i]; }
};

// ---- contour gradient ----

// The contour maps of the contour gradients are refused beyond this many pixels (with the
// distance transform's work buffers they take 9 bytes a pixel while they are made).
inline constexpr int64_t cnContourMaxPixels = int64_t(1) << 24;

// AGG's gradient_contour with its contour map made here: the outline of a path is drawn
// into a grey map of its bounding box plus a frame on every side, and each pixel becomes
// its distance from the outline, scaled to 0..255. The value of a point is the map's
// pixel (the map repeats beyond its size) scaled by d2 / 256, plus d1, in subpixels.
class rGradientContour {
public:
  rGradientContour() = default;
  rGradientContour(const rGradientContour&) = delete;
  rGradientContour& operator=(const rGradientContour&) = delete;

  // Makes the map of the path's flattened outline, as AGG's contour_create does: a map of
  // (ceiling of the box width + 2 frame + 1) x (likewise the height) pixels. False, the
  // previous map kept, for a path without vertices, a vertex that is not a finite number,
  // a map beyond cnContourMaxPixels or memory that cannot be had.
  bool Create(agg::path_storage& path);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  const agg::int8u* Map() const { return mMap.get(); }
  int Frame() const { return mFrame; }
  void SetFrame(int frame) { mFrame = frame; }
  double D1() const { return mD1; }
  double D2() const { return mD2; }
  void SetD1(double d1) { mD1 = d1; }
  void SetD2(double d2) { mD2 = d2; }

  // 0 without a map.
  int calculate(int x, int y, int) const {
    if (!mMap) return 0;
    int px = (x >> agg::gradient_subpixel_shift) % mWidth;
    if (px < 0) px += mWidth;
    int py = (y >> agg::gradient_subpixel_shift) % mHeight;
    if (py < 0) py += mHeight;
    const int value = round_to_int(mMap[int64_t(py) * mWidth + px] * (mD2 / 256) + mD1);
    return clamp_to_int(int64_t(value) * int64_t(agg::gradient_subpixel_scale));
  }

private:
  std::unique_ptr<agg::int8u[]> mMap;
  int mWidth = 0;
  int mHeight = 0;
  int mFrame = 10;
  double mD1 = 0;
  double mD2 = 100;
};

// ---- image gradient ----

// The image tiles of the image gradients are refused beyond this many pixels.
inline constexpr int64_t cnGradientImageMaxPixels = int64_t(1) << 28;

// AGG's gradient_image with an alpha of its own: a tile of RGBA pixels repeated in both
// directions. calculate looks up the point's pixel, its alpha multiplied by the image
// alpha when that is below 255, and leaves it as the single colour of ColorFunction; the
// value is always 0. Without a tile every point is transparent black.
class rGradientImage {
public:
  rGradientImage() = default;
  rGradientImage(const rGradientImage&) = delete;
  rGradientImage& operator=(const rGradientImage&) = delete;

  // A tile of width x height transparent black pixels, replacing the old one. False, the
  // old tile kept, for a size below 1, beyond cnGradientImageMaxPixels or memory that
  // cannot be had.
  bool Create(int width, int height);
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // Row y of the tile, bytes R, G, B, A per pixel; null outside it.
  agg::int8u* Row(int y) const;

  uint8_t Alpha() const { return mAlpha; }
  void SetAlpha(uint8_t alpha);

  int calculate(int x, int y, int) const;
  const rGradientColorFunction& ColorFunction() const { return mFunction; }
  // The colour calculate found last.
  const agg::rgba8& Color() const { return mColor; }

private:
  std::unique_ptr<agg::rgba8[]> mTile;
  int mWidth = 0;
  int mHeight = 0;
  uint8_t mAlpha = 255;
  agg::int8u mAlphaTable[256] = {};  // the pixel alpha times the image alpha, when below 255
  mutable agg::rgba8 mColor{0, 0, 0, 0};
  rGradientColorFunction mFunction{&mColor, 1};
};

// ---- gradient spans ----

// floor(n / d) for 0 <= n < 2^31 and 1 <= d < 2^31 by one multiply and a shift instead of a
// division (Granlund and Montgomery's round-up method): with 2^l >= d and
// m = floor(2^(31 + l) / d) + 1, m d lies in (2^(31 + l), 2^(31 + l) + d], which makes the
// product's top bits the exact quotient, and n m stays below 2^64.
class rExactDivider31 {
public:
  explicit rExactDivider31(uint32_t d) {
    if (d < 1) d = 1;
    const int l = std::bit_width(d - 1);  // the least l with 2^l >= d
    mShift = 31 + l;
    mMultiplier = (uint64_t(1) << mShift) / d + 1;
  }
  uint32_t operator()(uint32_t n) const { return uint32_t((uint64_t(n) * mMultiplier) >> mShift); }
  // For vector code: the multiplier (below 2^32) and the shift (32 or more, except d = 1).
  uint64_t Multiplier() const { return mMultiplier; }
  int Shift() const { return mShift; }

private:
  uint64_t mMultiplier = 1;
  int mShift = 0;
};

// The colours of n pixels of a padded gradient whose value is one coordinate (linear x or
// y), eight at a time with AVX2: for each coordinate c (1/256 subpixels) the entry at
// clamp((c >> shift) - d1, 0, dd) x count / dd (the divider by dd), at most count - 1, as
// rGradientSpan picks it pixel by pixel. dd x count must fit 31 bits. Answers how many it
// did: a multiple of eight, 0 without AVX2.
unsigned gradient_axis_colors(const int* coordinates, unsigned n, int shift, int d1, uint32_t dd,
                              const rExactDivider31& by_range, const rGradientColorFunction& colors, agg::rgba8* out);

// AGG's span_gradient with the range given in subpixels (the caller truncates, through
// gradient_subpixels) and its arithmetic in 64 bits: each pixel takes the colour at
// (value - d1) x size / (d2 - d1), clamped to the table, with d2 - d1 at least 1. An empty
// colour function paints transparent black. Over an interpolator that says where its runs
// start (rows_alike, run_position, run_step), a kind that reads one axis keeps the last row
// it worked out and hands it again to the rows that start where it did: a linear gradient
// without shear is worked out once per fill, not once per row.
template <class Interpolator, class GradientF, class ColorF = rGradientColorFunction>
class rGradientSpan {
public:
  using color_type = agg::rgba8;
  static constexpr int downscale_shift = int(Interpolator::subpixel_shift) - int(agg::gradient_subpixel_shift);

  rGradientSpan(Interpolator& interpolator, const GradientF& function, const ColorF& colors, int d1, int d2)
      : mInterpolator(&interpolator), mFunction(&function), mColors(&colors), mD1(d1), mD2(d2) {}

  void prepare() {}
  void generate(color_type* span, int x, int y, unsigned len) {
    const int64_t size = mColors->size();
    if (size < 1) {
      for (; len; --len) *span++ = color_type(0, 0, 0, 0);
      return;
    }
    int64_t dd = int64_t(mD2) - mD1;
    if (dd < 1) dd = 1;
    mInterpolator->begin(x + 0.5, y + 0.5, len);
    // The value's distance from d1 is held within 0..dd first, which changes no colour, so
    // that (value - d1) x size stays within dd x size: mostly 32 bits, where the division
    // is much quicker.
    const bool short_range = dd * size <= std::numeric_limits<int32_t>::max();
    if constexpr (requires(Interpolator& i, int* p) { i.coordinates_run(p, p, 1u); }) {
      if (short_range && mInterpolator->can_run()) {
        RunInChunks(span, len, dd, size);
        return;
      }
    }
    if (short_range) {
      Run<int32_t>(span, len, dd, size);
    } else {
      Run<int64_t>(span, len, dd, size);
    }
  }

private:
  // Run's colours where the interpolator can hand out its coordinates a run at a time and
  // (value - d1) x size fits 31 bits: no chain from one pixel to the next, the division by
  // the range a multiply (the same quotients). A kind that reads one axis needs less: where
  // that axis does not move along the row, every pixel has the first one's colour; where the
  // rows do not move it either, a row that starts at the same place as the one kept (the
  // same bits, so the same sums follow) is the kept row's first len colours.
  void RunInChunks(color_type* span, unsigned len, int64_t dd, int64_t size) {
    constexpr bool cnReadsX = gradient_reads_x<GradientF>(), cnReadsY = gradient_reads_y<GradientF>();
    if constexpr (cnReadsX != cnReadsY && requires(const Interpolator& i) { i.rows_alike(true); }) {
      const double step = mInterpolator->run_step(cnReadsX);
      if (step == 0 && len > 1) {
        ColorsInChunks(span, 1, dd, size);
        std::fill(span + 1, span + len, span[0]);
        return;
      }
      if (mInterpolator->rows_alike(cnReadsX)) {
        const uint64_t start = std::bit_cast<uint64_t>(mInterpolator->run_position(cnReadsX));
        if (mKeptLength >= len && start == mKeptStart) {
          std::copy(mKept.get(), mKept.get() + len, span);
          return;
        }
        ColorsInChunks(span, len, dd, size);
        if (len > mKeptRoom) {
          mKept.reset(new color_type[len]);
          mKeptRoom = len;
        }
        std::copy(span, span + len, mKept.get());
        mKeptLength = len;
        mKeptStart = start;
        return;
      }
    }
    ColorsInChunks(span, len, dd, size);
  }

  void ColorsInChunks(color_type* span, unsigned len, int64_t dd, int64_t size) {
    constexpr unsigned cnChunk = 256;
    int xs[cnChunk], ys[cnChunk];
    const rExactDivider31 by_range{uint32_t(dd)};
    const uint32_t count = uint32_t(size);
    // A coordinate the function never reads is not worked out (its values stay 0); the
    // interpolator's position on that axis is then left behind, and nothing reads it before
    // the next span begins.
    constexpr bool cnReadsX = gradient_reads_x<GradientF>(), cnReadsY = gradient_reads_y<GradientF>();
    if constexpr (!cnReadsX) std::fill(xs, xs + cnChunk, 0);
    if constexpr (!cnReadsY) std::fill(ys, ys + cnChunk, 0);
    while (len) {
      const unsigned n = len < cnChunk ? len : cnChunk;
      mInterpolator->coordinates_run(cnReadsX ? xs : nullptr, cnReadsY ? ys : nullptr, n);
      unsigned i = 0;
      if constexpr ((std::is_same_v<GradientF, checked_gradient_x> || std::is_same_v<GradientF, checked_gradient_y>) &&
                    std::is_same_v<ColorF, rGradientColorFunction>) {
        i = gradient_axis_colors(cnReadsX ? xs : ys, n, downscale_shift, mD1, uint32_t(dd), by_range, *mColors, span);
      }
      for (; i < n; ++i) {
        int64_t offset = int64_t(mFunction->calculate(xs[i] >> downscale_shift, ys[i] >> downscale_shift, mD2)) - mD1;
        offset = offset < 0 ? 0 : (offset > dd ? dd : offset);
        uint32_t index = by_range(uint32_t(offset) * count);
        if (index >= count) index = count - 1;
        span[i] = (*mColors)[index];
      }
      span += n;
      len -= n;
    }
  }

  template <class Int>
  void Run(color_type* span, unsigned len, int64_t dd, int64_t size) {
    const Int range = Int(dd), count = Int(size);
    for (; len; --len) {
      int ix, iy;
      mInterpolator->coordinates(&ix, &iy);
      int64_t offset = int64_t(mFunction->calculate(ix >> downscale_shift, iy >> downscale_shift, mD2)) - mD1;
      offset = offset < 0 ? 0 : (offset > dd ? dd : offset);
      Int index = Int(offset) * count / range;
      if (index >= count) index = count - 1;
      *span++ = (*mColors)[unsigned(index)];
      ++(*mInterpolator);
    }
  }

  Interpolator* mInterpolator;
  const GradientF* mFunction;
  const ColorF* mColors;
  int mD1;
  int mD2;
  // The row kept for the rows after it: its colours and where its run started (a double's
  // bits) on the axis the function reads.
  std::unique_ptr<color_type[]> mKept;
  unsigned mKeptRoom = 0;
  unsigned mKeptLength = 0;
  uint64_t mKeptStart = 0;
};

// ---- line patterns ----

// An AGG line image pattern that can be copied deeply: the stroke state keeps its own copy
// of a pen's pattern. The pixels live in storage of its own once it has been copied into.
template <class Filter>
class rLinePattern : public agg::line_image_pattern<Filter> {
  using base = agg::line_image_pattern<Filter>;

public:
  using color_type = typename base::color_type;
  explicit rLinePattern(Filter& filter) : base(filter) {}
  template <class Source>
  rLinePattern(Filter& filter, const Source& source) : base(filter, source) {}

  // Pixel buffer size in pixels: (width + 2 dilation) x (height + 2 dilation).
  int64_t PixelCount() const {
    return (int64_t(this->m_width) + 2 * int64_t(this->m_dilation)) *
           (int64_t(this->m_height) + 2 * int64_t(this->m_dilation));
  }

  template <class F>
  friend bool line_pattern_copy(const rLinePattern<F>* source, rLinePattern<F>* destination);

private:
  std::unique_ptr<color_type[]> mCopy;  // the pixels of a copy; the base's buffer otherwise
  color_type mNone = color_type::no_color();
};

// Makes destination a deep copy of source: the filter reference, the dilation with its
// subpixel value, the width, the height, the three subpixel sizes, and the pixels in a new
// buffer of the destination's own, rows width + 2 dilation pixels long. False when either
// is null, or when the buffer cannot be had; the destination then has no pixels, and, as
// an AGG pattern that was never created, must not be drawn with.
template <class Filter>
bool line_pattern_copy(const rLinePattern<Filter>* source, rLinePattern<Filter>* destination) {
  if (!source || !destination) return false;
  if (source == destination) return true;
  using color_type = typename rLinePattern<Filter>::color_type;
  destination->m_filter = source->m_filter;
  destination->m_dilation = source->m_dilation;
  destination->m_dilation_hr = source->m_dilation_hr;
  destination->m_width = source->m_width;
  destination->m_height = source->m_height;
  destination->m_width_hr = source->m_width_hr;
  destination->m_half_height_hr = source->m_half_height_hr;
  destination->m_offset_y_hr = source->m_offset_y_hr;
  // Until the copy is made the rows point at one pixel of the destination's own, so that
  // nothing refers to a buffer freed here.
  destination->m_buf.attach(&destination->mNone, 1, 1, 1);
  destination->mCopy.reset();
  if (source->m_width == 0 || source->m_height == 0) return true;  // a pattern without pixels
  const int64_t count = source->PixelCount();
  if (count > std::numeric_limits<int>::max()) return false;
  std::unique_ptr<color_type[]> copy(new (std::nothrow) color_type[size_t(count)]);
  if (!copy) return false;
  const unsigned row = source->m_width + 2 * source->m_dilation;
  const unsigned rows = source->m_height + 2 * source->m_dilation;
  for (unsigned y = 0; y < rows; ++y) {
    std::memcpy(copy.get() + size_t(y) * row, source->m_buf.row_ptr(int(y)), row * sizeof(color_type));
  }
  destination->mCopy = std::move(copy);
  destination->m_buf.attach(destination->mCopy.get(), row, rows, int(row));
  return true;
}
