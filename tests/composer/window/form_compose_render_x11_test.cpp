// The composer's output view on a real display: "Out" clicked with the mouse shows the
// final output image (a tiled, mirrored background picture, the image, a text watermark)
// on the "Final Output Image" tab with only the Pan Tool enabled; Tab moves on, Escape
// switches Pan to Zoom, Enter changes nothing; "Out" again gives the composition back. The
// screenshots (compose_output_view_x11.png, compose_after_output_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at.
#include <QApplication>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/window/form_compose.h"
#include "support/zef_test.h"
#include "support/zef_test_env.h"
#include "support/zef_test_image.h"
#include "tests/composer/window/com_compose_window_env.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

TEST(OnX11, ComposerOutputViewByMouseAndKeys) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  cComposeWindowEnv ui;
  ui.Start();
  TFormCompose::SetBoxAnswer([](const rMessageBoxOptions&) { return 0; });
  {
    rCaptureCommons& commons = *gCaptureCommons;
    rComposition& c = *commons.composition;
    c.df_backgr = c.bc_useimg = true;
    c.bc_useclr = false;
    c.bc_imgapp = IMG_TILE_REFLECT;
    c.bc_embedded = true;
    commons.embedded_background.reset(zef_test::bitmap_of(60, 40, bmf_32BGRA, [](int32_t x, int32_t y) {
                                        return 0xFF000000u | uint32_t(200 - 3 * x) << 16 | uint32_t(120 + 3 * y) << 8 |
                                               uint32_t(90 + 2 * x);
                                      }).release());
    c.df_waterm = true;
    c.wm_imguse = false;
    c.wm_text = "Output view";
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_IMAGE;
    e->dims_dx = 360;
    e->dims_dy = 240;
    e->img_source.reset(zef_test::bitmap_of(360, 240, bmf_32BGRA, [](int32_t x, int32_t y) {
                          return ((x / 40 + y / 40) % 2 ? 0xFF2050A0u : 0xFFF0F0F0u);
                        }).release());
    MakeFramedImage(e->img_source.get(), e->img_display, e->img_reduced, false, 0, 0, true);
  }
  {
    auto window = std::make_unique<TFormCompose>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(40, 40, 1100, 760);
    ASSERT_TRUE(show_for_input(input, *window, *window->Canvas()));
    window->Canvas()->RebuildScene();
    window->PrepareBackgroundImage();
    pump(300);

    QToolButton* out = window->findChild<QToolButton*>("ZoomOut_OLD");
    ASSERT_TRUE(out);
    // The zoom bar does not fit beside the file bar: "Out" is reached through the bar's
    // extension button, as a user reaches it.
    auto reach_out = [&] {
      if (out->isVisible()) return;
      QWidget* bar = out->parentWidget();
      while (bar && !bar->inherits("QToolBar")) bar = bar->parentWidget();
      ASSERT_TRUE(bar);
      auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      ASSERT_TRUE(more && more->isVisible());
      ASSERT_TRUE(point_at(input, *more));
      input.Click();
      ASSERT_TRUE(pump_until([&] { return out->isVisible(); }));
      pump(200);
    };
    reach_out();
    ASSERT_TRUE(point_at(input, *out));
    input.Click();
    ASSERT_TRUE(pump_until([&] { return window->IsOutputView(); }));
    EXPECT_EQ(window->MainTabs()->currentIndex(), 1);
    EXPECT_EQ(window->Canvas()->Mode(), CM_PAN);
    EXPECT_TRUE(out->isChecked());
    ASSERT_TRUE(point_at(input, *window->Canvas()));
    input.Click();
    input.Key("Escape");
    EXPECT_TRUE(pump_until([&] { return window->Canvas()->Mode() == CM_ZOOM; }));
    input.Key("Return");
    pump(300);
    EXPECT_TRUE(window->IsOutputView()) << "Enter leaves the view alone";
    reach_out();
    EXPECT_TRUE(out->isChecked()) << "shown pressed";
    save_window_shot(*window, "compose_output_view_x11.png");
    ASSERT_TRUE(point_at(input, *out));
    input.Click();
    ASSERT_TRUE(pump_until([&] { return !window->IsOutputView(); }));
    EXPECT_EQ(window->MainTabs()->currentIndex(), 0);
    EXPECT_FALSE(window->Scene()->OutputImage());
    pump(300);
    save_window_shot(*window, "compose_after_output_x11.png");
    window->close();
  }
  TFormCompose::SetBoxAnswer(nullptr);
  ui.End();
}
