#include "framework/system/zef_screen_metrics.h"

#include <atomic>

namespace {

// Atomic because text layout asks from render threads while the UI thread installs.
std::atomic<tScreenMetricsProvider> gProvider{nullptr};

}  // namespace

void screen_metrics_provider_set(tScreenMetricsProvider provider) {
  gProvider.store(provider, std::memory_order_release);
}

rScreenMetrics screen_metrics() {
  const tScreenMetricsProvider provider = gProvider.load(std::memory_order_acquire);
  rScreenMetrics metrics;
  if (provider && provider(metrics) && metrics.dpi > 0) return metrics;
  return rScreenMetrics{};
}

int32_t screen_dpi() { return screen_metrics().dpi; }

int32_t screen_width() { return screen_metrics().width; }

int32_t screen_height() { return screen_metrics().height; }
