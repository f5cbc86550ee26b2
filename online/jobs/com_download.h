// Downloads of the help centre and the program update: documents into memory and files into
// place, every request and redirect over https with the server verified.
//
//   class cMyDownload : public cDownloadJob { void Run(TWorkerThread*) override; ... };
//   Run:  if (Download(address, target, {.min_bytes = 1500}) != DOWNLOAD_OK) raise_error(...);
//
// A reply counts only when it came whole with a final 2xx status: an error page is never
// taken for the file. A file's body goes straight into a temporary file beside its target,
// capped, and replaces the target only once the whole body is there and not shorter than
// the floor, so a failed or cancelled download keeps what the user had.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "controls/jobs/qln_worker.h"

class cHttpGet;

// Caps of a reply body: documents (update information, proxy, item lists) and files (items,
// previews, setup programs).
inline constexpr int64_t cnDocumentMaxBytes = int64_t(4) << 20;
inline constexpr int64_t cnFileMaxBytes = int64_t(512) << 20;

// A reply that counts: it came, and its final status is 2xx.
bool http_status_ok(int32_t status);

// What one download came to.
enum eDownloadOutcome : uint8_t {
  DOWNLOAD_OK = 0,
  DOWNLOAD_NOT_FOUND,       // no reply, a refused address or redirect, a status other than 2xx
  DOWNLOAD_TOO_SHORT,       // fewer bytes than the floor
  DOWNLOAD_TOO_LARGE,       // more than the cap
  DOWNLOAD_CREATE_FAILED,   // the target's folder or temporary file could not be made
  DOWNLOAD_WRITE_FAILED,    // a block or the final rename failed
  DOWNLOAD_STOPPED,         // the job was aborted
};

struct rDownloadOptions {
  int64_t min_bytes = 0;
  int64_t max_bytes = cnFileMaxBytes;
};

// The body of an https GET into bytes, capped at cnDocumentMaxBytes; false without a 2xx
// reply. For the checks that run without a job.
bool fetch_document(std::string_view address, std::string& bytes);

// A job that downloads: the running request stops when the job is aborted, and the
// heartbeat of each transfer gives a percentage and a message.
class cDownloadJob : public cWorker {
  ZEF_KIND(cDownloadJob, cWorker)

public:
  // Stops the running request (and every later one), records a user's cancel, then the
  // base abort.
  bool Abort(bool user_cancel) override;
  bool HasProgress() const override { return true; }
  int32_t GetProgress() const override { return mPercent.load(); }
  void GetProgressTitle(std::string& text) const override;

  bool UserCancelled() const { return mUserCancelled.load(); }

  // The job's transfers, on its thread: the file at the address at the address into target (made with its missing folders, for the owner
  // alone), through a temporary file; the counters start again at 0.
  eDownloadOutcome Download(std::string_view address, const std::string& target, const rDownloadOptions& options);
  // The document at the address into bytes, capped at cnDocumentMaxBytes; stoppable like
  // Download. DOWNLOAD_OK, NOT_FOUND, TOO_LARGE or STOPPED.
  eDownloadOutcome Fetch(std::string_view address, std::string& bytes);

protected:
  cDownloadJob() = default;

  // The heartbeat's message for the bytes so far and the announced size (above 0); called
  // on the job's thread when the percentage moves.
  virtual std::string ProgressMessage(int64_t received, int64_t size) = 0;
  void SetProgressTitle(std::string_view text);

private:
  // Runs the request on a fresh client that Abort can reach.
  template <class F>
  eDownloadOutcome WithClient(F&& request);
  void Heartbeat(int64_t announced);

  std::mutex mClientLock;
  cHttpGet* mClient = nullptr;  // the running request's, under mClientLock
  bool mStopAll = false;        // under mClientLock
  std::atomic<bool> mUserCancelled{false};
  std::atomic<int64_t> mReceived{0};
  int64_t mLastBeat = 0;  // the job's thread only
  std::atomic<int32_t> mPercent{0};
  mutable std::mutex mTitleLock;
  std::string mProgressTitle;
};
