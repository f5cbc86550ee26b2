/*
 * Draws the objects of a capture that carry their own tool: lines, boxes, shapes, texts, callouts
 * and magnifiers. Control enters through capture_draw_placed_tool, which picks a helper by the
 * entry's kind and the class of its view, or through capture_draw_magnifier, which works from the
 * entry's tool_magn attributes instead of a view. With a canvas, drawing also records hit areas
 * into the entry; without one the hit pointers are null. Texts and callouts keep their layout
 * between calls, and magnifiers keep the sample they took in img_sample.
 */
#include "composer/scenes/com_object_drawing.h"

#include <cmath>
#include <memory>

#include "capture/records/com_magnifier_attr.h"
#include "composer/model/com_capture.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/text/zef_font.h"
#include "tools/common/com_magnifier_preview.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// The hit test is made on first use and kept in the entry, then cleared before each drawing so
// that areas of the previous one do not pile up. The entry keeps ownership; the caller gets a
// borrowed pointer.
cHitTest* tool_hit(const rObjectDrawing& d, std::unique_ptr<cHitTest>& hit) {
  if (!d.canvas) return nullptr;
  if (!hit) hit = std::make_unique<cHitTest>();
  hit->Clear();
  return hit.get();
}

// Unlike tool_hit, this neither creates nor clears: it passes on the body hit test the entry
// already has, which may be null.
cHitTest* body_hit(const rObjectDrawing& d, rCapEntry& e) { return d.canvas ? e.hit_body.get() : nullptr; }

// Samples once: an existing img_sample is kept even if the entry has moved since, so whoever wants
// a fresh one must reset it first. Without a sampler the sample stays null, and both magnifier
// routines cope with that.
void take_sample(const rObjectDrawing& d, rCapEntry& e) {
  if (!e.img_sample && d.samples) e.img_sample.reset(d.samples->CopySamplingArea(e.offs_x, e.offs_y, e.dims_dx, e.dims_dy));
}

void draw_text_tool(const rObjectDrawing& d, rCapEntry& e, cViewText& view, const rViewDrawOptions& options) {
  cRendererSurface& rs = *d.rs;
  if (view.mNeedsLayout || !view.mRichText) {
    // Laying out may change the transformations; the placement stays.
    std::unique_ptr<cTransformations> kept = rs.GetTransformations();
    // The old placement is dropped before the layout and set again below, so the layout does not
    // start from where the text was last drawn.
    view.ResetPlacement();
    view.Layout(&rs, d.font);
    rs.SetTransformations(kept.get(), false);
  }
  view.SetPlacement(e.offs_x, e.offs_y);
  view.Draw(&rs, d.font, options);
}

void draw_callout_tool(const rObjectDrawing& d, rCapEntry& e, cViewCallout& view, bool shadows) {
  cRendererSurface& rs = *d.rs;
  if (view.mNeedsRefresh || !view.mBody.mValid) {
    view.ResetPlacement();
    // Text that is no number falls back to 0, and anything below 1 becomes -1: "7" lays out with
    // 7, while "0" gives -1. The text is read only when a layout runs, so a changed number needs
    // mNeedsRefresh.
    const int64_t number = text_to_int(e.num_text, TYPE_INT32, 0);
    view.Layout(&rs, d.font, number < 1 ? -1 : int32_t(number));
    // Laying out resets the transformations: a placed callout is not turned by rang.
    rs.ResetTransformations(false);
  }
  // The body is centred on the line's end (lnto), the pointer runs from its start.
  view.SetPlacement(e.lnto_x, e.lnto_y, e.lnfr_x, e.lnfr_y);
  rCalloutDrawOptions options{.with_shadows = shadows};
  if (d.canvas) {
    // An existing hit test is passed on even when the view no longer has the part, because
    // tool_hit clears it; otherwise the old area would still answer to the pointer.
    if (e.hit_pointer || view.mHasRouter) options.router_hit = tool_hit(d, e.hit_pointer);
    if (e.hit_number || view.mHasNumbering) options.numbering_hit = tool_hit(d, e.hit_number);
    options.text_shape_hit = body_hit(d, e);
  }
  view.Draw(&rs, d.font, options);
}

void draw_magnifier_tool(const rObjectDrawing& d, rCapEntry& e, cViewMagnifier& view, const rViewDrawOptions& options) {
  // The negated comparisons also turn away NaN sizes. Prepare has to succeed before mLensBox is
  // read below.
  if (!(e.dims_dx > 0) || !(e.dims_dy > 0) || !view.Prepare()) return;
  cRendererSurface& rs = *d.rs;
  take_sample(d, e);
  const rViewBox& lens = view.mLensBox;
  if (!lens.mValid || !(lens.mWidth > 0) || !(lens.mHeight > 0)) return;
  // The lens lies on the entry's box, where the band drew it and where its outline and its
  // grab area are; the tool's drawing around the lens follows it there.
  rs.SetViewport(lens_view_aspect(view), lens.mX1, lens.mY1, lens.mX2, lens.mY2, e.offs_x, e.offs_y,
                 e.offs_x + e.dims_dx, e.offs_y + e.dims_dy);
  // The lens's shape in scene space decides how tall the source is against its width.
  double x1 = view.mLensBox.mX1, y1 = view.mLensBox.mY1, x2 = view.mLensBox.mX2, y2 = view.mLensBox.mY2;
  rs.TransformPoint(x1, y1, true);
  rs.TransformPoint(x2, y2, true);
  // A lens that maps to zero width takes the ratio 1 instead of dividing by zero.
  const double k = std::fabs(x2 - x1) > 0 ? std::fabs(y2 - y1) / std::fabs(x2 - x1) : 1;
  const double zoom = view.Zoom();
  rMagnifierSource source{.image = e.img_sample.get()};
  if (zoom > 0 && std::isfinite(zoom) && std::isfinite(k)) {
    source.width = e.dims_dx / zoom;
    source.height = e.dims_dy * k / zoom;
    // Centres the source within the sample: a box 200 wide at zoom 2 reads a width of 100 starting
    // at 50.
    source.x = (e.dims_dx - source.width) / 2;
    source.y = (e.dims_dy - source.height) / 2;
  } else {
    // With an unusable zoom or ratio the view is still drawn, only without a picture behind the
    // lens.
    source.image = nullptr;
  }
  view.Draw(&rs, d.font, source, options);
  rs.ResetTransformations(false);
}

}  // namespace

// Output drawings have their shadows at every zoom; only the canvas lets the zoom decide.
bool placed_tool_shadows_on(const rObjectDrawing& d) { return !d.canvas || placed_tool_shadows_at(d.zoom); }

// Drawing and placed_tool_keeps_aspect both ask here, so the lens is drawn with the same aspect
// rule that is reported for it. A view that cannot be prepared counts as stretched.
uint8_t lens_view_aspect(cViewMagnifier& view) {
  return view.Prepare() && view.OnlyParts() ? ASPECT_XMID_YMID : ASPECT_STRETCH;
}

bool placed_tool_keeps_aspect(rCapEntry& e) {
  switch (e.kind) {
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
    case CAP_TOOL_SHAPE:
      // For these three kinds the tool's root decides; an entry without a root does not keep its
      // aspect.
      return e.tool_root && e.tool_root->Property(TOOL_PROPERTY_SHAPE);
    case CAP_TOOL_MAGNIF:
      if (auto* lens = dynamic_cast<cViewMagnifier*>(e.tool_view.get())) return lens_view_aspect(*lens) != ASPECT_STRETCH;
      return false;
    default:
      return false;
  }
}

// Paints from back to front: shadow, magnified picture, glass, border. The outline is built from
// the box size alone and moved to the entry's offset by each drawing call.
void capture_draw_magnifier(const rObjectDrawing& d, rCapEntry& e) {
  if (!d.rs || !e.tool_magn) return;
  cRendererSurface& rs = *d.rs;
  const rTMagnAttr& a = *e.tool_magn;
  const double w = e.dims_dx, h = e.dims_dy;
  take_sample(d, e);
  cPath lens;
  magnifier_lens_outline(lens, a, w, h);
  // The whole lens is filled in invisible ink so that its full area is recorded as the body's hit
  // area, even where the later layers draw nothing.
  if (d.canvas) {
    rs.ResetShadow();
    rs.NoPen();
    rs.SetFillColor(cnInvisibleInk);
    rs.DrawPathAt(&lens, body_hit(d, e), e.offs_x, e.offs_y);
    rs.RestorePen();
  }
  if (object_shadows_on(d)) magnifier_draw_shadow(rs, a, lens, e.offs_x, e.offs_y);
  cBitmap* sample = e.img_sample.get();
  const double factor = a.mag_factr;
  // A missing sample or a factor that is zero, negative or not finite skips only the magnified
  // picture; shadow, glass and border still appear.
  if (sample && sample->IsOpened() && factor > 0 && std::isfinite(factor)) {
    // A 200 x 100 lens at factor 2 shows the middle 100 x 50 of the sample, so r becomes {50, 25,
    // 100, 50}. A factor below 1 makes the source larger than the lens and its origin negative.
    const double sw = w / factor, sh = h / factor;
    const double ox = (w - sw) / 2, oy = (h - sh) / 2;
    const int32_t r[4] = {int32_t(std::trunc(ox)), int32_t(std::trunc(oy)), int32_t(std::trunc(sw)),
                          int32_t(std::trunc(sh))};
    // The pixel zoom belongs to the shared renderer, so it is put back for whatever is drawn next.
    const uint8_t pixel_zoom = rs.GetPixelZoom();
    rs.SetPixelZoom(0);
    magnifier_draw_part(rs, a, sample, lens, e.offs_x, e.offs_y, r, eLensSample::scene);
    rs.SetPixelZoom(pixel_zoom);
  }
  magnifier_draw_glass(rs, a, lens, e.offs_x, e.offs_y);
  magnifier_draw_border(rs, a, lens, e.offs_x, e.offs_y);
}

// Each case checks the view's class by dynamic_cast, so an entry whose kind and view disagree
// draws nothing. The styles are reset first, so a tool does not inherit the pen or fill of the
// object before it.
void capture_draw_placed_tool(const rObjectDrawing& d, rCapEntry& e) {
  if (!d.rs || !e.tool_root || !e.tool_view) return;
  cRendererSurface& rs = *d.rs;
  const bool shadows = placed_tool_shadows_on(d);
  rs.ResetStyles();
  rs.SetFont(d.font);
  cViewTool* view = e.tool_view.get();
  // The box is the uncorrected one; size correction and rotation are left to the renderer's
  // transformations.
  const double x2 = e.offs_x + e.dims_dx, y2 = e.offs_y + e.dims_dy;
  switch (e.kind) {
    // A line is placed by its two end points, not by the box, and records into hit_pointer, which
    // is made on demand.
    case CAP_TOOL_LINE:
      if (auto* single = dynamic_cast<cViewSingle*>(view))
        single->Draw(&rs, d.font, e.lnfr_x, e.lnfr_y, e.lnto_x, e.lnto_y,
                     {.with_shadows = shadows, .hit = tool_hit(d, e.hit_pointer)});
      break;
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
      if (auto* single = dynamic_cast<cViewSingle*>(view))
        single->Draw(&rs, d.font, e.offs_x, e.offs_y, x2, y2, {.with_shadows = shadows, .hit = body_hit(d, e)});
      break;
    case CAP_TOOL_SHAPE:
      if (auto* shape = dynamic_cast<cViewShape*>(view))
        shape->Draw(&rs, d.font, e.offs_x, e.offs_y, x2, y2, {.with_shadows = shadows, .hit = body_hit(d, e)});
      break;
    case CAP_TOOL_TEXT:
      if (auto* text = dynamic_cast<cViewText*>(view))
        draw_text_tool(d, e, *text, {.with_shadows = shadows, .hit = body_hit(d, e)});
      break;
    case CAP_TOOL_CALLOUT:
      if (auto* callout = dynamic_cast<cViewCallout*>(view)) draw_callout_tool(d, e, *callout, shadows);
      break;
    case CAP_TOOL_MAGNIF:
      if (auto* magnifier = dynamic_cast<cViewMagnifier*>(view))
        draw_magnifier_tool(d, e, *magnifier, {.with_shadows = shadows, .hit = body_hit(d, e)});
      break;
    default:
      break;
  }
}
