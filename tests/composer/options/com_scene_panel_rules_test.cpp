// The scene panel's fill rules over stored records, odd values included: what each sheet
// shows and enables, the two fills that change the settings, the preset entries, the scene
// size group and the "Clear All" button.
#include "composer/options/com_scene_panel_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_resize_preview.h"
#include "framework/render/context/zef_graphics_state.h"

namespace {

// Feeds stored settings, including values outside their ranges, to the functions that decide what
// the scene panel shows and enables. Some are plain lookups from a code to a caption or an index;
// others take a whole composition and return a sheet of flags and texts. `scene_margin_sheet` and
// `scene_watermark_sheet` also write to the composition they are given, so their tests check the
// record after the call as well as the sheet. Nothing is shared between tests, and the order in
// which they run does not matter.
TEST(ScenePanelRules, EnumerationsShowTheirChoiceAndFallBackToTheLast) {
  struct rCase {
    // One value goes through all four lookups, each with its own last choice: 4 is past the end
    // for the aspect, format and name kind but is still "Center" as a placement.
    uint8_t value;
    const char* aspect;
    const char* placement;
    int32_t format;
    int32_t kind;
  } const cases[] = {
      {0, "4:3 (1.33:1)", "Stretch", 0, 0},      {1, "3:2 (1.50:1)", "Fill", 1, 1},
      {2, "16:9 (1.78:1)", "Tile", 2, 2},        {3, "Custom", "Tile Reflect", 3, 2},
      {4, "Custom", "Center", 3, 2},              {5, "Custom", "Center Fill", 3, 2},
      {9, "Custom", "Center Fill", 3, 2},         {255, "Custom", "Center Fill", 3, 2},
  };
  for (const rCase& c : cases) {
    // Cast to int because a `uint8_t` would be handled as a character, not as a number.
    SCOPED_TRACE(int(c.value));
    EXPECT_STREQ(scene_aspect_caption(c.value), c.aspect);
    EXPECT_STREQ(scene_placement_caption(c.value), c.placement);
    EXPECT_EQ(scene_format_radio(c.value), c.format);
    EXPECT_EQ(scene_name_kind_radio(c.value), c.kind);
  }
}

TEST(ScenePanelRules, AlignmentCanvasAndWatermarkGrid) {
  EXPECT_EQ(scene_align_index(ALIGN_LEFT, false), 0);
  EXPECT_EQ(scene_align_index(ALIGN_CENTER, false), 1);
  EXPECT_EQ(scene_align_index(ALIGN_RIGHT, false), 2);
  EXPECT_EQ(scene_align_index(ALIGN_TOP, false), 2);  // a vertical value in the horizontal box
  EXPECT_EQ(scene_align_index(ALIGN_TOP, true), 0);
  EXPECT_EQ(scene_align_index(ALIGN_CENTER, true), 1);
  EXPECT_EQ(scene_align_index(ALIGN_LEFT, true), 2);
  EXPECT_EQ(scene_align_index(200, true), 2);

  // The first argument runs from 0 to 4 and the second from 0 to 2, which gives cells 0 to 14;
  // anything outside gives -1.
  EXPECT_EQ(scene_watermark_cell(0, 0), 0);
  EXPECT_EQ(scene_watermark_cell(2, 1), 7);
  EXPECT_EQ(scene_watermark_cell(4, 2), 14);
  EXPECT_EQ(scene_watermark_cell(5, 0), -1);
  EXPECT_EQ(scene_watermark_cell(0, 3), -1);
}

// The box for a different height is enabled while no fixed aspect is used, and the ratio box only
// when a fixed aspect is used and it is "Custom" (3). When `mg_diffdy` is off the width margin is
// copied over the height margin, so 7 becomes 35.
TEST(ScenePanelRules, MarginSheetEnablingAndHeightCopy) {
  struct rCase {
    bool diff, aspuse;
    uint8_t aspect;
    bool height, diff_box, aspects, ratio;
    uint8_t shown;
    int32_t margdy;  // after the fill (margdx 35, margdy 7 before)
  } const cases[] = {
      {false, false, 0, false, true, false, false, 0, 35},
      {true, false, 1, true, true, false, false, 1, 7},
      {false, true, 2, false, false, true, false, 2, 35},
      {false, true, 3, false, false, true, true, 3, 35},
      {false, true, 77, false, false, true, true, 3, 35},  // a stored oddity shows "Custom"
      {true, false, 3, true, true, false, false, 3, 7},    // custom ratio without a fixed aspect
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.diff << k.aspuse << int(k.aspect));
    // A new record for each row, because the call below may overwrite `mg_margdy`.
    rComposition c;
    c.mg_margdx = 35;
    c.mg_margdy = 7;
    c.mg_diffdy = k.diff;
    c.mg_aspuse = k.aspuse;
    c.mg_aspect = k.aspect;
    // Shown with two decimals in every row, also where the ratio box is disabled.
    c.mg_ascust = 2.345;
    const rMarginSheet s = scene_margin_sheet(c);
    EXPECT_EQ(s.height_enabled, k.height);
    EXPECT_EQ(s.diff_enabled, k.diff_box);
    EXPECT_EQ(s.aspects_enabled, k.aspects);
    EXPECT_EQ(s.ratio_enabled, k.ratio);
    EXPECT_EQ(s.aspect, k.shown);
    EXPECT_EQ(c.mg_margdy, k.margdy);
    // 7 is the starting height, so any other expected value means that the copy took place.
    EXPECT_EQ(s.height_copied, k.margdy != 7);
    EXPECT_EQ(s.ratio_text, "2.35");
  }
}

// Scale applies to both tile modes and to "Center", an offset to the tile modes only. An unknown
// placement behaves like the last one, "Center Fill", with both disabled.
TEST(ScenePanelRules, BackgroundEnablingPerFillMode) {
  struct rCase {
    uint8_t placement;
    bool scale, offset;
  } const cases[] = {
      {IMG_STRETCH, false, false}, {IMG_FILL, false, false},  {IMG_TILE, true, true},
      {IMG_TILE_REFLECT, true, true}, {IMG_CENTER, true, false}, {IMG_CENTER_FILL, false, false},
      {9, false, false},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(int(k.placement));
    rComposition c;
    c.bc_imgapp = k.placement;
    c.bc_useimg = true;
    rBackgroundSheet s = scene_background_sheet(c);
    EXPECT_EQ(s.scale_enabled, k.scale);
    EXPECT_EQ(s.offset_enabled, k.offset);
    // 9 is shown as 5, the last entry, while the stored value may be out of range.
    EXPECT_EQ(s.placement, k.placement > 5 ? 5 : k.placement);
    EXPECT_TRUE(s.image_enabled && s.name_enabled && s.name_shown);

    c.bc_useimg = false;  // nothing of the image, whatever the fill
    s = scene_background_sheet(c);
    EXPECT_FALSE(s.scale_enabled || s.offset_enabled || s.image_enabled || s.name_enabled);
  }
}

TEST(ScenePanelRules, BackgroundColourAndEmbeddedName) {
  rComposition c;
  c.bc_useimg = true;
  c.bc_useclr = false;
  // An embedded picture has no file name to edit, so the name is hidden and disabled while the
  // other image controls stay enabled.
  c.bc_embedded = true;
  rBackgroundSheet s = scene_background_sheet(c);
  EXPECT_FALSE(s.color_enabled);
  EXPECT_FALSE(s.name_enabled);
  EXPECT_FALSE(s.name_shown);
  EXPECT_TRUE(s.image_enabled);
  c.bc_useclr = true;
  c.bc_embedded = false;
  s = scene_background_sheet(c);
  EXPECT_TRUE(s.color_enabled);
  EXPECT_TRUE(s.name_enabled && s.name_shown);
}

// Opacity, scale and name each need the image switch as well as their own condition: `wm_itruse`,
// `wm_iscuse`, and no embedded picture. In the last row the image is off, so all three are
// disabled although `wm_itruse` and `wm_iscuse` are on.
TEST(ScenePanelRules, WatermarkSheetPaddingAndImageEnabling) {
  struct rCase {
    bool diff, imguse, itruse, iscuse, embedded;
    double padd_y;  // after the fill (x 12.5, y 3 before)
    bool opacity, scale, name;
  } const cases[] = {
      {false, true, true, false, false, 12.5, true, false, true},
      {true, true, false, true, false, 3.0, false, true, true},
      {true, true, true, true, true, 3.0, true, true, false},
      {false, false, true, true, false, 12.5, false, false, false},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.diff << k.imguse << k.itruse << k.iscuse << k.embedded);
    rComposition c;
    c.wm_padd_x = 12.5;
    c.wm_padd_y = 3.0;
    c.wm_diff_y = k.diff;
    c.wm_imguse = k.imguse;
    c.wm_itruse = k.itruse;
    c.wm_iscuse = k.iscuse;
    c.wm_embedded = k.embedded;
    const rWatermarkSheet s = scene_watermark_sheet(c);
    EXPECT_DOUBLE_EQ(c.wm_padd_y, k.padd_y);
    EXPECT_EQ(s.padd_y_copied, !k.diff);
    EXPECT_EQ(s.padd_y_enabled, k.diff);
    EXPECT_EQ(s.image_enabled, k.imguse);
    EXPECT_EQ(s.opacity_enabled, k.opacity);
    EXPECT_EQ(s.scale_enabled, k.scale);
    EXPECT_EQ(s.name_enabled, k.name);
    // Showing the name depends on embedding alone, so it stays visible, but disabled, when the
    // image is off.
    EXPECT_EQ(s.name_shown, !k.embedded);
  }
}

// The predefined size goes before the custom one, and scale is what remains when both are off.
// Width and height need custom mode and their own switch, so the last row leaves them disabled
// although both switches are on.
TEST(ScenePanelRules, ResizeSheetModes) {
  struct rCase {
    bool pre, cst, cdx, cdy;
    bool preset, custom, width, height, scale;
  } const cases[] = {
      {true, true, true, true, true, false, false, false, false},  // predefined wins
      {false, true, true, false, false, true, true, false, false},
      {false, true, false, true, false, true, false, true, false},
      {false, false, true, true, false, false, false, false, true},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pre << k.cst << k.cdx << k.cdy);
    rComposition c;
    c.rs_preuse = k.pre;
    c.rs_cstuse = k.cst;
    c.rs_cdxuse = k.cdx;
    c.rs_cdyuse = k.cdy;
    const rResizeSheet s = scene_resize_sheet(c);
    EXPECT_EQ(s.preset_enabled, k.preset);
    EXPECT_EQ(s.custom_enabled, k.custom);
    EXPECT_EQ(s.width_enabled, k.width);
    EXPECT_EQ(s.height_enabled, k.height);
    EXPECT_EQ(s.scale_enabled, k.scale);
  }
}

TEST(ScenePanelRules, ResizeSheetFilterAlignmentAndBorder) {
  rComposition c;
  EXPECT_EQ(scene_resize_sheet(c).filter, 5);  // Kaiser, the sixth entry
  EXPECT_EQ(scene_resize_sheet(c).align_x, 1);
  EXPECT_EQ(scene_resize_sheet(c).align_y, 1);
  c.rs_filter = 3;
  EXPECT_EQ(scene_resize_sheet(c).filter, 2);  // Hermite before Hanning
  // A code that is not in the list selects the first line, 0.
  c.rs_filter = 99;
  c.rs_method = false;
  c.rs_brduse = true;
  const rResizeSheet s = scene_resize_sheet(c);
  EXPECT_EQ(s.filter, 0);
  EXPECT_FALSE(s.filter_enabled);
  EXPECT_TRUE(s.border_enabled);
}

// A caption is put in the brackets as it stands. Without one, the size is reduced and a ratio
// added only for some results: 1920 x 1080 divided by 120 gives 16:9, but 120 x 600 reduces to 1:5
// and gets none. A zero size shows its caption alone.
TEST(ScenePanelRules, PresetEntries) {
  struct rCase {
    int32_t width, height;
    const char* caption;
    const char* entry;
  } const cases[] = {
      {80, 60, "", "80 x 60  (4:3)"},
      {1440, 960, "", "1440 x 960  (3:2)"},
      {1920, 1080, "", "1920 x 1080  (16:9)"},
      {320, 240, "4:3 QVGA", "320 x 240  (4:3 QVGA)"},
      {0, 0, "[Ad Skyscrapers]", "[Ad Skyscrapers]"},
      {0, 0, "", ""},
      {120, 600, "", "120 x 600"},
      {500, 0, "", "500 x 0"},  // no ratio of a zero height
      {INT_MAX, 1, "", "2147483647 x 1"},
  };
  for (const rCase& k : cases) EXPECT_EQ(scene_preset_entry(k.width, k.height, k.caption), k.entry);
}

TEST(ScenePanelRules, PresetIndexIsTheLastOfTheSize) {
  cPredSz presets;
  ASSERT_TRUE(presets.Add(0, 0, "[Screens]"));
  ASSERT_TRUE(presets.Add(640, 480, "VGA"));
  ASSERT_TRUE(presets.Add(800, 600, ""));
  ASSERT_TRUE(presets.Add(640, 480, "again"));
  EXPECT_EQ(scene_preset_index(presets, 640, 480), 3);
  EXPECT_EQ(scene_preset_index(presets, 800, 600), 2);
  EXPECT_EQ(scene_preset_index(presets, 1, 1), 0);
  EXPECT_EQ(scene_preset_index(cPredSz(), 640, 480), 0);
}

// In automatic mode the edits are empty and disabled even though a size is stored. Otherwise the
// stored numbers are shown as they are, so -3 is not corrected here.
TEST(ScenePanelRules, SceneSizeGroup) {
  rComposition c;
  c.ss_width = 800;
  c.ss_height = -3;
  rSceneSizeGroup g = scene_size_group(c, false);
  EXPECT_TRUE(g.automatic);
  EXPECT_FALSE(g.box_enabled);  // an empty composition
  EXPECT_FALSE(g.edits_enabled);
  EXPECT_TRUE(g.width.empty() && g.height.empty());
  c.ss_autosz = false;
  g = scene_size_group(c, true);
  EXPECT_TRUE(g.box_enabled);
  EXPECT_TRUE(g.edits_enabled);
  EXPECT_EQ(g.width, "800");
  EXPECT_EQ(g.height, "-3");
}

TEST(ScenePanelRules, ClearAllButton) {
  rComposition c;
  rClearAllButton b = clear_all_button(c, false);
  EXPECT_TRUE(b.enabled);
  EXPECT_STREQ(b.caption, "Clear All");
  // With every section off there is nothing to clear, so the button is enabled only if the second
  // argument is true, and then it reads "Revert".
  c.SwitchAllOff();
  b = clear_all_button(c, false);
  EXPECT_FALSE(b.enabled);
  EXPECT_STREQ(b.caption, "Clear All");
  b = clear_all_button(c, true);
  EXPECT_TRUE(b.enabled);
  EXPECT_STREQ(b.caption, "Revert");
}

// Three rows of tabs share one page number, and the rows without the page hold -1. The second row
// starts at page 2, so page 4 is its entry 2; the third starts at page 5. A number outside the
// pages falls back to page 0.
TEST(ScenePanelRules, TabRowsMarkThePage) {
  struct rCase {
    int32_t asked, page, r1, r2, r3;
  } const cases[] = {
      {0, 0, 0, -1, -1}, {1, 1, 1, -1, -1}, {2, 2, -1, 0, -1}, {4, 4, -1, 2, -1},
      {5, 5, -1, -1, 0}, {6, 6, -1, -1, 1}, {7, 0, 0, -1, -1},  {-3, 0, 0, -1, -1},  // a stored tab_scene beyond the stack
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.asked);
    const rSceneTabs t = scene_tabs(k.asked);
    EXPECT_EQ(t.page, k.page);
    EXPECT_EQ(t.row[0], k.r1);
    EXPECT_EQ(t.row[1], k.r2);
    EXPECT_EQ(t.row[2], k.r3);
  }
}

// Integer division rounds towards zero, so -5 gives -1 rather than -2 and both directions move
// equally far; deltas of -1 and 2 move nothing.
TEST(ScenePanelRules, WheelMovesADeltaOverThreeTruncated) {
  struct rCase {
    int32_t delta, pixels;
  } const cases[] = {{120, 40}, {-120, -40}, {-1, 0}, {2, 0}, {5, 1}, {-5, -1}, {240, 80}, {0, 0}};
  for (const rCase& k : cases) EXPECT_EQ(scene_wheel_pixels(k.delta), k.pixels) << k.delta;
}

}  // namespace
