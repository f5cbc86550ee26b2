// The bases of the channels' send windows and account windows, and the send windows'
// preview of the output image.
//
// A send window shows what is sent (the preview, the file name), lets the user pick a
// stored account and closes with OK through "Send" (only while it is enabled) or with
// Cancel through "Cancel" ("Skip" when the caller skips) or Escape. A channel adds its own
// fields into Fields() and registers its message memo, which alone takes Return.
//
//   TFormSendBase window(call, {.icon = "..\\social_ftp.png", .heading = "Upload to FTP",
//                               .placement = &gCaptureCommons->form_send, .position_only = true},
//                        ftp_account_binding(*gCaptureCommons), open_ftp_accounts);
//   bool send = window.exec() == QDialog::Accepted;
//
// An account window edits the channel's current settings field by field (each edit is
// written at once, trailing blanks cut; filling the fields writes nothing) and its list of
// stored accounts (add, remove, choose, "New Entry").
//
// Without an owner form (no composer: a capture's direct output) both are top-level windows
// with a taskbar entry, brought to the front when shown; with one, its modal children.
// UI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "online/send/com_send_accounts.h"
#include "online/send/com_send_frame.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class TQLNHeading;
class cBitmap;
struct rFormConfig;
struct rInfoWindowFrame;
enum TColorTheme : uint8_t;

// The preview: white, the whole image fitted into the picture less 5 px all round, centred
// and smoothly scaled, and a one-pixel black frame along the edges. The bitmap stays the
// caller's; none draws only the white and the frame.
class TSendViewScene : public TRenderingSceneDirect {
public:
  explicit TSendViewScene(cBitmap* bitmap) : mBitmap(bitmap) {}
  void Render(int32_t width, int32_t height) override;

private:
  cBitmap* mBitmap;
};

// Shows a TSendViewScene; never owns it.
class TSendViewControl : public TQLNCustomControl {
public:
  TSendViewControl(QWidget* owner, TSendViewScene* scene);
  ~TSendViewControl() override;
};

// Keys of the send, account and log windows: Escape closes with Cancel; Return and keypad
// Enter press the focused button or else the default one (when shown and enabled) and go
// no further, except into the memo while it has the focus. True when the key was taken.
bool send_window_key(QDialog& window, QKeyEvent* event, QPushButton* default_button, QWidget* memo);

// Shows the window as the frame wants it: without an owner form it takes a taskbar entry
// and the foreground.
void send_window_present(QWidget* window, QWidget* owner_form);

// How a channel's send window looks.
struct rSendWindowLook {
  std::string icon{};     // the heading's icon
  std::string heading{};  // the heading's caption
  rFormConfig* placement = nullptr;  // the stored placement, or none
  bool position_only = true;         // the placement keeps the window's size
  std::string account_caption = "Account:";  // the label of the account combo
};

class TFormSendBase : public QDialog {
public:
  // Opens the channel's account window modally at (left, top) over the owner form.
  using tEditAccounts = std::function<void(QWidget* owner_form, int32_t left, int32_t top)>;

  TFormSendBase(const rSendCall& call, const rSendWindowLook& look, rAccountBinding accounts,
                tEditAccounts edit_accounts);
  ~TFormSendBase() override;

  // Where a channel puts its own fields, between the file name and the buttons.
  QVBoxLayout* Fields() { return mFields; }
  // The memo that takes Return while it has the focus.
  void SetMemo(QWidget* memo) { mMemo = memo; }

  QPushButton* SendButton() { return mSend; }
  QPushButton* CancelButton() { return mCancel; }
  QPushButton* AccountButton() { return mAccountButton; }
  QComboBox* AccountCombo() { return mAccounts; }
  QLineEdit* FileNameEdit() { return mFileName; }
  TQLNHeading* Heading() { return mHeading; }
  TSendViewScene* Scene() { return mScene.get(); }
  TSendViewControl* Preview() { return mPreview; }
  QWidget* OwnerForm() const { return mOwnerForm; }

  // Fills the combo with the stored accounts and selects the current one; when none
  // matches, none is selected and the combo shows the current key.
  void FillAccounts();
  // Copies the account at the combo index into the settings, then the focus goes to Send.
  void ChooseAccount(int32_t index);
  // The account window over this one, 200 px above the account button; then the combo again.
  void EditAccounts();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QWidget* mOwnerForm;
  rSendWindowLook mLook;
  rAccountBinding mBinding;
  tEditAccounts mEditAccounts;
  bool mFilling = false;
  TQLNHeading* mHeading = nullptr;
  std::unique_ptr<TSendViewScene> mScene;
  TSendViewControl* mPreview = nullptr;
  QLineEdit* mFileName = nullptr;
  QComboBox* mAccounts = nullptr;
  QVBoxLayout* mFields = nullptr;
  QPushButton* mAccountButton = nullptr;
  QPushButton* mSend = nullptr;
  QPushButton* mCancel = nullptr;
  QWidget* mMemo = nullptr;
};

// The windows that edit a channel's settings (its account window, the e-mail template
// window). Shown, they colour their heading and panel, Fill their fields from the settings
// (writing nothing), centre on the owner form (left and top -1, -1) or move to (left, top)
// kept on screen, and with taskbar (and no owner form) take a taskbar entry and the
// foreground. Escape closes them; Return presses only a focused button, and goes into the
// memo while it has the focus.
class TFormSendSettings : public QDialog {
public:
  TFormSendSettings(QWidget* owner_form, bool taskbar, int32_t left, int32_t top);
  ~TFormSendSettings() override;

  TQLNHeading* Heading() { return mHeading; }

protected:
  // The heading, panel and button row, the heading in the theme with the icon and caption.
  rInfoWindowFrame BuildFrame(const std::string& icon, const std::string& heading, TColorTheme theme);
  // The memo that takes Return while it has the focus.
  void SetMemo(QWidget* memo) { mMemo = memo; }
  // The fields from the settings, writing nothing.
  virtual void Fill() = 0;
  // The field that starts with the keys when the window shows (never the heading).
  virtual QWidget* FirstFocus() { return nullptr; }

  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QWidget* mOwnerForm;
  bool mTaskbar;
  int32_t mLeft, mTop;
  TQLNHeading* mHeading = nullptr;
  QWidget* mMemo = nullptr;
};

// The account window's footer note. Without a Secret Service the password is written in the
// settings file under a pass phrase anyone can learn: only the file's own permissions keep it.
// Broken into lines here, as the warnings are: a wrapped label would not make the window tall
// enough for itself.
inline constexpr const char* cnAccountNote =
    "Note: Without the desktop's secret store, the password\n"
    "is kept in your settings file, readable by anyone who\n"
    "can read that file.";
inline constexpr const char* cnAccountNoteSecrets = "Note: Password is kept in the desktop's Secret Service.";

class TFormAccountBase : public TFormSendSettings {
public:
  // left and top -1, -1 centre the window on the owner form (the screen without one);
  // other values move it there, kept on screen. taskbar: without an owner form the window
  // takes a taskbar entry and the foreground.
  TFormAccountBase(QWidget* owner_form, bool taskbar, int32_t left, int32_t top, const std::string& icon,
                   const std::string& heading, rAccountBinding accounts);
  ~TFormAccountBase() override;

  // The channel's fields, in order; each writes into the settings at once.
  QLineEdit* AddTextField(const std::string& caption, std::function<std::string()> get,
                          std::function<void(const std::string&)> set, bool password = false);
  QCheckBox* AddFlagField(const std::string& caption, std::function<bool()> get, std::function<void(bool)> set);
  QSpinBox* AddNumberField(const std::string& caption, int32_t minimum, int32_t maximum,
                           std::function<int32_t()> get, std::function<void(int32_t)> set);
  // Text under the fields so far, its lines as given (the window grows to show them).
  QLabel* AddNote(const std::string& text);

  // Fills the combo and the fields from the settings, writing nothing.
  void Refresh();
  // "Add Account to Profiles": the current settings over the account of their key, or a
  // new account; the combo then selects it.
  void AddAccount();
  // "Remove Account from Profiles": the account of the combo's text, when there is one.
  void RemoveAccount();
  // The account at the combo index into the settings, and the fields refreshed.
  void ChooseAccount(int32_t index);
  // "New Entry": the settings cleared, no account selected, the first field focused.
  void NewEntry();

  QComboBox* AccountCombo() { return mAccounts; }
  QPushButton* AddButton() { return mAdd; }
  QPushButton* RemoveButton() { return mRemove; }
  QPushButton* CloseButton() { return mClose; }
  QWidget* FirstField() const { return mFirstField; }
  QWidget* FirstFocus() override { return mFirstField; }

protected:
  void Fill() override { Refresh(); }

private:
  // Fills the combo with the keys and selects the current one.
  void FillAccounts();
  void FillFields();

  rAccountBinding mBinding;
  bool mFilling = false;
  QComboBox* mAccounts = nullptr;
  QPushButton* mAdd = nullptr;
  QPushButton* mRemove = nullptr;
  QFormLayout* mForm = nullptr;
  QPushButton* mClose = nullptr;
  QWidget* mFirstField = nullptr;
  std::vector<std::function<void()>> mFillers;
};
