// The import's rules over two tools from the fixture: the mode the keys, an empty list and
// markers decide, and what each mode leaves in the document, names compared as keys.
#include "designer/model/com_designer_import.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/designer/model/com_import_fixture.h"

namespace {

using import_test::tool_of_part;

struct rModeCase {
  const char* name;
  const char* document;
  const char* item;
  bool elements;
  rImportKeys keys;
  uint8_t mode;
  bool markers;
};

TEST(DesignerImport, TheModeByKeysEmptyListAndMarkers) {
  const rModeCase cases[] = {
      {"a list to merge into asks", "document", "plain item", true, {}, IMPORT_ASK, false},
      {"an empty list replaces", "empty", "plain item", true, {}, IMPORT_REPLACE, false},
      {"Shift replaces whole lists", "document", "groups item", true, {.shift = true}, IMPORT_REPLACE, false},
      {"markers in order, other case", "document", "markers item", true, {}, IMPORT_REPLACE, true},
      {"Ctrl ignores markers", "document", "markers item", true, {.ctrl = true}, IMPORT_ASK, false},
      {"markers of a whole tool count not", "document", "markers item", false, {}, IMPORT_ASK, false},
      {"reversed markers ask", "reversed markers", "markers item", true, {}, IMPORT_ASK, false},
      {"one marker asks", "one marker", "markers item", true, {}, IMPORT_ASK, false},
  };
  for (const rModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = tool_of_part(c.document);
    auto item = tool_of_part(c.item, c.elements);
    ASSERT_TRUE(document && item);
    const rImportPlan plan = import_mode(*document, *item, c.keys);
    EXPECT_EQ(plan.mode, c.mode);
    EXPECT_EQ(plan.HasMarkers(), c.markers);
    EXPECT_EQ(plan.elements, c.elements && !c.keys.shift);
  }
}

struct rMergeCase {
  const char* name;
  const char* document;
  const char* item;
  bool elements;
  rImportKeys keys;
  uint8_t chosen;  // the choice when the rules ask
  uint8_t outcome;
  const char* after;      // the document's list after a merge
  const char* duplicate;  // the name refused
};

TEST(DesignerImport, EachModeMergesAsItSays) {
  const rMergeCase cases[] = {
      // Named entries the list holds (also copied earlier) are skipped, unnamed ones copied, in order.
      {"insert to the bottom", "document", "plain item", true, {}, IMPORT_INSERT, IMPORT_MERGED,
       "-2,n1,a,s1{old1},marker_One,mid,MARKER_two,s2{},-1", ""},
      {"append to the top", "document", "plain item", true, {}, IMPORT_APPEND, IMPORT_MERGED,
       "a,s1{old1},marker_One,mid,MARKER_two,s2{},-1,-2,n1", ""},
      // Two item groups of a role take the document's two, a third goes to the end; the runs
      // around a group go with it.
      {"replace by role", "document", "groups item", true, {}, IMPORT_REPLACE, IMPORT_MERGED,
       "a,before1,t1{new1},marker_One,mid,MARKER_two,t2{},-1,t3{-2},after1", ""},
      {"an empty list takes the item without asking", "empty", "groups item", true, {}, IMPORT_ASK, IMPORT_MERGED,
       "before1,t1{new1},t2{},t3{-2},after1", ""},
      {"between the markers", "document", "markers item", true, {}, IMPORT_ASK, IMPORT_MERGED,
       "a,s1{old1},marker_One,c,-1,MARKER_two,s2{},-1", ""},
      {"Shift: the item's list itself", "document", "groups item", true, {.shift = true}, IMPORT_ASK, IMPORT_MERGED,
       "before1,t1{new1},t2{},t3{-2},after1", ""},
      {"a whole tool replaces the list", "document", "groups item", false, {}, IMPORT_REPLACE, IMPORT_MERGED,
       "before1,t1{new1},t2{},t3{-2},after1", ""},
      {"Ctrl: markers merged as plain entries", "document", "markers item", true, {.ctrl = true}, IMPORT_APPEND,
       IMPORT_MERGED, "a,s1{old1},marker_One,mid,MARKER_two,s2{},-1,outside,c,-1", ""},
      {"a duplicate after replace", "document", "plain item", true, {}, IMPORT_REPLACE, IMPORT_DUPLICATE, "", "A"},
      {"a replacing group's name", "document", "clashing group item", true, {}, IMPORT_REPLACE, IMPORT_DUPLICATE, "",
       "a"},
      {"no choice merges nothing", "document", "plain item", true, {}, IMPORT_ASK, IMPORT_NOTHING, "", ""},
  };
  for (const rMergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = tool_of_part(c.document);
    auto item = tool_of_part(c.item, c.elements);
    ASSERT_TRUE(document && item);
    const int32_t item_count = item->List()->Count();
    rImportPlan plan = import_mode(*document, *item, c.keys);
    if (plan.mode == IMPORT_ASK) plan.mode = c.chosen;
    const rImportResult result = import_merge(*document, *item, plan);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.name, c.duplicate);
    if (c.outcome == IMPORT_MERGED) EXPECT_EQ(import_test::names(document->List()), c.after);
    // Whole lists move over and leave the item an empty list; every other mode copies.
    const bool whole = plan.mode == IMPORT_REPLACE && !plan.elements;
    if (c.outcome != IMPORT_NOTHING) EXPECT_EQ(item->List()->Count(), whole ? 0 : item_count);
  }
}

// Copies are whole: a merged rectangle keeps its values, a merged group its entries, and the
// document written and read again holds the same.
TEST(DesignerImport, MergedEntriesAreDeepCopiesThatReadBack) {
  auto document = import_test::tool("~{draw_line <entry;name=a;x1=0;y1=0;x2=1;y2=1>}");
  auto item = import_test::tool(
      "~<#w=40>~{draw_rectangle <entry;name=r;x=5;y=6;dx=w;dy=20>}"
      "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_line <entry;name=in;x1=1;y1=2;x2=3;y2=4>}~]");
  ASSERT_TRUE(document && item);
  rImportPlan plan = import_mode(*document, *item, {});
  plan.mode = IMPORT_APPEND;
  ASSERT_EQ(import_merge(*document, *item, plan).outcome, IMPORT_MERGED);
  std::string error;
  std::unique_ptr<rSkinObject> again = document->Clone(error);
  ASSERT_NE(again, nullptr) << error;
  auto* copy = static_cast<rSkinSingleRoot*>(again.get());
  EXPECT_EQ(import_test::names(copy->List()), "a,w,r,g{in}");
  // The item keeps its own.
  EXPECT_EQ(import_test::names(item->List()), "w,r,g{in}");
  EXPECT_EQ(copy->List()->EntryAt(3)->kind, DK_RECTANGLE);
}

TEST(DesignerImport, DuplicateNamesAreKeysOfOneList) {
  const struct {
    const char* entries;
    const char* name;
  } cases[] = {
      {"~<#x=1>~<#y=1>", ""},
      {"~<#x=1>~<#X=1>", "X"},
      {"~<#x=1>~[foreach<group;name=g;type=TEXTSHAPE>]~<#x=1>~]", ""},  // another list
      {"~{draw_line <entry;x1=0;y1=0;x2=1;y2=1>}~{draw_line <entry;x1=0;y1=0;x2=1;y2=1>}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    auto document = import_test::tool(c.entries);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(import_duplicate_name(*document), c.name);
  }
}

}  // namespace
