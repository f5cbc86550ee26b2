// SVG files whose colour stops the gradient editor imports come from anywhere. The import
// never crashes or hangs on any bytes; it changes the gradient only when it answers true,
// and then only its colours and stops.
// Seeds reach: gradient_svg_stop_color
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_gradient.h"
#include "framework/zef_base_startup.h"
#include "tools/gradients/com_gradient_svg.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    framework_startup();
    return true;
  }();
  (void)started;
  auto g = rGradient::Create();
  g->c1 = 0xFF010203;
  g->c2 = 0xFF040506;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.5, 0xFF070809);
  std::unique_ptr<rGradient> before(g->Clone());
  const bool imported = gradient_svg_import_bytes(std::string_view(reinterpret_cast<const char*>(data), size), g.get());
  if (!imported && !g->Equals(before.get())) fault();
  // Whatever was imported, everything but the colours and stops stays.
  g->c1 = before->c1;
  g->c2 = before->c2;
  g->stops = color_entries_copy(before->stops.get());
  if (!g->Equals(before.get())) fault();
  if (g->stops && g->stops->Count() > cnGradientMaxStops) fault();
  return 0;
}
