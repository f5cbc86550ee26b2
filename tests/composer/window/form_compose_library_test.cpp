// The tools library pane inside the composer window, offscreen: the pane fills the
// "Annotation Tools Library " dock with its tree of seven kinds and its folder menu, and a
// tool file dropped from it becomes an entry of the composition, or "Import Failure". The
// library the installation carries seeds a new data folder and is the default tools path;
// its arrow line tools draw their heads; the shape mode's picture is the shape tool's own.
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
#include <vector>

#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/panels/com_library_pane.h"
#include "elements/files/com_skins_jobs.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/render/text/zef_font.h"
#include "library/panels/com_library_tree.h"
#include "support/zef_test_png.h"
#include "tests/composer/panels/com_library_pane_walk.h"
#include "tests/composer/window/com_compose_window_canvas.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_render.h"
#include "tools/browser/com_thumb_control.h"
#include "views/com_view_kinds.h"

namespace {

namespace fs = std::filesystem;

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

// ---- the library the installation carries ----

// The installation's data tree as the build carries it beside the programs.
const fs::path cnInstallTree = fs::path(ZEF_FIXTURES_DIR) / "../../resources/install";

// The library items the installation carries, as the tree lists them: each kind's root
// holds its built-in tool, and the lines' Arrows folder the three arrows.
struct rShippedItem {
  const char* folder;
  std::vector<std::string> items;
};
const std::vector<rShippedItem> cnShipped = {
    {"Callouts", {"Callout"}},     {"Text", {"Text"}},
    {"Shapes", {"Shape"}},         {"Lines", {"Line"}},
    {"Lines/Arrows", {"Arrow", "Arrow Both Ends", "Arrow Red"}},
    {"Ellipses", {"Ellipse"}},     {"Rectangles", {"Rectangle"}},
    {"Magnifiers", {"Magnifier"}},
};

class ComposeShippedLibrary : public ComposeWindowCanvas {
protected:
  // A program folder holding the installation's tree, for a user without a data folder:
  // the data folder is made (and seeded) by its first use. An existing one stays as it is.
  std::string Install(bool existing_data) {
    const fs::path program = dir.path() / "opt/Pictavon";
    fs::create_directories(program);
    fs::copy(cnInstallTree, program, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (existing_data) {
      fs::create_directories(dir.path() / "share/Pictavon");
      std::ofstream(dir.path() / "share/Pictavon/mine.txt") << "kept";
    }
    installs_settle((program / "Quellon-Pictavon").string());
    return data_folder();
  }
  void CheckListing(TLibraryPane& pane) {
    for (const rShippedItem& group : cnShipped) {
      SCOPED_TRACE(group.folder);
      library_walk::select(pane, group.folder);
      EXPECT_EQ(library_walk::listed(pane), group.items);
    }
    const std::vector<std::string> tree = library_walk::tree_paths(pane);
    EXPECT_EQ(tree, std::vector<std::string>{"Lines/Arrows"}) << "the one sub-folder";
  }
};

TEST_F(ComposeShippedLibrary, AFreshDataFolderIsSeededAndEachGroupListsItsItems) {
  const std::string data = Install(false);
  ASSERT_EQ(fs::path(data).parent_path().filename(), "Pictavon");
  for (const fs::directory_entry& shipped : fs::recursive_directory_iterator(cnInstallTree / "iData")) {
    if (!shipped.is_regular_file()) continue;
    const fs::path relative = fs::relative(shipped.path(), cnInstallTree / "iData");
    EXPECT_EQ(zef_test::read_file((fs::path(data) / relative).string()), zef_test::read_file(shipped.path().string()))
        << relative;
  }
  OpenLarge();
  TLibraryPane& pane = *window->LibraryPane();
  EXPECT_EQ(pane.LibraryFolder(), data + "Tools/");
  CheckListing(pane);
  // The program folder's library lists the same.
  window->findChild<QAction*>("SpTBXItem20")->trigger();
  EXPECT_EQ(pane.LibraryFolder(), app_folder() + "iData/Tools/");
  CheckListing(pane);
}

TEST_F(ComposeShippedLibrary, AnExistingDataFolderIsNotTouched) {
  const std::string data = Install(true);
  EXPECT_EQ(zef_test::read_file(data + "mine.txt"), "kept");
  EXPECT_FALSE(fs::exists(data + "Tools")) << "no library copied into it";
}

TEST_F(ComposeShippedLibrary, TheArrowDrawsItsHeadAtTheEndOfALine) {
  Install(false);
  OpenLarge();
  AddPicture(400, 240, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  TLibraryPane& pane = *window->LibraryPane();
  library_walk::select(pane, "Lines/Arrows");
  ASSERT_TRUE(pane.Thumbs()->SelectByName(data_folder() + "Tools/Arrows/Arrow.VectorLineTool"));
  pane.LibItemDblClick();
  ASSERT_TRUE(qln_test::pump_until([&] { return !pane.UsePending(); }, 3000));
  EXPECT_EQ(Canvas().Mode(), CM_LINE);
  EXPECT_EQ(gCanvasTools[0].tool_source, data_folder() + "Tools/Arrows/Arrow.VectorLineTool");
  // A line across the picture's middle, left to right.
  const rCapEntry& picture = *gCapture->FirstEntry();
  const double y = picture.offs_y + 120, x1 = picture.offs_x + 80, x2 = picture.offs_x + 320;
  Drag(Client(x1, y), Client(x2, y));
  ASSERT_EQ(gCapture->Count(), 2);
  EXPECT_EQ(gCapture->LastEntry()->kind, CAP_TOOL_LINE);
  const QImage shown = Shown();
  // Ink beside the line, above it (its shadow falls below): in the head's triangle at the
  // end, nowhere at the start.
  auto ink_above = [&](double x, double from, double to) {
    int32_t n = 0;
    for (double dx = from; dx <= to; ++dx)
      for (double dy = 4; dy <= 5; ++dy) {
        const QPoint at = Client(x + dx, y - dy);
        EXPECT_TRUE(shown.rect().contains(at)) << "shown on the canvas";
        n += shown.rect().contains(at) && qRed(shown.pixel(at)) < 160 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(ink_above(x2, -14, 0), 6) << "the head at the end";
  EXPECT_EQ(ink_above(x1, 0, 14), 0) << "no head at the start";
  gCanvasTools[0].tool_source.clear();
}

// The shape mode's picture is drawn from the built-in shape tool's own outline: both cover
// the same pixels of a 24 x 24 square.
TEST(ShapeModePicture, HasTheSilhouetteOfTheBuiltInShapeTool) {
  cComposeWindowEnv env;
  env.Start();
  const void* data = nullptr;
  int64_t size = 0;
  ASSERT_TRUE(embedded_file_data("..\\tool_shape.png", data, size));
  cImagePNG png;
  const auto* bytes = static_cast<const uint8_t*>(data);
  ASSERT_TRUE(zef_test::open_bytes(png, zef_test::Bytes(bytes, bytes + size)));
  cBitmap* picture = png.CommonBitmap();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width(), 24);
  const rResource* item = resource_find(gCanvasTools[3].embedded);
  ASSERT_NE(item, nullptr);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
  ASSERT_TRUE(flow.Open());
  cLoadSkin load("shape", tool_file_header(TOOL_TYPE, TYPE_TOOL_SHAPE), TOOL_TYPE, TYPE_TOOL_SHAPE, &flow);
  ASSERT_TRUE(load.Start(false));
  std::unique_ptr<rSkinSingleRoot> root = load.TakeRoot();
  cViewShape view(root.get());
  ASSERT_TRUE(view.Layout());
  zef_test::rCanvas drawn(24, 24, bmf_32BGRA, 0);
  cFontWinTT font;
  view.Draw(&drawn.rs, &font, 0, 0, 24, 24, {.own_colours = true});
  int32_t both = 0, either = 0;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const bool a = zef_test::pixel_at(*picture, x, y).a > 128, b = zef_test::pixel_at(*drawn.bitmap, x, y).a > 128;
      both += a && b ? 1 : 0;
      either += a || b ? 1 : 0;
    }
  ASSERT_GT(either, 200) << "both draw a shape";
  EXPECT_GT(double(both) / either, 0.9) << both << " of " << either << " pixels shared";
  env.End();
}

}  // namespace
