// Where the background and watermark pictures go: tiles, offsets, fill modes, reduced
// copies and the watermark's size, including the settings no dialog would give.
#include "composer/commands/com_image_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks placement arithmetic on tables of inputs and expected results. background_tile turns
// source size, scale and offsets into a tile; background_tile_grid and background_tile_source then
// say where its copies go and what part of the source each reads, while background_single_draw
// places the one picture of the other fill modes. tile_offset, reduced_size and watermark_size are
// tested on their own. Input that cannot be drawn is expected to give an empty result, or 0 for an
// offset.
TEST(ImageLayout, TileOffsetsWrapIntoTheSource) {
  // For a positive size the offset ends up in 0 to size - 1. -230 on 100 leaves a remainder of
  // -30, which becomes 70; INT_MIN leaves -48 and becomes 52.
  struct rCase {
    int32_t offset, size, expected;
  } const cases[] = {
      {-30, 100, 70}, {30, 100, 30}, {100, 100, 0}, {-100, 100, 0}, {-230, 100, 70},
      {INT_MIN, 100, 52}, {INT_MAX, 100, 47}, {5, 1, 0}, {5, 0, 0}, {5, -3, 0},
  };
  for (const rCase& c : cases) EXPECT_EQ(tile_offset(c.offset, c.size), c.expected) << c.offset << " on " << c.size;
}

TEST(ImageLayout, TileBySettings) {
  // Not a number fails every ordered comparison, so a test for scale <= 0 alone would let it pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct rCase {
    const char* name;
    rBackgroundTileInput in;
    // The offset is wrapped on the unscaled source, then scaled and rounded: -1 on 100 gives 99,
    // half of that is 49.5, and 50 comes out, equal to the tile height. A scale of 1e9 percent
    // makes a width of 2000000000, which still fits int32_t, so an overflow check alone would not
    // reject it.
    rBackgroundTile expected;
  } const cases[] = {
      {"tile, offsets on", {.src_dx = 100, .src_dy = 80, .mode = IMG_TILE, .iofuse = true, .ioffsx = -30, .ioffsy = 90},
       {true, 100, 80, 70, 10}},
      {"tile, offsets off", {.src_dx = 100, .src_dy = 80, .mode = IMG_TILE, .ioffsx = -30, .ioffsy = 90},
       {true, 100, 80, 0, 0}},
      {"scaled by half, offsets halved", {.src_dx = 200, .src_dy = 100, .mode = IMG_TILE, .iscuse = true, .iscale = 50,
        .iofuse = true, .ioffsx = 31, .ioffsy = -1},
       {true, 100, 50, 16, 50}},
      {"scale ignored when stretched", {.src_dx = 200, .src_dy = 100, .mode = IMG_STRETCH, .iscuse = true, .iscale = 50},
       {true, 200, 100, 0, 0}},
      {"center scales", {.src_dx = 200, .src_dy = 100, .mode = IMG_CENTER, .iscuse = true, .iscale = 150},
       {true, 300, 150, 0, 0}},
      {"scale 0 leaves nothing", {.src_dx = 200, .src_dy = 100, .mode = IMG_TILE, .iscuse = true, .iscale = 0}, {}},
      {"negative scale", {.src_dx = 200, .src_dy = 100, .mode = IMG_TILE, .iscuse = true, .iscale = -50}, {}},
      {"scale not a number", {.src_dx = 200, .src_dy = 100, .mode = IMG_TILE, .iscuse = true, .iscale = nan}, {}},
      {"beyond the bitmap limit", {.src_dx = 200, .src_dy = 100, .mode = IMG_TILE, .iscuse = true, .iscale = 1e9}, {}},
      {"height rounds to nothing", {.src_dx = 1000, .src_dy = 1, .mode = IMG_TILE, .iscuse = true, .iscale = 10}, {}},
      {"1 x 1 source", {.src_dx = 1, .src_dy = 1, .mode = IMG_TILE_REFLECT, .iofuse = true, .ioffsx = INT_MIN},
       {true, 1, 1, 0, 0}},
      {"no source", {.src_dx = 0, .src_dy = 10, .mode = IMG_TILE}, {}},
  };
  for (const rCase& c : cases) EXPECT_EQ(background_tile(c.in), c.expected) << c.name;
}

TEST(ImageLayout, GridCoversTheSceneFromTheOffset) {
  struct rCase {
    const char* name;
    rBackgroundTile tile;
    int32_t scene_dx, scene_dy;
    // Start x and y, then columns and rows. The grid starts at minus the offset and rounds up to
    // cover the scene: (250 + 70) / 100 = 3.2, hence 4 columns.
    rTileGrid expected;
  } const cases[] = {
      {"offset -30 starts at -70", {true, 100, 80, 70, 0}, 250, 160, {-70, 0, 4, 2}},
      {"exact fit", {true, 100, 80, 0, 0}, 300, 160, {0, 0, 3, 2}},
      {"one pixel more", {true, 100, 80, 0, 0}, 301, 161, {0, 0, 4, 3}},
      {"1 x 1 tiles", {true, 1, 1, 0, 0}, 3, 2, {0, 0, 3, 2}},
      {"invalid tile", {}, 300, 160, {}},
      {"empty scene", {true, 100, 80, 0, 0}, 0, 160, {}},
  };
  for (const rCase& c : cases) EXPECT_EQ(background_tile_grid(c.tile, c.scene_dx, c.scene_dy), c.expected) << c.name;
}

TEST(ImageLayout, ReflectedTilesTakeTheFarEdge) {
  const rBackgroundTile tile{true, 100, 50, 0, 0};
  struct rCase {
    int64_t column, row;
    bool reflect;
    // With reflect on, odd columns and rows start at the far edge with a negative size: column 1
    // begins at 2 + 100 = 102 with width -100.
    rSourceRect expected;
  } const cases[] = {
      {0, 0, true, {2, 2, 100, 50}},
      {1, 0, true, {102, 2, -100, 50}},
      {0, 1, true, {2, 52, 100, -50}},
      {3, 5, true, {102, 52, -100, -50}},
      {1, 1, false, {2, 2, 100, 50}},
  };
  for (const rCase& c : cases)
    EXPECT_EQ(background_tile_source(tile, c.column, c.row, c.reflect), c.expected)
        << c.column << "," << c.row << " reflect " << c.reflect;
}

TEST(ImageLayout, SingleDrawsByFillMode) {
  // A 200 x 100 source on a 400 x 400 scene and on a 1000 x 200 one.
  const rBackgroundTile tile{true, 200, 100, 0, 0};
  struct rCase {
    const char* name;
    int32_t mode, scene_dx, scene_dy;
    // Fill takes the larger of the two ratios, center fill the smaller. On 400 x 400 they are 2
    // and 4: fill gives 800 x 400 at x = (400 - 800) / 2 = -200, center fill 400 x 200 at y = 100.
    double x, y, dx, dy;
    // Modes that fit the whole picture inside the scene read a source two pixels smaller on each
    // side: 2 + 2 = 4 and 200 - 4 = 196.
    rSourceRect source;
  } const cases[] = {
      {"stretch", IMG_STRETCH, 400, 400, 0, 0, 400, 400, {2, 2, 200, 100}},
      {"fill, tall scene", IMG_FILL, 400, 400, -200, 0, 800, 400, {2, 2, 200, 100}},
      {"fill, wide scene", IMG_FILL, 1000, 200, 0, -150, 1000, 500, {2, 2, 200, 100}},
      {"center", IMG_CENTER, 400, 400, 100, 150, 200, 100, {2, 2, 200, 100}},
      {"center fill, tall scene", IMG_CENTER_FILL, 400, 400, 0, 100, 400, 200, {4, 4, 196, 96}},
      {"center fill, wide scene", IMG_CENTER_FILL, 1000, 200, 300, 0, 400, 200, {4, 4, 196, 96}},
      {"unknown mode fits inside", 77, 1000, 200, 300, 0, 400, 200, {4, 4, 196, 96}},
      {"tiles are the grid's", IMG_TILE, 400, 400, 0, 0, 0, 0, {}},
  };
  for (const rCase& c : cases) {
    const rImageDraw d = background_single_draw(tile, c.mode, c.scene_dx, c.scene_dy);
    EXPECT_DOUBLE_EQ(d.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(d.y, c.y) << c.name;
    EXPECT_DOUBLE_EQ(d.dx, c.dx) << c.name;
    EXPECT_DOUBLE_EQ(d.dy, c.dy) << c.name;
    EXPECT_EQ(d.source, c.source) << c.name;
  }
}

TEST(ImageLayout, ReducedAndWatermarkSizes) {
  struct rReduced {
    int32_t dx, dy, src_dx, src_dy;
    // The longer side comes down to 1000 and the other is truncated, but not below 1: 2000 * 1000
    // / 3000 gives 666. A size already within 1000 gives an empty result.
    rImageSize expected;
  } const reduced[] = {
      {3000, 2000, 3000, 2000, {1000, 666}},
      {2000, 3000, 2000, 3000, {666, 1000}},
      {1000, 1000, 1000, 1000, {}},
      {1001, 10, 1001, 10, {1000, 9}},
      {100000, 1, 100000, 1, {1000, 1}},
      {2000, 2000, 10, 20, {500, 1000}},  // the proportions are the source's
      {2000, 2000, 0, 20, {}},
  };
  for (const rReduced& c : reduced)
    EXPECT_EQ(reduced_size(c.dx, c.dy, c.src_dx, c.src_dy), c.expected) << c.dx << " x " << c.dy;

  struct rWatermark {
    int32_t src_dx, src_dy;
    bool iscuse;
    double iscale;
    // With iscuse false the scale has no effect, yet the size limit still holds: 40000 x 10 comes
    // back empty.
    rImageSize expected;
  } const watermarks[] = {
      {200, 100, false, 50, {200, 100}},
      {200, 100, true, 50, {100, 50}},
      {201, 101, true, 50, {100, 50}},  // 100.5 and 50.5: half to even
      {200, 100, true, 0, {}},
      {200, 100, true, 1e12, {}},
      {1, 1, true, 100, {1, 1}},
      {0, 1, false, 100, {}},
      {40000, 10, false, 100, {}},
  };
  for (const rWatermark& c : watermarks)
    EXPECT_EQ(watermark_size(c.src_dx, c.src_dy, c.iscuse, c.iscale), c.expected)
        << c.src_dx << " x " << c.src_dy << " at " << c.iscale;
}

}  // namespace
