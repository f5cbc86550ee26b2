/*
 * Shows what a variable definition holds as one of three radio buttons plus a value field, and
 * writes the user's choice or typed text back. FormShow picks the element out of the entry, and
 * ShowContent turns its kind and stored value into button, field state and colour. Edits come back
 * through ApplyValue for the field and OptionChosen for the buttons; the latter changes the kind
 * and then runs ShowContent again. Filling the page needs the updating guard, because checking a
 * button in code emits the same signal as a click.
 */
#include "designer/pages/edit_obj_var.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_variable.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_var_create(iPageHost& host) { return std::make_unique<TEditObjVar>(host); }

TEditObjVar::TEditObjVar(iPageHost& host) : TEditObjBase(host, PAGE_VARIABLE) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjVar");
  resize(286, 144);
  auto* label = new QLabel("Variable Name", this);
  label->setGeometry(8, 11, 86, 18);
  mName = &AddNameField(this, "varName");
  mName->Edit()->setGeometry(96, 8, 182, mName->Edit()->sizeHint().height());

  mContent = new QGroupBox(" Variable Content ", this);
  mContent->setGeometry(8, 40, 270, 97);
  mOptValue = new QRadioButton("A Value", mContent);
  mOptValue->setObjectName("optValue");
  mOptValue->setGeometry(12, 21, 66, 20);
  mOptText = new QRadioButton("A Text", mContent);
  mOptText->setObjectName("optText");
  mOptText->setGeometry(80, 21, 70, 20);
  mValue = &AddValueField(mContent, "valY1", "okY1");
  mValue->Place(28, 43, 201);
  // Both callbacks look at mElement when they are called, not now: it is still null here and
  // FormShow replaces it for each entry shown.
  mValue->value = [this] { return mElement ? mElement->NumericSlot() : nullptr; };
  mValue->takes_text = [this] { return HoldsOwnValue(); };
  mValue->OnApply = [this](TPageValueField& field) { ApplyValue(field); };
  mOptCont = new QRadioButton("Container for the Result of Computation", mContent);
  mOptCont->setObjectName("optCont");
  mOptCont->setGeometry(12, 71, 252, 20);

  const std::pair<QRadioButton*, eOption> options[] = {
      {mOptValue, OPTION_VALUE}, {mOptText, OPTION_TEXT}, {mOptCont, OPTION_CONTAINER}};
  for (const auto& [button, option] : options)
    QObject::connect(button, &QRadioButton::toggled, this, [this, option = option](bool checked) {
      // A change of option emits toggled twice: going from "A Value" to "A Text" gives false for
      // the first and true for the second. Only the true one acts, so the element is converted
      // once.
      if (checked && !Updating()) OptionChosen(option);
    });
  // Tab runs name, options, value as they stand on the page.
  setTabOrder(mName->Edit(), mOptValue);
  setTabOrder(mOptValue, mOptText);
  setTabOrder(mOptText, mValue->Edit());
  setTabOrder(mValue->Edit(), mOptCont);
}

TEditObjVar::~TEditObjVar() = default;

void TEditObjVar::FormShow() {
  rDrawEntry* entry = Entry();
  // An entry of another kind leaves mElement null, on which the edit handlers return without
  // touching anything.
  mElement = entry && entry->kind == DK_VARIABLE ? variable_of_entry(entry) : nullptr;
  if (!mElement) return;
  mName->ShowText(entry->name);
  // The container and reference cases of ShowContent keep the field's text, so it is emptied here;
  // otherwise text of the element shown before would stay in it.
  mValue->ShowText("");
  cPageUpdating updating(UpdatingCount());
  ShowContent();
}

bool TEditObjVar::HoldsOwnValue() const {
  if (!mElement || !mElement->StoredValue()) return false;
  const uint8_t kind = mElement->StoredKind();
  return kind == VARIABLE_VALUE || kind == VARIABLE_TEXT;
}

// Passing null clears all three buttons. The toggled signals still go out, so the caller must hold
// a cPageUpdating or OptionChosen would rewrite the variable.
void TEditObjVar::CheckOnly(QRadioButton* chosen) {
  for (QRadioButton* option : {mOptValue, mOptText, mOptCont}) {
    // An exclusive button that is checked cannot be unchecked on its own.
    option->setAutoExclusive(false);
    option->setChecked(option == chosen);
    option->setAutoExclusive(true);
  }
}

void TEditObjVar::ShowContent() {
  // OptionChosen calls this with its own root lock still held, so the lock has to nest.
  cToolRootLock lock(Root());
  const rAValue* value = mElement->StoredValue();
  const uint8_t kind = mElement->Kind();
  QLineEdit* edit = mValue->Edit();
  if (kind == 2 && mElement->StoredKind() == VARIABLE_TEXT && value) {
    CheckOnly(mOptText);
    edit->setEnabled(true);
    mValue->ShowText(value->Text());
    mValue->SetColor(CLR_GREEN);
  } else if (kind == 1 && mElement->StoredKind() == VARIABLE_VALUE && value) {
    if (value->kind == VALUE_CONSTANT) {
      // The container: computations write it; the field keeps whatever it showed.
      CheckOnly(mOptCont);
      edit->setEnabled(false);
      mValue->ShowText(mValue->Text());
      mValue->SetColor(CLR_GRAY);
    } else {
      CheckOnly(mOptValue);
      edit->setEnabled(true);
      std::string text;
      value->AsText(text);
      mValue->ShowText(text);
      mValue->SetColor(value->valid ? CLR_GREEN : CLR_RED);
    }
  } else if (kind == 3) {
    CheckOnly(nullptr);
    edit->setEnabled(false);
    mValue->ShowText(mValue->Text());
    mValue->SetColor(CLR_GRAY);
  } else {
    CheckOnly(nullptr);
    // The edit stays enabled without a checked option, but ApplyValue still drops the input unless
    // HoldsOwnValue agrees.
    edit->setEnabled(true);
  }
}

void TEditObjVar::ApplyValue(TPageValueField& field) {
  if (!mElement || !HoldsOwnValue() || !field.Edit()->isEnabled()) return;
  if (mElement->StoredKind() == VARIABLE_TEXT) {
    // Copied before SetText replaces it, so that applying an unchanged text stores it again but
    // does not notify.
    const std::string old_text = mElement->Text();
    {
      cToolRootLock lock(Root());
      mElement->SetText(field.Text());
      field.SetColor(CLR_GREEN);
    }
    if (field.Text() != old_text) NotifyChanged();
    return;
  }
  if (rAValue* value = mElement->NumericSlot()) ApplyValueEdit(field, *value);
}

void TEditObjVar::OptionChosen(eOption option) {
  if (!mElement) return;
  // Taken before the switch because ShowContent rewrites the field. The same text is carried over:
  // "12" becomes an expression under "A Value" and plain text under "A Text", while the container
  // ignores it.
  const std::string text = mValue->Text();
  {
    cToolRootLock lock(Root());
    switch (option) {
      case OPTION_VALUE: mElement->SetValue(text, Root(), List()); break;
      case OPTION_TEXT: mElement->SetText(text); break;
      case OPTION_CONTAINER: mElement->SetZero(Root()); break;
    }
    cPageUpdating updating(UpdatingCount());
    ShowContent();
  }
  NotifyChanged();
  // The container's field is disabled, so only the other two options select the text and move the
  // focus there, ready to be typed over.
  if (option == OPTION_CONTAINER) return;
  QLineEdit* edit = mValue->Edit();
  edit->setSelection(0, int(edit->text().size()));
  edit->setFocus(Qt::OtherFocusReason);
}
