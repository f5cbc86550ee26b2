/*
 * Composes the numbered step lists shown before an image is saved or shared, and hands the
 * finished image to the clipboard job or to a send routine. Both list builders start from a fixed
 * head that leaves a list open, append steps through add_step, and end with add_closing_steps,
 * which closes that list. The line count travels with the text so that the dialog's height can
 * follow it. The jobs are looked up in the one shared output_jobs record at each call, so a
 * replacement set there takes effect on the next send or copy.
 */
#include "composer/commands/com_output_commands.h"

#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_worker.h"
#include "framework/core/zef_base_codes.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "online/jobs/com_output_jobs.h"
#include "online/send/form_send_ftp.h"
#include "online/send/form_send_hosting.h"
#include "online/send/form_send_mail.h"

namespace {

// The head ends by opening the ~[tags] list the steps go into. The matching end comes from
// add_closing_steps, so text built on this head is incomplete until that has run.
constexpr const char* cnSaveStepsHead =
    "You are going to Save ~<ct=blue>Final Output Image~> As Bitmap File.~(p) ~{text <fs:pt=\"-2\">}~<ct=green>"
    "Depending on the configuration of options on the Save As Image panel, following actions will be performed as "
    "a part of this operation:~>~(p) ~[tags]";
constexpr const char* cnSendStepsHead =
    "You are going to Share ~<ct=blue>Final Output Image~> by Sending it out.~(p) ~{text <fs:pt=\"-2\">}~<ct=green>"
    "Depending on the configuration of options on the Send To panel, following actions will be performed as a part "
    "of this operation:~>~(p) ~[tags]";
constexpr const char* cnStepsRemark =
    "~<ct=green>Some of above mentioned steps can be issued also individually by choosing appropriate function from "
    "top toolbar.~>~(p) ";

// Appends the next numbered step.
void add_step(rOutputSteps& steps, const std::string& text) {
  ++steps.lines;
  // The step text must begin with "]~}", which ends the bracketed number and the tag group opened
  // here; the second step starts as "~{tag}[2]~}".
  steps.text += "~{tag}[" + std::to_string(steps.lines) + text;
}

// The text as quoted data, so that no character of it reads as mark-up, one quoted part per
// blank-separated word so that a long name still wraps at its blanks.
std::string quoted_words(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (true) {
    // For "my new.png" the blank at 2 gives the part "my", and the next pass takes the rest, since
    // a count of npos reaches to the end. Two blanks in a row give an empty quoted part between
    // them, so the spacing stays as written.
    const size_t blank = text.find(' ', start);
    out += "~(" + zodizero_quoted(text.substr(start, blank == std::string::npos ? blank : blank - start)) + ")";
    if (blank == std::string::npos) return out;
    out += ' ';
    start = blank + 1;
  }
}

// The clipboard, show, clear and close steps both lists end with, the list's end, and the
// closing remark when asked for.
void add_closing_steps(rOutputSteps& steps, bool clipboard, bool show, bool clear, bool close, bool remark) {
  if (clipboard) add_step(steps, "]~}Copy Output Image to Clipboard.~(p) ");
  if (show) add_step(steps, "]~}Show Output Image with system associated image viewer.~(p)");
  if (clear) add_step(steps, "]~}Clear whole Capture Scene. ~(p) ");
  if (close) add_step(steps, "]~}Close Image Composer window. ~(p) ");
  steps.text += "~]~)";
  // Closing the window does not bring the remark by itself; a caller with another reason for it
  // passes remark.
  if (remark || clipboard || show || clear) {
    steps.text += cnStepsRemark;
    // The remark has no number but takes room, so it counts as a line for Height.
    ++steps.lines;
  }
}

}  // namespace

rOutputSteps save_as_image_steps(const rCaptureCommons& commons, int32_t output_width, int32_t output_height) {
  rOutputSteps steps{cnSaveStepsHead};
  if (commons.composition && commons.composition->df_resize)
    add_step(steps, "]~}Resize Output Image to " + std::to_string(output_width) + " x " +
                        std::to_string(output_height) + " pixels.~(p)");
  add_step(steps, "]~}Save Output Image to \"" + quoted_words(commons.out_fname) + "\".~(p)");
  add_closing_steps(steps, commons.df_clipcp, commons.df_doshow, commons.nw_afoutp, commons.cl_afoutp, false);
  return steps;
}

bool send_to_all_has_target(const rCaptureCommons& commons) {
  return commons.df_ftpuse || commons.df_bymail || commons.tw_sendto;
}

rOutputSteps send_to_all_steps(const rCaptureCommons& commons) {
  rOutputSteps steps{cnSendStepsHead};
  const auto quoted = [](const std::string& text) { return "\"" + quoted_words(text) + "\""; };
  add_step(steps, "]~}Use following Filename: " + quoted(commons.sendto.last_name) + ".~(p)");
  if (commons.to_alsoto) add_step(steps, "]~}Save a copy of image to folder " + quoted(commons.to_pathto) + ".~(p) ");
  if (commons.df_ftpuse) add_step(steps, "]~}Upload Output Image to FTP Server " + quoted(commons.up_server) + ".~(p) ");
  if (commons.df_bymail) add_step(steps, "]~}Send Output Image by EMail from " + quoted(commons.mail_from) + ".~(p)");
  if (commons.tw_sendto)
    add_step(steps, "]~}Send Output Image to Twitter Account " + quoted(commons.tw_usernm) + ".~(p) ");
  add_closing_steps(steps, commons.to_clipcp, commons.to_showbm, commons.to_nwcomp, commons.to_clcomp,
                    commons.df_ftpuse || commons.df_bymail || commons.tw_sendto);
  return steps;
}

// A replacement send job takes over all the ways; without one, a way that is neither FTP nor
// e-mail goes to Twitter.
bool send_output(uint8_t way, const rSendCall& call) {
  if (output_jobs().send) return output_jobs().send(way, call);
  switch (way) {
    case OUTPUT_SEND_FTP: return send_by_ftp(call);
    case OUTPUT_SEND_EMAIL: return send_by_email(call);
    default: return send_to_twitter(call);
  }
}

// One record for the whole program, made at the first call; what is set in it stays until it is
// set again.
rOutputJobs& output_jobs() {
  static rOutputJobs jobs;
  return jobs;
}

bool copy_output_to_clipboard(const std::string& file, const std::string& name, cBitmap* image,
                              const std::function<int32_t(const rMessageBoxOptions&)>& box, QWidget* owner) {
  std::shared_ptr<cWorker> job = output_jobs().clipboard ? output_jobs().clipboard(image, name, file)
                                                         : make_worker<cWorkerClip>(image, name, file);
  // Without a job the answer is false and no message is shown.
  if (!job) return false;
  job->Start(false);
  if (job->State() == JOB_DONE) return true;
  std::string text;
  job->GetErrorText(errRunTime, text);
  // The error text is already copied out, so this reference to the job can go before the message
  // box opens.
  job.reset();
  rMessageBoxOptions options{.kind = 1,
                             .title = "Copy to Clipboard Unsuccessful",
                             .text = text,
                             .buttons = DLG_BIT_OK,
                             .width = 400,
                             .height = 200,
                             .owner_form = owner};
  if (box)
    box(options);
  else
    message_box(options);
  return false;
}

std::string output_folder_of(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/home/a.png" gives "/home", while "/a.png" must keep its slash, as cutting at position 0
  // would leave an empty name.
  return slash == 0 ? "/" : file.substr(0, slash);
}
