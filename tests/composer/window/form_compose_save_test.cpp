// The composer's output commands offscreen: "Save As Image" with its step list, overwrite
// question, formats, counter and after-steps; the clipboard copy; the single sends; the
// output folder. The clipboard and send jobs are fakes, links go to a recording opener, and
// the program's own failure boxes are answered as they show.
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_output_commands.h"
#include "composer/model/com_output_save.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_worker.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "library/model/com_image_commands.h"
#include "online/send/com_send_hosting.h"
#include "online/send/form_send_ftp.h"
#include "online/send/form_send_mail.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"

namespace {

// A clipboard job that succeeds or fails with a text, telling the test when it ran.
class FakeClipJob : public cWorker {
public:
  // The flag and callback are fixed when the job is made, so changing the fixture's clip_fails
  // afterwards affects the next job and not one already handed out. The state is set to JOB_READY
  // here because no other set-up step follows.
  FakeClipJob(bool fails, std::function<void()> ran) : mFails(fails), mRan(std::move(ran)) { SetState(JOB_READY); }
  void Run(TWorkerThread*) override {
    // The error is raised inside RunGuarded rather than thrown straight out of Run, so the failure
    // takes the job's own path to the command's box. mRan comes first: a failing job still leaves
    // its "clipboard" step, and the failure box is recorded after it.
    RunGuarded([&] {
      mRan();
      if (mFails) raise_error(errRunTime, "The clipboard is busy.");
    });
  }

private:
  bool mFails;
  std::function<void()> mRan;
};

// What a box was asked with.
struct rBoxSeen {
  // The strings are copied because the options belong to the caller and are seen here just for the
  // length of the call. dont_show stays a pointer, so a test can compare its address with the
  // settings field the box is meant to write.
  std::string title, text;
  int32_t width = 0, height = 0, default_result = 0;
  bool* dont_show = nullptr;
  std::vector<std::pair<std::string, int32_t>> buttons;  // custom captions and widths
};

// Fixture for the output commands. Boxes, opened links and clipboard jobs all append to one list,
// steps, so a test can compare the order of effects across the three as a single vector.
class ComposeSave : public ComposeWindow {
protected:
  // The fakes go in before Open(), so a box or link the opening window causes is recorded too.
  // AddPicture comes last because it lays the scene out on the window's canvas.
  void SetUp() override {
    ComposeWindow::SetUp();
    // Answers the program's questions without showing them: it records the request, optionally
    // ticks "Don't show", then looks the answer up by title. A title with no entry in answers gets
    // DLG_RESULT_OK, so a test has to name the boxes it wants refused.
    TFormCompose::SetBoxAnswer([this](const rMessageBoxOptions& options) {
      rBoxSeen seen{options.title, options.text, options.width, options.height, options.default_result,
                    options.dont_show, {}};
      // The custom buttons arrive as a linked chain; they are flattened into caption and width
      // pairs, so that a test can compare them with a plain list in display order.
      for (cButton* b = options.chain; b; b = b->next) seen.buttons.emplace_back(b->caption, b->width);
      seen_boxes.push_back(seen);
      steps.push_back("box " + options.title);
      // Written through the pointer, as a user's tick would be, so it changes the bound setting
      // itself. Boxes without the option pass null and are skipped.
      if (tick_dont_show && options.dont_show) *options.dont_show = true;
      const auto found = answers.find(options.title);
      return found == answers.end() ? DLG_RESULT_OK : found->second;
    });
    link_opener_set([this](const std::string& url) {
      steps.push_back("open " + url);
      return opener_takes;
    });
    // A fresh job is made per copy. The image pointer is noted when the job is made, while
    // Describe runs inside the job, so the step shows the composition and window as they are at
    // the moment of copying.
    output_jobs().clipboard = [this](cBitmap* image, const std::string&, const std::string&) {
      clip_image = image;
      return make_worker<FakeClipJob>(clip_fails, [this] { steps.push_back(Describe("clipboard")); });
    };
    // The program's own failure boxes ("Can't Show") are closed as they show.
    watch = new QTimer(qApp);
    // A modal box blocks the command that shows it, but its event loop still serves timers, so
    // this one can close it from within. The step uses the same "box " prefix as the answerer, so
    // in steps both kinds of box look alike.
    QObject::connect(watch, &QTimer::timeout, [this] {
      if (auto* box = dynamic_cast<TFormDlg*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        steps.push_back("box " + box->Heading()->HeadingScene().caption_text);
        box->reject();
      }
    });
    watch->start(5);
    // These two are globals that outlive a test. A leftover path would turn "ShowLastOutput1" on
    // before anything was saved.
    gLastImageFile.clear();
    gLastOutputName.clear();
    SaveOutputStraightTo(dir / "out/shot.png", false);
    Open();
    AddPicture(120, 80);
  }
  // The timer, the opener and the jobs hold callbacks that capture this fixture. They are removed
  // before the base class takes the window down, so none can fire into a half-dismantled test.
  void TearDown() override {
    delete watch;
    link_opener_set(nullptr);
    output_jobs() = {};
    gLastImageFile.clear();
    gLastOutputName.clear();
    ComposeWindow::TearDown();
  }
  // Adds an entry through the base fixture and gives it real pixels, so that the commands have
  // something to render. The inner scope ends the lock before RebuildScene runs; release() passes
  // the bitmap's ownership to img_source.
  void AddPicture(int32_t width, int32_t height) {
    rCapEntry* e = AddImage(width, height);
    {
      std::lock_guard hold(gCaptureLock);
      e->img_source.reset(
          zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF3366CCu; }).release());
    }
    window->Canvas()->RebuildScene();
  }
  rCaptureCommons& Commons() { return *gCaptureCommons; }
  // Appends what has already happened to the composition and window. A bare "clipboard" therefore
  // proves that the copy ran before any clearing or closing; had the clear step come first, it
  // would read "clipboard (cleared)".
  std::string Describe(const char* step) {
    return std::string(step) + (IsCompositionEmpty() ? " (cleared)" : "") + (window->isVisible() ? "" : " (closed)");
  }
  // Goes through the QAction, as the menu or key does. Qt ignores trigger() on a disabled action,
  // so this also tests the command's enabling.
  void SaveAsImage() { window->Command("OutputImage2")->trigger(); }

  QTimer* watch = nullptr;
  // Result by box title, read each time a box is asked, so a test can change an answer between two
  // runs of a command.
  std::map<std::string, int32_t> answers;
  std::vector<rBoxSeen> seen_boxes;
  bool tick_dont_show = false;  // the answerer ticks a box's "Don't show"
  std::vector<std::string> steps;
  // Returned to whoever opens a link; false stands for a system that refuses it and leads to the
  // "Can't Show" box.
  bool opener_takes = true;
  bool clip_fails = false;
  // Borrowed, not owned. The window has let go of its output image once a command ends, so tests
  // compare this pointer and do not read through it.
  cBitmap* clip_image = nullptr;
};

// ---- the step list ----

TEST(SaveAsImageSteps, EachConditionAddsItsLine) {
  // Each case changes one setting of a fresh record and lists the step texts it should give. The
  // expected mark-up is assembled independently here and compared whole, so a changed blank or
  // number fails too.
  struct rCase {
    const char* name;
    std::function<void(rCaptureCommons&)> set;
    std::vector<std::string> lines;  // the numbered steps' texts, in order
    // The closing remark comes with the clipboard, show and clear steps, which have commands of
    // their own. Resizing or closing alone does not bring it.
    bool remark;
  };
  const rCase cases[] = {
      {"saving only", [](rCaptureCommons&) {}, {"Save Output Image to \"~(\"/o/a.png\")\"."}, false},
      {"resize first", [](rCaptureCommons& c) { c.composition->df_resize = true; },
       {"Resize Output Image to 640 x 480 pixels.", "Save Output Image to \"~(\"/o/a.png\")\"."}, false},
      {"clipboard", [](rCaptureCommons& c) { c.df_clipcp = true; },
       {"Save Output Image to \"~(\"/o/a.png\")\".", "Copy Output Image to Clipboard."}, true},
      {"show", [](rCaptureCommons& c) { c.df_doshow = true; },
       {"Save Output Image to \"~(\"/o/a.png\")\".", "Show Output Image with system associated image viewer."}, true},
      {"clear", [](rCaptureCommons& c) { c.nw_afoutp = true; },
       {"Save Output Image to \"~(\"/o/a.png\")\".", "Clear whole Capture Scene. "}, true},
      {"close alone has no remark", [](rCaptureCommons& c) { c.cl_afoutp = true; },
       {"Save Output Image to \"~(\"/o/a.png\")\".", "Close Image Composer window. "}, false},
      {"all six in order",
       [](rCaptureCommons& c) {
         // The resize switch lives in the composition, the other four in the settings record
         // itself. With all of them on, the order of the lines is the order in which the command
         // works.
         c.composition->df_resize = true;
         c.df_clipcp = c.df_doshow = c.nw_afoutp = c.cl_afoutp = true;
       },
       {"Resize Output Image to 640 x 480 pixels.", "Save Output Image to \"~(\"/o/a.png\")\".",
        "Copy Output Image to Clipboard.", "Show Output Image with system associated image viewer.",
        "Clear whole Capture Scene. ", "Close Image Composer window. "},
       true},
  };
  const std::string head =
      "You are going to Save ~<ct=blue>Final Output Image~> As Bitmap File.~(p) ~{text <fs:pt=\"-2\">}~<ct=green>"
      "Depending on the configuration of options on the Save As Image panel, following actions will be performed as "
      "a part of this operation:~>~(p) ~[tags]";
  const std::string remark =
      "~<ct=green>Some of above mentioned steps can be issued also individually by choosing appropriate function "
      "from top toolbar.~>~(p) ";
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record per case keeps one case's switches out of the next. The switches are also
    // turned off explicitly, so the result does not depend on what a fresh record starts with.
    rCaptureCommons commons;
    commons.composition = std::make_unique<rComposition>();
    commons.composition->df_resize = false;
    commons.df_clipcp = commons.df_doshow = commons.nw_afoutp = commons.cl_afoutp = false;
    commons.out_fname = "/o/a.png";
    c.set(commons);
    std::string expected = head;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // The clipboard, clear and close lines end with a blank after the paragraph mark.
      const std::string& line = c.lines[i];
      const bool blank = line.starts_with("Copy") || line.starts_with("Clear") || line.starts_with("Close");
      // Numbers start at 1: the clipboard case gives "~{tag}[1]~}Save ..." and then
      // "~{tag}[2]~}Copy ...", the second with the extra blank after its paragraph mark.
      expected += "~{tag}[" + std::to_string(i + 1) + "]~}" + line + "~(p)" + (blank ? " " : "");
    }
    expected += "~]~)";
    if (c.remark) expected += remark;
    const rOutputSteps steps = save_as_image_steps(commons, 640, 480);
    EXPECT_EQ(steps.text, expected);
    // The remark counts as one more line for the box's height. The clipboard case has 2 steps and
    // the remark, so 3 lines and 270 + 90 = 360; all six steps with the remark make 7 lines and
    // 480.
    const int32_t lines = int32_t(c.lines.size()) + (c.remark ? 1 : 0);
    EXPECT_EQ(steps.lines, lines);
    EXPECT_EQ(steps.Height(), 270 + 30 * lines);
  }
}

// The name holds both mark-up and a quote, which would end the quoted literal early and let the
// rest act as mark-up. The quote must come out doubled: x".png becomes x"".png and stays inside
// the literal.
TEST(SaveAsImageSteps, AFileNameCannotInjectMarkUp) {
  rCaptureCommons commons;
  commons.composition = std::make_unique<rComposition>();
  commons.out_fname = "/o/~<ct=red>x\".png";
  const std::string text = save_as_image_steps(commons, 1, 1).text;
  EXPECT_EQ(text.find("~<ct=red>x\".png\")"), std::string::npos) << text;
  EXPECT_NE(text.find("~(\"/o/~<ct=red>x\"\".png\")"), std::string::npos) << text;
  // A name with blanks is quoted word by word, so the line can wrap between them.
  commons.out_fname = "/a b/c.png";
  // The blank in "/a b/c.png" splits it into two literals, "/a" and "b/c.png", with an ordinary
  // blank between them.
  EXPECT_NE(save_as_image_steps(commons, 1, 1).text.find("to \"~(\"/a\") ~(\"b/c.png\")\".~(p)"), std::string::npos);
}

// Each account command opens its window modally; closing it ends the command. (The Twitter
// items stay hidden, and a hidden action cannot be triggered.)
TEST_F(ComposeSave, TheAccountCommandsOpenTheirWindows) {
  // A case with a button clicks that panel button; the others trigger the menu action. The action
  // is still looked up and checked for both, since the button runs the same command.
  struct rCase {
    const char* command;
    std::function<bool(QWidget*)> is_its_window;
    const char* button = nullptr;  // the Send To panel's button that runs the command instead
  } const cases[] = {
      {"FTPSettings1", [](QWidget* w) { return dynamic_cast<TFormFTP*>(w) != nullptr; }},
      {"Emailsettings1", [](QWidget* w) { return dynamic_cast<TFormEmailShow*>(w) != nullptr; }},
      {"SMTPServerSettings1", [](QWidget* w) { return dynamic_cast<TFormSMTP*>(w) != nullptr; }},
      {"FTPSettings1", [](QWidget* w) { return dynamic_cast<TFormFTP*>(w) != nullptr; }, "sendFTPSettings"},
      {"Emailsettings1", [](QWidget* w) { return dynamic_cast<TFormEmailShow*>(w) != nullptr; }, "sendMailSettings"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.button ? c.button : c.command);
    QAction* command = window->Command(c.command);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    bool seen = false;
    // A local timer that hides the fixture's member of the same name; the fixture's own timer
    // keeps running beside it.
    QTimer watch;
    watch.setInterval(10);
    // Connected and started before the command, because trigger() and Click() do not return until
    // the modal window is closed. Closing it here is what lets the test go on; without it the
    // command would wait for ever.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      seen = c.is_its_window(modal);
      modal->close();
    });
    watch.start();
    if (c.button) {
      auto* button = window->findChild<TQLNButton*>(c.button);
      ASSERT_NE(button, nullptr);
      button->Click();
    } else {
      command->trigger();
    }
    // Stopped before the checks, so the timer cannot act on windows that belong to the next case.
    watch.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// "Don't show" ticked in the list is what the panel's "Preview Save As Image Options" shows.
TEST_F(ComposeSave, DontShowTickedInTheListClearsThePanelsPreviewBox) {
  rCaptureCommons& c = Commons();
  c.dont_onf = false;
  // The field was set directly, which the panel does not notice by itself. The check box shows the
  // inverse of dont_onf, so false must appear as ticked.
  window->SyncOutputPanel();
  auto* preview = dynamic_cast<TQLNCheckBox*>(window->findChild<QWidget*>("OutPreviewOutputOptions1"));
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(preview->Checked());
  tick_dont_show = true;
  // Refusing the list shows that the tick is kept and passed to the panel even when the save
  // itself is cancelled.
  answers["Save As Image"] = DLG_RESULT_NO;
  SaveAsImage();
  EXPECT_TRUE(c.dont_onf);
  EXPECT_FALSE(preview->Checked());
}

// Runs the command three times: refused, accepted, then with the list switched off. The first run
// must leave neither a file nor the output view behind.
TEST_F(ComposeSave, StepListAsksFirstAndBindsDontShow) {
  rCaptureCommons& c = Commons();
  c.dont_onf = false;
  c.composition->df_resize = false;
  c.df_doshow = true;
  opener_takes = true;
  answers["Save As Image"] = DLG_RESULT_NO;
  SaveAsImage();
  ASSERT_EQ(seen_boxes.size(), 1u);
  const rBoxSeen& box = seen_boxes[0];
  EXPECT_EQ(box.title, "Save As Image");
  EXPECT_EQ(box.width, 520);
  // Two steps and the remark are 3 lines, so 270 + 90 = 360.
  EXPECT_EQ(box.height, 270 + 30 * 3) << "save, show and the remark";
  // Compares addresses, not values: the box must write straight into the settings field, so that a
  // tick needs no copying back.
  EXPECT_EQ(box.dont_show, &c.dont_onf);
  EXPECT_EQ(box.default_result, DLG_RESULT_YES);
  EXPECT_EQ(box.buttons, (std::vector<std::pair<std::string, int32_t>>{{"Continue", 100}, {"Cancel", 87}}));
  EXPECT_FALSE(std::filesystem::exists(c.out_fname)) << "Cancel ends the command";
  EXPECT_FALSE(window->IsOutputView());

  answers["Save As Image"] = DLG_RESULT_YES;
  SaveAsImage();
  EXPECT_TRUE(std::filesystem::exists(c.out_fname));
  // With "Don't show" on, no list.
  c.dont_onf = true;
  // The second run left the file in place. Without this the third would ask the overwrite
  // question, and seen_boxes would not be empty.
  c.of_overex = true;
  seen_boxes.clear();
  SaveAsImage();
  EXPECT_TRUE(seen_boxes.empty());
}

// ---- writing ----

TEST_F(ComposeSave, EachFormatIsWrittenAsItsKind) {
  // The signature is the start of the file's content, so the test proves what was encoded and not
  // just which extension the name got.
  struct rCase {
    uint8_t format;
    std::string signature;
  } const cases[] = {{OUTPUT_JPG, "\xFF\xD8\xFF"},
                     {OUTPUT_PNG, "\x89PNG"},
                     {OUTPUT_BMP, "BM"},
                     {OUTPUT_JNG, "\x8BJNG"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.format));
    Commons().of_format = c.format;
    Commons().of_overex = true;
    SaveAsImage();
    ASSERT_FALSE(gLastImageFile.empty());
    EXPECT_EQ(zef_test::read_file(gLastImageFile).substr(0, c.signature.size()), c.signature);
    // The base name "shot" stays as set up; the extension follows of_format although the name was
    // first given as shot.png.
    EXPECT_EQ(std::filesystem::path(gLastImageFile).filename(),
              std::string("shot") + (c.format == OUTPUT_JPG ? ".jpg" : c.format == OUTPUT_PNG ? ".png"
                                     : c.format == OUTPUT_BMP ? ".bmp" : ".jng"));
  }
}

// The file holds "earlier" before each case, so an overwrite shows in the content; existence alone
// would prove nothing. Closing the question counts as refusing it.
TEST_F(ComposeSave, AnExistingFileIsOverwrittenOnlyWhenAllowed) {
  struct rCase {
    const char* name;
    bool overwrite;
    int32_t answer;
    bool asked, written;
  } const cases[] = {
      {"overwrite on: no question", true, DLG_RESULT_NO, false, true},
      {"question answered Yes", false, DLG_RESULT_YES, true, true},
      {"question answered No", false, DLG_RESULT_NO, true, false},
      {"question closed", false, DLG_RESULT_CANCEL, true, false},
  };
  const std::string file = dir / "out/shot.png";
  std::filesystem::create_directories(dir / "out");
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the command looks at the file.
    std::ofstream(file, std::ios::binary) << "earlier";
    Commons().of_overex = c.overwrite;
    answers["Question"] = c.answer;
    seen_boxes.clear();
    // Set as if an earlier save had succeeded, so that the refused cases can show it being
    // forgotten.
    gLastImageFile = file;
    SaveAsImage();
    EXPECT_EQ(!seen_boxes.empty() && seen_boxes[0].title == "Question", c.asked);
    if (c.asked) {
      EXPECT_EQ(seen_boxes[0].width, 450);
      EXPECT_EQ(seen_boxes[0].height, 270);
      EXPECT_EQ(seen_boxes[0].text, overwrite_question_text(file, "image"));
    }
    EXPECT_EQ(zef_test::read_file(file) != "earlier", c.written);
    // A refused overwrite forgets the last saved image, so its command turns off.
    EXPECT_EQ(window->Command("ShowLastOutput1")->isEnabled(), c.written);
  }
}

// The name is put together from base, counter, suffix and date: 7 with three digits gives
// shot007_a_ and then the date. An empty inc_dpath selects the "Captured" folder under the
// documents folder.
TEST_F(ComposeSave, AnIncrementalSaveCountsUpAndNamesTheNext) {
  rCaptureCommons& c = Commons();
  c.of_fnkind = FILE_NAME_INCR;
  c.inc_dpath.clear();
  c.inc_bsfnm = "shot";
  c.inc_count = 7;
  c.inc_dguse = true;
  c.inc_digts = 3;
  c.inc_sfuse = true;
  c.inc_sufix = "_a";
  c.inc_dtuse = true;
  c.of_format = OUTPUT_PNG;
  SaveAsImage();
  // The date is matched by its shape, so the test does not depend on the day it runs.
  const std::regex seventh(documents_folder() + "Captured/shot007_a_[0-9]{4}-[0-9]{2}-[0-9]{2}\\.png");
  EXPECT_TRUE(std::regex_match(gLastImageFile, seventh)) << gLastImageFile;
  EXPECT_TRUE(std::filesystem::exists(gLastImageFile));
  EXPECT_EQ(gLastOutputName, gLastImageFile);
  // The counter goes up after the write, and out_fname is built again at once: the saved file is
  // 007 while the name now waiting is 008.
  EXPECT_EQ(c.inc_count, 8);
  EXPECT_NE(c.out_fname.find("/Captured/shot008_a_"), std::string::npos) << c.out_fname;
}

// All after-steps but closing are switched on, so a step list with just the failure box proves
// that a failed write stops the command before copying, showing or clearing.
TEST_F(ComposeSave, AFailedWriteSaysSoAndStopsKeepingTheEarlierFile) {
  rCaptureCommons& c = Commons();
  c.of_fnkind = FILE_NAME_INCR;
  c.inc_dpath = dir / "busy";
  c.inc_bsfnm = "shot";
  c.inc_count = 7;
  // Without date and suffix the name stays the same between building it here and the save, so the
  // folder created below really stands in its way.
  c.inc_dtuse = c.inc_sfuse = false;
  c.of_overex = true;
  c.df_clipcp = c.df_doshow = c.nw_afoutp = true;
  // A folder stands where the file goes: it cannot be replaced.
  window->BuildOutputFileName();
  // out_fname has to be built from the changed settings first; before that call it still names the
  // file from SetUp. The file put inside makes the folder non-empty and is the content that must
  // survive.
  std::filesystem::create_directories(c.out_fname);
  std::ofstream(c.out_fname + "/inside", std::ios::binary) << "kept";
  SaveAsImage();
  EXPECT_EQ(steps, std::vector<std::string>{"box Can't Save"});
  // With the system's reason: the file cannot replace a folder.
  EXPECT_EQ(seen_boxes[0].text, save_failure_text(c.out_fname, EISDIR));
  EXPECT_EQ(zef_test::read_file(c.out_fname + "/inside"), "kept");
  // The number is not used up by a failure, so the next try aims at the same name. The rendered
  // image is released here too, as after a successful save.
  EXPECT_EQ(c.inc_count, 7);
  EXPECT_FALSE(IsCompositionEmpty());
  EXPECT_FALSE(window->Command("ShowLastOutput1")->isEnabled());
  EXPECT_EQ(window->HeldOutputImage(), nullptr);
}

TEST_F(ComposeSave, AfterStepsRunInOrderAfterTheWrite) {
  rCaptureCommons& c = Commons();
  c.df_clipcp = c.df_doshow = c.nw_afoutp = c.cl_afoutp = true;
  SaveAsImage();
  const std::string file = dir / "out/shot.png";
  ASSERT_EQ(gLastImageFile, file);
  // Clearing and closing leave no step of their own. Their place is read from the bare
  // "clipboard", without "(cleared)" or "(closed)", and from the state checked below.
  EXPECT_EQ(steps, (std::vector<std::string>{"clipboard", "open file://" + file}));
  EXPECT_NE(clip_image, nullptr);
  EXPECT_TRUE(IsCompositionEmpty()) << "cleared";
  EXPECT_FALSE(window->isVisible()) << "closed";
  EXPECT_EQ(window->HeldOutputImage(), nullptr);
  EXPECT_TRUE(window->Command("ShowLastOutput1")->isEnabled());
}

// A failure after the write does not undo or stop anything: each box directly follows its own
// step, then the next step runs, and the clear at the end still happens.
TEST_F(ComposeSave, ViewerAndClipboardFailuresAreShownAndTheCommandGoesOn) {
  rCaptureCommons& c = Commons();
  c.df_clipcp = c.df_doshow = c.nw_afoutp = true;
  clip_fails = true;
  opener_takes = false;
  SaveAsImage();
  const std::string file = dir / "out/shot.png";
  EXPECT_EQ(steps, (std::vector<std::string>{"clipboard", "box Copy to Clipboard Unsuccessful",
                                             "open file://" + file, "box Can't Show"}));
  // The text raised by FakeClipJob reaches the box unchanged.
  EXPECT_EQ(seen_boxes[0].text, "The clipboard is busy.");
  EXPECT_EQ(seen_boxes[0].width, 400);
  EXPECT_EQ(seen_boxes[0].height, 200);
  EXPECT_TRUE(IsCompositionEmpty()) << "the clear step still ran";
}

// The command depends on the file on disk as well as on a remembered name. After the removal
// gLastImageFile still holds the path, and UpdateShowLastSaved is what notices that the file is
// gone.
TEST_F(ComposeSave, ShowLastSavedImageOnlyForAnExistingFile) {
  QAction* show = window->Command("ShowLastOutput1");
  EXPECT_FALSE(show->isEnabled());
  SaveAsImage();
  ASSERT_TRUE(show->isEnabled());
  show->trigger();
  EXPECT_EQ(steps.back(), "open file://" + gLastImageFile);
  std::filesystem::remove(gLastImageFile);
  window->UpdateShowLastSaved();
  EXPECT_FALSE(show->isEnabled());
}

// ---- the single commands ----

TEST_F(ComposeSave, CopyToClipboardRendersAndHandsTheImageOver) {
  ASSERT_FALSE(window->IsOutputView());
  window->Command("CopytoClipboard2")->trigger();
  EXPECT_EQ(steps, std::vector<std::string>{"clipboard"});
  EXPECT_NE(clip_image, nullptr);
  EXPECT_TRUE(window->IsOutputView()) << "a render from the composition shows the output";
  EXPECT_EQ(window->HeldOutputImage(), nullptr);
  // The second copy starts from the output view that the first one left open, so both starting
  // points are covered.
  clip_fails = true;
  window->Command("CopytoClipboard2")->trigger();
  EXPECT_EQ(steps.back(), "box Copy to Clipboard Unsuccessful");
}

// The capture routine reaches the clipboard through a table of functions and not through the
// window. It must use the same job, hand over the very same bitmap, and report a failure both by
// its result and by a box.
TEST_F(ComposeSave, TheCaptureRoutinesCallTableCopiesThroughTheClipboardJob) {
  rCaptureCalls calls;
  compose_fill_calls(calls);
  ASSERT_TRUE(calls.CopyToClipboard);
  const auto image = zef_test::bitmap_of(8, 8, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF102030u; });
  EXPECT_TRUE(calls.CopyToClipboard("", "a.png", image.get()));
  EXPECT_EQ(clip_image, image.get());
  clip_fails = true;
  EXPECT_FALSE(calls.CopyToClipboard("", "a.png", image.get()));
  EXPECT_EQ(steps, (std::vector<std::string>{"clipboard", "clipboard", "box Copy to Clipboard Unsuccessful"}));
}

// Each case starts at number 7. A successful send moves the counter to 8 and the shown name to
// sent8.png; the failing e-mail leaves both at 7, though the output view is shown either way.
TEST_F(ComposeSave, ASingleSendEndsInTheOutputViewAndCountsOnlyASuccess) {
  struct rCase {
    const char* command;
    bool sends;
    int32_t count_after;
  } const cases[] = {{"UploadtoFTP2", true, 8},
                     {"SendbyEmail2", false, 7},
                     {"SendToTwitter2", true, 8}};
  std::vector<std::string> sent;
  bool succeeds = true;
  // way indexes the names: 0 is FTP, 1 e-mail, 2 Twitter. Anything unusual about the call is added
  // as text, so one string comparison can rule it all out.
  output_jobs().send = [&](uint8_t way, const rSendCall& call) {
    const char* names[] = {"ftp", "email", "twitter"};
    sent.push_back(std::string(names[way]) + " " + call.output_name + (call.bitmap ? "" : " no image") +
                   (call.source_file.empty() ? "" : " with a file") + (call.skip ? " batched" : ""));
    return succeeds;
  };
  rDestFN& sendto = Commons().sendto;
  sendto.of_fnkind = FILE_NAME_INCR;
  sendto.inc_bsfnm = "sent";
  sendto.inc_dguse = false;
  sendto.inc_dtuse = sendto.inc_sfuse = false;
  sendto.of_format = OUTPUT_PNG;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.command);
    // The previous case ended in the output view. Both calls bring the composition back, so that
    // every send has to render and switch for itself.
    window->ShowCompositionTab(false);
    window->RefreshScene();
    ASSERT_FALSE(window->IsOutputView());
    sendto.inc_count = 7;
    window->BuildSendFileName();
    succeeds = c.sends;
    sent.clear();
    window->Command(c.command)->trigger();
    ASSERT_EQ(sent.size(), 1u);
    // The part up to the first blank is the way's name and is cut off. Equality with the bare file
    // name also proves that an image was given, no source file was, and the send was not batched.
    EXPECT_EQ(sent[0].substr(sent[0].find(' ') + 1), "sent7.png");
    EXPECT_TRUE(window->IsOutputView());
    EXPECT_EQ(window->MainTabs()->currentIndex(), 1);
    EXPECT_EQ(sendto.inc_count, c.count_after);
    EXPECT_EQ(sendto.last_name, "sent" + std::to_string(c.count_after) + ".png") << "the next name shown";
  }
}

// Ctrl+T and the Send To panel's Twitter entry, in a build without image-hosting addresses:
// their box says that there is no such service, and nothing else happens.
TEST_F(ComposeSave, TwitterSendsSayThatTheBuildHasNoImageHostingService) {
  // No fake send is installed in this test, so the command runs the program's own send and meets
  // the empty list of addresses.
  hosting_endpoints_set({});
  for (const char* command : {"actSendTwitter", "SendToTwitter2"}) {
    SCOPED_TRACE(command);
    steps.clear();
    window->Command(command)->trigger();
    EXPECT_EQ(steps, std::vector<std::string>{"box No Image-Hosting Service"});
  }
}

// The folder is derived from the Save As Image name; a name without one, "shot.png", leads to the
// current directory.
TEST_F(ComposeSave, OutputFolderOpensTheSaveAsImageFolder) {
  struct rCase {
    const char* name;
    std::string file;
    bool takes;
    std::vector<std::string> steps;
  };
  const std::string out = dir / "out";
  const std::string here = std::filesystem::current_path().string();
  const rCase cases[] = {
      {"the name's folder", out + "/shot.png", true, {"open file://" + out}},
      {"a name without folder", "shot.png", true, {"open file://" + here}},
      {"refused", out + "/shot.png", false, {"open file://" + out, "box Can't Show"}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    Commons().of_direfn = c.file;
    // of_direfn is just the setting. The name has to be built again for the command to see the new
    // folder.
    window->BuildOutputFileName();
    opener_takes = c.takes;
    steps.clear();
    window->Command("OutFolder1")->trigger();
    EXPECT_EQ(steps, c.steps);
  }
}

// ---- "Send To All" ----

class ComposeSendAll : public ComposeSave {
protected:
  // Starts from the base fixture, then turns off the step list and all after-steps and turns on
  // the three targets. A test switches back on just what it is about, and steps otherwise holds
  // the sends alone.
  void SetUp() override {
    ComposeSave::SetUp();
    rCaptureCommons& c = Commons();
    c.dont_prto = true;
    c.to_alsoto = false;
    c.to_pathto = dir / "copies";
    c.to_clipcp = c.to_showbm = c.to_nwcomp = c.to_clcomp = false;
    c.df_ftpuse = c.df_bymail = c.tw_sendto = true;
    rDestFN& sendto = c.sendto;
    sendto.of_fnkind = FILE_NAME_INCR;
    sendto.inc_bsfnm = "sent";
    sendto.inc_count = 7;
    sendto.inc_dguse = false;
    sendto.inc_dtuse = sendto.inc_sfuse = false;
    sendto.of_format = OUTPUT_PNG;
    // The source file is written between blanks even when empty, so a send without a local copy
    // reads "ftp sent7.png  batched" with two blanks.
    output_jobs().send = [this](uint8_t way, const rSendCall& call) {
      const char* names[] = {"ftp", "email", "twitter"};
      steps.push_back(std::string(names[way]) + " " + call.output_name + " " + call.source_file +
                      (call.skip ? " batched" : "") + (call.bitmap ? "" : " no image"));
      return sends[way];
    };
  }
  // The targets set above reach the command as the panel's switches make them reach it.
  void SendToAll() {
    window->UpdateSendToAll();
    window->Command("actSendAll")->trigger();
  }

  // Indexed by way and read at each send. By default the middle one, the e-mail, fails, so a test
  // also sees whether the later send still runs.
  bool sends[3] = {true, false, true};
};

// The counter moves on when the name was used at all: by a written copy or by at least one
// successful send. It stays at 7 just in the case with neither, and all three sends are tried in
// each case.
TEST_F(ComposeSendAll, SendsInOrderWithTheLocalCopyAndGoesOnAfterAFailure) {
  struct rCase {
    const char* name;
    bool local_copy;
    bool sends[3];
    int32_t count_after;
  } const cases[] = {
      {"a local copy, the e-mail failing", true, {true, false, true}, 8},
      {"no local copy, one send", false, {false, false, true}, 8},
      {"no local copy, every send failing", false, {false, false, false}, 7},
      {"a local copy, every send failing", true, {false, false, false}, 8},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    Commons().to_alsoto = c.local_copy;
    Commons().sendto.inc_count = 7;
    std::copy(std::begin(c.sends), std::end(c.sends), sends);
    // A copy left by the previous case would bring up the overwrite question and make the
    // existence check below meaningless.
    std::filesystem::remove_all(dir / "copies");
    steps.clear();
    SendToAll();
    const std::string local = c.local_copy ? dir / "copies/sent7.png" : "";
    EXPECT_EQ(steps, (std::vector<std::string>{"ftp sent7.png " + local + " batched",
                                               "email sent7.png " + local + " batched",
                                               "twitter sent7.png " + local + " batched"}));
    EXPECT_EQ(std::filesystem::exists(dir / "copies/sent7.png"), c.local_copy);
    if (c.local_copy) EXPECT_EQ(gLastImageFile, local);
    EXPECT_EQ(Commons().sendto.inc_count, c.count_after);
    EXPECT_EQ(Commons().sendto.last_name, "sent" + std::to_string(c.count_after) + ".png");
    EXPECT_EQ(window->HeldOutputImage(), nullptr);
  }
}

// The Send To panel's "Send" buttons are the single sends, its "Send To All (F3)" the
// command with its own enabling.
TEST_F(ComposeSendAll, TheSendToPanelsButtonsRunTheSends) {
  struct rCase {
    const char* button;
    std::vector<std::string> steps;
  } const cases[] = {
      {"sendFTP", {"ftp sent7.png "}},
      {"sendMail", {"email sent7.png "}},
      {"SendToImage1", {"ftp sent7.png  batched", "email sent7.png  batched", "twitter sent7.png  batched"}},
  };
  window->SyncControls();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.button);
    auto* button = window->findChild<TQLNButton*>(c.button);
    ASSERT_NE(button, nullptr);
    // A successful send in the previous case moved the counter to 8; both the number and the built
    // name have to go back for sent7.png to be expected again.
    Commons().sendto.inc_count = 7;
    window->BuildSendFileName();
    steps.clear();
    button->Click();
    EXPECT_EQ(steps, c.steps);
  }
  // Without a target "Send To All (F3)" is disabled and sends nothing.
  Commons().df_ftpuse = Commons().df_bymail = Commons().tw_sendto = false;
  window->UpdateSendToAll();
  auto* all = window->findChild<TQLNButton*>("SendToImage1");
  EXPECT_FALSE(all->isEnabled());
  steps.clear();
  // Calls the window directly, past the disabled button, to show that the command itself also does
  // nothing without a target.
  window->SendToAll();
  EXPECT_TRUE(steps.empty());
}

// Overwriting is allowed in both settings, yet the question still comes. Refusing it ends the
// whole command: the earlier file, the counter and all three targets stay untouched.
TEST_F(ComposeSendAll, TheLocalCopyAsksBeforeReplacingWhateverOverwriteSays) {
  rCaptureCommons& c = Commons();
  c.to_alsoto = true;
  c.of_overex = true;
  c.sendto.of_overex = true;
  std::filesystem::create_directories(dir / "copies");
  const std::string local = dir / "copies/sent7.png";
  std::ofstream(local, std::ios::binary) << "earlier";
  answers["Question"] = DLG_RESULT_NO;
  SendToAll();
  EXPECT_EQ(steps, std::vector<std::string>{"box Question"}) << "refused: nothing sent";
  EXPECT_EQ(zef_test::read_file(local), "earlier");
  EXPECT_EQ(c.sendto.inc_count, 7);
  answers["Question"] = DLG_RESULT_YES;
  steps.clear();
  SendToAll();
  EXPECT_EQ(steps.front(), "box Question");
  // The question and the three sends.
  EXPECT_EQ(steps.size(), 4u);
  EXPECT_NE(zef_test::read_file(local), "earlier");
  // A copy that cannot be written says so and sends nothing.
  std::filesystem::remove(local);
  // A folder under the copy's name makes the write fail. The box recorded is the failure and not
  // the question, and since the copy comes before the sends, nothing goes out.
  std::filesystem::create_directory(local);
  c.sendto.inc_count = 7;
  steps.clear();
  SendToAll();
  EXPECT_EQ(steps, std::vector<std::string>{"box Can't Save"});
  EXPECT_EQ(c.sendto.inc_count, 7);
}

// The show step needs a file on disk, which just the local copy provides; the clipboard copy works
// from the image and runs in both cases.
TEST_F(ComposeSendAll, ShowsOnlyALocalCopyThenClearsAndCloses) {
  struct rCase {
    const char* name;
    bool local_copy;
    std::vector<std::string> after;  // the steps after the three sends
  };
  const std::string local = dir / "copies/sent7.png";
  const rCase cases[] = {
      {"with a local copy", true, {"clipboard", "open file://" + local}},
      {"without one the show step is left out", false, {"clipboard"}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case closes its window and resets the pointer, so the second has to open a new one
    // with a picture of its own.
    if (!window) {
      Open();
      AddPicture(120, 80);
    }
    rCaptureCommons& commons = Commons();
    commons.to_alsoto = c.local_copy;
    commons.to_clipcp = commons.to_showbm = commons.to_nwcomp = commons.to_clcomp = true;
    commons.sendto.inc_count = 7;
    std::filesystem::remove_all(dir / "copies");
    steps.clear();
    SendToAll();
    // Stops here if a send is missing, because begin() + 3 below would then point past the end of
    // the list.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(steps.begin() + 3, steps.end()), c.after);
    EXPECT_TRUE(IsCompositionEmpty());
    EXPECT_FALSE(window->isVisible());
    window.reset();
  }
}

TEST_F(ComposeSendAll, StepListAsksFirstAndBindsDontShow) {
  rCaptureCommons& c = Commons();
  c.dont_prto = false;
  c.to_alsoto = true;
  c.up_server = "ftp.example.org";
  c.mail_from = "ann@example.org";
  c.tw_usernm = "ann";
  answers["Send Image To"] = DLG_RESULT_CANCEL;
  SendToAll();
  ASSERT_EQ(seen_boxes.size(), 1u);
  const rBoxSeen& box = seen_boxes[0];
  EXPECT_EQ(box.title, "Send Image To");
  EXPECT_EQ(box.dont_show, &c.dont_prto);
  // Six lines give 270 + 180 = 450.
  EXPECT_EQ(box.height, 270 + 30 * 6) << "name, copy, three sends and the remark";
  EXPECT_EQ(box.buttons.front().first, "Continue");
  EXPECT_EQ(steps, std::vector<std::string>{"box Send Image To"}) << "Cancel ends the command";
  // The text is built again from the same settings instead of being read from the box. The copy's
  // line is not in the list below, as it would hold the temporary folder's path.
  const std::string text = send_to_all_steps(c).text;
  for (const char* line : {"~{tag}[1]~}Use following Filename: \"~(\"sent7.png\")\".~(p)",
                           "~{tag}[3]~}Upload Output Image to FTP Server \"~(\"ftp.example.org\")\".~(p) ",
                           "~{tag}[4]~}Send Output Image by EMail from \"~(\"ann@example.org\")\".~(p)",
                           "~{tag}[5]~}Send Output Image to Twitter Account \"~(\"ann\")\".~(p) ~]~)"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // With no target and no copy there is just the name line left, and with nothing to send the
  // remark goes as well.
  c.df_ftpuse = c.df_bymail = c.tw_sendto = false;
  c.to_alsoto = false;
  const rOutputSteps alone = send_to_all_steps(c);
  EXPECT_EQ(alone.lines, 1) << "the name only, no remark";
}

}  // namespace

// An empty composition has nothing to output: its commands are disabled as "New" is, and
// come back with the first object.
TEST_F(ComposeSendAll, TheOutputCommandsWaitForSomethingToOutput) {
  const char* const names[] = {"OutputImage2", "CopytoClipboard2", "SendbyEmail2", "UploadtoFTP2", "actSendAll"};
  auto enabled = [this](const char* name) { return window->Command(name)->isEnabled(); };
  // The fixture set the targets directly in the settings, so "Send To All" has to be brought up to
  // date before its first check. No such call follows the clearing or the new picture below: there
  // the commands must follow by themselves.
  window->UpdateSendToAll();
  for (const char* name : names) EXPECT_TRUE(enabled(name)) << name << " with a picture";

  clear_composition(window.get());
  ASSERT_TRUE(IsCompositionEmpty());
  for (const char* name : names) EXPECT_FALSE(enabled(name)) << name << " while empty";
  EXPECT_FALSE(window->findChild<TQLNButton*>("SendToImage1")->isEnabled());
  // F2 on the empty composition writes nothing and asks nothing.
  Commons().dont_onf = false;
  // The step list was switched on just above, so a command that ran at all would show up in
  // seen_boxes; the disabled action must not get that far.
  SaveAsImage();
  EXPECT_TRUE(seen_boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(Commons().out_fname));

  AddPicture(40, 30);
  for (const char* name : names) EXPECT_TRUE(enabled(name)) << name << " with a picture again";
  EXPECT_TRUE(window->findChild<TQLNButton*>("SendToImage1")->isEnabled());
}
