// The path element: its commands, the outlines built from them, its drawing, the
// designer's editing support, its text form and the path text reader that fills it from
// a ~[draw_path] structure.
#include "elements/kinds/com_skins_path.h"

#include <agg_path_storage.h>

#include <cmath>
#include <new>
#include <string>
#include <type_traits>

#include "elements/kinds/com_skins_matrix.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_vertex_source.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// The list keeps its link in the item's first field: the record has no base class and
// nothing virtual, so that field lies at its start.
static_assert(!std::is_polymorphic_v<rPathEntry> && std::is_class_v<rPathEntry>);

// ---- the list of commands ----

cPathEntries::cPathEntries() : cObjectArray(static_cast<int32_t>(sizeof(rPathEntry)), 6, ARRAY_NEXT) {}

// The commands are cleared while this class's FinalizeItems can still be reached; from the base
// destructor the virtual call would no longer come here, and the optional values would leak.
cPathEntries::~cPathEntries() { Clear(); }

void cPathEntries::InitializeItems(void* first, int32_t count) {
  // New items come one at a time, before the list links them.
  if (count == 1) new (first) rPathEntry();
}

void cPathEntries::FinalizeItems(void* first, int32_t count) {
  void* item = first;
  for (int32_t i = 0; i < count && item; ++i) {
    auto* entry = static_cast<rPathEntry*>(item);
    item = entry->next;
    entry->~rPathEntry();
  }
}

rPathEntry* cPathEntries::AppendEntry() { return static_cast<rPathEntry*>(Append(1)); }

// Resets the contents but not the link, so it can be used on an entry that is already in the list.
// The four optional slots go back to null, which means not given, while x and y always exist.
void cPathEntries::InitEntry(rPathEntry& entry) {
  entry.type = PATH_MOVETO;
  entry.x = rAValue();
  entry.y = rAValue();
  entry.rx.reset();
  entry.ry.reset();
  entry.cx.reset();
  entry.cy.reset();
  entry.large = 0;
  entry.sweep = 0;
}

void cPathEntries::FreeEntry(rPathEntry& entry) { InitEntry(entry); }

namespace {

// Makes a separate value so that the two entries do not share one. A null source clears the
// destination: not given must stay not given, or the copy would be written with an extra property.
void copy_optional(std::unique_ptr<rAValue>& destination, const std::unique_ptr<rAValue>& source) {
  if (!source) {
    destination.reset();
    return;
  }
  auto copy = std::make_unique<rAValue>();
  copy->Assign(*source);
  destination = std::move(copy);
}

}  // namespace

void cPathEntries::CopyEntry(rPathEntry& destination, const rPathEntry& source) {
  if (&destination == &source) return;
  destination.type = source.type;
  destination.x.Assign(source.x);
  destination.y.Assign(source.y);
  copy_optional(destination.rx, source.rx);
  copy_optional(destination.ry, source.ry);
  copy_optional(destination.cx, source.cx);
  copy_optional(destination.cy, source.cy);
  destination.large = source.large;
  destination.sweep = source.sweep;
}

void cPathEntries::SwapEntries(rPathEntry& a, rPathEntry& b) {
  if (&a == &b) return;
  rPathEntry temporary;
  CopyEntry(temporary, a);
  CopyEntry(a, b);
  CopyEntry(b, temporary);
}

// ---- the element ----

rObjPath* path_of_entry(const rDrawEntry* entry) {
  if (!entry || entry->kind != DK_PATH) return nullptr;
  return dynamic_cast<rObjPath*>(entry->Element());
}

rObjPath::rObjPath() = default;
rObjPath::~rObjPath() = default;

// Returns 0 on success and -1 when no entry could be made. On failure the current entry stays the
// earlier one, so a caller that went on would set its values.
int32_t rObjPath::AddEntry(uint8_t type) {
  rPathEntry* entry = mEntries.AppendEntry();
  if (!entry) return -1;
  cPathEntries::InitEntry(*entry);
  entry->type = type;
  mCurrent = entry;
  return 0;
}

namespace {

// A value that is not there reads 0.
double raw_value_of(const std::unique_ptr<rAValue>& value) { return value ? value->RawValue() : 0; }

}  // namespace

bool rObjPath::SetX(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && mCurrent->x.SetExpression(text, root, list);
}
bool rObjPath::SetY(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && mCurrent->y.SetExpression(text, root, list);
}
bool rObjPath::SetXNumber(rSkinObject* root, double number) { return mCurrent && mCurrent->x.SetConstant(root, number); }
bool rObjPath::SetYNumber(rSkinObject* root, double number) { return mCurrent && mCurrent->y.SetConstant(root, number); }

bool rObjPath::SetRX(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && optional_value(mCurrent->rx).SetExpression(text, root, list);
}
bool rObjPath::SetRY(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && optional_value(mCurrent->ry).SetExpression(text, root, list);
}
// A radius given as a number is stored by SetSize, while SetCX2Number puts a number into the same
// slot by SetConstant. The entry's type is not checked, so the caller must pick the setter that
// fits: radii for an arc, second control point for a cubic curve.
bool rObjPath::SetRXNumber(rSkinObject* root, double number) {
  return mCurrent && optional_value(mCurrent->rx).SetSize(root, number);
}
bool rObjPath::SetRYNumber(rSkinObject* root, double number) {
  return mCurrent && optional_value(mCurrent->ry).SetSize(root, number);
}

bool rObjPath::SetCX(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && optional_value(mCurrent->cx).SetExpression(text, root, list);
}
bool rObjPath::SetCY(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && optional_value(mCurrent->cy).SetExpression(text, root, list);
}
bool rObjPath::SetCXNumber(rSkinObject* root, double number) {
  return mCurrent && optional_value(mCurrent->cx).SetConstant(root, number);
}
bool rObjPath::SetCYNumber(rSkinObject* root, double number) {
  return mCurrent && optional_value(mCurrent->cy).SetConstant(root, number);
}

// The second control point of a cubic curve shares the slots of an arc's radii.
bool rObjPath::SetCX2(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && optional_value(mCurrent->rx).SetExpression(text, root, list);
}
bool rObjPath::SetCY2(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && optional_value(mCurrent->ry).SetExpression(text, root, list);
}
bool rObjPath::SetCX2Number(rSkinObject* root, double number) {
  return mCurrent && optional_value(mCurrent->rx).SetConstant(root, number);
}
bool rObjPath::SetCY2Number(rSkinObject* root, double number) {
  return mCurrent && optional_value(mCurrent->ry).SetConstant(root, number);
}

bool rObjPath::SetLarge(bool flag) {
  if (!mCurrent) return false;
  mCurrent->large = flag ? 1 : 0;
  return true;
}

bool rObjPath::SetSweep(bool flag) {
  if (!mCurrent) return false;
  mCurrent->sweep = flag ? 1 : 0;
  return true;
}

// The old reference is dropped first, so after a failure the path has no transform at all. An
// empty name is the way to remove one and succeeds. Otherwise the name must resolve, at the time
// of the call, to an entry that holds a matrix element.
bool rObjPath::SetTransform(std::string_view name, const cDrawEntries* list) {
  mTransform.reset();
  if (name.empty()) return true;
  auto reference = std::make_unique<rObjRefByName>();
  if (!reference->Resolve(name, list) || !matrix_of_entry(reference->entry)) return false;
  // Kept as wanted, so that RebindTransform finds the entry again after a copy.
  reference->name.assign(name);
  mTransform = std::move(reference);
  return true;
}

// ---- geometry ----

void rObjPath::BuildInto(cPath& path, rPathEntry* first, rPathEntry* stop) {
  // Takes the entries from first up to but not including stop; a null stop means to the end of the
  // list. Values are read now, so the outline is a snapshot that does not follow later changes.
  for (rPathEntry* e = first; e && e != stop; e = e->Next()) {
    switch (e->type) {
      case PATH_MOVETO:
        path.MoveTo(e->x.Value(), e->y.Value());
        break;
      case PATH_LINETO:
        path.LineTo(e->x.Value(), e->y.Value());
        break;
      case PATH_ARCTO:
        // The radii are sizes: no animation, no origin offset.
        path.ArcTo(raw_value_of(e->rx), raw_value_of(e->ry), 0, e->large != 0, e->sweep != 0, e->x.Value(),
                   e->y.Value());
        break;
      case PATH_QUADTO:
        path.Curve3To(optional_read(e->cx), optional_read(e->cy), e->x.Value(), e->y.Value());
        break;
      case PATH_CUBICTO:
        path.Curve4To(optional_read(e->cx), optional_read(e->cy), optional_read(e->rx), optional_read(e->ry),
                      e->x.Value(), e->y.Value());
        break;
      case PATH_CLOSE:
        path.ClosePolygon();
        break;
      default:
        break;
    }
  }
}

// Keeps the outline with the transform applied, apart from the plain one of BuildPath. A line from
// (0, 0) to (10, 0) under a translation by (5, 3) is kept here as (5, 3) to (15, 3), while
// BuildPath still gives (0, 0) to (10, 0). The pointer belongs to the element and ends with
// DropDrawingPath or Rebind.
cPath* rObjPath::DrawingPath() {
  if (mDrawing) return mDrawing.get();
  auto path = std::make_unique<cPath>();
  BuildInto(*path, mEntries.FirstEntry(), nullptr);
  if (rObjMatrix* matrix = mTransform ? matrix_of_entry(mTransform->entry) : nullptr) {
    rAffineMatrix m;
    matrix->Compute(m);
    path->Transform(m);
  }
  mDrawing = std::move(path);
  return mDrawing.get();
}

void rObjPath::DropDrawingPath() { mDrawing.reset(); }

// Without rebuild the kept outline is returned as it stands, including what TransformPath did to
// it. With rebuild, pointers from earlier calls become invalid.
cPath* rObjPath::BuildPath(bool rebuild) {
  if (rebuild) mPlain.reset();
  if (!mPlain) {
    auto path = std::make_unique<cPath>();
    BuildInto(*path, mEntries.FirstEntry(), nullptr);
    mPlain = std::move(path);
  }
  return mPlain.get();
}

// Changes the kept plain outline in place, so repeated calls add up; the commands stay as they
// are. Before BuildPath has run there is nothing to change.
void rObjPath::TransformPath(const rAffineMatrix& matrix) {
  if (mPlain) mPlain->Transform(matrix);
}

void rObjPath::FreePath() { mPlain.reset(); }

void rObjPath::AppendTo(cPath* path) {
  if (path) BuildInto(*path, mEntries.FirstEntry(), nullptr);
}

// Adds just this one command: the stop is the entry after it. The segment's start point is not
// added, so the path must already stand there, for instance at the point SegmentStart gives. The
// range test depends on the numeric order of the command types.
void rObjPath::AppendSegment(cPath* path, rPathEntry* entry) {
  if (!path || !entry || !mEntries.FirstEntry()) return;
  if (entry->type < PATH_LINETO || entry->type > PATH_CUBICTO) return;
  BuildInto(*path, entry, entry->Next());
}

// ---- drawing ----

void rObjPath::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjPath::DrawHit(cRendererSurface* surface, rSkinObject*, cHitTest* hit) {
  cPath* path = DrawingPath();
  if (!surface || internal) return;
  surface->DrawPathNoOffset(path, hit);
}

void rObjPath::DrawPlain(cRendererSurface* surface) {
  cPath* path = BuildPath(false);
  if (surface) surface->DrawPathNoOffset(path, nullptr);
}

// ---- editing support ----

rPathEntry* rObjPath::PreviousSegment(rPathEntry* entry) const {
  // The last command before the entry that is not a close; null for the first one. With moveto A,
  // lineto B, close, moveto C, the one before C is B. An entry that is null or not in the list
  // makes the walk run through and gives the last such command of the list.
  rPathEntry* found = nullptr;
  for (rPathEntry* e = mEntries.FirstEntry(); e && e != entry; e = e->Next())
    if (e->type != PATH_CLOSE) found = e;
  return found;
}

rPathEntry* rObjPath::NextSegment(rPathEntry* entry) const {
  if (!entry) return nullptr;
  for (rPathEntry* e = entry->Next(); e; e = e->Next())
    if (e->type != PATH_CLOSE) return e;
  return nullptr;
}

// Follows the pen through the list and stops at the entry. For moveto (0, 0), lineto (10, 0),
// lineto (10, 5), asking for the last gives (10, 0) and a null next.
bool rObjPath::SegmentStart(rPathEntry* entry, double& x, rPathEntry*& next, double& y) {
  double px = 0, py = 0;
  for (rPathEntry* e = mEntries.FirstEntry(); e; e = e->Next()) {
    // A moveto sets the pen before the comparison, so its own point is its start; the drawing
    // commands below move the pen after it, so theirs is the end of the command before.
    if (e->type == PATH_MOVETO) {
      px = e->x.Value();
      py = e->y.Value();
    }
    if (e == entry) {
      x = px;
      y = py;
      next = e->Next();
      return true;
    }
    if (e->type >= PATH_LINETO && e->type <= PATH_CUBICTO) {
      px = e->x.Value();
      py = e->y.Value();
    }
  }
  x = 0;
  y = 0;
  next = nullptr;
  return false;
}

bool rObjPath::TransformPoints(const rAffineMatrix& matrix, rSkinObject* root, const cDrawEntries* list) {
  // Each mapped pair is stored as the text of its numbers and parsed back as an expression.
  auto map = [&](rAValue& vx, rAValue& vy) {
    // Both numbers are read before either is stored, because each mapped coordinate can depend on
    // both. What is stored is the evaluated number, so a formula in the pair is replaced.
    double px = vx.Value(), py = vy.Value();
    matrix_transform_point(matrix, px, py);
    vx.SetExpression(float_to_text(4, NUM_CHOOSE_DECIMALS, 0, px), root, list);
    vy.SetExpression(float_to_text(4, NUM_CHOOSE_DECIMALS, 0, py), root, list);
  };
  bool mapped = false;
  for (rPathEntry* e = mEntries.FirstEntry(); e; e = e->Next()) {
    if (e->type == PATH_CLOSE) continue;
    map(e->x, e->y);
    // A control point that was not given reads 0 when drawn; mapped, it is given.
    if (e->type == PATH_QUADTO || e->type == PATH_CUBICTO) map(optional_value(e->cx), optional_value(e->cy));
    // Only a cubic curve has a point in rx and ry. An arc keeps its radii in these slots; they are
    // lengths, so the arc's end point alone is mapped.
    if (e->type == PATH_CUBICTO) map(optional_value(e->rx), optional_value(e->ry));
    mapped = true;
  }
  return mapped;
}

// Reaches the values but neither kept outline: those show the new numbers after DropDrawingPath
// and BuildPath with rebuild.
void rObjPath::Invalidate() {
  box.Invalidate();
  for (rPathEntry* e = mEntries.FirstEntry(); e; e = e->Next()) {
    e->x.Invalidate(0);
    e->y.Invalidate(0);
    for (auto* value : {&e->rx, &e->ry, &e->cx, &e->cy})
      if (*value) (*value)->Invalidate(0);
  }
}

void rObjPath::Rebind(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  for (rPathEntry* e = mEntries.FirstEntry(); e; e = e->Next()) {
    e->x.Rebind(root, list);
    e->y.Rebind(root, list);
    for (auto* value : {&e->rx, &e->ry, &e->cx, &e->cy})
      if (*value) (*value)->Rebind(root, list);
  }
  // Both outlines were built from the values under their old bindings. The transform's entry is
  // not renewed here; RebindTransform does that.
  mDrawing.reset();
  mPlain.reset();
}

// Can be offered entries one by one: those that are not matrices or bear another name change
// nothing, and of two with the same name the later call wins. Case and surrounding blanks do not
// count in the comparison.
void rObjPath::RebindTransform(rDrawEntry* entry) {
  if (!mTransform || !matrix_of_entry(entry)) return;
  if (upper_trimmed(entry->name) == upper_trimmed(mTransform->name)) mTransform->entry = entry;
}

// ---- text ----

namespace {

std::string optional_text(std::string_view property, const std::unique_ptr<rAValue>& value) {
  return value ? value_property_text(property, *value) : std::string();
}

}  // namespace

void rObjPath::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(indentation);
  flow.WriteText("~[draw_path <");
  entry_head_write(flow, entry);
  flow.WriteText(";internal=" + bool_to_text(internal, BOOL_YES_NO));
  if (mTransform) {
    flow.WriteText(";transform=");
    reference_write(flow, *mTransform);
  }
  flow.WriteText(box.Text());
  flow.WriteLine(">]");
  for (const rPathEntry* e = mEntries.FirstEntry(); e; e = e->Next()) {
    std::string line(indentation);
    line += "  ";
    const std::string end = value_property_text(";x", e->x) + value_property_text(";y", e->y);
    std::string items;
    switch (e->type) {
      case PATH_MOVETO:
      case PATH_LINETO:
        line += e->type == PATH_MOVETO ? "~{moveto " : "~{lineto ";
        items = value_property_text("x", e->x) + value_property_text(";y", e->y);
        break;
      case PATH_ARCTO:
        line += "~{arcto ";
        items = optional_text("rx", e->rx) + optional_text(";ry", e->ry);
        items += ";large=" + bool_to_text(e->large != 0, BOOL_YES_NO);
        items += ";sweep=" + bool_to_text(e->sweep != 0, BOOL_YES_NO) + end;
        break;
      case PATH_QUADTO:
        line += "~{quadto ";
        items = optional_text("cx", e->cx) + optional_text(";cy", e->cy) + end;
        break;
      case PATH_CUBICTO:
        line += "~{cubicto ";
        // The slots get other names here than for an arc: rx and ry are written as cx2 and cy2,
        // the names cnPathLines maps back to the same slots.
        items = optional_text("cx1", e->cx) + optional_text(";cy1", e->cy) + optional_text(";cx2", e->rx) +
                optional_text(";cy2", e->ry) + end;
        break;
      case PATH_CLOSE:
        line += "~{close}";
        flow.WriteLine(line);
        continue;
      default:
        continue;
    }
    line += property_list_text(items);
    line += "}";
    flow.WriteLine(line);
  }
  flow.WriteLine(std::string(indentation) + "~]");
}

bool rObjPath::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

// ---- the path text reader ----

namespace {

// The properties of a command line: the value setters of each name, and the flags.
enum class ePathProperty : uint8_t { X, Y, RX, RY, CX, CY, CX2, CY2, Large, Sweep };

struct rPathProperty {
  std::string_view name;
  ePathProperty property;
};

struct rPathLine {
  std::string_view tag;
  uint8_t type;
  std::initializer_list<rPathProperty> properties;
};

// The names a command accepts and the slot each one fills. close is absent because it is matched
// as a plain entry, without properties. A new command needs a row here as well as cases in
// BuildInto and Write.
const rPathLine cnPathLines[] = {
    {"moveto", PATH_MOVETO, {{"x", ePathProperty::X}, {"y", ePathProperty::Y}}},
    {"lineto", PATH_LINETO, {{"x", ePathProperty::X}, {"y", ePathProperty::Y}}},
    {"arcto",
     PATH_ARCTO,
     {{"rx", ePathProperty::RX},
      {"ry", ePathProperty::RY},
      {"large", ePathProperty::Large},
      {"sweep", ePathProperty::Sweep},
      {"x", ePathProperty::X},
      {"y", ePathProperty::Y}}},
    {"quadto",
     PATH_QUADTO,
     {{"cx", ePathProperty::CX}, {"cy", ePathProperty::CY}, {"x", ePathProperty::X}, {"y", ePathProperty::Y}}},
    {"cubicto",
     PATH_CUBICTO,
     {{"cx1", ePathProperty::CX},
      {"cy1", ePathProperty::CY},
      {"cx2", ePathProperty::CX2},
      {"cy2", ePathProperty::CY2},
      {"x", ePathProperty::X},
      {"y", ePathProperty::Y}}},
};

// One property of a command line into the current entry; false when it must fail the read.
bool read_path_property(rObjPath& path, ePathProperty which, const rTCProperty* property, rSkinObject* root,
                        const cDrawEntries* list) {
  // Flags have no expression form, so they are taken before value_property_read. A value that is
  // not a boolean fails the whole read, unlike "internal" in the structure's head, which is passed
  // over.
  if (which == ePathProperty::Large || which == ePathProperty::Sweep) {
    bool flag = false;
    if (!tblocks_property_boolean(property, flag)) return false;
    return which == ePathProperty::Large ? path.SetLarge(flag) : path.SetSweep(flag);
  }
  std::string text;
  double number = 0;
  // seen is thrown away: neither a missing nor a repeated property is an error here. A lineto
  // without y is accepted, and of two x the later one stands.
  uint8_t seen = 0;
  const int32_t read = value_property_read(property, text, number, 0, seen);
  // 0 means there is nothing to set, and the property is passed over; 1 is text for the expression
  // setters; any other result is taken as a number.
  if (read == 0) return true;
  const bool is_text = read == 1;
  switch (which) {
    case ePathProperty::X: return is_text ? path.SetX(text, root, list) : path.SetXNumber(root, number);
    case ePathProperty::Y: return is_text ? path.SetY(text, root, list) : path.SetYNumber(root, number);
    case ePathProperty::RX: return is_text ? path.SetRX(text, root, list) : path.SetRXNumber(root, number);
    case ePathProperty::RY: return is_text ? path.SetRY(text, root, list) : path.SetRYNumber(root, number);
    case ePathProperty::CX: return is_text ? path.SetCX(text, root, list) : path.SetCXNumber(root, number);
    case ePathProperty::CY: return is_text ? path.SetCY(text, root, list) : path.SetCYNumber(root, number);
    case ePathProperty::CX2: return is_text ? path.SetCX2(text, root, list) : path.SetCX2Number(root, number);
    case ePathProperty::CY2: return is_text ? path.SetCY2(text, root, list) : path.SetCY2Number(root, number);
    default: return true;
  }
}

}  // namespace

bool rSkinObject::ReadPathText(const rTCToken*& cursor, rDrawEntry& entry, cDrawEntries* list) {
  rTCMatch match;
  if (!tblocks_structure_match(cursor, "draw_path", "", &match)) return false;
  rObjPath* path = path_of_entry(&entry);
  if (!path) return false;

  // The structure's own properties.
  const cTCProperties* head = cursor->structure ? cursor->structure->properties : nullptr;
  for (const rTCProperty* property = head ? head->First() : nullptr; property; property = property->next) {
    if (property->variable) continue;
    uint8_t seen = 0;
    // The box gets the first look at each property. Names it does not take fall through to the two
    // below, and others are ignored.
    const ePlaceRead read = path->box.Read(property, this, list, seen);
    if (read == PLACE_READ_FAILED) return false;
    if (read == PLACE_READ_SET) continue;
    if (zodizero_names_same(property->name, "transform")) {
      std::string name;
      // A transform that is not text or does not name a matrix fails the read, so the matrix must
      // be resolvable through the list by this time.
      if (!tblocks_property_text(property, name) || !path->SetTransform(name, list)) return false;
    } else if (zodizero_names_same(property->name, "internal")) {
      bool flag = false;
      if (tblocks_property_boolean(property, flag)) path->internal = flag;
    }
  }

  // The command lines, up to the close.
  for (;;) {
    cursor = cursor->next;
    // True at the structure's close, with the cursor on that token, and also when the tokens run
    // out. After a false return the commands read so far remain in the path.
    if (!cursor || tblocks_closes(cursor, &match)) return true;
    if (tblocks_entry_match(cursor, tc_meta_kinds(TCM_PLAIN), "close", "", nullptr)) {
      if (path->AddEntry(PATH_CLOSE) != 0) return false;
      continue;
    }
    const rPathLine* line = nullptr;
    for (const rPathLine& candidate : cnPathLines)
      if (tblocks_entry_match(cursor, tc_meta_kinds(TCM_PROPERTIES), candidate.tag, "", nullptr)) line = &candidate;
    if (!line) continue;
    // AddEntry makes the new command current, and the setters below write to the current one, so
    // it must come before the properties are read.
    if (path->AddEntry(line->type) != 0) return false;
    const cTCProperties* properties = cursor->metadata->properties;
    for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
         property = property->next) {
      if (property->variable) continue;
      for (const rPathProperty& known : line->properties) {
        if (!zodizero_names_same(property->name, known.name)) continue;
        if (!read_path_property(*path, known.property, property, this, list)) return false;
        break;
      }
    }
  }
}

// ---- commands from an outline ----

namespace {

// The point mapped and set into the pair; false when it is not finite.
bool set_point(rAValue& vx, rAValue& vy, double x, double y, const rAffineMatrix* matrix, rSkinObject* root,
               const cDrawEntries* list) {
  if (matrix) matrix_transform_point(*matrix, x, y);
  // Tested after the mapping, so an overflow caused by the matrix is caught too, and before either
  // value is set, so a failure leaves the pair unchanged.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  vx.SetExpression(float_to_text(4, NUM_CHOOSE_DECIMALS, 0, x), root, list);
  vy.SetExpression(float_to_text(4, NUM_CHOOSE_DECIMALS, 0, y), root, list);
  return true;
}

}  // namespace

// Turns stored vertices back into commands, the reverse of BuildInto. A move, three CURVE4
// vertices and a closing END_POLY, five vertices in all, become moveto, cubicto and close. On
// false the entries appended so far stay, possibly with a last one half filled.
bool path_entries_append_vertices(cPathEntries& entries, const cPath& path, const rAffineMatrix* matrix,
                                  rSkinObject* root, const cDrawEntries* list) {
  agg::path_storage& vertices = path.Vertices();
  const unsigned total = vertices.total_vertices();
  double x[3] = {}, y[3] = {};
  for (unsigned i = 0; i < total;) {
    const unsigned command = vertices.vertex(i, &x[0], &y[0]);
    const unsigned kind = command & PATH_CMD_MASK;
    // A curve is its control points and its end, each stored with the curve's command.
    unsigned points = 1;
    if (kind == PATH_CMD_CURVE3) points = 2;
    if (kind == PATH_CMD_CURVE4) points = 3;
    // Besides checking, this loads the curve's other points into x[k] and y[k]. A curve cut short
    // by the end or by another command makes the result false.
    for (unsigned k = 1; k < points; ++k)
      if (i + k >= total || (vertices.vertex(i + k, &x[k], &y[k]) & PATH_CMD_MASK) != kind) return false;
    // Advanced here because the loop header has no step and the continues below would otherwise
    // repeat the same vertex forever.
    i += points;
    if (kind == PATH_CMD_END_POLY) {
      // Without the close flag the polygon merely ends, and no command type stands for that.
      if ((command & PATH_FLAG_CLOSE) == 0) continue;
      rPathEntry* entry = entries.AppendEntry();
      if (!entry) return false;
      entry->type = PATH_CLOSE;
      continue;
    }
    if (!path_cmd_is_vertex(command)) continue;
    rPathEntry* entry = entries.AppendEntry();
    if (!entry) return false;
    switch (kind) {
      case PATH_CMD_MOVE_TO:
      case PATH_CMD_LINE_TO:
        entry->type = kind == PATH_CMD_MOVE_TO ? PATH_MOVETO : PATH_LINETO;
        if (!set_point(entry->x, entry->y, x[0], y[0], matrix, root, list)) return false;
        break;
      case PATH_CMD_CURVE3:
        entry->type = PATH_QUADTO;
        if (!set_point(optional_value(entry->cx), optional_value(entry->cy), x[0], y[0], matrix, root, list) ||
            !set_point(entry->x, entry->y, x[1], y[1], matrix, root, list))
          return false;
        break;
      case PATH_CMD_CURVE4:
        entry->type = PATH_CUBICTO;
        if (!set_point(optional_value(entry->cx), optional_value(entry->cy), x[0], y[0], matrix, root, list) ||
            !set_point(optional_value(entry->rx), optional_value(entry->ry), x[1], y[1], matrix, root, list) ||
            !set_point(entry->x, entry->y, x[2], y[2], matrix, root, list))
          return false;
        break;
      default:
        // A command a cPath never stores.
        return false;
    }
  }
  return true;
}

// Answers null for a missing reference, one with no entry, and one whose entry is of another kind.
rObjPath* path_of_reference(const std::unique_ptr<rObjRefByName>& reference) {
  return reference && reference->entry && reference->entry->kind == DK_PATH ? path_of_entry(reference->entry)
                                                                             : nullptr;
}
