#include "framework/render/context/zef_surface.h"

#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "framework/core/zef_base_cpu.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition_agg.h"
#include "framework/render/context/zef_pixel_access.h"

namespace {

// Straight (not pre-multiplied) 32-bit blending of a solid colour, as AGG's blender_rgba
// does it, several pixels at once. Each channel p moves towards q by a as AGG's lerp does,
// p + (q - p) a / 255 with its rounding, written as (x + (x >> 8)) >> 8 with x = p (255 - a)
// + q a + 128, which gives the same value for every p, q and a and stays within 16 bits;
// alpha moves towards 255 the same way, which is AGG's prelerp(p, a, a). The colour q holds
// the pixels' bytes in its bits 0-7, 8-15, 16-23 and 24-31, in their order; passed in a
// register, not as four bytes in memory, which a vector load cannot take straight from the
// four byte stores that wrote them (and waits for them to reach the cache).
inline uint8_t blend_channel(unsigned p, unsigned q, unsigned a) {
  const unsigned x = p * (255 - a) + q * a + 128;
  return uint8_t((x + (x >> 8)) >> 8);
}

// AGG's multiply of two 8-bit values (a colour's alpha by a coverage).
inline unsigned multiply_cover(unsigned a, unsigned b) {
  const unsigned t = a * b + 128;
  return ((t >> 8) + t) >> 8;
}

#if defined(__SSE2__)
// (x + (x >> 8)) >> 8 in each 16-bit lane, the division by 255 of blend_channel and
// multiply_cover, as the high half of x times 257: x + (x >> 8) is the whole part of x + x /
// 256, and adding the fraction below 1 to a whole numerator does not change its quotient by
// 256, so both are x 257 / 65,536 rounded down. One multiply instead of two shifts and an add.
inline __m128i divide_255(__m128i x) { return _mm_mulhi_epu16(x, _mm_set1_epi16(257)); }
__attribute__((target("avx2"))) inline __m256i divide_255(__m256i x) {
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}

// Two pixels in each half of pixels (16-bit lanes) blended towards the colour qv (its four
// lanes twice) by their alphas a, spread over each pixel's lanes.
__attribute__((target("avx2"))) inline __m256i blend_pairs(__m256i pixels, __m256i a, __m256i qv) {
  return divide_255(_mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(pixels, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                       _mm256_mullo_epi16(qv, a)),
      _mm256_set1_epi16(128)));
}

// The eight pixels v blended as blend_straight blends them under their eight covers: each
// alpha AGG's multiply of alpha by its cover (an opaque colour takes the covers as they are),
// then spread over the channels; the unpacks work within each half, which holds pixels 0, 1,
// 4, 5 (low) and 2, 3, 6, 7 (high).
__attribute__((target("avx2"))) inline __m256i blend_eight_covers(__m256i v, int64_t eight, __m256i qv,
                                                                  unsigned alpha) {
  const __m128i cv = _mm_unpacklo_epi8(_mm_cvtsi64_si128(eight), _mm_setzero_si128());
  const __m128i a = alpha == agg::cover_full
                        ? cv
                        : divide_255(_mm_add_epi16(_mm_mullo_epi16(cv, _mm_set1_epi16(int16_t(alpha))),
                                                   _mm_set1_epi16(128)));
  const __m128i first = _mm_unpacklo_epi16(a, a), last = _mm_unpackhi_epi16(a, a);
  const __m256i low = _mm256_setr_m128i(_mm_unpacklo_epi32(first, first), _mm_unpacklo_epi32(last, last));
  const __m256i high = _mm256_setr_m128i(_mm_unpackhi_epi32(first, first), _mm_unpackhi_epi32(last, last));
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(blend_pairs(_mm256_unpacklo_epi8(v, zero), low, qv),
                             blend_pairs(_mm256_unpackhi_epi8(v, zero), high, qv));
}

// The blend below eight pixels a step with AVX2; answers how many pixels it blended (a
// multiple of eight).
__attribute__((target("avx2"))) unsigned blend_straight_wide(uint8_t* p, unsigned len, uint32_t q,
                                                             unsigned alpha, const uint8_t* covers) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c128 = _mm256_set1_epi16(128);
  const __m256i qv = _mm256_broadcastq_epi64(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(q)), _mm_setzero_si128()));
  unsigned i = 0;
  // p (255 - a) + (q a + 128): under one alpha the second part is the same for every pixel.
  const __m256i keep = _mm256_set1_epi16(int16_t(255 - alpha));
  const __m256i add = _mm256_add_epi16(_mm256_mullo_epi16(qv, _mm256_set1_epi16(int16_t(alpha))), c128);
  const auto blend_run = [keep, add](__m256i pixels) __attribute__((target("avx2"))) {
    return divide_255(_mm256_add_epi16(_mm256_mullo_epi16(pixels, keep), add));
  };
  const auto blend_eight = [zero, blend_run](uint8_t* at) __attribute__((target("avx2"))) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_packus_epi16(blend_run(_mm256_unpacklo_epi8(v, zero)),
                                                                            blend_run(_mm256_unpackhi_epi8(v, zero))));
  };
  if (!covers) {
    for (; i + 8 <= len; i += 8) blend_eight(p + 4 * size_t(i));
    return i;
  }
  // Eight full covers are a run under the colour's alpha, and an opaque colour's run is the
  // colour itself (q, whose alpha lane is 255), stored without a blend. An opaque colour
  // takes its covers as alphas: AGG's multiply of 255 by a cover is the cover.
  const bool opaque = alpha == agg::cover_full;
  const __m256i colour = _mm256_set1_epi32(int32_t(q));
  for (; i + 8 <= len; i += 8) {
    int64_t eight;
    std::memcpy(&eight, covers + i, 8);
    if (eight == 0) continue;
    uint8_t* at = p + 4 * size_t(i);
    if (eight == -1) {
      if (opaque) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), colour);
      } else {
        blend_eight(at);
      }
      continue;
    }
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), blend_eight_covers(v, eight, qv, alpha));
  }
  return i;
}

#if defined(__x86_64__)
// Rows of covers in one colour (a glyph's), each blended as blend_straight blends it, eight
// pixels a step with AVX-512's masks: a row's last step loads and stores only the pixels the
// row has, so a row of any length is one loop, without the narrow steps and their calls, and
// the colour is set up once for all rows. Row y's pixels start at origin + y stride.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) void blend_straight_rows_masked(
    uint8_t* origin, ptrdiff_t stride, const rCoverRow* rows, size_t count, uint32_t q, unsigned alpha) {
  const __m256i qv = _mm256_broadcastq_epi64(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(q)), _mm_setzero_si128()));
  const __m256i colour = _mm256_set1_epi32(int32_t(q));
  const bool opaque = alpha == agg::cover_full;
  for (size_t n = 0; n < count; ++n) {
    const rCoverRow& row = rows[n];
    uint8_t* p = origin + ptrdiff_t(row.y) * stride + 4 * ptrdiff_t(row.x);
    for (unsigned i = 0; i < row.length; i += 8) {
      const unsigned left = row.length - i;
      const __mmask8 mask = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
      const int64_t eight = _mm_cvtsi128_si64(_mm_maskz_loadu_epi8(mask, row.covers + i));
      if (eight == 0) continue;
      uint8_t* at = p + 4 * size_t(i);
      // Eight full covers (so eight pixels) of an opaque colour are the colour.
      if (eight == -1 && opaque) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), colour);
        continue;
      }
      const __m256i v = _mm256_maskz_loadu_epi32(mask, at);
      _mm256_mask_storeu_epi32(at, mask, blend_eight_covers(v, eight, qv, alpha));
    }
  }
}
#endif

// A colour of alpha 1, the practically invisible ink that hit areas and outline shadows are
// drawn with, moves a byte p towards q by one level where they lie 128 or more apart and
// leaves it elsewhere: blend_channel(p, q, 1) is p + 1 for q - p >= 128, p - 1 for p - q >=
// 128, p otherwise (alpha's lane, q 255, rises by one below 128, as AGG's prelerp(p, 1, 1)).
// AGG's multiply of alpha 1 by a cover is 1 from a cover of 128 up and 0 below, which leaves
// the pixel. So such a blend is compares and adds, not multiplies, and skips the pixels under
// covers below half. The step of a byte: -1 (all ones) where q - p >= 128, so that p - (-1)
// rises, 1 where p - q >= 128.
inline __m128i faint_step(__m128i p, __m128i q) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_sub_epi8(_mm_cmpgt_epi8(zero, _mm_subs_epu8(p, q)), _mm_cmpgt_epi8(zero, _mm_subs_epu8(q, p)));
}
__attribute__((target("avx2"))) inline __m256i faint_step(__m256i p, __m256i q) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_sub_epi8(_mm256_cmpgt_epi8(zero, _mm256_subs_epu8(p, q)),
                         _mm256_cmpgt_epi8(zero, _mm256_subs_epu8(q, p)));
}

// The faint blend eight pixels a step with AVX2; answers how many pixels it blended (a
// multiple of eight).
__attribute__((target("avx2"))) unsigned blend_faint_wide(uint8_t* p, unsigned len, uint32_t q,
                                                          const uint8_t* covers) {
  const __m256i qv = _mm256_set1_epi32(int32_t(q));
  unsigned i = 0;
  if (!covers) {
    for (; i + 8 <= len; i += 8) {
      __m256i* at = reinterpret_cast<__m256i*>(p + 4 * size_t(i));
      const __m256i v = _mm256_loadu_si256(at);
      _mm256_storeu_si256(at, _mm256_add_epi8(v, faint_step(v, qv)));
    }
    return i;
  }
  for (; i + 8 <= len; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, covers + i, 8);
    const uint64_t half = eight & 0x8080808080808080u;
    if (half == 0) continue;
    __m256i* at = reinterpret_cast<__m256i*>(p + 4 * size_t(i));
    const __m256i v = _mm256_loadu_si256(at);
    __m256i step = faint_step(v, qv);
    if (half != 0x8080808080808080u) {
      // Each cover's sign (set from 128 up) over its pixel's four bytes.
      const __m256i widened = _mm256_cvtepi8_epi32(_mm_cvtsi64_si128(int64_t(eight)));
      step = _mm256_and_si256(step, _mm256_cmpgt_epi32(_mm256_setzero_si256(), widened));
    }
    _mm256_storeu_si256(at, _mm256_add_epi8(v, step));
  }
  return i;
}

// The faint blend four and then one pixel a step. Inline: the spans of hit areas' edges are
// mostly a few pixels, and a call would cost more than their blend.
inline void blend_faint_narrow(uint8_t* p, unsigned len, uint32_t q, const uint8_t* covers) {
  const __m128i qv = _mm_set1_epi32(int32_t(q));
  unsigned i = 0;
  for (; i + 4 <= len; i += 4) {
    uint32_t four = ~0u;
    if (covers) std::memcpy(&four, covers + i, 4);
    const uint32_t half = four & 0x80808080u;
    if (half == 0) continue;
    __m128i* at = reinterpret_cast<__m128i*>(p + 4 * size_t(i));
    const __m128i v = _mm_loadu_si128(at);
    __m128i step = faint_step(v, qv);
    if (half != 0x80808080u) {
      __m128i signs = _mm_cmpgt_epi8(_mm_setzero_si128(), _mm_cvtsi32_si128(int32_t(four)));
      signs = _mm_unpacklo_epi8(signs, signs);
      step = _mm_and_si128(step, _mm_unpacklo_epi16(signs, signs));
    }
    _mm_storeu_si128(at, _mm_add_epi8(v, step));
  }
  for (; i < len; ++i) {
    if (covers && covers[i] < 128) continue;
    uint8_t* at = p + 4 * size_t(i);
    int32_t one;
    std::memcpy(&one, at, 4);
    const __m128i v = _mm_cvtsi32_si128(one);
    one = _mm_cvtsi128_si32(_mm_add_epi8(v, faint_step(v, qv)));
    std::memcpy(at, &one, 4);
  }
}
#endif

// The blend below four, two and one pixels a step; it calls nothing, so the short spans that
// take only this step keep their values in registers no call needs saved.
[[gnu::noinline]] void blend_straight_narrow(uint8_t* p, unsigned len, uint32_t q, unsigned alpha,
                                             const uint8_t* covers) {
  unsigned i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i q4 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(q)), zero);
  const __m128i qv = _mm_unpacklo_epi64(q4, q4);
  auto blend = [&](__m128i pixels, __m128i a) {  // 2 pixels as 8 lanes, with their alphas
    return divide_255(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pixels, _mm_sub_epi16(c255, a)), _mm_mullo_epi16(qv, a)), c128));
  };
  // Four pixels a step (the rest after the wide blend, or all without it); the spans of thin
  // strokes are mostly shorter and need none of its constants.
  if (i + 4 <= len) {
    // As the wide blend: the colour's part and the rounding once for a run.
    const __m128i keep = _mm_set1_epi16(int16_t(255 - alpha));
    const __m128i add = _mm_add_epi16(_mm_mullo_epi16(qv, _mm_set1_epi16(int16_t(alpha))), c128);
    auto blend_run = [&](__m128i pixels) { return divide_255(_mm_add_epi16(_mm_mullo_epi16(pixels, keep), add)); };
    auto blend_four = [&](uint8_t* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                       _mm_packus_epi16(blend_run(_mm_unpacklo_epi8(v, zero)), blend_run(_mm_unpackhi_epi8(v, zero))));
    };
    if (!covers) {
      for (; i + 4 <= len; i += 4) blend_four(p + 4 * size_t(i));
    } else {
      const __m128i av = _mm_set1_epi16(int16_t(alpha));
      // Four full covers are a run, and an opaque colour takes its covers as alphas, as in the
      // wide blend.
      const bool opaque = alpha == agg::cover_full;
      const __m128i colour = _mm_set1_epi32(int32_t(q));
      for (; i + 4 <= len; i += 4) {
        uint8_t* at = p + 4 * size_t(i);
        int32_t four;
        std::memcpy(&four, covers + i, 4);
        if (four == 0) continue;
        if (four == -1) {
          if (opaque) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), colour);
          } else {
            blend_four(at);
          }
          continue;
        }
        const __m128i cv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
        const __m128i a = opaque ? cv : divide_255(_mm_add_epi16(_mm_mullo_epi16(cv, av), c128));
        const __m128i pairs = _mm_unpacklo_epi16(a, a);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i lo = blend(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i hi = blend(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi32(pairs, pairs));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(lo, hi));
      }
    }
  }
  // The last one to three pixels, two and then one at a time (the spans of thin strokes are
  // mostly this short).
  for (; i < len; i += 2) {
    uint8_t* at = p + 4 * size_t(i);
    const bool two = i + 2 <= len;
    __m128i a;
    if (!covers) {
      a = _mm_set1_epi16(int16_t(alpha));
    } else {
      // The two covers in lanes 0 and 1, times alpha as the steps above take them (an opaque
      // colour's covers as they are), each then spread over its pixel's four lanes.
      __m128i cv = _mm_cvtsi32_si128(int(covers[i] | (two ? unsigned(covers[i + 1]) << 16 : 0u)));
      if (alpha != agg::cover_full) {
        cv = divide_255(_mm_add_epi16(_mm_mullo_epi16(cv, _mm_set1_epi16(int16_t(alpha))), c128));
      }
      a = _mm_unpacklo_epi64(_mm_shufflelo_epi16(cv, 0x00), _mm_shufflelo_epi16(cv, 0x55));
    }
    if (two) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(blend(_mm_unpacklo_epi8(v, zero), a), zero));
    } else {
      int32_t one;
      std::memcpy(&one, at, 4);
      const __m128i v = _mm_cvtsi32_si128(one);
      one = _mm_cvtsi128_si32(_mm_packus_epi16(blend(_mm_unpacklo_epi8(v, zero), a), zero));
      std::memcpy(at, &one, 4);
    }
  }
#endif
  for (; i < len; ++i) {
    const unsigned a = covers ? multiply_cover(alpha, covers[i]) : alpha;
    uint8_t* px = p + 4 * size_t(i);
    for (int k = 0; k < 4; ++k) px[k] = blend_channel(px[k], (q >> (8 * k)) & 0xFF, a);
  }
}

// A span of eight or more: the wide blend where the processor has it, the narrow one for the
// rest.
[[gnu::noinline]] void blend_straight_long(uint8_t* p, unsigned len, uint32_t q, unsigned alpha,
                                           const uint8_t* covers) {
  unsigned i = 0;
#if defined(__SSE2__)
  if (alpha == 1) {
    if (cpu_has_avx2()) i = blend_faint_wide(p, len, q, covers);
    if (i < len) blend_faint_narrow(p + 4 * size_t(i), len - i, q, covers ? covers + i : nullptr);
    return;
  }
  if (cpu_has_avx2()) i = blend_straight_wide(p, len, q, alpha, covers);
#endif
  if (i < len) blend_straight_narrow(p + 4 * size_t(i), len - i, q, alpha, covers ? covers + i : nullptr);
}

// len pixels from p, each with the alpha a (constant) or alpha x covers[i]. Most spans are
// edges a few pixels long, which go straight to the narrow blend.
inline void blend_straight(uint8_t* p, unsigned len, uint32_t q, unsigned alpha, const uint8_t* covers) {
#if defined(__SSE2__)
  if (alpha == 1 && len < 8) {
    blend_faint_narrow(p, len, q, covers);
    return;
  }
#endif
  if (len < 8) {
    blend_straight_narrow(p, len, q, alpha, covers);
  } else {
    blend_straight_long(p, len, q, alpha, covers);
  }
}

}  // namespace

void blend_grey(uint8_t* p, unsigned len, unsigned v, const uint8_t* covers, unsigned cover) {
  unsigned i = 0;
#if defined(__SSE2__)
  // Spans of one to three bytes (most of a thin outline's) go straight to the loop below,
  // without the constants.
  if (len >= 4) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i grey = _mm_set1_epi16(int16_t(v));
    // The lerp as blend_channel reckons it, in 16-bit lanes.
    auto blend = [&](__m128i pixels, __m128i a) {
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(pixels, _mm_sub_epi16(c255, a)), _mm_mullo_epi16(grey, a));
      return divide_255(_mm_add_epi16(x, c128));
    };
    // Sixteen a step; sixteen full covers give the grey itself and sixteen zero ones leave
    // the bytes, neither read nor blended.
    if (len >= 16) {
      const __m128i fill = _mm_set1_epi8(char(v));
      const __m128i full = _mm_set1_epi8(char(0xFF));
      const __m128i same = _mm_set1_epi8(char(cover));
      for (; i + 16 <= len; i += 16) {
        const __m128i c = covers ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(covers + i)) : same;
        __m128i* at = reinterpret_cast<__m128i*>(p + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, full)) == 0xFFFF) {
          _mm_storeu_si128(at, fill);
          continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero)) == 0xFFFF) continue;
        const __m128i b = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_packus_epi16(blend(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero)),
                                              blend(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero))));
      }
    }
    // Eight and then four of the last fifteen at once: the spans of a mask's edges are mostly
    // a few bytes, which took a multiply and a division each.
    if (i + 8 <= len) {
      const __m128i c =
          covers ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(covers + i)) : _mm_set1_epi8(char(cover));
      __m128i* at = reinterpret_cast<__m128i*>(p + i);
      const __m128i b = _mm_loadl_epi64(at);
      _mm_storel_epi64(at, _mm_packus_epi16(blend(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero)), zero));
      i += 8;
    }
    if (i + 4 <= len) {
      uint32_t four = cover * 0x01010101u, bytes;
      if (covers) std::memcpy(&four, covers + i, 4);
      std::memcpy(&bytes, p + i, 4);
      const __m128i b = _mm_cvtsi32_si128(int32_t(bytes));
      const __m128i c = _mm_cvtsi32_si128(int32_t(four));
      const __m128i blended = blend(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
      bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(blended, zero)));
      std::memcpy(p + i, &bytes, 4);
      i += 4;
    }
  }
#endif
  for (; i < len; ++i) p[i] = blend_channel(p[i], v, covers ? covers[i] : cover);
}

namespace {

static_assert(sizeof(agg::rgba8) == 4, "a colour span is read as 32-bit words");

#if defined(__SSE2__)
// len (at least 8) copies of word from p on, four 32-byte stores a step; the last one to seven
// words by one store that ends at the run's end, over words already stored with the same.
// The loops count their steps down and move the pointer: stepping an index against len, GCC
// worked the address out again each step (a fifth more instructions in a clear). GCC is asked
// to unroll the wide loop four times, as clang does unasked: at -O2 it kept three instructions
// of counting for every four stores (a third of a clear's instructions); clang, asked too,
// counted the steps apart.
__attribute__((target("avx2"))) void fill_words_wide(uint8_t* p, unsigned len, uint32_t word) {
  const __m256i v = _mm256_set1_epi32(int32_t(word));
  uint8_t* const end = p + 4 * size_t(len);
#if !defined(__clang__)
#pragma GCC unroll 4
#endif
  for (unsigned n = len / 32; n != 0; --n, p += 128) {
    __m256i* at = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(at, v);
    _mm256_storeu_si256(at + 1, v);
    _mm256_storeu_si256(at + 2, v);
    _mm256_storeu_si256(at + 3, v);
  }
  for (unsigned n = len % 32 / 8; n != 0; --n, p += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  if (len % 8 != 0) _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
}
#endif

// len copies of word from p on. With AVX2 a run of eight or more is 32-byte stores, which
// cleared a 1920 x 1080 surface in a half to four fifths of the time of one string store a
// row (measured with the surface in the cache and out of it). A run below eight (a thin
// stroke's inner pixels, mostly) is two stores from its ends, overlapping, without a loop;
// a longer one without AVX2 is a loop of 8-byte stores.
inline void fill_words(uint8_t* p, unsigned len, uint32_t word) {
  const uint64_t pair = uint64_t(word) * 0x100000001ull;
  if (len < 8) {
    if (len >= 4) {
      const uint64_t four[2] = {pair, pair};
      std::memcpy(p, four, 16);
      std::memcpy(p + 4 * size_t(len - 4), four, 16);
    } else if (len >= 2) {
      std::memcpy(p, &pair, 8);
      std::memcpy(p + 4 * size_t(len - 2), &pair, 8);
    } else if (len == 1) {
      std::memcpy(p, &word, 4);
    }
    return;
  }
#if defined(__SSE2__)
  if (cpu_has_avx2()) {
    fill_words_wide(p, len, word);
    return;
  }
#endif
  unsigned i = 0;
  for (; i + 2 <= len; i += 2) std::memcpy(p + 4 * size_t(i), &pair, 8);
  if (i < len) std::memcpy(p + 4 * size_t(i), &word, 4);
}

// len copies of word from p on, for runs of any length (a surface's rows end to end).
// Vector stores, not a string store as memset makes past 2 KB: run again and again on its
// own, a string store cleared 1920 x 1080 a fifth faster, but after drawing that read and
// wrote a part of the surface it took up to twice as long as vector stores and slowed the
// drawing after it, and the callouts' frame gained nothing.
void fill_words_block(uint8_t* p, size_t len, uint32_t word) {
  constexpr size_t most = std::numeric_limits<unsigned>::max() / 32 * 32;
  for (; len > most; len -= most, p += 4 * most) fill_words(p, unsigned(most), word);
  fill_words(p, unsigned(len), word);
}

// len copies of word on each of rows rows from p on, stride bytes apart: one fill where the
// rows lie end to end (the stride is the row's bytes, either way down).
void fill_word_rows(uint8_t* p, unsigned len, unsigned rows, ptrdiff_t stride, uint32_t word) {
  if (len == 0 || rows == 0) return;
  if (stride == 4 * ptrdiff_t(len) || stride == -4 * ptrdiff_t(len)) {
    fill_words_block(stride > 0 ? p : p + (ptrdiff_t(rows) - 1) * stride, size_t(len) * rows, word);
    return;
  }
  for (unsigned k = 0; k < rows; ++k, p += stride) fill_words(p, len, word);
}

// Whether colour i is opaque under a full cover (covers null: every cover is full).
inline bool opaque_at(const agg::rgba8* colors, const uint8_t* covers, unsigned i) {
  return colors[i].a == agg::cover_full && (!covers || covers[i] == agg::cover_full);
}

// len colours as pixels of Width bytes in Order (a 24-bit format takes R, G, B only).
template <class Order, unsigned Width>
void copy_colors(uint8_t* p, const agg::rgba8* colors, unsigned len) {
  unsigned i = 0;
  if constexpr (Width == 4) {
    for (; i < len; ++i) {
      uint8_t bytes[4];
      bytes[Order::R] = colors[i].r;
      bytes[Order::G] = colors[i].g;
      bytes[Order::B] = colors[i].b;
      bytes[Order::A] = colors[i].a;
      std::memcpy(p + 4 * size_t(i), bytes, 4);
    }
  } else {
    static_assert(Width == 3);
    if constexpr (std::endian::native == std::endian::little) {
      // Four pixels are twelve bytes: one 64-bit and one 32-bit store.
      auto three = [](const agg::rgba8& c) {
        uint8_t bytes[4] = {};
        bytes[Order::R] = c.r;
        bytes[Order::G] = c.g;
        bytes[Order::B] = c.b;
        uint32_t word;
        std::memcpy(&word, bytes, 4);
        return uint64_t(word);
      };
      for (; i + 4 <= len; i += 4) {
        const uint64_t v2 = three(colors[i + 2]);
        const uint64_t low = three(colors[i]) | three(colors[i + 1]) << 24 | v2 << 48;
        const uint32_t high = uint32_t(v2 >> 16 | three(colors[i + 3]) << 8);
        std::memcpy(p + 3 * size_t(i), &low, 8);
        std::memcpy(p + 3 * size_t(i) + 8, &high, 4);
      }
    }
    for (; i < len; ++i) {
      uint8_t* px = p + 3 * size_t(i);
      px[Order::R] = colors[i].r;
      px[Order::G] = colors[i].g;
      px[Order::B] = colors[i].b;
    }
  }
}

#if defined(__SSE2__)
// Eight colours a step from the start while all eight are opaque under a full cover, as
// 32-bit pixels whose byte k is the colour's byte Source[k]; returns how many were copied.
template <int S0, int S1, int S2, int S3>
__attribute__((target("avx2"))) unsigned copy_opaque_eights(uint8_t* p, const agg::rgba8* colors,
                                                            const uint8_t* covers, unsigned len) {
  const __m256i order = _mm256_setr_epi8(S0, S1, S2, S3, 4 + S0, 4 + S1, 4 + S2, 4 + S3, 8 + S0, 8 + S1, 8 + S2,
                                         8 + S3, 12 + S0, 12 + S1, 12 + S2, 12 + S3, S0, S1, S2, S3, 4 + S0, 4 + S1,
                                         4 + S2, 4 + S3, 8 + S0, 8 + S1, 8 + S2, 8 + S3, 12 + S0, 12 + S1, 12 + S2,
                                         12 + S3);
  const __m256i full = _mm256_set1_epi8(-1);
  unsigned i = 0;
  for (; i + 8 <= len; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colors + i));
    if ((unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, full))) & 0x88888888u) != 0x88888888u) break;
    if (covers) {
      uint64_t eight;
      std::memcpy(&eight, covers + i, 8);
      if (eight != ~uint64_t(0)) break;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * size_t(i)), _mm256_shuffle_epi8(c, order));
  }
  return i;
}
#endif

// How many pixels of 4 bytes (alpha at byte 3) from the start are opaque under a full cover.
unsigned opaque_pixels(const uint8_t* pixels, const uint8_t* covers, unsigned len) {
  unsigned i = 0;
#if defined(__SSE2__)
  const __m128i full = _mm_set1_epi8(-1);
  for (; i + 4 <= len; i += 4) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * size_t(i)));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(c, full)) & 0x8888) != 0x8888) break;
    if (covers) {
      uint32_t four;
      std::memcpy(&four, covers + i, 4);
      if (four != 0xFFFFFFFFu) break;
    }
  }
#endif
  while (i < len && pixels[4 * size_t(i) + 3] == agg::cover_full && (!covers || covers[i] == agg::cover_full)) ++i;
  return i;
}

#if defined(__SSE2__)
// Eight pixels of 4 bytes a step from the start while all eight are opaque under a full
// cover, checked and moved in one pass; returns how many were moved.
__attribute__((target("avx2"))) unsigned move_opaque_eights(uint8_t* p, const uint8_t* pixels, const uint8_t* covers,
                                                            unsigned len) {
  const __m256i full = _mm256_set1_epi8(-1);
  const auto opaque = [full](__m256i c) __attribute__((target("avx2"))) {
    return (unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, full))) & 0x88888888u) == 0x88888888u;
  };
  unsigned i = 0;
  if (!covers) {
    // Under a full cover (a picture's rows at their size) thirty-two a step, their alphas
    // checked together.
    for (; i + 32 <= len; i += 32) {
      const auto* s = reinterpret_cast<const __m256i*>(pixels + 4 * size_t(i));
      const __m256i c0 = _mm256_loadu_si256(s), c1 = _mm256_loadu_si256(s + 1);
      const __m256i c2 = _mm256_loadu_si256(s + 2), c3 = _mm256_loadu_si256(s + 3);
      if (!opaque(_mm256_and_si256(_mm256_and_si256(c0, c1), _mm256_and_si256(c2, c3)))) break;
      auto* d = reinterpret_cast<__m256i*>(p + 4 * size_t(i));
      _mm256_storeu_si256(d, c0);
      _mm256_storeu_si256(d + 1, c1);
      _mm256_storeu_si256(d + 2, c2);
      _mm256_storeu_si256(d + 3, c3);
    }
  }
  for (; i + 8 <= len; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * size_t(i)));
    if (!opaque(c)) break;
    if (covers) {
      uint64_t eight;
      std::memcpy(&eight, covers + i, 8);
      if (eight != ~uint64_t(0)) break;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * size_t(i)), c);
  }
  // The last one to seven under a full cover, after eight or more moved: the last eight,
  // those moved already moved again as they are.
  if (!covers && i < len && i >= 8 && len - i < 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * size_t(len - 8)));
    if (opaque(c)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * size_t(len - 8)), c);
      i = len;
    }
  }
  return i;
}
#endif

// Moves the pixels of 4 bytes from the start that are opaque under a full cover, as they
// stand; returns how many.
unsigned move_opaque_pixels(uint8_t* p, const uint8_t* pixels, const uint8_t* covers, unsigned len) {
  unsigned i = 0;
#if defined(__SSE2__)
  if (cpu_has_avx2()) i = move_opaque_eights(p, pixels, covers, len);
  if (i == len) return i;
#endif
  const unsigned n = i + opaque_pixels(pixels + 4 * size_t(i), covers ? covers + i : nullptr, len - i);
  std::memcpy(p + 4 * size_t(i), pixels + 4 * size_t(i), 4 * size_t(n - i));
  return n;
}

#if defined(__SSE2__)
// Byte masks that spread a byte of each of a half's first two pixels (low) or last two
// (high) over that pixel's four 16-bit lanes, as the unpacks of blend_colors_eights lay the
// pixels out: bytes 3 and 7, 11 and 15 of a half for the colours' alphas, bytes 0 and 1, 2
// and 3 for the covers.
struct rSpreadMasks {
  char bytes[4][32];
};
constexpr rSpreadMasks spread_masks() {
  rSpreadMasks masks{};
  const int sources[4][2] = {{3, 7}, {11, 15}, {0, 1}, {2, 3}};
  for (int m = 0; m < 4; ++m) {
    for (int k = 0; k < 32; ++k) masks.bytes[m][k] = (k & 1) ? char(0x80) : char(sources[m][(k & 8) ? 1 : 0]);
  }
  return masks;
}
constexpr rSpreadMasks cnSpread = spread_masks();

// Blending of a span of colours eight pixels a step, with AGG's formulas and so its values;
// colour i's bytes go to pixel i's lanes Source[k] as copy_opaque_eights places them.
// Straight (blend_straight's formula for one colour): pixel i moves towards colour i, alpha's
// lane towards 255, by the colour's alpha (times cover i, AGG's multiply, where covers are
// given). An opaque colour under a full cover then gives the colour and an alpha of 0 leaves
// the pixel, as AGG's copy and skip do.
// Premultiplied (blender_rgba_pre): each of the colour's bytes times cover i, then
// p + q - p a in each lane, in 8 bits as AGG's bytes wrap; a colour of alpha 0 leaves its
// pixel, as AGG's skip does, and an opaque one under a full cover gives the colour (p 255 / 255
// is p), as its copy does. A master alpha reaches a picture's spans as their covers, so a
// translucent picture is blended here rather than a pixel at a time.
// Without covers, cover is every pixel's (a solid span's, or the master alpha over a
// picture's rows). Stops before eight that are all opaque under full covers, which a copy
// does quicker; returns how many it blended (a multiple of eight, or all).
template <bool Premultiplied, int S0, int S1, int S2, int S3>
__attribute__((target("avx2"))) unsigned blend_colors_eights(uint8_t* p, const agg::rgba8* colors,
                                                             const uint8_t* covers, unsigned len,
                                                             uint8_t cover) {
  constexpr int cnA = S0 == 3 ? 0 : S1 == 3 ? 1 : S2 == 3 ? 2 : 3;  // the pixel's alpha lane
  const __m256i order = _mm256_setr_epi8(S0, S1, S2, S3, 4 + S0, 4 + S1, 4 + S2, 4 + S3, 8 + S0, 8 + S1, 8 + S2,
                                         8 + S3, 12 + S0, 12 + S1, 12 + S2, 12 + S3, S0, S1, S2, S3, 4 + S0, 4 + S1,
                                         4 + S2, 4 + S3, 8 + S0, 8 + S1, 8 + S2, 8 + S3, 12 + S0, 12 + S1, 12 + S2,
                                         12 + S3);
  const __m256i alpha_lanes = _mm256_set1_epi32(int32_t(0xFFu << (8 * cnA)));
  const __m256i alphas_low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cnSpread.bytes[0]));
  const __m256i alphas_high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cnSpread.bytes[1]));
  const __m256i covers_low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cnSpread.bytes[2]));
  const __m256i covers_high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cnSpread.bytes[3]));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c128 = _mm256_set1_epi16(128);
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i full = _mm256_set1_epi8(-1);
  const auto blend = [c128, c255](__m256i pixels, __m256i q, __m256i a) __attribute__((target("avx2"))) {
    return divide_255(_mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(pixels, _mm256_sub_epi16(c255, a)), _mm256_mullo_epi16(q, a)), c128));
  };
  const auto by_cover = [c128](__m256i a, __m256i cover) __attribute__((target("avx2"))) {
    return divide_255(_mm256_add_epi16(_mm256_mullo_epi16(a, cover), c128));
  };
  // p + q - p a, cut to the low byte as AGG's sum of bytes wraps.
  const auto prelerp = [c128, c255](__m256i pixels, __m256i q, __m256i a) __attribute__((target("avx2"))) {
    const __m256i kept = divide_255(_mm256_add_epi16(_mm256_mullo_epi16(pixels, a), c128));
    return _mm256_and_si256(_mm256_sub_epi16(_mm256_add_epi16(pixels, q), kept), c255);
  };
  const bool covered = covers || cover != agg::cover_full;
  unsigned i = 0;
  for (; i < len; i += 8) {
    // The last one to seven: the lanes beyond them load a transparent colour, which leaves
    // its pixel as it is, and are neither read from the pixels nor stored.
    const unsigned n = len - i < 8 ? len - i : 8;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(n)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    uint8_t* at = p + 4 * size_t(i);
    __m256i c, v;
    uint64_t eight = uint64_t(cover) * 0x0101010101010101u;
    if (n == 8) {
      c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colors + i));
      bool opaque = (unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, full))) & 0x88888888u) == 0x88888888u;
      if (covers) std::memcpy(&eight, covers + i, 8);
      opaque = opaque && eight == ~uint64_t(0);
      if (opaque) break;
      v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    } else {
      c = _mm256_maskload_epi32(reinterpret_cast<const int*>(colors + i), lanes);
      if (covers) {
        eight = 0;
        for (unsigned k = 0; k < n; ++k) eight |= uint64_t(covers[i + k]) << (8 * k);
      }
      v = _mm256_maskload_epi32(reinterpret_cast<const int*>(at), lanes);
    }
    __m256i a_low = _mm256_shuffle_epi8(c, alphas_low), a_high = _mm256_shuffle_epi8(c, alphas_high);
    __m256i cover_low = c255, cover_high = c255;
    if (covered) {
      const __m256i cv = _mm256_setr_m128i(_mm_cvtsi32_si128(int32_t(uint32_t(eight))),
                                           _mm_cvtsi32_si128(int32_t(uint32_t(eight >> 32))));
      cover_low = _mm256_shuffle_epi8(cv, covers_low);
      cover_high = _mm256_shuffle_epi8(cv, covers_high);
      a_low = by_cover(a_low, cover_low);
      a_high = by_cover(a_high, cover_high);
    }
    __m256i blended;
    if constexpr (Premultiplied) {
      const __m256i q = _mm256_shuffle_epi8(c, order);
      __m256i q_low = _mm256_unpacklo_epi8(q, zero), q_high = _mm256_unpackhi_epi8(q, zero);
      if (covered) {
        q_low = by_cover(q_low, cover_low);
        q_high = by_cover(q_high, cover_high);
      }
      const __m256i low = prelerp(_mm256_unpacklo_epi8(v, zero), q_low, a_low);
      const __m256i high = prelerp(_mm256_unpackhi_epi8(v, zero), q_high, a_high);
      // Colours of alpha 0 leave their pixels.
      const __m256i skipped = _mm256_cmpeq_epi32(_mm256_and_si256(c, _mm256_set1_epi32(int32_t(0xFF000000u))), zero);
      blended = _mm256_blendv_epi8(_mm256_packus_epi16(low, high), v, skipped);
    } else {
      const __m256i q = _mm256_or_si256(_mm256_shuffle_epi8(c, order), alpha_lanes);
      const __m256i low = blend(_mm256_unpacklo_epi8(v, zero), _mm256_unpacklo_epi8(q, zero), a_low);
      const __m256i high = blend(_mm256_unpackhi_epi8(v, zero), _mm256_unpackhi_epi8(q, zero), a_high);
      blended = _mm256_packus_epi16(low, high);
    }
    if (n == 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), blended);
    } else {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(at), lanes, blended);
    }
  }
  return i < len ? i : len;
}
#endif

// Lane k of a 32-bit pixel in Order takes the colour's byte Source<Order>[k] (r, g, b, a =
// 0 .. 3).
template <class Order>
constexpr int cnSource[4] = {Order::R == 0 ? 0 : Order::G == 0 ? 1 : Order::B == 0 ? 2 : 3,
                             Order::R == 1 ? 0 : Order::G == 1 ? 1 : Order::B == 1 ? 2 : 3,
                             Order::R == 2 ? 0 : Order::G == 2 ? 1 : Order::B == 2 ? 2 : 3,
                             Order::R == 3 ? 0 : Order::G == 3 ? 1 : Order::B == 3 ? 2 : 3};

// Blends colours from the start onto 32-bit straight or premultiplied pixels in Order eight
// at a time with AVX2 (blend_colors_eights), spans of two or more; returns how many, 0
// without AVX2.
template <bool Premultiplied, class Order>
unsigned blend_colors_eights(uint8_t* p, const agg::rgba8* colors, const uint8_t* covers, unsigned len,
                             uint8_t cover = agg::cover_full) {
#if defined(__SSE2__)
  constexpr const int* source = cnSource<Order>;
  if (len >= 2 && cpu_has_avx2()) {
    return blend_colors_eights<Premultiplied, source[0], source[1], source[2], source[3]>(p, colors, covers, len,
                                                                                         cover);
  }
#endif
  return 0;
}

// Copies the colours from the start that are opaque under a full cover, as pixels of Width
// bytes in Order; returns how many.
template <class Order, unsigned Width>
unsigned copy_opaque(uint8_t* p, const agg::rgba8* colors, const uint8_t* covers, unsigned len) {
  unsigned i = 0;
#if defined(__SSE2__)
  if constexpr (Width == 4) {
    // Four at a time, checked and stored in one pass.
    constexpr const int* source = cnSource<Order>;
    constexpr int shuffle = source[0] | source[1] << 2 | source[2] << 4 | source[3] << 6;
    if (cpu_has_avx2()) i = copy_opaque_eights<source[0], source[1], source[2], source[3]>(p, colors, covers, len);
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi8(-1);
    for (; i + 4 <= len; i += 4) {
      __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + i));
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(c, full)) & 0x8888) != 0x8888) break;
      if (covers) {
        uint32_t four;
        std::memcpy(&four, covers + i, 4);
        if (four != 0xFFFFFFFFu) break;
      }
      if constexpr (shuffle != 0xE4) {
        __m128i lo = _mm_unpacklo_epi8(c, zero);
        __m128i hi = _mm_unpackhi_epi8(c, zero);
        lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, shuffle), shuffle);
        hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, shuffle), shuffle);
        c = _mm_packus_epi16(lo, hi);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * size_t(i)), c);
    }
  }
#endif
  unsigned n = i;
  while (n < len && opaque_at(colors, covers, n)) ++n;
  copy_colors<Order, Width>(p + Width * size_t(i), colors + i, n - i);
  return n;
}

// The box the accessors over one set of rows wrote in (cSurface::Writes), joined a call or
// a row at a time, never a pixel at a time, while the account is known: it holds every
// pixel they may have changed since it was started. Empty while x1 >= x2 or y1 >= y2.
struct rWriteBox {
  int32_t x1 = std::numeric_limits<int32_t>::max(), y1 = std::numeric_limits<int32_t>::max();
  int32_t x2 = std::numeric_limits<int32_t>::min(), y2 = std::numeric_limits<int32_t>::min();
  bool known = false;
  bool cleared = false;
  int32_t surface_width = 0, surface_height = 0;  // when started, to cut the box to

  // Nothing while the account is off or unknown: drawing nobody asks about (a composition,
  // a thumbnail) pays a test a call.
  void Join(int x, int y, unsigned width, unsigned height) {
    if (!known || width == 0 || height == 0) return;
    x1 = std::min(x1, int32_t(x));
    y1 = std::min(y1, int32_t(y));
    x2 = std::max(x2, int32_t(x + int(width)));
    y2 = std::max(y2, int32_t(y + int(height)));
  }
  // A scan line's spans: from its first to its last, cut to the columns xmin to xmax.
  void JoinSpans(int y, const tSolidSpan* spans, unsigned count, int xmin, int xmax, unsigned rows = 1) {
    if (!known || count == 0) return;
    const tSolidSpan& last = spans[count - 1];
    const int x = std::max(int(spans[0].x), xmin);
    const int end = std::min(int(last.x) + std::abs(int(last.len)), xmax + 1);
    if (x < end) Join(x, y, unsigned(end - x), rows);
  }
  // Nothing written yet on a surface of that size, and where is known.
  void Start(int32_t width, int32_t height) {
    *this = rWriteBox{.known = true, .surface_width = width, .surface_height = height};
  }
  // Every pixel set to 0 bytes: what was written before no longer counts.
  void Cleared() {
    *this = rWriteBox{
        .known = known, .cleared = true, .surface_width = surface_width, .surface_height = surface_height};
  }
};

// Any AGG pixel format as a cPixelAccess. Every call that writes joins what it wrote to
// the set's write box.
template <class PixFmt>
class tPixelAccess final : public cPixelAccess {
public:
  tPixelAccess(agg::rendering_buffer& rows, uint8_t format, bool premultiplied, rWriteBox& writes)
      : mPixels(rows), mCode(format), mPremultiplied(premultiplied), mWrites(writes) {}

  uint8_t PixelFormat() const override { return mCode; }
  bool IsPremultiplied() const override { return mPremultiplied; }
  // Only AGG's compositing pixel format has an operation to choose.
  void SetCompositionMode(uint8_t mode) override {
    if constexpr (requires(PixFmt& p) { p.comp_op(0u); }) {
      mMode = mode;
      mPixels.comp_op(composition_operation(mode));
    }
  }
  uint8_t CompositionMode() const override { return mMode; }

  unsigned width() const override { return mPixels.width(); }
  unsigned height() const override { return mPixels.height(); }
  int stride() const override { return mPixels.stride(); }
  // A row handed out may be written anywhere: where the accessors wrote is no longer known.
  agg::int8u* row_ptr(int y) override {
    mWrites.known = false;
    return mPixels.row_ptr(y);
  }
  row_data row(int y) const override { return mPixels.row(y); }
  agg::int8u* pix_ptr(int x, int y) override {
    mWrites.known = false;
    return mPixels.pix_ptr(x, y);
  }

  color_type pixel(int x, int y) const override { return mPixels.pixel(x, y); }
  void copy_pixel(int x, int y, const color_type& c) override {
    mWrites.Join(x, y, 1, 1);
    mPixels.copy_pixel(x, y, c);
  }
  void blend_pixel(int x, int y, const color_type& c, agg::int8u cover) override {
    mWrites.Join(x, y, 1, 1);
    mPixels.blend_pixel(x, y, c, cover);
  }
  void copy_hline(int x, int y, unsigned len, const color_type& c) override {
    mWrites.Join(x, y, len, 1);
    if constexpr (cFillsWords) {
      FillWords(x, y, len, c);
    } else {
      mPixels.copy_hline(x, y, len, c);
    }
  }
  void copy_vline(int x, int y, unsigned len, const color_type& c) override {
    mWrites.Join(x, y, 1, len);
    mPixels.copy_vline(x, y, len, c);
  }
  void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) override {
    mWrites.Join(x, y, len, 1);
    BlendHline(RowAt(y), x, y, len, c, cover);
  }
  void blend_vline(int x, int y, unsigned len, const color_type& c, agg::int8u cover) override {
    mWrites.Join(x, y, 1, len);
    mPixels.blend_vline(x, y, len, c, cover);
  }
  void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) override {
    mWrites.Join(x, y, len, 1);
    BlendSolidHspan(RowAt(y), x, y, len, c, covers);
  }
  void blend_hline_rows(int x, int y, unsigned len, unsigned rows, const color_type& c, agg::int8u cover) override {
    mWrites.Join(x, y, len, rows);
    if constexpr (cFillsWords) {
      // An opaque box: its rows copied, as one fill where they lie end to end.
      if (c.a == agg::cover_full && cover == agg::cover_full) {
        copy_hline_rows(x, y, len, rows, c);
        return;
      }
    }
    for (unsigned k = 0; k < rows; ++k) BlendHline(RowAt(y + int(k)), x, y + int(k), len, c, cover);
  }
  void copy_hline_rows(int x, int y, unsigned len, unsigned rows, const color_type& c) override {
    if (len == 0 || rows == 0) return;
    // A copy of 0 bytes over every pixel (a clear to transparent) leaves nothing drawn before
    // it. Only the blending formats count it: what a copy does in the compositing one is its
    // blender's to decide, so there it is a write like any other.
    const bool zero = !cComposes && c.r == 0 && c.g == 0 && c.b == 0 && (c.a == 0 || PixFmt::pix_width == 3);
    if (zero && x == 0 && y == 0 && len == mPixels.width() && rows == mPixels.height()) {
      mWrites.Cleared();
    } else {
      mWrites.Join(x, y, len, rows);
    }
    if constexpr (cFillsWords) {
      fill_word_rows(mPixels.pix_ptr(x, y), len, rows, mPixels.stride(), Word(c));
    } else {
      for (unsigned k = 0; k < rows; ++k) mPixels.copy_hline(x, y + int(k), len, c);
    }
  }
  // The row's spans with the same blends as the calls above, without a call for each and
  // with the row's place and the colour worked out once (on rows rows from y, for _rows).
  void blend_solid_scanline(int y, const tSolidSpan* spans, unsigned count, const color_type& c, int xmin,
                            int xmax) override {
    BlendScanlineRows(y, 1, spans, count, c, xmin, xmax);
  }
  void blend_solid_scanline_rows(int y, unsigned rows, const tSolidSpan* spans, unsigned count, const color_type& c,
                                 int xmin, int xmax) override {
    BlendScanlineRows(y, rows, spans, count, c, xmin, xmax);
  }
  void blend_solid_vspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers) override {
    mWrites.Join(x, y, 1, len);
    mPixels.blend_solid_vspan(x, y, len, c, covers);
  }
  bool blend_solid_rows(const rCoverRow* rows, size_t count, const color_type& c) override {
    if constexpr (cComposes) {
      return false;
    } else {
      if (c.a == 0) return true;
      constexpr uintptr_t width = PixFmt::pix_width;
      for (size_t i = 0; i < count; ++i) {
        const rCoverRow& row = rows[i];
        if (row.length == 0) continue;
        mWrites.Join(row.x, row.y, row.length, 1);
        const uintptr_t at = uintptr_t(mPixels.pix_ptr(row.x, row.y));
        const uintptr_t end = at + width * row.length;
        __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(end + 64), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(end + 128), 1);
      }
#if defined(__SSE2__) && defined(__x86_64__)
      if constexpr (cBlendsStraight) {
        if (cpu_has_avx512bw_vl()) {
          blend_straight_rows_masked(mPixels.row_ptr(0), mPixels.stride(), rows, count, Lanes(c), c.a);
          return true;
        }
      }
#endif
      for (size_t i = 0; i < count; ++i) {
        const rCoverRow& row = rows[i];
        if (row.length == 0) continue;
        if constexpr (cBlendsStraight) {
          blend_straight(mPixels.pix_ptr(row.x, row.y), row.length, Lanes(c), c.a, row.covers);
        } else {
          mPixels.blend_solid_hspan(row.x, row.y, row.length, c, row.covers);
        }
      }
      return true;
    }
  }
  void copy_color_hspan(int x, int y, unsigned len, const color_type* colors) override {
    mWrites.Join(x, y, len, 1);
    mPixels.copy_color_hspan(x, y, len, colors);
  }
  void copy_color_vspan(int x, int y, unsigned len, const color_type* colors) override {
    mWrites.Join(x, y, 1, len);
    mPixels.copy_color_vspan(x, y, len, colors);
  }
  void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                         agg::int8u cover) override {
    mWrites.Join(x, y, len, 1);
    if constexpr (cCopiesOpaque) {
      BlendColors(x, y, len, colors, covers, cover);
    } else {
      mPixels.blend_color_hspan(x, y, len, colors, covers, cover);
    }
  }
  void blend_color_vspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                         agg::int8u cover) override {
    mWrites.Join(x, y, 1, len);
    mPixels.blend_color_vspan(x, y, len, colors, covers, cover);
  }
  void blend_pixel_hspan(int x, int y, unsigned len, const agg::int8u* pixels, bool bgra, const agg::int8u* covers,
                         agg::int8u cover) override {
    mWrites.Join(x, y, len, 1);
    BlendPixelRows(x, y, len, 1, pixels, 0, bgra, covers, cover);
  }
  void blend_pixel_rows(int x, int y, unsigned len, unsigned rows, const agg::int8u* pixels, ptrdiff_t step, bool bgra,
                        const agg::int8u* covers, agg::int8u cover) override {
    mWrites.Join(x, y, len, rows);
    BlendPixelRows(x, y, len, rows, pixels, step, bgra, covers, cover);
  }

private:
  // The same spans on rows y to y + rows - 1: one place for a scan line's blends and for a
  // band of alike rows (inlined, so a single row keeps no loop).
  [[gnu::always_inline]] inline void BlendScanlineRows(int y, unsigned rows, const tSolidSpan* spans, unsigned count,
                                                       const color_type& c, int xmin, int xmax) {
    // Neither blend changes a pixel under a colour of alpha 0 in these formats.
    if (cBlendsStraight && c.a == 0) return;
    mWrites.JoinSpans(y, spans, count, xmin, xmax, rows);
    const color_type colour = c;  // a copy the blends' stores cannot reach
    for (unsigned k = 0; k < rows; ++k) {
      const int row_y = y + int(k);
      const rRowAt row = RowAt(row_y);
      for_clipped_spans(spans, count, xmin, xmax, [&](int x, int len, const agg::int8u* covers) {
        if (len > 0) {
          BlendSolidHspan(row, x, row_y, unsigned(len), colour, covers);
        } else {
          BlendHline(row, x, row_y, unsigned(-len), colour, *covers);
        }
      });
    }
  }

  // AGG fills a run of 32-bit pixels a byte at a time; its blending formats (not the
  // compositing one, whose operation decides) get a fill of whole words instead.
  static constexpr bool cComposes = requires(PixFmt& p) { p.comp_op(0u); };
  static constexpr bool cFillsWords = PixFmt::pix_width == 4 && !cComposes;

  // The plain 32-bit formats blend straight colours with AGG's blender_rgba: they blend
  // runs and spans several pixels at once, to the same values.
  static constexpr bool cBlendsStraight =
      cFillsWords &&
      std::is_same_v<typename PixFmt::blender_type, agg::blender_rgba<agg::rgba8, typename PixFmt::order_type>>;
  // The premultiplied ones with blender_rgba_pre: their spans of colours likewise.
  static constexpr bool cBlendsPremultiplied =
      cFillsWords &&
      std::is_same_v<typename PixFmt::blender_type, agg::blender_rgba_pre<agg::rgba8, typename PixFmt::order_type>>;

  // AGG's blending formats (not the compositing one) copy a pixel whose colour and cover are
  // both full; the spans of an opaque picture are mostly such runs, which are copied several
  // pixels at once. A span under no cover at all is left alone (blending by nothing gives
  // the same bytes); a zero in a span's covers is not looked for, the rasterizer emits none.
  static constexpr bool cCopiesOpaque =
      (PixFmt::pix_width == 4 || PixFmt::pix_width == 3) && !requires(PixFmt& p) { p.comp_op(0u); };

  void BlendColors(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                   agg::int8u cover) {
    if (len == 0 || (!covers && cover == 0)) return;
    if (!covers && cover != agg::cover_full) {
      // One cover below full: nothing is copied, all blended (eight a step where they can).
      unsigned n = 0;
      if constexpr (cBlendsStraight || cBlendsPremultiplied) {
        n = blend_colors_eights<cBlendsPremultiplied, typename PixFmt::order_type>(mPixels.pix_ptr(x, y), colors,
                                                                                   nullptr, len, cover);
      }
      if (n < len) mPixels.blend_color_hspan(x + int(n), y, len - n, colors + n, nullptr, cover);
      return;
    }
    uint8_t* p = mPixels.pix_ptr(x, y);
    if (covers) {
      BlendColorRun<true>(p, colors, covers, len);
    } else {
      BlendColorRun<false>(p, colors, nullptr, len);
    }
  }

  // AGG's copy-or-blend per pixel, with its own blender, except that an opaque pixel copies
  // the whole opaque run from it and the straight formats blend eight pixels a step where
  // they can; Covered false: every cover is full. Flattened so that the
  // blender is inlined into the loop as it is in AGG's own.
  template <bool Covered>
  [[gnu::flatten]] static void BlendColorRun(uint8_t* p, const color_type* colors, const agg::int8u* covers,
                                             unsigned len) {
    using blender = typename PixFmt::blender_type;
    constexpr unsigned width = PixFmt::pix_width;
    const color_type* const end = colors + len;
    while (colors != end) {
      const unsigned pixel_cover = Covered ? unsigned(*covers) : unsigned(agg::cover_full);
      if (colors->a == agg::cover_full && pixel_cover == agg::cover_full) {
        const unsigned n =
            copy_opaque<typename PixFmt::order_type, width>(p, colors, covers, unsigned(end - colors));
        p += width * size_t(n);
        colors += n;
        if constexpr (Covered) covers += n;
        continue;
      }
      if constexpr (cBlendsStraight || cBlendsPremultiplied) {
        const unsigned n = blend_colors_eights<cBlendsPremultiplied, typename PixFmt::order_type>(
            p, colors, covers, unsigned(end - colors));
        if (n) {
          p += width * size_t(n);
          colors += n;
          if constexpr (Covered) covers += n;
          continue;
        }
      }
      if constexpr (Covered) {
        if (colors->a != 0) blender::blend_pix(p, colors->r, colors->g, colors->b, colors->a, pixel_cover);
        ++covers;
      } else {
        if (colors->a != 0) blender::blend_pix(p, colors->r, colors->g, colors->b, colors->a);
      }
      p += width;
      ++colors;
    }
  }

  // Whether a picture's pixels (red at byte 0, or 2 with bgra; alpha at 3) are in the
  // accessor's order.
  static bool SameOrder(bool bgra) {
    using order = typename PixFmt::order_type;
    return order::A == 3 && order::G == 1 && unsigned(order::R) == (bgra ? 2u : 0u) &&
           unsigned(order::B) == (bgra ? 0u : 2u);
  }

  // blend_pixel_rows; blend_pixel_hspan is its row of one.
  void BlendPixelRows(int x, int y, unsigned len, unsigned rows, const agg::int8u* pixels, ptrdiff_t step, bool bgra,
                      const agg::int8u* covers, agg::int8u cover) {
    if constexpr (cCopiesOpaque && PixFmt::pix_width == 4) {
      if (len == 0 || (!covers && cover == 0)) return;
      if (covers || cover == agg::cover_full) {
        for (unsigned k = 0; k < rows; ++k, pixels += step) {
          uint8_t* p = mPixels.pix_ptr(x, y + int(k));
          if (covers) {
            BlendPixelRun<true>(p, pixels, bgra, covers, len);
            continue;
          }
          // A run opaque throughout (a picture's row at its size) moves here, without the
          // general loop's setting up.
          const unsigned moved =
              SameOrder(bgra) && pixels[3] == agg::cover_full ? move_opaque_pixels(p, pixels, nullptr, len) : 0;
          if (moved < len)
            BlendPixelRun<false>(p + 4 * size_t(moved), pixels + 4 * size_t(moved), bgra, nullptr, len - moved);
        }
        return;
      }
    }
    for (unsigned k = 0; k < rows; ++k, pixels += step)
      cPixelAccess::blend_pixel_hspan(x, y + int(k), len, pixels, bgra, covers, cover);
  }

  // BlendColorRun over a picture's own pixels (red at byte 0, or 2 with bgra): an opaque
  // run under full covers moves as it stands when its order is the accessor's.
  // Out of line, so that a row moved whole (BlendPixelRows) does not pay for its setting up.
  template <bool Covered>
  [[gnu::flatten, gnu::noinline]] static void BlendPixelRun(uint8_t* p, const agg::int8u* pixels, bool bgra,
                                                            const agg::int8u* covers, unsigned len) {
    using blender = typename PixFmt::blender_type;
    using order = typename PixFmt::order_type;
    const unsigned r = bgra ? 2 : 0, b = bgra ? 0 : 2;
    const bool same = SameOrder(bgra);
    unsigned i = 0;
    while (i < len) {
      const agg::int8u* s = pixels + 4 * size_t(i);
      if (same && s[3] == agg::cover_full && (!Covered || covers[i] == agg::cover_full)) {
        i += move_opaque_pixels(p + 4 * size_t(i), s, Covered ? covers + i : nullptr, len - i);
        continue;
      }
      if (const unsigned n = same ? 0 : opaque_pixels(s, Covered ? covers + i : nullptr, len - i)) {
        for (unsigned k = 0; k < n; ++k) {
          uint8_t* d = p + 4 * size_t(i + k);
          const agg::int8u* c = s + 4 * size_t(k);
          d[order::R] = c[r];
          d[order::G] = c[1];
          d[order::B] = c[b];
          d[order::A] = c[3];
        }
        i += n;
        continue;
      }
      if (s[3] != 0) {
        if constexpr (Covered) {
          blender::blend_pix(p + 4 * size_t(i), s[r], s[1], s[b], s[3], covers[i]);
        } else {
          blender::blend_pix(p + 4 * size_t(i), s[r], s[1], s[b], s[3]);
        }
      }
      ++i;
    }
  }

  // Row y's pixels and the row's below them, null on the last row (PrefetchBelow); for the
  // straight formats only, the others blend through their own pixel format.
  struct rRowAt {
    uint8_t* pixels;
    uint8_t* below;
  };
  rRowAt RowAt(int y) {
    if constexpr (cBlendsStraight || cFillsWords) {
      return {mPixels.row_ptr(y), unsigned(y) + 1 < mPixels.height() ? mPixels.row_ptr(y + 1) : nullptr};
    } else {
      return {nullptr, nullptr};
    }
  }

  // The blends of a run and of a span of covers on row y (at row), for the calls of a span
  // and of a row.
  [[gnu::always_inline]] void BlendHline(const rRowAt& row, int x, int y, unsigned len, const color_type& c,
                                         agg::int8u cover) {
    if constexpr (cFillsWords) {
      // An opaque run covers: the same pixels as AGG's blend, a word at a time.
      if (c.a == agg::cover_full && cover == agg::cover_full) {
        if (len) fill_words(row.pixels + 4 * size_t(x), len, Word(c));
        return;
      }
    }
    if constexpr (cBlendsStraight) {
      // A run whose alpha times cover is 0 (a faint colour under a cover below half) leaves
      // its pixels as they are.
      const unsigned alpha = cover == agg::cover_full ? c.a : multiply_cover(c.a, cover);
      if (alpha == 0 || len == 0) return;
      PrefetchBelow(row, x, len);
      blend_straight(row.pixels + 4 * size_t(x), len, Lanes(c), alpha, nullptr);
      return;
    }
    mPixels.blend_hline(x, y, len, c, cover);
  }
  [[gnu::always_inline]] void BlendSolidHspan(const rRowAt& row, int x, int y, unsigned len, const color_type& c,
                                              const agg::int8u* covers) {
    if constexpr (cBlendsStraight) {
      if (c.a == 0 || len == 0) return;
      PrefetchBelow(row, x, len);
      blend_straight(row.pixels + 4 * size_t(x), len, Lanes(c), c.a, covers);
      return;
    }
    mPixels.blend_solid_hspan(x, y, len, c, covers);
  }

  // A shape is drawn row after row, and the row below lies in another page, which the
  // processor's own prefetch does not enter: a blend waited mostly on its first load from a
  // row. The pixels below a span (len at least 1) are asked for now, ahead of the next row.
  static void PrefetchBelow(const rRowAt& row, int x, unsigned len) {
    if (!row.below) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(row.below + 4 * size_t(x));
    const uintptr_t last = first + 4 * uintptr_t(len - 1);
    for (uintptr_t line = first & ~uintptr_t(63); line <= last; line += 64) {
      __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
    }
  }

  // The colour's bytes in the pixels' order, alpha's lane moving towards 255.
  // The colour as blend_straight takes it.
  static uint32_t Lanes(const color_type& c) {
    using order = typename PixFmt::order_type;
    return uint32_t(c.r) << (8 * order::R) | uint32_t(c.g) << (8 * order::G) | uint32_t(c.b) << (8 * order::B) |
           uint32_t(255) << (8 * order::A);
  }

  // The colour as a pixel of the format.
  static uint32_t Word(const color_type& c) {
    using order = typename PixFmt::order_type;
    uint8_t bytes[4];
    bytes[order::R] = c.r;
    bytes[order::G] = c.g;
    bytes[order::B] = c.b;
    bytes[order::A] = c.a;
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
  }
  void FillWords(int x, int y, unsigned len, const color_type& c) {
    if (len == 0) return;
    fill_words(mPixels.pix_ptr(x, y), len, Word(c));
  }

  PixFmt mPixels;
  uint8_t mCode;
  bool mPremultiplied;
  uint8_t mMode = 0;
  rWriteBox& mWrites;
};

// The plain and the pre-multiplied accessor of one format over one row accessor.
template <class Plain, class Pre>
struct tFormatAccess {
  tFormatAccess(agg::rendering_buffer& rows, uint8_t format, rWriteBox& writes)
      : plain(rows, format, false, writes), pre(rows, format, true, writes) {}
  tPixelAccess<Plain> plain;
  tPixelAccess<Pre> pre;
};

// The same for a 32-bit format, with the compositing accessor; it takes straight colours
// like the plain one and starts with SRC_OVER.
template <class Plain, class Pre, class Compose>
struct tFormatAccess32 : tFormatAccess<Plain, Pre> {
  tFormatAccess32(agg::rendering_buffer& rows, uint8_t format, rWriteBox& writes)
      : tFormatAccess<Plain, Pre>(rows, format, writes), compose(rows, format, false, writes) {
    compose.SetCompositionMode(COMPOSITION_SRC_OVER);
  }
  tPixelAccess<Compose> compose;
};

// Every accessor the six formats have over one row accessor, made once; they join their
// writes into one box.
struct rAccessSet {
  rAccessSet(agg::rendering_buffer& rows, rWriteBox& writes)
      : rgb24(rows, px24RGB, writes), bgr24(rows, px24BGR, writes), rgba32(rows, px32RGBA, writes),
        bgra32(rows, px32BGRA, writes), argb32(rows, px32ARGB, writes), abgr32(rows, px32ABGR, writes) {}

  // Null for a format outside the six.
  cPixelAccess* Plain(uint8_t format) {
    switch (format) {
      case px24RGB: return &rgb24.plain;
      case px24BGR: return &bgr24.plain;
      case px32RGBA: return &rgba32.plain;
      case px32BGRA: return &bgra32.plain;
      case px32ARGB: return &argb32.plain;
      case px32ABGR: return &abgr32.plain;
      default: return nullptr;
    }
  }
  // Null for the 24-bit formats too.
  cPixelAccess* Compose(uint8_t format) {
    switch (format) {
      case px32RGBA: return &rgba32.compose;
      case px32BGRA: return &bgra32.compose;
      case px32ARGB: return &argb32.compose;
      case px32ABGR: return &abgr32.compose;
      default: return nullptr;
    }
  }
  cPixelAccess* Pre(uint8_t format) {
    switch (format) {
      case px24RGB: return &rgb24.pre;
      case px24BGR: return &bgr24.pre;
      case px32RGBA: return &rgba32.pre;
      case px32BGRA: return &bgra32.pre;
      case px32ARGB: return &argb32.pre;
      case px32ABGR: return &abgr32.pre;
      default: return nullptr;
    }
  }

  tFormatAccess<agg::pixfmt_rgb24, agg::pixfmt_rgb24_pre> rgb24;
  tFormatAccess<agg::pixfmt_bgr24, agg::pixfmt_bgr24_pre> bgr24;
  tFormatAccess32<agg::pixfmt_rgba32, agg::pixfmt_rgba32_pre, pixfmt_compose_rgba32> rgba32;
  tFormatAccess32<agg::pixfmt_bgra32, agg::pixfmt_bgra32_pre, pixfmt_compose_bgra32> bgra32;
  tFormatAccess32<agg::pixfmt_argb32, agg::pixfmt_argb32_pre, pixfmt_compose_argb32> argb32;
  tFormatAccess32<agg::pixfmt_abgr32, agg::pixfmt_abgr32_pre, pixfmt_compose_abgr32> abgr32;
};

int32_t format_bytes(uint8_t format) {
  switch (format) {
    case px24RGB:
    case px24BGR:
      return 3;
    case px32RGBA:
    case px32BGRA:
    case px32ARGB:
    case px32ABGR:
      return 4;
    default:
      return 0;
  }
}

// Byte offset of alpha inside a pixel of a 32-bit format.
int alpha_offset(uint8_t format) { return format == px32ARGB || format == px32ABGR ? 0 : 3; }

}  // namespace

// ---- cSurface ----

struct cSurface::rAccessors {
  // The row accessors and write boxes come first: the sets point at them.
  agg::rendering_buffer rows;
  agg::rendering_buffer layer;
  // The surface's writes (Writes); the layer's are composed back through the surface's row
  // routines, which note them there, so its own box is never read.
  rWriteBox writes;
  rWriteBox layer_writes;
  rAccessSet on_surface{rows, writes};
  rAccessSet on_layer{layer, layer_writes};
  cPixelAccess* slots[6] = {};
};

cSurface::cSurface() : mAccessors(std::make_unique<rAccessors>()) {}

cSurface::~cSurface() = default;

int32_t cSurface::PixelBytes() const { return mBound ? format_bytes(mFormat) : 0; }

uint8_t* cSurface::Row(int32_t y) const {
  if (!mBound || y < 0 || y >= mHeight) return nullptr;
  mAccessors->writes.known = false;
  return mAccessors->rows.row_ptr(y);
}

const uint8_t* cSurface::ReadRow(int32_t y) const {
  if (!mBound || y < 0 || y >= mHeight) return nullptr;
  return mAccessors->rows.row_ptr(y);
}

uint8_t* cSurface::WriteRow(int32_t y, int32_t x1, int32_t x2) {
  if (!mBound || y < 0 || y >= mHeight) return nullptr;
  if (x1 < x2) mAccessors->writes.Join(x1, y, unsigned(x2 - x1), 1);
  return mAccessors->rows.row_ptr(y);
}

void cSurface::StartWrites() {
  if (mBound) mAccessors->writes.Start(mWidth, mHeight);
}

rSurfaceWrites cSurface::Writes() const {
  const rWriteBox& w = mAccessors->writes;
  rSurfaceWrites writes{.known = w.known, .cleared = w.cleared};
  // Cut to the surface it was started on, which may be unbound by now.
  const int32_t x1 = std::max(w.x1, 0), y1 = std::max(w.y1, 0);
  const int32_t x2 = std::min(w.x2, w.surface_width), y2 = std::min(w.y2, w.surface_height);
  if (w.known && x1 < x2 && y1 < y2) rect_int_init(writes.box, x1, y1, x2, y2);
  return writes;
}

cPixelAccess* cSurface::Accessor(int32_t index) const {
  if (index < 1 || index > 5) index = 0;
  return mAccessors->slots[index];
}

void cSurface::Attach(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, uint8_t format,
                      bool top_down) {
  rAccessors& a = *mAccessors;
  a.rows.attach(pixels, unsigned(width), unsigned(height), stride);
  a.writes.known = false;
  std::fill(std::begin(a.slots), std::end(a.slots), nullptr);
  a.slots[ACCESSOR_PLAIN] = a.on_surface.Plain(format);
  a.slots[ACCESSOR_PRE] = a.on_surface.Pre(format);
  a.slots[ACCESSOR_COMPOSE] = a.on_surface.Compose(format);
  mPixels = pixels;
  mWidth = width;
  mHeight = height;
  mStride = stride;
  mFormat = format;
  mTopDown = top_down;
  mBound = true;
}

void cSurface::Detach() {
  rAccessors& a = *mAccessors;
  a.rows.attach(nullptr, 0, 0, 0);
  a.layer.attach(nullptr, 0, 0, 0);
  std::fill(std::begin(a.slots), std::end(a.slots), nullptr);
  mPixels = nullptr;
  mWidth = 0;
  mHeight = 0;
  mStride = 0;
  mFormat = 0;
  mBound = false;
}

void cSurface::BindLayer(uint8_t* layer, int32_t pitch) {
  const int32_t bytes = PixelBytes();
  if (bytes == 0 || !layer) return;
  rAccessors& a = *mAccessors;
  a.layer.attach(layer, unsigned(mWidth), unsigned(mHeight), pitch * bytes);
  a.slots[ACCESSOR_LAYER_PLAIN] = a.on_layer.Plain(mFormat);
  a.slots[ACCESSOR_LAYER_PRE] = a.on_layer.Pre(mFormat);
  a.slots[ACCESSOR_LAYER_COMPOSE] = a.on_layer.Compose(mFormat);
}

void cSurface::CopyTo(uint8_t* destination, int32_t pitch) const {
  rRectI all;
  rect_int_init(all, 0, 0, mWidth, mHeight);
  CopyTo(destination, pitch, all);
}

bool cSurface::CutToSurface(const rRectI& area, rRectI& cut) const {
  cut.x1 = std::max(area.x1, 0);
  cut.y1 = std::max(area.y1, 0);
  cut.x2 = std::min(area.x2, mWidth);
  cut.y2 = std::min(area.y2, mHeight);
  return cut.x1 < cut.x2 && cut.y1 < cut.y2;
}

bool cSurface::RowPart(const rRectI& cut, const rRowSpans* spans, int32_t y, int32_t& x1, int32_t& x2) {
  x1 = cut.x1;
  x2 = cut.x2;
  if (spans) {
    x1 = std::max(x1, spans->x1[y]);
    x2 = std::min(x2, spans->x2[y]);
  }
  return x1 < x2;
}

void cSurface::CopyTo(uint8_t* destination, int32_t pitch, const rRectI& area, const rRowSpans* spans) const {
  const int32_t bytes = PixelBytes();
  rRectI cut;
  if (bytes == 0 || !destination || !CutToSurface(area, cut)) return;
  const size_t step = size_t(pitch) * size_t(bytes);
  for (int32_t y = cut.y1; y < cut.y2; ++y) {
    int32_t x1 = 0, x2 = 0;
    if (!RowPart(cut, spans, y, x1, x2)) continue;
    const size_t offset = size_t(x1) * size_t(bytes);
    std::memcpy(destination + size_t(y) * step + offset, ReadRow(y) + offset, size_t(x2 - x1) * size_t(bytes));
  }
}

void cSurface::ComposeLayer(const uint8_t* layer, const uint8_t* mask, bool anti_alias, int32_t pitch) {
  rRectI all;
  rect_int_init(all, 0, 0, mWidth, mHeight);
  ComposeLayer(layer, mask, anti_alias, pitch, all);
}

namespace {

// The length of the run of bytes equal to value from x on, at most to end; eight at a time.
int32_t run_length(const uint8_t* mask, int32_t x, int32_t end, uint8_t value) {
  const uint64_t pattern = 0x0101010101010101ull * value;
  int32_t i = x;
  for (; i + 8 <= end; i += 8) {
    uint64_t word;
    std::memcpy(&word, mask + i, 8);
    if (word != pattern) break;
  }
  while (i < end && mask[i] == value) ++i;
  return i - x;
}

// The surface's pixel s composed from the layer's pixel l under a cover neither 0 nor full.
// Alpha mixes like the colours: clipped drawing on a transparent surface keeps its alpha.
// The shift floors the negative products too.
inline void blend_back(uint8_t* s, const uint8_t* l, int cover, int32_t bytes) {
  for (int32_t c = 0; c < bytes; ++c) s[c] = uint8_t(l[c] + (((256 - cover) * (s[c] - l[c])) >> 8));
}

}  // namespace

void cSurface::ComposeLayer(const uint8_t* layer, const uint8_t* mask, bool anti_alias, int32_t pitch,
                            const rRectI& area, const rRowSpans* spans) {
  const int32_t bytes = PixelBytes();
  rRectI cut;
  if (bytes == 0 || !layer || !mask || !CutToSurface(area, cut)) return;
  const size_t step = size_t(pitch) * size_t(bytes);
  for (int32_t y = cut.y1; y < cut.y2; ++y) {
    int32_t x = 0, end = 0;
    if (!RowPart(cut, spans, y, x, end)) continue;
    ComposeRow(y, layer + size_t(y) * step, mask + size_t(y) * size_t(pitch), anti_alias, x, end);
  }
}

void cSurface::ComposeDrawingByRuns(uint8_t* row, const uint8_t* mask, bool anti_alias, int32_t pitch,
                                    const rRectI& area, const rRowSpans* spans,
                                    const std::function<bool(int32_t y)>& has,
                                    const std::function<void(int32_t y, int32_t x1, int32_t x2, uint8_t* row)>& draw) {
  const int32_t bytes = PixelBytes();
  rRectI cut;
  if (bytes == 0 || !row || !mask || !CutToSurface(area, cut)) return;
  for (int32_t y = cut.y1; y < cut.y2; ++y) {
    int32_t x = 0, end = 0;
    if (!RowPart(cut, spans, y, x, end) || !has(y)) continue;
    const uint8_t* m = mask + size_t(y) * size_t(pitch);
    const int32_t full1 = spans && spans->full1 ? spans->full1[y] : 0;
    const int32_t full2 = spans && spans->full1 ? spans->full2[y] : 0;
    while (x < end) {
      if (x >= full1 && x < full2) {
        const int32_t to = std::min(end, full2);
        // Noted here, whatever way draw writes.
        WriteRow(y, x, to);
        draw(y, x, to, nullptr);
        x = to;
        continue;
      }
      const uint8_t cover = m[x];
      if (cover == 0 || cover == 255) {
        const int32_t run = run_length(m, x, end, cover);
        if (cover == 255) {
          WriteRow(y, x, x + run);
          draw(y, x, x + run, nullptr);
        }
        x += run;
        continue;
      }
      const int32_t from = x;
      while (x < end && m[x] != 0 && m[x] != 255) ++x;
      if (!anti_alias) continue;
      DrawOnCopy(row, y, from, x, draw);
      ComposeRow(y, row, m, true, from, x);
    }
  }
}

void cSurface::ComposeDrawingSpan(uint8_t* row, bool anti_alias, int32_t y, int32_t x, int32_t end,
                                  const uint8_t* covers, bool run,
                                  const std::function<void(int32_t y, int32_t x1, int32_t x2, uint8_t* row)>& draw) {
  const int32_t bytes = PixelBytes();
  if (bytes == 0 || !row || !covers || y < 0 || y >= mHeight || x < 0) return;
  end = std::min(end, mWidth);
  if (x >= end) return;
  uint8_t* s = WriteRow(y, x, end);
  if (run) {
    if (*covers == 255) {
      draw(y, x, end, nullptr);
    } else if (anti_alias) {
      DrawOnCopy(row, y, x, end, draw);
      for (int32_t i = x; i < end; ++i) blend_back(s + size_t(i) * bytes, row + size_t(i) * bytes, *covers, bytes);
    }
    return;
  }
  // covers[i - start] is pixel i's.
  const int32_t start = x;
  while (x < end) {
    const int32_t from = x;
    if (covers[x - start] == 255) {
      while (x < end && covers[x - start] == 255) ++x;
      draw(y, from, x, nullptr);
      continue;
    }
    while (x < end && covers[x - start] != 255) ++x;
    if (!anti_alias) continue;
    DrawOnCopy(row, y, from, x, draw);
    for (int32_t i = from; i < x; ++i) {
      blend_back(s + size_t(i) * bytes, row + size_t(i) * bytes, covers[i - start], bytes);
    }
  }
}

void cSurface::ComposeOpaqueSpan(const uint8_t* pixel, bool anti_alias, int32_t y, int32_t x, int32_t end,
                                 const uint8_t* covers, bool run) {
  const int32_t bytes = PixelBytes();
  if (bytes == 0 || !pixel || !covers || y < 0 || y >= mHeight || x < 0) return;
  end = std::min(end, mWidth);
  if (x >= end) return;
  uint8_t* s = WriteRow(y, x, end);
  if (run && *covers == 255 && bytes == 4) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    fill_words(s + size_t(x) * 4, unsigned(end - x), word);
    return;
  }
  // The pixel's size fixed, so that its copy and blend are a few moves.
  auto compose = [&]<int32_t Bytes>() {
    for (int32_t i = x; i < end; ++i) {
      const int cover = run ? *covers : covers[i - x];
      uint8_t* at = s + size_t(i) * Bytes;
      if (cover == 255) {
        std::memcpy(at, pixel, Bytes);
      } else if (anti_alias) {
        blend_back(at, pixel, cover, Bytes);
      }
    }
  };
  if (bytes == 4) {
    compose.operator()<4>();
  } else {
    compose.operator()<3>();
  }
}

void cSurface::DrawOnCopy(uint8_t* row, int32_t y, int32_t from, int32_t end,
                          const std::function<void(int32_t y, int32_t x1, int32_t x2, uint8_t* row)>& draw) const {
  const size_t offset = size_t(from) * size_t(PixelBytes());
  std::memcpy(row + offset, ReadRow(y) + offset, size_t(end - from) * size_t(PixelBytes()));
  draw(y, from, end, row);
}

void cSurface::ComposeRow(int32_t y, const uint8_t* l, const uint8_t* m, bool anti_alias, int32_t x, int32_t end) {
  const int32_t bytes = PixelBytes();
  uint8_t* s = WriteRow(y, x, end);
  while (x < end) {
    const int cover = m[x];
    if (cover == 0 || cover == 255) {
      // Whole runs: left alone, or copied at once.
      const int32_t run = run_length(m, x, end, uint8_t(cover));
      if (cover == 255) std::memcpy(s + size_t(x) * bytes, l + size_t(x) * bytes, size_t(run) * bytes);
      x += run;
      continue;
    }
    if (anti_alias) blend_back(s + size_t(x) * bytes, l + size_t(x) * bytes, cover, bytes);
    ++x;
  }
}

void cSurface::Demultiply() {
  if (PixelBytes() != 4) return;
  const int a = alpha_offset(mFormat);
  for (int32_t y = 0; y < mHeight; ++y) {
    uint8_t* p = WriteRow(y, 0, mWidth);
    for (int32_t x = 0; x < mWidth; ++x, p += 4) {
      const unsigned alpha = p[a];
      if (alpha == 255) continue;
      for (int c = 0; c < 4; ++c) {
        if (c == a) continue;
        p[c] = alpha == 0 ? 0 : uint8_t(std::min(255u, p[c] * 255u / alpha));
      }
    }
  }
}

// ---- cSurfaceBitmap ----

bool cSurfaceBitmap::Bind(cBitmap* bitmap, bool top_down) {
  return zef_guarded(this, false, [&] {
    if (!bitmap) raise_contract_error(errPreCondition, "{bitmap=NIL}");
    if (!bitmap->IsOpened()) raise_contract_error(errPreCondition, "{not bitmap.IsOpened}");
    const uint8_t format = bitmap->PixelGeometry()->pixel_format;
    if (format_bytes(format) == 0) {
      raise_contract_error(errPreCondition, "{bitmap.PixelGeometry.pixel_format is Unsupported}");
    }
    // AGG addresses rows with an int stride.
    if (bitmap->Stride() > std::numeric_limits<int32_t>::max()) {
      raise_contract_error(errPreCondition, "{bitmap.Stride is out of range}");
    }
    const int32_t stride = top_down ? int32_t(bitmap->Stride()) : -int32_t(bitmap->Stride());
    if (IsAssigned() && mBitmap == bitmap && Pixels() == bitmap->Data() && Width() == bitmap->Width() &&
        Height() == bitmap->Height() && Stride() == stride && PixelFormat() == format && IsTopDown() == top_down) {
      return true;
    }
    Attach(bitmap->Data(), bitmap->Width(), bitmap->Height(), stride, format, top_down);
    mBitmap = bitmap;
    return true;
  });
}

void cSurfaceBitmap::Unbind() {
  Detach();
  mBitmap = nullptr;
}

// ---- cSurfaceBitmapRGBA ----

bool cSurfaceBitmapRGBA::Bind(rRGBABuffer* buffer) {
  Detach();
  mBuffer = buffer;
  if (!buffer || !buffer->IsValid()) return false;
  Attach(buffer->Pixels(), buffer->Width(), buffer->Height(), buffer->Pitch(), px32RGBA, true);
  return true;
}

// ---- rRGBABuffer ----

namespace {

static_assert(std::endian::native == std::endian::little, "the row converters read pixels as little-endian words");

// Four pixels in one vector register (GCC's and clang's vector extension, SSE2 here).
using tPixels4 = uint32_t __attribute__((vector_size(16)));

// A pixel word (or four) of a 32-bit format as R, G, B, A bytes; the template arguments are
// the byte offsets of the channels in the source pixel.
template <int R, int G, int B, int A, class W>
inline W to_rgba(W v) {
  return ((v >> (8 * R)) & 0xFF) | (((v >> (8 * G)) & 0xFF) << 8) | (((v >> (8 * B)) & 0xFF) << 16) |
         (((v >> (8 * A)) & 0xFF) << 24);
}

// One row of a 32-bit format into R, G, B, A bytes, four pixels at a time.
template <int R, int G, int B, int A>
void convert_row32(const uint8_t* source, uint8_t* target, int32_t width) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    tPixels4 v;
    std::memcpy(&v, source + 4 * x, sizeof v);
    v = to_rgba<R, G, B, A>(v);
    std::memcpy(target + 4 * x, &v, sizeof v);
  }
  for (; x < width; ++x) {
    uint32_t v;
    std::memcpy(&v, source + 4 * x, 4);
    v = to_rgba<R, G, B, A>(v);
    std::memcpy(target + 4 * x, &v, 4);
  }
}

template <int R, int G, int B>
void convert_row24(const uint8_t* source, uint8_t* target, int32_t width) {
  for (int32_t x = 0; x < width; ++x, source += 3) {
    const uint32_t out = uint32_t(source[R]) | (uint32_t(source[G]) << 8) | (uint32_t(source[B]) << 16) | 0xFF000000u;
    std::memcpy(target + 4 * x, &out, 4);
  }
}

using tRowConverter = void (*)(const uint8_t* source, uint8_t* target, int32_t width);

void copy_row(const uint8_t* source, uint8_t* target, int32_t width) { std::memcpy(target, source, size_t(width) * 4); }

// The converter of a format, the channel offsets those of the bitmap catalogue; null for
// other formats.
tRowConverter row_converter(uint8_t format) {
  switch (format) {
    case px24RGB: return convert_row24<0, 1, 2>;
    case px24BGR: return convert_row24<2, 1, 0>;
    case px32RGBA: return copy_row;
    case px32BGRA: return convert_row32<2, 1, 0, 3>;
    case px32ARGB: return convert_row32<1, 2, 3, 0>;
    case px32ABGR: return convert_row32<3, 2, 1, 0>;
    default: return nullptr;
  }
}

// R, G and B of each pixel of an RGBA row times its A, rounded as AGG's premultiply does;
// opaque pixels, the usual ones, are passed over.
void premultiply_row(uint8_t* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x, row += 4) {
    const unsigned a = row[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const unsigned t = row[c] * a + 128;
      row[c] = uint8_t((t + (t >> 8)) >> 8);
    }
  }
}

}  // namespace

rRGBABuffer::~rRGBABuffer() { mem_free_large(mStorage); }

bool rRGBABuffer::Reserve(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  if (mStorage && mAllocatedWidth >= width && mAllocatedHeight >= height) return true;
  // The pitch is an int32 and the size must fit 64 bits; mem_alloc refuses what the
  // process cannot address.
  if (int64_t(width) > std::numeric_limits<int32_t>::max() / 4) return false;
  const int64_t pitch = int64_t(width) * 4;
  if (int64_t(height) > std::numeric_limits<int64_t>::max() / pitch) return false;
  // A picture's copy is made again for every drawing context that draws it: large blocks
  // come from the kept ones, so that a copy does not pay a fault for every page anew.
  mem_free_large(mStorage);
  mAllocatedWidth = 0;
  mAllocatedHeight = 0;
  mPitch = 0;
  if (!mem_alloc_large(mStorage, pitch * height)) return false;
  mAllocatedWidth = width;
  mAllocatedHeight = height;
  mPitch = int32_t(pitch);
  return true;
}

std::unique_ptr<rRGBABuffer> rRGBABuffer::Clone() const {
  auto copy = std::make_unique<rRGBABuffer>();
  if (mStorage) {
    if (!copy->Reserve(mAllocatedWidth, mAllocatedHeight)) return nullptr;
    std::memcpy(copy->mStorage, mStorage, size_t(mPitch) * size_t(mAllocatedHeight));
  }
  copy->mWidth = mWidth;
  copy->mHeight = mHeight;
  copy->mValid = mValid;
  copy->mSourceId = mSourceId;
  copy->mSourceSerial = mSourceSerial;
  copy->mSourceStamp = mSourceStamp;
  copy->mPremultiplied = mPremultiplied;
  return copy;
}

bool rRGBABuffer::Allocate(int32_t width, int32_t height) {
  mValid = false;
  mPremultiplied = false;
  mSourceId = 0;
  mSourceSerial = -1;
  mSourceStamp = -1;
  mWidth = std::max(width, 0);
  mHeight = std::max(height, 0);
  if (!Reserve(width, height)) return false;
  for (int32_t y = 0; y < height; ++y) std::memset(Row(y), 0, size_t(width) * 4);
  mValid = true;
  return true;
}

uint8_t* rRGBABuffer::Row(int32_t y) const {
  if (!mStorage || y < 0 || y >= mHeight) return nullptr;
  return mStorage + size_t(y) * size_t(mPitch);
}

bool rRGBABuffer::FillFromBitmap(const cBitmap* bitmap, bool premultiply) {
  mValid = false;
  if (!bitmap || !bitmap->IsOpened()) return false;
  const uint8_t format = bitmap->PixelGeometry()->pixel_format;
  const tRowConverter convert = row_converter(format);
  if (!convert) return false;
  // Pixels without alpha are the same either way.
  const bool multiply = premultiply && format != px24RGB && format != px24BGR;
  mWidth = bitmap->Width();
  mHeight = bitmap->Height();
  if (mStorage && mSourceId == bitmap->BufferId() && mSourceSerial >= 0 && mSourceStamp >= 0 &&
      mSourceSerial == bitmap->Serial() && mSourceStamp == bitmap->SizeSerial() && mPremultiplied == premultiply) {
    mValid = true;
    return true;
  }
  mSourceId = 0;
  mSourceSerial = -1;
  mSourceStamp = -1;
  if (!Reserve(mWidth, mHeight)) return false;
  const uint8_t* source = bitmap->Data();
  const size_t source_stride = size_t(bitmap->Stride());
  for (int32_t y = 0; y < mHeight; ++y) {
    uint8_t* row = Row(y);
    convert(source + size_t(y) * source_stride, row, mWidth);
    if (multiply) premultiply_row(row, mWidth);
  }
  mPremultiplied = premultiply;
  mSourceId = bitmap->BufferId();
  mSourceSerial = bitmap->Serial();
  mSourceStamp = bitmap->SizeSerial();
  mValid = true;
  return true;
}
