// The scene panel's "Resize" page offscreen: its controls store through the resize routines,
// the output size follows, nothing is rendered on the composition tab, the sides never both
// off, heading lines keep the size, the scaling method drives the filter list and sample,
// rs_larger keeps a smaller scene, and "Reset".
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "capture/settings/com_resize_preview.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/options/com_resize_filter_view.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "framework/raster/zef_bitmaps.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test_render.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tools/kit/com_color_popup.h"

namespace {

class ComposeResizePage : public ComposeWindow {
protected:
  void SetUp() override {
    ComposeWindow::SetUp();
    load_composition_profiles();
  }

public:
  // A click as the mouse gives it (the box calls its handler).
  void Click(const char* name) { Box(name)->SetChecked(!Box(name)->Checked()); }
  // A line chosen in a list as the user does.
  void Choose(const char* name, int32_t line) {
    QComboBox* list = Find<QComboBox>(name);
    list->setCurrentIndex(line);
    Q_EMIT list->activated(line);
  }
  // What the canvas holds queued (taken in, not yet due).
  uint8_t Queued() {
    window->Canvas()->ServeDeferred(std::chrono::steady_clock::now());
    return window->Canvas()->Updates().Flags();
  }
  std::pair<int32_t, int32_t> Output() {
    std::lock_guard hold(gCaptureLock);
    return {gCapture->output_dx, gCapture->output_dy};
  }
  void SetSceneSize(int32_t width, int32_t height) {
    std::lock_guard hold(gCaptureLock);
    gCapture->scene_dx = width;
    gCapture->scene_dy = height;
  }
};

TEST_F(ComposeResizePage, EditsOnTheCompositionTabStoreAndSizeButRenderNothing) {
  TFormCompose& w = Open();
  Scene().df_resize = true;
  w.SyncControls();
  SetSceneSize(1000, 500);
  Queued();
  struct rRow {
    const char* name;
    std::function<void()> act;
    std::pair<int32_t, int32_t> output;
  };
  const std::vector<rRow> rows = {
      {"Full Banner", [this] { Choose("reszPreset", 33); }, {468, 60}},
      {"scale mode", [this] { Click("reszScaleUse"); }, {1000, 500}},
      {"scale 50", [this] { Find<TSpinEditGauge>("reszScale")->SetValue(50); }, {500, 250}},
      {"custom width", [this] { Click("reszCustom"); }, {640, 320}},
      {"width 12000 held", [this] { Find<TSpinEditGauge>("reszCWidth")->SetValue(12000); }, {9999, 5000}},
      {"height too", [this] { Click("reszCHUse"); }, {9999, 480}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    EXPECT_EQ(Output(), row.output);
    EXPECT_EQ(Queued(), 0);
  }
  EXPECT_TRUE(Scene().rs_cstuse && !Scene().rs_scluse && !Scene().rs_preuse);
  EXPECT_EQ(Scene().rs_rscale, 50);
  EXPECT_EQ(Find<TSpinEditGauge>("reszCWidth")->Value(), 9999);
  // The profile box follows the settings: no stored profile has these.
  EXPECT_EQ(Find<QComboBox>("SceneProfiles")->currentText().toStdString(), "<Last>");
}

TEST_F(ComposeResizePage, ModesEnableTheirControlsAndTheSidesNeverBothGoOff) {
  TFormCompose& w = Open();
  w.SyncControls();
  Click("reszCustom");
  EXPECT_FALSE(Find<QComboBox>("reszPreset")->isEnabled());
  EXPECT_TRUE(Find<TSpinEditGauge>("reszCWidth")->isEnabled());
  EXPECT_FALSE(Find<TSpinEditGauge>("reszCHeight")->isEnabled());
  Click("reszCWUse");  // width off while the height is off: the height comes on
  EXPECT_FALSE(Scene().rs_cdxuse);
  EXPECT_TRUE(Scene().rs_cdyuse);
  EXPECT_TRUE(Box("reszCHUse")->Checked());
  EXPECT_TRUE(Find<TSpinEditGauge>("reszCHeight")->isEnabled());
  EXPECT_FALSE(Find<TSpinEditGauge>("reszCWidth")->isEnabled());
  Click("reszCHUse");  // and the reverse
  EXPECT_TRUE(Scene().rs_cdxuse);
  EXPECT_FALSE(Scene().rs_cdyuse);
  EXPECT_TRUE(Box("reszCWUse")->Checked());
  Click("reszPred");
  EXPECT_TRUE(Find<QComboBox>("reszPreset")->isEnabled());
  EXPECT_FALSE(Box("reszCWUse")->Enabled());
  EXPECT_TRUE(Box("reszPred")->Checked());
  EXPECT_FALSE(Box("reszCustom")->Checked());
}

TEST_F(ComposeResizePage, HeadingAndEmptyLinesKeepTheSizeAndItsLine) {
  TFormCompose& w = Open();
  w.SyncControls();
  QComboBox* list = Find<QComboBox>("reszPreset");
  ASSERT_EQ(list->count(), 41);
  EXPECT_EQ(list->itemText(3).toStdString(), "640 x 480  (4:3 VGA)");
  EXPECT_EQ(list->itemText(11).toStdString(), "1440 x 960  (3:2)");
  EXPECT_EQ(list->itemText(0).toStdString(), "80 x 60  (4:3)");
  for (int32_t line : {25, 24, 14}) {
    SCOPED_TRACE(line);
    Choose("reszPreset", line);
    EXPECT_EQ(Scene().rs_preddx, 640);
    EXPECT_EQ(Scene().rs_preddy, 480);
    EXPECT_EQ(list->currentIndex(), 3);
  }
  Choose("reszPreset", 33);
  EXPECT_EQ(Scene().rs_preddx, 468);
  EXPECT_EQ(Scene().rs_preddy, 60);
}

TEST_F(ComposeResizePage, RenderToOutputDisablesTheFilterAndTheSampleSaysNotUsed) {
  TFormCompose& w = Open();
  w.SyncControls();
  TResizeFilterView* sample = w.ResizeFilterView();
  ASSERT_NE(sample, nullptr);
  // A coloured pixel in the sample: the pattern is drawn, not the grey words.
  auto coloured = [sample] {
    cBitmap* bitmap = sample->Scene()->GetBitmap();
    if (!bitmap) return false;
    for (int32_t y = 2; y < bitmap->Height() - 2; ++y)
      for (int32_t x = 2; x < bitmap->Width() - 2; ++x) {
        const zef_test::rRGBA p = zef_test::pixel_at(*bitmap, x, y);
        if (p.r != p.g || p.g != p.b) return true;
      }
    return false;
  };
  EXPECT_TRUE(coloured());
  Click("reszRender");
  EXPECT_FALSE(Scene().rs_method);
  EXPECT_FALSE(Find<QComboBox>("reszFilter")->isEnabled());
  EXPECT_FALSE(Box("reszToOutput")->Checked());
  EXPECT_FALSE(coloured());
  Click("reszToOutput");
  EXPECT_TRUE(Scene().rs_method);
  EXPECT_TRUE(Find<QComboBox>("reszFilter")->isEnabled());
  Choose("reszFilter", 2);
  EXPECT_EQ(Scene().rs_filter, 3);  // "Hermite"
  EXPECT_TRUE(coloured());
}

TEST_F(ComposeResizePage, LargerKeepsASmallerSceneOnly) {
  TFormCompose& w = Open();
  Scene().df_resize = true;
  w.SyncControls();
  SetSceneSize(300, 200);
  Click("reszLarger");
  EXPECT_TRUE(Scene().rs_larger);
  EXPECT_EQ(Output(), (std::pair<int32_t, int32_t>{300, 200}));
  SetSceneSize(700, 200);
  Click("reszLarger"), Click("reszLarger");
  EXPECT_TRUE(Scene().rs_larger);
  EXPECT_EQ(Output(), (std::pair<int32_t, int32_t>{640, 480}));
}

TEST_F(ComposeResizePage, BorderColourAndResetGoBackToTheFreshValues) {
  TFormCompose& w = Open();
  w.SyncControls();
  Click("reszOutBUse");
  EXPECT_TRUE(Scene().rs_brduse);
  EXPECT_TRUE(Find<TSpinEditGauge>("reszOutBorder")->isEnabled());
  // The mixer from a right click: the outer border takes it, the scene border's own
  // button still edits its own colour through the same pop-up.
  uint32_t mixed = 0x8000FF00u;
  w.SceneColorPopup()->RunMixerWindow = [&mixed](uint32_t& color, bool, int32_t, int32_t) {
    color = mixed;
    return true;
  };
  TQLNColorButton* color = Find<TQLNColorButton>("reszOutBClr");
  const uint32_t border_before = Scene().bo_color;
  color->OnRClick(color);
  EXPECT_EQ(Scene().rs_brdclr, 0x8000FF00u);
  EXPECT_EQ(color->ButtonColor(), 0x8000FF00u);
  EXPECT_EQ(Scene().bo_color, border_before);
  mixed = 0xFF123456u;
  TQLNColorButton* border = Find<TQLNColorButton>("bordColor");
  border->OnRClick(border);
  EXPECT_EQ(Scene().bo_color, 0xFF123456u);
  EXPECT_EQ(Scene().rs_brdclr, 0x8000FF00u);
  Choose("reszAlignY", 0);
  Choose("reszAlignX", 2);
  EXPECT_EQ(Scene().rs_alvert, 4);
  EXPECT_EQ(Scene().rs_alhorz, 2);
  Scene().df_resize = true;
  TQLNButton* reset = Find<TQLNButton>("reszReset");
  reset->OnClick(reset);
  EXPECT_FALSE(Scene().rs_brduse);
  EXPECT_EQ(Scene().rs_brdclr, 0xFF000000u);
  EXPECT_EQ(Scene().rs_alvert, 3);
  EXPECT_TRUE(Scene().df_resize);
  EXPECT_FALSE(Box("reszOutBUse")->Checked());
  EXPECT_EQ(Find<QComboBox>("reszAlignY")->currentIndex(), 1);
}

}  // namespace
