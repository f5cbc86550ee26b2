// The gradient a colour button shows, through the interface the element model's gradient
// record implements: the fill it sets, the surface it leaves behind, and copies that live
// on after their original and are freed once.
#include <gtest/gtest.h>

#include "controls/jobs/qln_gradient_fill.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/controls/qln_test_gradient.h"

namespace {

using qln_test::cTwoStopGradient;
using zef_test::pixel_at;

// A white canvas without a pen.
struct rFillCanvas : zef_test::rCanvas {
  rFillCanvas() : rCanvas(40, 40) { rs.NoPen(); }
};

TEST(ColorButtonGradient, FillsTheNextShapeAndUnsetLeavesASolidFill) {
  rFillCanvas c;
  tGradientFillPtr g(new cTwoStopGradient(0xFFFF0000u, 0xFF0000FFu));
  c.rs.SetFillColor(0xFF00FF00u);
  g->SetFill(c.rs);
  c.rs.Rectangle(nullptr, 0, 0, 40, 20);  // red at its top, blue at its bottom
  g->Unset(c.rs);
  EXPECT_EQ(c.rs.GetFillGradient(), nullptr);
  c.rs.Rectangle(nullptr, 0, 20, 40, 40);  // the solid fill again
  const zef_test::rRGBA top = pixel_at(*c.bitmap, 20, 0), bottom = pixel_at(*c.bitmap, 20, 19);
  EXPECT_GT(top.r, 220);
  EXPECT_LT(top.b, 35);
  EXPECT_LT(bottom.r, 35);
  EXPECT_GT(bottom.b, 220);
  const zef_test::rRGBA after = pixel_at(*c.bitmap, 20, 30);
  EXPECT_EQ(after.g, 255);
  EXPECT_EQ(after.r, 0);
}

TEST(ColorButtonGradient, ACopyOutlivesItsOriginalAndIsFreedOnce) {
  cTwoStopGradient::FreedParts() = 0;
  const int32_t alive = cTwoStopGradient::Alive();
  tGradientFillPtr copy;
  {
    tGradientFillPtr original(new cTwoStopGradient(0xFF00FF00u, 0xFF00FF00u));
    rFillCanvas c;
    original->SetFill(c.rs);  // the original has built its renderer objects
    original->Unset(c.rs);
    copy.reset(original->Clone());
  }
  EXPECT_EQ(cTwoStopGradient::FreedParts(), 1);
  EXPECT_EQ(cTwoStopGradient::Alive(), alive + 1);
  rFillCanvas c;
  copy->SetFill(c.rs);
  c.rs.Rectangle(nullptr, 0, 0, 40, 40);
  copy->Unset(c.rs);
  EXPECT_EQ(pixel_at(*c.bitmap, 20, 20).g, 255);
  EXPECT_EQ(pixel_at(*c.bitmap, 20, 20).r, 0);
  copy.reset();
  EXPECT_EQ(cTwoStopGradient::FreedParts(), 2);
  EXPECT_EQ(cTwoStopGradient::Alive(), alive);
}

}  // namespace
