// Drawing new objects in the tool modes, adding an image at a point, the zoom band and
// the pan of the editing canvas.
//
// A tool drag works on a copy of the mode's tool: the overlay previews the copy over the
// band, and the release hands the copy and the overlay's preview view to the new entry.
// The band lives in scene units (mDragStartX/Y to mDragX/Y); the zoom band in client
// pixels (mBandX/Y to mBandX2/Y2), its start corrected by the scrolling since the press.
// The grab's end (CaptureChanged) ends the drag.
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_composer.h"
#include "composer/canvas/com_canvas_view.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_object_drawing.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_2D.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// No side of a zoomed layer may pass this many pixels.
constexpr double cnLargestLayerSide = 9000000;
// A zoom band narrower than this many pixels is a click: one "+" step about its point.
constexpr double cnClickBand = 3;

// The cursors of the pan drag and the zoom-back (the cursor table's numbers).
constexpr int32_t cnCursorPanDrag = 2;

bool same_point(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < 1e-14 && std::fabs(ay - by) < 1e-14;
}

// The kind of entry each tool mode draws.
uint8_t drawn_kind(int32_t mode) {
  switch (mode) {
    case CM_CALLOUT: return CAP_TOOL_CALLOUT;
    case CM_TEXT: return CAP_TOOL_TEXT;
    case CM_SHAPE: return CAP_TOOL_SHAPE;
    case CM_LINE: return CAP_TOOL_LINE;
    case CM_ELLIPSE: return CAP_TOOL_ELL;
    case CM_RECTANGLE: return CAP_TOOL_RECT;
    case CM_MAGNIFIER: return CAP_TOOL_MAGNIF;
    default: return CAP_NONE;
  }
}

// The overlay's preview view of the mode, taken away from it; null when it has none.
std::unique_ptr<cViewTool> take_preview(TEditScene* overlay, int32_t mode) {
  if (!overlay) return nullptr;
  switch (mode) {
    case CM_CALLOUT: return std::move(overlay->mPreviewCallout);
    case CM_TEXT: return std::move(overlay->mPreviewText);
    case CM_SHAPE: return std::move(overlay->mPreviewShape);
    case CM_LINE:
    case CM_ELLIPSE:
    case CM_RECTANGLE: return std::move(overlay->mPreviewSingle);
    case CM_MAGNIFIER: return std::move(overlay->mPreviewMagnifier);
    default: return nullptr;
  }
}

}  // namespace

void canvas_place_boxes(rCapEntry& e) {
  e.bbox_l = e.offs_x, e.bbox_t = e.offs_y;
  e.bbox_r = e.offs_x + e.dims_dx, e.bbox_b = e.offs_y + e.dims_dy;
  e.cbox_l = e.cbox_t = 0;
  e.cbox_r = int32_t(std::nearbyint(e.dims_dx)), e.cbox_b = int32_t(std::nearbyint(e.dims_dy));
  e.rbox_t = e.bbox_t, e.rbox_l = e.bbox_l, e.rbox_r = e.bbox_r, e.rbox_b = e.bbox_b;
}

rSkinSingleRoot* TCaptureControl::DrawCopy(int32_t mode) const {
  const rCanvasToolRow* row = canvas_tool_row(mode);
  if (!row) return nullptr;
  if (rSkinSingleRoot* copy = mDrawCopies[row->index].get()) return copy;
  return mTools[row->index].get();
}

rZoomEntry TCaptureControl::CurrentView() const {
  return {.scroll_x = GetScrollX(), .scroll_y = GetScrollY(), .layer_width = mLayerWidth,
          .layer_height = mLayerHeight, .zoom = mZoom};
}

void TCaptureControl::ShowView(const rZoomEntry& view) {
  mComposer->SetUpdating(true);
  mComposer->SetZoomTrackBar(view.zoom);
  mLayerLeft = mLayerTop = 0;
  mLayerWidth = view.layer_width;
  mLayerHeight = view.layer_height;
  SetZoom(view.zoom, view.layer_width, view.layer_height, false);
  mWaitLatest = view.zoom >= 101;
  if (mCheckerScene) mCheckerScene->SetWaitLatest(false);
  if (mCaptureScene) mCaptureScene->SetWaitLatest(mWaitLatest);
  if (mEditScene) mEditScene->SetWaitLatest(mWaitLatest);
  BeginUpdate();
  SetScroll(view.scroll_x, view.scroll_y);
  if (mCaptureScene) SetLayerSize(mCaptureScene, mLayerWidth, mLayerHeight, mComposer->IsZoomOver150(), true);
  if (mEditScene) SetLayerSize(mEditScene, mLayerWidth, mLayerHeight, true, true);
  EndUpdate();
  mComposer->SetUpdating(false);
}

void TCaptureControl::ZoomStepAbout(double x, double y) {
  const int32_t next = zoom_step(mZoom, true);
  if (next == mZoom) return;
  // The layers at the step's percent of the window, as the composer's "+" sizes them.
  const double layer_w = std::nearbyint(width() / 100.0 * next), layer_h = std::nearbyint(height() / 100.0 * next);
  if (!(layer_w <= cnLargestLayerSide) || !(layer_h <= cnLargestLayerSide)) {
    mComposer->ZoomRequestTooLarge(next);
    return;
  }
  mZoomEntries.Push(CurrentView());
  const int32_t ax = int32_t(std::nearbyint(x)), ay = int32_t(std::nearbyint(y));
  ShowView({.scroll_x = zoom_anchored_scroll(GetScrollX(), ax, mLayerWidth, int32_t(layer_w)),
            .scroll_y = zoom_anchored_scroll(GetScrollY(), ay, mLayerHeight, int32_t(layer_h)),
            .layer_width = int32_t(layer_w),
            .layer_height = int32_t(layer_h),
            .zoom = next});
}

// ---- the press ----

bool TCaptureControl::DrawDown(const rCanvasPointer& at) {
  switch (mMode) {
    case CM_ADD_IMAGE: {
      mComposer->AddImageAtPoint(int32_t(std::nearbyint(at.sx)), int32_t(std::nearbyint(at.sy)));
      if (!at.ctrl) SetMode(CM_EDIT);
      return true;
    }
    case CM_PAN:
      BeginPan(at.x, at.y);
      if (mComposer->IsForeground()) {
        mCursor = {cnCursorPanDrag, STD_SIZE_ALL};
        ShowCursor();
      }
      return true;
    case CM_ZOOM:
      mDragging = true;
      mMoved = false;
      mMoveCount = 0;
      mDragPart = HP_NONE;
      mBandScrollX = GetScrollX();
      mBandScrollY = GetScrollY();
      mBandX = mBandX2 = at.x;
      mBandY = mBandY2 = at.y;
      Repaint();
      return true;
    default: break;
  }
  const rCanvasToolRow* row = canvas_tool_row(mMode);
  if (!row || !mTools[row->index] || !mToolAttrs || !gCapture) return false;
  auto* overlay = dynamic_cast<TEditScene*>(mEditScene);
  if (mMode == CM_CALLOUT && overlay) overlay->mCalloutNumber = renumber_entries(*gCapture);
  // The previews were built on the copy that goes now.
  std::unique_ptr<cViewTool> old_preview = take_preview(overlay, mMode);
  std::unique_ptr<rSkinSingleRoot>& copy = mDrawCopies[row->index];
  copy.reset();
  std::string error;
  std::unique_ptr<rSkinObject> cloned = mTools[row->index]->Clone(error);
  if (auto* root = dynamic_cast<rSkinSingleRoot*>(cloned.get())) {
    cloned.release();
    copy.reset(root);
  }
  if (!copy) return false;
  bool lens_keeps_aspect = false;
  if (mMode == CM_MAGNIFIER) {
    auto lens = std::make_unique<cViewMagnifier>(copy.get());
    const bool ready = lens->Prepare();
    // A lens that allows only proportional scaling is drawn round whatever Shift says.
    lens_keeps_aspect = ready && lens_view_aspect(*lens) != ASPECT_STRETCH;
    if (overlay) overlay->mPreviewMagnifier = std::move(lens);
    if (!ready) {
      if (overlay) overlay->mPreviewMagnifier.reset();
      copy.reset();
      return false;
    }
  }
  mProportional = ((mMode == CM_SHAPE || mMode == CM_ELLIPSE || mMode == CM_RECTANGLE) &&
                   copy->Property(TOOL_PROPERTY_SHAPE)) ||
                  lens_keeps_aspect;
  UpdateCursor(true);
  mDragging = true;
  mMoved = false;
  mMoveCount = 0;
  mDragPart = HP_NONE;
  Select(nullptr, nullptr);
  mDragStartX = mDragX = at.sx;
  mDragStartY = mDragY = at.sy;
  RenderOverlay();
  return true;
}

// ---- the moves ----

void TCaptureControl::DrawMove(const rCanvasPointer& at) {
  if (!mDragging || mDragPart != HP_NONE) return;
  if (mMode == CM_ZOOM) {
    if (mBandX2 == at.x && mBandY2 == at.y) return;
    mBandX2 = at.x, mBandY2 = at.y;
    Repaint();
    return;
  }
  if (!canvas_tool_mode(mMode)) return;
  const double px = at.sx, py = at.sy;
  double start_x = mDragStartX, start_y = mDragStartY, end_x = px, end_y = py;
  // A square along the diagonal of the longer travel, its sign kept.
  auto square = [&] {
    double dx = px - start_x, dy = py - start_y;
    if (std::fabs(dx) > std::fabs(dy))
      dy = dx;
    else
      dx = dy;
    end_x = start_x + dx, end_y = start_y + dy;
  };
  switch (mMode) {
    case CM_ELLIPSE:
    case CM_RECTANGLE:
      if (mProportional || at.shift) square();
      break;
    case CM_MAGNIFIER:
      if (at.ctrl) {
        // The whole band follows the pointer: its size stays.
        start_x += px - mDragX, start_y += py - mDragY;
      } else if (!at.shift || mProportional) {
        // Shift frees the lens's aspect, unless the lens keeps it.
        square();
      }
      break;
    default: break;
  }
  if (same_point(end_x, end_y, mDragX, mDragY) && same_point(start_x, start_y, mDragStartX, mDragStartY)) return;
  if (!mMoved) {
    const bool hint = ((mMode == CM_ELLIPSE || mMode == CM_RECTANGLE) && !mProportional) || mMode == CM_MAGNIFIER;
    if (hint) mComposer->UpdateDragHint();
  }
  mDragStartX = start_x, mDragStartY = start_y;
  mDragX = end_x, mDragY = end_y;
  mMoved = true;
  RenderOverlay();
}

// ---- the release ----

void TCaptureControl::DrawUp(const rCanvasPointer& at) {
  if (!mDragging || mDragPart != HP_NONE) return;
  if (mMode == CM_ZOOM) {
    const double start_x = mBandX - (GetScrollX() - mBandScrollX), start_y = mBandY - (GetScrollY() - mBandScrollY);
    const double left = std::min(start_x, mBandX2), right = std::max(start_x, mBandX2);
    const double top = std::min(start_y, mBandY2), bottom = std::max(start_y, mBandY2);
    const double band_w = right - left, band_h = bottom - top;
    Repaint();
    if (width() <= 0 || height() <= 0) return;
    if (!(band_w >= cnClickBand)) return ZoomStepAbout((left + right) / 2, (top + bottom) / 2);
    const double fx = width() / band_w;
    const double fy = band_h > 0 ? height() / band_h : std::numeric_limits<double>::infinity();
    const double f = std::min(fx, fy);
    const double zoom = std::nearbyint(f * mZoom);
    const double layer_w = std::nearbyint(f * mLayerWidth), layer_h = std::nearbyint(f * mLayerHeight);
    if (!(layer_w <= cnLargestLayerSide) || !(layer_h <= cnLargestLayerSide) ||
        !(zoom <= std::numeric_limits<int32_t>::max())) {
      mComposer->ZoomRequestTooLarge(zoom <= std::numeric_limits<int32_t>::max() ? int32_t(zoom)
                                                                                 : std::numeric_limits<int32_t>::max());
      return;
    }
    // Only a zoom that happens is remembered: a refused one would give a zoom-back to the
    // view that stayed.
    mZoomEntries.Push(CurrentView());
    rZoomEntry view{.layer_width = int32_t(layer_w), .layer_height = int32_t(layer_h), .zoom = int32_t(zoom)};
    double x = std::nearbyint(f * std::nearbyint(GetScrollX() + left));
    if (fx >= fy) x -= std::nearbyint((width() - f * band_w) / 2);
    view.scroll_x = int32_t(x);
    view.scroll_y = int32_t(std::nearbyint(f * std::nearbyint(GetScrollY() + top)));
    ShowView(view);
    return;
  }
  const int32_t mode = mMode;
  const uint8_t kind = drawn_kind(mode);
  const rCanvasToolRow* row = canvas_tool_row(mode);
  if (kind == CAP_NONE || !row || !gCapture) return;
  std::unique_ptr<rSkinSingleRoot>& copy = mDrawCopies[row->index];
  if (!copy) return;
  const bool banded = mode == CM_LINE || mode == CM_ELLIPSE || mode == CM_RECTANGLE || mode == CM_MAGNIFIER;
  if (banded && same_point(mDragStartX, mDragStartY, mDragX, mDragY)) {
    RenderOverlay();
    return;
  }
  auto* overlay = dynamic_cast<TEditScene*>(mEditScene);
  const bool needs_preview = mode == CM_CALLOUT || mode == CM_TEXT || mode == CM_SHAPE;
  std::unique_ptr<cViewTool> view;
  if (needs_preview) {
    view = take_preview(overlay, mode);
    if (!view) return;
    // A tool that lays out to no size (a shape box without one) would be an entry nobody
    // sees or can grab.
    const double w = mode == CM_CALLOUT ? static_cast<const cViewCallout&>(*view).BodyWidth() : view->Width();
    const double h = mode == CM_CALLOUT ? static_cast<const cViewCallout&>(*view).BodyHeight() : view->Height();
    if (!(w > 0) || !(h > 0)) {
      RenderOverlay();
      return;
    }
  } else {
    view = take_preview(overlay, mode);
    // The overlay may not have drawn the band: the entry gets a view of its own.
    if (!view) {
      view = kind_make_view(kind);
      if (view && !view->AttachTool(copy.get())) view.reset();
    }
    if (!view) return;
  }
  const double sx = mDragStartX, sy = mDragStartY, ex = mDragX, ey = mDragY;
  {
    std::lock_guard hold(gCaptureLock);
    if (mSelected || mSelectedPointer) {
      Select(nullptr, nullptr);
      mComposer->UpdateHint();
    }
    rCapEntry* e = gCapture->AppendEntry();
    if (!e) return;
    e->kind = kind;
    e->igap = 0;
    e->refl = false;
    e->empty = mode == CM_MAGNIFIER;
    switch (mode) {
      case CM_CALLOUT: {
        const auto& callout = static_cast<const cViewCallout&>(*view);
        e->lnfr_x = callout.mHasRouter ? sx : ex;
        e->lnfr_y = callout.mHasRouter ? sy : ey;
        e->lnto_x = ex, e->lnto_y = ey;
        e->dims_dx = callout.BodyWidth(), e->dims_dy = callout.BodyHeight();
        if (callout.mPlacedBody.mValid) {
          e->offs_x = callout.PlacedLeft(), e->offs_y = callout.PlacedTop();
        } else {
          e->offs_x = ex - e->dims_dx / 2, e->offs_y = ey - e->dims_dy / 2;
        }
        canvas_place_boxes(*e);
        break;
      }
      case CM_TEXT:
        e->lnfr_x = e->lnto_x = ex;
        e->lnfr_y = e->lnto_y = ey;
        [[fallthrough]];
      case CM_SHAPE:
        e->offs_x = ex, e->offs_y = ey;
        e->dims_dx = view->Width(), e->dims_dy = view->Height();
        canvas_place_boxes(*e);
        break;
      case CM_LINE:
        e->lnfr_x = sx, e->lnfr_y = sy, e->lnto_x = ex, e->lnto_y = ey;
        break;
      case CM_ELLIPSE:
      case CM_RECTANGLE:
        e->offs_x = std::min(sx, ex), e->offs_y = std::min(sy, ey);
        e->dims_dx = std::fabs(ex - sx), e->dims_dy = std::fabs(ey - sy);
        canvas_place_boxes(*e);
        break;
      case CM_MAGNIFIER: {
        const double rx = std::fabs(ex - sx), ry = std::fabs(ey - sy);
        e->offs_x = sx - rx, e->offs_y = sy - ry;
        e->dims_dx = 2 * rx, e->dims_dy = 2 * ry;
        canvas_place_boxes(*e);
        // The bounding box covers the tool's drawing around the lens, mapped as the lens is
        // mapped onto the band.
        const auto& lens = static_cast<const cViewMagnifier&>(*view);
        const rViewBox& l = lens.mLensBox;
        const rViewBox& c = lens.mContentBox;
        if (l.mValid && c.mValid && l.mWidth > 0 && l.mHeight > 0) {
          const double kx = e->dims_dx / l.mWidth, ky = e->dims_dy / l.mHeight;
          const double x1 = e->offs_x + (std::min(c.mX1, c.mX2) - l.mX1) * kx;
          const double x2 = e->offs_x + (std::max(c.mX1, c.mX2) - l.mX1) * kx;
          const double y1 = e->offs_y + (std::min(c.mY1, c.mY2) - l.mY1) * ky;
          const double y2 = e->offs_y + (std::max(c.mY1, c.mY2) - l.mY1) * ky;
          e->bbox_l = std::min(e->bbox_l, x1), e->bbox_t = std::min(e->bbox_t, y1);
          e->bbox_r = std::max(e->bbox_r, x2), e->bbox_b = std::max(e->bbox_b, y2);
          e->rbox_t = e->bbox_t, e->rbox_l = e->bbox_l, e->rbox_r = e->bbox_r, e->rbox_b = e->bbox_b;
        }
        break;
      }
      default: break;
    }
    e->tool_root = std::move(copy);
    e->tool_view = std::move(view);
    if (!(at.ctrl || (gCaptureCommons && gCaptureCommons->keeptool))) SetMode(CM_EDIT);
  }
  if (kind == CAP_TOOL_CALLOUT) renumber_entries(*gCapture);
  mComposer->RefreshSceneSizeControls();
  RebuildScene();
  mComposer->UpdateNewCommand();
  if (kind == CAP_TOOL_MAGNIF && mCaptureScene) mCaptureScene->RefreshSamplingSurface(true, false);
  if (mCaptureScene) mCaptureScene->SetWaitLatest(false);
  RenderComposition();
  SetModified(true);
  gCaptureModified = true;
  mComposer->UpdateModified();
}

void TCaptureControl::DrawLost() {
  if (mMode == CM_ZOOM) return Repaint();
  // Nothing is added; the copy and the previews built on it go.
  if (const rCanvasToolRow* row = canvas_tool_row(mMode)) {
    take_preview(dynamic_cast<TEditScene*>(mEditScene), mMode).reset();
    mDrawCopies[row->index].reset();
  }
  RenderOverlay();
}
