/*
 * Lets the user pick the keyboard combination that takes screenshots and registers or releases it
 * through calls supplied by the caller. The controls edit a working copy, mWorking, and ShowState
 * redraws the whole dialog from that copy and the stored settings after a change. The settings
 * take over the working copy only once registration has succeeded, and hiding the dialog writes
 * the configuration out. mUpdating separates the dialog's own filling of its controls from the
 * user's edits. gKeyOptOpen counts the dialogs on show, so a second request brings the open one
 * forward.
 */
#include "composer/window/form_key_opt.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>

#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_virtual_keys.h"
#include "composer/model/com_capture.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "framework/render/context/zef_graphics_state.h"
#include "tools/kit/com_dialog_widgets.h"

// Raised in showEvent and lowered in hideEvent or the destructor; each dialog's mCounted keeps it
// from being counted twice or taken off twice.
int32_t gKeyOptOpen = 0;

namespace {

constexpr int32_t kClientWidth = 484;
constexpr int32_t kClientHeight = 408;

const char* const kStatusHead = "Currently active ~<b>Capture Key~>: ";

bool has_modifier(const rHotKey& key) { return key.alt || key.ctrl || key.shift || key.win_key; }

// The flags are compared as truth values, so two different non-zero numbers count as the same
// state. Whether a key is active plays no part.
bool same_combination(const rHotKey& a, const rHotKey& b) {
  return a.code == b.code && bool(a.alt) == bool(b.alt) && bool(a.ctrl) == bool(b.ctrl) &&
         bool(a.shift) == bool(b.shift) && bool(a.win_key) == bool(b.win_key);
}

rHotKeySpec spec_of(const rHotKey& key) {
  return {.virtual_key = key.code, .alt = key.alt != 0, .ctrl = key.ctrl != 0, .shift = key.shift != 0,
          .win = key.win_key != 0};
}

// The working copy's code and flags become the settings' key.
void store_key(rCaptureCommons& commons, const rHotKey& key) {
  // Leaves the settings' act flag alone; Grab sets that one after a successful registration.
  commons.vkey = key.code;
  commons.alt = key.alt != 0, commons.ctrl = key.ctrl != 0, commons.shft = key.shift != 0;
  commons.wink = key.win_key != 0;
}

TQLNLabel* markup_label(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t width, int32_t height) {
  auto* label = new TQLNLabel(parent);
  label->SetCaption(text);
  label->SetAlignHor(ALIGN_CENTER);
  label->setGeometry(x, y, width, height);
  return label;
}

}  // namespace

// Tells three cases apart: no active key, an active key whose code cannot be described, and a key
// shown by its description.
std::string key_status_text(const rHotKey& active) {
  if (!active.active) return std::string(kStatusHead) + "~<b;ct=red>NONE~>";
  std::string text;
  if (!virtual_key_describe(active, text)) return std::string(kStatusHead) + "~<b;ct=red>No Virtual Key~>";
  return std::string(kStatusHead) + "~<b;ct=blue>" + text + "~>";
}

// The scene is created in the initializer list because BuildControls, called at the end, already
// hands it to the preview control.
TFormKeyOpt::TFormKeyOpt(const rCaptureCalls& calls, int32_t left, int32_t top)
    : QDialog(gComposer), mCalls(calls), mLeft(left), mTop(top), mScene(std::make_unique<THKScene>()) {
  setWindowTitle(QString::fromStdString(gAppTitle));
  // Without a composer the program has no window in the taskbar: the dialog is an ordinary
  // window there, so the user can find it again.
  if (!gComposer) setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setModal(true);
  BuildControls();
}

TFormKeyOpt::~TFormKeyOpt() {
  // Members are destroyed before the QDialog base deletes its child widgets, so the preview
  // control outlives mScene and has to let go of it first.
  HKControl->SetScene(nullptr);
  // Covers a dialog destroyed while still on show: when the base destructor hides it, this class's
  // hideEvent no longer runs.
  if (mCounted) --gKeyOptOpen;
}

void TFormKeyOpt::BuildControls() {
  widget_set_background(this, gUIColorPanel);
  QLNHeading1 = new TQLNHeading(this);
  QLNHeading1->setGeometry(0, 0, kClientWidth, 34);
  QLNHeading1->SetCaptionText("Capture Key Settings");
  QLNHeading1->SetFontFace("Verdana");
  QLNHeading1->SetFontSize(11.5);
  QLNHeading1->SetFontStyle(1);
  QLNHeading1->SetIcon("..\\menu_hotkeys.png");
  QLNHeading1->ButtonTip = "Get Help about this Window";
  QLNHeading1->SetAHelpFile("quellon-pictavon-doc-menu-and-settings-capture-key.chm");

  QLNLabel3 = markup_label(this,
                           "~<ct=green>You may capture screenshots by pressing the ~<b>Capture Key~> configured "
                           "below.~)Choose any key combination that suits you and press the ~<b>Activate~> button.~>",
                           10, 40, kClientWidth - 20, 40);

  GroupBox1 = new QGroupBox(QString::fromLatin1(" Screenshot Capture Keyboard Shortcut (Capture Key) "), this);
  GroupBox1->setGeometry(10, 86, kClientWidth - 20, 228);
  QLNLabel2 = new TQLNLabel(GroupBox1);
  QLNLabel2->setGeometry(10, 22, kClientWidth - 40, 24);

  ckeyKey = new QComboBox(GroupBox1);
  ckeyKey->setGeometry(10, 56, 150, 26);
  ckeyKey->setMaxVisibleItems(15);
  const cVirtualKeys& keys = virtual_keys();
  // The key list counts from 1 and the box from 0, so row 0 holds Item(1). The change handler and
  // ShowState convert the same way.
  for (int32_t i = 1; i <= keys.Count(); ++i) ckeyKey->addItem(QString::fromStdString(keys.Item(i)->name));

  const char* const modifiers[4] = {"Alt", "Control", "Shift", "Super"};
  TQLNCheckBox** boxes[4] = {&ckeyKAlt, &ckeyKCtrl, &ckeyKShift, &ckeyKWin};
  // Fills the four member pointers through their addresses. The rows stand 30 apart at 92, 122,
  // 152 and 182; the last reaches the height of the Activate button but starts at x 166, past that
  // button's end at 160.
  for (int32_t i = 0; i < 4; ++i) {
    auto* plus = new TQLNLabel(GroupBox1);
    plus->SetCaption("+");
    plus->setGeometry(166, 92 + i * 30, 14, 22);
    *boxes[i] = dialog_check(GroupBox1, modifiers[i], 184, 92 + i * 30, 90);
  }

  Panel2 = new QWidget(GroupBox1);
  // 484 - 20 - 10 - 181 = 273, so the preview ends at 454 and leaves a margin of 10 in the 464
  // wide group box.
  Panel2->setGeometry(kClientWidth - 20 - 10 - 181, 56, 181, 121);
  HKControl = new THKControl(Panel2);
  HKControl->setGeometry(0, 0, 181, 121);
  HKControl->SetScene(mScene.get());

  QLNButton1 = dialog_button(GroupBox1, "Activate", 10, 194, 150);
  QLNButton2 = dialog_button(GroupBox1, "Deactivate", kClientWidth - 20 - 10 - 150, 194, 150);

  QLNLabel5 = markup_label(this,
                           "~<ct=green>Program will wait for you on background until you press the ~<b>Capture "
                           "Key~> to show~) captured Screenshot in the Image Composer or process it as an Output "
                           "Image.~) ~<b>Capture Key~> is working in one of ~<b>Capture Modes~> selected in Capture "
                           "Key menu.~> ",
                           10, 316, kClientWidth - 20, 56);
  ckeyClose = dialog_button(this, "Close", (kClientWidth - 110) / 2, 374, 110);

  // The modifiers and the key edit the working copy; the dialog's own filling is ignored.
  const auto bind = [this](TQLNCheckBox* box, uint8_t rHotKey::*flag) {
    box->OnClick = [this, flag](TQLNCheckBox* sender) {
      if (mUpdating) return;
      mWorking.*flag = sender->Checked() ? 1 : 0;
      ShowState();
    };
  };
  bind(ckeyKAlt, &rHotKey::alt);
  bind(ckeyKCtrl, &rHotKey::ctrl);
  bind(ckeyKShift, &rHotKey::shift);
  bind(ckeyKWin, &rHotKey::win_key);
  // Connected after the rows were added, because a QComboBox reports a change when its first row
  // arrives, and that would overwrite the working copy.
  connect(ckeyKey, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (mUpdating) return;
    const rVirtualKey* key = virtual_keys().Item(index + 1);
    if (!key) return;
    mWorking.code = key->code;
    ShowState();
  });
  QLNButton1->OnClick = [this](TQLNButton*) { Activate(); };
  QLNButton2->OnClick = [this](TQLNButton*) { Deactivate(); };
  ckeyClose->OnClick = [this](TQLNButton*) { reject(); };

  // The working copy starts as the settings' key, so the first state is shown at once.
  if (gCaptureCommons) {
    // Only the combination is copied. Whether it is active is read from the settings again at each
    // ShowState.
    const rHotKey stored = capture_hot_key(*gCaptureCommons);
    mWorking.code = stored.code;
    mWorking.alt = stored.alt, mWorking.ctrl = stored.ctrl, mWorking.shift = stored.shift;
    mWorking.win_key = stored.win_key;
  }
  ShowState();
}

// Brings every control in line with mWorking and the settings, and works out which of the two
// buttons may act. Called after each edit, after a key is taken or released, and on show.
void TFormKeyOpt::ShowState() {
  const bool was = mUpdating;
  mUpdating = true;
  ckeyKAlt->SetChecked(mWorking.alt);
  ckeyKCtrl->SetChecked(mWorking.ctrl);
  ckeyKShift->SetChecked(mWorking.shift);
  ckeyKWin->SetChecked(mWorking.win_key);
  // A code that is not in the list selects the first row, while mWorking keeps its own code.
  int32_t row = 0;
  const cVirtualKeys& keys = virtual_keys();
  for (int32_t i = 1; i <= keys.Count(); ++i)
    if (keys.Item(i)->code == mWorking.code) {
      row = i - 1;
      break;
    }
  ckeyKey->setCurrentIndex(row);

  rHotKey active;
  if (gCaptureCommons) active = capture_hot_key(*gCaptureCommons);
  if (active.active) {
    mDeactivateUsable = true;
    // A new combination must differ from the active one and have a modifier. With Ctrl+A active,
    // Ctrl+A itself leaves Activate grey, adding Shift turns it green, and clearing both modifiers
    // makes it grey again.
    mActivateUsable = !same_combination(mWorking, active) && has_modifier(mWorking);
  } else {
    mDeactivateUsable = false;
    mActivateUsable = has_modifier(mWorking);
  }
  mStatus = key_status_text(active);
  QLNLabel2->SetCaption(mStatus);
  // Only the colours are set here, so Activate and Deactivate test the two flags themselves.
  QLNButton1->SetColorIndex(mActivateUsable ? CLR_GREEN : CLR_GRAY);
  QLNButton2->SetColorIndex(mDeactivateUsable ? CLR_RED : CLR_GRAY);
  mScene->SetKey(mWorking);
  mScene->Invalidate(true, HKControl->width(), HKControl->height());
  mUpdating = was;
}

// The caller's message box is used when one was supplied, otherwise the ordinary one with the same
// options.
int32_t TFormKeyOpt::Message(uint8_t kind, const std::string& title, const std::string& text) {
  const rMessageBoxOptions options{.kind = kind, .title = title, .text = text, .buttons = DLG_BIT_OK,
                                   .owner_form = this, .position = PLACE_CENTER};
  return mCalls.message_box ? mCalls.message_box(options) : message_box(options);
}

// Writes the settings only after the registration succeeded, so a refused key leaves them as they
// were. Needs gCaptureCommons, which Activate has tested before both of its calls.
bool TFormKeyOpt::Grab(const rHotKey& key) {
  if (!mCalls.register_capture_key || !mCalls.register_capture_key(spec_of(key))) return false;
  gCaptureCommons->act = true;
  store_key(*gCaptureCommons, key);
  return true;
}

void TFormKeyOpt::Activate() {
  if (!mActivateUsable || !gCaptureCommons) {
    RefreshComposer();
    return;
  }
  rCaptureCommons& commons = *gCaptureCommons;
  // Read before act is cleared below, because its active flag later decides whether the old key is
  // to be taken back.
  const rHotKey previous = capture_hot_key(commons);
  if (previous.active) {
    // If the old key cannot be released, nothing has changed yet: the settings still describe it
    // and the new one is not tried.
    if (!mCalls.unregister_capture_key || !mCalls.unregister_capture_key()) {
      Message(2, "Deactivation", "Cannot deactivate current pop-up key combination.");
      RefreshComposer();
      return;
    }
    // Cleared as soon as the old key is released, so the settings are right even when both the new
    // key and the old one are refused afterwards.
    commons.act = false;
  }
  if (Grab(mWorking)) {
    ckeyClose->setFocus();
  } else {
    // The previous key is taken back, so a refused new key never leaves the program
    // without one; only when that is refused too is no key active.
    if (previous.active) Grab(previous);
    Message(0, "Key combination taken",
            "Key combination is already used in your system by another application.~(p)~<ct=Green>Please try "
            "another key combination.~>");
  }
  ShowState();
  RefreshComposer();
}

// Clears only the act flag. The combination stays in the settings and in the working copy, so it
// can be activated again without being chosen anew.
void TFormKeyOpt::Deactivate() {
  if (mDeactivateUsable && gCaptureCommons && gCaptureCommons->act) {
    if (mCalls.unregister_capture_key && mCalls.unregister_capture_key()) {
      gCaptureCommons->act = false;
      ShowState();
    } else {
      Message(2, "Deactivation", "Pop-up key deactivation unsuccessful.");
    }
  }
  RefreshComposer();
}

void TFormKeyOpt::RefreshComposer() {
  if (gComposer && gCapture && gCapture->Count() == 0) gComposer->InvalidateScene();
}

void TFormKeyOpt::Place() {
  // Both values must be -1 to mean that no position was given; -1 with 40 is taken as a real
  // position and moved onto the screen.
  if (mLeft == -1 && mTop == -1) {
    if (gComposer) {
      window_place_relative(this, gComposer, PLACE_CENTER);
    } else {
      window_move_onscreen(this, -1, -1);
    }
  } else {
    window_move_onscreen(this, mLeft, mTop);
  }
}

void TFormKeyOpt::showEvent(QShowEvent* event) {
  if (!mCounted) {
    mCounted = true;
    ++gKeyOptOpen;
  }
  QLNHeading1->SetColorHeading(CT_BLUE);
  // Filled again on each show, since the settings can have changed after the dialog was built.
  ShowState();
  Place();
  QDialog::showEvent(event);
  window_keyboard_on_show(this, ckeyKey);
}

void TFormKeyOpt::hideEvent(QHideEvent* event) {
  if (mCounted) {
    mCounted = false;
    --gKeyOptOpen;
  }
  // Activate and Deactivate change the settings in memory only; this is where the dialog saves
  // them, by whichever way it was closed. Escape therefore does not undo a key already activated.
  if (gCaptureCommons)
    save_capture_config(gCaptureCommons->MRU.get(), gCaptureCommons->TLF.get(), gLastImageFile);
  QDialog::hideEvent(event);
}

void TFormKeyOpt::keyPressEvent(QKeyEvent* event) {
  // Enter is swallowed: no button is the dialog's default. Escape closes as Cancel.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void key_options_open(const rCaptureCalls& calls) {
  if (gKeyOptOpen > 0) {
    // A dialog with a parent is still a window of its own in Qt, so it is found among the
    // top-level widgets with or without a composer.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* open = dynamic_cast<TFormKeyOpt*>(window); open && open->isVisible()) force_foreground_window(open);
    return;
  }
  TFormKeyOpt dialog(calls, -1, -1);
  // Blocks until the dialog is closed, so the local object lives through the whole session and its
  // destructor runs on return.
  dialog.exec();
}
