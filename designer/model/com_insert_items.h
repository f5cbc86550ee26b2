// The designer's insert menus without widgets: the item table (submenu, caption, kind,
// role), the items a display list offers now, and the contents a new entry starts with.
// The element tree's "Insert" menu and the group pages' add menus are built from it.
//
//   const rInsertMenu menu = insert_menu_items(list);     // what the list allows now
//   for (const rInsertItem* item : menu.items) ... add an action in item->submenu ...
//   ...
//   rDrawEntry* entry = ...new entry at its place, enabled, kind and role set...;
//   insert_entry_defaults(*entry, *list, root, {});       // under the root's lock
//
// Pure routines, but insert_entry_defaults, which writes the entry (the caller holds the
// root's lock).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cDrawEntries;
class rSkinObject;
struct rDrawEntry;

// The submenus of the insert menu, in menu order. The first one holds the objects, groups
// and the two merge kinds, captioned "Object" or "Section" by what it shows.
enum eInsertSubmenu : uint8_t {
  INSERT_OBJECT = 0,
  INSERT_DRAW,
  INSERT_PEN,
  INSERT_FILL,
  INSERT_SHADOW,
  INSERT_TEXT,
  INSERT_OTHER,
  INSERT_SUBMENU_COUNT
};

// One item: its submenu, caption and the (kind, role) it inserts. Objects are kind 42 and
// groups kind 41, each by role; every other item has role 0.
struct rInsertItem {
  uint8_t submenu = INSERT_OBJECT;
  const char* caption = "";
  uint8_t kind = 0;
  uint8_t role = 0;
};

// Every item, in menu order (kind 4, the polygon, has none).
std::span<const rInsertItem> insert_item_table();
// "Object", "Draw", "Pen", "Fill", "Shadow", "Text", "Other".
std::string_view insert_submenu_caption(uint8_t submenu);

// What a list offers now, by its schema (rDrawListSchema): a unique kind or role while the
// list holds no entry of it (an object or group of that role), a repeatable one always.
struct rInsertMenu {
  // The items shown, in table order.
  std::vector<const rInsertItem*> items;
  // The first submenu's caption: "Object" when an object item is shown, "Section" when
  // only group items and merge kinds are, else "Object".
  std::string first_caption = "Object";

  bool Empty() const { return items.empty(); }
  bool SubmenuShown(uint8_t submenu) const;
};
// Nothing for no list.
rInsertMenu insert_menu_items(const cDrawEntries* list);

// What the caller gives a new entry besides its kind and role: the value of a variable (an
// expression; "0" when empty) and the entry's name.
struct rInsertGiven {
  std::string value;
  std::string name;
};

// Fills a new entry, whose kind and role are set and which holds nothing yet, with the
// kind's default contents: an element with its values at "0" (a rectangle in its size
// form), the colour, number or keywords of a style command, a reference without a name, a
// group's list (hours 1 to 12 for the hour dials, minutes 1 to 60 for the minute dial), an
// object with its role's defaults (masks, texts, router values, a thumbnail box of the
// document's size now, truncated), a merge bound to the list. The caller holds the root's
// lock.
void insert_entry_defaults(rDrawEntry& entry, cDrawEntries& list, rSkinObject* root, const rInsertGiven& given);
