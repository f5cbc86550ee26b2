/*
 * Works out what the help window shows and permits from the entries of a list: row texts and
 * looks, totals, enabled commands, the tabs in order and the parameters for opening an item. Much
 * of it rests on each entry's local_path and local_state, which help_resolve_local_paths sets by
 * looking at the disk, so that must run before rows, counts or commands are asked for.
 * help_after_download runs it again once files have arrived. An entry on disk is out of date when
 * its drev is below its rev.
 */
#include "online/help/com_help_view.h"

#include <cmath>

#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/system/zef_platform_file.h"

namespace {

bool web_link(const rHelpEntry& entry) { return entry.kind == HELP_HTTP || entry.kind == HELP_WEBVIDEO; }

}  // namespace

// ---- rows ----

std::string help_row_status(const rHelpEntry& entry) {
  // The list's own wording wins over everything derived. After that the order matters: revisions
  // are compared only for a file on disk, where drev 2 against rev 3 gives "Update Available" and
  // 3 against 3 gives "Downloaded".
  if (!entry.stype.empty()) return entry.stype;
  if (entry.kind == HELP_FAQ) return ui_text("Just Text");
  if (entry.local_state != HELP_LOCAL_ON_DISK) return ui_text("On Internet");
  if (entry.drev < entry.rev) return ui_text("Update Available");
  return ui_text("Downloaded");
}

std::string help_row_size(const rHelpEntry& entry) {
  if (entry.size.empty()) return "-";
  switch (entry.size_unit) {
    case HELP_SIZE_KB: return entry.size + " KB";
    case HELP_SIZE_MB: return entry.size + " MB";
    default: return entry.size;
  }
}

std::string help_row_type(const rHelpEntry& entry) {
  if (!entry.ftype.empty()) return entry.ftype;
  switch (entry.kind) {
    case HELP_CHM: return ui_text("Help File");
    case HELP_JPEG: return ui_text("JPEG Image");
    case HELP_PNG: return ui_text("PNG Image");
    case HELP_SCREENSHOT: return ui_text("Editable Screenshot");
    case HELP_HTTP: return ui_text("Web Link");
    case HELP_PDF: return ui_text("PDF Document");
    case HELP_WEBVIDEO: return ui_text("Web Video");
    case HELP_FAQ: return ui_text("FAQ");
    case HELP_EXE: return ui_text("Executable File");
    case HELP_ZIP: return ui_text("Compressed File");
    case HELP_BREAK: return "-";
    default: return ui_text("File");
  }
}

// Later assignments win. An unopened item on disk is bold, an outdated one navy and one still to
// be fetched blue, but a colour from the list replaces either of those. For example, 0x00FF8000
// becomes the opaque 0xFFFF8000, while 0 means the list set none.
rHelpRowLook help_row_look(const rHelpEntry& entry) {
  rHelpRowLook look;
  if (entry.kind == HELP_BREAK) look.bold = true;
  if (entry.local_state == HELP_LOCAL_ON_DISK) {
    if (entry.views == 0 && !entry.nopen) look.bold = true;
    if (entry.drev < entry.rev) look.color = cnHelpRowNavy;
  } else if (entry.local_state == HELP_LOCAL_DOWNLOADABLE) {
    look.color = cnHelpRowBlue;
  }
  // A list's colour carries no alpha of its own.
  if (entry.color != 0) look.color = entry.color | 0xFF000000u;
  return look;
}

std::string help_kind_icon(uint8_t kind) {
  // Indexed by the kind's number, so the names must stand in the order of the kind constants. A
  // new kind below HELP_BREAK needs its name here, or the index runs past the array; kinds above
  // HELP_BREAK fall back to "none".
  static const char* const cnNames[] = {"none", "chm",  "jpeg", "png", "screenshot", "http",
                                        "pdf",  "webvideo", "faq", "exe", "zip"};
  if (kind == HELP_BREAK) return {};
  return std::string("..\\help_kind_") + cnNames[kind < HELP_BREAK ? kind : 0] + ".png";
}

// ---- items on disk ----

void help_resolve_local_paths(rHelpFile& list, std::string_view data_folder) {
  if (!list.entries) return;
  for (int32_t i = 1; i <= list.entries->Count(); ++i) {
    rHelpEntry& entry = *list.entries->At(i);
    // Web links and entries without a positive id have no file, so any path and state from an
    // earlier pass are cleared.
    if (entry.id <= 0 || web_link(entry)) {
      entry.local_state = HELP_LOCAL_NONE;
      entry.local_path.clear();
      continue;
    }
    // A list that names a place outside the help folder gets no path: nothing to fetch or open.
    entry.local_path = entry.dlink.empty() ? std::string() : help_item_local_path(data_folder, entry.dpath, entry.dlink);
    if (entry.local_path.empty()) {
      entry.local_state = HELP_LOCAL_NONE;
    } else {
      entry.local_state = file_exists(entry.local_path) ? HELP_LOCAL_ON_DISK : HELP_LOCAL_DOWNLOADABLE;
    }
  }
}

// ---- counts ----

int64_t help_size_bytes(const rHelpEntry& entry) {
  // Units are decimal: "1.5" with HELP_SIZE_MB gives 1500000 bytes. Any unit other than KB or MB
  // leaves the number as plain bytes.
  double value = text_to_float(entry.size, TYPE_DOUBLE_RANGE, 0);
  if (entry.size_unit == HELP_SIZE_KB) value *= 1000.0;
  if (entry.size_unit == HELP_SIZE_MB) value *= 1000000.0;
  value = std::trunc(value);
  // Written as a negated test so that a NaN counts as 0 too, along with zero and negative sizes.
  if (!(value > 0)) return 0;
  // Far beyond any download; a sum of them stays in range.
  constexpr double cnCap = 1e15;
  return int64_t(value < cnCap ? value : cnCap);
}

std::string help_size_total_text(int64_t bytes) {
  // The limits follow the decimal units: 999 is shown in bytes, 1000 to 999999 in KB, and 1000000
  // upwards in MB.
  if (bytes < 1000) return int_to_text(NUM_GROUP, 0, bytes) + " " + ui_text("bytes");
  if (bytes > 999999) return float_to_text(4, NUM_CHOOSE_DECIMALS, 0, double(bytes) / 1000000.0) + " MB";
  return float_to_text(4, NUM_CHOOSE_DECIMALS, 0, double(bytes) / 1000.0) + " KB";
}

rHelpCounts help_counts(const rHelpFile& list, const rHelpTab* tab) {
  rHelpCounts counts;
  if (!tab || !list.entries) return counts;
  // Stepped through the pages: At(i) would locate every index from the first page on.
  cArrayIterator walk(list.entries.get());
  for (void* item = walk.First(); item; item = walk.Next()) {
    const rHelpEntry& entry = *static_cast<const rHelpEntry*>(item);
    if (entry.checked) {
      counts.bytes += help_size_bytes(entry);
      ++counts.checked;
    }
    if (entry.local_state == HELP_LOCAL_DOWNLOADABLE) counts.all_commands = true;
  }
  for (const rHelpEntry* entry : tab->refs)
    if (entry->local_state == HELP_LOCAL_DOWNLOADABLE) counts.tab_commands = true;
  // With nothing checked both texts stay empty, but the two command flags set above are still
  // returned.
  if (counts.checked == 0) return counts;
  const std::string size = help_size_total_text(counts.bytes);
  const std::string number = int_to_text(0, 0, counts.checked);
  counts.counts_text = ui_text("Files: ") + number + ui_text(", Size: ") + size;
  counts.download_text = number + (counts.checked == 1 ? ui_text(" file") : ui_text(" files")) + " (" + size + ")";
  return counts;
}

// ---- the focused row ----

rHelpCommands help_focus_commands(const rHelpEntry* entry, int32_t checked, bool preview_loaded) {
  rHelpCommands commands;
  if (!entry) return commands;
  commands.preview = !entry->plink.empty() && !preview_loaded;
  if (web_link(*entry)) {
    commands.download = checked > 0;
    commands.open = !entry->nopen;
  } else if (entry->local_state == HELP_LOCAL_ON_DISK) {
    // Download covers the checked entries as well as the focused one, so an up-to-date file still
    // enables it while anything is checked.
    commands.download = checked > 0 || entry->drev < entry->rev;
    commands.open = !entry->nopen;
  } else {
    commands.download = entry->local_state == HELP_LOCAL_DOWNLOADABLE || checked > 0;
  }
  return commands;
}

// Tests this entry alone, whatever else is checked: it needs a local path and must be either
// missing from disk or outdated there.
bool help_entry_fetchable(const rHelpEntry& entry) {
  if (web_link(entry) || entry.local_path.empty()) return false;
  return (entry.local_state == HELP_LOCAL_ON_DISK && entry.drev < entry.rev) ||
         entry.local_state == HELP_LOCAL_DOWNLOADABLE;
}

// ---- tabs ----

bool help_tab_is_text(const rHelpTab& tab) {
  const std::string key = upper_trimmed(tab.name);
  return key == upper_trimmed(help_tab_welcome()) || key == upper_trimmed(help_tab_support());
}

std::vector<rHelpTab*> help_shown_tabs(rHelpFile& list) {
  std::vector<rHelpTab*> shown;
  if (!list.tabs) return shown;
  // Every tab is reset first, so one that is no longer shown does not keep an index from an
  // earlier call.
  for (int32_t i = 1; i <= list.tabs->Count(); ++i) list.tabs->At(i)->visible_index = -1;
  rHelpTab* welcome = list.tabs->FindByName(help_tab_welcome());
  if (welcome && !list.welcome.empty()) shown.push_back(welcome);
  for (int32_t i = 1; i <= list.tabs->Count(); ++i) {
    rHelpTab* tab = list.tabs->At(i);
    // The welcome and support tabs are placed separately, first and last, so they are skipped here
    // even if they hold entries; otherwise they could appear twice.
    if (!tab->refs.empty() && !help_tab_is_text(*tab)) shown.push_back(tab);
  }
  if (rHelpTab* support = list.tabs->FindByName(help_tab_support())) shown.push_back(support);
  // Indexes in the order shown, so an index always names the tab at that place.
  for (size_t i = 0; i < shown.size(); ++i) shown[i]->visible_index = int32_t(i);
  return shown;
}

// ---- Open ----

bool help_open_params(rHelpEntry& entry, rOpenParams& params) {
  // Counted before the refusals below, so an attempt that opens nothing still raises the number of
  // views.
  ++entry.views;
  if (entry.nopen) return false;
  if (web_link(entry)) {
    params.action = entry.kind;
    params.target = entry.dlink;
  } else if (entry.local_state == HELP_LOCAL_ON_DISK) {
    params.title = entry.title;
    params.action = entry.kind;
    params.target = entry.local_path;
    params.alternative = entry.alink;
    params.comment = entry.comment;
  } else {
    return false;
  }
  params.result = 1;
  return true;
}

void help_after_download(rHelpFile& list, std::string_view data_folder) {
  // Must come first: the loop below decides by the states this refreshes.
  help_resolve_local_paths(list, data_folder);
  if (!list.entries) return;
  for (int32_t i = 1; i <= list.entries->Count(); ++i) {
    rHelpEntry& entry = *list.entries->At(i);
    // An entry still waiting to be fetched keeps its tick, so after a list download that stopped
    // early the remaining ones can be tried again without being picked anew.
    if (entry.local_state != HELP_LOCAL_DOWNLOADABLE) entry.checked = false;
  }
}
