/*
 * Composes a straight colour into 32-bit pre-multiplied pixels. One entry point turns a mode and a
 * format into a call of the matching blender for a single pixel. On x86-64 there is also a
 * soft-light run, reached through soft_light::blend_span, that works out a pixel's three colour
 * channels together. Both routes must give the same bytes, so the run follows the order of the
 * scalar arithmetic and hands the pixels it does not cover back to the scalar blend_pix.
 */
#include "framework/render/context/zef_composition_agg.h"

#include "framework/raster/zef_bitmaps.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void composition_blend_pixel(uint8_t mode, uint8_t format, uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a, uint8_t cover) {
  if (!pixel) return;
  // Mode 15 (MULTIPLY) becomes operation 14, its index in the table; mode 0 or 29 becomes 28, the
  // last entry, which leaves the pixel alone.
  const unsigned op = composition_operation(mode);
  switch (format) {
    // The byte order is a template argument, so each format has its own table of operations with
    // the channel positions fixed at compile time.
    case px32RGBA: rCompositionBlender<agg::order_rgba>::blend_pix(op, pixel, r, g, b, a, cover); break;
    case px32BGRA: rCompositionBlender<agg::order_bgra>::blend_pix(op, pixel, r, g, b, a, cover); break;
    case px32ARGB: rCompositionBlender<agg::order_argb>::blend_pix(op, pixel, r, g, b, a, cover); break;
    case px32ABGR: rCompositionBlender<agg::order_abgr>::blend_pix(op, pixel, r, g, b, a, cover); break;
    default: break;
  }
}

#if defined(__x86_64__)
namespace zef_compose {
namespace {

// The lanes hold R, G and B; the fourth is 0 and unused. Built for AVX2 without FMA, so no
// product and sum can be fused into one rounding. (GCC takes a target only on a function's
// first declaration: hence this one behind the header's.)
template <class Order>
__attribute__((target("avx2"))) void soft_light_lanes(value_type* p, unsigned len, value_type r, value_type g,
                                                      value_type b, value_type a, const agg::int8u* covers,
                                                      agg::cover_type cover) {
  using tSoftLight = soft_light<Order>;
  // Needs a above 0, since the source's channels are divided by it; blend_span returns earlier for
  // a = 0.
  const rSoftLightSource full = tSoftLight::source(r, g, b, a, agg::cover_full);
  const double* unit = cnUnits.unit;
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), two = _mm256_set1_pd(2),
                four = _mm256_set1_pd(4), twelve = _mm256_set1_pd(12), sixteen = _mm256_set1_pd(16);
  // setr puts its first argument in the lowest lane, so red is lane 0, the order the final
  // extraction relies on.
  const __m256d s = _mm256_setr_pd(full.s.r, full.s.g, full.s.b, 0);
  const __m256d c = _mm256_setr_pd(full.cr, full.cg, full.cb, 0);
  const __m256d s1a = _mm256_set1_pd(full.s1a);
  // 2c <= 1 is the source's alone: the first branch's lanes are known for the run.
  const __m256d darken = _mm256_cmp_pd(_mm256_mul_pd(two, c), one, _CMP_LE_OQ);
  const __m256d darken_by = _mm256_sub_pd(one, _mm256_mul_pd(two, c));   // 1 - 2c
  const __m256d lighten_by = _mm256_sub_pd(_mm256_mul_pd(two, c), one);  // 2c - 1
  for (unsigned i = 0; i < len; ++i, p += 4) {
    const agg::cover_type k = covers ? covers[i] : cover;
    const value_type pa = p[Order::A];
    // A partial cover would need a source scaled for this pixel, and a transparent pixel has no m
    // = Dca / Da. The scalar path handles both, and leaves the pixel as it is at cover 0.
    if (k != agg::cover_full || pa == 0) {
      tSoftLight::blend_pix(p, r, g, b, a, k);
      continue;
    }
    const double da = unit[pa], sada = full.s.a * da;
    const __m256d d = _mm256_setr_pd(unit[p[Order::R]], unit[p[Order::G]], unit[p[Order::B]], 0);
    const __m256d m = _mm256_mul_pd(d, _mm256_set1_pd(cnUnits.inverse[pa]));
    // m - (1 - 2c).m.(1 - m)
    const __m256d darkened = _mm256_sub_pd(m, _mm256_mul_pd(_mm256_mul_pd(darken_by, m), _mm256_sub_pd(one, m)));
    // m + (2c - 1).(((16m - 12).m + 4).m - m)
    __m256d curve = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(sixteen, m), twelve), m);
    curve = _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(curve, four), m), m);
    const __m256d low = _mm256_cmp_pd(_mm256_mul_pd(four, m), one, _CMP_LE_OQ);
    __m256d lightened = _mm256_add_pd(m, _mm256_mul_pd(lighten_by, curve));
    // m + (2c - 1).(sqrt(m) - m), only where a lane takes it.
    if (_mm256_movemask_pd(_mm256_or_pd(darken, low)) != 0xf) {
      // The fourth lane is 0 and so counts as both darken and low; it never causes the square root
      // by itself.
      const __m256d root = _mm256_add_pd(m, _mm256_mul_pd(lighten_by, _mm256_sub_pd(_mm256_sqrt_pd(m), m)));
      lightened = _mm256_blendv_pd(root, lightened, low);
    }
    // With an opaque source channel of 255, an opaque pixel channel of 64 has 4m just above 1,
    // takes sqrt(m) = 0.501 and is stored as 128; 63 takes the polynomial, 0.497, and is stored as
    // 127.
    const __m256d blend = _mm256_blendv_pd(lightened, darkened, darken);
    // Sa.Da.B + Sca.(1 - Da) + Dca.(1 - Sa), then agg::clip: alpha into 0..1, each channel
    // into 0..alpha.
    __m256d out = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(sada), blend),
                                              _mm256_mul_pd(s, _mm256_set1_pd(1 - da))),
                                _mm256_mul_pd(d, s1a));
    // Grouped like the scalar d.a += s.a - sada, because another grouping could round differently.
    const double alpha = std::clamp(da + (full.s.a - sada), 0.0, 1.0);
    out = _mm256_max_pd(_mm256_min_pd(out, _mm256_set1_pd(alpha)), zero);
    // color_type::from_double: uround(v * 255), truncating v * 255 + 0.5.
    const __m128i bytes = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(out, _mm256_set1_pd(double(color_type::base_mask))), _mm256_set1_pd(0.5)));
    // The clamping above keeps these values within 0..255, so the narrowing loses nothing.
    p[Order::R] = value_type(_mm_cvtsi128_si32(bytes));
    p[Order::G] = value_type(_mm_extract_epi32(bytes, 1));
    p[Order::B] = value_type(_mm_extract_epi32(bytes, 2));
    p[Order::A] = color_type::from_double(alpha);
  }
}

}  // namespace

template <class Order>
void soft_light_span_wide(value_type* p, unsigned len, value_type r, value_type g, value_type b, value_type a,
                          const agg::int8u* covers, agg::cover_type cover) {
  soft_light_lanes<Order>(p, len, r, g, b, a, covers, cover);
}

// The template's body is visible only here, so callers elsewhere link to these four
// instantiations; another channel order needs its own line.
template void soft_light_span_wide<agg::order_rgba>(value_type*, unsigned, value_type, value_type, value_type,
                                                    value_type, const agg::int8u*, agg::cover_type);
template void soft_light_span_wide<agg::order_bgra>(value_type*, unsigned, value_type, value_type, value_type,
                                                    value_type, const agg::int8u*, agg::cover_type);
template void soft_light_span_wide<agg::order_argb>(value_type*, unsigned, value_type, value_type, value_type,
                                                    value_type, const agg::int8u*, agg::cover_type);
template void soft_light_span_wide<agg::order_abgr>(value_type*, unsigned, value_type, value_type, value_type,
                                                    value_type, const agg::int8u*, agg::cover_type);

}  // namespace zef_compose
#endif
