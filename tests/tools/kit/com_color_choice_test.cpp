/*
 * Checks how a colour and its optional gradient change together when a colour is picked, mixed,
 * toggled or edited, and which colour each palette cell gives. The gradient cases build a slot,
 * pass its target to one of the colour functions and read the slot back. Editing goes through a
 * global hook, which the fixture fills with a fake and clears after each test.
 */
#include "tools/kit/com_color_choice.h"

#include <gtest/gtest.h>

#include <set>

#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "elements/model/com_gradient.h"

namespace {

// A colour setting with its gradient slot, as the records hold them.
struct rColorSlot {
  uint32_t color = 0x80123456;
  std::unique_ptr<rGradient> gradient;
  // The target points into this slot, so the slot must outlive it.
  rColorTarget Target() { return {&color, &gradient}; }
  // Having a gradient and using it are separate states: an unused one stays in the slot.
  void WithGradient(bool used) {
    gradient = rGradient::Create();
    gradient->used = used ? 1 : 0;
  }
};

// Fills the editor hook with a fake that answers the given result and notes its calls.
class ColorChoiceEditor : public ::testing::Test {
protected:
  // The fake captures this fixture, so a hook left set would point to a destroyed object.
  void TearDown() override { gGradientEditorHook = nullptr; }
  void Answer(int32_t result) {
    // The result is captured by value because the hook runs after Answer has returned.
    gGradientEditorHook = [this, result](rGradient& gradient, int32_t x, int32_t y, rCaptureCommons&) {
      seen = &gradient;
      at_x = x;
      at_y = y;
      return result;
    };
  }
  rCaptureCommons settings;
  // Only the address may be compared after the edit: with result 3 the gradient no longer exists.
  rGradient* seen = nullptr;
  int32_t at_x = 0, at_y = 0;
};

TEST(ColorChoice, PaletteAndMixerKeepOrSetAlphaAndMarkTheGradientUnused) {
  struct rCase {
    const char* name;
    bool mixer;
    uint32_t before, chosen, after;
  } cases[] = {
      {"pick keeps 128", false, 0x80123456, 0xFF00FF00, 0x8000FF00},
      {"pick keeps opaque", false, 0xFF123456, 0x00ABCDEF, 0xFFABCDEF},
      {"pick keeps clear", false, 0x00123456, 0xFFFFFFFF, 0x00FFFFFF},
      {"mixer stores as chosen", true, 0x80123456, 0x40ABCDEF, 0x40ABCDEF},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool with_gradient : {false, true}) {
      rColorSlot slot;
      slot.color = c.before;
      if (with_gradient) slot.WithGradient(true);
      // A pick joins the old alpha to the chosen red, green and blue: 0x80123456 with 0xFF00FF00
      // gives 0x8000FF00. The mixer replaces all four bytes.
      if (c.mixer) {
        color_target_mixer_ok(slot.Target(), c.chosen);
      } else {
        color_target_pick(slot.Target(), c.chosen);
      }
      EXPECT_EQ(slot.color, c.after);
      EXPECT_EQ(bool(slot.gradient), with_gradient);  // kept, but no longer drawn
      EXPECT_FALSE(color_target_shows_gradient(slot.Target()));
    }
  }
  // A shadow colour has no gradient slot.
  uint32_t shadow = 0x80000000;
  color_target_pick({&shadow, nullptr}, 0xFFFF0000);
  EXPECT_EQ(shadow, 0x80FF0000u);
}

TEST(ColorChoice, UseGradientTogglesAndRightClickFollowsIt) {
  rColorSlot slot;
  EXPECT_FALSE(color_target_toggle_gradient(slot.Target()));
  EXPECT_FALSE(color_target_right_click_edits_gradient(slot.Target()));
  slot.WithGradient(false);
  EXPECT_FALSE(color_target_right_click_edits_gradient(slot.Target()));
  EXPECT_TRUE(color_target_toggle_gradient(slot.Target()));
  EXPECT_TRUE(color_target_shows_gradient(slot.Target()));
  EXPECT_TRUE(color_target_right_click_edits_gradient(slot.Target()));
  // The return value says that there was a gradient to toggle, not its new state: this call
  // returns true and leaves it unused.
  EXPECT_TRUE(color_target_toggle_gradient(slot.Target()));
  EXPECT_FALSE(color_target_shows_gradient(slot.Target()));
}

TEST(ColorChoice, PaletteGrids) {
  EXPECT_EQ(color_palette_grid(true).columns, 12);
  EXPECT_EQ(color_palette_grid(true).rows, 18);
  EXPECT_EQ(color_palette_grid(false).columns, 8);
  EXPECT_EQ(color_palette_grid(false).rows, 5);
  // Our own 40 colours are opaque and distinct.
  std::set<uint32_t> own;
  for (int32_t row = 0; row < 5; ++row)
    for (int32_t column = 0; column < 8; ++column) {
      const uint32_t color = color_palette_cell(false, nullptr, column, row);
      EXPECT_EQ(color >> 24, 0xFFu);
      own.insert(color);
    }
  // The set drops duplicates, so 40 entries from 5 x 8 cells mean that no colour repeats.
  EXPECT_EQ(own.size(), 40u);
  // Columns run 0 to 7 and rows 0 to 4; one step beyond either gives opaque white.
  EXPECT_EQ(color_palette_cell(false, nullptr, 8, 0), 0xFFFFFFFFu);
  EXPECT_EQ(color_palette_cell(false, nullptr, 0, 5), 0xFFFFFFFFu);
  // The web-safe cells come from the pool by column and row.
  cPoolWebSafe pool;
  // The cells are compared only when the pool holds all 12 x 18 = 216 colours.
  if (pool.Count() == 216) {
    EXPECT_EQ(color_palette_cell(true, &pool, 3, 7), 0xFF000000u | pool.ColorAt(3, 7));
    EXPECT_EQ(color_palette_cell(true, &pool, 11, 17), 0xFF000000u | pool.ColorAt(11, 17));
  }
  EXPECT_EQ(color_palette_cell(true, &pool, 12, 0), 0xFFFFFFFFu);
  EXPECT_EQ(color_palette_cell(true, nullptr, 0, 0), 0xFFFFFFFFu);
}

TEST_F(ColorChoiceEditor, ResultsKeepDropOrUseTheGradient) {
  struct rCase {
    const char* name;
    bool had, had_used;
    int32_t result;
    bool exists, used;
  } cases[] = {
      {"1 on none makes one in use", false, false, 1, true, true},
      {"1 on unused uses it", true, false, 1, true, true},
      {"2 on none leaves none", false, false, 2, false, false},
      {"2 on unused leaves it unused", true, false, 2, true, false},
      {"2 on used leaves it used", true, true, 2, true, true},
      {"3 drops it", true, true, 3, false, false},
      {"3 on none leaves none", false, false, 3, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rColorSlot slot;
    if (c.had) slot.WithGradient(c.had_used);
    // Taken before the edit, which may empty the slot; null when there was no gradient.
    rGradient* older = slot.gradient.get();
    Answer(c.result);
    EXPECT_EQ(color_target_edit_gradient(slot.Target(), settings, 40, 60), c.result);
    ASSERT_NE(seen, nullptr);
    // An existing gradient is edited in place. Without one the editor still receives a gradient,
    // even when results 2 and 3 leave the slot empty.
    if (c.had) {
      EXPECT_EQ(seen, older);
    }
    EXPECT_EQ(at_x, 40);
    EXPECT_EQ(at_y, 60);
    EXPECT_EQ(bool(slot.gradient), c.exists);
    if (c.exists) {
      EXPECT_EQ(slot.gradient->used != 0, c.used);
    }
    EXPECT_EQ(slot.color, 0x80123456u);
  }
}

TEST_F(ColorChoiceEditor, WithoutTheEditorOrASlotNothingChanges) {
  rColorSlot slot;
  // With no hook set the edit returns 0 and creates no gradient.
  EXPECT_EQ(color_target_edit_gradient(slot.Target(), settings, 0, 0), 0);
  EXPECT_FALSE(slot.gradient);
  Answer(1);
  uint32_t shadow = 0;
  EXPECT_EQ(color_target_edit_gradient({&shadow, nullptr}, settings, 0, 0), 0);
  // The hook is set now, but a target without a gradient slot returns before calling it.
  EXPECT_EQ(seen, nullptr);
}

}  // namespace
