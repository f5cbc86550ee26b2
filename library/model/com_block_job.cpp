/*
 * Publishes a block job's percentage and message as its blocks go by, and turns a cancel or stop
 * request into a false answer.
 */
#include "library/model/com_block_job.h"

#include "controls/jobs/qln_block_progress.h"

bool cBlockJob::Abort(bool user_cancel) {
  if (user_cancel) mUserCancel = true;
  return cWorker::Abort(user_cancel);
}

bool cBlockJob::Progress(int32_t block, int32_t count) {
  if (mUserCancel.load() || StopRequested()) return false;
  int32_t percent = 0;
  std::string message;
  if (block_progress(mCaption, block, count, mLastBlock, percent, message)) {
    mPercent = percent;
    SetMessage(message);
  }
  return true;
}

// mUserCancel stays set, so Progress still answers false after a user's cancel.
void cBlockJob::ResetProgress() {
  mLastBlock = 0;
  mPercent = 0;
}
