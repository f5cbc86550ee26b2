#include "framework/codecs/zef_png_data.h"

#include <libdeflate.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEF_PNG_X86 1
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/zef_base_cpu.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"

namespace {

// Runs a step whose failure is recorded in the owner's log and answered with false.
template <class F>
bool png_step(cBase* owner, F&& body) {
  return zef_guarded(owner, false, [&] {
    body();
    return true;
  });
}

std::string zlib_tag(const char* call, const z_stream& z) {
  return std::string("{") + call + ":" + (z.msg ? z.msg : "") + "}";
}

#if defined(__SSE2__)
// Pixels of 3 or 4 bytes filtered with Sub, Average or Paeth depend on the pixel to their
// left, so they are undone one pixel at a time with the pixel's bytes side by side in
// 16-bit lanes.
// Loads a pixel into 16-bit lanes. A 3-byte pixel is read with the next byte (a 4-byte load
// is much faster than assembling 3 bytes) unless it is the last one of the row.
template <int Bpp>
inline __m128i load_pixel(const uint8_t* p, bool last) {
  uint32_t v = 0;
  if (Bpp == 4 || !last) {
    std::memcpy(&v, p, 4);
  } else {
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

template <int Bpp>
inline void store_pixel(uint8_t* p, __m128i v) {
  const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
  std::memcpy(p, &bytes, Bpp);
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
inline __m128i select16(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
inline __m128i loadu(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storeu(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The Paeth predictor of 8 samples in 16-bit lanes.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
  const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
  const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
  // Ties go to the left byte, then the one above.
  return select16(_mm_cmpeq_epi16(smallest, pa), a, select16(_mm_cmpeq_epi16(smallest, pb), b, c));
}

// The Paeth predictor of 16 bytes.
inline __m128i paeth_bytes(__m128i a, __m128i b, __m128i c) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = paeth16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), _mm_unpacklo_epi8(c, z));
  const __m128i hi = paeth16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), _mm_unpackhi_epi8(c, z));
  return _mm_packus_epi16(lo, hi);
}

template <int Bpp>
bool unfilter_pixels(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t n) {
  if (filter < 1 || filter > 4 || filter == 2 || n % Bpp != 0) return false;
  const __m128i low = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (int64_t i = 0; i < n; i += Bpp) {
    const bool last = i + Bpp >= n;
    __m128i x = load_pixel<Bpp>(row + i, last);
    if (filter == 1) {
      x = _mm_add_epi16(x, a);
    } else {
      const __m128i b = load_pixel<Bpp>(prior + i, last);
      if (filter == 3) {
        x = _mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, b), 1));
      } else {
        x = _mm_add_epi16(x, paeth16(a, b, c));
        c = b;
      }
    }
    a = _mm_and_si128(x, low);
    store_pixel<Bpp>(row + i, a);
  }
  return true;
}
#endif

// ---- processor features ----

#ifdef ZEF_PNG_X86
bool has_sse41() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1");
  }();
  return supported;
}

bool has_popcnt() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
  }();
  return supported;
}

// A pixel's bytes in 16-bit lanes, read as load_pixel reads them.
template <int Bpp>
__attribute__((target("sse4.1"))) inline __m128i load_widened(const uint8_t* p, bool last) {
  uint32_t v = 0;
  if (Bpp == 4 || !last) {
    std::memcpy(&v, p, 4);
  } else {
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  return _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(v)));
}

// Paeth rows of 3- or 4-byte pixels with SSE4.1. Each pixel waits for the one to its left,
// so what counts is the chain from one pixel's result to the next. With e = b - c and
// d = a - c, the predictor is a unless min(e, -2e) < d < max(e, -2e); else b when
// |d| <= |d + e|, which is a >= c - e / 2 for e > 0 and a <= c + |e| / 2 for e < 0 (the
// halves rounded down); else c. Every bound comes from the row above, so the left pixel
// only meets three comparisons and two blends before the add that makes the next one.
template <int Bpp>
[[gnu::always_inline]] __attribute__((target("sse4.1"))) inline void unpaeth_rows(uint8_t* row, const uint8_t* prior,
                                                                                   int64_t n) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(-1);
  __m128i a = zero, c = zero;
  for (int64_t i = 0; i < n; i += Bpp) {
    const bool last = i + Bpp >= n;
    const __m128i b = load_widened<Bpp>(prior + i, last);
    const __m128i x = load_widened<Bpp>(row + i, last);
    const __m128i e = _mm_sub_epi16(b, c);
    const __m128i minus_2e = _mm_sub_epi16(zero, _mm_add_epi16(e, e));
    const __m128i low = _mm_add_epi16(c, _mm_min_epi16(e, minus_2e));
    const __m128i high = _mm_add_epi16(c, _mm_max_epi16(e, minus_2e));
    const __m128i negative = _mm_cmpgt_epi16(zero, e);
    const __m128i half = _mm_srai_epi16(_mm_abs_epi16(e), 1);
    const __m128i b_bound = _mm_add_epi16(c, _mm_xor_si128(half, _mm_xor_si128(negative, ones)));
    // The chain from a.
    const __m128i not_a = _mm_and_si128(_mm_cmpgt_epi16(a, low), _mm_cmpgt_epi16(high, a));
    const __m128i take_b = _mm_xor_si128(_mm_cmpgt_epi16(a, b_bound), negative);
    const __m128i predicted = _mm_blendv_epi8(a, _mm_blendv_epi8(c, b, take_b), not_a);
    // Both high bytes are 0: a byte-wise add is the sum modulo 256 with the high byte 0.
    a = _mm_add_epi8(x, predicted);
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
    std::memcpy(row + i, &bytes, Bpp);
    c = b;
  }
}

template <int Bpp>
__attribute__((target("sse4.1"))) void unpaeth_sse41(uint8_t* row, const uint8_t* prior, int64_t n) {
  unpaeth_rows<Bpp>(row, prior, n);
}

// The same loop in AVX's encoding: three operands, and the blends' masks in any register.
// GCC 12 compiles the SSE4.1 form with copies into xmm0 and of the left pixel back and
// forth on the chain from pixel to pixel (RGBA decoding 4.65 ms against clang's 2.66); its
// AVX form takes 3.0. Clang keeps the SSE4.1 chain short, and there AVX's blend, two
// micro-operations against the legacy form's one on current Intel cores, costs it a tenth
// (3.0 ms), so each compiler takes its faster form.
#if defined(__clang__)
constexpr bool cnPaethInAvx = false;
#else
constexpr bool cnPaethInAvx = true;
#endif
template <int Bpp>
__attribute__((target("avx2"))) void unpaeth_avx2(uint8_t* row, const uint8_t* prior, int64_t n) {
  unpaeth_rows<Bpp>(row, prior, n);
}
#endif

// The code a Paeth row may take beyond the plain one.
enum class ePaethCode : uint8_t { plain, sse41, avx2 };

ePaethCode paeth_code(ePNGCpuPath path) {
#ifdef ZEF_PNG_X86
  if (path == ePNGCpuPath::plain || !has_sse41()) return ePaethCode::plain;
  const bool avx2 = path == ePNGCpuPath::avx2 || (path == ePNGCpuPath::best && cnPaethInAvx);
  return avx2 && cpu_has_avx2() ? ePaethCode::avx2 : ePaethCode::sse41;
#else
  (void)path;
  return ePaethCode::plain;
#endif
}

// ---- unfiltering ----

template <int Bpp>
void unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t n, int32_t bpp_runtime, ePaethCode paeth) {
#ifdef ZEF_PNG_X86
  if constexpr (Bpp == 3 || Bpp == 4) {
    if (paeth != ePaethCode::plain && filter == 4 && n % Bpp == 0) {
      return paeth == ePaethCode::avx2 ? unpaeth_avx2<Bpp>(row, prior, n) : unpaeth_sse41<Bpp>(row, prior, n);
    }
  }
#else
  (void)paeth;
#endif
#if defined(__SSE2__)
  if constexpr (Bpp == 3 || Bpp == 4) {
    if (unfilter_pixels<Bpp>(filter, row, prior, n)) return;
  }
#endif
  const int64_t bpp = Bpp > 0 ? Bpp : bpp_runtime;
  const int64_t first = std::min(bpp, n);
  switch (filter) {
    case 1:
      for (int64_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      break;
    case 2: {
      int64_t i = 0;
#if defined(__SSE2__)
      for (; i + 16 <= n; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
      }
#endif
      for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
      break;
    }
    case 3:
      for (int64_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
      for (int64_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
      break;
    case 4:
      // With no left neighbour the predictor is always the byte above.
      for (int64_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + prior[i]);
      for (int64_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + png_paeth(row[i - bpp], prior[i], prior[i - bpp]));
      break;
    default: break;
  }
}

// ---- row decoders ----

// A bitmap layout: byte offsets of red, green, blue and alpha, and bytes per pixel.
template <int R, int G, int B, int A, int Bytes>
struct tLayout {
  static constexpr int r = R, g = G, b = B, a = A, bytes = Bytes;
};
using fBGR = tLayout<2, 1, 0, 3, 3>;
using fRGB = tLayout<0, 1, 2, 3, 3>;
using fBGRA = tLayout<2, 1, 0, 3, 4>;
using fRGBA = tLayout<0, 1, 2, 3, 4>;

struct rDecode {
  const uint8_t* table;         // sample table
  const uint8_t (*palette)[3];  // grey levels or palette entries, 256 of them
  const uint8_t* alphas;        // palette alphas, or null
  int32_t alpha_count;
  const uint8_t (*packed)[4];   // the palette's colours in the bitmap's byte order
};
// Decodes count pixels of src into dst, step bytes apart.
using tRowDecoder = void (*)(const rDecode& c, const uint8_t* src, int64_t count, uint8_t* dst, int64_t step);

// Grey and palette samples through the level or palette table.
template <class F, int Depth>
void decode_indexed(const rDecode& c, const uint8_t* s, int64_t n, uint8_t* d, int64_t step) {
  auto index = [s](int64_t x) -> unsigned {
    if constexpr (Depth == 8) {
      return s[x];
    } else if constexpr (Depth == 16) {
      return s[2 * x];
    } else {
      constexpr int per = 8 / Depth;
      return (s[x / per] >> (8 - Depth * (x % per + 1))) & ((1 << Depth) - 1);
    }
  };
  if constexpr (F::bytes == 3) {
    if (step == 3 && n > 0) {
      // Whole rows: one 4-byte store a pixel, whose last byte the next pixel overwrites.
      const uint8_t(*packed)[4] = c.packed;
      for (int64_t x = 0; x + 1 < n; ++x) std::memcpy(d + 3 * x, packed[index(x)], 4);
      std::memcpy(d + 3 * (n - 1), packed[index(n - 1)], 3);
      return;
    }
  }
  const uint8_t(*pal)[3] = c.palette;
  for (int64_t x = 0; x < n; ++x, d += step) {
    const unsigned v = index(x);
    d[F::r] = pal[v][0];
    d[F::g] = pal[v][1];
    d[F::b] = pal[v][2];
    if constexpr (F::bytes == 4) {
      if (int32_t(v) < c.alpha_count) d[F::a] = c.alphas[v];
    }
  }
}

// Colour samples (and alpha) of 8 or 16 bits; 16-bit samples keep their high byte.
template <class F, int Channels, bool Wide, bool Table>
void decode_direct(const rDecode& c, const uint8_t* s, int64_t n, uint8_t* d, int64_t step) {
  constexpr int w = Wide ? 2 : 1;
  const uint8_t* t = c.table;
  auto map = [t](uint8_t v) { return Table ? t[v] : v; };
  for (int64_t x = 0; x < n; ++x, s += Channels * w, d += step) {
    if constexpr (Channels <= 2) {
      const uint8_t v = map(s[0]);
      d[F::r] = v;
      d[F::g] = v;
      d[F::b] = v;
      if constexpr (Channels == 2 && F::bytes == 4) d[F::a] = s[w];
    } else {
      d[F::r] = map(s[0]);
      d[F::g] = map(s[w]);
      d[F::b] = map(s[2 * w]);
      if constexpr (Channels == 4 && F::bytes == 4) d[F::a] = s[3 * w];
    }
  }
}

// 8-bit RGB or RGBA samples into a layout of the same channels. Whole rows in the file's
// order are copied; blue first, the red and blue bytes change places.
template <class F>
void decode_same_channels(const rDecode& c, const uint8_t* s, int64_t n, uint8_t* d, int64_t step) {
  constexpr int channels = F::bytes;
  if (step != channels) return decode_direct<F, channels, false, false>(c, s, n, d, step);
  if constexpr (F::r == 0) {
    std::memcpy(d, s, size_t(n * channels));
    return;
  }
  int64_t x = 0;
#if defined(__SSE2__)
  if constexpr (channels == 4) {
    const __m128i green_alpha = _mm_set1_epi32(int(0xFF00FF00u)), red_blue = _mm_set1_epi32(0x00FF00FF);
    for (; x + 4 <= n; x += 4) {
      const __m128i v = loadu(s + 4 * x);
      const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_and_si128(v, red_blue), 0xB1), 0xB1);
      storeu(d + 4 * x, _mm_or_si128(_mm_and_si128(v, green_alpha), swapped));
    }
  }
#endif
  decode_direct<F, channels, false, false>(c, s + x * channels, n - x, d + x * channels, step);
}

#ifdef ZEF_PNG_X86
// 8-bit RGB samples into whole BGR rows, five pixels a shuffle.
__attribute__((target("sse4.1"))) void decode_bgr_sse41(const rDecode& c, const uint8_t* s, int64_t n, uint8_t* d,
                                                      int64_t step) {
  if (step != 3) return decode_direct<fBGR, 3, false, false>(c, s, n, d, step);
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int64_t x = 0;
  // 16 bytes are read and written for 15: the 16th is the next pixel's, written again.
  for (; x + 6 <= n; x += 5) storeu(d + 3 * x, _mm_shuffle_epi8(loadu(s + 3 * x), swap));
  decode_direct<fBGR, 3, false, false>(c, s + 3 * x, n - x, d + 3 * x, step);
}
#endif

template <class F, int Channels>
tRowDecoder direct(uint8_t depth, bool identity, bool sse41) {
  switch (depth) {
    case 8:
      if (!identity) return decode_direct<F, Channels, false, true>;
      if constexpr (Channels == F::bytes && Channels >= 3) {
#ifdef ZEF_PNG_X86
        if constexpr (std::is_same_v<F, fBGR>) {
          if (sse41) return decode_bgr_sse41;
        }
#endif
        return decode_same_channels<F>;
      }
      (void)sse41;
      return decode_direct<F, Channels, false, false>;
    case 16: return identity ? decode_direct<F, Channels, true, false> : decode_direct<F, Channels, true, true>;
    default: return nullptr;
  }
}

template <class F>
tRowDecoder choose_decoder(uint8_t color_type, uint8_t depth, bool identity, bool sse41) {
  switch (color_type) {
    case cnCM_Grey:
      if (depth == 16) return decode_indexed<F, 16>;
      [[fallthrough]];  // grey levels are looked up like palette entries
    case cnCM_Palette:
      switch (depth) {
        case 1: return decode_indexed<F, 1>;
        case 2: return decode_indexed<F, 2>;
        case 4: return decode_indexed<F, 4>;
        case 8: return decode_indexed<F, 8>;
        default: return nullptr;
      }
    case cnCM_RGB: return direct<F, 3>(depth, identity, sse41);
    case cnCM_GreyAlpha: return direct<F, 2>(depth, identity, sse41);
    case cnCM_RGBA: return direct<F, 4>(depth, identity, sse41);
    default: return nullptr;
  }
}

tRowDecoder choose_decoder(uint8_t pixel_format, uint8_t color_type, uint8_t depth, bool identity, bool sse41) {
  switch (pixel_format) {
    case px24BGR: return choose_decoder<fBGR>(color_type, depth, identity, sse41);
    case px24RGB: return choose_decoder<fRGB>(color_type, depth, identity, sse41);
    case px32BGRA: return choose_decoder<fBGRA>(color_type, depth, identity, sse41);
    case px32RGBA: return choose_decoder<fRGBA>(color_type, depth, identity, sse41);
    default: return nullptr;
  }
}

// Blends count pixels over the background by their alpha: opaque pixels keep their colour,
// transparent ones take the background's.
void blend_row(uint8_t* d, int64_t n, int64_t step, const uint8_t* o, const uint8_t bg[3]) {
  for (int64_t x = 0; x < n; ++x, d += step) {
    const int a = d[o[3]];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const int t = (d[o[c]] - bg[c]) * a;
      d[o[c]] = uint8_t(bg[c] + (t >= 0 ? (t + 127) / 255 : -((127 - t) / 255)));
    }
  }
}

// ---- the writer's row encoders ----

void encode_row(const uint8_t* s, int64_t width, int bytes, const uint8_t* o, bool alpha, uint8_t* d, bool sse41) {
  // Bitmaps of exactly the file's channels: a copy, or red and blue changing places, which
  // is what the decoder does the other way.
  if (bytes == (alpha ? 4 : 3) && o[1] == 1 && (!alpha || o[3] == 3)) {
    if (o[0] == 0 && o[2] == 2) {
      std::memcpy(d, s, size_t(width * bytes));
      return;
    }
    if (o[0] == 2 && o[2] == 0) {
      const rDecode none{};
      if (alpha) return decode_same_channels<fBGRA>(none, s, width, d, 4);
#ifdef ZEF_PNG_X86
      if (sse41) return decode_bgr_sse41(none, s, width, d, 3);
#endif
      return decode_same_channels<fBGR>(none, s, width, d, 3);
    }
  }
  (void)sse41;
  for (int64_t x = 0; x < width; ++x, s += bytes) {
    *d++ = s[o[0]];
    *d++ = s[o[1]];
    *d++ = s[o[2]];
    if (alpha) *d++ = s[o[3]];
  }
}

// Bytes d from 2 to the end that repeat one of the two bytes before. Compiled twice: the
// popcount is a library call in plain code and one instruction where POPCNT is allowed.
__attribute__((always_inline)) inline int64_t filter_score_body(const uint8_t* c, int64_t n) {
  int64_t score = 0;
  int64_t d = 2;
#if defined(__SSE2__)
  for (; d + 16 <= n; d += 16) {
    const __m128i v = loadu(c + d);
    const __m128i same = _mm_or_si128(_mm_cmpeq_epi8(v, loadu(c + d - 1)), _mm_cmpeq_epi8(v, loadu(c + d - 2)));
    score += __builtin_popcount(unsigned(_mm_movemask_epi8(same)));
  }
#endif
  for (; d < n; ++d) score += (c[d] == c[d - 1]) | (c[d] == c[d - 2]);
  return score;
}

int64_t filter_score(const uint8_t* c, int64_t n) { return filter_score_body(c, n); }

#ifdef ZEF_PNG_X86
__attribute__((target("popcnt"))) int64_t filter_score_popcnt(const uint8_t* c, int64_t n) {
  return filter_score_body(c, n);
}
#endif

// ---- passes ----

// A pass over the image data: its first row and column and its row and column steps.
struct rPass {
  int64_t y0, x0, dy, dx;
  // Rows and columns of the pass in an image of height and width pixels.
  int64_t Height(int64_t height) const { return (height + dy - y0 - 1) / dy; }
  int64_t Width(int64_t width) const { return (width + dx - x0 - 1) / dx; }
};

constexpr rPass cnAdam7Passes[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                    {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
constexpr rPass cnWholeImage[1] = {{0, 0, 1, 1}};

// The seven passes of Adam7, or the one pass of an image without interlacing.
std::span<const rPass> image_passes(bool adam7) {
  return adam7 ? std::span<const rPass>(cnAdam7Passes) : std::span<const rPass>(cnWholeImage);
}

}  // namespace

// ---- public helpers ----

void png_unfilter_row(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t size, int32_t bpp,
                      ePNGCpuPath path) {
  const ePaethCode sse41 = paeth_code(path);
  switch (bpp) {
    case 1: unfilter<1>(filter, row, prior, size, bpp, sse41); break;
    case 2: unfilter<2>(filter, row, prior, size, bpp, sse41); break;
    case 3: unfilter<3>(filter, row, prior, size, bpp, sse41); break;
    case 4: unfilter<4>(filter, row, prior, size, bpp, sse41); break;
    case 6: unfilter<6>(filter, row, prior, size, bpp, sse41); break;
    case 8: unfilter<8>(filter, row, prior, size, bpp, sse41); break;
    default: unfilter<0>(filter, row, prior, size, std::max(bpp, 1), sse41); break;
  }
}

namespace {

// Deflate packs at most 1032 bytes into one.
constexpr int64_t cnZlibMaxRatio = 1032;

}  // namespace

int64_t png_image_data_size(int64_t width, int64_t height, uint8_t color_type, uint8_t depth, bool adam7) {
  constexpr int64_t cnMax = std::numeric_limits<int64_t>::max();
  int64_t total = 0;
  for (const rPass& pass : image_passes(adam7)) {
    const int64_t pass_width = pass.Width(width);
    const int64_t pass_height = pass.Height(height);
    if (pass_width <= 0 || pass_height <= 0) continue;
    const int64_t row = png_row_bytes(pass_width, color_type, depth);
    if (row <= 0) continue;
    int64_t bytes = 0;
    if (__builtin_mul_overflow(row + 1, pass_height, &bytes) || __builtin_add_overflow(total, bytes, &total)) return cnMax;
  }
  return total;
}

void png_check_data_fits(cFlow& flow, int64_t width, int64_t height, uint8_t color_type, uint8_t depth, bool adam7) {
  const int64_t flow_size = flow.Size();
  if (flow_size < 0) return;
  const int64_t data = png_image_data_size(width, height, color_type, depth, adam7);
  if (data / cnZlibMaxRatio > flow_size - flow.Curr() + 64) raise_png_error(errPNGInvalidImageDims, "{dx*dy>flow.Size}");
}

// ---- the writer's filter choice ----

cPNGRowFilter::cPNGRowFilter() = default;

cPNGRowFilter::~cPNGRowFilter() {
  for (uint8_t*& row : mRows) mem_free(row);
}

void cPNGRowFilter::Setup(int64_t row_bytes, int32_t bpp, ePNGCpuPath path) {
  for (uint8_t*& row : mRows) {
    mem_free(row);
    if (!mem_alloc(row, row_bytes + 1)) raise_error(errNEnoughMem, "{mem_alloc}");
    std::memset(row, 0, size_t(row_bytes + 1));
  }
  mRowBytes = row_bytes;
  mBpp = std::max(bpp, 1);
#ifdef ZEF_PNG_X86
  mPopcount = path != ePNGCpuPath::plain && has_popcnt();
#else
  (void)path;
#endif
}

const uint8_t* cPNGRowFilter::Choose(bool no_filter, int32_t& filter) {
  const int64_t n = mRowBytes, bpp = mBpp;
  const uint8_t* raw = mRows[5] + 1;
  const uint8_t* prior = mRows[0] + 1;
  filter = 0;
  if (!no_filter) {
    uint8_t* sub = mRows[1] + 1;
    uint8_t* up = mRows[2] + 1;
    uint8_t* avg = mRows[3] + 1;
    uint8_t* pae = mRows[4] + 1;
    const int64_t first = std::min(bpp, n);
    for (int64_t i = 0; i < first; ++i) {
      sub[i] = raw[i];
      up[i] = uint8_t(raw[i] - prior[i]);
      avg[i] = uint8_t(raw[i] - (prior[i] >> 1));
      pae[i] = uint8_t(raw[i] - prior[i]);
    }
    int64_t i = first;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16) {
      const __m128i x = loadu(raw + i), a = loadu(raw + i - bpp), b = loadu(prior + i), c = loadu(prior + i - bpp);
      storeu(sub + i, _mm_sub_epi8(x, a));
      storeu(up + i, _mm_sub_epi8(x, b));
      // The rounded-up average less the carried-out bit is (a + b) div 2.
      const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
      storeu(avg + i, _mm_sub_epi8(x, mean));
      storeu(pae + i, _mm_sub_epi8(x, paeth_bytes(a, b, c)));
    }
#endif
    for (; i < n; ++i) {
      sub[i] = uint8_t(raw[i] - raw[i - bpp]);
      up[i] = uint8_t(raw[i] - prior[i]);
      avg[i] = uint8_t(raw[i] - ((raw[i - bpp] + prior[i]) >> 1));
      pae[i] = uint8_t(raw[i] - png_paeth(raw[i - bpp], prior[i], prior[i - bpp]));
    }
#ifdef ZEF_PNG_X86
    int64_t (*const score_of)(const uint8_t*, int64_t) = mPopcount ? filter_score_popcnt : filter_score;
#else
    int64_t (*const score_of)(const uint8_t*, int64_t) = filter_score;
#endif
    int64_t best = score_of(raw, n);
    for (int k = 1; k <= 4; ++k) {
      const int64_t score = score_of(mRows[k] + 1, n);
      if (score > best) best = score, filter = k;
    }
  }
  // The raw row becomes the next row's prior and the type-0 candidate.
  std::swap(mRows[0], mRows[5]);
  mRows[filter][0] = uint8_t(filter);
  return mRows[filter];
}

// ---- deflate into IDAT chunks ----

namespace {

// The zlib levels deflated in one call, and the libdeflate level for each: stored blocks
// for 0, and for 1, the writer's default, level 2, whose output measured 6 to 23 % smaller
// than zlib's at level 1 on a screenshot, a picture with soft alpha and a palette picture,
// and faster too. At the higher levels no libdeflate level was always as small as zlib's,
// so zlib keeps them.
constexpr int32_t cnWholeLevels = 2;
constexpr int cnLibdeflateLevel[cnWholeLevels] = {0, 2};

// The two bytes zlib starts a stream with at a level: deflate with a 32 KiB window, and
// the level's class in the FLEVEL bits, which only says how hard the compressor tried.
void zlib_header(int32_t level, uint8_t header[2]) {
  const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  int value = 0x78 << 8 | flevel << 6;
  value += 31 - value % 31;
  header[0] = uint8_t(value >> 8);
  header[1] = uint8_t(value);
}

}  // namespace

cPNGDeflate::cPNGDeflate(cBase* log_owner, const char* save_idat_tag) : mLogOwner(log_owner), mSaveTag(save_idat_tag) {}

cPNGDeflate::~cPNGDeflate() { End(); }

void cPNGDeflate::End() {
  if (mStream) {
    deflateEnd(mStream);
    delete mStream;
    mStream = nullptr;
  }
  mem_free(mOut);
  mem_free_large(mWhole);
  mWholeSize = mWholeUsed = 0;
}

void cPNGDeflate::Start(int32_t level, int64_t total, int64_t whole_limit) {
  End();
  // zlib's own range: -1 is its default level.
  if (level < -1 || level > 9) raise_error(errZLibCall, "{deflateInit:}");
  mLevel = level;
  if (level >= 0 && level < cnWholeLevels && total > 0 && total <= whole_limit && mem_alloc_large(mWhole, total)) {
    mWholeSize = total;
    return;
  }
  if (!mem_alloc(mOut, cnPNGIDATSize)) raise_error(errNEnoughMem, "{mem_alloc}");
  mStream = new z_stream{};
  if (deflateInit2(mStream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    const std::string tag = zlib_tag("deflateInit", *mStream);
    delete mStream;
    mStream = nullptr;
    raise_error(errZLibCall, tag);
  }
  mStream->next_out = mOut;
  mStream->avail_out = cnPNGIDATSize;
}

void cPNGDeflate::WriteBlock(cFlow& flow, int32_t count) {
  if (!png_step(mLogOwner, [&] { png_write_chunk(flow, "IDAT", mOut, uint32_t(count)); })) {
    raise_png_error(errPNGSaveIDAT, mSaveTag);
  }
  mStream->next_out = mOut;
  mStream->avail_out = cnPNGIDATSize;
}

bool cPNGDeflate::SaveData(cFlow& flow, const uint8_t* bytes, int64_t count) {
  return png_step(mLogOwner, [&] {
    if (mWhole) {
      if (count < 0 || count > mWholeSize - mWholeUsed) raise_error(errInvariant, "{SaveData>total}");
      std::memcpy(mWhole + mWholeUsed, bytes, size_t(count));
      mWholeUsed += count;
      return;
    }
    if (!mStream) raise_error(errInvariant, "{deflateInit}");
    while (count > 0) {
      const uInt piece = uInt(std::min<int64_t>(count, int64_t(1) << 30));
      mStream->next_in = const_cast<Bytef*>(bytes);
      mStream->avail_in = piece;
      while (mStream->avail_in > 0) {
        const int result = deflate(mStream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) raise_error(errZLibCall, zlib_tag("deflate", *mStream));
        if (mStream->avail_out == 0) WriteBlock(flow, cnPNGIDATSize);
      }
      bytes += piece;
      count -= piece;
    }
  });
}

void cPNGDeflate::FinishWhole(cFlow& flow) {
  struct rCompressor {
    libdeflate_compressor* c;
    ~rCompressor() { libdeflate_free_compressor(c); }
  } compressor{libdeflate_alloc_compressor(cnLibdeflateLevel[mLevel])};
  if (!compressor.c) raise_error(errNEnoughMem, "{libdeflate_alloc_compressor}");
  const size_t bound = libdeflate_deflate_compress_bound(compressor.c, size_t(mWholeUsed));
  // The zlib frame around the deflate data: the header, and the Adler-32 of the data.
  uint8_t* out = nullptr;
  if (!mem_alloc_large(out, int64_t(bound) + 6)) raise_error(errNEnoughMem, "{mem_alloc}");
  struct rRelease {
    uint8_t*& block;
    ~rRelease() { mem_free_large(block); }
  } release{out};
  zlib_header(mLevel, out);
  const size_t deflated = libdeflate_deflate_compress(compressor.c, mWhole, size_t(mWholeUsed), out + 2, bound);
  if (deflated == 0) raise_error(errZLibCall, "{libdeflate_deflate_compress}");
  png_put32(out + 2 + deflated, libdeflate_adler32(1, mWhole, size_t(mWholeUsed)));
  const int64_t size = int64_t(deflated) + 6;
  for (int64_t at = 0; at < size; at += cnPNGIDATSize) {
    const uint32_t piece = uint32_t(std::min<int64_t>(size - at, cnPNGIDATSize));
    if (!png_step(mLogOwner, [&] { png_write_chunk(flow, "IDAT", out + at, piece); })) {
      raise_png_error(errPNGSaveIDAT, mSaveTag);
    }
  }
}

bool cPNGDeflate::SaveFinish(cFlow& flow) {
  return png_step(mLogOwner, [&] {
    if (mWhole) {
      FinishWhole(flow);
      End();
      return;
    }
    if (!mStream) raise_error(errInvariant, "{deflateInit}");
    mStream->next_in = nullptr;
    mStream->avail_in = 0;
    int result;
    do {
      result = deflate(mStream, Z_FINISH);
      if (result != Z_OK && result != Z_STREAM_END) raise_error(errZLibCall, zlib_tag("deflate", *mStream));
      const int32_t produced = cnPNGIDATSize - int32_t(mStream->avail_out);
      if (produced > 0) WriteBlock(flow, produced);
    } while (result != Z_STREAM_END);
    End();
  });
}

// ---- inflate from pieces ----

cPNGInflate::cPNGInflate() = default;
cPNGInflate::~cPNGInflate() { End(); }

void cPNGInflate::End() {
  if (mStream) {
    inflateEnd(mStream);
    delete mStream;
    mStream = nullptr;
  }
}

void cPNGInflate::Start() {
  End();
  mStream = new z_stream{};
  mEnded = false;
  if (inflateInit(mStream) != Z_OK) {
    const std::string tag = zlib_tag("inflateInit", *mStream);
    delete mStream;
    mStream = nullptr;
    raise_error(errZLibCall, tag);
  }
  // The chunk CRCs already guard every compressed byte, and the rows are complete before
  // the trailer is reached: the running Adler-32 would be computed for nothing.
  inflateValidate(mStream, 0);
}

void cPNGInflate::Fill(uint8_t* out, int64_t count, const tPNGFeed& feed) {
  if (!mStream) raise_error(errInvariant, "{inflateInit}");
  while (count > 0) {
    const uInt piece = uInt(std::min<int64_t>(count, int64_t(1) << 30));
    mStream->next_out = out;
    mStream->avail_out = piece;
    while (mStream->avail_out > 0) {
      // A finished stream gives no more bytes: the rows it lacks are missing.
      if (mEnded) raise_png_error(errPNGLoadRow, "{inflate:stream end}");
      // zlib may hold bytes it has read but not yet given out: input is fed only once it
      // can go no further without, so that rows complete before the stream's trailer (or
      // before the run's last chunk ends) never ask for a chunk that is not there.
      const int result = inflate(mStream, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        mEnded = true;
      } else if ((result == Z_OK || result == Z_BUF_ERROR) && mStream->avail_in == 0) {
        if (mStream->avail_out == 0) break;
        const uint8_t* data = nullptr;
        int32_t size = 0;
        feed(data, size);
        if (!data || size <= 0) raise_png_error(errPNGFlowCorrupted, "{z.avail_in<=0}");
        mStream->next_in = const_cast<Bytef*>(data);
        mStream->avail_in = uInt(size);
      } else if (result != Z_OK) {
        raise_error(errZLibCall, zlib_tag("inflate", *mStream));
      }
    }
    out += piece;
    count -= piece;
  }
}

// ---- inflate in one call ----

bool png_inflate_whole(const uint8_t* stream, int64_t stream_size, uint8_t* out, int64_t size, int64_t* end) {
  if (!stream || !out || stream_size < 2 || size <= 0) return false;
  const unsigned cmf = stream[0], flg = stream[1], window_bits = (cmf >> 4) + 8;
  // What zlib's inflate refuses: another method, a window beyond 32 KiB, a bad header
  // check, a preset dictionary.
  if ((cmf & 0x0F) != 8 || window_bits > 15 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20)) return false;
  // zlib also refuses distances beyond a smaller declared window; data no longer than the
  // window cannot reach past it.
  if (window_bits < 15 && size > int64_t(1) << window_bits) return false;
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (!decompressor) return false;
  // The Adler-32 after the deflate data is not checked, as the inflater in pieces does not:
  // the chunk CRCs guard every byte already.
  size_t used = 0;
  const libdeflate_result result = libdeflate_deflate_decompress_ex(decompressor, stream + 2, size_t(stream_size - 2),
                                                                    out, size_t(size), &used, nullptr);
  libdeflate_free_decompressor(decompressor);
  if (result != LIBDEFLATE_SUCCESS) return false;
  if (end) *end = 2 + int64_t(used);
  return true;
}

// ---- rows of the decoders ----

cPNGRowReader::cPNGRowReader(cPNGInflate& inflater, const tPNGFeed& feed, cBase* log_owner, const char* row_tag)
    : mInflater(inflater), mFeed(feed), mLogOwner(log_owner), mRowTag(row_tag) {}

cPNGRowReader::~cPNGRowReader() {
  mem_free(mCurrent);
  mem_free(mPrior);
}

void cPNGRowReader::Setup(int64_t row_bytes, ePNGCpuPath path) {
  mPath = path;
  for (uint8_t** row : {&mCurrent, &mPrior}) {
    mem_free(*row);
    if (!mem_alloc(*row, row_bytes + 1)) raise_error(errNEnoughMem, "{mem_alloc}");
  }
  StartPass(row_bytes);
}

void cPNGRowReader::UseInflated(uint8_t* data, int64_t size) {
  mInflated = data;
  mInflatedSize = size;
  mAt = 0;
  mLastRow = nullptr;
}

void cPNGRowReader::StartPass(int64_t row_bytes) {
  std::memset(mPrior, 0, size_t(row_bytes + 1));
  mLastRow = nullptr;
}

const uint8_t* cPNGRowReader::Next(int64_t row_bytes, int32_t bpp) {
  if (mInflated) {
    // The data was inflated to the exact size of the image data.
    if (row_bytes + 1 > mInflatedSize - mAt) raise_png_error(errPNGLoadRow, mRowTag);
    uint8_t* row = mInflated + mAt;
    mAt += row_bytes + 1;
    png_unfilter_row(row[0], row + 1, mLastRow ? mLastRow : mPrior + 1, row_bytes, bpp, mPath);
    mLastRow = row + 1;
    return row + 1;
  }
  if (!png_step(mLogOwner, [&] { mInflater.Fill(mCurrent, row_bytes + 1, mFeed); })) {
    raise_png_error(errPNGLoadRow, mRowTag);
  }
  png_unfilter_row(mCurrent[0], mCurrent + 1, mPrior + 1, row_bytes, bpp, mPath);
  // The row just read is the prior of the next one.
  std::swap(mCurrent, mPrior);
  return mPrior + 1;
}

// ---- the image-data record ----

cPNG_IDAT::~cPNG_IDAT() = default;

cPNG_Chunk* cPNG_IDAT::Clone() const { return CloneOf(*this); }

namespace {

// The compressed input of one IDAT run, read straight from the flow into the codec's
// buffer, with the CRC of every chunk checked at its end.
class cIDATRun {
public:
  cIDATRun(cFlow& flow, uint8_t* buffer, int32_t buffer_size, const rPNGChunkHeader& first)
      : mFlow(flow), mBuffer(buffer), mBufferSize(buffer_size), mRemaining(first.dt_size),
        mCRC(crc32_update(0xFFFFFFFFu, first.ch_type, 4)) {}

  void Feed(const uint8_t*& data, int32_t& size) {
    // Zero-length chunks may sit anywhere in the run: they only carry a CRC.
    while (mRemaining == 0) NextChunk();
    const int32_t n = int32_t(std::min<int64_t>(mRemaining, mBufferSize));
    if (n <= 0) raise_png_error(errPNGFlowCorrupted, "{z.avail_in<=0}");
    if (!mFlow.Read(mBuffer, n)) raise_png_error(errPNGFlowCorrupted, "{z.avail_in<>f.LastIO}");
    mCRC = crc32_update(mCRC, mBuffer, n);
    mRemaining -= uint32_t(n);
    data = mBuffer;
    size = n;
  }

  // Reads what is left of the current chunk into the CRC, then checks it.
  void Finish() {
    while (mRemaining > 0) {
      const int32_t n = int32_t(std::min<int64_t>(mRemaining, mBufferSize));
      if (!mFlow.Read(mBuffer, n)) raise_png_error(errPNGFlowCorrupted, "{f.Read}");
      mCRC = crc32_update(mCRC, mBuffer, n);
      mRemaining -= uint32_t(n);
    }
    CheckCRC();
  }

private:
  void CheckCRC() {
    uint8_t stored[4];
    if (!mFlow.Read(stored, 4)) raise_png_error(errPNGFlowCorrupted, "{f.Read}");
    if (png_get32(stored) != (mCRC ^ 0xFFFFFFFFu)) raise_png_error(errPNGInvalidCRC, "{lcrc<>ccrc}");
  }

  void NextChunk() {
    CheckCRC();
    uint8_t head[8];
    if (!mFlow.Read(head, 8)) raise_png_error(errPNGFlowCorrupted, "{f.Read}");
    if (std::memcmp(head + 4, "IDAT", 4) != 0) raise_png_error(errPNGMissingNextIDAT, "{chnk.ch_type<>cnCT_IDAT}");
    mRemaining = png_get32(head);
    if (mRemaining > cnPNGMaxChunkLength) raise_png_error(errPNGInvalidChunkSize, "{dt_size>2^31-1}");
    mCRC = crc32_update(0xFFFFFFFFu, head + 4, 4);
  }

  cFlow& mFlow;
  uint8_t* mBuffer;
  int32_t mBufferSize;
  uint32_t mRemaining;
  uint32_t mCRC;
};

// The image data of one IDAT run inflated in one call: the run's data joined, then
// inflated into a buffer of the image data's size. The flow then stands after the chunk in
// which the deflate data ends, so that chunks after it are passed over with a warning as
// when the rows are read in pieces (those stop at the chunk in which the rows end, which
// is the same chunk unless the stream's closing bits spill into the next one). Anything
// short of that leaves the flow where the run's data starts, for the inflater in pieces to
// find and report.
class cWholeRun {
public:
  cWholeRun() = default;
  ~cWholeRun() { Free(); }
  cWholeRun(const cWholeRun&) = delete;
  cWholeRun& operator=(const cWholeRun&) = delete;

  // flow stands after the first IDAT header; data_size is the image data's size.
  bool Inflate(cFlow& flow, const rPNGChunkHeader& first, int64_t data_size, int64_t limit) {
    if (data_size <= 0 || data_size > limit) return false;
    const int64_t start = flow.Curr();
    int64_t end = 0;
    bool done = Read(flow, first, data_size) && png_inflate_whole(mJoined, mJoinedSize, mData, data_size, &end);
    mem_free_large(mJoined);
    if (done) {
      // The first chunk whose data reaches the stream's last byte.
      size_t k = 0;
      while (k + 1 < mChunkEnds.size() && mChunkEnds[k].data_end < end) ++k;
      done = flow.Seek(mChunkEnds[k].flow_after);
    }
    if (!done) {
      Free();
      if (!flow.Seek(start)) raise_error(errZEFCall, "{flow.Seek}");
    }
    return done;
  }

  uint8_t* Data() const { return mData; }
  int64_t Size() const { return mDataSize; }

private:
  struct rChunkEnd {
    int64_t data_end;    // in the joined data
    int64_t flow_after;  // the flow's position after the chunk's CRC
  };

  bool Read(cFlow& flow, const rPNGChunkHeader& first, int64_t data_size) {
    // Stored blocks, the longest form deflate gives, add 5 bytes to every 65,535 and the
    // zlib frame 6: a longer run holds more than the image, and is left to the pieces,
    // which stop reading where the rows end.
    const int64_t most = data_size + data_size / 8192 + 64;
    const int64_t start = flow.Curr();
    // The run's chunks, from their headers.
    int64_t total = first.dt_size;
    int32_t chunks = 1;
    for (int64_t at = start + first.dt_size + 4;; ++chunks) {
      if (total > most) return false;
      uint8_t head[8];
      if (!flow.Seek(at) || !flow.Read(head, 8) || std::memcmp(head + 4, "IDAT", 4) != 0) break;
      const uint32_t length = png_get32(head);
      if (length > cnPNGMaxChunkLength) return false;
      total += length;
      at += 12 + int64_t(length);
    }
    // Lengths beyond the flow's end cannot be read: no memory is taken for them.
    const int64_t flow_size = flow.Size();
    if (flow_size >= 0 && total > flow_size - start) return false;
    if (!flow.Seek(start) || !mem_alloc_large(mJoined, std::max<int64_t>(total, 1)) ||
        !mem_alloc_large(mData, data_size)) {
      return false;
    }
    mJoinedSize = total;
    mDataSize = data_size;
    mChunkEnds.reserve(size_t(chunks));
    int64_t at = 0;
    for (int32_t k = 0; k < chunks; ++k) {
      rPNGChunkHeader header = first;
      if (k > 0) {
        uint8_t head[8];
        if (!flow.Read(head, 8)) return false;
        header.dt_size = png_get32(head);
        std::memcpy(header.ch_type, head + 4, 4);
      }
      const uint32_t length = header.dt_size;
      if (int64_t(length) > total - at) return false;
      uint8_t stored[4];
      if ((length > 0 && !flow.Read(mJoined + at, int32_t(length))) || !flow.Read(stored, 4)) return false;
      if (png_get32(stored) != png_chunk_crc(header.ch_type, mJoined + at, length)) return false;
      at += length;
      mChunkEnds.push_back({at, flow.Curr()});
    }
    return at == total;
  }

  void Free() {
    mem_free_large(mJoined);
    mem_free_large(mData);
    mJoinedSize = mDataSize = 0;
  }

  uint8_t* mJoined = nullptr;
  int64_t mJoinedSize = 0;
  uint8_t* mData = nullptr;
  int64_t mDataSize = 0;
  std::vector<rChunkEnd> mChunkEnds;
};

// A tRNS colour key against the samples of a row as the file has them.
struct rColorKey {
  uint8_t color_type;
  uint8_t depth;
  uint16_t grey;
  uint8_t rgb[6];  // as the chunk has them: red, green, blue, each high byte first
};

// Makes the alpha of count pixels 0 where the samples equal the key and 255 elsewhere.
// Grey keys compare at the sample's full depth (a key beyond it matches nothing); an 8-bit
// RGB image compares the low byte of each key sample, the part its depth has.
void key_row(const rColorKey& key, const uint8_t* s, int64_t n, uint8_t* alpha, int64_t step) {
  if (key.color_type == cnCM_RGB) {
    if (key.depth == 16) {
      for (int64_t x = 0; x < n; ++x, s += 6, alpha += step) *alpha = std::memcmp(s, key.rgb, 6) == 0 ? 0 : 255;
    } else {
      const uint8_t r = key.rgb[1], g = key.rgb[3], b = key.rgb[5];
      for (int64_t x = 0; x < n; ++x, s += 3, alpha += step) *alpha = s[0] == r && s[1] == g && s[2] == b ? 0 : 255;
    }
    return;
  }
  const int depth = key.depth;
  for (int64_t x = 0; x < n; ++x, alpha += step) {
    unsigned v;
    if (depth == 16) {
      v = unsigned(s[2 * x]) << 8 | s[2 * x + 1];
    } else if (depth == 8) {
      v = s[x];
    } else {
      const int per = 8 / depth;
      v = (s[x / per] >> (8 - depth * (x % per + 1))) & ((1u << depth) - 1);
    }
    *alpha = v == key.grey ? 0 : 255;
  }
}

}  // namespace

bool cPNG_IDAT::LoadChunk(cFlow* flow, const uint8_t* buffer, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, buffer, header, size);
  return Guarded([&] {
    cPNG_Entry* list = List();
    if (!list || !list->IHDR) raise_png_error(errPNGIHDRNotFound, "{mPng.mChunks.IHDR=NIL}");
    if (!flow || !buffer || size <= 0 || !header) raise_contract_error(errPreCondition, "{flow,buffer}");
    const cPNG_IHDR& ihdr = *list->IHDR;
    const bool adam7 = ihdr.interlace == 1;
    cIDATRun run(*flow, const_cast<uint8_t*>(buffer), size, *header);
    const tPNGFeed feed = [&run](const uint8_t*& data, int32_t& n) { run.Feed(data, n); };
    cPNGInflate inflater;
    cPNGRowReader rows(inflater, feed, mPng->Image(), "{LoadRow}");
    cWholeRun whole;
    const int64_t data_size = png_image_data_size(ihdr.width, ihdr.height, ihdr.color_type, ihdr.bit_depth, adam7);
    const bool in_one_call = whole.Inflate(*flow, *header, data_size, mPng->Settings().whole_stream_limit);
    if (in_one_call) {
      rows.UseInflated(whole.Data(), whole.Size());
    } else {
      inflater.Start();
    }
    const bool done = Guarded([&] { DecodeRows(rows, adam7); });
    if (!done) {
      raise_png_error(adam7 ? errPNGLoadAdam7Interlaced : errPNGLoadNonInterlaced, adam7 ? "{LoadA7}" : "{LoadNI}");
    }
    if (!in_one_call) run.Finish();
  });
}

void cPNG_IDAT::DecodeRows(cPNGRowReader& rows, bool adam7) {
  const cPNG_Entry& list = *List();
  const cPNG_IHDR& ihdr = *list.IHDR;
  cBitmap* bitmap = mPng->Image()->CommonBitmap();
  if (!bitmap || !bitmap->Order()) raise_error(errInvariant, "{mPng.Bitmap=NIL}");

  const uint8_t* order = bitmap->Order();
  uint8_t packed[256][4] = {};
  rDecode decode{ihdr.sample_table, ihdr.grey_palette, nullptr, 0, packed};
  if (ihdr.color_type == cnCM_Palette) {
    if (!list.PLTE) raise_png_error(errPNGPaletteChunkNF, "{mPalette=NIL}");
    decode.palette = list.PLTE->entries;
    if (alpha && list.tRNS && list.tRNS->alpha_count > 0) {
      decode.alphas = list.tRNS->alphas;
      decode.alpha_count = list.tRNS->alpha_count;
    }
  }
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 3; ++k) packed[v][order[k] & 3] = decode.palette[v][k];
  bool identity = true;
  for (int i = 0; i < 256 && identity; ++i) identity = ihdr.sample_table[i] == i;
  const ePNGCpuPath path = mPng->Settings().cpu_path;
#ifdef ZEF_PNG_X86
  const bool sse41 = path != ePNGCpuPath::plain && has_sse41();
#else
  const bool sse41 = false;
#endif
  const tRowDecoder decoder =
      choose_decoder(bitmap->PixelGeometry()->pixel_format, ihdr.color_type, ihdr.bit_depth, identity, sse41);
  if (!decoder) raise_png_error(errPNGInvalidCTypeDepth, "{decode=NIL}");

  // The colour key, into the alpha of a 32-bit bitmap.
  const bool keyed = color_key && alpha && bitmap->Is32Bit() && list.tRNS;
  rColorKey key{ihdr.color_type, ihdr.bit_depth, 0, {}};
  if (keyed) {
    key.grey = uint16_t(list.tRNS->grey_key[0] << 8 | list.tRNS->grey_key[1]);
    std::memcpy(key.rgb, list.tRNS->rgb_key, 6);
  }

  // Blending over the background, when the image has alpha and a background but no key.
  bool blend = false;
  uint8_t background[3] = {};
  if (alpha && bitmap->Is32Bit() && mPng->Settings().blend_over_background && list.bKGD &&
      !(list.tRNS && list.tRNS->KeyColor() != rgb_none)) {
    const uint32_t color = list.bKGD->Color();
    if (color != rgb_none) {
      blend = true;
      color_split_rgb(color, background[0], background[1], background[2]);
    }
  }

  const int64_t row_bytes = ihdr.row_bytes;
  const int32_t bpp = png_bytes_per_pixel(ihdr.color_type, ihdr.bit_depth);
  rows.Setup(row_bytes, path);

  const int64_t bytes = bitmap->PixelGeometry()->bytes_per_unit;
  const int64_t width = bitmap->Width(), height = bitmap->Height();
  const int64_t total = adam7 ? 7 * height : height;
  const char* tag = adam7 ? "{cPNG_IDAT.LoadA7}" : "{cPNG_IDAT.LoadNI}";
  int64_t done = 0;
  double last = -1.0;

  for (const rPass& pass : image_passes(adam7)) {
    const int64_t pass_width = pass.Width(width);
    const int64_t pass_bytes = png_row_bytes(pass_width, ihdr.color_type, ihdr.bit_depth);
    if (pass_width <= 0 || pass_bytes <= 0) continue;
    rows.StartPass(pass_bytes);
    for (int64_t y = pass.y0; y < height; y += pass.dy) {
      const uint8_t* row = rows.Next(pass_bytes, bpp);
      uint8_t* target = bitmap->Data() + y * bitmap->Stride() + pass.x0 * bytes;
      decoder(decode, row, pass_width, target, pass.dx * bytes);
      if (keyed) key_row(key, row, pass_width, target + order[3], pass.dx * bytes);
      if (blend) blend_row(target, pass_width, pass.dx * bytes, order, background);
      mPng->ReportRows(++done, total, last, tag);
    }
  }
}

bool cPNG_IDAT::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    const cPNG_Entry* list = List();
    if (!list || !list->IHDR) raise_png_error(errPNGIHDRNotFound, "{mPng.mChunks.IHDR=NIL}");
    const cPNG_IHDR& ihdr = *list->IHDR;
    cBitmap* bitmap = mPng->SaveBitmap();
    if (!bitmap || !bitmap->Order()) raise_contract_error(errPreCondition, "{mSaveBitmap=NIL}");
    if (ihdr.bit_depth != 8 || (ihdr.color_type != cnCM_RGB && ihdr.color_type != cnCM_RGBA)) {
      raise_png_error(errPNGInvalidCTypeDepth, "{encode=NIL}");
    }
    const bool with_alpha = ihdr.color_type == cnCM_RGBA;
    const int64_t height = bitmap->Height();
    cPNGDeflate deflater(mPng->Image(), "{SaveIDAT}");
    deflater.Start(mPng->Settings().compression_level, (ihdr.row_bytes + 1) * height,
                   mPng->Settings().whole_stream_limit);
    const ePNGCpuPath path = mPng->Settings().cpu_path;
#ifdef ZEF_PNG_X86
    const bool sse41 = path != ePNGCpuPath::plain && has_sse41();
#else
    const bool sse41 = false;
#endif
    cPNGRowFilter filter;
    filter.Setup(ihdr.row_bytes, with_alpha ? 4 : 3, path);

    const uint8_t* order = bitmap->Order();
    const int bytes = bitmap->PixelGeometry()->bytes_per_unit;
    const bool no_filter = mPng->Settings().no_filter;
    double last = -1.0;
    for (int64_t y = 0; y < height; ++y) {
      encode_row(bitmap->Data() + y * bitmap->Stride(), bitmap->Width(), bytes, order, with_alpha, filter.Raw(),
                 sse41);
      int32_t type = 0;
      const uint8_t* row = filter.Choose(no_filter, type);
      if (!deflater.SaveData(*flow, row, ihdr.row_bytes + 1)) raise_png_error(errPNGSaveRow, "{SaveData}");
      mPng->ReportRows(y + 1, height, last, "{cPNG_IDAT.SaveChunk}");
    }
    if (!deflater.SaveFinish(*flow)) raise_png_error(errPNGSaveRow, "{SaveFinish}");
  });
}
