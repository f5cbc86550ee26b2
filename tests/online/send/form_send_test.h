// A window of each kind for the tests of the send windows: the SMTP account window as the
// mail channel fills it.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <string>

#include "capture/settings/com_capture_commons.h"
#include "online/send/form_send_windows.h"

namespace send_test {

// The SMTP fields, as the mail channel's window has them.
class TTestSmtpWindow : public TFormAccountBase {
public:
  TTestSmtpWindow(rCaptureCommons& s, QWidget* owner = nullptr)
      : TFormAccountBase(owner, true, -1, -1, "..\\social_email.png", "SMTP Server Settings", smtp_account_binding(s)) {
    server = AddTextField("Server:", [&s] { return s.smtp_serv; }, [&s](const std::string& t) { s.smtp_serv = t; });
    use_port = AddFlagField("Use Port", [&s] { return s.smtp_puse; }, [&s](bool on) { s.smtp_puse = on; });
    port = AddNumberField("Port:", 1, 65535, [&s] { return s.smtp_port; }, [&s](int32_t v) { s.smtp_port = v; });
    user = AddTextField("User Name:", [&s] { return s.smtp_user; }, [&s](const std::string& t) { s.smtp_user = t; });
    password = AddTextField(
        "Password:", [&s] { return s.smtp_pssw; }, [&s](const std::string& t) { s.smtp_pssw = t; }, true);
  }
  QLineEdit* server;
  QCheckBox* use_port;
  QSpinBox* port;
  QLineEdit* user;
  QLineEdit* password;
};

}  // namespace send_test
