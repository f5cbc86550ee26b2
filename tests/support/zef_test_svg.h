// Helpers for the SVG tests: the vertices of a path, an image read from a text, and the
// code and tag of a framework error raised by a call (what a log holds is asked through
// zef_test_image.h).
#pragma once

#include <agg_path_storage.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/vector/zef_svg.h"
#include "support/zef_test_image.h"

namespace zef_test {

struct Vertex {
  unsigned command;  // agg::path_cmd_* with its flags
  double x;
  double y;
};

// Every vertex of the path that starts at id, up to its stop.
inline std::vector<Vertex> path_vertices(agg::path_storage& path, unsigned id = 0) {
  std::vector<Vertex> vertices;
  path.rewind(id);
  for (;;) {
    Vertex v{};
    v.command = path.vertex(&v.x, &v.y);
    if (agg::is_stop(v.command)) break;
    vertices.push_back(v);
  }
  return vertices;
}

// The image read from the text; opened tells whether Open answered true.
inline std::unique_ptr<cImageSVG> read_svg(const std::string& text, bool* opened = nullptr) {
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), static_cast<int64_t>(text.size()));
  const bool ok = flow.Open() && image->Open(&flow);
  if (opened) *opened = ok;
  return image;
}

struct Raised {
  int32_t code = 0;  // 0 when nothing was raised
  std::string tag;
};

// The code and message of the exError the call raises.
template <class F>
Raised raised_by(F&& call) {
  try {
    call();
  } catch (const exError& e) {
    return {e.Code(), e.Message()};
  }
  return {};
}

}  // namespace zef_test
