// The "Save As Image" and "Send To" names over the settings and a fixed date.
#include "composer/model/com_output_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "framework/core/zef_platform.h"
#include "tests/support/zef_test.h"

namespace {

// These table-driven tests turn settings, a title and one fixed date into output names and compare
// them with literal strings. Each row carries a function that changes newly made settings, so no
// row depends on another. The image table expects full paths, and the send table expects bare file
// names. Both loops record state after the row's function has run and compare it after the build,
// which catches a builder that writes its corrections back.
const rDate cnSeventhOfMarch{7, 3, 2024, 0};
constexpr const char* cnDocuments = "/home/me/Documents";
// Expected folder for the rows that give no usable one: unset, blank, or an auto folder that does
// not exist. cnDocuments has no trailing slash, so one is added here.
const std::string cnCaptured = std::string(cnDocuments) + "/Captured/";

// The incremental name is a separate result from the chosen one. The direct BMP row expects
// "/a/b.bmp" as its name and "shot007.bmp" in the captured folder as its incremental name.
struct SaveCase {
  const char* name;
  std::function<void(rCaptureCommons&)> set;
  std::string expected;
  std::string incremental;  // empty: not checked
};

TEST(SaveImageNames, Cases) {
  zef_test::TempDir dir;
  const std::string autos = dir / "autos";
  // This folder has to exist, because the climbing-title row expects it to be kept. The "gone"
  // folder is never made, and its row expects the captured folder instead.
  std::filesystem::create_directory(autos);
  // Common start for the counter rows: count 7 padded to three digits gives "shot007". It leaves
  // the kind alone, so rows that set no kind rest on incremental being the default.
  auto shot = [](rCaptureCommons& c) {
    c.inc_bsfnm = "shot";
    c.inc_count = 7;
    c.inc_dguse = true;
    c.inc_digts = 3;
  };

  // In a title each unsuitable character becomes one underscore. The six characters of "../../"
  // give "______x", so no separator is left to leave the folder, and "Mail: Inbox" loses both
  // colon and blank. The digits row expects cnCounterDigitsMax characters in all, the last being
  // the 7.
  const SaveCase cases[] = {
      {"incremental: suffix and date",
       [&](rCaptureCommons& c) { shot(c); c.inc_sfuse = true; c.inc_sufix = "_a"; c.inc_dtuse = true; },
       cnCaptured + "shot007_a_2024-03-07.png", cnCaptured + "shot007_a_2024-03-07.png"},
      {"incremental: after one save",
       [&](rCaptureCommons& c) { shot(c); c.inc_count = 8; c.inc_sfuse = true; c.inc_sufix = "_a"; c.inc_dtuse = true; },
       cnCaptured + "shot008_a_2024-03-07.png", ""},
      {"incremental: suffix and date off", [&](rCaptureCommons& c) { shot(c); c.inc_sufix = "_a"; },
       cnCaptured + "shot007.png", ""},
      {"incremental: folder trimmed", [&](rCaptureCommons& c) { shot(c); c.inc_dpath = "/out  "; }, "/out/shot007.png",
       ""},
      {"incremental: blank folder", [&](rCaptureCommons& c) { shot(c); c.inc_dpath = "   "; },
       cnCaptured + "shot007.png", ""},
      {"incremental: digits beyond the bound pad no further",
       [&](rCaptureCommons& c) { shot(c); c.inc_digts = 1000000; },
       cnCaptured + "shot" + std::string(cnCounterDigitsMax - 1, '0') + "7.png", ""},
      {"PDF code written as JNG", [&](rCaptureCommons& c) { shot(c); c.of_format = OUTPUT_PDF; },
       cnCaptured + "shot007.jng", ""},
      {"GIF code written as JNG", [&](rCaptureCommons& c) { shot(c); c.of_format = OUTPUT_GIF; },
       cnCaptured + "shot007.jng", ""},
      {"JPEG", [&](rCaptureCommons& c) { shot(c); c.of_format = OUTPUT_JPG; }, cnCaptured + "shot007.jpg", ""},
      {"direct: extension follows the format",
       [&](rCaptureCommons& c) { shot(c); c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = "/a/b.png"; c.of_format = OUTPUT_BMP; },
       "/a/b.bmp", cnCaptured + "shot007.bmp"},
      {"direct: document code written as JNG",
       [](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = "/a/b.screenshot"; c.of_format = OUTPUT_SSH; },
       "/a/b.jng", ""},
      {"direct: empty name", [](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = ""; },
       cnCaptured + "screenshot.png", ""},
      {"direct: only an extension", [](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_DIRECT; c.of_direfn = "/a/.png"; },
       "/a/screenshot.png", ""},
      {"auto: empty title", [](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_AUTO; c.doc_title = "   "; },
       cnCaptured + "screenshot.png", ""},
      {"auto: title climbing out of the folder",
       [&](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_AUTO; c.doc_title = "../../x"; c.path_auto = autos; },
       autos + "/______x.png", ""},
      {"auto: folder missing",
       [&](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_AUTO; c.doc_title = "Mail: Inbox"; c.path_auto = dir / "gone"; },
       cnCaptured + "Mail__Inbox.png", ""},
      {"auto: long title cut",
       [](rCaptureCommons& c) { c.of_fnkind = FILE_NAME_AUTO; c.doc_title = std::string(5000, 'w'); c.of_format = OUTPUT_GIF; },
       cnCaptured + std::string(cnTitleNameBytesMax, 'w') + ".jng", ""},
      {"unknown kind", [](rCaptureCommons& c) { c.of_fnkind = 9; }, "", cnCaptured + "screenshot001.png"},
  };
  for (const SaveCase& c : cases) {
    std::unique_ptr<rCaptureCommons> commons = rCaptureCommons::Create();
    c.set(*commons);
    // Copied after the row's function and before the build. The PDF row is named ".jng" and the
    // direct row turns "b.png" into "b.bmp", yet neither correction may reach the settings.
    const uint8_t format = commons->of_format;
    const std::string direct = commons->of_direfn;
    const rOutputNames names = build_save_image_names(*commons, cnSeventhOfMarch, cnDocuments);
    EXPECT_EQ(names.name, c.expected) << c.name;
    // An empty string skips only this check. The name above is compared in every row, so the
    // unknown kind really has to give an empty name.
    if (!c.incremental.empty()) { EXPECT_EQ(names.incremental, c.incremental) << c.name; }
    // Building shows a name; the settings keep what the user chose.
    EXPECT_EQ(commons->of_format, format) << c.name;
    EXPECT_EQ(commons->of_direfn, direct) << c.name;
  }
}

struct SendCase {
  const char* name;
  std::function<void(rDestFN&)> set;
  const char* title;
  std::string expected;
};

TEST(SendNames, HaveNoFolder) {
  zef_test::TempDir dir;
  const std::string there = dir.path().string();
  // The folder and title rows mirror the image table without a path. The title "a/../b" has four
  // characters replaced and becomes "a____b". With inc_dguse off the counter 7 is written plain,
  // as "shot7", while the default settings pad 1 to "001".
  const SendCase cases[] = {
      {"incremental: the folder is not used", [](rDestFN& n) { n.inc_dpath = "/out"; n.inc_bsfnm = "s"; }, "",
       "s001.png"},
      {"incremental: plain counter, suffix, date, JPEG",
       [](rDestFN& n) {
         n.inc_bsfnm = "shot";
         n.inc_count = 7;
         n.inc_dguse = false;
         n.inc_sfuse = n.inc_dtuse = true;
         n.inc_sufix = "_a";
         n.of_format = OUTPUT_JPG;
       },
       "", "shot7_a_2024-03-07.jpg"},
      {"direct: empty name", [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; }, "", "screenshot.png"},
      {"direct: GIF code", [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "pic.gif"; n.of_format = OUTPUT_GIF; },
       "", "pic.jng"},
      {"auto: the folder is not used",
       [&](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; n.of_pathau = there; }, "a/../b", "a____b.png"},
      {"auto: empty title", [](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; }, "", "screenshot.png"},
  };
  for (const SendCase& c : cases) {
    rDestFN sendto;
    c.set(sendto);
    // Taken once the row has made its changes, so the comparison below sees only what the build
    // itself altered.
    const rDestFN before = sendto;
    EXPECT_EQ(build_send_names(sendto, c.title, cnSeventhOfMarch).name, c.expected) << c.name;
    EXPECT_TRUE(sendto.Equals(before)) << c.name;
  }
}

}  // namespace
