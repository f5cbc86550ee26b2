// The AGG side of the painters of the drawing context that draw lines and shadows: one-pixel
// outlines (anti-aliased over a line profile, or Bresenham lines) onto any renderer base,
// the shadow's transformation chain, and the objects the context keeps for these painters.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_bounding_rect.h>
#include <agg_clip_liang_barsky.h>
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
#include <vector>

#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_shadow.h"
#include "framework/render/geometry/zef_transformations.h"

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
  cShadowMaskCache shadows;
  std::vector<double> shadowKey;   // the key of the shadow being drawn, its buffer kept
  std::vector<double> shadowRead;  // the parts' vertices read once for the box and the key
  cShadowChainReads chainReads;
  std::vector<double> chainKey;  // what a single fill's read follows from, its buffer kept
};

// AGG's one-pixel renderers multiply coordinate differences in ints of 1/16 pixel: safe for
// segments up to about 2,900 pixels long near the drawing. The outline of a source that
// reaches farther is drawn through rOutlineClip: every edge (a closing one made explicit)
// cut to the drawing's box widened by a few pixels, in doubles, and cut into pieces of at
// most cnOutlinePiece pixels.
inline constexpr double cnOutlinePiece = 1024.0;
inline constexpr double cnOutlineMargin = 4.0;

class rOutlineClip {
public:
  rOutlineClip(rVertexSource& source, unsigned path_id, double x1, double y1, double x2, double y2)
      : mSource(&source), mPathId(path_id), mBox(x1, y1, x2, y2) {}

  void rewind(unsigned) {
    mSource->rewind(mPathId);
    mHas = mOpen = mDone = false;
    mCount = mNext = 0;
  }
  unsigned vertex(double* x, double* y) {
    while (mNext >= mCount) {
      if (mDone) return agg::path_cmd_stop;
      mCount = mNext = 0;
      Read();
    }
    *x = mOutX[mNext];
    *y = mOutY[mNext];
    return mOutCmd[mNext++];
  }

private:
  void Emit(unsigned cmd, double x, double y) {
    mOutCmd[mCount] = cmd;
    mOutX[mCount] = x;
    mOutY[mCount] = y;
    ++mCount;
  }
  // One edge, cut to the box; pieces follow one another through Pending.
  void Edge(double ax, double ay, double bx, double by) {
    double x1 = ax, y1 = ay, x2 = bx, y2 = by;
    const unsigned cut = agg::clip_line_segment(&x1, &y1, &x2, &y2, mBox);
    if (cut >= 4) {
      mOpen = false;
      return;
    }
    if (!mOpen || (cut & 1)) Emit(agg::path_cmd_move_to, x1, y1);
    mPieceX = x1, mPieceY = y1, mEndX = x2, mEndY = y2;
    const double length = std::hypot(x2 - x1, y2 - y1);
    mPieces = length > cnOutlinePiece ? int64_t(std::ceil(length / cnOutlinePiece)) : 1;
    mPiece = 0;
    mOpen = (cut & 2) == 0;
    Pieces();
  }
  void Pieces() {
    while (mPiece < mPieces && mCount < kQueue) {
      ++mPiece;
      const double t = double(mPiece) / double(mPieces);
      Emit(agg::path_cmd_line_to, mPieceX + (mEndX - mPieceX) * t, mPieceY + (mEndY - mPieceY) * t);
    }
  }
  void Read() {
    if (mPiece < mPieces) {
      Pieces();
      return;
    }
    double x, y;
    const unsigned cmd = mSource->vertex(&x, &y);
    if (agg::is_stop(cmd)) {
      mDone = true;
      return;
    }
    if (agg::is_move_to(cmd)) {
      mStartX = mLastX = x, mStartY = mLastY = y;
      mHas = true;
      mOpen = false;
    } else if (agg::is_vertex(cmd)) {
      if (mHas && std::isfinite(x) && std::isfinite(y)) Edge(mLastX, mLastY, x, y);
      mLastX = x, mLastY = y;
      mHas = true;
    } else if (agg::is_end_poly(cmd) && agg::is_closed(cmd) && mHas) {
      Edge(mLastX, mLastY, mStartX, mStartY);
      mLastX = mStartX, mLastY = mStartY;
    }
  }

  static constexpr int kQueue = 8;
  rVertexSource* mSource;
  unsigned mPathId;
  agg::rect_base<double> mBox;
  bool mHas = false, mOpen = false, mDone = false;
  double mStartX = 0, mStartY = 0, mLastX = 0, mLastY = 0;
  double mPieceX = 0, mPieceY = 0, mEndX = 0, mEndY = 0;
  int64_t mPieces = 0, mPiece = 0;
  unsigned mOutCmd[kQueue] = {};
  double mOutX[kQueue] = {}, mOutY[kQueue] = {};
  int mCount = 0, mNext = 0;
};

// True when every vertex lies within the box and no edge is longer than a piece: AGG can
// draw the source as it is, joins and closings included.
inline bool outline_fits(rVertexSource& source, unsigned path_id, double x1, double y1, double x2, double y2) {
  source.rewind(path_id);
  double x, y, last_x = 0, last_y = 0, start_x = 0, start_y = 0;
  bool has = false;
  for (;;) {
    const unsigned cmd = source.vertex(&x, &y);
    if (agg::is_stop(cmd)) return true;
    if (agg::is_vertex(cmd)) {
      if (!(x >= x1 && x <= x2 && y >= y1 && y <= y2)) return false;
      if (agg::is_move_to(cmd)) {
        start_x = x, start_y = y;
      } else if (has && std::hypot(x - last_x, y - last_y) > cnOutlinePiece) {
        return false;
      }
      last_x = x, last_y = y;
      has = true;
    } else if (agg::is_end_poly(cmd) && has && std::hypot(start_x - last_x, start_y - last_y) > cnOutlinePiece) {
      return false;
    }
  }
}

// AGG's anti-aliased outline renderer, except that it passes over a segment its clip box
// cuts down to under two subpixel units: for those AGG's walk of the join point towards the
// segment's end halves a distance that can stop at one unit and never ends (a hang found by
// fuzzing). Such a piece lies on the clip edge and covers no visible part of a pixel.
template <class Base>
class rOutlineRendererAA : public agg::renderer_outline_aa<Base> {
  using tParent = agg::renderer_outline_aa<Base>;

 public:
  using tParent::tParent;
  void clip_box(double x1, double y1, double x2, double y2) {
    tParent::clip_box(x1, y1, x2, y2);
    mClip = agg::rect_i(agg::line_coord_sat::conv(x1), agg::line_coord_sat::conv(y1), agg::line_coord_sat::conv(x2),
                        agg::line_coord_sat::conv(y2));
    mClipping = true;
  }
  void line1(agg::line_parameters& lp, int sx, int sy) {
    if (!ClippedToNothing(lp)) tParent::line1(lp, sx, sy);
  }
  void line2(agg::line_parameters& lp, int ex, int ey) {
    if (!ClippedToNothing(lp)) tParent::line2(lp, ex, ey);
  }
  void line3(agg::line_parameters& lp, int sx, int sy, int ex, int ey) {
    if (!ClippedToNothing(lp)) tParent::line3(lp, sx, sy, ex, ey);
  }

 private:
  bool ClippedToNothing(const agg::line_parameters& lp) const {
    if (!mClipping) return false;
    int x1 = lp.x1, y1 = lp.y1, x2 = lp.x2, y2 = lp.y2;
    const unsigned flags = agg::clip_line_segment(&x1, &y1, &x2, &y2, mClip);
    if ((flags & 4) != 0 || flags == 0) return false;
    return agg::uround(agg::calc_distance(x1, y1, x2, y2)) < 2;
  }

  agg::rect_i mClip{0, 0, 0, 0};
  bool mClipping = false;
};

// Draws the source's outline onto the base in the colour: anti-aliased one-pixel lines over
// the profile, or Bresenham lines; only what lies on the base (and a few pixels around).
template <class Base>
void draw_outline(Base& base, rVertexSource& source, unsigned path_id, const typename Base::color_type& color,
                  bool anti_alias, agg::line_profile_aa& profile) {
  const double x1 = -cnOutlineMargin, y1 = -cnOutlineMargin;
  const double x2 = double(base.width()) + cnOutlineMargin, y2 = double(base.height()) + cnOutlineMargin;
  const bool fits = outline_fits(source, path_id, x1, y1, x2, y2);
  rOutlineClip clipped(source, path_id, x1, y1, x2, y2);
  auto draw = [&](auto& from, unsigned id) {
    if (anti_alias) {
      rOutlineRendererAA<Base> renderer(base, profile);
      renderer.color(color);
      renderer.clip_box(0, 0, double(base.width()), double(base.height()));
      agg::rasterizer_outline_aa<rOutlineRendererAA<Base>, rOutlineCoord> rasterizer(renderer);
      rasterizer.round_cap(false);
      rasterizer.add_path(from, id);
    } else {
      rPrimitives<Base> renderer(base);
      renderer.line_color(color);
      agg::rasterizer_outline<rPrimitives<Base>> rasterizer(renderer);
      rasterizer.add_path(from, id);
    }
  };
  if (fits) {
    draw(source, path_id);
  } else {
    draw(clipped, 0);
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
  renderer.clip_box(0, 0, double(base.width()), double(base.height()));
  agg::rasterizer_outline_aa<agg::renderer_outline_image<Base, Pattern>, rOutlineCoord> rasterizer(renderer);
  rasterizer.round_cap(true);
  // Wide patterns reach farther from the line: the margin grows with the pattern's height.
  const double margin = cnOutlineMargin + double(pattern.line_width()) / double(int(agg::line_subpixel_scale));
  const double x1 = -margin, y1 = -margin;
  const double x2 = double(base.width()) + margin, y2 = double(base.height()) + margin;
  if (outline_fits(source, path_id, x1, y1, x2, y2)) {
    rasterizer.add_path(source, path_id);
  } else {
    rOutlineClip clipped(source, path_id, x1, y1, x2, y2);
    rasterizer.add_path(clipped, 0);
  }
}

// The pen's image pattern drawn along the source onto a grey mask, at the level (255, or the
// master alpha); nothing without a pattern.
inline void pattern_line_into(agg::pixfmt_gray8& grey, rVertexSource& source, const rGraphicsState& state,
                              uint8_t level) {
  if (!state.linePattern || !state.linePattern->pattern) return;
  rAlphaMaskPixels alpha(grey.row_ptr(0), int32_t(grey.width()), int32_t(grey.height()), grey.stride(), level);
  agg::renderer_base<rAlphaMaskPixels> mask_base(alpha);
  draw_pattern_line(mask_base, *state.linePattern->pattern, source, 0, state.LinePatternStart());
}
