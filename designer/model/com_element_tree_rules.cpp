/*
 * Answers the element tree's questions from fixed tables and small switches: what a node is
 * called, which buttons it gets and what a changed entry means for the rest of the document. A
 * change runs in two stages: document_change_plan turns kind and role into a bit mask without
 * touching the document, then document_change_apply carries out the element and list steps of that
 * mask and ignores the repaint and redraw bits. cDeferredInsert stands apart, a small state
 * machine that expects Prepare, Arm, Expanded and then repeated Tick calls.
 */
#include "designer/model/com_element_tree_rules.h"

#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"

namespace {

// Per kind: the tree caption and the page heading.
struct rKindText {
  const char* caption;
  const char* heading;
};

// The kind number is the index, so the rows must stay in kind order: row 1 is the line, row 5 the
// path. A row left out at the end would hold null pointers, from which the caption and heading
// functions cannot build a string_view.
constexpr rKindText cnKindTexts[cnDrawKindCount] = {
    {"", ""},
    {"Draw Line", "Draw Line"},
    {"Draw Circle", "Draw Circle"},
    {"Draw Rectangle", "Draw Rectangle"},
    {"Draw Polygon", ""},
    {"Draw Path", "Draw Path"},
    {"Draw String", "Draw String"},
    {"Draw Image", "Draw Image"},
    {"Draw SVG", "Draw SVG"},
    {"Pen Color", "Pen Color"},
    {"Pen Off", "Pen Off"},
    {"Pen Gradient", "Pen Gradient"},
    {"Pen Width", "Pen Width"},
    {"Pen Join", "Pen Join"},
    {"Pen Cap", "Pen Cap"},
    {"Pen Dash", "Pen Dash"},
    {"Pen Dash Off", "Pen Dash Off"},
    {"Pen Arrows", "Pen Arrows"},
    {"Pen Arrows Off", "Pen Arrows Off"},
    {"Fill Rule", "Filling Rule"},
    {"Fill Color", "Fill Color"},
    {"Fill Off", "Fill Off"},
    {"Fill Gradient", "Fill Gradient"},
    {"Shadow On", "Shadow On"},
    {"Shadow Off", "Shadow Off"},
    {"Shadow Color", "Shadow Color"},
    {"Text Color", "Text Color"},
    {"Text Align", "Text Align"},
    {"Text Spacing", "Text Spacing"},
    {"Text Mode", "Text Mode"},
    {"SVG Color", "SVG Color"},
    {"Master Composition", "Master Composition Mode"},
    {"Master Alpha", "Master Alpha Transparency"},
    {"Distortions Off", "Distortions Off"},
    {"Font", "Text Font"},
    {"Shadow", "Shadow Definition"},
    {"Coordinates Origin", "Coordinates Origin"},
    {"Gradient", "Gradient Definition"},
    {"Matrix", "Matrix Definition"},
    {"Variable", "Variable Definition"},
    {"Compute Endpoint", "Calculation of End Point"},
    {"For Each", ""},
    {"Object", ""},
    {"Embedded File", "Embedded File"},
    {"Clock Event", "Clock Event"},
    {"SVG Digits", "SVG Digits"},
    {"Merge Shape", "Merge Shapes"},
    {"Magnifier Lenses", "Magnifier Lenses"},
};

// Per group role: the page heading and the section name of the add-to-the-end caption.
struct rGroupText {
  uint8_t role;
  const char* heading;
  const char* section;
};

// The roles have gaps, so a row is found by its role field and the order of the rows is free. The
// object table reuses the same numbers with other texts: role 8 is "Date Drawing" for a group and
// "Date Field" for an object.
constexpr rGroupText cnGroupTexts[] = {
    {4, "Rotated Hour Drawing", "Rotated Hour"},
    {5, "Upright Hour Drawing", "Upright Hour"},
    {6, "Rotated Minutes Drawing", "Rotated Minutes"},
    {8, "Date Drawing", "Date"},
    {9, "Time Digits Drawing", "Time Digits"},
    {10, "Time Zone Drawing", "Time Zone"},
    {11, "AM/PM Drawing", "AM/PM"},
    {14, "Hour Hand Drawing", "Hour Hand"},
    {15, "Minute Hand Drawing", "Minute Hand"},
    {16, "Second Hand Drawing", "Second Hand"},
    {17, "Hands Spot Drawing", "Hands Spot"},
    {18, "Alarm Drawing", "Alarm"},
    {19, "Countdown Drawing", "Countdown"},
    {20, "Countent Drawing", "Content"},
    {21, "Visible Control Drawing", "Visible Control"},
    {22, "Mouse Over Control Drawing", "Over Control"},
    {23, "Pushed Control Drawing", "Pushed Control"},
    {35, "Text Tool Shape", "Text Tool Shape"},
    {36, "Text Numbering", "Text Numbering"},
    {43, "Text Tool Router", "Text Tool Router"},
    {46, "Skip Section", "Skip"},
};

// Per object role: the page heading.
struct rObjectText {
  uint8_t role;
  const char* heading;
};

constexpr rObjectText cnObjectTexts[] = {
    {7, "Hour Number"},
    {8, "Date Field"},
    {9, "Time Digits"},
    {10, "Time Zone Field"},
    {12, "AM Field"},
    {13, "PM Field"},
    {18, "Circular Alarm Text"},
    {26, "Close Button"},
    {27, "Rotation Button"},
    {28, "Resizing Button"},
    {29, "3D Perspective Button"},
    {30, "Stop Alarm Button"},
    {31, "Clock Info Button"},
    {32, "Reminder Button"},
    {33, "History Button"},
    {37, "Section Shape Bounding Box"},
    {38, "Text Bounding Box"},
    {39, "Numbering Bounding Box"},
    {43, "Content Router"},
    {44, "Routing From - To"},
    {45, "Thumbnail Bounding Box"},
};

// Null is an ordinary answer for a role without a row; both callers turn it into an empty text.
const rGroupText* group_text(uint8_t role) {
  for (const rGroupText& row : cnGroupTexts)
    if (row.role == role) return &row;
  return nullptr;
}

// Per kind from 5 on, what a change of such an entry asks beyond the merges and the
// redraw: the kind's steps of the notification.
uint16_t kind_steps(uint8_t kind, uint8_t role) {
  switch (kind) {
    case DK_PATH:
      return CHANGE_NOTIFY_LATER | CHANGE_REPAINT_NODE;
    case DK_TEXT_SPACING:
      return CHANGE_RESET_LATER;
    case DK_MATRIX:
      return CHANGE_NOTIFY_LATER | CHANGE_REBIND_LATER;
    case DK_FONT:
    case DK_VARIABLE:
    case DK_ENDPOINT:
      return CHANGE_REBIND_LATER;
    case DK_GRADIENT:
      return CHANGE_GRADIENT;
    case DK_GROUP:
      return CHANGE_CONDITION | CHANGE_REPAINT_NODE;
    case DK_OBJECT:
      return role == ROLE_TEXTBOX ? CHANGE_REPAINT_NODE : 0;
    // Without these cases the kinds would reach the default, whose range includes them, and ask
    // for a caption repaint.
    case DK_PEN_OFF:
    case DK_PEN_GRADIENT:
    case DK_PEN_DASH:
    case DK_PEN_DASH_OFF:
    case DK_PEN_ARROWS:
    case DK_PEN_ARROW_OFF:
    case DK_FILL_OFF:
    case DK_FILL_GRADIENT:
    case DK_SHADOW_ON:
    case DK_SHADOW_OFF:
    case DK_TEXT_ALIGN:
    case DK_MASTER_COMPOSITION:
    case DK_DISTORTION_OFF:
    case DK_ORIGIN:
      return 0;
    default:
      // A range test stands in for a list: pen width gets the repaint, while the line below the
      // range and the two merge kinds above it get nothing. A new kind numbered inside the range
      // is repainted unless it has its own case.
      return kind >= DK_STRING && kind <= DK_SVG_DIGITS ? CHANGE_REPAINT_NODE : 0;
  }
}

bool geometric(uint8_t kind, uint8_t role) {
  // An image does not count as geometry although an SVG does, and an object counts only as a
  // router.
  return (kind >= DK_LINE && kind <= DK_STRING) || kind == DK_SVG || (kind == DK_OBJECT && role == ROLE_ROUTER);
}

// The later entries of the list, after the entry.
template <class Visit>
void for_later(rDrawEntry* entry, Visit visit) {
  // The link to the next entry is read after the visit, so a visitor must not free or unlink the
  // entry it is given. A null entry visits nothing.
  for (rDrawEntry* later = entry ? entry->Next() : nullptr; later; later = later->Next()) visit(*later);
}

void notify_later(cDrawEntries* list, rDrawEntry* entry) {
  // Only followers in the same list are told; the walk does not go down into later groups. An
  // image learns which entry changed, while a path and an SVG simply drop what they derived.
  for_later(entry, [&](rDrawEntry& later) {
    if (later.kind == DK_IMAGE) {
      if (auto* image = static_cast<rObjImage*>(later.Element())) image->ClipChanged(entry);
    } else if (later.kind == DK_PATH) {
      if (auto* path = static_cast<rObjPath*>(later.Element())) path->DropDrawingPath();
    } else if (later.kind == DK_SVG) {
      entry_reset_expressions(list, &later);
    }
  });
}

}  // namespace

// ---- captions ----

std::string_view element_kind_caption(uint8_t kind) { return kind < cnDrawKindCount ? cnKindTexts[kind].caption : ""; }

std::string element_node_caption(uint8_t kind, uint8_t role, std::string_view name) {
  std::string extra(role_caption(role));
  // With the role caption "X" and the name "n" this gives "X, #n"; without a role caption it gives
  // "#n". If both are empty, the parentheses are left out too.
  if (!name.empty()) extra += (extra.empty() ? "#" : ", #") + std::string(name);
  std::string caption(element_kind_caption(kind));
  if (!extra.empty()) caption += " (" + extra + ")";
  return caption;
}

std::string_view element_page_heading(uint8_t kind, uint8_t role) {
  // Groups and objects return before the kind table is read, so their rows there supply only the
  // tree caption.
  if (kind == DK_GROUP) {
    const rGroupText* row = group_text(role);
    return row ? row->heading : "";
  }
  if (kind == DK_OBJECT) {
    for (const rObjectText& row : cnObjectTexts)
      if (row.role == role) return row.heading;
    return "";
  }
  return kind < cnDrawKindCount ? cnKindTexts[kind].heading : "";
}

std::string group_add_caption(uint8_t role) {
  const rGroupText* row = group_text(role);
  return row ? " Add to the end of " + std::string(row->section) + " Section " : std::string();
}

// ---- modifiers ----

uint8_t element_modifier(uint8_t document_kind, uint8_t entry_kind) {
  if (entry_kind != DK_CIRCLE && entry_kind != DK_RECTANGLE && entry_kind != DK_PATH) return 0;
  if (document_kind == '5') return ROLE_SHAPE;
  if (document_kind == '6') return ROLE_LENS;
  return 0;
}

std::string_view modifier_caption(uint8_t modifier) {
  if (modifier == ROLE_SHAPE) return "Tool Common Merge Surface";
  if (modifier == ROLE_LENS) return "Magnifier Lenses Surface";
  return "";
}

int32_t merge_surface_toggle(uint8_t document_kind, uint8_t role) {
  // Zero is a real answer, ROLE_NONE, so the refusal needs a value outside the role range and a
  // signed return type.
  if (role > ROLE_BIMG && role != ROLE_SHAPE && role != ROLE_LENS) return -1;
  const uint8_t surface = document_kind == '6' ? ROLE_LENS : ROLE_SHAPE;
  // The other document's surface role is replaced, not cleared: role 40 in a '5' document gives
  // 34, and a second call gives 0.
  return role == surface ? int32_t(ROLE_NONE) : int32_t(surface);
}

// ---- heading buttons ----

rHeadingButtons heading_buttons(const rHeadingNode& node) {
  rHeadingButtons buttons;
  if (!node.exists) return buttons;
  if (node.branch) {
    // A list cannot be moved or added to from its heading, so those three buttons keep their false
    // defaults.
    buttons.remove = !node.list_empty;
  } else {
    buttons.add = buttons.remove = true;
    buttons.up = !node.first;
    buttons.down = node.has_next;
  }
  buttons.convert = node.can_convert;
  buttons.modifiers = node.modifier != 0;
  return buttons;
}

// ---- the change notification ----

uint16_t document_change_plan(bool root, bool list, bool entry, uint8_t kind, uint8_t role) {
  uint16_t plan = 0;
  if (list && entry) {
    if (geometric(kind, role)) plan |= CHANGE_RESET_MERGES;
    if (kind == DK_SHAPE_MERGE || kind == DK_LENS_MERGE) plan |= CHANGE_RESET_OWN;
    // A changed path, for example, collects 1 for the merges, 4 for later entries and 128 for its
    // caption; with the redraw's 256 the plan is 389.
    plan |= kind_steps(kind, role);
  }
  // An entry without a list still redraws, but a root or a list alone gives an empty plan.
  if (entry || (!root && !list)) plan |= CHANGE_REDRAW;
  return plan;
}

void reset_shape_merges(cDrawEntries* list) {
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    if (entry->kind == DK_SHAPE_MERGE || entry->kind == DK_LENS_MERGE) {
      if (auto* merge = static_cast<rObjShapeMerge*>(entry->Element())) merge->DropCaches();
    } else if (cDrawEntries* group = entry->Group()) {
      // Lists nest at most cnMaxGroupDepth deep: the recursion is bounded.
      reset_shape_merges(group);
    }
  }
}

void reset_top_shape_merges(cDrawEntries* list) {
  if (!list) return;
  // Starting at the top reaches merges in outer lists and sibling groups, which a walk from this
  // list down would miss.
  cDrawEntries* top = list;
  while (top->parent) top = top->parent;
  reset_shape_merges(top);
}

void document_change_apply(uint16_t plan, rSkinObject* root, cDrawEntries* list, rDrawEntry* entry) {
  if (!list || !entry) return;
  if (plan & CHANGE_RESET_MERGES) reset_top_shape_merges(list);
  // The cast relies on the plan having been made for this same entry, since the bit is set only
  // for the two merge kinds.
  if ((plan & CHANGE_RESET_OWN) && entry->Element()) static_cast<rObjShapeMerge*>(entry->Element())->DropCaches();
  if (plan & CHANGE_NOTIFY_LATER) notify_later(list, entry);
  if (plan & CHANGE_RESET_LATER) for_later(entry, [&](rDrawEntry& later) { entry_reset_expressions(list, &later); });
  // This runs after the notification, so for a matrix the later paths, images and SVGs are told of
  // the change before references are parsed again.
  if (plan & CHANGE_REBIND_LATER)
    for_later(entry, [&](rDrawEntry& later) { entry_reparse(list, &later, root, list); });
  if ((plan & CHANGE_GRADIENT) && entry->Element()) entry->Element()->ResetExpressions();
  if ((plan & CHANGE_CONDITION) && entry->Group()) {
    // The name decides again whether the group is conditional; the walk finds its
    // variable anew.
    entry->SetName(std::string(entry->name));
    entry->condition = nullptr;
  }
}

// ---- the deferred insertion ----

bool cDeferredInsert::Arm(const rPendingInsert& insert, uint64_t changes) {
  // After a drop or a finished insert, Prepare must run again before another insert is accepted.
  if (mState != 1) return false;
  mInsert = insert;
  mChanges = changes;
  mTicks = 0;
  mState = 2;
  return true;
}

void cDeferredInsert::Expanded() {
  if (mState == 2) mState = 3;
}

const rPendingInsert* cDeferredInsert::Tick(const rSkinObject* root, uint64_t changes) {
  if (mState == 3) {
    mState = 4;
    mTicks = 0;
    return nullptr;
  }
  if (mState != 4) return nullptr;
  // Tested on each waiting tick, including the one that delivers. The stored pointers are compared
  // but not followed, so they may already be stale here.
  if (root != mInsert.root || changes != mChanges) {
    mState = 0;
    return nullptr;
  }
  // The tick that left state 3 does not count: two more return null and the next one delivers.
  // State 5 then keeps the insert from being handed out twice.
  if (++mTicks <= 2) return nullptr;
  mState = 5;
  return &mInsert;
}
