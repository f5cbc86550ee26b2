#include "composer/window/com_background_prep.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "composer/scenes/com_scene_frame.h"
#include "composer/window/com_compose_captures.h"
#include "composer/window/com_image_layout.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/system/zef_platform_file_flow.h"

namespace {

// Tiles narrower or lower than this are first repeated into a block of at least this size,
// so that a tiny source costs a few hundred draws, not one per tile.
constexpr int32_t cnTileBlockSide = 256;

// How many tiles of size side one block holds along an axis: 1 for a tile of the block
// side or more; else enough to reach it, even for TILE_REFLECT so that the mirroring
// pattern carries on from block to block.
int32_t tiles_per_block(int32_t side, bool reflect) {
  if (side >= cnTileBlockSide) return 1;
  int32_t k = (cnTileBlockSide + side - 1) / side;
  if (reflect && k % 2 == 1) ++k;
  return k;
}

// The block of kx x ky tiles cut from the framed tile (its inner dx x dy), mirrored as
// TILE_REFLECT's grid mirrors them. The framed tile is pre-multiplied 32-bit, so pixels are
// copied as they are.
tCapBitmap tile_block(cBitmap& framed, int32_t dx, int32_t dy, int32_t kx, int32_t ky, bool reflect) {
  tCapBitmap block = scene_bitmap(dx * kx, dy * ky);
  if (!block) return nullptr;
  for (int32_t y = 0; y < dy * ky; ++y) {
    const int32_t row = y / dy, in_y = y % dy;
    const int32_t sy = 2 + (reflect && row % 2 == 1 ? dy - 1 - in_y : in_y);
    const auto* from = reinterpret_cast<const uint32_t*>(framed.ScanLine(sy));
    auto* to = reinterpret_cast<uint32_t*>(block->ScanLine(y));
    for (int32_t column = 0; column < kx; ++column) {
      uint32_t* cell = to + int64_t(column) * dx;
      if (reflect && column % 2 == 1) {
        for (int32_t x = 0; x < dx; ++x) cell[x] = from[2 + dx - 1 - x];
      } else {
        std::memcpy(cell, from + 2, size_t(dx) * 4);
      }
    }
  }
  return block;
}

// TILE and TILE_REFLECT: the grid of the tile from (-off_x, -off_y), drawn in blocks. A
// block of one tile along an axis is mirrored there by its place, by drawing it backwards.
void draw_tiles(cRendererSurface& rs, cBitmap& framed, const rBackgroundTile& tile, bool reflect, int32_t width,
                int32_t height) {
  const int32_t kx = tiles_per_block(tile.dx, reflect), ky = tiles_per_block(tile.dy, reflect);
  tCapBitmap block;
  cBitmap* picture = &framed;
  int32_t sx = 2, sy = 2;
  if (kx > 1 || ky > 1) {
    block = tile_block(framed, tile.dx, tile.dy, kx, ky, reflect);
    if (!block) return;
    picture = block.get();
    sx = sy = 0;
  }
  const rBackgroundTile unit{true, tile.dx * kx, tile.dy * ky, tile.off_x, tile.off_y};
  const rTileGrid grid = background_tile_grid(unit, width, height);
  for (int64_t row = 0; row < grid.rows; ++row) {
    const double y = grid.y0 + double(row) * unit.dy;
    const bool flip_y = reflect && ky == 1 && row % 2 == 1;
    for (int64_t column = 0; column < grid.columns; ++column) {
      const double x = grid.x0 + double(column) * unit.dx;
      const bool flip_x = reflect && kx == 1 && column % 2 == 1;
      // A destination that runs backwards mirrors the picture.
      rs.DrawBitmapPart(picture, sx, sy, unit.dx, unit.dy, flip_x ? x + unit.dx : x, flip_y ? y + unit.dy : y,
                        flip_x ? -unit.dx : unit.dx, flip_y ? -unit.dy : unit.dy, true, nullptr);
    }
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

  tCapBitmap image = scene_bitmap(scene_dx, scene_dy);
  if (!image) return nullptr;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  {
    cAttached drawing(surface, rs, image.get());
    if (!drawing) return nullptr;
    rs.Clear(0);
    if (c.bc_useclr && c.bc_ibonly) {
      rGradient* gradient = scene_background_fill(rs, c);
      rs.Rectangle(nullptr, 0, 0, scene_dx, scene_dy);
      if (gradient) gradient->Unset(rs);
      rs.RestorePen();
    }
    rs.SetImageFilter(1);
    if (c.bc_itruse) rs.SetAlpha(c.bc_imgtrn);
    if (placement_tiles(c.bc_imgapp)) {
      draw_tiles(rs, *framed, tile, c.bc_imgapp == IMG_TILE_REFLECT, scene_dx, scene_dy);
    } else {
      const rImageDraw d = background_single_draw(tile, c.bc_imgapp, scene_dx, scene_dy);
      rs.DrawBitmapPart(framed.get(), int32_t(d.source.x), int32_t(d.source.y), int32_t(d.source.dx),
                        int32_t(d.source.dy), d.x, d.y, d.dx, d.dy, true, nullptr);
    }
    rs.SetAlpha(255);
  }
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
