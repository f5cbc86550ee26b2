// TEditObjectBBox: the page of the objects that mark a box in a tool (kind 42, rObject):
// the section shape box (37), the text box (38), the numbering box (39) and the thumbnail box
// (45). Every role edits the name and the box (x, y, width, height); the text and numbering
// boxes also their default text (or numbering mask) in a memo with its alignment and "Fit",
// the locale, the rotation and the scales; the shape and thumbnail boxes their switches.
//
// Layout (286 x 365): "Text Name" txtName; "x" valX, "y" valY, "width" valDX, "height" valDY;
// the switches onlyProp, useSolid, noThumb; panelText: a tool bar (lbText, alignLeft,
// alignCenter, alignRight, textApply, "Fit", each shown by its picture with its hint as the
// tool tip) over memoText; "Locale" textLocale; "Rotation" valAn; "Scaling X" valScX, "Y"
// valScY and "1:1" btSc11.
//
// The memo holds the mask's "|"-separated parts as lines: Enter adds a line, Shift+Enter (or
// textApply, or leaving the memo) applies. Showing gives missing x, y, width, height and
// rotation "0", unreported.
#pragma once

#include <memory>

#include "designer/pages/edit_object_rules.h"

class cCustomDraw;
class cMenuImages;
class QAction;
class QPlainTextEdit;
class QToolButton;

class TEditObjectBBox : public TEditObjectPage {
public:
  explicit TEditObjectBBox(iPageHost& host);
  ~TEditObjectBBox() override;

  QWidget* PanelText() const { return mPanelText; }
  QLabel* LbText() const { return mLbText; }
  QPlainTextEdit* MemoText() const { return mMemo; }
  QAction* AlignAction(uint8_t align) const;
  QAction* TextApply() const { return mApply; }
  QAction* Fit() const { return mFit; }
  // The tool bar's button of an item.
  QToolButton* ItemButton(const QAction* action) const;
  QCheckBox* OnlyProp() const { return mOnlyProp; }
  QCheckBox* UseSolid() const { return mUseSolid; }
  QCheckBox* NoThumb() const { return mNoThumb; }

  // The alignment chosen (1 left, 3 centre, 2 right).
  void ChooseAlign(uint8_t align);
  // The memo's lines as the mask, told; textApply disabled.
  void ApplyMemo();
  // The box's size from the cached layout; nothing without one.
  void FitToText();

protected:
  void FormShow() override;
  void FlushPagePending() override;
  bool PagePending() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowAlign();
  void SizeTextLabel();
  void SwitchClicked(QCheckBox* box);

  QWidget* mPanelText = nullptr;
  QWidget* mToolBar = nullptr;
  std::vector<QToolButton*> mItemButtons;
  // The items' pictures and their painter (which the icons refer to).
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mDraw;
  QLabel* mLbText = nullptr;
  QAction* mAlign[3] = {};  // left, centre, right
  QAction* mApply = nullptr;
  QAction* mFit = nullptr;
  QPlainTextEdit* mMemo = nullptr;
  QCheckBox* mOnlyProp = nullptr;
  QCheckBox* mUseSolid = nullptr;
  QCheckBox* mNoThumb = nullptr;
  std::vector<QWidget*> mTextControls;  // hidden for the shape and thumbnail boxes
  TPageValueField* mDX = nullptr;
  TPageValueField* mDY = nullptr;
};
