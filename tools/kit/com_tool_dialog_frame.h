// What the tool settings dialogs share around their pages: the clamped reading of a spin,
// the colour buttons, the key preview and the questions behind "+" and "-" of the profile
// box. Each dialog keeps its own record kind; these never touch a record.
//
//   record.shp_borsz = dialog_spin_clamped(spin);
//   if (tool_dialog_key(this, watched, event)) return true;       // in eventFilter
//   rDialogProfiles profiles{this, mProfileBox.get(), mProfiles, mAddProfile, mDeleteProfile, &mGuard};
//   dialog_profiles_bind(profiles, mWorking.get(), [this] { LoadControls(); Redraw(); });
//   dialog_profiles_sync(profiles, *mWorking);                   // after every change
#pragma once

#include <QComboBox>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "tools/common/com_profile_box.h"
#include "tools/kit/com_dialog_guard.h"

class QDialog;
class QEvent;
class QObject;
class QWidget;
class TQLNColorButton;
class TSpinEditGauge;

// The spin's value held to its range.
double dialog_spin_clamped(const TSpinEditGauge* spin);
// A 150 x 28 colour button at (x, y) with its caption.
TQLNColorButton* dialog_color_button(QWidget* parent, const char* caption, int32_t x, int32_t y);

// What a tool dialog does when it shows, for the keyboard: its Tab order, its focus marks and
// the focus on its first field (window_keyboard_on_show), and no button drawn as the
// platform's default one (it would look focused; Return is the key preview's).
void tool_dialog_keyboard_on_show(QDialog* dialog, QWidget* first);

// The key preview of a modal tool dialog, given every key press of the application:
// Escape in any of its controls rejects the dialog; Enter presses a focused button (OK,
// Apply, Cancel or an own button) and nothing else (a number typed into a spin still takes
// effect, an edit keeps it to itself). True when the key was taken.
bool tool_dialog_key(QDialog* dialog, QObject* watched, QEvent* event);
// The same for any window: Escape runs on_escape (a modeless window closes).
bool window_dialog_key(QWidget* window, QObject* watched, QEvent* event, const std::function<void()>& on_escape);

// "+": the profile name form below the box, starting at the selected entry. True on Save,
// with the position (-1 for a new profile) and the name.
bool profile_ask_name(QComboBox* box, cProfileBox& profiles, int32_t* position, std::string* name);
// "-": whether the selected profile may go and the user says Yes.
bool profile_ask_delete(QWidget* owner, cProfileBox& profiles);

// A dialog's profile box: the list's object, the drop-down list, "+", "-", and the
// dialog's guard; optionally stand-ins for the name form and the removal question (tests
// set them on the dialog): read at each press, and when they hold a function it answers
// instead of the user, true for Save or Yes.
struct rDialogProfiles {
  QWidget* owner;
  cProfileBox* box;
  QComboBox* combo;
  QPushButton* add;
  QPushButton* remove;
  bool* guard;
  const std::function<bool(int32_t& position, std::string& name)>* name_form = nullptr;
  const std::function<bool(const std::string& question)>* remove_question = nullptr;
};

// "+" and "-" of the box: profile_ask_name and profile_ask_delete, or the stand-ins.
bool dialog_profiles_ask_name(const rDialogProfiles& p, int32_t* position, std::string* name);
bool dialog_profiles_ask_delete(const rDialogProfiles& p);

// The list's names into the drop-down list, under the guard.
void dialog_profiles_fill(const rDialogProfiles& p);

// The selection rule on the working record, under the guard; "-" follows the selection.
template <class R>
void dialog_profiles_sync(const rDialogProfiles& p, const R& working) {
  cDialogGuard hold(p.guard);
  p.box->Sync(working);
  p.remove->setEnabled(p.box->DeleteEnabled());
}

// Wires the box: choosing an entry of the kind copies it into the working record and
// calls loaded (the dialog shows it); "+" and "-" ask, store or delete, save the list and
// give the box the focus. The working record must outlive the widgets. A dialog whose
// working record differs from what Apply stores (a shadow that is off, kept for its page)
// passes stored: "+" and "-" then store and compare that form.
template <class R>
void dialog_profiles_bind(const rDialogProfiles& p, R* working, std::function<void()> loaded,
                          std::type_identity_t<std::function<const R&()>> stored = nullptr) {
  p.box->on_refill = [p] {
    p.combo->clear();
    for (const std::string& name : p.box->Names()) p.combo->addItem(QString::fromStdString(name));
  };
  p.box->on_select = [p](int32_t index) {
    p.combo->setCurrentIndex(index);
    p.remove->setEnabled(p.box->DeleteEnabled());
  };
  QObject::connect(p.combo, &QComboBox::currentIndexChanged, p.owner, [p, working, loaded](int index) {
    if (*p.guard || p.box->Guarded()) return;
    if (p.box->Choose(index, *working)) loaded();
    p.remove->setEnabled(p.box->DeleteEnabled());
  });
  QObject::connect(p.add, &QPushButton::clicked, p.owner, [p, working, stored] {
    int32_t position = 0;
    std::string name;
    if (!dialog_profiles_ask_name(p, &position, &name)) return;
    {
      cDialogGuard hold(p.guard);
      p.box->Store(position, name, stored ? stored() : *working);
    }
    p.remove->setEnabled(p.box->DeleteEnabled());
    p.combo->setFocus();
  });
  QObject::connect(p.remove, &QPushButton::clicked, p.owner, [p, working, stored] {
    if (!dialog_profiles_ask_delete(p)) return;
    {
      cDialogGuard hold(p.guard);
      p.box->Delete(stored ? stored() : *working);
    }
    p.remove->setEnabled(p.box->DeleteEnabled());
    p.combo->setFocus();
  });
}
