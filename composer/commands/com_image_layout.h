// Where the background and watermark preparations put their pictures: the tile and its
// offsets, where each fill mode draws the framed tile on the scene, the reduced copy's size
// and the watermark's drawn size. The preparations draw what these answer.
//
//   rBackgroundTile t = background_tile({.src_dx = 200, .src_dy = 100, .mode = IMG_TILE, ...});
//   rTileGrid g = background_tile_grid(t, scene_dx, scene_dy);  // columns from g.x0, step t.dx
//   rImageDraw d = background_single_draw(t, IMG_FILL, scene_dx, scene_dy);
//
// Pure routines. Any settings a document holds give finite numbers: a scale or source that
// leaves no pixel gives an invalid tile (no prepared image), never a division by zero.
#pragma once

#include <cstdint>

#include "capture/records/com_composition_attr.h"

// A tile offset taken into 0 .. size - 1 (a negative -k gives size - (k mod size)); 0 for a
// size below 1.
int32_t tile_offset(int32_t offset, int32_t size);

struct rBackgroundTileInput {
  int32_t src_dx = 0, src_dy = 0;  // the source picture
  int32_t mode = IMG_STRETCH;       // bc_imgapp (eImagePlacement)
  bool iscuse = false;             // bc_iscuse, bc_iscale: the tile scaled by percent
  double iscale = 100;
  bool iofuse = false;             // bc_iofuse, bc_ioffsx, bc_ioffsy: the tiles' offsets
  int32_t ioffsx = 0, ioffsy = 0;
};

struct rBackgroundTile {
  bool valid = false;          // false: no pixel to draw, no prepared image
  int32_t dx = 0, dy = 0;      // the tile's size, without its 2-pixel frame
  int32_t off_x = 0, off_y = 0;  // the tiles start at (-off_x, -off_y)
  bool operator==(const rBackgroundTile&) const = default;
};
// The tile of the source by the settings. Sizes are bounded by max_side (the caller's
// bitmap limit): a larger tile is invalid.
rBackgroundTile background_tile(const rBackgroundTileInput& in, int32_t max_side = 32767);

// The rows and columns of TILE and TILE_REFLECT over a scene of dx x dy.
struct rTileGrid {
  int32_t x0 = 0, y0 = 0;            // the first tile's corner
  int64_t columns = 0, rows = 0;     // enough to cover the scene
  bool operator==(const rTileGrid&) const = default;
};
rTileGrid background_tile_grid(const rBackgroundTile& tile, int32_t scene_dx, int32_t scene_dy);

// The source rectangle of the framed tile (its size with the frame: dx + 4 x dy + 4) that a
// tile of the grid takes, mirrored for every second column and row of TILE_REFLECT.
struct rSourceRect {
  double x = 0, y = 0, dx = 0, dy = 0;
  bool operator==(const rSourceRect&) const = default;
};
rSourceRect background_tile_source(const rBackgroundTile& tile, int64_t column, int64_t row, bool reflect);

// One draw of STRETCH, FILL, CENTER or CENTER_FILL: the target on the scene and the source
// in the framed tile.
struct rImageDraw {
  double x = 0, y = 0, dx = 0, dy = 0;
  rSourceRect source;
};
rImageDraw background_single_draw(const rBackgroundTile& tile, int32_t mode, int32_t scene_dx, int32_t scene_dy);

// The reduced copy of a framed image of dx x dy made from a source of src_dx x src_dy:
// 1000 pixels on the source's longer side, the other truncated; {0, 0} when neither side
// of dx x dy is above 1000 (no reduced copy). The shorter side keeps at least 1 pixel.
struct rImageSize {
  int32_t dx = 0, dy = 0;
  bool operator==(const rImageSize&) const = default;
};
rImageSize reduced_size(int32_t dx, int32_t dy, int32_t src_dx, int32_t src_dy);

// The watermark's drawn size: the source scaled by iscale percent when iscuse is on, the
// height following the width's proportion; {0, 0} when it leaves no pixel or passes max_side.
rImageSize watermark_size(int32_t src_dx, int32_t src_dy, bool iscuse, double iscale, int32_t max_side = 32767);
