/*
 * Checks how tool profile lists are written to a text file and read back. One test saves a list,
 * compares the text piece by piece, loads it into a second list and then cuts further saves short.
 * The others cover a list with nothing to write, and input that is foreign, damaged or missing.
 * The exact text matters, line ends included, because it is the stored format.
 */
#include "capture/settings/com_profiles_file.h"

#include <gtest/gtest.h>

#include <regex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_profiles.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

// The first word gives the file name, "tool-annotation.profiles"; the second names the section,
// "profiles@tool_annotation"; the third is the Content line of the header.
constexpr rProfilesFile cnAnnotFile{"tool-annotation", "tool_annotation", "Test Annotation Tool Profiles"};

// The list as "name:kind" words.
std::string listed(const cProfiles& list) {
  std::string out;
  for (const rToolProfile* item = list.FirstRecord(); item; item = list.NextRecord(item))
    out += (out.empty() ? "" : " ") + item->name + ":" + std::to_string(item->kind);
  return out;
}

TEST(ProfilesFile, ListsRoundTripAndTheFirstItemIsNeverWritten) {
  zef_test::TempDir dir;
  cProfiles list;
  list.Append("<Default>", rTAnnotAttr::Create());
  // Only the position exempts an item from being written: this second one has a bracketed name too
  // and must still survive the round trip.
  list.Append("<Last>", rTAnnotAttr::Create());
  auto red = rTAnnotAttr::Create();
  // Flips one setting so that the record differs from a newly created one; otherwise a load that
  // ignored the stored values would pass.
  red->shp_usebo = !red->shp_usebo;
  list.Append("Red \"big\" arrows", std::move(red));
  list.Append("other kind", rTTextAttr::Create());
  ASSERT_TRUE(profiles_file_save(dir.path().string(), cnAnnotFile, list));

  const std::string text = zef_test::read_file(dir / "tool-annotation.profiles");
  // The save time changes from run to run, so it is masked before the text is compared.
  const std::string masked = std::regex_replace(text, std::regex("LastSave = \"[^\"]*\""), "LastSave = \"-\"");
  EXPECT_EQ(masked.rfind("~}\r\n~{#ZodiZero = 1.00 }\r\n~{#Content  = \"Test Annotation Tool Profiles\" }\r\n", 0), 0u);
  EXPECT_NE(masked.find("\r\n~\\profiles@tool_annotation\\\r\n\r\n  ~[profiles]\r\n"), std::string::npos) << masked;
  EXPECT_NE(masked.find("    ~<name = \"Red \"\"big\"\" arrows\" >\r\n"), std::string::npos);
  EXPECT_EQ(masked.find("<Default>"), std::string::npos);
  EXPECT_EQ(masked.substr(masked.size() - 13), "  ~]\r\n\r\n~\\\\\r\n");

  cProfiles back;
  // Loading appends to what the list already holds. The caller supplies the first item, which the
  // file does not contain.
  back.Append("<Default>", rTAnnotAttr::Create());
  EXPECT_EQ(profiles_file_load(dir.path().string(), cnAnnotFile, back), PROFILES_FILE_READ);
  EXPECT_EQ(listed(back), "<Default>:2 <Last>:2 Red \"big\" arrows:2 other kind:3");
  EXPECT_TRUE(back.RecordAt(3)->Record<rTAnnotAttr>()->Equals(list.RecordAt(3)->Record<rTAnnotAttr>()));

  // A write cut at any length keeps the old file and leaves no temporary one.
  list.Append("one more", rTAnnotAttr::Create());
  // The list has grown by one item, so its text is longer than the old file and even a limit of
  // the full old size cuts the write.
  for (int64_t limit : {int64_t(0), int64_t(1), int64_t(text.size() / 2), int64_t(text.size())}) {
    {
      // The inner block ends the limit before the files are read back.
      zef_test::FileSizeLimit cut(limit);
      EXPECT_FALSE(profiles_file_save(dir.path().string(), cnAnnotFile, list)) << limit;
    }
    EXPECT_EQ(zef_test::read_file(dir / "tool-annotation.profiles"), text) << limit;
    EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"tool-annotation.profiles"}) << limit;
  }
}

TEST(ProfilesFile, ADefaultAloneWritesAnEmptySection) {
  cProfiles list;
  list.Append("<Default>", rTAnnotAttr::Create());
  const std::string text = profiles_file_text(cnAnnotFile, list);
  EXPECT_NE(text.find("~\\profiles@tool_annotation\\\r\n\r\n\r\n~\\\\\r\n"), std::string::npos) << text;
}

TEST(ProfilesFile, WhatAReadFindsInOtherFiles) {
  struct rCase {
    const char* name;
    std::string bytes;
    eProfilesFileRead read;
    const char* listed;
  };
  // The record's block comes before its name, so a name belongs to the record just read; a name
  // with no record ahead of it is dropped.
  const std::string block = "  ~[profiles]\r\n    ~[tool_annot]\r\n    ~]\r\n    ~<name = \"A\" >\r\n  ~]\r\n";
  // Only broken syntax counts as unparsable. A file without the wanted section or block reads
  // successfully and adds nothing, and section names match in any letter case.
  const rCase cases[] = {
      {"not ZodiZero", "~[unclosed <\"", PROFILES_FILE_UNPARSABLE, ""},
      {"another section", "~\\profiles@tool_text\\\r\n" + block + "~\\\\\r\n", PROFILES_FILE_READ, ""},
      {"no block", "~\\profiles@tool_annotation\\\r\n~\\\\\r\n", PROFILES_FILE_READ, ""},
      {"section name in another case", "~\\PROFILES@Tool_Annotation\\\r\n" + block + "~\\\\\r\n", PROFILES_FILE_READ,
       "A:2"},
      {"name before any record", "~\\profiles@tool_annotation\\\r\n  ~[profiles]\r\n    ~<name = \"lost\" >\r\n  ~]\r\n~\\\\",
       PROFILES_FILE_READ, ""},
  };
  for (const rCase& c : cases) {
    cProfiles list;
    EXPECT_EQ(profiles_file_read(c.bytes, cnAnnotFile, list), c.read) << c.name;
    EXPECT_EQ(listed(list), c.listed) << c.name;
  }
  zef_test::TempDir dir;
  cProfiles list;
  // A missing file has a result of its own, so a caller can tell a first start from a damaged
  // file.
  EXPECT_EQ(profiles_file_load(dir.path().string(), cnAnnotFile, list), PROFILES_FILE_MISSING);
  EXPECT_FALSE(profiles_file_save("", cnAnnotFile, list));
}

}  // namespace
