// The "Rendering Zoom" bar: the track bar, "-" and "+", "Fit", "1:1" and the hidden "Pixels".
// Each handler works out the new extent and hands it to the canvas's one routine
// (TDrawControl::ApplyExtent), which centres it and sizes the layers; the track bar follows
// under the updating guard, so its own handler does nothing for a move the window made.
//
// The handlers run on the UI thread, as every document swap does, so a zoom change never
// interleaves with one; the render threads see the new layer sizes through their requests.
#include "designer/window/form_designer.h"

#include <QApplication>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_design_view.h"

namespace {

// The extent a fitted rectangle gives: its width and height, rounded.
int32_t fitted_side(double side) {
  return std::isfinite(side) ? int32_t(std::clamp(std::nearbyint(side), 0.0, 1e9)) : 0;
}

}  // namespace

void TFormDesigner::BindZoom() {
  auto* track = findChild<QSlider*>("TrackZoom1");
  connect(track, &QSlider::valueChanged, this, [this](int value) { TrackZoom1Change(value); });
  const std::pair<const char*, void (TFormDesigner::*)()> buttons[] = {{"ZoomMinus", &TFormDesigner::ZoomMinusClick},
                                                                       {"ZoomPlus", &TFormDesigner::ZoomPlusClick},
                                                                       {"ZoomFit", &TFormDesigner::ZoomFitClick},
                                                                       {"Zoom11", &TFormDesigner::Zoom11Click},
                                                                       {"btSzPix", &TFormDesigner::btSzPixClick}};
  for (const auto& [name, click] : buttons) {
    auto* button = findChild<QToolButton*>(QString::fromLatin1(name));
    if (!button) continue;
    if (click == &TFormDesigner::ZoomFitClick || click == &TFormDesigner::Zoom11Click) button->setCheckable(true);
    // The checked look follows the state, never the click itself.
    connect(button, &QToolButton::clicked, this, [this, click = click] {
      (this->*click)();
      UpdateZoomButtons();
    });
  }
  track->setEnabled(true);
  if (auto* pixels = findChild<QSpinBox*>("valSzPx")) pixels->setEnabled(true);
  for (const char* name : {"ZoomMinus", "ZoomPlus", "ZoomFit", "Zoom11", "btSzPix"})
    if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name))) button->setEnabled(true);
}

void TFormDesigner::ZoomTrackTo(int32_t zoom) {
  auto* track = findChild<QSlider*>("TrackZoom1");
  if (!track) return;
  const bool was = mUpdating;
  mUpdating = true;
  track->setValue(std::clamp(zoom, cnDesignTrackMin, cnDesignTrackMax));
  mUpdating = was;
}

void TFormDesigner::ZoomStep(bool in) {
  if (!mCanvas) return;
  // From what the label shows: "1:1" and "Fit" leave the zoom percent at their own measure.
  const int32_t zoom = mCanvas->ShownPercent();
  const int32_t next = zoom_step(zoom, in, cnDesignZoomSteps);
  if (next == zoom) return;
  const bool was = mUpdating;
  mUpdating = true;
  ZoomTrackTo(next);
  ZoomAboutCentre(next, false);
  mUpdating = was;
}

void TFormDesigner::TrackZoom1Change(int32_t value) {
  if (mUpdating || !mCanvas) return;
  ZoomAboutCentre(value, true);
}

void TFormDesigner::ZoomAboutCentre(int32_t zoom, bool clear_history) {
  TDrawControl& canvas = *mCanvas;
  if (clear_history) canvas.ZoomHistory().clear();
  const int32_t client_w = canvas.width(), client_h = canvas.height();
  const int32_t old_w = canvas.GetLayerWidth(canvas.DesignScene());
  const int32_t old_h = canvas.GetLayerHeight(canvas.DesignScene());
  const rDesignExtent extent = design_zoom_extent(canvas.DesignWidth(), canvas.DesignHeight(), zoom);
  const int32_t width = extent.width, height = extent.height;
  canvas.SetZoom(zoom, width, height, false);
  const bool wait = zoom > 90;
  canvas.SetWaitForRender(wait);
  canvas.SetSceneWaits(wait);
  canvas.ApplyExtent(width, height, design_rezoom_scroll(canvas.GetScrollX(), client_w, old_w, width),
                     design_rezoom_scroll(canvas.GetScrollY(), client_h, old_h, height));
}

void TFormDesigner::ZoomFitClick() { FitView(true); }

void TFormDesigner::ZoomFit() { FitView(false); }

void TFormDesigner::CanvasResized() {
  if (AutoFit()) ZoomFit();
}

void TFormDesigner::FitView(bool from_button) {
  if (!mCanvas || !mFirstShowDone) return;
  TDrawControl& canvas = *mCanvas;
  if (from_button) SetAutoFit(!AutoFit());
  const int32_t client_w = canvas.width(), client_h = canvas.height();
  rRectD rect;
  canvas.GetFitView(client_w, client_h, rect);
  const int32_t width = fitted_side(rect.x2 - rect.x1), height = fitted_side(rect.y2 - rect.y1);
  // Shown fitted to this client already: the press only turns auto_fit.
  if (from_button && canvas.Fitted() && canvas.ExtentWidth() == width &&
      canvas.ExtentHeight() == height) {
    UpdateZoomButtons();
    return;
  }
  canvas.ZoomHistory().clear();
  // A wait for the newest picture unless the view was fitted at 100 % (the track bar shows
  // the drawn scale, no longer the zoom percent).
  const bool wait = canvas.Zoom() != 100;
  ZoomTrackTo(100);
  canvas.SetSceneWaits(wait);
  const rDesignCentring centring = design_centring(width, height, client_w, client_h);
  canvas.SetFitted(centring.layer_width, centring.layer_height, AutoFit());
  canvas.SetWaitForRender(wait);
  canvas.ApplyExtent(width, height, 0, 0);
  if (wait) canvas.Repaint();
  if (canvas.DesignScene()) canvas.DesignScene()->Invalidate(true, 0, 0);
  if (canvas.OverlayScene()) canvas.OverlayScene()->Invalidate(true, 0, 0);
  if (from_button) canvas.setFocus(Qt::OtherFocusReason);
}

void TFormDesigner::Zoom11Click() { OneToOneView(true, 0); }

void TFormDesigner::btSzPixClick() {
  auto* pixels = findChild<QSpinBox*>("valSzPx");
  OneToOneView(false, design_square_side(pixels ? pixels->value() : 0));
}

void TFormDesigner::OneToOneView(bool from_button, int32_t square) {
  if (!mCanvas) return;
  TDrawControl& canvas = *mCanvas;
  if (from_button && canvas.OneToOne()) {
    canvas.setFocus(Qt::OtherFocusReason);
    return;
  }
  canvas.ZoomHistory().clear();
  if (square > 0) canvas.SetSquareDesignSize(square);
  const rDesignExtent extent = design_one_to_one_extent(canvas.DesignWidth(), canvas.DesignHeight());
  const int32_t client_w = canvas.width(), client_h = canvas.height();
  const int32_t zoom =
      client_w > 0 ? int32_t(std::clamp(std::nearbyint(extent.width / (client_w / 100.0)), 1.0, 1e9)) : 100;
  // A wait for the newest picture unless the view was fitted at 100 % (the track bar shows
  // the drawn scale, no longer the zoom percent).
  const bool wait = canvas.Zoom() != 100;
  ZoomTrackTo(zoom);
  canvas.SetSceneWaits(wait);
  const rDesignCentring centring = design_centring(extent.width, extent.height, client_w, client_h);
  canvas.SetOneToOne(zoom, centring.layer_width, centring.layer_height, extent.margin, false);
  canvas.SetWaitForRender(wait);
  canvas.ApplyExtent(extent.width, extent.height, 0, 0);
  if (wait) canvas.Repaint();
  if (canvas.DesignScene()) canvas.DesignScene()->Invalidate(true, 0, 0);
  if (canvas.OverlayScene()) canvas.OverlayScene()->Invalidate(true, 0, 0);
  canvas.setFocus(Qt::OtherFocusReason);
}

void TFormDesigner::UpdateZoomButtons() {
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  const std::pair<const char*, bool> states[] = {{"ZoomFit", AutoFit()}, {"Zoom11", mCanvas && mCanvas->OneToOne()}};
  for (const auto& [name, on] : states) {
    auto* button = findChild<QToolButton*>(QString::fromLatin1(name));
    if (!button) continue;
    const QColor target = on ? highlight : palette().color(QPalette::ButtonText);
    if (button->palette().color(QPalette::ButtonText) == target && button->isChecked() == on) continue;
    button->setChecked(on);
    QFont font = button->font();
    font.setBold(on);
    button->setFont(font);
    // By the palette, not a style sheet: the button keeps the style that draws its focus mark.
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, target);
    button->setPalette(colours);
  }
}
