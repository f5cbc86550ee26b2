// The shadow dialog on a real display in its three openings (an image, the default image
// shadow with its sample picture, a magnifier), and a validated edit under a decimal-comma
// locale, saved as screenshots for a person to look at (tools_shadow_<opening>_x11.png,
// tools_validate_edit_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder); Escape
// cancels.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_commons_ui.h"
#include "support/zef_test_image.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/common/com_validate_edit.h"
#include "tools/dialogs/form_set_shadow.h"

using namespace qln_test;

TEST(OnX11, ShadowDialogInItsThreeOpenings) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  register_color_icons();
  embedded_files_register();  // the default shadow's sample picture and the heading's tools
  std::unique_ptr<cProfiles> kept = std::move(gShadowProfiles);
  gShadowProfiles = std::make_unique<cProfiles>();
  gShadowProfiles->Append("<Default>", rShadowAttr::Create());
  gShadowProfiles->Append("<Last>", rShadowAttr::Create());
  gShadowProfiles->Append("Soft grey", rShadowAttr::Create());

  rCaptureCommons settings;
  settings.tool_shape = rTShapeAttr::Create();
  cPoolWebSafe web_safe;
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  shadow->shd_ofset = 8;
  shadow->shd_radix = 6;
  auto fallback = rShadowAttr::Create();
  // A picture larger than the preview: a blue frame round a light body.
  zef_test::BitmapPtr image = zef_test::bitmap_of(640, 400, bmf_32BGRA, [](int32_t x, int32_t y) {
    return (x < 12 || y < 12 || x >= 628 || y >= 388) ? 0xFF2050C0u : 0xFFF0F0E0u;
  });
  struct rCase {
    const char* name;
    rSetShadowOptions options;
  };
  const rCase cases[] = {
      {"image", set_shadow_for_image(nullptr, 60, 40, shadow.get(), fallback.get(), image.get(), &web_safe)},
      {"default", set_shadow_for_default(nullptr, 60, 40, shadow.get(), &web_safe)},
      {"magnifier", set_shadow_for_magnifier(nullptr, 60, 40, shadow.get(), fallback.get(), &web_safe)},
  };
  for (const rCase& c : cases) {
    rSetShadowOptions options = c.options;
    options.settings = &settings;
    TFormSetShadow dialog(options);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(pump_until([&] { return dialog.isVisible() && dialog.isActiveWindow(); })) << c.name;
    pump(250);
    const QImage shot = save_window_shot(dialog, std::string("tools_shadow_") + c.name + "_x11.png");
    EXPECT_FALSE(shot.isNull()) << c.name;
    input.Key("Escape");
    EXPECT_TRUE(pump_until([&] { return !dialog.isVisible(); })) << c.name;
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
  }
  EXPECT_DOUBLE_EQ(shadow->shd_ofset, 8);
  gShadowProfiles = std::move(kept);
}

TEST(OnX11, ValidatedEditUnderADecimalCommaLocale) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  const QLocale kept;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* label = new QLabel(QString("Aspect (%1): %2").arg(QLocale().name()).arg(QLocale().toString(1.5, 'f', 2)));
  column->addWidget(label);
  auto* edit = new TValidateEdit;
  edit->SetValEditTyp(VALEDIT_DOUBLE);
  edit->SetRange(0.01, 10);
  edit->SetValidateMessage(false);
  edit->SetDouble(1.5);
  column->addWidget(edit);
  auto* other = new QLineEdit;
  column->addWidget(other);
  window.resize(260, 110);
  window.move(60, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(pump_until([&] { return window.isActiveWindow(); }));
  input.MoveOver(edit);
  input.Click();
  ASSERT_TRUE(pump_until([&] { return edit->Edit()->hasFocus(); }));
  // Typed at the end: a comma and a letter are dropped, the point was already there.
  edit->Edit()->end(false);
  for (const char* key : {"2", "comma", "x"}) input.Key(key);
  pump(150);
  EXPECT_EQ(edit->Text(), "1.502");
  const QImage shot = save_window_shot(window, "tools_validate_edit_x11.png");
  EXPECT_FALSE(shot.isNull());
  EXPECT_DOUBLE_EQ(edit->AsDouble(), 1.502);
  QLocale::setDefault(kept);
}
