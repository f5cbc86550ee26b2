// The window's import of a library item offscreen: items written as library files of the
// callout tool, imported into a document from tests/fixtures/designer/import_merge.txt, the
// choice and the boxes answered by the test: what is merged, asked, refused and reported,
// that a refused or dismissed import leaves the document as it was, that a pass holding the
// old root keeps it, and the starts from the library's thumbnails.
#include "designer/window/com_designer_import.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "tests/designer/model/com_import_fixture.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_events.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"

namespace {

namespace fs = std::filesystem;

class TImportDesigner : public TFormDesigner {
public:
  int32_t Message(const rMessageBoxOptions& options) override {
    boxes.push_back(options.title + "|" + options.text);
    return DLG_RESULT_OK;
  }
  void AskImportMode(int32_t, int32_t) override {
    ++asked;
    if (choice == IMPORT_INSERT) SetImportModeInsert();
    if (choice == IMPORT_REPLACE) SetImportModeReplace();
    if (choice == IMPORT_APPEND) SetImportModeAppend();
  }
  void ZoomFit() override {}
  std::vector<std::string> boxes;
  int32_t asked = 0;
  uint8_t choice = IMPORT_ASK;
};

// The library header of the callout tools' items.
std::string library_header() {
  rSkinToolText tool;
  rLibraryType type;
  tool.LibraryType(1, type);
  return type.header;
}

class DesignerImportWindow : public DesignerUnits {
protected:
  void SetUp() override {
    DesignerUnits::SetUp();
    RegisterHeadingPictures();
    form = std::make_unique<TImportDesigner>();
  }
  void TearDown() override {
    import_keys_reader_set(nullptr);
    if (form) form->HideElementTree();
    form.reset();
    DesignerUnits::TearDown();
  }
  void Open(const std::string& part) {
    std::shared_ptr<rSkinSingleRoot> made = import_test::tool_of_part(part);
    ASSERT_NE(made, nullptr) << part;
    open_document(*form, made);
  }
  // The part saved as a library item file (IsElements as given) at the path.
  static void WriteItem(const std::string& part, const fs::path& file, bool elements = true) {
    std::shared_ptr<rSkinSingleRoot> item = import_test::tool_of_part(part, elements);
    ASSERT_NE(item, nullptr) << part;
    fs::create_directories(file.parent_path());
    cSaveSkin save(item.get(), file.string(), library_header(),
                   {.write_all = true, .is_elements = uint8_t(elements ? 1 : 0), .kind = '5', .no_thumbnail = true});
    ASSERT_TRUE(save.Start(false)) << file;
  }
  void Take(const fs::path& file) {
    form->ImportItem() = {.file = file.string(), .caption = file.stem().string(), .header = library_header()};
  }
  std::string DocumentNames() { return import_test::names(form->Document().Current()->List()); }

  std::unique_ptr<TImportDesigner> form;
};

TEST_F(DesignerImportWindow, WhatTheImportMergesAsksAndRefuses) {
  const struct {
    const char* name;
    const char* document;
    const char* item;
    rImportKeys keys;
    uint8_t choice;
    bool asked;
    const char* box;    // the box's title; "" for none
    const char* after;  // "" when the document stays as it was
  } cases[] = {
      {"an empty list takes the item unasked", "empty", "groups item", {}, IMPORT_ASK, false, "",
       "before1,t1{new1},t2{},t3{-2},after1"},
      {"inserted at the bottom", "document", "plain item", {}, IMPORT_INSERT, true, "",
       "-2,n1,a,s1{old1},marker_One,mid,MARKER_two,s2{},-1"},
      {"the choice dismissed", "document", "plain item", {}, IMPORT_ASK, true, "", ""},
      {"a duplicate name refused", "document", "clashing group item", {}, IMPORT_REPLACE, true, "Cannot Import", ""},
      {"Shift: whole lists unasked", "document", "groups item", {.shift = true}, IMPORT_ASK, false, "",
       "before1,t1{new1},t2{},t3{-2},after1"},
      {"markers unasked", "document", "markers item", {}, IMPORT_ASK, false, "",
       "a,s1{old1},marker_One,c,-1,MARKER_two,s2{},-1"},
      {"Ctrl: markers ignored, asked", "document", "markers item", {.ctrl = true}, IMPORT_ASK, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.document);
    const fs::path file = fs::path(dir / "items") / (std::string(c.item) + ".VectorLib-ToolCallout");
    WriteItem(c.item, file);
    Take(file);
    import_keys_reader_set([keys = c.keys] { return keys; });
    form->choice = c.choice;
    form->asked = 0;
    form->boxes.clear();
    const rSkinSingleRoot* before = form->Document().Current().get();
    const std::string before_names = DocumentNames();

    form->ImportLibraryItem();
    EXPECT_EQ(form->asked, c.asked ? 1 : 0);
    EXPECT_EQ(form->boxes.empty() ? std::string() : form->boxes.front().substr(0, form->boxes.front().find('|')),
              c.box);
    if (*c.after) {
      EXPECT_NE(form->Document().Current().get(), before);
      EXPECT_EQ(DocumentNames(), c.after);
      EXPECT_TRUE(form->Modified());
      // The tree shows the new document.
      EXPECT_EQ(form->TreeModel()->Root(), form->Document().Current().get());
    } else {
      EXPECT_EQ(form->Document().Current().get(), before);
      EXPECT_EQ(DocumentNames(), before_names);
      EXPECT_FALSE(form->Modified());
    }
  }
}

TEST_F(DesignerImportWindow, TheRefusalNamesTheEntry) {
  Open("document");
  const fs::path file = dir / "clash.VectorLib-ToolCallout";
  WriteItem("clashing group item", file);
  Take(file);
  form->choice = IMPORT_REPLACE;
  form->ImportLibraryItem();
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_EQ(form->boxes[0], "Cannot Import|Duplicate name in branch: ~<ct=green>#a~>~(p)");
}

// A missing or empty file does nothing; a file that does not load says so.
TEST_F(DesignerImportWindow, ItemsThatAreNotThere) {
  Open("document");
  const rSkinSingleRoot* before = form->Document().Current().get();
  Take(dir / "missing.VectorLib-ToolCallout");
  form->ImportLibraryItem();
  std::ofstream(dir / "empty.VectorLib-ToolCallout").flush();
  Take(dir / "empty.VectorLib-ToolCallout");
  form->ImportLibraryItem();
  EXPECT_TRUE(form->boxes.empty());
  std::ofstream(dir / "junk.VectorLib-ToolCallout") << "not a tool file";
  Take(dir / "junk.VectorLib-ToolCallout");
  form->ImportLibraryItem();
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_EQ(form->boxes[0].rfind("Import Failure|Cannot Import ~<ct=green>\"junk\"~>~(p)", 0), 0u) << form->boxes[0];
  EXPECT_EQ(form->Document().Current().get(), before);
  EXPECT_EQ(form->asked, 0);
}

// A render pass that still holds the old document keeps it whole until it lets go: the swap
// retires the root instead of freeing it.
TEST_F(DesignerImportWindow, APassHoldingTheOldRootKeepsIt) {
  Open("empty");
  std::shared_ptr<rSkinSingleRoot> pass = form->Document().Current();
  const fs::path file = dir / "groups.VectorLib-ToolCallout";
  WriteItem("groups item", file);
  Take(file);
  form->ImportLibraryItem();
  ASSERT_NE(form->Document().Current(), pass);
  EXPECT_EQ(form->Document().RetiredCount(), 1);
  EXPECT_EQ(pass->List()->Count(), 0);  // still readable
  pass.reset();
  EXPECT_EQ(form->Document().FreeRetired(), 0);
  EXPECT_EQ(form->Document().RetiredCount(), 0);
}

// The starts: the current library thumbnail (a double click), and a drop on the canvas panel,
// which imports 100 ms later; a drop elsewhere does nothing.
TEST_F(DesignerImportWindow, TheLibraryThumbnailsStartTheImport) {
  Open("empty");
  const fs::path library = dir / "lib";
  gAppCommons->path_vlib = library.string() + "/";
  WriteItem("groups item", library / "Groups.VectorLib-ToolCallout");
  form->RebuildLibraryTree();
  TThumbControl* thumbs = form->LibThumbs();
  ASSERT_NE(thumbs->FirstItem(), nullptr);
  thumbs->SelectByName((library / "Groups.VectorLib-ToolCallout").string());
  form->ImportCurrentLibraryItem();
  EXPECT_EQ(DocumentNames(), "before1,t1{new1},t2{},t3{-2},after1");
  EXPECT_EQ(form->ImportItem().caption, "Groups");

  Open("empty");
  rThumbItem* item = thumbs->FirstItem();
  const QRect panel(form->CanvasPanel()->mapToGlobal(QPoint(0, 0)), form->CanvasPanel()->size());
  bool over = true;
  form->DropLibraryItem(panel.left() - 5, panel.top() + 5, item, true, over);
  EXPECT_FALSE(over);
  EXPECT_FALSE(form->ImportPending());
  form->DropLibraryItem(panel.left() + panel.width(), panel.top() + panel.height(), item, false, over);
  EXPECT_TRUE(over) << "the edges count";
  EXPECT_FALSE(form->ImportPending());
  form->DropLibraryItem(panel.center().x(), panel.center().y(), item, true, over);
  EXPECT_TRUE(over);
  EXPECT_TRUE(form->ImportPending());
  EXPECT_EQ(DocumentNames(), "") << "not before the drag has ended";
  zef_test::run_events_until([&] { return !form->ImportPending(); }, 2000);
  EXPECT_EQ(DocumentNames(), "before1,t1{new1},t2{},t3{-2},after1");
}

// A drop whose import is still due when the window goes: nothing runs afterwards.
TEST_F(DesignerImportWindow, ADropStillDueWhenTheWindowGoes) {
  Open("empty");
  const fs::path library = dir / "lib";
  gAppCommons->path_vlib = library.string() + "/";
  WriteItem("groups item", library / "Groups.VectorLib-ToolCallout");
  form->RebuildLibraryTree();
  ASSERT_NE(form->LibThumbs()->FirstItem(), nullptr);
  const QPoint centre = form->CanvasPanel()->mapToGlobal(form->CanvasPanel()->rect().center());
  bool over = false;
  form->DropLibraryItem(centre.x(), centre.y(), form->LibThumbs()->FirstItem(), true, over);
  ASSERT_TRUE(form->ImportPending());
  form->HideElementTree();
  form.reset();
  zef_test::run_events(250);
}

}  // namespace
