// The scene layout: boxes, the content moved to the margins, the scene size with the shared
// reflection band, the aspect widening, the output size, the hand-fixed scene size, and
// settings from documents that would divide by zero.
#include "composer/canvas/com_scene_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"

namespace {

// Builds small captures by hand, runs the layout on them and compares the sizes, margins, boxes
// and positions it leaves behind. The output size and the aspect widening are first tested alone,
// with a scene size written straight into the capture. The later tests go through
// scene_layout_rebuild, which works the scene out from the entries, and scene_layout_resize, whose
// cases rebuild first because it changes a scene that is already laid out. Layout results are
// written back into the entries and the rSceneLayout, so a second call on the same capture starts
// from moved content. Table cases therefore each get a capture of their own.
rCapEntry* add_entry(cCapture& capture, uint8_t kind, double x, double y, double w, double h) {
  rCapEntry* e = capture.AppendEntry();
  e->kind = kind;
  e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = h;
  return e;
}

// One row holds a scene size, a change to the default settings and the output size expected from
// them.
struct rOutputCase {
  const char* name;
  int32_t scene_dx, scene_dy;
  // Applied to a fresh record, so a row names only what differs from the defaults. The preset row
  // sets no switch, for example, because resizing by preset is what the defaults do.
  std::function<void(rComposition&)> set;
  int32_t out_dx, out_dy;
};

// A single custom side takes the other from the scene's aspect: a width of 320 on 640 x 480 gives
// 320 x 480 / 640 = 240. With rs_larger on, 800 x 600 is refused since both sides exceed the
// scene, while 800 x 400 is taken whole. A custom width of 0 counts as 1, and the height that
// follows, 0.75, ends at 1 too.
TEST(SceneOutputSize, FollowsTheResizeSettings) {
  const rOutputCase cases[] = {
      {"no resize", 640, 480, [](rComposition& s) { s.df_resize = false; }, 640, 480},
      {"no scene yet", 0, -3, [](rComposition& s) { s.df_resize = false; }, 500, 380},
      {"preset", 100, 100, [](rComposition& s) { s.rs_preddx = 800, s.rs_preddy = 600; }, 800, 600},
      {"scale 50 %", 640, 480, [](rComposition& s) { s.rs_preuse = false, s.rs_rscale = 50; }, 320, 240},
      {"both custom sides", 640, 480,
       [](rComposition& s) { s.rs_preuse = false, s.rs_cstuse = true, s.rs_cdyuse = true, s.rs_custdx = 300; }, 300,
       480},
      {"custom width keeps the aspect", 640, 480,
       [](rComposition& s) { s.rs_preuse = false, s.rs_cstuse = true, s.rs_custdx = 320; }, 320, 240},
      {"custom height keeps the aspect", 640, 480,
       [](rComposition& s) {
         // Turning the width off is enough to let the height lead: 120 x 640 / 480 = 160.
         s.rs_preuse = false, s.rs_cstuse = true, s.rs_cdxuse = false, s.rs_custdy = 120;
       },
       160, 120},
      {"only smaller: both sides larger keeps the scene", 640, 480,
       [](rComposition& s) { s.rs_larger = true, s.rs_preddx = 800, s.rs_preddy = 600; }, 640, 480},
      {"only smaller: one side larger is taken", 640, 480,
       [](rComposition& s) { s.rs_larger = true, s.rs_preddx = 800, s.rs_preddy = 400; }, 800, 400},
      // Documents and profiles may hold anything: never 0, never a division by zero.
      {"a preset of 0", 640, 480, [](rComposition& s) { s.rs_preddx = 0, s.rs_preddy = -5; }, 1, 1},
      {"a scale of 0", 640, 480, [](rComposition& s) { s.rs_preuse = false, s.rs_rscale = 0; }, 1, 1},
      {"a custom width of 0", 640, 480,
       [](rComposition& s) { s.rs_preuse = false, s.rs_cstuse = true, s.rs_custdx = 0; }, 1, 1},
      {"a custom height of 0", 640, 480,
       [](rComposition& s) { s.rs_preuse = false, s.rs_cstuse = true, s.rs_cdxuse = false, s.rs_custdy = 0; }, 1,
       1},
  };
  for (const rOutputCase& c : cases) {
    // Names the row in a failure message, as the expectations below are the same lines for every
    // row.
    SCOPED_TRACE(c.name);
    auto s = rComposition::Create();
    c.set(*s);
    cCapture capture;
    // No entries are needed: the output size comes from the scene size and the settings alone.
    capture.scene_dx = c.scene_dx, capture.scene_dy = c.scene_dy;
    compute_output_size(capture, *s);
    EXPECT_EQ(capture.output_dx, c.out_dx);
    EXPECT_EQ(capture.output_dy, c.out_dy);
  }
}

// The values 0, 1 and 2 of aspect select 4:3, 3:2 and 16:9 in these rows; 3 takes the ratio from
// custom.
struct rAspectCase {
  const char* name;
  uint8_t aspect;
  double custom;
  int32_t scene_dx, scene_dy;
  int32_t want_dx, want_dy;
  int32_t shift_x, shift_y;  // margin growth and entry move
};

// The scene grows on one axis and never shrinks on the other. Size and shift are rounded apart:
// 400 x 4/3 = 533.33 becomes 533, while half the growth, 66.67, becomes 67. On the 300 x 400
// scene, 3:2 asks for 600 across, so (600 - 300) / 2 = 150 goes to each side. A ratio that is not
// a positive number, or an unknown kind, leaves the scene as it is.
TEST(SceneMarginAspect, WidensTheSceneAndMovesTheEntries) {
  const rAspectCase cases[] = {
      // (4/3 x 400 - 400) / 2 = 66.67 on each side.
      {"4:3 on a square", 0, 0, 400, 400, 533, 400, 67, 0},
      {"3:2 on a tall scene", 1, 0, 300, 400, 600, 400, 150, 0},
      // (640 / (16/9) - 200) / 2 = 80 above and below.
      {"16:9 on a wide scene", 2, 0, 640, 200, 640, 360, 0, 80},
      {"custom 1:1", 3, 1.0, 300, 200, 300, 300, 0, 50},
      {"already 4:3", 0, 0, 400, 300, 400, 300, 0, 0},
      {"custom 0 asks nothing", 3, 0.0, 300, 200, 300, 200, 0, 0},
      {"custom below 0 asks nothing", 3, -2.0, 300, 200, 300, 200, 0, 0},
      {"custom NaN asks nothing", 3, std::nan(""), 300, 200, 300, 200, 0, 0},
      {"unknown kind of aspect", 9, 0, 300, 200, 300, 200, 0, 0},
  };
  for (const rAspectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = rComposition::Create();
    // The margin switch stays at its default, on, without which nothing would be widened; the next
    // test shows that.
    s->mg_aspuse = true, s->mg_aspect = c.aspect, s->mg_ascust = c.custom;
    cCapture capture;
    rCapEntry* image = add_entry(capture, CAP_IMAGE, 20, 20, 10, 10);
    rCapEntry* line = add_entry(capture, CAP_LINE, 0, 0, 0, 0);
    // Two different points show that both ends move by the same amount, so the line keeps its
    // length.
    line->lnfr_x = 5, line->lnto_x = 7;
    capture.scene_dx = c.scene_dx, capture.scene_dy = c.scene_dy;
    rSceneLayout layout;
    // No rebuild has run to fill in the margins, so they are set by hand to match the image's
    // place at 20, 20.
    layout.margin_x = layout.margin_y = 20;
    apply_margin_aspect(capture, *s, layout, true);
    EXPECT_EQ(capture.scene_dx, c.want_dx);
    EXPECT_EQ(capture.scene_dy, c.want_dy);
    // The margin has to grow by exactly what the entries move. Otherwise a later rebuild would see
    // the content off its margin and shift it again.
    EXPECT_EQ(layout.margin_x, 20 + c.shift_x);
    EXPECT_EQ(layout.margin_y, 20 + c.shift_y);
    EXPECT_EQ(image->offs_x, 20 + c.shift_x);
    EXPECT_EQ(image->offs_y, 20 + c.shift_y);
    EXPECT_EQ(line->offs_x, 0);  // a line moves by its points only
    EXPECT_EQ(line->lnfr_x, 5 + c.shift_x);
    EXPECT_EQ(line->lnto_x, 7 + c.shift_x);
  }
}

// Tries the four combinations of the two switches; only with both on does the 400 wide square
// become 533 wide.
TEST(SceneMarginAspect, OnlyWithTheMarginAndTheAspectSwitch) {
  for (bool margin : {false, true}) {
    for (bool aspect : {false, true}) {
      auto s = rComposition::Create();
      s->df_margin = margin, s->mg_aspuse = aspect;
      cCapture capture;
      capture.scene_dx = capture.scene_dy = 400;
      rSceneLayout layout;
      apply_margin_aspect(capture, *s, layout, false);
      EXPECT_EQ(capture.scene_dx, margin && aspect ? 533 : 400);
    }
  }
}

// A composition scene setting without aspect and resize, margins 20 x 20.
std::unique_ptr<rComposition> plain_settings() {
  auto s = rComposition::Create();
  // With resizing off the output is the scene itself, so a test can check the two against the same
  // numbers.
  s->df_resize = false;
  return s;
}

// With no entry there is no content box to measure, so a fixed 500 x 380 stands in, the same size
// compute_output_size gives for a scene without an extent.
TEST(SceneLayoutRebuild, EmptyCompositionGivesTheDefaultScene) {
  auto s = plain_settings();
  cCapture capture;
  rSceneLayout layout;
  scene_layout_rebuild(capture, *s, layout);
  EXPECT_EQ(capture.scene_dx, 500);
  EXPECT_EQ(capture.scene_dy, 380);
  EXPECT_EQ(capture.output_dx, 500);
  EXPECT_EQ(capture.output_dy, 380);
}

// The content moves by whole pixels only, which keeps the fraction of its position: 57.6 - 37 =
// 20.6. Taking off the exact distance instead would move an image against the pixel grid.
TEST(SceneLayoutRebuild, MovesTheContentToTheMargins) {
  auto s = plain_settings();
  cCapture capture;
  rCapEntry* image = add_entry(capture, CAP_IMAGE, 57.6, 91.2, 300, 200);
  rSceneLayout layout;
  rSceneRebuild done = scene_layout_rebuild(capture, *s, layout);
  // floor(57.6 - 20) = 37 and floor(91.2 - 20) = 71 are taken off.
  EXPECT_DOUBLE_EQ(image->offs_x, 20.6);
  EXPECT_DOUBLE_EQ(image->offs_y, 20.2);
  EXPECT_DOUBLE_EQ(image->bbox_r, 320.6);
  // 320.6 + 20 = 340.6 rounds to 341, and 220.2 + 20 = 240.2 to 240 below: the size is rounded to
  // the nearest pixel, not up.
  EXPECT_EQ(capture.scene_dx, 341);
  EXPECT_EQ(capture.scene_dy, 240);
  EXPECT_EQ(layout.margin_x, 20);
  EXPECT_TRUE(done.margins_changed);
  EXPECT_TRUE(done.automatic);
  EXPECT_FALSE(capture.fixed_size);
  // The second rebuild finds everything in place.
  done = scene_layout_rebuild(capture, *s, layout);
  // The leftover offset is 20.6 - 20 = 0.6, whose floor is 0, so repeated rebuilds do not let the
  // content creep.
  EXPECT_FALSE(done.margins_changed);
  EXPECT_DOUBLE_EQ(image->offs_x, 20.6);
  EXPECT_EQ(capture.scene_dx, 341);
}

TEST(SceneLayoutRebuild, BoxesOfPlacedEntries) {
  auto s = plain_settings();
  // Without margins the smallest coordinate lands between 0 and 1, which makes the expected boxes
  // easy to work out.
  s->df_margin = false;
  // The four sides are those of the box before the content is moved; the loop below takes the move
  // off.
  struct rBoxCase {
    const char* name;
    std::function<void(rCapEntry&)> set;
    double l, t, r, b;
  };
  // Turned by 90 degrees, the corrected 200 x 50 reaches 25 to each side of x = 100 and 100 above
  // and below y = 25, hence 75 to 125 and -75 to 125. At 45 degrees the half diagonal of the
  // square is 50 x 1.4142 = 70.71, so it spans -20.71 to 120.71. The perspective row pulls the
  // lower right corner from (100, 50) to (130, 90).
  const rBoxCase cases[] = {
      {"plain", [](rCapEntry&) {}, 0, 0, 100, 50},
      // Corrected to 200 x 50 first, then turned 90 degrees about (100, 25).
      {"correction before rotation", [](rCapEntry& e) { e.dcrr_dx = 100, e.rang = 90; }, 75, -75, 125, 125},
      {"rotation 45", [](rCapEntry& e) { e.dims_dy = 100, e.rang = 45; }, 50 - 50 * std::sqrt(2.0),
       50 - 50 * std::sqrt(2.0), 50 + 50 * std::sqrt(2.0), 50 + 50 * std::sqrt(2.0)},
      {"perspective corner", [](rCapEntry& e) { e.puse = true, e.p3x = 30, e.p3y = 40; }, 0, 0, 130, 90},
  };
  for (const rBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    cCapture capture;
    rCapEntry* e = add_entry(capture, CAP_SHAPE, 0, 0, 100, 50);
    c.set(*e);
    rSceneLayout layout;
    scene_layout_rebuild(capture, *s, layout);
    // The content was moved by floor of its minimum: compare the size and the fraction.
    const double sx = std::floor(c.l), sy = std::floor(c.t);
    // For the 45 degree row the floor of -20.71 is -21, so the left side ends at 0.29. The small
    // tolerance allows for the rounding in the sine and cosine.
    EXPECT_NEAR(e->bbox_l, c.l - sx, 1e-9);
    EXPECT_NEAR(e->bbox_t, c.t - sy, 1e-9);
    EXPECT_NEAR(e->bbox_r, c.r - sx, 1e-9);
    EXPECT_NEAR(e->bbox_b, c.b - sy, 1e-9);
  }
}

TEST(SceneLayoutRebuild, LinesAnnotationsAndCalloutsTakePartByTheirPoints) {
  auto s = plain_settings();
  s->df_margin = false;
  cCapture capture;
  // Its offset of 500 would be the largest coordinate if it counted, and the scene would come out
  // wider than the 440 expected below.
  rCapEntry* line = add_entry(capture, CAP_LINE, 500, 500, 0, 0);  // no box: offs count not
  line->lnfr_x = 10, line->lnfr_y = 300, line->lnto_x = 400, line->lnto_y = 20;
  rCapEntry* annot = add_entry(capture, CAP_ANNOT, 100, 100, 60, 40);
  annot->tool_annot = rTAnnotAttr::Create();
  // The target lies outside the 60 x 40 box and sets the far edges: 450 - 10 = 440 across and 350
  // - 20 = 330 down.
  annot->lnfr_x = 450, annot->lnfr_y = 350;
  rSceneLayout layout;
  scene_layout_rebuild(capture, *s, layout);
  // The minimum (10, 20) comes from the line's points and goes to (0, 0).
  EXPECT_DOUBLE_EQ(line->lnfr_x, 0);
  EXPECT_DOUBLE_EQ(line->lnto_y, 0);
  EXPECT_DOUBLE_EQ(line->offs_x, 500);
  // The annotation's pointer end is its box's centre; its target point reaches furthest.
  EXPECT_DOUBLE_EQ(annot->lnto_x, 120);
  EXPECT_DOUBLE_EQ(annot->lnto_y, 100);
  EXPECT_EQ(capture.scene_dx, 440);
  EXPECT_EQ(capture.scene_dy, 330);

  // A numbered annotation's badge counts too: by its box, which draws nothing here (no badge
  // shape, no number laid out), so that only its place reaches out.
  annot->tool_annot->numbering.num_using = true;
  annot->tool_annot->numbering.num_shuse = false;
  // These are places in the scene as the first rebuild left it. The badge's y of -10 pulls all
  // content down by 10, and its right side, 600 + 30, gives the new width.
  annot->num_x = 600, annot->num_y = -10, annot->num_dx = 30, annot->num_dy = 20;
  scene_layout_rebuild(capture, *s, layout);
  EXPECT_DOUBLE_EQ(annot->num_x, 600);  // the minimum y is the badge's -10 now
  EXPECT_DOUBLE_EQ(annot->num_y, 0);
  EXPECT_DOUBLE_EQ(line->lnto_y, 10);
  EXPECT_EQ(capture.scene_dx, 630);
}

// What an entry draws past its box belongs to the scene as well: a border's outer half, a
// shadow; the margins stay free around it.
TEST(SceneLayoutRebuild, TheSceneHoldsWhatEntriesDrawBeyondTheirBoxes) {
  // Both directions of a row use the same left value, because the border and the diagonal shadows
  // reach equally far sideways and up.
  struct rCase {
    const char* name;
    uint8_t kind;
    double w, h;
    double border;       // a shape's border width, 0: none
    int32_t shadow_head; // an image's drop shadow, 6 pixels, unblurred; -1: none
    double left;         // where the box goes
    int32_t scene_dx, scene_dy;
  } const cases[] = {
      {"a shape's border", CAP_SHAPE, 100, 100, 10, -1, 25, 150, 150},
      {"a shape without a border", CAP_SHAPE, 100, 100, 0, -1, 20, 140, 140},
      {"an image's shadow to the lower right", CAP_IMAGE, 100, 60, 0, SHADOW_SE, 20, 146, 106},
      {"an image's shadow to the upper left", CAP_IMAGE, 100, 60, 0, SHADOW_NW, 26, 146, 106},
      {"an image without a shadow", CAP_IMAGE, 100, 60, 0, -1, 20, 140, 100},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = plain_settings();
    // The expected numbers rest on these margins and on no widening, so they are set here and not
    // left to the defaults.
    s->df_margin = true, s->mg_margdx = s->mg_margdy = 20, s->mg_aspuse = false;
    cCapture capture;
    rCapEntry* e = add_entry(capture, c.kind, 50, 50, c.w, c.h);
    if (c.kind == CAP_SHAPE) {
      e->tool_shape = rTShapeAttr::Create();
      e->tool_shape->shp_usebo = c.border > 0;
      e->tool_shape->shp_borsz = c.border;
      e->tool_shape->shp_boclr = 0xFF000000u;
    }
    // With -1 the entry keeps no shadow record at all, which the layout has to accept.
    if (c.shadow_head >= 0) {
      e->shadow = rShadowAttr::Create();
      e->shadow->shd_using = true, e->shadow->shd_type = SHADOW_DROP, e->shadow->shd_head = uint8_t(c.shadow_head);
      // No blur, so the shadow reaches out by exactly its offset of 6.
      e->shadow->shd_ofset = 6, e->shadow->shd_usebl = false, e->shadow->shd_radix = 0;
    }
    rSceneLayout layout;
    scene_layout_rebuild(capture, *s, layout);
    EXPECT_DOUBLE_EQ(e->bbox_l, c.left);
    EXPECT_DOUBLE_EQ(e->bbox_t, c.left);
    EXPECT_EQ(capture.scene_dx, c.scene_dx);
    EXPECT_EQ(capture.scene_dy, c.scene_dy);
  }
}

TEST(SceneLayoutRebuild, ReflectionBoxesAndTheSharedBand) {
  auto s = plain_settings();
  cCapture capture;
  rCapEntry* shared = add_entry(capture, CAP_IMAGE, 20, 20, 300, 200);
  // Without iref the entry reflects into the one band that such entries share under the content,
  // and refl_count counts it.
  shared->refl = true;
  rSceneLayout layout;
  scene_layout_rebuild(capture, *s, layout);
  // Band of 50 % of the content height 200, gap 0, margin 20: 220 + 100 + 20.
  EXPECT_EQ(layout.refl_count, 1);
  EXPECT_DOUBLE_EQ(layout.content_dy, 200);
  EXPECT_DOUBLE_EQ(layout.refl_band_dy, 100);
  EXPECT_EQ(capture.scene_dy, 340);
  EXPECT_DOUBLE_EQ(shared->rbox_t, 20);  // mirrored in place
  EXPECT_DOUBLE_EQ(shared->rbox_b, 220);

  // What remains is 20 + 200 + 20 = 240: the band has gone from the scene height.
  s->df_rfspan = 0;  // a span below 1 % gives no band
  scene_layout_rebuild(capture, *s, layout);
  EXPECT_EQ(capture.scene_dy, 240);

  // An own reflection whose span rounds to 0 has no box; one of 50 % lies under the entry.
  rCapEntry* own = add_entry(capture, CAP_IMAGE, 20, 20, 100, 1);
  // With iref as well, the reflection gets a box of its own instead of a place in the shared band.
  own->refl = own->iref = true;
  // Leftover values that the rebuild must overwrite: if the box were merely skipped, the sum below
  // would stay 28.
  own->rbox_l = own->rbox_t = own->rbox_r = own->rbox_b = 7;
  s->df_rfspan = 40;  // 0.4 rounds to 0
  // Moved inside the shared image so that only an empty box could disturb the minimum. If its
  // zeros counted, the content would start at 0 and the shared image would be pushed from 20 to
  // 40.
  own->offs_x = 60, own->offs_y = 60;
  scene_layout_rebuild(capture, *s, layout);
  EXPECT_EQ(own->rbox_l + own->rbox_t + own->rbox_r + own->rbox_b, 0);
  EXPECT_DOUBLE_EQ(shared->offs_x, 20);  // the empty box does not pull the content
  // With iuse the entry's own span and gap replace df_rfspan. The box starts 100 + 5 below the
  // entry's top and is 50 % of 100 high, so it ends at 155.
  own->dims_dy = 100, own->iuse = true, own->ispn = 50, own->igap = 5;
  scene_layout_rebuild(capture, *s, layout);
  EXPECT_DOUBLE_EQ(own->rbox_t, own->offs_y + 105);
  EXPECT_DOUBLE_EQ(own->rbox_b, own->offs_y + 155);
}

// A fixed size turns off the move to the margins as well, so the image keeps 57.6 exactly, even
// though it reaches past the scene of 1 x 250.
TEST(SceneLayoutRebuild, FixedSceneSizeLeavesTheContent) {
  auto s = plain_settings();
  s->ss_autosz = false, s->ss_width = 0, s->ss_height = 250;
  cCapture capture;
  rCapEntry* image = add_entry(capture, CAP_IMAGE, 57.6, 91.2, 300, 200);
  rSceneLayout layout;
  rSceneRebuild done = scene_layout_rebuild(capture, *s, layout);
  EXPECT_TRUE(capture.fixed_size);
  EXPECT_FALSE(done.automatic);
  EXPECT_DOUBLE_EQ(image->offs_x, 57.6);
  EXPECT_EQ(layout.margin_x, 0);
  EXPECT_EQ(capture.scene_dx, 1);  // a stored width of 0 still makes a scene
  EXPECT_EQ(capture.scene_dy, 250);
}

// A NaN makes every ordered comparison false and an infinity swallows a minimum or maximum, so
// either could spoil the bounds of the whole content. The test asks only for a usable scene and a
// finite place for the sound entry, not for exact numbers.
TEST(SceneLayoutRebuild, BrokenEntriesDoNotThrowTheOthersOff) {
  auto s = plain_settings();
  cCapture capture;
  add_entry(capture, CAP_IMAGE, std::nan(""), 0, 10, 10);
  add_entry(capture, CAP_IMAGE, 0, 0, std::numeric_limits<double>::infinity(), 10);
  rCapEntry* good = add_entry(capture, CAP_IMAGE, 40, 40, 100, 100);
  rSceneLayout layout;
  scene_layout_rebuild(capture, *s, layout);
  EXPECT_GE(capture.scene_dx, 1);
  EXPECT_GE(capture.scene_dy, 1);
  EXPECT_LE(capture.scene_dx, 1000000);
  EXPECT_TRUE(std::isfinite(good->offs_x));
}

// The signed changes dx and dy apply to the side that from_left and from_top name; image_x and
// image_y tell where the content ends up.
struct rResizeCase {
  const char* name;
  int32_t dx;
  bool from_left;
  int32_t dy;
  bool from_top;
  int32_t want_dx, want_dy;
  double image_x, image_y;
};

// A change at the right or bottom side leaves the content alone. One at the left or top moves it
// along, so that it stays put against the opposite side: 15 more from the left gives 100 + 15 =
// 115 and the image at 20 + 15 = 35.
TEST(SceneLayoutResize, FixesTheSceneSize) {
  const rResizeCase cases[] = {
      {"narrower from the right", -10, false, 0, false, 90, 100, 20, 20},
      {"wider from the left moves the content", 15, true, 0, false, 115, 100, 35, 20},
      {"taller from the top moves the content", 0, false, 7, true, 100, 107, 20, 27},
      {"never below 1", -500, false, -500, false, 1, 1, 20, 20},
  };
  for (const rResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = plain_settings();
    cCapture capture;
    rCapEntry* image = add_entry(capture, CAP_IMAGE, 20, 20, 60, 60);
    rSceneLayout layout;
    scene_layout_rebuild(capture, *s, layout);  // 100 x 100 with its margins of 20
    // The rows count from a scene of 100, so a wrong start stops the test here instead of failing
    // in each number below.
    ASSERT_EQ(capture.scene_dx, 100);
    EXPECT_TRUE(scene_layout_resize(capture, *s, layout, c.dx, c.from_left, c.dy, c.from_top));
    // The switch goes into the settings together with the size, so a later rebuild keeps the size
    // and does not fit the scene to its content again.
    EXPECT_FALSE(s->ss_autosz);
    EXPECT_TRUE(capture.fixed_size);
    EXPECT_EQ(layout.margin_x, 0);
    EXPECT_EQ(s->ss_width, c.want_dx);
    EXPECT_EQ(capture.scene_dx, c.want_dx);
    EXPECT_EQ(capture.scene_dy, c.want_dy);
    EXPECT_EQ(capture.output_dx, c.want_dx);  // resize off: the output is the scene
    EXPECT_DOUBLE_EQ(image->offs_x, c.image_x);
    EXPECT_DOUBLE_EQ(image->offs_y, c.image_y);
    // With margins of 0 the content is measured from the scene's own edge: 35 + 60 = 95 in the
    // second row.
    EXPECT_DOUBLE_EQ(layout.content_dx, c.image_x + 60);
  }
}

// False means that nothing was touched. An empty list refuses even a change of 10, and with both
// changes 0 the side flags do not matter.
TEST(SceneLayoutResize, NothingForAnEmptyListOrNoChange) {
  auto s = plain_settings();
  cCapture capture;
  rSceneLayout layout;
  EXPECT_FALSE(scene_layout_resize(capture, *s, layout, 10, false, 0, false));
  add_entry(capture, CAP_IMAGE, 0, 0, 10, 10);
  EXPECT_FALSE(scene_layout_resize(capture, *s, layout, 0, true, 0, true));
  // Neither call may have fixed the size on its way out, or the scene would stop following its
  // content.
  EXPECT_TRUE(s->ss_autosz);
}

}  // namespace
