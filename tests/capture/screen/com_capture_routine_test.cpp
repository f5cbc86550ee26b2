/*
 * Runs captures through DeliverCapture and DoCapture with the composer, the document save, the
 * sends and the message box replaced by fakes, then checks what those were asked to do. The
 * lambdas in rCaptureCalls write into an rRoutineLog, which the test reads afterwards. Settings
 * come from the shared gCaptureCommons, which the fixture puts into a known state with the outputs
 * off; a test switches on what it needs. Image files are really written, to a temporary folder.
 * The last tests compare message texts and need no fixture.
 */
#include "capture/screen/com_capture_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/screen/com_capture_image.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_shell.h"
#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

// What the fakes of the composer, the outputs and the sends saw.
struct rRoutineLog {
  int32_t added = 0;
  eCaptureInto into = CAPTURE_INTO_SETTING;
  bool show = false;
  std::string title;
  rCapturePlacement placement;
  int32_t cleared = 0;
  std::string document;
  std::vector<std::string> saved, copied, sent;
  std::vector<std::string> messages;  // titles of the message boxes
  bool try_nested = false;  // the message box asks for another capture
  bool nested_refused = false;
  std::vector<cBitmap*> composition;  // what the composition holds

  ~rRoutineLog() {
    for (cBitmap* image : composition) image->Release();
  }
};

cBitmap* routine_image(int32_t width = 40, int32_t height = 30) {
  auto* image = new cBitmap(width, height, bmf_32BGRA);
  image->Allocate(width, height);
  image->Clear(0xFF3080C0, 255, nullptr, 0);
  return image;
}

// The lambdas keep `log` by reference, so it must live as long as the returned calls.
// save_succeeds governs the composition save only, not the image file. confirm_save_changes is not
// set here: the test about unsaved work assigns its own.
rCaptureCalls fakes(rRoutineLog& log, bool save_succeeds = true, int32_t answer = DLG_RESULT_YES) {
  rCaptureCalls calls;
  calls.AddCapturedImage = [&log](cBitmap*& image, const rCapturePlacement& placement, eCaptureInto into, bool show,
                                  const std::string& title) {
    ++log.added;
    log.placement = placement;
    log.into = into;
    log.show = show;
    log.title = title;
    log.composition.push_back(image);
    // Nulling the caller's pointer marks the image as taken. The log releases it in its
    // destructor, so a pointer left set would leave two owners for one bitmap.
    image = nullptr;
  };
  calls.composer_open = [] { return false; };
  calls.clear_document = [&log] { ++log.cleared; };
  calls.set_document_name = [&log](const std::string& file) { log.document = file; };
  calls.save_composition_file = [&log, save_succeeds](const std::string& file) {
    if (save_succeeds) log.saved.push_back(file);
    return save_succeeds;
  };
  calls.render_output_image = [] { return routine_image(20, 10); };
  calls.CopyToClipboard = [&log](const std::string& file, const std::string&, cBitmap* image) {
    log.copied.push_back(file);
    return image != nullptr;
  };
  // Builds the fake for one way of sending. The inner lambda copies `way` and `succeeds` because
  // it outlives this call.
  auto send = [&log](const char* way, bool succeeds) {
    return [&log, way, succeeds](const std::string&, const std::string&, cBitmap*) {
      if (succeeds) log.sent.push_back(way);
      return succeeds;
    };
  };
  calls.send_by_ftp = send("ftp", true);
  calls.send_by_email = send("email", false);
  calls.send_to_twitter = send("twitter", true);
  calls.message_box = [&log, answer](const rMessageBoxOptions& options) {
    log.messages.push_back(options.title);
    // A capture asked for while the box runs its loop must wait.
    if (log.try_nested) log.nested_refused = !DoCapture({.kind = CAPTURE_KIND_ALL_MONITORS}, rCaptureCalls{});
    // A box without a Yes button gets OK whatever `answer` says, so DLG_RESULT_NO declines a
    // question but does not change how a plain notice is answered.
    return options.buttons & DLG_BIT_YES ? answer : DLG_RESULT_OK;
  };
  calls.wait_window = [](bool) {};
  return calls;
}

}  // namespace

// Gives a test fresh settings: direct path, outputs off, names numbered from 1 in a temporary
// folder. Two table tests also call SetUp and TearDown for each row, so both have to stand being
// run repeatedly on one fixture object.
class CaptureRoutine : public ::testing::Test {
protected:
  void SetUp() override {
    capture_commons_unit_start();
    commons = gCaptureCommons;
    // 1 sends a capture straight to the outputs as long as the composer is closed; 0 sends it to
    // the composer.
    commons->aft_captr = 1;
    commons->as_savess = commons->as_savebm = commons->as_toclip = commons->as_sendto = false;
    // The three counters start at 1, so a later value of 2 means the output was counted once. With
    // PNG as the format, the first image file is screenshot001.png.
    for (rDestFN* naming : {&commons->savess, &commons->savebm, &commons->sendto}) {
      naming->of_fnkind = FILE_NAME_INCR;
      naming->inc_dpath = dir.path().string();
      naming->inc_count = 1;
    }
    commons->savebm.of_format = OUTPUT_PNG;
  }
  void TearDown() override { capture_commons_unit_end(); }

  zef_test::TempDir dir;
  rCaptureCommons* commons = nullptr;
};

TEST_F(CaptureRoutine, ComposerPath) {
  for (bool composer_open : {false, true}) {
    rRoutineLog log;
    rCaptureCalls calls = fakes(log);
    // Both ways into the composer: closed with aft_captr 0, and already open with aft_captr 1,
    // where the open composer wins over the direct setting.
    commons->aft_captr = composer_open ? 1 : 0;
    calls.composer_open = [composer_open] { return composer_open; };
    DeliverCapture(routine_image(), "Notes", nullptr, calls);
    EXPECT_EQ(log.added, 1);
    EXPECT_EQ(log.into, CAPTURE_INTO_SETTING);
    EXPECT_TRUE(log.show);
    EXPECT_EQ(log.title, "Notes");
    EXPECT_EQ(log.placement.x, 0);
    EXPECT_EQ(log.placement.width, 40);
    EXPECT_EQ(log.placement.height, 30);
    EXPECT_EQ(log.cleared, 0);
    EXPECT_TRUE(log.messages.empty());
  }
}

TEST_F(CaptureRoutine, NoSource) {
  rRoutineLog log;
  DeliverCapture(nullptr, "", nullptr, fakes(log));
  EXPECT_EQ(log.added, 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"No Source"});
  // A window that is gone, whatever the display.
  rRoutineLog gone;
  gone.try_nested = true;
  // The box opens while DoCapture is still running, so the fake's own DoCapture call meets a
  // capture in progress and gets false. The outer call answers true although no image came: the
  // result says the request was taken, not that it succeeded.
  EXPECT_TRUE(DoCapture({.kind = CAPTURE_KIND_WINDOW, .window = 0x7FFFFF0}, fakes(gone)));
  EXPECT_EQ(gone.messages, std::vector<std::string>{"No Source"});
  EXPECT_TRUE(gone.nested_refused) << "a capture asked for meanwhile waits";
  EXPECT_FALSE(capture_running());
}

// The composer went away for the capture: when nothing was captured it is asked for again
// once "No Source" is answered, so the user is not left with neither.
TEST_F(CaptureRoutine, AFailedCaptureAsksForTheComposerItWentFor) {
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "the composer went" : "no composer");
    // The request is a global that outlives a test. Left over from an earlier round, it would pass
    // for a new one.
    gOpenComposerRequest = false;
    rRoutineLog log;
    EXPECT_TRUE(DoCapture({.kind = CAPTURE_KIND_WINDOW, .window = 0x7FFFFF0, .reopen_composer = reopen}, fakes(log)));
    EXPECT_EQ(log.messages, std::vector<std::string>{"No Source"});
    EXPECT_EQ(bool(gOpenComposerRequest), reopen);
  }
  gOpenComposerRequest = false;
}

// The direct path: which outputs run, what counts, and when "Not Saved ..." shows.
TEST_F(CaptureRoutine, DirectPathCountsOutputs) {
  struct rCase {
    const char* name;
    bool savess, savebm, toclip, sendto;
    bool save_succeeds;
    // Values of inc_count after the delivery, from a start of 1. In the last row ftp and Twitter
    // succeed while email fails, and sendto goes from 1 to 2: one step for the whole delivery, not
    // one per way.
    int32_t savess_count, savebm_count, sendto_count;
    // One success among the outputs is enough to keep the box away, the clipboard included,
    // although no counter moves for it. With every output off nothing succeeds, so the box shows.
    bool not_saved;
    std::vector<std::string> sent;
  } const cases[] = {
      {"every output off", false, false, false, false, true, 1, 1, 1, true, {}},
      {"document saved", true, false, false, false, true, 2, 1, 1, false, {}},
      {"document not saved", true, false, false, false, false, 1, 1, 1, true, {}},
      {"image written", false, true, false, false, true, 1, 2, 1, false, {}},
      {"clipboard only", false, false, true, false, true, 1, 1, 1, false, {}},
      {"sent two ways of three", false, false, false, true, true, 1, 1, 2, false, {"ftp", "twitter"}},
  };
  for (const rCase& c : cases) {
    SetUp();
    commons->as_savess = c.savess;
    commons->as_savebm = c.savebm;
    commons->as_toclip = c.toclip;
    commons->as_sendto = c.sendto;
    commons->df_ftpuse = commons->df_bymail = commons->tw_sendto = true;
    rRoutineLog log;
    DeliverCapture(routine_image(), "Notes", nullptr, fakes(log, c.save_succeeds));
    EXPECT_EQ(log.added, 1) << c.name;
    // The direct path puts the image into the composition too, as a new one, but does not show the
    // composer.
    EXPECT_EQ(log.into, CAPTURE_INTO_NEW) << c.name;
    EXPECT_FALSE(log.show) << c.name;
    EXPECT_EQ(log.cleared, 1) << c.name;
    EXPECT_EQ(commons->savess.inc_count, c.savess_count) << c.name;
    EXPECT_EQ(commons->savebm.inc_count, c.savebm_count) << c.name;
    EXPECT_EQ(commons->sendto.inc_count, c.sendto_count) << c.name;
    EXPECT_EQ(!log.messages.empty() && log.messages.back() == "Not Saved ...", c.not_saved) << c.name;
    EXPECT_EQ(log.sent, c.sent) << c.name;
    if (c.savess && c.save_succeeds) {
      EXPECT_EQ(log.document, log.saved.at(0)) << c.name;
    }
    TearDown();
  }
}

// A capture that starts a new composition (the direct output, or nw_afcapt into the
// composer) asks about unsaved work first; Cancel adds it to that work in the composer.
TEST_F(CaptureRoutine, ANewCompositionFromACaptureAsksAboutUnsavedWork) {
  enum eAnswer { NONE, YES, NO, CANCEL };
  struct rCase {
    const char* name;
    bool direct;      // aft_captr 1, else nw_afcapt into the composer
    bool unsaved;
    eAnswer answer;   // what the question answers (a Yes whose save fails answers as Cancel)
    bool asked;
    eCaptureInto into;
    bool show;        // the composer path (else the direct outputs ran)
  } const cases[] = {
      {"direct, saved work", true, false, NONE, false, CAPTURE_INTO_NEW, false},
      {"direct, unsaved, Yes", true, true, YES, true, CAPTURE_INTO_NEW, false},
      {"direct, unsaved, No", true, true, NO, true, CAPTURE_INTO_NEW, false},
      {"direct, unsaved, Cancel", true, true, CANCEL, true, CAPTURE_INTO_EXISTING, true},
      {"nw_afcapt, saved work", false, false, NONE, false, CAPTURE_INTO_SETTING, true},
      {"nw_afcapt, unsaved, Yes", false, true, YES, true, CAPTURE_INTO_SETTING, true},
      {"nw_afcapt, unsaved, No", false, true, NO, true, CAPTURE_INTO_SETTING, true},
      {"nw_afcapt, unsaved, Cancel", false, true, CANCEL, true, CAPTURE_INTO_EXISTING, true},
  };
  for (const rCase& c : cases) {
    SetUp();
    commons->aft_captr = c.direct ? 1 : 0;
    commons->nw_afcapt = !c.direct;
    rRoutineLog log;
    rCaptureCalls calls = fakes(log);
    std::vector<std::string> asked;
    // True means stop and leave the unsaved work alone. Yes and No both come back as false, so the
    // capture goes on. For saved work no question is noted, which keeps `asked` empty.
    calls.confirm_save_changes = [&](QWidget*, const std::string& action) {
      if (!c.unsaved) return false;
      asked.push_back(action);
      return c.answer == CANCEL;
    };
    DeliverCapture(routine_image(), "Notes", nullptr, calls);
    EXPECT_EQ(asked, c.asked ? std::vector<std::string>{"a New Composition from the Capture"} : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(log.added, 1) << c.name;
    // Cancel turns both routes into CAPTURE_INTO_EXISTING with the composer shown. After Yes or No
    // the direct route starts a new composition, while nw_afcapt still passes
    // CAPTURE_INTO_SETTING.
    EXPECT_EQ(log.into, c.into) << c.name;
    EXPECT_EQ(log.show, c.show) << c.name;
    EXPECT_EQ(log.cleared, c.show ? 0 : 1) << c.name << ": the direct path names no document";
    // SetUp left the outputs off, so a direct delivery ends with exactly one "Not Saved ..." box.
    // Here that box is the sign that the direct path ran.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "Not Saved ..."), c.show ? 0 : 1) << c.name;
    TearDown();
  }
}

TEST_F(CaptureRoutine, ImageFileWrittenAndAskedBeforeOverwriting) {
  commons->as_savebm = true;
  // Off, the captured image itself is written, 40 pixels wide; on, the result of
  // render_output_image, 20 wide. The width read back tells them apart.
  commons->ac_applyp = false;
  const std::string file = (dir.path() / "screenshot001.png").string();
  // A new file: written, counted and remembered.
  {
    rRoutineLog log;
    DeliverCapture(routine_image(), "", nullptr, fakes(log));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(gLastImageFile, file);
    cImagePNG png;
    cFileFlow flow(file, cnFileModeRead);
    ASSERT_TRUE(flow.Open());
    ASSERT_TRUE(png.Open(&flow));
    EXPECT_EQ(png.Width(), 40);
  }
  // The name exists (the counter was set back): declined, nothing written or counted.
  commons->savebm.inc_count = 1;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // capture looks for the file.
  std::ofstream(file, std::ios::binary) << "old";
  {
    rRoutineLog log;
    DeliverCapture(routine_image(), "", nullptr, fakes(log, true, DLG_RESULT_NO));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Question", "Not Saved ..."}));
    EXPECT_EQ(zef_test::read_file(file), "old");
    EXPECT_EQ(commons->savebm.inc_count, 1);
  }
  // With the composition profile applied, the rendered output is written.
  commons->ac_applyp = true;
  // The declined write left the counter at 1, so this delivery meets screenshot001.png again and
  // replaces it.
  commons->savebm.of_overex = true;
  {
    rRoutineLog log;
    DeliverCapture(routine_image(), "", nullptr, fakes(log));
    cImagePNG png;
    cFileFlow flow(file, cnFileModeRead);
    ASSERT_TRUE(flow.Open());
    ASSERT_TRUE(png.Open(&flow));
    EXPECT_EQ(png.Width(), 20);
  }
}

TEST_F(CaptureRoutine, AnImageFileIsNamedByWhatIsWritten) {
  commons->as_savebm = true;
  commons->ac_applyp = false;
  struct rCase {
    uint8_t format;
    const char* file;
  } const cases[] = {{OUTPUT_PNG, "screenshot001.png"}, {OUTPUT_JPG, "screenshot002.jpg"},
                     {OUTPUT_PDF, "screenshot003.jng"}, {OUTPUT_GIF, "screenshot004.jng"}};
  // The counter runs on from row to row, 1 to 4, so the numbers in the names depend on the order
  // of the table. PDF and GIF both come out as .jng while of_format stays as set.
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.file);
    commons->savebm.of_format = c.format;
    rRoutineLog log;
    DeliverCapture(routine_image(), "", nullptr, fakes(log));
    EXPECT_EQ(gLastImageFile, (dir.path() / c.file).string());
    EXPECT_EQ(commons->savebm.of_format, c.format) << "the setting keeps its code";
  }
}

TEST_F(CaptureRoutine, FailedWriteKeepsTheOldFile) {
  const std::string file = (dir.path() / "kept.jpg").string();
  std::ofstream(file, std::ios::binary) << "old picture";
  // JPEG holds at most 65500 pixels a side: the codec fails after the file was begun.
  std::unique_ptr<cBitmap, rBitmapRelease> wide(routine_image(70000, 1));
  EXPECT_FALSE(write_image_file(wide.get(), file, OUTPUT_JPG));
  EXPECT_EQ(zef_test::read_file(file), "old picture");
  // The empty braces become the end iterator, so this counts the entries in the folder: kept.jpg
  // alone makes 1, a leftover temporary would make 2.
  const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  EXPECT_EQ(entries, 1) << "no temporary file is left";
  // The same through the direct path: not counted, "Not Saved ...".
  commons->as_savebm = true;
  commons->ac_applyp = false;
  commons->savebm.of_format = OUTPUT_JPG;
  // A direct name uses of_direfn as it is, without the counter, so the delivery aims at the same
  // file as above.
  commons->savebm.of_fnkind = FILE_NAME_DIRECT;
  commons->savebm.of_direfn = file;
  // No overwrite question is asked with this set, which leaves "Not Saved ..." as the only box.
  commons->savebm.of_overex = true;
  rRoutineLog log;
  DeliverCapture(routine_image(70000, 1), "", nullptr, fakes(log));
  EXPECT_EQ(zef_test::read_file(file), "old picture");
  EXPECT_EQ(log.messages, std::vector<std::string>{"Not Saved ..."});
  // Compared with the name, not with empty: the global may still hold a file from an earlier test.
  EXPECT_TRUE(gLastImageFile != file);
}

// The name contains ~ and <, which the message mark-up uses itself. The expected text carries it
// unchanged between ~(" and ")", where it stands as plain characters.
TEST(CaptureRoutineText, OverwriteQuestionKeepsTheNameAsData) {
  EXPECT_EQ(overwrite_question_text("/home/a/shot~<b>.png", "image"),
            "Destination filename~(p)\"~(\"/home/a/shot~<b>.png\")\"~(p)already exists.~(p) ~<ct=Green>Do You wish to "
            "overwrite existing image file ?~> ");
}

// A failed capture of a monitor says which monitor it was, or that the cursor lay on none.
TEST(CaptureRoutineText, AFailedMonitorCaptureNamesTheMonitor) {
  const rMonitorLayout two{.monitors = {{0, 0, 640, 480}, {640, 0, 640, 480}}, .screen_width = 640,
                           .screen_height = 480};
  // The root is 1280 wide, both monitors together, while screen_width is 640. The text for All
  // Monitors gives 1280 x 480, so its size comes from the root.
  const rRectI root{.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 480};
  // 900 lies in the second monitor, which covers x 640 to 1279; 1500 lies past both.
  const rScreenPoint second{900, 200}, beyond{1500, 300};
  struct rCase {
    const char* name;
    uint8_t kind;
    rMonitorLayout layout;
    const rScreenPoint* pointer;
    const char* text;
  } const cases[] = {
      {"all monitors", CAPTURE_KIND_ALL_MONITORS, two, &second,
       "The capture of All Monitors (1280 x 480 pixels) was unsuccessful. Try again, or capture the Current Monitor. "},
      {"the monitor under the cursor", CAPTURE_KIND_MONITOR_AT_CURSOR, two, &second,
       "The capture of Monitor 2 of 2 (640 x 480 at 640, 0), the monitor under the cursor, was unsuccessful. Try "
       "again, or capture All Monitors. "},
      {"a cursor on no monitor", CAPTURE_KIND_MONITOR_AT_CURSOR, two, &beyond,
       "The capture of the Current Monitor was unsuccessful: no monitor lies under the cursor at 1500, 300. Move the "
       "cursor onto a monitor and try again, or capture All Monitors. "},
      {"a desktop that cannot be read", CAPTURE_KIND_MONITOR_AT_CURSOR, {}, nullptr,
       "The capture of the Current Monitor was unsuccessful: the cursor or the monitors cannot be read. Try again, or "
       "capture All Monitors. "},
      {"a window: the window's own text", CAPTURE_KIND_WINDOW, two, &second, ""},
      {"transparent: the window's own text", CAPTURE_KIND_TRANSPARENT, two, &second, ""},
  };
  for (const rCase& c : cases) EXPECT_EQ(monitor_failure_text(c.kind, c.layout, root, c.pointer), c.text) << c.name;
}
