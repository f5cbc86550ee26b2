/*
 * Fills the shape dialog's own page and ties it to the working record. Handlers store into
 * mWorking and call Changed(), and ShowRecord goes the other way. The parameter spins depend on
 * the chosen shape, so they are shown anew after each choice and each time a record is shown.
 */
#include "tools/dialogs/form_tool_shape.h"

#include <QComboBox>

#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_shape_spins.h"
#include "tools/kit/com_tool_dialog_frame.h"
#include "tools/kit/com_tool_dialog_rules.h"

namespace {

// The border width runs from 0.1 to 99 pixels.
const rSpinForm cnShapeBorderSpin{"", true, 2, 0.2, 0.1, 99};

}  // namespace

TFormToolShape::TFormToolShape(const rToolShapeOptions& options) : TFormToolFigureOf(options) {
  BuildFormPage(Page(FIGURE_OWN_PAGE));
  BindHandlers();
}

// Defined here, where cShapeSpins is a complete type, as destroying mSpins requires.
TFormToolShape::~TFormToolShape() = default;

void TFormToolShape::BuildFormPage(QWidget* page) {
  mShape = new QComboBox(page);
  mShape->setMaxVisibleItems(12);
  mShape->setGeometry(12, 40, 310, 26);
  // The spins share the dialog's guard, and the OnStore handler below makes no Idle() test of its
  // own.
  mSpins = std::make_unique<cShapeSpins>(page, 12, 76, &mGuard);
  mBackground = dialog_color_button(page, "Background", 12, 196);
  mUseBorder = dialog_check(page, "Use Shape Border (px)", 12, 236, 220);
  mBorder = dialog_spin(page, 12, 262, cnShapeBorderSpin);
  mBorderColor = dialog_color_button(page, "Border Color", 172, 262);
}

rColorButton TFormToolShape::BackgroundBinding() const {
  return {mBackground, {&mWorking->shp_bgclr, &mWorking->shp_bggrd}};
}

rColorButton TFormToolShape::BorderBinding() const {
  return {mBorderColor, {&mWorking->shp_boclr, &mWorking->shp_bogrd}};
}

void TFormToolShape::BindHandlers() {
  BindColorButton(mBackground, [this] { return BackgroundBinding(); });
  BindColorButton(mBorderColor, [this] { return BorderBinding(); });
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Refilling the list in ShowRecord emits index changes, -1 on clear and 0 on the first item;
    // without this test they would overwrite the stored shape.
    if (!Idle() || index < 0) return;
    // The new choice is worked out from the present one and the picked index, then written back to
    // the record.
    shape_choice_store(*mWorking, badge_shape_choose(shape_choice_of(*mWorking), index));
    // Reads the shape from the record, so it has to follow the store.
    ShowParams();
    Changed();
  });
  mSpins->OnStore = [this](int32_t which, double value) {
    // Params() tells which parameters the spins currently stand for, so that the spin number
    // resolves to the right field.
    shape_spin_store(*mWorking, mSpins->Params(), which, value);
    Changed();
  };
  mUseBorder->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mWorking->shp_usebo = box->Checked();
    Changed();
  };
  mBorder->OnChange = [this](TSpinEditGauge* spin) {
    if (!Idle()) return;
    mWorking->shp_borsz = dialog_spin_clamped(spin);
    Changed();
  };
}

// The parameter spins of the shape the list shows (none for a kind it does not list).
void TFormToolShape::ShowParams() {
  mSpins->Show(badge_shape_params(badge_shape_index(shape_choice_of(*mWorking))), *mWorking);
}

void TFormToolShape::ShowRecord() {
  const rTShapeAttr& w = *mWorking;
  // The list is rebuilt on each call, so repeated calls do not add the captions twice.
  mShape->clear();
  for (int32_t i = 0; i < cnBadgeShapes; ++i) mShape->addItem(badge_shape_caption(i));
  mShape->setCurrentIndex(badge_shape_index(shape_choice_of(w)));
  color_button_show(BackgroundBinding());
  mUseBorder->SetChecked(w.shp_usebo);
  mBorder->SetValue(w.shp_borsz);
  color_button_show(BorderBinding());
  // Called directly because the list's handler, which would otherwise do it, returns early while
  // Idle() is false.
  ShowParams();
}
