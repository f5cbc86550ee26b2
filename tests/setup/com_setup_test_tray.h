// A stand-in for the running tray program in the setup's tests, the runtime folder its lock
// and socket lie in, and a view that records what the user was shown while it was asked to
// close.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/zef_platform_instance.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"
#include "tests/support/zef_test_env.h"

namespace setup_test {

// XDG_RUNTIME_DIR at a folder of the test's own (0700), so the instance lock and socket
// meet no other copy.
inline void own_runtime_folder(zef_test::ScopedEnv& env, const std::string& folder) {
  std::filesystem::create_directories(folder);
  chmod(folder.c_str(), 0700);
  env.Set("XDG_RUNTIME_DIR", folder);
}

// What a view was asked to show, in order.
class cRecordingView : public iShutdownView {
public:
  void WaitShow(std::string_view message) override { events.push_back("wait:" + std::string(message)); }
  void WaitHide() override { events.push_back("hide"); }
  void ExitFirst(std::string_view word) override { events.push_back("exit first:" + std::string(word)); }
  std::vector<std::string> events;
};

// A stand-in for the running tray program on a thread of its own, as the program holds its
// lock and listens on its socket: it may hold the lock, listen, and quit on the close request.
class cTestTray {
public:
  struct rBehaviour {
    bool lock = true;
    bool listen = true;
    bool quits = true;  // on 1123: lets the lock go and ends
  };

  explicit cTestTray(rBehaviour behaviour) : mBehaviour(behaviour) {
    mThread.reset(QThread::create([this] { Run(); }));
    mThread->start();
    while (!mReady.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~cTestTray() {
    mStop = true;
    mThread->wait();
  }
  // Waits until the request was handled (or 5 s passed).
  void AwaitRequest() const {
    for (int i = 0; i < 5000 && mReceived.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 5000 && mBehaviour.quits && !mQuit.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int32_t Received() const { return mReceived.load(); }

private:
  void Run() {
    const std::string folder = instance_folder();
    cInstanceLock lock;
    if (mBehaviour.lock) lock.Acquire(folder, cnApplicationProgramName);
    QEventLoop loop;
    cInstanceMessages messages;
    if (mBehaviour.listen)
      messages.Listen(folder, cnApplicationProgramName, [&](uint32_t message) {
        if (message != cnAppCloseMessage) return;
        ++mReceived;
        if (!mBehaviour.quits) return;
        lock.Release();
        mQuit = true;
        loop.quit();
      });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (mStop.load()) loop.quit();
    });
    poll.start(5);
    mReady = true;
    if (!mQuit.load()) loop.exec();
  }

  rBehaviour mBehaviour;
  std::unique_ptr<QThread> mThread;
  std::atomic<bool> mReady{false}, mStop{false}, mQuit{false};
  std::atomic<int32_t> mReceived{0};
};

}  // namespace setup_test
