#include "designer/model/com_designer_import.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_copy.h"
#include "elements/model/com_skins_hitlist.h"
#include "framework/core/zef_base_text.h"

namespace {

constexpr std::string_view cnMarkerPrefix = "MARKER_";

bool is_marker(const rDrawEntry& entry) {
  return entry.kind == DK_VARIABLE && upper_trimmed(entry.name).starts_with(cnMarkerPrefix);
}

bool list_empty(const cDrawEntries* list) { return !list || list->Count() == 0; }

// The first entry at the list's top level whose key is the name's.
rDrawEntry* entry_named(const cDrawEntries* list, std::string_view key) {
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next())
    if (upper_trimmed(entry->name) == key) return entry;
  return nullptr;
}

// The markers of the item's first list that has two, and the document's of the same names.
rImportMarkers find_markers(rSkinSingleRoot& document, rSkinSingleRoot& item) {
  for (cDrawEntries* list = item.FirstList(); list; list = item.NextList()) {
    rDrawEntry* first = nullptr;
    rDrawEntry* second = nullptr;
    for (rDrawEntry* entry = list->FirstEntry(); entry && !second; entry = entry->Next())
      if (is_marker(*entry)) (first ? second : first) = entry;
    if (!second) continue;
    // The first list with two decides, whatever the document holds.
    const cDrawEntries* target = document.ListById(list->list_id);
    rDrawEntry* target_first = entry_named(target, upper_trimmed(first->name));
    rDrawEntry* target_second = entry_named(target, upper_trimmed(second->name));
    if (!target_first || !target_second || target_first->kind != DK_VARIABLE || target_second->kind != DK_VARIABLE)
      return {};
    if (target->IndexOf(target_second) <= target->IndexOf(target_first)) return {};
    return {list->list_id, first, second, target_first, target_second};
  }
  return {};
}

// Copies of the sources moved into the list before the index; false when the copy could
// not be made (its reasons in message).
bool insert_copies(rSkinSingleRoot& document, const std::vector<rDrawEntry*>& sources, cDrawEntries& into,
                   int32_t index, std::string& message) {
  if (sources.empty()) return true;
  std::unique_ptr<cDrawEntries> copies = entries_copy_by_text(document, sources, into, message);
  return copies && entries_move_into(*copies, into, index, &document);
}

// The entries from first to last of a run (none when first is null).
void add_run(std::vector<rDrawEntry*>& sources, rDrawEntry* first, rDrawEntry* last) {
  for (rDrawEntry* entry = first; entry; entry = entry->Next()) {
    sources.push_back(entry);
    if (entry == last) break;
  }
}

// Modes 1 and 3: the item's entries whose names the target lacks, at its start or end.
bool merge_skipping_names(rSkinSingleRoot& document, cDrawEntries& item_list, cDrawEntries& target, bool at_end,
                          std::string& message) {
  std::unordered_set<std::string> names;
  for (const rDrawEntry* entry = target.FirstEntry(); entry; entry = entry->Next()) {
    std::string key = upper_trimmed(entry->name);
    if (!key.empty()) names.insert(std::move(key));
  }
  std::vector<rDrawEntry*> sources;
  for (rDrawEntry* entry = item_list.FirstEntry(); entry; entry = entry->Next()) {
    std::string key = upper_trimmed(entry->name);
    // A name copied earlier in this import counts as held.
    if (!key.empty() && !names.insert(std::move(key)).second) continue;
    sources.push_back(entry);
  }
  return insert_copies(document, sources, target, at_end ? target.Count() + 1 : 1, message);
}

// Mode 2 with markers: what stands between the document's markers replaced by what stands
// between the item's.
bool merge_between_markers(rSkinSingleRoot& document, const rImportMarkers& markers, std::string& message) {
  cDrawEntries* target = document.ListById(markers.list_id);
  if (!target) return false;
  std::vector<rDrawEntry*> sources;
  for (rDrawEntry* entry = markers.item_first->Next(); entry && entry != markers.item_second; entry = entry->Next())
    sources.push_back(entry);
  // Copied first: a copy that fails leaves the target as it was.
  std::unique_ptr<cDrawEntries> copies;
  if (!sources.empty()) {
    copies = entries_copy_by_text(document, sources, *target, message);
    if (!copies) return false;
  }
  const int32_t first = target->IndexOf(markers.target_first);
  const int32_t between = target->IndexOf(markers.target_second) - first - 1;
  // Gradient commands that name an entry about to go keep its name instead, as unresolved.
  std::unordered_set<const rDrawEntry*> going;
  for (rDrawEntry* entry = markers.target_first->Next(); entry && entry != markers.target_second; entry = entry->Next())
    going.insert(entry);
  for (rDrawEntry* entry = target->FirstEntry(); entry; entry = entry->Next())
    if (rObjRefByName* reference = entry->Reference(); reference && going.contains(reference->entry)) {
      reference->name = reference->entry->name;
      reference->entry = nullptr;
    }
  if (between > 0 && !target->Delete(first + 1, between)) return false;
  return !copies || entries_move_into(*copies, *target, first + 1, &document);
}

// Mode 2 by groups: each item group in place of the document's first unclaimed group of its
// role, with the plain entries around it, or at the end when none is left.
bool merge_by_groups(rSkinSingleRoot& document, cDrawEntries& item_list, cDrawEntries& target, std::string& message) {
  cReplaceMap map;
  if (!map.Build(&item_list, &target)) return false;
  for (rReplaceItem* step = map.FirstItem(); step; step = step->Next()) {
    std::vector<rDrawEntry*> before, after;
    add_run(before, step->before_first, step->before_last);
    add_run(after, step->after_first, step->after_last);
    if (!step->target) {
      std::vector<rDrawEntry*> all = before;
      if (step->group) all.push_back(step->group);
      all.insert(all.end(), after.begin(), after.end());
      if (!insert_copies(document, all, target, target.Count() + 1, message)) return false;
      continue;
    }
    std::unique_ptr<cDrawEntries> group = entries_copy_by_text(document, {step->group}, target, message);
    if (!group) return false;
    if (!insert_copies(document, before, target, target.IndexOf(step->target), message)) return false;
    // The matched group's entry keeps its place and takes the copy's content.
    cDrawEntries::FreeEntry(*step->target);
    cDrawEntries::InitEntry(*step->target);
    cDrawEntries::CopyEntry(*step->target, *group->FirstEntry());
    if (cDrawEntries* list = step->target->Group()) list->parent = &target;
    if (!insert_copies(document, after, target, target.IndexOf(step->target) + 1, message)) return false;
  }
  return true;
}

}  // namespace

rImportPlan import_mode(rSkinSingleRoot& document, rSkinSingleRoot& item, const rImportKeys& keys) {
  rImportPlan plan;
  if (keys.shift) {
    plan.mode = IMPORT_REPLACE;
    return plan;
  }
  plan.elements = item.is_elements != 0;
  for (cDrawEntries* list = item.FirstList(); list; list = item.NextList()) {
    if (list_empty(list)) continue;
    const cDrawEntries* target = document.ListById(list->list_id);
    if (target && list_empty(target)) plan.mode = IMPORT_REPLACE;
    break;
  }
  if (plan.elements && !keys.ctrl) {
    plan.markers = find_markers(document, item);
    if (plan.HasMarkers()) plan.mode = IMPORT_REPLACE;
  }
  return plan;
}

rImportResult import_merge(rSkinSingleRoot& document, rSkinSingleRoot& item, const rImportPlan& plan) {
  rImportResult result;
  if (plan.mode < IMPORT_INSERT || plan.mode > IMPORT_APPEND) return result;
  bool done = true;
  if (plan.mode == IMPORT_REPLACE && plan.elements && plan.HasMarkers()) {
    done = merge_between_markers(document, plan.markers, result.message);
  } else {
    // The lists first, then the merge: the walk of the item's lists is not to be disturbed.
    std::vector<cDrawEntries*> lists;
    for (cDrawEntries* list = item.FirstList(); list; list = item.NextList())
      if (!list_empty(list)) lists.push_back(list);
    for (cDrawEntries* list : lists) {
      const uint8_t id = list->list_id;
      cDrawEntries* target = document.ListById(id);
      if (!target) continue;
      if (plan.mode == IMPORT_REPLACE && !plan.elements) {
        // The item's list itself, which the item gives up for an empty one.
        done = document.ReplaceList(id, list) && item.NewList(id);
      } else if (plan.mode == IMPORT_REPLACE) {
        done = merge_by_groups(document, *list, *target, result.message);
      } else {
        done = merge_skipping_names(document, *list, *target, plan.mode == IMPORT_APPEND, result.message);
      }
      if (!done) break;
    }
  }
  if (!done) return result;
  result.name = import_duplicate_name(document);
  result.outcome = result.name.empty() ? IMPORT_MERGED : IMPORT_DUPLICATE;
  return result;
}

std::string import_duplicate_name(rSkinSingleRoot& document) {
  for (cDrawEntries* list = document.FirstList(); list; list = document.NextList()) {
    std::unordered_set<std::string> names;
    for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
      std::string key = upper_trimmed(entry->name);
      if (key.empty()) continue;
      if (!names.insert(std::move(key)).second) return trim(entry->name);
    }
  }
  return {};
}
