/*
 * Runs a send from the account check to the log line, with what differs between channels reached
 * through the callbacks of rSendChannel. send_run goes through its stages in order and leaves with
 * false at the first that fails; only a job that ends in JOB_DONE gives true. The text helpers
 * build the mark-up for its boxes, quoting names, values and messages so that characters in them
 * are not taken as mark-up.
 */
#include "online/send/com_send_frame.h"

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_translate.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "online/jobs/com_output_jobs.h"
#include "online/send/com_send_log.h"

std::string send_markup_literal(std::string_view text) { return zodizero_literal(text); }

std::string send_failure_text(std::string_view failure, std::string_view reason) {
  return text_with_reason(send_markup_literal(failure), reason);
}

std::string send_progress_text(std::string_view first_line, std::string_view output_name,
                               const std::vector<std::pair<std::string, std::string>>& details) {
  std::string text = "~<ct=Green>" + send_markup_literal(first_line) + "~>~(p)";
  text += ui_text("Image: ") + "~<ct=Blue>" + send_markup_literal(output_send_name(output_name, cnOutputNotWritten)) +
          "~>";
  // With the pair "Server: " and "ftp.example.test" this adds one line, the label in the default
  // colour and the value in blue.
  for (const auto& [label, value] : details)
    text += "~(p)" + send_markup_literal(label) + "~<ct=Blue>" + send_markup_literal(value) + "~>";
  return text;
}

bool send_run(const rSendChannel& channel, const rSendCall& call) {
  if (channel.unset && channel.unset()) {
    if (channel.edit_accounts) channel.edit_accounts(call.owner_form);
    // Asked again because the account window may have been closed without filling in the settings;
    // a channel without that window ends here too.
    if (channel.unset()) return false;
  }
  if (!channel.send_window || !channel.send_window(call)) return false;

  // Made only after the send window has closed, so choices made there reach the job.
  std::shared_ptr<cWorkerImage> job = channel.make_job ? channel.make_job(call) : nullptr;
  if (!job) return false;
  message_box({.kind = 4,
               .title = ui_text("Wait please ..."),
               .image = channel.icon,
               .text = channel.progress_text ? channel.progress_text(call) : std::string(),
               .buttons = DLG_BIT_CANCEL,
               .width = channel.box_width,
               .height = channel.box_height,
               .owner_form = call.owner_form,
               .position = PLACE_CENTER,
               .default_result = 0,
               .chain = cButton::Create(DLG_CANCEL, ui_text("Cancel"), 0, nullptr),
               .job = job.get(),
               .taskbar = uint8_t(call.hide_application ? 1 : 0)});
  // A no-op once the job's thread has ended; after Escape it stops the job here.
  job->Abort(false);

  // Read only after Abort, since a job left running by Escape would otherwise still show an
  // unfinished state.
  const uint8_t state = job->State();
  if (state == JOB_DONE) {
    send_log_append(channel.kind, "OK", job->SendName(), true, channel.link ? channel.link(*job) : std::string());
    return true;
  }
  if (state != JOB_FAILED) return false;  // let go after the time-out: nothing to tell
  if (channel.cancel_policy == SEND_CANCEL_SILENT && job->UserCancelled()) return false;
  std::string failure;
  job->GetErrorText(errRunTime, failure);
  send_log_append(channel.kind, failure, job->SendName(), false, "");
  message_box({.kind = 1,
               .title = channel.failure_title,
               .text = send_failure_text(failure, job->Reason()),
               .buttons = DLG_BIT_OK,
               .width = 400,
               .height = 200,
               .owner_form = call.owner_form,
               .position = PLACE_CENTER,
               .taskbar = uint8_t(call.hide_application ? 1 : 0)});
  return false;
}
