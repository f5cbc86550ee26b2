// The designer's document commands over a faked window, with the built-in tools as the
// files: the unsaved-changes question against saves that succeed, fail or are cancelled;
// Open, Reopen and Revert with their failures (an extension no kind has, a kind without a
// root, a damaged file, a cancel, a load that ends without a root); Save As's dialog; New and
// Close.
#include "designer/window/com_designer_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "designer/model/com_app_commons.h"
#include "tests/designer/model/com_designer_folders.h"
#include "tests/designer/window/com_fake_document_window.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using designer_test::cFakeDocumentWindow;
using designer_test::eJobEnd;

// The tests run the real document commands on a fake window. Its answers (question, file_answers,
// save_ok, load_end) are set before a command. What the command did is then read from boxes,
// texts, dialogs and calls, which grow until a test clears them, and from the document's own
// state.
class DesignerDocuments : public ::testing::Test, protected cDesignerFolders {
protected:
  void SetUp() override { fs::create_directories(dir / "docs"); }
  // A built-in tool copied into the test's folder under another name.
  std::string Tool(const char* builtin, const std::string& name) {
    const std::string target = dir / ("docs/" + name);
    // Overwriting lets a test ask for the same name twice, as the table of files that do not open
    // does with Callout().
    fs::copy_file(zef_test::source_file(std::string("resources/install/iData/Tools/") + builtin), target,
                  fs::copy_options::overwrite_existing);
    return target;
  }
  std::string Callout(const std::string& name = "Callout.VectorCalloutTool") {
    return Tool("Callout.VectorCalloutTool", name);
  }
};

// ---- the question ----

TEST_F(DesignerDocuments, YesGoesOnOnlyAfterASaveThatSucceeded) {
  struct rCase {
    const char* name;
    int32_t answer;
    bool named;      // the document has a file (else Save goes through Save As)
    bool save_ok;    // the save's outcome
    bool dialog_ok;  // Save As's dialog answered
    bool stops;
    bool modified_after;
  };
  // An unnamed document needs both the dialog and the save to succeed; a named one needs just the
  // save. No goes on but leaves the document marked as changed: the question itself discards
  // nothing, that is up to the command that asked.
  const rCase cases[] = {
      {"Yes, saved", DLG_RESULT_YES, true, true, true, false, false},
      {"Yes, save failed", DLG_RESULT_YES, true, false, true, true, true},
      {"Yes, unnamed, saved as", DLG_RESULT_YES, false, true, true, false, false},
      {"Yes, unnamed, Save As cancelled", DLG_RESULT_YES, false, true, false, true, true},
      {"Yes, unnamed, Save As failed", DLG_RESULT_YES, false, false, true, true, true},
      {"No", DLG_RESULT_NO, true, true, true, false, true},
      {"Cancel", DLG_RESULT_CANCEL, true, true, true, true, true},
      {"Escape", DLG_RESULT_CANCEL, false, true, true, true, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeDocumentWindow window;
    window.OpenNew('5', 0, c.named ? (dir / "docs/a.VectorCalloutTool") : "", true);
    window.question = c.answer;
    window.save_ok = c.save_ok;
    // Without an answer in the list, the fake's file dialog counts as cancelled.
    if (c.dialog_ok) window.file_answers = {(dir / "docs/b.VectorCalloutTool")};
    // The result says whether to stop: true after a Cancel or a save that did not happen, false
    // when the command may go on.
    EXPECT_EQ(ConfirmDiscard(window, cnPurposeOpen), c.stops);
    ASSERT_FALSE(window.boxes.empty());
    // The first box is compared, not the whole record, because a failed save adds a box of its own
    // after the question.
    EXPECT_EQ(window.boxes.front(), "Save Changes ?");
    EXPECT_EQ(window.texts.front(), document_save_question("Open another design"));
    EXPECT_EQ(window.Modified(), c.modified_after);
    EXPECT_NE(window.Root(), nullptr) << "the design stays";
  }
}

TEST_F(DesignerDocuments, TheQuestionAsksOnlyForAnOpenChangedDesign) {
  struct rCase {
    const char* name;
    bool open, modified, page_pending, asks;
  };
  // The modified flag does not count without a document, and text still being typed in a property
  // page counts as a change although the flag is not set.
  const rCase cases[] = {
      {"no document", false, true, false, false},
      {"unchanged", true, false, false, false},
      {"changed", true, true, false, true},
      {"a page edit being typed", true, false, true, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeDocumentWindow window;
    if (c.open) window.OpenNew('6', 0, "", c.modified);
    // Set directly, because the first row opens no document and so passes no flag to OpenNew.
    window.modified = c.modified;
    window.page_pending = c.page_pending;
    // With Cancel as the answer, ConfirmDiscard returns true exactly when it asked, so its result
    // can be compared with asks.
    window.question = DLG_RESULT_CANCEL;
    EXPECT_EQ(ConfirmDiscard(window, cnPurposeClose), c.asks);
    EXPECT_EQ(window.boxes.size(), c.asks ? 1u : 0u);
  }
}

// ---- opening ----

TEST_F(DesignerDocuments, OpenLoadsTheChosenToolAndPutsItOnTopOfTheReopenList) {
  cFakeDocumentWindow window;
  window.settings.path_docs = (dir / "docs/");
  const std::string file = Callout();
  // An older entry shows that the opened file is put before it and does not replace it.
  window.reopen = {"/t/older.VectorLineTool"};
  window.file_answers = {file};
  OpenDocument(window);
  ASSERT_EQ(window.dialogs.size(), 1u);
  const rFileQuestion& asked = window.dialogs[0];
  EXPECT_FALSE(asked.save);
  EXPECT_EQ(asked.title, "Open Pictavon Tool ...");
  // Seven kinds are offered. The image tool, button and sticky note extensions that the browse
  // pane also lists are left out.
  EXPECT_EQ(asked.filter, "Pictavon Tools|*.VectorCalloutTool;*.VectorMagnifierTool;*.VectorLineTool;"
                          "*.VectorEllipseTool;*.VectorRectangleTool;*.VectorShapeTool;*.VectorTextTool");
  EXPECT_EQ(asked.folder, (dir / "docs/"));
  ASSERT_NE(window.Root(), nullptr);
  EXPECT_EQ(window.Kind(), '5');
  EXPECT_EQ(window.FileName(), file);
  // Freshly loaded, the design equals its file, so there is nothing to revert to yet.
  EXPECT_TRUE(window.RevertName().empty());
  EXPECT_FALSE(window.Modified());
  EXPECT_TRUE(window.settings.lastf_is);
  EXPECT_EQ(window.reopen, (std::vector<std::string>{file, "/t/older.VectorLineTool"}));
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Wait please ..."});
  // The old tree let go before the root was replaced; the window set up after.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"HideElementTree", "UpdateRevertItems", "ShowOpenedDocument"}));

  // Opened again under another spelling of its folder: one place on the list.
  fs::create_directory_symlink(dir / "docs", dir / "link");
  window.file_answers = {(dir / "link/Callout.VectorCalloutTool")};
  OpenDocument(window);
  // Two entries, not three: the path through the link is recognised as the same file, and the new
  // spelling takes the place of the old one.
  EXPECT_EQ(window.reopen.size(), 2u);
  EXPECT_EQ(window.reopen.front(), (dir / "link/Callout.VectorCalloutTool"));
}

TEST_F(DesignerDocuments, OpenStartsInTheToolsFolderWithoutADocumentsFolderAndStopsOnCancel) {
  cFakeDocumentWindow window;
  // This folder does not exist, so the dialog starts in the Tools folder. No file answer is given,
  // which cancels it, and the cancelled command leaves the setting alone.
  window.settings.path_docs = (dir / "gone/");
  OpenDocument(window);
  ASSERT_EQ(window.dialogs.size(), 1u);
  EXPECT_EQ(window.dialogs[0].folder, data_folder() + "Tools/");
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(window.settings.path_docs, (dir / "gone/"));
}

TEST_F(DesignerDocuments, AFileThatDoesNotOpenLeavesTheDesignAsItWas) {
  const std::string damaged = (dir / "docs/Damaged.VectorCalloutTool");
  // A header line with plain text after it: the extension names a known kind, so the failure comes
  // from the load itself.
  zef_test::write_file(damaged, "~{ZodiZero <format=\"Vector Text Tool\";version=1.0>}\nnot a container");
  struct rCase {
    const char* name;
    std::string file;
    eJobEnd end;
    std::vector<std::string> boxes;
  };
  // The kind is found from the extension before loading starts, so an unknown one ends without a
  // box. The other rows show the wait box first, and a failure box follows except after a cancel,
  // which the user already knows of.
  const rCase cases[] = {
      {"an extension no kind has", Tool("Callout.VectorCalloutTool", "Callout.txt"), eJobEnd::Run, {}},
      {"a vector button (no root)", Tool("Callout.VectorCalloutTool", "Button.VectorButton"), eJobEnd::Run,
       {"Wait please ...", "Open Failure"}},
      {"a damaged file", damaged, eJobEnd::Run, {"Wait please ...", "Open Failure"}},
      {"a missing file", (dir / "docs/Gone.VectorCalloutTool"), eJobEnd::Run, {"Wait please ...", "Open Failure"}},
      {"cancelled", Callout(), eJobEnd::Cancel, {"Wait please ..."}},
      {"done without a root", Callout(), eJobEnd::DropTheRoot, {"Wait please ...", "Open Failure"}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeDocumentWindow window;
    window.OpenNew('6', 0, "/t/mine.VectorMagnifierTool", true);
    rSkinSingleRoot* mine = window.Root();
    // DOCUMENT_NO_ASK means this answer should stay unused. If the question came up after all, its
    // box would break the comparison below.
    window.question = DLG_RESULT_NO;
    window.load_end = c.end;
    EXPECT_FALSE(ReopenDocument(window, c.file, DOCUMENT_NO_ASK));
    EXPECT_EQ(window.boxes, c.boxes);
    // The second text belongs to the failure box, which has to name the file that did not open.
    if (c.boxes.size() == 2) EXPECT_NE(window.texts[1].find(path_markup(c.file)), std::string::npos) << window.texts[1];
    EXPECT_EQ(window.Root(), mine);
    EXPECT_EQ(window.Kind(), '6');
    EXPECT_EQ(window.FileName(), "/t/mine.VectorMagnifierTool");
    EXPECT_TRUE(window.Modified());
    // The old design's tree is let go only once a new root is ready, so a failed load leaves the
    // window untouched.
    EXPECT_FALSE(window.Called("HideElementTree"));
  }
}

TEST_F(DesignerDocuments, ReopenAsksWithASenderAndLeavesTheListAndFolder) {
  for (bool ask : {false, true}) {
    SCOPED_TRACE(ask);
    cFakeDocumentWindow window;
    window.OpenNew('5', 0, "", true);
    window.question = DLG_RESULT_CANCEL;
    window.settings.path_docs = "/kept/";
    // The extension in lower case still has to select the line tool, which the subtype 1 below
    // confirms.
    const std::string file = Tool("Line.VectorLineTool", "Line.vectorlinetool");
    // Cancel is the answer in both rounds, so the file opens only in the round that does not ask.
    EXPECT_EQ(ReopenDocument(window, file, ask ? DOCUMENT_ASK : DOCUMENT_NO_ASK), !ask);
    EXPECT_EQ(window.boxes.front(), ask ? "Save Changes ?" : "Wait please ...");
    // Unlike Open, Reopen neither puts the file on the list nor moves the documents' folder.
    EXPECT_TRUE(window.reopen.empty());
    EXPECT_EQ(window.settings.path_docs, "/kept/");
    if (!ask) EXPECT_EQ(window.Subtype(), 1) << "the extension in any case";
  }
}

TEST_F(DesignerDocuments, RevertWaitsForAChangeThenReloadsWithoutAQuestion) {
  cFakeDocumentWindow window;
  const std::string file = Callout();
  ASSERT_TRUE(ReopenDocument(window, file, DOCUMENT_NO_ASK));
  rSkinSingleRoot* first = window.Root();
  window.boxes.clear();
  RevertDocument(window);
  EXPECT_TRUE(window.boxes.empty()) << "nothing to revert to before a change";
  // A change: the window's change notification names the file to revert to.
  window.SetRevertName(file);
  window.SetModified(true);
  // A question would be answered with Cancel and stop the command, so the reload below shows that
  // none was asked.
  window.question = DLG_RESULT_CANCEL;
  RevertDocument(window);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Wait please ..."});
  // The old root is kept until the new one has loaded, so a different address means a different
  // root.
  EXPECT_NE(window.Root(), first);
  EXPECT_FALSE(window.Modified());
  EXPECT_TRUE(window.RevertName().empty());
  // A last saved file gone: nothing.
  window.SetRevertName((dir / "docs/gone.VectorCalloutTool"));
  window.boxes.clear();
  RevertDocument(window);
  EXPECT_TRUE(window.boxes.empty());
}

// ---- saving ----

TEST_F(DesignerDocuments, SaveAsTitlesTheDialogByItsCallerAndAppendsTheExtension) {
  struct rCase {
    const char* name;
    bool from_menu;
    std::string typed;
    const char* title;
    std::string saved;
  };
  const std::string docs = (dir / "docs/");
  // The extension is added when the typed name has none: "Mine" becomes "Mine.VectorCalloutTool",
  // while "Mine.tool" stays as typed.
  const rCase cases[] = {
      {"through Save", false, docs + "Mine", "Save Callout Tool ...", docs + "Mine.VectorCalloutTool"},
      {"from the menu", true, docs + "Mine", "Save Callout Tool As ...", docs + "Mine.VectorCalloutTool"},
      {"with an extension", true, docs + "Mine.tool", "Save Callout Tool As ...", docs + "Mine.tool"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeDocumentWindow window;
    window.settings.path_docs = docs;
    // In the first row the document has no name, so plain Save ends up in Save As's dialog. The
    // menu rows start from a named one, whose file name without its folder is proposed.
    window.OpenNew('5', 0, c.from_menu ? docs + "Old.VectorCalloutTool" : "", true);
    window.file_answers = {c.typed};
    EXPECT_TRUE(c.from_menu ? SaveDocumentAs(window, true) : SaveDocument(window));
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_TRUE(window.dialogs[0].save);
    EXPECT_EQ(window.dialogs[0].title, c.title);
    EXPECT_EQ(window.dialogs[0].filter, "Callout Tool|*.VectorCalloutTool");
    EXPECT_EQ(window.dialogs[0].proposed, c.from_menu ? "Old.VectorCalloutTool" : "");
    EXPECT_TRUE(window.Called("Save " + c.saved));
    EXPECT_EQ(window.FileName(), c.saved);
    // After a save the revert name is the saved file, whereas after Open it is empty until the
    // first change.
    EXPECT_EQ(window.RevertName(), c.saved);
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.settings.lastf_is);
    EXPECT_EQ(window.reopen, std::vector<std::string>{c.saved});
    // The edit still being typed has to reach the design before it is written, or the file would
    // lack it.
    EXPECT_EQ(window.calls.front(), "FlushPropertyPage") << "the page's edit first";
  }
}

TEST_F(DesignerDocuments, AFailedSaveKeepsTheNameAndTheChanges) {
  cFakeDocumentWindow window;
  window.OpenNew('7', 3, "/t/a.VectorRectangleTool", true);
  window.save_ok = false;
  EXPECT_FALSE(SaveDocument(window));
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Save Failure"});
  EXPECT_TRUE(window.Modified());
  EXPECT_EQ(window.FileName(), "/t/a.VectorRectangleTool");
  window.file_answers = {"/t/b.VectorRectangleTool"};
  EXPECT_FALSE(SaveDocumentAs(window, true));
  // The dialog was answered with b, but a new name is taken over only after a save that succeeded.
  EXPECT_EQ(window.FileName(), "/t/a.VectorRectangleTool");
  EXPECT_TRUE(window.reopen.empty());
}

// ---- New and Close ----

TEST_F(DesignerDocuments, NewMakesARootOnlyForTheKindsWithRoots) {
  struct rCase {
    uint8_t kind, subtype;
    bool made;
  };
  // Kinds '8', '9' and '<' have no root to make, so New leaves the open document where it was.
  const rCase cases[] = {{'5', 0, true}, {'6', 0, true}, {'7', 3, true}, {'8', 0, false}, {'9', 0, false}, {'<', 0, false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.kind)));
    cFakeDocumentWindow window;
    // Unchanged, so New goes on without a question in its way.
    window.OpenNew('5', 0, "/t/a.VectorCalloutTool", false);
    rSkinSingleRoot* before = window.Root();
    window.SetKind(c.kind, c.subtype);
    // Set beforehand, so that the check below can see New clear it.
    window.settings.lastf_is = true;
    NewDocument(window);
    EXPECT_EQ(window.Root() != before, c.made);
    if (!c.made) continue;
    EXPECT_TRUE(window.FileName().empty());
    EXPECT_FALSE(window.settings.lastf_is);
    EXPECT_NE(window.Root()->ListById(c.kind), nullptr) << "a root of the kind";
    EXPECT_TRUE(window.Called("ShowEditorTab 1"));
    EXPECT_EQ(window.calls.front(), "FlushPropertyPage") << "the question first";
  }
}

TEST_F(DesignerDocuments, CloseAsksThenDropsTheDocument) {
  // Cancel keeps the document and No drops it without saving; the design is marked as changed so
  // that the question comes up in both rounds.
  for (int32_t answer : {DLG_RESULT_CANCEL, DLG_RESULT_NO}) {
    SCOPED_TRACE(answer);
    cFakeDocumentWindow window;
    window.OpenNew('5', 0, "/t/a.VectorCalloutTool", true);
    window.settings.lastf_is = true;
    window.question = answer;
    CloseDocument(window);
    const bool closed = answer == DLG_RESULT_NO;
    EXPECT_EQ(window.Root() == nullptr, closed);
    if (!closed) continue;
    EXPECT_TRUE(window.FileName().empty());
    EXPECT_FALSE(window.Modified());
    EXPECT_FALSE(window.settings.lastf_is);
    for (const char* call : {"UpdateDocumentState none", "HideElementTree", "ShowBrowsePanel", "ReloadBrowseFolder"})
      EXPECT_TRUE(window.Called(call)) << call;
  }
  // Without a document: nothing at all.
  cFakeDocumentWindow none;
  // Returns before its first step: not even the property page is flushed.
  CloseDocument(none);
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
