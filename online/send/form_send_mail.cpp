/*
 * Collects an e-mail in a compose window, edits the SMTP settings and a reusable message in two
 * others, and describes the whole as a channel for send_run. The windows and the channel share one
 * rCaptureCommons and pass data through it. The compose window starts from the mail_ fields when
 * the template is on, and its accept stores what was typed in the send_ fields. The channel's
 * progress text and job read those send_ fields, so they count on accept having run before them.
 * The channel and the windows hold plain pointers or references to the settings, which therefore
 * must outlive them.
 */
#include "online/send/form_send_mail.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "online/jobs/com_output_jobs.h"
#include "online/send/com_send_accounts.h"
#include "online/send/com_send_log.h"
#include "online/send/com_send_mail.h"
#include "platform/zef_platform_qt.h"

namespace {

const char* const kMailIcon = "..\\social_email.png";

QString mail_caption(std::string_view text) { return qstring_from_text(ui_text(text)); }

QLineEdit* mail_line_edit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QPlainTextEdit* mail_memo(QWidget* parent, const char* name) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setFont(QFont(QStringLiteral("Arial")));
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the memo as it leaves every other field; Return stays a line break.
  memo->setTabChangesFocus(true);
  return memo;
}

// A null list empties the memo. Lines are joined by single breaks with none after the last, so
// {"a", "b"} becomes "a\nb", which mail_memo_lines splits into the same two lines.
void mail_memo_fill(QPlainTextEdit& memo, const std::vector<std::string>* lines) {
  QStringList texts;
  if (lines)
    for (const std::string& line : *lines) texts << qstring_from_text(line);
  memo.setPlainText(texts.join(QLatin1Char('\n')));
}

QPushButton* mail_button(QWidget* parent, std::string_view caption, const char* name) {
  auto* button = new QPushButton(mail_caption(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Without this, Return in a line edit could press the button, because push buttons in a dialog
  // are auto-default.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// An empty memo gives no lines at all. One final line break is taken as the end of the last line
// and not as an empty line after it: "a\n" gives {"a"}, while "a\n\n" gives {"a", ""} because a
// single empty part is removed. A memo holding just one break gives one empty line.
std::vector<std::string> mail_memo_lines(const QPlainTextEdit& memo) {
  std::vector<std::string> lines;
  const QString text = memo.toPlainText();
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
  for (const QString& part : parts) lines.push_back(text_from_qstring(part));
  return lines;
}

// ---- the compose window ----

TFormSend::TFormSend(const rSendCall& call, rCaptureCommons& settings)
    : TFormSendBase(call, {.icon = kMailIcon, .heading = ui_text("Send Image by Email"),
                           .placement = &settings.form_send, .position_only = false,
                           .account_caption = "Use SMTP Server Settings:"},
                    smtp_account_binding(settings), open_smtp_accounts),
      mSettings(settings) {
  AccountButton()->setText(mail_caption("SMTP Server Settings"));
  AccountButton()->setObjectName(QStringLiteral("sendSMTP"));
  SendButton()->setObjectName(QStringLiteral("sendSend"));
  CancelButton()->setObjectName(QStringLiteral("sendCancel"));
  setSizeGripEnabled(true);
  setMinimumSize(450, 420);
  resize(480, 640);
  auto* form = new QFormLayout();
  form->setContentsMargins(0, 0, 0, 0);
  mFrom = mail_line_edit(this, "sendFrom");
  mTo = mail_line_edit(this, "sendTo");
  mSubject = mail_line_edit(this, "sendSubj");
  form->addRow(mail_caption("From (sender email)"), mFrom);
  form->addRow(mail_caption("To (recipient email)"), mTo);
  form->addRow(mail_caption("Subject"), mSubject);
  Fields()->addLayout(form);
  Fields()->addWidget(new QLabel(mail_caption("Message text"), this));
  mText = mail_memo(this, "sendText");
  mText->setMinimumHeight(90);
  Fields()->addWidget(mText, 1);
  SetMemo(mText);
  // After the base's own handler, which copied the account into the settings.
  connect(AccountCombo(), &QComboBox::activated, this, [this](int) {
    // The chosen account's sender also replaces the template's sender, so the next show with the
    // template on starts with it. The signal comes from a choice by the user, not from code
    // setting the index, so filling the combo box leaves the template alone.
    mSettings.mail_from = mSettings.smtp_from;
    mFrom->setText(qstring_from_text(mSettings.smtp_from));
  });
  // Each call links one pair, so the calls must follow the order of the chain.
  setTabOrder(mFrom, mTo);
  setTabOrder(mTo, mSubject);
  setTabOrder(mSubject, mText);
}

// Fills the fields afresh at each show, so text typed before an earlier hide is not kept. With the
// template on, all four come from the mail_ fields; otherwise the account's sender is filled in
// and the rest is empty.
void TFormSend::showEvent(QShowEvent* event) {
  if (mSettings.mail_temp) {
    mFrom->setText(qstring_from_text(mSettings.mail_from));
    mTo->setText(qstring_from_text(mSettings.mail_to));
    mSubject->setText(qstring_from_text(mSettings.mail_subj));
    mail_memo_fill(*mText, mSettings.mail_text.get());
  } else {
    mFrom->setText(qstring_from_text(mSettings.smtp_from));
    mTo->clear();
    mSubject->clear();
    mText->clear();
  }
  TFormSendBase::showEvent(event);
  // Set after the base's handler, so that the recipient has the focus whatever that handler did
  // with it.
  mTo->setFocus(Qt::OtherFocusReason);
}

// The values must be in the settings before the base accepts: exec then returns, the window is
// destroyed, and the channel reads only the settings.
void TFormSend::accept() {
  mSettings.send_from = text_from_qstring(mFrom->text());
  mSettings.send_to = text_from_qstring(mTo->text());
  mSettings.send_subject = text_from_qstring(mSubject->text());
  // A new vector replaces the old one, so a pointer taken earlier from send_text.get() is no
  // longer valid. An empty memo stores an empty vector, not null.
  mSettings.send_text = std::make_unique<std::vector<std::string>>(mail_memo_lines(*mText));
  TFormSendBase::accept();
}

// ---- the account window ----

TFormSMTP::TFormSMTP(QWidget* owner_form, bool taskbar, int32_t left, int32_t top, rCaptureCommons& settings)
    : TFormAccountBase(owner_form, taskbar, left, top, kMailIcon, ui_text("SMTP Settings"),
                       smtp_account_binding(settings)) {
  // The field callbacks below copy this pointer and use it for as long as the window lives. Each
  // pair reads and writes the settings directly, so the window holds no account values of its own
  // beyond what its widgets show.
  rCaptureCommons* s = &settings;
  AddTextField(
      ui_text("SMTP Server"), [s] { return s->smtp_serv; }, [s](const std::string& v) { s->smtp_serv = v; })
      ->setObjectName(QStringLiteral("smtpServer"));
  mUsePort = AddFlagField(ui_text("Port"), [s] { return s->smtp_puse; }, [s](bool on) { s->smtp_puse = on; });
  mUsePort->setObjectName(QStringLiteral("smtpUsePort"));
  // The limits are those of a 16-bit port number, so the spin box cannot hold a value outside
  // them.
  mPort = AddNumberField(
      ui_text("Port number"), 0, 65535, [s] { return s->smtp_port; }, [s](int32_t v) { s->smtp_port = v; });
  mPort->setObjectName(QStringLiteral("smtpPort"));
  AddTextField(
      ui_text("Username"), [s] { return s->smtp_user; }, [s](const std::string& v) { s->smtp_user = v; })
      ->setObjectName(QStringLiteral("smtpUsername"));
  AddTextField(
      ui_text("Password"), [s] { return s->smtp_pssw; }, [s](const std::string& v) { s->smtp_pssw = v; }, true)
      ->setObjectName(QStringLiteral("smtpPassw"));
  AddTextField(
      ui_text("From (sender email)"), [s] { return s->smtp_from; }, [s](const std::string& v) { s->smtp_from = v; })
      ->setObjectName(QStringLiteral("smtpSender"));
  mPlain = AddFlagField(
      ui_text("Allow unencrypted SMTP"), [s] { return s->smtp_plain; }, [s](bool on) { s->smtp_plain = on; });
  mPlain->setObjectName(QStringLiteral("smtpPlain"));
  mPlainWarning = AddNote(ui_text(
      "Warning: when the server offers no STARTTLS, user name, password and\n"
      "message cross the network readable by anyone on the way."));
  mPlainWarning->setObjectName(QStringLiteral("smtpPlainWarning"));
  QPalette warning = mPlainWarning->palette();
  warning.setColor(QPalette::WindowText, QColor(0xB0, 0x10, 0x10));
  mPlainWarning->setPalette(warning);
  // Matches the box, which starts unticked: toggled fires only on a change, so nothing would hide
  // the warning at the start. When the stored setting ticks the box later, the same signal shows
  // it.
  mPlainWarning->setVisible(false);
  connect(mPlain, &QCheckBox::toggled, mPlainWarning, &QLabel::setVisible);
  // The port counts only while "Port" is ticked, whoever ticked it (the user, an account,
  // "New Entry"); a tick by the user goes on into the port.
  mPort->setEnabled(false);
  // toggled also fires when code sets the box, which keeps the port field right when values are
  // loaded.
  connect(mUsePort, &QCheckBox::toggled, mPort, &QSpinBox::setEnabled);
  // clicked comes from the user only, so loading an account does not move the focus. It follows
  // toggled, so the port field is already enabled here; a disabled widget could not take the
  // focus.
  connect(mUsePort, &QCheckBox::clicked, this, [this](bool on) {
    if (on) mPort->setFocus(Qt::OtherFocusReason);
  });
}

// ---- the template window ----

TFormEmailShow::TFormEmailShow(QWidget* owner_form, int32_t left, int32_t top, rCaptureCommons& settings)
    : TFormSendSettings(owner_form, false, left, top), mSettings(settings) {
  setSizeGripEnabled(true);
  setMinimumSize(500, 370);
  resize(500, 400);
  const rInfoWindowFrame frame = BuildFrame(kMailIcon, "Email Settings", CT_BLUE);

  auto* form = new QFormLayout();
  form->setContentsMargins(0, 0, 0, 0);
  mFrom = mail_line_edit(frame.panel, "mailFrom");
  mTo = mail_line_edit(frame.panel, "mailTo");
  mSubject = mail_line_edit(frame.panel, "mailSubject");
  form->addRow(mail_caption("From (sender email)"), mFrom);
  form->addRow(mail_caption("To (recipient email)"), mTo);
  form->addRow(mail_caption("Subject"), mSubject);
  mTemplate = new QCheckBox(mail_caption("Use as Template"), frame.panel);
  mTemplate->setObjectName(QStringLiteral("mailAsTempl"));
  form->addRow(QString(), mTemplate);
  frame.panel_layout->addLayout(form);
  frame.panel_layout->addWidget(new QLabel(mail_caption("Message text"), frame.panel));
  mText = mail_memo(frame.panel, "mailMessage");
  frame.panel_layout->addWidget(mText, 1);
  SetMemo(mText);

  mSmtp = mail_button(this, "SMTP Server Settings", "mailSMTP");
  mClose = mail_button(this, "Close", "closeButton");
  frame.bottom->addWidget(mSmtp);
  frame.bottom->addStretch(1);
  frame.bottom->addWidget(mClose);

  rCaptureCommons* s = &settings;
  // Binds one edit to one string of the settings, named by a member pointer, so the three fields
  // share this handler. Each keystroke is stored at once, without trailing blanks. The edit itself
  // keeps them: after "Hello " the setting holds "Hello", and typing on to "Hello world" still
  // works.
  const auto written = [this](QLineEdit* edit, std::string rCaptureCommons::*field) {
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
      if (!mFilling) mSettings.*field = trim_right(text_from_qstring(text));
    });
  };
  written(mFrom, &rCaptureCommons::mail_from);
  written(mTo, &rCaptureCommons::mail_to);
  written(mSubject, &rCaptureCommons::mail_subj);
  connect(mTemplate, &QCheckBox::toggled, this, [this, s](bool on) {
    if (!mFilling) s->mail_temp = on;
  });
  // Closing by reject loses nothing, because the fields and the box are stored as they change and
  // the message is stored on hiding.
  connect(mClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(mSmtp, &QPushButton::clicked, this, [this] {
    // The lower left corner of the button in screen coordinates. With the corner at (300, 500) the
    // account window is placed at (195, 502), just below the button and shifted to the left.
    const QPoint corner = mSmtp->mapToGlobal(QPoint(0, mSmtp->height()));
    TFormSMTP window(this, false, corner.x() - 105, corner.y() + 2, mSettings);
    window.Refresh();
    window.exec();
  });
  setTabOrder(mFrom, mTo);
  setTabOrder(mTo, mSubject);
  setTabOrder(mSubject, mTemplate);
  setTabOrder(mTemplate, mText);
  setTabOrder(mText, mSmtp);
  setTabOrder(mSmtp, mClose);
}

void TFormEmailShow::Fill() {
  // setText and setChecked emit the same signals as the user's edits. The flag keeps the handlers
  // from writing these values back, which would trim the stored texts merely because the window
  // was opened.
  mFilling = true;
  mFrom->setText(qstring_from_text(mSettings.mail_from));
  mTo->setText(qstring_from_text(mSettings.mail_to));
  mSubject->setText(qstring_from_text(mSettings.mail_subj));
  mTemplate->setChecked(mSettings.mail_temp);
  mail_memo_fill(*mText, mSettings.mail_text.get());
  mFilling = false;
}

QWidget* TFormEmailShow::FirstFocus() { return mFrom; }

// The memo has no change handler, so this is where its text reaches the settings. It is stored
// whenever the window hides, however it was closed, and an empty memo leaves an empty vector.
void TFormEmailShow::hideEvent(QHideEvent* event) {
  mSettings.mail_text = std::make_unique<std::vector<std::string>>(mail_memo_lines(*mText));
  QDialog::hideEvent(event);
}

// ---- the channel ----

void open_smtp_accounts(QWidget* owner_form, int32_t left, int32_t top) {
  if (!gCaptureCommons) return;
  // The second argument, taskbar, is true only without an owner form.
  TFormSMTP window(owner_form, owner_form == nullptr, left, top, *gCaptureCommons);
  window.Refresh();
  window.exec();
}

void open_email_settings(QWidget* owner_form) {
  if (!gCaptureCommons) return;
  TFormEmailShow window(owner_form, -1, -1, *gCaptureCommons);
  window.exec();
}

bool smtp_settings_unset(const rCaptureCommons& settings) { return settings.SmtpUnset(); }

// The callbacks copy the pointer and read the settings when they are called, not when the channel
// is built. That lets one channel be made before the compose window opens and still see what the
// user typed there. The link callback returns an empty text, as a mail has no address to show
// afterwards.
rSendChannel mail_send_channel(rCaptureCommons& settings) {
  rCaptureCommons* s = &settings;
  return {.kind = SEND_EMAIL,
          .unset = [s] { return smtp_settings_unset(*s); },
          .edit_accounts = [](QWidget* owner_form) { open_smtp_accounts(owner_form, -1, -1); },
          .send_window =
              [s](const rSendCall& call) {
                // The window lives only for this call. What remains of it is the result and the
                // send_ fields that accept stored; after a cancel those still hold the values of
                // an earlier send.
                TFormSend window(call, *s);
                return window.exec() == QDialog::Accepted;
              },
          .progress_text =
              [s](const rSendCall& call) {
                // Lists the server and user name from the account but leaves the password out,
                // since this text is shown on screen.
                return send_progress_text(ui_text("Sending Output Image by EMail ..."), call.output_name,
                                          {{ui_text("From: "), s->send_from},
                                           {ui_text("To: "), s->send_to},
                                           {ui_text("Subject: "), s->send_subject},
                                           {ui_text("Mail Server: "), s->smtp_serv},
                                           {ui_text("Username: "), s->smtp_user}});
              },
          .make_job =
              [s](const rSendCall& call) -> std::shared_ptr<cWorkerImage> {
                // Server, port and login come from the account fields, the message from the send_
                // fields. The lines are handed over as a pointer to the vector the settings own:
                // it is null if no message was ever accepted, and the next accept replaces the
                // vector.
                return make_worker<cWorkerMail>(call.bitmap, call.output_name, call.source_file, s->sendto.of_format,
                                                rMailJobTarget{.server = s->smtp_serv,
                                                               .use_port = s->smtp_puse,
                                                               .port = s->smtp_port,
                                                               .user = s->smtp_user,
                                                               .password = s->smtp_pssw,
                                                               .allow_plain = s->smtp_plain},
                                                rMailJobMessage{.from = s->send_from,
                                                                .to = s->send_to,
                                                                .subject = s->send_subject,
                                                                .lines = s->send_text.get()});
              },
          .link = [](const cWorkerImage&) { return std::string(); },
          .failure_title = ui_text("Send Mail Unsuccessful"),
          .icon = kMailIcon,
          .box_width = 500,
          .box_height = 330};
}

bool send_by_email(const rSendCall& call) {
  // Without settings there is neither an account nor a place for the message, so this counts as
  // not sent and no window opens.
  if (!gCaptureCommons) return false;
  return send_run(mail_send_channel(*gCaptureCommons), call);
}
