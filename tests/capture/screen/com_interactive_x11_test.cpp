// The interactive capture on a real desktop: openbox under Xvfb, windows of another
// "program", the pointer moved and keys typed through XTest while the overlay's own loop
// runs. Each run is a script of steps that a timer plays inside that loop: a step waits
// for its condition, then acts; a step that waits in vain for 5 s cancels the run and
// fails the test, so no run can hang.
// Qt and GoogleTest before Xlib, whose macros (Bool, Status, None) meet their names.
#include <gtest/gtest.h>

#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/screen/com_interactive_capture.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "framework/raster/zef_bitmaps.h"
#include "platform/zef_platform_x11.h"
#include "tests/capture/screen/zef_test_desktop.h"

namespace {

using zef_test::cTestWindow;

// The test's own connection: XTest input, key grabs of "another client", geometry read
// without the code under test.
class cTestInput {
public:
  // The connection may be null; the destructor allows for that, and the tests check d before they
  // use any other method.
  cTestInput() : d(XOpenDisplay(nullptr)) {}
  ~cTestInput() {
    if (d) XCloseDisplay(d);
  }
  // A copy would close the same connection a second time.
  cTestInput(const cTestInput&) = delete;
  cTestInput& operator=(const cTestInput&) = delete;

  // Screen -1 means the screen the pointer is on. XSync returns once the server has handled the
  // request, so the move has happened before the next step is judged.
  void Move(int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
  }
  // XTest takes keycodes, so the symbol is looked up in the current keyboard mapping first. Press
  // and release go out together, as one short stroke.
  void Type(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
  }
  // Whether this client can grab the key without modifiers (no one else holds it); the
  // grab is released again at once.
  bool KeyFree(KeySym sym) {
    // A grab held by another client is answered with an error that arrives asynchronously. XSync
    // brings it in while the counting handler is installed; Xlib's default handler would end the
    // process instead.
    const KeyCode code = XKeysymToKeycode(d, sym);
    sErrors = 0;
    XErrorHandler previous = XSetErrorHandler(count_error);
    XGrabKey(d, code, 0, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    const bool free = sErrors == 0;
    // The handler goes back only after the ungrab has been synchronised too, so a late error
    // cannot reach the previous one.
    XUngrabKey(d, code, 0, DefaultRootWindow(d));
    XSync(d, False);
    XSetErrorHandler(previous);
    return free;
  }
  // Takes the key as a foreign program would. The grab stays with this connection until Ungrab, or
  // until the connection closes.
  void Grab(KeySym sym) {
    XGrabKey(d, XKeysymToKeycode(d, sym), 0, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
  }
  void Ungrab(KeySym sym) {
    XUngrabKey(d, XKeysymToKeycode(d, sym), 0, DefaultRootWindow(d));
    XSync(d, False);
  }
  // The window's rectangle on the root; with the frame's extents when framed.
  rRectI Rect(Window window, bool with_extents) {
    // The size comes from the attributes, but not the position: a window manager puts the client
    // into a frame window, and x and y are then relative to that parent. Translating 0, 0 to the
    // root gives the place on the screen.
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, window, &attributes);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    rRectI rect{.y1 = y, .x1 = x, .x2 = x + attributes.width, .y2 = y + attributes.height};
    if (!with_extents) return rect;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                       &format, &count, &after, &data);
    if (data && count == 4) {
      // Xlib delivers 32-bit properties as an array of long, even where long has 64 bits. The
      // order is left, right, top, bottom, so extents of 1, 1, 20, 5 turn (80,120)-(440,360) into
      // (79,100)-(441,365). Without the property the client rectangle stands.
      const auto* e = reinterpret_cast<const long*>(data);
      rect = {.y1 = rect.y1 - int32_t(e[2]), .x1 = rect.x1 - int32_t(e[0]), .x2 = rect.x2 + int32_t(e[1]),
              .y2 = rect.y2 + int32_t(e[3])};
    }
    if (data) XFree(data);
    return rect;
  }
  // A window of the overlay's title is shown on the root.
  bool OverlayShown() {
    // Looks at the root's direct children alone, which is enough for a window that has not been
    // put into a frame. Unmapped windows do not count, even with the right title.
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
      XWindowAttributes attributes{};
      char* name = nullptr;
      if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
          XFetchName(d, children[i], &name) && name) {
        shown = std::string(name) == "Quellon Interactive Capture ...";
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return shown;
  }

  Display* d;

private:
  // Xlib takes a plain function without a context, hence the static counter; it ignores the
  // returned value.
  static int count_error(Display*, XErrorEvent*) {
    ++sErrors;
    return 0;
  }
  static inline int sErrors = 0;
};

bool same(const rRectI& a, const rRectI& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

std::string rect_text(const rRectI& r) {
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
}

// A null ready means "act at once", and a null act means the step just waits for its condition.
struct rStep {
  const char* what;
  std::function<bool()> ready;
  std::function<void()> act;
};

// Plays the steps inside the routine's loop and runs the routine; answers the step that
// waited in vain, empty when every step ran.
std::string pick_with(std::vector<rStep> steps, bool root_windows_only) {
  // The timer's lambda works on these locals by reference. That holds because
  // interactive_pick_window blocks until the run ends and the timer is stopped before they go out
  // of scope.
  std::string stuck;
  size_t next = 0;
  auto since = std::chrono::steady_clock::now();
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // No step is played, and no timeout is judged, until the overlay is up. A run that fails to
    // start must therefore return by itself.
    if (!overlay_active()) return;
    if (next >= steps.size()) return;
    // At most one step is played per tick, so the loop gets about 20 ms to handle the input of one
    // step before the next condition is tested.
    rStep& step = steps[next];
    if (!step.ready || step.ready()) {
      if (step.act) step.act();
      ++next;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(5)) {
      // Moving next to the end stops further steps while the posted cancel is on its way, and
      // keeps the "not reached" text below from replacing this name.
      stuck = step.what;
      next = steps.size();
      capture_overlay_post(WM_CAPTURE_CANCEL);
    }
  });
  timer.start();
  interactive_pick_window(nullptr, root_windows_only);
  timer.stop();
  // The run ended before its script did, for instance because it never started or a key closed it
  // too early. The prefix tells this apart from a step that timed out.
  if (stuck.empty() && next < steps.size()) stuck = std::string("not reached: ") + steps[next].what;
  return stuck;
}

// Reads a single pixel from the real screen, as a 1 x 1 grab. A failed grab gives 0, black, which
// passes neither for the red frame nor for the white panel.
uint32_t screen_rgb(int32_t x, int32_t y) {
  std::unique_ptr<cBitmap, rBitmapRelease> shot(x11_grab_rect({.y1 = y, .x1 = x, .x2 = x + 1, .y2 = y + 1}));
  return shot ? shot->GetPixel(0, 0) & 0xFFFFFF : 0;
}

// The red frame's left edge shows on the screen at the rectangle's middle height.
bool frame_shows(const rRectI& rect) {
  // The line may lie on either side of the edge, so the pixel at x1 and the one before it both
  // count.
  const int32_t y = (rect.y1 + rect.y2) / 2;
  return screen_rgb(rect.x1, y) == 0xFF0000 || screen_rgb(rect.x1 - 1, y) == 0xFF0000;
}

// The panel's white near its top edge, at the corner it stands in.
bool panel_shows(int32_t x1) {
  // The point is 120 into the 240 wide panel and at y = 1023 - 50 - 3 = 970, just above its bottom
  // edge at 973. Green and blue must both be high, which rules out the red frame and the windows'
  // own colours.
  const uint32_t rgb = screen_rgb(x1 + 120, 1023 - 50 - 3);
  return (rgb & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200;
}

// One test's desktop: the library from the build, the settings record, the test's own
// connection; afterwards no run has left the keys grabbed or an overlay up.
struct rPickDesktop {
  // The settings record must exist before a run, since tests change instr_im in it and the
  // destructor writes to it.
  rPickDesktop() {
    capture_commons_unit_start();
    gHookLibraryFile = ZEF_HOOK_LIBRARY;
  }
  // Runs when a test leaves early as well, so the next one starts with the panel switched on and
  // no library set. The input member is destroyed after this body, so its connection is still open
  // for KeyFree.
  ~rPickDesktop() {
    gHookLibraryFile.clear();
    gCaptureCommons->instr_im = true;
    if (input.d) {
      EXPECT_TRUE(input.KeyFree(XK_Return));
      EXPECT_TRUE(input.KeyFree(XK_Escape));
    }
    EXPECT_EQ(gOverlayWindow, 0u);
    EXPECT_FALSE(overlay_active());
  }
  cTestInput input;
};

}  // namespace

// A macro rather than a function, because GTEST_SKIP and ASSERT return from the function they
// stand in, and here that must be the test itself. It also leaves desk in the test's scope, so its
// closing checks come after the test's last line.
#define SKIP_WITHOUT_PICK_DESKTOP(desk)                                                                   \
  if (!zef_test::desktop_display_usable()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)"; \
  if (!zef_test::desktop_openbox()->Usable()) GTEST_SKIP() << "needs openbox (scripts/install-deps installs it)"; \
  rPickDesktop desk;                                                                                      \
  ASSERT_NE(desk.input.d, nullptr);                                                                       \
  cTestInput& input = desk.input

TEST(OnX11, FrameFollowsThePointer) {
  SKIP_WITHOUT_PICK_DESKTOP(desk);
  struct rFrameCase {
    const char* name;
    bool root_windows_only;
    int32_t x, y;      // the pointer
    int32_t window;    // 0: the left window, 1: its child, 2: the right window
  };
  cTestWindow left({.left = 80, .top = 120, .width = 360, .height = 240, .color = 0x2060C0,
                    .title = "Left", .child = {.y1 = 60, .x1 = 80, .x2 = 240, .y2 = 160}});
  cTestWindow right({.left = 640, .top = 160, .width = 300, .height = 200, .color = 0x20A040, .title = "Right"});
  ASSERT_TRUE(left.Ready() && right.Ready());
  // Both arrays are indexed by rFrameCase::window, so their order must match.
  const uint32_t ids[3] = {left.Id(), left.ChildId(), right.Id()};
  // The child is measured without extents because the window manager frames top-level windows
  // only.
  const rRectI rects[3] = {input.Rect(left.Id(), true), input.Rect(left.ChildId(), false),
                           input.Rect(right.Id(), true)};
  // The frames come from the window manager's extents: wider than the client.
  ASSERT_LT(rects[0].y1, input.Rect(left.Id(), false).y1);
  // With the left window at 80, 120 its child covers about 160 to 320 across and 180 to 280 down.
  // So (200, 220) is on the child and (100, 140) on the client area beside it; with root windows
  // only, the first point must yield the parent.
  const rFrameCase cases[] = {
      {"client area, child windows framed", false, 100, 140, 0},
      {"child window", false, 200, 220, 1},
      {"child window, root windows only", true, 200, 220, 0},
      {"the other window", false, 700, 250, 2},
      {"the other window, root windows only", true, 700, 250, 2},
  };
  for (const rFrameCase& c : cases) {
    const uint32_t want = ids[c.window];
    const rRectI want_rect = rects[c.window];
    bool shown = false;
    // The pointer is first parked on the other side, at (1000, 900) for the left window and (20,
    // 900) for the right one. Waiting for another non-zero pick proves that the overlay has
    // followed it there, so a match afterwards cannot be left over.
    const std::string stuck = pick_with(
        {
            // Away first, so the frame must move to the window.
            {"pointer away", nullptr, [&] { input.Move(c.x < 600 ? 1000 : 20, 900); }},
            {"frame away", [&] { return gPickedWindow != want && gPickedWindow != 0; }, [&] { input.Move(c.x, c.y); }},
            {"frame on the window", [&] { return gPickedWindow == want && same(gPickedRect, want_rect); },
             [&] { shown = frame_shows(want_rect); }},
            {"end", nullptr, [&] { input.Type(XK_Escape); }},
        },
        c.root_windows_only);
    EXPECT_EQ(stuck, "") << c.name << ": picked " << gPickedWindow << " " << rect_text(gPickedRect) << ", wanted "
                         << want << " " << rect_text(want_rect);
    EXPECT_TRUE(shown) << c.name << ": the red frame on the screen";
    // Keeps a picture of the whole desktop when the frame was picked but not seen.
    if (!shown) {
      std::unique_ptr<cBitmap, rBitmapRelease> shot(x11_grab_rect({.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 1024}));
      if (shot) zef_test::save_screenshot("interactive_capture_no_frame.png", shot.get());
    }
    EXPECT_FALSE(gCaptureConfirmed) << c.name;
  }
}


// The target counts the keys it receives, which shows on which side of the hook each stroke ended
// up.
TEST(OnX11, EnterConfirmsEscapeCancelsAndKeysComeBack) {
  SKIP_WITHOUT_PICK_DESKTOP(desk);
  struct rEndCase {
    const char* name;
    KeySym key;
    bool confirmed;
  };
  cTestWindow target({.left = 300, .top = 200, .width = 300, .height = 200, .color = 0xC04020, .title = "Keys",
                      .keys = true});
  ASSERT_TRUE(target.Ready());
  const rRectI frame = input.Rect(target.Id(), true);
  const rEndCase cases[] = {
      {"Return", XK_Return, true},
      {"Enter of the keypad", XK_KP_Enter, true},
      {"Escape", XK_Escape, false},
  };
  for (const rEndCase& c : cases) {
    // The window needs the focus; otherwise a key missing from its count would prove nothing about
    // the hook.
    ASSERT_TRUE(x11_activate_window(target.Id(), 2000)) << c.name;
    const int32_t returns_before = target.KeysReceived(c.key);
    const std::string stuck = pick_with(
        {
            {"pointer on the window", nullptr, [&] { input.Move(450, 300); }},
            {"framed", [&] { return gPickedWindow == target.Id(); }, [&] { input.Type(c.key); }},
        },
        false);
    EXPECT_EQ(stuck, "") << c.name;
    EXPECT_EQ(gCaptureConfirmed, c.confirmed) << c.name;
    // Escape leaves the picked window and rectangle in place as well. gCaptureConfirmed alone
    // tells whether they are to be used.
    EXPECT_EQ(gPickedWindow, target.Id()) << c.name;
    EXPECT_TRUE(same(gPickedRect, frame)) << c.name << ": " << rect_text(gPickedRect) << " " << rect_text(frame);
    EXPECT_EQ(gOverlayWindow, 0u) << c.name;
    // The key was the hook's, not the window's; afterwards it reaches the window again.
    EXPECT_EQ(target.KeysReceived(c.key), returns_before) << c.name;
    // The same stroke without a run must arrive exactly once, which shows that the grab is gone
    // and the focus is back with the window.
    input.Type(c.key);
    zef_test::desktop_settle(100);
    EXPECT_EQ(target.KeysReceived(c.key), returns_before + 1) << c.name << ": the key after the run";
  }
}


// One run checks three things in turn: keys other than the hook's reach the focused window, a
// request made during the run does not open another, and a posted cancel ends it.
TEST(OnX11, OtherKeysPassASecondRequestReturnsAndTheTrayCancels) {
  SKIP_WITHOUT_PICK_DESKTOP(desk);
  cTestWindow target({.left = 300, .top = 200, .width = 300, .height = 200, .color = 0x8040C0, .title = "Typing",
                      .keys = true});
  ASSERT_TRUE(target.Ready());
  ASSERT_TRUE(x11_activate_window(target.Id(), 2000));
  // Remembered from the first step, so the last one can tell that the nested request did not
  // replace the overlay.
  tXWindow overlay = 0;
  bool nested_returned = false;
  const std::string stuck = pick_with(
      {
          {"overlay up", [&] { return gOverlayWindow != 0 && input.OverlayShown(); },
           [&] {
             overlay = gOverlayWindow;
             input.Type(XK_a);
             input.Type(XK_b);
           }},
          {"keys reach the focused window", [&] { return target.KeysReceived(XK_a) == 1 && target.KeysReceived(XK_b) == 1; },
           [&] {
             // Called from inside the running loop. It has to return without starting a loop of
             // its own, and the flag after it records that it did.
             interactive_pick_window(nullptr, false);
             nested_returned = true;
           }},
          {"still the one overlay", [&] { return overlay_active() && gOverlayWindow == overlay; },
           [&] { EXPECT_TRUE(capture_overlay_post(WM_CAPTURE_CANCEL)); }},
      },
      false);
  EXPECT_EQ(stuck, "");
  EXPECT_TRUE(nested_returned);
  EXPECT_FALSE(gCaptureConfirmed);
  EXPECT_FALSE(input.OverlayShown());
}


TEST(OnX11, ASecondMonitorTakesTheOverlay) {
  SKIP_WITHOUT_PICK_DESKTOP(desk);
  // Two monitors side by side on the one screen: the left one holds the screen's output.
  XRRScreenResources* resources = XRRGetScreenResources(input.d, DefaultRootWindow(input.d));
  ASSERT_NE(resources, nullptr);
  if (resources->noutput < 1) {
    XRRFreeScreenResources(resources);
    GTEST_SKIP() << "the server lists no output";
  }
  // An output is a plain id, so it stays valid after the resources are freed.
  RROutput output = resources->outputs[0];
  XRRFreeScreenResources(resources);
  const int screen_width = DisplayWidth(input.d, DefaultScreen(input.d));
  const int screen_height = DisplayHeight(input.d, DefaultScreen(input.d));
  const int half = screen_width / 2;
  // The argument is the number of outputs to make room for: one on the left, none on the right.
  XRRMonitorInfo* left = XRRAllocateMonitor(input.d, 1);
  XRRMonitorInfo* right = XRRAllocateMonitor(input.d, 0);
  left->name = XInternAtom(input.d, "ZEF-LEFT", False);
  right->name = XInternAtom(input.d, "ZEF-RIGHT", False);
  left->x = 0;
  right->x = half;
  for (XRRMonitorInfo* m : {left, right}) {
    m->y = 0;
    m->width = half;
    m->height = screen_height;
    m->mwidth = 200;
    m->mheight = 300;
  }
  // Claiming the output takes it away from the monitor the server makes for it by itself; that one
  // would otherwise be listed beside these two.
  left->outputs[0] = output;
  left->primary = True;
  XRRSetMonitor(input.d, DefaultRootWindow(input.d), left);
  XRRSetMonitor(input.d, DefaultRootWindow(input.d), right);
  XSync(input.d, False);
  // Deletes the monitors on each way out, a failed ASSERT or a skip included, since they would
  // stay on the server for later tests. It keeps the name atoms, so the two infos can be freed
  // right away, and it is destroyed before desk closes the connection.
  struct rUndo {
    Display* d;
    Atom names[2];
    ~rUndo() {
      for (Atom name : names) XRRDeleteMonitor(d, DefaultRootWindow(d), name);
      XSync(d, False);
    }
  } undo{input.d, {left->name, right->name}};
  XFree(left);
  XFree(right);
  std::vector<rRectI> monitors;
  ASSERT_TRUE(x11_monitors(monitors));
  if (monitors.size() != 2) GTEST_SKIP() << "the server does not split the screen into monitors";

  const rRectI halves[2] = {{.y1 = 0, .x1 = 0, .x2 = half, .y2 = screen_height},
                            {.y1 = 0, .x1 = half, .x2 = screen_width, .y2 = screen_height}};
  rRectI placed[2]{};
  // Read over the test's own connection, so it checks where the window really is and not what the
  // capture code believes.
  const auto overlay_geometry = [&] { return input.Rect(gOverlayWindow, false); };
  // The last step waits for gOverlayRect and for the real window position together, because the
  // variable may change before the window has moved.
  const std::string stuck = pick_with(
      {
          {"pointer on the left", nullptr, [&] { input.Move(200, 300); }},
          {"overlay on the left", [&] { return same(gOverlayRect, halves[0]); },
           [&] { input.Move(half + 200, 300); }},
          {"overlay on the right",
           [&] {
             placed[1] = overlay_geometry();
             return same(gOverlayRect, halves[1]) && placed[1].x1 == half;
           },
           [&] { input.Type(XK_Escape); }},
      },
      false);
  EXPECT_EQ(stuck, "") << rect_text(gOverlayRect);
  // Over the monitor, one pixel less high.
  EXPECT_TRUE(same(placed[1], {.y1 = 0, .x1 = half, .x2 = screen_width, .y2 = screen_height - 1}))
      << rect_text(placed[1]);
}


TEST(OnX11, PanelJumpsAwayFromThePointerAndHidesWithoutInstructions) {
  SKIP_WITHOUT_PICK_DESKTOP(desk);
  cTestWindow target({.left = 200, .top = 150, .width = 500, .height = 350, .color = 0x3070B0, .title = "Under the overlay"});
  ASSERT_TRUE(target.Ready());
  // The logo above the text, as the program shows it.
  main_startup_prepare();
  // Declared after the ASSERT, so what main_startup_prepare set up is released at the end of the
  // test, however it ends.
  struct rRelease {
    ~rRelease() { main_startup_release(); }
  } release;
  // The panel's left edge in each corner on a 1280 wide screen: 990 and 50.
  const int32_t right_x = 1280 - 240 - 50, left_x = 50;
  bool shown_right = false, shown_left = false;
  gOverlayHeading = "Window or object";
  // After the panel is seen at the right, the pointer goes to (1110, 943), which lies inside it.
  // That must send the panel to the left corner, and the right one must then be empty.
  std::string stuck = pick_with(
      {
          {"pointer on the window", nullptr, [&] { input.Move(400, 300); }},
          {"panel at the bottom right", [&] { return gPickedWindow == target.Id() && panel_shows(right_x); },
           [&] {
             shown_right = true;
             std::unique_ptr<cBitmap, rBitmapRelease> shot(
                 x11_grab_rect({.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 1024}));
             if (shot) zef_test::save_screenshot("interactive_capture_overlay.png", shot.get());
             input.Move(right_x + 120, 1023 - 80);
           }},
          {"panel at the bottom left", [&] { return overlay_panel_on_left() && panel_shows(left_x); },
           [&] {
             shown_left = !panel_shows(right_x);
             input.Type(XK_Escape);
           }},
      },
      false);
  gOverlayHeading.clear();
  EXPECT_EQ(stuck, "");
  EXPECT_TRUE(shown_right);
  EXPECT_TRUE(shown_left) << "the panel left the bottom right corner";

  // The destructor of desk sets this back to true.
  gCaptureCommons->instr_im = false;
  bool hidden = false;
  stuck = pick_with(
      {
          {"pointer on the window", nullptr, [&] { input.Move(420, 320); }},
          {"framed", [&] { return gPickedWindow == target.Id() && frame_shows(gPickedRect); },
           [&] {
             // Judged only once the frame is on the screen. Before that, a missing panel could
             // just mean that the overlay had not been painted yet.
             hidden = !panel_shows(right_x) && !panel_shows(left_x);
             input.Type(XK_Escape);
           }},
      },
      false);
  EXPECT_EQ(stuck, "");
  EXPECT_TRUE(hidden) << "no panel with instr_im off";
}


// The grab belongs to the test's connection, so the overlay's own grab of that key is refused and
// the start has to fail.
TEST(OnX11, AKeyHeldByAnotherClientLeavesNoOverlay) {
  SKIP_WITHOUT_PICK_DESKTOP(desk);
  struct rTakenCase {
    const char* name;
    KeySym key;
  };
  const rTakenCase cases[] = {{"Return", XK_Return}, {"Escape", XK_Escape}};
  for (const rTakenCase& c : cases) {
    input.Grab(c.key);
    // The condition can never hold, so the text tells two outcomes apart: "not reached: never
    // started" if the overlay stayed away, and plain "never started" after 5 s if it came up.
    const std::string stuck = pick_with({{"never started", [] { return false; }, nullptr}}, false);
    // Released before the checks, so that KeyFree can report only a grab left by the failed run.
    input.Ungrab(c.key);
    EXPECT_EQ(stuck, "not reached: never started") << c.name;
    EXPECT_FALSE(gCaptureConfirmed) << c.name;
    EXPECT_EQ(gOverlayWindow, 0u) << c.name;
    EXPECT_FALSE(input.OverlayShown()) << c.name << ": no overlay left behind";
    // Both keys are tested in each case, because the run may have taken one before it was refused
    // the other.
    EXPECT_TRUE(input.KeyFree(XK_Return) && input.KeyFree(XK_Escape)) << c.name << ": nothing left grabbed";
  }
}

