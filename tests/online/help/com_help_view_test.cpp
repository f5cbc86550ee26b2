/*
 * Checks what the help window shows and offers, worked out from entries and lists without a
 * window. Tables of entries go through the functions for a row's texts, look and check box, for
 * the totals of checked entries, for the commands of the focused row, for what Open hands over and
 * for the tabs shown. Kind, local state, views and the pair rev and drev decide many of the
 * answers. Tabs refer to entries by pointer, so a list is filled before its tabs are built or its
 * counts taken.
 */
#include "online/help/com_help_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/zef_test.h"

namespace {

// With the defaults rev equals drev, so an entry on disk counts as current; a rev above drev, such
// as 3 against 2, makes it an update.
rHelpEntry view_entry(uint8_t kind, uint8_t state, int32_t rev = 1, int32_t drev = 1) {
  rHelpEntry entry;
  entry.id = 1;
  entry.kind = kind;
  entry.local_state = state;
  entry.rev = rev;
  entry.drev = drev;
  return entry;
}

}  // namespace

TEST(HelpRows, StatusSizeAndTypeTexts) {
  struct Case {
    const char* name;
    rHelpEntry entry;
    const char* status;
    const char* type;
  };
  rHelpEntry stype = view_entry(HELP_PDF, HELP_LOCAL_ON_DISK);
  stype.stype = "Beta";
  stype.ftype = "Manual";
  // "On Internet" is also the status of a separator and of an unknown kind, so it must not be read
  // as a sign that there is something to fetch.
  const std::vector<Case> cases = {
      {"faq", view_entry(HELP_FAQ, HELP_LOCAL_NONE), "Just Text", "FAQ"},
      {"web", view_entry(HELP_HTTP, HELP_LOCAL_NONE), "On Internet", "Web Link"},
      {"to fetch", view_entry(HELP_ZIP, HELP_LOCAL_DOWNLOADABLE), "On Internet", "Compressed File"},
      {"update", view_entry(HELP_SCREENSHOT, HELP_LOCAL_ON_DISK, 3, 2), "Update Available", "Editable Screenshot"},
      {"downloaded", view_entry(HELP_CHM, HELP_LOCAL_ON_DISK, 3, 3), "Downloaded", "Help File"},
      {"own texts", stype, "Beta", "Manual"},
      {"video", view_entry(HELP_WEBVIDEO, HELP_LOCAL_NONE), "On Internet", "Web Video"},
      {"exe", view_entry(HELP_EXE, HELP_LOCAL_ON_DISK), "Downloaded", "Executable File"},
      {"break", view_entry(HELP_BREAK, HELP_LOCAL_NONE), "On Internet", "-"},
      {"unknown", view_entry(HELP_NONE, HELP_LOCAL_NONE), "On Internet", "File"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(help_row_status(row.entry), row.status);
    EXPECT_EQ(help_row_type(row.entry), row.type);
  }
  struct SizeCase {
    std::string size;
    uint8_t unit;
    std::string text;
  };
  // An empty size shows a dash even though a unit is set, and HELP_SIZE_NONE leaves the number
  // without a unit.
  for (const SizeCase& row : std::vector<SizeCase>{{"", HELP_SIZE_KB, "-"},
                                                   {"1.5", HELP_SIZE_MB, "1.5 MB"},
                                                   {"300", HELP_SIZE_KB, "300 KB"},
                                                   {"812", HELP_SIZE_NONE, "812"}}) {
    rHelpEntry entry;
    entry.size = row.size;
    entry.size_unit = row.unit;
    EXPECT_EQ(help_row_size(entry), row.text) << row.size;
  }
}

TEST(HelpRows, BoldAndColours) {
  struct Case {
    const char* name;
    rHelpEntry entry;
    bool bold;
    uint32_t color;
    bool checkable;
  };
  rHelpEntry seen = view_entry(HELP_PDF, HELP_LOCAL_ON_DISK);
  seen.views = 2;
  rHelpEntry nopen = view_entry(HELP_PDF, HELP_LOCAL_ON_DISK);
  nopen.nopen = true;
  rHelpEntry coloured = view_entry(HELP_PDF, HELP_LOCAL_DOWNLOADABLE);
  // The top byte is left 0 here, and the look must return it as FF: 00C00000 becomes FFC00000.
  coloured.color = 0x00C00000u;
  // Just the two downloadable rows can be checked. The update cannot, although it can be fetched:
  // help_focus_commands offers its download while the row has the focus.
  const std::vector<Case> cases = {
      {"unopened on disk", view_entry(HELP_PDF, HELP_LOCAL_ON_DISK), true, cnHelpRowBlack, false},
      {"opened", seen, false, cnHelpRowBlack, false},
      {"nopen never bold", nopen, false, cnHelpRowBlack, false},
      {"update is navy", view_entry(HELP_PDF, HELP_LOCAL_ON_DISK, 2, 1), true, cnHelpRowNavy, false},
      {"downloadable is blue", view_entry(HELP_PDF, HELP_LOCAL_DOWNLOADABLE), false, cnHelpRowBlue, true},
      {"entry colour wins", coloured, false, 0xFFC00000u, true},
      {"separator bold", view_entry(HELP_BREAK, HELP_LOCAL_NONE), true, cnHelpRowBlack, false},
      {"web link", view_entry(HELP_HTTP, HELP_LOCAL_NONE), false, cnHelpRowBlack, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const rHelpRowLook look = help_row_look(row.entry);
    EXPECT_EQ(look.bold, row.bold);
    EXPECT_EQ(look.color, row.color);
    EXPECT_EQ(help_row_checkable(row.entry), row.checkable);
  }
}

TEST(HelpCounts, SizesTotalsAndFiles) {
  struct Case {
    std::vector<std::pair<std::string, uint8_t>> checked;  // size text and unit
    std::string counts;
    std::string download;
  };
  // Units are decimal: 1.5 KB and 0.25 MB make 1500 + 250000 = 251500 bytes, shown as 251.5 KB.
  // The step to the next unit comes at exactly 1000.
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{{"999", HELP_SIZE_NONE}}, "Files: 1, Size: 999 bytes", "1 file (999 bytes)"},
      {{{"1000", HELP_SIZE_NONE}}, "Files: 1, Size: 1 KB", "1 file (1 KB)"},
      {{{"999.999", HELP_SIZE_KB}}, "Files: 1, Size: 999.999 KB", "1 file (999.999 KB)"},
      {{{"1", HELP_SIZE_MB}}, "Files: 1, Size: 1 MB", "1 file (1 MB)"},
      {{{"1.5", HELP_SIZE_KB}, {"0.25", HELP_SIZE_MB}}, "Files: 2, Size: 251.5 KB", "2 files (251.5 KB)"},
      // Not a number counts 0; a fraction of a byte is cut.
      {{{"big", HELP_SIZE_MB}, {"12.9", HELP_SIZE_NONE}}, "Files: 2, Size: 12 bytes", "2 files (12 bytes)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.counts);
    rHelpFile list;
    list.Reset();
    rHelpTab* tab = list.tabs->At(1);
    for (const auto& [size, unit] : row.checked) {
      rHelpEntry* entry = list.entries->Add();
      entry->size = size;
      entry->size_unit = unit;
      entry->checked = true;
      tab->refs.push_back(entry);
    }
    const rHelpCounts counts = help_counts(list, tab);
    EXPECT_EQ(counts.checked, int32_t(row.checked.size()));
    EXPECT_EQ(counts.counts_text, row.counts);
    EXPECT_EQ(counts.download_text, row.download);
    // A text tab counts nothing.
    EXPECT_EQ(help_counts(list, nullptr).checked, 0);
  }
  // 999999 is still below the step to MB, one more byte reaches it, and 1234567 is 1.234567 MB,
  // rounded to four decimals.
  EXPECT_EQ(help_size_total_text(999999), "999.999 KB");
  EXPECT_EQ(help_size_total_text(1000000), "1 MB");
  EXPECT_EQ(help_size_total_text(1234567), "1.2346 MB");
}

TEST(HelpCounts, CheckCommandsFollowDownloadableRows) {
  rHelpFile list;
  list.Reset();
  rHelpEntry* here = list.entries->Add();
  here->local_state = HELP_LOCAL_ON_DISK;
  rHelpEntry* elsewhere = list.entries->Add();
  elsewhere->local_state = HELP_LOCAL_DOWNLOADABLE;
  rHelpTab tab;
  // This tab is not one of the list's own. Its refs alone decide tab_commands, while all_commands
  // follows the entries of the whole list, so elsewhere counts for the second before the tab
  // refers to it.
  tab.refs = {here};
  rHelpCounts counts = help_counts(list, &tab);
  EXPECT_FALSE(counts.tab_commands);
  EXPECT_TRUE(counts.all_commands);
  tab.refs.push_back(elsewhere);
  counts = help_counts(list, &tab);
  EXPECT_TRUE(counts.tab_commands);
  elsewhere->local_state = HELP_LOCAL_ON_DISK;
  counts = help_counts(list, &tab);
  EXPECT_FALSE(counts.tab_commands);
  EXPECT_FALSE(counts.all_commands);
}

// The counts walk every entry, also in lists of many pages that deletions left part full.
TEST(HelpCounts, EveryEntryOfALongListCounts) {
  rHelpFile list;
  list.Reset();
  for (int32_t i = 1; i <= 1000; ++i) {
    rHelpEntry* entry = list.entries->Add();
    entry->id = i;
    entry->size = "1";
    // Multiples of 7 up to 1000: 142 entries are checked before the deletions.
    entry->checked = i % 7 == 0;
  }
  ASSERT_TRUE(list.entries->Delete(100, 50));
  ASSERT_TRUE(list.entries->Delete(500, 3));
  int32_t checked = 0;
  for (int32_t i = 1; i <= list.entries->Count(); ++i) checked += list.entries->At(i)->checked ? 1 : 0;
  // The last position gets the state that turns on all_commands, so a walk ending early, on a
  // part-full page for instance, would miss it.
  list.entries->At(list.entries->Count())->local_state = HELP_LOCAL_DOWNLOADABLE;
  rHelpTab tab;
  // The tab is empty, yet checked entries and bytes are expected: they are summed over the list
  // and not over the tab.
  const rHelpCounts counts = help_counts(list, &tab);
  EXPECT_EQ(counts.checked, checked);
  // Each entry has size 1 and no unit set, which counts as one byte, so the bytes equal the number
  // of checked entries.
  EXPECT_EQ(counts.bytes, checked);
  EXPECT_TRUE(counts.all_commands);
}

TEST(HelpFocus, CommandsOfTheFocusedRow) {
  struct Case {
    const char* name;
    rHelpEntry entry;
    int32_t checked;
    bool loaded;
    rHelpCommands want;
  };
  rHelpEntry preview = view_entry(HELP_PDF, HELP_LOCAL_DOWNLOADABLE);
  // Preview is offered while an entry has a preview link whose picture is not loaded; with loaded
  // true the same entry loses the command.
  preview.plink = "p\\shot.png";
  rHelpEntry web_nopen = view_entry(HELP_HTTP, HELP_LOCAL_NONE);
  web_nopen.nopen = true;
  // Checked entries enable Download even with the focus on a web video that has nothing to
  // download itself. Open needs a web kind or a file on disk, and nopen takes it away.
  const std::vector<Case> cases = {
      {"web link", view_entry(HELP_HTTP, HELP_LOCAL_NONE), 0, false, {false, false, true}},
      {"web link, checked elsewhere", view_entry(HELP_WEBVIDEO, HELP_LOCAL_NONE), 2, false, {false, true, true}},
      {"web link, nopen", web_nopen, 0, false, {false, false, false}},
      {"on disk", view_entry(HELP_PDF, HELP_LOCAL_ON_DISK), 0, false, {false, false, true}},
      {"update", view_entry(HELP_PDF, HELP_LOCAL_ON_DISK, 2, 1), 0, false, {false, true, true}},
      {"downloadable", view_entry(HELP_PDF, HELP_LOCAL_DOWNLOADABLE), 0, false, {false, true, false}},
      {"preview missing", preview, 0, false, {true, true, false}},
      {"preview there", preview, 0, true, {false, true, false}},
      {"text only", view_entry(HELP_FAQ, HELP_LOCAL_NONE), 0, false, {false, false, false}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const rHelpCommands got = help_focus_commands(&row.entry, row.checked, row.loaded);
    EXPECT_EQ(got.preview, row.want.preview);
    EXPECT_EQ(got.download, row.want.download);
    EXPECT_EQ(got.open, row.want.open);
  }
  // Without a focused row there is no command, not even Download for the 3 checked entries.
  const rHelpCommands none = help_focus_commands(nullptr, 3, false);
  EXPECT_FALSE(none.preview || none.download || none.open);
}

TEST(HelpOpenCommand, WhatOpenHandsTheCaller) {
  rHelpEntry web = view_entry(HELP_HTTP, HELP_LOCAL_NONE);
  web.dlink = "https://example.org/video";
  rOpenParams params;
  EXPECT_TRUE(help_open_params(web, params));
  EXPECT_EQ(params.action, HELP_HTTP);
  EXPECT_EQ(params.target, "https://example.org/video");
  EXPECT_EQ(params.result, 1);
  EXPECT_EQ(web.views, 1);

  rHelpEntry file = view_entry(HELP_PDF, HELP_LOCAL_ON_DISK);
  file.local_path = "/data/HelpCentre/a.pdf";
  file.alink = "https://example.org/a";
  file.comment = "c";
  file.title = "A";
  params = {};
  EXPECT_TRUE(help_open_params(file, params));
  EXPECT_EQ(params.target, "/data/HelpCentre/a.pdf");
  EXPECT_EQ(params.alternative, "https://example.org/a");
  EXPECT_EQ(params.title, "A");

  // Not on disk, or offering no Open: a view is counted, nothing is handed over.
  for (rHelpEntry entry : {view_entry(HELP_PDF, HELP_LOCAL_DOWNLOADABLE), [] {
         rHelpEntry e = view_entry(HELP_PDF, HELP_LOCAL_ON_DISK);
         e.nopen = true;
         return e;
       }()}) {
    // entry is a copy, needed because the values of a braced list are const and help_open_params
    // raises views.
    params = {};
    EXPECT_FALSE(help_open_params(entry, params));
    EXPECT_EQ(entry.views, 1);
    EXPECT_EQ(params.result, 0);
    EXPECT_EQ(params.action, HELP_NONE);
  }
}

TEST(HelpLocal, PathsAndStatesBelowTheHelpFolder) {
  zef_test::TempDir dir;
  const std::string data = dir / "Data/";
  std::filesystem::create_directories(data + "HelpCentre/docs");
  std::ofstream(data + "HelpCentre/docs/here.pdf") << "%PDF-";
  rHelpFile list;
  list.Reset();
  struct Case {
    int32_t id;
    uint8_t kind;
    std::string dpath, dlink;
    uint8_t state;
    std::string path;  // below the data folder
  };
  // The local path is HelpCentre, then dpath, then the last part of dlink, whose folders are split
  // by backslashes: docs and site\here.pdf give HelpCentre/docs/here.pdf. A dpath climbing out of
  // the folder, an id of 0 and kinds without a file get no path and no state.
  const std::vector<Case> cases = {
      {1, HELP_PDF, "docs", "site\\here.pdf", HELP_LOCAL_ON_DISK, "HelpCentre/docs/here.pdf"},
      {2, HELP_PDF, "", "site\\there.pdf", HELP_LOCAL_DOWNLOADABLE, "HelpCentre/there.pdf"},
      {3, HELP_PDF, "../..", "x.pdf", HELP_LOCAL_NONE, ""},
      {4, HELP_FAQ, "", "", HELP_LOCAL_NONE, ""},
      {5, HELP_HTTP, "", "https://x/here.pdf", HELP_LOCAL_NONE, ""},
      {0, HELP_PDF, "", "zero.pdf", HELP_LOCAL_NONE, ""},
  };
  for (const Case& row : cases) {
    rHelpEntry* entry = list.entries->Add();
    entry->id = row.id;
    entry->kind = row.kind;
    entry->dpath = row.dpath;
    entry->dlink = row.dlink;
    entry->checked = true;
  }
  help_after_download(list, data);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    const rHelpEntry& entry = *list.entries->At(int32_t(i) + 1);
    EXPECT_EQ(entry.local_state, cases[i].state);
    EXPECT_EQ(entry.local_path, cases[i].path.empty() ? "" : data + cases[i].path);
    // Only what can still be fetched stays checked.
    EXPECT_EQ(entry.checked, cases[i].state == HELP_LOCAL_DOWNLOADABLE);
  }
}

TEST(HelpTabs, WelcomeOnlyWithTextSupportLastIndexesInOrder) {
  struct Case {
    const char* name;
    bool welcome_text;
    bool support_first;  // the document stores "Support" before the item tabs
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"with welcome", true, false, {"Welcome", "Samples", "New", "Support"}},
      {"without welcome", false, false, {"Samples", "New", "Support"}},
      {"support stored first", true, true, {"Welcome", "Samples", "New", "Support"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    rHelpFile list;
    list.Reset();
    if (row.welcome_text) list.welcome = "Hello";
    if (row.support_first) {
      rHelpTab* support = list.tabs->Add();
      support->name = "Support";
      support->stored = true;
    }
    // Empty gets no entry, so it stays in the list but is not shown, which an index of -1 marks.
    for (const char* name : {"Samples", "Empty"}) {
      rHelpTab* tab = list.tabs->Add();
      tab->name = name;
      tab->stored = true;
    }
    rHelpEntry* entry = list.entries->Add();
    entry->id = 1;
    // One entry is enough for two tabs: its group puts it on Samples and isnew on New.
    entry->group = "Samples";
    entry->isnew = true;
    // Tabs and entries have to be in the list first, as BuildTabs works on what it finds there.
    list.BuildTabs();
    const std::vector<rHelpTab*> shown = help_shown_tabs(list);
    std::vector<std::string> names;
    for (size_t i = 0; i < shown.size(); ++i) {
      names.push_back(shown[i]->name);
      EXPECT_EQ(shown[i]->visible_index, int32_t(i));
      // The visible index runs from 0 over the shown tabs, unlike the positions of At, which count
      // from 1.
      EXPECT_EQ(list.tabs->FindByIndex(int32_t(i)), shown[i]);
    }
    EXPECT_EQ(names, row.shown);
    EXPECT_EQ(list.tabs->FindByName("Empty")->visible_index, -1);
  }
}
