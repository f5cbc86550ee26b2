// The composer window offscreen with its canvas used through Qt's test input, as a user's
// mouse uses it: pictures added and shown 1:1, scene points mapped to the canvas's client
// points, drags, clicks and double clicks as the window system sends them, the canvas's
// picture once every scene has drawn, and "Save As Image" straight to a PNG file.
#pragma once

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "support/zef_test_image.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"

class ComposeWindowCanvas : public ComposeWindow {
protected:
  void SetUp() override {
    ComposeWindow::SetUp();
    // The output is the scene as it is: no resize, frame, reflection or watermark.
    rComposition& s = Scene();
    s.df_resize = s.df_border = s.df_reflec = s.df_waterm = false;
    SaveOutputStraightTo(dir / "out/output.png", true);
    OpenLarge();
  }
  // A new window, large enough to show the tests' scenes 1:1 beside its panels.
  void OpenLarge() {
    Open().resize(1400, 900);
    qln_test::pump(50);
  }
  void TearDown() override {
    TFormCompose::SetDialogRunner(nullptr);
    ComposeWindow::TearDown();
  }
  TCaptureControl& Canvas() { return *window->Canvas(); }

  // A picture of w x h from a function of the position, as an image entry at the scene's
  // margin, laid out.
  rCapEntry* AddPicture(int32_t w, int32_t h, uint32_t (*pixel)(int32_t, int32_t)) {
    rCapEntry* e = AddImage(w, h);
    {
      std::lock_guard hold(gCaptureLock);
      e->cbox_r = w, e->cbox_b = h;
      e->img_source.reset(zef_test::bitmap_of(w, h, bmf_32BGRA, pixel).release());
    }
    Canvas().RebuildScene();
    // Shown 1:1, so that a pixel of the canvas is a pixel of the scene.
    window->ZoomActualSize();
    Settle();
    EXPECT_TRUE(Canvas().ActualSize());
    return e;
  }
  // Every scene of the canvas has drawn its latest picture.
  void Settle() {
    for (int32_t round = 0; round < 2; ++round) {
      qln_test::pump(20);
      ASSERT_TRUE(qln_test::pump_until([&] {
        for (int32_t i = 0; i < Canvas().LayerCount(); ++i)
          if (rCompositeLayer* layer = Canvas().LayerAt(i); layer && layer->scene && layer->scene->IsBusy()) return false;
        return true;
      }));
    }
  }
  // The client point of a scene point, through the canvas's own mapping.
  QPoint Client(double sx, double sy) {
    matrix_transform_point(Canvas().SceneToContent(), sx, sy);
    return {int(std::lround(sx)) - Canvas().GetScrollX(), int(std::lround(sy)) - Canvas().GetScrollY()};
  }
  // The canvas as it shows, without the selection's frame and handles.
  QImage Shown() {
    Canvas().Select(nullptr, nullptr);
    Canvas().InvalidateLayers();
    Settle();
    return Canvas().grab().toImage();
  }
  // A left drag between two client points of the canvas, in steps.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(&Canvas(), Qt::LeftButton, keys, from);
    for (int32_t i = 1; i <= 4; ++i) QTest::mouseMove(&Canvas(), from + (to - from) * i / 4);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, keys, to);
    qln_test::pump(20);
  }
  // A content point of the region near the middle of the scene box, as the canvas shows it
  // now; (-1, -1) when none within the box hits.
  QPoint HitPoint(const cHitTest* region, double x1, double y1, double x2, double y2) {
    const QPoint a = Client(x1, y1), b = Client(x2, y2), middle = (a + b) / 2;
    QPoint best(-1, -1);
    int32_t best_distance = INT32_MAX;
    std::lock_guard hold(gCaptureLock);
    for (int32_t y = a.y(); y <= b.y(); ++y)
      for (int32_t x = a.x(); x <= b.x(); ++x) {
        const int32_t cx = x + Canvas().GetScrollX(), cy = y + Canvas().GetScrollY();
        const int32_t distance = (x - middle.x()) * (x - middle.x()) + (y - middle.y()) * (y - middle.y());
        if (region && region->HitAtF(cx, cy) && distance < best_distance) best = QPoint(x, y), best_distance = distance;
      }
    return best;
  }
  // A click on an empty place of the canvas, outside the scene: nothing stays selected.
  void ClickAside() {
    QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    qln_test::pump(50);
  }
  // A double click at a point of the screen as the window system sends it: a press and a
  // release, the window's events (the first click may change the panels and move the
  // canvas under the pointer), then the second press as the double click. The editor it
  // opens takes the last release; the test hands it to the canvas once the editor is gone.
  void DoubleClickOnScreen(QPoint global) {
    QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, Canvas().mapFromGlobal(global));
    qln_test::pump(50);
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, Canvas().mapFromGlobal(global));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, Canvas().mapFromGlobal(global));
    qln_test::pump(50);
  }
  // "Save As Image" to the output file; its picture.
  QImage Exported() {
    std::filesystem::remove(gCaptureCommons->of_direfn);
    window->Command("OutputImage2")->trigger();
    const QImage image(QString::fromStdString(gCaptureCommons->of_direfn));
    EXPECT_FALSE(image.isNull()) << "no file written";
    return image;
  }
};
