// The hit list of a root and the designer's replace map.
#include "elements/model/com_skins_hitlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_entry;
using zef_test::add_group;

// ---- the hit list ----

TEST(HitList, RemembersListsWithoutOwningThem) {
  rSkinObject root;
  cHitList* hits = root.HitList();
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ(root.HitList(), hits);
  cDrawEntries a(nullptr, '5', ROLE_NONE), b(nullptr, 41, ROLE_NONE);
  EXPECT_TRUE(hits->Add(&a));
  EXPECT_TRUE(hits->Add(&b));
  EXPECT_EQ(hits->Count(), 2);
  EXPECT_TRUE(hits->Holds(&b));
  EXPECT_EQ(hits->FirstItem()->list, &a);
  EXPECT_EQ(hits->FirstItem()->Next()->list, &b);
  cDrawEntries c(nullptr, 0, ROLE_NONE);
  EXPECT_FALSE(hits->Holds(&c));
}

// ---- the replace map ----

// A list from a pattern: a letter is a plain entry named by it, a digit n a group of role n
// named "g" and its position.
void fill_list(cDrawEntries& list, std::string_view pattern) {
  int position = 0;
  for (char c : pattern) {
    ++position;
    if (c >= '0' && c <= '9')
      add_group(list, uint8_t(c - '0' + ROLE_TEXTSHAPE), "g" + std::to_string(position));
    else
      add_entry(list, DK_LINE, std::string(1, c));
  }
}

std::string name(const rDrawEntry* entry) { return entry ? entry->name : "-"; }

// Each item as before-run/group/target/after-run by names.
std::string map_text(const cReplaceMap& map) {
  std::string text;
  for (const rReplaceItem* item = map.FirstItem(); item; item = item->Next()) {
    if (!text.empty()) text += " ";
    text += name(item->before_first) + ".." + name(item->before_last) + "/" + name(item->group) + "/" +
            name(item->target) + "/" + name(item->after_first) + ".." + name(item->after_last);
  }
  return text;
}

TEST(ReplaceMap, PairsImportedGroupsWithTheirRunsAndTargets) {
  struct Row {
    const char* imported;
    const char* current;
    const char* map;
  } rows[] = {
      {"", "0", ""},
      {"ab", "0", "a..b/-/-/-..-"},
      {"abc0de", "x0", "a..c/g4/g2/d..e"},
      {"0a", "", "-..-/g1/-/a..a"},
      {"a0b1c", "10", "a..a/g2/g2/-..- b..b/g4/g1/c..c"},
      {"000", "x0y0z", "-..-/g1/g2/-..- -..-/g2/g4/-..- -..-/g3/-/-..-"},
      {"01", "1", "-..-/g1/-/-..- -..-/g2/g1/-..-"},
  };
  for (const Row& row : rows) {
    cDrawEntries imported(nullptr, '5', ROLE_NONE), current(nullptr, '5', ROLE_NONE);
    fill_list(imported, row.imported);
    fill_list(current, row.current);
    cReplaceMap map;
    ASSERT_TRUE(map.Build(&imported, &current)) << row.imported;
    EXPECT_EQ(map_text(map), row.map) << row.imported << " onto " << row.current;
  }
}

TEST(ReplaceMap, FindsNoTargetsWithoutACurrentListAndStartsAnewEachBuild) {
  cDrawEntries imported(nullptr, '5', ROLE_NONE);
  fill_list(imported, "a0");
  cReplaceMap map;
  ASSERT_TRUE(map.Build(&imported, nullptr));
  EXPECT_EQ(map_text(map), "a..a/g2/-/-..-");
  ASSERT_TRUE(map.Build(nullptr, nullptr));
  EXPECT_EQ(map.Count(), 0);
  // Groups nested in an imported group are not items of their own.
  add_group(*imported.EntryAt(2)->Group(), ROLE_TEXTSHAPE, "inner");
  ASSERT_TRUE(map.Build(&imported, nullptr));
  EXPECT_EQ(map.Count(), 1);
}

}  // namespace
