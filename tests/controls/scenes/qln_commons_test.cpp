/*
 * Checks where windows and dialogs open and which events a key stroke is made of. The functions
 * ending in _in take a monitor layout, so tables of cases run them on invented desktops and
 * compare exact numbers; their counterparts run on real Qt windows and the primary screen. The
 * later tests touch state of the whole process, such as the DISPLAY variable and the main window,
 * and leave it as they found it. A running QApplication is needed.
 */
#include "controls/scenes/qln_commons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "controls/scenes/qln_shell.h"
#include "support/zef_test.h"
#include "tests/controls/qln_test_windows.h"

namespace {

// One 1920 x 1080 monitor.
rMonitorLayout one_monitor() { return {{{0, 0, 1920, 1080}}, 1920, 1080}; }

// The primary 1920 x 1080, a 1280 x 1024 monitor to its right and one to its left.
rMonitorLayout three_monitors() {
  // The side monitors are 56 pixels shorter than the primary, so a point such as 2000, 1050 lies
  // within the desktop's width and yet on no monitor. The left one has negative coordinates.
  return {{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {-1280, 0, 1280, 1024}}, 1920, 1080};
}

}  // namespace

TEST(Monitors, ThePointsMonitorOrTheScreen) {
  struct rCase {
    const char* name;
    rScreenPoint point;
    bool found;
    rScreenRect area;
    rScreenPoint relative;
  };
  // A point found on a monitor comes back relative to its corner: 2000 - 1920 = 80, and -10 + 1280
  // = 1270. The right edge lies outside, so 1920 belongs to the next monitor. A point on none
  // stays as given and the area is the primary screen.
  const rCase cases[] = {
      {"primary", {100, 50}, true, {0, 0, 1920, 1080}, {100, 50}},
      {"right of it", {2000, 10}, true, {1920, 0, 1280, 1024}, {80, 10}},
      {"left of it", {-10, 10}, true, {-1280, 0, 1280, 1024}, {1270, 10}},
      {"the right edge belongs to the next", {1920, 0}, true, {1920, 0, 1280, 1024}, {0, 0}},
      {"below the narrower monitor", {2000, 1050}, false, {0, 0, 1920, 1080}, {2000, 1050}},
      {"nowhere", {-5000, -5000}, false, {0, 0, 1920, 1080}, {-5000, -5000}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rScreenPoint point = c.point;
    rScreenRect area;
    EXPECT_EQ(monitor_at_point_in(three_monitors(), point, area), c.found);
    EXPECT_EQ(area.left, c.area.left);
    EXPECT_EQ(area.top, c.area.top);
    EXPECT_EQ(area.width, c.area.width);
    EXPECT_EQ(area.height, c.area.height);
    EXPECT_EQ(point.x, c.relative.x);
    EXPECT_EQ(point.y, c.relative.y);
  }
  const rMonitorLayout desktop = monitors_current();
  ASSERT_FALSE(desktop.monitors.empty());
  EXPECT_EQ(desktop.screen_width, QGuiApplication::primaryScreen()->geometry().width());
}

TEST(WindowPlacement, MoveOnscreen) {
  struct rCase {
    const char* name;
    bool three;
    int32_t width, height, left, top;
    int32_t x, y;
  };
  // A window stays 10 pixels clear of the right edge and 35 of the bottom: 1920 - 10 - 400 = 1510
  // and 1080 - 35 - 300 = 745. The lower limit of 1 wins over these, so a window 2000 wide, whose
  // right limit would be -90, lands on 1. Left and top of -1 ask for the middle, (1920 - 400) / 2
  // = 760.
  const rCase cases[] = {
      {"centred", false, 400, 300, -1, -1, 760, 390},
      {"inside", false, 400, 300, 100, 200, 100, 200},
      {"10 px from the right edge", false, 400, 300, 1600, 100, 1510, 100},
      {"35 px above the bottom", false, 400, 300, 100, 900, 100, 745},
      {"left and top 0 become 1", false, 400, 300, 0, 0, 1, 1},
      {"larger than the screen", false, 2000, 1200, 50, 50, 1, 1},
      {"on the right monitor", true, 400, 300, 3000, 100, 2790, 100},
      {"on the right monitor's bottom", true, 400, 300, 2000, 900, 2000, 689},
      // The rule keeps a window at least 1 from the desktop's origin: on the monitor to
      // the left of the primary one it lands on the primary's left edge.
      {"on the left monitor", true, 400, 300, -1000, 100, 1, 100},
      {"centred ignores the monitors", true, 400, 300, -1, -1, 760, 390},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rScreenPoint place =
        window_move_onscreen_in(c.three ? three_monitors() : one_monitor(), c.width, c.height, c.left, c.top);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
  }
}

TEST(WindowPlacement, PlaceRelative) {
  const rScreenRect owner{100, 100, 500, 400};
  const rScreenRect window{7, 9, 200, 100};
  struct rCase {
    const char* name;
    int32_t mode;
    bool with_owner;
    rScreenRect window;
    int32_t x, y;
  };
  // Corner modes keep 20 pixels from the owner's edges: 100 + 20 = 120 on the near side, 100 + 500
  // - 200 - 20 = 380 on the far one. Modes 0 and 7 leave the window where it is. A window 1 wider
  // than its owner gives -1 / 2, which C++ cuts to 0, so it stays at 100. Without an owner the
  // window's monitor stands in, or the screen when the window is on none.
  const rCase cases[] = {
      {"centre", PLACE_CENTER, true, window, 250, 250},
      {"bottom left", PLACE_BOTTOM_LEFT, true, window, 120, 380},
      {"top left", PLACE_TOP_LEFT, true, window, 120, 120},
      {"bottom right", PLACE_BOTTOM_RIGHT, true, window, 380, 380},
      {"top right", PLACE_TOP_RIGHT, true, window, 380, 120},
      {"mode 0", 0, true, window, 7, 9},
      {"mode 7", 7, true, window, 7, 9},
      {"halves toward zero", PLACE_CENTER, true, {0, 0, 501, 401}, 100, 100},
      {"no owner: the window's monitor", PLACE_CENTER, false, {2000, 50, 200, 100}, 1920 + 540, 462},
      {"no owner, off every monitor: the screen", PLACE_TOP_LEFT, false, {2000, 1050, 200, 100}, 20, 20},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rScreenPoint place = window_place_relative_in(three_monitors(), c.window, c.with_owner ? &owner : nullptr, c.mode);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
  }
}

// A window that names no place: over a shown owner larger than it, else in the middle of the
// monitor under the pointer; never at the screen's corner.
TEST(WindowPlacement, DefaultPlaceOverTheOwnerOrWhereThePointerIs) {
  const rScreenRect box{0, 0, 400, 200};
  struct rCase {
    const char* name;
    bool with_owner;
    rScreenRect owner;
    rScreenPoint pointer;
    int32_t x, y;
  };
  // The owner must be larger than the box: an equal width of 400 sends the window to the pointer's
  // monitor, where (1920 - 400) / 2 = 760. Over an owner it is centred and then kept 10 pixels
  // from the right edge: 1500 + 50 = 1550 becomes 1510.
  const rCase cases[] = {
      {"no owner, pointer on the primary", false, {}, {100, 100}, 760, 440},
      {"no owner, pointer on the right monitor", false, {}, {2500, 900}, 1920 + 440, 412},
      {"no owner, pointer on the left monitor", false, {}, {-5, 3}, -1280 + 440, 412},
      {"no owner, pointer off every monitor: the screen", false, {}, {5000, 5000}, 760, 440},
      {"the invisible 10 x 10 owner: the pointer's monitor", true, {0, 0, 10, 10}, {2500, 900}, 1920 + 440, 412},
      {"an owner as wide but lower than the box: the pointer's monitor", true, {100, 100, 400, 600}, {50, 50}, 760, 440},
      {"a shown owner larger than the box", true, {100, 100, 800, 600}, {2500, 900}, 300, 300},
      {"an owner near the right edge: kept on the monitor", true, {1500, 100, 500, 300}, {0, 0}, 1510, 150},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rScreenPoint place = window_place_default_in(three_monitors(), box, c.with_owner ? &c.owner : nullptr, c.pointer);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
  }
}

TEST(WindowPlacement, SizeOnscreen) {
  struct rCase {
    const char* name;
    rScreenRect window;
    int32_t width, height;
    int32_t expected_width, expected_height;
  };
  // -1 keeps the window's own width or height. The limits are the monitor's size less 10 and 35,
  // so 1280 x 1024 gives 1270 x 989. A corner of -500, -20 is taken as 0, 0, so that row gets the
  // primary's limit of 1910 and not the left monitor's 1270.
  const rCase cases[] = {
      {"kept", {10, 10, 400, 300}, -1, -1, 400, 300},
      {"shrunk to the monitor less 10 x 35", {10, 10, 2000, 1200}, -1, -1, 1910, 1045},
      {"asked sizes are limited too", {10, 10, 400, 300}, 5000, 200, 1910, 200},
      {"on the right monitor", {2000, 10, 400, 300}, 3000, 3000, 1270, 989},
      {"a negative corner counts as 0", {-500, -20, 400, 300}, 3000, -1, 1910, 300},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rScreenRect size = window_size_onscreen_in(three_monitors(), c.window, c.width, c.height);
    EXPECT_EQ(size.width, c.expected_width);
    EXPECT_EQ(size.height, c.expected_height);
  }
}

// A stored place comes back with its client size and its frame's corner, on the monitor
// that holds most of it; what cannot be shown opens at the designed size in the middle.
TEST(WindowPlacement, RestoreStoredPlace) {
  // The frame is the stored outer size less the client size, so on the right monitor a client
  // shrinks to 1280 - 10 = 1270 and 1024 - 30 = 994. A frame from 1800 to 2610 has 690 of its 810
  // pixels on that monitor and moves to 1920. The fallback centres the designed client with the
  // frame, (1920 - 610) / 2 = 655, but without one when no usable client size is stored: (1920 -
  // 600) / 2 = 660.
  struct rCase {
    const char* name;
    rStoredPlace stored;
    int32_t left, top, width, height;
    // Stays true when the place was moved or shrunk to fit; false means the designed size was
    // used.
    bool stored_used;
  };
  // Frames of 10 x 30 around the client; the designed client is 600 x 400.
  const rCase cases[] = {
      {"as stored", {100, 50, 810, 530, 800, 500}, 100, 50, 800, 500, true},
      {"on the left monitor", {-1200, 100, 610, 430, 600, 400}, -1200, 100, 600, 400, true},
      {"mostly on the right monitor", {1800, 100, 810, 530, 800, 500}, 1920, 100, 800, 500, true},
      {"title bar above the screen", {100, -20, 810, 530, 800, 500}, 100, 0, 800, 500, true},
      {"below the bottom edge", {100, 900, 810, 530, 800, 500}, 100, 550, 800, 500, true},
      {"larger than its monitor", {1950, 0, 2010, 1230, 2000, 1200}, 1920, 0, 1270, 994, true},
      {"off every monitor", {5000, 3000, 810, 530, 800, 500}, 655, 325, 600, 400, false},
      {"client below 1 pixel", {100, 50, 10, 30, 0, 0}, 660, 340, 600, 400, false},
      {"unset", {}, 660, 340, 600, 400, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rRestoredPlace place = window_restore_in(three_monitors(), c.stored, 600, 400);
    EXPECT_EQ(place.left, c.left);
    EXPECT_EQ(place.top, c.top);
    EXPECT_EQ(place.client_width, c.width);
    EXPECT_EQ(place.client_height, c.height);
    EXPECT_EQ(place.stored, c.stored_used);
  }
}

TEST(WindowPlacement, WindowsOnTheDesktop) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget owner;
  owner.setGeometry(20, 30, 300, 200);
  QWidget window;
  window.resize(100, 60);
  window_move_onscreen(&window, -1, -1);
  EXPECT_EQ(window.pos(), QPoint((screen.width() - 100) / 2, (screen.height() - 60) / 2));
  // The owner's corner at 20, 30 and the inset of 20 give 40, 50; mode 0 then changes nothing.
  window_place_relative(&window, &owner, PLACE_TOP_LEFT);
  EXPECT_EQ(window.pos(), QPoint(40, 50));
  window_place_relative(&window, &owner, 0);
  EXPECT_EQ(window.pos(), QPoint(40, 50));
  window_size_onscreen(&window, 100000, -1);
  EXPECT_EQ(window.width(), screen.width() - 10);
  EXPECT_EQ(window.height(), 60);
  window_move_onscreen(nullptr, 0, 0);
  window_place_relative(nullptr, &owner, PLACE_CENTER);
}

TEST(KeyStroke, ModifiersGoDownCtrlShiftAltAndUpInReverse) {
  struct rCase {
    const char* name;
    uint8_t shift;
    std::vector<std::pair<uint8_t, bool>> events;
  };
  const uint8_t F9 = 0x78;
  // In the pairs true is down and false is up. The releases mirror the presses, so with Ctrl and
  // Shift 0x11 goes down first and comes up last.
  const rCase cases[] = {
      {"none", 0, {{F9, true}, {F9, false}}},
      {"Shift", KEY_SHIFT, {{0x10, true}, {F9, true}, {F9, false}, {0x10, false}}},
      {"Alt", KEY_ALT, {{0x12, true}, {F9, true}, {F9, false}, {0x12, false}}},
      {"Ctrl and Shift",
       KEY_CTRL | KEY_SHIFT,
       {{0x11, true}, {0x10, true}, {F9, true}, {F9, false}, {0x10, false}, {0x11, false}}},
      {"all three",
       KEY_CTRL | KEY_SHIFT | KEY_ALT,
       {{0x11, true}, {0x10, true}, {0x12, true}, {F9, true}, {F9, false}, {0x12, false}, {0x10, false}, {0x11, false}}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<rKeyEvent> events = key_stroke_events(F9, c.shift);
    ASSERT_EQ(events.size(), c.events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].virtual_key, c.events[i].first) << i;
      EXPECT_EQ(events[i].down, c.events[i].second) << i;
    }
  }
}

TEST(KeyStroke, VirtualKeysHaveXSymbols) {
  struct rCase {
    uint8_t key;
    uint32_t keysym;
  };
  // Letters give the symbol of the small letter, 0x41 to 0x61. Function keys keep their distance
  // from the first: 0x78 is 8 above 0x70, and 0xFFBE + 8 = 0xFFC6. A key without a symbol gives 0.
  const rCase cases[] = {{'A', 0x61}, {'Z', 0x7A}, {'5', 0x35}, {0x70, 0xFFBE}, {0x78, 0xFFC6},
                         {0x87, 0xFFD5}, {0x11, 0xFFE3}, {0x10, 0xFFE1}, {0x12, 0xFFE9}, {0x2C, 0xFF61},
                         {0x60, 0xFFB0}, {0x0D, 0xFF0D}, {0x00, 0},      {0xFF, 0}};
  for (const rCase& c : cases) EXPECT_EQ(x11_keysym_from_virtual_key(c.key), c.keysym) << int(c.key);
  // Without a display nothing can be sent.
  const char* display = std::getenv("DISPLAY");
  // Copied because unsetenv may invalidate the pointer getenv gave; the value is put back at the
  // end for whatever runs next.
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(send_key_stroke(0x78, KEY_CTRL, false));
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(HelpWindow, PlacementAndNoViewer) {
  // The window is centred: (1920 - 700) / 2 = 610 and (1080 - 720) / 2 = 180.
  const rScreenRect rect = help_window_rect(1920, 1080);
  EXPECT_EQ(rect.width, 700);
  EXPECT_EQ(rect.height, 720);
  EXPECT_EQ(rect.left, 610);
  EXPECT_EQ(rect.top, 180);
  EXPECT_EQ(gHelpWindowType, "quellon-help");
  std::string suffix = "stale";
  help_window_register(suffix);
  EXPECT_EQ(suffix, "");
  EXPECT_FALSE(gHelpWindowRegistered);
}

using qln_test::answer_folder_dialog;

TEST(FolderDialog, ChosenCancelledOrRejectedFromOutside) {
  zef_test::TempDir temp;
  const std::string start = temp / "start";
  std::filesystem::create_directory(start);
  std::filesystem::create_directory(temp / "chosen");

  std::string folder = "stale";
  QString title, directory;
  bool read_only = false;
  // The answer must be set up before browse_for_folder, which returns only once the dialog is
  // done. This one notes what it sees and then cancels.
  answer_folder_dialog([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    directory = dialog->directory().absolutePath();
    read_only = dialog->testOption(QFileDialog::ReadOnly);
    dialog->reject();
  });
  // The title comes in as code page bytes, where 0xE9 is one letter, and must show as that letter,
  // C3 A9 in UTF-8. Cancelling empties the folder and does not keep the old text.
  browse_for_folder("Choose \xE9", start, false, folder);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(title, QString::fromUtf8("Choose \xC3\xA9"));
  EXPECT_EQ(directory, QFile::decodeName(start.c_str()));
  EXPECT_TRUE(read_only) << "no new-folder button";
  EXPECT_EQ(gFolderDialogWindow, nullptr);

  answer_folder_dialog([&](QFileDialog* dialog) {
    read_only = dialog->testOption(QFileDialog::ReadOnly);
    dialog->setDirectory(QFile::decodeName((temp / "chosen").c_str()));
    const QString chosen = QFile::decodeName((temp / "chosen").c_str());
    dialog->selectFile(chosen);
    // The dialog's folder model fills on its own thread: the choice stands once it shows.
    for (int i = 0; i < 200 && dialog->selectedFiles().value(0) != chosen; ++i) {
      // Selects again after each round of events, because a selection made before the model knows
      // the folder may not hold. 200 rounds of up to 10 ms end the wait after about 2 seconds.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      dialog->selectFile(chosen);
    }
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
  });
  browse_for_folder("Choose", start, true, folder);
  EXPECT_FALSE(read_only);
  EXPECT_EQ(folder, temp / "chosen");
}

TEST(Shell, ForegroundAndMainWindow) {
  EXPECT_FALSE(gAppClosing.load());
  EXPECT_EQ(main_window(), nullptr);
  {
    QWidget window;
    // The window is destroyed at the end of this block while it is still the main one;
    // main_window() must then give null and not a dangling pointer.
    main_window_set(&window);
    EXPECT_EQ(main_window(), &window);
    window.showMinimized();
    force_foreground_window(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(main_window(), nullptr) << "gone with the window";
  force_foreground_window(nullptr);
}

// A file dialog never starts in the working folder (the program's): a missing start folder
// gives way to its nearest existing parent, nothing usable to the home folder.
TEST(FileDialogStart, TheNearestExistingFolderNeverTheWorkingOne) {
  zef_test::TempDir dir;
  const std::string root = dir.path().string();
  std::filesystem::create_directories(dir.path() / "data");
  const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
  struct rCase {
    const char* name;
    std::string start, want;
  };
  // Of data/a/b/c the levels c, b and a are missing, so data is wanted, without a trailing slash.
  // A relative path is not looked up against the working folder and ends at home like the empty
  // one.
  const rCase cases[] = {
      {"an existing folder", root + "/data", root + "/data"},
      {"a fresh data folder without its Images", root + "/data/Images/", root + "/data"},
      {"several levels missing", root + "/data/a/b/c", root + "/data"},
      {"empty", "", home},
      {"relative, which would be the working folder", "Images/", home},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file_dialog_start_folder(c.start), c.want);
  }
  // A save's proposed name stays, in the nearest existing folder.
  EXPECT_EQ(file_dialog_start_file(root + "/data/missing/out.grd"), root + "/data/out.grd");
  EXPECT_EQ(file_dialog_start_file(root + "/data/out.grd"), root + "/data/out.grd");
}
