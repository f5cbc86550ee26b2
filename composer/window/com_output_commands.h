// What the composer's output commands share without the window: the step list that
// "Save As Image" shows before it runs, the clipboard copy over the clipboard job, and the
// jobs the commands hand the image to, which tests replace with fakes.
//
//   rOutputSteps steps = save_as_image_steps(*gCaptureCommons, width, height);
//   options.text = steps.text;  options.height = steps.Height();
//
// UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;
class cBitmap;
class cWorker;
struct rCaptureCommons;
struct rMessageBoxOptions;

// The step list's mark-up and how many lines it holds (the numbered steps, and one more for
// the closing remark when it is shown).
struct rOutputSteps {
  std::string text;
  int32_t lines = 0;
  int32_t Height() const { return 270 + 30 * lines; }
};
// The steps "Save As Image" will take under the settings: resizing (df_resize of the current
// composition) to the output size, saving under out_fname, and the clipboard, show, clear
// and close steps that are on; the closing remark when one of clipboard, show or clear is
// listed. The file name is shown as written, whatever it holds.
rOutputSteps save_as_image_steps(const rCaptureCommons& commons, int32_t output_width, int32_t output_height);

// The jobs and boxes the output commands use; an empty member uses the program's own
// (the clipboard job, message_box).
struct rOutputJobs {
  // Makes the clipboard job for the image and the two names (the job uses neither name).
  std::function<std::shared_ptr<cWorker>(cBitmap* image, const std::string& name, const std::string& file)> clipboard;
  // The single sends: the Send To name and the image; true when sent.
  std::function<bool(QWidget* owner, const std::string& name, cBitmap* image)> ftp, email, twitter;
};
rOutputJobs& output_jobs();

// Runs the clipboard job on this thread. True when it ends done; a failed job shows
// "Copy to Clipboard Unsuccessful" with its error text through box (empty: message_box) and
// answers false.
bool copy_output_to_clipboard(const std::string& file, const std::string& name, cBitmap* image,
                              const std::function<int32_t(const rMessageBoxOptions&)>& box, QWidget* owner);

// The folder the "Save As Image" name lies in ("." for a name without one).
std::string output_folder_of(const std::string& file);
