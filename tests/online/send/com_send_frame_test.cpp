/*
 * Runs whole sends through send_run on a channel built from lambdas, so the test decides whether
 * the settings are set, whether the send window agrees and how the job ends. A BoxWatch, set up
 * before the send, answers the boxes by their title and records which were shown. Afterwards the
 * tests compare the returned result, the log file and the titles of the boxes. Two further tests
 * check the mark-up strings of send_failure_text and send_progress_text without running a send.
 */
#include "online/send/com_send_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_info.h"
#include "online/send/com_send_log.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_file.h"

namespace {

using send_test::BoxWatch;
using send_test::FakeJob;

// A channel whose every step the test sees and steers.
struct rFakeChannel {
  bool unset = false;
  bool accounts_fill = false;  // the account window leaves the settings set
  bool send_ok = true;
  send_test::eFakeEnd end = send_test::FAKE_DONE;
  std::string failure{};
  std::string reason{};
  eSendCancelPolicy policy = SEND_CANCEL_REPORTED;

  int accounts_opened = 0;
  int windows_opened = 0;
  // Shared ownership lets a job that send_run has let go hold the flag beyond this struct's life.
  std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);

  // The lambdas keep a pointer to this struct, so it must stay in place and outlive the send. What
  // they read is looked up when a callback runs, whereas policy is copied when Channel() is
  // called, so a later change to it does not reach that channel.
  rSendChannel Channel() {
    return {.kind = SEND_FTP,
            .unset = [this] { return unset; },
            .edit_accounts =
                [this](QWidget*) {
                  ++accounts_opened;
                  // Without accounts_fill the settings stay unset after the window closes, which
                  // is how a user who leaves the window without filling it in is played.
                  if (accounts_fill) unset = false;
                },
            .send_window =
                [this](const rSendCall& call) {
                  ++windows_opened;
                  // The window gets the full path as given to send_run, while the log lines below
                  // hold just the file name, out.png.
                  EXPECT_EQ(call.output_name, "/home/ann/shots/out.png");
                  return send_ok;
                },
            .progress_text = [](const rSendCall& call) { return send_progress_text("Uploading", call.output_name, {}); },
            .make_job = [this](const rSendCall&) { return make_worker<FakeJob>(end, failure, release, reason); },
            .link = [](const cWorkerImage& job) { return "ftp://host/" + job.SendName(); },
            .failure_title = "Upload Unsuccessful",
            .icon = "..\\social_ftp.png",
            .box_width = 420,
            .box_height = 150,
            .cancel_policy = policy};
  }
};

class SendFrame : public send_test::SendFolder {
protected:
  bool Send(rFakeChannel& fake) { return send_run(fake.Channel(), {.output_name = "/home/ann/shots/out.png"}); }
  // Cases that expect no log line compare this text with an empty string.
  std::string Log() { return zef_test::read_file(LogName()); }
};

// The boxes shown but the progress box, which a job that ends at once may close before
// the watch sees it.
std::vector<std::string> boxes_after_progress(const BoxWatch& watch) {
  std::vector<std::string> boxes;
  // The order of the remaining titles is kept, so callers compare the sequence as well as the
  // titles.
  for (const std::string& title : watch.seen)
    if (title != "Wait please ...") boxes.push_back(title);
  return boxes;
}

const BoxWatch::tAct cnPressOK = [](TFormDlg& box) { box.Button(DLG_OK)->click(); };
const BoxWatch::tAct cnPressCancel = [](TFormDlg& box) { box.Button(DLG_CANCEL)->click(); };
// sendEvent hands the key straight to the box before it returns, so the box needs no keyboard
// focus and the event can live on the stack.
const BoxWatch::tAct cnEscape = [](TFormDlg& box) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&box, &key);
};
const BoxWatch::tAct cnCloseButton = [](TFormDlg& box) { box.close(); };

TEST_F(SendFrame, UnsetSettingsOpenTheAccountWindowFirst) {
  struct rCase {
    const char* what;
    bool fill;
    bool result;
    int windows;
  };
  const rCase cases[] = {
      {"still unset: nothing more", false, false, 0},
      {"filled: the send goes on", true, true, 1},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is set up once per test, not per case, so a log left by one case would spoil the
    // existence check of the next.
    std::filesystem::remove(LogName());
    rFakeChannel fake{.unset = true, .accounts_fill = c.fill};
    BoxWatch watch;
    EXPECT_EQ(Send(fake), c.result);
    EXPECT_EQ(fake.accounts_opened, 1);
    EXPECT_EQ(fake.windows_opened, c.windows);
    // The fake job ends as done by default, so a log file must appear exactly when the send got as
    // far as the job.
    EXPECT_EQ(std::filesystem::exists(LogName()), c.result);
    // A send that goes on may show its progress box or finish too fast for it to be seen, so the
    // empty list is demanded just for the case that stops early.
    if (!c.result) {
      EXPECT_TRUE(watch.seen.empty());
    }
  }
}

// The job would end as done and leave a log line if it were started, so the absent file shows that
// the refusal in the send window came before any job.
TEST_F(SendFrame, ACancelledSendWindowSendsAndLogsNothing) {
  rFakeChannel fake{.send_ok = false};
  BoxWatch watch;
  EXPECT_FALSE(Send(fake));
  EXPECT_EQ(fake.accounts_opened, 0);
  EXPECT_FALSE(std::filesystem::exists(LogName()));
  EXPECT_TRUE(watch.seen.empty());
}

TEST_F(SendFrame, EachEndOfTheJobIsLoggedAndShownAsItShouldBe) {
  const std::string ok_line =
      "~{log <date=\"0000000010F9E540\";kind=FTP;sfnm=\"out.png\";rmsg=\"OK\";link=\"ftp://host/out.png\";isok=yes>}\r\n";
  // Every case gives the fake the failure text about the refused login, yet a stopped job must log
  // this text instead. The link stays empty because nothing was stored.
  const std::string cancel_line =
      "~{log <date=\"0000000010F9E540\";kind=FTP;sfnm=\"out.png\";rmsg=\"Terminated by User.\";link=\"\";isok=no>}\r\n";
  struct rCase {
    const char* what;
    send_test::eFakeEnd end;
    eSendCancelPolicy policy;
    // Null where the job ends by itself; the waiting jobs need an act here, since they run until
    // they are stopped.
    BoxWatch::tAct on_progress;  // what the user does with the progress box
    bool result;
    std::string log;
    std::vector<std::string> boxes;
  };
  // A quote inside a logged value is doubled: Login "ann" refused is written as Login ""ann""
  // refused, so the quote that ends rmsg stays recognisable.
  const rCase cases[] = {
      {"done: OK and the link", send_test::FAKE_DONE, SEND_CANCEL_REPORTED, nullptr, true, ok_line, {}},
      {"failed: the text and the box", send_test::FAKE_FAIL, SEND_CANCEL_REPORTED, nullptr, false,
       "~{log <date=\"0000000010F9E540\";kind=FTP;sfnm=\"out.png\";rmsg=\"Login \"\"ann\"\" refused\";link=\"\";isok=no>}\r\n",
       {"Upload Unsuccessful"}},
      {"a user's cancel, reported", send_test::FAKE_WAIT_STOP, SEND_CANCEL_REPORTED, cnPressCancel, false, cancel_line,
       {"Upload Unsuccessful"}},
      {"a user's cancel, silent", send_test::FAKE_WAIT_STOP, SEND_CANCEL_SILENT, cnPressCancel, false, "", {}},
      // Escape closes the box and the frame stops the job, not as the user's cancel: its
      // failure is told even where a cancel is silent.
      {"Escape stops the job, reported", send_test::FAKE_WAIT_STOP, SEND_CANCEL_REPORTED, cnEscape, false, cancel_line,
       {"Upload Unsuccessful"}},
      {"Escape stops the job, silent", send_test::FAKE_WAIT_STOP, SEND_CANCEL_SILENT, cnEscape, false, cancel_line,
       {"Upload Unsuccessful"}},
      // The window's close button is the box's Cancel.
      {"the close button, silent", send_test::FAKE_WAIT_STOP, SEND_CANCEL_SILENT, cnCloseButton, false, "", {}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(LogName());
    rFakeChannel fake{.end = c.end, .failure = "Login \"ann\" refused", .policy = c.policy};
    // The boxes come and go inside Send, so the watch must exist before the call. The second entry
    // simply stays unused in cases without a failure box.
    BoxWatch watch({{"Wait please ...", c.on_progress}, {"Upload Unsuccessful", cnPressOK}});
    EXPECT_EQ(Send(fake), c.result);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(boxes_after_progress(watch), c.boxes);
  }
}

// The box shows the job's reason on a line below the failure; the log line keeps the failure
// text alone.
TEST_F(SendFrame, TheFailureBoxShowsTheReasonBelowTheFailure) {
  struct rCase {
    const char* what;
    std::string reason;
    int32_t height = 0;  // of the box's text
  };
  // Not const, because the watch writes the measured height into the case while its box is open.
  rCase cases[] = {{"without a reason", ""},
                   {"with one", "SSL certificate problem: unable to get local issuer certificate"}};
  for (rCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(LogName());
    rFakeChannel fake{.end = send_test::FAKE_FAIL, .failure = "Login refused", .reason = c.reason};
    BoxWatch watch({{"Upload Unsuccessful", [&](TFormDlg& box) {
                       // The height has to be read before the click, which ends the box.
                       c.height = box.InfoScene()->GetContentHeight();
                       box.Button(DLG_OK)->click();
                     }}});
    EXPECT_FALSE(Send(fake));
    EXPECT_EQ(boxes_after_progress(watch), std::vector<std::string>{"Upload Unsuccessful"});
    // The closing quote and semicolon are part of the search, so a reason appended to the failure
    // text would make it fail.
    EXPECT_NE(Log().find("rmsg=\"Login refused\";"), std::string::npos) << Log();
  }
  // A height above zero shows that the callback ran and measured; otherwise the comparison below
  // could pass against a value that was never filled in.
  EXPECT_GT(cases[0].height, 0);
  EXPECT_GT(cases[1].height, cases[0].height) << "the reason takes a line of its own";
}

TEST(SendFailureText, TheFailureAndTheReasonAreShownAsWritten) {
  struct rCase {
    const char* failure;
    const char* reason;
    const char* text;
  };
  // The failure goes into one literal, while the reason is cut at its spaces: "FTP: Access denied:
  // 530" gives four quoted words with three ~(sp) between them, inside ~<b> and ~>. An empty
  // reason adds nothing, not even the ~) in front.
  const rCase cases[] = {
      {"Failed to Login to FTP.", "", "~(\"Failed to Login to FTP.\")"},
      {"Failed to Login to FTP.", "FTP: Access denied: 530",
       "~(\"Failed to Login to FTP.\")~)~<b>~(\"FTP:\")~(sp)~(\"Access\")~(sp)~(\"denied:\")~(sp)~(\"530\")~>"},
      // Mark-up and quotes in either stay text; the reason may wrap at its spaces only.
      {"a ~<ct=Red>", "b/c \"~(p)~>", "~(\"a ~<ct=Red>\")~)~<b>~(\"b/c\")~(sp)~(\"\"\"~(p)~>\")~>"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(send_failure_text(c.failure, c.reason), c.text);
  }
}

TEST_F(SendFrame, AJobLetGoAfterTheTimeOutLeavesNoLineAndNoBox) {
  rFakeChannel fake{.end = send_test::FAKE_IGNORE_STOP};
  BoxWatch watch({{"Wait please ...", cnEscape}});
  EXPECT_FALSE(Send(fake));
  // Raised after Send has returned, so the send had to give up on the job without this flag's
  // help. The checks follow it, so that neither a line nor a box has appeared by then.
  fake.release->store(true);
  EXPECT_FALSE(std::filesystem::exists(LogName()));
  // The whole list can be compared here, progress box included, because the send goes on until
  // Escape reaches that box.
  EXPECT_EQ(watch.seen, std::vector<std::string>{"Wait please ..."});
}

// The folder is dropped from the path, so /a/b~(p).png shows as b~(p).png. Text that looks like
// mark-up sits inside quoted literals, and the quote in h"1 is doubled.
TEST(SendProgressText, EveryTextIsShownAsWritten) {
  EXPECT_EQ(send_progress_text("Uploading ~<ct=Red>", "/a/b~(p).png", {{"Server: ", "h\"1"}}),
            "~<ct=Green>~(\"Uploading ~<ct=Red>\")~>~(p)Image: ~<ct=Blue>~(\"b~(p).png\")~>"
            "~(p)~(\"Server: \")~<ct=Blue>~(\"h\"\"1\")~>");
}

}  // namespace
