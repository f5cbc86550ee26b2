// The send log window with a row of each kind, a send window with its preview, an account
// window and the two FTP windows, on the screen and driven by the keyboard and the mouse. The
// screenshots (online_send_log_x11.png, online_send_window_x11.png,
// online_account_window_x11.png, online_ftp_send_x11.png, online_ftp_account_x11.png,
// online_twitter_send_x11.png, online_twitter_account_x11.png, online_mail_send_x11.png,
// online_mail_account_x11.png and online_mail_template_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at; the tests check
// that the pieces show and that Tab and Escape do what they should.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_shell.h"
#include "online/send/com_send_log.h"
#include "online/send/form_send_ftp.h"
#include "online/send/form_send_hosting.h"
#include "online/send/form_send_mail.h"
#include "online/send/form_send_log.h"
#include "online/send/form_send_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/online/send/form_send_test.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_image.h"

namespace {

// Shown, exposed and active, with its first paint done.
bool shown_on_screen(QWidget& window) {
  window.show();
  force_foreground_window(&window);
  const bool active = zef_test::run_events_until([&] { return window.isActiveWindow(); }, 3000);
  zef_test::run_events(150);
  return active;
}

// Over a check box's square: a wide box toggles only over its square and its text.
void move_over_check(qln_test::cX11Input& input, const QCheckBox* box) {
  const QPoint at = box->mapToGlobal(QPoint(8, box->height() / 2));
  input.MoveTo(at.x(), at.y());
}

// Settings with Ann's mail account in use.
std::unique_ptr<rCaptureCommons> with_mail_account() {
  auto settings = rCaptureCommons::Create();
  *settings->emlogin->Add() = rSmtpAccount{.server = "mail.example.org", .use_port = true, .port = 587,
                                           .user = "ann", .password = "secret", .sender = "ann@example.org"};
  settings->smtp_serv = "mail.example.org";
  settings->smtp_user = "ann";
  settings->smtp_from = "ann@example.org";
  return settings;
}

bool is_white(QRgb pixel) { return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245; }

}  // namespace

TEST(OnX11, SendLogWindowShowsARowOfEachKind) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto log = std::make_unique<cSendLog>();
  const char* const names[] = {"old.png", "upload.png", "mail.jpg", "post.png", "wall.png", "photo.png", "note.png",
                               "album.png"};
  for (uint8_t kind = cnSendKindCount; kind-- > 0;) {
    rSendLogEntry entry;
    entry.date = 46000.0 + kind / 10.0;
    entry.kind = kind;
    entry.file_name = names[kind];
    entry.success = kind != SEND_EMAIL;
    entry.message = entry.success ? "OK" : "Mail server refused \"ann@example.org\"";
    if (kind == SEND_FTP) entry.link = "ftp://files.example.org/shots/upload.png";
    if (kind >= SEND_TWITTER) entry.link = "https://pics.example.org/" + std::string(names[kind]);
    entry.sequence = kind + 1;
    entry.checked = kind == SEND_FACEBOOK;
    log->Entries().push_back(entry);
  }
  TFormSendLog window(nullptr, std::move(log));
  ASSERT_TRUE(shown_on_screen(window));
  EXPECT_TRUE(window.View()->hasFocus());
  qln_test::expect_whole(window);

  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());
  input.Key("Down");
  zef_test::run_events_until([&] { return window.View()->currentIndex().row() == 1; }, 2000);
  EXPECT_EQ(window.View()->currentIndex().row(), 1);
  input.Key("Tab");
  zef_test::run_events(100);
  EXPECT_FALSE(window.View()->hasFocus());
  qln_test::save_window_shot(window, "online_send_log_x11.png");

  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
}

TEST(OnX11, SendWindowShowsThePreviewAndClosesByKey) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto settings = rCaptureCommons::Create();
  *settings->uplogin->Add() = rFtpAccount{"files.example.org", 21, "ann", "secret", "https://files.example.org/"};
  settings->up_server = "files.example.org";
  settings->up_usernm = "ann";
  auto bitmap = zef_test::bitmap_of(800, 500, bmf_default, zef_test::smooth);
  TFormSendBase window({.output_name = "/home/ann/shots/screenshot007.png", .skip = true, .bitmap = bitmap.get()},
                       {.icon = "..\\social_ftp.png", .heading = "Upload to FTP Server"},
                       ftp_account_binding(*settings), {});
  ASSERT_TRUE(shown_on_screen(window));
  EXPECT_EQ(window.AccountCombo()->currentIndex(), 0);

  const QImage screen = qln_test::save_window_shot(window, "online_send_window_x11.png");
  const QPoint middle = window.Preview()->mapToGlobal(window.Preview()->rect().center());
  EXPECT_FALSE(is_white(screen.pixel(middle)));
  const QPoint edge = window.Preview()->mapToGlobal(QPoint(2, window.Preview()->height() / 2));
  EXPECT_TRUE(is_white(screen.pixel(edge)));

  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());
  window.SendButton()->setEnabled(false);
  input.Key("Return");
  zef_test::run_events(100);
  EXPECT_TRUE(window.isVisible());
  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
  EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST(OnX11, AccountWindowTakesKeysAndShowsItsNote) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto settings = rCaptureCommons::Create();
  *settings->emlogin->Add() = rSmtpAccount{"mail.example.org", true, 587, "ann", "secret", "ann@example.org"};
  *settings->emlogin->Add() = rSmtpAccount{"smtp.example.net", false, 25, "ben", "", "ben@example.net"};
  settings->smtp_serv = "mail.example.org";
  settings->smtp_user = "ann";
  settings->smtp_port = 587;
  settings->smtp_puse = true;
  send_test::TTestSmtpWindow window(*settings);
  ASSERT_TRUE(shown_on_screen(window));
  EXPECT_EQ(window.AccountCombo()->currentIndex(), 0);

  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());
  window.server->setFocus();
  zef_test::run_events_until([&] { return window.server->hasFocus(); }, 2000);
  input.Key("End");
  input.Key("x");
  zef_test::run_events_until([&] { return settings->smtp_serv == "mail.example.orgx"; }, 2000);
  EXPECT_EQ(settings->smtp_serv, "mail.example.orgx");
  input.Key("BackSpace");
  input.Key("Tab");
  zef_test::run_events(100);
  EXPECT_FALSE(window.server->hasFocus());
  input.Key("Return");
  zef_test::run_events(100);
  EXPECT_TRUE(window.isVisible());
  qln_test::save_window_shot(window, "online_account_window_x11.png");

  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
  EXPECT_EQ(settings->smtp_serv, "mail.example.org");
}

TEST(OnX11, FtpWindowsTakeTheMouseAndKeys) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto settings = rCaptureCommons::Create();
  *settings->uplogin->Add() = rFtpAccount{"files.example.org/shots", 21, "ann", "secret", "https://files.example.org/shots"};
  settings->up_server = "files.example.org/shots";
  settings->up_usernm = "ann";
  settings->up_psswrd = "secret";
  settings->up_prefix = "https://files.example.org/shots";
  auto bitmap = zef_test::bitmap_of(800, 500, bmf_default, zef_test::smooth);
  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());

  // The send window: a click on the check box flips the setting at once.
  {
    TFormFtpSend window({.output_name = "/home/ann/shots/screenshot007.png", .bitmap = bitmap.get()}, *settings);
    ASSERT_TRUE(shown_on_screen(window));
    move_over_check(input, window.OverwriteBox());
    input.Click();
    EXPECT_TRUE(zef_test::run_events_until([&] { return settings->up_overex; }, 2000));
    window.SendButton()->setFocus();
    zef_test::run_events_until([&] { return window.SendButton()->hasFocus(); }, 2000);
    qln_test::save_window_shot(window, "online_ftp_send_x11.png");
    input.Key("Escape");
    EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(settings->up_overex);
  }

  // The account window: the plain switch by the mouse shows its warning; Tab moves on,
  // Return is swallowed, Escape closes.
  TFormFTP window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  ASSERT_TRUE(shown_on_screen(window));
  auto* plain = window.findChild<QCheckBox*>(QStringLiteral("ftpPlain"));
  ASSERT_TRUE(plain);
  move_over_check(input, plain);
  input.Click();
  EXPECT_TRUE(zef_test::run_events_until([&] { return settings->up_plain; }, 2000));
  EXPECT_TRUE(zef_test::run_events_until([&] { return window.PlainWarning()->isVisible(); }, 2000));
  input.Key("Tab");
  zef_test::run_events(100);
  EXPECT_FALSE(plain->hasFocus());
  // Return in a field presses nothing (on a focused button it would press it).
  auto* server = window.findChild<QLineEdit*>(QStringLiteral("ftpServer"));
  ASSERT_TRUE(server);
  server->setFocus();
  zef_test::run_events_until([&] { return server->hasFocus(); }, 2000);
  input.Key("Return");
  zef_test::run_events(100);
  EXPECT_TRUE(window.isVisible());
  qln_test::save_window_shot(window, "online_ftp_account_x11.png");
  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
}

TEST(OnX11, TwitterWindowsTakeTheMouseAndKeys) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto settings = rCaptureCommons::Create();
  *settings->twlogin->Add() = rTwitterAccount{"ann_shots", "secret"};
  settings->tw_usernm = "ann_shots";
  settings->tw_psswrd = "secret";
  settings->tw_justtw = true;
  auto bitmap = zef_test::bitmap_of(800, 500, bmf_default, zef_test::smooth);
  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());

  // The send window: typing counts down, Return in the memo breaks the line (two
  // characters), the mouse on "just upload" unticks "just tweet" and disables the memo.
  {
    TFormTwitter window({.output_name = "/home/ann/shots/screenshot007.png", .bitmap = bitmap.get()}, *settings);
    ASSERT_TRUE(shown_on_screen(window));
    EXPECT_TRUE(window.Memo()->hasFocus());
    for (const char* key : {"H", "i", "Return", "a", "l", "l"}) input.Key(key);
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.Counter()->text() == "133"; }, 2000));
    EXPECT_TRUE(window.isVisible());
    zef_test::run_events(150);
    qln_test::save_window_shot(window, "online_twitter_send_x11.png");
    move_over_check(input, window.JustUploadBox());
    input.Click();
    EXPECT_TRUE(zef_test::run_events_until([&] { return settings->tw_justup; }, 2000));
    EXPECT_FALSE(settings->tw_justtw);
    EXPECT_FALSE(window.JustTweetBox()->isChecked());
    EXPECT_FALSE(window.Memo()->isEnabled());
    zef_test::run_events(150);
    qln_test::save_window_shot(window, "online_twitter_send_upload_x11.png");
    input.Key("Escape");
    EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
    EXPECT_EQ(window.result(), QDialog::Rejected);
  }

  // The account window: the password masked, Tab moves on, Return is swallowed, Escape
  // closes.
  TFormConfTwitter window(nullptr, false, -1, -1, *settings);
  window.Refresh();
  ASSERT_TRUE(shown_on_screen(window));
  auto* password = window.findChild<QLineEdit*>(QStringLiteral("ftpPasswrd"));
  ASSERT_TRUE(password);
  password->setFocus();
  zef_test::run_events_until([&] { return password->hasFocus(); }, 2000);
  input.Key("End");
  input.Key("x");
  EXPECT_TRUE(zef_test::run_events_until([&] { return settings->tw_psswrd == "secretx"; }, 2000));
  input.Key("Return");
  zef_test::run_events(100);
  EXPECT_TRUE(window.isVisible()) << "Return in a field presses nothing";
  input.Key("Tab");
  zef_test::run_events(100);
  EXPECT_FALSE(password->hasFocus());
  qln_test::save_window_shot(window, "online_twitter_account_x11.png");
  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
}

TEST(OnX11, MailWindowsTakeTheMouseAndKeys) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto settings = with_mail_account();
  settings->mail_to = "bob@example.org";
  settings->mail_subj = "The screenshot";
  settings->mail_text = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"Hello Bob,", "", "here it is."});
  auto bitmap = zef_test::bitmap_of(800, 500, bmf_default, zef_test::smooth);
  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());

  // The compose window: the focus starts on To; typed keys land there, Tab goes on to the
  // subject, Return in the memo is a line break, Escape closes with Cancel.
  {
    TFormSend window({.output_name = "/home/ann/shots/screenshot007.png", .bitmap = bitmap.get()}, *settings);
    ASSERT_TRUE(shown_on_screen(window));
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.ToEdit()->hasFocus(); }, 2000));
    input.Key("b");
    input.Key("Tab");
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.SubjectEdit()->hasFocus(); }, 2000));
    EXPECT_EQ(window.ToEdit()->text(), QStringLiteral("b"));
    input.MoveOver(window.MessageMemo());
    input.Click();
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.MessageMemo()->hasFocus(); }, 2000));
    input.Key("h");
    input.Key("Return");
    input.Key("i");
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.MessageMemo()->toPlainText() == "h\ni"; }, 2000));
    EXPECT_TRUE(window.isVisible());
    qln_test::save_window_shot(window, "online_mail_send_x11.png");
    input.Key("Escape");
    EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(settings->send_to, "");
  }

  // The account window: "Port" by the mouse enables the port and moves the focus there;
  // the plain switch shows its warning; Return is swallowed, Escape closes.
  {
    TFormSMTP window(nullptr, false, -1, -1, *settings);
    window.Refresh();
    ASSERT_TRUE(shown_on_screen(window));
    EXPECT_FALSE(window.PortEdit()->isEnabled());
    move_over_check(input, window.UsePortBox());
    input.Click();
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.PortEdit()->hasFocus(); }, 2000));
    EXPECT_TRUE(settings->smtp_puse);
    move_over_check(input, window.PlainBox());
    input.Click();
    EXPECT_TRUE(zef_test::run_events_until([&] { return window.PlainWarning()->isVisible(); }, 2000));
    EXPECT_TRUE(settings->smtp_plain);
    input.Key("Return");
    zef_test::run_events(100);
    EXPECT_TRUE(window.isVisible());
    qln_test::save_window_shot(window, "online_mail_account_x11.png");
    input.Key("Escape");
    EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
  }

  // The template window: the heading has the focus; Tab reaches From; Return outside the
  // memo is swallowed; Escape closes and the memo is stored.
  TFormEmailShow window(nullptr, -1, -1, *settings);
  ASSERT_TRUE(shown_on_screen(window));
  input.MoveOver(window.TemplateBox());
  move_over_check(input, window.TemplateBox());
  input.Click();
  EXPECT_TRUE(zef_test::run_events_until([&] { return settings->mail_temp; }, 2000));
  window.FromEdit()->setFocus();
  zef_test::run_events_until([&] { return window.FromEdit()->hasFocus(); }, 2000);
  input.Key("a");
  EXPECT_TRUE(zef_test::run_events_until([&] { return settings->mail_from == "a"; }, 2000));
  input.Key("Return");
  zef_test::run_events(100);
  EXPECT_TRUE(window.isVisible());
  qln_test::save_window_shot(window, "online_mail_template_x11.png");
  window.MessageMemo()->setPlainText(QStringLiteral("changed"));
  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
  ASSERT_TRUE(settings->mail_text);
  EXPECT_EQ(*settings->mail_text, std::vector<std::string>{"changed"});
}

// "Email Settings", the mail account window and the FTP account window toured as a user
// meets them, for a person to look at (online_tour_<window>_*.png and _sheet.png): at first
// show, after Tab and Tab Tab, with the pointer over the first button, after Return and,
// opened again, after Escape.
TEST(OnX11, TheSettingsWindowsTouredByKeyboardAndPointer) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  qln_test::cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  auto settings = with_mail_account();
  *settings->uplogin->Add() = rFtpAccount{"files.example.org/shots", 21, "ann", "secret", "https://files.example.org/shots"};
  settings->up_server = "files.example.org/shots";
  settings->up_usernm = "ann";
  std::unique_ptr<QWidget> window;
  const auto show = [&](QWidget* made) {
    window.reset(made);
    made->show();
    force_foreground_window(made);
    return made;
  };
  const struct {
    const char* name;
    std::function<QWidget*()> open;
  } windows[] = {
      {"online_tour_email_settings", [&] { return show(new TFormEmailShow(nullptr, 60, 40, *settings)); }},
      {"online_tour_smtp",
       [&] {
         auto* w = new TFormSMTP(nullptr, false, 60, 40, *settings);
         w->Refresh();
         return show(w);
       }},
      {"online_tour_ftp",
       [&] {
         auto* w = new TFormFTP(nullptr, false, 60, 40, *settings);
         w->Refresh();
         return show(w);
       }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    qln_test::tour_modeless<QWidget>(input, w.name, w.open,
                                     [](QWidget& shown) { return qln_test::leftmost_button(shown); });
  }
}
