// The image-hosting channel: its send window "Send Image to Twitter", its account window
// "Twitter Account Settings", and send_to_twitter, the frame of com_send_frame.h over
// cWorkerTwitter. A user's cancel of the progress box logs and shows nothing.
//
//   bool sent = send_to_twitter({.owner_form = composer, .output_name = name, .bitmap = image});
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/send/com_send_frame.h"
#include "online/send/form_send_windows.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QString;
struct rCaptureCommons;

// What the counter shows for the memo's text: 140 less its length, each line break counted
// as the two characters it is sent as.
int32_t twitter_chars_left(const QString& text);
// The memo's text as message lines (a final line break makes no empty line; no text, none).
std::vector<std::string> twitter_message_lines(const QString& text);

// The send window: the base's preview, name and accounts, the message memo with its counter
// and note, and the two boxes that keep "just tweet" and "just upload" from both being set.
class TFormTwitter : public TFormSendBase {
public:
  TFormTwitter(const rSendCall& call, rCaptureCommons& settings);

  QPlainTextEdit* Memo() { return mMemo; }
  QLabel* Counter() { return mLeft; }
  QLabel* Note() { return mNote; }
  QCheckBox* JustTweetBox() { return mJustTweet; }
  QCheckBox* JustUploadBox() { return mJustUpload; }

  // "Send": the memo's lines replace the per-send message, then OK.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void UpdateNote();
  void UpdateCounter();

  rCaptureCommons& mSettings;
  QPlainTextEdit* mMemo = nullptr;
  QLabel* mLeft = nullptr;
  QLabel* mNote = nullptr;
  QCheckBox* mJustTweet = nullptr;
  QCheckBox* mJustUpload = nullptr;
};

// The account window: user name and password, and where the password goes.
class TFormConfTwitter : public TFormAccountBase {
public:
  TFormConfTwitter(QWidget* owner_form, bool taskbar, int32_t left, int32_t top, rCaptureCommons& settings);
};

// The note under the account fields.
inline constexpr const char* cnTwitterPasswordNote =
    "Note: The password is sent only to the image-hosting service,\nover a secure connection.";

// Opens TFormConfTwitter modally over the owner form (centred when left and top are -1).
void open_twitter_accounts(QWidget* owner_form, int32_t left, int32_t top);

// The channel over the settings (which must outlive it).
rSendChannel twitter_send_channel(rCaptureCommons& settings);

// The send over the process's settings; true when the image was uploaded or the status
// posted. Without an image-hosting service (hosting_service_given) a box says so over the
// caller's form, and nothing is asked, sent or logged.
bool send_to_twitter(const rSendCall& call);
