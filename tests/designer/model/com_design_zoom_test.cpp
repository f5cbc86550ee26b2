// The zoom maths of the design canvas without a window: the steps of "+" and "-" within the
// designer's bounds, the extent at a percent, the scroll that keeps the view centre, and the
// Zoom tool's band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "designer/model/com_design_view.h"

namespace {

TEST(DesignZoom, StepsWithinTheDesignersBounds) {
  struct Case {
    int32_t zoom;
    bool plus;
    int32_t expected;
  };
  const Case cases[] = {
      {100, false, 60}, {95, true, 100},     {12, false, 10},  {10, false, 10},    {2000, true, 2500},
      {960, true, 1000}, {1000, false, 900}, {999, true, 1039}, {900000, true, 900000}, {14, false, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zoom_step(c.zoom, c.plus, cnDesignZoomSteps), c.expected) << c.zoom << (c.plus ? " +" : " -");
}

// The zoomed view draws the design at the percent its extent was made for, so the label
// (which reads the drawn scale) names the percent the zoom bar asked for; one to one reads
// 100 %, the fitted view "Fit".
TEST(DesignZoom, TheLabelNamesTheScaleTheDesignIsDrawnAt) {
  struct Case {
    double w, h;
    int32_t percent;
  };
  const Case cases[] = {{390, 300, 60},  {390, 300, 100},  {390, 300, 146},   {250, 350, 27},
                        {250, 350, 2500}, {1000, 40, 10},   {1000, 40, 60},   {40, 1000, 60},  {16, 16, 900000}, {4096, 3000, 140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.percent));
    const rDesignExtent extent = design_zoom_extent(c.w, c.h, c.percent);
    rDesignView view;
    view.design_width = c.w;
    view.design_height = c.h;
    view.extent_width = extent.width;
    view.extent_height = extent.height;
    view.zoom = c.percent;
    EXPECT_EQ(design_shown_percent(view), c.percent);
    EXPECT_EQ(design_zoom_label(view), std::to_string(c.percent) + " %");
    // What the scenes draw: the design's rectangle is the percent of its size.
    rRectD rect;
    design_view_matrix(view, view.extent_width, view.extent_height, rect);
    // Within what a whole pixel of extent allows.
    EXPECT_NEAR((rect.x2 - rect.x1) / c.w, c.percent / 100.0, 0.5 / std::min(c.w, c.h));
    EXPECT_NEAR((rect.y2 - rect.y1) / c.h, c.percent / 100.0, 0.5 / std::min(c.w, c.h));
    view.fitted = true;
    EXPECT_EQ(design_zoom_label(view), "Fit");
  }
  rDesignView one;
  one.one_to_one = true;
  one.extent_width = 424, one.extent_height = 334, one.margin = 17, one.zoom = 42;
  EXPECT_EQ(design_shown_percent(one), 100);
  EXPECT_EQ(design_zoom_label(one), "100 %");
  EXPECT_EQ(design_shown_percent(rDesignView{}), 0);  // no extent yet
  EXPECT_EQ(design_zoom_extent(390, 300, -5).width, 0);
}

TEST(DesignZoom, ExtentsAndTheViewCentre) {
  // The view centre stays where it was in the layer: 1000 wide at scroll 0 in a client of 1000
  // (centre at 1/2) becomes 2000 wide at scroll 500.
  EXPECT_EQ(design_rezoom_scroll(0, 1000, 1000, 2000), 500);
  EXPECT_EQ(design_rezoom_scroll(300, 800, 1600, 800), -50);  // centre 700 / 1600
  EXPECT_EQ(design_rezoom_scroll(0, 1000, 0, 3000), 1000);    // no old layer: the middle
  // A small design is centred.
  const rDesignCentring c = design_centring(424, 334, 1000, 700);
  EXPECT_EQ(c.pan_x, 288);
  EXPECT_EQ(c.pan_y, 183);
  EXPECT_EQ(c.layer_width, 1000);
  EXPECT_EQ(c.layer_height, 700);
  const rDesignCentring big = design_centring(1500, 900, 1000, 700);
  EXPECT_EQ(big.pan_x, 0);
  EXPECT_EQ(big.layer_width, 1500);
}

TEST(DesignZoom, TheBandZoomsIntoTheClient) {
  // A band of 250 x 100 in a client of 1000 x 700: the width ratio (4) is the smaller, so the
  // band is scaled by 4 and not centred across.
  rZoomBandResult r = design_zoom_band({.x1 = 350, .y1 = 120, .x2 = 100, .y2 = 20,  // any corners
                                        .scroll_x = 0, .scroll_y = 0,
                                        .client_width = 1000, .client_height = 700,
                                        .extent_width = 1000, .extent_height = 700, .zoom = 100});
  ASSERT_TRUE(r.zoom);
  EXPECT_EQ(r.percent, 400);
  EXPECT_EQ(r.width, 4000);
  EXPECT_EQ(r.height, 2800);
  EXPECT_EQ(r.origin_x, 400);
  EXPECT_EQ(r.origin_y, 80);
  // A tall band: scaled by the height ratio and centred across.
  r = design_zoom_band({.x1 = 100, .y1 = 100, .x2 = 200, .y2 = 450, .scroll_x = 10, .scroll_y = 0,
                        .client_width = 1000, .client_height = 700, .extent_width = 1000, .extent_height = 700,
                        .zoom = 100});
  ASSERT_TRUE(r.zoom);
  EXPECT_EQ(r.percent, 200);
  EXPECT_EQ(r.origin_x, 220 - 400);  // round(110 x 2) - round((1000 - 200) / 2)
  EXPECT_EQ(r.origin_y, 200);
  // A design centred in a wider client: the extent scales from its own corner, so the band
  // lands where it was drawn.
  r = design_zoom_band({.x1 = 150, .y1 = 60, .x2 = 250, .y2 = 130, .client_width = 1000, .client_height = 700,
                        .extent_width = 424, .extent_height = 334, .pan_x = 100, .pan_y = 40, .zoom = 42});
  ASSERT_TRUE(r.zoom);
  EXPECT_EQ(r.percent, 420);  // by the height: 700 / 70 = 10
  EXPECT_EQ(r.width, 4240);
  EXPECT_EQ(r.origin_x, 500 - 0);  // round(50 x 10) - round((1000 - 10 x 100) / 2)
  EXPECT_EQ(r.origin_y, 200);
  // A click without a band does not zoom.
  EXPECT_FALSE(design_zoom_band({.x1 = 5, .y1 = 5, .x2 = 5, .y2 = 90, .client_width = 1000, .client_height = 700,
                                 .extent_width = 1000, .extent_height = 700, .zoom = 100})
                   .zoom);
  // A band whose result would pass 9,000,000 pixels leaves the view.
  r = design_zoom_band({.x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1, .client_width = 1000, .client_height = 700,
                        .extent_width = 20000, .extent_height = 20000, .zoom = 100});
  EXPECT_FALSE(r.zoom);
  EXPECT_TRUE(r.too_large);
  EXPECT_FALSE(design_zoom_band({.x1 = NAN, .y1 = 0, .x2 = 1, .y2 = 1, .client_width = 10, .client_height = 10,
                                 .extent_width = 10, .extent_height = 10})
                   .zoom);
}

}  // namespace
