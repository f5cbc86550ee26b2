// The numbering pages of the tool dialogs, bound to a numbering record and the tool's "number
// only" switch: the Type page ("Use Numbering ", "Use Only Numbering", the eight position
// radios, automatic or custom numbers, "Font", "Number Color", padding, dilation and shifts)
// and the Shape page (the badge: "Use Numbering Shape ", its six shapes with their
// parameters, background, border and border colour). The number's and the badge's shadows
// are shadow groups of the dialog's own (com_shadow_group.h).
//
//   cNumberingPages pages(type_page, shape_page, &guard, &color_popup);
//   pages.Bind(&working.numbering, &working.txt_jnumb);   // loads both pages
//   pages.OnChanged = [this] { SyncProfile(); Redraw(); };
//   pages.OnFontClick = [this](QWidget* button) { ... font_button_open ... };
//   pages.AddHeadingTools(type_heading);                  // "Copy Numbering", "Paste Numbering"
//   pages.OnPasted = [this] { ...load the two numbering shadow groups again... };
//
// Every handler stores into the record at once, under the dialog's guard rule.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "tools/kit/com_color_popup.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TQLNButton;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNHeading;
class TSpinEditGauge;
class cShapeSpins;
class cStoredTextPage;
struct rTNumbering;
struct rToolItem;

class cNumberingPages {
public:
  cNumberingPages(QWidget* type_page, QWidget* shape_page, bool* guard, cColorPopup* colors);
  ~cNumberingPages();
  cNumberingPages(const cNumberingPages&) = delete;
  cNumberingPages& operator=(const cNumberingPages&) = delete;

  // Binds the numbering and the tool's txt_jnumb (both stay the caller's) and loads.
  void Bind(rTNumbering* numbering, bool* only_numbering);
  // Shows both pages from the record, under the guard.
  void Load();

  std::function<void()> OnChanged;
  std::function<void(QWidget* button)> OnFontClick;
  // The page the custom text is stored in: the tool's locale's (unset: the system page).
  std::function<const cStoredTextPage&()> TextPage;
  // The custom text as shown, stored anew (after the tool's locale changed).
  void StoreCustomText();
  // After "Paste Numbering" loaded the pages (before OnChanged).
  std::function<void()> OnPasted;

  // "Copy Numbering" and "Paste Numbering" on the Type page's heading.
  void AddHeadingTools(TQLNHeading* heading);
  // "Paste Numbering" is enabled exactly when the clipboard holds a numbering.
  void ShowPasteEnabled();
  void Copy();
  void Paste();

  // The controls, for the dialog and for tests.
  TQLNCheckBox* UseNumbering() const { return mUse; }
  TQLNCheckBox* OnlyNumbering() const { return mOnly; }
  TQLNCheckBox* PositionRadio(int32_t index) const { return mPosition[index & 7]; }
  QGroupBox* PositionBox() const { return mPositionBox; }
  TQLNCheckBox* AutoRadio() const { return mAuto; }
  TQLNCheckBox* CustomRadio() const { return mCustom; }
  QLineEdit* CustomText() const { return mCustomText; }
  TQLNButton* FontButton() const { return mFont; }
  TQLNColorButton* NumberColor() const { return mNumberColor; }
  TSpinEditGauge* Padding() const { return mPadding; }
  TSpinEditGauge* Dilation() const { return mDilation; }
  TSpinEditGauge* ShiftX() const { return mShiftX; }
  TSpinEditGauge* ShiftY() const { return mShiftY; }
  TQLNCheckBox* UseShape() const { return mUseShape; }
  QComboBox* ShapeBox() const { return mShape; }
  cShapeSpins& ShapeSpins() const { return *mSpins; }
  TQLNColorButton* BackColor() const { return mBackColor; }
  TQLNCheckBox* UseBorder() const { return mUseBorder; }
  TSpinEditGauge* Border() const { return mBorder; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  rToolItem* CopyTool() const { return mCopyTool; }
  rToolItem* PasteTool() const { return mPasteTool; }
  // The colour buttons with what they edit (number, background, border).
  rColorButton ColorBinding(int32_t index) const;

private:
  const cStoredTextPage& Page() const;
  bool Idle() const { return mNumbering && !*mGuard; }
  void Changed();
  void ShowEnabled();
  void ShowMode();
  void ShowPosition();
  void ShowShapeParams();
  void LoadShape();

  bool* mGuard;
  cColorPopup* mColors;
  rTNumbering* mNumbering = nullptr;
  bool* mOnlyNumbering = nullptr;
  TQLNHeading* mHeading = nullptr;
  rToolItem* mCopyTool = nullptr;
  rToolItem* mPasteTool = nullptr;

  TQLNCheckBox* mUse;
  TQLNCheckBox* mOnly;
  QGroupBox* mPositionBox;
  TQLNCheckBox* mPosition[8];
  TQLNCheckBox* mAuto;
  TQLNCheckBox* mCustom;
  QLineEdit* mCustomText;
  TQLNButton* mFont;
  TQLNColorButton* mNumberColor;
  QLabel* mPaddingLabel;
  TSpinEditGauge* mPadding;
  QLabel* mDilationLabel;
  TSpinEditGauge* mDilation;
  QLabel* mShiftXLabel;
  TSpinEditGauge* mShiftX;
  QLabel* mShiftYLabel;
  TSpinEditGauge* mShiftY;

  TQLNCheckBox* mUseShape;
  QComboBox* mShape;
  std::unique_ptr<cShapeSpins> mSpins;
  TQLNColorButton* mBackColor;
  TQLNCheckBox* mUseBorder;
  TSpinEditGauge* mBorder;
  TQLNColorButton* mBorderColor;
};
