// A callout tool (tests/fixtures/elements/callout_tool.txt: a merged body of a rectangle and
// a path, a shadowed ellipse, a dashed arrow under a custom origin, a numbering group and a
// skipped line) saved and loaded by the jobs, then drawn by its tool at 200 x 160 and
// compared with an image checked by eye once, channel by channel within a small tolerance.
// With ZEF_WRITE_GOLDEN=1 in the environment the test writes the image instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_file.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"
#include "support/zef_test_render.h"
#include "tests/elements/zef_test_canvas.h"

namespace {

using zef_test::pixel_at;
using zef_test::rRGBA;

constexpr int32_t cnWidth = 200;
constexpr int32_t cnHeight = 160;
constexpr int cnTolerance = 3;

std::string fixture(const std::string& name) { return std::string(ZEF_FIXTURES_DIR) + "/elements/" + name; }

TEST(ToolGolden, TheCalloutFixtureDrawsAsChecked) {
  // The fixture's document, through a save and a load in memory.
  rSkinToolText source;
  const std::string text = zef_test::read_file(fixture("callout_tool.txt"));
  ASSERT_FALSE(text.empty());
  cMemoryFlow document = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(document.Open());
  ASSERT_TRUE(source.LoadFromFlow(&document)) << source.LogText(0);
  cWriteFlow file;
  file.Rewrite();
  const std::string header = tool_file_header(TOOL_TEXT, 0);
  cSaveSkin save(&source, "", header, {.is_elements = 1, .kind = TOOL_TEXT, .flow = &file});
  ASSERT_TRUE(save.Start(false));
  file.Seek(0);
  cLoadSkin load("", header, TOOL_TEXT, 0, &file);
  ASSERT_TRUE(load.Start(false));
  std::unique_ptr<rSkinSingleRoot> tool = load.TakeRoot();
  ASSERT_NE(tool, nullptr);

  zef_test::Canvas canvas(cnWidth, cnHeight);
  canvas.rs.Clear(0xFFFFFFFFu);
  cFontWinTT font;
  tool->PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
  tool->Draw(false, false);
  // A second pass over the same pixels draws the same picture (the merge is kept).
  canvas.rs.Clear(0xFFFFFFFFu);
  tool->PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
  tool->Draw(false, false);

  const std::string golden_name = fixture("callout_tool.png");
  const char* write = std::getenv("ZEF_WRITE_GOLDEN");
  if (write && std::string(write) == "1") {
    zef_test::PngPicture picture;
    picture.width = cnWidth;
    picture.height = cnHeight;
    picture.color_type = 6;
    picture.samples.resize(size_t(cnWidth) * cnHeight * 4);
    for (int32_t y = 0; y < cnHeight; ++y) {
      for (int32_t x = 0; x < cnWidth; ++x) {
        const rRGBA p = pixel_at(canvas.bitmap, x, y);
        picture.at(x, y, 0) = p.r;
        picture.at(x, y, 1) = p.g;
        picture.at(x, y, 2) = p.b;
        picture.at(x, y, 3) = p.a;
      }
    }
    const zef_test::Bytes bytes = zef_test::png_encode(picture);
    zef_test::write_file(golden_name, std::string(bytes.begin(), bytes.end()));
    return;
  }
  const std::string png = zef_test::read_file(golden_name);
  ASSERT_FALSE(png.empty()) << golden_name;
  cImagePNG codec;
  ASSERT_TRUE(zef_test::open_bytes(codec, zef_test::Bytes(png.begin(), png.end())));
  cBitmap* golden = codec.CommonBitmap();
  ASSERT_NE(golden, nullptr);
  ASSERT_EQ(golden->Width(), cnWidth);
  ASSERT_EQ(golden->Height(), cnHeight);
  int32_t differ = 0;
  for (int32_t y = 0; y < cnHeight; ++y) {
    for (int32_t x = 0; x < cnWidth; ++x) {
      const rRGBA a = pixel_at(canvas.bitmap, x, y);
      const rRGBA b = pixel_at(*golden, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > cnTolerance && differ++ < 5) {
        ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(a.r) << "," << int(a.g) << "," << int(a.b)
                      << "," << int(a.a) << ", the golden image has " << int(b.r) << "," << int(b.g) << ","
                      << int(b.b) << "," << int(b.a);
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
