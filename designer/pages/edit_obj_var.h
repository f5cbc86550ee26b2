// TEditObjVar: the page of a variable definition (element kind 39, rObjVariable). It edits
// the variable's name and what it holds: "A Value" (an expression), "A Text", or a
// "Container for the Result of Computation" (a value variable holding the constant 0, which
// computations write into). A variable that refers to another one, or a flag read from a
// tool file, is only shown: no option is checked, and its field takes nothing.
//
// Layout (286 x 144): "Variable Name" with varName; the group " Variable Content " with
// optValue, optText, the value field valY1 with okY1, and optCont.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QGroupBox;
class QRadioButton;
class rObjVariable;

class TEditObjVar : public TEditObjBase {
public:
  explicit TEditObjVar(iPageHost& host);
  ~TEditObjVar() override;

  rObjVariable* Element() const { return mElement; }
  TPageNameField& VarName() const { return *mName; }
  TPageValueField& ValY1() const { return *mValue; }
  QRadioButton* OptValue() const { return mOptValue; }
  QRadioButton* OptText() const { return mOptText; }
  QRadioButton* OptCont() const { return mOptCont; }

protected:
  void FormShow() override;

private:
  enum eOption : uint8_t { OPTION_VALUE, OPTION_TEXT, OPTION_CONTAINER };
  // The variable holds a value or text of its own (not a reference, not a flag).
  bool HoldsOwnValue() const;
  // The option, the field and its colour from what the variable holds.
  void ShowContent();
  void ApplyValue(TPageValueField& field);
  void OptionChosen(eOption option);
  void CheckOnly(QRadioButton* option);

  rObjVariable* mElement = nullptr;
  TPageNameField* mName = nullptr;
  TPageValueField* mValue = nullptr;
  QGroupBox* mContent = nullptr;
  QRadioButton* mOptValue = nullptr;
  QRadioButton* mOptText = nullptr;
  QRadioButton* mOptCont = nullptr;
};
