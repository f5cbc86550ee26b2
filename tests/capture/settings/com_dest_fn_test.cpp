/*
 * Pins how a screenshot's output name is made from a rDestFN and how that record is written to
 * text and read back. The naming tests give build_output_name a record and options, then check the
 * returned name together with what the call leaves in the record: last_name, built_name and the
 * folder fields. The text tests run Write into a string, parse it and hand the first parsed item
 * to Read. A fixed day and a temporary folder keep the names independent of the clock and of the
 * user's own folders.
 */
#include "capture/settings/com_dest_fn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "framework/core/zef_platform.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_flow.h"
#include "tests/support/zef_test_zodizero.h"

namespace {

// Day, month, year: the dated case expects 2026-03-05 from it, so a swap of day and month would
// show.
const rDate cnFixedDay{5, 3, 2026, 0};

// One naming to try: set changes a default rDestFN, the flags and the title go into the options,
// and expected must equal both the returned name and last_name.
struct NameCase {
  const char* name;
  std::function<void(rDestFN&)> set;
  bool default_folder;
  const char* title;
  std::string expected;
  std::string built;  // empty: not checked
  bool written = false;  // extension of what is written
};

TEST(BuildOutputName, Cases) {
  zef_test::TempDir dir;
  const std::string documents = dir / "Docs/";
  const std::string existing = dir / "there";
  std::filesystem::create_directory(existing);
  const std::string missing = dir / "missing";
  // The two bytes of one UTF-8 character and 300 x, 302 bytes in all. Each of the first two bytes
  // turns into an underscore and only then is the title cut, so the expected name has two
  // underscores and cnTitleNameBytesMax - 2 x before the extension.
  const std::string long_title = "\xC3\xA9" + std::string(300, 'x');

  // Each case changes only the fields it names, so the rest shows the defaults: screenshot, count
  // 1, three digits, PNG. Padding counts digits and not the sign, so -5 gives -005, and it does
  // not shorten, so 1234 stays whole. The [&] lambdas refer to existing and missing, and one title
  // points into long_title, so these strings must outlive the table.
  const NameCase cases[] = {
      {"defaults in a folder", [](rDestFN& n) { n.inc_dpath = "/Shots"; }, false, "", "/Shots/screenshot001.png", ""},
      {"folder with slash", [](rDestFN& n) { n.inc_dpath = "/Shots/"; }, false, "", "/Shots/screenshot001.png", ""},
      {"no folder, flag off", [](rDestFN&) {}, false, "", "screenshot001.png", ""},
      {"no folder, flag on", [](rDestFN&) {}, true, "", documents + "Captured/screenshot001.png", ""},
      {"longer number not cut", [](rDestFN& n) { n.inc_count = 1234; }, false, "", "screenshot1234.png", ""},
      {"no padding", [](rDestFN& n) { n.inc_dguse = false; n.inc_count = 7; }, false, "", "screenshot7.png", ""},
      {"negative count", [](rDestFN& n) { n.inc_count = -5; }, false, "", "screenshot-005.png", ""},
      {"padding bounded", [](rDestFN& n) { n.inc_digts = 2000000000; }, false, "",
       "screenshot" + std::string(cnCounterDigitsMax - 1, '0') + "1.png", ""},
      {"negative digits", [](rDestFN& n) { n.inc_digts = -4; }, false, "", "screenshot1.png", ""},
      {"suffix before date",
       [](rDestFN& n) { n.inc_sfuse = true; n.inc_sufix = "_x"; n.inc_dtuse = true; }, false, "",
       "screenshot001_x_2026-03-05.png", ""},
      {"suffix off", [](rDestFN& n) { n.inc_sufix = "_x"; }, false, "", "screenshot001.png", ""},
      {"format JNG", [](rDestFN& n) { n.of_format = 2; }, false, "", "screenshot001.jng", ""},
      {"format outside", [](rDestFN& n) { n.of_format = 99; }, false, "", "screenshot001.jng", ""},
      {"format SSH", [](rDestFN& n) { n.of_format = 6; }, false, "", "screenshot001.screenshot", ""},
      {"direct, extension replaced",
       [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "/a/b.png"; n.of_format = 0; }, false, "",
       "/a/b.jpg", "screenshot001.jpg"},
      {"direct, extension added",
       [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "/a.d/b"; }, false, "", "/a.d/b.png", ""},
      {"direct, empty, flag off", [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "  "; }, false,
       "", "screenshot.png", ""},
      {"direct, empty, flag on", [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; }, true, "",
       documents + "Captured/screenshot.png", documents + "Captured/screenshot001.png"},
      {"auto, title sanitized", [](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; }, false, "Mail: Inbox  ",
       "Mail__Inbox.png", ""},
      {"auto, empty title", [](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; }, false, "", "screenshot.png", ""},
      {"auto, existing folder",
       [&](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; n.of_pathau = existing; }, true, "T/1",
       existing + "/T_1.png", ""},
      {"auto, missing folder, flag off",
       [&](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; n.of_pathau = missing; }, false, "T", missing + "/T.png",
       ""},
      {"auto, missing folder, flag on",
       [&](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; n.of_pathau = missing; }, true, "T",
       documents + "Captured/T.png", ""},
      {"unknown kind", [](rDestFN& n) { n.of_fnkind = 3; }, false, "", "", "screenshot001.png"},
      {"auto, title cut after the character rule", [](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; }, false,
       long_title.c_str(), "__" + std::string(cnTitleNameBytesMax - 2, 'x') + ".png", ""},
      {"auto, title climbs", [](rDestFN& n) { n.of_fnkind = FILE_NAME_AUTO; n.of_pathau = "/o"; }, true,
       "../../x", documents + "Captured/______x.png", ""},
      {"direct, folder only", [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "/a/"; }, false, "",
       "/a/screenshot.png", ""},
      {"direct, extension only", [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "/a/.gif"; },
       false, "", "/a/screenshot.png", ""},
      {"written: PDF", [](rDestFN& n) { n.of_format = OUTPUT_PDF; }, false, "", "screenshot001.jng", "", true},
      {"written: GIF", [](rDestFN& n) { n.of_format = OUTPUT_GIF; }, false, "", "screenshot001.jng", "", true},
      {"written: document", [](rDestFN& n) { n.of_format = OUTPUT_SSH; }, false, "", "screenshot001.jng", "", true},
      {"written: BMP", [](rDestFN& n) { n.of_format = OUTPUT_BMP; }, false, "", "screenshot001.bmp", "", true},
      {"written: direct GIF",
       [](rDestFN& n) { n.of_fnkind = FILE_NAME_DIRECT; n.of_direfn = "/a/b.gif"; n.of_format = OUTPUT_GIF; },
       false, "", "/a/b.jng", "", true},
  };
  for (const NameCase& c : cases) {
    // A new record for each case, because the call writes into it: a folder stored by one case
    // would change the name in the next.
    rDestFN naming;
    c.set(naming);
    const std::string answer =
        build_output_name(naming, {.default_folder = c.default_folder, .title = c.title, .documents = documents,
                                   .today = &cnFixedDay, .written_extension = c.written});
    EXPECT_EQ(answer, c.expected) << c.name;
    EXPECT_EQ(naming.last_name, c.expected) << c.name;
    // built_name can differ from the answer: the direct name /a/b.png in format 0 answers /a/b.jpg
    // while built_name is screenshot001.jpg, and the unknown kind 3 answers with an empty name
    // though built_name is still filled.
    if (!c.built.empty()) { EXPECT_EQ(naming.built_name, c.built) << c.name; }
  }
}

// The flag fills the folder field of the kind in use: inc_dpath for the default numbered kind,
// of_pathau for the automatic one. Both are empty by default, and /d gets its missing slash on the
// way to /d/Captured/.
TEST(BuildOutputName, TheDefaultFolderIsStoredIntoTheNaming) {
  rDestFN naming;
  build_output_name(naming, {.default_folder = true, .title = "", .documents = "/d", .today = &cnFixedDay});
  EXPECT_EQ(naming.inc_dpath, "/d/Captured/");
  naming.of_fnkind = FILE_NAME_AUTO;
  build_output_name(naming, {.default_folder = true, .title = "", .documents = "/d", .today = &cnFixedDay});
  EXPECT_EQ(naming.of_pathau, "/d/Captured/");
}

TEST(DestFN, WritesOneLineAndReadsItBack) {
  rDestFN naming;
  naming.of_format = OUTPUT_SSH;
  // The exact text counts here: the field order, yes and no for flags, words for kind and format,
  // quotes round texts only, and CR LF at the end. The two spaces are the indent, and savess lands
  // after the at sign.
  EXPECT_EQ(zef_test::write_text([&](cWriteFlow& flow) { naming.Write(flow, "  ", "savess"); }),
            "  ~{dest_fn@savess <of_fnkind=INCR;of_overex=no;of_direfn=\"\";of_pathau=\"\";of_format=SSH;"
            "inc_dpath=\"\";inc_bsfnm=\"screenshot\";inc_count=1;inc_dguse=yes;inc_digts=3;inc_dtuse=no;"
            "inc_sfuse=no;inc_sufix=\"\">}\r\n");

  // All thirteen written fields get a value other than their default, so one that Write or Read
  // drops makes the last Equals fail. The quotes inside of_direfn must also survive the trip
  // through the text.
  rDestFN changed;
  changed.of_fnkind = FILE_NAME_AUTO;
  changed.of_overex = true;
  changed.of_direfn = "say \"hi\"";
  changed.of_pathau = "/p";
  changed.of_format = OUTPUT_BMP;
  changed.inc_dpath = "/i";
  changed.inc_bsfnm = "b";
  changed.inc_count = -3;
  changed.inc_dguse = false;
  changed.inc_digts = 7;
  changed.inc_dtuse = true;
  changed.inc_sfuse = true;
  changed.inc_sufix = "s";
  zef_test::ParsedText text(zef_test::write_text([&](cWriteFlow& flow) { changed.Write(flow, "", "sendto"); }));
  rDestFN back;
  // A class name that does not match returns false and leaves the record at its defaults. The read
  // after it asks for SENDTO and matches the written sendto, so case does not count.
  EXPECT_FALSE(back.Read(text.First(), "savebm")) << "another class";
  EXPECT_TRUE(back.Equals(rDestFN{}));
  EXPECT_TRUE(back.Read(text.First(), "SENDTO"));
  EXPECT_TRUE(back.Equals(changed));
}

TEST(DestFN, ReadKeepsWhatItDoesNotTake) {
  // Values are taken one by one, so one that does not fit does not stop the rest: OF_FORMAT
  // matches in capitals, the key other is passed over, and inc_dpath at the end is still read.
  zef_test::ParsedText text(
      "~{dest_fn@savebm <OF_FORMAT=JPG;of_fnkind=dall;inc_count=\"x\";inc_bsfnm=12;other=1;inc_dpath=\"/a\">}");
  rDestFN naming;
  ASSERT_TRUE(naming.Read(text.First(), "savebm"));
  EXPECT_EQ(naming.of_format, OUTPUT_JPG);
  EXPECT_EQ(naming.of_fnkind, FILE_NAME_AUTO) << "an unknown name gives the fallback";
  EXPECT_EQ(naming.inc_count, 1) << "a text is no integer";
  EXPECT_EQ(naming.inc_bsfnm, "screenshot") << "a number is no text";
  EXPECT_EQ(naming.inc_dpath, "/a");
}

}  // namespace
