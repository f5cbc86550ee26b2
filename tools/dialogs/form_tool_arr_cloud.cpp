/*
 * Adds the line page to the text frame's dialog and keeps it in step with the working record. One
 * set of controls serves several callout kinds: callout_line_layout() gives the captions and
 * ranges for the kind in cll_kind, and ShowLineParams() refits the page to them. The handlers set
 * in BindLine() do nothing while the guard is set; otherwise they store into *mWorking and call
 * Changed().
 */
#include "tools/dialogs/form_tool_arr_cloud.h"

#include <QComboBox>
#include <QLabel>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

const rSpinForm cnOutlineSpin{"", true, 2, 0.2, 0.1, 99};

}  // namespace

TFormToolArrCloud::TFormToolArrCloud(const rToolArrCloudOptions& options) : TFormToolTextFrame(options) {
  BuildLinePage(Page(ARRCLOUD_LINE));
  FinishTextFrame();
  BindLine();
}

// ---- the line page ----

void TFormToolArrCloud::BuildLinePage(QWidget* page) {
  mLineType = new QComboBox(page);
  mLineType->setGeometry(12, 38, 200, 26);
  // The label and the check box trade the two caption places (50 and 108 px below the
  // page's controls' top) by line kind.
  mLineWidthLabel = dialog_label(page, "Line Width (px)", 12, 78, 170);
  mLineWidth = dialog_spin(page, 12, 100, cnOutlineSpin);
  mUseLineArrow = dialog_check(page, "Use Line Arrow (%)", 12, 136, 170);
  mLineArrow = dialog_spin(page, 12, 158, {"", true, 0, 1, 10, 999});
  mLineColor = dialog_color_button(page, "Border", 190, 100);
  mLineFill = dialog_color_button(page, "Fill", 190, 158);
  mLeftWideLabel = dialog_label(page, "Left Widening (px)", 12, 196, 170);
  mLeftWide = dialog_spin(page, 12, 218, {"", true, 2, 0.2, 0, 99});
  mRightWideLabel = dialog_label(page, "Right Widening (px)", 190, 196, 170);
  mRightWide = dialog_spin(page, 190, 218, {"", true, 2, 0.2, 0, 99});
  mCombine = dialog_check(page, "Combine line with cloud shape", 12, 260, 330);
}

rColorButton TFormToolArrCloud::ColorBinding(int32_t index) const {
  rTAnnotAttr& w = *mWorking;
  switch (index) {
    case 3: return {mLineColor, {&w.pen_color, &w.pen_grad}};
    case 4: return {mLineFill, {&w.cll_bgclr, &w.cll_bggrd}};
    default: return TFormToolTextFrame::ColorBinding(index);
  }
}

void TFormToolArrCloud::BindLine() {
  // An item's position is the cll_kind value stored for it, so the order matters. The items go in
  // before connect() because adding the first one makes index 0 current, which would run the
  // handler.
  mLineType->addItem("Arrow Line Cloud");
  mLineType->addItem("Callout Cloud");
  connect(mLineType, &QComboBox::currentIndexChanged, this, [this](int index) {
    // ShowRecord() also raises this signal, with the guard set. Index -1 means no selection and
    // would be stored as 255 by the uint8_t cast.
    if (!Idle() || index < 0) return;
    mWorking->cll_kind = uint8_t(index);
    ShowLineParams();
    UpdateLineEnabled();
    Changed();
  });
  mUseLineArrow->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    // The check box stands for cll_bouse in a bubble layout and for pen_frarr otherwise. A kind
    // without layout.changes stores nothing.
    const rLineLayout layout = callout_line_layout(mWorking->cll_kind);
    if (!layout.changes) return;
    (layout.bubble ? mWorking->cll_bouse : mWorking->pen_frarr) = box->Checked();
    Changed();
  };
  mLineArrow->OnChange = [this](TSpinEditGauge* sender) {
    if (!Idle()) return;
    const double value = dialog_spin_clamped(sender);
    // One spin edits three fields, chosen by kind. ShowLineParams() reads them back by the same
    // choice, so the two must change together.
    switch (mWorking->cll_kind) {
      case CALLOUT_TALK: mWorking->cll_curve = value; break;
      case CALLOUT_THINK: mWorking->cll_mingp = value; break;
      default:
        if (!callout_line_layout(mWorking->cll_kind).changes) return;
        mWorking->pen_arrsz = int32_t(value);
        break;
    }
    Changed();
  };
  const auto side = [this](TSpinEditGauge* edit, double rTAnnotAttr::*talk, double rTAnnotAttr::*think) {
    edit->OnChange = [this, talk, think](TSpinEditGauge* sender) {
      if (!Idle()) return;
      if (mWorking->cll_kind == CALLOUT_TALK) (*mWorking).*talk = dialog_spin_clamped(sender);
      else if (mWorking->cll_kind == CALLOUT_THINK) (*mWorking).*think = dialog_spin_clamped(sender);
      else return;
      Changed();
    };
  };
  side(mLeftWide, &rTAnnotAttr::cll_lwide, &rTAnnotAttr::cll_radfr);
  side(mRightWide, &rTAnnotAttr::cll_rwide, &rTAnnotAttr::cll_radto);
  mCombine->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mWorking->cll_lcomb = box->Checked();
    if (mWorking->cll_lcomb) mWorking->cll_ltran = true;
    UpdateLineEnabled();
    Changed();
  };
}

void TFormToolArrCloud::ShowRecord() {
  TFormToolTextFrame::ShowRecord();
  const rTAnnotAttr& w = *mWorking;
  // Shown here as well because ShowLineParams() returns early for some kinds, which would leave
  // the former colours on the buttons.
  color_button_show(ColorBinding(3));
  color_button_show(ColorBinding(4));
  // A kind above CALLOUT_TALK is shown as no selection.
  mLineType->setCurrentIndex(w.cll_kind <= CALLOUT_TALK ? int32_t(w.cll_kind) : -1);
  ShowLineParams();
  mCombine->SetChecked(w.cll_lcomb);
  UpdateLineEnabled();
}

void TFormToolArrCloud::ShowLineParams() {
  // The line type handler calls this with the guard clear. Without setting it here, the setters
  // below could run the handlers and write back into the record.
  cDialogGuard hold(&mGuard);
  rTAnnotAttr& w = *mWorking;
  const rLineLayout layout = callout_line_layout(w.cll_kind);
  if (!layout.changes) return;
  // The two caption places above the width and the second spin.
  QWidget* upper = layout.bubble ? static_cast<QWidget*>(mUseLineArrow) : static_cast<QWidget*>(mLineWidthLabel);
  // The spins stay at y 100 and 158 while their captions swap: a bubble has the check box at 78
  // and the label at 136, other kinds the reverse.
  QWidget* lower = layout.bubble ? static_cast<QWidget*>(mLineWidthLabel) : static_cast<QWidget*>(mUseLineArrow);
  upper->move(12, 78);
  lower->move(12, 136);
  mUseLineArrow->SetCaption(layout.check_caption);
  mUseLineArrow->SetChecked(layout.bubble ? w.cll_bouse : w.pen_frarr);
  mLineWidthLabel->setText(QString::fromStdString(layout.label_caption));
  mLineWidth->SetValue(w.pen_width);
  color_button_show(ColorBinding(3));
  mLineFill->setVisible(layout.bubble_controls_shown);
  if (layout.bubble_controls_shown) color_button_show(ColorBinding(4));
  dialog_spin_form(mLineArrow, layout.second);
  // The range goes in before the value, so the value meets this kind's limits and not those of the
  // kind shown before.
  mLineArrow->SetGaugeRange(layout.second.minimum, layout.second.maximum, layout.second_centre);
  mLineArrow->SetValue(w.cll_kind == CALLOUT_TALK ? w.cll_curve : w.cll_kind == CALLOUT_THINK ? w.cll_mingp : double(w.pen_arrsz));
  for (QWidget* widget : {static_cast<QWidget*>(mLeftWideLabel), static_cast<QWidget*>(mLeftWide),
                          static_cast<QWidget*>(mRightWideLabel), static_cast<QWidget*>(mRightWide),
                          static_cast<QWidget*>(mCombine)})
    widget->setVisible(layout.bubble_controls_shown);
  if (layout.bubble) {
    mLeftWideLabel->setText(QString::fromStdString(layout.left_caption));
    mRightWideLabel->setText(QString::fromStdString(layout.right_caption));
    dialog_spin_form(mLeftWide, layout.left);
    dialog_spin_form(mRightWide, layout.right);
    mLeftWide->SetGaugeRange(layout.left.minimum, layout.left.maximum, layout.side_centre);
    mRightWide->SetGaugeRange(layout.right.minimum, layout.right.maximum, layout.side_centre);
    const bool talk = w.cll_kind == CALLOUT_TALK;
    mLeftWide->SetValue(talk ? w.cll_lwide : w.cll_radfr);
    mRightWide->SetValue(talk ? w.cll_rwide : w.cll_radto);
  }
  cShadowGroup& line = Shadow(ARRCLOUD_SHADOW_LINE);
  // Showing can change the record here: under arrow_shadow_drop any type but 1 is overwritten, and
  // the shadow group is reloaded to match. A record without an arrow shadow is left alone.
  if (layout.arrow_shadow_drop && w.arrow_shadow && w.arrow_shadow->shd_type != 1) {
    w.arrow_shadow->shd_type = 1;
    line.Load();
  }
  line.SetZoomAndOutlineVisible(layout.bubble);
}

// The answer depends on the kind and on cll_lcomb, so this must run after either of them changes.
void TFormToolArrCloud::UpdateLineEnabled() {
  const bool on = callout_line_controls_enabled(mWorking->cll_kind, mWorking->cll_lcomb);
  mUseLineArrow->SetEnabled(on);
  mLineWidth->setEnabled(on);
  mLineColor->SetEnabled(on);
  mLineFill->SetEnabled(on);
}
