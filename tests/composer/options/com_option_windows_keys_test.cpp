// The scene option windows from the keyboard: each starts on its first field and Tab goes
// round its controls that can act (never the heading, a label, a grey "Browse" or a control
// switched off, such as the ratios of "Margin Settings" with the aspect off); Return on a
// focused own button presses it, in a spin edit the typed value applies, in an edit
// nothing happens, and Escape closes.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_option_window.h"
#include "composer/options/com_scene_resize.h"
#include "composer/options/com_scene_watermark.h"
#include "composer/options/form_background.h"
#include "composer/options/form_border.h"
#include "composer/options/form_margin.h"
#include "composer/options/form_reflection.h"
#include "composer/options/form_resize.h"
#include "composer/options/form_watermark.h"
#include "controls/widgets/qln_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/options/com_quiet_composer.h"
#include "tests/controls/qln_test_focus.h"

using namespace qln_test;

namespace {

struct OptionWindowKeys : ::testing::Test {
  void SetUp() override { commons.composition = rComposition::Create(); }
  rComposition& c() { return *commons.composition; }

  rCaptureCommons commons;
  cQuietComposer composer;
  rSceneEdit edit{commons, composer};
};

}  // namespace

TEST_F(OptionWindowKeys, EachWindowStartsOnItsFirstFieldAndTabVisitsWhatCanAct) {
  const struct {
    const char* what;
    std::function<void(rComposition&)> setup;
    std::function<TOptionWindow*(OptionWindowKeys&)> make;
    std::vector<std::string> round;  // the first stops from the first focus, or all of them
  } cases[] = {
      {"border", nullptr, [](OptionWindowKeys& f) { return new TFormBorder(40, 40, f.edit); },
       {"QDoubleSpinBox", "colour Color", "check Use Rounded Corners (px)"}},
      {"margin with the aspect off", [](rComposition& s) { s.mg_aspuse = false; },
       [](OptionWindowKeys& f) { return new TFormMargin(40, 40, f.edit); },
       {"QDoubleSpinBox", "check Different Margin for Height (px)", "check Use fixed Aspect Ratio for Margin"}},
      {"margin with the aspect on", [](rComposition& s) { s.mg_aspuse = true; },
       [](OptionWindowKeys& f) { return new TFormMargin(40, 40, f.edit); },
       {"QDoubleSpinBox", "check Use fixed Aspect Ratio for Margin", "check 4:3 (1.33:1)", "check 3:2 (1.50:1)",
        "check 16:9 (1.78:1)", "check Custom"}},
      {"reflection", nullptr, [](OptionWindowKeys& f) { return new TFormReflection(40, 40, f.edit); },
       {"QDoubleSpinBox", "QDoubleSpinBox"}},
      {"background without an image: no grey Browse", [](rComposition& s) { s.bc_useimg = false; },
       [](OptionWindowKeys& f) { return new TFormBackground(40, 40, f.edit); },
       {"check Solid Color", "colour Color", "check Fill only area inside of Scene Border", "check Image"}},
      {"watermark", nullptr, [](OptionWindowKeys& f) { return new TFormWatermark(40, 40, f.edit, f.composer); },
       {"check Watermark over Capture Scene (May scale on Output)",
        "check Watermark over Output Image (Same size on Output)", "check Text", "check Image", "QLineEdit",
        "button Browse", "check Transparency", "check Scale (%)", "wmrk000L", "wmrk000C", "wmrk000R", "wmrk025L",
        "wmrk025C", "wmrk025R", "wmrk050L", "wmrk050C", "wmrk050R", "wmrk075L", "wmrk075C", "wmrk075R",
        "QDoubleSpinBox", "wmrk100L", "wmrk100C", "wmrk100R"}},
      {"resize", nullptr, [](OptionWindowKeys& f) { return new TFormResize(40, 40, f.edit, &f.composer); },
       {"QComboBox", "check Custom size", "check Scale (%)", "QComboBox", "check Render Outer Border (px)", "QComboBox",
        "check Render to Output size", "check Resize to Output size", "QComboBox",
        "check Apply changes in this dialog immediately when in Output Image preview mode", "check Predefined"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    commons.composition = rComposition::Create();
    if (c.setup) c.setup(this->c());
    QPointer<TOptionWindow> window = c.make(*this);
    window->show();
    const rTabRound round = tab_round(*window);
    ASSERT_FALSE(round.stops.empty());
    EXPECT_EQ(round.names, c.round) << joined(round.names);
    key_stroke(window->focusWidget(), Qt::Key_Escape);
    pump_until([&] { return window.isNull(); }, 1000);
    EXPECT_TRUE(window.isNull()) << "Escape closes and frees the window";
  }
}

// The window's key preview leaves Return to a focused own button, gives a spin edit the
// number typed and keeps an edit's Return from doing anything; keypad Enter alike.
TEST_F(OptionWindowKeys, ReturnPressesAFocusedButtonAppliesASpinAndDoesNothingInAnEdit) {
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
    QPointer<TFormWatermark> window = new TFormWatermark(40, 40, edit, composer);
    window->show();
    make_active(*window);
    int32_t pressed = 0;
    window->wmrkFont->OnClick = [&](TQLNButton*) { ++pressed; };
    window->wmrkFont->setFocus();
    key_stroke(window->wmrkFont, key);
    pump(120);
    EXPECT_EQ(pressed, 1) << "the focused own button";

    QDoubleSpinBox* spin = window->wmrkTransp->Edit();
    window->wmrkTransp->setEnabled(true);
    spin->setFocus();
    spin->findChild<QLineEdit*>()->setText("37");
    key_stroke(spin, key);
    EXPECT_EQ(c().wm_itrans, 37) << "the spin's value applies";

    QLineEdit* text = window->wmrkText;
    text->setEnabled(true);
    text->setFocus();
    key_stroke(text, key);
    pump(10);
    EXPECT_FALSE(window.isNull()) << "nothing in an edit";
    EXPECT_EQ(pressed, 1);
    window->close();
    pump_until([&] { return window.isNull(); }, 1000);
  }
}
