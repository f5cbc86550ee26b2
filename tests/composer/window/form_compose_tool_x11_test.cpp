// The "Tool" page on a real display with the colour page of a line tool's colour open
// (tool_page_color_x11.png), for a person to look at: the heading, the attribute tree with
// its check column, the colour page, the preview and the buttons; then the panel with the
// value, text, zoom, gradient and font pages (tool_panel_value_x11.png, tool_panel_text_x11.png,
// tool_panel_zoom_x11.png, tool_panel_gradient_x11.png, tool_panel_font_x11.png, and
// tool_panel_font_bold_x11.png with a bold font).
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

struct rToolPageScreen : rComposeScreen {
  // The window at the corner with the "Tool" page's panel shown.
  TFormCompose& OpenPanel() {
    TFormCompose& w = Open();
    w.move(0, 0);
    w.resize(1000, 760);
    w.SelectPanel(PANEL_INFO);
    return w;
  }
  // Selects the first attribute of the kind in the mode's tool; false when it has none.
  static bool SelectAttr(TFormCompose& w, int32_t mode, uint8_t kind) {
    w.UseCanvasMode(mode);
    int32_t row = 0;
    for (rToolAttr* a = w.Canvas()->ToolAttrs()->FirstAttr(); a; a = w.Canvas()->ToolAttrs()->NextAttr(a), ++row)
      if (a->mKind == kind) {
        w.ToolTree()->setCurrentIndex(w.ToolTree()->model()->index(row, 1));
        return true;
      }
    return false;
  }
};

TEST(OnX11, ToolPageWithAnOpenColourPage) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rToolPageScreen screen;
  screen.SetUp();
  TFormCompose& w = screen.OpenPanel();
  ASSERT_TRUE(rToolPageScreen::SelectAttr(w, CM_CALLOUT, ATTR_COLOR));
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

TEST(OnX11, ToolPanelWithTheValueTextZoomGradientAndFontPages) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rToolPageScreen screen;
  screen.SetUp();
  TFormCompose& w = screen.OpenPanel();
  struct rCase {
    int32_t mode;
    uint8_t kind;
    const char* shot;
  };
  const rCase cases[] = {{CM_CALLOUT, ATTR_PENWIDTH, "tool_panel_value_x11.png"},
                         {CM_CALLOUT, ATTR_CO_TEXT, "tool_panel_text_x11.png"},
                         {CM_MAGNIFIER, ATTR_MG_ZOOM, "tool_panel_zoom_x11.png"},
                         {CM_SHAPE, ATTR_GRADIENT, "tool_panel_gradient_x11.png"},
                         {CM_CALLOUT, ATTR_FONT, "tool_panel_font_x11.png"},
                         {CM_TEXT, ATTR_FONT, "tool_panel_font_bold_x11.png"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.shot);
    ASSERT_TRUE(rToolPageScreen::SelectAttr(w, c.mode, c.kind));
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
