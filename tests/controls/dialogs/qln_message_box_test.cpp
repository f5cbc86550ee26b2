/*
 * Tests what lies behind a message box without opening one: button chains and their placement, box
 * sizes and themes, the markup of its texts, and the start of its job. A chain is built from its
 * tail, handed to the layout and freed by the test. Texts with awkward names also go through the
 * rich text reader, so the checks see how the markup is understood and not only how it is spelled.
 * Jobs are judged by the state and error text they are left with.
 */
#include "controls/dialogs/qln_message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/jobs/qln_worker.h"
#include "framework/core/zef_base_codes.h"
#include "tests/framework/richtext/zef_test_richtext.h"

namespace {

TEST(MessageBoxButtons, ConstructorsDefaultTheirWidthAndFontSize) {
  // The last argument is the rest of the chain, so the order from the head is A, B, C. The zeros
  // ask for the defaults, and B and C share an id so that Find has two to choose from.
  cButton* chain = cButton::CreateWithFont(
      DLG_YES, "A", 1, 0, 0,
      cButton::CreateWithWidth(DLG_NO, "B", 2, 0, cButton::Create(DLG_NO, "C", 3, nullptr)));
  EXPECT_EQ(chain->width, 87);
  EXPECT_EQ(chain->font_size, 9);
  EXPECT_EQ(chain->next->width, 87);
  // Find answers the first of an id.
  EXPECT_EQ(cButton::Find(chain, DLG_NO)->caption, "B");
  EXPECT_EQ(cButton::Find(chain, DLG_OK), nullptr);
  cButton::FreeChain(chain);
}

struct LayoutCase {
  // A mask in which bit n shows the button of index n: 1 Yes, 2 No, 4 OK, 8 Cancel. So 9 is Yes
  // with Cancel.
  uint16_t buttons;
  // A result code, not a button index: in the rows 6 picks Yes, 7 No and 1 OK, while 0 leaves the
  // focus on the rightmost button shown.
  int32_t default_result;
  bool font_chain;
  int32_t focus;
  std::vector<std::pair<int, int>> left_width;  // Yes, No, OK, Cancel; {-1, 0} = hidden
};

TEST(MessageBoxButtons, PlacementAndFocus) {
  const std::vector<LayoutCase> cases = {
      // No button: the heading takes the focus.
      {0, 0, false, -1, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}},
      // The missing-font chain: Cancel 15 px from the right, the 140 px Yes 7 px left of it.
      {9, 6, true, DLG_YES, {{450 - 15 - 87 - 7 - 140, 140}, {-1, 0}, {-1, 0}, {450 - 15 - 87, 87}}},
      {9, 0, true, DLG_CANCEL, {{450 - 15 - 87 - 7 - 140, 140}, {-1, 0}, {-1, 0}, {450 - 15 - 87, 87}}},
      {9, 0, false, DLG_CANCEL, {{450 - 15 - 75 - 7 - 75, 75}, {-1, 0}, {-1, 0}, {450 - 15 - 75, 75}}},
      {4, 0, false, DLG_OK, {{-1, 0}, {-1, 0}, {450 - 90, 75}, {-1, 0}}},
      {15, 7, false, DLG_NO, {{450 - 15 - 4 * 75 - 3 * 7, 75}, {450 - 15 - 3 * 75 - 2 * 7, 75},
                              {450 - 15 - 2 * 75 - 7, 75}, {450 - 90, 75}}},
      {15, 1, false, DLG_OK, {{450 - 15 - 4 * 75 - 3 * 7, 75}, {450 - 15 - 3 * 75 - 2 * 7, 75},
                              {450 - 15 - 2 * 75 - 7, 75}, {450 - 90, 75}}},
      // A default whose button is hidden keeps the rightmost.
      {3, 1, false, DLG_NO, {{450 - 15 - 2 * 75 - 7, 75}, {450 - 90, 75}, {-1, 0}, {-1, 0}}},
  };
  for (const LayoutCase& c : cases) {
    cButton* chain = nullptr;
    // Without a chain the layout uses its own captions and 75 px buttons. With this one Yes is 140
    // wide and Cancel gets the default 87, so in a 450 px box Cancel starts at 348 and Yes at 201.
    if (c.font_chain)
      chain = cButton::CreateWithWidth(DLG_YES, "Yes, Set a new Font", 1, 140,
                                       cButton::Create(DLG_CANCEL, "Cancel", 4, nullptr));
    rDlgButtonLayout layout = dlg_button_layout(c.buttons, 450, chain, c.default_result);
    SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << " default " << c.default_result);
    EXPECT_EQ(layout.focus, c.focus);
    for (int id = 0; id < 4; ++id) {
      bool shown = c.left_width[id].first >= 0;
      EXPECT_EQ(layout.shown[id], shown) << id;
      // The position and width of a hidden button are left unchecked.
      if (!shown) continue;
      EXPECT_EQ(layout.left[id], c.left_width[id].first) << id;
      EXPECT_EQ(layout.width[id], c.left_width[id].second) << id;
    }
    // Checked in the rows that hide Yes as well: the caption is filled in whether or not the
    // button shows.
    if (c.font_chain) EXPECT_EQ(layout.caption[DLG_YES], "Yes, Set a new Font");
    else EXPECT_EQ(layout.caption[DLG_YES], "Yes");
    // Also called with null, in the rows that have no chain.
    cButton::FreeChain(chain);
  }
}

TEST(MessageBoxModel, SizesKindsAndTextWidth) {
  // Requested width and height, then the expected ones. A zero or negative value is replaced on
  // its own: 300 by 0 becomes 300 by 200.
  const int32_t sizes[][4] = {{0, 0, 450, 200}, {-5, -1, 450, 200}, {300, 0, 300, 200}, {470, 420, 470, 420}};
  for (const auto& s : sizes) {
    int32_t w = 0, h = 0;
    dlg_client_size(s[0], s[1], w, h);
    EXPECT_EQ(w, s[2]);
    EXPECT_EQ(h, s[3]);
  }
  EXPECT_EQ(dlg_kind_theme(0), CT_YELLOW);
  EXPECT_EQ(dlg_kind_theme(1), CT_RED);
  EXPECT_EQ(dlg_kind_theme(2), CT_BLUE);
  EXPECT_EQ(dlg_kind_theme(3), CT_GREEN);
  EXPECT_EQ(dlg_kind_theme(4), CT_BLUEGRAY);
  EXPECT_STREQ(dlg_kind_icon(4), "..\\dlg_custom.png");
  // Two widths and the expected result. The first counts if it is above 50, else the second, less
  // 50 in both cases: 300 gives 250 although 510 is larger, and 50 with 510 gives 460. If neither
  // is above 50 the result is 0.
  const int32_t widths[][3] = {{300, 510, 250}, {50, 510, 460}, {50, 40, 0}, {51, 0, 1}, {0, 51, 1}};
  for (const auto& w : widths) EXPECT_EQ(dlg_text_layout_width(w[0], w[1]), w[2]);
}

TEST(MessageBoxTexts, PathsBreakAfterTheirSlashesAndReasonsFollowOnALine) {
  // $200B is the zero-width space, which lets a line break there. It follows a slash only when
  // more text comes, so the "b/" below ends without one. The ~> stays inside the quotes as plain
  // text.
  EXPECT_EQ(path_markup("/a b/c~>"), "~(\"/\")~($200B)~(\"a\")~(sp)~(\"b/\")~($200B)~(\"c~>\")");
  EXPECT_EQ(path_markup("a  b/"), "~(\"a\")~(sp)~(sp)~(\"b/\")");
  EXPECT_EQ(path_markup("name"), "~(\"name\")");
  EXPECT_EQ(path_markup(""), "");
  EXPECT_EQ(path_markup("q\"/"), "~(\"q\"\"/\")");
  // A file name in any script shows its characters: those the system's code page lacks as
  // references (the bytes are UTF-8, as the file-name codec reads them).
  EXPECT_EQ(path_markup("/tmp/\xD0\x97\xD0\xB0 \xE6\xBC\xA2\xC3\xA9.t"),
            "~(\"/\")~($200B)~(\"tmp/\")~($200B)~($417)~($430)~(sp)~($6F22)~(\"\xE9.t\")");
  EXPECT_EQ(text_with_reason("Failed !", ""), "Failed !");
  // The reason goes on a new line in bold, and a quote within a literal is written twice.
  EXPECT_EQ(text_with_reason("Failed !", "No \"room\""), "Failed !~)~<b>~(\"No\")~(sp)~(\"\"\"room\"\"\")~>");
  // A long reason wraps at its spaces, not at its slashes.
  EXPECT_EQ(words_markup("a/b  c~>"), "~(\"a/b\")~(sp)~(sp)~(\"c~>\")");
  EXPECT_EQ(words_markup(" "), "~(sp)");
  EXPECT_EQ(words_markup(""), "");
}

TEST(MessageBoxTexts, NamesAreShownLiterallyAndLinkToThemselvesOnly) {
  // Holds a quote, a closing ~> and a whole href tag: taken as markup, it would end its own
  // literal and open a second link.
  const std::string hostile = "a\"b~>~<href=\"file:///etc/passwd\">x";
  {
    zef_test::Reading reading;
    std::string entries = reading.Read(web_open_failure_text(hostile));
    SCOPED_TRACE(entries);
    // One link, whose target is the whole name; the name is one literal piece of text.
    EXPECT_NE(entries.find("props{href=\"a\"b~>~<href=\"file:///etc/passwd\">x\"} || "
                           "paragraph[\"a\\\"b~>~<href=\\\"file:///etc/passwd\\\">x\"] || props{href=\"\"}"),
              std::string::npos);
  }
  {
    // A file is named, never linked: its pieces are literal text, broken after "/" alone.
    zef_test::Reading reading;
    std::string entries = reading.Read(shell_open_failure_text("/tmp/" + hostile));
    SCOPED_TRACE(entries);
    // The name itself contains "href=", so the search is for the property entry that a real link
    // produces.
    EXPECT_EQ(entries.find("props{href"), std::string::npos);
    EXPECT_NE(entries.find("[\"/tmp/a\\\"b~>~<href=\\\"file:///etc/passwd\\\">x\"]"), std::string::npos);
    EXPECT_NE(entries.find("^\"xdg-mime\"$ | ^sp 1$ | ^\"default\""), std::string::npos);
    EXPECT_NE(entries.find("^\"Show\"$ | ^sp 1$ | ^\"Saved\"$ | ^sp 1$ | ^\"Image\""), std::string::npos);
  }
  zef_test::Reading reading;
  std::string entries = reading.Read(missing_font_text("X~>~<b>Y"));
  // An entry with b=1 would mean that the ~<b> inside the font name was taken as a style.
  EXPECT_EQ(entries.find("b=1"), std::string::npos) << entries;
  EXPECT_NE(entries.find("\"X~>~<b>Y\""), std::string::npos) << entries;
}

// Ends as soon as it runs. Built with false it never reaches JOB_READY, which makes its start
// fail.
class ReadyJob : public cWorker {
 public:
  explicit ReadyJob(bool ready) {
    if (ready) SetState(JOB_READY);
  }
  void Run(TWorkerThread*) override { SetState(JOB_DONE); }
};

TEST(MessageBoxJobs, ARefusedJobFailsWithATextInsteadOfHanging) {
  struct Case {
    bool ready;
    bool started;
    uint8_t state;
  };
  for (const Case& c : {Case{true, true, JOB_DONE}, Case{false, false, JOB_FAILED}}) {
    auto job = make_worker<ReadyJob>(c.ready);
    EXPECT_EQ(dlg_start_job(job.get(), false), c.started);
    // Read without waiting, so the job must have finished by the time dlg_start_job returns.
    EXPECT_EQ(job->State(), c.state);
    std::string text;
    job->GetErrorText(errRunTime, text);
    // The error text is empty exactly when the job started; a refused one must have something to
    // show the user.
    EXPECT_EQ(text.empty(), c.started) << text;
  }
  // A job that already ended keeps its state.
  auto done = make_worker<ReadyJob>(true);
  ASSERT_TRUE(done->Start(false));
  // The answer is false as for the job that was not ready, but here JOB_DONE must not be
  // overwritten with JOB_FAILED.
  EXPECT_FALSE(dlg_start_job(done.get(), false));
  EXPECT_EQ(done->State(), JOB_DONE);
}

}  // namespace
