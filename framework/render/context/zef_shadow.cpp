#include "framework/render/context/zef_shadow.h"

// agg_blur.h uses renderer_base without including it.
#include <agg_renderer_base.h>
#include <agg_blur.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_memory.h"
#include "framework/render/context/zef_pixel_access.h"

void shadow_drop_offset(uint8_t direction, double distance, double& dx, double& dy) {
  const double d = distance;
  switch (direction) {
    case SHADOW_NW: dx = -d, dy = -d; break;
    case SHADOW_NE: dx = d, dy = -d; break;
    case SHADOW_SW: dx = -d, dy = d; break;
    case SHADOW_SE: dx = d, dy = d; break;
    case SHADOW_N: dx = 0, dy = -d; break;
    case SHADOW_W: dx = -d, dy = 0; break;
    case SHADOW_E: dx = d, dy = 0; break;
    case SHADOW_S: dx = 0, dy = d; break;
    default: dx = 0, dy = 0; break;
  }
}

namespace {

// An angle as the direction turns it: NW half a turn on, NE mirrored upwards, SW mirrored
// leftwards; the others keep it.
double turn_cast_angle(double angle, uint8_t direction) {
  angle = angle_normalize(angle);
  switch (direction) {
    case SHADOW_NW: angle += 180.0; break;
    case SHADOW_NE: angle = 360.0 - angle; break;
    case SHADOW_SW: angle = 180.0 - angle; break;
    default: break;
  }
  return angle_normalize(angle);
}

}  // namespace

void shadow_cast_quad(const rRectD& box, uint8_t direction, const double cast[5], double quad[8]) {
  // The defaults come first: a 0 turned by the direction is no longer 0, and a default
  // shadow would otherwise lie flat along the bottom edge for NE, NW and SW.
  const double a1 = turn_cast_angle(float_equal(cast[0], 0) ? cnShadowCastAngle : cast[0], direction);
  const double length1 = float_equal(cast[1], 0) ? cnShadowCastLength : cast[1];
  const double a2 = turn_cast_angle(float_equal(cast[2], 0) ? cnShadowCastAngle : cast[2], direction);
  double length2 = cast[3];
  const double d = cast[4];
  const double x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
  const double h = y2 - y1;
  const double l1 = h * length1 / 100.0;

  double t0x = x1, t0y = y2;
  if (d > 0) polar_to_xy(x1, y2, a1, d, t0x, t0y);
  double t1x, t1y;
  polar_to_xy(x1, y2, a1, l1 + d, t1x, t1y);

  double t2x = 0, t2y = 0, t3x = 0, t3y = 0;
  bool level = false;
  if (float_equal(length2, 0)) {
    // The right side runs at angle 2 until it meets the level lines through T1 and T0.
    const double reach = 2.0 * (l1 + d);
    double ex, ey;
    polar_to_xy(x2, y2, a2, reach, ex, ey);
    level = segment_intersection(x2, y2, ex, ey, x1 - reach, t1y, x2 + reach, t1y, t2x, t2y) &&
            segment_intersection(x2, y2, ex, ey, x1 - reach, t0y, x2 + reach, t0y, t3x, t3y);
    if (!level) length2 = cnShadowCastLength;
  }
  if (!level) {
    const double l2 = h * length2 / 100.0;
    t3x = x2, t3y = y2;
    if (d > 0) polar_to_xy(x2, y2, a2, d, t3x, t3y);
    polar_to_xy(x2, y2, a2, l2 + d, t2x, t2y);
  }
  quad[0] = t1x, quad[1] = t1y;
  quad[2] = t2x, quad[3] = t2y;
  quad[4] = t3x, quad[5] = t3y;
  quad[6] = t0x, quad[7] = t0y;
}

bool shadow_transformation(uint8_t mode, uint8_t direction, double distance, const double cast[5], const rRectD* box,
                           rTransformEntry& entry) {
  entry.Reset(TRANSFORM_AFFINE);
  switch (mode) {
    case SHADOW_DROP: {
      double dx, dy;
      shadow_drop_offset(direction, distance, dx, dy);
      matrix_translate(entry.affine, dx, dy);
      return true;
    }
    case SHADOW_CAST: {
      if (!box) return false;
      double quad[8];
      shadow_cast_quad(*box, direction, cast, quad);
      entry.Reset(TRANSFORM_PERSPECTIVE);
      // A mapping that cannot be undone flattens the shadow onto a line: no move instead.
      const bool valid = entry.SetPerspective(quad, box->x1, box->y1, box->x2, box->y2) &&
                         perspective_is_invertible(entry.perspective, 1e-14);
      if (!valid) entry.Reset(TRANSFORM_AFFINE);
      return valid;
    }
    case SHADOW_ZOOM: {
      const double s = distance;
      if (!box || float_equal(s, 0)) return false;
      const double w = box->x2 - box->x1;
      const double h = box->y2 - box->y1;
      const double sx = w > 0 ? (w + 2 * s) / w : 0.0001;
      const double sy = h > 0 ? (h + 2 * s) / h : 0.0001;
      rAffineMatrix& m = entry.affine;
      matrix_translate(m, -box->x1, -box->y1);
      matrix_scale(m, sx, sy);
      matrix_translate(m, box->x1 - s, box->y1 - s);
      return true;
    }
    default: return false;
  }
}

bool shadow_mask_box(const rRectD& parts, double margin, int32_t blur, const rRectI& target, rRectI& box) {
  if (!(margin >= 0)) margin = 0;
  blur = std::clamp(blur, 0, 254);
  double x1 = std::floor(parts.x1 - margin);
  double y1 = std::floor(parts.y1 - margin);
  double x2 = std::ceil(parts.x2 + margin);
  double y2 = std::ceil(parts.y2 + margin);
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    // An infinite side still reaches only the target; a value that is not a number has no
    // place at all.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return false;
  }
  x1 = std::max(x1, double(target.x1) - blur);
  y1 = std::max(y1, double(target.y1) - blur);
  x2 = std::min(x2, double(target.x2) + blur);
  y2 = std::min(y2, double(target.y2) + blur);
  if (!(x1 < x2) || !(y1 < y2)) return false;
  box.x1 = int32_t(x1);
  box.y1 = int32_t(y1);
  box.x2 = int32_t(x2);
  box.y2 = int32_t(y2);
  return true;
}

int32_t shadow_blur_radius(double device_length) {
  if (!(device_length >= 0.5)) return 0;
  if (device_length >= 254.0) return 254;
  return int32_t(std::lround(device_length));
}

// ---- the mask ----

cShadowMask::~cShadowMask() {
  void* pixels = mPixels;
  mem_free(pixels);
}

cShadowMask::cShadowMask(cShadowMask&& other) noexcept
    : mPixels(other.mPixels), mCapacity(other.mCapacity), mWidth(other.mWidth), mHeight(other.mHeight) {
  other.mPixels = nullptr;
  other.mCapacity = 0;
  other.mWidth = other.mHeight = 0;
}

cShadowMask& cShadowMask::operator=(cShadowMask&& other) noexcept {
  if (this != &other) {
    std::swap(mPixels, other.mPixels);
    std::swap(mCapacity, other.mCapacity);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
  }
  return *this;
}

bool cShadowMask::Reserve(int32_t width, int32_t height) {
  mWidth = mHeight = 0;
  if (width < 1 || height < 1) return false;
  const int64_t size = int64_t(width) * int64_t(height);
  if (size > cnShadowMaskMaxPixels) return false;
  if (size_t(size) > mCapacity) {
    void* pixels = mPixels;
    mem_free(pixels);
    mPixels = nullptr;
    mCapacity = 0;
    if (!mem_alloc(pixels, size)) return false;
    mPixels = static_cast<uint8_t*>(pixels);
    mCapacity = size_t(size);
  }
  mWidth = width;
  mHeight = height;
  return true;
}

bool cShadowMask::Resize(int32_t width, int32_t height) {
  if (!Reserve(width, height)) return false;
  std::memset(mPixels, 0, size_t(width) * size_t(height));
  return true;
}

bool cShadowMask::Assign(const cShadowMask& other) {
  if (&other == this) return mWidth > 0;
  if (!Reserve(other.mWidth, other.mHeight)) return false;
  std::memcpy(mPixels, other.mPixels, size_t(mWidth) * size_t(mHeight));
  return true;
}

namespace {

using tBlurTables = agg::stack_blur_tables<int>;

// AGG's stack blur of 8-bit values (stack_blur_gray8), with the same sums and the same
// tables, so the same pixels: each value becomes the sum of its neighbours within the
// radius weighted by r + 1 - distance (beyond the edges the edge value repeats), times the
// radius's multiplier, shifted down. AGG walks the columns of the second pass one by one,
// a cache miss a pixel on a large mask; here that pass runs along the rows with one sum
// per column, and both passes keep only what they overwrite.

void blur_rows(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, unsigned r, uint8_t* padded) {
  const uint32_t mul = tBlurTables::g_stack_blur8_mul[r];
  const unsigned shr = tBlurTables::g_stack_blur8_shr[r];
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels + size_t(y) * size_t(pitch);
    // The row with r copies of its edge values on each side: p[x] is padded[x + r].
    std::memset(padded, row[0], r);
    std::memcpy(padded + r, row, size_t(width));
    std::memset(padded + r + width, row[width - 1], r + 1);
    uint32_t sum = 0, sum_in = 0, sum_out = 0;
    for (unsigned i = 0; i <= r; ++i) {
      sum += padded[i] * (i + 1);
      sum_out += padded[i];
    }
    for (unsigned i = 1; i <= r; ++i) {
      sum += padded[r + i] * (r + 1 - i);
      sum_in += padded[r + i];
    }
    const uint8_t* p = padded + r;
    for (int32_t x = 0; x < width; ++x) {
      row[x] = uint8_t((sum * mul) >> shr);
      sum -= sum_out;
      sum_out -= p[x - int32_t(r)];
      sum_in += p[x + int32_t(r) + 1];
      sum += sum_in;
      sum_out += p[x + 1];
      sum_in -= p[x + 1];
    }
  }
}

struct rColumnSums {
  uint32_t sum, in, out;
};

void blur_columns(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, unsigned r, rColumnSums* sums,
                  uint8_t* ring) {
  const uint32_t mul = tBlurTables::g_stack_blur8_mul[r];
  const unsigned shr = tBlurTables::g_stack_blur8_shr[r];
  const size_t w = size_t(width);
  auto row = [&](int32_t y) -> const uint8_t* {
    return pixels + size_t(std::clamp(y, 0, height - 1)) * size_t(pitch);
  };
  for (size_t x = 0; x < w; ++x) sums[x] = {0, 0, 0};
  for (unsigned i = 0; i <= r; ++i) {
    const uint8_t* source = row(0);
    for (size_t x = 0; x < w; ++x) {
      sums[x].sum += source[x] * (i + 1);
      sums[x].out += source[x];
    }
  }
  for (unsigned i = 1; i <= r; ++i) {
    const uint8_t* source = row(int32_t(i));
    for (size_t x = 0; x < w; ++x) {
      sums[x].sum += source[x] * (r + 1 - i);
      sums[x].in += source[x];
    }
  }
  // The ring keeps the last r + 1 rows as they were before they were overwritten.
  const unsigned slots = r + 1;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* target = pixels + size_t(y) * size_t(pitch);
    std::memcpy(ring + size_t(unsigned(y) % slots) * w, target, w);
    for (size_t x = 0; x < w; ++x) target[x] = uint8_t((sums[x].sum * mul) >> shr);
    if (y + 1 == height) break;
    const int32_t gone = y - int32_t(r);
    const uint8_t* leaving = ring + size_t(unsigned(std::max(gone, 0)) % slots) * w;
    const uint8_t* entering = row(y + int32_t(r) + 1);
    const uint8_t* next = row(y + 1);
    for (size_t x = 0; x < w; ++x) {
      rColumnSums& s = sums[x];
      s.sum -= s.out;
      s.out -= leaving[x];
      s.in += entering[x];
      s.sum += s.in;
      s.out += next[x];
      s.in -= next[x];
    }
  }
}

}  // namespace

void cShadowMask::Blur(int32_t radius) {
  if (radius <= 0 || mWidth < 1 || mHeight < 1) return;
  const unsigned r = unsigned(std::min(radius, 254));
  const size_t w = size_t(mWidth);
  // One working block: the padded row, the column sums and the ring of rows.
  const size_t padded = w + 2 * r + 1;
  const size_t sums = w * sizeof(rColumnSums);
  const size_t ring = size_t(r + 1) * w;
  void* work = nullptr;
  if (!mem_alloc(work, int64_t(padded + sums + ring + alignof(rColumnSums)))) return;
  uint8_t* bytes = static_cast<uint8_t*>(work);
  const size_t sums_at = (padded + alignof(rColumnSums) - 1) / alignof(rColumnSums) * alignof(rColumnSums);
  blur_rows(mPixels, mWidth, mHeight, mWidth, r, bytes);
  blur_columns(mPixels, mWidth, mHeight, mWidth, r, reinterpret_cast<rColumnSums*>(bytes + sums_at),
               bytes + sums_at + sums);
  mem_free(work);
}

namespace {

// The rows and columns of the mask placed at (x, y) that lie inside clip and the target:
// mask columns mx..mx + len, rows my1..my2, device x of column mx.
struct rBlendArea {
  int32_t mx = 0, len = 0, my1 = 0, my2 = 0, dx = 0;
};

bool blend_area(const cPixelAccess& target, const rRectI& clip, int32_t x, int32_t y, int32_t width, int32_t height,
                rBlendArea& area) {
  const int64_t cx1 = std::max<int64_t>({clip.x1, 0, x});
  const int64_t cy1 = std::max<int64_t>({clip.y1, 0, y});
  const int64_t cx2 = std::min<int64_t>({clip.x2, int64_t(target.width()), int64_t(x) + width});
  const int64_t cy2 = std::min<int64_t>({clip.y2, int64_t(target.height()), int64_t(y) + height});
  if (cx1 >= cx2 || cy1 >= cy2) return false;
  area.mx = int32_t(cx1 - x);
  area.len = int32_t(cx2 - cx1);
  area.my1 = int32_t(cy1 - y);
  area.my2 = int32_t(cy2 - y);
  area.dx = int32_t(cx1);
  return true;
}

// Where the run of bytes from i on that are all non-zero (nonzero) or all 0 ends, at most
// at end; eight bytes a step while a whole word belongs to the run.
int32_t run_end(const uint8_t* row, int32_t i, int32_t end, bool nonzero) {
  constexpr uint64_t cnLow = 0x0101010101010101ull, cnHigh = 0x8080808080808080ull;
  for (; i + 8 <= end; i += 8) {
    uint64_t word;
    std::memcpy(&word, row + i, 8);
    // A zero byte shows in (word - low) & ~word & high (exact for whether one is there).
    const bool has_zero = ((word - cnLow) & ~word & cnHigh) != 0;
    if (nonzero ? has_zero : word != 0) break;
  }
  while (i < end && (row[i] != 0) == nonzero) ++i;
  return i;
}

}  // namespace

void cShadowMask::BlendColor(cPixelAccess& target, const rRectI& clip, int32_t x, int32_t y,
                             const rPaintColor& color) const {
  rBlendArea area;
  if (color.a == 0 || !blend_area(target, clip, x, y, mWidth, mHeight, area)) return;
  const agg::rgba8 c(color.r, color.g, color.b, color.a);
  for (int32_t my = area.my1; my < area.my2; ++my) {
    const uint8_t* row = mPixels + size_t(my) * size_t(mWidth) + area.mx;
    const int dy = y + my;
    // Runs of 0 change nothing; the rest goes to the accessor a run at a time.
    int32_t i = 0;
    while (i < area.len) {
      i = run_end(row, i, area.len, false);
      const int32_t start = i;
      i = run_end(row, i, area.len, true);
      if (i > start) target.blend_solid_hspan(area.dx + start, dy, unsigned(i - start), c, row + start);
    }
  }
}

void cShadowMask::BlendTable(cPixelAccess& target, const rRectI& clip, int32_t x, int32_t y,
                             const rPaintColor* table) const {
  rBlendArea area;
  if (!table || !blend_area(target, clip, x, y, mWidth, mHeight, area)) return;
  agg::rgba8 colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = agg::rgba8(table[i].r, table[i].g, table[i].b, table[i].a);
  agg::rgba8 span[256];
  for (int32_t my = area.my1; my < area.my2; ++my) {
    const uint8_t* row = mPixels + size_t(my) * size_t(mWidth) + area.mx;
    const int dy = y + my;
    for (int32_t i = 0; i < area.len;) {
      const int32_t n = std::min(area.len - i, 256);
      for (int32_t k = 0; k < n; ++k) span[k] = colors[row[i + k]];
      target.blend_color_hspan(area.dx + i, dy, unsigned(n), span, nullptr, agg::cover_full);
      i += n;
    }
  }
}

// ---- the mask cache ----

namespace {

uint64_t key_hash(const std::vector<double>& key) {
  // Words in four lanes of their own, so that the lanes' multiplications overlap (a glyph's
  // shadow is looked up by a key of some 50 values), then the lanes and their bits mixed
  // down, so that the low bits the index takes follow every bit of the key.
  constexpr uint64_t cnMul = 0xFF51AFD7ED558CCDull;
  auto step = [](uint64_t lane, double value) {
    uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    lane = (lane ^ word) * cnMul;
    return lane ^ (lane >> 29);
  };
  const size_t count = key.size();
  const double* v = key.data();
  uint64_t lanes[4] = {0x9E3779B97F4A7C15ull ^ count, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                       0x27D4EB2F165667C5ull};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (size_t k = 0; k < 4; ++k) lanes[k] = step(lanes[k], v[i + k]);
  }
  for (size_t k = 0; i < count; ++i, ++k) lanes[k] = step(lanes[k], v[i]);
  uint64_t hash = lanes[0];
  for (size_t k = 1; k < 4; ++k) {
    hash = (hash ^ lanes[k]) * cnMul;
    hash ^= hash >> 29;
  }
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 33;
  return hash;
}

size_t key_bytes(const std::vector<double>& key) { return key.size() * sizeof(double); }

}  // namespace

// The masks in the order of their use (the most recent first), and an index from the keys'
// hashes into that order.
struct cShadowMaskCache::rKept {
  struct rEntry {
    uint64_t hash = 0;
    uint64_t stamp = 0;
    std::vector<double> key;
    cShadowMask mask;
  };
  using tOrder = std::list<rEntry>;
  tOrder order;
  std::unordered_multimap<uint64_t, tOrder::iterator> index;
  std::unordered_map<uint64_t, tOrder::iterator> stamped;
  uint64_t lastStamp = 0;

  tOrder::iterator Find(uint64_t hash, const std::vector<double>& key) {
    const auto [first, last] = index.equal_range(hash);
    for (auto at = first; at != last; ++at) {
      const std::vector<double>& kept = at->second->key;
      if (kept.size() == key.size() && std::memcmp(kept.data(), key.data(), key_bytes(key)) == 0) return at->second;
    }
    return order.end();
  }
  void Unindex(tOrder::iterator entry) {
    stamped.erase(entry->stamp);
    const auto [first, last] = index.equal_range(entry->hash);
    for (auto at = first; at != last; ++at) {
      if (at->second == entry) {
        index.erase(at);
        return;
      }
    }
  }
};

namespace {

size_t entry_bytes(const cShadowMask& mask, const std::vector<double>& key) {
  return size_t(mask.Width()) * size_t(mask.Height()) + key_bytes(key);
}

}  // namespace

cShadowMaskCache::cShadowMaskCache() : mKept(std::make_unique<rKept>()) {}
cShadowMaskCache::~cShadowMaskCache() = default;

size_t cShadowMaskCache::Count() const { return mKept->order.size(); }

const cShadowMask* cShadowMaskCache::Find(const std::vector<double>& key, uint64_t* stamp) {
  rKept& kept = *mKept;
  const auto entry = kept.Find(key_hash(key), key);
  if (entry == kept.order.end()) return nullptr;
  kept.order.splice(kept.order.begin(), kept.order, entry);
  if (stamp) *stamp = entry->stamp;
  return &entry->mask;
}

const cShadowMask* cShadowMaskCache::FindStamped(uint64_t stamp) {
  rKept& kept = *mKept;
  const auto found = kept.stamped.find(stamp);
  if (found == kept.stamped.end()) return nullptr;
  const auto entry = found->second;
  kept.order.splice(kept.order.begin(), kept.order, entry);
  return &entry->mask;
}

void cShadowMaskCache::Store(const std::vector<double>& key, const cShadowMask& mask, uint64_t* stamp) {
  if (stamp) *stamp = 0;
  const size_t pixels = size_t(mask.Width()) * size_t(mask.Height());
  if (pixels == 0 || pixels > cnMaxEntryBytes || key_bytes(key) > cnMaxEntryBytes) return;
  rKept& kept = *mKept;
  const uint64_t hash = key_hash(key);
  auto entry = kept.Find(hash, key);
  if (entry == kept.order.end()) {
    const size_t bytes = pixels + key_bytes(key);
    while (!kept.order.empty() && (kept.order.size() >= cnMaxEntries || mBytes + bytes > cnMaxBytes)) {
      const auto oldest = std::prev(kept.order.end());
      mBytes -= entry_bytes(oldest->mask, oldest->key);
      kept.Unindex(oldest);
      kept.order.erase(oldest);
    }
    kept.order.emplace_front();
    entry = kept.order.begin();
    entry->hash = hash;
    entry->stamp = ++kept.lastStamp;
    entry->key = key;
    kept.index.emplace(hash, entry);
    kept.stamped.emplace(entry->stamp, entry);
  } else {
    mBytes -= entry_bytes(entry->mask, entry->key);
    kept.order.splice(kept.order.begin(), kept.order, entry);
  }
  if (!entry->mask.Assign(mask)) {
    kept.Unindex(entry);
    kept.order.erase(entry);
    return;
  }
  mBytes += entry_bytes(entry->mask, entry->key);
  if (stamp) *stamp = entry->stamp;
}

void cShadowMaskCache::Clear() {
  mKept->stamped.clear();
  mKept->index.clear();
  mKept->order.clear();
  mBytes = 0;
}

// ---- the chain reads ----

namespace {

struct rWholeKeyHash {
  size_t operator()(const std::vector<double>& key) const { return size_t(key_hash(key)); }
};
// Bit for bit: 0 and -0 differ, and a value that is not a number equals its own bits.
struct rWholeKeyEqual {
  bool operator()(const std::vector<double>& a, const std::vector<double>& b) const {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), key_bytes(a)) == 0;
  }
};

}  // namespace

struct cShadowChainReads::rKept {
  std::unordered_map<std::vector<double>, rRead, rWholeKeyHash, rWholeKeyEqual> reads;
};

namespace {

// A mask's values before its vertices, and the shift: counted at their most.
constexpr size_t cnMaskFromBytes = 16 * sizeof(double);

}  // namespace

cShadowChainReads::cShadowChainReads() : mKept(std::make_unique<rKept>()) {}
cShadowChainReads::~cShadowChainReads() = default;

size_t cShadowChainReads::Count() const { return mKept->reads.size(); }

cShadowChainReads::rRead* cShadowChainReads::Find(const std::vector<double>& key) {
  const auto found = mKept->reads.find(key);
  if (found == mKept->reads.end()) return nullptr;
  ++mFound;
  return &found->second;
}

cShadowChainReads::rRead* cShadowChainReads::Store(const std::vector<double>& key, const double* values,
                                                   size_t count) {
  const size_t bytes = key_bytes(key) + count * sizeof(double) + cnMaskFromBytes;
  if (bytes > cnMaxBytes) return nullptr;
  auto& reads = mKept->reads;
  if (reads.size() >= cnMaxEntries || mBytes + bytes > cnMaxBytes) {
    // Unless the key is kept already, in which case it only replaces its values.
    if (reads.find(key) == reads.end()) {
      if (mFound == 0) {
        mRest = mNextRest;
        mNextRest = std::min(2 * mNextRest, cnMaxRest);
      } else {
        mNextRest = cnMaxEntries;
      }
      Clear();
    }
  }
  // One look-up finds the key or makes its entry.
  const auto [at, made] = reads.try_emplace(key);
  rRead& read = at->second;
  if (!made) {
    mBytes -= key_bytes(key) + key_bytes(read.vertices) + cnMaskFromBytes;
    read = rRead{};
  }
  read.vertices.assign(values, values + count);
  mBytes += bytes;
  return &read;
}

void cShadowChainReads::Clear() {
  mKept->reads.clear();
  mBytes = 0;
  mFound = 0;
}
