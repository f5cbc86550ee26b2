// The wait window: a small stay-on-top strip whose heading says what the program is doing
// while a longer operation runs on the UI thread. The caller shows it, works, and frees it;
// it never closes by itself and takes no input.
//
//   std::unique_ptr<TFormWait> wait = wait_window_show("    Saving Selected Image ... ", nullptr);
//   ... the work ...
//   wait.reset();
#pragma once

#include <QSize>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

class QTimer;
class TQLNHeading;

class TFormWait : public QWidget {
public:
  static constexpr int32_t cnWidth = 400;
  static constexpr int32_t cnHeight = 42;
  // How long wait_window_show waits at most for the window to show painted.
  static constexpr int32_t cnShowWaitMs = 500;

  // owner_form: the window to centre on, or none for the screen (not owned).
  TFormWait(QWidget* owner_form, std::string_view message);
  ~TFormWait() override;

  // Centred on the owner form, else on the screen; again once the window manager has framed
  // the window, whose frame is part of what is centred.
  void Place();
  const std::string& Message() const { return mMessage; }
  TQLNHeading* Heading() { return mHeading; }
  // Mapped, exposed and its heading painted at least once.
  bool Shown() const;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:

  std::string mMessage;
  QWidget* mOwnerForm;
  QSize mPlacedFrame;
  QTimer* mWatchTimer = nullptr;
  int32_t mFrameWatch = 0;
  int32_t mPaints = 0;
  TQLNHeading* mHeading = nullptr;
};

// Makes the window and shows it (not modal); returns once it is on screen and painted, or after
// cnShowWaitMs at most, handling no user input meanwhile, so that the caller may block.
std::unique_ptr<TFormWait> wait_window_show(std::string_view message, QWidget* owner_form);
