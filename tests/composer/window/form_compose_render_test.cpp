// The composer window's output view offscreen: "Out" entering and leaving it (auto_fit, the
// canvas mode and the zoom given back), the tool bar while in it, a refresh outside it,
// the requests that leave it, and the preparations the window runs.
#include <QApplication>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/commands/com_background_prep.h"
#include "composer/window/form_compose.h"
#include "controls/widgets/qln_toolbar.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "support/zef_test.h"
#include "support/zef_test_env.h"
#include "support/zef_test_image.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

class ComposeOutputView : public ComposeWindow {
protected:
  void SetUp() override {
    ComposeWindow::SetUp();
    answer = 0;
    Open();
  }
  // An image of width x height in one colour, laid out on the scene.
  void AddImage(int32_t width, int32_t height) {
    rCapEntry* e = ComposeWindow::AddImage(width, height);
    {
      std::lock_guard hold(gCaptureLock);
      e->img_source.reset(zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) {
                            return 0xFF3366CCu;
                          }).release());
    }
    Canvas().RebuildScene();
  }
  TCaptureControl& Canvas() { return *window->Canvas(); }
  QToolButton* Out() { return window->findChild<QToolButton*>("ZoomOut_OLD"); }
  rCaptureCommons& Commons() { return *gCaptureCommons; }
};

TEST_F(ComposeOutputView, OutTwiceEntersAndLeavesGivingBackFitModeAndZoom) {
  struct rCase {
    const char* name;
    int32_t width, height;
    bool auto_fit;
    int32_t mode;
    bool actual_size_after;  // 1:1 when the scene fits the canvas, else fitted
  };
  const rCase cases[] = {
      {"small scene, fitted, rectangles", 160, 100, true, CM_RECTANGLE, true},
      {"large scene, not fitted, edit", 3000, 2000, false, CM_EDIT, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    AddImage(c.width, c.height);
    Commons().auto_fit = c.auto_fit;
    window->UseCanvasMode(c.mode);
    ASSERT_EQ(Canvas().Mode(), c.mode);

    Out()->click();
    EXPECT_TRUE(window->IsOutputView());
    ASSERT_TRUE(window->Scene()->OutputImage());
    EXPECT_EQ(window->MainTabs()->currentIndex(), 1) << "the Final Output Image tab";
    EXPECT_EQ(Canvas().Mode(), CM_PAN);
    EXPECT_TRUE(Canvas().ActualSize()) << "the output is shown 1:1";
    EXPECT_FALSE(Commons().auto_fit);

    Out()->click();
    EXPECT_FALSE(window->IsOutputView());
    EXPECT_FALSE(window->Scene()->OutputImage());
    EXPECT_EQ(window->MainTabs()->currentIndex(), 0);
    EXPECT_EQ(Commons().auto_fit, c.auto_fit);
    EXPECT_EQ(Canvas().Mode(), c.mode);
    EXPECT_EQ(Canvas().ActualSize(), c.actual_size_after);
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
  }
}

TEST_F(ComposeOutputView, ToolBarWhileInTheOutputView) {
  AddImage(300, 200);
  window->UseCanvasMode(CM_TEXT);
  Out()->click();
  ASSERT_TRUE(window->IsOutputView());
  EXPECT_TRUE(Out()->isChecked());
  EXPECT_TRUE(Out()->font().bold());
  for (int32_t slot = 1; slot <= 11; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(window->ToolsEntry(slot)->enabled, slot == 2) << "only the Pan Tool";
  }
  EXPECT_TRUE(window->ToolsEntry(2)->down);

  // Every immediate refresh shows the composition again.
  window->RequestRender(0, true, 0);
  EXPECT_FALSE(window->IsOutputView());
  EXPECT_FALSE(Out()->isChecked());
  EXPECT_FALSE(Out()->font().bold());
  for (int32_t slot = 1; slot <= 11; ++slot) EXPECT_TRUE(window->ToolsEntry(slot)->enabled) << slot;
  EXPECT_EQ(Canvas().Mode(), CM_TEXT);
}

TEST_F(ComposeOutputView, RefreshOutsideTheOutputViewOnlyDropsTheImage) {
  AddImage(3000, 2000);
  window->UseCanvasMode(CM_ELLIPSE);
  window->ZoomActualSize();
  Commons().auto_fit = true;  // as a setting might hold it; nothing here may change it
  window->Scene()->SetOutputImage(zef_test::bitmap_of(10, 10, bmf_32BGRA, [](int32_t, int32_t) {
                                    return 0xFF000000u;
                                  }).release());
  const int32_t zoom = Canvas().Zoom();
  window->RefreshScene();
  EXPECT_FALSE(window->Scene()->OutputImage());
  EXPECT_FALSE(window->IsOutputView());
  EXPECT_EQ(window->MainTabs()->currentIndex(), 0);
  EXPECT_EQ(Canvas().Mode(), CM_ELLIPSE);
  EXPECT_TRUE(Canvas().ActualSize()) << "not refitted";
  EXPECT_EQ(Canvas().Zoom(), zoom);
  EXPECT_TRUE(Commons().auto_fit);
}

// The tab row and the view always agree: a tab chosen brings its view, and a change that
// leaves the output view (an edit that lays the scene out again) shows the composition tab,
// its mode and its tools again.
TEST_F(ComposeOutputView, TheTabsAndTheViewAgree) {
  AddImage(300, 200);
  window->UseCanvasMode(CM_RECTANGLE);
  auto choose_tab = [&](int32_t tab) {
    window->MainTabs()->setCurrentIndex(tab);
    qln_test::pump(120);  // the canvas moves once the tab's click was handled
  };
  auto expect_composition = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_FALSE(window->IsOutputView());
    EXPECT_FALSE(window->Scene()->OutputImage());
    EXPECT_EQ(window->MainTabs()->currentIndex(), 0);
    EXPECT_EQ(Canvas().Mode(), CM_RECTANGLE);
    for (int32_t slot = 1; slot <= 11; ++slot) EXPECT_TRUE(window->ToolsEntry(slot)->enabled) << slot;
  };
  auto expect_output = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(window->IsOutputView());
    EXPECT_TRUE(window->Scene()->OutputImage());
    EXPECT_EQ(window->MainTabs()->currentIndex(), 1);
    EXPECT_EQ(Canvas().Mode(), CM_PAN);
  };

  Out()->click();
  expect_output("Out");
  choose_tab(0);
  expect_composition("the Image Composition tab");
  choose_tab(1);
  expect_output("the Final Output Image tab");
  choose_tab(0);
  expect_composition("the Image Composition tab again");

  Out()->click();
  expect_output("Out again");
  Canvas().RebuildScene();
  expect_composition("a new layout");
}

TEST_F(ComposeOutputView, RefitInsideRendersAgainAndStays) {
  AddImage(300, 200);
  Out()->click();
  ASSERT_TRUE(window->IsOutputView());
  const cBitmap* before = window->Scene()->OutputImage();
  // The served refit (an output setting changed): a new output image, still shown.
  window->ZoomOut();
  EXPECT_TRUE(window->IsOutputView());
  ASSERT_TRUE(window->Scene()->OutputImage());
  EXPECT_NE(window->Scene()->OutputImage(), before);
  EXPECT_EQ(window->MainTabs()->currentIndex(), 1);
}

TEST_F(ComposeOutputView, RequestsNowPrepareThePictures) {
  AddImage(300, 200);
  rComposition& c = *Commons().composition;
  c.df_backgr = c.bc_useimg = true;
  c.bc_imgfnm = "Images/none.png";
  c.df_waterm = c.wm_imguse = true;
  c.wm_imgfnm = "Images/none.png";
  window->RequestBackgroundRender(0, true, 0);
  EXPECT_EQ(window->PreparedBackgroundResult(), int32_t(ePrepared::no_source));
  window->RequestWatermarkRender(true, 0);
  EXPECT_EQ(window->PreparedWatermarkResult(), int32_t(ePrepared::no_source));

  Commons().embedded_background.reset(
      zef_test::bitmap_of(40, 20, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF00FF00u; }).release());
  window->RequestBackgroundRender(0, true, 0);
  EXPECT_EQ(window->PreparedBackgroundResult(), int32_t(ePrepared::made));
  EXPECT_TRUE(Commons().bg_image2);
  window->RefreshAll();
  EXPECT_EQ(window->PreparedBackgroundResult(), int32_t(ePrepared::unchanged));
}

}  // namespace
