// The capture-key options offscreen over a fake call table: which buttons are usable, the
// status line, what Activate and Deactivate grab, let go and store, and the previous key
// taken back when a new one is refused.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "composer/window/form_key_opt.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_checkbox.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/controls/qln_test_windows.h"

namespace {

// A grab that answers as told and records what was asked.
struct rFakeGrab {
  std::vector<std::string> log;
  std::vector<bool> register_answers;  // in order; once used up, true
  bool unregister_answer = true;
  std::vector<std::string> boxes;

  rCaptureCalls Calls() {
    rCaptureCalls calls;
    calls.register_capture_key = [this](const rHotKeySpec& key) {
      std::string text = "grab " + std::to_string(key.virtual_key);
      if (key.alt) text += " alt";
      if (key.ctrl) text += " ctrl";
      if (key.shift) text += " shift";
      if (key.win) text += " win";
      log.push_back(text);
      if (register_answers.empty()) return true;
      const bool answer = register_answers.front();
      register_answers.erase(register_answers.begin());
      return answer;
    };
    calls.unregister_capture_key = [this] {
      log.push_back("ungrab");
      return unregister_answer;
    };
    calls.message_box = [this](const rMessageBoxOptions& options) {
      boxes.push_back(options.title + ": " + options.text);
      return 1;
    };
    return calls;
  }
};

class KeyOptions : public ::testing::Test {
protected:
  void SetUp() override { ui.Start(); }
  void TearDown() override {
    dialog.reset();
    ui.End();
  }
  // The settings' key (code, alt, ctrl, shift, win, active).
  void Store(int32_t code, bool alt, bool ctrl, bool shift, bool win, bool active) {
    rCaptureCommons& c = *gCaptureCommons;
    c.vkey = code, c.alt = alt, c.ctrl = ctrl, c.shft = shift, c.wink = win, c.act = active;
  }
  TFormKeyOpt& Open() {
    calls = grab.Calls();
    dialog = std::make_unique<TFormKeyOpt>(calls);
    return *dialog;
  }
  // The key list set to the entry named, as the user picks it.
  void Pick(const char* name) {
    const int index = dialog->ckeyKey->findText(QString::fromLatin1(name));
    ASSERT_GE(index, 0) << name;
    dialog->ckeyKey->setCurrentIndex(index);
  }

  cComposeWindowEnv ui;
  rFakeGrab grab;
  rCaptureCalls calls;
  std::unique_ptr<TFormKeyOpt> dialog;
};

const std::string kHead = "Currently active ~<b>Capture Key~>: ";

TEST_F(KeyOptions, TheStatusLineNamesTheActiveKey) {
  struct rCase {
    int32_t code;
    bool alt, ctrl, active;
    std::string status;
    int list_row;  // the key list's row: the stored key, F1 for a code not in the table
  } const cases[] = {
      {120, true, true, true, kHead + "~<b;ct=blue>Alt+Ctrl+F9~>", 8},
      {108, false, true, true, kHead + "~<b;ct=blue>Ctrl+Separator~>", 79},
      {120, true, true, false, kHead + "~<b;ct=red>NONE~>", 8},
      {999, true, false, true, kHead + "~<b;ct=red>No Virtual Key~>", 0},
      {-3, false, false, false, kHead + "~<b;ct=red>NONE~>", 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.status);
    Store(c.code, c.alt, c.ctrl, false, false, c.active);
    TFormKeyOpt& d = Open();
    EXPECT_EQ(d.StatusText(), c.status);
    EXPECT_EQ(d.ckeyKey->currentIndex(), c.list_row);
    EXPECT_EQ(d.ckeyKAlt->Checked(), c.alt);
    EXPECT_EQ(d.ckeyKCtrl->Checked(), c.ctrl);
    ASSERT_NE(d.Scene().Key(), nullptr);
    EXPECT_EQ(d.Scene().Key()->code, c.code);
    EXPECT_TRUE(grab.log.empty());  // opening grabs nothing
  }
}

// The logo key goes by this desktop's name, in the box and in the status line.
TEST_F(KeyOptions, TheLogoKeyIsCalledSuper) {
  Store(120, false, true, false, true, true);
  TFormKeyOpt& d = Open();
  EXPECT_EQ(d.ckeyKWin->CheckBoxScene().caption, "Super");
  EXPECT_EQ(d.StatusText(), kHead + "~<b;ct=blue>Ctrl+Super+F9~>");
}

TEST_F(KeyOptions, ActivateIsUsableOnlyForANewCombinationWithAModifier) {
  struct rCase {
    const char* name;
    bool active;
    std::function<void(TFormKeyOpt&)> change;
    bool activate, deactivate;
  } const cases[] = {
      {"inactive, no modifier", false, [](TFormKeyOpt&) {}, false, false},
      {"inactive, a modifier added", false, [](TFormKeyOpt& d) { d.ckeyKWin->SetChecked(true); }, true, false},
      {"active, unchanged", true, [](TFormKeyOpt&) {}, false, true},
      {"active, a modifier added", true, [](TFormKeyOpt& d) { d.ckeyKShift->SetChecked(true); }, true, true},
      {"active, another key", true,
       [](TFormKeyOpt& d) { d.ckeyKey->setCurrentIndex(d.ckeyKey->findText("F10")); }, true, true},
      {"active, changed and changed back", true,
       [](TFormKeyOpt& d) {
         d.ckeyKShift->SetChecked(true);
         d.ckeyKShift->SetChecked(false);
       },
       false, true},
      {"active, every modifier off", true,
       [](TFormKeyOpt& d) {
         d.ckeyKAlt->SetChecked(false);
         d.ckeyKCtrl->SetChecked(false);
       },
       false, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Inactive: F9 without modifiers; active: Ctrl+Alt+F9.
    Store(120, c.active, c.active, false, false, c.active);
    TFormKeyOpt& d = Open();
    c.change(d);
    EXPECT_EQ(d.ActivateUsable(), c.activate);
    EXPECT_EQ(d.DeactivateUsable(), c.deactivate);
    // Changing the key without activating leaves the status line on the stored key.
    EXPECT_EQ(d.StatusText(), c.active ? kHead + "~<b;ct=blue>Alt+Ctrl+F9~>" : kHead + "~<b;ct=red>NONE~>");
    // A grey button does nothing.
    if (!c.activate) {
      d.Activate();
      EXPECT_TRUE(grab.log.empty());
    }
  }
}

// Activate lets the old key go, grabs the new one and stores it; a refused key takes the
// previous one back, and only when that is refused too is no key left.
TEST_F(KeyOptions, ActivateGrabsTheNewKeyOrKeepsThePreviousOne) {
  const std::string taken =
      "Key combination taken: Key combination is already used in your system by another application.~(p)~<ct=Green>"
      "Please try another key combination.~>";
  struct rCase {
    const char* name;
    bool previously_active;
    std::vector<bool> answers;
    std::vector<std::string> log;
    bool active;
    int32_t stored_code;
    bool stored_shift;
    std::string status;
    std::vector<std::string> boxes;
  } const cases[] = {
      {"granted", true, {true}, {"ungrab", "grab 121 alt ctrl shift"}, true, 121, true,
       kHead + "~<b;ct=blue>Alt+Ctrl+Shift+F10~>", {}},
      {"granted, nothing active before", false, {true}, {"grab 121 alt ctrl shift"}, true, 121, true,
       kHead + "~<b;ct=blue>Alt+Ctrl+Shift+F10~>", {}},
      {"refused, the previous key taken back", true, {false, true},
       {"ungrab", "grab 121 alt ctrl shift", "grab 120 alt ctrl"}, true, 120, false,
       kHead + "~<b;ct=blue>Alt+Ctrl+F9~>", {taken}},
      {"refused, and the previous key too", true, {false, false},
       {"ungrab", "grab 121 alt ctrl shift", "grab 120 alt ctrl"}, false, 120, false, kHead + "~<b;ct=red>NONE~>",
       {taken}},
      {"refused, nothing active before", false, {false}, {"grab 121 alt ctrl shift"}, false, 120, false,
       kHead + "~<b;ct=red>NONE~>", {taken}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    grab = {};
    grab.register_answers = c.answers;
    Store(120, true, true, false, false, c.previously_active);
    TFormKeyOpt& d = Open();
    Pick("F10");
    d.ckeyKShift->SetChecked(true);
    ASSERT_TRUE(d.ActivateUsable());
    d.Activate();
    EXPECT_EQ(grab.log, c.log);
    EXPECT_EQ(gCaptureCommons->act, c.active);
    EXPECT_EQ(gCaptureCommons->vkey, c.stored_code);
    EXPECT_EQ(gCaptureCommons->shft, c.stored_shift);
    EXPECT_TRUE(gCaptureCommons->alt && gCaptureCommons->ctrl);
    EXPECT_EQ(d.StatusText(), c.status);
    EXPECT_EQ(grab.boxes, c.boxes);
    // The working copy stays what the user chose, so Activate may be pressed again.
    EXPECT_EQ(d.Working().code, 121);
  }
}

TEST_F(KeyOptions, ALetGoThatFailsChangesNothing) {
  struct rCase {
    const char* name;
    std::function<void(TFormKeyOpt&)> press;
    std::string box;
  } const cases[] = {
      {"Activate", [](TFormKeyOpt& d) { d.Activate(); },
       "Deactivation: Cannot deactivate current pop-up key combination."},
      {"Deactivate", [](TFormKeyOpt& d) { d.Deactivate(); }, "Deactivation: Pop-up key deactivation unsuccessful."},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    grab = {};
    grab.unregister_answer = false;
    Store(120, true, true, false, false, true);
    TFormKeyOpt& d = Open();
    d.ckeyKShift->SetChecked(true);
    c.press(d);
    EXPECT_EQ(grab.log, std::vector<std::string>{"ungrab"});
    EXPECT_EQ(grab.boxes, std::vector<std::string>{c.box});
    EXPECT_TRUE(gCaptureCommons->act);
    EXPECT_FALSE(gCaptureCommons->shft);
    EXPECT_EQ(d.StatusText(), kHead + "~<b;ct=blue>Alt+Ctrl+F9~>");
  }
}

TEST_F(KeyOptions, DeactivateLetsTheKeyGoAndKeepsItStored) {
  Store(120, true, true, false, false, true);
  TFormKeyOpt& d = Open();
  d.Deactivate();
  EXPECT_EQ(grab.log, std::vector<std::string>{"ungrab"});
  EXPECT_FALSE(gCaptureCommons->act);
  EXPECT_EQ(gCaptureCommons->vkey, 120);
  EXPECT_EQ(d.StatusText(), kHead + "~<b;ct=red>NONE~>");
  EXPECT_FALSE(d.DeactivateUsable());
  // The same key may now be activated again.
  EXPECT_TRUE(d.ActivateUsable());
  d.Deactivate();  // grey: nothing
  EXPECT_EQ(grab.log.size(), 1u);
}

// Whatever the settings file held, the dialog draws and grabs without harm.
TEST_F(KeyOptions, AnyStoredKeyDrawsAndRegisters) {
  for (const int32_t code : {-2147483647 - 1, -1, 0, 7, 255, 256, 70000, 2147483647}) {
    for (const bool flags : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (flags ? " with modifiers" : ""));
      grab = {};
      Store(code, flags, flags, flags, flags, true);
      TFormKeyOpt& d = Open();
      d.HKControl->resize(181, 121);
      d.Scene().Invalidate(true, 181, 121);
      EXPECT_NE(d.Scene().GetBitmap(), nullptr);
      d.ckeyKAlt->SetChecked(!flags);
      d.Activate();
      EXPECT_TRUE(gCaptureCommons->act);
      EXPECT_EQ(gCaptureCommons->alt, !flags);
    }
  }
}

// Closing writes the settings file with the key.
TEST_F(KeyOptions, ClosingWritesTheSettings) {
  Store(120, true, true, false, false, false);
  TFormKeyOpt& d = Open();
  d.show();
  EXPECT_EQ(gKeyOptOpen, 1);
  d.ckeyKShift->SetChecked(true);
  d.Activate();
  d.reject();
  EXPECT_EQ(gKeyOptOpen, 0);
  rCaptureCommons* written = gCaptureCommons;
  gCaptureCommons = rCaptureCommons::Create().release();
  ASSERT_TRUE(load_capture_config(nullptr, nullptr));
  EXPECT_EQ(gCaptureCommons->vkey, 120);
  EXPECT_TRUE(gCaptureCommons->shft);
  EXPECT_TRUE(gCaptureCommons->act);
  delete gCaptureCommons;
  gCaptureCommons = written;
}

// Enter presses nothing and keeps the dialog; Escape closes it as Cancel.
TEST_F(KeyOptions, EnterIsSwallowedAndEscapeCloses) {
  Store(120, true, true, false, false, false);
  TFormKeyOpt& d = Open();
  d.show();
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&d, &press);
    EXPECT_TRUE(d.isVisible());
  }
  EXPECT_TRUE(grab.log.empty());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&d, &escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(gCaptureCommons->act);
}

TEST_F(KeyOptions, WithoutAComposerTheDialogIsAWindowOfItsOwn) {
  TFormKeyOpt& d = Open();
  EXPECT_EQ(d.parentWidget(), nullptr);
  EXPECT_EQ(d.windowFlags() & Qt::WindowType_Mask, Qt::Window);
}

class KeyOptionsOverComposer : public ComposeWindow {};

TEST_F(KeyOptionsOverComposer, IsTransientForTheComposer) {
  TFormCompose& composer = Open();
  rFakeGrab fake;
  rCaptureCalls calls = fake.Calls();
  TFormKeyOpt dialog(calls);
  EXPECT_EQ(dialog.parentWidget(), &composer);
  EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
}

}  // namespace

// With no key active the dialog starts on the key list; Tab passes over the grey
// "Deactivate" (and "Activate" while there is no modifier); Return on a focused button
// presses it, and keypad Enter alike.
TEST_F(KeyOptions, TheKeyboardStartsOnTheKeyListAndPassesOverGreyButtons) {
  const struct {
    const char* what;
    bool modifier;
    std::vector<std::string> round;
  } cases[] = {
      {"no modifier: both grey", false,
       {"QComboBox", "check Alt", "check Control", "check Shift", "check Super", "button Close"}},
      {"a modifier: Activate usable", true,
       {"QComboBox", "check Alt", "check Control", "check Shift", "check Super", "button Activate", "button Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store(120, false, c.modifier, false, false, false);
    TFormKeyOpt& d = Open();
    std::vector<std::string> round;
    qln_test::answer<TFormKeyOpt>([&](TFormKeyOpt& shown) {
      round = qln_test::tab_round(shown).names;
      shown.done(2);
    });
    d.exec();
    EXPECT_EQ(round, c.round) << qln_test::joined(round);
  }
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    Store(120, false, true, false, false, false);
    TFormKeyOpt& d = Open();
    qln_test::answer<TFormKeyOpt>([&](TFormKeyOpt& shown) {
      qln_test::make_active(shown);
      shown.ckeyClose->setFocus();
      qln_test::key_stroke(shown.ckeyClose, key);
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected) << "Close pressed";
    EXPECT_FALSE(d.isVisible());
  }
}
