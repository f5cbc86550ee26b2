// The line and polygon elements: values, text forms, readers, drawing, and lines whose
// end markers are fitted to their length.
#include "elements/kinds/com_skins_lines.h"

#include <cmath>
#include <new>
#include <string>

#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- lines ----

bool rObjLine::SetExpression(int32_t index, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  // Coordinate masks the index with 3, so an index outside 0 to 3 wraps instead of failing: 5
  // would set y1.
  return Coordinate(index).SetExpression(text, root, list);
}

bool rObjLine::SetNumber(int32_t index, rSkinObject* root, double number) {
  return Coordinate(index).SetConstant(root, number);
}

// The kind is tested before value.element is touched, because the cast to rObjLine is unchecked
// and would be wrong for an element of another kind.
rObjLine* line_of_entry(const rDrawEntry* entry) {
  if (!entry || entry->kind != DK_LINE) return nullptr;
  return static_cast<rObjLine*>(entry->value.element);
}

namespace {

// Shared by Write and line_read_properties, so the names written are the names read. The position
// in the table is also the index into mValues and must stay in the order x1, y1, x2, y2.
constexpr std::string_view cnLineNames[4] = {"x1", "y1", "x2", "y2"};

}  // namespace

void rObjLine::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(indentation);
  flow.WriteText("~{draw_line <");
  entry_head_write(flow, entry);
  for (int32_t i = 0; i < 4; ++i) value_property_write(flow, std::string(";") += cnLineNames[i], mValues[size_t(i)]);
  flow.WriteLine(">}");
}

bool rObjLine::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjLine::ResetExpressions() {
  for (rAValue& value : mValues) value.Invalidate(0);
}

void rObjLine::Reparse(rSkinObject* root, const cDrawEntries* list) {
  for (rAValue& value : mValues) value.Rebind(root, list);
}

// Each call asks the four values again. Unlike the polygon, a line keeps no cache, so
// ResetExpressions and Reparse have only the values to deal with.
std::array<double, 4> rObjLine::Points() {
  return {mValues[0].Value(), mValues[1].Value(), mValues[2].Value(), mValues[3].Value()};
}

// Walks the properties in the order given and matches each against the four names; variables and
// properties with other names are passed over. Each coordinate has its own pair of error codes,
// which reader_value receives along with the value to fill.
void line_read_properties(rObjLine& line, const rTCToken* token, rSkinObject* root, const cDrawEntries* list) {
  static constexpr std::string_view cnTags[4][2] = {{"PE1", "PE2"}, {"PE3", "PE4"}, {"PE5", "PE6"}, {"PE7", "PE8"}};
  // One bit per coordinate, bit 0 for x1 up to bit 3 for y2. The final test against 0x0F needs all
  // four, whatever order they came in.
  uint8_t seen = 0;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    for (int32_t i = 0; i < 4; ++i) {
      if (!zodizero_names_same(property->name, cnLineNames[i])) continue;
      reader_value(property, line.Coordinate(i), VALUE_USE_POSITION, uint8_t(i), seen, root, list, cnTags[i][0],
                   cnTags[i][1]);
      break;
    }
  }
  if (seen != 0x0F) reader_fail("PE9");
}

// ---- polygons ----

bool rObjPolygon::SetCount(int32_t count) {
  // Swapping with an empty vector gives the memory back, which clear() would not. It comes before
  // the check of count, so a refused count also leaves the polygon without points.
  std::vector<rAValue>().swap(mValues);
  std::vector<rPolygonPoint>().swap(mCache);
  mCacheValid = false;
  if (count < 0) return false;
  try {
    // Two values per point but one cache entry per point; Points relies on this ratio when it
    // pairs values i * 2 and i * 2 + 1 with entry i. A count of 0 succeeds and leaves both empty.
    mValues.resize(size_t(count) * 2);
    mCache.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    // The first resize may have succeeded before the second ran out of memory, so both are emptied
    // to keep the sizes in step.
    std::vector<rAValue>().swap(mValues);
    std::vector<rPolygonPoint>().swap(mCache);
    return false;
  }
  return true;
}

// Way to a writable coordinate for the four setters. Point 2, axis 1 is mValues[5].
rAValue* rObjPolygon::Slot(int32_t index, int32_t axis) {
  if (index < 0 || index >= Count()) return nullptr;
  // The caller is about to change the value through the pointer, so the cached points are dropped
  // here, even if the setter then fails.
  mCacheValid = false;
  return &mValues[size_t(index) * 2 + size_t(axis & 1)];
}

// Read-only counterpart of Slot: same index rule, but the cache stays valid because nothing can be
// changed through the result.
const rAValue* rObjPolygon::Value(int32_t index, int32_t axis) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &mValues[size_t(index) * 2 + size_t(axis & 1)];
}

bool rObjPolygon::SetXExpression(int32_t index, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  rAValue* value = Slot(index, 0);
  return value && value->SetExpression(text, root, list);
}

bool rObjPolygon::SetYExpression(int32_t index, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  rAValue* value = Slot(index, 1);
  return value && value->SetExpression(text, root, list);
}

bool rObjPolygon::SetXNumber(int32_t index, rSkinObject* root, double number) {
  rAValue* value = Slot(index, 0);
  return value && value->SetConstant(root, number);
}

bool rObjPolygon::SetYNumber(int32_t index, rSkinObject* root, double number) {
  rAValue* value = Slot(index, 1);
  return value && value->SetConstant(root, number);
}

// Evaluates the values into mCache on the first call after a change and returns the same array
// until the next one. The pointer belongs to the polygon and does not survive SetCount, which
// replaces the array.
const rPolygonPoint* rObjPolygon::Points() {
  if (mValues.empty()) return nullptr;
  if (!mCacheValid) {
    for (size_t i = 0; i < mCache.size(); ++i) {
      mCache[i].x = mValues[i * 2].Value();
      mCache[i].y = mValues[i * 2 + 1].Value();
    }
    mCacheValid = true;
  }
  return mCache.data();
}

void rObjPolygon::ResetExpressions() {
  for (rAValue& value : mValues) value.Invalidate(0);
  mCacheValid = false;
}

// Rebound values may read differently, so the cache has to go with them; otherwise Points would
// keep returning the old coordinates.
void rObjPolygon::Reparse(rSkinObject* root, const cDrawEntries* list) {
  for (rAValue& value : mValues) value.Rebind(root, list);
  mCacheValid = false;
}

void rObjPolygon::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(indentation);
  flow.WriteText("~{draw_polygon <");
  entry_head_write(flow, entry);
  std::string text = ";closed=" + bool_to_text(closed, BOOL_YES_NO) + ";points=[";
  std::string item;
  for (size_t i = 0; i < mValues.size(); ++i) {
    if (i > 0) text += ',';
    // DocumentText fills item and tells whether the value is a constant. Constants go out bare and
    // expressions quoted, which is how the reader tells a number from an expression again.
    const bool constant = mValues[i].DocumentText(item);
    if (item.empty() && constant)
      text += '0';  // a value never set reads 0
    else
      text += constant ? item : zodizero_quoted(item);
  }
  text += "]>}";
  flow.WriteLine(text);
}

// Takes closed and points in whatever order they come. The polygon is changed while reading, so a
// failure can leave it with some of its points set.
void polygon_read_properties(rObjPolygon& polygon, const rTCToken* token, rSkinObject* root,
                             const cDrawEntries* list) {
  const cTCProperties* properties = tblocks_token_properties(token);
  // Coordinates received, one byte per point: bit 0 x, bit 1 y.
  std::vector<uint8_t> received;
  // Follows the last points property: a later one that is no list cancels an earlier good one and
  // ends in PE63.
  bool have_points = false;
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    if (zodizero_names_same(property->name, "closed")) {
      bool on = false;
      if (!tblocks_property_boolean(property, on)) reader_fail("PE60");
      polygon.closed = on;
      continue;
    }
    if (!zodizero_names_same(property->name, "points")) continue;
    if (property->value.kind != TCV_LIST || !property->value.list) {
      have_points = false;
      continue;
    }
    // Integer division drops an odd last coordinate: five items make two points, and the loop
    // below stops after the fourth.
    const int32_t count = property->value.list->Count() / 2;
    if (count == 0) reader_fail("PE61");
    if (!polygon.SetCount(count)) reader_fail("PE62");
    // A repeated points property starts over, with new points from SetCount and no coordinate
    // marked as received.
    received.assign(size_t(count), 0);
    have_points = true;
    int32_t index = 0;
    // The index advances with every item, including skipped ones, so a bad item leaves a gap at
    // its own coordinate and does not shift the later ones. Item 3 is always the y of point 1.
    for (const rTCEntry* item = property->value.list->First(); item && index < count * 2;
         item = item->next, ++index) {
      const int32_t point = index / 2;
      const bool x = index % 2 == 0;
      std::string text;
      double number = 0;
      // The setters' answers are not consulted; an item of another type is skipped.
      if (tblocks_value_text(&item->value, text)) {
        if (x)
          polygon.SetXExpression(point, text, root, list);
        else
          polygon.SetYExpression(point, text, root, list);
      } else if (tblocks_value_float(&item->value, number)) {
        if (x)
          polygon.SetXNumber(point, root, number);
        else
          polygon.SetYNumber(point, root, number);
      } else {
        // The coordinate's bit stays unset, so the check after the loop raises PE63 for this
        // point.
        continue;
      }
      received[size_t(point)] = uint8_t(received[size_t(point)] | (x ? 1 : 2));
    }
  }
  if (!have_points) reader_fail("PE63");
  // 3 is both bits, x and y. The test comes after the whole list, when each point has had its
  // chance to get both.
  for (uint8_t got : received)
    if (got != 3) reader_fail("PE63");
}

// ---- lines with fitted markers ----

namespace {

// Moves (x, y) by distance towards (tx, ty); false when the two points give no direction.
bool move_towards(double& x, double& y, double tx, double ty, double length, double distance) {
  // Written as a negated comparison so that a NaN length is refused too. A zero length would
  // otherwise divide by zero below.
  if (!(length > 0) || !std::isfinite(length)) return false;
  x += (tx - x) * distance / length;
  y += (ty - y) * distance / length;
  return true;
}

}  // namespace

// Fits the begin end first, then the final end against what is left. With both markers at scale 1
// on a line from (0,0) to (10,0), the begin end moves 6 to (6,0); the remaining 4 is shorter than
// 6, so the final end stays at (10,0) and its marker is replaced.
rMarkedLinePlan line_marked_plan(const rLineMarker& begin, const rLineMarker& final_marker, double x1, double y1,
                                 double x2, double y2) {
  rMarkedLinePlan plan;
  plan.x1 = x1;
  plan.y1 = y1;
  plan.x2 = x2;
  plan.y2 = y2;
  if (begin.on) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double shift = 6 * begin.scale;
    if (length >= shift) {
      // Returning here leaves plan.draw false, which tells line_draw_marked to stroke nothing.
      if (!move_towards(plan.x1, plan.y1, x2, y2, length, shift)) return plan;
    } else {
      plan.begin_replaced = true;
    }
  }
  if (final_marker.on) {
    // Uses the moved begin point in plan, not x1 and y1. On a line of exactly 6 at scale 1 the
    // begin end lands on the final end, this length is 0, and the final marker is replaced.
    const double length = std::hypot(plan.x1 - x2, plan.y1 - y2);
    const double shift = 6 * final_marker.scale;
    if (length >= shift) {
      if (!move_towards(plan.x2, plan.y2, plan.x1, plan.y1, length, shift)) return plan;
    } else {
      plan.final_replaced = true;
    }
  }
  plan.draw = true;
  return plan;
}

// With m = 1, shift 6 gives the points (0,0), (8,-3), (6,0), (8,3), and shift 0 gives (-6,0),
// (2,-3), (0,0), (2,3): the same arrow, moved 6 along the line.
std::array<rMarkerVertex, 5> line_marker_arrow(double shift, double m) {
  return {{{0, (shift - 6) * m, 0},
           {1, (shift + 2) * m, -3 * m},
           {1, shift * m, 0},
           {1, (shift + 2) * m, 3 * m},
           {4, 0, 0}}};
}

// ---- drawing ----

void rObjLine::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjLine::DrawHit(cRendererSurface* surface, rSkinObject*, cHitTest* hit) {
  const std::array<double, 4> p = Points();
  DrawBetween(surface, hit, p[0], p[1], p[2], p[3]);
}

// line_draw_marked takes a reference, so a missing surface has to be stopped here.
void rObjLine::DrawBetween(cRendererSurface* surface, cHitTest* hit, double x1, double y1, double x2, double y2) {
  if (surface) line_draw_marked(*surface, hit, x1, y1, x2, y2);
}

void rObjLine::DrawMoved(cRendererSurface* surface, rSkinObject* root, double dx1, double dy1, double dx2,
                         double dy2) {
  DrawMovedHit(surface, root, dx1, dy1, dx2, dy2, nullptr);
}

// Adds the offsets to the coordinates only for this stroke; the stored values stay as they are.
void rObjLine::DrawMovedHit(cRendererSurface* surface, rSkinObject*, double dx1, double dy1, double dx2, double dy2,
                            cHitTest* hit) {
  if (!surface) return;
  const std::array<double, 4> p = Points();
  // Second end first, so that the heads stay at the ends line_draw_marked gives them.
  surface->Line(hit, p[2] + dx2, p[3] + dy2, p[0] + dx1, p[1] + dy1);
}

void rObjPolygon::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

// Polygon and Polyline receive the same pairs and the number of points, not of doubles: three
// points are six doubles and a count of 3.
void rObjPolygon::DrawHit(cRendererSurface* surface, rSkinObject*, cHitTest* hit) {
  const rPolygonPoint* points = Points();
  if (!surface || !points) return;
  // The surface takes the points as x, y pairs.
  std::vector<double> pairs;
  pairs.reserve(size_t(Count()) * 2);
  for (int32_t i = 0; i < Count(); ++i) pairs.insert(pairs.end(), {points[i].x, points[i].y});
  if (closed)
    surface->Polygon(pairs.data(), Count(), hit);
  else
    surface->Polyline(pairs.data(), Count(), hit);
}

namespace {

// The marker shape becomes the fitted arrow for the shift and scale.
void give_arrow(cRendererSurface& surface, bool begin, double shift, double m) {
  if (begin)
    surface.ResetBeginMarker();
  else
    surface.ResetFinalMarker();
  for (const rMarkerVertex& v : line_marker_arrow(shift, m)) {
    if (begin)
      surface.AddBeginMarkerVertex(v.command, v.along, v.across, 0, 0, 0, 0);
    else
      surface.AddFinalMarkerVertex(v.command, v.along, v.across, 0, 0, 0, 0);
  }
}

}  // namespace

// Without markers the line is stroked directly from first to second end. With markers, the
// surface's marker shapes are changed only after the plan has succeeded, so a failed plan leaves
// them untouched.
void line_draw_marked(cRendererSurface& surface, cHitTest* hit, double x1, double y1, double x2, double y2) {
  const rLineMarker begin{surface.HasBeginMarker(), surface.GetBeginMarkerScale()};
  const rLineMarker final_marker{surface.HasFinalMarker(), surface.GetFinalMarkerScale()};
  if (!begin.on && !final_marker.on) {
    surface.Line(hit, x1, y1, x2, y2);
    return;
  }
  const rMarkedLinePlan plan = line_marked_plan(begin, final_marker, x1, y1, x2, y2);
  if (!plan.draw) return;
  // The shifted arrow must be in place before the stroke and be exchanged after it, because the
  // surface keeps its marker shapes for later lines.
  if (plan.begin_replaced) give_arrow(surface, true, 6, begin.scale);
  if (plan.final_replaced) give_arrow(surface, false, 6, final_marker.scale);
  // The surface puts its begin shape on the last vertex of a line and its final shape on
  // the first, so the line runs from the second end back to the first: the begin head then
  // lands on the first end and the final head on the second, the ends fitted for them.
  surface.Line(hit, plan.x2, plan.y2, plan.x1, plan.y1);
  if (plan.begin_replaced) give_arrow(surface, true, 0, begin.scale);
  if (plan.final_replaced) give_arrow(surface, false, 0, final_marker.scale);
}
