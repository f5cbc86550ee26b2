// What a heading's band shows, measured on its rendered picture: the worst contrast of the
// caption's colour against any band pixel (as the accessibility guidelines measure text
// contrast), and the band's mean colour, to tell bands apart.
#pragma once

#include <algorithm>
#include <cstdint>

#include "controls/widgets/qln_heading.h"
#include "framework/raster/zef_colors.h"
#include "tests/controls/qln_test_scenes.h"

namespace qln_test {

struct rBandMeasure {
  double worst_contrast = 21;  // caption colour against the band's pixels
  double mean_red = 0, mean_green = 0, mean_blue = 0;
  int32_t pixels = 0;
};

// Renders the heading without its caption (the band alone, as the caption would lie on it)
// and measures the band: every row of it, across the width, leaving out the icon, the tip
// button and the tool items with the margin of their glow. The caption comes back.
inline rBandMeasure measure_band(TQLNHeading& heading) {
  THeadingScene& scene = heading.HeadingScene();
  const std::string caption = scene.caption_text;
  heading.SetCaptionText("");
  rBandMeasure m;
  cBitmap* bitmap = scene.GetBitmap();
  if (bitmap != nullptr) {
    int32_t left = 0, right = bitmap->Width();
    if (scene.icon_width > 0) left = int32_t(5 + scene.icon_width + 1);
    if (scene.tip_x2 > scene.tip_x1) right = std::min(right, int32_t(scene.tip_x1) - 15);
    for (const auto& tool : scene.Tools()) right = std::min(right, int32_t(tool->x) - 15);
    for (int32_t y = 0; y < scene.band_height; ++y) {
      for (int32_t x = left; x < right; ++x) {
        const uint32_t pixel = pixel_at(bitmap, x, y);
        m.worst_contrast = std::min(m.worst_contrast, color_contrast(pixel, scene.shown_caption_color));
        m.mean_red += (pixel >> 16) & 0xFF;
        m.mean_green += (pixel >> 8) & 0xFF;
        m.mean_blue += pixel & 0xFF;
        ++m.pixels;
      }
    }
  }
  if (m.pixels > 0) {
    m.mean_red /= m.pixels;
    m.mean_green /= m.pixels;
    m.mean_blue /= m.pixels;
  }
  heading.SetCaptionText(caption);
  return m;
}

}  // namespace qln_test
