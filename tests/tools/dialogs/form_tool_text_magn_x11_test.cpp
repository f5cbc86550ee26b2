// The text and magnifier tool settings dialogs on a real display: every page of each is
// saved as a screenshot for a person to look at (tools_text_<page>_x11.png and
// tools_magn_<page>_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder); in the
// magnifier dialog Tab moves the focus, Enter presses nothing and Escape cancels.
#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/support/zef_test_image.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/form_tool_magn.h"
#include "tools/dialogs/form_tool_text.h"

using namespace qln_test;

// Visits every page of the text dialog and saves a picture of each. The only automatic check is
// that a picture came out; how it looks is for a person to judge.
TEST(OnX11, TextToolDialogPages) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  register_color_icons();
  // The global list is set aside by hand here, as there is no fixture to do it.
  std::unique_ptr<cProfiles> kept = std::move(gTextProfiles);
  gTextProfiles = std::make_unique<cProfiles>();
  gTextProfiles->Append("<Default>", rTTextAttr::Create());
  gTextProfiles->Append("<Last>", rTTextAttr::Create());
  rCaptureCommons settings;
  cPoolWebSafe web_safe;
  auto object = rTTextAttr::Create();
  // A star with numbering switched on takes the place of the defaults in the pictures.
  object->shp_kind = SHAPE_KIND_STAR;
  object->numbering.num_using = true;
  auto tool = rTTextAttr::Create();
  {
    rToolTextOptions options =
        text_tool_for_object(nullptr, 60, 40, object.get(), tool.get(), "Look|here", "3", &web_safe);
    options.settings = &settings;
    TFormToolText dialog(options);
    dialog.show();
    dialog.activateWindow();
    // Showing and activating a window on X11 completes only when the window system answers, so the
    // test waits for both instead of assuming them.
    ASSERT_TRUE(pump_until([&] { return dialog.isVisible() && dialog.isActiveWindow(); }));
    // Indexed by page number, so the order must follow eToolTextPage; a wrong order would save
    // pages under each other's names.
    const char* names[TOOLTEXT_PAGES] = {"text",           "text_shadow",     "form",
                                         "form_shadow",    "numbering_type",  "numbering_shape",
                                         "numbering_text_shadow", "numbering_shape_shadow"};
    for (int32_t p = 0; p < TOOLTEXT_PAGES; ++p) {
      dialog.ShowPage(eToolTextPage(p));
      // Gives the new page time to be laid out and painted before it is captured.
      pump(250);
      EXPECT_FALSE(save_window_shot(dialog, std::string("tools_text_") + names[p] + "_x11.png").isNull());
    }
    dialog.Cancel();
  }
  // The inner block has ended by now, so the dialog is gone before its profile list is replaced.
  gTextProfiles = std::move(kept);
}

// Takes the page pictures and then drives the dialog with real key presses sent through the
// display, so the window's focus handling is tested too and not only the widgets.
TEST(OnX11, MagnifierDialogPagesAndKeys) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  register_color_icons();
  std::unique_ptr<cProfiles> kept = std::move(gMagnifierProfiles);
  gMagnifierProfiles = std::make_unique<cProfiles>();
  gMagnifierProfiles->Append("<Default>", rTMagnAttr::Create());
  gMagnifierProfiles->Append("<Last>", rTMagnAttr::Create());
  gMagnifierProfiles->Append("Strong", rTMagnAttr::Create());
  rCaptureCommons settings;
  cPoolWebSafe web_safe;
  auto object = rTMagnAttr::Create();
  object->mag_factr = 3;
  auto tool = rTMagnAttr::Create();
  // A picture of coloured bands for the lens to enlarge.
  zef_test::BitmapPtr picture = zef_test::bitmap_of(360, 240, bmf_32BGRA, [](int32_t x, int32_t y) {
    // Squares of 12 pixels alternate between two colours, and the shift binds before the exclusive
    // or, so the low five bits of x alter the red byte only. At (0, 0) the pixel is 0xFFF0D080; at
    // (13, 0) it is 0x3060C0 with 0x0D mixed into red, giving 0xFF3D60C0.
    return 0xFF000000u | (((x / 12 + y / 12) % 2 ? 0x3060C0u : 0xF0D080u) ^ uint32_t(x & 0x1F) << 16);
  });
  {
    rToolMagnOptions options =
        magnifier_for_object(nullptr, 60, 40, picture.get(), object.get(), tool.get(), &web_safe);
    options.settings = &settings;
    TFormToolMagn dialog(options);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(pump_until([&] { return dialog.isVisible() && dialog.isActiveWindow(); }));
    const char* names[TOOLMAGN_PAGES] = {"effect", "shadow"};
    for (int32_t p = 0; p < TOOLMAGN_PAGES; ++p) {
      dialog.ShowPage(eToolMagnPage(p));
      pump(250);
      EXPECT_FALSE(save_window_shot(dialog, std::string("tools_magn_") + names[p] + "_x11.png").isNull());
    }
    dialog.ShowPage(TOOLMAGN_EFFECT);
    // The Tab presses need a known starting point, and the check below compares with this same
    // box.
    dialog.ProfileBox()->setFocus();
    for (int32_t i = 0; i < 4; ++i) input.Key("Tab");
    pump(150);
    EXPECT_NE(dialog.focusWidget(), dialog.ProfileBox());
    save_window_shot(dialog, "tools_magn_focus_x11.png");
    input.Key("Return");
    pump(200);
    // Return must not close the dialog from where the focus is now; if it did, the Escape below
    // would have nothing left to cancel.
    EXPECT_TRUE(dialog.isVisible());
    input.Key("Escape");
    ASSERT_TRUE(pump_until([&] { return !dialog.isVisible(); }));
    // Zero is QDialog::Rejected, so the dialog was cancelled and not applied.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_DOUBLE_EQ(object->mag_factr, 3);
  }
  gMagnifierProfiles = std::move(kept);
}
