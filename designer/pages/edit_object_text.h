// TEditObjectText: the page of the date field (8) and the time zone field (10), masked-text
// objects (kind 42, rObject) that draw a text built from a mask at a point, turned and
// scaled, or along a path, in a locale. It edits the mask, the locale, x, y, the rotation,
// the two scales with "1:1", and the text-on-path panel.
//
// Layout (286 x 384): lbText ("Date Mask" or "Time Zone Label") over valText with okText;
// "Locale" textLocale; "x" valX, "y" valY, "Rotation" valAn; "Scaling X" valScX, "Y" valScY
// and "1:1" btSc11; the switch useOnPath "Text on Path" over the group pathPanel ("Path"
// pathRef1, isXScale, isLCut, isFixed, "Base Length" valMaxL), shown only on a path, which
// disables the placement rows and greys their buttons.
//
// Showing gives an empty x, y or rotation "0", unreported, and writes no locale: a locale
// the list cannot show stays stored and shows "Autodetect Locale".
#pragma once

#include "designer/pages/edit_object_rules.h"

class TEditObjectText : public TEditObjectPage {
public:
  explicit TEditObjectText(iPageHost& host);
  ~TEditObjectText() override;

  QLabel* LbText() const { return mLbText; }

protected:
  // The time digits page: the same rows, the path panel lower by extra (for the style row).
  TEditObjectText(iPageHost& host, ePageClass page_class, std::initializer_list<uint8_t> roles, int32_t extra);
  void FormShow() override;
  // The common part of show, after the element was taken.
  void ShowCommon();

private:
  QLabel* mLbText = nullptr;
};
