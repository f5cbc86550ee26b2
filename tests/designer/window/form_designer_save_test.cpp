// The designer's save of a tool document and the window around a document, offscreen, every
// box answered by the test: what a save writes and what it leaves when it fails, is cancelled
// or its job does not stop; the window after an open and after an import with the question
// before fetching web pictures; the add-to-library offers; the library folder.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_worker.h"
#include "controls/widgets/qln_heading.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/system/zef_platform_file_flow.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/window/com_builtin_tools.h"
#include "tests/designer/window/com_designer_boxes.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"

namespace {

namespace fs = std::filesystem;

// A tool document of the entries (mark-up of its list) in a root of type T; null when it
// does not read.
template <class T>
std::shared_ptr<T> saving_tool(const std::string& entries, int32_t width = 250, int32_t height = 350) {
  const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = " + std::to_string(width) + " >~<scdy = " +
                           std::to_string(height) + " >~{initialize}~[tooltext<group>]" + entries + "~]\r\n~\\\\\r\n";
  auto tool = std::make_shared<T>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) return nullptr;
  return tool;
}

constexpr const char* cnSaveEntries =
    "~{draw_line <entry;name=a;x1=0;y1=0;x2=10;y2=10>}"
    "~{draw_rectangle <entry;name=b;x=1;y=2;dx=30;dy=40>}";
constexpr const char* cnWebPicture =
    "~{draw_image <entry;name=w;x=1;y=2;width=3;height=4;webimg=yes;link=\"http://127.0.0.1:9/a.png\">}";

// A gate a job's thread waits at until the test opens it (at most 20 s).
class cSaveGate {
public:
  void Wait() {
    std::unique_lock hold(mLock);
    mReached = true;
    mChanged.notify_all();
    mChanged.wait_for(hold, std::chrono::seconds(20), [this] { return mOpen; });
  }
  void Open() {
    std::lock_guard hold(mLock);
    mOpen = true;
    mChanged.notify_all();
  }
  bool Reached() {
    std::lock_guard hold(mLock);
    return mReached;
  }

private:
  std::mutex mLock;
  std::condition_variable mChanged;
  bool mOpen = false, mReached = false;
};

// A callout tool whose document text waits at the gate before it is written.
class cGatedCallout : public rSkinToolText {
public:
  void Write(cWriteFlow& flow, std::string_view indentation, bool write_all) override {
    if (gate) gate->Wait();
    rSkinToolText::Write(flow, indentation, write_all);
  }
  std::shared_ptr<cSaveGate> gate;
};

// The window with every box recorded and answered: a job's box runs the job (run_job), any
// other answers `answer`, ticking its check box when `tick`. Fit and the library's rebuild
// are counted.
class TSavingDesigner : public TFormDesigner {
public:
  int32_t Message(const rMessageBoxOptions& options) override {
    boxes.push_back(options);
    if (options.job) return run_job(*options.job);
    if (options.dont_show) *options.dont_show = tick;
    return answer;
  }
  void ZoomFit() override { ++fits; }
  void RebuildLibraryTree() override { ++library_rebuilds; }
  // The boxes' titles, in order, joined by "|".
  std::string Titles() const { return designer_test::box_titles(boxes); }

  std::vector<rMessageBoxOptions> boxes;
  std::function<int32_t(cWorker&)> run_job = [](cWorker& job) {
    job.Start(false);
    return int32_t(DLG_RESULT_OK);
  };
  int32_t answer = DLG_RESULT_YES;
  bool tick = false;
  int32_t fits = 0;
  int32_t library_rebuilds = 0;
};

class DesignerSave : public DesignerUnits {
protected:
  void SetUp() override {
    DesignerUnits::SetUp();
    RegisterHeadingPictures();
    form = std::make_unique<TSavingDesigner>();
    folder = dir / "docs";
    fs::create_directories(folder);
  }
  void TearDown() override {
    form->HideElementTree();
    form.reset();
    DesignerUnits::TearDown();
  }
  // The document in the window as a command that replaces it puts it there.
  void Put(std::shared_ptr<rSkinSingleRoot> root, uint8_t kind = '5', uint8_t subtype = 0) {
    form->SetKind(kind, subtype);
    form->HideElementTree();
    form->Document().Replace(std::move(root));
    form->Document().FreeRetired();
  }
  void Open(std::shared_ptr<rSkinSingleRoot> root, uint8_t kind = '5', uint8_t subtype = 0) {
    Put(std::move(root), kind, subtype);
    form->UpdateDocumentState(false);
    form->ShowElementTree();
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::vector<std::string> Files() const { return zef_test::entries(folder); }

  std::unique_ptr<TSavingDesigner> form;
  fs::path folder;
};

// The document a root writes, every entry and list.
std::string document_of(rSkinSingleRoot& root) {
  return zef_test::write_text([&](cWriteFlow& flow) { root.Write(flow, "  ", true); });
}

// The document of a tool file as stored, its save time blanked.
std::string stored_document(const std::string& file, const std::string& header) {
  cFileFlow flow(file, cnFileModeRead);
  cXFile container;
  if (!flow.Open() || !container.OpenRead(&flow, header)) return "unreadable";
  cWriteFlow* document = container.ReadDocument(false);
  if (!document) return "no document";
  std::string text = zef_test::written(*document);
  const std::string key = "~{#LastSave = \"";
  const size_t from = text.find(key);
  const size_t to = from == std::string::npos ? from : text.find('"', from + key.size());
  if (to != std::string::npos) text.erase(from + key.size(), to - from - key.size());
  return text;
}

int32_t entry_count(const cDrawEntries* list) {
  int32_t count = 0;
  for (const rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next())
    count += 1 + entry_count(entry->Group());
  return count;
}

// ---- saving ----

TEST_F(DesignerSave, NoDocumentNoNameOrAnUnknownKindAnswerFalseWithoutABox) {
  struct rCase {
    const char* name;
    bool document;
    std::string file;
    uint8_t kind, subtype;
  };
  const rCase cases[] = {
      {"no document", false, Path("a.VectorCalloutTool"), '5', 0},
      {"a name of blanks and NULs", true, std::string("  \0\0", 4), '5', 0},
      {"a kind the table lacks", true, Path("a.VectorCalloutTool"), 0, 0},
      {"a type tool without its subtype", true, Path("a.VectorLineTool"), '7', 9},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    form->boxes.clear();
    Open(c.document ? designer_test::builtin_callout() : nullptr, c.kind, c.subtype);
    EXPECT_FALSE(form->SaveToolDocument(c.file));
    EXPECT_EQ(form->Titles(), "");
    EXPECT_TRUE(Files().empty());
  }
}

// The name's trailing blanks and NULs go; the progress box names the kind and the file; the
// file replaces the old one and reads back as the document; nothing else is left beside it.
TEST_F(DesignerSave, TheSaveWritesTheNamedFileUnderTheProgressBox) {
  const std::string target = Path("tool.VectorCalloutTool");
  zef_test::write_file(target, "old");
  std::shared_ptr<rSkinSingleRoot> root = designer_test::builtin_callout();
  ASSERT_TRUE(root);
  Open(root);

  EXPECT_TRUE(form->SaveToolDocument(target + std::string("  \0\0", 4)));
  ASSERT_EQ(form->Titles(), "Wait please ...");
  const rMessageBoxOptions& box = form->boxes.front();
  EXPECT_EQ(box.kind, cnBoxCustom);
  EXPECT_EQ(box.buttons, DLG_BIT_CANCEL);
  EXPECT_EQ(box.width, 390);
  EXPECT_EQ(box.height, 230);
  EXPECT_EQ(box.text.rfind("Saving Callout Tool ...~(p)~<ct=green>", 0), 0u) << box.text;
  EXPECT_NE(box.text.find(path_markup(target)), std::string::npos) << "the name as quoted text";
  EXPECT_EQ(Files(), std::vector<std::string>{"tool.VectorCalloutTool"});
  std::shared_ptr<rSkinSingleRoot> back = designer_test::load_tool(target, '5', 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(document_of(*back), document_of(*root));
}

// A failure keeps the old file whole and leaves no temporary file; it is reported in "Save
// Failure" with the target and the reason, a cancel is not.
TEST_F(DesignerSave, AFailedOrCancelledSaveKeepsTheOldFile) {
  const std::string old = Path("kept.VectorCalloutTool");
  zef_test::write_file(old, "the old tool");
  std::shared_ptr<rSkinSingleRoot> root = designer_test::builtin_callout();
  ASSERT_TRUE(root);
  Open(root);
  // In place of the new file, once the temporary one is written: a folder, which the
  // rename cannot replace.
  const std::string blocked = Path("blocked.VectorCalloutTool");
  auto block_the_rename = [&](cWorker& job) {
    job.SetOnMessage([&](cBase*) { fs::create_directories(blocked + "/inside"); });
    job.Start(false);
    return int32_t(DLG_RESULT_OK);
  };
  struct rCase {
    const char* name;
    std::string target;
    std::function<int32_t(cWorker&)> run_job;
    int64_t size_limit;  // 0: none
    std::string titles;
    const char* reason;  // a part of the reason "Save Failure" gives
  };
  const rCase cases[] = {
      {"the file cannot be written whole", old, {}, 1500, "Wait please ...|Save Failure", "(code"},
      {"the rename fails", blocked, block_the_rename, 0, "Wait please ...|Save Failure", "(code 9)"},
      {"Cancel pressed",
       old,
       [](cWorker& job) {
         job.Abort(true);
         job.Start(false);
         return int32_t(DLG_RESULT_CANCEL);
       },
       0, "Wait please ...", nullptr},
  };
  const TSavingDesigner defaults;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    form->boxes.clear();
    form->run_job = c.run_job ? c.run_job : defaults.run_job;
    bool saved = true;
    {
      std::unique_ptr<zef_test::FileSizeLimit> limit;
      if (c.size_limit > 0) limit = std::make_unique<zef_test::FileSizeLimit>(c.size_limit);
      saved = form->SaveToolDocument(c.target);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(form->Titles(), c.titles);
    if (c.reason && form->boxes.size() == 2) {
      const rMessageBoxOptions& failure = form->boxes.back();
      EXPECT_EQ(failure.kind, 1);
      EXPECT_EQ(failure.buttons, DLG_BIT_OK);
      EXPECT_EQ(failure.width, 400);
      EXPECT_EQ(failure.height, 230);
      EXPECT_EQ(failure.text.rfind("Cannot Save ~<ct=green>\"" + path_markup(c.target) + "\"~>~(p)", 0), 0u)
          << failure.text;
      EXPECT_NE(failure.text.find(c.reason), std::string::npos) << failure.text;
    }
    EXPECT_EQ(zef_test::read_file(old), "the old tool");
    std::vector<std::string> expected{"kept.VectorCalloutTool"};
    if (fs::exists(blocked)) expected.insert(expected.begin(), "blocked.VectorCalloutTool");
    EXPECT_EQ(Files(), expected) << "no temporary file left";
  }
}

// A job that does not stop within the wait after the box is let go, never killed: the save
// answers false and shows nothing at once, the job's temporary file goes once it has ended,
// and the document stays locked against the render passes until then.
TEST_F(DesignerSave, AJobThatIgnoresTheStopIsLetGoAndCleansUpWhenItEnds) {
  auto root = saving_tool<cGatedCallout>(cnSaveEntries);
  ASSERT_TRUE(root);
  auto gate = std::make_shared<cSaveGate>();
  root->gate = gate;
  Open(root);
  const std::string target = Path("slow.VectorCalloutTool");
  // The box shows the job, and Escape closes it without touching the job.
  form->run_job = [&](cWorker& job) {
    job.Start(true);
    zef_test::run_events_until([&] { return gate->Reached(); }, 5000);
    return int32_t(DLG_RESULT_CANCEL);
  };
  EXPECT_FALSE(form->SaveToolDocument(target));
  EXPECT_EQ(form->Titles(), "Wait please ...") << "nothing reported";
  // A lock taken here would stay taken and hang the window's render thread at its end: the
  // check gives it back at once.
  const bool taken = root->TryLock();
  if (taken) root->Unlock();
  EXPECT_FALSE(taken) << "the let-go job still holds the document";
  EXPECT_EQ(Files().size(), 1u) << "its temporary file, while it runs";

  gate->Open();
  EXPECT_TRUE(zef_test::run_events_until([&] { return Files().empty(); }, 5000)) << "the temporary file goes";
  // Taken once: the wait asks its condition again after it held, and a second TryLock of
  // the recursive lock would stay taken after the one Unlock.
  bool locked = false;
  ASSERT_TRUE(zef_test::run_events_until([&] { return locked || (locked = root->TryLock()); }, 5000));
  root->Unlock();
  EXPECT_FALSE(fs::exists(target));
}

// The value still being typed into the page is in the file.
TEST_F(DesignerSave, APendingPageEditIsSaved) {
  form->show();
  auto root = saving_tool<rSkinToolText>(cnSaveEntries);
  ASSERT_TRUE(root);
  Open(root);
  form->SelectEditorClick();
  form->EditorTabs()->setCurrentIndex(1);
  ASSERT_TRUE(zef_test::run_events_until([&] { return form->ElementTree()->isVisible(); }, 2000));
  cElementTreeModel& model = *form->TreeModel();
  rDrawEntry* b = page_test::entry_named(root->List(), "b");
  ASSERT_NE(b, nullptr);
  form->FocusNode(model.FindEntry(root->List(), b));
  ASSERT_NE(form->PropertyPage(), nullptr);
  TPageValueField* x = form->PropertyPage()->ValueField("valX1");
  ASSERT_NE(x, nullptr);
  page_test::type_text(x->Edit(), "77");
  ASSERT_TRUE(x->Pending());

  const std::string target = Path("typed.VectorCalloutTool");
  ASSERT_TRUE(form->SaveToolDocument(target));
  std::shared_ptr<rSkinSingleRoot> back = designer_test::load_tool(target, '5', 0);
  ASSERT_TRUE(back);
  const std::string document = document_of(*back);
  EXPECT_NE(document.find("name=\"b\";x=\"77\""), std::string::npos) << document;
  form->hide();
}

// Every kind's built-in tool, with its list unticked and every other entry hidden, reads back
// from the file as the document it was, hidden entries included.
TEST_F(DesignerSave, EachKindSavesAndLoadsAsTheSameDocument) {
  struct rCase {
    const char* file;
    uint8_t kind, subtype;
  };
  const rCase cases[] = {
      {"Callout.VectorCalloutTool", '5', 0},    {"Magnifier.VectorMagnifierTool", '6', 0},
      {"Line.VectorLineTool", '7', 1},          {"Ellipse.VectorEllipseTool", '7', 2},
      {"Rectangle.VectorRectangleTool", '7', 3}, {"Shape.VectorShapeTool", '7', 4},
      {"Text.VectorTextTool", '7', 5},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::shared_ptr<rSkinSingleRoot> root = designer_test::builtin_tool(c.file, c.kind, c.subtype);
    ASSERT_TRUE(root);
    cDrawEntries* list = root->FirstList();
    ASSERT_NE(list, nullptr);
    list->selected = 0;
    bool hide = false;
    for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next(), hide = !hide)
      if (hide) entry->show = 0;
    const int32_t entries = entry_count(list);
    ASSERT_GT(entries, 1);
    Open(root, c.kind, c.subtype);

    const std::string saved = Path(c.file);
    ASSERT_TRUE(form->SaveToolDocument(saved));
    std::shared_ptr<rSkinSingleRoot> back = designer_test::load_tool(saved, c.kind, c.subtype);
    ASSERT_TRUE(back);
    EXPECT_EQ(entry_count(back->FirstList()), entries);
    // Saved again, as it was read.
    Open(back, c.kind, c.subtype);
    const std::string again = Path(std::string("again") + c.file);
    ASSERT_TRUE(form->SaveToolDocument(again));
    const std::string document = stored_document(saved, tool_file_header(c.kind, c.subtype));
    EXPECT_NE(document.find("~{#LastSave = \"\" }"), std::string::npos) << "the date masked";
    EXPECT_EQ(stored_document(again, tool_file_header(c.kind, c.subtype)), document);
  }
}

// ---- the window after an open and an import ----

TEST_F(DesignerSave, AnOpenedDocumentSetsUpTheWindow) {
  struct rCase {
    const char* name;
    int32_t width, height;
    double canvas_width, canvas_height;
  };
  const rCase cases[] = {
      {"the document's size", 250, 350, 250, 350},
      {"no size: the canvas's own", 0, 0, 390, 300},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    form->fits = form->library_rebuilds = 0;
    // A command takes the state it is given once it has a handler.
    form->BindCommand("actionNew", [] {});
    form->SetRotation(90, false);
    Put(saving_tool<rSkinToolText>(cnSaveEntries, c.width, c.height));
    form->ShowOpenedDocument();
    EXPECT_EQ(form->Canvas()->DesignWidth(), c.canvas_width);
    EXPECT_EQ(form->Canvas()->DesignHeight(), c.canvas_height);
    ASSERT_NE(form->TreeModel(), nullptr);
    EXPECT_EQ(form->FocusedNode(), cElementTreeModel::Node(form->TreeModel()->index(0, 0))) << "the first node";
    EXPECT_EQ(form->EditorTabs()->tabText(form->EditorTabs()->currentIndex()).toStdString(), "Tree");
    EXPECT_FALSE(form->EditorTabs()->isTabVisible(0)) << "no Library tab";
    EXPECT_EQ(form->library_rebuilds, 1);
    ASSERT_EQ(form->AddLibOffers().Count(), 1);
    EXPECT_EQ(form->Rotation(), 0);
    EXPECT_TRUE(form->Command("actionNew")->isVisible());
    EXPECT_TRUE(form->Command("actionNew")->isEnabled());
    EXPECT_EQ(form->Titles(), "") << "no web pictures: no question";
    // Zoom Fit, once the window has laid the document out.
    EXPECT_EQ(form->fits, 0);
    EXPECT_TRUE(form->ZoomFitPending());
    EXPECT_TRUE(zef_test::run_events_until([&] { return form->fits == 1; }, 2000));
    EXPECT_FALSE(form->ZoomFitPending());
  }
  // Without a document nothing changes.
  form->fits = 0;
  Put(nullptr);
  form->ShowOpenedDocument();
  form->RefreshAfterImport();
  zef_test::run_events(200);
  EXPECT_EQ(form->fits, 0);
  EXPECT_EQ(form->Titles(), "");
}

TEST_F(DesignerSave, AnImportRebuildsTheTreeAndTheOffers) {
  auto root = saving_tool<rSkinToolText>(cnSaveEntries);
  ASSERT_TRUE(root);
  Open(root);
  form->AddLibOffers().Clear();
  // The import appended an element.
  auto imported = saving_tool<rSkinToolText>("~{draw_circle <entry;name=c;x=5;y=5;r=4>}");
  ASSERT_TRUE(imported);
  cDrawEntries::CopyEntry(*root->List()->AppendEntry(), *imported->List()->FirstEntry());
  form->RefreshAfterImport();
  ASSERT_NE(form->TreeModel(), nullptr);
  const QModelIndex branch = form->TreeModel()->index(0, 0);
  EXPECT_EQ(form->TreeModel()->rowCount(branch), 3) << "the imported element in the tree";
  EXPECT_EQ(form->FocusedNode(), cElementTreeModel::Node(branch));
  EXPECT_EQ(form->AddLibOffers().Count(), 1);
  zef_test::run_events(200);
  EXPECT_EQ(form->fits, 0) << "no Fit after an import";
}

// The question before web pictures are fetched, at an open and after an import.
TEST_F(DesignerSave, TheWebPictureQuestion) {
  struct rCase {
    const char* name;
    uint8_t ask, allowed;
    int32_t answer;
    bool tick;
    bool asked, fetching;
    uint8_t ask_after, allowed_after;
  };
  const rCase cases[] = {
      {"asked, Yes", 1, 0, DLG_RESULT_YES, false, true, true, 1, 1},
      {"asked, No", 1, 0, DLG_RESULT_NO, false, true, false, 1, 0},
      {"allowed before, now No", 1, 1, DLG_RESULT_NO, false, true, false, 1, 0},
      {"Escape", 1, 0, DLG_RESULT_CANCEL, false, true, false, 1, 0},
      {"Yes and don't ask again", 1, 0, DLG_RESULT_YES, true, true, true, 0, 1},
      {"No and don't ask again", 1, 1, DLG_RESULT_NO, true, true, false, 0, 0},
      {"not asked, allowed before", 0, 1, DLG_RESULT_NO, false, false, true, 0, 1},
      {"not asked, never allowed", 0, 0, DLG_RESULT_YES, false, false, false, 0, 0},
  };
  for (const bool import : {false, true}) {
    for (const rCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (import ? ", import" : ", open"));
      auto root = saving_tool<rSkinToolText>(cnWebPicture);
      ASSERT_TRUE(root);
      root->ask_before_download = c.ask;
      root->download_allowed = c.allowed;
      form->boxes.clear();
      form->answer = c.answer;
      form->tick = c.tick;
      if (import) {
        Open(root);
        form->RefreshAfterImport();
      } else {
        Put(root);
        form->ShowOpenedDocument();
      }
      EXPECT_EQ(form->Titles(), c.asked ? "Dialog Title" : "");
      if (c.asked) {
        const rMessageBoxOptions& box = form->boxes.front();
        EXPECT_EQ(box.kind, 2);
        EXPECT_EQ(box.buttons, DLG_BIT_YES | DLG_BIT_NO);
        EXPECT_EQ(box.height, 190);
        EXPECT_EQ(box.dont_show_caption, "Don't ask next time ...");
        EXPECT_EQ(box.text,
                  "Pictavon Tools Designer needs download images from web.   ~)"
                  "Will you allow internet connection for that ?   ");
      }
      EXPECT_EQ(root->ask_before_download, c.ask_after);
      EXPECT_EQ(root->download_allowed, c.allowed_after);
      auto* image = dynamic_cast<rObjImage*>(page_test::entry_named(root->List(), "w")->Element());
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->Loader() != nullptr, c.fetching);
    }
  }
}

// ---- the add-to-library offers ----

TEST_F(DesignerSave, TheOffersFollowTheActiveListAndTheButtonTheirCountAndKind) {
  rToolItem* button = form->HeadingTool("Add to the Library");
  ASSERT_NE(button, nullptr);
  auto root = saving_tool<rSkinToolText>(cnSaveEntries);
  ASSERT_TRUE(root);
  Open(root);
  EXPECT_FALSE(button->enabled) << "no offers yet";
  form->UpdateAddToLibraryOffers();
  ASSERT_EQ(form->AddLibOffers().Count(), 1);
  const rAddLibEntry offer = *form->AddLibOffers().At(1);
  EXPECT_EQ(offer.type, '5');
  EXPECT_EQ(offer.ordinal, 1);
  EXPECT_EQ(offer.section, -1);
  EXPECT_TRUE(button->enabled);

  // The branch unticked in the tree: no offer; ticked again: the offer is back.
  rTreeNodeData& branch = *cElementTreeModel::Node(form->TreeModel()->index(0, 0));
  form->TreeChecked(branch, false, false);
  EXPECT_EQ(form->AddLibOffers().Count(), 0);
  EXPECT_FALSE(button->enabled);
  form->TreeChecked(branch, true, false);
  EXPECT_EQ(form->AddLibOffers().Count(), 1);
  EXPECT_TRUE(button->enabled);

  // The same number of offers for a kind that is never added to the library: the button
  // follows the kind.
  form->SetKind('7', 1);
  form->UpdateAddToLibraryOffers();
  EXPECT_EQ(form->AddLibOffers().Count(), 1);
  EXPECT_FALSE(button->enabled) << "a type tool is never added to the library";
  form->SetKind('5', 0);
  form->UpdateAddToLibraryOffers();
  EXPECT_TRUE(button->enabled);

  // No document, no offers.
  Put(nullptr);
  form->UpdateAddToLibraryOffers();
  EXPECT_EQ(form->AddLibOffers().Count(), 0);
}

// ---- the library folder ----

TEST_F(DesignerSave, TheLibraryFolderIsTheSettingWhenItExists) {
  const std::string chosen = dir / "mine" + "/";
  fs::create_directories(chosen);
  const std::string fallback = data_folder() + "VectorLib/";
  struct rCase {
    const char* name;
    std::string path_vlib;
    std::string folder;
  };
  const rCase cases[] = {
      {"none set", "", fallback},
      {"an existing folder", chosen, chosen},
      {"a folder that is gone", dir / "gone" + "/", fallback},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gAppCommons->path_vlib = c.path_vlib;
    EXPECT_EQ(form->GetLibraryFolder(), c.folder);
  }
}

}  // namespace
