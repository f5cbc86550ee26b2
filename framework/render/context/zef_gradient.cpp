/*
 * Turns colour stops or a bitmap into the colours a fill looks up, and keeps each gradient's
 * range, box and matrix. Stops enter a sorted list through AddStop; the next Color or ColorTable
 * call runs BuildTable, which expands them into a table by AGG's or SVG's rule. Changing the
 * stops, the size or the rule drops that table, so pointers taken from it end there. The bitmap
 * kind copies pixels into a repeatable tile instead, and svg_gradient_ramp feeds an SVG record's
 * stops through the same ramp.
 */
#include "framework/render/context/zef_gradient.h"

#include <agg_gradient_lut.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/vector/zef_svg.h"

namespace {

// Trunc(A/255 x alpha/255 x 255 + 0.5): a stop's or a pixel's alpha under the gradient's.
uint8_t scaled_alpha(uint8_t a, uint8_t alpha) { return uint8_t(a / 255.0 * (alpha / 255.0) * 255 + 0.5); }

}  // namespace

uint8_t gradient_kind(const cBase* object) {
  if (!object) return GRADIENT_NONE;
  const struct {
    int32_t id;
    uint8_t kind;
  } kinds[] = {
      {cGradientLinearX::TypeId(), GRADIENT_LINEAR_X},
      {cGradientLinearY::TypeId(), GRADIENT_LINEAR_Y},
      {cGradientRadial::TypeId(), GRADIENT_RADIAL},
      {cGradientConic::TypeId(), GRADIENT_CONIC},
      {cGradientConicAngle::TypeId(), GRADIENT_CONIC_ANGLE},
      {cGradientDiamond::TypeId(), GRADIENT_DIAMOND},
      {cGradientXY::TypeId(), GRADIENT_XY},
      {cGradientSqrtXY::TypeId(), GRADIENT_XY_SQRT},
      {cGradientRadialFocus::TypeId(), GRADIENT_RADIAL_FOCUS},
      // An auto-contour answers the contour's identity too.
      {cGradientAutoContour::TypeId(), GRADIENT_AUTO_CONTOUR},
      {cGradientContour::TypeId(), GRADIENT_CONTOUR},
      {cGradientBitmap::TypeId(), GRADIENT_BITMAP},
  };
  for (const auto& k : kinds) {
    if (object->Identify(k.id)) return k.kind;
  }
  // A bare cGradientColorRamp, such as svg_gradient_ramp makes, matches no entry and ends here;
  // gradient_function_visit then answers false for it.
  return GRADIENT_NONE;
}

// ---- colour stops ----

cColorRamp::cColorRamp() : cArray(static_cast<int32_t>(sizeof(rColorStop)), 5, ARRAY_PLAIN) {}

rColorStop* cColorRamp::AddSorted(double offset, const uint8_t color[4]) {
  auto* stop = static_cast<rColorStop*>(Append(1));
  if (!stop) return nullptr;
  stop->offset = offset;
  std::copy(color, color + 4, stop->color);
  // Offsets closer than 1/1000 compare equal; the insertion sort keeps their order.
  SortInsertion([](const void* a, const void* b) {
    // The cast cuts toward zero: 0.2504 against 0.25 gives 0.4, hence 0 (equal), while 0.253
    // against 0.25 gives 3. BuildTable therefore sorts again by the exact offset.
    return int32_t(1000 * static_cast<const rColorStop*>(a)->offset - 1000 * static_cast<const rColorStop*>(b)->offset);
  });
  return stop;
}

cArray* cColorRamp::NewEmptyCopy() const { return new (std::nothrow) cColorRamp(); }

// ---- cGradient ----

cGradient::~cGradient() = default;

rAffineMatrix& cGradient::Translate(double dx, double dy) { return matrix_translate(mMatrix, dx, dy); }
rAffineMatrix& cGradient::Rotate(double angle) { return matrix_rotate(mMatrix, angle); }
rAffineMatrix& cGradient::Scale(double sx, double sy) { return matrix_scale(mMatrix, sx, sy); }
rAffineMatrix& cGradient::Skew(double ax, double ay) { return matrix_skew(mMatrix, ax, ay); }

// Calls the matrix_* routines rather than the virtual Rotate, because the overrides of Rotate call
// this method and would recurse without end. A half turn about (50, 50) takes (100, 50) to (50,
// 0), then (-50, 0), then (0, 50).
rAffineMatrix& cGradient::RotateAbout(double angle, double cx, double cy) {
  matrix_translate(mMatrix, -cx, -cy);
  matrix_rotate(mMatrix, angle);
  return matrix_translate(mMatrix, cx, cy);
}

void cGradient::SetD1(double value) { mD1 = std::fabs(value); }
void cGradient::SetD2(double value) { mD2 = std::fabs(value); }

void cGradient::SetBounds(bool on, double x, double y, double width, double height) {
  mHasBounds = on;
  if (!on) return;
  mBounds.x1 = x;
  mBounds.y1 = y;
  mBounds.x2 = x + width;
  mBounds.y2 = y + height;
}

void cGradient::RestoreBounds(bool on, double x1, double y1, double x2, double y2) {
  mHasBounds = on;
  if (on) mBounds = rRectD{y1, x1, x2, y2};
}

bool cGradient::GetBounds(double& x1, double& y1, double& x2, double& y2) const {
  if (!mHasBounds) return false;
  x1 = mBounds.x1;
  y1 = mBounds.y1;
  x2 = mBounds.x2;
  y2 = mBounds.y2;
  return true;
}

// ---- cGradientColorRamp ----

struct cGradientColorRamp::rTable {
  std::unique_ptr<agg::rgba8[]> colors;
  // Points into colors, so the two are kept in one record and are freed together.
  rGradientColorFunction function;
};

// mStops is declared before mIterator in the class, so the list exists when the iterator is made
// on it and outlives it on destruction.
cGradientColorRamp::cGradientColorRamp(uint32_t entries)
    : mStops(std::make_unique<cColorRamp>()),
      mIterator(std::make_unique<cArrayIterator>(mStops.get())),
      mMaxColors(entries > 1 ? entries : 2) {}

// Defined here, where rTable and cArrayIterator are complete types, as the unique_ptr members need
// for their deletion.
cGradientColorRamp::~cGradientColorRamp() = default;

// Invalidates what Color and ColorTable have returned; callers have to fetch them again after any
// change that comes through here.
void cGradientColorRamp::DropTable() { mTable.reset(); }

void cGradientColorRamp::ClearStops() {
  mStops->Clear();
  mIterator->Reset(mStops.get());
  DropTable();
}

void cGradientColorRamp::SetColorCount(uint32_t n) {
  // At least 2 entries keep the divisor n - 1 in BuildTable above zero and the index check in
  // Color from wrapping round.
  mMaxColors = n > 1 ? n : 2;
  DropTable();
}

void cGradientColorRamp::SetTableRule(uint8_t rule) {
  mTableRule = rule == RAMP_TABLE_SVG ? RAMP_TABLE_SVG : RAMP_TABLE_AGG;
  DropTable();
}

const uint8_t* cGradientColorRamp::Color(uint32_t index) {
  if (index > mMaxColors - 1) return nullptr;
  if (!mTable && !BuildTable()) return nullptr;
  // The caller reads 4 bytes from here on, which relies on rgba8 holding r, g, b and a one after
  // another.
  return &mTable->colors[index].r;
}

const rGradientColorFunction* cGradientColorRamp::ColorTable() {
  if (!mTable && !BuildTable()) return nullptr;
  return &mTable->function;
}

void cGradientColorRamp::AddStop(const uint8_t color[4], double offset) {
  // Written as a negated >= so that a NaN, for which every comparison is false, is turned away
  // too.
  if (!(offset >= 0) || offset > 1) return;
  uint8_t rgba[4] = {color[0], color[1], color[2], color[3]};
  // The opacity is baked into the stop, so a later SetAlpha leaves stops already added as they
  // are. With a gradient alpha of 128, a stop alpha of 200 becomes 100 (100.39 + 0.5, cut).
  if (Alpha() < 255) rgba[3] = scaled_alpha(rgba[3], Alpha());
  mStops->AddSorted(offset, rgba);
  mIterator->Reset(mStops.get());
  DropTable();
}

void cGradientColorRamp::AddStopARGB(double offset, uint32_t argb) {
  // 0xFF000080 gives alpha 0xFF, red 0, green 0, blue 0x80; each cast keeps just the low 8 bits of
  // the shifted value.
  const uint8_t rgba[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
  AddStop(rgba, offset);
}

void cGradientColorRamp::AddStopRGB(double offset, uint32_t rgb, uint8_t alpha) {
  const uint8_t rgba[4] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha};
  AddStop(rgba, offset);
}

void cGradientColorRamp::AddStopRGBA(double offset, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t rgba[4] = {r, g, b, a};
  AddStop(rgba, offset);
}

// FirstStop and NextStop share one iterator, so two walks cannot be nested, and AddStop or
// ClearStops resets a walk under way.
const rColorStop* cGradientColorRamp::FirstStop() { return static_cast<const rColorStop*>(mIterator->First()); }
const rColorStop* cGradientColorRamp::NextStop() { return static_cast<const rColorStop*>(mIterator->Next()); }

bool cGradientColorRamp::BuildTable() {
  DropTable();
  const uint32_t n = mMaxColors;
  // SetColorCount accepts larger sizes and ColorCount reports them; the refusal comes here, at
  // each attempt to use the table.
  if (n > cnGradientMaxColors) return false;
  auto table = std::unique_ptr<rTable>(new (std::nothrow) rTable);
  if (!table) return false;
  table->colors.reset(new (std::nothrow) agg::rgba8[n]);
  if (!table->colors) return false;
  agg::rgba8* lut = table->colors.get();

  // The stops as AGG's gradient_lut takes them: offsets clamped to 0..1, sorted by exact
  // offset, and of equal offsets only the first.
  struct rPoint {
    double offset;
    agg::rgba8 color;
  };
  std::vector<rPoint> points;
  points.reserve(size_t(mStops->Count()));
  for (int32_t i = 1; i <= mStops->Count(); ++i) {
    const rColorStop* stop = mStops->Stop(i);
    const agg::rgba8 color(stop->color[0], stop->color[1], stop->color[2], stop->color[3]);
    // With offsets held to 0..1, uround(offset * n) below is never above n, which keeps the writes
    // of the AGG rule inside the table.
    points.push_back({std::clamp(stop->offset, 0.0, 1.0), color});
  }
  // Ascending offsets are what both rules build on; out of order, end - start + 1 below would wrap
  // as an unsigned number. The sort must be stable, since the order of adding decides which of
  // several stops at one offset wins.
  std::stable_sort(points.begin(), points.end(), [](const rPoint& a, const rPoint& b) { return a.offset < b.offset; });
  if (mTableRule == RAMP_TABLE_SVG && points.size() >= 2) {
    // Entry i is the colour at t = i / (n - 1). Below the first stop its colour, from the
    // last stop on the last colour; between two stops linearly, and where stops share an
    // offset the later one takes over there.
    size_t next = 0;  // the first stop above t
    // t only grows, so next never moves back. With n = 5 and stops at 0, 0.5 (A), 0.5 (B) and 1,
    // entry 1 (t = 0.25) lies halfway from the first stop to A; at entry 2 (t = 0.5) next has
    // passed both middle stops, so a is B, f is 0 and the entry is exactly B.
    for (uint32_t i = 0; i < n; ++i) {
      const double t = double(i) / double(n - 1);
      while (next < points.size() && points[next].offset <= t) ++next;
      if (next == 0) {
        lut[i] = points.front().color;
      } else if (next == points.size()) {
        lut[i] = points.back().color;
      } else {
        const rPoint& a = points[next - 1];
        const rPoint& b = points[next];
        const double f = (t - a.offset) / (b.offset - a.offset);  // b is above t, a not: no 0 width
        // The difference is taken in double because it may be negative: from 200 to 100 at f =
        // 0.25 gives 175.
        auto mix = [f](agg::int8u u, agg::int8u v) { return agg::int8u(std::lround(u + (double(v) - u) * f)); };
        lut[i] = agg::rgba8(mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                            mix(a.color.a, b.color.a));
      }
    }
    // lut stays valid after the move: only the pointer to the record changes hands, not the array.
    table->function = {lut, n};
    mTable = std::move(table);
    return true;
  }
  points.erase(std::unique(points.begin(), points.end(),
                           [](const rPoint& a, const rPoint& b) { return a.offset == b.offset; }),
               points.end());

  if (points.size() < 2) {
    // Fewer than two distinct stops: one colour throughout, or nothing to see.
    const agg::rgba8 fill = points.empty() ? agg::rgba8(0, 0, 0, 0) : points.front().color;
    std::fill(lut, lut + n, fill);
  } else {
    unsigned start = agg::uround(points[0].offset * n);
    for (unsigned i = 0; i < start; i++) lut[i] = points[0].color;
    unsigned end = start;
    for (size_t i = 1; i < points.size(); i++) {
      // Stops at 0.25 and 0.5 with n = 256 give start 64 and end 128: entries 0 to 63 hold the
      // first colour, 64 to 127 the blend, 128 to 255 the last colour. The inner loop leaves start
      // at end, so the next pair continues without a gap.
      end = agg::uround(points[i].offset * n);
      // The length is one more than the entries written, so it is at least 1 even when two stops
      // round to the same entry. With stops at 0 and 1 and n = 256, entry 255 is about 255/257 of
      // the way to the last colour.
      agg::color_interpolator<agg::rgba8> ci(points[i - 1].color, points[i].color, end - start + 1);
      for (; start < end; ++start, ++ci) lut[start] = ci.color();
    }
    for (; end < n; end++) lut[end] = points.back().color;
  }
  table->function = {lut, n};
  mTable = std::move(table);
  return true;
}

// ---- the kinds ----

#define ZEF_RAMP_KIND(Class)                        \
  Class::Class(double d1, double d2) : cGradientColorRamp(256) { \
    SetD1(d1);                                      \
    SetD2(d2);                                      \
    SetDrawable();                                  \
  }

// Each constructor passes its range through SetD1 and SetD2, so negative arguments are stored as
// their magnitudes.
ZEF_RAMP_KIND(cGradientLinearX)
ZEF_RAMP_KIND(cGradientLinearY)
ZEF_RAMP_KIND(cGradientRadial)
ZEF_RAMP_KIND(cGradientConic)
ZEF_RAMP_KIND(cGradientConicAngle)
ZEF_RAMP_KIND(cGradientDiamond)
ZEF_RAMP_KIND(cGradientXY)
ZEF_RAMP_KIND(cGradientSqrtXY)

#undef ZEF_RAMP_KIND

// The linear kinds turn about the middle of their d2 x d2 extent, about (d2/2, d2/2).
rAffineMatrix& cGradientLinearX::Rotate(double angle) { return RotateAbout(angle, D2() / 2, D2() / 2); }
// The centre is read from D2 at the time of the call: with d2 = 200 it is (100, 100). A later
// SetD2 does not move a turn already in the matrix.
rAffineMatrix& cGradientLinearY::Rotate(double angle) { return RotateAbout(angle, D2() / 2, D2() / 2); }

// The radius is kept apart from the range: d1 and d2 stay at the defaults 0 and 100 until they are
// set.
cGradientRadialFocus::cGradientRadialFocus(double radius, double focus_x, double focus_y, uint8_t variant)
    : cGradientColorRamp(256), mRadius(radius), mFocusX(focus_x), mFocusY(focus_y), mVariant(variant) {
  SetDrawable();
}

cGradientContour::cGradientContour(double d1, double d2)
    : cGradientColorRamp(256), mContour(std::make_unique<rGradientContour>()) {
  // Runs this class's own override, which uses mContour, so the map object has to be made in the
  // initialiser list.
  SetD1(d1);
  SetD2(d2);
  SetDrawable();
}

cGradientContour::~cGradientContour() = default;

void cGradientContour::SetD1(double value) {
  cGradientColorRamp::SetD1(value);
  // Passes on D1() rather than value, so the map gets the absolute value just stored: -5 reaches
  // it as 5.
  mContour->SetD1(D1());
}

void cGradientContour::SetD2(double value) {
  cGradientColorRamp::SetD2(value);
  mContour->SetD2(D2());
}

rAffineMatrix& cGradientContour::Rotate(double angle) {
  // Uses the size of the map as it is now; a map made afterwards does not move the centre of a
  // turn already applied.
  return RotateAbout(angle, mContour->Width() / 2.0, mContour->Height() / 2.0);
}

double cGradientContour::ExtentX() const { return mContour->Width(); }
double cGradientContour::ExtentY() const { return mContour->Height(); }

bool cGradientContour::ContourFromPath(const cBase* path) {
  // The identity check is what makes the static_cast below valid.
  if (!path || !path->Identify(cPath::TypeId())) return false;
  return mContour->Create(static_cast<const cPath*>(path)->Vertices());
}

bool cGradientContour::ContourFromPathStorage(agg::path_storage& path) { return mContour->Create(path); }

cGradientAutoContour::cGradientAutoContour(double d1, double d2) : cGradientContour(d1, d2) {
  SetTieTo(true);
  SetFitTo(true);
  Contour()->SetFrame(0);
}

// ---- cGradientBitmap ----

cGradientBitmap::cGradientBitmap() : mImage(std::make_unique<rGradientImage>()) { SetDrawable(); }

cGradientBitmap::~cGradientBitmap() = default;

void cGradientBitmap::SetAlpha(uint8_t alpha) {
  cGradient::SetAlpha(alpha);
  // The image needs its own copy for the current tile; the one kept in the base is handed to the
  // next image by SetBitmap.
  mImage->SetAlpha(alpha);
}

// The size is the bitmap's, not that of the doubled reflect tile. Before any SetBitmap it is 0 x 0
// and the turn is about the origin.
rAffineMatrix& cGradientBitmap::Rotate(double angle) { return RotateAbout(angle, mWidth / 2.0, mHeight / 2.0); }

const uint8_t* cGradientBitmap::Color(uint32_t) { return &mImage->Color().r; }

const rGradientColorFunction* cGradientBitmap::ColorTable() { return &mImage->ColorFunction(); }

bool cGradientBitmap::SetBitmap(cBitmap* bitmap, uint8_t pattern) {
  if (!bitmap || !bitmap->IsOpened()) return false;
  const uint8_t* order = bitmap->Order();
  if (!order) return false;
  const int32_t width = bitmap->Width();
  const int32_t height = bitmap->Height();
  const bool reflect = pattern == GRADIENT_REFLECT;
  // Doubled in 64 bits, since a width of 1500000000 would overflow 32 bits; the check below then
  // refuses the 3000000000.
  const int64_t tile_width = reflect ? 2 * int64_t(width) : width;
  const int64_t tile_height = reflect ? 2 * int64_t(height) : height;
  if (tile_width > std::numeric_limits<int>::max() || tile_height > std::numeric_limits<int>::max()) return false;
  auto image = std::make_unique<rGradientImage>();
  image->SetAlpha(Alpha());
  if (!image->Create(int(tile_width), int(tile_height))) return false;

  const bool alpha = bitmap->Is32Bit();
  const int bytes = alpha ? 4 : 3;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = bitmap->ScanLine(y);
    // The tile is still a local object here, so giving up halfway leaves the gradient's present
    // image and size untouched.
    if (!source) return false;
    uint8_t* target = image->Row(y);
    for (int32_t x = 0; x < width; ++x, source += bytes, target += 4) {
      // order holds the byte position of each channel within a pixel: order[0] = 2 means that red
      // is the third byte.
      target[0] = source[order[0]];
      target[1] = source[order[1]];
      target[2] = source[order[2]];
      target[3] = alpha ? source[order[3]] : 255;
    }
  }
  if (reflect) {
    // Mirrored to the right, below, and both, so that the repeated tile reflects the image
    // at every edge.
    const int right = int(tile_width) - 1, bottom = int(tile_height) - 1;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* top = image->Row(y);
      uint8_t* top_mirror = image->Row(y);
      uint8_t* low = image->Row(bottom - y);
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = top + 4 * x;
        // With width 3, right is 5, so pixels 0, 1, 2 are copied to 5, 4, 3 and the row reads 0 1
        // 2 2 1 0. Targets lie beyond the source columns or rows, so no pixel is overwritten
        // before it is read.
        std::copy(p, p + 4, top_mirror + 4 * (right - x));
        std::copy(p, p + 4, low + 4 * x);
        std::copy(p, p + 4, low + 4 * (right - x));
      }
    }
  }
  // Frees the former image, and with it whatever Image, Color and ColorTable returned before.
  mImage = std::move(image);
  mWidth = width;
  mHeight = height;
  return true;
}

// ---- SVG gradients ----

cGradientColorRamp* svg_gradient_ramp(rSVGGradient& gradient) {
  // Once made, the ramp is answered as it is; later changes to the record's stops do not reach it.
  if (gradient.ramp) return gradient.ramp;
  auto* ramp = new (std::nothrow) cGradientColorRamp(cnSvgRampColors);
  if (!ramp) return nullptr;
  ramp->SetTableRule(RAMP_TABLE_SVG);
  // A stop's offset below one before it is raised to that one's, so the stops keep their
  // order (and an offset written again makes a hard edge).
  double largest = 0;
  for (const rSVGColorStop* stop = gradient.stops ? gradient.stops->FirstStop() : nullptr; stop;
       stop = cSVGColorStops::NextStop(stop)) {
    // Offsets 0, 0.6, 0.4, 1 become 0, 0.6, 0.6, 1. Clamping comes first because AddStop would
    // drop a stop at 1.2 instead of placing it at 1.
    largest = std::max(largest, std::clamp(stop->offset, 0.0, 1.0));
    ramp->AddStopRGBA(largest, stop->color.red, stop->color.green, stop->color.blue, stop->color.alpha);
  }
  // The record takes ownership together with the function that deletes the ramp, so callers only
  // borrow the returned pointer.
  svg_gradient_set_ramp(gradient, ramp, [](cGradientColorRamp* owned) { delete owned; });
  return ramp;
}
