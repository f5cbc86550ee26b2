// The page table: which property page the designer shows for the selected node. One row per
// page class names the element kinds (and, for groups and objects, the roles) it shows and
// the routine that makes it; a row whose page is not built yet makes none, and a node that
// no row serves shows no page (a polygon, a pen-off command).
//
//   const ePageClass wanted = property_page_class(entry->kind, entry->role);
//   if (!page || page->PageClass() != wanted || page->Node() != node) {
//     property_page_close(page);                       // pending edits applied, page freed
//     page = property_page_create(entry, list, host);  // null: no page
//     if (page) { ...dock...; page->Attach(node, root, list, entry, changed, redraw); page->show(); }
//   }
//
// A new page joins by defining its creator (declared below) in its own unit and naming it in
// its row of property_pages.cpp, each row standing on a line of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "designer/pages/edit_obj_kit.h"

class TEditObjBase;
class cDrawEntries;
struct rDrawEntry;

// The page class of an entry's node by its kind and role, and of a branch node (a root's
// display list); PAGE_NONE when no built page serves it.
ePageClass property_page_class(uint8_t kind, uint8_t role);
ePageClass property_branch_page_class();
// A new page for the entry (null: the branch of the list), hidden and without a parent, not
// attached; null when property_page_class gives PAGE_NONE.
std::unique_ptr<TEditObjBase> property_page_create(const rDrawEntry* entry, const cDrawEntries* list,
                                                   iPageHost& host);
// Closes the page, which applies what is pending, and frees it; nothing for none.
void property_page_close(std::unique_ptr<TEditObjBase>& page);

// ---- the creators, one per page class, each defined in its page's unit ----

using tPageCreate = std::unique_ptr<TEditObjBase> (*)(iPageHost& host);

std::unique_ptr<TEditObjBase> edit_obj_line_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_circle_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_rect_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_path_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_text_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_image_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_svg_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_color_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_gref_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_dval_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_rule_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_dash_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_arrows_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_tal_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_maco_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_font_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_shadow_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_origin_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_gradient_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_matrix_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_var_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_endp_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_each_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_each_inex_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_object_xymask_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_object_text_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_object_digits_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_object_bbox_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_object_router_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_embedd_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_event_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_digits_create(iPageHost& host);
std::unique_ptr<TEditObjBase> edit_obj_shapemerge_create(iPageHost& host);
