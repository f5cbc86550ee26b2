/*
 * Wraps a line edit and a combo box, stacked in the same rectangle, into one typed input field. A
 * change to either inner text first runs through a validator hook that strips what the value type
 * forbids, and then reaches on_change. When the focus leaves the control, the event filter starts
 * the exit check, which gathers text, value and range, lets the rules decide, and either runs the
 * exit callbacks or queues a call that takes the focus back. The allowed characters are derived
 * from the type and must be replaced together with it. One file-wide pointer marks the edit that
 * is currently regaining the focus.
 */
#include "tools/common/com_validate_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QTime>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The edit whose queued call is taking the focus back: another edit losing the focus to
// it does not reject in turn.
QPointer<TValidateEdit> sValidateRefocusing;

// Day 0 of the numbers that AsDate and SetDate exchange: 1900-01-01 is day 2, and earlier dates
// are negative.
const QDate cnValidateDateBase(1899, 12, 30);

// The first character of the format that is neither a letter nor a blank.
char format_separator(const QString& format, char fallback) {
  // "HH:mm" gives ':' and "dd.MM.yyyy" gives '.'. Characters outside ASCII are passed over,
  // because the result has to fit one char.
  for (QChar c : format)
    if (!c.isLetter() && !c.isSpace() && c.unicode() < 128) return char(c.unicode());
  return fallback;
}

QString locale_time_format() { return QLocale::system().timeFormat(QLocale::ShortFormat); }
QString locale_date_format() { return QLocale::system().dateFormat(QLocale::ShortFormat); }

std::u32string to_u32(const QString& text) {
  const QList<uint> points = text.toUcs4();
  return std::u32string(points.begin(), points.end());
}

QString from_u32(const std::u32string& text) { return QString::fromUcs4(text.data(), qsizetype(text.size())); }

// The inner edits' hook into every change (typing, a paste, a drop, setText, undo): the
// text is filtered before the edit lays it out or announces it, so a long paste is laid
// out once, filtered, instead of once as pasted and again as filtered. The caret stays
// where the change left it, or goes to the end of a text that got shorter.
class cValidateEditHook final : public QValidator {
public:
  cValidateEditHook(QObject* parent, std::function<bool(QString&)> filter)
      : QValidator(parent), mFilter(std::move(filter)) {}
  State validate(QString& input, int& pos) const override {
    // The minimum keeps the caret inside a shortened text: "12a" with the caret at 3 becomes "12"
    // with the caret at 2.
    if (mFilter(input)) pos = std::min(pos, int(input.size()));
    // Always acceptable: the filter has made it so, and the exit checks the rest.
    return Acceptable;
  }

private:
  std::function<bool(QString&)> mFilter;
};

}  // namespace

TValidateEdit::TValidateEdit(QWidget* parent) : QWidget(parent) {
  mEdit = new QLineEdit(this);
  mCombo = new QComboBox(this);
  mCombo->setEditable(true);
  mCombo->setInsertPolicy(QComboBox::NoInsert);
  mCombo->hide();
  mChars = validate_chars(mType);
  // Called for its side effect: a length of 0 lifts the inner edits' built-in limit.
  SetMaxLength(0);
  setFocusProxy(mEdit);
  // Focus events go to the inner widgets and not to this one, so leaving the control can be
  // noticed only by filtering theirs.
  for (QWidget* inner : {static_cast<QWidget*>(mEdit), static_cast<QWidget*>(mCombo)}) inner->installEventFilter(this);
  if (mCombo->lineEdit()) mCombo->lineEdit()->installEventFilter(this);
  mEdit->setValidator(new cValidateEditHook(this, [this](QString& text) { return FilterText(text, false); }));
  // Kept in a member because the validator sits on the combo box's inner edit and has to be set
  // again when that edit is replaced.
  mComboHook = new cValidateEditHook(this, [this](QString& text) { return FilterText(text, true); });
  mCombo->setValidator(mComboHook);
  // These signals also fire for texts set by the program, so a writer that changes both inner
  // texts can run on_change twice.
  connect(mEdit, &QLineEdit::textChanged, this, [this] { Changed(); });
  connect(mCombo, &QComboBox::currentTextChanged, this, [this] { Changed(); });
  resize(sizeHint());
}

TValidateEdit::~TValidateEdit() = default;

QSize TValidateEdit::sizeHint() const {
  const QSize inner = mEdit->sizeHint();
  return {121, std::max(21, inner.height())};
}

void TValidateEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  mEdit->setGeometry(rect());
  mCombo->setGeometry(rect());
}

void TValidateEdit::SetValEditTyp(uint8_t type) {
  mType = type;
  // The type and its characters must be in place before the text is replaced, as the hook filters
  // the new "0" by them. Switching "102" to VALEDIT_BIN, for example, finds the 2 forbidden and
  // leaves "0".
  mChars = validate_chars(type, format_separator(locale_time_format(), ':'), format_separator(locale_date_format(), '.'));
  if (!validate_text_valid(to_u32(mEdit->text()), mChars)) SetEditText("0");
}

void TValidateEdit::SetDecimalPlaces(int32_t decimals) {
  if (decimals >= 0) mDecimals = decimals;
}

void TValidateEdit::SetRange(double min_value, double max_value) {
  // The text present now is not checked against the new limits; they count at the next exit, both
  // ends included.
  mMin = min_value;
  mMax = max_value;
}

void TValidateEdit::SetLeadingZeros(bool on) {
  mLeadingZeros = on;
  // Padding needs a maximum length, so set that first: SetMaxLength itself does not pad.
  ApplyLeadingZeros();
}

void TValidateEdit::SetMaxLength(int32_t length) {
  mMaxLength = std::max(0, length);
  // 0 is no limit (the inner edits would otherwise stop at 32767 characters).
  const int limit = mMaxLength > 0 ? mMaxLength : std::numeric_limits<int>::max();
  // Qt cuts a text that is already longer than the new limit.
  mEdit->setMaxLength(limit);
  if (mCombo->lineEdit()) mCombo->lineEdit()->setMaxLength(limit);
}

void TValidateEdit::SetShowFilter(bool on) {
  // No text is copied between the two widgets here, so Text() answers from the other one after the
  // switch.
  mShowFilter = on;
  mCombo->setVisible(on);
  mEdit->setVisible(!on);
  setFocusProxy(on ? static_cast<QWidget*>(mCombo) : static_cast<QWidget*>(mEdit));
}

void TValidateEdit::SetFilter(std::vector<std::string> items) {
  // Sorted by bytes, so "10" comes before "9". FilterIndex and SetFilterIndex count in this order,
  // not in the caller's.
  std::sort(items.begin(), items.end());
  mFilter = std::move(items);
  // Both texts are read before clear(), which empties the combo box. The blocker keeps the refill
  // from running on_change.
  const std::string text = Text();
  const QSignalBlocker block(mCombo);
  const QString kept = mCombo->currentText();
  mCombo->clear();
  for (const std::string& item : mFilter) mCombo->addItem(QString::fromStdString(item));
  const auto found = std::find(mFilter.begin(), mFilter.end(), text);
  if (found != mFilter.end())
    mCombo->setCurrentIndex(int(found - mFilter.begin()));
  else if (!mFilter.empty())
    mCombo->setCurrentIndex(0);
  else
    mCombo->setEditText(kept);
}

int32_t TValidateEdit::FilterIndex() const { return mCombo->currentIndex(); }
void TValidateEdit::SetFilterIndex(int32_t index) { mCombo->setCurrentIndex(index); }

void TValidateEdit::SetEditColor(uint32_t argb) {
  for (QWidget* inner : {static_cast<QWidget*>(mEdit), static_cast<QWidget*>(mCombo)}) {
    QPalette palette = inner->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(argb));
    inner->setPalette(palette);
  }
}

void TValidateEdit::SetReadOnly(bool on) {
  mEdit->setReadOnly(on);
  // Read-only, the combo box is a plain drop-down list.
  const QString text = mCombo->currentText();
  // Turning editing off deletes the combo box's inner edit and turning it on makes a new one, so
  // what was attached to the old edit is attached again below. The saved text goes in last, to
  // pass through the hook.
  mCombo->setEditable(!on);
  if (!on) {
    mCombo->setInsertPolicy(QComboBox::NoInsert);
    mCombo->lineEdit()->installEventFilter(this);
    mCombo->setValidator(mComboHook);  // the new inner edit needs the hook again
    mCombo->setEditText(text);
  }
}

std::string TValidateEdit::EditText() const { return mEdit->text().toStdString(); }

std::string TValidateEdit::Text() const {
  return (mShowFilter ? mCombo->currentText() : mEdit->text()).toStdString();
}

void TValidateEdit::SetEditText(const std::string& text) { mEdit->setText(QString::fromStdString(text)); }

void TValidateEdit::SetBothTexts(const std::string& text) {
  // A combo box that is not editable can show only its items: a text that is none of them gives
  // index -1 and clears the selection.
  const QString value = QString::fromStdString(text);
  mEdit->setText(value);
  if (mCombo->isEditable())
    mCombo->setEditText(value);
  else
    mCombo->setCurrentIndex(mCombo->findText(value));
}

void TValidateEdit::SetText(const std::string& text) {
  SetBothTexts(text);
  if (mShowFilter) {
    if (mCombo->lineEdit()) mCombo->lineEdit()->deselect();
  } else {
    mEdit->deselect();
  }
}

bool TValidateEdit::IsValid() const { return validate_is_valid(Text(), mType, mChars, mShowFilter, mFilter); }

void TValidateEdit::SetFocusInside() {
  if (mShowFilter)
    mCombo->setFocus();
  else
    mEdit->setFocus();
}

bool TValidateEdit::FilterText(QString& text, bool from_combo) const {
  // A filter item shown in the combo box stays as it is.
  if (from_combo && mShowFilter && std::find(mFilter.begin(), mFilter.end(), text.toStdString()) != mFilter.end())
    return false;
  // A type that allows everything loses no characters here; the pass just repairs broken
  // surrogates.
  if (mChars.all) {
    // Through code points, which puts U+FFFD for a lone surrogate.
    QString filtered = from_u32(validate_filter(to_u32(text), mType, mChars));
    if (filtered == text) return false;
    text = std::move(filtered);
    return true;
  }
  // The usual path looks at the UTF-16 units in place, so a clean text costs no conversion and no
  // new QString.
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
  const std::u16string kept = validate_filter(units, mType, mChars);
  if (kept.size() == units.size()) return false;  // the filter only takes characters away
  text = QString(reinterpret_cast<const QChar*>(kept.data()), qsizetype(kept.size()));
  return true;
}

void TValidateEdit::Changed() {
  if (on_change) on_change();
}

void TValidateEdit::ApplyLeadingZeros() {
  // With a maximum length of 4, "7" becomes "0007". Only the inner edit is padded, not the combo
  // box.
  if (!mLeadingZeros || mMaxLength <= 0) return;
  SetEditText(validate_leading_zeros(EditText(), mMaxLength));
}

double TValidateEdit::AsDouble() const { return mType == VALEDIT_DOUBLE ? validate_read_double(Text()) : 0; }
double TValidateEdit::AsExponent() const { return mType == VALEDIT_EXPONENT ? validate_read_double(Text()) : 0; }
int32_t TValidateEdit::AsInteger() const { return mType == VALEDIT_LONGINT ? validate_read_integer(Text()) : 0; }
uint32_t TValidateEdit::AsHex() const {
  if (mType != VALEDIT_HEX) return 0;
  QString text = mEdit->text().toUpper();
  return validate_read_hex(text.toStdString());
}
uint64_t TValidateEdit::AsBinary() const { return mType == VALEDIT_BIN ? validate_read_binary(EditText()) : 0; }

double TValidateEdit::AsTime() const {
  if (mType != VALEDIT_TIME) return 0;
  const QTime time = QLocale::system().toTime(QString::fromStdString(Text()), locale_time_format());
  // 06:00 is 21600000 ms of 86400000, so 0.25. Midnight and an unreadable text both give 0.
  return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0;
}

double TValidateEdit::AsDate() const {
  if (mType != VALEDIT_DATE) return 0;
  const QDate date = QLocale::system().toDate(QString::fromStdString(Text()), locale_date_format());
  return date.isValid() ? double(cnValidateDateBase.daysTo(date)) : 0;
}

void TValidateEdit::SetDouble(double value) {
  // With the default two decimals, 2.5 is written as "2.50".
  SetBothTexts(validate_write_double(value, mDecimals));
  ApplyLeadingZeros();
}

void TValidateEdit::SetExponent(double value) {
  SetEditText(validate_write_exponent(value, mDecimals));
  ApplyLeadingZeros();
}

void TValidateEdit::SetInteger(int64_t value) {
  SetEditText(validate_write_integer(value));
  ApplyLeadingZeros();
}

void TValidateEdit::SetHex(uint32_t value) {
  SetEditText(validate_write_hex(value));
  ApplyLeadingZeros();
}

void TValidateEdit::SetBinary(uint64_t value) {
  SetEditText(validate_write_binary(value));
  ApplyLeadingZeros();
}

void TValidateEdit::SetTime(double day_fraction) {
  if (!std::isfinite(day_fraction)) day_fraction = 0;
  // Whole days are dropped, also below zero: 1.25 and -0.75 both leave 0.25, which is 06:00.
  const double fraction = day_fraction - std::floor(day_fraction);
  // A fraction just under 1 can round up to 86400000 ms, and the remainder turns that into
  // midnight.
  const QTime time = QTime(0, 0).addMSecs(int(std::lround(fraction * 86400000.0)) % 86400000);
  SetBothTexts(QLocale::system().toString(time, locale_time_format()).toStdString());
}

void TValidateEdit::SetDate(double days) {
  // The bound keeps the cast and the date arithmetic in range; anything beyond it, and NaN, is
  // written as day 0.
  if (!std::isfinite(days) || std::fabs(days) > 4e6) days = 0;
  const QDate date = cnValidateDateBase.addDays(qint64(std::floor(days)));
  SetBothTexts(QLocale::system().toString(date, locale_date_format()).toStdString());
}

double TValidateEdit::ReadValue() const {
  switch (mType) {
    // Binary values above 2^53 lose their low bits in the double, so the range check is
    // approximate there.
    case VALEDIT_BIN: return double(AsBinary());
    case VALEDIT_DOUBLE: return AsDouble();
    case VALEDIT_EXPONENT: return AsExponent();
    case VALEDIT_HEX: return double(AsHex());
    case VALEDIT_LONGINT: return AsInteger();
    case VALEDIT_TIME: return AsTime();
    case VALEDIT_DATE: return AsDate();
    default: return 0;
  }
}

void TValidateEdit::Leave() {
  rValidateExitInput input;
  input.type = mType;
  input.valid = IsValid();
  input.validate = mValidate;
  input.validate_message = mValidateMessage;
  input.show_filter = mShowFilter;
  // Taken from the combo box even while it is hidden; validate_exit counts it only when the filter
  // list shows.
  input.filter_item = std::find(mFilter.begin(), mFilter.end(), mCombo->currentText().toStdString()) != mFilter.end();
  input.blank = mEdit->text().trimmed().isEmpty();
  input.value = ReadValue();
  input.min_value = mMin;
  input.max_value = mMax;
  // A value of 0 is not written back, because it may also mean that the text could not be read,
  // and rewriting would turn such a text into midnight or the base date.
  if (input.valid && mValidate) {
    // A time or a date is written back in the locale's form.
    if (mType == VALEDIT_TIME && input.value != 0) SetTime(input.value);
    if (mType == VALEDIT_DATE && input.value != 0) SetDate(input.value);
  }
  const rValidateExit exit = validate_exit(input);
  // This can go with a rejection: a blank text with a range of 1 to 10 becomes "0", and the focus
  // still returns, as 0 lies below 1.
  if (exit.write_zero) SetEditText("0");
  if (exit.accept) {
    if (on_valid_exit) on_valid_exit();
    if (on_exit) on_exit();
    return;
  }
  // One pending call is enough, however often the focus is lost before it runs.
  if (mRefocusQueued) return;
  mRefocusQueued = true;
  QPointer<TValidateEdit> self(this);
  // The focus is still changing hands while FocusOut is handled, so taking it back waits for the
  // event loop.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->mRefocusQueued = false;
    // setFocus delivers the other edit's FocusOut before it returns, so the mark has to stand just
    // around this call. Left set, it would keep other edits from checking their exit.
    sValidateRefocusing = self;
    self->SetFocusInside();
    sValidateRefocusing = nullptr;
  });
}

bool TValidateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto* focus = static_cast<QFocusEvent*>(event);
    const Qt::FocusReason reason = focus->reason();
    // Qt has already recorded the new focus widget when FocusOut arrives. Null means that no
    // widget of the program took the focus, which counts as an exit unless the reason excludes it.
    QWidget* next = QApplication::focusWidget();
    (void)watched;
    // A pop-up, another window or a move inside the control is no exit; nor is losing the
    // focus to another edit that takes it back.
    const bool inside = next && (next == this || isAncestorOf(next));
    const bool other_refocus = sValidateRefocusing && sValidateRefocusing != this;
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !inside && !other_refocus)
      Leave();
  }
  // The event is passed on after the check, so the inner widget still handles its own focus loss.
  return QWidget::eventFilter(watched, event);
}
