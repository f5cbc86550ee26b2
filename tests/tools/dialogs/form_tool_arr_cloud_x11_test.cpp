// The annotation tool settings dialog on a real display: every page, an open colour pop-up
// and the focus after Tab are saved as screenshots for a person to look at
// (tools_arrcloud_<page>_x11.png, tools_arrcloud_colors_x11.png, tools_arrcloud_focus_x11.png
// in ZEF_SCREENSHOT_DIR, else the temporary folder); the pointer opens the pop-up, the keys
// move the focus, Enter presses nothing and Escape cancels.
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/form_tool_arr_cloud.h"
#include "tools/kit/com_color_popup.h"

using namespace qln_test;

TEST(OnX11, ArrowCloudDialogPagesAndColourPopup) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  register_color_icons();
  std::unique_ptr<cProfiles> kept = std::move(gAnnotationProfiles);
  gAnnotationProfiles = std::make_unique<cProfiles>();
  gAnnotationProfiles->Append("<Default>", rTAnnotAttr::Create());
  gAnnotationProfiles->Append("<Last>", rTAnnotAttr::Create());
  gAnnotationProfiles->Append("Red callouts", rTAnnotAttr::Create());

  rCaptureCommons settings;
  cPoolWebSafe web_safe;
  auto object = rTAnnotAttr::Create();
  object->cll_kind = CALLOUT_TALK;
  object->numbering.num_using = true;
  auto tool = rTAnnotAttr::Create();
  {
    TFormToolArrCloud dialog({.x = 60,
                              .y = 40,
                              .record = object.get(),
                              .current_tool = tool.get(),
                              .caption = "Arrow Cloud Object Properties",
                              .sample_text = "Look here",
                              .sample_number = "3",
                              .web_safe = &web_safe,
                              .settings = &settings});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(pump_until([&] { return dialog.isVisible() && dialog.isActiveWindow(); }));
    const char* names[ARRCLOUD_PAGES] = {"text", "text_shadow", "form", "line", "form_shadow", "line_shadow",
                                         "numbering_type", "numbering_shape", "numbering_text_shadow",
                                         "numbering_shape_shadow"};
    for (int32_t p = 0; p < ARRCLOUD_PAGES; ++p) {
      dialog.ShowPage(eArrCloudPage(p));
      pump(250);
      const QImage shot = save_window_shot(dialog, std::string("tools_arrcloud_") + names[p] + "_x11.png");
      EXPECT_FALSE(shot.isNull());
    }

    // The pointer opens the text colour's pop-up with the web-safe palette.
    settings.use_webc = true;
    dialog.ShowPage(ARRCLOUD_TEXT);
    pump(100);
    input.MoveOver(dialog.TextColor());
    input.Click();
    QMenu* menu = dialog.ColorPopup().Menu();
    ASSERT_TRUE(pump_until([&] { return menu->isVisible(); }));
    pump(250);
    {
      const QImage screen = grab_screen();
      const QRect area = dialog.frameGeometry().united(menu->geometry()).adjusted(-10, -10, 10, 10);
      screen.copy(area).save(screenshot_path("tools_arrcloud_colors_x11.png"));
    }
    EXPECT_EQ(dialog.ColorPopup().PaletteColumns(), 12);
    input.Key("Escape");  // closes the pop-up, not the dialog
    ASSERT_TRUE(pump_until([&] { return !menu->isVisible(); }));
    pump(100);
    EXPECT_TRUE(dialog.isVisible());

    // Tab moves the focus; Enter in the profile box presses nothing; Escape cancels.
    dialog.ProfileBox()->setFocus();
    for (int32_t i = 0; i < 3; ++i) input.Key("Tab");
    pump(150);
    EXPECT_NE(dialog.focusWidget(), dialog.ProfileBox());
    save_window_shot(dialog, "tools_arrcloud_focus_x11.png");
    dialog.ProfileBox()->setFocus();
    pump(50);
    input.Key("Return");
    pump(200);
    EXPECT_TRUE(dialog.isVisible());
    input.Key("Escape");
    ASSERT_TRUE(pump_until([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), 0);
  }
  gAnnotationProfiles = std::move(kept);
}
