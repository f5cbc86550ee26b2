// The tools designer as a user runs it, on a real X display with a window manager: started
// from the build with the environment of a fresh home, a second start that ends at once,
// the window moved and resized with the mouse and closed with Alt+F4, and a new start that
// brings it back where it was left, with the settings file holding the new placement.
// Qt's headers before X11's, whose macros (Status, CursorShape) meet Qt's names.
#include "tests/controls/qln_test_x11.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "framework/raster/zef_bitmaps.h"
#include "platform/zef_platform_x11.h"
#include "tests/capture/screen/zef_test_desktop.h"
#include "tests/programs/zef_test_program.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using zef_test::cProgram;
using zef_test::wait_for;

constexpr const char* cnCaption = "Pictavon Tools Designer 1.10";

// The designer's window when it is the active one; 0 otherwise.
tXWindow active_designer() {
  const tXWindow active = x11_foreground_window();
  return active && x11_window_title(active) == cnCaption ? active : 0;
}

rRectI frame_of(tXWindow window) {
  rRectI frame{};
  x11_frame_bounds(x11_window_root(window), frame);
  return frame;
}

bool same_frame(const rRectI& a, const rRectI& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

std::string frame_text(const rRectI& r) {
  return std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(r.x2 - r.x1) + "x" +
         std::to_string(r.y2 - r.y1);
}

void shoot(const rRectI& frame, const char* name) {
  std::unique_ptr<cBitmap, rBitmapRelease> shot(
      x11_grab_rect({frame.y1 - 10, frame.x1 - 10, frame.x2 + 10, frame.y2 + 10}));
  if (shot) zef_test::save_screenshot(name, shot.get());
}

// Drags with the left button from one point to another in steps, as a hand does.
void drag(qln_test::cX11Input& input, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  input.MoveTo(x1, y1);
  zef_test::desktop_settle(150);
  input.Press();
  zef_test::desktop_settle(150);
  for (int step = 1; step <= 10; ++step) {
    input.MoveTo(x1 + (x2 - x1) * step / 10, y1 + (y2 - y1) * step / 10);
    zef_test::desktop_settle(30);
  }
  zef_test::desktop_settle(150);
  input.Release();
  zef_test::desktop_settle(300);
}

TEST_F(OnX11, TheDesignerRunsOnceAndComesBackWhereItWasLeft) {
  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());
  const std::string settings_file = data + std::string(cnAppCommonsFileName);
  auto Locked = [&] { return fs::exists(runtime + "/" + cnDesignerInstanceName + ".lock"); };

  auto first = std::make_unique<cProgram>(ZEF_DESIGNER_PROGRAM);
  tXWindow window = 0;
  ASSERT_TRUE(wait_for([&] { return (window = active_designer()) != 0 || !first->Running(); }, 15000));
  ASSERT_TRUE(first->Running());
  EXPECT_TRUE(Locked());
  zef_test::desktop_settle(500);
  const rRectI started = frame_of(window);
  shoot(started, "designer_started_x11.png");

  // A second start ends at once, without a window, and the first goes on untouched.
  {
    cProgram second(ZEF_DESIGNER_PROGRAM);
    EXPECT_TRUE(second.Wait(10000));
    EXPECT_EQ(second.ExitCode(), 0);
  }
  zef_test::desktop_settle(300);
  EXPECT_TRUE(first->Running());
  EXPECT_EQ(active_designer(), window);
  EXPECT_TRUE(same_frame(frame_of(window), started)) << frame_text(frame_of(window));

  // Moved by its title bar, then resized by its bottom right corner.
  drag(input, (started.x1 + started.x2) / 2, started.y1 + 8, (started.x1 + started.x2) / 2 - 140,
       started.y1 + 8 - 60);
  rRectI moved{};
  ASSERT_TRUE(wait_for(
      [&] {
        moved = frame_of(window);
        return moved.x1 != started.x1 && moved.y1 != started.y1;
      },
      5000))
      << frame_text(frame_of(window));
  EXPECT_EQ(moved.x2 - moved.x1, started.x2 - started.x1) << "moving keeps the size";
  drag(input, moved.x2 - 2, moved.y2 - 2, moved.x2 - 2 + 90, moved.y2 - 2 + 50);
  rRectI left{};
  ASSERT_TRUE(wait_for(
      [&] {
        left = frame_of(window);
        return left.x2 - left.x1 != moved.x2 - moved.x1 && left.y2 - left.y1 != moved.y2 - moved.y1;
      },
      5000))
      << frame_text(frame_of(window));
  EXPECT_EQ(left.x1, moved.x1) << "resizing keeps the place";
  EXPECT_EQ(left.y1, moved.y1);
  shoot(left, "designer_moved_x11.png");

  // Alt+F4 closes it, and the program ends.
  ASSERT_TRUE(x11_activate_window(window, 2000));
  ASSERT_TRUE(input.Chord({"Alt_L", "F4"}));
  EXPECT_TRUE(first->Wait(10000));
  EXPECT_EQ(first->ExitCode(), 0);
  first.reset();

  // The settings file holds the placement the window was left at.
  rAppCommons stored;
  ASSERT_TRUE(app_commons_read(stored, zef_test::read_file(settings_file), nullptr, nullptr));
  EXPECT_FALSE(stored.form_main.max);
  EXPECT_EQ(int32_t{stored.form_main.x}, left.x1);
  EXPECT_EQ(int32_t{stored.form_main.y}, left.y1);
  EXPECT_EQ(int32_t{stored.form_main.w}, left.x2 - left.x1);
  EXPECT_EQ(int32_t{stored.form_main.h}, left.y2 - left.y1);

  // A new start brings the window back in place.
  cProgram again(ZEF_DESIGNER_PROGRAM);
  ASSERT_TRUE(wait_for([&] { return (window = active_designer()) != 0 || !again.Running(); }, 15000));
  rRectI back{};
  EXPECT_TRUE(wait_for(
      [&] {
        back = frame_of(window);
        return same_frame(back, left);
      },
      5000))
      << frame_text(back) << " against " << frame_text(left);
  shoot(back, "designer_restarted_x11.png");
  ASSERT_TRUE(x11_activate_window(window, 2000));
  ASSERT_TRUE(input.Chord({"Alt_L", "F4"}));
  EXPECT_TRUE(again.Wait(10000));
  EXPECT_EQ(again.ExitCode(), 0);
}

// The build's desktop entry validates and starts the designer.
TEST(DesignerDesktopEntry, TheBuildsEntryValidatesAndStartsTheDesigner) {
  const std::string entry = ZEF_DESIGNER_DESKTOP_ENTRY;
  const std::string text = zef_test::read_file(entry);
  EXPECT_NE(text.find(std::string("Exec=\"") + ZEF_DESIGNER_PROGRAM + "\""), std::string::npos);
  EXPECT_NE(text.find("Name=Pictavon Tools Designer\n"), std::string::npos);
  const std::string command = "desktop-file-validate '" + entry + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
