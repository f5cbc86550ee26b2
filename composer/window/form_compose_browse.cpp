// TFormCompose: the "Browse Compositions" panel's place in the window, the size menu it
// shares with the tools library, and the tab bar's "New Image Composition".
#include <QAction>
#include <QDockWidget>

#include <mutex>

#include "composer/model/com_capture.h"
#include "composer/panels/com_browse_panel.h"
#include "composer/window/form_compose.h"
#include "tools/browser/com_thumb_size_menu.h"

void TFormCompose::BuildBrowsePanel() {
  mThumbSizeMenu = new TThumbSizeMenu(this);
  mThumbSizeMenu->setObjectName("popupThSize");
  mBrowse = new TBrowsePanel(mPanels[PANEL_BROWSE], *this, mThumbSizeMenu);
  mPanels[PANEL_BROWSE]->setWidget(mBrowse);
}

TThumbControl* TFormCompose::FileThumbs() const { return mBrowse ? mBrowse->Files() : nullptr; }

void TFormCompose::ClearBrowseList() { mBrowse->ClearBrowseList(); }

void TFormCompose::OpenBrowserFolder(const std::string& folder) { mBrowse->ListCompositions(folder); }

void TFormCompose::NewImageComposition() {
  QAction* new_command = Command("New1");
  if (new_command && new_command->isEnabled()) {
    NewComposition();
    return;
  }
  // An empty composition: nothing to lose, so no question; it only forgets its name.
  RefreshScene();
  gCaptureFileName.clear();
  gCaptureModified = false;
  UpdateFileNameStatus(true);
}
