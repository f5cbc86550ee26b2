// Library item files for the library dialogs' tests: a container of the type's signature
// whose only chunk is a thumbnail, of one colour or a gradient of one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/container/com_xfile.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"
#include "support/zef_test_image.h"

namespace com_test {

// An 8 x 6 thumbnail of one colour, or (shaded) 64 x 64 darkening from the colour at the top.
inline void write_library_item(const std::filesystem::path& file, const char* signature, uint32_t argb,
                               bool shaded = false) {
  const int32_t w = shaded ? 64 : 8, h = shaded ? 64 : 6;
  auto picture = zef_test::bitmap_of(w, h, bmf_32BGRA, [argb, shaded, h](int32_t, int32_t y) {
    if (!shaded) return argb;
    const auto part = [&](int shift) { return uint32_t(((argb >> shift) & 0xFF) * (2 * h - y) / (2 * h)) << shift; };
    return 0xFF000000u | part(16) | part(8) | part(0);
  });
  std::filesystem::create_directories(file.parent_path());
  cFileFlow flow(file.string(), cnFileModeReadWrite);
  ASSERT_TRUE(flow.Rewrite());
  cXFile container;
  ASSERT_TRUE(container.OpenWrite(&flow, signature));
  ASSERT_TRUE(container.AddThumbnail(picture.get(), true, false));
  ASSERT_TRUE(container.Close());
}

}  // namespace com_test
