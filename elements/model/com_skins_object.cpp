// rSkinObject: the neutral answers of the document object, the failure-log text, the walks
// over its lists (linked content, the show commands) and the drawing transform. The tree
// reader, ReadTree, is in com_skins_reader.cpp.
#include "elements/model/com_skins_object.h"

#include <cmath>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_hitlist.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_transformations.h"

rSkinObject::rSkinObject() = default;
// Destroying mHitList deletes a cHitList, which needs its complete type, so the destructor is
// defined here, where com_skins_hitlist.h is included.
rSkinObject::~rSkinObject() = default;

// ---- neutral answers ----

void rSkinObject::Write(cWriteFlow&, std::string_view, bool) {}
bool rSkinObject::Read(const rTCToken*&) { return false; }
bool rSkinObject::LinkedBitmapArrived(cBitmap*, const void*) { return false; }

void rSkinObject::Reset() {
  drawing_level = 0;
  shadow_limit = 0;
  // With no state recorded, the next BeginPlacement adds no reset step, so that placement builds
  // on whatever transform the surface holds. The rotation and translation fields are left as they
  // are.
  transform_state = 0;
  spot_x = spot_y = 0;
  origin_x = origin_y = 0;
  animation_on = 0;
  animation_flag_1 = 0;
  animation_flag_2 = 0;
}

void rSkinObject::AfterRead() {}
bool rSkinObject::NewLists() { return false; }
bool rSkinObject::LoadFromFlow(cFlow*) { return false; }
// Answers null with the error text emptied, so a message left from an earlier call cannot be taken
// for this one's.
std::unique_ptr<rSkinObject> rSkinObject::Clone(std::string& error) {
  error.clear();
  return nullptr;
}
std::unique_ptr<rSkinObject> rSkinObject::NewInstance() const { return nullptr; }
void rSkinObject::Lock() {}
void rSkinObject::Unlock() {}
bool rSkinObject::Property(int32_t) { return false; }
std::string rSkinObject::TextProperty(int32_t) { return std::string(); }
int32_t rSkinObject::TextId() { return 0; }
bool rSkinObject::AnimationFollowFlag() { return false; }
rDrawEntry* rSkinObject::FindImageEntry(std::string_view) { return nullptr; }

// The walks further down loop over FirstList and NextList, so with these answers their bodies
// never run: HasLinkedContent is false and the show commands change nothing.
cDrawEntries* rSkinObject::FirstList() {
  current_list = nullptr;
  return nullptr;
}
cDrawEntries* rSkinObject::NextList() {
  current_list = nullptr;
  return nullptr;
}
int32_t rSkinObject::ListCount() { return 0; }
cDrawEntries* rSkinObject::ListById(uint8_t) { return nullptr; }
cDrawEntries* rSkinObject::ListByIndex(int32_t) { return nullptr; }
rBranchCaptions rSkinObject::BranchCaptions(uint8_t) { return {}; }
// Answers true without touching the list handed in: it is neither kept nor freed here.
bool rSkinObject::ReplaceList(uint8_t, cDrawEntries*) { return true; }
bool rSkinObject::NewList(uint8_t) { return true; }

uint8_t rSkinObject::FirstLibraryType(rLibraryType&) { return 0; }
uint8_t rSkinObject::NextLibraryType(rLibraryType&) { return 0; }
uint8_t rSkinObject::LibraryType(int32_t, rLibraryType&) { return 0; }
int32_t rSkinObject::LibraryTypeCount() { return 0; }

// Positions count from 1. If RoleSetAt answers sets at 1 and 2 and 0 at 3, FirstRoleSet gives the
// first, NextRoleSet the second, then 0.
void rSkinObject::FirstRoleSet(uint8_t list_id, sDrawRoles& set) {
  mRoleSetCursor = 1;
  set = RoleSetAt(list_id, mRoleSetCursor);
}

void rSkinObject::NextRoleSet(uint8_t list_id, sDrawRoles& set) {
  if (mRoleSetCursor >= 1) {
    ++mRoleSetCursor;
    set = RoleSetAt(list_id, mRoleSetCursor);
  } else {
    set = 0;
  }
  // An empty set ends the walk: the cursor goes to -1, and later calls answer 0 without asking
  // RoleSetAt until FirstRoleSet starts again.
  if (set == 0) mRoleSetCursor = -1;
}

sDrawRoles rSkinObject::RoleSetAt(uint8_t, int32_t) { return 0; }

void rSkinObject::ResetTransform() {}
void rSkinObject::SetTranslation(double, double) {}
void rSkinObject::SetTransform(double, double, double, double, double) {}
void rSkinObject::ApplyTransform() {}

double rSkinObject::ButtonRadius() { return 0; }
double rSkinObject::ButtonDesignRadius() { return 0; }
const rDate* rSkinObject::CurrentDate() { return nullptr; }
const rTime* rSkinObject::CurrentTime() { return nullptr; }
std::string rSkinObject::CountdownText() { return std::string(); }
bool rSkinObject::Is24Hour() { return true; }
std::string rSkinObject::TimeZoneName() { return std::string(); }
rElementRoutines* rSkinObject::ThumbnailBox() { return nullptr; }
std::string rSkinObject::TypeWord() { return "generic"; }
std::string rSkinObject::NameWord() { return "skin"; }

// ---- the failure log ----

std::string rSkinObject::LogText(int32_t code) const {
  std::string text;
  const cExceptionLog* log = Log();
  if (!log) return text;
  // Records are numbered from 1, so the last one is at Count() itself.
  for (int32_t i = 1; i <= log->Count(); ++i) {
    const rExceptionLog* record = log->Record(i);
    // Code 0 takes every record. With records of codes 3, 5 and 3, asking for 3 joins the first
    // and third messages with a comma.
    if (!record || (code != 0 && record->code != code)) continue;
    if (!text.empty()) text += ',';
    text += record->Message();
  }
  return text;
}

// ---- hits ----

cHitList* rSkinObject::HitList() {
  // Made at the first request and owned by this object; callers get a plain pointer that they must
  // not delete.
  if (!mHitList) mHitList = std::make_unique<cHitList>();
  return mHitList.get();
}

// ---- walks over the lists ----

namespace {

// Visits every element of the list and of its groups, in list order, until visit answers
// true; answers whether it did.
template <class F>
bool any_element(const cDrawEntries* list, F&& visit) {
  if (!list) return false;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    // An entry with a group is only walked through: its own element, if it has one, is not handed
    // to visit.
    if (cDrawEntries* group = entry->Group()) {
      // True is passed up through every level, so one hit deep inside a group ends the whole walk.
      if (any_element(group, visit)) return true;
    } else if (entry->has_routines && entry->Element() && visit(entry->Element())) {
      return true;
    }
  }
  return false;
}

}  // namespace

void rSkinObject::StartLoading(int32_t mode) {
  for (cDrawEntries* list = FirstList(); list; list = NextList())
    any_element(list, [&](rElementRoutines* element) {
      element->StartLoading(mode, this);
      // False keeps the walk going, so that every element is told and not just the first.
      return false;
    });
}

bool rSkinObject::HasLinkedContent() {
  for (cDrawEntries* list = FirstList(); list; list = NextList())
    if (any_element(list, [&](rElementRoutines* element) { return element->IsLinked(this); })) return true;
  return false;
}

// ---- the show commands ----

namespace {

// Drawables in the sense of the show commands: the shapes, texts and pictures, and objects.
bool is_drawable(uint8_t kind) { return (kind >= DK_LINE && kind <= DK_SVG) || kind == DK_OBJECT; }

// True when the list is the target, or holds the target (an entry or a list) at any depth.
bool holds(const cDrawEntries* list, const void* target) {
  // No list holds nothing, so callers can pass entry->Group() without testing it. A null target is
  // never met either, which is why SelectOnly with null leaves everything as it is.
  if (!list) return false;
  if (list == target) return true;
  for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    if (entry == target || holds(entry->Group(), target)) return true;
  return false;
}

// Every entry at every depth shown (or hidden), every list selected (or not).
void show_everything(cDrawEntries* list, uint8_t show) {
  if (!list) return;
  list->selected = show;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    entry->show = show;
    show_everything(entry->Group(), show);
  }
}

void show_direct_entries(cDrawEntries* list) {
  if (!list) return;
  // Only this level is shown: a group among the entries has its own entry shown, while what lies
  // inside the group keeps the flags it had.
  list->selected = 1;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) entry->show = 1;
}

void select_only(cDrawEntries* list, const void* target) {
  // Take a list with a group entry G whose list M holds a and b. For target a, the list and M are
  // selected, G and a are shown and b is hidden. For target G, G is shown, but M is not selected
  // and a and b are hidden, because M does not hold its own entry.
  list->selected = holds(list, target) ? 1 : 0;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    cDrawEntries* group = entry->Group();
    entry->show = (entry == target || holds(group, target)) ? 1 : 0;
    if (group) select_only(group, target);
  }
}

// Walks the list up to the target: drawables hidden, other entries shown; the group that
// leads to the target is walked the same way. True when the target was met.
bool show_just_this(cDrawEntries* list, const rDrawEntry* target) {
  // The walk stops at the target, so whatever follows it keeps the flags it came with.
  // ShowJustThis hides everything beforehand, and those entries therefore stay hidden.
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    cDrawEntries* group = entry->Group();
    if (entry == target) {
      entry->show = 1;
      // A group asked for shows what it holds.
      show_everything(group, 1);
      return true;
    }
    if (group) {
      if (!holds(group, target)) continue;  // hidden with everything inside it
      entry->show = 1;
      group->selected = 1;
      // The target is inside this group, so the entries after the group are not visited and stay
      // hidden.
      return show_just_this(group, target);
    }
    entry->show = is_drawable(entry->kind) ? 0 : 1;
  }
  return false;
}

void show_section(cDrawEntries* list, const rDrawEntry* target) {
  list->selected = 1;
  // A plain entry standing directly in this list stands for its whole section, so all its siblings
  // are shown. This is settled before the second loop, which would hide the drawables in front of
  // the target.
  for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    if (entry == target && !entry->Group()) return show_direct_entries(list);
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    cDrawEntries* group = entry->Group();
    if (entry == target) {
      entry->show = 1;
      // The first loop has already returned for a target without a group, so there is a group here
      // to show.
      return show_direct_entries(group);
    }
    if (group) {
      // Skipped groups keep their flags; ShowSection has hidden everything before the walk. With
      // line A and a group G of texts B and C, target B hides A, shows G, and shows both B and C
      // from the nested call.
      if (!holds(group, target)) continue;
      entry->show = 1;
      return show_section(group, target);
    }
    entry->show = is_drawable(entry->kind) ? 0 : 1;
  }
}

}  // namespace

void rSkinObject::SelectOnly(const rDrawEntry* entry) {
  bool found = false;
  // Searched before anything is written, so an entry that is in none of the lists leaves the
  // present selection untouched.
  for (cDrawEntries* list = FirstList(); list && !found; list = NextList()) found = holds(list, entry);
  if (!found) return;
  for (cDrawEntries* list = FirstList(); list; list = NextList()) select_only(list, entry);
}

// The target may be a list at the top as well as the list of a group: holds compares the list
// itself first.
void rSkinObject::SelectOnly(const cDrawEntries* target) {
  bool found = false;
  for (cDrawEntries* list = FirstList(); list && !found; list = NextList()) found = holds(list, target);
  if (!found) return;
  for (cDrawEntries* list = FirstList(); list; list = NextList()) select_only(list, target);
}

void rSkinObject::ShowJustThis(const rDrawEntry* entry) {
  cDrawEntries* home = nullptr;
  // NextList runs once more before the loop tests home, so the walk has already moved past the
  // list that was found; home keeps it.
  for (cDrawEntries* list = FirstList(); list && !home; list = NextList())
    if (entry && holds(list, entry)) home = list;
  if (!home) return;
  for (cDrawEntries* list = FirstList(); list; list = NextList()) show_everything(list, 0);
  // Must follow the hiding, which clears the selected flag of every list, this one included.
  home->selected = 1;
  show_just_this(home, entry);
}

void rSkinObject::ShowSection(const rDrawEntry* entry) {
  cDrawEntries* home = nullptr;
  for (cDrawEntries* list = FirstList(); list && !home; list = NextList())
    if (entry && holds(list, entry)) home = list;
  if (!home) return;
  for (cDrawEntries* list = FirstList(); list; list = NextList()) show_everything(list, 0);
  show_section(home, entry);
}

// The entry only picks the top list: everything in that list is shown and everything in the others
// hidden, however deep the entry lies.
void rSkinObject::ShowBranch(const rDrawEntry* entry) {
  cDrawEntries* home = nullptr;
  for (cDrawEntries* list = FirstList(); list && !home; list = NextList())
    if (entry && holds(list, entry)) home = list;
  if (!home) return;
  for (cDrawEntries* list = FirstList(); list; list = NextList()) show_everything(list, list == home ? 1 : 0);
}

void rSkinObject::ShowBranch(const cDrawEntries* target) {
  cDrawEntries* home = nullptr;
  for (cDrawEntries* list = FirstList(); list && !home; list = NextList())
    if (target && holds(list, target)) home = list;
  if (!home) return;
  for (cDrawEntries* list = FirstList(); list; list = NextList()) show_everything(list, list == home ? 1 : 0);
}

void rSkinObject::ShowAll() {
  for (cDrawEntries* list = FirstList(); list; list = NextList()) show_everything(list, 1);
}

// ---- the drawing transform ----

void rSkinObject::BeginPlacement(rTransformSteps& steps) const {
  // The reset takes back the placement recorded last. It has to be decided before EndPlacement
  // overwrites transform_state with the new one.
  if (transform_state & (TRANSFORM_STATE_DEFAULT | TRANSFORM_STATE_EXPLICIT)) steps.Add(TRANSFORM_STEP_RESET);
}

void rSkinObject::EndPlacement(rTransformSteps& steps, uint8_t state) {
  if (perspective_valid) steps.Add(TRANSFORM_STEP_PERSPECTIVE);
  // The state is recorded even without a surface; the caller still gets the steps back.
  transform_state = state;
  if (surface) ApplyTransformSteps(*surface, steps);
}

void rSkinObject::ApplyTransformSteps(cRendererSurface& target, const rTransformSteps& steps) const {
  for (int32_t i = 0; i < steps.count; ++i) {
    const rTransformStep& step = steps.steps[size_t(i)];
    switch (step.kind) {
      case TRANSFORM_STEP_RESET:
        target.ResetTransformations(true);
        break;
      case TRANSFORM_STEP_TRANSLATE:
        target.Translate(step.x, step.y);
        break;
      case TRANSFORM_STEP_SCALE:
        target.Scale(step.x, step.y);
        break;
      case TRANSFORM_STEP_ROTATE:
        // A rotation carries its angle in x.
        target.Rotate(step.x);
        break;
      case TRANSFORM_STEP_PERSPECTIVE:
        // The step holds no numbers of its own: the quad and the rectangle are read from this
        // object when the step is applied, not when it was added.
        target.Perspective(perspective_quad, offset_rect[0], offset_rect[1], offset_rect[2], offset_rect[3]);
        break;
      default:
        break;
    }
  }
}

cDefaultPlacementScope::cDefaultPlacementScope(rSkinObject& root)
    : mRoot(root),
      mSurface(root.surface),
      mKept(root.surface ? root.surface->GetTransformations() : nullptr),
      mRotation(root.rotation),
      mTranslationX(root.translation_x),
      mTranslationY(root.translation_y),
      mState(root.transform_state) {
  // Comes after the members have taken their copies, since an override may change the very fields
  // they keep.
  mRoot.ResetTransform();
}

cDefaultPlacementScope::~cDefaultPlacementScope() {
  // Goes back to the surface met at construction, even if the root has been given another since.
  // The fields are then written directly, because a placement would add steps to the restored
  // transform. The root must outlive the scope.
  if (mSurface && mKept) mSurface->SetTransformations(mKept.get(), true);
  mRoot.rotation = mRotation;
  mRoot.translation_x = mTranslationX;
  mRoot.translation_y = mTranslationY;
  mRoot.transform_state = mState;
}

rTransformSteps rSkinObject::PlaceDefaultTransform() {
  rTransformSteps steps;
  BeginPlacement(steps);
  steps.Add(TRANSFORM_STEP_TRANSLATE, default_offset_x, default_offset_y);
  // PlaceTransform and PlaceRotationAndTranslation read these fields later, so they must match the
  // placement just made.
  rotation = 0;
  translation_x = default_offset_x;
  translation_y = default_offset_y;
  EndPlacement(steps, TRANSFORM_STATE_DEFAULT);
  return steps;
}

rTransformSteps rSkinObject::PlaceTranslation(double x, double y) {
  rTransformSteps steps;
  BeginPlacement(steps);
  steps.Add(TRANSFORM_STEP_TRANSLATE, x, y);
  rotation = 0;
  translation_x = x;
  translation_y = y;
  EndPlacement(steps, TRANSFORM_STATE_EXPLICIT);
  return steps;
}

// Scales and turns about (cx, cy), then adds the placement in the fields, which it leaves
// unchanged so that repeated calls do not pile up. With centre (10, 20), scale 2, angle 0,
// rotation 0 and translation (5, 5), the steps are translate (-10, -20), scale, rotate and
// translate (15, 25): the centre ends at (15, 25).
rTransformSteps rSkinObject::PlaceTransform(double angle, double cx, double cy, double sx, double sy) {
  rTransformSteps steps;
  BeginPlacement(steps);
  steps.Add(TRANSFORM_STEP_TRANSLATE, -cx, -cy);
  steps.Add(TRANSFORM_STEP_SCALE, sx, sy);
  steps.Add(TRANSFORM_STEP_ROTATE, angle);
  // Without a rotation between them, the way back from the centre and the translation are one
  // step.
  if (std::fabs(rotation) < 1e-14) {
    steps.Add(TRANSFORM_STEP_TRANSLATE, cx + translation_x, cy + translation_y);
  } else {
    // The longest sequence: with a reset in front and a perspective behind, eight steps, which
    // rTransformSteps has to hold.
    steps.Add(TRANSFORM_STEP_TRANSLATE, cx, cy);
    steps.Add(TRANSFORM_STEP_ROTATE, rotation);
    steps.Add(TRANSFORM_STEP_TRANSLATE, translation_x, translation_y);
  }
  EndPlacement(steps, TRANSFORM_STATE_EXPLICIT);
  return steps;
}

rTransformSteps rSkinObject::PlaceRotationAndTranslation() {
  rTransformSteps steps;
  BeginPlacement(steps);
  // The rotation is added before the translation; the other order would turn the translation as
  // well.
  steps.Add(TRANSFORM_STEP_ROTATE, rotation);
  steps.Add(TRANSFORM_STEP_TRANSLATE, translation_x, translation_y);
  EndPlacement(steps, TRANSFORM_STATE_EXPLICIT);
  return steps;
}
