#include "composer/scenes/com_object_drawing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "composer/model/com_capture.h"
#include "tools/common/com_object_shapes.h"
#include "composer/scenes/com_placement.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "controls/jobs/qln_gradient_fill.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_image.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/system/zef_i18n.h"
#include "tools/common/com_arrow_head.h"
#include "tools/common/com_callout_tail.h"

namespace {

// Shadows beyond the ranges the shadow pages offer mean nothing and would cost any amount
// of blurring; they are held to them.
constexpr double cnShadowMaxRadius = 99;
// The mode of complex text drawing that paints the text outside links.
constexpr uint8_t cnTextDrawPlain = 2;

// A length or offset from a document: 0 when it is not finite, else within the placement
// limit.
double held(double v) { return std::isfinite(v) ? std::clamp(v, -cnPlacementLimit, cnPlacementLimit) : 0; }

bool point_ok(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= cnPlacementLimit && std::fabs(y) <= cnPlacementLimit;
}

bool in_use(const cGradientFill* g) { return g && g->InUse(); }

void release(cGradientFill* g, cRendererSurface& rs) {
  if (g) g->Unset(rs);
}

double shadow_size_held(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, cnShadowMaxRadius) : 0; }

// Applies the shadow with its sizes held to the ranges the shadow pages offer; false when
// there is none or it is not drawn.
bool shadow_apply_held(cRendererSurface& rs, const rShadowAttr* shadow, uint8_t kind) {
  if (!shadow || !shadow->shd_using) return false;
  rShadowAttr held_shadow;
  held_shadow.Assign(shadow);
  held_shadow.shd_radix = shadow_size_held(held_shadow.shd_radix);
  held_shadow.shd_ofset = std::isfinite(held_shadow.shd_ofset)
                              ? std::clamp(held_shadow.shd_ofset, -cnShadowMaxRadius, cnShadowMaxRadius)
                              : 0;
  return held_shadow.Apply(rs, kind);
}

cHitTest* fresh_hit(std::unique_ptr<cHitTest>& hit) {
  if (!hit) hit = std::make_unique<cHitTest>();
  hit->Clear();
  return hit.get();
}

struct rDraw {
  const rObjectDrawing& d;
  cRendererSurface& rs;
  rCapEntry& e;

  // The entry's hit test in the canvas build, none in the output build.
  cBase* Hit(std::unique_ptr<cHitTest>& hit) const { return d.canvas ? hit.get() : nullptr; }

  // Applies the shadow when it is drawn at all (and, unless always, the zoom allows).
  bool Shadow(const rShadowAttr* shadow, uint8_t kind, bool always = false) const {
    return (always || object_shadows_on(d)) && shadow_apply_held(rs, shadow, kind);
  }
  // A hit pass: no pen, the invisible fill, no shadow.
  void HitPass() const {
    rs.ResetShadow();
    rs.NoPen();
    rs.SetFillColor(cnInvisibleInk);
  }
  // An outline-shadow pass: no fill, the outline stroked in the invisible ink.
  void OutlinePass(const rShadowAttr& shadow) const {
    rs.NoFill();
    rs.SetLineColor(cnInvisibleInk);
    rs.SetLineWidth(shadow_size_held(shadow.shd_sfosz));
  }
  // Applies the shadow; when it is cast from the outline, draws that pass and resets it.
  // True when the shadow stays set for the visible drawing.
  template <class F>
  bool ShadowWithOutline(const rShadowAttr* shadow, const F& outline, bool always = false) const {
    if (!Shadow(shadow, 0, always)) return false;
    if (!shadow->shd_sfout) return true;
    OutlinePass(*shadow);
    outline();
    rs.ResetShadow();
    return false;
  }
  void Pen(bool on, double width, uint32_t color, cGradientFill* gradient) const {
    if (!on) {
      rs.NoPen();
      return;
    }
    rs.SetLineWidth(std::max(0.0, held(width)));
    rs.SetLineColor(color);
    if (in_use(gradient)) gradient->SetPen(rs);
  }
  void Fill(uint32_t color, cGradientFill* gradient) const {
    rs.SetFillColor(color);
    if (in_use(gradient)) gradient->SetFill(rs);
  }

  // A shape in its own style: its shadow (an outline pass, or cast by the drawing), its pen
  // and its fill with the fill colour's own alpha, drawn into hit; then the gradients and
  // the shadow are released.
  template <class R>
  void StyledShape(const R& s, const rShadowAttr* shadow, double x, double y, double w, double h, uint8_t rule,
                   cBase* hit) const {
    const auto shape = [&] { capture_draw_shape(rs, s, x, y, w, h, rule, hit); };
    ShadowWithOutline(shadow, shape);
    Pen(s.shp_usebo, s.shp_borsz, s.shp_boclr, s.shp_bogrd.get());
    Fill(s.shp_bgclr, s.shp_bggrd.get());
    shape();
    release(s.shp_bogrd.get(), rs);
    release(s.shp_bggrd.get(), rs);
    rs.ResetShadow();
  }

  // ---- fonts and texts ----

  // The face, style and size on the scene font, with the locale's script faces, selected
  // on the renderer. False without a font.
  bool Face(const std::string& face, uint8_t style, int32_t size) const {
    return capture_select_face(rs, d.font, e, face, style, size);
  }

  // The text block of a callout or text box: its shadow, face, colour or gradient.
  template <class R>
  void TextBlock(const R& a) const {
    if (!e.text_layout || !e.text_layout->HasLayout()) return;
    Shadow(a.text_shadow.get(), 0);
    if (Face(a.txt_fface, a.txt_fattr, a.txt_fsize)) {
      rs.RestoreFill();
      rs.RestorePen();
      rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      const double spacing = held(a.txt_spcng);
      const auto [tx, ty] = capture_text_block_origin(e, a, d.font->Descent());
      rs.SetTextColor(a.txt_color);
      if (in_use(a.txt_grad.get())) {
        if (a.txt_singl)
          a.txt_grad->SetTextFillInBox(rs, tx, ty, e.text_layout->TextWidth(), e.text_layout->TextHeight() - spacing);
        else
          a.txt_grad->SetTextFill(rs);
      }
      e.text_layout->Render(&rs, cnTextDrawPlain, tx, ty, nullptr);
      release(a.txt_grad.get(), rs);
    }
    rs.ResetShadow();
  }

  // The number badge of a callout or text box.
  template <class R>
  void Badge(const R& a) const {
    const rTNumbering& n = a.numbering;
    if (!n.num_using) return;
    if (!Face(n.txt_fface, n.txt_fattr, n.txt_fsize)) return;
    const double bx = held(e.num_x), by = held(e.num_y), bw = held(e.num_dx), bh = held(e.num_dy);
    cBase* text_hit = Hit(e.hit_body);
    if (n.num_shuse) {
      StyledShape(n.shape, n.shape.shadow.get(), bx, by, bw, bh, SHAPE_RADIUS_LARGER, Hit(e.hit_body));
      text_hit = nullptr;
    }
    if (!e.num_layout || !e.num_layout->HasLayout()) return;
    Shadow(n.text_shadow.get(), 0);
    Face(n.txt_fface, n.txt_fattr, n.txt_fsize);
    rs.RestoreFill();
    rs.RestorePen();
    rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    const auto [nx, ny] = capture_badge_origin(e, n);
    rs.SetTextColor(n.txt_color);
    if (in_use(n.txt_grad.get())) {
      if (a.txt_singl)
        n.txt_grad->SetTextFillInBox(rs, nx, ny, e.num_layout->TextWidth(), e.num_layout->TextHeight());
      else
        n.txt_grad->SetTextFill(rs);
    }
    e.num_layout->Render(&rs, cnTextDrawPlain, nx, ny, static_cast<cHitTest*>(text_hit));
    release(n.txt_grad.get(), rs);
    rs.ResetShadow();
  }

  // ---- pass 1: pointers and lines, in scene coordinates ----

  // The arrow head at the end (ex, ey) of the line to (fx, fy), as the begin or final
  // marker; the end point moves to where the line is drawn to.
  void Head(double& ex, double& ey, double fx, double fy, double size, bool begin) const {
    arrow_head_place(rs, ex, ey, fx, fy, size, begin);
  }

  // The tail of a TALK callout from its base point B to the target T.
  rCalloutTail Tail(const rTAnnotAttr& a) const {
    return callout_tail(e.lnto_x + held(a.cll_toshx), e.lnto_y + held(a.cll_toshy), e.lnfr_x, e.lnfr_y,
                        held(a.cll_lwide), held(a.cll_rwide), held(a.cll_curve));
  }
  bool PointerPlaceable(const rTAnnotAttr& a) const {
    return point_ok(e.lnfr_x, e.lnfr_y) && point_ok(e.lnto_x + held(a.cll_toshx), e.lnto_y + held(a.cll_toshy));
  }

  void Pointer() const {
    if (d.canvas) fresh_hit(e.hit_pointer);
    if (!e.tool_annot) return;
    const rTAnnotAttr& a = *e.tool_annot;
    if (!PointerPlaceable(a)) return;
    cBase* hit = Hit(e.hit_pointer);
    if (a.cll_kind == CALLOUT_ARROW) {
      const double bx = e.lnto_x + held(a.cll_toshx), by = e.lnto_y + held(a.cll_toshy);
      double tx = e.lnfr_x, ty = e.lnfr_y;
      Pen(true, a.pen_width, a.pen_color, a.pen_grad.get());
      if (a.pen_frarr) Head(tx, ty, bx, by, a.pen_arrsz, true);
      Shadow(a.arrow_shadow.get(), 1);
      rs.Line(hit, bx, by, tx, ty);
      release(a.pen_grad.get(), rs);
      rs.ResetLineEnds();
      rs.ResetShadow();
    } else if (a.cll_kind == CALLOUT_TALK && !a.cll_lcomb) {
      const rCalloutTail tail = Tail(a);
      // The separate tail casts its shadow at every zoom.
      ShadowWithOutline(a.arrow_shadow.get(), [&] { draw_callout_tail(rs, tail, nullptr); }, true);
      Pen(a.cll_bouse, a.pen_width, a.pen_color, a.pen_grad.get());
      Fill(a.cll_bgclr, a.cll_bggrd.get());
      draw_callout_tail(rs, tail, hit);
      release(a.pen_grad.get(), rs);
      release(a.cll_bggrd.get(), rs);
      rs.ResetShadow();
    }
  }

  void Line() const {
    if (d.canvas) fresh_hit(e.hit_pointer);
    if (!e.tool_line || !point_ok(e.lnfr_x, e.lnfr_y) || !point_ok(e.lnto_x, e.lnto_y)) return;
    const rTLineAttr& l = *e.tool_line;
    Shadow(l.shadow.get(), 1);
    Pen(true, l.pen_width, l.pen_color, l.pen_grad.get());
    double fx = e.lnfr_x, fy = e.lnfr_y, tx = e.lnto_x, ty = e.lnto_y;
    if (l.pen_frarr) Head(fx, fy, tx, ty, l.pen_frasz, true);
    if (l.pen_toarr) Head(tx, ty, fx, fy, l.pen_toasz, false);
    rs.Line(Hit(e.hit_pointer), tx, ty, fx, fy);
    release(l.pen_grad.get(), rs);
    rs.ResetLineEnds();
    rs.ResetShadow();
  }

  // ---- bodies, through the placement ----

  void Reflection() const {
    const rComposition* c = d.scene;
    if (!c || !c->df_reflec || !e.refl || !e.iref || !d.pair_surface || !d.pair_renderer) return;
    const int32_t w = int32_t(e.dims_dx), h = int32_t(e.dims_dy);
    const int32_t span = e.iuse ? e.ispn : c->df_rfspan;
    const int32_t rh = span < 1 ? 0 : int32_t(std::nearbyint(span / 100.0 * e.dims_dy));
    if (w <= 0 || rh <= 0 || int64_t(w) * h > cnSceneBitmapPixelLimit) return;
    cSurfaceBitmap& surface = *d.pair_surface;
    cRendererSurface& pair = *d.pair_renderer;
    const auto bitmap = [&](int32_t bw) -> tCapBitmap {
      tCapBitmap made(new cBitmap(bw, h, bmf_32BGRA));
      if (!made->Allocate(bw, h) || !made->IsOpened() || !surface.Bind(made.get(), true) || !pair.Attach(&surface))
        return nullptr;
      made->SetSerial(next_bitmap_serial());
      pair.ClearRGBA(0, 0, 0, 0);
      return made;
    };
    // A fade strip that could not be made is retried at the next rendering.
    if (e.refl_height != rh || !e.img_fade) {
      e.refl_height = rh;
      e.img_sample.reset();
      e.img_fade = bitmap(5);
      if (e.img_fade) {
        capture_paint_fade_strip(pair, c->df_bckclr, rh);
        pair.Detach();
      }
    }
    if (!e.img_sample && e.img_fade) {
      e.img_sample = bitmap(w);
      if (e.img_sample) {
        pair.Translate(-w / 2.0, -h / 2.0);
        pair.Scale(1, -1);
        pair.Translate(w / 2.0, h / 2.0);
        capture_draw_picture(pair, e, 0, 0, w, h, true);
        pair.ResetTransformations(false);
        pair.Detach();
        if (!alpha_mask_by_column(e.img_fade.get(), e.img_sample.get(), 3) || !e.img_sample->Premultiply(0))
          e.img_sample.reset();
      }
    }
    if (!e.img_sample || !e.img_fade) return;
    const double gap = held(e.iuse ? e.igap : c->df_rflgap);
    rs.DrawBitmapXYWH(e.img_sample.get(), e.offs_x, e.offs_y + e.dims_dy + gap, e.img_sample->Width(),
                      e.img_sample->Height(), true, nullptr);
  }

  void Image() const {
    Reflection();
    if (object_shadows_on(d)) capture_draw_image_shadow(rs, e);
    capture_draw_picture(rs, e, e.offs_x, e.offs_y, e.dims_dx, e.dims_dy, true);
  }

  void Annot() const {
    if (!e.tool_annot) return;
    const rTAnnotAttr& a = *e.tool_annot;
    const bool merged = a.cll_kind == CALLOUT_TALK && a.cll_lcomb && PointerPlaceable(a);
    cPathGroup group;
    bool recording = false;
    if (merged) {
      const rCalloutTail tail = Tail(a);
      if (d.canvas) fresh_hit(e.hit_pointer);
      HitPass();
      draw_callout_tail(rs, tail, Hit(e.hit_pointer));
      recording = rs.BeginRecording(&group, true, false);
      if (recording) draw_callout_tail(rs, tail, nullptr);
    }
    const double x = e.offs_x, y = e.offs_y, w = e.dims_dx, h = e.dims_dy;
    if (!a.txt_jnumb) {
      const auto body = [&](cBase* hit) { capture_draw_shape(rs, a, x, y, w, h, SHAPE_RADIUS_BY_SMALL, hit); };
      const auto style = [&] {
        Pen(a.shp_usebo, a.shp_borsz, a.shp_boclr, a.shp_bogrd.get());
        Fill(a.shp_bgclr | 0xFF000000u, a.shp_bggrd.get());
      };
      if (Shadow(a.shape_shadow.get(), 0) && a.shape_shadow->shd_sfout && !recording) {
        OutlinePass(*a.shape_shadow);
        body(nullptr);
        rs.ResetShadow();
      }
      style();
      body(recording ? nullptr : Hit(e.hit_body));
      if (recording) {
        rs.EndRecording();
        recording = false;
        std::unique_ptr<cPath> outline = group.Combine(1, 2, CONV_CLIP_OR);
        if (outline) {
          if (a.shape_shadow && a.shape_shadow->shd_sfout && Shadow(a.shape_shadow.get(), 0)) {
            OutlinePass(*a.shape_shadow);
            rs.DrawPathNoOffset(outline.get(), nullptr);
            rs.ResetShadow();
            style();
          }
          rs.DrawPathNoOffset(outline.get(), nullptr);
          HitPass();
          body(Hit(e.hit_body));
        }
      }
      release(a.shp_bogrd.get(), rs);
      release(a.shp_bggrd.get(), rs);
      rs.ResetShadow();
      TextBlock(a);
    }
    // With only the badge shown, a merged tail stays recorded and is never painted.
    if (recording) rs.EndRecording();
    Badge(a);
  }

  void Text() const {
    if (!e.tool_text) return;
    const rTTextAttr& a = *e.tool_text;
    if (!a.txt_jnumb) {
      const double x = e.offs_x, y = e.offs_y, w = e.dims_dx, h = e.dims_dy;
      if (a.shp_using) {
        StyledShape(a, a.shape_shadow.get(), x, y, w, h, SHAPE_RADIUS_BY_SMALL, Hit(e.hit_body));
      } else if (e.text_layout && e.text_layout->HasLayout()) {
        HitPass();
        rs.RectangleXYWH(Hit(e.hit_body), x + held(a.txt_padng), y + held(a.txt_padng), held(e.exts_dx),
                         held(e.exts_dy));
      }
      TextBlock(a);
    }
    Badge(a);
  }

  void Shape() const {
    if (!e.tool_shape) return;
    const rTShapeAttr& s = *e.tool_shape;
    const double x = e.offs_x, y = e.offs_y, w = e.dims_dx, h = e.dims_dy;
    // The styled pass paints the outlines the hit pass swept.
    const cRendererSurface::cSweepsKept keep(rs);
    // The hit pass: the fill, and the border where there is one.
    rs.ResetShadow();
    if (s.shp_usebo) {
      rs.SetLineWidth(std::max(0.0, held(s.shp_borsz)));
      rs.SetLineColor(cnInvisibleInk);
    } else {
      rs.NoPen();
    }
    rs.SetFillColor(cnInvisibleInk);
    capture_draw_shape(rs, s, x, y, w, h, SHAPE_RADIUS_HALF_WIDTH, Hit(e.hit_body));
    StyledShape(s, s.shadow.get(), x, y, w, h, SHAPE_RADIUS_HALF_WIDTH, nullptr);
  }
};

}  // namespace

bool capture_select_face(cRendererSurface& rs, cFont* font, const rCapEntry& e, const std::string& face,
                         uint8_t style, int32_t size) {
  if (!font) return false;
  font->Select(face, sTextStyle(style), std::clamp(size, 1, 4096));
  if (e.text_font && e.text_font->script) {
    for (const char* script : {e.text_font->script, "Xxxx"}) {
      font->AddScriptFace(script, face);
      font->SelectScriptFace(script, face);
    }
  }
  rs.SetFont(font);
  return true;
}

namespace {

template <class R>
rTextOrigin text_block_origin(const rCapEntry& e, const R& a, double descent) {
  return {e.offs_x + held(a.txt_padng) + held(a.shift_x),
          e.offs_y + held(a.txt_padng) - held(a.txt_spcng) - descent / 2 - held(a.shift_y)};
}

}  // namespace

rTextOrigin capture_text_block_origin(const rCapEntry& e, const rTAnnotAttr& a, double descent) {
  return text_block_origin(e, a, descent);
}

rTextOrigin capture_text_block_origin(const rCapEntry& e, const rTTextAttr& a, double descent) {
  return text_block_origin(e, a, descent);
}

rTextOrigin capture_badge_origin(const rCapEntry& e, const rTNumbering& n) {
  return {held(e.num_x) + held(n.txt_padng) + held(n.shift_x), held(e.num_y) + held(n.txt_padng) - held(n.shift_y)};
}

void capture_paint_fade_strip(cRendererSurface& rs, uint32_t argb, int32_t height) {
  cGradientLinearY fade(0, 100);
  fade.SetTieTo(true);
  fade.SetFitTo(true);
  const uint32_t rgb = argb & 0xFFFFFFu;
  fade.AddStopRGB(0, rgb, 127);
  fade.AddStopRGB(0.1, rgb, 127);
  fade.AddStopRGB(1, rgb, 0);
  rs.NoPen();
  rs.SetFillGradient(&fade);
  rs.Rectangle(nullptr, 0, 0, 5, height);
  rs.ResetFillGradient();
  rs.SetSolidFill();
  rs.RestorePen();
}

bool object_shadows_on(const rObjectDrawing& d) { return !d.canvas || d.zoom < cnShadowZoomLimit; }

namespace {

// The filter the canvas draws pictures with.
constexpr uint8_t cnCanvasPictureFilter = IMAGE_FILTER_BILINEAR_ONLY;

// What capture_draw_picture draws: a part of a bitmap (pre-multiplied) into a box, or a
// bitmap whole (straight alpha).
struct rPicturePart {
  cBitmap* bitmap = nullptr;
  bool whole = false;
  int32_t sx = 0, sy = 0, sw = 0, sh = 0;
  double x = 0, y = 0, w = 0, h = 0;
};

rPicturePart picture_part(const rCapEntry& e, double x, double y, double w, double h, bool with_reduced) {
  if (with_reduced && e.img_reduced && e.img_reduced->IsOpened() && e.img_reduced->Width() > 4 &&
      e.img_reduced->Height() > 4)
    return {e.img_reduced.get(), false, 2, 2, e.img_reduced->Width() - 4, e.img_reduced->Height() - 4, x, y, w, h};
  if (e.img_display && e.img_display->IsOpened()) {
    // The display picture keeps a 2-pixel frame on every side; the part is clipped to it.
    const int32_t sw = int32_t(std::min<double>(w, e.img_display->Width() - 2));
    const int32_t sh = int32_t(std::min<double>(h, e.img_display->Height() - 2));
    // A part cut short by a smaller picture is drawn at its own size, not stretched.
    const double dw = sw == int32_t(w) ? w : sw, dh = sh == int32_t(h) ? h : sh;
    if (sw > 0 && sh > 0) return {e.img_display.get(), false, 2, 2, sw, sh, x, y, dw, dh};
    return {};
  }
  if (e.img_source && e.img_source->IsOpened())
    return {e.img_source.get(), true, 0, 0, e.img_source->Width(), e.img_source->Height(), x, y, w, h};
  return {};
}

// Whether the part is opaque throughout, noted with the entry for the same pixels.
bool part_opaque(rCapEntry& e, const rPicturePart& part) {
  rCapEntry::rOpaqueNote& note = e.img_opaque;
  const cBitmap& b = *part.bitmap;
  const int32_t x2 = part.sx + part.sw, y2 = part.sy + part.sh;
  // As the renderer's copies: a negative serial is never taken as unchanged.
  if (note.buffer != b.BufferId() || note.serial != b.Serial() || note.size_serial != b.SizeSerial() ||
      b.Serial() < 0 || b.SizeSerial() < 0 || note.x1 != part.sx || note.y1 != part.sy || note.x2 != x2 ||
      note.y2 != y2) {
    note = {b.BufferId(), b.Serial(), b.SizeSerial(), part.sx, part.sy, x2, y2,
            bitmap_alpha_opaque(part.bitmap, part.sx, part.sy, x2, y2)};
  }
  return note.opaque;
}

}  // namespace

void capture_draw_picture(cRendererSurface& rs, const rCapEntry& e, double x, double y, double w, double h,
                          bool with_reduced) {
  const rPicturePart p = picture_part(e, x, y, w, h, with_reduced);
  if (!p.bitmap) return;
  if (p.whole) {
    rs.DrawBitmapXYWH(p.bitmap, p.x, p.y, p.w, p.h, false, nullptr);
  } else {
    rs.DrawBitmapPart(p.bitmap, p.sx, p.sy, p.sw, p.sh, p.x, p.y, p.w, p.h, true, nullptr);
  }
}

bool capture_picture_cover(const cRendererSurface& rs, rCapEntry& e, rRectI& box) {
  if (e.kind != CAP_IMAGE || e.puse) return false;
  const rPicturePart part = picture_part(e, e.offs_x, e.offs_y, e.dims_dx, e.dims_dy, true);
  if (!part.bitmap || part.sw <= 0 || part.sh <= 0 || !part_opaque(e, part)) return false;
  rPlacementMapping mapping;
  if (!capture_entry_mapping(e, mapping)) return false;
  double xs[4] = {part.x, part.x + part.w, part.x + part.w, part.x};
  double ys[4] = {part.y, part.y, part.y + part.h, part.y + part.h};
  for (int i = 0; i < 4; ++i) {
    mapping.Transform(xs[i], ys[i]);
    rs.TransformPoint(xs[i], ys[i], true);
  }
  // Only a picture whose edges stay upright: its inner pixels are wholly inside it.
  constexpr double cnUpright = 1e-6;
  if (!(std::fabs(ys[0] - ys[1]) <= cnUpright && std::fabs(xs[1] - xs[2]) <= cnUpright &&
        std::fabs(ys[2] - ys[3]) <= cnUpright && std::fabs(xs[3] - xs[0]) <= cnUpright))
    return false;
  const double left = std::max(xs[0], xs[3]), right = std::min(xs[1], xs[2]);
  const double top = std::max(ys[0], ys[1]), bottom = std::min(ys[2], ys[3]);
  if (!(right > left && bottom > top)) return false;
  // The filter mixes the transparent surroundings into the pixels near the edges: its kernel
  // reaches its radius in source pixels, and as many device pixels when shrinking; two more
  // for the sub-pixel steps.
  static const double radius = [] {
    agg::image_filter_lut lut;
    image_filter_lut_compute(lut, cnCanvasPictureFilter);
    return lut.radius();
  }();
  const double scale = std::max({1.0, (right - left) / part.sw, (bottom - top) / part.sh});
  const double reach = radius * scale + 2;
  constexpr double cnLimit = 1e9;
  const auto whole = [&](double v) { return int32_t(std::clamp(v, -cnLimit, cnLimit)); };
  box = {.y1 = whole(std::ceil(top + reach)),
         .x1 = whole(std::ceil(left + reach)),
         .x2 = whole(std::floor(right - reach)),
         .y2 = whole(std::floor(bottom - reach))};
  return box.x1 < box.x2 && box.y1 < box.y2;
}

void capture_draw_image_shadow(cRendererSurface& rs, const rCapEntry& e) {
  if (!shadow_apply_held(rs, e.shadow.get(), 0)) return;
  if (e.shadow->shd_sfout) {
    rs.NoFill();
    rs.SetLineColor(cnInvisibleInk);
    rs.SetLineWidth(shadow_size_held(e.shadow->shd_sfosz));
  } else {
    rs.NoPen();
    rs.SetFillColor(cnInvisibleInk);
  }
  rs.Rectangle(nullptr, e.offs_x, e.offs_y, e.offs_x + e.dims_dx, e.offs_y + e.dims_dy);
  rs.ResetShadow();
}

void capture_draw_entry(const rObjectDrawing& d, rCapEntry& e) {
  if (!d.rs) return;
  cRendererSurface& rs = *d.rs;
  rDraw draw{d, rs, e};
  switch (e.kind) {
    case CAP_IMAGE:
      if (d.canvas) rs.SetImageFilter(cnCanvasPictureFilter);
      break;
    case CAP_ANNOT:
      draw.Pointer();
      break;
    case CAP_LINE:
      draw.Line();
      return;  // a line has no body
    default:
      break;
  }
  if (d.canvas) fresh_hit(e.hit_body);
  if (e.kind == CAP_TOOL_LINE || e.kind == CAP_TOOL_CALLOUT) {
    // Drawn between their own points, placed or not: a line's box may be empty.
    capture_place_entry(rs, e, d.place_filter);
    capture_draw_placed_tool(d, e);
    rs.ResetTransformations(false);
    return;
  }
  if (!capture_place_entry(rs, e, d.place_filter)) return;
  if (d.canvas && e.kind == CAP_IMAGE) {
    draw.HitPass();
    rs.Rectangle(e.hit_body.get(), e.offs_x + e.cbox_l, e.offs_y + e.cbox_t, e.offs_x + e.cbox_r,
                 e.offs_y + e.cbox_b);
  }
  switch (e.kind) {
    case CAP_IMAGE:
      draw.Image();
      break;
    case CAP_ANNOT:
      draw.Annot();
      break;
    case CAP_TEXT:
      draw.Text();
      break;
    case CAP_SHAPE:
      draw.Shape();
      break;
    case CAP_MAGN:
      capture_draw_magnifier(d, e);
      break;
    default:
      if (e.kind >= CAP_TOOL_LINE && e.kind <= CAP_TOOL_MAGNIF) capture_draw_placed_tool(d, e);
      break;
  }
  rs.ResetTransformations(false);
}
