// The three library dialogs on a real display, used by keyboard and mouse: the name dialog
// typed into and closed by Enter, the rename mode's Enter refused and Escape, the add dialog
// with items marked by the keyboard, the clash window continued by a click. The screenshots
// (library_name_x11.png, library_add_x11.png, library_clash_x11.png in ZEF_SCREENSHOT_DIR,
// else the temporary folder) are for a person to look at.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons_teml.h"
#include "library/panels/form_add_vlib.h"
#include "library/panels/form_vlib_add.h"
#include "library/panels/form_vlib_over.h"
#include "support/zef_test.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/library/panels/com_test_library_items.h"
#include "tools/browser/com_thumb_control.h"

using namespace qln_test;

TEST(OnX11, LibraryNameDialogByKeyboard) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  embedded_files_register();
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  uint8_t branch = 1, add_to = 0;
  std::string name = "Arrow";
  TFormAddVLib form(nullptr,
                    {.left = 200, .top = 150, .heading = "Tools", .root = "/nonexistent/Tools",
                     .sub_folder = "/nonexistent/Tools/Arrows", .extension = ".zvt", .branch = &branch,
                     .add_to_sub = &add_to},
                    &name);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(pump_until([&] { return form.isVisible() && form.isActiveWindow() && form.NameField()->hasFocus(); }));
  // The name is selected: typing replaces it.
  for (const char* key : {"s", "t", "a", "r"}) input.Key(key);
  ASSERT_TRUE(pump_until([&] { return form.NameField()->text() == "star"; }));
  input.MoveOver(form.AddToBox());
  input.Click();
  ASSERT_TRUE(pump_until([&] { return form.AddToBox()->isChecked(); }));
  input.Key("Tab");
  pump(200);
  save_window_shot(form, "library_name_x11.png");
  form.NameField()->setFocus();
  input.Key("Return");
  ASSERT_TRUE(pump_until([&] { return !form.isVisible(); }));
  EXPECT_EQ(form.result(), DLG_RESULT_OK);
  EXPECT_EQ(name, "star");
  EXPECT_EQ(add_to, 1);

  // Rename mode: Enter on the unchanged name does nothing, Escape cancels.
  std::string kept = "Arrow";
  TFormAddVLib rename(nullptr, {.left = 200, .top = 150, .heading = "Rename File", .root = "/nonexistent",
                                .extension = ".zvt", .rename = true},
                      &kept);
  rename.show();
  rename.activateWindow();
  ASSERT_TRUE(pump_until([&] { return rename.isActiveWindow() && rename.NameField()->hasFocus(); }));
  input.Key("Return");
  pump(300);
  EXPECT_TRUE(rename.isVisible());
  save_window_shot(rename, "library_rename_x11.png");
  input.Key("Escape");
  ASSERT_TRUE(pump_until([&] { return !rename.isVisible(); }));
  EXPECT_EQ(rename.result(), DLG_RESULT_CANCEL);
  EXPECT_EQ(kept, "Arrow");
}

TEST(OnX11, LibraryAddDialogAndClashWindow) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  embedded_files_register();
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  zef_test::TempDir dir;
  const uint32_t colours[] = {0xFFE04040u, 0xFF40A0E0u, 0xFF50C050u, 0xFFE0C030u, 0xFFA050D0u, 0xFF30C0B0u};
  const char* names[] = {"Arrow", "Balloon", "Callout", "Frame", "Marker", "Star"};
  for (int32_t i = 0; i < 6; ++i)
    com_test::write_library_item(dir.path() / "src" / (std::string(names[i]) + (i % 3 ? ".zvt" : ".zvb")),
                                 i % 3 ? "TOOL 1" : "BRANCH 1", colours[i], true);
  com_test::write_library_item(dir.path() / "lib" / "Balloon.zvt", "TOOL 1", 0xFF808020u, true);
  com_test::write_library_item(dir.path() / "lib" / "Callout.zvt", "TOOL 1", 0xFF206080u, true);
  std::string folder = (dir.path() / "src").string();
  uint8_t size_class = 1, add_to = 0;
  int32_t size = 100;
  rFormConfig placement;
  placement.x = 120, placement.y = 80, placement.w = 640, placement.h = 560;
  std::vector<std::string> result;
  TFormVLibAdd form(nullptr,
                    {.root = (dir.path() / "lib").string(),
                     .sub_folder = (dir.path() / "lib" / "Arrows").string(),
                     .types = {{"Tools", ".zvt", "TOOL 1"}, {"Branches", ".zvb", "BRANCH 1"}},
                     .add_to_sub = &add_to,
                     .settings = {.folder = &folder, .thumb_class = &size_class, .thumb_size = &size,
                                  .placement = &placement}},
                    &result);
  QPointer<TFormVLibOver> shown_over;
  form.SetClashRun([&](TFormVLibOver& over) {
    over.move(200, 140);
    over.show();
    over.activateWindow();
    shown_over = &over;
    EXPECT_TRUE(pump_until([&] { return over.isActiveWindow(); }));
    if (over.List()->topLevelItemCount() != 2) {
      ADD_FAILURE() << "clash lines: " << over.List()->topLevelItemCount();
      return int32_t(DLG_RESULT_CANCEL);
    }
    // The second line unchecked by a click on its box.
    const QRect line = over.List()->visualItemRect(over.List()->topLevelItem(1));
    input.MoveTo(over.List()->viewport()->mapToGlobal(line.topLeft()).x() + 10,
                 over.List()->viewport()->mapToGlobal(line.center()).y());
    input.Click();
    EXPECT_TRUE(pump_until([&] { return over.List()->topLevelItem(1)->checkState(0) == Qt::Unchecked; }));
    pump(300);
    save_window_shot(over, "library_clash_x11.png");
    input.MoveOver(over.ApplyButton());
    input.Click();
    EXPECT_TRUE(pump_until([&] { return !over.isVisible(); }));
    return over.result();
  });
  // Cancel in the clash window would leave the dialog open: close it then.
  QTimer::singleShot(20000, &form, [&form] { form.reject(); });
  form.show();
  form.activateWindow();
  ASSERT_TRUE(pump_until([&] { return form.isActiveWindow() && form.Browser()->hasFocus(); }));
  // Space marks the current item and moves on: the first three marked.
  for (const char* key : {"space", "space", "space"}) input.Key(key);
  ASSERT_TRUE(pump_until([&] { return form.Browser()->Browser().SelectedCount() == 3; }));
  pump(400);
  save_window_shot(form, "library_add_x11.png");
  input.MoveOver(form.ApplyButton());
  input.Click();
  ASSERT_TRUE(pump_until([&] { return !form.isVisible(); }, 15000));
  EXPECT_EQ(form.result(), DLG_RESULT_OK);
  // Balloon and Callout clashed; Callout's line was unchecked.
  EXPECT_EQ(result, (std::vector<std::string>{(dir.path() / "src/Arrow.zvb").string(),
                                              (dir.path() / "src/Balloon.zvt").string()}));
}
