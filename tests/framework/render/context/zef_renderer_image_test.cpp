// Bitmap drawing: sampling choices, source cutting, paths, holes in the hit test,
// patterns, tints and the straight blit, probed pixel by pixel.
#include <gtest/gtest.h>

#include <agg_ellipse.h>
#include <agg_image_accessors.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_span_image_filter_rgba.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <utility>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "framework/core/zef_base_cpu.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_image.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/geometry/zef_region_rasterizer.h"
#include "framework/render/paint/zef_image_resample.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::pixel_at;
using zef_test::rCanvas;
using zef_test::rRGBA;

bool same(const rRGBA& p, uint32_t argb) {
  return p.r == uint8_t(argb >> 16) && p.g == uint8_t(argb >> 8) && p.b == uint8_t(argb) && p.a == uint8_t(argb >> 24);
}
// A picture of distinct opaque colours.
BitmapPtr picture(int32_t width, int32_t height, int32_t selector = bmf_32BGRA) {
  return zef_test::bitmap_of(width, height, selector, [](int32_t x, int32_t y) {
    return color_rgb(uint8_t(20 * x + 5), uint8_t(20 * y + 5), uint8_t(100 + x + y));
  });
}

TEST(ImageDrawing, SamplerChosenByTheRule) {
  struct Case {
    const char* name;
    uint8_t filter;
    bool anti_alias;
    uint8_t pixel_zoom;
    double size;  // the destination of a 10 x 10 bitmap is size x size
    eImageSampler expected;
  } cases[] = {
      {"bilinear 1:1", IMAGE_FILTER_BILINEAR, true, 0, 10, IMAGE_SAMPLER_BILINEAR},
      {"bilinear at a third stays bilinear", IMAGE_FILTER_BILINEAR, true, 0, 10 / 3.0, IMAGE_SAMPLER_BILINEAR},
      {"bicubic at a third resamples", IMAGE_FILTER_BICUBIC, true, 0, 10 / 3.0, IMAGE_SAMPLER_RESAMPLE},
      {"kaiser halved resamples", IMAGE_FILTER_KAISER, true, 0, 5, IMAGE_SAMPLER_RESAMPLE},
      // Kaiser's radius is 1: a kernel of diameter 2.
      {"kaiser 1:1 takes the 2 x 2 generator", IMAGE_FILTER_KAISER, true, 0, 10, IMAGE_SAMPLER_FILTER_2X2},
      {"lanczos 1:1 takes the general one", IMAGE_FILTER_LANCZOS, true, 0, 10, IMAGE_SAMPLER_FILTER},
      {"bicubic enlarged", IMAGE_FILTER_BICUBIC, true, 0, 30, IMAGE_SAMPLER_FILTER},
      {"filter 1 shrunk still resamples", IMAGE_FILTER_BILINEAR_ONLY, true, 0, 5, IMAGE_SAMPLER_RESAMPLE},
      {"filter 1 at 1:1", IMAGE_FILTER_BILINEAR_ONLY, true, 0, 10, IMAGE_SAMPLER_BILINEAR},
      {"an unknown filter has the bilinear kernel", 99, true, 0, 10, IMAGE_SAMPLER_FILTER_2X2},
      {"aliased is nearest whatever the filter", IMAGE_FILTER_LANCZOS, false, 0, 5, IMAGE_SAMPLER_NEAREST},
      {"pixel zoom at 4 times", IMAGE_FILTER_BILINEAR, true, 1, 40, IMAGE_SAMPLER_NEAREST},
      {"pixel zoom at 2 times", IMAGE_FILTER_BILINEAR, true, 1, 20, IMAGE_SAMPLER_BILINEAR},
      {"no pixel zoom at 4 times", IMAGE_FILTER_BILINEAR, true, 0, 40, IMAGE_SAMPLER_BILINEAR},
  };
  BitmapPtr bitmap = picture(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(50, 50);
    canvas.rs.SetImageFilter(c.filter);
    EXPECT_EQ(canvas.rs.ImageFilter(), c.filter);
    canvas.rs.SetAntiAlias(c.anti_alias);
    canvas.rs.SetPixelZoom(c.pixel_zoom);
    canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 2, 2, 2 + c.size, 2 + c.size);
    EXPECT_EQ(canvas.rs.LastImageSampler(), c.expected);
  }
}

TEST(ImageDrawing, OneToOneCopiesThePixels) {
  for (int32_t selector : {bmf_24RGB, bmf_32BGRA, bmf_32ABGR}) {
    // Kaiser's kernel is not quite 0 one pixel away: its neighbours bleed in a little.
    for (auto [filter, tolerance] : {std::pair<uint8_t, int>{IMAGE_FILTER_BILINEAR, 0}, {IMAGE_FILTER_LANCZOS, 1},
                                     {IMAGE_FILTER_KAISER, 5}}) {
      SCOPED_TRACE(std::to_string(selector) + " filter " + std::to_string(filter));
      BitmapPtr bitmap = picture(6, 4, selector);
      rCanvas canvas(20, 20, selector);
      canvas.rs.SetImageFilter(filter);
      canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 3, 5, 9, 9);
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
          const rRGBA want = pixel_at(*bitmap, x, y);
          const rRGBA got = canvas.At(3 + x, 5 + y);
          EXPECT_NEAR(got.r, want.r, tolerance) << x << "," << y;
          EXPECT_NEAR(got.g, want.g, tolerance) << x << "," << y;
          EXPECT_NEAR(got.b, want.b, tolerance) << x << "," << y;
        }
      }
      EXPECT_TRUE(same(canvas.At(2, 5), 0xFFFFFFFFu));
      EXPECT_TRUE(same(canvas.At(9, 8), 0xFFFFFFFFu));
      EXPECT_TRUE(same(canvas.At(3, 9), 0xFFFFFFFFu));
    }
  }
}

TEST(ImageDrawing, SourceRectangles) {
  // Left half red, right half blue.
  BitmapPtr bitmap = zef_test::bitmap_of(100, 10, bmf_32BGRA,
                                         [](int32_t x, int32_t) { return x < 50 ? 0xFFFF0000u : 0xFF0000FFu; });
  struct Case {
    const char* name;
    int32_t sx1, sy1, sx2, sy2;
    uint32_t left, right;  // colours at the destination's ends
  } cases[] = {
      // Cut to (50, 0)-(100, 10): only blue, stretched over the whole destination.
      {"past the right edge", 50, 0, 120, 10, 0xFF0000FFu, 0xFF0000FFu},
      {"before the left edge", -30, -5, 50, 10, 0xFFFF0000u, 0xFFFF0000u},
      {"within", 10, 0, 90, 10, 0xFFFF0000u, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(80, 20);
    canvas.rs.DrawBitmapRect(bitmap.get(), c.sx1, c.sy1, c.sx2, c.sy2, false, nullptr, 0, 0, 70, 10);
    EXPECT_TRUE(same(canvas.At(1, 5), c.left)) << canvas.At(1, 5);
    EXPECT_TRUE(same(canvas.At(68, 5), c.right)) << canvas.At(68, 5);
    EXPECT_TRUE(same(canvas.At(71, 5), 0xFFFFFFFFu));
  }
  // Nothing of an empty or wholly outside source, and nothing of a degenerate destination.
  struct Empty {
    const char* name;
    int32_t sx1, sx2;
    double x2, y2;
  } empty[] = {
      {"source outside", 120, 130, 70, 10},
      {"source reversed", 60, 40, 70, 10},
      {"destination without width", 0, 100, 0, 10},
      {"destination without height", 0, 100, 70, 0},
      {"destination NaN", 0, 100, std::nan(""), 10},
      {"destination infinite", 0, 100, HUGE_VAL, 10},
  };
  for (const Empty& c : empty) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(80, 20);
    canvas.rs.DrawBitmapRect(bitmap.get(), c.sx1, 0, c.sx2, 10, false, nullptr, 0, 0, c.x2, c.y2);
    for (int32_t x = 0; x < 80; x += 3) ASSERT_TRUE(same(canvas.At(x, 5), 0xFFFFFFFFu)) << x;
  }
  // The part forms: source x, y, width, height.
  rCanvas canvas(80, 20);
  canvas.rs.DrawBitmapPart(bitmap.get(), 40, 0, 20, 10, 0, 0, 20, 10, false, nullptr);
  EXPECT_TRUE(same(canvas.At(2, 5), 0xFFFF0000u));
  EXPECT_TRUE(same(canvas.At(17, 5), 0xFF0000FFu));
  canvas.rs.DrawBitmapXYWH(bitmap.get(), 30, 10, 40, 4, false, nullptr);
  EXPECT_TRUE(same(canvas.At(31, 12), 0xFFFF0000u));
  EXPECT_TRUE(same(canvas.At(68, 12), 0xFF0000FFu));
  EXPECT_TRUE(same(canvas.At(71, 12), 0xFFFFFFFFu));
}

TEST(ImageDrawing, PixelZoomDrawsHardSquares) {
  BitmapPtr checker = zef_test::bitmap_of(2, 2, bmf_32BGRA,
                                          [](int32_t x, int32_t y) { return (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu; });
  for (uint8_t zoom : {0, 1}) {
    rCanvas canvas(16, 16, bmf_32BGRA, 0xFF808080u);
    canvas.rs.SetPixelZoom(zoom);
    EXPECT_EQ(canvas.rs.GetPixelZoom(), zoom);
    canvas.rs.DrawBitmap(checker.get(), false, nullptr, 0, 0, 8, 8);
    // The squares' pixels next to their shared edge.
    const rRGBA inside_white = canvas.At(3, 1), inside_black = canvas.At(4, 1);
    if (zoom) {
      EXPECT_TRUE(same(inside_white, 0xFFFFFFFFu)) << inside_white;
      EXPECT_TRUE(same(inside_black, 0xFF000000u)) << inside_black;
    } else {
      EXPECT_GT(inside_black.r, 0);
      EXPECT_LT(inside_white.r, 255);
    }
  }
}

TEST(ImageDrawing, BitmapInPathShowsOnlyInsideThePath) {
  BitmapPtr bitmap = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF00FF00u; });
  cPath circle;
  circle.MoveTo(40, 20);
  circle.ArcTo(20, 20, 0, false, true, 0, 20);
  circle.ArcTo(20, 20, 0, false, true, 40, 20);
  circle.ClosePolygon();
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form);
    rCanvas canvas(60, 60);
    if (form == 0) {
      canvas.rs.DrawWholeBitmapInPath(bitmap.get(), &circle, nullptr, false);
    } else {
      // Moved so that the box starts at (10, 10).
      canvas.rs.DrawBitmapPartInPathAt(bitmap.get(), 10, 10, &circle, 0, 0, 4, 4, false, nullptr);
    }
    const double d = form == 0 ? 0 : 10;
    EXPECT_TRUE(same(canvas.At(int(20 + d), int(20 + d)), 0xFF00FF00u));
    EXPECT_TRUE(same(canvas.At(int(6 + d), int(20 + d)), 0xFF00FF00u));
    // The corner of the box lies outside the circle.
    EXPECT_TRUE(same(canvas.At(int(1 + d), int(1 + d)), 0xFFFFFFFFu));
    EXPECT_TRUE(same(canvas.At(int(38 + d), int(38 + d)), 0xFFFFFFFFu));
  }
  // The caller's path is not changed; anything but a path draws nothing.
  EXPECT_DOUBLE_EQ(circle.Bounds().x1, 0);
  rCanvas canvas(60, 60);
  cHitTest not_a_path;
  canvas.rs.DrawWholeBitmapInPath(bitmap.get(), &not_a_path, nullptr, false);
  canvas.rs.DrawWholeBitmapInPath(bitmap.get(), nullptr, nullptr, false);
  EXPECT_EQ(canvas.rs.LastImageSampler(), IMAGE_SAMPLER_NONE);
  EXPECT_TRUE(same(canvas.At(20, 20), 0xFFFFFFFFu));
}

TEST(ImageDrawing, CompositionModeAppliesToPlainSourcesOnly) {
  BitmapPtr grey = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF808080u; });
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied);
    rCanvas canvas(10, 10, bmf_32BGRA, 0xFFFF8000u);
    canvas.rs.SetCompositionMode(COMPOSITION_MULTIPLY);
    canvas.rs.DrawBitmap(grey.get(), premultiplied, nullptr, 0, 0, 4, 4);
    const rRGBA p = canvas.At(2, 2);
    if (premultiplied) {
      EXPECT_TRUE(same(p, 0xFF808080u)) << p;  // blended normally: the opaque grey
    } else {
      EXPECT_NEAR(p.r, 128, 1);  // 255 x 128 / 255
      EXPECT_NEAR(p.g, 64, 1);   // 128 x 128 / 255
      EXPECT_EQ(p.b, 0);
    }
  }
}

// A straight-alpha bitmap is filtered as pre-multiplied colour: drawn enlarged, turned or
// off whole pixels, its edges blend to what lies below, within one level of the same
// picture given pre-multiplied (the transparent black around the source no longer darkens
// the edge twice). An opaque white square on white shows no grey frame.
TEST(ImageDrawing, StraightAlphaEdgesBlendLikePremultipliedOnes) {
  struct Picture {
    const char* name;
    uint32_t argb;  // every pixel, straight
  } pictures[] = {{"opaque white", 0xFFFFFFFFu}, {"opaque orange", 0xFFF08020u}, {"translucent teal", 0x8020A0C0u}};
  struct Placement {
    const char* name;
    double x1, y1, x2, y2;
    double turn;
    uint8_t filter;
  } placements[] = {
      {"enlarged 8 times", 10, 10, 42, 42, 0, IMAGE_FILTER_BILINEAR},
      {"turned 30 degrees", 14, 8, 38, 32, 30, IMAGE_FILTER_BILINEAR},
      {"at fractional offsets", 10.3, 10.7, 23.6, 19.2, 0, IMAGE_FILTER_BILINEAR},
      {"enlarged through a kernel", 9.5, 9.5, 41.5, 41.5, 0, IMAGE_FILTER_BICUBIC},
      {"reduced", 10.25, 10.5, 12.75, 12.5, 0, IMAGE_FILTER_LANCZOS},
  };
  for (const int32_t surface_format : {bmf_32BGRA, bmf_24BGR}) {
    for (const Picture& picture : pictures) {
      const uint32_t a = picture.argb >> 24;
      auto pre = [a](uint32_t c) { return uint32_t((c * a + 127) / 255); };
      const uint32_t premultiplied_argb = (a << 24) | (pre((picture.argb >> 16) & 0xFF) << 16) |
                                          (pre((picture.argb >> 8) & 0xFF) << 8) | pre(picture.argb & 0xFF);
      BitmapPtr straight = zef_test::bitmap_of(4, 4, bmf_32BGRA, [&](int32_t, int32_t) { return picture.argb; });
      BitmapPtr multiplied = zef_test::bitmap_of(4, 4, bmf_32BGRA, [&](int32_t, int32_t) { return premultiplied_argb; });
      for (const Placement& place : placements) {
        SCOPED_TRACE(std::string(picture.name) + ", " + place.name + (surface_format == bmf_24BGR ? ", 24 bits" : ""));
        rCanvas plain(52, 52, surface_format), reference(52, 52, surface_format);
        for (rCanvas* canvas : {&plain, &reference}) {
          canvas->rs.SetImageFilter(place.filter);
          if (place.turn != 0) {
            canvas->rs.Translate(-26, -26);
            canvas->rs.Rotate(place.turn);
            canvas->rs.Translate(26, 26);
          }
          const bool is_plain = canvas == &plain;
          canvas->rs.DrawBitmap(is_plain ? straight.get() : multiplied.get(), !is_plain, nullptr, place.x1, place.y1,
                                place.x2, place.y2);
        }
        int worst = 0, darkest = 255;
        for (int32_t y = 0; y < 52; ++y) {
          for (int32_t x = 0; x < 52; ++x) {
            const rRGBA p = plain.At(x, y), q = reference.At(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            darkest = std::min<int>(darkest, p.r);
          }
        }
        EXPECT_LE(worst, 1);
        if (picture.argb == 0xFFFFFFFFu) {
          EXPECT_GE(darkest, 254);
        }
      }
    }
  }
  // The issue's picture: a 4 x 4 white square drawn to (10, 10)-(42, 42) on white.
  BitmapPtr white = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  rCanvas canvas(52, 52);
  canvas.rs.DrawBitmap(white.get(), false, nullptr, 10, 10, 42, 42);
  int grey = 0;
  for (int32_t y = 0; y < 52; ++y) {
    for (int32_t x = 0; x < 52; ++x) grey += canvas.At(x, y).r < 250;
  }
  EXPECT_EQ(grey, 0);
  // Under a composition mode the filtered colours are composed straight: white multiplied
  // onto white stays white up to the edges.
  rCanvas composed(52, 52);
  composed.rs.SetCompositionMode(COMPOSITION_MULTIPLY);
  composed.rs.DrawBitmap(white.get(), false, nullptr, 10.5, 10.5, 41.5, 41.5);
  for (int32_t x = 8; x < 16; ++x) EXPECT_GE(composed.At(x, 26).r, 254) << x;
}

TEST(ImageDrawing, TintColoursTheImage) {
  BitmapPtr bitmap = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF204080u; });
  struct Case {
    const char* name;
    uint8_t mode;
    rPaintColor colour;
    uint32_t expected;  // over black
  } cases[] = {
      {"the default changes nothing", COMPOSITION_DST, paint_color(0, 0, 0, 255), 0xFF204080u},
      {"INVERT_RGB", COMPOSITION_INVERT_RGB, paint_color(255, 255, 255, 255), 0xFFDFBF7Fu},
      {"SRC with red", COMPOSITION_SRC, paint_color(255, 0, 0, 255), 0xFFFF0000u},
      {"half alpha halves every channel", COMPOSITION_DST, paint_color(0, 0, 0, 128), 0xFF102040u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(8, 8, bmf_32BGRA, 0xFF000000u);
    canvas.rs.State().imageTintMode = c.mode;
    canvas.rs.State().imageTintColor = c.colour;
    canvas.rs.DrawBitmap(bitmap.get(), true, nullptr, 0, 0, 4, 4);
    const rRGBA p = canvas.At(2, 2);
    EXPECT_NEAR(p.r, uint8_t(c.expected >> 16), 1) << p;
    EXPECT_NEAR(p.g, uint8_t(c.expected >> 8), 1) << p;
    EXPECT_NEAR(p.b, uint8_t(c.expected), 1) << p;
    canvas.rs.ResetImageOptions();
    EXPECT_EQ(canvas.rs.State().imageTintMode, COMPOSITION_DST);
    EXPECT_EQ(canvas.rs.State().imageTintColor.a, 255);
  }
}

TEST(ImageDrawing, HitTestRecordsTheImagesAlpha) {
  // Opaque, with a transparent hole in the middle.
  BitmapPtr bitmap = zef_test::bitmap_of(20, 20, bmf_32BGRA, [](int32_t x, int32_t y) {
    return x >= 6 && x < 14 && y >= 6 && y < 14 ? 0x00000000u : 0xFF0000FFu;
  });
  for (bool anti_alias : {true, false}) {
    SCOPED_TRACE(anti_alias);
    rCanvas canvas(40, 40);
    canvas.rs.SetAntiAlias(anti_alias);
    cHitTest hit;
    canvas.rs.DrawBitmap(bitmap.get(), false, &hit, 10, 10, 30, 30);
    EXPECT_GT(hit.HitAt(12, 12), 0);
    EXPECT_EQ(hit.HitAt(20, 20), 0);  // in the hole
    EXPECT_EQ(hit.HitAt(35, 35), 0);  // outside
    EXPECT_TRUE(same(canvas.At(20, 20), 0xFFFFFFFFu));
  }
}

TEST(ImageDrawing, TransformationsAndClip) {
  BitmapPtr bitmap = zef_test::bitmap_of(10, 10, bmf_32BGRA, [](int32_t x, int32_t) { return x < 5 ? 0xFFFF0000u : 0xFF0000FFu; });
  {
    rCanvas canvas(60, 60);
    canvas.rs.Translate(20, 10);
    canvas.rs.Scale(2, 2);  // (x + 20) x 2
    canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 0, 0, 10, 10);
    EXPECT_TRUE(same(canvas.At(42, 22), 0xFFFF0000u)) << canvas.At(42, 22);
    EXPECT_TRUE(same(canvas.At(58, 38), 0xFF0000FFu)) << canvas.At(58, 38);
    EXPECT_TRUE(same(canvas.At(38, 22), 0xFFFFFFFFu));
  }
  {
    // Turned a quarter about the origin ((x, y) to (-y, x)), then moved by (40, 10): the
    // bitmap's left half (red) is on top.
    rCanvas canvas(60, 60);
    canvas.rs.Rotate(90);
    canvas.rs.Translate(40, 10);
    canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 0, 0, 10, 10);
    EXPECT_TRUE(same(canvas.At(35, 12), 0xFFFF0000u)) << canvas.At(35, 12);
    EXPECT_TRUE(same(canvas.At(35, 18), 0xFF0000FFu)) << canvas.At(35, 18);
    EXPECT_TRUE(same(canvas.At(35, 21), 0xFFFFFFFFu));
    EXPECT_TRUE(same(canvas.At(41, 15), 0xFFFFFFFFu));
  }
  {
    rCanvas canvas(40, 40);
    canvas.rs.ClipToRect(0, 0, 15, 40);
    canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 0, 0, 20, 20);
    canvas.rs.EndClip();
    EXPECT_TRUE(same(canvas.At(5, 5), 0xFFFF0000u));
    EXPECT_TRUE(same(canvas.At(13, 5), 0xFF0000FFu));
    EXPECT_TRUE(same(canvas.At(17, 5), 0xFFFFFFFFu));
  }
  {
    // A perspective entry bends it but keeps it inside its quadrilateral.
    rCanvas canvas(60, 60);
    const double quad[8] = {10, 10, 50, 20, 50, 40, 10, 50};
    canvas.rs.Perspective(quad, 0, 0, 10, 10);
    canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 0, 0, 10, 10);
    EXPECT_TRUE(same(canvas.At(14, 30), 0xFFFF0000u)) << canvas.At(14, 30);
    EXPECT_TRUE(same(canvas.At(47, 30), 0xFF0000FFu)) << canvas.At(47, 30);
    EXPECT_TRUE(same(canvas.At(45, 12), 0xFFFFFFFFu));
    EXPECT_TRUE(same(canvas.At(5, 30), 0xFFFFFFFFu));
  }
}

// Under a perspective a point inside the drawn box can map to any size, though its corners
// map near the source: an interpolator holds such coordinates within cnSubpixelLimit, so
// that the filters' reach (AGG's bilinear filter subtracts half a pixel) cannot overflow.
// The sanitizer build watches the drawing, hit test included.
TEST(ImageDrawing, PerspectiveHorizonsInsideTheBox) {
  rPerspectiveInverse horizon;
  horizon.m[2][0] = 1;
  horizon.m[2][2] = -10.5;  // w = 0 on x = 10.5
  horizon.m[0][1] = -1e9;
  rPointInterpolator<rPerspectiveInverse> interpolator(horizon);
  for (double x : {10.5, 10.5 + 1e-12, 10.0, 11.0}) {
    interpolator.begin(x, 3, 1);
    int ix = 0, iy = 0;
    interpolator.coordinates(&ix, &iy);
    EXPECT_LE(std::abs(int64_t(ix)), int64_t(cnSubpixelLimit)) << x;
    EXPECT_LE(std::abs(int64_t(iy)), int64_t(cnSubpixelLimit)) << x;
  }

  BitmapPtr bitmap = picture(5, 3);
  struct Case {
    const char* name;
    double quad[8];
    double x1, y1, x2, y2;
  } cases[] = {
      // The corners of the image crossed over: its horizon runs through the middle.
      {"crossed quadrilateral", {0, 0, 64, 0, 0, 64, 64, 64}, 0, 0, 64, 64},
      {"a corner far out", {1.5, 0, 60, 3.25, 50, 60, 0, -1.5e17}, 1.5, 3.25, -1.5e17, -2.0e17},
      {"nearly flat", {0, 0, 64, 1e-9, 64, 2e-9, 0, 64}, -5, -5, 70, 70},
  };
  for (const Case& c : cases) {
    for (uint8_t filter : {IMAGE_FILTER_BILINEAR, IMAGE_FILTER_BICUBIC, IMAGE_FILTER_SINC}) {
      for (bool with_hit : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " filter " + std::to_string(filter) + (with_hit ? " hit" : ""));
        rCanvas canvas(64, 64);
        canvas.rs.SetImageFilter(filter);
        canvas.rs.Rotate(227);
        canvas.rs.Perspective(c.quad, 0, 0, 64, 64);
        cHitTest hit;
        canvas.rs.DrawBitmapRect(bitmap.get(), 1, 0, 5, 3, false, with_hit ? &hit : nullptr, c.x1, c.y1, c.x2, c.y2);
        canvas.rs.ResetTransformations(true);
        canvas.rs.Perspective(c.quad, 0, 0, 64, 64);
        canvas.rs.DrawBitmap(bitmap.get(), true, with_hit ? &hit : nullptr, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(canvas.At(0, 0).a, 255);
      }
    }
  }
}

TEST(ImageDrawing, HugeScalesDrawBoundedOrNothing) {
  BitmapPtr bitmap = picture(8, 8);
  const double sizes[] = {1e-9, 1e-300, 1e9, 1e300};
  for (double size : sizes) {
    SCOPED_TRACE(size);
    rCanvas canvas(30, 30);
    for (uint8_t filter : {IMAGE_FILTER_BILINEAR, IMAGE_FILTER_LANCZOS, IMAGE_FILTER_SINC}) {
      canvas.rs.SetImageFilter(filter);
      canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, 1, 1, 1 + size, 1 + size);
      canvas.rs.DrawBitmap(bitmap.get(), false, nullptr, -size, -size, size, size);
    }
  }
}

// ---- patterns ----

// A 4 x 4 tile: left half red, right half blue.
void set_tile(cRendererSurface& rs, uint8_t anchored, uint8_t wrap) {
  rGraphicsState& state = rs.State();
  state.fillPattern = std::make_unique<rRGBABuffer>();
  ASSERT_TRUE(state.fillPattern->Allocate(4, 4));
  for (int32_t y = 0; y < 4; ++y) {
    uint8_t* row = state.fillPattern->Row(y);
    for (int32_t x = 0; x < 4; ++x) {
      const bool red = x < 2;
      row[4 * x] = red ? 255 : 0;
      row[4 * x + 1] = 0;
      row[4 * x + 2] = red ? 0 : 255;
      row[4 * x + 3] = 255;
    }
  }
  state.patternOn = 1;
  state.patternOption1 = anchored;
  state.patternOption2 = wrap;
}

// Fills the rectangle (x, y, x + w, y + h) with the pattern.
void pattern_rectangle(cRendererSurface& rs, double x, double y, double w, double h) {
  cPath& path = rs.ScratchPath();
  path.Clear();
  path.MoveTo(x, y);
  path.LineTo(x + w, y);
  path.LineTo(x + w, y + h);
  path.LineTo(x, y + h);
  path.ClosePolygon();
  rs.SetCurrentPath(&path.Vertices(), 0, 0);
  rs.PaintPattern(rs.FillSource(), path.Bounds(), 0, nullptr);
}

// "R" or "B" for each pixel of row y from x1 to x2.
std::string row_colours(rCanvas& canvas, int32_t y, int32_t x1, int32_t x2) {
  std::string out;
  for (int32_t x = x1; x < x2; ++x) {
    const rRGBA p = canvas.At(x, y);
    out += p.r == 255 && p.b == 0 ? 'R' : p.b == 255 && p.r == 0 ? 'B' : '?';
  }
  return out;
}

TEST(PatternPainting, AnchoredPatternsMoveWithTheShape) {
  struct Case {
    const char* name;
    uint8_t anchored, wrap;
    double x;
    const char* row;  // pixels 0 .. 8 of the shape's row, from the shape's x
  } cases[] = {
      {"anchored at 10", 1, 1, 10, "RRBBRRBB"},
      {"anchored at 11", 1, 1, 11, "RRBBRRBB"},
      {"from the page at 10", 0, 1, 10, "BBRRBBRR"},  // 10 mod 4 = 2
      {"from the page at 11", 0, 1, 11, "BRRBBRRB"},
      {"reflected", 1, 2, 10, "RRBBBBRR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(40, 20);
    set_tile(canvas.rs, c.anchored, c.wrap);
    pattern_rectangle(canvas.rs, c.x, 2, 8, 8);
    EXPECT_EQ(row_colours(canvas, 5, int32_t(c.x), int32_t(c.x) + 8), c.row);
    EXPECT_TRUE(same(canvas.At(int32_t(c.x) + 9, 5), 0xFFFFFFFFu));
  }
  // The tile offset shifts the phase.
  rCanvas canvas(40, 20);
  set_tile(canvas.rs, 1, 1);
  canvas.rs.State().patternValue1 = 1;
  pattern_rectangle(canvas.rs, 10, 2, 8, 8);
  EXPECT_EQ(row_colours(canvas, 5, 10, 18), "RBBRRBBR");
  // Offsets at the ends of the int range wrap as any other.
  canvas.rs.State().patternValue1 = INT32_MIN;
  canvas.rs.State().patternOption1 = 0;
  pattern_rectangle(canvas.rs, 10, 2, 8, 8);
  EXPECT_EQ(row_colours(canvas, 5, 10, 18), "BBRRBBRR");
}

TEST(PatternPainting, ThroughTheShapePipeline) {
  // A tile drawn by its callback: left half red, right half blue.
  BitmapPtr halves = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t x, int32_t) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  rCanvas canvas(40, 20);
  cRendererSurface& rs = canvas.rs;
  rs.NoPen();
  rs.SetFillPattern(4, 4, [&](cRendererSurface* tile) { tile->BlitBitmap(halves.get(), 0, 0, 4, 4, false); });
  cHitTest hit;
  rs.Rectangle(&hit, 10, 2, 18, 10);
  EXPECT_EQ(row_colours(canvas, 5, 10, 18), "RRBBRRBB");
  EXPECT_TRUE(same(canvas.At(19, 5), 0xFFFFFFFFu));
  EXPECT_GT(hit.HitAt(12, 5), 0);
  EXPECT_EQ(hit.HitAt(25, 5), 0);
  // Moved by a translation, the anchored grid moves along.
  rs.Translate(20, 0);
  rs.Rectangle(nullptr, 1, 12, 9, 18);
  EXPECT_EQ(row_colours(canvas, 15, 21, 29), "RRBBRRBB");
}

TEST(PatternPainting, InPathGroups) {
  BitmapPtr halves = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t x, int32_t) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  rCanvas canvas(40, 20);
  cRendererSurface& rs = canvas.rs;
  rs.NoPen();
  rs.SetFillPattern(4, 4, [&](cRendererSurface* tile) { tile->BlitBitmap(halves.get(), 0, 0, 4, 4, false); });
  cPathGroup group;
  ASSERT_TRUE(rs.BeginRecording(&group, true, false));
  rs.Rectangle(nullptr, 10, 2, 18, 10);
  rs.EndRecording();
  EXPECT_TRUE(same(canvas.At(12, 5), 0xFFFFFFFFu));  // recorded only
  cHitTest hit;
  rs.DrawPathGroupNoOffset(&group, &hit);
  EXPECT_EQ(row_colours(canvas, 5, 10, 18), "RRBBRRBB");
  EXPECT_GT(hit.HitAt(12, 5), 0);
}

TEST(ImageDrawing, HitTestRecordingAreas) {
  BitmapPtr holed = zef_test::bitmap_of(20, 20, bmf_32BGRA, [](int32_t x, int32_t y) {
    return x >= 6 && x < 14 && y >= 6 && y < 14 ? 0x00000000u : 0xFF0000FFu;
  });
  rCanvas canvas(40, 40);
  cHitTest hit;
  hit.SetRecordAreas(true);
  canvas.rs.DrawBitmap(holed.get(), false, &hit, 10, 10, 30, 30);
  EXPECT_GT(hit.HitAt(20, 20), 0);  // the hole is part of the area
  EXPECT_EQ(hit.HitAt(35, 35), 0);
}

TEST(ImageDrawing, WaveAndSwirlMoveTheImage) {
  BitmapPtr stripes = zef_test::bitmap_of(40, 40, bmf_32BGRA, [](int32_t x, int32_t) { return x % 8 < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
  rCanvas plain(40, 40);
  plain.rs.DrawBitmap(stripes.get(), false, nullptr, 0, 0, 40, 40);
  for (bool anti_alias : {true, false}) {
    SCOPED_TRACE(anti_alias);
    rCanvas waved(40, 40);
    waved.rs.SetAntiAlias(anti_alias);
    waved.rs.AddSwirl();
    waved.rs.SetDistortionCenter(20, 20);
    waved.rs.DrawBitmap(stripes.get(), false, nullptr, 0, 0, 40, 40);
    EXPECT_EQ(waved.rs.LastImageSampler(), anti_alias ? IMAGE_SAMPLER_BILINEAR : IMAGE_SAMPLER_NEAREST);
    int differing = 0;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const rRGBA a = plain.At(x, y), b = waved.At(x, y);
        differing += a.r != b.r || a.b != b.b;
      }
    }
    EXPECT_GT(differing, 100);
    // Without the normal paint mode the image is not distorted.
    waved.rs.NoDistortion();
    waved.rs.DrawBitmap(stripes.get(), false, nullptr, 0, 0, 40, 40);
    if (anti_alias) {
      EXPECT_TRUE(same(waved.At(2, 20), 0xFFFF0000u));
      EXPECT_TRUE(same(waved.At(6, 20), 0xFF0000FFu));
    }
  }
}

TEST(ImageDrawing, ThroughAnEffectLayer) {
  BitmapPtr red = zef_test::bitmap_of(4, 4, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; });
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied);
    rCanvas canvas(40, 40);
    int calls = 0;
    int32_t width = 0, height = 0;
    bool red_inside = false;
    canvas.rs.SetEffect(
        [&](cBitmap* bitmap, bool&) {
          ++calls;
          width = bitmap->Width();
          height = bitmap->Height();
          red_inside = pixel_at(*bitmap, width / 2, height / 2).r == 255 && pixel_at(*bitmap, width / 2, height / 2).g == 0;
          // The effect turns it blue.
          for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
              uint8_t* p = bitmap->ScanLine(y) + 4 * x;
              std::swap(p[0], p[2]);
            }
          }
        },
        0);
    cHitTest hit;
    canvas.rs.DrawBitmap(red.get(), premultiplied, &hit, 10, 12, 20, 22);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(width, 10, 1);
    EXPECT_NEAR(height, 10, 1);
    EXPECT_TRUE(red_inside);
    EXPECT_TRUE(same(canvas.At(15, 17), 0xFF0000FFu)) << canvas.At(15, 17);
    EXPECT_TRUE(same(canvas.At(25, 17), 0xFFFFFFFFu));
    EXPECT_GT(hit.HitAt(15, 17), 0);  // in device pixels, not the layer's
    EXPECT_EQ(hit.HitAt(5, 5), 0);
  }
}

// A pre-multiplied bitmap in R, G, B, A or B, G, R, A order is filtered where it lies, and
// so is a straight-alpha one whose pixels are all opaque: through every sampler, a source
// part, rotation, perspective, a wave, a tint, a composition mode and into the hit mask
// it gives the bytes of the same picture in A, B, G, R order, which is converted first.
TEST(ImageDrawing, BitmapsReadInPlaceDrawAsConvertedOnes) {
  // Translucent pre-multiplied pixels, every channel different.
  auto translucent = [](int32_t x, int32_t y) {
    const uint32_t a = 96 + uint32_t(x * 7 + y * 13) % 160;
    const uint32_t r = a * uint32_t((x * 37 + y * 11) % 256) / 255, g = a * uint32_t((x * 19 + y * 53) % 256) / 255,
                   b = a * uint32_t((x * 71 + y * 7) % 256) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
  };
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> setup;
    std::function<void(cRendererSurface&, cBitmap*, cHitTest*, bool)> draw;
  } cases[] = {
      {"bilinear halved", [](cRendererSurface&) {},
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 1.5, 2.25, 13.5, 11.25); }},
      {"bilinear enlarged, a source part", [](cRendererSurface&) {},
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmapRect(b, 3, 2, 19, 15, p, hit, 2.5, 1, 37, 29.5); }},
      {"bilinear rotated", [](cRendererSurface& rs) { rs.Rotate(17); },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 8, -2, 30, 18); }},
      {"nearest", [](cRendererSurface& rs) { rs.SetAntiAlias(false); },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 0.5, 0.5, 33, 27); }},
      {"resampled", [](cRendererSurface& rs) { rs.SetImageFilter(IMAGE_FILTER_BICUBIC); },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 3, 3, 11, 9); }},
      {"2 x 2 kernel", [](cRendererSurface& rs) { rs.SetImageFilter(IMAGE_FILTER_KAISER); },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 2.5, 1.5, 26.5, 19.5); }},
      {"general kernel enlarged", [](cRendererSurface& rs) { rs.SetImageFilter(IMAGE_FILTER_LANCZOS); },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 0, 0, 38, 30); }},
      {"perspective",
       [](cRendererSurface& rs) {
         const double quad[8] = {2, 2, 36, 6, 34, 28, 4, 30};
         rs.Perspective(quad, 0, 0, 24, 18);
       },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 0, 0, 24, 18); }},
      {"swirled",
       [](cRendererSurface& rs) {
         rs.AddSwirl();
         rs.SetDistortionCenter(20, 16);
       },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 0, 0, 40, 32); }},
      {"tinted",
       [](cRendererSurface& rs) {
         rs.State().imageTintMode = COMPOSITION_MULTIPLY;
         rs.State().imageTintColor = paint_color(255, 128, 0, 200);
       },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 1, 1, 37, 29); }},
      {"composed", [](cRendererSurface& rs) { rs.SetCompositionMode(COMPOSITION_MULTIPLY); },
       [](cRendererSurface& rs, cBitmap* b, cHitTest* hit, bool p) { rs.DrawBitmap(b, p, hit, 2, 1, 30, 25); }},
  };
  // Opaque pixels read as straight alpha.
  auto opaque = [&](int32_t x, int32_t y) { return translucent(x, y) | 0xFF000000u; };
  for (const bool premultiplied : {true, false}) {
    const auto pixel = premultiplied ? std::function<uint32_t(int32_t, int32_t)>(translucent)
                                     : std::function<uint32_t(int32_t, int32_t)>(opaque);
    BitmapPtr converted = zef_test::bitmap_of(24, 18, bmf_32ABGR, pixel);
    for (int32_t selector : {bmf_32BGRA, bmf_32RGBA}) {
      BitmapPtr in_place = zef_test::bitmap_of(24, 18, selector, pixel);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(selector) +
                     (premultiplied ? " pre-multiplied" : " straight"));
        rCanvas ours(40, 32, bmf_32BGRA, 0xFF3060A0u), theirs(40, 32, bmf_32BGRA, 0xFF3060A0u);
        cHitTest our_hit, their_hit;
        c.setup(ours.rs);
        c.setup(theirs.rs);
        // Twice: the second draw takes the kept answer of whether the bitmap is opaque.
        for (int pass = 0; pass < 2; ++pass) {
          c.draw(ours.rs, in_place.get(), &our_hit, premultiplied);
          c.draw(theirs.rs, converted.get(), &their_hit, premultiplied);
        }
        EXPECT_EQ(ours.ChangedPixels(), theirs.ChangedPixels());
        EXPECT_EQ(ours.Pixels(), theirs.Pixels());
        int hits = 0;
        for (int32_t y = 0; y < 32; ++y) {
          for (int32_t x = 0; x < 40; ++x) {
            EXPECT_EQ(our_hit.HitAt(x, y), their_hit.HitAt(x, y)) << x << "," << y;
            hits += our_hit.HitAt(x, y) > 0;
          }
        }
        EXPECT_GT(hits, 0);
      }
    }
  }
}

// The answer whether a straight bitmap is opaque is kept only while the bitmap is unchanged:
// one that gains a transparent pixel (and says so by its serial) is converted again.
TEST(ImageDrawing, AStraightBitmapThatStopsBeingOpaqueIsConvertedAgain) {
  auto pixel = [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 9) << 16 | uint32_t(y * 11) << 8 | 0x40u; };
  BitmapPtr ours_bitmap = zef_test::bitmap_of(16, 12, bmf_32BGRA, pixel);
  BitmapPtr reference = zef_test::bitmap_of(16, 12, bmf_32ABGR, pixel);
  rCanvas ours(20, 16, bmf_32BGRA, 0xFF3060A0u), theirs(20, 16, bmf_32BGRA, 0xFF3060A0u);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Pixel (5, 5) becomes transparent, its colour kept: wrong if read as pre-multiplied.
      for (cBitmap* b : {ours_bitmap.get(), reference.get()}) b->ScanLine(5)[4 * 5 + b->Order()[3]] = 0;
      ours_bitmap->IncSerial();
      reference->IncSerial();
    }
    ours.rs.DrawBitmap(ours_bitmap.get(), false, nullptr, 1.5, 1.5, 19, 14);
    theirs.rs.DrawBitmap(reference.get(), false, nullptr, 1.5, 1.5, 19, 14);
    EXPECT_EQ(ours.Pixels(), theirs.Pixels()) << pass;
  }
}

// A bitmap drawn onto the surface it is bound to reads its picture as it was before the
// drawing began, not the rows the drawing has already changed.
TEST(ImageDrawing, ABitmapDrawnOntoItselfReadsItsPictureBefore) {
  auto pixel = [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 9) << 16 | uint32_t(y * 11) << 8 | 0x40u; };
  for (uint8_t filter : {IMAGE_FILTER_BILINEAR, IMAGE_FILTER_LANCZOS}) {
    SCOPED_TRACE(int(filter));
    BitmapPtr before = zef_test::bitmap_of(24, 20, bmf_32BGRA, pixel);
    rCanvas self(24, 20), other(24, 20);
    for (rCanvas* canvas : {&self, &other}) {
      for (int32_t y = 0; y < 20; ++y) std::memcpy(canvas->bitmap->ScanLine(y), before->ScanLine(y), 24 * 4);
      canvas->rs.SetImageFilter(filter);
    }
    self.rs.DrawBitmap(self.bitmap.get(), true, nullptr, 3, 2, 27, 22);
    other.rs.DrawBitmap(before.get(), true, nullptr, 3, 2, 27, 22);
    EXPECT_EQ(self.Pixels(), other.Pixels());
  }
}

// ---- blit ----

TEST(BlitBitmap, CopiesCutsAndBlends) {
  // Source: each pixel's red is its column, green its row; alpha as given.
  auto source_of = [](int32_t selector, uint8_t alpha) {
    return zef_test::bitmap_of(6, 4, selector, [alpha](int32_t x, int32_t y) {
      return color_rgba(uint8_t(10 + x), uint8_t(20 + y), 30, alpha);
    });
  };
  {
    // x = -3 skips three columns and starts at device column 0.
    rCanvas canvas(10, 10, bmf_32RGBA, 0xFF000000u);
    BitmapPtr source = source_of(bmf_32BGRA, 255);
    canvas.rs.BlitBitmap(source.get(), -3, 2, 6, 4, false);
    EXPECT_EQ(canvas.At(0, 2).r, 13);
    EXPECT_EQ(canvas.At(2, 5).r, 15);
    EXPECT_EQ(canvas.At(2, 5).g, 23);
    EXPECT_EQ(canvas.At(3, 2).r, 0);  // the copy is 3 wide
    EXPECT_EQ(canvas.At(0, 6).r, 0);
  }
  {
    // At x = W nothing; a size beyond both is cut.
    rCanvas canvas(10, 10, bmf_32RGBA, 0xFF000000u);
    BitmapPtr source = source_of(bmf_32BGRA, 255);
    canvas.rs.BlitBitmap(source.get(), 10, 0, 6, 4, false);
    canvas.rs.BlitBitmap(source.get(), 0, 10, 6, 4, false);
    for (int32_t y = 0; y < 10; ++y) {
      for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(canvas.At(x, y).r, 0);
    }
    canvas.rs.BlitBitmap(source.get(), 7, 8, 1000, 1000, false);
    EXPECT_EQ(canvas.At(9, 9).r, 12);
    EXPECT_EQ(canvas.At(9, 9).g, 21);
  }
  {
    // 24 bits with a source offset into 32 bits: pixels 3 bytes apart, alpha untouched.
    rCanvas canvas(10, 10, bmf_32ABGR, 0x80000000u);
    BitmapPtr source = source_of(bmf_24RGB, 255);
    canvas.rs.BlitBitmap(source.get(), -2, -1, 4, 4, false);
    EXPECT_EQ(canvas.At(0, 0).r, 12);
    EXPECT_EQ(canvas.At(0, 0).g, 21);
    EXPECT_EQ(canvas.At(1, 2).r, 13);
    EXPECT_EQ(canvas.At(1, 2).a, 0x80);
    // Blend asked of a 24-bit source copies too.
    canvas.rs.BlitBitmap(source.get(), 5, 5, 1, 1, true);
    EXPECT_EQ(canvas.At(5, 5).r, 10);
    EXPECT_EQ(canvas.At(5, 5).a, 0x80);
  }
  struct Blend {
    const char* name;
    uint8_t source_alpha;
    uint32_t destination;  // argb
    int r, a;              // expected red and alpha
  } blends[] = {
      // alpha 0: (255 x d shr 8) + s; alpha 255 - (255 - da) x 255 shr 8.
      {"alpha 0 over opaque", 0, 0xFF640000u, (255 * 100 >> 8) + 10, 255 - (0 * 255 >> 8)},
      {"alpha 0 over transparent stays 0", 0, 0x00640000u, (255 * 100 >> 8) + 10, 0},
      {"alpha 255 copies", 255, 0x00640000u, 10, 255},
      {"alpha 128", 128, 0x40C80000u, (127 * 200 >> 8) + 10, 255 - ((255 - 0x40) * 127 >> 8)},
  };
  for (const Blend& c : blends) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(4, 4, bmf_32BGRA, c.destination);
    BitmapPtr source = source_of(bmf_32RGBA, c.source_alpha);
    canvas.rs.BlitBitmap(source.get(), 0, 0, 1, 1, true);
    EXPECT_EQ(canvas.At(0, 0).r, c.r);
    EXPECT_EQ(canvas.At(0, 0).a, c.a);
    // Without blend alpha is copied.
    canvas.rs.BlitBitmap(source.get(), 1, 1, 1, 1, false);
    EXPECT_EQ(canvas.At(1, 1).a, c.source_alpha);
  }
  // Nothing while detached.
  rCanvas canvas(4, 4, bmf_32BGRA, 0xFF000000u);
  BitmapPtr source = source_of(bmf_32RGBA, 255);
  canvas.rs.Detach();
  canvas.rs.BlitBitmap(source.get(), 0, 0, 4, 4, false);
  EXPECT_EQ(canvas.At(0, 0).r, 0);
}

// A copy without blending puts each channel where the target's order has it, whole rows
// at once where both orders agree: every pair of orders, cut at the target's edges.
TEST(BlitBitmap, CopyKeepsEveryChannelForEveryPairOfOrders) {
  constexpr int32_t cnSelectors[] = {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR};
  for (int32_t from : cnSelectors) {
    for (int32_t to : {bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
      SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
      BitmapPtr source = zef_test::bitmap_of(7, 5, from, [](int32_t x, int32_t y) {
        return color_rgba(uint8_t(10 + x), uint8_t(20 + y), uint8_t(30 + x * y), uint8_t(40 + x + 7 * y));
      });
      rCanvas canvas(9, 6, to, 0x80FFFFFFu);
      canvas.rs.BlitBitmap(source.get(), 4, -1, 7, 5, false);
      const bool alpha = from >= bmf_32RGBA;
      for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
          const rRGBA p = canvas.At(x, y);
          const int32_t sx = x - 4, sy = y + 1;
          if (x < 4 || y > 3) {
            ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255 && p.a == 0x80) << x << ", " << y;
            continue;
          }
          ASSERT_EQ(p.r, 10 + sx) << x << ", " << y;
          ASSERT_EQ(p.g, 20 + sy) << x << ", " << y;
          ASSERT_EQ(p.b, 30 + sx * sy) << x << ", " << y;
          ASSERT_EQ(p.a, alpha ? 40 + sx + 7 * sy : 0x80) << x << ", " << y;
        }
      }
    }
  }
}

// The nearest and bilinear span generators give AGG's filters over a transparent border
// byte for byte, through the column table (scales, offsets, mirrors, horizontal shear:
// the table rebuilt for every span; at its size across, where the end of the span tells the
// even steps) and pixel by pixel (vertical shear, rotation), with rows mapped in integers or
// not (far rows, rows off the subpixels), with
// taps inside, on the border and outside, on sources without an inside column or row,
// for spans of odd and even lengths, repeated (the table kept) and moved, and enlarged
// (the rows of each column mixed once for the span; down, in a sweep of one span a row,
// each source row mixed across once for the rows on it), and on whole pixels (copied). With SwapRedBlue
// the bytes are read as B, G, R, A, as AGG's B, G, R, A pixel format reads them.
// The first pixel where two spans differ, or -1.
int first_difference(const std::vector<agg::rgba8>& a, const std::vector<agg::rgba8>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a) return int(i);
  }
  return -1;
}

template <template <class> class Ours, template <class, class> class Aggs, bool SwapRedBlue = false>
void expect_spans_as_aggs() {
  using tInterpolator = agg::span_interpolator_linear<agg::trans_affine>;
  using tFormat = std::conditional_t<SwapRedBlue, agg::pixfmt_bgra32, agg::pixfmt_rgba32>;
  using tSource = agg::image_accessor_clip<tFormat>;
  struct Case {
    int width, height;
    agg::trans_affine inverse;  // device to source
    int y0 = 0;                 // the rows drawn begin 4 above it
  } cases[] = {
      {64, 48, agg::trans_affine(2, 0, 0, 2, 0, 0)},  // halved
      {64, 48, agg::trans_affine(2, 0, 0, 2, -3.3, 1.7)},
      {7, 5, agg::trans_affine(0.5, 0, 0, 0.5, 0, 0)},  // doubled
      {7, 5, agg::trans_affine(0.37, 0, 0, 0.61, -0.9, -0.2)},
      {7, 5, agg::trans_affine(1.0 / 3, 0, 0, 1.0 / 3, 0.25, 0.75)},
      // Enlarged so far that the pixels of a span share their columns (ten to a column, and
      // three or four), forwards and mirrored, and under a horizontal shear.
      {30, 9, agg::trans_affine(0.1, 0, 0, 0.1, 0.35, 0.2)},
      {30, 9, agg::trans_affine(0.29, 0, 0, 0.4, -1.3, 0.6)},
      {30, 9, agg::trans_affine(-0.26, 0, 0, 0.3, 29.4, 0.1)},
      {30, 9, agg::trans_affine(0.2, 0, 0.05, 0.25, 1.5, 0)},
      // Enlarged down: on whole source rows every fourth row, and upside down.
      {30, 9, agg::trans_affine(0.25, 0, 0, 0.25, 0, 0)},
      {30, 9, agg::trans_affine(0.3, 0, 0, -0.35, 0.2, 8.9)},
      // On whole source pixels (copied): at its size, moved by whole pixels.
      {30, 9, agg::trans_affine(1, 0, 0, 1, 0, 0)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, -4, 3)},
      // At its size across, moved by a part of a pixel (steady columns), the rows a little
      // scaled as a fitted view's; and nearly at its size, the columns one after the other
      // but their fraction drifting, from none at the first.
      {30, 9, agg::trans_affine(1, 0, 0, 0.9987, -3.6, -1.2)},
      {30, 9, agg::trans_affine(0.995, 0, 0, 1, 0.3, 0)},
      {30, 9, agg::trans_affine(1.004, 0, 0, 1, -0.002, 0)},
      // Moved by a part of a pixel on wider sources: more counts of pixels inside, modulo 8.
      {37, 5, agg::trans_affine(1, 0, 0, 1, -0.5, 0.25)},
      {41, 4, agg::trans_affine(1, 0, 0, 1, 2.75, -0.5)},
      {44, 3, agg::trans_affine(1, 0, 0, 1, -7.125, 0.375)},
      // At its size across, where the span's end decides whether the columns step evenly: by
      // parts of a subpixel, by half a subpixel (rounded away), a whisker over the size, and
      // all columns left or right of the source.
      {30, 9, agg::trans_affine(1, 0, 0, 1, 0.1, 0)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, 1.0 / 512, 0)},
      {30, 9, agg::trans_affine(1 + 1.0 / (1 << 30), 0, 0, 1, -2, 0)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, -1000.25, 0)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, 1000, 0)},
      // Rows mapped in integers where that is exact: upside down, two source rows a row, on
      // quarters; and by the mapping where it is not (half a subpixel down), or too far down.
      {30, 9, agg::trans_affine(1, 0, 0, -1, 0, 9)},
      {30, 9, agg::trans_affine(1, 0, 0, 2, -1, 0.5)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, 0.5, 0.375)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, 0, 1.0 / 512)},
      {30, 9, agg::trans_affine(1, 0, 0, 1, 0, -67108861.0), 67108861},
      {30, 9, agg::trans_affine(1, 0, 0, 1, 0, 67108870.0), -67108870},
      {30, 9, agg::trans_affine(1.37, 0, 0, 0.93, 2.5, -1.25)},
      {30, 9, agg::trans_affine(-1.5, 0, 0, 1, 31.2, 0.1)},  // mirrored
      {30, 9, agg::trans_affine(1, 0, 0, -0.8, 0.3, 9.7)},  // upside down
      {30, 9, agg::trans_affine(1.1, 0, 0.3, 1.2, -2, 0)},  // horizontal shear
      {30, 9, agg::trans_affine(1.1, 0.2, 0, 1.2, 1, -2)},  // vertical shear
      {30, 9, agg::trans_affine_rotation(0.3) * agg::trans_affine_translation(5, -2)},
      {1, 1, agg::trans_affine(0.3, 0, 0, 0.3, -0.4, -0.4)},
      {2, 2, agg::trans_affine(0.25, 0, 0, 0.25, -0.2, 0.1)},
      {1, 6, agg::trans_affine(0.2, 0, 0, 0.5, -0.3, 0)},
      {6, 1, agg::trans_affine(0.5, 0, 0, 0.2, 0, -0.3)},
  };
  // Spans (x, length): whole rows, odd and even, single pixels, starting outside.
  const std::pair<int, unsigned> spans[] = {{-6, 90}, {-6, 90}, {0, 1},  {3, 7}, {4, 7},
                                            {-2, 12}, {3, 7},   {5, 2}, {-6, 90}};
  // A rectangle's sweep: one span, row after row, so that the table serves every row.
  const std::pair<int, unsigned> sweeps[] = {{-6, 90}, {3, 37}, {2, 13}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    std::vector<agg::int8u> pixels(size_t(c.width) * c.height * 4);
    for (agg::int8u& b : pixels) b = agg::int8u(random());
    agg::rendering_buffer rows(pixels.data(), unsigned(c.width), unsigned(c.height), c.width * 4);
    tFormat format(rows);
    tSource source(format, agg::rgba8(0, 0, 0, 0));
    agg::trans_affine inverse = c.inverse;
    tInterpolator ours_step(inverse), aggs_step(inverse);
    auto made = [&] {
      if constexpr (SwapRedBlue) {
        return Ours<tInterpolator>(rows, ours_step, true);
      } else {
        return Ours<tInterpolator>(rows, ours_step);
      }
    };
    auto ours = made();
    Aggs<tSource, tInterpolator> aggs(source, aggs_step);
    for (int y = c.y0 - 4; y < c.y0 + 2 * c.height + 4; ++y) {
      for (const auto& [x, len] : spans) {
        // Filled beforehand, so that a pixel left out shows.
        std::vector<agg::rgba8> mine(len, agg::rgba8(1, 2, 3, 4)), theirs(len);
        ours.generate(mine.data(), x, y, len);
        aggs.generate(theirs.data(), x, y, len);
        ASSERT_EQ(first_difference(mine, theirs), -1)
            << c.width << "x" << c.height << " inverse " << c.inverse.sx << "," << c.inverse.shy << ","
            << c.inverse.shx << "," << c.inverse.sy << "," << c.inverse.tx << "," << c.inverse.ty << " span " << x
            << "+" << len << " y " << y;
      }
    }
    for (const auto& [x, len] : sweeps) {
      auto swept = made();
      for (int y = c.y0 - 4; y < c.y0 + 2 * c.height + 4; ++y) {
        std::vector<agg::rgba8> mine(len, agg::rgba8(1, 2, 3, 4)), theirs(len);
        swept.generate(mine.data(), x, y, len);
        aggs.generate(theirs.data(), x, y, len);
        ASSERT_EQ(first_difference(mine, theirs), -1)
            << c.width << "x" << c.height << " inverse " << c.inverse.sx << "," << c.inverse.sy << ","
            << c.inverse.tx << "," << c.inverse.ty << " swept span " << x << "+" << len << " y " << y;
      }
    }
  }
}

TEST(ImageDrawing, NearestSpanAsAggs) { expect_spans_as_aggs<rSpanImageNearest, agg::span_image_filter_rgba_nn>(); }

TEST(ImageDrawing, BilinearSpanAsAggs) {
  expect_spans_as_aggs<rSpanImageBilinear, agg::span_image_filter_rgba_bilinear>();
  expect_spans_as_aggs<rSpanImageBilinear, agg::span_image_filter_rgba_bilinear, true>();
}

// A span read as B, G, R, A has red and blue swapped back after the generator: eight pixels
// a step with AVX2 and one at a time plainly, each to the bytes of a pixel-by-pixel swap,
// for every length from none to past three steps (a four after the eights, the last three
// one at a time) and longer, begun at each pixel of a 32-byte block; the pixels around the
// span stay as they were. Through the finish as the painter calls it, too.
TEST(ImageDrawing, SpanFinishSwapsRedAndBlueBackEveryWay) {
  std::vector<unsigned> lengths;
  for (unsigned len = 0; len <= 28; ++len) lengths.push_back(len);
  lengths.insert(lengths.end(), {63, 64, 65, 1001});
  rImageTintSpan idle;
  idle.Init(COMPOSITION_DST, paint_color(0, 0, 0, 255));
  std::mt19937 random(31);
  for (const unsigned len : lengths) {
    for (unsigned skew = 0; skew < 8; ++skew) {
      std::vector<agg::rgba8> given(skew + len + 3);
      for (agg::rgba8& p : given) p = agg::rgba8(random() & 255, random() & 255, random() & 255, random() & 255);
      std::vector<agg::rgba8> expected = given;
      for (unsigned i = skew; i < skew + len; ++i) std::swap(expected[i].r, expected[i].b);
      for (const bool wide : {false, true}) {
        if (wide && !cpu_has_avx2()) continue;
        std::vector<agg::rgba8> span = given;
        rImageSpanFinish::SwapRedBlue(span.data() + skew, len, wide);
        ASSERT_EQ(first_difference(span, expected), -1) << "length " << len << " at " << skew << " wide " << wide;
      }
      std::vector<agg::rgba8> span = given;
      rImageSpanFinish finish(idle, false, true);
      finish.generate(span.data() + skew, 0, 0, len);
      ASSERT_EQ(first_difference(span, expected), -1) << "length " << len << " at " << skew << " through the finish";
    }
  }
}

// A picture drawn on whole pixels is blended from its own rows (render_image_spans) to the
// bytes AGG's span renderer gives with the generator's colours: opaque runs, translucent and
// transparent pixels, source orders B, G, R, A and R, G, B, A on every 32-bit target order
// and a 24-bit one, pre-multiplied and plain; outlines on whole pixels, at fractions (partial
// covers) and round; scan lines with covers per pixel and solid ones; the target's clip box
// cutting the spans; scaled and fractional mappings (no whole part) alongside.
// The first width pixels of each of a bitmap's rows, as one run of bytes.
std::vector<uint8_t> rows_bytes(const BitmapPtr& bitmap, int32_t width, int32_t height, int32_t bytes) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < height; ++y) out.insert(out.end(), bitmap->ScanLine(y), bitmap->ScanLine(y) + width * bytes);
  return out;
}

// Where two drawings' bytes first differ, or -1 where they are the same.
ptrdiff_t first_difference(const std::vector<uint8_t>& mine, const std::vector<uint8_t>& theirs) {
  if (mine.size() != theirs.size()) return ptrdiff_t(std::min(mine.size(), theirs.size()));
  const auto at = std::mismatch(mine.begin(), mine.end(), theirs.begin());
  return at.first == mine.end() ? -1 : at.first - mine.begin();
}

TEST(ImageDrawing, PictureRowsBlendAsTheirColours) {
  using tInterpolator = agg::span_interpolator_linear<agg::trans_affine>;
  using tBase = agg::renderer_base<cPixelAccess>;
  constexpr int32_t cnWidth = 40, cnHeight = 24;
  struct Case {
    const char* name;
    agg::trans_affine inverse;  // device to source
    double x1, y1, x2, y2;      // the outline's box
    bool round;
  } cases[] = {
      {"whole", agg::trans_affine_translation(-5, -3), 5, 3, 35, 20, false},
      {"whole, cut by the surface", agg::trans_affine_translation(4, 2), -4, -2, 26, 16, false},
      {"whole, outline at fractions", agg::trans_affine_translation(-5, -3), 5.3, 3.6, 34.4, 19.5, false},
      {"whole, round outline", agg::trans_affine_translation(-6, -2), 6, 2, 36, 22, true},
      {"fraction", agg::trans_affine_translation(-5.5, -3), 5, 3, 35, 20, false},
      {"scaled", agg::trans_affine(0.5, 0, 0, 0.5, -2, -1), 4, 2, 39, 23, false},
  };
  const int32_t selectors[] = {bmf_32BGRA, bmf_32RGBA, bmf_32ARGB, bmf_32ABGR, bmf_24RGB};
  const agg::rect_i clips[] = {{0, 0, cnWidth - 1, cnHeight - 1}, {9, 5, 27, 18}};
  std::mt19937 random(11);
  // Short runs of opaque pixels between translucent and transparent ones; every third row
  // opaque throughout, so that long runs meet the outline's partial covers.
  std::vector<agg::int8u> pixels(30 * 17 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const unsigned kind = i / (30 * 4) % 3 == 0 ? 7 : random() % 8;
    const agg::int8u a = kind == 0 ? 0 : kind == 1 ? agg::int8u(random() % 255) : 255;
    for (int c = 0; c < 3; ++c) pixels[i + size_t(c)] = agg::int8u(random() % (unsigned(a) + 1));
    pixels[i + 3] = a;
  }
  agg::rendering_buffer rows(pixels.data(), 30, 17, 30 * 4);
  for (const Case& c : cases) {
    for (const bool bgra : {true, false}) {
      for (const int32_t selector : selectors) {
        for (const int access : {int(ACCESSOR_PRE), int(ACCESSOR_PLAIN)}) {
          for (const agg::rect_i& clip : clips) {
            for (const bool solid : {false, true}) {
              SCOPED_TRACE(testing::Message() << c.name << (bgra ? " bgra" : " rgba") << " onto " << selector
                                              << " accessor " << access << " clip " << clip.x1 << "," << clip.y1
                                              << (solid ? " solid spans" : ""));
              auto draw = [&](bool from_rows) {
                BitmapPtr target = zef_test::bitmap_of(cnWidth, cnHeight, selector, [](int32_t x, int32_t y) {
                  return color_rgba(uint8_t(7 * x), uint8_t(11 * y), uint8_t(x * y), uint8_t(128 + x + y));
                });
                cSurfaceBitmap surface;
                surface.Bind(target.get(), true);
                tBase base(*surface.Accessor(uint8_t(access)));
                base.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
                agg::rasterizer_scanline_aa<> rasterizer;
                if (c.round) {
                  agg::ellipse outline((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2, (c.x2 - c.x1) / 2, (c.y2 - c.y1) / 2);
                  rasterizer.add_path(outline);
                } else {
                  rasterizer.move_to_d(c.x1, c.y1);
                  rasterizer.line_to_d(c.x2, c.y1);
                  rasterizer.line_to_d(c.x2, c.y2);
                  rasterizer.line_to_d(c.x1, c.y2);
                }
                agg::trans_affine inverse = c.inverse;
                tInterpolator interpolator(inverse);
                rSpanImageBilinear<tInterpolator> generator(rows, interpolator, bgra);
                agg::span_allocator<agg::rgba8> spans;
                agg::scanline_u8 covered;
                agg::scanline_p8 packed;
                if (from_rows && solid) {
                  render_image_spans(rasterizer, packed, base, spans, generator, bgra);
                } else if (from_rows) {
                  render_image_spans(rasterizer, covered, base, spans, generator, bgra);
                } else if (solid) {
                  agg::render_scanlines_aa(rasterizer, packed, base, spans, generator);
                } else {
                  agg::render_scanlines_aa(rasterizer, covered, base, spans, generator);
                }
                return rows_bytes(target, cnWidth, cnHeight, selector == bmf_24RGB ? 3 : 4);
              };
              ASSERT_EQ(first_difference(draw(true), draw(false)), -1);
            }
          }
        }
      }
    }
  }
}

// A picture under a master alpha (the rasteriser's gamma scales every cover, as the
// renderer's does) is blended by the accessors eight pixels a step, to the bytes AGG's own
// pixel formats give pixel by pixel with the same colours and covers: alpha 1, 100, 254 and
// 255; shrunk (the drag overlay's 0.84), halved, at its size on whole pixels (rows moved from
// the picture, one cover for the span) and enlarged; moved by fractions; pre-multiplied
// sources with transparent, translucent and opaque pixels; every 32-bit order, pre-multiplied
// and plain; scan lines with covers per pixel and solid ones; the target's clip box cutting.
TEST(ImageDrawing, PicturesUnderAMasterAlphaBlendAsAggs) {
  using tInterpolator = agg::span_interpolator_linear<agg::trans_affine>;
  constexpr int32_t cnWidth = 64, cnHeight = 40;
  struct rCase {
    const char* name;
    agg::trans_affine inverse;  // device to source
    double x1, y1, x2, y2;      // the outline's box
  } cases[] = {
      {"shrunk", agg::trans_affine(1 / 0.84, 0, 0, 1 / 0.84, -3.3 / 0.84, -2.6 / 0.84), 3.3, 2.6, 53.7, 33.1},
      {"halved", agg::trans_affine(2, 0, 0, 2, -4, -2), 2, 1, 36, 25.5},
      {"at its size", agg::trans_affine_translation(-5, -3), 5, 3, 47, 30},
      {"at its size, cut by the surface", agg::trans_affine_translation(9, 4), -9, -4, 33, 23},
      {"a fraction across", agg::trans_affine_translation(-5.25, -3.5), 5.25, 3.5, 47.25, 30.5},
      {"enlarged", agg::trans_affine(1 / 1.5, 0, 0, 1 / 1.5, -1.2, -0.7), 1.8, 1.05, 62.1, 39.2},
  };
  const agg::rect_i clips[] = {{0, 0, cnWidth - 1, cnHeight - 1}, {11, 6, 40, 27}};
  std::mt19937 random(23);
  // Pre-multiplied: runs of opaque pixels between translucent and transparent ones, every
  // third row opaque throughout.
  constexpr int32_t cnSourceW = 42, cnSourceH = 27;
  std::vector<agg::int8u> pixels(size_t(cnSourceW) * cnSourceH * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const unsigned kind = i / (cnSourceW * 4) % 3 == 0 ? 7 : random() % 8;
    const agg::int8u a = kind == 0 ? 0 : kind == 1 ? agg::int8u(random() % 255) : 255;
    for (int c = 0; c < 3; ++c) pixels[i + size_t(c)] = agg::int8u(random() % (unsigned(a) + 1));
    pixels[i + 3] = a;
  }
  agg::rendering_buffer rows(pixels.data(), cnSourceW, cnSourceH, cnSourceW * 4);
  const int32_t selectors[] = {bmf_32BGRA, bmf_32RGBA, bmf_32ARGB, bmf_32ABGR};
  for (const unsigned alpha : {1u, 100u, 254u, 255u}) {
    for (const rCase& c : cases) {
      for (const int32_t selector : selectors) {
        for (const bool pre : {true, false}) {
          for (const agg::rect_i& clip : clips) {
            for (const bool solid : {false, true}) {
              SCOPED_TRACE(testing::Message() << "alpha " << alpha << ", " << c.name << " onto " << selector
                                              << (pre ? " pre" : " plain") << " clip " << clip.x1 << ","
                                              << clip.y1 << (solid ? ", solid spans" : ""));
              auto draw = [&](auto&& base, bool from_rows) {
                base.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
                agg::rasterizer_scanline_aa<> rasterizer;
                rasterizer.gamma(agg::gamma_multiply(alpha / 255.0));
                rasterizer.move_to_d(c.x1, c.y1);
                rasterizer.line_to_d(c.x2, c.y1);
                rasterizer.line_to_d(c.x2, c.y2);
                rasterizer.line_to_d(c.x1, c.y2);
                agg::trans_affine inverse = c.inverse;
                tInterpolator interpolator(inverse);
                rSpanImageBilinear<tInterpolator> generator(rows, interpolator, false);
                agg::span_allocator<agg::rgba8> spans;
                agg::scanline_u8 covered;
                agg::scanline_p8 packed;
                if constexpr (std::is_same_v<std::remove_reference_t<decltype(base)>, agg::renderer_base<cPixelAccess>>) {
                  if (from_rows && solid) {
                    render_image_spans(rasterizer, packed, base, spans, generator, false);
                    return;
                  }
                  if (from_rows) {
                    render_image_spans(rasterizer, covered, base, spans, generator, false);
                    return;
                  }
                }
                if (solid) {
                  agg::render_scanlines_aa(rasterizer, packed, base, spans, generator);
                } else {
                  agg::render_scanlines_aa(rasterizer, covered, base, spans, generator);
                }
              };
              auto start = [](int32_t x, int32_t y) {
                return color_rgba(uint8_t(7 * x), uint8_t(11 * y), uint8_t(x * y), uint8_t(128 + x + y));
              };
              std::vector<uint8_t> ours[2];
              for (const bool from_rows : {false, true}) {
                BitmapPtr target = zef_test::bitmap_of(cnWidth, cnHeight, selector, start);
                cSurfaceBitmap surface;
                surface.Bind(target.get(), true);
                draw(agg::renderer_base<cPixelAccess>(*surface.Accessor(pre ? ACCESSOR_PRE : ACCESSOR_PLAIN)),
                     from_rows);
                ours[from_rows] = rows_bytes(target, cnWidth, cnHeight, 4);
              }
              BitmapPtr reference = zef_test::bitmap_of(cnWidth, cnHeight, selector, start);
              agg::rendering_buffer target_rows(reference->Data(), cnWidth, cnHeight, int(reference->Stride()));
              auto agg_draw = [&](auto pixels) { draw(agg::renderer_base<decltype(pixels)>(pixels), false); };
              switch (selector) {
                case bmf_32BGRA:
                  pre ? agg_draw(agg::pixfmt_bgra32_pre(target_rows)) : agg_draw(agg::pixfmt_bgra32(target_rows));
                  break;
                case bmf_32RGBA:
                  pre ? agg_draw(agg::pixfmt_rgba32_pre(target_rows)) : agg_draw(agg::pixfmt_rgba32(target_rows));
                  break;
                case bmf_32ARGB:
                  pre ? agg_draw(agg::pixfmt_argb32_pre(target_rows)) : agg_draw(agg::pixfmt_argb32(target_rows));
                  break;
                default:
                  pre ? agg_draw(agg::pixfmt_abgr32_pre(target_rows)) : agg_draw(agg::pixfmt_abgr32(target_rows));
                  break;
              }
              const std::vector<uint8_t> theirs = rows_bytes(reference, cnWidth, cnHeight, 4);
              ASSERT_EQ(first_difference(ours[false], theirs), -1) << "span renderer";
              ASSERT_EQ(first_difference(ours[true], theirs), -1) << "picture rows";
            }
          }
        }
      }
    }
  }
}

// A rectangle's rows below a row moved whole from its source row are moved together
// (render_image_spans over rRectangleRows), to the bytes AGG's span renderer gives over the
// same rows one by one with the generator's colours: mappings whose rows step by one source
// row, by minus one and by two, by half a row (every other row whole), on half and on off-grid
// parts of a row, moved a part across; rectangles inside the source and past its top and
// bottom; R, G, B, A and B, G, R, A sources onto 32- and 24-bit targets, pre-multiplied and
// plain; the target's clip box cutting rows and columns, and a band of rows that cuts the rows
// moved together; a full cover and a faded one.
TEST(ImageDrawing, RectangleRowsMovedTogetherAsOneByOne) {
  using tInterpolator = agg::span_interpolator_linear<agg::trans_affine>;
  using tBase = agg::renderer_base<cPixelAccess>;
  constexpr int32_t cnWidth = 40, cnHeight = 26;
  struct Case {
    const char* name;
    agg::trans_affine inverse;  // device to source
    int x1, y1, x2, y2;         // the rectangle
  } cases[] = {
      {"at its size", agg::trans_affine_translation(-5, -3), 5, 3, 35, 20},
      {"past the source's top and bottom", agg::trans_affine_translation(-5, -6), 5, 0, 35, 26},
      {"upside down", agg::trans_affine(1, 0, 0, -1, -5, 20), 5, 2, 35, 24},
      {"two source rows a row", agg::trans_affine(1, 0, 0, 2, -5, -5.5), 5, 1, 35, 14},
      {"half a source row a row", agg::trans_affine(1, 0, 0, 0.5, -5, -1.25), 5, 1, 35, 26},
      {"half a row down", agg::trans_affine_translation(-5, -3.5), 5, 3, 35, 20},
      {"off the subpixels down", agg::trans_affine_translation(-5, -3 + 1.0 / 1024), 5, 3, 35, 20},
      {"a part across", agg::trans_affine_translation(-5.25, -3), 5, 3, 35, 20},
  };
  const int32_t selectors[] = {bmf_32BGRA, bmf_32RGBA, bmf_24RGB};
  // The whole target, a box, and a band of rows below the rectangles' first rows.
  const agg::rect_i clips[] = {{0, 0, cnWidth - 1, cnHeight - 1}, {9, 5, 27, 18}, {2, 12, 37, 15}};
  std::mt19937 random(17);
  // Opaque rows (moved as they stand) and rows with translucent and clear pixels; the source
  // is rows 1 to 17 of 19, between two opaque rows that show where a row outside it is read.
  std::vector<agg::int8u> pixels(30 * 19 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const unsigned kind = i / (30 * 4) % 2 == 0 ? 7 : random() % 8;
    const agg::int8u a = kind == 0 ? 0 : kind == 1 ? agg::int8u(random() % 255) : 255;
    for (int c = 0; c < 3; ++c) pixels[i + size_t(c)] = agg::int8u(random() % (unsigned(a) + 1));
    pixels[i + 3] = a;
  }
  agg::rendering_buffer rows(pixels.data() + 30 * 4, 30, 17, 30 * 4);
  for (const Case& c : cases) {
    for (const bool bgra : {true, false}) {
      for (const int32_t selector : selectors) {
        for (const int access : {int(ACCESSOR_PRE), int(ACCESSOR_PLAIN)}) {
          for (const agg::rect_i& clip : clips) {
            for (const double fade : {1.0, 0.55}) {
              SCOPED_TRACE(testing::Message() << c.name << (bgra ? " bgra" : " rgba") << " onto " << selector
                                              << " accessor " << access << " clip " << clip.x1 << "," << clip.y1
                                              << " fade " << fade);
              auto draw = [&](bool together) {
                BitmapPtr target = zef_test::bitmap_of(cnWidth, cnHeight, selector, [](int32_t x, int32_t y) {
                  return color_rgba(uint8_t(7 * x), uint8_t(11 * y), uint8_t(x * y), uint8_t(128 + x + y));
                });
                cSurfaceBitmap surface;
                surface.Bind(target.get(), true);
                tBase base(*surface.Accessor(uint8_t(access)));
                base.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
                cRegionRasterizer rasterizer;
                rasterizer.gamma(agg::gamma_multiply(fade));
                rRectangleRows rectangle;
                EXPECT_TRUE(rectangle.Init(rasterizer, rRectI{.y1 = c.y1, .x1 = c.x1, .x2 = c.x2, .y2 = c.y2}));
                agg::trans_affine inverse = c.inverse;
                tInterpolator interpolator(inverse);
                rSpanImageBilinear<tInterpolator> generator(rows, interpolator, bgra);
                agg::span_allocator<agg::rgba8> spans;
                agg::scanline_p8 packed;
                if (together) {
                  render_image_spans(rectangle, packed, base, spans, generator, bgra);
                } else {
                  agg::render_scanlines_aa(rectangle, packed, base, spans, generator);
                }
                return rows_bytes(target, cnWidth, cnHeight, selector == bmf_24RGB ? 3 : 4);
              };
              ASSERT_EQ(first_difference(draw(true), draw(false)), -1);
            }
          }
        }
      }
    }
  }
}

// A picture drawn at its size, moved by whole pixels, halves and quarters, forwards and back,
// through render_image_spans (rows moved or filtered straight from the picture) and through
// AGG's span renderer with our generator, gives the bytes AGG's bilinear filter gives: pictures
// of one pixel, one row, one column, narrower than eight and wider, opaque and half-transparent,
// read as B, G, R, A and R, G, B, A, scan lines with covers and solid ones, the target's clip
// box cutting each side in turn. The outline reaches a pixel beyond the picture, where its
// edges blend with what lies below.
TEST(ImageDrawing, PicturesAtOffsetsDrawAsAggs) {
  using tInterpolator = agg::span_interpolator_linear<agg::trans_affine>;
  using tBase = agg::renderer_base<cPixelAccess>;
  constexpr int32_t cnSize = 24;  // the target's sides
  constexpr double cnAt = 6;      // where the picture goes before its offset
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {9, 1}, {5, 3}, {7, 4}, {17, 5}};  // width, height
  const double offsets[] = {0, 3, -2, 0.5, -0.5, 0.25, -1.75, 4.75};
  // The whole target, then cut on the left, at the top, on the right and at the bottom.
  const agg::rect_i clips[] = {{0, 0, cnSize - 1, cnSize - 1},
                               {9, 0, cnSize - 1, cnSize - 1},
                               {0, 8, cnSize - 1, cnSize - 1},
                               {0, 0, 11, cnSize - 1},
                               {0, 0, cnSize - 1, 8}};
  std::mt19937 random(23);
  for (const auto& size : sizes) {
    const int width = size.first, height = size.second;
    for (const bool opaque : {true, false}) {
      // Pre-multiplied, as the painter hands pictures over.
      std::vector<agg::int8u> pixels(size_t(width) * size_t(height) * 4);
      for (size_t i = 0; i < pixels.size(); i += 4) {
        const agg::int8u a = opaque ? 255 : agg::int8u(128);
        for (int c = 0; c < 3; ++c) pixels[i + size_t(c)] = agg::int8u(random() % (unsigned(a) + 1));
        pixels[i + 3] = a;
      }
      agg::rendering_buffer rows(pixels.data(), unsigned(width), unsigned(height), width * 4);
      for (const double ox : offsets) {
        for (const double oy : offsets) {
          for (const bool bgra : {true, false}) {
            for (const agg::rect_i& clip : clips) {
              for (const bool solid : {false, true}) {
                SCOPED_TRACE(testing::Message() << width << "x" << height << (opaque ? " opaque" : " half") << " at "
                                                << ox << "," << oy << (bgra ? " bgra" : " rgba") << " clip " << clip.x1
                                                << "," << clip.y1 << "," << clip.x2 << "," << clip.y2
                                                << (solid ? " solid spans" : ""));
                enum { FROM_ROWS, OUR_SPANS, AGGS };
                auto draw = [&](int how) {
                  BitmapPtr target = zef_test::bitmap_of(cnSize, cnSize, bmf_32BGRA, [](int32_t x, int32_t y) {
                    return color_rgba(uint8_t(9 * x), uint8_t(13 * y), uint8_t(x * y), uint8_t(255 - x - y));
                  });
                  cSurfaceBitmap surface;
                  surface.Bind(target.get(), true);
                  tBase base(*surface.Accessor(ACCESSOR_PRE));
                  base.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
                  const double x = cnAt + ox, y = cnAt + oy;
                  agg::rasterizer_scanline_aa<> rasterizer;
                  rasterizer.move_to_d(x - 1, y - 1);
                  rasterizer.line_to_d(x + width + 1, y - 1);
                  rasterizer.line_to_d(x + width + 1, y + height + 1);
                  rasterizer.line_to_d(x - 1, y + height + 1);
                  agg::trans_affine inverse = agg::trans_affine_translation(-x, -y);
                  tInterpolator interpolator(inverse);
                  agg::span_allocator<agg::rgba8> spans;
                  agg::scanline_u8 covered;
                  agg::scanline_p8 packed;
                  auto render = [&](auto& generator) {
                    if (solid) {
                      agg::render_scanlines_aa(rasterizer, packed, base, spans, generator);
                    } else {
                      agg::render_scanlines_aa(rasterizer, covered, base, spans, generator);
                    }
                  };
                  if (how == AGGS) {
                    auto aggs = [&](auto format) {
                      using tSource = agg::image_accessor_clip<decltype(format)>;
                      tSource source(format, agg::rgba8(0, 0, 0, 0));
                      agg::span_image_filter_rgba_bilinear<tSource, tInterpolator> generator(source, interpolator);
                      render(generator);
                    };
                    if (bgra) {
                      aggs(agg::pixfmt_bgra32(rows));
                    } else {
                      aggs(agg::pixfmt_rgba32(rows));
                    }
                  } else {
                    rSpanImageBilinear<tInterpolator> generator(rows, interpolator, bgra);
                    if (how == OUR_SPANS) {
                      render(generator);
                    } else if (solid) {
                      render_image_spans(rasterizer, packed, base, spans, generator, bgra);
                    } else {
                      render_image_spans(rasterizer, covered, base, spans, generator, bgra);
                    }
                  }
                  return rows_bytes(target, cnSize, cnSize, 4);
                };
                const std::vector<uint8_t> theirs = draw(AGGS);
                for (const int how : {int(FROM_ROWS), int(OUR_SPANS)}) {
                  const ptrdiff_t at = first_difference(draw(how), theirs);
                  ASSERT_EQ(at, -1) << (how == FROM_ROWS ? "from the rows" : "our spans") << ": at pixel "
                                    << at / 4 % cnSize << "," << at / 4 / cnSize;
                }
              }
            }
          }
        }
      }
    }
  }
}

// A picture whose outline is a rectangle on whole pixels is drawn over that rectangle's rows
// without the rasteriser's cells: every byte of the surface and of the hit mask is the
// rasterised drawing's, for every sampler and whatever cuts, turns, tints or fades it; an
// outline off whole pixels or turned off the axes is left to the rasteriser.
TEST(ImageDrawing, PicturesOnWholePixelRectanglesDrawAsRasterised) {
  constexpr int32_t cnWidth = 8, cnHeight = 6;
  // Colours at most their alpha (pre-multiplied, or straight), opaque runs among translucent
  // and clear pixels.
  BitmapPtr bitmap = zef_test::bitmap_of(cnWidth, cnHeight, bmf_32BGRA, [](int32_t x, int32_t y) {
    const uint32_t a = (x + y) % 4 == 0 ? 0 : x < 5 ? 255 : 60 + uint32_t(x * 31 + y * 17) % 190;
    const uint32_t r = a * uint32_t(x * 29 + 7) % 256 / 255, g = a * uint32_t(y * 41 + 3) % 256 / 255,
                   b = a * uint32_t(x * y * 13 + 90) % 256 / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
  });
  struct Case {
    const char* name;
    double x1, y1, x2, y2;  // where the picture goes
    void (*setup)(cRendererSurface&);
  };
  const auto none = [](cRendererSurface&) {};
  const Case cases[] = {
      {"1:1", 3, 5, 3 + cnWidth, 5 + cnHeight, none},
      {"enlarged", 2, 3, 2 + 2 * cnWidth, 3 + 3 * cnHeight, none},
      {"shrunk by a kernel", 4, 4, 4 + cnWidth / 2, 4 + cnHeight / 2,
       [](cRendererSurface& rs) { rs.SetImageFilter(IMAGE_FILTER_LANCZOS); }},
      {"enlarged by a kernel past covered boxes", 1, 2, 1 + 3 * cnWidth, 2 + 3 * cnHeight,
       [](cRendererSurface& rs) {
         rs.SetImageFilter(IMAGE_FILTER_BICUBIC);
         rs.SetCoveredBoxes({rRectI{6, 5, 11, 9}, rRectI{15, 12, 30, 13}});
       }},
      {"1:1 by a 2 x 2 kernel", 3, 5, 3 + cnWidth, 5 + cnHeight,
       [](cRendererSurface& rs) { rs.SetImageFilter(IMAGE_FILTER_HERMITE); }},
      {"1:1 by a wide kernel", 3, 5, 3 + cnWidth, 5 + cnHeight,
       [](cRendererSurface& rs) { rs.SetImageFilter(IMAGE_FILTER_BICUBIC); }},
      {"nearest, zoomed", 1, 1, 1 + 3 * cnWidth, 1 + 3 * cnHeight, [](cRendererSurface& rs) { rs.SetPixelZoom(1); }},
      {"half-pixel offsets", 3.5, 5.5, 3.5 + cnWidth, 5.5 + cnHeight, none},
      {"a quarter-pixel side", 3, 5, 3.25 + cnWidth, 5 + cnHeight, none},
      {"past the surface's sides", -3, -2, 24 + 3, 20 + 4, none},
      {"in a clip on whole pixels", 2, 3, 2 + 2 * cnWidth, 3 + 2 * cnHeight,
       [](cRendererSurface& rs) { rs.ClipToRect(5, 4, 14, 12); }},
      {"in a clip off whole pixels", 2, 3, 2 + 2 * cnWidth, 3 + 2 * cnHeight,
       [](cRendererSurface& rs) { rs.ClipToRect(5.5, 4.25, 14, 12.75); }},
      {"within a device clip", 2, 3, 2 + 2 * cnWidth, 3 + 2 * cnHeight,
       [](cRendererSurface& rs) { rs.SetDeviceClip(4, 6, 15, 17); }},
      {"mirrored", 0, 0, cnWidth, cnHeight,
       [](cRendererSurface& rs) {
         rs.Scale(-2, 1);
         rs.Translate(20, 3);
       }},
      {"turned 30 degrees", 0, 0, cnWidth, cnHeight,
       [](cRendererSurface& rs) {
         rs.Rotate(30);
         rs.Translate(9, 2);
       }},
      {"faded, with a gamma", 3, 5, 3 + 2 * cnWidth, 5 + cnHeight,
       [](cRendererSurface& rs) {
         rs.SetAlpha(140);
         rs.SetGamma(1.7);
       }},
      {"aliased", 3, 5, 3 + 2 * cnWidth, 5 + cnHeight, [](cRendererSurface& rs) { rs.SetAntiAlias(false); }},
      {"tinted", 3, 5, 3 + cnWidth, 5 + cnHeight,
       [](cRendererSurface& rs) {
         rs.State().imageTintMode = COMPOSITION_INVERT_RGB;
         rs.State().imageTintColor = paint_color(250, 200, 100, 200);
       }},
      {"composed", 3, 5, 3 + 2 * cnWidth, 5 + 2 * cnHeight,
       [](cRendererSurface& rs) { rs.SetCompositionMode(COMPOSITION_MULTIPLY); }},
      {"waved", 1, 1, 1 + 2 * cnWidth, 1 + 2 * cnHeight,
       [](cRendererSurface& rs) {
         rs.AddSwirl();
         rs.SetDistortionCenter(9, 7);
       }},
      {"on an effect layer", 3, 5, 3 + 2 * cnWidth, 5 + cnHeight,
       [](cRendererSurface& rs) { rs.SetEffect([](cBitmap*, bool&) {}, 3); }},
  };
  for (const Case& c : cases) {
    for (const bool premultiplied : {true, false}) {
      for (const bool areas : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << (premultiplied ? ", pre-multiplied" : ", straight")
                                        << (areas ? ", areas recorded" : ""));
        auto draw = [&](bool rows, std::vector<uint8_t>& hits) {
          rCanvas canvas(24, 20, bmf_32BGRA, 0xC0A06040u);
          canvas.rs.PictureRectangleRows(rows);
          c.setup(canvas.rs);
          cHitTest hit;
          hit.SetRecordAreas(areas);
          canvas.rs.DrawBitmap(bitmap.get(), premultiplied, &hit, c.x1, c.y1, c.x2, c.y2);
          canvas.rs.EndClip();
          for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 24; ++x) hits.push_back(hit.HitAt(x, y));
          return canvas.Pixels();
        };
        std::vector<uint8_t> rows_hits, cells_hits;
        const std::vector<uint8_t> by_rows = draw(true, rows_hits), by_cells = draw(false, cells_hits);
        const auto at = std::mismatch(by_rows.begin(), by_rows.end(), by_cells.begin());
        EXPECT_TRUE(at.first == by_rows.end()) << "first difference at pixel " << (at.first - by_rows.begin()) / 4 % 24
                                               << "," << (at.first - by_rows.begin()) / 4 / 24;
        EXPECT_EQ(rows_hits, cells_hits);
        // The picture was drawn at all.
        EXPECT_NE(by_cells, rCanvas(24, 20, bmf_32BGRA, 0xC0A06040u).Pixels());
      }
    }
  }
}

// A picture's rows on whole source pixels below a first such row, moved from its source rows
// straight (the picture at its size on whole pixels), give every byte of the surface and of the
// hit mask the span generator gives them, and the rasteriser's rows too (their covers take the
// move of opaque pixels eight at a time): pictures wider than 32 pixels, opaque, opaque with
// translucent pixels in a run of 32, of 8 and in the last few, half-transparent, without an
// alpha channel, 1 x 1 and wider than the surface; at whole and fractional places, cut by the
// surface's sides, clipped on and off whole pixels, faded, upside down.
TEST(ImageDrawing, PictureRowsMovedWholeDrawAsGenerated) {
  constexpr int32_t cnWidth = 64, cnHeight = 40;
  // Pre-multiplied colours (at most their alpha) from an alpha for each pixel.
  const auto picture = [](int32_t width, int32_t height, int32_t selector, uint32_t (*alpha)(int32_t, int32_t)) {
    return zef_test::bitmap_of(width, height, selector, [alpha](int32_t x, int32_t y) {
      const uint32_t a = alpha(x, y);
      const uint32_t r = a * uint32_t(x * 29 + 7) % 256 / 255, g = a * uint32_t(y * 41 + 3) % 256 / 255,
                     b = a * uint32_t(x * y * 13 + 90) % 256 / 255;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
  };
  struct Picture {
    const char* name;
    BitmapPtr bitmap;
  };
  Picture pictures[] = {
      {"45 x 9 opaque", picture(45, 9, bmf_32BGRA, [](int32_t, int32_t) { return 255u; })},
      // Rows 1 to 4 in each eight of the first 32, row 5 in the next 8, row 6 in the last 5,
      // row 7 at the very end.
      {"45 x 9 with translucent pixels", picture(45, 9, bmf_32BGRA,
                                                 [](int32_t x, int32_t y) {
                                                   const int32_t at[9] = {-1, 3, 10, 17, 28, 36, 41, 44, -1};
                                                   return x == at[y] ? 90u : 255u;
                                                 })},
      {"45 x 9 half-transparent", picture(45, 9, bmf_32BGRA, [](int32_t, int32_t) { return 128u; })},
      {"45 x 9 without alpha", picture(45, 9, bmf_24BGR, [](int32_t, int32_t) { return 255u; })},
      {"1 x 1", picture(1, 1, bmf_32BGRA, [](int32_t, int32_t) { return 255u; })},
      {"80 x 5, wider than the surface", picture(80, 5, bmf_32BGRA, [](int32_t, int32_t) { return 255u; })},
  };
  struct Place {
    const char* name;
    double x, y;
    void (*setup)(cRendererSurface&);
  };
  const auto none = [](cRendererSurface&) {};
  const Place places[] = {
      {"on whole pixels", 3, 4, none},
      {"a half pixel across", 3.5, 4, none},
      {"a quarter pixel down", 3, 4.25, none},
      {"cut at the top and left", -5, -3, none},
      {"cut at the bottom and right", 40, 35, none},
      {"clipped on whole pixels", 3, 4, [](cRendererSurface& rs) { rs.ClipToRect(6, 5, 30, 12); }},
      {"clipped off whole pixels", 3, 4, [](cRendererSurface& rs) { rs.ClipToRect(6.5, 5.25, 30, 11.5); }},
      {"faded", 3, 4, [](cRendererSurface& rs) { rs.SetAlpha(128); }},
      {"upside down", 3, 4,
       [](cRendererSurface& rs) {
         rs.Scale(1, -1);
         rs.Translate(0, 30);
       }},
  };
  enum { MOVED, GENERATED, RASTERISED };
  for (const Picture& picture : pictures) {
    const int32_t width = picture.bitmap->Width(), height = picture.bitmap->Height();
    for (const Place& place : places) {
      for (const bool premultiplied : {true, false}) {
        SCOPED_TRACE(testing::Message() << picture.name << ", " << place.name
                                        << (premultiplied ? ", pre-multiplied" : ", straight"));
        auto draw = [&](int how, std::vector<uint8_t>& hits) {
          rCanvas canvas(cnWidth, cnHeight, bmf_32BGRA, 0xC0A06040u);
          canvas.rs.PictureWholeRows(how == MOVED);
          canvas.rs.PictureRectangleRows(how != RASTERISED);
          place.setup(canvas.rs);
          cHitTest hit;
          canvas.rs.DrawBitmap(picture.bitmap.get(), premultiplied, &hit, place.x, place.y, place.x + width,
                               place.y + height);
          canvas.rs.EndClip();
          for (int32_t y = 0; y < cnHeight; ++y)
            for (int32_t x = 0; x < cnWidth; ++x) hits.push_back(hit.HitAt(x, y));
          return canvas.Pixels();
        };
        std::vector<uint8_t> moved_hits, generated_hits, rasterised_hits;
        const std::vector<uint8_t> moved = draw(MOVED, moved_hits);
        const std::vector<uint8_t> generated = draw(GENERATED, generated_hits);
        const std::vector<uint8_t> rasterised = draw(RASTERISED, rasterised_hits);
        for (const auto* other : {&generated, &rasterised}) {
          const auto at = std::mismatch(moved.begin(), moved.end(), other->begin());
          EXPECT_TRUE(at.first == moved.end())
              << (other == &generated ? "generated" : "rasterised") << ": first difference at pixel "
              << (at.first - moved.begin()) / 4 % cnWidth << "," << (at.first - moved.begin()) / 4 / cnWidth;
        }
        EXPECT_EQ(moved_hits, generated_hits);
        EXPECT_EQ(moved_hits, rasterised_hits);
        // The picture was drawn at all (1 x 1, it lies outside the clips and the cut surface).
        if (width > 1) EXPECT_NE(moved, rCanvas(cnWidth, cnHeight, bmf_32BGRA, 0xC0A06040u).Pixels());
      }
    }
  }
}

// Pre-multiplied, as the painter hands them (colours at most alpha): a third opaque, the
// others half-transparent or clear.
void random_premultiplied(agg::int8u* pixel, std::mt19937& random) {
  const agg::int8u a = agg::int8u(random() % 3 == 0 ? 255 : random());
  for (int k = 0; k < 3; ++k) pixel[k] = agg::int8u(a ? random() % (a + 1u) : 0);
  pixel[3] = a;
}

// Our resampling generator and AGG's over the same pixels and mapping, prepared; AGG's reads
// through the accessor that checks every step, as the painter gives it.
class rResampleBesideAggs {
public:
  rResampleBesideAggs(std::vector<agg::int8u>& pixels, int width, int height, const agg::trans_affine& inverse,
                      agg::image_filter_lut& lut, eResamplePath path)
      : mRows(pixels.data(), unsigned(width), unsigned(height), width * 4),
        mFormat(mRows),
        mSource(mFormat, agg::rgba8(0, 0, 0, 0)),
        mInverse(inverse),
        mOursStep(mInverse),
        mAggsStep(mInverse),
        mOurs(mRows, mOursStep, lut, path),
        mAggs(mSource, mAggsStep, lut) {
    mOurs.prepare();
    mAggs.prepare();
  }
  std::tuple<rSpanImageResample&, rSpanInterpolatorLinear&, agg::span_image_resample_rgba_affine<cImageSourceClip>&>
  parts() {
    return {mOurs, mOursStep, mAggs};
  }

private:
  agg::rendering_buffer mRows;
  cImageSourceClip::tPixels mFormat;
  cImageSourceClip mSource;
  agg::trans_affine mInverse;
  rSpanImageResample::tInterpolator mOursStep;
  agg::span_interpolator_linear<agg::trans_affine> mAggsStep;
  rSpanImageResample mOurs;
  agg::span_image_resample_rgba_affine<cImageSourceClip> mAggs;
};

// A span of the resampling filter made in two parts, cut at cut, each begun within the whole.
std::vector<agg::rgba8> span_in_parts(rSpanImageResample& generator, rSpanInterpolatorLinear& step, int x, int y,
                                      unsigned len, unsigned cut) {
  std::vector<agg::rgba8> parts(len);
  step.Within(0, len);
  generator.generate(parts.data(), x, y, cut);
  step.Within(cut, len);
  generator.generate(parts.data() + cut, x + int(cut), y, len - cut);
  step.Within(0, 0);
  return parts;
}

// The resampling filter shrinks through every kernel the renderer offers, to AGG's bytes:
// taps wholly inside (read straight), across the picture's edges and outside it, kernels
// wider than the straight path takes, odd and even tap counts, mirrored, turned and
// sheared mappings, and sources smaller than the kernel; the straight rows four taps a step
// and two; and each span made in two parts, each begun within the whole span. AGG's
// generator reads through the accessor that checks every step, as the painter gives it.
class ResampleSpan : public ::testing::TestWithParam<eResamplePath> {};

TEST_P(ResampleSpan, AsAggs) {
  struct Case {
    int width, height;
    agg::trans_affine inverse;  // device to source
  } cases[] = {
      {64, 48, agg::trans_affine(2, 0, 0, 2, 0, 0)},
      {64, 48, agg::trans_affine(1.75, 0, 0, 1.75, -3.3, 1.7)},
      {64, 48, agg::trans_affine(3.84, 0, 0, 3.843, 0.2, 0.1)},
      {64, 48, agg::trans_affine(1.2, 0, 0, 5.5, 0.6, -2)},
      {64, 48, agg::trans_affine(-2.5, 0, 0, 1.5, 63.5, 0.3)},  // mirrored
      {64, 48, agg::trans_affine(2, 0, 0, -2, 0.5, 47.2)},      // upside down
      {64, 48, agg::trans_affine(2.1, 0, 0.4, 1.9, -1, 0)},      // sheared
      {64, 48, agg::trans_affine_rotation(0.4) * agg::trans_affine_scaling(2.3) * agg::trans_affine_translation(9, -4)},
      {300, 40, agg::trans_affine(40, 0, 0, 1.5, 0, 0)},  // wider than the straight path
      // Five to eight taps a row, kernels that end one to three pixels before the right edge.
      {37, 30, agg::trans_affine(2.9, 0, 0, 2.2, 0.45, 0.3)},
      {38, 30, agg::trans_affine(3.7, 0, 0, 1.3, -0.2, 0.1)},
      {3, 2, agg::trans_affine(4, 0, 0, 4, -1, -1)},      // smaller than the kernel
      {1, 1, agg::trans_affine(2, 0, 0, 2, -0.4, -0.4)},
  };
  const std::pair<int, unsigned> spans[] = {{-6, 60}, {0, 1}, {3, 7}, {4, 8}, {-2, 12}, {20, 3}};
  std::mt19937 random(11);
  for (uint8_t filter = 0; filter < 17; ++filter) {
    agg::image_filter_lut lut;
    image_filter_lut_compute(lut, filter);
    for (const Case& c : cases) {
      std::vector<agg::int8u> pixels(size_t(c.width) * c.height * 4);
      for (size_t i = 0; i < pixels.size(); i += 4) random_premultiplied(&pixels[i], random);
      rResampleBesideAggs pair(pixels, c.width, c.height, c.inverse, lut, GetParam());
      auto [ours, ours_step, aggs] = pair.parts();
      for (int y = -3; y < c.height / 2 + 3; y += 2) {
        for (const auto& [x, len] : spans) {
          std::vector<agg::rgba8> mine(len, agg::rgba8(1, 2, 3, 4)), theirs(len);
          ours.generate(mine.data(), x, y, len);
          aggs.generate(theirs.data(), x, y, len);
          ASSERT_EQ(first_difference(mine, theirs), -1)
              << "filter " << int(filter) << " " << c.width << "x" << c.height << " inverse " << c.inverse.sx << ","
              << c.inverse.shy << "," << c.inverse.shx << "," << c.inverse.sy << " span " << x << "+" << len << " y "
              << y;
          // The span in parts, each begun within the whole: the whole span's pixels.
          for (unsigned cut = 1; cut < len; cut += 1 + len / 4) {
            ASSERT_EQ(first_difference(span_in_parts(ours, ours_step, x, y, len, cut), theirs), -1) << "filter " << int(filter) << " span " << x << "+" << len
                                                          << " cut at " << cut << " y " << y;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ImageDrawing, ResampleSpan, ::testing::Values(eResamplePath::exact, eResamplePath::sse41),
                         [](const ::testing::TestParamInfo<eResamplePath>& info) {
                           return info.param == eResamplePath::exact ? "Exact" : "TwoTapsAStep";
                         });

// The best path filters an upright mapping in two passes, whose sums keep the products of
// the column and row weights whole where AGG rounds each: against AGG's bytes, every
// channel at most one level apart and most pixels equal, for scales of 0.3 to 0.99 (the
// two axes apart), mirrored, moved by fractions of a pixel, spans begun inside the picture
// and outside it, in parts begun within the whole span, pictures smaller than the kernel,
// half-transparent and flat (a flat area as AGG's: its colour); a turned or sheared
// mapping as AGG's exactly.
TEST(ImageDrawing, ResampleTwoPassesWithinOneLevelOfAggs) {
  enum eKind { NOISE, SMOOTH, FLAT };
  struct Case {
    int width, height;
    eKind kind;
    agg::trans_affine inverse;  // device to source
    bool upright;
  } cases[] = {
      {64, 48, NOISE, agg::trans_affine(1 / 0.3, 0, 0, 1 / 0.3, 0.4, -0.7), true},
      {64, 48, NOISE, agg::trans_affine(1 / 0.57, 0, 0, 1 / 0.57, -3.3, 1.7), true},
      {64, 48, NOISE, agg::trans_affine(1 / 0.99, 0, 0, 1 / 0.45, 0.15, 0.85), true},
      {64, 48, NOISE, agg::trans_affine(1 / 0.35, 0, 0, 1 / 0.8, -0.5, 0), true},
      {64, 48, NOISE, agg::trans_affine(-1 / 0.6, 0, 0, 1 / 0.7, 63.6, 0.3), true},  // mirrored
      {64, 48, NOISE, agg::trans_affine(1 / 0.5, 0, 0, -1 / 0.66, 0.5, 47.2), true},  // upside down
      {150, 90, SMOOTH, agg::trans_affine(1 / 0.57, 0, 0, 1 / 0.57, 0.37, 0.61), true},
      {150, 90, SMOOTH, agg::trans_affine(1 / 0.75, 0, 0, 1 / 0.4, -1.2, 2.5), true},
      {40, 30, FLAT, agg::trans_affine(1 / 0.57, 0, 0, 1 / 0.62, 0.2, 0.3), true},
      {3, 2, NOISE, agg::trans_affine(1 / 0.3, 0, 0, 1 / 0.3, -1, -1), true},  // smaller than the kernel
      {1, 1, NOISE, agg::trans_affine(1 / 0.45, 0, 0, 1 / 0.45, -0.4, -0.4), true},
      {64, 48, NOISE, agg::trans_affine(2.1, 0, 0.4, 1.9, -1, 0), false},  // sheared
      {64, 48, NOISE, agg::trans_affine_rotation(0.4) * agg::trans_affine_scaling(2.3), false},
  };
  std::mt19937 random(23);
  size_t pixels_seen = 0, pixels_equal = 0;
  for (uint8_t filter = 0; filter < 17; ++filter) {
    agg::image_filter_lut lut;
    image_filter_lut_compute(lut, filter);
    for (const Case& c : cases) {
      std::vector<agg::int8u> pixels(size_t(c.width) * c.height * 4);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          agg::int8u* p = &pixels[(size_t(y) * c.width + x) * 4];
          if (c.kind == FLAT) {
            const agg::int8u flat[4] = {90, 140, 200, 255};
            std::copy(flat, flat + 4, p);
          } else if (c.kind == SMOOTH) {
            // A screenshot's gradients with a little noise, opaque.
            const int noise = int(random() % 8);
            p[0] = agg::int8u((x * 255 / c.width + noise) & 255);
            p[1] = agg::int8u((y * 255 / c.height + noise) & 255);
            p[2] = agg::int8u((x + 2 * y) & 255);
            p[3] = 255;
          } else {
            random_premultiplied(p, random);
          }
        }
      }
      rResampleBesideAggs pair(pixels, c.width, c.height, c.inverse, lut, eResamplePath::best);
      auto [ours, ours_step, aggs] = pair.parts();
      ASSERT_EQ(ours.TwoPasses(), c.upright && cpu_has_avx2_fma()) << "filter " << int(filter);
      // Whole rows from outside the picture to past it, and shorter spans.
      const int across = int(std::ceil(c.width / std::fabs(c.inverse.sx))) + 8;
      const std::pair<int, unsigned> spans[] = {{-4, unsigned(across)}, {0, 1}, {3, 7}, {-2, 12}, {20, 3}};
      const int down = int(std::ceil(c.height / std::fabs(c.inverse.sy)));
      for (int y = -3; y < down + 3; ++y) {
        for (const auto& span : spans) {
          const int x = span.first;
          const unsigned len = span.second;
          std::vector<agg::rgba8> mine(len, agg::rgba8(1, 2, 3, 4)), theirs(len);
          ours.generate(mine.data(), x, y, len);
          aggs.generate(theirs.data(), x, y, len);
          const auto where = [&](unsigned i) {
            std::ostringstream text;
            text << "filter " << int(filter) << " " << c.width << "x" << c.height << " inverse " << c.inverse.sx
                 << "," << c.inverse.shy << "," << c.inverse.shx << "," << c.inverse.sy << " span " << x << "+"
                 << len << " y " << y << " pixel " << i;
            return text.str();
          };
          for (unsigned i = 0; i < len; ++i) {
            const agg::rgba8 a = mine[i], b = theirs[i];
            const int most = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                                       std::abs(a.a - b.a)});
            // Where AGG gives the flat colour itself (every tap inside), so do the passes.
            const bool flat_colour = c.kind == FLAT && b.r == 90 && b.g == 140 && b.b == 200 && b.a == 255;
            if (!c.upright || flat_colour) {
              ASSERT_EQ(most, 0) << where(i);
            } else {
              ASSERT_LE(most, 1) << where(i);
            }
            if (c.upright) {
              ++pixels_seen;
              pixels_equal += most == 0;
            }
          }
          // In parts begun within the whole span: the whole span's pixels, exactly.
          for (unsigned cut = 1; cut < len; cut += 1 + len / 3) {
            ASSERT_EQ(first_difference(span_in_parts(ours, ours_step, x, y, len, cut), mine), -1) << where(cut) << " cut";
          }
        }
      }
    }
  }
  // Nearly every pixel is AGG's to the byte (99.4 % of these).
  EXPECT_GE(double(pixels_equal), 0.95 * double(pixels_seen)) << pixels_equal << " of " << pixels_seen;
}

// The two passes' bytes are kept as they were made when the passes came (one level from
// AGG's is a choice made then; a faster column or row pass must not move a pixel): each
// case's pixels, whole rows from outside the picture to past it and spans begun inside it,
// digested, against the digest the passes gave. The kernels' widths take each column pass:
// one, two, three and four pairs of taps and more; the rows from two taps to many.
TEST(ImageDrawing, ResampleTwoPassesKeepTheirBytes) {
  if (!cpu_has_avx2_fma()) GTEST_SKIP() << "the two passes need AVX2 and FMA";
  struct Case {
    uint8_t filter;
    int width, height;
    agg::trans_affine inverse;  // device to source
    uint64_t digest;
  } cases[] = {
      {1, 420, 240, agg::trans_affine(0.9, 0, 0, 1 / 0.6, 0.3, 0.2), 13268506509037269098u},  // a pair of taps across
      {1, 420, 240, agg::trans_affine(1 / 0.88, 0, 0, 1 / 0.88, 0.45, -0.3), 8943214092897931005u},  // three
      {1, 420, 240, agg::trans_affine(1 / 0.55, 0, 0, 1 / 0.9, -1.7, 0.6), 3095316288197310289u},  // four
      {1, 420, 240, agg::trans_affine(-1 / 0.7, 0, 0, -1 / 0.52, 419.2, 239.4), 16041475414608397443u},  // mirrored
      {5, 420, 240, agg::trans_affine(1 / 0.85, 0, 0, 1 / 0.85, 0.1, 0.9), 5728605938807755686u},  // five and six
      {1, 420, 240, agg::trans_affine(1 / 0.3, 0, 0, 1 / 0.35, 0.6, 0.1), 17330999207505591667u},  // seven and eight
      {5, 500, 360, agg::trans_affine(1 / 0.2, 0, 0, 1 / 0.25, 0.25, 0.75), 5678614087357530554u},  // twenty and more
      {5, 2, 3, agg::trans_affine(1 / 0.4, 0, 0, 1 / 0.4, -0.5, -0.5), 5305171158238700707u},  // under the kernel
  };
  std::mt19937 random(29);
  for (const Case& c : cases) {
    std::vector<agg::int8u> pixels(size_t(c.width) * c.height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) random_premultiplied(&pixels[i], random);
    agg::image_filter_lut lut;
    image_filter_lut_compute(lut, c.filter);
    rResampleBesideAggs pair(pixels, c.width, c.height, c.inverse, lut, eResamplePath::best);
    auto [ours, ours_step, aggs] = pair.parts();
    ASSERT_TRUE(ours.TwoPasses());
    const int across = int(std::ceil(c.width / std::fabs(c.inverse.sx))) + 8;
    const int down = int(std::ceil(c.height / std::fabs(c.inverse.sy)));
    const std::pair<int, unsigned> spans[] = {{-4, unsigned(across)}, {0, 1}, {3, 7}, {5, 2}};
    uint64_t digest = 14695981039346656037u;
    for (int y = -3; y < down + 3; ++y) {
      for (const auto& [x, len] : spans) {
        std::vector<agg::rgba8> made(len);
        ours.generate(made.data(), x, y, len);
        for (const agg::rgba8& p : made) {
          for (const agg::int8u v : {p.r, p.g, p.b, p.a}) digest = (digest ^ v) * 1099511628211u;
        }
      }
    }
    EXPECT_EQ(digest, c.digest) << "filter " << int(c.filter) << " " << c.width << "x" << c.height << " inverse "
                                << c.inverse.sx << "," << c.inverse.sy;
  }
}

// The painter keeps the resampling filter's working memory from picture to picture:
// generators that take turns in one room make the bytes of generators with their own, on
// every path, over pictures that follow one another with another kernel under the same
// mapping (the exact path's slots keyed alike, their weights not), another scale, a turned
// mapping after upright ones (two passes, then slots), wider than the straight path,
// smaller than the kernel and a picture of one pixel; whole spans and spans cut in two, each
// begun within the whole.
TEST(ImageDrawing, ResampleGeneratorsTakingTurnsInOneRoomAsInTheirOwn) {
  struct rPicture {
    uint8_t filter;
    int width, height;
    agg::trans_affine inverse;  // device to source
  };
  const rPicture pictures[] = {
      {1, 64, 48, agg::trans_affine(2, 0, 0, 2, 0.3, 0.1)},
      {5, 64, 48, agg::trans_affine(2, 0, 0, 2, 0.3, 0.1)},
      {5, 64, 48, agg::trans_affine(1 / 0.57, 0, 0, 1 / 0.8, -3.3, 1.7)},
      {2, 64, 48, agg::trans_affine_rotation(0.4) * agg::trans_affine_scaling(2.3) * agg::trans_affine_translation(9, -4)},
      {1, 64, 48, agg::trans_affine(1 / 0.3, 0, 0, 1 / 0.35, 0.6, 0.1)},
      {5, 300, 40, agg::trans_affine(40, 0, 0, 1.5, 0, 0)},
      {16, 64, 48, agg::trans_affine(-2.5, 0, 0, 1.5, 63.5, 0.3)},
      {1, 3, 2, agg::trans_affine(4, 0, 0, 4, -1, -1)},
      {1, 1, 1, agg::trans_affine(2, 0, 0, 2, -0.4, -0.4)},
      {1, 64, 48, agg::trans_affine(2, 0, 0, 2, 0.3, 0.1)},
  };
  const std::pair<int, unsigned> spans[] = {{-6, 60}, {0, 1}, {3, 7}, {-2, 12}};
  for (const eResamplePath path : {eResamplePath::best, eResamplePath::exact, eResamplePath::sse41}) {
    rSpanImageResample::cRoom room;
    std::mt19937 random(5);
    for (const rPicture& c : pictures) {
      SCOPED_TRACE("path " + std::to_string(int(path)) + " filter " + std::to_string(c.filter) + " " +
                   std::to_string(c.width) + "x" + std::to_string(c.height));
      std::vector<agg::int8u> pixels(size_t(c.width) * c.height * 4);
      for (size_t i = 0; i < pixels.size(); i += 4) random_premultiplied(&pixels[i], random);
      agg::rendering_buffer rows(pixels.data(), unsigned(c.width), unsigned(c.height), c.width * 4);
      agg::image_filter_lut lut;
      image_filter_lut_compute(lut, c.filter);
      rSpanImageResample::tInterpolator kept_step(c.inverse), own_step(c.inverse);
      rSpanImageResample kept(rows, kept_step, lut, path, &room), own(rows, own_step, lut, path);
      kept.prepare();
      own.prepare();
      for (int y = -3; y < int(c.height / std::fabs(c.inverse.sy)) + 3; y += 2) {
        for (const auto& [x, len] : spans) {
          std::vector<agg::rgba8> made(len, agg::rgba8(1, 2, 3, 4)), theirs(len);
          kept.generate(made.data(), x, y, len);
          own.generate(theirs.data(), x, y, len);
          ASSERT_EQ(first_difference(made, theirs), -1) << "span " << x << "+" << len << " y " << y;
          const unsigned cut = len / 3 + 1;
          if (cut < len) {
            ASSERT_EQ(first_difference(span_in_parts(kept, kept_step, x, y, len, cut), theirs), -1)
                << "span " << x << "+" << len << " cut at " << cut << " y " << y;
          }
        }
      }
    }
  }
}

}  // namespace
