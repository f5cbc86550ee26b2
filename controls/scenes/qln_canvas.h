// TQLNCompositeCustomControl: the layered canvas. It stacks scenes as layers, composes
// their pictures into one bitmap the size of the window, scrolls over content larger than
// the window, draws its own translucent scroll bars over the picture, and offers
// drag-to-pan, wheel scrolling and a 25 ms tick for hover effects. The composer's editing
// canvas, the info control, the print preview and the main program's translucent window
// derive from it.
//
//   canvas->AddLayer(0, 0, 3000, 2000, picture_scene, true, false);  // renders the view only
//   canvas->AddLayer(10, 10, 200, 30, label_scene, false, true);      // fixed: does not scroll
//
// Layers are records of the canvas; the scenes belong to the owner, made before the canvas
// and freed after it. ClearLayers and the canvas's destruction unlink every scene under
// its picture lock, so a render thread never reaches a freed layer.
//
// Everything here runs on the UI thread. Render threads only ask for a repaint, which marks
// the composition; the composition itself happens when the window paints, or, on a canvas
// that keeps the composite under its top layer, just before, so that only what it changed
// is painted.
//
// A canvas takes the focus (by Tab and by a click) and shows it with the focus frame over
// the picture; made before framework_startup it raises. Both as the own controls
// (qln_control.h).
#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_scene.h"
#include "framework/render/context/zef_hittest.h"

class QKeyEvent;
class QTimer;
class cRendererSurface;
class cBase;

// Hovered parts of the bars.
enum : uint8_t {
  PART_NONE = 0,
  PART_OUTSIDE = 1,  // the cursor is outside (only with hide bars outside)
  PART_UP = 2,
  PART_VERTICAL_THUMB = 3,
  PART_DOWN = 4,
  PART_LEFT = 5,
  PART_HORIZONTAL_THUMB = 6,
  PART_RIGHT = 7,
};

// Bar flags.
enum : uint8_t {
  BAR_HORIZONTAL = 1,
  BAR_VERTICAL = 2,
};

// Where one bar's thumb lies: along a window of length window over content of length
// content, scrolled by scroll, with bars of size bar_size and the margin of 5.
struct rScrollBarLayout {
  bool shown = false;     // the window is smaller than the content
  double track = 0;       // track length: window - 2 margins - 3 bar sizes
  double thumb = 0;       // thumb length: at least two thirds of the bar size
  double offset = 0;      // thumb position in track pixels
  double free_track = 0;  // track - thumb
  double ratio = 0;       // content pixels per track pixel, 0 without free track
};
rScrollBarLayout scroll_bar_layout(int32_t window, int32_t content, int32_t scroll, int32_t bar_size);

// What the editing canvases draw over their layers while a slow render runs: the frame of
// where the picture will lie and a grid inside it (14 lines across, 9 down), grey and thin,
// turned by angle degrees about (centre_x, centre_y); with a text, that text centred on
// (text_x, text_y) in the font. Nothing when the frame is 10 pixels or less either way.
struct rRenderPlaceholder {
  double x = 0, y = 0, width = 0, height = 0;
  double angle = 0, centre_x = 0, centre_y = 0;
  std::string text;
  double text_x = 0, text_y = 0;
  cBase* font = nullptr;
  // The running seconds since start, centred a little under the middle of a canvas of
  // width x height.
  void ShowSeconds(std::chrono::steady_clock::time_point start, int32_t width, int32_t height, cBase* text_font);
};
void paint_render_placeholder(cRendererSurface& painter, const rRenderPlaceholder& placeholder);
// "Rendering: 1.250 sec."
std::string render_placeholder_text(double seconds);
// The zoom tool's rectangle: dashed, inverting what lies under it.
void paint_zoom_band(cRendererSurface& painter, double x1, double y1, double x2, double y2, double dash, double gap);
// The one-pixel black frame round a canvas of width x height.
void paint_canvas_frame(cRendererSurface& painter, int32_t width, int32_t height);

class TQLNCompositeCustomControl : public QWidget, public cSceneView {
public:
  static constexpr int32_t cnBarMargin = 5;
  static constexpr int32_t cnTickMs = 25;

  explicit TQLNCompositeCustomControl(QWidget* parent = nullptr);
  // Unlinks every scene; never frees one.
  ~TQLNCompositeCustomControl() override;

  // ---- layers ----
  // Appends a layer (on top) for the scene and asks it for a picture; null without a scene.
  rCompositeLayer* AddLayer(int32_t x, int32_t y, int32_t width, int32_t height, TRenderingScene* scene,
                            bool view_mode, bool fixed);
  // Resizes the scene's layer, or every layer for a null scene, and renews its view; the
  // scene renders again when forced or when the size or view changed. One repaint at the
  // end. True when a layer matched.
  bool SetLayerSize(TRenderingScene* scene, int32_t width, int32_t height, bool view_mode, bool force);
  // A view of the layer is rendered on a picture `margin` pixels wider than the window on
  // every side, and only what lies within the window is composed; the scene renders again.
  void SetLayerViewMargin(rCompositeLayer* layer, int32_t margin);
  int32_t GetLayerWidth(TRenderingScene* scene) const;
  int32_t GetLayerHeight(TRenderingScene* scene) const;
  // Removes every layer, unlinking the scenes; the content becomes 0 x 0, the scroll
  // position (0, 0) when asked. Marks the composition without a repaint.
  void ClearLayers(bool reset_scroll);
  // Every layer's scene renders again; one repaint.
  void InvalidateLayers();
  int32_t LayerCount() const { return int32_t(mLayers.size()); }
  rCompositeLayer* LayerAt(int32_t index) const;
  rCompositeLayer* FindByScene(const TRenderingScene* scene) const;

  // Repaints inside an update only mark the composition; EndUpdate repaints once when
  // anything was marked. A flag, not a counter.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return mUpdating; }

  // ---- scrolling ----
  int32_t GetScrollX() const { return mScrollX; }
  int32_t GetScrollY() const { return mScrollY; }
  // Stores the position unclamped (the next composition clamps it when clamping is on).
  void SetScroll(int32_t x, int32_t y);
  // Adds, clamped to 0 .. content less the window.
  void ScrollBy(int32_t dx, int32_t dy);
  // To the end of the layers as they stand, composed or not yet.
  void ScrollToBottom();
  // Starts a drag-to-pan from a point inside the window.
  void BeginPan(int32_t x, int32_t y);
  bool IsPanning() const { return mPanning; }

  // ---- settings ----
  void SetBackgroundColor(uint32_t color) { mBackgroundColor = color; }
  void SetScrollBarColor(uint32_t color) { mScrollBarColor = color; }
  void SetStopAtBusyLayer(bool on) { mStopAtBusyLayer = on; }
  // Layers in view mode without a render thread take their new view at the composition
  // after every scroll (a drag of the thumb, a pan, a held arrow), not only once the scroll
  // ends: for views cheap enough to render on every frame that must never show a gap.
  void SetViewsFollowScroll(bool on) { mViewsFollowScroll = on; }

  // Marks the composition and, outside an update, asks the platform to repaint. With the
  // composite under the top layer kept, the composition is made first (once, after the
  // events at hand) and the platform asked to repaint only what it changed.
  void Repaint();
  // Stores the view mode; in view mode the view becomes the layer's position less the
  // scroll position and the window's size, otherwise the rendered view is zeroed. True
  // when anything changed.
  bool UpdateLayerView(rCompositeLayer* layer, bool view_mode);
  // Ends an update begun by a size change: the content size again, the scroll position
  // clamped to the new window, the views of direct layers renewed.
  void UpdateSize(int32_t width, int32_t height);

  // ---- state ----
  int32_t ContentWidth() const { return mContentWidth; }
  int32_t ContentHeight() const { return mContentHeight; }
  uint8_t HoveredPart() const { return mHoveredPart; }
  // The part held down, as a hovered-part number; PART_NONE when none.
  uint8_t PressedPart() const;
  bool InForeground() const { return mInForeground; }
  // The last composition met a busy layer.
  bool LayerBusy() const { return mLayerBusy; }
  bool NeedsComposition() const { return mNeedsComposition; }
  cBitmap* ComposeBitmap() const { return mComposeBitmap.get(); }
  const rScrollBarLayout& VerticalBar() const { return mVertical; }
  const rScrollBarLayout& HorizontalBar() const { return mHorizontal; }
  bool HasTimer() const;

  // The composition of a paint, without showing it: the layers, then the overlay.
  void Compose();
  // Keeps the composite of the backdrop and of every layer under the top one between paints:
  // while their pictures, the scroll position, the window and what DrawOverlay draws stay as
  // they were, and the top layer's scene keeps its drawn box, a paint composes again only
  // the part of the window the top layer drew in before and draws in now. The pixels are
  // those of a whole composition. Off unless asked.
  void SetKeepUnderTop(bool on);
  // The next composition is made whole.
  void ForgetUnderTop();
  // Whether the last composition was made in part, and the box it composed then.
  bool LastComposedInPart() const { return mComposedInPart; }
  const rPixelBox& LastComposedBox() const { return mComposedBox; }

  // ---- mouse and ticks, as the window's events call them; results 0 mean the bars took
  // the mouse ----
  int32_t MouseDown(int32_t x, int32_t y);
  int32_t MouseMove(int32_t x, int32_t y);
  int32_t MouseUp(int32_t x, int32_t y);
  // The press or pan ends: on release, and whenever the grab of the press is lost.
  int32_t EndCapture();
  // delta in pixels (120 a notch); modifiers: Shift, Alt or Ctrl held. True when handled.
  bool MouseWheel(int32_t delta, bool modifiers);
  // One tick of the 25 ms timer.
  void TimerTick();

  // cSceneView
  int32_t SceneViewWidth() const override { return width(); }
  int32_t SceneViewHeight() const override { return height(); }
  void SceneRepaint() override { Repaint(); }
  QObject* SceneViewObject() override { return this; }
  void SceneGone(TRenderingScene* scene) override;

  // ---- what subclasses add ----
  // Records the foreground, repeats a held arrow, tracks the hovered part.
  virtual void HoverTick(int32_t x, int32_t y, bool& handled);
  virtual void Tick(bool& handled);
  virtual void HiddenTick(bool& handled);
  // Draws over the composed layers: the scroll bars.
  virtual void DrawOverlay(int32_t width, int32_t height);
  // The composition a repaint asked for, made before the paint (see Repaint); the window is
  // then asked to repaint what it changed.
  virtual void ComposeAhead();
  // For a composition in part: false when what DrawOverlay adds to the scroll bars may
  // differ from the last paint's (a placeholder, a rubber band); else key names its state
  // and edge is how far into the window from its border it draws.
  virtual bool OverlayUnchanged(uint32_t& key, int32_t& edge) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  // The drawing context of the overlay: attached to the composed picture while
  // DrawOverlay runs (a subclass draws its own overlay with it).
  cRendererSurface* Renderer() { return mRenderer.get(); }
  // The views of layers without a render thread, renewed: their scenes render again
  // where the view changed.
  void RenewDirectViews();
  // The scrolling keys of a control that shows a long text or a row of pages (the canvas
  // keeps keys of its own): Up and Down one scroll step, Page Up and Page Down, Space and
  // Shift+Space a view less one step, Home and End (with Ctrl too) to the ends, Left and
  // Right one step across. A control that scrolls only across (its content no taller than
  // its view) takes the up-and-down keys across. True when the key was one of them; the
  // text is never laid out again for it.
  bool ScrollKey(const QKeyEvent* event);
  // The looks of the editing canvases (the composer's and the designer's): a grey
  // surround, dark bars with a light shadow, no bars over what lies outside the picture,
  // composition stopping at the first busy layer.
  void UseEditingCanvasLooks();

  uint8_t mBarFlags = BAR_HORIZONTAL | BAR_VERTICAL;
  uint32_t mBackgroundColor = 0xFFFFFFFFu;
  uint32_t mScrollBarColor = 0xFFC0C0C0u;
  uint32_t mShadowColor = 0xFF808080u;
  int32_t mBarSize = 20;
  int32_t mScrollStep = 20;
  bool mClampScrolling = true;
  bool mHideBarsOutside = false;
  bool mInvertedBars = false;
  bool mBarShadow = false;
  bool mStopAtBusyLayer = true;

private:
  friend void draw_scroll_bars(cRendererSurface& painter, TQLNCompositeCustomControl& canvas, int32_t width,
                               int32_t height);

  void MarkComposition() { mNeedsComposition = true; }
  // Content less the window on each axis, at least 0.
  int32_t MaxScrollX() const;
  int32_t MaxScrollY() const;
  void ClampScroll(int32_t window_width, int32_t window_height);
  void EnsureTimer();
  void ComposeLayers();
  // RenewDirectViews inside a composition: the repaints the scenes ask for are this one.
  void FollowScroll();
  void DrawOverlayGuarded();

  // What a composition in part needs unchanged since the whole one.
  struct rComposeKey {
    int32_t width = 0, height = 0, scroll_x = 0, scroll_y = 0, content_width = 0, content_height = 0;
    uint32_t background = 0, bar_color = 0, shadow_color = 0, overlay = 0;
    int32_t bar_size = 0, edge = 0;
    uint8_t bar_flags = 0, hovered = 0, pressed = 0;
    bool inverted = false, bar_shadow = false;
    bool operator==(const rComposeKey&) const = default;
  };
  // Where a layer's picture was composed from, and which picture it was.
  struct rLayerStamp {
    const TRenderingScene* scene = nullptr;
    const cBitmap* bitmap = nullptr;
    uint64_t serial = 0;
    int32_t width = 0, height = 0;
    int32_t scroll_x = 0, scroll_y = 0, layer_x = 0, layer_y = 0;
    bool operator==(const rLayerStamp&) const = default;
  };
  // The arguments bitmap_compose takes for the layer's picture.
  rLayerStamp Stamp(const rCompositeLayer& layer, cBitmap* bitmap) const;
  // The window's pixels the top layer's picture changes when composed; false when its scene
  // does not know them.
  bool TopBox(const rCompositeLayer& layer, cBitmap* bitmap, rPixelBox& box) const;
  bool ComposeKey(rComposeKey& key) const;
  // The box reaches what the scroll bars or DrawOverlay's edge may draw in.
  bool OverlayReaches(const rPixelBox& box) const;
  bool ComposeTopOnly();

  bool mViewsFollowScroll = false;
  bool mKeepUnderTop = false;
  bool mComposePosted = false;  // a ComposeAhead is queued
  bool mUnderValid = false;
  bool mComposedInPart = false;
  tPlatformBitmap mUnderBitmap;  // the backdrop and the layers under the top one
  std::vector<rLayerStamp> mUnderStamps;
  rComposeKey mUnderKey;
  rPixelBox mTopBox;  // what the top layer changed in the last composition
  rPixelBox mComposedBox;

  cSurfaceTBitmap mSurface;
  std::unique_ptr<cRendererSurface> mRenderer;
  std::vector<std::unique_ptr<rCompositeLayer>> mLayers;
  tPlatformBitmap mComposeBitmap;
  bool mNeedsComposition = true;
  bool mUpdating = false;
  bool mRepaintMarked = false;
  int32_t mScrollX = 0, mScrollY = 0;
  int32_t mContentWidth = 0, mContentHeight = 0;
  uint8_t mHoveredPart = PART_NONE;
  QTimer* mTimer = nullptr;  // a child of the canvas
  // The parts: left, right, horizontal thumb, up, down, vertical thumb.
  cHitTest mLeft, mRight, mHorizontalThumb, mUp, mDown, mVerticalThumb;
  cHitTest* mPressed = nullptr;
  // A scroll button (circle and arrow) as last drawn: its look, the pixels it was drawn on
  // and what it made of them. Drawn again with the same look on the same pixels it gives
  // the same pixels and the same hit recording, so those are copied instead (draw_scroll_bars).
  struct rKeptButton {
    bool valid = false;
    std::vector<double> look;
    rPixelBox box;
    std::vector<uint8_t> under, drawn;
  };
  rKeptButton mKeptButtons[4];  // up, down, left, right
  double mVerticalThumbStart = 0, mHorizontalThumbStart = 0;
  rScrollBarLayout mVertical, mHorizontal;
  bool mPanning = false;
  bool mCaptured = false;
  int32_t mPanStartX = 0, mPanStartY = 0;
  int32_t mPanScrollX = 0, mPanScrollY = 0;
  bool mInForeground = false;
  bool mLayerBusy = false;
};

// Draws the canvas's scroll bars with painter, attached to a picture of the window's size,
// and records their parts' hits. With the canvas's own drawing context (DrawOverlay) an
// unchanged button on unchanged pixels is copied from its last drawing; any other context
// draws every part.
void draw_scroll_bars(cRendererSurface& painter, TQLNCompositeCustomControl& canvas, int32_t width, int32_t height);
