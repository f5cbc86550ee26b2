// The design canvas: the background, the design and the edit overlay stacked as layers of a
// composite control, the view of the design (its size, fitted or one to one, centred in the
// client area), the 23 handle hit tests the overlay draws into, and the 25 ms tick: what lies
// under the mouse (a handle, or without a document a start tile), the placeholder's end, the
// deferred rotation and insertion, the help centre's merge, and the documents a swap retired
// freed. The control reaches its window only through iDesignWindow, which tests fake.
//
//   TDrawControl canvas(panel, &window);
//   canvas.SetStartPage(gDesignerStartEntries, logo_paths);
//   canvas.SetScenes(&design, &overlay, &background);   // adds the layers
//   canvas.SetDesignSize(true, root->width, root->height);
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>

#include "controls/scenes/qln_canvas.h"
#include "designer/model/com_design_hints.h"
#include "designer/model/com_design_rotation.h"
#include "designer/model/com_design_view.h"
#include "designer/model/com_edit_drag.h"
#include "designer/model/com_edit_marks.h"

class TDesignCanvasScene;
class TDrawScene;
class TRenderingScene;
class cDocumentSlot;
class cFontWinTT;
class cHitTest;
class cPath;
class cDrawEntries;
class cStartEntries;
class rSkinObject;
class rSkinSingleRoot;
struct rDrawEntry;
struct rEditContext;
struct rStartTile;

// What the canvas needs of the designer's main window.
class iDesignWindow {
public:
  virtual ~iDesignWindow() = default;
  virtual cDocumentSlot& DesignDocument() = 0;
  // The zoom label's text ("Fit", "186 %") and the zoom track bar's position.
  virtual void ShowZoom(const std::string& label, int32_t track) = 0;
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
  // Every tick: the window steps an element insertion it deferred.
  virtual void InsertTick() = 0;
  // The canvas took a new size (the window fits the design again while auto_fit is on).
  virtual void CanvasResized() {}
  // ---- what the left button's editing asks (com_draw_control_mouse.cpp) ----
  // The window's selection; null: none (nothing is edited).
  virtual rEditContext* SelectionContext() { return nullptr; }
  // The tool chosen as the tool bar chooses it (eDesignTool), without toggling.
  virtual void ChooseTool(uint8_t tool) { (void)tool; }
  // Selects the element's node in the element tree; false when no node was selected.
  virtual bool SelectElementNode(cDrawEntries* list, rDrawEntry* entry) { return (void)list, (void)entry, false; }
  // After a committed change of the element: the window's change notification.
  virtual void ElementChanged(rSkinObject* root, cDrawEntries* list, rDrawEntry* entry) {
    (void)root, (void)list, (void)entry;
  }
};

// A handle press as the left button recorded it: the element's description for the drag
// rules, where the press lay and the start values (com_edit_drag.h).
struct rHandlePress {
  rEditTarget target;
  rPressRule rule;
  double press_x = 0, press_y = 0;
  double pivot_x = 0, pivot_y = 0;
};

// The zoom tool's rectangle while it is dragged: press and current point in client pixels,
// the scroll position at the press.
struct rZoomBand {
  double press_x = 0, press_y = 0;
  double x = 0, y = 0;
  int32_t scroll_x = 0, scroll_y = 0;
};

// The first entry of the list (a group's members first, depth first) whose hit test the
// last design pass filled at the content point; null for none. The caller holds the root's
// lock.
rDrawEntry* find_element_at(cDrawEntries* list, double x, double y);

class TDrawControl : public TQLNCompositeCustomControl {
public:
  TDrawControl(QWidget* owner, iDesignWindow* window);
  ~TDrawControl() override;

  // Stores the layers and adds them bottom to top: background, design, overlay (each may
  // be none). The window owns the scenes and frees them after the control.
  void SetScenes(TDrawScene* design, TRenderingScene* overlay, TDesignCanvasScene* canvas);

  // The size of a new, opened or closed document (0 x 0: the default 390 x 300); refits
  // when asked or when the one-to-one extent does not fit the client area. The same size
  // again changes nothing, unless a refit is asked while the view is not the fitted one.
  void SetDesignSize(bool refit, double width, double height);
  void ResetDesignSize() { SetDesignSize(false, cnDesignDefaultWidth, cnDesignDefaultHeight); }
  // The "Pixels" command's design: a square of size (design_square_side) pixels.
  void SetSquareDesignSize(int32_t size);
  // The view the window starts with, for a canvas of width x height: the design one to one
  // where its extent fits, else fitted; centred.
  void InitialView(int32_t width, int32_t height);
  // The zoom commands' choices: zoomed at a percent, fitted (at 100 %, the label "Fit"), or
  // one to one inside a margin.
  void SetZoom(int32_t percent, int32_t width, int32_t height, bool auto_fit);
  void SetFitted(int32_t width, int32_t height, bool auto_fit);
  void SetOneToOne(int32_t percent, int32_t width, int32_t height, int32_t margin, bool auto_fit);
  // The one routine that applies a new extent (the zoom bar, the Zoom tool, a design size):
  // stored and centred in the client area (design_centring), the view published and, with
  // repaints suspended, the scroll at the new pan plus (scroll_dx, scroll_dy), held to the
  // content, and both layers at the layer size (the design view-only above 150 %), forced.
  void ApplyExtent(int32_t width, int32_t height, int32_t scroll_dx, int32_t scroll_dy);
  // The scenes' wait for their newest render: the background never waits, the design and the
  // overlay as told.
  void SetSceneWaits(bool wait);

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
  // A key as its letter: 'e' and 's' step a selected path's page to its next point, 'q'
  // and 'w' to the previous (the window sends the arrows so). False for any other letter.
  bool KeyLetter(char letter);
  // The hint for the tool and the handle held, or without a document the hovered tile's.
  void UpdateStatusHint();
  // What the cursor would be now (for the tests and the tick).
  rCanvasCursor CurrentCursor() const;

  // The rotation changed: the design and the edit overlay (marks and hit areas) render again
  // turned.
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
  // The scale the design is drawn at in per cent, as the label shows it and "+" and "-" step
  // from (design_shown_percent); the zoom percent while no extent is set.
  int32_t ShownPercent() const;
  bool OneToOne() const { return mOneToOne; }
  bool Fitted() const { return mFitted; }
  int32_t ExtentWidth() const { return mExtentWidth; }
  int32_t ExtentHeight() const { return mExtentHeight; }
  int32_t PanX() const { return mPanX; }
  int32_t PanY() const { return mPanY; }
  double DesignWidth() const { return mDesignWidth; }
  double DesignHeight() const { return mDesignHeight; }
  TDrawScene* DesignScene() const { return mDesignScene; }
  TDesignCanvasScene* CanvasScene() const { return mCanvasScene; }
  TRenderingScene* OverlayScene() const { return mOverlayScene; }

  // The start page the overlay draws without a document: its tiles and the logo's three
  // paths behind a hovered or pressed tile (both the caller's, alive while the canvas is).
  void SetStartPage(cStartEntries* tiles, const std::array<const cPath*, 3>& logo);
  cStartEntries* StartTiles() const { return mStartTiles; }
  // The start page's design height: the welcome card's 300, or more where a tile reaches
  // below the card (the logo link hangs under it), so that fitting the page keeps it whole.
  double StartPageHeight() const { return mStartPageHeight; }
  // The design size taken to be the start page's, for the first view to lay out.
  void TakeStartPageSize() {
    mDesignWidth = cnDesignDefaultWidth;
    mDesignHeight = mStartPageHeight;
  }
  const std::array<const cPath*, 3>& LogoPaths() const { return mLogoPaths; }
  bool HasDocument() const;
  // The open document, held for the caller's pass; empty for none.
  std::shared_ptr<rSkinSingleRoot> Document() const;
  // The start tile under the mouse; null for none, and always with a document.
  rStartTile* HoveredTile() const;
  // No tile hovered (a menu the tile opened took the pointer): its light goes, the hint
  // empties, and the tick finds the tile again once the pointer is back over it.
  void ClearHoveredTile();
  // Where the start page shows a tile's top-right corner on the screen: (x + width, y) through
  // the view matrix the overlay draws the tiles with, less the scroll position, from the
  // control to the screen; rounded to the nearest pixel. None while the view is too small
  // to show the tiles.
  std::optional<QPoint> StartTileCornerOnScreen(const rStartTile& tile) const;
  // The start tiles by the keyboard: Tab into the canvas keys the first tile that acts
  // (Shift+Tab the last), Tab and Shift+Tab go from tile to tile and on out of the canvas,
  // Return (through the window) and Space run the keyed tile. Null and false with a document.
  rStartTile* KeyedTile() const;
  bool RunKeyedTile();
  // While a tile the keyboard ran does its work: what it opens (the type-tool menu) is the
  // keyboard's too.
  bool RunningKeyedTile() const { return mRunningKeyedTile; }

  // The hit test of a handle code (1 .. 23; null for any other): the overlay draws each
  // handle into its own, in layer pixels, after clearing them all.
  cHitTest* HitTest(int32_t code) const;
  void ClearHitTests();
  // The handle under the mouse, and the one the current drag holds (0: none).
  uint8_t HoverCode() const { return mHoverCode; }
  uint8_t DragCode() const { return mDrag.code; }
  void SetDragCode(uint8_t code) { mDrag.code = code; }
  // The handle drag as the overlay previews it: the held code, the amounts, the angle and
  // the modifiers. The end of the mouse capture forgets it.
  const rDesignDrag& Drag() const { return mDrag; }
  void SetDrag(const rDesignDrag& drag) { mDrag = drag; }
  // The overlay found the document busy and kept its picture: the next tick renders it
  // again.
  void RetryOverlay() { mOverlayRetry = true; }
  bool OverlayRetryPending() const { return mOverlayRetry; }
  // While set (a drag was released) the overlay keeps its last picture; the end of the
  // mouse capture clears it.
  bool OverlaySuppressed() const { return mOverlaySuppressed; }
  void SetOverlaySuppressed(bool on) { mOverlaySuppressed = on; }
  // The zoom tool's history and its rectangle: shown while dragging, unless a Shift press
  // waits for its release to zoom out.
  cZoomEntries& ZoomHistory() { return mZoomHistory; }
  rZoomBand& ZoomBand() { return mZoomBand; }
  bool Dragging() const { return mDragging; }
  void SetDragging(bool on) { mDragging = on; }
  bool ZoomOutPending() const { return mZoomOutPending; }
  void SetZoomOutPending(bool on) { mZoomOutPending = on; }

  // ---- the left button (com_draw_control_mouse.cpp) ----
  // Press, move and release at a client point, with Shift and Ctrl: a handle drag with the
  // Edit tool (the moves only preview, the release commits once through the page), the click
  // selection, the Pan tool's drag, the Zoom tool's band or its step back, the start tiles.
  // Each answers whether it took the event.
  bool LeftDown(double x, double y, bool shift, bool ctrl);
  bool LeftMove(double x, double y, bool shift, bool ctrl);
  bool LeftUp(double x, double y, bool shift, bool ctrl);
  // Selects the first element whose hit test the last design pass filled at the content
  // point (groups searched depth first) in the element tree; false for none.
  bool SelectElementAt(double x, double y);
  // The tool a click in empty space left (tool 0 returns to it), and the handle press held.
  uint8_t PreviousTool() const { return mPreviousTool; }
  const rHandlePress& HandlePress() const { return mPress; }
  // The drag ends as a lost grab ends it: nothing is committed.
  void CancelDrag() { CaptureEnded(); }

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
  // The right button pops the tools menu up; the left one presses (LeftDown).
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The second press of a double click is no press.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The end of a mouse capture (released, taken away, or the window deactivated) ends
  // every drag.
  bool event(QEvent* event) override;
  // The start page's tiles take Tab in turn before the focus leaves the canvas.
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // Every scene stops waiting for its newest render: their last pictures stay.
  void AllScenesShowLast();
  void CaptureEnded();
  // A layout of the design: the zoom, the extent and its centring, the layers' size.
  void ApplyLayout(const rDesignLayout& layout, int32_t client_width, int32_t client_height);
  void ApplyExtentIn(int32_t width, int32_t height, int32_t scroll_dx, int32_t scroll_dy, int32_t client_width,
                     int32_t client_height);
  // The label and the track bar after a change of the view.
  void ShowZoomState();
  // The tick's hover: the handle under the content point, else the start tile.
  void HoverAt(double x, double y);
  // A tile's action: its click handler, else its target (a web or mail link).
  void RunTile(rStartTile& tile);
  // The keyboard on the tile (null: on none), drawn and hinted.
  void SetKeyedTile(rStartTile* tile);
  void InvalidateOverlay();
  // com_draw_control_mouse.cpp
  bool PressHandle(double cx, double cy);
  void MoveHandle(double cx, double cy, bool shift, bool ctrl);
  void CommitDrag();
  void ZoomInBand();
  void ZoomOutStep();
  // A content point in the press rule's space; false when it does not map to finite numbers.
  bool MapPoint(eDragSpace space, double& x, double& y) const;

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
  bool mFitted = false;
  int32_t mMargin = 0;
  bool mQuickPreview = false;
  bool mWaitFlag = false;
  bool mPlaceholderShown = false;
  std::chrono::steady_clock::time_point mWaitStart;
  std::unique_ptr<cFontWinTT> mFont;  // the placeholder's text
  uint8_t mTool = DESIGN_TOOL_NONE;
  uint8_t mHoverCode = 0;
  rDesignDrag mDrag;
  bool mOverlayRetry = false;
  bool mOverlaySuppressed = false;
  bool mDragging = false;
  bool mZoomOutPending = false;
  rZoomBand mZoomBand;
  rHandlePress mPress;
  uint8_t mPreviousTool = DESIGN_TOOL_NONE;
  bool mButtonDown = false;  // the left button is held over the canvas
  cZoomEntries mZoomHistory;
  std::array<std::unique_ptr<cHitTest>, cnHandleCodes> mHitTests;  // by code - 1
  bool mRunningKeyedTile = false;
  cStartEntries* mStartTiles = nullptr;
  double mStartPageHeight = cnDesignDefaultHeight;
  std::array<const cPath*, 3> mLogoPaths{};
};
