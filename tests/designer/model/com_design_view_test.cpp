// The design canvas's view maths: the one-to-one extent, the fitted rectangle, the layout a
// design size leaves in a client area, and the view matrix, straight and turned.
#include "designer/model/com_design_view.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

void expect_rect(const rRectD& r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.x1, x1, 1e-9);
  EXPECT_NEAR(r.y1, y1, 1e-9);
  EXPECT_NEAR(r.x2, x2, 1e-9);
  EXPECT_NEAR(r.y2, y2, 1e-9);
}

void expect_maps(const rAffineMatrix& m, double x, double y, double to_x, double to_y) {
  matrix_transform_point(m, x, y);
  EXPECT_NEAR(x, to_x, 1e-9);
  EXPECT_NEAR(y, to_y, 1e-9);
}

TEST(DesignView, SizesAreHeldRoundedAndDefaulted) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct rCase {
    double size, held;
  };
  for (const rCase& c : {rCase{0, 390}, rCase{-5, 390}, rCase{nan, 390}, rCase{inf, 390}, rCase{-inf, 390},
                         rCase{0.2, 1}, rCase{2.5, 2}, rCase{3.5, 4}, rCase{1e12, 100000}, rCase{640.4, 640}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(design_size_hold(c.size, 390), c.held);
  }
  struct rSquare {
    int32_t size, side;
  };
  for (const rSquare& c : {rSquare{10, 16}, rSquare{-3, 16}, rSquare{16, 16}, rSquare{500, 500},
                           rSquare{2000000, 100000}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(design_square_side(c.size), c.side);
  }
}

TEST(DesignView, OneToOneExtentKeepsAnEighteenthOfTheShorterSide) {
  struct rCase {
    double w, h;
    int32_t ew, eh, margin;
  };
  // 300 / 18 = 16.67 gives 17; 16 / 18 gives 1; 45 / 18 = 2.5 rounds to the even 2.
  for (const rCase& c : {rCase{390, 300, 424, 334, 17}, rCase{16, 16, 18, 18, 1}, rCase{45, 100, 49, 104, 2},
                         rCase{0, 0, 424, 334, 17}}) {
    SCOPED_TRACE(c.w);
    const rDesignExtent e = design_one_to_one_extent(c.w, c.h);
    EXPECT_EQ(e.width, c.ew);
    EXPECT_EQ(e.height, c.eh);
    EXPECT_EQ(e.margin, c.margin);
  }
}

TEST(DesignView, FittedRectangleTakesTheSideThatFits) {
  struct rCase {
    const char* what;
    double vw, vh, w, h;
    int32_t pan_x, pan_y;
    double x1, y1, x2, y2;
  };
  const rCase cases[] = {
      // wide view: fitted to the height, centred across
      {"wide", 1000, 700, 390, 300, 0, 0, 90.5, 35, 909.5, 665},
      {"extent with pan", 819, 630, 390, 300, 90, 35, 130.95, 66.5, 868.05, 633.5},
      // tall view: fitted to the width, top-aligned
      {"tall", 400, 800, 390, 300, 0, 0, 20, 20, 380, 20 + 360.0 * 300 / 390},
      // wide view, a very wide design: the height does not fit across, so the width
      {"wide but wider design", 1000, 700, 4000, 300, 0, 0, 50, 50, 950, 50 + 900.0 * 300 / 4000},
      // tall view, a very tall design: the width does not fit down, so the height
      {"tall but taller design", 400, 800, 100, 1000, 0, 0, 200 - 36, 40, 200 + 36, 760},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    expect_rect(design_fit_rect(c.vw, c.vh, c.w, c.h, c.pan_x, c.pan_y), c.x1, c.y1, c.x2, c.y2);
  }
}

TEST(DesignView, LayoutOfADesignSizeInAClientArea) {
  // Refit: the client's fitted rectangle becomes the extent, centred by the pan.
  const rDesignLayout fit = design_layout(390, 300, true, 1000, 700);
  EXPECT_EQ(fit.extent_width, 819);
  EXPECT_EQ(fit.extent_height, 630);
  EXPECT_EQ(fit.view.pan_x, 90);
  EXPECT_EQ(fit.view.pan_y, 35);
  EXPECT_EQ(fit.layer_width, 1000);
  EXPECT_EQ(fit.layer_height, 700);
  EXPECT_FALSE(fit.view.one_to_one);
  EXPECT_TRUE(fit.view.fitted);
  EXPECT_EQ(design_zoom_label(fit.view), "Fit");
  // The scenes then fit the design into the extent.
  rRectD rect;
  design_fit_view(fit.view, fit.extent_width, fit.extent_height, rect);
  expect_rect(rect, 130.95, 66.5, 868.05, 633.5);

  // No refit and an extent that fits: one to one at the extent's percent of the client.
  const rDesignLayout one = design_layout(390, 300, false, 1000, 700);
  EXPECT_TRUE(one.view.one_to_one);
  EXPECT_EQ(one.view.margin, 17);
  EXPECT_EQ(one.extent_width, 424);
  EXPECT_EQ(one.extent_height, 334);
  EXPECT_EQ(one.view.zoom, 42);
  EXPECT_FALSE(one.view.fitted);
  EXPECT_EQ(design_zoom_label(one.view), "100 %");
  design_one_to_one_view(one.view, one.extent_width, one.extent_height, rect);
  expect_rect(rect, 17 + 288, 17 + 183, 17 + 288 + 390, 17 + 183 + 300);

  // No refit but a client smaller than the extent: fitted after all.
  const rDesignLayout small = design_layout(390, 300, false, 300, 200);
  EXPECT_FALSE(small.view.one_to_one);
  EXPECT_EQ(small.view.zoom, 100);

  // The "Pixels" square of 10: 16 x 16 inside a margin of 1.
  const rDesignLayout square = design_layout(design_square_side(10), design_square_side(10), false, 1000, 700);
  EXPECT_EQ(square.extent_width, 18);
  EXPECT_EQ(square.extent_height, 18);
  EXPECT_EQ(square.view.margin, 1);
}

TEST(DesignView, MatrixIsAViewportTurnedAboutTheMiddlePlusPan) {
  rDesignView view;
  view.pan_x = 90;
  view.pan_y = 35;
  rRectD rect;
  // Angle 0: the design's corners land on the rectangle's.
  const rAffineMatrix straight = design_fit_view(view, 819, 630, rect);
  EXPECT_DOUBLE_EQ(straight.shx, 0);
  EXPECT_DOUBLE_EQ(straight.shy, 0);
  expect_maps(straight, 0, 0, rect.x1, rect.y1);
  expect_maps(straight, 390, 300, rect.x2, rect.y2);

  // 90 degrees about (819 / 2 + 90, 630 / 2 + 35): the design's middle stays, the top-left
  // corner goes to where a clockwise quarter turn takes it.
  view.angle = 90;
  const rAffineMatrix turned = design_fit_view(view, 819, 630, rect);
  const double cx = 409.5 + 90, cy = 315 + 35;
  expect_maps(turned, 195, 150, cx, cy);
  const double dx = rect.x1 - cx, dy = rect.y1 - cy;
  expect_maps(turned, 0, 0, cx - dy, cy + dx);

  // The one-to-one view turns about the same point.
  view.one_to_one = true;
  view.margin = 17;
  view.pan_x = view.pan_y = 0;
  const rAffineMatrix one = design_view_matrix(view, 424, 334, rect);
  expect_maps(one, 195, 150, 212, 167);
}

TEST(DesignView, TinyOrBrokenViewsGiveTheIdentity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  rDesignView view;
  rRectD rect;
  struct rCase {
    double vw, vh;
  };
  // The fitted inside of a 12 x 12 view is 10.8 x 8.3: not shown.
  for (const rCase& c : {rCase{12, 12}, rCase{0, 0}, rCase{-50, 40}, rCase{nan, 500}}) {
    SCOPED_TRACE(c.vw);
    EXPECT_TRUE(matrix_is_identity(design_fit_view(view, c.vw, c.vh, rect)));
    EXPECT_FALSE(design_rect_shown(rect));
  }
  EXPECT_FALSE(matrix_is_identity(design_fit_view(view, 40, 40, rect)));
  view.angle = nan;
  view.one_to_one = true;
  EXPECT_TRUE(matrix_is_finite(design_view_matrix(view, 424, 334, rect)));
}

}  // namespace
