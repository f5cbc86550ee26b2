// The library dialogs' and browse panel's rules: names the name dialog takes, clashes of
// added items (same folder by identity), the selection menu's counts, the folder box,
// bookmarks and the item made current after a deletion.
#include "library/model/com_library_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

using zef_test::TempDir;

// Checks plain functions, largely through tables whose rows pair an input with the expected
// result. Rules that work on text alone get made-up paths, while those that depend on which folder
// or file exists run in temporary folders, set up by a fixture or by the test itself. Table rows
// are independent of each other except for the bookmark steps, which share one list and have to
// run in order.
TEST(LibraryNameRules, AcceptsAndEnablesRename) {
  struct Case {
    const char* original;
    const char* edited;
    bool acceptable;
    bool rename;
  } cases[] = {
      {"Arrow", "Arrow2", true, true},
      {"Arrow", "arrow", true, false},       // another letter case only
      {"Arrow", " ARROW  ", true, false},    // trimmed and case-blind
      {"Arrow", "", false, false},
      {"Arrow", "   ", false, false},
      {"Arrow", "a/b", false, false},
      {"Arrow", "/", false, false},
      {"Arrow", ".", false, false},
      {"Arrow", "..", false, false},
      {"Arrow", "...", true, true},
      {"Arrow", ".hidden", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    // Acceptance looks at the edited name alone, while renaming also needs a real difference from
    // the original: " ARROW  " is acceptable, but trimmed and compared without letter case it is
    // still Arrow, so rename stays off.
    EXPECT_EQ(library_name_acceptable(c.edited), c.acceptable);
    EXPECT_EQ(library_rename_enabled(c.original, c.edited), c.rename);
  }
}

TEST(LibraryNameRules, TargetFileAndAddToCaption) {
  // The name is trimmed and the flag picks the sub-folder, so " Box " lands in /lib/Sub. With the
  // flag off the root is used without doubling its trailing slash, and an empty sub-folder falls
  // back to the root even with the flag set.
  EXPECT_EQ(library_target_file("/lib", "/lib/Sub", true, " Box ", ".zvt"), "/lib/Sub/Box.zvt");
  EXPECT_EQ(library_target_file("/lib/", "/lib/Sub", false, "Box", ".zvt"), "/lib/Box.zvt");
  EXPECT_EQ(library_target_file("/lib", "", true, "Box", ".zvt"), "/lib/Box.zvt");
  EXPECT_EQ(library_add_to_caption("/lib/Arrows/"), "Add To the current \"../Arrows\" subfolder ...");
  EXPECT_EQ(library_add_to_caption("/lib/Arrows"), "Add To the current \"../Arrows\" subfolder ...");
  EXPECT_EQ(library_add_to_caption(""), "");
  EXPECT_EQ(library_add_to_caption("/"), "");
}

// A library root with a sub-folder and a source folder, some names in both.
class LibraryClashes : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* folder : {"lib", "lib/Sub", "src"}) std::filesystem::create_directories(dir.path() / folder);
    // A.zvt exists in the root, B.zvt in the sub-folder and C.zvt in neither, so the clashing
    // index tells which folder was searched.
    for (const char* file : {"lib/A.zvt", "lib/Sub/B.zvt", "src/A.zvt", "src/B.zvt", "src/C.zvt"})
      zef_test::write_file(dir / file, "x");
    // Gives the root a second path, so that comparing path texts would take one folder for two.
    std::filesystem::create_directory_symlink(dir.path() / "lib", dir.path() / "link");
  }
  std::vector<rLibraryItem> items(const std::string& folder, std::vector<const char*> names) {
    std::vector<rLibraryItem> list;
    for (const char* name : names) list.push_back({dir / (folder + "/" + name)});
    return list;
  }
  TempDir dir;
};

TEST_F(LibraryClashes, ByTargetFolderAndIdentity) {
  const std::string root = dir / "lib", sub = dir / "lib/Sub";
  struct Case {
    const char* name;
    std::string folder;
    bool add_to_sub;
    // Positions in the list of added items: 0 is A.zvt, 1 is B.zvt. An item added to the folder it
    // already lies in would meet itself there, which is no clash, so those rows expect none.
    std::vector<int32_t> clashing;
  } cases[] = {
      {"from another folder into the root", "src", false, {0}},
      {"from another folder into the sub-folder", "src", true, {1}},
      {"from the root itself", "lib", false, {}},
      {"from the root through a link", "link", false, {}},
      {"from the sub-folder itself", "lib/Sub", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto list = items(c.folder, {"A.zvt", "B.zvt", "C.zvt"});
    std::vector<int32_t> found;
    for (const rLibraryClash& clash : library_clashes(list, root, sub, c.add_to_sub)) {
      found.push_back(clash.item);
      EXPECT_TRUE(clash.overwrite);
      EXPECT_TRUE(std::filesystem::exists(clash.existing)) << clash.existing;
    }
    EXPECT_EQ(found, c.clashing);
  }
}

TEST_F(LibraryClashes, UncheckedLineDropsThatItemOnly) {
  const auto list = items("src", {"A.zvt", "B.zvt", "C.zvt"});
  auto clashes = library_clashes(list, dir / "lib", "", false);
  ASSERT_EQ(clashes.size(), 1u);
  // A clash starts with overwrite set, so all three items are added, A.zvt included. Clearing the
  // flag below takes out A.zvt and keeps the order of the others.
  EXPECT_EQ(library_items_to_add(list, clashes).size(), 3u);
  clashes[0].overwrite = false;
  EXPECT_EQ(library_items_to_add(list, clashes), (std::vector<std::string>{dir / "src/B.zvt", dir / "src/C.zvt"}));
}

TEST(LibraryQuestions, Texts) {
  // Names are data: a "~" or a quote in one is shown as written.
  EXPECT_EQ(library_markup_name("tool ~(p) \"tip\""), "~(\"tool ~(p) \"\"tip\"\"\")");
  EXPECT_EQ(library_overwrite_text("Box"), "Library name ~<ct=blue>" + library_markup_name("Box") +
                                               "~> already exists.~(p) ~<ct=green>Do You wish to overwrite this "
                                               "existing item ?~>");
  struct Case {
    // Zero means that nothing is marked and the current file is meant, so its name is shown. With
    // 3 marked the count is shown and the name passed in is left out.
    int32_t marked;
    const char* title;
    const char* text;
  } cases[] = {
      {3, "Delete Files ?", "Do you wish to delete the selected files ?~(p)~<ct=Green>3 files selected~>"},
      {0, "Delete File ?", "Do you wish to delete the current file ?~(p)~<ct=Green>~(\"Shot 1\")~>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(remove_files_title(c.marked), c.title);
    EXPECT_EQ(remove_files_text(c.marked, "Shot 1"), c.text);
  }
}

TEST(ClashPreview, BoxesStackedAndCentred) {
  struct Case {
    int32_t width, height;
    rPreviewBox existing, added;
  } cases[] = {
      // 200 x 410: panes of 200, side min(190, 170) = 170, left 15, tops 5+10 and 205+10.
      {200, 410, {15, 15, 170}, {15, 215, 170}},
      // narrow: side from the width, 90; the box sits 20 above its pane's end.
      {100, 410, {5, 95, 90}, {5, 295, 90}},
  };
  for (const Case& c : cases) {
    rPreviewBox existing, added;
    // At both sizes the boxes end at 185 and 385: 15 + 170 and 95 + 90 for the upper one, 215 +
    // 170 and 295 + 90 for the lower. A smaller side moves the top down and leaves the lower edge
    // where it is.
    clash_preview_boxes(c.width, c.height, existing, added);
    EXPECT_EQ(existing, c.existing) << c.width << "x" << c.height;
    EXPECT_EQ(added, c.added) << c.width << "x" << c.height;
  }
}

TEST(LibrarySelectionMenu, CountsTypesAndListsPlusEntries) {
  const std::vector<rLibraryType> types{{"Tools", ".zvt", ""}, {"Shapes", ".zvs", ""}, {"Fills", ".zvf", ""}};
  struct Case {
    std::vector<std::string> files;
    // One count for each type, at the type's position. The file name's extension decides, in
    // either letter case: x.ZVT counts as a tool, while a file named zvt and one in a folder named
    // a.zvs count for nothing.
    std::vector<int32_t> counts;
    std::vector<std::string> menu;
  } cases[] = {
      {{}, {0, 0, 0}, {"Select All", "Clear All"}},
      {{"/a/x.txt", "/a/zvt"}, {0, 0, 0}, {"Select All", "Clear All"}},
      {{"/a/x.ZVT", "/a/y.zvt", "/a/z.zvf"},
       {2, 0, 1},
       {"Select All", "Clear All", "-", "Plus All Tools", "Plus All Fills"}},
      {{"/a.zvs/x", "/b/y.zvs"}, {0, 1, 0}, {"Select All", "Clear All", "-", "Plus All Shapes"}},
  };
  for (const Case& c : cases) {
    const auto counts = library_type_counts(types, c.files);
    EXPECT_EQ(counts, c.counts);
    // A type with count 0 gets no entry, and the separator appears only when some type has one:
    // {2, 0, 1} lists Tools and Fills.
    EXPECT_EQ(library_selection_menu(types, counts), c.menu);
  }
}

// The browse panel's folders: path_proj, another folder and one whose name differs only in case.
class BrowseFolders : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* folder : {"Proj", "Other", "Zeta", "alpha"}) std::filesystem::create_directory(dir.path() / folder);
  }
  TempDir dir;
};

TEST_F(BrowseFolders, FolderBoxStep) {
  const std::string proj = dir / "Proj";
  struct Case {
    std::string text;
    eFolderBoxStep step;
  } cases[] = {
      {proj, FOLDER_KEEP},
      {proj + "/  ", FOLDER_KEEP},
      {dir / "Proj/../Proj", FOLDER_KEEP},
      {dir / "Other", FOLDER_MOVE},
      {dir / "PROJ", FOLDER_RESTORE},  // differs only in case and names no folder
      {"", FOLDER_RESTORE},
      {dir / "Proj/missing", FOLDER_RESTORE},
  };
  // Paths are compared as folders, so a trailing slash, blanks or a detour through ../ still mean
  // the current one. Other text gives FOLDER_MOVE when it names an existing folder and
  // FOLDER_RESTORE when it does not.
  for (const Case& c : cases) EXPECT_EQ(folder_box_step(c.text, proj), c.step) << c.text;
}

TEST_F(BrowseFolders, BookmarksListedOnceSortedAndRemovedToNeighbour) {
  std::vector<std::string> marks;
  EXPECT_TRUE(bookmark_add(marks, dir / "Zeta"));
  EXPECT_TRUE(bookmark_add(marks, dir / "Other  "));
  EXPECT_TRUE(bookmark_add(marks, dir / "alpha"));
  EXPECT_FALSE(bookmark_add(marks, dir / "Other/"));      // the same folder again
  EXPECT_FALSE(bookmark_add(marks, dir / "ZETA"));        // names no folder
  EXPECT_FALSE(bookmark_add(marks, dir / "missing"));
  // Sorting ignores letter case; by byte value alpha would come after Zeta. Other was stored
  // without its trailing blanks.
  EXPECT_EQ(marks, (std::vector<std::string>{dir / "alpha", dir / "Other", dir / "Zeta"}));

  const std::string proj = dir / "Proj";
  struct Step {
    std::string folder;
    bool removed;
    std::string next;
  } steps[] = {
      {dir / "Proj", false, ""},
      {dir / "Other", true, dir / "Zeta"},   // the one after it
      {dir / "Zeta", true, dir / "alpha"},   // the last: the one before it
      {dir / "alpha", true, proj},           // none left: path_proj
  };
  // Each step works on what the earlier ones left: removing Other leaves alpha and Zeta, removing
  // Zeta leaves alpha. Proj is no bookmark, so its step changes nothing and gives no next folder.
  for (const Step& s : steps) {
    std::string next;
    EXPECT_EQ(bookmark_remove(marks, s.folder, proj, next), s.removed) << s.folder;
    EXPECT_EQ(next, s.next) << s.folder;
  }
  EXPECT_TRUE(marks.empty());
}

// A folder of two compositions; the rename's outcome and what each file holds afterwards.
TEST(CompositionRename, NeverDestroysAnotherFileUnasked) {
  struct Case {
    const char* name;
    const char* new_name;
    bool overwrite;
    eFileRename result;
    const char* a_after;  // contents of A.Screenshot afterwards ("" = gone)
    const char* b_after;
    const char* c_after;
  } cases[] = {
      {"to a free name", " C ", false, RENAME_DONE, "", "b", "a"},
      {"onto B unasked", "B", false, RENAME_ASK, "a", "b", ""},
      {"onto B confirmed", "B", true, RENAME_DONE, "", "a", ""},
      {"a name with a slash", "../C", true, RENAME_REFUSED, "a", "b", ""},
      {"onto a folder, confirmed: refused", "D", true, RENAME_FAILED, "a", "b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    zef_test::write_file(dir / "A.Screenshot", "a");
    zef_test::write_file(dir / "B.Screenshot", "b");
    // A file cannot replace a folder, so even a confirmed overwrite fails here and A.Screenshot
    // has to survive it.
    std::filesystem::create_directories(dir.path() / "D.Screenshot" / "inner");
    std::string renamed;
    EXPECT_EQ(file_rename_within_folder(dir / "A.Screenshot", c.new_name, c.overwrite, renamed), c.result);
    if (c.result != RENAME_REFUSED) EXPECT_EQ(std::filesystem::path(renamed).parent_path(), dir.path());
    const auto held = [&](const char* file) {
      // A missing file reads as empty. The files written above hold one letter each, so a file
      // that is gone cannot be mistaken for one that was kept.
      return std::filesystem::exists(dir / file) ? zef_test::read_file(dir / file) : std::string();
    };
    EXPECT_EQ(held("A.Screenshot"), c.a_after);
    EXPECT_EQ(held("B.Screenshot"), c.b_after);
    EXPECT_EQ(held("C.Screenshot"), c.c_after);
  }
}

TEST(BrowseRemoval, NeighbourMadeCurrent) {
  // Each row holds the removed index, the count before the removal and the expected neighbour in
  // that same numbering: the item after it, or for the last one the item before. A single item, an
  // empty list and an index outside the list give -1.
  const int32_t cases[][3] = {{0, 3, 1}, {1, 3, 2}, {2, 3, 1}, {0, 1, -1}, {0, 0, -1}, {-1, 3, -1}, {3, 3, -1}};
  for (const auto& c : cases) EXPECT_EQ(neighbour_after_removal(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

}  // namespace
