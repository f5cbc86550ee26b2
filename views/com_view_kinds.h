// The views of the other tools, each taking a root of its kind only (a refused root leaves
// the view without one): the text tool (TOOL_TEXT, a type tool of subtype Text), the
// magnifier (TOOL_MAGNIF), the shape tool (TOOL_SHAPE, subtype Shape) and the
// single-element tools (TOOL_LINE, TOOL_ELL, TOOL_RECT: any type tool, laid out for
// subtypes 1 to 3). Each is made with its root, or none when the tool comes later.
#pragma once

#include "views/com_view_tool.h"

class cViewText : public cViewTool {
public:
  explicit cViewText(rSkinSingleRoot* root);
  bool AttachTool(rSkinSingleRoot* root) override;
};

class cViewMagnifier : public cViewTool {
public:
  explicit cViewMagnifier(rSkinSingleRoot* root);
  bool AttachTool(rSkinSingleRoot* root) override;
};

class cViewShape : public cViewTool {
public:
  explicit cViewShape(rSkinSingleRoot* root);
  bool AttachTool(rSkinSingleRoot* root) override;
};

class cViewSingle : public cViewTool {
public:
  explicit cViewSingle(rSkinSingleRoot* root);
  bool AttachTool(rSkinSingleRoot* root) override;
};
