// The annotation tool settings dialog: edits one callout record (an object's or the current
// tool's) on a working copy, on the text frame (form_tool_text_frame.h) with the line page
// and its shadow added to the "Shape" tab. Every control stores into the copy at once,
// selects the matching profile and redraws the preview; Apply copies the working record
// back (and, when asked, into the current tool), dropping the shadows that are not in use;
// Cancel, Escape and the close box change nothing but "<Last>".
//
//   TFormToolArrCloud dialog({.x = left, .y = top + 2, .record = &object,
//                             .current_tool = &settings.tool_annot,
//                             .caption = "Arrow Cloud Object Properties",
//                             .sample_text = text, .sample_number = number, .web_safe = pool});
//   if (dialog.exec() == QDialog::Accepted) ... the object holds the new settings ...
//
// The caller owns the dialog; closing it does not free it.
#pragma once

#include <cstdint>

#include "capture/records/com_annot_attr.h"
#include "tools/dialogs/form_tool_text_frame.h"

class QLabel;

// The dialog's tabs and sub-tabs, for placement and tests, in the text frame's order.
enum eArrCloudPage : int32_t {
  ARRCLOUD_TEXT, ARRCLOUD_TEXT_SHADOW,
  ARRCLOUD_FORM, ARRCLOUD_LINE, ARRCLOUD_FORM_SHADOW, ARRCLOUD_LINE_SHADOW,
  ARRCLOUD_NUMBERING_TYPE, ARRCLOUD_NUMBERING_SHAPE, ARRCLOUD_NUMBERING_TEXT_SHADOW, ARRCLOUD_NUMBERING_SHAPE_SHADOW,
  ARRCLOUD_PAGES
};
// The five shadow groups.
enum eArrCloudShadow : int32_t {
  ARRCLOUD_SHADOW_TEXT, ARRCLOUD_SHADOW_SHAPE, ARRCLOUD_SHADOW_LINE, ARRCLOUD_SHADOW_NUMBER, ARRCLOUD_SHADOW_BADGE,
  ARRCLOUD_SHADOWS
};

class TFormToolArrCloud : public TFormToolTextFrame<rTAnnotAttr> {
public:
  explicit TFormToolArrCloud(const rToolArrCloudOptions& options);

  // Line page, for tests.
  QComboBox* LineType() const { return mLineType; }
  QLabel* LineWidthLabel() const { return mLineWidthLabel; }
  TQLNCheckBox* UseLineArrow() const { return mUseLineArrow; }
  TSpinEditGauge* LineWidth() const { return mLineWidth; }
  TSpinEditGauge* LineArrow() const { return mLineArrow; }
  TQLNColorButton* LineColor() const { return mLineColor; }
  TQLNColorButton* LineFill() const { return mLineFill; }
  QLabel* LeftWideLabel() const { return mLeftWideLabel; }
  TSpinEditGauge* LeftWide() const { return mLeftWide; }
  QLabel* RightWideLabel() const { return mRightWideLabel; }
  TSpinEditGauge* RightWide() const { return mRightWide; }
  TQLNCheckBox* Combine() const { return mCombine; }
  // The colour buttons with what they edit: the text frame's, then 3 line and 4 fill.
  rColorButton ColorBinding(int32_t index) const override;

protected:
  void ShowRecord() override;

private:
  void BuildLinePage(QWidget* page);
  void BindLine();
  void ShowLineParams();
  void UpdateLineEnabled();

  QComboBox* mLineType = nullptr;
  QLabel* mLineWidthLabel = nullptr;
  TQLNCheckBox* mUseLineArrow = nullptr;
  TSpinEditGauge* mLineWidth = nullptr;
  TSpinEditGauge* mLineArrow = nullptr;
  TQLNColorButton* mLineColor = nullptr;
  TQLNColorButton* mLineFill = nullptr;
  QLabel* mLeftWideLabel = nullptr;
  TSpinEditGauge* mLeftWide = nullptr;
  QLabel* mRightWideLabel = nullptr;
  TSpinEditGauge* mRightWide = nullptr;
  TQLNCheckBox* mCombine = nullptr;
};
