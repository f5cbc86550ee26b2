#include "composer/commands/com_background_prep.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "composer/scenes/com_scene_frame.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_image_layout.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/system/zef_platform_file_flow.h"

namespace {

// A pre-multiplied BGRA pixel times alpha / 255, each channel rounded.
uint32_t scale_pixel(uint32_t v, int32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((((v >> shift) & 0xFF) * uint32_t(alpha) + 127) / 255) << shift;
  return out;
}

// The pre-multiplied pixel over the one beneath.
uint32_t blend_pixel(uint32_t top, uint32_t below) {
  const uint32_t keep = 255 - (top >> 24);
  if (keep == 0) return top;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= std::min<uint32_t>(255, ((top >> shift) & 0xFF) + (((below >> shift) & 0xFF) * keep + 127) / 255) << shift;
  return out;
}

// TILE and TILE_REFLECT: every pixel of the scene takes the framed tile's pixel at its
// place in the grid from (-off_x, -off_y), mirrored in every second column and row of
// TILE_REFLECT. The tiles lie on whole pixels at their own size, so the pixels are copied
// (scaled by the master alpha) rather than drawn one tile at a time: a tiny source costs
// no more than a large one. over: the picture holds a colour beneath, blended over.
void tile_pixels(cBitmap& image, cBitmap& framed, const rBackgroundTile& tile, bool reflect, int32_t alpha,
                 bool over) {
  const int32_t width = image.Width(), height = image.Height();
  std::vector<int32_t> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) {
    const int64_t p = int64_t(x) + tile.off_x;
    const int64_t t = p % tile.dx;
    columns[size_t(x)] = 2 + int32_t(reflect && (p / tile.dx) % 2 == 1 ? tile.dx - 1 - t : t);
  }
  std::vector<uint32_t> line(static_cast<size_t>(width));
  int32_t line_row = -1;
  // Without a colour beneath, a picture row is its tile row's line: the first picture row
  // made of each tile row is copied for the others (cached, where the gather is not).
  std::vector<int32_t> made_at(over ? 0 : static_cast<size_t>(framed.Height()), -1);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t p = int64_t(y) + tile.off_y;
    const int64_t t = p % tile.dy;
    const int32_t row = 2 + int32_t(reflect && (p / tile.dy) % 2 == 1 ? tile.dy - 1 - t : t);
    auto* to = reinterpret_cast<uint32_t*>(image.ScanLine(y));
    if (!over && made_at[size_t(row)] >= 0) {
      std::memcpy(to, image.ScanLine(made_at[size_t(row)]), size_t(width) * 4);
      continue;
    }
    if (row != line_row) {
      const auto* from = reinterpret_cast<const uint32_t*>(framed.ScanLine(row));
      for (int32_t x = 0; x < width; ++x) line[size_t(x)] = from[columns[size_t(x)]];
      if (alpha < 255)
        for (uint32_t& v : line) v = scale_pixel(v, alpha);
      line_row = row;
    }
    if (!over) {
      std::memcpy(to, line.data(), size_t(width) * 4);
      made_at[size_t(row)] = y;
      continue;
    }
    for (int32_t x = 0; x < width; ++x) to[x] = blend_pixel(line[size_t(x)], to[x]);
  }
}

// A PNG names its size in its first 24 bytes, and its codec bounds it only by what the
// file could inflate to: a source no tile or watermark could take is refused before it is
// decoded. (The JPEG and JNG codecs bound their pixels themselves.)
bool png_size_allowed(const std::string& path) {
  if (!file_name_extension_in(path, {".png"})) return true;
  std::unique_ptr<cFlow> flow = flow_open_by_name(path);
  uint8_t head[24];
  if (!flow || !flow->Read(head, int32_t(sizeof head))) return false;
  const int64_t width = get_be32(head + 16), height = get_be32(head + 20);
  return width <= cnPreparedMaxSide && height <= cnPreparedMaxSide && bitmap_allowed(width, height);
}

// The file's picture, or null.
tCapBitmap load_source(const std::string& path) {
  if (!png_size_allowed(path)) return nullptr;
  std::unique_ptr<cBitmap, rBitmapRelease> loaded = bitmap_load_file(path);
  if (!loaded || !loaded->IsOpened() || loaded->Width() < 1 || loaded->Height() < 1) return nullptr;
  return tCapBitmap(loaded.release());
}

std::string names_folder(const rPrepareCalls& calls) {
  return calls.data_folder.empty() ? data_folder() : calls.data_folder;
}

std::shared_ptr<void> show_wait(const rPrepareCalls& calls, std::string_view text) {
  return calls.wait ? calls.wait(text) : nullptr;
}

}  // namespace

std::string scene_image_path(std::string_view name, std::string_view folder) {
  if (name.empty()) return {};
  if (name.front() == '/') return std::string(name);
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool scene_image_file_usable(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

tCapBitmap background_image(const cBitmap& source, const rComposition& c, int32_t scene_dx, int32_t scene_dy) {
  if (!source.IsOpened() || !bitmap_allowed(scene_dx, scene_dy)) return nullptr;
  const rBackgroundTile tile = background_tile({.src_dx = source.Width(),
                                                .src_dy = source.Height(),
                                                .mode = c.bc_imgapp,
                                                .iscuse = c.bc_iscuse,
                                                .iscale = double(c.bc_iscale),
                                                .iofuse = c.bc_iofuse,
                                                .ioffsx = c.bc_ioffsx,
                                                .ioffsy = c.bc_ioffsy},
                                               cnPreparedMaxSide);
  if (!tile.valid) return nullptr;
  // The whole source at the tile's size, framed. (Drawing only the source's inner part when
  // scaling would cut two pixels off every edge of a picture that has no frame.)
  tCapBitmap framed, unused;
  if (!MakeFramedImage(&source, framed, unused, false, tile.dx, tile.dy, true) || !framed) return nullptr;

  // Tiles without a colour beneath write every pixel of every row: the picture is not
  // cleared first.
  const bool over = c.bc_useclr && c.bc_ibonly;
  tCapBitmap image = scene_bitmap(scene_dx, scene_dy,
                                  placement_tiles(c.bc_imgapp) && !over ? eScenePixels::unfilled
                                                                        : eScenePixels::transparent);
  if (!image) return nullptr;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  {
    cAttached drawing(surface, rs, image.get());
    if (!drawing) return nullptr;
    if (over) {
      rGradient* gradient = scene_background_fill(rs, c);
      rs.Rectangle(nullptr, 0, 0, scene_dx, scene_dy);
      if (gradient) gradient->Unset(rs);
      rs.RestorePen();
    }
    if (!placement_tiles(c.bc_imgapp)) {
      rs.SetImageFilter(1);
      if (c.bc_itruse) rs.SetAlpha(c.bc_imgtrn);
      const rImageDraw d = background_single_draw(tile, c.bc_imgapp, scene_dx, scene_dy);
      rs.DrawBitmapPart(framed.get(), int32_t(d.source.x), int32_t(d.source.y), int32_t(d.source.dx),
                        int32_t(d.source.dy), d.x, d.y, d.dx, d.dy, true, nullptr);
      rs.SetAlpha(255);
    }
  }
  if (placement_tiles(c.bc_imgapp))
    tile_pixels(*image, *framed, tile, c.bc_imgapp == IMG_TILE_REFLECT,
                c.bc_itruse ? std::clamp(c.bc_imgtrn, 0, 255) : 255, over);
  return image;
}

ePrepared prepare_background_image(const rPrepareCalls& calls) {
  if (!gCapture || !gCaptureCommons || !gCaptureCommons->composition) return ePrepared::unused;
  std::lock_guard hold(gCaptureLock);
  rCaptureCommons& commons = *gCaptureCommons;
  const rComposition& c = *commons.composition;
  if (!gCapture->FirstEntry() || !c.bc_useimg) return ePrepared::unused;
  const int32_t width = gCapture->scene_dx, height = gCapture->scene_dy;
  if (!commons.BackgroundKeyChanged(width, height)) return ePrepared::unchanged;
  commons.ReleaseBackgroundImages();
  commons.bg_width = commons.bg_height = -1;

  const cBitmap* embedded = commons.embedded_background.get();
  if (embedded && !embedded->IsOpened()) embedded = nullptr;
  std::string path;
  if (!embedded) {
    path = scene_image_path(c.bc_imgfnm, names_folder(calls));
    if (!scene_image_file_usable(path)) return ePrepared::no_source;
  }
  const std::shared_ptr<void> wait = show_wait(calls, " Generating Background Image ... ");
  try {
    tCapBitmap loaded;
    if (!embedded) loaded = load_source(path);
    const cBitmap* source = embedded ? embedded : loaded.get();
    if (!source) return ePrepared::failed;
    tCapBitmap image = background_image(*source, c, width, height);
    if (!image) return ePrepared::failed;
    commons.StoreBackgroundKey();
    commons.bg_width = width;
    commons.bg_height = height;
    tCapBitmap framed, reduced;
    MakeFramedImage(image.get(), framed, reduced, true, 0, 0, false);
    commons.bg_image2.reset(framed.release());
    commons.bg_image3.reset(reduced.release());
    // Without the framed copy the plain picture is drawn instead.
    if (!commons.bg_image2) commons.bg_image.reset(image.release());
    return ePrepared::made;
  } catch (const std::exception&) {
    commons.ReleaseBackgroundImages();
    commons.bg_width = commons.bg_height = -1;
    return ePrepared::failed;
  }
}

ePrepared prepare_watermark_image(const rPrepareCalls& calls) {
  if (!gCapture || !gCaptureCommons || !gCaptureCommons->composition) return ePrepared::unused;
  std::lock_guard hold(gCaptureLock);
  rCaptureCommons& commons = *gCaptureCommons;
  const rComposition& c = *commons.composition;
  if (!gCapture->FirstEntry() || !c.wm_imguse) return ePrepared::unused;
  if (!commons.WatermarkKeyChanged()) return ePrepared::unchanged;
  commons.ReleaseWatermarkImages();
  commons.wm_width = commons.wm_height = 0;

  const bool embedded = commons.wm_image && commons.wm_image->IsOpened() && c.wm_embedded;
  std::string path;
  if (!embedded) {
    path = scene_image_path(c.wm_imgfnm, names_folder(calls));
    if (!scene_image_file_usable(path)) return ePrepared::no_source;
  }
  const std::shared_ptr<void> wait = show_wait(calls, "  Loading Watermark Image ... ");
  try {
    if (!embedded) commons.wm_image.reset(load_source(path).release());
    if (!commons.wm_image) return ePrepared::failed;
    const rImageSize size = watermark_size(commons.wm_image->Width(), commons.wm_image->Height(), c.wm_iscuse,
                                           double(c.wm_iscale), cnPreparedMaxSide);
    if (size.dx < 1 || size.dy < 1) {
      commons.ReleaseWatermarkImages();
      return ePrepared::failed;
    }
    commons.wm_width = size.dx;
    commons.wm_height = size.dy;
    commons.StoreWatermarkKey();
    tCapBitmap framed, reduced;
    MakeFramedImage(commons.wm_image.get(), framed, reduced, false, size.dx, size.dy, false);
    commons.wm_image2.reset(framed.release());
    commons.wm_image3.reset(reduced.release());
    if (commons.wm_image2 && !c.wm_embedded) commons.wm_image.reset();
    return ePrepared::made;
  } catch (const std::exception&) {
    commons.ReleaseWatermarkImages();
    return ePrepared::failed;
  }
}

bool background_needs_preparing() {
  if (!gCapture || !gCaptureCommons || !gCaptureCommons->composition) return false;
  const rCaptureCommons& commons = *gCaptureCommons;
  const rComposition& c = *commons.composition;
  if (!c.df_backgr || !c.bc_useimg || !commons.HasBackgroundImage()) return false;
  std::lock_guard hold(gCaptureLock);
  return commons.bg_width != gCapture->scene_dx || commons.bg_height != gCapture->scene_dy;
}
