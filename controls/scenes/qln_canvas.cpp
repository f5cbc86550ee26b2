/*
 * Shows a stack of rendered scenes in one widget, with scroll bars drawn over them. A change goes
 * through Repaint, which only marks the picture stale; Compose later merges the layers into
 * mComposeBitmap, draws the overlay on it, and paintEvent copies the result to the window. When
 * the layers under the top one are kept, Compose may redo just the area the top layer changed.
 * Drawing the bars also sets their hit areas and layouts, and the mouse and timer code works from
 * those, so it acts on the bars as last drawn. Scene pictures are read under tScenePicture,
 * because render threads share them.
 */
#include "controls/scenes/qln_canvas.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/scenes/qln_control.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"

// Turns a scroll position into thumb geometry. Suppose window 400, content 1000, scroll 300, and a
// track of 330 after margins and buttons: the thumb is 330 * 400 / 1000 = 132, leaving 198 free,
// and half of the hidden 600 is scrolled, so offset is 99. The ratio 600 / 198 turns an offset
// back into a scroll position, which thumb dragging relies on. Content that fits returns the
// default layout.
rScrollBarLayout scroll_bar_layout(int32_t window, int32_t content, int32_t scroll, int32_t bar_size) {
  rScrollBarLayout bar;
  if (window >= content) return bar;
  bar.shown = true;
  const double s = bar_size, m = TQLNCompositeCustomControl::cnBarMargin;
  const double hidden = double(content) - window;
  bar.track = window - 2 * m - 3 * s;
  // The thumb keeps at least two thirds of the bar size so it can still be grabbed over very long
  // content. In a small window this can make free_track zero or negative, and draw_scroll_bars
  // then leaves the bar out.
  bar.thumb = std::max(bar.track * window / content, s / 3 * 2);
  // A scroll position beyond the hidden part counts as the end, so the thumb stays inside its
  // track.
  const double effective = std::min<double>(scroll, hidden);
  bar.free_track = bar.track - bar.thumb;
  const double percent = effective / (hidden / 100);
  bar.offset = percent > 0 ? percent * (bar.free_track / 100) : 0;
  bar.ratio = bar.free_track > 0 ? hidden / bar.free_track : 0;
  return bar;
}

// ---- the scroll bars ----

namespace {

uint32_t with_alpha(uint32_t color, double opacity) {
  // With the default rounding mode, halves go to the even number: opacity 0.5 gives 127.5 and
  // becomes 128.
  const double alpha = std::clamp(std::nearbyint(opacity * 255), 0.0, 255.0);
  return color_with_alpha(color, uint8_t(alpha));
}

// Reads the box's pixels of a 32-bit bitmap into pixels.
void read_box(const cBitmap* bitmap, const rPixelBox& box, std::vector<uint8_t>& pixels) {
  const size_t bytes = size_t(box.x2 - box.x1) * 4;
  // The copy is packed without row padding, while the bitmap's rows are Stride() apart, so rows
  // are moved one at a time. The box must already lie inside the bitmap.
  pixels.resize(bytes * size_t(box.y2 - box.y1));
  uint8_t* to = pixels.data();
  for (int32_t y = box.y1; y < box.y2; ++y, to += bytes)
    std::memcpy(to, bitmap->Data() + y * bitmap->Stride() + int64_t(box.x1) * 4, bytes);
}

bool box_holds(const cBitmap* bitmap, const rPixelBox& box, const std::vector<uint8_t>& pixels) {
  const size_t bytes = size_t(box.x2 - box.x1) * 4;
  // The size test comes first so that a copy taken for another box, or none yet, counts as
  // different and memcmp does not run past its end.
  if (pixels.size() != bytes * size_t(box.y2 - box.y1)) return false;
  const uint8_t* from = pixels.data();
  for (int32_t y = box.y1; y < box.y2; ++y, from += bytes)
    if (std::memcmp(from, bitmap->Data() + y * bitmap->Stride() + int64_t(box.x1) * 4, bytes) != 0) return false;
  return true;
}

void write_box(cBitmap* bitmap, const rPixelBox& box, const std::vector<uint8_t>& pixels) {
  // There is no size check here: pixels must have been read for a box of the same size. The button
  // cache sees to that by comparing boxes first.
  const size_t bytes = size_t(box.x2 - box.x1) * 4;
  const uint8_t* from = pixels.data();
  for (int32_t y = box.y1; y < box.y2; ++y, from += bytes)
    std::memcpy(bitmap->Data() + y * bitmap->Stride() + int64_t(box.x1) * 4, from, bytes);
}

}  // namespace

// The bars are drawn with the canvas's own drawing context, in framework colours.
void paint_render_placeholder(cRendererSurface& painter, const rRenderPlaceholder& placeholder) {
  const double x1 = placeholder.x, y1 = placeholder.y, w = placeholder.width, h = placeholder.height;
  // Written as a negation so that a NaN width or height is turned away as well as a small one.
  if (!(w > 10 && h > 10)) return;
  painter.NoFill();
  painter.SetLineWidth(0.2);
  painter.SetLineColor(0xFF696969u);
  const bool turned = placeholder.angle != 0;
  if (turned) {
    // Moving the centre to the origin, turning and moving back rotates the grid about its own
    // centre instead of the canvas corner.
    painter.Translate(-placeholder.centre_x, -placeholder.centre_y);
    painter.Rotate(placeholder.angle);
    painter.Translate(placeholder.centre_x, placeholder.centre_y);
  }
  painter.Rectangle(nullptr, x1, y1, x1 + w, y1 + h);
  // The strict comparison leaves out the line that would fall on the frame: a height of 150 gives
  // lines at 10 to 140, fourteen in all, and the columns likewise give nine.
  for (int32_t i = 1; i * h / 15 < h; ++i) painter.Line(nullptr, x1, y1 + i * h / 15, x1 + w, y1 + i * h / 15);
  for (int32_t i = 1; i * w / 10 < w; ++i) painter.Line(nullptr, x1 + i * w / 10, y1, x1 + i * w / 10, y1 + h);
  // The turn is undone before the text, which therefore stays level and is placed in plain canvas
  // coordinates.
  if (turned) painter.ResetTransformations(true);
  if (placeholder.text.empty()) return;
  painter.SetFont(placeholder.font);
  painter.SetTextColor(0xFF696969u);
  painter.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  painter.DrawText(placeholder.text, nullptr, placeholder.text_x, placeholder.text_y);
}

// Takes the elapsed time from a steady clock, so changes to the system time don't disturb it. The
// text is centred across the canvas and sits 25 below its middle.
void rRenderPlaceholder::ShowSeconds(std::chrono::steady_clock::time_point start, int32_t width, int32_t height,
                                     cBase* text_font) {
  text = render_placeholder_text(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  text_x = width / 2.0;
  text_y = height / 2.0 + 25;
  font = text_font;
}

std::string render_placeholder_text(double seconds) {
  char text[64];
  // A NaN or infinite time is shown as 0.000, and snprintf cuts the text to the buffer whatever
  // the number's length. For example, 2.5 gives "Rendering: 2.500 sec.".
  std::snprintf(text, sizeof text, "Rendering: %.3f sec.", std::isfinite(seconds) ? seconds : 0.0);
  return text;
}

// Takes two corners, not a corner and a size. The composition mode and the dashes are put back
// afterwards, since later drawing in the same context would otherwise be inverted and dashed too.
void paint_zoom_band(cRendererSurface& painter, double x1, double y1, double x2, double y2, double dash, double gap) {
  painter.NoFill();
  painter.SetLineColor(0xFF0000CDu);
  painter.SetLineWidth(1);
  painter.AddDash(dash, gap);
  painter.SetPixelSnap(0.5, 0.5);
  painter.SetCompositionMode(27);  // inverting
  painter.Rectangle(nullptr, x1, y1, x2, y2);
  painter.SetCompositionMode(0);
  painter.ClearDashes(true);
}

void paint_canvas_frame(cRendererSurface& painter, int32_t width, int32_t height) {
  painter.ResetTransformations(true);
  painter.NoFill();
  painter.SetLineWidth(1);
  painter.SetPixelSnap(0.5, 0.5);
  painter.SetLineColor(0xFF000000u);
  // The far edges are one less than the size so that the lines fall on the last pixel column and
  // row: a width of 100 puts the right edge at 99.
  painter.Rectangle(nullptr, 0, 0, width - 1, height - 1);
}

// Draws both bars and, on the way, renews the layouts and hit areas that MouseDown, MouseMove and
// HoverTick use. A bar that isn't drawn has its hit areas cleared, so it can't be pressed either.
void draw_scroll_bars(cRendererSurface& painter, TQLNCompositeCustomControl& canvas, int32_t width, int32_t height) {
  auto& c = canvas;
  const double s = c.mBarSize, m = TQLNCompositeCustomControl::cnBarMargin;
  const double W = width, H = height;
  const double a = c.mInvertedBars ? 0.65 : 1.0;
  if (c.mInvertedBars) painter.SetCompositionMode(27);  // INVERT
  if (c.mBarShadow) {
    painter.SetZoomShadow(1);
    painter.SetShadowEffect(1);
    painter.SetShadowBlur(5);
    painter.SetShadowColor(c.mShadowColor);
    // The shadow is set up once and switched off at once; with_shadow turns it on just around the
    // shapes that should cast one, which leaves arrows and dashed lines without.
    painter.NoShadow();
  }
  const uint32_t color = c.mScrollBarColor;
  auto opacity_of = [&](cHitTest* part, uint8_t number) {
    // Pressed wins over hovered, because during a drag the cursor may be over another part. The
    // idle opacity of 0.3 becomes 0.195 when the bars are inverted.
    if (c.mPressed == part) return 0.7 * a;
    if (c.mHoveredPart == number) return 0.5 * a;
    return 0.3 * a;
  };
  auto style = [&](double opacity) {
    painter.SetLineColor(with_alpha(color, opacity));
    painter.SetFillColor(with_alpha(color, opacity * 165 / 255));
  };
  auto with_shadow = [&](auto draw) {
    if (c.mBarShadow) painter.RestoreShadow();
    draw();
    if (c.mBarShadow) painter.NoShadow();
  };
  auto arrow = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    painter.SetLineColor(with_alpha(color, 0.8 * a));
    const double points[6] = {x1, y1, x2, y2, x3, y3};
    painter.Polyline(points, 3, nullptr);
  };
  // While a part is pressed the bars stay visible although the cursor is outside, so a drag that
  // leaves the window keeps its thumb.
  const bool hidden_outside = c.mHoveredPart == PART_OUTSIDE && c.mPressed == nullptr;
  // A button's drawing reads and changes only the pixels within its circle, its pen and
  // anti-aliasing (well inside the box's margin), and its look is all in `look` (the
  // context was reset when attached; a shadow reaches further, so shadowed bars are drawn).
  cBitmap* target = c.mComposeBitmap.get();
  // Keeping works on raw 4-byte pixels of mComposeBitmap, so it applies only when the painter is
  // the canvas's own renderer and the format is 32-bit. With another painter the buttons are drawn
  // in full.
  const bool keep = !c.mBarShadow && &painter == c.mRenderer.get() && target &&
                    target->PixelGeometry()->pixel_format == px32BGRA;
  bool vertical_drawn = false;
  // Draws a button, or puts back its earlier pixels when its look, its box and the pixels beneath
  // it are all unchanged. In the second case the hit area isn't rebuilt: the one from the earlier
  // drawing still fits, because the coordinates are part of the look.
  auto button = [&](int32_t index, cHitTest& hit, double opacity, double cx, double cy, double x1, double y1,
                    double x2, double y2, double x3, double y3) {
    TQLNCompositeCustomControl::rKeptButton& kept = c.mKeptButtons[index];
    auto draw = [&] {
      hit.Clear();
      style(opacity);
      with_shadow([&] { painter.Circle(&hit, cx, cy, s / 2); });
      arrow(x1, y1, x2, y2, x3, y3);
    };
    // Radius plus 3 leaves room for the pen and the smoothing. With s 20 and cx 50.5 the reach is
    // 13, so the box runs from 37 to 64.
    const double reach = s / 2 + 3;
    // Far beyond any window (or not a number) the box has no integers: drawn as it comes.
    const bool in_range = std::fabs(cx) + reach < 1e8 && std::fabs(cy) + reach < 1e8;
    const rPixelBox box = !in_range ? rPixelBox{}
                                    : pixel_box_cut({int32_t(std::floor(cx - reach)), int32_t(std::floor(cy - reach)),
                                                     int32_t(std::ceil(cx + reach)), int32_t(std::ceil(cy + reach))},
                                                    bitmap_box(target));
    kept.valid = kept.valid && keep && !box.Empty();
    if (!keep || box.Empty()) {
      draw();
      return;
    }
    // Everything that can alter the button's pixels has to be listed here, or an outdated picture
    // would be put back. vertical_drawn is included because drawing the vertical bar first leaves
    // the context in a different state for the horizontal buttons.
    const double look[] = {opacity, cx, cy, s, x1, y1, x2, y2, x3, y3, a, double(color), double(c.mInvertedBars),
                           double(vertical_drawn), double(box.x1), double(box.y1), double(box.x2), double(box.y2)};
    if (kept.valid && kept.box == box && std::equal(std::begin(look), std::end(look), kept.look.begin(),
                                                    kept.look.end()) &&
        box_holds(target, box, kept.under)) {
      write_box(target, box, kept.drawn);
      return;
    }
    // The entry stays invalid until both copies are complete. If drawing throws,
    // DrawOverlayGuarded catches it and a half-filled entry is not reused.
    kept.valid = false;
    // The pixels beneath must be read before drawing and the result after it; the first are the
    // condition for reuse, the second are what gets reused.
    read_box(target, box, kept.under);
    draw();
    read_box(target, box, kept.drawn);
    kept.look.assign(std::begin(look), std::end(look));
    kept.box = box;
    kept.valid = true;
  };
  // The kept picture must go together with the hit area. Were it still valid when the bar came
  // back, the button would be restored from pixels without rebuilding its hit area, and it would
  // be visible but dead to the mouse.
  auto forget = [&](int32_t index, cHitTest& hit) {
    hit.Clear();
    c.mKeptButtons[index].valid = false;
  };

  // Vertical bar.
  c.mVertical = scroll_bar_layout(height, c.mContentHeight, c.mScrollY, c.mBarSize);
  c.mVerticalThumb.Clear();
  if ((c.mBarFlags & BAR_VERTICAL) && c.mVertical.shown && !hidden_outside && c.mVertical.free_track > 0) {
    const rScrollBarLayout& bar = c.mVertical;
    painter.SetLineWidth(1.5);
    // A is the bar's left edge, B its centre line and G the top of the lower button. Below G lie
    // two bar sizes: the button and the corner left free for the other bar. The space from m + s
    // to G is therefore exactly the track computed by scroll_bar_layout.
    const double A = W - m - s, B = A + s / 2, G = H - m - 2 * s;
    const double up = opacity_of(&c.mUp, PART_UP), down = opacity_of(&c.mDown, PART_DOWN);
    button(0, c.mUp, up, B, m + s / 2, A + 5, m + s - 7, B, m + 7, A + s - 5, m + s - 7);
    button(1, c.mDown, down, B, G + s / 2, A + 5, G + 7, B, G + s - 7, A + s - 5, G + 7);
    style(0.3 * a);
    painter.AddDash(5, 5);
    // With the thumb at the very start there is nothing above it, and the line would run backwards
    // from its half-pixel start.
    if (bar.offset > 0) painter.Line(nullptr, B, m + s + 0.5, B, m + s + bar.offset);
    painter.Line(nullptr, B, m + s + bar.offset + bar.thumb + 0.5, B, G - 0.5);
    painter.ClearDashes(true);
    style(opacity_of(&c.mVerticalThumb, PART_VERTICAL_THUMB));
    with_shadow([&] {
      // The drawn thumb is slightly smaller than the layout's, and its hit area is set by the same
      // call, so what is seen is what can be grabbed.
      painter.RoundedRectangleXYWH(&c.mVerticalThumb, A + 2, m + s + bar.offset + 1, s - 4, bar.thumb - 2,
                                   (c.mBarSize / 3) * 2);
    });
    vertical_drawn = true;
  } else {
    forget(0, c.mUp), forget(1, c.mDown);
  }

  // Horizontal bar: the same along the bottom edge, x and y exchanged.
  c.mHorizontal = scroll_bar_layout(width, c.mContentWidth, c.mScrollX, c.mBarSize);
  c.mHorizontalThumb.Clear();
  if ((c.mBarFlags & BAR_HORIZONTAL) && c.mHorizontal.shown && !hidden_outside && c.mHorizontal.free_track > 0) {
    const rScrollBarLayout& bar = c.mHorizontal;
    painter.SetLineWidth(1.5);
    const double A = H - m - s, B = A + s / 2, G = W - m - 2 * s;
    const double left = opacity_of(&c.mLeft, PART_LEFT), right = opacity_of(&c.mRight, PART_RIGHT);
    button(2, c.mLeft, left, m + s / 2, B, m + s - 8, A + 5, m + 6, B, m + s - 8, A + s - 5);
    button(3, c.mRight, right, G + s / 2, B, G + 8, A + 5, G + s - 6, B, G + 8, A + s - 5);
    style(0.3 * a);
    painter.AddDash(5, 5);
    if (bar.offset > 0) painter.Line(nullptr, m + s + 0.5, B, m + s + bar.offset, B);
    painter.Line(nullptr, m + s + bar.offset + bar.thumb + 0.5, B, G - 0.5, B);
    painter.ClearDashes(true);
    style(opacity_of(&c.mHorizontalThumb, PART_HORIZONTAL_THUMB));
    with_shadow([&] {
      painter.RoundedRectangleXYWH(&c.mHorizontalThumb, m + s + bar.offset + 1, A + 2, bar.thumb - 2, s - 4,
                                   (c.mBarSize / 3) * 2);
    });
  } else {
    forget(2, c.mLeft), forget(3, c.mRight);
  }
  // Undoes the inverting mode, which would otherwise carry over to drawing done after the bars
  // with this context.
  painter.SetCompositionMode(0);  // ALPHA
}

// ---- TQLNCompositeCustomControl ----

TQLNCompositeCustomControl::TQLNCompositeCustomControl(QWidget* parent)
    : QWidget(parent), mRenderer(std::make_unique<cRendererSurface>()) {
  controls_require_startup();
  // The composed bitmap covers the whole widget, so Qt needn't erase the background before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  // Move events are wanted without a button held as well; MouseMove also answers for hovered
  // parts.
  setMouseTracking(true);
}

// The scenes aren't owned and may outlive the canvas, so their links to the layer records are cut
// before those records are freed.
TQLNCompositeCustomControl::~TQLNCompositeCustomControl() { ClearLayers(false); }

// Puts a scene on top of the stack. The returned record belongs to mLayers and keeps its address
// when further layers are added, because the vector holds pointers. It is gone after ClearLayers
// or SceneGone. A null scene adds nothing and gives null.
rCompositeLayer* TQLNCompositeCustomControl::AddLayer(int32_t x, int32_t y, int32_t width, int32_t height,
                                                      TRenderingScene* scene, bool view_mode, bool fixed) {
  if (!scene) return nullptr;
  auto record = std::make_unique<rCompositeLayer>();
  rCompositeLayer* layer = record.get();
  layer->x = x, layer->y = y, layer->width = width, layer->height = height;
  layer->scene = scene;
  layer->control = this;
  layer->fixed = fixed;
  mLayers.push_back(std::move(record));
  // The view is set before the scene is linked and invalidated, so the first render already has a
  // view to work from. The returned change flag doesn't matter here, since the scene is
  // invalidated in any case.
  UpdateLayerView(layer, view_mode);
  scene->SetLayer(layer);
  scene->SetLayerMode(true);
  scene->Invalidate(true, 0, 0);
  return layer;
}

rCompositeLayer* TQLNCompositeCustomControl::LayerAt(int32_t index) const {
  return index >= 0 && index < LayerCount() ? mLayers[size_t(index)].get() : nullptr;
}

rCompositeLayer* TQLNCompositeCustomControl::FindByScene(const TRenderingScene* scene) const {
  for (const auto& layer : mLayers) {
    if (layer->scene == scene) return layer.get();
  }
  return nullptr;
}

// A null scene means every layer. Scenes are invalidated only if the size or view really changed,
// or if forced; the result tells whether a layer matched, not whether something changed.
bool TQLNCompositeCustomControl::SetLayerSize(TRenderingScene* scene, int32_t width, int32_t height, bool view_mode,
                                              bool force) {
  // mUpdating is a flag, not a counter, so methods that batch remember its earlier value and call
  // EndUpdate only if they opened the batch. Otherwise an inner method would end its caller's
  // batch too soon.
  const bool outer = mUpdating;
  mUpdating = true;
  bool matched = false;
  for (const auto& record : mLayers) {
    rCompositeLayer* layer = record.get();
    if (scene && layer->scene != scene) continue;
    matched = true;
    const bool resized = layer->width != width || layer->height != height;
    layer->width = width;
    layer->height = height;
    const bool view_changed = UpdateLayerView(layer, view_mode);
    if (force || resized || view_changed) layer->scene->Invalidate(true, 0, 0);
  }
  if (!outer) EndUpdate();
  return matched;
}

void TQLNCompositeCustomControl::SetLayerViewMargin(rCompositeLayer* layer, int32_t margin) {
  // The margin is written under the scene's picture lock, which is released before UpdateLayerView
  // takes it again. Negative margins become 0. For a layer without view mode the value is just
  // stored.
  if (!layer) return;
  {
    tScenePicture hold(layer->scene);
    layer->view_margin = std::max(margin, 0);
  }
  if (UpdateLayerView(layer, layer->view_mode)) layer->scene->Invalidate(true, 0, 0);
}

int32_t TQLNCompositeCustomControl::GetLayerWidth(TRenderingScene* scene) const {
  const rCompositeLayer* layer = FindByScene(scene);
  return layer ? layer->width : 0;
}

int32_t TQLNCompositeCustomControl::GetLayerHeight(TRenderingScene* scene) const {
  const rCompositeLayer* layer = FindByScene(scene);
  return layer ? layer->height : 0;
}

void TQLNCompositeCustomControl::ClearLayers(bool reset_scroll) {
  // Each link is cut under the scene's picture lock: the render thread writes the layer's
  // rendered view and reads its canvas only under that lock, while linked.
  for (const auto& layer : mLayers) {
    // A scene may have been linked to a different layer since, and that link must be left alone.
    if (layer->scene && layer->scene->Layer() == layer.get()) layer->scene->SetLayer(nullptr);
  }
  mLayers.clear();
  mContentWidth = mContentHeight = 0;
  if (reset_scroll) mScrollX = mScrollY = 0;
  MarkComposition();
}

// Removes the scene's layers by comparing addresses and makes no call on the scene itself, unlike
// ClearLayers, which still reaches into each scene.
void TQLNCompositeCustomControl::SceneGone(TRenderingScene* scene) {
  const auto gone = std::remove_if(mLayers.begin(), mLayers.end(), [&](const auto& layer) { return layer->scene == scene; });
  if (gone == mLayers.end()) return;
  mLayers.erase(gone, mLayers.end());
  Repaint();
}

void TQLNCompositeCustomControl::InvalidateLayers() {
  const bool outer = mUpdating;
  mUpdating = true;
  for (const auto& layer : mLayers) layer->scene->Invalidate(true, 0, 0);
  if (!outer) EndUpdate();
}

void TQLNCompositeCustomControl::BeginUpdate() { mUpdating = true; }

void TQLNCompositeCustomControl::EndUpdate() {
  // The flag has to fall before Repaint is called, which would otherwise only set the mark again.
  mUpdating = false;
  if (mRepaintMarked) {
    mRepaintMarked = false;
    Repaint();
  }
}

// Within an update the request is remembered for EndUpdate. Otherwise Qt is asked for a whole
// paint, or, when the lower layers are kept, one composition is queued however many requests come
// in. Qt drops the queued call if the widget is destroyed first.
void TQLNCompositeCustomControl::Repaint() {
  MarkComposition();
  if (mUpdating) {
    mRepaintMarked = true;
    return;
  }
  if (!mKeepUnderTop) return update();
  // Composed once the events at hand are handled (a drag's move changes several things
  // before it asks for the overlay), so that only what changed is repainted.
  if (mComposePosted) return;
  mComposePosted = true;
  QMetaObject::invokeMethod(this, [this] { ComposeAhead(); }, Qt::QueuedConnection);
}

void TQLNCompositeCustomControl::ComposeAhead() {
  // Cleared before composing, so that a Repaint made during the composition can queue the next
  // one.
  mComposePosted = false;
  // A hidden canvas composes when it is shown and painted whole.
  if (!isVisible() || !mNeedsComposition) return;
  Compose();
  // Without a partial composition the whole widget is repainted. After one, only its box is, and
  // an empty box means the window already shows the right picture.
  if (!mComposeBitmap || !mComposedInPart) return update();
  const rPixelBox& box = mComposedBox;
  if (!box.Empty()) update(QRect(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1));
}

int32_t TQLNCompositeCustomControl::MaxScrollX() const {
  // The window size comes from the composed picture. Before the first composition it counts as 0,
  // so the limit is then the whole content width.
  const int32_t window = mComposeBitmap ? mComposeBitmap->Width() : 0;
  return std::max(mContentWidth - window, 0);
}

int32_t TQLNCompositeCustomControl::MaxScrollY() const {
  const int32_t window = mComposeBitmap ? mComposeBitmap->Height() : 0;
  return std::max(mContentHeight - window, 0);
}

void TQLNCompositeCustomControl::SetScroll(int32_t x, int32_t y) {
  // Takes the position as it is, without limits; callers clamp beforehand, and Compose clamps
  // again if mClampScrolling is set.
  if (x == mScrollX && y == mScrollY) return;
  mScrollX = x;
  mScrollY = y;
  Repaint();
}

void TQLNCompositeCustomControl::ScrollBy(int32_t dx, int32_t dy) {
  // The sum is made in 64 bits so that a large step can't overflow before it is clamped.
  const int32_t x = std::clamp<int64_t>(int64_t(mScrollX) + dx, 0, MaxScrollX());
  const int32_t y = std::clamp<int64_t>(int64_t(mScrollY) + dy, 0, MaxScrollY());
  SetScroll(x, y);
}

void TQLNCompositeCustomControl::ScrollToBottom() {
  // The layers as they are now: one added since the last composition counts already.
  int32_t content = 0;
  for (const auto& layer : mLayers) content = std::max(content, layer->y + layer->height);
  // Content of 1000 in a height of 400 scrolls to 600. mContentHeight isn't touched here; Compose
  // recomputes it before it clamps, so the new position survives.
  SetScroll(mScrollX, std::max(content - std::max(height(), 1), 0));
  RenewDirectViews();
}

// Returns false for keys it has no use for, so the caller can pass them on. A key that scrolls
// counts as used even when the content is already at its end.
bool TQLNCompositeCustomControl::ScrollKey(const QKeyEvent* event) {
  const int32_t step = std::max(mScrollStep, 1);
  // The window's size, also before the first composition made the picture of it.
  const int32_t view_height = mComposeBitmap ? mComposeBitmap->Height() : height();
  const int32_t view_width = mComposeBitmap ? mComposeBitmap->Width() : width();
  // If the content fits in height but not in width, the vertical keys, Space, Home and End move
  // sideways instead of doing nothing.
  const bool across = mContentHeight <= view_height && mContentWidth > view_width;
  const int32_t view = across ? view_width : view_height;
  // A page leaves one step of the old view visible: a view of 400 with step 40 moves 360. In a
  // tiny view a page is never less than a step.
  const int32_t page = std::max(view - step, step);
  // Home and End ask for the full content length, more than can be scrolled, and leave it to
  // ScrollBy to stop at the edge.
  const int32_t far = across ? mContentWidth : mContentHeight;
  int32_t along = 0;  // down (or right) positive
  bool sideways = false;
  switch (event->key()) {
    case Qt::Key_Up: along = -step; break;
    case Qt::Key_Down: along = step; break;
    case Qt::Key_PageUp: along = -page; break;
    case Qt::Key_PageDown: along = page; break;
    case Qt::Key_Space: along = event->modifiers() & Qt::ShiftModifier ? -page : page; break;
    case Qt::Key_Home: along = -far; break;
    case Qt::Key_End: along = far; break;
    case Qt::Key_Left: along = -step, sideways = true; break;
    case Qt::Key_Right: along = step, sideways = true; break;
    default: return false;
  }
  if (sideways || across) {
    ScrollBy(along, 0);
  } else {
    ScrollBy(0, along);
  }
  RenewDirectViews();
  return true;
}

void TQLNCompositeCustomControl::BeginPan(int32_t x, int32_t y) {
  const int32_t w = mComposeBitmap ? mComposeBitmap->Width() : 0, h = mComposeBitmap ? mComposeBitmap->Height() : 0;
  // A start outside the window is ignored. Before the first composition the size counts as 0, so
  // just the point 0, 0 would pass.
  if (x < 0 || y < 0 || x > w || y > h) return;
  mPanStartX = x, mPanStartY = y;
  // MouseMove works from the scroll position saved here instead of adding up small steps, so after
  // running against an edge the content still follows the cursor correctly.
  mPanScrollX = mScrollX, mPanScrollY = mScrollY;
  mPanning = true;
  mCaptured = true;
}

// Stores the part of the layer the scene should render and tells whether it differs from before;
// rendering anew is the caller's job. It holds the scene's picture lock, since the render thread
// uses these fields too.
bool TQLNCompositeCustomControl::UpdateLayerView(rCompositeLayer* layer, bool view_mode) {
  if (!layer) return false;
  tScenePicture hold(layer->scene);
  bool changed = layer->view_mode != view_mode;
  layer->view_mode = view_mode;
  if (view_mode) {
    const int32_t m = layer->view_margin;
    // The view origin is the layer's position as seen from the widened window. With x 0, scroll
    // 300, margin 50 and a window of 400, view_x is -250 and view_width 500.
    const int32_t vx = layer->x - mScrollX + m, vy = layer->y - mScrollY + m, vw = width() + 2 * m,
                  vh = height() + 2 * m;
    changed = changed || vx != layer->view_x || vy != layer->view_y || vw != layer->view_width || vh != layer->view_height;
    layer->view_x = vx, layer->view_y = vy, layer->view_width = vw, layer->view_height = vh;
  } else {
    layer->rendered_view_x = layer->rendered_view_y = 0;
    layer->rendered_view_width = layer->rendered_view_height = 0;
  }
  return changed;
}

void TQLNCompositeCustomControl::ClampScroll(int32_t window_width, int32_t window_height) {
  // The lower bound is applied last, so content smaller than the window gives 0: content 300 in a
  // window of 400 yields -100, then 0.
  mScrollX = std::max(std::min(mScrollX, mContentWidth - window_width), 0);
  mScrollY = std::max(std::min(mScrollY, mContentHeight - window_height), 0);
}

void TQLNCompositeCustomControl::UpdateSize(int32_t width, int32_t height) {
  // Works only inside an update that the caller has begun, and ends that update itself.
  if (!mUpdating) return;
  mContentWidth = mContentHeight = 0;
  for (const auto& layer : mLayers) {
    mContentWidth = std::max(mContentWidth, layer->x + layer->width);
    mContentHeight = std::max(mContentHeight, layer->y + layer->height);
  }
  if (mClampScrolling) ClampScroll(width, height);
  RenewDirectViews();
  EndUpdate();
}

// Renews the views of scenes without a render thread. Threaded ones are left to Compose, which can
// show their old picture shifted while the new one is made.
void TQLNCompositeCustomControl::RenewDirectViews() {
  for (const auto& layer : mLayers) {
    if (layer->scene->IsThreaded()) continue;
    if (UpdateLayerView(layer.get(), layer->view_mode)) layer->scene->Invalidate(true, 0, 0);
  }
}

uint8_t TQLNCompositeCustomControl::PressedPart() const {
  if (mPressed == &mUp) return PART_UP;
  if (mPressed == &mVerticalThumb) return PART_VERTICAL_THUMB;
  if (mPressed == &mDown) return PART_DOWN;
  if (mPressed == &mLeft) return PART_LEFT;
  if (mPressed == &mHorizontalThumb) return PART_HORIZONTAL_THUMB;
  if (mPressed == &mRight) return PART_RIGHT;
  return PART_NONE;
}

bool TQLNCompositeCustomControl::HasTimer() const { return mTimer != nullptr; }

// ---- composition ----

void TQLNCompositeCustomControl::Compose() {
  // Brings the window picture up to date if it was marked stale or its size changed. The content
  // size must be known before the scroll is clamped, and the scroll must be final before the views
  // are derived from it.
  const int32_t w = std::max(width(), 1), h = std::max(height(), 1);
  if (!mComposeBitmap || mComposeBitmap->Width() != w || mComposeBitmap->Height() != h) {
    if (mComposeBitmap) {
      // If resizing fails the bitmap is dropped, and this composition ends at the check below.
      if (!platform_bitmap_set_size(mComposeBitmap.get(), w, h)) mComposeBitmap.reset();
    } else {
      mComposeBitmap = platform_bitmap_create(px32BGRA, w, h);
    }
    mUnderValid = false;
    MarkComposition();
  }
  if (!mComposeBitmap || !mNeedsComposition) return;
  // Cleared before the work starts, so that a change marked while composing leads to another
  // composition.
  mNeedsComposition = false;
  mLayerBusy = false;
  mComposedInPart = false;
  mContentWidth = mContentHeight = 0;
  for (const auto& layer : mLayers) {
    mContentWidth = std::max(mContentWidth, layer->x + layer->width);
    mContentHeight = std::max(mContentHeight, layer->y + layer->height);
  }
  if (mClampScrolling) ClampScroll(w, h);
  // Threaded layers whose view moved queue a render of the new view; their old picture is
  // shifted by the difference until it arrives.
  for (const auto& layer : mLayers) {
    if (layer->scene->IsThreaded() && UpdateLayerView(layer.get(), layer->view_mode)) {
      layer->scene->Invalidate(true, 0, 0);
    }
  }
  if (mViewsFollowScroll) FollowScroll();
  if (mKeepUnderTop && ComposeTopOnly()) return;
  ComposeLayers();
  DrawOverlayGuarded();
  rComposeKey key;
  // The key is stored only when the lower layers were kept. It describes the state the overlay was
  // drawn in, against which ComposeTopOnly compares next time.
  if (mUnderValid && ComposeKey(key)) {
    mUnderKey = key;
  } else {
    mUnderValid = false;
  }
}

// Invalidating scenes here could request yet another repaint, although the composition under way
// will already show the result. The update flags are therefore restored and the mark is dropped.
void TQLNCompositeCustomControl::FollowScroll() {
  const bool outer = mUpdating, marked = mRepaintMarked;
  mUpdating = true;
  RenewDirectViews();
  mUpdating = outer;
  mRepaintMarked = marked;
  mNeedsComposition = false;
}

void TQLNCompositeCustomControl::SetKeepUnderTop(bool on) {
  mKeepUnderTop = on;
  // Turning it off frees the second, window-sized bitmap. In both directions the next composition
  // is a whole one.
  if (!on) mUnderBitmap.reset(), mUnderStamps.clear();
  ForgetUnderTop();
}

void TQLNCompositeCustomControl::ForgetUnderTop() {
  mUnderValid = false;
  MarkComposition();
}

// Records which picture a layer shows and where. It serves twice: for placing the picture, and for
// detecting that a lower layer has changed since it was kept.
TQLNCompositeCustomControl::rLayerStamp TQLNCompositeCustomControl::Stamp(const rCompositeLayer& layer,
                                                                          cBitmap* bitmap) const {
  rLayerStamp stamp;
  stamp.scene = layer.scene;
  stamp.bitmap = bitmap;
  stamp.serial = layer.scene->PictureSerial();
  if (bitmap) stamp.width = bitmap->Width(), stamp.height = bitmap->Height();
  if (layer.view_mode) {
    stamp.scroll_x = mScrollX, stamp.scroll_y = mScrollY;
    // Uses the view the picture was rendered for, not the one now wanted. With x 0 and
    // rendered_view_x -250 the layer is at 250; at scroll 300 it lands at -50, its margin to the
    // left. If the scroll has since moved to 320, the old picture lands at -70.
    stamp.layer_x = layer.x - layer.rendered_view_x, stamp.layer_y = layer.y - layer.rendered_view_y;
  } else if (layer.fixed) {
    stamp.layer_x = layer.x, stamp.layer_y = layer.y;
  } else {
    stamp.scroll_x = mScrollX, stamp.scroll_y = mScrollY;
    stamp.layer_x = layer.x, stamp.layer_y = layer.y;
  }
  return stamp;
}

// Finds the part of the window that the top layer has drawn on. False means the scene can't tell,
// which forces a whole composition; true with an empty box means nothing of it is visible.
bool TQLNCompositeCustomControl::TopBox(const rCompositeLayer& layer, cBitmap* bitmap, rPixelBox& box) const {
  box = {};
  if (!bitmap) return true;
  rPixelBox drawn;
  if (!layer.scene->DrawnBox(drawn)) return false;
  if (drawn.Empty()) return true;
  const rLayerStamp at = Stamp(layer, bitmap);
  const int64_t left = int64_t(at.layer_x) - at.scroll_x, top = int64_t(at.layer_y) - at.scroll_y;
  const rPixelBox window = bitmap_box(mComposeBitmap.get());
  // With left -50, a drawn range of 30 to 100 becomes -20 to 50 and is cut to 0 to 50. The 64-bit
  // sums keep far-off positions from overflowing.
  const int64_t x1 = std::max<int64_t>(left + drawn.x1, window.x1), y1 = std::max<int64_t>(top + drawn.y1, window.y1);
  const int64_t x2 = std::min<int64_t>(left + drawn.x2, window.x2), y2 = std::min<int64_t>(top + drawn.y2, window.y2);
  if (x1 < x2 && y1 < y2) box = {int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
  return true;
}

// Gathers the settings that affect the background and the overlay. A new setting that changes how
// the bars look has to be added here, or a partial composition would leave the old bars standing.
bool TQLNCompositeCustomControl::ComposeKey(rComposeKey& key) const {
  if (!OverlayUnchanged(key.overlay, key.edge)) return false;
  key.width = mComposeBitmap->Width(), key.height = mComposeBitmap->Height();
  key.scroll_x = mScrollX, key.scroll_y = mScrollY;
  key.content_width = mContentWidth, key.content_height = mContentHeight;
  key.background = mBackgroundColor, key.bar_color = mScrollBarColor, key.shadow_color = mShadowColor;
  key.bar_size = mBarSize;
  key.bar_flags = mBarFlags, key.hovered = mHoveredPart, key.pressed = PressedPart();
  key.inverted = mInvertedBars, key.bar_shadow = mBarShadow;
  return true;
}

// The bars are covered by the other fields of the key, so there is nothing to add. The edge is a
// border width that OverlayReaches counts as covered by the overlay.
bool TQLNCompositeCustomControl::OverlayUnchanged(uint32_t& key, int32_t& edge) const {
  key = 0, edge = 0;
  return true;
}

// Tells whether a box may touch the overlay. The kept lower layers hold no overlay, so copying
// them there would wipe out part of it. The answer errs towards true: the whole band along a shown
// bar counts, not just its thumb and buttons.
bool TQLNCompositeCustomControl::OverlayReaches(const rPixelBox& box) const {
  const int32_t w = mComposeBitmap->Width(), h = mComposeBitmap->Height();
  const int32_t edge = mUnderKey.edge;
  if (box.x1 < edge || box.y1 < edge || box.x2 > w - edge || box.y2 > h - edge) return true;
  // A bar, its buttons and its shadow lie within its size and margin of the border; the
  // shadow's blur is given room to spare.
  constexpr int32_t cnBarReach = 32;
  const int32_t band = cnBarMargin + mBarSize + cnBarReach;
  if ((mBarFlags & BAR_VERTICAL) && mVertical.shown && box.x2 > w - band) return true;
  if ((mBarFlags & BAR_HORIZONTAL) && mHorizontal.shown && box.y2 > h - band) return true;
  return false;
}

// Updates only the area the top layer touched, on condition that everything else is as it was. It
// returns false before writing a single pixel, so Compose can go on to the full composition.
bool TQLNCompositeCustomControl::ComposeTopOnly() {
  const size_t count = mLayers.size();
  // The last layer has no stamp, so there must be exactly one stamp fewer than layers; this also
  // catches layers added or removed.
  if (!mUnderValid || count == 0 || mUnderStamps.size() + 1 != count) return false;
  rComposeKey key;
  if (!ComposeKey(key) || !(key == mUnderKey)) return false;
  for (size_t i = 0; i + 1 < count; ++i) {
    const rCompositeLayer& layer = *mLayers[i];
    if (layer.scene->IsBusy()) return false;
    tScenePicture picture(layer.scene);
    if (!(Stamp(layer, picture.Bitmap()) == mUnderStamps[i])) return false;
  }
  const rCompositeLayer& top = *mLayers.back();
  if (top.scene->IsBusy()) return false;
  tScenePicture picture(top.scene);
  cBitmap* bitmap = picture.Bitmap();
  rPixelBox box;
  if (!TopBox(top, bitmap, box)) return false;
  // Outside both boxes the top layer's pixels were and are all 0: they changed nothing there.
  const rPixelBox damage = pixel_box_join(mTopBox, box);
  if (!damage.Empty()) {
    if (OverlayReaches(damage)) return false;
    cBitmap* target = mComposeBitmap.get();
    bitmap_copy_box(target, mUnderBitmap.get(), damage);
    if (bitmap) {
      const rLayerStamp at = Stamp(top, bitmap);
      bitmap_compose_in(target, damage, at.scroll_x, at.scroll_y, bitmap, at.layer_x, at.layer_y);
    }
  }
  mTopBox = box;
  // Also set when the damage is empty, which tells ComposeAhead that nothing has to be repainted.
  mComposedInPart = true;
  mComposedBox = damage;
  return true;
}

void TQLNCompositeCustomControl::ComposeLayers() {
  cBitmap* shown = mComposeBitmap.get();
  const size_t count = mLayers.size();
  // Kept: the layers under the top one are composed into a bitmap of their own, which is
  // then copied to the window's picture before the top layer.
  bool keep = mKeepUnderTop && count > 0;
  if (keep) {
    if (!mUnderBitmap) {
      mUnderBitmap = platform_bitmap_create(px32BGRA, shown->Width(), shown->Height());
    } else if (!platform_bitmap_set_size(mUnderBitmap.get(), shown->Width(), shown->Height())) {
      mUnderBitmap.reset();
    }
    // If the second bitmap can't be had, the layers are composed straight into the window's
    // picture, just without keeping anything.
    keep = mUnderBitmap != nullptr;
  }
  mUnderValid = false;
  mUnderStamps.clear();
  cBitmap* target = keep ? mUnderBitmap.get() : shown;
  bitmap_fill(target, mBackgroundColor);
  bool top_known = false;
  for (size_t i = 0; i < count; ++i) {
    const bool top = i + 1 == count;
    if (keep && top) {
      // Reached once the lower layers are complete: they are copied to the window's picture, and
      // the top layer goes there alone, so the kept bitmap stays free of it.
      bitmap_copy_box(shown, target, bitmap_box(shown));
      target = shown;
    }
    const rCompositeLayer& layer = *mLayers[i];
    TRenderingScene* scene = layer.scene;
    const bool busy = scene->IsBusy();
    if (busy) mLayerBusy = true;
    {
      tScenePicture picture(scene);
      cBitmap* bitmap = picture.Bitmap();
      const rLayerStamp at = Stamp(layer, bitmap);
      if (bitmap) bitmap_compose(target, at.scroll_x, at.scroll_y, bitmap, at.layer_x, at.layer_y);
      if (keep && !top) mUnderStamps.push_back(at);
      if (keep && top) top_known = TopBox(layer, bitmap, mTopBox);
    }
    // Layers above a busy one are left out in this mode. The busy layer's current picture, if it
    // has one, has been drawn by then.
    if (mStopAtBusyLayer && busy) break;
  }
  // Stopped under the top layer: the window shows the kept layers alone.
  if (target != shown) bitmap_copy_box(shown, target, bitmap_box(shown));
  // A busy layer's picture is about to change, and after an early stop the stamps are incomplete,
  // so neither may be kept as a base for partial updates.
  mUnderValid = keep && top_known && !mLayerBusy;
}

void TQLNCompositeCustomControl::DrawOverlayGuarded() {
  cBitmap* target = mComposeBitmap.get();
  // If the renderer can't be attached, the layers are shown without an overlay.
  if (!mSurface.Bind(target, true) || !mRenderer->Attach(&mSurface)) return;
  try {
    DrawOverlay(target->Width(), target->Height());
  } catch (...) {
    // The composed layers are shown without the overlay's rest.
    render_failure_log(*mRenderer);
  }
  // Runs after a failure as well as after success, so the renderer doesn't stay attached to the
  // surface.
  mRenderer->Detach();
}

void TQLNCompositeCustomControl::DrawOverlay(int32_t width, int32_t height) {
  draw_scroll_bars(*mRenderer, *this, width, height);
}

// ---- mouse ----

int32_t TQLNCompositeCustomControl::MouseDown(int32_t x, int32_t y) {
  // Returns 0 if a bar part took the press and 1 if it is free for other use. An arrow scrolls one
  // step at once and is then repeated by HoverTick for as long as it is held.
  if (focusPolicy() & Qt::TabFocus) setFocus(Qt::MouseFocusReason);
  struct rTry {
    cHitTest* part;
    int32_t dx, dy;
  };
  const rTry order[] = {{&mVerticalThumb, 0, 0}, {&mUp, 0, -mScrollStep},  {&mDown, 0, mScrollStep},
                        {&mHorizontalThumb, 0, 0}, {&mLeft, -mScrollStep, 0}, {&mRight, mScrollStep, 0}};
  for (const rTry& entry : order) {
    if (!entry.part->Begin(x, y, nullptr)) continue;
    mPressed = entry.part;
    if (entry.part == &mVerticalThumb) {
      // The offset at the press is saved because the drag reports movement relative to it.
      mVerticalThumbStart = mVertical.offset;
    } else if (entry.part == &mHorizontalThumb) {
      mHorizontalThumbStart = mHorizontal.offset;
    } else {
      ScrollBy(entry.dx, entry.dy);
    }
    mCaptured = true;
    Repaint();
    return 0;
  }
  return 1;
}

int32_t TQLNCompositeCustomControl::MouseMove(int32_t x, int32_t y) {
  int32_t result = 1;
  if (mPanning) {
    // The content follows the cursor, so the signs are reversed: from scroll 100, moving from x
    // 200 to 150 gives 150.
    const int32_t sx = std::clamp<int64_t>(int64_t(mPanScrollX) + mPanStartX - x, 0, MaxScrollX());
    const int32_t sy = std::clamp<int64_t>(int64_t(mPanScrollY) + mPanStartY - y, 0, MaxScrollY());
    SetScroll(sx, sy);
    return 0;
  }
  if (mPressed == &mVerticalThumb) {
    mVerticalThumb.DragTo(x, y, nullptr);
    // The thumb is held within its free track, then the ratio turns its offset into scroll units.
    // In the layout example, 99 times 600 / 198 gives 300 again.
    const double offset =
        std::max(std::min(mVerticalThumb.OffsetY() + mVerticalThumbStart, mVertical.free_track), 0.0);
    SetScroll(mScrollX, int32_t(std::nearbyint(mVertical.ratio * offset)));
    result = 0;
  }
  // Hovering over a vertical part also counts as handled. The range test needs the vertical parts
  // to have neighbouring numbers, as the one below does for the horizontal parts.
  if (mHoveredPart >= PART_UP && mHoveredPart <= PART_DOWN) result = 0;
  if (mPressed == &mHorizontalThumb) {
    mHorizontalThumb.DragTo(x, y, nullptr);
    const double offset =
        std::max(std::min(mHorizontalThumb.OffsetX() + mHorizontalThumbStart, mHorizontal.free_track), 0.0);
    SetScroll(int32_t(std::nearbyint(mHorizontal.ratio * offset)), mScrollY);
    result = 0;
  }
  if (mHoveredPart >= PART_LEFT && mHoveredPart <= PART_RIGHT) result = 0;
  return result;
}

int32_t TQLNCompositeCustomControl::MouseUp(int32_t, int32_t) {
  if (!mCaptured) return 1;
  EndCapture();
  return 1;
}

// Ends a press or a pan, whether by release, hiding, lost activation or a lost mouse grab. Returns
// 0 if there was something to end.
int32_t TQLNCompositeCustomControl::EndCapture() {
  int32_t result = 1;
  mCaptured = false;
  const bool outer = mUpdating;
  mUpdating = true;
  // Dragging moves the scroll position without renewing the views of unthreaded scenes, so they
  // are brought up to date once here.
  RenewDirectViews();
  if (mPressed) {
    mPressed->End(false);
    mPressed = nullptr;
    mPanning = false;
    result = 0;
    Repaint();
  } else if (mPanning) {
    mPanning = false;
    result = 0;
  }
  if (!outer) EndUpdate();
  return result;
}

bool TQLNCompositeCustomControl::MouseWheel(int32_t delta, bool modifiers) {
  // False lets the event go on to the parent widget. Otherwise the wheel counts as used even at
  // the end of the content.
  if (mHoveredPart == PART_OUTSIDE) return false;
  if ((mHoveredPart >= PART_LEFT && mHoveredPart <= PART_RIGHT) || modifiers) {
    SetScroll(std::clamp<int64_t>(int64_t(mScrollX) - delta, 0, MaxScrollX()), mScrollY);
  } else {
    // A positive delta scrolls towards the start: 120 at position 300 gives 180.
    SetScroll(mScrollX, std::clamp<int64_t>(int64_t(mScrollY) - delta, 0, MaxScrollY()));
  }
  RenewDirectViews();
  return true;
}

// ---- ticks ----

void TQLNCompositeCustomControl::EnsureTimer() {
  // A canvas without bars gets no timer. Both painting and showing call this, so bars switched on
  // later get theirs at the next paint. The widget owns the timer as its parent.
  if (mTimer || mBarFlags == 0) return;
  mTimer = new QTimer(this);
  mTimer->setInterval(cnTickMs);
  QObject::connect(mTimer, &QTimer::timeout, this, [this] { TimerTick(); });
  mTimer->start();
}

void TQLNCompositeCustomControl::TimerTick() {
  bool handled = false;
  Tick(handled);
  // Whatever Tick reports, the hover handling below starts afresh.
  handled = false;
  if (isVisible()) {
    // The cursor is polled, so its leaving the widget is noticed even though no move event arrives
    // from outside.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    HoverTick(cursor.x(), cursor.y(), handled);
  } else {
    HiddenTick(handled);
  }
}

void TQLNCompositeCustomControl::Tick(bool&) {}

void TQLNCompositeCustomControl::HiddenTick(bool&) {}

void TQLNCompositeCustomControl::HoverTick(int32_t x, int32_t y, bool& handled) {
  mInForeground = window() && window()->isActiveWindow();
  if (handled || mPanning) return;
  // Each tick scrolls another step while an arrow is held, wherever the cursor is by then.
  // Hovering isn't examined meanwhile.
  if (mPressed == &mUp || mPressed == &mDown || mPressed == &mLeft || mPressed == &mRight) {
    if (mPressed == &mUp) ScrollBy(0, -mScrollStep);
    if (mPressed == &mDown) ScrollBy(0, mScrollStep);
    if (mPressed == &mLeft) ScrollBy(-mScrollStep, 0);
    if (mPressed == &mRight) ScrollBy(mScrollStep, 0);
    handled = true;
    return;
  }
  uint8_t part = PART_NONE;
  // In an inactive window no part lights up under the cursor; the test for being outside still
  // applies.
  if (mInForeground) {
    const std::pair<cHitTest*, uint8_t> order[] = {{&mUp, PART_UP},     {&mVerticalThumb, PART_VERTICAL_THUMB},
                                                   {&mDown, PART_DOWN}, {&mLeft, PART_LEFT},
                                                   {&mHorizontalThumb, PART_HORIZONTAL_THUMB},
                                                   {&mRight, PART_RIGHT}};
    for (const auto& [hit, number] : order) {
      if (hit->HitAt(x, y)) {
        part = number;
        break;
      }
    }
  }
  if (part == PART_NONE && mHideBarsOutside) {
    const int32_t w = mComposeBitmap ? mComposeBitmap->Width() : 0, h = mComposeBitmap ? mComposeBitmap->Height() : 0;
    if (x < 0 || y < 0 || x > w || y > h) part = PART_OUTSIDE;
  }
  // A repaint is asked for only when the part changes, so a resting cursor costs no composition.
  if (part != mHoveredPart) {
    mHoveredPart = part;
    handled = true;
    Repaint();
  }
}

// ---- window events ----

void TQLNCompositeCustomControl::paintEvent(QPaintEvent* event) {
  EnsureTimer();
  // Noted beforehand, because Compose clears the mark.
  const bool composing = mNeedsComposition || !mComposeBitmap;
  Compose();
  {
    // Qt keeps the painting to the event's region.
    QPainter painter(this);
    bitmap_paint(painter, 0, 0, mComposeBitmap.get());
    if (hasFocus()) paint_focus_frame(painter, this, rect());
  }
  // What this paint composed beyond the region it may paint is repainted next.
  if (composing && mKeepUnderTop) {
    QRegion changed(rect());
    if (mComposedInPart) {
      const rPixelBox& box = mComposedBox;
      changed = box.Empty() ? QRegion() : QRegion(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
    }
    // The follow-up paint finds nothing left to compose and asks for no further one, so this
    // doesn't go round in circles.
    const QRegion missing = changed - event->region();
    if (!missing.isEmpty()) update(missing);
  }
}

void TQLNCompositeCustomControl::focusInEvent(QFocusEvent* event) {
  // The focus frame is painted over the bitmap and isn't part of it, so a plain update is enough
  // and nothing is composed.
  update();
  QWidget::focusInEvent(event);
}

void TQLNCompositeCustomControl::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// Only sets fields and asks for no repaint; the looks appear with the next composition.
void TQLNCompositeCustomControl::UseEditingCanvasLooks() {
  mBackgroundColor = 0xFFDCDCDCu;
  mScrollBarColor = 0xFF696969u;
  mBarShadow = true;
  mShadowColor = 0xFFFFFAFAu;
  mHideBarsOutside = true;
  mStopAtBusyLayer = true;
}

void TQLNCompositeCustomControl::resizeEvent(QResizeEvent* event) {
  // UpdateSize does nothing outside an update, so one is begun here and UpdateSize ends it.
  BeginUpdate();
  UpdateSize(event->size().width(), event->size().height());
}

void TQLNCompositeCustomControl::showEvent(QShowEvent* event) {
  EnsureTimer();
  QWidget::showEvent(event);
}

void TQLNCompositeCustomControl::hideEvent(QHideEvent* event) {
  // A hidden widget may not receive the release, and the press would still be in force when it is
  // shown again.
  if (mCaptured) EndCapture();
  QWidget::hideEvent(event);
}

void TQLNCompositeCustomControl::changeEvent(QEvent* event) {
  // A window that loses activation loses the grab of a press too.
  if (event->type() == QEvent::ActivationChange && mCaptured && !isActiveWindow()) EndCapture();
  QWidget::changeEvent(event);
}

bool TQLNCompositeCustomControl::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse && mCaptured) EndCapture();
  return QWidget::event(event);
}

void TQLNCompositeCustomControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  MouseDown(at.x(), at.y());
}

void TQLNCompositeCustomControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  MouseMove(at.x(), at.y());
}

void TQLNCompositeCustomControl::mouseReleaseEvent(QMouseEvent* event) {
  // Other buttons count during a pan, since BeginPan doesn't tie it to the left one.
  if (event->button() != Qt::LeftButton && !mPanning) return QWidget::mouseReleaseEvent(event);
  const QPoint at = event->position().toPoint();
  MouseUp(at.x(), at.y());
}

void TQLNCompositeCustomControl::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  // Some platforms turn a wheel held with Alt into a horizontal one.
  const int32_t delta = angle.y() != 0 ? angle.y() : angle.x();
  const bool modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  if (MouseWheel(delta, modifiers)) {
    event->accept();
  } else {
    // An ignored wheel event is offered to the parent, so a surrounding scroll area can use it.
    event->ignore();
  }
}
