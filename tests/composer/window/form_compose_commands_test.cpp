// The composer window's picture commands on the object menu, its start-up options, the
// canvas and skin menus of the status bar, the "Rendering" indicator, the update check and
// the help centre, offscreen: the update check and the help centre's modal run are fakes,
// links go to a recording opener, and the program's own boxes are answered as they show.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/window/com_compose_help.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_skin_file.h"
#include "controls/widgets/qln_heading.h"
#include "elements/files/com_document_signatures.h"
#include "framework/core/zef_base_crc.h"
#include "library/model/com_image_commands.h"
#include "online/help/com_help_file.h"
#include "online/help/form_help.h"
#include "online/update/com_update_check.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"

namespace {

// Drives an opened composer window through its named commands and compares what they leave behind:
// entries of the shared composition, settings, check marks, palette colours and checksums of drawn
// scenes. A test opens the window first, then triggers commands, which look their action up in
// that window; table-driven tests repeat this for each row. Results come back through process-wide
// globals and through recorders in the fixture, so state is cleared before each run and between
// rows. Renders finish in the event loop, and tests that compare pictures pump events before they
// read them.
zef_test::BitmapPtr test_picture(int32_t width, int32_t height) {
  return zef_test::bitmap_of(width, height, bmf_32BGRA,
                             [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3) << 8 | uint32_t(y * 5); });
}

// A checksum of the scene's shown picture; 0 while it has none.
uint32_t shown_sum(TRenderingScene* scene) {
  tScenePicture shown(scene);
  cBitmap* bitmap = shown.Bitmap();
  // A missing or unopened bitmap gives 0, which callers use as the sign that nothing has been
  // rendered yet.
  if (!bitmap || !bitmap->IsOpened()) return 0;
  uint32_t sum = 0;
  // The sum is carried from row to row, so a change in any row changes the result. Each row counts
  // four bytes a pixel, 800 bytes for a width of 200, and the widening to 64 bits comes before the
  // multiplication.
  for (int32_t y = 0; y < bitmap->Height(); ++y)
    sum = crc32_update(sum, bitmap->ScanLine(y), int64_t(bitmap->Width()) * 4);
  return sum;
}

// Adds to the window fixture a polling timer that answers modal boxes, a list of opened links and
// a list of box titles. The timer and the link opener both capture this fixture, so neither may
// outlive it.
class ComposeCommands : public ComposeWindow {
protected:
  void SetUp() override {
    ComposeWindow::SetUp();
    // These flags and the seams are globals of the process; an earlier test's values would
    // otherwise leak into this one.
    gRenderingShown = false;
    gHelpMergeRequest = false;
    compose_help_seams() = {};
    opened.clear();
    // The true result tells the caller that the link was opened, so no failure box follows from
    // the opener itself.
    link_opener_set([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    // The program's own boxes (failure boxes, "Information") are answered as they show.
    boxWatch = new QTimer(qApp);
    // A modal box runs its own event loop inside the call under test. The timer still fires in
    // that loop, so the box can be answered while the test is waiting for the call to return.
    QObject::connect(boxWatch, &QTimer::timeout, [this] {
      // Only a visible TFormDlg is answered; a modal window of another class stays open for the
      // test to handle.
      if (auto* box = dynamic_cast<TFormDlg*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        // The title is noted before the answer, since the box may be gone once it is clicked or
        // rejected.
        shown.push_back(box->Heading()->HeadingScene().caption_text);
        // A chosen button that is missing or hidden falls through to the rejection, so a wrong
        // boxButton makes the test fail rather than hang in the box.
        if (boxButton >= 0 && box->Button(uint8_t(boxButton)) && box->Button(uint8_t(boxButton))->isVisible()) {
          box->Button(uint8_t(boxButton))->click();
        } else {
          box->reject();
        }
      }
    });
    boxWatch->start(5);
  }
  void TearDown() override {
    // The timer goes first: deleting it ends its connection, so no tick can reach the fixture
    // while the rest is taken down.
    delete boxWatch;
    link_opener_set(nullptr);
    compose_help_seams() = {};
    gRenderingShown = false;
    gHelpMergeRequest = false;
    main_window_set(nullptr);
    ComposeWindow::TearDown();
  }
  // A disabled action ignores trigger(), which would look like a command that did nothing, so that
  // state is reported here. The assertions leave only this helper; the calling test runs on after
  // a failure.
  void Trigger(const char* name) {
    QAction* action = window->Command(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  // Puts a picture into the composition as a capture would and returns its entry. It relies on the
  // new entry being the last one. The entry belongs to gCapture, so the pointer holds only while
  // the entry stays there.
  rCapEntry* AddPicture(int32_t width, int32_t height) {
    cBitmap* bitmap = test_picture(width, height).release();
    AddCapturedImage(window.get(), bitmap, {.cbox_r = width, .cbox_b = height, .show = false});
    std::lock_guard hold(gCaptureLock);
    return gCapture->LastEntry();
  }
  std::string Centre() { return data_folder() + std::string(cnHelpCentreFolder); }

  QTimer* boxWatch = nullptr;
  int32_t boxButton = -1;  // the button the watcher presses; -1: the box is closed
  std::vector<std::string> opened, shown;
};

// ---- the object menu ----

TEST_F(ComposeCommands, ObjectMenuReplacesAndSavesTheSelectedPicture) {
  TFormCompose& composer = Open();
  const std::string folder = dir.path().string() + "/";
  const std::string small = folder + "small.png";
  // Both sides differ from the 800 x 600 object, so a size taken over from the file can't be
  // mistaken for the old one.
  ASSERT_TRUE(write_image_file(test_picture(200, 100).get(), small, OUTPUT_PNG));
  rCapEntry* entry = AddPicture(800, 600);
  composer.Canvas()->Select(entry, nullptr);

  // A cancelled dialog changes nothing; a picture file gives the object its size.
  struct Replace {
    const char* name;
    std::string file;
    double width, height;
  };
  for (const Replace& c : {Replace{"cancelled", "", 800, 600}, Replace{"a picture", small, 200, 100}}) {
    SCOPED_TRACE(c.name);
    // An empty file name stands for the cancelled dialog. The title is recorded in either case,
    // which proves that the question was put.
    TFormCompose::SetFileAnswer([&](const rFileQuestion& question) {
      files.push_back(question.title);
      return c.file;
    });
    // Brings the menu in line with the entry before the trigger, which needs an enabled action.
    composer.UpdateObjectMenu(entry);
    Trigger("ReplaceImage1");
    // The lock is taken after the command has returned, so the command never runs while the test
    // holds it.
    std::lock_guard hold(gCaptureLock);
    EXPECT_EQ(entry->dims_dx, c.width);
    EXPECT_EQ(entry->dims_dy, c.height);
  }
  EXPECT_EQ(files.back(), cnReplaceImageTitle);

  // "Save Image As ..." under the JNG filter with ".png" typed writes the JNG name.
  TFormCompose::SetFileAnswer([&](const rFileQuestion& question) {
    // The pointer to the chosen filter is optional, so it is checked before the answer is written
    // through it.
    if (question.chosen_filter) *question.chosen_filter = 3;
    return folder + "saved.png";
  });
  answer = DLG_RESULT_NO;  // "Show Image ?"
  composer.UpdateObjectMenu(entry);
  Trigger("SaveImageAs1");
  EXPECT_TRUE(std::filesystem::exists(folder + "saved.jng"));
  EXPECT_FALSE(std::filesystem::exists(folder + "saved.png"));
}

// Follows one lens through both states of the toggle by comparing the address of its sample: the
// first command must leave the same bitmap object in place, the second must take it away.
TEST_F(ComposeCommands, FreezingTwiceShowsTheLiveLensAgain) {
  TFormCompose& composer = Open();
  rCapEntry* lens = nullptr;
  // Kept only to compare addresses. The entry owns the bitmap and may free it on the thaw, so this
  // pointer must not be read through.
  const cBitmap* frozen = nullptr;
  {
    // The entry is filled in completely under the lock, and the block ends before the canvas and
    // the menu are called.
    std::lock_guard hold(gCaptureLock);
    lens = gCapture->AppendEntry();
    lens->kind = CAP_MAGN;
    lens->dims_dx = lens->dims_dy = 40;
    lens->img_sample.reset(test_picture(40, 40).release());
    frozen = lens->img_sample.get();
  }
  composer.Canvas()->Select(lens, nullptr);
  composer.UpdateObjectMenu(lens);
  // One action serves two kinds of object: on a picture it saves, on a magnifier it takes this
  // caption and toggles the lock.
  EXPECT_EQ(composer.Command("SaveImageAs1")->text().toStdString(), "Freeze Magnified Content");
  Trigger("SaveImageAs1");
  {
    std::lock_guard hold(gCaptureLock);
    EXPECT_TRUE(lens->lock);
    EXPECT_EQ(lens->img_sample.get(), frozen) << "the frozen content stays";
  }
  // Freezing counts as a change of the composition, so the user's work is marked as modified.
  EXPECT_TRUE(gCaptureModified);
  Trigger("SaveImageAs1");
  std::lock_guard hold(gCaptureLock);
  EXPECT_FALSE(lens->lock);
  EXPECT_NE(lens->img_sample.get(), frozen) << "the lens samples the live content";
}

// Calls the toggle directly, without a window. Its result says whether the entry was toggled, and
// the second argument reports whether the sample was dropped.
TEST(ComposeMagnifierFreeze, OnlyAMagnifierOfTheCompositionToggles) {
  cComposeWindowEnv env;
  // There is no fixture here, so the environment that the composition lives in is started and
  // ended by hand around the cases.
  env.Start();
  struct Case {
    const char* name;
    uint8_t kind;
    bool frozen, toggled, dropped;
  };
  const Case cases[] = {
      {"a live magnifier freezes, keeping its sample", CAP_MAGN, false, true, false},
      {"a frozen magnifier thaws, dropping its sample", CAP_MAGN, true, true, true},
      {"a placed magnifier tool thaws", CAP_TOOL_MAGNIF, true, true, true},
      {"an image", CAP_IMAGE, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      e = gCapture->AppendEntry();
      e->kind = c.kind;
      e->lock = c.frozen;
      e->img_sample.reset(test_picture(4, 4).release());
    }
    // Starts as true, so the cases that expect false also prove that the function writes the flag,
    // even for an image it doesn't toggle.
    bool dropped = true;
    EXPECT_EQ(ToggleMagnifierFreeze(e, dropped), c.toggled);
    EXPECT_EQ(dropped, c.dropped);
    // A toggled entry has the opposite lock: a magnifier with frozen true ends at false. The image
    // is not toggled and keeps its false.
    EXPECT_EQ(e->lock, c.toggled ? !c.frozen : c.frozen);
    EXPECT_EQ(e->img_sample == nullptr, c.dropped);
  }
  // The right kind is not enough. This entry was never appended to gCapture, so the toggle must
  // find it missing there and refuse.
  rCapEntry stray;
  stray.kind = CAP_MAGN;
  bool dropped = false;
  EXPECT_FALSE(ToggleMagnifierFreeze(&stray, dropped)) << "not in the composition";
  EXPECT_FALSE(ToggleMagnifierFreeze(nullptr, dropped));
  env.End();
}

// ---- options and menus ----

TEST_F(ComposeCommands, StartUpItemsToggleTheirSettingsOutsideTheGuard) {
  TFormCompose& composer = Open();
  struct Case {
    const char* item;
    // A pointer to member lets one loop reach each setting in the shared options object.
    bool rCaptureCommons::*setting;
  };
  const Case cases[] = {
      {"ShowImageComposer1", &rCaptureCommons::sshow_ic},
      {"ShowHelpCentre1", &rCaptureCommons::sshow_hc},
      {"CheckforUpdate1", &rCaptureCommons::check_fu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // A reference, so that each later comparison reads the live setting and not a copy.
    bool& setting = gCaptureCommons->*c.setting;
    const bool before = setting;
    Trigger(c.item);
    EXPECT_EQ(setting, !before);
    EXPECT_EQ(composer.Command(c.item)->isChecked(), setting);
    // The guard marks changes the window makes to its own controls. Starting from false, the
    // setting goes to true, stays true under the guard, and returns to false with the last
    // trigger.
    composer.SetUpdating(true);
    composer.Command(c.item)->trigger();
    composer.SetUpdating(false);
    EXPECT_EQ(setting, !before) << "ignored under the update guard";
    Trigger(c.item);
    EXPECT_EQ(setting, before);
  }
}

TEST_F(ComposeCommands, EachCanvasItemStoresItsValueAndRendersBackdropAndToolScenes) {
  TFormCompose& composer = Open();
  ASSERT_NE(composer.BackdropScene(), nullptr);
  // The first render arrives through the event loop. Without this wait the sum could still be 0,
  // and the first picture to arrive would pass for a change of canvas.
  ASSERT_TRUE(qln_test::pump_until([&] { return shown_sum(composer.BackdropScene()) != 0; }));
  gCaptureCommons->scn_canv = 5;  // no item: every item may differ from the next
  for (const rCanvasMenuItem& row : cnCanvasMenu) {
    SCOPED_TRACE(row.caption);
    // Both sums are taken before the command, so each item is compared with the picture its
    // predecessor left.
    const uint32_t backdrop = shown_sum(composer.BackdropScene());
    const uint32_t tool = shown_sum(composer.ToolPreviewScene());
    Trigger(row.item);
    EXPECT_EQ(gCaptureCommons->scn_canv, row.value);
    // Rows are told apart by their address, so exactly the triggered item may be checked.
    for (const rCanvasMenuItem& other : cnCanvasMenu)
      EXPECT_EQ(composer.Command(other.item)->isChecked(), &other == &row) << other.caption;
    // The backdrop is given time to render. The tool preview has no wait of its own and must be
    // renewed by the time the backdrop has changed.
    EXPECT_TRUE(qln_test::pump_until([&] { return shown_sum(composer.BackdropScene()) != backdrop; }));
    EXPECT_NE(shown_sum(composer.ToolPreviewScene()), tool);
  }
  // A value without an item leaves the check marks as they are.
  gCaptureCommons->scn_canv = 5;
  // The loop ended on the last item, and 5 matches no row, so that item has to remain checked.
  composer.ShowCanvasPattern();
  EXPECT_TRUE(composer.Command(cnCanvasMenu[cnCanvasMenuCount - 1].item)->isChecked());
}

TEST_F(ComposeCommands, RenderingIndicatorFollowsTheRenderCountAtItsTick) {
  TFormCompose& composer = Open();
  EXPECT_TRUE(composer.RenderingTimer()->isActive());
  EXPECT_EQ(composer.RenderingTimer()->interval(), 100);
  // The count is shared with real renders. It must be 0 before the test adds its own, or the empty
  // label expected next would depend on timing.
  ASSERT_TRUE(qln_test::pump_until([] { return gRenderingBusy.load() == 0; }));
  composer.RenderingTimerTick();
  EXPECT_EQ(composer.RenderingInfo()->text().toStdString(), "");
  // Stands in for a running render. It has to be taken back below, since waits for a count of 0
  // would otherwise run out.
  gRenderingBusy.fetch_add(1);
  // The tick is called directly, so the label is checked without depending on the timer's 100 ms.
  composer.RenderingTimerTick();
  EXPECT_EQ(composer.RenderingInfo()->text().toStdString(), "Rendering");
  gRenderingBusy.fetch_sub(1);
  ASSERT_TRUE(qln_test::pump_until([] { return gRenderingBusy.load() == 0; }));
  composer.RenderingTimerTick();
  EXPECT_EQ(composer.RenderingInfo()->text().toStdString(), "");
}

TEST_F(ComposeCommands, ASkinLoadedTwiceIsListedOnceAndColoursTheWindow) {
  TFormCompose& composer = Open();
  const std::string file = dir.path().string() + "/skins/Dusk Test.skn";
  std::filesystem::create_directories(dir.path() / "skins");
  rSkin dusk("Dusk Test");
  dusk.Set(SKIN_BUTTON, SKIN_NORMAL, 1, 0x00325080u);  // platform colour: red 0x80
  dusk.Set(SKIN_BUTTON, SKIN_NORMAL, 2, 0x00101828u);
  ASSERT_TRUE(skin_file_save(file, dusk));
  TFormCompose::SetFileAnswer([&](const rFileQuestion& question) {
    files.push_back(question.title);
    return file;
  });
  // Taken before the first load: round 0 adds one skin, and round 1 must find the same count,
  // because the name is already listed.
  const int32_t skins = skin_list().Count();
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Trigger("SpTBXItem1");
    EXPECT_EQ(skin_list().Count(), skins + 1);
    EXPECT_EQ(skin_current().name, "Dusk Test");
    EXPECT_EQ(gCaptureCommons->skin_files->Count(), 1);
  }
  EXPECT_EQ(files.back(), cnLoadSkinTitle);
  // The folder is remembered with its closing slash and without the file name.
  EXPECT_EQ(gCaptureCommons->path_skin, dir.path().string() + "/skins/");
  // Counting the check marks catches both an old skin left checked and no skin checked at all.
  int32_t checked = 0;
  for (QAction* item : composer.SkinMenu()->actions()) {
    if (!item->isChecked()) continue;
    ++checked;
    EXPECT_EQ(item->text().toStdString(), "Dusk Test");
  }
  EXPECT_EQ(checked, 1);
  // The interface colours are widened to full opacity, because fromRgba reads the top byte as
  // alpha and would otherwise compare a transparent colour.
  EXPECT_EQ(composer.palette().color(QPalette::Window), QColor::fromRgba(gUIColorPanel | 0xFF000000u));
  EXPECT_EQ(composer.palette().color(QPalette::Button), QColor::fromRgba(gUIColorBarFill | 0xFF000000u));
  // The skin stores blue, green, red and the interface red, green, blue: 0x325080 from the file
  // becomes 0x805032 here.
  EXPECT_EQ(gUIColorBarFill & 0xFFFFFFu, 0x805032u);

  // Back to "Default" through its menu item.
  composer.SkinMenu()->actions().front()->trigger();
  EXPECT_EQ(skin_current().name, "Default");
  // The interface colours are globals too, so they are put back for the tests that follow.
  ui_colors_set_defaults();
}

// ---- the update check ----

TEST_F(ComposeCommands, OnlyAStartedUpdateClosesTheMainWindow) {
  TFormCompose& composer = Open();
  struct Case {
    const char* name;
    bool started;
  };
  // The check reports only whether an update was started, so "no newer version" and a failed check
  // look alike to the window and both leave the program open.
  for (const Case& c : {Case{"no newer version", false}, Case{"a failed check", false}, Case{"an update started", true}}) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case, since the last case closes it.
    QWidget main;
    main.show();
    main_window_set(&main);
    rUpdateCheck asked;
    // The fake keeps the request for inspection. It refers to locals of this pass, so it is
    // replaced at the start of the next one.
    compose_help_seams().check_for_update = [&](const rUpdateCheck& check) {
      asked = check;
      return c.started;
    };
    Trigger("CheckforUpdateNow1");
    EXPECT_EQ(asked.owner, &composer);
    EXPECT_EQ(asked.address, update_information_address());
    EXPECT_EQ(asked.version, "3.20");
    EXPECT_FALSE(asked.quiet) << "also reports when the program is current";
    EXPECT_EQ(main.isVisible(), !c.started);
    // The window is destroyed at the end of the pass, so the global pointer to it is cleared
    // first.
    main_window_set(nullptr);
  }
}

// ---- the help centre ----

TEST_F(ComposeCommands, HelpCentreClosingFollowsItsSettingAndResultThreeAsksForTheList) {
  TFormCompose& composer = Open();
  struct Case {
    const char* name;
    bool show_at_start;
    int32_t result;
    bool merge;
  };
  const Case cases[] = {
      {"closed, not shown at start", false, 0, false},
      {"closed, shown at start", true, 0, false},
      {"the newer list asked for", true, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gHelpMergeRequest = false;
    int32_t runs = 0;
    // Plays the user's part in the window: it writes the setting through the pointer it was given
    // and delivers the result both in the open parameters and as the return value.
    compose_help_seams().run_help = [&](rHelpWindowOptions& options) {
      ++runs;
      EXPECT_FALSE(options.support_text.empty());
      EXPECT_EQ(options.site, cnProductSite);
      *options.settings.show_at_start = c.show_at_start;
      options.open->result = c.result;
      return c.result;
    };
    Trigger("menuHelp");
    EXPECT_EQ(runs, 1);
    // The setting was changed from inside the help window, so the menu's check mark has to be
    // brought up to date after the run.
    EXPECT_EQ(composer.Command("ShowHelpCentre1")->isChecked(), c.show_at_start);
    EXPECT_EQ(gHelpMergeRequest.load(), c.merge);
  }
}

TEST_F(ComposeCommands, HelpUpdatesButtonAsksAndOnlyYesRequestsTheList) {
  TFormCompose& composer = Open();
  composer.ShowHelpUpdates(true);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    gHelpMergeRequest = false;
    // Both lists of results start empty in each pass, so a title from the first question can't
    // satisfy the second.
    shown.clear();
    // The question's "Yes" is its first button of the chain (id No).
    boxButton = yes ? DLG_NO : -1;
    // The click returns only after the watcher has answered the question. With -1 the box is
    // rejected, which must count as a refusal.
    QMetaObject::invokeMethod(composer.findChild<QToolButton*>("helpUpdates"), "click");
    EXPECT_EQ(shown, std::vector<std::string>{"Help Centre Update Available"});
    EXPECT_EQ(gHelpMergeRequest.load(), yes);
  }
}

// The help centre is modal to its owner alone: opening it returns at once, the program's
// other windows stay usable, and its end reaches the owner.
TEST_F(ComposeCommands, TheHelpCentreBlocksOnlyItsOwner) {
  // No run_help fake is set here, so the real window opens.
  TFormCompose& composer = Open();
  Trigger("menuHelp");
  ASSERT_NE(gHelpWindow, nullptr) << "open, and the call came back";
  TFormHelp* help = gHelpWindow;
  EXPECT_EQ(help->windowModality(), Qt::WindowModal);
  EXPECT_EQ(help->parentWidget(), &composer);
  EXPECT_TRUE(help->isVisible());
  // Changed while the window is open. The menu can only show it if the composer hears of the
  // window's end and reads the setting again.
  gCaptureCommons->sshow_hc = true;
  help->reject();
  // The window's end is handled in the event loop, so the wait allows up to two seconds. The help
  // pointer is not used after this.
  zef_test::run_events_until([] { return gHelpWindow == nullptr; }, 2000);
  EXPECT_EQ(gHelpWindow, nullptr);
  EXPECT_TRUE(composer.Command("ShowHelpCentre1")->isChecked()) << "the end reached the composer";
}

TEST_F(ComposeCommands, HelpCentreOpenAlreadyOnlyComesToTheFront) {
  TFormCompose& composer = Open();
  int32_t runs = 0;
  // Counts runs that must not happen: with a window already open, neither the menu nor the capture
  // side may start another.
  compose_help_seams().run_help = [&](rHelpWindowOptions&) { return ++runs, 0; };
  rOpenParams open;
  // Constructing the window registers it as gHelpWindow, which the assertion below confirms. It is
  // hidden so that coming to the front can be seen.
  TFormHelp help(nullptr, help_centre_options(&open, false, false));
  help.hide();
  ASSERT_EQ(gHelpWindow, &help);
  composer.menuHelpClick();
  // The capture side reaches the composer through this table of calls, so the second way of
  // opening the help centre is tried as well.
  rCaptureCalls calls;
  compose_fill_calls(calls);
  calls.show_help_centre(true, false, false);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(help.isVisible());
  // An open window takes the news of an update itself, and the call reports that with true.
  EXPECT_TRUE(calls.help_centre_updates(true));
  EXPECT_TRUE(help.UpdateAvailable());
}

TEST_F(ComposeCommands, ChosenItemsOpenOnlyAsTheirKindAllows) {
  TFormCompose& composer = Open();
  const std::string centre = Centre();
  std::filesystem::create_directories(centre + "docs");
  // The same PDF content goes into each document, so a refusal can only come from the file's place
  // or name.
  const std::string pdf = "%PDF-1.4\n%%EOF\n";
  const std::string outside = dir.path().string() + "/outside.pdf";
  zef_test::write_file(centre + "docs/guide.pdf", pdf);
  zef_test::write_file(outside, pdf);
  zef_test::write_file(centre + "docs/launcher.desktop", pdf);
  // The link's own path lies in the help folder but its target doesn't, so the path has to be
  // resolved before its place is judged.
  std::filesystem::create_symlink(outside, centre + "docs/linked.pdf");
  // The program file exists, so its rows show that being there is not enough to start it. The
  // archive of the last row is never written, and its message appears all the same.
  zef_test::write_file(centre + "tool.exe", "MZ");
  struct Case {
    const char* name;
    uint8_t kind;
    std::string target;
    std::string comment;
    std::string opened;  // what the opener received; empty: nothing
    std::string box;     // the box shown; empty: none
  };
  const Case cases[] = {
      {"an https page", HELP_HTTP, "https://pictavon.example.org/howto", "", "https://pictavon.example.org/howto", ""},
      {"a video page", HELP_WEBVIDEO, "http://video.example.org/v", "", "http://video.example.org/v", ""},
      {"a file: address", HELP_HTTP, "file:///etc/passwd", "", "", "Can't Open Web Page"},
      {"an smb: address", HELP_HTTP, "smb://host/share", "", "", "Can't Open Web Page"},
      {"a javascript: address", HELP_WEBVIDEO, "javascript:alert(1)", "", "", "Can't Open Web Page"},
      {"a PDF of the help folder", HELP_PDF, centre + "docs/guide.pdf", "", "file://" + centre + "docs/guide.pdf", ""},
      {"a PDF outside the data folder", HELP_PDF, outside, "", "", "Can't Show"},
      {"a link out of the folder", HELP_PDF, centre + "docs/linked.pdf", "", "", "Can't Show"},
      {"a .desktop file named PDF", HELP_PDF, centre + "docs/launcher.desktop", "", "", "Can't Show"},
      {"a way up and out", HELP_PDF, centre + "../../outside.pdf", "", "", "Can't Show"},
      {"an EXE: its message, never started", HELP_EXE, centre + "tool.exe", "Run the tool", "", "Information"},
      {"an EXE without a message", HELP_EXE, centre + "tool.exe", "", "", ""},
      {"a ZIP", HELP_ZIP, centre + "pack.zip", "Unpack it", "", "Information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are cleared for each row, because the comparison below expects nothing beyond
    // this row's own entry.
    opened.clear();
    shown.clear();
    help_centre_open_item({.action = c.kind, .target = c.target, .comment = c.comment, .result = 1}, &composer,
                          &composer);
    QApplication::processEvents();
    // An empty expectation becomes an empty list, not a list holding one empty string.
    EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    EXPECT_EQ(shown, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
}

TEST_F(ComposeCommands, ASampleNeedsAnOpenComposer) {
  Open();
  std::filesystem::create_directories(Centre());
  const std::string sample = Centre() + "sample.screenshot";
  // One byte with the signature's length, then the signature and nothing more: enough to look like
  // a composition, too little to be read as one.
  zef_test::write_file(sample, std::string(1, char(cnCompositionSignature.size())) + std::string(cnCompositionSignature));
  // The composer is passed as null although the fixture's window is open, so the argument decides,
  // not the existence of a window.
  help_centre_open_item({.action = HELP_SCREENSHOT, .target = sample, .result = 1}, nullptr, nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Information"});
  EXPECT_TRUE(opened.empty());
  // With the composer the sample goes to it: this one does not read, and the composer says so.
  shown.clear();
  boxes.clear();
  help_centre_open_item({.action = HELP_SCREENSHOT, .target = sample, .result = 1}, window.get(), window.get());
  // Two records are told apart: shown holds the boxes the watcher closed, boxes the messages the
  // composer put through the fixture.
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(boxes.empty());
  EXPECT_TRUE(opened.empty());
}

}  // namespace

namespace {

// The whole text is compared with the stored file, so a change of wording, site or version needs
// that file changed with it.
TEST(ComposeSupportText, IsTheGoldenForThisProgramsSiteAndVersion) {
  EXPECT_EQ(compose_support_text(), zef_test::read_file(zef_test::fixture("online/support_text.txt")));
}

}  // namespace
