// The drawing walk, the merge pass, the clearing routines, conditions and list finders.
#include "elements/walk/com_skins_draw.h"

#include <cmath>
#include <mutex>
#include <string>

#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_styles.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"

namespace {

// The three group filters differ only in the roles of their own tool. None admits TEXTSHAPE or
// NUMBERING, so a group of those roles nested inside such a group is not entered by the walk.
constexpr sDrawRoles cnTextShapeFilter =
    role_bit(ROLE_NONE) | role_bit(ROLE_SHAPE) | role_bit(ROLE_SHAPEBOX) | role_bit(ROLE_TEXTBOX);
constexpr sDrawRoles cnNumberingFilter =
    role_bit(ROLE_NONE) | role_bit(ROLE_SHAPE) | role_bit(ROLE_SHAPEBOX) | role_bit(ROLE_NUMBBOX);
// ROUTER is admitted here, so inside a ROUTER group both ROUTER objects and further ROUTER groups
// pass the role test.
constexpr sDrawRoles cnRouterFilter =
    role_bit(ROLE_NONE) | role_bit(ROLE_SHAPE) | role_bit(ROLE_ROUTER) | role_bit(ROLE_ROUTING);

// Roles above 47 never pass (role_bit gives them no bit).
bool passes(sDrawRoles filter, uint8_t role) { return role_in(filter, role); }

// The entry's hit test while the root records hits, made on first need; else null.
cHitTest* entry_hit(rSkinObject* root, rDrawEntry& entry) {
  if (!root->hit_recording) return nullptr;
  // The test stays attached to the entry after the pass. Later recording passes get the same
  // object back, so results add up in it until clear_hit_tests empties it.
  if (!entry.hit) entry.hit = new cHitTest;
  return entry.hit;
}

// A drawable draws itself, into its entry's hit test while the root records hits.
void draw_drawable(rSkinObject* root, rDrawEntry& entry) {
  rElementRoutines* element = entry.Element();
  if (!element) return;
  if (cHitTest* hit = entry_hit(root, entry))
    element->DrawHit(root->surface, root, hit);
  else
    element->Draw(root->surface, root);
}

// A group's list becomes the list being drawn while it is walked; the caller's comes back.
class rDrawnListScope {
public:
  // The caller's list is saved by the initialiser before the body overwrites it. Scopes therefore
  // nest as deep as the groups do, each one restoring what it found.
  rDrawnListScope(rSkinObject* root, cDrawEntries* list) : mRoot(root), mSaved(root->drawn_list) {
    root->drawn_list = list;
  }
  // Runs on exceptions too, so an element that throws while drawing does not leave the root
  // pointing at a nested list.
  ~rDrawnListScope() { mRoot->drawn_list = mSaved; }
  // A copy would restore the saved list a second time, at the end of its own life, when another
  // list may be current.
  rDrawnListScope(const rDrawnListScope&) = delete;
  rDrawnListScope& operator=(const rDrawnListScope&) = delete;

private:
  rSkinObject* mRoot;
  cDrawEntries* mSaved;
};

void apply_font(rSkinObject* root, const rDrawEntry& entry) {
  const auto* font = dynamic_cast<const rObjFont*>(entry.Element());
  // The cast yields null for a missing or different element, and a root may be prepared without a
  // font; in both cases the current selection stays.
  if (font && root->font) root->font->Select(font->face, font->attr, font->size);
}

// Origins, matrices, variables and end points: the same in the walk and the merge pass.
void apply_definition(rSkinObject* root, rDrawEntry& entry) {
  rElementRoutines* element = entry.Element();
  if (!element) return;
  switch (entry.kind) {
    case DK_ORIGIN:
      if (auto* origin = dynamic_cast<rObjOrigin*>(element)) origin->Apply(*root);
      break;
    case DK_MATRIX:
      element->Draw(root->surface, root);
      break;
    case DK_VARIABLE:
      // Only a fill-rule variable takes anything: the surface's rule where it stands.
      if (rObjVariable* variable = variable_of_entry(&entry)) variable->Capture(*root->surface);
      break;
    case DK_ENDPOINT:
      if (auto* endpoint = dynamic_cast<rObjEndpoint*>(element)) endpoint->Compute();
      break;
    default:
      break;
  }
}

// The masked-text object of an object entry; null for any other element.
rObject* object_element(const rDrawEntry* entry) {
  // Accepts a null entry, which draw_object relies on when the root has no button entry.
  return entry && entry->kind == DK_OBJECT ? dynamic_cast<rObject*>(entry->Element()) : nullptr;
}

// The object rule: objects draw by their role; other roles draw nothing here.
void draw_object(rSkinObject* root, rDrawEntry& entry) {
  rObject* object = object_element(&entry);
  if (!object) return;
  cRendererSurface* surface = root->surface;
  // Asked for before the role is looked at, so while recording even an object whose role draws
  // nothing receives a hit test.
  cHitTest* hit = entry_hit(root, entry);
  switch (entry.role) {
    case ROLE_HOUR:
      object->DrawHourNumber(surface, root->hour_value, hit);
      break;
    case ROLE_DATE:
    case ROLE_DIGITS:
    case ROLE_TZONE:
    case ROLE_AM:
    case ROLE_PM:
    case ROLE_ALARM:
      if (hit)
        object->DrawHit(surface, root, hit);
      else
        object->Draw(surface, root);
      break;
    case ROLE_BUTTON_BACK:
      // Outside recording the button back gets the root's own hit test instead of none, unlike the
      // other roles.
      object->DrawButtonBack(surface, root, hit ? hit : root->hit, root->origin_x, root->origin_y);
      break;
    case ROLE_BUTTON_ICON:
      // The icon is drawn in relation to the button object of root->button_entry. A non-null
      // result also proves that button_entry is set, so reading its role on the next line needs no
      // check.
      if (rObject* button = object_element(root->button_entry))
        object->DrawButtonIcon(surface, root, hit, button, root->button_entry->role, root->origin_x, root->origin_y);
      break;
    case ROLE_TEXTBOX:
      object->DrawTextBox(surface, root, hit, nullptr, nullptr);
      break;
    case ROLE_NUMBBOX:
      object->DrawNumberBox(surface, root, std::string(), false, hit, nullptr, nullptr);
      break;
    case ROLE_ROUTER:
      object->DrawRouter(surface, nullptr, hit, 0, 0, 0, nullptr);
      break;
    default:
      break;
  }
}

// The merge pass draws a ROUTER object's pointer before it marks it.
void draw_object_router(rSkinObject* root, rDrawEntry& entry) {
  if (rObject* object = object_element(&entry))
    object->DrawRouter(root->surface, nullptr, entry_hit(root, entry), 0, 0, 0, nullptr);
}

// Declared ahead because walk and walk_group call each other for nested groups.
void walk(rSkinObject* root, cDrawEntries* list, sDrawRoles filter, bool draw_all);

void walk_group(rSkinObject* root, rDrawEntry& entry, bool draw_all) {
  cDrawEntries* group = entry.Group();
  if (!group || !entry_condition_holds(&entry, root)) return;
  if (entry.role == ROLE_NUMBERING && !root->Property(18)) return;
  if (entry.role == ROLE_ROUTER && !root->Property(19)) return;
  // The nested filter replaces the caller's instead of narrowing it. A group of role NONE may pass
  // the caller's filter and still get 0 here, so its content is not drawn.
  const sDrawRoles nested = draw_group_filter(entry.role);
  if (nested == 0) return;
  walk(root, group, nested, draw_all);
}

void walk(rSkinObject* root, cDrawEntries* list, sDrawRoles filter, bool draw_all) {
  rDrawnListScope scope(root, list);
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    // draw_all overrides the show flag alone; consumed and hidden entries are still skipped below.
    if (!draw_all && !entry->show) continue;
    if (!passes(filter, entry->role)) continue;
    if (entry->consumed || entry->hidden) continue;
    const uint8_t kind = entry->kind;
    // The range test depends on the numeric order of the kinds: a new kind placed between DK_LINE
    // and DK_SVG would be drawn as a drawable. DK_SVG_DIGITS lies outside the range and is named
    // separately.
    if ((kind >= DK_LINE && kind <= DK_SVG) || kind == DK_SVG_DIGITS) {
      draw_drawable(root, *entry);
    } else if (kind == DK_SHADOW) {
      // Shadows are caught before the general call because draw_apply_state ignores the limit.
      // With limit 100, level 100 applies the shadow and level 101 passes over it, leaving the
      // surface's shadow state as it was.
      if (root->drawing_level <= root->shadow_limit) draw_apply_state(root, *entry);
    } else if (!draw_apply_state(root, *entry)) {
      // Reached only when draw_apply_state answered false, so nothing has been applied for this
      // entry yet.
      switch (kind) {
        case DK_SHAPE_MERGE:
          if (rElementRoutines* element = entry->Element()) element->Draw(root->surface, root);
          break;
        case DK_GROUP:
          walk_group(root, *entry, draw_all);
          break;
        case DK_OBJECT:
          draw_object(root, *entry);
          break;
        default:  // nothing, embedded data, events, lens merges
          break;
      }
    }
  }
}

void merge(rSkinObject* root, cDrawEntries* list, sDrawRoles entry_filter, sDrawRoles object_filter,
           sDrawRoles shape_filter, bool draw_all) {
  rDrawnListScope scope(root, list);
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (!passes(entry_filter, entry->role)) continue;
    const uint8_t kind = entry->kind;
    if ((kind >= DK_LINE && kind <= DK_STRING) || kind == DK_SVG) {
      // A drawable that fails shape_filter is neither drawn nor marked, so the main walk still
      // draws it.
      if (passes(shape_filter, entry->role)) {
        draw_drawable(root, *entry);
        // Set after the drawing, so a drawable that throws stays unmarked.
        entry->consumed = 1;
      }
    } else if (style_command_in_merge_pass(kind)) {
      style_command_apply(*root->surface, *entry);
    } else if (kind == DK_ORIGIN || kind == DK_MATRIX || kind == DK_VARIABLE || kind == DK_ENDPOINT) {
      apply_definition(root, *entry);
    } else if (kind == DK_GROUP) {
      cDrawEntries* group = entry->Group();
      if (!group) continue;
      // Only these three roles are entered, fewer than in the walk. The nested list gets the entry
      // filter of its group, while the object and shape filters go down unchanged.
      if (entry->role == ROLE_TEXTSHAPE ||
          (entry->role == ROLE_NUMBERING && root->Property(18)) ||
          (entry->role == ROLE_ROUTER && root->Property(19)))
        merge(root, group, draw_group_filter(entry->role), object_filter, shape_filter, draw_all);
    } else if (kind == DK_OBJECT) {
      // Every object that passes is marked, though only a ROUTER object draws here. The main walk
      // will skip the others as well until clear_drawn_marks runs.
      if (passes(object_filter, entry->role)) {
        entry->consumed = 1;
        if (entry->role == ROLE_ROUTER) draw_object_router(root, *entry);
      }
    }
  }
}

// Visits every entry of the list and of its nested lists.
template <class F>
void each_entry(cDrawEntries* list, F&& visit) {
  if (!list) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    // A group's own entry is visited before its content, so marks and hit tests on group entries
    // are cleared too.
    visit(*entry);
    if (cDrawEntries* group = entry->Group()) each_entry(group, visit);
  }
}

}  // namespace

bool draw_kind_sets_state(uint8_t kind) {
  if (draw_kind_is_style_command(kind)) return true;
  switch (kind) {
    case DK_PEN_DASH:
    case DK_PEN_ARROWS:
    case DK_GRADIENT:
    case DK_SHADOW:
    case DK_FONT:
    case DK_ORIGIN:
    case DK_MATRIX:
    case DK_VARIABLE:
    case DK_ENDPOINT:
      return true;
    default:
      return false;
  }
}

bool draw_apply_state(rSkinObject* root, rDrawEntry& entry) {
  const uint8_t kind = entry.kind;
  // The answer tells whether the kind is a state kind, not whether anything was applied. It is
  // settled before the root is checked, so a font entry gives true even without a surface, and
  // walk then does not try to draw it.
  if (!draw_kind_sets_state(kind)) return false;
  if (!root || !root->surface) return true;
  if (draw_kind_is_style_command(kind)) {
    style_command_apply(*root->surface, entry);
    return true;
  }
  switch (kind) {
    case DK_FONT:
      apply_font(root, entry);
      break;
    case DK_ORIGIN:
    case DK_MATRIX:
    case DK_VARIABLE:
    case DK_ENDPOINT:
      apply_definition(root, entry);
      break;
    default:  // dashes, arrows, gradients and shadows set their part of the state themselves
      if (rElementRoutines* element = entry.Element()) element->Draw(root->surface, root);
      break;
  }
  return true;
}

sDrawRoles draw_group_filter(uint8_t group_role) {
  switch (group_role) {
    case ROLE_TEXTSHAPE:
      return cnTextShapeFilter;
    case ROLE_NUMBERING:
      return cnNumberingFilter;
    case ROLE_ROUTER:
      return cnRouterFilter;
    case ROLE_SAMPLER:
    case ROLE_DISPLAY:
    case ROLE_SKIPSECTION:
      // Only entries without a role pass inside these groups, so a nested group that has a role of
      // its own is not walked there.
      return role_bit(ROLE_NONE);
    default:
      // Zero lets no role through, and walk_group takes it as the sign not to enter the group.
      return 0;
  }
}

void draw_display_list(rSkinObject* root, cDrawEntries* list, sDrawRoles filter, bool draw_all) {
  // Checked once here, since the recursive walk uses the list and surface without testing them
  // again. root_prepare_drawing must have attached the surface before.
  if (!root || !list || !root->surface) return;
  walk(root, list, filter, draw_all);
}

void draw_merge_pass(rSkinObject* root, cDrawEntries* list, sDrawRoles entry_filter, sDrawRoles object_filter,
                     sDrawRoles shape_filter, bool draw_all) {
  // For the main walk to skip what this pass drew, the order is clear_drawn_marks, this pass, then
  // draw_display_list. Marks left from an earlier pass would keep their entries out of the walk.
  if (!root || !list || !root->surface) return;
  merge(root, list, entry_filter, object_filter, shape_filter, draw_all);
}

void clear_hit_tests(rSkinObject*, cDrawEntries* list) {
  each_entry(list, [](rDrawEntry& entry) {
    // The hit test is emptied but not deleted, so entry_hit can hand it out again.
    if (entry.hit) entry.hit->Clear();
  });
}

void clear_drawn_marks(rSkinObject*, cDrawEntries* list) {
  each_entry(list, [](rDrawEntry& entry) { entry.consumed = 0; });
}

bool entry_condition_holds(rDrawEntry* entry, rSkinObject* root) {
  if (!entry || !entry->conditional) return true;
  // Only a successful lookup is remembered; while no value variable is found, the search is
  // repeated at each call.
  if (!entry->condition && root) {
    std::string_view name = entry->name;
    const size_t cut = name.rfind('_');
    // Only the last part is cut: "a_b_2" looks up "a_b", and a name without "_" is used whole.
    // "_x" leaves nothing, so no lookup is made and the condition holds.
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    if (!name.empty()) {
      rDrawEntry* found = root->FindImageEntry(name);
      if (found && found->kind == DK_VARIABLE) {
        const rObjVariable* variable = variable_of_entry(found);
        // A variable of another kind is not kept, so the group is then drawn as if it had no
        // condition.
        if (variable && variable->Kind() == VARIABLE_VALUE) entry->condition = found;
      }
    }
  }
  const rObjVariable* variable = variable_of_entry(entry->condition);
  if (!variable) return true;
  // Compared with a tolerance and without sign: -1 holds, while 0 and 1e-15 do not. NaN fails the
  // comparison, so the group is not drawn.
  return std::fabs(variable->Value()) >= 1e-14;
}

cDrawEntries* find_list_of_entry(cDrawEntries* list, const rDrawEntry* entry) {
  if (!list || !entry) return nullptr;
  for (rDrawEntry* item = list->FirstEntry(); item; item = item->Next()) {
    // Compared by address, so an equal entry elsewhere does not count.
    if (item == entry) return list;
    if (cDrawEntries* group = item->Group())
      if (cDrawEntries* found = find_list_of_entry(group, entry)) return found;
  }
  return nullptr;
}

cDrawEntries* root_find_list_of_entry(rSkinObject* root, const rDrawEntry* entry) {
  if (!root) return nullptr;
  // The iteration position is kept in the root, so this must not run inside another
  // FirstList/NextList loop over the same root. On a find, the root is left at the list where the
  // search stopped.
  for (cDrawEntries* list = root->FirstList(); list; list = root->NextList())
    if (cDrawEntries* found = find_list_of_entry(list, entry)) return found;
  return nullptr;
}

void root_prepare_drawing(rSkinObject* root, cRendererSurface* surface, cFont* font, const double* displacements,
                          const uint8_t* enabling, int32_t level, int32_t limit, uint8_t hit_mode) {
  if (!root) return;
  // Surface and font are stored as plain pointers and stay attached after the return, so both must
  // outlive the drawing that follows.
  root->surface = surface;
  root->font = font;
  root->transform_state = 0;
  // Every drawing starts again from the spot point; an origin entry applied in an earlier drawing
  // has no effect on this one.
  root->origin_x = root->spot_x;
  root->origin_y = root->spot_y;
  root->hit_recording = hit_mode;
  if (font) font->Select("Arial", 0, 20);
  root->shadow_limit = limit;
  root->drawing_level = level;
  root->drawn_list = nullptr;
  if (displacements && enabling && *enabling) {
    // With the rectangle 0, 0, 100, 50 and only displacements[6] = 10 and [7] = 5 set, the
    // top-right corner moves. It becomes the quad's second point, (110, 5).
    const double* r = root->offset_rect;  // x1, y1, x2, y2
    // Displacements come top-left, bottom-left, bottom-right, top-right; the quad's points
    // go top-left, top-right, bottom-right, bottom-left.
    const double corners[8] = {r[0] + displacements[0], r[1] + displacements[1], r[2] + displacements[6],
                               r[1] + displacements[7], r[2] + displacements[4], r[3] + displacements[5],
                               r[0] + displacements[2], r[3] + displacements[3]};
    for (int i = 0; i < 8; ++i) root->perspective_quad[i] = corners[i];
    root->perspective_valid = 1;
  } else {
    // The old corner values stay in perspective_quad, so the flag must be tested before they are
    // read.
    root->perspective_valid = 0;
  }
}

void designer_drawing_setup(rSkinObject* root, cRendererSurface* surface, cFont* font, const rDate*, const rTime*,
                            const double* displacements, const uint8_t* enabling, int32_t level, int32_t limit,
                            bool take_lock, uint8_t hit_mode, uint8_t hold) {
  if (!root) return;
  // Without take_lock the caller must itself keep other threads away from the root.
  if (take_lock) root->Lock();
  try {
    root_prepare_drawing(root, surface, font, displacements, enabling, level, limit, hit_mode);
    // Set only after the preparation succeeded. If that throws, the hold and animation flags keep
    // their values from before; if a later property read throws, the flags already assigned keep
    // their new ones.
    root->animation_hold = hold;
    root->animation_on = root->Property(3) ? 1 : 0;
    root->animation_flag_1 = root->Property(4) ? 1 : 0;
    root->animation_flag_2 = root->AnimationFollowFlag() ? 1 : 0;
  } catch (const std::exception&) {
    // The pages draw what they can; a set-up that failed leaves the root as far as it got.
  }
  if (take_lock) root->Unlock();
}

void clock_event_update(rSkinObject*, bool) {}
