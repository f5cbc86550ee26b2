// The e-mail channel: its compose window "Send Image by Email", its account window "SMTP
// Settings", the template window "Email Settings", and send_by_email, the frame of
// com_send_frame.h over cWorkerMail.
//
//   bool sent = send_by_email({.owner_form = composer, .output_name = name, .bitmap = image});
//
// UI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "online/send/com_send_frame.h"
#include "online/send/form_send_windows.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TQLNHeading;
struct rCaptureCommons;

// The lines of a memo's text as the settings keep them: none for an empty memo, and no
// empty line for a final line break.
std::vector<std::string> mail_memo_lines(const QPlainTextEdit& memo);

// The compose window: the base's preview, name and accounts, then From, To, Subject and
// the message. Shown, it starts from the template when "Use as Template" is on, else from
// the account's sender with the rest empty; the focus ends on To. Send copies what is
// typed into the per-send fields.
class TFormSend : public TFormSendBase {
public:
  TFormSend(const rSendCall& call, rCaptureCommons& settings);

  QLineEdit* FromEdit() { return mFrom; }
  QLineEdit* ToEdit() { return mTo; }
  QLineEdit* SubjectEdit() { return mSubject; }
  QPlainTextEdit* MessageMemo() { return mText; }

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  rCaptureCommons& mSettings;
  QLineEdit* mFrom = nullptr;
  QLineEdit* mTo = nullptr;
  QLineEdit* mSubject = nullptr;
  QPlainTextEdit* mText = nullptr;
};

// The account window: server, the "Port" switch with its port, user name, password,
// sender, and the switch that allows plain SMTP, with its warning shown while it is on.
class TFormSMTP : public TFormAccountBase {
public:
  TFormSMTP(QWidget* owner_form, bool taskbar, int32_t left, int32_t top, rCaptureCommons& settings);
  QCheckBox* UsePortBox() { return mUsePort; }
  QSpinBox* PortEdit() { return mPort; }
  QCheckBox* PlainBox() { return mPlain; }
  QLabel* PlainWarning() { return mPlainWarning; }

private:
  QCheckBox* mUsePort = nullptr;
  QSpinBox* mPort = nullptr;
  QCheckBox* mPlain = nullptr;
  QLabel* mPlainWarning = nullptr;
};

// The template window: From, To and Subject written into the template as typed, the
// "Use as Template" switch, the message (stored when the window hides), and the button
// to the account window. Escape closes it; Return goes only into the memo.
class TFormEmailShow : public TFormSendSettings {
public:
  // left and top -1, -1 centre it on the owner form (the screen without one).
  TFormEmailShow(QWidget* owner_form, int32_t left, int32_t top, rCaptureCommons& settings);

  QLineEdit* FromEdit() { return mFrom; }
  QLineEdit* ToEdit() { return mTo; }
  QLineEdit* SubjectEdit() { return mSubject; }
  QCheckBox* TemplateBox() { return mTemplate; }
  QPlainTextEdit* MessageMemo() { return mText; }
  QPushButton* SmtpButton() { return mSmtp; }
  QPushButton* CloseButton() { return mClose; }

protected:
  void Fill() override;
  // "From": the window starts on it (the heading takes no focus).
  QWidget* FirstFocus() override;
  void hideEvent(QHideEvent* event) override;

private:
  rCaptureCommons& mSettings;
  bool mFilling = false;
  QLineEdit* mFrom = nullptr;
  QLineEdit* mTo = nullptr;
  QLineEdit* mSubject = nullptr;
  QCheckBox* mTemplate = nullptr;
  QPlainTextEdit* mText = nullptr;
  QPushButton* mSmtp = nullptr;
  QPushButton* mClose = nullptr;
};

// Opens TFormSMTP modally over the owner form (centred when left and top are -1).
void open_smtp_accounts(QWidget* owner_form, int32_t left, int32_t top);
// Opens TFormEmailShow modally over the owner form, centred.
void open_email_settings(QWidget* owner_form);

// The SMTP settings are unset: no server.
bool smtp_settings_unset(const rCaptureCommons& settings);

// The channel over the settings (which must outlive it).
rSendChannel mail_send_channel(rCaptureCommons& settings);

// The send over the process's settings; true when the message was accepted by the server.
bool send_by_email(const rSendCall& call);
