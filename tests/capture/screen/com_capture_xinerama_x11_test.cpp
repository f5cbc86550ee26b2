// The monitors of a desktop whose heads only Xinerama tells of: a nested server (Xephyr)
// with two heads side by side, started inside the test's display, whose RandR lists one
// monitor. The capture routines keep one connection to the display DISPLAY names when they
// first reach it, so these tests run in a process of their own (ctest's capture.x11_xinerama)
// that names the nested server before anything captures.
// GoogleTest before Xlib, whose macros meet its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "capture/screen/com_capture_image.h"
#include "capture/screen/com_x11_grab.h"
#include "framework/raster/zef_bitmaps.h"
#include "tests/capture/screen/zef_test_desktop.h"

namespace {

using tX11Bitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

constexpr int32_t cnHeadWidth = 640, cnHeadHeight = 480;
constexpr uint32_t cnSecondHead = 0x2050D0;  // the window over the second head; the root is black

// Xephyr with two heads of 640 x 480 side by side on a display it chooses itself (it writes
// the number to a pipe), kept for the whole process: the capture's connection to it must
// outlive every test.
class cNestedServer {
public:
  cNestedServer() {
    int ends[2];
    if (pipe(ends) != 0) return;
    const std::string head = std::to_string(cnHeadWidth) + "x" + std::to_string(cnHeadHeight);
    // The write end is inherited by the server (no close-on-exec), which writes its display
    // number there once it serves.
    mServer = std::make_unique<zef_journey::cJourneyProcess>(
        "Xephyr", std::vector<std::string>{"-displayfd", std::to_string(ends[1]), "+xinerama", "-screen", head,
                                           "-screen", head, "-br", "-nolisten", "tcp", "-noreset"});
    close(ends[1]);
    std::string number;
    pollfd wait{.fd = ends[0], .events = POLLIN, .revents = 0};
    while (mServer->Started() && poll(&wait, 1, 20000) > 0) {
      char c = 0;
      if (read(ends[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(ends[0]);
    if (!number.empty()) mDisplay = ":" + number;
  }
  const std::string& Display() const { return mDisplay; }

private:
  std::unique_ptr<zef_journey::cJourneyProcess> mServer;
  std::string mDisplay;
};

// The nested server, started once; empty when Xephyr cannot run here.
const std::string& nested_display() {
  static const auto server = std::make_unique<cNestedServer>();
  return server->Display();
}

// A plain window of one colour over the area, on its own connection (no window manager).
class cColourArea {
public:
  cColourArea(const rRectI& area, uint32_t colour) : mDisplay(XOpenDisplay(nullptr)) {
    if (!mDisplay) return;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour;
    attributes.override_redirect = True;
    mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), area.x1, area.y1, unsigned(area.x2 - area.x1),
                            unsigned(area.y2 - area.y1), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(mDisplay, mWindow);
    XSync(mDisplay, False);
  }
  ~cColourArea() {
    if (!mDisplay) return;
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  void PointerTo(int32_t x, int32_t y) {
    XWarpPointer(mDisplay, None, DefaultRootWindow(mDisplay), 0, 0, 0, 0, x, y);
    XSync(mDisplay, False);
  }

private:
  ::Display* mDisplay = nullptr;
  Window mWindow = 0;
};

uint32_t colour_at(cBitmap* bitmap, int32_t x, int32_t y) { return bitmap->GetPixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST(OnX11, XineramaHeadsOfANestedServer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  const std::string& display = nested_display();
  if (display.empty()) GTEST_SKIP() << "needs Xephyr (scripts/install-deps installs it)";
  setenv("DISPLAY", display.c_str(), 1);
  rRectI root{};
  ASSERT_TRUE(x11_client_rect(x11_root_window(), root));
  ASSERT_EQ(root.x2, 2 * cnHeadWidth) << "the capture reached another display first: run this test alone";
  ASSERT_EQ(root.y2, cnHeadHeight);

  // Both heads, the primary first.
  const rMonitorLayout layout = capture_monitors();
  ASSERT_EQ(layout.monitors.size(), 2u);
  EXPECT_EQ(layout.monitors[0].left, 0);
  EXPECT_EQ(layout.monitors[1].left, cnHeadWidth);
  EXPECT_EQ(layout.monitors[1].width, cnHeadWidth);
  EXPECT_EQ(layout.screen_width, cnHeadWidth);

  cColourArea second({.y1 = 0, .x1 = cnHeadWidth, .x2 = 2 * cnHeadWidth, .y2 = cnHeadHeight}, cnSecondHead);
  zef_test::desktop_settle(200);

  // "All Monitors": the whole root, opaque over both heads.
  tX11Bitmap all(capture_all_monitors());
  ASSERT_TRUE(all);
  zef_test::save_screenshot("capture_xinerama_all_monitors.png", all.get());
  EXPECT_EQ(all->Width(), 2 * cnHeadWidth);
  EXPECT_EQ(all->Height(), cnHeadHeight);
  for (const auto& [x, y, colour] : {std::tuple{100, 100, 0u}, {cnHeadWidth + 100, 100, cnSecondHead},
                                     {2 * cnHeadWidth - 1, cnHeadHeight - 1, cnSecondHead}}) {
    EXPECT_EQ(colour_at(all.get(), x, y), colour) << x << "," << y;
    EXPECT_EQ(all->GetAlpha(x, y), 255) << x << "," << y;
  }

  // "Current Monitor" with the cursor on the second head: that head alone.
  second.PointerTo(cnHeadWidth + 260, 200);
  tX11Bitmap current(capture_monitor_at_cursor());
  ASSERT_TRUE(current) << "the monitor under the cursor";
  EXPECT_EQ(current->Width(), cnHeadWidth);
  EXPECT_EQ(current->Height(), cnHeadHeight);
  EXPECT_EQ(colour_at(current.get(), 0, 0), cnSecondHead);
  EXPECT_EQ(colour_at(current.get(), cnHeadWidth - 1, cnHeadHeight - 1), cnSecondHead);
  EXPECT_EQ(capture_failure_text(CAPTURE_KIND_MONITOR_AT_CURSOR),
            "The capture of Monitor 2 of 2 (640 x 480 at 640, 0), the monitor under the cursor, was unsuccessful. "
            "Try again, or capture All Monitors. ")
      << "a failure would name the second head";
}
