#include "tools/browser/com_thumb_subdirs.h"

#include <algorithm>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"

namespace {

// One folder's listing as the search needs it: its sub-folders (links are not folders here),
// and whether an entry that is not a folder matches the pattern, in one pass over the names
// (a scan would stat every entry).
struct rFolderLook {
  const std::string* pattern = nullptr;  // null: the sub-folders only
  bool matched = false;
  std::vector<std::string> folders;  // names, in the folder's order
};

bool look_at_entry(void* context, std::string_view name, eWalkEntry kind) {
  auto& look = *static_cast<rFolderLook*>(context);
  if (kind == WALK_FOLDER) {
    look.folders.emplace_back(name);
  } else if (look.pattern && dir_mask_match(*look.pattern, name)) {
    look.matched = true;
    return false;  // found: the folders below need no look
  }
  return true;
}

// Whether the folder (ending with "/") or one below it holds a file of the pattern; budget
// counts the folders still to be looked into.
bool holds_match(const std::string& folder, const std::string& pattern, int32_t depth, int32_t& budget) {
  if (budget <= 0) return false;
  --budget;
  rFolderLook look;
  look.pattern = &pattern;
  if (!dir_list(folder, look_at_entry, &look)) return false;
  if (look.matched) return true;
  if (depth >= cnThumbSubdirDepth) return false;
  for (const std::string& sub : look.folders)
    if (holds_match(folder + sub + "/", pattern, depth + 1, budget)) return true;
  return false;
}

}  // namespace

void cThumbSubdirs::Scan(std::string_view mask) {
  mItems.clear();
  const cFileName name(mask);
  const std::string pattern = name.NameWithExtension().empty() ? "*" : name.NameWithExtension();
  // The folder as a scan of it would expand it.
  cFileName expanded(name.FullPath() + "*");
  expanded.Expand();
  if (expanded.LastError() != errNone) return;
  const std::string folder = expanded.FullPath();
  rFolderLook look;
  if (!dir_list(folder, look_at_entry, &look)) return;
  int32_t budget = cnThumbSubdirFolders;
  for (const std::string& sub : look.folders) {
    rThumbSubdir entry;
    entry.path = folder + sub + "/";
    entry.name = sub;
    entry.empty = !holds_match(entry.path, pattern, 1, budget);
    mItems.push_back(std::move(entry));
  }
  std::stable_sort(mItems.begin(), mItems.end(), [](const rThumbSubdir& a, const rThumbSubdir& b) {
    return chars_compare(a.name, b.name, TEXT_IGNORE_CASE) < 0;
  });
}

int32_t cThumbSubdirs::CountNonEmpty() const {
  return int32_t(std::count_if(mItems.begin(), mItems.end(), [](const rThumbSubdir& d) { return !d.empty; }));
}

const rThumbSubdir* cThumbSubdirs::NonEmptyItem(int32_t n) const {
  for (const rThumbSubdir& d : mItems)
    if (!d.empty && --n == 0) return &d;
  return nullptr;
}

void cThumbSubdirs::SetHoldsItems(int32_t index) {
  if (index >= 1 && index <= Count()) mItems[size_t(index - 1)].empty = false;
}
