// The callout view.
#include "views/com_view_callout.h"

#include "elements/files/com_skins_root.h"

cViewCallout::cViewCallout(rSkinSingleRoot* root) { cViewCallout::AttachTool(root); }

bool cViewCallout::AttachTool(rSkinSingleRoot* root) {
  return StoreTool(root, dynamic_cast<rSkinToolText*>(root) != nullptr);
}
