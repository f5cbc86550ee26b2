// The designer's document commands: the unsaved-changes question, Open, Reopen, New, Save,
// Save As, "Revert to Last Saved" and Close of the one tool document the window edits.
//
//   if (ConfirmDiscard(window, "Open another design")) return;   // the user stopped
//   ReopenDocument(window, file, DOCUMENT_ASK);                  // any outcome reported
//   SaveDocument(window);                                        // Save As when unnamed
//
// Everything the commands ask of the window (boxes, file dialogs, the document slot and its
// state, the tree, the page, the canvas, the panes) goes through iDocumentWindow, which the
// designer's window implements and tests fake.
//
// What the commands keep whatever happens:
// - The unsaved-changes question goes on after "Yes" only once the save succeeded: a save
//   that fails or whose dialog is cancelled stops the command, the design kept.
// - A file is loaded threaded under the progress box ("Wait please ..."), which keeps the
//   window painting; a job still running after the box is stopped by its flag. The old root
//   goes only when the load took a new one: a load that fails, is cancelled or ends without
//   a root leaves the open design, its name and its changed mark as they were.
// - Roots are put in place and dropped only through the slot's Replace, the tree and the
//   property page let go of the old root first (a pending page edit applied), so a render
//   pass still drawing it keeps it until it ends.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/model/com_file_question.h"

class QWidget;
class cDocumentSlot;
struct rAppCommons;
struct rMessageBoxOptions;

// The purposes the question names.
inline constexpr std::string_view cnPurposeOpen = "Open another design";
inline constexpr std::string_view cnPurposeNew = "Create a new design";
inline constexpr std::string_view cnPurposeClose = "Close the current design";

// What the document commands reach of the designer's window.
class iDocumentWindow {
public:
  virtual ~iDocumentWindow() = default;

  // ---- boxes and dialogs ----
  // message_box with the options, placed on the window; a box with a job is the progress
  // box (DLG_RESULT_OK once the job ended, DLG_RESULT_CANCEL after Cancel or Escape).
  virtual int32_t Message(const rMessageBoxOptions& options) = 0;
  // The chosen file's full name; empty when cancelled.
  virtual std::string AskFileName(const rFileQuestion& question) = 0;
  virtual QWidget* DialogOwner() = 0;
  virtual rAppCommons& Settings() = 0;

  // ---- the document and its state ----
  virtual cDocumentSlot& Document() = 0;
  virtual uint8_t Kind() const = 0;
  virtual uint8_t Subtype() const = 0;
  virtual void SetKind(uint8_t kind, uint8_t subtype) = 0;
  virtual const std::string& FileName() const = 0;
  virtual void SetFileName(std::string name) = 0;
  virtual const std::string& RevertName() const = 0;
  virtual void SetRevertName(std::string name) = 0;
  virtual bool Modified() const = 0;
  virtual void SetModified(bool on) = 0;

  // ---- the window around the document ----
  // The property page's pending edit applied (before a save or the question).
  virtual void FlushPropertyPage() = 0;
  // The element tree and its page let go of the root (the page's edit applied), or shown
  // for the open root.
  virtual void HideElementTree() = 0;
  virtual void ShowElementTree() = 0;
  // Writes the open document into the file; reports its own failure ("Save Failure").
  virtual bool SaveToolDocument(const std::string& file_name) = 0;
  // The window set up for a document just loaded.
  virtual void ShowOpenedDocument() = 0;
  // Commands, tab and editor for the document state, and the revert command.
  virtual void UpdateDocumentState(bool no_document) = 0;
  virtual void UpdateRevertItems() = 0;
  virtual void UpdateAddToLibraryOffers() = 0;
  // The file put on top of the Reopen list (its older place there dropped).
  virtual void ReopenAdd(const std::string& file) = 0;
  // The canvas for a design of that size (0 x 0: none), turned back to 0 degrees, its
  // scenes rendering again.
  virtual void ShowDesignCanvas(double width, double height) = 0;
  // The first node of the element tree focused and selected.
  virtual void FocusFirstTreeNode() = 0;
  // The panes: the editor on a tab (0, 1 the Tree), the Browse pane, the browse folder
  // listed again.
  virtual void ShowEditorTab(int32_t tab) = 0;
  virtual void ShowBrowsePanel() = 0;
  virtual void ReloadBrowseFolder() = 0;
};

// How ReopenDocument starts: with a sender (the Reopen list, the Browse pane) it asks the
// unsaved-changes question first.
enum class eReopenAsk : uint8_t { No, Ask };
inline constexpr eReopenAsk DOCUMENT_ASK = eReopenAsk::Ask;
inline constexpr eReopenAsk DOCUMENT_NO_ASK = eReopenAsk::No;

// True when the caller must stop. With an open, modified document (a page edit being typed
// counts) "Save Changes ?" asks with Yes, No and Cancel: Cancel stops; Yes saves (Save As
// when unnamed) and goes on only when the save succeeded; No goes on.
bool ConfirmDiscard(iDocumentWindow& window, std::string_view purpose);

// "Open": the question, the file dialog (path_docs, else the data folder's "Tools/") of
// the seven kinds with roots, then the load; on success the file heads the Reopen list.
void OpenDocument(iDocumentWindow& window);
// Opens the file by its extension's kind (an unknown extension does nothing); asks first
// when told to. Changes neither path_docs nor the Reopen list. True when it was loaded.
bool ReopenDocument(iDocumentWindow& window, const std::string& file, eReopenAsk ask);
// "New": a new root of Kind() and Subtype(), for the kinds with roots ('5', '6', '7').
void NewDocument(iDocumentWindow& window);
// "Save" (Save As without a name); true when saved.
bool SaveDocument(iDocumentWindow& window);
// "Save As ..." (from the menu: the title ends in " As ..."; from Save: in " ..."); true when
// saved. A typed name without extension takes the kind's.
bool SaveDocumentAs(iDocumentWindow& window, bool from_menu);
// "Revert to Last Saved": the last saved file loaded again without a question; nothing when
// it is gone.
void RevertDocument(iDocumentWindow& window);
// "Close" (and the document tab's close button): the question, then the start page.
void CloseDocument(iDocumentWindow& window);

// The texts of the boxes.
std::string document_save_question(std::string_view purpose);
std::string document_open_failure_text(std::string_view file_name, std::string_view reason);
// The Open dialog's filter: the seven kinds with roots.
std::string document_open_filter();
