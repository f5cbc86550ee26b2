// The mouse of the editing canvas: Qt's events become the canvas's handlers, and the left
// button's presses, moves and releases over the parts of the selected object, the crop,
// the scene edges, the pointers and the perspective corners.
//
// Every drag records at the press what it will change (mPress) and computes each move from
// those copies and the travel since the press; a move writes the entry under gCaptureLock
// (the composition scene's render thread reads it under the same lock) and redraws only
// the overlay: the composition renders again once, at the release. A grab that is lost
// instead of released puts the copies back and commits nothing.
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "composer/canvas/com_canvas_composer.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/canvas/com_frame_times.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_placement.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/widgets/qln_start_entries.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_link_target.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_process.h"
#include "views/com_view_kinds.h"

namespace {

// Limits in scene units. cnMinSide bounds the plain size (dims), cnMinScaled the size with its
// correction (dims + dcrr).
constexpr double cnMinSide = 1;    // resize and side handles
constexpr double cnMinScaled = 5;  // the scale correction
constexpr double cnWedgeMax = 99;  // callout wedge widths 0 .. 99, curve -99 .. 99
constexpr double cnMagnFactorMax = 10, cnMagnFactorMin = 1, cnMagnFactorStep = 0.5;

bool pointer_is_magnifier(uint8_t kind) { return kind == CAP_MAGN || kind == CAP_TOOL_MAGNIF; }
bool pointer_is_line(uint8_t kind) { return kind == CAP_LINE || kind == CAP_TOOL_LINE; }
bool pointer_is_callout(uint8_t kind) { return kind == CAP_ANNOT || kind == CAP_TOOL_CALLOUT; }
// Both ends are included. The tests below depend on the order of eHitPart, so a part added to the
// enum must not split one of these groups.
bool part_in(int32_t part, int32_t first, int32_t last) { return part >= first && part <= last; }
bool part_is_crop(int32_t part) { return part_in(part, HP_CROP_TOP, HP_CROP_BR); }
bool part_is_scene_edge(int32_t part) { return part_in(part, HP_SCENE_TOP, HP_SCENE_BOTTOM); }
bool part_is_side(int32_t part) { return part_in(part, HP_SIDE_LEFT, HP_SIDE_BOTTOM); }
// Leaves out HP_PERSP_AREA, which LeftDown turns into HP_BODY before a drag begins.
bool part_is_perspective(int32_t part) { return part_in(part, HP_PERSP_C1, HP_PERSP_TOP); }
bool part_is_pointer_handle(int32_t part) { return part_in(part, HP_LINE_START, HP_CALLOUT_CURVE); }
// The drags whose release commits like the body: a rebuild when something moved.
bool part_commits_like_body(int32_t part) {
  return part == HP_BODY || part == HP_ROTATE || part == HP_RESIZE || part_is_side(part) || part_is_perspective(part);
}

// Into 0 .. 360: an angle above 360 reduced, a negative one raised, 360 itself kept. Any
// size a document holds ends at once.
double angle_bring(double a) {
  if (!std::isfinite(a)) return 0;
  if (a > 360) {
    a = std::fmod(a, 360);
    // A full number of turns above 360 stays at the upper end, so 720 gives 360, while 450 gives
    // 90.
    if (a == 0) a = 360;
  } else if (a < 0) {
    a = std::fmod(a, 360);
    // From below the result is the lower end instead: -90 gives 270 and -360 gives 0.
    a = a < 0 ? a + 360 : 0;
  }
  return a;
}

// Takes down the fields a drag may change; drag_copy_put writes the same set back. A field that a
// new kind of drag changes has to be added to both, or a lost grab would leave it changed. The
// callers hold gCaptureLock.
TCaptureControl::rDragCopy drag_copy_of(const rCapEntry& e) {
  TCaptureControl::rDragCopy c;
  c.offs_x = e.offs_x, c.offs_y = e.offs_y, c.dims_dx = e.dims_dx, c.dims_dy = e.dims_dy;
  c.dcrr_dx = e.dcrr_dx, c.dcrr_dy = e.dcrr_dy, c.rang = e.rang, c.edit = e.edit, c.puse = e.puse;
  c.cbox_r = e.cbox_r, c.cbox_b = e.cbox_b;
  c.crop_l = e.crop_l, c.crop_t = e.crop_t, c.crop_r = e.crop_r, c.crop_b = e.crop_b;
  // Gathers the corners so that c.p[i] is corner i + 1, the numbering MovePerspective uses.
  const double p[4][2] = {{e.p1x, e.p1y}, {e.p2x, e.p2y}, {e.p3x, e.p3y}, {e.p4x, e.p4y}};
  std::copy(&p[0][0], &p[0][0] + 8, &c.p[0][0]);
  c.lnfr_x = e.lnfr_x, c.lnfr_y = e.lnfr_y, c.lnto_x = e.lnto_x, c.lnto_y = e.lnto_y;
  if (e.tool_annot) {
    const rTAnnotAttr& a = *e.tool_annot;
    c.toshx = a.cll_toshx, c.toshy = a.cll_toshy, c.lwide = a.cll_lwide, c.rwide = a.cll_rwide, c.curve = a.cll_curve;
  }
  c.num_x = e.num_x, c.num_y = e.num_y;
  return c;
}

// Writes the whole copy back whatever part was dragged, so the caller need not know which fields
// the moves touched.
void drag_copy_put(const TCaptureControl::rDragCopy& c, rCapEntry& e) {
  e.offs_x = c.offs_x, e.offs_y = c.offs_y, e.dims_dx = c.dims_dx, e.dims_dy = c.dims_dy;
  e.dcrr_dx = c.dcrr_dx, e.dcrr_dy = c.dcrr_dy, e.rang = c.rang, e.edit = c.edit, e.puse = c.puse;
  e.cbox_r = c.cbox_r, e.cbox_b = c.cbox_b;
  e.crop_l = c.crop_l, e.crop_t = c.crop_t, e.crop_r = c.crop_r, e.crop_b = c.crop_b;
  e.p1x = c.p[0][0], e.p1y = c.p[0][1], e.p2x = c.p[1][0], e.p2y = c.p[1][1];
  e.p3x = c.p[2][0], e.p3y = c.p[2][1], e.p4x = c.p[3][0], e.p4y = c.p[3][1];
  e.lnfr_x = c.lnfr_x, e.lnfr_y = c.lnfr_y, e.lnto_x = c.lnto_x, e.lnto_y = c.lnto_y;
  if (e.tool_annot) {
    rTAnnotAttr& a = *e.tool_annot;
    a.cll_toshx = c.toshx, a.cll_toshy = c.toshy, a.cll_lwide = c.lwide, a.cll_rwide = c.rwide, a.cll_curve = c.curve;
  }
  e.num_x = c.num_x, e.num_y = c.num_y;
}

// Guards the drag code against an entry that left the composition while the button was down. Index
// 0 counts as absent, as does a null entry or no composition. It takes gCaptureLock itself, and
// its callers here call it before they take the lock.
bool entry_in_composition(const rCapEntry* e) {
  if (!e || !gCapture) return false;
  std::lock_guard hold(gCaptureLock);
  return gCapture->IndexOfEntry(e) > 0;
}

// Whether the side handles keep the entry's aspect: callouts, text boxes and shapes whose
// shape keeps proportions. A magnifier's lens is the ellipse inscribed in any box, so its
// sides move one at a time like every other kind's.
bool sides_keep_aspect(const rCapEntry& e) {
  switch (e.kind) {
    case CAP_ANNOT: return e.tool_annot && shape_keeps_aspect(e.tool_annot->shp_kind, e.tool_annot->shp_circl);
    case CAP_TEXT: return e.tool_text && shape_keeps_aspect(e.tool_text->shp_kind, e.tool_text->shp_circl);
    case CAP_SHAPE: return e.tool_shape && shape_keeps_aspect(e.tool_shape->shp_kind, e.tool_shape->shp_circl);
    default: return false;
  }
}

// The resize square changes the size (not the scale correction) of these kinds.
bool resize_changes_size(const rCapEntry& e, bool shift) {
  // Shift or a perspective in use sends any kind to the scale correction, and so does the lock of
  // a magnifier below.
  if (shift || e.puse) return false;
  switch (e.kind) {
    case CAP_SHAPE: case CAP_TOOL_ELL: case CAP_TOOL_RECT: case CAP_TOOL_SHAPE: return true;
    case CAP_MAGN: case CAP_TOOL_MAGNIF: return !e.lock;
    default: return false;
  }
}

// dcrr for a new size that keeps (dims + dcrr) / dims of the old one.
double keep_scale_ratio(double dims_before, double dcrr_before, double dims_now) {
  // Written as a negation so that a NaN size is caught along with 0; neither has a ratio, and the
  // correction stays.
  if (!(std::fabs(dims_before) > 0)) return dcrr_before;
  return dims_now * ((dims_before + dcrr_before) / dims_before) - dims_now;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double round_even(double v) { return std::isfinite(v) ? std::nearbyint(v) : 0; }

int32_t round_int(double v) {
  const double r = round_even(v);
  // Clamped before the cast, since converting a double outside the int32_t range is undefined. The
  // lower bound is one above the smallest int32_t, so LeftUp can negate the result without
  // overflow.
  return int32_t(std::clamp(r, -2147483647.0, 2147483647.0));
}

// A tile's target: a web or mail address opens in its program, a program file starts on
// its own (no shell), any other existing file opens with the desktop's program for it.
void start_tile_open(std::string_view target) {
  if (target.empty()) return;
  if (link_target_allowed(target)) {
    link_open(target);
    return;
  }
  const QFileInfo file(QString::fromUtf8(target.data(), qsizetype(target.size())));
  if (!file.exists()) return;
  const std::string name(target);
  // A folder can count as executable too, so isFile is needed to send it to link_open and not
  // start it as a process.
  if (file.isFile() && file.isExecutable())
    process_start_detached(name, {});
  else
    link_open(name, name);
}

}  // namespace

// ---- mapping the pointer ----

rAffineMatrix TCaptureControl::SceneToContent() const {
  const rViewPlace place = mActualSize ? ActualSizeTransform() : FitTransform(mViewWidth, mViewHeight);
  return canvas_view_matrix(place, mSceneWidth, mSceneHeight);
}

// Sizes the view as a percentage of the widget: 50 percent of a width of 800 gives 400. The
// product is formed in 64 bits, and a percentage that gives less than 1 or more than INT32_MAX
// leaves the view as it was.
void TCaptureControl::ZoomView(int32_t percent) {
  if (percent < 1) return;
  const int64_t vw = int64_t(width()) * percent / 100, vh = int64_t(height()) * percent / 100;
  if (vw < 1 || vh < 1 || vw > INT32_MAX || vh > INT32_MAX) return;
  SetZoom(percent, int32_t(vw), int32_t(vh), false);
  mLayerWidth = mViewWidth, mLayerHeight = mViewHeight;
  mLayerLeft = mLayerTop = 0;
  BeginUpdate();
  SetScroll(0, 0);
  if (mCaptureScene) SetLayerSize(mCaptureScene, mLayerWidth, mLayerHeight, percent > 150, true);
  if (mEditScene) SetLayerSize(mEditScene, mLayerWidth, mLayerHeight, true, true);
  EndUpdate();
}

// Gives one pointer place in three systems: x, y in the widget, cx, cy in the content and sx, sy
// in the scene. With a scroll of 40, x 100 gives cx 140. Hit regions are tested with cx, cy, and
// most drags measure in sx, sy. When the view matrix has no inverse, the scene point is the
// content point.
rCanvasPointer TCaptureControl::PointerAt(int32_t x, int32_t y, bool shift, bool ctrl) const {
  rCanvasPointer at;
  at.x = x;
  at.y = y;
  at.cx = x + GetScrollX();
  at.cy = y + GetScrollY();
  at.shift = shift;
  at.ctrl = ctrl;
  at.sx = at.cx, at.sy = at.cy;
  if (!matrix_inverse_transform_point(SceneToContent(), at.sx, at.sy)) at.sx = at.cx, at.sy = at.cy;
  return at;
}

// Undoes the entry's rotation and scale correction, so that travel runs along the object's own
// axes in its plain size. For an entry at 0 that is 100 wide with a correction of 100, scene x 80
// becomes 40. The point stays as it was when the entry cannot be placed or the result is not
// finite.
void TCaptureControl::ObjectFramePoint(const rCapEntry& e, double& x, double& y) {
  if (!capture_entry_placeable(e)) return;
  const double ox = e.offs_x, oy = e.offs_y, w = e.dims_dx, h = e.dims_dy;
  rAffineMatrix m;
  matrix_identity(m);
  if (!float_equal(e.dcrr_dx, 0) || !float_equal(e.dcrr_dy, 0)) {
    // The correction scales about the top left corner, so offs_x and offs_y keep their place.
    matrix_translate(m, -ox, -oy);
    matrix_scale(m, (w + e.dcrr_dx) / w, (h + e.dcrr_dy) / h);
    matrix_translate(m, ox, oy);
  }
  if (!float_equal(e.rang, 0)) {
    // The rotation follows the scale, so its centre is that of the corrected box, the same pivot
    // PressPart takes for the rotate handle.
    const double cx = ox + (w + e.dcrr_dx) / 2, cy = oy + (h + e.dcrr_dy) / 2;
    matrix_translate(m, -cx, -cy);
    matrix_rotate(m, e.rang);
    matrix_translate(m, cx, cy);
  }
  double fx = x, fy = y;
  if (matrix_inverse_transform_point(m, fx, fy) && std::isfinite(fx) && std::isfinite(fy)) x = fx, y = fy;
}

// With y growing downwards, atan2 gives 0 to the right and 270 straight above after the shift into
// 0 .. 360. Adding 90 makes right 90, below 180, left 270 and above 360. The rotate drag uses only
// the difference of two such angles.
double TCaptureControl::HandleAngle(double x, double y, double pivot_x, double pivot_y) {
  double a = std::atan2(y - pivot_y, x - pivot_x) * 180 / M_PI;
  if (a < 0) a += 360;
  return angle_bring(a + 90);
}

// ---- press ----

void TCaptureControl::LeftDown(const rCanvasPointer& at) {
  mReselect = false;
  // The tick tests what lies under the pointer every 25 ms: a press that comes before it saw
  // the pointer's new place (a fast jump, a tap) would act on the part of the old one.
  if (mDragPart == HP_NONE && (at.cx != mHoverTestX || at.cy != mHoverTestY) && gCaptureJobRunning.load() == 0)
    HoverAt(at.cx, at.cy, at.x, at.y, at.ctrl, at.shift);
  mTileDrawPending = false;
  if (StartTileHovered()) {
    // mDragging stays false for a tile press, so LeftUp handles it as a click and checks the tile
    // again at the release.
    gStartEntries->pressed = gStartEntries->hovered;
    // The tiles lie under the annotation tools: a drawing tool's drag draws over them.
    if (canvas_tool_mode(mMode)) {
      mTileDrawPending = true;
      // TileDragMove starts the drawing from this point, not from where the pointer passed the
      // drag distance.
      mTilePress = at;
    }
    RenderOverlay();
    return;
  }
  if (mMode != CM_EDIT && mHoverPart == HP_NONE) {
    mDrawing = DrawDown(at);
    return;
  }
  if (mMode == CM_NONE) return;
  // Remembered so that the overlay is drawn again below only when the press changed one of the
  // selections.
  rCapEntry* const selected = mSelected;
  rCapEntry* const pointer = mSelectedPointer;
  const bool started = PressPart(at);
  if (started) {
    mDragging = true;
    mMoved = false;
    mMoveCount = 0;
    // From here on dragging the perspective area is the same as dragging the body, so the move and
    // release code has no case for it.
    mDragPart = mHoverPart == HP_PERSP_AREA ? int32_t(HP_BODY) : mHoverPart;
    if (mDragPart == HP_BODY || mDragPart == HP_POINTER) UpdateCursor(true);
  }
  if (selected != mSelected || pointer != mSelectedPointer) RenderOverlay();
  mComposer->UpdateHint();
}

// Acts on the hovered part and returns true only when a drag begins. Presses that merely select,
// open the menu or zoom a magnifier return false and leave the drag state alone.
bool TCaptureControl::PressPart(const rCanvasPointer& at) {
  rCapEntry* s = mSelected;
  const int32_t part = mHoverPart;
  // Sets the base from which the moves compute. The press point is stored in scene units; the
  // rotate, crop and perspective cases overwrite it afterwards in the system their moves measure
  // in.
  auto start = [&](rCapEntry* entry) {
    mDragEntry = entry;
    {
      std::lock_guard hold(gCaptureLock);
      mPress = drag_copy_of(*entry);
    }
    mPressX = at.sx, mPressY = at.sy;
    return true;
  };
  // A press on an entry's body or pointer: Shift on the entry already chosen that way lets
  // it go; else it becomes the selection (or the pointer selection), the one before kept.
  auto choose = [&](rCapEntry* e, bool by_pointer) {
    rCapEntry* const before = by_pointer ? mSelectedPointer : mSelected;
    if (at.shift && e == before) {
      Select(nullptr, nullptr);
      return false;
    }
    // Kept until the release. It tells a first press from a second one: an image is dragged only
    // when it was selected before, and an unmoved second click on a pointer lets it go.
    mPrevSelected = before;
    Select(by_pointer ? nullptr : e, by_pointer ? e : nullptr);
    mComposer->ShowEditingPage(!by_pointer && e->kind == CAP_IMAGE);
    return true;
  };
  switch (part) {
    case HP_NONE:
      Select(nullptr, nullptr);
      mComposer->ShowScenePage();
      return false;
    case HP_BODY:
    case HP_PERSP_AREA: {
      rCapEntry* e = mHovered;
      if (!e || !choose(e, false)) return false;
      // The first press on an image only selects it.
      if (e->kind == CAP_IMAGE && mPrevSelected != e) return false;
      start(e);
      mDragStartX = at.sx, mDragStartY = at.sy;
      mDragX = e->offs_x, mDragY = e->offs_y;
      return true;
    }
    case HP_ROTATE: {
      if (!s || !capture_entry_placeable(*s)) return false;
      start(s);
      // Rotation is measured in content pixels, so the scene point that start stored is replaced
      // and the pivot goes through the view matrix as well.
      mPressX = at.cx, mPressY = at.cy;
      double px = s->offs_x + (s->dims_dx + s->dcrr_dx) / 2, py = s->offs_y + (s->dims_dy + s->dcrr_dy) / 2;
      matrix_transform_point(SceneToContent(), px, py);
      mPivotX = px, mPivotY = py;
      return true;
    }
    case HP_DELETE:
      // Only arms the deletion. LeftUp deletes the entry when the release is still over the part.
      return s && start(s);
    case HP_RESIZE:
    case HP_SIDE_LEFT:
    case HP_SIDE_TOP:
    case HP_SIDE_RIGHT:
    case HP_SIDE_BOTTOM:
      // An entry without a size to keep the aspect of (a document's size 0) is not sized.
      if (!s || !capture_entry_placeable(*s)) return false;
      start(s);
      mDragStartX = at.sx, mDragStartY = at.sy;
      if (part == HP_RESIZE && (s->kind == CAP_SHAPE || s->kind == CAP_MAGN) && !s->puse) mComposer->UpdateDragHint();
      return true;
    case HP_MENU: {
      if (!s) return false;
      // The menu is placed in screen coordinates, while the pointer's x, y belong to the widget.
      const QPoint screen = mapToGlobal(QPoint(at.x, at.y));
      mComposer->PopupObjectMenu(s, screen.x(), screen.y(), true);
      return false;
    }
    case HP_ZOOM_IN:
    case HP_ZOOM_OUT:
      if (s) ZoomMagnifier(*s, part == HP_ZOOM_IN, at.shift);
      return false;
    case HP_POINTER: {
      rCapEntry* e = mHovered;
      if (!e || !choose(e, true)) return false;
      // Pointers of other kinds are selected but have nothing to drag.
      if (!pointer_is_callout(e->kind) && !pointer_is_line(e->kind)) return false;
      start(e);
      mDragStartX = pointer_is_line(e->kind) ? e->lnfr_x : e->offs_x;
      mDragStartY = pointer_is_line(e->kind) ? e->lnfr_y : e->offs_y;
      mDragX = at.sx, mDragY = at.sy;
      return true;
    }
    default: break;
  }
  if (part_is_crop(part)) {
    if (!s || s->kind != CAP_IMAGE || !s->img_source || !capture_entry_placeable(*s)) return false;
    start(s);
    // MoveEntry converts the pointer in the same way, so the difference of the two points is
    // travel in the object's own frame.
    ObjectFramePoint(*s, mPressX, mPressY);
    const int32_t W = s->img_source->Width(), H = s->img_source->Height();
    // The limits of the margins the part drags: the picture less the opposite margin.
    auto limit = [&](int32_t edge) {
      switch (edge) {
        case HP_CROP_TOP: return H - s->crop_b;
        case HP_CROP_LEFT: return W - s->crop_r;
        case HP_CROP_RIGHT: return W - s->crop_l;
        default: return H - s->crop_t;
      }
    };
    // Rows follow the order HP_CROP_TL, TR, BL, BR, and each names the horizontal edge first.
    static constexpr int32_t cnCornerEdges[4][2] = {{HP_CROP_LEFT, HP_CROP_TOP},
                                                     {HP_CROP_RIGHT, HP_CROP_TOP},
                                                     {HP_CROP_LEFT, HP_CROP_BOTTOM},
                                                     {HP_CROP_RIGHT, HP_CROP_BOTTOM}};
    // A single edge has one limit, in slot 0. A corner uses slot 0 for left or right and slot 1
    // for top or bottom. HP_CROP_AREA matches neither branch, as MoveCrop bounds it by the margins
    // themselves.
    if (part <= HP_CROP_BOTTOM) {
      mCropLimit[0] = limit(part);
    } else if (part >= HP_CROP_TL) {
      mCropLimit[0] = limit(cnCornerEdges[part - HP_CROP_TL][0]);
      mCropLimit[1] = limit(cnCornerEdges[part - HP_CROP_TL][1]);
    }
    return true;
  }
  if (part_is_scene_edge(part)) {
    Select(nullptr, nullptr);
    mComposer->ShowScenePage();
    // Without an entry PointerMove passes the drag to MoveSceneEdge, and mDragX, mDragY gather the
    // edge's travel from 0.
    mDragEntry = nullptr;
    mDragX = mDragY = 0;
    mDragStartX = mPressX = at.sx, mDragStartY = mPressY = at.sy;
    RenderOverlay();
    mComposer->UpdateDragHint();
    return true;
  }
  if (part_is_pointer_handle(part)) {
    rCapEntry* e = mSelectedPointer;
    if (!e) return false;
    // The line ends come before HP_CALLOUT_LEFT in the enum and work without callout attributes;
    // the three wedge handles write into them.
    if (part >= HP_CALLOUT_LEFT && !e->tool_annot) return false;
    start(e);
    mDragStartX = at.sx, mDragStartY = at.sy;
    return true;
  }
  if (part_is_perspective(part)) {
    if (!s || !capture_entry_placeable(*s)) return false;
    start(s);
    ObjectFramePoint(*s, mPressX, mPressY);
    return true;
  }
  return false;
}

// Works at once on the press, with no drag. For CAP_MAGN the factor moves by 0.5 and stops at the
// limits: 9.8 goes to 10 and 1.2 to 1. Shift makes a finer step only for CAP_TOOL_MAGNIF. A zoom
// that changes nothing neither renders nor marks the document.
void TCaptureControl::ZoomMagnifier(rCapEntry& e, bool in, bool shift) {
  bool changed = false;
  if (e.kind == CAP_MAGN && e.tool_magn) {
    std::lock_guard hold(gCaptureLock);
    double& f = e.tool_magn->mag_factr;
    const double was = f;
    if (in && f < cnMagnFactorMax)
      f = std::min(f + cnMagnFactorStep, cnMagnFactorMax);
    else if (!in && f > cnMagnFactorMin)
      f = std::max(f - cnMagnFactorStep, cnMagnFactorMin);
    changed = f != was;
  } else if (e.kind == CAP_TOOL_MAGNIF) {
    std::lock_guard hold(gCaptureLock);
    if (auto* lens = dynamic_cast<cViewMagnifier*>(e.tool_view.get())) {
      const double step = shift ? 0.1 : 0.5;
      changed = lens->ChangeZoom(in ? step : -step);
    }
  }
  if (!changed) return;
  mComposer->UpdateNewCommand();
  RenderComposition();
  SetModified(true);
}

// ---- moves ----

void TCaptureControl::PointerMove(const rCanvasPointer& at) {
  if (mTileDrawPending && !mDragging) return TileDragMove(at);
  if (!mDragging) return;
  if (mDrawing) return DrawMove(at);
  if (mDragPart == HP_NONE) return;
  // The entry may have been removed since the press; the pointer must not be followed then.
  if (mDragEntry && !entry_in_composition(mDragEntry)) return;
  const bool was_moved = mMoved;
  bool changed = false;
  bool hint = true;
  if (part_is_scene_edge(mDragPart)) {
    changed = MoveSceneEdge(at);
    hint = false;
  } else if (mDragEntry) {
    // Held for the whole of MoveEntry, which reads and writes the entry without locking.
    std::lock_guard hold(gCaptureLock);
    changed = MoveEntry(*mDragEntry, at);
  }
  // A move without effect leaves mMoved false, so a press and release with no real change still
  // count as a click.
  if (!changed) return;
  if (hint && !was_moved) mComposer->UpdateDragHint();
  mMoved = true;
  RenderOverlay();
}

void TCaptureControl::TileDragMove(const rCanvasPointer& at) {
  if (!gStartEntries || !gStartEntries->pressed) {
    mTileDrawPending = false;
    return;
  }
  // Counts widget pixels along both axes: with a distance of 10, 6 to the right and 4 down are
  // enough.
  if (std::abs(at.x - mTilePress.x) + std::abs(at.y - mTilePress.y) < QApplication::startDragDistance()) return;
  // Past the drag distance: no click on the tile any more, but the drawing from its press.
  mTileDrawPending = false;
  // Without a pressed tile the release can no longer open its target.
  gStartEntries->pressed = nullptr;
  gStartEntries->hovered = nullptr;
  mDrawing = DrawDown(mTilePress);
  // The current point is drawn right away, since the pointer is already some way from the press.
  if (mDrawing) DrawMove(at);
  mComposer->UpdateHint();
}

// Only notes the travel in mDragX, mDragY for the overlay and the dimensions display. The scene
// keeps its size until LeftUp passes the travel to ResizeScene.
bool TCaptureControl::MoveSceneEdge(const rCanvasPointer& at) {
  int32_t W = mSceneWidth, H = mSceneHeight;
  if (gCapture) {
    std::lock_guard hold(gCaptureLock);
    W = gCapture->scene_dx, H = gCapture->scene_dy;
  }
  const double tx = round_even(at.sx - mPressX), ty = round_even(at.sy - mPressY);
  double x = mDragX, y = mDragY;
  switch (mDragPart) {
    // At least one unit of the scene remains. With a height of 600 the top edge goes down by at
    // most 599, and the bottom edge up by at most 599.
    case HP_SCENE_TOP: y = std::min(ty, double(H) - 1); break;
    case HP_SCENE_BOTTOM: y = std::max(ty, 1 - double(H)); break;
    case HP_SCENE_LEFT: x = std::min(tx, double(W) - 1); break;
    default: x = std::max(tx, 1 - double(W)); break;
  }
  if (x == mDragX && y == mDragY) return false;
  mDragX = x, mDragY = y;
  mComposer->UpdateDimensionsInfo();
  return true;
}

// Writes the new values straight into the entry and returns whether anything changed. Because the
// base is the copy from the press, a clamp or rounding leaves no trace once the pointer comes
// back. The caller holds gCaptureLock and has checked that the entry still exists.
bool TCaptureControl::MoveEntry(rCapEntry& e, const rCanvasPointer& at) {
  const rDragCopy& p = mPress;
  const double tx = at.sx - mPressX, ty = at.sy - mPressY;
  const int32_t part = mDragPart;
  if (part == HP_BODY) {
    if (e.locked) return false;
    double x = p.offs_x + tx, y = p.offs_y + ty;
    // An image that is neither rotated nor scaled moves in whole units, so 10.4 becomes 10.
    // Anything else may rest on a fraction.
    if (e.kind == CAP_IMAGE && float_equal(e.rang, 0) && float_equal(e.dcrr_dx, 0) && float_equal(e.dcrr_dy, 0))
      x = round_even(x), y = round_even(y);
    if (x == e.offs_x && y == e.offs_y) return false;
    e.offs_x = x, e.offs_y = y;
    place_number_badge(e);
    mComposer->ShowObjectPosition();
    return true;
  }
  if (part == HP_ROTATE) {
    // The jump between 360 and 0 does no harm. With a rotation of 30 and a handle going from 350
    // to 10, the turn is -340, and angle_bring makes 50 of -310.
    const double turn = HandleAngle(at.cx, at.cy, mPivotX, mPivotY) - HandleAngle(mPressX, mPressY, mPivotX, mPivotY);
    const double rang = angle_bring(p.rang + turn);
    if (rang == e.rang) return false;
    e.rang = rang;
    double standard = 0;
    if (gCaptureCommons && gCaptureCommons->composition && gCaptureCommons->composition->df_rotuse)
      standard = angle_bring(gCaptureCommons->composition->df_rangle);
    // The flag goes off again when the rotation is back at the composition's default, or 0 without
    // one, and there is no scale correction.
    e.edit = !(float_equal(e.dcrr_dx, 0) && float_equal(e.dcrr_dy, 0) && float_equal(rang, standard));
    mComposer->ShowObjectRotation();
    return true;
  }
  if (part == HP_RESIZE) return ResizeEntry(e, tx, ty, at.shift);
  if (part_is_side(part)) return MoveSide(e, tx, ty);
  if (part_is_crop(part)) {
    double fx = at.sx, fy = at.sy;
    ObjectFramePoint(e, fx, fy);
    return MoveCrop(e, fx - mPressX, fy - mPressY);
  }
  if (part == HP_POINTER) {
    if (e.locked) return false;
    const double fx = p.lnfr_x + tx, fy = p.lnfr_y + ty, ex = p.lnto_x + tx, ey = p.lnto_y + ty;
    const bool callout = pointer_is_callout(e.kind);
    // Both line ends move by the same travel. A callout takes its box along, while a plain line
    // leaves offs_x and offs_y alone.
    const double ox = callout ? p.offs_x + tx : e.offs_x, oy = callout ? p.offs_y + ty : e.offs_y;
    if (fx == e.lnfr_x && fy == e.lnfr_y && ex == e.lnto_x && ey == e.lnto_y && ox == e.offs_x && oy == e.offs_y)
      return false;
    e.lnfr_x = fx, e.lnfr_y = fy, e.lnto_x = ex, e.lnto_y = ey, e.offs_x = ox, e.offs_y = oy;
    if (callout) place_number_badge(e);
    mComposer->ShowLineStart();
    if (!callout) mComposer->ShowLineEnd();
    return true;
  }
  if (part == HP_LINE_START || part == HP_LINE_END) {
    if (e.locked) return false;
    const bool start = part == HP_LINE_START;
    // The end handle of a CAP_ANNOT changes the shift in its attributes; for other kinds it moves
    // the line end itself.
    const bool shift_end = !start && e.kind == CAP_ANNOT && e.tool_annot;
    double* x = start ? &e.lnfr_x : shift_end ? &e.tool_annot->cll_toshx : &e.lnto_x;
    double* y = start ? &e.lnfr_y : shift_end ? &e.tool_annot->cll_toshy : &e.lnto_y;
    const double nx = (start ? p.lnfr_x : shift_end ? p.toshx : p.lnto_x) + tx;
    const double ny = (start ? p.lnfr_y : shift_end ? p.toshy : p.lnto_y) + ty;
    if (nx == *x && ny == *y) return false;
    *x = nx, *y = ny;
    place_number_badge(e);
    if (start)
      mComposer->ShowLineStart();
    else if (shift_end)
      mComposer->ShowPointerShift();
    else
      mComposer->ShowLineEnd();
    return true;
  }
  if (part >= HP_CALLOUT_LEFT && part <= HP_CALLOUT_CURVE) {
    if (!e.tool_annot) return false;
    rTAnnotAttr& a = *e.tool_annot;
    // Only the horizontal travel counts.
    double* value = part == HP_CALLOUT_LEFT ? &a.cll_lwide : part == HP_CALLOUT_RIGHT ? &a.cll_rwide : &a.cll_curve;
    // The left width grows when its handle goes left, hence the minus: from 20, a travel of -5
    // gives 25.
    double v = part == HP_CALLOUT_LEFT ? p.lwide - tx : part == HP_CALLOUT_RIGHT ? p.rwide + tx : p.curve + tx;
    v = std::clamp(std::isfinite(v) ? v : 0.0, part == HP_CALLOUT_CURVE ? -cnWedgeMax : 0.0, cnWedgeMax);
    if (v == *value) return false;
    *value = v;
    return true;
  }
  if (part_is_perspective(part)) {
    double fx = at.sx, fy = at.sy;
    ObjectFramePoint(e, fx, fy);
    return MovePerspective(e, fx - mPressX, fy - mPressY);
  }
  return false;
}

// Sizes the entry in one of two ways, both with the aspect of the press. The first changes dims
// and is led by the vertical travel: 200 by 100 with ty 10 becomes 220 by 110. The second changes
// only the correction and is led by the horizontal travel: tx 20 adds 20 and 10 to it.
bool TCaptureControl::ResizeEntry(rCapEntry& e, double tx, double ty, bool shift) {
  const rDragCopy& p = mPress;
  // The division relies on PressPart having refused entries that cannot be placed.
  const double aspect = p.dims_dy / p.dims_dx;
  if (resize_changes_size(e, shift)) {
    double dy = ty, dx = dy / aspect;
    // The height is bounded first and the width second, each time with the other side recomputed.
    // A box of 100 by 200 shrunk to height 1 would be 0.5 wide, so the width is set to 1 and the
    // height ends at 2.
    if (p.dims_dy + dy < cnMinSide) dy = cnMinSide - p.dims_dy, dx = dy / aspect;
    if (p.dims_dx + dx < cnMinSide) dx = cnMinSide - p.dims_dx, dy = dx * aspect;
    const double w = p.dims_dx + dx, h = p.dims_dy + dy;
    if (!std::isfinite(w) || !std::isfinite(h) || (w == e.dims_dx && h == e.dims_dy)) return false;
    // The ratio needs the old size, so the correction has to be computed before dims are
    // overwritten.
    e.dcrr_dx = keep_scale_ratio(e.dims_dx, e.dcrr_dx, w);
    e.dcrr_dy = keep_scale_ratio(e.dims_dy, e.dcrr_dy, h);
    e.dims_dx = w, e.dims_dy = h;
    e.cbox_r = round_int(w), e.cbox_b = round_int(h);
    mComposer->ShowObjectSize();
    mComposer->ShowObjectScale();
    return true;
  }
  double dx = tx, dy = dx * aspect;
  // The limit applies to the corrected size. A width of 100 without correction stops at a dx of
  // -95, which leaves 5.
  if (p.dims_dx + p.dcrr_dx + dx < cnMinScaled)
    dx = cnMinScaled - (p.dims_dx + p.dcrr_dx), dy = dx * p.dims_dy / p.dims_dx;
  if (p.dims_dy + p.dcrr_dy + dy < cnMinScaled)
    dy = cnMinScaled - (p.dims_dy + p.dcrr_dy), dx = dy * p.dims_dx / p.dims_dy;
  const double cx = p.dcrr_dx + dx, cy = p.dcrr_dy + dy;
  if (!std::isfinite(cx) || !std::isfinite(cy) || (cx == e.dcrr_dx && cy == e.dcrr_dy)) return false;
  e.dcrr_dx = cx, e.dcrr_dy = cy;
  mComposer->ShowObjectScale();
  return true;
}

bool TCaptureControl::MoveSide(rCapEntry& e, double tx, double ty) {
  const rDragCopy& p = mPress;
  const int32_t part = mDragPart;
  const bool horizontal = part == HP_SIDE_LEFT || part == HP_SIDE_RIGHT;
  const bool leading = part == HP_SIDE_LEFT || part == HP_SIDE_TOP;  // the opposite edge stays
  // Turned round for the left and top sides, so that pulling outwards is a positive travel on all
  // four.
  const double travel = (horizontal ? tx : ty) * (leading ? -1 : 1);
  double w = p.dims_dx, h = p.dims_dy;
  if (sides_keep_aspect(e)) {
    const double aspect = p.dims_dy / p.dims_dx;
    // The side under the pointer takes the travel and the other dimension follows by the aspect.
    // Both are then bounded as in ResizeEntry.
    double dx = horizontal ? travel : travel / aspect, dy = horizontal ? travel * aspect : travel;
    if (p.dims_dy + dy < cnMinSide) dy = cnMinSide - p.dims_dy, dx = dy / aspect;
    if (p.dims_dx + dx < cnMinSide) dx = cnMinSide - p.dims_dx, dy = dx * aspect;
    w += dx, h += dy;
  } else if (horizontal) {
    w = std::max(w + travel, cnMinSide);
  } else {
    h = std::max(h + travel, cnMinSide);
  }
  if (!std::isfinite(w) || !std::isfinite(h) || (w == e.dims_dx && h == e.dims_dy)) return false;
  // The offset moves by the step since the last move, not since the press, so this has to run
  // while dims still hold the previous size. Growing from 100 to 110 takes 10 from offs_x.
  if (part == HP_SIDE_LEFT) e.offs_x -= w - e.dims_dx;
  if (part == HP_SIDE_TOP) e.offs_y -= h - e.dims_dy;
  e.dcrr_dx = keep_scale_ratio(e.dims_dx, e.dcrr_dx, w);
  e.dcrr_dy = keep_scale_ratio(e.dims_dy, e.dcrr_dy, h);
  e.dims_dx = w, e.dims_dy = h;
  e.cbox_r = round_int(w), e.cbox_b = round_int(h);
  mComposer->ShowObjectSize();
  mComposer->ShowObjectScale();
  if (leading) mComposer->ShowObjectPosition();
  return true;
}

bool TCaptureControl::MoveCrop(rCapEntry& e, double fx, double fy) {
  if (!e.img_source) return false;
  const rDragCopy& p = mPress;
  // The travel in pixels of the picture, so that the edge stays under the pointer however
  // the image is shown.
  const double W = e.img_source->Width(), H = e.img_source->Height();
  // A picture 1000 pixels wide shown 500 wide gives a factor of 2, so a travel of 10 moves the
  // margin by 20. An empty picture or size falls back to 1.
  const double kx = e.dims_dx > 0 && W > 0 ? W / e.dims_dx : 1, ky = e.dims_dy > 0 && H > 0 ? H / e.dims_dy : 1;
  const int32_t tx = round_int(fx * kx), ty = round_int(fy * ky);
  const int32_t part = mDragPart;
  int32_t l = p.crop_l, t = p.crop_t, r = p.crop_r, b = p.crop_b;
  // Moves the cut-out without resizing it: what one margin gains, the opposite one loses. With
  // margins of 30 left and 10 right, a travel of 25 is cut to 10 and gives 40 and 0.
  if (part == HP_CROP_AREA) {
    int32_t x = tx, y = ty;
    if (p.crop_l + x < 0) x = -p.crop_l;
    if (p.crop_r - x < 0) x = p.crop_r;
    if (p.crop_t + y < 0) y = -p.crop_t;
    if (p.crop_b - y < 0) y = p.crop_b;
    l = p.crop_l + x, r = p.crop_r - x, t = p.crop_t + y, b = p.crop_b - y;
  } else {
    // A limit below 0 (the opposite margin past the picture) holds the margin at 0.
    auto clamp = [](int64_t v, int32_t limit) { return int32_t(std::clamp<int64_t>(v, 0, std::max(limit, 0))); };
    const bool corner = part >= HP_CROP_TL;
    // For a single edge the other axis is not used, so both names may read the same slot.
    const int32_t lim_x = mCropLimit[0], lim_y = corner ? mCropLimit[1] : mCropLimit[0];
    const bool left = part == HP_CROP_LEFT || part == HP_CROP_TL || part == HP_CROP_BL;
    const bool right = part == HP_CROP_RIGHT || part == HP_CROP_TR || part == HP_CROP_BR;
    const bool top = part == HP_CROP_TOP || part == HP_CROP_TL || part == HP_CROP_TR;
    const bool bottom = part == HP_CROP_BOTTOM || part == HP_CROP_BL || part == HP_CROP_BR;
    if (left) l = clamp(int64_t(p.crop_l) + tx, lim_x);
    if (right) r = clamp(int64_t(p.crop_r) - tx, lim_x);
    if (top) t = clamp(int64_t(p.crop_t) + ty, lim_y);
    if (bottom) b = clamp(int64_t(p.crop_b) - ty, lim_y);
  }
  if (l == e.crop_l && t == e.crop_t && r == e.crop_r && b == e.crop_b) return false;
  // Compared before the new margins are stored; afterwards the two would be equal.
  const bool origin = l != e.crop_l || t != e.crop_t;
  e.crop_l = l, e.crop_t = t, e.crop_r = r, e.crop_b = b;
  if (part == HP_CROP_AREA) {
    mComposer->ShowCropOrigin();
  } else {
    mComposer->UpdateDimensionsInfo();
    mComposer->ShowCropSize();
    if (origin) mComposer->ShowCropOrigin();
  }
  return true;
}

// Builds the four corners in mWorkP first and lets PerspectiveValid judge them. If they are
// refused, the entry keeps its last accepted shape, and the drag goes on from the same press
// copies.
bool TCaptureControl::MovePerspective(rCapEntry& e, double dx, double dy) {
  // Corner parts move their corner, edge parts both corners of the edge.
  static constexpr bool cnMoves[8][4] = {
      {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
      {false, false, false, true}, {true, true, false, false},  {false, true, true, false},
      {false, false, true, true},  {true, false, false, true}};
  // Rows 0 to 3 are the corners. Rows 4 to 7 are left (corners 1 and 2), bottom (2 and 3), right
  // (3 and 4) and top (4 and 1), in the order of the enum from HP_PERSP_C1.
  const bool* moves = cnMoves[mDragPart - HP_PERSP_C1];
  const double now[4][2] = {{e.p1x, e.p1y}, {e.p2x, e.p2y}, {e.p3x, e.p3y}, {e.p4x, e.p4y}};
  bool same = true;
  for (int32_t i = 0; i < 4; ++i) {
    mWorkP[i][0] = moves[i] ? mPress.p[i][0] + dx : now[i][0];
    mWorkP[i][1] = moves[i] ? mPress.p[i][1] + dy : now[i][1];
    same = same && mWorkP[i][0] == now[i][0] && mWorkP[i][1] == now[i][1];
  }
  if (same || !PerspectiveValid(e)) return false;
  e.p1x = mWorkP[0][0], e.p1y = mWorkP[0][1], e.p2x = mWorkP[1][0], e.p2y = mWorkP[1][1];
  e.p3x = mWorkP[2][0], e.p3y = mWorkP[2][1], e.p4x = mWorkP[3][0], e.p4y = mWorkP[3][1];
  // From now on the resize square changes the scale correction of this entry, as
  // resize_changes_size tests this flag.
  e.puse = true;
  return true;
}

// ---- release ----

void TCaptureControl::LeftUp(const rCanvasPointer& at) {
  if (!mDragging) {
    rStartTile* tile = gStartEntries ? gStartEntries->pressed : nullptr;
    // A click counts only when the release is still over the tile that was pressed. The tile's own
    // handler goes before its target.
    if (tile && !tile->disabled && tile->hitTest && tile->hitTest->HitAtF(at.cx, at.cy)) {
      if (tile->onClick && *tile->onClick)
        (*tile->onClick)(nullptr);
      else
        start_tile_open(tile->target.View());
    }
    return;
  }
  if (mDrawing) return DrawUp(at);
  if (mDragPart == HP_NONE) return;
  mEndingDrag = true;
  const int32_t part = mDragPart;
  // Null when the entry is gone or the drag had none; the entry branches below are then passed
  // over.
  rCapEntry* e = entry_in_composition(mDragEntry) ? mDragEntry : nullptr;
  bool changed = false;
  bool overlay = false;
  if (part_commits_like_body(part) && e) {
    if (mMoved) {
      if (pointer_is_magnifier(e->kind) && !e->lock) {
        std::lock_guard hold(gCaptureLock);
        // The sample belongs to the place before the move, so a magnifier that is not locked gives
        // it up before the rebuild.
        e->img_sample.reset();
      }
      if (e->kind == CAP_TOOL_CALLOUT && gCapture) renumber_entries(*gCapture);
      // The counter is compared after the rebuild. If it did not change for a moved image, the
      // sampling surface is refreshed here.
      const int32_t renders = gSamplingRenders.load();
      RebuildScene();
      if (e->kind == CAP_IMAGE && renders == gSamplingRenders.load() && mCaptureScene)
        mCaptureScene->RefreshSamplingSurface(true, true);
      mComposer->UpdateNewCommand();
      changed = true;
    } else {
      mReselect = true;
      overlay = part_is_perspective(part);
    }
  } else if (part == HP_DELETE && e) {
    // Sliding off the part before letting go keeps the entry.
    if (PartHitAt(HP_DELETE, at.cx, at.cy)) {
      DeleteEntry(e);
      // The entry no longer exists, so CaptureChanged must not find it here.
      mDragEntry = nullptr;
      changed = true;
    }
  } else if ((part == HP_POINTER || part_is_pointer_handle(part)) && e) {
    if (mMoved) {
      RebuildScene();
      mComposer->UpdateNewCommand();
      changed = true;
    } else if (part == HP_POINTER && e == mPrevSelected) {
      // A second click on the pointer of the pointer selection lets it go.
      Select(nullptr, nullptr);
      mDragEntry = nullptr;
      SetMode(CM_EDIT);
      overlay = true;
    } else {
      mReselect = true;
    }
  } else if (part_is_crop(part)) {
    // The moves have already stored the margins in the entry. Nothing is rendered, as changed
    // stays false; CaptureChanged sets the modified mark after a move in CM_EDIT.
    UpdateCanCrop();
    mComposer->UpdateCropButton();
    mComposer->UpdateDimensionsInfo();
    overlay = true;
  } else if (part_is_scene_edge(part)) {
    if (mMoved) {
      const int32_t tx = round_int(mDragX), ty = round_int(mDragY);
      switch (part) {
        // Travel up or to the left is negative but makes the scene larger, hence the changed sign:
        // a top edge at -20 adds 20 to the height. The flag is true for the top and left edges.
        case HP_SCENE_TOP: ResizeScene(0, false, -ty, true); break;
        case HP_SCENE_LEFT: ResizeScene(-tx, true, 0, false); break;
        case HP_SCENE_RIGHT: ResizeScene(tx, false, 0, false); break;
        default: ResizeScene(0, false, ty, false); break;
      }
      mComposer->UpdateNewCommand();
      changed = true;
    }
    mComposer->UpdateDimensionsInfo();
    overlay = true;
  }
  if (changed) {
    if (mCaptureScene) mCaptureScene->SetWaitLatest(false);
    RenderComposition();
    SetModified(true);
    gCaptureModified = true;
    mComposer->UpdateModified();
  } else if (overlay || mReselect) {
    RenderOverlay();
  }
  mComposer->UpdateHint();
}

bool TCaptureControl::PartHitAt(int32_t part, int32_t cx, int32_t cy) const {
  const cHitTest* region = HitRegion(part);
  return region && region->HitAtF(cx, cy) != 0;
}

// The caller has made sure that gCapture exists and holds the entry. Numbers are given again once
// the entry is out, and the numbering is refreshed only when the capture scene has a font.
void TCaptureControl::DeleteEntry(rCapEntry* e) {
  {
    std::lock_guard hold(gCaptureLock);
    // Cleared under the same lock as the removal, so that no later press or hover meets a pointer
    // to the removed entry.
    if (mHovered == e) mHovered = nullptr;
    if (mPrevSelected == e) mPrevSelected = nullptr;
    gCapture->RemoveEntry(e);
  }
  Select(nullptr, nullptr);
  mComposer->RefreshSceneSizeControls();
  renumber_entries(*gCapture);
  if (mCaptureScene && mCaptureScene->Font()) {
    cRendererSurface scratch;
    refresh_numbering(*gCapture, scratch, *mCaptureScene->Font());
  }
  RebuildScene();
  mComposer->UpdateNewCommand();
}

// Ends a press or drag, either after LeftUp (lost false) or when the grab went away (lost true),
// and returns the drag fields to rest. A lost drawing goes to DrawLost, and a moved entry gets its
// copies back. A lost scene edge needs no undo, as its travel was never applied.
void TCaptureControl::CaptureChanged(bool lost) {
  const bool dragging = mDragging;
  mTileDrawPending = false;
  const bool tile = gStartEntries && gStartEntries->pressed;
  if (gStartEntries) gStartEntries->pressed = nullptr;
  // Saved because mDragPart is cleared before the reselection below needs it.
  const int32_t part = mDragPart;
  if (lost && dragging) {
    if (mDrawing) {
      DrawLost();
    } else if (mMoved && mDragEntry && entry_in_composition(mDragEntry)) {
      std::lock_guard hold(gCaptureLock);
      drag_copy_put(mPress, *mDragEntry);
    }
  }
  mDragging = false;
  mDragPart = HP_NONE;
  mEndingDrag = false;
  mDrawing = false;
  if (dragging) {
    if (mMode == CM_EDIT && mMoved && part != HP_NONE) SetModified(true);
    if (mMode == CM_ZOOM || mMode == CM_CALLOUT || lost) RenderOverlay();
    Repaint();
  } else if (tile) {
    RenderOverlay();
    Repaint();
  }
  // The entry a release without movement chose is selected again once the grab is gone.
  if (mReselect && !lost && entry_in_composition(mDragEntry)) {
    if (part == HP_POINTER || part_is_pointer_handle(part))
      Select(nullptr, mDragEntry);
    else
      Select(mDragEntry, nullptr);
  }
  mReselect = false;
  // Cleared after the reselection, which still reads it.
  mDragEntry = nullptr;
  mMoved = false;
  mMoveCount = 0;
  mComposer->UpdateHint();
}

// ---- Qt's events ----

static rCanvasPointer pointer_of(const TCaptureControl& canvas, QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const Qt::KeyboardModifiers mods = event->modifiers();
  return canvas.PointerAt(p.x(), p.y(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TCaptureControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return RightDown(pointer_of(*this, event));
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  // A press the scroll bars took is theirs alone.
  if (MouseDown(p.x(), p.y()) == 0) return;
  const rCanvasPointer at = pointer_of(*this, event);
  mPairPending = true;
  // Kept in scene units, so that the place survives a scroll or zoom between the two clicks of a
  // pair.
  mPairX = at.sx, mPairY = at.sy;
  LeftDown(at);
}

void TCaptureControl::mouseMoveEvent(QMouseEvent* event) {
  const auto start = mFrameTimes ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  const QPoint p = event->position().toPoint();
  if (MouseMove(p.x(), p.y()) != 0) PointerMove(pointer_of(*this, event));
  if (mFrameTimes) mFrameTimes->AddInput(std::chrono::steady_clock::now() - start);
}

void TCaptureControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return RightUp(pointer_of(*this, event));
  if (event->button() != Qt::LeftButton) return TQLNCompositeCustomControl::mouseReleaseEvent(event);
  // LeftUp reads mDragging, mDragPart, mDragEntry and mMoved, all of which CaptureChanged clears,
  // so the two cannot change places.
  LeftUp(pointer_of(*this, event));
  const QPoint p = event->position().toPoint();
  MouseUp(p.x(), p.y());
  CaptureChanged(false);
}

void TCaptureControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return TQLNCompositeCustomControl::mouseDoubleClickEvent(event);
  // Qt turns the pair's second press into this event: no press comes for it, and the modal
  // editor it may open takes the last release.
  rCanvasPointer at = pointer_of(*this, event);
  if (mPairPending) {
    double cx = mPairX, cy = mPairY;
    // The first press is mapped back through the current view. The double click thus lands on the
    // same spot of the scene even if the view moved after that press.
    matrix_transform_point(SceneToContent(), cx, cy);
    // Checked before the cast to int32_t, which would be undefined for larger values. If the test
    // fails, the event's own position is used.
    if (std::isfinite(cx) && std::isfinite(cy) && std::fabs(cx) < INT32_MAX && std::fabs(cy) < INT32_MAX) {
      at.cx = int32_t(std::lround(cx)), at.cy = int32_t(std::lround(cy));
      at.sx = mPairX, at.sy = mPairY;
    }
  }
  mPairPending = false;
  LeftDoubleClick(at);
}

bool TCaptureControl::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      // One loss can bring several of these events. The first call clears mDragging and the
      // pressed tile, so the next ones find nothing to do.
      if (mDragging || (gStartEntries && gStartEntries->pressed)) CaptureChanged(true);
      break;
    case QEvent::ActivationChange:
      // This event comes both when the window gains and when it loses activation; only the loss
      // ends the drag.
      if (!isActiveWindow() && (mDragging || (gStartEntries && gStartEntries->pressed))) CaptureChanged(true);
      break;
    default: break;
  }
  return TQLNCompositeCustomControl::event(event);
}
