// A changed tool as a user brings it back or keeps it: the first callout tool opened, changed
// and saved, then closed; a second opened and changed, "Revert to Last Saved" from the Reopen
// menu brings its saved state back; changed again, its folder locked, the tab's close button
// answered "Yes" to "Save Changes ?": "Save Failure", and the design stays open; with the
// folder writable again, the first tool reopened from the Reopen list, "Yes" to the question
// on the way (it is written), shows its change.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

namespace {

namespace fs = std::filesystem;

// The same design drawn again after a reload: a circle's anti-aliased rim may come out a few
// dozen levels apart (seen after "Revert to Last Saved"), while an element gone or back
// changes pixels by far more.
bool alike(const rJourneyImage& a, const rJourneyImage& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return false;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const uint32_t p = a.pixels[i], q = b.pixels[i];
    if (std::abs(red(p) - red(q)) > 48 || std::abs(green(p) - green(q)) > 48 || std::abs(blue(p) - blue(q)) > 48)
      return false;
  }
  return true;
}

}  // namespace

TEST_F(Journey, DesignerRevert) {
  const std::string first = PlaceBuiltInTool("Callout.VectorCalloutTool");
  const std::string built_in = zef_test::read_file(first);
  const std::string work = home.Home() + "/Work";
  const std::string second = work + "/Second.VectorCalloutTool";
  fs::create_directories(work);
  zef_test::write_file(second, built_in);

  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  // The pointer off the canvas, where it would light up the element beneath it, whenever
  // the canvas heard of it: the pictures compared are taken with the pointer on the tree.
  const rJourneyPoint off_canvas{tree.x + tree.width / 2, tree.y + tree.height - 10};
  input.MoveTo(off_canvas);
  const rJourneyImage start_page = Settled("the start page", design);

  // The tab's close button, clicked once it shows.
  auto close_tab = [&] {
    rJourneyRect cross;
    if (!wait_for("the tab's close button", [&] { return !(cross = tab_close_button(client)).Empty(); })) return false;
    input.Click(cross.Center());
    return true;
  };
  // "Yes" of the question, clicked: a Return's release could reach the save's progress box
  // that follows, whose only button is Cancel.
  auto ClickYes = [&](tJourneyWindow question) {
    const rJourneyRect asked = window_frame(question);
    input.Click({asked.x + asked.width - 217, asked.y + asked.height - 23});
    // Off the canvas again once the question took the click (a button left at once may
    // not count it).
    wait_for("the question answered", [&] { return Dialog() != question; });
    input.MoveTo(off_canvas);
  };

  // ---- the first tool opened, its number removed, saved and closed ----
  ASSERT_TRUE(OpenByFileMenu(first, start_page));
  ASSERT_EQ(tree_rows(tree).size(), 9u);
  const rJourneyImage whole = Settled("the first tool", design);
  // "For Each (Numbering)".
  ASSERT_TRUE(RemoveTreeRow(tree, 7));
  ASSERT_TRUE(wait_for("the number gone", [&] { return !same_pixels(grab_rect(design), whole); }));
  const rJourneyImage first_changed = Settled("the first tool changed", design);
  save_screenshot("designer_revert_first_changed.png");
  ASSERT_TRUE(SaveByKeyboard(first, built_in));
  ASSERT_TRUE(close_tab());
  const rJourneyImage closed = Settled("the start page back", design);
  ASSERT_FALSE(same_pixels(closed, first_changed)) << "the first tool closed";

  // ---- the second opened and changed otherwise: its body removed ----
  ASSERT_TRUE(OpenByFileMenu(second, closed));
  ASSERT_EQ(tree_rows(tree).size(), 9u);
  ASSERT_TRUE(wait_for("the second tool drawn as the first was", [&] { return same_pixels(grab_rect(design), whole); }));
  // "For Each (Shape, #body)".
  ASSERT_TRUE(RemoveTreeRow(tree, 6));
  ASSERT_TRUE(wait_for("the second tool changed", [&] { return !same_pixels(grab_rect(design), whole); }));
  const rJourneyImage second_changed = Settled("the second tool changed", design);
  ASSERT_FALSE(same_pixels(second_changed, first_changed)) << "the two changes tell the tools apart";
  save_screenshot("designer_revert_changed.png");

  // ---- "Revert to Last Saved", the Reopen menu's last item: the saved tool, no question ----
  ASSERT_TRUE(OpenReopenMenu());
  const rJourneyImage list_top = MenuPicture();
  input.Key("Up");
  ASSERT_TRUE(wait_for("Revert active", [&] { return !same_pixels(MenuPicture(), list_top); }));
  save_screenshot("designer_revert_menu.png");
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the saved tool back", [&] { return alike(grab_rect(design), whole); }));
  EXPECT_FALSE(Dialog()) << "no question before a revert";
  save_screenshot("designer_revert_reverted.png");

  // ---- changed again, its folder locked, the tab closed with "Yes": the save fails ----
  ASSERT_EQ(tree_rows(tree).size(), 9u);
  ASSERT_TRUE(RemoveTreeRow(tree, 6));
  ASSERT_TRUE(wait_for("the second tool changed again", [&] { return alike(grab_rect(design), second_changed); }));
  {
    const cLockedFolder locked(work);
    if (locked.Writable()) GTEST_SKIP() << "no folder can be made read-only for this user here";
    ASSERT_TRUE(close_tab());
    tJourneyWindow question = 0;
    ASSERT_TRUE(WaitDialog(cnCaption, question));
    ASSERT_TRUE(WaitDrawn(question, "the question"));
    save_screenshot("designer_revert_question.png");
    ClickYes(question);
    // The save's progress box comes and goes before it: the failure box is the one that stays.
    tJourneyWindow failure = 0;
    cStillPicture still(std::chrono::milliseconds(300));
    ASSERT_TRUE(wait_for("the failure box", [&] {
      failure = Dialog();
      return failure && failure != question && window_viewable(failure) && still.Settled(grab_rect(window_frame(failure)));
    }));
    ASSERT_TRUE(WaitDrawn(failure, "the failure box"));
    save_screenshot("designer_revert_save_failure.png");
    input.Key("Return");
    ASSERT_TRUE(WaitNoDialog());
    EXPECT_EQ(zef_test::read_file(second), built_in) << "nothing written";
    ASSERT_TRUE(wait_for("the designer's window active again", [&] { return active_window() == Main(); }));
    EXPECT_TRUE(alike(Settled("the design kept", design), second_changed)) << "the design stays open";
    EXPECT_FALSE(tab_close_button(client).Empty()) << "the tool's tab stays";
    save_screenshot("designer_revert_kept.png");
  }

  // ---- the first tool from the Reopen list (second there), "Yes" to the question again ----
  ASSERT_TRUE(OpenReopenMenu());
  const rJourneyImage second_active = MenuPicture();
  input.Key("Down");
  ASSERT_TRUE(wait_for("the first tool's item active", [&] { return !same_pixels(MenuPicture(), second_active); }));
  save_screenshot("designer_revert_reopen.png");
  input.Key("Return");
  tJourneyWindow question = 0;
  ASSERT_TRUE(WaitDialog(cnCaption, question));
  ASSERT_TRUE(WaitDrawn(question, "the question"));
  save_screenshot("designer_revert_question2.png");
  ClickYes(question);
  ASSERT_TRUE(WaitNoDialog());
  // Its change there: the numbering's row gone and the tool drawn as it was before saving,
  // not as the built-in one.
  ASSERT_TRUE(wait_for("the first tool reopened with its change",
                       [&] { return tree_rows(tree).size() == 8 && alike(grab_rect(design), first_changed); }));
  EXPECT_FALSE(alike(first_changed, whole)) << "the removal shows on the canvas";
  EXPECT_TRUE(zef_test::read_file(second) != built_in) << "the second saved on the way";
  save_screenshot("designer_revert_reopened.png");

  ASSERT_TRUE(wait_for("the designer's window active again", [&] { return active_window() == Main(); }));
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
