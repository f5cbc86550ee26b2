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

class cHitTest;
class cRendererSurface;
struct rTCToken;

// ---- circles ----

class rObjCircle : public rElementRoutines {
public:
  rObjCircle() = default;

  // Text setters make an expression (always true); number setters a constant: x and y as
  // positions, the rest as sizes.
  bool SetX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetXNumber(rSkinObject* root, double number);
  bool SetY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetYNumber(rSkinObject* root, double number);
  bool SetR(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetRNumber(rSkinObject* root, double number);
  bool SetRH(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetRHNumber(rSkinObject* root, double number);
  bool SetAngle(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetAngleNumber(rSkinObject* root, double number);
  bool SetStart(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetStartNumber(rSkinObject* root, double number);
  bool SetSweep(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetSweepNumber(rSkinObject* root, double number);

  // The current values; RY is rh for an ellipse, else r; start and sweep read 0 when absent.
  double X();
  double Y();
  double R();
  double RY();
  double Angle();
  double Start();
  double Sweep();

  rAValue& XValue() { return x; }
  rAValue& YValue() { return y; }
  rAValue& RValue() { return r; }
  rAValue& RHValue() { return rh; }
  rAValue& AngleValue() { return angle; }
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

  uint8_t ellipse = 0;
  uint8_t partial = 0;
  uint8_t partial_kind = 0;  // eArcKind

private:
  void Shape(cRendererSurface& surface, cHitTest* hit, double cx, double cy, double rx, double ry, double a1,
             double a2) const;

  rAValue x, y, r, rh, angle;
  std::unique_ptr<rAValue> start, sweep;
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

class rObjRectangle : public rElementRoutines {
public:
  rObjRectangle() = default;

  // x / x1, y / y1 positions; dx / x2, dy / y2, cr, angle and the corner radii sizes.
  bool SetX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetXNumber(rSkinObject* root, double number);
  bool SetY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetYNumber(rSkinObject* root, double number);
  bool SetDX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetDXNumber(rSkinObject* root, double number);
  bool SetDY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetDYNumber(rSkinObject* root, double number);
  bool SetCR(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCRNumber(rSkinObject* root, double number);
  bool SetAngle(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetAngleNumber(rSkinObject* root, double number);
  // One corner radius (eRectCorner), created on first set.
  bool SetCorner(uint8_t corner, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetCornerNumber(uint8_t corner, rSkinObject* root, double number);

  double CR();
  double Angle();
  // A corner radius, 0 when absent.
  double Corner(uint8_t corner);
  bool HasCorner(uint8_t corner) const { return corners[corner & 7] != nullptr; }

  // The coordinates in the order x (x1), y (y1), dx (x2), dy (y2).
  rAValue& Coordinate(int32_t index) { return coords[size_t(index & 3)]; }
  rAValue& CRValue() { return cr; }
  rAValue& AngleValue() { return angle; }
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

  uint8_t size_form = 0;  // 1: x, y, dx, dy; 0: x1, y1, x2, y2
  uint8_t indc = 0;       // each corner its own radii

private:
  void Shape(cRendererSurface& surface, cHitTest* hit, const std::array<double, 4>& c, double radius,
             const std::array<double, 8>& k) const;

  std::array<rAValue, 4> coords;
  rAValue cr, angle;
  std::array<std::unique_ptr<rAValue>, 8> corners;
};

// Read the properties of a draw_circle (draw_rectangle) entry into the element, with the
// defaults and end checks; raise the element's tags.
void circle_read_properties(rObjCircle& circle, const rTCToken* token, rSkinObject* root, const cDrawEntries* list);
void rectangle_read_properties(rObjRectangle& rectangle, const rTCToken* token, rSkinObject* root,
                               const cDrawEntries* list);
