// The clash preview by pixel probes: two centred boxes with their shadows, the existing
// item's thumbnail stretched over the upper one, an unreadable file an empty checkerboard,
// the two captions, and thumbnails read only once.
#include "library/panels/com_clash_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "library/model/com_library_rules.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/library/panels/com_test_library_items.h"

namespace {

using zef_test::rCanvas;
using zef_test::rRGBA;

constexpr char cnItemSignature[] = "LIBRARY ITEM 1.0";

void write_item(const std::filesystem::path& file, uint32_t argb) {
  com_test::write_library_item(file, cnItemSignature, argb);
}

class ClashPreviewPicture : public testing::Test {
protected:
  static constexpr int32_t cnWidth = 200, cnHeight = 400;
  void SetUp() override {
    font.SetFaceName("Arial");
    font.SetSizePt(12);
    clash_preview_boxes(cnWidth, cnHeight, top, bottom);
    ASSERT_GT(top.side, 0);
  }
  rCanvas& draw(rClashEntry* entry) {
    canvas = std::make_unique<rCanvas>(cnWidth, cnHeight);
    clash_preview_draw(canvas->rs, cnWidth, cnHeight, entry, font);
    return *canvas;
  }
  static bool grey(const rRGBA& p) { return p.r == 128 && p.g == 128 && p.b == 128; }
  static bool red(const rRGBA& p) { return p.r > 200 && p.g < 40 && p.b < 40; }
  static bool checker(const rRGBA& p) { return (p.r == 255 || p.r == 230) && p.g == p.r && p.b == p.r; }
  // White caption ink in the band under a box.
  int32_t caption_ink(const rPreviewBox& box) {
    int32_t n = 0;
    for (int32_t y = box.top + box.side + 2; y < box.top + box.side + 20; ++y)
      for (int32_t x = box.left; x < box.left + box.side; ++x) {
        const rRGBA p = canvas->At(x, y);
        n += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
      }
    return n;
  }

  cFontWinTT font;
  rPreviewBox top, bottom;
  std::unique_ptr<rCanvas> canvas;
  zef_test::TempDir dir;
};

TEST_F(ClashPreviewPicture, WithoutAnEntryOnlyGreyInABlackFrame) {
  rCanvas& c = draw(nullptr);
  for (auto [x, y] : {std::pair{0, 0}, {cnWidth - 1, cnHeight - 1}, {0, 200}, {100, 0}}) {
    EXPECT_EQ(c.At(x, y).r, 0) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{100, 100}, {100, 300}, {2, 2}, {top.left + 10, top.top + top.side + 12}})
    EXPECT_TRUE(grey(c.At(x, y))) << x << "," << y;
}

TEST_F(ClashPreviewPicture, TwoCentredBoxesExistingAboveNewBelow) {
  write_item(dir.path() / "existing.zvt", 0xFFFF0000u);
  // The new item is no container of the type: its box stays an empty checkerboard.
  std::ofstream(dir.path() / "new.zvt") << "not a library item";
  rClashEntry entry{.added = (dir.path() / "new.zvt").string(),
                    .existing = (dir.path() / "existing.zvt").string(),
                    .signature = cnItemSignature};
  rCanvas& c = draw(&entry);
  EXPECT_TRUE(entry.loaded);
  EXPECT_TRUE(entry.existing_thumb);
  EXPECT_FALSE(entry.added_thumb);
  // Centred: as much room left of each box as right of it.
  EXPECT_NEAR(top.left, cnWidth - top.left - top.side, 1);
  EXPECT_EQ(bottom.left, top.left);
  EXPECT_GT(bottom.top, top.top + top.side);
  // The 8 x 6 thumbnail is stretched over the whole square box: fitted, it would leave
  // bands of checkerboard 20 pixels high above and below (its edges blend over a source
  // pixel's half, about 14 pixels).
  for (auto [dx, dy] : {std::pair{24, 24}, {top.side - 25, 24}, {top.side / 2, 24}, {top.side / 2, top.side - 25}})
    EXPECT_TRUE(red(c.At(top.left + dx, top.top + dy))) << dx << "," << dy;
  // The lower box: the checkerboard's two tones, no picture.
  bool light = false, dark = false;
  for (int32_t x = bottom.left + 2; x < bottom.left + 40; ++x) {
    const rRGBA p = c.At(x, bottom.top + bottom.side / 2);
    EXPECT_TRUE(checker(p)) << x;
    light |= p.r == 255;
    dark |= p.r == 230;
  }
  EXPECT_TRUE(light && dark);
  // Each box casts its shadow onto the grey below and right of it; far outside stays grey.
  for (const rPreviewBox& box : {top, bottom}) {
    EXPECT_LT(c.At(box.left + box.side + 2, box.top + box.side / 2).r, 120);
    EXPECT_TRUE(grey(c.At(box.left - 12, box.top + box.side / 2)));
    EXPECT_GT(caption_ink(box), 40);  // "Existing Item" above, "New Item" below
  }
  // "Existing Item" is the longer caption.
  EXPECT_GT(caption_ink(top), caption_ink(bottom));
}

TEST_F(ClashPreviewPicture, ThumbnailsAreReadOnce) {
  write_item(dir.path() / "existing.zvt", 0xFFFF0000u);
  write_item(dir.path() / "new.zvt", 0xFF0000FFu);
  rClashEntry entry{.added = (dir.path() / "new.zvt").string(),
                    .existing = (dir.path() / "existing.zvt").string(),
                    .signature = cnItemSignature};
  draw(&entry);
  std::filesystem::remove(dir.path() / "existing.zvt");
  std::filesystem::remove(dir.path() / "new.zvt");
  rCanvas& c = draw(&entry);
  EXPECT_TRUE(red(c.At(top.left + top.side / 2, top.top + top.side / 2)));
  const rRGBA blue = c.At(bottom.left + bottom.side / 2, bottom.top + bottom.side / 2);
  EXPECT_TRUE(blue.b > 200 && blue.r < 40);
  // A signature of another type reads neither.
  write_item(dir.path() / "existing.zvt", 0xFFFF0000u);
  rClashEntry other{.added = entry.added, .existing = entry.existing, .signature = "OTHER TYPE"};
  draw(&other);
  EXPECT_FALSE(other.existing_thumb);
}

}  // namespace
