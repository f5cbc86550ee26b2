// The designer's "Browse Tools" pane offscreen over a folder of the test's own and a faked
// window: the filter's listing and heading, the folder box and the bookmarks, opening by a
// double click and a drop; then in the designer's window the panel switch and the document
// tab's close button.
#include "designer/window/com_designer_browse.h"

#include <QComboBox>
#include <QDockWidget>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/widgets/qln_heading.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/form_designer.h"
#include "framework/core/zef_base_lists.h"
#include "library/panels/com_folder_tree.h"
#include "tests/designer/model/com_designer_folders.h"
#include "tests/designer/window/com_fake_document_window.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"

namespace {

namespace fs = std::filesystem;
using designer_test::cFakeDocumentWindow;

// One file of each kind, and one of no kind.
constexpr const char* cnBrowseFiles[] = {
    "a.VectorCalloutTool",   "b.VectorMagnifierTool", "c.VectorLineTool",   "d.VectorEllipseTool",
    "e.VectorRectangleTool", "f.VectorShapeTool",     "g.VectorTextTool",   "h.VectorImageTool",
    "i.VectorButton",        "j.VectorStickyNote",    "k.txt",
};

// The fixture sets up a folder tree, a faked window whose settings steer the pane, and the pane
// itself, which Open makes. A test changes window.settings or the folder box, calls the pane's
// methods directly, and reads the result back through Listed, Bookmarks and BoxText, or from what
// the fake window recorded.
class DesignerBrowse : public ::testing::Test, protected cDesignerFolders {
protected:
  void SetUp() override {
    tools = dir / "tools";
    for (const char* folder : {"tools", "other", "docs", "Beta", "alpha"}) fs::create_directories(dir / folder);
    // One letter as content is enough here: the listing tests go by the names, and these files are
    // not loaded.
    for (const char* name : cnBrowseFiles) zef_test::write_file(tools + "/" + name, "x");
    // The callout is a real one: the open tests load it.
    fs::copy_file(zef_test::source_file("resources/install/iData/Tools/Callout.VectorCalloutTool"),
                  tools + "/a.VectorCalloutTool", fs::copy_options::overwrite_existing);
    // Both paths are set before Open makes the pane: Start shows path_brow and makes it the first
    // bookmark, and path_docs is where the pane goes when no bookmark is left.
    window.settings.path_brow = tools;
    window.settings.path_docs = dir / "docs";
  }
  // The pane goes first, while the window it was made over and the folders it shows still exist.
  void TearDown() override { panel.reset(); }
  TDesignerBrowsePanel& Open() {
    panel = std::make_unique<TDesignerBrowsePanel>(window, new QSplitter(Qt::Vertical));
    // A fixed canvas away from the origin, so that the drop test can name points inside and
    // outside it by number.
    panel->SetCanvasRect([] { return QRect(500, 100, 200, 150); });
    panel->resize(300, 600);
    panel->show();
    panel->Start();
    return *panel;
  }
  // Captions carry no extension, so it is put back from the file name to compare with
  // cnBrowseFiles. Items count from 1. The names come in the list's own order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    const cThumbList& items = panel->Files()->Browser().Items();
    for (int32_t i = 1; i <= items.Count(); ++i) names.push_back(items.Item(i)->caption + string_extension(items.Item(i)->file_name));
    return names;
  }
  // The bookmarks in their stored order, not sorted here, so that a test can check the order the
  // pane keeps.
  std::vector<std::string> Bookmarks() {
    std::vector<std::string> marks;
    const cCharStringsList& list = *window.settings.BrowseBookmarks;
    for (int32_t i = 1; i <= list.Count(); ++i) marks.emplace_back(cCharStringsList::Text(list.At(i)));
    return marks;
  }
  std::string BoxText() { return panel->PathBox()->currentText().toStdString(); }

  std::string tools;
  cFakeDocumentWindow window;
  std::unique_ptr<TDesignerBrowsePanel> panel;
};

TEST_F(DesignerBrowse, TheFilterChoosesTheKindsListedAndNamesItselfInTheHeading) {
  struct rCase {
    int32_t curr_filt;
    const char* heading;
    std::vector<std::string> listed;
  };
  // The last name, k.txt, belongs to no kind and must not be listed, which leaves the ten names a
  // to j.
  const std::vector<std::string> all(std::begin(cnBrowseFiles), std::end(cnBrowseFiles) - 1);
  // A filter number is not a position in cnBrowseFiles: 3 lists file d, 7 lists file b. A number
  // out of range, such as 99, falls back to the whole list and its heading.
  const rCase cases[] = {
      {0, "Files View - All Tools", all},
      {3, "Files View - Ellipses", {"d.VectorEllipseTool"}},
      {7, "Files View - Magnifiers", {"b.VectorMagnifierTool"}},
      {99, "Files View - All Tools", all},
  };
  Open();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.curr_filt);
    // The reload takes the filter from the settings, so the number has to be stored before the
    // call.
    window.settings.curr_filt = c.curr_filt;
    panel->ReloadBrowseView(tools);
    EXPECT_EQ(panel->Heading()->HeadingScene().caption_text, c.heading);
    // The order of the listing is not under test, so it is sorted to match the table.
    std::vector<std::string> listed = Listed();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.listed);
  }
  // A folder given with or without its closing slash is taken, and the mask holds a single slash
  // between folder and pattern. Filter 0 gives ten masks, one for each of the ten tool names
  // above.
  EXPECT_EQ(browse_view_masks(tools + "/", 7), std::vector<std::string>{tools + "/*.VectorMagnifierTool"});
  EXPECT_EQ(browse_view_masks(tools, 0).size(), 10u);
  // An empty folder lists nothing.
  panel->ReloadBrowseView(dir / "other");
  EXPECT_TRUE(Listed().empty());
}

TEST_F(DesignerBrowse, TheFolderBoxMovesTheTreeOnlyToAnotherExistingFolder) {
  Open();
  EXPECT_EQ(panel->Tree()->Path(), tools);
  EXPECT_EQ(BoxText(), tools);
  struct rCase {
    const char* name;
    std::string typed;
    std::string tree_after;
    std::string box_after;
  };
  // Counts on a file system that tells upper from lower case, where the upper-case path names no
  // folder.
  std::string upper = tools;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });
  // The rows run in turn on one pane. The first three leave the tree at tools, and a refused text
  // is replaced by the tree's folder. With the trailing slash the text names the folder already
  // shown, so it stays as typed while the tree does not move.
  const rCase cases[] = {
      {"the current folder in other case (no such folder)", upper, tools, tools},
      {"no folder", dir / "gone", tools, tools},
      {"the current folder, trailing slash", tools + "/", tools, tools + "/"},
      {"another folder", dir / "other", dir / "other", dir / "other"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    panel->PathBox()->setEditText(QString::fromStdString(c.typed));
    panel->PathBoxExit();
    EXPECT_EQ(panel->Tree()->Path(), c.tree_after);
    EXPECT_EQ(BoxText(), c.box_after);
    // The stored path follows the tree, not the box: in the trailing slash row the box reads
    // "tools/" and the setting stays without the slash.
    EXPECT_EQ(window.settings.path_brow, c.tree_after);
  }
  EXPECT_TRUE(Listed().empty()) << "the other folder listed";
}

TEST_F(DesignerBrowse, BookmarksAreAddedOnceSortedAndTheLastRemovedGoesToTheDocuments) {
  Open();
  EXPECT_EQ(Bookmarks(), std::vector<std::string>{tools}) << "the folder shown";
  // AddBookmark takes the folder from the box's text, so typing it is enough and PathBoxExit is
  // not needed.
  auto add = [&](const std::string& folder) {
    panel->PathBox()->setEditText(QString::fromStdString(folder));
    panel->AddBookmark(true);
  };
  // Four calls add two bookmarks: the folder that does not exist is refused and the second Beta is
  // a duplicate. With tools, there from the start, that makes three.
  add(dir / "gone");
  add(dir / "Beta");
  add(dir / "Beta");
  add(dir / "alpha");
  // The order ignores case: by character codes "Beta" would come before "alpha".
  EXPECT_EQ(Bookmarks(), (std::vector<std::string>{dir / "alpha", dir / "Beta", tools}));
  EXPECT_EQ(panel->PathBox()->count(), 3);
  // Removing moves to the next bookmark, else the one before, else the documents' folder.
  auto remove = [&](const std::string& folder) {
    panel->PathBox()->setEditText(QString::fromStdString(folder));
    panel->RemoveBookmark();
  };
  // This folder exists but was not bookmarked, so the list keeps its three entries.
  remove(dir / "other");
  EXPECT_EQ(Bookmarks().size(), 3u) << "no bookmark";
  // From alpha, Beta, tools: without alpha the next one is Beta. Then tools is the last entry and
  // has none after it, so the pane goes back to Beta. Without Beta the list is empty and the
  // documents' folder is shown.
  remove(dir / "alpha");
  EXPECT_EQ(panel->Tree()->Path(), dir / "Beta");
  remove(tools);
  EXPECT_EQ(panel->Tree()->Path(), dir / "Beta");
  remove(dir / "Beta");
  EXPECT_TRUE(Bookmarks().empty());
  EXPECT_EQ(panel->Tree()->Path(), dir / "docs");
  EXPECT_EQ(window.settings.path_brow, dir / "docs");
  EXPECT_EQ(panel->PathBox()->count(), 0);
}

TEST_F(DesignerBrowse, ADoubleClickOrADropOpensTheFileAndPutsItOnTop) {
  Open();
  // Filter 1 keeps the callouts in the listing, and a.VectorCalloutTool is the one file here with
  // a real tool inside.
  window.settings.curr_filt = 1;
  panel->ReloadBrowseView(tools);
  ASSERT_TRUE(panel->Files()->SelectByName(tools + "/a.VectorCalloutTool"));
  panel->OpenBrowsedFile();
  EXPECT_EQ(window.FileName(), tools + "/a.VectorCalloutTool");
  EXPECT_EQ(window.reopen, std::vector<std::string>{tools + "/a.VectorCalloutTool"});

  // A changed design: the drop asks first; outside the canvas nothing is taken.
  window.SetModified(true);
  window.question = DLG_RESULT_CANCEL;
  // The opening above left its own box in the record; cleared, so that the check below sees the
  // drop's question alone.
  window.boxes.clear();
  rThumbItem* item = panel->Files()->Current();
  // Neither 0 nor 1, so the check after the first drop proves that the pane wrote its answer.
  uint8_t accept = 9;
  panel->DropBrowseItem(10, 10, item, 1, accept);
  EXPECT_EQ(accept, 0);
  EXPECT_FALSE(panel->DropPending());
  // The canvas spans 500 + 200 = 700 across and 100 + 150 = 250 down, so this is its far corner.
  // QRect::contains would refuse it, since right() is 699 and bottom() 249.
  panel->DropBrowseItem(700, 250, item, 1, accept);
  EXPECT_EQ(accept, 1) << "the canvas's edge counts";
  EXPECT_TRUE(panel->DropPending());
  // The drop returns before anything is opened: the question comes later from the event loop, so
  // the record is read once nothing is pending.
  ASSERT_TRUE(zef_test::run_events_until([&] { return !panel->DropPending(); }, 2000));
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Save Changes ?"});
  EXPECT_TRUE(window.Modified()) << "cancelled: the design stays";
}

// ---- in the window ----

class DesignerPanes : public ::testing::Test, protected cDesignerFolders {
protected:
  void SetUp() override { app_commons_unit_start(); }
  void TearDown() override { app_commons_unit_end(); }
};

// The window with a document: the editor pane and its switch there.
class TPanesDesigner : public TFormDesigner {
public:
  // False lets a command go on, so no modal question can hold up the test.
  bool ConfirmDiscard(const std::string&) override { return false; }
};

// The name is the object name of a tool button in the window, and the button must exist, since its
// font is read at once.
bool bold(const TFormDesigner& form, const char* name) { return form.findChild<QToolButton*>(name)->font().bold(); }

TEST_F(DesignerPanes, TheSwitchMarksThePaneShownAlone) {
  TPanesDesigner form;
  form.show();
  form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create('5', 0)));
  form.ShowElementTree();
  struct rStep {
    const char* name;
    std::function<void()> act;
    ePanelSwitch state;
  };
  // Each step starts from the panes as the step before left them, so their order matters. Neither
  // button is marked when both panes are closed, nor when both are shown.
  const rStep steps[] = {
      {"the editor chosen", [&] { form.SelectEditorClick(); }, SWITCH_EDITOR},
      {"the browse pane chosen", [&] { form.SelectBrowseClick(); }, SWITCH_BROWSE},
      {"the editor's tab", [&] { form.ShowEditorTab(1); }, SWITCH_EDITOR},
      {"a clock tab leaves the tab", [&] { form.ShowEditorTab(3); }, SWITCH_EDITOR},
      {"both closed", [&] { form.PanelBrowse()->hide(), form.PanelEditor()->hide(); }, SWITCH_NEITHER},
      {"the browse pane back", [&] { form.SelectBrowseClick(); }, SWITCH_BROWSE},
      {"both shown, one floating",
       [&] {
         form.PanelEditor()->setFloating(true);
         form.PanelEditor()->show();
       },
       SWITCH_NEITHER},
  };
  for (const rStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // The panes show and hide through the event loop, so the expected state is awaited before the
    // buttons are read.
    ASSERT_TRUE(zef_test::run_events_until([&] { return panel_switch_state(form.PanelBrowse(), form.PanelEditor()) == step.state; }, 2000));
    form.UpdatePanelSwitch();
    EXPECT_EQ(bold(form, "selectBrowse"), step.state == SWITCH_BROWSE);
    EXPECT_EQ(bold(form, "selectEditor"), step.state == SWITCH_EDITOR);
  }
  // Tab 1 was chosen in the third step, and ShowEditorTab(3) in the fourth did not move it.
  EXPECT_EQ(form.EditorTabs()->currentIndex(), 1) << "the Tree tab";
  form.Document().Replace(nullptr);
}

TEST_F(DesignerPanes, TheBrowsePaneTakesTheEditorsWidthInTheSameDock) {
  TPanesDesigner form;
  form.show();
  form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create('5', 0)));
  form.ShowElementTree();
  // Side by side in the left dock, not as tabs: the browse pane closed, the editor wide.
  form.removeDockWidget(form.PanelBrowse());
  form.addDockWidget(Qt::LeftDockWidgetArea, form.PanelBrowse());
  form.PanelEditor()->show();
  form.PanelBrowse()->hide();
  // Lets the dock settle into its new arrangement before a width is asked for.
  zef_test::run_events(50);
  form.resizeDocks({form.PanelEditor()}, {380}, Qt::Horizontal);
  // The editor must really be 380 wide before the switch, or the width compared below would prove
  // nothing.
  ASSERT_TRUE(zef_test::run_events_until([&] { return form.PanelEditor()->width() == 380; }, 2000));
  form.SelectBrowseClick();
  ASSERT_TRUE(zef_test::run_events_until([&] { return form.PanelBrowse()->isVisible(); }, 2000));
  // The dock lays the pane out over a few passes of events: wait for the width it takes.
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.PanelBrowse()->width() == 380; }, 2000))
      << form.PanelBrowse()->width();
  EXPECT_TRUE(form.PanelEditor()->isHidden()) << "the other gives way";
  form.Document().Replace(nullptr);
}

TEST_F(DesignerPanes, TheTabsCloseButtonClosesTheDocumentAndKeepsTheTab) {
  TPanesDesigner form;
  form.show();
  // NewDocument makes a document of the kind set here.
  form.SetKind('5', 0);
  form.NewDocument();
  ASSERT_NE(form.Document().Current(), nullptr);
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  [ New Callout Tool ]");
  ASSERT_TRUE(form.DocumentTabs()->tabsClosable());
  // Emits the signal that QTabBar sends for a click on the close button, so no mouse position has
  // to be worked out. Tab 0 is the only one.
  Q_EMIT form.DocumentTabs()->tabCloseRequested(0);
  EXPECT_EQ(form.Document().Current(), nullptr);
  // The tab outlives its document: it turns into the start tab, loses its close button, and the
  // browse pane is on show.
  EXPECT_EQ(form.DocumentTabs()->count(), 1);
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  Start Menu  ");
  EXPECT_FALSE(form.DocumentTabs()->tabsClosable());
  EXPECT_FALSE(form.PanelBrowse()->isHidden());
}

}  // namespace
