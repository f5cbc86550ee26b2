/*
 * Makes each widget with the page as its Qt parent, sets it up and places it in the page's own
 * coordinates. The parent deletes the widget, so callers keep the returned pointer only to use it
 * and must not delete it.
 */
#include "tools/kit/com_dialog_widgets.h"

#include <QLabel>

#include "controls/widgets/qln_checkbox.h"
#include "platform/zef_platform_spin_gauge.h"

TQLNButton* dialog_button(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width, int32_t height,
                          TButtonType type) {
  auto* button = new TQLNButton(parent);
  button->SetButtonText(caption);
  button->SetButtonType(type);
  button->setGeometry(x, y, width, height);
  button->SetTabStop(true);
  return button;
}

TQLNCheckBox* dialog_check(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width, bool radio) {
  auto* box = new TQLNCheckBox(parent);
  box->SetCaption(caption);
  box->SetIsRadio(radio);
  box->setGeometry(x, y, width, 22);
  return box;
}

QLabel* dialog_label(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t width) {
  // The text is read as UTF-8, so captions beyond ASCII must be stored that way in the source.
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(x, y, width, 20);
  return label;
}

// Can also be applied to a spin that exists already, as it leaves the position and size alone.
void dialog_spin_form(TSpinEditGauge* spin, const rSpinForm& form) {
  spin->SetDecimals(form.decimals);
  spin->SetStep(form.step);
  spin->SetRange(form.minimum, form.maximum);
}

TSpinEditGauge* dialog_spin(QWidget* parent, int32_t x, int32_t y, const rSpinForm& form) {
  auto* spin = new TSpinEditGauge(parent);
  dialog_spin_form(spin, form);
  spin->setGeometry(x, y, 110, 28);
  return spin;
}
