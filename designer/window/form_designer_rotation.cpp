// The canvas's first view, at creation and again at the first show when no canvas size was
// stored (the area has its size only then): the design one to one where it fits, else fitted.
//
// The "Canvas Rotation" bar: a spin edit and a track bar from -180 to 180 and three buttons
// turn the view of the design; the angle is a viewing aid, not stored in the document. At a
// zoom above 150 % a turn from the spin edit or track bar is deferred: the last picture shows
// turned at once and the design renders on the canvas's second tick.
#include "designer/window/form_designer.h"

#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <mutex>

#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_document_slot.h"
#include "framework/core/zef_base_text.h"

void TFormDesigner::InitialZoom() {
  if (!mCanvas) return;
  const bool stored = CanvasSizeStored();
  mCanvas->InitialView(stored ? gAppCommons->drw_cw : mCanvas->width(), stored ? gAppCommons->drw_ch : mCanvas->height());
}

bool TFormDesigner::CanvasSizeStored() const {
  return gAppCommons && gAppCommons->drw_cw >= 1 && gAppCommons->drw_ch >= 1;
}

void TFormDesigner::BindRotation() {
  auto* spin = findChild<QSpinBox*>("spinRotate");
  auto* track = findChild<QSlider*>("TrackRotate");
  connect(spin, &QSpinBox::valueChanged, this, [this](int value) { SpinRotateChange(value); });
  connect(track, &QSlider::valueChanged, this, [this](int value) { TrackRotateChange(value); });
  const std::pair<const char*, void (TFormDesigner::*)()> buttons[] = {{"RotateTo0", &TFormDesigner::RotateTo0Click},
                                                                       {"RotatePlus90", &TFormDesigner::RotatePlus90Click},
                                                                       {"RotateMinus90", &TFormDesigner::RotateMinus90Click}};
  for (const auto& [name, click] : buttons)
    connect(findChild<QToolButton*>(QString::fromLatin1(name)), &QToolButton::clicked, this, [this, click = click] {
      if (!mUpdating) (this->*click)();
    });
}

bool TFormDesigner::IsDetailedZoom() const { return mCanvas && mCanvas->Zoom() > 150; }

void TFormDesigner::SetRotation(int32_t angle, bool deferred) {
  if (deferred && angle == mRotation) return;
  mRotation = angle;
  if (deferred) {
    mRotationDeferral = {1, 0};
    if (mCanvas) mCanvas->SetQuickPreview();
    return;
  }
  double before;
  {
    // The scenes read the angle when their passes start; it changes between passes.
    std::lock_guard hold(gDocumentLock);
    before = gCanvasRotation.exchange(angle);
  }
  if (float_equal(before, angle) || !mCanvas) return;
  mCanvas->SetQuickPreview();
  mCanvas->TurnChanged();
}

void TFormDesigner::ShowRotation(int32_t angle, bool input_was_minus_180) {
  const int32_t shown = rotation_shown(angle, input_was_minus_180);
  const bool was = mUpdating;
  mUpdating = true;
  if (auto* spin = findChild<QSpinBox*>("spinRotate")) spin->setValue(shown);
  if (auto* track = findChild<QSlider*>("TrackRotate")) track->setValue(shown);
  mUpdating = was;
}

void TFormDesigner::SpinRotateChange(int32_t value) {
  if (mUpdating) return;
  const int32_t angle = rotation_from_control(value);
  SetRotation(angle, IsDetailedZoom());
  ShowRotation(angle, value == -180);
}

// The track bar answers as the spin edit does: both show the angle afterwards.
void TFormDesigner::TrackRotateChange(int32_t value) { SpinRotateChange(value); }

void TFormDesigner::RotateTo0Click() {
  SetRotation(0, false);
  ShowRotation(0, false);
}

void TFormDesigner::RotatePlus90Click() {
  const int32_t angle = rotation_quarter_back(mRotation);
  SetRotation(angle, false);
  ShowRotation(angle, false);
}

void TFormDesigner::RotateMinus90Click() {
  const int32_t angle = rotation_quarter_on(mRotation);
  SetRotation(angle, false);
  ShowRotation(angle, false);
}
