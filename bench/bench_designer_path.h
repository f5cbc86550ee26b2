// The designer benchmarks' path: a callout tool of 390 x 300 whose one element, a path named
// "me", waves across the design in a run of points, as a user's freehand outline would.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zef_bench {

// Point i of a wave of n points.
inline void wave_point(int32_t i, int32_t n, double& x, double& y) {
  x = 20 + 350.0 * i / (n - 1);
  y = 150 + 90 * std::sin(i * 0.21) + 20 * std::cos(i * 0.05);
}

// The tool document with the wave of n points.
inline std::string wave_path_tool(int32_t n) {
  std::string body = "~[draw_path <entry;name=me>]";
  for (int32_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    wave_point(i, n, x, y);
    body += std::string(i == 0 ? "~{moveto <x=" : "~{lineto <x=") + std::to_string(x) + ";y=" + std::to_string(y) +
            ">}";
  }
  body += "~]";
  return "~}\r\n~\\tool@text\\\r\n~<scdx = 390 >~<scdy = 300 >~{initialize}~[tooltext<group>]" + body +
         "~]\r\n~\\\\\r\n";
}

}  // namespace zef_bench
