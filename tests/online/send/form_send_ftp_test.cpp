/*
 * Checks the FTP account and send windows by driving their controls and reading the settings back,
 * then runs whole sends against local FTP servers. The window tests pass in a settings object of
 * their own, so an edit in a window shows there at once. The whole sends work on the process's
 * settings instead, which the fixture swaps for its own until the test ends. There the send call
 * blocks in its windows while a timer answers them, so the timer has to be started before the
 * call.
 */
#include "online/send/form_send_ftp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "online/send/com_send_log.h"
#include "online/send/form_send_hosting.h"
#include "online/send/form_send_mail.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_qt.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_secrets.h"
#include "tests/support/zef_test_servers.h"

namespace {

// The box works on the settings object the window was given, so each click must show in up_overex
// without Send: true, then false, then true again.
TEST(FtpSendWindow, TheCheckBoxFlipsTheOverwriteFlagAtOnce) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  settings->up_overex = true;
  auto image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
  TFormFtpSend window({.output_name = "/home/ann/shot.png", .bitmap = image.get()}, *settings);
  window.show();
  zef_test::run_events(20);
  EXPECT_TRUE(window.OverwriteBox()->isChecked());
  window.OverwriteBox()->click();
  EXPECT_FALSE(settings->up_overex);
  EXPECT_FALSE(window.OverwriteBox()->isChecked());
  window.OverwriteBox()->click();
  EXPECT_TRUE(settings->up_overex);
  // Cancel keeps what the box did: the flag is a setting, not part of this send.
  window.reject();
  EXPECT_TRUE(settings->up_overex);
}

// NewEntry has to clear the settings and not just the fields. The account starts with values
// unlike the blank one, such as port 2121 instead of 21, so a value left over would show.
TEST(FtpAccountWindow, NewEntrySetsPort21AndEditsWriteTheSettings) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  settings->up_server = "ftp.example.test/shots";
  settings->up_port = 2121;
  settings->up_usernm = "ann";
  settings->up_psswrd = "secret";
  settings->up_prefix = "https://example.test/shots";
  TFormFTP window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  window.show();
  zef_test::run_events(20);
  auto* server = window.findChild<QLineEdit*>(QStringLiteral("ftpServer"));
  auto* port = window.findChild<QSpinBox*>(QStringLiteral("ftpPort"));
  auto* password = window.findChild<QLineEdit*>(QStringLiteral("ftpPasswrd"));
  ASSERT_TRUE(server && port && password);
  EXPECT_EQ(text_from_qstring(server->text()), "ftp.example.test/shots");
  EXPECT_EQ(port->value(), 2121);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  window.NewEntry();
  EXPECT_EQ(settings->up_server, "");
  EXPECT_EQ(settings->up_usernm, "");
  EXPECT_EQ(settings->up_psswrd, "");
  EXPECT_EQ(settings->up_prefix, "");
  EXPECT_EQ(settings->up_port, 21);
  EXPECT_EQ(port->value(), 21);
  // Setting the text is enough to write the setting, with no button pressed, and the blanks at the
  // end are dropped: two of them follow "host/a" here.
  server->setText(QStringLiteral("host/a  "));
  EXPECT_EQ(settings->up_server, "host/a");
}

TEST(FtpAccountWindow, ThePlainSwitchWarnsAndGoesWithTheAccount) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  *settings->uplogin->Add() = rFtpAccount{.server = "plain.example.test", .port = 21, .plain = true};
  *settings->uplogin->Add() = rFtpAccount{.server = "tls.example.test", .port = 21};
  TFormFTP window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  window.show();
  zef_test::run_events(20);
  auto* plain = window.findChild<QCheckBox*>(QStringLiteral("ftpPlain"));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->isChecked());
  // Qt reports a child as not visible while its window is hidden, so the window must be shown
  // before the warning's state can tell anything.
  EXPECT_FALSE(window.PlainWarning()->isVisible());
  plain->click();
  EXPECT_TRUE(settings->up_plain);
  EXPECT_TRUE(window.PlainWarning()->isVisible());
  struct Case {
    const char* what;
    int32_t account;  // combo index; -1: "New Entry"
    bool plain;
  };
  // The order matters: each case has to turn the flag over from where the step before left it. The
  // click above leaves it on, account 1 turns it off, account 0 on, and "New Entry" off again.
  const Case cases[] = {{"an account without it", 1, false}, {"an account with it", 0, true}, {"New Entry", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.account < 0) {
      window.NewEntry();
    } else {
      window.ChooseAccount(c.account);
    }
    EXPECT_EQ(settings->up_plain, c.plain);
    EXPECT_EQ(plain->isChecked(), c.plain);
    EXPECT_EQ(window.PlainWarning()->isVisible(), c.plain);
  }
  // Stored with the account it was set for.
  settings->up_server = "tls.example.test";
  // "New Entry" left the box off, so this click turns it on. The account for this server was
  // stored with plain false at the start, so finding it true shows that AddAccount wrote the flag.
  plain->click();
  window.AddAccount();
  EXPECT_TRUE(settings->uplogin->Find("tls.example.test")->plain);
}

TEST(AccountWindows, SayWhenThePasswordGoesIntoTheSettingsFile) {
  // Without a Secret Service the file's own cipher is no protection: the note says who can
  // read the password, and claims nothing about enciphering.
  struct Case {
    bool service;
    QString note;
  };
  const Case cases[] = {
      {true, QStringLiteral("Note: Password is kept in the desktop's Secret Service.")},
      {false, QStringLiteral("Note: Without the desktop's secret store, the password\nis kept in your settings file, "
                             "readable by anyone who\ncan read that file.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service ? "a Secret Service runs" : "none runs");
    // Declared first in the case, so it is destroyed last and outlives the settings and the three
    // windows.
    zef_test::MemorySecrets secrets(c.service);
    std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
    TFormFTP ftp(nullptr, false, -1, -1, *settings);
    TFormSMTP smtp(nullptr, false, -1, -1, *settings);
    TFormConfTwitter hosting(nullptr, false, -1, -1, *settings);
    for (QDialog* window :
         {static_cast<QDialog*>(&ftp), static_cast<QDialog*>(&smtp), static_cast<QDialog*>(&hosting)}) {
      auto* note = window->findChild<QLabel*>(QStringLiteral("passwordNote"));
      ASSERT_TRUE(note);
      EXPECT_EQ(note->text(), c.note);
    }
  }
}

TEST(FtpChannel, UnsetOnlyWithoutServerAndUser) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  struct Case {
    const char* server;
    const char* user;
    bool unset;
  };
  // It takes both fields empty to count as unset: a server without a user is already a setting,
  // and so is a user without a server.
  const Case cases[] = {{"", "", true}, {"host", "", false}, {"", "ann", false}};
  for (const Case& c : cases) {
    settings->up_server = c.server;
    settings->up_usernm = c.user;
    EXPECT_EQ(ftp_settings_unset(*settings), c.unset) << c.server << "|" << c.user;
  }
}

// send_by_ftp over the process's settings, the windows answered as a user would, against
// local servers: the account window when nothing is set, the send window, the job, the log.
class SendByFtp : public send_test::SendFolder {
protected:
  void SetUp() override {
    // The skip leaves SetUp at once, but gtest still calls TearDown. The base class copes with
    // that: its flags for the trusted CA and the swapped settings are still false, so it puts
    // neither back.
    if (!zef_test::ftp_server_available()) GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    SendFolder::SetUp();
    TrustCa();
    UseOwnSettings();
  }
};

TEST_F(SendByFtp, TheAccountWindowTheSendWindowAndTheLog) {
  zef_test::FtpServer tls({.tls = &Ca()});
  zef_test::FtpServer plain;
  ASSERT_NE(tls.Port(), 0);
  ASSERT_NE(plain.Port(), 0);
  std::filesystem::create_directory(tls.Root() + "/in");
  std::filesystem::create_directory(plain.Root() + "/in");
  struct Case {
    const char* what;
    const zef_test::FtpServer* server;  // what the user types in; null: nothing
    bool allow_plain;
    bool result;
    std::vector<std::string> windows;  // as they showed, the progress box left out
    const char* message;               // of the log line; null: no line
  };
  // Closing the account window with nothing typed ends the send before the send window and leaves
  // no log. The plain server is tried twice with the same input but for the switch: without it the
  // login fails and is logged, with it the file arrives.
  const Case cases[] = {
      {"left empty", nullptr, false, false, {"accounts"}, nullptr},
      {"TLS server", &tls, false, true, {"accounts", "send"}, "OK"},
      {"plain server, not allowed", &plain, false, false, {"accounts", "send", "FTP Upload Unsuccessful"},
       "Failed to Login to FTP."},
      {"plain server, allowed", &plain, true, true, {"accounts", "send"}, "OK"},
  };
  auto image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sends add lines to the log, and ExpectLoggedOnce wants exactly one, so the log of the case
    // before has to go.
    std::filesystem::remove(LogName());
    gCaptureCommons = mSettings.get();
    // The case before left its account in these settings. Emptied, they make the account window
    // show first each time.
    mSettings->up_server = mSettings->up_usernm = mSettings->up_psswrd = mSettings->up_prefix = "";
    mSettings->up_plain = false;
    std::vector<std::string> windows;
    send_test::ModalUser user([&](QWidget* modal) {
      if (auto* accounts = dynamic_cast<TFormFTP*>(modal)) {
        windows.push_back("accounts");
        if (c.server) {
          accounts->findChild<QLineEdit*>(QStringLiteral("ftpServer"))->setText(QStringLiteral("127.0.0.1/in/"));
          accounts->findChild<QSpinBox*>(QStringLiteral("ftpPort"))->setValue(c.server->Port());
          accounts->findChild<QLineEdit*>(QStringLiteral("ftpUserNm"))->setText(QStringLiteral("tester"));
          accounts->findChild<QLineEdit*>(QStringLiteral("ftpPasswrd"))->setText(QStringLiteral("pass word"));
          accounts->findChild<QLineEdit*>(QStringLiteral("ftpPrefix"))->setText(QStringLiteral("https://files.test/in"));
          // setChecked sets the state whatever it was before, where a click would flip it.
          accounts->findChild<QCheckBox*>(QStringLiteral("ftpPlain"))->setChecked(c.allow_plain);
        }
        // Close is enough to keep the account, since the fields write to the settings as they are
        // edited.
        accounts->CloseButton()->click();
      } else if (auto* send = dynamic_cast<TFormFtpSend*>(modal)) {
        windows.push_back("send");
        send->SendButton()->click();
      } else if (auto* box = dynamic_cast<TFormDlg*>(modal)) {
        // The progress box, whose heading shows the job's steps, closes by itself.
        const std::string caption = send_test::caption_of(*box);
        // The heading may already be at any of the job's steps when the timer first sees the box,
        // so all of these captions count as progress. A caption outside the list is recorded, and
        // an unexpected box then fails the comparison of windows.
        for (const char* progress : {"Wait please ...", "Connecting to FTP ...", "Querying list of files ...",
                                     "Transferring Output Image ..."})
          if (caption == progress) return;
        windows.push_back(caption);
        // The send waits for this box, so leaving it open would hang the test.
        box->reject();
      }
    });
    user.Start();
    EXPECT_EQ(send_by_ftp({.output_name = "/home/ann/shot 1.png", .bitmap = image.get()}), c.result);
    user.Stop();
    EXPECT_EQ(windows, c.windows);
    if (c.server) {
      EXPECT_EQ(std::filesystem::exists(c.server->Root() + "/in/shot 1.png"), c.result);
      // Two cases share the plain server, so a file left by one could pass for an upload of the
      // next. Removing a file that isn't there is no error.
      std::filesystem::remove(c.server->Root() + "/in/shot 1.png");
    }
    // The link is the prefix, a slash and the file name, with the blank in the name kept as it is.
    // A failed send logs an empty link.
    ExpectLoggedOnce(SEND_FTP, c.message, c.result ? "https://files.test/in/shot 1.png" : "");
  }
}

}  // namespace

// "FTP Settings" starts on its first field, never on the heading.
TEST(FtpAccountWindow, TheKeyboardStartsOnTheFirstField) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  TFormFTP window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  window.show();
  const qln_test::rTabRound round = qln_test::tab_round(window);
  // front() on an empty list is undefined, so the test must stop here if the round found no stop.
  ASSERT_FALSE(round.stops.empty());
  EXPECT_EQ(round.stops.front(), window.FirstField()) << qln_test::joined(round.names);
}
