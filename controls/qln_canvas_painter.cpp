/*
 * Draws circles, rounded rectangles and polylines with anti-aliased edges onto an attached
 * surface, and can record what was painted into a hit test. Each shape method checks its numbers,
 * builds a path and hands it to Paint, which applies the current colours, line width and dashes.
 * Attach must succeed first, since Paint does nothing without a surface. The surface is held by
 * plain pointer and never freed here, so it must stay alive until Detach or the next Attach.
 */
#include "controls/qln_canvas_painter.h"

#include <agg_bounding_rect.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "framework/core/zef_base_text.h"
#include "framework/render/zef_hittest.h"
#include "framework/render/zef_pixel_access.h"
#include "framework/render/zef_surface.h"

struct cBarPainter::rShape {
  agg::path_storage path;
};

namespace {

agg::rgba8 to_agg(uint32_t color) {
  // The colour is packed with alpha in the top byte, then red, green and blue: 0x80FF0000 becomes
  // red 255 at alpha 128.
  return agg::rgba8((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, color >> 24);
}

// Bars are a few pixels across; anything else is a caller's mistake that must not make
// the rasteriser work without bound.
bool finite_all(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
  }
  return true;
}

}  // namespace

bool cBarPainter::Attach(cSurface* surface) {
  // Cleared before the checks, so a refused Attach leaves the painter detached instead of still
  // drawing on the previous surface.
  mSurface = nullptr;
  if (!surface || !surface->IsAssigned() || !surface->Accessor(ACCESSOR_PLAIN)) return false;
  mSurface = surface;
  // Settings made for an earlier surface do not carry over: each successful Attach starts with a
  // solid, opaque black line of width 1 and an opaque white fill.
  mLineWidth = 1;
  mLineColor = 0xFF000000u;
  mFillColor = 0xFFFFFFFFu;
  mDashes.clear();
  return true;
}

void cBarPainter::Detach() { mSurface = nullptr; }

void cBarPainter::AddDash(double dash, double gap) {
  // A pair without positive total length would not advance the pattern along the path, so it is
  // ignored. Dash and gap are pushed together, which keeps the list even for Paint.
  if (!finite_all({dash, gap}) || dash + gap <= 0) return;
  mDashes.push_back(dash);
  mDashes.push_back(gap);
}

void cBarPainter::Circle(cHitTest* hit, double cx, double cy, double radius) {
  if (!finite_all({cx, cy, radius})) return;
  rShape shape;
  agg::ellipse ellipse(cx, cy, radius, radius);
  shape.path.concat_path(ellipse);
  shape.path.close_polygon();
  Paint(shape, true, hit);
}

void cBarPainter::RoundedRectangleXYWH(cHitTest* hit, double x, double y, double width, double height,
                                       double radius) {
  if (!finite_all({x, y, width, height, radius})) return;
  rShape shape;
  agg::rounded_rect rect(x, y, x + width, y + height, radius);
  // Shrinks a radius that does not fit the sides: a 10 by 4 rectangle with radius 5 gets radius 2.
  rect.normalize_radius();
  shape.path.concat_path(rect);
  shape.path.close_polygon();
  Paint(shape, true, hit);
}

void cBarPainter::Polyline(const double* points, int32_t count, cHitTest* hit) {
  if (!points || count < 2) return;
  rShape shape;
  for (int32_t i = 0; i < count; ++i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    // One bad point drops the whole line, as nothing is painted until the path is complete.
    if (!finite_all({x, y})) return;
    if (i == 0) {
      shape.path.move_to(x, y);
    } else {
      shape.path.line_to(x, y);
    }
  }
  Paint(shape, false, hit);
}

void cBarPainter::Line(cHitTest* hit, double x1, double y1, double x2, double y2) {
  const double points[4] = {x1, y1, x2, y2};
  Polyline(points, 2, hit);
}

void cBarPainter::Paint(rShape& shape, bool fill, cHitTest* hit) {
  if (!mSurface) return;
  agg::path_storage& path = shape.path;
  // A fully transparent colour turns off its part of the drawing, and so does a line width that is
  // zero, negative or not finite.
  const bool stroke = (mLineColor >> 24) != 0 && mLineWidth > 0 && std::isfinite(mLineWidth);
  fill = fill && (mFillColor >> 24) != 0;

  agg::conv_stroke<agg::path_storage> solid(path);
  agg::conv_dash<agg::path_storage> dashed(path);
  agg::conv_stroke<agg::conv_dash<agg::path_storage>> dashed_stroke(dashed);
  for (size_t i = 0; i + 1 < mDashes.size(); i += 2) dashed.add_dash(mDashes[i], mDashes[i + 1]);
  solid.width(mLineWidth);
  dashed_stroke.width(mLineWidth);
  const bool with_dashes = !mDashes.empty();

  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  agg::renderer_base<cPixelAccess> base(*mSurface->Accessor(ACCESSOR_PLAIN));
  agg::renderer_scanline_aa_solid<agg::renderer_base<cPixelAccess>> solid_renderer(base);
  auto add_stroke = [&](auto& target) {
    if (with_dashes) {
      target.add_path(dashed_stroke);
    } else {
      target.add_path(solid);
    }
  };

  // The fill goes first so that the outline, centred on the path's edge, lies over it.
  if (fill) {
    rasterizer.add_path(path);
    solid_renderer.color(to_agg(mFillColor));
    agg::render_scanlines(rasterizer, scanline, solid_renderer);
  }
  if (stroke) {
    rasterizer.reset();
    add_stroke(rasterizer);
    solid_renderer.color(to_agg(mLineColor));
    agg::render_scanlines(rasterizer, scanline, solid_renderer);
  }
  // A shape that painted nothing leaves no trace in the hit test.
  if (!hit || (!fill && !stroke)) return;

  // What was painted, recorded as coverage in device pixels.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (stroke) {
    if (with_dashes) {
      agg::bounding_rect_single(dashed_stroke, 0, &x1, &y1, &x2, &y2);
    } else {
      agg::bounding_rect_single(solid, 0, &x1, &y1, &x2, &y2);
    }
  }
  if (fill) {
    double fx1 = 0, fy1 = 0, fx2 = 0, fy2 = 0;
    agg::bounding_rect_single(path, 0, &fx1, &fy1, &fx2, &fy2);
    // Without a stroke the box is still all zeros, and merging with it would stretch the result to
    // the origin: a fill from 10 to 20 would be recorded as 0 to 20.
    if (!stroke) x1 = fx1, y1 = fy1, x2 = fx2, y2 = fy2;
    x1 = std::min(x1, fx1), y1 = std::min(y1, fy1), x2 = std::max(x2, fx2), y2 = std::max(y2, fy2);
  }
  rRectI clip;
  rect_int_init(clip, 0, 0, mSurface->Width(), mSurface->Height());
  // Rounds outwards to whole pixels, so an extent of 2.3 to 5.6 is passed as 2 and 7. When the hit
  // test refuses the box, no mask is drawn.
  if (!hit->RecordBox(int32_t(std::floor(x1)), int32_t(std::floor(y1)), int32_t(std::ceil(x2)) + 1,
                      int32_t(std::ceil(y2)) + 1, 0, clip, 0, 0)) {
    return;
  }
  rGray8Pixels mask(hit->MaskPixels());
  agg::renderer_base<agg::pixfmt_gray8> mask_base(mask.Format());
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> mask_renderer(mask_base);
  // Full intensity whatever the paint's alpha, so a translucent shape is recorded as strongly as
  // an opaque one.
  mask_renderer.color(agg::gray8(255));
  // Moves device coordinates to the mask's own origin: with MaskX at 100, a point at x 103 lands
  // in column 3.
  agg::trans_affine to_mask = agg::trans_affine_translation(-hit->MaskX(), -hit->MaskY());
  if (fill) {
    agg::conv_transform<agg::path_storage> moved(path, to_mask);
    rasterizer.reset();
    rasterizer.add_path(moved);
    agg::render_scanlines(rasterizer, scanline, mask_renderer);
  }
  // Drawn into the same mask as the fill, so the recorded shape covers both. The shift is applied
  // after stroking and dashing, which keeps the geometry the same as on the surface.
  if (stroke) {
    rasterizer.reset();
    if (with_dashes) {
      agg::conv_transform<decltype(dashed_stroke)> moved(dashed_stroke, to_mask);
      rasterizer.add_path(moved);
    } else {
      agg::conv_transform<decltype(solid)> moved(solid, to_mask);
      rasterizer.add_path(moved);
    }
    agg::render_scanlines(rasterizer, scanline, mask_renderer);
  }
}
