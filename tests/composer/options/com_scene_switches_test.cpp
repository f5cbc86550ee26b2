// The seven section switches, the scene rotation and "Clear All" over a recording composer:
// each switch's request (now, or queued with a background image held), the revert state
// left, the profile synced; the rotation reaches only entries without their own.
#include "composer/options/com_scene_switches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

// Both interfaces write into one list, so a test can check the order between a scene request and a
// switch call, such as "sync mark" coming before "refit now".
class cSwitchRecorder : public iSceneRequests, public iSceneSwitchCalls {
public:
  std::vector<std::string> calls;
  // This and the next field are canned answers that a test sets before acting; the recorder never
  // changes them itself.
  bool output_view = false;
  bool rotation_changes = false;

  void RequestRender(uint32_t extra, bool now, int32_t delay_ms) override {
    // A request made now is recorded without its delay, so the delay passed with it goes
    // unchecked. A queued one shows it: "background 128 1" means extra 128 after 1 ms.
    calls.push_back("render " + std::to_string(extra) + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void RequestRelayout(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("relayout") + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void RequestBackgroundRender(uint32_t extra, bool now, int32_t delay_ms) override {
    calls.push_back("background " + std::to_string(extra) + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void SyncSceneProfile(bool mark) override { calls.push_back(mark ? "sync mark" : "sync"); }
  // No entry is turned here; the answer alone decides whether the switch under test goes on to ask
  // for a relayout.
  bool ApplySceneRotation() override {
    calls.push_back("rotate");
    return rotation_changes;
  }
  void RequestRefit(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("refit") + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void UpdateOutputSize() override { calls.push_back("output size"); }
  void ClearRevertState() override { calls.push_back("clear revert"); }
  bool OutputView() const override { return output_view; }
  void RequestFixedSceneSize(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("fixed size") + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void RebuildScene() override { calls.push_back("rebuild"); }
};

using tSwitchCalls = std::vector<std::string>;

// The order of the members matters: edit is built from commons and window, so both must be
// constructed before it.
struct SceneSwitches : ::testing::Test {
  rCaptureCommons commons;
  cSwitchRecorder window;
  rSceneEdit edit{commons, window};
  // Looks the composition up on each call and dereferences it unchecked, so commons must hold one
  // as soon as it is constructed.
  rComposition& c() { return *commons.composition; }
};

// The rows share one fixture, so the loop sets everything a row depends on before it toggles. The
// same switch can ask for different things: the background queues its own render only when it goes
// on with an image held, and otherwise asks for a full render at once.
TEST_F(SceneSwitches, EachSwitchFlipsRequestsClearsRevertAndSyncs) {
  struct rCase {
    const char* name;
    eSceneSwitch which;
    bool before;            // the switch's value before the click
    bool image_held;        // a generated background image is held
    bool output_view;
    bool rotation_changes;  // ApplySceneRotation's answer
    tSwitchCalls calls;
  } const cases[] = {
      {"rotation on, an angle changed", SWITCH_ROTATION, false, false, false, true,
       {"rotate", "relayout now", "clear revert", "sync mark"}},
      {"rotation off, no angle changed", SWITCH_ROTATION, true, false, false, false,
       {"rotate", "clear revert", "sync mark"}},
      {"margin on", SWITCH_MARGIN, false, false, false, false, {"relayout now", "clear revert", "sync mark"}},
      {"margin off", SWITCH_MARGIN, true, false, false, false, {"relayout now", "clear revert", "sync mark"}},
      {"reflection on", SWITCH_REFLECTION, false, false, false, false, {"relayout now", "clear revert", "sync mark"}},
      {"background on, image held", SWITCH_BACKGROUND, false, true, false, false,
       {"background 128 1", "clear revert", "sync mark"}},
      {"background on, no image", SWITCH_BACKGROUND, false, false, false, false,
       {"render 128 now", "clear revert", "sync mark"}},
      {"background off, image held", SWITCH_BACKGROUND, true, true, false, false,
       {"render 128 now", "clear revert", "sync mark"}},
      {"border on", SWITCH_BORDER, false, false, false, false, {"render 0 now", "clear revert", "sync mark"}},
      {"watermark in the scene view", SWITCH_WATERMARK, true, false, false, false,
       {"render 0 now", "clear revert", "sync mark"}},
      {"watermark in the output view", SWITCH_WATERMARK, false, false, true, false,
       {"refit now", "clear revert", "sync mark"}},
      {"resize on in the scene view", SWITCH_RESIZE, false, false, false, false,
       {"output size", "clear revert", "sync mark"}},
      {"resize on in the output view", SWITCH_RESIZE, false, false, true, false,
       {"output size", "clear revert", "sync mark", "refit now"}},
      {"resize off in the output view", SWITCH_RESIZE, true, false, true, false,
       {"output size", "clear revert", "sync mark"}},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    window.calls.clear();
    window.output_view = k.output_view;
    window.rotation_changes = k.rotation_changes;
    // Both branches are needed, because a bitmap left by an earlier row would turn the "no image"
    // case into the held one.
    if (k.image_held)
      commons.bg_image.reset(new cBitmap(2, 2, 1));
    else
      commons.bg_image.reset();
    scene_switch(c(), k.which) = k.before;
    // The composition's flag follows the held bitmap, so in this table the two conditions are met
    // or unmet together.
    c().bc_useimg = k.image_held;
    // Picks a witness switch, border or, when border itself is tested, margin, and flips it before
    // the toggle. It thereby takes both values over the table, and a toggle that forced it to a
    // fixed value would show.
    const bool other = !scene_switch(c(), k.which == SWITCH_BORDER ? SWITCH_MARGIN : SWITCH_BORDER);
    scene_switch(c(), k.which == SWITCH_BORDER ? SWITCH_MARGIN : SWITCH_BORDER) = other;

    // The return value is the switch's new state, not whether something was requested.
    EXPECT_EQ(scene_toggle_switch(edit, window, k.which), !k.before);
    EXPECT_EQ(scene_switch(c(), k.which), !k.before);
    EXPECT_EQ(scene_switch(c(), k.which == SWITCH_BORDER ? SWITCH_MARGIN : SWITCH_BORDER), other);  // no other switch moves
    // The whole list is compared, so an extra request or a changed order fails. Resize going on in
    // the output view needs its refit after the sync, while going off needs none.
    EXPECT_EQ(window.calls, k.calls);
  }
}

TEST_F(SceneSwitches, SwitchesMapOntoTheSevenFlags) {
  // The initialisers must follow the numeric order of eSceneSwitch from 0. If the count grew
  // without a new entry here, the last pointer would be null and the loop would dereference it.
  bool rComposition::*const flags[cnSceneSwitches] = {&rComposition::df_rotuse, &rComposition::df_margin,
                                                      &rComposition::df_backgr, &rComposition::df_border,
                                                      &rComposition::df_reflec, &rComposition::df_waterm,
                                                      &rComposition::df_resize};
  // Comparing addresses proves that a reference to the flag itself is returned, which is what lets
  // the other tests assign through scene_switch.
  for (int32_t i = 0; i < cnSceneSwitches; ++i) EXPECT_EQ(&scene_switch(c(), eSceneSwitch(i)), &(c().*flags[i])) << i;
}

// The own entry has edit set and an angle of 15, which must survive every rotation; plain takes
// the scene's angle. The own pointer is used after the second append, so appending must not move
// earlier entries.
struct SceneRotation : SceneSwitches {
  cCapture list;
  rCapEntry* own = nullptr;
  rCapEntry* plain = nullptr;
  void SetUp() override {
    own = list.AppendEntry();
    plain = list.AppendEntry();
    // A fatal failure in SetUp also skips the test body, so no test dereferences a null entry.
    ASSERT_TRUE(own && plain);
    own->edit = true;
    own->rang = 15;
  }
};

TEST_F(SceneRotation, AngleReachesOnlyEntriesWithoutTheirOwn) {
  plain->rang = 0;
  // The result says whether an entry's angle changed, so the repeated call, the null list and the
  // empty list all give false.
  EXPECT_TRUE(scene_apply_rotation(&list, 30));
  EXPECT_DOUBLE_EQ(plain->rang, 30);
  EXPECT_DOUBLE_EQ(own->rang, 15);
  EXPECT_FALSE(scene_apply_rotation(&list, 30));  // nothing changed the second time
  EXPECT_FALSE(scene_apply_rotation(nullptr, 30));
  cCapture empty;
  EXPECT_FALSE(scene_apply_rotation(&empty, 30));
}

// The value is clamped to -720..720 and stored, then folded into one turn for the entries: 9000 is
// stored as 720 and shown as 360, -90 is shown as 270. The relayout depends on the entry's angle,
// not the stored one: -800 is stored as -720, which folds to 0, the angle plain already has, so
// only the sync remains.
TEST_F(SceneRotation, SpinClampsStoresAndRelaysOutOnlyOnChange) {
  struct rCase {
    const char* name;
    bool rotuse;
    double value;
    double stored;
    double entry;  // plain->rang after (0 before)
    tSwitchCalls calls;
  } const cases[] = {
      {"in range", true, 45, 45, 45, {"relayout 100", "sync mark"}},
      {"above the limit", true, 9000, 720, 360, {"relayout 100", "sync mark"}},  // a whole turn shows 360
      {"below the limit", true, -800, -720, 0, {"sync mark"}},
      {"negative folds", true, -90, -90, 270, {"relayout 100", "sync mark"}},
      {"not a number", true, std::nan(""), -720, 0, {"sync mark"}},
      {"rotation off", false, 45, 45, 0, {"sync mark"}},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    window.calls.clear();
    // Each row is judged against an entry at 0. If the 360 of the row before stayed, "below the
    // limit" would count as a change and ask for a relayout.
    plain->rang = 0;
    c().df_rotuse = k.rotuse;
    scene_set_rotation(edit, &list, k.value, -720, 720);
    // For "not a number" the row before left -90, so the expected -720 shows that the lower limit
    // is stored and not that the old value is kept.
    EXPECT_DOUBLE_EQ(c().df_rangle, k.stored);
    EXPECT_DOUBLE_EQ(plain->rang, k.entry);
    EXPECT_DOUBLE_EQ(own->rang, 15);
    EXPECT_EQ(window.calls, k.calls);  // the revert state is not touched
  }
}

TEST_F(SceneRotation, AutocomputeAsksAndNoChangesNothing) {
  // The scene's size differs from the stored 100 by 50, so the last part can tell a copied size
  // from one left alone.
  list.scene_dx = 812;
  list.scene_dy = 433;
  c().ss_autosz = false;
  c().ss_width = 100;
  c().ss_height = 50;
  list.fixed_size = true;
  int32_t asked = 0;
  // The comma expression counts the question and then answers no. The result is the state
  // autocompute ends in, hence false after a refusal.
  EXPECT_FALSE(scene_set_autocompute(edit, window, &list, true, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(c().ss_autosz);
  EXPECT_TRUE(list.fixed_size);
  EXPECT_EQ(c().ss_width, 100);
  EXPECT_TRUE(window.calls.empty());

  EXPECT_TRUE(scene_set_autocompute(edit, window, &list, true, [&] { return ++asked, true; }));
  EXPECT_TRUE(c().ss_autosz);
  EXPECT_FALSE(list.fixed_size);
  EXPECT_EQ(window.calls, (tSwitchCalls{"rebuild", "sync mark"}));

  window.calls.clear();  // off: no question, the current scene size is kept fixed
  // The null callback is allowed only because switching off never asks; the count staying at 2
  // confirms it.
  EXPECT_FALSE(scene_set_autocompute(edit, window, &list, false, nullptr));
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(c().ss_autosz);
  EXPECT_TRUE(list.fixed_size);
  EXPECT_EQ(c().ss_width, 812);
  EXPECT_EQ(c().ss_height, 433);
  EXPECT_EQ(window.calls, (tSwitchCalls{"sync mark"}));
}

// Rows build on each other: 640.9 is truncated to 640, and the second row counts as unchanged only
// because the first stored that. Since 1e12 does not fit an int32_t, it has to be clamped to 9999
// before it is converted.
TEST_F(SceneSwitches, SceneSizeClampsAndQueuesTheResizeOnChange) {
  struct rCase {
    bool height;
    double value;
    int32_t stored;
    tSwitchCalls calls;
  } const cases[] = {
      {false, 640.9, 640, {"fixed size 100", "sync mark"}},
      {false, 640, 640, {"sync mark"}},  // unchanged
      {true, 1e12, 9999, {"fixed size 100", "sync mark"}},
      {true, -5, 16, {"fixed size 100", "sync mark"}},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.value);
    window.calls.clear();
    scene_set_size(edit, window, k.height, k.value, 16, 9999);
    EXPECT_EQ(k.height ? c().ss_height : c().ss_width, k.stored);
    EXPECT_EQ(window.calls, k.calls);
  }
}

// Background, reflection and watermark are not set here, so the checks at the end also rely on
// their being on by default.
TEST(SceneClearAll, TwiceRestoresTheSevenSwitches) {
  rComposition c;
  c.df_rotuse = true;
  c.df_margin = false;
  c.df_border = true;
  c.df_resize = false;
  // Carries the seven values from the first call to the second, so both calls must get the same
  // object.
  rCompositionSwitches kept;
  EXPECT_TRUE(scene_clear_all(c, kept));  // "Revert"
  EXPECT_TRUE(c.IsPlain());
  EXPECT_TRUE(kept.kept);
  EXPECT_FALSE(scene_clear_all(c, kept));  // back to "Clear All"
  EXPECT_FALSE(kept.kept);
  EXPECT_TRUE(c.df_rotuse);
  EXPECT_FALSE(c.df_margin);
  EXPECT_TRUE(c.df_backgr);
  EXPECT_TRUE(c.df_border);
  EXPECT_TRUE(c.df_reflec);
  EXPECT_TRUE(c.df_waterm);
  EXPECT_FALSE(c.df_resize);
}

}  // namespace
