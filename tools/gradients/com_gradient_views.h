// The gradient editor's three views, each a scene with the control that shows it: the
// preview (sample shapes filled and stroked with the gradient), the transformation view
// (handles that move, scale, skew and rotate the gradient and place a focal radial
// gradient's focus) and the colour ramp (stops added, edited, moved and deleted). All three
// work on the editor's working gradient, which they never own; after a change they drop its
// renderer gradient, repaint themselves and tell their owner through callbacks, so that it
// repaints the preview and updates its own fields.
//
//   TGradTranScene scene(&working);
//   auto* view = new TGradTranControl(panel, &scene);
//   view->OnDragged = [&](uint8_t mode) { update_spin_edits(mode); preview->Invalidate(true, 0, 0); };
//   view->OnReset = [&] { reset_transformation(); };
//
// UI thread only: the scenes render when their controls paint.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "framework/render/context/zef_hittest.h"
#include "tools/gradients/com_gradient_view_rules.h"

class QMouseEvent;
class cTransformations;
struct rColorEntry;
struct rGradient;

// ---- the preview ----

class TGradViewScene : public TRenderingSceneDirect {
public:
  explicit TGradViewScene(rGradient* gradient = nullptr) : mGradient(gradient) {}
  ~TGradViewScene() override;

  void SetGradient(rGradient* gradient) { Store(mGradient, gradient); }
  rGradient* Gradient() const { return mGradient; }

  // Five shapes filled with the gradient and outlined, and a thick arrow stroked with it,
  // on the checker pattern; a gradient without renderer gradient shows the outlines only.
  void Render(int32_t width, int32_t height) override;

private:
  rGradient* mGradient;
};

// Shows the preview; takes no input.
class TGradViewControl : public TQLNCustomControl {
public:
  TGradViewControl(QWidget* parent, TGradViewScene* scene);
  ~TGradViewControl() override;
};

// ---- the transformation view ----

// The handles, in the order a press tests them.
enum eGradTranHandle : uint8_t {
  GRAD_HANDLE_RESET = 0,
  GRAD_HANDLE_FOCUS,
  GRAD_HANDLE_PROPORTIONAL,
  GRAD_HANDLE_WIDEN,
  GRAD_HANDLE_HEIGHTEN,
  GRAD_HANDLE_SKEW_X,
  GRAD_HANDLE_SKEW_Y,
  GRAD_HANDLE_ROTATION,
  GRAD_HANDLE_OFFSET,
  GRAD_HANDLE_COUNT,
  GRAD_HANDLE_NONE = GRAD_HANDLE_COUNT,
};
// The drag mode a handle starts (none for reset) and the cursor number it shows on hover.
uint8_t grad_handle_mode(uint8_t handle);
int32_t grad_handle_cursor(uint8_t handle);

class TGradTranScene : public TRenderingSceneDirect {
public:
  explicit TGradTranScene(rGradient* gradient = nullptr);
  ~TGradTranScene() override;

  void SetGradient(rGradient* gradient) { Store(mGradient, gradient); }
  rGradient* Gradient() const { return mGradient; }

  // The box (zoomed out while it would not fit), its centre cross and the handles, each
  // recorded into its hit test, and the reset button in the top-left corner.
  void Render(int32_t width, int32_t height) override;

  // The first handle (eGradTranHandle order) under the device point, else
  // GRAD_HANDLE_NONE.
  uint8_t HandleAt(double x, double y) const;
  // While frozen, renders keep the transformation of the last render before, so that a
  // dragged point maps back the same way however the box changes under it.
  void Freeze(bool on) { mFrozen = on; }
  bool Frozen() const { return mFrozen; }
  // The device point in box coordinates through the kept transformation; false when it
  // has none or it has no inverse.
  bool ToBox(double& x, double& y) const;
  // One step of a drag in the mode from the press point to the device point (x, y): the
  // handle's values from those saved at the press (grad_tran_drag_apply), the movement
  // mapped through the kept transformation; true when a value changed, and the view is
  // then invalid. A transformation without an inverse changes nothing.
  bool DragStep(uint8_t mode, const rGradDragSaved& saved, double press_x, double press_y, double x, double y);
  double CenterX() const { return mCenterX; }
  double CenterY() const { return mCenterY; }
  // The kept transformation (box to device), none before the first render.
  const cTransformations* Transformations() const { return mTransformations.get(); }
  // The world rectangle of the last render.
  const rGradTranWorld& World() const { return mWorld; }

private:
  rGradient* mGradient;
  cHitTest mHits[GRAD_HANDLE_COUNT];
  double mCenterX = 0, mCenterY = 0;
  rGradTranWorld mWorld;
  std::unique_ptr<cTransformations> mTransformations;
  bool mFrozen = false;
};

// Drags the handles. A press on a handle saves the values it changes and freezes the
// scene's transformation; each move writes the new values (grad_tran_drag_apply),
// repaints and reports; the release, a lost grab and a lost focus end the drag.
class TGradTranControl : public TQLNCustomControl {
public:
  TGradTranControl(QWidget* parent, TGradTranScene* scene);
  ~TGradTranControl() override;

  // Values were dragged (the handle's eGradDragMode); the view has repainted itself.
  std::function<void(uint8_t mode)> OnDragged;
  // The reset button was pressed.
  std::function<void()> OnReset;

  uint8_t DragMode() const { return mMode; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

private:
  void EndDrag();

  TGradTranScene* mTranScene;
  uint8_t mMode = GRAD_DRAG_NONE;
  double mPressX = 0, mPressY = 0;
  rGradDragSaved mSaved;
};

// ---- the colour ramp ----

class TGradRampScene : public TRenderingSceneDirect {
public:
  explicit TGradRampScene(rGradient* gradient = nullptr);
  ~TGradRampScene() override;

  void SetGradient(rGradient* gradient) { Store(mGradient, gradient); }
  rGradient* Gradient() const { return mGradient; }

  // The colours from c1 through the stops to c2 along the width on the checker pattern,
  // and the inverted markers: circles at both ends, a square for each stop.
  void Render(int32_t width, int32_t height) override;

  // The first stop (in list order) under the device point, else none.
  rColorEntry* StopAt(double x, double y) const;
  // 1 for the initial end marker, 2 for the terminal one, else 0.
  int32_t EndAt(double x, double y) const;
  // The width of the last render.
  int32_t RenderedWidth() const { return mRenderedWidth; }
  // Moves a stop of the gradient to the offset of the device column; true when its offset
  // changed (the renderer gradient is then dropped and the view invalid).
  bool MoveStop(rColorEntry* stop, double x);
  // The opaque colour (0xAARRGGBB) the picture shows at the column in pixel row 10; black
  // outside columns 1..width - 1 or when there is no picture.
  uint32_t ColorAtColumn(int32_t x);

private:
  rGradient* mGradient;
  cHitTest mEnds[2];
  int32_t mRenderedWidth = 0;
};

// Edits the stops: a double click edits a stop's or an end's colour or adds a stop, a right
// click deletes a stop after a question, a left drag moves a stop. Stops keep their list
// order however they are moved.
class TGradRampControl : public TQLNCustomControl {
public:
  TGradRampControl(QWidget* parent, TGradRampScene* scene);
  ~TGradRampControl() override;

  // A stop or end colour changed, a stop was added, deleted or moved; the ramp has
  // repainted itself and the renderer gradient is dropped.
  std::function<void()> OnStopsChanged;

  const rColorEntry* DraggedStop() const { return mDragged; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

private:
  // The colour window at the pointer, 6 pixels lower; true and the colour after "Apply".
  bool AskColor(const std::string& caption, uint32_t& color, QMouseEvent* event);
  void Changed();
  // Whether the stop is still one of the gradient's.
  bool Holds(const rColorEntry* stop) const;

  TGradRampScene* mRampScene;
  rColorEntry* mDragged = nullptr;
  double mPressX = 0, mPressY = 0;
};
