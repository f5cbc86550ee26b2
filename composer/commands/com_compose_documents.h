// The composer's document commands: the unsaved-changes question, Open, Save, Save As, the
// "Reopen" list, and the two services without a window the capture routine uses for its
// direct outputs (render_output_image, save_composition_file).
//
//   if (confirm_save_changes(&window, "the New Composition")) return;   // the user stopped
//   OpenCompositionFile(window, name);                                  // any outcome reported
//   SaveComposition(&window);                                           // Save As when unnamed
//
// Everything the routines ask of the composer window (questions, messages, the file dialogs,
// the progress and wait boxes, status texts, panels, the canvas) goes through iComposeWindow
// (com_compose_window.h), which the window implements and tests fake. Without a shown
// composer (the tray's Exit, a capture's direct output) the routines take the window-less
// stand-in of compose_default_window(): real boxes and dialogs, no panels, no canvas.
//
// UI thread. Every routine here holds gCaptureLock for the whole change of the composition,
// also while its job runs under the progress box; the box's nested event loop then ticks the
// canvas, which leaves the list alone while gCaptureJobRunning is up. A close or exit that
// arrives meanwhile must wait for document_job_running() to fall before it joins a scene's
// render thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "composer/commands/com_compose_window.h"
#include "library/model/com_window_rules.h"
#include "library/panels/com_file_dialog.h"

class QWidget;
class cBitmap;

// The extension of composition documents.
inline constexpr std::string_view cnCompositionExtension = ".Screenshot";

// The documents folder's "Compositions/", where the dialogs and the browse panel start when
// no folder is remembered: made when missing, so a first save does not land in the
// process's current folder; the documents folder itself when it cannot be made.
std::string compositions_folder();

// The texts of "Can't Open" and "Save Failure": the document's path (wrapping after its
// "/") and the job's coded message, which names the system's reason after a failed call.
std::string composition_open_failure_text(std::string_view file_name, std::string_view reason);
std::string composition_save_failure_text(std::string_view file_name, std::string_view reason);

// The stand-in used when no composer is shown: message_box, Qt's file dialogs and the wait
// window; everything else does nothing. Tests replace it (null: the built-in one again).
iComposeWindow& compose_default_window();
void compose_set_default_window(iComposeWindow* window);

// Whether a document job runs (the caller of a close or exit waits until it has ended).
bool document_job_running();

// ---- the unsaved-changes question ----

// True when the caller must not go on. Without unsaved changes: false at once. Else the
// question "Save Changes ?" with Yes, No and Cancel: Cancel stops; Yes saves and lets the
// caller go on only when the save succeeded; No goes on. window: the shown composer or null.
bool confirm_save_changes(iComposeWindow* window, std::string_view action);

// ---- opening ----

// The "Open" command: the question, the file dialog (in path_proj, else the documents
// folder's "Compositions/"), the composition tab, then OpenCompositionFile.
void Open1Click(iComposeWindow& window);
// Opens the document into the composition (text form or container, chosen by the first 18
// bytes). On success the composition, the settings and the window show it; it is named and
// unmodified and heads the "Reopen" list. The document is read into staged copies, its
// entries checked, and put in place only when whole: on failure "Can't Open" (not after a
// user's cancel), and the composition, its name, its changed mark and the scene settings
// stay as they were. True on success.
bool OpenCompositionFile(iComposeWindow& window, const std::string& file_name);

// ---- saving ----

// "Save": to gCaptureFileName when that names an existing file, else Save As. True when
// the document was written.
bool SaveComposition(iComposeWindow* window);
// "Save As": the file dialog, the name given ".Screenshot", the write. True when written.
bool SaveCompositionAs(iComposeWindow* window);
// Writes the composition as a document to the file with no box and no message: through
// file_name + ".saving", moved onto the file in one rename. True only when the file now
// holds the new document; on failure the old file is untouched and no ".saving" remains.
bool save_composition_file(const std::string& file_name);
// The composition's output image rendered without a window (the caller owns it); null
// when the render failed.
cBitmap* render_output_image();

// ---- the "Reopen" list: newest first, at most cnReopenCount names, no name twice ----
const std::vector<std::string>& reopen_list();
// The file to the front (a name already listed moves there); the oldest beyond the limit
// goes. Kept in the settings' MRU list.
void reopen_add(const std::string& file_name);
