// The callout view.
#include "views/com_view_callout.h"

#include "elements/files/com_skins_root.h"

cViewCallout::cViewCallout(rSkinSingleRoot* root) { cViewCallout::AttachTool(root); }

cViewCallout::~cViewCallout() = default;

bool cViewCallout::AttachTool(rSkinSingleRoot* root) {
  mRoot = dynamic_cast<rSkinToolText*>(root);
  return mRoot != nullptr;
}

rSkinSingleRoot* cViewCallout::Tool() const { return mRoot; }
