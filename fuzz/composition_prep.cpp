// A composition block from a document or profile may hold anything (scale 0 or huge,
// offsets near the 32-bit limits, any placement, a scene beyond the bitmap limit): read
// with rComposition.Read, the background and watermark preparations run on small embedded
// sources (1 x 1 up to 5 x 3) and must end without a crash or hang, allocating nothing
// beyond the scene bitmap limit; a picture they keep matches what they were asked for.
// The scene size is the block's fixed size; sizes within the limit but above 4M pixels
// (and tiles or watermarks scaled past that) are brought down first, since each would only
// cost a large allocation per input.
// Seeds reach: cRendererSurface::PaintImage
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "composer/commands/com_background_prep.h"
#include "composer/commands/com_image_layout.h"
#include "framework/zef_base_startup.h"
#include "fuzz_records.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

constexpr int64_t cnQuickPixels = int64_t(1) << 22;

tCapBitmap small_source(int32_t width, int32_t height) {
  tCapBitmap b = scene_bitmap(width, height);
  if (!b) fault();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = b->ScanLine(y) + int64_t(x) * 4;
      p[0] = uint8_t(40 * x), p[1] = uint8_t(60 * y), p[2] = 200, p[3] = uint8_t(x + y == 0 ? 128 : 255);
    }
  return b;
}

void start_once() {
  static const bool started = [] {
    framework_startup();
    capture_commons_unit_start();
    composer_model_start();
    std::lock_guard hold(gCaptureLock);
    gCapture->AppendEntry()->kind = CAP_SHAPE;
    return true;
  }();
  (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start_once();
  if (size < 1) return 0;
  rCaptureCommons& commons = *gCaptureCommons;
  // The first byte picks the sources' sizes; the rest is the document.
  const int32_t sw = 1 + data[0] % 5, sh = 1 + (data[0] / 5) % 3;
  commons.composition = zef_fuzz::record_from<rComposition>(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  rComposition& c = *commons.composition;
  c.bc_useimg = c.wm_imguse = true;
  c.wm_embedded = true;
  // The names may name any file: none is read here.
  c.bc_imgfnm.clear();
  c.wm_imgfnm.clear();

  int32_t width = c.ss_width, height = c.ss_height;
  if (bitmap_allowed(width, height) && int64_t(width) * height > cnQuickPixels) width = height = 2048;
  const rBackgroundTile tile = background_tile({.src_dx = sw, .src_dy = sh, .mode = c.bc_imgapp, .iscuse = c.bc_iscuse,
                                                .iscale = double(c.bc_iscale), .iofuse = c.bc_iofuse,
                                                .ioffsx = c.bc_ioffsx, .ioffsy = c.bc_ioffsy},
                                               cnPreparedMaxSide);
  if (tile.valid && int64_t(tile.dx) * tile.dy > cnQuickPixels) c.bc_iscuse = false;
  const rImageSize mark = watermark_size(sw, sh, c.wm_iscuse, double(c.wm_iscale), cnPreparedMaxSide);
  if (int64_t(mark.dx) * mark.dy > cnQuickPixels) c.wm_iscuse = false;

  {
    std::lock_guard hold(gCaptureLock);
    gCapture->scene_dx = width;
    gCapture->scene_dy = height;
  }
  commons.ReleaseImages();
  commons.bg_width = commons.bg_height = -1;
  commons.embedded_background = nullptr;
  commons.embedded_background.reset(small_source(sw, sh).release());
  commons.wm_image.reset(small_source(sh, sw).release());

  const rPrepareCalls calls{.data_folder = "/nonexistent/"};
  const ePrepared background = prepare_background_image(calls);
  if (background == ePrepared::made) {
    const cBitmap* shown = commons.bg_image2 ? commons.bg_image2.get() : commons.bg_image.get();
    if (!shown || commons.bg_width != width || commons.bg_height != height) fault();
    if (commons.bg_image2 && (shown->Width() != width + 4 || shown->Height() != height + 4)) fault();
  } else if (background == ePrepared::unchanged || commons.HasBackgroundImage()) {
    fault();
  }
  const ePrepared watermark = prepare_watermark_image(calls);
  if (watermark == ePrepared::made) {
    if (commons.wm_width < 1 || commons.wm_height < 1 || !commons.wm_image) fault();
    if (commons.wm_image2 && commons.wm_image2->Width() != commons.wm_width + 4) fault();
  } else if (watermark == ePrepared::unchanged) {
    fault();
  }
  // A second run with the same key makes nothing.
  if (background == ePrepared::made && prepare_background_image(calls) != ePrepared::unchanged) fault();
  if (watermark == ePrepared::made && prepare_watermark_image(calls) != ePrepared::unchanged) fault();
  commons.ReleaseImages();
  return 0;
}
