// TEditObjDVal: the page of the style commands whose value is one number (element kinds 12
// "Pen Width", 28 "Text Spacing" and 32 "Master Alpha Transparency"): the entry's name and
// the number as a spin edit with a slider, written a quarter second after the last move or
// at once on Enter. The alpha, stored from 0 to 1, shows times 255 in whole steps.
//
// Layout (286 x 71): "Name" valName; "Value" valEdit and valSlider.
#pragma once

#include "designer/pages/edit_obj_base.h"

class TPageNumberRow;
struct rPageNumberKind;

// The number's kind for an entry kind (12, 28, 32); null for another.
const rPageNumberKind* style_number_kind(uint8_t kind);

class TEditObjDVal : public TEditObjBase {
public:
  explicit TEditObjDVal(iPageHost& host);
  ~TEditObjDVal() override;

  // The entry's number; null while the entry is of no number kind.
  double* Value() const { return mValue; }
  TPageNameField& ValName() const { return *mName; }
  TPageNumberRow& Row() const { return *mRow; }

protected:
  void FormShow() override;

private:
  double* mValue = nullptr;
  TPageNameField* mName = nullptr;
  TPageNumberRow* mRow = nullptr;
};
