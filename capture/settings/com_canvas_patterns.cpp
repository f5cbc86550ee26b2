#include "capture/settings/com_canvas_patterns.h"

#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"

namespace {

// The user's canvas choice; 0 (white) before the settings exist.
uint8_t configured_canvas_pattern() { return CANVAS_PATTERN_CONFIGURED; }

void fill_all(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.NoPen();
  rs.Rectangle(nullptr, 0, 0, width, height);
}

void fill_with_tile(cRendererSurface& rs, int32_t width, int32_t height, int32_t side,
                    void (*tile)(cRendererSurface*)) {
  rs.SetFillPattern(side, side, tile);
  fill_all(rs, width, height);
}

// A linear ramp turned by angle degrees, fitted to the filled box, filled over the whole rectangle.
// The fill turns solid before the gradient goes, so nothing keeps pointing at it.
template <class Stops>
void fill_with_ramp(cRendererSurface& rs, int32_t width, int32_t height, double angle, const Stops& stops) {
  cGradientLinearX ramp(0, 100);
  ramp.SetColorCount(1024);
  ramp.SetFitTo(true);
  ramp.SetTieTo(true);
  for (const auto& [offset, color] : stops) ramp.AddStopARGB(offset, color);
  ramp.Rotate(angle);
  rs.SetFillGradient(&ramp);
  fill_all(rs, width, height);
  rs.ResetFillGradient();
  rs.SetSolidFill();
}

// Horizontal lines from (0, y) to (width, y) every step pixels from y = 0.
void lines_across(cRendererSurface& rs, int32_t width, int32_t height, int32_t step) {
  for (int32_t y = 0; y < height; y += step) rs.Line(nullptr, 0, y, width, y);
}

void lines_down(cRendererSurface& rs, int32_t width, int32_t height, int32_t step) {
  for (int32_t x = 0; x < width; x += step) rs.Line(nullptr, x, 0, x, height);
}

// The technic grid's walks: a line every 9 pixels, every 17th of them (from the 6th on)
// a major line instead of a minor one.
constexpr int32_t cnTechnicStep = 9;
bool technic_major(int32_t step) { return step % 17 == 5; }

void technic_lines(cRendererSurface& rs, int32_t width, int32_t height, bool major) {
  for (int32_t i = 0, y = 0; y < height; ++i, y += cnTechnicStep)
    if (technic_major(i) == major) rs.Line(nullptr, 0, y + 0.5, width, y + 0.5);
  // The vertical walk runs from the right edge, as the turned grid of the original did.
  for (int32_t i = 0, x = 0; x < width; ++i, x += cnTechnicStep)
    if (technic_major(i) == major) rs.Line(nullptr, width - x - 0.5, 0, width - x - 0.5, height);
}

void paint_technic(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.Clear(color_rgb(245, 245, 245));
  rs.NoFill();
  rs.SetSolidLine();
  rs.SetLineWidth(1);
  rs.SetLineColor(color_rgb(228, 228, 228));
  technic_lines(rs, width, height, false);
  rs.SetLineColor(color_rgb(203, 203, 203));
  technic_lines(rs, width, height, true);
  // The grid was drawn turned once; what follows is drawn straight.
  rs.ResetTransformations(true);
}

}  // namespace

void paint_canvas_pattern(cRendererSurface& rs, int32_t width, int32_t height, uint8_t pattern) {
  if (!rs.IsAttached()) return;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (pattern == CANVAS_PATTERN_CONFIGURED) pattern = configured_canvas_pattern();
  switch (pattern) {
    case CANVAS_PATTERN_CHECKER: fill_with_tile(rs, width, height, 16, tile_checker); break;
    case CANVAS_PATTERN_CROSSHATCH: fill_with_tile(rs, width, height, 15, tile_crosshatch); break;
    case CANVAS_PATTERN_SOLID: rs.Clear(gUIColorBarFill); break;
    case CANVAS_PATTERN_GRADIENT: {
      const std::pair<double, uint32_t> stops[] = {{0, gUIColorBarFill}, {1, gUIColorBarLine}};
      fill_with_ramp(rs, width, height, 45, stops);
      break;
    }
    case CANVAS_PATTERN_STRIPES: fill_with_tile(rs, width, height, 10, tile_stripes); break;
    case CANVAS_PATTERN_NOTEPAD: {
      const uint32_t edge = color_rgb(230, 230, 202), paper = color_rgb(249, 248, 228);
      const std::pair<double, uint32_t> stops[] = {{0, edge}, {0.3, paper}, {0.7, paper}, {1, edge}};
      fill_with_ramp(rs, width, height, 70, stops);
      rs.SetSolidLine();
      rs.SetLineWidth(0.1);
      rs.SetLineColor(color_rgb(120, 120, 80));
      lines_across(rs, width, height, 25);
      break;
    }
    case CANVAS_PATTERN_TECHNIC: paint_technic(rs, width, height); break;
    case CANVAS_PATTERN_TICTAC:
      rs.Clear(color_rgb(245, 245, 245));
      rs.NoFill();
      rs.SetSolidLine();
      rs.SetLineWidth(0.1);
      rs.SetLineColorRGBA(120, 120, 80, 180);
      lines_across(rs, width, height, 15);
      lines_down(rs, width, height, 15);
      break;
    default: rs.Clear(0xFFFFFFFFu); break;
  }
}
