// The small widgets the tool dialogs place on their pages, made alike: check boxes and
// radios, labels, and spin edits with their range, decimals and step.
//
//   auto* use = dialog_check(page, "Use Blur", 12, 130, 140);
//   auto* radius = dialog_spin(page, 12, 188, {"", true, 2, 0.2, 0.1, 99});
#pragma once

#include <cstdint>

#include "controls/widgets/qln_button.h"
#include "tools/kit/com_tool_dialog_rules.h"

class QLabel;
class QWidget;
class TQLNCheckBox;
class TSpinEditGauge;

// The program's push button at (x, y) with its TabStop on: only a button that takes the
// focus is pressed by the mouse (and reached with Tab and Enter), so every form's button
// is made here.
TQLNButton* dialog_button(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width,
                          int32_t height = 28, TButtonType type = BTN_GLASS);

TQLNCheckBox* dialog_check(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width, bool radio = false);
QLabel* dialog_label(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t width);
// 110 x 28 at (x, y) with the form's decimals, step and range.
TSpinEditGauge* dialog_spin(QWidget* parent, int32_t x, int32_t y, const rSpinForm& form);
// Applies a form to a spin (decimals first, so the range keeps its fractions).
void dialog_spin_form(TSpinEditGauge* spin, const rSpinForm& form);
