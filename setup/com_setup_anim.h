// The progress card at the left of the setup window: a picture card with the status
// message, what is being done ("Installing Full version" or "Updating existing version")
// and the progress in per cent, over a checkerboard. With "Animate" ticked the card swings
// in perspective and turns; its 25 ms tick also starts the window's work once the window
// asks for it.
//
//   auto* card = new TAnimScene;                      // the window owns it, frees it last
//   card->SetStartHook([window] { window->StartFromCard(); });
//   auto* control = new TAnimControl(panel);          // fills the panel (152 x 328)
//   control->SetScene(card);
//   card->SetMessage("Wait please, performing Update ...");
//   card->TriggerStart();                             // when the window shows
//   ...
//   card->SetProgress(40);                            // from the install job's reports
//
// The start hook. The window sets one hook; each TriggerStart arms the start, and the first
// tick after it disarms it and calls the hook, once (a start armed twice before a tick
// calls it once). The hook decides what starts (the silent update); it runs inside the
// tick, on the UI thread, never inside the window's show handler.
//
// The card. Its size and corners are the face of the card's clock record
// (qln_clock.h: outer size 380, inner size 360), mapped onto the control with the card's
// width as the control's width; its picture is "..\tran_inst.png" (setup_pictures_register),
// drawn 10 pixels inside the card's corner and left out when it does not load. The status
// text is laid out 245 pixels wide in the card's coordinates and centred over the card;
// the labels stand below the card, centred on the control, with a soft white shadow.
//
// Animation. Per tick the swing moves by pi / 12, up until it passes 50 and down until it
// passes -50; the turn moves by half a degree, down from 360 to 0 and back up, so a full
// turn takes 720 ticks (18 seconds). With Animate off the card redraws only when the
// clock's second changes.
//
// Everything here runs on the UI thread; the install job reaches the card only through
// calls the window posts there.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/scenes/qln_clock.h"
#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "framework/raster/zef_bitmaps.h"

class cComplexText;
class cFontWinTT;

// What the setup program does: a new installation, or an update of the one found.
enum eInstallMode : int32_t { INSTALL_NEW = 0, INSTALL_UPDATE = 1 };

// The outer and inner size the card's clock record is laid out with: its face is the card.
inline constexpr double cnCardClockOuter = 380;
inline constexpr double cnCardClockInner = 360;
// The status text's layout width, in the card's coordinates.
inline constexpr double cnCardStatusWidth = 245;

class TAnimScene : public TRenderingSceneDirect {
public:
  // Where the card reads the date and time from (the clock of the desktop by default).
  using tClockSource = std::function<void(rDate& date, rTime& time)>;

  // The fonts, the status text, the picture and the clock (laid out once, read at once);
  // the 25 ms timer runs from now on.
  TAnimScene();
  ~TAnimScene() override;

  // The status message (ZodiZero mark-up), centred, in lines of the card's width.
  void SetMessage(const std::string& markup);
  void SetProgress(int32_t percent);
  void SetAnimate(bool on);
  void SetMode(eInstallMode mode);
  // The current date and time into the clock record, with its hands.
  void UpdateClock();
  // Replaces the clock the card reads (tests); an empty source restores the desktop's.
  void SetClockSource(tClockSource source);

  // The start: see the header's text. TriggerStart may be called from any thread.
  void SetStartHook(std::function<void()> hook) { mStartHook = std::move(hook); }
  void TriggerStart() { mStartTrigger.store(true); }
  bool StartTriggered() const { return mStartTrigger.load(); }

  void Render(int32_t width, int32_t height) override;
  // Every 25 ms: the clock, the swing and turn while animated, a new picture when animated
  // or when the second changed, then the start when it is armed.
  void Tick() override;

  const std::string& Message() const { return mMessage; }
  // The status text's height and font size at the last render, in the card's coordinates
  // (0 before one): a message longer than three lines at the card's size is set smaller,
  // to stay above the picture's parcel.
  double StatusHeight() const { return mStatusHeight; }
  double StatusSize() const { return mStatusSize; }
  int32_t Progress() const { return mProgress; }
  bool Animate() const { return mAnimate; }
  eInstallMode Mode() const { return mMode; }
  double Rotation() const { return mRotation; }
  double Swing() const { return mSwing; }
  bool RotateForward() const { return mRotateForward; }
  bool SwingUp() const { return mSwingUp; }
  bool HasPicture() const { return mPicture != nullptr; }
  const rClockCommons& Clock() const { return *mClock; }
  // The card in its own coordinates: the clock's face.
  const rRectD& Card() const { return mClock->face.face_copy; }
  // The three lines of the mode and the three of the progress, as the card shows them.
  std::array<std::string, 3> ModeLines() const;
  std::array<std::string, 3> ProgressLines() const;

private:
  void DrawCard(int32_t width);
  void DrawLabels(int32_t width, int32_t height);

  std::unique_ptr<cFontWinTT> mStatusFont;
  std::unique_ptr<cFontWinTT> mLabelFont;
  std::unique_ptr<rClockCommons> mClock;
  std::unique_ptr<cComplexText> mStatus;
  bool mStatusFormatted = false;
  std::unique_ptr<cBitmap, rBitmapRelease> mPicture;
  bool mRotateForward = false;
  bool mSwingUp = true;
  double mRotation = 360;
  double mSwing = 0;
  double mLastSecond = -1;
  int32_t mProgress = 0;
  bool mAnimate = false;
  eInstallMode mMode = INSTALL_NEW;
  std::string mMessage;
  double mStatusHeight = 0;
  double mStatusSize = 0;
  tClockSource mClockSource;
  std::function<void()> mStartHook;
  std::atomic<bool> mStartTrigger{false};
};

// Shows a TAnimScene. It takes no input: no focus, and double clicks count as nothing.
class TAnimControl : public TQLNCustomControl {
public:
  explicit TAnimControl(QWidget* parent = nullptr);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
