// The "Value Animation" dialog offscreen: which controls take input for which settings, the
// path list's choice, Apply copying the ten settings and Cancel and Escape nothing, Enter
// that commits a spin edit and never closes the dialog, its place on the monitor, and the
// animation buttons of the pages reaching it through the kit's hook.
#include "designer/pages/form_anim_def.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "designer/pages/edit_obj_kit.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/model/com_skins_words.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/pages/com_recording_page_host.h"

namespace {

using page_test::press_key;

// The tests first check the two rules on their own, which controls take input and which path is
// chosen, and then the dialog that uses them. The dialog edits a working copy, and only Apply
// carries it over to the caller's animation, so many tests look at that animation before and after
// closing. The last test goes through the hook by which pages open the dialog. The helper here is
// true only if all widgets share the given state, and also for an empty list.
bool all_enabled(const std::vector<QWidget*>& widgets, bool enabled) {
  for (QWidget* widget : widgets)
    if (widget->isEnabled() != enabled) return false;
  return true;
}

TEST(AnimDefRules, WhatTakesInputFollowsUseAndKind) {
  const struct {
    uint8_t used, kind;
    bool kinds, linear, path, common;
  } rows[] = {
      {0, ANIM_LINEAR, false, false, false, false},
      {0, ANIM_PATH, false, false, false, false},
      {1, ANIM_LINEAR, true, true, false, true},
      {1, ANIM_PATH, true, false, true, true},
  };
  // Unused animations have everything off whatever their kind. Once used, the kinds and common
  // options are on, and the kind turns on either the linear or the path rows, not both.
  for (const auto& row : rows) {
    cAnimation animation;
    animation.used = row.used;
    animation.kind = row.kind;
    const rAnimDefEnabled enabled = anim_def_enabled(animation);
    EXPECT_EQ(enabled.kinds, row.kinds) << int(row.used) << int(row.kind);
    EXPECT_EQ(enabled.linear, row.linear) << int(row.used) << int(row.kind);
    EXPECT_EQ(enabled.path, row.path) << int(row.used) << int(row.kind);
    EXPECT_EQ(enabled.common, row.common) << int(row.used) << int(row.kind);
  }
}

TEST(AnimDefRules, ThePathIsChosenWithoutCaseAndTrailingBlanks) {
  const std::vector<std::string> names = {"wave", "PATH_1", "Path_2"};
  const struct {
    const char* stored;
    int32_t index;
  } rows[] = {{"Path_1 ", 1}, {"path_1", 1}, {"PATH_2  ", 2}, {"wave", 0}, {" wave", -1}, {"", -1}, {"path", -1}};
  // Case and blanks at the end are ignored, so "Path_1 " finds "PATH_1" at 1. A leading blank
  // still counts, and "path" alone matches nothing because the whole name is compared.
  for (const auto& row : rows) EXPECT_EQ(anim_def_path_index(names, row.stored), row.index) << row.stored;
}

// The animation is declared before the dialog so that it is destroyed after it: the dialog holds a
// pointer to it.
struct AnimDefDialog : ::testing::Test {
  void Open(std::vector<std::string> names = {"wave", "PATH_1"}) {
    // Opening again replaces the earlier dialog, but the animation carries over, so a test that
    // loops sets the fields it depends on.
    dialog = std::make_unique<TFormAnimDef>(nullptr, 200, 150, &animation, std::move(names));
    dialog->show();
  }
  void TearDown() override {
    if (dialog) dialog->close();
  }
  cAnimation animation;
  std::unique_ptr<TFormAnimDef> dialog;
};

TEST_F(AnimDefDialog, ANewAnimationHasEverythingOffButTheUseSwitch) {
  // The window title is taken from this global, so it is set before the dialog is built.
  gAppTitle = "Designer 1.0";
  Open();
  TFormAnimDef& d = *dialog;
  EXPECT_EQ(d.windowTitle().toStdString(), "Designer 1.0");
  EXPECT_EQ(d.Heading()->HeadingScene().caption_text, "Value Animation");
  EXPECT_EQ(d.size(), QSize(172, 474));
  EXPECT_TRUE(d.UseAnim()->isEnabled());
  EXPECT_FALSE(d.UseAnim()->isChecked());
  EXPECT_FALSE(d.OptLinear()->isEnabled());
  EXPECT_FALSE(d.OptPath()->isEnabled());
  EXPECT_TRUE(all_enabled(d.LinearRow(), false));
  EXPECT_TRUE(all_enabled(d.PathRow(), false));
  EXPECT_TRUE(all_enabled(d.CommonRow(), false));
  // The defaults: linear, X, speed 1, bounce, forth.
  EXPECT_TRUE(d.OptLinear()->isChecked());
  EXPECT_TRUE(d.OptX()->isChecked());
  EXPECT_EQ(d.ValSpeed()->value(), 1.0);
  EXPECT_TRUE(d.OptBounce()->isChecked());
  EXPECT_TRUE(d.OptForth()->isChecked());
  // The stored path is empty and matches no name, so the combo box has no current row instead of
  // falling to its first.
  EXPECT_EQ(d.ValPath()->currentIndex(), -1);
  EXPECT_EQ(d.ValPath()->currentText(), "");

  // On: the linear rows and the common options; the path rows wait for "Path Coordinate".
  d.UseAnim()->click();
  EXPECT_TRUE(d.OptLinear()->isEnabled() && d.OptPath()->isEnabled());
  EXPECT_TRUE(all_enabled(d.LinearRow(), true));
  EXPECT_TRUE(all_enabled(d.PathRow(), false));
  EXPECT_TRUE(all_enabled(d.CommonRow(), true));
  d.OptPath()->click();
  EXPECT_TRUE(d.OptPath()->isChecked());
  EXPECT_FALSE(d.OptLinear()->isChecked());
  EXPECT_TRUE(all_enabled(d.LinearRow(), false));
  EXPECT_TRUE(all_enabled(d.PathRow(), true));
  // Turning the switch off also disables the path rows, although "Path Coordinate" is still the
  // chosen kind.
  d.UseAnim()->click();
  EXPECT_TRUE(all_enabled(d.PathRow(), false));
  EXPECT_TRUE(all_enabled(d.CommonRow(), false));
  // All of it in the working copy only.
  EXPECT_EQ(animation.used, 0);
  EXPECT_EQ(animation.kind, ANIM_LINEAR);
}

TEST_F(AnimDefDialog, ApplyCopiesAllTenSettings) {
  Open();
  TFormAnimDef& d = *dialog;
  // The use switch comes first because Qt ignores click() on a disabled button, so the option
  // buttons clicked below would not react.
  d.UseAnim()->click();
  d.ValMin()->setValue(-5.25);
  d.ValMax()->setValue(40);
  d.ValSh()->setValue(3.5);
  // The limits and the shift were set under the linear kind and must survive the change to a path.
  d.OptPath()->click();
  d.ValPath()->setCurrentIndex(1);
  d.OptY()->click();
  d.ValSpeed()->setValue(0.3);
  d.OptLoop()->click();
  d.OptBack()->click();
  EXPECT_EQ(animation.used, 0);
  d.BtnApply()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(animation.used, 1);
  EXPECT_EQ(animation.kind, ANIM_PATH);
  EXPECT_EQ(animation.minv, -5.25);
  EXPECT_EQ(animation.maxv, 40);
  EXPECT_EQ(animation.shft, 3.5);
  EXPECT_EQ(animation.path, "PATH_1");
  EXPECT_EQ(animation.coor, ANIM_Y);
  // 0.3 has no exact binary form, so it is compared with a tolerance; -5.25, 40 and 3.5 are exact.
  EXPECT_DOUBLE_EQ(animation.koef, 0.3);
  EXPECT_EQ(animation.loop, ANIM_LOOP);
  EXPECT_EQ(animation.head, ANIM_BACK);
}

TEST_F(AnimDefDialog, CancelAndEscapeChangeNothing) {
  for (bool escape : {false, true}) {
    // Values unlike the defaults make an unwanted write visible, and "gone" is not among the
    // offered names, so choosing row 0 would replace it with "wave".
    animation.minv = 7;
    animation.path = "gone";
    Open();
    TFormAnimDef& d = *dialog;
    d.UseAnim()->click();
    d.ValMin()->setValue(99);
    d.ValPath()->setCurrentIndex(0);
    // Escape goes to the edit inside the spin box, where the focus would be while typing, and must
    // still end the dialog.
    if (escape)
      press_key(d.ValMin()->findChild<QLineEdit*>(), Qt::Key_Escape);
    else
      d.BtnCancel()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected) << escape;
    EXPECT_FALSE(d.isVisible()) << escape;
    EXPECT_EQ(animation.used, 0) << escape;
    EXPECT_EQ(animation.minv, 7) << escape;
    EXPECT_EQ(animation.path, "gone") << escape;
  }
}

TEST_F(AnimDefDialog, AStoredPathIsFoundWithoutCaseAndKeptWhenOffered) {
  const struct {
    const char* stored;
    int32_t index;
    const char* applied;  // the path after Apply with no other choice
  } rows[] = {{"Path_1 ", 1, "Path_1 "}, {"nowhere", -1, "nowhere"}, {"", -1, ""}};
  // Apply rewrites the path only after a new choice. "Path_1 " selects "PATH_1" in the list yet
  // keeps its own spelling and blank, and "nowhere" survives although the list shows nothing.
  for (const auto& row : rows) {
    animation.path = row.stored;
    Open();
    EXPECT_EQ(dialog->ValPath()->currentIndex(), row.index) << row.stored;
    EXPECT_EQ(dialog->ValPath()->count(), 2) << row.stored;
    if (row.index < 0) EXPECT_EQ(dialog->ValPath()->currentText(), "") << row.stored;
    dialog->BtnApply()->click();
    EXPECT_EQ(animation.path, row.applied) << row.stored;
  }
}

TEST_F(AnimDefDialog, EnterCommitsASpinEditAndNeverClosesTheDialog) {
  // Starting as a used animation of the linear kind makes the maximum editable without a click on
  // the switch.
  animation.used = 1;
  Open();
  TFormAnimDef& d = *dialog;
  QLineEdit* typed = d.ValMax()->findChild<QLineEdit*>();
  ASSERT_NE(typed, nullptr);
  typed->selectAll();
  page_test::type_text(typed, "12.5", false);
  press_key(typed, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  // 0 is also the value of QDialog::Rejected, so the visibility check above is what proves the
  // dialog is still open.
  EXPECT_EQ(d.result(), 0);
  EXPECT_EQ(d.ValMax()->value(), 12.5);
  // Enter on the use switch and on a kind does nothing.
  for (QWidget* widget : std::vector<QWidget*>{d.UseAnim(), d.OptPath(), d.ValPath()}) {
    press_key(widget, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // The 12.5 has reached only the working copy; the caller's maximum stays 0 until Apply.
    EXPECT_EQ(animation.maxv, 0);
  }
  // Enter on the focused "Apply" presses it: the committed number goes with it.
  d.BtnApply()->setFocus();
  press_key(d.BtnApply(), Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(animation.maxv, 12.5);
}

TEST_F(AnimDefDialog, ItKeepsTenAndThirtyFivePixelsFromTheMonitorsEdges) {
  rMonitorLayout layout;
  // The second monitor begins at x 1600 and is 1024 high, so its limits differ from the first
  // one's.
  layout.monitors = {{0, 0, 1600, 1000}, {1600, 0, 1280, 1024}};
  layout.screen_width = 1600;
  layout.screen_height = 1000;
  const struct {
    int32_t x, y;
    rScreenPoint at;
  } rows[] = {
      {200, 150, {200, 150}},
      {1590, 990, {1600 - 10 - 172, 1000 - 35 - 474}},
      {2870, 1000, {1600 + 1280 - 10 - 172, 1024 - 35 - 474}},
      {-300, -400, {1, 1}},
  };
  // With a dialog of 172 by 474, the start at 1590, 990 moves to 1418, 491 on the first monitor,
  // and 2870, 1000 moves to 2698, 515 on the second. Negative starts end at 1, 1.
  for (const auto& row : rows) {
    TFormAnimDef dialog(nullptr, row.x, row.y, nullptr, {});
    const rScreenPoint at = dialog.PlaceIn(layout);
    // The frame is the client here (no window manager offscreen).
    EXPECT_EQ(at.x, row.at.x) << row.x << "," << row.y;
    EXPECT_EQ(at.y, row.at.y) << row.x << "," << row.y;
  }
}

TEST_F(AnimDefDialog, WithoutAnAnimationApplyOnlyEndsIt) {
  TFormAnimDef d(nullptr, 10, 10, nullptr, {"wave"});
  d.show();
  d.UseAnim()->click();
  d.BtnApply()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Without a caller's animation the working copy still takes the click; Apply has nowhere to copy
  // it and just closes with Accepted.
  EXPECT_EQ(d.Working().used, 1);
}

TEST(AnimDefHook, TheAnimationButtonsOpenTheDialog) {
  // The hook is the dialog from the start, as every page's animation button finds it.
  ASSERT_TRUE(gPageAnimationDialog);
  QWidget owner;
  cAnimation working;
  working.path = "p2";
  rAnimationDialogArgs args;
  args.owner = &owner;
  args.animation = &working;
  args.path_names = {"p1", "p2"};
  args.x = 40;
  args.y = 50;
  bool seen = false;
  // The answer is set up before the hook is called, because the hook returns only once the dialog
  // has ended. The flag "seen" proves that the answer ran, with the right owner and with "p2"
  // chosen at row 1.
  qln_test::answer<TFormAnimDef>([&](TFormAnimDef& d) {
    seen = d.parentWidget() == &owner && d.ValPath()->currentIndex() == 1;
    d.UseAnim()->click();
    d.BtnApply()->click();
  });
  EXPECT_TRUE(gPageAnimationDialog(args));
  EXPECT_TRUE(seen);
  EXPECT_EQ(working.used, 1);
  qln_test::answer<TFormAnimDef>([](TFormAnimDef& d) {
    // The animation is in use by now, so this click turns it off in the working copy. Cancel drops
    // that: the hook returns false and used stays 1.
    d.UseAnim()->click();
    d.BtnCancel()->click();
  });
  EXPECT_FALSE(gPageAnimationDialog(args));
  EXPECT_EQ(working.used, 1);
}

}  // namespace
