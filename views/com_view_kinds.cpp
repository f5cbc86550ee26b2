// The text, magnifier, shape and single-element views.
#include "views/com_view_kinds.h"

#include "elements/files/com_skins_root.h"

namespace {

// A type tool of the subtype (any subtype for 0); null for any other root.
rSkinToolShape* type_tool_of(rSkinSingleRoot* root, uint8_t subtype) {
  auto* type_tool = dynamic_cast<rSkinToolShape*>(root);
  return type_tool && (subtype == 0 || type_tool->subtype == subtype) ? type_tool : nullptr;
}

}  // namespace

// ---- text ----

cViewText::cViewText(rSkinSingleRoot* root) { cViewText::AttachTool(root); }

cViewText::~cViewText() = default;

bool cViewText::AttachTool(rSkinSingleRoot* root) {
  mRoot = type_tool_of(root, TYPE_TOOL_TEXT);
  return mRoot != nullptr;
}

rSkinSingleRoot* cViewText::Tool() const { return mRoot; }

// ---- magnifier ----

cViewMagnifier::cViewMagnifier(rSkinSingleRoot* root) { cViewMagnifier::AttachTool(root); }

cViewMagnifier::~cViewMagnifier() = default;

bool cViewMagnifier::AttachTool(rSkinSingleRoot* root) {
  mRoot = dynamic_cast<rSkinToolMagnifier*>(root);
  return mRoot != nullptr;
}

rSkinSingleRoot* cViewMagnifier::Tool() const { return mRoot; }

// ---- shape ----

cViewShape::cViewShape(rSkinSingleRoot* root) { cViewShape::AttachTool(root); }

cViewShape::~cViewShape() = default;

bool cViewShape::AttachTool(rSkinSingleRoot* root) {
  mRoot = type_tool_of(root, TYPE_TOOL_SHAPE);
  return mRoot != nullptr;
}

rSkinSingleRoot* cViewShape::Tool() const { return mRoot; }

// ---- line, ellipse, rectangle ----

cViewSingle::cViewSingle(rSkinSingleRoot* root) { cViewSingle::AttachTool(root); }

cViewSingle::~cViewSingle() = default;

bool cViewSingle::AttachTool(rSkinSingleRoot* root) {
  mRoot = type_tool_of(root, 0);
  return mRoot != nullptr;
}

rSkinSingleRoot* cViewSingle::Tool() const { return mRoot; }
