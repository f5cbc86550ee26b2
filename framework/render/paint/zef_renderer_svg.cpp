// SVG images drawn and measured: each path element of a loaded image filled and stroked
// with its own style, as AGG's SVG viewer draws them, placed by the context.
#include <agg_bounding_rect.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_renderer_scanline.h>
#include <agg_span_gradient.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>

#include "framework/core/zef_2D_agg.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_image.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/vector/zef_svg.h"

namespace {

using tCurves = tCurveConverter<agg::path_storage>;
using tStroke = agg::conv_stroke<tCurves>;

// A stroke wider than this many device pixels is drawn with a coarser curve tolerance:
// AGG's round joins make width x scale / 0.125 points each.
constexpr double cnSvgMaxStrokeUnits = 1e6;

// What follows an element's own transform: the placement, the transformation list (every
// kind it draws), the world matrix and the move onto an open effect layer.
struct rSvgPlacement {
  const cTransformationsStack* list = nullptr;
  rAffineMatrix world = affine_identity();
  bool world_on = false;
  double dx = 0, dy = 0;  // placement
  double ex = 0, ey = 0;  // minus the effect layer's corner
  void transform(double* x, double* y) const {
    *x += dx;
    *y += dy;
    if (list) list->Transform(*x, *y, true);
    if (world_on) matrix_transform_point(world, *x, *y);
    *x -= ex;
    *y -= ey;
  }
};

// Whether every vertex of the path is a finite point (a relative path can add up to
// infinity, which AGG's stroker cannot take).
bool path_finite(agg::path_storage& paths, unsigned path_id) {
  paths.rewind(path_id);
  double x = 0, y = 0;
  for (unsigned command = paths.vertex(&x, &y); !agg::is_stop(command); command = paths.vertex(&x, &y)) {
    if (agg::is_vertex(command) && !(std::isfinite(x) && std::isfinite(y))) return false;
  }
  return true;
}

const rGradientColorFunction* ramp_of(rSVGGradient* gradient) {
  cGradientColorRamp* ramp = svg_gradient_ramp(*gradient);
  return ramp ? ramp->ColorTable() : nullptr;
}

}  // namespace

bool cRendererSurface::SVGSizeMatrix(cSVG* svg, rAffineMatrix& matrix, double width, double height) {
  if (!svg || !svg->IsOpened()) return false;
  rRectD bounds{};
  svg->Bounds(bounds);
  const double w0 = bounds.x2 - bounds.x1, h0 = bounds.y2 - bounds.y1;
  // A box without width or height cannot be scaled to a size (nor measured for the other
  // side): the image keeps its natural size.
  if (!(w0 > 0) || !(h0 > 0) || !std::isfinite(w0) || !std::isfinite(h0)) return false;
  if (width > 0 && height == 0) {
    height = h0 * width / w0;
  } else if (height > 0 && width == 0) {
    width = w0 * height / h0;
  }
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return false;
  matrix = {1, 0, 0, 1, -bounds.x1, -bounds.y1};
  matrix_scale(matrix, width / w0, height / h0);
  matrix_translate(matrix, bounds.x1, bounds.y1);
  return true;
}

void cRendererSurface::SVGBounds(cSVG* svg, const rAffineMatrix* extra, rRectD& box, bool transformed, double x,
                                 double y) {
  box = rRectD{};
  if (!svg || !svg->IsOpened()) return;
  rRectD bounds{};
  svg->Bounds(bounds);
  double xs[4] = {bounds.x1, bounds.x2, bounds.x2, bounds.x1};
  double ys[4] = {bounds.y1, bounds.y1, bounds.y2, bounds.y2};
  for (int i = 0; i < 4; ++i) {
    if (extra) matrix_transform_point(*extra, xs[i], ys[i]);
    xs[i] += x - bounds.x1;
    ys[i] += y - bounds.y1;
    if (transformed) {
      mState.transformations.Transform(xs[i], ys[i], true);
      if (!matrix_is_identity(mWorld)) matrix_transform_point(mWorld, xs[i], ys[i]);
    }
  }
  box.x1 = *std::min_element(xs, xs + 4);
  box.x2 = *std::max_element(xs, xs + 4);
  box.y1 = *std::min_element(ys, ys + 4);
  box.y2 = *std::max_element(ys, ys + 4);
}

void cRendererSurface::SVGBoundsSized(cSVG* svg, rRectD& box, double width, double height, double x, double y) {
  rAffineMatrix size{};
  if (!SVGSizeMatrix(svg, size, width, height)) {
    box = rRectD{};
    return;
  }
  SVGBounds(svg, &size, box, false, x, y);
}

void cRendererSurface::DrawSVGSized(cSVG* svg, cBase* hit, double width, double height, double x, double y) {
  rAffineMatrix size{};
  const bool sized = SVGSizeMatrix(svg, size, width, height);
  DrawSVG(svg, sized ? &size : nullptr, hit, x, y);
}

void cRendererSurface::DrawSVG(cSVG* svg, const rAffineMatrix* extra, cBase* hit_object, double x, double y) {
  if (!mAttached || !svg || !svg->IsOpened()) return;
  cHitTest* hit = ValidHitTest(hit_object);
  rRectD bounds{};
  svg->Bounds(bounds);

  if (mState.effectOn) {
    rRectD effect_box{};
    SVGBounds(svg, extra, effect_box, true, x, y);
    BeginEffect(nullptr, &effect_box);
  }
  // The target: the effect layer, the clip layer or the surface.
  rRendererPipeline& p = *mPipeline;
  rVertexSource* unused = &FillSource();
  if (!BeginPaint(unused)) {
    if (EffectOpen()) EndEffect();
    return;
  }
  rRendererPipeline::tBase& target = *p.target;

  // The master alpha works through the rasteriser's gamma while anti-aliased.
  const double k = mState.masterAlpha == 255 || mState.antiAlias ? 1.0 : mState.masterAlpha / 255.0;
  const bool override_colour = mState.svgAlpha != 0;

  rSvgPlacement placement;
  placement.list = &mState.transformations;
  placement.world = mWorld;
  placement.world_on = !matrix_is_identity(mWorld);
  placement.dx = x - bounds.x1;
  placement.dy = y - bounds.y1;
  if (EffectOpen()) {
    placement.ex = mEffectX;
    placement.ey = mEffectY;
  }
  // Hits are recorded in device pixels, off the effect layer.
  auto record_hit = [&](rVertexSource& chain, unsigned path_id) {
    if (!hit) return;
    const double ex = placement.ex, ey = placement.ey;
    placement.ex = placement.ey = 0;
    RecordHit(chain, path_id, hit, true);
    placement.ex = ex;
    placement.ey = ey;
  };
  // The scale of the list and the world matrix, and whether the list bends.
  double s = 1;
  bool bends = false;
  for (int32_t i = 1; i <= mState.transformations.Count(); ++i) {
    const rTransformEntry* entry = mState.transformations.Entry(i);
    if (entry->kind == TRANSFORM_AFFINE) s *= affine_to_agg(entry->affine).scale();
    if (entry->kind >= TRANSFORM_PERSPECTIVE && entry->kind <= TRANSFORM_WARP_MAGNIFIER) bends = true;
  }
  if (placement.world_on) s *= affine_to_agg(mWorld).scale();

  agg::path_storage& paths = svg->PathStorage();
  tCurves curves(paths);
  tStroke stroke(curves);
  tVertexSource<tCurves> curves_source(curves);
  tVertexSource<tStroke> stroke_source(stroke);
  rAffineMatrix element = affine_identity();
  rAffineTransformer element_transformer{&element};
  tTransformLink<rAffineTransformer> element_links[2];
  tTransformLink<rSvgPlacement> placement_links[2];
  tTransformLink<rRasterGuard> guard_links[2];
  rVertexSource* chains[2] = {};
  rVertexSource* stages[2] = {&curves_source, &stroke_source};
  for (int i = 0; i < 2; ++i) {
    element_links[i].Bind(&element_transformer, stages[i]);
    placement_links[i].Bind(&placement, &element_links[i]);
    guard_links[i].Bind(&p.guard, &placement_links[i]);
    chains[i] = &guard_links[i];
  }
  rVertexSource& fill_chain = *chains[0];
  rVertexSource& stroke_chain = *chains[1];

  auto paint_solid = [&](const rSVGColor& colour) {
    const agg::rgba8 c(colour.red, colour.green, colour.blue, agg::int8u(std::lround(colour.alpha * k)));
    if (mState.antiAlias) {
      p.solid.attach(target);
      p.solid.color(c);
      agg::render_scanlines(p.rasterizer, p.scanlinePacked, p.solid);
    } else {
      p.solidBin.attach(target);
      p.solidBin.color(c);
      agg::render_scanlines(p.rasterizer, p.scanlineBin, p.solidBin);
    }
  };
  auto paint_override = [&] {
    const rPaintColor& o = mState.svgColor;
    paint_solid(svg_color(o.r, o.g, o.b, o.a));
  };
  auto paint_gradient = [&](rSVGGradient* gradient) {
    const rGradientColorFunction* colours = ramp_of(gradient);
    if (!colours || colours->size() < 1) return;
    // The reference rectangle: along the line for linear (its length both ways), the
    // circle's box for radial; gradient space has the start or the centre at 0.
    const bool radial = gradient->kind == GR_RADIAL;
    double gx1, gy1, gx2, gy2;  // gradient space
    double corners[8];          // (gx1, gy1), (gx2, gy1), (gx2, gy2), (gx1, gy2) in user space
    if (radial) {
      const double r = gradient->r;
      gx1 = -r, gy1 = -r, gx2 = r, gy2 = r;
      const double cx = gradient->cx, cy = gradient->cy;
      const double c[8] = {cx - r, cy - r, cx + r, cy - r, cx + r, cy + r, cx - r, cy + r};
      std::copy(c, c + 8, corners);
    } else {
      const double l = gradient->length;
      gx1 = 0, gy1 = -l / 2, gx2 = l, gy2 = l / 2;
      const double x1 = gradient->x1, y1 = gradient->y1;
      const double c[8] = {x1, y1 - l / 2, x1 + l, y1 - l / 2, x1 + l, y1 + l / 2, x1, y1 + l / 2};
      std::copy(c, c + 8, corners);
      if (gradient->angle != 0) {
        rAffineMatrix turn = {1, 0, 0, 1, -x1, -y1};
        matrix_rotate(turn, gradient->angle);
        matrix_translate(turn, x1, y1);
        for (int i = 0; i < 4; ++i) matrix_transform_point(turn, corners[2 * i], corners[2 * i + 1]);
      }
    }
    if (!(gx2 - gx1 > 0) || !(gy2 - gy1 > 0) || !std::isfinite(gx2 - gx1)) return;
    for (int i = 0; i < 4; ++i) {
      double& cx = corners[2 * i];
      double& cy = corners[2 * i + 1];
      if (!matrix_is_identity(gradient->gradient_transform)) matrix_transform_point(gradient->gradient_transform, cx, cy);
      matrix_transform_point(element, cx, cy);
      placement.transform(&cx, &cy);
      if (!std::isfinite(cx) || !std::isfinite(cy)) return;
    }
    // The d values in gradient subpixels.
    const int d2 = gradient_subpixels(radial ? gradient->r : gradient->length);
    auto render = [&](auto& function) {
      using tFunction = std::remove_reference_t<decltype(function)>;
      auto spread = [&](const auto& f) {
        using tF = std::remove_cv_t<std::remove_reference_t<decltype(f)>>;
        auto with = [&](auto& interpolator) {
          using tI = std::remove_reference_t<decltype(interpolator)>;
          rGradientSpan<tI, tF> span(interpolator, f, *colours, 0, d2);
          agg::render_scanlines_aa(p.rasterizer, p.scanline, target, ImageResources().spans, span);
        };
        if (!bends) {
          agg::trans_affine inverse(corners, gx1, gy1, gx2, gy2);
          if (!inverse.is_valid(1e-300) || !std::isfinite(inverse.determinant())) return;
          rPointInterpolator<agg::trans_affine> interpolator(inverse);
          with(interpolator);
        } else {
          rPerspectiveInverse inverse;
          if (!inverse.Init(corners, gx2 - gx1, gy2 - gy1)) return;
          inverse.ox = gx1;
          inverse.oy = gy1;
          rPointInterpolator<rPerspectiveInverse> interpolator(inverse);
          with(interpolator);
        }
      };
      if (gradient->spread == SVG_SPREAD_REFLECT) {
        checked_gradient_reflect_adaptor<tFunction> adaptor(function);
        spread(adaptor);
      } else if (gradient->spread == SVG_SPREAD_REPEAT) {
        checked_gradient_repeat_adaptor<tFunction> adaptor(function);
        spread(adaptor);
      } else {
        spread(function);
      }
    };
    if (radial) {
      gradient_radial_inside_focus function;
      function.init(gradient->r, gradient->fx - gradient->cx, gradient->fy - gradient->cy);
      render(function);
    } else {
      checked_gradient_x function;
      render(function);
    }
  };

  for (const rSVGAttributes* record = svg->Attributes()->FirstRecord(); record;
       record = cSVGAttributes::NextRecord(record)) {
    const unsigned path_id = unsigned(record->path_id);
    if (record->path_id < 0 || !path_finite(paths, path_id)) continue;
    element = record->transform;
    if (extra) matrix_multiply(element, *extra);
    const double e = affine_to_agg(element).scale();
    const double scale = approximation_scale_valid(e * s);
    curves.approximation_scale(scale);
    curves.angle_tolerance(0);

    if (record->fill_on) {
      p.rasterizer.reset();
      p.rasterizer.filling_rule(record->even_odd ? agg::fill_even_odd : agg::fill_non_zero);
      p.rasterizer.add_path(fill_chain, path_id);
      if (override_colour) {
        paint_override();
      } else if (record->fill_gradient) {
        paint_gradient(record->fill_gradient);
      } else {
        paint_solid(record->fill_color);
      }
      record_hit(fill_chain, path_id);
    }
    const double width = record->stroke_width;
    if (record->stroke_on && std::isfinite(width) && width > 0) {
      stroke.width(width);
      stroke.line_join(agg::line_join_e(std::clamp(record->line_join, 0, 4)));
      stroke.line_cap(agg::line_cap_e(std::clamp(record->line_cap, 0, 2)));
      stroke.miter_limit(std::isfinite(record->miter_limit) ? record->miter_limit : 4.0);
      double stroke_scale = std::clamp(scale, 1e-4, 1e4);
      if (width * stroke_scale > cnSvgMaxStrokeUnits) stroke_scale = cnSvgMaxStrokeUnits / width;
      stroke.approximation_scale(stroke_scale);
      if (width * scale > 1) curves.angle_tolerance(0.2);
      p.rasterizer.reset();
      p.rasterizer.filling_rule(agg::fill_non_zero);
      p.rasterizer.add_path(stroke_chain, path_id);
      if (override_colour) {
        paint_override();
      } else if (record->stroke_gradient) {
        paint_gradient(record->stroke_gradient);
      } else {
        paint_solid(record->stroke_color);
      }
      record_hit(stroke_chain, path_id);
    }
  }
  p.rasterizer.filling_rule(mState.fillRule == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  if (EffectOpen()) {
    EndEffect();
  } else {
    EndPaint();
  }
}

