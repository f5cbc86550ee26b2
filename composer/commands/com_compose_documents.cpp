/*
 * Opens and saves composition documents, and guards the current work on the way. Opening asks
 * about unsaved changes, reads the file under gCaptureLock, rebuilds the display copies and text
 * layouts, and then brings the window in line; a failed read leaves the current work in place.
 * Saving renders a thumbnail, writes a temporary file through a worker job and renames it over the
 * target, and only success updates gCaptureFileName and gCaptureModified. Where no window is
 * given, the interactive save and the question fall back to a default one, while
 * save_composition_file stays silent.
 */
#include "composer/commands/com_compose_documents.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_attr_blocks.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "composer/scenes/com_capture_scene.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/system/zef_platform_file.h"
#include "library/panels/com_file_dialog.h"

namespace {

constexpr std::string_view cnCompositionFilter = "Quellon Pictavon Screenshot Composition|*.Screenshot";
// Appended to the full target name, as in "a.Screenshot.saving", so the temporary file lies in the
// target's own folder and a rename can put it in place.
constexpr std::string_view cnSavingSuffix = ".saving";
constexpr int32_t cnDocumentThumbnailSide = 160;

// The stand-in without a window: the program's own boxes and dialogs.
class cDefaultComposeWindow : public cSilentComposeWindow {
public:
  int32_t MessageBox(const rMessageBoxOptions& options) override { return message_box(options); }
  std::string AskFileName(const rFileQuestion& question) override { return ask_file_name(nullptr, question); }
  // Assigning a new wait window destroys the one before it, so at most one is up at a time;
  // HideWait without a window showing does nothing.
  void ShowWait(const std::string& text) override { mWait = wait_window_show(text, nullptr); }
  void HideWait() override { mWait.reset(); }

private:
  std::unique_ptr<TFormWait> mWait;
};

// Not owned: whoever sets it keeps the object alive until it is replaced or set back to null.
iComposeWindow* gDefaultWindowOverride = nullptr;

iComposeWindow& window_or_default(iComposeWindow* window) { return window ? *window : compose_default_window(); }

std::string folder_or(const std::string& remembered, const std::string& fallback) {
  // The error code keeps is_directory from throwing; a folder that cannot be read counts as
  // missing and gives the fallback.
  std::error_code error;
  return !remembered.empty() && std::filesystem::is_directory(remembered, error) ? remembered : fallback;
}

std::string folder_of_file(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  // A bare file name has no folder and gives an empty string rather than "/", which would mean the
  // root.
  return folder.empty() ? folder : folder + "/";
}

// The name's extension (after the last dot of its last component) replaced by ".Screenshot".
std::string with_composition_extension(const std::string& name) {
  std::filesystem::path path(name);
  // "trip.v2" becomes "trip.Screenshot", as the part after the last dot counts as the extension; a
  // name without a dot gets the extension added.
  path.replace_extension(std::string(cnCompositionExtension));
  return path.string();
}

// The display copies and the text layouts of a list just read. The read refused a list
// with an entry that lacks what its kind needs (complete_entries) before putting anything
// in place, so nothing here can fail after the swap.
void prepare_opened_entries(cCapture& capture, cFont& font) {
  // The numbers are settled before the loop lays out the number texts.
  renumber_entries(capture);
  cRendererSurface scratch;
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    switch (e->kind) {
      case CAP_IMAGE:
        if (!e->img_source) break;
        // Passing iscapt on means a reopened capture gets no reduced copy, just as when it was
        // first added.
        MakeFramedImage(e->img_source.get(), e->img_display, e->img_reduced, false, 0, 0, e->iscapt);
        break;
      case CAP_ANNOT:
      case CAP_TEXT:
        // The two kinds keep their text settings in different records, so the one belonging to the
        // kind is tested; without it the entry is skipped.
        if (e->kind == CAP_ANNOT ? !e->tool_annot : !e->tool_text) break;
        layout_entry_text(scratch, font, *e, false);
        layout_number_text(scratch, font, *e, false);
        place_number_badge(*e);
        // The boxes come after the text layout because they are built from dims_dx and dims_dy.
        // The bounding box lies in scene coordinates, while the content box starts at 0 and is
        // rounded: 120.4 x 30.6 gives 120 x 31.
        e->bbox_l = e->offs_x, e->bbox_t = e->offs_y;
        e->bbox_r = e->offs_x + e->dims_dx, e->bbox_b = e->offs_y + e->dims_dy;
        e->cbox_l = e->cbox_t = 0;
        e->cbox_r = int32_t(std::nearbyint(e->dims_dx)), e->cbox_b = int32_t(std::nearbyint(e->dims_dy));
        e->rbox_l = e->bbox_l, e->rbox_t = e->bbox_t, e->rbox_r = e->bbox_r, e->rbox_b = e->bbox_b;
        break;
      default:
        break;
    }
  }
}

// With written and cancelled both false the save failed and error holds the reason. After a
// cancel, error may be filled too, so cancelled has to be tested first.
struct rWriteOutcome {
  bool written = false;
  bool cancelled = false;
  std::string error;
};

// The document written to target through target + ".saving", which then replaces it in one
// rename. With a box: the job runs under the progress box and failures are reported.
rWriteOutcome write_composition(iComposeWindow* window, const std::string& target) {
  rWriteOutcome outcome;
  rCaptureCommons& commons = *gCaptureCommons;
  const std::string saving = target + std::string(cnSavingSuffix);
  // The thumbnail's scene is made and ended outside the lock: its render thread is never
  // joined while the lock is held.
  TCaptureScene thumbnail_scene(nullptr, nullptr);
  {
    // Held from the thumbnail to the rename, so the picture and the saved list show the same state
    // of the composition.
    std::lock_guard hold(gCaptureLock);
    tCapBitmap thumbnail;
    {
      // The output size and method are borrowed for the thumbnail and put back before the job
      // starts; otherwise the document could be saved with a 160 x 160 output.
      const uint8_t method = commons.composition->rs_method;
      const int32_t output_dx = gCapture->output_dx, output_dy = gCapture->output_dy;
      gCapture->output_dx = gCapture->output_dy = cnDocumentThumbnailSide;
      commons.composition->rs_method = 0;
      // A failed render leaves the thumbnail null and the save goes on without it. The bitmap is
      // taken over before DropOutputImage lets go of the scene's output.
      if (thumbnail_scene.RenderOutput(false, true)) thumbnail.reset(thumbnail_scene.OutputBitmap());
      thumbnail_scene.DropOutputImage();
      commons.composition->rs_method = method;
      gCapture->output_dx = output_dx, gCapture->output_dy = output_dy;
    }
    // The job gets a plain pointer to the thumbnail, which is declared earlier in this block and
    // so outlives the job.
    auto job = make_worker<cSaveComposition>(saving, thumbnail.get());
    int32_t answer = 0;
    if (window) {
      answer = window->MessageBox({.kind = cnBoxCustom,
                                   .title = "Wait please ...",
                                   .text = "Saving Screenshot Composition ...~(p)~<ct=green>" + target + "~>",
                                   .buttons = DLG_BIT_CANCEL,
                                   .width = 390,
                                   .height = 200,
                                   .owner_form = window->Form(),
                                   .position = PLACE_CENTER,
                                   .job = job.get()});
    } else {
      // Without a box nobody else starts the job, and its state is read directly after this.
      job->Start(false);
    }
    // Called on both paths before the state is read; a job that has finished still reports
    // JOB_DONE afterwards.
    job->Abort(false);
    if (job->State() == JOB_DONE) {
      // The finished state is tested before any cancel, so a Cancel pressed too late to stop the
      // job still ends in a saved file.
      outcome.written = file_move(saving, target, cnFileOverwrite);
      if (!outcome.written) outcome.error = "Failed to replace the destination file !~)(code 10)";
    } else {
      // A cancel can show up in the job or only as the box's answer, so either one counts.
      outcome.cancelled = job->UserCancelled() || answer == DLG_RESULT_CANCEL;
      job->GetErrorText(errRunTime, outcome.error);
    }
    // Whatever went wrong, the partial file is removed and the target is as it was before the
    // save.
    if (!outcome.written) file_remove(saving);
  }
  // Reported after the lock is left. A cancel needs no message, and without a window the caller
  // has only the outcome to go by.
  if (window && !outcome.written && !outcome.cancelled) {
    window->MessageBox({.kind = 1,
                        .title = "Save Failure",
                        .text = composition_save_failure_text(target, outcome.error),
                        .buttons = DLG_BIT_OK,
                        .width = 440,
                        .height = 300,
                        .owner_form = window->Form(),
                        .position = PLACE_CENTER});
  }
  return outcome;
}

bool saved_as(iComposeWindow* window, const std::string& target) {
  // Name and changed mark move only after a successful write, so a failed or cancelled save still
  // leads to the unsaved-changes question later.
  if (!write_composition(window, target).written) return false;
  gCaptureFileName = target;
  gCaptureModified = false;
  if (window) window->UpdateFileNameStatus(false);
  return true;
}

}  // namespace

std::string composition_open_failure_text(std::string_view file_name, std::string_view reason) {
  // An empty reason ends the text with " ..." instead of an empty paragraph.
  return "Failed to open Screenshot Composition ~)~<ct=Blue>\"" + path_markup(file_name) + "\"~>" +
         (reason.empty() ? std::string(" ...") : "~(p) " + std::string(reason));
}

std::string composition_save_failure_text(std::string_view file_name, std::string_view reason) {
  return "Cannot Save Screenshot Composition ~)~<ct=green>\"" + path_markup(file_name) + "\"~>~(p) " +
         std::string(reason);
}

std::string compositions_folder() { return subfolder_made(documents_folder(), "Compositions/"); }

iComposeWindow& compose_default_window() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static cDefaultComposeWindow stand_in;
  return gDefaultWindowOverride ? *gDefaultWindowOverride : stand_in;
}

void compose_set_default_window(iComposeWindow* window) { gDefaultWindowOverride = window; }

// A count rather than a flag, so one job ending does not hide another that is still running.
bool document_job_running() { return gCaptureJobRunning.load() > 0; }

// ---- the question ----

bool confirm_save_changes(iComposeWindow* window, std::string_view action) {
  // True means the caller must stop. Unchanged work and the answer No give false, Cancel gives
  // true, and Yes gives true only when the save failed or was itself cancelled.
  if (!gCaptureModified) return false;
  iComposeWindow& ui = window_or_default(window);
  const int32_t answer = ui.MessageBox(
      {.kind = 3,
       .title = "Save Changes ?",
       .image = "..\\com_save.png",
       .text = "There are unsaved changes in the current image composition.~(p) ~<ct=green>Do you wish to save the "
               "changes before proceeding to " +
               std::string(action) + " ?~>",
       .buttons = DLG_BIT_YES | DLG_BIT_NO | DLG_BIT_CANCEL,
       .width = 390,
       .height = 240,
       .owner_form = ui.Form(),
       .position = PLACE_CENTER,
       .default_result = DLG_RESULT_YES});
  if (answer == DLG_RESULT_CANCEL) return true;
  // The work is discarded only once it is safely saved.
  if (answer == DLG_RESULT_YES) return !SaveComposition(window);
  return false;
}

// ---- opening ----

void Open1Click(iComposeWindow& window) {
  // Asked before the file dialog, so a Cancel ends the command at once with nothing changed.
  if (confirm_save_changes(&window, "Open another Composition")) return;
  rCaptureCommons& commons = *gCaptureCommons;
  const std::string file = window.AskFileName({.title = "Open Screenshot Composition",
                                               .filter = std::string(cnCompositionFilter),
                                               .folder = folder_or(commons.path_proj, compositions_folder())});
  if (file.empty()) return;
  // Remembered even if the load below fails, so the next attempt starts in the same folder.
  commons.path_proj = folder_of_file(file);
  window.ShowCompositionTab(false);
  OpenCompositionFile(window, file);
}

bool OpenCompositionFile(iComposeWindow& window, const std::string& file_name) {
  rCaptureCommons& commons = *gCaptureCommons;
  bool opened = false, cancelled = false;
  std::string reason;  // the load's coded message
  // A scene for the texts' font when the window has none; ended after the lock is left.
  std::unique_ptr<TCaptureScene> own_scene;
  TCaptureScene* scene = window.Scene();
  // The scene is declared outside the locked block, which makes it end after the lock is released
  // even when the read fails.
  if (!scene) own_scene = std::make_unique<TCaptureScene>(nullptr, nullptr), scene = own_scene.get();
  {
    std::lock_guard hold(gCaptureLock);
    // The list may be replaced: the canvas holds on to none of its entries.
    canvas_forget_entries(window.Canvas());
    // The text form is read directly, behind a wait window and without a way to cancel; the other
    // form runs as a job with a progress box and a Cancel button.
    if (composition_is_text_form(file_name)) {
      window.ShowWait("    Opening Screenshot Composition ... ");
      opened = ReadTextComposition(file_name, {.complete_entries = true});
      window.HideWait();
      if (!opened) reason = "Wrong file format or data corruption !";
    } else {
      auto job = make_worker<cLoadComposition>(file_name, rCompositionPlace{.complete_entries = true});
      const int32_t answer =
          window.MessageBox({.kind = cnBoxCustom,
                             .title = "Wait please ...",
                             .text = "Opening Screenshot Composition ...~(p)~<ct=green>" + file_name + "~>",
                             .buttons = DLG_BIT_CANCEL,
                             .width = 390,
                             .height = 200,
                             .owner_form = window.Form(),
                             .position = PLACE_CENTER,
                             .job = job.get()});
      job->Abort(false);
      opened = job->State() == JOB_DONE;
      // A load that finished counts as opened even if Cancel was pressed at the last moment.
      cancelled = !opened && (job->UserCancelled() || answer == DLG_RESULT_CANCEL);
      if (!opened) job->GetErrorText(errRunTime, reason);
    }
    // Done under the same lock as the read, so nobody who takes the lock sees entries without
    // their display copies or text boxes.
    if (opened) prepare_opened_entries(*gCapture, *scene->Font());
  }

  if (opened) {
    // fixed_size is not taken from the file directly but derived as the opposite of the automatic
    // size setting just read.
    gCapture->fixed_size = !commons.composition->ss_autosz;
    if (commons.of_fnkind == FILE_NAME_DIRECT) window.ShowDirectOutputName(commons.of_direfn);
    // The controls are filled between the two SetLoading calls, which lets the window tell these
    // changes from edits by the user.
    window.SetLoading(true);
    window.SyncControls();
    window.ClearRevertState();
    window.SyncSceneProfile();
    canvas_clear_selection(window.Canvas(), &window);
    window.SetLoading(false);
    window.RefreshScene();
    TCaptureControl* canvas = window.Canvas();
    // The scene is rebuilt before UpdateOutputSize, because the output size is computed from the
    // scene's size.
    if (canvas) canvas->RebuildScene();
    UpdateOutputSize(&window);
    if (gCapture->fixed_size && window.Scene()) window.Scene()->RefreshSamplingSurface(true, false);
    window.PrepareBackgroundImage();
    window.PrepareWatermarkImage();
    if (window.Scene()) window.Scene()->Invalidate(true, 0, 0);
    if (canvas) canvas->SetModified(true);
    // Name and changed mark are set after the canvas and window calls above, so whatever those
    // mark on the way, a freshly opened document counts as unchanged.
    gCaptureFileName = file_name;
    gCaptureModified = false;
    reopen_add(file_name);
    window.ReopenChanged();
  } else if (!cancelled) {
    // The read put nothing in place: the composition on the canvas, its name and its
    // changed mark are the work the user had, and stay.
    window.MessageBox({.kind = 1,
                       .title = "Can't Open",
                       .text = composition_open_failure_text(file_name, reason),
                       .buttons = DLG_BIT_OK,
                       .width = 440,
                       .height = 300,
                       .owner_form = window.Form(),
                       .position = PLACE_CENTER});
  }
  // Runs after success, failure and cancel alike, so the status matches whichever document is now
  // current.
  window.UpdateFileNameStatus(true);
  return opened;
}

// ---- saving ----

bool SaveComposition(iComposeWindow* window) {
  // A document whose file has been deleted or moved since is treated as unnamed, and the user is
  // asked for a place.
  if (!gCaptureFileName.empty() && file_exists(gCaptureFileName))
    return saved_as(&window_or_default(window), gCaptureFileName);
  return SaveCompositionAs(window);
}

bool SaveCompositionAs(iComposeWindow* window) {
  iComposeWindow& ui = window_or_default(window);
  rCaptureCommons& commons = *gCaptureCommons;
  const bool named = !gCaptureFileName.empty() && file_exists(gCaptureFileName);
  const std::string chosen =
      ui.AskFileName({.save = true,
                      .title = "Save Screenshot Composition As ...",
                      .filter = std::string(cnCompositionFilter),
                      .folder = folder_or(commons.path_proj, compositions_folder()),
                      .proposed = named ? std::filesystem::path(gCaptureFileName).filename().string() : ""});
  // Giving up here returns false, which confirm_save_changes turns into stopping the action that
  // asked for the save.
  if (chosen.empty()) return false;
  const std::string folder = folder_of_file(chosen);
  if (folder != commons.path_proj) commons.path_proj = folder;
  // The window-less stand-in shows its failures too: the user asked for this save.
  return saved_as(&ui, with_composition_extension(chosen));
}

// With no window there is no progress box and no message, and the current document's name and
// changed mark are left alone, so this suits copies written on the side.
bool save_composition_file(const std::string& file_name) { return write_composition(nullptr, file_name).written; }

cBitmap* render_output_image() {
  // Declared before the lock so that it is destroyed after the lock is released, for the same
  // reason as the thumbnail's scene.
  TCaptureScene scene(nullptr, nullptr);
  std::lock_guard hold(gCaptureLock);
  // The scene ends with this call, so the bitmap passes to the caller, who has to own it as
  // write_composition does with its thumbnail; null means the render failed.
  return scene.RenderOutput(false, false) ? scene.OutputBitmap() : nullptr;
}

// ---- the "Reopen" list ----

const std::vector<std::string>& reopen_list() {
  // The function returns a reference, so the empty answer needs an object that lives on after the
  // call.
  static const std::vector<std::string> none;
  return gCaptureCommons && gCaptureCommons->MRU ? *gCaptureCommons->MRU : none;
}

void reopen_add(const std::string& file_name) {
  if (!gCaptureCommons || file_name.empty()) return;
  tStringList& list = gCaptureCommons->MRU;
  if (!list) list = std::make_unique<std::vector<std::string>>();
  // Removing the name first turns a repeat into a move to the front: A, B, C with C opened again
  // becomes C, A, B.
  std::erase(*list, file_name);
  list->insert(list->begin(), file_name);
  // Trimmed after the insertion, so it is the oldest name that falls off the end.
  if (list->size() > size_t(cnReopenCount)) list->resize(cnReopenCount);
}
