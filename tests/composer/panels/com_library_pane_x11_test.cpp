// The tools library pane in the composer window on a real display, over a library of the
// built-in tools in nested folders: the tree opened down to Lines/Arrows/Red with Arrows
// listed, then the tree focused by a click. The screenshots (library_pane_x11.png,
// library_pane_focus_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder) are for a
// person to look at.
#include <QDockWidget>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "composer/panels/com_library_pane.h"
#include "composer/window/form_compose.h"
#include "framework/core/zef_base_lists.h"
#include "library/panels/com_library_tree.h"
#include "tests/composer/window/com_compose_window_env.h"
#include "tests/composer/window/com_compose_window_x11.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/browser/com_thumb_control.h"

using namespace qln_test;

// The library is written to disk first, then the real composer window is opened and its pane
// pointed at that library. Real pointer and key input drives the rest, so each step waits for its
// effect before the next begins. It is skipped without a display or XTest.
TEST(OnX11, ToolsLibraryPaneWithANestedTree) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  cComposeWindowEnv ui;
  ui.Start();
  const std::string library = (ui.dir.path() / "Tools").string() + "/";
  auto item = [&](const std::string& relative, int32_t kind) {
    const std::filesystem::path path = library + relative + canvas_tool_extension(gCanvasTools[kind - 1]);
    std::filesystem::create_directories(path.parent_path());
    // The resource is used without a check, so each kind passed in must have an embedded tool.
    const rResource* tool = resource_find(gCanvasTools[kind - 1].embedded);
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(tool->data), std::streamsize(tool->size));
  };
  for (const char* name : {"Plain line", "Dashed"}) item(name, 1);
  for (const char* name : {"Arrow thin", "Arrow bold", "Double arrow"}) item(std::string("Arrows/") + name, 1);
  item("Arrows/Red/Red arrow", 1);
  item("Notes/Yellow note", 6);
  item("Lenses/Round lens", 7);

  {
    // The window lives in an inner block so that it is gone before ui.End(), and before the
    // library string its callback refers to.
    TFormCompose window;
    TLibraryPane& pane = *window.LibraryPane();
    ASSERT_TRUE(open_composer_with(window, PANEL_STYLES, pane));
    // The window is already open, so the new folder only takes effect with the reload that
    // follows.
    pane.Calls().folder = [&] { return library; };
    pane.ReloadLibraryFolders();
    cLibraryTreeModel& model = *pane.Model();
    const QModelIndex lines = model.index(0, 0);
    // Children are made when their parent opens, so the tree has to be opened from the top: the
    // index of Arrows does not exist until Lines is expanded.
    pane.Tree()->expand(lines);
    ASSERT_EQ(model.rowCount(lines), 1);
    const QModelIndex arrows = model.index(0, 0, lines);
    pane.Tree()->expand(arrows);
    ASSERT_EQ(model.rowCount(arrows), 1);
    // Row 5 is kind 6, the callouts, whose Notes folder then shows.
    pane.Tree()->expand(model.index(5, 0));
    pane.Tree()->setCurrentIndex(arrows);
    TThumbControl& thumbs = *pane.Thumbs();
    // The three arrows lying directly in Arrows; "Red arrow" is in the folder below and is not
    // counted.
    ASSERT_TRUE(pump_until([&] { return thumbs.Browser().Items().Count() == 3; }));
    EXPECT_TRUE(pane.ToolEnabled(LIB_TOOL_RENAME));
    pump(500);
    save_window_shot(window, "library_pane_x11.png");

    input.MoveOver(pane.Tree());
    input.Click();
    ASSERT_TRUE(pump_until([&] { return pane.Tree()->hasFocus(); }));
    pump(300);
    save_window_shot(window, "library_pane_focus_x11.png");

    // The folder menu below the heading, its recent folders in "Change Library Folder".
    gCaptureCommons->TLF = std::make_unique<std::vector<std::string>>(std::vector<std::string>{library});
    input.MoveOver(pane.GroupsHeading());
    pane.ShowLibraryFolderMenu();
    QMenu* menu = pane.FolderMenu();
    ASSERT_TRUE(pump_until([&] { return menu->isVisible(); }));
    EXPECT_GE(menu->geometry().top(), pane.GroupsHeading()->mapToGlobal(QPoint(0, 0)).y());
    // The submenu is opened by hand at the menu's top right corner, with its entry highlighted.
    menu->setActiveAction(pane.RecentMenu()->menuAction());
    pane.RecentMenu()->popup(menu->geometry().topRight());
    ASSERT_TRUE(pump_until([&] { return pane.RecentMenu()->isVisible(); }));
    pump(300);
    save_window_shot(window, "library_pane_menu_x11.png");
    // Two menus are open: the first Escape closes the recent list, the second the folder menu.
    input.Key("Escape");
    input.Key("Escape");
    ASSERT_TRUE(pump_until([&] { return !menu->isVisible(); }));
  }
  ui.End();
}
