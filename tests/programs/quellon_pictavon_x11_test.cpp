// The main program as a user runs it, on a real X display with a window manager and a
// notification-area host (the journeys' trayer and its check): started from the build, a second start, the capture key through
// XTest putting the active window on the composer's canvas, Ctrl+S there, the close request
// and a peer of another user; the tray icon staying while the composer is hidden and shown
// again, a second start showing it; a first start in a fresh home, the tray menu over an open
// help centre, the composer's place over restarts, and the idle program asleep.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_keys.h"
#include "platform/zef_platform_x11.h"
#include "tests/capture/screen/zef_test_desktop.h"
#include "tests/journeys/quellon/quellon_journey.h"
#include "tests/programs/zef_test_program.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using zef_test::cProgram;
using zef_test::wait_for;

constexpr const char* cnName = "Quellon-Pictavon";

// The tray's settings: the capture key Shift+Print on, captures into the composer, nothing
// opened at start, as changed; images saved on the key go to shots. Answers the file's name.
std::string tray_settings_written(const std::string& data, const std::string& shots,
                                  const std::function<void(rCaptureCommons&)>& change = {}) {
  fs::create_directories(data);
  const std::string settings_file = data + std::string(cnCaptureConfigName);
  rCaptureCommons settings;
  quellon_journey::quiet_start_settings(settings);
  settings.savebm.inc_dpath = shots;
  settings.savebm.inc_bsfnm = "key";
  if (change) change(settings);
  zef_test::write_file(settings_file, capture_config_text(settings, nullptr, nullptr));
  return settings_file;
}

void settings_read(const std::string& data, rCaptureCommons& stored) {
  EXPECT_TRUE(capture_config_read(stored, zef_test::read_file(data + std::string(cnCaptureConfigName)), nullptr,
                                  nullptr));
}

// The program up and listening for requests on its socket.
bool started_up(cProgram& program, const std::string& runtime) {
  return wait_for([&] { return fs::exists(runtime + "/" + cnName + ".socket") || !program.Running(); }, 15000) &&
         program.Running();
}

// The close request of another program; true when it ended.
bool close_request(cProgram& program, const std::string& runtime) {
  return instance_send_message(runtime, cnName, 1123, 5000) && program.Wait(10000);
}

// The notification-area host the tray icon sits in, at the top left corner.
std::unique_ptr<zef_test::cDesktopProgram> start_tray_host() {
  return std::make_unique<zef_test::cDesktopProgram>(
      "trayer",
      std::vector<std::string>{"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "48", "--height",
                               "24", "--SetDockType", "true"},
      zef_journey::tray_host_up);
}

// The top-level windows the window manager shows for the process, with their client
// rectangles, in the manager's order (_NET_CLIENT_LIST and _NET_WM_PID).
struct rProgramWindow {
  tXWindow window = 0;
  rRectI client{};
  int32_t Width() const { return client.x2 - client.x1; }
  int32_t Height() const { return client.y2 - client.y1; }
};
std::vector<rProgramWindow> program_windows(pid_t pid) {
  std::vector<rProgramWindow> found;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return found;
  auto property = [display](Window window, const char* name, Atom type, std::vector<unsigned long>& values) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    values.clear();
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual, &format,
                           &count, &after, &bytes) == Success &&
        bytes && format == 32)
      values.assign(reinterpret_cast<unsigned long*>(bytes), reinterpret_cast<unsigned long*>(bytes) + count);
    if (bytes) XFree(bytes);
  };
  std::vector<unsigned long> clients, owner;
  property(DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, clients);
  for (unsigned long window : clients) {
    property(Window(window), "_NET_WM_PID", XA_CARDINAL, owner);
    if (owner.size() != 1 || pid_t(owner[0]) != pid || !x11_window_viewable(tXWindow(window))) continue;
    rProgramWindow shown{.window = tXWindow(window)};
    if (x11_client_rect(shown.window, shown.client)) found.push_back(shown);
  }
  XCloseDisplay(display);
  return found;
}

// The windows' sizes, for a failure's message.
std::string windows_text(pid_t pid) {
  std::string text;
  for (const rProgramWindow& w : program_windows(pid))
    text += std::to_string(w.Width()) + "x" + std::to_string(w.Height()) + " \"" + x11_window_title(w.window) + "\" ";
  return text;
}

// The first window of the process whose client size passes the test; 0 without one.
rProgramWindow program_window(pid_t pid, const std::function<bool(const rProgramWindow&)>& which) {
  for (const rProgramWindow& w : program_windows(pid))
    if (which(w)) return w;
  return {};
}

// The pointer moved to the point and a button clicked there, as a user's mouse would.
bool click_at(int32_t x, int32_t y, unsigned int button = 1) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// The screen's rectangle written as a picture to look at.
void shot_of(const rRectI& rect, const char* name) {
  std::unique_ptr<cBitmap, rBitmapRelease> shot(x11_grab_rect(rect));
  if (shot) zef_test::save_screenshot(name, shot.get());
}
void screen_shot_of(const char* name) { shot_of({0, 0, 1280, 1024}, name); }

// The times the process's main thread gave the processor up while waiting (it slept until
// something woke it): /proc's voluntary_ctxt_switches of its first task.
int64_t voluntary_switches(pid_t pid) {
  const std::string status = zef_test::read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
  const size_t at = status.find("voluntary_ctxt_switches:");
  if (at == std::string::npos) return -1;
  return std::atoll(status.c_str() + at + std::strlen("voluntary_ctxt_switches:"));
}

bool press_keys(std::initializer_list<rKeyEvent> events) {
  const std::vector<rKeyEvent> list(events);
  return x11_send_key_events(list);
}
bool tap_key(uint8_t key) { return press_keys({{key, true}, {key, false}}); }


// Every window below the root, depth first.
void all_windows(Display* display, Window window, std::vector<Window>& out) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(children[i]);
    all_windows(display, children[i], out);
  }
  if (children) XFree(children);
}

// The tray icon: a small viewable window embedded (XEmbed) below a window of the tray host
// (Qt marks its other windows for XEmbed too).
tXWindow tray_icon() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const Atom xembed = XInternAtom(display, "_XEMBED_INFO", False);
  std::vector<Window> windows;
  all_windows(display, DefaultRootWindow(display), windows);
  tXWindow found = 0;
  for (Window w : windows) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, xembed, 0, 2, False, AnyPropertyType, &type, &format, &items, &left, &data) ==
            Success &&
        type != None) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      XWindowAttributes attributes{};
      if (XQueryTree(display, w, &root, &parent, &children, &count) && parent != root &&
          XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable &&
          attributes.width <= 48 && attributes.height <= 48)
        found = w;
      if (children) XFree(children);
    }
    if (data) XFree(data);
    if (found) break;
  }
  XCloseDisplay(display);
  return found;
}

// Whether the icon's picture shows in the tray: more than a few colours in its window.
bool icon_drawn(tXWindow icon) {
  rRectI rect{};
  if (!icon || !x11_window_rect(icon, rect)) return false;
  std::unique_ptr<cBitmap, rBitmapRelease> pixels(x11_grab_rect(rect));
  if (!pixels) return false;
  std::vector<uint32_t> colours;
  for (int32_t y = 0; y < pixels->Height(); ++y)
    for (int32_t x = 0; x < pixels->Width(); ++x)
      if (std::find(colours.begin(), colours.end(), pixels->GetPixel(x, y)) == colours.end())
        colours.push_back(pixels->GetPixel(x, y));
  return colours.size() > 4;
}

// The composer: a viewable top-level of the program's title, larger than any box.
tXWindow composer_window() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  std::vector<Window> windows;
  all_windows(display, DefaultRootWindow(display), windows);
  XCloseDisplay(display);
  for (Window w : windows) {
    rRectI rect{};
    if (x11_window_viewable(w) && x11_window_title(w).starts_with("Pictavon Free") && x11_window_rect(w, rect) &&
        rect.x2 - rect.x1 > 600)
      return w;
  }
  return 0;
}

void shot(const char* name) {
  std::unique_ptr<cBitmap, rBitmapRelease> screen(x11_grab_rect({0, 0, 1280, 1024}));
  if (screen) zef_test::save_screenshot(name, screen.get());
}

// A click of the pointer's button at the middle of the window.
bool click_window(tXWindow window, unsigned int button) {
  rRectI rect{};
  if (!x11_window_rect(window, rect)) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XTestFakeMotionEvent(display, -1, (rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2, 0);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(display, button, True, 0);
  XTestFakeButtonEvent(display, button, False, 30);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool keys_typed(std::initializer_list<rKeyEvent> events) {
  const std::vector<rKeyEvent> list(events);
  return x11_send_key_events(list);
}

// A peer of another user (as root, uid 65534) sends the message to the copy listening in
// the runtime folder: whether it was refused. Without root there is no other user to be.
bool other_user_refused(const std::string& home, const std::string& runtime, uint32_t message) {
  if (getuid() != 0) return true;
  chmod(home.c_str(), 0711);
  chmod(runtime.c_str(), 0711);
  chmod((runtime + "/" + cnName + ".socket").c_str(), 0777);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(instance_send_message(runtime, cnName, message, 3000) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(runtime.c_str(), 0700);
  zef_test::desktop_settle(300);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(OnX11, TheProgramRunsOnceCapturesOnTheKeyIntoTheComposerAndClosesOnRequest) {
  zef_test::cDesktopProgram trayer("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width",
                                              "48", "--height", "24", "--SetDockType", "true"},
                                   zef_journey::tray_host_up);
  const std::string shots = dir / "shots";
  fs::create_directories(shots);
  const std::string settings_file = tray_settings_written(data, shots);
  auto Listening = [&] { return fs::exists(runtime + "/" + cnName + ".socket"); };
  cProgram first(ZEF_MAIN_PROGRAM);
  ASSERT_TRUE(wait_for([&] { return Listening() || !first.Running(); }, 10000));
  ASSERT_TRUE(first.Running());

  // A second start ends at once, and the first goes on, showing its composer; closed again
  // before the capture, so that it takes no window's place.
  {
    cProgram second(ZEF_MAIN_PROGRAM);
    EXPECT_TRUE(second.Wait(10000));
    EXPECT_EQ(second.ExitCode(), 0);
  }
  EXPECT_TRUE(first.Running());
  ASSERT_TRUE(wait_for([] { return composer_window() != 0; }, 20000));
  ASSERT_TRUE(x11_activate_window(composer_window(), 3000));
  ASSERT_TRUE(keys_typed({{0x12, true}, {0x73, true}, {0x73, false}, {0x12, false}}));  // Alt+F4
  ASSERT_TRUE(wait_for([] { return composer_window() == 0; }, 10000));

  // The capture key puts the active window on a new composer's canvas.
  auto target = std::make_unique<zef_test::cTestWindow>(zef_test::rTestWindowOptions{
      .left = 300, .top = 200, .width = 260, .height = 180, .color = 0x30A050, .title = "Key capture target"});
  ASSERT_TRUE(target->Ready());
  ASSERT_TRUE(x11_activate_window(target->Id(), 2000));
  zef_test::desktop_settle(300);
  const rKeyEvent stroke[] = {{0x10, true}, {0x2C, true}, {0x2C, false}, {0x10, false}};
  ASSERT_TRUE(x11_send_key_events(stroke));
  tXWindow composer = 0;
  ASSERT_TRUE(wait_for(
      [&] {
        const tXWindow active = x11_foreground_window();
        if (active && x11_window_title(active).find("Pictavon") != std::string::npos) composer = active;
        return composer != 0;
      },
      15000));
  // The target's green on the composer's canvas, counted over the composer's frame.
  auto green_pixels = [&] {
    rRectI frame{};
    if (!x11_frame_bounds(x11_window_root(composer), frame)) return -1;
    std::unique_ptr<cBitmap, rBitmapRelease> shot(x11_grab_rect(frame));
    if (!shot) return -1;
    int32_t count = 0;
    for (int32_t y = 0; y < shot->Height(); ++y) {
      for (int32_t x = 0; x < shot->Width(); ++x) {
        const uint32_t c = shot->GetPixel(x, y);
        const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        count += std::abs(r - 0x30) < 12 && std::abs(g - 0xA0) < 12 && std::abs(b - 0x50) < 12;
      }
    }
    return count;
  };
  auto keys = [](std::initializer_list<rKeyEvent> events) {
    const std::vector<rKeyEvent> list(events);
    return x11_send_key_events(list);
  };
  auto tap = [&](uint8_t key) { return keys({{key, true}, {key, false}}); };
  // Only the canvas shows the green from now on.
  target.reset();
  auto screen_shot = [](const char* name) {
    std::unique_ptr<cBitmap, rBitmapRelease> shot(x11_grab_rect({0, 0, 1280, 1024}));
    if (shot) zef_test::save_screenshot(name, shot.get());
  };
  EXPECT_TRUE(wait_for([&] { return green_pixels() > 2000; }, 10000)) << green_pixels();
  screen_shot("composer_capture_x11.png");

  // Ctrl+S asks for a name (the composition has none) in the documents' "Compositions"
  // folder (named after the product: the program lies in a "bin") and writes it.
  fs::create_directories(dir / "home/Pictavon-Free/Compositions");
  auto dialog_up = [] {
    return wait_for([] { return x11_window_title(x11_foreground_window()).find("Screenshot Composition") != std::string::npos; },
                    10000);
  };
  ASSERT_TRUE(keys({{0x11, true}, {'S', true}, {'S', false}, {0x11, false}}));
  ASSERT_TRUE(dialog_up());
  zef_test::desktop_settle(500);
  ASSERT_TRUE(tap('K'));
  zef_test::desktop_settle(300);
  screen_shot("composer_save_dialog_x11.png");
  ASSERT_TRUE(tap(0x0D));
  std::string document;
  ASSERT_TRUE(wait_for(
      [&] {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
          if (entry.path().filename() == "k.Screenshot") document = entry.path().string();
        return !document.empty();
      },
      10000));
  EXPECT_FALSE(fs::exists(document + ".saving"));


  // A peer of another user is refused, and the program goes on.
  if (getuid() == 0) {
    chmod(dir.path().c_str(), 0711);
    chmod(runtime.c_str(), 0711);
    chmod((runtime + "/" + cnName + ".socket").c_str(), 0777);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      _exit(instance_send_message(runtime, cnName, 1123, 3000) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    zef_test::desktop_settle(300);
    EXPECT_TRUE(first.Running());
    chmod(runtime.c_str(), 0700);
  }

  // The close request: the settings are written (the last image among them) and it ends.
  ASSERT_TRUE(instance_send_message(runtime, cnName, 1123, 5000));
  EXPECT_TRUE(first.Wait(10000));
  EXPECT_EQ(first.ExitCode(), 0);
  rCaptureCommons stored;
  ASSERT_TRUE(capture_config_read(stored, zef_test::read_file(settings_file), nullptr, nullptr));
  EXPECT_TRUE(stored.act);
}

}  // namespace

namespace {

constexpr uint8_t cnKeyReturn = 0x0D, cnKeyUp = 0x26, cnKeyDown = 0x28, cnKeyLeft = 0x25, cnKeyRight = 0x27, cnKeyAlt = 0x12,
                  cnKeyF4 = 0x73, cnKeyF1 = 0x70;

// The update question: 520 x 340, as wide again as its buttons and box need.
// "Hide Image Composer" closes the program's windows and leaves the tray icon; a left click
// brings the same work back, again and again. A second start shows a hidden composer and
// ends with 0, the first going on; a peer of another user is refused.
TEST_F(OnX11, TheTrayIconStaysAndASecondStartBringsTheComposerBack) {
  zef_test::cDesktopProgram trayer("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width",
                                              "48", "--height", "24", "--SetDockType", "true"},
                                   zef_journey::tray_host_up);
  if (!trayer.Usable()) GTEST_SKIP() << "trayer is not installed";
  const std::string shots = dir / "shots";
  std::filesystem::create_directories(shots);
  tray_settings_written(data, shots);
  auto Listening = [&] { return std::filesystem::exists(runtime + "/" + cnName + ".socket"); };
  cProgram first(ZEF_MAIN_PROGRAM);
  ASSERT_TRUE(wait_for([&] { return Listening() || !first.Running(); }, 10000));
  ASSERT_TRUE(first.Running());
  tXWindow icon = 0;
  ASSERT_TRUE(wait_for([&] { return (icon = tray_icon()) != 0; }, 10000)) << "the icon is embedded in trayer";

  ASSERT_TRUE(click_window(icon, 1));
  ASSERT_TRUE(wait_for([] { return composer_window() != 0; }, 15000)) << "a left click opens the composer";
  for (int32_t round = 1; round <= 10; ++round) {
    SCOPED_TRACE(round);
    // The tray menu by the keyboard: the last item is "Exit Pictavon", the one above it
    // "Hide Image Composer".
    ASSERT_TRUE(click_window(tray_icon(), 3));
    zef_test::desktop_settle(500);
    if (round == 1) shot("tray_menu_hide_x11.png");
    ASSERT_TRUE(keys_typed({{0x26, true}, {0x26, false}, {0x26, true}, {0x26, false}, {0x0D, true}, {0x0D, false}}));
    ASSERT_TRUE(wait_for([] { return composer_window() == 0; }, 10000)) << "the composer is hidden";
    ASSERT_TRUE(first.Running());
    ASSERT_TRUE(wait_for([&] { return (icon = tray_icon()) != 0 && icon_drawn(icon); }, 3000))
        << "the icon stays in the tray";
    if (round == 1) shot("tray_icon_stays_x11.png");
    ASSERT_TRUE(click_window(icon, 1));
    ASSERT_TRUE(wait_for([] { return composer_window() != 0; }, 15000)) << "a left click brings it back";
  }

  // Hidden again, a second start shows it and ends with 0; the first goes on.
  ASSERT_TRUE(click_window(tray_icon(), 3));
  zef_test::desktop_settle(400);
  ASSERT_TRUE(keys_typed({{0x26, true}, {0x26, false}, {0x26, true}, {0x26, false}, {0x0D, true}, {0x0D, false}}));
  ASSERT_TRUE(wait_for([] { return composer_window() == 0; }, 10000));
  // A peer of another user asking the same is refused: nothing shows.
  EXPECT_TRUE(other_user_refused(dir.path().string(), runtime, 1126));
  EXPECT_EQ(composer_window(), 0u);
  {
    cProgram second(ZEF_MAIN_PROGRAM);
    EXPECT_TRUE(second.Wait(10000));
    EXPECT_EQ(second.ExitCode(), 0);
  }
  EXPECT_TRUE(wait_for([] { return composer_window() != 0; }, 15000)) << "the second start showed it";
  EXPECT_TRUE(first.Running()) << "the first copy goes on";
  zef_test::desktop_settle(1500);
  shot("second_start_shows_composer_x11.png");

  // The composer closed, the capture key takes the active window, and Ctrl+N asks first:
  // the capture is work.
  ASSERT_TRUE(keys_typed({{0x12, true}, {0x73, true}, {0x73, false}, {0x12, false}}));  // Alt+F4
  ASSERT_TRUE(wait_for([] { return composer_window() == 0; }, 10000));
  auto target = std::make_unique<zef_test::cTestWindow>(zef_test::rTestWindowOptions{
      .left = 300, .top = 200, .width = 260, .height = 180, .color = 0x3050A0, .title = "Kept capture"});
  ASSERT_TRUE(target->Ready());
  ASSERT_TRUE(x11_activate_window(target->Id(), 2000));
  zef_test::desktop_settle(300);
  ASSERT_TRUE(keys_typed({{0x10, true}, {0x2C, true}, {0x2C, false}, {0x10, false}}));  // Shift+Print
  ASSERT_TRUE(wait_for([] { return composer_window() != 0; }, 15000)) << "the capture opens the composer";
  target.reset();
  zef_test::desktop_settle(1000);
  ASSERT_TRUE(x11_activate_window(composer_window(), 3000));
  ASSERT_TRUE(keys_typed({{0x11, true}, {'N', true}, {'N', false}, {0x11, false}}));  // Ctrl+N
  // The question: a box of the program's title in front of the composer.
  EXPECT_TRUE(wait_for(
      [] {
        const tXWindow box = x11_foreground_window();
        rRectI rect{};
        return box && box != composer_window() && x11_window_title(box).starts_with("Pictavon Free") &&
               x11_window_rect(box, rect) && rect.x2 - rect.x1 < 600;
      },
      10000))
      << "the capture is not dropped unasked";
  zef_test::desktop_settle(500);
  shot("capture_then_new_asks_x11.png");

  ASSERT_TRUE(instance_send_message(runtime, cnName, 1123, 5000));
  EXPECT_TRUE(first.Wait(10000));
}

bool is_consent(const rProgramWindow& w) { return w.Width() >= 520 && w.Width() < 640 && w.Height() == 340; }
bool is_composer(const rProgramWindow& w) { return w.Width() >= 670 && w.Height() >= 500; }

// A first start in a fresh home, from the build's "bin": the composer with its tiles, one
// update question with its box ticked, no help centre, and nothing named after "bin" nor an
// autostart entry. "No" holds: the next start asks nothing.
TEST_F(OnX11, AFirstStartAsksOnceAndLeavesNoTraceOutsideItsOwnFolders) {
  fs::remove_all(data);  // a home that has never seen the program
  const auto trayer = start_tray_host();
  {
    cProgram first(ZEF_MAIN_PROGRAM);
    ASSERT_TRUE(started_up(first, runtime));
    rProgramWindow question;
    ASSERT_TRUE(wait_for([&] { return (question = program_window(first.Pid(), is_consent)).window != 0; }, 15000))
        << windows_text(first.Pid());
    zef_test::desktop_settle(500);
    rRectI frame{};
    if (x11_frame_bounds(question.window, frame)) shot_of(frame, "first_start_update_question_x11.png");
    // Return presses the focused button: "No Update Checks".
    ASSERT_TRUE(x11_activate_window(question.window, 2000));
    ASSERT_TRUE(tap_key(cnKeyReturn));
    rProgramWindow composer;
    ASSERT_TRUE(wait_for([&] { return (composer = program_window(first.Pid(), is_composer)).window != 0; }, 15000));
    zef_test::desktop_settle(800);
    screen_shot_of("first_start_composer_x11.png");
    // Its File menu, the designer's item enabled as the build has the designer.
    ASSERT_TRUE(click_at(composer.client.x1 + 20, composer.client.y1 + 10));
    zef_test::desktop_settle(600);
    shot_of({composer.client.x1, composer.client.y1, composer.client.x1 + 420, composer.client.y1 + 460},
            "first_start_file_menu_x11.png");
    ASSERT_TRUE(tap_key(0x1B));
    zef_test::desktop_settle(300);
    // The composer and nothing else: no help centre beside it.
    EXPECT_EQ(program_windows(first.Pid()).size(), 1u);
    ASSERT_TRUE(close_request(first, runtime));
  }
  EXPECT_FALSE(fs::exists(dir / "home/bin"));
  EXPECT_FALSE(fs::exists(dir / "share/bin"));
  EXPECT_FALSE(fs::exists(dir / "config/autostart"));
  EXPECT_TRUE(fs::is_directory(data));
  rCaptureCommons stored;
  settings_read(data, stored);
  EXPECT_TRUE(stored.noask_fu) << "the box came ticked";
  EXPECT_FALSE(stored.check_fu);
  EXPECT_FALSE(stored.start_ww);
  EXPECT_FALSE(stored.sshow_hc);

  cProgram second(ZEF_MAIN_PROGRAM);
  ASSERT_TRUE(started_up(second, runtime));
  ASSERT_TRUE(wait_for([&] { return program_window(second.Pid(), is_composer).window != 0; }, 15000));
  zef_test::desktop_settle(500);
  EXPECT_EQ(program_window(second.Pid(), is_consent).window, 0u) << "asked once";
  EXPECT_TRUE(close_request(second, runtime));
}

// The help centre opened from the composer blocks the composer alone: the tray menu opens
// over it, its "Capture Key" modes open from the keyboard, and "Exit Pictavon" ends the
// program.
TEST_F(OnX11, TheTrayMenuWorksOverAnOpenHelpCentre) {
  tray_settings_written(data, dir / "shots", [](rCaptureCommons& s) { s.sshow_ic = true; });
  const auto trayer = start_tray_host();
  ASSERT_TRUE(trayer->Usable()) << "no notification area";
  cProgram program(ZEF_MAIN_PROGRAM);
  ASSERT_TRUE(started_up(program, runtime));
  rProgramWindow composer;
  ASSERT_TRUE(wait_for([&] { return (composer = program_window(program.Pid(), is_composer)).window != 0; }, 15000));
  ASSERT_TRUE(x11_activate_window(composer.window, 2000));
  zef_test::desktop_settle(500);
  ASSERT_TRUE(tap_key(cnKeyF1));
  ASSERT_TRUE(wait_for([&] { return program_windows(program.Pid()).size() == 2; }, 10000)) << "the help centre";
  zef_test::desktop_settle(800);
  screen_shot_of("help_centre_over_composer_x11.png");
  // The tray icon sits in the host's 48 x 24 strip at the top left.
  ASSERT_TRUE(click_at(12, 12, 3));
  zef_test::desktop_settle(800);
  screen_shot_of("tray_menu_over_help_centre_x11.png");
  ASSERT_TRUE(tap_key(cnKeyUp));
  zef_test::desktop_settle(200);
  screen_shot_of("tray_menu_exit_chosen_x11.png");
  // Up twice to "Capture Key", Right opens its modes with the one in use checked; Left
  // closes them again and Down twice comes back to "Exit Pictavon".
  ASSERT_TRUE(tap_key(cnKeyUp));
  ASSERT_TRUE(tap_key(cnKeyUp));
  ASSERT_TRUE(tap_key(cnKeyRight));
  zef_test::desktop_settle(800);
  screen_shot_of("tray_menu_capture_key_x11.png");
  ASSERT_TRUE(tap_key(cnKeyLeft));
  ASSERT_TRUE(tap_key(cnKeyDown));
  ASSERT_TRUE(tap_key(cnKeyDown));
  zef_test::desktop_settle(200);
  ASSERT_TRUE(tap_key(cnKeyReturn));
  EXPECT_TRUE(program.Wait(10000)) << "Exit ended the program";
  EXPECT_EQ(program.ExitCode(), 0);
}

// The composer comes back where the user left it: after four hides and shows and after
// four restarts its client rectangle is the same; a place off every monitor opens on the
// screen.
TEST_F(OnX11, TheComposerKeepsItsPlaceOverRestarts) {
  tray_settings_written(data, dir / "shots", [](rCaptureCommons& s) { s.sshow_ic = true; });
  const auto trayer = start_tray_host();
  ASSERT_TRUE(trayer->Usable()) << "no notification area";
  auto composer_of = [](cProgram& program) {
    rProgramWindow found;
    wait_for([&] { return (found = program_window(program.Pid(), is_composer)).window != 0; }, 15000);
    zef_test::desktop_settle(500);
    if (found.window) x11_client_rect(found.window, found.client);
    return found;
  };
  auto same = [](const rRectI& a, const rRectI& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
  };
  auto text = [](const rRectI& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(r.x2 - r.x1) + "x" +
           std::to_string(r.y2 - r.y1);
  };
  rRectI placed{};
  {
    cProgram program(ZEF_MAIN_PROGRAM);
    ASSERT_TRUE(started_up(program, runtime));
    rProgramWindow composer = composer_of(program);
    ASSERT_NE(composer.window, 0u);
    // Moved and sized as a user would with the window manager.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XMoveResizeWindow(display, Window(composer.window), 180, 120, 900, 700);
    XSync(display, False);
    XCloseDisplay(display);
    zef_test::desktop_settle(800);
    ASSERT_TRUE(x11_client_rect(composer.window, placed));
    ASSERT_EQ(placed.x2 - placed.x1, 900);
    // Four hides and shows: Alt+F4 closes it, a click on the tray icon brings it back.
    for (int32_t cycle = 0; cycle < 4; ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      ASSERT_TRUE(x11_activate_window(composer.window, 2000));
      ASSERT_TRUE(press_keys({{cnKeyAlt, true}, {cnKeyF4, true}, {cnKeyF4, false}, {cnKeyAlt, false}}));
      ASSERT_TRUE(wait_for([&] { return program_window(program.Pid(), is_composer).window == 0; }, 10000));
      ASSERT_TRUE(click_at(12, 12, 1));
      composer = composer_of(program);
      ASSERT_NE(composer.window, 0u);
      EXPECT_TRUE(same(composer.client, placed)) << text(composer.client) << " was " << text(placed);
    }
    ASSERT_TRUE(close_request(program, runtime));
  }
  for (int32_t start = 0; start < 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    cProgram program(ZEF_MAIN_PROGRAM);
    ASSERT_TRUE(started_up(program, runtime));
    const rProgramWindow composer = composer_of(program);
    ASSERT_NE(composer.window, 0u);
    EXPECT_TRUE(same(composer.client, placed)) << text(composer.client) << " was " << text(placed);
    if (start == 3) screen_shot_of("composer_fourth_start_x11.png");
    ASSERT_TRUE(close_request(program, runtime));
  }
  // A place off every monitor (another desktop's layout) opens on this screen.
  rCaptureCommons stored;
  settings_read(data, stored);
  stored.form_comp.x = 5000;
  stored.form_comp.y = 3000;
  zef_test::write_file(data + std::string(cnCaptureConfigName), capture_config_text(stored, nullptr, nullptr));
  cProgram program(ZEF_MAIN_PROGRAM);
  ASSERT_TRUE(started_up(program, runtime));
  const rProgramWindow composer = composer_of(program);
  ASSERT_NE(composer.window, 0u);
  EXPECT_GE(composer.client.x1, 0);
  EXPECT_GE(composer.client.y1, 0);
  EXPECT_LE(composer.client.x2, 1280);
  EXPECT_LE(composer.client.y2, 1024);
  EXPECT_TRUE(close_request(program, runtime));
}

// With the composer closed the program sleeps: its main thread is woken at most ten times in
// ten seconds. The capture key, a tray click and the close request are each served after.
TEST_F(OnX11, TheIdleProgramSleepsAndStillServesItsRequests) {
  tray_settings_written(data, dir / "shots");
  const auto trayer = start_tray_host();
  ASSERT_TRUE(trayer->Usable()) << "no notification area";
  cProgram program(ZEF_MAIN_PROGRAM);
  ASSERT_TRUE(started_up(program, runtime));
  zef_test::desktop_settle(1500);
  ASSERT_TRUE(program_windows(program.Pid()).empty());
  const int64_t before = voluntary_switches(program.Pid());
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const int64_t woken = voluntary_switches(program.Pid()) - before;
  std::printf("idle wake-ups of the main thread in 10 s: %lld\n", static_cast<long long>(woken));
  EXPECT_LE(woken, 10);

  // The capture key: the active window goes into a new composer.
  auto target = std::make_unique<zef_test::cTestWindow>(zef_test::rTestWindowOptions{
      .left = 300, .top = 200, .width = 260, .height = 180, .color = 0x3050A0, .title = "Idle key target"});
  ASSERT_TRUE(target->Ready());
  ASSERT_TRUE(x11_activate_window(target->Id(), 2000));
  zef_test::desktop_settle(300);
  ASSERT_TRUE(press_keys({{0x10, true}, {0x2C, true}, {0x2C, false}, {0x10, false}}));
  rProgramWindow composer;
  ASSERT_TRUE(wait_for([&] { return (composer = program_window(program.Pid(), is_composer)).window != 0; }, 15000));
  target.reset();
  // Closed, then a tray click brings it back.
  zef_test::desktop_settle(500);
  ASSERT_TRUE(x11_activate_window(composer.window, 2000));
  ASSERT_TRUE(press_keys({{cnKeyAlt, true}, {cnKeyF4, true}, {cnKeyF4, false}, {cnKeyAlt, false}}));
  ASSERT_TRUE(wait_for([&] { return program_windows(program.Pid()).empty(); }, 10000));
  ASSERT_TRUE(click_at(12, 12, 1));
  EXPECT_TRUE(wait_for([&] { return program_window(program.Pid(), is_composer).window != 0; }, 15000));
  EXPECT_TRUE(close_request(program, runtime));
}

}  // namespace
