#include "tools/dialogs/form_tool_line.h"

#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_color_popup.h"
#include "tools/dialogs/com_dialog_guard.h"
#include "tools/dialogs/com_dialog_widgets.h"
#include "tools/dialogs/com_tool_dialog_frame.h"

namespace {

// The tab shown when the last line dialog of the run closed.
int32_t gToolLineTabIndex = 0;

const rToolFigureLook cnLineLook{
    .width = 620,
    .height = 390,
    .preview_width = 222,
    .preview_height = 217,
    .icon = "..\\tool_set_line.png",
    .help_file = "quellon-pictavon-doc-tool-arrow-line.chm",
    .tabs = {"Line", "Shadow"},
    .headings = {"Line Options", "Line Shadow"},
    .tab_help = {"quellon-pictavon-doc-tab-arrow-line.chm", "quellon-pictavon-doc-tab-line-shadow.chm"},
    .shadow_use = "Use Line Shadow ",
    .shadow_outline = SHADOW_OUTLINE_NONE,
    .zoom_shown = false,
    .paste_as_drop = true,
    .placement = &rCaptureCommons::form_setl,
    .remembered_tab = &gToolLineTabIndex,
};

const rSpinForm cnLineWidthSpin{"", true, 2, 0.2, 0.1, 99};
const rSpinForm cnArrowSizeSpin{"", true, 0, 1, 10, 999};

rToolFigureOptions line_frame(QWidget* owner, int32_t dock_left, int32_t dock_top, const char* caption,
                              const cColorsPool* web_safe, bool with_current_tool) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .caption = caption,
          .web_safe = web_safe,
          .with_current_tool = with_current_tool};
}

}  // namespace

rToolLineOptions line_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTLineAttr* object,
                                 rTLineAttr* current_tool, const cColorsPool* web_safe) {
  return {line_frame(owner, dock_left, dock_top, "Line Object Properties", web_safe, current_tool != nullptr), object,
          current_tool};
}

rToolLineOptions line_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTLineAttr* tool,
                                       const cColorsPool* web_safe) {
  return {line_frame(owner, dock_left, dock_top, "The Current Line Tool Properties", web_safe, false), tool, nullptr};
}

TFormToolLine::TFormToolLine(const rToolLineOptions& options)
    : TFormToolFigure(options.frame, cnLineLook,
                      std::make_unique<cProfileBox>(cProfileBox::Of<rTLineAttr>(gLineProfiles.get(), save_line_profiles))),
      mRecord(options.record),
      mCurrentTool(options.current_tool),
      mWorking(rTLineAttr::Create()) {
  mWorking->Assign(mRecord);
  EnsureShadow();
  BuildLinePage(Page(FIGURE_OWN_PAGE));
  BindHandlers();
}

TFormToolLine::~TFormToolLine() = default;

void TFormToolLine::BuildLinePage(QWidget* page) {
  dialog_label(page, "Line Width (px)", 12, 40, 160);
  mWidth = dialog_spin(page, 12, 62, cnLineWidthSpin);
  mColor = dialog_color_button(page, "Line Color", 172, 62);
  mStartArrow = dialog_check(page, "Use Line Start Arrow (%)", 12, 104, 300);
  mStartSize = dialog_spin(page, 12, 130, cnArrowSizeSpin);
  mEndArrow = dialog_check(page, "Use Line End Arrow (%)", 12, 172, 300);
  mEndSize = dialog_spin(page, 12, 198, cnArrowSizeSpin);
}

rColorButton TFormToolLine::LineBinding() const { return {mColor, {&mWorking->pen_color, &mWorking->pen_grad}}; }

void TFormToolLine::BindHandlers() {
  dialog_profiles_bind(Profiles(), mWorking.get(), [this] {
    EnsureShadow();
    {
      cDialogGuard hold(&mGuard);
      LoadControls();
    }
    Redraw();
  }, [this]() -> const rTLineAttr& { return StoredForm(); });
  mColor->OnClick = [this](TQLNColorButton*) {
    if (Idle()) ColorPopup().Open(LineBinding());
  };
  mColor->OnRClick = [this](TQLNColorButton*) {
    if (Idle()) ColorPopup().RightClick(LineBinding());
  };
  mWidth->OnChange = [this](TSpinEditGauge* spin) {
    if (!Idle()) return;
    mWorking->pen_width = dialog_spin_clamped(spin);
    Changed();
  };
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

void TFormToolLine::SyncProfile() { dialog_profiles_sync(Profiles(), StoredForm()); }

void TFormToolLine::EnsureShadow() {
  if (!mWorking->shadow) mWorking->shadow = rShadowAttr::Create();
}

void TFormToolLine::LoadControls() {
  EnsureShadow();
  const rTLineAttr& w = *mWorking;
  mWidth->SetValue(w.pen_width);
  color_button_show(LineBinding());
  mStartArrow->SetChecked(w.pen_frarr);
  mStartSize->SetValue(w.pen_frasz);
  mEndArrow->SetChecked(w.pen_toarr);
  mEndSize->SetValue(w.pen_toasz);
  ShowShadow(mWorking->shadow.get());
}

void TFormToolLine::StoreRecord(bool also_current) {
  if (!mRecord) return;
  const rTLineAttr& stored = StoredForm();
  mRecord->Assign(&stored);
  if (also_current && mCurrentTool) mCurrentTool->Assign(&stored);
}
