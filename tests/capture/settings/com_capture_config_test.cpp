#include "capture/settings/com_capture_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/zef_test.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CaptureConfigSeed, TwoKeysInTheSection) {
  EXPECT_EQ(capture_config_seed_text(true, false),
            "~\\config@capture_commons\\\r\n\r\n  ~<start_ww = true>\r\n  ~<OnlyCurr = false>\r\n\r\n~\\\\\r\n");
  EXPECT_EQ(capture_config_seed_text(false, true),
            "~\\config@capture_commons\\\r\n\r\n  ~<start_ww = false>\r\n  ~<OnlyCurr = true>\r\n\r\n~\\\\\r\n");
  zef_test::TempDir dir;
  ASSERT_TRUE(save_capture_config_seed(dir.path().string(), true, true));
  EXPECT_EQ(read_file(dir / "Quellon-Pictavon.capture-config"), capture_config_seed_text(true, true));
  EXPECT_FALSE(save_capture_config_seed(dir / "missing", true, true));
  EXPECT_FALSE(save_capture_config_seed("", true, true));
}

}  // namespace
