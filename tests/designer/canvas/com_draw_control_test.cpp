// The design canvas offscreen with a fake window: the view a design size leaves (fitted or
// one to one, centred), what the window is told, the design pass drawing the open
// document's frame where the view puts it, or nothing, the welcome panel and the start tiles
// without a document, and the tick's hover over handles and tiles.
#include "designer/canvas/com_draw_control.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture/screen/com_capture_requests.h"
#include "controls/widgets/qln_start_entries.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_marks.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_document_slot.h"
#include "designer/model/com_edit_context.h"
#include "designer/window/com_designer_image.h"
#include "elements/files/com_tool_picture.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/property_pages.h"
#include "designer/window/com_designer_startup.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_encoding.h"

namespace {

class cFakeDesignWindow : public iDesignWindow {
public:
  cDocumentSlot& DesignDocument() override { return slot; }
  void ShowZoom(const std::string& text, int32_t position) override { label = text, track = position; }
  void SetUpdating(bool on) override {
    updating = on;
    if (on) ++guarded;
  }
  bool AutoFit() const override { return auto_fit; }
  void SetAutoFit(bool on) override { auto_fit = on; }
  int32_t Rotation() const override { return rotation; }
  rRotationDeferral& RotationDeferral() override { return deferral; }
  void SetRotation(int32_t angle, bool deferred) override { applied.push_back({angle, deferred}); }
  void ShowHint(const std::string& text) override { hint = text; }
  uint8_t SelectedElementKind() override { return element_kind; }
  void ZoomStep(bool in) override { calls.push_back(in ? "zoom in" : "zoom out"); }
  void StepPathPoint(bool next) override { calls.push_back(next ? "next point" : "previous point"); }
  void PopupToolsMenu(const QPoint& global) override {
    calls.push_back("menu at " + std::to_string(global.x()) + "," + std::to_string(global.y()));
  }

  void MergeHelpUpdates() override { calls.push_back("merge help"); }
  void InsertTick() override { ++insert_ticks; }

  std::vector<std::string> calls;

  cDocumentSlot slot;
  int32_t rotation = 0;
  rRotationDeferral deferral;
  std::vector<std::pair<int32_t, bool>> applied;
  std::string hint = "(none)";
  uint8_t element_kind = 0;
  std::string label;
  int32_t track = -1, guarded = 0;
  bool updating = false, auto_fit = true;
  int32_t insert_ticks = 0;
};

std::shared_ptr<rSkinSingleRoot> design_root(uint8_t kind, double w, double h) {
  std::shared_ptr<rSkinSingleRoot> root = tool_root_create(kind, kind == TOOL_TYPE ? TYPE_TOOL_RECTANGLE : 0);
  root->NewLists();
  root->width = w;
  root->height = h;
  return root;
}

bool blue(zef_test::rCanvas& c, int32_t x, int32_t y) {
  const zef_test::rRGBA p = c.At(x, y);
  return p.a > 40 && p.b > p.r + 40 && p.b > p.g + 40;
}

// Whether a blue pixel lies on the column x between y1 and y2.
bool blue_on_column(zef_test::rCanvas& c, int32_t x, int32_t y1, int32_t y2) {
  for (int32_t y = y1; y <= y2; ++y)
    if (blue(c, x, y)) return true;
  return false;
}

int32_t blue_count(zef_test::rCanvas& c) {
  int32_t n = 0;
  for (int32_t y = 0; y < c.bitmap->Height(); ++y)
    for (int32_t x = 0; x < c.bitmap->Width(); ++x) n += blue(c, x, y);
  return n;
}

TEST(DrawControl, DesignSizeFitsOrShowsOneToOneCentred) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  control.resize(1000, 700);

  control.SetDesignSize(true, 390, 300);
  EXPECT_EQ(control.ExtentWidth(), 819);
  EXPECT_EQ(control.ExtentHeight(), 630);
  EXPECT_EQ(control.PanX(), 90);
  EXPECT_EQ(control.PanY(), 35);
  EXPECT_FALSE(control.OneToOne());
  // Fitted: labelled so, the track bar at the scale the design is drawn at (737.1 / 390).
  EXPECT_EQ(window.label, "Fit");
  EXPECT_EQ(window.track, 189);
  EXPECT_EQ(window.guarded, 1);
  EXPECT_FALSE(window.updating);
  rRectD rect;
  control.GetFitView(control.ExtentWidth(), control.ExtentHeight(), rect);
  EXPECT_NEAR(rect.x1, 130.95, 1e-9);
  EXPECT_NEAR(rect.x2, 868.05, 1e-9);
  EXPECT_NEAR(rect.y1, 66.5, 1e-9);
  EXPECT_NEAR(rect.y2, 633.5, 1e-9);

  // The same size again changes nothing; another without refit shows it one to one.
  control.SetDesignSize(true, 390, 300);
  EXPECT_EQ(window.guarded, 1);
  control.SetDesignSize(false, 391, 300);
  control.SetDesignSize(false, 0, -1);  // the defaults
  EXPECT_TRUE(control.OneToOne());
  EXPECT_EQ(control.ExtentWidth(), 424);
  EXPECT_EQ(control.ExtentHeight(), 334);
  EXPECT_EQ(window.label, "100 %");
  EXPECT_EQ(window.track, 100);
  EXPECT_FALSE(window.auto_fit);
}

class DrawScene : public ::testing::Test {
protected:
  void SetUp() override {
    control.resize(1000, 700);
    control.SetDesignSize(true, 390, 300);
  }
  zef_test::rCanvas& render(const rDesignView& view) {
    canvas = std::make_unique<zef_test::rCanvas>(1000, 700, bmf_32BGRA, 0);
    scene.Draw(canvas->rs, view);
    return *canvas;
  }

  cFakeDesignWindow window;
  TDrawControl control{nullptr, &window};
  TDrawScene scene{&window.slot};
  std::unique_ptr<zef_test::rCanvas> canvas;
};

TEST_F(DrawScene, TheDocumentsFrameWhereTheViewPutsItOrNothing) {
  // Without a document: the welcome panel, no frame.
  EXPECT_EQ(blue_count(render(control.View())), 0);

  struct rCase {
    const char* name;
    uint8_t kind;
    bool framed;
  };
  for (const rCase& c : {rCase{"callout", TOOL_TEXT, true}, rCase{"magnifier", TOOL_MAGNIFIER, true},
                         rCase{"type tool", TOOL_TYPE, true}}) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<rSkinSingleRoot> root = design_root(c.kind, 390, 300);
    window.slot.Replace(root);
    zef_test::rCanvas& shot = render(control.View());
    // The frame's left edge runs down x 131 from y 66.5; nothing left of it.
    EXPECT_EQ(blue_on_column(shot, 131, 60, 640), c.framed);
    EXPECT_FALSE(blue_on_column(shot, 125, 0, 699));
    EXPECT_FALSE(blue_on_column(shot, 875, 0, 699));
  }
  // A root of another kind: no frame, no design.
  std::shared_ptr<rSkinSingleRoot> other = design_root(TOOL_TEXT, 390, 300);
  other->list_id = 9;
  window.slot.Replace(other);
  EXPECT_EQ(blue_count(render(control.View())), 0);
  window.slot.Replace(nullptr);
}

TEST_F(DrawScene, ATinyViewOrAQuarterTurn) {
  window.slot.Replace(design_root(TOOL_TEXT, 390, 300));
  rDesignView tiny = control.View();
  tiny.extent_width = tiny.extent_height = 12;
  EXPECT_EQ(blue_count(render(tiny)), 0);

  // A quarter turn about the middle (499.5, 350): the frame's left edge now lies across,
  // the design's top and bottom edges now run down x 783 and 216, nothing at x 131.
  rDesignView turned = control.View();
  turned.angle = 90;
  zef_test::rCanvas& shot = render(turned);
  EXPECT_FALSE(blue_on_column(shot, 131, 0, 699));
  EXPECT_TRUE(blue_on_column(shot, 216, 0, 699) || blue_on_column(shot, 215, 0, 699));
  EXPECT_TRUE(blue_on_column(shot, 783, 0, 699) || blue_on_column(shot, 782, 0, 699));
  window.slot.Replace(nullptr);
}

// A rectangle with a drop shadow (offset 8 to the south-east, blur 2, opaque red), as the
// design pass, "Save As Image ..." and the saved thumbnail draw it: the shadow beside the
// rectangle's lower right corner, nothing beyond it; the canvas leaves it out at the zooms at
// which the composer's canvas leaves out a placed tool's shadows.
TEST_F(DrawScene, TheDesignShowsItsShadowsAsTheComposerDoes) {
  std::shared_ptr<rSkinSingleRoot> root = page_test::tool_from(
      "~<penoff>~<fillcolor=[0,0,255,255]>~<shadowcolor=[255,0,0,255]>"
      "~{shadow <drop=8;effect=BLUR;blur=2;track=SE;fromfill=yes>}~<shadowon>"
      "~{draw_rectangle <entry;x=100;y=100;dx=100;dy=60>}");
  ASSERT_TRUE(root);
  root->width = 390;
  root->height = 300;
  window.slot.Replace(root);
  // In the shadow only, and beyond it (design units).
  constexpr double cnShadowX = 204, cnShadowY = 164, cnBeyondX = 216, cnBeyondY = 176;
  const auto red = [](const zef_test::rRGBA& p) { return p.a > 128 && p.r > 128 && p.b < 64; };
  struct rRow {
    const char* name;
    int32_t zoom;      // the canvas's; 0: a picture of the tool
    bool thumbnail;    // the saved thumbnail's picture rather than "Save As Image ..."
    bool shadow;
  } rows[] = {
      {"the canvas at 100 %", 100, false, true},
      {"the canvas at 500 %", 500, false, true},
      {"the canvas at 600 %", 600, false, false},
      {"Save As Image", 0, false, true},
      {"the saved thumbnail", 0, true, true},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    double sx = cnShadowX, sy = cnShadowY, bx = cnBeyondX, by = cnBeyondY;
    zef_test::rRGBA in_shadow{}, beyond{};
    if (row.zoom) {
      // The view keeps its matrix; the zoom only says what the canvas shows.
      rDesignView view = control.View();
      view.zoom = row.zoom;
      zef_test::rCanvas& shot = render(view);
      rRectD rect;
      const rAffineMatrix matrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
      matrix_transform_point(matrix, sx, sy);
      matrix_transform_point(matrix, bx, by);
      in_shadow = shot.At(int32_t(sx), int32_t(sy));
      beyond = shot.At(int32_t(bx), int32_t(by));
      // The scene's thread keeps its context from pass to pass: the next pass starts afresh,
      // the design's frame without the shadow the last element left set.
      const std::vector<uint8_t> first = shot.Pixels();
      scene.Draw(shot.rs, view);
      EXPECT_TRUE(shot.Pixels() == first) << "the second pass as the first";
    } else {
      // One to one: a design unit a pixel.
      tToolBitmap picture = row.thumbnail
                                ? tool_picture(*root, {.width = 390, .height = 300, .kind = TOOL_TEXT})
                                : designer_render_image(*root, TOOL_TEXT, rRectD{0, 0, 390, 300}, {}, 1);
      ASSERT_TRUE(picture);
      // Straight alpha: red at full alpha where the shadow is solid.
      const auto at = [&](double x, double y) {
        const uint32_t rgb = picture->GetPixel(int32_t(x), int32_t(y));
        return zef_test::rRGBA{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), picture->GetAlpha(int32_t(x), int32_t(y))};
      };
      in_shadow = at(sx, sy);
      beyond = at(bx, by);
    }
    EXPECT_EQ(red(in_shadow), row.shadow) << in_shadow;
    EXPECT_EQ(beyond.a, 0) << beyond;
  }
  window.slot.Replace(nullptr);
}

// The root stays alive while a pass holds it and goes at the tick after the pass let go.
TEST_F(DrawScene, ASwappedDocumentIsFreedOnTheTickAfterThePass) {
  std::shared_ptr<rSkinSingleRoot> root = design_root(TOOL_TEXT, 390, 300);
  std::weak_ptr<rSkinSingleRoot> watch = root;
  window.slot.Replace(root);
  std::shared_ptr<rSkinSingleRoot> pass = window.slot.Current();  // a pass in progress
  root.reset();
  window.slot.Replace(nullptr);
  bool handled = false;
  control.HoverTick(0, 0, handled);
  EXPECT_FALSE(watch.expired());
  pass.reset();
  EXPECT_FALSE(watch.expired());  // never freed by the pass's thread
  control.HoverTick(0, 0, handled);
  EXPECT_TRUE(watch.expired());
}

// An element that raises ends the pass with the root unlocked; one that draws slowly on
// the scene's own thread keeps a swapped document alive until its pass ends, and the next
// tick frees it (AddressSanitizer would see a pass reading a freed root).
// The design pass records hits (DrawHit); the elements draw the same either way.
struct rRaisingElement : rElementRoutines {
  void Draw(cRendererSurface*, rSkinObject*) override { throw std::runtime_error("broken"); }
  void DrawHit(cRendererSurface* rs, rSkinObject* root, cHitTest*) override { Draw(rs, root); }
};
struct rSlowElement : rElementRoutines {
  explicit rSlowElement(qln_test::cLatch* gate) : latch(gate) {}
  void Draw(cRendererSurface*, rSkinObject*) override { latch->Pass(); }
  void DrawHit(cRendererSurface*, rSkinObject*, cHitTest*) override { latch->Pass(); }
  qln_test::cLatch* latch;
};

TEST_F(DrawScene, ARaisingElementLeavesTheRootUnlocked) {
  std::shared_ptr<rSkinSingleRoot> root = design_root(TOOL_TEXT, 390, 300);
  rDrawEntry* entry = zef_test::add_entry(*root->List(), DK_LINE);
  entry->value.element = new rRaisingElement;
  entry->has_routines = 1;
  window.slot.Replace(root);
  EXPECT_NO_THROW(render(control.View())) << "the walk ends at the element";
  std::thread other([&] {
    root->Lock();
    root->Unlock();
  });
  other.join();
  window.slot.Replace(nullptr);
}

TEST_F(DrawScene, ADocumentSwappedWhileASlowElementDrawsIsFreedAfterThePass) {
  qln_test::cLatch latch;
  latch.Close();
  std::shared_ptr<rSkinSingleRoot> root = design_root(TOOL_TEXT, 390, 300);
  rDrawEntry* entry = zef_test::add_entry(*root->List(), DK_LINE);
  entry->value.element = new rSlowElement(&latch);
  entry->has_routines = 1;
  std::weak_ptr<rSkinSingleRoot> watch = root;
  window.slot.Replace(root);
  root.reset();
  control.SetScenes(&scene, nullptr, nullptr);  // the layer asks for a picture
  scene.Invalidate(true, 0, 0);
  ASSERT_TRUE(latch.WaitReached(1)) << "the pass reached the slow element";

  window.slot.Replace(nullptr);  // the document closed meanwhile
  bool handled = false;
  control.HoverTick(0, 0, handled);
  EXPECT_FALSE(watch.expired()) << "the pass still holds it";
  latch.Open();
  ASSERT_TRUE(qln_test::pump_until([&] { return !scene.IsBusy(); }));
  control.HoverTick(0, 0, handled);
  EXPECT_TRUE(watch.expired()) << "freed on the tick after the pass";
  control.ClearLayers(false);
}

// A rotation deferred at a detailed zoom applies, not deferred, on the second tick and its
// state clears on the third.
TEST(DrawControl, ADeferredRotationAppliesOnTheSecondTick) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  window.rotation = 30;
  window.deferral = {1, 0};
  bool handled = false;
  const uint8_t states[] = {1, 2, 0, 0};
  const size_t applied[] = {0, 1, 1, 1};
  for (size_t tick = 0; tick < std::size(states); ++tick) {
    SCOPED_TRACE(tick);
    control.HoverTick(0, 0, handled);
    EXPECT_EQ(window.deferral.state, states[tick]);
    EXPECT_EQ(window.applied.size(), applied[tick]);
  }
  EXPECT_EQ(window.applied.front(), (std::pair<int32_t, bool>{30, false}));
}

// Over the layers: while a rotation waits at a detailed zoom, the placeholder grid where the
// fitted design will lie, turned with the view; with the wait flag also the running
// seconds; the black frame always; the placeholder ends on the first idle tick.
TEST(DrawControl, ThePlaceholderWhileARenderWaitsAndTheFrame) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  control.resize(1000, 700);
  control.SetDesignSize(true, 390, 300);
  window.slot.Replace(design_root(TOOL_TEXT, 390, 300));
  control.show();
  auto shot = [&] {
    control.Repaint();  // composes again on the next paint
    return control.grab().toImage();
  };
  // Rows of the column x where two pictures differ.
  auto rows_differing = [](const QImage& a, const QImage& b, int x, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
  };
  const QImage idle = shot();
  EXPECT_EQ(idle.pixel(0, 0) & 0xFFFFFFu, 0u) << "the frame";
  EXPECT_EQ(idle.pixel(999, 699) & 0xFFFFFFu, 0u);
  EXPECT_FALSE(control.PlaceholderShown());

  control.SetZoom(200, 0, 0, false);
  window.deferral = {1, 0};
  const QImage quick = shot();
  EXPECT_TRUE(control.QuickPreview());
  EXPECT_TRUE(control.PlaceholderShown());
  // The design's rectangle x 130.95 .. 868.05, y 66.5 .. 633.5: its edges and 14 lines across.
  EXPECT_GE(rows_differing(idle, quick, 140, 60, 640), 15);
  EXPECT_EQ(rows_differing(idle, quick, 100, 0, 699), 0) << "nothing left of it";

  window.rotation = 90;
  const QImage turned = shot();
  EXPECT_EQ(rows_differing(idle, turned, 140, 0, 699), 0) << "turned it lies between x 216 and 783";
  EXPECT_GE(rows_differing(idle, turned, 300, 0, 699), 10);

  window.rotation = 0;
  control.SetZoom(100, 0, 0, false);
  control.SetWaitForRender(true);
  const QImage waiting = shot();
  int text = 0;  // the running seconds, centred under the middle
  for (int y = 355; y < 400; ++y)
    for (int x = 380; x < 620; ++x) text += waiting.pixel(x, y) != quick.pixel(x, y) ? 1 : 0;
  EXPECT_GT(text, 100);

  window.deferral = {0, 0};
  bool handled = false;
  control.HoverTick(0, 0, handled);
  EXPECT_FALSE(control.PlaceholderShown());
  EXPECT_FALSE(control.QuickPreview());
  EXPECT_FALSE(control.WaitForRender());
  EXPECT_EQ(rows_differing(idle, shot(), 140, 0, 699), 0) << "the placeholder is gone";
  window.slot.Replace(nullptr);
}

// Ctrl with the wheel zooms through the window, the wheel alone scrolls; the letters step a
// selected path's page; the right button asks for the tools menu; the end of a capture
// refreshes the hint.
TEST(DrawControl, WheelKeysRightButtonAndCaptureEnd) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  TDrawScene scene(&window.slot);
  control.resize(500, 400);
  control.SetScenes(&scene, nullptr, nullptr);
  control.SetDesignSize(false, 390, 300);  // one to one, the layer 500 x 400
  control.resize(300, 200);                 // now larger than the client
  control.show();
  control.Repaint();
  control.grab();
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &event);
  };
  const int32_t top = control.GetScrollY();
  wheel(120, Qt::ControlModifier);
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"zoom in", "zoom out"}));
  EXPECT_EQ(control.GetScrollY(), top) << "not scrolled";
  wheel(-60, Qt::NoModifier);
  EXPECT_EQ(control.GetScrollY(), top + 60) << "scrolled";
  EXPECT_EQ(window.calls.size(), 2u) << "no zoom without Ctrl";

  struct rKey {
    uint8_t kind;
    int key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
    const char* call;  // null: nothing
  };
  const rKey keys[] = {
      {DK_RECTANGLE, Qt::Key_E, "e", Qt::NoModifier, nullptr},    {0, Qt::Key_E, "e", Qt::NoModifier, nullptr},
      {DK_PATH, Qt::Key_E, "e", Qt::NoModifier, "next point"},    {DK_PATH, Qt::Key_S, "S", Qt::ShiftModifier, "next point"},
      {DK_PATH, Qt::Key_Q, "q", Qt::NoModifier, "previous point"}, {DK_PATH, Qt::Key_W, "W", Qt::ShiftModifier, "previous point"},
      {DK_PATH, Qt::Key_X, "x", Qt::NoModifier, nullptr},         {DK_PATH, Qt::Key_W, "w", Qt::ControlModifier, nullptr},
  };
  for (const rKey& k : keys) {
    SCOPED_TRACE(std::string(k.text) + " on kind " + std::to_string(k.kind));
    window.calls.clear();
    window.element_kind = k.kind;
    QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
    QApplication::sendEvent(&control, &event);
    EXPECT_EQ(window.calls, k.call ? std::vector<std::string>{k.call} : std::vector<std::string>{});
  }

  window.calls.clear();
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30), QPointF(520, 430), button, button, Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
  }
  EXPECT_EQ(window.calls, (std::vector<std::string>{"menu at 520,430"}));

  window.hint = "(none)";
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(&control, &ungrab);
  EXPECT_EQ(window.hint, "") << "refreshed: no document, no hint";
  control.SetScenes(nullptr, nullptr, nullptr);
  control.ClearLayers(false);
}

// The help centre's request for its newer list is served by one tick only; the window
// steps its deferred insertion on every tick.
TEST(DrawControl, AHelpMergeRequestIsServedOnce) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  gHelpMergeRequest = true;
  bool handled = false;
  for (int tick = 0; tick < 3; ++tick) control.HoverTick(0, 0, handled);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"merge help"}));
  EXPECT_FALSE(gHelpMergeRequest);
  EXPECT_EQ(window.insert_ticks, 3);
}

// Where the overlay drew handles on top of each other, the tick takes the first of its order
// (points, radii, corners, sides, rotation, skews, the bodies last), only with the Edit tool,
// and keeps the held handle while a drag lasts.
TEST(DrawControl, TheTickAsksTheHandlesInTheirOrder) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  control.SetTool(DESIGN_TOOL_EDIT);
  zef_test::rCanvas ink(100, 100);
  for (int32_t code = 1; code <= cnHandleCodes; ++code) ink.rs.RectangleXYWH(control.HitTest(code), 10, 10, 30, 30);
  EXPECT_EQ(control.HitTest(0), nullptr);
  EXPECT_EQ(control.HitTest(24), nullptr);
  auto hover_at = [&](int32_t x, int32_t y) {
    bool handled = false;
    control.HoverTick(x, y, handled);
    return int32_t(control.HoverCode());
  };
  hover_at(-5, -5);  // the pointer comes from outside the picture: that tick is the base's
  std::vector<int32_t> seen;
  for (uint8_t code : cnHandleHoverOrder) {
    seen.push_back(hover_at(20, 20));
    control.HitTest(code)->Clear();  // the next one shows through
  }
  EXPECT_EQ(seen, std::vector<int32_t>(cnHandleHoverOrder.begin(), cnHandleHoverOrder.end()));
  EXPECT_EQ(hover_at(20, 20), 0);

  ink.rs.RectangleXYWH(control.HitTest(9), 10, 10, 30, 30);
  EXPECT_EQ(hover_at(20, 20), 9);
  EXPECT_EQ(hover_at(60, 60), 0) << "outside every handle";
  control.SetDragCode(9);
  EXPECT_EQ(hover_at(20, 20), 0) << "a drag keeps what it held";
  control.SetDragCode(0);
  control.SetTool(DESIGN_TOOL_PAN);
  EXPECT_EQ(hover_at(20, 20), 0) << "handles only for the Edit tool";
}

// The zoom tool's rectangle over the layers while it is dragged (not while a Shift press waits
// to zoom out); the end of the capture, or another tool, ends every drag and forgets a
// pressed tile.
TEST(DrawControl, TheZoomBandAndTheEndOfADrag) {
  cFakeDesignWindow window;
  TDrawControl control(nullptr, &window);
  cStartEntries tiles;
  rStartTile* tile = tiles.AddEntry("Tile", "", "", 10, 10, 70, 70, nullptr);
  control.SetStartPage(&tiles, {});
  control.resize(400, 300);
  control.show();
  auto shot = [&] {
    control.Repaint();
    return control.grab().toImage();
  };
  control.SetTool(DESIGN_TOOL_ZOOM);
  const QImage idle = shot();
  control.ZoomBand() = {.press_x = 50, .press_y = 60, .x = 200, .y = 150};
  control.SetDragging(true);
  const QImage band = shot();
  int32_t edge = 0, inside = 0;  // the band's top edge, and its middle left alone
  for (int x = 60; x < 190; ++x) edge += band.pixel(x, 60) != idle.pixel(x, 60) ? 1 : 0;
  for (int x = 60; x < 190; ++x) inside += band.pixel(x, 100) != idle.pixel(x, 100) ? 1 : 0;
  EXPECT_GT(edge, 40) << "dashes of 3 in 7";
  EXPECT_EQ(inside, 0);
  control.SetZoomOutPending(true);
  EXPECT_EQ(shot(), idle) << "a zoom-out press shows no band";

  tiles.pressed = tile;
  control.SetDragCode(5);
  control.SetOverlaySuppressed(true);
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(&control, &ungrab);
  EXPECT_FALSE(control.Dragging());
  EXPECT_FALSE(control.ZoomOutPending());
  EXPECT_EQ(control.DragCode(), 0);
  EXPECT_FALSE(control.OverlaySuppressed());
  EXPECT_EQ(tiles.pressed, nullptr);

  control.SetDragging(true);
  control.SetTool(DESIGN_TOOL_EDIT);  // leaving the zoom tool drops its rectangle
  EXPECT_FALSE(control.Dragging());
  control.SetStartPage(nullptr, {});
}

// The designer's own start page over the canvas: its tiles as the program makes them.
class StartPage : public ::testing::Test {
protected:
  void SetUp() override {
    resources_release();
    designer_startup_prepare();
    control.resize(1000, 700);
    control.SetDesignSize(true, 390, 300);
    control.SetStartPage(gDesignerStartEntries,
                         {gDesignerLogoPaths[0], gDesignerLogoPaths[1], gDesignerLogoPaths[2]});
  }
  void TearDown() override {
    control.SetStartPage(nullptr, {});
    designer_startup_release();
    resources_release();
  }
  zef_test::rCanvas& render() {
    canvas = std::make_unique<zef_test::rCanvas>(1000, 700, bmf_32BGRA, 0);
    overlay.Draw(canvas->rs);
    return *canvas;
  }
  // The layer pixel of a design point, as the last pass mapped it.
  QPoint at(double x, double y) const {
    const rAffineMatrix& m = overlay.ViewMatrix();
    return QPoint(int(std::lround(m.sx * x + m.tx)), int(std::lround(m.sy * y + m.ty)));
  }
  int32_t tick(QPoint p) {
    bool handled = false;
    control.HoverTick(p.x(), p.y(), handled);
    return 0;
  }
  QPoint middle(const rStartTile* t) const { return at(t->x + t->width / 2, t->y + t->height / 2); }

  zef_test::FreshEncodingRegistry encodings;
  cFakeDesignWindow window;
  TDrawControl control{nullptr, &window};
  TDesignEditScene overlay{&control};
  std::unique_ptr<zef_test::rCanvas> canvas;
};

TEST_F(StartPage, ATileLightsUpUnderThePointerOnlyWithoutADocumentInTheForeground) {
  render();
  control.show();
  control.activateWindow();
  QApplication::setActiveWindow(&control);
  control.grab();
  const rDesignerStartTiles& tiles = gDesignerStartTiles;
  ASSERT_TRUE(tiles.newCallout && tiles.open && tiles.site);
  struct rStep {
    const char* name;
    QPoint point;
    const rStartTile* hovered;
  };
  const rStep steps[] = {
      {"over the first tile", middle(tiles.newCallout), tiles.newCallout},
      {"over the Open tile", middle(tiles.open), tiles.open},
      {"over the logo link", at(20 + 75 / 2.0, 262 + 5), tiles.site},
      {"over the welcome panel", at(60, 60), nullptr},
  };
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    tick(step.point);
    EXPECT_EQ(control.HoveredTile(), step.hovered);
    EXPECT_EQ(window.hint, step.hovered ? std::string(step.hovered->hint.View()) : std::string());
    EXPECT_EQ(control.CurrentCursor().id, step.hovered ? CURSOR_HREF : CURSOR_ARROW);
  }

  // A pressed tile holds the hover where it is.
  gDesignerStartEntries->pressed = tiles.open;
  tick(middle(tiles.newCallout));
  EXPECT_EQ(control.HoveredTile(), nullptr);
  gDesignerStartEntries->pressed = nullptr;

  // With a document the tiles are not followed.
  window.slot.Replace(design_root(TOOL_TEXT, 390, 300));
  tick(middle(tiles.newCallout));
  EXPECT_EQ(gDesignerStartEntries->hovered, nullptr);
  window.slot.Replace(nullptr);

  // Nor in a window in the background.
  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  tick(middle(tiles.newCallout));
  EXPECT_EQ(gDesignerStartEntries->hovered, nullptr);
  QApplication::setActiveWindow(&control);
  tick(middle(tiles.newCallout));
  EXPECT_EQ(control.HoveredTile(), tiles.newCallout);
}

// Pixels of the colour's kind inside a rectangle.
int32_t pixels_where(zef_test::rCanvas& c, QRect box, bool (*kind)(const zef_test::rRGBA&)) {
  int32_t n = 0;
  for (int32_t y = std::max(box.top(), 0); y <= std::min(box.bottom(), c.bitmap->Height() - 1); ++y)
    for (int32_t x = std::max(box.left(), 0); x <= std::min(box.right(), c.bitmap->Width() - 1); ++x)
      n += kind(c.At(x, y)) ? 1 : 0;
  return n;
}

TEST_F(StartPage, HoveredAndPressedTilesAndTheLinksGlow) {
  rStartTile* tile = gDesignerStartTiles.newCallout;
  rStartTile* link = gDesignerStartTiles.site;
  ASSERT_TRUE(tile && link && link->svg);
  // The tile's outline just inside its left edge, below the icon's corner.
  auto edge = [&] { return render().At(at(tile->x + 1.2, tile->y + tile->height / 2).x(), at(0, tile->y + tile->height / 2).y()); };
  EXPECT_LE(edge().a, 1) << "a quiet tile shows nothing behind it but its invisible hit ink";
  gDesignerStartEntries->hovered = tile;
  const zef_test::rRGBA hovered = edge();
  EXPECT_GT(hovered.a, 200);
  EXPECT_NEAR(hovered.r, 230, 12) << hovered;
  EXPECT_NEAR(hovered.g, 214, 12);
  EXPECT_NEAR(hovered.b, 193, 12);
  gDesignerStartEntries->pressed = tile;  // hovered and pressed: the pressed colours
  const zef_test::rRGBA pressed = edge();
  EXPECT_NEAR(pressed.r, 133, 12) << pressed;
  EXPECT_NEAR(pressed.g, 163, 12);
  EXPECT_NEAR(pressed.b, 163, 12);
  gDesignerStartEntries->hovered = gDesignerStartEntries->pressed = nullptr;

  // Round the logo link, a glow: green while hovered, red while pressed.
  const QPoint top_left = at(link->x, link->y), bottom_right = at(link->x + link->width, link->y + 40);
  const QRect around = QRect(top_left, bottom_right).adjusted(-12, -12, 12, 12);
  auto green = [](const zef_test::rRGBA& p) { return p.a > 60 && p.g > p.r + 40 && p.g > p.b + 40; };
  auto red = [](const zef_test::rRGBA& p) { return p.a > 60 && p.r > p.g + 40 && p.r > p.b + 40; };
  const int32_t quiet_green = pixels_where(render(), around, green), quiet_red = pixels_where(*canvas, around, red);
  gDesignerStartEntries->hovered = link;
  EXPECT_GT(pixels_where(render(), around, green), quiet_green + 30);
  gDesignerStartEntries->hovered = nullptr;
  gDesignerStartEntries->pressed = link;
  EXPECT_GT(pixels_where(render(), around, red), quiet_red + 30);
  gDesignerStartEntries->pressed = nullptr;
  EXPECT_EQ(pixels_where(render(), around, green), quiet_green) << "the glow goes";
}

TEST_F(StartPage, ACaptionWiderThanItsBoxIsScaledDown) {
  rStartTile* wide = gDesignerStartEntries->AddEntry("Unbreakablycaptionedtile", "", "", 20, 20, 70, 70, nullptr);
  rStartTile* narrow = gDesignerStartEntries->AddEntry("Ok", "", "", 20, 120, 70, 70, nullptr);
  ASSERT_TRUE(wide && narrow);
  zef_test::rCanvas& shot = render();
  auto ink = [](const zef_test::rRGBA& p) { return p.a > 100 && p.r < 100 && p.g < 100 && p.b < 100; };
  // The wide caption stays inside its tile; at its natural size it would run far beyond.
  const QRect tile_box(at(wide->x, wide->y), at(wide->x + wide->width, wide->y + wide->height));
  const QRect right_of_it(at(wide->x + wide->width, wide->y), at(wide->x + wide->width + 60, wide->y + wide->height));
  EXPECT_GT(pixels_where(shot, tile_box, ink), 20);
  EXPECT_EQ(pixels_where(shot, right_of_it, ink), 0);
  // The narrow one keeps its natural size: its ink as tall as the font's letters.
  const QRect narrow_box(at(narrow->x, narrow->y), at(narrow->x + narrow->width, narrow->y + narrow->height));
  int32_t top = 9999, bottom = -1;
  for (int32_t y = narrow_box.top(); y <= narrow_box.bottom(); ++y)
    for (int32_t x = narrow_box.left(); x <= narrow_box.right(); ++x)
      if (ink(shot.At(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(bottom - top, 6) << "the capitals of 8 points, not shrunk";
}

// A tile's top-right corner on the screen, where a menu the tile opens goes: through the view
// the overlay draws the tiles with, less the scroll, from the control (at 105, 80 on the
// screen) outwards. The tile is the type-tool tile's, corner (300, 90) in design units.
TEST(DrawControl, AStartTilesCornerOnTheScreen) {
  struct rCase {
    const char* name;
    int32_t layout_w, layout_h;  // the client the design size is laid out in
    bool refit;
    int32_t client_w, client_h;  // then the client's size
    QPoint scroll;
    double angle;
    std::optional<QPoint> corner;  // in the control
  };
  const rCase cases[] = {
      // x 130.95 + 300 x 1.89, y 66.5 + 90 x 1.89.
      {"fitted", 1000, 700, true, 1000, 700, {0, 0}, 0, QPoint(698, 237)},
      // Pan (288, 183), margin 17.
      {"one to one", 1000, 700, false, 1000, 700, {0, 0}, 0, QPoint(605, 290)},
      // Pan (38, 33), margin 17; the layers 500 x 400 in a client of 300 x 200.
      {"one to one, scrolled", 500, 400, false, 300, 200, {120, 90}, 0, QPoint(235, 50)},
      // (105, -60) from the middle (500, 350) turned clockwise.
      {"one to one, turned a quarter", 1000, 700, false, 1000, 700, {0, 0}, 90, QPoint(560, 455)},
      {"too small to show the tiles", 10, 10, true, 10, 10, {0, 0}, 0, std::nullopt},
  };
  cStartEntries tiles;
  rStartTile* tile = tiles.AddEntry("Tile", "", "", 230, 90, 70, 70, nullptr);
  ASSERT_NE(tile, nullptr);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeDesignWindow window;
    QWidget screen;
    screen.setGeometry(100, 50, 1200, 900);
    TDrawControl control(&screen, &window);
    TDrawScene scene(&window.slot);
    control.move(5, 30);
    control.resize(c.layout_w, c.layout_h);
    control.SetScenes(&scene, nullptr, nullptr);
    control.SetDesignSize(c.refit, 390, 300);
    control.resize(c.client_w, c.client_h);
    control.SetScroll(c.scroll.x(), c.scroll.y());
    gCanvasRotation = c.angle;
    screen.show();
    control.grab();  // composed: the scroll held to the layers
    ASSERT_EQ(QPoint(control.GetScrollX(), control.GetScrollY()), c.scroll);
    const std::optional<QPoint> corner = control.StartTileCornerOnScreen(*tile);
    gCanvasRotation = 0;
    ASSERT_EQ(corner.has_value(), c.corner.has_value());
    if (corner) EXPECT_EQ(*corner, *c.corner + QPoint(105, 80));
    control.SetScenes(nullptr, nullptr, nullptr);
    control.ClearLayers(false);
  }
}

// Without a document the design layer shows the welcome panel: its picture stretched over
// the design and the greeting across its width.
TEST_F(DrawScene, TheWelcomePanelWithoutADocument) {
  zef_test::BitmapPtr picture = zef_test::bitmap_of(39, 30, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF2040A0u; });
  scene.SetWelcomePicture(picture.get());
  zef_test::rCanvas& shot = render(control.View());
  scene.SetWelcomePicture(nullptr);
  auto picture_blue = [&](int32_t x, int32_t y) {
    const zef_test::rRGBA p = shot.At(x, y);
    return p.a > 200 && p.b > 140 && p.r < 60;
  };
  EXPECT_TRUE(picture_blue(140, 600));
  EXPECT_TRUE(picture_blue(860, 600));
  EXPECT_FALSE(picture_blue(120, 600)) << "the design's rectangle x 130.95 .. 868.05";
  EXPECT_FALSE(picture_blue(880, 600));
  // The dark slate grey "Welcome to" starts near the left, the black name ends near the right.
  int32_t ink_left = 9999, black_right = -1;
  for (int32_t y = 70; y < 300; ++y)
    for (int32_t x = 131; x < 868; ++x) {
      const zef_test::rRGBA p = shot.At(x, y);
      if (p.a > 200 && std::abs(p.r - 47) < 16 && std::abs(p.g - 79) < 16 && std::abs(p.b - 79) < 16)
        ink_left = std::min(ink_left, x);
      if (p.a > 200 && p.r < 40 && p.g < 40 && p.b < 40) black_right = std::max(black_right, x);
    }
  EXPECT_LT(ink_left, 131 + 40 * 1.89);
  EXPECT_GT(black_right, 868 - 40 * 1.89);
}

// The greeting over the start picture the program carries: "Welcome to" and the program's
// name each read at 4.5:1 or more against the pale band behind them (a glyph's inside
// against the band's colour on its row, taken left of the text).
TEST_F(DrawScene, TheGreetingReadsOnTheStartPicture) {
  resources_release();
  designer_startup_prepare();
  ASSERT_NE(gDesignerStartBackground, nullptr);
  scene.SetWelcomePicture(gDesignerStartBackground);
  zef_test::rCanvas& shot = render(control.View());
  scene.SetWelcomePicture(nullptr);
  designer_startup_release();
  resources_release();
  // The design spans x 131 .. 868 from y 66.5 at a zoom of 1.89; the greeting runs from 20
  // to its width less 20 along the top, "Welcome to" its first quarter.
  auto best_contrast = [&](int32_t x1, int32_t x2) {
    double best = 1;
    for (int32_t y = 70; y < 160; ++y) {
      const zef_test::rRGBA band = shot.At(136, y);
      for (int32_t x = x1; x < x2; ++x) {
        const zef_test::rRGBA p = shot.At(x, y);
        best = std::max(best, color_contrast(color_rgb(uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)),
                                             color_rgb(uint8_t(band.r), uint8_t(band.g), uint8_t(band.b))));
      }
    }
    return best;
  };
  EXPECT_GE(best_contrast(170, 320), 4.5) << "Welcome to";
  EXPECT_GE(best_contrast(500, 830), 4.5) << "the name";
}

// The overlay over an open document: the marks of the element the edit context selects, drawn
// into the canvas's own hit tests and hovered by its tick, for the canvas's tool and drag.
class CanvasMarks : public ::testing::Test {
protected:
  void SetUp() override {
    std::unique_ptr<page_test::cCountingTool> made =
        page_test::tool_from("~{draw_rectangle <entry;name=me;x=120;y=90;dx=60;dy=40;cr=5;indc=no>}");
    ASSERT_TRUE(made);
    tool = made.get();
    window.slot.Replace(std::shared_ptr<rSkinSingleRoot>(std::move(made)));
    entry = page_test::entry_named(tool->List(), "me");
    ASSERT_NE(entry, nullptr);
    page = property_page_create(entry, tool->List(), host);
    ASSERT_TRUE(page);
    host.Attach(*page, *tool, entry);
    control.resize(1000, 700);
    control.SetDesignSize(true, tool->width, tool->height);
    control.SetTool(DESIGN_TOOL_EDIT);
    bool handled = false;  // the pointer comes from outside the picture: that tick is the base's
    control.HoverTick(-5, -5, handled);
  }
  void TearDown() override {
    Select(nullptr);
    property_page_close(page);
    window.slot.Replace(nullptr);
  }
  void Select(rDrawEntry* element) {
    std::lock_guard hold(context.lock);
    context.SelectElement(element, element ? tool : nullptr, element ? page.get() : nullptr);
  }
  zef_test::rCanvas& render() {
    overlay.Draw(canvas.rs);
    return canvas;
  }
  // The middle of what a hit test holds (-1, -1 for nothing).
  QPoint middle_of(uint8_t code) {
    cHitTest* hit = control.HitTest(code);
    int64_t sx = 0, sy = 0, n = 0;
    for (int32_t y = 0; y < 700; ++y)
      for (int32_t x = 0; x < 1000; ++x)
        if (hit->HitAtF(x + 0.5, y + 0.5) != 0) sx += x, sy += y, ++n;
    return n ? QPoint(int(sx / n), int(sy / n)) : QPoint(-1, -1);
  }
  QPoint at(double x, double y) const {
    const rAffineMatrix& m = overlay.ViewMatrix();
    return QPoint(int(std::lround(m.sx * x + m.tx)), int(std::lround(m.sy * y + m.ty)));
  }
  // The tick with the pointer over a layer pixel (the layer scrolls under the control).
  uint8_t hover(QPoint p) {
    bool handled = false;
    control.HoverTick(p.x() - control.GetScrollX(), p.y() - control.GetScrollY(), handled);
    return control.HoverCode();
  }
  int32_t drawn() {
    int32_t n = 0;
    for (int32_t y = 0; y < 700; ++y)
      for (int32_t x = 0; x < 1000; ++x) n += canvas.At(x, y).a > 0;
    return n;
  }
  bool any_hit() {
    for (int32_t code = 1; code <= cnHandleCodes; ++code)
      if (!control.HitTest(code)->IsEmpty()) return true;
    return false;
  }

  zef_test::FreshEncodingRegistry encodings;
  cFakeDesignWindow window;
  page_test::cRecordingPageHost host;
  page_test::cCountingTool* tool = nullptr;
  rDrawEntry* entry = nullptr;
  std::unique_ptr<TEditObjBase> page;
  rEditContext context;
  TDrawControl control{nullptr, &window};
  TDesignEditScene overlay{&control, &context};
  zef_test::rCanvas canvas{1000, 700, bmf_32BGRA, 0};
};

TEST_F(CanvasMarks, TheSelectedElementIsMarkedAndItsHandlesHovered) {
  EXPECT_EQ(drawn(), 0);
  render();
  EXPECT_EQ(drawn(), 0) << "nothing selected";
  EXPECT_FALSE(any_hit());

  Select(entry);
  render();
  EXPECT_GT(drawn(), 500);
  // The translucent preview fills the rectangle; outside it, away from its marks, nothing.
  const QPoint inside = at(150, 110);
  EXPECT_GT(canvas.At(inside.x(), inside.y()).a, 20);
  EXPECT_LT(canvas.At(inside.x(), inside.y()).a, 255);
  const QPoint away = at(40, 300);
  EXPECT_EQ(canvas.At(away.x(), away.y()).a, 0);
  // The bottom right handle sits just outside its corner, drawn where it answers.
  const QPoint corner = middle_of(HANDLE_CORNER_BR), edge = at(180, 130);
  EXPECT_NEAR(corner.x(), edge.x() + cnMarkOffset, 2);
  EXPECT_NEAR(corner.y(), edge.y() + cnMarkOffset, 2);
  EXPECT_GT(canvas.At(corner.x(), corner.y()).a, 100);
  // The tick hovers it, the body inside, nothing away from the element.
  EXPECT_EQ(hover(corner), HANDLE_CORNER_BR);
  EXPECT_EQ(hover(inside), HANDLE_BODY);
  EXPECT_EQ(hover(away), 0);
  EXPECT_EQ(hover(middle_of(HANDLE_ROTATE)), HANDLE_ROTATE);
  EXPECT_TRUE(overlay.Marks().has_center);
  EXPECT_NEAR(overlay.Marks().center_x, 150, 1e-9);

  // Only the Edit, Pan and Zoom tools show marks.
  control.SetTool(DESIGN_TOOL_NONE);
  render();
  EXPECT_EQ(drawn(), 0);
  EXPECT_FALSE(any_hit());
  control.SetTool(DESIGN_TOOL_EDIT);

  // Another node selected: the marks go.
  Select(nullptr);
  render();
  EXPECT_EQ(drawn(), 0);
  EXPECT_FALSE(any_hit());
}

// The drag the canvas holds is previewed: the corner handle follows it; the end of the capture
// forgets it.
TEST_F(CanvasMarks, TheHeldDragIsPreviewed) {
  Select(entry);
  render();
  const QPoint before = middle_of(HANDLE_CORNER_BR);
  control.SetDrag({.code = HANDLE_CORNER_BR, .dx = 20, .dy = 10, .preview = true});
  EXPECT_EQ(control.DragCode(), HANDLE_CORNER_BR);
  render();
  const QPoint after = middle_of(HANDLE_CORNER_BR);
  const double scale = overlay.ViewMatrix().sx;
  EXPECT_NEAR(after.x() - before.x(), 20 * scale, 2);
  EXPECT_NEAR(after.y() - before.y(), 10 * scale, 2);
  EXPECT_NEAR(overlay.Marks().center_x, 160, 1e-9);
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(&control, &ungrab);
  EXPECT_EQ(control.Drag().code, 0);
  EXPECT_EQ(control.Drag().dx, 0);
  render();
  EXPECT_EQ(middle_of(HANDLE_CORNER_BR), before);
}

// While a design pass holds the document the overlay keeps its picture and hit tests and
// renders again on the next tick.
TEST_F(CanvasMarks, ABusyDocumentKeepsThePictureUntilTheNextTick) {
  Select(entry);
  render();
  const std::vector<uint8_t> picture = canvas.Pixels();
  const QPoint corner = middle_of(HANDLE_CORNER_BR);
  std::atomic<int> stage{0};
  std::thread design([&] {
    tool->Lock();
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    tool->Unlock();
  });
  while (stage != 1) std::this_thread::yield();
  control.SetDrag({.code = HANDLE_CORNER_BR, .dx = 20, .dy = 10, .preview = true});
  EXPECT_FALSE(control.OverlayRetryPending());
  render();
  EXPECT_TRUE(canvas.Pixels() == picture);
  EXPECT_EQ(middle_of(HANDLE_CORNER_BR), corner);
  EXPECT_TRUE(control.OverlayRetryPending());
  stage = 2;
  design.join();
  // The tick asks for the overlay again; its pass catches up with the drag.
  hover(QPoint(0, 0));
  EXPECT_FALSE(control.OverlayRetryPending());
  render();
  EXPECT_FALSE(canvas.Pixels() == picture);
  EXPECT_NE(middle_of(HANDLE_CORNER_BR), corner);
}

}  // namespace
