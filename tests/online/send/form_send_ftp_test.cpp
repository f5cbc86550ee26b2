#include "online/send/form_send_ftp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "platform/zef_platform_qt.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_image.h"

namespace {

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
  server->setText(QStringLiteral("host/a  "));
  EXPECT_EQ(settings->up_server, "host/a");
}

TEST(FtpChannel, UnsetOnlyWithoutServerAndUser) {
  std::unique_ptr<rCaptureCommons> settings = rCaptureCommons::Create();
  struct Case {
    const char* server;
    const char* user;
    bool unset;
  };
  const Case cases[] = {{"", "", true}, {"host", "", false}, {"", "ann", false}};
  for (const Case& c : cases) {
    settings->up_server = c.server;
    settings->up_usernm = c.user;
    EXPECT_EQ(ftp_settings_unset(*settings), c.unset) << c.server << "|" << c.user;
  }
}

}  // namespace
