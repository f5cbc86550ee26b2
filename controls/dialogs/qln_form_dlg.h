// The message box: the one window through which the programs tell the user something, ask a
// question or follow a background job. message_box builds a TFormDlg, runs it modally and
// answers the button chosen: 1 OK (or the job ended), 2 Cancel (also Escape and the window's
// close button), 6 Yes, 7 No, a value a custom handler chose with SetResult, or -1 when the
// window could not be made. The text is rich-text mark-up shown in an info view, so it may
// carry colours, paragraphs and links. Its arguments are the fields of rMessageBoxOptions,
// named at the call and in their order; what is not named keeps its default:
//
//   int32_t r = message_box({.kind = 3, .title = "Save Changes", .text = "Save the composition?",
//                            .buttons = DLG_BIT_YES | DLG_BIT_NO, .owner_form = owner,
//                            .position = PLACE_CENTER, .default_result = DLG_RESULT_YES});
//
// A job given to the box is started when the box shows; its messages and progress are posted
// by value to the UI thread, and the box closes with 1 when the job ends (once the window
// manager has shown it, a moment at most after the end), or with 2 after
// Cancel (which aborts it with user cancel). Escape closes with 2 without touching the job,
// which the caller then stops as it would any other. Whichever way the box closes, the job's
// callbacks are cleared first, and a value already posted finds the box gone.
//
// Keys: the button of the default result (else the rightmost shown) has the focus at first
// and is the default: Return and keypad Enter press the focused button, or the default one
// when the focus is on none (the text, the check box); Space presses the focused button;
// Escape closes with 2 whatever the buttons. The heading shows the kind's own colours, and
// every focus shows from the start.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/dialogs/qln_message_box.h"

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QObject;
class QProgressBar;
class QPushButton;
class QTimer;
class TInfoControl;
class TInfoScene;
class TInfoSceneHRefs;
class TQLNHeading;
class cBase;
class cWorker;

// The looks of rMessageBoxOptions::kind, by name.
constexpr uint8_t cnBoxWarning = 0;
constexpr uint8_t cnBoxError = 1;
constexpr uint8_t cnBoxInformation = 2;
constexpr uint8_t cnBoxQuestion = 3;
constexpr uint8_t cnBoxCustom = 5;

// What a message box shows and how, in the order the box takes them.
struct rMessageBoxOptions {
  QObject* owner = nullptr;  // not used
  // The look: 0 warning, 1 error, 2 information, 3 confirmation, any other custom.
  uint8_t kind = 0;
  std::string title{};  // caption of the heading
  std::string image{};  // file name of the heading's icon; empty: the kind's own
  std::string text{};  // the message, rich-text mark-up
  uint16_t buttons = DLG_BIT_OK;  // eDlgButtonBits
  int32_t width = 0;   // client width in pixels; 0 or less: 450
  int32_t height = 0;  // client height in pixels; 0 or less: 200
  QWidget* owner_form = nullptr;  // the window the box is placed against
  // Placement mode of window_place_relative (PLACE_CENTER ...); 6: at (left, top).
  uint8_t position = 0;
  // The result whose button takes the focus (1 OK, 6 Yes, 7 No); anything else focuses
  // the rightmost shown button.
  int32_t default_result = 0;
  int32_t left = 0, top = 0;  // screen position for position 6
  cButton* chain = nullptr;   // custom captions, widths and handlers; the box owns it
  bool* dont_show = nullptr;  // shows "Don't show this dialog next time" bound to it
  cWorker* job = nullptr;     // a job the box starts, shows and waits for
  std::string window_caption{};  // empty: the translated application title
  uint8_t taskbar = 0;         // a taskbar button while the box shows
  // The check box's caption in place of "Don't show this dialog next time".
  std::string dont_show_caption{};
};

// Drops the user's input while installed on the application.
class cInputHold : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFormDlg : public QDialog {
public:
  explicit TFormDlg(QWidget* parent = nullptr);
  ~TFormDlg() override;

  // The whole set-up and modal run behind message_box (owner is not used). The box takes
  // the given client size, grown where the "Don't show" box or the text would not fit it
  // (the text within the screen's height), so it shows whole without a scroll bar.
  int32_t Execute(const rMessageBoxOptions& options);

  // For handlers: the first description of the chain with that id, or null.
  cButton* FindButton(uint8_t id) const { return cButton::Find(mChain, id); }
  // A value above 0 closes the box with it when the custom handler returns.
  void SetResult(int32_t value) { mCustomResult = value; }
  // The captions of the check box and the buttons and the window caption, translated.
  void LocalizeCaptions();

  // The job's message handler (its thread): posts the message, percentage and title by value.
  void UpdateProgress(cBase* sender);
  // What a posted update does on the UI thread.
  void ShowProgress(const std::string& message, int32_t percent, const std::string& title);

  TQLNHeading* Heading() { return mHeading; }
  // A progress box: it shows a job and closes when the job ends.
  bool ShowsJob() const { return mJob != nullptr; }
  QPushButton* Button(uint8_t id) { return mButtons[id]; }
  QCheckBox* DontShow() { return mDontShowBox; }
  QProgressBar* ProgressBar() { return mProgress; }
  QLabel* ProgressTitle() { return mProgressTitle; }
  QWidget* TextPanel() { return mTextPanel; }
  QWidget* FocusControl() { return mFocus; }
  // The button Return presses when the focus is on no button; null without buttons.
  QPushButton* DefaultButton() { return mDefault; }
  TInfoControl* InfoControl() { return mControl; }
  TInfoScene* InfoScene() { return mScene.get(); }

  // Every way of closing ends here: the timer stops and the job's callbacks are cleared.
  void done(int result) override;
  // The window's close button (and Escape without a job): as Cancel.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Return and keypad Enter: the focused button, else the default one.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ButtonClick(uint8_t id);
  // Places the panels, buttons, bar and label for the client size.
  void Arrange();
  // The box's text laid out anew at the text control's width, as its content layers.
  void LayOutText();
  void TimerTick();
  void ReleaseJob();

  bool mRunning = false;  // inside Execute's run
  std::unique_ptr<cInputHold> mInputHold;
  TQLNHeading* mHeading = nullptr;
  QFrame* mBevel = nullptr;
  QWidget* mBottom = nullptr;
  QPushButton* mButtons[4] = {nullptr, nullptr, nullptr, nullptr};  // by eDlgButtonId
  QCheckBox* mDontShowBox = nullptr;
  QWidget* mMiddle = nullptr;
  QWidget* mTextPanel = nullptr;
  QProgressBar* mProgress = nullptr;
  QLabel* mProgressTitle = nullptr;
  QTimer* mTimer = nullptr;
  QElapsedTimer mShownFor;
  std::unique_ptr<TInfoScene> mScene;
  std::unique_ptr<TInfoSceneHRefs> mOverlay;
  TInfoControl* mControl = nullptr;

  uint8_t mTaskbar = 0;
  bool mSetUp = false;  // the check box is being written, not clicked
  bool* mDontShow = nullptr;
  std::string mDontShowCaption;
  cWorker* mJob = nullptr;
  cButton* mChain = nullptr;
  std::string mWindowCaption;
  int32_t mCustomResult = 0;
  QWidget* mFocus = nullptr;
  QPushButton* mDefault = nullptr;
  uint16_t mButtonSet = 0;
  int32_t mDefaultResult = 0;
  bool mShowBar = false, mShowTitle = false;
  std::string mText;  // the text of the box shown
};

int32_t message_box(const rMessageBoxOptions& options);

// False when the face is installed; otherwise asks whether to choose another font and answers
// true unless the user chose Yes.
bool missing_font_declined(QObject* owner, std::string_view face, QWidget* owner_window);
// The error boxes after a failed open of a file or a web address; the box's link offers the
// same file or address again.
void show_shell_open_failure(QObject* owner, std::string_view file_name, QWidget* owner_window, uint8_t position);
void show_web_open_failure(QObject* owner, std::string_view address, QWidget* owner_window, uint8_t position);
