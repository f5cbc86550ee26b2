#include "controls/scenes/qln_bitmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QThread>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

#include "framework/core/zef_base_cpu.h"

namespace {

int32_t pixel_bytes(uint8_t format) { return format == px24BGR ? 3 : 4; }

// Row y of an opened bitmap, y inside it.
uint8_t* row(const cBitmap* bitmap, int64_t y) { return bitmap->Data() + y * bitmap->Stride(); }

// One pre-multiplied source pixel over a target pixel (bitmap_compose's rule).
inline void compose_pixel(uint8_t* t, const uint8_t* s, bool target32) {
  const uint32_t alpha = s[3];
  if (alpha == 255) {
    t[0] = s[0], t[1] = s[1], t[2] = s[2];
    if (target32) t[3] = 255;
  } else if (alpha != 0 || s[0] || s[1] || s[2]) {
    const uint32_t k = 256 - alpha;
    // A source that is not truly pre-multiplied (a channel above its alpha) would carry
    // past 255; it saturates instead of wrapping to a dark pixel.
    for (int c = 0; c < 3; ++c) t[c] = uint8_t(std::min<uint32_t>(255, ((k * t[c]) >> 8) + s[c]));
    if (target32) t[3] = uint8_t(255 - (((255 - t[3]) * k) >> 8));
  }
}

#if defined(__x86_64__)
// How many bytes from the row's start (end) lie in steps of 128 all 0, with AVX2.
__attribute__((target("avx2"))) int64_t zero_head_avx2(const uint8_t* r, int64_t bytes) {
  int64_t i = 0;
  for (; i + 128 <= bytes; i += 128) {
    const __m256i* at = reinterpret_cast<const __m256i*>(r + i);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
                                        _mm256_or_si256(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
    if (!_mm256_testz_si256(any, any)) break;
  }
  return i;
}

__attribute__((target("avx2"))) int64_t zero_tail_avx2(const uint8_t* r, int64_t bytes) {
  int64_t i = bytes;
  for (; i >= 128; i -= 128) {
    const __m256i* at = reinterpret_cast<const __m256i*>(r + i - 128);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
                                        _mm256_or_si256(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
    if (!_mm256_testz_si256(any, any)) break;
  }
  return bytes - i;
}
#endif

// The first (last) byte of a row other than 0, or -1 for a row all 0. Sixty-four bytes a
// step (128 with AVX2 where the steps may be the widest), then sixteen, the byte found from
// the step's mask: an overlay layer is 0 almost everywhere, and a text's layer between and
// beside its lines, so rows are mostly passed over whole.
int64_t row_first_nonzero(const uint8_t* r, int64_t bytes, eComposeSteps steps = eComposeSteps::widest) {
  int64_t i = 0;
#if defined(__x86_64__)
  if (steps == eComposeSteps::widest && cpu_has_avx2()) i = zero_head_avx2(r, bytes);
#else
  (void)steps;
#endif
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; i + 64 <= bytes; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i + 48));
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
  }
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
    const unsigned set = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))) ^ 0xFFFFu;
    if (set) return i + std::countr_zero(set);
  }
#endif
  for (; i < bytes; ++i)
    if (r[i]) return i;
  return -1;
}

int64_t row_last_nonzero(const uint8_t* r, int64_t bytes, eComposeSteps steps = eComposeSteps::widest) {
  int64_t i = bytes;
#if defined(__x86_64__)
  if (steps == eComposeSteps::widest && cpu_has_avx2()) i -= zero_tail_avx2(r, bytes);
#else
  (void)steps;
#endif
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; i >= 64; i -= 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i - 64));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i - 48));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i - 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i - 16));
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
  }
  for (; i >= 16; i -= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i - 16));
    const unsigned set = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))) ^ 0xFFFFu;
    if (set) return i - 16 + (31 - std::countl_zero(set));
  }
#endif
  for (; i > 0; --i)
    if (r[i - 1]) return i - 1;
  return -1;
}

#ifdef __SSE2__
// Four pixels of compose_pixel's rule over a 32-bit target at once, in 16-bit lanes. The rule's
// copy of an opaque pixel and its skip of a zero one are its blend at k = 1 and k = 256, so one
// blend serves every pixel. k x t is at most 256 x 255 and fits a lane; the pack saturates the
// sum at 255 as the rule does. The target's alpha goes in as 255 - alpha (a byte's xor with
// 255), so the same product is what the rule takes from 255, and leaves by the same xor; the
// source's alpha is not added.
inline __m128i compose_four(__m128i t, __m128i s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  const __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
  // 256 - alpha over each pixel's four lanes.
  const __m128i k256 = _mm_set1_epi16(256);
  const __m128i k_lo = _mm_sub_epi16(k256, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_lo, 0xFF), 0xFF));
  const __m128i k_hi = _mm_sub_epi16(k256, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_hi, 0xFF), 0xFF));
  const __m128i tv = _mm_xor_si128(t, alpha);
  const __m128i m_lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(tv, zero), k_lo), 8);
  const __m128i m_hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(tv, zero), k_hi), 8);
  const __m128i colour = _mm_andnot_si128(alpha, s);
  const __m128i sum = _mm_packus_epi16(_mm_add_epi16(m_lo, _mm_unpacklo_epi8(colour, zero)),
                                       _mm_add_epi16(m_hi, _mm_unpackhi_epi8(colour, zero)));
  return _mm_xor_si128(sum, alpha);
}
#endif

#if defined(__x86_64__)
// compose_four's blend of eight pixels with AVX2 (the unpacks and the pack work within each
// half alike).
__attribute__((target("avx2"))) inline __m256i compose_eight(__m256i t, __m256i s) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i s_lo = _mm256_unpacklo_epi8(s, zero), s_hi = _mm256_unpackhi_epi8(s, zero);
  const __m256i k256 = _mm256_set1_epi16(256);
  const __m256i k_lo = _mm256_sub_epi16(k256, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_lo, 0xFF), 0xFF));
  const __m256i k_hi = _mm256_sub_epi16(k256, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_hi, 0xFF), 0xFF));
  const __m256i tv = _mm256_xor_si256(t, alpha);
  const __m256i m_lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(tv, zero), k_lo), 8);
  const __m256i m_hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(tv, zero), k_hi), 8);
  const __m256i colour = _mm256_andnot_si256(alpha, s);
  const __m256i sum = _mm256_packus_epi16(_mm256_add_epi16(m_lo, _mm256_unpacklo_epi8(colour, zero)),
                                          _mm256_add_epi16(m_hi, _mm256_unpackhi_epi8(colour, zero)));
  return _mm256_xor_si256(sum, alpha);
}

// compose_row32's blocks with AVX2, a block in one register; answers how many pixels it
// composed (a multiple of eight).
__attribute__((target("avx2"))) int64_t compose_blocks_avx2(uint8_t* t, const uint8_t* s, int64_t width) {
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  int64_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 4));
    if (_mm256_testz_si256(v, v)) continue;
    __m256i* at = reinterpret_cast<__m256i*>(t + x * 4);
    // Every alpha byte 255.
    _mm256_storeu_si256(at, _mm256_testc_si256(v, alpha) ? v : compose_eight(_mm256_loadu_si256(at), v));
  }
  return x;
}
#endif

// A row of 32-bit pixels over 32-bit pixels. The canvas's layers are mostly opaque (the
// backdrop, the composition) or empty (the overlay round what it draws): eight pixels at a
// time, a block all opaque is copied and one all zero left alone, each as compose_pixel would
// treat it; mixed blocks (a glyph's edges) are blended four pixels a step, or eight with
// AVX2 where the steps may be the widest. A text's layer is empty between its lines and
// beside them: the row's ends all zero are passed over by the wider scans first.
void compose_row32(uint8_t* t, const uint8_t* s, int64_t width, eComposeSteps steps) {
  const int64_t first = row_first_nonzero(s, width * 4, steps);
  if (first < 0) return;
  const int64_t start = first / 4;
  t += start * 4, s += start * 4;
  width = row_last_nonzero(s, (width - start) * 4, steps) / 4 + 1;
  constexpr int64_t cnBlock = 8;
  int64_t x = 0;
#if defined(__x86_64__)
  if (steps == eComposeSteps::widest && cpu_has_avx2()) x = compose_blocks_avx2(t, s, width);
#else
  (void)steps;
#endif
  for (; x + cnBlock <= width; x += cnBlock) {
    const uint8_t* block = s + x * 4;
#ifdef __SSE2__
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
    // Every alpha byte (the fourth of each pixel) of both halves 255; every byte 0.
    const bool opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, b), _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
    const bool empty = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, b), _mm_setzero_si128())) == 0xFFFF;
    if (opaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t + x * 4), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t + x * 4 + 16), b);
      continue;
    }
    if (empty) continue;
    __m128i* at = reinterpret_cast<__m128i*>(t + x * 4);
    _mm_storeu_si128(at, compose_four(_mm_loadu_si128(at), a));
    _mm_storeu_si128(at + 1, compose_four(_mm_loadu_si128(at + 1), b));
#else
    uint32_t all = 0xFFFFFFFFu, any = 0;
    for (int64_t i = 0; i < cnBlock; ++i) {
      uint32_t p;
      std::memcpy(&p, block + i * 4, 4);
      all &= p, any |= p;
    }
    const bool empty = any == 0;
    if (all >= 0xFF000000u) {
      std::memcpy(t + x * 4, block, cnBlock * 4);
      continue;
    }
    if (empty) continue;
    for (int64_t i = x; i < x + cnBlock; ++i) compose_pixel(t + i * 4, s + i * 4, true);
#endif
  }
  for (; x < width; ++x) compose_pixel(t + x * 4, s + x * 4, true);
}

// ---- system colours ----

// The roles of the desktop's scheme by system colour index; indexes past the table, and
// index 25, which names no colour, answer black.
struct rSystemRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};
constexpr rSystemRole cnSystemRoles[] = {
    {QPalette::Active, QPalette::Button},           // 0 scroll bar
    {QPalette::Active, QPalette::Window},           // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Disabled, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 tool tip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tool tip background
    {QPalette::Active, QPalette::NoRole},           // 25 none
    {QPalette::Active, QPalette::Link},             // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},        // 27 active caption gradient
    {QPalette::Inactive, QPalette::Mid},            // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
};
constexpr size_t cnSystemColors = std::size(cnSystemRoles);

// What the UI thread last read of the scheme, as 0x00RRGGBB, for render threads, which
// must not touch the application's palette; filled at the first call on the UI thread.
std::array<std::atomic<uint32_t>, cnSystemColors> gSystemColors{};

bool on_ui_thread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

uint32_t system_color(uint32_t index) {
  if (index >= cnSystemColors || cnSystemRoles[index].role == QPalette::NoRole) return 0;
  if (on_ui_thread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QPalette palette = QGuiApplication::palette();
    for (size_t i = 0; i < cnSystemColors; ++i) {
      if (cnSystemRoles[i].role == QPalette::NoRole) continue;
      const QRgb rgb = palette.color(cnSystemRoles[i].group, cnSystemRoles[i].role).rgb();
      gSystemColors[i].store(rgb & 0xFFFFFFu, std::memory_order_relaxed);
    }
  }
  return gSystemColors[index].load(std::memory_order_relaxed);
}

}  // namespace

bool platform_format_valid(uint8_t format) { return format == px24BGR || format == px32BGRA; }

bool platform_bitmap_usable(const cBitmap* bitmap) {
  return bitmap && bitmap->IsOpened() && platform_format_valid(bitmap->PixelGeometry()->pixel_format);
}

tPlatformBitmap platform_bitmap_create(uint8_t format, int32_t width, int32_t height) {
  if (!platform_format_valid(format) || width < 1 || height < 1) return nullptr;
  tPlatformBitmap bitmap(new cBitmap(width, height, format == px24BGR ? bmf_24BGR : bmf_32BGRA));
  // New pixels take the background: transparent black, as a fresh platform bitmap is.
  bitmap->SetBackground(0);
  if (!bitmap->Allocate(width, height)) return nullptr;
  return bitmap;
}

bool platform_bitmap_set_size(cBitmap* bitmap, int32_t width, int32_t height) {
  if (!bitmap) return false;
  if (bitmap->IsOpened() && bitmap->Width() == width && bitmap->Height() == height) return true;
  if (bitmap->IsOpened()) bitmap->Close();
  if (width < 1 || height < 1) return false;
  bitmap->SetBackground(0);
  return bitmap->Allocate(width, height);
}

uint32_t color_from_tcolor(uint32_t tcolor) {
  // The scheme's colours are kept as 0x00RRGGBB already.
  if (tcolor & 0x80000000u) return 0xFF000000u | system_color(tcolor & 0xFFu);
  const uint32_t r = tcolor & 0xFFu, g = (tcolor >> 8) & 0xFFu, b = (tcolor >> 16) & 0xFFu;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

uint32_t color_to_tcolor(uint32_t color) {
  const uint32_t r = (color >> 16) & 0xFFu, g = (color >> 8) & 0xFFu, b = color & 0xFFu;
  return r | (g << 8) | (b << 16);
}

void bitmap_fill(cBitmap* bitmap, uint32_t color) {
  if (!platform_bitmap_usable(bitmap)) return;
  const uint8_t format = bitmap->PixelGeometry()->pixel_format;
  const uint8_t pixel[4] = {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), uint8_t(color >> 24)};
  const int32_t bytes = pixel_bytes(format);
  const size_t row_bytes = size_t(bitmap->Width()) * size_t(bytes);
  uint8_t* first = row(bitmap, 0);
  for (int32_t x = 0; x < bitmap->Width(); ++x) std::memcpy(first + size_t(x) * size_t(bytes), pixel, size_t(bytes));
  for (int32_t y = 1; y < bitmap->Height(); ++y) std::memcpy(row(bitmap, y), first, row_bytes);
}

bool bitmap_compose(cBitmap* target, int32_t scroll_x, int32_t scroll_y, cBitmap* source, int32_t layer_x,
                    int32_t layer_y, eComposeSteps steps) {
  return bitmap_compose_in(target, bitmap_box(target), scroll_x, scroll_y, source, layer_x, layer_y, steps);
}

bool bitmap_compose_in(cBitmap* target, const rPixelBox& box, int32_t scroll_x, int32_t scroll_y, cBitmap* source,
                       int32_t layer_x, int32_t layer_y, eComposeSteps steps) {
  if (!platform_bitmap_usable(target) || !platform_bitmap_usable(source)) return false;
  // Placement in 64 bits: positions and scroll offsets come from callers unchecked.
  const int64_t left = int64_t(layer_x) - scroll_x;
  const int64_t top = int64_t(layer_y) - scroll_y;
  const int64_t x1 = std::max<int64_t>({left, 0, box.x1}), y1 = std::max<int64_t>({top, 0, box.y1});
  const int64_t x2 = std::min<int64_t>({left + source->Width(), target->Width(), box.x2});
  const int64_t y2 = std::min<int64_t>({top + source->Height(), target->Height(), box.y2});
  if (x1 >= x2 || y1 >= y2) return false;

  const bool target32 = target->PixelGeometry()->pixel_format == px32BGRA;
  const bool source32 = source->PixelGeometry()->pixel_format == px32BGRA;
  const int32_t tb = target32 ? 4 : 3, sb = source32 ? 4 : 3;
  const int64_t width = x2 - x1;
  for (int64_t y = y1; y < y2; ++y) {
    uint8_t* t = row(target, y) + x1 * tb;
    const uint8_t* s = row(source, y - top) + (x1 - left) * sb;
    if (!source32) {
      for (int64_t x = 0; x < width; ++x, t += tb, s += 3) {
        t[0] = s[0], t[1] = s[1], t[2] = s[2];
        if (target32) t[3] = 255;
      }
      continue;
    }
    if (target32) {
      compose_row32(t, s, width, steps);
      continue;
    }
    for (int64_t x = 0; x < width; ++x, t += tb, s += 4) compose_pixel(t, s, false);
  }
  return true;
}

rPixelBox pixel_box_join(const rPixelBox& a, const rPixelBox& b) {
  if (a.Empty()) return b.Empty() ? rPixelBox{} : b;
  if (b.Empty()) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

rPixelBox pixel_box_cut(const rPixelBox& a, const rPixelBox& b) {
  const rPixelBox cut{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
  return cut.Empty() ? rPixelBox{} : cut;
}

rPixelBox bitmap_box(const cBitmap* bitmap) {
  if (!platform_bitmap_usable(bitmap)) return {};
  return {0, 0, bitmap->Width(), bitmap->Height()};
}

rPixelBox bitmap_drawn_box(const cBitmap* bitmap) {
  if (!platform_bitmap_usable(bitmap)) return {};
  const int64_t bytes = int64_t(bitmap->Width()) * pixel_bytes(bitmap->PixelGeometry()->pixel_format);
  const int32_t pixel = pixel_bytes(bitmap->PixelGeometry()->pixel_format);
  rPixelBox box{bitmap->Width(), bitmap->Height(), 0, 0};
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    const uint8_t* r = row(bitmap, y);
    const int64_t first = row_first_nonzero(r, bytes);
    if (first < 0) continue;
    const int64_t last = row_last_nonzero(r, bytes);
    box.x1 = std::min(box.x1, int32_t(first / pixel));
    box.x2 = std::max(box.x2, int32_t(last / pixel + 1));
    box.y1 = std::min(box.y1, y);
    box.y2 = y + 1;
  }
  return box.Empty() ? rPixelBox{} : box;
}

void bitmap_clear_box(cBitmap* bitmap, const rPixelBox& box) {
  const rPixelBox cut = pixel_box_cut(box, bitmap_box(bitmap));
  if (cut.Empty()) return;
  const int32_t pixel = pixel_bytes(bitmap->PixelGeometry()->pixel_format);
  for (int32_t y = cut.y1; y < cut.y2; ++y)
    std::memset(row(bitmap, y) + int64_t(cut.x1) * pixel, 0, size_t(cut.x2 - cut.x1) * size_t(pixel));
}

bool bitmap_copy_box(cBitmap* target, const cBitmap* source, const rPixelBox& box) {
  if (!platform_bitmap_usable(target) || !platform_bitmap_usable(source)) return false;
  const uint8_t format = target->PixelGeometry()->pixel_format;
  if (format != source->PixelGeometry()->pixel_format) return false;
  const rPixelBox cut = pixel_box_cut(pixel_box_cut(box, bitmap_box(target)), bitmap_box(source));
  if (cut.Empty()) return true;
  const int32_t pixel = pixel_bytes(format);
  for (int32_t y = cut.y1; y < cut.y2; ++y)
    std::memcpy(row(target, y) + int64_t(cut.x1) * pixel, row(source, y) + int64_t(cut.x1) * pixel,
                size_t(cut.x2 - cut.x1) * size_t(pixel));
  return true;
}

void bitmap_paint(QPainter& painter, int32_t x, int32_t y, cBitmap* bitmap) {
  if (!platform_bitmap_usable(bitmap)) return;
  if (bitmap->Stride() > std::numeric_limits<int32_t>::max()) return;
  const bool wide = bitmap->PixelGeometry()->pixel_format == px32BGRA;
  // The fourth byte is not alpha to a window: RGB32 shows the colours as they are, the way
  // a window copy of the picture does.
  const QImage view(bitmap->Data(), bitmap->Width(), bitmap->Height(), qsizetype(bitmap->Stride()),
                    wide ? QImage::Format_RGB32 : QImage::Format_BGR888);
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(x, y, view);
  painter.setCompositionMode(mode);
}
