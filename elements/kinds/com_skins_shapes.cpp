// The circle and rectangle elements: setters, drawing (turned about the centre through the
// root's transform), the designer's preview, the text forms and the reading of both tags.
#include "elements/kinds/com_skins_shapes.h"

#include <string>

#include "elements/kinds/com_skins_turn.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// Absent optional values write nothing, as an unset value does.
const rAValue& optional_or_unset(const std::unique_ptr<rAValue>& value) {
  // Static because a reference to it is returned and must outlive the call.
  static const rAValue unset;
  return value ? *value : unset;
}

void write_value(cWriteFlow& flow, std::string_view name, const rAValue& value) {
  value_property_write(flow, std::string(";") += name, value);
}

// The position in this table is the corner's index throughout: Write and the reader use it for the
// corners array, and Shape picks from the same order by the CORNER_ constants. Index 4, for
// example, is xbl. A change of order here has to be made in those constants and in the reader's
// error tags as well.
constexpr std::string_view cnCornerNames[8] = {"xtl", "ytl", "xtr", "ytr", "xbl", "ybl", "xbr", "ybr"};

}  // namespace

// ---- circles ----

rObjCircle::rObjCircle() = default;
rObjCircle::~rObjCircle() = default;

bool rObjCircle::SetStart(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return StartValue().SetExpression(text, root, list);
}
bool rObjCircle::SetStartNumber(rSkinObject* root, double number) { return StartValue().SetSize(root, number); }
bool rObjCircle::SetSweep(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return SweepValue().SetExpression(text, root, list);
}
bool rObjCircle::SetSweepNumber(rSkinObject* root, double number) { return SweepValue().SetSize(root, number); }

// Gives a value that can be written to even while start is still null, which is why the setters
// and the reader go through it. Start() goes through optional_read instead, and the text form
// through optional_or_unset.
rAValue& rObjCircle::StartValue() { return optional_value(start); }
rAValue& rObjCircle::SweepValue() { return optional_value(sweep); }

double rObjCircle::Start() { return optional_read(start); }
double rObjCircle::Sweep() { return optional_read(sweep); }

void rObjCircle::Shape(cRendererSurface& surface, cHitTest* hit, double cx, double cy, double rx, double ry,
                       double a1, double a2) const {
  // Partial is tested before ellipse, so a partial ellipse is drawn as an arc, pie or chord with
  // both its radii. A partial kind outside these three draws nothing.
  if (partial) {
    switch (partial_kind) {
      case ARC_ARC:
        surface.Arc(hit, cx, cy, rx, ry, a1, a2);
        break;
      case ARC_PIE:
        surface.Pie(hit, cx, cy, rx, ry, a1, a2);
        break;
      case ARC_CHORD:
        surface.Chord(hit, cx, cy, rx, ry, a1, a2);
        break;
      default:
        break;
    }
  } else if (ellipse) {
    surface.Ellipse(hit, cx, cy, rx, ry);
  } else {
    surface.Circle(hit, cx, cy, rx);
  }
}

// Painting is the hit call without a hit test, so both use the same shape and the same turn.
void rObjCircle::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjCircle::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  if (!surface) return;
  const double cx = X(), cy = Y();
  // Stands before the shape calls so that they run under the turn. The centre was read once above,
  // which gives the turn and the shape the same point.
  cTurn turn(root, Angle(), cx, cy);
  // Only a whole, plain circle goes out as a path; ellipses and partial circles keep their own
  // calls even while the root's flag is set. The path already contains the centre, hence the
  // offsets of 0.
  if (root && root->circles_as_paths && !ellipse && !partial)
    surface->DrawPathAt(&CirclePath(cx, cy, R()), hit, 0, 0);
  else
    Shape(*surface, hit, cx, cy, R(), RY(), Start(), Sweep());
}

// Keeps one path and builds it again when the centre or radius differs at all. The reference is
// good until a call with other numbers, which replaces the path.
cPath& rObjCircle::CirclePath(double x, double y, double r) {
  if (mPath && mPathX == x && mPathY == y && mPathR == r) return *mPath;
  mPath = std::make_unique<cPath>();
  // Two half turns make the circle, since one arc ending where it starts would not say which
  // circle is meant. For centre (50, 50) and radius 10 the path goes from (40, 50) to (60, 50) and
  // back to (40, 50).
  mPath->MoveTo(x - r, y);
  mPath->ArcTo(r, r, 0, true, true, x + r, y);
  mPath->ArcTo(r, r, 0, true, true, x - r, y);
  mPath->ClosePolygon();
  mPathX = x;
  mPathY = y;
  mPathR = r;
  return *mPath;
}

// Sets the root's flag for as long as this object lives; a null root makes it do nothing. Nested
// objects work because each restores what it found: with the flag at 0, the outer one keeps 0, the
// inner one keeps 1, and the flag returns to 1 and then to 0. They have to end in the reverse
// order of their creation, as locals do.
cCirclesAsPaths::cCirclesAsPaths(rSkinObject* root) : mRoot(root) {
  if (!mRoot) return;
  mKept = mRoot->circles_as_paths;
  mRoot->circles_as_paths = 1;
}

cCirclesAsPaths::~cCirclesAsPaths() {
  if (mRoot) mRoot->circles_as_paths = mKept;
}

rObjCircle* circle_of_entry(const rDrawEntry* entry) {
  // The kind is what justifies the unchecked cast below: a DK_CIRCLE entry must hold an
  // rObjCircle.
  if (!entry || entry->kind != DK_CIRCLE) return nullptr;
  return static_cast<rObjCircle*>(entry->value.element);
}

rObjRectangle* rectangle_of_entry(const rDrawEntry* entry) {
  if (!entry || entry->kind != DK_RECTANGLE) return nullptr;
  return static_cast<rObjRectangle*>(entry->value.element);
}

void rObjCircle::DrawPreview(cRendererSurface* surface, rSkinObject*, double dx, double dy, double dw, double dh,
                             double dstart, double dsweep) {
  if (!surface) return;
  // A circle keeps one radius: its height delta does not apply.
  const double ry = ellipse ? RY() + dh : R() + dw;
  // The deltas are added for this one drawing and stored nowhere, and the angle is not applied.
  // With R 20, dw 5 and dh 9 a circle gets 25 for both radii, while an ellipse whose RY is 10 gets
  // 25 and 19.
  Shape(*surface, nullptr, X() + dx, Y() + dy, R() + dw, ry, Start() + dstart, Sweep() + dsweep);
}

void rObjCircle::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(indentation);
  flow.WriteText("~{draw_circle <");
  entry_head_write(flow, entry);
  flow.WriteText(box.Text(PLACE_X) + box.Text(PLACE_Y) + box.Text(PLACE_WIDTH));
  flow.WriteText(";ellipse=" + bool_to_text(ellipse != 0, BOOL_YES_NO));
  // The reader refuses a second radius on a circle that is no ellipse (PE24), so it is written for
  // ellipses alone.
  if (ellipse) flow.WriteText(box.Text(PLACE_HEIGHT));
  flow.WriteText(box.Text(PLACE_ANGLE));
  // Start and sweep belong to the partial form; values set on a whole circle are left out of the
  // text and do not survive writing and reading back.
  if (partial) {
    flow.WriteText(std::string(";partial=") += arc_kind_to_keyword(partial_kind));
    write_value(flow, "start", optional_or_unset(start));
    write_value(flow, "sweep", optional_or_unset(sweep));
  }
  flow.WriteLine(">}");
}

bool rObjCircle::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjCircle::ResetExpressions() {
  box.Invalidate();
  // Both stay null until something asks for a value to write to, so they are tested before use
  // here and in Reparse.
  if (start) start->Invalidate(0);
  if (sweep) sweep->Invalidate(0);
}

void rObjCircle::Reparse(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  if (start) start->Rebind(root, list);
  if (sweep) sweep->Rebind(root, list);
}

void circle_read_properties(rObjCircle& circle, const rTCToken* token, rSkinObject* root, const cDrawEntries* list) {
  // The box's keys take bits 0 to 4 in their table's order.
  enum : uint8_t { BitX, BitY, BitR, BitRH, BitAngle, BitStart, BitSweep };
  uint8_t seen = 0;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    if (circle.box.Read(property, root, list, seen) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    if (zodizero_names_same(name, "ellipse")) {
      bool flag = false;
      if (!tblocks_property_boolean(property, flag)) reader_fail("PE10");
      circle.ellipse = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "partial")) {
      std::string text;
      // A value that does not read as text raises no error here and leaves the circle as it was.
      if (tblocks_property_text(property, text)) {
        circle.partial = 1;
        circle.partial_kind = arc_kind_from_keyword(text);
      }
    } else if (zodizero_names_same(name, "start")) {
      // The bits for start and sweep are not tested at the end, so a partial circle may leave out
      // either.
      reader_value(property, circle.StartValue(), VALUE_USE_SIZE, BitStart, seen, root, list, "PE19", "PE20");
    } else if (zodizero_names_same(name, "sweep")) {
      reader_value(property, circle.SweepValue(), VALUE_USE_SIZE, BitSweep, seen, root, list, "PE21", "PE22");
    }
  }
  // The shift binds tighter than the "and", so this tests bit 0. A missing x or y is no error: the
  // centre falls back to 0 on that axis.
  if (!(seen & 1u << BitX) && !circle.box.Set(PLACE_X, "0", root, list)) reader_fail("PE11-2");
  if (!(seen & 1u << BitY) && !circle.box.Set(PLACE_Y, "0", root, list)) reader_fail("PE13-2");
  const bool has_r = seen & 1u << BitR;
  const bool has_rh = seen & 1u << BitRH;
  // Checked after the loop because ellipse may come later in the tag than the radii. An ellipse
  // needs both radii; a circle needs r and must not have the second one.
  if (circle.ellipse) {
    if (!has_r || !has_rh) reader_fail("PE23");
  } else if (!has_r || has_rh) {
    reader_fail("PE24");
  }
}

// ---- rectangles ----

bool rObjRectangle::SetCR(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return cr.SetExpression(text, root, list);
}
bool rObjRectangle::SetCRNumber(rSkinObject* root, double number) { return cr.SetSize(root, number); }
bool rObjRectangle::SetCorner(uint8_t corner, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return CornerValue(corner).SetExpression(text, root, list);
}
bool rObjRectangle::SetCornerNumber(uint8_t corner, rSkinObject* root, double number) {
  return CornerValue(corner).SetSize(root, number);
}

// The mask keeps the index within the eight corners: 8 wraps round to 0 and 9 to 1.
rAValue& rObjRectangle::CornerValue(uint8_t corner) { return optional_value(corners[corner & 7]); }

double rObjRectangle::CR() { return cr.Value(); }
// The last two numbers depend on the form: width and height when size_form is set, otherwise the
// second corner's x and y. Callers have to look at size_form before doing sums with them.
std::array<double, 4> rObjRectangle::Coordinates() {
  return {box.Get(PLACE_X), box.Get(PLACE_Y), box.Get(PLACE_WIDTH), box.Get(PLACE_HEIGHT)};
}
double rObjRectangle::Corner(uint8_t corner) { return optional_read(corners[corner & 7]); }

// The form comes in as by_size and is not taken from size_form, because DrawBetween passes two
// corner points whatever form the rectangle itself has.
void rObjRectangle::Shape(cRendererSurface& surface, cHitTest* hit, const std::array<double, 4>& c, bool by_size,
                          double radius, const std::array<double, 8>& k) const {
  // The renderer takes the corners clockwise from the top left: the bottom-right pair
  // comes before the bottom-left one.
  if (by_size) {
    // Separate corner radii win over the common one, which is then ignored. Without them a radius
    // of 0 or less gives sharp corners.
    if (indc)
      surface.RoundedRectangleCornersXYWH(hit, c[0], c[1], c[2], c[3], k[CORNER_XTL], k[CORNER_YTL], k[CORNER_XTR],
                                          k[CORNER_YTR], k[CORNER_XBR], k[CORNER_YBR], k[CORNER_XBL], k[CORNER_YBL]);
    else if (radius > 0)
      surface.RoundedRectangleXYWH(hit, c[0], c[1], c[2], c[3], radius);
    else
      surface.RectangleXYWH(hit, c[0], c[1], c[2], c[3]);
  } else {
    if (indc)
      surface.RoundRectCorners(hit, c[0], c[1], c[2], c[3], k[CORNER_XTL], k[CORNER_YTL], k[CORNER_XTR],
                               k[CORNER_YTR], k[CORNER_XBR], k[CORNER_YBR], k[CORNER_XBL], k[CORNER_YBL]);
    else if (radius > 0)
      surface.RoundedRectangleR(hit, c[0], c[1], c[2], c[3], radius);
    else
      surface.Rectangle(hit, c[0], c[1], c[2], c[3]);
  }
}

void rObjRectangle::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjRectangle::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  if (!surface) return;
  const std::array<double, 4> c = Coordinates();
  // Both forms are brought to a width and height just to find the centre of the turn. The size
  // form 10, 20, 100, 50 and the corner form 10, 20, 110, 70 both give 100 by 50 and turn about
  // (60, 45). The shape itself is drawn from the untouched coordinates.
  const double width = size_form ? c[2] : c[2] - c[0];
  const double height = size_form ? c[3] : c[3] - c[1];
  const std::array<double, 8> k = Corners();
  cTurn turn(root, Angle(), c[0] + width / 2, c[1] + height / 2);
  Shape(*surface, hit, c, size_form != 0, CR(), k);
}

void rObjRectangle::DrawBetween(cRendererSurface* surface, cHitTest* hit, double x1, double y1, double x2,
                                double y2) {
  // Takes just the radius and the corners from the rectangle; its own position and its angle play
  // no part.
  if (surface) Shape(*surface, hit, {x1, y1, x2, y2}, false, CR(), Corners());
}

std::array<double, 8> rObjRectangle::Corners() {
  std::array<double, 8> k;
  for (uint8_t i = 0; i < 8; ++i) k[i] = Corner(i);
  return k;
}

// Adds the deltas to copies, so the rectangle's values stay as they are, and draws without the
// turn.
void rObjRectangle::DrawPreview(cRendererSurface* surface, rSkinObject*, cHitTest* hit,
                                const std::array<double, 8>& dcorners, double dcr, double dx, double dy, double dw,
                                double dh) {
  if (!surface) return;
  std::array<double, 4> c = Coordinates();
  c[0] += dx;
  c[1] += dy;
  // In corner form this moves the right edge and does not widen: to shift 10 to 110 into 15 to
  // 115, a caller passes 5 for both dx and dw. In size form dx alone shifts the rectangle, and dw
  // changes its width.
  c[2] += dw;
  c[3] += dh;
  std::array<double, 8> k = Corners();
  // The deltas must come in the order of the corner names. They show only when indc is set, just
  // as dcr shows only when it is not.
  for (uint8_t i = 0; i < 8; ++i) k[i] += dcorners[i];
  Shape(*surface, hit, c, size_form != 0, CR() + dcr, k);
}

void rObjRectangle::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(indentation);
  flow.WriteText("~{draw_rectangle <");
  entry_head_write(flow, entry);
  // Writes the four fields of the form in use, since the reader refuses a mixture (PE59). The
  // first four keys are cut out of the size table because the angle follows separately, after cr.
  flow.WriteText(box.Text(size_form ? tPlaceKeys(cnRectangleKeys).first(4) : tPlaceKeys(cnRectangleCornerKeys)));
  write_value(flow, "cr", cr);
  flow.WriteText(box.Text(PLACE_ANGLE));
  flow.WriteText(";indc=" + bool_to_text(indc != 0, BOOL_YES_NO));
  // Corner radii set while indc is off are not written and so are lost when the text is read back.
  if (indc)
    for (size_t i = 0; i < 8; ++i) write_value(flow, cnCornerNames[i], optional_or_unset(corners[i]));
  flow.WriteLine(">}");
}

bool rObjRectangle::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjRectangle::ResetExpressions() {
  box.Invalidate();
  cr.Invalidate(0);
  for (auto& corner : corners)
    if (corner) corner->Invalidate(0);
}

void rObjRectangle::Reparse(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  cr.Rebind(root, list);
  for (auto& corner : corners)
    if (corner) corner->Rebind(root, list);
}

void rectangle_read_properties(rObjRectangle& rectangle, const rTCToken* token, rSkinObject* root,
                               const cDrawEntries* list) {
  // One pair of error tags per corner, in the order of cnCornerNames, since the loop below uses
  // the same index for both.
  static constexpr std::string_view cnCornerTags[8][2] = {{"PE43", "PE44"}, {"PE45", "PE46"}, {"PE47", "PE48"},
                                                           {"PE49", "PE50"}, {"PE51", "PE52"}, {"PE53", "PE54"},
                                                           {"PE55", "PE56"}, {"PE57", "PE58"}};
  // Lies outside the bits 0 to 7 that a byte can hold: the corners and cr are optional, and
  // nothing tests "other" after the loop.
  constexpr uint8_t cnNoBit = 8;
  // Bits 0-3 of each: the position and size fields of that form.
  uint8_t corner_form = 0, size_form = 0;
  uint8_t other = 0;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    // Both tables fill the same box, but each notes its fields in its own byte, which is how the
    // end check can tell the two forms apart. The corner keys are tried first; a property that
    // neither table knows goes on to the names below.
    if (rectangle.box.Read(cnRectangleCornerKeys, property, root, list, corner_form) != PLACE_READ_OTHER ||
        rectangle.box.Read(property, root, list, size_form) != PLACE_READ_OTHER)
      continue;
    const std::string_view name = property->name;
    bool done = false;
    for (uint8_t i = 0; i < 8 && !done; ++i) {
      if (!zodizero_names_same(name, cnCornerNames[i])) continue;
      reader_value(property, rectangle.CornerValue(i), VALUE_USE_SIZE, cnNoBit, other, root, list, cnCornerTags[i][0],
                   cnCornerTags[i][1]);
      done = true;
    }
    if (done) continue;
    if (zodizero_names_same(name, "cr")) {
      reader_value(property, rectangle.CRValue(), VALUE_USE_SIZE, cnNoBit, other, root, list, "PE41", "PE42");
    } else if (zodizero_names_same(name, "indc")) {
      bool flag = false;
      // An indc that does not read as a boolean is passed over without an error, and the flag
      // keeps its value.
      if (tblocks_property_boolean(property, flag)) rectangle.indc = flag ? 1 : 0;
    }
  }
  // Drops the bits of fields beyond the first four, such as the angle. An angle noted as 0x10 in
  // size_form would otherwise make a complete corner form fail the test below.
  corner_form &= 0x0F;
  size_form &= 0x0F;
  // Exactly one form must be complete and the other absent. All four size fields give 0x0F and 0
  // and set the flag; all four corner fields take neither branch and leave rectangle.size_form as
  // it was. A mixture such as 0x03 with 0x0C, or a form with a field missing, fails.
  if (size_form == 0x0F && corner_form == 0)
    rectangle.size_form = 1;
  else if (corner_form != 0x0F || size_form != 0)
    reader_fail("PE59");
}
