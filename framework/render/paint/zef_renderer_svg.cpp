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

// A gradient laid out in its normalised space: a linear one runs from u = 0 to u = 1 along
// u, a radial one has its circle at the origin with radius 1 and its focus at (fx, fy).
// to_user maps that space into the element's user space. Degenerate: a gradient without
// length or radius, which paints its last stop's colour.
struct rSvgGradientLayout {
  bool radial = false;
  bool degenerate = false;
  rAffineMatrix to_user = affine_identity();
  double fx = 0, fy = 0;
  // The reference rectangle in normalised space that is carried to the device.
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

// False when the gradient paints nothing: objectBoundingBox units on an element whose box
// has no width or height, or values that are not finite numbers.
bool svg_gradient_layout(const rSVGGradient& g, const rRectD& box, double viewport_width, double viewport_height,
                         rSvgGradientLayout& layout) {
  auto at = [&](uint16_t bit) { return svg_gradient_coordinate(g, bit, viewport_width, viewport_height); };
  // Gradient coordinates to user space: the gradient transform, then in objectBoundingBox
  // units the box's own mapping of the unit square.
  rAffineMatrix to_user = g.gradient_transform;
  if (g.units != SVG_UNITS_USER_SPACE) {
    const double w = box.x2 - box.x1, h = box.y2 - box.y1;
    if (!(w > 0) || !(h > 0)) return false;
    matrix_multiply(to_user, rAffineMatrix{w, 0, 0, h, box.x1, box.y1});
  }
  layout.radial = g.kind == GR_RADIAL;
  rAffineMatrix normal;
  if (layout.radial) {
    const double cx = at(SVG_GRAD_CX), cy = at(SVG_GRAD_CY), r = at(SVG_GRAD_R);
    double fx = at(SVG_GRAD_FX), fy = at(SVG_GRAD_FY);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(fx) || !std::isfinite(fy)) {
      return false;
    }
    layout.degenerate = !(r > 0);
    normal = {r, 0, 0, r, cx, cy};
    fx = layout.degenerate ? 0 : (fx - cx) / r;
    fy = layout.degenerate ? 0 : (fy - cy) / r;
    // A focus on or beyond the circle is kept just inside it, on its line from the centre.
    const double distance = std::hypot(fx, fy);
    if (distance > 0.99) {
      fx *= 0.99 / distance;
      fy *= 0.99 / distance;
    }
    layout.fx = fx;
    layout.fy = fy;
    layout.u1 = -1, layout.v1 = -1, layout.u2 = 1, layout.v2 = 1;
  } else {
    const double x1 = at(SVG_GRAD_X1), y1 = at(SVG_GRAD_Y1), x2 = at(SVG_GRAD_X2), y2 = at(SVG_GRAD_Y2);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    const double dx = x2 - x1, dy = y2 - y1;
    layout.degenerate = dx == 0 && dy == 0;
    // u along the vector, v across it (in gradient coordinates, before the box's mapping).
    normal = {dx, dy, -dy, dx, x1, y1};
    layout.u1 = 0, layout.v1 = -0.5, layout.u2 = 1, layout.v2 = 0.5;
  }
  matrix_multiply(normal, to_user);
  layout.to_user = normal;
  return true;
}

// Device pixels to the normalised space of a gradient: an affine matrix, or the inverse of
// a perspective onto the reference rectangle.
struct rSvgGradientMapping {
  bool perspective = false;
  rAffineMatrix affine = affine_identity();
  rPerspectiveInverse quad;
};

// The colour of each pixel worked out in doubles from its centre, so that a gradient keeps
// its precision at any size and scale: t along the gradient, wrapped by the spread, picks
// the entry round(t (size - 1)) of the colour table, whose alpha is then multiplied by the
// shape's opacity.
class rSvgGradientSpan {
public:
  using color_type = agg::rgba8;

  rSvgGradientSpan(const rSvgGradientMapping& mapping, const rSvgGradientLayout& layout, uint8_t spread,
                   const rGradientColorFunction& colours, uint8_t alpha)
      : mMapping(mapping), mLayout(layout), mSpread(spread), mColours(colours), mAlpha(alpha) {
    mFocusC = 1 - layout.fx * layout.fx - layout.fy * layout.fy;
    mCentred = layout.fx == 0 && layout.fy == 0;
    mLast = double(colours.size() - 1);
  }

  void prepare() {}
  void generate(agg::rgba8* span, int x, int y, unsigned len) {
    const double py = y + 0.5;
    double px = x + 0.5;
    if (mMapping.perspective) {
      for (; len; --len, ++span, px += 1) {
        double u = px, v = py;
        mMapping.quad.transform(&u, &v);
        *span = Colour(u, v);
      }
      return;
    }
    // t worked out a chunk at a time, then the colours: with the spread and the gradient's
    // form chosen once per span instead of per pixel, the square roots of a chunk run
    // back to back.
    const rAffineMatrix& m = mMapping.affine;
    double u = px * m.sx + py * m.shx + m.tx;
    double v = px * m.shy + py * m.sy + m.ty;
    double ts[kChunk];
    while (len) {
      const unsigned n = len < kChunk ? len : kChunk;
      if (!mLayout.radial) {
        for (unsigned i = 0; i < n; ++i, u += m.sx) ts[i] = u;
      } else if (mCentred) {
        // The focus at the centre: the formula below with b = 0 and c = 1, to the bit.
        for (unsigned i = 0; i < n; ++i, u += m.sx, v += m.shy) ts[i] = std::sqrt(u * u + v * v);
      } else {
        for (unsigned i = 0; i < n; ++i, u += m.sx, v += m.shy) ts[i] = RadialT(u, v);
      }
      switch (mSpread) {
        case SVG_SPREAD_REPEAT: Colours<SVG_SPREAD_REPEAT>(ts, n, span); break;
        case SVG_SPREAD_REFLECT: Colours<SVG_SPREAD_REFLECT>(ts, n, span); break;
        default: Colours<SVG_SPREAD_PAD>(ts, n, span); break;
      }
      span += n;
      len -= n;
    }
  }

private:
  static constexpr unsigned kChunk = 64;

  // Along the ray from the focus through the point to the circle: t = |p - f| / |q - f|.
  double RadialT(double u, double v) const {
    const double dx = u - mLayout.fx, dy = v - mLayout.fy;
    const double b = mLayout.fx * dx + mLayout.fy * dy;
    return (b + std::sqrt(b * b + (dx * dx + dy * dy) * mFocusC)) / mFocusC;
  }
  template <int Spread>
  agg::rgba8 Pick(double t) const {
    if (!(t == t)) t = 0;  // NaN
    if constexpr (Spread == SVG_SPREAD_REPEAT) {
      t = std::isfinite(t) ? t - std::floor(t) : 0;
    } else if constexpr (Spread == SVG_SPREAD_REFLECT) {
      t = std::isfinite(t) ? std::fabs(t - 2 * std::floor(t / 2)) : 0;  // 0..2
      if (t > 1) t = 2 - t;
    }
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    agg::rgba8 c = mColours[unsigned(t * mLast + 0.5)];
    if (mAlpha < 255) c.a = agg::int8u((c.a * unsigned(mAlpha) + 127) / 255);
    return c;
  }
  template <int Spread>
  void Colours(const double* ts, unsigned n, agg::rgba8* span) const {
    for (unsigned i = 0; i < n; ++i) span[i] = Pick<Spread>(ts[i]);
  }
  agg::rgba8 Colour(double u, double v) const {
    const double t = mLayout.radial ? RadialT(u, v) : u;
    switch (mSpread) {
      case SVG_SPREAD_REPEAT: return Pick<SVG_SPREAD_REPEAT>(t);
      case SVG_SPREAD_REFLECT: return Pick<SVG_SPREAD_REFLECT>(t);
      default: return Pick<SVG_SPREAD_PAD>(t);
    }
  }

  const rSvgGradientMapping& mMapping;
  const rSvgGradientLayout& mLayout;
  uint8_t mSpread;
  const rGradientColorFunction& mColours;
  uint8_t mAlpha;
  double mFocusC = 1;
  bool mCentred = false;
  double mLast = 0;
};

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
  // The viewport that per-cent values of user-space gradients refer to.
  double viewport_width = bounds.x2 - bounds.x1, viewport_height = bounds.y2 - bounds.y1;
  if (svg->Identify(cImageSVG::TypeId())) static_cast<cImageSVG*>(svg)->Viewport(viewport_width, viewport_height);
  auto paint_gradient = [&](rSVGGradient* gradient, const rRectD& box, uint8_t alpha) {
    const rGradientColorFunction* colours = ramp_of(gradient);
    if (!colours || colours->size() < 1) return;
    rSvgGradientLayout layout;
    if (!svg_gradient_layout(*gradient, box, viewport_width, viewport_height, layout)) return;
    if (layout.degenerate) {
      // A gradient without length or radius is its last stop's colour.
      const agg::rgba8& last = (*colours)[colours->size() - 1];
      paint_solid(svg_color(last.r, last.g, last.b, agg::int8u((last.a * unsigned(alpha) + 127) / 255)));
      return;
    }
    // The reference rectangle's corners through the element's and the placement's
    // transformations to the device.
    const double us[4] = {layout.u1, layout.u2, layout.u2, layout.u1};
    const double vs[4] = {layout.v1, layout.v1, layout.v2, layout.v2};
    double corners[8];
    for (int i = 0; i < 4; ++i) {
      double cx = us[i], cy = vs[i];
      matrix_transform_point(layout.to_user, cx, cy);
      matrix_transform_point(element, cx, cy);
      placement.transform(&cx, &cy);
      if (!std::isfinite(cx) || !std::isfinite(cy)) return;
      corners[2 * i] = cx;
      corners[2 * i + 1] = cy;
    }
    rSvgGradientMapping mapping;
    const double width = layout.u2 - layout.u1, height = layout.v2 - layout.v1;
    if (bends) {
      if (!mapping.quad.Init(corners, width, height)) return;
      mapping.quad.ox = layout.u1;
      mapping.quad.oy = layout.v1;
      mapping.perspective = true;
    } else {
      // The unit square onto the device parallelogram, undone, then onto the rectangle.
      const rAffineMatrix unit_to_device{corners[2] - corners[0], corners[3] - corners[1], corners[4] - corners[2],
                                         corners[5] - corners[3], corners[0], corners[1]};
      if (!matrix_invert(unit_to_device, mapping.affine)) return;
      matrix_multiply(mapping.affine, rAffineMatrix{width, 0, 0, height, layout.u1, layout.v1});
    }
    rSvgGradientSpan span(mapping, layout, gradient->spread, *colours, alpha);
    agg::render_scanlines_aa(p.rasterizer, p.scanline, target, ImageResources().spans, span);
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
        paint_gradient(record->fill_gradient, record->box, record->fill_alpha);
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
        paint_gradient(record->stroke_gradient, record->box, record->stroke_alpha);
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

