// The main program as a user runs it, on a real X display with a window manager and a
// notification-area host (the journeys' trayer and its check): started from the build, a second start, the capture key through
// XTest putting the active window on the composer's canvas, Ctrl+S there, the close request and a peer of another user.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
// opened at start; images saved on the key go to shots. Answers the file's name.
std::string tray_settings_written(const std::string& data, const std::string& shots) {
  const std::string settings_file = data + std::string(cnCaptureConfigName);
  rCaptureCommons settings;
  quellon_journey::quiet_start_settings(settings);
  settings.savebm.inc_dpath = shots;
  settings.savebm.inc_bsfnm = "key";
  zef_test::write_file(settings_file, capture_config_text(settings, nullptr, nullptr));
  return settings_file;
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

  // A second start ends at once, and the first goes on.
  {
    cProgram second(ZEF_MAIN_PROGRAM);
    EXPECT_TRUE(second.Wait(10000));
    EXPECT_EQ(second.ExitCode(), 0);
  }
  EXPECT_TRUE(first.Running());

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
  // folder (the program folder's name, "bin", names the documents folder) and writes it.
  fs::create_directories(dir / "home/bin/Compositions");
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
