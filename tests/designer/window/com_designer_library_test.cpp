// The designer's library pane offscreen, over a library folder of the test's own: the tree of
// the document's library type with the sub-folders that hold items, the menu that shows an
// empty one, the folder menu's commands and the thumbnail-size menu of both panes.
#include "designer/window/com_designer_library.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "designer/model/com_app_commons.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "library/panels/com_library_tree.h"
#include "tests/designer/model/com_import_fixture.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/window/com_designer_boxes.h"
#include "tests/support/zef_test_events.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace {

namespace fs = std::filesystem;

class TLibraryDesigner : public TFormDesigner {
public:
  void ZoomFit() override {}
};

class DesignerLibrary : public DesignerBoxes {
protected:
  void SetUp() override {
    DesignerBoxes::SetUp();
    RegisterHeadingPictures();
    library = fs::path(dir / "VectorLibrary");
    gAppCommons->path_vlib = library.string() + "/";
    // Three sub-folders; C holds nothing.
    Item(library / "A" / "one.VectorLib-ToolCallout");
    Item(library / "B" / "two.VectorLib-ToolCallout");
    fs::create_directories(library / "C");
    Item(library / "top1.VectorLib-ToolCallout");
    Item(library / "top2.VectorLib-ToolCallout");
    Item(library / "top3.VectorLib-ToolCallout");
    form = std::make_unique<TLibraryDesigner>();
    form->SetKind('5', 0);
    form->Document().Replace(import_test::tool_of_part("document"));
    form->RebuildLibraryTree();
  }
  void TearDown() override {
    TFormDesigner::SetMenuRunner(nullptr);
    TFormDesigner::SetFolderAnswer(nullptr);
    form.reset();
    DesignerBoxes::TearDown();
  }
  static void Item(const fs::path& file) {
    auto item = import_test::tool_of_part("plain item");
    ASSERT_NE(item, nullptr);
    fs::create_directories(file.parent_path());
    rLibraryType type;
    item->LibraryType(1, type);
    cSaveSkin save(item.get(), file.string(), type.header, {.write_all = true, .is_elements = 1, .kind = '5'});
    ASSERT_TRUE(save.Start(false)) << file;
  }
  QModelIndex Root() { return form->LibraryModel()->index(0, 0); }
  std::vector<std::string> Children(const QModelIndex& parent) {
    cLibraryTreeModel& model = *form->LibraryModel();
    if (model.canFetchMore(parent)) model.fetchMore(parent);
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(parent); ++row)
      rows.push_back(model.index(row, 0, parent).data().toString().toStdString());
    return rows;
  }
  int32_t ShownSize() { return form->LibThumbs()->Browser().ThumbSize(); }

  fs::path library;
  std::unique_ptr<TLibraryDesigner> form;
};

// One root for the callout tool's library type, with the list id's image, its items listed;
// a folder is a child only while it holds items; the tree's menu shows the empty one.
TEST_F(DesignerLibrary, TheTreeShowsFoldersWithItemsAndTheMenuAddsAnEmptyOne) {
  cLibraryTreeModel& model = *form->LibraryModel();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(Root().data().toString().toStdString(), "Callout Tools");
  EXPECT_EQ(Root().data(cLibraryTreeModel::ImageRole).toInt(), '5');
  EXPECT_EQ(form->LibraryListIds(), std::vector<uint8_t>{'5'});
  EXPECT_EQ(form->LibraryTree()->currentIndex(), Root());
  EXPECT_EQ(form->Heading("headLibGroup")->HeadingScene().caption_text, "Callout Tools");
  ASSERT_NE(form->LibThumbs()->FirstItem(), nullptr);
  EXPECT_TRUE(form->HeadingTool("headLibGroup/Set Size of Thumbnails")->enabled);
  EXPECT_EQ(Children(Root()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(model.index(0, 0, Root()).data(cLibraryTreeModel::ImageRole).toInt(), cnLibraryFolderImage);

  // The menu on the root offers the empty folder; choosing it lists it.
  form->EditorTabs()->setTabVisible(0, true);
  form->EditorTabs()->setCurrentIndex(0);
  form->show();
  zef_test::run_events_until([&] { return !form->LibraryTree()->visualRect(Root()).isEmpty(); }, 2000);
  ASSERT_FALSE(form->LibraryTree()->visualRect(Root()).isEmpty());
  std::vector<std::string> offered;
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* add = nullptr;
    for (QAction* action : menu.actions()) {
      offered.push_back(action->text().toStdString());
      if (action->text() == "Add \"C\"") add = action;
    }
    return add;
  });
  form->LibraryContextPopup(form->LibraryTree()->visualRect(Root()).center());
  EXPECT_EQ(offered, std::vector<std::string>{"Add \"C\""});
  EXPECT_EQ(Children(Root()), (std::vector<std::string>{"A", "B", "C"}));
  // A folder without items lists nothing.
  form->LibraryTree()->setCurrentIndex(model.index(2, 0, Root()));
  EXPECT_EQ(form->LibThumbs()->FirstItem(), nullptr);
  EXPECT_FALSE(form->HeadingTool("headLibGroup/Set Size of Thumbnails")->enabled);
  form->hide();
}

// A folder whose items lie only deeper is listed and lists nothing itself.
TEST_F(DesignerLibrary, AFolderWithItemsOnlyDeeperIsListed) {
  Item(library / "D" / "inner" / "deep.VectorLib-ToolCallout");
  form->ReloadLibraryFolders();
  EXPECT_EQ(Children(Root()), (std::vector<std::string>{"A", "B", "D"}));
  const QModelIndex deeper = form->LibraryModel()->index(2, 0, Root());
  form->LibraryTree()->setCurrentIndex(deeper);
  EXPECT_EQ(form->LibThumbs()->FirstItem(), nullptr);
  EXPECT_EQ(Children(deeper), std::vector<std::string>{"inner"});
}

// "Browse Folder": the folder that is the library folder already, however it is written,
// changes nothing; another folder (one whose name differs only in case too) becomes the
// library, first in the recent list. A recent folder and "Open Library Folder".
TEST_F(DesignerLibrary, TheFolderMenuCompareFoldersByIdentity) {
  fs::create_directories(fs::path(dir / "Other"));
  fs::create_directories(fs::path(dir / "vectorlibrary"));
  fs::create_symlink(library, fs::path(dir / "link"));
  const std::string before = gAppCommons->path_vlib;
  std::string answer;
  std::string asked_start;
  TFormDesigner::SetFolderAnswer([&](const std::string& title, const std::string& start) {
    EXPECT_EQ(title, "Select Library Folder Path ...");
    asked_start = start;
    return answer;
  });
  for (const std::string& same : {std::string(), library.string(), library.string() + "/.", dir / "link"}) {
    SCOPED_TRACE(same);
    answer = same;
    form->BrowseLibraryFolderClick();
    EXPECT_EQ(gAppCommons->path_vlib, before);
    EXPECT_TRUE(form->LibraryList().empty());
  }
  EXPECT_EQ(asked_start, before);
  for (const std::string& other : {dir / "vectorlibrary", dir / "Other"}) {
    SCOPED_TRACE(other);
    answer = other;
    form->BrowseLibraryFolderClick();
    EXPECT_EQ(gAppCommons->path_vlib, other + "/");
    ASSERT_FALSE(form->LibraryList().empty());
    EXPECT_EQ(form->LibraryList().front(), other);
    EXPECT_EQ(form->LibraryModel()->Folder(), other + "/");
  }
  EXPECT_EQ(form->LibraryList().size(), 2u);
  form->RecentLibraryFolderClick(library.string());
  EXPECT_EQ(gAppCommons->path_vlib, library.string() + "/");
  EXPECT_EQ(Children(Root()), (std::vector<std::string>{"A", "B"}));
  form->OpenLibraryFolderClick();
  EXPECT_EQ(opened, std::vector<std::string>{"file://" + library.string()});
}

// The size menu over the library's pair and the Browse pane's: "Custom" shows the custom size
// held to 160; Enter stores the whole part of what was typed and shows it held to 16; the
// current thumbnail stays current.
TEST_F(DesignerLibrary, TheThumbnailSizes) {
  TThumbControl* thumbs = form->LibThumbs();
  ASSERT_NE(thumbs->FirstItem(), nullptr);
  const std::string current = thumbs->FirstItem()->file_name;
  ASSERT_TRUE(thumbs->SelectByName(current));

  gAppCommons->thsz_vlib = 300;
  form->ThumbSizeChosen(true, THUMB_SIZE_CUSTOM, std::nullopt);
  EXPECT_EQ(gAppCommons->thkn_vlib, THUMB_SIZE_CUSTOM);
  EXPECT_EQ(ShownSize(), 160);
  ASSERT_NE(thumbs->Current(), nullptr);
  EXPECT_EQ(thumbs->Current()->file_name, current);
  form->ThumbSizeChosen(true, THUMB_SIZE_SMALL, std::nullopt);
  EXPECT_EQ(ShownSize(), 64);
  EXPECT_EQ(gAppCommons->thsz_vlib, 300) << "the custom size is kept";

  // Enter with 12.7 typed in the menu's field.
  form->LibraryThumbSizeMenuClick();
  TThumbSizeMenu* menu = form->ThumbSizeMenu();
  EXPECT_TRUE(menu->Item(THUMB_SIZE_SMALL)->isChecked());
  EXPECT_EQ(menu->SizeBox()->value(), 160);
  QLineEdit* field = menu->SizeBox()->findChild<QLineEdit*>();
  page_test::type_text(field, "12.7");
  EXPECT_EQ(field->text(), "12.7");
  menu->AcceptSize();
  EXPECT_EQ(gAppCommons->thkn_vlib, THUMB_SIZE_CUSTOM);
  EXPECT_EQ(gAppCommons->thsz_vlib, 12);
  EXPECT_EQ(ShownSize(), 16);
  EXPECT_EQ(thumbs->Current()->file_name, current);

  // The same menu bound to the Browse pane's pair leaves the library's alone.
  form->BrowseThumbSizeMenuClick();
  EXPECT_TRUE(menu->Item(gAppCommons->thkn_brow)->isChecked());
  menu->Item(THUMB_SIZE_LARGE)->trigger();
  EXPECT_EQ(gAppCommons->thkn_brow, THUMB_SIZE_LARGE);
  EXPECT_EQ(form->FileThumbs()->Browser().ThumbSize(), 160);
  EXPECT_EQ(gAppCommons->thkn_vlib, THUMB_SIZE_CUSTOM);
  EXPECT_EQ(ShownSize(), 16);
  menu->close();
}

// Without a document the tree is empty and so are the thumbnails.
TEST_F(DesignerLibrary, ClosedTheTreeIsEmpty) {
  form->ClearLibraryTree();
  EXPECT_EQ(form->LibraryModel()->rowCount(), 0);
  EXPECT_EQ(form->LibThumbs()->FirstItem(), nullptr);
  form->Document().Replace(nullptr);
  form->RebuildLibraryTree();
  EXPECT_EQ(form->LibraryModel()->rowCount(), 0);
}

}  // namespace
