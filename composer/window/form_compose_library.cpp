// TFormCompose: the annotation tools library pane.
#include <QAction>
#include <QCursor>
#include <QDockWidget>
#include <QMenu>

#include <mutex>

#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/canvas/com_tool_import.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/panels/com_library_pane.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_menus.h"
#include "tools/browser/com_thumb_scene.h"

// Puts the tool library pane into its dock and wires it to the window through callbacks for the
// folder, kind reloads, the current kind, imports and the canvas rectangle. The pane must exist
// before its folder menu is tracked, since the menu is fetched from it. A dropped file comes back
// through the import callback, which adds a tool at the cursor, then renumbers, rebuilds the scene
// and marks the capture as modified.
void TFormCompose::BuildLibraryPane() {
  // The callbacks capture the window and test the canvas when they are called, not here, so they
  // hold no canvas pointer of their own.
  rLibraryPaneCalls calls{
      .folder = [this] { return ToolsLibraryFolder(); },
      .reload_kind = [this](int32_t kind, bool save) { ReloadToolKind(kind, save); },
      .current_kind =
          [this] {
            const rCanvasToolRow* row = mCanvas ? canvas_tool_row(mCanvas->Mode()) : nullptr;
            // Kinds count from 1 here, so that 0 can mean no tool row: a row of index 2 gives 3.
            return row ? row->index + 1 : 0;
          },
      .import = [this](const std::string& file) { ImportDroppedTool(file); },
      .canvas_rect =
          [this] {
            if (!mCanvas) return QRect();
            return QRect(mCanvas->mapToGlobal(QPoint(0, 0)), mCanvas->size());
          },
  };
  mLibThumbScene = std::make_unique<TThumbScene>();
  mLibPane = new TLibraryPane(mPanels[PANEL_STYLES], *this, mLibThumbScene.get(), mThumbSizeMenu, std::move(calls));
  mLibPane->setMinimumWidth(150);
  // The window frees the thumbnails before their scene.
  mLibThumbs = mLibPane->Thumbs();
  mPanels[PANEL_STYLES]->setWidget(mLibPane);
  // The first load comes last, because it needs mLibPane set.
  ReloadLibrary();
}

void TFormCompose::BuildLibraryFolderMenu() {
  mLibFolderMenu = mLibPane->FolderMenu();
  for (QMenu* menu : {mLibFolderMenu, mLibPane->RecentMenu()}) {
    menu_popup_track(menu);
  }
  // The folder image of the window's menu images.
  for (const char* name : {"vlibBrowse", "SpTBXItem18"})
    if (QAction* item = mLibFolderMenu->findChild<QAction*>(name)) menu_action_picture(item, mMenuDraw.get(), 303);
}

void TFormCompose::ReloadLibrary() {
  if (mLibPane) mLibPane->ReloadLibraryFolders();
}

void TFormCompose::ImportDroppedTool(const std::string& file) {
  if (!mCanvas || !gCapture) return;
  // The drop point: the cursor in the canvas's client, through the canvas's own mapping.
  const QPoint client = mCanvas->mapFromGlobal(QCursor::pos());
  const rCanvasPointer at = mCanvas->PointerAt(client.x(), client.y(), false, false);
  // The position is in scene units, taken from the pointer mapping, not in client pixels.
  rToolImport import{.file = file, .x = at.sx, .y = at.sy, .number = renumber_entries(*gCapture)};
  import.run_behind_box = [this](cWorker& job, const std::string& text) { RunJobBehindBox(job, text); };
  {
    std::lock_guard hold(gCaptureLock);
    // The selection is cleared under the lock, which is released again before the import starts.
    mCanvas->Select(nullptr, nullptr);
  }
  const rToolImportResult done = tool_import_dropped(*gCapture, import);
  if (done.result == TOOL_IMPORT_FAILED) {
    MessageBox({.kind = 1,
                .title = "Import Failure",
                .text = tool_import_failure_text(file, done.error),
                .buttons = DLG_BIT_OK,
                .width = 400,
                .height = 230,
                .owner_form = this,
                .position = 1});
    return;
  }
  // A result that neither failed nor added anything ends without a message and leaves the modified
  // flags alone.
  if (done.result != TOOL_IMPORT_ADDED) return;
  // The number taken before the import did not count the new callout, so the list is numbered
  // again with it in place.
  if (done.entry && done.entry->kind == CAP_TOOL_CALLOUT) renumber_entries(*gCapture);
  RefreshSceneSizeControls();
  mCanvas->RebuildScene();
  if (done.entry && done.entry->kind == CAP_TOOL_MAGNIF && mCaptureScene)
    mCaptureScene->RefreshSamplingSurface(true, false);
  mCanvas->SetModified(true);
  gCaptureModified = true;
  UpdateModified();
  InvalidateScene();
}
