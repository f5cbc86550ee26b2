// Closing the running program, as the setup window's user sees it on a real X display: the
// wait window while the request is pending, then "Exit Application First" over the setup
// window when the program stays, closed with Enter. ctest runs it under Xvfb (setup.x11).
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "setup/com_setup_shutdown.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/setup/com_setup_test_tray.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

using namespace qln_test;

TEST(OnX11, ASetupWindowAsksTheRunningProgramToExitFirst) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  setup_test::own_runtime_folder(env, dir / "runtime");
  embedded_files_register();  // the message boxes' pictures, as the setup program registers them
  cX11Input input;
  ASSERT_TRUE(input.Usable());

  QWidget window;
  window.setWindowTitle("Pictavon Free 3.20 Installer");
  window.resize(699, 480);
  window.setStyleSheet("background: rgb(215, 215, 215)");
  ASSERT_TRUE(show_for_input(input, window, window));

  // The program takes the request and stays.
  setup_test::cTestTray tray({.quits = false});
  bool waited = false;
  setup_sleep_set([&](int32_t ms) {
    EXPECT_EQ(ms, cnCloseWaitMs);
    if (waited) return;  // the same window through every wait
    TFormWait* wait = nullptr;
    EXPECT_TRUE(pump_until([&] {
      for (QWidget* shown : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<TFormWait*>(shown); found && found->isVisible()) wait = found;
      return wait != nullptr;
    }));
    if (!wait) return;
    pump(300);
    save_window_shot(*wait, "setup_exiting_wait.png");
    EXPECT_EQ(wait->Message(), cnExitingMessage);
    waited = true;
  });

  bool asked = false;
  answer<TFormDlg>([&](TFormDlg& box) {
    ASSERT_TRUE(pump_until([&] { return box.isVisible() && box.Button(DLG_OK)->isVisible(); }));
    ASSERT_TRUE(show_for_input(input, box, *box.Button(DLG_OK)));
    pump(200);
    save_window_shot(box, "setup_exit_first.png");
    EXPECT_EQ(box.DefaultButton(), box.Button(DLG_OK));
    // Over the middle of the setup window (a window manager's title bars shift it a little).
    EXPECT_NEAR(box.frameGeometry().center().x(), window.frameGeometry().center().x(), 16);
    EXPECT_NEAR(box.frameGeometry().center().y(), window.frameGeometry().center().y(), 16);
    asked = true;
    input.Key("Return");
  });
  cShutdownWindowView view(&window);
  EXPECT_TRUE(ensure_application_closed(view, "update"));
  EXPECT_TRUE(waited);
  EXPECT_TRUE(asked);
  EXPECT_EQ(tray.Received(), 1);
  setup_sleep_set({});
}
