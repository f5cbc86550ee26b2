// The designer's help centre offscreen, through its seam: the Help menu, F1 and the start
// option open it with the designer's own list, settings and support text; an open window
// only comes forward; "the newer list" raises the merge request; a chosen item opens only as
// its kind allows (nothing for a sample, never an EXE or a file outside "HelpCentre/").
#include "designer/window/com_designer_help.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_shell.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_document_signatures.h"
#include "online/help/com_help_centre.h"
#include "online/help/com_help_support.h"
#include "online/help/form_help.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/designer/window/com_designer_boxes.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the help centre's window: Answer plants a function in the process-wide seams that
// records the options it was given and hands back a canned choice, so a test sees both what the
// designer asked for and what it does with the reply.
class DesignerHelp : public DesignerBoxes {
protected:
  // The seams and the merge flag are globals that outlive a test, so both are cleared before each
  // one as well as after it.
  void SetUp() override {
    DesignerBoxes::SetUp();
    gHelpMergeRequest = false;
    designer_help_seams() = {};
  }
  // The seams go first, while the fixture still lives: the function planted by Answer holds this
  // and must not be callable once the fixture is gone.
  void TearDown() override {
    designer_help_seams() = {};
    gHelpMergeRequest = false;
    DesignerBoxes::TearDown();
  }
  std::string Centre() { return data_folder() + std::string(cnHelpCentreFolder); }
  // The help centre run through the seam: the window's result and the item it leaves.
  void Answer(int32_t result, const rOpenParams& choice) {
    // result and choice are captured by value because Answer has returned by the time the command
    // calls this.
    designer_help_seams().run_help = [this, result, choice](rHelpWindowOptions& options) {
      ++runs;
      // Recorded before the choice is written. The copy is shallow: its open pointer still leads
      // to the caller's object, so tests read the other options from it and leave that one alone.
      seen.push_back(options);
      *options.open = choice;
      // Set after the whole struct is assigned, which would otherwise overwrite it with the
      // choice's own result. The command gets the number both ways, in the struct and as the
      // return value.
      options.open->result = result;
      return result;
    };
  }

  int32_t runs = 0;
  std::vector<rHelpWindowOptions> seen;
};

TEST_F(DesignerHelp, TheHelpMenuF1AndTheStartOptionOpenTheDesignersOwnCentre) {
  TFormDesigner form;
  Answer(0, {});
  form.Command("menuHelp")->trigger();
  ASSERT_EQ(runs, 1);
  // This reference into seen holds only until the next run, whose push_back may move the vector;
  // the loop below therefore never uses it.
  const rHelpWindowOptions& options = seen.back();
  EXPECT_EQ(options.program, HELP_DESIGNER);
  EXPECT_FALSE(options.open_on_new);
  EXPECT_FALSE(options.update_available);
  EXPECT_EQ(options.list_file, data_folder() + "Pictavon-Tools-Designer.help");
  EXPECT_EQ(options.installed_list, app_folder() + "Pictavon-Tools-Designer.help");
  EXPECT_EQ(options.status_file, data_folder() + "Pictavon-Tools-Designer.help-stats");
  // These compare addresses, not values: the window has to be given the designer's own settings to
  // work on, and a copy with equal contents would fail here.
  EXPECT_EQ(options.settings.show_at_start, &gAppCommons->sshow_hc);
  EXPECT_EQ(options.settings.dont_ask, &gAppCommons->donts_dw);
  EXPECT_EQ(options.settings.auto_check, &gAppCommons->sshow_ac);
  EXPECT_EQ(options.settings.list_id, &gAppCommons->help_lid);
  EXPECT_EQ(options.placement, &gAppCommons->form_help);
  EXPECT_EQ(options.site, cnProductSite);
  // The text is built with the same function, so this pins the arguments handed to it and not its
  // wording.
  EXPECT_EQ(options.support_text, help_support_text(cnProductSite, "1.10", cnProductNewsPage));
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(gHelpMergeRequest.load());

  // The start option runs it from the first-start timer, only while it is on.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    runs = 0;
    gAppCommons->sshow_hc = on;
    // Fires the timer's signal by name, so the test does not wait for the interval. With the
    // option off the signal still arrives and must lead to no run.
    QMetaObject::invokeMethod(form.FirstRunTimer(), "timeout");
    EXPECT_EQ(runs, on ? 1 : 0);
  }
}

TEST_F(DesignerHelp, AnOpenCentreOnlyComesForward) {
  Answer(0, {});
  // Declared before the window that is given its address, so that it is destroyed after it.
  rOpenParams open;
  TFormHelp help(nullptr, designer_help_options(&open, false, false));
  // Hidden first, so that being visible at the end can only come from the call under test.
  help.hide();
  // Constructing the window is enough to register it here. The test stops if it did not, since the
  // call below would then have no open window to bring forward.
  ASSERT_EQ(gHelpWindow, &help);
  show_help_centre(nullptr, false, false);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(help.isVisible());
}

TEST_F(DesignerHelp, TheNewerListIsAskedForByResultThree) {
  struct Case {
    const char* name;
    int32_t result;
    bool merge;
  };
  // All three rounds return the same action, an FAQ without an answer, so only the result number
  // can make the difference: 3 raises the flag, 0 and 1 leave it down.
  const Case cases[] = {{"closed", 0, false}, {"the newer list", 3, true}, {"an item chosen", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gHelpMergeRequest = false;
    Answer(c.result, {.action = HELP_FAQ});
    show_help_centre(nullptr, true, false);
    EXPECT_TRUE(seen.back().open_on_new) << "the first flag is the new items' tab";
    EXPECT_EQ(gHelpMergeRequest.load(), c.merge);
  }
}

TEST_F(DesignerHelp, ChosenItemsOpenOnlyAsTheirKindAllows) {
  const std::string centre = Centre();
  fs::create_directories(centre + "docs");
  const std::string pdf = "%PDF-1.4\n%%EOF\n";
  // Gets the same bytes as the guide inside the help folder, so the two PDF cases differ only in
  // where the file lies.
  const std::string outside = dir.path().string() + "/outside.pdf";
  zef_test::write_file(centre + "docs/guide.pdf", pdf);
  zef_test::write_file(outside, pdf);
  zef_test::write_file(centre + "tool.exe", "MZ");
  zef_test::write_file(centre + "manual.chm", "ITSF");
  const std::string sample = centre + "sample.screenshot";
  // A sample starts with one byte holding the signature's length, followed by the signature
  // itself.
  zef_test::write_file(sample,
                       std::string(1, char(cnCompositionSignature.size())) + std::string(cnCompositionSignature));
  struct Case {
    const char* name;
    rOpenParams choice;
    std::string opened;  // what the opener received; empty: nothing
    std::string box;     // the box shown; empty: none
  };
  // Each row fixes both outcomes, so a refusal with a box, such as the PDF outside the folder, is
  // told apart from a silent one, such as the EXE without a comment.
  const Case cases[] = {
      {"an https page", {.action = HELP_HTTP, .target = "https://pictavon.example.org/howto"},
       "https://pictavon.example.org/howto", ""},
      {"a file: address", {.action = HELP_HTTP, .target = "file:///etc/passwd"}, "", "Can't Open Web Page"},
      {"a PDF of the help folder", {.action = HELP_PDF, .target = centre + "docs/guide.pdf"},
       "file://" + centre + "docs/guide.pdf", ""},
      {"a PDF outside it", {.action = HELP_PDF, .target = outside}, "", "Can't Show"},
      {"an EXE with a comment", {.action = HELP_EXE, .target = centre + "tool.exe", .comment = "Run me"}, "",
       "Information"},
      {"an EXE without one", {.action = HELP_EXE, .target = centre + "tool.exe"}, "", ""},
      {"a ZIP", {.action = HELP_ZIP, .target = centre + "docs/guide.pdf", .comment = "Unpack"}, "", "Information"},
      {"a sample composition", {.action = HELP_SCREENSHOT, .target = sample}, "", ""},
      {"a sample outside the folder", {.action = HELP_SCREENSHOT, .target = outside}, "", ""},
      {"an FAQ with its answer", {.action = HELP_FAQ, .comment = "Yes, it can."}, "", "Information"},
      {"an FAQ without an answer", {.action = HELP_FAQ}, "", ""},
      {"a help file without an alternative", {.action = HELP_CHM, .target = centre + "manual.chm"}, "", "Can't Show"},
      {"a help file with one",
       {.action = HELP_CHM, .target = centre + "manual.chm", .alternative = "https://a.example/m"},
       "", "Open on Internet ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    shown.clear();
    Answer(1, c.choice);
    show_help_centre(nullptr, false, false);
    // Lets anything the command queued happen before the checks; without it, a late opening could
    // slip past the rows that expect nothing.
    QApplication::processEvents();
    // Whole lists are compared, so a second opening or an extra box fails too. An empty
    // expectation becomes an empty list, not a list with one empty string.
    EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    EXPECT_EQ(shown, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
}

}  // namespace
