// GoogleTest before Xlib (in the unit's header), whose macros meet its names.
#include <gtest/gtest.h>

#include "tests/capture/screen/zef_test_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"
#include "platform/zef_platform_x11.h"
#include "tests/journeys/support/zef_journey_wait.h"

namespace zef_test {

cDesktopProgram::cDesktopProgram(const char* program, std::vector<std::string> arguments, bool (*ready)())
    : mProcess(program, arguments) {
  mUsable = mProcess.Started() && zef_journey::holds_within(ready, 5000);
  // Announcing itself is not yet serving: a manager that has just claimed the screen may
  // still be setting up.
  if (mUsable) std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

bool desktop_display_usable() { return std::getenv("DISPLAY") && x11_available(); }

const cDesktopProgram* desktop_openbox() {
  static const auto openbox =
      std::make_unique<cDesktopProgram>("openbox", std::vector<std::string>{"--sm-disable"}, window_manager_up);
  return openbox.get();
}

void save_screenshot(const char* name, cBitmap* bitmap) {
  const char* folder = std::getenv("ZEF_SCREENSHOT_DIR");
  const std::string path = std::string(folder ? folder : "/tmp") + "/" + name;
  cImage image(bitmap->Width(), bitmap->Height(), 0);
  cBitmap* shared = bitmap->Share();
  if (!image.AdoptBitmap(shared)) {
    shared->Release();
    return;
  }
  cImagePNG png;
  cFileFlow flow(path, cnFileModeWrite);
  EXPECT_TRUE(flow.RewriteTemporary() && png.SaveFrom(&flow, &image) && flow.Commit()) << path;
}

cTestWindow::cTestWindow(const rTestWindowOptions& options) {
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return;
  const int screen = DefaultScreen(mDisplay);
  XSetWindowAttributes attributes{};
  unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
  attributes.background_pixel = options.color & 0xFFFFFF;
  attributes.border_pixel = 0;
  attributes.event_mask = StructureNotifyMask | (options.keys ? KeyPressMask : 0);
  Visual* visual = DefaultVisual(mDisplay, screen);
  int depth = DefaultDepth(mDisplay, screen);
  XVisualInfo info{};
  if (options.argb) {
    if (!XMatchVisualInfo(mDisplay, screen, 32, TrueColor, &info)) return;
    visual = info.visual;
    depth = 32;
    attributes.colormap = XCreateColormap(mDisplay, DefaultRootWindow(mDisplay), visual, AllocNone);
    attributes.background_pixel = options.color;
    mask |= CWColormap;
  }
  mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), options.left, options.top, unsigned(options.width),
                          unsigned(options.height), 0, depth, InputOutput, visual, mask, &attributes);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = options.left;
  hints.y = options.top;
  hints.width = options.width;
  hints.height = options.height;
  XSetWMNormalHints(mDisplay, mWindow, &hints);
  XStoreName(mDisplay, mWindow, options.title);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint;
  wm_hints.input = True;
  XSetWMHints(mDisplay, mWindow, &wm_hints);
  if (options.child.x2 > options.child.x1) {
    XSetWindowAttributes child{};
    child.background_pixel = 0;
    child.event_mask = options.keys ? KeyPressMask : 0;
    mChild = XCreateWindow(mDisplay, mWindow, options.child.x1, options.child.y1,
                           unsigned(options.child.x2 - options.child.x1), unsigned(options.child.y2 - options.child.y1),
                           0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &child);
    XMapWindow(mDisplay, mChild);
  }
  const std::string title = options.title;
  XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False),
                  XInternAtom(mDisplay, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  if (options.hole.x2 > options.hole.x1) {
    // The window's shape: everything but the hole, as four bands around it.
    const rRectI& h = options.hole;
    XRectangle bands[4] = {
        {0, 0, static_cast<unsigned short>(options.width), static_cast<unsigned short>(h.y1)},
        {0, short(h.y2), static_cast<unsigned short>(options.width), static_cast<unsigned short>(options.height - h.y2)},
        {0, short(h.y1), static_cast<unsigned short>(h.x1), static_cast<unsigned short>(h.y2 - h.y1)},
        {short(h.x2), short(h.y1), static_cast<unsigned short>(options.width - h.x2),
         static_cast<unsigned short>(h.y2 - h.y1)},
    };
    XShapeCombineRectangles(mDisplay, mWindow, ShapeBounding, 0, 0, bands, 4, ShapeSet, Unsorted);
  }
  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  const Atom wm_state = XInternAtom(mDisplay, "WM_STATE", False);
  const bool managed = window_manager_up();
  // A busy machine's window manager may take seconds to frame a new window.
  for (int32_t waited = 0; waited < 15000 && !mReady; waited += 10) {
    XWindowAttributes now{};
    XGetWindowAttributes(mDisplay, mWindow, &now);
    bool framed = true;
    if (managed) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(mDisplay, mWindow, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data);
      framed = data != nullptr;
      if (data) XFree(data);
    }
    mReady = now.map_state == IsViewable && framed;
    if (!mReady) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The window manager may have placed it elsewhere than asked, and may have sized it
  // otherwise too: a new connection gets the ids of one that closed, and a manager still
  // catching up with the window that had this id before (a test's earlier window) moves and
  // sizes that one, which is now this one. So both are asked again once it is framed, and
  // awaited: the window at the asked size, its frame at the asked place.
  XMoveResizeWindow(mDisplay, mWindow, options.left, options.top, unsigned(options.width), unsigned(options.height));
  XSync(mDisplay, False);
  const bool framed = mReady;
  mReady = false;
  for (int32_t waited = 0; framed && waited < 15000 && !mReady; waited += 10) {
    mReady = HasGeometry(options);
    if (!mReady) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  desktop_settle(200);
}

bool cTestWindow::HasGeometry(const rTestWindowOptions& options) {
  XWindowAttributes now{};
  if (!XGetWindowAttributes(mDisplay, mWindow, &now)) return false;
  if (now.width != options.width || now.height != options.height) return false;
  // The frame is the window's ancestor that is a child of the root (the window itself when
  // no manager framed it).
  const Window root_window = DefaultRootWindow(mDisplay);
  Window frame = mWindow;
  for (;;) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(mDisplay, frame, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (parent == root_window || parent == None) break;
    frame = parent;
  }
  XWindowAttributes outer{};
  if (!XGetWindowAttributes(mDisplay, frame, &outer)) return false;
  return outer.x == options.left && outer.y == options.top;
}

cTestWindow::~cTestWindow() {
  if (!mDisplay) return;
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
  XCloseDisplay(mDisplay);
}

int32_t cTestWindow::KeysReceived(unsigned long keysym) {
  if (!mDisplay) return 0;
  XSync(mDisplay, False);
  XEvent event;
  while (XCheckMaskEvent(mDisplay, KeyPressMask, &event)) mKeys.push_back(XLookupKeysym(&event.xkey, 0));
  return int32_t(std::count(mKeys.begin(), mKeys.end(), keysym));
}

void desktop_settle(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace zef_test
