/*
 * These functions carry out a thumbnail pane's item commands, with the questions and error reports
 * going through the caller's box callback. Removal picks the item to keep, asks, and hands a
 * worker to run_listed_job, which shows it under a progress box and reports its failure. Renaming
 * loops between name dialog and rename attempt until it succeeds, fails or is given up. Both
 * commands return the file to make current, or nullopt when the pane has nothing to update.
 */
#include "library/panels/com_listed_items.h"

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_worker.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_remove.h"
#include "tools/gradients/com_gradient_files.h"

namespace {

std::string rename_failure_text(std::string_view file, std::string_view name) {
  return "Cannot rename ~<ct=Green>" + library_markup_name(file) + "~> to ~<ct=Green>" + library_markup_name(name) +
         "~>~(p)Both files are kept as they were.";
}

}  // namespace

// The box only borrows the job through a pointer, so the caller must keep the worker alive until
// this returns. boxes.box must be set, since calling an empty std::function throws.
void run_listed_job(const rListedBoxes& boxes, cWorker& job, const std::string& text,
                    const std::string& failure_title) {
  boxes.box({.kind = 4,
             .title = "Wait please ...",
             .text = text,
             .buttons = DLG_BIT_CANCEL,
             .width = 390,
             .height = 200,
             .owner_form = boxes.owner,
             .position = 1,
             .job = &job});
  // The box may close before the job ends (Escape): it is stopped here.
  job.Abort(false);
  // The state is read after Abort, not when the box closes. A job in any state but JOB_FAILED
  // leaves this text empty and ends silently.
  std::string error;
  if (job.State() == JOB_FAILED) job.GetErrorText(errRunTime, error);
  // A cancelled job fails without a text: nothing to report.
  if (!error.empty())
    boxes.box({.kind = 1,
               .title = failure_title,
               .text = error,
               .buttons = DLG_BIT_OK,
               .width = 400,
               .height = 200,
               .owner_form = boxes.owner,
               .position = 1});
}

// Marks win over the current item: with 3 marked the result is an empty string, with none marked
// it is the current item's neighbour, and with neither marks nor a current item it is nullopt
// without a question.
std::optional<std::string> remove_listed_items(const rListedBoxes& boxes, TThumbControl& list,
                                               const rRemoveQuestion& question) {
  cThumbBrowser& browser = list.Browser();
  const int32_t marked = browser.SelectedCount();
  rThumbItem* current = list.Current();
  std::string keep;
  if (marked <= 0) {
    if (!current) return std::nullopt;
    // Chosen before the job runs, while the current item still has its place among its neighbours.
    keep = gradient_library_neighbour(browser);
  }
  // With marked items there may be no current one, so the caption falls back to an empty text.
  const int32_t answer = boxes.box({.kind = 3,
                                    .title = question.title(marked),
                                    .text = question.text(marked, current ? current->caption : ""),
                                    .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                    .width = question.width,
                                    .height = 210,
                                    .owner_form = boxes.owner,
                                    .position = 6,
                                    .default_result = DLG_RESULT_NO,
                                    .left = question.at.x(),
                                    .top = question.at.y()});
  if (answer != DLG_RESULT_YES) return std::nullopt;
  auto job = make_worker<cVLibRemove>(current, browser.Items());
  run_listed_job(boxes, *job, question.progress, "Remove Failure");
  // Returned even if the job failed or was cancelled, as some files may be gone by then and the
  // pane has to list again.
  return keep;
}

std::optional<std::string> rename_listed_file(const rListedBoxes& boxes, const tBrowseNameAsker& ask,
                                              const tBrowseRenamer& rename, const std::string& file,
                                              const std::string& shown_name, const QPoint& at) {
  // For "a/b/c.png" the folder is "a/b/" and the extension is taken from "c.png" alone, so a dot
  // in a folder name plays no part. Without a slash the folder is empty.
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  const std::string extension = string_extension(file.substr(folder.size()));
  // Kept outside the loop so that a repeated question starts from the name of the previous round
  // instead of the shown one.
  std::string name = shown_name;
  std::string new_file;
  for (;;) {
    if (!ask || !ask(folder, name, extension, at.x(), at.y())) return std::nullopt;
    // The own name, in any letter case, is no rename.
    if (!library_rename_enabled(shown_name, name) && library_name_acceptable(name)) return std::nullopt;
    // The first attempt forbids overwriting, so a taken name comes back as RENAME_ASK. An
    // unacceptable name also gets this far, because the test above ends the command only for an
    // acceptable one.
    eFileRename result = rename(file, name, false, new_file);
    if (result == RENAME_ASK) {
      // Another file holds the name: it is replaced only when the user says so.
      const int32_t answer = boxes.box({.kind = 3,
                                        .title = "Overwrite ?",
                                        .text = library_overwrite_text(trim(name)),
                                        .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                        .owner_form = boxes.owner,
                                        .position = 6,
                                        .default_result = DLG_RESULT_NO,
                                        .left = at.x(),
                                        .top = at.y()});
      // Declining the overwrite leads back to the name dialog; it does not end the command.
      if (answer != DLG_RESULT_YES) continue;
      result = rename(file, name, true, new_file);
    }
    if (result == RENAME_REFUSED) continue;
    if (result == RENAME_FAILED) {
      boxes.box({.kind = 1,
                 .title = "Rename Failure",
                 .text = rename_failure_text(file, trim(name)),
                 .buttons = DLG_BIT_OK,
                 .width = 400,
                 .height = 200,
                 .owner_form = boxes.owner,
                 .position = 1});
      return file;
    }
    return new_file;
  }
}

// With left 100 and width 50, x from 100 to 150 is inside, although QRect::right() is 149. The
// empty test is needed because a rectangle of zero size would otherwise still accept its own
// corner point.
bool canvas_drop_inside(const QRect& canvas, int32_t x, int32_t y) {
  // Bounds inclusive: the right and bottom edge pixels' outer side counts too.
  return !canvas.isEmpty() && x >= canvas.left() && x <= canvas.left() + canvas.width() && y >= canvas.top() &&
         y <= canvas.top() + canvas.height();
}
