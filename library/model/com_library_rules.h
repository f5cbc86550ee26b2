// The rules of the library item dialogs and the browse panel that need no window: which
// names the name dialog takes, where an added item lands and which added items clash with
// one already there, the selection menu's counts, and the browse panel's folder box,
// bookmarks and the item made current after a deletion.
//
//   bool ok = library_rename_enabled("Arrow", edited);            // "arrow " stays disabled
//   auto clashes = library_clashes(items, root, sub, true, ".zvt");
//   eFolderBoxStep s = folder_box_step(text, path_proj, new_path);
//
// "The same folder" is decided by file identity when both folders exist, else by the exact
// name, so two spellings of one folder meet and folders differing only in case do not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elements/model/com_skins_object.h"

// ---- the name dialog ----

// A name an item can take in its folder: not empty once trimmed, no "/", not "." or "..".
bool library_name_acceptable(std::string_view name);
// "Rename" is enabled while the edited name is acceptable and differs, trimmed and without
// regard to case, from the name the dialog was opened with.
bool library_rename_enabled(std::string_view original, std::string_view edited);
// The file an item of that name is added as: the sub-folder when add_to_sub is set and a
// sub-folder is given, else the library root; then the trimmed name and the extension.
std::string library_target_file(std::string_view root, std::string_view sub_folder, bool add_to_sub,
                                std::string_view name, std::string_view extension);
// Whether any entry holds that name, a dangling link included ("*" is a name, no pattern).
bool library_entry_present(std::string_view path);
// The caption of "Add To": "Add To the current \"../NAME\" subfolder ...", NAME the last
// folder name of sub_folder; empty when there is no such name (the box is then hidden).
std::string library_add_to_caption(std::string_view sub_folder);

// ---- adding items ----

// Whether two names lead to one folder (see above).
bool same_folder(std::string_view a, std::string_view b);

// One selected item of the add dialog.
struct rLibraryItem {
  std::string file_name;  // full name, folder included
};

// One clash: the item at index `item` of the list would overwrite `existing`.
struct rLibraryClash {
  int32_t item = 0;
  std::string existing;
  bool overwrite = true;
  bool operator==(const rLibraryClash&) const = default;
};

// The clashes of adding the items: an item clashes when its folder is not the target folder
// and a file of its name and extension exists there. Items from the target folder itself
// never clash.
std::vector<rLibraryClash> library_clashes(const std::vector<rLibraryItem>& items, std::string_view root,
                                           std::string_view sub_folder, bool add_to_sub);
// The file names that stay to be added once the user unchecked some clash lines.
std::vector<std::string> library_items_to_add(const std::vector<rLibraryItem>& items,
                                              const std::vector<rLibraryClash>& clashes);

// ---- the questions ----

// A file or item name as quoted data inside the questions' mark-up: a "~" in it shows as
// itself instead of starting a command.
std::string library_markup_name(std::string_view name);
// "Overwrite ?" of the name dialog, asked when the named file exists.
std::string library_overwrite_text(std::string_view name);
// "Delete Files ?" with n marked, else "Delete File ?" for the current item's display name.
std::string remove_files_title(int32_t marked);
std::string remove_files_text(int32_t marked, std::string_view current_name);

// ---- the clash preview ----

// The two thumbnail boxes of the clash preview (existing above, new below) in a picture of
// that size: panes (height - 10) / 2 high from 5 down, each box a centred square of side
// min(width - 10, pane - 30) whose top is pane - side - 20 into its pane. A side of 0 or
// less draws no box.
struct rPreviewBox {
  int32_t left = 0, top = 0, side = 0;
  bool operator==(const rPreviewBox&) const = default;
};
void clash_preview_boxes(int32_t width, int32_t height, rPreviewBox& existing, rPreviewBox& added);

// ---- the selection menu ----

// How many of the file names fall under each type (by extension, without regard to case),
// in the types' order.
std::vector<int32_t> library_type_counts(const std::vector<rLibraryType>& types,
                                         const std::vector<std::string>& file_names);
// The menu: "Select All", "Clear All" and, when any type counted, "-" and "Plus All " +
// caption for each type with a count.
std::vector<std::string> library_selection_menu(const std::vector<rLibraryType>& types,
                                                const std::vector<int32_t>& counts);

// ---- the browse panel ----

enum eFolderBoxStep : uint8_t {
  FOLDER_KEEP = 0,     // the box names the folder shown: nothing to do
  FOLDER_MOVE,         // move the tree to the box's folder
  FOLDER_RESTORE,      // the box names no folder: put path_proj back
};
eFolderBoxStep folder_box_step(std::string_view box_text, std::string_view path_proj);

// Adds the folder when it exists and is not listed yet (same_folder, trailing spaces
// ignored); keeps the list sorted without regard to case. False when nothing was added.
bool bookmark_add(std::vector<std::string>& bookmarks, std::string_view folder);
// Removes the bookmark of that folder and answers the folder to show next: the bookmark
// after it, else the one before it, else path_proj. False (and next untouched) when the
// folder is no bookmark.
bool bookmark_remove(std::vector<std::string>& bookmarks, std::string_view folder,
                     std::string_view path_proj, std::string& next);

// Renaming a composition file within its folder: the new file is the trimmed new name with
// the old extension. Another entry of the new name is never replaced unasked, and the
// replacing rename is one rename(2), so a failure leaves both files as they were.
enum eFileRename : uint8_t {
  RENAME_DONE = 0,
  RENAME_ASK,      // another file holds the new name: ask "Overwrite ?" and call again
  RENAME_REFUSED,  // the name is not acceptable (library_name_acceptable)
  RENAME_FAILED,   // the system refused; both files stay
};
eFileRename file_rename_within_folder(std::string_view file, std::string_view new_name, bool overwrite,
                                      std::string& new_file);

// The item to make current after the current one is deleted: the one after it, else the
// one before it, else none (-1). Indices run from 0.
int32_t neighbour_after_removal(int32_t current, int32_t count);

// "Delete Items ?" with n marked, else "Delete Item ?" for the current item's display name.
std::string library_delete_title(int32_t marked);
std::string library_delete_text(int32_t marked, std::string_view current_name);
// Puts the folder first in the recent list (an entry of the same folder goes) and keeps
// at most count entries.
void recent_folder_add(std::vector<std::string>& list, const std::string& folder, int32_t count);
