/*
 * Builds the watermark window and ties its controls to the scene's wm_ fields and to rs_outwtm,
 * which picks the layer. Handlers store a change through the scene_set_watermark_ functions with
 * WatermarkEdit(), and the Update methods then set ticks and enabled states from the scene, not
 * from the controls. Font, colour and file choices go through the ChooseFont, ChooseColor and
 * ChooseFile members, which start out as the real dialogs. The free functions in the middle
 * translate between the scene's font fields and a QFont.
 */
#include "composer/options/form_watermark.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/options/form_background.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// On cancel the caller's font stays untouched and the result is false.
bool watermark_font_dialog(QFont* font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, *font, nullptr, "Font");
  if (ok) *font = chosen;
  return ok;
}

// The result is empty when the dialog is cancelled, which is what Browse tests for.
std::string watermark_image_file(const std::string& folder) {
  // The dialog leaves the process's current folder alone.
  return QFileDialog::getOpenFileName(nullptr, "Image File Selection", QString::fromStdString(file_dialog_start_folder(folder)),
                                      "JPG, JPEG, PNG, JNG - Image Files (*.jpg *.jpeg *.png *.jng)")
      .toStdString();
}

QLineEdit* watermark_edit(QWidget* parent, int32_t x, int32_t y, int32_t width) {
  auto* edit = new QLineEdit(parent);
  QFont font("Arial");
  font.setPixelSize(13);
  edit->setFont(font);
  edit->setGeometry(x, y, width, 26);
  return edit;
}

TQLNButton* watermark_button(QWidget* parent, const char* caption, int32_t x, int32_t y) {
  return dialog_button(parent, caption, x, y, 80);
}

}  // namespace

// Qt wants a pixel size above zero, so the sign is dropped and zero becomes 1: -16 gives 16.
// INT32_MIN is replaced first, because its absolute value does not fit an int32_t.
QFont watermark_dialog_font(const std::string& face, int32_t size, uint8_t style) {
  QFont font(QString::fromStdString(face));
  font.setPixelSize(std::max(1, std::abs(size == INT32_MIN ? INT32_MAX : size)));
  font.setBold(style & TEXT_BOLD);
  font.setItalic(style & TEXT_ITALIC);
  return font;
}

// QFont reports a pixel size of -1 when the size was set in points; then the points are converted
// at 72 to the inch, so 12 points at 96 dpi give 16 pixels. The cap of 9999 comes before the
// rounding and keeps the cast in range, and the result is at least 1.
int32_t watermark_font_size(const QFont& font, double dpi) {
  if (font.pixelSize() > 0) return font.pixelSize();
  const double pixels = std::fabs(font.pointSizeF()) * dpi / 72.0;
  return std::max(1, int32_t(std::lround(std::min(pixels, 9999.0))));
}

// The reverse of the style bits read in watermark_dialog_font. Only bold and italic are carried;
// anything else picked in the font dialog, such as underline, is dropped.
uint8_t watermark_font_style(const QFont& font) {
  return uint8_t((font.bold() ? TEXT_BOLD : 0) | (font.italic() ? TEXT_ITALIC : 0));
}

TFormWatermark::TFormWatermark(int32_t left, int32_t top, const rSceneEdit& edit, iWatermarkRequests& requests)
    : TOptionWindow(OPTION_WATERMARK, 476, 344, left, top, edit),
      ChooseColor(option_color_dialog),
      ChooseFont(watermark_font_dialog),
      ChooseFile(watermark_image_file),
      mRequests(requests) {
  QWidget* body = Body();
  wmrkOverCap = dialog_check(body, "Watermark over Capture Scene (May scale on Output)", 12, 6, 440, true);
  wmrkOverOut = dialog_check(body, "Watermark over Output Image (Same size on Output)", 12, 28, 440, true);
  wmrkUseText = dialog_check(body, "Text", 12, 54, 100, true);
  wmrkText = watermark_edit(body, 30, 78, 240);
  wmrkFont = watermark_button(body, "Font", 278, 77);
  wmrkTextClr = dialog_color_button(body, "Color", 364, 77);
  wmrkTextClr->resize(88, 28);
  wmrkTextClr->SetButtonAlpha(true);
  wmrkUseImage = dialog_check(body, "Image", 12, 110, 100, true);
  wmrkImgFN = watermark_edit(body, 30, 134, 326);
  browse = watermark_button(body, "Browse", 364, 133);
  wmrkUseTrans = dialog_check(body, "Transparency", 30, 168, 130);
  wmrkTransp = dialog_spin(body, 30, 190, {"", true, 0, 1, 0, 255});
  wmrkUseScale = dialog_check(body, "Scale (%)", 164, 168, 130);
  wmrkScale = dialog_spin(body, 164, 190, {"", true, 0, 1, 10, 999});
  const char* rows[5] = {"000", "025", "050", "075", "100"};
  const char* columns[3] = {"L", "C", "R"};
  // The cells are stored row by row, and the click handlers and UpdatePlacement rely on the index
  // r * 3 + c. Row 2, column 1 is cell 7, named "wmrk050C", at x 360 and y 210.
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      TQLNCheckBox* cell = dialog_check(body, "", 330 + c * 30, 168 + r * 21, 24, true);
      cell->setObjectName(QString("wmrk") + rows[r] + columns[c]);
      cells[size_t(r * 3 + c)] = cell;
    }
  wmrkLPadd = option_window_label(body, "Padding (px)", 30, 224, 130);
  wmrkPadding = dialog_spin(body, 30, 244, {"", true, 0, 1, 1, 99});
  body->resize(body->width(), 284);

  wmrkOverCap->OnClick = [this](TQLNCheckBox*) {
    if (Updating()) return;
    scene_set_watermark_layer(WatermarkEdit(), false);
    Guarded([this] { UpdateTarget(); });
  };
  wmrkOverOut->OnClick = [this](TQLNCheckBox*) {
    if (Updating()) return;
    scene_set_watermark_layer(WatermarkEdit(), true);
    Guarded([this] { UpdateTarget(); });
  };
  // Shared by the Text and Image boxes, which each keep a copy of it, so it may outlive the
  // constructor. Both ticks are read back from the scene, so the boxes show what the setter stored
  // and not what was clicked.
  const auto kind = [this](bool text) {
    if (Updating()) return;
    scene_set_watermark_kind(WatermarkEdit(), text);
    Guarded([this] {
      wmrkUseText->SetChecked(Scene().wm_txtuse);
      wmrkUseImage->SetChecked(Scene().wm_imguse);
      UpdateTextEnabled();
      UpdateImageEnabled();
    });
  };
  wmrkUseText->OnClick = [kind](TQLNCheckBox*) { kind(true); };
  wmrkUseImage->OnClick = [kind](TQLNCheckBox*) { kind(false); };
  // QLineEdit sends textChanged for setText as well as for typing, so the Updating() check is what
  // tells a load from an edit.
  QObject::connect(wmrkText, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!Updating()) scene_set_watermark_text(WatermarkEdit(), text_from_qstring(text));
  });
  wmrkFont->OnClick = [this](TQLNButton*) { FontClick(); };
  wmrkTextClr->OnClick = [this](TQLNColorButton* button) {
    if (Updating()) return;
    uint32_t argb = Scene().wm_fcolor;
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    // A cancel ends here, with the button and the scene unchanged.
    if (!ChooseColor(&argb, corner + QPoint(-100, 6))) return;
    button->SetButtonColor(argb);
    scene_set_watermark_color(WatermarkEdit(), argb);
  };
  // Browse depends on this handler too: it only sets the text, and the name reaches the scene from
  // here.
  QObject::connect(wmrkImgFN, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!Updating()) scene_set_watermark_file(WatermarkEdit(), file_name_from_qstring(text));
  });
  browse->OnClick = [this](TQLNButton*) { Browse(); };
  wmrkUseTrans->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    scene_set_watermark_opacity_use(WatermarkEdit(), box->Checked());
    // The tick alone can decide here, since UpdateImageEnabled enables this box only while the
    // image is in use. The scale box below works the same way.
    wmrkTransp->setEnabled(box->Checked());
    if (box->Checked()) wmrkTransp->Edit()->setFocus();
  };
  wmrkTransp->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_watermark_opacity(WatermarkEdit(), dialog_spin_clamped(spin));
  };
  wmrkUseScale->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    scene_set_watermark_scale_use(WatermarkEdit(), box->Checked());
    wmrkScale->setEnabled(box->Checked());
    if (box->Checked()) wmrkScale->Edit()->setFocus();
  };
  wmrkScale->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_watermark_scale(WatermarkEdit(), dialog_spin_clamped(spin));
  };
  for (int32_t i = 0; i < 15; ++i)
    cells[size_t(i)]->OnClick = [this, i](TQLNCheckBox*) {
      if (Updating()) return;
      // Undoes the index of the grid: cell 7 gives row 7 / 3 = 2 and column 7 % 3 = 1.
      scene_set_watermark_position(WatermarkEdit(), uint8_t(i / 3), uint8_t(i % 3));
      Guarded([this] { UpdatePlacement(); });
    };
  wmrkPadding->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_watermark_padding_x(WatermarkEdit(), kWindowWatermark, dialog_spin_clamped(spin));
  };
}

void TFormWatermark::FontClick() {
  // The font belongs to the text watermark, so nothing happens while the text is not in use;
  // Browse has the matching test for the image.
  if (Updating() || !Scene().wm_txtuse) return;
  const rComposition& c = Scene();
  QFont font = watermark_dialog_font(c.wm_fface, c.wm_fsize, c.wm_fattr);
  if (!ChooseFont(&font)) return;
  // The resolution matters only if the dialog hands back a font sized in points; 96 stands in when
  // the window has no screen.
  const double dpi = screen() ? screen()->logicalDotsPerInchY() : 96.0;
  scene_set_watermark_font(WatermarkEdit(), text_from_qstring(font.family()), watermark_font_size(font, dpi),
                           watermark_font_style(font));
}

void TFormWatermark::Browse() {
  if (Updating() || !Scene().wm_imguse) return;
  rCaptureCommons& commons = Edit().commons;
  const std::string chosen = ChooseFile(background_browse_folder(commons.path_wmfn, data_folder()));
  if (chosen.empty()) return;
  // Kept in the capture commons with a closing slash, so the next Browse starts from this folder:
  // "/pics/logo.png" leaves "/pics/".
  commons.path_wmfn = std::filesystem::path(chosen).parent_path().string() + "/";
  // Through the edit's own change with an empty name before: the file is always read again.
  Scene().wm_imgfnm.clear();
  // Clearing under Guarded is not stored as an edit. It is needed because QLineEdit sends no
  // textChanged when the text stays the same, so picking the same file again would otherwise go
  // unnoticed. The setText that follows is left unguarded on purpose, so that its signal stores
  // the name.
  Guarded([this] { wmrkImgFN->clear(); });
  wmrkImgFN->setText(qstring_from_file_name(chosen));
}

// Relies on Updating() holding while it runs, since the setText calls send textChanged and the
// handlers would store the loaded values as edits. The Update methods read the scene, so they do
// not depend on the controls filled before them.
void TFormWatermark::LoadControls() {
  const rComposition& c = Scene();
  UpdateTarget();
  wmrkUseText->SetChecked(c.wm_txtuse);
  wmrkText->setText(QString::fromStdString(c.wm_text));
  wmrkTextClr->SetButtonColor(c.wm_fcolor);
  UpdateTextEnabled();
  wmrkUseImage->SetChecked(c.wm_imguse);
  wmrkImgFN->setText(qstring_from_file_name(c.wm_imgfnm));
  wmrkUseTrans->SetChecked(c.wm_itruse);
  wmrkTransp->SetValue(c.wm_itrans);
  wmrkUseScale->SetChecked(c.wm_iscuse);
  wmrkScale->SetValue(c.wm_iscale);
  UpdateImageEnabled();
  UpdatePlacement();
  wmrkPadding->SetValue(c.wm_padd_x);
}

QWidget* TFormWatermark::FirstFocus() { return wmrkOverCap; }

// One flag sets both boxes to opposite states, so exactly one is ticked.
void TFormWatermark::UpdateTarget() {
  wmrkOverCap->SetChecked(!Scene().rs_outwtm);
  wmrkOverOut->SetChecked(Scene().rs_outwtm);
}

void TFormWatermark::UpdateTextEnabled() {
  const bool on = Scene().wm_txtuse;
  wmrkText->setEnabled(on);
  wmrkFont->setEnabled(on);
  wmrkFont->SetColorIndex(on ? CLR_ORANGE : CLR_GRAY);
  wmrkTextClr->SetEnabled(on);
}

// The two spin fields need both the image in use and their own box ticked. With the image off, a
// stored wm_itruse keeps its tick, but the field is disabled.
void TFormWatermark::UpdateImageEnabled() {
  const rComposition& c = Scene();
  const bool on = c.wm_imguse;
  wmrkImgFN->setEnabled(on);
  browse->setEnabled(on);
  browse->SetColorIndex(on ? CLR_ORANGE : CLR_GRAY);
  wmrkUseTrans->SetEnabled(on);
  wmrkUseScale->SetEnabled(on);
  wmrkTransp->setEnabled(on && c.wm_itruse);
  wmrkScale->setEnabled(on && c.wm_iscuse);
}

void TFormWatermark::UpdatePlacement() {
  const rComposition& c = Scene();
  // Values beyond the grid are shown in its last row or column, without changing the scene:
  // wm_alvert 9 with wm_alhorz 0 ticks cell 4 * 3 + 0 = 12.
  const uint8_t row = c.wm_alvert > 4 ? 4 : c.wm_alvert, column = c.wm_alhorz > 2 ? 2 : c.wm_alhorz;
  for (int32_t i = 0; i < 15; ++i) cells[size_t(i)]->SetChecked(i == row * 3 + column);
  // Whether padding is offered depends on the limited row and column, so it fits the cell that is
  // ticked.
  const bool offered = scene_watermark_padding_offered(row, column);
  wmrkLPadd->SetEnabled(offered);
  wmrkPadding->setEnabled(offered);
}
