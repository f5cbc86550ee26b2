/*
 * Lets the user write a short message, choose whether message and image both go out, and edit the
 * Twitter account, then supplies the callbacks that turn those choices into a job. The two choice
 * flags go into the shared settings at each click, but the message is stored only when the send
 * window is accepted. The job callback then reads flags, account and message from the settings, so
 * the window has to run before it. send_to_twitter checks for settings and a service before it
 * hands the channel to send_run.
 */
#include "online/send/form_send_hosting.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_translate.h"
#include "online/send/com_send_accounts.h"
#include "online/send/com_send_hosting.h"
#include "online/send/com_send_log.h"
#include "platform/zef_platform_qt.h"

namespace {

const char* const kTwitterIcon = "..\\social_twitter.png";
constexpr int32_t kTwitterChars = 140;

QFont arial(int32_t pixels, bool bold) {
  QFont font(QStringLiteral("Arial"));
  // The size is in pixels, not points, so it does not follow the screen's DPI setting.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Whether there is a service to send to; without one a box says so.
bool twitter_service_ready(const rSendCall& call) {
  if (hosting_service_given()) return true;
  // The box is centred and given the caller's form as owner; its taskbar value is 1 only when the
  // call hides the application.
  message_box({.kind = 2,
               .title = ui_text(cnHostNoServiceTitle),
               .image = kTwitterIcon,
               .text = ui_text(cnHostNoService),
               .buttons = DLG_BIT_OK,
               .width = 400,
               .height = 190,
               .owner_form = call.owner_form,
               .position = PLACE_CENTER,
               .taskbar = uint8_t(call.hide_application ? 1 : 0)});
  return false;
}

}  // namespace

int32_t twitter_chars_left(const QString& text) {
  // size() counts UTF-16 units, so a character outside the basic plane costs two. A line break
  // costs two as well, once in size() and once in count(): "ab\ncd" is 5 + 1 = 6, which leaves
  // 134. The result is negative when the text is too long, and UpdateCounter relies on that.
  return kTwitterChars - int32_t(text.size() + text.count(QLatin1Char('\n')));
}

std::vector<std::string> twitter_message_lines(const QString& text) {
  std::vector<std::string> lines;
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  // A final line break ends the last line and does not open an empty one, and just one is dropped:
  // "a\n" gives {"a"}, while "a\n\n" gives {"a", ""}. Empty text has already returned no lines at
  // all.
  if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
  for (const QString& part : parts) lines.push_back(text_from_qstring(part));
  return lines;
}

TFormTwitter::TFormTwitter(const rSendCall& call, rCaptureCommons& settings)
    : TFormSendBase(call, {.icon = kTwitterIcon, .heading = ui_text("Send Image to Twitter"),
                           .placement = &settings.form_twit, .position_only = true},
                    twitter_account_binding(settings), open_twitter_accounts),
      mSettings(settings) {
  resize(480, 600);
  AccountButton()->setText(qstring_from_text(ui_text("Twitter Account Settings")));

  auto* top = new QHBoxLayout();
  // \x92 is the apostrophe in Windows-1252. The escape ends at the s because s is no hex digit; a
  // letter from a to f there would be taken into it.
  auto* caption = new QLabel(qstring_from_text(ui_text("What\x92s happening ?")), this);
  caption->setFont(arial(16, false));
  top->addWidget(caption, 1, Qt::AlignBottom);
  mLeft = new QLabel(QString::number(kTwitterChars), this);
  mLeft->setObjectName(QStringLiteral("lbLeft"));
  mLeft->setFont(arial(26, true));
  mLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  top->addWidget(mLeft);
  Fields()->addLayout(top);

  mMemo = new QPlainTextEdit(this);
  mMemo->setObjectName(QStringLiteral("sendText"));
  mMemo->setFont(arial(13, false));
  mMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves to the next control instead of putting a tab character into the message.
  mMemo->setTabChangesFocus(true);
  mMemo->setFixedHeight(84);
  caption->setBuddy(mMemo);
  Fields()->addWidget(mMemo);
  SetMemo(mMemo);

  mNote = new QLabel(this);
  mNote->setObjectName(QStringLiteral("lbNote"));
  Fields()->addWidget(mNote);
  mJustTweet = new QCheckBox(qstring_from_text(ui_text("Don't upload the Image, just send Tweet")), this);
  mJustTweet->setObjectName(QStringLiteral("justTw"));
  Fields()->addWidget(mJustTweet);
  mJustUpload = new QCheckBox(qstring_from_text(ui_text("Don't Tweet, just upload the Image")), this);
  mJustUpload->setObjectName(QStringLiteral("justUpl"));
  Fields()->addWidget(mJustUpload);

  // The flags change at once, whatever becomes of the window; never both.
  connect(mJustUpload, &QCheckBox::clicked, this, [this](bool on) {
    // setChecked does not emit clicked, so clearing the other box does not run its handler, and
    // its flag has to be cleared here by hand. With tweet-only on, a click on this box leaves
    // tw_justup true and tw_justtw false.
    mSettings.tw_justup = on;
    if (mSettings.tw_justup && mSettings.tw_justtw) {
      mSettings.tw_justtw = false;
      mJustTweet->setChecked(false);
    }
    mJustUpload->setChecked(mSettings.tw_justup);
    UpdateNote();
  });
  connect(mJustTweet, &QCheckBox::clicked, this, [this](bool on) {
    mSettings.tw_justtw = on;
    if (mSettings.tw_justup && mSettings.tw_justtw) {
      mSettings.tw_justup = false;
      mJustUpload->setChecked(false);
      // The note and the memo depend on tw_justup alone, so they need an update only when this
      // click has cleared it.
      UpdateNote();
    }
    mJustTweet->setChecked(mSettings.tw_justtw);
  });
  connect(mMemo, &QPlainTextEdit::textChanged, this, [this] { UpdateCounter(); });
}

void TFormTwitter::UpdateNote() {
  const bool just_upload = mSettings.tw_justup;
  mNote->setText(qstring_from_text(ui_text(just_upload ? "Note: The URL of the image will be stored in Log."
                                                       : "Note: The URL of the image will be automatically added.")));
  // Disabling the memo keeps its text, and accept() still stores whatever it holds.
  mMemo->setEnabled(!just_upload);
}

void TFormTwitter::UpdateCounter() {
  QString text = mMemo->toPlainText();
  if (twitter_chars_left(text) < 0) {
    // At most 140, as sent: what was typed or pasted beyond is cut off.
    while (!text.isEmpty() && twitter_chars_left(text) < 0) text.chop(1);
    // setPlainText would otherwise emit textChanged and enter this method again from inside
    // itself. The cut works from the end: 139 letters and a line break count 141, so the break is
    // chopped and 1 is left.
    const QSignalBlocker quiet(mMemo);
    mMemo->setPlainText(text);
    // setPlainText puts the cursor at the start, so without this the next typed letter would land
    // before the text.
    mMemo->moveCursor(QTextCursor::End);
  }
  // Counted again because the text may just have been cut. The number turns from grey to black at
  // 10: 129 plain letters leave 11 and stay grey, 130 leave 10 and show black.
  const int32_t left = twitter_chars_left(text);
  mLeft->setText(QString::number(left));
  QPalette palette = mLeft->palette();
  palette.setColor(QPalette::WindowText, left <= 10 ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
  mLeft->setPalette(palette);
}

void TFormTwitter::showEvent(QShowEvent* event) {
  // The previous message is not offered again.
  mMemo->clear();
  // Called directly so that number and colour are right whether or not clear() emitted
  // textChanged.
  UpdateCounter();
  mJustTweet->setChecked(mSettings.tw_justtw);
  mJustUpload->setChecked(mSettings.tw_justup);
  UpdateNote();
  TFormSendBase::showEvent(event);
  // UpdateNote has to run before this test, since it sets the enabled state. A disabled memo
  // cannot take the focus, so in upload-only mode the account list gets it.
  if (mMemo->isEnabled()) {
    mMemo->setFocus(Qt::OtherFocusReason);
  } else {
    AccountCombo()->setFocus(Qt::OtherFocusReason);
  }
}

void TFormTwitter::accept() {
  // Stored before the base accepts, so the message is in the settings when exec returns. The
  // assignment frees the previous list, so a raw pointer taken from send_text earlier is no longer
  // valid. A cancelled window leaves the previous list in place.
  mSettings.send_text = std::make_unique<std::vector<std::string>>(twitter_message_lines(mMemo->toPlainText()));
  TFormSendBase::accept();
}

TFormConfTwitter::TFormConfTwitter(QWidget* owner_form, bool taskbar, int32_t left, int32_t top,
                                   rCaptureCommons& settings)
    : TFormAccountBase(owner_form, taskbar, left, top, kTwitterIcon, ui_text("Twitter Account Settings"),
                       twitter_account_binding(settings)) {
  // Copied into the getters and setters below, which read and write the settings directly; the
  // settings must outlive the window.
  rCaptureCommons* s = &settings;
  AddTextField(
      ui_text("Username"), [s] { return s->tw_usernm; }, [s](const std::string& v) { s->tw_usernm = v; })
      ->setObjectName(QStringLiteral("ftpUserNm"));
  AddTextField(
      ui_text("Password"), [s] { return s->tw_psswrd; }, [s](const std::string& v) { s->tw_psswrd = v; }, true)
      ->setObjectName(QStringLiteral("ftpPasswrd"));
  AddNote(ui_text(cnTwitterPasswordNote))->setObjectName(QStringLiteral("twNote"));
}

void open_twitter_accounts(QWidget* owner_form, int32_t left, int32_t top) {
  if (!gCaptureCommons) return;
  TFormConfTwitter window(owner_form, owner_form == nullptr, left, top, *gCaptureCommons);
  window.Refresh();
  window.exec();
}

rSendChannel twitter_send_channel(rCaptureCommons& settings) {
  // The callbacks read through this pointer when they run, so account and flag changes made in the
  // windows are seen. edit_accounts opens its window over gCaptureCommons, so the channel should
  // be built over that same object.
  rCaptureCommons* s = &settings;
  return {.kind = SEND_TWITTER,
          .unset = [s] { return s->TwitterUnset(); },
          .edit_accounts = [](QWidget* owner_form) { open_twitter_accounts(owner_form, -1, -1); },
          .send_window =
              [s](const rSendCall& call) {
                TFormTwitter window(call, *s);
                return window.exec() == QDialog::Accepted;
              },
          .progress_text =
              [s](const rSendCall& call) {
                return send_progress_text(ui_text("Sending Output Image to Twitter ..."), call.output_name,
                                          {{ui_text("Account: "), s->tw_usernm}});
              },
          .make_job =
              [s](const rSendCall& call) -> std::shared_ptr<cWorkerImage> {
                // The message is lent, not handed over: the settings own the list, and the pointer
                // is null when they hold none. It must not be replaced while something still reads
                // through it.
                return make_worker<cWorkerTwitter>(call.bitmap, call.output_name, call.source_file, s->sendto.of_format,
                                                   rHostingJobTarget{.user = s->tw_usernm,
                                                                     .password = s->tw_psswrd,
                                                                     .message = s->send_text.get(),
                                                                     .just_tweet = s->tw_justtw,
                                                                     .just_upload = s->tw_justup});
              },
          .link =
              [](const cWorkerImage& job) {
                // The frame passes the job as its base type; a job of another class gives an empty
                // link here instead of a bad cast.
                const auto* hosting = dynamic_cast<const cWorkerTwitter*>(&job);
                return hosting ? hosting->MediaUrl() : std::string();
              },
          .failure_title = ui_text("Send to Twitter Unsuccessful"),
          .icon = kTwitterIcon,
          .box_width = 400,
          .box_height = 240,
          .cancel_policy = SEND_CANCEL_SILENT};
}

bool send_to_twitter(const rSendCall& call) {
  // The settings are tested first, so without them the call returns false and shows no box. The
  // service test comes before any send window, so the user does not write a message that has
  // nowhere to go.
  if (!gCaptureCommons || !twitter_service_ready(call)) return false;
  return send_run(twitter_send_channel(*gCaptureCommons), call);
}
