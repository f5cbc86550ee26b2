// Gradient, distortion and image-span settings come from documents (tool files, gradient
// documents, compositions): whatever they hold (NaN, infinities, 1e300, a zero radius,
// any pattern, colour count or composition mode), the gradient functions, the colour
// tables, the distortions, the coverage gammas and the image spans with a background must
// neither crash nor make an undefined conversion, overflow or division.
// Seeds reach: cGradientColorRamp::BuildTable
#include <agg_rasterizer_scanline_aa.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition_agg.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_gradient_agg.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "fuzz/fuzz_bytes.h"

namespace {

// Each draw spends one byte on choosing the kind of value, and that choice decides how much more
// input is read, so changing a chooser byte can also shift the meaning of everything after it.
class rReader : public zef_fuzz::rByteReader {
public:
  using rByteReader::rByteReader;

  // The 16 first byte values index the table directly, so its length and the test below must
  // change together; the other 240 take a raw 32-bit pattern. 46341 is the smallest int whose
  // square (2147488281) no longer fits an int.
  int Int() {
    static const int special[] = {0,     1,      -1,      16,      -16,       1600,       std::numeric_limits<int>::max(),
                                  std::numeric_limits<int>::min(), 256, -256, 65536, 46341, -46341, 1 << 30, -(1 << 30), 255};
    const uint8_t how = Byte();
    if (how < 16) return special[how];
    return int(U32());
  }
  // A double as documents may hold it: a usual value, one of the troublesome ones, or any
  // bit pattern.
  double Double() {
    // The low two bits choose the mode and the bits above them the table entry: byte 44 gives 44 %
    // 4 = 0 and 44 / 4 = 11, which is NaN. The table must keep 16 entries for the modulo to stay
    // inside it.
    const uint8_t how = Byte();
    switch (how % 4) {
      case 0: {
        static const double special[] = {0,
                                         -0.0,
                                         1,
                                         -1,
                                         100,
                                         0.5,
                                         1e300,
                                         -1e300,
                                         1e-300,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         2147483647.5,
                                         -2147483648.5,
                                         0.99,
                                         1e10};
        return special[(how / 4) % 16];
      }
      case 1: return double(int8_t(Byte())) / 4;
      // Sixteenths from -2048 up to 2047.9375, so fractions survive exactly in the double.
      case 2: return double(int16_t(U32())) / 16;
      default: return RawDouble();
    }
  }

  // The same for coordinates of a contour's path: ordinary values stay within a few
  // hundred units, so that a run makes small maps quickly; the huge and undefined ones stay
  // as they are and must be refused.
  double Coordinate() {
    const double v = Double();
    // fmod keeps the sign, so ordinary values end strictly between -300 and 300: 2047.9375 becomes
    // 247.9375, while 1e10 fails the bound and passes unchanged.
    return std::isfinite(v) && std::fabs(v) < 1e6 ? std::fmod(v, 300.0) : v;
  }
};

// An interpolator that hands out coordinates from the input.
struct rFuzzInterpolator {
  // An enum constant, so that span templates can read it from the type at compile time.
  enum { subpixel_shift = 8 };
  std::vector<std::pair<int, int>> points;
  size_t at = 0;
  void begin(double, double, unsigned) { at = 0; }
  void coordinates(int* x, int* y) const {
    // Wraps around, so a span may ask for more pixels than there are points. The list must not be
    // empty, or this divides by zero; both users add at least one point first.
    const auto& p = points[at % points.size()];
    *x = p.first;
    *y = p.second;
  }
  void operator++() { ++at; }
};

// A transformer that answers doubles from the input, as a perspective may at its horizon.
struct rFuzzTransformer {
  // x scales and y shifts: an infinite x turns a zero coordinate into NaN, and a zero x collapses
  // all finite ones to zero.
  double x, y;
  void transform(double* px, double* py) const {
    *px = *px * x;
    *py = *py + y;
  }
};

std::unique_ptr<cGradient> make_gradient(rReader& in) {
  const uint8_t kind = in.Byte() % 13;
  // Drawn before the switch, so these bytes are consumed for every kind, even for the bitmap and
  // the colour ramp, which do not use them.
  const double d1 = in.Double(), d2 = in.Double();
  switch (kind) {
    case 0: return std::make_unique<cGradientLinearX>(d1, d2);
    case 1: return std::make_unique<cGradientLinearY>(d1, d2);
    case 2: return std::make_unique<cGradientRadial>(d1, d2);
    case 3: return std::make_unique<cGradientConic>(d1, d2);
    case 4: return std::make_unique<cGradientConicAngle>(d1, d2);
    case 5: return std::make_unique<cGradientDiamond>(d1, d2);
    case 6: return std::make_unique<cGradientXY>(d1, d2);
    case 7: return std::make_unique<cGradientSqrtXY>(d1, d2);
    case 8: {
      auto focus = std::make_unique<cGradientRadialFocus>(d1, in.Double(), in.Double(), in.Byte() % 3);
      focus->SetD2(d2);
      return focus;
    }
    case 9: return std::make_unique<cGradientContour>(d1, d2);
    case 10: return std::make_unique<cGradientAutoContour>(d1, d2);
    case 11: {
      auto bitmap = std::make_unique<cGradientBitmap>();
      const int32_t w = 1 + in.Byte() % 5, h = 1 + in.Byte() % 5;
      std::unique_ptr<cBitmap, rBitmapRelease> source(new cBitmap(w, h, 2 + in.Byte() % 6));
      // When the allocation fails the fill is skipped, but the bitmap is still handed to the
      // gradient below.
      if (source->Allocate(0, 0)) {
        for (int64_t i = 0; i < source->DataSize(); ++i) source->Data()[i] = in.Byte();
      }
      bitmap->SetAlpha(in.Byte());
      bitmap->SetBitmap(source.get(), in.Byte() % 3);
      return bitmap;
    }
    default: return std::make_unique<cGradientColorRamp>(in.U32() % 4096);
  }
}

void fuzz_gradient(rReader& in) {
  std::unique_ptr<cGradient> gradient = make_gradient(in);
  gradient->SetPattern(in.Byte() % 4);
  // Six of the eight outcomes leave the colour count as the constructor set it, so the default is
  // exercised most.
  switch (in.Byte() % 8) {
    case 0: gradient->SetColorCount(in.U32() % 5000); break;
    case 1: gradient->SetColorCount(in.U32()); break;  // mostly beyond the bound: no table
    default: break;
  }
  gradient->SetAlpha(in.Byte());
  if (auto* ramp = dynamic_cast<cGradientColorRamp*>(gradient.get())) {
    for (int n = in.Byte() % 6; n > 0; --n) ramp->AddStopARGB(in.Double(), in.U32());
  }
  // A contour needs its path before it is evaluated; it starts with a move and gets up to three
  // further segments, so a path of a single point occurs too.
  if (auto* contour = dynamic_cast<cGradientContour*>(gradient.get())) {
    agg::path_storage path;
    path.move_to(in.Coordinate(), in.Coordinate());
    for (int n = in.Byte() % 4; n > 0; --n) {
      if (in.Byte() % 2) path.line_to(in.Coordinate(), in.Coordinate());
      else path.curve3(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
    }
    contour->ContourFromPathStorage(path);
  }
  // The index runs to 299 and can lie past the colour count set above, which may even be 0.
  gradient->Color(in.U32() % 300);

  rFuzzInterpolator interpolator;
  for (int n = 1 + in.Byte() % 8; n > 0; --n) interpolator.points.emplace_back(in.Int(), in.Int());
  const int d1 = gradient_subpixels(gradient->D1());
  const int d2 = gradient_subpixels(gradient->D2());
  // The distance passed to calculate is either the gradient's own or any int, so the functions
  // also meet distances that do not match their settings.
  const int d = in.Byte() % 2 ? d2 : in.Int();
  const rGradientColorFunction* colors = gradient->ColorTable();
  // The visitor hands over the concrete function object, so the generic lambda is compiled for
  // each type and the span can be instantiated with it. Without a colour table only calculate
  // runs.
  gradient_function_visit(*gradient, [&](const auto& function) {
    // Volatile keeps the optimiser from dropping the calls, and the unsigned sum wraps instead of
    // overflowing.
    volatile unsigned sink = 0;
    for (const auto& p : interpolator.points) sink = sink + unsigned(function.calculate(p.first, p.second, d));
    if (colors) {
      using Function = std::decay_t<decltype(function)>;
      rGradientSpan<rFuzzInterpolator, Function> span(interpolator, function, *colors, d1, d2);
      agg::rgba8 out[16];
      // The length is 1 to 16, never more than out holds.
      span.generate(out, 0, 0, 1 + in.Byte() % 16);
    }
  });
}

void fuzz_distortion(rReader& in) {
  rPeriodicDistortion distortion;
  distortion.Init(in.Byte());
  distortion.SetCenter(in.Double(), in.Double());
  distortion.SetPeriod(in.Double());
  distortion.SetAmplitude(in.Double());
  distortion.SetPhase(in.Double());
  // Counts down to and including 0, so one to four points are distorted.
  for (int n = in.Byte() % 4; n >= 0; --n) {
    int x = in.Int(), y = in.Int();
    distortion.Calculate(x, y);
  }
  // Braces fix the order of the two reads, left to right.
  const rFuzzTransformer transformer{in.Double(), in.Double()};
  rDistortedInterpolator<rFuzzTransformer> interpolator;
  interpolator.Init(transformer, distortion);
  interpolator.begin(in.Double(), in.Double(), 4);
  for (int n = 0; n < 4; ++n, ++interpolator) {
    int x, y;
    interpolator.Coordinates(x, y);
  }
}

void fuzz_image_spans(rReader& in) {
  const int w = in.Byte() % 4, h = in.Byte() % 4;
  // Three rows of three 4-byte pixels. The stride stays 12 bytes whatever the width, and width and
  // height run from 0 to 3, so empty and partly used sources occur as well.
  uint8_t pixels[4 * 3 * 3] = {};
  for (uint8_t& b : pixels) b = in.Byte();
  agg::rendering_buffer source(pixels, unsigned(w), unsigned(h), 4 * 3);
  rFuzzInterpolator interpolator;
  for (int n = 1 + in.Byte() % 8; n > 0; --n) interpolator.points.emplace_back(in.Int(), in.Int());
  rChannelOrder order;
  // Any byte position within a pixel; red and alpha may coincide.
  order.r = in.Byte() % 4;
  order.a = in.Byte() % 4;
  const agg::rgba8 background(in.Byte(), in.Byte(), in.Byte(), in.Byte());
  agg::rgba8 out[8];
  rSpanImageBilinearClip<rFuzzInterpolator> bilinear;
  bilinear.Init(source, interpolator, background, order);
  bilinear.generate(out, in.Int(), in.Int(), 8);
  rSpanImageNearestClip<rFuzzInterpolator> nearest;
  nearest.Init(source, interpolator, background, order);
  nearest.generate(out, in.Int(), in.Int(), 8);
}

void fuzz_gammas_and_snap(rReader& in) {
  agg::rasterizer_scanline_aa<> rasterizer;
  rGammaAlphaPower power;
  power.Init(in.Double(), in.Double());
  // Setting a gamma makes the rasterizer evaluate it at its 256 coverage levels and round each
  // result to an integer, so no shape has to be drawn to exercise it.
  rasterizer.gamma(power);
  rGammaAlphaPowerThreshold threshold;
  threshold.Init(in.Double(), in.Double());
  rasterizer.gamma(threshold);
  rPixelSnap snap;
  snap.Init(in.Double(), in.Double());
  double x = in.Double(), y = in.Double();
  snap.transform(&x, &y);
}

void fuzz_composition(rReader& in) {
  uint8_t pixel[4] = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  // The mode is any byte, known or not, and the format one of five consecutive values starting at
  // px32RGBA.
  composition_blend_pixel(in.Byte(), uint8_t(px32RGBA + in.Byte() % 5), pixel, in.Byte(), in.Byte(), in.Byte(),
                          in.Byte(), in.Byte());
}

}  // namespace

// No result is compared here: a failure shows only as a crash or a sanitizer report. The five
// parts share one reader, so their order decides which bytes each receives, and reordering them
// changes what saved inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rReader in(data, size);
  fuzz_gradient(in);
  fuzz_distortion(in);
  fuzz_image_spans(in);
  fuzz_gammas_and_snap(in);
  fuzz_composition(in);
  return 0;
}
