// FTP upload of the output image: the job that logs in, checks the folder for a file of
// the same name (unless overwriting), and stores the image; and the split of the server
// text into host and folders.
//
//   auto job = make_worker<cWorkerFTP>(bitmap, output_name, source_file, OUTPUT_PNG,
//                                      rFtpJobTarget{.server = "ftp.example.test/shots", ...});
//   job->Start(true);  // under the progress box; Abort(true) stops the transfer
//
// The connection takes TLS (verified) unless the account allows plain FTP; see
// platform/zef_platform_ftp.h. Failures are run-time errors (294) with the texts below.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "online/jobs/com_output_jobs.h"

class cFtpSession;
struct rFtpLimits;

inline constexpr std::string_view cnFtpNoSourceFile = "Source image file not available for FTP upload.";
inline constexpr std::string_view cnFtpLoginFailed = "Failed to Login to FTP.";
inline constexpr std::string_view cnFtpTerminated = "Terminated by User.";
inline constexpr std::string_view cnFtpListFailed = "FTP LIST command failed.";
inline constexpr std::string_view cnFtpFileExists = "File already exists on FTP server.";
inline constexpr std::string_view cnFtpUploadFailed = "Failed to upload file(s) to FTP.";

// The server text "[scheme://]host[/folder/...][/]" as host and folders ("/" and "\" both
// separate; empty folders dropped; the scheme passed over).
struct rFtpServerText {
  std::string host;
  std::vector<std::string> folders;
};
rFtpServerText ftp_server_split(std::string_view server_text);

// What the job is given of the settings, copied when it is made.
struct rFtpJobTarget {
  std::string server{};  // the server text
  int32_t port = 21;
  std::string user{}, password{};
  bool allow_plain = false;  // plain FTP when the server offers no TLS
  bool overwrite = false;    // replace a file of the same name; no listing then
};

class cWorkerFTP : public cWorkerImage {
  ZEF_KIND(cWorkerFTP, cWorkerImage)

public:
  cWorkerFTP(cBitmap* bitmap, std::string_view output_name, std::string_view source_file, uint8_t output_format,
             const rFtpJobTarget& target);
  ~cWorkerFTP() override;

  void Run(TWorkerThread* thread) override;
  // Stops the session's transfer in progress, then the job.
  bool Abort(bool user_cancel) override;

  // Time limits of the sessions this job opens (tests shorten them).
  void SetLimits(const rFtpLimits& limits);

private:
  // Raises "Terminated by User." when a stop was asked.
  void CheckTerminated();

  rFtpJobTarget mTarget;
  std::unique_ptr<rFtpLimits> mLimits;
  std::mutex mSessionLock;
  cFtpSession* mSession = nullptr;  // while Run holds one; under mSessionLock
};
