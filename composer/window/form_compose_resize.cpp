// TFormCompose: the editing of the scene panel's "Resize" page. The page's builder makes
// the controls and SyncResizePanel fills them; here each control stores its value through
// the resize routines (com_scene_resize.h), which compute the output size again and refit
// the shown output at once; the filter sample follows the scaling method and the filter.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <functional>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/options/com_resize_filter_view.h"
#include "composer/options/com_scene_option_windows.h"
#include "composer/options/com_scene_resize.h"
#include "composer/window/form_compose.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// The page's apply step on the window: the refit keeps the focus where the user edits.
class cPageOutputTarget : public iOutputSizeCalls {
public:
  explicit cPageOutputTarget(TFormCompose& window) : mWindow(window) {}
  void RequestRefit(bool now, int32_t delay_ms) override {
    // The focused widget is noted before the refit and given the focus again if the refit moved
    // it, so a user typing in a spin box can go on typing.
    QWidget* focused = QApplication::focusWidget();
    mWindow.RequestRefit(now, delay_ms);
    if (focused && QApplication::focusWidget() != focused) focused->setFocus(Qt::OtherFocusReason);
  }
  // The leading :: picks the free function. Without it the lookup would stop at this method, which
  // takes no argument, and the call would not compile.
  void UpdateOutputSize() override { ::UpdateOutputSize(&mWindow); }
  bool OutputView() const override { return mWindow.IsOutputView(); }

private:
  TFormCompose& mWindow;
};

// The outer-border button's mark in the colour pop-up's binding.
constexpr int32_t cnResizeColorTag = 0x100;

// Dereferences the settings and the composition without a test, so callers check both first, as
// the two click handlers below do. The binding points straight into the record: colour and
// gradient are the composition's own fields.
rColorButton resize_color_binding(TQLNColorButton* button) {
  rComposition& c = *gCaptureCommons->composition;
  rColorButton binding;
  binding.button = button;
  binding.target = {&c.rs_brdclr, &c.rs_brdgrd};
  binding.tag = cnResizeColorTag;
  return binding;
}

}  // namespace

// Wraps the pop-up's four store calls so that edits tagged cnResizeColorTag reach the resize
// routines and the others pass on unchanged. The store calls of the other buttons must already be
// set when this runs, since they are copied here once.
void TFormCompose::BindResizeColor() {
  cColorPopup* popup = SceneColorPopup();
  auto* button = findChild<TQLNColorButton*>("reszOutBClr");
  if (!popup || !button) return;
  // The pop-up's store calls serve the other scene buttons; the outer border's go to the
  // resize routines.
  auto run = [this](const std::function<void(const rResizeEdit&)>& fn) {
    // The target lives on the stack for one call; the edit made from it must not be kept after fn
    // returns.
    cPageOutputTarget output(*this);
    fn(rResizeEdit{{*gCaptureCommons, *this}, output});
  };
  // A copy by value, held by each wrapper below. A reference to popup->Store would make a wrapper
  // call itself for the other buttons' tags.
  cColorPopup::rStoreCalls others = popup->Store;
  popup->Store.mixed = [run, others](const rColorButton& b, uint32_t color) {
    if (b.tag != cnResizeColorTag) return others.mixed(b, color);
    run([color](const rResizeEdit& e) { resize_color_mixed(e, color); });
  };
  popup->Store.picked = [run, others](const rColorButton& b, uint32_t color) {
    if (b.tag != cnResizeColorTag) return others.picked(b, color);
    run([color](const rResizeEdit& e) { resize_color_picked(e, color); });
  };
  popup->Store.edit_gradient = [run, others](const rColorButton& b, int32_t x, int32_t y) {
    if (b.tag != cnResizeColorTag) return others.edit_gradient(b, x, y);
    run([x, y](const rResizeEdit& e) { resize_color_edit_gradient(e, x, y); });
  };
  popup->Store.use_gradient = [run, others](const rColorButton& b) {
    if (b.tag != cnResizeColorTag) return others.use_gradient(b);
    run([](const rResizeEdit& e) { resize_color_use_gradient(e); });
  };
  button->OnClick = [this](TQLNColorButton* sender) {
    if (!mUpdating && gCaptureCommons && gCaptureCommons->composition)
      SceneColorPopup()->Open(resize_color_binding(sender));
  };
  button->OnRClick = [this](TQLNColorButton* sender) {
    if (!mUpdating && gCaptureCommons && gCaptureCommons->composition)
      SceneColorPopup()->RightClick(resize_color_binding(sender));
  };
}



// Shows rs_method on the two radios and the filter list: true checks "Resize to Output" and
// enables the filter, while false, or no settings at all, checks "Render to Output" and disables
// it. The sample is refreshed after the guard has its earlier value back.
void TFormCompose::ShowScalingMethod() {
  const bool resample = gCaptureCommons && gCaptureCommons->composition && gCaptureCommons->composition->rs_method;
  auto* resize_to = findChild<TQLNCheckBox*>("reszToOutput");
  auto* render_to = findChild<TQLNCheckBox*>("reszRender");
  auto* filter = findChild<QComboBox*>("reszFilter");
  const bool was = mUpdating;
  mUpdating = true;
  if (resize_to) resize_to->SetChecked(resample);
  if (render_to) render_to->SetChecked(!resample);
  if (filter) filter->setEnabled(resample);
  mUpdating = was;
  if (mResizeFilter) mResizeFilter->Refresh();
}

// Needs the page's controls to exist under their object names, because findChild looks them up by
// these. Without the filter list nothing is bound.
void TFormCompose::BindResizePage() {
  auto* filter = findChild<QComboBox*>("reszFilter");
  if (!filter) return;
  mResizeFilter = new TResizeFilterView(filter->parentWidget());
  // Stands beside the two scaling radios, which start at x 8 and are 140 wide: they end at 148, so
  // 152 leaves a gap of four pixels.
  mResizeFilter->move(152, 380);
  // The resize window asks the same of the composer as the page.
  if (mOptionWindows) mOptionWindows->SetOutputCalls(std::make_unique<cPageOutputTarget>(*this));

  // Runs a routine with the page's edit; nothing under the guard or without settings.
  auto edit = [this](const std::function<void(const rResizeEdit&)>& fn) {
    // The result tells the handlers whether the routine ran at all; those that show the page again
    // or move the focus do so only on true.
    if (mUpdating || !gCaptureCommons || !gCaptureCommons->composition) return false;
    cPageOutputTarget output(*this);
    fn(rResizeEdit{{*gCaptureCommons, *this}, output});
    return true;
  };
  // The page shown again from the settings (its enabling rules with it).
  auto reshow = [this] {
    // SyncResizePanel refills lists and spin boxes, and without the guard these changes would come
    // back as user edits. It leaves the two scaling radios alone, so ShowScalingMethod has to
    // follow.
    const bool was = mUpdating;
    mUpdating = true;
    SyncResizePanel();
    mUpdating = was;
    ShowScalingMethod();
  };
  // (The page's own classes have no meta-object of their own: a name finds the one control.)
  auto focus = [this](const char* name) {
    if (std::string(name) == "reszPreset") findChild<QComboBox*>(name)->setFocus(Qt::OtherFocusReason);
    else findChild<TSpinEditGauge*>(name)->Edit()->setFocus(Qt::OtherFocusReason);
  };
  auto check = [this](const char* name) { return findChild<TQLNCheckBox*>(name); };
  auto spin = [this](const char* name) { return findChild<TSpinEditGauge*>(name); };
  auto list = [this](const char* name) { return findChild<QComboBox*>(name); };

  // The helper lambdas are captured by copy, here and below, as they are locals of this method and
  // the handlers run long after it has returned.
  check("reszLarger")->OnClick = [edit](TQLNCheckBox* box) {
    edit([box](const rResizeEdit& e) { resize_set_larger(e, box->Checked()); });
  };
  const std::pair<const char*, eResizeMode> modes[] = {
      {"reszPred", RESIZE_PREDEFINED}, {"reszCustom", RESIZE_CUSTOM}, {"reszScaleUse", RESIZE_SCALE}};
  for (const auto& item : modes) {
    const char* name = item.first;
    const eResizeMode mode = item.second;
    check(name)->OnClick = [edit, reshow, focus, mode](TQLNCheckBox*) {
      // Under the guard or without settings nothing was stored, so the page is left as it is.
      // Otherwise reshow comes before focus: it enables the control of the new mode, and a
      // disabled widget cannot take the focus.
      if (!edit([mode](const rResizeEdit& e) { resize_set_mode(e, mode); })) return;
      reshow();
      if (mode == RESIZE_PREDEFINED) focus("reszPreset");
      if (mode == RESIZE_SCALE) focus("reszScale");
    };
  }
  // The activated signal comes from a user's pick and not from setCurrentIndex, so refilling the
  // list does not choose a preset. The routine returns the line to show, which may differ from the
  // one picked.
  connect(list("reszPreset"), &QComboBox::activated, this, [this, edit](int line) {
    rPresetChoice choice;
    if (!edit([&](const rResizeEdit& e) { choice = resize_choose_preset(e, *mPresetSizes, line); })) return;
    const bool was = mUpdating;
    mUpdating = true;
    findChild<QComboBox*>("reszPreset")->setCurrentIndex(choice.line);
    mUpdating = was;
  });
  const std::pair<const char*, const char*> sides[] = {{"reszCWUse", "reszCWidth"}, {"reszCHUse", "reszCHeight"}};
  for (const auto& item : sides) {
    const char* box_name = item.first;
    const char* spin_name = item.second;
    const bool height = std::string(box_name) == "reszCHUse";
    check(box_name)->OnClick = [edit, reshow, focus, height, spin_name](TQLNCheckBox* box) {
      rSidesUsed used;
      if (!edit([&](const rResizeEdit& e) { used = resize_set_side_use(e, height, box->Checked()); })) return;
      reshow();
      // The routine returns which sides are in use after the change. The spin box gets the focus
      // only if its own side is among them, so unticking a box does not move the focus there.
      if (height ? used.height : used.width) focus(spin_name);
    };
    spin(spin_name)->OnChange = [edit, height](TSpinEditGauge* sender) {
      edit([&](const rResizeEdit& e) { resize_set_side(e, height, dialog_spin_clamped(sender)); });
    };
  }
  spin("reszScale")->OnChange = [edit](TSpinEditGauge* sender) {
    edit([&](const rResizeEdit& e) { resize_set_scale(e, dialog_spin_clamped(sender)); });
  };
  for (const char* name : {"reszAlignX", "reszAlignY"}) {
    // One handler serves both lists: "reszAlignY" gives vertical = true, "reszAlignX" false, and
    // the line number picked is passed on as the alignment.
    const bool vertical = std::string(name) == "reszAlignY";
    connect(list(name), &QComboBox::activated, this, [edit, vertical](int line) {
      edit([&](const rResizeEdit& e) { resize_set_align(e, vertical, line); });
    });
  }
  check("reszOutBUse")->OnClick = [edit, reshow, focus](TQLNCheckBox* box) {
    if (!edit([box](const rResizeEdit& e) { resize_set_border_use(e, box->Checked()); })) return;
    reshow();
    if (box->Checked()) focus("reszOutBorder");
  };
  spin("reszOutBorder")->OnChange = [edit](TSpinEditGauge* sender) {
    edit([&](const rResizeEdit& e) { resize_set_border_width(e, dialog_spin_clamped(sender)); });
  };
  const std::pair<const char*, bool> methods[] = {{"reszToOutput", true}, {"reszRender", false}};
  for (const auto& item : methods) {
    const char* name = item.first;
    const bool resample = item.second;
    // The clicked radio's own state is not read: each radio stands for a fixed value of rs_method,
    // and ShowScalingMethod then sets both from the record. A second click on the chosen one
    // therefore leaves it checked.
    check(name)->OnClick = [this, edit, resample](TQLNCheckBox*) {
      if (edit([resample](const rResizeEdit& e) { resize_set_method(e, resample); })) ShowScalingMethod();
    };
  }
  connect(filter, &QComboBox::activated, this, [this, edit](int line) {
    if (edit([line](const rResizeEdit& e) { resize_set_filter(e, line); })) ShowScalingMethod();
  });
  // A reset can change values and enabling rules across the page, so the whole page is shown again
  // and not just one control.
  findChild<TQLNButton*>("reszReset")->OnClick = [edit, reshow](TQLNButton*) {
    if (edit([](const rResizeEdit& e) { resize_reset(e); })) reshow();
  };
}
