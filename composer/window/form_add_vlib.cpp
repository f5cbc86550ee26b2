/*
 * Asks for the name of a library item in a modal dialog, either to add an item or to rename one.
 * Build lays out the widgets from the options and connects them, and UpdateApply enables the
 * button whenever the text changes. Apply writes the choices back through the caller's pointers,
 * asks before overwriting, and ends the dialog with DLG_RESULT_OK. Enter and Escape are caught in
 * an event filter on the child widgets, with keyPressEvent handling keys that reach the dialog
 * itself.
 */
#include "composer/window/form_add_vlib.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "composer/model/com_library_rules.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t cnNameFormWidth = 380;

}  // namespace

// A null name gives an empty starting text. mOriginal keeps its own copy because a rename is
// judged against the old name while the edit changes.
TFormAddVLib::TFormAddVLib(QWidget* owner, const rLibraryNameOptions& options, std::string* name)
    : QDialog(owner), mOptions(options), mName(name), mOriginal(name ? *name : std::string()) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(qstring_from_text(gAppTitle));
  mAsk = [](const rMessageBoxOptions& box) { return message_box(box); };
  Build();
}

TFormAddVLib::~TFormAddVLib() = default;

void TFormAddVLib::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  mHeading = new TQLNHeading(this);
  mHeading->setFixedHeight(32);
  mHeading->SetFullHeight(true);
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(10);
  mHeading->SetFontStyle(1);
  mHeading->SetIcon("..\\edit_addlib.png");
  mHeadingText = mOptions.rename ? mOptions.heading : "Adding To " + mOptions.heading;
  mHeading->SetCaptionText(mHeadingText);
  layout->addWidget(mHeading);

  mBody = new QFrame(this);
  mBody->setAutoFillBackground(true);
  auto* body = new QVBoxLayout(mBody);
  body->setContentsMargins(12, 10, 12, 10);
  body->setSpacing(6);
  mLabel = new QLabel(mOptions.rename ? "Rename To:" : "Library Item Name:", mBody);
  body->addWidget(mLabel);
  mEdit = new QLineEdit(mBody);
  mEdit->setText(qstring_from_text(mOriginal));
  mLabel->setBuddy(mEdit);
  body->addWidget(mEdit);

  auto* pair = new QHBoxLayout();
  mBranch = new QRadioButton("Branch", mBody);
  mElements = new QRadioButton("Elements", mBody);
  pair->addWidget(mBranch);
  pair->addWidget(mElements);
  pair->addStretch(1);
  body->addLayout(pair);
  // The pair needs a place to store its answer, so a null branch hides it. The hidden buttons
  // still exist, which is why Apply tests their visibility before writing.
  const bool pair_shown = !mOptions.rename && mOptions.branch;
  mBranch->setVisible(pair_shown);
  mElements->setVisible(pair_shown);
  if (pair_shown) {
    // A stored 1 selects Elements, and any other value selects Branch.
    mElements->setChecked(*mOptions.branch == 1);
    mBranch->setChecked(*mOptions.branch != 1);
  }

  // An empty caption hides the check box, which is how a rename gets none.
  const std::string add_to = mOptions.rename ? std::string() : library_add_to_caption(mOptions.sub_folder);
  mAddTo = new QCheckBox(qstring_from_text(add_to), mBody);
  mAddTo->setVisible(!add_to.empty());
  mAddTo->setChecked(mOptions.add_to_sub && *mOptions.add_to_sub != 0);
  body->addWidget(mAddTo);
  body->addStretch(1);
  layout->addWidget(mBody, 1);

  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(8, 0, 8, 8);
  bottom->addStretch(1);
  mApply = new QPushButton(mOptions.rename ? "Rename" : "Add", mBody);
  mCancel = new QPushButton("Cancel", mBody);
  for (QPushButton* button : {mApply, mCancel}) {
    // An auto-default button would react to Enter on its own in a QDialog; here the event filter
    // decides what Enter does.
    button->setAutoDefault(false);
    button->setFixedSize(75, 25);
    bottom->addWidget(button);
  }
  body->addLayout(bottom);
  setFixedWidth(cnNameFormWidth);

  connect(mEdit, &QLineEdit::textChanged, this, [this] { UpdateApply(); });
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { done(DLG_RESULT_CANCEL); });
  // findChildren returns only widgets that exist by now, so this has to follow the creation of the
  // last one. A child added later would miss the Enter and Escape handling.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The text was set before textChanged was connected, so the button's first state has to be
  // worked out here.
  UpdateApply();
}

void TFormAddVLib::UpdateApply() {
  const std::string edited = text_from_qstring(mEdit->text());
  mApply->setEnabled(mOptions.rename ? library_rename_enabled(mOriginal, edited) : library_name_acceptable(edited));
}

void TFormAddVLib::Apply() {
  UpdateApply();
  // The state is worked out afresh and tested again, so a call that doesn't come from a click
  // can't get past a disabled button.
  if (!mApply->isEnabled()) return;
  const std::string name = trim(text_from_qstring(mEdit->text()));
  // isVisibleTo(this) asks whether the widget would show along with the dialog, so the answer
  // doesn't depend on the dialog being on screen. A hidden choice leaves the caller's value alone.
  // The write comes before the overwrite check because the target file is worked out from
  // *add_to_sub.
  if (mAddTo->isVisibleTo(this) && mOptions.add_to_sub) *mOptions.add_to_sub = mAddTo->isChecked() ? 1 : 0;
  if (mBranch->isVisibleTo(this) && mOptions.branch) *mOptions.branch = mElements->isChecked() ? 1 : 0;
  if (!mOptions.rename && mOptions.add_to_sub) {
    const std::string target =
        library_target_file(mOptions.root, mOptions.sub_folder, *mOptions.add_to_sub != 0, name, mOptions.extension);
    // The question comes up only when the target is already there. Any answer but Yes returns with
    // the dialog still open and the caller's name unchanged, so another name can be tried.
    if (library_entry_present(target) &&
        mAsk({.kind = 3,
              .title = "Overwrite ?",
              .text = library_overwrite_text(name),
              .buttons = DLG_BIT_YES | DLG_BIT_NO,
              .width = 400,
              .height = 210,
              .owner_form = this,
              .default_result = DLG_RESULT_NO}) != DLG_RESULT_YES)
      return;
  }
  // This is the only write to the caller's name, so cancelling leaves it as it was.
  if (mName) *mName = name;
  done(DLG_RESULT_OK);
}

void TFormAddVLib::showEvent(QShowEvent* event) {
  // Colours are read from the globals at each show instead of once in Build.
  widget_set_background(mBody, gUIColorPanel);
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, true);
  QDialog::showEvent(event);
  window_move_onscreen(this, mOptions.left, mOptions.top);
  window_show_focus_marks(this);
  mEdit->setFocus(Qt::OtherFocusReason);
  // With the whole name selected, typing replaces the suggestion at once.
  mEdit->selectAll();
}

void TFormAddVLib::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own Escape handling would end with its Rejected code; done() returns the program's
    // cancel result instead.
    done(DLG_RESULT_CANCEL);
    return;
  }
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

bool TFormAddVLib::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      done(DLG_RESULT_CANCEL);
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter in the edit runs the button; elsewhere it presses the focused button only.
      if (watched == mEdit) {
        if (mApply->isEnabled()) Apply();
        // Enter is swallowed even while the button is disabled, so it never falls through to the
        // dialog.
        return true;
      }
      dialog_enter_pressed(*this, key, nullptr);
      // The key counts as handled whatever dialog_enter_pressed answers, which keeps it from the
      // focused child.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The name is both the starting text and the result. Anything but DLG_RESULT_OK answers false, and
// the name is then unchanged.
bool library_name_ask(QWidget* owner, const rLibraryNameOptions& options, std::string& name) {
  cShellBusy busy;
  TFormAddVLib form(owner, options, &name);
  return form.exec() == DLG_RESULT_OK;
}
