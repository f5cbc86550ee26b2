/*
 * Tests of the capture settings record: its defaults, the start and end of the global instance,
 * the keys that tell whether a prepared background or watermark still fits, and the checks for
 * unset send targets. The key tests store the key, change the composition behind it, and ask
 * whether the key reports a difference. Table rows carry a lambda that changes a record built anew
 * for that row, so one row cannot influence the next.
 */
#include "capture/settings/com_capture_commons.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture/records/com_accounts.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

TEST(CaptureCommons, DefaultsAndTheUnit) {
  rCaptureCommons c;
  EXPECT_EQ(c.savess.of_format, OUTPUT_SSH);
  EXPECT_EQ(c.savebm.of_format, OUTPUT_PNG);
  EXPECT_EQ(c.smtp_port, 25) << "the SMTP port, not TFTP's 69";
  EXPECT_EQ(c.up_port, 21);
  EXPECT_EQ(c.pass_phrase.size(), 9u);
  EXPECT_TRUE(c.form_grad.IsUnset() && !c.form_grad.max);
  EXPECT_TRUE(c.uplogin && c.emlogin && c.twlogin && c.skin_files && c.BrowseBookmarks && c.composition);
  EXPECT_FALSE(c.mail_text || c.MRU || c.TLF || c.send_text);

  // Needs a process in which no earlier test left the global record alive.
  ASSERT_EQ(gCaptureCommons, nullptr);
  capture_commons_unit_start();
  rCaptureCommons* first = gCaptureCommons;
  ASSERT_NE(first, nullptr);
  // Starts are not counted: a second start keeps the same record, and the single end below clears
  // the pointer although start ran twice.
  capture_commons_unit_start();
  EXPECT_EQ(gCaptureCommons, first);
  capture_commons_unit_end();
  EXPECT_EQ(gCaptureCommons, nullptr);
}

// A change of the composition after the key was stored, and whether the key reports it.
struct KeyCase {
  const char* name;
  // Goes into bc_imgapp before the key is stored, because the placement decides which later
  // changes count: bc_iscale = 50 is ignored under 0 and reported under 2.
  uint8_t placement;
  std::function<void(rComposition&)> change;
  bool changed;
};

TEST(CaptureCommons, BackgroundKeyCases) {
  const KeyCase cases[] = {
      {"nothing", 0, [](rComposition&) {}, false},
      {"stretch ignores the scale", 0, [](rComposition& c) { c.bc_iscale = 50; c.bc_iscuse = true; }, false},
      {"stretch ignores offsets", 0, [](rComposition& c) { c.bc_ioffsx = 4; c.bc_iofuse = true; }, false},
      {"tile sees the scale", 2, [](rComposition& c) { c.bc_iscale = 50; }, true},
      {"tile sees offsets", 2, [](rComposition& c) { c.bc_ioffsy = 4; }, true},
      {"tile reflect sees offsets", 3, [](rComposition& c) { c.bc_iofuse = true; }, true},
      {"center sees the scale", 4, [](rComposition& c) { c.bc_iscuse = true; }, true},
      {"center ignores offsets", 4, [](rComposition& c) { c.bc_ioffsx = 9; }, false},
      {"colour", 0, [](rComposition& c) { c.df_bckclr = 0xFF000001; }, true},
      {"file name exactly", 0, [](rComposition& c) { c.bc_imgfnm = "A.png"; }, true},
      {"transparency", 5, [](rComposition& c) { c.bc_imgtrn = 3; }, true},
      {"placement", 0, [](rComposition& c) { c.bc_imgapp = 1; }, true},
  };
  for (const KeyCase& k : cases) {
    rCaptureCommons c;
    c.composition->bc_imgapp = k.placement;
    c.composition->bc_imgfnm = "a.png";
    c.StoreBackgroundKey();
    EXPECT_EQ(c.bg_width, -1) << k.name;
    // Storing the key leaves the width at -1, so the size is filled in here; otherwise the
    // comparison with 100 x 80 could differ by size alone and hide what the composition change
    // does.
    c.bg_width = 100;
    c.bg_height = 80;
    k.change(*c.composition);
    EXPECT_EQ(c.BackgroundKeyChanged(100, 80), k.changed) << k.name;
    // One pixel of width is enough, even in the rows whose composition change is ignored.
    EXPECT_TRUE(c.BackgroundKeyChanged(101, 80)) << k.name;
  }
}

TEST(CaptureCommons, WatermarkKeyAndImages) {
  rCaptureCommons c;
  c.StoreWatermarkKey();
  EXPECT_FALSE(c.WatermarkKeyChanged());
  c.composition->wm_imgfnm = "images/ovs300.png";
  EXPECT_TRUE(c.WatermarkKeyChanged()) << "file names compare exactly";
  // Storing again makes the new file name the baseline, so the scale is the one difference left.
  c.StoreWatermarkKey();
  c.composition->wm_iscale = 90;
  EXPECT_TRUE(c.WatermarkKeyChanged());

  for (bool embedded : {false, true}) {
    c.composition->wm_embedded = embedded;
    c.wm_image.reset(new cBitmap(2, 2, 1));
    c.wm_image2.reset(new cBitmap(2, 2, 1));
    c.wm_image3.reset(new cBitmap(2, 2, 1));
    c.bg_image.reset(new cBitmap(2, 2, 1));
    EXPECT_TRUE(c.HasWatermarkImage());
    // Only wm_image depends on wm_embedded; the other three images go in both passes. The key's
    // file name is emptied while the composition still names images/ovs300.png, so the two no
    // longer match.
    c.ReleaseImages();
    EXPECT_EQ(c.wm_image != nullptr, embedded) << embedded;
    EXPECT_FALSE(c.wm_image2 || c.wm_image3 || c.HasBackgroundImage()) << embedded;
    EXPECT_EQ(c.wm_key.scale, 100);
    EXPECT_TRUE(c.wm_key.image_file.empty());
  }
  c.composition->df_waterm = true;
  c.composition->wm_imguse = false;
  EXPECT_FALSE(c.UsesWatermarkImage());
  c.composition->bc_useimg = true;
  EXPECT_TRUE(c.UsesBackgroundImage());
}

TEST(CaptureCommons, UnsetSendTargets) {
  struct Row {
    const char* name;
    std::function<void(rCaptureCommons&)> set;
    // True means the target counts as unset. A user name or password alone makes a target set,
    // while a server of spaces does not.
    bool ftp, smtp, twitter;
  };
  const Row rows[] = {
      {"nothing", [](rCaptureCommons&) {}, true, true, true},
      {"FTP user only", [](rCaptureCommons& c) { c.up_usernm = "u"; }, false, true, true},
      {"FTP server of spaces", [](rCaptureCommons& c) { c.up_server = "   "; }, true, true, true},
      {"SMTP server", [](rCaptureCommons& c) { c.smtp_serv = "mail"; }, true, false, true},
      {"SMTP server of spaces", [](rCaptureCommons& c) { c.smtp_serv = "  "; }, true, true, true},
      {"Twitter password only", [](rCaptureCommons& c) { c.tw_psswrd = "p"; }, true, true, false},
  };
  for (const Row& row : rows) {
    rCaptureCommons c;
    row.set(c);
    EXPECT_EQ(c.FtpUnset(), row.ftp) << row.name;
    EXPECT_EQ(c.SmtpUnset(), row.smtp) << row.name;
    EXPECT_EQ(c.TwitterUnset(), row.twitter) << row.name;
  }
}

}  // namespace
