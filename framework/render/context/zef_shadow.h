// Shadows of the drawing context: where the shadow of a shape falls (moved, cast or grown),
// the box of the grey mask it is drawn into, and the mask with its blur and its blend onto
// the target.
//
//   rTransformEntry move;
//   if (shadow_transformation(SHADOW_CAST, SHADOW_NE, 5, cast, &box, move)) ... move.Transform(x, y);
//   rRectI area;
//   if (shadow_mask_box(parts, margin, blur, target, area) && mask.Resize(width, height)) {
//     ... draw the parts into mask.Pixels(), translated by (-area.x1, -area.y1) ...
//     mask.Blur(blur);
//     mask.BlendColor(pixels, target, area.x1, area.y1, colour);
//   }
//
// The mask never covers more than the target widened by the blur radius: pixels farther out
// cannot reach the target through the blur, so a huge shape costs no more than the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/geometry/zef_transformations.h"

class cPixelAccess;

// The cast shadow's defaults for values left at 0: both angles 45 degrees, length 1 half
// the shape's height.
inline constexpr double cnShadowCastAngle = 45.0;
inline constexpr double cnShadowCastLength = 50.0;

// The move of a drop shadow at the distance in the direction (eShadowDirection; y grows
// downwards, so NE is (+d, -d)). Any other direction does not move it.
void shadow_drop_offset(uint8_t direction, double distance, double& dx, double& dy);

// The corners of a cast shadow of the box: quad receives the x, y pairs that the box's
// corners (x1, y1), (x2, y1), (x2, y2), (x1, y2) go to. cast holds angle 1 (degrees),
// length 1 (percent of the box's height), angle 2, length 2 and the distance. The shadow
// stands on the box's bottom edge: its left side leaves (x1, y2) at angle 1, its right side
// (x2, y2) at angle 2, each set off by the distance; a length 2 of 0 keeps the top edge
// level. Angles and length 1 left at 0 take their defaults before the direction turns the
// angles (NW adds 180, NE mirrors them upwards, SW leftwards), so a default shadow leans
// the direction's way in every direction.
void shadow_cast_quad(const rRectD& box, uint8_t direction, const double cast[5], double quad[8]);

// The shadow's move by its mode (eShadowMode), as an entry that moves points: a translation
// for SHADOW_DROP; for SHADOW_CAST the perspective taking the box onto shadow_cast_quad; for
// SHADOW_ZOOM with a distance s other than 0 the scaling that grows the box by s on every
// side (a side of length 0 shrinks to almost nothing). False, and the entry the identity,
// when the shadow is not moved: another mode, no box (null) for cast and zoom, or a cast
// whose corners admit no perspective.
bool shadow_transformation(uint8_t mode, uint8_t direction, double distance, const double cast[5], const rRectD* box,
                           rTransformEntry& entry);

// The device pixels the mask covers: the parts' box (device pixels) widened by margin on
// every side, out to whole pixels, and cut to the target widened by the blur radius.
// False when nothing is left or a value is not a finite number.
bool shadow_mask_box(const rRectD& parts, double margin, int32_t blur, const rRectI& target, rRectI& box);

// The blur radius of the shadow blur's device length: rounded, 0 below half a pixel and
// for what is not a number, at most 254 (AGG's stack blur's bound).
int32_t shadow_blur_radius(double device_length);

// Masks above this many pixels are refused (a mask cut to a target of a surface's size
// stays far below it).
inline constexpr int64_t cnShadowMaskMaxPixels = int64_t(1) << 28;

// The 8-bit grey mask a shadow is drawn into: kept by the drawing context across calls,
// its buffer only grows.
class cShadowMask {
public:
  cShadowMask() = default;
  ~cShadowMask();
  cShadowMask(const cShadowMask&) = delete;
  cShadowMask& operator=(const cShadowMask&) = delete;
  cShadowMask(cShadowMask&& other) noexcept;
  cShadowMask& operator=(cShadowMask&& other) noexcept;

  // width x height bytes, all 0. False, with a mask of 0 x 0, for a size below 1, above
  // cnShadowMaskMaxPixels, or memory that cannot be had.
  bool Resize(int32_t width, int32_t height);
  // The other mask's size and pixels; false, with a mask of 0 x 0, as Resize.
  bool Assign(const cShadowMask& other);
  uint8_t* Pixels() const { return mPixels; }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  // Bytes from one row to the next (the width).
  int32_t Pitch() const { return mWidth; }
  // Bytes the buffer holds.
  size_t Capacity() const { return mCapacity; }

  // AGG's stack blur in x and in y with the radius (nothing at 0 or below; at most 254).
  void Blur(int32_t radius);

  // Blends the colour onto the pixels with each mask value as coverage, the mask's corner at
  // (x, y), only inside clip.
  void BlendColor(cPixelAccess& target, const rRectI& clip, int32_t x, int32_t y, const rPaintColor& color) const;
  // Blends the table entry of each mask value (256 entries) at full coverage.
  void BlendTable(cPixelAccess& target, const rRectI& clip, int32_t x, int32_t y, const rPaintColor* table) const;

private:
  // width x height bytes of room, their values left as they were.
  bool Reserve(int32_t width, int32_t height);

  uint8_t* mPixels = nullptr;
  size_t mCapacity = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

// Blurred shadow masks kept by what made them: a key holding every value the mask's pixels
// follow from (its size, the blur, the rasteriser's settings and the device coordinates of
// every vertex drawn into it, relative to the mask's corner). A shape drawn again unchanged,
// or moved by whole pixels, finds its mask instead of drawing and blurring it anew; any other
// change makes another key. Keys are compared whole, not only by their hash. The least
// recently used masks go first once more than cnMaxEntries, or more than cnMaxBytes of masks
// and keys, are kept. A look-up and a store cost the same however many masks are kept.
//
//   if (const cShadowMask* kept = cache.Find(key)) ... blend *kept ...
//   else { ... draw and blur mask ...; cache.Store(key, mask); }
class cShadowMaskCache {
public:
  // Room for the glyph shadows of a page of text, twice over (the text before and after a
  // keystroke): each glyph casts a shadow of its own.
  static constexpr size_t cnMaxEntries = 4096;
  static constexpr size_t cnMaxBytes = size_t(32) << 20;
  // Masks above this are not kept: one of them would push out many smaller ones.
  static constexpr size_t cnMaxEntryBytes = size_t(4) << 20;

  cShadowMaskCache();
  ~cShadowMaskCache();
  cShadowMaskCache(const cShadowMaskCache&) = delete;
  cShadowMaskCache& operator=(const cShadowMaskCache&) = delete;

  // The mask kept under the key, now the most recently used; null when none is. It stays
  // valid until the next Store or Clear. stamp, when given, receives the entry's stamp.
  const cShadowMask* Find(const std::vector<double>& key, uint64_t* stamp = nullptr);
  // Keeps a copy of the mask under the key (replacing one kept under it); stamp, when
  // given, receives the entry's stamp (0 when the mask is not kept).
  void Store(const std::vector<double>& key, const cShadowMask& mask, uint64_t* stamp = nullptr);
  // The mask of the entry with the stamp, as Find answers it for the entry's key; null once
  // that entry is gone. A stamp names one entry for as long as it is kept, never another.
  const cShadowMask* FindStamped(uint64_t stamp);
  void Clear();
  size_t Count() const;
  // The bytes of the kept masks and their keys.
  size_t Bytes() const { return mBytes; }

private:
  struct rKept;
  std::unique_ptr<rKept> mKept;
  size_t mBytes = 0;
};

// The vertices a shape's path gives through a shadow's chain (held before the shift onto the
// mask), kept by a key of every value they follow from: the path's own vertices and the
// settings and transforms of the chain, compared bit for bit. A glyph drawn again at the
// same place finds them instead of being flattened and transformed anew; its shadow's key
// is then made from them as from a fresh read. With them goes the mask they were last drawn
// into: the key's values before the vertices and the shift onto the mask, which with the
// vertices make the whole key, and the mask's stamp in the mask cache. All are dropped once
// more than cnMaxEntries, or more than cnMaxBytes of keys and values, would be kept (text
// drawn anew is read again within one drawing). Reads dropped without one found (a drawing
// of more shapes than are kept, each read once) make the next stretch of shapes go without
// (Awake answers false), a stretch twice as long each time this comes again.
//
//   cShadowChainReads::rRead* read = reads.Awake() ? reads.Find(key) : nullptr;
//   if (!read) { ... read the path through the chain ...; read = reads.Store(key, values, count); }
class cShadowChainReads {
public:
  static constexpr size_t cnMaxEntries = 4096;
  static constexpr size_t cnMaxBytes = size_t(8) << 20;
  // The longest stretch of shapes that go without.
  static constexpr size_t cnMaxRest = cnMaxEntries << 6;

  struct rRead {
    std::vector<double> vertices;  // (command, x, y) triples
    rRectD box{};                  // their box once known, when they have one
    bool boxKnown = false;
    bool hasBox = false;
    std::vector<double> maskFrom;  // the mask key's values before the vertices, the shift
    uint64_t maskStamp = 0;        // 0: none
  };

  cShadowChainReads();
  ~cShadowChainReads();
  cShadowChainReads(const cShadowChainReads&) = delete;
  cShadowChainReads& operator=(const cShadowChainReads&) = delete;

  // Whether shapes go without now; counts nothing.
  bool Resting() const { return mRest != 0; }
  // Whether the next shape's read is to be looked up and kept; each call counts a shape.
  bool Awake() {
    if (mRest == 0) return true;
    --mRest;
    return false;
  }
  // What is kept under the key; null when nothing is. It stays valid until the next Store
  // or Clear.
  rRead* Find(const std::vector<double>& key);
  // Keeps a copy of count values under the key (replacing what was kept under it, its mask
  // forgotten) and answers the entry, valid as Find's; null when it is too large to keep.
  rRead* Store(const std::vector<double>& key, const double* values, size_t count);
  void Clear();
  size_t Count() const;
  size_t Bytes() const { return mBytes; }

private:
  struct rKept;
  std::unique_ptr<rKept> mKept;
  size_t mBytes = 0;
  size_t mFound = 0;  // reads found since the last drop
  size_t mRest = 0;   // shapes still to go without
  size_t mNextRest = cnMaxEntries;
};
