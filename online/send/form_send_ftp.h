// The FTP channel: its send window "Upload Image to FTP", its account window "FTP Upload
// Settings", and send_by_ftp, the frame of com_send_frame.h over cWorkerFTP.
//
//   bool sent = send_by_ftp({.owner_form = composer, .output_name = name, .bitmap = image});
//
// UI thread only.
#pragma once

#include <cstdint>

#include "online/send/com_send_frame.h"
#include "online/send/form_send_windows.h"

class QCheckBox;
class QLabel;
struct rCaptureCommons;

// The send window: the base's preview, name and accounts, and the check box that flips
// the settings' overwrite flag at once.
class TFormFtpSend : public TFormSendBase {
public:
  TFormFtpSend(const rSendCall& call, rCaptureCommons& settings);
  QCheckBox* OverwriteBox() { return mOverwrite; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  rCaptureCommons& mSettings;
  QCheckBox* mOverwrite = nullptr;
};

// The account window: server text, port, user name, password, link prefix, and the switch
// that allows plain FTP, with its warning shown while it is on.
class TFormFTP : public TFormAccountBase {
public:
  TFormFTP(QWidget* owner_form, bool taskbar, int32_t left, int32_t top, rCaptureCommons& settings);
  QLabel* PlainWarning() { return mPlainWarning; }

private:
  QLabel* mPlainWarning = nullptr;
};

// Opens TFormFTP modally over the owner form (centred when left and top are -1).
void open_ftp_accounts(QWidget* owner_form, int32_t left, int32_t top);

// The FTP settings are unset: server text and user name both empty.
bool ftp_settings_unset(const rCaptureCommons& settings);

// The channel over the settings (which must outlive it).
rSendChannel ftp_send_channel(rCaptureCommons& settings);

// The send over the process's settings; true when the image was uploaded.
bool send_by_ftp(const rSendCall& call);
