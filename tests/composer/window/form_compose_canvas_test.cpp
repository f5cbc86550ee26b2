// The composer's canvas offscreen, used through Qt's test input as a user's mouse would use
// it: magnifier lenses over one-pixel stripes on the canvas, in a PNG export and frozen; the
// zoom tool's clicks and bands; a press that comes before the canvas's tick; double clicks
// on placed texts, callouts and images; the Object page of a placed tool; and the settings
// kept as they stand (the output size, the zoom caption, the hint, the object menu of a
// placed tool, the new capture on top, "Crop Image", the refit).
#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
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
#include "capture/records/com_shape_attr.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/canvas/com_zoom_entries.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "controls/widgets/qln_toolbar.h"
#include "controls/scenes/qln_canvas.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test_image.h"
#include "tests/composer/window/com_compose_window_canvas.h"
#include "tests/controls/qln_test_scenes.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// Columns one pixel wide, white on even x, black on odd x.
uint32_t stripe_pixel(int32_t x, int32_t) { return x % 2 ? 0xFF000000u : 0xFFFFFFFFu; }

using CanvasByHand = ComposeWindowCanvas;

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

// ---- double clicks ----

// Answers each editor that opens by its button: Apply on odd openings, Cancel on even ones.
class cEditorAnswers {
public:
  cEditorAnswers() {
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
      // A new editor may take the place in memory of the one before: it is marked instead.
      if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      ++opened;
      const QString caption = opened % 2 ? "Apply (F2)" : "Cancel";
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption) return QTest::mouseClick(button, Qt::LeftButton);
      dialog->reject();
    });
    mTimer.start(10);
  }
  int32_t opened = 0;

private:
  QTimer mTimer;
};

TEST_F(CanvasByHand, EveryDoubleClickOnAPlacedTextOrCalloutOpensItsEditor) {
  AddPicture(360, 240, [](int32_t x, int32_t y) { return ((x / 20 + y / 20) & 1) ? 0xFFB8D0E8u : 0xFFE8F0F8u; });
  // A text and a callout placed by their tools, each with a click.
  auto place = [&](int32_t mode, double x, double y) {
    Canvas().SetMode(mode);
    const QPoint at = Client(x, y);
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    qln_test::pump(60);  // the overlay lays the preview out, which the release places
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(Canvas().Mode(), CM_EDIT);
    return gCapture->LastEntry();
  };
  rCapEntry* text = place(CM_TEXT, 60, 40);
  ASSERT_EQ(text->kind, CAP_TOOL_TEXT);
  rCapEntry* callout = place(CM_CALLOUT, 250, 140);
  ASSERT_EQ(callout->kind, CAP_TOOL_CALLOUT);
  {
    // A custom number: the badge's own editor.
    std::lock_guard hold(gCaptureLock);
    auto* view = dynamic_cast<cViewCallout*>(callout->tool_view.get());
    ASSERT_NE(view, nullptr);
    view->mCustomNumber = true;
    view->mCustomText = "7";
    view->mNeedsRefresh = true;
  }
  Canvas().InvalidateLayers();
  Settle();
  struct rTarget {
    const char* name;
    rCapEntry* entry;
    bool badge;
  } const targets[] = {{"placed text", text, false}, {"callout body", callout, false}, {"callout badge", callout, true}};
  for (const rTarget& t : targets) {
    SCOPED_TRACE(t.name);
    cEditorAnswers answers;
    for (int32_t i = 1; i <= 10; ++i) {
      SCOPED_TRACE(testing::Message() << "double click " << i);
      // Every other pair starts from nothing selected: its first click selects and shows the
      // object page.
      if (i % 2) ClickAside();
      const rCapEntry& e = *t.entry;
      const QPoint at = HitPoint(t.badge ? e.hit_number.get() : e.hit_body.get(), e.offs_x - 40, e.offs_y - 40,
                                 e.offs_x + e.dims_dx + 40, e.offs_y + e.dims_dy + 40);
      ASSERT_GE(at.x(), 0) << "nothing of it to click";
      DoubleClickOnScreen(Canvas().mapToGlobal(at));
      EXPECT_EQ(answers.opened, i);
      Settle();
    }
  }
}

TEST_F(CanvasByHand, EveryDoubleClickOnAnImageTogglesItsPerspective) {
  rCapEntry* image = AddPicture(360, 240, [](int32_t x, int32_t) { return x < 180 ? 0xFF3366CCu : 0xFFCC6633u; });
  Canvas().SetMode(CM_EDIT);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(testing::Message() << "double click " << i);
    if (i % 2) ClickAside();
    DoubleClickOnScreen(Canvas().mapToGlobal(Client(image->offs_x + 100, image->offs_y + 100)));
    EXPECT_EQ(image->pset, i % 2 == 1);
  }
}

// ---- the zoom tool ----

// Where a client point of the canvas lies in the scene at the moment.
struct rScenePoint {
  double x, y;
};

class CanvasZoomByHand : public ComposeWindowCanvas {
protected:
  rScenePoint SceneAt(QPoint client) {
    double x = client.x() + Canvas().GetScrollX(), y = client.y() + Canvas().GetScrollY();
    EXPECT_TRUE(matrix_inverse_transform_point(Canvas().SceneToContent(), x, y));
    return {x, y};
  }
  std::string ZoomCaption() { return window->findChild<QLabel*>("QLNLabel6")->text().toStdString(); }
  // The caption of the view's real scale: the picture's pixels on the screen per picture
  // pixel, in whole per cent.
  std::string RealScaleCaption() {
    return std::to_string(int64_t(std::nearbyint(Canvas().SceneToContent().sx * 100))) + " %";
  }
  // A picture larger than the canvas, shown fitted: "Fit".
  void ShowFitted() {
    AddPicture(1800, 1200, [](int32_t x, int32_t y) { return ((x / 40 + y / 40) & 1) ? 0xFF3060A0u : 0xFFE0E8F0u; });
    window->ZoomFit();
    Settle();
    ASSERT_EQ(Canvas().Zoom(), 100);
    ASSERT_FALSE(Canvas().ActualSize());
  }
};

TEST_F(CanvasZoomByHand, ClicksStepTheZoomUnderThePointerAndRightClicksComeBack) {
  ShowFitted();
  EXPECT_EQ(ZoomCaption(), "Fit") << "the fitted view";
  window->UseCanvasMode(CM_ZOOM);
  const QPoint clicks[] = {{180, 150}, {420, 260}, {300, 380}};
  const int32_t zooms[] = {140, 180, 220};
  std::vector<rZoomEntry> views{Canvas().CurrentView()};
  for (size_t i = 0; i < std::size(clicks); ++i) {
    SCOPED_TRACE(testing::Message() << "click " << i + 1);
    const rScenePoint before = SceneAt(clicks[i]);
    QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, clicks[i]);
    Settle();
    EXPECT_EQ(Canvas().Zoom(), zooms[i]);
    EXPECT_EQ(ZoomCaption(), RealScaleCaption());
    EXPECT_LT(Canvas().SceneToContent().sx, 1) << "1800 x 1200 at " << zooms[i] << " % of the fitted view";
    // Still under the pointer, within one pixel of the new zoom.
    const rScenePoint after = SceneAt(clicks[i]);
    const double pixel = 1 / Canvas().SceneToContent().sx;
    EXPECT_NEAR(after.x, before.x, pixel);
    EXPECT_NEAR(after.y, before.y, pixel);
    views.push_back(Canvas().CurrentView());
  }
  for (size_t i = views.size() - 1; i > 0; --i) {
    QTest::mouseClick(&Canvas(), Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    Settle();
    EXPECT_EQ(Canvas().CurrentView(), views[i - 1]) << "back to view " << i - 1;
  }
  // A band twice as wide as high zooms to its width.
  const rZoomEntry fitted = Canvas().CurrentView();
  Drag(QPoint(100, 100), QPoint(300, 200));
  Settle();
  EXPECT_EQ(Canvas().Zoom(), int32_t(std::nearbyint(Canvas().width() / 200.0 * 100)));
  EXPECT_EQ(Canvas().GetScrollX(), int32_t(std::nearbyint(Canvas().width() / 200.0 * 100))) << "the band's left edge";
  QTest::mouseClick(&Canvas(), Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_EQ(Canvas().CurrentView(), fitted);
}

TEST_F(CanvasZoomByHand, PlusAtOneHundredGivesOneHundredFortyWithBarsWhileThePointerIsOver) {
  ShowFitted();
  QCursor::setPos(window->mapToGlobal(QPoint(2, 2)));
  if (window->mapFromGlobal(QCursor::pos()) != QPoint(2, 2)) GTEST_SKIP() << "the platform does not move the cursor";
  window->findChild<QAbstractButton*>("ZoomPlus_OLD")->click();
  Settle();
  EXPECT_EQ(Canvas().Zoom(), 140);
  EXPECT_EQ(ZoomCaption(), RealScaleCaption());
  EXPECT_TRUE(Canvas().HorizontalBar().shown && Canvas().VerticalBar().shown) << "the view is larger than the canvas";
  // The bars show only while the pointer is over the canvas.
  ASSERT_TRUE(qln_test::pump_until([&] { return Canvas().HoveredPart() == PART_OUTSIDE; }));
  QCursor::setPos(Canvas().mapToGlobal(Canvas().rect().center()));
  EXPECT_TRUE(qln_test::pump_until([&] { return Canvas().HoveredPart() != PART_OUTSIDE; }));
}

// ---- one click selects ----

TEST_F(CanvasByHand, APressRightAfterThePointerJumpedSelectsWhatItHits) {
  rCapEntry* image = AddPicture(360, 240, [](int32_t, int32_t) { return 0xFF808890u; });
  // A shape placed with the shape tool's click.
  Canvas().SetMode(CM_SHAPE);
  const QPoint place = Client(image->offs_x + 220, image->offs_y + 60);
  QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, place);
  qln_test::pump(60);  // the overlay lays the preview out, which the release places
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, place);
  Settle();
  rCapEntry* shape = gCapture->LastEntry();
  ASSERT_EQ(shape->kind, CAP_TOOL_SHAPE);
  Canvas().SetMode(CM_EDIT);
  const QPoint on_image = Client(image->offs_x + 60, image->offs_y + 60);
  const QPoint on_shape = Client(shape->offs_x + shape->dims_dx / 2, shape->offs_y + shape->dims_dy / 2);
  // The first press on an image only selects it: nothing moves with it.
  const double x0 = image->offs_x;
  Drag(on_image, on_image + QPoint(30, 10));
  EXPECT_EQ(Canvas().Selected(), image);
  EXPECT_EQ(image->offs_x, x0);
  // The canvas's tick has seen the pointer over the image; the pointer jumps to the shape
  // and presses at once.
  QCursor::setPos(Canvas().mapToGlobal(on_image));
  qln_test::pump(80);
  QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, on_shape);
  EXPECT_EQ(Canvas().Selected(), shape) << "selected in one click";
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, on_shape);
  // Shift and a click on the selection let it go.
  QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::ShiftModifier, on_shape);
  EXPECT_EQ(Canvas().Selected(), nullptr);
}

// ---- the Object page ----

// After an image, a placed line shows its own ends ("Ending X/Y"), a drawn rectangle no
// object at all: never the numbers of the image selected before it.
TEST_F(CanvasByHand, AfterAnImageAPlacedToolShowsOnlyItsOwnNumbers) {
  rCapEntry* image = AddPicture(360, 240, [](int32_t, int32_t) { return 0xFFF0F0F0u; });
  window->SelectPanel(PANEL_INFO);
  Canvas().SetMode(CM_LINE);
  Drag(Client(image->offs_x + 40, image->offs_y + 200), Client(image->offs_x + 300, image->offs_y + 200));
  rCapEntry* line = gCapture->LastEntry();
  ASSERT_EQ(line->kind, CAP_TOOL_LINE);
  Settle();
  Canvas().SetMode(CM_RECTANGLE);
  Drag(Client(image->offs_x + 60, image->offs_y + 40), Client(image->offs_x + 200, image->offs_y + 140));
  rCapEntry* rectangle = gCapture->LastEntry();
  ASSERT_EQ(rectangle->kind, CAP_TOOL_RECT);
  Settle();
  Canvas().SetMode(CM_EDIT);
  QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, Client(image->offs_x + 300, image->offs_y + 60));
  ASSERT_EQ(Canvas().Selected(), image);
  EXPECT_TRUE(window->Field("objX")->isEnabled());
  EXPECT_FALSE(window->Field("objX")->Edit()->text().isEmpty());
  QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, Client(image->offs_x + 170, image->offs_y + 200));
  ASSERT_EQ(Canvas().SelectedPointer(), line) << "the line, by its line";
  EXPECT_EQ(window->findChild<QLabel*>("objLW")->text().toStdString(), "Ending X");
  EXPECT_TRUE(window->Field("objX")->isEnabled());
  EXPECT_EQ(window->Field("objX")->Edit()->text().toDouble(), line->lnfr_x);
  EXPECT_EQ(window->Field("objW")->Edit()->text().toDouble(), line->lnto_x);
  Canvas().Select(rectangle, nullptr);
  for (const char* field : {"objX", "objY", "objW", "objH", "objSX", "objSY"}) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(window->Field(field)->isEnabled());
    EXPECT_TRUE(window->Field(field)->Edit()->text().isEmpty());
  }
}

// ---- exports hold whole objects ----

// The box of the picture's drawn pixels (alpha above 0); empty when none is.
QRect drawn_box(const QImage& image) {
  QRect box;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
  return box;
}

// A lone object of each tool, drawn into the empty composition: its outline, its lens ring,
// its glyphs or its arrowhead lie wholly inside the export, the margin free all round; with
// no margin the same pixels fill the picture to its edges, and a border lies in the margin
// without crossing them.
TEST_F(CanvasByHand, ExportsHoldTheWholeDrawingOfALoneObject) {
  struct rCase {
    const char* name;
    int32_t mode;
    double x1, y1, x2, y2;  // the drag in the empty scene's units (a click: both the same)
    const char* library_tool;  // the installed library's tool the mode draws with, or none
  } const cases[] = {
      {"pentagon", CM_SHAPE, 40, 40, 40, 40, nullptr},
      {"lens", CM_MAGNIFIER, 110, 100, 160, 100, nullptr},
      {"text", CM_TEXT, 40, 40, 40, 40, nullptr},
      {"line", CM_LINE, 40, 60, 200, 120, nullptr},
      {"arrow", CM_LINE, 40, 60, 200, 120, "Arrows/Arrow Red.VectorLineTool"},
  };
  rComposition& s = Scene();
  s.df_backgr = false;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.library_tool) {
      const std::string file =
          (std::filesystem::path(ZEF_FIXTURES_DIR) / "../../resources/install/iData/Tools" / c.library_tool).string();
      cLoadSkin load(file, canvas_tool_header(gCanvasTools[0]), TOOL_TYPE, TYPE_TOOL_LINE, nullptr);
      ASSERT_TRUE(load.Start(false)) << file;
      Canvas().SetTool(c.mode, load.TakeRoot());
    }
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
    s.df_margin = true, s.mg_margdx = s.mg_margdy = 20, s.df_border = false;
    Canvas().RebuildScene();
    Settle();
    Canvas().SetMode(c.mode);
    const QPoint from = Client(c.x1, c.y1), to = Client(c.x2, c.y2);
    if (from == to) {
      QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, from);
      qln_test::pump(60);  // the overlay lays the preview out, which the release places
      QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, from);
    } else {
      Drag(from, to);
    }
    ASSERT_EQ(gCapture->Count(), 1);
    Settle();

    const QImage framed = Exported().convertToFormat(QImage::Format_ARGB32);
    ASSERT_GT(framed.width(), 40);
    ASSERT_GT(framed.height(), 40);
    const QRect within(20, 20, framed.width() - 40, framed.height() - 40);
    const QRect drawn = drawn_box(framed);
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(within.contains(drawn)) << "the margin all round, drawn " << drawn.left() << "," << drawn.top() << " to "
                                        << drawn.right() << "," << drawn.bottom() << " in " << framed.width() << " x "
                                        << framed.height();
    const QImage inside = framed.copy(20, 20, framed.width() - 40, framed.height() - 40);

    s.df_margin = false;
    Canvas().RebuildScene();
    const QImage bare = Exported().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(bare.size(), inside.size());
    EXPECT_TRUE(bare == inside) << "without a margin, the same pixels";

    s.df_margin = true, s.df_border = true, s.bo_width = 3, s.bo_color = 0xFF102030;
    Canvas().RebuildScene();
    const QImage bordered = Exported().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(bordered.size(), framed.size());
    EXPECT_TRUE(bordered.copy(20, 20, inside.width(), inside.height()) == inside) << "the border crosses the object";
    EXPECT_EQ(qAlpha(bordered.pixel(1, bordered.height() / 2)), 255) << "the border drawn";
    EXPECT_EQ(drawn_box(bordered.copy(3, 3, bordered.width() - 6, bordered.height() - 6)), drawn.translated(-3, -3))
        << "nothing between the border and the object";
  }
  s.df_border = false;
  Canvas().SetTool(CM_LINE, nullptr);  // the built-in line tool again
}

// ---- after "Save As Image" ----

// The export shows the output view; the "Image Composition" tab brings the composition back
// with its tools, and a rectangle drawn then lands where it was dragged, at its size.
TEST_F(CanvasByHand, AfterSaveAsImageTheCompositionTabDrawsWhereDragged) {
  rCapEntry* image = AddPicture(360, 240, [](int32_t, int32_t) { return 0xFFD0D8E0u; });
  Exported();
  ASSERT_TRUE(window->IsOutputView());
  window->MainTabs()->setCurrentIndex(0);
  qln_test::pump(120);
  ASSERT_FALSE(window->IsOutputView());
  ASSERT_TRUE(window->ToolsEntry(CM_RECTANGLE)->enabled);
  window->UseCanvasMode(CM_RECTANGLE);
  Settle();
  const double x = image->offs_x, y = image->offs_y;
  Drag(Client(x + 40, y + 50), Client(x + 140, y + 110));
  ASSERT_EQ(gCapture->Count(), 2);
  const rCapEntry* drawn = gCapture->LastEntry();
  ASSERT_EQ(drawn->kind, CAP_TOOL_RECT);
  EXPECT_NEAR(drawn->offs_x - image->offs_x, 40, 1);
  EXPECT_NEAR(drawn->offs_y - image->offs_y, 50, 1);
  EXPECT_NEAR(drawn->dims_dx, 100, 1);
  EXPECT_NEAR(drawn->dims_dy, 60, 1);
}

// ---- objects land where they are dragged ----

// Rectangles drawn into the empty composition: each shows where it was dragged, and stays
// there when the next one, drawn left of and above it, moves the content to the margins;
// the scene's frame moves round them instead. With the empty scene fitted into a smaller
// window, before the composition was ever laid out, the rectangle starts where it was
// pressed and shows at its own size then (the view is 1:1 for the small scene).
TEST_F(CanvasByHand, DrawnObjectsStayWhereTheyWereDragged) {
  struct rCase {
    const char* name;
    QSize window;
    bool actual;   // the empty scene shown 1:1 (laid out), else fitted (never laid out)
    QPoint first;  // the first drag's start in the empty scene's units
  } const cases[] = {{"1:1", QSize(1400, 900), true, QPoint(330, 250)},
                     {"fitted, not laid out", QSize(1000, 700), false, QPoint(250, 200)}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
      gCapture->scene_dx = gCapture->scene_dy = 0;
    }
    window->resize(c.window);
    qln_test::pump(50);
    if (c.actual) {
      Canvas().RebuildScene();
      window->ZoomActualSize();
    } else {
      window->ZoomFit();
    }
    Settle();
    ASSERT_EQ(Canvas().ActualSize(), c.actual);
    struct rDrawn {
      QPoint from, to;
      const rCapEntry* entry;
    };
    std::vector<rDrawn> drawn;
    // The rectangles' corners on the canvas, within the pixel the pointer's scene point
    // rounds to.
    auto expect_in_place = [&](const char* after, bool far_corners) {
      SCOPED_TRACE(after);
      for (const rDrawn& d : drawn) {
        const QPoint a = Client(d.entry->offs_x, d.entry->offs_y);
        EXPECT_LE((a - d.from).manhattanLength(), 2) << a.x() << "," << a.y();
        if (!far_corners) continue;
        const QPoint b = Client(d.entry->offs_x + d.entry->dims_dx, d.entry->offs_y + d.entry->dims_dy);
        EXPECT_LE((b - d.to).manhattanLength(), 2) << b.x() << "," << b.y();
      }
    };
    Canvas().SetMode(CM_RECTANGLE);
    const QPoint first = Client(c.first.x(), c.first.y());
    Drag(first, first + QPoint(100, 80));
    ASSERT_EQ(gCapture->Count(), 1);
    drawn.push_back({first, first + QPoint(100, 80), gCapture->LastEntry()});
    Settle();
    expect_in_place("the first rectangle", c.actual);
    if (!c.actual) continue;

    Canvas().SetMode(CM_RECTANGLE);
    const QPoint second = first - QPoint(150, 120);
    Drag(second, second + QPoint(60, 40));
    ASSERT_EQ(gCapture->Count(), 2);
    drawn.push_back({second, second + QPoint(60, 40), gCapture->LastEntry()});
    Settle();
    expect_in_place("a second one above and left of it", true);
  }
}

// ---- what stays as it is ----

class CanvasAsShipped : public ComposeWindow {};

TEST_F(CanvasAsShipped, TheOutputIs640By480WithMarginBackgroundReflectionAndWatermark) {
  const rComposition& s = Scene();
  EXPECT_TRUE(s.df_resize && s.df_margin && s.df_backgr && s.df_reflec && s.df_waterm);
  SaveOutputStraightTo(dir / "out/shipped.png", true);
  TFormCompose& w = Open();
  rCapEntry* e = AddImage(900, 500);
  {
    std::lock_guard hold(gCaptureLock);
    e->cbox_r = 900, e->cbox_b = 500;
    e->img_source.reset(zef_test::bitmap_of(900, 500, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF3366CCu; }).release());
  }
  w.Canvas()->RebuildScene();
  EXPECT_EQ(gCapture->output_dx, 640);
  EXPECT_EQ(gCapture->output_dy, 480);
  w.Command("OutputImage2")->trigger();
  const QImage written(QString::fromStdString(gCaptureCommons->of_direfn));
  EXPECT_EQ(written.size(), QSize(640, 480));
}

TEST_F(CanvasByHand, CropImageIsOfferedOnceTheLeftEdgeWasDragged) {
  rCapEntry* image = AddPicture(360, 240, [](int32_t x, int32_t) { return x < 180 ? 0xFF3366CCu : 0xFFCC6633u; });
  auto crop_offered = [&] {
    for (size_t i = 0; i < window->EditBar()->ToolbarScene().state.entries.Count(); ++i) {
      const rToolbarEntry* entry = window->EditBar()->ToolbarScene().state.entries.Item(i);
      if (entry->hint == "Crop Image") return entry->enabled;
    }
    ADD_FAILURE() << "no Crop Image entry";
    return false;
  };
  QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, Client(image->offs_x + 100, image->offs_y + 100));
  ASSERT_EQ(Canvas().Selected(), image);
  Settle();
  EXPECT_FALSE(crop_offered());
  const QPoint edge = Client(image->offs_x, image->offs_y + 120);
  Drag(edge, edge + QPoint(10, 0));
  EXPECT_EQ(image->crop_l, 10);
  EXPECT_TRUE(crop_offered());
}

TEST_F(CanvasByHand, TheViewRefitsWhenAMovedObjectGrowsTheSceneAndOnlyThen) {
  rCapEntry* image = AddPicture(360, 240, [](int32_t, int32_t) { return 0xFF808890u; });
  rCapEntry* shape = nullptr;
  {
    std::lock_guard hold(gCaptureLock);
    shape = gCapture->AppendEntry();
    shape->kind = CAP_SHAPE;
    shape->offs_x = image->offs_x + 40, shape->offs_y = image->offs_y + 40, shape->dims_dx = shape->dims_dy = 60;
    shape->cbox_r = shape->cbox_b = 60;
    shape->tool_shape = rTShapeAttr::Create();
  }
  Canvas().RebuildScene();
  Settle();
  Canvas().SetMode(CM_EDIT);
  struct rMove {
    const char* name;
    double dx, dy;
    bool grows;
  } const moves[] = {{"inside the scene", 100, 50, false}, {"past its right edge", 300, 0, true}};
  for (const rMove& m : moves) {
    SCOPED_TRACE(m.name);
    const int32_t scene_w = Canvas().SceneWidth();
    const rZoomEntry view = Canvas().CurrentView();
    const QPoint from = Client(shape->offs_x + 30, shape->offs_y + 30);
    const double scale = Canvas().SceneToContent().sx;
    Drag(from, from + QPoint(int(m.dx * scale), int(m.dy * scale)));
    Settle();
    EXPECT_EQ(Canvas().SceneWidth() > scene_w, m.grows);
    EXPECT_EQ(Canvas().CurrentView() != view, m.grows) << "refitted";
  }
}

TEST_F(CanvasAsShipped, CaptionsHintMenusAndTheNewCaptureOnTop) {
  TFormCompose& w = Open();
  cBitmap* first = zef_test::bitmap_of(400, 300, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF3366CCu; }).release();
  AddCapturedImage(&w, first, {.cbox_r = 400, .cbox_b = 300, .is_capture = true});
  rCapEntry* image = gCapture->LastEntry();
  // A placed line over the capture: the Tool tab edits the current tool, a placed tool has
  // no property window of its own.
  rCapEntry* line = nullptr;
  {
    std::lock_guard hold(gCaptureLock);
    line = gCapture->AppendEntry();
    line->kind = CAP_TOOL_LINE;
  }
  w.UpdateObjectMenu(line);
  EXPECT_FALSE(w.Command("Properties1")->isVisible());
  // The double click's hint on a selected image.
  w.Canvas()->Select(image, nullptr);
  w.UpdateHint();
  EXPECT_EQ(w.findChild<QLabel*>("sbarHint")->text().toStdString(),
            "Double click to edit 3D perspective, Right click for object menu ...");
  // A new capture lands on top of the annotations.
  cBitmap* second = zef_test::bitmap_of(200, 100, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFCC6633u; }).release();
  AddCapturedImage(&w, second, {.cbox_r = 200, .cbox_b = 100, .is_capture = true});
  ASSERT_EQ(gCapture->Count(), 3);
  EXPECT_EQ(gCapture->LastEntry()->kind, CAP_IMAGE);
  EXPECT_NE(gCapture->LastEntry(), image);
  // The zoom field: the fitted view is "Fit", actual pixels their real scale.
  auto caption = [&] { return w.findChild<QLabel*>("QLNLabel6")->text().toStdString(); };
  w.ZoomFit();
  EXPECT_EQ(caption(), "Fit");
  w.ZoomActualSize();
  EXPECT_EQ(caption(), "100 %");
}

}  // namespace
