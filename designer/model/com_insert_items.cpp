/*
 * Decides what the insert menu offers for a display list and gives a newly inserted entry its
 * starting contents. insert_menu_items walks one fixed table in order and keeps the rows that the
 * list's schema allows: repeatable ones every time, unique ones only while the list lacks them.
 * insert_entry_defaults then switches on the entry's kind, which the caller must have set along
 * with its role, and either writes a plain value or allocates the element, passing groups and
 * objects to their own helpers. Starting expressions are set with the root and the receiving list
 * as their context.
 */
#include "designer/model/com_insert_items.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "elements/kinds/com_skins_digits.h"
#include "elements/kinds/com_skins_embedded.h"
#include "elements/kinds/com_skins_event.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_pen.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"

namespace {

// The order of the rows is the order of the menu's items. Captions are not unique: "Date" appears
// once as an object and once as a group, so an item must be identified by kind and role together.
// Menus point straight into this table, which works because it lives as long as the program.
constexpr rInsertItem cnInsertItems[] = {
    // objects (kind 42), by role
    {INSERT_OBJECT, "Date", DK_OBJECT, 8},
    {INSERT_OBJECT, "Time Zone", DK_OBJECT, 10},
    {INSERT_OBJECT, "Hour Digit", DK_OBJECT, 7},
    {INSERT_OBJECT, "Time Digits", DK_OBJECT, 9},
    {INSERT_OBJECT, "AM", DK_OBJECT, 12},
    {INSERT_OBJECT, "PM", DK_OBJECT, 13},
    {INSERT_OBJECT, "Alarm Text", DK_OBJECT, 18},
    {INSERT_OBJECT, "Button Background", DK_OBJECT, 24},
    {INSERT_OBJECT, "Button Icon", DK_OBJECT, 25},
    {INSERT_OBJECT, "Close Button", DK_OBJECT, 26},
    {INSERT_OBJECT, "Rotation Button", DK_OBJECT, 27},
    {INSERT_OBJECT, "Resizing Button", DK_OBJECT, 28},
    {INSERT_OBJECT, "3D Perspective Button", DK_OBJECT, 29},
    {INSERT_OBJECT, "Stop Alarm Button", DK_OBJECT, 30},
    {INSERT_OBJECT, "Clock Info Button", DK_OBJECT, 31},
    {INSERT_OBJECT, "Reminder Button", DK_OBJECT, 32},
    {INSERT_OBJECT, "History Button", DK_OBJECT, 33},
    {INSERT_OBJECT, "Router", DK_OBJECT, 43},
    {INSERT_OBJECT, "Routing", DK_OBJECT, 44},
    {INSERT_OBJECT, "Shape Box", DK_OBJECT, 37},
    {INSERT_OBJECT, "Text Box", DK_OBJECT, 38},
    {INSERT_OBJECT, "Numbering Box", DK_OBJECT, 39},
    {INSERT_OBJECT, "Thumbnail Box", DK_OBJECT, 45},
    // groups (kind 41), by role
    {INSERT_OBJECT, "Date", DK_GROUP, 8},
    {INSERT_OBJECT, "Rotated Hours", DK_GROUP, 4},
    {INSERT_OBJECT, "Upright Hours", DK_GROUP, 5},
    {INSERT_OBJECT, "Rotated Minutes", DK_GROUP, 6},
    {INSERT_OBJECT, "Time Digits", DK_GROUP, 9},
    {INSERT_OBJECT, "AM/PM", DK_GROUP, 11},
    {INSERT_OBJECT, "Time Zone", DK_GROUP, 10},
    {INSERT_OBJECT, "Hour Hand", DK_GROUP, 14},
    {INSERT_OBJECT, "Minute Hand", DK_GROUP, 15},
    {INSERT_OBJECT, "Second Hand", DK_GROUP, 16},
    {INSERT_OBJECT, "Hands Spot", DK_GROUP, 17},
    {INSERT_OBJECT, "Alarm", DK_GROUP, 18},
    {INSERT_OBJECT, "Countdown", DK_GROUP, 19},
    {INSERT_OBJECT, "Content", DK_GROUP, 20},
    {INSERT_OBJECT, "Visible Control", DK_GROUP, 21},
    {INSERT_OBJECT, "Over Control", DK_GROUP, 22},
    {INSERT_OBJECT, "Pushed Control", DK_GROUP, 23},
    {INSERT_OBJECT, "Sampler Lens", DK_GROUP, 41},
    {INSERT_OBJECT, "Display Lens", DK_GROUP, 42},
    {INSERT_OBJECT, "Text Shape", DK_GROUP, 35},
    {INSERT_OBJECT, "Router", DK_GROUP, 43},
    {INSERT_OBJECT, "Numbering", DK_GROUP, 36},
    {INSERT_OBJECT, "Skip Section", DK_GROUP, 46},
    // the merge kinds
    {INSERT_OBJECT, "Merge Shape", DK_SHAPE_MERGE, 0},
    {INSERT_OBJECT, "Magnifier Lenses", DK_LENS_MERGE, 0},
    {INSERT_DRAW, "Draw Line", DK_LINE, 0},
    {INSERT_DRAW, "Draw Rectangle", DK_RECTANGLE, 0},
    {INSERT_DRAW, "Draw Circle", DK_CIRCLE, 0},
    {INSERT_DRAW, "Draw Path", DK_PATH, 0},
    {INSERT_DRAW, "Draw String", DK_STRING, 0},
    {INSERT_DRAW, "Draw Image", DK_IMAGE, 0},
    {INSERT_DRAW, "Draw SVG", DK_SVG, 0},
    {INSERT_PEN, "Pen Color", DK_PEN_COLOR, 0},
    {INSERT_PEN, "Pen Gradient", DK_PEN_GRADIENT, 0},
    {INSERT_PEN, "Pen Width", DK_PEN_WIDTH, 0},
    {INSERT_PEN, "Pen Off", DK_PEN_OFF, 0},
    {INSERT_PEN, "Pen Join", DK_PEN_JOIN, 0},
    {INSERT_PEN, "Pen Cap", DK_PEN_CAP, 0},
    {INSERT_PEN, "Pen Dash", DK_PEN_DASH, 0},
    {INSERT_PEN, "Pen Dash Off", DK_PEN_DASH_OFF, 0},
    {INSERT_PEN, "Pen Arrows", DK_PEN_ARROWS, 0},
    {INSERT_PEN, "Pen Arrows Off", DK_PEN_ARROW_OFF, 0},
    {INSERT_FILL, "Fill Color", DK_FILL_COLOR, 0},
    {INSERT_FILL, "Fill Gradient", DK_FILL_GRADIENT, 0},
    {INSERT_FILL, "Fill Rule", DK_FILL_RULE, 0},
    {INSERT_FILL, "Fill Off", DK_FILL_OFF, 0},
    {INSERT_SHADOW, "Shadow Color", DK_SHADOW_COLOR, 0},
    {INSERT_SHADOW, "Shadow Definition", DK_SHADOW, 0},
    {INSERT_SHADOW, "Shadow On", DK_SHADOW_ON, 0},
    {INSERT_SHADOW, "Shadow Off", DK_SHADOW_OFF, 0},
    {INSERT_TEXT, "Text Color", DK_TEXT_COLOR, 0},
    {INSERT_TEXT, "Text Align", DK_TEXT_ALIGN, 0},
    {INSERT_TEXT, "Text Font", DK_FONT, 0},
    {INSERT_TEXT, "Text Spacing", DK_TEXT_SPACING, 0},
    {INSERT_TEXT, "Text Mode", DK_TEXT_MODE, 0},
    {INSERT_OTHER, "SVG Color", DK_SVG_COLOR, 0},
    {INSERT_OTHER, "Master Alpha", DK_MASTER_ALPHA, 0},
    {INSERT_OTHER, "Master Composition", DK_MASTER_COMPOSITION, 0},
    {INSERT_OTHER, "Gradient Definition", DK_GRADIENT, 0},
    {INSERT_OTHER, "Matrix Definition", DK_MATRIX, 0},
    {INSERT_OTHER, "Variable Definition", DK_VARIABLE, 0},
    {INSERT_OTHER, "Coordinates Origin", DK_ORIGIN, 0},
    {INSERT_OTHER, "End Point Calculation", DK_ENDPOINT, 0},
    {INSERT_OTHER, "Distortion Off", DK_DISTORTION_OFF, 0},
    {INSERT_OTHER, "Embedded File", DK_EMBEDDED, 0},
    {INSERT_OTHER, "Clock Event", DK_EVENT, 0},
    {INSERT_OTHER, "SVG Digits", DK_SVG_DIGITS, 0},
};

// Indexed by the INSERT_ constant, so the captions must follow the order of those constants.
constexpr const char* cnSubmenuCaptions[INSERT_SUBMENU_COUNT] = {"Object", "Draw", "Pen", "Fill",
                                                                  "Shadow", "Text", "Other"};

// A kind or role of a unique set is offered while the list holds none of it; of a
// repeatable set always.
bool offered(bool unique, bool repeatable, const cDrawEntries* list, uint8_t kind, uint8_t role) {
  // Repeatable wins when a schema lists something in both sets, and the list is then not searched.
  // Something in neither set is not offered.
  if (repeatable) return true;
  return unique && !draw_entry_find(list, kind, role);
}

bool item_offered(const rInsertItem& item, const cDrawEntries* list) {
  // The list is used without a null test; insert_menu_items returns before calling this when there
  // is none.
  const rDrawListSchema& schema = list->schema;
  if (item.kind == DK_OBJECT || item.kind == DK_GROUP) {
    // Objects and groups need their kind among the repeatable kinds first.
    if ((schema.kinds & kind_bit(item.kind)) == 0) return false;
    // The role then decides between once and repeatable. If the Date role is only in the once set,
    // it is offered until the list holds a Date object; a Date group in that list does not matter,
    // because the search also compares the kind.
    const bool object = item.kind == DK_OBJECT;
    return offered(role_in(object ? schema.once_object_roles : schema.once_group_roles, item.role),
                   role_in(object ? schema.object_roles : schema.group_roles, item.role), list, item.kind,
                   item.role);
  }
  // For other kinds the role is ignored in the search: a circle that has taken a surface role
  // still counts as the one circle of a once-only set.
  return offered((schema.once_kinds & kind_bit(item.kind)) != 0, (schema.kinds & kind_bit(item.kind)) != 0, list,
                 item.kind, ROLE_ANY);
}

// ---- default contents ----

// Each named field of the box set to the expression "0".
void zero_fields(rPlaceBox& box, std::initializer_list<ePlace> fields, rSkinObject* root, const cDrawEntries* list) {
  for (ePlace field : fields) box.Set(field, "0", root, list);
}

// The entry takes the element and the record flag.
template <class Element>
Element* hold(rDrawEntry& entry, Element* element) {
  // Nothing here releases an earlier value, so the entry must be a fresh one. The typed pointer is
  // returned so that the caller can go on filling the element it has just handed over.
  entry.value.element = element;
  entry.has_routines = 1;
  return element;
}

void object_defaults(rDrawEntry& entry, cDrawEntries& list, rSkinObject* root) {
  rObject* object = hold(entry, new rObject(&entry));
  // These three fields are zeroed for every object role; width and height are set only by the
  // roles below that need a starting size.
  zero_fields(object->box, {PLACE_X, PLACE_Y, PLACE_ANGLE}, root, &list);
  constexpr uint8_t align_center = 3;
  switch (entry.role) {
    case ROLE_DATE:
      object->SetMask("dd.mm.yyyy", true);
      break;
    case ROLE_DIGITS:
      object->SetMask("hh:mm:ss", false);
      break;
    case ROLE_TEXTBOX:
      // Text and numbering boxes write the mask field directly, whereas the date and time roles go
      // through SetMask.
      object->align = align_center;
      object->mask = "Double Click to enter|your text here ...";
      break;
    case ROLE_NUMBBOX:
      object->align = align_center;
      object->mask = "#[number]";
      break;
    case ROLE_ROUTER:
      object->box.Set(PLACE_WIDTH, "10", root, &list);
      object->box.Set(PLACE_HEIGHT, "10", root, &list);
      object->SetLength("5", root, &list);
      object->SetSpace("5", root, &list);
      object->scx = 0.5;
      break;
    case ROLE_ROUTING:
      object->box.Set(PLACE_WIDTH, "10", root, &list);
      object->box.Set(PLACE_HEIGHT, "10", root, &list);
      break;
    case ROLE_THUMBBOX: {
      // The size now, as a constant: later changes of the document leave it.
      const double width = root ? std::trunc(root->Width()) : 0;
      const double height = root ? std::trunc(root->Height()) : 0;
      // The cast to an integer matters for the text: std::to_string on a double would produce
      // "300.000000", not "300".
      object->box.Set(PLACE_WIDTH, std::to_string(int64_t(width)), root, &list);
      object->box.Set(PLACE_HEIGHT, std::to_string(int64_t(height)), root, &list);
      break;
    }
    default:
      break;
  }
}

void group_defaults(rDrawEntry& entry, cDrawEntries& list) {
  // The new list gets the receiving list as its parent and takes its role from the entry, so the
  // role must be set before this runs.
  auto* group = new cDrawEntries(&list, DK_GROUP, entry.role);
  // The two hour roles start with all hours chosen and the minute role with all minutes; other
  // groups keep what the constructor gave them.
  if (entry.role == ROLE_H360 || entry.role == ROLE_N360) group->hours = cnAllHours;
  if (entry.role == ROLE_M360) group->minutes = cnAllMinutes;
  entry.value.list = group;
}

}  // namespace

std::span<const rInsertItem> insert_item_table() { return cnInsertItems; }

std::string_view insert_submenu_caption(uint8_t submenu) {
  // A number past the last submenu gives an empty caption, not a read beyond the array.
  return submenu < INSERT_SUBMENU_COUNT ? cnSubmenuCaptions[submenu] : "";
}

bool rInsertMenu::SubmenuShown(uint8_t submenu) const {
  for (const rInsertItem* item : items)
    if (item->submenu == submenu) return true;
  return false;
}

rInsertMenu insert_menu_items(const cDrawEntries* list) {
  rInsertMenu menu;
  // Without a list the menu has no items and keeps its default first caption.
  if (!list) return menu;
  bool objects = false, groups = false;
  for (const rInsertItem& item : cnInsertItems) {
    if (!item_offered(item, list)) continue;
    menu.items.push_back(&item);
    objects = objects || item.kind == DK_OBJECT;
    groups = groups || item.kind == DK_GROUP;
  }
  // "Section" is used only when groups are offered and objects are not. With both, or with
  // neither, it stays "Object", which also suits the merge kinds that share this submenu.
  menu.first_caption = !objects && groups ? "Section" : "Object";
  return menu;
}

void insert_entry_defaults(rDrawEntry& entry, cDrawEntries& list, rSkinObject* root, const rInsertGiven& given) {
  cDrawEntries* names = &list;
  switch (entry.kind) {
    case DK_LINE: {
      rObjLine* line = hold(entry, new rObjLine);
      // A line has no box; its four expressions are set by index, 0 to 3.
      for (int32_t i = 0; i < 4; ++i) line->SetExpression(i, "0", root, names);
      break;
    }
    case DK_CIRCLE:
      // A circle gets one size, the width, so no height is set.
      zero_fields(hold(entry, new rObjCircle)->box, {PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_ANGLE}, root, names);
      break;
    case DK_RECTANGLE: {
      rObjRectangle* rectangle = hold(entry, new rObjRectangle);
      rectangle->size_form = 1;
      zero_fields(rectangle->box, {PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_HEIGHT, PLACE_ANGLE}, root, names);
      rectangle->SetCR("0", root, names);
      break;
    }
    case DK_PATH:
      // Only the angle is zeroed for a path, and likewise for a string below; their position
      // fields stay as the constructor left them.
      zero_fields(hold(entry, new rObjPath)->box, {PLACE_ANGLE}, root, names);
      break;
    case DK_STRING:
      zero_fields(hold(entry, new rObjString)->box, {PLACE_ANGLE}, root, names);
      break;
    case DK_IMAGE:
      zero_fields(hold(entry, new rObjImage)->box, {PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_HEIGHT, PLACE_ANGLE}, root,
                  names);
      break;
    case DK_SVG:
      zero_fields(hold(entry, new rObjSVG)->box, {PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_HEIGHT, PLACE_ANGLE}, root,
                  names);
      break;
    case DK_PEN_COLOR:
    case DK_TEXT_COLOR:
    case DK_SVG_COLOR:
      // The three colour defaults are greys, with 00, FF or 80 in each of the low three bytes
      // under a top byte of FF. They are stored in the entry itself, so no element is allocated
      // and the record flag is not set.
      entry.value.color = 0xFF000000u;
      break;
    case DK_FILL_COLOR:
      entry.value.color = 0xFFFFFFFFu;
      break;
    case DK_SHADOW_COLOR:
      entry.value.color = 0xFF808080u;
      break;
    case DK_PEN_GRADIENT:
    case DK_FILL_GRADIENT:
      // The reference is allocated but written directly, not through hold, so the record flag
      // stays as it was. No gradient name is given yet.
      entry.value.reference = new rObjRefByName;
      break;
    case DK_PEN_WIDTH:
    case DK_MASTER_ALPHA:
      // Pen width and master alpha share a starting value of 1, held as a plain number and not as
      // an expression.
      entry.value.number = 1.0;
      break;
    case DK_TEXT_SPACING:
      entry.value.number = 5.0;
      break;
    case DK_PEN_JOIN:
    case DK_PEN_CAP:
    case DK_FILL_RULE:
    case DK_MASTER_COMPOSITION:
      entry.value.keywords[0] = 0;
      break;
    case DK_TEXT_ALIGN:
      // Alignment uses both keyword slots, the first for the horizontal side and the second for
      // the vertical one.
      entry.value.keywords[0] = 1;  // LEFT
      entry.value.keywords[1] = 4;  // TOP
      break;
    case DK_TEXT_MODE:
      entry.value.keywords[0] = 0;
      entry.value.keywords[1] = 0;
      break;
    case DK_PEN_DASH:
      hold(entry, new rObjPenDash);
      break;
    case DK_PEN_ARROWS:
      hold(entry, new rObjPenArrows);
      break;
    case DK_SHADOW:
      hold(entry, new rObjShadow);
      break;
    case DK_ORIGIN:
      hold(entry, new rObjOrigin);
      break;
    case DK_GRADIENT:
      hold(entry, new rObjGradient);
      break;
    case DK_MATRIX:
      hold(entry, new rObjMatrix);
      break;
    case DK_FONT: {
      rObjFont* font = hold(entry, new rObjFont);
      font->face = "Arial";
      font->size = 20.0;
      break;
    }
    case DK_VARIABLE: {
      rObjVariable* variable = hold(entry, new rObjVariable);
      // A variable is the only kind that reads the given name and value. An empty value becomes
      // "0", so the variable starts with an expression either way.
      entry.SetName(given.name);
      variable->SetExpression(given.value.empty() ? "0" : given.value, root, names);
      break;
    }
    case DK_ENDPOINT: {
      rObjEndpoint* endpoint = hold(entry, new rObjEndpoint);
      // An endpoint takes its fields directly, without a box, and like the circle it gets no
      // height.
      for (ePlace field : {PLACE_X, PLACE_Y, PLACE_ANGLE, PLACE_WIDTH}) endpoint->Set(field, "0", root, names);
      break;
    }
    case DK_GROUP:
      group_defaults(entry, list);
      break;
    case DK_OBJECT:
      object_defaults(entry, list, root);
      break;
    case DK_EMBEDDED:
      hold(entry, new rObjEmbedded);
      break;
    case DK_EVENT:
      hold(entry, new rObjEvent(&entry));
      break;
    case DK_SVG_DIGITS:
      hold(entry, new rObjDigits(&entry, &list));
      break;
    case DK_SHAPE_MERGE:
    case DK_LENS_MERGE: {
      // One element type serves both merge kinds and the constructor argument tells them apart.
      // The tree rules depend on this when they cast either kind to rObjShapeMerge to drop its
      // caches.
      auto* merge = hold(entry, new rObjShapeMerge(entry.kind == DK_LENS_MERGE ? MERGE_MAGNLENS : MERGE_TEXTTOOL, &list));
      merge->ApplyKind();
      break;
    }
    // Commands such as Pen Off or Shadow On also end here: their kind alone says what to do, so
    // the value and the record flag are left untouched.
    default:
      // Polygons and the commands without a value: the entry alone.
      break;
  }
}
