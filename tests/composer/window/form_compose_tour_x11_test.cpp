// The composer's windows toured on a real display as a user meets them, for a person to look
// at (composer_tour_<window>_*.png and _sheet.png in ZEF_SCREENSHOT_DIR): at first show, after
// Tab and Tab Tab, with the pointer over the first button, after Return and, opened again,
// after Escape: "Capture Key Settings" with no key active, "Margin Settings" with the aspect
// off and the other option windows, "On Capture Settings" and the composer itself; and the
// composer with each menu opened by Alt and its letter and by F10
// (composer_menu_<how>.png).
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_scene_resize.h"
#include "composer/options/com_scene_watermark.h"
#include "composer/options/form_background.h"
#include "composer/options/form_border.h"
#include "composer/options/form_margin.h"
#include "composer/options/form_on_capture.h"
#include "composer/options/form_reflection.h"
#include "composer/options/form_resize.h"
#include "composer/options/form_watermark.h"
#include "composer/window/form_key_opt.h"
#include "tests/composer/options/com_quiet_composer.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_menus.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

TEST(OnX11, TheComposersWindowsTouredByKeyboardAndPointer) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  rComposeScreen screen;
  screen.SetUp();

  // The option windows, beside no composer.
  cQuietComposer composer;
  const rSceneEdit edit{*gCaptureCommons, composer};
  rComposition& scene = *gCaptureCommons->composition;
  scene.mg_aspuse = false;
  const struct {
    const char* name;
    std::function<TOptionWindow*()> make;
  } options[] = {
      {"composer_tour_margin", [&] { return new TFormMargin(60, 60, edit); }},
      {"composer_tour_border", [&] { return new TFormBorder(60, 60, edit); }},
      {"composer_tour_reflection", [&] { return new TFormReflection(60, 60, edit); }},
      {"composer_tour_background", [&] { return new TFormBackground(60, 60, edit); }},
      {"composer_tour_watermark", [&] { return new TFormWatermark(60, 60, edit, composer); }},
      {"composer_tour_resize", [&] { return new TFormResize(60, 60, edit, &composer); }},
  };
  for (const auto& o : options) {
    SCOPED_TRACE(o.name);
    tour_modeless<TOptionWindow>(input, o.name, [&] {
      TOptionWindow* w = o.make();
      w->show();
      return w;
    }, [](QWidget& shown) { return leftmost_button(shown); });
  }

  // "Capture Key Settings" with no key active.
  gCaptureCommons->act = false;
  rCaptureCalls calls;
  calls.register_capture_key = [](const rHotKeySpec&) { return false; };
  calls.unregister_capture_key = [] { return true; };
  calls.message_box = [](const rMessageBoxOptions&) { return 1; };
  tour_modal<TFormKeyOpt>(input, "composer_tour_capture_key", [&] {
    TFormKeyOpt dialog(calls, 80, 80);
    dialog.exec();
  }, [](QWidget& shown) { return leftmost_button(shown); });

  // "On Capture Settings".
  tour_modal<TFormOnCapture>(input, "composer_tour_on_capture", [&] {
    TFormOnCapture dialog(nullptr, QPoint(60, 60), rOnCaptureCalls{});
    dialog.exec();
  }, [](QWidget& shown) { return leftmost_button(shown); });

  // The composer, and its menus by Alt and a letter, and by F10.
  TFormCompose& w = screen.Open();
  w.setGeometry(40, 40, cnComposeWidth, cnComposeHeight);
  ASSERT_TRUE(window_tour(input, w, leftmost_button(w), "composer_tour_composer"));
  const struct {
    const char* letter;
    const char* shot;
  } menus[] = {{"f", "alt_f"}, {"n", "alt_n"}, {"k", "alt_k"}, {"c", "alt_c"}, {"h", "alt_h"}, {nullptr, "f10"}};
  for (const auto& m : menus) {
    SCOPED_TRACE(m.shot);
    w.activateWindow();
    pump_until([&] { return w.isActiveWindow(); }, 2000);
    if (m.letter) {
      input.Chord({"Alt_L", m.letter});
    } else {
      input.Key("F10");
    }
    ASSERT_TRUE(pump_until([] { return open_menu() != nullptr; }, 3000));
    QMenu* menu = open_menu();
    pump_shot(w.frameGeometry().united(menu->geometry()).adjusted(-10, -10, 10, 10),
              std::string("composer_menu_") + m.shot + ".png");
    input.Key("Escape");
    pump_until([] { return open_menu() == nullptr; }, 2000);
    input.Key("Escape");  // the bar out of its keyboard mode
  }
  // Escape never closes the composer (it changes the tool).
  EXPECT_FALSE(window_tour_escape(input, w, "composer_tour_composer"));
  window_tour_sheet("composer_tour_composer");
  screen.TearDown();
}
