/*
 * Turns numbers between their stored form and what a spin edit and a slider show, and keeps the
 * two controls in step. The free functions do the arithmetic without widgets. A user's move of one
 * control sets the other while mUpdating is raised, so the echoed signal returns at once, and then
 * reports the row's slot to the delayed apply, which later runs Apply. Apply reads the element,
 * writes only a real change and shows the result again. A refused text goes another way: Enter or
 * leaving the field brings the stored number back.
 */
#include "designer/pages/edit_obj_number.h"

#include <QColor>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <string>

#include "designer/pages/edit_obj_kit.h"
#include "views/com_tool_attrs.h"

namespace {

// The spin edit of a row: the kind's decimals shown, while a typed fraction of a whole-number
// kind is kept until it applies (150.7 % applies as 150 % for a truncated kind). A text with
// the locale's group separator is refused, never read as a larger number: the field is
// marked red and its tool tip says what it takes, until the user types again.
class TPageSpinEdit : public QDoubleSpinBox {
public:
  explicit TPageSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { Mark(Refused(text)); });
  }
  void SetShownDecimals(int32_t decimals) { mShownDecimals = decimals; }
  // The last text the user typed was refused (the mark stays until the next one).
  bool Refusing() const { return mMarked; }
  void ShowRefusal() { QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this); }

protected:
  // Group separators are taken out because Refused would otherwise turn down the edit's own text:
  // in English 1234 is written "1234", not "1,234".
  QString textFromValue(double value) const override {
    return locale().toString(value, 'f', mShownDecimals).remove(locale().groupSeparator());
  }
  QValidator::State validate(QString& text, int& pos) const override {
    // Intermediate lets the text stay in the field, where Invalid would swallow the keystroke and
    // textEdited would not come to mark it.
    if (Refused(text)) return QValidator::Intermediate;
    return QDoubleSpinBox::validate(text, pos);
  }
  void fixup(QString& text) const override {
    // The platform's fixup drops group separators, which made "4,5" 45.
    if (Refused(text)) return;
    QDoubleSpinBox::fixup(text);
  }

private:
  bool Refused(const QString& text) const {
    const QString point = locale().decimalPoint(), group = locale().groupSeparator();
    return page_number_separator_refused(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())),
                                         point.isEmpty() ? u'.' : char16_t(point.at(0).unicode()),
                                         group.isEmpty() ? u',' : char16_t(group.at(0).unicode()));
  }
  void Mark(bool refused) {
    // Without this return a second refused keystroke would save the red palette as mPlain, and the
    // field would stay red afterwards.
    if (refused == mMarked) return;
    mMarked = refused;
    if (refused) {
      mPlain = palette();
      QPalette marked = mPlain;
      marked.setColor(QPalette::Base, QColor(255, 228, 228));
      marked.setColor(QPalette::Text, QColor(160, 0, 0));
      setPalette(marked);
      const QString point = locale().decimalPoint();
      setToolTip(QString::fromStdString(page_number_expected(minimum(), maximum(), mShownDecimals,
                                                             point.isEmpty() ? '.' : char(point.at(0).toLatin1()))));
    } else {
      setPalette(mPlain);
      setToolTip(QString());
    }
  }

  int32_t mShownDecimals = 0;
  bool mMarked = false;
  QPalette mPlain;
};

// Halves to even: the process keeps the default rounding mode.
double round_even(double number) { return std::nearbyint(number); }

// Rounds to a number of decimals by scaling: 4.26 at one decimal goes 42.6, 43, 4.3. If the
// scaling overflows to infinity, the number comes back as it was.
double at_decimals(double number, int32_t decimals) {
  const double factor = std::pow(10.0, decimals);
  const double scaled = number * factor;
  return std::isfinite(scaled) ? round_even(scaled) / factor : number;
}

bool same_number(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

}  // namespace

// Where both separators are the same character nothing is refused, since the check would turn down
// the decimal point too.
bool page_number_separator_refused(std::u16string_view typed, char16_t decimal_point, char16_t group_separator) {
  return group_separator != decimal_point && typed.find(group_separator) != std::u16string_view::npos;
}

std::string page_number_expected(double minimum, double maximum, int32_t decimals, char decimal_point) {
  const auto whole = [](double number) { return std::to_string(int64_t(std::trunc(number))); };
  if (decimals <= 0) return "A whole number from " + whole(minimum) + " to " + whole(maximum);
  return "A number from " + whole(minimum) + " to " + whole(maximum) + ", with \"" + std::string(1, decimal_point) +
         "\" before its decimals, as 4" + std::string(1, decimal_point) + "5";
}

double page_number_held(double number, double minimum, double maximum) {
  // NaN is caught first: clamp only compares, a comparison with NaN is false, and NaN would pass
  // through. The limits must be in order, as clamp requires.
  if (std::isnan(number)) return minimum;
  return std::clamp(number, minimum, maximum);
}

// A typed 150.7 gives 151 for WHOLE_ROUND and 150 for WHOLE_TRUNC. The number is held again after
// that step, because rounding can go past a limit that has a fraction.
double page_number_typed(const rPageNumberKind& kind, double typed) {
  double number = page_number_held(typed, kind.minimum, kind.maximum);
  if (kind.whole == WHOLE_ROUND) number = round_even(number);
  if (kind.whole == WHOLE_TRUNC) number = std::trunc(number);
  return at_decimals(page_number_held(number, kind.minimum, kind.maximum), kind.decimals);
}

// Rounds even for WHOLE_TRUNC: a stored 11.5 shows 12, while a typed 11.5 applies as 11. Typing 12
// over it matches the shown number, so page_number_to_store keeps 11.5.
double page_number_shown(const rPageNumberKind& kind, double stored) {
  double number = page_number_held(stored * kind.scale, kind.minimum, kind.maximum);
  if (kind.whole != WHOLE_KEEP) number = round_even(number);
  return at_decimals(page_number_held(number, kind.minimum, kind.maximum), kind.decimals);
}

// Held before the cast, so a huge number or NaN cannot overflow the int. Where the spin edit goes
// past the slider, the slider rests at its end: 1200 with a slider maximum of 100 gives 100.
int32_t page_slider_position(const rPageNumberKind& kind, double shown) {
  return int32_t(page_number_held(round_even(shown), kind.minimum, double(kind.slider_maximum)));
}

double page_number_to_store(const rPageNumberKind& kind, double stored, double typed) {
  const double number = page_number_typed(kind, typed);
  // Returns the stored number itself, so that Apply finds no change. With the scale 255 and 0.33
  // stored, a typed 85 differs from the shown 84 and gives 85 / 255, about 0.3333.
  if (same_number(number, page_number_shown(kind, stored))) return stored;
  return number / kind.scale;
}

// ---- the row ----

TPageNumberRow::TPageNumberRow(QWidget* parent, cDelayedApply& delayed, int32_t& updating,
                               const rPageNumberKind& kind, const char* spin_name, const char* slider_name)
    : QObject(parent), mDelayed(delayed), mUpdating(updating) {
  mSpin = new TPageSpinEdit(parent);
  mSpin->setObjectName(QString::fromLatin1(spin_name));
  mSpin->setKeyboardTracking(true);
  mSpin->setAccelerated(true);
  mSpin->installEventFilter(this);
  if (slider_name) {
    mSlider = new QSlider(Qt::Horizontal, parent);
    mSlider->setObjectName(QString::fromLatin1(slider_name));
    mSlider->setTickPosition(QSlider::TicksBelow);
  }
  SetKind(kind);
  // The slot exists before the signals are connected, since SpinChanged and SliderMoved report
  // their moves under mSlot.
  mSlot = mDelayed.AddSlot([this] { return Apply(); });
  QObject::connect(mSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) { SpinChanged(value); });
  QObject::connect(mSpin, &QAbstractSpinBox::editingFinished, this, [this] {
    if (mUpdating == 0) RefuseTyped();
  });
  if (mSlider) QObject::connect(mSlider, &QSlider::valueChanged, this, [this](int position) { SliderMoved(position); });
}

void TPageNumberRow::Place(int32_t x, int32_t y, int32_t width, int32_t slider_x, int32_t slider_y,
                           int32_t slider_width) {
  mSpin->setGeometry(x, y, width, 24);
  if (mSlider) mSlider->setGeometry(slider_x, slider_y, slider_width, 26);
}

void TPageNumberRow::SetKind(const rPageNumberKind& kind) {
  // A narrower range makes the controls move their values and signal; the guard keeps that from
  // counting as a user's move.
  cPageUpdating updating(mUpdating);
  mKind = kind;
  auto* spin = static_cast<TPageSpinEdit*>(mSpin);
  spin->SetShownDecimals(kind.decimals);
  // A whole-number kind keeps a typed fraction until it applies (truncated or rounded then).
  spin->setDecimals(kind.whole == WHOLE_KEEP ? kind.decimals : 2);
  // The spin box rounds its limits to the decimals in force, so the decimals are set before the
  // range.
  spin->setRange(kind.minimum, kind.maximum);
  spin->setSingleStep(kind.step);
  spin->setSuffix(QString::fromLatin1(kind.suffix));
  if (!mSlider) return;
  mSlider->setRange(int(kind.minimum), kind.slider_maximum);
  mSlider->setTickInterval(kind.tick);
  mSlider->setSingleStep(1);
  mSlider->setPageStep(std::max(1, kind.tick));
}

void TPageNumberRow::Show() {
  if (!stored) return;
  double number = 0;
  {
    // The lock covers the read alone and is gone before the controls move and OnMoved runs.
    cToolRootLock lock(root ? root() : nullptr);
    number = stored();
  }
  ShowNumber(page_number_shown(mKind, number));
}

void TPageNumberRow::ShowNumber(double shown) {
  {
    cPageUpdating updating(mUpdating);
    mSpin->setValue(shown);
    if (mSlider) mSlider->setValue(page_slider_position(mKind, shown));
  }
  if (OnMoved) OnMoved();
}

double TPageNumberRow::Value() const { return mSpin->value(); }

double TPageNumberRow::ToStore() const {
  return stored ? page_number_to_store(mKind, stored(), Value()) : page_number_typed(mKind, Value());
}

void TPageNumberRow::SpinChanged(double value) {
  if (mUpdating > 0) return;
  {
    // Under the guard the slider's own signal is dropped; otherwise a slider stopped at its end
    // would write that end back into the spin edit.
    cPageUpdating updating(mUpdating);
    if (mSlider) mSlider->setValue(page_slider_position(mKind, value));
  }
  if (OnMoved) OnMoved();
  mDelayed.Changed(mSlot);
}

void TPageNumberRow::SliderMoved(int position) {
  if (mUpdating > 0) return;
  {
    cPageUpdating updating(mUpdating);
    mSpin->setValue(double(position));
  }
  if (OnMoved) OnMoved();
  mDelayed.Changed(mSlot);
}

void TPageNumberRow::EnterPressed() {
  if (mUpdating > 0) return;
  if (RefuseTyped()) return;
  // The text as typed becomes the number first (keyboard tracking leaves an unfinished one).
  mSpin->interpretText();
  mDelayed.ApplyNow(mSlot);
}

bool TPageNumberRow::RefuseTyped() {
  auto* spin = static_cast<TPageSpinEdit*>(mSpin);
  if (!spin->Refusing()) return false;
  // The field goes back to what the element holds; whatever is pending then changes nothing.
  Show();
  // Show changed the number but not the mark, so the tool tip still holds the words to be shown.
  spin->ShowRefusal();
  return true;
}

void TPageNumberRow::SetEnabled(bool enabled) {
  mSpin->setEnabled(enabled);
  if (mSlider) mSlider->setEnabled(enabled);
}

bool TPageNumberRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mSpin && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      EnterPressed();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool TPageNumberRow::Apply() {
  if (mUpdating > 0 || !stored || !store) return false;
  const double old = stored();
  const double number = page_number_to_store(mKind, old, Value());
  // NaN never equals itself: without the second test a stored NaN that nobody changed would be
  // stored again on each apply.
  const bool changed = !(number == old || (std::isnan(number) && std::isnan(old)));
  if (changed) store(number);
  // The spin edit shows what the element holds now (a truncated zoom, a rounded size).
  ShowNumber(page_number_shown(mKind, changed ? number : old));
  return changed;
}
