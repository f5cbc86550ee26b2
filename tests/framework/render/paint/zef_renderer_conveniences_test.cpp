// The conveniences of the drawing context: colour forms, clearing, sizes, the device clip
// box and the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::pixel_at;
using zef_test::rRGBA;

// Every channel is 255, so a probe of one channel tells a painted pixel from an untouched one: red
// leaves green at 0, white leaves it at 255.
BitmapPtr white(int32_t width, int32_t height) {
  return zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
}

TEST(RendererConveniences, OpacityAndSvgColourForms) {
  cRendererSurface rs;
  // Opacity maps to the alpha by 255 with halves rounded up: 0.5 x 255 = 127.5 is stored as 128
  // and 0.3 x 255 = 76.5 as 77. Values outside 0 to 1 are clamped, and a value that is not a
  // number gives 0.
  struct Opacity {
    double opacity;
    int alpha;
  } opacities[] = {{0.5, 128}, {1, 255}, {0, 0}, {2, 255}, {-1, 0}, {std::nan(""), 0}, {0.3, 77}};
  for (const Opacity& c : opacities) {
    rs.SetOpacity(c.opacity);
    EXPECT_EQ(rs.State().masterAlpha, c.alpha) << c.opacity;
  }
  // The loop ends with a master alpha of 77; it goes back to 255 before the SVG colours are read.
  rs.SetOpacity(1);
  // The number reads as alpha, red, green, blue from the top byte down, and the alpha is kept
  // apart from the colour: 0x80 goes to svgAlpha, 0x10, 0x20 and 0x30 to the colour.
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
  // The sides differ, so a width and height taken for each other would show.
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
  // This is the last pixel of the 7 x 5 surface, far outside the 1 x 1 clip.
  const rRGBA p = pixel_at(*bitmap, 6, 4);
  // The clear replaces the pixel with the colour as given. Blended over white, blue would not be
  // 0; multiplied by its alpha, red would be 128 instead of 255.
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 128);
  EXPECT_EQ(p.b, 0);
  EXPECT_EQ(p.a, 128);
  // A transparent colour is written too: blending it would have left the pixel as it was, with an
  // alpha of 128.
  rs.ClearRGBA(0, 0, 0, 0);
  EXPECT_EQ(pixel_at(*bitmap, 3, 3).a, 0);
  // Three different channel values make an exchange of red and blue visible: blue must be 3, not
  // 1.
  rs.ClearRGBA(1, 2, 3, 255);
  EXPECT_EQ(pixel_at(*bitmap, 3, 3).b, 3);
  rs.Detach();
  EXPECT_EQ(rs.Height(), 0);
}

// The clear fills the surface as one block where its rows lie end to end: every pixel takes
// the colour, in either order of the rows and formats of both sizes, on surfaces of one
// pixel, odd sizes and one past a second-level cache.
TEST(RendererConveniences, ClearReachesEveryPixel) {
  // The selector is the bitmap's pixel format; top_down is passed to Bind and says in which order
  // the surface takes the rows.
  struct rCase {
    int32_t width, height, selector;
    bool top_down;
  };
  // The large surface holds 1031 x 1030 x 4 = 4,247,720 bytes, a little over 4 MiB. The 3 pixel
  // wide 24-bit one has rows of 9 bytes of colour, which is no multiple of 4.
  const rCase cases[] = {
      {1, 1, bmf_32BGRA, true},       {3, 7, bmf_24BGR, false},        {37, 5, bmf_32RGBA, false},
      {9, 4, bmf_32ARGB, true},       {1031, 1030, bmf_32BGRA, true}, {1031, 1030, bmf_32BGRA, false},
  };
  for (const rCase& c : cases) {
    for (uint32_t argb : {0xFFFFFFFFu, 0x00000000u, 0x80FF8000u}) {
      // The bitmap starts with blue 7 and alpha 99, which none of the three clear colours has, so
      // a pixel the clear misses cannot pass for a cleared one, even in the format without alpha.
      BitmapPtr bitmap = zef_test::bitmap_of(c.width, c.height, c.selector, [](int32_t x, int32_t y) {
        return color_rgba(uint8_t(x), uint8_t(y), 7, 99);
      });
      // Clear takes alpha in the top byte, while the bitmap helper wants what color_rgba packs, so
      // the channels are taken apart and packed again: 0x80FF8000 becomes red 255, green 128, blue
      // 0, alpha 128.
      const uint32_t rgba = color_rgba(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
      // The expected picture is filled pixel by pixel through the helper, without a surface or
      // Clear, so both sides cannot share a mistake of the block fill.
      BitmapPtr expected = zef_test::bitmap_of(c.width, c.height, c.selector, [&](int32_t, int32_t) { return rgba; });
      cSurfaceBitmap surface;
      ASSERT_TRUE(surface.Bind(bitmap.get(), c.top_down));
      cRendererSurface rs;
      ASSERT_TRUE(rs.Attach(&surface));
      rs.Clear(argb);
      rs.Detach();
      // Equal sizes are asserted first, since the comparison below reads both buffers over the
      // size of one.
      ASSERT_EQ(bitmap->DataSize(), expected->DataSize());
      EXPECT_EQ(0, std::memcmp(bitmap->Data(), expected->Data(), size_t(bitmap->DataSize())))
          << c.width << " x " << c.height << ", selector " << c.selector << (c.top_down ? ", top down" : ", bottom up")
          << ", colour " << std::hex << argb;
    }
  }
}

TEST(RendererConveniences, DeviceClipAndOrigin) {
  // A 2 x 2 picture of one colour is enough, as DrawBitmap stretches it over the target rectangle;
  // green then reads 0 where it was painted and 255 where the white remains.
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
  // The box covers columns 5 to 9: 7 is painted, 4 and 10 are not. The last two numbers are
  // therefore edges and not a size, with which the box would reach column 14 and column 10 would
  // be red.
  EXPECT_EQ(pixel_at(*bitmap, 7, 7).g, 0);
  EXPECT_EQ(pixel_at(*bitmap, 4, 7).g, 255);
  EXPECT_EQ(pixel_at(*bitmap, 10, 7).g, 255);
  rs.Detach();
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  rs.DrawBitmap(red.get(), false, nullptr, 0, 0, 30, 30);
  // The pixel lies outside the box set first and inside the one set while attached, so white here
  // shows that the ignored call was not kept for this second attach either.
  EXPECT_EQ(pixel_at(*bitmap, 20, 20).g, 255);
  rs.Detach();

  // The origin moves what is drawn from the next attach on.
  BitmapPtr fresh = white(30, 30);
  cRendererSurface ro;
  EXPECT_FALSE(ro.HasOrigin());
  ro.SetOrigin(10, 4);
  EXPECT_TRUE(ro.HasOrigin());
  // The origin comes back through these two references.
  int32_t dx = 0, dy = 0;
  ro.GetOrigin(dx, dy);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 4);
  ASSERT_TRUE(surface.Bind(fresh.get(), true));
  ASSERT_TRUE(ro.Attach(&surface));
  ro.SetOrigin(0, 0);  // ignored while attached
  ro.ResetOrigin();
  // Neither the (0, 0) nor the reset above took effect, so the origin (10, 4) still stands.
  EXPECT_TRUE(ro.HasOrigin());
  ro.DrawBitmap(red.get(), false, nullptr, 0, 0, 4, 4);
  // Drawn at (0, 0) with a size of 4 x 4, the picture lands on columns 10 to 13 and rows 4 to 7.
  // Pixel (11, 5) is inside; (1, 1), where it would be without the origin, stays white.
  EXPECT_EQ(pixel_at(*fresh, 11, 5).g, 0) << pixel_at(*fresh, 11, 5);
  EXPECT_EQ(pixel_at(*fresh, 1, 1).g, 255);
  ro.Detach();
  // Once detached, the setters work again, and an origin of (0, 0) counts as having none.
  ro.SetOrigin(0, 0);
  EXPECT_FALSE(ro.HasOrigin());
  // A new origin is set so that the reset has something to take away.
  ro.SetOrigin(3, 0);
  ro.ResetOrigin();
  EXPECT_FALSE(ro.HasOrigin());
}

TEST(RendererConveniences, ColourSettersInThreeForms) {
  // Each case pairs a setter with the state field it must change. Plain function pointers suffice
  // because the lambdas capture nothing.
  struct Case {
    const char* name;
    void (*set)(cRendererSurface&);
    const rPaintColor& (*colour)(const rGraphicsState&);
    uint8_t own;  // the caller's alpha kept beside the colour
  };
  // The return type is spelled out because a lambda would otherwise return a copy, and its pointer
  // would not convert to the type of Case::colour.
  auto pen = [](const rGraphicsState& s) -> const rPaintColor& { return s.penColor; };
  auto fill = [](const rGraphicsState& s) -> const rPaintColor& { return s.fillColor; };
  auto shadow = [](const rGraphicsState& s) -> const rPaintColor& { return s.shadowColor; };
  auto textc = [](const rGraphicsState& s) -> const rPaintColor& { return s.textColor; };
  auto background = [](const rGraphicsState& s) -> const rPaintColor& { return s.textBackgroundColor; };
  // All cases name the same half-transparent red, so one set of expectations serves every setter;
  // the text background appears in its one ARGB form.
  const Case cases[] = {
      {"line argb", [](cRendererSurface& rs) { rs.SetLineColor(0x80FF0000u); }, pen, 128},
      {"line rgb", [](cRendererSurface& rs) { rs.SetLineColorRGB(0x7FFF0000u, 128); }, pen, 128},
      {"line rgba", [](cRendererSurface& rs) { rs.SetLineColorRGBA(255, 0, 0, 128); }, pen, 128},
      {"fill argb", [](cRendererSurface& rs) { rs.SetFillColor(0x80FF0000u); }, fill, 128},
      {"fill rgb", [](cRendererSurface& rs) { rs.SetFillColorRGB(0xFF0000u, 128); }, fill, 128},
      {"fill rgba", [](cRendererSurface& rs) { rs.SetFillColorRGBA(255, 0, 0, 128); }, fill, 128},
      {"shadow argb", [](cRendererSurface& rs) { rs.SetShadowColor(0x80FF0000u); }, shadow, 128},
      {"shadow rgb", [](cRendererSurface& rs) { rs.SetShadowColorRGB(0xFF0000u, 128); }, shadow, 128},
      {"shadow rgba", [](cRendererSurface& rs) { rs.SetShadowColorRGBA(255, 0, 0, 128); }, shadow, 128},
      {"text argb", [](cRendererSurface& rs) { rs.SetTextColor(0x80FF0000u); }, textc, 128},
      {"text rgb", [](cRendererSurface& rs) { rs.SetTextColorRGB(0xFF0000u, 128); }, textc, 128},
      {"text rgba", [](cRendererSurface& rs) { rs.SetTextColorRGBA(255, 0, 0, 128); }, textc, 128},
      {"text background", [](cRendererSurface& rs) { rs.SetTextBackgroundColor(0x80FF0000u); }, background, 128},
  };
  BitmapPtr bitmap = white(4, 4);
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each case keeps the colours and alphas of the one before out of it.
    cRendererSurface rs;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));  // a detach unbinds it
    ASSERT_TRUE(rs.Attach(&surface));
    // Aliased with master alpha 128: the stored alpha is 128 / 255 x 128 / 255 x 255 = 64.
    rs.SetAntiAlias(false);
    // The master alpha is set before the colour, and the value stored by the setter already
    // carries it.
    rs.SetAlpha(128);
    c.set(rs);
    const rPaintColor& colour = c.colour(rs.State());
    // Only the alpha is scaled by the master alpha; red keeps its full 255.
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 0);
    EXPECT_EQ(colour.b, 0);
    EXPECT_EQ(colour.a, 64);
    EXPECT_EQ(colour.v, paint_color(255, 0, 0, 64).v);
    rs.Detach();
  }
  // The line colour switches a pen without a line back on; the background colour shows.
  cRendererSurface rs;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  rs.NoPen();
  rs.SetLineColor(0xFF00FF00u);
  EXPECT_TRUE(rs.HasPen());
  EXPECT_EQ(rs.State().penAlpha, 255);
  rs.NoTextBackground();
  rs.SetTextBackgroundColor(0xFF0000FFu);
  EXPECT_TRUE(rs.HasTextBackground());
}

TEST(RendererConveniences, LineEnds) {
  cRendererSurface rs;
  EXPECT_FALSE(rs.HasLineEnds());
  rs.SetDefaultLineEnds();
  EXPECT_TRUE(rs.HasLineEnds());
  EXPECT_TRUE(rs.State().beginMarkerOn && rs.State().finalMarkerOn && rs.State().markersOn);
  // The count is taken while the ends are on, to be compared after they are cleared.
  const int32_t begin_items = rs.State().beginMarker.Count();
  EXPECT_GT(begin_items, 0);
  // Clearing turns the switches off and leaves the vertices of the shapes in the state.
  rs.ClearLineEnds();
  EXPECT_FALSE(rs.HasLineEnds());
  EXPECT_FALSE(rs.State().markersOn);
  EXPECT_EQ(rs.State().beginMarker.Count(), begin_items);  // the shapes stay
}

TEST(RendererConveniences, RectangleForms) {
  // Each form fills red over (10, 10)-(30, 20), its corners cut by 4 where rounded.
  struct Case {
    const char* name;
    void (*draw)(cRendererSurface&);
    // These say which pair of corners is cut, upper or lower; one corner of each pair is probed
    // below.
    bool rounded_top, rounded_bottom;
  } cases[] = {
      {"XYWH", [](cRendererSurface& rs) { rs.RectangleXYWH(nullptr, 10, 10, 20, 10); }, false, false},
      {"from a record",
       [](cRendererSurface& rs) {
         rRectD rect{};
         rect.x1 = 10, rect.y1 = 10, rect.x2 = 30, rect.y2 = 20;
         rs.RectangleFromRect(&rect, nullptr);
         // A null record must be accepted and draw nothing more.
         rs.RectangleFromRect(nullptr, nullptr);
       },
       false, false},
      {"R", [](cRendererSurface& rs) { rs.RoundedRectangleR(nullptr, 10, 10, 30, 20, 4); }, true, true},
      {"XYWH rounded", [](cRendererSurface& rs) { rs.RoundedRectangleXYWH(nullptr, 10, 10, 20, 10, 4); }, true, true},
      {"RXY", [](cRendererSurface& rs) { rs.RoundedRectangleRXY(nullptr, 10, 10, 30, 20, 4, 4); }, true, true},
      {"TB: top rounded", [](cRendererSurface& rs) { rs.RoundedRectangleTB(nullptr, 10, 10, 30, 20, 0, 0, 4, 4); }, true,
       false},
      {"TB given bottom up", [](cRendererSurface& rs) { rs.RoundedRectangleTB(nullptr, 10, 20, 30, 10, 4, 4, 0, 0); },
       false, true},
      {"corners: 3 and 4 rounded",
       [](cRendererSurface& rs) { rs.RoundedRectangleCornersXYWH(nullptr, 10, 10, 20, 10, 0, 0, 0, 0, 4, 4, 4, 4); },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapPtr bitmap = white(40, 30);
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));
    cRendererSurface rs;
    ASSERT_TRUE(rs.Attach(&surface));
    // Without a pen only the fill is painted; a stroke would spill over the edges into columns 9
    // and 30, which must stay white.
    rs.NoPen();
    rs.SetFillColor(0xFFFF0000u);
    c.draw(rs);
    // The centre is red, and the fill covers columns 10 to 29: the right edge at 30 is not part of
    // it.
    EXPECT_EQ(pixel_at(*bitmap, 20, 15).g, 0);
    EXPECT_EQ(pixel_at(*bitmap, 9, 15).g, 255);
    EXPECT_EQ(pixel_at(*bitmap, 30, 15).g, 255);
    // With a radius of 4 the corner's arc is centred on (14, 14). The nearest point of pixel (10,
    // 10) is (11, 11), about 4.24 away, so the whole pixel lies outside the arc and stays white;
    // with a square corner it is red.
    EXPECT_EQ(pixel_at(*bitmap, 10, 10).g > 128, c.rounded_top) << pixel_at(*bitmap, 10, 10);
    EXPECT_EQ(pixel_at(*bitmap, 29, 19).g > 128, c.rounded_bottom) << pixel_at(*bitmap, 29, 19);
  }
}

}  // namespace
