// The item commands of the designer's library and Browse panes offscreen, in a library and a
// browse folder of the test's own, every box and dialog answered by the test: adding the
// design to the library (the proposed name, the offers, Branch or Elements, a missing
// folder, a cancelled or failing save), renaming, deleting and adding library items; the
// Browse pane's type filter, removing, renaming and opening files.
#include <QAction>
#include <QMenu>
#include <QTreeView>

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_worker.h"
#include "controls/widgets/qln_heading.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/window/com_designer_browse.h"
#include "designer/window/com_designer_library.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/container/com_xfile.h"
#include "framework/system/zef_platform_file_flow.h"
#include "library/model/com_library_rules.h"
#include "library/panels/form_add_vlib.h"
#include "library/panels/form_vlib_add.h"
#include "tests/designer/window/com_builtin_tools.h"
#include "tests/designer/window/com_designer_boxes.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/designer/window/com_two_type_callout.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"

namespace {

namespace fs = std::filesystem;

// Includes the dot, so a path is the bare name followed directly by this: "one" gives
// "one.VectorLib-ToolCallout". The captions in the thumbnail list are without it.
constexpr const char* cnItemExtension = ".VectorLib-ToolCallout";

// The window with every box recorded: a job's box runs the job (run_job), any other answers
// `answer`.
class TItemsDesigner : public TFormDesigner {
public:
  // The box is recorded before anything is answered or run, so the list keeps the order in which
  // the boxes came up, failed jobs included. A box with a job takes its result from run_job and
  // ignores `answer`; that is why a "Wait please ..." box succeeds while `answer` is No.
  int32_t Message(const rMessageBoxOptions& options) override {
    boxes.push_back(options);
    if (options.job) return run_job(*options.job);
    return answer;
  }
  void ZoomFit() override {}
  std::string Titles() const { return designer_test::box_titles(boxes); }

  std::vector<rMessageBoxOptions> boxes;
  // By default the job runs inside the box and the box reports OK whatever Start returns. A failed
  // job therefore shows only by what the window does next, such as a second box "Save Failure".
  std::function<int32_t(cWorker&)> run_job = [](cWorker& job) {
    job.Start(false);
    return int32_t(DLG_RESULT_OK);
  };
  // A question the test has not prepared for is declined, so nothing is overwritten or deleted
  // unless a test sets Yes.
  int32_t answer = DLG_RESULT_NO;
};

// The document of a stored library item; "unreadable" when it is none.
std::string stored_item(const std::string& file, const std::string& header) {
  cFileFlow flow(file, cnFileModeRead);
  cXFile container;
  // The order matters: the container reads through the flow, so the flow must be open first, and
  // the || stops before OpenRead when it is not.
  if (!flow.Open() || !container.OpenRead(&flow, header)) return "unreadable";
  cWriteFlow* document = container.ReadDocument(false);
  // A container that opens but gives no document has a text of its own, so a failed comparison,
  // which prints the start of this string, tells at which step the reading stopped.
  return document ? zef_test::written(*document) : "no document";
}

// The name dialog is replaced by a hook that takes its answers from `names` and notes what it was
// asked. A test opens a document, prepares the answers with Ready, clicks a heading tool, then
// compares the boxes, the questions and the files on the disk.
class DesignerItems : public DesignerUnits {
protected:
  // The base comes first because `dir` is used right after it. The folders, their paths and the
  // name hook are in place before the window is made, so the window does not start on folders
  // other than the test's.
  void SetUp() override {
    DesignerUnits::SetUp();
    RegisterHeadingPictures();
    library = dir / "VectorLibrary";
    fs::create_directories(library);
    // The library path carries a closing slash and the browse path below does not. The add test
    // compares the dialog's root with exactly this form.
    gAppCommons->path_vlib = library.string() + "/";
    browse = dir / "browse";
    fs::create_directories(browse);
    gAppCommons->path_brow = browse.string();
    TFormDesigner::SetNameAnswer([this](const rLibraryNameOptions& options, std::string& name) {
      asked.push_back(options);
      // On entry `name` holds the proposed name. It is copied here because the answer overwrites
      // it below; asked and asked_names grow together, so the same index belongs to the same
      // question.
      asked_names.push_back(name);
      // No answer left means Cancel. With Ready({"y"}, ...) the first question gets "y" and a
      // second one would be cancelled.
      if (names.empty()) return false;
      name = names.front();
      names.pop_front();
      // `branch` can be null, when the dialog has no Branch or Elements choice to give back, so it
      // is tested before the write.
      if (options.branch) *options.branch = elements;
      return true;
    });
    form = std::make_unique<TItemsDesigner>();
  }
  // The hooks are static and outlive the window, and their lambdas hold the fixture or locals of a
  // test body that has already ended. They are cleared first, so that closing the window cannot
  // call into them; the base goes last, after the window is gone.
  void TearDown() override {
    TFormDesigner::SetNameAnswer(nullptr);
    TFormDesigner::SetAddItemsAnswer(nullptr);
    TFormDesigner::SetMenuRunner(nullptr);
    form->HideElementTree();
    form.reset();
    DesignerUnits::TearDown();
  }
  // The kind is set before the document goes in, and the offers are worked out last, when kind,
  // document and library tree are all in place. The ASSERT leaves only this helper, not the test
  // that called it.
  void Open(std::shared_ptr<rSkinSingleRoot> root, uint8_t kind = '5') {
    ASSERT_TRUE(root);
    form->SetKind(kind, 0);
    form->Document().Replace(std::move(root));
    form->UpdateDocumentState(false);
    form->RebuildLibraryTree();
    form->UpdateAddToLibraryOffers();
  }
  // The folder is made again here because some tests remove the whole library between their cases.
  // The content is plain text and no real container, which is enough for tests that list, number,
  // rename or delete by file name.
  void Item(const std::string& name, const std::string& content = "item") {
    fs::create_directories(library);
    zef_test::write_file((library / (name + cnItemExtension)).string(), content);
  }
  std::vector<std::string> LibraryFiles() const { return zef_test::entries(library); }
  std::vector<std::string> Listed(TThumbControl* thumbs) {
    std::vector<std::string> names;
    const cThumbList& items = thumbs->Browser().Items();
    // The list counts from 1 to Count() inclusive. The captions come in the list's own order; a
    // test that does not care about the order sorts them itself.
    for (int32_t i = 1; i <= items.Count(); ++i) names.push_back(items.Item(i)->caption);
    return names;
  }
  // The boxes and the name dialog forgotten; the dialog's next answers and the boxes' answer.
  void Ready(std::deque<std::string> next_names, int32_t box_answer) {
    // After this, boxes[0] and asked[0] belong to the next command. `elements` and the window's
    // run_job are not touched and keep their value from the case before, so a test that needs them
    // sets them itself.
    form->boxes.clear();
    asked.clear();
    asked_names.clear();
    names = std::move(next_names);
    form->answer = box_answer;
  }
  // A tool that is not found counts as disabled. A check for "disabled" therefore means something
  // only together with a check that the same name was enabled at another moment, as the tests
  // below do.
  bool Enabled(const char* tool) { return form->HeadingTool(tool) && form->HeadingTool(tool)->enabled; }
  // The handler is called directly, without looking at `enabled`. That lets a test click a
  // disabled tool and see that the handler itself refuses.
  void Click(const char* tool) {
    rToolItem* item = form->HeadingTool(tool);
    ASSERT_NE(item, nullptr) << tool;
    ASSERT_TRUE(item->OnClick) << tool;
    item->OnClick(nullptr);
  }

  fs::path library, browse;
  std::unique_ptr<TItemsDesigner> form;
  std::deque<std::string> names;  // the name dialog's answers in turn; none left: Cancel
  uint8_t elements = 0;           // the dialog's "Elements" choice
  std::vector<rLibraryNameOptions> asked;
  std::vector<std::string> asked_names;
};

// ---- adding the design to the library ----

TEST_F(DesignerItems, TheProposedNameTakesTheFirstFreeNumber) {
  struct rCase {
    const char* name;
    std::vector<int32_t> taken;
    bool all_taken;
    std::string proposed;
  };
  const rCase cases[] = {
      {"an empty library", {}, false, "Callout Tools00001"},
      {"00001 and 00002 present", {1, 2}, false, "Callout Tools00003"},
      {"a gap", {1, 3}, false, "Callout Tools00002"},
      {"all of them", {}, true, "Callout Tools"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto taken = [&](const std::string& file) {
      // With every number reported as taken, the search has to end by itself and fall back to the
      // caption without a number.
      if (c.all_taken) return true;
      for (int32_t n : c.taken) {
        char digits[8];
        // The number is padded to five digits: 2 gives "00002" and the file "Callout
        // Tools00002.VectorLib-ToolCallout". Five digits and the closing null fit into the eight
        // bytes.
        std::snprintf(digits, sizeof digits, "%05d", int(n));
        if (file == std::string("Callout Tools") + digits + cnItemExtension) return true;
      }
      return false;
    };
    // With 1 and 3 taken, 00001 is refused and 00002 is free, so the gap is filled instead of
    // going on after the highest number.
    EXPECT_EQ(library_proposed_name("Callout Tools", cnItemExtension, taken), c.proposed);
  }
  // On the disk: another extension or another case is another name.
  Item("Callout Tools00001");
  Item("Callout Tools00002");
  zef_test::write_file((library / "Callout Tools00003.VectorCalloutTool").string(), "x");
  // This overload looks into the folder itself. Numbers 1 and 2 exist as library items, while 3
  // exists only with a tool file's extension, so 3 is still free.
  EXPECT_EQ(library_proposed_name(library.string(), "Callout Tools", cnItemExtension), "Callout Tools00003");
}

TEST_F(DesignerItems, AddToTheLibraryIsEnabledForCalloutsAndMagnifiersWithOffers) {
  struct rCase {
    uint8_t kind;
    int32_t offers;
    bool enabled;
  };
  // Both conditions are needed: '7' stays disabled even with two offers, and '5' is disabled once
  // there are none.
  const rCase cases[] = {{'5', 1, true}, {'6', 1, true}, {'7', 1, false}, {'7', 2, false}, {'5', 0, false}};
  Open(designer_test::builtin_callout());
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.kind)) + " with " + std::to_string(c.offers));
    form->SetKind(c.kind, c.kind == '7' ? 1 : 0);
    // The offers are filled by hand, so their number does not depend on what Open found, and only
    // the tool's state is brought up to date afterwards.
    form->AddLibOffers().Clear();
    for (int32_t i = 1; i <= c.offers; ++i) *form->AddLibOffers().Add() = {.type = '5', .ordinal = i};
    form->UpdateAddToLibraryTool();
    EXPECT_EQ(Enabled("Add to the Library"), c.enabled);
  }
}

// The button follows every new document, also when the number of offers stays: a type tool
// after a callout never offers it (nor does a click ask anything), a callout after a type
// tool does; an added item's place shows in the status bar, the Library pane being hidden.
TEST_F(DesignerItems, AddToTheLibraryFollowsEveryNewDocument) {
  struct rCase {
    const char* what;
    std::function<void()> make;
    bool enabled;
  };
  // The rows build on each other in one window: each starts from the document the row before it
  // left, which is what makes "after a callout" and "after a type tool" true. They cannot be
  // reordered freely.
  const rCase cases[] = {
      {"a callout", [&] { form->NewCalloutToolClick(); }, true},
      {"a shape tool after it", [&] { form->NewTypeToolItemClick(cnTypeToolChoices[2].subtype); }, false},
      {"a callout after a type tool", [&] { form->NewCalloutToolClick(); }, true},
      {"a magnifier", [&] { form->NewMagnifierToolClick(); }, true},
      {"a text tool after it", [&] { form->NewTypeToolItemClick(cnTypeToolChoices[0].subtype); }, false},
  };
  auto* hint = form->findChild<QLabel*>("sbarHint");
  ASSERT_NE(hint, nullptr);
  int32_t made = 0;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    ASSERT_TRUE(form->Document().Current());
    // There are offers for the type tools as well, so a disabled button in those rows comes from
    // the kind of the document and not from an empty list.
    ASSERT_GT(form->AddLibOffers().Count(), 0);
    EXPECT_EQ(Enabled("Add to the Library"), c.enabled);
    // A new name for each row keeps an add from meeting an item stored earlier. The count also
    // goes up for the disabled rows, so the stored items are item1, item3 and item4.
    const std::string name = "item" + std::to_string(++made);
    Ready({name}, DLG_RESULT_NO);
    // Cleared so that the text left by an earlier add cannot satisfy the checks below.
    hint->clear();
    Click("Add to the Library");
    EXPECT_EQ(asked.size(), c.enabled ? 1u : 0u);
    // Nothing was asked in a disabled row, so asked[0] below would not exist.
    if (!c.enabled) continue;
    const std::string shown = hint->text().toStdString();
    EXPECT_NE(shown.find(library.string()), std::string::npos) << shown;
    // The extension is the one the dialog was given and not cnItemExtension, which belongs to the
    // callout library, because a magnifier is added here too.
    EXPECT_NE(shown.find(name + asked[0].extension), std::string::npos) << shown;
  }
}

// Branch and Elements stored as IsElements; the dialog gets the caption, the proposed name,
// the extension and the folder, below the tree's heading; the item joins the thumbnails.
TEST_F(DesignerItems, TheDesignIsStoredAsBranchOrElements) {
  Item("Callout Tools00001");
  Item("Callout Tools00002");
  Open(designer_test::builtin_callout());
  ASSERT_EQ(form->AddLibOffers().Count(), 1);
  struct rCase {
    uint8_t elements;
    const char* name;
    const char* stored;
  };
  const rCase cases[] = {{0, "branch", "~<IsElements = no>"}, {1, "parts", "~<IsElements = yes>"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ready({c.name}, DLG_RESULT_NO);
    // Set after Ready, which leaves this choice alone. The hook hands it to the dialog's branch
    // option: 0 is stored as "IsElements = no", 1 as "IsElements = yes".
    elements = c.elements;
    Click("Add to the Library");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].heading, "Callout Tools");
    // Still 00003 in the second case: the first one was stored as "branch", so it used up no
    // number.
    EXPECT_EQ(asked_names[0], "Callout Tools00003");
    EXPECT_EQ(asked[0].extension, cnItemExtension);
    EXPECT_EQ(asked[0].root, library.string() + "/");
    EXPECT_FALSE(asked[0].rename);
    EXPECT_EQ(form->Titles(), "Wait please ...");
    EXPECT_EQ(form->boxes[0].width, 390);
    EXPECT_EQ(form->boxes[0].height, 200);
    // rfind with position 0 asks whether the text starts with this; the rest of the text is left
    // open.
    EXPECT_EQ(form->boxes[0].text.rfind("Saving Library Item ...~(p)~<ct=green>", 0), 0u);
    const std::string file = (library / (std::string(c.name) + cnItemExtension)).string();
    // The item is read back from the disk through the container, so the check covers what was
    // really written and not the window's own state.
    const std::string stored =
        stored_item(file, "~{ZodiZero <format=\"VectorLib\";type=\"Callout Tools\";version=1.0>}");
    EXPECT_NE(stored.find(c.stored), std::string::npos) << stored.substr(0, 400);
    const std::vector<std::string> listed = Listed(form->LibThumbs());
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.name), listed.end());
  }
  // Two items put there at the start plus "branch" and "parts" make four; a leftover of the saving
  // would make it more.
  EXPECT_EQ(LibraryFiles().size(), 4u) << "no temporary file";
}

// Two offers: a menu of "Add To " items; the one chosen is the library type saved into.
TEST_F(DesignerItems, TwoOffersOpenAMenuOfAddToItems) {
  Open(designer_test::two_type_callout());
  form->AddLibOffers().Clear();
  *form->AddLibOffers().Add() = {.type = '5', .ordinal = 1};
  *form->AddLibOffers().Add() = {.type = '5', .ordinal = 2};
  std::vector<std::string> offered;
  // The runner stands in for the user: the action it returns is the one chosen. Index 1 is the
  // second item, and value() returns null instead of reading past the end if the menu were
  // shorter.
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* action : menu.actions()) offered.push_back(action->text().toStdString());
    return menu.actions().value(1);
  });
  names = {"part"};
  form->AddToLibraryClick();
  EXPECT_EQ(offered, (std::vector<std::string>{"Add To Callout Tools", "Add To Callout Parts"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].heading, "Callout Parts");
  EXPECT_EQ(asked_names[0], "Callout Parts00001");
  // The second offer has its own caption, numbering and extension: the proposal starts at "Callout
  // Parts00001" and the file does not end in cnItemExtension.
  EXPECT_TRUE(fs::exists(library / "part.VectorLib-TestParts"));
}

// A missing folder, a cancelled name, a cancelled save and a failing one: what each shows,
// and nothing left behind but the old item.
TEST_F(DesignerItems, AFailedOrStoppedAddLeavesTheLibraryAsItWas) {
  // "kept" is also the name answered in the cancelled and the failing save, so both aim at this
  // existing file. Its old content at the end shows that it was not touched before the new one was
  // complete.
  Item("kept", "the old item");
  Open(designer_test::builtin_callout());
  struct rCase {
    const char* name;
    std::function<void()> before;
    std::deque<std::string> names;
    std::function<int32_t(cWorker&)> run_job;
    std::string titles;
    bool dialog;
  };
  // A second window, kept only for its default run_job. The loop overwrites the form's own, and an
  // empty run_job in a row means the default.
  const TItemsDesigner defaults;
  std::unique_ptr<zef_test::FileSizeLimit> limit;
  const rCase cases[] = {
      {"a missing library folder, the data folder's own one not makeable",
       [&] {
         gAppCommons->path_vlib = dir / "gone/";
         // A folder cannot be made where a file of the same name stands, so the fallback to the
         // data folder's library fails too. The file stays for the later rows, which have the
         // user's library back and do not need the fallback.
         zef_test::write_file(data_folder() + "VectorLib", "a file in the folder's place");
       },
       {"x"},
       {},
       "Library Not Found",
       false},
      {"the name cancelled", [] {}, {}, {}, "", true},
      {"the save cancelled",
       [] {},
       {"kept"},
       [](cWorker& job) {
         // The abort is requested before the start, so the job finds it from its first step on;
         // the box then answers Cancel as it would after the user's click.
         job.Abort(true);
         job.Start(false);
         return int32_t(DLG_RESULT_CANCEL);
       },
       "Wait please ...",
       true},
      {"the file cannot be written", [&] { limit = std::make_unique<zef_test::FileSizeLimit>(1500); }, {"kept"}, {},
       "Wait please ...|Save Failure", true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first row points this path at a folder that does not exist, so it is put back for each
    // row, before c.before() may change it again.
    gAppCommons->path_vlib = library.string() + "/";
    Ready(c.names, DLG_RESULT_NO);
    form->run_job = c.run_job ? c.run_job : defaults.run_job;
    c.before();
    EXPECT_FALSE(form->SaveLibraryItem(1));
    // The limit is lifted right after the save, so that it cannot affect the checks or the next
    // row. In the rows that set none, the pointer is already null and this does nothing.
    limit.reset();
    EXPECT_EQ(form->Titles(), c.titles);
    // The folder is looked for before the name is asked: with a missing library the dialog never
    // opens.
    EXPECT_EQ(asked.size(), c.dialog ? 1u : 0u);
    if (c.titles == "Library Not Found") {
      EXPECT_EQ(form->boxes[0].width, 380);
      EXPECT_EQ(form->boxes[0].height, 240);
      EXPECT_NE(form->boxes[0].text.find("is not accessible."), std::string::npos);
    }
    if (form->boxes.size() == 2) {
      EXPECT_EQ(form->boxes[1].text.rfind("Cannot Save ~<ct=green>\"", 0), 0u) << form->boxes[1].text;
    }
    EXPECT_EQ(LibraryFiles(), std::vector<std::string>{std::string("kept") + cnItemExtension});
    EXPECT_EQ(zef_test::read_file((library / (std::string("kept") + cnItemExtension)).string()), "the old item");
  }
  // A missing folder of the user's is reported and not created, unlike the data folder's own one
  // in the next test.
  EXPECT_FALSE(fs::exists(dir / "gone"));
}

// Without a library folder of the user's, the data folder's own "VectorLib/" is made at the
// first add.
TEST_F(DesignerItems, TheDataFoldersLibraryIsMadeAtTheFirstAdd) {
  // An empty path stands for "no library folder chosen" and leads to the fallback; the ASSERT
  // below makes sure that the folder was not there before the add.
  gAppCommons->path_vlib.clear();
  ASSERT_FALSE(fs::exists(data_folder() + "VectorLib"));
  Open(designer_test::builtin_callout());
  Ready({"first"}, DLG_RESULT_NO);
  EXPECT_TRUE(form->SaveLibraryItem(1));
  EXPECT_EQ(form->Titles(), "Wait please ...");
  EXPECT_TRUE(fs::exists(data_folder() + "VectorLib/first" + cnItemExtension));
}

// ---- the library's item commands ----

TEST_F(DesignerItems, RenamingAnItemNeverReplacesAnotherUnasked) {
  struct rCase {
    const char* name;
    std::deque<std::string> names;
    int32_t answer;
    std::string titles;
    std::vector<std::string> files;  // without the extension, sorted
    std::string current;
  };
  // The same name is recognised without regard to case: "ONE" for "one" asks nothing and leaves
  // the file's name in its old case.
  const rCase cases[] = {
      {"its own name", {"one"}, DLG_RESULT_NO, "", {"one", "two"}, "one"},
      {"its own name in other case", {"ONE"}, DLG_RESULT_NO, "", {"one", "two"}, "one"},
      {"another item's, No", {"two"}, DLG_RESULT_NO, "Overwrite ?", {"one", "two"}, "one"},
      {"another item's, Yes", {"two"}, DLG_RESULT_YES, "Overwrite ?", {"two"}, "two"},
      {"a new name", {"three"}, DLG_RESULT_NO, "", {"three", "two"}, "three"},
  };
  Open(designer_test::builtin_callout());
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(library);
    Item("one", "first");
    Item("two", "second");
    // The files were replaced behind the window's back, so the view has to be read anew before an
    // item can be selected.
    form->ReloadLibraryFolders();
    // Items are selected by full path with extension, not by caption.
    ASSERT_TRUE(form->LibThumbs()->SelectByName((library / (std::string("one") + cnItemExtension)).string()));
    Ready(c.names, c.answer);
    Click("headLibGroup/Rename Item");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].heading, "Rename Item");
    EXPECT_TRUE(asked[0].rename);
    EXPECT_EQ(form->Titles(), c.titles);
    std::vector<std::string> files;
    for (const std::string& file : LibraryFiles())
      files.push_back(file.substr(0, file.size() - strlen(cnItemExtension)));
    EXPECT_EQ(files, c.files);
    const std::string first = (library / (c.files[0] + cnItemExtension)).string();
    if (c.files.size() == 2)
      EXPECT_EQ(zef_test::read_file((library / (std::string("two") + cnItemExtension)).string()), "second");
    // After Yes only "two" is left. Its content must be "first", which shows that "one" was moved
    // onto it and not merely deleted.
    if (c.files.size() == 1) EXPECT_EQ(zef_test::read_file(first), "first");
    ASSERT_NE(form->LibThumbs()->Current(), nullptr);
    EXPECT_EQ(form->LibThumbs()->Current()->caption, c.current);
  }
}

// Three marked items: asked with the count 3 at the heading's corner, removed; the current
// one stays unless marked. No removes nothing; without marks the current one is asked for
// by name and its neighbour becomes current.
TEST_F(DesignerItems, DeletingRemovesTheMarkedItemsOrTheCurrentOne) {
  struct rCase {
    const char* name;
    std::vector<std::string> marked;
    int32_t answer;
    const char* title;
    const char* text_part;
    std::vector<std::string> left;
    std::string current;
  };
  const rCase cases[] = {
      {"three marked", {"a", "c", "d"}, DLG_RESULT_YES, "Delete Items ?", "~<ct=Green>3 items selected~>",
       {"b", "e"}, "b"},
      {"three marked, No", {"a", "c", "d"}, DLG_RESULT_NO, "Delete Items ?", "3 items selected",
       {"a", "b", "c", "d", "e"}, "b"},
      {"the current one", {}, DLG_RESULT_YES, "Delete Item ?", "current library item", {"a", "c", "d", "e"}, "c"},
  };
  Open(designer_test::builtin_callout());
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(library);
    for (const char* name : {"a", "b", "c", "d", "e"}) Item(name);
    form->ReloadLibraryFolders();
    TThumbControl* thumbs = form->LibThumbs();
    ASSERT_TRUE(thumbs->SelectByName((library / (std::string("b") + cnItemExtension)).string()));
    // The marks are set directly on the list's items, in place of clicks, so the list is taken by
    // reference and not as a copy.
    cThumbList& items = thumbs->Browser().Items();
    for (int32_t i = 1; i <= items.Count(); ++i)
      for (const std::string& name : c.marked)
        if (items.Item(i)->caption == name) items.Item(i)->selected = true;
    Ready({}, c.answer);
    Click("headLibGroup/Delete Item(s)");
    ASSERT_FALSE(form->boxes.empty());
    const rMessageBoxOptions& question = form->boxes[0];
    EXPECT_EQ(question.title, c.title);
    EXPECT_NE(question.text.find(c.text_part), std::string::npos) << question.text;
    EXPECT_EQ(question.width, 350);
    EXPECT_EQ(question.height, 210);
    EXPECT_EQ(question.position, 6);
    // The preset answer is No, so deleting needs a deliberate choice.
    EXPECT_EQ(question.default_result, DLG_RESULT_NO);
    EXPECT_EQ(Listed(thumbs), c.left);
    ASSERT_NE(thumbs->Current(), nullptr);
    // With a, c and d deleted, "b" was not marked and stays current although it moves from second
    // to first place. Without marks "b" itself goes, and "c", the item after it, takes over.
    EXPECT_EQ(thumbs->Current()->caption, c.current);
  }
}

// Names from the disk with blanks, "~", quotes or bytes that are no UTF-8 list, are asked for
// as quoted data (no mark-up of their own) and are renamed and deleted as any other.
TEST_F(DesignerItems, OddNamesActAsAnyOther) {
  // The last name ends in two bytes that occur in no valid UTF-8 text. Such a name, like one with
  // quotes, needs a file system that accepts it, as Linux's do.
  const std::vector<std::string> odd = {"two words", "~(p)~<ct=red>x", "say \"hi\"", "bad\xff\xfe"};
  for (const std::string& name : odd) Item(name);
  Open(designer_test::builtin_callout());
  std::vector<std::string> listed = Listed(form->LibThumbs());
  // Both sides are sorted because only the set of names matters here, not where the view places
  // them.
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> sorted = odd;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(listed, sorted);
  for (const std::string& name : odd) {
    SCOPED_TRACE(name);
    const std::string file = (library / (name + cnItemExtension)).string();
    ASSERT_TRUE(form->LibThumbs()->SelectByName(file));
    Ready({name + " renamed"}, DLG_RESULT_YES);
    Click("headLibGroup/Rename Item");
    ASSERT_EQ(asked_names.size(), 1u);
    // The dialog gets the name as it is on the disk; only the text of a box goes through
    // library_markup_name.
    EXPECT_EQ(asked_names[0], name);
    const std::string renamed = (library / (name + " renamed" + cnItemExtension)).string();
    EXPECT_TRUE(fs::exists(renamed));
    ASSERT_NE(form->LibThumbs()->Current(), nullptr);
    EXPECT_EQ(form->LibThumbs()->Current()->file_name, renamed);
    // No item is selected again: the renamed one is still current, and with nothing marked the
    // delete command takes the current one.
    Ready({}, DLG_RESULT_YES);
    Click("headLibGroup/Delete Item(s)");
    ASSERT_FALSE(form->boxes.empty());
    EXPECT_EQ(form->boxes[0].text, "Do you wish to delete the current library item ?~(p)~<ct=Green>" +
                                       library_markup_name(name + " renamed") + "~>");
    EXPECT_FALSE(fs::exists(renamed));
  }
  EXPECT_TRUE(LibraryFiles().empty());
}

// "Add Library Items": the chosen files copied into the library and listed; a file that
// cannot be copied shows "Copy Failure".
TEST_F(DesignerItems, AddingItemsCopiesThemOrReportsTheFailure) {
  Open(designer_test::builtin_callout());
  const fs::path source = dir / "source";
  fs::create_directories(source);
  zef_test::write_file((source / (std::string("new") + cnItemExtension)).string(), "new item");
  std::vector<std::string> answer;
  std::vector<rLibraryType> offered;
  // `answer` is captured by reference, so the test changes the chosen files between the two clicks
  // without setting the hook again.
  TFormDesigner::SetAddItemsAnswer([&](const rLibraryAddOptions& options, std::vector<std::string>& files) {
    offered = options.types;
    files = answer;
    return true;
  });
  EXPECT_TRUE(Enabled("headLib/Add Library Items"));
  answer = {(source / (std::string("new") + cnItemExtension)).string()};
  Click("headLib/Add Library Items");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].caption, "Callout Tools");
  EXPECT_EQ(form->Titles(), "Wait please ...");
  EXPECT_EQ(form->boxes[0].text, "Adding Library Items ...");
  EXPECT_EQ(zef_test::read_file((library / (std::string("new") + cnItemExtension)).string()), "new item");
  EXPECT_EQ(Listed(form->LibThumbs()), std::vector<std::string>{"new"});

  form->boxes.clear();
  // This file was never written in the source folder, so the copy job has nothing to read.
  answer = {(source / (std::string("missing") + cnItemExtension)).string()};
  Click("headLib/Add Library Items");
  EXPECT_EQ(form->Titles(), "Wait please ...|Copy Failure");
  // The failed copy leaves no empty or partial file, and the item added before stays.
  EXPECT_EQ(LibraryFiles(), std::vector<std::string>{std::string("new") + cnItemExtension});
}

// ---- the Browse pane's commands ----

class DesignerBrowseItems : public DesignerItems {
protected:
  // Each file's content is its own name, so after a rename the content tells which file it came
  // from. The pane is started after the writing, so that it lists the new files. The parameter
  // hides the fixture's `names`, the dialog's answers.
  void Files(const std::vector<std::string>& names) {
    fs::remove_all(browse);
    fs::create_directories(browse);
    for (const std::string& name : names) zef_test::write_file((browse / name).string(), name);
    form->BrowsePanel()->Start();
  }
  TThumbControl* Thumbs() { return form->FileThumbs(); }
  std::string Heading() { return form->Heading("headBrowse")->HeadingScene().caption_text; }
};

TEST_F(DesignerBrowseItems, TheTypeFilterMenuChecksTheFilterAndListsByIt) {
  Files({"a.VectorCalloutTool", "d.VectorEllipseTool", "m.VectorMagnifierTool", "s.VectorStickyNote"});
  struct rCase {
    int32_t curr_filt;
    const char* checked;
    const char* heading;
    std::vector<std::string> listed;
  };
  // Listed by name.
  const std::vector<std::string> all = {"a", "d", "m", "s"};
  // The filter counts the menu's rows from 1: 3 is Ellipses and 7 is Magnifiers. Values outside 1
  // to 7, here -1, 0 and 12, act as "All Tools".
  const rCase cases[] = {
      {3, "Ellipses", "Files View - Ellipses", {"d"}},
      {7, "Magnifiers", "Files View - Magnifiers", {"m"}},
      {-1, "All Tools", "Files View - All Tools", all},
      {0, "All Tools", "Files View - All Tools", all},
      {12, "All Tools", "Files View - All Tools", all},
  };
  std::vector<std::string> captions, checked;
  QAction* choose = nullptr;
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
    // The runner is called once per row, so the lists are emptied first. `choose` stays null,
    // which is a menu closed without a choice.
    captions.clear();
    checked.clear();
    for (QAction* action : menu.actions()) {
      captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
      if (action->isChecked()) checked.push_back(action->text().toStdString());
    }
    return choose;
  });
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.curr_filt);
    gAppCommons->curr_filt = c.curr_filt;
    form->ReloadBrowseFolder();
    EXPECT_EQ(Heading(), c.heading);
    EXPECT_EQ(Listed(Thumbs()), c.listed);
    choose = nullptr;
    Click("headBrowse/Tools Type Filter");
    EXPECT_EQ(captions, (std::vector<std::string>{"Callouts", "Lines", "Ellipses", "Rectangles", "Shapes", "Text",
                                                  "Magnifiers", "-", "All Tools"}));
    EXPECT_EQ(checked, std::vector<std::string>{c.checked});
    // An odd value such as 12 is shown as "All Tools" but not corrected in the settings; only
    // choosing a row writes it.
    EXPECT_EQ(gAppCommons->curr_filt, c.curr_filt) << "nothing chosen";
  }
  // Choosing a row stores it and lists by it; "All Tools" stores -1.
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* { return menu.actions().value(6); });
  Click("headBrowse/Tools Type Filter");
  // The runner chose index 6, the seventh row, and the stored value counts from 1, so it is 7.
  EXPECT_EQ(gAppCommons->curr_filt, 7);
  EXPECT_EQ(Listed(Thumbs()), std::vector<std::string>{"m"});
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* { return menu.actions().back(); });
  Click("headBrowse/Tools Type Filter");
  EXPECT_EQ(gAppCommons->curr_filt, -1);
  EXPECT_EQ(browse_view_masks(browse.string(), gAppCommons->curr_filt).size(), 10u) << "every kind's extension";
  EXPECT_EQ(Heading(), "Files View - All Tools");
  EXPECT_EQ(Listed(Thumbs()), all);
}

// The last file removed: the view empty and its item tools disabled (reloading and the filter
// stay).
TEST_F(DesignerBrowseItems, RemovingTheLastFileEmptiesTheViewAndDisablesItsTools) {
  gAppCommons->curr_filt = -1;
  Files({"only.VectorCalloutTool"});
  const char* item_tools[] = {"headBrowse/Remove File(s)", "headBrowse/Rename File",
                              "headBrowse/Set Size of Thumbnails", "headBrowse/Open Current File"};
  // Checked as enabled first; without this the disabled check at the end would also pass for a
  // name that does not exist.
  for (const char* tool : item_tools) EXPECT_TRUE(Enabled(tool)) << tool;
  ASSERT_TRUE(Thumbs()->SelectByName((browse / "only.VectorCalloutTool").string()));
  form->answer = DLG_RESULT_YES;
  Click("headBrowse/Remove File(s)");
  ASSERT_FALSE(form->boxes.empty());
  EXPECT_EQ(form->boxes[0].title, "Delete File ?");
  EXPECT_EQ(form->boxes[0].width, 370);
  // Two boxes in turn: the question takes `answer`, Yes, and the second one runs the deleting job
  // through run_job.
  EXPECT_EQ(form->Titles(), "Delete File ?|Wait please ...");
  EXPECT_FALSE(fs::exists(browse / "only.VectorCalloutTool"));
  EXPECT_EQ(Thumbs()->FirstItem(), nullptr);
  for (const char* tool : item_tools) EXPECT_FALSE(Enabled(tool)) << tool;
  EXPECT_TRUE(Enabled("headBrowse/Reload Current Folder"));
  EXPECT_TRUE(Enabled("headBrowse/Tools Type Filter"));
}

// Renaming onto another file asks "Overwrite ?": No keeps both; the own name in other case
// changes nothing.
TEST_F(DesignerBrowseItems, RenamingAFileOntoAnotherAsksFirst) {
  gAppCommons->curr_filt = -1;
  struct rCase {
    const char* name;
    std::deque<std::string> names;
    int32_t answer;
    std::string titles;
    std::vector<std::string> files;
  };
  const rCase cases[] = {
      {"onto y, No", {"y"}, DLG_RESULT_NO, "Overwrite ?", {"x.VectorCalloutTool", "y.VectorCalloutTool"}},
      {"its own name in other case", {"X"}, DLG_RESULT_NO, "", {"x.VectorCalloutTool", "y.VectorCalloutTool"}},
      {"onto y, Yes", {"y"}, DLG_RESULT_YES, "Overwrite ?", {"y.VectorCalloutTool"}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made anew for each row, so the rows do not depend on each other and a replaced
    // file is back for the next one.
    Files({"x.VectorCalloutTool", "y.VectorCalloutTool"});
    ASSERT_TRUE(Thumbs()->SelectByName((browse / "x.VectorCalloutTool").string()));
    Ready(c.names, c.answer);
    Click("headBrowse/Rename File");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].heading, "Rename File");
    EXPECT_EQ(form->Titles(), c.titles);
    EXPECT_EQ(zef_test::entries(browse), c.files);
    // Kept, or replaced by x's.
    EXPECT_EQ(zef_test::read_file((browse / "y.VectorCalloutTool").string()),
              c.files.size() == 2 ? "y.VectorCalloutTool" : "x.VectorCalloutTool");
  }
}

// "Open Current File" opens through the document commands and puts the file on top of the
// Reopen list.
TEST_F(DesignerBrowseItems, OpenCurrentFileReopensAndPutsItOnTop) {
  gAppCommons->curr_filt = 1;
  Files({});
  // A real tool file is needed here: the short texts that Files writes are enough for listing but
  // could not be opened as a document.
  fs::copy_file(zef_test::source_file("resources/install/iData/Tools/Callout.VectorCalloutTool"),
                browse / "tool.VectorCalloutTool");
  // Files listed the folder while it was still empty, so the copied file appears only after this
  // reload.
  form->ReloadBrowseFolder();
  const std::string file = (browse / "tool.VectorCalloutTool").string();
  ASSERT_TRUE(Thumbs()->SelectByName(file));
  Click("headBrowse/Open Current File");
  // The window takes the file's own path as its name, so it is the browse folder's file that is
  // open and not the one it was copied from.
  EXPECT_EQ(form->FileName(), file);
  ASSERT_FALSE(form->ReopenList().empty());
  EXPECT_EQ(form->ReopenList().front(), file);
  ASSERT_NE(form->Document().Current(), nullptr);
}

}  // namespace
