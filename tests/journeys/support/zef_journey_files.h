// Pictures as a journey reads them back: from the screen, from the files the program wrote
// and from the clipboard. PNG is read with libpng and JPEG with TurboJPEG, so what the
// program's own codecs wrote is checked by readers that share nothing with them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zef_journey {

struct rJourneyPoint {
  int32_t x = 0, y = 0;
  bool operator==(const rJourneyPoint&) const = default;
};

struct rJourneyRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  rJourneyPoint Center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(rJourneyPoint p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool operator==(const rJourneyRect&) const = default;
};

// Pixels 0xAARRGGBB, row by row, not premultiplied. Empty when a read failed.
struct rJourneyImage {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // A part of the picture, cut to it.
  rJourneyImage Cut(rJourneyRect rect) const;
  // Pixels whose colour (alpha aside) is within `tolerance` of rgb on each channel.
  int64_t Count(uint32_t rgb, int32_t tolerance = 0, rJourneyRect within = {}) const;
  // The box of the pixels for which `ink` holds inside `within` (all when empty); empty when
  // none does.
  template <class F>
  rJourneyRect InkBox(F ink, rJourneyRect within = {}) const;
  // The boxes of the ink of `within` (all when empty) run by run of columns, left to right:
  // columns that hold ink, with no more than `gap` columns without between them (the words
  // of one caption, the letters of one word).
  template <class F>
  std::vector<rJourneyRect> InkRuns(F ink, int32_t gap, rJourneyRect within = {}) const;
};

// The colour channels of a pixel.
inline uint8_t red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline uint8_t green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline uint8_t blue(uint32_t rgb) { return rgb & 0xFF; }

// A pixel of text ink: dark on every channel.
inline bool dark_ink(uint32_t rgb) { return red(rgb) < 90 && green(rgb) < 90 && blue(rgb) < 90; }

// The same size and the same colours at every pixel, alpha ignored where both are opaque.
bool same_pixels(const rJourneyImage& a, const rJourneyImage& b);
// Whether a picture being painted has settled: fed each new grab, true once the same
// picture has been seen for `still` (a listing filling or a menu painting changes on).
class cStillPicture {
public:
  explicit cStillPicture(std::chrono::milliseconds still) : mStill(still) {}
  bool Settled(const rJourneyImage& now) {
    const auto at = std::chrono::steady_clock::now();
    if (!same_pixels(now, mLast)) {
      mLast = now;
      mSince = at;
      return false;
    }
    return at - mSince >= mStill;
  }

private:
  std::chrono::milliseconds mStill;
  rJourneyImage mLast;
  std::chrono::steady_clock::time_point mSince = std::chrono::steady_clock::now();
};

// The mean absolute difference of the colour channels (alpha aside); -1 for different sizes.
double mean_difference(const rJourneyImage& a, const rJourneyImage& b);

rJourneyImage read_png(const std::string& path);
rJourneyImage read_png_bytes(const std::string& bytes);
rJourneyImage read_jpeg(const std::string& path);
// Writes through a temporary file beside it; false when that failed.
bool write_png(const std::string& path, const rJourneyImage& image);

template <class F>
rJourneyRect rJourneyImage::InkBox(F ink, rJourneyRect within) const {
  if (within.Empty()) within = {0, 0, width, height};
  int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
  for (int32_t y = std::max(0, within.y); y < std::min(height, within.y + within.height); ++y) {
    for (int32_t x = std::max(0, within.x); x < std::min(width, within.x + within.width); ++x) {
      if (!ink(At(x, y))) continue;
      x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
  }
  if (x2 < 0) return {};
  return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

template <class F>
std::vector<rJourneyRect> rJourneyImage::InkRuns(F ink, int32_t gap, rJourneyRect within) const {
  if (within.Empty()) within = {0, 0, width, height};
  std::vector<rJourneyRect> runs;
  int32_t first = -1, last = -1;
  auto close = [&] {
    if (first >= 0) runs.push_back(InkBox(ink, {first, within.y, last - first + 1, within.height}));
  };
  for (int32_t x = std::max(0, within.x); x < std::min(width, within.x + within.width); ++x) {
    if (InkBox(ink, {x, within.y, 1, within.height}).Empty()) continue;
    if (first >= 0 && x - last > gap + 1) {
      close();
      first = -1;
    }
    if (first < 0) first = x;
    last = x;
  }
  close();
  return runs;
}

}  // namespace zef_journey
