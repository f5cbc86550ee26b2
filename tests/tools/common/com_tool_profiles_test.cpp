/*
 * Checks how lists of tool profiles are filled, written to files and read back. Most tests save a
 * cProfiles list into a temporary folder or hand bytes straight to tool_profiles_read, then
 * compare profile_names of the result with an expected string. That string carries order, names
 * and kinds together, so one comparison covers all three. The last test works on the global lists
 * instead: there the folders have to be set up before tool_profiles_start, and the saved files are
 * looked at after tool_profiles_close.
 */
#include "tools/common/com_tool_profiles.h"

#include <gtest/gtest.h>

#include <regex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shape_attr.h"
#include "tools/common/com_profile_box.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "capture/settings/com_installs.h"

#include <filesystem>

namespace {

// The list as "name:kind" words.
std::string profile_names(const cProfiles& list) {
  std::string out;
  // The blank goes in front of each item but the first, so nothing trails at the end. Names are
  // not quoted: a name ending in a blank shows up as "<LAST> :2".
  for (const rToolProfile* item = list.FirstRecord(); item; item = list.NextRecord(item))
    out += (out.empty() ? "" : " ") + item->name + ":" + std::to_string(item->kind);
  return out;
}

// The save time differs from run to run, so its quoted value becomes "-" before texts are
// compared. The pattern ends at the next quote and leaves the rest of the file alone.
std::string masked_file(const std::string& path) {
  return std::regex_replace(zef_test::read_file(path), std::regex("LastSave = \"[^\"]*\""), "LastSave = \"-\"");
}

// Frames a body as the section of the given tool. The section name comes from tool_profiles_kind,
// so bytes made by hand carry the name the reader looks for. The body brings its own "\r\n" line
// ends and may be empty.
std::string section_of(uint8_t tool, const std::string& body) {
  return "~}\r\n~\\profiles@" + std::string(tool_profiles_kind(tool).file.section) + "\\\r\n" + body + "~\\\\\r\n";
}

TEST(ToolProfiles, AFirstRunListsDefaultAndLastAndWritesOnlyLast) {
  struct rCase {
    uint8_t tool;
    const char* file;
    // The opening of the record's block as it stands in the file; the shadow's starts with "~{",
    // the others with "~[".
    const char* record;
    int kind;
  };
  const rCase cases[] = {
      {TOOL_PROFILES_ANNOTATION, "tool-annotation.profiles", "~[tool_annot <", 2},
      {TOOL_PROFILES_TEXT, "tool-text.profiles", "~[tool_text <", 3},
      {TOOL_PROFILES_MAGNIFIER, "tool-magnifier.profiles", "~[tool_magn <", 8},
      {TOOL_PROFILES_SHAPE, "tool-shape.profiles", "~[tool_shape <", 4},
      {TOOL_PROFILES_LINE, "tool-line.profiles", "~[tool_line <", 5},
      {TOOL_PROFILES_SHADOW, "tool-shadow.profiles", "~{shadow_attr <", 7},
      {TOOL_PROFILES_NUMBERING, "tool-numbering.profiles", "~[numbering <", 6},
  };
  for (const rCase& c : cases) {
    zef_test::TempDir dir;
    cProfiles list;
    // With no file in the folder the load returns false but still fills the list, so false here
    // means "nothing read", not "list unusable".
    EXPECT_FALSE(tool_profiles_load(dir.path().string(), c.tool, TOOL_PROFILES_USER, list)) << c.file;
    const std::string k = std::to_string(c.kind);
    EXPECT_EQ(profile_names(list), "<Default>:" + k + " <Last>:" + k) << c.file;
    ASSERT_TRUE(tool_profiles_save(dir.path().string(), c.tool, list)) << c.file;
    const std::string text = masked_file(dir / c.file);
    // One record, named "<Last>"; "<Default>" is never written.
    EXPECT_EQ(text.find("<Default>"), std::string::npos) << c.file;
    // The search includes the four blanks of indentation, so the opening itself sits at record +
    // 4. Searching again from record + 5 starts just past its first character and can only hit a
    // second record.
    const size_t record = text.find("    " + std::string(c.record));
    ASSERT_NE(record, std::string::npos) << text;
    EXPECT_EQ(text.find(c.record, record + 5), std::string::npos) << c.file;
    // The name line is followed at once by the ends of the block and the section, so no further
    // profile can stand behind "<Last>".
    EXPECT_NE(text.find("    ~<name = \"<Last>\" >\r\n  ~]\r\n\r\n~\\\\\r\n"), std::string::npos) << text;
    cProfiles back;
    EXPECT_TRUE(tool_profiles_load(dir.path().string(), c.tool, TOOL_PROFILES_USER, back)) << c.file;
    EXPECT_EQ(profile_names(back), profile_names(list)) << c.file;
  }
}

// A default record of R with a fixed locale, so that files do not follow the machine's.
template <class R>
std::unique_ptr<R> pinned() {
  auto record = R::Create();
  // Decided at compile time for each R: a record type without loc_lang still compiles and is
  // returned as Create made it. A type that has loc_lang needs loc_cntr as well.
  if constexpr (requires { record->loc_lang; }) {
    record->loc_lang = "en";
    record->loc_cntr = "US";
  }
  return record;
}

// The third record gets one changed field, so the golden file also shows a value that was set. R
// must have either txt_padng or mag_factr, or the template does not compile. The quotes in the
// name bring their escaping into the file.
template <class R>
void fill_golden(cProfiles& list) {
  list.Append("<Default>", pinned<R>());
  list.Append("<Last>", pinned<R>());
  auto named = pinned<R>();
  if constexpr (requires { named->txt_padng; })
    named->txt_padng = 4;
  else
    named->mag_factr = 3;
  list.Append("Say \"cheese\"", std::move(named));
}

// The whole files as the program writes them, save time masked.
TEST(ToolProfiles, GoldenFilesOfTheThreeTools) {
  struct rCase {
    uint8_t tool;
    // Points to the fill_golden instance for the row's record type, which lets one loop serve
    // three different types.
    void (*fill)(cProfiles&);
    const char* file;
  };
  const rCase cases[] = {
      {TOOL_PROFILES_ANNOTATION, fill_golden<rTAnnotAttr>, "tool-annotation.profiles"},
      {TOOL_PROFILES_TEXT, fill_golden<rTTextAttr>, "tool-text.profiles"},
      {TOOL_PROFILES_MAGNIFIER, fill_golden<rTMagnAttr>, "tool-magnifier.profiles"},
  };
  for (const rCase& c : cases) {
    zef_test::TempDir dir;
    cProfiles list;
    c.fill(list);
    ASSERT_TRUE(tool_profiles_save(dir.path().string(), c.tool, list));
    const std::string text = masked_file(dir / c.file);
    const std::string golden = zef_test::fixture(std::string("tools/") + c.file);
    // With ZEF_WRITE_GOLDEN set, the fixture is overwritten first, and the comparison after it
    // only sees what was just written. A real check needs a run without the variable.
    if (std::getenv("ZEF_WRITE_GOLDEN")) zef_test::write_file(golden, text);
    EXPECT_EQ(text, zef_test::read_file(golden)) << c.file;
  }
}

// A first start writes the shadow, line, shape and numbering files with "<Last>" alone.
TEST(ToolProfiles, GoldenFirstFilesOfShadowLineShapeAndNumbering) {
  struct rCase {
    uint8_t tool;
    const char* file;
  };
  const rCase cases[] = {
      {TOOL_PROFILES_SHADOW, "tool-shadow.profiles"},
      {TOOL_PROFILES_LINE, "tool-line.profiles"},
      {TOOL_PROFILES_SHAPE, "tool-shape.profiles"},
      {TOOL_PROFILES_NUMBERING, "tool-numbering.profiles"},
  };
  for (const rCase& c : cases) {
    zef_test::TempDir dir;
    cProfiles list;
    // The result is not checked, because the folder is empty and false is expected. The call is
    // there to fill the list with the built-in entries.
    tool_profiles_load(dir.path().string(), c.tool, TOOL_PROFILES_USER, list);
    ASSERT_TRUE(tool_profiles_save(dir.path().string(), c.tool, list));
    const std::string text = masked_file(dir / c.file);
    // The table holds the name of the saved file; its fixture has "first-" in front, so
    // tool-line.profiles is compared with tools/first-tool-line.profiles.
    const std::string golden = zef_test::fixture(std::string("tools/first-") + c.file);
    if (std::getenv("ZEF_WRITE_GOLDEN")) zef_test::write_file(golden, text);
    EXPECT_EQ(text, zef_test::read_file(golden)) << c.file;
  }
}

// A line profiles file made by hand may hold a shape's block: it is listed with the line
// profiles, and choosing it leaves the edited line as it was.
TEST(ToolProfiles, ABlockOfAnotherKindIsListedButNeverApplied) {
  const std::string bytes = section_of(
      TOOL_PROFILES_LINE, "  ~[profiles]\r\n    ~[tool_line]\r\n    ~]\r\n    ~<name = \"<Last>\" >\r\n"
                          "    ~[tool_shape <shp_usebo=yes>]\r\n    ~]\r\n    ~<name = \"Box\" >\r\n  ~]\r\n");
  cProfiles list;
  ASSERT_TRUE(tool_profiles_read(bytes, TOOL_PROFILES_LINE, TOOL_PROFILES_USER, list));
  // The bytes hold no "<Default>"; the reader puts it in front. That moves Box, the second block
  // of the file, to the third place.
  EXPECT_EQ(profile_names(list), "<Default>:5 <Last>:5 Box:4");
  cProfileBox box = cProfileBox::Of<rTLineAttr>(&list, nullptr);
  auto working = rTLineAttr::Create();
  working->pen_width = 9;
  auto before = rTLineAttr::Create();
  // Copied after pen_width was changed, so the comparison at the end is with the edited record and
  // not with a fresh one.
  before->Assign(working.get());
  // Counted from 0, index 2 is Box, the shape block.
  EXPECT_FALSE(box.Choose(2, *working));
  EXPECT_TRUE(working->Equals(before.get()));
}

TEST(ToolProfiles, AReadOnlyUserFileIsRead) {
  zef_test::TempDir dir;
  cProfiles list;
  tool_profiles_load(dir.path().string(), TOOL_PROFILES_SHADOW, TOOL_PROFILES_USER, list);
  auto shade = rShadowAttr::Create();
  shade->shd_ofset = 8;
  list.Append("Far", std::move(shade));
  ASSERT_TRUE(tool_profiles_save(dir.path().string(), TOOL_PROFILES_SHADOW, list));
  // The replace option sets the whole mode to owner read. For an ordinary user, a load that also
  // asked for write access would now be refused.
  std::filesystem::permissions(dir / "tool-shadow.profiles", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  cProfiles back;
  EXPECT_TRUE(tool_profiles_load(dir.path().string(), TOOL_PROFILES_SHADOW, TOOL_PROFILES_USER, back));
  EXPECT_EQ(profile_names(back), "<Default>:7 <Last>:7 Far:7");
}

// Each row reads the same bytes once as a user list and once as a factory list. Both get
// "<Default>" in front. In these rows the user list also gains a "<Last>" when the bytes bring
// none of the tool's own kind, while the factory list goes without. "<LAST> " counts as "<Last>"
// and keeps its spelling, so no second one is added.
TEST(ToolProfiles, WhatAUserListHoldsAfterAReadOfOtherFiles) {
  struct rCase {
    const char* name;
    std::string bytes;
    // Expected result of the user read. A section without a profiles block still counts as parsed
    // and gives the built-in entries.
    bool parsed;
    const char* user;     // the user list
    const char* factory;  // the factory list of the same bytes
  };
  const std::string annot = "    ~[tool_annot]\r\n    ~]\r\n";
  // The name line comes after the block it names, so each call yields one complete annotation
  // profile, and the order of calls is the order in the list.
  const auto named = [&](const char* name) { return annot + "    ~<name = \"" + name + "\" >\r\n"; };
  const auto block = [](const std::string& inner) { return "  ~[profiles]\r\n" + inner + "  ~]\r\n"; };
  const rCase cases[] = {
      {"unparsable", "~[unclosed <\"", false, "<Default>:2 <Last>:2", "<Default>:2"},
      {"no profiles block", section_of(TOOL_PROFILES_ANNOTATION, ""), true, "<Default>:2 <Last>:2", "<Default>:2"},
      {"as written", section_of(TOOL_PROFILES_ANNOTATION, block(named("<Last>") + named("Mine"))), true,
       "<Default>:2 <Last>:2 Mine:2", "<Default>:2 <Last>:2 Mine:2"},
      {"last in another case", section_of(TOOL_PROFILES_ANNOTATION, block(named("<LAST> ") + named("Mine"))), true,
       "<Default>:2 <LAST> :2 Mine:2", "<Default>:2 <LAST> :2 Mine:2"},
      {"a named profile first", section_of(TOOL_PROFILES_ANNOTATION, block(named("Mine") + named("Yours"))), true,
       "<Default>:2 <Last>:2 Mine:2 Yours:2", "<Default>:2 Mine:2 Yours:2"},
      {"a last of another kind",
       section_of(TOOL_PROFILES_ANNOTATION, block("    ~[tool_text]\r\n    ~]\r\n    ~<name = \"<Last>\" >\r\n")), true,
       "<Default>:2 <Last>:2 <Last>:3", "<Default>:2 <Last>:3"},
      {"a block of another kind listed",
       section_of(TOOL_PROFILES_ANNOTATION,
                  block(named("<Last>") + "    ~{shadow_attr <shd_using=yes>}\r\n    ~<name = \"Shade\" >\r\n")),
       true, "<Default>:2 <Last>:2 Shade:7", "<Default>:2 <Last>:2 Shade:7"},
  };
  for (const rCase& c : cases) {
    cProfiles user, factory;
    EXPECT_EQ(tool_profiles_read(c.bytes, TOOL_PROFILES_ANNOTATION, TOOL_PROFILES_USER, user), c.parsed) << c.name;
    EXPECT_EQ(profile_names(user), c.user) << c.name;
    // Only the list matters here; the result of the read was checked with the user list.
    tool_profiles_read(c.bytes, TOOL_PROFILES_ANNOTATION, TOOL_PROFILES_FACTORY, factory);
    EXPECT_EQ(profile_names(factory), c.factory) << c.name;
  }
}

TEST(ToolProfiles, AQuotedNameAndABlockOfAnotherKindRoundTrip) {
  zef_test::TempDir dir;
  cProfiles list;
  // Loading from the empty folder puts "<Default>" and "<Last>" in place, so the two profiles
  // appended below come third and fourth.
  tool_profiles_load(dir.path().string(), TOOL_PROFILES_TEXT, TOOL_PROFILES_USER, list);
  auto shade = rShadowAttr::Create();
  shade->shd_using = true;
  shade->shd_ofset = 7;
  list.Append("Soft \"grey\"", std::move(shade));
  auto wide = rTTextAttr::Create();
  wide->txt_padng = 33;
  list.Append("\"Wide\"", std::move(wide));
  ASSERT_TRUE(tool_profiles_save(dir.path().string(), TOOL_PROFILES_TEXT, list));
  // A quote inside a name is written twice, so the name Soft "grey" stands in the file as "Soft
  // ""grey""" with its outer quotes.
  EXPECT_NE(zef_test::read_file(dir / "tool-text.profiles").find("~<name = \"Soft \"\"grey\"\"\" >"),
            std::string::npos);
  cProfiles back;
  ASSERT_TRUE(tool_profiles_load(dir.path().string(), TOOL_PROFILES_TEXT, TOOL_PROFILES_USER, back));
  EXPECT_EQ(profile_names(back), "<Default>:3 <Last>:3 Soft \"grey\":7 \"Wide\":3");
  // RecordAt counts from 1: behind the two built-in entries the shadow record is 3 and the text
  // record 4.
  EXPECT_TRUE(back.RecordAt(3)->Record<rShadowAttr>()->Equals(list.RecordAt(3)->Record<rShadowAttr>()));
  EXPECT_TRUE(back.RecordAt(4)->Record<rTTextAttr>()->Equals(list.RecordAt(4)->Record<rTTextAttr>()));
}

// The profiles file was once made anew over the old one, so a write that failed half-way
// lost every profile at the next start.
TEST(ToolProfiles, AWriteFailingAtAnyByteKeepsTheOldFile) {
  zef_test::TempDir dir;
  cProfiles list;
  tool_profiles_load(dir.path().string(), TOOL_PROFILES_ANNOTATION, TOOL_PROFILES_USER, list);
  list.Append("Mine", rTAnnotAttr::Create());
  ASSERT_TRUE(tool_profiles_save(dir.path().string(), TOOL_PROFILES_ANNOTATION, list));
  const std::string path = dir / "tool-annotation.profiles";
  const std::string old = zef_test::read_file(path);
  // Added after the first save, so the file on disk lacks Yours while the list in memory has it. A
  // failed save must leave the disk in that older state.
  list.Append("Yours", rTAnnotAttr::Create());
  // The length in bytes of the new text. Each limit below it must make the save fail, which relies
  // on every save producing a text of this length.
  const int64_t size = int64_t(profiles_file_text(tool_profiles_kind(TOOL_PROFILES_ANNOTATION).file, list).size());
  for (int64_t limit = 0; limit < size; ++limit) {
    {
      // The limit lives only inside this block, so it is gone before the file is read back.
      zef_test::FileSizeLimit cut(limit);
      ASSERT_FALSE(tool_profiles_save(dir.path().string(), TOOL_PROFILES_ANNOTATION, list)) << limit;
    }
    ASSERT_EQ(zef_test::read_file(path), old) << limit;
    // The folder must hold the old file alone: a failed save may not leave a partial file beside
    // it.
    ASSERT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"tool-annotation.profiles"}) << limit;
  }
  {
    // A limit of exactly the full size has to be enough, which shows that the loop went up to the
    // last failing byte.
    zef_test::FileSizeLimit cut(size);
    ASSERT_TRUE(tool_profiles_save(dir.path().string(), TOOL_PROFILES_ANNOTATION, list));
  }
  cProfiles back;
  ASSERT_TRUE(tool_profiles_load(dir.path().string(), TOOL_PROFILES_ANNOTATION, TOOL_PROFILES_USER, back));
  EXPECT_EQ(profile_names(back), "<Default>:2 <Last>:2 Mine:2 Yours:2");
}

TEST(ToolProfiles, TheRoutinesOfTheListsUseTheDataAndProgramFolders) {
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  // All these folders point into the temporary one before any list is loaded, so the start and
  // close below stay away from the profiles of whoever runs the test.
  env.Set("HOME", (dir / "home").c_str());
  env.Set("XDG_DATA_HOME", (dir / "data").c_str());
  env.Set("XDG_STATE_HOME", (dir / "state").c_str());
  env.Set("XDG_CONFIG_HOME", (dir / "config").c_str());
  std::filesystem::create_directories(dir / "program");
  // Presets are looked for in the folder of this path. The program file itself need not exist;
  // only its folder was created.
  installs_settle(dir / "program/Quellon-Pictavon");
  // The program folder's line presets: read, never written.
  cProfiles presets;
  // Saved without a "<Last>", and gLinePresets shows none after the start either: a factory list
  // read from a file does not gain one.
  presets.Append("<Default>", rTLineAttr::Create());
  presets.Append("Thin", rTLineAttr::Create());
  ASSERT_TRUE(tool_profiles_save(dir / "program", TOOL_PROFILES_LINE, presets));
  const std::string preset_file = zef_test::read_file(dir / "program/tool-line.profiles");
  tool_profiles_start();
  EXPECT_EQ(profile_names(*gAnnotationProfiles), "<Default>:2 <Last>:2");
  EXPECT_EQ(profile_names(*gMagnifierFactoryProfiles), "<Default>:8 <Last>:8");
  EXPECT_EQ(profile_names(*gLinePresets), "<Default>:5 Thin:5");
  // The program folder has no shape file, and then a factory list starts with both built-in
  // entries, unlike the line presets read from their file.
  EXPECT_EQ(profile_names(*gShapePresets), "<Default>:4 <Last>:4");
  EXPECT_EQ(profile_names(*gShadowProfiles), "<Default>:7 <Last>:7");
  EXPECT_EQ(profile_names(*gNumberingProfiles), "<Default>:6 <Last>:6");
  // One user list and one preset list are changed in memory. Closing must write the first and drop
  // the second.
  gTextProfiles->Append("Mine", rTTextAttr::Create());
  gLinePresets->Append("Changed", rTLineAttr::Create());
  tool_profiles_close();
  EXPECT_EQ(zef_test::read_file(dir / "program/tool-line.profiles"), preset_file);
  EXPECT_EQ(zef_test::entries(dir / "program"), std::vector<std::string>{"tool-line.profiles"});
  for (const char* file : {"tool-shadow.profiles", "tool-line.profiles", "tool-shape.profiles", "tool-numbering.profiles"})
    EXPECT_TRUE(std::filesystem::exists(data_folder() + file)) << file;
  cProfiles back;
  EXPECT_TRUE(tool_profiles_load(data_folder(), TOOL_PROFILES_TEXT, TOOL_PROFILES_USER, back));
  EXPECT_EQ(profile_names(back), "<Default>:3 <Last>:3 Mine:3");
  // A load needs the global list to exist, so the close has to leave it in place. Mine appears
  // once afterwards, so loading replaces the entries instead of adding to them.
  EXPECT_TRUE(load_text_profiles());
  EXPECT_EQ(profile_names(*gTextProfiles), "<Default>:3 <Last>:3 Mine:3");

  // Moving from the global pointer leaves it null, and both routines must answer false without
  // touching a list.
  std::unique_ptr<cProfiles> kept = std::move(gAnnotationProfiles);
  EXPECT_FALSE(load_annotation_profiles());
  EXPECT_FALSE(save_annotation_profiles());
  // The list is global and outlives this test, so it goes back for whatever runs later in the same
  // process.
  gAnnotationProfiles = std::move(kept);
  installs_settle("");
}

}  // namespace
