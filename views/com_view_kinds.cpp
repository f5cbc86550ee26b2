// The text, magnifier, shape and single-element views.
#include "views/com_view_kinds.h"

#include "elements/files/com_skins_root.h"

namespace {

// A type tool of the subtype (of any subtype for 0).
bool is_type_tool(const rSkinSingleRoot* root, uint8_t subtype) {
  const auto* type_tool = dynamic_cast<const rSkinToolShape*>(root);
  return type_tool && (subtype == 0 || type_tool->subtype == subtype);
}

}  // namespace

cViewText::cViewText(rSkinSingleRoot* root) { cViewText::AttachTool(root); }

bool cViewText::AttachTool(rSkinSingleRoot* root) { return StoreTool(root, is_type_tool(root, TYPE_TOOL_TEXT)); }

cViewMagnifier::cViewMagnifier(rSkinSingleRoot* root) { cViewMagnifier::AttachTool(root); }

bool cViewMagnifier::AttachTool(rSkinSingleRoot* root) {
  return StoreTool(root, dynamic_cast<rSkinToolMagnifier*>(root) != nullptr);
}

cViewShape::cViewShape(rSkinSingleRoot* root) { cViewShape::AttachTool(root); }

bool cViewShape::AttachTool(rSkinSingleRoot* root) { return StoreTool(root, is_type_tool(root, TYPE_TOOL_SHAPE)); }

cViewSingle::cViewSingle(rSkinSingleRoot* root) { cViewSingle::AttachTool(root); }

bool cViewSingle::AttachTool(rSkinSingleRoot* root) { return StoreTool(root, is_type_tool(root, 0)); }
