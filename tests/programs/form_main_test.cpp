#include "programs/Quellon-Pictavon/form_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/screen/com_capture_requests.h"
#include "capture/screen/com_interactive_capture.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_canvas.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_menus.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/system/zef_platform_file.h"
#include "online/send/form_send_ftp.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_versions.h"
#include "programs/Quellon-Pictavon/com_main_calls.h"
#include "tests/controls/qln_test_menus.h"
#include "tests/controls/qln_test_print.h"
#include "tests/controls/qln_test_scroll.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_servers.h"

namespace {

namespace fs = std::filesystem;

// A user of our own in a temporary folder, a fresh settings record and fakes for the
// composer and the key grab.
class TrayWindow : public ::testing::Test {
protected:
  void SetUp() override {
    env.SetUserFolders(dir.path().string());
    installs_settle(dir / "inst/Free/prog");
    capture_commons_unit_start();
    commons = gCaptureCommons;
    capture_requests_reset();
    gOverlayWindow = 0;
    calls.composer_open = [this] { return composer; };
    calls.release_composer = [this] {
      ++released;
      composer = false;
    };
    calls.sync_capture_mode_menu = [this] { ++synced; };
    calls.save_profiles = [this] { ++profiles_saved; };
    calls.confirm_save_changes = [this](QWidget*, const std::string&) { return stop_on_exit; };
    keys.register_key = [this](const rHotKeySpec& key) {
      grabs.push_back(key);
      return grab_succeeds;
    };
    keys.unregister_key = [this] { ++ungrabs; };
  }
  void TearDown() override {
    form.reset();
    gOverlayWindow = 0;
    capture_requests_reset();
    capture_commons_unit_end();
    installs_settle("");
  }
  // The settings file the form reads at start, with the keys given.
  void WriteSettings(const std::function<void(rCaptureCommons&)>& change) {
    rCaptureCommons stored;
    change(stored);
    const std::string file = data_folder() + std::string(cnCaptureConfigName);
    zef_test::write_file(file, capture_config_text(stored, nullptr, nullptr));
  }
  void Make() { form = std::make_unique<TForm1>(calls, seams, keys); }
  // The visible items of the tray menu, by their captions.
  std::vector<std::string> VisibleItems() {
    std::vector<std::string> items;
    for (QAction* action : form->Menu().menu->actions()) {
      if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty())
        items.push_back(action->text().toStdString());
    }
    return items;
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  rCaptureCommons* commons = nullptr;
  rCaptureCalls calls;
  rTraySeams seams;
  rKeySeams keys;
  std::unique_ptr<TForm1> form;
  bool composer = false;
  int32_t released = 0, synced = 0, profiles_saved = 0, ungrabs = 0;
  bool stop_on_exit = false;
  bool grab_succeeds = true;
  std::vector<rHotKeySpec> grabs;
};

TEST_F(TrayWindow, RightClickMenuByOverlayAndComposer) {
  struct rCase {
    const char* name;
    bool overlay;
    bool composer;
    int32_t busy;
    std::string composer_item;  // "" when hidden
    bool is_default;
  };
  const std::vector<rCase> cases = {
      {"plain", false, false, 0, "Show Image Composer", true},
      {"composer open", false, true, 0, "Hide Image Composer", false},
      {"modal window open", false, false, 1, "", false},
      {"modal window over the composer", false, true, 1, "Hide Image Composer", false},
      {"overlay up", true, false, 0, "Cancel Interactive Capture", false},
      {"overlay up over the composer", true, true, 0, "Cancel Interactive Capture", false},
  };
  Make();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gOverlayWindow = c.overlay ? 99 : 0;
    composer = c.composer;
    gShellBusy = c.busy;
    form->PrepareMenu();
    const std::vector<std::string> items = VisibleItems();
    QAction* item = form->Menu().menuImageComposer;
    EXPECT_EQ(item->isVisible() ? item->text().toStdString() : std::string(), c.composer_item);
    EXPECT_EQ(form->Menu().menu->defaultAction() == item, c.is_default);
    if (c.overlay) {
      EXPECT_EQ(items, std::vector<std::string>{"Cancel Interactive Capture"});
    } else {
      std::vector<std::string> expected = {"Window", "Window or Object", "Transparent Window with Shadow",
                                           "Current Monitor (by Mouse Cursor)", "All Monitors", "Capture Key"};
      if (!c.composer_item.empty()) expected.push_back(c.composer_item);
      expected.push_back("Exit Pictavon");
      EXPECT_EQ(items, expected);
    }
    gShellBusy = 0;
  }
}

TEST_F(TrayWindow, ClicksWhileTheOverlayIsUp) {
  Make();
  gOverlayWindow = 99;
  form->TrayLeftClick();
  EXPECT_FALSE(gOpenComposerRequest);
  // The one item cancels the overlay (none runs here) and opens nothing.
  form->menuImageComposerClick();
  EXPECT_FALSE(gOpenComposerRequest);
  EXPECT_EQ(released, 0);
  gOverlayWindow = 0;
  form->TrayLeftClick();
  EXPECT_TRUE(gOpenComposerRequest);
}

TEST_F(TrayWindow, ComposerItemShowsOrHides) {
  Make();
  form->menuImageComposerClick();
  EXPECT_TRUE(gOpenComposerRequest);
  gOpenComposerRequest = false;
  composer = true;
  form->menuImageComposerClick();
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(gOpenComposerRequest);
}

// A second start asks for the work: a closed composer is opened by the tick, an open one
// comes to the front; the overlay's pick is left alone.
TEST_F(TrayWindow, TheShowRequestOfASecondStartBringsTheComposer) {
  int32_t fronted = 0;
  calls.open_composer = [&] {
    ++fronted;
    return true;
  };
  Make();
  struct rCase {
    const char* name;
    bool overlay, composer;
    bool requested;
    int32_t fronted;
  } const cases[] = {
      {"composer closed", false, false, true, 0},
      {"composer open", false, true, false, 1},
      {"the overlay up", true, false, false, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gOverlayWindow = c.overlay ? 99 : 0;
    composer = c.composer;
    gOpenComposerRequest = false;
    fronted = 0;
    form->ShowRequest();
    EXPECT_EQ(gOpenComposerRequest, c.requested);
    EXPECT_EQ(fronted, c.fronted);
  }
  gOpenComposerRequest = false;
  gOverlayWindow = 0;
}

TEST_F(TrayWindow, TheSubmenuChecksTheKeysMode) {
  Make();
  for (uint8_t what = 1; what <= 8; ++what) {
    SCOPED_TRACE(int(what));
    composer = what % 2 == 0;
    const int32_t synced_before = synced;
    form->Menu().ckeys[what - 1]->trigger();
    EXPECT_EQ(commons->cap_what, what);
    for (uint8_t i = 1; i <= 8; ++i) EXPECT_EQ(form->Menu().ckeys[i - 1]->isChecked(), i == what);
    // The open composer's menu follows.
    EXPECT_EQ(synced - synced_before, composer ? 1 : 0);
  }
  // A value out of range leaves the checks.
  commons->cap_what = 0;
  form->SyncCaptureModeMenu();
  EXPECT_TRUE(form->Menu().ckeys[7]->isChecked());
}

// The platform draws the menu: the pictures are icons, the capture-key modes show the
// platform's check, which tells the checked mode from the others.
TEST_F(TrayWindow, TheMenuShowsPicturesAndThePlatformsChecks) {
  // The tick's first question while the test turns the event loop: no update checks.
  calls.message_box = [](const rMessageBoxOptions&) { return 7; };  // No
  Make();
  for (QAction* item : {form->Menu().captIWindow, form->Menu().captDesktops, form->Menu().menuImageComposer})
    EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
  QMenu* keys = form->Menu().captKeySub;
  keys->popup(QPoint(40, 40));
  qln_test::pump_until([keys] { return keys->isVisible(); }, 1000);
  for (QAction* mode : form->Menu().ckeys) {
    SCOPED_TRACE(mode->text().toStdString());
    EXPECT_TRUE(mode->icon().isNull()) << "the check column is the platform's";
    EXPECT_TRUE(qln_test::check_column_shows_state(*keys, mode));
  }
  keys->close();
}

// The tray menu's selection is the composer's: the skin's menu highlight, moved until the band
// stands out from the menu (3:1) and its caption reads on it (4.5:1), in the drawn pixels too,
// and it follows a change of skin at the next popup.
TEST_F(TrayWindow, TheMenusSelectionStandsOutUnderEverySkin) {
  calls.message_box = [](const rMessageBoxOptions&) { return 7; };  // No
  Make();
  const uint32_t kept = gUIColorHighlight2;
  struct rCase {
    const char* name;
    uint32_t highlight;
  };
  const rCase cases[] = {
      {"Default", color_rgb(211, 218, 237)},
      {"the grey pair", color_rgb(200, 200, 200)},
      {"a dark skin", color_rgb(60, 64, 90)},
      {"the shared yellow", color_rgb(255, 223, 131)},
  };
  const auto rgb = [](QColor c) { return color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gUIColorHighlight2 = c.highlight;
    form->PrepareMenu();
    for (QMenu* menu : {form->Menu().menu, form->Menu().captKeySub}) {
      const QPalette palette = menu->palette();
      const uint32_t ground = rgb(palette.color(QPalette::Active, QPalette::Window));
      const uint32_t band = rgb(palette.color(QPalette::Active, QPalette::Highlight));
      EXPECT_EQ(band, menu_selection_colors(c.highlight, ground).band);
      EXPECT_GE(color_contrast(band, ground), 3.0);
      EXPECT_GE(color_contrast(rgb(palette.color(QPalette::Active, QPalette::HighlightedText)), band), 4.5);
    }
    // Drawn: the most frequent colour of the selected item's row is the band.
    QMenu* menu = form->Menu().menu;
    menu->popup(QPoint(40, 40));
    qln_test::pump_until([menu] { return menu->isVisible(); }, 1000);
    menu->setActiveAction(form->Menu().captIWindow);
    const QImage shot = menu->grab().toImage();
    const QRect row = menu->actionGeometry(form->Menu().captIWindow);
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = row.top(); y <= row.bottom(); ++y)
      for (int32_t x = row.left(); x <= row.right(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000u];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const uint32_t ground = rgb(menu->palette().color(QPalette::Active, QPalette::Window));
    EXPECT_GE(color_contrast(most->first, ground), 3.0) << std::hex << most->first;
    menu->close();
  }
  gUIColorHighlight2 = kept;
}

TEST_F(TrayWindow, TheMenuRequestsCaptures) {
  Make();
  const std::vector<std::pair<QAction*, uint8_t>> items = {
      {form->Menu().captIWindow, 4}, {form->Menu().captIObject, 5}, {form->Menu().captITransp, 6},
      {form->Menu().captCDesktop, 7}, {form->Menu().captDesktops, 8}};
  for (const auto& [action, code] : items) {
    gCaptureRequest = 0;
    action->trigger();
    EXPECT_EQ(gCaptureRequest, code);
  }
}

TEST_F(TrayWindow, TheKeyIsGrabbedByTheSettings) {
  struct rCase {
    const char* name;
    bool act;
    bool succeeds;
    size_t grabs;
    bool act_after;
    int32_t ungrabs;
  };
  const std::vector<rCase> cases = {
      {"off", false, true, 0, false, 0},
      {"on", true, true, 1, true, 1},
      {"held by another program", true, false, 1, false, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    grabs.clear();
    ungrabs = 0;
    grab_succeeds = c.succeeds;
    WriteSettings([&](rCaptureCommons& s) {
      s.act = c.act;
      s.vkey = 44;
      s.shft = true;
      s.ctrl = true;
    });
    Make();
    ASSERT_EQ(grabs.size(), c.grabs);
    if (!grabs.empty()) {
      EXPECT_EQ(grabs[0].virtual_key, 44);
      EXPECT_TRUE(grabs[0].shift && grabs[0].ctrl);
      EXPECT_FALSE(grabs[0].alt || grabs[0].win);
    }
    EXPECT_EQ(commons->act, c.act_after);
    form.reset();
    EXPECT_EQ(ungrabs, c.ungrabs);
    // The file now says what happened.
    rCaptureCommons stored;
    ASSERT_TRUE(capture_config_read(stored, zef_test::read_file(data_folder() + std::string(cnCaptureConfigName)),
                                    nullptr, nullptr));
    EXPECT_EQ(stored.act, c.act_after);
  }
}

// The capture-key options grab and let go through the call table, which the form fills
// with its own grab (the one the settings' key went to) and empties when it goes.
TEST_F(TrayWindow, TheCallTableGrabsAndLetsGoTheTraysKey) {
  WriteSettings([](rCaptureCommons& s) {
    s.act = true;
    s.vkey = 44;
    s.shft = true;
  });
  Make();
  ASSERT_TRUE(calls.register_capture_key && calls.unregister_capture_key);
  ASSERT_EQ(grabs.size(), 1u);
  // A new key: the held one is let go first, so one grab is held at a time.
  EXPECT_TRUE(calls.register_capture_key({.virtual_key = 120, .alt = true, .ctrl = true}));
  EXPECT_EQ(ungrabs, 1);
  ASSERT_EQ(grabs.size(), 2u);
  EXPECT_EQ(grabs[1].virtual_key, 120);
  EXPECT_TRUE(form->KeyRegistered());
  grab_succeeds = false;
  EXPECT_FALSE(calls.register_capture_key({.virtual_key = 121, .ctrl = true}));
  EXPECT_FALSE(form->KeyRegistered());
  EXPECT_TRUE(calls.unregister_capture_key());
  EXPECT_EQ(ungrabs, 2);  // nothing held: nothing more to let go
  form.reset();
  EXPECT_FALSE(calls.register_capture_key || calls.unregister_capture_key);
}

// The entry exists exactly when the user asked for it (the menu item, or the setup
// program's seed file), and the item's mark shows what reads back.
TEST_F(TrayWindow, StartAtLoginOnlyOnRequest) {
  const std::string entry = dir / "config/autostart/FreeQuellon-Pictavon.desktop";
  std::vector<bool> marks;
  calls.sync_start_with_windows = [&](bool checked) { marks.push_back(checked); };
  auto restart = [&] {
    form.reset();
    composer = true;
    Make();
  };
  struct rStep {
    const char* name;
    std::function<void()> act;
    bool entry;
  };
  const rStep steps[] = {
      {"fresh", [&] { Make(); }, false},
      {"switched on", [&] { form->StartwithWindows1Click(); }, true},
      {"restarted", restart, true},
      {"removed by hand while on", [&] {
         ASSERT_TRUE(unregister_autostart(true));
         restart();
       }, true},
      {"switched off", [&] { form->StartwithWindows1Click(); }, false},
      {"restarted off", restart, false},
      {"seed asking for it", [&] {
         form.reset();
         ASSERT_TRUE(save_capture_config_seed(data_folder(), true, true));
         Make();
       }, true},
  };
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    marks.clear();
    step.act();
    EXPECT_EQ(fs::exists(entry), step.entry);
    EXPECT_EQ(autostart_registered(TForm1::program_path(), true), step.entry);
    EXPECT_EQ(commons->start_ww, step.entry);
    // A click tells the open composer what reads back.
    if (!marks.empty()) EXPECT_EQ(marks.back(), step.entry);
  }
  // A folder that cannot be written leaves it off.
  form.reset();
  fs::remove_all(dir / "config");
  zef_test::write_file(dir / "config", "a file where the folder should be");
  WriteSettings([](rCaptureCommons& s) { s.start_ww = true; });
  Make();
  EXPECT_FALSE(commons->start_ww);
}

// The tick runs only while a request waits: the start-up steps, then it sleeps until a
// request of the UI thread or of a check's thread wakes it, serves it and sleeps again.
TEST_F(TrayWindow, TheTickSleepsWhileNothingWaits) {
  commons->noask_fu = true;
  commons->sshow_ic = false;
  WriteSettings([](rCaptureCommons& s) {
    s.noask_fu = true;
    s.sshow_ic = false;
  });
  int32_t opened = 0, checks = 0;
  calls.open_composer = [&] { return ++opened, false; };
  calls.check_for_update = [&](const std::string&, bool, const std::string&) { return ++checks, false; };
  seams.delayed = [](int32_t, std::function<void()> call) { call(); };
  seams.opening_wait = [](bool) {};
  Make();
  EXPECT_TRUE(form->TickRunning());
  ASSERT_TRUE(zef_test::run_events_until([&] { return !form->TickRunning(); }, 3000));
  EXPECT_FALSE(gStartupPending);
  const int32_t ticks = form->Tick().ticks;
  zef_test::run_events(200);
  EXPECT_EQ(form->Tick().ticks, ticks) << "no tick while nothing waits";

  struct rWake {
    const char* name;
    std::function<void()> raise;
    std::function<bool()> served;
  };
  const rWake wakes[] = {
      {"tray click", [&] { form->TrayLeftClick(); }, [&] { return opened == 1; }},
      {"capture key", [&] {
         commons->cap_what = CAPTURE_REQUEST_IWINDOW;
         seams.interactive_pick = [](bool) {};
         form->Tick().HotKey(cnCaptureHotkeyId);
       }, [&] { return gCaptureRequest == CAPTURE_REQUEST_NONE; }},
      {"update flag from a thread", [&] { std::thread([] { gUpdateAvailable = true; }).join(); },
       [&] { return checks == 1; }},
  };
  for (const rWake& wake : wakes) {
    SCOPED_TRACE(wake.name);
    wake.raise();
    EXPECT_TRUE(zef_test::run_events_until(wake.served, 3000));
    EXPECT_TRUE(zef_test::run_events_until([&] { return !form->TickRunning(); }, 3000));
  }
}

TEST_F(TrayWindow, CloseRequestWritesTheSettingsWithoutAsking) {
  Make();
  stop_on_exit = true;
  commons->cap_what = 7;
  form->CloseRequest();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(form->Tick().Closed()) << "its tick serves nothing more";
  EXPECT_EQ(profiles_saved, 1);
  rCaptureCommons stored;
  ASSERT_TRUE(capture_config_read(stored, zef_test::read_file(data_folder() + std::string(cnCaptureConfigName)),
                                  nullptr, nullptr));
  EXPECT_EQ(stored.cap_what, 7);
}

// The program's own calls keep the composition's and the three tools' profiles in the data
// folder: a first run starts from none and writes each file at close.
TEST_F(TrayWindow, TheProgramsCallsKeepTheCompositionAndToolProfiles) {
  composer_model_start();
  const rCaptureCalls program = main_program_calls();
  program.load_profiles();
  program.save_profiles();
  composer_model_end();
  for (const char* name : {"composition.profiles", "tool-annotation.profiles", "tool-text.profiles",
                           "tool-magnifier.profiles"}) {
    EXPECT_NE(zef_test::read_file(data_folder() + name).find("~<name = \"<Last>\" >"), std::string::npos) << name;
  }
}

// The direct output's FTP upload goes through the program's own calls: the send window
// offers "Skip", and its Send uploads the file the routine wrote, under its name.
TEST_F(TrayWindow, TheDirectOutputUploadsByFtp) {
  if (!zef_test::ftp_server_available()) GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
  // The capture passes through the composition, as in the program, which starts it first.
  composer_model_start();
  struct rModelEnd {
    ~rModelEnd() {
      {
        std::lock_guard hold(gCaptureLock);
        while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
      }
      composer_model_end();
    }
  } model_end;
  const zef_test::TestCa ca;
  ASSERT_TRUE(ca.Ok());
  zef_test::FtpServer server({.tls = &ca});
  ASSERT_NE(server.Port(), 0);
  curl_set_ca_bundle(ca.CaFile());
  commons->aft_captr = 1;
  commons->as_savess = commons->as_toclip = false;
  commons->as_savebm = commons->as_sendto = commons->df_ftpuse = true;
  commons->df_bymail = commons->tw_sendto = false;
  commons->savebm.inc_dpath = dir / "shots";
  commons->savebm.inc_bsfnm = "shot";
  commons->savebm.of_format = OUTPUT_PNG;
  commons->up_server = "127.0.0.1";
  commons->up_port = server.Port();
  commons->up_usernm = "tester";
  commons->up_psswrd = "pass word";
  std::string skip_caption;
  QTimer user;
  user.setInterval(5);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* send = dynamic_cast<TFormFtpSend*>(QApplication::activeModalWidget());
    if (!send || !send->isVisible() || !skip_caption.empty()) return;
    skip_caption = text_from_qstring(send->CancelButton()->text());
    send->SendButton()->click();
  });
  user.start();
  std::unique_ptr<cBitmap, rBitmapRelease> image(new cBitmap(4, 3, bmf_32BGRA));
  image->Allocate(4, 3);
  image->Clear(0xFF102030, 255, nullptr, 0);
  DeliverCapture(image.release(), "title", nullptr, main_program_calls());
  user.stop();
  curl_set_ca_bundle("");
  EXPECT_EQ(skip_caption, "Skip");
  const std::string written = gLastImageFile;
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(zef_test::read_file(server.Root() + "/" + fs::path(written).filename().string()),
            zef_test::read_file(written));
}

TEST_F(TrayWindow, ExitAsksAboutUnsavedWork) {
  Make();
  stop_on_exit = true;
  form->menuExitClick();
  EXPECT_FALSE(form->Closed());
  stop_on_exit = false;
  form->menuExitClick();
  EXPECT_TRUE(form->Closed());
}

TEST_F(TrayWindow, AboutNamesTheLibrariesWithTheirVersionsReadAtRunTime) {
  const std::vector<std::string> versions = library_versions();
  const std::string text = about_window_text();
  for (const char* name : {"Qt ", "zlib ", "expat ", "ICU ", "HarfBuzz ", "FreeType ", "libcurl ", "Nettle "}) {
    SCOPED_TRACE(name);
    bool listed = false;
    for (const std::string& line : versions) {
      if (line.rfind(name, 0) != 0) continue;
      listed = true;
      // A version follows: a digit after the name.
      ASSERT_GT(line.size(), std::strlen(name));
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[std::strlen(name)])));
      EXPECT_NE(text.find("~{tag}[+]~} " + line), std::string::npos);
    }
    EXPECT_TRUE(listed);
  }
  std::vector<std::string> captions;
  seams.info_window = [&](TFormInfo& window) {
    captions.push_back(window.Caption());
    EXPECT_EQ(gShellBusy, 1);
  };
  Make();
  form->About1Click();
  form->Licence1Click();
  EXPECT_EQ(captions, (std::vector<std::string>{"About", "Licence Agreement"}));
  EXPECT_EQ(gShellBusy, 0);
}

// The composer's About and licence (its Help menu calls the tray window's) show "Print" once
// the program connected printing at start, and print through the preview into a PDF file of
// sharp, small pages.
TEST_F(TrayWindow, TheComposersAboutAndLicencePrintThroughThePreview) {
  calls.message_box = [](const rMessageBoxOptions&) { return 7; };  // No to the start's question
  Make();
  main_tray_connect(form.get());
  info_print_connect(true);
  struct rDisconnect {
    ~rDisconnect() {
      info_print_connect(false);
      main_tray_connect(nullptr);
    }
  } disconnect;
  struct rCase {
    const char* caption;
    std::function<void()>& command;
  };
  const rCase cases[] = {{"About", composer_tray_calls().about}, {"Licence Agreement", composer_tray_calls().licence}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.caption);
    ASSERT_TRUE(c.command);
    const std::string pdf = dir / (std::string(c.caption) + ".pdf");
    std::string caption;
    qln_test::rInfoPrinted printed;
    qln_test::answer<TFormInfo>([&](TFormInfo& info) {
      caption = info.Caption();
      printed = qln_test::print_info_to_pdf(info, pdf);
      info.done(1);
    });
    c.command();
    EXPECT_EQ(caption, c.caption);
    EXPECT_TRUE(printed.shown);
    EXPECT_TRUE(printed.preview);
    EXPECT_TRUE(printed.printed);
    ASSERT_GT(printed.preview_pages, 0);
    qln_test::expect_sharp_small_pdf(pdf, printed.preview_pages);
  }
}

// A capture meant for the composer becomes an image of the composition; without a shown
// composer the tick is asked to open one, which the program's calls then make and release.
TEST_F(TrayWindow, ACaptureGoesIntoTheCompositionAndTheComposerOpensOnRequest) {
  composer_model_start();
  rCaptureCalls program = main_program_calls();
  std::unique_ptr<cBitmap, rBitmapRelease> image(new cBitmap(4, 3, bmf_32BGRA));
  image->Allocate(4, 3);
  image->Clear(0xFF102030, 255, nullptr, 0);
  gOpenComposerRequest = false;
  gLastImageFile.clear();
  DeliverCapture(image.release(), "title", nullptr, program);
  {
    std::lock_guard hold(gCaptureLock);
    ASSERT_NE(gCapture->FirstEntry(), nullptr);
    EXPECT_EQ(gCapture->FirstEntry()->kind, CAP_IMAGE);
    EXPECT_EQ(gCapture->CountImages(), 1);
  }
  EXPECT_TRUE(gOpenComposerRequest);
  EXPECT_FALSE(program.composer_open());
  // No image file is written for the composer any more.
  EXPECT_TRUE(gLastImageFile.empty());
  ASSERT_TRUE(program.open_composer());
  EXPECT_TRUE(program.composer_open());
  program.release_composer();
  EXPECT_FALSE(program.composer_open());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  {
    std::lock_guard hold(gCaptureLock);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
  composer_model_end();
}

}  // namespace

namespace {

TEST(DesktopEntry, TheBuildsEntryValidatesAndStartsTheProgram) {
  const std::string entry = ZEF_DESKTOP_ENTRY;
  const std::string text = zef_test::read_file(entry);
  EXPECT_NE(text.find(std::string("Exec=\"") + ZEF_MAIN_PROGRAM + "\""), std::string::npos);
  const std::string command = "desktop-file-validate '" + entry + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

// About and the licence are read from the keyboard too: a text longer than the window
// scrolls with Down, Page Down, Space, End (the last line whole) and Home; one that fits
// stays where it is.
TEST_F(TrayWindow, AboutAndTheLicenceScrollByKeys) {
  calls.message_box = [](const rMessageBoxOptions&) { return 7; };  // No
  Make();
  for (const bool about : {true, false}) {
    SCOPED_TRACE(about ? "About" : "Licence");
    qln_test::answer<TFormInfo>([](TFormInfo& shown) {
      auto* text = shown.findChild<TQLNCompositeCustomControl*>("TextView");
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(shown.focusWidget(), text) << "the text starts with the keys";
      text->Compose();
      if (text->ContentHeight() > text->height()) {
        qln_test::expect_scroll_keys(*text, false);
      } else {
        for (int key : {int(Qt::Key_Down), int(Qt::Key_PageDown), int(Qt::Key_End)}) {
          qln_test::key_stroke(text, key);
          text->Compose();
          EXPECT_EQ(text->GetScrollY(), 0) << key;
        }
      }
      shown.done(1);
    });
    if (about) {
      form->About1Click();
    } else {
      form->Licence1Click();
    }
  }
}

namespace {

// Beside the program lies the installation's data tree as the sources hold it: the same
// files, byte for byte, and nothing more.
TEST(InstallTree, TheBuildMirrorsTheSourcesBesideTheProgram) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(ZEF_FIXTURES_DIR) / "../../resources/install";
  const fs::path built = fs::path(ZEF_MAIN_PROGRAM).parent_path();
  auto files = [](const fs::path& root, const fs::path& below) {
    std::vector<std::string> names;
    if (!fs::exists(root / below)) return names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / below))
      if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> shipped = files(source, "iData");
  ASSERT_FALSE(shipped.empty());
  EXPECT_NE(std::find(shipped.begin(), shipped.end(), "iData/Tools/Arrows/Arrow Red.VectorLineTool"), shipped.end());
  EXPECT_EQ(files(built, "iData"), shipped);
  for (const std::string& name : shipped)
    EXPECT_EQ(zef_test::read_file((built / name).string()), zef_test::read_file((source / name).string())) << name;
}

}  // namespace

