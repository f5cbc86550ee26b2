/*
 * Maps attribute kinds to editor pages, works out where a library item goes and what it is called,
 * and carries attribute changes into a tool's draw entries. The folder's final slash lets the name
 * search join folder, name and extension directly. Attribute changes act on the entry the
 * attribute points to, and a refresh first looks for the list holding that entry, because the
 * reset needs both.
 */
#include "composer/panels/com_tool_pane.h"

#include <filesystem>

#include "capture/settings/com_installs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "views/com_tool_attrs.h"

eAttrEditorClass attr_editor_class(uint8_t attr_kind) {
  switch (attr_kind) {
    case ATTR_COLOR: return ATTR_EDITOR_COLOR;
    case ATTR_GRADIENT: return ATTR_EDITOR_GRADIENT;
    case ATTR_PENWIDTH:
    case ATTR_TEXTSPACING:
      return ATTR_EDITOR_VALUE;
    case ATTR_FONT: return ATTR_EDITOR_FONT;
    case ATTR_TEXT:
    case ATTR_CO_TEXT:
    case ATTR_CO_CUSTNUMB:
      return ATTR_EDITOR_TEXT;
    case ATTR_MG_ZOOM: return ATTR_EDITOR_ZOOM;
    default: return ATTR_EDITOR_NONE;
  }
}

std::string tools_library_folder(const std::string& path_tlib) {
  // Only the given path is checked; the fallback is returned whether or not it exists.
  if (!path_tlib.empty() && dir_exists(path_tlib)) return path_add_slash(path_tlib);
  return data_folder() + "Tools/";
}

std::string tool_library_base_name(const std::string& tool_source, const std::string& caption) {
  if (tool_source.empty()) return caption;
  // Only the last extension goes: "Tools/Arrow.v2.tool" gives "Arrow.v2".
  const std::string stem = std::filesystem::path(tool_source).stem().string();
  return stem.empty() ? caption : stem;
}

std::string tool_library_proposed_name(const std::string& folder, const std::string& base,
                                       const std::string& extension) {
  // Gaps are filled: with Line1 and Line3 present the answer is Line2. Nothing is reserved, so the
  // name is free only at the moment of the check.
  for (int64_t n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (!file_exists(folder + name + extension)) return name;
  }
}

namespace {

// Null for a missing entry, another kind or an element of another type, so callers need a single
// test.
template <class T>
T* element_of(const rDrawEntry* entry, uint8_t kind) {
  return entry && entry->kind == kind ? dynamic_cast<T*>(entry->Element()) : nullptr;
}

// The list that holds the entry, searching each list's groups depth first; null when none.
cDrawEntries* list_holding(cDrawEntries* list, const rDrawEntry* entry) {
  // Entries are matched by address, and a null list, as an entry without a group may give, ends
  // the recursion.
  for (rDrawEntry* e = list ? list->FirstEntry() : nullptr; e; e = e->Next()) {
    if (e == entry) return list;
    if (cDrawEntries* found = list_holding(e->Group(), entry)) return found;
  }
  return nullptr;
}

}  // namespace

void tool_attr_set_switch(rToolAttr& attr, rSkinSingleRoot* root, bool state) {
  // Stored before the kind is looked at, so the value changes even when no element or callout
  // takes it.
  attr.mState = state;
  switch (attr.mKind) {
    case ATTR_USESHADOW:
      if (auto* shadow = element_of<rObjShadow>(attr.mEntry, DK_SHADOW)) shadow->active = state ? 1 : 0;
      break;
    case ATTR_CO_USENUMB:
    case ATTR_CO_USEROUTER: {
      auto* callout = dynamic_cast<rSkinToolText*>(root);
      if (!callout) break;
      (attr.mKind == ATTR_CO_USENUMB ? callout->show_numbering : callout->show_router) = state ? 1 : 0;
      // The merged outline was built from the groups the switch showed.
      if (auto* outline = element_of<rObjShapeMerge>(attr.mEntry, DK_SHAPE_MERGE)) outline->DropCaches();
      break;
    }
    default:
      break;
  }
}

bool tool_attr_refresh(const rToolAttr& attr, rSkinSingleRoot* root) {
  if (!root || !attr.mEntry) return false;
  cDrawEntries* list = nullptr;
  // The walk ends at the first list that holds the entry, which may be a nested group rather than
  // one of the root's own lists.
  for (cDrawEntries* l = root->FirstList(); l && !list; l = root->NextList()) list = list_holding(l, attr.mEntry);
  if (!list) return false;
  switch (attr.mKind) {
    case ATTR_TEXTSPACING:
    case ATTR_FONT:
      // Every later entry draws with the spacing or font: their boxes depend on it.
      for (rDrawEntry* e = attr.mEntry; e; e = e->Next()) entry_reset_expressions(list, e);
      break;
    case ATTR_TEXT:
    case ATTR_CO_TEXT:
    case ATTR_CO_CUSTNUMB:
      entry_reset_expressions(list, attr.mEntry);
      break;
    default:
      break;
  }
  // True means the entry was found, also for kinds such as ATTR_COLOR that had nothing to reset.
  return true;
}
