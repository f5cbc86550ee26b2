/*
 * The dialog edits one name and hands it back, with two optional choices, through pointers the
 * caller owns. Build creates the controls, each text change runs UpdateApply to decide whether the
 * button is enabled, and Apply stores the choices, checks for an existing target and closes with
 * OK. The name is written last, so a cancelled dialog leaves it alone.
 */
#include "library/panels/form_add_vlib.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_text.h"
#include "library/model/com_library_rules.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t cnNameFormWidth = 380;

}  // namespace

// The heading is composed twice because the base class is constructed before mHeadingText exists.
// The options are copied, but the bytes they point to and name are not, so these must outlive the
// form. A null name starts the edit empty and discards the answer.
TFormAddVLib::TFormAddVLib(QWidget* owner, const rLibraryNameOptions& options, std::string* name)
    : TLibraryDialog(owner, "..\\edit_addlib.png", options.rename ? options.heading : "Adding To " + options.heading),
      mOptions(options),
      mName(name),
      mOriginal(name ? *name : std::string()),
      mHeadingText(options.rename ? options.heading : "Adding To " + options.heading) {
  mAsk = [](const rMessageBoxOptions& box) { return message_box(box); };
  Build();
}

TFormAddVLib::~TFormAddVLib() = default;

void TFormAddVLib::Build() {
  QFrame* panel = Body();
  auto* body = new QVBoxLayout(panel);
  body->setContentsMargins(12, 10, 12, 10);
  body->setSpacing(6);
  mLabel = new QLabel(mOptions.rename ? "Rename To:" : "Library Item Name:", panel);
  body->addWidget(mLabel);
  mEdit = new QLineEdit(panel);
  // The name is the item's file name: its bytes cross through the file-name codec.
  mEdit->setText(qstring_from_file_name(mOriginal));
  mLabel->setBuddy(mEdit);
  body->addWidget(mEdit);

  auto* pair = new QHBoxLayout();
  mBranch = new QRadioButton("Branch", panel);
  mElements = new QRadioButton("Elements", panel);
  pair->addWidget(mBranch);
  pair->addWidget(mElements);
  pair->addStretch(1);
  body->addLayout(pair);
  // This also guards the dereferences below: a shown pair means branch is not null. A byte of 1
  // selects Elements and every other value selects Branch, so a 7 would be stored back as 0.
  const bool pair_shown = !mOptions.rename && mOptions.branch;
  mBranch->setVisible(pair_shown);
  mElements->setVisible(pair_shown);
  if (pair_shown) {
    mElements->setChecked(*mOptions.branch == 1);
    mBranch->setChecked(*mOptions.branch != 1);
  }

  const std::string add_to = mOptions.rename ? std::string() : library_add_to_caption(mOptions.sub_folder);
  mAddTo = new QCheckBox(qstring_from_file_name(add_to), panel);
  mAddTo->setVisible(!add_to.empty());
  mAddTo->setChecked(mOptions.add_to_sub && *mOptions.add_to_sub != 0);
  body->addWidget(mAddTo);
  body->addStretch(1);

  // ButtonRow fills in mApply and mCancel, so it must run before the connections and UpdateApply
  // use them.
  body->addLayout(ButtonRow(mOptions.rename ? "Rename" : "Add", mApply, mCancel));
  setFixedWidth(cnNameFormWidth);

  // Connected only after the edit got its first text, so the signal cannot reach UpdateApply while
  // mApply is null. The call at the end of Build sets the button's first state instead.
  connect(mEdit, &QLineEdit::textChanged, this, [this] { UpdateApply(); });
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  WatchKeys();
  UpdateApply();
}

void TFormAddVLib::UpdateApply() {
  const std::string edited = file_name_from_qstring(mEdit->text());
  mApply->setEnabled(mOptions.rename ? library_rename_enabled(mOriginal, edited) : library_name_acceptable(edited));
}

void TFormAddVLib::Apply() {
  // Apply is public and can be called without a click, so the rule is checked again here.
  UpdateApply();
  if (!mApply->isEnabled()) return;
  const std::string name = trim(file_name_from_qstring(mEdit->text()));
  // isVisibleTo asks whether the box was hidden explicitly, not whether the form is on screen. A
  // hidden control leaves the caller's byte as it was.
  if (mAddTo->isVisibleTo(this) && mOptions.add_to_sub) *mOptions.add_to_sub = mAddTo->isChecked() ? 1 : 0;
  if (mBranch->isVisibleTo(this) && mOptions.branch) *mOptions.branch = mElements->isChecked() ? 1 : 0;
  // The choice bytes are already written here and stay so even when the overwrite is declined. A
  // hidden "Add To" box means the target follows the byte the caller gave.
  if (!mOptions.rename && mOptions.add_to_sub) {
    const std::string target =
        library_target_file(mOptions.root, mOptions.sub_folder, *mOptions.add_to_sub != 0, name, mOptions.extension);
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
  if (mName) *mName = name;
  done(DLG_RESULT_OK);
}

void TFormAddVLib::showEvent(QShowEvent* event) {
  TLibraryDialog::showEvent(event);
  // Placed on every show, then the whole name is selected so that typing replaces it.
  window_move_onscreen(this, mOptions.left, mOptions.top);
  mEdit->setFocus(Qt::OtherFocusReason);
  mEdit->selectAll();
}

// Enter in the edit runs the button while it is enabled.
bool TFormAddVLib::EnterIn(QObject* watched) {
  if (watched != mEdit) return false;
  if (mApply->isEnabled()) Apply();
  return true;
}

bool library_name_ask(QWidget* owner, const rLibraryNameOptions& options, std::string& name) {
  // Declared before the form, so it lasts until the form has been destroyed.
  cShellBusy busy;
  TFormAddVLib form(owner, options, &name);
  return form.exec() == DLG_RESULT_OK;
}
