#include "framework/system/zef_screen_metrics.h"

#include <gtest/gtest.h>

namespace {

// Removes whatever provider a test installed, so no test sees another's.
class ScreenMetrics : public ::testing::Test {
protected:
  void TearDown() override { screen_metrics_provider_set(nullptr); }
};

TEST_F(ScreenMetrics, WithoutProviderAnswersAMachineWithoutScreen) {
  screen_metrics_provider_set(nullptr);
  EXPECT_EQ(screen_dpi(), 96);
  EXPECT_EQ(screen_width(), 0);
  EXPECT_EQ(screen_height(), 0);
}

TEST_F(ScreenMetrics, AnswersTheProvider) {
  screen_metrics_provider_set([](rScreenMetrics& m) {
    m = {144, 2560, 1440};
    return true;
  });
  EXPECT_EQ(screen_dpi(), 144);
  EXPECT_EQ(screen_width(), 2560);
  EXPECT_EQ(screen_height(), 1440);
}

// A provider that finds no screen, or one that answers a dpi layout cannot divide by,
// leaves the defaults even where it filled the record.
TEST_F(ScreenMetrics, ProviderWithoutUsableScreenGivesDefaults) {
  const struct {
    const char* name;
    tScreenMetricsProvider provider;
  } rows[] = {
      {"no screen", [](rScreenMetrics& m) { m = {120, 640, 480}; return false; }},
      {"dpi 0", [](rScreenMetrics& m) { m = {0, 640, 480}; return true; }},
      {"negative dpi", [](rScreenMetrics& m) { m = {-96, 640, 480}; return true; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    screen_metrics_provider_set(row.provider);
    EXPECT_EQ(screen_dpi(), 96);
    EXPECT_EQ(screen_width(), 0);
    EXPECT_EQ(screen_height(), 0);
  }
}

}  // namespace
