// Profiles and skin files: what a list writes and reads back, the names "<Default>" and
// "<Last>", name lines without a record, and a skin list read anew.
#include "capture/records/com_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/capture/records/zef_test_records.h"
#include "tests/support/zef_test_flow.h"

namespace {

using zef_test::RecordDocument;

// The skip is a count of leading items to leave out, and the indentation goes before each line of
// the block.
std::string profiles_text(const cProfiles& profiles, std::string_view indentation, int32_t skip) {
  return zef_test::write_text([&](cWriteFlow& flow) { profiles.Write(flow, indentation, skip); });
}

// Reads the first structure of the text into the list; the cursor must end on its close.
template <class L>
bool profiles_read_list(L& list, const std::string& text) {
  RecordDocument document(text);
  const rTCToken* start = document.First();
  const rTCToken* cursor = start;
  // The cursor is passed by reference. On success it rests on the closing token and not past it,
  // so the caller still has to step on. On refusal it must not move, so that the same token can be
  // offered to another reader.
  const bool answer = list.Read(cursor);
  if (answer) EXPECT_EQ(cursor, start->pair) << text;
  else EXPECT_EQ(cursor, start) << text;
  return answer;
}

// Walks the list from its first item until there is no next one, so the names come in list order
// and an unnamed item gives an empty string.
std::vector<std::string> profile_names_of(const cProfiles& profiles) {
  std::vector<std::string> names;
  for (const rToolProfile* item = profiles.FirstRecord(); item; item = profiles.NextRecord(item))
    names.push_back(item->name);
  return names;
}

// When the skip covers the whole list, not even an empty block is written: that holds for no items
// with skip 0 and for one item with skip 1.
TEST(Profiles, WritesNothingUpToTheItemsItSkips) {
  cProfiles profiles;
  EXPECT_EQ(profiles_text(profiles, "  ", 0), "");
  profiles.Append("<Default>", rTLineAttr::Create());
  EXPECT_EQ(profiles_text(profiles, "  ", 1), "");
  // An item is its record's block, two spaces further in than the list, followed by its name line.
  // The name comes after the record, which is why reading has to give a name to the record before
  // it.
  EXPECT_EQ(profiles_text(profiles, "", 0),
            "~[profiles]\r\n" + zef_test::block_of(*rTLineAttr::Create(), "  ") +
                "  ~<name = \"<Default>\" >\r\n~]\r\n");
  profiles.Append("mine", rTLineAttr::Create());
  // Skipping one item leaves out "<Default>" with both its record and its name line.
  const std::string text = profiles_text(profiles, "\t", 1);
  EXPECT_EQ(text.find("<Default>"), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("\t~[profiles]\r\n\t  ~[tool_line <")) << text;
  EXPECT_TRUE(text.ends_with("\t  ~]\r\n\t  ~<name = \"mine\" >\r\n\t~]\r\n")) << text;
}

// One item of each kind, each changed from its defaults, under names that need quoting.
void fill_every_kind(cProfiles& profiles) {
  // The names are the hard part here: embedded quotes, an empty name, a name of quotes only,
  // markup that could end a token, and outer spaces that must not be trimmed.
  auto composition = rComposition::Create();
  composition->wm_text = "a \"quoted\" notice";
  profiles.Append("composition \"1\"", std::move(composition));
  auto annot = rTAnnotAttr::Create();
  annot->arrow_shadow = rShadowAttr::Create();
  profiles.Append("", std::move(annot));
  auto text = rTTextAttr::Create();
  text->shift_y = 3;
  profiles.Append("<Last>", std::move(text));
  auto shape = rTShapeAttr::Create();
  shape->shp_kind = SHAPE_KIND_STAR;
  // Two quote characters are doubled to four and then enclosed, so this name is written as six
  // quotes in a row.
  profiles.Append("\"\"", std::move(shape));
  profiles.Append("line; with ~<marks> and ~]", rTLineAttr::Create());
  auto numbering = rTNumbering::Create();
  numbering->num_cust = "#";
  profiles.Append("numbering", std::move(numbering));
  auto shadow = rShadowAttr::Create();
  shadow->shd_radix = 9;
  profiles.Append("shadow", std::move(shadow));
  profiles.Append("  magnifier  ", rTMagnAttr::Create());
}

// Both records are checked for presence before they are compared, so an item of another kind or
// without a record gives false instead of a null dereference.
template <class R>
bool same_record(const rToolProfile& a, const rToolProfile& b) {
  return a.Record<R>() && b.Record<R>() && a.Record<R>()->Equals(b.Record<R>());
}

// The kind picks the record type to compare, so the kinds have to match before the switch. A kind
// without a case here counts as different, which makes a newly added kind fail the test until it
// gets its own line.
bool same_profile(const rToolProfile& a, const rToolProfile& b) {
  if (a.name != b.name || a.kind != b.kind) return false;
  switch (a.kind) {
    case PROFILE_COMPOSITION: return same_record<rComposition>(a, b);
    case PROFILE_ANNOT: return same_record<rTAnnotAttr>(a, b);
    case PROFILE_TEXT: return same_record<rTTextAttr>(a, b);
    case PROFILE_SHAPE: return same_record<rTShapeAttr>(a, b);
    case PROFILE_LINE: return same_record<rTLineAttr>(a, b);
    case PROFILE_NUMBERING: return same_record<rTNumbering>(a, b);
    case PROFILE_SHADOW: return same_record<rShadowAttr>(a, b);
    case PROFILE_MAGNIFIER: return same_record<rTMagnAttr>(a, b);
    default: return false;
  }
}

TEST(Profiles, OneOfEachKindReadsBackAsWritten) {
  cProfiles profiles;
  fill_every_kind(profiles);
  // The count also guards the paired walk below, which steps through both lists at once and
  // dereferences both items.
  ASSERT_EQ(profiles.Count(), 8);
  const std::string text = profiles_text(profiles, "  ", 0);
  EXPECT_NE(text.find("  ~<name = \"composition \"\"1\"\"\" >\r\n"), std::string::npos) << text;
  // A shadow profile is a single entry line and not a block. The four spaces are two for the list
  // and two for the item.
  EXPECT_NE(text.find("\r\n    ~{shadow_attr <shd_using = no;"), std::string::npos) << text;

  cProfiles back;
  ASSERT_TRUE(profiles_read_list(back, text));
  ASSERT_EQ(back.Count(), 8);
  const rToolProfile* b = back.FirstRecord();
  for (const rToolProfile* a = profiles.FirstRecord(); a; a = profiles.NextRecord(a), b = back.NextRecord(b))
    EXPECT_TRUE(same_profile(*a, *b)) << a->name;
  EXPECT_EQ(profiles_text(back, "  ", 0), text);
  // A read appends to what the list holds.
  ASSERT_TRUE(profiles_read_list(back, text));
  // The same text read twice into one list gives 8 + 8 = 16 items; nothing is merged by name.
  EXPECT_EQ(back.Count(), 16);
}

// A name line applies to the record appended last by the same read. "early" comes before any such
// record and must not rename "<Default>"; "eight" is overwritten by "renamed". The shadow and
// annotation with a class are passed over, and the line without a name line keeps an empty name.
TEST(Profiles, ANameLineNamesOnlyARecordThisReadAppended) {
  cProfiles profiles;
  profiles.Append("<Default>", rTShapeAttr::Create());
  ASSERT_TRUE(profiles_read_list(profiles,
                        "~[profiles]\r\n  ~<name = \"early\" >\r\n  ~[tool_shape <shp_corns = 8>]\r\n  ~]\r\n"
                        "  ~<name = \"eight\" >\r\n  ~<name = \"renamed\" >\r\n  ~{shadow_attr@text <>}\r\n"
                        "  ~[tool_line <>]~]\r\n  ~[tool_annot@x <>]~]\r\n~]\r\n"));
  EXPECT_EQ(profile_names_of(profiles), (std::vector<std::string>{"<Default>", "renamed", ""}));
  // Positions count from 1, so the first record appended here is at 2.
  EXPECT_EQ(profiles.RecordAt(2)->Record<rTShapeAttr>()->shp_corns, 8);
  EXPECT_EQ(profiles.RecordAt(3)->kind, PROFILE_LINE);
}

// A class after the tag, a similar tag, a record's own block and an entry instead of a structure
// are all refused, with cursor and list unchanged.
TEST(Profiles, RefusesOtherBlocksAndLeavesTheList) {
  for (const char* text : {"~[profiles@x]~]", "~[profile]~]", "~[tool_line <>]~]", "~{profiles <>}"}) {
    cProfiles profiles;
    profiles.Append("<Default>", rTLineAttr::Create());
    RecordDocument document(text);
    const rTCToken* cursor = document.First();
    // The last text holds no structure, so its entry token is offered instead.
    if (!cursor) cursor = document.First(TCT_METADATA);
    const rTCToken* start = cursor;
    EXPECT_FALSE(profiles.Read(cursor)) << text;
    EXPECT_EQ(cursor, start) << text;
    EXPECT_EQ(profiles.Count(), 1) << text;
  }
}

TEST(Profiles, AnItemWithoutARecordIsNotWritten) {
  cProfiles profiles;
  profiles.Append("first", rTLineAttr::Create());
  rToolProfile* second = profiles.Append("second", rTLineAttr::Create());
  // Freeing drops the record but keeps the item in the list with its name and kind, so a kind
  // alone does not prove that there is a record.
  cProfiles::FreeRecord(*second);
  EXPECT_EQ(second->kind, PROFILE_LINE);
  EXPECT_FALSE(second->HoldsRecord());
  cProfiles back;
  ASSERT_TRUE(profiles_read_list(back, profiles_text(profiles, "", 0)));
  EXPECT_EQ(profile_names_of(back), std::vector<std::string>{"first"});
  // A list of records freed writes an empty block.
  cProfiles::FreeRecord(*profiles.FirstRecord());
  // The list still has two items past the skip, so the block's opening and closing lines are
  // written with nothing between them.
  EXPECT_EQ(profiles_text(profiles, "", 0), "~[profiles]\r\n~]\r\n");
}

// The search returns the first item whose record is of the probe's type and equal to it. Items
// named "<Last>" are passed over whatever the case or trailing spaces of the name, and so are
// items whose record was freed.
TEST(Profiles, FindEqualPassesOverTheLastSettings) {
  cProfiles profiles;
  auto wide = rTLineAttr::Create();
  wide->pen_width = 9;
  profiles.Append("<Default>", rTLineAttr::Create());
  profiles.Append("<last>  ", rTLineAttr::Create());
  profiles.Append("wide shape", rTShapeAttr::Create());
  profiles.Append("plain", rTLineAttr::Create());
  profiles.Append("wide", std::move(wide));
  rToolProfile* freed = profiles.Append("freed", rTLineAttr::Create());
  cProfiles::FreeRecord(*freed);

  auto probe = rTLineAttr::Create();
  EXPECT_EQ(profiles.FindEqual(probe.get()), profiles.RecordAt(1));
  // Now the first two items both carry the reserved name and the third is a shape, so the search
  // gets as far as "plain" at 4.
  profiles.RecordAt(1)->name = "<LAST>";
  EXPECT_EQ(profiles.FindEqual(probe.get()), profiles.RecordAt(4));
  probe->pen_width = 9;
  EXPECT_EQ(profiles.FindEqual(probe.get()), profiles.RecordAt(5));
  // No line has width 8, so this search runs through the whole list, past the freed item at its
  // end.
  probe->pen_width = 8;
  EXPECT_EQ(profiles.FindEqual(probe.get()), nullptr);
  // The type must be spelled out because a bare null gives the template nothing to deduce it from.
  EXPECT_EQ(profiles.FindEqual<rTLineAttr>(nullptr), nullptr);
  // Another kind finds only its own.
  auto shape = rTShapeAttr::Create();
  EXPECT_EQ(profiles.FindEqual(shape.get()), profiles.RecordAt(3));
  EXPECT_EQ(profiles.FindEqual(rTMagnAttr::Create().get()), nullptr);
}

// Case and trailing spaces count here, unlike in the check for "<Last>" and in the search for a
// skin by name.
TEST(Profiles, FindByNameComparesExactly) {
  cProfiles profiles;
  profiles.Append("<Default>", rComposition::Create());
  profiles.Append("Scene", rComposition::Create());
  EXPECT_EQ(profiles.FindByName("<default>"), nullptr);
  EXPECT_EQ(profiles.FindByName("Scene "), nullptr);
  EXPECT_EQ(profiles.FindByName("<Default>"), profiles.RecordAt(1));
  EXPECT_EQ(profiles.FindByName("Scene"), profiles.RecordAt(2));
}

// ---- skin files ----

std::string skins_text(const cSkinFiles& skins) {
  return zef_test::write_text([&](cWriteFlow& flow) { skins.Write(flow, "  "); });
}

TEST(SkinFiles, WritesOneEntryPerSkinAndReadsThemBack) {
  cSkinFiles skins;
  EXPECT_EQ(skins_text(skins), "");
  rSkinFile* dark = skins.Add();
  dark->name = "Dark \"Blue\"";
  dark->srcf = "/home/me/skins/Dark \"Blue\".skn";
  // The loaded flag is state of the running program: it is not written, so the skin read back
  // below is not loaded.
  dark->loaded = true;
  rSkinFile* light = skins.Add();
  light->name = "light";
  light->srcf = "/usr/share/skins/light.skn";
  const std::string text = skins_text(skins);
  EXPECT_EQ(text,
            "  ~[skin_files]\r\n"
            "    ~{skin <name=\"Dark \"\"Blue\"\"\";srcf=\"/home/me/skins/Dark \"\"Blue\"\".skn\">}\r\n"
            "    ~{skin <name=\"light\";srcf=\"/usr/share/skins/light.skn\">}\r\n"
            "  ~]\r\n");
  cSkinFiles back;
  ASSERT_TRUE(profiles_read_list(back, text));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.FirstRecord()->name, dark->name);
  EXPECT_EQ(back.FirstRecord()->srcf, dark->srcf);
  EXPECT_FALSE(back.FirstRecord()->loaded);
  EXPECT_EQ(skins_text(back), text);
  // Skin names match without regard to case or trailing spaces, but only as a whole, so "dark"
  // does not find the longer name.
  EXPECT_EQ(back.FindByName("LIGHT  "), back.RecordAt(2));
  EXPECT_EQ(back.FindByName("dark"), nullptr);
}

// Unlike a profile list, a skin list is replaced by each successful read, so the two skins of the
// first text are gone after the second.
TEST(SkinFiles, ASecondReadHoldsOnlyItsOwnEntries) {
  cSkinFiles skins;
  ASSERT_TRUE(profiles_read_list(skins, "~[skin_files]\r\n  ~{skin <name=\"a\";srcf=\"/a.skn\">}\r\n"
                               "  ~{skin <name=\"b\";srcf=\"/b.skn\">}\r\n~]\r\n"));
  EXPECT_EQ(skins.Count(), 2);
  // Tags and keys match in any case and order, an unquoted name is accepted and an unknown key is
  // ignored. The entry with a class and the one with another tag add no skin.
  ASSERT_TRUE(profiles_read_list(skins, "~[skin_files]\r\n  ~{SKIN <SRCF=\"/c.skn\";other=1;NAME=c>}\r\n"
                               "  ~{skin@x <name=\"x\">}\r\n  ~{theme <name=\"y\">}\r\n~]\r\n"));
  ASSERT_EQ(skins.Count(), 1);
  EXPECT_EQ(skins.FirstRecord()->name, "c");
  EXPECT_EQ(skins.FirstRecord()->srcf, "/c.skn");
  // Another block leaves the list.
  EXPECT_FALSE(profiles_read_list(skins, "~[skin_file]~]"));
  // The tag is checked before the list is emptied, so a refused block costs no entries.
  EXPECT_EQ(skins.Count(), 1);
  // An empty block empties it.
  ASSERT_TRUE(profiles_read_list(skins, "~[skin_files]~]"));
  EXPECT_EQ(skins.Count(), 0);
}

}  // namespace
