// The base of the jobs that work through numbered blocks (the composer's document save and
// load, the tools library copy of both editors): one progress routine for all of them, the
// percentage the progress box shows, and the user's cancel.
//
//   class cMyJob : public cBlockJob {
//     cMyJob() : cBlockJob("File Block: ") { SetState(JOB_READY); }
//     void Run(TWorkerThread*) override { RunGuarded([&] { ... if (!Progress(n, count)) stop(); ... }); }
//   };
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/jobs/qln_worker.h"

class cBlockJob : public cWorker {
  ZEF_KIND(cBlockJob, cWorker)

public:
  explicit cBlockJob(std::string_view caption) : mCaption(caption) {}

  // With user_cancel the cancel is remembered first; then the base's abort.
  bool Abort(bool user_cancel) override;
  bool HasProgress() const override { return true; }
  int32_t GetProgress() const override { return mPercent.load(); }
  bool UserCancelled() const { return mUserCancel.load(); }

  // False once the user cancelled or a stop was asked for. Otherwise, for a count above 0
  // and a block other than the last reported, the percentage and the message (the caption,
  // then "n of m") follow the block; true.
  bool Progress(int32_t block, int32_t count);

protected:
  // Before a run: nothing reported yet.
  void ResetProgress();

private:
  std::string mCaption;
  int32_t mLastBlock = 0;  // the job's thread alone
  std::atomic<int32_t> mPercent{0};
  std::atomic<bool> mUserCancel{false};
};
