// The gradient editor's views: what the preview, the transformation view and the colour
// ramp draw (by pixel probes), and what their controls do with the mouse.
#include "tools/gradients/com_gradient_views.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/qln_test_windows.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/geometry/zef_transformations.h"
#include "support/zef_test_events.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::pixel_at;
using zef_test::rRGBA;

// A control of that size, shown (offscreen) and laid out.
template <class Control, class Scene>
std::unique_ptr<Control> shown_view(Scene& scene, int32_t width, int32_t height) {
  auto control = std::make_unique<Control>(nullptr, &scene);
  control->resize(width, height);
  control->show();
  EXPECT_TRUE(zef_test::run_events_until([&] { return control->size() == QSize(width, height); }, 2000));
  return control;
}

// The scene's fresh picture.
cBitmap& picture_of(TRenderingSceneDirect& scene) {
  scene.Invalidate(true, 0, 0);
  cBitmap* picture = scene.GetBitmap();
  EXPECT_NE(picture, nullptr);
  return *picture;
}

void send_mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}
void mouse_press(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  send_mouse(w, QEvent::MouseButtonPress, at, button, button);
}
void mouse_move(QWidget& w, QPointF at) { send_mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void mouse_release(QWidget& w, QPointF at) { send_mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
void mouse_double_click(QWidget& w, QPointF at) {
  mouse_press(w, at);
  mouse_release(w, at);
  send_mouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  mouse_release(w, at);
}

bool is_grey(const rRGBA& p) { return p.r == p.g && p.g == p.b; }
// The checker's two colours.
bool is_checker(const rRGBA& p) { return is_grey(p) && (p.r == 255 || p.r == 230); }

// ---- the preview ----

// The big square covers device x 10..146 and y 10..146 of a 202 x 202 preview; the stroke
// sample runs at y 170 from x 16 to 104, between the star and the circle at x 56.
TEST(GradViewScene, DrawsTheSamplesWithTheGradient) {
  struct Row {
    const char* name;
    uint8_t kind;
    bool flips;
    bool filled;  // the square shows the gradient: white at its left, black at its right
    bool stroke;  // the arrow is drawn
  } rows[] = {
      {"linear along x", GRADIENT_LINEAR_X, false, true, true},
      {"flipped", GRADIENT_LINEAR_X, true, true, true},
      {"contour: no renderer gradient", GRADIENT_CONTOUR, false, false, false},
      {"none", GRADIENT_NONE, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rGradient g;
    g.kind = row.kind;
    g.flips = row.flips;
    TGradViewScene scene(&g);
    auto view = shown_view<TGradViewControl>(scene, 202, 202);
    cBitmap& picture = picture_of(scene);
    const rRGBA left = pixel_at(picture, 16, 78), right = pixel_at(picture, 140, 78), middle = pixel_at(picture, 78, 78);
    const rRGBA stroke = pixel_at(picture, 56, 170), frame = pixel_at(picture, 0, 100);
    EXPECT_EQ(frame.r, 0) << frame;
    EXPECT_LT(pixel_at(picture, 10, 78).r, 200) << "the square's outline";
    if (row.filled) {
      EXPECT_GT((row.flips ? right : left).r, 225) << left << " " << right;
      EXPECT_LT((row.flips ? left : right).r, 30) << left << " " << right;
      EXPECT_TRUE(middle.r > 60 && middle.r < 200) << middle;
    } else {
      EXPECT_TRUE(is_checker(left) && is_checker(right) && is_checker(middle)) << left << " " << middle << " " << right;
    }
    EXPECT_EQ(!is_checker(stroke), row.stroke) << stroke;
  }
}

// The contour follows each shape's own outline, placed in device pixels: from c1 at the
// square's edge to c2 at its centre.
TEST(GradViewScene, AutoContourFollowsEachOutline) {
  rGradient g;
  g.kind = GRADIENT_AUTO_CONTOUR;
  TGradViewScene scene(&g);
  auto view = shown_view<TGradViewControl>(scene, 202, 202);
  cBitmap& picture = picture_of(scene);
  for (const auto& [x, y] : {std::pair{13, 78}, {78, 13}, {143, 78}}) EXPECT_GT(pixel_at(picture, x, y).r, 200) << x;
  EXPECT_LT(pixel_at(picture, 78, 78).r, 60);
  EXPECT_TRUE(is_checker(pixel_at(picture, 56, 170))) << "no stroke sample";
}

// ---- the transformation view ----

struct rDevicePoint {
  double x, y;
};
rDevicePoint device_of(const TGradTranScene& scene, double bx, double by) {
  scene.Transformations()->Transform(bx, by, true);
  return {bx, by};
}

// Pixels clearly green: the focus handle's and its circle's yellow green, which none of
// the blue handles has.
size_t count_green(cBitmap& picture) {
  size_t n = 0;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const rRGBA p = pixel_at(picture, x, y);
      n += p.g > p.r + 30 && p.g > p.b + 30;
    }
  return n;
}

TEST(GradTranScene, TheFocusHandleAndItsCircleOnlyForAFocalGradient) {
  for (uint8_t kind : {GRADIENT_RADIAL_FOCUS, GRADIENT_RADIAL, GRADIENT_LINEAR_X}) {
    SCOPED_TRACE(int(kind));
    rGradient g;
    g.kind = kind;
    g.fx = g.fy = 300;
    TGradTranScene scene(&g);
    auto view = shown_view<TGradTranControl>(scene, 402, 402);
    cBitmap& picture = picture_of(scene);
    const bool focal = kind == GRADIENT_RADIAL_FOCUS;
    const rDevicePoint focus = device_of(scene, 1550, 1550);
    EXPECT_EQ(scene.HandleAt(focus.x, focus.y), focal ? GRAD_HANDLE_FOCUS : GRAD_HANDLE_NONE);
    const rRGBA centre = pixel_at(picture, int32_t(focus.x), int32_t(focus.y));
    EXPECT_EQ(centre.r == 0x9A && centre.g == 0xCD && centre.b == 0x32, focal) << centre;
    // The handle covers some 450 pixels; the dashed circle of radius d2 adds more than 300.
    EXPECT_EQ(count_green(picture) > 800, focal) << count_green(picture);
  }
}

TEST(GradTranScene, HandlesAreFoundInTheirPressOrder) {
  rGradient g;
  g.kind = GRADIENT_RADIAL_FOCUS;
  g.fx = g.fy = 1250;  // the focus over the proportional handle: the focus wins
  TGradTranScene scene(&g);
  auto view = shown_view<TGradTranControl>(scene, 302, 302);
  picture_of(scene);
  struct Row {
    const char* name;
    double bx, by;
    uint8_t handle;
  } rows[] = {
      {"focus over the proportional handle", 2500, 2500, GRAD_HANDLE_FOCUS},
      {"proportional", 2650, 2650, GRAD_HANDLE_PROPORTIONAL},
      {"widen", 2750, -50, GRAD_HANDLE_WIDEN},
      {"heighten", -50, 2750, GRAD_HANDLE_HEIGHTEN},
      {"skew X", 1250, 2500, GRAD_HANDLE_SKEW_X},
      {"skew Y", 2500, 1250, GRAD_HANDLE_SKEW_Y},
      {"rotation", 60, 60, GRAD_HANDLE_ROTATION},
      {"offset", 100, 300, GRAD_HANDLE_OFFSET},
      {"the box's middle", 1800, 800, GRAD_HANDLE_NONE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const rDevicePoint at = device_of(scene, row.bx, row.by);
    EXPECT_EQ(scene.HandleAt(at.x, at.y), row.handle);
  }
  EXPECT_EQ(scene.HandleAt(20, 20), GRAD_HANDLE_RESET);
}

// A press on a handle, a move and a release, the move given in box units from the
// handle's centre.
struct rDrag {
  double bx, by;      // where the press lands, box units
  double dbx, dby;    // the move, box units
};
void tran_drag(TGradTranControl& view, TGradTranScene& scene, const rDrag& d) {
  const rDevicePoint from = device_of(scene, d.bx, d.by), to = device_of(scene, d.bx + d.dbx, d.by + d.dby);
  mouse_press(view, {from.x, from.y});
  mouse_move(view, {to.x, to.y});
  mouse_release(view, {to.x, to.y});
}

TEST(GradTranControl, DraggedHandlesMoveTheirValuesAndReport) {
  struct Row {
    const char* name;
    rDrag drag;
    uint8_t mode;
    double szdx, szdy, ofsx, ofsy;
  } rows[] = {
      {"proportional: 500 to the right adds 500 to both sizes", {2550, 2550, 500, 0}, GRAD_DRAG_PROPORTIONAL, 500,
       500, 0, 0},
      {"proportional: only the horizontal movement counts", {2550, 2550, 200, -300}, GRAD_DRAG_PROPORTIONAL, 200,
       200, 0, 0},
      {"widen", {2600, 0, 300, 100}, GRAD_DRAG_WIDEN, 300, 0, 0, 0},
      {"heighten", {0, 2600, 100, -300}, GRAD_DRAG_HEIGHTEN, 0, -300, 0, 0},
      {"offset, by a point beyond the rotation handle", {370, 100, -150, 250}, GRAD_DRAG_OFFSET, 0, 0, -150, 250},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rGradient g;
    TGradTranScene scene(&g);
    auto view = shown_view<TGradTranControl>(scene, 302, 302);
    picture_of(scene);
    std::vector<uint8_t> reported;
    view->OnDragged = [&](uint8_t mode) { reported.push_back(mode); };
    tran_drag(*view, scene, row.drag);
    EXPECT_NEAR(g.szdx, row.szdx, 1e-6);
    EXPECT_NEAR(g.szdy, row.szdy, 1e-6);
    EXPECT_NEAR(g.ofsx, row.ofsx, 1e-6);
    EXPECT_NEAR(g.ofsy, row.ofsy, 1e-6);
    EXPECT_EQ(reported, std::vector<uint8_t>{row.mode});
    EXPECT_EQ(view->DragMode(), GRAD_DRAG_NONE);
    EXPECT_FALSE(scene.Frozen());
  }
}

// While a handle is dragged the box changes under the pointer; the press point and every
// later point still map back through the transformation taken at the press, so a move
// there and back ends where it started.
TEST(GradTranControl, ADragMapsThroughTheTransformationOfThePress) {
  rGradient g;
  TGradTranScene scene(&g);
  auto view = shown_view<TGradTranControl>(scene, 302, 302);
  picture_of(scene);
  const rDevicePoint from = device_of(scene, 2550, 2550), far = device_of(scene, 5550, 2550);
  mouse_press(*view, {from.x, from.y});
  EXPECT_TRUE(scene.Frozen());
  mouse_move(*view, {far.x, far.y});
  EXPECT_NEAR(g.szdx, 3000, 1e-6);
  picture_of(scene);  // zoomed out now
  EXPECT_GT(scene.World().x2, 2500);
  mouse_move(*view, {from.x + 1, from.y});
  mouse_move(*view, {from.x, from.y});
  EXPECT_NEAR(g.szdx, 0, 1e-6);
  // The grab taken away ends the drag as a release does.
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(view.get(), &ungrab);
  EXPECT_EQ(view->DragMode(), GRAD_DRAG_NONE);
  EXPECT_FALSE(scene.Frozen());
  mouse_move(*view, {far.x, far.y});
  EXPECT_NEAR(g.szdx, 0, 1e-6);
}

// The pointer circles the centre from the lower right through straight below to the lower
// left: the angle turns a little at each step, never by a jump.
TEST(GradTranControl, RotatingThroughStraightBelowIsSmooth) {
  rGradient g;
  TGradTranScene scene(&g);
  auto view = shown_view<TGradTranControl>(scene, 302, 302);
  picture_of(scene);
  const rDevicePoint handle = device_of(scene, 0, 0);
  const double cx = scene.CenterX(), cy = scene.CenterY();
  const double radius = std::hypot(handle.x - cx, handle.y - cy);
  mouse_press(*view, {handle.x, handle.y});
  ASSERT_EQ(view->DragMode(), GRAD_DRAG_ROTATION);
  double last = g.rang;
  int32_t moves = 0;
  for (double degrees = 225; degrees <= 315; degrees += 2) {  // 225: upper left, where the handle is
    const double a = degrees * std::numbers::pi / 180;
    mouse_move(*view, {cx + radius * std::cos(a + std::numbers::pi), cy + radius * std::sin(a + std::numbers::pi)});
    if (degrees > 225) {
      double step = g.rang - last;
      if (step > 180) step -= 360;
      if (step < -180) step += 360;
      EXPECT_NEAR(step, 2, 0.5) << degrees;
      ++moves;
    }
    last = g.rang;
  }
  EXPECT_EQ(moves, 45);
  mouse_release(*view, {cx, cy});
}

TEST(GradTranControl, TheResetButtonAsksAndStartsNoDrag) {
  rGradient g;
  TGradTranScene scene(&g);
  auto view = shown_view<TGradTranControl>(scene, 202, 202);
  picture_of(scene);
  int32_t resets = 0;
  view->OnReset = [&] { ++resets; };
  mouse_press(*view, {20, 20});
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(view->DragMode(), GRAD_DRAG_NONE);
  EXPECT_FALSE(scene.Frozen());
}

// ---- the colour ramp ----

std::unique_ptr<rGradient> ramp_gradient(std::initializer_list<std::pair<double, uint32_t>> stops) {
  auto g = rGradient::Create();
  g->stops = std::make_unique<cColorEntries>();
  for (const auto& [offs, color] : stops) g->stops->AddStop(offs, color);
  return g;
}

// Markers invert what is under them: the terminal end's black becomes white.
TEST(GradRampScene, MarkersSitAtClampedOffsets) {
  auto g = ramp_gradient({{1.5, 0xFFFF0000u}, {-0.2, 0xFF00FF00u}, {0.5, 0xFF0000FFu}});
  TGradRampScene scene(g.get());
  auto view = shown_view<TGradRampControl>(scene, 410, 40);
  cBitmap& picture = picture_of(scene);
  struct Row {
    const char* name;
    double x;
    int32_t stop;  // 1-based list index, 0 none
  } rows[] = {
      {"1.5 at the right end", 404, 1},
      {"-0.2 at the left end", 5, 2},
      {"0.5 in the middle", 205, 3},
      {"between", 100, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(scene.StopAt(row.x, 20), row.stop ? g->stops->At(row.stop) : nullptr);
  }
  EXPECT_EQ(g->stops->At(1)->offs, 1.5) << "the record keeps its values";
  // The ramp's colour beside a marker and inverted under it, in the same column (where the
  // square and the end's circle overlap, inverted twice).
  for (const auto& [x, y] : {std::pair{403, 13}, {205, 20}}) {
    const rRGBA under = pixel_at(picture, x, y), beside = pixel_at(picture, x, 5);
    EXPECT_NEAR(under.r + beside.r, 255, 3) << under << " " << beside;
    EXPECT_NEAR(under.g + beside.g, 255, 3) << under << " " << beside;
    EXPECT_NEAR(under.b + beside.b, 255, 3) << under << " " << beside;
  }
  EXPECT_EQ(scene.EndAt(1, 20), 1);
  EXPECT_EQ(scene.EndAt(408, 20), 2);
  EXPECT_EQ(scene.EndAt(100, 20), 0);
}

TEST(GradRampControl, ADraggedStopKeepsItsListPlace) {
  auto g = ramp_gradient({{0.25, 0xFFFF0000u}, {0.75, 0xFF0000FFu}});
  TGradRampScene scene(g.get());
  auto view = shown_view<TGradRampControl>(scene, 410, 40);
  picture_of(scene);
  int32_t changes = 0;
  view->OnStopsChanged = [&] { ++changes; };
  ASSERT_NE(g->RendererGradient(), nullptr);
  mouse_press(*view, {102.5, 20});
  ASSERT_EQ(view->DraggedStop(), g->stops->At(1));
  mouse_move(*view, {369, 20});
  mouse_move(*view, {1000, 20});  // beyond the end: clamped to 1
  mouse_release(*view, {1000, 20});
  EXPECT_EQ(g->stops->Count(), 2);
  EXPECT_DOUBLE_EQ(g->stops->At(1)->offs, 1.0);
  EXPECT_EQ(g->stops->At(1)->color, 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(g->stops->At(2)->offs, 0.75);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(g->renderer_cache, nullptr);
  EXPECT_EQ(view->DraggedStop(), nullptr);
  mouse_move(*view, {40, 20});
  EXPECT_DOUBLE_EQ(g->stops->At(1)->offs, 1.0) << "no drag after the release";
}

TEST(GradRampControl, RightClickDeletesAStopOnlyAfterYes) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    auto g = ramp_gradient({{0.5, 0xFFFF0000u}, {0.5, 0xFF0000FFu}});
    TGradRampScene scene(g.get());
    auto view = shown_view<TGradRampControl>(scene, 410, 40);
    picture_of(scene);
    qln_test::answer<TFormDlg>([yes](TFormDlg& box) { box.Button(yes ? DLG_YES : DLG_NO)->click(); });
    mouse_press(*view, {205, 20}, Qt::RightButton);
    ASSERT_EQ(g->stops->Count(), yes ? 1 : 2);
    EXPECT_EQ(g->stops->At(1)->color, yes ? 0xFF0000FFu : 0xFFFF0000u) << "the first stop in list order";
  }
  // The end markers cannot be deleted: no question is asked.
  auto g = ramp_gradient({});
  TGradRampScene scene(g.get());
  auto view = shown_view<TGradRampControl>(scene, 410, 40);
  picture_of(scene);
  mouse_press(*view, {2, 20}, Qt::RightButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A double click edits what lies under it, a stop before an end marker, and elsewhere adds
// a stop at its column.
TEST(GradRampControl, DoubleClicksEditOrAddStops) {
  struct Row {
    const char* name;
    double x;
    bool apply;
    uint32_t stop1, c1, c2;
    int32_t count;
  } rows[] = {
      {"a stop over the initial marker", 3, true, 0xFF123456u, 0xFFFFFFFFu, 0xFF000000u, 1},
      {"the terminal marker", 407, true, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF123456u, 1},
      {"elsewhere adds a stop", 205, true, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 2},
      {"cancelled", 205, false, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 1},
  };
  qln_test::register_color_icons();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto g = ramp_gradient({{0, 0xFFFF0000u}});
    TGradRampScene scene(g.get());
    auto view = shown_view<TGradRampControl>(scene, 410, 40);
    picture_of(scene);
    uint32_t offered = 0;
    qln_test::answer<TFormColor>([&](TFormColor& dialog) {
      offered = dialog.GetColor();
      dialog.ShowColor(0xFF123456u);
      if (row.apply)
        dialog.ApplyButton()->click();
      else
        dialog.CancelButton()->click();
    });
    mouse_double_click(*view, {row.x, 20});
    EXPECT_EQ(g->stops->Count(), row.count);
    EXPECT_EQ(g->stops->At(1)->color, row.stop1);
    EXPECT_EQ(g->c1, row.c1);
    EXPECT_EQ(g->c2, row.c2);
    if (row.count == 2) {
      EXPECT_DOUBLE_EQ(g->stops->At(2)->offs, 0.5);
      EXPECT_EQ(g->stops->At(2)->color, 0xFF123456u);
    }
    if (row.x == 205) {
      // Offered: the ramp's opaque colour at that column, half-way from red to black.
      EXPECT_EQ(offered >> 24, 0xFFu);
      EXPECT_NEAR(int((offered >> 16) & 0xFF), 128, 12);
    }
  }
}

// ---- the animation on a surface ----

TEST(GradientAnimationApply, SetsTheSurfacesDistortionOnlyWhenOn) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    zef_test::rCanvas canvas(8, 8);
    canvas.rs.SetDistortionPeriod(7);
    canvas.rs.SetDistortionAmplitude(8);
    canvas.rs.SetDistortionPhase(9);
    rGradientAnimation a = rGradientAnimation::Create();
    a.on = on;
    a.period = 2.5;
    a.amplitude = 40;
    a.phase = -3;
    a.Apply(canvas.rs);
    const rGraphicsState& state = canvas.rs.State();
    EXPECT_EQ(state.distortionPeriod, on ? 2.5 : 7);
    EXPECT_EQ(state.distortionAmplitude, on ? 40 : 8);
    EXPECT_EQ(state.distortionPhase, on ? -3 : 9);
  }
}

}  // namespace
