// The capture-key options on a real display, grabbing through the key grab the tray uses:
// Ctrl+Alt+F9 activated (held against other clients), then Ctrl+Shift+F9 pressed through
// XTest with NumLock on and off; Ctrl+Shift+F10, which a second X client holds, refused
// with the warning while Ctrl+Shift+F9 stays grabbed; Deactivate lets the key go. The screenshot (key_options_x11.png in ZEF_SCREENSHOT_DIR,
// else the temporary folder) is for a person to look at.
#include <QComboBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/window/form_key_opt.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_checkbox.h"
#include "platform/zef_platform_hotkey.h"
#include "tests/composer/window/com_compose_window_env.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

// Whether another client could grab the combination now (it would be refused while we
// hold it); what it grabbed it lets go at once.
bool free_for_others(const rHotKeySpec& key) {
  cGlobalHotKey other;
  return other.Register(key, [] {});
}

// Sets NumLock as asked, through its key, as a user would.
bool set_num_lock(cX11Input& input, bool on) {
  if (input.NumLockOn() != on) input.Key("Num_Lock");
  return pump_until([&] { return input.NumLockOn() == on; });
}

}  // namespace

TEST(OnX11, CaptureKeyOptionsGrabPressAndLetGo) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  cComposeWindowEnv ui;
  ui.Start();
  rCaptureCommons& commons = *gCaptureCommons;
  commons.vkey = 120, commons.alt = false, commons.ctrl = false, commons.shft = false, commons.wink = false;
  commons.act = false;

  // The tray's grab and its handler.
  cGlobalHotKey grab;
  int32_t presses = 0;
  std::vector<std::string> boxes;
  rCaptureCalls calls;
  calls.register_capture_key = [&](const rHotKeySpec& key) { return grab.Register(key, [&] { ++presses; }); };
  calls.unregister_capture_key = [&] {
    grab.Unregister();
    return true;
  };
  calls.message_box = [&](const rMessageBoxOptions& options) {
    boxes.push_back(options.title);
    return 1;
  };
  // The other program, holding Ctrl+Shift+F10.
  cGlobalHotKey other;
  const rHotKeySpec taken{.virtual_key = 121, .ctrl = true, .shift = true};
  ASSERT_TRUE(other.Register(taken, [] {}));

  {
    TFormKeyOpt dialog(calls);
    ASSERT_TRUE(show_for_input(input, dialog, *dialog.ckeyClose));
    dialog.ckeyKCtrl->SetChecked(true);
    dialog.ckeyKAlt->SetChecked(true);
    ASSERT_TRUE(dialog.ActivateUsable());
    // Pressed with the mouse, as a user does.
    ASSERT_TRUE(point_at(input, *dialog.QLNButton1));
    input.Click();
    ASSERT_TRUE(pump_until([&] { return commons.act; }));
    const rHotKeySpec ctrl_alt_f9{.virtual_key = 120, .alt = true, .ctrl = true};
    EXPECT_FALSE(free_for_others(ctrl_alt_f9));
    // Painted now, so the shot shows the state just set.
    dialog.repaint();
    QCoreApplication::processEvents();
    save_window_shot(dialog, "key_options_x11.png");

    // The server's standard keymap turns Ctrl+Alt+F1..F12 into its switch to a text
    // console and delivers no press of them to anyone: the presses are sent with Shift in
    // place of Alt.
    dialog.ckeyKAlt->SetChecked(false);
    dialog.ckeyKShift->SetChecked(true);
    dialog.Activate();
    ASSERT_TRUE(commons.act);
    EXPECT_TRUE(free_for_others(ctrl_alt_f9));
    for (const bool num_lock : {true, false}) {
      SCOPED_TRACE(num_lock ? "NumLock on" : "NumLock off");
      ASSERT_TRUE(set_num_lock(input, num_lock));
      const int32_t before = presses;
      ASSERT_TRUE(input.Chord({"Control_L", "Shift_L", "F9"}));
      EXPECT_TRUE(pump_until([&] { return presses == before + 1; }));
    }

    // The combination the other program holds: refused, warned, and the old key kept.
    dialog.ckeyKey->setCurrentIndex(dialog.ckeyKey->findText("F10"));
    dialog.Activate();
    EXPECT_EQ(boxes, std::vector<std::string>{"Key combination taken"});
    EXPECT_TRUE(commons.act);
    EXPECT_EQ(commons.vkey, 120);
    EXPECT_EQ(dialog.StatusText(), "Currently active ~<b>Capture Key~>: ~<b;ct=blue>Ctrl+Shift+F9~>");
    const int32_t before = presses;
    ASSERT_TRUE(input.Chord({"Control_L", "Shift_L", "F9"}));
    EXPECT_TRUE(pump_until([&] { return presses == before + 1; }));

    dialog.Deactivate();
    EXPECT_FALSE(commons.act);
    EXPECT_TRUE(free_for_others({.virtual_key = 120, .ctrl = true, .shift = true}));
    dialog.reject();
  }
  set_num_lock(input, false);
  ui.End();
}
