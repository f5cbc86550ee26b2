// The composer's canvas on a real display, as a user's mouse drives it through XTest: a
// 200 % lens over a terminal's captured text, its lines twice as far apart (on the canvas
// and in the saved PNG); three zoom-tool clicks on a capture of the whole screen, the
// scroll bars shown; the tools library with its Arrows folder and a line drawn with an
// arrow head; double clicks on a placed text that each open its editor, and a press right
// after the pointer jumped. The screenshots (composer_*_x11.png, library_arrows_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at.
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/screen/com_x11_grab.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/model/com_capture.h"
#include "composer/panels/com_library_pane.h"
#include "controls/widgets/qln_toolbar.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_hittest.h"
#include "support/zef_test_image.h"
#include "tests/composer/panels/com_library_pane_walk.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/composer/window/com_compose_window_x11.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/browser/com_thumb_control.h"

namespace {

namespace fs = std::filesystem;

// The window fixture on the display; the test sets it up and tears it down itself.
struct rCanvasScreen : rComposeScreen {
  using ComposeWindow::SaveOutputStraightTo;
  using ComposeWindow::window;
};

class cCanvasJourney {
public:
  // before_open runs once the user's folders stand, before the window opens.
  bool Start(const std::function<void()>& before_open = {}) {
    if (!qln_test::on_x11() || !input.Usable()) return false;
    screen.SetUp();
    if (before_open) before_open();
    auto* made = new TFormCompose();
    screen.window.reset(made);
    return open_composer_with(*made, PANEL_SCENE, *made->Panel(PANEL_SCENE)) &&
           qln_test::show_for_input(input, *made, *made->Canvas());
  }
  ~cCanvasJourney() {
    if (screen.window) screen.TearDown();
  }
  TFormCompose& Window() { return *screen.window; }
  TCaptureControl& Canvas() { return *screen.window->Canvas(); }

  // Every scene of the canvas has drawn its latest picture.
  bool Settle() {
    qln_test::pump(100);
    return qln_test::pump_until([&] {
      for (int32_t i = 0; i < Canvas().LayerCount(); ++i)
        if (rCompositeLayer* layer = Canvas().LayerAt(i); layer && layer->scene && layer->scene->IsBusy()) return false;
      return true;
    });
  }
  // The screen point of a scene point, with the scroll of the moment.
  QPoint Screen(double sx, double sy) {
    matrix_transform_point(Canvas().SceneToContent(), sx, sy);
    return Canvas().mapToGlobal(
        QPoint(int(std::lround(sx)) - Canvas().GetScrollX(), int(std::lround(sy)) - Canvas().GetScrollY()));
  }
  // A click on the mode bar's entry of that hint, where the bar drew it.
  bool ClickMode(const std::string& hint) {
    TQLNToolbar& bar = *Window().ToolsBar();
    const cToolbarEntries& entries = bar.ToolbarScene().state.entries;
    for (size_t i = 0; i < entries.Count(); ++i) {
      const rToolbarEntry& e = *entries.Item(i);
      if (e.hint != hint) continue;
      const QPoint at = bar.mapToGlobal(QPoint(int(e.x + e.width / 2), int(e.y + e.height / 2)));
      if (!qln_test::point_at(input, bar, at)) return false;
      input.Click();
      qln_test::pump(100);
      return true;
    }
    return false;
  }
  void Drag(QPoint from, QPoint to) {
    ASSERT_TRUE(qln_test::point_at(input, Canvas(), from));
    input.Press();
    qln_test::pump(80);
    for (int32_t i = 1; i <= 8; ++i) {
      input.MoveTo(from.x() + (to.x() - from.x()) * i / 8, from.y() + (to.y() - from.y()) * i / 8);
      qln_test::pump(30);
    }
    input.Release();
    qln_test::pump(150);
  }
  // The window's frame as the screen shows it now, saved under the name; answers the whole
  // screen's picture, in screen coordinates.
  QImage Shot(const char* name) {
    Canvas().Repaint();
    qln_test::pump(250);
    return qln_test::save_window_shot(Window(), name);
  }

  qln_test::cX11Input input;
  rCanvasScreen screen;
};

// The mean distance between the tops of the bands of rows of a rectangle that hold dark
// pixels: the pitch of a text's lines.
double text_line_pitch(const QImage& image, const QRect& area) {
  std::vector<int32_t> tops;
  bool was_dark = true;  // a band running from the top edge has no top
  for (int32_t y = area.top(); y <= area.bottom(); ++y) {
    bool dark = false;
    for (int32_t x = area.left(); x <= area.right() && !dark; ++x) dark = qGray(image.pixel(x, y)) < 110;
    if (dark && !was_dark) tops.push_back(y);
    was_dark = dark;
  }
  return tops.size() >= 2 ? double(tops.back() - tops.front()) / double(tops.size() - 1) : 0;
}

TEST(OnX11, ALensOverATerminalsTextEnlargesItOnTheCanvasAndInThePng) {
  cCanvasJourney j;
  if (!j.Start()) GTEST_SKIP() << "needs an X display with XTest";
  // A terminal of another program, its text captured as a user's capture would take it.
  QProcess terminal;
  // Lines of text from its top to its bottom, each reaching across it.
  terminal.start("xterm", {"-geometry", "40x9+620+560", "-fa", "DejaVu Sans Mono", "-fs", "11", "-bg", "white", "-fg",
                           "black", "-e", "sh", "-c",
                           "for i in 1 2 3 4 5 6 7 8; do printf 'Lens %s: the composer magnifies the text\\n' $i; "
                           "done; sleep 60"});
  if (!terminal.waitForStarted(5000)) GTEST_SKIP() << "xterm is not installed";
  qln_test::pump(1500);
  const rRectI area{.y1 = 580, .x1 = 620, .x2 = 940, .y2 = 740};
  cBitmap* shot = capture_rect(area);
  terminal.kill();
  terminal.waitForFinished(3000);
  ASSERT_NE(shot, nullptr);
  AddCapturedImage(&j.Window(), shot, {.cbox_r = 320, .cbox_b = 160, .is_capture = true});
  rComposition& s = *gCaptureCommons->composition;
  s.df_resize = s.df_border = s.df_reflec = s.df_waterm = false;
  j.Canvas().RebuildScene();
  j.Window().ZoomActualSize();
  ASSERT_TRUE(j.Settle());
  const rCapEntry& picture = *gCapture->FirstEntry();
  // The lens over the text's middle, 100 scene units across.
  const double cx = picture.offs_x + 200, cy = picture.offs_y + 80;
  ASSERT_TRUE(j.ClickMode("Magnifier Effect Tool"));
  ASSERT_TRUE(qln_test::pump_until([&] { return j.Canvas().Mode() == CM_MAGNIFIER; })) << j.Canvas().Mode();
  j.Drag(j.Screen(cx, cy), j.Screen(cx + 50, cy + 50));
  ASSERT_EQ(gCapture->LastEntry()->kind, CAP_TOOL_MAGNIF);
  ASSERT_TRUE(j.Settle());
  j.Canvas().Select(nullptr, nullptr);
  const QImage canvas = j.Shot("composer_lens_200_x11.png");
  // Inside the lens the lines of text lie twice as far apart as beside it.
  auto ratio = [&](const QImage& image, QPoint middle) {
    const double inside = text_line_pitch(image, QRect(middle.x() - 15, middle.y() - 44, 30, 88));
    const double outside = text_line_pitch(image, QRect(middle.x() - 170, middle.y() - 44, 60, 88));
    return outside > 0 ? inside / outside : 0;
  };
  EXPECT_NEAR(ratio(canvas, j.Screen(cx, cy)), 2, 0.4) << "on the canvas";
  j.screen.SaveOutputStraightTo(j.screen.dir / "out/lens.png", true);
  j.Window().Command("OutputImage2")->trigger();
  const QImage png(QString::fromStdString(gCaptureCommons->of_direfn));
  ASSERT_FALSE(png.isNull());
  EXPECT_NEAR(ratio(png, QPoint(int(cx), int(cy))), 2, 0.4) << "in the PNG";
}

TEST(OnX11, ThreeZoomToolClicksOnAFullScreenCaptureZoomWithScrollBars) {
  cCanvasJourney j;
  if (!j.Start()) GTEST_SKIP() << "needs an X display with XTest";
  cBitmap* desktop = capture_desktop();
  ASSERT_NE(desktop, nullptr);
  const int32_t w = desktop->Width(), h = desktop->Height();
  AddCapturedImage(&j.Window(), desktop, {.cbox_r = w, .cbox_b = h, .is_capture = true});
  j.Window().ZoomFit();
  ASSERT_TRUE(j.Settle());
  ASSERT_EQ(j.Canvas().Zoom(), 100);
  ASSERT_TRUE(j.ClickMode("Zoom Tool"));
  ASSERT_TRUE(qln_test::pump_until([&] { return j.Canvas().Mode() == CM_ZOOM; })) << j.Canvas().Mode();
  const QPoint middle = j.Canvas().mapToGlobal(j.Canvas().rect().center());
  const int32_t zooms[] = {140, 180, 220};
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas(), middle + QPoint(40 * i - 40, 30 * i - 30)));
    j.input.Click();
    ASSERT_TRUE(j.Settle());
    EXPECT_EQ(j.Canvas().Zoom(), zooms[i]);
  }
  EXPECT_TRUE(j.Canvas().HorizontalBar().shown && j.Canvas().VerticalBar().shown);
  ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas(), middle));
  EXPECT_TRUE(qln_test::pump_until([&] { return j.Canvas().HoveredPart() != PART_OUTSIDE; }));
  j.Shot("composer_zoomed_x11.png");
}

TEST(OnX11, TheLibrarysArrowsAndALineDrawnWithAnArrowHead) {
  cCanvasJourney j;
  std::string data;
  // The program folder holds the installation's tree; the user's data folder is new.
  const bool started = j.Start([&] {
    const fs::path program = j.screen.dir.path() / "opt/Pictavon";
    fs::create_directories(program);
    fs::copy(fs::path(ZEF_FIXTURES_DIR) / "../../resources/install", program, fs::copy_options::recursive);
    installs_settle((program / "Quellon-Pictavon").string());
    data = data_folder();
  });
  if (!started) GTEST_SKIP() << "needs an X display with XTest";
  TFormCompose& w = j.Window();
  w.SelectPanel(PANEL_STYLES);
  TLibraryPane& pane = *w.LibraryPane();
  ASSERT_TRUE(qln_test::pump_until([&] { return pane.isVisible(); }));
  library_walk::select(pane, "Lines/Arrows");
  ASSERT_EQ(library_walk::listed(pane), (std::vector<std::string>{"Arrow", "Arrow Both Ends", "Arrow Red"}));
  qln_test::pump(300);
  j.Shot("library_arrows_x11.png");

  cBitmap* white = zef_test::bitmap_of(480, 260, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; }).release();
  AddCapturedImage(&w, white, {.cbox_r = 480, .cbox_b = 260, .is_capture = true});
  w.ZoomActualSize();
  ASSERT_TRUE(j.Settle());
  ASSERT_TRUE(pane.Thumbs()->SelectByName(data + "Tools/Arrows/Arrow Red.VectorLineTool"));
  pane.LibItemDblClick();
  ASSERT_TRUE(qln_test::pump_until([&] { return !pane.UsePending(); }, 3000));
  ASSERT_EQ(j.Canvas().Mode(), CM_LINE);
  const rCapEntry& picture = *gCapture->FirstEntry();
  const double y = picture.offs_y + 130, x1 = picture.offs_x + 80, x2 = picture.offs_x + 400;
  j.Drag(j.Screen(x1, y), j.Screen(x2, y));
  ASSERT_EQ(gCapture->LastEntry()->kind, CAP_TOOL_LINE);
  ASSERT_TRUE(j.Settle());
  j.Canvas().Select(nullptr, nullptr);
  const QImage shot = j.Shot("composer_arrow_line_x11.png");
  // Red ink above the line: in the head at its end, none at its start.
  auto red_above = [&](double x, double from, double to) {
    int32_t n = 0;
    for (double dx = from; dx <= to; ++dx) {
      const QRgb p = shot.pixel(j.Screen(x + dx, y - 5));
      n += qRed(p) > 150 && qGreen(p) < 100 ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(red_above(x2, -18, 0), 4) << "the head at the end";
  EXPECT_EQ(red_above(x1, 0, 18), 0) << "no head at the start";
  gCanvasTools[0].tool_source.clear();
}

TEST(OnX11, EveryDoubleClickOnAPlacedTextOpensItsEditorAndOnePressSelects) {
  cCanvasJourney j;
  if (!j.Start()) GTEST_SKIP() << "needs an X display with XTest";
  TFormCompose& w = j.Window();
  cBitmap* picture = zef_test::bitmap_of(480, 300, bmf_32BGRA, [](int32_t x, int32_t y) {
                       return ((x / 30 + y / 30) & 1) ? 0xFFB8D0E8u : 0xFFE8F0F8u;
                     }).release();
  AddCapturedImage(&w, picture, {.cbox_r = 480, .cbox_b = 300, .is_capture = true});
  w.ZoomActualSize();
  ASSERT_TRUE(j.Settle());
  const rCapEntry& image = *gCapture->FirstEntry();
  // A text placed with the text tool's click.
  ASSERT_TRUE(j.ClickMode("Text Tool"));
  ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas(), j.Screen(image.offs_x + 60, image.offs_y + 60)));
  j.input.Press();
  qln_test::pump(200);
  j.input.Release();
  ASSERT_TRUE(j.Settle());
  rCapEntry* text = gCapture->LastEntry();
  ASSERT_EQ(text->kind, CAP_TOOL_TEXT);
  // Inside the editor's own loop: the pointer goes to Apply or Cancel, in turn, and clicks.
  int32_t opened = 0, stage = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    if (!dialog->property("answered").toBool()) {
      dialog->setProperty("answered", true);
      ++opened;
      stage = 0;
      if (opened == 1) qln_test::save_window_shot(*dialog, "composer_text_editor_x11.png");
    }
    if (++stage != 3) return;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == (opened % 2 ? "Apply (F2)" : "Cancel")) {
        const QPoint c = b->mapToGlobal(b->rect().center());
        j.input.MoveTo(c.x(), c.y());
        j.input.Click();
      }
  });
  answer.start(120);
  const QPoint aside = j.Canvas().mapToGlobal(QPoint(4, j.Canvas().height() - 4));
  QPoint on_text(-1, -1);
  for (int32_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(testing::Message() << "double click " << i);
    // From nothing selected: the pair's first click selects and shows the object page.
    ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas(), aside));
    j.input.Click();
    ASSERT_TRUE(j.Settle());
    QPoint at(-1, -1);
    {
      std::lock_guard hold(gCaptureLock);
      for (int32_t dy = -12; dy <= 12 && at.x() < 0; ++dy)
        for (int32_t dx = -20; dx <= 20 && at.x() < 0; ++dx) {
          const QPoint p = j.Screen(text->offs_x + text->dims_dx / 2, text->offs_y + text->dims_dy / 2) + QPoint(dx, dy);
          const QPoint c = j.Canvas().mapFromGlobal(p);
          if (text->hit_body && text->hit_body->HitAtF(c.x() + j.Canvas().GetScrollX(), c.y() + j.Canvas().GetScrollY()))
            at = p;
        }
    }
    ASSERT_GE(at.x(), 0) << "nothing of the text to click";
    on_text = at;
    ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas(), at));
    j.input.Click();
    j.input.Click();
    EXPECT_TRUE(qln_test::pump_until([&] { return opened == i && !QApplication::activeModalWidget(); }, 5000));
    ASSERT_TRUE(j.Settle());
  }
  answer.stop();
  EXPECT_EQ(opened, 4);

  // The image selected, the pointer jumps onto the text and presses at once.
  ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas(), j.Screen(image.offs_x + 300, image.offs_y + 200)));
  j.input.Click();
  ASSERT_TRUE(j.Settle());
  ASSERT_EQ(j.Canvas().Selected(), gCapture->FirstEntry());
  j.input.MoveTo(on_text.x(), on_text.y());
  j.input.Click();
  EXPECT_TRUE(qln_test::pump_until([&] { return j.Canvas().Selected() == text; }, 2000)) << "one click selects";
  j.Shot("composer_text_selected_x11.png");
}

// "Save As Image" by its key shows the output; a click on the "Image Composition" tab
// brings the composition back with its tools, and a rectangle drawn then lands where it was
// dragged, at its size.
TEST(OnX11, AfterSaveAsImageTheCompositionTabDrawsWhereDragged) {
  cCanvasJourney j;
  if (!j.Start()) GTEST_SKIP() << "needs an X display with XTest";
  TFormCompose& w = j.Window();
  cBitmap* picture = zef_test::bitmap_of(420, 280, bmf_32BGRA, [](int32_t x, int32_t y) {
                       return ((x / 28 + y / 28) & 1) ? 0xFFB8D0E8u : 0xFFE8F0F8u;
                     }).release();
  AddCapturedImage(&w, picture, {.cbox_r = 420, .cbox_b = 280, .is_capture = true});
  w.ZoomActualSize();
  ASSERT_TRUE(j.Settle());
  j.screen.SaveOutputStraightTo(j.screen.dir / "out/composition.png", true);
  ASSERT_TRUE(qln_test::point_at(j.input, j.Canvas()));
  j.input.Key("F2");
  ASSERT_TRUE(qln_test::pump_until([&] { return w.IsOutputView(); }));
  ASSERT_TRUE(fs::exists(gCaptureCommons->of_direfn));
  j.Shot("composer_after_save_as_image_x11.png");

  const QRect tab = w.MainTabs()->tabRect(0);
  ASSERT_TRUE(qln_test::point_at(j.input, *w.MainTabs(), w.MainTabs()->mapToGlobal(tab.center())));
  j.input.Click();
  ASSERT_TRUE(qln_test::pump_until([&] { return !w.IsOutputView(); })) << "the tab left the output view";
  EXPECT_EQ(w.MainTabs()->currentIndex(), 0);
  ASSERT_TRUE(j.Settle());
  ASSERT_TRUE(j.ClickMode("Rectangle Tool"));
  ASSERT_TRUE(qln_test::pump_until([&] { return j.Canvas().Mode() == CM_RECTANGLE; })) << j.Canvas().Mode();
  const rCapEntry& image = *gCapture->FirstEntry();
  const double x = image.offs_x, y = image.offs_y;
  j.Drag(j.Screen(x + 60, y + 50), j.Screen(x + 200, y + 150));
  ASSERT_EQ(gCapture->Count(), 2);
  const rCapEntry& drawn = *gCapture->LastEntry();
  ASSERT_EQ(drawn.kind, CAP_TOOL_RECT);
  EXPECT_NEAR(drawn.offs_x - image.offs_x, 60, 1.5);
  EXPECT_NEAR(drawn.offs_y - image.offs_y, 50, 1.5);
  EXPECT_NEAR(drawn.dims_dx, 140, 1.5);
  EXPECT_NEAR(drawn.dims_dy, 100, 1.5);
  ASSERT_TRUE(j.Settle());
  j.Canvas().Select(nullptr, nullptr);
  j.Shot("composer_drawn_after_save_as_image_x11.png");
}

}  // namespace
