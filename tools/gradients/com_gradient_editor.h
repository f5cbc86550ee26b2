// The gradient editor without its window: the working copy of the caller's gradient, what
// each control shows of it and writes into it (with the clamps of the control), the
// randomizer with its history, Undo and Redo, the distortion animation, New, loading and
// Apply. The window fills its controls from here and repaints what a write asks for.
//
//   cGradientEditor editor(&callers_gradient);          // the caller's record is not owned
//   editor.Write(GRAD_CTL_D2, 12000);                    // stores 9999
//   editor.Randomize(); editor.Undo();
//   if (editor.Apply() == cnGradientApplied) close(1);   // the caller's record now equals the copy
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "elements/model/com_gradient.h"

// The editor's results: Apply, Cancel (Escape, the close box), Discard.
inline constexpr int32_t cnGradientApplied = 1;
inline constexpr int32_t cnGradientCancelled = 2;
inline constexpr int32_t cnGradientDiscarded = 3;

// The value controls of the window, each bound to one field of the working gradient.
enum eGradControl : uint8_t {
  GRAD_CTL_FITTO, GRAD_CTL_TIETO, GRAD_CTL_D1, GRAD_CTL_D2, GRAD_CTL_ALPHA, GRAD_CTL_STEPS, GRAD_CTL_PATT,
  GRAD_CTL_DUSE, GRAD_CTL_DIST, GRAD_CTL_DSCX, GRAD_CTL_DSCY, GRAD_CTL_DSPE, GRAD_CTL_DXPE, GRAD_CTL_DIPE,
  GRAD_CTL_DSAM, GRAD_CTL_DXAM, GRAD_CTL_DIAM, GRAD_CTL_DSPH, GRAD_CTL_DXPH, GRAD_CTL_DIPH, GRAD_CTL_DSMS,
  GRAD_CTL_OFSX, GRAD_CTL_OFSY, GRAD_CTL_SZDX, GRAD_CTL_SZDY, GRAD_CTL_SKWX, GRAD_CTL_SKWY, GRAD_CTL_RANG,
  GRAD_CTL_FX, GRAD_CTL_FY, GRAD_CTL_STOO, GRAD_CTL_MAXS,
  GRAD_CTL_COUNT
};

// What a write asks the window to do afterwards.
enum eGradRepaint : uint8_t {
  GRAD_REPAINT_PREVIEW = 1,
  GRAD_REPAINT_TRANSFORM = 2,
  GRAD_REPAINT_RAMP = 4,
};

struct rGradControlInfo {
  const char* caption;
  double min, max;  // the control's range; the write clamps into it
  int32_t decimals;
  double step;
  double scale;     // the control shows the field times this (the period x100, the others x10)
  uint8_t repaint;  // eGradRepaint
  bool drops;       // the renderer gradient depends on the field
};
const rGradControlInfo& grad_control_info(eGradControl control);

// The eleven kind buttons, in the window's order, and the kind each writes.
inline constexpr int32_t cnGradKindButtons = 11;
inline constexpr int32_t cnGradKindBitmapButton = 10;
const char* grad_kind_button_caption(int32_t button);
uint8_t grad_kind_of_button(int32_t button);
// The button a kind checks: any kind without one (CONTOUR, NONE, the Gouraud kinds) checks
// "Bitmap".
int32_t grad_kind_button(uint8_t kind);
// "Bitmap" while the kind is BITMAP, else "Flip Stops".
const char* grad_flip_caption(uint8_t kind);
// The focus controls show only for RADIAL_FOCUS.
bool grad_focus_visible(uint8_t kind);

class cGradientEditor {
public:
  // A working copy of caller (a default record when none); the random generator is the
  // editor's own, seeded by the caller for a repeatable run.
  explicit cGradientEditor(rGradient* caller, std::mt19937 random = std::mt19937(std::random_device{}()));

  rGradient* Caller() const { return mCaller; }
  rGradient* Working() const { return mWorking.get(); }

  // ---- controls ----
  // The value the control shows (scaled).
  double Value(eGradControl control) const;
  // The handler: the control's value, clamped to its range, unscaled into the field (whole
  // fields take it cut toward zero); a non-finite value is ignored. Answers eGradRepaint.
  uint8_t Write(eGradControl control, double value);
  // A kind button clicked.
  uint8_t WriteKind(int32_t button);

  // ---- randomizer ----
  void Randomize();
  void Undo();
  void Redo();
  bool UndoEnabled() const;
  bool RedoEnabled() const;
  const cStopsDefs& History() const { return mHistory; }

  // ---- animation ----
  void StartAnimation();
  void StopAnimation() { mAnimating = false; }
  bool Animating() const { return mAnimating; }
  // The timer's interval: dsms, at least 1 ms (a 0 ms timer would spin).
  int32_t AnimationInterval() const;
  // One tick: each animated value one running step further.
  void Tick();

  // ---- whole gradients ----
  // A new default working record (the history stays).
  void New();
  // A document into the working gradient, whole or its colours; false, unchanged, when it
  // cannot be read.
  bool Load(std::string_view file_name, bool just_colors);
  // Apply: nothing (0) without a caller's gradient; when library_item is given it is loaded
  // first, and a failed load stops here (0). Else the caller takes the working values: 1.
  int32_t Apply(std::string_view library_item = {}, bool just_colors = false);

private:
  void Restore(const rStopsDef& set);
  uint32_t RandomColor();
  int32_t Random(int32_t n);

  rGradient* mCaller;
  std::unique_ptr<rGradient> mWorking;
  std::mt19937 mRandom;
  cStopsDefs mHistory;
  int32_t mCursor = 0;  // history item, from 1; 0 for none
  int32_t mBefore = 0;
  bool mBrowsing = false;
  bool mAnimating = false;
};
