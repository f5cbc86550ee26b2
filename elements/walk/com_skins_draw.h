// The drawing walk: plays a display list onto the surface attached to its root. Entries are
// taken in list order: style commands change the surface's state for the entries after
// them, definitions (fonts, origins, variables, end points, dashes, arrows, shadows,
// gradients, matrices) change the drawing state, drawables draw themselves, and groups of
// the roles a tool draws are walked as nested lists with role filters of their own. While
// the root records hits, every drawable draws into a hit test of its own entry.
//
//   root_prepare_drawing(root, &surface, &font, nullptr, nullptr, 100, 200, 0);
//   draw_display_list(&root, root.FirstList(), filter, false);
//
// Beside it stand the merge pass (a reduced walk that draws only the geometry of chosen
// roles and marks what it drew, so that the main walk skips it), the routines that clear
// hit tests and those marks, the condition of conditional groups and the list finders.
//
// Nothing here locks or reports: a failure inside an element's drawing passes up to the
// caller (the tool roots' Draw swallow it). A root must not be drawn by two threads at
// once: the list being drawn, the transform and the entries' hit tests and marks are
// shared state of the root. In the steady state a walk allocates nothing: an entry's hit
// test is made once and cleared for reuse, a conditional group's variable found once.
#pragma once

#include <cstdint>

#include "elements/model/com_skins.h"

class cFont;
class cRendererSurface;
class rSkinObject;
struct rDate;
struct rTime;

// The nested filters the walk and the merge pass give to groups of a role; 0 for a role
// whose groups are not walked.
sDrawRoles draw_group_filter(uint8_t group_role);

// The kinds that change the drawing state instead of drawing: the style commands, dashes,
// arrows, gradients, shadows, fonts, origins, matrices, variables and end points.
bool draw_kind_sets_state(uint8_t kind);
// Applies such an entry as the walk does (a shadow whatever the root's limit), on the root's
// surface; false for every other kind. The tool views walk their lists with it and choose
// which of these entries to apply (colours only in the tool's own colours, ...).
bool draw_apply_state(rSkinObject* root, rDrawEntry& entry);

// Walks the list (nothing for a null list or a root without surface). An entry is drawn
// when its show flag or draw_all is set, its role passes the filter and it is neither
// consumed nor hidden. While a group is walked its list is the root's list being drawn;
// the caller's list is restored when the group returns, so the entries after a group
// find the names of their own list.
void draw_display_list(rSkinObject* root, cDrawEntries* list, sDrawRoles filter, bool draw_all);

// The merge pass: the geometry of the entries whose role passes entry_filter, drawables
// only when they also pass shape_filter (images and digits never), each marked consumed;
// objects that pass object_filter are marked too (a ROUTER object drawn first); pen width,
// fill rule, text alignment and spacing, origins, matrices, variables and end points act as
// in the walk. Show, hidden and consumed flags are not looked at; groups are entered
// without their condition.
void draw_merge_pass(rSkinObject* root, cDrawEntries* list, sDrawRoles entry_filter, sDrawRoles object_filter,
                     sDrawRoles shape_filter, bool draw_all);

// Clears the hit test of every entry that has one, at every depth; before a recording pass.
void clear_hit_tests(rSkinObject* root, cDrawEntries* list);
// Every entry's consumed flag := 0, at every depth; before a merge pass.
void clear_drawn_marks(rSkinObject* root, cDrawEntries* list);

// The condition of a conditional group: the value variable named by the entry's name
// without its last "_" part (looked up through the root's FindImageEntry once and kept in
// the entry) must not be 0. An entry that is not conditional, or whose variable no one
// answers, holds.
bool entry_condition_holds(rDrawEntry* entry, rSkinObject* root);

// The list that holds the entry directly: the list itself, or a nested list found depth
// first through the groups before it; null when the entry is in neither.
cDrawEntries* find_list_of_entry(cDrawEntries* list, const rDrawEntry* entry);
// The same over each list of the root from FirstList on (which moves its current list).
cDrawEntries* root_find_list_of_entry(rSkinObject* root, const rDrawEntry* entry);

// Prepares a root for drawing: surface and font attached, transform state cleared, current
// origin at the spot point, hit-recording mode stored, the font set to "Arial" at 20 with no
// style, level and limit stored (shadows apply while the level does not exceed the limit),
// no list being drawn. With displacements (8 values: top-left, bottom-left, bottom-right,
// top-right, x then y) and an enabling flag that is set, the corners of the root's offset
// rectangle moved by them become the perspective quad; otherwise the quad is switched off.
// Takes no lock.
void root_prepare_drawing(rSkinObject* root, cRendererSurface* surface, cFont* font, const double* displacements,
                          const uint8_t* enabling, int32_t level, int32_t limit, uint8_t hit_mode);

// The designer's set-up of a root for its element pages: root_prepare_drawing under the
// root's lock when take_lock is set (a failure inside ends the set-up quietly), then the
// second hold flag, and the animation flags from Property 3, Property 4 and
// AnimationFollowFlag. The clock date and time are accepted for the pages' sake; no root
// keeps them.
void designer_drawing_setup(rSkinObject* root, cRendererSurface* surface, cFont* font, const rDate* clock_date,
                            const rTime* clock_time, const double* displacements, const uint8_t* enabling,
                            int32_t level, int32_t limit, bool take_lock, uint8_t hit_mode, uint8_t hold);

// Asks the root to recompute its count-up totals and countdown parts from its clock. No
// root keeps a clock date, time or countdown event, so nothing changes.
void clock_event_update(rSkinObject* root, bool force);
