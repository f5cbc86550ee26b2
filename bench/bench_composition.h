// The 50 objects of the composition benchmarks, 10 of each kind, as the framework keeps
// them (rCapEntry) and as Cairo and Pango draw the same picture: the shared fixture of the
// object drawing and the whole canvas pass, so that both measure one picture.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

namespace zef_bench_composition {

// Builds the same objects twice, as framework entries by fill_entry and as Cairo calls by
// cairo_draw_kind. Both sides take positions from place and pixels from picture, and repeat the
// sizes and end points as literals, so a change to one side's geometry has to be made on the other
// as well. The Cairo side keeps its surfaces and text layouts in rCairoObjects, which must be
// built before the first draw and outlive the last one.
constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
constexpr double cnFrameMs = 16;
// The label "all 50" is this count times the five kinds, so the two change together.
constexpr int cnPerKind = 10;
// fill_entry repeats this size as the literals 300 and 180 in dims_dx and dims_dy.
constexpr int32_t cnPictureWidth = 300, cnPictureHeight = 180;
constexpr int32_t cnSampleWidth = 600, cnSampleHeight = 340;
const char* const cnFace = "DejaVu Sans";
constexpr int32_t cnTextSize = 16;

// Kinds of the per-kind runs: 0 all of them.
enum eBenchKind { KIND_ALL = 0, KIND_IMAGE, KIND_SHAPE, KIND_LINE, KIND_CALLOUT, KIND_TEXT, KIND_COUNT };
// Indexed by eBenchKind, so the order must follow the enum; a name left out at the end would be a
// null pointer.
const char* const cnKindNames[KIND_COUNT] = {"all 50", "images", "shapes", "lines", "callouts", "text boxes"};

using tBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// The shapes in turn.
const uint8_t cnShapeKinds[3] = {SHAPE_KIND_RECTANGLE, SHAPE_KIND_ELLIPSE, SHAPE_KIND_STAR};

// A screen-like picture: bands of colour, opaque.
inline tBitmap picture(int32_t width, int32_t height, int seed, bool premultiplied_margin) {
  // The margin adds 2 pixels on each side, so a 300 x 180 picture becomes a 304 x 184 bitmap. The
  // margin is painted with the same opaque pattern.
  const int32_t m = premultiplied_margin ? 2 : 0;
  tBitmap bitmap(new cBitmap(width + 2 * m, height + 2 * m, bmf_32BGRA));
  bitmap->Allocate(0, 0);
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y));
    // Red climbs with x, green steps every 8 rows and blue depends on the seed alone, each wrapped
    // to a byte. Seed 1 at x = 10, y = 16 gives red 70, green 40, blue 25, that is 0xFF462819.
    for (int32_t x = 0; x < bitmap->Width(); ++x)
      row[x] = 0xFF000000u | uint32_t((x * 3 + seed * 40) & 255) << 16 | uint32_t((y / 8 * 20) & 255) << 8 |
               uint32_t(seed * 25 & 255);
  }
  return bitmap;
}

// Where object i of a kind goes: a grid of 10 columns, one row band per kind.
inline void place(int kind, int i, double& x, double& y) {
  // Objects 0 to 4 stand 380 apart; 5 to 9 take the same columns again, moved by (40, 20), so they
  // partly cover the first five. Kind 2, object 7 lands at x = 20 + 760 + 40 = 820, y = 20 + 210 +
  // 20 = 250. The kind must be at least 1, as KIND_ALL would give a y above the canvas.
  x = 20 + (i % 5) * 380 + (i / 5) * 40;
  y = 20 + (kind - 1) * 210 + (i / 5) * 20;
}

// Selects the face and size again on each call, so one font object can serve a whole run of texts.
inline std::unique_ptr<cComplexText> layout_text(cRendererSurface& rs, cFont& font, const std::string& text) {
  font.Select(cnFace, 0, cnTextSize);
  font.AddScriptFace("Xxxx", cnFace);
  rs.SetFont(&font);
  auto rich = std::make_unique<cComplexText>();
  // The steps build on each other, text, then format, then layout, and the chain stops at the
  // first that fails. A failure ends the program, so that no benchmark times an entry without its
  // text.
  if (!rich->OpenText(text) || !rich->Format(&rs, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false) || !rich->Layout(0))
    std::abort();
  return rich;
}

// Object i of a kind, as the canvas keeps it.
inline void fill_entry(rCapEntry& e, int kind, int i, cRendererSurface& rs, cFont& font, bool shadows) {
  // The surface and font are used just by the two kinds with text. A kind without a case, such as
  // KIND_ALL, gets its position and nothing else.
  double x, y;
  place(kind, i, x, y);
  e.offs_x = x, e.offs_y = y;
  // Stays null when shadows are off, and is moved into the record of the one case that runs.
  std::unique_ptr<rShadowAttr> shadow;
  if (shadows) {
    shadow = rShadowAttr::Create();
    shadow->shd_using = true;
  }
  switch (kind) {
    case KIND_IMAGE:
      e.kind = CAP_IMAGE;
      e.dims_dx = 300, e.dims_dy = 180;
      e.img_display = picture(cnPictureWidth, cnPictureHeight, i, true);
      e.shadow = std::move(shadow);
      break;
    case KIND_SHAPE:
      e.kind = CAP_SHAPE;
      e.dims_dx = 300, e.dims_dy = 160;
      e.tool_shape = rTShapeAttr::Create();
      e.tool_shape->shp_kind = cnShapeKinds[i % 3];
      e.tool_shape->shp_usebo = true;
      e.tool_shape->shadow = std::move(shadow);
      break;
    case KIND_LINE:
      e.kind = CAP_LINE;
      e.lnfr_x = x, e.lnfr_y = y + 20;
      e.lnto_x = x + 320, e.lnto_y = y + 160;
      e.tool_line = rTLineAttr::Create();
      e.tool_line->pen_width = 3;
      e.tool_line->pen_toarr = true;
      e.tool_line->shadow = std::move(shadow);
      break;
    case KIND_CALLOUT: {
      e.kind = CAP_ANNOT;
      e.dims_dx = 200, e.dims_dy = 50;
      // The line's "to" end is the middle of the box's bottom edge, 100 of 200 across and 50 down;
      // the "from" end is the free tip, below and to the right.
      e.lnto_x = x + 100, e.lnto_y = y + 50;
      e.lnfr_x = x + 300, e.lnfr_y = y + 170;
      e.tool_annot = rTAnnotAttr::Create();
      rTAnnotAttr& a = *e.tool_annot;
      a.txt_fface = cnFace;
      a.txt_fsize = cnTextSize;
      a.shape_shadow = std::move(shadow);
      e.text_layout = layout_text(rs, font, "Callout " + std::to_string(i + 1));
      break;
    }
    case KIND_TEXT: {
      e.kind = CAP_TEXT;
      e.dims_dx = 220, e.dims_dy = 50;
      e.tool_text = rTTextAttr::Create();
      rTTextAttr& a = *e.tool_text;
      a.txt_fface = cnFace;
      a.txt_fsize = cnTextSize;
      a.shape_shadow = std::move(shadow);
      e.text_layout = layout_text(rs, font, "Text box number " + std::to_string(i + 1));
      break;
    }
  }
}

// ---- Cairo's side: the same geometry, colours and text ----

inline void cairo_argb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                        (argb >> 24) / 255.0);
}

inline void cairo_fill_stroke(cairo_t* cr, uint32_t fill, uint32_t pen, double width) {
  // The fill keeps the path for the stroke, which then clears it. The stroke comes second because
  // its inner half lies over the fill.
  cairo_argb(cr, fill);
  cairo_fill_preserve(cr);
  cairo_argb(cr, pen);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

inline void cairo_rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, a current point left by earlier drawing would be joined to the first
  // arc. The arcs run from the top right corner round to the top left; Cairo joins them with
  // straight edges and the close adds the top one.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The same picture on an image surface (opaque, so pre-multiplied alike).
inline cairo_surface_t* cairo_picture(int32_t width, int32_t height, int seed) {
  tBitmap p = picture(width, height, seed, false);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo requires a flush before its pixels are written directly and a dirty mark afterwards.
  // Rows are copied singly because the surface's stride is Cairo's choice.
  cairo_surface_flush(s);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s), p->ScanLine(y),
                size_t(width) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// A line from (fx, fy) to (tx, ty) with heads of size factor s at the chosen ends, as the
// arrow-head rule makes them: the line shortened by 6 s, a notched head 8 s long.
inline void cairo_arrow_line(cairo_t* cr, double fx, double fy, double tx, double ty, double s, bool at_from, bool at_to,
                      double width, uint32_t color) {
  // The ends must differ, because the length divides the direction.
  const double len = std::hypot(tx - fx, ty - fy), ux = (tx - fx) / len, uy = (ty - fy) / len;
  const auto head = [&](double ex, double ey, double bx, double by) {
    // (bx, by) points back along the line.
    const double ax = -by, ay = bx;
    // Pairs of (sideways, back along the line) in units of s, measured from the notch 6 s behind
    // the end. With s = 3 the tip falls on the end itself, the notch 18 pixels back, and the barbs
    // 24 back and 9 to either side.
    const double pts[4][2] = {{0, -6}, {-3, 2}, {0, 0}, {3, 2}};
    const double ox = ex + 6 * s * bx, oy = ey + 6 * s * by;
    for (int i = 0; i < 4; ++i) {
      const double px = ox + pts[i][0] * s * ax + pts[i][1] * s * bx, py = oy + pts[i][0] * s * ay + pts[i][1] * s * by;
      if (i == 0)
        cairo_move_to(cr, px, py);
      else
        cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
  };
  // The stroke stops at the notch, so its square end does not show beyond the tip.
  const double sfx = at_from ? fx + 6 * s * ux : fx, sfy = at_from ? fy + 6 * s * uy : fy;
  const double stx = at_to ? tx - 6 * s * ux : tx, sty = at_to ? ty - 6 * s * uy : ty;
  cairo_argb(cr, color);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, stx, sty);
  cairo_line_to(cr, sfx, sfy);
  cairo_stroke(cr);
  // The stroke has emptied the path, so the heads are filled together in one call. The second gets
  // the reversed direction, since head expects one pointing back along the line.
  if (at_from) head(fx, fy, ux, uy);
  if (at_to) head(tx, ty, -ux, -uy);
  cairo_fill(cr);
}

// Owns one reference to each surface and layout and drops it in the destructor, so pass it by
// reference: a copy would release them twice.
struct rCairoObjects {
  std::vector<cairo_surface_t*> pictures;
  std::vector<PangoLayout*> callout_texts, box_texts;

  explicit rCairoObjects(PangoContext* context) {
    for (int i = 0; i < cnPerKind; ++i) {
      pictures.push_back(cairo_picture(cnPictureWidth, cnPictureHeight, i));
      for (auto* list : {&callout_texts, &box_texts}) {
        PangoLayout* layout = pango_layout_new(context);
        const std::string text = (list == &callout_texts ? "Callout " : "Text box number ") + std::to_string(i + 1);
        pango_layout_set_text(layout, text.c_str(), -1);
        // The extents are not wanted; asking makes Pango lay the text out now instead of during
        // the first draw.
        pango_layout_get_pixel_extents(layout, nullptr, nullptr);
        list->push_back(layout);
      }
    }
  }
  ~rCairoObjects() {
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
    for (PangoLayout* l : callout_texts) g_object_unref(l);
    for (PangoLayout* l : box_texts) g_object_unref(l);
  }
};

// KIND_ALL matches no case and draws nothing, so the whole picture takes a call for each kind.
inline void cairo_draw_kind(cairo_t* cr, const rCairoObjects& o, int kind) {
  for (int i = 0; i < cnPerKind; ++i) {
    double x, y;
    place(kind, i, x, y);
    switch (kind) {
      case KIND_IMAGE:
        cairo_set_source_surface(cr, o.pictures[size_t(i)], x, y);
        cairo_paint(cr);
        break;
      case KIND_SHAPE: {
        // Colours and border width come from the record's own defaults, so the peer follows when
        // those change.
        const rTShapeAttr defaults;
        const int shape = i % 3;
        if (shape == 0) {
          cairo_rectangle(cr, x, y, 300, 160);
        } else if (shape == 1) {
          // A unit circle is stretched to radii 150 and 80. The scale is undone before the stroke,
          // or the border would be stretched too.
          cairo_save(cr);
          cairo_translate(cr, x + 150, y + 80);
          cairo_scale(cr, 150, 80);
          cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
          cairo_restore(cr);
        } else {
          for (int v = 0; v < 10; ++v) {
            // Odd corners are the points, even ones the inner corners, 36 degrees apart. Corner 7
            // is at 18 + 252 = 270 degrees, straight up, at (x + 150, y - 70).
            const double r = v % 2 ? 150 : 60, a = (18 + v * 36) * M_PI / 180;
            if (v == 0)
              cairo_move_to(cr, x + 150 + r * std::cos(a), y + 80 + r * std::sin(a));
            else
              cairo_line_to(cr, x + 150 + r * std::cos(a), y + 80 + r * std::sin(a));
          }
          cairo_close_path(cr);
        }
        cairo_fill_stroke(cr, defaults.shp_bgclr, defaults.shp_boclr, defaults.shp_borsz);
        break;
      }
      case KIND_LINE:
        cairo_arrow_line(cr, x, y + 20, x + 320, y + 160, 3, true, true, 3, 0xFFFF0000u);
        break;
      case KIND_CALLOUT:
        // Drawn before the box, so that the box's border covers the end of the tail.
        cairo_arrow_line(cr, x + 300, y + 170, x + 100, y + 50, 3, true, false, 2, 0xFFFF0000u);
        cairo_rounded(cr, x, y, 200, 50, 10);
        cairo_fill_stroke(cr, 0xFFFFFFFFu, 0xFFFF0000u, 2);
        // The stroke left the pen colour as the source, so black is set again for the text.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 10, y + 10);
        pango_cairo_show_layout(cr, o.callout_texts[i]);
        break;
      case KIND_TEXT:
        cairo_rectangle(cr, x, y, 220, 50);
        cairo_fill_stroke(cr, 0xFFFFFFFFu, 0xFFFF0000u, 2);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 10, y + 10);
        pango_cairo_show_layout(cr, o.box_texts[i]);
        break;
    }
  }
}

}  // namespace zef_bench_composition
