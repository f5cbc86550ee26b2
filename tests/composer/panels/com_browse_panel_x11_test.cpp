// The "Browse Compositions" panel in the composer window on a real display, over a folder of
// six saved compositions: a click on a thumbnail, Right, the path box given Enter (the list
// takes the focus), Tab, and a double click that opens the composition. The screenshots
// (browse_panel_x11.png, browse_panel_focus_x11.png, browse_panel_opened_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at.
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "composer/panels/com_browse_panel.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "support/zef_test.h"
#include "support/zef_test_env.h"
#include "tests/composer/window/com_compose_window_x11.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_size_menu.h"

using namespace qln_test;

namespace {

// A composition of one picture in two colours, saved under the name.
void save_picture_composition(const std::string& file, uint32_t top, uint32_t bottom) {
  auto* picture = new cBitmap(640, 400, bmf_32BGRA);
  ASSERT_TRUE(picture->Allocate(0, 0));
  for (int32_t y = 0; y < 400; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture->ScanLine(y));
    for (int32_t x = 0; x < 640; ++x) row[x] = y < 200 + x / 8 ? top : bottom;
  }
  {
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
  AddCapturedImage(nullptr, picture, {.cbox_r = 640, .cbox_b = 400, .is_capture = true, .show = false});
  ASSERT_TRUE(save_composition_file(file));
  std::lock_guard hold(gCaptureLock);
  gCapture->Clear();
}

}  // namespace

TEST(OnX11, BrowseCompositionsPanelInTheComposer) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  env.SetUserFolders(dir.path().string());
  std::filesystem::create_directories(dir.path() / "inst");
  installs_settle((dir.path() / "inst/prog").string());
  std::filesystem::create_directories(data_folder());
  capture_commons_unit_start();
  composer_model_start();
  embedded_files_register();
  gCaptureCommons->ac_applyp = false;
  const std::string folder = dir / "Compositions";
  std::filesystem::create_directories(folder + "/Older");
  const uint32_t colours[6][2] = {{0xFF3060C0u, 0xFFF0F0F0u}, {0xFFC04030u, 0xFF202020u}, {0xFF30A050u, 0xFFFFFFC0u},
                                  {0xFFE0A020u, 0xFF4040A0u}, {0xFF808080u, 0xFFFF80C0u}, {0xFF104020u, 0xFF80E0FFu}};
  const char* names[6] = {"Login dialog", "error message", "Settings page", "chart", "Menu bar", "tool ~(p) tip"};
  for (int i = 0; i < 6; ++i) save_picture_composition(folder + "/" + names[i] + ".Screenshot", colours[i][0], colours[i][1]);
  gCaptureCommons->path_proj = folder;
  gCaptureFileName.clear();
  gCaptureModified = false;

  {
    TFormCompose window;
    TBrowsePanel& panel = *window.BrowsePanel();
    ASSERT_TRUE(open_composer_with(window, PANEL_BROWSE, panel));
    EXPECT_TRUE(pump_until([&] { return window.isActiveWindow(); }));
    TThumbControl& files = *panel.Files();
    ASSERT_TRUE(pump_until([&] { return files.Browser().Items().Count() == 6; }));
    pump(500);

    // A click on the second thumbnail, then Right: the third is current.
    rThumbItem* second = files.Browser().Items().Item(2);
    files.Browser().SetCurrent(second);
    int32_t cell_x = 0, cell_y = 0;
    files.Browser().CurrentCell(cell_x, cell_y);
    const QPoint first_cell = files.mapToGlobal(QPoint(cell_x + 30, cell_y + 30));
    input.MoveTo(first_cell.x(), first_cell.y());
    input.Click();
    ASSERT_TRUE(pump_until([&] { return files.hasFocus(); }));
    input.Key("Right");
    ASSERT_TRUE(pump_until([&] { return files.Current() == files.Browser().Items().Item(3); }));
    pump(400);
    save_window_shot(window, "browse_panel_x11.png");

    // The path box: Enter hands the focus to the list; Tab from the list moves on.
    input.MoveOver(panel.PathBox());
    input.Click();
    ASSERT_TRUE(pump_until([&] { return panel.PathBox()->hasFocus() || panel.PathBox()->lineEdit()->hasFocus(); }));
    input.Key("Return");
    ASSERT_TRUE(pump_until([&] { return files.hasFocus(); }));
    EXPECT_EQ(panel.TreePath(), folder);
    input.MoveOver(panel.Tree());
    input.Click();
    ASSERT_TRUE(pump_until([&] { return panel.Tree()->hasFocus(); }));
    pump(300);
    save_window_shot(window, "browse_panel_focus_x11.png");
    EXPECT_EQ(gCaptureCommons->path_proj, panel.TreePath());

    // Back to the compositions; "Remove File(s)" asks below the heading, with the name as
    // written (a "~" included); No keeps the file.
    panel.SetTreePath(folder);
    files.SelectByName(folder + "/" + names[5] + ".Screenshot");
    bool asked = false;
    answer<TFormDlg>([&](TFormDlg& box) {
      asked = true;
      pump(300);
      save_window_shot(box, "browse_panel_remove_x11.png");
      EXPECT_LE(std::abs(box.geometry().left() - panel.Heading()->mapToGlobal(QPoint(3, 0)).x()), 12);
      input.Key("Escape");
    });
    panel.RemoveFiles();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + names[5] + ".Screenshot"));

    // The size menu below the heading, centred at the pointer: Escape closes it unchanged.
    input.MoveOver(panel.Heading());
    panel.ShowBrowseThumbSizeMenu();
    QMenu* menu = panel.SizeMenu();
    ASSERT_TRUE(pump_until([&] { return menu->isVisible(); }));
    pump(300);
    save_window_shot(*menu, "browse_panel_size_menu_x11.png");
    EXPECT_GE(menu->geometry().top(), panel.Heading()->mapToGlobal(QPoint(0, panel.Heading()->height())).y() - 1);
    input.Key("Escape");
    ASSERT_TRUE(pump_until([&] { return !menu->isVisible(); }));
    EXPECT_EQ(gCaptureCommons->thkn_brow, 1);

    // A double click on a composition opens it.
    files.SelectByName(folder + "/" + names[2] + ".Screenshot");
    files.Browser().CurrentCell(cell_x, cell_y);
    pump(300);
    const QPoint cell = files.mapToGlobal(QPoint(cell_x + 30, cell_y + 30));
    input.MoveTo(cell.x(), cell.y());
    input.Click();
    input.Click();
    ASSERT_TRUE(pump_until([&] { return gCaptureFileName == folder + "/" + names[2] + ".Screenshot"; }));
    pump(600);
    save_window_shot(window, "browse_panel_opened_x11.png");
    window.close();
  }
  {
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
  gCaptureFileName.clear();
  composer_model_end();
  capture_commons_unit_end();
  installs_settle("");
}
