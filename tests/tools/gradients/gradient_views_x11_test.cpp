// The gradient editor's three views on a real display with a focal radial gradient, driven
// by the pointer. The screenshot (gradient_views_x11.png in ZEF_SCREENSHOT_DIR, else the
// temporary folder) is for a person to look at.
#include <QCursor>
#include <QImage>

#include <gtest/gtest.h>

#include "controls/scenes/qln_cursors.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/geometry/zef_transformations.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/gradients/com_gradient_views.h"

using namespace qln_test;

TEST(OnX11, GradientViewsWithAFocalRadialGradient) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  cursors_register();
  auto g = rGradient::Create();
  g->kind = GRADIENT_RADIAL_FOCUS;
  g->fx = 400;
  g->fy = -300;
  g->c1 = 0xFFFFF59Du;
  g->c2 = 0xFF1A237Eu;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.35, 0xFFE53935u);
  g->stops->AddStop(0.7, 0xFF43A047u);
  g->rang = 20;

  QWidget window;
  window.setGeometry(40, 40, 434, 270);
  TGradViewScene preview(g.get());
  TGradTranScene transformation(g.get());
  TGradRampScene ramp(g.get());
  auto* view = new TGradViewControl(&window, &preview);
  view->setGeometry(10, 10, 202, 202);
  auto* tran = new TGradTranControl(&window, &transformation);
  tran->setGeometry(222, 10, 202, 202);
  auto* colours = new TGradRampControl(&window, &ramp);
  colours->setGeometry(12, 222, 410, 40);
  int32_t resets = 0;
  tran->OnReset = [&] { ++resets; };
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible() && tran->width() == 202 && colours->width() == 410; }));
  pump(300);

  // Hovering the offset handle shows the moving cursor; the reset button takes a click.
  double hx = 370, hy = 100;  // a point of its star beyond the rotation handle
  transformation.Transformations()->Transform(hx, hy, true);
  const QPoint handle = tran->mapToGlobal(QPoint(int32_t(hx), int32_t(hy)));
  input.MoveTo(handle.x(), handle.y());
  EXPECT_TRUE(pump_until([&] { return tran->cursor().shape() == Qt::SizeAllCursor; }));
  const QPoint reset = tran->mapToGlobal(QPoint(20, 20));
  input.MoveTo(reset.x(), reset.y());
  input.Click();
  EXPECT_TRUE(pump_until([&] { return resets == 1; }));
  EXPECT_EQ(tran->DragMode(), GRAD_DRAG_NONE);
  pump(200);

  const QImage shot = save_window_shot(window, "gradient_views_x11.png");
  // Each view is framed in black; the focus handle shows its green.
  for (QWidget* shown : {static_cast<QWidget*>(view), static_cast<QWidget*>(tran), static_cast<QWidget*>(colours)})
    EXPECT_EQ(shot.pixel(shown->mapToGlobal(QPoint(0, shown->height() / 2))) & 0xFFFFFF, 0u);
  double fx = 1250 + g->fx, fy = 1250 + g->fy;
  transformation.Transformations()->Transform(fx, fy, true);
  EXPECT_EQ(shot.pixel(tran->mapToGlobal(QPoint(int32_t(fx), int32_t(fy)))) & 0xFFFFFF, 0x9ACD32u);
}
