// The canvas's view geometry (the 1:1 extent and margin, fitted or 1:1 by the client size,
// the scene's place in the view) and the deferred update's timing and branches.
#include "composer/canvas/com_canvas_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "composer/canvas/com_deferred_update.h"

namespace {

TEST(CanvasView, ExtentAndTheChoiceOfFitOr1To1) {
  const rViewExtent extent = canvas_view_extent(1000, 500);
  EXPECT_EQ(extent.margin, 48);  // round(500 x 8 / 84)
  EXPECT_EQ(extent.width, 1096);
  EXPECT_EQ(extent.height, 596);

  struct rCase {
    const char* name;
    int32_t client_w, client_h;
    bool fit;
    int32_t zoom, view_w, view_h;
  };
  const rCase cases[] = {
      {"1 pixel narrower fits", 1095, 596, true, 100, 1095, 596},
      {"1 pixel lower fits", 1096, 595, true, 100, 1096, 595},
      {"as large is 1:1", 1096, 596, false, 100, 1096, 596},
      {"larger is 1:1 at the width ratio", 1200, 700, false, 91, 1096, 596},
      {"no client yet fits", 0, 0, true, 100, 0, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rViewChoice choice = canvas_view_choose(extent, c.client_w, c.client_h);
    EXPECT_EQ(choice.fit, c.fit);
    EXPECT_EQ(choice.zoom, c.zoom);
    EXPECT_EQ(choice.view_width, c.view_w);
    EXPECT_EQ(choice.view_height, c.view_h);
    EXPECT_EQ(choice.margin, c.fit ? 0 : 48);
  }
}

TEST(CanvasView, SceneInTheFittedView) {
  struct rCase {
    const char* name;
    double scene_w, scene_h, view_w, view_h;
    rViewPlace want;
  };
  const rCase cases[] = {
      // A tall view fits by width, at the top margin (not centred vertically).
      {"by width", 200, 100, 500, 1000, {40, 40, 460, 250, true}},
      // A wide view fits by height, centred horizontally.
      {"by height", 100, 100, 1000, 500, {290, 40, 710, 460, true}},
      // Wide view, wide scene: the height does not fit, the width is taken.
      {"wide view falls back to width", 400, 100, 500, 400, {40, 40, 460, 145, true}},
      // Tall view, tall scene: the width does not fit, the height is taken.
      {"tall view falls back to height", 100, 400, 400, 500, {(400 - 105) / 2.0, 40, (400 + 105) / 2.0, 460, true}},
      // 12.5 x 0.84 = 10.5 by 10.5: mapped; 11.9 x 0.84 = 9.996 stays the identity.
      {"just above 10 pixels", 100, 100, 12.5, 12.5, {1, 1, 11.5, 11.5, true}},
      {"10 pixels or less stay the identity", 100, 100, 11.9, 11.9, {}},
      {"no scene", 0, 100, 500, 500, {}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rViewPlace p = canvas_fit_place(c.scene_w, c.scene_h, c.view_w, c.view_h);
    EXPECT_EQ(p.mapped, c.want.mapped);
    if (!c.want.mapped) continue;
    EXPECT_NEAR(p.x1, c.want.x1, 1e-9);
    EXPECT_NEAR(p.y1, c.want.y1, 1e-9);
    EXPECT_NEAR(p.x2, c.want.x2, 1e-9);
    EXPECT_NEAR(p.y2, c.want.y2, 1e-9);
  }
  const rViewPlace actual = canvas_actual_place(1000, 500, 48);
  EXPECT_EQ(actual.x1, 48);
  EXPECT_EQ(actual.x2, 1048);
  EXPECT_EQ(actual.y2, 548);
}

using namespace std::chrono_literals;

// Ticks every 25 ms from 0 to the end; at each tick first the requests posted at that time.
struct rTickRun {
  struct rPost {
    int32_t at_ms;
    uint8_t bits;
    int32_t delay;
  };
  std::vector<std::pair<int32_t, rDeferredServe>> served;
  void Run(cDeferredUpdate& updates, const std::vector<rPost>& posts, int32_t end_ms) {
    const cDeferredUpdate::tTime start{};
    for (int32_t t = 0; t <= end_ms; t += 25) {
      for (const rPost& p : posts)
        if (p.at_ms == t) updates.Request(p.bits, p.delay);
      const rDeferredServe due = updates.Tick(start + std::chrono::milliseconds(t));
      if (due.Due()) served.emplace_back(t, due);
    }
  }
};

TEST(CanvasDeferredUpdate, ABurstIsServedOnceAfterTheLastRequest) {
  cDeferredUpdate updates;
  rTickRun run;
  run.Run(updates, {{100, cnUpdateRebuild, 100}, {150, cnUpdateRebuild, 300}}, 1000);
  ASSERT_EQ(run.served.size(), 1u);
  EXPECT_EQ(run.served[0].first, 450);  // 300 ms after the second request
  EXPECT_EQ(run.served[0].second.branch, DEFER_REBUILD);
  EXPECT_TRUE(run.served[0].second.modified);
  EXPECT_FALSE(updates.Waiting());

  // The delays went back to 100.
  rTickRun again;
  again.Run(updates, {{0, cnUpdateRebuild, 100}}, 300);
  ASSERT_EQ(again.served.size(), 1u);
  EXPECT_EQ(again.served[0].first, 100);
}

TEST(CanvasDeferredUpdate, WatermarkFirstThenOneBranch) {
  struct rCase {
    const char* name;
    uint8_t bits;
    bool watermark;
    eDeferredBranch branch;
    bool modified, background_pending, resample_pending;
  };
  const rCase cases[] = {
      {"refit wins over everything", 0x01 | 0x04 | 0x08 | 0x10 | 0x40, true, DEFER_REFIT, false, false, false},
      {"rebuild over magnifier and resize", 0x04 | 0x08 | 0x10, false, DEFER_REBUILD, true, false, false},
      {"magnifier over resize", 0x08 | 0x10, false, DEFER_MAGNIFIER, true, false, false},
      {"resize", 0x10, false, DEFER_RESIZE, true, false, false},
      {"rebuild keeps background and resample pending", 0x04 | 0x20 | 0x80, false, DEFER_REBUILD, true, true, true},
      {"background alone refreshes", 0x20, false, DEFER_REFRESH, false, false, false},
      {"watermark alone still refreshes the scene", 0x40, true, DEFER_REFRESH, false, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cDeferredUpdate updates;
    rTickRun run;
    run.Run(updates, {{0, c.bits, 100}}, 300);
    ASSERT_EQ(run.served.size(), 1u);
    const rDeferredServe& due = run.served[0].second;
    EXPECT_EQ(due.watermark, c.watermark);
    EXPECT_EQ(due.branch, c.branch);
    EXPECT_EQ(due.modified, c.modified);
    EXPECT_EQ(due.background_pending, c.background_pending);
    EXPECT_EQ(due.resample_pending, c.resample_pending);
    EXPECT_EQ(updates.Flags(), 0);
  }
}

}  // namespace
