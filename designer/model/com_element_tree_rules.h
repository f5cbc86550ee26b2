// The element tree's rules without widgets: what a node shows (its caption, the heading of
// its page, the add-to-the-end caption of a group page), which heading buttons it enables,
// the merge-surface modifier it offers, what a change of an entry asks of the document
// (DocumentChanged's plan), and the deferred insertion into a collapsed branch.
//
//   element_node_caption(DK_LINE, ROLE_NONE, "n")           // "Draw Line (#n)"
//   const uint16_t plan = document_change_plan(true, true, entry->kind, entry->role);
//   if (plan & CHANGE_RESET_MERGES) ...                       // under the root's lock
//
// Pure routines; cDeferredInsert is the UI thread's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cDrawEntries;
class rSkinObject;
struct rDrawEntry;

// ---- captions ----

// The tree caption of a kind ("Draw Line" ... "Magnifier Lenses"); empty outside 1 to 47.
std::string_view element_kind_caption(uint8_t kind);
// An entry's caption: the kind's caption, then " (" + extra + ")" when there is an extra:
// the role's caption, then ", #" + name when both exist, or "#" + name alone.
std::string element_node_caption(uint8_t kind, uint8_t role, std::string_view name);
// The heading of the entry's page: by kind, and for groups (41) and objects (42) by role;
// empty for a polygon and for roles without one.
std::string_view element_page_heading(uint8_t kind, uint8_t role);
// A group page's add-to-the-end caption, " Add to the end of " + the section + " Section ";
// empty for roles without a section name.
std::string group_add_caption(uint8_t role);

// ---- modifiers ----

// The merge-surface role a circle, rectangle or path entry may take: 34 (SHAPE) in a
// callout tool ('5'), 40 (LENS) in a magnifier ('6'); 0, none, otherwise.
uint8_t element_modifier(uint8_t document_kind, uint8_t entry_kind);
// "Tool Common Merge Surface" for 34, "Magnifier Lenses Surface" for 40; empty otherwise.
std::string_view modifier_caption(uint8_t modifier);
// The role "Item Modifiers" gives an entry of that role: in a magnifier 40, or 0 when it
// was 40; in any other document 34, or 0 when it was 34. Only for roles 0 to 3, 34 and 40;
// -1 (nothing to do) for every other role.
int32_t merge_surface_toggle(uint8_t document_kind, uint8_t role);

// ---- heading buttons ----

// The selected node as the headings see it.
struct rHeadingNode {
  bool exists = false;       // no node: everything off, the caption cleared
  bool branch = false;       // a display list rather than an entry
  bool first = false;        // the entry is the first of its list
  bool has_next = false;     // the entry has one after it
  bool list_empty = true;    // a branch's list holds nothing
  bool can_convert = false;  // the page shown can draw the element's outline
  uint8_t modifier = 0;      // element_modifier for the entry
};
struct rHeadingButtons {
  bool up = false, down = false, add = false, remove = false, modifiers = false, convert = false;
  bool operator==(const rHeadingButtons&) const = default;
};
rHeadingButtons heading_buttons(const rHeadingNode& node);

// ---- the change notification ----

// What DocumentChanged does for a call, in this order. The steps up to CHANGE_CONDITION
// run in one span under the root's lock (they free or rebind what the design scene may be
// drawing); the repaint and redraw follow outside it, and every call marks the document
// modified.
enum eChangeStep : uint16_t {
  CHANGE_RESET_MERGES = 1 << 0,  // the Merge Shapes of the entry's top list drop their results
  CHANGE_RESET_OWN = 1 << 1,     // the changed merge drops its own
  CHANGE_NOTIFY_LATER = 1 << 2,  // later path, image and SVG entries told the entry changed
  CHANGE_RESET_LATER = 1 << 3,   // later entries drop their cached state
  CHANGE_REBIND_LATER = 1 << 4,  // later entries resolve their references again
  CHANGE_GRADIENT = 1 << 5,      // the gradient drops its colour ramps
  CHANGE_CONDITION = 1 << 6,     // a group's name is its list's display condition again
  CHANGE_REPAINT_NODE = 1 << 7,  // the focused node's caption measured again
  CHANGE_REDRAW = 1 << 8,        // the design and the edit overlay render again
};
constexpr uint16_t cnChangeLockedSteps = CHANGE_RESET_MERGES | CHANGE_RESET_OWN | CHANGE_NOTIFY_LATER |
                                         CHANGE_RESET_LATER | CHANGE_REBIND_LATER | CHANGE_GRADIENT |
                                         CHANGE_CONDITION;
// The plan for a call with a root, a list and an entry (each given or not) of that kind
// and role: the entry's steps only with a list and an entry; a redraw with an entry, or
// with nothing at all.
uint16_t document_change_plan(bool root, bool list, bool entry, uint8_t kind, uint8_t role);

// Runs the locked steps of the plan on the entry of the list (the caller holds the root's
// lock): merges reset over the entry's top list, groups searched; later entries told,
// reset or rebound; the gradient's ramps and the group's condition dropped.
void document_change_apply(uint16_t plan, rSkinObject* root, cDrawEntries* list, rDrawEntry* entry);
// Every Merge Shape of the list and of its groups, at any depth, drops its result.
void reset_shape_merges(cDrawEntries* list);
// The same over the top list the list belongs to: after an entry of the list changed or was
// removed, any merge of the top list may have been fed by it (the caller holds the root's lock).
void reset_top_shape_merges(cDrawEntries* list);

// ---- the deferred insertion ----

// An insert into a collapsed branch that is not empty: the branch is expanded first and
// the insert runs on the third canvas tick after. It keeps what the insert needs, and the
// root and draw_entries_changes() it was armed at: a document swap, or an entry freed or
// moved in between, drops it, since its anchor and list may be gone.
//
//   insert.Arm({root, list, anchor, mode, kind, role}, draw_entries_changes());
//   insert.Expanded();                                   // the tree opened the branch
//   if (auto due = insert.Tick(current_root, draw_entries_changes())) InsertElement(*due);
struct rPendingInsert {
  rSkinObject* root = nullptr;
  cDrawEntries* list = nullptr;
  rDrawEntry* anchor = nullptr;
  uint8_t mode = 0;
  uint8_t kind = 0;
  uint8_t role = 0;
};
class cDeferredInsert {
public:
  // 0 idle, 1 armed, 2 expanding, 3 expanded, 4 waiting ticks, 5 done.
  uint8_t State() const { return mState; }
  // The insert command sets state 1 before it calls the insert routine.
  void Prepare() { mState = 1; }
  // Only in state 1: remembers the insert (state 2); false otherwise.
  bool Arm(const rPendingInsert& insert, uint64_t changes);
  // The branch opened: state 2 becomes 3.
  void Expanded();
  // A canvas tick: 3 becomes 4; in 4 the third tick after makes it 5 and answers the
  // insert, unless the root is another or an entry was freed or moved since it was armed
  // (dropped: state 0). Nothing in any other state.
  const rPendingInsert* Tick(const rSkinObject* root, uint64_t changes);
  // Forgets any insert (state 0).
  void Drop() { mState = 0; }

private:
  rPendingInsert mInsert;
  uint64_t mChanges = 0;
  uint8_t mState = 0;
  int32_t mTicks = 0;
};
