#include "tools/browser/com_thumb_subdirs.h"

#include <algorithm>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"

namespace {

// The folders directly in a folder (ending with "/"); links are not folders here.
std::vector<std::string> folders_in(const std::string& folder) {
  std::vector<std::string> found;
  tDirScan scan = dir_scan_first(folder + "*");
  if (!scan) return found;
  do {
    if (scan->attributes & cnFileAttrDirectory) found.push_back(scan->entry.FullName());
  } while (dir_scan_next(scan.get()));
  dir_scan_close(scan);
  return found;
}

bool has_file(const std::string& folder, const std::string& pattern) {
  tDirScan scan = dir_scan_first(folder + pattern);
  if (!scan) return false;
  bool found = false;
  do found = !(scan->attributes & cnFileAttrDirectory);
  while (!found && dir_scan_next(scan.get()));
  dir_scan_close(scan);
  return found;
}

// Whether the folder or one below it holds a file of the pattern; budget counts the folders
// still to be looked into.
bool holds_match(const std::string& folder, const std::string& pattern, int32_t depth, int32_t& budget) {
  if (budget <= 0) return false;
  --budget;
  if (has_file(folder, pattern)) return true;
  if (depth >= cnThumbSubdirDepth) return false;
  for (const std::string& sub : folders_in(folder))
    if (holds_match(sub, pattern, depth + 1, budget)) return true;
  return false;
}

std::string with_slash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

void cThumbSubdirs::Scan(std::string_view mask) {
  mItems.clear();
  const cFileName name(mask);
  const std::string folder = name.FullPath();
  const std::string pattern = name.NameWithExtension().empty() ? "*" : name.NameWithExtension();
  int32_t budget = cnThumbSubdirFolders;
  for (const std::string& sub : folders_in(folder)) {
    rThumbSubdir entry;
    entry.path = with_slash(sub);
    const cFileName sub_name(entry.path);
    entry.name = sub_name.LastPathPart();
    if (!entry.name.empty() && entry.name.back() == '/') entry.name.pop_back();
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
