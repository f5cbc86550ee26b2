// The annotation tools library pane offscreen over a library folder of the test's own,
// filled with the built-in tools as library items: the tree of kinds and folders (folders
// holding a kind's files only deeper stay reachable), the listing, the folder menu with its
// recent list, deleting with the neighbour made current, renaming that asks before it
// replaces another item, the double click that makes an item the current tool, and the
// drop that hands an item to the import.
#include "composer/panels/com_library_pane.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/qln_test_windows.h"
#include "framework/core/zef_base_lists.h"
#include "library/model/com_library_rules.h"
#include "library/panels/com_library_tree.h"
#include "library/panels/form_vlib_add.h"
#include "support/zef_test_events.h"
#include "tests/composer/commands/com_fake_compose_window.h"
#include "tests/composer/panels/com_library_pane_walk.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace fs = std::filesystem;

namespace {

// The built-in tool of a kind (1 to 7) as a library file's bytes.
std::string builtin_tool(int32_t kind) {
  // Kinds count from 1 while gCanvasTools counts from 0, so kind 6 reads gCanvasTools[5]. A
  // resource that is not found gives an empty string, and Item would then write an empty file.
  const rResource* item = resource_find(gCanvasTools[kind - 1].embedded);
  return item ? std::string(static_cast<const char*>(item->data), size_t(item->size)) : std::string();
}

// A test writes its library with Item, then calls Open, which builds the pane and has it read the
// folder. The pane's callbacks read the fixture's members at the time they are called, so chosen,
// names and shown_kind may be set before or after Open.
class LibraryPane : public ::testing::Test {
protected:
  void SetUp() override {
    state.Start();
    embedded_files_register();
    // The trailing slash matters: Item, ItemFile and the tests append relative paths straight to
    // this string.
    library = state.dir / "library" + "/";
    fs::create_directories(library);
  }
  void TearDown() override {
    // The pane holds callbacks into the fixture and uses its window and scene, so it goes before
    // the state it ran on is ended.
    pane.reset();
    state.End();
  }

  // A library file: relative path of a kind's file (its extension added).
  void Item(const std::string& relative, int32_t kind) {
    // The extension decides which kind a file belongs to: "New arrow" of kind 1 becomes "New
    // arrow.VectorLineTool".
    const fs::path path = library + relative + canvas_tool_extension(gCanvasTools[kind - 1]);
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // pane reads it. Opening truncates, so calling Item again for the same path restores the
    // built-in bytes.
    std::ofstream(path, std::ios::binary) << builtin_tool(kind);
  }
  std::string ItemFile(const std::string& relative, int32_t kind) {
    return library + relative + canvas_tool_extension(gCanvasTools[kind - 1]);
  }

  // Loops call this once per case to start with a fresh pane. The new pane is built before the
  // assignment destroys the previous one, so both share the window and the scene for a moment.
  TLibraryPane& Open() {
    rLibraryPaneCalls calls{
        .folder = [this] { return library; },
        .reload_kind = [this](int32_t kind, bool save) { reloads.push_back({kind, save}); },
        .current_kind = [this] { return shown_kind; },
        .import = [this](const std::string& file) { imported.push_back(file); },
        .canvas_rect = [] { return QRect(500, 100, 200, 150); },
        .browse_folder = [this](const std::string&, const std::string&) { return chosen; },
        .ask_name =
            [this](const std::string&, std::string& name, const std::string&, int32_t, int32_t) {
              // Each question takes the next typed name, and an empty queue answers as a cancel.
              // That also ends a rename that asks again after a refused overwrite.
              if (names.empty()) return false;
              name = names.front();
              names.pop_front();
              return true;
            },
    };
    pane = std::make_unique<TLibraryPane>(nullptr, window, &scene, nullptr, std::move(calls));
    pane->resize(300, 600);
    pane->show();
    pane->ReloadLibraryFolders();
    return *pane;
  }

  std::vector<std::string> Tree() { return library_walk::tree_paths(*pane); }
  void Select(const std::string& path) { library_walk::select(*pane, path); }
  std::vector<std::string> Listed() { return library_walk::listed(*pane); }
  std::string Current() { return library_walk::current(*pane); }

  cComposeTestState state;
  cFakeComposeWindow window;
  TThumbScene scene;
  std::string library;
  std::unique_ptr<TLibraryPane> pane;
  // One entry for each reload the pane requests: the kind, and whether the attributes of the kind
  // shown are to be saved.
  std::vector<std::pair<int32_t, bool>> reloads;
  std::vector<std::string> imported;
  std::deque<std::string> names;
  // The answer of the folder dialog; empty stands for a cancelled one.
  std::string chosen;
  int32_t shown_kind = 0;
};

TEST_F(LibraryPane, TheTreeListsUnderEachKindTheFoldersThatLeadToItsFiles) {
  struct rCase {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> items;  // relative file, kind
    std::vector<std::string> tree;
  };
  // Only folders become nodes, so the line "top" in the library folder itself adds no path to the
  // third case, which leaves "Callouts/Notes" alone.
  const rCase cases[] = {
      {"lines in Arrows and in Arrows/Red", {{"Arrows/a", 1}, {"Arrows/Red/b", 1}}, {"Lines/Arrows", "Lines/Arrows/Red"}},
      {"lines only in Arrows/Red: Red is reached through Arrows", {{"Arrows/Red/b", 1}},
       {"Lines/Arrows", "Lines/Arrows/Red"}},
      {"a folder of callouts only is under Callouts alone", {{"Notes/n", 6}, {"top", 1}}, {"Callouts/Notes"}},
      {"sub-folders sorted without regard to case", {{"beta/x", 2}, {"Alpha/y", 2}}, {"Ellipses/Alpha", "Ellipses/beta"}},
      {"an empty library", {}, {}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(library);
    fs::create_directories(library);
    // Present in every case, the empty library included: folders that lead to no tool file must
    // not appear under any kind.
    fs::create_directories(library + "Empty/Deeper");
    for (const auto& [file, kind] : c.items) Item(file, kind);
    Open();
    // The roots are the seven kinds and stand even when the library is empty. Tree() leaves them
    // out and gives only the paths below them.
    EXPECT_EQ(pane->Model()->rowCount(), 7);
    EXPECT_EQ(pane->Model()->data(pane->Model()->index(0, 0)).toString().toStdString(), "Lines");
    EXPECT_EQ(Tree(), c.tree);
    // The first root is selected and listed.
    ASSERT_NE(pane->SelectedNode(), nullptr);
    EXPECT_TRUE(pane->SelectedNode()->is_root);
  }
}

TEST_F(LibraryPane, ChildrenAreMadeOnlyWhenTheirParentOpens) {
  Item("Arrows/Red/b", 1);
  Open();
  const QModelIndex lines = pane->Model()->index(0, 0);
  // The root reports children while its row count is still 0. That lets the view offer to open it
  // before any child node exists.
  EXPECT_TRUE(pane->Model()->hasChildren(lines));
  EXPECT_EQ(pane->Model()->rowCount(lines), 0);
  EXPECT_FALSE(pane->Tree()->isExpanded(lines));
  // The view lays its rows out before it opens one (it would only remember the opening).
  pane->Tree()->doItemsLayout();
  pane->Tree()->expand(lines);
  // Only the direct child Arrows is counted; Red sits one level deeper.
  EXPECT_EQ(pane->Model()->rowCount(lines), 1);
}

TEST_F(LibraryPane, SelectingAFolderListsOnlyItsOwnFilesAndTheItemButtonsFollow) {
  Item("top1", 1);
  Item("top2", 1);
  Item("Arrows/a", 1);
  Item("Arrows/Red/b", 1);
  // A callout in the same folder as the line "a": each must be listed only under its own kind's
  // Arrows node.
  Item("Arrows/c", 6);
  // Deep and Only lead to a line, but Deep holds no file itself. It is therefore a node with an
  // empty listing.
  Item("Deep/Only/d", 1);
  Open();
  struct rCase {
    const char* node;
    std::vector<std::string> listed;
    const char* heading;
  };
  // The listing's heading names the group shown: a kind, or the folder below it.
  const rCase cases[] = {
      {"Lines", {"top1", "top2"}, "Lines"},
      {"Lines/Arrows", {"a"}, "Arrows"},
      {"Lines/Arrows/Red", {"b"}, "Red"},
      {"Lines/Deep", {}, "Deep"},
      {"Callouts/Arrows", {"c"}, "Arrows"},
      {"Magnifiers", {}, "Magnifiers"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.node);
    Select(c.node);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(pane->ListingHeading()->HeadingScene().caption_text, c.heading);
    // These three tools act on a listed item, so they go off with an empty listing. The three in
    // the next loop work on the library as a whole and stay on.
    for (eLibraryTool tool : {LIB_TOOL_DELETE, LIB_TOOL_RENAME, LIB_TOOL_SIZE})
      EXPECT_EQ(pane->ToolEnabled(tool), !c.listed.empty());
    for (eLibraryTool tool : {LIB_TOOL_FOLDER, LIB_TOOL_RELOAD, LIB_TOOL_ADD}) EXPECT_TRUE(pane->ToolEnabled(tool));
  }
}

TEST_F(LibraryPane, TheFolderMenuChangesTheFolderAndKeepsFifteenRecentFolders) {
  // The library folder already exists, so ".." resolves and these land in a sibling folder named
  // "other", outside the library.
  fs::create_directories(library + "../other/Sub");
  Item("../other/o", 1);
  Open();
  const std::string other = state.dir / "other";
  struct rCase {
    const char* name;
    std::string chosen;
    bool changes;
  };
  const rCase cases[] = {
      {"cancelled", "", false},
      {"the current folder again", library, false},
      {"the current folder without its slash", library.substr(0, library.size() - 1), false},
      {"another folder", other, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker value, so that any write to the setting shows. The pane takes its current folder
    // from the callback, which keeps returning the library, so each case is compared with the same
    // folder.
    gCaptureCommons->path_tlib = "unchanged";
    gCaptureCommons->TLF = std::make_unique<std::vector<std::string>>();
    chosen = c.chosen;
    pane->BrowseLibraryFolder();
    EXPECT_EQ(gCaptureCommons->path_tlib, c.changes ? other : "unchanged");
    EXPECT_EQ(*gCaptureCommons->TLF, c.changes ? std::vector<std::string>{other} : std::vector<std::string>{});
    EXPECT_EQ(pane->RecentMenu()->findChildren<QAction*>("vlibRListItem").size(), c.changes ? 1u : 0u);
  }

  std::vector<std::string> recent;
  // Sixteen folders go in, newest first, and the limit of fifteen drops "/f1". Adding "/f10" again
  // moves it to the front instead of repeating it, giving /f10, /f16, /f15 and so on down to /f2.
  for (int32_t i = 1; i <= 16; ++i) recent_folder_add(recent, "/f" + std::to_string(i), cnLibraryRecentCount);
  recent_folder_add(recent, "/f10", cnLibraryRecentCount);
  ASSERT_EQ(recent.size(), 15u);
  EXPECT_EQ(recent[0], "/f10");
  EXPECT_EQ(recent[1], "/f16");
  EXPECT_EQ(recent.back(), "/f2");

  pane->UseUserToolsPath();
  EXPECT_EQ(gCaptureCommons->path_tlib, data_folder() + "Tools/");
  pane->UseDefaultToolsPath();
  EXPECT_EQ(gCaptureCommons->path_tlib, app_folder() + "iData/Tools/");
  pane->UseRecentFolder(other);
  EXPECT_EQ(gCaptureCommons->path_tlib, other);

  std::vector<std::string> opened;
  // The opener is replaced by one that records the address and reports success, so no file manager
  // starts. It refers to a local vector, hence the old opener is put back before the assertions,
  // one of which could leave the test early.
  const tLinkOpener was = link_opener_set([&](const std::string& url) { return opened.push_back(url), true; });
  pane->OpenLibraryFolder();
  link_opener_set(was);
  ASSERT_EQ(opened.size(), 1u);
  // The folder opened is the one the callback names, not the path_tlib just set to another folder.
  EXPECT_NE(opened[0].find(library), std::string::npos) << opened[0];
}

TEST_F(LibraryPane, DeletingAsksFirstAndMakesTheNeighbourCurrent) {
  struct rCase {
    const char* name;
    std::vector<std::string> marked;
    std::string current;
    int32_t answer;
    std::string title;
    std::string text_part;
    std::vector<std::string> left;
    std::string current_after;
  };
  // With a, b and c listed, deleting b leads to c, and deleting c, which has no next, leads back
  // to b. Marked items take precedence over the current one: with a and c marked, b survives and
  // stays current.
  const rCase cases[] = {
      {"the current one: the next becomes current", {}, "b", DLG_RESULT_YES, "Delete Item ?", "~<ct=Green>" + library_markup_name("b") + "~>",
       {"a", "c"}, "c"},
      {"the last one: the previous becomes current", {}, "c", DLG_RESULT_YES, "Delete Item ?", "~<ct=Green>" + library_markup_name("c") + "~>",
       {"a", "b"}, "b"},
      {"two marked", {"a", "c"}, "b", DLG_RESULT_YES, "Delete Items ?", "~<ct=Green>2 items selected~>", {"b"}, "b"},
      {"answered No", {}, "b", DLG_RESULT_NO, "Delete Item ?", "current library item", {"a", "b", "c"}, "b"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Items deleted by the previous case are written again, so each case starts with all three.
    for (const char* name : {"a", "b", "c"}) Item(std::string("Arrows/") + name, 1);
    Open();
    Select("Lines/Arrows");
    for (const std::string& mark : c.marked)
      pane->Thumbs()->Browser().Items().FindByFileName(ItemFile("Arrows/" + mark, 1))->selected = true;
    pane->Thumbs()->SelectByName(ItemFile("Arrows/" + c.current, 1));
    // Cleared so that boxes[0] is the question itself; after a Yes the wait box is shown too.
    window.boxes.clear();
    window.calls.clear();
    // Answers are looked up by the box's title, which turns plural when several items are marked.
    window.answers[c.title] = c.answer;
    pane->DeleteLibraryItems();
    ASSERT_FALSE(window.boxes.empty());
    EXPECT_EQ(window.boxes[0].title, c.title);
    EXPECT_NE(window.boxes[0].text.find(c.text_part), std::string::npos) << window.boxes[0].text;
    EXPECT_EQ(window.boxes[0].default_result, DLG_RESULT_NO);
    EXPECT_EQ(window.Called("box Wait please ..."), c.answer == DLG_RESULT_YES);
    EXPECT_FALSE(window.Called("box Remove Failure"));
    EXPECT_EQ(Listed(), c.left);
    EXPECT_EQ(Current(), c.current_after);
  }
}

TEST_F(LibraryPane, RenamingOntoAnotherItemAsksBeforeItReplacesIt) {
  struct rCase {
    const char* name;
    std::vector<std::string> typed;
    int32_t overwrite;
    bool asked;
    std::vector<std::string> listed;
    std::string current;
  };
  const rCase cases[] = {
      {"a new name", {"d"}, 0, false, {"b", "c", "d"}, "d"},
      {"onto b, answered No, then cancelled", {"b"}, DLG_RESULT_NO, true, {"a", "b", "c"}, "a"},
      {"onto b, answered Yes", {"b"}, DLG_RESULT_YES, true, {"b", "c"}, "b"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the "d" made by the first case would still be listed in the second.
    fs::remove_all(library);
    Item("a", 2);
    Item("b", 2);
    Item("c", 2);
    // One extra byte marks a's content, so the file sizes tell whether b holds its own bytes or
    // those of the renamed item.
    std::ofstream(ItemFile("a", 2), std::ios::app) << "a";
    Open();
    Select("Ellipses");
    // In the second case the queue holds only "b": the overwrite is refused, the name is asked for
    // again, and the empty queue cancels.
    names.assign(c.typed.begin(), c.typed.end());
    window.calls.clear();
    window.answers["Overwrite ?"] = c.overwrite;
    pane->RenameLibraryItem();
    EXPECT_EQ(window.Called("box Overwrite ?"), c.asked);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Current(), c.current);
    // The item renamed keeps its bytes; one that was not replaced keeps its own.
    if (c.current != "a") EXPECT_EQ(fs::file_size(ItemFile(c.current, 2)), builtin_tool(2).size() + 1);
    // After a Yes, b holds the bytes of a and is one byte longer, so that case is left out here.
    if (!c.asked || c.overwrite != DLG_RESULT_YES) EXPECT_EQ(fs::file_size(ItemFile("b", 2)), builtin_tool(2).size());
  }
}

TEST_F(LibraryPane, ADoubleClickMakesTheItemTheCurrentToolOfItsKind) {
  struct rCase {
    const char* name;
    int32_t shown_kind;
    bool saved;
  };
  const rCase cases[] = {
      {"another kind is shown: its attributes are saved", 2, true},
      {"the same kind is shown", 6, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    Item("Notes/n", 6);
    // Three extra bytes tell this item from the plain built-in tool; the size check below looks
    // for them.
    std::ofstream(ItemFile("Notes/n", 6), std::ios::app) << "own";
    const std::string folder = data_folder();
    // Both files exist beforehand: the double click must overwrite the current tool and remove the
    // settings that belonged to the old one.
    std::ofstream(folder + "tool-callout.settings") << "old";
    std::ofstream(folder + "tool-callout.current") << "old";
    shown_kind = c.shown_kind;
    reloads.clear();
    Open();
    Select("Callouts/Notes");
    // The double click only notes the request. Nothing is reloaded until the event loop runs,
    // which the two checks before run_events_until establish.
    pane->LibItemDblClick();
    EXPECT_TRUE(pane->UsePending());
    EXPECT_TRUE(reloads.empty());
    zef_test::run_events_until([&] { return !pane->UsePending(); }, 3000);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0], std::make_pair(6, c.saved));
    EXPECT_EQ(fs::file_size(folder + "tool-callout.current"), builtin_tool(6).size() + 3);
    EXPECT_FALSE(fs::exists(folder + "tool-callout.settings"));
    EXPECT_EQ(gCanvasTools[5].tool_source, ItemFile("Notes/n", 6));
    // gCanvasTools is shared by the whole program, so the path is cleared to keep it out of later
    // cases and tests.
    gCanvasTools[5].tool_source.clear();
  }
}

TEST_F(LibraryPane, ADropOnTheCanvasHandsTheItemToTheImport) {
  Item("m", 7);
  Open();
  Select("Magnifiers");
  rThumbItem* item = pane->Thumbs()->Current();
  ASSERT_NE(item, nullptr);
  struct rCase {
    int32_t x, y;
    uint8_t accept;
  };
  // The canvas lies at (500, 100) and is 200 x 150: bounds inclusive.
  const rCase cases[] = {{500, 100, 1}, {700, 250, 1}, {600, 175, 1}, {499, 175, 0}, {600, 251, 0}};
  // The right edge is 500 + 200 = 700 and the bottom 100 + 150 = 250, both accepted, while 251 is
  // refused. QRect's own right() and bottom() are one less, 699 and 249, so its contains() would
  // not give these results.
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Neither 0 nor 1, so the check proves that the handler sets the answer both ways.
    uint8_t accept = 9;
    pane->LibItemDragDrop(c.x, c.y, item, 0, accept);
    EXPECT_EQ(accept, c.accept);
    EXPECT_FALSE(pane->DropPending());
  }
  uint8_t accept = 0;
  // With 1 as the fourth argument the item is really dropped; the 0 above only asks whether it may
  // be. A drop outside the canvas leaves nothing pending, and one inside is imported later, from
  // the event loop.
  pane->LibItemDragDrop(499, 175, item, 1, accept);
  EXPECT_FALSE(pane->DropPending());
  pane->LibItemDragDrop(600, 175, item, 1, accept);
  EXPECT_TRUE(pane->DropPending());
  EXPECT_TRUE(imported.empty());
  zef_test::run_events_until([&] { return !pane->DropPending(); }, 3000);
  EXPECT_EQ(imported, std::vector<std::string>{ItemFile("m", 7)});
}

TEST_F(LibraryPane, AddedItemsAreCopiedIntoTheChosenFolderAndListed) {
  fs::create_directories(state.dir / "elsewhere");
  const std::string source = state.dir / "elsewhere/New arrow.VectorLineTool";
  std::ofstream(source, std::ios::binary) << builtin_tool(1);
  struct rCase {
    const char* name;
    const char* node;
    bool to_sub;         // the dialog's "Add To" answer
    bool readable;       // the source can be read
    std::string landed;  // relative to the library, "" when nothing lands
    bool failure_box;
  };
  const rCase cases[] = {
      {"a root: into the library folder", "Lines", true, true, "New arrow", false},
      {"a sub-folder, added to it", "Lines/Arrows", true, true, "Arrows/New arrow", false},
      {"a sub-folder, added to the library folder", "Lines/Arrows", false, true, "New arrow", false},
      {"a source that cannot be read", "Lines", true, false, "", true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(library);
    Item("Arrows/a", 1);
    Open();
    Select(c.node);
    std::string sub_given;
    // Stands in for the add dialog: it records what the pane offers and returns the file to copy.
    // It refers to locals of this case, so it is set again for each new pane.
    pane->Calls().add_items = [&](const rLibraryAddOptions& options, std::vector<std::string>& files) {
      sub_given = options.sub_folder;
      EXPECT_EQ(options.root, library);
      EXPECT_EQ(options.types.size(), 7u);
      // The pointer may be null, so the "Add To" answer is written only when the pane gives a
      // place for it.
      if (options.add_to_sub) *options.add_to_sub = c.to_sub ? 1 : 0;
      files = {c.readable ? source : state.dir / "elsewhere/missing.VectorLineTool"};
      return true;
    };
    window.calls.clear();
    pane->AddLibraryItems();
    EXPECT_EQ(sub_given, std::string(c.node) == "Lines" ? std::string() : library + "Arrows/");
    EXPECT_TRUE(window.Called("box Wait please ..."));
    EXPECT_EQ(window.Called("box Copy Failure"), c.failure_box);
    if (!c.landed.empty()) {
      EXPECT_EQ(fs::file_size(ItemFile(c.landed, 1)), builtin_tool(1).size());
      // The folder shown is listed again with the new item.
      const std::vector<std::string> listed = Listed();
      // The listing stays on the selected node. With Lines/Arrows selected and the item sent to
      // the library folder, "New arrow" does not start with "Arrows/", so it must be missing from
      // the listing although the copy exists.
      const bool shown_here = c.landed.starts_with(std::string(c.node) == "Lines" ? "New" : "Arrows/");
      EXPECT_EQ(std::find(listed.begin(), listed.end(), "New arrow") != listed.end(), shown_here);
    } else {
      EXPECT_FALSE(fs::exists(ItemFile("New arrow", 1)));
    }
  }
}

TEST_F(LibraryPane, TheSizeMenuStoresTheSizeOfTheLibrary) {
  Open();
  pane->SetThumbKind(THUMB_SIZE_LARGE, std::nullopt);
  EXPECT_EQ(gCaptureCommons->thkn_tlib, THUMB_SIZE_LARGE);
  // Choosing the custom kind stores its size as well; the fixed kind above is passed without one.
  pane->SetThumbKind(THUMB_SIZE_CUSTOM, 48);
  EXPECT_EQ(gCaptureCommons->thkn_tlib, THUMB_SIZE_CUSTOM);
  EXPECT_EQ(gCaptureCommons->thsz_tlib, 48);
}

}  // namespace
