// The composition operations of zef_composition.h: the table of the 28 operations in the
// renderer's numbering, one pixel at a time, and the blenders that AGG's
// pixfmt_custom_blend_rgba calls per pixel with the operation number (mode - 1); the
// compositing pixel formats (tPixfmtCompose) hand SOFT_LIGHT whole runs instead.
//
//   uint8_t* pixel = row + 4 * x;  // px32BGRA, pre-multiplied
//   composition_blend_pixel(COMPOSITION_MULTIPLY, px32BGRA, pixel, 255, 128, 0, 255, 255);
//
//   agg::rendering_buffer rows(pixels, width, height, stride);
//   pixfmt_compose_bgra32 pixels_composed(rows);
//   pixels_composed.comp_op(composition_operation(COMPOSITION_SCREEN));
//   agg::renderer_base<pixfmt_compose_bgra32> base(pixels_composed);
//
// Twenty-two operations are AGG's own (its 24 listed ones less two, and the MINUS it
// leaves out of its table). Written here: CONTRAST, INVERT and INVERT_RGB, which AGG 2.6
// keeps only under "#if 0", after those formulas; and SRC_ATOP, COLOR_BURN and SOFT_LIGHT,
// whose AGG 2.6 versions give wrong colours (SRC_ATOP mixes the green channel into blue;
// COLOR_BURN turns a white pixel black under a black source instead of keeping it white;
// SOFT_LIGHT is right only over opaque pixels).
//
// An operation number of 28 or more changes nothing, as does coverage 0 (AGG's operations
// leave the pixel at coverage 0; CONTRAST is kept from moving it).
//
// Include it from .cpp files only: it brings in AGG's pixel-format headers.
#pragma once

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rendering_buffer.h>

#include <algorithm>
#include <cmath>

#include "framework/core/zef_base_cpu.h"
#include "framework/render/context/zef_composition.h"

namespace zef_compose {

using value_type = agg::int8u;
using color_type = agg::rgba8;

// One operation: a pre-multiplied colour composed into a pre-multiplied pixel.
using tOperation = void (*)(value_type* p, value_type r, value_type g, value_type b, value_type a,
                            agg::cover_type cover);

// Dca' = Sca.Da + Dca.(1 - Sa); Da' = Da.
template <class Order>
struct src_atop : agg::blender_base<color_type, Order> {
  using base = agg::blender_base<color_type, Order>;
  static AGG_INLINE void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                                   agg::cover_type cover) {
    const agg::rgba s = base::get(r, g, b, a, cover);
    agg::rgba d = base::get(p);
    const double s1a = 1 - s.a;
    d.r = s.r * d.a + d.r * s1a;
    d.g = s.g * d.a + d.g * s1a;
    d.b = s.b * d.a + d.b * s1a;
    base::set(p, d);
  }
};

// With m = Dca / Da:
//   Sca = 0 and Dca = Da: Dca' = Sa.Da + Dca.(1 - Sa)
//   Sca = 0:              Dca' = Dca.(1 - Sa)
//   otherwise:            Dca' = Sa.Da.(1 - min(1, (1 - m).Sa / Sca)) + Sca.(1 - Da) + Dca.(1 - Sa)
// Da' = Sa + Da - Sa.Da
template <class Order>
struct color_burn : agg::blender_base<color_type, Order> {
  using base = agg::blender_base<color_type, Order>;
  static AGG_INLINE double calc(double dca, double sca, double da, double sa, double sada, double d1a,
                                double s1a) {
    if (sca > 0) return sada * (1 - std::min(1.0, (1 - dca / da) * sa / sca)) + sca * d1a + dca * s1a;
    if (dca >= da) return sada + dca * s1a;
    return dca * s1a;
  }
  static AGG_INLINE void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                                   agg::cover_type cover) {
    const agg::rgba s = base::get(r, g, b, a, cover);
    if (s.a <= 0) return;
    agg::rgba d = base::get(p);
    if (d.a <= 0) {
      base::set(p, s);
      return;
    }
    const double sada = s.a * d.a, s1a = 1 - s.a, d1a = 1 - d.a;
    d.r = calc(d.r, s.r, d.a, s.a, sada, d1a, s1a);
    d.g = calc(d.g, s.g, d.a, s.a, sada, d1a, s1a);
    d.b = calc(d.b, s.b, d.a, s.a, sada, d1a, s1a);
    d.a += s.a - sada;
    base::set(p, agg::clip(d));
  }
};

// A channel's value as a fraction, v / 255 as AGG's blender_base::get works it out, and its
// reciprocal 1 / (v / 255), looked up instead of divided: the same doubles, without the
// divisions that bound the operations below (inverse[0] is never read).
struct rUnitTables {
  double unit[256];
  double inverse[256];
};
inline constexpr rUnitTables cnUnits = [] {
  rUnitTables t{};
  for (int v = 0; v < 256; ++v) {
    t.unit[v] = double(v) / int(color_type::base_mask);
    t.inverse[v] = v ? 1 / t.unit[v] : 0;
  }
  return t;
}();

// A source of SOFT_LIGHT as blender_base::get gives it, with c = Sca / Sa of each channel (the
// product with 1 / Sa) and 1 - Sa; Sa > 0.
struct rSoftLightSource {
  agg::rgba s;
  double cr, cg, cb, s1a;
};

// SOFT_LIGHT over len pixels from p on with the three channels in the lanes of one AVX2
// vector: every branch worked out and each lane's taken, with calc's operations in calc's
// order and no fused multiply-add, so the same doubles. Built on x86-64; call it only where
// the processor has AVX2 (cpu_has_avx2). A pixel under a partial cover takes the per-pixel
// path.
#if defined(__x86_64__)
template <class Order>
void soft_light_span_wide(value_type* p, unsigned len, value_type r, value_type g, value_type b, value_type a,
                          const agg::int8u* covers, agg::cover_type cover);
#endif

// The soft-light blend B of the straight colours, m = Dca / Da and c = Sca / Sa:
//   2c <= 1:           B = m - (1 - 2c).m.(1 - m)
//   2c > 1, 4m <= 1:   B = m + (2c - 1).(((16m - 12).m + 4).m - m)
//   otherwise:         B = m + (2c - 1).(sqrt(m) - m)
// Dca' = Sa.Da.B + Sca.(1 - Da) + Dca.(1 - Sa); Da' = Sa + Da - Sa.Da
// The pixel's values and reciprocals come from cnUnits, as do the source's at full coverage;
// below it the source is scaled as blender_base::get scales it, and 1 / Sa is divided. A
// run (blend_span) works out the source at full coverage once.
template <class Order>
struct soft_light : agg::blender_base<color_type, Order> {
  using base = agg::blender_base<color_type, Order>;
  static AGG_INLINE rSoftLightSource source(value_type r, value_type g, value_type b, value_type a,
                                            agg::cover_type cover) {
    const double* unit = cnUnits.unit;
    agg::rgba s(unit[r], unit[g], unit[b], unit[a]);
    double inv_sa;
    if (cover < agg::cover_full) {
      const double x = unit[cover];
      s.r *= x;
      s.g *= x;
      s.b *= x;
      s.a *= x;
      inv_sa = 1 / s.a;
    } else {
      inv_sa = cnUnits.inverse[a];
    }
    return {s, s.r * inv_sa, s.g * inv_sa, s.b * inv_sa, 1 - s.a};
  }
  // m = Dca / Da comes as the product with the reciprocal, worked out once a pixel.
  static AGG_INLINE double calc(double dca, double sca, double c, double inv_da, double sada, double d1a,
                                double s1a) {
    const double m = dca * inv_da;
    double blend;
    if (2 * c <= 1) {
      blend = m - (1 - 2 * c) * m * (1 - m);
    } else if (4 * m <= 1) {
      blend = m + (2 * c - 1) * (((16 * m - 12) * m + 4) * m - m);
    } else {
      blend = m + (2 * c - 1) * (std::sqrt(m) - m);
    }
    return sada * blend + sca * d1a + dca * s1a;
  }
  [[gnu::always_inline]] static inline void compose(value_type* p, const rSoftLightSource& source) {
    const agg::rgba& s = source.s;
    const value_type pa = p[Order::A];
    if (pa == 0) {
      base::set(p, s);
      return;
    }
    const double* unit = cnUnits.unit;
    agg::rgba d(unit[p[Order::R]], unit[p[Order::G]], unit[p[Order::B]], unit[pa]);
    const double sada = s.a * d.a, d1a = 1 - d.a, inv_da = cnUnits.inverse[pa];
    d.r = calc(d.r, s.r, source.cr, inv_da, sada, d1a, source.s1a);
    d.g = calc(d.g, s.g, source.cg, inv_da, sada, d1a, source.s1a);
    d.b = calc(d.b, s.b, source.cb, inv_da, sada, d1a, source.s1a);
    d.a += s.a - sada;
    base::set(p, agg::clip(d));
  }
  static AGG_INLINE void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                                   agg::cover_type cover) {
    if (a == 0 || cover == agg::cover_none) return;
    compose(p, source(r, g, b, a, cover));
  }
  // len pixels from p on, each under its own cover (covers) or all under one; wide takes the
  // lanes of soft_light_span_wide.
  static void blend_span(value_type* p, unsigned len, value_type r, value_type g, value_type b, value_type a,
                         const agg::int8u* covers, agg::cover_type cover, [[maybe_unused]] bool wide = cpu_has_avx2()) {
    if (a == 0) return;
#if defined(__x86_64__)
    if (wide) {
      soft_light_span_wide<Order>(p, len, r, g, b, a, covers, cover);
      return;
    }
#endif
    const rSoftLightSource full = source(r, g, b, a, agg::cover_full);
    for (unsigned i = 0; i < len; ++i, p += 4) {
      const agg::cover_type k = covers ? covers[i] : cover;
      if (k == agg::cover_full) {
        compose(p, full);
      } else {
        blend_pix(p, r, g, b, a, k);
      }
    }
  }
};

// The source scaled by a coverage below full, as the integer operations below take it.
AGG_INLINE int cover_scaled(int value, agg::cover_type cover) { return (value * cover + 255) >> 8; }

// Pushes each colour channel away from or towards half the pixel's alpha, by how far the
// source lies above or below half its own alpha: Dca' = (Dca - Da/2).(2.(Sca - Sa/2) + 1)
// + Da/2, kept within 0..Da. Da' = Da.
template <class Order>
struct contrast {
  static AGG_INLINE int channel(int dc, int d2a, int sc, int s2a, int da) {
    const int value = (((dc - d2a) * ((sc - s2a) * 2 + 255)) >> 8) + d2a;
    return std::clamp(value, 0, da);
  }
  static AGG_INLINE void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                                   agg::cover_type cover) {
    if (cover == agg::cover_none) return;  // the formula would still move the pixel a little
    int sr = r, sg = g, sb = b, sa = a;
    if (cover < agg::cover_full) {
      sr = cover_scaled(sr, cover);
      sg = cover_scaled(sg, cover);
      sb = cover_scaled(sb, cover);
      sa = cover_scaled(sa, cover);
    }
    const int da = p[Order::A];
    const int d2a = da >> 1;
    const int s2a = sa >> 1;
    p[Order::R] = value_type(channel(p[Order::R], d2a, sr, s2a, da));
    p[Order::G] = value_type(channel(p[Order::G], d2a, sg, s2a, da));
    p[Order::B] = value_type(channel(p[Order::B], d2a, sb, s2a, da));
  }
};

// Dca' = (Da - Dca).w + Dca.(1 - Sa), with the weight w = Sa (INVERT) or Sca (INVERT_RGB);
// Da' = Sa + Da - Sa.Da.
template <class Order, bool PerChannel>
struct invert_by {
  static AGG_INLINE value_type channel(int dc, int da, int weight, int s1a) {
    const int value = (((da - dc) * weight + 255) >> 8) + ((dc * s1a + 255) >> 8);
    return value_type(std::clamp(value, 0, 255));
  }
  static AGG_INLINE void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                                   agg::cover_type cover) {
    int sr = r, sg = g, sb = b, sa = a;
    if (PerChannel) {
      if (cover < agg::cover_full) {
        sr = cover_scaled(sr, cover);
        sg = cover_scaled(sg, cover);
        sb = cover_scaled(sb, cover);
        sa = cover_scaled(sa, cover);
      }
    } else {
      sa = cover_scaled(sa, cover);
      sr = sg = sb = sa;
    }
    if (sa == 0) return;
    const int da = p[Order::A];
    const int s1a = 255 - sa;
    p[Order::R] = channel(p[Order::R], da, sr, s1a);
    p[Order::G] = channel(p[Order::G], da, sg, s1a);
    p[Order::B] = channel(p[Order::B], da, sb, s1a);
    p[Order::A] = value_type(sa + da - ((sa * da + 255) >> 8));
  }
};

// The 28 operations in the renderer's numbering (mode n is entry n - 1), and after them
// one that changes nothing, which every other operation number selects.
template <class Order>
struct operations {
  static AGG_INLINE tOperation of(unsigned op) { return table[op < cnCompositionOperations ? op : cnCompositionOperations]; }

  static constexpr tOperation table[cnCompositionOperations + 1] = {
      agg::comp_op_rgba_clear<color_type, Order>::blend_pix,        // CLEAR
      agg::comp_op_rgba_src<color_type, Order>::blend_pix,          // SRC
      agg::comp_op_rgba_dst<color_type, Order>::blend_pix,          // DST
      agg::comp_op_rgba_src_over<color_type, Order>::blend_pix,     // SRC_OVER
      agg::comp_op_rgba_dst_over<color_type, Order>::blend_pix,     // DST_OVER
      agg::comp_op_rgba_src_in<color_type, Order>::blend_pix,       // SRC_IN
      agg::comp_op_rgba_dst_in<color_type, Order>::blend_pix,       // DST_IN
      agg::comp_op_rgba_src_out<color_type, Order>::blend_pix,      // SRC_OUT
      agg::comp_op_rgba_dst_out<color_type, Order>::blend_pix,      // DST_OUT
      src_atop<Order>::blend_pix,                                   // SRC_ATOP
      agg::comp_op_rgba_dst_atop<color_type, Order>::blend_pix,     // DST_ATOP
      agg::comp_op_rgba_xor<color_type, Order>::blend_pix,          // XOR
      agg::comp_op_rgba_plus<color_type, Order>::blend_pix,         // PLUS
      agg::comp_op_rgba_minus<color_type, Order>::blend_pix,        // MINUS
      agg::comp_op_rgba_multiply<color_type, Order>::blend_pix,     // MULTIPLY
      agg::comp_op_rgba_screen<color_type, Order>::blend_pix,       // SCREEN
      agg::comp_op_rgba_overlay<color_type, Order>::blend_pix,      // OVERLAY
      agg::comp_op_rgba_darken<color_type, Order>::blend_pix,       // DARKEN
      agg::comp_op_rgba_lighten<color_type, Order>::blend_pix,      // LIGHTEN
      agg::comp_op_rgba_color_dodge<color_type, Order>::blend_pix,  // COLOR_DODGE
      color_burn<Order>::blend_pix,                                 // COLOR_BURN
      agg::comp_op_rgba_hard_light<color_type, Order>::blend_pix,   // HARD_LIGHT
      soft_light<Order>::blend_pix,                                 // SOFT_LIGHT
      agg::comp_op_rgba_difference<color_type, Order>::blend_pix,   // DIFFERENCE
      agg::comp_op_rgba_exclusion<color_type, Order>::blend_pix,    // EXCLUSION
      contrast<Order>::blend_pix,                                   // CONTRAST
      invert_by<Order, false>::blend_pix,                           // INVERT
      invert_by<Order, true>::blend_pix,                            // INVERT_RGB
      agg::comp_op_rgba_dst<color_type, Order>::blend_pix,          // any other: nothing
  };
};

}  // namespace zef_compose

// The blender of pixfmt_custom_blend_rgba: takes a straight colour, pre-multiplies it and
// composes it with operation op (mode - 1), as AGG's comp_op_adaptor_rgba does with AGG's
// own table.
template <class Order>
struct rCompositionBlender {
  using color_type = agg::rgba8;
  using order_type = Order;
  using value_type = color_type::value_type;
  using calc_type = color_type::calc_type;
  using long_type = color_type::long_type;

  static AGG_INLINE void blend_pix(unsigned op, value_type* p, value_type r, value_type g, value_type b,
                                   value_type a, agg::cover_type cover) {
    zef_compose::operations<Order>::of(op)(p, color_type::multiply(r, a), color_type::multiply(g, a),
                                           color_type::multiply(b, a), a, cover);
  }
};

// The same, with the colour first multiplied by the pixel's own alpha (AGG's
// comp_op_adaptor_clip_to_dst_rgba): nothing is added where the pixel is transparent. The
// image tint of the bitmap pipeline composes this way.
template <class Order>
struct rCompositionBlenderClipToDst {
  using color_type = agg::rgba8;
  using order_type = Order;
  using value_type = color_type::value_type;
  using calc_type = color_type::calc_type;
  using long_type = color_type::long_type;

  static AGG_INLINE void blend_pix(unsigned op, value_type* p, value_type r, value_type g, value_type b,
                                   value_type a, agg::cover_type cover) {
    r = color_type::multiply(r, a);
    g = color_type::multiply(g, a);
    b = color_type::multiply(b, a);
    const value_type da = p[Order::A];
    zef_compose::operations<Order>::of(op)(p, color_type::multiply(r, da), color_type::multiply(g, da),
                                           color_type::multiply(b, da), color_type::multiply(a, da), cover);
  }
};

// AGG's compositing pixel format over rCompositionBlender. Runs and spans of one colour under
// SOFT_LIGHT are composed in one call, the source worked out once for them (the same bytes
// as a call a pixel); every other operation and call is AGG's, a call a pixel.
template <class Order>
class tPixfmtCompose : public agg::pixfmt_custom_blend_rgba<rCompositionBlender<Order>, agg::rendering_buffer> {
  using tBase = agg::pixfmt_custom_blend_rgba<rCompositionBlender<Order>, agg::rendering_buffer>;

public:
  using typename tBase::color_type;
  using tBase::tBase;

  void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) {
    if (SoftLight()) {
      SoftLightSpan(this->pix_ptr(x, y), len, c, nullptr, cover);
    } else {
      tBase::blend_hline(x, y, len, c, cover);
    }
  }
  void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) {
    if (SoftLight()) {
      SoftLightSpan(this->pix_ptr(x, y), len, c, covers, agg::cover_full);
    } else {
      tBase::blend_solid_hspan(x, y, len, c, covers);
    }
  }

private:
  bool SoftLight() const { return this->comp_op() == composition_operation(COMPOSITION_SOFT_LIGHT); }
  // The colour pre-multiplied as rCompositionBlender does it. Static, with the colour by
  // value: neither the format nor the caller's colour escapes to it, so the other
  // operations' loops keep both in registers across their calls a pixel.
  static void SoftLightSpan(agg::int8u* p, unsigned len, color_type c, const agg::int8u* covers, agg::int8u cover) {
    zef_compose::soft_light<Order>::blend_span(p, len, color_type::multiply(c.r, c.a), color_type::multiply(c.g, c.a),
                                               color_type::multiply(c.b, c.a), c.a, covers, cover);
  }
};

// The compositing pixel formats of the four 32-bit layouts.
using pixfmt_compose_rgba32 = tPixfmtCompose<agg::order_rgba>;
using pixfmt_compose_bgra32 = tPixfmtCompose<agg::order_bgra>;
using pixfmt_compose_argb32 = tPixfmtCompose<agg::order_argb>;
using pixfmt_compose_abgr32 = tPixfmtCompose<agg::order_abgr>;

// Composes the straight colour r, g, b, a with the coverage into one pre-multiplied pixel
// of a 32-bit format (px32RGBA, px32BGRA, px32ARGB or px32ABGR, which place the channels).
// Nothing happens for a mode outside 1..28, another format, a null pixel or coverage 0.
void composition_blend_pixel(uint8_t mode, uint8_t format, uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a, uint8_t cover);
