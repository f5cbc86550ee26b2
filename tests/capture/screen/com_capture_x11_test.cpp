// Captures of windows of known colours on a real X display, with openbox as the window
// manager and, where the test asks for one, xcompmgr as the compositing manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "capture/screen/com_capture_image.h"
#include "capture/screen/com_compositor_capture.h"
#include "capture/screen/com_x11_grab.h"
#include "capture/screen/com_x11_windows.h"
#include "controls/scenes/qln_shell.h"
#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"
#include "tests/capture/screen/zef_test_desktop.h"

namespace {

using tX11Bitmap = std::unique_ptr<cBitmap, rBitmapRelease>;
using zef_test::cDesktopProgram;
using zef_test::cTestWindow;

using zef_test::desktop_display_usable;
using zef_test::save_screenshot;

// Drops the alpha byte so colours compare as 0xRRGGBB; opacity is checked apart with GetAlpha.
uint32_t rgb_at(cBitmap* bitmap, int32_t x, int32_t y) { return bitmap->GetPixel(x, y) & 0xFFFFFF; }

// EXPECT rather than ASSERT, since a failing ASSERT returns without a value and does not compile
// in a function that returns one. After a failure the test goes on with whatever the rectangle
// holds, zeros at first.
rRectI client_of(const cTestWindow& window) {
  rRectI rect{};
  EXPECT_TRUE(x11_client_rect(window.Id(), rect));
  return rect;
}

}  // namespace

// Has to stand directly in the test body: GTEST_SKIP returns from the enclosing function, and `wm`
// must stay in scope until the test ends. The display is checked first because openbox cannot run
// without one. It expands to several statements, so it cannot follow an `if` without braces.
#define SKIP_WITHOUT_DESKTOP(wm)                                                   \
  if (!desktop_display_usable()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)"; \
  auto wm = zef_test::desktop_openbox();                                          \
  if (!wm->Usable()) GTEST_SKIP() << "needs openbox (scripts/install-deps installs it)"

TEST(OnX11, CapturesOfKnownColours) {
  SKIP_WITHOUT_DESKTOP(wm);
  cTestWindow red({.left = 300, .top = 200, .width = 200, .height = 150, .color = 0xE01010});
  ASSERT_TRUE(red.Ready());
  const rRectI client = client_of(red);
  EXPECT_EQ(client.x2 - client.x1, 200);
  EXPECT_EQ(x11_window_title(red.Id()), "Capture target");

  // A rectangle inside the window.
  tX11Bitmap inside(capture_rect({.y1 = client.y1 + 10, .x1 = client.x1 + 10, .x2 = client.x2 - 10, .y2 = client.y2 - 10}));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->Width(), 180);
  // Ten pixels off each side leave 200 - 20 = 180 by 150 - 20 = 130, so (179, 129) is the last
  // pixel inside.
  for (auto [x, y] : {std::pair{0, 0}, {179, 129}, {90, 65}}) {
    EXPECT_EQ(rgb_at(inside.get(), x, y), 0xE01010u) << x << "," << y;
    EXPECT_EQ(inside->GetAlpha(x, y), 255);
  }
  // What lies beyond the root is opaque black.
  tX11Bitmap corner(capture_rect({.y1 = -10, .x1 = -10, .x2 = 10, .y2 = 10}));
  ASSERT_TRUE(corner);
  // Picture (0, 0) is root (-10, -10); the screen begins at picture (10, 10).
  EXPECT_EQ(rgb_at(corner.get(), 0, 0), 0u);
  EXPECT_EQ(corner->GetAlpha(0, 0), 255);
  EXPECT_EQ(capture_rect({.y1 = 5, .x1 = 5, .x2 = 5, .y2 = 9}), nullptr) << "an empty rectangle";

  // The desktop: the primary monitor, opaque, the window where it stands.
  tX11Bitmap desktop(capture_desktop());
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->Width(), 1280);
  EXPECT_EQ(desktop->Height(), 1024);
  // The picture starts at the root's origin, so root coordinates serve as picture coordinates. 100
  // and 75 are half the window's 200 by 150.
  EXPECT_EQ(rgb_at(desktop.get(), client.x1 + 100, client.y1 + 75), 0xE01010u);
  const int32_t serial = desktop->Serial();
  tX11Bitmap again(capture_desktop());
  EXPECT_GT(again->Serial(), serial) << "each capture stamps the next serial";

  // The window by its frame bounds: the client and the frame openbox draws around it.
  rRectI frame{}, outer{};
  ASSERT_TRUE(window_frame_rect(red.Id(), frame));
  ASSERT_TRUE(x11_window_rect(red.Id(), outer));
  EXPECT_LT(frame.y1, client.y1) << "openbox's title bar belongs to the frame";
  EXPECT_EQ(frame.x1, outer.x1);
  EXPECT_EQ(frame.y1, outer.y1);
  EXPECT_EQ(frame.x2, outer.x2);
  EXPECT_EQ(frame.y2, outer.y2);
  tX11Bitmap framed(capture_image(CAPTURE_KIND_WINDOW, red.Id(), &frame));
  ASSERT_TRUE(framed);
  EXPECT_EQ(framed->Width(), frame.x2 - frame.x1);
  EXPECT_EQ(framed->Height(), frame.y2 - frame.y1);
  // This picture starts at the frame's corner, so the client's offset within the frame is added
  // before the point is looked up.
  EXPECT_EQ(rgb_at(framed.get(), client.x1 - frame.x1 + 100, client.y1 - frame.y1 + 75), 0xE01010u);
  EXPECT_EQ(capture_image(9, red.Id(), &frame), nullptr) << "an unknown kind captures nothing";
}

// Opens no window of its own, so the display check alone is enough and no window manager is
// needed.
TEST(OnX11, AllMonitorsAndTheMonitorUnderTheCursor) {
  if (!desktop_display_usable()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  tX11Bitmap all(capture_all_monitors());
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Width(), 1280);
  EXPECT_EQ(all->GetAlpha(640, 512), 255);
  tX11Bitmap monitor(capture_monitor_at_cursor());
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->Height(), 1024);
}

TEST(OnX11, ShapedWindowWithoutCompositor) {
  SKIP_WITHOUT_DESKTOP(wm);
  if (zef_test::compositing_up()) GTEST_SKIP() << "a compositing manager runs";
  // One round for an ordinary window and one for a window already kept above the others, because
  // the capture must hand back either state. Code that simply cleared the flag afterwards would
  // pass the first round and fail the second.
  for (bool above_before : {false, true}) {
    cTestWindow green({.left = 200, .top = 150, .width = 200, .height = 160, .color = 0x20B040,
                       .hole = {.y1 = 40, .x1 = 50, .x2 = 150, .y2 = 120}});
    ASSERT_TRUE(green.Ready());
    if (above_before) {
      ASSERT_TRUE(x11_set_window_above(green.Id(), true));
    }
    const rRectI client = client_of(green);
    rRectI outer{};
    ASSERT_TRUE(x11_window_rect(green.Id(), outer));
    tX11Bitmap image(capture_image(CAPTURE_KIND_TRANSPARENT, green.Id(), nullptr));
    ASSERT_TRUE(image) << "above before: " << above_before;
    save_screenshot("capture_shaped_window.png", image.get());
    EXPECT_EQ(image->Width(), outer.x2 - outer.x1);
    // Offset of the client area in a picture that starts at the outer frame. The hole covers x 50
    // to 149 and y 40 to 119 of the client, so (100, 80) lies in its middle and (20, 20) on the
    // window's own colour.
    const int32_t cx = client.x1 - outer.x1, cy = client.y1 - outer.y1;
    EXPECT_EQ(image->GetAlpha(cx + 100, cy + 80), 0) << "the cut-out is transparent";
    EXPECT_EQ(image->GetAlpha(cx + 20, cy + 20), 255);
    EXPECT_EQ(rgb_at(image.get(), cx + 20, cy + 20), 0x20B040u);
    EXPECT_EQ(x11_window_above(green.Id()), above_before) << "the window's stacking is given back";
  }
}

// Half-transparent windows under a compositing manager come back with their own colours,
// straight, so the picture shows them alike over any background.
TEST(OnX11, HalfTransparentWindowWithCompositor) {
  SKIP_WITHOUT_DESKTOP(wm);
  cDesktopProgram compositor("xcompmgr", {}, zef_test::compositing_up);
  if (!compositor.Usable()) GTEST_SKIP() << "needs xcompmgr (scripts/install-deps installs it)";
  struct rCase {
    const char* name;
    // Premultiplied means colour times alpha over 255. Blue 0x80 at alpha 0x80 goes back to 128 *
    // 255 / 128 = 255; grey 0x32 to 50 * 255 / 128 = 99.6, rounded to 100, which is 0x64.
    uint32_t pixel;  // the window's, premultiplied 0xAARRGGBB
    uint32_t color;  // its own colour, straight
  } const cases[] = {
      {"blue at half alpha", 0x80000080, 0x0000FF},
      {"grey 100 at half alpha", 0x80323232, 0x646464},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cTestWindow glass({.left = 400, .top = 300, .width = 160, .height = 120, .color = c.pixel, .argb = true});
    ASSERT_TRUE(glass.Ready());
    zef_test::desktop_settle();
    // Taken as a baseline rather than assumed to be zero, since the count belongs to the process
    // and not to this test.
    const int32_t uses = dwm_use_count();
    const rRectI client = client_of(glass);
    rRectI outer{};
    ASSERT_TRUE(x11_window_rect(glass.Id(), outer));
    tX11Bitmap image(capture_image(CAPTURE_KIND_TRANSPARENT, glass.Id(), nullptr));
    ASSERT_TRUE(image);
    save_screenshot("capture_half_transparent_window.png", image.get());
    EXPECT_EQ(dwm_use_count(), uses) << "acquired and released";
    EXPECT_EQ(image->Width(), outer.x2 - outer.x1) << "no shadow drawn: the margins are trimmed away";
    const int32_t x = client.x1 - outer.x1 + 80, y = client.y1 - outer.y1 + 60;
    EXPECT_NEAR(image->GetAlpha(x, y), 128, 2) << "the window's alpha is kept";
    EXPECT_EQ(rgb_at(image.get(), x, y), c.color) << std::hex << rgb_at(image.get(), x, y);
  }
}

// Where the compositing manager draws a shadow around a window, "with Shadow" brings it
// along: half-transparent black beyond the window's frame.
TEST(OnX11, TheCompositorsShadowComesAlong) {
  SKIP_WITHOUT_DESKTOP(wm);
  // With -c xcompmgr draws soft shadows; without it, as in the test above, there are none to bring
  // along.
  cDesktopProgram compositor("xcompmgr", {"-c"}, zef_test::compositing_up);
  if (!compositor.Usable()) GTEST_SKIP() << "needs xcompmgr (scripts/install-deps installs it)";
  cTestWindow plain({.left = 420, .top = 320, .width = 160, .height = 120, .color = 0xE0C020});
  ASSERT_TRUE(plain.Ready());
  zef_test::desktop_settle();
  rRectI outer{};
  ASSERT_TRUE(x11_window_rect(plain.Id(), outer));
  tX11Bitmap image(capture_image(CAPTURE_KIND_TRANSPARENT, plain.Id(), nullptr));
  ASSERT_TRUE(image);
  save_screenshot("capture_window_with_shadow.png", image.get());
  const int32_t frame_w = outer.x2 - outer.x1, frame_h = outer.y2 - outer.y1;
  EXPECT_GT(image->Width(), frame_w) << "the shadow widens the picture";
  EXPECT_GT(image->Height(), frame_h);
  EXPECT_LE(image->Width(), frame_w + 2 * cnPhotographMargin);
  // The shadow's pixels: translucent, black; the window's own: opaque, its colour.
  int32_t shadow = 0;
  for (int32_t y = 0; y < image->Height(); ++y) {
    for (int32_t x = 0; x < image->Width(); ++x) {
      const uint8_t alpha = image->GetAlpha(x, y);
      // Fully clear pixels are empty margin and fully opaque ones the window, so what is left is
      // counted as shadow.
      if (alpha == 0 || alpha == 255) continue;
      ++shadow;
      // The low byte tells shadow from window colour: in 0xE0C020 it is 0x20, which is 32 and over
      // the limit of 8. ASSERT stops at the first bad pixel instead of reporting one after
      // another.
      ASSERT_LE(image->GetPixel(x, y) & 0xFF, 8u) << x << "," << y << " of a black shadow";
    }
  }
  EXPECT_GT(shadow, frame_w) << "a band of shadow at least along one side";
  const int32_t cx = image->Width() / 2, cy = image->Height() / 2;
  EXPECT_EQ(image->GetAlpha(cx, cy), 255);
  EXPECT_EQ(rgb_at(image.get(), cx, cy), 0xE0C020u);
}

TEST(OnX11, NoSourceWhenTheWindowIsGone) {
  SKIP_WITHOUT_DESKTOP(wm);
  // Declared outside the block so the id survives the window: `brief` is destroyed at the closing
  // brace, and the id then names a window that did exist.
  uint32_t gone = 0;
  {
    cTestWindow brief({.left = 50, .top = 50, .width = 60, .height = 40});
    ASSERT_TRUE(brief.Ready());
    gone = brief.Id();
  }
  zef_test::desktop_settle(100);
  EXPECT_EQ(capture_image(CAPTURE_KIND_WINDOW, gone, nullptr), nullptr);
  EXPECT_EQ(capture_image(CAPTURE_KIND_TRANSPARENT, gone, nullptr), nullptr);
  // x1 starts at 2, not 0, so a rectangle cleared on failure would show.
  rRectI rect{.y1 = 1, .x1 = 2, .x2 = 3, .y2 = 4};
  EXPECT_FALSE(window_frame_rect(gone, rect));
  EXPECT_EQ(rect.x1, 2) << "left as it was";
}

TEST(OnX11, ForegroundWindow) {
  SKIP_WITHOUT_DESKTOP(wm);
  cTestWindow first({.left = 100, .top = 100, .width = 120, .height = 90, .title = "First"});
  cTestWindow second({.left = 300, .top = 100, .width = 120, .height = 90, .title = "Second"});
  ASSERT_TRUE(first.Ready() && second.Ready());
  // The two are asked for in turn, so at least one of the calls has to move the foreground,
  // whichever window opened in front.
  EXPECT_TRUE(force_foreground_window(tXWindow(first.Id())));
  EXPECT_EQ(x11_window_root(x11_foreground_window()), first.Id());
  EXPECT_TRUE(force_foreground_window(tXWindow(second.Id())));
  EXPECT_EQ(x11_window_title(x11_foreground_window()), "Second");

  // A minimised window is restored first.
  Display* display = XOpenDisplay(nullptr);
  XIconifyWindow(display, first.Id(), DefaultScreen(display));
  // XIconifyWindow only sends a request meant for the window manager. XSync makes sure the server
  // has handled it before the connection closes, and the wait after that leaves openbox time to
  // act.
  XSync(display, False);
  XCloseDisplay(display);
  zef_test::desktop_settle(200);
  EXPECT_TRUE(x11_window_minimized(first.Id()));
  EXPECT_TRUE(force_foreground_window(tXWindow(first.Id())));
  EXPECT_FALSE(x11_window_minimized(first.Id()));
  EXPECT_FALSE(force_foreground_window(tXWindow(0)));
}

TEST(OnX11, LayeredWindowWithoutCompositor) {
  SKIP_WITHOUT_DESKTOP(wm);
  if (zef_test::compositing_up()) GTEST_SKIP() << "a compositing manager runs";
  // The layered window is placed at 650 to 749 across and 450 to 549 down, inside this one at 600
  // to 799 and 400 to 599, so its see-through half should show white. Its own background is black,
  // which makes a picture that was not applied visible.
  cTestWindow under({.left = 600, .top = 400, .width = 200, .height = 200, .color = 0xFFFFFF, .title = "Under"});
  cTestWindow layered({.left = 650, .top = 450, .width = 100, .height = 100, .color = 0x000000, .title = "Layered"});
  ASSERT_TRUE(under.Ready() && layered.Ready());
  // Left half opaque red, right half transparent.
  auto picture = std::make_unique<cBitmap>(100, 100, bmf_32BGRA);
  ASSERT_TRUE(picture->Allocate(100, 100));
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      picture->SetPixel(x, y, x < 50 ? 0xFFFF0000 : 0);
      picture->SetAlpha(x, y, x < 50 ? 255 : 0);
    }
  ASSERT_TRUE(update_layered_window(layered.Id(), picture.get()));
  // The window manager reshapes its frame after the window's shape, and the server paints
  // the picture, when they get to it: wait for both on a busy machine. A window manager that
  // starts watching the new window's shape only after the first update never hears of it
  // (the frame stays whole, its black showing), so the update is sent again each second.
  const rRectI client = client_of(layered);
  tX11Bitmap shot;
  // Up to 300 looks with a wait of 50 before each, ending early on success. The update goes out
  // again at 1000, 2000 and so on up to 14000; 0 is left out because it was sent just before the
  // loop.
  for (int32_t waited = 0; waited < 15000; waited += 50) {
    if (waited > 0 && waited % 1000 == 0) ASSERT_TRUE(update_layered_window(layered.Id(), picture.get()));
    zef_test::desktop_settle(50);
    shot.reset(capture_rect(client));
    // Both halves must be right in the same shot: x 80 lies in the clear half, x 20 in the red
    // one. One alone could be a half-finished state.
    if (shot && rgb_at(shot.get(), 80, 50) == 0xFFFFFFu && rgb_at(shot.get(), 20, 50) == 0xFF0000u) break;
  }
  ASSERT_TRUE(shot);
  if (rgb_at(shot.get(), 80, 50) != 0xFFFFFFu) {
    // Seen once in a while on a busy machine only: keep the whole screen to see why.
    tX11Bitmap screen(capture_rect({.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 1024}));
    if (screen) save_screenshot("capture_layered_window_failed.png", screen.get());
  }
  EXPECT_EQ(rgb_at(shot.get(), 20, 50), 0xFF0000u);
  EXPECT_EQ(rgb_at(shot.get(), 80, 50), 0xFFFFFFu) << "the window below shows through";
  EXPECT_FALSE(update_layered_window(0, picture.get()));
}

TEST(OnX11, BindingCountsItsUsers) {
  SKIP_WITHOUT_DESKTOP(wm);
  cDesktopProgram compositor("xcompmgr", {}, zef_test::compositing_up);
  if (!compositor.Usable()) GTEST_SKIP() << "needs xcompmgr (scripts/install-deps installs it)";
  const int32_t uses = dwm_use_count();
  ASSERT_TRUE(dwm_acquire());
  ASSERT_TRUE(dwm_acquire());
  dwm_release();
  EXPECT_TRUE(dwm_composition_enabled()) << "still bound after the first of two releases";
  dwm_release();
  EXPECT_EQ(dwm_use_count(), uses);
  // The second release can end the binding only if nobody held it at the start; with an earlier
  // user still counted, nothing is claimed about it.
  if (uses == 0) {
    EXPECT_FALSE(dwm_composition_enabled()) << "unbound at the second";
  }
}
