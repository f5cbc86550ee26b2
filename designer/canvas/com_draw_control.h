// The design canvas: the background and the design stacked as layers of a composite
// control, the view of the design (its size, fitted or one to one, centred in the client
// area) and the 25 ms tick that frees the documents a swap retired. The control reaches
// its window only through iDesignWindow, which tests fake.
//
//   TDrawControl canvas(panel, &window);
//   canvas.SetScenes(&design, nullptr, &background);   // adds the layers
//   canvas.SetDesignSize(true, root->width, root->height);
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <QPoint>

#include "controls/scenes/qln_canvas.h"
#include "designer/model/com_design_hints.h"
#include "designer/model/com_design_rotation.h"
#include "designer/model/com_design_view.h"

class TDesignCanvasScene;
class TDrawScene;
class TRenderingScene;
class cDocumentSlot;
class cFontWinTT;

// What the canvas needs of the designer's main window.
class iDesignWindow {
public:
  virtual ~iDesignWindow() = default;
  virtual cDocumentSlot& DesignDocument() = 0;
  // The zoom label's text ("100 %", "1 : 1") and the zoom track bar's position.
  virtual void ShowZoom(const std::string& label, int32_t track) = 0;
  // The size the zoom commands measure their percent against.
  virtual void SetZoomReference(int32_t width, int32_t height) = 0;
  // The window's updating guard: its control handlers do nothing while it is set.
  virtual void SetUpdating(bool on) = 0;
  // The "auto_fit" setting.
  virtual bool AutoFit() const = 0;
  virtual void SetAutoFit(bool on) = 0;
  // The view rotation (whole degrees 0 .. 359) and its deferral, which the canvas's tick
  // steps: a pending rotation is applied (not deferred) on the second tick.
  virtual int32_t Rotation() const = 0;
  virtual rRotationDeferral& RotationDeferral() = 0;
  virtual void SetRotation(int32_t angle, bool deferred) = 0;
  // The status bar's hint item ("sbarHint").
  virtual void ShowHint(const std::string& text) = 0;
  // The kind of the element the tree has selected; 0 for none.
  virtual uint8_t SelectedElementKind() = 0;
  // The zoom bar's "+" (in) or "-" command.
  virtual void ZoomStep(bool in) = 0;
  // The shown path page's next or previous point (the canvas asks only while a path is
  // selected).
  virtual void StepPathPoint(bool next) = 0;
  // The canvas's pop-up menu of tools at a screen point; "Save As Image ..." only with a
  // document.
  virtual void PopupToolsMenu(const QPoint& global) = 0;
  // The help centre asked for its newer item list: merge it and open the centre again.
  virtual void MergeHelpUpdates() = 0;
  // Every tick of the canvas, first (the deferred insertion of the element tree).
  virtual void CanvasTick() {}
};

class TDrawControl : public TQLNCompositeCustomControl {
public:
  TDrawControl(QWidget* owner, iDesignWindow* window);
  ~TDrawControl() override;

  // Stores the layers and adds them bottom to top: background, design, overlay (each may
  // be none). The window owns the scenes and frees them after the control.
  void SetScenes(TDrawScene* design, TRenderingScene* overlay, TDesignCanvasScene* canvas);

  // The size of a new, opened or closed document (0 x 0: the default 390 x 300); refits
  // when asked or when the one-to-one extent does not fit the client area.
  void SetDesignSize(bool refit, double width, double height);
  void ResetDesignSize() { SetDesignSize(false, cnDesignDefaultWidth, cnDesignDefaultHeight); }
  // The zoom commands' choices: fitted at a percent, or one to one inside a margin.
  void SetZoom(int32_t percent, int32_t width, int32_t height, bool auto_fit);
  void SetOneToOne(int32_t percent, int32_t width, int32_t height, int32_t margin, bool auto_fit);

  // The view as the passes see it, with the current rotation.
  rDesignView View() const;
  // Hands the view to the design scene: after any change of size, zoom, pan or angle.
  void PublishView();
  // The canvas tool (eDesignTool): the cursor and the hint follow.
  void SetTool(uint8_t tool);
  uint8_t Tool() const { return mTool; }
  // The cursor for the tool and what lies under the mouse; the arrow unless applying and the
  // mouse is over the picture.
  void UpdateCursor(bool apply);
  // The hint for the tool and the handle held, or without a document the hovered tile's.
  void UpdateStatusHint();
  // What the cursor would be now (for the tests and the tick).
  rCanvasCursor CurrentCursor() const;

  // The rotation changed: the design renders again turned.
  void TurnChanged();
  // A slow view changes: the scenes show their last pictures instead of waiting for the
  // newest render, until the first tick that finds no layer busy.
  void SetQuickPreview();
  bool QuickPreview() const { return mQuickPreview; }
  // A zoom change that renders slowly: the design waits for its newest picture and the
  // placeholder with its "Rendering:" time shows meanwhile, until the first idle tick.
  void SetWaitForRender(bool on) { mWaitFlag = on; }
  bool WaitForRender() const { return mWaitFlag; }
  bool PlaceholderShown() const { return mPlaceholderShown; }
  // The view queries of the scenes and "Save As Image ...", for a view of w x h.
  rAffineMatrix GetFitView(double width, double height, rRectD& rect) const;
  rAffineMatrix GetOneToOneView(double width, double height, rRectD& rect) const;

  int32_t Zoom() const { return mZoom; }
  bool OneToOne() const { return mOneToOne; }
  int32_t ExtentWidth() const { return mExtentWidth; }
  int32_t ExtentHeight() const { return mExtentHeight; }
  int32_t PanX() const { return mPanX; }
  int32_t PanY() const { return mPanY; }
  double DesignWidth() const { return mDesignWidth; }
  double DesignHeight() const { return mDesignHeight; }
  TDrawScene* DesignScene() const { return mDesignScene; }
  TDesignCanvasScene* CanvasScene() const { return mCanvasScene; }

  void HoverTick(int32_t x, int32_t y, bool& handled) override;
  // Over the layers: the placeholder while a layer renders or a rotation waits, the zoom
  // rectangle, the black frame.
  void DrawOverlay(int32_t width, int32_t height) override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Ctrl with the wheel zooms through the window; the wheel alone scrolls.
  void wheelEvent(QWheelEvent* event) override;
  // 'e' and 's' step a selected path's page to its next point, 'q' and 'w' to the previous.
  void keyPressEvent(QKeyEvent* event) override;
  // The right button pops the tools menu up.
  void mousePressEvent(QMouseEvent* event) override;
  // The end of a mouse capture (released, taken away, or the window deactivated) ends
  // every drag.
  bool event(QEvent* event) override;

private:
  // Every scene stops waiting for its newest render: their last pictures stay.
  void AllScenesShowLast();
  void CaptureEnded();

  iDesignWindow* mWindow;
  TDrawScene* mDesignScene = nullptr;
  TRenderingScene* mOverlayScene = nullptr;
  TDesignCanvasScene* mCanvasScene = nullptr;
  int32_t mZoom = 100;
  int32_t mViewWidth = 0, mViewHeight = 0;
  int32_t mPanX = 0, mPanY = 0;
  int32_t mExtentWidth = 0, mExtentHeight = 0;
  double mDesignWidth = cnDesignDefaultWidth, mDesignHeight = cnDesignDefaultHeight;
  bool mOneToOne = false;
  int32_t mMargin = 0;
  bool mQuickPreview = false;
  bool mWaitFlag = false;
  bool mPlaceholderShown = false;
  std::chrono::steady_clock::time_point mWaitStart;
  std::unique_ptr<cFontWinTT> mFont;  // the placeholder's text
  uint8_t mTool = DESIGN_TOOL_NONE;
  uint8_t mHoverCode = 0;
  uint8_t mDragCode = 0;
};
