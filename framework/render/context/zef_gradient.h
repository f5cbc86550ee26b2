// Gradients: how a shape or a stroke is coloured by position. A gradient has a kind (the
// function that turns a point into a number), a range d1..d2 of that number, a colour
// source (a ramp of colour stops, or an image), a placement (on the drawn shape's box or
// on the whole surface, optionally fitted to it) and a matrix of its own. The drawing
// context keeps a reference to the gradient it is given and reads these fields at every
// fill, so a change shows in the next fill.
//
//   cGradientRadial gradient(0, 100);
//   gradient.AddStopARGB(0.0, 0xFFFFFFFF);  // white in the centre
//   gradient.AddStopARGB(1.0, 0xFF000080);  // navy at d2
//   const uint8_t* rgba = gradient.Color(128);  // the colour table, built on first use
//
// Coordinates reaching a gradient function are AGG's gradient subpixels (1/16 unit); the
// function objects of each kind are in zef_agg_extensions.h, and zef_gradient_agg.h picks
// the one of a gradient.
//
// Values from documents never make a gradient crash: offsets outside 0..1 add no stop,
// colour indices beyond the table answer null, and a colour table, contour map or image
// tile beyond its bound is not built, so the fill paints nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_agg_forward.h"
#include "framework/core/zef_base.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_text.h"

class cArrayIterator;
class cBitmap;
class rGradientContour;
class rGradientImage;
struct rGradientColorFunction;
struct rSVGGradient;

// The kinds as the drawing context records them. No gradient class answers the two
// Gouraud kinds.
enum eGradientKind : uint8_t {
  GRADIENT_NONE = 0,
  GRADIENT_LINEAR_X = 1,
  GRADIENT_LINEAR_Y = 2,
  GRADIENT_RADIAL = 3,
  GRADIENT_CONIC = 4,
  GRADIENT_CONIC_ANGLE = 5,
  GRADIENT_DIAMOND = 6,
  GRADIENT_XY = 7,
  GRADIENT_XY_SQRT = 8,
  GRADIENT_RADIAL_FOCUS = 9,
  GRADIENT_CONTOUR = 10,
  GRADIENT_AUTO_CONTOUR = 11,
  GRADIENT_BITMAP = 12,
  GRADIENT_GOURAUD_RECTANGLES = 13,
  GRADIENT_GOURAUD_TRIANGLES = 14,
};

// What a gradient shows beyond d1..d2.
enum eGradientPattern : uint8_t {
  GRADIENT_PAD = 0,  // the end colours
  GRADIENT_REPEAT = 1,
  GRADIENT_REFLECT = 2,
};

// The kind of a gradient object: the first of the kinds' classes (in the order of
// eGradientKind, the auto-contour before the contour it derives from) that it answers;
// GRADIENT_NONE for null and for anything else.
uint8_t gradient_kind(const cBase* object);

// ---- colour stops ----

struct rColorStop {
  double offset;     // 0..1
  uint8_t color[4];  // R, G, B, A
};

// The colour stops of a ramp, kept sorted by offset: offsets closer than 1/1000 count as
// equal and keep the order in which they were added.
class cColorRamp : public cArray {
  ZEF_KIND(cColorRamp, cArray)

public:
  cColorRamp();

  rColorStop* Stop(int32_t index) const { return static_cast<rColorStop*>(Item(index)); }
  // Appends a stop and sorts the list again; null when the list cannot grow.
  rColorStop* AddSorted(double offset, const uint8_t color[4]);

protected:
  cArray* NewEmptyCopy() const override;
};

// ---- gradients ----

class cGradient : public cBase {
  ZEF_KIND(cGradient, cBase)

public:
  ~cGradient() override;
  cGradient(const cGradient&) = delete;
  cGradient& operator=(const cGradient&) = delete;

  // Removes every colour stop (ramp kinds).
  virtual void ClearStops() {}
  // The gradient's own matrix, changed by the matrix_* routine of each (the matrix acts
  // first, the new step after it), and answered.
  virtual rAffineMatrix& Translate(double dx, double dy);
  // Degrees; about the origin here, about the centre of their extent for the linear,
  // contour and image kinds.
  virtual rAffineMatrix& Rotate(double angle);
  virtual rAffineMatrix& Scale(double sx, double sy);
  // Radians.
  virtual rAffineMatrix& Skew(double ax, double ay);
  // The opacity given to stops added afterwards (ramp kinds) or to the image (bitmap).
  virtual void SetAlpha(uint8_t alpha) { mAlpha = alpha; }
  // Store the absolute value.
  virtual void SetD1(double value);
  virtual void SetD2(double value);
  // The number of colour table entries, at least 2 (ramp kinds).
  virtual void SetColorCount(uint32_t) {}
  virtual uint32_t ColorCount() const { return 0; }
  // Entry index of the colour table as 4 bytes R, G, B, A; null beyond the table and for
  // kinds without one.
  virtual const uint8_t* Color(uint32_t) { return nullptr; }
  // The colour function a span generator picks from; null when there is none.
  virtual const rGradientColorFunction* ColorTable() { return nullptr; }
  // The size that fit-to scales to the reference box: d2 unless the kind has its own.
  virtual double ExtentX() const { return mD2; }
  virtual double ExtentY() const { return mD2; }

  rAffineMatrix* Matrix() { return &mMatrix; }
  const rAffineMatrix& GetMatrix() const { return mMatrix; }
  uint8_t Alpha() const { return mAlpha; }
  // true: placed on the reference box of the drawn shape; false: on the whole surface.
  void SetTieTo(bool on) { mTieTo = on; }
  bool TieTo() const { return mTieTo; }
  // true: the extent is scaled to the reference box.
  void SetFitTo(bool on) { mFitTo = on; }
  bool FitTo() const { return mFitTo; }
  // A fixed reference box (x1 = x, y1 = y, x2 = x + width, y2 = y + height) when on; off
  // only forgets that there is one.
  void SetBounds(bool on, double x, double y, double width, double height);
  bool HasBounds() const { return mHasBounds; }
  // False, writing nothing, without a fixed box.
  bool GetBounds(double& x1, double& y1, double& x2, double& y2) const;
  // Puts back exactly the box GetBounds gave (its corners), or none when on is false: a
  // drawing that fits the gradient to a box of its own for a while restores it so, since
  // SetBounds takes a size, from which the far corner does not always come back the same.
  void RestoreBounds(bool on, double x1, double y1, double x2, double y2);
  // eGradientPattern; other values are kept and drawn as padding.
  void SetPattern(uint8_t pattern) { mPattern = pattern; }
  uint8_t Pattern() const { return mPattern; }
  double D1() const { return mD1; }
  double D2() const { return mD2; }
  // Only a drawable gradient (one made by a kind's constructor) is accepted as a fill or a
  // stroke.
  bool IsDrawable() const { return mDrawable; }

protected:
  cGradient() = default;
  void SetDrawable() { mDrawable = true; }
  // A rotation about (cx, cy): there and back around the turn about the origin.
  rAffineMatrix& RotateAbout(double angle, double cx, double cy);

private:
  rAffineMatrix mMatrix = affine_identity();
  uint8_t mAlpha = 255;
  bool mTieTo = true;
  bool mFitTo = true;
  bool mHasBounds = false;
  rRectD mBounds = {};
  uint8_t mPattern = GRADIENT_PAD;
  double mD1 = 0;
  double mD2 = 100;
  bool mDrawable = false;
};

// Fits a gradient to a box while the object lives (a text block drawn with the text gradient
// mode GROUP) and then puts back exactly the box it had, or none. Null does nothing.
class cGradientBoxKeeper {
public:
  cGradientBoxKeeper(cGradient* gradient, double x, double y, double width, double height) : mGradient(gradient) {
    if (!mGradient) return;
    mHad = mGradient->GetBounds(mX1, mY1, mX2, mY2);
    mGradient->SetBounds(true, x, y, width, height);
  }
  ~cGradientBoxKeeper() {
    if (mGradient) mGradient->RestoreBounds(mHad, mX1, mY1, mX2, mY2);
  }
  cGradientBoxKeeper(const cGradientBoxKeeper&) = delete;
  cGradientBoxKeeper& operator=(const cGradientBoxKeeper&) = delete;

private:
  cGradient* mGradient;
  bool mHad = false;
  double mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
};

// Colour tables above this many entries are not built: such a ramp paints nothing.
inline constexpr uint32_t cnGradientMaxColors = uint32_t(1) << 20;

// How a colour ramp's table is made from its stops.
enum eRampTable : uint8_t {
  // As AGG's gradient_lut: entries up to uround(offset x size) of the first stop take its
  // colour, then linearly from each stop to the next, the last stop's colour to the end; of
  // stops at exactly the same offset only the first counts.
  RAMP_TABLE_AGG = 0,
  // As SVG defines a gradient's colours: entry i is the colour at i / (size - 1), so the
  // first and last entries are the first and last stops' colours exactly; stops at the same
  // offset make a hard edge (the later stop from the offset on).
  RAMP_TABLE_SVG = 1,
};

// A gradient coloured by a ramp of colour stops, through a colour table of a size set at
// run time that is built on first use and dropped whenever the stops, the size or the
// table rule change (eRampTable; AGG's by default). With fewer than two stops at distinct
// offsets under AGG's rule, or fewer than two stops under SVG's, the whole table is the one
// stop's colour, or transparent black without any.
class cGradientColorRamp : public cGradient {
  ZEF_KIND(cGradientColorRamp, cGradient)

public:
  // A ramp (not drawable: the kinds are) with a table of entries entries (at least 2).
  explicit cGradientColorRamp(uint32_t entries = 256);
  ~cGradientColorRamp() override;

  void ClearStops() override;
  void SetColorCount(uint32_t n) override;
  uint32_t ColorCount() const override { return mMaxColors; }
  const uint8_t* Color(uint32_t index) override;
  const rGradientColorFunction* ColorTable() override;

  // Adds a stop at the offset (0..1) with the colour R, G, B, A, its alpha first
  // multiplied by the gradient's alpha when that is below 255. An offset outside 0..1 (or
  // not a number) adds nothing.
  virtual void AddStop(const uint8_t color[4], double offset);
  void AddStopARGB(double offset, uint32_t argb);
  void AddStopRGB(double offset, uint32_t rgb, uint8_t alpha);
  void AddStopRGBA(double offset, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

  // Walk the sorted stops; null after the last.
  const rColorStop* FirstStop();
  const rColorStop* NextStop();
  const cColorRamp& Stops() const { return *mStops; }

  // Builds the colour table afresh; false when it cannot be had (a size beyond
  // cnGradientMaxColors or no memory), leaving none.
  bool BuildTable();
  void SetTableRule(uint8_t rule);
  uint8_t TableRule() const { return mTableRule; }

private:
  struct rTable;
  void DropTable();

  std::unique_ptr<cColorRamp> mStops;
  std::unique_ptr<cArrayIterator> mIterator;
  uint32_t mMaxColors;
  uint8_t mTableRule = RAMP_TABLE_AGG;
  std::unique_ptr<rTable> mTable;
};

// The ramp kinds: each made with d1 and d2, 256 table entries, drawable.

// The x coordinate: d1 and d2 are where the ramp starts and ends along x.
class cGradientLinearX : public cGradientColorRamp {
  ZEF_KIND(cGradientLinearX, cGradientColorRamp)
public:
  explicit cGradientLinearX(double d1 = 0, double d2 = 100);
  // About (d2/2, d2/2).
  rAffineMatrix& Rotate(double angle) override;
};

// The y coordinate.
class cGradientLinearY : public cGradientColorRamp {
  ZEF_KIND(cGradientLinearY, cGradientColorRamp)
public:
  explicit cGradientLinearY(double d1 = 0, double d2 = 100);
  // About (d2/2, d2/2).
  rAffineMatrix& Rotate(double angle) override;
};

// The distance from the box centre.
class cGradientRadial : public cGradientColorRamp {
  ZEF_KIND(cGradientRadial, cGradientColorRamp)
public:
  explicit cGradientRadial(double d1 = 0, double d2 = 100);
};

// The angle from the x axis either way: d2 at the half turn.
class cGradientConic : public cGradientColorRamp {
  ZEF_KIND(cGradientConic, cGradientColorRamp)
public:
  explicit cGradientConic(double d1 = 0, double d2 = 100);
};

// The angle over the full turn: d2 just below a full turn.
class cGradientConicAngle : public cGradientColorRamp {
  ZEF_KIND(cGradientConicAngle, cGradientColorRamp)
public:
  explicit cGradientConicAngle(double d1 = 0, double d2 = 100);
};

// The larger of |x| and |y|.
class cGradientDiamond : public cGradientColorRamp {
  ZEF_KIND(cGradientDiamond, cGradientColorRamp)
public:
  explicit cGradientDiamond(double d1 = 0, double d2 = 100);
};

// |x| |y| / d2.
class cGradientXY : public cGradientColorRamp {
  ZEF_KIND(cGradientXY, cGradientColorRamp)
public:
  explicit cGradientXY(double d1 = 0, double d2 = 100);
};

// The geometric mean of |x| and |y|.
class cGradientSqrtXY : public cGradientColorRamp {
  ZEF_KIND(cGradientSqrtXY, cGradientColorRamp)
public:
  explicit cGradientSqrtXY(double d1 = 0, double d2 = 100);
};

// Radial with a focal point: 0 at the focus, the radius on the circle. Variant 0 keeps
// the focus inside the circle (the inside-focus formula); variant 1 is AGG's
// gradient_radial_focus.
class cGradientRadialFocus : public cGradientColorRamp {
  ZEF_KIND(cGradientRadialFocus, cGradientColorRamp)
public:
  cGradientRadialFocus(double radius, double focus_x, double focus_y, uint8_t variant);

  double Radius() const { return mRadius; }
  double FocusX() const { return mFocusX; }
  double FocusY() const { return mFocusY; }
  uint8_t Variant() const { return mVariant; }
  void SetFocusX(double x) { mFocusX = x; }
  void SetFocusY(double y) { mFocusY = y; }

private:
  double mRadius;
  double mFocusX;
  double mFocusY;
  uint8_t mVariant;
};

// The distance from a path's outline, read from a contour map made beforehand (frame 10
// around the path's box). Its d1 and d2 go to the map's gradient too.
class cGradientContour : public cGradientColorRamp {
  ZEF_KIND(cGradientContour, cGradientColorRamp)
public:
  explicit cGradientContour(double d1 = 0, double d2 = 100);
  ~cGradientContour() override;

  void SetD1(double value) override;
  void SetD2(double value) override;
  // About the centre of the map.
  rAffineMatrix& Rotate(double angle) override;
  // The map's size.
  double ExtentX() const override;
  double ExtentY() const override;

  // Makes the contour map of the outline of a cPath; false (the old map kept) for null,
  // anything else than a cPath, or a path whose map cannot be made (see
  // rGradientContour::Create).
  bool ContourFromPath(const cBase* path);
  bool ContourFromPathStorage(agg::path_storage& path);
  rGradientContour* Contour() const { return mContour.get(); }

private:
  std::unique_ptr<rGradientContour> mContour;
};

// The contour kind whose map the drawing rebuilds from each path it fills; no frame.
class cGradientAutoContour : public cGradientContour {
  ZEF_KIND(cGradientAutoContour, cGradientContour)
public:
  explicit cGradientAutoContour(double d1 = 0, double d2 = 100);
};

// Colours from an image repeated in both directions instead of a ramp; d1, d2 and the
// pattern play no part.
class cGradientBitmap : public cGradient {
  ZEF_KIND(cGradientBitmap, cGradient)
public:
  // No image: every point is transparent black.
  cGradientBitmap();
  ~cGradientBitmap() override;

  // Also the image's alpha.
  void SetAlpha(uint8_t alpha) override;
  // About the centre of the bitmap.
  rAffineMatrix& Rotate(double angle) override;
  uint32_t ColorCount() const override { return 1; }
  // The colour looked up last.
  const uint8_t* Color(uint32_t index) override;
  const rGradientColorFunction* ColorTable() override;
  // The bitmap's size.
  double ExtentX() const override { return mWidth; }
  double ExtentY() const override { return mHeight; }

  // Copies the bitmap into the image's tile (R, G, B from the pixel, A from it in the
  // 32-bit formats, else 255); with pattern 2 (reflect) the tile is twice as wide and high
  // and holds the bitmap mirrored to the right, below and both, so that its repetition
  // reflects the image at every edge. False, changing nothing, for a null bitmap, one not
  // opened, or a tile that cannot be had.
  bool SetBitmap(cBitmap* bitmap, uint8_t pattern);
  rGradientImage* Image() const { return mImage.get(); }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }

private:
  std::unique_ptr<rGradientImage> mImage;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

// ---- SVG gradients ----

// Entries of the colour table of an SVG gradient.
inline constexpr uint32_t cnSvgRampColors = 1024;

// The colour ramp of an SVG gradient (cnSvgRampColors entries by SVG's rule), filled from
// its stops with each offset raised to the largest before it, as SVG asks; made on the
// first call and kept by the gradient record (which frees it with the image); null when it
// cannot be made.
cGradientColorRamp* svg_gradient_ramp(rSVGGradient& gradient);
