// The predefined sizes (items, captions, copies, deletions) and the resampling preview:
// "Not Used" in grey inside the black frame when the output is not resampled, the pattern's
// colours at the centres of its cells with no filter and with the Kaiser filter, and
// sizes down to a pixel.
#include "capture/settings/com_resize_preview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "framework/raster/zef_bitmaps.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::pixel_at;
using zef_test::rRGBA;

std::string sizes_text(const cPredSz& list) {
  std::string text;
  for (rPredSz* item = list.FirstSize(); item; item = item->next)
    text += std::to_string(item->width) + "x" + std::to_string(item->height) + " \"" +
            std::string(item->caption.View()) + "\";";
  return text;
}

TEST(PredefinedSizes, AddKeepsValuesAndCaptions) {
  cPredSz sizes;
  ASSERT_NE(sizes.Add(1024, 768, "XGA"), nullptr);
  rPredSz* blank = sizes.Add(0, 0, "");
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->caption.data, nullptr);  // an empty caption owns nothing
  ASSERT_NE(sizes.Add(0, 0, "Social"), nullptr);
  ASSERT_NE(sizes.Add(1200, 630, "Link preview"), nullptr);
  EXPECT_EQ(sizes_text(sizes), "1024x768 \"XGA\";0x0 \"\";0x0 \"Social\";1200x630 \"Link preview\";");
  EXPECT_EQ(sizes.Count(), 4);

  // A copy owns captions of its own: deleting from the original leaves it whole.
  std::unique_ptr<cArray> copy(sizes.Clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(sizes.Delete(2, 2));  // from 1: the blank line and the heading
  EXPECT_EQ(sizes_text(sizes), "1024x768 \"XGA\";1200x630 \"Link preview\";");
  EXPECT_EQ(sizes_text(static_cast<cPredSz&>(*copy)),
            "1024x768 \"XGA\";0x0 \"\";0x0 \"Social\";1200x630 \"Link preview\";");
  // Clear and the destructor release the rest (the leak checker of the sanitizer build
  // sees any caption left).
  sizes.Clear();
  EXPECT_EQ(sizes.Count(), 0);
}

// The preview rendered at a size with the scene settings of the settings record.
struct Preview {
  Preview(int32_t width, int32_t height, bool method, uint8_t filter) : control(nullptr, &scene) {
    capture_commons_unit_start();
    gCaptureCommons->composition->rs_method = method;
    gCaptureCommons->composition->rs_filter = filter;
    control.resize(width, height);
    scene.Invalidate(true, 0, 0);
  }
  ~Preview() { capture_commons_unit_end(); }
  cBitmap* Bitmap() { return scene.GetBitmap(); }

  TRszViewScene scene;
  TRszViewControl control;
};

bool preview_black(const rRGBA& p) { return p.r < 40 && p.g < 40 && p.b < 40; }

TEST(ResizePreview, NotUsedIsGreyTextInTheFrame) {
  Preview preview(120, 60, false, 12);
  cBitmap* bitmap = preview.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 120);
  int32_t grey = 0;
  for (int32_t y = 1; y < 59; ++y) {
    for (int32_t x = 1; x < 119; ++x) {
      const rRGBA p = pixel_at(*bitmap, x, y);
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << "a colour at " << x << ", " << y << ": " << p;
      if (p.r < 250) {
        ++grey;
        // The text lies about the centre, whatever face "Tahoma" resolved to.
        EXPECT_LT(std::abs(x - 60), 45) << x << ", " << y;
        EXPECT_LT(std::abs(y - 30), 15) << x << ", " << y;
        EXPECT_GE(p.r, 0x80 - 2) << "no darker than the text colour at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(grey, 40);
  for (int32_t x = 0; x < 120; x += 7) {
    EXPECT_TRUE(preview_black(pixel_at(*bitmap, x, 0))) << x;
    EXPECT_TRUE(preview_black(pixel_at(*bitmap, x, 59))) << x;
  }
  for (int32_t y = 0; y < 60; y += 7) {
    EXPECT_TRUE(preview_black(pixel_at(*bitmap, 0, y))) << y;
    EXPECT_TRUE(preview_black(pixel_at(*bitmap, 119, y))) << y;
  }
}

TEST(ResizePreview, PatternColoursAtTheCellCentres) {
  struct Row {
    uint8_t filter;
    const char* name;
    int tolerance;
  } rows[] = {{0, "bitmap-gradient fill", 8}, {12, "Kaiser filter", 40}};
  constexpr int32_t side = 82;  // an inner square of 80: cells of 20
  for (const Row& row : rows) {
    Preview preview(side, side, true, row.filter);
    cBitmap* bitmap = preview.Bitmap();
    ASSERT_NE(bitmap, nullptr) << row.name;
    for (int32_t cy = 0; cy < 4; ++cy) {
      for (int32_t cx = 0; cx < 4; ++cx) {
        const uint32_t want = cnResizePattern[cy][cx];
        const rRGBA p = pixel_at(*bitmap, 1 + cx * 20 + 10, 1 + cy * 20 + 10);
        const int r = int(want >> 16 & 0xFF), g = int(want >> 8 & 0xFF), b = int(want & 0xFF);
        EXPECT_TRUE(std::abs(p.r - r) <= row.tolerance && std::abs(p.g - g) <= row.tolerance &&
                    std::abs(p.b - b) <= row.tolerance)
            << row.name << ", cell " << cx << ", " << cy << ": " << p;
      }
    }
    EXPECT_TRUE(preview_black(pixel_at(*bitmap, 0, 0))) << row.name;
    EXPECT_TRUE(preview_black(pixel_at(*bitmap, side - 1, side / 2))) << row.name;
  }
}

TEST(ResizePreview, TinySizesDrawInside) {
  // Under the sanitizer a write outside the picture fails; every mode at every tiny size.
  for (int32_t side : {1, 2, 3}) {
    for (bool method : {false, true}) {
      for (uint8_t filter : {uint8_t(0), uint8_t(12)}) {
        Preview preview(side, side, method, filter);
        EXPECT_NE(preview.Bitmap(), nullptr) << side;
      }
    }
  }
  EXPECT_TRUE(TRszViewScene().HasPatternBitmap());
  EXPECT_TRUE(TRszViewScene().HasPatternGradient());
}

}  // namespace
