// The watermark options window over a recording composer: what each control stores and
// asks (by the composer's view and the watermark switch), the padding by grid cell, browsing
// and typing, cancelled dialogs, the font size through the font dialog, loading any record.
#include <QApplication>
#include <QFont>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_scene_watermark.h"
#include "composer/options/form_watermark.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test.h"

namespace form_watermark_test {

// Exercises the watermark options window against a composer that only writes down what it is
// asked, one text line per request. The window edits the fixture's composition through an
// rSceneEdit, so a test works a control, then reads the stored field through c() and the requests,
// in order, from composer.calls. UpdateControls loads the record into the controls first; tests
// that compare requests clear the list after it, so that only the action counts. Dialogs are
// replaced by callbacks which hand back a value and say whether it was accepted.
class cRecordingComposer : public iSceneRequests, public iWatermarkRequests {
public:
  std::vector<std::string> calls;
  bool output_view = false;
  void RequestRender(uint32_t extra, bool, int32_t delay_ms) override {
    // Only the extra value and the delay reach the text, so "render 0 100" means extra 0 with a
    // delay of 100; the bool is dropped and no test here can check it.
    calls.push_back("render " + std::to_string(extra) + " " + std::to_string(delay_ms));
  }
  void RequestRelayout(bool, int32_t delay_ms) override { calls.push_back("relayout " + std::to_string(delay_ms)); }
  void RequestBackgroundRender(uint32_t, bool, int32_t delay_ms) override {
    calls.push_back("background " + std::to_string(delay_ms));
  }
  void SyncSceneProfile(bool mark) override { calls.push_back(mark ? "sync mark" : "sync"); }
  bool OutputView() const override { return output_view; }
  void RequestRefit(bool, int32_t delay_ms) override { calls.push_back("refit " + std::to_string(delay_ms)); }
  void RequestWatermarkRender(bool, int32_t delay_ms) override {
    calls.push_back("watermark render " + std::to_string(delay_ms));
  }
  void RequestWatermarkRefit(bool, int32_t delay_ms) override {
    calls.push_back("watermark refit " + std::to_string(delay_ms));
  }
};

using tCalls = std::vector<std::string>;
// What SyncSceneProfile(true) records. An edit is expected to end with it, after the request for
// drawing if there is one.
const std::string kWindowSync = "sync mark";

struct WatermarkWindow : ::testing::Test {
  rCaptureCommons commons;
  cRecordingComposer composer;
  // Built from the two members above it. Members are initialised in declaration order, so this one
  // must stay below them.
  rSceneEdit edit{commons, composer};
  // Looks the composition up anew at each call, so it follows the replacement made for every table
  // row.
  rComposition& c() { return *commons.composition; }
  void SetUp() override { commons.composition = rComposition::Create(); }
};

struct rWindowRow {
  const char* name;
  // May be null, for a row that starts from the plain record of rComposition::Create(). It runs
  // before the window is built, so the window loads what it set.
  std::function<void(rComposition&)> setup;
  std::function<void(TFormWatermark&)> act;
  std::function<bool(const rComposition&)> stored;
  // The requests in the composer's view; the test derives those for the other two modes from them.
  tCalls calls;
};

TEST_F(WatermarkWindow, EachControlStoresAndAsksItsRequest) {
  // The first row unchecks the image choice while it is the chosen one: the record must keep it,
  // and only the sync is asked. The padding row sets 500 and expects 99 in the record, the value
  // the control holds it to.
  const std::vector<rWindowRow> rows = {
      {"image while chosen: nothing but the sync", nullptr, [](auto& w) { w.wmrkUseImage->SetChecked(false); },
       [](auto& s) { return s.wm_imguse && !s.wm_txtuse; }, {kWindowSync}},
      {"text chosen renders", nullptr, [](auto& w) { w.wmrkUseText->SetChecked(true); },
       [](auto& s) { return s.wm_txtuse && !s.wm_imguse; }, {"render 0 100", kWindowSync}},
      {"image chosen reloads", [](auto& s) { s.wm_txtuse = true, s.wm_imguse = false; },
       [](auto& w) { w.wmrkUseImage->SetChecked(true); }, [](auto& s) { return s.wm_imguse; },
       {"watermark render 100", kWindowSync}},
      {"over the capture scene", nullptr, [](auto& w) { w.wmrkOverCap->SetChecked(true); },
       [](auto& s) { return !s.rs_outwtm; }, {"render 0 100", kWindowSync}},
      {"padding 500 holds 99", nullptr, [](auto& w) { w.wmrkPadding->SetValue(500); },
       [](auto& s) { return s.wm_padd_x == 99; }, {"render 0 100", kWindowSync}},
      {"scale reloads", [](auto& s) { s.wm_iscuse = true; }, [](auto& w) { w.wmrkScale->SetValue(150); },
       [](auto& s) { return s.wm_iscale == 150; }, {"watermark render 100", kWindowSync}},
      {"colour from the dialog", [](auto& s) { s.wm_txtuse = true, s.wm_imguse = false; },
       [](auto& w) {
         // Returning true stands for OK. The whole 32-bit value must arrive in the record, its top
         // byte 0x80 included.
         w.ChooseColor = [](uint32_t* argb, QPoint) { *argb = 0x80102030u; return true; };
         w.wmrkTextClr->OnClick(w.wmrkTextClr);
       },
       [](auto& s) { return s.wm_fcolor == 0x80102030u; }, {"render 0 100", kWindowSync}},
      {"cell 000L", nullptr, [](auto& w) { w.cells[0]->SetChecked(true); },
       [](auto& s) { return s.wm_alvert == 0 && s.wm_alhorz == 0; }, {"render 0 100", kWindowSync}},
  };
  // Mode 0 is the composer's view, 1 the output view, 2 the watermark switched off; every row runs
  // in all three.
  for (int mode = 0; mode < 3; ++mode) {
    for (const rWindowRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (mode == 0 ? "" : mode == 1 ? " (output view)" : " (switched off)"));
      // The previous row wrote into its record, so each run needs a new one.
      commons.composition = rComposition::Create();
      if (row.setup) row.setup(c());
      // Set after the row's setup, so the mode has the last word on the switch.
      c().df_waterm = mode != 2;
      composer.output_view = mode == 1;
      TFormWatermark window(0, 0, edit, composer);
      window.UpdateControls();
      composer.calls.clear();
      row.act(window);
      EXPECT_TRUE(row.stored(c()));
      tCalls expected = row.calls;
      // With the watermark off the value is still stored, as checked above, but there is nothing
      // to draw again and only the sync remains.
      if (mode == 2) expected = {kWindowSync};
      if (mode == 1)
        for (std::string& call : expected) {
          // In the output view the same edit asks for a refit at the same delay: "render 0 100"
          // becomes "refit 100". The sync line matches neither text and stays.
          if (call == "render 0 100") call = "refit 100";
          if (call == "watermark render 100") call = "watermark refit 100";
        }
      EXPECT_EQ(composer.calls, expected);
    }
  }
}

TEST_F(WatermarkWindow, PaddingOfferedByCellEdgesOnly) {
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  for (int32_t i = 0; i < 15; ++i) {
    // Cells run row by row, three to a row: cell 7 is row 2, column 1.
    const int32_t row = i / 3, column = i % 3;
    SCOPED_TRACE(i);
    window.cells[size_t(i)]->SetChecked(true);
    EXPECT_TRUE(window.cells[size_t(i)]->Checked());
    // False for cells 4, 7 and 10, the middle column without its top and bottom rows. These touch
    // no edge that padding could be measured from; cells 1 and 13 still touch one.
    const bool offered = !(column == 1 && row >= 1 && row <= 3);
    EXPECT_EQ(window.wmrkPadding->isEnabled(), offered);
    EXPECT_EQ(window.wmrkLPadd->Enabled(), offered);
  }
}

TEST_F(WatermarkWindow, LoadsAnyRecordWithoutWritingBack) {
  // Alignments 7 and 5 lie beyond the grid of five rows and three columns.
  c().wm_alvert = 7, c().wm_alhorz = 5, c().wm_iscale = 0, c().wm_padd_x = 0;
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  // The nearest cell is shown: row 4, column 2, so 4 * 3 + 2 = 14. The record keeps 7, because
  // only the user's edits may write to it.
  EXPECT_TRUE(window.cells[14]->Checked());
  EXPECT_EQ(c().wm_alvert, 7);
  EXPECT_EQ(c().wm_iscale, 0);
  EXPECT_EQ(c().wm_padd_x, 0);
  EXPECT_TRUE(composer.calls.empty());
}

TEST_F(WatermarkWindow, BrowsingToTheCurrentFileReloadsIt) {
  zef_test::TempDir dir;
  const std::string file = dir / "mark.png";
  c().wm_imgfnm = file;
  // Both the stored name and this key already equal the file to be chosen, so a plain comparison
  // would find no change; browsing must ask for the reload all the same.
  commons.wm_key.image_file = file;
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  composer.calls.clear();
  std::string started;
  window.ChooseFile = [&](const std::string& folder) {
    started = folder;
    return file;
  };
  window.Browse();
  EXPECT_EQ(c().wm_imgfnm, file);
  // The folder is kept with its closing slash.
  EXPECT_EQ(commons.path_wmfn, dir.path().string() + "/");
  EXPECT_EQ(composer.calls, (tCalls{"watermark render 1000", kWindowSync}));
  // The next browse starts in that folder.
  window.Browse();
  EXPECT_EQ(started, commons.path_wmfn);
}

// The picture's file name in any script (its bytes UTF-8) shows its characters, and one
// typed so is stored as those bytes.
TEST_F(WatermarkWindow, AFileNameInAnyScriptIsShownAndStoredAsItsBytes) {
  const std::string file = "/d/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2.png";
  c().wm_imgfnm = file;
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  EXPECT_EQ(window.wmrkImgFN->text(), QString::fromUtf8("/d/Заметка 漢.png"));
  window.wmrkImgFN->setText(QString::fromUtf8("/d/Заметка 漢字.png"));
  // The one added character shows up as three more bytes before ".png".
  EXPECT_EQ(c().wm_imgfnm, "/d/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2\xE5\xAD\x97.png");
}

TEST_F(WatermarkWindow, TypingAsksOnceAKeyAtTheLongDelay) {
  c().wm_txtuse = true, c().wm_imguse = false, c().wm_text.clear();
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  composer.calls.clear();
  for (const char* typed : {"a", "ab", "abc"}) window.wmrkText->setText(typed);
  EXPECT_EQ(c().wm_text, "abc");
  // Three texts give three pairs; the window itself merges nothing. Typing uses the delay 1000,
  // where the other controls use 100.
  EXPECT_EQ(composer.calls, (tCalls{"render 0 1000", kWindowSync, "render 0 1000", kWindowSync, "render 0 1000", kWindowSync}));
}

TEST_F(WatermarkWindow, CancelledDialogsChangeAndMarkNothing) {
  c().wm_txtuse = true, c().wm_imguse = true;  // both buttons usable
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  composer.calls.clear();
  // The callbacks change the value they were given and then return false, which shows that the
  // window discards it instead of storing it.
  window.ChooseColor = [](uint32_t* argb, QPoint) { *argb = 1; return false; };
  window.ChooseFont = [](QFont* font) { font->setFamily("Other"); return false; };
  // An empty path is how the file dialog reports Cancel.
  window.ChooseFile = [](const std::string&) { return std::string(); };
  window.wmrkTextClr->OnClick(window.wmrkTextClr);
  window.FontClick();
  window.Browse();
  EXPECT_TRUE(composer.calls.empty());
  // The test never set the colour, so a new record supplies the value to expect.
  EXPECT_EQ(c().wm_fcolor, rComposition::Create()->wm_fcolor);
  EXPECT_EQ(c().wm_fface, "Arial");
  EXPECT_TRUE(commons.path_wmfn.empty());
}

// The dialog is preset with the stored size as pixels and gives it back as pixels; a size in
// points is taken to pixels at the screen's dpi.
TEST_F(WatermarkWindow, FontSizeRoundTripsThroughTheDialog) {
  const struct {
    int32_t stored;
    uint8_t style;
  } cases[] = {{16, 1}, {-24, 2}, {72, 3}, {9, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stored);
    const QFont preset = watermark_dialog_font("Arial", k.stored, k.style);
    // A negative stored size comes back positive: -24 gives 24.
    EXPECT_EQ(watermark_font_size(preset, 96), std::abs(k.stored));
    EXPECT_EQ(watermark_font_style(preset), k.style);
  }
  QFont points("Arial");
  points.setPointSizeF(12);
  // Points are 1/72 inch: 12 * 96 / 72 = 16 pixels, and at 120 dpi 12 * 120 / 72 = 20.
  EXPECT_EQ(watermark_font_size(points, 96), 16);
  EXPECT_EQ(watermark_font_size(points, 120), 20);

  c().wm_txtuse = true, c().wm_imguse = false, c().wm_fsize = -30;
  TFormWatermark window(0, 0, edit, composer);
  window.UpdateControls();
  composer.calls.clear();
  int32_t preset_pixels = 0;
  window.ChooseFont = [&](QFont* font) {
    // Qt gives -1 here for a font sized in points, so 30 also proves that the preset was made in
    // pixels.
    preset_pixels = font->pixelSize();
    return true;  // OK without a change
  };
  window.FontClick();
  EXPECT_EQ(preset_pixels, 30);
  EXPECT_EQ(c().wm_fsize, 30);
  EXPECT_EQ(composer.calls, (tCalls{"render 0 100", kWindowSync}));  // -30 became 30
}

}  // namespace form_watermark_test
