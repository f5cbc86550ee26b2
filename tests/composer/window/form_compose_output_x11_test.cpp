// The "Save As Image" panel on a real display: its file tab for each name kind, then its
// incremental and format tabs. The screenshots (output_panel_incr_x11.png,
// output_panel_direct_x11.png, output_panel_auto_x11.png, output_panel_incremental_x11.png,
// output_panel_format_x11.png) are for a person to look at.
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

namespace {

using rOutputPanelScreen = rComposeScreen;

void settle_panel() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

TEST(OnX11, SaveAsImagePanelForEachKind) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rOutputPanelScreen screen;
  screen.SetUp();
  rCaptureCommons& c = *gCaptureCommons;
  c.doc_title = "Mail: Inbox - a rather long window title";
  c.of_direfn = "/home/user/Pictures/composition-for-the-report.png";
  c.inc_sfuse = true;
  c.inc_sufix = "_draft";
  c.inc_dtuse = true;
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1200, 900);
  w.SelectPanel(PANEL_OUTPUT);
  // Wide enough for a whole page, as a user drags it; narrower, the pages scroll sideways.
  w.resizeDocks({w.Panel(PANEL_OUTPUT)}, {260}, Qt::Horizontal);
  // Active, so that the focused name field shows its focus.
  qln_test::cX11Input input;
  auto* name = w.findChild<QLineEdit*>("OutFN");
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(qln_test::show_for_input(input, w, *name));
  struct rShot {
    uint8_t kind;
    uint8_t format;
    const char* file;
  } const shots[] = {{FILE_NAME_INCR, OUTPUT_PNG, "output_panel_incr_x11.png"},
                     {FILE_NAME_DIRECT, OUTPUT_JPG, "output_panel_direct_x11.png"},
                     {FILE_NAME_AUTO, OUTPUT_GIF, "output_panel_auto_x11.png"}};
  for (const rShot& s : shots) {
    c.of_fnkind = s.kind;
    c.of_format = s.format;
    w.SyncControls();
    w.OutputTabs()->setCurrentIndex(0);
    name->setFocus();
    settle_panel();
    EXPECT_EQ(gCaptureCommons->out_fname, name->text().toStdString());
    w.Panel(PANEL_OUTPUT)->grab().save(qln_test::screenshot_path(s.file));
  }
  w.OutputTabs()->setCurrentIndex(1);
  settle_panel();
  w.Panel(PANEL_OUTPUT)->grab().save(qln_test::screenshot_path("output_panel_incremental_x11.png"));
  w.OutputTabs()->setCurrentIndex(2);
  settle_panel();
  w.Panel(PANEL_OUTPUT)->grab().save(qln_test::screenshot_path("output_panel_format_x11.png"));
  screen.TearDown();
}

}  // namespace
