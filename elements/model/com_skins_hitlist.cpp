// The hit list of a root and the replace map of the designer's library import.
#include "elements/model/com_skins_hitlist.h"

#include <cstddef>
#include <new>
#include <type_traits>

#include "elements/model/com_skins.h"

static_assert(std::is_standard_layout_v<rHitListItem> && offsetof(rHitListItem, next) == 0);
static_assert(std::is_standard_layout_v<rReplaceItem> && offsetof(rReplaceItem, next) == 0);

// ---- cHitList ----

cHitList::cHitList() : cObjectArray(static_cast<int32_t>(sizeof(rHitListItem)), 5, ARRAY_NEXT) {}

cHitList::~cHitList() { Clear(); }

bool cHitList::Add(cDrawEntries* list) {
  auto* item = static_cast<rHitListItem*>(Append(1));
  if (!item) return false;
  item->list = list;
  return true;
}

bool cHitList::Holds(const cDrawEntries* list) const {
  for (const rHitListItem* item = FirstItem(); item; item = item->Next())
    if (item->list == list) return true;
  return false;
}

// ---- cReplaceMap ----

cReplaceMap::cReplaceMap() : cObjectArray(static_cast<int32_t>(sizeof(rReplaceItem)), 5, ARRAY_NEXT) {}

cReplaceMap::~cReplaceMap() { Clear(); }

rReplaceItem* cReplaceMap::AddItem() { return static_cast<rReplaceItem*>(Append(1)); }

bool cReplaceMap::Build(const cDrawEntries* imported, const cDrawEntries* current) {
  DeleteAll();
  if (!imported) return true;
  rDrawEntry* run_first = nullptr;
  rDrawEntry* run_last = nullptr;
  rReplaceItem* last = nullptr;
  auto fail = [this] {
    DeleteAll();
    return false;
  };
  for (rDrawEntry* entry = imported->FirstEntry(); entry; entry = entry->Next()) {
    if (entry->kind != DK_GROUP) {
      if (!run_first) run_first = entry;
      run_last = entry;
      continue;
    }
    last = AddItem();
    if (!last) return fail();
    last->before_first = run_first;
    last->before_last = run_last;
    last->group = entry;
    run_first = run_last = nullptr;
  }
  if (run_first) {
    if (!last) {
      last = AddItem();
      if (!last) return fail();
      last->before_first = run_first;
      last->before_last = run_last;
    } else {
      last->after_first = run_first;
      last->after_last = run_last;
    }
  }
  // Targets: the first unclaimed group of the same role, in the current list's order.
  // Claims of one role go down the list in order, so each role resumes its search after
  // the group it claimed last.
  if (!current) return true;
  rDrawEntry* resume[256] = {};
  bool done[256] = {};
  for (rReplaceItem* item = FirstItem(); item; item = item->Next()) {
    if (!item->group) continue;
    const uint8_t role = item->group->role;
    if (done[role]) continue;
    rDrawEntry* candidate = resume[role] ? resume[role]->Next() : current->FirstEntry();
    while (candidate && !(candidate->kind == DK_GROUP && candidate->role == role)) candidate = candidate->Next();
    item->target = candidate;
    resume[role] = candidate;
    done[role] = candidate == nullptr;
  }
  return true;
}
