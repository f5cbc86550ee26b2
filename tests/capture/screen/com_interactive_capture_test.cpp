// The overlay's picture, the keyboard-hook library called directly, and the interactive
// capture's ways out that need no desktop.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "capture/hook/borvath.h"
#include "capture/screen/com_interactive_capture.h"
#include "framework/raster/zef_bitmaps.h"
#include "tests/support/zef_test_env.h"

namespace {

// ---- the hook library ----

// The library as the program loads it: by its absolute path, its exports looked up.
class HookLibrary : public ::testing::Test {
protected:
  // A failed ASSERT here ends only SetUp: the test body is skipped, but TearDown still runs, so
  // the pointers and the handle start as null and are checked there.
  void SetUp() override {
    mHandle = dlopen(ZEF_HOOK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mHandle, nullptr) << dlerror();
    procedure = reinterpret_cast<tGlobalBorvath>(dlsym(mHandle, "GlobalBorvath"));
    set_target = reinterpret_cast<tBorvathSetTarget>(dlsym(mHandle, "BorvathSetTarget"));
    install = reinterpret_cast<tBorvathInstall>(dlsym(mHandle, "BorvathInstall"));
    remove = reinterpret_cast<tBorvathRemove>(dlsym(mHandle, "BorvathRemove"));
    ASSERT_TRUE(procedure && set_target && install && remove);
  }
  // The target is cleared while the library is still mapped, because set_target points into it and
  // a dangling context must not outlive the test. Both checks cover a SetUp that stopped half way.
  void TearDown() override {
    if (set_target) set_target(nullptr, nullptr);
    if (mHandle) dlclose(mHandle);
  }

  // Serves as the library's target: the context is the test's own vector, so each posted message
  // lands there in order.
  static void record(void* context, uint32_t message) { static_cast<std::vector<uint32_t>*>(context)->push_back(message); }

  tGlobalBorvath procedure = nullptr;
  tBorvathSetTarget set_target = nullptr;
  tBorvathInstall install = nullptr;
  tBorvathRemove remove = nullptr;

private:
  void* mHandle = nullptr;
};

// One call of the hook procedure. The answer is 1 where the library keeps the key for itself and 0
// where it leaves it alone; posted lists the messages the target must have received from that
// single call.
struct rHookCase {
  const char* name;
  bool with_target;
  int32_t code;
  uint32_t key;
  uint32_t flags;
  int32_t answer;
  std::vector<uint32_t> posted;
};

TEST_F(HookLibrary, AnswersAndPostsByCodeKeyAndFlags) {
  // A release carries the was-down and first bits together, so the "Return released" row shows
  // that Return coming up confirms just as its press does, while a repeat without the first bit is
  // swallowed (answer 1) and posts nothing.
  constexpr uint32_t release = BORVATH_FLAG_RELEASE | BORVATH_FLAG_WAS_DOWN | BORVATH_FLAG_FIRST;
  const rHookCase cases[] = {
      {"Return pressed", true, BORVATH_HC_ACTION, 13, BORVATH_FLAG_FIRST, 1, {BORVATH_CONFIRM}},
      {"Return released", true, BORVATH_HC_ACTION, 13, release, 1, {BORVATH_CONFIRM}},
      {"Escape pressed", true, BORVATH_HC_ACTION, 27, BORVATH_FLAG_FIRST, 1, {BORVATH_CANCEL}},
      {"Return repeated (bit 0 clear)", true, BORVATH_HC_ACTION, 13, BORVATH_FLAG_WAS_DOWN, 1, {}},
      {"Escape, bit 0 clear", true, BORVATH_HC_ACTION, 27, 0, 1, {}},
      {"another key", true, BORVATH_HC_ACTION, 'A', BORVATH_FLAG_FIRST, 0, {}},
      {"HC_NOREMOVE", true, BORVATH_HC_NOREMOVE, 13, BORVATH_FLAG_FIRST, 0, {}},
      {"negative code", true, -1, 13, BORVATH_FLAG_FIRST, 0, {}},
      {"negative code, Escape", true, -5, 27, BORVATH_FLAG_FIRST, 0, {}},
      {"no target, Return", false, BORVATH_HC_ACTION, 13, BORVATH_FLAG_FIRST, 0, {}},
      {"no target, Escape", false, BORVATH_HC_ACTION, 27, BORVATH_FLAG_FIRST, 0, {}},
  };
  for (const rHookCase& c : cases) {
    std::vector<uint32_t> posted;
    // The context is handed over even without a target, so a library that looked at the context
    // alone would be caught by the "no target" rows.
    set_target(c.with_target ? record : nullptr, &posted);
    EXPECT_EQ(procedure(c.code, c.key, c.flags), c.answer) << c.name;
    EXPECT_EQ(posted, c.posted) << c.name;
    // The vector dies at the end of this pass, so the library must let go of its address first.
    set_target(nullptr, nullptr);
  }
}

// The same Escape is sent twice, before and after clearing. The second answer of 0 shows the key
// is no longer swallowed, and the vector still holds the single cancel of the first.
TEST_F(HookLibrary, ATargetClearedReceivesNothingMore) {
  std::vector<uint32_t> posted;
  set_target(record, &posted);
  procedure(BORVATH_HC_ACTION, 27, BORVATH_FLAG_FIRST);
  set_target(nullptr, nullptr);
  EXPECT_EQ(procedure(BORVATH_HC_ACTION, 27, BORVATH_FLAG_FIRST), 0);
  EXPECT_EQ(posted, std::vector<uint32_t>{BORVATH_CANCEL});
}

// The second install must fail in the same way as the first, which shows that neither the failure
// nor the remove after it left a state behind.
TEST_F(HookLibrary, InstallWithoutDisplayFailsAndHoldsNothing) {
  zef_test::ScopedEnv env;
  env.Set("DISPLAY", nullptr);
  EXPECT_EQ(install(), BORVATH_NO_DISPLAY);
  remove();  // nothing installed: nothing happens
  EXPECT_EQ(install(), BORVATH_NO_DISPLAY);
}

// ---- the overlay's picture ----

uint32_t argb_at(cBitmap* bitmap, int32_t x, int32_t y) {
  // The cast comes before the shift: an alpha of 255 moved up 24 bits does not fit a signed 32-bit
  // int.
  return uint32_t(bitmap->GetAlpha(x, y)) << 24 | (bitmap->GetPixel(x, y) & 0xFFFFFF);
}

// Sample points for one frame rectangle; the clear ones must have alpha 0, whatever their colour.
struct rFrameCase {
  const char* name;
  rRectI frame;
  std::vector<std::pair<int32_t, int32_t>> red;   // on the frame's line
  std::vector<std::pair<int32_t, int32_t>> clear; // inside and outside it
};

TEST(OverlayPainter, FrameIsRedAndEverythingElseTransparent) {
  // The red samples lie on both sides of an edge: x = 299 for x2 = 300 in the first case, x = 150
  // for x2 = 150 in the second. The clear ones keep 10 pixels or more away from the line, so its
  // exact width is left open.
  const rFrameCase cases[] = {
      {"inside", {.y1 = 50, .x1 = 100, .x2 = 300, .y2 = 200}, {{100, 120}, {299, 120}, {200, 50}, {200, 199}},
       {{200, 120}, {90, 120}, {310, 120}, {200, 40}, {200, 210}, {5, 5}}},
      {"beyond the overlay's edges", {.y1 = -20, .x1 = -30, .x2 = 150, .y2 = 100},
       {{150, 50}, {60, 100}}, {{60, 50}, {160, 50}, {60, 110}}},
  };
  for (const rFrameCase& c : cases) {
    cOverlayPainter painter;
    cBitmap* picture = painter.Draw({.width = 640, .height = 480, .frame = c.frame, .show_panel = false});
    ASSERT_NE(picture, nullptr) << c.name;
    ASSERT_EQ(picture->Width(), 640);
    ASSERT_EQ(picture->Height(), 480);
    for (auto [x, y] : c.red) EXPECT_EQ(argb_at(picture, x, y), 0xFFFF0000u) << c.name << " at " << x << "," << y;
    for (auto [x, y] : c.clear) EXPECT_EQ(picture->GetAlpha(x, y), 0) << c.name << " at " << x << "," << y;
    EXPECT_FALSE(painter.OnPanel(600, 440)) << c.name;
  }
}

// x1 is the panel's expected left edge. The panel is 240 wide and stands 50 from the side: 1280 -
// 240 - 50 = 990 at the right, 50 at the left.
struct rPanelCase {
  const char* name;
  bool on_left;
  double x1;
};

TEST(OverlayPainter, PanelStandsAtItsCornerAndAnswersTheHitTest) {
  const rPanelCase cases[] = {{"bottom right", false, 1280 - 240 - 50}, {"bottom left", true, 50}};
  for (const rPanelCase& c : cases) {
    cOverlayPainter painter;
    // The side must be chosen before Draw, which places the panel and records the rectangle that
    // LastPanel and OnPanel answer from.
    painter.panel_on_left = c.on_left;
    cBitmap* picture = painter.Draw(
        {.width = 1280, .height = 1023, .frame = {.y1 = 10, .x1 = 10, .x2 = 20, .y2 = 20}, .heading = "Window"});
    ASSERT_NE(picture, nullptr);
    const rRectD panel = painter.LastPanel();
    EXPECT_DOUBLE_EQ(panel.x1, c.x1) << c.name;
    EXPECT_DOUBLE_EQ(panel.x2, c.x1 + 240) << c.name;
    EXPECT_DOUBLE_EQ(panel.y2, 1023 - 50) << c.name;
    // 30, then the text: several lines at 210 wide.
    EXPECT_GT(panel.y2 - panel.y1, 120) << c.name;
    // Halfway across and 5 below the top edge, above the text: for the right panel x is 990 + 120
    // = 1110.
    const int32_t mid_x = int32_t(panel.x1 + 120), mid_y = int32_t(panel.y1 + 5);
    // White from alpha 255 to 213 along the rotated ramp.
    EXPECT_GT(picture->GetAlpha(mid_x, mid_y), 205) << c.name;
    EXPECT_GT(picture->GetPixel(mid_x, mid_y) & 0xFF, 200u) << c.name << ": white";
    EXPECT_TRUE(painter.OnPanel(mid_x, mid_y)) << c.name;
    EXPECT_FALSE(painter.OnPanel(int32_t(panel.x1) - 10, mid_y)) << c.name;
    // The text draws dark and red pixels inside the panel.
    int32_t dark = 0;
    // The 15 pixel inset keeps the panel's borders out of the count. The low byte is blue, which
    // is small in black and in red text alike but high in the white ground.
    for (int32_t y = int32_t(panel.y1) + 15; y < int32_t(panel.y2) - 5; ++y) {
      for (int32_t x = int32_t(panel.x1) + 15; x < int32_t(panel.x2) - 15; ++x) {
        if ((picture->GetPixel(x, y) & 0xFF) < 100) ++dark;
      }
    }
    EXPECT_GT(dark, 500) << c.name;
    // The point that was a hit a moment ago must miss now, though the picture has not been drawn
    // again.
    painter.ClearHit();
    EXPECT_FALSE(painter.OnPanel(mid_x, mid_y)) << c.name;
  }
}

TEST(OverlayPainter, WithoutInstructionsNoPanel) {
  cOverlayPainter painter;
  cBitmap* picture =
      painter.Draw({.width = 800, .height = 599, .frame = {.y1 = 10, .x1 = 10, .x2 = 20, .y2 = 20}, .show_panel = false});
  ASSERT_NE(picture, nullptr);
  // An inverted rectangle, x1 beyond x2, stands for "no panel".
  EXPECT_GT(painter.LastPanel().x1, painter.LastPanel().x2);
  // Samples each seventh pixel of the area a right-hand panel would fill: x from 510 to below 750,
  // y from 399 to below 549.
  for (int32_t y = 599 - 200; y < 599 - 50; y += 7) {
    for (int32_t x = 800 - 290; x < 800 - 50; x += 7) ASSERT_EQ(picture->GetAlpha(x, y), 0) << x << "," << y;
  }
  EXPECT_FALSE(painter.OnPanel(800 - 170, 599 - 100));
}

// A zero and a negative side are both refused with null rather than an empty bitmap.
TEST(OverlayPainter, EmptySizeDrawsNothing) {
  cOverlayPainter painter;
  EXPECT_EQ(painter.Draw({.width = 0, .height = 100}), nullptr);
  EXPECT_EQ(painter.Draw({.width = 100, .height = -1}), nullptr);
}

// ---- ways out without a desktop ----

struct rFailedStartCase {
  const char* name;
  std::string library;
};

// Each case breaks the start at another stage: opening the file, looking up the exports, the path
// itself, and installing the hook without a display.
TEST(InteractivePick, AFailedStartEndsAtOnceUnconfirmed) {
  zef_test::ScopedEnv env;
  env.Set("DISPLAY", nullptr);
  Dl_info libc{};
  // dladdr names the file that holds printf, which gives the second case a library that exists and
  // loads but lacks the hook's exports.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::printf), &libc), 0);
  const rFailedStartCase cases[] = {
      {"no library file", "/nonexistent/libBorvath.so"},
      {"a library without the exports", libc.dli_fname},
      {"a name that is not absolute", "libBorvath.so"},
      {"no display for the key grab", ZEF_HOOK_LIBRARY},
  };
  for (const rFailedStartCase& c : cases) {
    gHookLibraryFile = c.library;
    // Stale results of an earlier run are planted first, so the checks below prove that a failed
    // start resets them instead of leaving them untouched.
    gCaptureConfirmed = true;
    gPickedWindow = 77;
    interactive_pick_window(nullptr, false);
    EXPECT_FALSE(gCaptureConfirmed) << c.name;
    EXPECT_EQ(gPickedWindow, 0u) << c.name;
    EXPECT_EQ(gOverlayWindow, 0u) << c.name;
    EXPECT_FALSE(overlay_active()) << c.name;
    EXPECT_FALSE(capture_overlay_post(WM_CAPTURE_CANCEL)) << c.name;
  }
  gHookLibraryFile.clear();
}

}  // namespace
