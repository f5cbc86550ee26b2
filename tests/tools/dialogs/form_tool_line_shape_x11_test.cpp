// The line and shape tool settings dialogs on a real display: each tab and the colour
// pop-up opened by a mouse click are saved as screenshots for a person to look at
// (tools_line_<what>_x11.png and tools_shape_<what>_x11.png in ZEF_SCREENSHOT_DIR, else the
// temporary folder). Escape closes the pop-up alone, Enter presses nothing, a second
// Escape cancels the line dialog and a click on "Apply" ends the shape dialog.
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_color_button.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/form_tool_line.h"
#include "tools/dialogs/form_tool_shape.h"
#include "tools/kit/com_color_popup.h"

using namespace qln_test;

namespace {

// The dialog and its open pop-up in one picture.
void save_with_popup(const QWidget& dialog, const QMenu& menu, const std::string& name) {
  // The pop-up is a window of its own and may reach past the dialog's frame, so the picture is cut
  // from the whole screen. The area is the smallest rectangle holding both windows, widened by 10
  // pixels on each side: a union from (60, 40) starts the cut at (50, 30).
  const QRect area = dialog.frameGeometry().united(menu.geometry()).adjusted(-10, -10, 10, 10);
  const QString path = screenshot_path(name);
  grab_screen().copy(area).save(path);
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
}

// Saves each tab, then opens the colour pop-up of the button with the mouse, saves it and
// closes it with Escape.
void shoot_dialog(TFormToolFigure& dialog, cX11Input& input, TQLNColorButton* color, const std::string& prefix,
                  const char* const pages[FIGURE_PAGES]) {
  // pages[p] names the shot of tab p, so the caller must list its names in tab order.
  for (int32_t p = 0; p < FIGURE_PAGES; ++p) {
    dialog.Tabs()->setCurrentIndex(p);
    pump(250);
    EXPECT_FALSE(save_window_shot(dialog, prefix + pages[p] + "_x11.png").isNull());
  }
  // The loop ends on the last tab, and the pointer can only hit the colour button while its own
  // page is showing.
  dialog.Tabs()->setCurrentIndex(FIGURE_OWN_PAGE);
  pump(150);
  input.MoveOver(color);
  input.Click();
  QMenu& menu = *dialog.ColorPopup().Menu();
  // A failed ASSERT leaves only this helper; the calling test still runs on with its next line.
  ASSERT_TRUE(pump_until([&] { return menu.isVisible(); }));
  pump(250);
  save_with_popup(dialog, menu, prefix + "color_popup_x11.png");
  input.Key("Escape");
  ASSERT_TRUE(pump_until([&] { return !menu.isVisible(); }));
  pump(100);
  // Checked after a short wait, so an Escape that also reached the dialog would have had time to
  // close it.
  EXPECT_TRUE(dialog.isVisible());
}

}  // namespace

TEST(OnX11, LineToolDialogTabsPopupAndKeys) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  register_color_icons();
  // The global profile list is set aside, and the test fills its own, so the dialog doesn't depend
  // on profiles left by other tests.
  std::unique_ptr<cProfiles> kept = std::move(gLineProfiles);
  gLineProfiles = std::make_unique<cProfiles>();
  gLineProfiles->Append("<Default>", rTLineAttr::Create());
  gLineProfiles->Append("<Last>", rTLineAttr::Create());
  gLineProfiles->Append("Thick Arrow", rTLineAttr::Create());
  rCaptureCommons settings;
  cPoolWebSafe web_safe;
  auto object = rTLineAttr::Create();
  object->pen_width = 4;
  object->pen_toarr = true;
  // The shadow record has to exist before its fields are written.
  object->shadow = rShadowAttr::Create();
  object->shadow->shd_using = true;
  auto tool = rTLineAttr::Create();
  {
    // The options carry plain pointers to object, tool, web_safe and later settings. All are
    // declared outside this block, so the dialog is destroyed before them and before the profile
    // list is put back.
    rToolLineOptions options = line_for_object(nullptr, 60, 40, object.get(), tool.get(), &web_safe);
    options.frame.settings = &settings;
    TFormToolLine dialog(options);
    ASSERT_TRUE(show_for_input(input, dialog, dialog));
    const char* pages[FIGURE_PAGES] = {"line", "shadow"};
    shoot_dialog(dialog, input, dialog.LineColor(), "tools_line_", pages);
    dialog.activateWindow();
    dialog.ProfileBox()->setFocus();
    for (int32_t i = 0; i < 3; ++i) input.Key("Tab");
    pump(150);
    EXPECT_NE(dialog.focusWidget(), dialog.ProfileBox());
    save_window_shot(dialog, "tools_line_focus_x11.png");
    // The focus is still where the three Tabs left it, not in the profile box, so Return is tried
    // on that control.
    input.Key("Return");
    pump(200);
    EXPECT_TRUE(dialog.isVisible());
    input.Key("Escape");
    ASSERT_TRUE(pump_until([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // No field was edited, so this shows that walking the tabs and cancelling leave the object's
    // width at 4.
    EXPECT_DOUBLE_EQ(object->pen_width, 4);
  }
  gLineProfiles = std::move(kept);
}

TEST(OnX11, ShapeToolDialogTabsPopupAndApply) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  register_color_icons();
  std::unique_ptr<cProfiles> kept = std::move(gShapeProfiles);
  gShapeProfiles = std::make_unique<cProfiles>();
  gShapeProfiles->Append("<Default>", rTShapeAttr::Create());
  gShapeProfiles->Append("<Last>", rTShapeAttr::Create());
  rCaptureCommons settings;
  cPoolWebSafe web_safe;
  auto tool = rTShapeAttr::Create();
  // Starts as a star so that the polygon expected at the end can only come from the choice made in
  // the dialog.
  tool->shp_kind = SHAPE_KIND_STAR;
  tool->shp_usebo = true;
  tool->shp_borsz = 3;
  tool->shp_bgclr = 0xC0FFB000;
  tool->shadow = rShadowAttr::Create();
  tool->shadow->shd_using = true;
  tool->shadow->shd_type = 3;
  {
    // No separate object is passed here: the current tool is itself the record that Apply changes.
    rToolShapeOptions options = shape_for_current_tool(nullptr, 60, 40, tool.get(), &web_safe);
    options.frame.settings = &settings;
    TFormToolShape dialog(options);
    ASSERT_TRUE(show_for_input(input, dialog, dialog));
    const char* pages[FIGURE_PAGES] = {"form", "shadow"};
    shoot_dialog(dialog, input, dialog.Background(), "tools_shape_", pages);
    // Entry 4 of the list, counted from 0, is the polygon; the last check relies on that order.
    dialog.ShapeList()->setCurrentIndex(4);
    pump(100);
    input.MoveOver(dialog.ApplyButton());
    input.Click();
    ASSERT_TRUE(pump_until([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read while the dialog still exists, so the new shape must be in the tool once Apply has
    // hidden the window, not only after destruction.
    EXPECT_EQ(tool->shp_kind, SHAPE_KIND_POLYGON);
  }
  gShapeProfiles = std::move(kept);
}
