// The composition scene's shared state: the sampling surface (when it exists, when it is
// drawn again, what it shows, the areas magnifiers copy from it) and the output copies.
#include "composer/scenes/com_capture_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "tests/composer/scenes/com_scene_pixels.h"

namespace {

using namespace scene_pixels;

// Gives each test a fresh composition model, a 120 x 80 scene with a blue background and a
// TCaptureScene over it. Tests steer the scene through the globals gCapture and gCaptureCommons,
// and their changes show at the next render or refresh.
class CaptureScene : public ::testing::Test {
protected:
  void SetUp() override {
    own_commons = !gCaptureCommons;
    if (own_commons) gCaptureCommons = rCaptureCommons::Create().release();
    gCaptureCommons->composition->df_backgr = true;
    gCaptureCommons->composition->bc_useclr = true;
    gCaptureCommons->composition->bc_ibonly = false;
    // The colour is written as ARGB, while rBGRA values list blue first, so the tests probe it as
    // {255, 0, 0, 255}.
    gCaptureCommons->composition->df_bckclr = 0xFF0000FFu;  // blue
    composer_model_start();
    gCapture->scene_dx = 120;
    gCapture->scene_dy = 80;
    scene = std::make_unique<TCaptureScene>(nullptr, nullptr);
  }
  void TearDown() override {
    // The reverse of SetUp: the scene goes while the model and the commons still exist.
    scene.reset();
    composer_model_end();
    if (own_commons) {
      delete gCaptureCommons;
      gCaptureCommons = nullptr;
    }
  }
  rCapEntry* add(uint8_t kind, double x, double y, double w, double h) {
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = kind;
    e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = h;
    return e;
  }
  // The entry starts with a sample already in place, so a test can tell whether a refresh dropped
  // it (null) or left it alone.
  rCapEntry* add_magnifier(bool locked) {
    rCapEntry* e = add(CAP_MAGN, 5, 5, 20, 20);
    e->lock = locked;
    e->img_sample = solid_bitmap(4, 4, {0, 255, 0, 255});
    return e;
  }

  // True if SetUp created the commons; only then does TearDown delete them.
  bool own_commons = false;
  std::unique_ptr<TCaptureScene> scene;
};

TEST_F(CaptureScene, SurfaceExistsOnlyForUnlockedMagnifiers) {
  // Without magnifiers a surface drawn before is dropped at once.
  ASSERT_TRUE(scene->RenderSamplingSurface(true));
  ASSERT_NE(scene->SamplingSurface(), nullptr);
  scene->RefreshSamplingSurface(true, false);
  EXPECT_EQ(scene->SamplingSurface(), nullptr);

  // Locked magnifiers only: still none, and they keep their samples.
  rCapEntry* locked = add_magnifier(true);
  // Even a forced refresh must draw nothing while every magnifier is locked.
  scene->RefreshSamplingSurface(true, true);
  EXPECT_EQ(scene->SamplingSurface(), nullptr);
  EXPECT_NE(locked->img_sample, nullptr);

  // One unlocked magnifier: a surface at the scene size; its sample goes, the locked stays.
  rCapEntry* unlocked = add_magnifier(false);
  // The counter is global and may already have counted other renders, so only its growth is
  // compared.
  const int32_t renders = gSamplingRenders.load();
  scene->RefreshSamplingSurface(true, false);
  ASSERT_NE(scene->SamplingSurface(), nullptr);
  EXPECT_EQ(scene->SamplingSurface()->Width(), 120);
  EXPECT_EQ(scene->SamplingSurface()->Height(), 80);
  EXPECT_EQ(unlocked->img_sample, nullptr);
  EXPECT_NE(locked->img_sample, nullptr);
  EXPECT_EQ(gSamplingRenders.load(), renders + 1);
}

// Each step works on the surface the step before it left. Three of the five steps should render,
// so the counter ends at renders + 3 and the serial differs from the first one.
TEST_F(CaptureScene, RefreshRendersAgainOnlyWhenForcedOrResized) {
  rCapEntry* unlocked = add_magnifier(false);
  rCapEntry* locked = add_magnifier(true);
  scene->RefreshSamplingSurface(true, false);
  const int32_t serial = scene->SamplingSurface()->Serial();
  const int32_t renders = gSamplingRenders.load();

  struct rStep {
    const char* name;
    int32_t dx, dy;
    bool force;
    bool renders;
  };
  const rStep steps[] = {
      {"same size", 120, 80, false, false},
      {"same size again", 120, 80, false, false},
      {"forced", 120, 80, true, true},
      {"wider", 150, 80, false, true},
      {"lower", 150, 60, false, true},
  };
  int32_t expected = renders;
  for (const rStep& s : steps) {
    SCOPED_TRACE(s.name);
    // A step that renders drops the sample, so each round puts in a new one. Afterwards null means
    // drawn again, and a sample still there means the surface was reused.
    unlocked->img_sample = solid_bitmap(2, 2, {1, 2, 3, 255});
    gCapture->scene_dx = s.dx;
    gCapture->scene_dy = s.dy;
    scene->RefreshSamplingSurface(true, s.force);
    expected += s.renders ? 1 : 0;
    EXPECT_EQ(gSamplingRenders.load(), expected);
    EXPECT_EQ(unlocked->img_sample == nullptr, s.renders);
    EXPECT_NE(locked->img_sample, nullptr);
    ASSERT_NE(scene->SamplingSurface(), nullptr);
    EXPECT_EQ(scene->SamplingSurface()->Width(), s.dx);
    EXPECT_EQ(scene->SamplingSurface()->Height(), s.dy);
  }
  EXPECT_NE(scene->SamplingSurface()->Serial(), serial);
}

TEST_F(CaptureScene, SurfaceHoldsBackgroundAndImagesOnly) {
  rCapEntry* image = add(CAP_IMAGE, 10, 10, 30, 20);
  image->img_source = solid_bitmap(30, 20, {0, 0, 255, 255});  // red
  rCapEntry* shape = add(CAP_SHAPE, 60, 10, 30, 30);
  (void)shape;
  rCapEntry* text = add(CAP_TEXT, 60, 50, 30, 20);
  text->text = "ignored";
  // Entries with values a document may carry: drawn as nothing, never a crash.
  add(CAP_IMAGE, 0, 0, 40, 40);  // no picture
  // The pictures of these odd entries are green, so one drawn at the origin by mistake would turn
  // the blue probe at (2, 2) green.
  rCapEntry* nan_size = add(CAP_IMAGE, 0, 0, std::numeric_limits<double>::quiet_NaN(), 10);
  nan_size->img_source = solid_bitmap(4, 4, {0, 255, 0, 255});
  rCapEntry* zero = add(CAP_IMAGE, 0, 0, 0, 0);
  zero->img_source = solid_bitmap(4, 4, {0, 255, 0, 255});
  // 1e300 fits no int32_t, and converting it unchecked would be undefined behaviour.
  rCapEntry* far = add(CAP_IMAGE, 1e300, -1e300, 10, 10);
  far->img_source = solid_bitmap(4, 4, {0, 255, 0, 255});
  rCapEntry* small_display = add(CAP_IMAGE, 100, 60, 15, 15);
  small_display->img_display = solid_bitmap(6, 6, {0, 255, 0, 255});  // smaller than its box

  ASSERT_TRUE(scene->RenderSamplingSurface(true));
  cBitmap& s = *scene->SamplingSurface();
  // (75, 25) and (75, 60) are the centres of the shape and the text. The 6 x 6 display picture
  // covers x 100 to 105 and y 60 to 65, so (101, 61) is on it, while (112, 72) is off it but still
  // in its 15 x 15 box.
  const struct {
    int32_t x, y;
    rBGRA want;
  } probes[] = {
      {2, 2, {255, 0, 0, 255}},    // background
      {25, 20, {0, 0, 255, 255}},  // the image
      {75, 25, {255, 0, 0, 255}},  // the shape is not drawn
      {75, 60, {255, 0, 0, 255}},  // nor the text
      {101, 61, {0, 255, 0, 255}}, // the display picture's part that exists
      {112, 72, {255, 0, 0, 255}}, // and not stretched beyond it
  };
  for (const auto& p : probes) expect_pixel(s, p.x, p.y, p.want);
}

TEST_F(CaptureScene, BackgroundFillsTheSceneOrOnlyInsideTheBorder) {
  const rBGRA blue{255, 0, 0, 255}, none{0, 0, 0, 0};
  // Three pixels tell the fills apart. With an inset of 4, (1, 1) is outside and (6, 6) inside. A
  // corner arc of radius 20 starting there has its centre at (24, 24), about 25 away from (6, 6),
  // so rounding cuts that pixel off.
  struct rFillCase {
    const char* name;
    bool backgr, useclr, ibonly, border, round, empty;
    rBGRA corner, inset, middle;  // at (1, 1), (6, 6) and (60, 40)
    // Rows that leave this out get opaque blue.
    uint32_t colour = 0xFF0000FFu;
  };
  // Half-transparent blue over a cleared surface, whatever the case before it left there.
  const rBGRA half{128, 0, 0, 128};
  // Order matters for the last row: it follows an opaque fill, and blended over that its alpha
  // would read 255, not 128. Its blue is premultiplied, 255 * 128 / 255 = 128.
  const rFillCase cases[] = {
      {"whole scene", true, true, false, false, false, false, blue, blue, blue},
      {"whole scene, empty composition", true, true, false, false, false, true, blue, blue, blue},
      {"no background section", false, true, false, false, false, false, none, none, none},
      {"no colour", true, false, false, false, false, false, none, none, none},
      {"inside the border", true, true, true, true, false, false, none, blue, blue},
      {"inside the rounded border", true, true, true, true, true, false, none, none, blue},
      {"inside, empty composition", true, true, true, true, false, true, none, none, none},
      {"whole scene again", true, true, false, false, false, false, blue, blue, blue},
      {"half-transparent colour", true, true, false, false, false, false, half, half, half, 0x800000FFu},
  };
  rComposition& c = *gCaptureCommons->composition;
  for (const rFillCase& f : cases) {
    SCOPED_TRACE(f.name);
    gCapture->Clear();
    // This surface shows no shapes, so the entry makes the composition non-empty without changing
    // the pixel at (1, 1).
    if (!f.empty) add(CAP_SHAPE, 0, 0, 5, 5);
    c.df_backgr = f.backgr;
    c.bc_useclr = f.useclr;
    c.bc_ibonly = f.ibonly;
    c.bc_useimg = false;
    c.df_border = f.border;
    c.bo_width = 8;  // inset 4
    c.bo_rnduse = f.round;
    c.bo_rndpxs = 20;
    c.df_bckclr = f.colour;
    ASSERT_TRUE(scene->RenderSamplingSurface(true));
    cBitmap& s = *scene->SamplingSurface();
    expect_pixel(s, 1, 1, f.corner);
    expect_pixel(s, 6, 6, f.inset);
    expect_pixel(s, 60, 40, f.middle);
  }
}

TEST_F(CaptureScene, ImageShadowFollowsTheOutlineOption) {
  // A sharp black drop shadow 10 pixels to the south-east of a 40 x 40 image at (20, 20):
  // filled, it darkens the whole offset box; from the outline, only a ring 4 pixels wide.
  for (bool outline : {false, true}) {
    SCOPED_TRACE(outline ? "outline" : "filled");
    gCapture->Clear();
    rCapEntry* image = add(CAP_IMAGE, 20, 20, 40, 40);
    image->img_source = solid_bitmap(40, 40, {0, 0, 255, 255});
    image->shadow = rShadowAttr::Create();
    image->shadow->shd_using = true;
    image->shadow->shd_type = 1;
    image->shadow->shd_head = 3;
    image->shadow->shd_ofset = 10;
    image->shadow->shd_usebl = false;
    image->shadow->shd_radix = 0;
    image->shadow->shd_sfout = outline;
    image->shadow->shd_sfosz = 4;
    ASSERT_TRUE(scene->RenderSamplingSurface(true));
    cBitmap& s = *scene->SamplingSurface();
    expect_pixel(s, 40, 40, {0, 0, 255, 255});  // the image over its shadow
    // The image ends at x = 60 and the offset box spans 30 to 70. At x = 64 there is no image, and
    // the box's right edge is 6 away, more than the ring's 4; x = 69 is on the ring.
    const rBGRA inside = pixel_of(s, 64, 50);   // in the offset box, off its outline
    const rBGRA ring = pixel_of(s, 69, 50);     // just inside the offset box's right edge
    // The background has blue 255 and a black shadow lowers it, so a low value means shadow. The
    // ring is dark in both modes; only the inside differs.
    EXPECT_LT(ring.b, 128);
    if (outline)
      EXPECT_GT(inside.b, 200);
    else
      EXPECT_LT(inside.b, 128);
    expect_pixel(s, 100, 10, {255, 0, 0, 255});  // background far away
  }
}

TEST_F(CaptureScene, CopiedAreaStartsAtTheFloorAndSpansTheCeiling) {
  EXPECT_EQ(scene->CopySamplingArea(0, 0, 10, 10), nullptr);  // no surface yet
  ASSERT_TRUE(scene->RenderSamplingSurface(true));
  // Marks pixel (10, 20), at four bytes a pixel, with a colour unlike the blue around it, so its
  // place in a copy shows where the copy began.
  uint8_t* marker = scene->SamplingSurface()->ScanLine(20) + 4 * 10;
  marker[0] = 7, marker[1] = 8, marker[2] = 9, marker[3] = 255;

  // floor(10.5) = 10 and floor(20.2) = 20 put the marker at (0, 0); ceil(30.1) = 31 is the width,
  // and 40.0 stays 40.
  tCapBitmap part(scene->CopySamplingArea(10.5, 20.2, 30.1, 40.0));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Width(), 31);
  EXPECT_EQ(part->Height(), 40);
  expect_pixel(*part, 0, 0, {7, 8, 9, 255}, 0);
  expect_pixel(*part, 1, 0, {255, 0, 0, 255}, 0);

  // floor(-0.5) is -1: the marker moves one pixel right and down by one row too.
  tCapBitmap shifted(scene->CopySamplingArea(9 - 0.5, 19 - 0.5, 4, 4));
  ASSERT_NE(shifted, nullptr);
  // The corner (8.5, 18.5) floors to (8, 18), so the marker from (10, 20) lands at (2, 2).
  expect_pixel(*shifted, 2, 2, {7, 8, 9, 255}, 0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The surface exists by now, so null must come from the arguments. NaN <= 0 is false, so a plain
  // test for an empty size would let NaN through.
  const double bad[][4] = {{nan, 0, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -1}, {0, 0, 1e300, 4}, {0, 0, 4, nan}};
  for (const auto& b : bad) EXPECT_EQ(scene->CopySamplingArea(b[0], b[1], b[2], b[3]), nullptr);
}

TEST_F(CaptureScene, SceneBeyondTheLimitCountsAsAllocationFailure) {
  add_magnifier(false);
  // The last size is 2^40 pixels, a count past int32_t and 4 TiB at four bytes each. No surface
  // may remain after a failure, so a copy gives null as well.
  for (const auto& size : {std::pair{0, 80}, std::pair{120, -3}, std::pair{1 << 20, 1 << 20}}) {
    gCapture->scene_dx = size.first;
    gCapture->scene_dy = size.second;
    EXPECT_FALSE(scene->RenderSamplingSurface(true));
    EXPECT_EQ(scene->SamplingSurface(), nullptr);
    EXPECT_EQ(scene->CopySamplingArea(0, 0, 2, 2), nullptr);
  }
}

TEST_F(CaptureScene, OutputBitmapIsAStraightAlphaCopy) {
  EXPECT_EQ(scene->OutputBitmap(), nullptr);
  // release() hands the bitmap over to the scene, which has no output to copy until then.
  scene->SetOutputImage(solid_bitmap(3, 2, {0, 64, 128, 128}).release());  // premultiplied
  // Each call returns a new bitmap that the caller owns, apart from the other copy and from the
  // kept image.
  tCapBitmap first(scene->OutputBitmap());
  tCapBitmap second(scene->OutputBitmap());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first.get(), scene->OutputImage());
  EXPECT_EQ(first->Width(), 3);
  EXPECT_EQ(first->Height(), 2);
  // Dividing the alpha out again: 64 * 255 / 128 = 127.5, rounded to 128, and 128 * 255 / 128 =
  // 255.
  expect_pixel(*first, 2, 1, {0, 128, 255, 128});
  expect_pixel(*scene->OutputImage(), 2, 1, {0, 64, 128, 128}, 0);  // the kept image stays
}

}  // namespace
