// The composition profiles file: what the two built-in profiles write, quoted names, a
// record without a name, a save loaded back, missing and broken files, and a write cut at
// every byte that leaves the old file.
#include "composer/model/com_composition_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

// Checks the profiles file by saving lists into a temporary folder, comparing the raw text, and
// loading it into a second list. "<Default>" is never stored: a save skips it and a load puts a
// fresh one in front, so changes to it do not survive. The other records keep their order and
// names. A failed load still leaves a usable list, and a failed save leaves the old file as it
// was.
const std::string cnProfilesName = "composition.profiles";

std::vector<std::string> names_in(const cProfiles& list) {
  std::vector<std::string> names;
  for (const rToolProfile* item = list.FirstRecord(); item; item = list.NextRecord(item)) names.push_back(item->name);
  return names;
}

// The search moves on by one character after each find, so overlapping matches would count
// separately; the parts searched for here cannot overlap themselves.
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(CompositionProfiles, TheBuiltInProfilesAsWritten) {
  zef_test::TempDir folder;
  cProfiles list;
  list.Append("<Default>", rComposition::Create());
  ASSERT_TRUE(composition_profiles_save(folder.path().string(), list));
  std::string text = zef_test::read_file(folder / cnProfilesName);
  EXPECT_TRUE(text.starts_with("~}\r\n~{#ZodiZero = 1.00 }\r\n"
                               "~{#Content  = \"Quellon Pictavon Composition Profiles\" }\r\n"))
      << text;
  // "<Default>" alone: an empty section.
  EXPECT_TRUE(text.ends_with("\r\n\r\n~\\profiles@composition\\\r\n\r\n\r\n~\\\\\r\n")) << text;

  list.Append("<Last>", rComposition::Create());
  ASSERT_TRUE(composition_profiles_save(folder.path().string(), list));
  text = zef_test::read_file(folder / cnProfilesName);
  // Of the two records only "<Last>" is written, so one block opens and the name "<Default>"
  // appears nowhere.
  EXPECT_EQ(count_of(text, "~[composition "), 1u) << text;
  EXPECT_EQ(count_of(text, "<Default>"), 0u) << text;
  EXPECT_NE(text.find("~\\profiles@composition\\\r\n\r\n  ~[profiles]\r\n    ~[composition "), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("    ~<name = \"<Last>\" >\r\n  ~]\r\n\r\n~\\\\\r\n")) << text;
}

TEST(CompositionProfiles, LoadAfterSave) {
  zef_test::TempDir folder;
  cProfiles list;
  list.Append("<Default>", rComposition::Create());
  auto changed_default = rComposition::Create();
  // Brings fresh settings into the form that the loaded "<Default>" has; plain fresh settings are
  // not what the comparison below is about.
  composition_profile_form(*changed_default);  // fresh settings as the scene panel shows them
  list.FirstRecord()->Record<rComposition>()->mg_margdx = 77;  // never written
  list.Append("<Last>", rComposition::Create());
  auto mine = rComposition::Create();
  mine->df_border = true;
  list.Append("my \"best\"", std::move(mine));
  list.Append("plain", rComposition::Create());
  ASSERT_TRUE(composition_profiles_save(folder.path().string(), list));
  // A quote inside a name is written twice: my "best" becomes "my ""best""" with the outer quotes.
  EXPECT_NE(zef_test::read_file(folder / cnProfilesName).find("~<name = \"my \"\"best\"\"\" >"), std::string::npos);

  cProfiles read;
  ASSERT_TRUE(composition_profiles_load(folder.path().string(), read));
  EXPECT_EQ(names_in(read), (std::vector<std::string>{"<Default>", "<Last>", "my \"best\"", "plain"}));
  EXPECT_TRUE(read.FirstRecord()->Record<rComposition>()->Equals(changed_default.get()));
  // Counting from 1, the third record is my "best", the one saved with the border on.
  EXPECT_TRUE(read.RecordAt(3)->Record<rComposition>()->df_border);
}

// The default is put in front here too, so the file's only record is the second. A missing name is
// no error, and no "<Last>" is added when the file could be read.
TEST(CompositionProfiles, ARecordWithoutANameHasAnEmptyName) {
  zef_test::TempDir folder;
  zef_test::write_file(folder / cnProfilesName,
                       "~}\r\n~\\profiles@composition\\\r\n  ~[profiles]\r\n    ~[composition <df_border = yes>]\r\n"
                       "    ~]\r\n  ~]\r\n~\\\\\r\n");
  cProfiles read;
  ASSERT_TRUE(composition_profiles_load(folder.path().string(), read));
  EXPECT_EQ(names_in(read), (std::vector<std::string>{"<Default>", ""}));
  EXPECT_TRUE(read.RecordAt(2)->Record<rComposition>()->df_border);
}

TEST(CompositionProfiles, MissingAndBrokenFiles) {
  zef_test::TempDir folder;
  cProfiles read;
  // Both loads below fail, yet neither may leave old records in the list: a missing file gives the
  // two built-in profiles, a broken one only "<Default>".
  read.Append("stale", rComposition::Create());
  EXPECT_FALSE(composition_profiles_load(folder.path().string(), read));
  EXPECT_EQ(names_in(read), (std::vector<std::string>{"<Default>", "<Last>"}));
  zef_test::write_file(folder / cnProfilesName, "~{unclosed");
  EXPECT_FALSE(composition_profiles_load(folder.path().string(), read));
  EXPECT_EQ(names_in(read), (std::vector<std::string>{"<Default>"}));
  // Without the list both do nothing.
  EXPECT_FALSE(load_composition_profiles());
  EXPECT_FALSE(save_composition_profiles());
}

TEST(CompositionProfiles, AWriteCutAtAnyByteKeepsTheOldFile) {
  zef_test::TempDir folder;
  cProfiles list;
  list.Append("<Default>", rComposition::Create());
  list.Append("<Last>", rComposition::Create());
  ASSERT_TRUE(composition_profiles_save(folder.path().string(), list));
  const std::string old_text = zef_test::read_file(folder / cnProfilesName);
  // The extra record makes the new file differ from the old one, so a partly replaced file could
  // not pass for the old text.
  list.Append("new", rComposition::Create());
  ASSERT_TRUE(composition_profiles_save(folder.path().string(), list));
  const int64_t size = int64_t(zef_test::read_file(folder / cnProfilesName).size());
  zef_test::write_file(folder / cnProfilesName, old_text);
  // Tries every limit below the full size of the new file, from no bytes at all to one byte short.
  for (int64_t cut = 0; cut < size; ++cut) {
    bool saved = true;
    {
      // The limit covers only the save; it ends with the block, before the file and the folder are
      // read.
      zef_test::FileSizeLimit full(cut);
      saved = composition_profiles_save(folder.path().string(), list);
    }
    ASSERT_FALSE(saved) << cut;
    ASSERT_EQ(zef_test::read_file(folder / cnProfilesName), old_text) << cut;
    // The profiles file must be alone in the folder, so a half-written temporary file has to be
    // removed too.
    ASSERT_EQ(zef_test::entries(folder.path()), std::vector<std::string>{cnProfilesName}) << cut;
  }
}

}  // namespace
