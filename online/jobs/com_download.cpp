/*
 * Runs https transfers on a job's thread while another thread may abort them. Each transfer builds
 * its own client and lends it to the job through WithClient, so that Abort can stop a request that
 * is under way. One lock covers the client pointer and the stop flag. Received bytes go into an
 * atomic counter, from which the heartbeat derives the percentage and the message. Nothing here
 * clears the stop flag, so once a job is aborted its later transfers come back as stopped.
 */
#include "online/jobs/com_download.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_http.h"

namespace {

// Every download: https only, to the address and through every redirect. A large file on a
// slow line may take its time (an hour); a document, two minutes.
rHttpLimits download_limits(int64_t max_bytes) {
  rHttpLimits limits;
  limits.max_body = max_bytes;
  limits.https_only = true;
  // The cap decides the time limit: a cap of exactly 4 MiB still counts as a document and gets
  // 120,000 ms, while the default file cap of 512 MiB gets 3,600,000 ms.
  limits.total_ms = max_bytes > cnDocumentMaxBytes ? 3600 * 1000 : 120 * 1000;
  return limits;
}

// Ok from the client still needs the status check: an error page that arrives whole with status
// 404 ends as DOWNLOAD_NOT_FOUND.
eDownloadOutcome reply_outcome(eHttpResult result, const cHttpGet& client) {
  switch (result) {
    case eHttpResult::Ok: return http_status_ok(client.Status()) ? DOWNLOAD_OK : DOWNLOAD_NOT_FOUND;
    case eHttpResult::Stopped: return DOWNLOAD_STOPPED;
    case eHttpResult::TooLarge: return DOWNLOAD_TOO_LARGE;
    case eHttpResult::WriteFailed: return DOWNLOAD_WRITE_FAILED;
    case eHttpResult::Failed:
    case eHttpResult::Refused:
    case eHttpResult::TimedOut: return DOWNLOAD_NOT_FOUND;
  }
  return DOWNLOAD_NOT_FOUND;
}

// The folder part of a file name, with its "/".
std::string folder_of(const std::string& file) {
  // "a/b.zip" gives "a/". A name without a slash gives an empty folder, which Download refuses.
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

bool http_status_ok(int32_t status) { return status >= 200 && status <= 299; }

bool fetch_document(std::string_view address, std::string& bytes) {
  bytes.clear();
  cHttpGet client(download_limits(cnDocumentMaxBytes));
  std::vector<uint8_t> body;
  if (reply_outcome(client.Get(address, body), client) != DOWNLOAD_OK) return false;
  bytes.assign(body.begin(), body.end());
  return true;
}

bool cDownloadJob::Abort(bool user_cancel) {
  // The cancel is on record before the stopped request reports back.
  if (user_cancel) mUserCancelled.store(true);
  {
    std::lock_guard lock(mClientLock);
    mStopAll = true;
    if (mClient) mClient->Stop();
  }
  return cWorker::Abort(false);
}

void cDownloadJob::GetProgressTitle(std::string& text) const {
  std::lock_guard lock(mTitleLock);
  text = mProgressTitle;
}

void cDownloadJob::SetProgressTitle(std::string_view text) {
  std::lock_guard lock(mTitleLock);
  mProgressTitle.assign(text);
}

template <class F>
eDownloadOutcome cDownloadJob::WithClient(F&& request) {
  // The counters belong to one transfer; without the reset, a job's second file would start with
  // the bytes of its first.
  mReceived.store(0);
  mLastBeat = 0;
  mPercent.store(0);
  {
    std::lock_guard lock(mClientLock);
    // Leaves before the request runs, so a stopped job neither connects nor creates a folder or
    // temporary file.
    if (mStopAll) return DOWNLOAD_STOPPED;
  }
  const eDownloadOutcome outcome = std::forward<F>(request)([&](cHttpGet& running) {
    std::lock_guard lock(mClientLock);
    mClient = &running;
    // An abort can fall between the check above and this point, when Abort finds no client to
    // stop. The flag it left behind stops the client here, before its request starts.
    if (mStopAll) running.Stop();
  });
  std::lock_guard lock(mClientLock);
  mClient = nullptr;
  return outcome;
}

void cDownloadJob::Heartbeat(int64_t announced) {
  const int64_t received = mReceived.load();
  // Without an announced size there is nothing to divide by, and without new bytes the same
  // message would only be repeated.
  if (announced <= 0 || received == mLastBeat) return;
  mLastBeat = received;
  // 300 bytes of 1200 give 300 / 12 = 25. The clamp matters when more bytes arrive than were
  // announced.
  const double percent = double(received) / (double(announced) / 100.0);
  mPercent.store(int32_t(std::nearbyint(std::clamp(percent, 0.0, 100.0))));
  SetMessage(ProgressMessage(received, announced));
}

eDownloadOutcome cDownloadJob::Download(std::string_view address, const std::string& target,
                                        const rDownloadOptions& options) {
  return WithClient([&](auto&& attach) {
    cHttpGet client(download_limits(options.max_bytes));
    attach(client);
    const std::string folder = folder_of(target);
    if (folder.empty() || (!dir_exists(folder) && !dir_create(folder, cnDirRecursive | cnDirPrivate))) return DOWNLOAD_CREATE_FAILED;
    rFile file;
    file_init(file);
    // The temporary file is made before the request, so a folder that cannot be written fails
    // without any network traffic.
    if (!file_create_temporary(file, target, {.mode = 0600, .follow_link = false})) return DOWNLOAD_CREATE_FAILED;
    rHttpHooks hooks;
    hooks.bytes_read = [this](int64_t bytes) { mReceived.fetch_add(bytes); };
    hooks.heartbeat = [this](int64_t announced) { Heartbeat(announced); };
    eDownloadOutcome outcome = reply_outcome(client.GetToFile(address, file, hooks), client);
    // The floor applies only to a good reply, so an earlier failure keeps its own outcome. With a
    // floor of 1500, 1499 bytes are too short and 1500 pass.
    if (outcome == DOWNLOAD_OK && mReceived.load() < options.min_bytes) outcome = DOWNLOAD_TOO_SHORT;
    if (outcome != DOWNLOAD_OK) {
      file_close(file);  // drops the temporary file: the target stays as it was
      return outcome;
    }
    return file_commit_temporary(file) ? DOWNLOAD_OK : DOWNLOAD_WRITE_FAILED;
  });
}

eDownloadOutcome cDownloadJob::Fetch(std::string_view address, std::string& bytes) {
  bytes.clear();
  return WithClient([&](auto&& attach) {
    cHttpGet client(download_limits(cnDocumentMaxBytes));
    attach(client);
    std::vector<uint8_t> body;
    // No hooks are passed here, so the percentage stays at 0 during a fetch.
    const eDownloadOutcome outcome = reply_outcome(client.Get(address, body), client);
    if (outcome == DOWNLOAD_OK) bytes.assign(body.begin(), body.end());
    return outcome;
  });
}
