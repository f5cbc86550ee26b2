/*
 * Builds the controls of the output pages at fixed positions and ties them to the settings.
 * Control goes from a click or an edit through a handler into a setting, and then to a callback
 * that refreshes what depends on it. The radio and toggle handlers share the caller's updating
 * flag, which is set while code changes a box so that the change is not taken for a click. The
 * incremental page instead asks a callback for its fields at each change. Its controls must be
 * built before they are bound or shown.
 */
#include "composer/panels/com_output_widgets.h"

#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>

#include <cmath>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"

QString output_shown_name(const std::string& name) { return qstring_from_file_name(name); }

std::string output_typed_name(const QString& text) { return file_name_from_qstring(text); }

TQLNCheckBox* output_check(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width,
                           bool radio) {
  TQLNCheckBox* box = dialog_check(parent, caption, x, y, width, radio);
  box->setObjectName(name);
  return box;
}

QLineEdit* output_edit(QWidget* parent, const char* name, int32_t x, int32_t y, int32_t width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, 26);
  return edit;
}

QPlainTextEdit* output_memo(QWidget* parent, const char* name, int32_t y) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  // A preview of names: nothing to do there for the keyboard.
  memo->setFocusPolicy(Qt::NoFocus);
  // A long path may have no spaces, so lines may break at any character instead of running out of
  // view.
  memo->setWordWrapMode(QTextOption::WrapAnywhere);
  memo->setGeometry(8, y, cnOutputFieldWidth, 66);
  return memo;
}

TQLNButton* output_button(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width) {
  TQLNButton* button = dialog_button(parent, caption, x, y, width, 26);
  button->setObjectName(name);
  return button;
}

// Returns the body on which the caller places controls, not the scroll area that becomes the tab.
// Both are made without a parent: setWidget gives the body to the scroll area, and addTab gives
// the scroll area to the tabs.
QWidget* output_page(QTabWidget* tabs, const char* name, const char* caption, int32_t height, int32_t width) {
  auto* scroll = new QScrollArea();
  scroll->setObjectName(name);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page is no Tab stop of its own (Tab goes to its controls; the wheel scrolls it).
  scroll->setFocusPolicy(Qt::ClickFocus);
  auto* body = new QWidget();
  // With setWidgetResizable below, the body grows to fill a larger tab but never shrinks under
  // this size; a smaller tab scrolls instead. The controls have fixed positions, so the height
  // must cover the lowest one.
  body->setMinimumSize(width, height);
  // A plain child widget doesn't paint its own background by default, so the white set below needs
  // this to show.
  body->setAutoFillBackground(true);
  QPalette ground = body->palette();
  ground.setColor(QPalette::Window, Qt::white);
  body->setPalette(ground);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  tabs->addTab(scroll, qstring_from_text(caption));
  return body;
}

// Cuts toward zero instead of rounding: 3.9 gives 3.
int32_t output_spin_integer(const TSpinEditGauge* spin) { return int32_t(std::trunc(spin->Value())); }

tOutputKindRadios output_kind_radios(QWidget* page, const std::array<const char*, cnOutputKindRadios>& names, int32_t y) {
  constexpr const char* captions[cnOutputKindRadios] = {"Incremental", "Direct", "Auto"};
  // Each radio starts 2 pixels after the one before ends: 8 + 92 = 100, then 102; 102 + 64 = 166,
  // then 168.
  constexpr int32_t left[cnOutputKindRadios] = {8, 102, 168}, width[cnOutputKindRadios] = {92, 64, 56};
  tOutputKindRadios radios{};
  for (size_t i = 0; i < radios.size(); ++i) radios[i] = output_check(page, names[i], captions[i], left[i], y, width[i], true);
  return radios;
}

tOutputFormatRadios output_format_radios(QWidget* page, const std::array<const char*, cnOutputFormatRadios>& names,
                                         int32_t y) {
  tOutputFormatRadios radios{};
  // Two columns, filled row by row: radio 2 is at x 8 and radio 3 at x 112, both 24 below y.
  for (int32_t i = 0; i < cnOutputFormatRadios; ++i)
    radios[size_t(i)] =
        output_check(page, names[size_t(i)], cnOutputFormatCaptions[i], 8 + (i % 2) * 104, y + (i / 2) * 24, 100, true);
  return radios;
}

// The handlers keep a reference to updating, so the flag must outlive the radios. show and choose
// are copied into each handler.
void output_bind_radios(std::span<TQLNCheckBox* const> radios, const bool& updating, std::function<void()> show,
                        std::function<void(int32_t)> choose) {
  for (size_t i = 0; i < radios.size(); ++i)
    radios[i]->OnClick = [&updating, show, choose, i](TQLNCheckBox* box) {
      if (updating || !gCaptureCommons) return;
      // Clicking the radio that is already on turns it off. show then has to put the marks back,
      // and choose is not called because the choice is unchanged.
      if (!box->Checked()) return show();
      choose(int32_t(i));
    };
}

// Marks the radio at index shown and clears the others; an index outside the span, such as -1,
// clears them all. The guard puts back the flag's earlier value, so a call made while updating is
// already true leaves it true.
void output_show_radio(std::span<TQLNCheckBox* const> radios, bool& updating, int32_t shown) {
  QScopedValueRollback<bool> guard(updating, true);
  for (size_t i = 0; i < radios.size(); ++i) radios[i]->SetChecked(int32_t(i) == shown);
}

// The setting is flipped and the box then made to follow it, so the box's own state after the
// click is not read. With inverse the box shows the opposite: a setting going from false to true
// leaves the box unchecked. updating is held by reference and must outlive the box.
void output_bind_toggle(TQLNCheckBox* box, bool& updating, bool rCaptureCommons::*field, bool inverse,
                        std::function<void()> after) {
  box->OnClick = [&updating, field, inverse, after = std::move(after)](TQLNCheckBox* sender) {
    if (updating || !gCaptureCommons) return;
    bool& value = gCaptureCommons->*field;
    value = !value;
    {
      QScopedValueRollback<bool> guard(updating, true);
      sender->SetChecked(value != inverse);
    }
    // Runs once the guard has ended, so updating is back to its earlier value and the setting
    // already holds the new one.
    if (after) after();
  };
}

// ---- the incremental page ----

void rIncrementalPage::Build(QWidget* page, const rNames& names, int32_t top) {
  // Positions count from top. The preview is the lowest control: it starts at top + 274 and is 66
  // high, so the page needs a height of at least top + 340.
  dialog_label(page, "Base Filename", 8, top, cnOutputFieldWidth);
  base = output_edit(page, names.base, 8, top + 20, cnOutputFieldWidth);
  dialog_label(page, "Counter", 8, top + 52, cnOutputFieldWidth);
  count = dialog_spin(page, 8, top + 72, {"", true, 0, 1, 0, 999999999});
  count->setObjectName(names.count);
  use_digits = output_check(page, names.use_digits, "Digits", 8, top + 108, 100);
  digits = dialog_spin(page, 8, top + 132, {"", true, 0, 1, 1, cnCounterDigitsMax});
  digits->setObjectName(names.digits);
  use_suffix = output_check(page, names.use_suffix, "Suffix", 8, top + 168, 100);
  suffix = output_edit(page, names.suffix, 8, top + 192, cnOutputFieldWidth);
  use_date = output_check(page, names.use_date, "Date (_yyyy-mm-dd)", 8, top + 224, cnOutputFieldWidth);
  dialog_label(page, "Incremental Filename Preview", 8, top + 254, cnOutputFieldWidth);
  preview = output_memo(page, names.preview, top + 274);
  preview->setEnabled(false);
}

// fields is called at each change instead of once here, so its pointers need to be valid only
// during that handler. When it gives nothing, the change is dropped and rebuild is not called.
// context ends only the two text connections when it is destroyed; the spin and check handlers
// stay with their controls.
void rIncrementalPage::Bind(QObject* context, std::function<std::optional<rIncrementalFields>()> fields,
                            std::function<void()> rebuild) {
  auto text = [context, fields, rebuild](QLineEdit* edit, std::string* rIncrementalFields::*part) {
    QObject::connect(edit, &QLineEdit::textChanged, context, [fields, rebuild, part](const QString& typed) {
      const std::optional<rIncrementalFields> f = fields();
      // Trailing blanks are left out of the stored name but stay in the edit, so a space can still
      // be typed between two words.
      if (!f) return;
      *((*f).*part) = trim_right(output_typed_name(typed));
      rebuild();
    });
  };
  text(base, &rIncrementalFields::base);
  text(suffix, &rIncrementalFields::suffix);
  auto number = [fields, rebuild](TSpinEditGauge* spin, int32_t* rIncrementalFields::*part) {
    spin->OnChange = [fields, rebuild, part](TSpinEditGauge* sender) {
      const std::optional<rIncrementalFields> f = fields();
      if (!f) return;
      *((*f).*part) = output_spin_integer(sender);
      rebuild();
    };
  };
  number(count, &rIncrementalFields::count);
  number(digits, &rIncrementalFields::digits);
  auto flag = [fields, rebuild](TQLNCheckBox* box, bool* rIncrementalFields::*part) {
    box->OnClick = [fields, rebuild, part](TQLNCheckBox* sender) {
      const std::optional<rIncrementalFields> f = fields();
      if (!f) return;
      *((*f).*part) = sender->Checked();
      rebuild();
    };
  };
  flag(use_digits, &rIncrementalFields::digits_used);
  flag(use_suffix, &rIncrementalFields::suffix_used);
  flag(use_date, &rIncrementalFields::date_used);
}

// On a bound page, setText emits textChanged when the text differs, so the handler from Bind
// writes the field and calls rebuild in the middle of this function. A caller that doesn't want
// this can have its fields callback return nothing meanwhile. All seven pointers must be set, as
// none is tested.
void rIncrementalPage::Show(const rIncrementalFields& fields) {
  base->setText(output_shown_name(*fields.base));
  count->SetValue(*fields.count);
  use_digits->SetChecked(*fields.digits_used);
  digits->SetValue(*fields.digits);
  use_date->SetChecked(*fields.date_used);
  use_suffix->SetChecked(*fields.suffix_used);
  suffix->setText(output_shown_name(*fields.suffix));
}
