/*
 * Builds the output size window and ties its controls to the rs_ fields of the scene. The
 * constructor makes the controls and their handlers, and LoadControls fills them. A handler passes
 * the user's choice to a resize_ function through ResizeEdit(); where other controls depend on it,
 * an Update method then reads the scene again and sets ticks and enabled states from there.
 * Handlers return early while Updating() holds, and Guarded wraps the changes that code makes to
 * ticks and list rows, so that they do not pass for edits.
 */
#include "composer/options/form_resize.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QStandardItemModel>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/options/com_resize_filter_view.h"
#include "composer/options/com_scene_panel_rules.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// Without a composer the changes are stored and synced only.
class cNoOutput : public iOutputSizeCalls {
public:
  // The two requests do nothing and the view reports false, so callers can use an output without
  // testing for null.
  void RequestRefit(bool, int32_t) override {}
  void UpdateOutputSize() override {}
  bool OutputView() const override { return false; }
};
// It holds no state, so windows can share it, and its static lifetime lets mOutput keep a plain
// pointer to it.
cNoOutput gNoOutput;

constexpr int32_t cnResizeWidth = 519, cnResizeHeight = 412;
constexpr int32_t cnPresetRows = 18;

QComboBox* window_list(QWidget* parent, int32_t x, int32_t y, int32_t width) {
  auto* list = new QComboBox(parent);
  list->setGeometry(x, y, width, 26);
  return list;
}

}  // namespace

// Only the pointer to output is kept, so the caller's object must live as long as the window. A
// null is replaced here, which is why ResizeEdit() can dereference mOutput without a test.
TFormResize::TFormResize(int32_t left, int32_t top, const rSceneEdit& edit, iOutputSizeCalls* output)
    : TOptionWindow(OPTION_RESIZE, cnResizeWidth, cnResizeHeight, left, top, edit),
      ChooseColor(option_color_dialog),
      mSizes(std::make_unique<cPredSz>()),
      mOutput(output ? output : &gNoOutput) {
  // The table has to be filled before the controls are loaded: LoadControls lists it line by line,
  // and a pick is looked up in it by line.
  resize_fill_presets(*mSizes);
  QWidget* body = Body();
  // The left column: the size.
  reszUsePred = dialog_check(body, "Predefined", 12, 8, 200, true);
  reszPredef = window_list(body, 30, 34, 250);
  QFont arial("Arial");
  arial.setPixelSize(12);
  reszPredef->setFont(arial);
  reszPredef->setMaxVisibleItems(cnPresetRows);
  // A list pop-up rather than a menu over the field, so that it keeps to its rows.
  reszPredef->setStyleSheet("QComboBox { combobox-popup: 0; }");
  reszUseCust = dialog_check(body, "Custom size", 12, 70, 200, true);
  reszCUseX = dialog_check(body, "Width (X)", 30, 98, 100);
  reszCWidth = dialog_spin(body, 134, 96, {"", true, 0, 1, 1, 9999});
  reszCWidth->resize(110, 28);
  reszLCX = option_window_label(body, "px", 250, 100, 30);
  reszCUseY = dialog_check(body, "Height (Y)", 30, 130, 100);
  reszCHeight = dialog_spin(body, 134, 128, {"", true, 0, 1, 1, 9999});
  reszCHeight->resize(110, 28);
  reszLCY = option_window_label(body, "px", 250, 132, 30);
  reszUseScale = dialog_check(body, "Scale (%)", 12, 166, 110, true);
  reszScale = dialog_spin(body, 134, 164, {"", true, 0, 1, 1, 999});
  reszScale->resize(110, 28);
  reszRenOutB = dialog_check(body, "Render Outer Border (px)", 12, 206, 220);
  reszOutBorder = dialog_spin(body, 30, 232, {"", true, 0, 1, 1, 99});
  reszOutBorder->resize(110, 28);
  reszOutBClr = dialog_color_button(body, "Color", 150, 232);
  reszOutBClr->SetButtonAlpha(true);
  reszOutBClr->resize(110, 28);
  // The right column: the place of the scene, the method and its filter.
  auto* align_note = option_window_label(
      body,
      "~<ct=green>Resizing is not changing captured image aspect ratio. If either side doesn't match destination "
      "size, image will be aligned with empty space on odd side according to the following settings:~>",
      296, 8, 200);
  // The note wraps over several lines and gets its height by hand: from 8 it ends at 130, just
  // above the heading at 132.
  align_note->resize(200, 122);
  option_window_label(body, "Vertical Align", 296, 132, 200);
  reszAlignVer = window_list(body, 296, 154, 200);
  option_window_label(body, "Horizontal Align", 296, 186, 200);
  reszAlignHor = window_list(body, 296, 208, 200);
  auto* filter_note = option_window_label(
      body,
      "~<ct=green>When resizing Output Image, properly selected Resampling Filter can improve final image "
      "quality. Focus on detail and change filters to see the result.~>",
      12, 272, 270);
  filter_note->resize(270, 84);
  reszRenderTo = dialog_check(body, "Render to Output size", 296, 246, 200, true);
  reszResizeTo = dialog_check(body, "Resize to Output size", 296, 272, 200, true);
  reszResFilter = window_list(body, 296, 302, 200);
  reszFPanel = new TResizeFilterView(body);
  reszFPanel->move(296, 336);
  // With 420 the body is taller than the whole window of 412, so its lower end is reached by
  // scrolling.
  body->resize(body->width(), 420);
  // Below the scroll box, where the other windows say that changes apply immediately.
  reszOutApply = dialog_check(this, "Apply changes in this dialog immediately when in Output Image preview mode", 8,
                              cnResizeHeight - 24, cnResizeWidth - 16);
  SetFootRow(reszOutApply);

  // ---- the handlers ----
  const std::pair<TQLNCheckBox*, eResizeMode> modes[] = {
      {reszUsePred, RESIZE_PREDEFINED}, {reszUseCust, RESIZE_CUSTOM}, {reszUseScale, RESIZE_SCALE}};
  // The handler keeps its own copy of the mode, since the loop variables are gone when a click
  // comes. The three boxes work as one choice because UpdateModeEnabled sets all three ticks again
  // from the scene.
  for (const auto& item : modes) {
    TQLNCheckBox* box = item.first;
    const eResizeMode mode = item.second;
    box->OnClick = [this, mode](TQLNCheckBox*) {
      if (Updating()) return;
      resize_set_mode(ResizeEdit(), mode);
      Guarded([this] { UpdateModeEnabled(); });
      // The focus moves last, as a disabled field cannot take it and UpdateModeEnabled may only
      // just have enabled this one.
      if (mode == RESIZE_PREDEFINED) reszPredef->setFocus(Qt::OtherFocusReason);
      if (mode == RESIZE_SCALE) reszScale->Edit()->setFocus(Qt::OtherFocusReason);
    };
  }
  // QComboBox sends activated for a pick by the user, not for setCurrentIndex, and also when the
  // same line is picked again.
  connect(reszPredef, &QComboBox::activated, this, [this](int line) {
    if (Updating()) return;
    const rPresetChoice choice = resize_choose_preset(ResizeEdit(), *mSizes, line);
    // The list is set to the returned line, not the picked one, so resize_choose_preset decides
    // which entry shows.
    Guarded([this, choice] { reszPredef->setCurrentIndex(choice.line); });
  });
  for (TQLNCheckBox* box : {reszCUseX, reszCUseY}) {
    const bool height = box == reszCUseY;
    box->OnClick = [this, height](TQLNCheckBox* sender) {
      if (Updating()) return;
      // The call returns the use of both sides, and both boxes are set from it, so they show what
      // was settled even where that differs from the click.
      const rSidesUsed sides = resize_set_side_use(ResizeEdit(), height, sender->Checked());
      Guarded([this, sides] {
        reszCUseX->SetChecked(sides.width);
        reszCUseY->SetChecked(sides.height);
        UpdateModeEnabled();
      });
      // The result is tested, not the click: if unticking the width leaves sides.width false, the
      // focus stays where it is.
      if (height ? sides.height : sides.width) (height ? reszCHeight : reszCWidth)->Edit()->setFocus();
    };
  }
  reszCWidth->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) resize_set_side(ResizeEdit(), false, dialog_spin_clamped(spin));
  };
  reszCHeight->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) resize_set_side(ResizeEdit(), true, dialog_spin_clamped(spin));
  };
  reszScale->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) resize_set_scale(ResizeEdit(), dialog_spin_clamped(spin));
  };
  connect(reszAlignVer, &QComboBox::activated, this, [this](int line) {
    if (!Updating()) resize_set_align(ResizeEdit(), true, line);
  });
  connect(reszAlignHor, &QComboBox::activated, this, [this](int line) {
    if (!Updating()) resize_set_align(ResizeEdit(), false, line);
  });
  reszRenOutB->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    resize_set_border_use(ResizeEdit(), box->Checked());
    // This changes enabled states only, no ticks or values, so it needs no Guarded. It must
    // precede the focus call, which needs an enabled field.
    UpdateBorderEnabled();
    if (box->Checked()) reszOutBorder->Edit()->setFocus();
  };
  reszOutBorder->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) resize_set_border_width(ResizeEdit(), dialog_spin_clamped(spin));
  };
  reszOutBClr->OnClick = [this](TQLNColorButton* button) {
    if (Updating()) return;
    uint32_t argb = Scene().rs_brdclr;
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    // The dialog is placed from the button's lower left corner, 230 to the left and 6 down: a
    // corner at (600, 400) gives (370, 406).
    const bool ok = ChooseColor(&argb, corner + QPoint(-230, 6));
    if (ok) button->SetButtonColor(argb);
    // Called after a cancel too, with ok false, so the setter learns of both outcomes; the
    // button's colour changes only on OK.
    resize_set_border_color(ResizeEdit(), ok, argb);
  };
  for (TQLNCheckBox* box : {reszRenderTo, reszResizeTo}) {
    const bool resample = box == reszResizeTo;
    box->OnClick = [this, resample](TQLNCheckBox*) {
      if (Updating()) return;
      resize_set_method(ResizeEdit(), resample);
      UpdateMethod();
    };
  }
  connect(reszResFilter, &QComboBox::activated, this, [this](int line) {
    if (Updating()) return;
    resize_set_filter(ResizeEdit(), line);
    // The call matters here for its refresh of reszFPanel, which has to follow the storing of the
    // new filter.
    UpdateMethod();
  });
  reszOutApply->OnClick = [this](TQLNCheckBox* box) {
    if (!Updating()) resize_set_apply_immediately(ResizeEdit(), box->Checked());
  };
}

// Defined here because the header only declares cPredSz, and the unique_ptr needs the complete
// type to delete the table.
TFormResize::~TFormResize() = default;

// Made anew for each call. It carries the address of mFlags, so it must not be kept beyond the
// life of the window.
rResizeEdit TFormResize::ResizeEdit() { return rResizeEdit{Edit(), *mOutput, &mFlags}; }

void TFormResize::LoadControls() {
  const rComposition& c = Scene();
  // Emptied first, so that loading again does not double the entries; the other lists below do the
  // same.
  reszPredef->clear();
  for (const rPredSz* size = mSizes->FirstSize(); size; size = size->next)
    reszPredef->addItem(qstring_from_text(
        scene_preset_entry(size->width, size->height, size->caption.data ? size->caption.data : "")));
  // Separators and headings cannot be chosen.
  if (auto* model = qobject_cast<QStandardItemModel*>(reszPredef->model())) {
    int32_t line = 0;
    // The counter moves with the table pointer, so it names the row added above for that size.
    // Both sides must be zero to disable a row: an entry of 800 by 0 would stay selectable.
    for (const rPredSz* size = mSizes->FirstSize(); size; size = size->next, ++line)
      if (size->width == 0 && size->height == 0) model->item(line)->setEnabled(false);
  }
  reszPredef->setCurrentIndex(scene_preset_index(*mSizes, c.rs_preddx, c.rs_preddy));
  reszCUseX->SetChecked(c.rs_cdxuse);
  reszCWidth->SetValue(c.rs_custdx);
  reszCUseY->SetChecked(c.rs_cdyuse);
  reszCHeight->SetValue(c.rs_custdy);
  reszScale->SetValue(c.rs_rscale);
  reszAlignHor->clear();
  reszAlignHor->addItems({"Left", "Center", "Right"});
  // The handlers pass the bare row number to resize_set_align, so the order of these captions must
  // match both that function and resize_align_line. The flag is true for the vertical list, as in
  // the handlers.
  reszAlignHor->setCurrentIndex(resize_align_line(c.rs_alhorz, false));
  reszAlignVer->clear();
  reszAlignVer->addItems({"Top", "Middle", "Bottom"});
  reszAlignVer->setCurrentIndex(resize_align_line(c.rs_alvert, true));
  UpdateModeEnabled();
  reszRenOutB->SetChecked(c.rs_brduse);
  reszOutBorder->SetValue(c.rs_outbrd);
  reszOutBClr->SetButtonColor(c.rs_brdclr);
  UpdateBorderEnabled();
  reszResFilter->clear();
  for (int32_t line = 0; line < cnResizeFilters; ++line)
    reszResFilter->addItem(qstring_from_text(resize_filter_caption(line)));
  reszResFilter->setCurrentIndex(resize_filter_line(c.rs_filter));
  // This tick comes from mFlags and not from the scene, so it lasts no longer than the window.
  reszOutApply->SetChecked(mFlags.apply_immediately);
  UpdateMethod();
}

QWidget* TFormResize::FirstFocus() { return reszPredef; }

// The enabled states come from scene_resize_sheet, the ticks straight from the scene's flags. Each
// "px" label follows its own field. The method sets ticks without a guard of its own, so a handler
// has to call it inside Guarded.
void TFormResize::UpdateModeEnabled() {
  const rResizeSheet s = scene_resize_sheet(Scene());
  reszPredef->setEnabled(s.preset_enabled);
  reszCUseX->SetEnabled(s.custom_enabled);
  reszCUseY->SetEnabled(s.custom_enabled);
  reszCWidth->setEnabled(s.width_enabled);
  reszLCX->SetEnabled(s.width_enabled);
  reszCHeight->setEnabled(s.height_enabled);
  reszLCY->SetEnabled(s.height_enabled);
  reszScale->setEnabled(s.scale_enabled);
  reszUsePred->SetChecked(Scene().rs_preuse);
  reszUseCust->SetChecked(Scene().rs_cstuse);
  reszUseScale->SetChecked(Scene().rs_scluse);
}

void TFormResize::UpdateBorderEnabled() {
  reszOutBorder->setEnabled(Scene().rs_brduse);
  reszOutBClr->SetEnabled(Scene().rs_brduse);
}

// Both boxes show the one flag rs_method: true ticks reszResizeTo and enables the filter list,
// false ticks reszRenderTo and disables it. Unlike UpdateModeEnabled, this method brings its own
// Guarded, so handlers call it directly.
void TFormResize::UpdateMethod() {
  Guarded([this] {
    reszResizeTo->SetChecked(Scene().rs_method);
    reszRenderTo->SetChecked(!Scene().rs_method);
    reszResFilter->setEnabled(Scene().rs_method);
  });
  reszFPanel->Refresh();
}
