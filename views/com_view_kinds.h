// The views of the other tools: the text tool (TOOL_TEXT, a type tool of subtype Text), the
// magnifier (TOOL_MAGNIF), the shape tool (TOOL_SHAPE, subtype Shape) and the single-element
// tools (TOOL_LINE, TOOL_ELL, TOOL_RECT: any type tool, laid out for subtypes 1 to 3).
// Each takes a root of its kind only; a refused root leaves the view without one.
#pragma once

#include "views/com_view_tool.h"

class rSkinToolMagnifier;
class rSkinToolShape;

class cViewText : public cViewTool {
public:
  explicit cViewText(rSkinSingleRoot* root);
  ~cViewText() override;

  bool AttachTool(rSkinSingleRoot* root) override;
  rSkinSingleRoot* Tool() const override;

private:
  rSkinToolShape* mRoot = nullptr;  // the object's
};

class cViewMagnifier : public cViewTool {
public:
  explicit cViewMagnifier(rSkinSingleRoot* root);
  ~cViewMagnifier() override;

  bool AttachTool(rSkinSingleRoot* root) override;
  rSkinSingleRoot* Tool() const override;

private:
  rSkinToolMagnifier* mRoot = nullptr;  // the object's
};

class cViewShape : public cViewTool {
public:
  explicit cViewShape(rSkinSingleRoot* root);
  ~cViewShape() override;

  bool AttachTool(rSkinSingleRoot* root) override;
  rSkinSingleRoot* Tool() const override;

private:
  rSkinToolShape* mRoot = nullptr;  // the object's
};

class cViewSingle : public cViewTool {
public:
  explicit cViewSingle(rSkinSingleRoot* root);
  ~cViewSingle() override;

  bool AttachTool(rSkinSingleRoot* root) override;
  rSkinSingleRoot* Tool() const override;

private:
  rSkinToolShape* mRoot = nullptr;  // the object's
};
