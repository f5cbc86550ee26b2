// The item commands of a thumbnail pane that lists files of a folder (the composer's browse
// and library panes, the tools designer's library and Browse panes): removing the marked
// items or the current one after a question, renaming the current one within its folder, and
// running a job of the listed items under the progress box. The questions quote every name
// as data (library_markup_name), so a name read from the disk adds no mark-up.
//
//   rListedBoxes boxes{.box = [&](const rMessageBoxOptions& o) { return window.Message(o); },
//                      .owner = &window};
//   if (auto keep = remove_listed_items(boxes, *thumbs, {library_delete_title, library_delete_text,
//                                                        350, at, "Removing Library Items ..."}))
//     list_again(*keep);
//
// UI thread only.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "library/model/com_library_rules.h"

class QWidget;
class TThumbControl;
class cWorker;
struct rMessageBoxOptions;

// Who shows the boxes: the pane's window (its message box), and the form they belong to.
struct rListedBoxes {
  std::function<int32_t(const rMessageBoxOptions&)> box;
  QWidget* owner = nullptr;
};

// The name dialog in rename mode: folder, name (in: the current one, out: the new one) and
// extension, placed at the screen point; false when cancelled.
using tBrowseNameAsker = std::function<bool(const std::string& folder, std::string& name, const std::string& extension,
                                            int32_t x, int32_t y)>;
// The rename itself (file_rename_within_folder); tests put a failing one in its place.
using tBrowseRenamer =
    std::function<eFileRename(std::string_view file, std::string_view new_name, bool overwrite, std::string& new_file)>;

// Runs a job of the listed items under the progress box ("Wait please ...", the text,
// "Cancel") and stops it; a failure the user did not cause by cancelling shows the job's
// message in the error box titled failure_title.
void run_listed_job(const rListedBoxes& boxes, cWorker& job, const std::string& text, const std::string& failure_title);

// The question before the listed items are removed: its title and text by the count of
// marked items (and the current item's display name), its width and screen place, and the
// progress text of the removal.
struct rRemoveQuestion {
  std::string (*title)(int32_t marked);
  std::string (*text)(int32_t marked, std::string_view current_name);
  int32_t width;
  QPoint at;
  std::string progress;
};
// Removes the marked items of the list, else its current one, once the user answered Yes
// (No is the default): the file to make current afterwards (the current one's neighbour;
// empty when items were marked); none when nothing was asked or the answer was No.
std::optional<std::string> remove_listed_items(const rListedBoxes& boxes, TThumbControl& list,
                                               const rRemoveQuestion& question);

// Renames a listed file within its folder: asks for the new name (the dialog at the screen
// point), never replaces another file unasked ("Overwrite ?" first, then one replacing
// rename), and reports a refused rename ("Rename Failure"). A name that differs from the
// shown one only in letter case changes nothing. The file current afterwards: the new one,
// or the old one after a failure; none when the user cancelled the name or nothing changed.
std::optional<std::string> rename_listed_file(const rListedBoxes& boxes, const tBrowseNameAsker& ask,
                                              const tBrowseRenamer& rename, const std::string& file,
                                              const std::string& shown_name, const QPoint& at);

// Whether a thumbnail dragged to the screen point is over the canvas's screen rectangle
// (bounds inclusive).
bool canvas_drop_inside(const QRect& canvas, int32_t x, int32_t y);
