/*
 * Paints one gradient in three scenes and turns mouse input on two of them into edits of it.
 * Render records hit tests as it paints, and the controls look up presses and hovers in those, so
 * a handle or marker reacts where the last render put it. An edit writes the gradient, drops its
 * renderer gradient, invalidates the scene and then calls the owner back. A transformation drag
 * saves values and freezes the mapping at the press, recomputes from them at each move and
 * unfreezes at the end. A ramp drag keeps a stop pointer, which is checked against the gradient's
 * list before use.
 */
#include "tools/gradients/com_gradient_views.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/scenes/qln_scene_frame.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_transformations.h"

namespace {

constexpr int32_t cnCursorEdit = 5;  // C_EDIT

// The preview's checker behind everything.
void views_checker(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.Clear(0xFFFFFFFFu);
  rs.NoPen();
  rs.SetFillPattern(16, 16, tile_checker);
  rs.Rectangle(nullptr, 0, 0, width, height);
  // The pattern is surface state: it is taken off here so that the fills painted next do not
  // inherit it.
  rs.ResetFillPattern(true);
}

// The preview's five sample shapes, laid out in a 2500-unit square: each world point p is
// drawn at origin + scale * p, each length times scale (scale 1 and origin 0 draw in
// world units).
void preview_shapes(cRendererSurface& rs, double scale, double ox, double oy) {
  // Positions get origin and scale, lengths the scale alone. With scale 0.2 and origin 10, the
  // 1875-unit square starts at pixel 10 and is 375 pixels wide.
  auto px = [&](double x) { return ox + scale * x; };
  auto py = [&](double y) { return oy + scale * y; };
  rs.SetLineWidth(10 * scale);
  rs.RoundedRectangleXYWH(nullptr, px(1765), py(1765), 735 * scale, 735 * scale, 110 * scale);
  rs.RectangleXYWH(nullptr, px(0), py(0), 1875 * scale, 1875 * scale);
  rs.Star(5, nullptr, px(312.5), py(2237.5), 156.25 * scale, 312.5 * scale, 17.5 - 36);
  rs.Circle(nullptr, px(912.5), py(2237.5), 262.5 * scale);
  rs.RegularPolygon(3, nullptr, px(1462.5), py(2287.5), 282.5 * scale, 30.5);
}

constexpr uint32_t cnHandleBlue = 0xFF1E90FFu;
constexpr uint32_t cnHandleGreen = 0xFF9ACD32u;

// Ends a drag of either control: Qt ends the implicit grab on release, and a window that
// takes the grab or the focus away ends it too.
bool views_grab_lost(const QEvent* event) { return event->type() == QEvent::UngrabMouse; }

}  // namespace

// ---- the preview ----

TGradViewScene::~TGradViewScene() = default;

void TGradViewScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  views_checker(rs, width, height);
  if (mGradient) {
    rAffineMatrix world = affine_identity();
    // Leaves a 10-pixel margin and keeps the 2500-unit square at the left, centred vertically. A
    // view of 520 by 520 gives 500 pixels for 2500 units, 0.2 pixels a unit; at 1020 by 520 the
    // scale is the same and the extra width stays empty on the right.
    matrix_viewport(world, ASPECT_XMIN_YMID, 0, 0, 2500, 2500, 10, 10, double(width) - 10, double(height) - 10);
    rs.SetWorldMatrix(world, true);
    rs.SetLineColor(0xFF000000u);
    rs.NoFill();
    mGradient->SetFill(rs);
    if (mGradient->kind == GRADIENT_AUTO_CONTOUR) {
      // The contour follows each shape's own outline in device pixels, so the shapes are
      // placed there rather than scaled by the world matrix.
      double ox = 0, oy = 0;
      // Origin and scale are read while the world matrix is still set; after the reset below they
      // would describe plain pixels and the shapes would be drawn 2500 pixels wide.
      rs.WorldTransformPoint(ox, oy);
      const double scale = rs.WorldDeviceLength(1);
      rs.ResetWorldMatrix(true);
      preview_shapes(rs, scale, ox, oy);
    } else {
      preview_shapes(rs, 1, 0, 0);
      // The arrow depends on the gradient serving as a pen: when SetPen returns false it is left
      // out, rather than drawn with the outline pen. The line runs from right to left, so its
      // begin marker sits at x = 1295.
      if (mGradient->SetPen(rs)) {
        rs.SetLineWidth(250);
        rs.SetMarkerSize(80);
        rs.SetDefaultBeginMarker();
        rs.Line(nullptr, 1295, 2200, 83.33, 2200);
        rs.ClearLineEnds();
      }
    }
    mGradient->Unset(rs);
    rs.ResetWorldMatrix(true);
  }
  rs.SetPixelSnap(0.5, 0.5);
  scene_frame_paint(rs, width, height);
}

TGradViewControl::TGradViewControl(QWidget* parent, TGradViewScene* scene) : TQLNCustomControl(parent) {
  SetScene(scene);
}

TGradViewControl::~TGradViewControl() { SetScene(nullptr); }

// ---- the transformation view ----

uint8_t grad_handle_mode(uint8_t handle) {
  switch (handle) {
    case GRAD_HANDLE_FOCUS: return GRAD_DRAG_FOCUS;
    case GRAD_HANDLE_PROPORTIONAL: return GRAD_DRAG_PROPORTIONAL;
    case GRAD_HANDLE_WIDEN: return GRAD_DRAG_WIDEN;
    case GRAD_HANDLE_HEIGHTEN: return GRAD_DRAG_HEIGHTEN;
    case GRAD_HANDLE_SKEW_X: return GRAD_DRAG_SKEW_X;
    case GRAD_HANDLE_SKEW_Y: return GRAD_DRAG_SKEW_Y;
    case GRAD_HANDLE_ROTATION: return GRAD_DRAG_ROTATION;
    case GRAD_HANDLE_OFFSET: return GRAD_DRAG_OFFSET;
    // Reset lands here along with GRAD_HANDLE_NONE: it acts at the press and starts no drag.
    default: return GRAD_DRAG_NONE;
  }
}

int32_t grad_handle_cursor(uint8_t handle) {
  switch (handle) {
    case GRAD_HANDLE_RESET:
    case GRAD_HANDLE_FOCUS: return cnCursorEdit;
    case GRAD_HANDLE_PROPORTIONAL: return 11;  // C_SIZE_PROP
    case GRAD_HANDLE_WIDEN: return 9;          // C_SIZE_HOR
    case GRAD_HANDLE_HEIGHTEN: return 10;      // C_SIZE_VER
    case GRAD_HANDLE_SKEW_X: return 19;        // C_SKEW_HOR
    case GRAD_HANDLE_SKEW_Y: return 20;        // C_SKEW_VER
    case GRAD_HANDLE_ROTATION: return 12;      // C_ROTATE
    case GRAD_HANDLE_OFFSET: return 8;         // C_SIZE_ALL
    default: return 0;                         // the arrow
  }
}

TGradTranScene::TGradTranScene(rGradient* gradient) : mGradient(gradient) {}

TGradTranScene::~TGradTranScene() = default;

void TGradTranScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.Clear(0xFFFFFFFFu);
  // Cleared before painting, because not every handle is painted each time: without a gradient
  // just the reset button is, and the focus handle needs a focal radial gradient. A stale hit test
  // would keep an invisible handle clickable.
  for (cHitTest& hit : mHits) hit.Clear();
  mCenterX = width / 2.0;
  mCenterY = height / 2.0;
  if (mGradient) {
    const rGradient& g = *mGradient;
    mWorld = grad_tran_world(g, width, height);
    rs.SetWorldMatrix(grad_tran_world_matrix(mWorld, width, height), true);
    rs.ResetTransformations(true);
    // The box is moved so that its centre is the origin, changed there and moved back, so scaling,
    // skewing and turning leave the centre in place. szdx and szdy are additions to the 2500-unit
    // side: szdx = 2500 gives factor 2 and takes the corner (2500, 2500) to (3750, 2500), while
    // szdx = -2500 gives 0, a transformation without an inverse, through which no drag can work.
    rs.Translate(-1250, -1250);
    rs.Scale((2500 + g.szdx) / 2500, (2500 + g.szdy) / 2500);
    rs.Skew(g.skwx, g.skwy);
    rs.Rotate(g.rang);
    rs.Translate(1250, 1250);
    // A drag compares pointer positions with its press point, so both must go through the same
    // mapping even though each step changes the box. The first render stores one even when frozen,
    // as there is nothing older to keep.
    if (!mFrozen || !mTransformations) mTransformations = rs.GetTransformations();

    rs.NoFill();
    rs.SetLineColor(0xFF000000u);
    rs.SetLineWidth(10);
    rs.Rectangle(nullptr, 0, 0, 2500, 2500);

    rs.NoPen();
    rs.SetFillColor(0xFF0000CDu);
    // Handles are painted in roughly the reverse of the order HandleAt tests them, so where two
    // overlap the upper one wins: the star's arms reach under the rotation circle, and a press
    // there rotates. Keep both orders in step when adding a handle.
    rs.Star(4, &mHits[GRAD_HANDLE_OFFSET], 100 + g.ofsx, 100 + g.ofsy, 80, 280, 0);
    rs.SetFillColor(cnHandleBlue);
    rs.Circle(&mHits[GRAD_HANDLE_ROTATION], 0, 0, 150);
    rs.RegularPolygon(4, &mHits[GRAD_HANDLE_SKEW_X], 1250, 2500, 150, 0);
    rs.RegularPolygon(4, &mHits[GRAD_HANDLE_SKEW_Y], 2500, 1250, 150, 0);
    rs.RectangleXYWH(&mHits[GRAD_HANDLE_WIDEN], 2400, -100, 400, 200);
    rs.RectangleXYWH(&mHits[GRAD_HANDLE_HEIGHTEN], -100, 2400, 200, 400);
    rs.RectangleXYWH(&mHits[GRAD_HANDLE_PROPORTIONAL], 2400, 2400, 300, 300);
    // fx and fy count from the box's centre, so a focus of (300, 0) is drawn at (1550, 1250). The
    // dashed circle of radius d2 is a guide without a hit test.
    if (g.kind == GRADIENT_RADIAL_FOCUS) {
      rs.NoFill();
      rs.SetLineWidth(20);
      rs.AddDash(150, 150);
      rs.SetLineColor(cnHandleGreen);
      rs.Circle(nullptr, 1250, 1250, g.d2);
      rs.ClearDashes(true);
      rs.NoPen();
      rs.SetFillColor(cnHandleGreen);
      rs.Circle(&mHits[GRAD_HANDLE_FOCUS], 1250 + g.fx, 1250 + g.fy, 100);
    }
    rs.SetLineColor(0xFF000000u);
    rs.SetLineWidth(10);
    rs.Line(nullptr, 950, 1250, 1550, 1250);
    rs.Line(nullptr, 1250, 950, 1250, 1550);
  }

  // The reset button and its icon, in device pixels.
  constexpr double s = 0.2;
  // The button must keep its place and size whatever the box does, so both the transformations and
  // the world matrix go first. With s = 0.2 it is a circle of radius 10 around (20, 20), and the
  // icon a square of 8 pixels from 16 to 24, on the same centre.
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  rs.SetLineWidth(11 * s);
  rs.SetLineColor(0xFFFFFFFFu);
  rs.SetZoomShadow(1 * s);
  rs.SetShadowEffect(SHADOW_BLUR);
  rs.SetShadowBlur(20 * s);
  rs.SetShadowColor(0xFF000000u);
  rs.SetFillColor(0xFF808080u);
  rs.ClearLineEnds();
  rs.Circle(&mHits[GRAD_HANDLE_RESET], 20, 20, 50 * s);
  rs.NoShadow();
  rs.RoundedRectangleXYWH(nullptr, 16, 16, 40 * s, 40 * s, 5 * s);

  rs.SetPixelSnap(0.5, 0.5);
  scene_frame_paint(rs, width, height);
}

uint8_t TGradTranScene::HandleAt(double x, double y) const {
  for (uint8_t handle = 0; handle < GRAD_HANDLE_COUNT; ++handle)
    if (mHits[handle].HitAtF(x, y) != 0) return handle;
  return GRAD_HANDLE_NONE;
}

bool TGradTranScene::ToBox(double& x, double& y) const {
  return mTransformations && grad_tran_to_box(*mTransformations, x, y);
}

bool TGradTranScene::DragStep(uint8_t mode, const rGradDragSaved& saved, double press_x, double press_y, double x,
                              double y) {
  if (!mGradient) return false;
  // Both points are mapped back and then subtracted, which gives the movement since the press
  // rather than since the last move. Steps therefore add up no rounding, and returning to the
  // press point restores the saved values. At 0.2 pixels a unit on an unchanged box, 10 pixels to
  // the right make dx = 50.
  double px = press_x, py = press_y, cx = x, cy = y;
  // A transformation without an inverse places no point: the drag changes nothing.
  if (!ToBox(px, py) || !ToBox(cx, cy)) return false;
  // Angles are taken from the device points, around the view's centre in pixels, and not from the
  // mapped ones: in box coordinates the box's own rotation and skew would distort them.
  const double press_angle = grad_view_angle(press_x, press_y, mCenterX, mCenterY);
  const double angle = grad_view_angle(x, y, mCenterX, mCenterY);
  if (!grad_tran_drag_apply(*mGradient, mode, saved, press_angle, angle, cx - px, cy - py)) return false;
  Invalidate(true, 0, 0);
  return true;
}

TGradTranControl::TGradTranControl(QWidget* parent, TGradTranScene* scene)
    : TQLNCustomControl(parent), mTranScene(scene) {
  // Without tracking, Qt sends moves only while a button is held, and the hover cursor would not
  // change.
  setMouseTracking(true);
  SetScene(scene);
}

TGradTranControl::~TGradTranControl() { SetScene(nullptr); }

void TGradTranControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mTranScene || !mTranScene->Gradient()) return;
  const QPointF at = event->position();
  const uint8_t handle = mTranScene->HandleAt(at.x(), at.y());
  if (handle == GRAD_HANDLE_NONE) return;
  if (handle == GRAD_HANDLE_RESET) {
    if (OnReset) OnReset();
    return;
  }
  mMode = grad_handle_mode(handle);
  // The mode has to be set first, since it selects which pair of values is saved.
  mSaved = grad_tran_drag_save(*mTranScene->Gradient(), mMode);
  mPressX = at.x();
  mPressY = at.y();
  mTranScene->Freeze(true);
}

void TGradTranControl::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // No drag is running, so the move just updates the cursor. During a drag this is skipped and the
  // handle's cursor stays even when the pointer leaves it.
  if (mMode == GRAD_DRAG_NONE) {
    const uint8_t handle = mTranScene ? mTranScene->HandleAt(at.x(), at.y()) : uint8_t(GRAD_HANDLE_NONE);
    window_set_cursor(this, grad_handle_cursor(handle));
    return;
  }
  // mTranScene needs no test here: a mode other than none is set only by a press that found a
  // scene. A step that changes no value reports nothing.
  if (!mTranScene->DragStep(mMode, mSaved, mPressX, mPressY, at.x(), at.y())) return;
  if (OnDragged) OnDragged(mMode);
}

void TGradTranControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EndDrag();
}

void TGradTranControl::focusOutEvent(QFocusEvent* event) {
  EndDrag();
  TQLNCustomControl::focusOutEvent(event);
}

bool TGradTranControl::event(QEvent* event) {
  if (views_grab_lost(event)) EndDrag();
  return TQLNCustomControl::event(event);
}

void TGradTranControl::EndDrag() {
  // One drag can end more than once, for instance by the release and then the lost grab; the later
  // calls stop here.
  if (mMode == GRAD_DRAG_NONE) return;
  mMode = GRAD_DRAG_NONE;
  if (!mTranScene) return;
  // Unfreezing comes before the repaint, which then stores the transformation of the box as the
  // drag left it. Without that repaint the next drag would map its points through the one from
  // before this drag.
  mTranScene->Freeze(false);
  mTranScene->Invalidate(true, 0, 0);
}

// ---- the colour ramp ----

TGradRampScene::TGradRampScene(rGradient* gradient) : mGradient(gradient) {}

TGradRampScene::~TGradRampScene() = default;

void TGradRampScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  views_checker(rs, width, height);
  // Kept so that a pointer column is later divided by the width the markers were painted with.
  mRenderedWidth = width;
  for (cHitTest& hit : mEnds) hit.Clear();
  if (mGradient) {
    const rGradient& g = *mGradient;
    // NaN is caught first because std::clamp would hand it back unchanged. Offsets outside the
    // ramp are painted at its ends: -0.2 at 0 and 1.7 at 1.
    auto clamped = [](double offs) { return std::isnan(offs) ? 0.0 : std::clamp(offs, 0.0, 1.0); };
    {
      cGradientLinearX ramp;
      ramp.SetTieTo(true);
      ramp.SetFitTo(true);
      // The minimum is applied before the cast; a negative count would otherwise turn into a huge
      // unsigned one.
      ramp.SetColorCount(uint32_t(std::max(g.steps, 2)));
      ramp.AddStopARGB(0, g.c1);
      // Stops are counted from 1 to Count() inclusive, here and in the other loops over them.
      if (g.stops)
        for (int32_t i = 1; i <= g.stops->Count(); ++i)
          ramp.AddStopARGB(clamped(g.stops->At(i)->offs), g.stops->At(i)->color);
      ramp.AddStopARGB(1, g.c2);
      rs.SetFillGradient(&ramp);
      rs.Rectangle(nullptr, 0, 0, width, height);
      // The surface was given the address of ramp, which is destroyed at the end of this block, so
      // it has to let go of it first.
      rs.ResetFillGradient();
    }
    rs.SetSolidFill();
    rs.SetFillColor(0xFF000000u);
    rs.SetCompositionMode(27);  // INVERT: the markers show on any colour
    rs.Circle(&mEnds[0], 0, height / 2.0, 8);
    rs.Circle(&mEnds[1], width, height / 2.0, 8);
    if (g.stops)
      for (int32_t i = 1; i <= g.stops->Count(); ++i) {
        rColorEntry* stop = g.stops->At(i);
        // A stop gets its hit test at its first render and keeps it for later ones, cleared so
        // that its old place no longer answers. Until then it has none, which is why StopAt tests
        // for null.
        if (stop->hit)
          stop->hit->Clear();
        else
          stop->hit = new cHitTest;
        // The square is centred on the offset: at width 400 an offset of 0.25 covers columns 92 to
        // 108.
        rs.RectangleXYWH(stop->hit, width * clamped(stop->offs) - 8, height / 2.0 - 8, 16, 16);
      }
    // Back to the normal mode, or the frame below would be painted inverted too.
    rs.SetCompositionMode(0);
  }
  rs.ResetTransformations(true);
  rs.SetPixelSnap(0.5, 0.5);
  scene_frame_paint(rs, width, height);
}

rColorEntry* TGradRampScene::StopAt(double x, double y) const {
  if (!mGradient || !mGradient->stops) return nullptr;
  for (int32_t i = 1; i <= mGradient->stops->Count(); ++i) {
    rColorEntry* stop = mGradient->stops->At(i);
    if (stop->hit && stop->hit->HitAtF(x, y) != 0) return stop;
  }
  return nullptr;
}

int32_t TGradRampScene::EndAt(double x, double y) const {
  // The hit tests outlive the gradient until the next render, so they are not asked once it is
  // gone.
  if (!mGradient) return 0;
  if (mEnds[0].HitAtF(x, y) != 0) return 1;
  if (mEnds[1].HitAtF(x, y) != 0) return 2;
  return 0;
}

uint32_t TGradRampScene::ColorAtColumn(int32_t x) {
  cBitmap* picture = GetBitmap();
  // The height test guards row 10, which exists only in a picture of at least 11 rows.
  if (!picture || x < 1 || x > picture->Width() - 1 || picture->Height() <= 10) return 0xFF000000u;
  // The picture's alpha is replaced by full opacity: 0x80336699 comes back as 0xFF336699.
  return 0xFF000000u | (picture->GetPixel(x, 10) & 0x00FFFFFFu);
}

bool TGradRampScene::MoveStop(rColorEntry* stop, double x) {
  const double offs = grad_ramp_offset(x, mRenderedWidth);
  if (!stop) return false;
  // Compared before the store below, which would make the two equal. On a ramp 400 wide, column
  // 100 gives 0.25 and column -30 gives 0.
  const bool moved = !float_equal(stop->offs, offs);
  // Stored even when it does not move: a document's offset just outside 0..1 comes back inside.
  stop->offs = offs;
  if (!moved) return false;
  if (mGradient) mGradient->DropRenderer();
  Invalidate(true, 0, 0);
  return true;
}

TGradRampControl::TGradRampControl(QWidget* parent, TGradRampScene* scene)
    : TQLNCustomControl(parent), mRampScene(scene) {
  setMouseTracking(true);
  SetScene(scene);
}

TGradRampControl::~TGradRampControl() { SetScene(nullptr); }

// The pointer is compared but not followed, so a stop that has been deleted in the meantime can be
// asked about. A true result also proves that the scene, the gradient and its list exist, which
// callers rely on.
bool TGradRampControl::Holds(const rColorEntry* stop) const {
  const rGradient* g = mRampScene ? mRampScene->Gradient() : nullptr;
  if (!stop || !g || !g->stops) return false;
  for (int32_t i = 1; i <= g->stops->Count(); ++i)
    if (g->stops->At(i) == stop) return true;
  return false;
}

void TGradRampControl::Changed() {
  // The gradient is dropped and the ramp invalidated before the callback, so the owner repaints
  // from the new values. Callers have already made sure that mRampScene is set.
  if (rGradient* g = mRampScene->Gradient()) g->DropRenderer();
  mRampScene->Invalidate(true, 0, 0);
  if (OnStopsChanged) OnStopsChanged();
}

bool TGradRampControl::AskColor(const std::string& caption, uint32_t& color, QMouseEvent* event) {
  const QPoint at = event->globalPosition().toPoint();
  TFormColor dialog(this);
  dialog.SetColor(color);
  // On a refusal color keeps the caller's value. Callers pass a local copy and write it to the
  // gradient after checking that its target still exists.
  if (!dialog.Execute(caption, true, at.x(), at.y() + 6)) return false;
  color = dialog.GetColor();
  return true;
}

void TGradRampControl::mouseDoubleClickEvent(QMouseEvent* event) {
  rGradient* g = mRampScene ? mRampScene->Gradient() : nullptr;
  if (!g || event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  // Stops are tried before the ends, so a stop lying over an end marker is the one edited; a point
  // on neither adds a stop. Qt sends this event in place of the second press, and as the base
  // handler is not called, no drag begins under the colour window.
  if (rColorEntry* stop = mRampScene->StopAt(at.x(), at.y())) {
    uint32_t color = stop->color;
    // Holds has to come after the window closes: the stop may have gone while it was open.
    if (!AskColor("Edit an Existing Color Stop", color, event) || !Holds(stop)) return;
    stop->color = color;
  } else if (const int32_t end = mRampScene->EndAt(at.x(), at.y()); end != 0) {
    uint32_t color = end == 1 ? g->c1 : g->c2;
    if (!AskColor(end == 1 ? "Edit Initial Color Stop" : "Edit Terminal Color Stop", color, event)) return;
    // The window ran modal: the editor may have given the view another gradient meanwhile.
    g = mRampScene->Gradient();
    if (!g) return;
    (end == 1 ? g->c1 : g->c2) = color;
  } else {
    // Offset and colour are taken before the window opens, while the ramp still shows what was
    // clicked. Starting from the colour at that column, a stop accepted as it is changes the ramp
    // little.
    const double offs = grad_ramp_offset(at.x(), mRampScene->RenderedWidth());
    uint32_t color = mRampScene->ColorAtColumn(int32_t(std::floor(at.x())));
    if (!AskColor("Add a New Color Stop", color, event)) return;
    // The window ran modal: the editor may have given the view another gradient meanwhile.
    g = mRampScene->Gradient();
    if (!g) return;
    // A gradient without stops may have no list at all, so the first one added creates it.
    if (!g->stops) g->stops = std::make_unique<cColorEntries>();
    g->stops->AddStop(offs, color);
  }
  Changed();
}

void TGradRampControl::mousePressEvent(QMouseEvent* event) {
  if (!mRampScene || !mRampScene->Gradient()) return;
  const QPointF at = event->position();
  rColorEntry* stop = mRampScene->StopAt(at.x(), at.y());
  // The end markers are not stops, so they can be neither dragged nor deleted.
  if (!stop) return;
  if (event->button() == Qt::RightButton) {
    const int32_t answer = message_box({.kind = 3,
                                        .title = "Confirmation",
                                        .text = "Do You wish to delete selected Color Stop ?",
                                        .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                        .owner_form = window()});
    if (answer != DLG_RESULT_YES || !Holds(stop)) return;
    // Forgotten before the deletion, so that no later move works with a pointer to a deleted stop.
    if (mDragged == stop) mDragged = nullptr;
    cColorEntries& stops = *mRampScene->Gradient()->stops;
    stops.Delete(stops.IndexOf(stop), 1);
    Changed();
  } else if (event->button() == Qt::LeftButton) {
    mDragged = stop;
    mPressX = at.x();
    mPressY = at.y();
  }
}

void TGradRampControl::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (!mDragged) {
    const bool over = mRampScene && (mRampScene->StopAt(at.x(), at.y()) || mRampScene->EndAt(at.x(), at.y()) != 0);
    window_set_cursor(this, over ? cnCursorEdit : 0);
    return;
  }
  // The owner may have switched gradients or removed the stop since the press. Dropping the
  // pointer ends the drag quietly.
  if (!Holds(mDragged)) {
    mDragged = nullptr;
    return;
  }
  // MoveStop has already dropped the renderer gradient and invalidated the scene, so the callback
  // is all that remains and Changed is not called.
  if (mRampScene->MoveStop(mDragged, at.x()) && OnStopsChanged) OnStopsChanged();
}

void TGradRampControl::mouseReleaseEvent(QMouseEvent* event) {
  // Each move has already been stored in the stop, so ending the drag just forgets the pointer;
  // the same holds for a lost focus or grab.
  if (event->button() == Qt::LeftButton) mDragged = nullptr;
}

void TGradRampControl::focusOutEvent(QFocusEvent* event) {
  mDragged = nullptr;
  TQLNCustomControl::focusOutEvent(event);
}

bool TGradRampControl::event(QEvent* event) {
  if (views_grab_lost(event)) mDragged = nullptr;
  return TQLNCustomControl::event(event);
}
