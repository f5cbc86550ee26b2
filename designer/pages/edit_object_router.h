// TEditObjectRouter: the page of a callout's pointer (kind 42, rObject), the content router
// (43) and the routing from - to (44). Both edit the pointer (x, y) and the shape point
// (dx, dy); the content router also the widenings (length, space), the curving (angle) and
// the midpoint (scale x, 0 to 1).
//
// Layout (286 x 263): "pointer x" valX1, "pointer y" valY1, "shape x" valX2, "shape y" valY2,
// "left widening" valLeft, "right widening" valRight, "router curving +/-" valCurve, and the
// midpoint: the spin edit valMP and the slider trackMP (0 to 100).
//
// The midpoint shows at once in both controls and is written on the fifth 50 ms tick after
// the last move (cDelayedApply), at once on Enter in the spin edit, and on close when still
// pending. Showing gives a missing shape point, widenings and curving "0", unreported.
#pragma once

#include "designer/pages/edit_object_rules.h"

class QSlider;

class TEditObjectRouter : public TEditObjectPage {
public:
  explicit TEditObjectRouter(iPageHost& host);
  ~TEditObjectRouter() override;

  QDoubleSpinBox* ValMP() const { return mMP; }
  QSlider* TrackMP() const { return mTrack; }
  int32_t MidpointSlot() const { return mSlot; }

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Both controls from a midpoint, held to 0 to 1.
  void ShowMidpoint(double midpoint);
  void SpinChanged();
  void SliderChanged(int position);
  bool ApplyMidpoint();

  QDoubleSpinBox* mMP = nullptr;
  QSlider* mTrack = nullptr;
  std::vector<QWidget*> mRouterOnly;  // hidden for the routing from - to
  int32_t mSlot = -1;
  double mShown = 0;  // the midpoint the controls show, written by the delayed apply
};
