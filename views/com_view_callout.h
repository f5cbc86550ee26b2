// The callout view: the view of a composition object of kind TOOL_CALLOUT, over a callout
// root (the text tool, kind '5').
#pragma once

#include "views/com_view_tool.h"

class cViewCallout : public cViewTool {
public:
  // The root, or none for a view whose tool comes later (a composition being read).
  explicit cViewCallout(rSkinSingleRoot* root);

  // A callout root; any other root, and none, leaves the view without one.
  bool AttachTool(rSkinSingleRoot* root) override;
};
