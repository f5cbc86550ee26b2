// Screen metrics: the primary screen's pixels per inch and size, for text layout and for
// anything else that must size output without a printer.
//
// The framework never talks to the display itself. The platform layer installs a provider
// at start-up that reads the primary screen; until then, after it is removed, and whenever
// it cannot tell, the answers are those of a machine without a screen: 96 pixels per inch
// and a size of 0 x 0. Safe to call from any thread.
#pragma once

#include <cstdint>

struct rScreenMetrics {
  int32_t dpi = 96;   // logical pixels per inch, vertically
  int32_t width = 0;  // in pixels
  int32_t height = 0;
};

// Fills the metrics of the primary screen; false when there is none. A false answer, or one
// without a positive dpi (which layout would divide by), gives the defaults whatever the
// provider left in the record.
using tScreenMetricsProvider = bool (*)(rScreenMetrics& metrics);

// Installs the provider; null removes it.
void screen_metrics_provider_set(tScreenMetricsProvider provider);

// The provider's answer, or the defaults above.
rScreenMetrics screen_metrics();
int32_t screen_dpi();
int32_t screen_width();
int32_t screen_height();
