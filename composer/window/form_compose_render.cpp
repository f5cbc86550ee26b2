// TFormCompose: the render requests, the background and watermark preparations, and the
// output view ("Out", entering it, and leaving it by a refresh).
#include <memory>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/commands/com_background_prep.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_requests.h"
#include "composer/options/com_scene_option_windows.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_wait.h"

// What the request routines act on: this window, its canvas and composition scene.
class cComposeRenderTarget : public iRenderRequests {
public:
  explicit cComposeRenderTarget(TFormCompose& window) : mWindow(window) {}

  void QueueUpdate(uint8_t bits, int32_t delay_ms) override {
    if (mWindow.mCanvas) mWindow.mCanvas->RequestUpdate(bits, delay_ms);
  }
  void RefitView() override { mWindow.ZoomOutClick(false); }
  void BringResizeToFront() override {
    if (!mWindow.mOptionWindows) return;
    if (TOptionWindow* resize = mWindow.mOptionWindows->Window(OPTION_RESIZE)) resize->raise();
  }
  void RebuildScene() override {
    if (mWindow.mCanvas) mWindow.mCanvas->RebuildScene();
  }
  void ResizeToFixedSize() override {
    if (!mWindow.mCanvas || !gCapture || !gCaptureCommons || !gCaptureCommons->composition) return;
    const rComposition& s = *gCaptureCommons->composition;
    int32_t dx = 0, dy = 0;
    {
      std::lock_guard hold(gCaptureLock);
      dx = s.ss_width - gCapture->scene_dx;
      dy = s.ss_height - gCapture->scene_dy;
    }
    mWindow.mCanvas->ResizeScene(dx, false, dy, false);
  }
  void DropMagnifierSample() override { canvas_drop_magnifier_sample(mWindow.mCanvas); }
  bool SelectedIsImage() override {
    return mWindow.mCanvas && mWindow.mCanvas->Selected() && mWindow.mCanvas->Selected()->kind == CAP_IMAGE;
  }
  void RefreshSamplingSurface() override {
    if (mWindow.mCaptureScene) mWindow.mCaptureScene->RefreshSamplingSurface(true, true);
  }
  void InvalidateScene() override { mWindow.InvalidateScene(); }
  void MarkCanvasModified() override {
    if (mWindow.mCanvas) mWindow.mCanvas->SetModified(true);
  }
  void RefreshScene() override { mWindow.RefreshScene(); }
  void PrepareBackgroundImage() override { mWindow.PrepareBackgroundImage(); }
  void PrepareWatermarkImage() override { mWindow.PrepareWatermarkImage(); }

private:
  TFormCompose& mWindow;
};

// ---- the requests ----

void TFormCompose::RequestRefit(bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_refit(target, now, delay_ms);
}

void TFormCompose::RequestWatermarkRefit(bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_watermark_refit(target, now, delay_ms);
}

void TFormCompose::RequestRelayout(bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_relayout(target, now, delay_ms);
}

void TFormCompose::RequestMagnifierResample(bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_magnifier_resample(target, now, delay_ms);
}

void TFormCompose::RequestFixedSceneSize(bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_fixed_scene_size(target, now, delay_ms);
}

void TFormCompose::RequestRender(uint32_t extra, bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_render(target, extra, now, delay_ms);
}

void TFormCompose::RequestBackgroundRender(uint32_t extra, bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_background_render(target, extra, now, delay_ms);
}

// The composition scene's own request after a rebuild left the picture pending.
void TFormCompose::RequestBackgroundRender(int32_t extra, int32_t delay_ms) {
  RequestBackgroundRender(uint32_t(extra), false, delay_ms);
}

void TFormCompose::RequestWatermarkRender(bool now, int32_t delay_ms) {
  cComposeRenderTarget target(*this);
  request_watermark_render(target, now, delay_ms);
}

void TFormCompose::RequestWatermarkRender(int32_t delay_ms) { RequestWatermarkRender(false, delay_ms); }

void TFormCompose::InvalidateScene() {
  if (mCaptureScene) mCaptureScene->Invalidate(true, 0, 0);
}

void TFormCompose::RefreshAll() {
  cComposeRenderTarget target(*this);
  refresh_all(target);
}

// The served refit (0x01): "Out" without a sender, the resize window to the front.
void TFormCompose::ZoomOut() { RequestRefit(true, 0); }

// ---- the preparations ----

namespace {

rPrepareCalls window_prepare_calls(QWidget* owner) {
  return {.wait = [owner](std::string_view text) -> std::shared_ptr<void> {
    return std::shared_ptr<TFormWait>(wait_window_show(text, owner));
  }};
}

}  // namespace

void TFormCompose::PrepareBackgroundImage() {
  mPreparedBackground = int32_t(prepare_background_image(window_prepare_calls(this)));
}

void TFormCompose::PrepareWatermarkImage() {
  mPreparedWatermark = int32_t(prepare_watermark_image(window_prepare_calls(this)));
}

// ---- the output view ----

void TFormCompose::SetOutputView(bool on) {
  const bool left = mOutputView && !on;
  mOutputView = on;
  // Whatever left the output view (a new layout, a refresh), the window shows the
  // composition again: its tab, its fit and its mode.
  if (left) ShowComposition();
}
bool TFormCompose::IsOutputView() { return mOutputView; }

void TFormCompose::EnterOutputView() {
  if (mOutputView) return;
  mOutputView = true;
  mSavedAutoFit = gCaptureCommons && gCaptureCommons->auto_fit;
  mSavedMode = mCanvas ? uint8_t(mCanvas->Mode()) : uint8_t(CM_EDIT);
  UpdateToolbarForPreview();
  ShowOutputTab(false);
  ZoomActualSize();
  if (canvas_clear_selection(mCanvas, this) && mEditScene && mCanvas)
    mEditScene->Invalidate(true, mCanvas->ViewWidth(), mCanvas->ViewHeight());
}

void TFormCompose::RefreshScene() {
  // The output image goes in either view; the canvas tells this window it left, which
  // shows the composition again when it was in the output view.
  if (mCanvas)
    mCanvas->LeaveOutputView();
  else
    SetOutputView(false);
}

void TFormCompose::ShowComposition() {
  ShowCompositionTab(false);
  bool fits = true;
  if (mCanvas && gCapture && !IsCompositionEmpty()) {
    std::lock_guard hold(gCaptureLock);
    fits = mCanvas->width() >= gCapture->scene_dx && mCanvas->height() >= gCapture->scene_dy;
  }
  if (fits)
    ZoomActualSize();
  else
    ZoomFit();
  // After the zoom, which writes auto_fit itself (1:1 clears it): the setting in force
  // before the output view is what the user chose.
  if (gCaptureCommons) gCaptureCommons->auto_fit = mSavedAutoFit;
  SyncZoomButtons();
  UpdateHint();
  if (mCanvas) mCanvas->SetMode(mSavedMode);
}

void TFormCompose::ZoomOutClick(bool sender) {
  if (!mCanvas || !mCaptureScene) return;
  if (sender || !mOutputView) {
    if (mOutputView && mCaptureScene->OutputImage()) {
      RefreshScene();
    } else {
      if (background_needs_preparing()) PrepareBackgroundImage();
      if (mCaptureScene->RenderOutput(true, false)) EnterOutputView();
    }
  } else {
    // The output changed while shown: rendered again, refitted only when its size did.
    if (background_needs_preparing()) PrepareBackgroundImage();
    const cBitmap* before = mCaptureScene->OutputImage();
    const int32_t old_w = before ? before->Width() : -1, old_h = before ? before->Height() : -1;
    mCaptureScene->DropOutputImage();
    if (mCaptureScene->RenderOutput(true, false)) {
      const cBitmap* after = mCaptureScene->OutputImage();
      if (after && after->Width() == old_w && after->Height() == old_h)
        InvalidateScene();
      else
        ZoomActualSize();
    } else {
      RefreshScene();
    }
  }
  mCanvas->setFocus();
}
