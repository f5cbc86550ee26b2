// The composer's render requests: what a changed scene setting or an object command asks
// to be brought up to date (the zoom, the layout, a magnifier's sample, the fixed scene
// size, the background and watermark pictures, the sampling surface), either at once or as
// bits for the canvas's deferred update, which serves a burst of them once after the quiet
// time.
//
//   request_render(window, 0, false, 100);          // bits 0x02, served after 100 ms
//   request_background_render(window, 0x80, true, 0);   // now: picture, refresh, resample
//
// Each routine ORs its bits (with extra where it takes one) into the canvas's request, or
// does its work now:
//
//   routine                      bits   now
//   request_refit                0x01   refit; the resize window to the front
//   request_watermark_refit      0x41   watermark picture, then as request_refit
//   request_relayout             0x06   rebuild, invalidate, modified
//   request_magnifier_resample   0x0A   drop the sample, rebuild, resample when the selected
//                                       entry is an IMAGE and no sampling render ran, ...
//   request_fixed_scene_size     0x12   resize to the fixed size, invalidate, modified
//   request_render               0x02|x refresh, resample with 0x80 in x, invalidate
//   request_background_render    0x22|x background picture, refresh, resample with 0x80
//                                       in x when no sampling render ran, invalidate
//   request_watermark_render     0x42   watermark picture, refresh, invalidate
//
// UI thread only; the routines take no lock (the preparations take their own).
#pragma once

#include <cstdint>

// What the requests act on: the composer window, its canvas and composition scene.
class iRenderRequests {
public:
  virtual ~iRenderRequests() = default;
  // ORs the bits into the canvas's request; the delay is the one its tick takes.
  virtual void QueueUpdate(uint8_t bits, int32_t delay_ms) = 0;
  // "Out" without a sender: the output view rendered and fitted again.
  virtual void RefitView() = 0;
  // The resize options window, when open, to the front.
  virtual void BringResizeToFront() = 0;
  virtual void RebuildScene() = 0;
  // The scene takes the fixed scene size of the settings.
  virtual void ResizeToFixedSize() = 0;
  virtual void DropMagnifierSample() = 0;
  virtual bool SelectedIsImage() = 0;
  // The sampling surface rendered again (lock taken, forced).
  virtual void RefreshSamplingSurface() = 0;
  // The composition scene renders again, forced.
  virtual void InvalidateScene() = 0;
  virtual void MarkCanvasModified() = 0;
  virtual void RefreshScene() = 0;
  virtual void PrepareBackgroundImage() = 0;
  virtual void PrepareWatermarkImage() = 0;
};

// The extra bit that asks for the sampling surface.
inline constexpr uint32_t cnRequestResample = 0x80;

void request_refit(iRenderRequests& window, bool now, int32_t delay_ms);
void request_watermark_refit(iRenderRequests& window, bool now, int32_t delay_ms);
void request_relayout(iRenderRequests& window, bool now, int32_t delay_ms);
void request_magnifier_resample(iRenderRequests& window, bool now, int32_t delay_ms);
void request_fixed_scene_size(iRenderRequests& window, bool now, int32_t delay_ms);
void request_render(iRenderRequests& window, uint32_t extra, bool now, int32_t delay_ms);
void request_background_render(iRenderRequests& window, uint32_t extra, bool now, int32_t delay_ms);
void request_watermark_render(iRenderRequests& window, bool now, int32_t delay_ms);
// After a profile is applied: both pictures, the refresh, the rebuild, invalidate and
// modified, all at once.
void refresh_all(iRenderRequests& window);
