// The tool preview: where a tool's box goes (at its own size centred, else fitted), which
// part of a tool is shown, the hint without a drawing mode, and the current tool drawn.
#include "composer/canvas/com_tool_scene.h"

#include <gtest/gtest.h>

#include <memory>

#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "support/zef_test.h"
#include "support/zef_test_render.h"
#include "tests/composer/scenes/com_scene_pixels.h"
#include "tests/composer/canvas/com_recording_composer.h"

namespace {

// Centring splits the spare room evenly: (390 - 120) / 2 = 135 and (138 - 80) / 2 = 29. One side
// too long is enough to give the whole preview, and the box's proportions play no part in that
// result.
TEST(ToolPreviewPlace, AToolBoxAtItsOwnSizeWhenItFitsElseTheWholePreview) {
  struct rCase {
    const char* name;
    double box_w, box_h, scene_w, scene_h;
    rViewPlace place;
  };
  const rCase cases[] = {
      // A 100 x 60 callout widened by 10 on every side.
      {"fits: centred", 120, 80, 390, 138, {135, 29, 255, 109, true}},
      {"exactly fits", 120, 80, 120, 80, {0, 0, 120, 80, true}},
      {"too wide: the whole preview", 120, 80, 100, 60, {0, 0, 100, 60, true}},
      {"too high", 120, 80, 390, 60, {0, 0, 390, 60, true}},
      {"empty box", 0, 80, 390, 138, {0, 0, 0, 0, false}},
      {"box not finite", NAN, 80, 390, 138, {0, 0, 0, 0, false}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rViewPlace p = tool_preview_place(c.box_w, c.box_h, c.scene_w, c.scene_h);
    EXPECT_EQ(p.mapped, c.place.mapped);
    // Without a mapped place the coordinates have no meaning and are not compared.
    if (!p.mapped) continue;
    EXPECT_DOUBLE_EQ(p.x1, c.place.x1);
    EXPECT_DOUBLE_EQ(p.y1, c.place.y1);
    EXPECT_DOUBLE_EQ(p.x2, c.place.x2);
    EXPECT_DOUBLE_EQ(p.y2, c.place.y2);
  }
}

// The minimum applies to each side while the corner stays put: 20 x 20 at (40, 50) becomes 32 x 32
// at (40, 50). A rectangle that leaves the tool is dropped, not clipped: 200 + 100 passes the
// width of 250, so the whole tool is shown.
TEST(ToolPreviewBox, APreviewRectangleInsideTheToolIsShownAtLeast32Square) {
  struct rCase {
    const char* name;
    bool has_area;
    double ax, ay, aw, ah;
    rToolPreviewBox box;
  };
  const rCase cases[] = {
      {"20 x 20 lens rectangle", true, 40, 50, 20, 20, {40, 50, 32, 32, false}},
      {"large rectangle kept", true, 10, 10, 100, 80, {10, 10, 100, 80, false}},
      {"the whole tool", true, 0, 0, 250, 350, {0, 0, 250, 350, true}},
      {"outside the tool", true, 200, 300, 100, 100, {0, 0, 250, 350, true}},
      {"negative corner", true, -1, 0, 20, 20, {0, 0, 250, 350, true}},
      {"no rectangle", false, 0, 0, 0, 0, {0, 0, 250, 350, true}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The tool is 250 x 350 in each case, which is the box expected whenever whole is true.
    const rToolPreviewBox b = tool_preview_box(250, 350, c.has_area, c.ax, c.ay, c.aw, c.ah);
    EXPECT_EQ(b.whole, c.box.whole);
    EXPECT_DOUBLE_EQ(b.x, c.box.x);
    EXPECT_DOUBLE_EQ(b.y, c.box.y);
    EXPECT_DOUBLE_EQ(b.w, c.box.w);
    EXPECT_DOUBLE_EQ(b.h, c.box.h);
  }
}

class ToolScene : public ::testing::Test {
protected:
  // The order matters: the model runs before the control is made, and the scene is built on a
  // plain pointer to the control.
  void SetUp() override {
    model.Start();
    control = std::make_unique<TCaptureControl>(nullptr, &composer);
    control->SetToolFolder(folder.path().string() + "/");
    scene = std::make_unique<TToolScene>(control.get());
  }
  // Taken down in reverse, so the scene goes before the control it points to, and both before the
  // model ends.
  void TearDown() override {
    scene.reset();
    control.reset();
    model.End();
  }
  // Each call draws on a new canvas, so no pixels remain from an earlier size or pattern; a
  // reference returned by an earlier call is no longer valid.
  zef_test::rCanvas& render(int32_t w, int32_t h) {
    canvas = std::make_unique<zef_test::rCanvas>(w, h, bmf_32BGRA, 0);
    scene->Draw(canvas->rs, w, h);
    return *canvas;
  }

  cCanvasTestModel model;
  zef_test::TempDir folder;
  // The control gets a pointer to this composer, so it must outlive the control.
  cRecordingComposer composer;
  std::unique_ptr<TCaptureControl> control;
  std::unique_ptr<TToolScene> scene;
  std::unique_ptr<zef_test::rCanvas> canvas;
};

TEST_F(ToolScene, WithoutADrawingModeTheHintShowsInATranslucentBox) {
  control->SetMode(CM_EDIT);
  render(390, 138);
  EXPECT_FALSE(scene->mPlaced.mapped);
  EXPECT_EQ(canvas->At(0, 0).a, 255);  // the frame
  EXPECT_LT(canvas->At(0, 0).r, 10);
  // (389, 137) is the last pixel of the 390 x 138 canvas, so the frame is checked at two opposite
  // corners.
  EXPECT_LT(canvas->At(389, 137).r, 10);
  // Dark text pixels of the hint inside its box, none below it.
  int32_t text = 0;
  // Green below 160 counts as text: the hint's blue, (47, 95, 196) in the next test, has green 95.
  for (int32_t y = 20; y < 60; ++y)
    for (int32_t x = 20; x < 370; ++x) text += canvas->At(x, y).g < 160;
  EXPECT_GT(text, 20);
  int32_t below = 0;
  // The strip stops two pixels short of the edges, since the dark frame would otherwise be counted
  // as text.
  for (int32_t y = 110; y < 136; ++y)
    for (int32_t x = 2; x < 388; ++x) below += canvas->At(x, y).g < 160;
  EXPECT_EQ(below, 0);
}

// The hint's blue reads on its translucent box over every canvas pattern (4.5:1), on the
// drawn pixels against the box alone over the same pattern.
TEST_F(ToolScene, TheHintReadsOverEveryCanvasPattern) {
  control->SetMode(CM_EDIT);
  constexpr int32_t w = 390, h = 138;
  // The pattern is a shared global setting, so it is kept here and put back after the loop.
  const uint32_t kept = gCaptureCommons->scn_canv;
  for (uint8_t pattern = CANVAS_PATTERN_CHECKER; pattern <= CANVAS_PATTERN_TICTAC; ++pattern) {
    SCOPED_TRACE(int(pattern));
    gCaptureCommons->scn_canv = pattern;
    render(w, h);
    zef_test::rCanvas backdrop(w, h, bmf_32BGRA, 0);
    paint_canvas_pattern(backdrop.rs, w, h, pattern);
    backdrop.rs.ResetStyles();
    backdrop.rs.NoPen();
    // The alpha 0x96 is 150 of 255, so the pattern still shows through the white and the contrast
    // differs from one pattern to the next.
    backdrop.rs.SetFillColor(0x96FFFFFFu);  // the hint's box
    backdrop.rs.RectangleXYWH(nullptr, 0, 0, w, h);
    // The 12 pixel margin leaves out the frame, which is on the canvas but not on the backdrop.
    const scene_pixels::rInkContrast ink =
        scene_pixels::ink_contrast(*canvas->bitmap, *backdrop.bitmap, 12, 12, w - 12, h - 12, color_rgb(47, 95, 196));
    // A minimum taken over no pixels would prove nothing, so the hint must be found first.
    EXPECT_GT(ink.pixels, 20) << "the hint is drawn";
    EXPECT_GE(ink.least, 4.5);
  }
  gCaptureCommons->scn_canv = uint8_t(kept);
}

TEST_F(ToolScene, TheCalloutToolIsShownAtItsSizeOrFitted) {
  control->SetMode(CM_CALLOUT);
  ASSERT_NE(control->Tool(CM_CALLOUT), nullptr);
  render(1000, 800);
  ASSERT_TRUE(scene->mPlaced.mapped);
  // mBoxW is the scene's own measure of the tool, so the check holds whatever size the callout
  // has. The next line expects equal room left and right.
  EXPECT_DOUBLE_EQ(scene->mPlaced.x2 - scene->mPlaced.x1, scene->mBoxW);  // own size
  EXPECT_DOUBLE_EQ(scene->mPlaced.x1, (1000 - scene->mBoxW) / 2);
  int32_t inked = 0;
  // Every second pixel in both directions is enough to find ink; starting at 1 and stopping before
  // the last row and column skips the outermost pixels.
  for (int32_t y = 1; y < 799; y += 2)
    for (int32_t x = 1; x < 999; x += 2) inked += canvas->At(x, y).g < 100;
  EXPECT_GT(inked, 0);
  // The same scene is drawn again at a smaller size, so the placement must be worked out anew on
  // each draw.
  render(60, 40);
  EXPECT_DOUBLE_EQ(scene->mPlaced.x2, 60);  // fitted into the whole preview
  EXPECT_DOUBLE_EQ(scene->mPlaced.y2, 40);
}

}  // namespace
