// The frame every send runs in (FTP, e-mail, image hosting): the account check, the send
// window, the progress box over the channel's job, the log line and the failure box. A
// channel fills one rSendChannel and calls send_run with the caller's rSendCall:
//
//   rSendChannel ftp{.kind = SEND_FTP, .unset = ..., .edit_accounts = ..., .send_window = ...,
//                    .progress_text = ..., .make_job = ..., .link = ...,
//                    .failure_title = "FTP Upload Unsuccessful", .icon = "..\\social_ftp.png",
//                    .box_width = 450, .box_height = 160};
//   bool sent = send_run(ftp, {.owner_form = composer, .output_name = name, .bitmap = image});
//
// The steps, on the UI thread:
//  1. Settings unset: the account window, modally; still unset: false, nothing else.
//  2. The send window, modally; unless it closed with OK: false, nothing logged.
//  3. The job, made from the settings as they are now, runs under the progress box
//     ("Wait please ...", Cancel only), which closes by itself when the job ends. The box's
//     Cancel (and its window's close button) aborts the job as the user's cancel; Escape
//     closes the box and leaves the job, which the frame then stops, its end handled like
//     any other (a failure is told even where a cancel is silent).
//  4. Done: a log line "OK" with the channel's link, true. Failed: a log line with the
//     failure text and the error box with the channel's title, which shows the failure
//     text and below it the job's Reason (what the server or the connection said), false.
//     A job let go after the abort's time-out: false, no line, no box. With
//     SEND_CANCEL_SILENT (the hosting channel) a user's cancel logs and shows nothing.
// The log line names the file as the channel sent it (cWorkerImage::SendName).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;
class cBitmap;
class cWorkerImage;

// What the caller of a send gives.
struct rSendCall {
  QWidget* owner_form = nullptr;  // the composer window, or null without one
  std::string source_file{};      // a file that already holds the image, or empty
  std::string output_name{};      // the name the image is sent under (its last component)
  bool hide_application = false;  // the boxes give the program a taskbar entry
  bool skip = false;              // the send window's Cancel reads "Skip"
  cBitmap* bitmap = nullptr;      // the output image; stays the caller's
};

enum eSendCancelPolicy : uint8_t {
  SEND_CANCEL_REPORTED = 0,  // a user's cancel is a failure like another (FTP, e-mail)
  SEND_CANCEL_SILENT = 1,    // a user's cancel logs and shows nothing (image hosting)
};

// One channel of the frame.
struct rSendChannel {
  uint8_t kind = 0;  // eSendKind of its log lines
  // Its settings are not enough to send.
  std::function<bool()> unset{};
  // Opens its account window modally over the owner form (which may be null).
  std::function<void(QWidget* owner_form)> edit_accounts{};
  // Makes, runs and releases its send window; true when it closed with OK.
  std::function<bool(const rSendCall& call)> send_window{};
  // The progress box's text (send_progress_text).
  std::function<std::string(const rSendCall& call)> progress_text{};
  // The job from the settings as they are now; null when it cannot be made.
  std::function<std::shared_ptr<cWorkerImage>(const rSendCall& call)> make_job{};
  // The link a done job leaves in the log (empty for none).
  std::function<std::string(const cWorkerImage& job)> link{};
  std::string failure_title{};
  std::string icon{};  // the progress box's icon
  int32_t box_width = 0, box_height = 0;  // the progress box's client size
  eSendCancelPolicy cancel_policy = SEND_CANCEL_REPORTED;
};

// The send, steps 1 to 4 above; true when the job ended done.
bool send_run(const rSendChannel& channel, const rSendCall& call);

// The progress box's text: the first line in green, "Image: " and the last component of the
// output name in blue, then each detail's label and its value in blue, one per line. Texts
// are shown as written: none of them adds mark-up.
std::string send_progress_text(std::string_view first_line, std::string_view output_name,
                               const std::vector<std::pair<std::string, std::string>>& details);

// The text of a mark-up message that shows the text exactly (a quoted data sequence).
std::string send_markup_literal(std::string_view text);

// The failure box's text: the failure, then the reason on a line of its own (the failure
// alone without one), both shown exactly as written.
std::string send_failure_text(std::string_view failure, std::string_view reason);
