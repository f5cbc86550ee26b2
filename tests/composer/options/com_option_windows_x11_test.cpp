// The four scene option windows on a real display beside a stand-in for the composer: a
// click on a box, Up in the first spin, Tab, Enter (swallowed) and Escape (closes and frees
// the window). The screenshots (option_<kind>_x11.png and option_windows_screen_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/form_background.h"
#include "composer/options/form_border.h"
#include "composer/options/form_margin.h"
#include "composer/options/form_reflection.h"
#include "controls/widgets/qln_checkbox.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

// Counts the three kinds of request together, since this test asks only whether the clicks and
// keys led to any. Profile syncs are not counted.
class cQuietScene : public iSceneRequests {
public:
  int32_t requests = 0;
  void RequestRender(uint32_t, bool, int32_t) override { ++requests; }
  void RequestRelayout(bool, int32_t) override { ++requests; }
  void RequestBackgroundRender(uint32_t, bool, int32_t) override { ++requests; }
  void SyncSceneProfile(bool) override {}
};

// Clicks the box, presses Up in the focused first control, Tab, Enter; screenshot; Escape.
template <class T>
void use_window(cX11Input& input, QPointer<T>& slot, TQLNCheckBox* box, const std::function<bool()> clicked,
                const std::string& shot) {
  // Keys go to the active window, and the window manager activates it some time after it is shown.
  // Pressing them earlier could send them to the composer or to the window before.
  ASSERT_TRUE(pump_until([&] { return slot && slot->isVisible() && slot->isActiveWindow(); })) << shot;
  input.MoveOver(box);
  input.Click();
  // Waits on the stored setting and not on the box, so the click is known to have gone all the way
  // through to the record.
  ASSERT_TRUE(pump_until(clicked)) << shot;
  input.Key("Tab");
  input.Key("Return");
  // Gives a close set off by Enter time to happen, so the check below would notice it. The check
  // also comes before the window is used for the screenshot.
  pump(300);
  ASSERT_TRUE(slot) << shot << ": Enter closed the window";
  save_window_shot(*slot, shot);
  input.Key("Escape");
  // A null slot proves that the window was deleted; one that was merely hidden would keep it set.
  EXPECT_TRUE(pump_until([&] { return slot.isNull(); })) << shot << ": Escape did not close and free it";
}

}  // namespace

TEST(OnX11, SceneOptionWindowsBesideTheComposer) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  rCaptureCommons commons;
  cQuietScene scene;
  const rSceneEdit edit{commons, scene};
  // These settings make the controls clicked below usable. The ratio boxes need the fixed ratio
  // on, and the scale box needs an image and a fill mode that scales, here 2. The ratio starts at
  // 3, so clicking box 1 is a real change.
  commons.composition->df_border = true;
  commons.composition->mg_aspuse = true;
  commons.composition->mg_aspect = 3;
  commons.composition->bc_useimg = true;
  commons.composition->bc_useclr = false;
  commons.composition->bc_imgapp = 2;
  commons.composition->bc_imgfnm = "/home/user/Pictures/paper.png";

  QWidget composer;
  composer.setWindowTitle("Composer");
  composer.setGeometry(420, 60, 760, 620);
  auto* dock = new QLabel("left dock", &composer);
  dock->setGeometry(0, 0, 220, 620);
  composer.show();
  ASSERT_TRUE(pump_until([&] { return composer.isVisible(); }));
  // Taken after the composer is visible, since the point is in screen coordinates and depends on
  // where the composer stands.
  const QPoint at = option_window_point(dock);

  QPointer<TFormBorder> border;
  option_window_open<TFormBorder>(border, [&] { return new TFormBorder(at.x(), at.y(), edit); });
  use_window(input, border, border->bordRndUse, [&] { return commons.composition->bo_rnduse; },
             "option_border_x11.png");

  QPointer<TFormMargin> margin;
  option_window_open<TFormMargin>(margin, [&] { return new TFormMargin(at.x(), at.y(), edit); });
  use_window(input, margin, margin->margAR[1], [&] { return commons.composition->mg_aspect == 1; },
             "option_margin_x11.png");

  QPointer<TFormReflection> reflection;
  option_window_open<TFormReflection>(reflection, [&] { return new TFormReflection(at.x(), at.y(), edit); });
  ASSERT_TRUE(pump_until([&] { return reflection && reflection->isActiveWindow(); }));
  // Up goes to the first control, which has the focus when the window opens. The gap starts at 0
  // in a new record, so any value above 0 shows that the step arrived and was stored.
  input.Key("Up");
  ASSERT_TRUE(pump_until([&] { return commons.composition->df_rflgap > 0; }));
  save_window_shot(*reflection, "option_reflection_x11.png");
  input.Key("Escape");
  EXPECT_TRUE(pump_until([&] { return reflection.isNull(); }));

  QPointer<TFormBackground> background;
  option_window_open<TFormBackground>(background, [&] { return new TFormBackground(at.x(), at.y(), edit); });
  ASSERT_TRUE(pump_until([&] { return background && background->isActiveWindow(); }));
  input.MoveOver(background->backUseScal);
  input.Click();
  ASSERT_TRUE(pump_until([&] { return commons.composition->bc_iscuse; }));
  pump(300);
  // Window 0 stands for the whole screen, so this picture shows the option window in place beside
  // the composer. It has to be taken before use_window closes the background window with Escape.
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  screen.save(screenshot_path("option_windows_screen_x11.png"));
  use_window(input, background, background->backFillOnly, [&] { return commons.composition->bc_ibonly; },
             "option_background_x11.png");
  EXPECT_GT(scene.requests, 0);
  EXPECT_EQ(option_windows_open(OPTION_BACKGROUND), 0);
}
