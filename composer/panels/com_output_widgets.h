// The widgets the composer's two output panels, "Save As Image" and "Send To", are made
// of: pages, fields, memos, buttons, the name-kind and format radio rows, check boxes that
// turn a setting round, and the incremental-name page. The panels differ in the naming they
// edit and the names of their controls; everything else is made and bound here once.
//
//   rIncrementalPage incremental;
//   incremental.Build(page, {"incrtoBaseFN", ...}, 6);
//   incremental.Bind(window, [] { return fields_or_nothing(); }, [window] { window->UpdateSendToName(); });
//   incremental.Show(fields);   // under the panel's update guard
//
// UI thread only.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "composer/panels/com_output_panel.h"

class QLineEdit;
class QObject;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class TQLNButton;
class TQLNCheckBox;
class TSpinEditGauge;
struct rCaptureCommons;

inline constexpr int32_t cnOutputPageWidth = 232;
inline constexpr int32_t cnOutputFieldWidth = 214;

// Every text of these panels is (a part of) a file name: it crosses through the file-name
// codec.
QString output_shown_name(const std::string& name);
std::string output_typed_name(const QString& text);

TQLNCheckBox* output_check(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width,
                           bool radio = false);
QLineEdit* output_edit(QWidget* parent, const char* name, int32_t x, int32_t y, int32_t width);
// A read-only memo that shows one name, wrapped anywhere (a path has few spaces).
QPlainTextEdit* output_memo(QWidget* parent, const char* name, int32_t y);
TQLNButton* output_button(QWidget* parent, const char* name, const char* caption, int32_t x, int32_t y, int32_t width);
// A tab's page: a white body at least width x height in a scroll box, scrolled in a
// narrower panel.
QWidget* output_page(QTabWidget* tabs, const char* name, const char* caption, int32_t height,
                     int32_t width = cnOutputPageWidth);
// The spin's value as the integer a setting takes: truncated toward zero.
int32_t output_spin_integer(const TSpinEditGauge* spin);

// The radio rows, named in their order ("Incremental", "Direct", "Auto"; the formats in
// the order of cnOutputFormatCaptions).
using tOutputKindRadios = std::array<TQLNCheckBox*, cnOutputKindRadios>;
using tOutputFormatRadios = std::array<TQLNCheckBox*, cnOutputFormatRadios>;
tOutputKindRadios output_kind_radios(QWidget* page, const std::array<const char*, cnOutputKindRadios>& names, int32_t y);
tOutputFormatRadios output_format_radios(QWidget* page, const std::array<const char*, cnOutputFormatRadios>& names,
                                         int32_t y);
// Each radio's click, while updating is off and there are settings: the chosen radio
// clicked again stays chosen (show puts the row back), another one is chosen (choose with
// its index).
void output_bind_radios(std::span<TQLNCheckBox* const> radios, const bool& updating, std::function<void()> show,
                        std::function<void(int32_t)> choose);
// Checks exactly the radio at index shown, with updating set meanwhile.
void output_show_radio(std::span<TQLNCheckBox* const> radios, bool& updating, int32_t shown);

// A check box that turns a setting round and shows the new value (its negation when
// inverse) with updating set; then after, when given. Nothing while updating or without
// settings.
void output_bind_toggle(TQLNCheckBox* box, bool& updating, bool rCaptureCommons::*field, bool inverse,
                        std::function<void()> after = {});

// The incremental parts of a naming, wherever the naming keeps them.
struct rIncrementalFields {
  std::string* base = nullptr;
  int32_t* count = nullptr;
  bool* digits_used = nullptr;
  int32_t* digits = nullptr;
  bool* suffix_used = nullptr;
  std::string* suffix = nullptr;
  bool* date_used = nullptr;
};

// The incremental page's controls from "Base Filename" down to the preview memo.
struct rIncrementalPage {
  struct rNames {
    const char *base, *count, *use_digits, *digits, *use_suffix, *suffix, *use_date, *preview;
  };
  QLineEdit *base = nullptr, *suffix = nullptr;
  TSpinEditGauge *count = nullptr, *digits = nullptr;
  TQLNCheckBox *use_digits = nullptr, *use_suffix = nullptr, *use_date = nullptr;
  QPlainTextEdit* preview = nullptr;

  // Places the controls from y = top down (the preview ends 340 px below it).
  void Build(QWidget* page, const rNames& names, int32_t top);
  // The texts stored right-trimmed, the spins truncated (not clamped), the boxes by their
  // state; then rebuild. fields answers nothing while the panel updates or has no settings.
  void Bind(QObject* context, std::function<std::optional<rIncrementalFields>()> fields, std::function<void()> rebuild);
  // Writes the fields into the controls; the caller holds the update guard.
  void Show(const rIncrementalFields& fields);
};
