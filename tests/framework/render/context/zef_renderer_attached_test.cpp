// The thread's kept renderer against a fresh one: every picture of a table, painted in
// sequence on the kept renderer (each after another of a different size, after a huge one,
// after one that raised), equals the same picture painted on a fresh renderer, byte for byte;
// a picture painted within another and one on another thread get renderers of their own.
#include "framework/render/context/zef_renderer_attached.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_image.h"

namespace {

using tDraw = std::function<void(cRendererSurface&)>;

struct rPicture {
  const char* name;
  int32_t width, height;
  tDraw draw;
};

void star(cRendererSurface& rs, double cx, double cy, double r) {
  double points[10];
  for (int32_t i = 0; i < 5; ++i) {
    const double a = (i * 144 - 90) * 3.14159265358979 / 180;
    points[2 * i] = cx + r * std::cos(a);
    points[2 * i + 1] = cy + r * std::sin(a);
  }
  rs.Polygon(points, 5, nullptr);
}

// Pictures that leave behind what a later one could inherit: shadows, dashes, a gradient,
// a pattern tile, a clip layer, a transformation, the even-odd rule, a font, a stretched
// bitmap, and cell stores of every size (one pixel, a store's worth, past the store).
const std::vector<rPicture>& pictures() {
  static const std::vector<rPicture> table = {
      {"shapes with shadows, dashes and a gradient", 300, 200,
       [](cRendererSurface& rs) {
         cGradientLinearY ramp(0, 200);
         ramp.AddStopARGB(0, 0xFF2040C0u);
         ramp.AddStopARGB(1, 0x80FFC000u);
         rs.SetFillGradient(&ramp);
         rs.SetZoomShadow(5);
         rs.SetShadowBlur(5);
         rs.SetShadowColor(0x78000000u);
         rs.RoundedRectangleXYWH(nullptr, 20, 20, 200, 150, 20);
         rs.NoShadow();
         rs.SetLineWidth(3);
         rs.AddDash(5, 3);
         rs.SetLineColor(0xFF000000u);
         rs.Circle(nullptr, 220, 120, 60);
         rs.ResetFillGradient();
       }},
      {"one pixel", 1, 1, [](cRendererSurface& rs) { rs.Circle(nullptr, 0.5, 0.5, 0.4); }},
      {"nothing drawn", 40, 30, [](cRendererSurface&) {}},
      {"even-odd star, turned", 64, 64,
       [](cRendererSurface& rs) {
         rs.SetFillRule(FILL_EVENODD);
         rs.SetFillColor(0xC000A000u);
         rs.Translate(32, 32);
         rs.Rotate(10);
         star(rs, 0, 0, 30);
       }},
      {"huge, past the cell store", 1100, 900,
       [](cRendererSurface& rs) {
         rs.SetFillColor(0x9000FF00u);
         rs.Ellipse(nullptr, 550, 450, 540, 440);
         rs.SetFillColor(0xFF0000FFu);
         star(rs, 550, 450, 400);
       }},
      {"clipped to an ellipse, shapes past the edges", 90, 70,
       [](cRendererSurface& rs) {
         rs.ClipToEllipse(45, 35, 40, 30);
         rs.SetFillColor(0xFF3366CCu);
         rs.RectangleXYWH(nullptr, -20, -20, 80, 140);
         rs.SetFillColor(0x80FF0000u);
         rs.Circle(nullptr, 90, 70, 30);
       }},
      {"text on a pattern", 120, 40,
       [](cRendererSurface& rs) {
         rs.SetFillPattern(8, 8, [](cRendererSurface* tile) {
           tile->SetFillColor(0xFFC0C0C0u);
           tile->RectangleXYWH(nullptr, 0, 0, 4, 4);
         });
         rs.RectangleXYWH(nullptr, 0, 0, 120, 40);
         rs.ResetFillPattern(true);
         cFontWinTT font;
         font.Select("DejaVu Sans", 0, 12);
         rs.SetFont(&font);
         rs.SetTextColor(0xFF000080u);
         rs.DrawText("Thumbs 123", nullptr, 6, 10);
       }},
      {"a bitmap stretched", 50, 50,
       [](cRendererSurface& rs) {
         BitmapPtr picture = zef_test::bitmap_of(7, 5, bmf_32BGRA, zef_test::noisy);
         rs.DrawBitmapXYWH(picture.get(), 3, 4, 44, 40, false, nullptr);
       }},
      {"raises after a clip, a transformation and a shadow", 80, 80,
       [](cRendererSurface& rs) {
         rs.ClipToEllipse(40, 40, 30, 30);
         rs.Scale(2, 2);
         rs.SetDropShadow(4);
         rs.SetFillColor(0xFF804020u);
         rs.RectangleXYWH(nullptr, 5, 5, 20, 20);
         throw std::runtime_error("the document went away");
       }},
  };
  return table;
}

std::unique_ptr<cBitmap> blank(int32_t width, int32_t height) {
  auto bitmap = std::make_unique<cBitmap>(width, height, bmf_32BGRA);
  bitmap->SetBackground(0);
  EXPECT_TRUE(bitmap->Allocate(width, height));
  return bitmap;
}

// Draws, and lets what the drawing raised end the picture, as a scene's render does.
void draw_caught(const tDraw& draw, cRendererSurface& rs) {
  try {
    draw(rs);
  } catch (const std::runtime_error&) {
  }
}

std::vector<uint8_t> painted_fresh(const rPicture& picture) {
  std::unique_ptr<cBitmap> bitmap = blank(picture.width, picture.height);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  {
    const cAttached drawing(surface, rs, bitmap.get());
    EXPECT_TRUE(drawing) << picture.name;
    draw_caught(picture.draw, rs);
  }
  return zef_test::pixel_bytes(*bitmap);
}

std::vector<uint8_t> painted_kept(const rPicture& picture, cRendererSurface** used = nullptr) {
  std::unique_ptr<cBitmap> bitmap = blank(picture.width, picture.height);
  {
    const cThreadRenderer painting(bitmap.get());
    EXPECT_TRUE(painting) << picture.name;
    if (used) *used = &painting.Rs();
    draw_caught(picture.draw, painting.Rs());
  }
  return zef_test::pixel_bytes(*bitmap);
}

TEST(ThreadRenderer, PicturesInAnyOrderEqualFreshOnes) {
  const std::vector<rPicture>& table = pictures();
  std::vector<std::vector<uint8_t>> fresh;
  for (const rPicture& picture : table) fresh.push_back(painted_fresh(picture));
  // Forward, backward, and each picture twice running: every one follows pictures of other
  // sizes, the huge one, the one that raised, and itself.
  std::vector<size_t> order;
  for (size_t i = 0; i < table.size(); ++i) order.push_back(i);
  for (size_t i = table.size(); i-- > 0;) order.insert(order.end(), {i, i});
  for (size_t i : order) {
    SCOPED_TRACE(table[i].name);
    EXPECT_TRUE(painted_kept(table[i]) == fresh[i]);
  }
}

TEST(ThreadRenderer, APictureWithinAnotherGetsARendererOfItsOwn) {
  const rPicture& outer = pictures()[0];
  const rPicture& inner = pictures()[3];
  std::unique_ptr<cBitmap> outer_bitmap = blank(outer.width, outer.height);
  cRendererSurface* kept = nullptr;
  std::vector<uint8_t> inner_bytes;
  {
    const cThreadRenderer painting(outer_bitmap.get());
    ASSERT_TRUE(painting);
    kept = &painting.Rs();
    cRendererSurface* own = nullptr;
    inner_bytes = painted_kept(inner, &own);
    EXPECT_NE(own, kept);
    EXPECT_TRUE(painting.Rs().IsAttached());
    outer.draw(painting.Rs());
  }
  EXPECT_TRUE(zef_test::pixel_bytes(*outer_bitmap) == painted_fresh(outer));
  EXPECT_TRUE(inner_bytes == painted_fresh(inner));
  cRendererSurface* later = nullptr;
  painted_kept(inner, &later);
  EXPECT_EQ(later, kept);  // free again after the outer picture
}

TEST(ThreadRenderer, EachThreadKeepsItsOwn) {
  const rPicture& picture = pictures()[0];
  cRendererSurface* here = nullptr;
  const std::vector<uint8_t> expected = painted_kept(picture, &here);
  cRendererSurface* there = nullptr;
  std::vector<uint8_t> drawn;
  std::thread worker([&] { drawn = painted_kept(picture, &there); });
  worker.join();
  EXPECT_NE(there, here);
  EXPECT_TRUE(drawn == expected);
}

TEST(ThreadRenderer, ABitmapWithoutPixelsAttachesNothing) {
  cBitmap unopened(10, 10, bmf_32BGRA);
  for (cBitmap* bitmap : {static_cast<cBitmap*>(nullptr), &unopened}) {
    const cThreadRenderer painting(bitmap);
    EXPECT_FALSE(painting);
    EXPECT_FALSE(painting.Rs().IsAttached());
  }
  // Nor does it hold the kept renderer.
  cRendererSurface* first = nullptr;
  cRendererSurface* second = nullptr;
  {
    const cThreadRenderer painting(&unopened);
    first = &painting.Rs();
  }
  painted_kept(pictures()[1], &second);
  EXPECT_EQ(first, second);
}

}  // namespace
