// The circle and rectangle elements (draw entries of kinds 2 and 3): a circle, an ellipse
// or a part of one (arc, pie, chord), and a rectangle by position and size or by two
// corners, with one radius for all corners or a pair for each, both turned about their
// centre by an angle.
//
//   ~{draw_circle <entry;x=50;y=50;r=20;ellipse=yes;rh=10;angle=0;partial=PIE;start=0;sweep=90>}
//   ~{draw_rectangle <entry;x=10;y=10;dx=80;dy=40;cr=5;indc=no>}
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class cHitTest;
class cPath;
class cRendererSurface;
struct rTCToken;

// ---- circles ----

// A circle's box: its centre, its radius r as the width, an ellipse's second radius rh as
// the height, and the angle it is turned by about its centre.
inline constexpr rPlaceKey cnCircleKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE11", "PE12"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE13", "PE14"},
    {PLACE_WIDTH, "r", VALUE_USE_SIZE, "PE15", "PE16"},
    {PLACE_HEIGHT, "rh", VALUE_USE_SIZE, "PE17", "PE18"},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "PE17b", "PE18b"},
};

class rObjCircle : public rElementRoutines {
public:
  rObjCircle();
  ~rObjCircle() override;

  // Start and sweep: a text makes an expression (always true), a number a constant size.
  bool SetStart(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetStartNumber(rSkinObject* root, double number);
  bool SetSweep(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetSweepNumber(rSkinObject* root, double number);

  // The current values; RY is rh for an ellipse, else r; start and sweep read 0 when absent.
  double X() { return box.Get(PLACE_X); }
  double Y() { return box.Get(PLACE_Y); }
  double R() { return box.Get(PLACE_WIDTH); }
  double RY() { return box.Get(ellipse ? PLACE_HEIGHT : PLACE_WIDTH); }
  double Angle() { return box.Get(PLACE_ANGLE); }
  double Start();
  double Sweep();

  // Created on first use.
  rAValue& StartValue();
  rAValue& SweepValue();
  bool HasStart() const { return start != nullptr; }
  bool HasSweep() const { return sweep != nullptr; }

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Circles are read by the tree reader itself: false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  // The designer's drag preview: unturned, with the deltas added, no hit test.
  void DrawPreview(cRendererSurface* surface, rSkinObject* root, double dx, double dy, double dw, double dh,
                   double dstart, double dsweep);
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;

  // The full circle as the root's circles_as_paths draws it: a move to (x - r, y), an arc
  // of radius r with the large-arc and sweep flags on to (x + r, y), the same arc back,
  // closed. Kept, and built again when x, y or r changed.
  cPath& CirclePath(double x, double y, double r);

  rPlaceBox box{cnCircleKeys};
  uint8_t ellipse = 0;
  uint8_t partial = 0;
  uint8_t partial_kind = 0;  // eArcKind

private:
  void Shape(cRendererSurface& surface, cHitTest* hit, double cx, double cy, double rx, double ry, double a1,
             double a2) const;

  std::unique_ptr<rAValue> start, sweep;
  std::unique_ptr<cPath> mPath;
  double mPathX = 0, mPathY = 0, mPathR = 0;
};

// Sets the root's circles_as_paths while it lives and gives back what it held, also when
// the drawing inside raises. The caller holds the root's lock, so that the canvas's render
// threads, which draw under it, never see the flag. Nothing without a root.
class cCirclesAsPaths {
public:
  explicit cCirclesAsPaths(rSkinObject* root);
  ~cCirclesAsPaths();
  cCirclesAsPaths(const cCirclesAsPaths&) = delete;
  cCirclesAsPaths& operator=(const cCirclesAsPaths&) = delete;

private:
  rSkinObject* mRoot;
  uint8_t mKept = 0;
};

// ---- rectangles ----

// The corners of a rectangle in the order of its fields and text form.
enum eRectCorner : uint8_t {
  CORNER_XTL = 0,
  CORNER_YTL,
  CORNER_XTR,
  CORNER_YTR,
  CORNER_XBL,
  CORNER_YBL,
  CORNER_XBR,
  CORNER_YBR,
};

// A rectangle's box by position and size (x, y, dx, dy) with the angle it is turned by
// about its centre; the same fields hold its two corners in the corner form below.
inline constexpr rPlaceKey cnRectangleKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE27", "PE28"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE31", "PE32"},
    {PLACE_WIDTH, "dx", VALUE_USE_SIZE, "PE35", "PE36"},
    {PLACE_HEIGHT, "dy", VALUE_USE_SIZE, "PE39", "PE40"},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "PE41", "PE42"},
};
// The corner form: x1, y1 in the position fields, x2, y2 in the size fields (and read as
// sizes, as they always were).
inline constexpr rPlaceKey cnRectangleCornerKeys[] = {
    {PLACE_X, "x1", VALUE_USE_POSITION, "PE25", "PE26"},
    {PLACE_Y, "y1", VALUE_USE_POSITION, "PE29", "PE30"},
    {PLACE_WIDTH, "x2", VALUE_USE_SIZE, "PE33", "PE34"},
    {PLACE_HEIGHT, "y2", VALUE_USE_SIZE, "PE37", "PE38"},
};

class rObjRectangle : public rElementRoutines {
public:
  rObjRectangle() = default;

  // cr and the corner radii: a text makes an expression, a number a constant size.
  bool SetCR(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCRNumber(rSkinObject* root, double number);
  // One corner radius (eRectCorner), created on first set.
  bool SetCorner(uint8_t corner, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCornerNumber(uint8_t corner, rSkinObject* root, double number);

  double CR();
  double Angle() { return box.Get(PLACE_ANGLE); }
  // A corner radius, 0 when absent.
  double Corner(uint8_t corner);
  bool HasCorner(uint8_t corner) const { return corners[corner & 7] != nullptr; }

  rAValue& CRValue() { return cr; }
  rAValue& CornerValue(uint8_t corner);

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  // The designer's drag preview: unturned; every corner radius, cr, the position and the
  // size with their deltas (corner deltas in eRectCorner order).
  void DrawPreview(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const std::array<double, 8>& dcorners,
                   double dcr, double dx, double dy, double dw, double dh);
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;
  // The rectangle between two given corners in the element's corner shape (its corner
  // pairs with indc, else its radius cr when above 0, else square), unturned: a rectangle
  // tool dragged on a composition.
  void DrawBetween(cRendererSurface* surface, cHitTest* hit, double x1, double y1, double x2, double y2);

  rPlaceBox box{cnRectangleKeys};
  uint8_t size_form = 0;  // 1: x, y, dx, dy; 0: x1, y1, x2, y2
  uint8_t indc = 0;       // each corner its own radii

private:
  // c: x, y, width, height with by_size, else the corners x1, y1, x2, y2.
  void Shape(cRendererSurface& surface, cHitTest* hit, const std::array<double, 4>& c, bool by_size, double radius,
             const std::array<double, 8>& k) const;
  std::array<double, 8> Corners();
  // The position and size fields as they read now.
  std::array<double, 4> Coordinates();

  rAValue cr;
  std::array<std::unique_ptr<rAValue>, 8> corners;
};

// The element of a circle (rectangle) entry; null for an entry of another kind and for none.
rObjCircle* circle_of_entry(const rDrawEntry* entry);
rObjRectangle* rectangle_of_entry(const rDrawEntry* entry);

// Read the properties of a draw_circle (draw_rectangle) entry into the element, with the
// defaults and end checks; raise the element's tags.
void circle_read_properties(rObjCircle& circle, const rTCToken* token, rSkinObject* root, const cDrawEntries* list);
void rectangle_read_properties(rObjRectangle& rectangle, const rTCToken* token, rSkinObject* root,
                               const cDrawEntries* list);
