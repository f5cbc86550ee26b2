/*
 * Lets the user confirm an upload of the output image by FTP and edit the account for it, and
 * gives the send frame the callbacks it works through. Both windows and the callbacks use one
 * rCaptureCommons, so a value changed in a window is what the next callback reads. send_by_ftp
 * builds the channel over the global settings and passes it to send_run. The windows and the
 * channel hold the settings by reference or raw pointer and do not own them.
 */
#include "online/send/form_send_ftp.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_translate.h"
#include "online/jobs/com_output_jobs.h"
#include "online/send/com_send_accounts.h"
#include "online/send/com_send_ftp.h"
#include "online/send/com_send_log.h"
#include "platform/zef_platform_qt.h"

namespace {

const char* const kFtpIcon = "..\\social_ftp.png";

}  // namespace

// The placement record is settings.form_twit, the same one TFormTwitter passes, so the two send
// windows share one stored position.
TFormFtpSend::TFormFtpSend(const rSendCall& call, rCaptureCommons& settings)
    : TFormSendBase(call, {.icon = kFtpIcon, .heading = ui_text("Upload Image to FTP"),
                           .placement = &settings.form_twit, .position_only = true},
                    ftp_account_binding(settings), open_ftp_accounts),
      mSettings(settings) {
  AccountButton()->setText(qstring_from_text(ui_text("FTP Upload Settings")));
  mOverwrite = new QCheckBox(qstring_from_text(ui_text("Overwrite existing destination file")), this);
  mOverwrite->setObjectName(QStringLiteral("justTw"));
  Fields()->addWidget(mOverwrite);
  // The flag changes at once, whatever becomes of the window.
  connect(mOverwrite, &QCheckBox::clicked, this, [this](bool on) {
    // clicked is emitted for the user's action and not for setChecked, so setting the box here or
    // in showEvent does not run this handler again.
    mSettings.up_overex = on;
    mOverwrite->setChecked(mSettings.up_overex);
  });
}

void TFormFtpSend::showEvent(QShowEvent* event) {
  // Filled at each show rather than in the constructor, so the box matches the flag even if it
  // changed while the window was hidden.
  mOverwrite->setChecked(mSettings.up_overex);
  TFormSendBase::showEvent(event);
}

TFormFTP::TFormFTP(QWidget* owner_form, bool taskbar, int32_t left, int32_t top, rCaptureCommons& settings)
    : TFormAccountBase(owner_form, taskbar, left, top, kFtpIcon, ui_text("FTP Upload Settings"),
                       ftp_account_binding(settings)) {
  // The field lambdas are kept after this constructor returns, so they copy the pointer; capturing
  // the local s by reference would leave them dangling.
  rCaptureCommons* s = &settings;
  AddTextField(
      ui_text("FTP Server / Destination Path (note: use \"/\" for path separator)"), [s] { return s->up_server; },
      [s](const std::string& v) { s->up_server = v; })
      ->setObjectName(QStringLiteral("ftpServer"));
  AddNumberField(
      ui_text("Port"), 0, 65535, [s] { return s->up_port; }, [s](int32_t v) { s->up_port = v; })
      ->setObjectName(QStringLiteral("ftpPort"));
  AddTextField(
      ui_text("Username"), [s] { return s->up_usernm; }, [s](const std::string& v) { s->up_usernm = v; })
      ->setObjectName(QStringLiteral("ftpUserNm"));
  AddTextField(
      ui_text("Password"), [s] { return s->up_psswrd; }, [s](const std::string& v) { s->up_psswrd = v; }, true)
      ->setObjectName(QStringLiteral("ftpPasswrd"));
  AddTextField(
      ui_text("Resulting link URL prefix (note: use \"/\" for path separator)"), [s] { return s->up_prefix; },
      [s](const std::string& v) { s->up_prefix = v; })
      ->setObjectName(QStringLiteral("ftpPrefix"));
  QCheckBox* plain = AddFlagField(
      ui_text("Allow unencrypted FTP"), [s] { return s->up_plain; }, [s](bool on) { s->up_plain = on; });
  plain->setObjectName(QStringLiteral("ftpPlain"));
  mPlainWarning = AddNote(ui_text(
      "Warning: when the server offers no TLS, user name, password and image\n"
      "cross the network readable by anyone on the way."));
  mPlainWarning->setObjectName(QStringLiteral("ftpPlainWarning"));
  QPalette warning = mPlainWarning->palette();
  warning.setColor(QPalette::WindowText, QColor(0xB0, 0x10, 0x10));
  mPlainWarning->setPalette(warning);
  // Shown while the switch is on, whoever set it (the user, an account, "New Entry").
  mPlainWarning->setVisible(false);
  // toggled, unlike clicked, also fires when code sets the box. It fires on a change of state
  // only, so the label has to start hidden to match a box that starts unchecked.
  connect(plain, &QCheckBox::toggled, mPlainWarning, &QLabel::setVisible);
}

void open_ftp_accounts(QWidget* owner_form, int32_t left, int32_t top) {
  if (!gCaptureCommons) return;
  // The taskbar argument is true only when there is no owner form. exec blocks until the window
  // closes, so the window can live on the stack.
  TFormFTP window(owner_form, owner_form == nullptr, left, top, *gCaptureCommons);
  window.Refresh();
  window.exec();
}

bool ftp_settings_unset(const rCaptureCommons& settings) { return settings.FtpUnset(); }

rSendChannel ftp_send_channel(rCaptureCommons& settings) {
  // Each lambda that needs the settings copies this pointer and reads through it when called: an
  // overwrite box ticked in the send window reaches the job although the channel was built
  // earlier. edit_accounts goes through gCaptureCommons instead, so the two agree only when the
  // channel is built over that same object.
  rCaptureCommons* s = &settings;
  return {.kind = SEND_FTP,
          .unset = [s] { return ftp_settings_unset(*s); },
          .edit_accounts = [](QWidget* owner_form) { open_ftp_accounts(owner_form, -1, -1); },
          .send_window =
              [s](const rSendCall& call) {
                // Only an accepted window returns true; closing or cancelling it gives false.
                TFormFtpSend window(call, *s);
                return window.exec() == QDialog::Accepted;
              },
          .progress_text =
              [s](const rSendCall& call) {
                return send_progress_text(ui_text("Uploading Output Image to the FTP ..."), call.output_name,
                                          {{ui_text("FTP Server: "), s->up_server}, {ui_text("Username: "), s->up_usernm}});
              },
          .make_job =
              [s](const rSendCall& call) -> std::shared_ptr<cWorkerImage> {
                return make_worker<cWorkerFTP>(call.bitmap, call.output_name, call.source_file, s->sendto.of_format,
                                               rFtpJobTarget{.server = s->up_server,
                                                             .port = s->up_port,
                                                             .user = s->up_usernm,
                                                             .password = s->up_psswrd,
                                                             .allow_plain = s->up_plain,
                                                             .overwrite = s->up_overex});
              },
          .link = [s](const cWorkerImage& job) { return output_link_url(s->up_prefix, job.SendName()); },
          .failure_title = ui_text("FTP Upload Unsuccessful"),
          .icon = kFtpIcon,
          .box_width = 500,
          .box_height = 240};
}

bool send_by_ftp(const rSendCall& call) {
  // False therefore also stands for a call made before the settings exist, not just for a send
  // that did not succeed.
  if (!gCaptureCommons) return false;
  return send_run(ftp_send_channel(*gCaptureCommons), call);
}
