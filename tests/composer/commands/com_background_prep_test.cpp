// The background and watermark preparations: where each fill mode puts the source (pixel
// probes), tile offsets and scaling, the framed and reduced copies, the key that spares a
// second preparation, sources that cannot be had (missing, a FIFO) and names relative to the
// data folder.
#include "composer/commands/com_background_prep.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_image_layout.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"

namespace {

// The source's colours: red left of x = 50, blue from it; green 0 above y = 25, 255 below.
uint32_t quadrants(int32_t x, int32_t y) {
  const uint32_t red = x < 50 ? 0xFF0000u : 0x0000FFu;
  return 0xFF000000u | red | (y < 25 ? 0 : 0x00FF00u);
}

// A PNG of width x height whose pixel is the colour of the function (opaque RGB).
template <class F>
std::string png_of(int32_t width, int32_t height, F pixel) {
  zef_test::PngPicture p;
  p.width = uint32_t(width), p.height = uint32_t(height), p.color_type = 2;
  p.samples.resize(size_t(width) * height * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      for (int ch = 0; ch < 3; ++ch) p.at(uint32_t(x), uint32_t(y), ch) = uint16_t((c >> (16 - 8 * ch)) & 0xFF);
    }
  const zef_test::Bytes bytes = zef_test::png_encode(p);
  return std::string(bytes.begin(), bytes.end());
}

// A probe's expectation: the quadrant's colour, or transparent.
enum eProbe : uint8_t { RED_TOP, BLUE_TOP, RED_LOW, BLUE_LOW, CLEAR };

// The pixel of the scene (x, y) in the framed picture, as 0xAARRGGBB.
uint32_t scene_pixel(cBitmap& framed, int32_t x, int32_t y) {
  const uint8_t* p = framed.ScanLine(y + 2) + int64_t(x + 2) * 4;
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

::testing::AssertionResult probe_is(uint32_t argb, eProbe expected) {
  const int a = int(argb >> 24), r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
  bool ok = false;
  switch (expected) {
    case CLEAR: ok = a == 0; break;
    case RED_TOP: ok = a == 255 && r > 250 && g < 5 && b < 5; break;
    case BLUE_TOP: ok = a == 255 && b > 250 && g < 5 && r < 5; break;
    case RED_LOW: ok = a == 255 && r > 250 && g > 250 && b < 5; break;
    case BLUE_LOW: ok = a == 255 && b > 250 && g > 250 && r < 5; break;
  }
  if (ok) return ::testing::AssertionSuccess();
  char text[64];
  std::snprintf(text, sizeof text, "pixel 0x%08X, expected probe %d", argb, int(expected));
  return ::testing::AssertionFailure() << text;
}

class BackgroundPrep : public ::testing::Test {
protected:
  void SetUp() override {
    capture_commons_unit_start();
    composer_model_start();
    folder = dir.path().string() + "/";
    calls = {.wait = [this](std::string_view text) -> std::shared_ptr<void> {
               waits.emplace_back(text);
               return nullptr;
             },
             .data_folder = folder};
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_SHAPE;
    e->dims_dx = e->dims_dy = 10;
    Scene(300, 200);
  }
  void TearDown() override {
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
    composer_model_end();
    capture_commons_unit_end();
  }
  void Scene(int32_t width, int32_t height) {
    gCapture->scene_dx = width;
    gCapture->scene_dy = height;
  }
  rComposition& Settings() { return *gCaptureCommons->composition; }
  rCaptureCommons& Commons() { return *gCaptureCommons; }
  // The background image settings for a file in the data folder.
  void UseBackground(const std::string& name, uint8_t placement) {
    rComposition& c = Settings();
    c.df_backgr = c.bc_useimg = true;
    c.bc_useclr = false;
    c.bc_imgfnm = name;
    c.bc_imgapp = placement;
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
    zef_test::write_file(folder + name, bytes);
  }

  zef_test::TempDir dir;
  std::string folder;
  rPrepareCalls calls;
  std::vector<std::string> waits;
};

TEST_F(BackgroundPrep, EachFillModeByPixelProbes) {
  // A 100 x 50 source on a 300 x 200 scene.
  Write("Images/q.png", png_of(100, 50, quadrants));
  struct rProbe {
    int32_t x, y;
    eProbe expected;
  };
  struct rCase {
    const char* name;
    uint8_t placement;
    std::vector<rProbe> probes;
  };
  const rCase cases[] = {
      {"stretch covers the scene", IMG_STRETCH, {{10, 10, RED_TOP}, {290, 190, BLUE_LOW}, {160, 40, BLUE_TOP}}},
      // 400 x 200 at (-50, 0): the source's x = (scene x + 50) / 4.
      {"fill covers, cut left and right", IMG_FILL, {{0, 10, RED_TOP}, {200, 10, BLUE_TOP}, {10, 190, RED_LOW}}},
      {"tile repeats", IMG_TILE, {{10, 10, RED_TOP}, {60, 10, BLUE_TOP}, {110, 10, RED_TOP}, {10, 60, RED_TOP}}},
      // The second column mirrored left-right, the second row top-bottom.
      {"tile reflect mirrors every second tile",
       IMG_TILE_REFLECT,
       {{10, 10, RED_TOP}, {110, 10, BLUE_TOP}, {190, 10, RED_TOP}, {10, 60, RED_LOW}, {110, 60, BLUE_LOW}}},
      {"center at its own size", IMG_CENTER, {{10, 10, CLEAR}, {110, 80, RED_TOP}, {190, 120, BLUE_LOW}}},
      // 300 x 150 at (0, 25).
      {"center fill fits inside", IMG_CENTER_FILL, {{150, 10, CLEAR}, {10, 40, RED_TOP}, {290, 170, BLUE_LOW}}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseBackground("Images/q.png", c.placement);
    ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
    cBitmap* framed = Commons().bg_image2.get();
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->Width(), 304);
    EXPECT_EQ(framed->Height(), 204);
    EXPECT_FALSE(Commons().bg_image) << "the plain picture goes once framed";
    EXPECT_FALSE(Commons().bg_image3) << "no reduced copy up to 1000 pixels";
    for (const rProbe& p : c.probes)
      EXPECT_TRUE(probe_is(scene_pixel(*framed, p.x, p.y), p.expected)) << "at " << p.x << ", " << p.y;
  }
}

TEST_F(BackgroundPrep, TileOffsetsAndScale) {
  // Columns coloured by x: red = 2 x, so a pixel tells the source column it came from.
  Write("Images/columns.png", png_of(100, 40, [](int32_t x, int32_t) { return 0xFF000000u | uint32_t(2 * x) << 16; }));
  auto column_at = [&](int32_t x) { return int32_t(scene_pixel(*Commons().bg_image2, x, 5) >> 16 & 0xFF); };

  UseBackground("Images/columns.png", IMG_TILE);
  rComposition& c = Settings();
  c.bc_iofuse = true;
  c.bc_ioffsx = -30;
  ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
  // Offset -30 on 100 pixels: the columns start at -70.
  EXPECT_NEAR(column_at(0), 2 * 70, 2);
  EXPECT_NEAR(column_at(29), 2 * 99, 2);
  EXPECT_NEAR(column_at(30), 0, 2);

  c.bc_iofuse = false;  // the offsets stay but count no more
  ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
  EXPECT_NEAR(column_at(0), 0, 2);
  EXPECT_NEAR(column_at(100), 0, 2);

  // Scale 50 on 200 x 100: tiles of 100 x 50 showing the whole source, its 4-pixel blue
  // left edge included.
  Write("Images/wide.png", png_of(200, 100, [](int32_t x, int32_t) { return x < 4 ? 0xFF0000FFu : 0xFFFF0000u; }));
  UseBackground("Images/wide.png", IMG_TILE);
  c.bc_iscuse = true;
  c.bc_iscale = 50;
  ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
  auto blue_at = [&](int32_t x, int32_t y) {
    const uint32_t p = scene_pixel(*Commons().bg_image2, x, y);
    return (p & 0xFF) > (p >> 16 & 0xFF);
  };
  struct rProbe {
    int32_t x, y;
    bool blue;
  };
  const rProbe probes[] = {{0, 5, true}, {3, 5, false}, {99, 5, false}, {100, 5, true},
                           {0, 49, true}, {0, 50, true}, {100, 55, true}, {50, 55, false}};
  for (const rProbe& p : probes) EXPECT_EQ(blue_at(p.x, p.y), p.blue) << "at " << p.x << ", " << p.y;
}

// Every pixel of a tiled picture is the source's pixel at its place in the grid (mirrored in
// every second column and row when reflected), scaled by the opacity: rows that repeat a
// tile row are copied from the first picture row made of it, which must not shift a tile.
// The picture is not cleared before the tiles are written: new memory comes filled with a
// stray byte here, so that a pixel left out shows.
TEST_F(BackgroundPrep, TilesHoldTheSourcesPixelsEverywhere) {
  struct rPerturbed {
    rPerturbed() { mallopt(M_PERTURB, 0x5A); }
    ~rPerturbed() { mallopt(M_PERTURB, 0); }
  } perturbed;
  constexpr int32_t cnDx = 40, cnDy = 30, cnSceneDx = 301, cnSceneDy = 157;
  cBitmap source(cnDx, cnDy, bmf_32BGRA);
  ASSERT_TRUE(source.Allocate(0, 0));
  for (int32_t y = 0; y < cnDy; ++y)
    for (int32_t x = 0; x < cnDx; ++x) {
      uint8_t* p = source.ScanLine(y) + 4 * x;
      p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 8), p[2] = uint8_t(x * y), p[3] = 255;
    }
  struct rCase {
    uint8_t placement;
    int32_t offset_x, offset_y;
    int32_t opacity;  // 255: bc_itruse off
  };
  const rCase cases[] = {
      {IMG_TILE, 0, 0, 255},          {IMG_TILE, -30, -20, 255},          {IMG_TILE, 17, 45, 77},
      {IMG_TILE_REFLECT, 0, 0, 255},  {IMG_TILE_REFLECT, -30, -20, 255},  {IMG_TILE_REFLECT, 17, 45, 77},
  };
  for (const rCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "placement " << int(t.placement) << ", offsets " << t.offset_x << ", "
                                    << t.offset_y << ", opacity " << t.opacity);
    auto c = rComposition::Create();
    c->df_backgr = c->bc_useimg = true;
    c->bc_useclr = false;
    c->bc_imgapp = t.placement;
    c->bc_iofuse = true;
    c->bc_ioffsx = t.offset_x;
    c->bc_ioffsy = t.offset_y;
    c->bc_itruse = t.opacity < 255;
    c->bc_imgtrn = t.opacity;
    const tCapBitmap image = background_image(source, *c, cnSceneDx, cnSceneDy);
    ASSERT_TRUE(image);
    const rBackgroundTile tile = background_tile({.src_dx = cnDx, .src_dy = cnDy, .mode = t.placement,
                                                  .iofuse = true, .ioffsx = t.offset_x, .ioffsy = t.offset_y});
    // The place in the tile and whether that tile is a mirrored one.
    auto in_tile = [&](int32_t at, int32_t offset, int32_t side) {
      const int32_t p = at + offset, place = p % side;
      return t.placement == IMG_TILE_REFLECT && p / side % 2 == 1 ? side - 1 - place : place;
    };
    int wrong = 0;
    for (int32_t y = 0; y < cnSceneDy && wrong < 5; ++y) {
      const uint8_t* from = source.ScanLine(in_tile(y, tile.off_y, cnDy));
      const uint8_t* to = image->ScanLine(y);
      for (int32_t x = 0; x < cnSceneDx && wrong < 5; ++x) {
        const uint8_t* s = from + 4 * in_tile(x, tile.off_x, cnDx);
        for (int ch = 0; ch < 4; ++ch) {
          const int expected = (s[ch] * t.opacity + 127) / 255;
          if (to[4 * x + ch] != expected) {
            ADD_FAILURE() << "at " << x << ", " << y << " channel " << ch << ": " << int(to[4 * x + ch])
                          << ", expected " << expected;
            ++wrong;
            break;
          }
        }
      }
    }
  }
}

TEST_F(BackgroundPrep, ColourUnderTheImageAndTranslucency) {
  // Probes on the image's opaque red (top left quarter): (110, 80) of the centred image,
  // (110, 60) of the tiles; (10, 10) lies outside the centred image and inside a tile.
  Write("Images/q.png", png_of(100, 50, quadrants));
  struct rCase {
    const char* name;
    uint8_t placement;
    bool beneath;         // bc_useclr with bc_ibonly: green beneath
    int32_t opacity;      // bc_imgtrn with bc_itruse
    uint32_t at_image;
    uint32_t at_corner;   // (10, 10)
  };
  const rCase cases[] = {
      {"centre, opacity 0 over the colour", IMG_CENTER, true, 0, 0xFF00FF00u, 0xFF00FF00u},
      {"tile, opacity 0 over the colour", IMG_TILE, true, 0, 0xFF00FF00u, 0xFF00FF00u},
      {"centre, half over the colour", IMG_CENTER, true, 128, 0xFF807F00u, 0xFF00FF00u},
      {"tile, half over the colour", IMG_TILE, true, 128, 0xFF807F00u, 0xFF807F00u},
      {"tile, half without a colour", IMG_TILE, false, 128, 0x80800000u, 0x80800000u},
      {"centre, opaque without a colour", IMG_CENTER, false, 255, 0xFFFF0000u, 0x00000000u},
  };
  for (const rCase& t : cases) {
    SCOPED_TRACE(t.name);
    UseBackground("Images/q.png", t.placement);
    rComposition& c = Settings();
    c.bc_useclr = c.bc_ibonly = t.beneath;
    c.df_bckclr = 0xFF00FF00;
    c.bc_itruse = true;
    c.bc_imgtrn = t.opacity;
    ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
    auto near = [](uint32_t a, uint32_t b) {
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
      return true;
    };
    const uint32_t image = scene_pixel(*Commons().bg_image2, 110, t.placement == IMG_TILE ? 60 : 80);
    const uint32_t corner = scene_pixel(*Commons().bg_image2, 10, 10);
    EXPECT_TRUE(near(image, t.at_image)) << std::hex << image;
    EXPECT_TRUE(near(corner, t.at_corner)) << std::hex << corner;
  }
}

TEST_F(BackgroundPrep, LargeSceneGetsAReducedCopy) {
  Write("Images/q.png", png_of(100, 50, quadrants));
  UseBackground("Images/q.png", IMG_STRETCH);
  Scene(3000, 2000);
  ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
  ASSERT_TRUE(Commons().bg_image2 && Commons().bg_image3);
  EXPECT_EQ(Commons().bg_image2->Width(), 3004);
  EXPECT_EQ(Commons().bg_image2->Height(), 2004);
  EXPECT_EQ(Commons().bg_image3->Width(), 1004);
  EXPECT_EQ(Commons().bg_image3->Height(), 670);
  EXPECT_EQ(Commons().bg_width, 3000);
  EXPECT_EQ(Commons().bg_height, 2000);
}

TEST_F(BackgroundPrep, AnUnchangedKeyMakesNothing) {
  Write("Images/q.png", png_of(100, 50, quadrants));
  UseBackground("Images/q.png", IMG_TILE);
  EXPECT_EQ(prepare_background_image(calls), ePrepared::made);
  const cBitmap* first = Commons().bg_image2.get();
  EXPECT_EQ(prepare_background_image(calls), ePrepared::unchanged);
  // Offsets do not count for a placement that does not tile.
  Settings().bc_imgapp = IMG_FILL;
  EXPECT_EQ(prepare_background_image(calls), ePrepared::made);
  Settings().bc_ioffsx = 7;
  EXPECT_EQ(prepare_background_image(calls), ePrepared::unchanged);
  Scene(301, 200);
  EXPECT_EQ(prepare_background_image(calls), ePrepared::made) << "the scene size is part of the key";
  EXPECT_EQ(waits, (std::vector<std::string>(3, " Generating Background Image ... ")));
  (void)first;

  // Nothing without an entry or without the image in use.
  Settings().bc_useimg = false;
  Scene(302, 200);
  EXPECT_EQ(prepare_background_image(calls), ePrepared::unused);
  EXPECT_EQ(waits.size(), 3u);
}

TEST_F(BackgroundPrep, SourcesThatCannotBeHad) {
  struct rCase {
    const char* name;
    std::function<void(BackgroundPrep_SourcesThatCannotBeHad_Test&)> make;
    ePrepared result;
    size_t waits;
  };
  const rCase cases[] = {
      {"missing file", [](BackgroundPrep_SourcesThatCannotBeHad_Test&) {}, ePrepared::no_source, 0},
      {"a folder", [](BackgroundPrep_SourcesThatCannotBeHad_Test& t) { std::filesystem::create_directories(t.folder + "Images/bg.png"); },
       ePrepared::no_source, 0},
      {"a FIFO is not opened",
       [](BackgroundPrep_SourcesThatCannotBeHad_Test& t) {
         std::filesystem::create_directories(t.folder + "Images");
         ASSERT_EQ(mkfifo((t.folder + "Images/bg.png").c_str(), 0600), 0);
       },
       ePrepared::no_source, 0},
      {"not an image", [](BackgroundPrep_SourcesThatCannotBeHad_Test& t) { t.Write("Images/bg.png", "no picture here"); }, ePrepared::failed, 1},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder + "Images");
    waits.clear();
    c.make(*this);
    UseBackground("Images/bg.png", IMG_TILE);
    EXPECT_EQ(prepare_background_image(calls), c.result);
    EXPECT_EQ(waits.size(), c.waits);
    EXPECT_FALSE(Commons().HasBackgroundImage());
    // No key is kept: the next preparation tries again.
    EXPECT_EQ(prepare_background_image(calls), c.result);
  }
  // Once the file is there it is taken.
  std::filesystem::remove_all(folder + "Images");
  Write("Images/bg.png", png_of(100, 50, quadrants));
  EXPECT_EQ(prepare_background_image(calls), ePrepared::made);
}

TEST_F(BackgroundPrep, EmbeddedPictureNeedsNoFile) {
  Commons().embedded_background.reset(zef_test::bitmap_of(100, 50, bmf_32BGRA, quadrants).release());
  UseBackground("/no/such/file.png", IMG_STRETCH);
  Settings().bc_embedded = true;
  ASSERT_EQ(prepare_background_image(calls), ePrepared::made);
  EXPECT_TRUE(probe_is(scene_pixel(*Commons().bg_image2, 290, 190), BLUE_LOW));
  EXPECT_TRUE(Commons().embedded_background) << "the document's picture stays";
}

TEST(BackgroundPrepNames, RelativeNamesLieInTheDataFolder) {
  struct rCase {
    const char* name;
    const char* folder;
    const char* path;
  };
  const rCase cases[] = {
      {"Images/ovs300.png", "/data/", "/data/Images/ovs300.png"},
      {"logo.png", "/data", "/data/logo.png"},
      {"/home/u/logo.png", "/data/", "/home/u/logo.png"},
      {"", "/data/", ""},
  };
  for (const rCase& c : cases) EXPECT_EQ(scene_image_path(c.name, c.folder), c.path) << c.name;
}

// ---- the watermark ----

TEST_F(BackgroundPrep, WatermarkScaledAndFramed) {
  Write("Images/ovs300.png", png_of(300, 120, quadrants));
  rComposition& c = Settings();
  c.df_waterm = c.wm_imguse = true;
  c.wm_imgfnm = "Images/ovs300.png";  // the default name, in the data folder
  c.wm_iscuse = true;
  c.wm_iscale = 50;
  ASSERT_EQ(prepare_watermark_image(calls), ePrepared::made);
  EXPECT_EQ(Commons().wm_width, 150);
  EXPECT_EQ(Commons().wm_height, 60);
  ASSERT_TRUE(Commons().wm_image2);
  EXPECT_EQ(Commons().wm_image2->Width(), 154);
  EXPECT_EQ(Commons().wm_image2->Height(), 64);
  EXPECT_FALSE(Commons().wm_image) << "the loaded file goes once framed";
  EXPECT_EQ(prepare_watermark_image(calls), ePrepared::unchanged);
  EXPECT_EQ(waits, std::vector<std::string>{"  Loading Watermark Image ... "});

  // A large watermark gets its reduced copy.
  c.wm_iscale = 500;
  ASSERT_EQ(prepare_watermark_image(calls), ePrepared::made);
  ASSERT_TRUE(Commons().wm_image3);
  EXPECT_EQ(Commons().wm_image3->Width(), 1004);
  EXPECT_EQ(Commons().wm_image3->Height(), 404);
}

TEST_F(BackgroundPrep, MissingWatermarkShowsNoWaitAndIsTriedAgain) {
  rComposition& c = Settings();
  c.df_waterm = c.wm_imguse = true;
  c.wm_imgfnm = "Images/none.png";
  EXPECT_EQ(prepare_watermark_image(calls), ePrepared::no_source);
  EXPECT_EQ(prepare_watermark_image(calls), ePrepared::no_source);
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(Commons().HasWatermarkImage());
  Write("Images/none.png", png_of(60, 30, quadrants));
  EXPECT_EQ(prepare_watermark_image(calls), ePrepared::made);
  EXPECT_EQ(waits.size(), 1u);
}

TEST_F(BackgroundPrep, EmbeddedWatermarkIsKept) {
  rComposition& c = Settings();
  c.df_waterm = c.wm_imguse = true;
  c.wm_imgfnm = "/no/such/file.png";
  c.wm_embedded = true;
  Commons().wm_image.reset(zef_test::bitmap_of(80, 40, bmf_32BGRA, quadrants).release());
  ASSERT_EQ(prepare_watermark_image(calls), ePrepared::made);
  EXPECT_TRUE(Commons().wm_image);
  ASSERT_TRUE(Commons().wm_image2);
  EXPECT_EQ(Commons().wm_image2->Width(), 84);
  // A new scale: released and made again from the kept picture.
  c.wm_iscuse = true;
  c.wm_iscale = 25;
  ASSERT_EQ(prepare_watermark_image(calls), ePrepared::made);
  EXPECT_EQ(Commons().wm_image2->Width(), 24);
  EXPECT_TRUE(Commons().wm_image);
}

}  // namespace
