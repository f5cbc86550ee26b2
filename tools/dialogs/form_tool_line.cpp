/*
 * Fills the "Line" page and ties its controls to the working record in both directions. Handlers
 * write a control's value into mWorking and then call Changed(); ShowRecord copies the record back
 * into the controls. The handlers do nothing unless Idle(), which keeps the second direction from
 * feeding the first.
 */
#include "tools/dialogs/form_tool_line.h"

#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// The last two numbers are the limits: a width of 0.1 to 99 pixels, and below it an arrow size of
// 10 to 999 percent.
const rSpinForm cnLineWidthSpin{"", true, 2, 0.2, 0.1, 99};
const rSpinForm cnArrowSizeSpin{"", true, 0, 1, 10, 999};

}  // namespace

TFormToolLine::TFormToolLine(const rToolLineOptions& options) : TFormToolFigureOf(options) {
  // The page must be built first, because BindHandlers dereferences the control pointers that this
  // call sets.
  BuildLinePage(Page(FIGURE_OWN_PAGE));
  BindHandlers();
}

void TFormToolLine::BuildLinePage(QWidget* page) {
  dialog_label(page, "Line Width (px)", 12, 40, 160);
  mWidth = dialog_spin(page, 12, 62, cnLineWidthSpin);
  mColor = dialog_color_button(page, "Line Color", 172, 62);
  mStartArrow = dialog_check(page, "Use Line Start Arrow (%)", 12, 104, 300);
  mStartSize = dialog_spin(page, 12, 130, cnArrowSizeSpin);
  mEndArrow = dialog_check(page, "Use Line End Arrow (%)", 12, 172, 300);
  mEndSize = dialog_spin(page, 12, 198, cnArrowSizeSpin);
}

// Points at the colour and gradient fields of the working record instead of copying them.
rColorButton TFormToolLine::LineBinding() const { return {mColor, {&mWorking->pen_color, &mWorking->pen_grad}}; }

void TFormToolLine::BindHandlers() {
  BindColorButton(mColor, [this] { return LineBinding(); });
  mWidth->OnChange = [this](TSpinEditGauge* spin) {
    if (!Idle()) return;
    mWorking->pen_width = dialog_spin_clamped(spin);
    Changed();
  };
  // Wires one arrow's check box and size spin. The inner lambdas copy the member pointers, so they
  // stay valid after this helper goes out of scope. The size is stored whether or not the arrow is
  // checked.
  const auto arrow = [this](TQLNCheckBox* check, bool rTLineAttr::*flag, TSpinEditGauge* size,
                            int32_t rTLineAttr::*percent) {
    check->OnClick = [this, flag](TQLNCheckBox* box) {
      if (!Idle()) return;
      (*mWorking).*flag = box->Checked();
      Changed();
    };
    // Whole percents: the fraction is dropped.
    size->OnChange = [this, percent](TSpinEditGauge* spin) {
      if (!Idle()) return;
      (*mWorking).*percent = int32_t(dialog_spin_clamped(spin));
      Changed();
    };
  };
  arrow(mStartArrow, &rTLineAttr::pen_frarr, mStartSize, &rTLineAttr::pen_frasz);
  arrow(mEndArrow, &rTLineAttr::pen_toarr, mEndSize, &rTLineAttr::pen_toasz);
}

// Setting these values can fire the handlers above, so it counts on Idle() being false meanwhile.
void TFormToolLine::ShowRecord() {
  const rTLineAttr& w = *mWorking;
  mWidth->SetValue(w.pen_width);
  color_button_show(LineBinding());
  mStartArrow->SetChecked(w.pen_frarr);
  mStartSize->SetValue(w.pen_frasz);
  mEndArrow->SetChecked(w.pen_toarr);
  mEndSize->SetValue(w.pen_toasz);
}
