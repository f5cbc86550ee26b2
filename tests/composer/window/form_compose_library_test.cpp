// The tools library pane inside the composer window, offscreen: the pane fills the
// "Annotation Tools Library " dock with its tree of seven kinds and its folder menu, and a
// tool file dropped from it becomes an entry of the composition, or "Import Failure".
#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QDockWidget>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/panels/com_library_pane.h"
#include "composer/panels/com_library_tree.h"
#include "framework/core/zef_base_lists.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tools/browser/com_thumb_control.h"

namespace {

class ComposeLibrary : public ComposeWindow {
protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string file = (ui.dir.path() / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  static std::string Builtin(int32_t kind) {
    const rResource* item = resource_find(gCanvasTools[kind - 1].embedded);
    return std::string(static_cast<const char*>(item->data), size_t(item->size));
  }
};

TEST_F(ComposeLibrary, ThePaneFillsTheLibraryDockWithItsTreeAndFolderMenu) {
  TFormCompose& w = Open();
  TLibraryPane* pane = w.LibraryPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(w.Panel(PANEL_STYLES)->widget(), pane);
  EXPECT_EQ(w.LibThumbs(), pane->Thumbs());
  EXPECT_EQ(pane->Model()->rowCount(), 7);
  QMenu* menu = w.findChild<QMenu*>("popupLibF");
  ASSERT_EQ(menu, pane->FolderMenu());
  for (const char* name : {"vlibBrowse", "SpTBXItem20", "SpTBXItem21", "SpTBXItem18"}) {
    QAction* action = menu->findChild<QAction*>(name);
    if (!action) action = pane->RecentMenu()->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_TRUE(action->isEnabled()) << name;
  }
}

TEST_F(ComposeLibrary, TheToolPagesLibraryButtonSelectsTheCurrentKindsRoot) {
  TFormCompose& w = Open();
  TLibraryPane* pane = w.LibraryPane();
  struct rCase {
    int32_t mode;
    int32_t root;  // the tree's row selected after the click
  } const cases[] = {{CM_CALLOUT, 5}, {CM_LINE, 0}, {CM_MAGNIFIER, 6}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.mode);
    w.UseCanvasMode(c.mode);
    w.ToolButton("btnToolLib")->click();
    EXPECT_EQ(pane->Tree()->currentIndex(), pane->Model()->index(c.root, 0));
    EXPECT_TRUE(w.Panel(PANEL_STYLES)->isVisibleTo(&w));
  }
}

TEST_F(ComposeLibrary, ADroppedToolBecomesAnEntryOrReportsImportFailure) {
  TFormCompose& w = Open();
  struct rCase {
    const char* name;
    std::string file;
    std::string bytes;
    bool added;
    bool failure_box;
  };
  const rCase cases[] = {
      {"a callout", "Note.VectorCalloutTool", Builtin(6), true, false},
      {"a magnifier", "Lens.VectorMagnifierTool", Builtin(7), true, false},
      {"bytes that are no tool", "Broken.VectorLineTool", "not a tool", false, true},
      {"an empty file", "Empty.VectorLineTool", "", false, false},
      {"another extension", "Note.txt", Builtin(6), false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = gCapture->Count();
    boxes.clear();
    w.ImportDroppedTool(Write(c.file, c.bytes));
    EXPECT_EQ(gCapture->Count(), before + (c.added ? 1 : 0));
    EXPECT_EQ(boxes, c.failure_box ? std::vector<std::string>{"Import Failure"} : std::vector<std::string>{});
    if (c.added) EXPECT_TRUE(gCaptureModified);
  }
}

TEST_F(ComposeLibrary, TheDropPointIsTheCursorThroughTheCanvasMapping) {
  TFormCompose& w = Open();
  TCaptureControl* canvas = w.Canvas();
  ASSERT_NE(canvas, nullptr);
  // A picture under the drop: the scene layout may move the content after the drop, the
  // callout and the picture alike.
  rCapEntry* picture = AddImage(800, 600);
  canvas->RebuildScene();
  const double picture_x = picture->offs_x, picture_y = picture->offs_y;
  const QPoint client(120, 90);
  QCursor::setPos(canvas->mapToGlobal(client));
  if (canvas->mapFromGlobal(QCursor::pos()) != client) GTEST_SKIP() << "the platform does not move the cursor";
  const rCanvasPointer at = canvas->PointerAt(client.x(), client.y(), false, false);
  w.ImportDroppedTool(Write("Note.VectorCalloutTool", Builtin(6)));
  rCapEntry* e = gCapture->LastEntry();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, CAP_TOOL_CALLOUT);
  EXPECT_NEAR(e->lnto_x - picture->offs_x, at.sx - picture_x, 1e-9);
  EXPECT_NEAR(e->lnto_y - picture->offs_y, at.sy - picture_y, 1e-9);
}

}  // namespace
