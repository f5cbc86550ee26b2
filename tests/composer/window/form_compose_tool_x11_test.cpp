// The "Tool" page on a real display with the colour page of a line tool's colour open
// (tool_page_color_x11.png), for a person to look at: the heading, the attribute tree with
// its check column, the colour page, the preview and the buttons; then the panel with the
// value, text and zoom pages (tool_panel_value_x11.png, tool_panel_text_x11.png,
// tool_panel_zoom_x11.png).
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QDockWidget>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "controls/widgets/qln_color_button.h"
#include "tests/controls/qln_test_windows.h"
#include "tools/editors/edit_attr_color.h"
#include "tools/editors/edit_attr_text.h"
#include "tools/editors/edit_attr_value.h"
#include "views/com_tool_attrs.h"

namespace {

struct rToolPageScreen : ComposeWindow {
  void TestBody() override {}
  using ComposeWindow::SetUp;
  using ComposeWindow::TearDown;
  using ComposeWindow::Open;
};

TEST(OnX11, ToolPageWithAnOpenColourPage) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rToolPageScreen screen;
  screen.SetUp();
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1000, 760);
  w.SelectPanel(PANEL_INFO);
  w.UseCanvasMode(CM_CALLOUT);
  int32_t row = 0, color = -1;
  for (rToolAttr* a = w.Canvas()->ToolAttrs()->FirstAttr(); a; a = w.Canvas()->ToolAttrs()->NextAttr(a), ++row)
    if (a->mKind == ATTR_COLOR && color < 0) color = row;
  ASSERT_GE(color, 0);
  w.ToolTree()->setCurrentIndex(w.ToolTree()->model()->index(color, 1));
  ASSERT_NE(dynamic_cast<TEditAttrColor*>(w.ToolEditor()), nullptr);
  EXPECT_EQ(w.EditingTabs()->currentIndex(), 2);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  w.grab().save(qln_test::screenshot_path("tool_page_color_x11.png"));
  w.Panel(PANEL_INFO)->grab().save(qln_test::screenshot_path("tool_page_panel_x11.png"));
  EXPECT_TRUE(w.ToolEditor()->isVisible());
  // The mixer shows the attribute's colour once the page is up.
  auto* page = static_cast<TEditAttrColor*>(w.ToolEditor());
  EXPECT_EQ(page->MixerButton()->ButtonColor(), page->AttrColor());
  for (rCanvasToolRow& r : gCanvasTools) r.tool_source.clear();
  screen.TearDown();
}

TEST(OnX11, ToolPanelWithTheValueTextAndZoomPages) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rToolPageScreen screen;
  screen.SetUp();
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1000, 760);
  w.SelectPanel(PANEL_INFO);
  struct rCase {
    int32_t mode;
    uint8_t kind;
    const char* shot;
  };
  const rCase cases[] = {{CM_CALLOUT, ATTR_PENWIDTH, "tool_panel_value_x11.png"},
                         {CM_CALLOUT, ATTR_CO_TEXT, "tool_panel_text_x11.png"},
                         {CM_MAGNIFIER, ATTR_MG_ZOOM, "tool_panel_zoom_x11.png"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.shot);
    w.UseCanvasMode(c.mode);
    int32_t row = 0, found = -1;
    for (rToolAttr* a = w.Canvas()->ToolAttrs()->FirstAttr(); a; a = w.Canvas()->ToolAttrs()->NextAttr(a), ++row)
      if (a->mKind == c.kind && found < 0) found = row;
    ASSERT_GE(found, 0);
    w.ToolTree()->setCurrentIndex(w.ToolTree()->model()->index(found, 1));
    ASSERT_NE(w.ToolEditor(), nullptr);
    // The text page loads a moment after it shows.
    QElapsedTimer waited;
    waited.start();
    auto* text = dynamic_cast<TEditAttrText*>(w.ToolEditor());
    while (text && text->Memo()->toPlainText().isEmpty() && waited.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(w.ToolEditor()->isVisible());
    w.Panel(PANEL_INFO)->grab().save(qln_test::screenshot_path(c.shot));
  }
  for (rCanvasToolRow& r : gCanvasTools) r.tool_source.clear();
  screen.TearDown();
}

}  // namespace
