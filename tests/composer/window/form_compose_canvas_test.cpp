// The composer's canvas offscreen, used through Qt's test input as a user's mouse would use
// it: magnifier lenses over one-pixel stripes on the canvas, in a PNG export and frozen; the
// zoom tool's clicks and bands; a press that comes before the canvas's tick; double clicks
// on placed texts, callouts and images; the Object page of a placed tool; and the settings
// kept as they stand (the output size, the zoom caption, "Crop Image", the refit).
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test_image.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "views/com_view_kinds.h"

namespace {

// Columns one pixel wide, white on even x, black on odd x.
uint32_t stripe_pixel(int32_t x, int32_t) { return x % 2 ? 0xFF000000u : 0xFFFFFFFFu; }

class CanvasByHand : public ComposeWindow {
protected:
  void SetUp() override {
    ComposeWindow::SetUp();
    // The output is the scene as it is: no resize, frame, reflection or watermark.
    rComposition& s = Scene();
    s.df_resize = s.df_border = s.df_reflec = s.df_waterm = false;
    SaveOutputStraightTo(dir / "out/lens.png", true);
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
      qln_test::pump(60);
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
  // "Save As Image" to the output file; its picture.
  QImage Exported() {
    std::filesystem::remove(gCaptureCommons->of_direfn);
    window->Command("OutputImage2")->trigger();
    const QImage image(QString::fromStdString(gCaptureCommons->of_direfn));
    EXPECT_FALSE(image.isNull()) << "no file written";
    return image;
  }
};

// ---- magnifier lenses ----

// The mean length of the runs of light and dark pixels along a row between x1 and x2.
double stripe_period(const QImage& image, int32_t y, int32_t x1, int32_t x2) {
  int32_t changes = 0;
  bool light = qGreen(image.pixel(x1, y)) > 127;
  for (int32_t x = x1 + 1; x < x2; ++x) {
    const bool now = qGreen(image.pixel(x, y)) > 127;
    changes += now != light ? 1 : 0;
    light = now;
  }
  return changes ? double(x2 - x1) / changes : 1e9;
}

struct rLensCase {
  const char* name;
  uint8_t kind;        // CAP_TOOL_MAGNIF drawn with the tool, or CAP_MAGN
  double zoom;         // the placed lens's zoom, or the factor
  uint8_t shape;       // LENS_CIRC or LENS_RECT for CAP_MAGN
};

TEST_F(CanvasByHand, LensesEnlargeTheStripesOnTheCanvasInThePngAndFrozen) {
  const rLensCase cases[] = {
      {"placed lens at 100 %", CAP_TOOL_MAGNIF, 1, LENS_CIRC},
      {"placed lens at 200 %", CAP_TOOL_MAGNIF, 2, LENS_CIRC},
      {"placed lens at 500 %", CAP_TOOL_MAGNIF, 5, LENS_CIRC},
      {"round lens, factor 2", CAP_MAGN, 2, LENS_CIRC},
      {"square lens, factor 2", CAP_MAGN, 2, LENS_RECT},
      {"round lens, factor 10", CAP_MAGN, 10, LENS_CIRC},
      {"square lens, factor 10", CAP_MAGN, 10, LENS_RECT},
  };
  for (const rLensCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
    rCapEntry* picture = AddPicture(360, 240, stripe_pixel);
    const double px = picture->offs_x, py = picture->offs_y;
    // The lens: 100 x 100 scene units over the picture's middle.
    const double cx = px + 180, cy = py + 120, side = 100;
    rCapEntry* lens = nullptr;
    if (c.kind == CAP_TOOL_MAGNIF) {
      Canvas().SetMode(CM_MAGNIFIER);
      Drag(Client(cx, cy), Client(cx + side / 2, cy + side / 2));
      ASSERT_EQ(gCapture->Count(), 2);
      lens = gCapture->LastEntry();
      ASSERT_EQ(lens->kind, CAP_TOOL_MAGNIF);
      auto* view = dynamic_cast<cViewMagnifier*>(lens->tool_view.get());
      ASSERT_NE(view, nullptr);
      std::lock_guard hold(gCaptureLock);
      view->ChangeZoom(c.zoom - view->Zoom());
      ASSERT_NEAR(view->Zoom(), c.zoom, 1e-9);
      lens->img_sample.reset();
    } else {
      std::lock_guard hold(gCaptureLock);
      lens = gCapture->AppendEntry();
      lens->kind = CAP_MAGN;
      lens->offs_x = cx - side / 2, lens->offs_y = cy - side / 2, lens->dims_dx = lens->dims_dy = side;
      lens->cbox_r = lens->cbox_b = int32_t(side);
      lens->tool_magn = rTMagnAttr::Create();
      rTMagnAttr& a = *lens->tool_magn;
      a.mag_shape = c.shape, a.mag_factr = c.zoom, a.mag_filtr = 0;
      a.mag_gleff = GLASS_NONE, a.mag_usebo = false;
      a.shadow.reset();
    }
    window->Scene()->RefreshSamplingSurface(true, true);
    // The lens's middle third, away from its rim, against the picture beside it.
    const int32_t inner = int32_t(side / 3);
    auto expect_enlarged = [&](const QImage& image, QPoint middle, const char* where) {
      SCOPED_TRACE(where);
      const int32_t y = middle.y();
      EXPECT_NEAR(stripe_period(image, y, middle.x() - 150, middle.x() - 80), 1, 0.05) << "outside";
      const double inside = stripe_period(image, y, middle.x() - inner / 2, middle.x() + inner / 2);
      EXPECT_NEAR(inside, c.zoom, c.zoom * 0.1) << "inside";
      if (c.zoom == 1)
        for (int32_t x = middle.x() - inner / 2; x < middle.x() + inner / 2; ++x)
          EXPECT_NEAR(qGreen(image.pixel(x, y)), qGreen(image.pixel(x - 100, y)), 40) << "unchanged at " << x;
    };
    expect_enlarged(Shown(), Client(cx, cy), "canvas");
    expect_enlarged(Exported(), QPoint(int(cx), int(cy)), "png");

    // Frozen: the lens keeps what it showed when the picture under it changes.
    Canvas().Select(lens, nullptr);
    window->Command("SaveImageAs1")->trigger();
    ASSERT_TRUE(lens->lock);
    {
      std::lock_guard hold(gCaptureLock);
      picture->img_source.reset(
          zef_test::bitmap_of(360, 240, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF808080u; }).release());
      picture->img_display.reset();  // the prepared copies are made again
      picture->img_reduced.reset();
    }
    Canvas().RebuildScene();
    window->Scene()->RefreshSamplingSurface(true, true);
    const QImage frozen = Exported();
    EXPECT_NEAR(stripe_period(frozen, int(cy), int(cx) - inner / 2, int(cx) + inner / 2), c.zoom, c.zoom * 0.1)
        << "frozen";
    EXPECT_EQ(qGreen(frozen.pixel(int(cx) - 120, int(cy))), 0x80) << "the picture itself changed";
  }
}

}  // namespace
