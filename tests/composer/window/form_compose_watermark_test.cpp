// The composer's "Watermark" page offscreen, the canvas recording what is queued: each
// control stores its value and queues its refresh (a refit in the output view, nothing with
// the section off), the padding follows the position and "Different Y", typing waits for
// the pause, un-embedding without a name, the reset, and the font pop-up.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/model/com_composition_profiles.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"

namespace form_compose_watermark_test {

using tClock = std::chrono::steady_clock;

// The helpers find the page's controls by object name, drive them, and read back what the canvas
// has queued. They are public because the table rows below call them from lambdas through a
// ComposeWatermarkPage reference, which protected access would refuse.
class ComposeWatermarkPage : public ComposeWindow {
protected:
  void SetUp() override {
    ComposeWindow::SetUp();
    load_composition_profiles();
  }

public:
  TSpinEditGauge* Spin(const char* name) { return Find<TSpinEditGauge>(name); }
  // Inverts the present state, so the outcome depends on what SyncControls last put in the box. On
  // an option that is already chosen it sends an uncheck.
  void Click(const char* name) {
    TQLNCheckBox* box = Box(name);
    box->SetChecked(!box->Checked());
  }
  // Calls the button's handler directly instead of sending mouse events.
  void Press(const char* name) {
    TQLNButton* button = Find<TQLNButton>(name);
    button->OnClick(button);
  }
  // Serving at the present moment takes the pending request into Updates() but leaves its delay
  // still running, so the flags can be read before the work is done.
  uint8_t Queued() {
    window->Canvas()->ServeDeferred(tClock::now());
    return window->Canvas()->Updates().Flags();
  }
  // Two calls are needed: the first may only take a request, whose delay then starts at that time,
  // and the second, an hour further on, is past that delay. The times are made up, so nothing
  // sleeps.
  void Drain() {
    const auto later = tClock::now() + std::chrono::hours(1);
    window->Canvas()->ServeDeferred(later);
    window->Canvas()->ServeDeferred(later + std::chrono::hours(1));
  }
};

struct rPageRow {
  const char* name;
  std::function<void(rComposition&)> setup;
  std::function<void(ComposeWatermarkPage&)> act;
  std::function<bool(const rComposition&)> stored;
  uint8_t composition, output;  // the bit queued in the composition and in the output view
};

constexpr uint8_t kRender = 0x02;  // the refresh bit of a plain render

// Runs each row three times: in the composition view, in the output view, and with the watermark
// section off. Opacity, for example, must queue a plain render in the first, a refit in the second
// and nothing in the third.
TEST_F(ComposeWatermarkPage, ControlsStoreAndQueueByView) {
  TFormCompose& w = Open();
  const uint8_t kReload = cnUpdateWatermark;
  const std::vector<rPageRow> rows = {
      {"over the composition", nullptr, [](auto& t) { t.Click("wmrkOverComp"); },
       [](auto& c) { return !c.rs_outwtm; }, kRender, cnUpdateRefit},
      {"text while chosen asks nothing", [](auto& c) { c.wm_txtuse = true, c.wm_imguse = false; },
       [](auto& t) { t.Click("wmrkTextUse"); }, [](auto& c) { return c.wm_txtuse && !c.wm_imguse; }, 0, 0},
      {"image reloads", [](auto& c) { c.wm_txtuse = true, c.wm_imguse = false; },
       [](auto& t) { t.Click("wmrkImgUse"); }, [](auto& c) { return c.wm_imguse && !c.wm_txtuse; }, kReload,
       kReload},
      {"scale reloads", [](auto& c) { c.wm_iscuse = true; }, [](auto& t) { t.Spin("wmrkScale")->SetValue(150); },
       [](auto& c) { return c.wm_iscale == 150; }, kReload, kReload},
      {"opacity renders", [](auto& c) { c.wm_itruse = true; }, [](auto& t) { t.Spin("wmrkTransp")->SetValue(99); },
       [](auto& c) { return c.wm_itrans == 99; }, kRender, cnUpdateRefit},
      {"a cell renders", nullptr, [](auto& t) { t.Click("wmrk000L"); },
       [](auto& c) { return c.wm_alvert == 0 && c.wm_alhorz == 0; }, kRender, cnUpdateRefit},
      {"reset keeps the switch", [](auto& c) { c.rs_outwtm = false, c.wm_alvert = 1; },
       [](auto& t) { t.Press("wmrkReset"); }, [](auto& c) { return c.rs_outwtm && c.wm_alvert == 4; },
       kRender, cnUpdateRefit},
  };
  for (int view = 0; view < 3; ++view) {
    for (const rPageRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (view == 0 ? " (composition)" : view == 1 ? " (output)" : " (off)"));
      // Back to the default scene, so that no row depends on what the row before it stored.
      Scene().Assign(rComposition::Create().get());
      if (row.setup) row.setup(Scene());
      // Set before SyncControls, so that the controls are brought in line with a scene whose
      // section is already on or off.
      Scene().df_waterm = view != 2;
      w.SyncControls();
      // Empties whatever the preparation queued; otherwise Queued() below could report that
      // instead of the row's own request.
      Drain();
      w.SetOutputView(view == 1);
      row.act(*this);
      // Checked in all three runs: with the section off the value must still be stored, though
      // nothing is queued.
      EXPECT_TRUE(row.stored(Scene()));
      // Zero demands an empty queue, while any other value asks only that its bit is among those
      // set.
      const uint8_t expected = view == 0 ? row.composition : view == 1 ? row.output : 0;
      if (expected == 0)
        EXPECT_EQ(Queued(), 0);
      else
        EXPECT_TRUE(Queued() & expected) << int(Queued());
    }
  }
  w.SetOutputView(false);
}

TEST_F(ComposeWatermarkPage, CentreCellsTakeThePaddingAwayAndTheYPaddingFollowsX) {
  TFormCompose& w = Open();
  Scene().Assign(rComposition::Create().get());
  w.SyncControls();
  // Cells without and with padding alternate, so every click must change the enabled state. The
  // last one offers padding, which the spin edits below need.
  const struct {
    const char* cell;
    bool offered;
  } cells[] = {{"wmrk050C", false}, {"wmrk000C", true}, {"wmrk025C", false}, {"wmrk100C", true},
               {"wmrk075C", false}, {"wmrk050L", true}, {"wmrk075C", false}, {"wmrk025R", true}};
  for (const auto& k : cells) {
    SCOPED_TRACE(k.cell);
    Click(k.cell);
    EXPECT_TRUE(Box(k.cell)->Checked());
    EXPECT_EQ(Spin("wmrkPaddX")->isEnabled(), k.offered);
    EXPECT_EQ(Box("wmrkDiffY")->Enabled(), k.offered);
    EXPECT_EQ(Find<TQLNLabel>("wmrkLPadd")->Enabled(), k.offered);
    // Y stays grey even where padding is offered, because "Different Y" is still off.
    EXPECT_FALSE(Spin("wmrkPaddY")->isEnabled());
  }
  // With "Different Y" off, 25 typed for X is stored for Y too. Once it is on, Y takes 40 by
  // itself; switching it off again drops the 40 and Y returns to X's 25.
  Spin("wmrkPaddX")->SetValue(25);
  EXPECT_EQ(Scene().wm_padd_y, 25);
  EXPECT_EQ(Spin("wmrkPaddY")->Value(), 25);
  Click("wmrkDiffY");
  EXPECT_TRUE(Spin("wmrkPaddY")->isEnabled());
  Spin("wmrkPaddY")->SetValue(40);
  EXPECT_EQ(Scene().wm_padd_y, 40);
  Click("wmrkDiffY");
  EXPECT_EQ(Scene().wm_padd_y, 25);
  EXPECT_EQ(Spin("wmrkPaddY")->Value(), 25);
}

// Every key queues the render again with the long delay; it is served once, a second after
// the last key.
TEST_F(ComposeWatermarkPage, TypedTextRendersOnceAfterThePause) {
  TFormCompose& w = Open();
  Scene().Assign(rComposition::Create().get());
  Scene().wm_txtuse = true, Scene().wm_imguse = false;
  w.SyncControls();
  Drain();
  auto* text = Find<QLineEdit>("wmrkText");
  // An empty field makes the first setText a real change, and the Drain after it removes the
  // request that clearing may have queued.
  text->clear();
  Drain();
  TCaptureControl* canvas = w.Canvas();
  // The keys fall at 0, 600 and 1200 ms, with checks at 600, 1200 and 1800. If a new key did not
  // restart the delay, the request from "a" would be served at 1000 and the check at 1200 would
  // fail. The last call is at 2300, 1100 ms after "abc".
  auto at = tClock::now();
  for (const char* typed : {"a", "ab", "abc"}) {
    text->setText(typed);
    canvas->ServeDeferred(at);  // takes the request
    EXPECT_TRUE(canvas->Updates().Waiting());
    at += std::chrono::milliseconds(600);  // less than the delay: nothing served
    canvas->ServeDeferred(at);
    EXPECT_TRUE(canvas->Updates().Waiting()) << typed;
  }
  EXPECT_EQ(Scene().wm_text, "abc");
  canvas->ServeDeferred(at + std::chrono::milliseconds(500));
  EXPECT_FALSE(canvas->Updates().Waiting());
}

// With no file name the embedded picture is the only copy the scene refers to, so the page asks
// first. No leaves it embedded and ticks the box again; Yes drops it and chooses the text instead.
TEST_F(ComposeWatermarkPage, UnembeddingWithoutANameAsksAndSwitchesToText) {
  TFormCompose& w = Open();
  const struct {
    int32_t answer;
    bool embedded_after, text_after;
  } cases[] = {{DLG_RESULT_NO, true, false}, {DLG_RESULT_YES, false, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    Scene().Assign(rComposition::Create().get());
    Scene().wm_imgfnm.clear();
    // Must precede SyncControls, so that the box starts ticked and the click below unticks it.
    Scene().wm_embedded = true;
    w.SyncControls();
    boxes.clear();
    // The fixture's reply has to be in place before the click, because the question is asked
    // during it.
    answer = k.answer;
    Click("wmrkEmbed");
    EXPECT_EQ(boxes, std::vector<std::string>{"Discard Image ?"});
    EXPECT_EQ(Scene().wm_embedded, k.embedded_after);
    EXPECT_EQ(Box("wmrkEmbed")->Checked(), k.embedded_after);
    EXPECT_EQ(Scene().wm_txtuse, k.text_after);
    EXPECT_EQ(Box("wmrkTextUse")->Checked(), k.text_after);
  }
}

TEST_F(ComposeWatermarkPage, FontPopUpRaisesTheFlagAndStoresItsChanges) {
  TFormCompose& w = Open();
  Scene().Assign(rComposition::Create().get());
  Scene().wm_txtuse = true, Scene().wm_imguse = false;
  // The pop-up opens at once only for a face that is installed; a missing one brings up a question
  // first, as the next test shows.
  Scene().wm_fface = "DejaVu Sans";
  w.SyncControls();
  Drain();
  // The flag is program-wide, so it is compared with its value before the pop-up, and closing must
  // bring back exactly that value.
  const int32_t flag = gMenuPopupActive;
  Press("wmrkFont");
  TFormPanelFont* panel = w.WatermarkFontPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->HostPopup()->isVisible());
  EXPECT_GT(gMenuPopupActive, flag);
  panel->BoldAction()->trigger();
  EXPECT_EQ(Scene().wm_fattr, 0);  // bold was on
  EXPECT_TRUE(Queued() & kRender);
  panel->closePopupClick();
  EXPECT_FALSE(panel->Attached());
  EXPECT_EQ(gMenuPopupActive, flag);
}

TEST_F(ComposeWatermarkPage, FontPopUpForAMissingFaceDeclinedChangesNothing) {
  TFormCompose& w = Open();
  Scene().Assign(rComposition::Create().get());
  Scene().wm_txtuse = true, Scene().wm_imguse = false;
  Scene().wm_fface = "No Such Face Qz";
  w.SyncControls();
  // Arranged before the press, since the question opens while the button's handler is running.
  qln_test::answer<TFormDlg>([](TFormDlg& box) { box.Button(DLG_CANCEL)->click(); });
  Press("wmrkFont");
  // The panel object exists even after Cancel, but it is neither shown nor attached, and the scene
  // keeps the missing face's name.
  EXPECT_FALSE(w.WatermarkFontPanel()->HostPopup()->isVisible());
  EXPECT_FALSE(w.WatermarkFontPanel()->Attached());
  EXPECT_EQ(Scene().wm_fface, "No Such Face Qz");
}

}  // namespace form_compose_watermark_test
