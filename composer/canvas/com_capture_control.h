// TCaptureControl: the editing canvas of the Image Composer. Three layers (the canvas
// backdrop, the composition and the edit overlay) over the layered canvas; the control
// keeps the editing state the scenes and the mouse handlers share: the mode, zoom and view,
// the selected and hovered entries, the handle under the cursor, the current tool with its
// attributes, and the deferred update that serves a burst of edits once.
//
//   TCaptureControl canvas(panel, &composer);
//   canvas.SetScenes(&capture_scene, &edit_scene, &checker_scene);
//   canvas.SetMode(CM_EDIT);
//   canvas.RequestUpdate(cnUpdateRebuild, 300);   // served by the tick, once
//
// Pointer positions: every position becomes a content point (client plus scroll) once, at
// the event; hit regions, also those of the view-only overlay, are recorded and asked in
// content pixels, and the scene point under the pointer is the content point mapped back
// through the overlay's view (SceneToContent).
//
// UI thread only. The composition list is walked under gCaptureLock; the tick tries the
// lock and skips its hover while a render holds it, and does nothing while a document job
// runs (gCaptureJobRunning). The composition scene's render thread sees the canvas only
// through the view the control publishes to it and the three flags the scene holds; it
// answers through calls queued to this thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_canvas_view.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/canvas/com_zoom_entries.h"
#include "controls/scenes/qln_canvas.h"
#include "framework/core/zef_2D.h"

class TCaptureScene;
class cBitmap;
class cFrameTimes;
class cFontWinTT;
class cHitTest;
class cToolAttrs;
class iCanvasComposer;
class rSkinSingleRoot;
struct rCapEntry;

// Marks every placed text and callout tool of the composition for a new layout (the
// composer calls it once when it opens). Takes gCaptureLock.
void relayout_placed_tools();

// The boxes of an entry at its place and size: the bounding box, the frame box rounded to
// whole units from 0, 0 and the reflection box as a copy of the bounding one.
void canvas_place_boxes(rCapEntry& entry);

// A pointer position as every mouse handler takes it: the client point, the content point
// (client plus scroll), the scene point under it, and the keyboard's modifiers then.
struct rCanvasPointer {
  int32_t x = 0, y = 0;
  int32_t cx = 0, cy = 0;
  double sx = 0, sy = 0;
  bool shift = false, ctrl = false;
};

// The letter of the canvas's keys that an arrow or Delete stands for (Left Q, Up W, Right E,
// Down S, Delete D), as the composer forwards them; any other Qt key as it is.
int canvas_key_letter(int qt_key);

class TCaptureControl : public TQLNCompositeCustomControl {
public:
  TCaptureControl(QWidget* owner, iCanvasComposer* composer);
  ~TCaptureControl() override;

  // Gives a new composition scene the canvas's calls (the overlay's invalidation, background
  // requests through the composer, the output size) and the current view.
  void SetScenes(TCaptureScene* capture, TRenderingScene* edit, TRenderingScene* checker);
  iCanvasComposer* Composer() const { return mComposer; }
  // Where the tools' ".current" and ".settings" files lie (with its separator); the data
  // folder unless set.
  void SetToolFolder(const std::string& folder) { mToolFolder = folder; }

  // ---- modes and tools ----
  void SetMode(int32_t mode);
  void LoadTool(int32_t mode);
  void ShowToolChanged(bool mark);
  int32_t Mode() const { return mMode; }
  int32_t ToolSlot() const { return mToolSlot; }
  rSkinSingleRoot* Tool(int32_t mode) const;
  // Puts a tool into a tool mode's slot (one chosen from the library); the current mode's
  // attributes are collected from it anew. Nothing for the other modes.
  void SetTool(int32_t mode, std::unique_ptr<rSkinSingleRoot> root);
  cToolAttrs* ToolAttrs() const { return mToolAttrs.get(); }
  // Lets go of the current tool's attributes (saved first when asked), their changed mark
  // kept in the tool's row; the next SetMode makes them again.
  void DropToolAttrs(bool save);
  // A bitmap of the text tool laid out in the middle (the caller owns it); null outside
  // the Text mode, without its tool, or when the tool cannot be laid out.
  cBitmap* RenderTextToolPreview(int32_t mode, int32_t width, int32_t height);

  // ---- cursor and selection ----
  void UpdateCursor(bool check);
  rCanvasCursor CurrentCursor() const { return mCursor; }
  void Select(rCapEntry* entry, rCapEntry* pointer_entry);
  void ShowLockState(const rCapEntry* entry);
  void ShowPerspectiveState(const rCapEntry* entry);
  void UpdateCanCrop();
  bool CanCrop() const { return mCanCrop; }
  rCapEntry* Selected() const { return mSelected; }
  rCapEntry* SelectedPointer() const { return mSelectedPointer; }
  rCapEntry* Shown() const { return mShown; }
  rCapEntry* Hovered() const { return mHovered; }
  int32_t HoverPart() const { return mHoverPart; }
  bool HoverToolText() const { return mHoverToolText; }
  // The region of a part 3 to 39; null for any other.
  cHitTest* HitRegion(int32_t part) const;

  // ---- zoom and view ----
  void SetZoom(int32_t percent, int32_t view_width, int32_t view_height, bool fit);
  void SetZoomActualSize(int32_t percent, int32_t view_width, int32_t view_height, int32_t margin, bool fit);
  rViewExtent GetViewExtent() const;
  rViewPlace FitTransform(int32_t view_width, int32_t view_height) const;
  rViewPlace ActualSizeTransform() const;
  // Chooses fitted or 1:1 for the client size and lays the layers out anew.
  void ChooseZoom();
  // At 1:1, shows the scene with its top left corner at (left, top) of the view, so that
  // a new layout that moved the content leaves it where it showed; nothing unless the scene
  // shows whole there with its margin.
  void KeepScenePlace(int32_t left, int32_t top);
  int32_t Zoom() const { return mZoom; }
  int32_t ViewWidth() const { return mViewWidth; }
  int32_t ViewHeight() const { return mViewHeight; }
  bool ActualSize() const { return mActualSize; }
  int32_t ActualMargin() const { return mActualMargin; }
  int32_t SceneWidth() const { return mSceneWidth; }
  int32_t SceneHeight() const { return mSceneHeight; }
  void ResetSceneSize();
  void TakeSceneSize();

  // ---- layout ----
  // The scene layout again; refits the view when the scene size changed and refreshes the
  // sampling surface when the margins moved.
  void RebuildScene();
  void ResizeScene(int32_t dx, bool from_left, int32_t dy, bool from_top);
  // Ends the final-output view: the output image goes and the canvas takes the
  // composition's scene size; LeaveOutputView also tells the composer.
  void DropOutputImage();
  void LeaveOutputView();

  // ---- the tick ----
  // The hover at a content point (cx, cy) with the client point (x, y), as the tick
  // computes it with the keyboard's modifiers; every region is asked at the content point.
  // A press at another content point than the last hover's tests there first.
  void HoverAt(int32_t cx, int32_t cy, int32_t x, int32_t y, bool ctrl, bool shift);
  // Posts request bits; the tick serves them delay_ms after the last request.
  void RequestUpdate(uint8_t bits, int32_t delay_ms) { mUpdates.Request(bits, delay_ms); }
  // The end of every tick: takes new requests or serves what is due at now.
  void ServeDeferred(std::chrono::steady_clock::time_point now);
  const cDeferredUpdate& Updates() const { return mUpdates; }
  // The composition scene's flags, which its render pass takes: without that scene they
  // read false and setting them does nothing.
  bool Modified() const;
  void SetModified(bool on);
  bool BackgroundPending() const;
  bool ResamplePending() const;

  // ---- keys and wheel ----
  // True when the key was one of the canvas's (D, E, Q, S, W).
  bool CanvasKeyDown(int key);
  // True when handled; else the base scrolls.
  bool CanvasMouseWheel(int32_t delta, bool modifiers);
  // Whether the working perspective offsets keep the entry's frame usable.
  bool PerspectiveValid(const rCapEntry& entry) const;
  // The four working corner offsets (top-left, bottom-left, bottom-right, top-right).
  double mWorkP[4][2] = {};

  // ---- the left button (com_canvas_pointer.cpp): the parts of the selected object, the
  // crop, scene-edge, pointer and perspective drags; a press in a tool, add-image, zoom or
  // pan mode that hits no part goes to DrawDown ----
  rCanvasPointer PointerAt(int32_t x, int32_t y, bool shift, bool ctrl) const;
  void LeftDown(const rCanvasPointer& at);
  void PointerMove(const rCanvasPointer& at);
  void LeftUp(const rCanvasPointer& at);
  // The grab of a press ends: after the release (lost false) or when it is lost (true:
  // nothing is committed).
  void CaptureChanged(bool lost);
  // Scene units to content pixels, the overlay's view mapping for the current zoom and view.
  rAffineMatrix SceneToContent() const;
  // The point of the entry's own frame (before its size correction and rotation) at a scene
  // point; the scene point itself for an entry that cannot be placed.
  static void ObjectFramePoint(const rCapEntry& entry, double& x, double& y);
  // The angle of a point about a pivot for the rotation handle: 0 (straight above counts as
  // 360) to 360 clockwise, y down; atan2 in every direction, so straight below is 180.
  static double HandleAngle(double x, double y, double pivot_x, double pivot_y);
  // The values a drag may change, copied at the press: the moves compute from them, and a
  // lost grab puts them back.
  struct rDragCopy {
    double offs_x = 0, offs_y = 0, dims_dx = 0, dims_dy = 0, dcrr_dx = 0, dcrr_dy = 0, rang = 0;
    bool edit = false, puse = false;
    int32_t cbox_r = 0, cbox_b = 0;
    int32_t crop_l = 0, crop_t = 0, crop_r = 0, crop_b = 0;
    double p[4][2] = {};
    double lnfr_x = 0, lnfr_y = 0, lnto_x = 0, lnto_y = 0;
    double toshx = 0, toshy = 0, lwide = 0, rwide = 0, curve = 0;  // the annotation's pointer
    double num_x = 0, num_y = 0;
  };
  rCapEntry* mPrevSelected = nullptr;  // the selection (body) or pointer selection before the press
  rCapEntry* mDragEntry = nullptr;     // the entry the running drag changes
  rDragCopy mPress{};                  // its values at the press
  double mPressX = 0, mPressY = 0;     // the pointer at the press: scene, object frame or content point
  double mPivotX = 0, mPivotY = 0;     // the rotation's pivot in content pixels
  int32_t mCropLimit[2] = {};          // the upper limits of the dragged crop margins
  bool mDrawing = false;               // the running drag was begun by DrawDown
  bool mReselect = false;              // once the grab ends, the release selects the entry again
  // A press on a start tile with a drawing tool chosen: a move past the drag distance draws
  // from this press instead, a release without one runs the tile.
  bool mTileDrawPending = false;
  rCanvasPointer mTilePress{};
  // The scene point of the last left press that no double click has taken yet: the double
  // click of the pair acts there, where the user aimed, also when the canvas moved under the
  // pointer between the two presses (the first one showed the editing page).
  bool mPairPending = false;
  double mPairX = 0, mPairY = 0;
  // Shows the view at percent of the window's size (the fitted view grown): both scene layers
  // take that size, scrolled to the top left; the composition renders only the window's part
  // above 150 percent. For the composer's zoom commands and for tests at a zoom.
  void ZoomView(int32_t percent);
  // Both scene layers at the view's size, unscrolled.
  void LayOutLayers();
  // The steps of the handlers above.
  bool PressPart(const rCanvasPointer& at);
  // A move while a drawing tool's press on a start tile waits (mTileDrawPending).
  void TileDragMove(const rCanvasPointer& at);
  void ZoomMagnifier(rCapEntry& entry, bool in, bool shift);
  bool MoveSceneEdge(const rCanvasPointer& at);
  bool MoveEntry(rCapEntry& entry, const rCanvasPointer& at);
  bool ResizeEntry(rCapEntry& entry, double tx, double ty, bool shift);
  bool MoveSide(rCapEntry& entry, double tx, double ty);
  bool MoveCrop(rCapEntry& entry, double fx, double fy);
  bool MovePerspective(rCapEntry& entry, double dx, double dy);
  bool PartHitAt(int32_t part, int32_t cx, int32_t cy) const;
  void DeleteEntry(rCapEntry* entry);

  // ---- drawing new objects, add image, zoom band and pan (com_canvas_draw.cpp) ----
  // A left press in a mode other than edit that hit no part; true when the mode took it.
  bool DrawDown(const rCanvasPointer& at);
  void DrawMove(const rCanvasPointer& at);
  void DrawUp(const rCanvasPointer& at);
  // The grab was lost while drawing: the copy goes, nothing is added.
  void DrawLost();

  // ---- double-click and right button (com_canvas_events.cpp) ----
  void LeftDoubleClick(const rCanvasPointer& at);
  void RightDown(const rCanvasPointer& at);
  void RightUp(const rCanvasPointer& at);

  // ---- what drawing, the zoom band and the events keep (com_canvas_draw.cpp,
  // com_canvas_events.cpp) ----
  // The copy of the mode's tool being drawn, or while there is none the mode's tool; null
  // outside the tool modes.
  rSkinSingleRoot* DrawCopy(int32_t mode) const;
  // Shows a view: the zoom and layer size (with the slider and the scenes' waiting for
  // their latest picture), then the scroll position, in one update of the layers.
  void ShowView(const rZoomEntry& view);
  // The view as ShowView takes it.
  rZoomEntry CurrentView() const;
  // A click of the zoom tool at client point (x, y): one "+" step of the composer's zoom,
  // the layer point under (x, y) kept there, the view before remembered for a zoom-back.
  void ZoomStepAbout(double x, double y);
  // The edit dialogs of the selected placed text or callout tool at a point of the screen.
  void EditPlacedText(int32_t screen_x, int32_t screen_y);
  void EditPlacedCallout(bool number, int32_t screen_x, int32_t screen_y);
  // The canvas's new client size: the backdrop takes it, then the zoom fits again
  // (auto_fit) or the scrolling follows.
  void CanvasResized(int32_t width, int32_t height);

  // The zoom history of the zoom band (the composer's zoom commands clear it).
  cZoomEntries mZoomEntries;
  // The copy of each tool row's tool while a new object is drawn with it.
  std::unique_ptr<rSkinSingleRoot> mDrawCopies[cnCanvasToolCount];
  // The copy being drawn keeps its proportions (a circle, a proportional shape, a lens
  // allowing only proportional scaling).
  bool mProportional = false;
  // A right-button zoom-back is pending.
  bool mZoomBack = false;

  // ---- what the base calls ----
  void HoverTick(int32_t x, int32_t y, bool& handled) override;
  void DrawOverlay(int32_t width, int32_t height) override;
  bool OverlayUnchanged(uint32_t& key, int32_t& edge) const override;
  // Timed with the pointer's work when frame times are recorded: it is the frame's too.
  void ComposeAhead() override;

  // The rubber band of the zoom mode (Composition 6 fills it while dragging).
  bool mDragging = false;
  int32_t mDragPart = HP_NONE;
  bool mEndingDrag = false;
  // The running drag has changed something; the outlines of placed text and callout tools
  // it has drawn (laid out on the first only).
  bool mMoved = false;
  int32_t mMoveCount = 0;
  // The drag's start and current points in scene units (a scene-edge drag: the current
  // point is the offset from the start, 0, 0 at first).
  double mDragStartX = 0, mDragStartY = 0, mDragX = 0, mDragY = 0;
  double mBandX = 0, mBandY = 0, mBandX2 = 0, mBandY2 = 0;
  int32_t mBandScrollX = 0, mBandScrollY = 0;
  bool mWaitLatest = false;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // com_canvas_pointer.cpp: Qt's events become the handlers above.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A grab lost (taken by another, focus out, deactivation, hidden) ends the drag.
  bool event(QEvent* event) override;
  // com_canvas_events.cpp: the size of the canvas; the paint, timed when frame times are
  // recorded.
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void ShowCursor();
  void HoverSearch(int32_t cx, int32_t cy, bool ctrl, bool shift);
  bool HoverEntries(int32_t cx, int32_t cy, bool ctrl, bool shift);
  void HoverStartTile(int32_t cx, int32_t cy);
  // The composition is empty and the start screen has a hovered tile.
  bool StartTileHovered() const;
  void MoveSelection(double dx, double dy);
  void RenderComposition();
  void RenderOverlay();
  void ServeBranch(const rDeferredServe& due);
  // Hands the composition scene the view state its render pass reads; after every change
  // of zoom, 1:1 or fitted, margin or scene size.
  void PublishView();

  iCanvasComposer* mComposer;
  TCaptureScene* mCaptureScene = nullptr;
  TRenderingScene* mEditScene = nullptr;
  TRenderingScene* mCheckerScene = nullptr;
  std::unique_ptr<cFontWinTT> mFont;
  std::string mToolFolder;

  int32_t mMode = CM_NONE;
  int32_t mZoom = 0;
  int32_t mViewWidth = 0, mViewHeight = 0;
  bool mActualSize = false;
  int32_t mActualMargin = 0;
  int32_t mActualShiftX = 0, mActualShiftY = 0;  // the scene moved from the margin at 1:1 (kept)
  int32_t mLayerLeft = 0, mLayerTop = 0, mLayerWidth = 0, mLayerHeight = 0;
  int32_t mSceneWidth = 0, mSceneHeight = 0;
  bool mWaitActive = false;
  std::chrono::steady_clock::time_point mWaitStart{};
  bool mFocused = false;
  int32_t mHoverPart = HP_NONE;
  bool mHoverToolText = false;
  rCapEntry* mHovered = nullptr;
  // The content point the last hover test was made at.
  int32_t mHoverTestX = INT32_MIN, mHoverTestY = INT32_MIN;
  rCapEntry* mShown = nullptr;
  rCapEntry* mSelected = nullptr;
  rCapEntry* mSelectedPointer = nullptr;
  bool mCanCrop = false;
  rCanvasCursor mCursor{};
  std::unique_ptr<cHitTest> mRegions[cnRegionCount];

  int32_t mToolSlot = 0;
  // The tool of each tool row, in the table's order.
  std::unique_ptr<rSkinSingleRoot> mTools[cnCanvasToolCount];
  std::unique_ptr<cToolAttrs> mToolAttrs;

  cDeferredUpdate mUpdates;
  // Null unless the environment asks for frame times (com_frame_times.h).
  std::unique_ptr<cFrameTimes> mFrameTimes;
};
