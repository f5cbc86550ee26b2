// Surfaces: the pixel buffers a drawing context paints into.
//
// A cSurface holds the geometry of the buffer bound to it and, for its pixel format, the
// pixel accessors (AGG pixel formats behind the virtual cPixelAccess of
// zef_pixel_access.h) through which every pixel operation of the renderer goes. It never
// owns the buffer: the caller keeps it alive while it is bound. cSurfaceBitmap binds a
// cBitmap in place, cSurfaceBitmapRGBA an rRGBABuffer (the 32-bit RGBA copy of a bitmap
// that patterns and image drawing read).
//
//   cSurfaceBitmap surface;
//   if (!surface.Bind(bitmap, true)) { ... surface.Log() says why (code 279) ... }
//   cPixelAccess* pixels = surface.Accessor(ACCESSOR_PLAIN);
//
// Binding allocates nothing: the accessors are made with the surface and only pointed at
// the caller's pixels. A surface also carries a second set of accessors over the drawing
// context's clip layer (BindLayer) and the row routines that copy the surface into that
// layer and compose the layer back through a mask.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"

class cBitmap;
class cPixelAccess;
class rRGBABuffer;

// Accessor numbers.
enum : int32_t {
  ACCESSOR_PLAIN = 0,        // plain blending over the surface
  ACCESSOR_LAYER_PLAIN = 1,  // the same over the layer
  ACCESSOR_COMPOSE = 2,      // compositing over the surface (32-bit formats)
  ACCESSOR_LAYER_COMPOSE = 3,
  ACCESSOR_PRE = 4,  // pre-multiplied blending over the surface
  ACCESSOR_LAYER_PRE = 5,
};

// A part of each row: x1[y] <= x < x2[y], for the rows y a caller has.
struct rRowSpans {
  const int32_t* x1;
  const int32_t* x2;
  // Where a mask goes with them, a run full1[y] <= x < full2[y] of each row known to be
  // full (empty where full2[y] <= full1[y]); null when none is known.
  const int32_t* full1 = nullptr;
  const int32_t* full2 = nullptr;
};

// Where a surface's drawing wrote, as cSurface::Writes answers it.
struct rSurfaceWrites {
  // False: something wrote without saying where (a row handed out by Row), or the account
  // was not started since the pixels were bound; the rest means nothing then.
  bool known = false;
  // The whole surface was filled with 0 bytes on the way: box holds what came after, and
  // every pixel outside it is all 0.
  bool cleared = false;
  // Holds every pixel written (since the clear), in the rows' order of Row; larger than
  // the pixels changed where a write's call covered more. Empty when x1 >= x2 or y1 >= y2.
  rRectI box{0, 0, 0, 0};
};

// Base of surfaces. The pixel formats it serves are px24RGB, px24BGR, px32RGBA, px32BGRA,
// px32ARGB and px32ABGR (ePixelFormat); the compositing accessors 2 and 3 exist for the
// four 32-bit formats only and stay empty on the 24-bit ones.
class cSurface : public cException {
  ZEF_KIND(cSurface, cException)

public:
  // Not bound, 0 x 0, top-down, every accessor empty.
  cSurface();
  ~cSurface() override;

  bool IsAssigned() const { return mBound; }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  bool IsTopDown() const { return mTopDown; }
  uint8_t PixelFormat() const { return mFormat; }
  // Bytes per pixel: 3 or 4, 0 when nothing is bound.
  int32_t PixelBytes() const;
  // Row y (0 at the top of the drawing, whatever the order in memory); null when not bound
  // or outside 0..Height - 1. It may be written anywhere, so the account of writes (Writes)
  // turns unknown; a caller that only reads takes ReadRow, one that writes a known part
  // WriteRow.
  uint8_t* Row(int32_t y) const;
  const uint8_t* ReadRow(int32_t y) const;
  // Row y, whose pixels x1 <= x < x2 the caller writes (and no others): they are noted.
  uint8_t* WriteRow(int32_t y, int32_t x1, int32_t x2);

  // ---- the account of writes ----
  // From StartWrites on, the surface notes where its accessors and row routines write: a
  // box joined once a call or a row (never a pixel at a time), so that a drawing's owner
  // learns what the drawing touched without reading the pixels back (a scene's drawn box).
  // A copy of 0 bytes over the whole surface starts the box again (rSurfaceWrites.cleared).
  // Binding other pixels ends the account (unknown until started again); Unbind keeps it,
  // so that it can be read after a drawing context has detached, and written what its
  // detach composed.
  void StartWrites();
  rSurfaceWrites Writes() const;

  // Drops the binding. Does nothing here and for an RGBA buffer, which stays bound when a
  // drawing context detaches; cSurfaceBitmap forgets its bitmap.
  virtual void Unbind() {}

  // The accessor of that number, null while it is empty; a number outside 1..5 means 0.
  cPixelAccess* Accessor(int32_t index) const;

  // Binds accessors 1, 5 and (for a 32-bit format) 3 over a layer of the surface's format
  // and size, rows pitch pixels apart in the order of Row. Nothing without a bound surface.
  void BindLayer(uint8_t* layer, int32_t pitch);
  // Copies every row, in the order of Row, into destination: rows pitch pixels apart.
  void CopyTo(uint8_t* destination, int32_t pitch) const;
  // The same for the pixels of the area only (cut to the surface), each to its own place;
  // with spans, only the pixels spans.x1[y] <= x < spans.x2[y] of each row y of the area.
  void CopyTo(uint8_t* destination, int32_t pitch, const rRectI& area, const rRowSpans* spans = nullptr) const;
  // Writes a layer of the surface's format and size back through an 8-bit mask of the same
  // size (layer rows pitch pixels apart, mask rows pitch bytes apart). Where the mask is 0
  // the surface keeps its pixel and where it is 255 it takes the layer's. In between, with
  // anti_alias, every channel (alpha too) becomes layer + floor((256 - m) (surface - layer)
  // / 256); without, nothing changes.
  void ComposeLayer(const uint8_t* layer, const uint8_t* mask, bool anti_alias, int32_t pitch);
  // The same for the pixels of the area only (cut to the surface), and of the spans.
  void ComposeLayer(const uint8_t* layer, const uint8_t* mask, bool anti_alias, int32_t pitch, const rRectI& area,
                    const rRowSpans* spans = nullptr);
  // The same for a layer that is the surface with drawing on it, drawing that can be made
  // again on any part of a row: for each row of the area (and spans) that has drawing
  // (has(y)), draw(y, x1, x2, nullptr) draws pixels x1 to x2 where the mask is full
  // straight onto the surface (what the layer holds there is what the surface takes), and
  // with anti_alias, where it is neither 0 nor full, the pixels are copied into row (at
  // their own x), draw(y, x1, x2, row) draws on that copy and it is composed back as above.
  void ComposeDrawingByRuns(uint8_t* row, const uint8_t* mask, bool anti_alias, int32_t pitch, const rRectI& area,
                            const rRowSpans* spans, const std::function<bool(int32_t y)>& has,
                            const std::function<void(int32_t y, int32_t x1, int32_t x2, uint8_t* row)>& draw);
  // The same for one span of row y, pixels x to end (on the surface), whose mask is given
  // as covers: one a pixel from x on, or with run the one cover of them all.
  void ComposeDrawingSpan(uint8_t* row, bool anti_alias, int32_t y, int32_t x, int32_t end, const uint8_t* covers, bool run,
                          const std::function<void(int32_t y, int32_t x1, int32_t x2, uint8_t* row)>& draw);
  // The same where the drawing sets each pixel of the span to one pixel value (its bytes in
  // the surface's format): that value where the cover is full (a run of 32-bit pixels a
  // word at a time), and with anti_alias the pixel composed from it as above where it is
  // partial; without the copy.
  void ComposeOpaqueSpan(const uint8_t* pixel, bool anti_alias, int32_t y, int32_t x, int32_t end,
                         const uint8_t* covers, bool run);

  // Turns the pixels of a 32-bit surface from pre-multiplied into straight alpha: each
  // colour channel c becomes min(255, c x 255 div alpha), and a pixel of alpha 0 becomes
  // 0, 0, 0. Nothing on a 24-bit surface.
  void Demultiply();

protected:
  // The kinds bind through these: Attach points the rows and accessors 0 and 4 at the
  // pixels (a negative stride puts row 0 at the last row in memory); Detach empties all.
  void Attach(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, uint8_t format, bool top_down);
  void Detach();
  uint8_t* Pixels() const { return mPixels; }
  int32_t Stride() const { return mStride; }

private:
  // The area cut to the surface; false when nothing of it is left.
  bool CutToSurface(const rRectI& area, rRectI& cut) const;
  // Row y's part of the cut area: false when nothing of it is left.
  static bool RowPart(const rRectI& cut, const rRowSpans* spans, int32_t y, int32_t& x1, int32_t& x2);
  // Row y's pixels x to end composed from the layer's row through the mask's row.
  void ComposeRow(int32_t y, const uint8_t* layer, const uint8_t* mask, bool anti_alias, int32_t x, int32_t end);
  // Row y's pixels from to end copied into row (at their own x) and drawn there.
  void DrawOnCopy(uint8_t* row, int32_t y, int32_t from, int32_t end,
                  const std::function<void(int32_t y, int32_t x1, int32_t x2, uint8_t* row)>& draw) const;

  struct rAccessors;

  bool mBound = false;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  bool mTopDown = true;
  uint8_t* mPixels = nullptr;
  int32_t mStride = 0;
  uint8_t mFormat = 0;
  std::unique_ptr<rAccessors> mAccessors;
};

// A surface over a cBitmap's own pixels.
class cSurfaceBitmap : public cSurface {
  ZEF_KIND(cSurfaceBitmap, cSurface)

public:
  cSurfaceBitmap() = default;

  // Binds the bitmap; top_down false makes row 0 the bitmap's last row. Refused with code
  // 279 in the surface's log, an earlier binding kept: a null bitmap "{bitmap=NIL}", one
  // not opened "{not bitmap.IsOpened}", a format other than the six
  // "{bitmap.PixelGeometry.pixel_format is Unsupported}", a row too long for the renderer
  // "{bitmap.Stride is out of range}". Binding the same pixels the same way again changes
  // nothing.
  bool Bind(cBitmap* bitmap, bool top_down);
  cBitmap* Bitmap() const { return mBitmap; }
  void Unbind() override;

private:
  cBitmap* mBitmap = nullptr;
};

// A surface over an rRGBABuffer, format px32RGBA. It stays bound through Unbind.
class cSurfaceBitmapRGBA : public cSurface {
public:
  cSurfaceBitmapRGBA() = default;

  // Keeps the buffer and binds it; false (and not bound) for a null or not valid buffer.
  // Nothing is logged.
  bool Bind(rRGBABuffer* buffer);
  rRGBABuffer* Buffer() const { return mBuffer; }

private:
  rRGBABuffer* mBuffer = nullptr;
};

// ---- the RGBA copy of a bitmap ----

// A 32-bit buffer, each pixel the bytes R, G, B, A, rows top to bottom, with storage of its
// own that only grows: converting bitmaps no larger than the largest seen allocates
// nothing. It remembers the bitmap it was last filled from, so that an unchanged bitmap
// is not converted again.
class rRGBABuffer {
public:
  rRGBABuffer() = default;
  ~rRGBABuffer();
  rRGBABuffer(const rRGBABuffer&) = delete;
  rRGBABuffer& operator=(const rRGBABuffer&) = delete;

  // A copy of the whole storage with the same size, source and valid flag; null when it
  // cannot be allocated.
  std::unique_ptr<rRGBABuffer> Clone() const;
  // Width x height pixels of transparent black, the source forgotten. False (and not
  // valid) for a size below 1 or one that cannot be allocated; sizes are checked in 64
  // bits.
  bool Allocate(int32_t width, int32_t height);
  // The RGBA copy of the bitmap: R, G and B through its channel order, A from the pixel in
  // the 32-bit formats and 255 in the 24-bit ones; with premultiply, R, G and B multiplied
  // by A (for a straight-alpha picture that is filtered). False (not valid) for a null or
  // closed bitmap, a format other than the six, or storage that cannot be had. Skips the
  // work when the bitmap's pixel memory, change serial and size serial and the premultiply
  // choice are those of the last conversion.
  bool FillFromBitmap(const cBitmap* bitmap, bool premultiply = false);
  // Whether the last conversion multiplied the colours by their alpha.
  bool Premultiplied() const { return mPremultiplied; }

  bool IsValid() const { return mValid; }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  // Bytes from one row to the next (the allocated width x 4).
  int32_t Pitch() const { return mPitch; }
  uint8_t* Pixels() const { return mStorage; }
  // Row y, null outside 0..Height - 1.
  uint8_t* Row(int32_t y) const;

private:
  // Grows the storage to hold width x height pixels; false when it cannot.
  bool Reserve(int32_t width, int32_t height);

  uint8_t* mStorage = nullptr;
  int32_t mAllocatedWidth = 0;
  int32_t mAllocatedHeight = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mPitch = 0;
  bool mValid = false;
  // The cache key of the last conversion: the bitmap's pixel memory identity (never
  // reused, unlike its address) and its two change counters; 0 and -1 when none.
  uint64_t mSourceId = 0;
  int32_t mSourceSerial = -1;
  int32_t mSourceStamp = -1;
  bool mPremultiplied = false;
};
