/*
 * Turns key presses and profile questions into plain answers for a dialog's own code. Keys run
 * from tool_dialog_key into window_dialog_key, whose result tells the caller whether the event
 * ends there. The profile functions check that the box has something to act on, ask through a form
 * or a supplied function, and report the answer without changing the list.
 */
#include "tools/kit/com_tool_dialog_frame.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/form_add_profile.h"

double dialog_spin_clamped(const TSpinEditGauge* spin) {
  const double value = spin->Value();
  return value < spin->Minimum() ? spin->Minimum() : value > spin->Maximum() ? spin->Maximum() : value;
}

TQLNColorButton* dialog_color_button(QWidget* parent, const char* caption, int32_t x, int32_t y) {
  auto* button = new TQLNColorButton(parent);
  button->SetButtonText(caption);
  button->setGeometry(x, y, 150, 28);
  return button;
}

bool window_dialog_key(QWidget* window, QObject* watched, QEvent* event, const std::function<void()>& on_escape) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // Keys meant for another window, such as a form opened over this one, pass through untouched.
  if (widget->window() != window) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Escape) {
    on_escape();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // A focused button presses; a spin takes the number typed; elsewhere nothing.
    if (dialog_button_return(widget, static_cast<QKeyEvent*>(event))) return true;
    // The key is taken before the spin sees it, so the typed text has to be turned into a value
    // here.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) spin->interpretText();
    return true;
  }
  return false;
}

void tool_dialog_keyboard_on_show(QDialog* dialog, QWidget* first) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) button->setAutoDefault(false);
  window_keyboard_on_show(dialog, first);
}

bool tool_dialog_key(QDialog* dialog, QObject* watched, QEvent* event) {
  return window_dialog_key(dialog, watched, event, [dialog] { dialog->reject(); });
}

bool profile_ask_name(QComboBox* box, cProfileBox& profiles, int32_t* position, std::string* name) {
  if (!profiles.List()) return false;
  *position = profiles.Position();
  const QPoint at = box->mapToGlobal(QPoint(5, box->height() + 10));
  // The form has no parent, so its place is given in screen coordinates: 5 pixels in and 10 below
  // the combo box.
  TFormAddProfile form(nullptr, at.x(), at.y(), profiles.List(), position, name);
  return form.exec() == 1;
}

bool profile_ask_delete(QWidget* owner, cProfileBox& profiles) {
  if (!profiles.DeleteEnabled() || !profiles.Victim()) return false;
  return message_box({.kind = 3,
                      .title = "Question",
                      .text = profiles.DeleteQuestion(),
                      .buttons = DLG_BIT_YES | DLG_BIT_NO,
                      .owner_form = owner,
                      .position = PLACE_CENTER,
                      .default_result = DLG_RESULT_YES}) == DLG_RESULT_YES;
}

bool dialog_profiles_ask_name(const rDialogProfiles& p, int32_t* position, std::string* name) {
  // Two tests are needed: the pointer may be null, and the function it points to may still be
  // empty.
  if (!p.name_form || !*p.name_form) return profile_ask_name(p.combo, *p.box, position, name);
  if (!p.box->List()) return false;
  *position = p.box->Position();
  return (*p.name_form)(*position, *name);
}

bool dialog_profiles_ask_delete(const rDialogProfiles& p) {
  if (!p.remove_question || !*p.remove_question) return profile_ask_delete(p.owner, *p.box);
  if (!p.box->DeleteEnabled() || !p.box->Victim()) return false;
  return (*p.remove_question)(p.box->DeleteQuestion());
}

void dialog_profiles_fill(const rDialogProfiles& p) {
  // Clearing and refilling the combo box moves its current index; without the guard the index
  // handler would copy a profile into the working record.
  cDialogGuard hold(p.guard);
  if (p.box->on_refill) p.box->on_refill();
}
