// The colour dialog: one colour with alpha, edited in four spin edits with gauges (red,
// green, blue, alpha), an HSV box, a checkered preview swatch, a "Not Used" check that
// stands for alpha 0 and the system colour dialog behind "Color Palette"; the heading's
// tools copy and paste colours between dialogs of the process and pick a colour from the
// screen. Made for one use:
//
//   TFormColor dialog;
//   dialog.SetColor(button->ButtonColor());
//   const QPoint at = button->mapToGlobal(QPoint(0, button->height() + 6));
//   if (dialog.Execute("", true, at.x(), at.y())) button->SetButtonColor(dialog.GetColor());
//
// Keys: Return and keypad Enter move from the red to the green, blue and alpha edits, in the
// alpha edit apply the dialog as "Apply" does, and press a focused button; elsewhere they do
// nothing. Escape ends a
// screen pick, else closes with Cancel. Every focus shows from the start.
//
// A screen pick shows each colour under the cursor as it moves (opaque, with the alpha
// from before the pick); a click takes it, Escape puts back the colour from before.
// However a pick ends (click, Escape, the dialog closed), the mouse grab, the cursor and
// the timer are released.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class THSVBox;
class TQLNHeading;
class TSpinEditGauge;
class TFormColor;
struct rToolItem;

// ---- the colour clipboard of the process ----

// Holds the colour until the process ends or another is copied.
void color_clipboard_copy(uint32_t argb);
bool color_clipboard_has();
// 0 while nothing was copied.
uint32_t color_clipboard_color();
// Forgets the colour (as at program start).
void color_clipboard_clear();

// ---- placement ----

// Where a dialog of width x height goes for the point (x, y) of the desktop, or, when x or
// y is 0, for the cursor: 10 pixels right of and below the point on its monitor, but kept
// 20 pixels from the monitor's right edge and 50 from its bottom, and never closer than 20
// to its left and top.
rScreenPoint form_color_place_in(const rMonitorLayout& layout, int32_t x, int32_t y, rScreenPoint cursor,
                                 int32_t width, int32_t height);

// ---- the preview ----

class TColorScene : public TRenderingSceneDirect {
public:
  explicit TColorScene(const uint32_t* color) : mColor(color) {}
  ~TColorScene() override;
  // The colour over the checkerboard, in a one-pixel black frame.
  void Render(int32_t width, int32_t height) override;

private:
  const uint32_t* mColor;
};

enum class ePickState : uint8_t { idle, starting, tracking, accepted, ended, done };

// The preview swatch; also the screen colour picker, which grabs the mouse through it.
class TColorControl : public TQLNCustomControl {
public:
  explicit TColorControl(TFormColor* dialog, TColorScene* scene, QWidget* parent = nullptr);
  // Ends a pick without calling its handlers.
  ~TColorControl() override;

  // Starts a pick, unless one runs or there is no screen to read. The next tick grabs the
  // mouse; every tick then reads the pixel under the cursor and calls on_pick when it
  // changed; the pick ends with a click (kept) or CancelPick (on_restore runs).
  void StartPicking(std::function<void()> on_restore, std::function<void()> on_pick);
  // Ends a running pick without taking the colour; nothing when none runs.
  void CancelPick();
  bool Picking() const { return mPicking; }
  ePickState PickState() const { return mState; }
  uint8_t PickedRed() const { return mPickedR; }
  uint8_t PickedGreen() const { return mPickedG; }
  uint8_t PickedBlue() const { return mPickedB; }
  bool TimerActive() const;

  // One tick of the 50 ms timer (public for tests, which step it themselves).
  void Tick();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  // The capture-changed step: picking ends, cursor and grab go, and unless the colour was
  // accepted the restore handler runs (when run_handlers).
  void EndCapture(bool run_handlers);
  // Reads the pixel under the cursor; the pick handler runs when it changed.
  void ReadPixel();

  TFormColor* mDialog;
  std::unique_ptr<QTimer> mTimer;
  bool mPicking = false;
  bool mGrabbed = false;
  ePickState mState = ePickState::idle;
  uint32_t mLastPicked = 0;
  uint8_t mPickedR = 0, mPickedG = 0, mPickedB = 0;
  int64_t mEndMark = 0;
  std::function<void()> mOnPick, mOnRestore;
};

// ---- the dialog ----

class TFormColor : public QDialog {
public:
  explicit TFormColor(QWidget* parent = nullptr);
  ~TFormColor() override;

  // The colour shown when the dialog opens.
  void SetColor(uint32_t argb) { mColor = argb; }
  // The colour after the run (also after Cancel; callers read it after true).
  uint32_t GetColor() const { return mColor; }
  // Places the dialog for (x, y) in desktop pixels (see form_color_place_in), sets the
  // heading caption (empty: "Color"), runs it modal; true after "Apply".
  bool Execute(const std::string& caption, bool alpha_editable, int32_t x, int32_t y);
  // Writes the colour into every control.
  void ShowColor(uint32_t argb);

  // The parts, for the tests and the program's own checks.
  TSpinEditGauge* Edit(int32_t index) const { return mEdits[index]; }  // 0 red .. 3 alpha
  QCheckBox* NotUsed() const { return mNotUsed; }
  THSVBox* HSVBox() const { return mHSVBox; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  QPushButton* PaletteButton() const { return mPalette; }
  TQLNHeading* Heading() const { return mHeading; }
  TColorControl* Swatch() const { return mSwatch; }
  rToolItem* PasteTool() const { return mPasteTool; }
  rToolItem* CopyTool() const { return mCopyTool; }
  rToolItem* PickerTool() const { return mPickerTool; }
  bool AlphaEditable() const { return mAlphaEditable; }

  // What the heading's tools do.
  void CopyColor();
  void PasteColor();
  void PickColor();
  // The spin edits' keys: Enter moves on, to "Apply" after the alpha edit; answers true
  // when it took the key.
  bool EditKey(int32_t index, int32_t qt_key);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void ChannelChanged(int32_t index);
  void NotUsedClicked();
  void HSVChanged();
  void PaletteClicked();
  void ApplyClicked();
  void Redraw();
  // Escape: ends a pick as cancelled, else closes with Cancel.
  void EscapePressed();

  uint32_t mColor = 0xFFFFFFFFu;
  uint32_t mColorBeforePicking = 0;
  uint8_t mAlphaBeforePicking = 255;
  bool mAlphaEditable = true;
  bool mUpdating = false;
  std::unique_ptr<TColorScene> mScene;
  TColorControl* mSwatch = nullptr;
  TQLNHeading* mHeading = nullptr;
  TSpinEditGauge* mEdits[4] = {};
  QLabel* mLabels[4] = {};
  THSVBox* mHSVBox = nullptr;
  QFrame* mMiddle = nullptr;
  QFrame* mPanel2 = nullptr;
  QFrame* mBottom = nullptr;
  QPushButton* mPalette = nullptr;
  QCheckBox* mNotUsed = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  rToolItem* mPasteTool = nullptr;
  rToolItem* mCopyTool = nullptr;
  rToolItem* mPickerTool = nullptr;
};
