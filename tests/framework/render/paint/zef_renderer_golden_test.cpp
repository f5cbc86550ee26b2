// Pictures drawn through the shape pipeline, compared with images checked by eye once
// (tests/fixtures/render/*.png) channel by channel within a small tolerance. With
// ZEF_WRITE_GOLDEN=1 in the environment the test writes the pictures there instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_file.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::pixel_at;
using zef_test::rRGBA;

constexpr int32_t cnWidth = 240;
constexpr int32_t cnHeight = 160;
// Rounding may differ a little between builds (fused multiply-adds, vector units).
constexpr int cnPixelTolerance = 3;

std::string golden_path(const std::string& name) { return std::string(ZEF_FIXTURES_DIR) + "/render/" + name + ".png"; }

// Draws on a white 32-bit picture and compares it with the golden image of the name, or
// writes that image when asked to.
void check_picture(const std::string& name, const std::function<void(cRendererSurface&)>& draw) {
  BitmapPtr bitmap = zef_test::bitmap_of(cnWidth, cnHeight, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  cRendererSurface rs;
  ASSERT_TRUE(rs.Attach(&surface));
  draw(rs);
  rs.Detach();
  const char* write = std::getenv("ZEF_WRITE_GOLDEN");
  if (write && std::string(write) == "1") {
    zef_test::PngPicture picture;
    picture.width = cnWidth;
    picture.height = cnHeight;
    picture.color_type = 6;
    picture.samples.resize(size_t(cnWidth) * cnHeight * 4);
    for (int32_t y = 0; y < cnHeight; ++y) {
      for (int32_t x = 0; x < cnWidth; ++x) {
        const rRGBA p = pixel_at(*bitmap, x, y);
        picture.at(x, y, 0) = p.r;
        picture.at(x, y, 1) = p.g;
        picture.at(x, y, 2) = p.b;
        picture.at(x, y, 3) = p.a;
      }
    }
    const zef_test::Bytes bytes = zef_test::png_encode(picture);
    zef_test::write_file(golden_path(name), std::string(bytes.begin(), bytes.end()));
    return;
  }
  const std::string file = zef_test::read_file(golden_path(name));
  ASSERT_FALSE(file.empty()) << golden_path(name);
  cImagePNG codec;
  ASSERT_TRUE(zef_test::open_bytes(codec, zef_test::Bytes(file.begin(), file.end())));
  cBitmap* golden = codec.CommonBitmap();
  ASSERT_NE(golden, nullptr);
  ASSERT_EQ(golden->Width(), cnWidth);
  ASSERT_EQ(golden->Height(), cnHeight);
  int32_t differ = 0;
  for (int32_t y = 0; y < cnHeight; ++y) {
    for (int32_t x = 0; x < cnWidth; ++x) {
      const rRGBA a = pixel_at(*bitmap, x, y);
      const rRGBA b = pixel_at(*golden, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > cnPixelTolerance && differ++ < 5) {
        ADD_FAILURE() << name << ": pixel " << x << ", " << y << " is " << int(a.r) << "," << int(a.g) << ","
                      << int(a.b) << "," << int(a.a) << ", the golden image has " << int(b.r) << "," << int(b.g)
                      << "," << int(b.b) << "," << int(b.a);
      }
    }
  }
  EXPECT_EQ(differ, 0) << name;
}

// Closed shapes, each filled and stroked, with translucent colours, joins and widths.
void draw_shapes(cRendererSurface& rs) {
  rs.SetLineWidth(3);
  rs.StoreLineColor(0xFF202020u);
  rs.StoreFillColor(0xC04080F0u);
  rs.Rectangle(nullptr, 10, 10, 60, 50);
  rs.SetLineJoin(JOIN_ROUND);
  rs.StoreFillColor(0xA000C0FFu);
  rs.RoundRectCorners(nullptr, 70, 10, 130, 50, 12, 12, 4, 4, 12, 12, 0, 0);
  rs.StoreLineColor(0xFF800000u);
  rs.StoreFillColor(0x8060FF60u);
  rs.Circle(nullptr, 165, 30, 22);
  rs.SetLineWidth(1.5);
  rs.Ellipse(nullptr, 212, 30, 20, 12);
  rs.SetLineJoin(JOIN_MITER);
  rs.StoreFillColor(0xD0FFD040u);
  rs.Star(5, nullptr, 35, 100, 12, 30, -90);
  rs.SetLineJoin(JOIN_BEVEL);
  rs.SetLineWidth(4);
  rs.StoreFillColor(0x90FF40C0u);
  rs.RegularPolygon(6, nullptr, 95, 100, 28, 0);
  rs.SetLineWidth(2);
  rs.StoreFillColor(0xB02080FFu);
  rs.Pie(nullptr, 160, 100, 30, 30, 30, 300);
  rs.StoreFillColor(0xB0FF8020u);
  rs.Chord(nullptr, 212, 100, 22, 30, 200, 20);
  rs.NoFill();
  rs.SetLineCap(CAP_ROUND);
  rs.SetLineWidth(5);
  rs.StoreLineColor(0xC00040FFu);
  rs.Arc(nullptr, 120, 150, 100, 20, 180, 360);
  rs.RestoreFill();
  rs.SetLineWidth(1);
  rs.StoreLineColor(0xFF000000u);
  rs.StoreFillColor(0x60000000u);
  rs.Triangle(nullptr, 180, 140, 230, 150, 200, 125);
}

// A dashed polyline with both arrow heads and a square mark at every vertex.
void draw_marked_line(cRendererSurface& rs) {
  rs.SetLineWidth(3);
  rs.StoreLineColor(0xFF0060C0u);
  rs.AddDash(12, 5);
  rs.AddDash(3, 5);
  rs.SetDefaultBeginMarker();
  rs.SetDefaultFinalMarker();
  rGraphicsState& state = rs.State();
  state.vertexMarkersOn = 1;
  state.vertexMarkerAtFirst = 1;
  state.vertexMarkerAtLast = 1;
  state.vertexMarker.Add(CUSTOM_MOVE_TO, -4, -4);
  state.vertexMarker.Add(CUSTOM_LINE_TO, 4, -4);
  state.vertexMarker.Add(CUSTOM_LINE_TO, 4, 4);
  state.vertexMarker.Add(CUSTOM_LINE_TO, -4, 4);
  state.vertexMarker.Add(CUSTOM_CLOSE);
  const double points[] = {30, 130, 70, 30, 120, 110, 170, 40, 215, 120};
  rs.Polyline(points, 5, nullptr);
}

TEST(RendererGolden, ShapesFilledAndStroked) { check_picture("shapes", draw_shapes); }

TEST(RendererGolden, DashedPolylineWithArrowHeadsAndVertexMarks) { check_picture("marked_line", draw_marked_line); }

// The same line drawn through an effect that turns what was drawn grey and moves it 3
// pixels down and right inside the layer.
TEST(RendererGolden, TheSameThroughAnEffect) {
  check_picture("marked_line_effect", [](cRendererSurface& rs) {
    rs.SetEffect(
        [](cBitmap* bitmap, bool&) {
          for (int32_t y = bitmap->Height() - 1; y >= 0; --y) {
            uint8_t* row = bitmap->ScanLine(y);
            const uint8_t* from = y >= 3 ? bitmap->ScanLine(y - 3) : nullptr;
            for (int32_t x = bitmap->Width() - 1; x >= 0; --x) {
              uint8_t* p = row + 4 * x;
              if (!from || x < 3) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
              }
              const uint8_t* q = from + 4 * (x - 3);
              const uint8_t grey = uint8_t((q[0] * 29 + q[1] * 150 + q[2] * 77) >> 8);  // B, G, R
              p[0] = p[1] = p[2] = grey;
              p[3] = q[3];
            }
          }
        },
        6);
    draw_marked_line(rs);
  });
}

}  // namespace
