// What the tests of the send log, the sending frame, the channels and the send windows share:
// a data folder of their own with the log's clock set (and, for tests against local servers,
// the test CA trusted and settings of their own), a fake output job, and a watch that answers
// message boxes as they show and remembers their titles.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "online/jobs/com_output_jobs.h"
#include "online/send/com_send_log.h"
#include "platform/zef_platform_curl.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_servers.h"

namespace send_test {

// A log the parser refuses: a structure that never ends.
inline constexpr const char* cnUnparsableLog = "~{log <kind=FTP>}\r\n~[log";

// A program installed portable in <tmp>/prog/: the data folder is <tmp>/prog/Data/; the
// log's clock stands still until a test moves it.
class SendFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "prog/Data");
    installs_settle(dir / "prog/Quellon-Pictavon");
    ASSERT_EQ(data_folder(), Data());
    SetClock(45000.5);
  }
  void TearDown() override {
    if (mOwnSettings) gCaptureCommons = mSavedSettings;
    if (mTrusting) curl_set_ca_bundle("");
    send_log_clock_set({});
    installs_settle("");
  }

  // One CA for the program's servers: making one costs a key.
  static const zef_test::TestCa& Ca() {
    static const zef_test::TestCa ca;
    return ca;
  }
  // Transfers trust Ca() alone until the test ends.
  void TrustCa() {
    ASSERT_TRUE(Ca().Ok());
    curl_set_ca_bundle(Ca().CaFile());
    mTrusting = true;
  }
  // gCaptureCommons is mSettings until the test ends.
  void UseOwnSettings() {
    if (!mOwnSettings) mSavedSettings = gCaptureCommons;
    mOwnSettings = true;
    gCaptureCommons = mSettings.get();
  }

  void SetClock(double now) {
    send_log_clock_set([now] { return now; });
  }
  std::string Data() const { return dir / "prog/Data/"; }
  std::string LogName() const { return Data() + "send.log"; }
  // The log after one send of "shot 1.png": none when message is null, else its one line of
  // the kind with the message and the link.
  void ExpectLoggedOnce(eSendKind kind, const char* message, const std::string& link) const {
    if (!message) {
      EXPECT_FALSE(std::filesystem::exists(LogName()));
      return;
    }
    cSendLog log;
    ASSERT_TRUE(log.Load(LogName()));
    ASSERT_EQ(log.Count(), 1);
    const rSendLogEntry& entry = log.Entries()[0];
    EXPECT_EQ(entry.kind, kind);
    EXPECT_EQ(entry.file_name, "shot 1.png");
    EXPECT_EQ(entry.message, message);
    EXPECT_EQ(entry.link, link);
  }

  zef_test::TempDir dir;
  std::unique_ptr<rCaptureCommons> mSettings = rCaptureCommons::Create();

private:
  bool mTrusting = false;
  bool mOwnSettings = false;
  rCaptureCommons* mSavedSettings = nullptr;
};

// How a fake job ends.
enum eFakeEnd : uint8_t {
  FAKE_DONE,         // at once, done
  FAKE_FAIL,         // at once, failed with the text
  FAKE_WAIT_STOP,    // when asked to stop: failed with "Terminated by User."
  FAKE_IGNORE_STOP,  // when released, whatever was asked before
};

class FakeJob : public cWorkerImage {
public:
  // A failing job gives the reason too ("FTP: <reason>"), when there is one.
  FakeJob(eFakeEnd end, std::string failure, std::shared_ptr<std::atomic<bool>> release, std::string reason = {})
      : cWorkerImage(nullptr, "/home/ann/shots/out.png", "", OUTPUT_PNG),
        mEnd(end),
        mFailure(std::move(failure)),
        mReason(std::move(reason)),
        mRelease(std::move(release)) {
    SetState(JOB_READY);
  }

  void Run(TWorkerThread*) override {
    RunGuarded([this] {
      switch (mEnd) {
        case FAKE_DONE: return;
        case FAKE_FAIL:
          LogReason("FTP", mReason);
          raise_error(errRunTime, mFailure);
        case FAKE_WAIT_STOP:
          while (!CheckStop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          raise_error(errRunTime, "Terminated by User.");
        case FAKE_IGNORE_STOP:
          while (!mRelease->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return;
      }
    });
  }

private:
  eFakeEnd mEnd;
  std::string mFailure;
  std::string mReason;
  std::shared_ptr<std::atomic<bool>> mRelease;
};

inline std::string caption_of(TFormDlg& box) { return box.Heading()->HeadingScene().caption_text; }

// While it lives, answers each message box once it shows: by the act given for its title;
// a box without one is left alone when it follows a job ("Wait please ..."), else closed
// with Cancel, so a box nobody expected never hangs a test.
class BoxWatch {
public:
  using tAct = std::function<void(TFormDlg&)>;

  explicit BoxWatch(std::map<std::string, tAct> acts = {}) : mActs(std::move(acts)) {
    mTimer = std::make_unique<QTimer>();
    mTimer->setInterval(5);
    QObject::connect(mTimer.get(), &QTimer::timeout, [this] { Poll(); });
    mTimer->start();
  }

  // The titles of the boxes shown, in order.
  std::vector<std::string> seen;

private:
  void Poll() {
    auto* box = dynamic_cast<TFormDlg*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == mLast) return;
    mLast = box;
    const std::string caption = caption_of(*box);
    seen.push_back(caption);
    const auto act = mActs.find(caption);
    if (act != mActs.end()) {
      if (act->second) act->second(*box);
    } else if (!box->ShowsJob()) {
      // A progress box closes with its job; its heading may already show the job's messages.
      box->reject();
    }
  }

  std::map<std::string, tAct> mActs;
  std::unique_ptr<QTimer> mTimer;
  QPointer<TFormDlg> mLast;
};

// A user at the windows: from Start to Stop, act is called with each modal window once it
// shows (once a window: the one it saw last is left alone), as a person answers it.
class ModalUser {
public:
  explicit ModalUser(std::function<void(QWidget*)> act) : mAct(std::move(act)) {
    mTimer.setInterval(5);
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == mLast) return;
      mLast = modal;
      mAct(modal);
    });
  }
  void Start() { mTimer.start(); }
  void Stop() { mTimer.stop(); }

private:
  std::function<void(QWidget*)> mAct;
  QTimer mTimer;
  QPointer<QWidget> mLast;
};

}  // namespace send_test
