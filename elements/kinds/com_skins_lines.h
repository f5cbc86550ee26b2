// The line and polygon elements (draw entries of kinds 1 and 4), and the drawing of a line
// whose end markers are fitted to its length.
//
//   ~{draw_line <entry;x1=13.3442;y1=336.1474;x2=113.1082;y2="scdx/2">}
//   ~{draw_polygon <entry;closed=yes;points=[0,0,100,0,"scdx/2",50]>}
//
// Coordinates are values (rAValue): constants written bare, expressions quoted.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "elements/model/com_skins.h"

class cHitTest;
class cRendererSurface;
struct rTCToken;

// ---- lines ----

class rObjLine : public rElementRoutines {
public:
  rObjLine() = default;

  // The coordinates in the order x1, y1, x2, y2.
  rAValue& Coordinate(int32_t index) { return mValues[size_t(index & 3)]; }
  const rAValue& Coordinate(int32_t index) const { return mValues[size_t(index & 3)]; }

  // One pair of setters per coordinate (index 0 x1, 1 y1, 2 x2, 3 y2): an expression over
  // the root resolved against the list, or a constant position. Each gives the value
  // setter's answer.
  bool SetExpression(int32_t index, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetNumber(int32_t index, rSkinObject* root, double number);

  // "~{draw_line <" + the entry head + ";x1" ... ";y2" + ">}".
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Lines are read by the tree reader itself: false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;
  // Reads the four values and draws them with line_draw_marked.
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  // Strokes between the first point moved by (dx1, dy1) and the second moved by (dx2, dy2),
  // with no marker fitting (a begin head on the first, a final head on the second): the
  // designer draws a line so while the user drags an end.
  void DrawMoved(cRendererSurface* surface, rSkinObject* root, double dx1, double dy1, double dx2, double dy2);
  void DrawMovedHit(cRendererSurface* surface, rSkinObject* root, double dx1, double dy1, double dx2, double dy2,
                    cHitTest* hit);

  // Draws the line between two given points instead of its own, as Draw draws it (the
  // routing line of a placed callout, a line tool dragged on a composition).
  void DrawBetween(cRendererSurface* surface, cHitTest* hit, double x1, double y1, double x2, double y2);

  // The four coordinates as they read now.
  std::array<double, 4> Points();

private:
  std::array<rAValue, 4> mValues;
};

// The element of a line entry; null for an entry of another kind and for none.
rObjLine* line_of_entry(const rDrawEntry* entry);

// Reads the properties x1, y1, x2 and y2 of a draw_line entry into the line; raises
// "PE1" to "PE8" for a failing setter and "PE9" when not all four were given.
void line_read_properties(rObjLine& line, const rTCToken* token, rSkinObject* root, const cDrawEntries* list);

// ---- polygons ----

struct rPolygonPoint {
  double x = 0;
  double y = 0;
};

class rObjPolygon : public rElementRoutines {
public:
  rObjPolygon() = default;

  // Releases the points and makes count new ones, each coordinate empty (reading 0); false,
  // with no points, when count is negative or memory is short.
  bool SetCount(int32_t count);
  int32_t Count() const { return int32_t(mValues.size() / 2); }

  // Point setters by index from 0: false outside 0..Count()-1.
  bool SetXExpression(int32_t index, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetYExpression(int32_t index, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetXNumber(int32_t index, rSkinObject* root, double number);
  bool SetYNumber(int32_t index, rSkinObject* root, double number);
  // The values of a point's x (axis 0) and y (axis 1); null outside the points.
  const rAValue* Value(int32_t index, int32_t axis) const;

  // The points as they read, computed once until the values are invalidated; null
  // without points.
  const rPolygonPoint* Points();

  // Closed polygons are filled and stroked; open ones are polylines.
  bool closed = false;

  // "~{draw_polygon <" + the entry head + ";closed=" yes or no + ";points=[" + the
  // coordinates x, y, x, y ... + "]>}": constants bare, expressions quoted, an empty
  // value as 0.
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;
  // Closed: filled and stroked as a polygon; open: stroked as a polyline. The surface
  // draws nothing below two points.
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;

private:
  rAValue* Slot(int32_t index, int32_t axis);

  std::vector<rAValue> mValues;  // x, y of each point
  std::vector<rPolygonPoint> mCache;
  bool mCacheValid = false;
};

// Reads the properties closed and points of a draw_polygon entry into the polygon; raises
// "PE60" for a closed that is no text, "PE61" for fewer than two coordinates, "PE62" when
// the points cannot be made, and "PE63" when points is missing or no list, or a point
// lacks a coordinate.
void polygon_read_properties(rObjPolygon& polygon, const rTCToken* token, rSkinObject* root,
                             const cDrawEntries* list);

// ---- lines with end markers fitted to their length ----

// A line end marker as the surface carries it: on, its scale m, and (for the plan) whether
// its shape stays.
struct rLineMarker {
  bool on = false;
  double scale = 1;
};

// How a line with markers is drawn: the points it is stroked between, and which markers
// are given the shifted arrow for this draw (and the plain arrow afterwards).
struct rMarkedLinePlan {
  bool draw = false;  // false: a step failed and nothing is drawn
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool begin_replaced = false;
  bool final_replaced = false;
};

// A marker that is on, with scale m, moves its end 6m towards the other end when the line
// is at least that long; a shorter line keeps its end and draws the marker as the arrow
// shifted by 6 (so that its tip stays on the end). The final end is measured against the
// begin end as moved. A move along a line of length 0 (or of no finite length) fails.
rMarkedLinePlan line_marked_plan(const rLineMarker& begin, const rLineMarker& final_marker, double x1, double y1,
                                 double x2, double y2);

// One vertex of a marker shape: command (0 move, 1 line, 4 close) and the point as
// (along, across) in the marker's frame.
struct rMarkerVertex {
  uint8_t command = 0;
  double along = 0;
  double across = 0;
};

// The arrow a fitted marker is drawn with: move to (s - 6, 0), line to (s + 2, -3), to
// (s, 0), to (s + 2, 3), close; every coordinate times m. s is the shift.
std::array<rMarkerVertex, 5> line_marker_arrow(double shift, double m);

// Strokes the line with the surface's pen, its end markers fitted as line_marked_plan
// says, the begin head on the first end and the final head on the second: a marker replaced for this draw is given line_marker_arrow(6, m) and afterwards
// line_marker_arrow(0, m). When the plan fails nothing is drawn and no marker changes.
void line_draw_marked(cRendererSurface& surface, cHitTest* hit, double x1, double y1, double x2, double y2);
