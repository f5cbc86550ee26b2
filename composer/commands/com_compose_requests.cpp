/*
 * Serves a composer request in one of two ways: with now false it only hands bits and the delay to
 * QueueUpdate; with now true it calls the window's steps itself, in a fixed order, and the delay
 * has no effect. Pictures are prepared before the refresh or refit that follows them. Where a step
 * may already have rendered the sampling surface, gSamplingRenders is compared before and after,
 * so that render is not repeated.
 */
#include "composer/commands/com_compose_requests.h"

#include "composer/canvas/com_deferred_update.h"
#include "composer/scenes/com_capture_scene.h"

namespace {

constexpr uint8_t cnRequestRefresh = 0x02;

// Only the low byte of extra survives, since QueueUpdate takes eight bits: 0x02 with 0x80 gives
// 0x82, while 0x100 adds nothing.
uint8_t bits_with(uint8_t bits, uint32_t extra) { return uint8_t(bits | (extra & 0xFF)); }

}  // namespace

void request_refit(iRenderRequests& window, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(cnUpdateRefit, delay_ms);
  window.RefitView();
  window.BringResizeToFront();
}

void request_watermark_refit(iRenderRequests& window, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(cnUpdateWatermark | cnUpdateRefit, delay_ms);
  window.PrepareWatermarkImage();
  request_refit(window, true, delay_ms);
}

void request_relayout(iRenderRequests& window, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(cnUpdateRebuild | cnRequestRefresh, delay_ms);
  window.RebuildScene();
  window.InvalidateScene();
  window.MarkCanvasModified();
}

void request_magnifier_resample(iRenderRequests& window, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(cnUpdateMagnifier | cnRequestRefresh, delay_ms);
  window.DropMagnifierSample();
  // A rebuild that rendered the sampling surface already needs no second render.
  const int32_t renders = gSamplingRenders.load();
  window.RebuildScene();
  if (window.SelectedIsImage() && renders == gSamplingRenders.load()) window.RefreshSamplingSurface();
  window.InvalidateScene();
  window.MarkCanvasModified();
}

void request_fixed_scene_size(iRenderRequests& window, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(cnUpdateResize | cnRequestRefresh, delay_ms);
  window.ResizeToFixedSize();
  window.InvalidateScene();
  window.MarkCanvasModified();
}

// Queued, the whole low byte of extra is passed on; done now, only cnRequestResample in it has an
// effect.
void request_render(iRenderRequests& window, uint32_t extra, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(bits_with(cnRequestRefresh, extra), delay_ms);
  window.RefreshScene();
  if (extra & cnRequestResample) window.RefreshSamplingSurface();
  window.InvalidateScene();
}

void request_background_render(iRenderRequests& window, uint32_t extra, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(bits_with(cnUpdateBackground | cnRequestRefresh, extra), delay_ms);
  // Read before the picture is prepared, so a sampling render during either of the next two steps
  // counts: 7 here and 8 afterwards skips the one below.
  const int32_t renders = gSamplingRenders.load();
  window.PrepareBackgroundImage();
  window.RefreshScene();
  if ((extra & cnRequestResample) && renders == gSamplingRenders.load()) window.RefreshSamplingSurface();
  window.InvalidateScene();
}

void request_watermark_render(iRenderRequests& window, bool now, int32_t delay_ms) {
  if (!now) return window.QueueUpdate(cnUpdateWatermark | cnRequestRefresh, delay_ms);
  window.PrepareWatermarkImage();
  window.RefreshScene();
  window.InvalidateScene();
}

// Calling the background, watermark and relayout requests in turn would refresh twice and
// invalidate three times; here each happens once. There is no queued form, and the sampling
// surface is not asked for.
void refresh_all(iRenderRequests& window) {
  window.PrepareBackgroundImage();
  window.PrepareWatermarkImage();
  window.RefreshScene();
  window.RebuildScene();
  window.InvalidateScene();
  window.MarkCanvasModified();
}
