// The AGG side of the painters of the drawing context that draw lines and shadows: one-pixel
// outlines (anti-aliased over a line profile, or Bresenham lines) onto any renderer base,
// the shadow's transformation chain, and the objects the context keeps for these painters.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_bounding_rect.h>
#include <agg_color_rgba.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_outline.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_outline_aa.h>
#include <agg_renderer_outline_image.h>
#include <agg_renderer_primitives.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/render/zef_graphics_state_agg.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_renderer_pipeline.h"
#include "framework/render/zef_shadow.h"
#include "framework/render/zef_transformations.h"

// Outline coordinates beyond this many pixels from the origin are held at it: AGG's outline
// renderers work in ints of 1/256 pixel and add up to three coordinates' differences, which
// overflows beyond about 2^21 pixels.
inline constexpr double cnOutlineMaxCoordinate = 1048576.0;  // 2^20

// AGG's line_coord (1/256 pixel), saturating.
struct rOutlineCoord {
  static int conv(double x) {
    const double v = x < -cnOutlineMaxCoordinate ? -cnOutlineMaxCoordinate
                     : x > cnOutlineMaxCoordinate ? cnOutlineMaxCoordinate
                                                   : x;
    return round_to_int(v * double(int(agg::line_subpixel_scale)));
  }
};

// AGG's Bresenham line renderer with the same saturating coordinates.
template <class Base>
class rPrimitives : public agg::renderer_primitives<Base> {
public:
  explicit rPrimitives(Base& base) : agg::renderer_primitives<Base>(base) {}
  static int coord(double c) {
    const double v = c < -cnOutlineMaxCoordinate ? -cnOutlineMaxCoordinate
                     : c > cnOutlineMaxCoordinate ? cnOutlineMaxCoordinate
                                                   : c;
    return round_to_int(v * double(int(agg::line_bresenham_interpolator::subpixel_scale)));
  }
};

// The objects the context keeps for the line and shadow painters.
struct rPainterObjects {
  rPainterObjects() : profile(1.0, agg::gamma_none()) {}
  agg::line_profile_aa profile;  // one pixel wide, no gamma
  cShadowMask mask;
};

// Draws the source's outline onto the base in the colour: anti-aliased one-pixel lines over
// the profile, or Bresenham lines. The base's clip box bounds what is drawn.
template <class Base>
void draw_outline(Base& base, rVertexSource& source, unsigned path_id, const typename Base::color_type& color,
                  bool anti_alias, agg::line_profile_aa& profile) {
  if (anti_alias) {
    agg::renderer_outline_aa<Base> renderer(base, profile);
    renderer.color(color);
    renderer.clip_box(0, 0, int(base.width()) - 1, int(base.height()) - 1);
    agg::rasterizer_outline_aa<agg::renderer_outline_aa<Base>, rOutlineCoord> rasterizer(renderer);
    rasterizer.round_cap(false);
    rasterizer.add_path(source, path_id);
  } else {
    rPrimitives<Base> renderer(base);
    renderer.line_color(color);
    agg::rasterizer_outline<rPrimitives<Base>> rasterizer(renderer);
    rasterizer.add_path(source, path_id);
  }
}

// The width of the stroker of the line style (the dash stroker's for LINE_DASHED), and the
// width given to it for one drawing.
inline double stroker_width(rRendererPipeline& p, const rGraphicsState& s) {
  return s.lineStyle == LINE_DASHED ? p.dashStroke.width() : p.stroke.width();
}
inline void stroker_width(rRendererPipeline& p, const rGraphicsState& s, double width) {
  if (s.lineStyle == LINE_DASHED) {
    p.dashStroke.width(width);
  } else {
    p.stroke.width(width);
  }
}

// The box of the source's sub-path; false when it has none or one that is not a number.
inline bool paint_source_box(rVertexSource& source, unsigned path_id, rRectD& box) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!agg::bounding_rect_single(source, path_id, &x1, &y1, &x2, &y2)) return false;
  if (!(x1 <= x2) || !(y1 <= y2)) return false;
  box.x1 = x1;
  box.y1 = y1;
  box.x2 = x2;
  box.y2 = y2;
  return true;
}

// The whole pixels of a box grown by grow on every side, as a hit test takes them: never
// empty, every side within the int range.
struct rPixelBox {
  int32_t x1, y1, x2, y2;
};
inline rPixelBox pixel_box(const rRectD& box, double grow) {
  auto whole = [](double v) -> int64_t { return trunc_to_int(v); };
  const int64_t x1 = whole(std::floor(box.x1) - grow), y1 = whole(std::floor(box.y1) - grow);
  const int64_t x2 = whole(std::ceil(box.x2) + grow), y2 = whole(std::ceil(box.y2) + grow);
  const int64_t most = std::numeric_limits<int32_t>::max();
  return rPixelBox{int32_t(x1), int32_t(y1), int32_t(std::max(x2, std::min(x1 + 1, most))),
                   int32_t(std::max(y2, std::min(y1 + 1, most)))};
}

inline void box_unite(rRectD& box, bool& has, const rRectD& other) {
  if (!has) {
    box = other;
    has = true;
    return;
  }
  box.x1 = std::min(box.x1, other.x1);
  box.y1 = std::min(box.y1, other.y1);
  box.x2 = std::max(box.x2, other.x2);
  box.y2 = std::max(box.y2, other.y2);
}

// A pixel format that takes the colours of an image-pattern line (RGBA) onto an 8-bit grey
// mask: each pixel moves towards 255 by the colour's alpha times its cover, times the level
// (the master alpha). It is the grey variant of the pattern's filters for shadow and hit
// masks.
class rAlphaMaskPixels {
public:
  using color_type = agg::rgba8;
  using value_type = agg::int8u;
  using row_data = agg::const_row_info<agg::int8u>;

  rAlphaMaskPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t level)
      : mPixels(pixels), mWidth(width), mHeight(height), mPitch(pitch), mLevel(level) {}

  unsigned width() const { return unsigned(mWidth); }
  unsigned height() const { return unsigned(mHeight); }

  void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                         agg::int8u cover) {
    for (unsigned i = 0; i < len; ++i) Blend(x + int(i), y, colors[i], covers ? covers[i] : cover);
  }
  void blend_color_vspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                         agg::int8u cover) {
    for (unsigned i = 0; i < len; ++i) Blend(x, y + int(i), colors[i], covers ? covers[i] : cover);
  }

private:
  void Blend(int x, int y, const color_type& c, agg::int8u cover) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    const unsigned alpha = agg::gray8::mult_cover(agg::gray8::multiply(c.a, mLevel), cover);
    uint8_t& p = mPixels[size_t(y) * size_t(mPitch) + size_t(x)];
    p = agg::gray8::lerp(p, 255, agg::int8u(alpha));
  }

  uint8_t* mPixels;
  int32_t mWidth;
  int32_t mHeight;
  int32_t mPitch;
  uint8_t mLevel;
};

// The pen's pattern start, held where AGG's int subpixels can take it.
inline double pattern_start(double start) {
  if (!(start > -cnOutlineMaxCoordinate)) return start != start ? 0.0 : -cnOutlineMaxCoordinate;
  return std::min(start, cnOutlineMaxCoordinate);
}

// Draws the source as an image-pattern line (round caps, starting at start) onto the base;
// nothing for a pattern without pixels.
template <class Base, class Pattern>
void draw_pattern_line(Base& base, Pattern& pattern, rVertexSource& source, unsigned path_id, double start) {
  if (pattern.pattern_width() <= 0 || pattern.line_width() <= 0) return;
  agg::renderer_outline_image<Base, Pattern> renderer(base, pattern);
  renderer.start_x(pattern_start(start));
  renderer.clip_box(0, 0, int(base.width()) - 1, int(base.height()) - 1);
  agg::rasterizer_outline_aa<agg::renderer_outline_image<Base, Pattern>, rOutlineCoord> rasterizer(renderer);
  rasterizer.round_cap(true);
  rasterizer.add_path(source, path_id);
}

// The pen's image pattern drawn along the source onto a grey mask, at the level (255, or the
// master alpha); nothing without a pattern.
inline void pattern_line_into(agg::renderer_base<agg::pixfmt_gray8>& base, rVertexSource& source,
                              const rGraphicsState& state, uint8_t level) {
  if (!state.linePattern || !state.linePattern->pattern) return;
  agg::pixfmt_gray8& grey = base.ren();
  rAlphaMaskPixels alpha(grey.row_ptr(0), int32_t(grey.width()), int32_t(grey.height()), grey.stride(), level);
  agg::renderer_base<rAlphaMaskPixels> mask_base(alpha);
  draw_pattern_line(mask_base, *state.linePattern->pattern, source, 0, state.LinePatternStart());
}
