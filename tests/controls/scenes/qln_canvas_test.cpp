#include "controls/scenes/qln_canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

#include "controls/scenes/qln_control.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_render.h"
#include "tests/controls/qln_test_scenes.h"

using namespace qln_test;

namespace {

// A canvas whose protected settings a test may change, shown and active.
class cCanvas : public TQLNCompositeCustomControl {
public:
  cCanvas(int32_t width, int32_t height) {
    resize(width, height);
    show();
    activateWindow();
    QApplication::setActiveWindow(this);
    pump_until([this] { return isActiveWindow(); }, 500);
  }
  void SetHideBarsOutside(bool on) { mHideBarsOutside = on; }
  void SetInvertedBars(bool on) { mInvertedBars = on; }
  void SetBarShadow(bool on) { mBarShadow = on; }
  // Composes now, as a paint does.
  void Recompose() {
    Repaint();
    Compose();
  }
  uint32_t Pixel(int32_t x, int32_t y) { return pixel_at(ComposeBitmap(), x, y); }
};

std::unique_ptr<cDirectScene> direct_scene(uint32_t color) {
  auto scene = std::make_unique<cDirectScene>();
  scene->color = color;
  return scene;
}

constexpr uint32_t cnWhite = 0xFFFFFFFFu;
constexpr uint32_t cnRed = 0xFFFF0000u;
constexpr uint32_t cnGreen = 0xFF00FF00u;
constexpr uint32_t cnBlue = 0xFF0000FFu;

}  // namespace

TEST(ScrollBarLayout, ThumbTrackAndRatio) {
  struct rCase {
    const char* name;
    int32_t window, content, scroll;
    bool shown;
    double thumb, offset, ratio;
  };
  const rCase cases[] = {
      {"content smaller", 100, 80, 0, false, 0, 0, 0},
      {"content as large as the window", 100, 100, 0, false, 0, 0, 0},
      // track 100 - 10 - 60 = 30, thumb 30 x 100 / 200 = 15
      {"twice the window, at the top", 100, 200, 0, true, 15, 0, 100.0 / 15},
      {"halfway", 100, 200, 50, true, 15, 7.5, 100.0 / 15},
      {"scrolled past the end", 100, 200, 500, true, 15, 15, 100.0 / 15},
      {"a long content: two thirds of the bar", 100, 100000, 0, true, 40.0 / 3, 0, 99900 / (30 - 40.0 / 3)},
      // track 63 - 70 = -7: the thumb takes more than the track
      {"no free track", 63, 64, 1, true, 40.0 / 3, -7 - 40.0 / 3, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rScrollBarLayout bar = scroll_bar_layout(c.window, c.content, c.scroll, 20);
    EXPECT_EQ(bar.shown, c.shown);
    if (!c.shown) continue;
    EXPECT_NEAR(bar.thumb, c.thumb, 1e-9);
    EXPECT_NEAR(bar.offset, c.offset, 1e-9);
    EXPECT_NEAR(bar.ratio, c.ratio, 1e-9);
  }
  EXPECT_NEAR(scroll_bar_layout(100, 100000, 0, 20).thumb, 13.333, 1e-3);
}

TEST(Canvas, ContentNotLargerThanTheWindowHasNoBarAndClampsTheScroll) {
  for (const int32_t size : {150, 200}) {
    SCOPED_TRACE(size);
    cCanvas canvas(200, 100);
    auto scene = direct_scene(cnRed);
    canvas.AddLayer(0, 0, size, size / 2, scene.get(), false, false);
    canvas.SetScroll(30, 40);
    EXPECT_EQ(canvas.GetScrollX(), 30) << "kept until the next composition";
    canvas.Compose();
    EXPECT_EQ(canvas.GetScrollX(), 0);
    EXPECT_EQ(canvas.GetScrollY(), 0);
    EXPECT_FALSE(canvas.VerticalBar().shown);
    EXPECT_FALSE(canvas.HorizontalBar().shown);
    // Where a bar's button would be, nothing answers.
    bool handled = false;
    canvas.HoverTick(185, 15, handled);
    EXPECT_EQ(canvas.HoveredPart(), PART_NONE);
    EXPECT_EQ(canvas.MouseDown(185, 15), 1);
    EXPECT_EQ(canvas.Pixel(185, 15), size == 200 ? cnRed : cnWhite);
  }
}

TEST(Canvas, LayersAreComposedBottomFirstAndFixedLayersDoNotScroll) {
  cCanvas canvas(200, 100);
  auto back = direct_scene(cnGreen);
  auto fixed = direct_scene(cnRed);
  auto moving = direct_scene(cnBlue);
  canvas.AddLayer(0, 0, 1000, 1000, back.get(), false, false);
  canvas.AddLayer(10, 10, 20, 20, fixed.get(), false, true);
  canvas.AddLayer(100, 60, 20, 20, moving.get(), false, false);
  canvas.Recompose();
  EXPECT_EQ(canvas.ContentWidth(), 1000);
  EXPECT_EQ(canvas.Pixel(15, 15), cnRed);
  EXPECT_EQ(canvas.Pixel(105, 65), cnBlue);
  canvas.SetScroll(50, 40);
  canvas.Compose();
  EXPECT_EQ(canvas.Pixel(15, 15), cnRed) << "fixed";
  EXPECT_EQ(canvas.Pixel(55, 25), cnBlue) << "scrolled by (50, 40)";
  EXPECT_EQ(canvas.Pixel(105, 65), cnGreen);
  EXPECT_TRUE(canvas.VerticalBar().shown);
  EXPECT_TRUE(canvas.HorizontalBar().shown);
  EXPECT_NE(canvas.Pixel(185, 15), cnGreen) << "the up button is drawn";
}

TEST(Canvas, CompositionStopsAtABusyLayer) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop at busy layer" : "compose on");
    cCanvas canvas(100, 100);
    canvas.SetStopAtBusyLayer(stop);
    auto bottom = direct_scene(cnRed);
    auto middle = std::make_unique<cThreadScene>();
    middle->color = cnGreen;
    auto top = direct_scene(cnBlue);
    canvas.AddLayer(0, 0, 100, 100, bottom.get(), false, false);
    canvas.AddLayer(0, 0, 50, 100, middle.get(), false, false);
    canvas.AddLayer(50, 0, 50, 100, top.get(), false, false);
    ASSERT_TRUE(pump_until([&] { return middle->GetBitmap() != nullptr; }));
    middle->latch.Close();
    middle->color = cnWhite;
    middle->Invalidate(true, 0, 0);
    ASSERT_TRUE(middle->latch.WaitReached(2));
    canvas.Recompose();
    EXPECT_TRUE(canvas.LayerBusy());
    EXPECT_EQ(canvas.Pixel(10, 10), cnGreen) << "the busy layer's previous picture";
    EXPECT_EQ(canvas.Pixel(60, 10), stop ? cnRed : cnBlue) << "the layer above";
    middle->latch.Open();
    ASSERT_TRUE(pump_until([&] {
      canvas.Compose();
      return !canvas.LayerBusy() && canvas.Pixel(60, 10) == cnBlue;
    }));
    EXPECT_EQ(canvas.Pixel(10, 10), cnWhite);
    canvas.ClearLayers(false);
  }
}

TEST(Canvas, LayersInViewModeRenderTheWindowOnly) {
  cCanvas canvas(200, 100);
  auto direct = direct_scene(cnRed);
  auto threaded = std::make_unique<cThreadScene>();
  threaded->color = cnBlue;
  canvas.AddLayer(0, 0, 1000, 800, direct.get(), true, false);
  canvas.SetScroll(100, 200);
  canvas.Compose();
  EXPECT_EQ(canvas.GetScrollY(), 200);
  const auto direct_calls = direct->Calls();
  ASSERT_FALSE(direct_calls.empty());
  const rRenderCall& d = direct_calls.back();
  EXPECT_EQ(d.bitmap_width, 200);
  EXPECT_EQ(d.bitmap_height, 100);
  EXPECT_EQ(d.width, 1000) << "Render gets the layer's size";
  EXPECT_EQ(d.height, 800);

  canvas.ClearLayers(false);
  canvas.AddLayer(0, 0, 1000, 800, threaded.get(), true, false);
  canvas.Recompose();
  ASSERT_TRUE(pump_until([&] {
    canvas.Compose();
    return canvas.Pixel(100, 50) == cnBlue;
  }));
  rRenderCall t = threaded->Calls().back();
  EXPECT_EQ(t.bitmap_width, 200);
  EXPECT_TRUE(t.has_origin);
  EXPECT_EQ(t.origin_x, -100);
  EXPECT_EQ(t.origin_y, -200);
  EXPECT_TRUE(t.skip_invisible);
  // A new scroll position shows the old picture shifted until the new one arrives.
  threaded->latch.Close();
  canvas.SetScroll(130, 200);
  canvas.Compose();
  EXPECT_EQ(canvas.Pixel(171, 50), cnWhite) << "shifted left by 30";
  EXPECT_EQ(canvas.Pixel(169, 50), cnBlue);
  threaded->latch.Open();
  ASSERT_TRUE(pump_until([&] {
    canvas.Compose();
    return canvas.Pixel(171, 50) == cnBlue;
  }));
  EXPECT_EQ(threaded->Calls().back().origin_x, -130);
  canvas.ClearLayers(false);
}

// A scroll set directly (a drag of the thumb, a pan) moves a direct view at the next
// composition when the canvas asks its views to follow every scroll, and otherwise only
// when the scroll ends; the following composition asks for no other.
TEST(Canvas, DirectViewsFollowEveryScrollWhenAsked) {
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    cCanvas canvas(200, 100);
    canvas.SetViewsFollowScroll(follow);
    auto direct = direct_scene(cnRed);
    canvas.AddLayer(0, 0, 1000, 800, direct.get(), true, false);
    canvas.Recompose();
    canvas.SetScroll(100, 200);
    canvas.Compose();
    EXPECT_FALSE(canvas.NeedsComposition());
    ASSERT_FALSE(direct->Calls().empty());
    const rRenderCall moved = direct->Calls().back();
    EXPECT_EQ(moved.has_origin, follow);
    EXPECT_EQ(moved.origin_y, follow ? -200 : 0);
    // The scroll's end renews the view either way.
    canvas.EndCapture();
    canvas.Compose();
    EXPECT_EQ(direct->Calls().back().origin_y, -200);
    canvas.ClearLayers(false);
  }
}

namespace {

// Paints every pixel of its layer by where it lies in the layer (premultiplied, alphas of
// every kind), nothing past the layer: a picture that shows where a view was placed.
class cPlaceScene : public TRenderingSceneDirect {
public:
  void Render(int32_t width, int32_t height) override {
    cSurfaceTBitmap* surface = GetSurfaceBitmap();
    int32_t ox = 0, oy = 0;
    Renderer()->GetOrigin(ox, oy);
    for (int32_t y = 0; y < surface->Height(); ++y) {
      uint8_t* row = surface->Row(y);
      for (int32_t x = 0; x < surface->Width(); ++x, row += 4) {
        const int32_t cx = x - ox, cy = y - oy;
        const bool in = cx >= 0 && cy >= 0 && cx < width && cy < height;
        const uint32_t a = in ? uint32_t(cx * 7 + cy * 3 + seed) & 255u : 0;
        row[0] = uint8_t(uint32_t(cx * 13 + cy) % (a + 1));
        row[1] = uint8_t(uint32_t(cy * 5 + seed) % (a + 1));
        row[2] = uint8_t(uint32_t(cx + cy * 11) % (a + 1));
        row[3] = uint8_t(a);
      }
    }
  }
  int32_t seed = 0;
};

}  // namespace

// A view drawn on a picture wider than the window by a margin (which the canvas composes
// within the window) shows what a view of the window's size shows: two layers, one with the
// margin set before the first composition and one after it, scrolled about (views following
// every scroll, or renewed as a scroll ends), windows large and small, margins of a pixel and
// of a band; the composed windows byte for byte, and the pictures of the margin's size.
TEST(Canvas, AViewWithAMarginComposesAsAViewOfTheWindow) {
  struct rCase {
    const char* name;
    int32_t width, height, margin;
    bool follow;
  };
  const rCase cases[] = {
      {"a band", 200, 100, 64, true},
      {"a pixel", 200, 100, 1, true},
      {"a small window, a band", 57, 33, 64, true},
      {"a band, views renewed as a scroll ends", 200, 100, 64, false},
  };
  struct rScroll {
    int32_t x, y;
  };
  const rScroll scrolls[] = {{0, 0}, {0, 37}, {13, 250}, {140, 5}, {1000, 1000}, {3, 1}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cCanvas plain(c.width, c.height), wide(c.width, c.height);
    cPlaceScene plain_low, plain_high, wide_low, wide_high;
    plain_high.seed = wide_high.seed = 101;
    for (cCanvas* canvas : {&plain, &wide}) canvas->SetViewsFollowScroll(c.follow);
    plain.AddLayer(10, 10, 400, 700, &plain_low, true, false);
    plain.AddLayer(40, 300, 150, 90, &plain_high, true, false);
    wide.SetLayerViewMargin(wide.AddLayer(10, 10, 400, 700, &wide_low, true, false), c.margin);
    rCompositeLayer* high = wide.AddLayer(40, 300, 150, 90, &wide_high, true, false);
    wide.Recompose();
    wide.SetLayerViewMargin(high, c.margin);
    const auto expect_same = [&](const std::string& where) {
      SCOPED_TRACE(where);
      for (cCanvas* canvas : {&plain, &wide}) canvas->Recompose();
      ASSERT_EQ(wide_low.LastWidth(), c.width + 2 * c.margin) << "the margin is in the picture";
      ASSERT_EQ(wide_high.LastHeight(), c.height + 2 * c.margin);
      for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) ASSERT_EQ(wide.Pixel(x, y), plain.Pixel(x, y)) << x << ", " << y;
    };
    expect_same("the margin just given");
    for (const rScroll& at : scrolls) {
      for (cCanvas* canvas : {&plain, &wide}) {
        canvas->SetScroll(at.x, at.y);
        if (!c.follow) canvas->EndCapture();
      }
      expect_same("at " + std::to_string(at.x) + ", " + std::to_string(at.y));
    }
    plain.ClearLayers(false), wide.ClearLayers(false);
  }
}

namespace {

// 200 x 100 over 1000 x 1000 content: both bars.
struct rScrolledCanvas {
  cCanvas canvas{200, 100};
  std::unique_ptr<cDirectScene> scene = direct_scene(cnGreen);
  rScrolledCanvas() {
    canvas.AddLayer(0, 0, 1000, 1000, scene.get(), false, false);
    canvas.Recompose();
  }
  ~rScrolledCanvas() { canvas.ClearLayers(false); }
};

// Centres of the bars' buttons on a 200 x 100 window (bar size 20, margin 5).
constexpr int32_t cnUpX = 185, cnUpY = 15, cnDownX = 185, cnDownY = 65;
constexpr int32_t cnLeftX = 15, cnLeftY = 85, cnRightX = 165, cnRightY = 85;

}  // namespace

TEST(Canvas, ToTheBottomOfLayersNotYetComposed) {
  cCanvas canvas{200, 100};
  std::unique_ptr<cDirectScene> scene = direct_scene(cnGreen);
  canvas.AddLayer(0, 0, 1000, 300, scene.get(), false, false);
  canvas.Recompose();
  // A log grows: its layer is laid out anew and the view follows it before any paint.
  canvas.ClearLayers(true);
  canvas.AddLayer(10, 10, 1000, 690, scene.get(), false, false);
  canvas.ScrollToBottom();
  EXPECT_EQ(canvas.GetScrollY(), 600);
  canvas.ClearLayers(false);
}

TEST(Canvas, AHeldArrowScrollsOnPressAndOnEveryTick) {
  struct rCase {
    const char* name;
    int32_t x, y;
    int32_t step_x, step_y;
    uint8_t part;
  };
  const rCase cases[] = {
      {"down", cnDownX, cnDownY, 0, 20, PART_DOWN},
      {"right", cnRightX, cnRightY, 20, 0, PART_RIGHT},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rScrolledCanvas scrolled;
    cCanvas& canvas = scrolled.canvas;
    EXPECT_EQ(canvas.MouseDown(c.x, c.y), 0);
    EXPECT_EQ(canvas.PressedPart(), c.part);
    EXPECT_EQ(canvas.GetScrollX(), c.step_x);
    EXPECT_EQ(canvas.GetScrollY(), c.step_y);
    bool handled = false;
    canvas.HoverTick(c.x, c.y, handled);
    EXPECT_TRUE(handled);
    handled = false;
    canvas.HoverTick(-50, -50, handled);  // the cursor has left the button
    EXPECT_EQ(canvas.GetScrollX(), 3 * c.step_x);
    EXPECT_EQ(canvas.GetScrollY(), 3 * c.step_y);
    canvas.MouseUp(c.x, c.y);
    EXPECT_EQ(canvas.PressedPart(), PART_NONE);
    handled = false;
    canvas.HoverTick(c.x, c.y, handled);
    EXPECT_EQ(canvas.GetScrollY(), 3 * c.step_y) << "no repeat after the release";
  }
  // Up at the top stays at 0.
  rScrolledCanvas scrolled;
  EXPECT_EQ(scrolled.canvas.MouseDown(cnUpX, cnUpY), 0);
  EXPECT_EQ(scrolled.canvas.GetScrollY(), 0);
  EXPECT_EQ(scrolled.canvas.EndCapture(), 0);
  // The window's own events lead there too.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(cnDownX, cnDownY), scrolled.canvas.mapToGlobal(QPointF(cnDownX, cnDownY)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&scrolled.canvas, &press);
  EXPECT_EQ(scrolled.canvas.GetScrollY(), 20);
  EXPECT_EQ(scrolled.canvas.PressedPart(), PART_DOWN);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(cnDownX, cnDownY),
                      scrolled.canvas.mapToGlobal(QPointF(cnDownX, cnDownY)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&scrolled.canvas, &release);
  EXPECT_EQ(scrolled.canvas.PressedPart(), PART_NONE);
  QWheelEvent wheel(QPointF(50, 50), scrolled.canvas.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&scrolled.canvas, &wheel);
  EXPECT_EQ(scrolled.canvas.GetScrollX(), 120);
  EXPECT_TRUE(wheel.isAccepted());
  scrolled.canvas.ScrollToBottom();
  EXPECT_EQ(scrolled.canvas.GetScrollY(), 900);
  EXPECT_TRUE(scrolled.canvas.HasTimer()) << "made when the canvas was first shown";
}

TEST(Canvas, HoveredPartsAndTheWheel) {
  struct rCase {
    const char* name;
    int32_t x, y;  // where the cursor hovers
    bool modifiers;
    uint8_t part;
    int32_t scroll_x, scroll_y;  // after a wheel notch towards the user (delta -120)
  };
  const rCase cases[] = {
      {"over the content", 50, 50, false, PART_NONE, 0, 120},
      {"over the up button", cnUpX, cnUpY, false, PART_UP, 0, 120},
      {"Shift over the vertical bar", cnUpX, cnUpY, true, PART_UP, 120, 0},
      {"over the left button", cnLeftX, cnLeftY, false, PART_LEFT, 120, 0},
      {"over the right button", cnRightX, cnRightY, false, PART_RIGHT, 120, 0},
      {"over the down button", cnDownX, cnDownY, false, PART_DOWN, 0, 120},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rScrolledCanvas scrolled;
    cCanvas& canvas = scrolled.canvas;
    bool handled = false;
    canvas.HoverTick(c.x, c.y, handled);
    EXPECT_TRUE(canvas.InForeground());
    EXPECT_EQ(canvas.HoveredPart(), c.part);
    EXPECT_EQ(handled, c.part != PART_NONE);
    EXPECT_TRUE(canvas.MouseWheel(-120, c.modifiers));
    EXPECT_EQ(canvas.GetScrollX(), c.scroll_x);
    EXPECT_EQ(canvas.GetScrollY(), c.scroll_y);
    EXPECT_TRUE(canvas.MouseWheel(500, c.modifiers));
    EXPECT_EQ(canvas.GetScrollX(), 0) << "clamped";
    EXPECT_EQ(canvas.GetScrollY(), 0);
  }
}

namespace {

// A subclass draws its overlay with the canvas's drawing context, attached to the composed
// picture only while the overlay is drawn; an overlay that throws still leaves it detached
// and the layers shown.
class cOverlayCanvas : public cCanvas {
public:
  using cCanvas::cCanvas;
  void DrawOverlay(int32_t width, int32_t height) override {
    cRendererSurface* rs = Renderer();
    seen_attached = rs->IsAttached();
    seen_width = rs->Width(), seen_height = rs->Height();
    if (fill) rs->FillSurface(0xFF00FFFFu);  // yellow, R in the lowest byte
    if (raise) throw std::runtime_error("overlay failed");
    TQLNCompositeCustomControl::DrawOverlay(width, height);
  }
  bool Attached() { return Renderer()->IsAttached(); }
  uint8_t CompositionMode() { return Renderer()->State().compositionMode; }
  bool fill = false, raise = false;
  bool seen_attached = false;
  int32_t seen_width = 0, seen_height = 0;
};

}  // namespace

TEST(Canvas, TheOverlayIsDrawnWithTheCanvassDrawingContext) {
  struct rCase {
    const char* name;
    bool fill, raise;
    uint32_t pixel;  // at (50, 50) after the composition
  };
  const rCase cases[] = {
      {"nothing drawn", false, false, cnGreen},
      {"filled", true, false, 0xFFFFFF00u},
      {"filled, then thrown", true, true, 0xFFFFFF00u},
      {"thrown at once", false, true, cnGreen},
  };
  for (const rCase& c : cases) {
    cOverlayCanvas canvas(200, 100);
    auto back = direct_scene(cnGreen);
    canvas.AddLayer(0, 0, 200, 100, back.get(), false, false);
    canvas.fill = c.fill, canvas.raise = c.raise;
    canvas.Recompose();
    EXPECT_TRUE(canvas.seen_attached) << c.name;
    EXPECT_EQ(canvas.seen_width, 200) << c.name;
    EXPECT_EQ(canvas.seen_height, 100) << c.name;
    EXPECT_FALSE(canvas.Attached()) << c.name;
    EXPECT_EQ(canvas.Pixel(50, 50), c.pixel) << c.name;
    // The next composition binds and attaches again.
    canvas.fill = false, canvas.raise = false;
    canvas.Recompose();
    EXPECT_EQ(canvas.Pixel(50, 50), cnGreen) << c.name;
  }
}

// Inverted bars invert what lies under them (composition INVERT, at 0.65 of the opacity),
// where plain bars lay their grey over it; either way the mode is ALPHA again afterwards.
TEST(Canvas, InvertedBarsInvertThePictureUnderThem) {
  struct rCase {
    const char* name;
    bool inverted;
    int32_t low, high;  // each channel of the pixel inside the up button
  };
  const rCase cases[] = {
      {"plain", false, 238, 248},     // white under 19 % of grey 192
      {"inverted", true, 218, 228},   // white under 13 % of its inverse
  };
  for (const rCase& c : cases) {
    cOverlayCanvas canvas(200, 100);
    auto back = direct_scene(cnWhite);
    canvas.AddLayer(0, 0, 1000, 1000, back.get(), false, false);
    canvas.SetInvertedBars(c.inverted);
    canvas.Recompose();
    const uint32_t p = canvas.Pixel(cnUpX, cnUpY + 7);
    for (int32_t shift : {0, 8, 16}) {
      const int32_t channel = int32_t((p >> shift) & 0xFF);
      EXPECT_GE(channel, c.low) << c.name;
      EXPECT_LE(channel, c.high) << c.name;
    }
    EXPECT_EQ(canvas.CompositionMode(), 0) << c.name;
  }
}

// With bar shadow on, buttons and thumbs cast a soft shadow (zoom 1, blur 5, the shadow
// colour) just outside their edge; the arrows and tracks cast none.
TEST(Canvas, BarShadowsLieOnlyUnderButtonsAndThumbs) {
  struct rCase {
    const char* name;
    int32_t x, y;
    bool shaded;  // darker with bar shadow on
  };
  // The up button is a circle of radius 10 about (185, 15); the vertical thumb begins at
  // y 26 below it and the dashed track runs along x 185.
  const rCase cases[] = {
      {"left of the up button", 173, 15, true},
      {"right of the up button", 197, 15, true},
      {"far left of the bars", 120, 15, false},
  };
  cOverlayCanvas plain(200, 100), shadowed(200, 100);
  auto back = direct_scene(cnWhite);
  auto back2 = direct_scene(cnWhite);
  plain.AddLayer(0, 0, 1000, 1000, back.get(), false, false);
  shadowed.AddLayer(0, 0, 1000, 1000, back2.get(), false, false);
  shadowed.SetBarShadow(true);
  plain.Recompose();
  shadowed.Recompose();
  for (const rCase& c : cases) {
    const uint32_t without = plain.Pixel(c.x, c.y), with = shadowed.Pixel(c.x, c.y);
    EXPECT_EQ(without, cnWhite) << c.name;
    if (c.shaded) {
      EXPECT_LT(with & 0xFF, 250u) << c.name << std::hex << " " << with;
      EXPECT_EQ(with >> 24, 0xFFu) << c.name;
    } else {
      EXPECT_EQ(with, cnWhite) << c.name;
    }
  }
  plain.ClearLayers(false);
  shadowed.ClearLayers(false);
}

TEST(Canvas, AWheelOutsideWithBarsHiddenIsNotHandled) {
  rScrolledCanvas scrolled;
  cCanvas& canvas = scrolled.canvas;
  canvas.SetHideBarsOutside(true);
  bool handled = false;
  canvas.HoverTick(-5, 40, handled);
  EXPECT_EQ(canvas.HoveredPart(), PART_OUTSIDE);
  EXPECT_FALSE(canvas.MouseWheel(-120, false));
  EXPECT_EQ(canvas.GetScrollY(), 0);
  canvas.Compose();
  EXPECT_EQ(canvas.Pixel(cnUpX, cnUpY), cnGreen) << "the bars are hidden";
  handled = false;
  canvas.HoverTick(50, 40, handled);
  EXPECT_EQ(canvas.HoveredPart(), PART_NONE);
  EXPECT_TRUE(canvas.MouseWheel(-120, false));
}

TEST(Canvas, ThumbDragAndPan) {
  rScrolledCanvas scrolled;
  cCanvas& canvas = scrolled.canvas;
  const rScrollBarLayout bar = canvas.VerticalBar();
  // The vertical thumb starts right below the up button.
  const int32_t thumb_y = 5 + 20 + 4;
  ASSERT_EQ(canvas.MouseDown(cnUpX, thumb_y), 0);
  EXPECT_EQ(canvas.PressedPart(), PART_VERTICAL_THUMB);
  EXPECT_EQ(canvas.MouseMove(cnUpX, thumb_y + 5), 0);
  EXPECT_EQ(canvas.GetScrollY(), int32_t(std::nearbyint(bar.ratio * 5)));
  EXPECT_EQ(canvas.MouseMove(cnUpX, thumb_y + 500), 0);
  EXPECT_EQ(canvas.GetScrollY(), 900) << "the end of the track";
  canvas.MouseUp(cnUpX, thumb_y + 500);

  canvas.Compose();
  canvas.SetScroll(100, 100);
  canvas.BeginPan(50, 50);
  EXPECT_TRUE(canvas.IsPanning());
  EXPECT_EQ(canvas.MouseMove(40, 30), 0);
  EXPECT_EQ(canvas.GetScrollX(), 110);
  EXPECT_EQ(canvas.GetScrollY(), 120);
  EXPECT_EQ(canvas.MouseMove(500, 500), 0);
  EXPECT_EQ(canvas.GetScrollX(), 0);
  EXPECT_EQ(canvas.EndCapture(), 0);
  EXPECT_FALSE(canvas.IsPanning());
  canvas.BeginPan(-1, 5);
  EXPECT_FALSE(canvas.IsPanning()) << "outside the window";
}

TEST(Canvas, ClearLayersUnlinksTheScenes) {
  cCanvas canvas(100, 100);
  auto scene = direct_scene(cnRed);
  rCompositeLayer* layer = canvas.AddLayer(0, 0, 10, 10, scene.get(), false, false);
  EXPECT_EQ(scene->Layer(), layer);
  EXPECT_TRUE(scene->GetSurfaceBitmap()->LayerMode());
  EXPECT_EQ(canvas.GetLayerWidth(scene.get()), 10);
  EXPECT_TRUE(canvas.SetLayerSize(scene.get(), 30, 20, false, false));
  EXPECT_EQ(canvas.GetLayerHeight(scene.get()), 20);
  EXPECT_FALSE(canvas.SetLayerSize(direct_scene(0).get(), 1, 1, false, false));
  canvas.ClearLayers(true);
  EXPECT_EQ(scene->Layer(), nullptr);
  EXPECT_EQ(canvas.GetLayerWidth(scene.get()), 0);
  EXPECT_EQ(canvas.AddLayer(0, 0, 5, 5, nullptr, false, false), nullptr);
  // A scene freed first leaves no record behind.
  canvas.AddLayer(0, 0, 10, 10, scene.get(), false, false);
  scene.reset();
  EXPECT_EQ(canvas.LayerCount(), 0);
  canvas.Recompose();
}

// A threaded layer renders all along while the UI thread changes everything around it,
// then the canvas goes, then the scene (and the other way round). Meant for the sanitizer
// build, which sees any use of a freed layer or bitmap.
TEST(Canvas, AThreadedLayerSurvivesEverythingTheUIThreadDoes) {
  for (const bool canvas_first : {true, false}) {
    SCOPED_TRACE(canvas_first ? "canvas freed first" : "scene freed first");
    auto canvas = std::make_unique<cCanvas>(160, 120);
    auto scene = std::make_unique<cThreadScene>();
    auto back = direct_scene(cnGreen);
    std::mt19937 random(7);
    canvas->AddLayer(0, 0, 2000, 1500, back.get(), true, false);
    canvas->AddLayer(0, 0, 2000, 1500, scene.get(), true, false);
    for (int32_t step = 0; step < 300; ++step) {
      switch (random() % 6) {
        case 0: canvas->resize(100 + int(random() % 200), 80 + int(random() % 150)); break;
        case 1: canvas->SetScroll(int32_t(random() % 2100), int32_t(random() % 1600)); break;
        case 2: canvas->ScrollBy(int32_t(random() % 41) - 20, int32_t(random() % 41) - 20); break;
        case 3:
          canvas->ClearLayers(random() % 2 == 0);
          canvas->AddLayer(0, 0, 2000, 1500, back.get(), true, false);
          canvas->AddLayer(0, 0, 200 + int(random() % 400), 300, scene.get(), random() % 2 == 0, false);
          break;
        case 4: canvas->SetLayerSize(scene.get(), 100 + int(random() % 500), 300, true, random() % 2 == 0); break;
        case 5: scene->Clear(0); break;
      }
      canvas->Repaint();
      canvas->Compose();
      QCoreApplication::processEvents();
    }
    EXPECT_GT(scene->renders.load(), 10) << "the thread rendered meanwhile";
    if (canvas_first) {
      canvas.reset();
      pump(20);  // repaints posted for the canvas arrive after its end
      scene.reset();
    } else {
      scene.reset();
      canvas->Recompose();
      canvas.reset();
    }
    pump(20);
  }
}

TEST(ControlWidget, ShowsItsScenesPicture) {
  TQLNCustomControl control;
  control.resize(30, 20);
  control.show();
  auto scene = std::make_unique<cThreadScene>();
  scene->color = cnRed;
  control.SetScene(scene.get());
  EXPECT_EQ(scene->Control(), &control);
  ASSERT_TRUE(pump_until([&] { return scene->GetBitmap() && scene->GetBitmap()->Width() == 30; }));
  const QImage shown = control.grab().toImage();
  EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFFu, 0xFF0000u);
  control.resize(40, 10);
  ASSERT_TRUE(pump_until([&] { return scene->GetBitmap() && scene->GetBitmap()->Width() == 40; }));
  control.SetScene(nullptr);
  EXPECT_EQ(scene->Control(), nullptr);
  const QImage empty = control.grab().toImage();
  // A red dashed frame: red and other pixels alternate along the top edge.
  int32_t red = 0;
  for (int32_t x = 0; x < empty.width(); ++x) red += (empty.pixel(x, 0) & 0xFFFFFFu) == 0xFF0000u;
  EXPECT_GT(red, 5);
  EXPECT_LT(red, empty.width());
}

// The editing canvases' placeholder: the frame of where the picture will lie with its grid,
// turned about a point, the running text, and nothing for a frame of 10 pixels or less.
TEST(CanvasOverlay, ThePlaceholderFrameGridTurnAndText) {
  auto marked = [](zef_test::rCanvas& c, int32_t x, int32_t y) { return !c.IsWhite(x, y) || !c.IsWhite(x, y - 1); };
  rRenderPlaceholder plain;
  plain.x = 50, plain.y = 50, plain.width = 200, plain.height = 150;
  {
    zef_test::rCanvas c(300, 250);
    paint_render_placeholder(c.rs, plain);
    EXPECT_TRUE(marked(c, 120, 50)) << "the top edge";
    EXPECT_TRUE(marked(c, 120, 60)) << "the first line across, a fifteenth down";
    EXPECT_TRUE(marked(c, 70, 120)) << "the first line down, a tenth across";
    EXPECT_TRUE(c.IsWhite(60, 55) && c.IsWhite(60, 56)) << "between the lines";
    EXPECT_TRUE(c.IsWhite(20, 20) && c.IsWhite(280, 230)) << "outside";
    int32_t across = 0;  // lines across, strictly between the edges
    for (int32_t y = 52; y < 199; ++y) across += !c.IsWhite(65, y) && c.IsWhite(65, y - 1) ? 1 : 0;
    EXPECT_EQ(across, 14);
  }
  {
    rRenderPlaceholder turned = plain;
    turned.angle = 90, turned.centre_x = 150, turned.centre_y = 125;
    zef_test::rCanvas c(300, 250);
    paint_render_placeholder(c.rs, turned);
    EXPECT_TRUE(c.IsWhite(60, 50) && c.IsWhite(60, 49)) << "the unturned top edge is gone";
    EXPECT_TRUE(marked(c, 150, 26) || marked(c, 150, 225)) << "the left edge lies across now";
    EXPECT_TRUE(marked(c, 75, 120) || marked(c, 225, 120)) << "the top edge lies down now";
  }
  for (const auto& [w, h] : {std::pair{10.0, 150.0}, std::pair{200.0, 10.0}, std::pair{-5.0, 20.0}}) {
    rRenderPlaceholder small = plain;
    small.width = w, small.height = h;
    small.text = "Rendering: 0.000 sec.";
    zef_test::rCanvas c(300, 250);
    paint_render_placeholder(c.rs, small);
    EXPECT_EQ(c.ChangedPixels(), 0) << w << " x " << h;
  }
  {
    cFontWinTT font;
    font.SetFaceName("Arial");
    font.SetSizePt(18);
    rRenderPlaceholder with_text = plain;
    with_text.text = render_placeholder_text(1.25);
    with_text.text_x = 150, with_text.text_y = 150;
    with_text.font = &font;
    zef_test::rCanvas a(300, 250), b(300, 250);
    paint_render_placeholder(a.rs, plain);
    paint_render_placeholder(b.rs, with_text);
    EXPECT_GT(b.Ink() - a.Ink(), 50) << "the text is drawn dark enough to read";
  }
  EXPECT_EQ(render_placeholder_text(1.25), "Rendering: 1.250 sec.");
  EXPECT_EQ(render_placeholder_text(std::nan("")), "Rendering: 0.000 sec.");
}

TEST(CanvasOverlay, TheFrameRunsRoundTheEdges) {
  zef_test::rCanvas c(40, 30);
  paint_canvas_frame(c.rs, 40, 30);
  EXPECT_TRUE(c.Inked(0, 0) && c.Inked(39, 29) && c.Inked(20, 0) && c.Inked(0, 15));
  EXPECT_TRUE(c.IsWhite(1, 1) && c.IsWhite(20, 15));
}

namespace {

// Draws its bars with a drawing context of its own, which draws every part each time.
class cDrawnBarsCanvas : public cCanvas {
public:
  using cCanvas::cCanvas;
  void DrawOverlay(int32_t width, int32_t height) override {
    cRendererSurface painter;
    cSurfaceTBitmap surface;
    ASSERT_TRUE(surface.Bind(ComposeBitmap(), true) && painter.Attach(&surface));
    draw_scroll_bars(painter, *this, width, height);
    painter.Detach();
  }
};

// A canvas over green content with a red block the scrolls take under and away from the
// buttons.
template <class Canvas>
struct tButtonsCanvas {
  Canvas canvas{200, 100};
  std::unique_ptr<cDirectScene> back = direct_scene(cnGreen), block = direct_scene(cnRed);
  tButtonsCanvas() {
    canvas.AddLayer(0, 0, 1000, 1000, back.get(), false, false);
    canvas.AddLayer(150, 100, 60, 60, block.get(), false, false);
  }
  ~tButtonsCanvas() { canvas.ClearLayers(false); }
  void Activate() {
    canvas.activateWindow();
    QApplication::setActiveWindow(&canvas);
    pump_until([this] { return canvas.isActiveWindow(); }, 500);
  }
};

}  // namespace

// The scroll buttons are copied from their last drawing when they would be drawn on the same
// pixels with the same look: a canvas taken through scrolls, hovers, presses, colours and
// sizes shows, byte for byte, and hits, at every point about the buttons, what a canvas
// drawing every part each time does.
TEST(Canvas, ScrollButtonsDrawnAgainAreWhatADrawingIs) {
  struct rStep {
    const char* name;
    int32_t width, height, scroll_x, scroll_y;
    int32_t hover_x, hover_y;  // -1: over the content
    bool press;                // a button pressed at the hover point
    uint32_t bar_color;
    bool inverted, hide_outside;
  };
  constexpr uint32_t cnGrey = 0xFFC0C0C0u, cnGold = 0xFFCC9900u;
  const rStep steps[] = {
      {"first frame", 200, 100, 0, 0, -1, -1, false, cnGrey, false, false},
      {"the same frame again", 200, 100, 0, 0, -1, -1, false, cnGrey, false, false},
      {"the block under the right button", 200, 100, 0, 20, -1, -1, false, cnGrey, false, false},
      {"the block under the down button", 200, 100, 0, 40, -1, -1, false, cnGrey, false, false},
      {"the block under the up button", 200, 100, 0, 95, -1, -1, false, cnGrey, false, false},
      {"half of it under the up button", 200, 100, 0, 140, -1, -1, false, cnGrey, false, false},
      {"green again", 200, 100, 0, 400, -1, -1, false, cnGrey, false, false},
      {"scrolled sideways", 200, 100, 60, 400, -1, -1, false, cnGrey, false, false},
      {"the up button hovered", 200, 100, 60, 400, cnUpX, cnUpY, false, cnGrey, false, false},
      {"the down button pressed", 200, 100, 60, 400, cnDownX, cnDownY, true, cnGrey, false, false},
      {"the right button hovered", 200, 100, 60, 400, cnRightX, cnRightY, false, cnGrey, false, false},
      {"nothing hovered", 200, 100, 60, 400, -1, -1, false, cnGrey, false, false},
      {"another colour", 200, 100, 60, 400, -1, -1, false, cnGold, false, false},
      {"inverted", 200, 100, 60, 400, -1, -1, false, cnGold, true, false},
      {"plain again", 200, 100, 60, 400, -1, -1, false, cnGold, false, false},
      {"wider and taller", 260, 130, 60, 400, -1, -1, false, cnGold, false, false},
      {"one pixel more each way", 261, 131, 60, 400, -1, -1, false, cnGold, false, false},
      {"no bars: the content fits", 1000, 1000, 0, 0, -1, -1, false, cnGold, false, false},
      {"bars again", 200, 100, 0, 20, -1, -1, false, cnGold, false, false},
      {"bars hidden outside", 200, 100, 0, 20, -5, -5, false, cnGold, false, true},
      {"back inside", 200, 100, 0, 20, -1, -1, false, cnGold, false, true},
  };
  tButtonsCanvas<cCanvas> kept;
  tButtonsCanvas<cDrawnBarsCanvas> drawn;
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    const auto each = [&](auto&& act) {
      kept.Activate();
      act(kept.canvas);
      drawn.Activate();
      act(drawn.canvas);
    };
    each([&](cCanvas& canvas) {
      canvas.resize(step.width, step.height);
      canvas.SetScrollBarColor(step.bar_color);
      canvas.SetInvertedBars(step.inverted);
      canvas.SetHideBarsOutside(step.hide_outside);
      canvas.SetScroll(step.scroll_x, step.scroll_y);
      canvas.Recompose();  // the buttons where a hover finds them
      bool handled = false;
      canvas.HoverTick(step.hover_x == -1 ? 50 : step.hover_x, step.hover_y == -1 ? 50 : step.hover_y, handled);
      if (step.press) EXPECT_EQ(canvas.MouseDown(step.hover_x, step.hover_y), 0);
      canvas.Recompose();
    });
    ASSERT_EQ(kept.canvas.GetScrollY(), drawn.canvas.GetScrollY());
    ASSERT_EQ(kept.canvas.HoveredPart(), drawn.canvas.HoveredPart());
    cBitmap* a = kept.canvas.ComposeBitmap();
    cBitmap* b = drawn.canvas.ComposeBitmap();
    ASSERT_EQ(a->Width(), b->Width());
    ASSERT_EQ(a->Height(), b->Height());
    for (int32_t y = 0; y < a->Height(); ++y) {
      ASSERT_EQ(std::memcmp(a->Data() + y * a->Stride(), b->Data() + y * b->Stride(), size_t(a->Width()) * 4), 0)
          << "row " << y;
    }
    // The parts hit about each button (where they lie for the window's size).
    const int32_t w = step.width, h = step.height;
    const int32_t centres[4][2] = {{w - 15, 15}, {w - 15, h - 35}, {15, h - 15}, {w - 35, h - 15}};
    std::vector<uint8_t> parts[2];
    int32_t i = 0;
    each([&](cCanvas& canvas) {
      canvas.MouseUp(step.hover_x, step.hover_y);
      for (const auto& centre : centres) {
        for (int32_t y = centre[1] - 13; y <= centre[1] + 13; ++y) {
          for (int32_t x = centre[0] - 13; x <= centre[0] + 13; ++x) {
            bool handled = false;
            canvas.HoverTick(x, y, handled);
            parts[i].push_back(canvas.HoveredPart());
          }
        }
      }
      ++i;
    });
    EXPECT_EQ(parts[0], parts[1]);
    // Shown buttons are hit somewhere (no bars when the content fits, none while hovered outside).
    const bool shown = step.width < 1000 && step.hover_x >= -1;
    EXPECT_EQ(std::count(parts[0].begin(), parts[0].end(), PART_NONE) != std::ssize(parts[0]), shown);
  }
}
