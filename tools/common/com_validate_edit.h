// TValidateEdit: a one-line input that takes only the characters of its value type, reads
// and writes its text as numbers, times or dates, can pad with leading zeros, checks a
// range when the user leaves it, and can show a drop-down of preset texts instead.
//
//   auto* edit = new TValidateEdit(panel);
//   edit->SetValEditTyp(VALEDIT_DOUBLE);
//   edit->SetRange(0.01, 10);
//   edit->SetValidateMessage(false);
//   edit->SetText("100");
//   edit->on_valid_exit = [&] { use(edit->AsDouble()); };
//
// An edit and a combo box fill the control, one of them visible. Each change is filtered
// (com_validate_rules) until the text holds, before the inner edit shows it, the caret
// kept. Leaving with a text the rules reject puts the focus back once, by a queued call; a
// second edit that loses the focus to that call does not take it back, so two rejecting
// edits never pass it to and fro.
// Readers answer 0 when the type is not theirs; writers store whatever the type.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/com_validate_rules.h"

class QComboBox;
class QLineEdit;
class QValidator;

class TValidateEdit : public QWidget {
public:
  explicit TValidateEdit(QWidget* parent = nullptr);
  ~TValidateEdit() override;

  std::function<void()> on_change;      // after a change was filtered
  std::function<void()> on_valid_exit;  // the user left with an accepted text
  std::function<void()> on_exit;        // after on_valid_exit

  uint8_t ValEditTyp() const { return mType; }
  // A new type takes its characters; a text they do not allow becomes "0".
  void SetValEditTyp(uint8_t type);
  int32_t DecimalPlaces() const { return mDecimals; }
  void SetDecimalPlaces(int32_t decimals);  // below 0: ignored
  double MinValue() const { return mMin; }
  double MaxValue() const { return mMax; }
  void SetRange(double min_value, double max_value);
  void SetValidate(bool on) { mValidate = on; }
  void SetValidateMessage(bool on) { mValidateMessage = on; }
  bool LeadingZeros() const { return mLeadingZeros; }
  void SetLeadingZeros(bool on);  // pads at once
  int32_t MaxLength() const { return mMaxLength; }
  void SetMaxLength(int32_t length);
  bool ShowFilter() const { return mShowFilter; }
  void SetShowFilter(bool on);
  // The combo box's items: selects the item equal to the text, else the first.
  void SetFilter(std::vector<std::string> items);
  const std::vector<std::string>& Filter() const { return mFilter; }
  int32_t FilterIndex() const;
  void SetFilterIndex(int32_t index);
  void SetEditColor(uint32_t argb);
  void SetReadOnly(bool on);

  // The text of the visible control (the combo box's while the filter list shows).
  std::string Text() const;
  // Sets both inner texts, then clears the selection of the visible one.
  void SetText(const std::string& text);
  bool IsValid() const;
  void SetFocusInside();

  double AsDouble() const;
  double AsExponent() const;
  int32_t AsInteger() const;
  uint32_t AsHex() const;
  uint64_t AsBinary() const;
  double AsTime() const;  // fraction of a day
  double AsDate() const;  // days since 1899-12-30

  void SetDouble(double value);
  void SetExponent(double value);
  void SetInteger(int64_t value);
  void SetHex(uint32_t value);
  void SetBinary(uint64_t value);
  void SetTime(double day_fraction);
  void SetDate(double days);

  QLineEdit* Edit() const { return mEdit; }
  QComboBox* Combo() const { return mCombo; }

  QSize sizeHint() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // Filters a new text of the edit or of the combo box in place; true when it changed.
  bool FilterText(QString& text, bool from_combo) const;
  void Changed();
  void ApplyLeadingZeros();
  void SetEditText(const std::string& text);  // the edit alone
  void SetBothTexts(const std::string& text);
  std::string EditText() const;
  void Leave();
  double ReadValue() const;

  QLineEdit* mEdit = nullptr;
  QComboBox* mCombo = nullptr;
  rValidateChars mChars;
  uint8_t mType = VALEDIT_STRING;
  int32_t mDecimals = 2;
  double mMin = 0;
  double mMax = 1;
  bool mValidate = true;
  bool mValidateMessage = true;
  bool mLeadingZeros = false;
  bool mShowFilter = false;
  int32_t mMaxLength = 0;
  std::vector<std::string> mFilter;
  bool mRefocusQueued = false;
  QValidator* mComboHook = nullptr;  // set again when the combo box gets a new inner edit
};
