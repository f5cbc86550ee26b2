#include "controls/jobs/qln_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A gate a test opens once.
class Latch {
public:
  // Notifies under the lock, so a waiter that returns (and may free the latch) does so only
  // after this call is done with it.
  void Open() {
    std::lock_guard lock(mLock);
    mOpen = true;
    mChanged.notify_all();
  }
  bool Wait(int32_t ms) {
    std::unique_lock lock(mLock);
    return mChanged.wait_for(lock, milliseconds(ms), [this] { return mOpen; });
  }

private:
  std::mutex mLock;
  std::condition_variable mChanged;
  bool mOpen = false;
};

enum class eWork {
  Succeed,     // JOB_DONE at once
  Fail,        // raises 294 "Cannot do it."
  WaitLatch,   // waits for the test's latch, then JOB_DONE
  Cooperate,   // loops on CheckStop, counting passes, and ends JOB_DONE at the stop
  IgnoreStop,  // waits for the latch whatever is asked, then sets a message and JOB_DONE
};

// What a job leaves behind for the test. A job may go after the test has dropped it, on
// its thread: the trace waits for that before it goes itself.
struct Trace {
  ~Trace() {
    release.Open();
    EXPECT_TRUE(destroyed.Wait(10000)) << "a job outlived its test";
  }

  Latch release;          // lets WaitLatch and IgnoreStop go on
  Latch destroyed;        // the job's destructor ran
  Latch returned;         // Run has returned
  std::atomic<int32_t> passes{0};
  std::atomic<int32_t> finishes{0};
  std::atomic<int32_t> messages{0};
  std::atomic<const cBase*> finish_sender{nullptr};
  std::atomic<bool> finish_saw_thread{false};
  std::atomic<bool> destroyed_on_main{false};
};

class TestJob : public cWorker {
public:
  TestJob(Trace& trace, eWork work, bool ready = true) : mTrace(trace), mWork(work), mMain(std::this_thread::get_id()) {
    if (ready) SetState(JOB_READY);
    SetOnFinish([&trace](cBase* sender) {
      trace.finish_sender.store(sender);
      trace.finish_saw_thread.store(dynamic_cast<TWorkerThread*>(sender) != nullptr);
      ++trace.finishes;
    });
    SetOnMessage([&trace](cBase*) { ++trace.messages; });
  }
  ~TestJob() override {
    mTrace.destroyed_on_main.store(std::this_thread::get_id() == mMain);
    mTrace.destroyed.Open();
  }

  void Run(TWorkerThread*) override {
    RunGuarded([this] {
      switch (mWork) {
        case eWork::Succeed: break;
        case eWork::Fail: raise_error(errRunTime, "Cannot do it."); break;
        case eWork::WaitLatch: mTrace.release.Wait(10000); break;
        case eWork::Cooperate:
          while (!CheckStop()) {
            ++mTrace.passes;
            std::this_thread::sleep_for(milliseconds(1));
          }
          break;
        case eWork::IgnoreStop:
          mTrace.release.Wait(60000);
          SetMessage("still here");
          break;
      }
    });
    mTrace.returned.Open();
  }

private:
  Trace& mTrace;
  eWork mWork;
  std::thread::id mMain;
};

// Waits until the job's state leaves JOB_RUNNING.
bool wait_ended(const cWorker& job, int32_t ms = 10000) {
  const auto end = Clock::now() + milliseconds(ms);
  while (job.State() == JOB_RUNNING || job.ThreadAttached()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

TEST(Worker, StartAnswersAndEndStates) {
  struct Case {
    const char* name;
    eWork work;
    bool ready;
    bool threaded;
    bool started;
    uint8_t state;
  };
  const Case cases[] = {
      {"threaded, succeeds", eWork::Succeed, true, true, true, JOB_DONE},
      {"threaded, fails", eWork::Fail, true, true, true, JOB_FAILED},
      {"here, succeeds", eWork::Succeed, true, false, true, JOB_DONE},
      {"here, fails", eWork::Fail, true, false, false, JOB_FAILED},
      {"set-up failed, threaded", eWork::Succeed, false, true, false, JOB_NEW},
      {"set-up failed, here", eWork::Succeed, false, false, false, JOB_NEW},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Trace trace;
    {
      auto job = make_worker<TestJob>(trace, row.work, row.ready);
      EXPECT_EQ(job->Start(row.threaded), row.started);
      ASSERT_TRUE(wait_ended(*job));
      EXPECT_EQ(job->State(), row.state);
      std::string text;
      job->GetErrorText(errRunTime, text);
      EXPECT_EQ(text, row.state == JOB_FAILED ? "Cannot do it." : "");
      // A second start is refused and keeps the state (it empties the log all the same).
      EXPECT_FALSE(job->Start(row.threaded));
      EXPECT_FALSE(job->Start(!row.threaded));
      EXPECT_EQ(job->State(), row.state);
      // Abort after the end keeps done or failed.
      EXPECT_TRUE(job->Abort(false));
      EXPECT_EQ(job->State(), row.state);
      // OnFinish comes from the thread, once, and only for a threaded run.
      const bool ran_threaded = row.threaded && row.started;
      EXPECT_EQ(trace.finishes.load(), ran_threaded ? 1 : 0);
      EXPECT_EQ(trace.finish_saw_thread.load(), ran_threaded);
      EXPECT_EQ(job->Log() ? job->Log()->Count() : 0, 0);
    }
    EXPECT_TRUE(trace.destroyed.Wait(5000));
  }
}

TEST(Worker, ThreadedStartAnswersAtOnce) {
  Trace trace;
  auto job = make_worker<TestJob>(trace, eWork::WaitLatch);
  EXPECT_TRUE(job->Start(true));
  // Run is still waiting: the answer came before the work.
  EXPECT_EQ(job->State(), JOB_RUNNING);
  EXPECT_TRUE(job->ThreadAttached());
  EXPECT_TRUE(job->IsRunning());
  EXPECT_FALSE(job->Start(true));  // refused while running, state kept
  EXPECT_EQ(job->State(), JOB_RUNNING);
  trace.release.Open();
  ASSERT_TRUE(wait_ended(*job));
  EXPECT_EQ(job->State(), JOB_DONE);
  EXPECT_FALSE(job->ThreadAttached());
}

TEST(Worker, ThreadedStartNeedsSharedOwnership) {
  Trace trace;
  {
    TestJob job(trace, eWork::Succeed);
    EXPECT_FALSE(job.Start(true));
    EXPECT_EQ(job.State(), JOB_READY);
    EXPECT_EQ(job.LastErrorCode(), errPreCondition);
    // The log is emptied by every start; run here, the job still works.
    EXPECT_TRUE(job.Start(false));
    EXPECT_EQ(job.LastErrorCode(), 0);
  }
}

TEST(Worker, AbortStopsACooperatingJob) {
  Trace trace;
  auto job = make_worker<TestJob>(trace, eWork::Cooperate);
  ASSERT_TRUE(job->Start(true));
  while (trace.passes.load() < 3) std::this_thread::sleep_for(milliseconds(1));
  const auto start = Clock::now();
  EXPECT_TRUE(job->Abort(false));
  EXPECT_LT(Clock::now() - start, milliseconds(cWorker::cnAbortWaitMs));
  EXPECT_EQ(job->State(), JOB_DONE);
  EXPECT_TRUE(job->StopRequested());
  EXPECT_EQ(trace.finishes.load(), 1);
  EXPECT_TRUE(trace.finish_saw_thread.load());
}

TEST(Worker, AbortResumesASuspendedJob) {
  Trace trace;
  auto job = make_worker<TestJob>(trace, eWork::Cooperate);
  ASSERT_TRUE(job->Start(true));
  while (trace.passes.load() < 3) std::this_thread::sleep_for(milliseconds(1));
  job->Suspend();
  EXPECT_FALSE(job->IsRunning());
  std::this_thread::sleep_for(milliseconds(50));
  const int32_t parked = trace.passes.load();
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(trace.passes.load(), parked);  // held at the gate
  EXPECT_EQ(job->State(), JOB_RUNNING);

  const auto start = Clock::now();
  EXPECT_TRUE(job->Abort(false));
  // Resumed first, it saw the stop and ended by itself: not let go.
  EXPECT_LT(Clock::now() - start, milliseconds(cWorker::cnAbortWaitMs));
  EXPECT_TRUE(job->IsRunning());
  EXPECT_EQ(job->State(), JOB_DONE);
  EXPECT_TRUE(trace.finish_saw_thread.load());
}

TEST(Worker, SuspendAndResumeOpenTheGateAgain) {
  Trace trace;
  auto job = make_worker<TestJob>(trace, eWork::Cooperate);
  ASSERT_TRUE(job->Start(true));
  job->Suspend();
  std::this_thread::sleep_for(milliseconds(30));
  const int32_t parked = trace.passes.load();
  job->Resume();
  EXPECT_TRUE(job->IsRunning());
  const auto end = Clock::now() + milliseconds(5000);
  while (trace.passes.load() <= parked + 2 && Clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_GT(trace.passes.load(), parked + 2);
  job->Abort(false);
  EXPECT_EQ(job->State(), JOB_DONE);
}

TEST(Worker, AJobThatIgnoresTheStopIsLetGo) {
  Trace trace;
  {
    auto job = make_worker<TestJob>(trace, eWork::IgnoreStop);
    ASSERT_TRUE(job->Start(true));
    const auto start = Clock::now();
    EXPECT_TRUE(job->Abort(false));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(cWorker::cnAbortWaitMs));
    EXPECT_EQ(job->State(), JOB_KILLED);
    EXPECT_FALSE(job->ThreadAttached());
    // OnFinish came from the aborting thread, with the job.
    EXPECT_EQ(trace.finishes.load(), 1);
    EXPECT_EQ(trace.finish_sender.load(), job.get());
    // Nothing more to stop: a second abort answers at once.
    const auto again = Clock::now();
    EXPECT_TRUE(job->Abort(false));
    EXPECT_LT(Clock::now() - again, milliseconds(500));
  }
  // The test has dropped the job; the thread still holds it.
  EXPECT_FALSE(trace.destroyed.Wait(0));
  trace.release.Open();
  // Run comes back, sets a message and JOB_DONE, ends: no callback, and the job goes with
  // the thread's hold, on that thread.
  ASSERT_TRUE(trace.destroyed.Wait(10000));
  EXPECT_TRUE(trace.returned.Wait(0));
  EXPECT_EQ(trace.finishes.load(), 1);
  EXPECT_EQ(trace.messages.load(), 0);
  EXPECT_FALSE(trace.destroyed_on_main.load());
}

TEST(Worker, TheStateStaysKilledWhenTheThreadReturns) {
  Trace trace;
  auto job = make_worker<TestJob>(trace, eWork::IgnoreStop);
  ASSERT_TRUE(job->Start(true));
  job->Abort(false);
  ASSERT_EQ(job->State(), JOB_KILLED);
  trace.release.Open();
  ASSERT_TRUE(trace.returned.Wait(10000));
  std::this_thread::sleep_for(milliseconds(20));  // past the thread's last step
  EXPECT_EQ(job->State(), JOB_KILLED);
  EXPECT_EQ(trace.messages.load(), 0);
  std::string message;
  job->GetMessage(message);
  EXPECT_EQ(message, "still here");  // its own data, no callback
  EXPECT_EQ(trace.finishes.load(), 1);
}

TEST(Worker, DroppingARunningJobStopsOrLetsGoItsThread) {
  {
    // A job that stops when asked ends within the wait, with its own OnFinish.
    Trace trace;
    {
      auto job = make_worker<TestJob>(trace, eWork::Cooperate);
      ASSERT_TRUE(job->Start(true));
      while (trace.passes.load() < 3) std::this_thread::sleep_for(milliseconds(1));
      job->Suspend();  // the release opens the gate as Abort does
    }
    ASSERT_TRUE(trace.destroyed.Wait(5000));
    EXPECT_EQ(trace.finishes.load(), 1);
    EXPECT_TRUE(trace.finish_saw_thread.load());
  }
  {
    // One that ignores it is let go after the shorter wait, with no OnFinish.
    Trace trace;
    const auto start = Clock::now();
    {
      auto job = make_worker<TestJob>(trace, eWork::IgnoreStop);
      ASSERT_TRUE(job->Start(true));
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(cWorker::cnReleaseWaitMs));
    EXPECT_LT(waited, milliseconds(cWorker::cnAbortWaitMs));
    EXPECT_FALSE(trace.destroyed.Wait(0));
    trace.release.Open();
    ASSERT_TRUE(trace.destroyed.Wait(10000));
    EXPECT_EQ(trace.finishes.load(), 0);
    EXPECT_EQ(trace.messages.load(), 0);
  }
}

TEST(Worker, MessagesReachOnMessageOnTheJobsThread) {
  struct MessageJob : cWorker {
    MessageJob() { SetState(JOB_READY); }
    void Run(TWorkerThread* thread) override {
      RunGuarded([&] {
        mThreaded = thread != nullptr;
        SetMessage("File Block: 1 of 2");
        SetMessage("File Block: 2 of 2");
      });
    }
    bool mThreaded = false;
  };
  auto job = make_worker<MessageJob>();
  std::vector<std::string> seen;
  std::vector<bool> on_main;
  const auto main = std::this_thread::get_id();
  job->SetOnMessage([&](cBase* sender) {
    std::string text;
    static_cast<cWorker*>(sender)->GetMessage(text);
    seen.push_back(text);
    on_main.push_back(std::this_thread::get_id() == main);
  });
  ASSERT_TRUE(job->Start(true));
  ASSERT_TRUE(wait_ended(*job));
  EXPECT_TRUE(job->mThreaded);
  EXPECT_EQ(seen, (std::vector<std::string>{"File Block: 1 of 2", "File Block: 2 of 2"}));
  EXPECT_EQ(on_main, (std::vector<bool>{false, false}));
  std::string text;
  job->GetMessage(text);
  EXPECT_EQ(text, "File Block: 2 of 2");
}

TEST(Worker, ErrorTextTakesTheFirstRecordOfTheCode) {
  struct FailingJob : cWorker {
    explicit FailingJob(int failures) : mFailures(failures) { SetState(JOB_READY); }
    void Run(TWorkerThread*) override {
      const char* texts[] = {"{sz<0}", "First user text.", "Second user text."};
      const int32_t codes[] = {errPreCondition, errRunTime, errRunTime};
      for (int i = 0; i < mFailures; ++i) {
        try {
          raise_error(codes[i], texts[i]);
        } catch (const std::exception& e) {
          LogFailure(e);
        }
      }
      SetState(mFailures ? JOB_FAILED : JOB_DONE);
    }
    int mFailures;
  };
  struct Case {
    int failures;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {3, errRunTime, "First user text."},
      {3, 0, "{sz<0}"},
      {3, errProgressBreak, ""},
      {1, errRunTime, ""},
      {1, 0, "{sz<0}"},
      {0, errRunTime, ""},  // no log at all
      {0, 0, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::to_string(row.failures) + " failures, code " + std::to_string(row.code));
    FailingJob job(row.failures);
    job.Start(false);
    EXPECT_EQ(job.Log() != nullptr, row.failures > 0);
    std::string text = "stale";
    job.GetErrorText(row.code, text);
    EXPECT_EQ(text, row.text);
  }
}

}  // namespace
