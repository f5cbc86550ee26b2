#include "capture/settings/com_canvas_patterns.h"

#include <algorithm>
#include <memory>
#include <new>

#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene_frame.h"
#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace {

// The user's canvas choice; 0 (white) before the settings exist.
uint8_t configured_canvas_pattern() {
  return gCaptureCommons ? gCaptureCommons->scn_canv : uint8_t(CANVAS_PATTERN_CONFIGURED);
}

// ---- copied backgrounds ----
//
// The renderer fills a pattern by resampling a canvas of the tiles and rasterises a long
// vertical line cell by cell, which costs most of a frame at full-screen sizes. Where the
// context puts user pixels on device pixels one to one and paints them as they come, the
// opaque backgrounds are drawn once into a strip and the strip copied down the surface:
// the same pixels at a fraction of the cost. Anywhere else they are drawn.

bool paints_straight(const cRendererSurface& rs) {
  const rGraphicsState& state = rs.State();
  return !rs.HasOrigin() && matrix_is_identity(rs.WorldMatrix()) && matrix_is_identity(rs.ShapeMatrix()) &&
         state.clipOn == 0 && state.effectOn == 0 && state.masterAlpha == 255 &&
         (state.compositionMode == COMPOSITION_ALPHA || state.compositionMode == COMPOSITION_SRC_OVER) &&
         state.shadowMode == SHADOW_NONE;
}

// A 32-bit bitmap of width x height drawn by draw through a context of its own; null when
// it cannot be had.
template <class Draw>
std::unique_ptr<cBitmap, rBitmapRelease> drawn_strip(int32_t width, int32_t height, Draw draw) {
  std::unique_ptr<cBitmap, rBitmapRelease> strip(new (std::nothrow) cBitmap(width, height, bmf_32BGRA));
  cSurfaceBitmap target;
  cRendererSurface strip_rs;
  if (!strip || !strip->Allocate(width, height) || !target.Bind(strip.get(), true) || !strip_rs.Attach(&target))
    return {};
  draw(strip_rs);
  strip_rs.Detach();
  return strip;
}

// Copies the strip down the rectangle (0, 0)-(width, height), its rows repeating.
void copy_down(cRendererSurface& rs, cBitmap& strip, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; y += strip.Height())
    rs.BlitBitmap(&strip, 0, y, width, std::min(strip.Height(), height - y), false);
}

// The width that matters: no more than the surface has.
int32_t surface_cut(int32_t size, int32_t surface_size) { return std::max(0, std::min(size, surface_size)); }

// The tile repeated from (0, 0), as the pattern fill places it.
bool copy_tiles(cRendererSurface& rs, int32_t width, int32_t height, int32_t side,
                void (*tile)(cRendererSurface*)) {
  if (!paints_straight(rs)) return false;
  width = surface_cut(width, rs.Width());
  height = surface_cut(height, rs.Height());
  if (width == 0 || height == 0) return true;
  auto one = drawn_strip(side, side, [tile](cRendererSurface& tile_rs) { tile(&tile_rs); });
  if (!one) return false;
  auto strip = drawn_strip(width, side, [&](cRendererSurface& strip_rs) {
    for (int32_t x = 0; x < width; x += side) strip_rs.BlitBitmap(one.get(), x, 0, side, side, false);
  });
  if (!strip) return false;
  copy_down(rs, *strip, width, height);
  return true;
}

void fill_all(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.NoPen();
  rs.Rectangle(nullptr, 0, 0, width, height);
}

void fill_with_tile(cRendererSurface& rs, int32_t width, int32_t height, int32_t side,
                    void (*tile)(cRendererSurface*)) {
  rs.SetFillPattern(side, side, tile);
  rs.NoPen();
  if (copy_tiles(rs, width, height, side, tile)) return;
  fill_all(rs, width, height);
}

// A linear ramp turned by angle degrees, fitted to the filled box, over the whole
// rectangle. The fill turns solid before the gradient goes, so nothing keeps pointing at it.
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

void technic_across(cRendererSurface& rs, int32_t width, int32_t height, bool major) {
  for (int32_t i = 0, y = 0; y < height; ++i, y += cnTechnicStep)
    if (technic_major(i) == major) rs.Line(nullptr, 0, y + 0.5, width, y + 0.5);
}

// The vertical walk runs from the right edge, as the turned grid of the original did.
void technic_down(cRendererSurface& rs, int32_t width, int32_t height, bool major) {
  for (int32_t i = 0, x = 0; x < width; ++i, x += cnTechnicStep)
    if (technic_major(i) == major) rs.Line(nullptr, width - x - 0.5, 0, width - x - 0.5, height);
}

// The rows of a grid's vertical lines, drawn once into a strip of one row and copied down
// when the context paints straight; false when they are still to be drawn.
template <class Pen, class Lines>
bool copy_vertical_lines(cRendererSurface& rs, int32_t width, int32_t height, uint32_t ground, Pen pen,
                         Lines lines) {
  if (!paints_straight(rs)) return false;
  const int32_t w = surface_cut(width, rs.Width()), h = surface_cut(height, rs.Height());
  if (w == 0 || h == 0) return true;
  auto strip = drawn_strip(w, 1, [&](cRendererSurface& strip_rs) {
    strip_rs.Clear(ground);
    pen(strip_rs);
    lines(strip_rs, width, 1);
  });
  if (!strip) return false;
  copy_down(rs, *strip, w, h);
  return true;
}

void paint_technic(cRendererSurface& rs, int32_t width, int32_t height) {
  const uint32_t ground = color_rgb(245, 245, 245), minor = color_rgb(228, 228, 228), major = color_rgb(203, 203, 203);
  auto pen = [](cRendererSurface& on, uint32_t color) {
    on.NoFill();
    on.SetSolidLine();
    on.SetLineWidth(1);
    on.SetLineColor(color);
  };
  rs.Clear(ground);
  // Minor lines across and down, then major ones over them: the lines are whole opaque
  // pixels, so the minor verticals may come first.
  const bool copied = copy_vertical_lines(
      rs, width, height, ground, [&](cRendererSurface& on) { pen(on, minor); },
      [](cRendererSurface& on, int32_t w, int32_t h) { technic_down(on, w, h, false); });
  pen(rs, minor);
  technic_across(rs, width, height, false);
  if (!copied) technic_down(rs, width, height, false);
  rs.SetLineColor(major);
  technic_across(rs, width, height, true);
  technic_down(rs, width, height, true);
  // The grid was drawn turned once; what follows is drawn straight.
  rs.ResetTransformations(true);
}

void paint_tictac(cRendererSurface& rs, int32_t width, int32_t height) {
  const uint32_t ground = color_rgb(245, 245, 245);
  auto pen = [](cRendererSurface& on) {
    on.NoFill();
    on.SetSolidLine();
    on.SetLineWidth(0.1);
    on.SetLineColorRGBA(120, 120, 80, 180);
  };
  rs.Clear(ground);
  // Lines of one colour blend alike in either order.
  const bool copied = copy_vertical_lines(
      rs, width, height, ground, pen, [](cRendererSurface& on, int32_t w, int32_t h) { lines_down(on, w, h, 15); });
  pen(rs);
  lines_across(rs, width, height, 15);
  if (!copied) lines_down(rs, width, height, 15);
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
    case CANVAS_PATTERN_TICTAC: paint_tictac(rs, width, height); break;
    default: rs.Clear(0xFFFFFFFFu); break;
  }
}

void paint_checker_preview(cRendererSurface& rs, int32_t width, int32_t height, const tPreviewContent& content) {
  paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CHECKER);
  if (content) content(rs, width, height);
  scene_frame_paint(rs, width, height);
}
