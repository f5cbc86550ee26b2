// The "Browse Compositions" panel offscreen over a folder of the test's own, its boxes and
// name dialog answered by the test: the path box and the bookmarks, the heading's buttons,
// opening by the heading, a double click and a drop, deleting with the neighbour made
// current, renaming that never replaces another file unasked, the size menu and the tree's
// refresh.
#include "composer/panels/com_browse_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/model/com_capture.h"
#include "controls/qln_test_windows.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "library/panels/form_add_vlib.h"
#include "support/zef_test_events.h"
#include "tests/composer/commands/com_fake_compose_window.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace fs = std::filesystem;

namespace {

// Runs the browse panel over real folders below the test state's directory, with a fake compose
// window that records calls and answers message boxes by their title. SetUp writes the files and
// points path_proj at them; Open then builds the panel, gives it a canvas rectangle and a scripted
// name dialog, shows it and calls Start, which reads path_proj. Tests act on the panel and compare
// the listed captions, the files on disk and the window's calls. Tests with tables open a new
// panel per case where cases must not affect each other, and keep one panel where the steps build
// on each other.
class BrowsePanel : public ::testing::Test {
protected:
  void SetUp() override {
    // Must come first: the root folder below is made from state.dir.
    state.Start();
    embedded_files_register();
    root = state.dir / "browse";
    // "shots/deeper" lies beside the compositions to show that a subfolder does not turn up among
    // the listed files.
    for (const char* folder : {"shots", "other", "empty", "shots/deeper"}) fs::create_directories(root + "/" + folder);
    // Each file holds just its own letter. That is enough for listing, and after a rename the
    // content tells which file it was.
    for (const char* name : {"a", "b", "c"}) Write("shots/" + std::string(name) + ".Screenshot", name);
    gCaptureCommons->path_proj = root + "/shots";
  }
  void TearDown() override {
    // The panel goes while the state it works on still stands.
    panel.reset();
    state.End();
  }

  void Write(const std::string& relative, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next step looks for them.
    std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root + "/" + relative, std::ios::binary);
    // A missing file reads as an empty string, not as an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) { return fs::exists(root + "/" + relative); }

  TBrowsePanel& Open(bool own_name_dialog = false) {
    // On a second Open the new panel is built before the assignment destroys the old one, so both
    // exist for a moment.
    panel = std::make_unique<TBrowsePanel>(nullptr, window);
    panel->resize(300, 600);
    // The drop tests take their points from this rectangle: left 500, top 100, width 200, height
    // 150.
    panel->SetCanvasRect([] { return QRect(500, 100, 200, 150); });
    // The scripted dialog logs what it was offered, then hands out the next entry of names; with
    // none left it returns false, which is Cancel. With own_name_dialog the panel keeps its real
    // dialog.
    if (!own_name_dialog) panel->SetNameAsker([this](const std::string& folder, std::string& name, const std::string& extension, int32_t,
                               int32_t) {
      asked.push_back(folder + "|" + name + "|" + extension);
      if (names.empty()) return false;
      name = names.front();
      names.pop_front();
      return true;
    });
    panel->show();
    panel->Start();
    return *panel;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    // Items are numbered from 1, so Count() itself is a valid index; the bookmarks below are
    // counted the same way.
    for (int32_t i = 1; i <= panel->Files()->Browser().Items().Count(); ++i)
      captions.push_back(panel->Files()->Browser().Items().Item(i)->caption);
    return captions;
  }
  std::string Current() {
    rThumbItem* current = panel->Files()->Current();
    return current ? current->caption : "(none)";
  }
  std::vector<std::string> Bookmarks() {
    std::vector<std::string> marks;
    for (int32_t i = 1; i <= gCaptureCommons->BrowseBookmarks->Count(); ++i)
      marks.emplace_back(cCharStringsList::Text(gCaptureCommons->BrowseBookmarks->At(i)));
    return marks;
  }
  void TypePath(const std::string& text) {
    panel->PathBox()->setEditText(QString::fromStdString(text));
    // Setting the text does not move the focus, so the exit that makes the panel take the path is
    // called by hand.
    panel->PathBoxExit();
  }
  std::string BoxText() { return panel->PathBox()->currentText().toStdString(); }

  // Members are destroyed in reverse order, so the state and the window outlive the panel, which
  // was given the window.
  cComposeTestState state;
  cFakeComposeWindow window;
  std::string root;
  std::unique_ptr<TBrowsePanel> panel;
  std::deque<std::string> names;
  std::vector<std::string> asked;
};

TEST_F(BrowsePanel, StartShowsPathProjInTreeAndBoxBookmarksItAndListsItsCompositions) {
  Open();
  EXPECT_EQ(panel->TreePath(), root + "/shots");
  EXPECT_EQ(BoxText(), root + "/shots");
  // The test added no bookmark: Start itself marks the opening folder.
  EXPECT_EQ(Bookmarks(), std::vector<std::string>{root + "/shots"});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Current(), "a");
}

TEST_F(BrowsePanel, AnUnsetOrVanishedPathProjBecomesTheCompositionsFolder) {
  // An empty path and a path whose folder is missing must end the same way.
  for (const std::string& gone : {std::string(), root + "/gone"}) {
    SCOPED_TRACE(gone);
    gCaptureCommons->path_proj = gone;
    Open();
    // compositions_folder() ends with a slash while path_proj is kept without one, so the last
    // character is cut off.
    const std::string expected = compositions_folder().substr(0, compositions_folder().size() - 1);
    EXPECT_EQ(gCaptureCommons->path_proj, expected);
    EXPECT_EQ(panel->TreePath(), expected);
    EXPECT_TRUE(Captions().empty());
  }
}

TEST_F(BrowsePanel, ThePathBoxMovesTheTreeOnlyToAnotherExistingFolder) {
  struct rCase {
    const char* name;
    std::string typed;
    std::string tree, box;  // afterwards
  };
  const std::string shots = root + "/shots";
  // Two outcomes leave the tree where it was. A path that names the same folder stays in the box
  // as typed, blank included; one that names no folder is replaced by the tree's path. The letter
  // case row needs a file system that tells "SHOTS" from "shots".
  const rCase cases[] = {
      {"another folder", root + "/other", root + "/other", root + "/other"},
      {"the same folder spelt otherwise", root + "/./shots/ ", shots, root + "/./shots/ "},
      {"only the letter case differs: no such folder", root + "/SHOTS", shots, shots},
      {"a file, not a folder", shots + "/a.Screenshot", shots, shots},
      {"nothing", "", shots, shots},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have moved path_proj, and Open starts from it.
    gCaptureCommons->path_proj = shots;
    Open();
    TypePath(c.typed);
    EXPECT_EQ(panel->TreePath(), c.tree);
    EXPECT_EQ(gCaptureCommons->path_proj, c.tree);
    EXPECT_EQ(BoxText(), c.box);
  }
}

TEST_F(BrowsePanel, ChoosingAFolderInTheTreeListsItAndTheHeadingButtonsFollowTheCount) {
  Open();
  for (eBrowseTool tool : {BROWSE_TOOL_REMOVE, BROWSE_TOOL_RENAME, BROWSE_TOOL_SIZE, BROWSE_TOOL_OPEN, BROWSE_TOOL_RELOAD})
    EXPECT_TRUE(panel->ToolEnabled(tool)) << int(tool);
  struct rStep {
    const char* name;
    std::function<void()> act;
    bool items;
  };
  // The steps run in order on one panel. Clearing the list leaves the tree on "shots", and so the
  // reload after it brings the compositions back.
  const rStep steps[] = {
      {"an empty folder", [&] { panel->SetTreePath(root + "/empty"); }, false},
      {"back to the compositions", [&] { panel->SetTreePath(root + "/shots"); }, true},
      {"the list cleared", [&] { panel->ClearBrowseList(); }, false},
      {"reloaded", [&] { panel->ReloadBrowseFolder(); }, true},
  };
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(!Captions().empty(), step.items);
    for (eBrowseTool tool : {BROWSE_TOOL_REMOVE, BROWSE_TOOL_RENAME, BROWSE_TOOL_SIZE, BROWSE_TOOL_OPEN})
      EXPECT_EQ(panel->ToolEnabled(tool), step.items) << int(tool);
    // Reload has to work on an empty list too, since it is what fills the list again.
    EXPECT_TRUE(panel->ToolEnabled(BROWSE_TOOL_RELOAD));
  }
  EXPECT_EQ(gCaptureCommons->path_proj, root + "/shots");
}

TEST_F(BrowsePanel, ReloadKeepsTheCurrentItemAndShowsNewFiles) {
  Open();
  panel->Files()->SelectByName(root + "/shots/b.Screenshot");
  // "0" sorts before "a", so b moves from second to third place. Keeping the current item by
  // position would end on "a".
  Write("shots/0.Screenshot", "0");
  panel->ReloadBrowseFolder();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "a", "b", "c"}));
  EXPECT_EQ(Current(), "b");
}

TEST_F(BrowsePanel, ABookmarkIsListedOnceAndRemovingOneMovesToItsNeighbour) {
  Open();
  const std::string shots = root + "/shots", other = root + "/other", empty = root + "/empty";
  struct rStep {
    const char* name;
    std::string box;
    bool add;  // else remove
    std::vector<std::string> marks;
    std::string tree;
    std::string path_proj_before;  // empty: as it stands
  };
  // Each step starts from the marks the previous one left. With empty, other and shots listed,
  // removing other goes on to shots; removing shots, now the last, goes back to empty.
  const rStep steps[] = {
      {"a folder spelt otherwise adds nothing", root + "/./shots/", true, {shots}, shots, ""},
      {"a folder that does not exist adds nothing", root + "/SHOTS", true, {shots}, shots, ""},
      {"a second folder, sorted in", other, true, {other, shots}, shots, ""},
      {"a third", empty, true, {empty, other, shots}, shots, ""},
      {"removing the middle one shows the one after it", other, false, {empty, shots}, shots, ""},
      {"removing the last one shows the one before it", shots, false, {empty}, empty, ""},
      {"no bookmark: nothing", other, false, {empty}, empty, ""},
      {"removing the only one returns to path_proj", empty, false, {}, shots, shots},
  };
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    // By the last step the tree stands on "empty", and path_proj follows the tree. Setting it back
    // to "shots" lets the test tell a return to path_proj from staying put.
    if (!step.path_proj_before.empty()) gCaptureCommons->path_proj = step.path_proj_before;
    // PathBoxExit is not called here, so typing alone must not move the tree: after adding "other"
    // it is still on "shots".
    panel->PathBox()->setEditText(QString::fromStdString(step.box));
    if (step.add) {
      panel->AddBookmark(true);
    } else {
      panel->RemoveBookmark();
    }
    EXPECT_EQ(Bookmarks(), step.marks);
    std::vector<std::string> items;
    for (int i = 0; i < panel->PathBox()->count(); ++i) items.push_back(panel->PathBox()->itemText(i).toStdString());
    // The box's drop-down list must match the bookmarks, order included.
    EXPECT_EQ(items, step.marks);
    EXPECT_EQ(panel->TreePath(), step.tree);
  }
}

TEST_F(BrowsePanel, OpeningAsksAboutUnsavedChangesFirst) {
  // The fixture's b holds a single letter. Opening needs a file that loads, so a real composition
  // is saved over it.
  ASSERT_TRUE(save_composition_file(root + "/shots/b.Screenshot"));
  struct rCase {
    const char* name;
    bool modified;
    int32_t answer;  // of "Save Changes ?"
    bool opened;
  };
  const rCase cases[] = {
      {"no changes", false, DLG_RESULT_NO, true},
      {"changes dropped", true, DLG_RESULT_NO, true},
      {"cancelled", true, DLG_RESULT_CANCEL, false},
  };
  struct rWay {
    const char* name;
    std::function<void(TBrowsePanel&)> open;
  };
  // Both ways must pass through the same question about unsaved changes. The drop only marks
  // itself pending and opens later, from the event loop, so that way has to run events before the
  // results are checked.
  const rWay ways[] = {
      {"heading button", [](TBrowsePanel& p) { p.OpenCurrentFile(); }},
      {"drop on the canvas", [](TBrowsePanel& p) {
         uint8_t accept = 0;
         p.FileItemDragDrop(700, 250, p.Files()->Current(), 1, accept);
         EXPECT_EQ(accept, 1);
         EXPECT_TRUE(p.DropPending());
         zef_test::run_events_until([&] { return !p.DropPending(); }, 2000);
       }},
  };
  for (const rWay& way : ways) {
    for (const rCase& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ": " + c.name);
      Open();
      panel->Files()->SelectByName(root + "/shots/b.Screenshot");
      {
        // The lock covers only the access to gCapture and is released at the closing brace, before
        // the opening starts.
        std::lock_guard hold(gCaptureLock);
        // Unsaved changes need something to lose, so an entry is added if the capture is empty.
        if (c.modified && !gCapture->FirstEntry()) gCapture->AppendEntry()->kind = CAP_IMAGE;
      }
      // Emptied so that a name found afterwards can only come from this opening.
      gCaptureFileName.clear();
      // Set after Open and after adding the entry, so that nothing in the preparation decides the
      // flag.
      gCaptureModified = c.modified;
      window.calls.clear();
      window.answers["Save Changes ?"] = c.answer;
      way.open(*panel);
      // The answer is prepared in every case, but without changes the box must not appear at all.
      EXPECT_EQ(window.Called("box Save Changes ?"), c.modified);
      EXPECT_EQ(window.Called("composition tab"), c.opened);
      // After Cancel the name is still the empty one set above.
      EXPECT_EQ(gCaptureFileName, c.opened ? root + "/shots/b.Screenshot" : "");
    }
  }
}

TEST_F(BrowsePanel, ADropOutsideTheCanvasDoesNothing) {
  Open();
  struct rPoint {
    int32_t x, y;
    uint8_t accept;
  };
  // Both borders count as inside: x from 500 to 700 and y from 100 to 250. So 700 is accepted and
  // 701 refused, although QRect::right() would be 699.
  const rPoint points[] = {{499, 150, 0}, {500, 100, 1}, {700, 250, 1}, {701, 250, 0}, {600, 251, 0}, {600, 99, 0}};
  for (const rPoint& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    // Starts at a value that is neither answer, so a 0 or a 1 proves that the panel wrote it.
    uint8_t accept = 9;
    // With 0 as the fourth argument the item is only being dragged: the panel answers whether it
    // would accept, and nothing becomes pending.
    panel->FileItemDragDrop(p.x, p.y, panel->Files()->Current(), 0, accept);
    EXPECT_EQ(accept, p.accept);
    EXPECT_FALSE(panel->DropPending());
  }
  uint8_t accept = 9;
  panel->FileItemDragDrop(800, 250, panel->Files()->Current(), 1, accept);
  EXPECT_FALSE(panel->DropPending());
  // A drop opens its file with a delay, so events run for a while before the test concludes that
  // nothing was called.
  zef_test::run_events(150);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(BrowsePanel, RemovingMakesTheNeighbourCurrentAndAsksFirst) {
  struct rCase {
    const char* name;
    std::vector<std::string> marked;  // captions
    std::string current;
    int32_t answer;
    std::string title;
    std::vector<std::string> left;
    std::string current_after;
  };
  // If files are marked, they are deleted and the current one is not: with a and c marked, the
  // current b survives. The title changes to the plural for them.
  const rCase cases[] = {
      {"the current one: the next becomes current", {}, "b", DLG_RESULT_YES, "Delete File ?", {"a", "c"}, "c"},
      {"the last one: the previous becomes current", {}, "c", DLG_RESULT_YES, "Delete File ?", {"a", "b"}, "b"},
      {"the marked ones", {"a", "c"}, "b", DLG_RESULT_YES, "Delete Files ?", {"b"}, "b"},
      {"answered No", {}, "b", DLG_RESULT_NO, "Delete File ?", {"a", "b", "c"}, "(unchanged)"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back what the previous case deleted, before Open lists the folder.
    for (const char* name : {"a", "b", "c"}) Write("shots/" + std::string(name) + ".Screenshot", name);
    Open();
    for (const std::string& mark : c.marked)
      panel->Files()->Browser().Items().FindByFileName(root + "/shots/" + mark + ".Screenshot")->selected = true;
    panel->Files()->SelectByName(root + "/shots/" + c.current + ".Screenshot");
    window.calls.clear();
    window.boxes.clear();
    window.answers[c.title] = c.answer;
    panel->RemoveFiles();
    // Stops the test here, since the checks below read the first box.
    ASSERT_FALSE(window.boxes.empty());
    EXPECT_EQ(window.boxes[0].title, c.title);
    EXPECT_EQ(window.boxes[0].position, 6);
    // No is the preset answer, so a hasty Enter deletes nothing.
    EXPECT_EQ(window.boxes[0].default_result, DLG_RESULT_NO);
    // The waiting box belongs to the deletion itself and must not show after No.
    EXPECT_EQ(window.Called("box Wait please ..."), c.answer == DLG_RESULT_YES);
    EXPECT_FALSE(window.Called("box Remove Failure"));
    std::vector<std::string> left;
    for (const char* name : {"a", "b", "c"})
      if (Exists("shots/" + std::string(name) + ".Screenshot")) left.push_back(name);
    EXPECT_EQ(left, c.left);
    // The list must agree with the disk, not only with what was asked.
    EXPECT_EQ(Captions(), c.left);
    EXPECT_EQ(Current(), c.current_after == "(unchanged)" ? c.current : c.current_after);
  }
}

TEST_F(BrowsePanel, AFailedRemovalShowsRemoveFailureACancelledOneNothing) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "failed");
    Open();
    panel->Files()->SelectByName(root + "/shots/b.Screenshot");
    // The listed file has become a folder with something in it: it cannot be removed.
    fs::remove(root + "/shots/b.Screenshot");
    fs::create_directories(root + "/shots/b.Screenshot/inside");
    window.calls.clear();
    // Makes the fake window cancel the deletion job. The file stays in both runs, but a removal
    // the user cancelled is not reported as a failure.
    window.cancel_jobs = cancel;
    panel->RemoveFiles();
    EXPECT_EQ(window.Called("box Remove Failure"), !cancel);
    EXPECT_TRUE(Exists("shots/b.Screenshot/inside"));
    // b leaves the list in both runs although its path still exists, because it is a folder now.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "c"}));
    // The next run needs b as a file again.
    fs::remove_all(root + "/shots/b.Screenshot");
    Write("shots/b.Screenshot", "b");
  }
}

TEST_F(BrowsePanel, RenamingNeverReplacesAnotherFileUnasked) {
  struct rCase {
    const char* name;
    std::vector<std::string> typed;  // the name dialog's answers in turn; none left: Cancel
    int32_t overwrite;               // the answer to "Overwrite ?"
    bool fail;                       // the rename itself refused
    bool asked_overwrite;
    std::vector<std::string> files;  // captions afterwards
    // Caption to content. As every file holds its first letter, {"d", "a"} means that d is the
    // former a.
    std::map<std::string, std::string> bytes;
    std::string current;
  };
  // Every case renames a, the current item after Open. Onto b with Yes, two files remain and b
  // holds "a"; with No, the name dialog comes again and takes the next typed name, or Cancel.
  const rCase cases[] = {
      {"a new name", {"d"}, 0, false, false, {"b", "c", "d"}, {{"d", "a"}}, "d"},
      {"a new name with blanks around it", {" e  "}, 0, false, false, {"b", "c", "e"}, {{"e", "a"}}, "e"},
      {"onto b, answered No, then cancelled", {"b"}, DLG_RESULT_NO, false, true, {"a", "b", "c"},
       {{"a", "a"}, {"b", "b"}}, "a"},
      {"onto b, answered No, then another name", {"b", "f"}, DLG_RESULT_NO, false, true, {"b", "c", "f"},
       {{"b", "b"}, {"f", "a"}}, "f"},
      {"onto b, answered Yes", {"b"}, DLG_RESULT_YES, false, true, {"b", "c"}, {{"b", "a"}}, "b"},
      {"the system refuses", {"d"}, 0, true, false, {"a", "b", "c"}, {{"a", "a"}, {"b", "b"}}, "a"},
      {"the system refuses the replacing rename", {"b"}, DLG_RESULT_YES, true, true, {"a", "b", "c"},
       {{"a", "a"}, {"b", "b"}}, "a"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the names earlier cases produced, such as d or e. Folders stay, so "deeper" is kept.
    for (const auto& entry : fs::directory_iterator(root + "/shots"))
      if (entry.is_regular_file()) fs::remove(entry.path());
    for (const char* name : {"a", "b", "c"}) Write("shots/" + std::string(name) + ".Screenshot", name);
    Open();
    if (c.fail)
      panel->SetRenamer([](std::string_view file, std::string_view name, bool overwrite, std::string& new_file) {
        // Asks as the real rename does, then is refused.
        new_file = std::string(file.substr(0, file.rfind('/') + 1)) + trim(name) + ".Screenshot";
        // For "b" the first call asks; after Yes the call with overwrite set is refused. For "d"
        // nothing is in the way, so the first call already fails. No file is touched in either
        // case.
        return !overwrite && fs::exists(new_file) ? RENAME_ASK : RENAME_FAILED;
      });
    names.assign(c.typed.begin(), c.typed.end());
    asked.clear();
    window.calls.clear();
    window.answers["Overwrite ?"] = c.overwrite;
    panel->RenameFile();
    // The dialog is offered the folder with its slash, the bare name and the extension separately,
    // so the user edits only the name.
    EXPECT_EQ(asked.front(), root + "/shots/|a|.Screenshot");
    EXPECT_EQ(window.Called("box Overwrite ?"), c.asked_overwrite);
    EXPECT_EQ(window.Called("box Rename Failure"), c.fail);
    EXPECT_EQ(Captions(), c.files);
    for (const auto& [name, bytes] : c.bytes) EXPECT_EQ(Read("shots/" + name + ".Screenshot"), bytes) << name;
    // The renamed file stays current under its new name; after a refusal or Cancel that is still
    // a.
    EXPECT_EQ(Current(), c.current);
  }
}

TEST_F(BrowsePanel, RenameShowsTheNameDialogInRenameModeWithTheFilesName) {
  Open(true);
  panel->Files()->SelectByName(root + "/shots/b.Screenshot");
  std::vector<bool> enabled;
  std::string shown;
  // Prepared before the call, because RenameFile returns only once the dialog has been dealt with.
  qln_test::answer<TFormAddVLib>([&](TFormAddVLib& form) {
    shown = form.NameField()->text().toStdString();
    // Not usable for the file b: its own name in another letter case, its own name with blanks, a
    // name with a slash, and "..". Only "renamed" enables the button.
    for (const char* typed : {"B", " b ", "b/c", "..", "renamed"}) {
      form.NameField()->setText(QString::fromLatin1(typed));
      enabled.push_back(form.ApplyButton()->isEnabled());
    }
    // Clicked with the last text still in the field, so "renamed" is the name applied.
    form.ApplyButton()->click();
  });
  panel->RenameFile();
  EXPECT_EQ(shown, "b");
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "c", "renamed"}));
  EXPECT_EQ(Read("shots/renamed.Screenshot"), "b");
  EXPECT_EQ(Current(), "renamed");
}

TEST_F(BrowsePanel, TheSizeMenuStoresTheKindAndTheCustomSizeAndKeepsTheCurrentItem) {
  gCaptureCommons->thkn_brow = 1;
  gCaptureCommons->thsz_brow = 100;
  Open();
  // Kind 1 has the fixed size 110; the stored custom size of 100 plays no part until kind 3 is
  // chosen.
  EXPECT_EQ(panel->Files()->Browser().ThumbSize(), 110);
  panel->Files()->SelectByName(root + "/shots/c.Screenshot");
  TThumbSizeMenu& menu = *panel->SizeMenu();
  struct rStep {
    const char* name;
    std::function<void()> act;
    uint8_t kind;
    int32_t custom, size;
  };
  // Choosing a fixed size leaves the custom one alone, so Custom returns to 100 after Large and
  // Small. Accepting 77 changes the custom size and the thumbnails together, and Medium then keeps
  // 77 stored.
  const rStep steps[] = {
      {"Large", [&] { menu.Item(THUMB_SIZE_LARGE)->trigger(); }, 2, 100, 160},
      {"Small", [&] { menu.Item(THUMB_SIZE_SMALL)->trigger(); }, 0, 100, 64},
      {"Custom", [&] { menu.Item(THUMB_SIZE_CUSTOM)->trigger(); }, 3, 100, 100},
      {"a size accepted", [&] {
         menu.SizeBox()->setValue(77);
         menu.AcceptSize();
       }, 3, 77, 77},
      {"Medium", [&] { menu.Item(THUMB_SIZE_MEDIUM)->trigger(); }, 1, 77, 110},
  };
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    // Shown anew for each step, since the check mark and the size box must reflect what the step
    // before stored.
    panel->ShowBrowseThumbSizeMenu();
    EXPECT_TRUE(menu.Item(gCaptureCommons->thkn_brow)->isChecked());
    EXPECT_EQ(menu.SizeBox()->value(), gCaptureCommons->thsz_brow);
    step.act();
    menu.close();
    EXPECT_EQ(gCaptureCommons->thkn_brow, step.kind);
    EXPECT_EQ(gCaptureCommons->thsz_brow, step.custom);
    EXPECT_EQ(panel->Files()->Browser().ThumbSize(), step.size);
    // Each change of size must leave the same item current.
    EXPECT_EQ(Current(), "c");
  }
}

TEST_F(BrowsePanel, RefreshReadsTheTreeAgainAndKeepsItsScrollPosition) {
  // Names run from folder1000 to folder1149. With equal lengths their text order is also their
  // number order.
  for (int i = 0; i < 150; ++i) fs::create_directories(root + "/many/folder" + std::to_string(1000 + i));
  Open();
  panel->SetTreePath(root + "/many/folder1120");
  QTreeView* tree = panel->Tree();
  // The model reads folders in the background. Waiting for a scroll range above 100 makes sure
  // that the position taken next is a real one, not 0.
  ASSERT_TRUE(zef_test::run_events_until([&] { return tree->verticalScrollBar()->maximum() > 100; }, 5000));
  tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
  const int kept = tree->verticalScrollBar()->value();
  // Sorts before all the others, so after the refresh there is a new row above the visible part;
  // the scroll value must still be the one kept.
  fs::create_directories(root + "/many/folder0999");
  panel->RefreshTree();
  ASSERT_TRUE(zef_test::run_events_until([&] { return !panel->RefreshPending(); }, 5000));
  // Some more events, so that a late change to the scroll position would still be caught.
  zef_test::run_events(50);
  EXPECT_EQ(tree->verticalScrollBar()->value(), kept);
  EXPECT_EQ(panel->TreePath(), root + "/many/folder1120");
  EXPECT_TRUE(panel->TreeModel()->index(QString::fromStdString(root + "/many/folder0999")).isValid());
  // The 150 folders made at the start and the one added since.
  EXPECT_EQ(panel->TreeModel()->rowCount(panel->TreeModel()->index(QString::fromStdString(root + "/many"))), 151);
}

TEST_F(BrowsePanel, TheTreeShowsHiddenFoldersAndNoFiles) {
  fs::create_directories(root + "/.hidden");
  Open();
  QFileSystemModel* model = panel->TreeModel();
  const QModelIndex folder = model->index(QString::fromStdString(root));
  panel->Tree()->expand(folder);
  // Rows arrive some time after the folder is expanded; four are expected, the hidden folder among
  // them.
  ASSERT_TRUE(zef_test::run_events_until([&] { return model->rowCount(folder) >= 4; }, 5000));
  // Gives a surplus row, such as a file, time to appear before the rows are compared.
  zef_test::run_events(50);
  std::vector<std::string> rows;
  for (int i = 0; i < model->rowCount(folder); ++i) rows.push_back(model->index(i, 0, folder).data().toString().toStdString());
  // Sorted here so that the test does not depend on the order of the model's rows.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{".hidden", "empty", "other", "shots"}));
  const QModelIndex shots = model->index(QString::fromStdString(root + "/shots"));
  panel->Tree()->expand(shots);
  ASSERT_TRUE(zef_test::run_events_until([&] { return model->rowCount(shots) >= 1; }, 5000));
  zef_test::run_events(50);
  EXPECT_EQ(model->rowCount(shots), 1);  // "deeper", none of the compositions
}

}  // namespace
