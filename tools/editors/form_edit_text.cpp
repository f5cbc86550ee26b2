/*
 * Runs the modal window in which a stored single-line text is edited as several lines, and
 * supplies the base for the placed tools' editors. A concrete class's constructor calls Build and
 * sets the text page before FillMemo, since filling needs both the memo and the page. Keys come to
 * HandleKey through an event filter on the controls or through the window's own keyPressEvent. The
 * window closes through done() with 1 or 2. mPage is only a pointer, so the page must outlive the
 * window.
 */
#include "tools/editors/form_edit_text.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/text/zef_stored_text.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t cnPlainWidth = 420, cnPlainHeight = 300;

}  // namespace

std::string edit_text_caption() {
  const std::string suffix = title_suffix();
  return suffix.empty() ? gAppTitle : gAppTitle + ", " + suffix;
}

TFormEditTextBase::TFormEditTextBase(QWidget* owner, int32_t x, int32_t y, bool centred, bool keep_on_top)
    : QDialog(owner), mX(x), mY(y), mCentred(centred), mPage(&cStoredTextPage::System()) {
  Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (keep_on_top) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(qstring_from_text(edit_text_caption()));
}

TFormEditTextBase::~TFormEditTextBase() = default;

// Called from a concrete class's constructor, because in the base constructor the virtual
// AddAboveMemo and AddBelowMemo would still resolve to the empty base versions. mMemo is null
// while AddAboveMemo runs and set when AddBelowMemo runs, so only the latter can connect to the
// memo.
void TFormEditTextBase::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  mHeading = new TQLNHeading(this);
  mHeading->setFixedHeight(32);
  mHeading->SetIcon("..\\menu_snedit1.png");
  mHeading->SetCaptionText("Annotation Text");
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(11);
  mHeading->SetFontStyle(1);
  mHeading->SetFullHeight(true);
  layout->addWidget(mHeading);

  mBody = new QFrame(this);
  mBody->setAutoFillBackground(true);
  mBodyLayout = new QVBoxLayout(mBody);
  mBodyLayout->setContentsMargins(10, 8, 10, 8);
  mBodyLayout->setSpacing(6);
  AddAboveMemo(mBodyLayout);
  mMemo = new QTextEdit(mBody);
  mMemo->setAcceptRichText(false);
  mMemo->setLineWrapMode(QTextEdit::NoWrap);
  mMemo->setTabChangesFocus(true);
  mBodyLayout->addWidget(mMemo, 1);
  AddBelowMemo(mBodyLayout);
  layout->addWidget(mBody, 1);

  mBottom = new QFrame(this);
  mBottom->setFixedHeight(46);
  auto* bottom = new QHBoxLayout(mBottom);
  bottom->setContentsMargins(8, 8, 8, 8);
  bottom->addStretch(1);
  mApply = new QPushButton(QStringLiteral("Apply (F2)"), mBottom);
  mCancel = new QPushButton(QStringLiteral("Cancel"), mBottom);
  for (QPushButton* button : {mApply, mCancel}) {
    button->setAutoDefault(false);
    button->setMinimumSize(90, 25);
    bottom->addWidget(button);
  }
  layout->addWidget(mBottom);

  // The key filter below goes on after the subclasses' controls exist; the recursive search also
  // finds the memo's viewport. A control added after Build would not be watched.
  connect(mApply, &QPushButton::clicked, this, [this] { ApplyClicked(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { done(2); });
  // The window sees the keys before any of its controls.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

std::string TFormEditTextBase::MemoText() const {
  // Joined before it is stored: a run of characters the page lacks may not be cut at a line.
  return stored_from_qstring(mMemo->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('|')), *mPage);
}

// Setting the text fires textChanged, so a subclass that stores on each change has to hold that
// back while filling.
void TFormEditTextBase::FillMemo(const std::string& text) {
  // Split after reading: a "|" byte may be the trail of a double-byte character.
  mMemo->setPlainText(qstring_from_stored(text, *mPage).replace(QLatin1Char('|'), QLatin1Char('\n')));
  mMemo->moveCursor(QTextCursor::Start);
}

// QDialog's own reject would answer 0; the title bar's close button comes through here as well and
// so gives 2, like Cancel.
void TFormEditTextBase::reject() { done(2); }

void TFormEditTextBase::ShiftEnterInMemo() { mMemo->textCursor().insertBlock(); }

void TFormEditTextBase::showEvent(QShowEvent* event) {
  widget_set_background(mBody, gUIColorPanel);
  widget_set_background(mBottom, gUIColorPanel);
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, true);
  QDialog::showEvent(event);
  // Placed on show, when the size is settled: a 560 by 520 window centred on (800, 600) asks for
  // its corner at (520, 340).
  if (mCentred)
    window_move_onscreen(this, mX - width() / 2, mY - height() / 2);
  else
    window_move_onscreen(this, mX, mY);
  window_show_focus_marks(this);
  mMemo->setFocus(Qt::OtherFocusReason);
}

// True means the key is used up and goes no further; false lets the watched control or QDialog
// handle it.
bool TFormEditTextBase::HandleKey(QObject* watched, QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Escape:
      done(2);
      return true;
    case Qt::Key_F2:
      if (!mApplyOnF2) return false;
      ApplyClicked();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The viewport counts as the memo, since the filter is on both and either may be the watched
      // object.
      if (watched == mMemo || watched == mMemo->viewport()) {
        // The memo makes the line break itself, with or without Ctrl.
        if (key->modifiers() & Qt::ShiftModifier)
          ShiftEnterInMemo();
        else
          mMemo->textCursor().insertBlock();
        // The break went in through a copy of the memo's cursor, which does not scroll the view by
        // itself.
        mMemo->ensureCursorVisible();
        return true;
      }
      // Elsewhere Enter reaches no control; a focused button is pressed.
      dialog_enter_pressed(*this, key, nullptr);
      return true;
    default:
      return false;
  }
}

// Return and Escape are used up by HandleKey, so QDialog's default-button handling does not see
// them.
void TFormEditTextBase::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(this, event)) return;
  QDialog::keyPressEvent(event);
}

// Focus loss is only observed: the event still goes on to the memo after MemoLeft.
bool TFormEditTextBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(watched, static_cast<QKeyEvent*>(event))) return true;
  if (event->type() == QEvent::FocusOut && watched == mMemo) MemoLeft();
  return QDialog::eventFilter(watched, event);
}

// ---- the plain editor ----

TFormEditText::TFormEditText(QWidget* owner, int32_t x, int32_t y, std::string* text, bool keep_on_top,
                             const cStoredTextPage& page)
    : TFormEditTextBase(owner, x, y, false, keep_on_top), mText(text), mInitial(text ? *text : std::string()) {
  // The page comes before FillMemo, which decodes the text with it; the system page would misread
  // texts of other locales.
  SetTextPage(page);
  Build();
  resize(cnPlainWidth, cnPlainHeight);
  FillMemo(mInitial);
}

TFormEditText::~TFormEditText() = default;

void TFormEditText::ApplyClicked() {
  if (!mText) return;
  *mText = MemoText();
  done(1);
}
