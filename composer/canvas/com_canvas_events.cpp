// The double-click, the right button and the size of the editing canvas, and the edit
// dialogs of placed text and callout tools.
#include <QResizeEvent>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_composer.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_frame_times.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// Shown from a right press in the zoom mode until RightUp has UpdateCursor choose the cursor
// again.
constexpr int32_t cnCursorZoomOut = 4;

// A region that was never recorded is null and counts as a miss, so callers may ask about areas an
// entry does not have.
bool hit(const std::unique_ptr<cHitTest>& region, double x, double y) { return region && region->HitAtF(x, y) != 0; }

// The text an editor returned, with the trailing blanks and NULs that decide whether it is
// empty taken off.
bool text_left(const std::string& text) {
  // The explicit length 2 keeps the NUL in the set; read as a plain C string the literal would end
  // before it. A text of two blanks and a NUL gives false, "a " gives true.
  return text.find_last_not_of(std::string_view(" \0", 2)) != std::string::npos;
}

// The ratio (dims + dcrr) / dims, 1 for a side of no size.
double scale_of(double dims, double dcrr) { return dims != 0 ? (dims + dcrr) / dims : 1; }

// A snapshot taken before an edit's new size is written. The exact comparison afterwards decides
// whether the scene must be rebuilt or only rendered again.
struct rPlacedGeometry {
  double offs_x, offs_y, dims_dx, dims_dy, exts_dx, exts_dy;
  explicit rPlacedGeometry(const rCapEntry& e)
      : offs_x(e.offs_x), offs_y(e.offs_y), dims_dx(e.dims_dx), dims_dy(e.dims_dy), exts_dx(e.exts_dx),
        exts_dy(e.exts_dy) {}
  bool operator==(const rPlacedGeometry&) const = default;
};

}  // namespace

// ---- double-click ----

void TCaptureControl::LeftDoubleClick(const rCanvasPointer& at) {
  // A drag the pair's first press began ends as a lost grab ends it: nothing moved stays.
  if (mDragging) CaptureChanged(true);
  rCapEntry* s = mSelected;
  if (!s) return;
  const QPoint screen = mapToGlobal(QPoint(at.x, at.y));
  // The composition's render records the hit areas under the lock: a pass still running
  // (the first click re-laid the view out) has them whole only once it ends.
  bool body = false, number = false;
  {
    std::lock_guard hold(gCaptureLock);
    // Kept as plain flags, so the editors below open with the lock released.
    body = hit(s->hit_body, at.cx, at.cy);
    number = hit(s->hit_number, at.cx, at.cy);
  }
  // Only the flag changes under the lock; the state display and the overlay are refreshed once it
  // is released.
  auto toggle_perspective = [&] {
    {
      std::lock_guard hold(gCaptureLock);
      s->pset = !s->pset;
    }
    ShowPerspectiveState(s);
    RenderOverlay();
  };
  if (mMode == CM_EDIT || mMode == CM_CALLOUT || mMode == CM_TEXT) {
    switch (s->kind) {
      case CAP_ANNOT:
      case CAP_TEXT: {
        if (!body) return;
        // An entry marked empty opens a blank editor, whatever its text field still holds.
        std::string text = s->empty ? std::string() : s->text;
        // Leaving the editor without Apply returns here, before the entry is touched or the
        // capture marked modified.
        if (!mComposer->EditText(text, entry_text_page(*s), screen.x(), screen.y())) return;
        const rPlacedGeometry before(*s);
        {
          std::lock_guard hold(gCaptureLock);
          if (text_left(text)) {
            s->text = text;
            s->empty = false;
          } else {
            s->text.clear();
            s->empty = true;
          }
          // The user's scaling survives the new layout as a ratio, so it has to be read before the
          // layout replaces the sizes. With dims_dx 200 and dcrr_dx 50, kx is 1.25; if the new
          // text is 120 wide, dcrr_dx becomes 120 * 1.25 - 120 = 30.
          const double kx = scale_of(s->dims_dx, s->dcrr_dx), ky = scale_of(s->dims_dy, s->dcrr_dy);
          // A callout's box stays centred on its pointer's end.
          layout_entry_text_alone(*s, s->kind == CAP_ANNOT);
          place_number_badge(*s);
          s->cbox_l = s->cbox_t = 0;
          s->cbox_r = int32_t(std::nearbyint(s->dims_dx)), s->cbox_b = int32_t(std::nearbyint(s->dims_dy));
          s->dcrr_dx = s->dims_dx * kx - s->dims_dx;
          s->dcrr_dy = s->dims_dy * ky - s->dims_dy;
        }
        // The rendering follows in either case, since a changed text can keep the same box.
        if (!(rPlacedGeometry(*s) == before)) RebuildScene();
        RenderComposition();
        SetModified(true);
        return;
      }
      case CAP_TOOL_TEXT:
        if (s->tool_root && s->tool_view && body) EditPlacedText(screen.x(), screen.y());
        return;
      case CAP_TOOL_CALLOUT:
        if (!s->tool_root || !s->tool_view) return;
        // The number is asked first, so where it overlaps the body the double-click goes to the
        // number.
        if (number)
          EditPlacedCallout(true, screen.x(), screen.y());
        else if (body)
          EditPlacedCallout(false, screen.x(), screen.y());
        return;
      case CAP_TOOL_MAGNIF: return;
      // The remaining kinds have no text to edit: the double-click toggles their perspective
      // state, and only in the edit mode.
      default:
        if (mMode == CM_EDIT && body) toggle_perspective();
        return;
    }
  }
  // In these drawing modes the part under the pointer decides instead of the body hit, so the
  // perspective area counts as well.
  if ((mMode == CM_SHAPE || mMode == CM_ELLIPSE || mMode == CM_RECTANGLE) &&
      (mHoverPart == HP_BODY || mHoverPart == HP_PERSP_AREA))
    toggle_perspective();
}

// ---- the edit dialogs of placed tools ----

void TCaptureControl::EditPlacedText(int32_t screen_x, int32_t screen_y) {
  // The editor changes the view itself; what remains is to carry the view's new size to the entry.
  // The offset is left alone, so the text grows to the right and down from its top-left corner.
  rCapEntry* s = mSelected;
  auto* view = s ? dynamic_cast<cViewText*>(s->tool_view.get()) : nullptr;
  std::string text;
  if (!view || !view->GetText(text)) return;
  if (!mComposer->EditPlacedText(*view, text, screen_x, screen_y)) return;
  const rPlacedGeometry before(*s);
  {
    std::lock_guard hold(gCaptureLock);
    s->dims_dx = view->Width(), s->dims_dy = view->Height();
    canvas_place_boxes(*s);
    // Raised under the same lock as the new boxes, so a holder of the lock sees both changes or
    // neither.
    view->mNeedsLayout = true;
  }
  if (!(rPlacedGeometry(*s) == before)) RebuildScene();
  RenderComposition();
  SetModified(true);
}

// Works as EditPlacedText does, but the body is centred again on the pointer's end instead of
// keeping its corner.
void TCaptureControl::EditPlacedCallout(bool number, int32_t screen_x, int32_t screen_y) {
  rCapEntry* s = mSelected;
  auto* view = s ? dynamic_cast<cViewCallout*>(s->tool_view.get()) : nullptr;
  if (!view) return;
  std::string text;
  // Only a custom number can be edited: the automatic one follows the list.
  if (number ? !(view->mCustomNumber && view->GetNumberingText(text)) : !view->GetText(text)) return;
  if (!mComposer->EditPlacedCallout(*view, text, number, screen_x, screen_y)) return;
  const rPlacedGeometry before(*s);
  {
    std::lock_guard hold(gCaptureLock);
    s->dims_dx = view->BodyWidth(), s->dims_dy = view->BodyHeight();
    // With lnto_x 300 and a new width of 80 the body starts at 260. The offsets must be set before
    // canvas_place_boxes, which derives the boxes from them.
    s->offs_x = s->lnto_x - s->dims_dx / 2;
    s->offs_y = s->lnto_y - s->dims_dy / 2;
    canvas_place_boxes(*s);
    view->mNeedsRefresh = true;
  }
  if (!(rPlacedGeometry(*s) == before)) RebuildScene();
  RenderComposition();
  SetModified(true);
}

// ---- the right button ----

void TCaptureControl::RightDown(const rCanvasPointer& at) {
  // The press only arms the zoom-back and RightUp carries it out. With no remembered view nothing
  // is armed, and the release does nothing.
  if (mMode == CM_ZOOM) {
    if (mZoomEntries.Count() == 0) return;
    mCursor = {cnCursorZoomOut, STD_CROSS};
    ShowCursor();
    mZoomBack = true;
    return;
  }
  const QPoint screen = mapToGlobal(QPoint(at.x, at.y));
  // The selected entry is asked before all others, even where another lies over it, and before the
  // mode is checked, so its menu also opens in modes that refuse the search below.
  if (mSelected && hit(mSelected->hit_body, at.cx, at.cy)) {
    mComposer->PopupObjectMenu(mSelected, screen.x(), screen.y(), false);
    return;
  }
  switch (mMode) {
    case CM_EDIT:
    case CM_PAN:
    case CM_CALLOUT:
    case CM_TEXT:
    case CM_SHAPE:
    case CM_LINE: break;
    default: return;
  }
  if (!gCapture) return;
  rCapEntry* found = nullptr;
  int32_t part = HP_NONE;
  bool tool_text = false;
  {
    std::lock_guard hold(gCaptureLock);
    // Searched from the last entry backwards, so of overlapping entries the later one is found.
    for (rCapEntry* e = gCapture->LastEntry(); e && !found; e = gCapture->PrevEntry(e)) {
      const uint8_t kind = e->kind;
      if (hit(e->hit_body, at.cx, at.cy)) {
        found = e, part = HP_BODY;
      } else if (kind == CAP_TOOL_CALLOUT && hit(e->hit_number, at.cx, at.cy)) {
        found = e, part = HP_BODY;
        const auto* view = dynamic_cast<const cViewCallout*>(e->tool_view.get());
        // True only for a custom number, the kind EditPlacedCallout can edit.
        tool_text = view && view->mHasNumbering && !view->mAutoNumber;
      } else if (hit(e->hit_pointer, at.cx, at.cy)) {
        // These kinds can have their pointer selected alone, while a callout tool is selected
        // whole. For other kinds a pointer hit is passed over and the search goes on.
        if (kind == CAP_ANNOT || kind == CAP_LINE || kind == CAP_TOOL_LINE)
          found = e, part = HP_POINTER;
        else if (kind == CAP_TOOL_CALLOUT)
          found = e, part = HP_BODY;
      }
    }
    if (!found) return;
    mHovered = found;
    mHoverPart = part;
    mHoverToolText = tool_text;
  }
  // Read before Select replaces the selection.
  const rCapEntry* was = mSelected ? mSelected : mSelectedPointer;
  if (part == HP_BODY)
    Select(found, nullptr);
  else
    Select(nullptr, found);
  if (found != was) RenderOverlay();
  mComposer->PopupObjectMenu(found, screen.x(), screen.y(), false);
}

void TCaptureControl::RightUp(const rCanvasPointer&) {
  if (!mZoomBack) return;
  mZoomBack = false;
  rZoomEntry view;
  // ShowView does not push the view it leaves, so repeated right clicks walk back through the
  // history until it is empty.
  if (mZoomEntries.Pop(view)) ShowView(view);
  UpdateCursor(true);
}

// ---- the size ----

void TCaptureControl::resizeEvent(QResizeEvent* event) {
  CanvasResized(event->size().width(), event->size().height());
}

// The clock is read only while frame times are being collected; the measured span is the whole of
// the base class's painting.
void TCaptureControl::paintEvent(QPaintEvent* event) {
  if (!mFrameTimes) return TQLNCompositeCustomControl::paintEvent(event);
  const auto start = std::chrono::steady_clock::now();
  TQLNCompositeCustomControl::paintEvent(event);
  mFrameTimes->Painted(std::chrono::steady_clock::now() - start);
}

// Composing done ahead of the paint is timed apart from it and reported as input time.
void TCaptureControl::ComposeAhead() {
  if (!mFrameTimes) return TQLNCompositeCustomControl::ComposeAhead();
  const auto start = std::chrono::steady_clock::now();
  TQLNCompositeCustomControl::ComposeAhead();
  mFrameTimes->AddInput(std::chrono::steady_clock::now() - start);
}

void TCaptureControl::CanvasResized(int32_t width, int32_t height) {
  // The checker layer takes the canvas's own size, not the zoomed layer size.
  if (mCheckerScene) SetLayerSize(mCheckerScene, width, height, false, false);
  // With auto-fit on, the fit command settles the zoom for the new size and UpdateSize is not
  // reached.
  if (gCaptureCommons && gCaptureCommons->auto_fit) {
    mComposer->ZoomFit();
    return;
  }
  BeginUpdate();
  UpdateSize(width, height);
}
