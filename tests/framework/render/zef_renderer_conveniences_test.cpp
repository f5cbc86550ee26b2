// The conveniences of the drawing context: colour forms, clearing, sizes, the device clip
// box and the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/zef_composition.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_surface.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::pixel_at;
using zef_test::rRGBA;

// All four channels start at 255, so a pixel with red drawn on it reads green 0 and an untouched
// one green 255.
BitmapPtr white(int32_t width, int32_t height) {
  return zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
}

std::string text(const rRGBA& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

TEST(RendererConveniences, OpacityAndSvgColourForms) {
  cRendererSurface rs;
  // Opacity is scaled by 255, rounded and held to the byte range: 0.5 gives 127.5 and so 128, 0.3
  // gives 76.5 and so 77, while 2 ends at 255 and -1 at 0. NaN counts as 0.
  struct Opacity {
    double opacity;
    int alpha;
  } opacities[] = {{0.5, 128}, {1, 255}, {0, 0}, {2, 255}, {-1, 0}, {std::nan(""), 0}, {0.3, 77}};
  for (const Opacity& c : opacities) {
    rs.SetOpacity(c.opacity);
    EXPECT_EQ(rs.State().masterAlpha, c.alpha) << c.opacity;
  }
  rs.SetOpacity(1);
  rs.SetSvgColor(0x80102030u);
  EXPECT_EQ(rs.State().svgColor.r, 0x10);
  EXPECT_EQ(rs.State().svgColor.g, 0x20);
  EXPECT_EQ(rs.State().svgColor.b, 0x30);
  EXPECT_EQ(rs.State().svgAlpha, 0x80);
  rs.SetSvgColorRGB(0xFF405060u, 0x7F);  // bits above 23 are not the alpha
  EXPECT_EQ(rs.State().svgColor.r, 0x40);
  EXPECT_EQ(rs.State().svgColor.b, 0x60);
  EXPECT_EQ(rs.State().svgAlpha, 0x7F);
}

TEST(RendererConveniences, ClearAndSizes) {
  // Unequal sides, so that a swapped width and height would fail; (6, 4) below is the last pixel.
  BitmapPtr bitmap = white(7, 5);
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  cRendererSurface rs;
  EXPECT_EQ(rs.Width(), 0);
  rs.Clear(0xFF00FF00u);  // detached: nothing
  EXPECT_EQ(pixel_at(*bitmap, 0, 0).r, 255);
  ASSERT_TRUE(rs.Attach(&surface));
  EXPECT_EQ(rs.Width(), 7);
  EXPECT_EQ(rs.Height(), 5);
  EXPECT_TRUE(rs.IsAttached());
  rs.ClipToRect(0, 0, 1, 1);  // clearing ignores the clip
  rs.Clear(0x80FF8000u);
  // This pixel lies outside the 1 x 1 clip. Alpha 128 and blue 0 show that the colour replaces the
  // white as given; blending would have left blue near 127.
  const rRGBA p = pixel_at(*bitmap, 6, 4);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 128);
  EXPECT_EQ(p.b, 0);
  EXPECT_EQ(p.a, 128);
  rs.ClearRGBA(0, 0, 0, 0);
  EXPECT_EQ(pixel_at(*bitmap, 3, 3).a, 0);
  rs.ClearRGBA(1, 2, 3, 255);
  EXPECT_EQ(pixel_at(*bitmap, 3, 3).b, 3);
  rs.Detach();
  EXPECT_EQ(rs.Height(), 0);
}

TEST(RendererConveniences, DeviceClipAndOrigin) {
  BitmapPtr red = zef_test::bitmap_of(2, 2, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; });
  BitmapPtr bitmap = white(30, 30);
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  cRendererSurface rs;

  // Set while detached: the next attach clips to the box.
  rs.SetDeviceClip(5, 5, 10, 10);
  ASSERT_TRUE(rs.Attach(&surface));
  // Ignored while attached, also for later attaches.
  rs.SetDeviceClip(0, 0, 30, 30);
  rs.DrawBitmap(red.get(), false, nullptr, 0, 0, 30, 30);
  EXPECT_EQ(pixel_at(*bitmap, 7, 7).g, 0);
  // Columns 4 and 10 stay white: the box spans x 5 to 9, so its third value is an exclusive right
  // edge, not a width, which would reach to 14.
  EXPECT_EQ(pixel_at(*bitmap, 4, 7).g, 255);
  EXPECT_EQ(pixel_at(*bitmap, 10, 7).g, 255);
  rs.Detach();
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  rs.DrawBitmap(red.get(), false, nullptr, 0, 0, 30, 30);
  // The box set before the first attach still holds after a detach and a new attach.
  EXPECT_EQ(pixel_at(*bitmap, 20, 20).g, 255);
  rs.Detach();

  // The origin moves what is drawn from the next attach on.
  BitmapPtr fresh = white(30, 30);
  // A new context, since rs keeps its device clip, which would cut off the pixel tested at (11,
  // 5).
  cRendererSurface ro;
  EXPECT_FALSE(ro.HasOrigin());
  ro.SetOrigin(10, 4);
  EXPECT_TRUE(ro.HasOrigin());
  int32_t dx = 0, dy = 0;
  ro.GetOrigin(dx, dy);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 4);
  ASSERT_TRUE(surface.Bind(fresh.get(), true));
  ASSERT_TRUE(ro.Attach(&surface));
  ro.SetOrigin(0, 0);  // ignored while attached
  ro.ResetOrigin();
  EXPECT_TRUE(ro.HasOrigin());
  ro.DrawBitmap(red.get(), false, nullptr, 0, 0, 4, 4);
  // With the origin at (10, 4) the square covers x 10 to 13 and y 4 to 7; without it (1, 1) would
  // be red.
  EXPECT_EQ(pixel_at(*fresh, 11, 5).g, 0) << text(pixel_at(*fresh, 11, 5));
  EXPECT_EQ(pixel_at(*fresh, 1, 1).g, 255);
  ro.Detach();
  // Once detached, the origin can change again, and (0, 0) counts as having none.
  ro.SetOrigin(0, 0);
  EXPECT_FALSE(ro.HasOrigin());
  ro.SetOrigin(3, 0);
  ro.ResetOrigin();
  EXPECT_FALSE(ro.HasOrigin());
}

}  // namespace
