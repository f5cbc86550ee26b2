// GoogleTest before Xlib, whose macros meet its names.
#include <gtest/gtest.h>

#include "tests/journeys/support/zef_journey_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tests/journeys/support/zef_journey_screen.h"
#include "tests/journeys/support/zef_journey_wait.h"

namespace zef_journey {

cJourneyWindow::cJourneyWindow(const rJourneyImage& picture, rJourneyPoint at, const std::string& title)
    : mDisplay(XOpenDisplay(nullptr)), mPicture(picture) {
  // Leaves mReady false and the window and pixmap 0, which the destructor checks for.
  if (!mDisplay || picture.Empty()) return;
  const int screen = DefaultScreen(mDisplay);
  const Window root = DefaultRootWindow(mDisplay);
  const auto width = unsigned(picture.width), height = unsigned(picture.height);
  // The picture as a pixmap of the screen's depth (24-bit TrueColor under Xvfb).
  mPixmap = XCreatePixmap(mDisplay, root, width, height, unsigned(DefaultDepth(mDisplay, screen)));
  // Must come from malloc: XDestroyImage below frees this buffer together with the image.
  auto* data = static_cast<char*>(std::malloc(size_t(width) * height * 4));
  XImage* image = XCreateImage(mDisplay, DefaultVisual(mDisplay, screen), unsigned(DefaultDepth(mDisplay, screen)),
                               ZPixmap, 0, data, width, height, 32, 0);
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) XPutPixel(image, x, y, picture.At(x, y) & 0xFFFFFF);
  GC gc = XCreateGC(mDisplay, mPixmap, 0, nullptr);
  XPutImage(mDisplay, mPixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(mDisplay, gc);
  XDestroyImage(image);

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = mPixmap;
  attributes.border_pixel = 0;
  mWindow = XCreateWindow(mDisplay, root, at.x, at.y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixmap | CWBorderPixel, &attributes);
  XSizeHints hints{};
  // Equal minimum and maximum sizes tell the manager that the window has a fixed size, and the US
  // flags present the place and size as the user's choice.
  hints.flags = USPosition | USSize | PMinSize | PMaxSize;
  hints.x = at.x, hints.y = at.y;
  hints.width = hints.min_width = hints.max_width = picture.width;
  hints.height = hints.min_height = hints.max_height = picture.height;
  XSetWMNormalHints(mDisplay, mWindow, &hints);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint;
  wm_hints.input = True;
  XSetWMHints(mDisplay, mWindow, &wm_hints);
  XStoreName(mDisplay, mWindow, title.c_str());
  // XStoreName sets only WM_NAME; this adds the UTF-8 title that window_title reads first.
  XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False),
                  XInternAtom(mDisplay, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  XClassHint class_hint{const_cast<char*>("journey"), const_cast<char*>("Journey")};
  XSetClassHint(mDisplay, mWindow, &class_hint);
  XMapWindow(mDisplay, mWindow);
  // The waits below look through the shared connection of the screen routines, so the requests
  // buffered on this one must reach the server first.
  XSync(mDisplay, False);
  // Framed: under a window manager the frame goes where the window was asked to.
  const Window window = mWindow;
  // window_frame falls back to the bare client when there are no extents; find_window adds the
  // check against the manager's client list.
  mReady = wait_for("the window \"" + title + "\" framed by the window manager",
                    [&] { return window_viewable(window) && !window_frame(window).Empty() && find_window("Journey", title); });
  if (!mReady) return;
  // The size is compared first, then the screen's own pixels. Anything covering the window, or a
  // part of it beyond the screen's edge, therefore keeps this wait from succeeding.
  mReady = wait_for("the window \"" + title + "\" showing its picture", [&] {
    const rJourneyRect now = window_client(window);
    return now.width == picture.width && now.height == picture.height && same_pixels(grab_rect(now), picture);
  });
}

rJourneyRect cJourneyWindow::Client() const { return window_client(mWindow); }

// With the frame at {100, 100, 310, 230} and the client at {105, 125, 300, 200} this gives {5, 25,
// 300, 200}.
rJourneyRect cJourneyWindow::ClientInFrame() const {
  const rJourneyRect frame = window_frame(mWindow), client = window_client(mWindow);
  return {client.x - frame.x, client.y - frame.y, client.width, client.height};
}

bool cJourneyWindow::Hide() {
  if (!mDisplay || !mWindow) return false;
  XUnmapWindow(mDisplay, mWindow);
  // Sends the unmap out before the wait asks about the window over the other connection.
  XSync(mDisplay, False);
  const Window window = mWindow;
  return wait_for("the window hidden", [&] { return !window_viewable(window); });
}

cJourneyWindow::~cJourneyWindow() {
  // Without a connection nothing was created. Otherwise the connection closes last, since the
  // calls before it need it.
  if (!mDisplay) return;
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
  if (mPixmap) XFreePixmap(mDisplay, mPixmap);
  XCloseDisplay(mDisplay);
}

bool window_manager_serving(int32_t ms) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool serving = false;
  // The limit is checked only between rounds, so a probe begun just before the end can overrun it
  // by its own 500 ms, scaled as well. With ms at 0 no probe is mapped and the answer is false.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(ms));
  while (!serving && std::chrono::steady_clock::now() < end) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x4060A0;
    const Window probe = XCreateWindow(display, DefaultRootWindow(display), 700, 300, 240, 160, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(display, probe, "Desktop probe");
    XMapWindow(display, probe);
    // client_windows and window_viewable ask over another connection, so the probe has to exist on
    // the server before they look.
    XSync(display, False);
    serving = holds_within(
        [&] {
          // Viewable alone is not enough, as a window is also shown when no manager runs; the
          // manager must list the probe too.
          const std::vector<tJourneyWindow> clients = client_windows();
          return window_viewable(probe) && std::find(clients.begin(), clients.end(), probe) != clients.end();
        },
        500);
    // Each round removes its probe, also the successful one, so none stays on the desktop and the
    // next round maps a fresh window.
    XDestroyWindow(display, probe);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return serving;
}

}  // namespace zef_journey
