// The canvas's left button on a real display, driven through XTest as a user's mouse: at
// 400 % and scrolled, an image is moved, cropped and turned by its handles and a scene edge
// is dragged out. The screenshots (composer_drag_*_x11.png in ZEF_SCREENSHOT_DIR, else the
// temporary folder) are for a person to look at.
#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "framework/core/zef_2D.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"

TEST(OnX11, CanvasDragsAtFourHundredPercentScrolled) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  qln_test::cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "needs XTest";
  cCanvasFixture f;
  f.StartInWindow(false);
  gCaptureCommons->scn_canv = CANVAS_PATTERN_CHECKER;
  f.FixSceneSize(400, 260);
  rCapEntry* image = f.AddImage(40, 30, ramp_picture(60, 40));
  {
    QWidget& window = *f.window;
    TCaptureControl* canvas = f.control.get();
    TCaptureScene& composition = *f.composition;
    canvas->AddLayer(0, 0, 800, 600, f.backdrop.get(), false, true);
    canvas->AddLayer(0, 0, 800, 600, &composition, true, false);
    canvas->AddLayer(0, 0, 800, 600, f.overlay.get(), true, false);
    canvas->SetMode(CM_EDIT);
    canvas->RebuildScene();
    canvas->TakeSceneSize();
    canvas->ZoomView(400);
    ASSERT_TRUE(qln_test::show_for_input(input, window, *canvas));

    // Where a scene point lies on the screen with the scroll of the moment.
    auto screen = [&](double sx, double sy) {
      matrix_transform_point(canvas->SceneToContent(), sx, sy);
      return canvas->mapToGlobal(QPoint(int(std::lround(sx)) - canvas->GetScrollX(),
                                        int(std::lround(sy)) - canvas->GetScrollY()));
    };
    auto settle = [&] {
      qln_test::pump(150);
      ASSERT_TRUE(qln_test::pump_until([&] { return !composition.IsBusy(); }));
      qln_test::pump(150);
    };
    // What the screen shows of the canvas is its composed picture (within the focus frame's
    // reach of its border): while a drag repaints only what the overlay changed, nothing it
    // left behind may stay on the screen.
    auto expect_screen_shows_picture = [&](const char* when) {
      int32_t differing = -1;
      const bool shown = qln_test::pump_until([&] {
        const QImage screen = qln_test::grab_screen();
        const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
        cBitmap* picture = canvas->ComposeBitmap();
        if (!picture) return false;
        differing = 0;
        for (int32_t y = 4; y < picture->Height() - 4; ++y)
          for (int32_t x = 4; x < picture->Width() - 4; ++x)
            if ((screen.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFFu) != (qln_test::pixel_at(picture, x, y) & 0xFFFFFFu))
              ++differing;
        return differing == 0;
      });
      EXPECT_TRUE(shown) << when << ": " << differing << " pixels differ";
    };
    // Press at a point, move in steps by (dx, dy) screen pixels, let go.
    auto drag_by = [&](QPoint from, int32_t dx, int32_t dy) {
      ASSERT_TRUE(qln_test::point_at(input, *canvas, from));  // the tick finds the part under the pointer
      input.Press();
      qln_test::pump(60);
      for (int32_t i = 1; i <= 8; ++i) {
        input.MoveTo(from.x() + dx * i / 8, from.y() + dy * i / 8);
        qln_test::pump(30);
      }
      expect_screen_shows_picture("before the release");
      input.Release();
      settle();
      expect_screen_shows_picture("after the release");
    };
    auto shoot = [&](const char* name, bool unfocus = true) {
      if (unfocus) canvas->clearFocus();  // the focus frame would cover the canvas's own
      canvas->Repaint();
      qln_test::pump(200);
      qln_test::save_window_shot(window, name);
    };
    const double scale = canvas->SceneToContent().sx;
    ASSERT_GT(scale, 3);
    // A scene point brought to the middle of the window, as the scroll bars scroll: the
    // position, then the views of the layers renewed.
    auto scroll_to = [&](double sx, double sy) {
      matrix_transform_point(canvas->SceneToContent(), sx, sy);
      canvas->BeginUpdate();
      canvas->SetScroll(int32_t(sx) - 400, int32_t(sy) - 300);
      canvas->UpdateSize(canvas->width(), canvas->height());
      settle();
    };
    scroll_to(image->offs_x + 30, image->offs_y + 20);
    ASSERT_GT(canvas->GetScrollX(), 0);
    ASSERT_GT(canvas->GetScrollY(), 0);

    // Move: a first click selects the image, the drag moves it under the pointer.
    {
      const QPoint body = screen(image->offs_x + 20, image->offs_y + 20);
      ASSERT_TRUE(qln_test::point_at(input, *canvas, body));
      // A tick that finds the list busy keeps the part it found before.
      ASSERT_TRUE(qln_test::pump_until([&] { return canvas->HoverPart() == HP_BODY; }));
      input.Click();
      settle();
      ASSERT_EQ(canvas->Selected(), image);
      // The drag's press on the same spot must not make a double click of the two.
      qln_test::pump(QGuiApplication::styleHints()->mouseDoubleClickInterval());
      const double x0 = image->offs_x, y0 = image->offs_y;
      drag_by(body, 80, 40);
      EXPECT_NEAR(image->offs_x - x0, 80 / scale, 1.01) << "whole units under the pointer";
      EXPECT_NEAR(image->offs_y - y0, 40 / scale, 1.01);
      shoot("composer_drag_moved_x11.png");
    }
    // Crop: the left edge pulled in by 60 screen pixels (the picture is as wide as the image).
    {
      ASSERT_EQ(canvas->Selected(), image);
      const QPoint edge = screen(image->offs_x, image->offs_y + 20);
      drag_by(edge, 60, 0);
      EXPECT_NEAR(image->crop_l, 60 / scale, 1.01);
      EXPECT_TRUE(canvas->CanCrop());
      shoot("composer_drag_cropped_x11.png");
    }
    // Rotate: the handle 7 pixels out of the top left corner, swept half a turn about the
    // centre.
    {
      ASSERT_EQ(canvas->Selected(), image);
      double hx = image->offs_x, hy = image->offs_y;
      matrix_transform_point(canvas->SceneToContent(), hx, hy);
      const QPoint handle = canvas->mapToGlobal(
          QPoint(int(std::lround(hx)) - 7 - canvas->GetScrollX(), int(std::lround(hy)) - 7 - canvas->GetScrollY()));
      const QPoint centre = screen(image->offs_x + 30, image->offs_y + 20);
      ASSERT_TRUE(qln_test::point_at(input, *canvas, handle));
      input.Press();
      qln_test::pump(60);
      const double r = std::hypot(handle.x() - centre.x(), handle.y() - centre.y());
      const double a0 = std::atan2(handle.y() - centre.y(), handle.x() - centre.x());
      for (int32_t i = 1; i <= 12; ++i) {
        const double a = a0 + M_PI * i / 12;
        input.MoveTo(centre.x() + int(std::lround(r * std::cos(a))), centre.y() + int(std::lround(r * std::sin(a))));
        qln_test::pump(30);
      }
      input.Release();
      settle();
      EXPECT_NEAR(image->rang, 180, 1.5);
      shoot("composer_drag_turned_x11.png");
    }
    // Scene edge: nothing selected, the right edge of the scene dragged out by 80 pixels.
    {
      const int32_t w = gCapture->scene_dx;
      scroll_to(w - 20, gCapture->scene_dy / 2.0);
      const QPoint empty = screen(w - 20, gCapture->scene_dy / 2.0 + 20);
      ASSERT_TRUE(qln_test::point_at(input, *canvas, empty));
      input.Click();
      settle();
      ASSERT_EQ(canvas->Selected(), nullptr);
      // The edge's grab line runs 1 unit outside the scene.
      const QPoint edge = screen(gCapture->scene_dx + 1, gCapture->scene_dy / 2.0);
      ASSERT_TRUE(qln_test::point_at(input, *canvas, edge));
      ASSERT_TRUE(qln_test::pump_until([&] { return canvas->HoverPart() == HP_SCENE_RIGHT; }))
          << "part " << canvas->HoverPart() << " under the pointer";
      input.Press();
      qln_test::pump(60);
      for (int32_t i = 1; i <= 8; ++i) {
        input.MoveTo(edge.x() + 10 * i, edge.y());
        qln_test::pump(30);
      }
      // The guide, before the release (the focus stays: losing it would end the drag).
      shoot("composer_drag_scene_edge_x11.png", false);
      ASSERT_TRUE(canvas->mDragging);
      EXPECT_EQ(gCapture->scene_dx, w) << "nothing before the release";
      input.Release();
      settle();
      EXPECT_NEAR(gCapture->scene_dx, w + 80 / scale, 1.01);
      shoot("composer_drag_scene_wider_x11.png");
    }
  }
  f.End();
}
