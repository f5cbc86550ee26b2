#include "designer/pages/property_pages.h"

#include <initializer_list>

#include "designer/pages/edit_obj_base.h"
#include "elements/model/com_skins.h"

namespace {

// One page class: the kinds it shows, the roles (of groups and objects; 0: any role),
// whether it shows the branches too, and its creator, null until the page is built.
struct rPageRow {
  ePageClass page;
  sDrawKinds kinds;
  sDrawRoles roles;
  tPageCreate create;
  bool branches = false;
};

constexpr sDrawRoles roles_of(std::initializer_list<uint8_t> roles) {
  sDrawRoles set = 0;
  for (uint8_t role : roles) set |= role_bit(role);
  return set;
}

constexpr sDrawRoles roles_from_to(uint8_t first, uint8_t last) {
  sDrawRoles set = 0;
  for (unsigned role = first; role <= last; ++role) set |= role_bit(uint8_t(role));
  return set;
}

// The first row that serves a node wins. Each row stands on its own line between comments,
// so that the pages joining it change lines apart from each other.
constexpr rPageRow cnPageRows[] = {
    // "Draw Line"
    {PAGE_LINE, kind_bit(DK_LINE), 0, edit_obj_line_create},
    // "Draw Circle"
    {PAGE_CIRCLE, kind_bit(DK_CIRCLE), 0, edit_obj_circle_create},
    // "Draw Rectangle"
    {PAGE_RECTANGLE, kind_bit(DK_RECTANGLE), 0, edit_obj_rect_create},
    // "Draw Path"
    {PAGE_PATH, kind_bit(DK_PATH), 0, edit_obj_path_create},
    // "Draw String"
    {PAGE_STRING, kind_bit(DK_STRING), 0, edit_obj_text_create},
    // "Draw Image"
    {PAGE_IMAGE, kind_bit(DK_IMAGE), 0, edit_obj_image_create},
    // "Draw SVG"
    {PAGE_SVG, kind_bit(DK_SVG), 0, edit_obj_svg_create},
    // the colours: pen, fill, shadow, text, SVG
    {PAGE_COLOR, kind_bit(DK_PEN_COLOR) | kind_bit(DK_FILL_COLOR) | kind_bit(DK_SHADOW_COLOR) | kind_bit(DK_TEXT_COLOR) | kind_bit(DK_SVG_COLOR), 0, edit_obj_color_create},
    // "Pen Gradient", "Fill Gradient"
    {PAGE_GRADIENT_REF, kind_bit(DK_PEN_GRADIENT) | kind_bit(DK_FILL_GRADIENT), 0, edit_obj_gref_create},
    // "Pen Width", "Text Spacing", "Master Alpha"
    {PAGE_STYLE_NUMBER, kind_bit(DK_PEN_WIDTH) | kind_bit(DK_TEXT_SPACING) | kind_bit(DK_MASTER_ALPHA), 0, edit_obj_dval_create},
    // "Pen Join", "Pen Cap", "Fill Rule", "Text Mode"
    {PAGE_STYLE_CHOICE, kind_bit(DK_PEN_JOIN) | kind_bit(DK_PEN_CAP) | kind_bit(DK_FILL_RULE) | kind_bit(DK_TEXT_MODE), 0, edit_obj_rule_create},
    // "Pen Dash"
    {PAGE_DASH, kind_bit(DK_PEN_DASH), 0, edit_obj_dash_create},
    // "Pen Arrows"
    {PAGE_ARROWS, kind_bit(DK_PEN_ARROWS), 0, edit_obj_arrows_create},
    // "Text Align"
    {PAGE_TEXT_ALIGN, kind_bit(DK_TEXT_ALIGN), 0, edit_obj_tal_create},
    // "Master Composition"
    {PAGE_COMPOSITION, kind_bit(DK_MASTER_COMPOSITION), 0, edit_obj_maco_create},
    // "Font"
    {PAGE_FONT, kind_bit(DK_FONT), 0, edit_obj_font_create},
    // "Shadow"
    {PAGE_SHADOW, kind_bit(DK_SHADOW), 0, edit_obj_shadow_create},
    // "Coordinates Origin"
    {PAGE_ORIGIN, kind_bit(DK_ORIGIN), 0, edit_obj_origin_create},
    // "Gradient"
    {PAGE_GRADIENT, kind_bit(DK_GRADIENT), 0, edit_obj_gradient_create},
    // "Matrix"
    {PAGE_MATRIX, kind_bit(DK_MATRIX), 0, edit_obj_matrix_create},
    // "Variable"
    {PAGE_VARIABLE, kind_bit(DK_VARIABLE), 0, edit_obj_var_create},
    // "Compute Endpoint"
    {PAGE_ENDPOINT, kind_bit(DK_ENDPOINT), 0, edit_obj_endp_create},
    // the dial sections: rotated hours, upright hours, rotated minutes
    {PAGE_GROUP_INEX, kind_bit(DK_GROUP), roles_of({4, 5, 6}), edit_each_inex_create},
    // every other group, and the branches
    {PAGE_GROUP, kind_bit(DK_GROUP), 0, edit_each_create, true},
    // objects: hour number, AM and PM fields, circular alarm text, the buttons
    {PAGE_OBJECT_XYMASK, kind_bit(DK_OBJECT), roles_of({7, 12, 13, 18}) | roles_from_to(26, 33), edit_object_xymask_create},
    // objects: date field, time zone field
    {PAGE_OBJECT_TEXT, kind_bit(DK_OBJECT), roles_of({8, 10}), edit_object_text_create},
    // objects: time digits
    {PAGE_OBJECT_DIGITS, kind_bit(DK_OBJECT), roles_of({9}), edit_object_digits_create},
    // objects: the section shape, text, numbering and thumbnail boxes
    {PAGE_OBJECT_BOX, kind_bit(DK_OBJECT), roles_of({37, 38, 39, 45}), edit_object_bbox_create},
    // objects: content router, routing from - to
    {PAGE_OBJECT_ROUTER, kind_bit(DK_OBJECT), roles_of({43, 44}), edit_object_router_create},
    // "Embedded File"
    {PAGE_EMBEDDED, kind_bit(DK_EMBEDDED), 0, edit_obj_embedd_create},
    // "Clock Event"
    {PAGE_EVENT, kind_bit(DK_EVENT), 0, edit_obj_event_create},
    // "SVG Digits"
    {PAGE_SVG_DIGITS, kind_bit(DK_SVG_DIGITS), 0, edit_obj_digits_create},
    // "Merge Shape", "Magnifier Lenses"
    {PAGE_SHAPE_MERGE, kind_bit(DK_SHAPE_MERGE) | kind_bit(DK_LENS_MERGE), 0, edit_obj_shapemerge_create},
};

// Objects of roles without a row (a button's background or icon) have no page: the object
// rows name their roles, never "any role".
const rPageRow* page_row(uint8_t kind, uint8_t role) {
  if (kind == DK_NONE) return nullptr;
  for (const rPageRow& row : cnPageRows) {
    if ((row.kinds & kind_bit(kind)) == 0) continue;
    if (row.roles != 0 && !role_in(row.roles, role)) continue;
    return &row;
  }
  return nullptr;
}

const rPageRow* branch_row() {
  for (const rPageRow& row : cnPageRows)
    if (row.branches) return &row;
  return nullptr;
}

}  // namespace

ePageClass property_page_class(uint8_t kind, uint8_t role) {
  const rPageRow* row = page_row(kind, role);
  return row && row->create ? row->page : PAGE_NONE;
}

ePageClass property_branch_page_class() {
  const rPageRow* row = branch_row();
  return row && row->create ? row->page : PAGE_NONE;
}

std::unique_ptr<TEditObjBase> property_page_create(const rDrawEntry* entry, const cDrawEntries*, iPageHost& host) {
  const rPageRow* row = entry ? page_row(entry->kind, entry->role) : branch_row();
  if (!row || !row->create) return nullptr;
  return row->create(host);
}

void property_page_close(std::unique_ptr<TEditObjBase>& page) {
  if (!page) return;
  page->close();
  page.reset();
}
