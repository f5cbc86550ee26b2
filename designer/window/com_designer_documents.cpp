/*
 * Runs the commands that open, create, save, revert and close the one tool document, reaching the
 * window only through iDocumentWindow. Open, New and Close pass ConfirmDiscard before they touch
 * the document, and Open, Reopen and Revert all end in load_document. Wherever a root is
 * exchanged, the element tree is hidden first, then the slot's Replace runs, then names and flags
 * are set, and only after that is the window asked to update itself. Results travel back as bools,
 * so callers such as the Browse pane know whether to add the file to the Reopen list.
 */
#include "designer/window/com_designer_documents.h"

#include <filesystem>
#include <memory>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/model/com_document_slot.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/files/com_tool_kinds.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"

namespace {

// The folder the dialogs start in: path_docs while it exists, else the data folder's tools.
std::string documents_folder_of(const rAppCommons& commons) {
  std::error_code error;
  // The error_code overload does not throw, so an unreachable folder simply leads to the fallback.
  // The setting itself is not changed.
  if (!commons.path_docs.empty() && std::filesystem::is_directory(commons.path_docs, error)) return commons.path_docs;
  return data_folder() + "Tools/";
}

// Keeps a closing slash: "D:/Work/Plan.x" gives "D:/Work/", while a bare "Plan.x" gives an empty
// string.
std::string folder_of(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  return folder.empty() ? folder : folder + "/";
}

std::string bare_name(const std::string& file) { return std::filesystem::path(file).filename().string(); }

// What one load ended with.
enum class eLoad : uint8_t { Loaded, Failed, Cancelled };

// Loads the file as a document of the row's kind under the progress box; the root goes in
// place only when the job took one.
eLoad load_document(iDocumentWindow& window, const std::string& file, const rToolKind& kind) {
  auto job = make_worker<cLoadSkin>(file, tool_kind_header(kind), kind.kind, kind.subtype, nullptr);
  // Message returns once the progress box has closed, so the job's state can be judged right after
  // it.
  const int32_t answer = window.Message({.kind = cnBoxCustom,
                                         .title = "Wait please ...",
                                         .text = "Opening " + std::string(kind.caption) + " ...~(p)~<ct=green>" +
                                                 path_markup(file) + "~>",
                                         .buttons = DLG_BIT_CANCEL,
                                         .width = 390,
                                         .height = 200,
                                         .owner_form = window.DialogOwner(),
                                         .position = PLACE_CENTER,
                                         .job = job.get()});
  // The box may close before the job ends (Escape): the job is stopped by its flag.
  job->Abort(false);
  // The job's state decides here, not the button: a load that finished just as Cancel was pressed
  // is still taken.
  std::unique_ptr<rSkinSingleRoot> root = job->State() == JOB_DONE ? job->TakeRoot() : nullptr;
  if (root) {
    // The tree and its page must let go of the old root, applying a pending edit, before Replace
    // drops it.
    window.HideElementTree();
    window.Document().Replace(std::shared_ptr<rSkinSingleRoot>(std::move(root)));
    window.SetKind(kind.kind, kind.subtype);
    // A freshly loaded file has no revert name; among these commands only SaveDocumentAs sets one.
    window.SetRevertName({});
    window.SetFileName(file);
    window.SetModified(false);
    // True after a load or a Save As, false after New and Close. It is set before
    // UpdateRevertItems runs.
    window.Settings().lastf_is = true;
    window.UpdateRevertItems();
    window.ShowOpenedDocument();
    return eLoad::Loaded;
  }
  std::string reason;
  job->GetErrorText(errRunTime, reason);
  // A cancel ends the job failed without a text.
  const bool cancelled = answer == DLG_RESULT_CANCEL || (job->State() == JOB_FAILED && reason.empty());
  // A job that reached JOB_DONE without handing over a root falls through to the error box, even
  // if Cancel was pressed.
  if (cancelled && job->State() != JOB_DONE) return eLoad::Cancelled;
  window.Message({.kind = cnBoxError,
                  .title = "Open Failure",
                  .text = document_open_failure_text(file, reason),
                  .buttons = DLG_BIT_OK,
                  .width = 400,
                  .height = 230,
                  .owner_form = window.DialogOwner(),
                  .position = PLACE_CENTER});
  return eLoad::Failed;
}

// The kind row of a file's extension; null for an extension no kind has.
const rToolKind* kind_of_file(const std::string& file) {
  uint8_t kind = 0, subtype = 0;
  // The kind and subtype count only when the lookup succeeds. On null the callers stop without a
  // message and keep the open document.
  if (!KindOfExtension(string_extension(file), kind, subtype)) return nullptr;
  return tool_kind_find(kind, subtype);
}

}  // namespace

// The purpose is set into the sentence as it stands, so cnPurposeOpen ends the question with
// "before proceeding to Open another design ?".
std::string document_save_question(std::string_view purpose) {
  return "There are unsaved changes in the current design.~(p) ~<ct=green>Do you wish to save the changes before "
         "proceeding to " +
         std::string(purpose) + " ?~>";
}

std::string document_open_failure_text(std::string_view file_name, std::string_view reason) {
  return "Cannot Open ~<ct=green>\"" + path_markup(file_name) + "\"~>~(p)" + std::string(reason);
}

std::string document_open_filter() {
  std::string patterns;
  for (const rToolKind& row : cnToolKinds) {
    // The kinds without a root of their own do not open here.
    if (row.kind != TOOL_TEXT && row.kind != TOOL_MAGNIFIER && row.kind != TOOL_TYPE) continue;
    // The separator goes only between patterns, so two kinds give "*.A;*.B" after the caption and
    // its bar.
    if (!patterns.empty()) patterns += ';';
    patterns += "*" + std::string(row.extension);
  }
  return "Pictavon Tools|" + patterns;
}

bool ConfirmDiscard(iDocumentWindow& window, std::string_view purpose) {
  // With no document there is nothing to lose, so the caller may go on.
  if (!window.Document().Current()) return false;
  // A value still being typed on the page counts as a change.
  window.FlushPropertyPage();
  // Modified is read only after the flush, since applying the typed value may be what sets it.
  if (!window.Modified()) return false;
  const int32_t answer = window.Message({.kind = cnBoxQuestion,
                                         .title = "Save Changes ?",
                                         .image = "..\\com_save.png",
                                         .text = document_save_question(purpose),
                                         .buttons = DLG_BIT_YES | DLG_BIT_NO | DLG_BIT_CANCEL,
                                         .width = 380,
                                         .height = 240,
                                         .owner_form = window.DialogOwner(),
                                         .position = PLACE_CENTER,
                                         .default_result = DLG_RESULT_YES});
  // The result is turned round: a successful save returns false, meaning go on. An unnamed design
  // goes through Save As here, and cancelling that dialog stops the caller.
  if (answer == DLG_RESULT_YES) return !SaveDocument(window);
  // Any answer other than No stops the caller, not just Cancel.
  return answer != DLG_RESULT_NO;
}

void OpenDocument(iDocumentWindow& window) {
  if (ConfirmDiscard(window, cnPurposeOpen)) return;
  rAppCommons& commons = window.Settings();
  const std::string file = window.AskFileName(
      {.title = "Open Pictavon Tool ...", .filter = document_open_filter(), .folder = documents_folder_of(commons)});
  if (file.empty()) return;
  // The folder is remembered as soon as a file is chosen, even if the load then fails or is
  // cancelled.
  commons.path_docs = folder_of(file);
  const rToolKind* kind = kind_of_file(file);
  if (!kind) return;
  if (load_document(window, file, *kind) == eLoad::Loaded) window.ReopenAdd(file);
}

// False covers a stop at the question, an unknown extension, a failed load and a cancelled one;
// load_document has already shown the failure, so callers need no message of their own.
bool ReopenDocument(iDocumentWindow& window, const std::string& file, eReopenAsk ask) {
  if (ask == DOCUMENT_ASK && ConfirmDiscard(window, cnPurposeOpen)) return false;
  const rToolKind* kind = kind_of_file(file);
  if (!kind) return false;
  return load_document(window, file, *kind) == eLoad::Loaded;
}

void NewDocument(iDocumentWindow& window) {
  // Only the kinds with roots are made: New never drops a document for nothing.
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(window.Kind(), window.Subtype());
  // A kind without a root ends here, before the user is asked anything.
  if (!root) return;
  if (ConfirmDiscard(window, cnPurposeNew)) return;
  root->NewLists();
  // The size is read now because the move into Replace leaves root null, while the canvas needs it
  // at the end.
  const double width = root->Width(), height = root->Height();
  window.HideElementTree();
  window.Document().Replace(std::shared_ptr<rSkinSingleRoot>(std::move(root)));
  window.SetRevertName({});
  // The empty name sends the next Save to Save As.
  window.SetFileName({});
  window.SetModified(false);
  window.Settings().lastf_is = false;
  window.UpdateRevertItems();
  window.UpdateDocumentState(false);
  // Shown only after Replace, so the tree is built for the new root; focusing its first node has
  // to come later still.
  window.ShowElementTree();
  window.ShowEditorTab(1);
  window.FocusFirstTreeNode();
  window.UpdateAddToLibraryOffers();
  window.ShowDesignCanvas(width, height);
}

bool SaveDocument(iDocumentWindow& window) {
  if (!window.Document().Current()) return false;
  // False only changes the dialog's title. SaveDocumentAs flushes the property page itself.
  if (window.FileName().empty()) return SaveDocumentAs(window, false);
  window.FlushPropertyPage();
  // SaveToolDocument reports its own failure, and the design then stays marked as modified.
  if (!window.SaveToolDocument(window.FileName())) return false;
  window.SetModified(false);
  window.UpdateDocumentState(false);
  return true;
}

bool SaveDocumentAs(iDocumentWindow& window, bool from_menu) {
  if (!window.Document().Current()) return false;
  const rToolKind* kind = tool_kind_find(window.Kind(), window.Subtype());
  if (!kind) return false;
  window.FlushPropertyPage();
  rAppCommons& commons = window.Settings();
  const std::string caption(kind->caption), extension(kind->extension);
  std::string file = window.AskFileName({.save = true,
                                         .title = "Save " + caption + (from_menu ? " As ..." : " ..."),
                                         .filter = caption + "|*" + extension,
                                         .folder = documents_folder_of(commons),
                                         .proposed = bare_name(window.FileName())});
  if (file.empty()) return false;
  commons.path_docs = folder_of(file);
  // The test looks at the bare name, so a dot in a folder does not count: "D:/v1.2/Plan" still
  // gets the kind's extension, while a name that already has one is left alone.
  if (string_extension(bare_name(file)).empty()) file += extension;
  // Names, flags and the Reopen list change only once the file is written; a failure leaves the
  // document under its old name.
  if (!window.SaveToolDocument(file)) return false;
  window.SetRevertName(file);
  window.SetFileName(file);
  window.SetModified(false);
  commons.lastf_is = true;
  window.ReopenAdd(file);
  window.UpdateRevertItems();
  window.UpdateDocumentState(false);
  return true;
}

void RevertDocument(iDocumentWindow& window) {
  // This must be a copy: load_document clears the revert name before passing the file to
  // SetFileName, and a reference to it would be empty by then.
  const std::string file = window.RevertName();
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return;
  // Without the question, unsaved changes are dropped once the load succeeds; a failed load keeps
  // them.
  ReopenDocument(window, file, DOCUMENT_NO_ASK);
}

void CloseDocument(iDocumentWindow& window) {
  if (!window.Document().Current()) return;
  if (ConfirmDiscard(window, cnPurposeClose)) return;
  window.HideElementTree();
  // A null root empties the slot, after which Save and Close return at once and ConfirmDiscard
  // asks nothing.
  window.Document().Replace(nullptr);
  window.SetFileName({});
  window.SetModified(false);
  // The start page's commands and tab, the status line without the name.
  window.UpdateDocumentState(true);
  window.Settings().lastf_is = false;
  window.UpdateRevertItems();
  window.ShowDesignCanvas(0, 0);
  // The pane is shown before its folder is reloaded, because the panel takes the focus on a reload
  // only while it is visible.
  window.ShowBrowsePanel();
  window.ReloadBrowseFolder();
}
