// Drawing on the canvas on a real display, as a user's mouse does it through XTest: at
// 400 % and scrolled into the scene, a rectangle and then a callout are dragged out; each
// lands under the pointer. The screenshots (composer_draw_*_x11.png in ZEF_SCREENSHOT_DIR,
// else the temporary folder) are for a person to look at.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "controls/scenes/qln_cursors.h"
#include "support/zef_test_image.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"

namespace {

// The presses a widget receives, for a failure to say whether the press came at all.
class cPressCount : public QObject {
public:
  explicit cPressCount(QWidget* widget) : mWidget(widget) { mWidget->installEventFilter(this); }
  ~cPressCount() override { mWidget->removeEventFilter(this); }
  int32_t count = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++count;
    return QObject::eventFilter(watched, event);
  }

private:
  QWidget* mWidget;
};

// A left-button drag on the screen from one point of the canvas to another, in steps.
// The release waits until ready answers (the overlay has laid out the preview it hands on).
void drag_on(qln_test::cX11Input& input, TCaptureControl& canvas, QPoint from, QPoint to,
             const std::function<bool()>& ready) {
  const QPoint a = canvas.mapToGlobal(from), b = canvas.mapToGlobal(to);
  // The canvas's tick must have found what lies under the pointer now, not where the last
  // drag let go (a handle of the shape just drawn).
  ASSERT_TRUE(qln_test::point_at(input, canvas, a)) << "the pointer's move did not reach the canvas";
  // A tick that finds the list busy (the render thread holds it) keeps the part it found
  // before, in the edit mode, over the image: a press then selects instead of drawing.
  ASSERT_TRUE(qln_test::pump_until([&] { return canvas.HoverPart() == HP_NONE; }))
      << "the canvas still finds part " << canvas.HoverPart() << " under the pointer";
  const QWidget* under = QApplication::widgetAt(a);
  const int32_t hover = canvas.HoverPart();
  const bool active = canvas.isActiveWindow();
  cPressCount presses(&canvas);
  input.Press();
  const bool dragging = qln_test::pump_until([&] { return canvas.mDragging; }, 2000);
  if (!dragging) input.Release();  // the next test's pointer stays free
  ASSERT_TRUE(dragging) << "no press reached the canvas: " << presses.count << " press(es), hover part " << hover
                        << ", mode " << canvas.Mode() << ", active " << active << ", under the pointer "
                        << (under ? under->metaObject()->className() : "nothing");
  for (int32_t step = 1; step <= 8; ++step) {
    input.MoveTo(a.x() + (b.x() - a.x()) * step / 8, a.y() + (b.y() - a.y()) * step / 8);
    qln_test::pump(40);
  }
  ASSERT_TRUE(qln_test::pump_until(ready, 5000)) << "the overlay drew no preview";
  input.Release();
  qln_test::pump(200);
}

}  // namespace

TEST(OnX11, DrawARectangleAndACalloutAt400PercentScrolled) {
  qln_test::cX11Input input;
  if (!qln_test::on_x11() || !input.Usable()) GTEST_SKIP() << "needs an X display with XTest";
  cursors_register();
  cCanvasFixture f;
  f.StartInWindow(true);
  f.FixSceneSize(600, 400);
  f.AddImage(0, 0, zef_test::bitmap_of(600, 400, bmf_32BGRA, [](int32_t x, int32_t y) {
    return ((x / 20 + y / 20) & 1) ? 0xFFB8D0E8u : 0xFFE8F0F8u;
  }));
  {
    QWidget& window = *f.window;
    TCaptureControl* canvas = f.control.get();
    TCheckerScene& backdrop = *f.backdrop;
    TCaptureScene& composition = *f.composition;
    TEditScene& overlay = *f.overlay;
    canvas->RebuildScene();
    ASSERT_EQ(canvas->SceneWidth(), 600);
    ASSERT_TRUE(qln_test::show_for_input(input, window, *canvas));
    canvas->ChooseZoom();
    canvas->AddLayer(0, 0, 800, 600, &backdrop, false, true);
    canvas->AddLayer(0, 0, canvas->ViewWidth(), canvas->ViewHeight(), &composition, false, false);
    canvas->AddLayer(0, 0, canvas->ViewWidth(), canvas->ViewHeight(), &overlay, true, false);
    // 400 %, scrolled a third into the layer.
    const rZoomEntry fitted = canvas->CurrentView();
    const int32_t layer_w = fitted.layer_width * 400 / fitted.zoom, layer_h = fitted.layer_height * 400 / fitted.zoom;
    const rZoomEntry zoomed{.scroll_x = layer_w / 3, .scroll_y = layer_h / 3, .layer_width = layer_w,
                            .layer_height = layer_h, .zoom = 400};
    canvas->ShowView(zoomed);
    // The overlay has drawn the zoomed view: its mapping places the pointer.
    ASSERT_TRUE(qln_test::pump_until([&] { return overlay.ViewMatrix().sx > 3; }));
    qln_test::pump(100);
    ASSERT_EQ(canvas->Zoom(), 400);
    ASSERT_GT(canvas->GetScrollX(), 0);

    // The client point of a scene point, through the overlay's own mapping.
    const auto client_of = [&](double sx, double sy) {
      const rAffineMatrix& m = overlay.ViewMatrix();
      return QPoint(int(std::lround(m.sx * sx + m.tx)) - canvas->GetScrollX(),
                    int(std::lround(m.sy * sy + m.ty)) - canvas->GetScrollY());
    };
    const auto shoot = [&](const char* name) {
      canvas->Repaint();
      qln_test::pump(400);
      const QImage shot = window.grab().toImage();
      const QString path = qln_test::screenshot_path(name);
      EXPECT_TRUE(shot.save(path)) << path.toStdString();
      std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
    };
    // What the scene shows in the window: about (217, 145) to (317, 220).
    const rCanvasPointer corner = canvas->PointerAt(0, 0, false, false);
    const double lx = corner.sx, ty = corner.sy;
    ASSERT_LT(lx, canvas->PointerAt(800, 600, false, false).sx);

    // Each lands under the pointer, to a quarter unit at 400 %: the rectangle's corners, the
    // callout's pointer start and body centre.
    struct rDrawn {
      const char* shot;
      int32_t mode;
      double x1, y1, x2, y2;
      uint8_t kind;
    };
    const rDrawn drawn[] = {
        {"composer_draw_rectangle_x11.png", CM_RECTANGLE, lx + 5, ty + 5, lx + 40, ty + 30, CAP_TOOL_RECT},
        {"composer_draw_callout_x11.png", CM_CALLOUT, lx + 50, ty + 20, lx + 120, ty + 95, CAP_TOOL_CALLOUT},
    };
    for (const rDrawn& d : drawn) {
      SCOPED_TRACE(d.shot);
      canvas->SetMode(d.mode);
      drag_on(input, *canvas, client_of(d.x1, d.y1), client_of(d.x2, d.y2),
              [&] { return d.mode != CM_CALLOUT || overlay.mPreviewCallout != nullptr; });
      rCapEntry* e = nullptr;
      {
        std::lock_guard hold(gCaptureLock);
        e = gCapture->LastEntry();
      }
      ASSERT_EQ(e->kind, d.kind);
      const bool rect = d.kind == CAP_TOOL_RECT;
      EXPECT_NEAR(rect ? e->offs_x : e->lnfr_x, d.x1, 0.3);
      EXPECT_NEAR(rect ? e->offs_y : e->lnfr_y, d.y1, 0.3);
      EXPECT_NEAR(e->offs_x + e->dims_dx / (rect ? 1 : 2), d.x2, 0.3);
      EXPECT_NEAR(e->offs_y + e->dims_dy / (rect ? 1 : 2), d.y2, 0.3);
      EXPECT_EQ(canvas->Mode(), CM_EDIT);
      EXPECT_EQ(canvas->Zoom(), 400);
      shoot(d.shot);
    }
  }
  f.End();
}
