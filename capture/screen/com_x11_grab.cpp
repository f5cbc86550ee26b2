#include "capture/screen/com_x11_grab.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "framework/core/zef_base_cpu.h"
#include "framework/raster/zef_bitmaps.h"

std::atomic<int32_t> gCaptureSerial{0};

namespace {

cBitmap* stamped(cBitmap* bitmap) {
  if (bitmap) bitmap->SetSerial(gCaptureSerial.fetch_add(1) + 1);
  return bitmap;
}

bool rect_empty(const rRectI& rect) { return rect.x1 >= rect.x2 || rect.y1 >= rect.y2; }

rRectI screen_rect(const rMonitorLayout& layout) {
  const rScreenRect primary = layout.monitors.empty() ? rScreenRect{} : layout.monitors.front();
  return {.y1 = primary.top, .x1 = primary.left, .x2 = primary.left + layout.screen_width,
          .y2 = primary.top + layout.screen_height};
}

}  // namespace

rMonitorLayout capture_monitors() {
  rMonitorLayout layout;
  std::vector<rRectI> monitors;
  if (!x11_monitors(monitors)) return layout;
  for (const rRectI& m : monitors) layout.monitors.push_back({m.x1, m.y1, m.x2 - m.x1, m.y2 - m.y1});
  layout.screen_width = layout.monitors.front().width;
  layout.screen_height = layout.monitors.front().height;
  return layout;
}

cBitmap* capture_window(tXWindow window, bool client_area, const rRectI* rect, int32_t width_limit,
                        int32_t height_limit) {
  rRectI area{};
  if (!client_area) {
    if (rect) {
      area = *rect;
    } else if (!x11_window_rect(window, area)) {
      return nullptr;
    }
  } else {
    rRectI client{};
    if (!x11_client_rect(window, client)) return nullptr;
    area = client;
    if (rect) {
      area = {.y1 = client.y1 + rect->y1, .x1 = client.x1 + rect->x1, .x2 = client.x1 + rect->x2,
              .y2 = client.y1 + rect->y2};
    }
  }
  const rMonitorLayout layout = capture_monitors();
  const rRectI screen = screen_rect(layout);
  const int32_t width = width_limit > 0 ? width_limit : screen.x2 - screen.x1;
  const int32_t height = height_limit > 0 ? height_limit : screen.y2 - screen.y1;
  const rRectI clipped{.y1 = std::max(area.y1, screen.y1), .x1 = std::max(area.x1, screen.x1),
                       .x2 = std::min(area.x2, screen.x1 + width), .y2 = std::min(area.y2, screen.y1 + height)};
  if (rect_empty(clipped)) return nullptr;
  return stamped(x11_grab_rect(clipped));
}

cBitmap* capture_desktop() { return capture_window(x11_root_window(), true, nullptr, 0, 0); }

cBitmap* capture_rect(const rRectI& rect) {
  if (rect_empty(rect)) return nullptr;
  return stamped(x11_grab_rect(rect));
}

rRectI monitors_box(const rMonitorLayout& layout) {
  if (layout.monitors.empty()) return {};
  rRectI box{.y1 = INT32_MAX, .x1 = INT32_MAX, .x2 = INT32_MIN, .y2 = INT32_MIN};
  for (const rScreenRect& m : layout.monitors) {
    box.x1 = std::min(box.x1, m.left);
    box.y1 = std::min(box.y1, m.top);
    box.x2 = std::max(box.x2, m.left + m.width);
    box.y2 = std::max(box.y2, m.top + m.height);
  }
  return box;
}

void monitors_alpha(cBitmap* bitmap, const rRectI& box, const rMonitorLayout& layout) {
  if (!bitmap || !bitmap->Is32Bit() || !bitmap->Order()) return;
  const int32_t alpha = bitmap->Order()[3];
  const int32_t width = bitmap->Width(), height = bitmap->Height();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width; ++x) row[int64_t(x) * 4 + alpha] = 0;
  }
  for (const rScreenRect& m : layout.monitors) {
    // The box's corner is the bitmap's (0, 0), on whichever side of the root's origin it lies.
    const int64_t left = std::max<int64_t>(int64_t(m.left) - box.x1, 0);
    const int64_t top = std::max<int64_t>(int64_t(m.top) - box.y1, 0);
    const int64_t right = std::min<int64_t>(int64_t(m.left) + m.width - box.x1, width);
    const int64_t bottom = std::min<int64_t>(int64_t(m.top) + m.height - box.y1, height);
    for (int64_t y = top; y < bottom; ++y) {
      uint8_t* row = bitmap->ScanLine(int32_t(y));
      for (int64_t x = left; x < right; ++x) row[x * 4 + alpha] = 255;
    }
  }
}

rRectI all_monitors_box(const rMonitorLayout& layout, const rRectI& root) {
  const rRectI monitors = monitors_box(layout);
  if (rect_empty(root)) return monitors;
  if (rect_empty(monitors)) return root;
  return {.y1 = std::min(root.y1, monitors.y1), .x1 = std::min(root.x1, monitors.x1),
          .x2 = std::max(root.x2, monitors.x2), .y2 = std::max(root.y2, monitors.y2)};
}

cBitmap* capture_all_monitors() {
  const rMonitorLayout layout = capture_monitors();
  if (layout.monitors.empty()) return nullptr;
  rRectI root{};
  if (!x11_client_rect(x11_root_window(), root)) root = {};
  const rRectI box = all_monitors_box(layout, root);
  if (rect_empty(box)) return nullptr;
  cBitmap* bitmap = x11_grab_rect(box);
  monitors_alpha(bitmap, box, layout);
  return stamped(bitmap);
}

bool monitor_rect_at(const rMonitorLayout& layout, int32_t x, int32_t y, rRectI& rect) {
  rScreenPoint point{x, y};
  rScreenRect area;
  if (!monitor_at_point_in(layout, point, area)) return false;
  rect = {.y1 = area.top, .x1 = area.left, .x2 = area.left + area.width, .y2 = area.top + area.height};
  return true;
}

cBitmap* capture_monitor_at_cursor() {
  int32_t x = 0, y = 0;
  rRectI monitor{};
  if (!x11_pointer(x, y) || !monitor_rect_at(capture_monitors(), x, y, monitor)) return nullptr;
  return capture_rect(monitor);
}

namespace {

// px32BGRA's channel offsets as constants, so the pass over the common format needs no
// lookups.
struct rOrderBGRA {
  constexpr int32_t operator[](int32_t channel) const { return channel == 0 ? 2 : channel == 2 ? 0 : channel; }
};

// The window's own colour of one channel: over black it shows its colour times its alpha,
// so the colour is that divided by the alpha, rounded half up and at most 255; 0 where the
// window is clear.
inline uint8_t straight_channel(int32_t over_black, int32_t alpha) {
  return alpha > 0 ? uint8_t(std::min(255, (over_black * 510 + alpha) / (2 * alpha))) : 0;
}

// One pixel of a pair that does not read the same over both backdrops.
template <class tBlackOrder, class tWhiteOrder>
void alpha_pixel(const uint8_t* b, tBlackOrder bo, uint8_t* w, tWhiteOrder wo) {
  const int32_t rb = b[bo[0]], gb = b[bo[1]], bb = b[bo[2]];
  const int32_t rw = w[wo[0]], gw = w[wo[1]], bw = w[wo[2]];
  if (rb == rw && gb == gw && bb == bw) return;
  const int32_t dr = rw - rb, dg = gw - gb, db = bw - bb;
  if (dr != dg || dg != db) return;
  const int32_t alpha = std::clamp(255 - dr, 0, 255);
  w[wo[3]] = uint8_t(alpha);
  w[wo[0]] = straight_channel(rb, alpha);
  w[wo[1]] = straight_channel(gb, alpha);
  w[wo[2]] = straight_channel(bb, alpha);
}

// One row of pixels in one channel order: eight pixels at a time while they all read the
// same, which most pixels of a capture do.
template <class tOrder>
void alpha_row(const uint8_t* b, uint8_t* w, int32_t width, tOrder order, uint64_t pair_mask) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t bq[4], wq[4];
    std::memcpy(bq, b + int64_t(x) * 4, sizeof bq);
    std::memcpy(wq, w + int64_t(x) * 4, sizeof wq);
    const uint64_t differ = ((bq[0] ^ wq[0]) | (bq[1] ^ wq[1]) | (bq[2] ^ wq[2]) | (bq[3] ^ wq[3])) & pair_mask;
    if (differ == 0) continue;
    for (int32_t i = x; i < x + 8; ++i) alpha_pixel(b + int64_t(i) * 4, order, w + int64_t(i) * 4, order);
  }
  for (; x < width; ++x) alpha_pixel(b + int64_t(x) * 4, order, w + int64_t(x) * 4, order);
}

#if defined(__SSE2__)
// straight_channel on the first three bytes of four pixels (the black capture's), with each
// pixel's alpha in its fourth byte of `alpha` (the rest 0): c x (255 / a) + 0.5, truncated.
// A quotient the integer rule makes is a whole number or lies at least 1/510 from one; the
// floats stray from it by less than 1/20000, so a nudge of 1/1000 up lands each on the
// whole number the integer rule gives. A clear pixel's 0 x infinity truncates to the
// smallest integer, which the packs below saturate to 0, as they hold a quotient above 255
// to 255. The fourth byte of the answer is left for the caller to mask.
inline __m128i straight_sse2(__m128i black, __m128i alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 half = _mm_set1_ps(0.501f);
  const __m128 k = _mm_div_ps(_mm_set1_ps(255.0f), _mm_cvtepi32_ps(_mm_srli_epi32(alpha, 24)));
  const __m128i low = _mm_unpacklo_epi8(black, zero), high = _mm_unpackhi_epi8(black, zero);
  const auto one = [&](__m128i pixel16, __m128 pixel_k) {
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(pixel16), pixel_k), half));
  };
  const __m128i p0 = one(_mm_unpacklo_epi16(low, zero), _mm_shuffle_ps(k, k, 0x00));
  const __m128i p1 = one(_mm_unpackhi_epi16(low, zero), _mm_shuffle_ps(k, k, 0x55));
  const __m128i p2 = one(_mm_unpacklo_epi16(high, zero), _mm_shuffle_ps(k, k, 0xAA));
  const __m128i p3 = one(_mm_unpackhi_epi16(high, zero), _mm_shuffle_ps(k, k, 0xFF));
  return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

// alpha_pixel on four pixels a step, for pixels whose colours are bytes 0 to 2 and alpha
// byte 3 (the rule treats the three colours alike, so their order does not matter); answers
// how many pixels it did. The differences must agree as numbers, not only as bytes: d and
// d - 256 (200 and -56) share a byte, so the signs (w >= b) are compared too.
int32_t alpha_row_sse2(const uint8_t* b, uint8_t* w, int32_t width) {
  const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
  const __m128i low_two = _mm_set1_epi32(0x0000FFFF);
  const __m128i first = _mm_set1_epi32(0xFF);
  const __m128i zero = _mm_setzero_si128();
  // The first two bytes of each pixel of x ^ (x >> 8) are zero when its three colours agree.
  const auto colours_agree = [&](__m128i x) {
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(x, _mm_srli_epi32(x, 8)), low_two), zero);
  };
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + int64_t(x) * 4));
    const __m128i wp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + int64_t(x) * 4));
    const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(bp, wp), colours), zero);
    if (_mm_movemask_epi8(same) == 0xFFFF) continue;
    const __m128i up = _mm_cmpeq_epi8(_mm_max_epu8(wp, bp), wp);
    const __m128i change =
        _mm_andnot_si128(same, _mm_and_si128(colours_agree(_mm_sub_epi8(wp, bp)), colours_agree(up)));
    if (_mm_movemask_epi8(change) == 0) continue;
    // 255 - max(d, 0), d read from the first colour; the colour is the window's own.
    const __m128i alpha = _mm_slli_epi32(_mm_xor_si128(_mm_and_si128(_mm_subs_epu8(wp, bp), first), first), 24);
    const __m128i colour = _mm_and_si128(straight_sse2(bp, alpha), colours);
    const __m128i made = _mm_or_si128(_mm_and_si128(change, _mm_or_si128(colour, alpha)), _mm_andnot_si128(change, wp));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + int64_t(x) * 4), made);
  }
  return x;
}

// straight_sse2 on eight pixels: the same steps, each in both halves.
__attribute__((target("avx2"))) inline __m256i straight_avx2(__m256i black, __m256i alpha) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256 half = _mm256_set1_ps(0.501f);
  const __m256 k = _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_cvtepi32_ps(_mm256_srli_epi32(alpha, 24)));
  const __m256i low = _mm256_unpacklo_epi8(black, zero), high = _mm256_unpackhi_epi8(black, zero);
  const auto one = [&](__m256i pixel16, __m256 pixel_k) __attribute__((target("avx2"))) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(pixel16), pixel_k), half));
  };
  const __m256i p0 = one(_mm256_unpacklo_epi16(low, zero), _mm256_shuffle_ps(k, k, 0x00));
  const __m256i p1 = one(_mm256_unpackhi_epi16(low, zero), _mm256_shuffle_ps(k, k, 0x55));
  const __m256i p2 = one(_mm256_unpacklo_epi16(high, zero), _mm256_shuffle_ps(k, k, 0xAA));
  const __m256i p3 = one(_mm256_unpackhi_epi16(high, zero), _mm256_shuffle_ps(k, k, 0xFF));
  return _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
}

// alpha_row_sse2 eight pixels a step, where the processor has AVX2: at four pixels a step a
// full HD pair took twice as long as reading both frames, at eight about a third longer.
__attribute__((target("avx2"))) int32_t alpha_row_avx2(const uint8_t* b, uint8_t* w, int32_t width) {
  const __m256i colours = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i low_two = _mm256_set1_epi32(0x0000FFFF);
  const __m256i first = _mm256_set1_epi32(0xFF);
  const __m256i zero = _mm256_setzero_si256();
  const auto colours_agree = [&](__m256i x) __attribute__((target("avx2"))) {
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_xor_si256(x, _mm256_srli_epi32(x, 8)), low_two), zero);
  };
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i bp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + int64_t(x) * 4));
    const __m256i wp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + int64_t(x) * 4));
    const __m256i differ = _mm256_xor_si256(bp, wp);
    if (_mm256_testz_si256(differ, colours)) continue;
    const __m256i same = _mm256_cmpeq_epi32(_mm256_and_si256(differ, colours), zero);
    const __m256i up = _mm256_cmpeq_epi8(_mm256_max_epu8(wp, bp), wp);
    const __m256i change =
        _mm256_andnot_si256(same, _mm256_and_si256(colours_agree(_mm256_sub_epi8(wp, bp)), colours_agree(up)));
    if (_mm256_testz_si256(change, change)) continue;
    const __m256i alpha =
        _mm256_slli_epi32(_mm256_xor_si256(_mm256_and_si256(_mm256_subs_epu8(wp, bp), first), first), 24);
    const __m256i colour = _mm256_and_si256(straight_avx2(bp, alpha), colours);
    const __m256i made = _mm256_blendv_epi8(wp, _mm256_or_si256(colour, alpha), change);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + int64_t(x) * 4), made);
  }
  return x;
}
#endif

}  // namespace

cBitmap* alpha_from_backdrops(cBitmap*& black, cBitmap*& white, eAlphaPath path) {
  if (!black || !white || !black->Is32Bit() || !white->Is32Bit() || !black->Order() || !white->Order() ||
      black->Width() != white->Width() || black->Height() != white->Height())
    return nullptr;
  const uint8_t* bo = black->Order();
  const uint8_t* wo = white->Order();
  const int32_t width = white->Width(), height = white->Height();
  const bool same_order = std::equal(bo, bo + 4, wo);
  const bool bgra = same_order && bo[0] == 2 && bo[1] == 1 && bo[2] == 0 && bo[3] == 3;
  [[maybe_unused]] const bool alpha_last = same_order && wo[3] == 3 && path != eAlphaPath::plain;
  [[maybe_unused]] const bool wide = path == eAlphaPath::best && cpu_has_avx2();
  uint32_t colour_mask = 0;
  for (int i = 0; i < 3; ++i) colour_mask |= 0xFFu << (8 * wo[i]);
  const uint64_t pair_mask = uint64_t(colour_mask) << 32 | colour_mask;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* b = black->ScanLine(y);
    uint8_t* w = white->ScanLine(y);
#if defined(__SSE2__)
    if (alpha_last) {
      int32_t x = wide ? alpha_row_avx2(b, w, width) : 0;
      x += alpha_row_sse2(b + int64_t(x) * 4, w + int64_t(x) * 4, width - x);
      for (; x < width; ++x) alpha_pixel(b + int64_t(x) * 4, wo, w + int64_t(x) * 4, wo);
      continue;
    }
#endif
    if (bgra) {
      alpha_row(b, w, width, rOrderBGRA{}, pair_mask);
    } else if (same_order) {
      alpha_row(b, w, width, wo, pair_mask);
    } else {
      for (int32_t x = 0; x < width; ++x) alpha_pixel(b + int64_t(x) * 4, bo, w + int64_t(x) * 4, wo);
    }
  }
  cBitmap* result = white;
  white = nullptr;
  return result;
}

void trim_transparent_borders(cBitmap*& bitmap) {
  if (!bitmap || !bitmap->Is32Bit() || !bitmap->Order()) return;
  const int32_t alpha = bitmap->Order()[3];
  const int32_t width = bitmap->Width(), height = bitmap->Height();
  int32_t first_row = -1, last_row = -1, left = width, right = width;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bitmap->ScanLine(y);
    int32_t lead = 0;
    while (lead < width && row[int64_t(lead) * 4 + alpha] == 0) ++lead;
    if (lead == width) continue;
    int32_t trail = 0;
    while (row[int64_t(width - 1 - trail) * 4 + alpha] == 0) ++trail;
    if (first_row < 0) first_row = y;
    last_row = y;
    left = std::min(left, lead);
    right = std::min(right, trail);
  }
  if (first_row < 0) return;
  const int32_t top = first_row, bottom = height - 1 - last_row;
  if (top == 0 && bottom == 0 && left == 0 && right == 0) return;
  const int32_t new_width = width - left - right, new_height = height - top - bottom;
  if (!bitmap->Resize(new_width, new_height, bm_crop | bm_keep_serial, left, top, new_width, new_height)) {
    bitmap->Release();
    bitmap = nullptr;
  }
}
