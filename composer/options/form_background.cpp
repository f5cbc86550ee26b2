/*
 * Builds the background options window and ties its controls to the scene's background settings. A
 * user's change goes from a control's handler to a shared scene_set_background routine, and where
 * the choice affects other controls the window then shows the result again and works out which
 * stay usable. Handlers that store settings leave at once while Updating() is true, so values the
 * window sets itself under Guarded are not stored as user input.
 */
#include "composer/options/form_background.h"

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>

#include <QDoubleSpinBox>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

const rBackgroundEditor kBackgroundWindow{cnRenderSampling, false};

// A cancelled dialog gives an empty string, which Browse takes as no choice.
std::string browse_image_file(const std::string& folder) {
  // The dialog leaves the process's current folder alone.
  return QFileDialog::getOpenFileName(nullptr, "Image File Selection", QString::fromStdString(file_dialog_start_folder(folder)),
                                      "JPG, JPEG, PNG, JNG - Image Files (*.jpg *.jpeg *.png *.jng)")
      .toStdString();
}

}  // namespace

std::string background_browse_folder(const std::string& path_bcfn, const std::string& data_folder) {
  std::error_code error;
  // The error code overload makes a folder that is gone or can't be read fall back to the data
  // folder instead of throwing.
  if (!path_bcfn.empty() && std::filesystem::is_directory(path_bcfn, error)) return path_bcfn;
  return (std::filesystem::path(data_folder) / "Images").string() + "/";
}

TFormBackground::TFormBackground(int32_t left, int32_t top, const rSceneEdit& edit)
    : TOptionWindow(OPTION_BACKGROUND, 352, 366, left, top, edit),
      ChooseColor(option_color_dialog),
      ChooseFile(browse_image_file) {
  QWidget* body = Body();
  backSolid = dialog_check(body, "Solid Color", 12, 8, 150);
  backSolClr = dialog_color_button(body, "Color", 170, 4);
  backSolClr->SetButtonAlpha(true);
  backFillOnly = dialog_check(body, "Fill only area inside of Scene Border", 12, 40, 320);
  backImage = dialog_check(body, "Image", 12, 70, 150);
  backImgFN = new QLineEdit(body);
  backImgFN->setGeometry(12, 96, 226, 26);
  browse = dialog_button(body, "Browse", 246, 95, 88);
  const char* modes[6] = {"Stretch", "Fill", "Tile", "Tile Reflect", "Center", "Center Fill"};
  // Three radios to a row: i = 4 ("Center") lands at x = 12 + 1 * 108 = 120 and y = 132 + 1 * 26 =
  // 158. The index is also the placement code that gets stored.
  for (int32_t i = 0; i < 6; ++i)
    backFill[i] = dialog_check(body, modes[i], 12 + (i % 3) * 108, 132 + (i / 3) * 26, 104, true);
  backUseScal = dialog_check(body, "Scale (%)", 12, 192, 150);
  backScale = dialog_spin(body, 12, 216, {"", true, 0, 1, 10, 999});
  backUseTrnsp = dialog_check(body, "Transparency", 176, 192, 150);
  backTransp = dialog_spin(body, 176, 216, {"", true, 0, 1, 0, 255});
  offsetLabels[0] = option_window_label(body, "Offset X (px)", 12, 252, 150);
  offsetLabels[1] = option_window_label(body, "Offset Y (px)", 176, 252, 150);
  backOffsX = dialog_spin(body, 12, 274, {"", true, 0, 1, -9999, 9999});
  backOffsY = dialog_spin(body, 176, 274, {"", true, 0, 1, -9999, 9999});
  body->resize(body->width(), 312);

  backSolid->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    // The routine may settle on a different state than the one clicked, so the box is set from its
    // answer.
    const rBackgroundFill fill = scene_set_background_color_use(Edit(), kBackgroundWindow, box->Checked());
    Guarded([this, fill] {
      backSolid->SetChecked(fill.use_color);
      UpdateEnabling();
    });
  };
  backSolClr->OnClick = [this](TQLNColorButton* button) {
    if (Updating()) return;
    // The dialog works on a copy, so cancelling leaves the stored colour alone; the pop-up opens 6
    // pixels below the button's lower left corner.
    uint32_t argb = Scene().df_bckclr;
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    if (!ChooseColor(&argb, corner + QPoint(0, 6))) return;
    button->SetButtonColor(argb);
    scene_set_background_color(Edit(), kBackgroundWindow, argb);
  };
  backFillOnly->OnClick = [this](TQLNCheckBox* box) {
    if (!Updating()) scene_set_background_inside_only(Edit(), kBackgroundWindow, box->Checked());
  };
  backImage->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    const rBackgroundFill fill = scene_set_background_image_use(Edit(), kBackgroundWindow, box->Checked());
    Guarded([this, fill] {
      // Choosing the image can affect the solid colour too, so that box is refreshed from the
      // answer.
      backSolid->SetChecked(fill.use_color);
      UpdateEnabling();
    });
  };
  QObject::connect(backImgFN, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!Updating()) scene_set_background_file(Edit(), kBackgroundWindow, text.toStdString());
  });
  browse->OnClick = [this](TQLNButton*) { Browse(); };
  for (int32_t i = 0; i < 6; ++i) {
    // i is captured by value; a reference to the loop variable would dangle by the time of a
    // click.
    backFill[i]->OnClick = [this, i](TQLNCheckBox* box) {
      if (Updating()) return;
      if (!box->Checked()) {  // the chosen radio clicked again stays chosen
        Guarded([this] { ShowFill(); });
        return;
      }
      scene_set_background_placement(Edit(), kBackgroundWindow, static_cast<uint8_t>(i));
      Guarded([this] {
        // Checks the chosen radio and clears the other five; the enabling follows because scale
        // and offsets depend on the placement.
        ShowFill();
        UpdateEnabling();
      });
    };
  }
  // Ties a check box to the spin it governs. The handler copies spin and which, since this
  // helper's parameters are gone when a click comes.
  const auto bind_switch = [this](TQLNCheckBox* box, TSpinEditGauge* spin, eBackgroundValue which) {
    box->OnClick = [this, spin, which](TQLNCheckBox* sender) {
      if (Updating()) return;
      scene_set_background_switch(Edit(), kBackgroundWindow, which, sender->Checked());
      spin->setEnabled(sender->Checked());
      // The spin must be enabled first, as a disabled widget can't take the focus.
      if (sender->Checked()) spin->Edit()->setFocus();
    };
  };
  bind_switch(backUseScal, backScale, BACK_SCALE);
  bind_switch(backUseTrnsp, backTransp, BACK_OPACITY);
  const auto bind_value = [this](TSpinEditGauge* spin, eBackgroundValue which) {
    spin->OnChange = [this, which](TSpinEditGauge* sender) {
      // Takes the value through the clamping helper, so a half-typed number outside the spin's
      // limits isn't passed on as it stands.
      if (!Updating()) scene_set_background_value(Edit(), kBackgroundWindow, which, dialog_spin_clamped(sender));
    };
  };
  bind_value(backScale, BACK_SCALE);
  bind_value(backTransp, BACK_OPACITY);
  bind_value(backOffsX, BACK_OFFSET_X);
  bind_value(backOffsY, BACK_OFFSET_Y);
}

void TFormBackground::Browse() {
  // The button is only recoloured when the image is off, not disabled, so its clicks still arrive
  // and are stopped here.
  if (!mBrowseUsable) return;
  rCaptureCommons& commons = Edit().commons;
  const std::string chosen = ChooseFile(background_browse_folder(commons.path_bcfn, data_folder()));
  if (chosen.empty()) return;
  // Remembered as the next starting folder: "/pics/sky.jpg" leaves "/pics/".
  commons.path_bcfn = std::filesystem::path(chosen).parent_path().string() + "/";
  // Through the edit's own change, so the name is stored and the image requested.
  Scene().bc_imgfnm.clear();
  // QLineEdit reports textChanged only for a different text, so choosing the same file again would
  // go unnoticed without this clear. The guard keeps the empty name from being handled as input;
  // the setText below runs unguarded on purpose, to reach the handler.
  Guarded([this] { backImgFN->clear(); });
  backImgFN->setText(QString::fromStdString(chosen));
}

void TFormBackground::ShowFill() {
  // The radios follow the shown placement, not the raw stored code.
  const uint8_t shown = scene_shown_placement(Scene().bc_imgapp);
  for (int32_t i = 0; i < 6; ++i) backFill[i]->SetChecked(i == shown);
}

void TFormBackground::LoadControls() {
  const rComposition& c = Scene();
  backSolid->SetChecked(c.bc_useclr);
  backSolClr->SetButtonColor(c.df_bckclr);
  backFillOnly->SetChecked(c.bc_ibonly);
  backImage->SetChecked(c.bc_useimg);
  // setText fires textChanged, so Updating() has to be true here to keep loading from being
  // handled as typing.
  backImgFN->setText(QString::fromStdString(c.bc_imgfnm));
  ShowFill();
  backUseScal->SetChecked(c.bc_iscuse);
  backScale->SetValue(c.bc_iscale);
  backUseTrnsp->SetChecked(c.bc_itruse);
  backTransp->SetValue(c.bc_imgtrn);
  backOffsX->SetValue(c.bc_ioffsx);
  backOffsY->SetValue(c.bc_ioffsy);
  // Comes last because it reads the scale and transparency boxes set above.
  UpdateEnabling();
}

QWidget* TFormBackground::FirstFocus() { return backSolid; }

void TFormBackground::UpdateEnabling() {
  const rComposition& c = Scene();
  backSolClr->SetEnabled(c.bc_useclr);
  const bool image = c.bc_useimg;
  backImgFN->setEnabled(image);
  // Read by Browse, so colour and behaviour of the button change together.
  mBrowseUsable = image;
  browse->SetColorIndex(image ? CLR_ORANGE : CLR_GRAY);
  for (TQLNCheckBox* box : backFill) box->SetEnabled(image);
  backUseScal->SetEnabled(image);
  backUseTrnsp->SetEnabled(image);
  // Both spins need the image and their own box; transparency stays available in every placement,
  // while scale is narrowed further below.
  backScale->setEnabled(image && backUseScal->Checked());
  backTransp->setEnabled(image && backUseTrnsp->Checked());
  bool offsets = image;
  if (image) {
    const uint8_t mode = scene_shown_placement(c.bc_imgapp);
    // Codes 2, 3 and 4 are Tile, Tile Reflect and Center; the stretching and filling placements
    // set the image's size themselves, so a scale has no use there.
    const bool scalable = mode == 2 || mode == 3 || mode == 4;
    backUseScal->SetEnabled(scalable);
    backScale->setEnabled(scalable && backUseScal->Checked());
    // Only the two tiling placements take offsets. With Center and the scale box ticked, the scale
    // spin is enabled and both offsets are disabled.
    offsets = mode == 2 || mode == 3;
  }
  for (TQLNLabel* label : offsetLabels) label->SetEnabled(offsets);
  backOffsX->setEnabled(offsets);
  backOffsY->setEnabled(offsets);
}
