// A two-stop vertical gradient standing in for the element model's gradient record in the
// tests of the colour button: the first colour at the top of the filled shape, the second
// at its bottom. It counts FreeParts calls and live objects, so a test sees that a holder
// frees every copy it made, and only once.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/jobs/qln_gradient_fill.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"

namespace qln_test {

class cTwoStopGradient : public cGradientFill {
public:
  cTwoStopGradient(uint32_t top_argb, uint32_t bottom_argb) : mTop(top_argb), mBottom(bottom_argb) { ++Alive(); }
  ~cTwoStopGradient() override { --Alive(); }

  cTwoStopGradient* Clone() const override { return new cTwoStopGradient(mTop, mBottom); }
  void FreeParts() override {
    ++FreedParts();
    mRamp.reset();
  }
  void SetFill(cRendererSurface& surface) override {
    if (!mRamp) {
      mRamp = std::make_unique<cGradientLinearY>(0, 100);
      mRamp->SetTieTo(true);
      mRamp->SetFitTo(true);
      mRamp->AddStopARGB(0, mTop);
      mRamp->AddStopARGB(1, mBottom);
    }
    surface.SetFillGradient(mRamp.get());
  }
  void Unset(cRendererSurface& surface) override {
    surface.ResetFillGradient();
    surface.SetSolidFill();
  }

  uint32_t Top() const { return mTop; }
  cGradient* Ramp() const { return mRamp.get(); }

  // Objects of the kind alive now, and FreeParts calls since the test reset it.
  static int32_t& Alive() {
    static int32_t n = 0;
    return n;
  }
  static int32_t& FreedParts() {
    static int32_t n = 0;
    return n;
  }

private:
  uint32_t mTop, mBottom;
  std::unique_ptr<cGradientLinearY> mRamp;
};

}  // namespace qln_test
