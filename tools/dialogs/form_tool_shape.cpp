#include "tools/dialogs/form_tool_shape.h"

#include <QComboBox>

#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_color_popup.h"
#include "tools/dialogs/com_dialog_guard.h"
#include "tools/dialogs/com_dialog_widgets.h"
#include "tools/dialogs/com_shape_spins.h"
#include "tools/dialogs/com_tool_dialog_frame.h"
#include "tools/dialogs/com_tool_dialog_rules.h"

namespace {

// The tab shown when the last shape dialog of the run closed.
int32_t gToolShapeTabIndex = 0;

const rToolFigureLook cnShapeLook{
    .width = 680,
    .height = 450,
    .preview_width = 280,
    .preview_height = 280,
    .icon = "..\\tool_set_shape.png",
    .help_file = "quellon-pictavon-doc-tool-shape.chm",
    .tabs = {"Form", "Shadow"},
    .headings = {"Shape Form", "Shape Form Shadow"},
    .tab_help = {"quellon-pictavon-doc-tab-shape-form.chm", "quellon-pictavon-doc-tab-shadow.chm"},
    .shadow_use = "Use Shape Shadow ",
    .shadow_outline = SHADOW_OUTLINE_WITH_USE,
    .zoom_shown = true,
    .paste_as_drop = false,
    .placement = &rCaptureCommons::form_stsh,
    .remembered_tab = &gToolShapeTabIndex,
};

const rSpinForm cnShapeBorderSpin{"", true, 2, 0.2, 0.1, 99};

rToolFigureOptions shape_frame(QWidget* owner, int32_t dock_left, int32_t dock_top, const char* caption,
                               const cColorsPool* web_safe, bool with_current_tool) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .caption = caption,
          .web_safe = web_safe,
          .with_current_tool = with_current_tool};
}

}  // namespace

rToolShapeOptions shape_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTShapeAttr* object,
                                   rTShapeAttr* current_tool, const cColorsPool* web_safe) {
  return {shape_frame(owner, dock_left, dock_top, "Shape Object Properties", web_safe, current_tool != nullptr),
          object, current_tool};
}

rToolShapeOptions shape_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTShapeAttr* tool,
                                         const cColorsPool* web_safe) {
  return {shape_frame(owner, dock_left, dock_top, "The Current Shape Tool Properties", web_safe, false), tool,
          nullptr};
}

TFormToolShape::TFormToolShape(const rToolShapeOptions& options)
    : TFormToolFigure(options.frame, cnShapeLook,
                      std::make_unique<cProfileBox>(cProfileBox::Of<rTShapeAttr>(gShapeProfiles.get(), save_shape_profiles))),
      mRecord(options.record),
      mCurrentTool(options.current_tool),
      mWorking(rTShapeAttr::Create()) {
  mWorking->Assign(mRecord);
  EnsureShadow();
  BuildFormPage(Page(FIGURE_OWN_PAGE));
  BindHandlers();
}

TFormToolShape::~TFormToolShape() = default;

void TFormToolShape::BuildFormPage(QWidget* page) {
  mShape = new QComboBox(page);
  mShape->setMaxVisibleItems(12);
  mShape->setGeometry(12, 40, 310, 26);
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
  dialog_profiles_bind(Profiles(), mWorking.get(), [this] {
    EnsureShadow();
    {
      cDialogGuard hold(&mGuard);
      LoadControls();
    }
    Redraw();
  }, [this]() -> const rTShapeAttr& { return StoredForm(); });
  const auto colour = [this](TQLNColorButton* button, rColorButton (TFormToolShape::*binding)() const) {
    button->OnClick = [this, binding](TQLNColorButton*) {
      if (Idle()) ColorPopup().Open((this->*binding)());
    };
    button->OnRClick = [this, binding](TQLNColorButton*) {
      if (Idle()) ColorPopup().RightClick((this->*binding)());
    };
  };
  colour(mBackground, &TFormToolShape::BackgroundBinding);
  colour(mBorderColor, &TFormToolShape::BorderBinding);
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    shape_choice_store(*mWorking, badge_shape_choose(shape_choice_of(*mWorking), index));
    ShowParams();
    Changed();
  });
  mSpins->OnStore = [this](int32_t which, double value) {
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

void TFormToolShape::SyncProfile() { dialog_profiles_sync(Profiles(), StoredForm()); }

void TFormToolShape::EnsureShadow() {
  if (!mWorking->shadow) mWorking->shadow = rShadowAttr::Create();
}

// The parameter spins of the shape the list shows (none for a kind it does not list).
void TFormToolShape::ShowParams() {
  mSpins->Show(badge_shape_params(badge_shape_index(shape_choice_of(*mWorking))), *mWorking);
}

void TFormToolShape::LoadControls() {
  EnsureShadow();
  const rTShapeAttr& w = *mWorking;
  mShape->clear();
  for (int32_t i = 0; i < cnBadgeShapes; ++i) mShape->addItem(badge_shape_caption(i));
  mShape->setCurrentIndex(badge_shape_index(shape_choice_of(w)));
  color_button_show(BackgroundBinding());
  mUseBorder->SetChecked(w.shp_usebo);
  mBorder->SetValue(w.shp_borsz);
  color_button_show(BorderBinding());
  ShowParams();
  ShowShadow(mWorking->shadow.get());
}

void TFormToolShape::StoreRecord(bool also_current) {
  if (!mRecord) return;
  const rTShapeAttr& stored = StoredForm();
  mRecord->Assign(&stored);
  if (also_current && mCurrentTool) mCurrentTool->Assign(&stored);
}
