#include "controls/jobs/qln_worker.h"

#include <chrono>
#include <thread>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_lists.h"

namespace {

// The job whose Run this thread is running: that thread must not wait for itself, and only
// it stops at the suspend gate.
thread_local cWorker* tCurrentJob = nullptr;

}  // namespace

// ---- TWorkerThread ----

void TWorkerThread::RequestStop() { mJob->RequestStop(); }

void TWorkerThread::Execute() {
  cWorker* job = mJob.get();
  tCurrentJob = job;
  // Run keeps its failures to itself; one that escapes all the same must not end the
  // program from a thread.
  try {
    job->Run(this);
  } catch (const std::exception& e) {
    job->LogFailure(e);
    job->SetState(JOB_FAILED);
  } catch (...) {
    job->SetState(JOB_FAILED);
  }
  job->ThreadEnded(this);
  tCurrentJob = nullptr;
}

// ---- cWorker ----

cWorker::cWorker() = default;

cWorker::~cWorker() = default;

void cWorker::Run(TWorkerThread*) {}

bool cWorker::Start(bool threaded) {
  {
    std::lock_guard lock(mLogLock);
    ClearLog();
  }
  if (threaded && weak_from_this().expired()) {
    try {
      raise_contract_error(errPreCondition, "{job not shared}");
    } catch (const std::exception& e) {
      LogFailure(e);
    }
    return false;
  }
  uint8_t ready = JOB_READY;
  if (!mState.compare_exchange_strong(ready, JOB_RUNNING)) return false;
  if (threaded) return StartThread();
  try {
    Run(nullptr);
  } catch (const std::exception& e) {
    LogFailure(e);
    SetState(JOB_FAILED);
  }
  return State() == JOB_DONE;
}

bool cWorker::StartThread() {
  if (mThread.load()) return true;
  auto thread = std::make_unique<TWorkerThread>(shared_from_this());
  TWorkerThread* attached = thread.get();
  {
    std::lock_guard gate(mGateLock);
    mStopRequested.store(false);
    mRunning.store(true);
    mThread.store(attached);
  }
  try {
    // The thread owns its TWorkerThread, which holds the job: both live until it returns.
    std::thread([thread = std::move(thread)] { thread->Execute(); }).detach();
  } catch (const std::exception& e) {
    {
      std::lock_guard gate(mGateLock);
      mThread.store(nullptr);
      mRunning.store(false);
    }
    LogFailure(e);
    SetState(JOB_FAILED);
    return false;
  }
  return true;
}

bool cWorker::Abort(bool) {
  StopThread(cnAbortWaitMs, true);
  return true;
}

void cWorker::StopThread(int32_t wait_ms, bool kill) {
  if (!mThread.load()) return;
  // A suspended job could not see the request: the gate opens first, while the thread is
  // surely still there (once stopped, it may end before a later Resume finds it).
  Resume();
  RequestStop();
  if (tCurrentJob == this) return;  // the job's own thread cannot wait for itself
  {
    std::unique_lock gate(mGateLock);
    if (mEnded.wait_for(gate, std::chrono::milliseconds(wait_ms), [this] { return mThread.load() == nullptr; }))
      return;  // it ended and has called OnFinish itself
  }
  std::lock_guard lock(mCallbackLock);
  if (!mThread.load()) return;  // it ended while this thread took the lock
  mLetGo.store(true);
  {
    std::lock_guard gate(mGateLock);
    mThread.store(nullptr);
  }
  mEnded.notify_all();
  if (!kill) return;
  mState.store(JOB_KILLED);
  if (mOnFinish) {
    try {
      mOnFinish(this);
    } catch (...) {
    }
  }
}

void cWorker::RequestStop() {
  {
    std::lock_guard gate(mGateLock);
    mStopRequested.store(true);
  }
  mGate.notify_all();
}

void cWorker::ThreadEnded(TWorkerThread* thread) {
  std::lock_guard lock(mCallbackLock);
  if (mLetGo.load()) return;  // the job has forgotten this thread and called OnFinish itself
  if (mOnFinish) {
    try {
      mOnFinish(thread);
    } catch (...) {
    }
  }
  {
    std::lock_guard gate(mGateLock);
    mThread.store(nullptr);
  }
  mEnded.notify_all();
}

void cWorker::Suspend() {
  if (!mThread.load()) return;
  std::lock_guard gate(mGateLock);
  mRunning.store(false);
}

void cWorker::Resume() {
  if (!mThread.load()) return;
  {
    std::lock_guard gate(mGateLock);
    mRunning.store(true);
  }
  mGate.notify_all();
}

bool cWorker::CheckStop() {
  if (tCurrentJob == this) {
    std::unique_lock gate(mGateLock);
    mGate.wait(gate, [this] { return mRunning.load() || mStopRequested.load() || !mThread.load(); });
  }
  return mStopRequested.load();
}

void cWorker::GetMessage(std::string& text) const {
  std::lock_guard lock(mMessageLock);
  text = mMessage;
}

void cWorker::SetMessage(std::string_view text) {
  {
    std::lock_guard lock(mMessageLock);
    mMessage.assign(text);
  }
  std::lock_guard lock(mCallbackLock);
  if (!mLetGo.load() && mOnMessage) mOnMessage(this);
}

void cWorker::GetErrorText(int32_t code, std::string& text) const {
  text.clear();
  std::lock_guard lock(mLogLock);
  cExceptionLog* log = Log();
  if (!log) return;
  cArrayIterator records(log);
  for (void* item = records.First(); item; item = records.Next()) {
    const auto* record = static_cast<const rExceptionLog*>(item);
    if (code == 0 || record->code == code) {
      text.assign(record->Message());
      return;
    }
  }
}

void cWorker::SetOnMessage(tNotifyEvent handler) {
  std::lock_guard lock(mCallbackLock);
  mOnMessage = std::move(handler);
}

void cWorker::SetOnFinish(tNotifyEvent handler) {
  std::lock_guard lock(mCallbackLock);
  mOnFinish = std::move(handler);
}

void cWorker::FailUnstarted(std::string_view text) {
  const uint8_t state = State();
  if (state != JOB_NEW && state != JOB_READY) return;
  try {
    raise_error(errRunTime, text);
  } catch (const std::exception& e) {
    LogFailure(e);
  }
  SetState(JOB_FAILED);
}

void cWorker::SetState(uint8_t state) {
  std::lock_guard lock(mCallbackLock);
  if (!mLetGo.load()) mState.store(state);
}

void cWorker::LogFailure(const std::exception& failure) {
  if (mLetGo.load()) return;
  std::lock_guard lock(mLogLock);
  log_exception(&failure, this);
}
