/*
 * Turns picture sizes and document settings into the tiles, grids and rectangles the background
 * and watermark are drawn with; nothing is drawn or stored here. background_tile comes first: its
 * tile goes to background_tile_grid and background_tile_source for the repeating modes, or to
 * background_single_draw for the others. Settings that leave nothing to draw give an invalid tile,
 * which the grid and the single draw answer with an empty result.
 */
#include "composer/commands/com_image_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// A rounded size in 1 .. max_side, or 0 when the value leaves no pixel or passes the bound.
int32_t bounded_side(double v, int32_t max_side) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);
  if (r < 1 || r > max_side) return 0;
  return int32_t(r);
}

}  // namespace

int32_t tile_offset(int32_t offset, int32_t size) {
  if (size < 1) return 0;
  // An offset of -30 with size 200 leaves -30 here, and the next line lifts it to 170.
  const int64_t r = int64_t(offset) % size;  // follows the dividend's sign
  return int32_t(r < 0 ? r + size : r);
}

rBackgroundTile background_tile(const rBackgroundTileInput& in, int32_t max_side) {
  rBackgroundTile t;
  if (in.src_dx < 1 || in.src_dy < 1 || in.src_dx > max_side || in.src_dy > max_side) return t;
  int32_t ox = 0, oy = 0;
  if (in.iofuse) {
    ox = tile_offset(in.ioffsx, in.src_dx);
    oy = tile_offset(in.ioffsy, in.src_dy);
  }
  if (in.iscuse && placement_scales(in.mode)) {
    const double f = in.iscale / 100;
    const double w = in.src_dx * f;
    t.dx = bounded_side(w, max_side);
    // The height follows the unrounded width, so the rounding of one side does not distort the
    // other: 333 x 100 at 50 percent has w = 166.5 and a height of exactly 50.
    t.dy = bounded_side(w * in.src_dy / in.src_dx, max_side);
    if (t.dx == 0 || t.dy == 0) return rBackgroundTile{};
    // Offsets below the source size stay below the tile size after scaling.
    t.off_x = int32_t(std::nearbyint(ox * f));
    t.off_y = int32_t(std::nearbyint(oy * f));
  } else {
    t.dx = in.src_dx;
    t.dy = in.src_dy;
    t.off_x = ox;
    t.off_y = oy;
  }
  t.valid = true;
  return t;
}

rTileGrid background_tile_grid(const rBackgroundTile& tile, int32_t scene_dx, int32_t scene_dy) {
  rTileGrid g;
  if (!tile.valid || tile.dx < 1 || tile.dy < 1 || scene_dx < 1 || scene_dy < 1) return g;
  // A tile 200 wide with off_x 30 starts at -30; over a scene of 500 it needs (500 + 30 + 199) /
  // 200 = 3 columns and ends at 570.
  g.x0 = -tile.off_x;
  g.y0 = -tile.off_y;
  // Columns from x0 while x < scene_dx: ceil((scene_dx - x0) / dx).
  g.columns = (int64_t(scene_dx) - g.x0 + tile.dx - 1) / tile.dx;
  g.rows = (int64_t(scene_dy) - g.y0 + tile.dy - 1) / tile.dy;
  return g;
}

rSourceRect background_tile_source(const rBackgroundTile& tile, int64_t column, int64_t row, bool reflect) {
  // Counting starts at 0, so the first tile is plain and each neighbour is flipped to meet it at
  // the same picture edge.
  const bool mirror_x = reflect && column % 2 == 1;
  const bool mirror_y = reflect && row % 2 == 1;
  // A mirrored side starts at the framed tile's far inner edge and runs backwards.
  return {mirror_x ? double(tile.dx + 2) : 2.0, mirror_y ? double(tile.dy + 2) : 2.0,
          mirror_x ? -double(tile.dx) : double(tile.dx), mirror_y ? -double(tile.dy) : double(tile.dy)};
}

rImageDraw background_single_draw(const rBackgroundTile& tile, int32_t mode, int32_t scene_dx, int32_t scene_dy) {
  rImageDraw d;
  if (!tile.valid || tile.dx < 1 || tile.dy < 1) return d;
  const double W = scene_dx, H = scene_dy, ws = tile.dx, hs = tile.dy;
  d.source = {2, 2, ws, hs};
  switch (mode) {
    case IMG_STRETCH:
      d.dx = W;
      d.dy = H;
      return d;
    case IMG_FILL: {
      // Covers the scene and lets the excess hang over evenly: a 200 x 100 tile on 500 x 380 first
      // gets h = 250, too low, so it becomes 760 x 380 at x = -130.
      double w = W, h = W * hs / ws;
      if (h < H) {
        h = H;
        w = H * ws / hs;
      }
      d = {(W - w) / 2, (H - h) / 2, w, h, d.source};
      return d;
    }
    case IMG_CENTER:
      d = {(W - ws) / 2, (H - hs) / 2, ws, hs, d.source};
      return d;
    case IMG_TILE:
    case IMG_TILE_REFLECT:
      return rImageDraw{};  // drawn by the grid
    default: {
      // Fits the whole tile inside: 200 x 100 on 500 x 380 becomes 500 x 250 at y = 65. The source
      // runs from 4 to ws, two pixels inside the picture's own edges at 2 and ws + 2.
      double w = W, h = W * hs / ws;
      if (h > H) {
        h = H;
        w = H * ws / hs;
      }
      d = {(W - w) / 2, (H - h) / 2, w, h, {4, 4, ws - 4, hs - 4}};
      return d;
    }
  }
}

rImageSize reduced_size(int32_t dx, int32_t dy, int32_t src_dx, int32_t src_dy) {
  // The framed size decides whether a copy is made, the source its proportions: 4000 x 3000 gives
  // 1000 x 750.
  if ((dx <= 1000 && dy <= 1000) || src_dx < 1 || src_dy < 1) return {};
  // A sliver keeps one pixel rather than a copy of no height.
  if (src_dx > src_dy) return {1000, std::max(1, int32_t(std::trunc(double(src_dy) / src_dx * 1000)))};
  return {std::max(1, int32_t(std::trunc(double(src_dx) / src_dy * 1000))), 1000};
}

rImageSize watermark_size(int32_t src_dx, int32_t src_dy, bool iscuse, double iscale, int32_t max_side) {
  if (src_dx < 1 || src_dy < 1) return {};
  if (!iscuse) {
    if (src_dx > max_side || src_dy > max_side) return {};
    return {src_dx, src_dy};
  }
  const double w = src_dx * iscale / 100;
  const rImageSize s{bounded_side(w, max_side), bounded_side(w * src_dy / src_dx, max_side)};
  if (s.dx == 0 || s.dy == 0) return {};
  return s;
}
