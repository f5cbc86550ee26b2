// E-mail of the output image: the plain routines of a send (recipients out of the typed To
// text, the server's address, the MIME message built by hand) and the job that composes
// the message and sends it over SMTP.
//
//   std::vector<std::string> to;
//   mail_recipients("\"Doe, J\" <j@x>, k@y", to);        // {"j@x", "k@y"}
//   auto job = make_worker<cWorkerMail>(bitmap, output_name, source_file, OUTPUT_PNG,
//                                       rMailJobTarget{.server = "mail.example.test", ...},
//                                       rMailJobMessage{.from = ..., .to = ..., .lines = &lines});
//   job->Start(true);  // under the progress box; Abort(true) stops the exchange
//
// The connection takes TLS (verified) unless the account allows plain SMTP; see
// platform/zef_platform_smtp.h. Failures are run-time errors (294) with the texts below;
// what the server or the connection said is the job's Reason ("SMTP: ...").
// Texts are in the program's 8-bit code page (Windows-1252).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "online/jobs/com_output_jobs.h"

class cSmtpSend;
struct rSmtpLimits;
struct rSmtpTarget;

inline constexpr std::string_view cnMailNoSourceFile = "Source image file not available for sending by EMail.";
inline constexpr std::string_view cnMailTerminated = "Terminated by User.";
// The largest image file sent as an attachment, and the words when one is larger.
inline constexpr int64_t cnMailMaxAttachment = int64_t(256) << 20;
inline constexpr std::string_view cnMailTooLarge =
    "The image file is too large to send by EMail: attachments are limited to 256 MiB.";
inline constexpr std::string_view cnMailSendFailed = "SMTP server sendmail failure.";

// The SMTP port used when the account's port is not, and the port of implicit TLS.
inline constexpr int32_t cnMailDefaultPort = 25;
inline constexpr int32_t cnMailImplicitTlsPort = 465;

// The comma-separated items of an address list; commas inside double quotes do not
// separate; each item trimmed of blanks and control characters at both ends.
std::vector<std::string> mail_list_items(std::string_view text);
// The address part of one item: what stands between the last "<" outside quotes and the
// next ">", else the whole item; trimmed.
std::string mail_address_part(std::string_view item);
// The RCPT TO list of the To text: each item's address part in order; an empty item is
// passed over once one address is in the list, but an empty first item, or an address
// that cannot stand in a RCPT command (blanks, control characters, brackets), fails: false.
bool mail_recipients(std::string_view to, std::vector<std::string>& addresses);

// The server address of the account: the server text, then ":" and the port only when the
// port is used.
std::string mail_server_address(std::string_view server, bool use_port, int32_t port);
// The address as host and port (after its last ":", else 25); implicit TLS on 465. False
// for a port that is no number in 1-65535 or an empty host.
bool mail_server_target(std::string_view address, rSmtpTarget& target);

// The MIME type of a file name's extension (ASCII case ignored); application/octet-stream
// for others.
std::string mail_content_type(std::string_view file_name);

// What a message holds.
struct rMailContent {
  std::string from{}, to{}, subject{};
  const std::vector<std::string>* lines = nullptr;  // the text part; none when null or empty
  std::string file_name{};     // the attachment's name; no attachment when empty
  std::string_view file_bytes{};
  int64_t date = 0;            // seconds since 1970, UTC
  int32_t utc_offset_min = 0;  // of the local time the Date header shows
  std::string unique{};        // letters and digits that make the boundary and Message-ID
};

// The whole message as CR LF lines: the headers Date, From, To, Subject, MIME-Version,
// Message-ID; multipart/mixed with the text part (quoted-printable, inline, us-ascii when
// every byte is below 128, else windows-1252) and the base64 attachment. A CR or LF typed
// into From, To or Subject never ends a header line; a subject (and a file name) with bytes
// above 127 is written as encoded words in windows-1252.
std::string mail_compose(const rMailContent& content);

// What the job is given of the account, copied when it is made.
struct rMailJobTarget {
  std::string server{};
  bool use_port = false;
  int32_t port = cnMailDefaultPort;
  std::string user{}, password{};
  bool allow_plain = false;  // plain SMTP when the server offers no STARTTLS
};

// What the job sends. The lines are the caller's, read in place while the job runs.
struct rMailJobMessage {
  std::string from{}, to{}, subject{};
  const std::vector<std::string>* lines = nullptr;
};

class cWorkerMail : public cWorkerImage {
  ZEF_KIND(cWorkerMail, cWorkerImage)

public:
  cWorkerMail(cBitmap* bitmap, std::string_view output_name, std::string_view source_file, uint8_t output_format,
              const rMailJobTarget& target, const rMailJobMessage& message);
  ~cWorkerMail() override;

  void Run(TWorkerThread* thread) override;
  // Stops the exchange in progress, then the job.
  bool Abort(bool user_cancel) override;

  // Time limits of the exchange (tests shorten them).
  void SetLimits(const rSmtpLimits& limits);

private:
  // Raises "Terminated by User." when a stop was asked.
  void CheckTerminated();

  rMailJobTarget mTarget;
  rMailJobMessage mMessage;
  std::unique_ptr<rSmtpLimits> mLimits;
  std::mutex mSendLock;
  cSmtpSend* mSend = nullptr;  // while Run holds one; under mSendLock
};
