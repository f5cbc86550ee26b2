// Two small lists of the element model that refer to entries and lists they do not own.
//
// cHitList: the display lists to which the drawing walk gave a hit test of their own; a
// root keeps one for its whole life (rSkinObject::HitList).
//
// cReplaceMap: the designer's library import in its "replace existing (or add)" mode pairs
// each group of an imported display list with the group of the current document's list
// that it replaces, with the plain entries that stand around the imported group.
//
//   cReplaceMap map;
//   map.Build(imported, current);
//   for (rReplaceItem* item = map.FirstItem(); item; item = item->Next()) ...
#pragma once

#include <cstdint>

#include "framework/core/zef_base_array.h"

class cDrawEntries;
struct rDrawEntry;

struct rHitListItem {
  void* next = nullptr;
  cDrawEntries* list = nullptr;  // not owned

  rHitListItem* Next() const { return static_cast<rHitListItem*>(next); }
};

class cHitList : public cObjectArray {
  ZEF_KIND(cHitList, cObjectArray)

public:
  cHitList();
  ~cHitList() override;

  rHitListItem* FirstItem() const { return static_cast<rHitListItem*>(First()); }
  // Appends the list; false when memory is short.
  bool Add(cDrawEntries* list);
  // True when the list is in the hit list.
  bool Holds(const cDrawEntries* list) const;
};

// One group of the imported list with what stands around it. Nothing is owned.
struct rReplaceItem {
  void* next = nullptr;
  // The run of non-group entries before the group (both null when none).
  rDrawEntry* before_first = nullptr;
  rDrawEntry* before_last = nullptr;
  // The imported group entry; null in the one item of a list without groups.
  rDrawEntry* group = nullptr;
  // The group of the current list that the imported group replaces; null when none matches.
  rDrawEntry* target = nullptr;
  // The run of non-group entries after the last group: only in the map's last item.
  rDrawEntry* after_first = nullptr;
  rDrawEntry* after_last = nullptr;

  rReplaceItem* Next() const { return static_cast<rReplaceItem*>(next); }
};

class cReplaceMap : public cObjectArray {
  ZEF_KIND(cReplaceMap, cObjectArray)

public:
  cReplaceMap();
  ~cReplaceMap() override;

  rReplaceItem* FirstItem() const { return static_cast<rReplaceItem*>(First()); }
  rReplaceItem* ItemAt(int32_t index) const { return static_cast<rReplaceItem*>(Item(index)); }

  // Replaces the items by the map of the imported list against the current one: each
  // group of imported closes the run of plain entries collected since the group before it
  // (the item's before-run) and becomes the item's group; a run still open at the end
  // becomes the last item's after-run, or, when there is no group at all, the before-run
  // of a single item without group. Each item's target is the first group of current
  // (its own entries, not inside groups) with the same role that no earlier item claimed.
  // False when memory is short (the map is then empty).
  bool Build(const cDrawEntries* imported, const cDrawEntries* current);

private:
  rReplaceItem* AddItem();
};
