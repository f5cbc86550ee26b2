// Background jobs: saving, loading, copying, uploads and update checks. A job derives from
// cWorker, puts its work into Run and may report a status message, a percentage and a second
// progress line. It runs once, on a worker thread of its own or in the caller's thread.
//
//   auto job = make_worker<cSaveSomething>(arguments);   // JOB_READY when its set-up worked
//   job->SetOnMessage([](cBase* job) { ... });            // before Start
//   job->Start(true);                                     // threaded: true at once
//   ... the host watches State() until it is no longer JOB_RUNNING, or cancels ...
//   job->Abort(false);                                    // returns at once when the thread ended
//   if (job->State() == JOB_FAILED) job->GetErrorText(errRunTime, text);
//   job.reset();
//
// Run's contract: on success set JOB_DONE as the last step; on failure record the exception
// in the job's log and set JOB_FAILED; nothing leaves Run. RunGuarded does exactly that
// around a body; a job that records a failure and goes on calls LogFailure. Both write the
// log under the job's lock, which GetErrorText takes too (never log_exception on a job from
// its thread). A failure the user should read is raised with errRunTime (294) and the
// user's text as its message, so GetErrorText(errRunTime) finds it.
//
// Threads are never terminated. Run calls CheckStop wherever it can stop: it answers
// whether a stop was requested, and holds the job there while it is suspended. A thread
// that does not end within 2000 ms of Abort is let go: the job becomes JOB_KILLED, forgets
// the thread and calls OnFinish itself, and when that thread comes back it reaches no
// callback and changes no state. Jobs are held with shared ownership (make_worker): the
// thread holds the job, so nothing it touches is freed under it. Dropping the last of the
// creator's references while a thread is attached requests a stop and waits up to 1000 ms
// before letting the thread go the same way, without JOB_KILLED or OnFinish.
//
// Callbacks run with the job's callback lock held (OnMessage on the job's thread, OnFinish on
// the job's thread at a normal end or on the aborting thread): they must return promptly and
// must not wait for the thread that aborts the job.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "controls/jobs/qln_notify.h"
#include "framework/core/zef_base_error.h"

// The job states; subclasses and callers store and compare them as numbers.
enum eWorkerState : uint8_t {
  JOB_NEW = 0,      // constructed, not yet usable
  JOB_READY = 1,    // may be started (set by the subclass constructor when its set-up worked)
  JOB_RUNNING = 2,  // started
  JOB_DONE = 3,     // finished successfully
  JOB_FAILED = 4,   // ended with an error recorded in the log
  JOB_KILLED = 5,   // its thread did not stop in time and was let go
};

class cWorker;

// The worker thread of one threaded run; the argument of Run when threaded and the Sender
// of OnFinish at a normal end.
class TWorkerThread : public cBase {
  ZEF_KIND(TWorkerThread, cBase)

public:
  explicit TWorkerThread(std::shared_ptr<cWorker> job) : mJob(std::move(job)) {}
  cWorker* Job() const { return mJob.get(); }
  // Sets the job's stop flag, which Run reads through CheckStop.
  void RequestStop();
  // The thread's work: Run, then OnFinish with this thread as Sender, then the job forgets
  // the thread; a thread the job has let go does only Run.
  void Execute();

private:
  std::shared_ptr<cWorker> mJob;
};

class cWorker : public cException, public std::enable_shared_from_this<cWorker> {
  ZEF_KIND(cWorker, cException)

public:
  static constexpr int32_t cnAbortWaitMs = 2000;
  static constexpr int32_t cnReleaseWaitMs = 1000;

  // JOB_NEW, no callbacks, no thread, no message, no log.
  cWorker();
  // A thread holds its job, so none is attached here.
  ~cWorker() override;

  // The work; thread is the worker thread, or null when run in the caller's thread. Empty
  // in the base.
  virtual void Run(TWorkerThread* thread);
  // Empties the log; then, on a JOB_READY job only, JOB_RUNNING and: threaded, starts the
  // thread and answers true; else runs Run here and answers whether it ended JOB_DONE (no
  // OnFinish). Any other state answers false and changes nothing. A threaded start needs a
  // job held by a shared_ptr (make_worker): without one the answer is false, with 279.
  virtual bool Start(bool threaded);
  // Stops the thread (KillThread) and answers true. A subclass with a cancel flag sets it
  // when user_cancel is true, then calls this.
  virtual bool Abort(bool user_cancel);
  // Close and open the gate at CheckStop; nothing without an attached thread.
  virtual void Suspend();
  virtual void Resume();
  // The attached thread is not suspended.
  virtual bool IsRunning() const { return mRunning.load(); }
  virtual void GetMessage(std::string& text) const;
  virtual bool HasProgress() const { return false; }
  // 0 to 100.
  virtual int32_t GetProgress() const { return 0; }
  virtual void GetProgressTitle(std::string& text) const { text.clear(); }

  // Stores the message, then calls OnMessage with the job on the calling thread.
  void SetMessage(std::string_view text);
  // The message of the first log record of the code (0: of the first record); empty
  // without one.
  void GetErrorText(int32_t code, std::string& text) const;

  // For a host whose Start was refused: records the text as a run-time error (294) and
  // marks the job JOB_FAILED, so the caller's failure path shows why instead of waiting for
  // an end that never comes. Leaves a running or ended job alone.
  void FailUnstarted(std::string_view text);

  uint8_t State() const { return mState.load(); }
  bool ThreadAttached() const { return mThread.load() != nullptr; }
  void SetOnMessage(tNotifyEvent handler);
  void SetOnFinish(tNotifyEvent handler);

  // Where Run can stop: waits while the job is suspended, then answers whether a stop was
  // requested.
  bool CheckStop();
  bool StopRequested() const { return mStopRequested.load(); }

protected:
  // Subclass constructors set JOB_READY; Run sets JOB_DONE or JOB_FAILED. Refused once the
  // job has let its thread go.
  void SetState(uint8_t state);
  // Appends the exception to the log.
  void LogFailure(const std::exception& failure);
  // Run's contract around body: JOB_DONE after it, or the exception in the log and
  // JOB_FAILED.
  template <class F>
  void RunGuarded(F&& body) {
    try {
      std::forward<F>(body)();
      SetState(JOB_DONE);
    } catch (const std::exception& e) {
      LogFailure(e);
      SetState(JOB_FAILED);
    }
  }

private:
  friend class TWorkerThread;
  template <class T, class... A>
  friend std::shared_ptr<T> make_worker(A&&... arguments);

  bool StartThread();
  // Resume, stop request, then up to wait_ms for the thread; when it has not ended, the
  // thread is let go; kill then makes the job JOB_KILLED and calls OnFinish.
  void StopThread(int32_t wait_ms, bool kill);
  void RequestStop();
  // At the end of Execute, on the job's thread.
  void ThreadEnded(TWorkerThread* thread);

  // The job's thread and the flags, read and written across threads.
  std::atomic<TWorkerThread*> mThread{nullptr};  // not owned: the thread's own
  std::atomic<bool> mRunning{false};
  std::atomic<bool> mStopRequested{false};
  std::atomic<uint8_t> mState{JOB_NEW};
  // Set when the job lets its thread go: that thread then reaches no callback.
  std::atomic<bool> mLetGo{false};

  // Callbacks, and the let-go decision, under one lock: once the job has let its thread go,
  // no callback of that thread is running or will start.
  mutable std::recursive_mutex mCallbackLock;
  tNotifyEvent mOnFinish;
  tNotifyEvent mOnMessage;

  mutable std::mutex mMessageLock;
  std::string mMessage;
  // The log is written by the job's thread and read by others.
  mutable std::mutex mLogLock;

  // The suspend gate, and the end of the thread.
  mutable std::mutex mGateLock;
  std::condition_variable mGate;
  std::condition_variable mEnded;
};

// Makes a job held with shared ownership. When the last reference the creator made goes
// while a thread is still attached, the thread is asked to stop and waited for up to
// 1000 ms, then let go; the job itself lives until its thread lets go of it too.
template <class T, class... A>
std::shared_ptr<T> make_worker(A&&... arguments) {
  std::shared_ptr<T> job = std::make_shared<T>(std::forward<A>(arguments)...);
  return std::shared_ptr<T>(job.get(), [job](T*) mutable {
    job->StopThread(cWorker::cnReleaseWaitMs, false);
    job.reset();
  });
}
