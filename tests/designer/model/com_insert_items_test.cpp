// The insert menus' items per list and group, and the contents a new entry starts with.
#include "designer/model/com_insert_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_variable.h"
#include "tests/elements/zef_test_elements.h"

namespace {

// AsText writes into its argument, so this wrapper returns the text and lets an expectation
// compare a value in one expression, as "0" or "10".
std::string value_text(const rAValue& value) {
  std::string text;
  value.AsText(text);
  return text;
}

// An item by its (kind, role) as "caption/kind/role", so a failing case names it.
std::string item_key(const rInsertItem& item) {
  // The caption is made a std::string first so that + joins text; the numbers follow in decimal,
  // so the item of kind 46 and role 0 reads "Merge Shape/46/0".
  return std::string(item.caption) + "/" + std::to_string(item.kind) + "/" + std::to_string(item.role);
}

// A set drops the menu's order, so two lists compare by what they offer and not by where an item
// stands.
std::set<std::string> offered_keys(const cDrawEntries& list) {
  std::set<std::string> keys;
  // The menu is a temporary, but the loop's reference to its items member keeps the whole menu
  // alive until the loop ends.
  for (const rInsertItem* item : insert_menu_items(&list).items) keys.insert(item_key(*item));
  return keys;
}

// The items of kinds 1 to 40 (39: the polygon has none).
int32_t plain_kind_items(const cDrawEntries& list) {
  // Kept in a local so that begin and end below come from one vector; a call for each would mix
  // iterators of two menus.
  const rInsertMenu menu = insert_menu_items(&list);
  return int32_t(std::count_if(menu.items.begin(), menu.items.end(),
                               [](const rInsertItem* item) { return item->kind >= 1 && item->kind <= 40; }));
}

// Each case builds an empty list from its id and role, counts the plain items and compares the
// rest as an exact set, so a missing item fails as well as one too many.
TEST(InsertItems, WhatEachListOffers) {
  struct rCase {
    const char* name;
    // A tool's list is known by a digit character, a group's by DK_GROUP together with the group's
    // role; the scratch list has 0 for both.
    uint8_t list_id, role;
    // 39 is the 40 kinds less the polygon; the scratch list offers none of them.
    int32_t plain_kinds;
    std::set<std::string> special;  // every item that is not of kinds 1 to 40
  };
  // The number in the middle tells items of one caption apart: "Router/41/43" inserts a group into
  // a tool's list, while "Router/42/43" inserts an object into the Router group.
  const rCase cases[] = {
      {"callout tool",
       '5',
       0,
       39,
       {"Merge Shape/46/0", "Text Shape/41/35", "Numbering/41/36", "Router/41/43", "Skip Section/41/46",
        "Thumbnail Box/42/45"}},
      {"magnifier",
       '6',
       0,
       39,
       {"Magnifier Lenses/47/0", "Sampler Lens/41/41", "Display Lens/41/42", "Router/41/43", "Skip Section/41/46",
        "Thumbnail Box/42/45"}},
      {"type tool", '7', 0, 39, {"Skip Section/41/46", "Shape Box/42/37", "Routing/42/44", "Thumbnail Box/42/45"}},
      {"Text Shape group", DK_GROUP, ROLE_TEXTSHAPE, 39, {"Shape Box/42/37", "Text Box/42/38"}},
      {"Numbering group", DK_GROUP, ROLE_NUMBERING, 39, {"Shape Box/42/37", "Numbering Box/42/39"}},
      {"Router group", DK_GROUP, ROLE_ROUTER, 39, {"Router/42/43", "Routing/42/44"}},
      {"Skip Section group", DK_GROUP, ROLE_SKIPSECTION, 39, {}},
      {"Sampler Lens group", DK_GROUP, ROLE_SAMPLER, 39, {"Magnifier Lenses/47/0"}},
      {"Display Lens group", DK_GROUP, ROLE_DISPLAY, 39, {"Magnifier Lenses/47/0"}},
      {"a scratch list", 0, 0, 0, {}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list for each case holds no entries, so no unique item has dropped out of its menu
    // yet.
    cDrawEntries list(nullptr, c.list_id, c.role);
    EXPECT_EQ(plain_kind_items(list), c.plain_kinds);
    std::set<std::string> special;
    for (const rInsertItem* item : insert_menu_items(&list).items)
      if (item->kind > 40) special.insert(item_key(*item));
    EXPECT_EQ(special, c.special);
  }
  // A null list is allowed and gives an empty menu.
  EXPECT_TRUE(insert_menu_items(nullptr).Empty());
}

// Takes the offered items before and after filling one list, which shows that the menu depends on
// the entries held and not just on the list's id.
TEST(InsertItems, AUniqueKindOrRoleGoesOnceTheListHoldsIt) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const std::set<std::string> before = offered_keys(list);
  EXPECT_EQ(insert_menu_items(&list).first_caption, "Object");
  // The merge shape, the thumbnail box and the Text Shape group may each stand once in this list;
  // the line and the Skip Section group are added to show that a held entry does not remove a
  // repeatable item.
  zef_test::add_entry(list, DK_SHAPE_MERGE);
  zef_test::add_entry(list, DK_OBJECT, "", ROLE_THUMBBOX);
  zef_test::add_group(list, ROLE_TEXTSHAPE);
  zef_test::add_entry(list, DK_LINE);
  zef_test::add_group(list, ROLE_SKIPSECTION);
  const std::set<std::string> after = offered_keys(list);
  for (const char* gone : {"Merge Shape/46/0", "Thumbnail Box/42/45", "Text Shape/41/35"}) {
    // Checked in the earlier set too, since a misspelt key would otherwise count as gone.
    EXPECT_TRUE(before.contains(gone)) << gone;
    EXPECT_FALSE(after.contains(gone)) << gone;
  }
  // Repeatable ones stay.
  for (const char* kept : {"Draw Line/1/0", "Skip Section/41/46", "Numbering/41/36"}) EXPECT_TRUE(after.contains(kept)) << kept;
  // Without an object left, the first submenu names the sections.
  EXPECT_EQ(insert_menu_items(&list).first_caption, "Section");
}

// Covers both ends of the menu: a list of id '7' fills every submenu, one of id 0 leaves the draw
// submenu hidden, and a submenu index one past the last has an empty caption instead of failing.
TEST(InsertItems, SubmenusAndTheTable) {
  cDrawEntries list(nullptr, '7', ROLE_NONE);
  const rInsertMenu menu = insert_menu_items(&list);
  for (uint8_t submenu = 0; submenu < INSERT_SUBMENU_COUNT; ++submenu) EXPECT_TRUE(menu.SubmenuShown(submenu));
  cDrawEntries empty(nullptr, 0, ROLE_NONE);
  EXPECT_FALSE(insert_menu_items(&empty).SubmenuShown(INSERT_DRAW));
  EXPECT_EQ(insert_submenu_caption(INSERT_OTHER), "Other");
  EXPECT_EQ(insert_submenu_caption(INSERT_SUBMENU_COUNT), "");
  // Every kind but the polygon has one plain item, and no (kind, role) stands twice.
  std::set<std::string> keys;
  // The keys here leave the caption out, unlike item_key, so two items with different captions but
  // the same kind and role still collide.
  for (const rInsertItem& item : insert_item_table()) {
    EXPECT_NE(item.kind, DK_POLYGON);
    // insert returns false in second when the key is already there, which is how a duplicate is
    // caught.
    EXPECT_TRUE(keys.insert(std::to_string(item.kind) + "/" + std::to_string(item.role)).second) << item.caption;
  }
  // Groups and objects are skipped as well as the polygon, because their items carry a role and so
  // have no "kind/0" key to look for.
  for (uint8_t kind = 1; kind < cnDrawKindCount; ++kind)
    if (kind != DK_POLYGON && kind != DK_GROUP && kind != DK_OBJECT) EXPECT_TRUE(keys.contains(std::to_string(kind) + "/0")) << int(kind);
}

// ---- default contents ----

struct InsertDefaults : ::testing::Test {
  // Appends an entry and gives it the defaults of its kind. Kind and role must be set before
  // insert_entry_defaults, which gets them only through the entry. Entries pile up in the one list
  // during a test, and the returned reference is to the entry in that list.
  rDrawEntry& Insert(uint8_t kind, uint8_t role = 0, rInsertGiven given = {}) {
    rDrawEntry* entry = list->AppendEntry();
    entry->kind = kind;
    entry->role = role;
    insert_entry_defaults(*entry, *list, &root, given);
    return *entry;
  }
  rSkinToolText root;
  // Borrowed from root, which holds the lists; valid only after SetUp.
  cDrawEntries* list = nullptr;
  void SetUp() override {
    // The lists are made first, so that the pointer taken next is to the list the entries go into.
    root.NewLists();
    list = root.List();
  }
};

// One row for each kind or role, with a check that runs on the new entry; the loop at the end then
// covers the kinds without a row of their own.
TEST_F(InsertDefaults, EachKindStartsAsTheTableSays) {
  struct rCase {
    const char* name;
    uint8_t kind, role;
    // std::function lets lambdas of different types, with and without captures, stand in one
    // table.
    std::function<void(rDrawEntry&)> check;
  };
  // Makes a check that looks for fragments in the entry's mark-up, so the order and the values of
  // the fields stay free.
  const auto line_has = [](std::initializer_list<const char*> wanted) {
    // Copied: the list's array ends with the full expression that made it.
    return [parts = std::vector<std::string>(wanted.begin(), wanted.end())](rDrawEntry& entry) {
      // A failed ASSERT returns from this lambda only, so the remaining cases still run; it needs
      // the lambda to return void.
      ASSERT_NE(entry.Element(), nullptr);
      EXPECT_EQ(entry.has_routines, 1);
      const std::string line = zef_test::text_of(entry);
      for (const std::string& part : parts) EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    };
  };
  const rCase cases[] = {
      {"line", DK_LINE, 0, line_has({"x1=", "y1=", "x2=", "y2="})},
      {"rectangle in its size form", DK_RECTANGLE, 0,
       [&](rDrawEntry& entry) {
         auto* rectangle = rectangle_of_entry(&entry);
         ASSERT_NE(rectangle, nullptr);
         EXPECT_EQ(rectangle->size_form, 1);
         EXPECT_EQ(value_text(rectangle->box.Value(PLACE_WIDTH)), "0");
         EXPECT_EQ(value_text(rectangle->CRValue()), "0");
       }},
      {"circle", DK_CIRCLE, 0, [&](rDrawEntry& entry) { EXPECT_EQ(value_text(circle_of_entry(&entry)->box.Value(PLACE_WIDTH)), "0"); }},
      {"polygon: the entry alone", DK_POLYGON, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.element, nullptr); }},
      {"pen colour black", DK_PEN_COLOR, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.color, 0xFF000000u); }},
      {"fill colour white", DK_FILL_COLOR, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.color, 0xFFFFFFFFu); }},
      {"shadow colour grey", DK_SHADOW_COLOR, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.color, 0xFF808080u); }},
      {"pen width 1", DK_PEN_WIDTH, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.number, 1.0); }},
      {"text spacing 5", DK_TEXT_SPACING, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.number, 5.0); }},
      {"text align left and top", DK_TEXT_ALIGN, 0,
       [](rDrawEntry& entry) {
         EXPECT_EQ(entry.value.keywords[0], 1);
         EXPECT_EQ(entry.value.keywords[1], 4);
       }},
      {"pen gradient without a name", DK_PEN_GRADIENT, 0,
       [](rDrawEntry& entry) {
         // The reference has to exist even though it names nothing yet; only its name is empty.
         ASSERT_NE(entry.Reference(), nullptr);
         EXPECT_EQ(entry.Reference()->CurrentName(), "");
       }},
      {"font", DK_FONT, 0,
       [](rDrawEntry& entry) {
         auto* font = static_cast<rObjFont*>(entry.Element());
         EXPECT_EQ(font->face, "Arial");
         EXPECT_EQ(font->size, 20.0);
         EXPECT_EQ(font->attr, 0);
       }},
      {"hour dial", DK_GROUP, ROLE_H360,
       [](rDrawEntry& entry) {
         ASSERT_NE(entry.Group(), nullptr);
         EXPECT_EQ(entry.Group()->hours, cnAllHours);
         EXPECT_EQ(entry.Group()->role, ROLE_H360);
       }},
      {"minute dial", DK_GROUP, ROLE_M360, [](rDrawEntry& entry) { EXPECT_EQ(entry.Group()->minutes, cnAllMinutes); }},
      {"text box", DK_OBJECT, ROLE_TEXTBOX,
       [](rDrawEntry& entry) {
         auto* object = static_cast<rObject*>(entry.Element());
         EXPECT_EQ(object->mask, "Double Click to enter|your text here ...");
         EXPECT_EQ(object->align, 3);
         // The object points back to the entry that holds it, so the address must be that of the
         // entry in the list, not of a copy.
         EXPECT_EQ(object->owner, &entry);
       }},
      {"numbering box", DK_OBJECT, ROLE_NUMBBOX, [](rDrawEntry& entry) { EXPECT_EQ(static_cast<rObject*>(entry.Element())->mask, "#[number]"); }},
      {"date", DK_OBJECT, ROLE_DATE, [](rDrawEntry& entry) { EXPECT_EQ(static_cast<rObject*>(entry.Element())->mask, "dd.mm.yyyy"); }},
      {"router", DK_OBJECT, ROLE_ROUTER,
       [](rDrawEntry& entry) {
         auto* object = static_cast<rObject*>(entry.Element());
         EXPECT_EQ(value_text(object->box.Value(PLACE_WIDTH)), "10");
         EXPECT_EQ(value_text(object->box.Value(PLACE_HEIGHT)), "10");
         // Both are pointers that may be unset, so they are checked before being dereferenced
         // below.
         ASSERT_TRUE(object->length && object->space);
         EXPECT_EQ(value_text(*object->length), "5");
         EXPECT_EQ(value_text(*object->space), "5");
         EXPECT_EQ(object->scx, 0.5);
       }},
      {"merge shape bound to the list", DK_SHAPE_MERGE, 0,
       [&](rDrawEntry& entry) {
         auto* merge = static_cast<rObjShapeMerge*>(entry.Element());
         EXPECT_EQ(merge->kind, MERGE_TEXTTOOL);
         // The merge keeps the very list the entry was inserted into, compared here by address.
         EXPECT_EQ(merge->list, list);
       }},
      {"magnifier lenses", DK_LENS_MERGE, 0, [](rDrawEntry& entry) { EXPECT_EQ(static_cast<rObjShapeMerge*>(entry.Element())->kind, MERGE_MAGNLENS); }},
      {"pen off: the entry alone", DK_PEN_OFF, 0, [](rDrawEntry& entry) { EXPECT_EQ(entry.value.element, nullptr); }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Insert(c.kind, c.role));
  }
  // Every record kind gets its element.
  for (uint8_t kind = 1; kind < cnDrawKindCount; ++kind) {
    // Kinds without a record have no element to expect, and the polygon starts as the entry alone
    // although it may have one.
    if (!draw_kind_has_record(kind) || kind == DK_POLYGON) continue;
    // An object needs a role to get its contents, so the text box stands in for all of them.
    EXPECT_NE(Insert(kind, kind == DK_OBJECT ? ROLE_TEXTBOX : 0).Element(), nullptr) << int(kind);
  }
}

TEST_F(InsertDefaults, AVariableTakesTheGivenNameAndValue) {
  // The value is an expression over the root's size: scdx is 250 here, so "scdx/2" gives the 125
  // expected below.
  rDrawEntry& given = Insert(DK_VARIABLE, 0, {.value = "scdx/2", .name = "half"});
  EXPECT_EQ(given.name, "half");
  double value = 0;
  EXPECT_TRUE(given.Element()->NumericValue(value));
  EXPECT_EQ(value, 125);
  rDrawEntry& plain = Insert(DK_VARIABLE);
  // The variable still holds 125 from the check before, so reading 0 next proves that the default
  // was really written.
  EXPECT_TRUE(plain.Element()->NumericValue(value));
  EXPECT_EQ(value, 0);
}

// The root's size is cut to whole numbers, not rounded: 250.9 gives 250 and 120.2 gives 120.
TEST_F(InsertDefaults, AThumbnailBoxTakesTheSizeOfNowTruncated) {
  root.width = 250.9;
  root.height = 120.2;
  auto* object = static_cast<rObject*>(Insert(DK_OBJECT, ROLE_THUMBBOX).Element());
  EXPECT_EQ(object->DX(), 250);
  EXPECT_EQ(object->DY(), 120);
  root.width = 400;
  // Forces the sizes to be worked out again; were the width an expression over the root, it would
  // now follow to 400. Still reading 250 shows that the number itself was stored.
  object->ResetExpressions();
  EXPECT_EQ(object->DX(), 250);
}

}  // namespace
