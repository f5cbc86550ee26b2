// TEditObjectDigits: the page of the time digits (role 9), a masked-text object (kind 42,
// rObject) that draws the time from a time mask. Besides the rows of the date and time zone
// page it chooses the digit style (the current font, or italic or narrow digital numbers)
// and, for the digital styles, a transformation (a matrix element) in place of "Text on Path".
//
// Layout (286 x 412): as the date page ("Time Display Mask"), then "Digits Style" useStyle;
// "Text on Path" useOnPath with its panel, or "Transformations" pathTrans with okTrans.
//
// The locale list has no autodetect row: an element without a language is given the
// system's language and country when its page opens, written under the lock and told, so
// that the document keeps it. Any other locale the list cannot show stays stored and shows
// "No Encoding".
#pragma once

#include "designer/pages/edit_object_text.h"

class TEditObjectDigits : public TEditObjectText {
public:
  explicit TEditObjectDigits(iPageHost& host);
  ~TEditObjectDigits() override;

  QComboBox* UseStyle() const { return mStyle; }
  QLabel* LbTrans() const { return mLbTrans; }
  TPageReferenceCombo* PathTrans() const { return mTrans; }

protected:
  void FormShow() override;

private:
  void ShowStyleSection(uint8_t style);
  void StyleChosen(int32_t index);
  void ApplyTransform();

  QComboBox* mStyle = nullptr;
  QLabel* mLbTrans = nullptr;
  TPageReferenceCombo* mTrans = nullptr;
};
