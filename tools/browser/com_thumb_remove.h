// cVLibRemove: the background job that deletes library items, run by the caller under the
// message box with progress. The marked items go in list order; without marks the current
// item alone. The file names are taken when the job is made, so the list may change while
// it runs.
//
//   auto job = make_worker<cVLibRemove>(browser.Current(), browser.Items());
//   message_box({... .job = job.get() ...});
//   if (job->State() == JOB_FAILED) job->GetErrorText(errRunTime, text);
//
// Before each file the message becomes "Library Item: n of m" (thousands grouped) and the
// percentage round((n - 1) / (m / 100)). A file that cannot be deleted fails the job with
// "Failed to remove "name.ext"" (294); a cancel makes the next step fail with 294 and no
// text.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/jobs/qln_worker.h"

struct rThumbItem;
class cThumbList;

class cVLibRemove : public cWorker {
  ZEF_KIND(cVLibRemove, cWorker)

public:
  cVLibRemove(const rThumbItem* current, const cThumbList& items);

  void Run(TWorkerThread* thread) override;
  // With user_cancel the next step fails the job.
  bool Abort(bool user_cancel) override;
  bool HasProgress() const override { return true; }
  int32_t GetProgress() const override { return mProgress.load(); }

  const std::vector<std::string>& Files() const { return mFiles; }

private:
  void Remove();

  std::vector<std::string> mFiles;
  std::atomic<int32_t> mProgress{0};
  std::atomic<bool> mUserCancel{false};
};
