/*
 * Holds the design canvas's view (size, extent, zoom, pan, margin) and answers the pointer, keys,
 * wheel and focus over it. A size or zoom change sets the mode first, then the extent and pan, and
 * PublishView hands a copy to the design scene, whose thread draws from that copy alone. Hit tests
 * and start tiles are asked in layer coordinates, the widget's position plus the scroll. HoverTick
 * is the regular beat: it frees retired documents, renews the overlay, finds the hovered handle or
 * tile and ends the placeholder once the layers are idle. DrawOverlay paints what lies above the
 * layers.
 */
#include "designer/canvas/com_draw_control.h"

#include <algorithm>
#include <cmath>
#include <cctype>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include "capture/screen/com_capture_requests.h"
#include "designer/canvas/com_design_scenes.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/widgets/qln_start_entries.h"
#include "designer/model/com_document_slot.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"

// Every hit test is made here and kept for the control's life: HoverAt and ClearHitTests use the
// slots without a null check.
TDrawControl::TDrawControl(QWidget* owner, iDesignWindow* window)
    : TQLNCompositeCustomControl(owner), mWindow(window), mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetSizePt(18);
  UseEditingCanvasLooks();
  for (auto& hit : mHitTests) hit = std::make_unique<cHitTest>();
}

TDrawControl::~TDrawControl() = default;

// The scenes are borrowed and each may be null. The view is published before the layers are added,
// so the design's first pass already has one. Layers are added bottom to top, and those of the
// design and overlay are at least as large as the widget.
void TDrawControl::SetScenes(TDrawScene* design, TRenderingScene* overlay, TDesignCanvasScene* canvas) {
  mDesignScene = design;
  mOverlayScene = overlay;
  mCanvasScene = canvas;
  PublishView();
  const int32_t w = std::max(width(), 1), h = std::max(height(), 1);
  if (canvas) AddLayer(0, 0, w, h, canvas, false, true);
  if (design) AddLayer(0, 0, std::max(mExtentWidth, w), std::max(mExtentHeight, h), design, false, false);
  if (overlay) AddLayer(0, 0, std::max(mExtentWidth, w), std::max(mExtentHeight, h), overlay, true, false);
}

// Returns early only when the held size is unchanged, an extent has been laid out before, and
// either no refit is asked or the view is already fitted. So a refit of a one-to-one view goes
// through even at the same size.
void TDrawControl::SetDesignSize(bool refit, double width, double height) {
  const double w = design_size_hold(width, cnDesignDefaultWidth);
  const double h = design_size_hold(height, cnDesignDefaultHeight);
  if (w == mDesignWidth && h == mDesignHeight && mExtentWidth > 0 && (!refit || mFitted)) return;
  mWindow->SetUpdating(true);
  mDesignWidth = w;
  mDesignHeight = h;
  ApplyLayout(design_layout(w, h, refit, this->width(), this->height()), this->width(), this->height());
  mWindow->SetUpdating(false);
}

// Changes the size and the published view only: the extent, pan and layer sizes stay until a
// layout is applied.
void TDrawControl::SetSquareDesignSize(int32_t size) {
  mDesignWidth = mDesignHeight = design_square_side(size);
  PublishView();
}

// Lays out for the client size the caller gives, not the widget's own, which may still differ at
// this point.
void TDrawControl::InitialView(int32_t width, int32_t height) {
  mWindow->SetUpdating(true);
  ApplyLayout(design_layout(mDesignWidth, mDesignHeight, false, width, height), width, height);
  mWindow->SetUpdating(false);
}

// The mode goes first because ApplyExtentIn publishes the view and shows the zoom from the fields
// it sets. One to one turns the window's auto fit off, while a fitted layout keeps it as it is.
void TDrawControl::ApplyLayout(const rDesignLayout& layout, int32_t client_width, int32_t client_height) {
  if (layout.view.one_to_one) {
    SetOneToOne(layout.view.zoom, layout.extent_width, layout.extent_height, layout.view.margin, false);
  } else {
    SetFitted(layout.extent_width, layout.extent_height, mWindow->AutoFit());
  }
  ApplyExtentIn(layout.extent_width, layout.extent_height, 0, 0, client_width, client_height);
}

void TDrawControl::ApplyExtent(int32_t width, int32_t height, int32_t scroll_dx, int32_t scroll_dy) {
  ApplyExtentIn(width, height, scroll_dx, scroll_dy, this->width(), this->height());
}

// The client size serves the centring only; the scroll range below is taken from the widget's real
// size. Extent and pan are stored before PublishView, so that the design's thread gets them
// together.
void TDrawControl::ApplyExtentIn(int32_t width, int32_t height, int32_t scroll_dx, int32_t scroll_dy,
                                 int32_t client_width, int32_t client_height) {
  const rDesignCentring centring = design_centring(width, height, client_width, client_height);
  mExtentWidth = width;
  mExtentHeight = height;
  mPanX = centring.pan_x;
  mPanY = centring.pan_y;
  PublishView();
  BeginUpdate();
  // The composition clamps the scroll to the content, but a layer drawn on the UI thread
  // takes its view from the scroll at once: it must be the clamped one, or the overlay's
  // picture would stand off by the difference and leave the window's edge bare.
  const int64_t content_width = std::max(centring.layer_width, this->width());
  const int64_t content_height = std::max(centring.layer_height, this->height());
  // The scroll starts at the pan, so a delta of 0 shows the centred design. With content 1200 wide
  // in a widget of 800 the range is 0 to 400: pan 50 and delta 500 give 550, held to 400. The sum
  // is made in 64 bits so that it cannot overflow.
  SetScroll(int32_t(std::clamp<int64_t>(int64_t(mPanX) + scroll_dx, 0, std::max<int64_t>(content_width - this->width(), 0))),
            int32_t(std::clamp<int64_t>(int64_t(mPanY) + scroll_dy, 0, std::max<int64_t>(content_height - this->height(), 0))));
  if (mDesignScene) SetLayerSize(mDesignScene, centring.layer_width, centring.layer_height, mZoom > 150, true);
  if (mOverlayScene) SetLayerSize(mOverlayScene, centring.layer_width, centring.layer_height, true, true);
  EndUpdate();
  ShowZoomState();
}

// The background is set not to wait whatever is asked; only the design and the overlay follow the
// argument.
void TDrawControl::SetSceneWaits(bool wait) {
  if (mCanvasScene) mCanvasScene->SetWaitLatest(false);
  if (mDesignScene) mDesignScene->SetWaitLatest(wait);
  if (mOverlayScene) mOverlayScene->SetWaitLatest(wait);
}

// A percent of 0 keeps the zoom, and a width or height of 0 keeps both view sizes. This also
// leaves the one-to-one and fitted modes and drops the margin, so a caller that wants a mode must
// set it afterwards.
void TDrawControl::SetZoom(int32_t percent, int32_t width, int32_t height, bool auto_fit) {
  if (percent != 0) mZoom = percent;
  if (width != 0 && height != 0) mViewWidth = width, mViewHeight = height;
  mOneToOne = false;
  mFitted = false;
  mMargin = 0;
  mWindow->SetAutoFit(auto_fit);
  ShowZoomState();
  PublishView();
}

// SetZoom clears the fitted flag and has already published the view without it, so the flag is set
// after the call and both the label and the view go out a second time.
void TDrawControl::SetFitted(int32_t width, int32_t height, bool auto_fit) {
  SetZoom(100, width, height, auto_fit);
  mFitted = true;
  ShowZoomState();
  PublishView();
}

// Falls back to the stored zoom when the view yields no positive percentage.
int32_t TDrawControl::ShownPercent() const {
  const int32_t shown = design_shown_percent(View());
  return shown > 0 ? shown : mZoom;
}

void TDrawControl::ShowZoomState() { mWindow->ShowZoom(design_zoom_label(View()), ShownPercent()); }

// Zero arguments keep the stored values as in SetZoom, but the margin is taken as given, 0
// included.
void TDrawControl::SetOneToOne(int32_t percent, int32_t width, int32_t height, int32_t margin, bool auto_fit) {
  if (percent != 0) mZoom = percent;
  if (width != 0 && height != 0) mViewWidth = width, mViewHeight = height;
  mOneToOne = true;
  mFitted = false;
  mMargin = margin;
  mWindow->SetAutoFit(auto_fit);
  ShowZoomState();
  PublishView();
}

// Gathers the fields into one value on the UI thread. The angle is not a field of the control: it
// comes from the shared rotation, so whoever turns the view must store that first.
rDesignView TDrawControl::View() const {
  rDesignView view;
  view.design_width = mDesignWidth;
  view.design_height = mDesignHeight;
  view.extent_width = mExtentWidth;
  view.extent_height = mExtentHeight;
  view.margin = mMargin;
  view.pan_x = mPanX;
  view.pan_y = mPanY;
  view.one_to_one = mOneToOne;
  view.fitted = mFitted;
  view.zoom = mZoom;
  view.angle = gCanvasRotation.load();
  return view;
}

// The design's thread does not see this control's fields, so a change to any that View reads takes
// effect there only after this call. The overlay scene gets no copy here.
void TDrawControl::PublishView() {
  if (mDesignScene) mDesignScene->SetView(View());
}

namespace {

// The lowest point of the start page's tiles, and of the card; a link drawn from its picture
// without a height takes the picture's proportions.
double start_page_bottom(const cStartEntries* tiles) {
  // Starting from the default height keeps the page at least as tall as the card, also with no
  // tiles.
  double bottom = cnDesignDefaultHeight;
  for (const rStartTile* t = tiles ? tiles->FirstTile() : nullptr; t; t = t->next) {
    double height = t->height;
    // A tile 200 wide whose picture is 100 by 50 gets the height 200 * 50 / 100 = 100; at y 500 it
    // reaches down to 600. A picture box without width leaves the height as it was, which also
    // avoids a division by zero.
    if (height <= 0 && t->svg) {
      rRectD box{};
      t->svg->Bounds(box);
      if (box.x2 - box.x1 > 0) height = t->width * (box.y2 - box.y1) / (box.x2 - box.x1);
    }
    // Heights and positions that are not finite are left out: an infinite one would stretch the
    // page to the maximum size.
    if (std::isfinite(height) && std::isfinite(t->y)) bottom = std::max(bottom, t->y + height);
  }
  return std::min(bottom, cnDesignMaxSize);
}

}  // namespace

// The tiles are kept by pointer, not copied, so they must outlive their use here. The height is
// rounded up so that the lowest tile is not cut by a fraction.
void TDrawControl::SetStartPage(cStartEntries* tiles, const std::array<const cPath*, 3>& logo) {
  mStartTiles = tiles;
  mLogoPaths = logo;
  mStartPageHeight = std::ceil(start_page_bottom(tiles));
  InvalidateOverlay();
}

bool TDrawControl::HasDocument() const { return mWindow->DesignDocument().Current() != nullptr; }

std::shared_ptr<rSkinSingleRoot> TDrawControl::Document() const { return mWindow->DesignDocument().Current(); }

// The tile list may still carry a hovered tile while a document is open; it counts only on the
// start page.
rStartTile* TDrawControl::HoveredTile() const {
  if (!mStartTiles || mWindow->DesignDocument().Current()) return nullptr;
  return mStartTiles->hovered;
}

rStartTile* TDrawControl::KeyedTile() const {
  if (!mStartTiles || HasDocument()) return nullptr;
  return mStartTiles->keyed;
}

// Null takes the key mark away. An unchanged tile returns early, so repeated focus events cause no
// redraw.
void TDrawControl::SetKeyedTile(rStartTile* tile) {
  if (!mStartTiles || mStartTiles->keyed == tile) return;
  mStartTiles->keyed = tile;
  InvalidateOverlay();
  UpdateStatusHint();
}

// False means nothing was run, and the caller then passes the key on. The flag is up just while
// the tile's action runs.
bool TDrawControl::RunKeyedTile() {
  rStartTile* tile = KeyedTile();
  if (!tile || !start_tile_acts(*tile)) return false;
  mRunningKeyedTile = true;
  RunTile(*tile);
  mRunningKeyedTile = false;
  return true;
}

// A click handler wins over a link: the target is opened only when the tile has no callable
// handler. Both the pointer and the function behind it are checked.
void TDrawControl::RunTile(rStartTile& tile) {
  if (tile.onClick && *tile.onClick) {
    (*tile.onClick)(nullptr);
  } else if (!tile.target.View().empty()) {
    // A link tile: only the web and mail schemes open (link_open refuses the rest).
    link_open(tile.target.View());
  }
}

// Tab and Shift+Tab walk the tiles before they leave the canvas. When there is no further tile in
// that direction the key mark is cleared and Qt moves the focus to the next widget.
bool TDrawControl::focusNextPrevChild(bool next) {
  if (hasFocus() && KeyedTile()) {
    if (rStartTile* tile = start_tile_step(*mStartTiles, mStartTiles->keyed, next)) {
      SetKeyedTile(tile);
      return true;
    }
    SetKeyedTile(nullptr);
  }
  return TQLNCompositeCustomControl::focusNextPrevChild(next);
}

// Focus that arrives by Tab steps forward from no tile and by Shift+Tab backward, so the walk
// begins at the matching end. Focus by mouse or by code keys no tile.
void TDrawControl::focusInEvent(QFocusEvent* event) {
  TQLNCompositeCustomControl::focusInEvent(event);
  const bool tab = event->reason() == Qt::TabFocusReason, back = event->reason() == Qt::BacktabFocusReason;
  if ((tab || back) && mStartTiles && !HasDocument()) SetKeyedTile(start_tile_step(*mStartTiles, nullptr, tab));
}

void TDrawControl::focusOutEvent(QFocusEvent* event) {
  TQLNCompositeCustomControl::focusOutEvent(event);
  // A menu or a window the tile opened takes the focus for a while and gives it back: the
  // tile stays keyed meanwhile.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) SetKeyedTile(nullptr);
}

void TDrawControl::hideEvent(QHideEvent* event) {
  TQLNCompositeCustomControl::hideEvent(event);
  // The tiles are the program's: a canvas going (its window closed) leaves none keyed.
  SetKeyedTile(nullptr);
}

void TDrawControl::ClearHoveredTile() {
  if (!mStartTiles || !mStartTiles->hovered) return;
  mStartTiles->hovered = nullptr;
  InvalidateOverlay();
  UpdateStatusHint();
}

// Maps the tile's top right corner from design to layer coordinates with the view's matrix, then
// takes off the scroll and maps to the screen. Under a matrix that changes nothing, a tile at x
// 100 and 200 wide has its corner at 300, and a scroll of 50 puts it at 250 in the widget. Gives
// nothing when the view shows no design rectangle.
std::optional<QPoint> TDrawControl::StartTileCornerOnScreen(const rStartTile& tile) const {
  const rDesignView view = View();
  rRectD rect;
  const rAffineMatrix m = design_view_matrix(view, view.extent_width, view.extent_height, rect);
  if (!design_rect_shown(rect)) return std::nullopt;
  double x = tile.x + tile.width, y = tile.y;
  matrix_transform_point(m, x, y);
  return mapToGlobal(QPointF(x - GetScrollX(), y - GetScrollY())).toPoint();
}

// Codes count from 1 and slots from 0, so code 18 is slot 17. Codes outside the range give null.
cHitTest* TDrawControl::HitTest(int32_t code) const {
  return code >= 1 && code <= cnHandleCodes ? mHitTests[size_t(code - 1)].get() : nullptr;
}

// Empties the hit tests but keeps the objects, so pointers handed out by HitTest stay valid.
void TDrawControl::ClearHitTests() {
  for (auto& hit : mHitTests) hit->Clear();
}

void TDrawControl::InvalidateOverlay() {
  if (mOverlayScene) mOverlayScene->Invalidate(true, 0, 0);
}

rAffineMatrix TDrawControl::GetFitView(double width, double height, rRectD& rect) const {
  return design_fit_view(View(), width, height, rect);
}

rAffineMatrix TDrawControl::GetOneToOneView(double width, double height, rRectD& rect) const {
  return design_one_to_one_view(View(), width, height, rect);
}

void TDrawControl::HoverTick(int32_t x, int32_t y, bool& handled) {
  TQLNCompositeCustomControl::HoverTick(x, y, handled);
  // Documents a swap retired while a pass drew them are freed here, on the UI thread.
  mWindow->DesignDocument().FreeRetired();
  // The flag is lowered before the overlay is invalidated, so a request raised again meanwhile is
  // kept for the next tick.
  if (mOverlayRetry) {
    mOverlayRetry = false;
    InvalidateOverlay();
  }
  if (handled) return;
  HoverAt(x + GetScrollX(), y + GetScrollY());
  // Ends the waiting state that DrawOverlay shows. The flags are cleared only once no layer is
  // busy, and the repaint takes the placeholder away. After a quick preview the design goes back
  // to waiting for its latest picture, which AllScenesShowLast had switched off.
  if ((mQuickPreview || mWaitFlag || mPlaceholderShown) && !LayerBusy()) {
    const bool was_preview = mQuickPreview;
    mQuickPreview = false;
    mWaitFlag = false;
    mPlaceholderShown = false;
    if (was_preview && mDesignScene) mDesignScene->SetWaitLatest(true);
    Repaint();
  }
  UpdateCursor(true);
  if (rotation_deferral_tick(mWindow->RotationDeferral())) mWindow->SetRotation(mWindow->Rotation(), false);
  mWindow->InsertTick();
  if (gHelpMergeRequest) {
    gHelpMergeRequest = false;  // before the merge's own event loop can tick again
    mWindow->MergeHelpUpdates();
  }
}

void TDrawControl::HoverAt(double x, double y) {
  if (mDrag.code != 0) return;  // the held handle stays the hovered one
  mHoverCode = 0;
  if (mTool == DESIGN_TOOL_EDIT) {
    // The first hit wins, so where handles overlap the hover order decides which one the mouse
    // gets.
    for (uint8_t code : cnHandleHoverOrder) {
      if (mHitTests[size_t(code - 1)]->HitAtF(x, y) != 0) {
        mHoverCode = code;
        break;
      }
    }
  }
  // Only the foreground window follows the pointer over its tiles, and not while one is held.
  if (mHoverCode != 0 || !mStartTiles || mStartTiles->pressed || !InForeground()) return;
  if (mWindow->DesignDocument().Current()) return;
  rStartTile* tile = start_tile_at(*mStartTiles, x, y);
  // Only a change of tile redraws the overlay and the hint; this runs on the hover tick, so a
  // resting pointer costs no pass.
  if (tile == mStartTiles->hovered) return;
  mStartTiles->hovered = tile;
  InvalidateOverlay();
  UpdateStatusHint();
}

// The old tool is looked at before it is replaced: a drag begun with the zoom tool ends here,
// while a drag of another tool is left alone. The overlay is redrawn on a change because its marks
// depend on the tool.
void TDrawControl::SetTool(uint8_t tool) {
  const bool changed = tool != mTool;
  const bool was_dragging = mDragging;
  if (mTool == DESIGN_TOOL_ZOOM) mDragging = false;  // a zoom rectangle is dropped
  mTool = tool;
  mStopAtBusyLayer = true;
  if (was_dragging != mDragging) Repaint();
  UpdateCursor(true);
  UpdateStatusHint();
  if (changed) InvalidateOverlay();
}

rCanvasCursor TDrawControl::CurrentCursor() const {
  rCanvasPointer pointer;
  pointer.tool = mTool;
  pointer.hover_code = mHoverCode;
  pointer.has_document = mWindow->DesignDocument().Current() != nullptr;
  pointer.tile_hovered = !pointer.has_document && mStartTiles && mStartTiles->hovered;
  pointer.zoom_history = !mZoomHistory.empty();
  pointer.shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  pointer.foreground = InForeground();
  return canvas_cursor(pointer);
}

// Unless asked to apply, with the pointer over the canvas itself and not one of the control's
// parts, the default cursor is set. An id with no cursor behind it gives way to its fallback.
// Positive ids go through window_set_cursor, the rest become a Qt cross, hand or arrow.
void TDrawControl::UpdateCursor(bool apply) {
  rCanvasCursor cursor;
  if (apply && underMouse() && HoveredPart() == PART_NONE) cursor = CurrentCursor();
  const int32_t id = cursor.id > 0 && cursor_get(cursor.id) ? cursor.id : cursor.fallback;
  if (id > 0) {
    window_set_cursor(this, id);
  } else {
    setCursor(id == CURSOR_CROSS ? Qt::CrossCursor : id == CURSOR_HAND_POINT ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

void TDrawControl::UpdateStatusHint() {
  if (!mWindow->DesignDocument().Current()) {
    // The hovered tile's hint outranks the keyed tile's; with neither, an empty hint replaces the
    // last one.
    const rStartTile* tile = !mStartTiles ? nullptr : mStartTiles->hovered ? mStartTiles->hovered : mStartTiles->keyed;
    mWindow->ShowHint(tile ? std::string(tile->hint.View()) : std::string());
    return;
  }
  mWindow->ShowHint(canvas_status_hint(mTool, mDrag.code, mWindow->SelectedElementKind()));
}

// Expects the new angle to be stored in the shared rotation already. Publishing comes before
// invalidating, so that the pass this starts does not draw with the old angle.
void TDrawControl::TurnChanged() {
  PublishView();
  if (mDesignScene) mDesignScene->Invalidate(true, 0, 0);
  // The marks and their hit areas turn with the design.
  InvalidateOverlay();
  Repaint();
}

void TDrawControl::SetQuickPreview() {
  mQuickPreview = true;
  AllScenesShowLast();
  Repaint();
}

// The background layer follows the widget, not the design's extent, so it is resized here and not
// in ApplyExtentIn. The window is told last, when the layers' own resizing is done.
void TDrawControl::resizeEvent(QResizeEvent* event) {
  if (mCanvasScene) SetLayerSize(mCanvasScene, event->size().width(), event->size().height(), false, false);
  TQLNCompositeCustomControl::resizeEvent(event);
  mWindow->CanvasResized();
}

void TDrawControl::DrawOverlay(int32_t width, int32_t height) {
  TQLNCompositeCustomControl::DrawOverlay(width, height);
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  const rRotationDeferral& deferral = mWindow->RotationDeferral();
  if (deferral.state == 1 && mZoom > 150) mQuickPreview = true;
  const bool has_document = mWindow->DesignDocument().Current() != nullptr;
  if (LayerBusy() || deferral.state != 0) {
    if (mWaitFlag || mQuickPreview) {
      // The start is stamped only when the placeholder first appears, so the seconds run on over
      // later repaints until HoverTick clears the flag.
      if (!mPlaceholderShown) mWaitStart = std::chrono::steady_clock::now();
      mPlaceholderShown = true;
      if (mQuickPreview) {
        AllScenesShowLast();
      } else {
        if (mCanvasScene) mCanvasScene->SetWaitLatest(false);
        if (mDesignScene) mDesignScene->SetWaitLatest(mWaitFlag);
        if (mOverlayScene) mOverlayScene->SetWaitLatest(mWaitFlag);
      }
      if (has_document) {
        const rRectD fit = design_fit_rect(mExtentWidth, mExtentHeight, mDesignWidth, mDesignHeight, mPanX, mPanY);
        rRenderPlaceholder placeholder;
        placeholder.x = fit.x1 - GetScrollX();
        placeholder.y = fit.y1 - GetScrollY();
        placeholder.width = fit.x2 - fit.x1;
        placeholder.height = fit.y2 - fit.y1;
        placeholder.angle = mWindow->Rotation();
        // The turn's centre is the middle of the extent in widget coordinates: an extent of 1000,
        // a pan of 100 and a scroll of 150 give 500 + 100 - 150 = 450.
        placeholder.centre_x = mExtentWidth / 2.0 + mPanX - GetScrollX();
        placeholder.centre_y = mExtentHeight / 2.0 + mPanY - GetScrollY();
        if (mWaitFlag) placeholder.ShowSeconds(mWaitStart, width, height, mFont.get());
        paint_render_placeholder(rs, placeholder);
      }
    } else {
      AllScenesShowLast();
    }
  }
  if (mTool == DESIGN_TOOL_ZOOM && mDragging && !mZoomOutPending) {
    // The press point follows what was scrolled since.
    const rZoomBand& band = mZoomBand;
    // A press at 300 with the scroll at 100 is drawn at 300 - (140 - 100) = 260 once the scroll is
    // 140, so it stays on the same point of the design.
    paint_zoom_band(rs, band.press_x - (GetScrollX() - band.scroll_x), band.press_y - (GetScrollY() - band.scroll_y),
                    band.x, band.y, 3, 4);
  }
  paint_canvas_frame(rs, width, height);
}

void TDrawControl::AllScenesShowLast() {
  // The casts give the list one element type, which its deduction needs as the scene pointers
  // differ in type.
  for (TRenderingScene* scene : {static_cast<TRenderingScene*>(mCanvasScene), static_cast<TRenderingScene*>(mDesignScene), mOverlayScene})
    if (scene) scene->SetWaitLatest(false);
}

void TDrawControl::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return TQLNCompositeCustomControl::wheelEvent(event);
  const QPoint angle = event->angleDelta();
  // Horizontal travel counts when there is no vertical, so a wheel event turned sideways still
  // zooms.
  mWindow->ZoomStep((angle.y() != 0 ? angle.y() : angle.x()) > 0);
  event->accept();
}

void TDrawControl::keyPressEvent(QKeyEvent* event) {
  // A letter with Ctrl, Alt or Super is a chord of the menus or the desktop.
  const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString text = event->text();
  // Chords, keys with no text or several characters, and letters outside Latin-1 all give 0, which
  // KeyLetter refuses, so they reach the base class.
  const char c = !chord && text.size() == 1 ? char(text.at(0).toLower().toLatin1()) : 0;
  if (!chord && event->key() == Qt::Key_Space && RunKeyedTile()) {
    event->accept();
    return;
  }
  if (!KeyLetter(c)) return TQLNCompositeCustomControl::keyPressEvent(event);
  event->accept();
}

// E and S step to the next path point, Q and W to the previous one. These letters count as handled
// even when the selected element is no path, so they go no further.
bool TDrawControl::KeyLetter(char letter) {
  const char c = char(std::tolower(static_cast<unsigned char>(letter)));
  const bool next = c == 'e' || c == 's', previous = c == 'q' || c == 'w';
  if (!next && !previous) return false;
  if (mWindow->SelectedElementKind() == DK_PATH) mWindow->StepPathPoint(next);
  return true;
}

// The base class handles the event first, with the drag still in place; the state is reset
// afterwards.
bool TDrawControl::event(QEvent* event) {
  const bool ended = event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate;
  const bool result = TQLNCompositeCustomControl::event(event);
  if (ended) CaptureEnded();
  return result;
}

// What was going on is noted before the reset, since the choice to redraw depends on it. Clearing
// the drag sets its code to 0, which lets HoverAt look for handles again.
void TDrawControl::CaptureEnded() {
  const bool was_dragging = mDragging;
  const bool tile_forgotten = mStartTiles && mStartTiles->pressed;
  if (mStartTiles) mStartTiles->pressed = nullptr;
  mDragging = false;
  mZoomOutPending = false;
  mDrag = {};
  mOverlaySuppressed = false;
  // After a drag it is the tool that decides on the redraw; without one, only a start tile that
  // was held down calls for it.
  if (was_dragging ? mTool >= DESIGN_TOOL_EDIT && mTool <= DESIGN_TOOL_ZOOM : tile_forgotten) {
    InvalidateOverlay();
    Repaint();
  }
  UpdateStatusHint();
}
