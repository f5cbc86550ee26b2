// The watermark's field routines over a recording composer: what each stores (held to its
// range), which refresh it asks for in the composition and in the output view, that the
// switched-off section asks nothing, the image file by identity, embedding and the reset.
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_scene_fields.h"
#include "composer/options/com_scene_watermark.h"
#include "framework/raster/zef_bitmaps.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace com_scene_watermark_test {

// Unlike a plain log of names, the render and refit entries keep the delay even when the request
// is made now, so a wrong delay or a wrong urgency both fail the comparison.
class cRecordingComposer : public iSceneRequests, public iWatermarkRequests {
public:
  std::vector<std::string> calls;
  bool output_view = false;
  void RequestRender(uint32_t extra, bool now, int32_t delay_ms) override {
    calls.push_back("render " + std::to_string(extra) + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  // The urgency is dropped here and in the background entry. That loses nothing, since no expected
  // list contains either and their mere presence fails a test.
  void RequestRelayout(bool, int32_t delay_ms) override { calls.push_back("relayout " + std::to_string(delay_ms)); }
  void RequestBackgroundRender(uint32_t, bool, int32_t delay_ms) override {
    calls.push_back("background " + std::to_string(delay_ms));
  }
  void SyncSceneProfile(bool mark) override { calls.push_back(mark ? "sync mark" : "sync"); }
  bool OutputView() const override { return output_view; }
  void RequestRefit(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("refit") + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  void RequestWatermarkRender(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("watermark render") + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  void RequestWatermarkRefit(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("watermark refit") + (now ? " now " : " ") + std::to_string(delay_ms));
  }
};

using tCalls = std::vector<std::string>;
const std::string kWatermarkSync = "sync mark";

// The composer is passed to edit twice, once as the scene's requests and once as the watermark's,
// so both kinds land in one ordered list.
struct SceneWatermark : ::testing::Test {
  rCaptureCommons commons;
  cRecordingComposer composer;
  rWatermarkEdit edit{{commons, composer}, composer};
  rComposition& c() { return *commons.composition; }
  // Replaces the composition with a default one and empties the log. The rest of commons stays,
  // including wm_key and wm_image, so a test that depends on those must set them for each row.
  // References taken from c() earlier must not be used after this.
  void Fresh() {
    commons.composition = rComposition::Create();
    composer.calls.clear();
  }
};

// In the composition, in the output view, and with the section off.
struct rModeCalls {
  // One expected list for each mode the field test runs.
  tCalls composition, output, off;
};

// A row is prepared by setup, acted on once and then judged by stored and by the calls. The same
// row runs in each mode, so stored must hold whether the section is on or off.
struct rFieldRow {
  const char* name;
  // May be null when the defaults already fit; the loop tests it before calling.
  std::function<void(rComposition&)> setup;
  std::function<void(const rWatermarkEdit&)> act;
  std::function<bool(const rComposition&)> stored;
  rModeCalls calls;
};

// Used where the picture need not be read again: a render in the composition, a refit in the
// output view, and only the sync when the section is off.
const rModeCalls kPlain{{"render 0 100", kWatermarkSync}, {"refit 100", kWatermarkSync}, {kWatermarkSync}};
// Used where the image has to be loaded anew, as after a scale change, so the watermark's own
// requests replace the general ones.
const rModeCalls kImage{{"watermark render 100", kWatermarkSync}, {"watermark refit 100", kWatermarkSync}, {kWatermarkSync}};
// An unchanged value still syncs the profile; only the refresh is left out.
const rModeCalls kNothing{{kWatermarkSync}, {kWatermarkSync}, {kWatermarkSync}};

TEST_F(SceneWatermark, EachFieldStoresHeldValueAndAsksItsRefreshByMode) {
  // Values are held to their range before they are compared with the old ones. Opacity 300 becomes
  // 255, which is the default, so nothing is refreshed; scale 5 becomes 10 and reloads the image.
  // The X padding writes the Y padding too unless wm_diff_y is set: with X already 10 and Y at 3,
  // setting X to 10 still changes Y and so refreshes. With wm_diff_y set, Y stays at 40 while X
  // goes from 0 to its minimum of 1. The panel's padding limit is 999, the window's 99.
  const std::vector<rFieldRow> rows = {
      {"layer over the composition", nullptr, [](auto& e) { scene_set_watermark_layer(e, false); },
       [](auto& s) { return !s.rs_outwtm; }, kPlain},
      {"layer unchanged still refreshes", nullptr, [](auto& e) { scene_set_watermark_layer(e, true); },
       [](auto& s) { return s.rs_outwtm; }, kPlain},
      {"text chosen while chosen asks nothing", [](auto& s) { s.wm_txtuse = true, s.wm_imguse = false; },
       [](auto& e) { scene_set_watermark_kind(e, true); }, [](auto& s) { return s.wm_txtuse && !s.wm_imguse; },
       kNothing},
      {"text chosen", nullptr, [](auto& e) { scene_set_watermark_kind(e, true); },
       [](auto& s) { return s.wm_txtuse && !s.wm_imguse; }, kPlain},
      {"image chosen reloads", [](auto& s) { s.wm_txtuse = true, s.wm_imguse = false; },
       [](auto& e) { scene_set_watermark_kind(e, false); }, [](auto& s) { return !s.wm_txtuse && s.wm_imguse; },
       kImage},
      {"image chosen while chosen asks nothing", nullptr, [](auto& e) { scene_set_watermark_kind(e, false); },
       [](auto& s) { return s.wm_imguse; }, kNothing},
      {"typed text waits for the pause", nullptr, [](auto& e) { scene_set_watermark_text(e, "(c) me"); },
       [](auto& s) { return s.wm_text == "(c) me"; },
       {{"render 0 1000", kWatermarkSync}, {"refit 1000", kWatermarkSync}, {kWatermarkSync}}},
      {"font face changed", nullptr, [](auto& e) { scene_set_watermark_font(e, "Serif", 16, 1); },
       [](auto& s) { return s.wm_fface == "Serif"; }, kPlain},
      {"font style changed", nullptr, [](auto& e) { scene_set_watermark_font(e, "Arial", 16, 3); },
       [](auto& s) { return s.wm_fattr == 3; }, kPlain},
      {"font the same asks nothing", nullptr, [](auto& e) { scene_set_watermark_font(e, "Arial", 16, 1); },
       [](auto& s) { return s.wm_fsize == 16; }, kNothing},
      {"colour changed", nullptr, [](auto& e) { scene_set_watermark_color(e, 0x80FF0000u); },
       [](auto& s) { return s.wm_fcolor == 0x80FF0000u; }, kPlain},
      {"opacity 300 holds 255, no change", nullptr, [](auto& e) { scene_set_watermark_opacity(e, 300); },
       [](auto& s) { return s.wm_itrans == 255; }, kNothing},
      {"opacity -5 holds 0", nullptr, [](auto& e) { scene_set_watermark_opacity(e, -5); },
       [](auto& s) { return s.wm_itrans == 0; }, kPlain},
      {"opacity switch always refreshes", nullptr, [](auto& e) { scene_set_watermark_opacity_use(e, false); },
       [](auto& s) { return !s.wm_itruse; }, kPlain},
      {"scale switch reloads", nullptr, [](auto& e) { scene_set_watermark_scale_use(e, true); },
       [](auto& s) { return s.wm_iscuse; }, kImage},
      {"scale 5 holds 10 and reloads", nullptr, [](auto& e) { scene_set_watermark_scale(e, 5); },
       [](auto& s) { return s.wm_iscale == 10; }, kImage},
      {"scale 100.7 truncates, unchanged", nullptr, [](auto& e) { scene_set_watermark_scale(e, 100.7); },
       [](auto& s) { return s.wm_iscale == 100; }, kNothing},
      {"position top left", nullptr, [](auto& e) { scene_set_watermark_position(e, 0, 0); },
       [](auto& s) { return s.wm_alvert == 0 && s.wm_alhorz == 0; }, kPlain},
      {"position unchanged asks nothing", nullptr, [](auto& e) { scene_set_watermark_position(e, 4, 2); },
       [](auto& s) { return s.wm_alvert == 4 && s.wm_alhorz == 2; }, kNothing},
      {"position beyond the grid holds to its edge", [](auto& s) { s.wm_alvert = 0, s.wm_alhorz = 0; },
       [](auto& e) { scene_set_watermark_position(e, 7, 5); },
       [](auto& s) { return s.wm_alvert == 4 && s.wm_alhorz == 2; }, kPlain},
      {"padding 25 carries the Y padding", nullptr,
       [](auto& e) { scene_set_watermark_padding_x(e, kPanelWatermark, 25); },
       [](auto& s) { return s.wm_padd_x == 25 && s.wm_padd_y == 25; }, kPlain},
      {"padding 0 holds 1", [](auto& s) { s.wm_diff_y = true, s.wm_padd_y = 40; },
       [](auto& e) { scene_set_watermark_padding_x(e, kPanelWatermark, 0); },
       [](auto& s) { return s.wm_padd_x == 1 && s.wm_padd_y == 40; }, kPlain},
      {"window padding 500 holds 99", nullptr,
       [](auto& e) { scene_set_watermark_padding_x(e, kWindowWatermark, 500); },
       [](auto& s) { return s.wm_padd_x == 99; }, kPlain},
      {"Y padding only copied: still a change", [](auto& s) { s.wm_padd_y = 3; },
       [](auto& e) { scene_set_watermark_padding_x(e, kPanelWatermark, 10); },
       [](auto& s) { return s.wm_padd_y == 10; }, kPlain},
      {"different Y off takes the X padding", [](auto& s) { s.wm_diff_y = true, s.wm_padd_y = 40; },
       [](auto& e) { scene_set_watermark_diff_y(e, false); },
       [](auto& s) { return !s.wm_diff_y && s.wm_padd_y == 10; }, kPlain},
      {"different Y on changes no padding", [](auto& s) { s.wm_padd_y = 10; },
       [](auto& e) { scene_set_watermark_diff_y(e, true); }, [](auto& s) { return s.wm_diff_y; }, kNothing},
      {"Y padding 1500 holds 999", [](auto& s) { s.wm_diff_y = true; },
       [](auto& e) { scene_set_watermark_padding_y(e, kPanelWatermark, 1500); },
       [](auto& s) { return s.wm_padd_y == 999; }, kPlain},
      {"reset restores the values, keeps the switch",
       [](auto& s) { s.rs_outwtm = false, s.wm_alvert = 0, s.wm_diff_y = true, s.wm_padd_y = 40, s.wm_text = "x"; },
       [](auto& e) { scene_reset_watermark(e); },
       [](auto& s) { return s.rs_outwtm && s.wm_alvert == 4 && !s.wm_diff_y && s.wm_padd_y == 10 && s.wm_text != "x"; },
       kPlain},
  };
  for (const rFieldRow& row : rows) {
    // Mode 0 is the composition, 1 the output view and 2 the section switched off, which is tried
    // in the composition view.
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(std::string(row.name) + (mode == 0 ? " (composition)" : mode == 1 ? " (output)" : " (off)"));
      // Needed for every mode, not just every row: a value stored in the first mode would be
      // unchanged in the second, and the expected refresh would not come.
      Fresh();
      // Gives the opacity switch row a real change from on to off. It stands before setup so that
      // a row can still override it.
      c().wm_itruse = true;
      if (row.setup) row.setup(c());
      // Set after setup, so that a row's preparation cannot alter the mode being tested.
      c().df_waterm = mode != 2;
      composer.output_view = mode == 1;
      row.act(edit);
      // Checked in the switched-off mode as well: the value must be stored even though no refresh
      // is asked for.
      EXPECT_TRUE(row.stored(c()));
      EXPECT_EQ(composer.calls, mode == 0 ? row.calls.composition : mode == 1 ? row.calls.output : row.calls.off);
    }
  }
}

// Padding has no effect to offer only in the centre column of rows 1 to 3. Positions beyond the 5
// by 3 grid count as its edge: row 7 acts as row 4 and column 5 as column 2, so both are offered.
TEST_F(SceneWatermark, PaddingOfferedAtEveryEdgeButNotInTheMiddle) {
  const struct {
    uint8_t row, column;
    bool offered;
  } cases[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 1, true},
               {2, 0, true}, {2, 2, true},  {7, 1, true},  {2, 5, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.row) + "," + std::to_string(k.column));
    EXPECT_EQ(scene_watermark_padding_offered(k.row, k.column), k.offered);
  }
}

// The file name: the image is loaded again unless the unchanged name names the held image's
// file (by identity: another spelling of the same file counts, letter case does not).
TEST_F(SceneWatermark, ImageFileReloadsUnlessTheSameFileIsHeld) {
  zef_test::TempDir dir;
  const std::string image = dir / "mark.png";
  // The content need not be a picture, because only the file's identity is compared and nothing is
  // decoded. The file has to exist for two spellings to be recognised as the same one.
  zef_test::write_file(image, "x");
  const std::string other_spelling = dir / "./mark.png";
  // This name is never created, so it may or may not reach the image depending on the file system.
  // The row holds either way, because the text differs from the stored name.
  const std::string upper = dir / "MARK.png";
  const struct {
    const char* name;
    // The name stored in the composition, the name the held image was loaded from, and the name
    // now entered. An empty loaded name means that nothing is held.
    std::string before, loaded, typed;
    bool reloads;
  } cases[] = {
      {"unchanged, held", image, image, image, false},
      {"unchanged, held under another spelling", other_spelling, image, other_spelling, false},
      {"unchanged, another file held", image, dir / "other.png", image, true},
      {"unchanged, nothing held", image, "", image, true},
      {"changed to the held file's other spelling", image, image, other_spelling, true},
      {"other letter case is another name", image, image, upper, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    c().wm_imgfnm = k.before;
    // The key alone tells the routine which file is held; no bitmap is set up here.
    commons.wm_key.image_file = k.loaded;
    scene_set_watermark_file(edit, k.typed);
    // The name is kept exactly as typed, even when it is an odd spelling of the same file.
    EXPECT_EQ(c().wm_imgfnm, k.typed);
    // A typed name waits 1000 ms like typed text, not the 100 ms of the other fields, so that a
    // reload does not follow each keystroke.
    const tCalls expected = k.reloads ? tCalls{"watermark render 1000", kWatermarkSync} : tCalls{kWatermarkSync};
    EXPECT_EQ(composer.calls, expected);
  }
}

TEST_F(SceneWatermark, EmbeddingHoldsTheReadablePictureOnly) {
  zef_test::TempDir dir;
  const std::string good = dir / "mark.png";
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // Stops the test if the PNG cannot be written, since the "readable" row would then fail for a
  // reason unrelated to embedding.
  ASSERT_TRUE(picture.save(QString::fromStdString(good), "PNG"));
  const std::string garbage = dir / "garbage.png";
  // Has the extension of a picture but not the content, so this row fails to embed only if the
  // data is really decoded.
  zef_test::write_file(garbage, "not a picture");
  const struct {
    const char* name;
    std::string file;
    bool embedded;
  } cases[] = {{"readable", good, true}, {"unreadable", garbage, false},
               {"missing", dir / "none.png", false}, {"a folder", dir.path().string(), false}, {"empty", "", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    // Fresh does not clear the held image. Without this the picture from the "readable" row would
    // still be there when the failing rows expect null.
    commons.wm_image.reset();
    c().wm_imgfnm = k.file;
    EXPECT_EQ(scene_embed_watermark(edit), k.embedded);
    EXPECT_EQ(c().wm_embedded, k.embedded);
    // The flag and the held image must agree: after a failed embedding neither is set.
    EXPECT_EQ(commons.wm_image != nullptr, k.embedded);
    // Success only syncs the profile and asks for no render, while a failure asks for nothing at
    // all, not even the sync.
    EXPECT_EQ(composer.calls, (k.embedded ? tCalls{kWatermarkSync} : tCalls{}));
  }
}

// What follows depends on the file name alone: with one, the image is queued for reading; with
// none there is nothing to read, so the watermark turns to text and asks for the plain refresh at
// 100 ms.
TEST_F(SceneWatermark, UnembeddingReloadsTheFileOrSwitchesToText) {
  const struct {
    const char* name;
    std::string file;
    bool text;
    tCalls calls;
  } cases[] = {
      {"with a name the file is read again", "Images/ovs300.png", false, {"watermark render 1000", kWatermarkSync}},
      {"without a name the text is used", "", true, {"render 0 100", kWatermarkSync}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    c().wm_imgfnm = k.file;
    // The key names the very file in wm_imgfnm, which the file routine would take as already held
    // and not reload. The expected render shows that unembedding asks for the read regardless.
    commons.wm_key.image_file = k.file;
    // A bitmap has to be held beforehand, or the later check for null would prove nothing about
    // its release.
    commons.wm_image.reset(new cBitmap(2, 2, 1));
    c().wm_embedded = true;
    scene_unembed_watermark(edit);
    EXPECT_FALSE(c().wm_embedded);
    EXPECT_EQ(commons.wm_image, nullptr);
    // The name survives unembedding, as it is the only way back to the picture once the embedded
    // copy is gone.
    EXPECT_EQ(c().wm_imgfnm, k.file);
    EXPECT_EQ(c().wm_txtuse, k.text);
    EXPECT_EQ(composer.calls, k.calls);
  }
}

}  // namespace com_scene_watermark_test
