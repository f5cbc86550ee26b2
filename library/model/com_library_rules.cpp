/*
 * Works out targets, clashes, renames and folder lists from names passed in, asking the disk
 * afresh where existence matters; no state is kept between calls. Adding runs in two steps:
 * library_clashes records which items meet an entry in the target folder, the caller may clear
 * overwrite on some records, and library_items_to_add then filters the same item list by them.
 * Folder comparisons for clashes, the folder box, bookmarks and recent folders go through
 * same_folder, so these agree on what one folder is. The remaining routines build question texts,
 * menu lines and preview geometry from their arguments alone.
 */
#include "library/model/com_library_rules.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tools/gradients/com_gradient_files.h"

namespace {

// Keeps the final slash, so a name can be appended directly: "/lib/Arrow.zvt" gives "/lib/", while
// a bare "Arrow.zvt" gives an empty string.
std::string folder_of_item(std::string_view file_name) {
  const size_t slash = file_name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(file_name.substr(0, slash + 1));
}

std::string name_of_item(std::string_view file_name) {
  const size_t slash = file_name.rfind('/');
  return std::string(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
}

// The target folder of an added item.
std::string library_target_folder(std::string_view root, std::string_view sub_folder, bool add_to_sub) {
  // The result must end in a slash, because library_target_file and library_clashes append the
  // file name to it without adding one.
  return gradient_with_slash(add_to_sub && !sub_folder.empty() ? sub_folder : root);
}

}  // namespace

bool library_name_acceptable(std::string_view name) {
  const std::string text = trim(name);
  // The checks run on the trimmed text, so callers must trim the name as well when they build a
  // path from it, as library_target_file does.
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

bool library_rename_enabled(std::string_view original, std::string_view edited) {
  return library_name_acceptable(edited) && !chars_equal(trim(original), trim(edited), TEXT_IGNORE_CASE);
}

std::string library_target_file(std::string_view root, std::string_view sub_folder, bool add_to_sub,
                                std::string_view name, std::string_view extension) {
  return library_target_folder(root, sub_folder, add_to_sub) + trim(name) + std::string(extension);
}

bool library_entry_present(std::string_view path) {
  struct stat st {};
  // lstat looks at the entry itself rather than at what a link points to. Any error, not only a
  // missing entry, answers false.
  return ::lstat(std::string(path).c_str(), &st) == 0;
}

std::string library_add_to_caption(std::string_view sub_folder) {
  std::string_view folder = sub_folder;
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  // With the trailing slashes gone, "/lib/Arrows/" yields "Arrows"; without that step the text
  // after the last slash would be empty. "/" and an empty folder both end up empty here and give
  // no caption.
  const std::string last = name_of_item(folder);
  if (last.empty()) return {};
  return "Add To the current \"../" + last + "\" subfolder ...";
}

bool same_folder(std::string_view a, std::string_view b) {
  return !gradient_folder_differs(trim_right(a), trim_right(b));
}

std::vector<rLibraryClash> library_clashes(const std::vector<rLibraryItem>& items, std::string_view root,
                                           std::string_view sub_folder, bool add_to_sub) {
  std::vector<rLibraryClash> clashes;
  const std::string target_folder = library_target_folder(root, sub_folder, add_to_sub);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& file = items[i].file_name;
    const std::string target = target_folder + name_of_item(file);
    // The folder test comes first: an item already in the target folder would otherwise find
    // itself there and be reported as its own clash.
    if (same_folder(folder_of_item(file), target_folder) || !library_entry_present(target)) continue;
    clashes.push_back({static_cast<int32_t>(i), target, true});
  }
  return clashes;
}

// The item indices in the clashes refer to this list, so it must have the order it had when
// library_clashes ran. An item without a clash record stays, as does one whose record still has
// overwrite set.
std::vector<std::string> library_items_to_add(const std::vector<rLibraryItem>& items,
                                              const std::vector<rLibraryClash>& clashes) {
  std::vector<std::string> names;
  for (size_t i = 0; i < items.size(); ++i) {
    const bool dropped = std::any_of(clashes.begin(), clashes.end(), [&](const rLibraryClash& c) {
      return c.item == static_cast<int32_t>(i) && !c.overwrite;
    });
    if (!dropped) names.push_back(items[i].file_name);
  }
  return names;
}

std::string library_markup_name(std::string_view name) { return "~(" + zodizero_quoted(name) + ")"; }

std::string library_overwrite_text(std::string_view name) {
  return "Library name ~<ct=blue>" + library_markup_name(name) + "~> already exists.~(p) " +
         "~<ct=green>Do You wish to overwrite this existing item ?~>";
}

std::string remove_files_title(int32_t marked) { return marked > 0 ? "Delete Files ?" : "Delete File ?"; }

std::string remove_files_text(int32_t marked, std::string_view current_name) {
  // A positive count decides the wording and leaves current_name unused; with 0 or less the
  // question names the current item instead.
  if (marked > 0)
    return "Do you wish to delete the selected files ?~(p)~<ct=Green>" + std::to_string(marked) + " files selected~>";
  return "Do you wish to delete the current file ?~(p)~<ct=Green>" + library_markup_name(current_name) + "~>";
}

void clash_preview_boxes(int32_t width, int32_t height, rPreviewBox& existing, rPreviewBox& added) {
  // For 200 x 310, pane is 150, side is min(190, 120) = 120 and left is 40, so the tops are 15 and
  // 165, exactly one pane apart. In a small picture side can drop to 0 or below, which the drawing
  // code has to test for.
  const int32_t pane = (height - 10) / 2;
  const int32_t side = std::min(width - 10, pane - 30);
  const int32_t left = (width - side) / 2;
  existing = {left, 5 + pane - side - 20, side};
  added = {left, 5 + pane + pane - side - 20, side};
}

std::vector<int32_t> library_type_counts(const std::vector<rLibraryType>& types,
                                         const std::vector<std::string>& file_names) {
  std::vector<int32_t> counts(types.size(), 0);
  for (const std::string& name : file_names) {
    const std::string extension = string_extension(name);
    for (size_t t = 0; t < types.size(); ++t) {
      // A name without an extension counts under no type. The break lets the first matching type
      // take the name, so a file is counted once even if two types share an extension.
      if (!extension.empty() && chars_equal(extension, types[t].extension, TEXT_IGNORE_CASE)) {
        ++counts[t];
        break;
      }
    }
  }
  return counts;
}

std::vector<std::string> library_selection_menu(const std::vector<rLibraryType>& types,
                                                const std::vector<int32_t>& counts) {
  std::vector<std::string> menu{"Select All", "Clear All"};
  bool separated = false;
  for (size_t t = 0; t < types.size() && t < counts.size(); ++t) {
    if (counts[t] <= 0) continue;
    // The separator waits for the first type with a count, so it is never the last line. Counts of
    // 2, 0 and 1 give five lines: the two fixed ones, "-", and the first and third types.
    if (!separated) menu.emplace_back("-");
    separated = true;
    menu.push_back("Plus All " + types[t].caption);
  }
  return menu;
}

eFolderBoxStep folder_box_step(std::string_view box_text, std::string_view path_proj) {
  const std::string folder = trim_right(box_text);
  // The box is checked before it is compared, so FOLDER_KEEP and FOLDER_MOVE are answered only for
  // a folder that exists.
  if (folder.empty() || !dir_exists(folder)) return FOLDER_RESTORE;
  return same_folder(folder, path_proj) ? FOLDER_KEEP : FOLDER_MOVE;
}

bool bookmark_add(std::vector<std::string>& bookmarks, std::string_view folder) {
  const std::string text = trim_right(folder);
  if (text.empty() || !dir_exists(text)) return false;
  for (const std::string& mark : bookmarks)
    if (same_folder(mark, text)) return false;
  bookmarks.push_back(text);
  // Names that differ only in case compare as equal here, and the stable sort keeps them in their
  // existing order.
  std::stable_sort(bookmarks.begin(), bookmarks.end(), [](const std::string& a, const std::string& b) {
    return chars_compare(a, b, TEXT_IGNORE_CASE) < 0;
  });
  return true;
}

bool bookmark_remove(std::vector<std::string>& bookmarks, std::string_view folder,
                     std::string_view path_proj, std::string& next) {
  const auto found = std::find_if(bookmarks.begin(), bookmarks.end(),
                                  [&](const std::string& mark) { return same_folder(mark, folder); });
  if (found == bookmarks.end()) return false;
  const int32_t at = static_cast<int32_t>(found - bookmarks.begin());
  const int32_t kept = neighbour_after_removal(at, static_cast<int32_t>(bookmarks.size()));
  // The neighbour's index belongs to the list before the removal, so its text is copied before
  // erase shifts the entries. Removing the middle one of three shows the third, removing the last
  // shows the second, and removing a sole bookmark falls back to path_proj.
  next = kept < 0 ? std::string(path_proj) : bookmarks[static_cast<size_t>(kept)];
  bookmarks.erase(found);
  return true;
}

eFileRename file_rename_within_folder(std::string_view file, std::string_view new_name, bool overwrite,
                                      std::string& new_file) {
  new_file.clear();
  if (!library_name_acceptable(new_name)) return RENAME_REFUSED;
  // The extension is taken from the bare name, so a dot in a folder name plays no part. Renaming
  // "/p/Old.zvt" to " New " gives "/p/New.zvt". From here on new_file stays filled, also for
  // RENAME_ASK and RENAME_FAILED; only a refused name leaves it empty.
  new_file = folder_of_item(file) + trim(new_name) + string_extension(name_of_item(file));
  if (!overwrite && library_entry_present(new_file)) return RENAME_ASK;
  return file_move(file, new_file, overwrite ? cnFileOverwrite : 0) ? RENAME_DONE : RENAME_FAILED;
}

int32_t neighbour_after_removal(int32_t current, int32_t count) {
  // An index outside the list has no neighbour, and neither has a sole entry.
  if (current < 0 || current >= count || count <= 1) return -1;
  return current + 1 < count ? current + 1 : current - 1;
}

std::string library_delete_title(int32_t marked) { return marked > 0 ? "Delete Items ?" : "Delete Item ?"; }

std::string library_delete_text(int32_t marked, std::string_view current_name) {
  if (marked > 0)
    return "Do you wish to delete the selected library items ?~(p)~<ct=Green>" + std::to_string(marked) +
           " items selected~>";
  return "Do you wish to delete the current library item ?~(p)~<ct=Green>" + library_markup_name(current_name) + "~>";
}

void recent_folder_add(std::vector<std::string>& list, const std::string& folder, int32_t count) {
  // A copy of its own, so the erase below cannot disturb it even if folder refers to an entry of
  // the list.
  const std::string entry = trim_right(folder);
  if (entry.empty()) return;
  std::erase_if(list, [&](const std::string& old) { return same_folder(trim_right(old), entry); });
  list.insert(list.begin(), entry);
  // A negative count is taken as 0, which empties the list; converted to size_t unchanged it would
  // become a huge limit.
  if (list.size() > size_t(std::max(count, 0))) list.resize(size_t(std::max(count, 0)));
}
