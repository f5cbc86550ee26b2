// A costly part of a preview kept between renders: drawn once into a transparent bitmap of
// the view's size and laid over the view from then on, until what it shows changes.
// Drawing onto a transparent bitmap leaves colours pre-multiplied by alpha, which is what
// the blend that lays the layer over the view expects; half-covered edge pixels and
// half-transparent pictures come out as drawn straight into the view (within rounding).
//
//   if (!layer.Holds(stamp) && !layer.Make(width, height, stamp, [&](cRendererSurface& rs) { ... }))
//     ... draw it straight into the view instead ...
//   else layer.Lay(rs);
//
// The caller decides what makes the drawing change and puts it into the stamp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cBitmap;
class cRendererSurface;

// What a picture is while nobody changes it: the object, its pixel buffer (numbered anew
// at every allocation, so another picture made at a freed one's address differs), its
// serial and its size. Null for no picture.
struct rPictureStamp {
  const cBitmap* picture = nullptr;
  uint64_t buffer = 0;
  int32_t serial = 0, width = 0, height = 0;

  static rPictureStamp Of(const cBitmap* picture);
  bool operator==(const rPictureStamp&) const = default;
};

class cKeptLayer {
public:
  // What the drawing depends on beside the view size, as numbers compared bit for bit
  // (a NaN equals itself).
  using rStamp = std::vector<uint64_t>;

  cKeptLayer();
  ~cKeptLayer();
  cKeptLayer(const cKeptLayer&) = delete;
  cKeptLayer& operator=(const cKeptLayer&) = delete;

  // Whether the kept drawing was made for this view size and stamp.
  bool Holds(int32_t width, int32_t height, const rStamp& stamp) const;
  // Draws into a fresh transparent width x height bitmap and keeps its covered part; false,
  // keeping nothing, when the bitmap cannot be had.
  bool Make(int32_t width, int32_t height, const rStamp& stamp, const std::function<void(cRendererSurface&)>& draw);
  // Lays the kept drawing over the view at device pixels, whatever the context's
  // transformations.
  void Lay(cRendererSurface& rs) const;
  // The next Holds answers false.
  void Forget();
  // How often a drawing was made, for tests.
  int32_t Made() const { return mMade; }

private:
  bool mValid = false;
  std::unique_ptr<cBitmap> mLayer;  // the covered part of the view, from (mLeft, mTop); null: none
  int32_t mLeft = 0, mTop = 0, mViewW = 0, mViewH = 0;
  rStamp mStamp;
  int32_t mMade = 0;
};

// The stamp's words for a picture and for a double.
void kept_stamp_add(cKeptLayer::rStamp& stamp, const rPictureStamp& picture);
void kept_stamp_add(cKeptLayer::rStamp& stamp, double value);
