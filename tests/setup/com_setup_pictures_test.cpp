// The setup window's pictures: the program carries each under its name, and each is its
// source made again (words in outlines, the JPEG and PNG drawn), so a changed source without
// a run of resources/make_embedded fails here.
#include "setup/com_setup_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/core/zef_base_lists.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/vector/zef_svg.h"
#include "resources/icon_raster.h"
#include "resources/setup_pictures.h"
#include "resources/svg_lettering.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "support/zef_test_render.h"
#include "tests/setup/com_setup_test.h"

TEST(SetupPictures, EachIsCarriedAndLoadsByName) {
  setup_test::register_pictures();
  for (const rSetupPicture& picture : cnSetupPictures) {
    const std::string name = "..\\" + std::string(picture.name) + std::string(picture.kind);
    ASSERT_NE(resource_find(name), nullptr) << name;
    if (picture.kind == ".svg") {
      const std::unique_ptr<cImageSVG> svg = svg_load_file(name);
      ASSERT_NE(svg, nullptr) << name;
      rRectD box{};
      svg->Bounds(box);
      EXPECT_GT(box.x2 - box.x1, 100) << name;
    } else {
      EXPECT_NE(bitmap_load_file(name), nullptr) << name;
    }
  }
}

TEST(SetupPictures, EachIsItsSourceMadeAgain) {
  for (const rSetupPicture& picture : cnSetupPictures) {
    const std::string name(picture.name);
    SCOPED_TRACE(name);
    const std::string source = zef_test::read_file(zef_test::source_file("resources/setup/sources/" + name + ".svg"));
    ASSERT_FALSE(source.empty());
    const std::string lettered = svg_with_lettering(source);
    // Every word became an outline.
    EXPECT_EQ(lettered.find("<text"), std::string::npos);
    const std::string carried =
        zef_test::read_file(zef_test::source_file("resources/setup/" + name + std::string(picture.kind)));
    if (picture.kind == ".svg") {
      EXPECT_EQ(carried, lettered);
      continue;
    }
    auto drawn = picture_raster(lettered);
    ASSERT_NE(drawn, nullptr);
    auto loaded = bitmap_load_file(zef_test::source_file("resources/setup/" + name + std::string(picture.kind)));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Width(), drawn->Width());
    ASSERT_EQ(loaded->Height(), drawn->Height());
    // JPEG loses a little; PNG keeps every pixel but the colours of clear ones.
    const int32_t tolerance = picture.kind == ".jpg" ? 12 : 2;
    int64_t differ = 0;
    for (int32_t y = 0; y < drawn->Height(); ++y)
      for (int32_t x = 0; x < drawn->Width(); ++x) {
        zef_test::rRGBA a = zef_test::pixel_at(*drawn, x, y);
        const zef_test::rRGBA b = zef_test::pixel_at(*loaded, x, y);
        if (a.a == 0 && b.a == 0) continue;
        if (picture.kind == ".jpg") a.a = 255;
        if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance ||
            std::abs(a.a - b.a) > tolerance)
          ++differ;
      }
    EXPECT_EQ(differ, 0);
  }
}
