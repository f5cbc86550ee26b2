#include "tools/common/com_tool_preview.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

#include "capture/records/com_annot_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/richtext/zef_complex_text.h"
#include "tools/common/com_arrow_head.h"
#include "tools/common/com_callout_tail.h"
#include "tools/common/com_object_shapes.h"

namespace {

constexpr char cnAnnotationSample[] = "Sample Annotation|Hello World !|... third line of text.";
constexpr char cnTextSample[] = "Sample Text|Hello World !|... third line of text.";
constexpr char cnNumberFallback[] = "2";
// The size of a text block or badge whose text could not be laid out.
constexpr double cnNoTextSide = 20;
// The margin a sample too large for the view is fitted into.
constexpr double cnFitMargin = 20;
// The outline pass strokes in white at alpha 1: it casts a shadow of the outline alone.
constexpr uint32_t cnOutlineInk = 0x01FFFFFF;
constexpr uint32_t cnFrameColor = 0xFF000000;
// Beyond the dialogs' ranges the sample means nothing; these bound what any record draws.
constexpr double cnMaxPixels = 999;
constexpr double cnMaxExtent = 1e6;

double bounded(double value, double low, double high) {
  return std::isnan(value) ? std::clamp(0.0, low, high) : std::clamp(value, low, high);
}

struct rPointD {
  double x = 0, y = 0;
};

bool gradient_used(const std::unique_ptr<rGradient>& gradient) { return gradient && gradient->used; }

void gradient_unset(const std::unique_ptr<rGradient>& gradient, cRendererSurface& rs) {
  if (gradient) gradient->Unset(rs);
}

// A shape's shadow: applied, and when it is cast from the outline, that pass drawn (not
// while the shape is only being recorded) and the shadow taken off; otherwise it stays for
// the shape itself.
void shadow_with_outline(const rShadowAttr* shadow, cRendererSurface& rs, uint8_t kind,
                         const std::function<void()>& draw) {
  if (!preview_shadow_apply(shadow, rs, kind) || !shadow->shd_sfout) return;
  if (!rs.IsRecording()) {
    rs.NoFill();
    rs.SetLineColor(cnOutlineInk);
    rs.SetLineWidth(bounded(shadow->shd_sfosz, 0, 99));
    draw();
  }
  rs.ResetShadow();
}

void set_pen(cRendererSurface& rs, bool on, double width, uint32_t color, const std::unique_ptr<rGradient>& gradient) {
  if (!on) {
    rs.NoPen();
    return;
  }
  rs.SetLineWidth(bounded(width, 0, 99));
  rs.SetLineColor(color);  // switches the pen on, solid
  if (gradient_used(gradient)) gradient->SetPen(rs);
}

void set_fill(cRendererSurface& rs, uint32_t color, const std::unique_ptr<rGradient>& gradient) {
  rs.SetFillColor(color);
  if (gradient_used(gradient)) gradient->SetFill(rs);
}

// A locale found once per render and the encoding of its code page.
struct rPreviewLocale {
  std::string_view language, country, variant;
  const rLocaleEntry* entry = nullptr;
  int64_t encoding = 0;
};

void set_font(cRendererSurface& rs, cFont& font, const std::string& face, uint8_t style, int32_t size,
              rPreviewLocale& locale) {
  font.SetFaceName(face);
  font.SetStyle(style);
  font.SetSizePt(std::clamp(size, 1, cnPreviewMaxFontSize));
  // The face serves the locale's script and the fallback script.
  script_locale_prepare(font, locale.entry, locale.encoding, locale.language, locale.country, locale.variant);
  rs.SetFont(&font);
}

uint8_t text_alignment(uint8_t align) { return align >= ALIGN_LEFT && align <= ALIGN_WIDTH ? align : uint8_t(ALIGN_LEFT); }

// A text laid out without a width limit, through the locale's encoding when it has one;
// null when even the fallback message could not be laid out.
std::unique_ptr<cComplexText> text_block(cRendererSurface& rs, cFont& font, const std::string& text, uint8_t align,
                                         double spacing, rPreviewLocale& locale) {
  rs.SetLineSpacing(spacing);
  uint32_t checksum = 0;
  std::unique_ptr<cComplexText> rich;
  cached_complex_text(text, &rs, &font, text_alignment(align), 0, locale.language, locale.country, locale.variant,
                      locale.encoding, locale.entry, checksum, rich);
  if (rich && !rich->HasLayout()) rich.reset();
  return rich;
}

// The body or badge shape in the box, its values held to the dialogs' ranges; the radius
// of circles, polygons and stars is the larger half-side, or the smaller one when the shape
// asks and small_counts.
template <class R>
void draw_shape(cRendererSurface& rs, const R& record, double left, double top, double bw, double bh,
                bool small_counts) {
  capture_draw_shape(rs, shape_outline_held(shape_outline(record)), left, top, bw, bh,
                     small_counts ? SHAPE_RADIUS_BY_SMALL : SHAPE_RADIUS_LARGER, nullptr);
}

// A TALK pointer merged with the shape drawn after it: both are recorded, not painted, and
// drawn as one outline. The recording never outlives the render.
struct rMerge {
  cRendererSurface& rs;
  cPathGroup group;
  std::function<void()> pointer_style;  // the pointer's pen and fill
  bool open = false;

  explicit rMerge(cRendererSurface& surface) : rs(surface) {}
  ~rMerge() {
    if (open) rs.EndRecording();
  }
  rMerge(const rMerge&) = delete;
  rMerge& operator=(const rMerge&) = delete;

  void Begin() { open = rs.BeginRecording(&group, true, false); }
  // Ends the recording once the second shape was recorded (with style, the shape's pen and
  // fill, in force): the union of the two is drawn with the shape's style and shadow.
  // Without a second shape the pointer is drawn alone with its own pen and fill.
  void End(const rShadowAttr* shadow, const std::function<void()>& style) {
    if (!open) return;
    rs.EndRecording();
    open = false;
    if (group.Count() < 2) {
      std::unique_ptr<cPath> pointer = group.GetPath(1);
      if (!pointer) return;
      rs.ResetShadow();
      if (pointer_style) pointer_style();
      rs.DrawPathAt(pointer.get(), nullptr, 0, 0);
      return;
    }
    std::unique_ptr<cPath> outline = group.Combine(1, 2, CONV_CLIP_OR);
    if (!outline) return;
    if (shadow && shadow->shd_sfout && preview_shadow_apply(shadow, rs, 0)) {
      rs.NoFill();
      rs.SetLineColor(cnOutlineInk);
      rs.SetLineWidth(bounded(shadow->shd_sfosz, 0, 99));
      rs.DrawPathAt(outline.get(), nullptr, 0, 0);
      rs.ResetShadow();
      style();
    }
    rs.DrawPathAt(outline.get(), nullptr, 0, 0);
  }
};

// Leaves the context with no gradient, shadow or line end of the record's, whatever ended
// the render.
struct rStyleRelease {
  cRendererSurface& rs;
  ~rStyleRelease() {
    rs.EndRecording();
    rs.ResetPen();
    rs.ResetFill();
    rs.ResetShadow();
    rs.SetTextMode(TEXT_FLAT);
  }
};

template <class R>
void draw_text_at(cRendererSurface& rs, cFont& font, const R& a, cComplexText& rich, double x, double y,
                  double width, double height, bool whole, rPreviewLocale& locale) {
  preview_shadow_apply(a.text_shadow.get(), rs, 0);
  set_font(rs, font, a.txt_fface, a.txt_fattr, a.txt_fsize, locale);
  rs.RestoreFill();
  rs.RestorePen();
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetTextMode(TEXT_FLAT);
  rs.SetTextColor(a.txt_color);
  if (gradient_used(a.txt_grad)) {
    if (whole)
      a.txt_grad->SetTextFillInBox(rs, x, y, width, height);
    else
      a.txt_grad->SetTextFill(rs);
  }
  rich.Render(&rs, DRAW_PLAIN, x, y, nullptr);
  gradient_unset(a.txt_grad, rs);
  rs.ResetShadow();
}

// The body box of the sample: its place and size, and the text laid out in it.
struct rBody {
  std::unique_ptr<cComplexText> rich;
  double left = 0, top = 0, width = cnNoTextSide, height = cnNoTextSide;
};

template <class R>
rBody lay_out_body(cRendererSurface& rs, cFont& font, const R& a, const std::string& sample, const char* fallback,
                   rPreviewLocale& locale) {
  rBody body;
  const double padding = bounded(a.txt_padng, 0, cnMaxPixels), spacing = bounded(a.txt_spcng, -cnMaxPixels, cnMaxPixels);
  body.rich = text_block(rs, font, sample.empty() ? std::string(fallback) : sample, a.txt_align, spacing, locale);
  if (body.rich) {
    body.width = bounded(body.rich->TextWidth() + 2 * padding, 0, cnMaxExtent);
    body.height = bounded(body.rich->TextHeight() - spacing + 2 * padding, 0, cnMaxExtent);
  }
  return body;
}

template <class R>
void draw_body_text(cRendererSurface& rs, cFont& font, const R& a, const rBody& body, rPreviewLocale& locale) {
  if (!body.rich) return;
  const double padding = bounded(a.txt_padng, 0, cnMaxPixels), spacing = bounded(a.txt_spcng, -cnMaxPixels, cnMaxPixels);
  set_font(rs, font, a.txt_fface, a.txt_fattr, a.txt_fsize, locale);
  const double x = body.left + padding + bounded(a.shift_x, -cnMaxPixels, cnMaxPixels);
  const double y = body.top + padding - spacing - font.Descent() / 2 - bounded(a.shift_y, -cnMaxPixels, cnMaxPixels);
  draw_text_at(rs, font, a, *body.rich, x, y, body.rich->TextWidth(), body.rich->TextHeight() - spacing, a.txt_singl,
               locale);
}

// Fits a sample whose extent (the body, and for the annotation down to the target) leaves
// the view less its margins: the extent is scaled into them, centred, and the points move
// with the body's corner to the origin.
bool fit_sample(cRendererSurface& rs, int32_t width, int32_t height, double extent_width, double extent_height,
                double left, double top) {
  if (left >= 0 && top >= 0 && extent_width <= width - 2 * cnFitMargin && extent_height <= height - 2 * cnFitMargin)
    return false;
  const double margin = width > 2 * cnFitMargin && height > 2 * cnFitMargin ? cnFitMargin : 0;
  rs.SetViewport(5, 0, 0, std::max(extent_width, 1.0), std::max(extent_height, 1.0), margin, margin, width - margin,
                 height - margin);
  return true;
}

// The number badge: its text, size and place, shape and number.
template <class R>
void draw_badge(cRendererSurface& rs, cFont& font, const R& a, const rBody* body, rPointD centre,
                const std::string& number, rPreviewLocale& locale, rMerge* merge) {
  const rTNumbering& n = a.numbering;
  if (!n.num_using) return;
  set_font(rs, font, n.txt_fface, n.txt_fattr, n.txt_fsize, locale);
  std::string shown = n.num_cust;
  if (n.num_auto) shown = text_to_int(number, TYPE_INT32, 0) != 0 ? number : std::string(cnNumberFallback);
  const double padding = bounded(n.txt_padng, 0, cnMaxPixels);
  std::unique_ptr<cComplexText> rich = text_block(rs, font, shown, ALIGN_LEFT, 0, locale);
  double bw = cnNoTextSide, bh = cnNoTextSide;
  if (rich) {
    bw = bounded(rich->TextWidth() + 2 * padding, 0, cnMaxExtent);
    bh = bounded(rich->TextHeight() + 2 * padding, 0, cnMaxExtent);
  }
  double bx = centre.x - bw / 2, by = centre.y - bh / 2;
  if (body) {
    const double inset = bounded(a.txt_padng, 0, cnMaxPixels) - bounded(n.txt_dilat, -cnMaxPixels, cnMaxPixels);
    if (n.num_alhor == ALIGN_LEFT)
      bx = body->left + inset - bw;
    else if (n.num_alhor == ALIGN_CENTER)
      bx = body->left + (body->width - bw) / 2;
    else
      bx = body->left + body->width - inset;
    if (n.num_alver == ALIGN_CENTER && n.num_alhor != ALIGN_CENTER)
      by = body->top + (body->height - bh) / 2;
    else if (n.num_alver == ALIGN_TOP)
      by = body->top + inset - bh;
    else
      by = body->top + body->height - inset;
  }
  if (n.num_shuse) {
    const rTShapeAttr& s = n.shape;
    const auto shape = [&] { draw_shape(rs, s, bx, by, bw, bh, false); };
    const auto style = [&] {
      set_pen(rs, s.shp_usebo, s.shp_borsz, s.shp_boclr, s.shp_bogrd);
      set_fill(rs, s.shp_bgclr, s.shp_bggrd);
    };
    shadow_with_outline(s.shadow.get(), rs, 0, shape);
    style();
    shape();
    if (merge) merge->End(s.shadow.get(), style);
    gradient_unset(s.shp_bogrd, rs);
    gradient_unset(s.shp_bggrd, rs);
    rs.ResetShadow();
  }
  if (merge) merge->End(nullptr, nullptr);
  if (!rich) return;
  preview_shadow_apply(n.text_shadow.get(), rs, 0);
  set_font(rs, font, n.txt_fface, n.txt_fattr, n.txt_fsize, locale);
  rs.RestoreFill();
  rs.RestorePen();
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetTextMode(TEXT_FLAT);
  rs.SetTextColor(n.txt_color);
  const double x = bx + padding + bounded(n.shift_x, -cnMaxPixels, cnMaxPixels);
  const double y = by + padding - bounded(n.shift_y, -cnMaxPixels, cnMaxPixels);
  if (gradient_used(n.txt_grad)) {
    if (a.txt_singl)
      n.txt_grad->SetTextFillInBox(rs, x, y, rich->TextWidth(), rich->TextHeight());
    else
      n.txt_grad->SetTextFill(rs);
  }
  rich->Render(&rs, DRAW_PLAIN, x, y, nullptr);
  gradient_unset(n.txt_grad, rs);
  rs.ResetShadow();
}


// The arrow from the pointer's start to the target, its head's tip on the target.
void draw_arrow(cRendererSurface& rs, const rTAnnotAttr& a, rPointD p, rPointD t) {
  preview_shadow_apply(a.arrow_shadow.get(), rs, 1);
  set_pen(rs, true, a.pen_width, a.pen_color, a.pen_grad);
  rPointD e = t;
  if (a.pen_frarr) {
    const rArrowHead head = arrow_head(t.x, t.y, p.x, p.y, std::clamp(a.pen_arrsz, 10, 999));
    if (head.valid) e = {head.end_x, head.end_y};
    arrow_head_marker(rs, head, true);
  }
  rs.Line(nullptr, p.x, p.y, e.x, e.y);
  gradient_unset(a.pen_grad, rs);
  rs.ResetLineEnds();
  rs.ResetShadow();
}

// The speech-bubble wedge from the pointer's start to the target, bowed by the curve.
void draw_talk(cRendererSurface& rs, const rTAnnotAttr& a, rPointD p, rPointD t, rMerge* merge) {
  const rCalloutTail tail =
      callout_tail(p.x, p.y, t.x, t.y, bounded(a.cll_lwide, 0, cnMaxPixels), bounded(a.cll_rwide, 0, cnMaxPixels),
                   bounded(a.cll_curve, -cnMaxPixels, cnMaxPixels));
  const auto wedge = [&] { draw_callout_tail(rs, tail, nullptr); };
  const auto style = [&rs, &a] {
    set_pen(rs, a.cll_bouse, a.pen_width, a.pen_color, a.pen_grad);
    set_fill(rs, a.cll_bgclr, a.cll_bggrd);
  };
  shadow_with_outline(a.arrow_shadow.get(), rs, 0, wedge);
  style();
  wedge();
  if (merge) merge->pointer_style = style;
  gradient_unset(a.pen_grad, rs);
  gradient_unset(a.cll_bggrd, rs);
  rs.ResetShadow();
}

}  // namespace

void draw_annotation_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height,
                             const rTAnnotAttr& a, uint8_t pattern, const std::string& sample,
                             const std::string& number) {
  if (!rs.IsAttached() || width <= 0 || height <= 0) return;
  rStyleRelease release{rs};
  try {
    paint_canvas_pattern(rs, width, height, pattern);
    rs.ResetStyles();
    rPointD t{10, height - 10.0}, c{width / 2.0, height / 4.0};
    rPreviewLocale locale{a.loc_lang, a.loc_cntr, a.loc_vrnt};
    set_font(rs, font, a.txt_fface, a.txt_fattr, a.txt_fsize, locale);
    rBody body;
    if (!a.txt_jnumb) {
      body = lay_out_body(rs, font, a, sample, cnAnnotationSample, locale);
      body.left = c.x - body.width / 2;
      body.top = c.y - body.height / 2;
      if (fit_sample(rs, width, height, body.width, std::max(body.height, t.y - body.top), body.left, body.top)) {
        t = {t.x - body.left, t.y - body.top};
        c = {c.x - body.left, c.y - body.top};
        body.left = body.top = 0;
      }
    }
    const rPointD p{c.x + bounded(a.cll_toshx, -cnMaxExtent, cnMaxExtent),
                    c.y + bounded(a.cll_toshy, -cnMaxExtent, cnMaxExtent)};
    rMerge merge(rs);
    const bool merging = a.cll_kind == CALLOUT_TALK && a.cll_lcomb;
    if (merging) merge.Begin();
    // Only the arrow and the speech-bubble pointers have a sample; the thought bubble and
    // the over and under pointers show the body alone.
    if (a.cll_kind == CALLOUT_ARROW)
      draw_arrow(rs, a, p, t);
    else if (a.cll_kind == CALLOUT_TALK)
      draw_talk(rs, a, p, t, merging ? &merge : nullptr);
    if (!a.txt_jnumb) {
      const auto shape = [&] { draw_shape(rs, a, body.left, body.top, body.width, body.height, true); };
      const auto style = [&] {
        set_pen(rs, a.shp_usebo, a.shp_borsz, a.shp_boclr, a.shp_bogrd);
        set_fill(rs, a.shp_bgclr | 0xFF000000u, a.shp_bggrd);
      };
      shadow_with_outline(a.shape_shadow.get(), rs, 0, shape);
      style();
      shape();
      merge.End(a.shape_shadow.get(), style);
      gradient_unset(a.shp_bogrd, rs);
      gradient_unset(a.shp_bggrd, rs);
      rs.ResetShadow();
      draw_body_text(rs, font, a, body, locale);
    }
    draw_badge(rs, font, a, a.txt_jnumb ? nullptr : &body, c, number, locale, &merge);
    merge.End(nullptr, nullptr);
  } catch (const std::exception&) {
    // What was drawn stays; the frame still closes the sample.
  }
  try {
    preview_frame_draw(rs, width, height);
  } catch (const std::exception&) {
  }
}

void draw_text_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height, const rTTextAttr& a,
                       uint8_t pattern, const std::string& sample, const std::string& number) {
  if (!rs.IsAttached() || width <= 0 || height <= 0) return;
  rStyleRelease release{rs};
  try {
    paint_canvas_pattern(rs, width, height, pattern);
    rs.ResetStyles();
    rPreviewLocale locale{a.loc_lang, a.loc_cntr, a.loc_vrnt};
    set_font(rs, font, a.txt_fface, a.txt_fattr, a.txt_fsize, locale);
    rBody body;
    if (!a.txt_jnumb) {
      body = lay_out_body(rs, font, a, sample, cnTextSample, locale);
      body.left = (width - body.width) / 2;
      body.top = (height - body.height) / 2;
      if (fit_sample(rs, width, height, body.width, body.height, body.left, body.top)) body.left = body.top = 0;
      if (a.shp_using) {
        const auto shape = [&] { draw_shape(rs, a, body.left, body.top, body.width, body.height, true); };
        shadow_with_outline(a.shape_shadow.get(), rs, 0, shape);
        set_pen(rs, a.shp_usebo, a.shp_borsz, a.shp_boclr, a.shp_bogrd);
        set_fill(rs, a.shp_bgclr, a.shp_bggrd);
        shape();
        gradient_unset(a.shp_bogrd, rs);
        gradient_unset(a.shp_bggrd, rs);
        rs.ResetShadow();
      }
      draw_body_text(rs, font, a, body, locale);
    }
    draw_badge(rs, font, a, a.txt_jnumb ? nullptr : &body, rPointD{width / 2.0, height / 2.0}, number, locale,
               nullptr);
  } catch (const std::exception&) {
  }
  try {
    preview_frame_draw(rs, width, height);
  } catch (const std::exception&) {
  }
}

bool preview_shadow_apply(const rShadowAttr* shadow, cRendererSurface& rs, uint8_t kind) {
  if (!shadow || !shadow->shd_using) return false;
  rShadowAttr held;
  held.Assign(shadow);
  held.shd_radix = bounded(held.shd_radix, 0, 99);
  held.shd_ofset = bounded(held.shd_ofset, -99, 99);
  return held.Apply(rs, kind);
}

void preview_frame_draw(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.EndRecording();
  rs.ResetShadow();
  rs.ResetWorldMatrix(true);
  rs.ResetTransformations(true);
  rs.ResetLineEnds();
  rs.ClearDashes(true);
  rs.SetPixelSnap(0.5, 0.5);
  rs.SetLineWidth(1);
  rs.NoFill();
  rs.SetLineColor(cnFrameColor);
  rs.Rectangle(nullptr, 0, 0, width - 1, height - 1);
  rs.PixelSnapOff();
}
