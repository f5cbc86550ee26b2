// The output resize window over a recording composer: the list of sizes and its
// selections, the filters, the enabling per mode, the sides never both off, and how a
// change reaches the composer (the size information always; a refit only with "Apply
// changes ... immediately" in the output view), the choice forgotten on close.
#include "composer/options/form_resize.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_scene_option_windows.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/options/com_resize_test_support.h"

namespace {

using tCalls = std::vector<std::string>;

// Checks the resize window by changing its controls and comparing both the stored composition and
// an ordered log of what the composer was told. These strings are the log entries: size
// information, a sync mark and a refit. Tests clear the log after UpdateControls() so that it
// holds only what the following change caused. The fixture ties the settings and the recording
// composer together through one edit object, which each window is given, and the last test opens
// the window through its owner to cover closing and reopening.
const std::string kWindowSize = "size", kWindowSync = "sync mark", kWindowRefit = "refit 100";

struct ResizeWindow : ::testing::Test {
  rCaptureCommons commons;
  cResizeRecorder composer;
  // Built from the two members above, so it must stay declared after them: members are constructed
  // in declaration order.
  rSceneEdit edit{commons, composer};
  rComposition& c() { return *commons.composition; }
  // A line chosen as the user does.
  static void Choose(QComboBox* list, int32_t line) {
    list->setCurrentIndex(line);
    Q_EMIT list->activated(line);
  }
  static std::vector<std::string> Lines(const QComboBox* list) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list->count(); ++i) lines.push_back(list->itemText(i).toStdString());
    return lines;
  }
};

TEST_F(ResizeWindow, ListsTheSizesInEighteenRowsAndHeadingsCannotBeChosen) {
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  EXPECT_EQ(Lines(window.reszPredef), resize_preset_golden());
  EXPECT_EQ(window.reszPredef->maxVisibleItems(), 18);
  auto* model = qobject_cast<QStandardItemModel*>(window.reszPredef->model());
  ASSERT_NE(model, nullptr);
  std::vector<int32_t> closed;
  for (int32_t i = 0; i < model->rowCount(); ++i)
    if (!model->item(i)->isEnabled()) closed.push_back(i);
  EXPECT_EQ(closed, (std::vector<int32_t>{14, 15, 16, 24, 25, 26, 35, 36, 37}));
  EXPECT_EQ(Lines(window.reszAlignHor), (std::vector<std::string>{"Left", "Center", "Right"}));
  EXPECT_EQ(Lines(window.reszAlignVer), (std::vector<std::string>{"Top", "Middle", "Bottom"}));
}

TEST_F(ResizeWindow, OpeningSelectsTheStoredSizeOrTheFirstLineAndWritesNothing) {
  struct rRow {
    int32_t w, h, line;
  };
  for (const rRow& row : {rRow{640, 480, 3}, rRow{500, 500, 0}, rRow{0, 0, 0}, rRow{300, 600, 40}}) {
    SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h));
    c().rs_preddx = row.w, c().rs_preddy = row.h;
    TFormResize window(0, 0, edit, &composer);
    // Drops whatever construction logged, so the check covers UpdateControls() alone.
    composer.calls.clear();
    window.UpdateControls();
    EXPECT_EQ(window.reszPredef->currentIndex(), row.line);
    EXPECT_EQ(c().rs_preddx, row.w);
    EXPECT_EQ(c().rs_preddy, row.h);
    EXPECT_TRUE(composer.calls.empty());
  }
}

TEST_F(ResizeWindow, AHeadingKeepsTheSizeAndReselectsItsLine) {
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  composer.calls.clear();
  Choose(window.reszPredef, 25);  // "[Ad Banners and Buttons]"
  EXPECT_EQ(c().rs_preddx, 640);
  EXPECT_EQ(c().rs_preddy, 480);
  EXPECT_EQ(window.reszPredef->currentIndex(), 3);
  // No size entry: a refused choice changes nothing that the composer would have to show.
  EXPECT_EQ(composer.calls, (tCalls{kWindowSync}));
  Choose(window.reszPredef, 33);
  EXPECT_EQ(c().rs_preddx, 468);
  EXPECT_EQ(c().rs_preddy, 60);
  EXPECT_TRUE(window.Flags().change_pending);
}

TEST_F(ResizeWindow, FiltersTenWithUnknownCodesShownAsTheFirst) {
  struct rRow {
    uint8_t stored;
    std::string shown;
  };
  // Stored codes are not line numbers: 12 is shown as "Kaiser". The unknown 99 appears as "None"
  // but stays 99 in the settings until the user picks something.
  for (const rRow& row : {rRow{12, "Kaiser"}, rRow{99, "None"}, rRow{5, "Bicubic (slowest)"}}) {
    c().rs_filter = row.stored;
    TFormResize window(0, 0, edit, &composer);
    window.UpdateControls();
    EXPECT_EQ(window.reszResFilter->count(), 10);
    EXPECT_EQ(window.reszResFilter->currentText().toStdString(), row.shown);
    EXPECT_EQ(c().rs_filter, row.stored);
  }
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  Choose(window.reszResFilter, 8);
  EXPECT_EQ(c().rs_filter, 13);  // "Mitchell"
}

TEST_F(ResizeWindow, EachModeEnablesItsOwnControls) {
  struct rRow {
    const char* name;
    // Switches the mode through the control itself, so the window's own handler does the enabling.
    std::function<void(TFormResize&)> click;
    bool list, sides, width, height, scale;
  };
  const std::vector<rRow> rows = {
      {"custom, width only", [](TFormResize& w) { w.reszUseCust->SetChecked(true); }, false, true, true, false, false},
      {"scale", [](TFormResize& w) { w.reszUseScale->SetChecked(true); }, false, false, false, false, true},
      {"predefined", [](TFormResize& w) { w.reszUsePred->SetChecked(true); }, true, false, false, false, false},
  };
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one window, so each also shows that the controls of the mode before it were
    // switched off.
    row.click(window);
    EXPECT_EQ(window.reszPredef->isEnabled(), row.list);
    EXPECT_EQ(window.reszCUseX->Enabled(), row.sides);
    EXPECT_EQ(window.reszCUseY->Enabled(), row.sides);
    EXPECT_EQ(window.reszCWidth->isEnabled(), row.width);
    EXPECT_EQ(window.reszLCX->Enabled(), row.width);
    EXPECT_EQ(window.reszCHeight->isEnabled(), row.height);
    EXPECT_EQ(window.reszLCY->Enabled(), row.height);
    EXPECT_EQ(window.reszScale->isEnabled(), row.scale);
    // Three separate booleans hold the mode; their sum of 1 proves that exactly one is set.
    EXPECT_EQ(int(c().rs_preuse) + int(c().rs_cstuse) + int(c().rs_scluse), 1);
  }
  window.reszUseCust->SetChecked(true);
  window.reszCUseX->SetChecked(false);  // the height comes on
  EXPECT_TRUE(window.reszCUseY->Checked());
  EXPECT_TRUE(c().rs_cdyuse);
  EXPECT_TRUE(window.reszCHeight->isEnabled());
  window.reszCUseY->SetChecked(false);  // and the width again
  EXPECT_TRUE(window.reszCUseX->Checked());
  EXPECT_TRUE(c().rs_cdxuse && !c().rs_cdyuse);
}

TEST_F(ResizeWindow, InPreviewWithoutApplyOnlyTheSizeInformationChanges) {
  composer.output_view = true;
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  composer.calls.clear();
  // The scale field belongs to a mode that is not selected here, so it is enabled by hand before
  // its value is changed.
  window.reszScale->setEnabled(true);
  window.reszScale->SetValue(40);
  Choose(window.reszPredef, 9);
  // Two changes, each logged as size then sync. There is no refit although the output view is on,
  // because applying is still off.
  EXPECT_EQ(composer.calls, (tCalls{kWindowSize, kWindowSync, kWindowSize, kWindowSync}));
  window.reszOutApply->SetChecked(true);
  // Switching the choice on applies the two waiting changes at once, with a single refit.
  EXPECT_EQ(composer.calls, (tCalls{kWindowSize, kWindowSync, kWindowSize, kWindowSync, kWindowRefit}));
  composer.calls.clear();
  Choose(window.reszAlignHor, 0);
  // An alignment change leaves the size alone, so there is no size entry, and with applying on the
  // refit follows immediately.
  EXPECT_EQ(composer.calls, (tCalls{kWindowRefit, kWindowSync}));
}

TEST_F(ResizeWindow, BorderColourNotifiesAfterTheDialogWhenItChanged) {
  composer.output_view = true;
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  // Applying must be on, or a changed colour would cause no refit to tell the rows apart.
  window.reszOutApply->SetChecked(true);
  struct rRow {
    const char* name;
    bool ok;
    uint32_t chosen, stored;
    tCalls calls;
  };
  // The rows build on each other: the third picks the colour the second stored, and so expects the
  // sync mark without a refit. The first writes a colour and then reports a cancel, so the window
  // must ignore the written value and keep 0xFF000000.
  for (const rRow& row : {rRow{"cancelled", false, 0xFF00FF00u, 0xFF000000u, {}},
                          rRow{"chosen", true, 0x8000FF00u, 0x8000FF00u, {kWindowSync, kWindowRefit}},
                          rRow{"the same again", true, 0x8000FF00u, 0x8000FF00u, {kWindowSync}}}) {
    SCOPED_TRACE(row.name);
    // Takes the place of the colour dialog. The row is captured by copy because the window keeps
    // this function after the loop's row is gone.
    window.ChooseColor = [row](uint32_t* argb, QPoint) {
      *argb = row.chosen;
      return row.ok;
    };
    composer.calls.clear();
    window.reszOutBClr->OnClick(window.reszOutBClr);
    EXPECT_EQ(c().rs_brdclr, row.stored);
    EXPECT_EQ(window.reszOutBClr->ButtonColor(), row.stored);
    EXPECT_EQ(composer.calls, row.calls);
  }
}

TEST_F(ResizeWindow, RenderToOutputDisablesTheFilter) {
  TFormResize window(0, 0, edit, &composer);
  window.UpdateControls();
  composer.calls.clear();
  window.reszRenderTo->SetChecked(true);
  EXPECT_FALSE(c().rs_method);
  EXPECT_FALSE(window.reszResFilter->isEnabled());
  EXPECT_FALSE(window.reszResizeTo->Checked());
  EXPECT_EQ(composer.calls, (tCalls{kWindowSync}));
  // Applying is off, so the change is not refitted but marked as waiting.
  EXPECT_TRUE(window.Flags().change_pending);
}

TEST_F(ResizeWindow, TheApplyChoiceIsForgottenOnClose) {
  QWidget composer_window;
  composer_window.setGeometry(400, 100, 600, 400);
  auto* dock = new QWidget(&composer_window);
  composer_window.show();
  cSceneOptionWindows windows(edit);
  auto* first = static_cast<TFormResize*>(windows.Open(OPTION_RESIZE, dock));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(windows.Window(OPTION_RESIZE), first);
  first->reszOutApply->SetChecked(true);
  EXPECT_TRUE(first->Flags().apply_immediately);
  first->close();
  // Closing only schedules the deletion. Sending the deferred deletes now destroys the window,
  // after which the owner must report none and the first pointer may not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(windows.Window(OPTION_RESIZE), nullptr);
  auto* second = static_cast<TFormResize*>(windows.Open(OPTION_RESIZE, dock));
  // The second window is a new object, so the choice starts off again instead of being carried
  // over.
  EXPECT_FALSE(second->reszOutApply->Checked());
  EXPECT_FALSE(second->Flags().apply_immediately);
  second->close();
  // Destroys the second window while the edit object and the composer window it was opened for
  // still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
