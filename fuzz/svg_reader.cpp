// Reads arbitrary bytes as an SVG image; a read image is then walked the way the drawing
// walks it: every record's path, its gradients with their stops and references, the bounds.
// Seeds reach: cSVGParser::EndElement cSVGPathReader::ParsePathData
#include <agg_path_storage.h>

#include <cstddef>
#include <cstdint>

#include "framework/core/zef_base_flow.h"
#include "framework/vector/zef_svg.h"

namespace {

void walk_gradient(const rSVGGradient* gradient) {
  for (int depth = 0; gradient && depth < 100; ++depth, gradient = gradient->referenced) {
    volatile double sink = gradient->length + gradient->angle + gradient->fx + gradient->fy;
    (void)sink;
    if (!gradient->stops) continue;
    for (const rSVGColorStop* stop = gradient->stops->FirstStop(); stop; stop = cSVGColorStops::NextStop(stop)) {
      volatile double offset = stop->offset + stop->color.alpha;
      (void)offset;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  cImageSVG image;
  if (!image.Open(&flow, [](cSVG*, double percent) { return percent >= 0 && percent <= 100; })) return 0;
  agg::path_storage& paths = image.PathStorage();
  for (const rSVGAttributes* record = image.Attributes()->FirstRecord(); record;
       record = cSVGAttributes::NextRecord(record)) {
    paths.rewind(unsigned(record->path_id));
    double x = 0, y = 0;
    while (!agg::is_stop(paths.vertex(&x, &y))) {
    }
    walk_gradient(record->fill_gradient);
    walk_gradient(record->stroke_gradient);
  }
  if (cSVGGradients* gradients = image.Gradients()) {
    for (const rSVGGradient* g = gradients->FirstGradient(); g; g = cSVGGradients::NextGradient(g)) walk_gradient(g);
  }
  rRectD bounds{};
  image.Bounds(bounds);
  volatile double sink = bounds.x1 + bounds.y2 + double(image.Title().size());
  (void)sink;
  return 0;
}
