/*
 * Checks the windows for sending an image with a message, then runs whole sends against a local
 * https server. The window tests share one settings object per test, drive the controls and read
 * the flags, the message lines and the account back from it. The whole sends use the process's
 * settings and take the service's addresses from hosting_endpoints_set, so these must be set
 * before each send. A timer answers the windows while the send call blocks, and the result is then
 * read from the windows seen, the requests the server got and the log.
 */
#include "online/send/form_send_hosting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "online/send/com_send_hosting.h"
#include "online/send/com_send_log.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_qt.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_servers.h"

namespace {

// gtest makes a new fixture for each test, so settings don't leak between tests, though the cases
// inside one test share them. The windows get a bare pointer to the image, which as a member
// outlives every window made in a test body.
class TwitterWindow : public ::testing::Test {
protected:
  std::unique_ptr<rCaptureCommons> mSettings = rCaptureCommons::Create();
  zef_test::BitmapPtr mImage = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
};

TEST_F(TwitterWindow, TickingOneBoxUnticksTheOtherAndJustUploadDisablesTheMemo) {
  struct Case {
    const char* what;
    bool tweet, upload;  // the flags before
    bool click_upload;   // else the just-tweet box
    bool tweet_after, upload_after;
  };
  // At most one flag is on after a click, but both may be off: unticking "just upload" in the
  // third case doesn't bring "just tweet" back.
  const Case cases[] = {
      {"just upload over just tweet", true, false, true, false, true},
      {"just tweet over just upload", false, true, false, true, false},
      {"just upload off again", false, true, true, false, false},
      {"just tweet alone", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags are set before the window is made, as its boxes must show them from the start.
    mSettings->tw_justtw = c.tweet;
    mSettings->tw_justup = c.upload;
    TFormTwitter window({.output_name = "/home/ann/shot.png", .bitmap = mImage.get()}, *mSettings);
    window.show();
    zef_test::run_events(20);
    EXPECT_EQ(window.JustTweetBox()->isChecked(), c.tweet);
    EXPECT_EQ(window.JustUploadBox()->isChecked(), c.upload);
    (c.click_upload ? window.JustUploadBox() : window.JustTweetBox())->click();
    EXPECT_EQ(mSettings->tw_justtw, c.tweet_after);
    EXPECT_EQ(mSettings->tw_justup, c.upload_after);
    EXPECT_EQ(window.JustTweetBox()->isChecked(), c.tweet_after);
    EXPECT_EQ(window.JustUploadBox()->isChecked(), c.upload_after);
    // The memo follows the upload flag alone: with "just tweet" ticked there is still a message to
    // write.
    EXPECT_EQ(window.Memo()->isEnabled(), !c.upload_after);
    EXPECT_EQ(text_from_qstring(window.Note()->text()),
              c.upload_after ? "Note: The URL of the image will be stored in Log."
                             : "Note: The URL of the image will be automatically added.");
    // The flags are settings: Cancel keeps them.
    window.reject();
    EXPECT_EQ(mSettings->tw_justup, c.upload_after);
  }
}

TEST_F(TwitterWindow, TheCounterCountsLineBreaksAsTwo) {
  TFormTwitter window({.output_name = "/home/ann/shot.png", .bitmap = mImage.get()}, *mSettings);
  window.show();
  zef_test::run_events(20);
  EXPECT_TRUE(window.Memo()->hasFocus());
  struct Case {
    QString text;
    const char* counter;
    bool black;
    QString kept;  // what the memo holds afterwards
  };
  const QString long_text(150, QLatin1Char('x'));
  // The counter starts at 140 and a line break costs two: "Hi\nthere" is 2 + 2 + 5 = 9, which
  // leaves 131. The number turns from grey to black at 10 left, so 129 letters are still grey and
  // 130 are black, as are 128 letters and a break. Text over the limit is cut, 150 letters to 140,
  // and the counter stops at 0.
  const Case cases[] = {
      {"", "140", false, ""},
      {"Hi\nthere", "131", false, "Hi\nthere"},
      {QString(129, QLatin1Char('a')), "11", false, QString(129, QLatin1Char('a'))},
      {QString(130, QLatin1Char('a')), "10", true, QString(130, QLatin1Char('a'))},
      {QString(128, QLatin1Char('a')) + "\n", "10", true, QString(128, QLatin1Char('a')) + "\n"},
      {QString(140, QLatin1Char('a')), "0", true, QString(140, QLatin1Char('a'))},
      {long_text, "0", true, QString(140, QLatin1Char('x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    window.Memo()->setPlainText(c.text);
    EXPECT_EQ(window.Counter()->text().toStdString(), c.counter);
    EXPECT_EQ(window.Counter()->palette().color(QPalette::WindowText),
              c.black ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(window.Memo()->toPlainText(), c.kept);
  }
  // Shown again, the memo starts empty.
  window.Memo()->setPlainText("left from before");
  // Hiding and showing the same window, rather than making a new one, tests that the reset happens
  // on show.
  window.hide();
  window.show();
  zef_test::run_events(20);
  EXPECT_EQ(window.Memo()->toPlainText(), "");
  EXPECT_EQ(window.Counter()->text().toStdString(), "140");
}

TEST_F(TwitterWindow, SendKeepsTheMemoLinesAndJustUploadFocusesTheHeading) {
  struct Case {
    QString text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n\nthree\n", {"one", "", "three"}},
  };
  for (const Case& c : cases) {
    TFormTwitter window({.output_name = "/home/ann/shot.png", .bitmap = mImage.get()}, *mSettings);
    window.show();
    zef_test::run_events(20);
    window.Memo()->setPlainText(c.text);
    window.SendButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // send_text is dereferenced next, so the test must stop if Send left it unset.
    ASSERT_TRUE(mSettings->send_text);
    // The settings live on through the cases, so this also shows that each Send replaces the lines
    // of the one before instead of adding to them.
    EXPECT_EQ(*mSettings->send_text, c.lines);
  }
  mSettings->tw_justup = true;
  TFormTwitter window({.output_name = "/home/ann/shot.png", .bitmap = mImage.get()}, *mSettings);
  window.show();
  zef_test::run_events(20);
  // In Qt a disabled widget can't hold the focus, so with "just upload" set the window has to open
  // with the focus somewhere other than the memo.
  EXPECT_FALSE(window.Memo()->isEnabled());
  EXPECT_FALSE(window.Memo()->hasFocus());
  window.reject();
}

TEST_F(TwitterWindow, TheAccountWindowWritesTheSettingsAndSaysWhereThePasswordGoes) {
  *mSettings->twlogin->Add() = rTwitterAccount{"ann", "first"};
  mSettings->tw_usernm = "ann";
  mSettings->tw_psswrd = "first";
  TFormConfTwitter window(nullptr, false, -1, -1, *mSettings);
  window.Refresh();
  window.show();
  zef_test::run_events(20);
  auto* user = window.findChild<QLineEdit*>(QStringLiteral("ftpUserNm"));
  auto* password = window.findChild<QLineEdit*>(QStringLiteral("ftpPasswrd"));
  auto* note = window.findChild<QLabel*>(QStringLiteral("twNote"));
  ASSERT_TRUE(user && password && note);
  // The user in the settings is the one stored account, so the combo must stand on its entry,
  // index 0.
  EXPECT_EQ(window.AccountCombo()->currentIndex(), 0);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(text_from_qstring(note->text()), cnTwitterPasswordNote);
  user->setText(QStringLiteral("ben  "));
  password->setText(QStringLiteral("second"));
  EXPECT_EQ(mSettings->tw_usernm, "ben");
  EXPECT_EQ(mSettings->tw_psswrd, "second");
  window.AddAccount();
  // "ben" is a new name, so the account is added beside "ann" and the count goes from 1 to 2.
  EXPECT_EQ(mSettings->twlogin->Count(), 2);
  window.NewEntry();
  EXPECT_EQ(mSettings->tw_usernm, "");
  EXPECT_EQ(mSettings->tw_psswrd, "");
  EXPECT_TRUE(mSettings->TwitterUnset());
}

// send_to_twitter over the process's settings, the windows and the progress box answered as
// a user would, against a local https server.
class SendToTwitter : public send_test::SendFolder {
protected:
  void SetUp() override {
    SendFolder::SetUp();
    TrustCa();
    ASSERT_NE(mWeb.Port(), 0);
    std::filesystem::create_directories(mWeb.Root() + "/up/api");
    std::filesystem::create_directories(mWeb.Root() + "/tw/statuses");
    // The files in the server's folder are its answers. Uploads go to the address with
    // /api/uploadAndPost added, and the mediaurl in this answer is the link the log must show. The
    // status answer below has none, so its log line carries an empty link.
    zef_test::write_file(mWeb.Root() + "/up/api/uploadAndPost",
                         "<rsp status=\"ok\"><mediaurl>https://img.test/a1</mediaurl></rsp>");
    zef_test::write_file(mWeb.Root() + "/tw/statuses/update.xml", "<status/>");
    UseOwnSettings();
  }
  void TearDown() override {
    // The addresses are set for the whole process, so they are cleared here or the next test would
    // send to a server that is gone.
    hosting_endpoints_set({});
    SendFolder::TearDown();
  }

  // Built before SetUp runs, which is why SetUp can check its port. The CA is static and outlives
  // it.
  zef_test::WebServer mWeb{{.tls = &Ca()}};
};

// Until the build is given the service's addresses the send only says that there is no
// image-hosting service: no window asks, the server sees no request, nothing is logged;
// an address makes it send as before.
TEST_F(SendToTwitter, WithoutAServiceOnlyItsBoxShows) {
  // With an account set, no account window comes up, so the lists below hold just the send window
  // or the box.
  mSettings->tw_usernm = "ann";
  mSettings->tw_psswrd = "s3cret";
  struct rCase {
    const char* what;
    rHostingEndpoints endpoints;
    std::vector<std::string> windows;
    size_t requests;
  };
  const rCase cases[] = {
      {"no addresses", {}, {"No Image-Hosting Service"}, 0},
      {"an upload address", {mWeb.Url("/up"), ""}, {"send window"}, 1},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(LogName());
    hosting_endpoints_set(c.endpoints);
    // The server keeps the requests of earlier cases, so each case counts from here.
    const size_t before = mWeb.Requests().size();
    std::vector<std::string> windows;
    send_test::ModalUser user([&](QWidget* modal) {
      if (auto* send = dynamic_cast<TFormTwitter*>(modal)) {
        windows.push_back("send window");
        send->SendButton()->click();
      } else if (auto* box = dynamic_cast<TFormDlg*>(modal); box && !box->ShowsJob()) {
        windows.push_back(send_test::caption_of(*box));
        box->Button(DLG_OK)->click();
      }
    });
    user.Start();
    zef_test::BitmapPtr image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
    EXPECT_EQ(send_to_twitter({.output_name = "/home/ann/shot 1.png", .bitmap = image.get()}), c.requests > 0);
    user.Stop();
    EXPECT_EQ(windows, c.windows);
    EXPECT_EQ(mWeb.Requests().size(), before + c.requests);
    EXPECT_EQ(std::filesystem::exists(LogName()), c.requests > 0);
  }
}

TEST_F(SendToTwitter, EachEndIsLoggedAndShownAsItShouldBe) {
  enum eUser : uint8_t { WAIT, CANCEL, ESCAPE };
  struct Case {
    const char* what;
    rHostingEndpoints endpoints;
    bool just_tweet;
    eUser on_progress;
    bool result;
    std::vector<std::string> windows;  // after the progress box
    const char* message;               // of the log line; null: none
    const char* link;
  };
  // A refused post gets a box and a log line. The two stops differ: the box's Celebrated Cancel
  // button leaves neither box nor log line, while Escape ends as a failed send that is shown and
  // logged. Both need the job still running when the user acts.
  const Case cases[] = {
      {"upload and post", {mWeb.Url("/up"), ""}, false, WAIT, true, {}, "OK", "https://img.test/a1"},
      {"status post: no link", {"", mWeb.Url("/tw")}, true, WAIT, true, {}, "OK", ""},
      {"status post refused", {"", mWeb.Url("/status/401")}, true, WAIT, false, {"Send to Twitter Unsuccessful"},
       "HTTP POST send failure.", ""},
      {"the box's Cancel: nothing told", {mWeb.Url("/silent"), ""}, false, CANCEL, false, {}, nullptr, ""},
      {"Escape: the stop is told", {mWeb.Url("/silent"), ""}, false, ESCAPE, false, {"Send to Twitter Unsuccessful"},
       "Terminated by User.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(LogName());
    hosting_endpoints_set(c.endpoints);
    mSettings->tw_usernm = "ann";
    mSettings->tw_psswrd = "s3cret";
    mSettings->tw_justtw = c.just_tweet;
    const size_t before = mWeb.Requests().size();
    std::vector<std::string> windows;
    // ModalUser acts once per window, at first sight, but here the progress box must be looked at
    // again and again until the request has arrived. So a window is remembered in last when it is
    // acted on, not when it is first seen. The QPointer turns null when that window is destroyed,
    // so a later one at the same address isn't taken for it.
    QPointer<QWidget> last;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      if (auto* send = dynamic_cast<TFormTwitter*>(modal)) {
        if (modal == last) return;
        last = modal;
        send->Memo()->setPlainText(QStringLiteral("Look at this"));
        send->SendButton()->click();
      } else if (auto* box = dynamic_cast<TFormDlg*>(modal)) {
        const std::string caption = send_test::caption_of(*box);
        // The job's messages replace the heading while it runs, so the progress box is known by
        // any of these captions. Any other caption is taken for a result box, recorded and closed
        // with OK.
        if (caption == "Wait please ..." || caption == " Composing message ..." || caption == " Sending Image ...") {
          // Once the server has the request, the user acts.
          if (c.on_progress == WAIT || mWeb.Requests().size() == before) return;
          if (modal == last) return;
          last = modal;
          if (c.on_progress == CANCEL) {
            box->Button(DLG_CANCEL)->click();
          } else {
            // The key is sent straight to the box, so it doesn't matter which widget has the
            // focus.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &key);
          }
          return;
        }
        if (modal == last) return;
        last = modal;
        windows.push_back(caption);
        box->Button(DLG_OK)->click();
      }
    });
    user.start();
    zef_test::BitmapPtr image = zef_test::bitmap_of(40, 30, bmf_default, zef_test::smooth);
    EXPECT_EQ(send_to_twitter({.output_name = "/home/ann/shot 1.png", .bitmap = image.get()}), c.result);
    user.stop();
    EXPECT_EQ(windows, c.windows);
    const std::vector<zef_test::WebRequest> requests = mWeb.Requests();
    // Exactly one request per case, the stopped sends included. This also makes back() the request
    // of this case, so the test must not go on without it.
    ASSERT_EQ(requests.size(), before + 1);
    // A status post never sends the image.
    EXPECT_EQ(requests.back().body.empty(), c.just_tweet);
    ExpectLoggedOnce(SEND_TWITTER, c.message, c.link);
    // The password must not reach the log. The cases without a message have no log file to read.
    if (c.message) EXPECT_EQ(zef_test::read_file(LogName()).find("s3cret"), std::string::npos);
  }
}

}  // namespace
