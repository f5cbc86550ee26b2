/*
 * Runs the interactive canvas: it shows the composed scene under an overlay, finds what lies under
 * the pointer, and turns selection, keys and the wheel into edits. The periodic tick searches for
 * the hovered part, and the cursor and the perspective wheel then work from that result. An edit
 * changes an entry under gCaptureLock, lays the scene out again, picks a new zoom if the scene
 * size changed, and renders. Size, zoom and placement are handed to the composition scene as one
 * state after they change. Deferred updates are served from the same tick, and they wait while a
 * document job runs.
 */
#include "composer/canvas/com_capture_control.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "capture/settings/com_main_startup.h"
#include "composer/canvas/com_canvas_composer.h"
#include "composer/canvas/com_frame_times.h"
#include "composer/canvas/com_scene_layout.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/widgets/qln_start_entries.h"
#include "elements/files/com_skins_root.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"
#include "views/com_view_tool.h"

namespace {

constexpr int32_t cnLargeZoom = 40000;
// Distances in the coordinates of the entries: how far one wheel event moves a corner coordinate,
// the shortest side PerspectiveValid accepts, and how far it pushes a corner inwards to test the
// shape.
constexpr double cnPerspectiveStep = 5;
constexpr double cnPerspectiveMinSide = 55;
constexpr double cnPerspectiveInset = 13;

// Relies on the perspective parts lying together in the enumeration; a part inserted between these
// two values would count as a perspective part.
bool in_perspective_range(int32_t part) { return part >= HP_PERSP_C1 && part <= HP_PERSP_AREA; }

bool is_magnifier_kind(uint8_t kind) { return kind == CAP_MAGN || kind == CAP_TOOL_MAGNIF; }

// Which entries the body test of a mode takes.
bool body_tested(int32_t mode, uint8_t kind) {
  switch (mode) {
    case CM_EDIT: return true;
    case CM_CALLOUT:
    case CM_TEXT:
      return kind == CAP_ANNOT || kind == CAP_TEXT || kind == CAP_TOOL_TEXT || kind == CAP_TOOL_CALLOUT;
    case CM_SHAPE: return kind == CAP_SHAPE || kind == CAP_TOOL_SHAPE;
    case CM_ELLIPSE: return kind == CAP_TOOL_ELL;
    case CM_RECTANGLE: return kind == CAP_TOOL_RECT;
    case CM_MAGNIFIER: return is_magnifier_kind(kind);
    default: return false;
  }
}

// Line mode takes lines alone, while editing and callout mode take the pointers of callouts as
// well. Every other mode ignores pointers.
bool pointer_tested(int32_t mode, uint8_t kind) {
  const bool line = kind == CAP_LINE || kind == CAP_TOOL_LINE;
  if (mode == CM_LINE) return line;
  if (mode != CM_EDIT && mode != CM_CALLOUT) return false;
  return line || kind == CAP_ANNOT || kind == CAP_TOOL_CALLOUT;
}

// A null region counts as a miss, so callers can pass the result of HitRegion or an entry's empty
// region without checking it.
bool region_hit(const cHitTest* region, double x, double y) { return region && region->HitAtF(x, y) != 0; }

// Zero means the kind has no shadow setting: Select disables the shadow button for it.
int32_t shadow_key(uint8_t kind) {
  switch (kind) {
    case CAP_IMAGE: return 100;
    case CAP_ANNOT: return 3;
    case CAP_TEXT: return 2;
    case CAP_SHAPE: return 1;
    case CAP_LINE: return 4;
    case CAP_MAGN: return 5;
    default: return 0;
  }
}

bool perspective_kind(uint8_t kind) {
  switch (kind) {
    case CAP_IMAGE:
    case CAP_ANNOT:
    case CAP_TEXT:
    case CAP_SHAPE:
    case CAP_MAGN:
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
    case CAP_TOOL_SHAPE:
    case CAP_TOOL_TEXT:
      return true;
    default: return false;
  }
}

Qt::CursorShape qt_shape(uint8_t standard) {
  switch (standard) {
    case STD_CROSS: return Qt::CrossCursor;
    case STD_SIZE_NS: return Qt::SizeVerCursor;
    case STD_SIZE_WE: return Qt::SizeHorCursor;
    case STD_SIZE_ALL: return Qt::SizeAllCursor;
    case STD_SIZE_NWSE: return Qt::SizeFDiagCursor;
    case STD_SIZE_NESW: return Qt::SizeBDiagCursor;
    case STD_HAND: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// Null tells SetMode that the mode has no annotation tool, which makes it hide the tool pane.
const char* tool_heading(int32_t mode) {
  switch (mode) {
    case CM_CALLOUT: return "Current Annotation Tool: Callout";
    case CM_TEXT: return "Current Annotation Tool: Text";
    case CM_SHAPE: return "Current Annotation Tool: Shape";
    case CM_LINE: return "Current Annotation Tool: Line";
    case CM_ELLIPSE: return "Current Annotation Tool: Ellipse";
    case CM_RECTANGLE: return "Current Annotation Tool: Rectangle";
    case CM_MAGNIFIER: return "Current Annotation Tool: Magnifier";
    default: return nullptr;
  }
}

// The z component of the turn at b from a to c.
double turn(double ax, double ay, double bx, double by, double cx, double cy) {
  // From (0,0) over (0,10) to (10,10) this is 0 x 0 - 10 x 10 = -100; the same path walked
  // backwards gives +100, and three points in a line give 0.
  return (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
}

}  // namespace

// The lock is held for the whole walk, since the list keeps its own position between FirstEntry
// and NextEntry. Entries without a view yet are passed over.
void relayout_placed_tools() {
  if (!gCapture) return;
  std::lock_guard hold(gCaptureLock);
  for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
    if ((e->kind == CAP_TOOL_TEXT || e->kind == CAP_TOOL_CALLOUT) && e->tool_view) e->tool_view->Prepare();
}

// ---- construction ----

TCaptureControl::TCaptureControl(QWidget* owner, iCanvasComposer* composer)
    : TQLNCompositeCustomControl(owner), mComposer(composer), mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetSizePt(18);
  mToolFolder = data_folder();
  UseEditingCanvasLooks();
  // SetScenes publishes this size to the capture scene once one is attached.
  TakeSceneSize();
  for (auto& region : mRegions) region = std::make_unique<cHitTest>();
  mFrameTimes = cFrameTimes::FromEnvironment();
  // A drag changes only the overlay: paints compose again only where it drew.
  SetKeepUnderTop(true);
}

TCaptureControl::~TCaptureControl() {
  if (mToolAttrs) mToolAttrs->Save();
  // The table's slots mirror this control's tools: none may outlive them.
  for (int32_t i = 0; i < cnCanvasToolCount; ++i)
    if (gCanvasTools[i].root == mTools[i].get()) gCanvasTools[i].root = nullptr;
}

void TCaptureControl::SetScenes(TCaptureScene* capture, TRenderingScene* edit, TRenderingScene* checker) {
  // The callbacks are installed only for a capture scene that differs from the present one; a call
  // with the same scene just replaces the pointers.
  const bool new_capture = capture && capture != mCaptureScene;
  mCaptureScene = capture;
  mEditScene = edit;
  mCheckerScene = checker;
  if (!new_capture) return;
  // The scene may outlive this control and its queued calls arrive later: each call checks
  // that the control is still there.
  rCanvasCalls calls;
  calls.invalidate_overlay = [self = QPointer<TCaptureControl>(this)] {
    if (self) self->RenderOverlay();
  };
  calls.request_background = [self = QPointer<TCaptureControl>(this)](int32_t extra) {
    if (self) self->mComposer->RequestBackgroundRender(extra, 1);
  };
  // The output rendering runs on its caller's thread; the size reaches this control on its
  // own thread (at once when that is the caller's).
  calls.output_size = [self = QPointer<TCaptureControl>(this)](int32_t width, int32_t height) {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, width, height] {
          if (!self) return;
          self->mSceneWidth = width;
          self->mSceneHeight = height;
          self->PublishView();
        },
        Qt::AutoConnection);
  };
  capture->SetCanvasCalls(std::move(calls));
  PublishView();
}

void TCaptureControl::PublishView() {
  // A method that changes the scene size, zoom, margin or shift has to end up here, otherwise the
  // scene goes on with the values published before.
  if (!mCaptureScene) return;
  rCanvasViewState view;
  view.scene_width = mSceneWidth;
  view.scene_height = mSceneHeight;
  view.zoom = mZoom;
  view.actual_size = mActualSize;
  view.actual_margin = mActualMargin;
  view.actual_shift_x = mActualShiftX;
  view.actual_shift_y = mActualShiftY;
  mCaptureScene->PublishView(view);
}

// The modified and pending flags live in the capture scene as atomics. Without a scene they read
// as false, and SetModified has no effect.
bool TCaptureControl::Modified() const { return mCaptureScene && mCaptureScene->mModified.load(); }

void TCaptureControl::SetModified(bool on) {
  if (mCaptureScene) mCaptureScene->mModified = on;
}

bool TCaptureControl::BackgroundPending() const { return mCaptureScene && mCaptureScene->mBackgroundPending.load(); }

bool TCaptureControl::ResamplePending() const { return mCaptureScene && mCaptureScene->mResamplePending.load(); }

cHitTest* TCaptureControl::HitRegion(int32_t part) const {
  if (part < cnFirstRegionPart || part > cnLastRegionPart) return nullptr;
  return mRegions[part - cnFirstRegionPart].get();
}

rSkinSingleRoot* TCaptureControl::Tool(int32_t mode) const {
  const rCanvasToolRow* row = canvas_tool_row(mode);
  return row ? mTools[row->index].get() : nullptr;
}

void TCaptureControl::SetTool(int32_t mode, std::unique_ptr<rSkinSingleRoot> root) {
  rCanvasToolRow* row = canvas_tool_row(mode);
  if (!row) return;
  // Takes ownership; the assignment destroys the previous root, so the table's raw pointer is
  // renewed right after it.
  mTools[row->index] = std::move(root);
  row->root = mTools[row->index].get();
  // mToolSlot is the row index plus one, with 0 for no tool. Settings in use were collected from
  // the old root and have to be collected again from the new one.
  if (mToolSlot == row->index + 1 && mToolAttrs) mToolAttrs->Collect(row->root);
}

cBitmap* TCaptureControl::RenderTextToolPreview(int32_t mode, int32_t width, int32_t height) {
  // Only text mode has a preview here; any other mode, an empty size or a failed step returns
  // null. On success the bitmap passes to the caller, who must free it.
  rSkinSingleRoot* tool = mode == CM_TEXT ? Tool(CM_TEXT) : nullptr;
  if (!tool || width <= 0 || height <= 0) return nullptr;
  tCapBitmap bitmap(new cBitmap(width, height, bmf_32BGRA));
  if (!bitmap->Allocate(width, height) || !bitmap->IsOpened()) return nullptr;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(bitmap.get(), true) || !rs.Attach(&surface)) return nullptr;
  cViewText view(tool);
  view.ResetPlacement();
  view.TakeOptions(mToolAttrs.get());
  cFontWinTT font;
  // A text that shows nothing (none, or one not even the message could lay out) counts as
  // not laid out: no thumbnail.
  if (!view.Layout(&rs, &font) || !view.mRichText || view.Width() <= 0 || view.Height() <= 0) return nullptr;
  for (int32_t y = 0; y < height; ++y) std::memset(bitmap->ScanLine(y), 0, size_t(width) * 4);
  // Ten units of space go round the text: a 100 x 30 text becomes a 120 x 50 box. In a 200 x 100
  // bitmap that box keeps its size and starts at (40, 25); in a 96 x 96 bitmap it does not fit, so
  // it is mapped to the whole bitmap with its aspect kept.
  const double x1 = view.Left() - 10, y1 = view.Top() - 10, w = view.Width() + 20, h = view.Height() + 20;
  const rViewPlace place = tool_preview_place(w, h, width, height);
  rs.SetViewport(ASPECT_XMID_YMID, x1, y1, x1 + w, y1 + h, place.x1, place.y1, place.x2, place.y2);
  view.Draw(&rs, &font, {});
  rs.Detach();
  surface.Demultiply();
  return bitmap.release();
}

// ---- modes and tools ----

void TCaptureControl::SetMode(int32_t mode) {
  mComposer->FocusModeToolbar();
  const bool was_dragging = mDragging;
  // Setting any mode while in zoom mode cancels a zoom band being drawn; the comparison further
  // down repaints so that the band disappears.
  if (mMode == CM_ZOOM) mDragging = false;
  const int32_t old = mMode;
  mMode = mode;
  mStopAtBusyLayer = true;
  if (mode != old) {
    // What was found under the pointer belongs to the old mode; the tick searches again, and
    // until it has (it skips while the render thread holds the list) a press must not act on
    // the old result: a drawing press would select the picture instead.
    mHovered = nullptr;
    mHoverPart = HP_NONE;
    mHoverToolText = false;
    // Every end of a mode, a placement that falls back to editing too, changes the hint.
    mComposer->UpdateHint();
  }
  mComposer->PressModeEntry(mode >= CM_EDIT && mode <= CM_MAGNIFIER ? mode : 0);
  if (was_dragging != mDragging) Repaint();
  UpdateCursor(true);
  // Must run before LoadTool: mToolSlot and mToolAttrs still belong to the previous tool here, and
  // LoadTool replaces both. The stored flag is what LoadTool hands to the settings when that tool
  // is loaded again.
  if (mToolSlot >= 1 && mToolAttrs) gCanvasTools[mToolSlot - 1].attrs_changed = mToolAttrs->mChanged;
  LoadTool(mode);
  // From here on mToolSlot belongs to the new mode.
  if (mToolSlot >= 1) {
    mComposer->EnableToolDefault(!gCanvasTools[mToolSlot - 1].from_builtin);
    mComposer->RefreshToolProperties();
  }
  if (mode != old) {
    // Heading and tool pane change only with the mode; choosing the same mode again loads its
    // settings afresh and renders the preview.
    if (const char* heading = tool_heading(mode)) {
      mComposer->SetToolHeading(heading);
    } else {
      mComposer->SetToolHeading("Current Annotation Tool");
      mComposer->HideToolPane();
      mComposer->EnableToolLibAdd(false);
      mComposer->EnableToolDefault(false);
      mComposer->RenderToolPreview();
      return;
    }
  }
  mComposer->RenderToolPreview();
}

void TCaptureControl::LoadTool(int32_t mode) {
  rCanvasToolRow* row = canvas_tool_row(mode);
  mToolSlot = row ? row->index + 1 : 0;
  if (row) {
    std::unique_ptr<rSkinSingleRoot>& slot = mTools[row->index];
    row->root = slot.get();
    // A tool is loaded on first use and then kept in its slot. If loading fails the slot stays
    // empty, and the next switch to this mode tries again.
    if (!row->root) {
      slot = canvas_tool_load(*row, mToolFolder, mComposer);
      row->root = slot.get();
    }
  }
  // The previous tool's settings are saved and released even when the new mode has no tool, so
  // none stay behind for a mode that cannot use them.
  if (mToolAttrs) {
    mToolAttrs->Save();
    mToolAttrs.reset();
  }
  if (!row) return;
  // Without a data folder the settings live only as long as the canvas: a name relative to
  // the current folder would scatter settings files wherever the program was started.
  const std::string settings = mToolFolder.empty() ? std::string() : mToolFolder + row->base_name + ".settings";
  // Folder and base name are joined without a separator, so the folder has to end in one.
  mToolAttrs = std::make_unique<cToolAttrs>(settings, row->tool_source);
  mToolAttrs->Collect(row->root);
  // Collect runs first, even without a root, while Load needs a root to write the stored settings
  // into. The flag tells it whether the tool was marked as changed when it was last left.
  if (row->root) mToolAttrs->Load(row->root, row->attrs_changed);
}

void TCaptureControl::DropToolAttrs(bool save) {
  if (!mToolAttrs) return;
  if (save) mToolAttrs->Save();
  // The changed flag goes to the table with or without a save, so the next LoadTool still knows
  // about it.
  if (mToolSlot >= 1) gCanvasTools[mToolSlot - 1].attrs_changed = mToolAttrs->mChanged;
  mToolAttrs.reset();
}

void TCaptureControl::ShowToolChanged(bool mark) {
  // With mark false this only brings the two buttons in line with the present state; without
  // settings both are disabled.
  if (mark && mToolAttrs) mToolAttrs->mChanged = true;
  const bool changed = mToolAttrs && mToolAttrs->mChanged;
  mComposer->EnableToolLibAdd(changed);
  mComposer->EnableResetToolProperties(changed);
}

// ---- cursor and selection ----

void TCaptureControl::UpdateCursor(bool check) {
  rCursorState state;
  state.check = check;
  state.bar_pressed = PressedPart() != PART_NONE;
  state.start_tile = StartTileHovered();
  state.foreground = mComposer->IsForeground();
  // The first test keeps two null pointers from counting as a hovered selection.
  state.hovered_is_selected = mHovered && mHovered == mSelected;
  mCursor = canvas_cursor(mMode, mHoverPart, state);
  ShowCursor();
}

void TCaptureControl::ShowCursor() {
  // A number of 0, or one for which no cursor is found, falls back to the standard shape.
  const QCursor* cursor = mCursor.number ? cursor_get(mCursor.number) : nullptr;
  if (cursor)
    setCursor(*cursor);
  else
    setCursor(qt_shape(mCursor.standard));
}

void TCaptureControl::Select(rCapEntry* entry, rCapEntry* pointer_entry) {
  // Assigned before anything else because UpdateCanCrop, called below, reads mSelected and not its
  // caller's entry.
  mSelected = entry;
  mSelectedPointer = pointer_entry;
  rCapEntry* shown = entry ? entry : pointer_entry;
  // The toolbar depends only on which entry is shown, so moving the selection between an entry and
  // its own pointer leaves it alone. The geometry and image panels are refreshed on every call,
  // even for the same entry.
  if (shown != mShown) {
    mShown = shown;
    rObjectToolbarState state;
    if (shown) {
      const uint8_t kind = shown->kind;
      state.shadow_key = shadow_key(kind);
      state.shadow_enabled = state.shadow_key != 0;
      if (kind == CAP_IMAGE) {
        UpdateCanCrop();
        state.crop_enabled = mCanCrop;
      }
      if (perspective_kind(kind)) {
        state.perspective_enabled = true;
        state.perspective_key = shown->pset ? 101 : 0;
      }
      // A range test over the enumeration: a new kind outside these bounds would get no lock
      // button.
      if (kind >= CAP_IMAGE && kind <= CAP_TOOL_MAGNIF) {
        state.lock_enabled = true;
        state.lock_key = shown->locked ? 102 : 0;
      }
    }
    mComposer->SetObjectToolbar(state);
    mComposer->UpdateDimensionsInfo();
  }
  mComposer->SetUpdating(true);
  mComposer->UpdateGeometryPanel();
  mComposer->UpdateImagePanel();
  mComposer->SetUpdating(false);
}

void TCaptureControl::ShowLockState(const rCapEntry* entry) { mComposer->SetLockPicture(entry && entry->locked); }

void TCaptureControl::ShowPerspectiveState(const rCapEntry* entry) {
  mComposer->SetPerspectivePicture(entry && entry->pset);
}

void TCaptureControl::UpdateCanCrop() {
  const rCapEntry* e = mSelected;
  mCanCrop = false;
  if (!e || e->kind != CAP_IMAGE || e->locked || !e->img_source) return;
  // Something must be cut away on at least one side, and some of the picture must remain. An 800
  // pixel wide source with crop_l 100 and crop_r 50 keeps 650; with 500 and 300 nothing is left
  // and cropping is refused. The 64-bit sums cannot overflow on large crop values.
  if (e->crop_l <= 0 && e->crop_t <= 0 && e->crop_r <= 0 && e->crop_b <= 0) return;
  const int64_t w = int64_t(e->img_source->Width()) - e->crop_l - e->crop_r;
  const int64_t h = int64_t(e->img_source->Height()) - e->crop_t - e->crop_b;
  mCanCrop = w > 0 && h > 0;
}

// ---- zoom and view ----

void TCaptureControl::SetZoom(int32_t percent, int32_t view_width, int32_t view_height, bool fit) {
  // A zero percent, width or height keeps the present value, here and in SetZoomActualSize.
  if (percent != 0) mZoom = percent;
  // The layers always take the view's size: the zoom band and the zoom history read it here.
  if (view_width != 0) mViewWidth = mLayerWidth = view_width;
  if (view_height != 0) mViewHeight = mLayerHeight = view_height;
  mActualSize = false;
  mActualMargin = mActualShiftX = mActualShiftY = 0;
  // A zoom of 100 is the view fitted to the canvas; any other shows its real scale.
  mComposer->SetZoomLabel(zoom_caption(mZoom == 100, SceneToContent().sx));
  if (gCaptureCommons) gCaptureCommons->auto_fit = fit;
  PublishView();
  mComposer->SyncZoomButtons();
  mComposer->UpdateDimensionsInfo();
  // The warning also appears when there are no common settings, since nothing then says to leave
  // it out.
  if (mZoom > cnLargeZoom && !(gCaptureCommons && gCaptureCommons->dont_znf)) mComposer->ZoomLargeWarning();
}

void TCaptureControl::SetZoomActualSize(int32_t percent, int32_t view_width, int32_t view_height, int32_t margin,
                                        bool fit) {
  if (percent != 0) mZoom = percent;
  // The caption reads as real size whatever mZoom holds: in this state mZoom is the view's width
  // in percent of the client's, which ChooseZoom also puts on the track bar.
  mComposer->SetZoomLabel(zoom_caption(false, 1));
  if (view_width != 0) mViewWidth = mLayerWidth = view_width;
  if (view_height != 0) mViewHeight = mLayerHeight = view_height;
  mActualSize = true;
  mActualMargin = margin;
  // Every call puts the scene back at its margin, so KeepScenePlace has to set its shift
  // afterwards.
  mActualShiftX = mActualShiftY = 0;
  if (gCaptureCommons) gCaptureCommons->auto_fit = fit;
  PublishView();
  mComposer->SyncZoomButtons();
  mComposer->UpdateDimensionsInfo();
}

rViewExtent TCaptureControl::GetViewExtent() const {
  // While an output image is shown its size decides the extent; the scene's own size is used only
  // without one or when it is empty.
  const cBitmap* output = mCaptureScene ? mCaptureScene->OutputImage() : nullptr;
  if (output && output->Width() > 0 && output->Height() > 0)
    return canvas_view_extent(output->Width(), output->Height());
  return canvas_view_extent(mSceneWidth, mSceneHeight);
}

rViewPlace TCaptureControl::FitTransform(int32_t view_width, int32_t view_height) const {
  return canvas_fit_place(mSceneWidth, mSceneHeight, view_width, view_height);
}

rViewPlace TCaptureControl::ActualSizeTransform() const {
  return canvas_actual_place(mSceneWidth, mSceneHeight, mActualMargin, mActualShiftX, mActualShiftY);
}

void TCaptureControl::ChooseZoom() {
  const int32_t cw = width(), ch = height();
  // A 1000 x 840 scene has an extent of 1160 x 1000. A 2000 x 1200 client shows it at 1:1 with a
  // zoom of 58, while a 1100 x 900 client is too small and gets the fitted view at 100.
  const rViewChoice choice = canvas_view_choose(GetViewExtent(), cw, ch);
  mComposer->RememberClientSize(cw, ch);
  if (choice.fit) {
    // The fitted branch passes auto_fit back as it was; the 1:1 branch switches it off.
    SetZoom(100, cw, ch, gCaptureCommons && gCaptureCommons->auto_fit);
    mComposer->SetZoomTrackBar(100);
  } else {
    SetZoomActualSize(choice.zoom, choice.view_width, choice.view_height, choice.margin, false);
    mComposer->SetZoomTrackBar(choice.zoom);
  }
  LayOutLayers();
}

void TCaptureControl::LayOutLayers() {
  mLayerWidth = mViewWidth;
  mLayerHeight = mViewHeight;
  mLayerLeft = mLayerTop = 0;
  // Scroll and both layer sizes change inside one update, so they take effect together.
  BeginUpdate();
  SetScroll(0, 0);
  // The overlay layer always gets the flag that the composition layer gets only above 150 percent.
  if (mCaptureScene) SetLayerSize(mCaptureScene, mLayerWidth, mLayerHeight, mComposer->IsZoomOver150(), true);
  if (mEditScene) SetLayerSize(mEditScene, mLayerWidth, mLayerHeight, true, true);
  EndUpdate();
}

void TCaptureControl::KeepScenePlace(int32_t left, int32_t top) {
  // Moves a 1:1 scene so that its corner shows at (left, top) of the client area. Nothing happens
  // in a fitted view or when the scene is already there.
  const rViewExtent extent = GetViewExtent();
  if (!mActualSize || (left == extent.margin + mActualShiftX && top == extent.margin + mActualShiftY)) return;
  const int64_t right = int64_t(left) + mSceneWidth + extent.margin;
  const int64_t bottom = int64_t(top) + mSceneHeight + extent.margin;
  const int32_t cw = width(), ch = height();
  // Only where the whole scene shows with its margin: else it stays at the margin.
  if (left < 0 || top < 0 || right > cw || bottom > ch || cw <= 0) return;
  // The view grows when the shifted scene needs more room than the extent. With a margin of 80, a
  // 1000 x 840 scene put at (150, 100) in a 1600 x 1200 client ends at 1230 and 1020 with its
  // margin. The view becomes 1230 x 1020, the zoom 1230 / 16 rounded to 77, and the shift (70,
  // 20).
  const int32_t vw = int32_t(std::max<int64_t>(extent.width, right));
  const int32_t vh = int32_t(std::max<int64_t>(extent.height, bottom));
  const int32_t percent = int32_t(std::nearbyint(vw / (cw / 100.0)));
  SetZoomActualSize(percent, vw, vh, extent.margin, false);
  mComposer->SetZoomTrackBar(percent);
  // Set only now, since SetZoomActualSize has just zeroed both shifts, and published again because
  // that call sent the zeros to the scene.
  mActualShiftX = left - extent.margin, mActualShiftY = top - extent.margin;
  PublishView();
  LayOutLayers();
}

void TCaptureControl::ResetSceneSize() {
  mSceneWidth = cCapture::cnDefaultSceneWidth;
  mSceneHeight = cCapture::cnDefaultSceneHeight;
  PublishView();
}

void TCaptureControl::TakeSceneSize() {
  // Without a capture, or with an empty list, the scene goes back to its default size.
  if (!gCapture) return ResetSceneSize();
  std::lock_guard hold(gCaptureLock);
  if (!gCapture->FirstEntry()) return ResetSceneSize();
  // A list not laid out yet (its first object just added) has no size: the view keeps the
  // scene it shows until the layout gives one.
  if (gCapture->scene_dx <= 0 || gCapture->scene_dy <= 0) return;
  mSceneWidth = gCapture->scene_dx;
  mSceneHeight = gCapture->scene_dy;
  PublishView();
}

// ---- layout ----

void TCaptureControl::RebuildScene() {
  if (!gCapture || !gCaptureCommons || !gCaptureCommons->composition) return;
  // Comes first because GetViewExtent prefers the size of an output image: with one still
  // attached, the zoom chosen below would fit that image and not the new layout.
  LeaveOutputView();
  // Where the scene shows now, so that what it holds can stay where the user sees it when
  // the layout moves the content to the margins.
  const bool placed = mActualSize || mZoom == 100;
  const rViewPlace before = mActualSize ? ActualSizeTransform() : FitTransform(mViewWidth, mViewHeight);
  // Client pixels per scene unit: a 1000 wide scene shown 500 wide gives 0.5. Zero marks a place
  // that cannot be used and switches off the correction below.
  const double scale = before.mapped && mSceneWidth > 0 ? (before.x2 - before.x1) / mSceneWidth : 0;
  const int32_t scroll_x = GetScrollX(), scroll_y = GetScrollY();
  const rSceneRebuild done =
      scene_layout_rebuild(*gCapture, *gCaptureCommons->composition, gCaptureCommons->scene_layout);
  if (done.automatic && mCaptureScene) mCaptureScene->RefreshSamplingSurface(true, done.margins_changed);
  bool refit = false;
  {
    // The list is locked just for the comparison, so the lock is released before the composer and
    // the zoom are called.
    std::lock_guard hold(gCaptureLock);
    refit = !gCapture->FirstEntry() || gCapture->scene_dx != mSceneWidth || gCapture->scene_dy != mSceneHeight;
  }
  mComposer->SetUpdating(true);
  if (refit) {
    TakeSceneSize();
    ChooseZoom();
  }
  if (placed && scale > 0 && (refit || done.moved_x != 0 || done.moved_y != 0)) {
    // The content's corner at the margins was at (margin - moved) of the scene before.
    const rSceneLayout& layout = gCaptureCommons->scene_layout;
    const double mx = layout.margin_x, my = layout.margin_y;
    // At scale 1, with the old scene at x = 80, no scroll, a margin of 20 and content moved by 30,
    // the content's corner was at 20 - 30 = -10 and so showed at 70. Its new place in the scene is
    // 20, so the scene has to start at 80 - 10 - 20 = 50 for the content to stay at 70.
    KeepScenePlace(int32_t(std::nearbyint(before.x1 - scroll_x + (mx - done.moved_x) * scale - mx)),
                   int32_t(std::nearbyint(before.y1 - scroll_y + (my - done.moved_y) * scale - my)));
  }
  mComposer->UpdateGeometryPanel();
  mComposer->SetUpdating(false);
}

void TCaptureControl::ResizeScene(int32_t dx, bool from_left, int32_t dy, bool from_top) {
  if (!gCapture || !gCaptureCommons || !gCaptureCommons->composition) return;
  {
    std::lock_guard hold(gCaptureLock);
    if (!gCapture->FirstEntry() || (dx == 0 && dy == 0)) return;
  }
  // The output view is left even if the layout then refuses the change.
  LeaveOutputView();
  if (!scene_layout_resize(*gCapture, *gCaptureCommons->composition, gCaptureCommons->scene_layout, dx, from_left, dy,
                           from_top))
    return;
  mComposer->SetUpdating(true);
  if (gCapture->scene_dx != mSceneWidth || gCapture->scene_dy != mSceneHeight) {
    TakeSceneSize();
    ChooseZoom();
  }
  mComposer->SyncSceneSize();
  if ((from_left && dx != 0) || (from_top && dy != 0)) mComposer->UpdateGeometryPanel();
  mComposer->SetUpdating(false);
}

void TCaptureControl::DropOutputImage() {
  // TakeSceneSize takes the same lock again inside this one, so gCaptureLock must be a mutex its
  // owner can lock repeatedly.
  std::lock_guard hold(gCaptureLock);
  if (mCaptureScene) mCaptureScene->SetOutputImage(nullptr);
  TakeSceneSize();
}

void TCaptureControl::LeaveOutputView() {
  DropOutputImage();
  mComposer->SetOutputView(false);
  mComposer->UpdateToolbarForPreview();
}

void TCaptureControl::RenderComposition() {
  // The layer's own size and view: a size given here would render the whole layer without
  // the scroll, which a view-only layer (above 150 percent) then shows unscrolled.
  if (mCaptureScene) mCaptureScene->Invalidate(true, 0, 0);
}

void TCaptureControl::RenderOverlay() {
  if (mEditScene) mEditScene->Invalidate(true, mLayerWidth, mLayerHeight);
}

// ---- the tick ----

void TCaptureControl::HoverAt(int32_t cx, int32_t cy, int32_t, int32_t, bool ctrl, bool shift) {
  const int32_t old = mHoverPart;
  // cx and cy are content coordinates: HoverTick has already added the scroll position.
  mHoverTestX = cx, mHoverTestY = cy;
  mHovered = nullptr;
  mHoverPart = HP_NONE;
  mHoverToolText = false;
  HoverSearch(cx, cy, ctrl, shift);
  // Start tiles are tried last, after the search has found neither a part nor an entry.
  if (mHoverPart == HP_NONE && !mHovered) HoverStartTile(cx, cy);
  // Redraws the overlay only when the pointer enters or leaves the group of perspective parts;
  // moving within the group costs nothing.
  if (in_perspective_range(old) != in_perspective_range(mHoverPart)) RenderOverlay();
}

void TCaptureControl::HoverSearch(int32_t cx, int32_t cy, bool ctrl, bool shift) {
  const bool tool = canvas_tool_mode(mMode);
  // Ctrl in a tool mode limits the search to the two area parts and ends it there, so no handle,
  // scene edge or entry can be found.
  if (tool && ctrl) {
    if (region_hit(HitRegion(HP_CROP_AREA), cx, cy))
      mHoverPart = HP_CROP_AREA;
    else if (region_hit(HitRegion(HP_PERSP_AREA), cx, cy))
      mHoverPart = HP_PERSP_AREA;
    return;
  }
  if (mMode != CM_EDIT && !tool) return;
  // Where regions overlap, the part listed first wins.
  auto first_hit = [&](std::initializer_list<int32_t> parts) {
    for (int32_t part : parts)
      if (region_hit(HitRegion(part), cx, cy)) return part;
    return int32_t(HP_NONE);
  };
  if (mSelected) {
    // The order is the priority among overlapping handles: a corner of the crop frame is found
    // before its sides, and these before the area they enclose.
    static constexpr int32_t cnHandles[] = {HP_ROTATE,      HP_DELETE,      HP_RESIZE,     HP_MENU,         HP_CROP_TL,
                                            HP_CROP_TR,     HP_CROP_BL,     HP_CROP_BR,    HP_CROP_TOP,     HP_CROP_LEFT,
                                            HP_CROP_RIGHT,  HP_CROP_BOTTOM, HP_CROP_AREA,  HP_SIDE_TOP,     HP_SIDE_LEFT,
                                            HP_SIDE_RIGHT,  HP_SIDE_BOTTOM, HP_ZOOM_IN,    HP_ZOOM_OUT,     HP_PERSP_C1,
                                            HP_PERSP_C2,    HP_PERSP_C3,    HP_PERSP_C4,   HP_PERSP_LEFT,   HP_PERSP_BOTTOM,
                                            HP_PERSP_RIGHT, HP_PERSP_TOP};
    for (int32_t part : cnHandles) {
      if (!region_hit(HitRegion(part), cx, cy)) continue;
      // A tool mode draws over an image's crop area: the handle search ends there.
      if (part == HP_CROP_AREA && tool) break;
      mHoverPart = part;
      // Only the perspective handles also name the entry as hovered; for the other handles
      // mHovered stays null.
      if (in_perspective_range(part)) mHovered = mSelected;
      return;
    }
    // Tested after the handles, because the area would otherwise take the pointer from the corners
    // and sides that lie on it.
    if (mMode == CM_EDIT && region_hit(HitRegion(HP_PERSP_AREA), cx, cy)) {
      mHoverPart = HP_PERSP_AREA;
      mHovered = mSelected;
      return;
    }
  }
  if (mSelectedPointer) {
    mHoverPart = first_hit({HP_CALLOUT_LEFT, HP_CALLOUT_RIGHT, HP_LINE_START, HP_LINE_END, HP_CALLOUT_CURVE});
    if (mHoverPart != HP_NONE) return;
  }
  // The scene's edges are recorded by the composition scene's render, under gCaptureLock.
  for (int32_t part : {HP_SCENE_TOP, HP_SCENE_LEFT, HP_SCENE_RIGHT, HP_SCENE_BOTTOM}) {
    // SceneEdgeHit counts from 1, so HP_SCENE_TOP asks for edge 1. The lock covers the hit test
    // too, as the render may replace the region that edge points to.
    std::lock_guard hold(gCaptureLock);
    const cHitTest* edge = mCaptureScene ? mCaptureScene->SceneEdgeHit(part - HP_SCENE_TOP + 1) : nullptr;
    if (region_hit(edge, cx, cy) || region_hit(HitRegion(part), cx, cy)) {
      mHoverPart = part;
      return;
    }
  }
  HoverEntries(cx, cy, ctrl, shift);
}

bool TCaptureControl::StartTileHovered() const {
  // Tiles matter only while the list is empty; a hovered tile left from before the first entry was
  // added does not count.
  if (!gStartEntries || !gStartEntries->hovered || !gCapture) return false;
  std::lock_guard hold(gCaptureLock);
  return !gCapture->FirstEntry();
}

void TCaptureControl::HoverStartTile(int32_t cx, int32_t cy) {
  // While a tile is pressed the hovered one stays as it is.
  if (!gStartEntries || !gCapture || gStartEntries->pressed) return;
  {
    // The block releases the lock before the overlay is rendered and the hint updated.
    std::lock_guard hold(gCaptureLock);
    if (gCapture->FirstEntry()) return;
  }
  // Only the active window follows the pointer over its tiles.
  if (!mComposer->IsForeground()) return;
  rStartTile* hovered = start_tile_at(*gStartEntries, cx, cy);
  // Compares before redrawing, as the tick comes here again and again with a resting pointer.
  // Leaving all tiles gives null, which counts as a change too.
  if (hovered == gStartEntries->hovered) return;
  gStartEntries->hovered = hovered;
  RenderOverlay();
  mComposer->UpdateHint();
}

bool TCaptureControl::HoverEntries(int32_t cx, int32_t cy, bool ctrl, bool shift) {
  if (!gCapture) return false;
  std::lock_guard hold(gCaptureLock);
  // With Shift held the selected entry wins wherever its own body is hit, even if another entry
  // lies over it.
  if (mSelected && shift && region_hit(mSelected->hit_body.get(), cx, cy)) {
    mHovered = mSelected;
    mHoverPart = HP_BODY;
    return true;
  }
  const bool tool = canvas_tool_mode(mMode);
  // Goes from the end of the list, so of overlapping entries the later one is found. Body and
  // pointer are tested entry by entry: a later entry's pointer beats an earlier entry's body.
  for (rCapEntry* e = gCapture->LastEntry(); e; e = gCapture->PrevEntry(e)) {
    if (body_tested(mMode, e->kind) && !(tool && ctrl)) {
      const bool number = region_hit(e->hit_number.get(), cx, cy);
      if (number || region_hit(e->hit_body.get(), cx, cy)) {
        mHovered = e;
        mHoverPart = HP_BODY;
        if (number && e->kind == CAP_TOOL_CALLOUT) {
          const auto* view = dynamic_cast<const cViewCallout*>(e->tool_view.get());
          // Set only over the number of a callout tool whose numbering is not automatic; an
          // automatic number counts as plain body.
          mHoverToolText = view && view->mHasNumbering && !view->mAutoNumber;
        }
        return true;
      }
    }
    if (pointer_tested(mMode, e->kind) && !(tool && ctrl) && region_hit(e->hit_pointer.get(), cx, cy)) {
      mHovered = e;
      mHoverPart = HP_POINTER;
      return true;
    }
  }
  return false;
}

void TCaptureControl::HoverTick(int32_t x, int32_t y, bool& handled) {
  TQLNCompositeCustomControl::HoverTick(x, y, handled);
  // A document job holds the list under its progress box: nothing here may touch it.
  if (gCaptureJobRunning.load() > 0) return;
  if (!handled) {
    // During a drag the search is skipped, so the hover result stays as it was when the drag
    // began.
    if (mDragPart == HP_NONE) {
      // Only tries the lock: waiting for a render that holds the list would freeze the interface.
      // If it fails, the earlier hover result stands until a later tick. The searches lock again
      // inside this lock.
      std::unique_lock hold(gCaptureLock, std::try_to_lock);
      if (hold.owns_lock()) {
        const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
        HoverAt(x + GetScrollX(), y + GetScrollY(), x, y, keys.testFlag(Qt::ControlModifier),
                keys.testFlag(Qt::ShiftModifier));
      }
    }
    // While a wait is shown, each tick repaints to advance its seconds. Once no layer is busy,
    // both wait flags are cleared and one last repaint removes the placeholder.
    if (mWaitActive) {
      bool busy = false;
      for (int32_t i = 0; i < LayerCount(); ++i)
        if (rCompositeLayer* layer = LayerAt(i); layer && layer->scene && layer->scene->IsBusy()) busy = true;
      if (!busy) {
        mWaitLatest = false;
        mWaitActive = false;
        Repaint();
      } else if (mWaitLatest) {
        Repaint();
      }
    }
    UpdateCursor(true);
  }
  // Runs even if the base class has handled the tick, so deferred work is not held up by it.
  ServeDeferred(std::chrono::steady_clock::now());
}

void TCaptureControl::ServeDeferred(std::chrono::steady_clock::time_point now) {
  // Returns before Tick is called, so updates that are due stay queued until the job has ended.
  if (gCaptureJobRunning.load() > 0) return;
  const rDeferredServe due = mUpdates.Tick(now);
  if (!due.Due()) return;
  // Prepared before the branch, whose render may need the image.
  if (due.watermark) mComposer->PrepareWatermarkImage();
  ServeBranch(due);
  if (mCaptureScene) {
    // The flags are only ever raised here; one that is not due keeps its value.
    if (due.modified) mCaptureScene->mModified = true;
    if (due.background_pending) mCaptureScene->mBackgroundPending = true;
    if (due.resample_pending) mCaptureScene->mResamplePending = true;
  }
}

void TCaptureControl::ServeBranch(const rDeferredServe& due) {
  switch (due.branch) {
    case DEFER_NONE: return;
    case DEFER_REFIT: mComposer->ZoomOut(); return;
    case DEFER_REBUILD:
      RebuildScene();
      RenderComposition();
      return;
    case DEFER_MAGNIFIER: {
      // The counter shows whether the rebuild has already rendered the sampling surface. Only if
      // it has not moved is the refresh asked for here, which avoids doing the work twice; the
      // refresh branch and MoveSelection use the same test.
      const int32_t renders = gSamplingRenders.load();
      if (mSelected && is_magnifier_kind(mSelected->kind)) {
        std::lock_guard hold(gCaptureLock);
        // Dropping the sample makes the magnifier take a new one; the lock keeps the render from
        // using it meanwhile.
        mSelected->img_sample.reset();
      }
      RebuildScene();
      RenderComposition();
      if (mSelected && mSelected->kind == CAP_IMAGE && renders == gSamplingRenders.load() && mCaptureScene)
        mCaptureScene->RefreshSamplingSurface(true, true);
      return;
    }
    case DEFER_RESIZE:
      if (gCapture && gCaptureCommons && gCaptureCommons->composition) {
        const rComposition& s = *gCaptureCommons->composition;
        // The differences are added at the right and bottom: an ss_width of 1200 for a 1000 wide
        // scene gives dx = 200 and leaves the left side where it is.
        ResizeScene(s.ss_width - gCapture->scene_dx, false, s.ss_height - gCapture->scene_dy, false);
      }
      RenderComposition();
      return;
    case DEFER_REFRESH: {
      const int32_t renders = gSamplingRenders.load();
      // The background image must be ready before the scene is refreshed from it.
      if (due.background) mComposer->PrepareBackgroundImage();
      mComposer->RefreshScene();
      if (due.resample && renders == gSamplingRenders.load() && mCaptureScene)
        mCaptureScene->RefreshSamplingSurface(true, true);
      RenderComposition();
      return;
    }
  }
}

// ---- keys and wheel ----

int canvas_key_letter(int key) {
  // The canvas wants the arrows and Delete: they edit as the composer's key preview hands
  // them on, also where it does not see them first.
  switch (key) {
    // The letters are the ones CanvasKeyDown acts on: Left becomes Q and moves the selection by
    // (-1, 0). A typed Q is passed through and does the same.
    case Qt::Key_Left: return Qt::Key_Q;
    case Qt::Key_Up: return Qt::Key_W;
    case Qt::Key_Right: return Qt::Key_E;
    case Qt::Key_Down: return Qt::Key_S;
    case Qt::Key_Delete: return Qt::Key_D;
    default: return key;
  }
}

bool TCaptureControl::CanvasKeyDown(int key) {
  // True means the key is used up, even if MoveSelection then does nothing because the selection
  // is empty or locked. False sends the key on to the base class.
  switch (key) {
    case Qt::Key_D: mComposer->Remove(); return true;
    case Qt::Key_E: MoveSelection(1, 0); return true;
    case Qt::Key_Q: MoveSelection(-1, 0); return true;
    case Qt::Key_S: MoveSelection(0, 1); return true;
    case Qt::Key_W: MoveSelection(0, -1); return true;
    default: return false;
  }
}

void TCaptureControl::MoveSelection(double dx, double dy) {
  rCapEntry* e = mSelected;
  if (!e || e->locked) return;
  {
    std::lock_guard hold(gCaptureLock);
    e->offs_x += dx;
    e->offs_y += dy;
    // The badge is placed from the new offsets, so it has to follow them within the same lock.
    place_number_badge(*e);
    // A frozen lens keeps its picture where it goes, as when dragged.
    if (is_magnifier_kind(e->kind) && !e->lock) e->img_sample.reset();
  }
  const int32_t renders = gSamplingRenders.load();
  RebuildScene();
  if (e->kind == CAP_IMAGE && renders == gSamplingRenders.load() && mCaptureScene)
    mCaptureScene->RefreshSamplingSurface(true, true);
  RenderComposition();
  SetModified(true);
  mComposer->UpdateModified();
}

bool TCaptureControl::CanvasMouseWheel(int32_t delta, bool modifiers) {
  rCapEntry* e = mSelected;
  // Only the sides and the area of a perspective frame take the wheel, and only in edit mode;
  // anywhere else the base class handles it.
  if (mMode != CM_EDIT || !e || !e->pset || mHoverPart < HP_PERSP_LEFT || mHoverPart > HP_PERSP_AREA)
    return MouseWheel(delta, modifiers);
  // The points are offsets from the entry's own corners, in the order top left, bottom left,
  // bottom right, top right; all zero is the plain rectangle.
  const double p[4][2] = {{e->p1x, e->p1y}, {e->p2x, e->p2y}, {e->p3x, e->p3y}, {e->p4x, e->p4y}};
  std::copy(&p[0][0], &p[0][0] + 8, &mWorkP[0][0]);
  // A delta of zero counts as turning back and shrinks the frame.
  const double s = delta < 1 ? -cnPerspectiveStep : cnPerspectiveStep;
  switch (mHoverPart) {
    // A positive delta over the left side moves its upper corner by -5 and its lower one by +5 in
    // y, so that side grows by 10.
    case HP_PERSP_LEFT: mWorkP[0][1] -= s, mWorkP[1][1] += s; break;
    case HP_PERSP_BOTTOM: mWorkP[1][0] -= s, mWorkP[2][0] += s; break;
    case HP_PERSP_RIGHT: mWorkP[2][1] += s, mWorkP[3][1] -= s; break;
    case HP_PERSP_TOP: mWorkP[0][0] -= s, mWorkP[3][0] += s; break;
    default:  // the whole frame grows or shrinks
      mWorkP[0][0] -= s, mWorkP[0][1] -= s;
      mWorkP[1][0] -= s, mWorkP[1][1] += s;
      mWorkP[2][0] += s, mWorkP[2][1] += s;
      mWorkP[3][0] += s, mWorkP[3][1] -= s;
      break;
  }
  // The new shape is tried in mWorkP and copied to the entry only if it passes. A refused one
  // leaves the entry alone, yet the wheel event still counts as used.
  if (PerspectiveValid(*e)) {
    {
      std::lock_guard hold(gCaptureLock);
      e->p1x = mWorkP[0][0], e->p1y = mWorkP[0][1];
      e->p2x = mWorkP[1][0], e->p2y = mWorkP[1][1];
      e->p3x = mWorkP[2][0], e->p3y = mWorkP[2][1];
      e->p4x = mWorkP[3][0], e->p4y = mWorkP[3][1];
      e->puse = true;
    }
    RebuildScene();
    RenderComposition();
    SetModified(true);
  }
  return true;
}

bool TCaptureControl::PerspectiveValid(const rCapEntry& e) const {
  const double corners[4][2] = {{e.offs_x, e.offs_y},
                                {e.offs_x, e.offs_y + e.dims_dy},
                                {e.offs_x + e.dims_dx, e.offs_y + e.dims_dy},
                                {e.offs_x + e.dims_dx, e.offs_y}};
  double q[4][2];
  for (int32_t i = 0; i < 4; ++i) q[i][0] = corners[i][0] + mWorkP[i][0], q[i][1] = corners[i][1] + mWorkP[i][1];
  // Each side runs from the previous corner to this one; (i + 3) % 4 makes corner 0 follow corner
  // 3. The negated comparison also refuses NaN.
  for (int32_t i = 0; i < 4; ++i) {
    const double* a = q[(i + 3) % 4];
    const double* b = q[i];
    if (!(std::hypot(b[0] - a[0], b[1] - a[1]) >= cnPerspectiveMinSide)) return false;
  }
  // Each corner moved inwards in turn: the frame must stay convex.
  static constexpr double cnInward[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (int32_t moved = 0; moved < 4; ++moved) {
    double m[4][2];
    std::copy(&q[0][0], &q[0][0] + 8, &m[0][0]);
    m[moved][0] += cnInward[moved][0] * cnPerspectiveInset;
    m[moved][1] += cnInward[moved][1] * cnPerspectiveInset;
    // All four turns must have the same sign; a zero counts for neither, so three corners in a
    // line fail. In a 60 x 60 square with its first corner moved to (13, 13) the turns are -2820,
    // -3600, -2820 and -2040, and the shape passes.
    int32_t positive = 0, negative = 0;
    for (int32_t i = 0; i < 4; ++i) {
      const double t = turn(m[i][0], m[i][1], m[(i + 1) % 4][0], m[(i + 1) % 4][1], m[(i + 2) % 4][0],
                            m[(i + 2) % 4][1]);
      if (t > 0) ++positive;
      if (t < 0) ++negative;
    }
    if (!((positive == 4) || (negative == 4))) return false;
  }
  return true;
}

void TCaptureControl::keyPressEvent(QKeyEvent* event) {
  // A letter with Ctrl, Alt or Super is a chord of the desktop or the menus (Ctrl+W, Ctrl+Q,
  // Ctrl+D), never an edit.
  const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (chord || !CanvasKeyDown(canvas_key_letter(event->key()))) TQLNCompositeCustomControl::keyPressEvent(event);
}

void TCaptureControl::wheelEvent(QWheelEvent* event) {
  // A wheel turned with Alt held can arrive as horizontal movement, so that is used when there is
  // no vertical part.
  const int32_t delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  const bool modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  if (CanvasMouseWheel(delta, modifiers))
    event->accept();
  else
    event->ignore();
}

void TCaptureControl::focusInEvent(QFocusEvent* event) {
  mFocused = true;
  TQLNCompositeCustomControl::focusInEvent(event);
}

void TCaptureControl::focusOutEvent(QFocusEvent* event) {
  mFocused = false;
  TQLNCompositeCustomControl::focusOutEvent(event);
}

// ---- the overlay ----

bool TCaptureControl::OverlayUnchanged(uint32_t& key, int32_t& edge) const {
  // The wait placeholder counts its seconds and the zoom band follows the pointer.
  if (LayerBusy() || (mMode == CM_ZOOM && mDragging)) return false;
  key = gCaptureJobRunning.load() > 0 ? 1 : 0;  // no frame while a document job runs
  edge = 2;                                     // the frame round the canvas
  return true;
}

void TCaptureControl::DrawOverlay(int32_t width, int32_t height) {
  TQLNCompositeCustomControl::DrawOverlay(width, height);
  if (gCaptureJobRunning.load() > 0) return;
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  if (LayerBusy() && mWaitLatest) {
    // The start time is taken once per wait, at the first paint that finds a layer busy. HoverTick
    // clears mWaitActive afterwards, so the next wait counts from zero.
    if (!mWaitActive) {
      mWaitActive = true;
      mWaitStart = std::chrono::steady_clock::now();
    }
    if (mCheckerScene) mCheckerScene->SetWaitLatest(false);
    if (mCaptureScene) mCaptureScene->SetWaitLatest(true);
    if (mEditScene) mEditScene->SetWaitLatest(true);
    rViewPlace place = FitTransform(mViewWidth, mViewHeight);
    rRenderPlaceholder placeholder;
    placeholder.x = place.x1 - GetScrollX();
    placeholder.y = place.y1 - GetScrollY();
    placeholder.width = place.x2 - place.x1;
    placeholder.height = place.y2 - place.y1;
    placeholder.ShowSeconds(mWaitStart, width, height, mFont.get());
    paint_render_placeholder(rs, placeholder);
  } else if (LayerBusy()) {
    if (mCheckerScene) mCheckerScene->SetWaitLatest(false);
    if (mCaptureScene) mCaptureScene->SetWaitLatest(false);
    if (mEditScene) mEditScene->SetWaitLatest(false);
  }
  if (mMode == CM_ZOOM && mDragging) {
    // The band's first corner moves with the content: begun at x = 100 with scroll 0, it is drawn
    // at 70 once the scroll is 30. The second corner is used unchanged.
    const double sx = mBandX - (GetScrollX() - mBandScrollX), sy = mBandY - (GetScrollY() - mBandScrollY);
    paint_zoom_band(rs, sx, sy, mBandX2, mBandY2, 4, 3);
  }
  // Painted last, so it lies over the placeholder and the band.
  paint_canvas_frame(rs, width, height);
}
