/*
 * Checks the windows for composing a mail, for SMTP accounts and for the mail template against an
 * rCaptureCommons, then runs send_by_email from end to end. The windows work directly on the
 * settings passed to them: some fields write through as they change, while others are stored by
 * Send, Add or hiding, and the tests pin down which is which. The last fixture starts local SMTP
 * sinks and plays the user in the modal windows, so settings, windows, delivery and log line are
 * checked together. Focus arrives through the event loop, so tests run events before they look at
 * it.
 */
#include "online/send/form_send_mail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
#include "online/send/com_send_mail.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_qt.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_servers.h"

namespace {

using tLines = std::vector<std::string>;

// The account's sender and the template's sender differ on purpose, so a test can tell from the
// address which of the two a window used.
std::unique_ptr<rCaptureCommons> mail_settings() {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  settings->smtp_serv = "mail.example.test";
  settings->smtp_user = "ann";
  settings->smtp_from = "ann@example.test";
  settings->mail_from = "template@example.test";
  settings->mail_to = "bob@example.test";
  settings->mail_subj = "From the template";
  settings->mail_text = std::make_unique<tLines>(tLines{"first", "second"});
  return settings;
}

TEST(MailSendWindow, StartsFromTheTemplateOnlyWhenAskedAndSendCopiesTheFields) {
  struct Case {
    bool use_template;
    const char *from, *to, *subject;
    const char* memo;
  };
  const Case cases[] = {
      {false, "ann@example.test", "", "", ""},
      {true, "template@example.test", "bob@example.test", "From the template", "first\nsecond"},
  };
  // The window gets a raw pointer to this bitmap, so the owner is declared outside the loop and
  // outlives each window.
  auto image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use_template);
    std::unique_ptr<rCaptureCommons> settings = mail_settings();
    settings->mail_temp = c.use_template;
    TFormSend window({.output_name = "/home/ann/shot.png", .bitmap = image.get()}, *settings);
    window.show();
    // Focus is not there as soon as show() returns; this runs events until the To field has it or
    // the limit is reached.
    zef_test::run_events_until([&] { return window.ToEdit()->hasFocus(); }, 2000);
    EXPECT_EQ(text_from_qstring(window.FromEdit()->text()), c.from);
    EXPECT_EQ(text_from_qstring(window.ToEdit()->text()), c.to);
    EXPECT_EQ(text_from_qstring(window.SubjectEdit()->text()), c.subject);
    EXPECT_EQ(text_from_qstring(window.MessageMemo()->toPlainText()), c.memo);
    EXPECT_TRUE(window.ToEdit()->hasFocus());
    // The trailing space is deliberate: Send copies the recipient as typed and does not trim it.
    window.ToEdit()->setText(QStringLiteral("carl@example.test "));
    // The blank line inside the text is kept as an empty entry, but the final line break adds
    // none: "one\n\ntwo\n" becomes one, empty, two.
    window.MessageMemo()->setPlainText(QStringLiteral("one\n\ntwo\n"));
    window.SendButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings->send_from, c.from);
    EXPECT_EQ(settings->send_to, "carl@example.test ");
    EXPECT_EQ(settings->send_subject, c.subject);
    // Stops the test here if no text was stored, since the next line dereferences the pointer.
    ASSERT_TRUE(settings->send_text);
    EXPECT_EQ(*settings->send_text, (tLines{"one", "", "two"}));
    // The template is left as it was.
    EXPECT_EQ(settings->mail_to, "bob@example.test");
  }
}

TEST(MailSendWindow, ChoosingAnAccountOverwritesTheTemplatesFrom) {
  std::unique_ptr<rCaptureCommons> settings = mail_settings();
  *settings->emlogin->Add() = rSmtpAccount{.server = "smtp.example.net", .port = 587, .user = "ben",
                                           .password = "secret", .sender = "ben@example.net"};
  auto image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
  TFormSend window({.output_name = "/home/ann/shot.png", .bitmap = image.get()}, *settings);
  window.show();
  zef_test::run_events(20);
  // No account is preselected; -1 is the combo's index for no choice, so the activation below is
  // the first one.
  EXPECT_EQ(window.AccountCombo()->currentIndex(), -1);
  // Qt emits activated for a user's choice and not for setCurrentIndex, so the test raises the
  // signal itself. Index 0 is the account added above.
  Q_EMIT window.AccountCombo()->activated(0);
  zef_test::run_events_until([&] { return window.SendButton()->hasFocus(); }, 2000);
  EXPECT_EQ(settings->smtp_serv, "smtp.example.net");
  EXPECT_EQ(settings->smtp_pssw, "secret");
  EXPECT_EQ(settings->mail_from, "ben@example.net");
  EXPECT_EQ(text_from_qstring(window.FromEdit()->text()), "ben@example.net");
  EXPECT_TRUE(window.SendButton()->hasFocus());
}

TEST(MailAccountWindow, PortSwitchNewEntryAndThePlainSwitchPerAccount) {
  std::unique_ptr<rCaptureCommons> settings = mail_settings();
  *settings->emlogin->Add() = rSmtpAccount{.server = "plain.example.test", .use_port = true, .port = 2525,
                                           .user = "p", .plain = true};
  *settings->emlogin->Add() = rSmtpAccount{.server = "tls.example.test", .port = 465, .user = "t"};
  TFormSMTP window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  window.show();
  zef_test::run_events(20);
  EXPECT_FALSE(window.PortEdit()->isEnabled());
  // The first click turns the port on and moves the focus to it; the second, further down, turns
  // it off again so that the table starts with the port disabled.
  window.UsePortBox()->click();
  zef_test::run_events_until([&] { return window.PortEdit()->hasFocus(); }, 2000);
  EXPECT_TRUE(settings->smtp_puse);
  EXPECT_TRUE(window.PortEdit()->isEnabled());
  EXPECT_TRUE(window.PortEdit()->hasFocus());
  window.UsePortBox()->click();
  EXPECT_FALSE(window.PortEdit()->isEnabled());

  struct Case {
    const char* what;
    int32_t account;  // combo index; -1: "New Entry"
    bool use_port, plain;
    int32_t port;
  };
  // The order matters: the account with both switches on comes first, so the next one shows that
  // neither switch nor port 2525 carries over. Its port 465 is still shown, though the field is
  // disabled, and New Entry goes back to 25.
  const Case cases[] = {
      {"an account with both", 0, true, true, 2525},
      {"an account with neither", 1, false, false, 465},
      {"New Entry", -1, false, false, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.account < 0) {
      window.NewEntry();
    } else {
      window.ChooseAccount(c.account);
    }
    EXPECT_EQ(settings->smtp_puse, c.use_port);
    EXPECT_EQ(window.PortEdit()->isEnabled(), c.use_port);
    EXPECT_EQ(settings->smtp_port, c.port);
    EXPECT_EQ(window.PortEdit()->value(), c.port);
    EXPECT_EQ(settings->smtp_plain, c.plain);
    EXPECT_EQ(window.PlainBox()->isChecked(), c.plain);
    // isVisible() is true just for a widget whose window is showing, which is why show() had to
    // come first.
    EXPECT_EQ(window.PlainWarning()->isVisible(), c.plain);
  }
  // Stored with the account it was set for; the other keeps its own.
  window.ChooseAccount(1);
  // Choosing account 1 left the switch off, so this click turns it on.
  window.PlainBox()->click();
  // The server and user are unchanged, so the entry found under "tls.example.test|t" is the one
  // that receives the switch.
  window.AddAccount();
  EXPECT_TRUE(settings->emlogin->Find("tls.example.test|t")->plain);
  // Switches the live setting off again without Add, so the stored account must keep its earlier
  // value.
  window.PlainBox()->click();
  EXPECT_TRUE(settings->emlogin->Find("tls.example.test|t")->plain) << "only Add stores it";
  EXPECT_TRUE(settings->emlogin->Find("plain.example.test|p")->plain);
}

TEST(MailTemplateWindow, FieldsWriteAtOnceAndTheMemoIsStoredOnHide) {
  struct Case {
    const char* memo;
    tLines stored;
  };
  // An empty memo is stored as an empty list, not as one empty line, and a final line break adds
  // no entry.
  const Case cases[] = {{"", {}}, {"a\n\nb", {"a", "", "b"}}, {"only\n", {"only"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memo);
    std::unique_ptr<rCaptureCommons> settings = mail_settings();
    TFormEmailShow window(nullptr, -1, -1, *settings);
    window.show();
    zef_test::run_events(20);
    EXPECT_EQ(text_from_qstring(window.ToEdit()->text()), "bob@example.test");
    EXPECT_EQ(text_from_qstring(window.MessageMemo()->toPlainText()), "first\nsecond");
    EXPECT_FALSE(window.TemplateBox()->isChecked());
    // Unlike the compose window's recipient, the template's subject loses its trailing spaces on
    // the way into the settings.
    window.SubjectEdit()->setText(QStringLiteral("New subject  "));
    EXPECT_EQ(settings->mail_subj, "New subject");
    window.TemplateBox()->click();
    EXPECT_TRUE(settings->mail_temp);
    window.MessageMemo()->setPlainText(QString::fromUtf8(c.memo));
    EXPECT_EQ(*settings->mail_text, (tLines{"first", "second"})) << "stored only on hide";
    // Closing hides the window, and that is the moment the memo replaces the two old lines.
    window.CloseButton()->click();
    ASSERT_TRUE(settings->mail_text);
    EXPECT_EQ(*settings->mail_text, c.stored);
  }
}

TEST(MailChannel, UnsetOnlyWithoutServer) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  EXPECT_TRUE(smtp_settings_unset(*settings));
  // A user name without a server still counts as unset; the channel is ready once the server is
  // filled in.
  settings->smtp_user = "ann";
  EXPECT_TRUE(smtp_settings_unset(*settings));
  settings->smtp_serv = "mail.example.test";
  EXPECT_FALSE(smtp_settings_unset(*settings));
}

// send_by_email over the process's settings, the windows answered as a user would, against
// the local sink: the account window when nothing is set, the compose window, the job, the log.
class SendByEmail : public send_test::SendFolder {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the steps below do not run and the test body is left out.
    if (!zef_test::servers_available()) GTEST_SKIP() << "no aiosmtpd for /usr/bin/python3";
    SendFolder::SetUp();
    TrustCa();
    UseOwnSettings();
  }
};

TEST_F(SendByEmail, TheAccountWindowTheComposeWindowAndTheLog) {
  // One sink offers TLS with the certificate of the fixture's own authority, the other speaks
  // plain SMTP. Both live through the whole table, so their messages add up over the cases.
  zef_test::SmtpSink sink({.tls = &Ca()});
  zef_test::SmtpSink plain({.mode = zef_test::eSmtpMode::Plain});
  // Port 0 would mean that the sink has no port to send to, and the cases below could not tell
  // that from a refused mail.
  ASSERT_NE(sink.Port(), 0);
  ASSERT_NE(plain.Port(), 0);
  struct Case {
    const char* what;
    const zef_test::SmtpSink* server;  // what the user types in; null: nothing
    const char* to;
    bool result;
    std::vector<std::string> windows;  // as they showed, the progress box left out
    const char* message;               // of the log line; null: no line
  };
  // The plain server fails because the simulated user never clicks the plain switch. It ends with
  // the same log message as a missing recipient, and both show the failure box after the compose
  // window.
  const Case cases[] = {
      {"left empty", nullptr, "", false, {"accounts"}, nullptr},
      {"TLS server", &sink, "bob@example.test", true, {"accounts", "send"}, "OK"},
      {"no recipient", &sink, "", false, {"accounts", "send", "Send Mail Unsuccessful"},
       "SMTP server sendmail failure."},
      {"plain server", &plain, "bob@example.test", false, {"accounts", "send", "Send Mail Unsuccessful"},
       "SMTP server sendmail failure."},
  };
  auto image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the line of the previous case, so that the check at the end finds one line at most.
    std::filesystem::remove(LogName());
    gCaptureCommons = mSettings.get();
    // Without a server the settings count as unset again, which makes the account window come up
    // first in each case.
    mSettings->smtp_serv = mSettings->smtp_user = mSettings->smtp_pssw = mSettings->smtp_from = "";
    // The TLS sink serves two cases: it has 0 messages before the first and 1 before the second,
    // where the failed send must leave it at 1.
    const size_t before = c.server ? c.server->Messages().size() : 0;
    std::vector<std::string> windows;
    // send_by_email does not return while its windows are open, so the answers come from this
    // callback, which is started before the call and stopped after it.
    send_test::ModalUser user([&](QWidget* modal) {
      if (auto* accounts = dynamic_cast<TFormSMTP*>(modal)) {
        windows.push_back("accounts");
        // The "left empty" case closes the window without typing anything, and the send ends there
        // with no compose window and no log line.
        if (c.server) {
          accounts->findChild<QLineEdit*>(QStringLiteral("smtpServer"))->setText(QStringLiteral("127.0.0.1"));
          accounts->UsePortBox()->click();
          accounts->PortEdit()->setValue(c.server->Port());
          accounts->findChild<QLineEdit*>(QStringLiteral("smtpUsername"))->setText(QStringLiteral("tester"));
          accounts->findChild<QLineEdit*>(QStringLiteral("smtpPassw"))->setText(QStringLiteral("pass word"));
          accounts->findChild<QLineEdit*>(QStringLiteral("smtpSender"))->setText(QStringLiteral("ann@example.test"));
        }
        accounts->CloseButton()->click();
      } else if (auto* send = dynamic_cast<TFormSend*>(modal)) {
        windows.push_back("send");
        send->ToEdit()->setText(QString::fromLatin1(c.to));
        send->SubjectEdit()->setText(QStringLiteral("A shot"));
        send->SendButton()->click();
      } else if (auto* box = dynamic_cast<TFormDlg*>(modal)) {
        const std::string caption = send_test::caption_of(*box);
        // Returning here leaves a progress box alone: it is neither recorded nor rejected, so the
        // send it reports on can go on.
        for (const char* progress : {"Wait please ...", "Composing message ...", "Sending message ..."})
          if (caption == progress) return;
        windows.push_back(caption);
        box->reject();
      }
    });
    user.Start();
    EXPECT_EQ(send_by_email({.output_name = "/home/ann/shot 1.png", .bitmap = image.get()}), c.result);
    user.Stop();
    // Compares the order as well as the names, so a window that is missing, extra or out of turn
    // fails the case.
    EXPECT_EQ(windows, c.windows);
    if (c.server) {
      const std::vector<zef_test::SinkMessage> got = c.server->Messages();
      ASSERT_EQ(got.size(), before + (c.result ? 1 : 0));
      if (c.result) {
        EXPECT_EQ(got.back().Header("Subject"), "A shot");
        EXPECT_EQ(got.back().Header("From"), "ann@example.test");
        // The attachment is the last part and carries the bare file name without its folder, with
        // the space in it kept.
        EXPECT_EQ(got.back().parts.back().file_name, "shot 1.png");
      }
    }
    // A null message stands for no log line at all, as when the account window was left empty.
    ExpectLoggedOnce(SEND_EMAIL, c.message, "");
  }
}

}  // namespace

// "Email Settings" and "SMTP Server Settings" start on their first field, never on the
// heading, and Tab goes round over what can act (the memo passes Tab on).
TEST(MailSettingsWindows, TheKeyboardStartsOnTheFirstField) {
  std::unique_ptr<rCaptureCommons> settings = mail_settings();
  {
    TFormEmailShow window(nullptr, -1, -1, *settings);
    window.show();
    const qln_test::rTabRound round = qln_test::tab_round(window);
    // front() on an empty list is undefined, so the test stops here if the round found no stop.
    ASSERT_FALSE(round.names.empty());
    EXPECT_EQ(round.names.front(), "mailFrom") << qln_test::joined(round.names);
    // Exactly one stop on the memo shows that Tab reaches it and also leaves it; zero would mean
    // that it is passed over.
    EXPECT_EQ(std::count(round.stops.begin(), round.stops.end(), window.MessageMemo()), 1);
  }
  TFormSMTP window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  window.show();
  const qln_test::rTabRound round = qln_test::tab_round(window);
  ASSERT_FALSE(round.stops.empty());
  // Compares the widget itself with FirstField(), so the check does not hang on an object name as
  // the one above does.
  EXPECT_EQ(round.stops.front(), window.FirstField()) << qln_test::joined(round.names);
}
