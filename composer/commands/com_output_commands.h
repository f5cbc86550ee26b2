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

#include "online/send/com_send_frame.h"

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

// The steps "Send To All" will take: the Send To name, the local copy, FTP (to up_server),
// e-mail (from mail_from), Twitter (tw_usernm), then the clipboard, show, clear and close
// steps of the Send To panel; the closing remark when one of the sends, clipboard, show or
// clear is listed.
rOutputSteps send_to_all_steps(const rCaptureCommons& commons);
// Whether "Send To All" has a target: FTP, e-mail or Twitter on.
bool send_to_all_has_target(const rCaptureCommons& commons);

// The ways an image is sent, in the order "Send To All" serves them.
enum eOutputSend : uint8_t { OUTPUT_SEND_FTP = 0, OUTPUT_SEND_EMAIL = 1, OUTPUT_SEND_TWITTER = 2 };

// The jobs the output commands use; an empty member uses the program's own (the clipboard
// job, the send windows).
struct rOutputJobs {
  // Makes the clipboard job for the image and the two names (the job uses neither name).
  std::function<std::shared_ptr<cWorker>(cBitmap* image, const std::string& name, const std::string& file)> clipboard;
  // Sends the call's image the way; true when sent.
  std::function<bool(uint8_t way, const rSendCall& call)> send;
};
rOutputJobs& output_jobs();

// Sends through output_jobs().send, else the send window of the way; each way reports its
// own failure.
bool send_output(uint8_t way, const rSendCall& call);

// Runs the clipboard job on this thread. True when it ends done; a failed job shows
// "Copy to Clipboard Unsuccessful" with its error text through box (empty: message_box) and
// answers false.
bool copy_output_to_clipboard(const std::string& file, const std::string& name, cBitmap* image,
                              const std::function<int32_t(const rMessageBoxOptions&)>& box, QWidget* owner);

// The folder the "Save As Image" name lies in ("." for a name without one).
std::string output_folder_of(const std::string& file);
