// What the help-centre window shows and enables, as plain rules over the list: the texts and
// look of a row, where each item lives on disk, the counts of checked items, which commands
// a focused row allows, the tabs shown, and what Open hands the caller. The window
// (form_help.h) only asks these, so tests check them without a display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/help/com_help_file.h"

// ---- rows ----

// "Status": stype, else "Just Text" (FAQ), "On Internet" (not on disk), "Update Available"
// (drev below rev) or "Downloaded".
std::string help_row_status(const rHelpEntry& entry);
// "Size": the size text with " KB" or " MB" by its unit; "-" when there is none.
std::string help_row_size(const rHelpEntry& entry);
// "Type": ftype, else the kind's name ("File" for an unknown kind).
std::string help_row_type(const rHelpEntry& entry);

inline constexpr uint32_t cnHelpRowBlack = 0xFF000000u;
inline constexpr uint32_t cnHelpRowNavy = 0xFF000080u;
inline constexpr uint32_t cnHelpRowBlue = 0xFF0000FFu;

struct rHelpRowLook {
  bool bold = false;
  uint32_t color = cnHelpRowBlack;  // ARGB
};
// Separators bold; items on disk bold until first opened (never with nopen), navy with an
// update; downloadable items blue; an entry colour replaces the colour.
rHelpRowLook help_row_look(const rHelpEntry& entry);
// Only downloadable rows carry a check box.
inline bool help_row_checkable(const rHelpEntry& entry) { return entry.local_state == HELP_LOCAL_DOWNLOADABLE; }
// The embedded icon of a kind ("..\help_kind_pdf.png" ...); empty for separators.
std::string help_kind_icon(uint8_t kind);

// ---- items on disk ----

// For every entry with an id above 0 that is no web link: its path below "HelpCentre/" of
// the data folder, and on disk (1) when that file exists, downloadable (2) when it can be
// fetched, else 0. Web links and the rest get state 0 and no path.
void help_resolve_local_paths(rHelpFile& list, std::string_view data_folder);

// ---- counts ----

// An item's size in bytes: the size text as a decimal number (0 when it is none), times
// 1000 for KB and 1,000,000 for MB, truncated; never below 0.
int64_t help_size_bytes(const rHelpEntry& entry);
// "999 bytes", "999.999 KB", "1 MB", "1.5 MB" (up to 4 decimals).
std::string help_size_total_text(int64_t bytes);

struct rHelpCounts {
  int32_t checked = 0;
  int64_t bytes = 0;
  std::string counts_text;    // "Files: 2, Size: 3 KB"; empty with nothing checked
  std::string download_text;  // "2 files (3 KB)"
  bool tab_commands = false;  // the current tab has a downloadable row
  bool all_commands = false;  // any entry is downloadable
};
// Over the whole list while a list tab (tab: its references) is shown; a text tab (null)
// counts nothing and enables no check command.
rHelpCounts help_counts(const rHelpFile& list, const rHelpTab* tab);

// ---- the focused row ----

struct rHelpCommands {
  bool preview = false;
  bool download = false;
  bool open = false;  // shown
};
// What a focused entry allows (null: nothing), with the checked count and whether its
// preview image is on disk.
rHelpCommands help_focus_commands(const rHelpEntry* entry, int32_t checked, bool preview_loaded);
// Whether Download with nothing checked fetches the focused entry: no web link, and an
// update or downloadable.
bool help_entry_fetchable(const rHelpEntry& entry);

// ---- tabs ----

bool help_tab_is_text(const rHelpTab& tab);  // "Welcome" or "Support"
// The tabs the window shows, in order: "Welcome" when there is a welcome text, every other
// tab with items, "Support" last; their visible indexes follow that order, the rest -1.
std::vector<rHelpTab*> help_shown_tabs(rHelpFile& list);

// ---- Open ----

// Counts a view; fills params and answers true (the window closes with OK) for a web link,
// or an item on disk; else false and params unchanged. Items marked nopen offer no Open.
bool help_open_params(rHelpEntry& entry, rOpenParams& params);

// After a download: paths again, and only downloadable entries stay checked.
void help_after_download(rHelpFile& list, std::string_view data_folder);
