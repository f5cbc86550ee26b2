/*
 * Paints the canvas backdrop and keeps two bitmaps of the composition: the last output image, and
 * a sampling surface with the background and image entries but no annotations. Refreshing decides
 * whether the sampling surface is dropped, kept or redrawn; drawing goes through the first surface
 * and renderer pair, and magnifier samples are then cropped from the result. The third pair is
 * lent to object drawings. The bitmaps are shared between threads under gCaptureLock, which
 * several methods take only when asked, so a caller that passes false must already hold it.
 */
#include "composer/scenes/com_capture_scene.h"

#include <algorithm>
#include <cmath>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_virtual_keys.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_placement.h"
#include "composer/scenes/com_scene_frame.h"
#include "controls/dialogs/qln_form_wait.h"
#include "framework/render/context/zef_hittest.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"

std::atomic<int32_t> gSamplingRenders{0};

namespace {

bool is_magnifier(const rCapEntry& entry) { return entry.kind == CAP_MAGN || entry.kind == CAP_TOOL_MAGNIF; }

// The 64-bit parameters keep the product of two large 32-bit sides from overflowing before it is
// compared with the limit.
bool scene_size_allowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= cnSceneBitmapPixelLimit;
}

// The image object on the sampling surface: its shadow, then the picture, through the
// placement already applied.
void sampling_draw_image(cRendererSurface& rs, rCapEntry& e) {
  capture_draw_image_shadow(rs, e);
  capture_draw_picture(rs, e, e.offs_x, e.offs_y, e.dims_dx, e.dims_dy, false);
}

}  // namespace

// The thread calls the virtual Render, so it has to end while this derived object still exists.
TCheckerScene::~TCheckerScene() { EndThread(); }

void TCheckerScene::Render(int32_t width, int32_t height) {
  if (Renderer()) paint_canvas_pattern(*Renderer(), width, height, CANVAS_PATTERN_CONFIGURED);
}

TCaptureScene::TCaptureScene(cSceneView* control, QWidget* composer)
    : mKeyNames(&virtual_keys()), mControl(control), mComposer(composer) {
  mFont = std::make_unique<cFontWinTT>();
  mFont->Select("Tahoma", TEXT_BOLD, 30);
  for (int i = 0; i < 3; ++i) {
    mSurfaces[i] = std::make_unique<cSurfaceBitmap>();
    mRenderers[i] = std::make_unique<cRendererSurface>();
  }
  // The canvas shows no stale picture while a newer one is queued or drawn.
  SetWaitLatest(true);
}

TCaptureScene::~TCaptureScene() {
  // The render thread reads the members below: stop it before they go.
  EndThread();
  for (int i = 0; i < 3; ++i) {
    mRenderers[i].reset();
    mSurfaces[i].reset();
  }
}

// The result only borrows its pointers, so it must not outlive this scene or the current
// composition.
rObjectDrawing TCaptureScene::ObjectDrawing(cRendererSurface& rs, bool canvas, double zoom) {
  return {.rs = &rs,
          .canvas = canvas,
          .zoom = zoom,
          .scene = gCaptureCommons ? gCaptureCommons->composition.get() : nullptr,
          .font = mFont.get(),
          .pair_surface = mSurfaces[2].get(),
          .pair_renderer = mRenderers[2].get(),
          .place_filter = canvas ? uint8_t(IMAGE_FILTER_BICUBIC) : uint8_t(0xFF),
          .samples = this};
}

void TCaptureScene::SetOutputImage(cBitmap* output) {
  std::lock_guard hold(gCaptureLock);
  mOutput.reset(output);
}

cBitmap* TCaptureScene::OutputBitmap() {
  std::lock_guard hold(gCaptureLock);
  if (!mOutput || !mOutput->IsOpened()) return nullptr;
  // Demultiply rewrites pixels in place, so it works on a clone and the stored output stays
  // premultiplied.
  tCapBitmap copy(mOutput->Clone(0, 0, bm_auto, 0, 0, 0, 0));
  if (!copy || !copy->IsOpened()) return nullptr;
  cSurfaceBitmap surface;
  if (!surface.Bind(copy.get(), true)) return nullptr;
  surface.Demultiply();
  return copy.release();
}

cBitmap* TCaptureScene::CopySamplingArea(double x, double y, double width, double height) {
  if (!mSampling || !mSampling->IsOpened()) return nullptr;
  // This runs before the casts below, because converting NaN, infinity or a huge double to an
  // integer is undefined.
  for (double v : {x, y, width, height}) {
    if (!std::isfinite(v) || std::fabs(v) > cnPlacementLimit) return nullptr;
  }
  const double w = std::ceil(width), h = std::ceil(height);
  // A width of 0 rounds up to 0 and is refused, while 0.2 becomes one pixel. With x 10.7 and width
  // 20.2 the copy starts at column 10 and is 21 pixels wide.
  if (!(w >= 1) || !(h >= 1) || !scene_size_allowed(int64_t(w), int64_t(h))) return nullptr;
  return mSampling->Clone(int32_t(w), int32_t(h), bm_crop | bm_clear_transparent, int32_t(std::floor(x)),
                          int32_t(std::floor(y)), int32_t(w), int32_t(h));
}

void TCaptureScene::DropSamplingSurface() {
  std::lock_guard hold(gCaptureLock);
  mSampling.reset();
}

void TCaptureScene::RefreshSamplingSurface(bool take_lock, bool force) {
  std::unique_lock hold(gCaptureLock, std::defer_lock);
  if (take_lock) hold.lock();
  if (!gCapture) return;
  bool unlocked = false;
  // The search stops at the first unlocked magnifier; locked ones keep the sample they have and
  // need no surface.
  for (rCapEntry* e = gCapture->FirstEntry(); e && !unlocked; e = gCapture->NextEntry(e))
    unlocked = is_magnifier(*e) && !e->lock;
  if (!unlocked) {
    mSampling.reset();
    return;
  }
  // Dropping the bitmap makes the size test below fail, which leads a forced call into the full
  // render.
  if (force) mSampling.reset();
  if (mSampling && mSampling->Width() == gCapture->scene_dx && mSampling->Height() == gCapture->scene_dy) return;
  std::unique_ptr<TFormWait> wait = wait_window_show("    Rendering Sampling Surface ... ", mComposer);
  for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
    if (is_magnifier(*e) && !e->lock) e->img_sample.reset();
  }
  RenderSamplingSurface(false);
}

bool TCaptureScene::RenderSamplingSurface(bool take_lock) {
  std::unique_lock hold(gCaptureLock, std::defer_lock);
  if (take_lock) hold.lock();
  if (!gCapture) return false;
  const int32_t sdx = gCapture->scene_dx, sdy = gCapture->scene_dy;
  // A bitmap of the right size is reused and drawn over. When a new one is too large or cannot be
  // allocated, mSampling stays null and the method returns false further down.
  if (!mSampling || mSampling->Width() != sdx || mSampling->Height() != sdy) {
    mSampling.reset();
    if (scene_size_allowed(sdx, sdy)) {
      tCapBitmap made(new cBitmap(sdx, sdy, bmf_32BGRA));
      if (made->Allocate(sdx, sdy) && made->IsOpened()) {
        made->SetSerial(next_bitmap_serial());
        mSampling = std::move(made);
      }
    }
  }
  cSurfaceBitmap& surface = *mSurfaces[0];
  cRendererSurface& rs = *mRenderers[0];
  if (!mSampling || !surface.Bind(mSampling.get(), true) || !rs.Attach(&surface)) return false;
  const rComposition* c = gCaptureCommons ? gCaptureCommons->composition.get() : nullptr;
  const bool background = c && c->df_backgr && c->bc_useclr && !c->bc_ibonly;
  // An opaque colour over the whole scene sets every pixel: the clear under it is left out.
  const bool covered = background && !(c->bc_bckgrd && c->bc_bckgrd->used) && (c->df_bckclr >> 24) == 0xFF;
  if (!covered) rs.Clear(0);
  rs.SetFont(mFont.get());
  if (background) {
    rGradient* gradient = scene_background_fill(rs, *c);
    rs.Rectangle(nullptr, 0, 0, sdx, sdy);
    if (gradient) gradient->Unset(rs);
  }
  // This is the other half of the bc_ibonly choice: the fill waits until here, and is left out
  // when there is no entry or a background image is in use.
  if (c && gCapture->First() && c->df_backgr && !(c->bc_useimg && gCaptureCommons->HasBackgroundImage()) &&
      c->bc_useclr && c->bc_ibonly)
    scene_fill_inside(rs, *c, sdx, sdy);
  for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
    if (e->kind == CAP_IMAGE) {
      if (capture_place_entry(rs, *e, IMAGE_FILTER_KAISER)) sampling_draw_image(rs, *e);
    } else if (is_magnifier(*e) && !e->lock) {
      // The old sample came from earlier pixels; freeing it makes the magnifier take a new one
      // from this surface.
      e->img_sample.reset();
    }
    // Without the reset, the placement of one entry would carry over to the next.
    rs.ResetTransformations(false);
  }
  rs.Detach();
  ++gSamplingRenders;
  return true;
}
