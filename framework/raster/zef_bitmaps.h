// Bitmaps: the framework's in-memory raster (cBitmap) with its pixel-format catalogue,
// scaling, cropping, tiling and blending, and the base of the image codecs (cImage) with
// its frames.
//
// Pixel memory is rows top to bottom; in the 32-bit formats a pixel is four bytes in the
// order the format names (px32BGRA: blue, green, red, alpha in memory, the layout of a
// premultiplied ARGB32 image on a little-endian machine). Sizes and offsets are 64-bit:
// a size that does not fit, or cannot be allocated, is refused instead of wrapping.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"

class cFlow;
class cPalette;

// ---- pixel formats ----

enum ePixelFormat : uint8_t {
  px1BW = 1, px1T = 2, px1LUT = 3, px2LUT = 4, px3RGB = 5, px3BGR = 6, px4RGBI = 7, px4BGRI = 8,
  px4IRGB = 9, px4IBGR = 10, px4LUT = 11, px6RGB = 12, px6BGR = 13, px8GRAY = 14, px8A = 15,
  px8T = 16, px8YUV_4_0_0 = 17, px8LUT = 18, px9RGB = 19, px9BGR = 20, px12RGB = 21, px12BGR = 22,
  px12YUV_4_2_0 = 23, px16GRAY = 24, px16GRAY_Fix16 = 25, px16GRAY_Half = 26, px16A = 27,
  px16A_Fix16 = 28, px16A_Half = 29, px16GRAYA = 30, px16AGRAY = 31, px16GRAYT = 32,
  px16TGRAY = 33, px16RGB_5_5_5 = 34, px16BGR_5_5_5 = 35, px16RGB_5_6_5 = 36, px16BGR_5_6_5 = 37,
  px16YUV_4_2_2 = 38, px16RGBA_4_4_4_4 = 39, px16BGRA_4_4_4_4 = 40, px16ARGB_4_4_4_4 = 41,
  px16ABGR_4_4_4_4 = 42, px16RGBT_4_4_4_1 = 43, px16BGRT_4_4_4_1 = 44, px16TRGB_1_4_4_4 = 45,
  px16TBGR_1_4_4_4 = 46, px16RGBT_5_5_5_1 = 47, px16BGRT_5_5_5_1 = 48, px16TRGB_1_5_5_5 = 49,
  px16TBGR_1_5_5_5 = 50, px18RGB = 51, px18BGR = 52, px24RGB = 53, px24BGR = 54,
  px24YUV_4_4_4 = 55, px32GRAY = 56, px32GRAY_Fix32 = 57, px32GRAY_Float = 58, px32A = 59,
  px32A_Fix32 = 60, px32A_Float = 61, px32RGBW = 62, px32BGRW = 63, px32RGB_10_10_10 = 64,
  px32BGR_10_10_10 = 65, px32RGBE_Half = 66, px32BGRE_Half = 67, px32ERGB_Half = 68,
  px32EBGR_Half = 69, px32RGBA_10_10_10_2 = 70, px32BGRA_10_10_10_2 = 71, px32ARGB_2_10_10_10 = 72,
  px32ABGR_2_10_10_10 = 73, px32RGBT_10_10_10_1 = 74, px32BGRT_10_10_10_1 = 75,
  px32TRGB_1_10_10_10 = 76, px32TBGR_1_10_10_10 = 77, px32RGBA = 78, px32BGRA = 79, px32ARGB = 80,
  px32ABGR = 81, px32RGBT = 82, px32BGRT = 83, px32TRGB = 84, px32TBGR = 85, px32CMYK = 86,
  px32AYUV_4_4_4 = 87, px32YUVA_4_4_4 = 88, px36RGB = 89, px36BGR = 90, px40CMYKA = 91,
  px40ACMYK = 92, px40CMYKT = 93, px40TCMYK = 94, px48RGB = 95, px48BGR = 96, px48RGB_Fix16 = 97,
  px48BGR_Fix16 = 98, px48RGB_Half = 99, px48BGR_Half = 100, px48RGBA = 101, px48BGRA = 102,
  px48ARGB = 103, px48ABGR = 104, px48RGBT = 105, px48BGRT = 106, px48TRGB = 107, px48TBGR = 108,
  px64RGBA = 109, px64BGRA = 110, px64ARGB = 111, px64ABGR = 112, px64RGBT = 113, px64BGRT = 114,
  px64TRGB = 115, px64TBGR = 116, px64RGBA_Fix16 = 117, px64BGRA_Fix16 = 118, px64ARGB_Fix16 = 119,
  px64ABGR_Fix16 = 120, px64RGBT_Fix16 = 121, px64BGRT_Fix16 = 122, px64TRGB_Fix16 = 123,
  px64TBGR_Fix16 = 124, px64RGBA_Half = 125, px64BGRA_Half = 126, px64ARGB_Half = 127,
  px64ABGR_Half = 128, px64RGBT_Half = 129, px64BGRT_Half = 130, px64TRGB_Half = 131,
  px64TBGR_Half = 132, px64CMYK = 133, px80CMYKA = 134, px80ACMYK = 135, px80CMYKT = 136,
  px80TCMYK = 137, px96RGB = 138, px96BGR = 139, px96RGB_Fix32 = 140, px96BGR_Fix32 = 141,
  px96RGB_Float = 142, px96BGR_Float = 143, px96PixelHLS = 144, px96PixelHSV = 145,
  px96PixelXYZ = 146, px96PixelLab = 147, px96PixelYUV = 148, px96PixelYCbCr = 149,
  px96PixelHLSA = 150, px96PixelHSVA = 151, px96PixelXYZA = 152, px96PixelLabA = 153,
  px96PixelYUVA = 154, px96PixelYCbCrA = 155, px128RGBW = 156, px128BGRW = 157,
  px128RGBW_Fix32 = 158, px128BGRW_Fix32 = 159, px128RGBW_Float = 160, px128BGRW_Float = 161,
  px128RGBA = 162, px128BGRA = 163, px128ARGB = 164, px128ABGR = 165, px128RGBT = 166,
  px128BGRT = 167, px128TRGB = 168, px128TBGR = 169, px128RGBA_Fix32 = 170, px128BGRA_Fix32 = 171,
  px128ARGB_Fix32 = 172, px128ABGR_Fix32 = 173, px128RGBT_Fix32 = 174, px128BGRT_Fix32 = 175,
  px128TRGB_Fix32 = 176, px128TBGR_Fix32 = 177, px128RGBA_Float = 178, px128BGRA_Float = 179,
  px128ARGB_Float = 180, px128ABGR_Float = 181, px128RGBT_Float = 182, px128BGRT_Float = 183,
  px128TRGB_Float = 184, px128TBGR_Float = 185, px128PixelCMYK = 186, px136PixelCMYKA = 187,
};

struct rPixelGeometry {
  uint8_t pixel_format;  // ePixelFormat, 0 = none
  char name[24];         // at most 23 characters
  uint8_t channels;
  uint8_t channel_bits;
  uint8_t pixel_bits;       // significant bits per pixel
  uint8_t pad_bits;         // unused bits per pixel
  uint8_t extra_bits;       // bits shared by a group of pixels (packed YUV, RGBE)
  uint8_t bytes_per_unit;   // bytes of one storage unit
  uint8_t pixels_per_unit;  // pixels in one storage unit
  uint8_t row_align;        // rows padded to a multiple of this many bytes; 0 = none
};

// Zeroes the record, stores the code and fills the rest from the catalogue (an unknown
// code leaves everything else zero).
void pixel_geometry_fill(uint8_t code, rPixelGeometry& geometry);
// stride = ceil(width / pixels_per_unit * bytes_per_unit), raised to the row alignment;
// size = stride * height. A null geometry, code 0, or a size beyond 64 bits gives 0 and 0
// and the answer false.
bool pixel_geometry_stride(const rPixelGeometry* geometry, int64_t width, int64_t height, int64_t& size,
                           int64_t& stride);

// Format selectors of cBitmap's constructor, SetFormat and Convert; other values select nothing.
enum : int32_t {
  bmf_none = 0,
  bmf_default = 1,  // platform_pixel_format()
  bmf_24RGB = 2,
  bmf_24BGR = 3,
  bmf_32RGBA = 4,
  bmf_32BGRA = 5,
  bmf_32ARGB = 6,
  bmf_32ABGR = 7,
};

// The platform's default format: px24BGR.
uint8_t platform_pixel_format();

// Flags of Clone, Resize, Clear, Premultiply and ConvertTransparencyToAlpha. The first of
// bm_auto, bm_nearest, bm_bilinear, bm_crop, bm_tile, bm_blank that is set chooses the
// operation.
enum : uint16_t {
  bm_auto = 0x0001,      // Clone: plain copy at the same size, else bilinear; Resize: bilinear
  bm_nearest = 0x0002,
  bm_bilinear = 0x0004,
  bm_crop = 0x0008,      // place a rectangle of the source
  bm_tile = 0x0010,
  bm_blank = 0x0020,     // new buffer of the new size, not filled
  bm_align_top = 0x0040,
  bm_align_bottom = 0x0100,
  bm_align_left = 0x0200,
  bm_align_right = 0x0800,
  bm_force = 0x1000,     // cImage::Resize only: rebuild even at the same size
  bm_keep_serial = 0x2000,
  bm_clear_transparent = 0x4000,  // crop: the fill gets alpha 0 in 32-bit formats
};

struct rRGBAFloat {
  float r;
  float g;
  float b;
  float a;
};

// Converts one source row of width pixels into floats (cBitmap::Map).
using tPixelImport = void (*)(int32_t width, const void* row, rRGBAFloat* floats, void* user_value);

// ---- cBitmap ----

// A pixel buffer in one of six formats (px24RGB, px24BGR, px32RGBA, px32BGRA, px32ARGB,
// px32ABGR), with a palette, background colour, colour key and change counters.
//
// Sharing: a holder that takes a second reference calls Share instead of copying, every
// holder calls Release when done, and a holder calls Unshare before changing a bitmap
// that may be shared. Share and Release may be called from any thread.
//
// Every operation records a failure in the bitmap's log and answers its failure value.
class cBitmap : public cException {
  ZEF_KIND(cBitmap, cException)

public:
  // Sizes below 1 become 1; no pixels until Allocate or Map.
  cBitmap(int32_t width, int32_t height, int32_t selector);
  ~cBitmap() override;

  // A new bitmap (the caller owns it) made by the operation the flags choose.
  virtual cBitmap* Clone(int32_t width, int32_t height, uint16_t flags, int32_t x, int32_t y, int32_t crop_width,
                         int32_t crop_height);
  // Takes map_width x map_height pixels from map_data: copied row by row when the source
  // geometry is the bitmap's format, else converted through map_import and FloatToRow.
  // The work buffer is used when it holds exactly map_width floats.
  virtual bool Map(const void* map_data, void* user_value, int32_t map_width, int32_t map_height,
                   const rPixelGeometry* map_pixel, tPixelImport map_import, rRGBAFloat* work_buffer,
                   int64_t work_buffer_size);
  // Pixels cleared to the background; a width or height of 0 keeps the stored one.
  virtual bool Allocate(int32_t width, int32_t height);
  // As Allocate, but the pixels are left as they come (a large buffer's pages are touched
  // first by the caller's own writes): only for a caller that writes every byte before
  // the bitmap is read.
  bool AllocateUnfilled(int32_t width, int32_t height);
  virtual bool Close();
  virtual bool IsOpened() const { return mData != nullptr; }
  // Distinct red-green-blue values; -1 on failure.
  virtual int32_t CountColors();
  // A palette of the distinct colours in the order they first appear.
  virtual bool BuildPalette();
  // In place; the bitmap keeps its pixels when it fails.
  virtual bool Resize(int32_t width, int32_t height, uint16_t flags, int32_t x, int32_t y, int32_t crop_width,
                      int32_t crop_height);
  // Copies (opacity 255, -1, or -255 from a 24-bit source), blends with a constant
  // opacity (0..254: 0 leaves the destination as it is) or by the source's alpha (-255
  // from a 32-bit source). Width and height 0 mean the source's; the run is clipped to
  // both bitmaps.
  virtual bool CopyBitmap(cBitmap* from, int32_t dst_x, int32_t dst_y, int32_t opacity, uint32_t src_x,
                          uint32_t src_y, uint32_t width, uint32_t height);
  virtual void SetPixel(int32_t x, int32_t y, uint32_t clr);
  // Opaque colour of the pixel, 0 on failure.
  virtual uint32_t GetPixel(int32_t x, int32_t y);
  virtual void SetAlpha(int32_t x, int32_t y, uint8_t alpha);
  // 255 on failure and for formats without alpha.
  virtual uint8_t GetAlpha(int32_t x, int32_t y);
  // count pixels of a row in this bitmap's format to floats 0..1 and back.
  virtual void RowToFloat(int32_t count, const uint8_t* row, rRGBAFloat* floats);
  virtual void FloatToRow(int32_t count, const rRGBAFloat* floats, uint8_t* row);

  // Row y, null on failure.
  uint8_t* ScanLine(int32_t y);
  uint8_t* Data() const { return mData; }
  int64_t DataSize() const { return mDataSize; }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  int64_t Stride() const { return mStride; }
  const rPixelGeometry* PixelGeometry() const { return &mPixel; }
  // Byte offsets of red, green, blue and alpha inside a pixel; null when closed or no
  // format is selected. The alpha offset of a 24-bit format is never used.
  const uint8_t* Order() const { return mData ? mOrder : nullptr; }
  bool Is32Bit() const;
  // False while opened.
  bool SetFormat(int32_t selector);
  cPalette* Palette() const { return mPalette; }
  // Frees the old palette and owns the new one.
  void SetPalette(cPalette* palette);
  int32_t Serial() const { return mSerial; }
  void SetSerial(int32_t serial) { mSerial = serial; }
  void IncSerial() { ++mSerial; }
  int32_t SizeSerial() const { return mSizeSerial; }
  // A number that no other pixel memory of this process has had: it changes whenever the
  // bitmap takes new pixel memory, while its address may be that of a freed bitmap and
  // both serials start again at 0. Caches of converted pixels key on it. 0 while closed.
  uint64_t BufferId() const { return mData ? mBufferId : 0; }
  uint32_t Background() const { return mBackground; }
  void SetBackground(uint32_t color) { mBackground = color; }
  uint32_t TransparentColor() const { return mTransparentColor; }
  void SetTransparentColor(uint32_t color) { mTransparentColor = color; }

  // 32-bit formats only: red, green and blue multiplied by alpha.
  bool Premultiply(uint16_t flags);
  // clr 0 means the background; rect null means the whole bitmap (x2 and y2 exclusive).
  bool Clear(uint32_t clr, int32_t opacity, const rRectI* rect, uint16_t flags);
  bool Convert(int32_t selector);
  // Alpha 0 on the pixels near the colour key, 255 elsewhere; 24-bit formats become 32-bit.
  bool ConvertTransparencyToAlpha(uint8_t tol_above, uint8_t tol_below, uint16_t flags);

  cBitmap* Share();
  // This bitmap when no one else holds it, else a copy (null when it cannot be made).
  cBitmap* Unshare();
  void Release();
  // Extra holders: 0 while there is one.
  int32_t UseCount() const { return mUseCount.load(std::memory_order_acquire); }

private:
  friend class cImage;

  enum class eOperation { none, copy, nearest, bilinear, crop, tile, blank };
  void SelectFormat(int32_t selector, bool keep);
  void SelectCode(uint8_t code);
  void CheckOpened() const;
  // Takes a buffer of mDataSize bytes, not cleared.
  void AllocateBuffer();
  // Allocate and AllocateUnfilled.
  bool AllocatePixels(int32_t width, int32_t height, bool clear);
  void ClearBody(uint32_t clr, int32_t opacity, const rRectI* rect, uint16_t flags);
  eOperation Choose(uint16_t flags, int32_t& width, int32_t& height) const;
  // The operation of the first flag set among nearest, bilinear, crop, tile and blank;
  // none when no one is.
  static eOperation FlaggedOperation(uint16_t flags);
  // A new opened bitmap of the size in this format, filled by the operation.
  std::unique_ptr<cBitmap> Make(eOperation operation, int32_t width, int32_t height, uint16_t flags, int32_t x,
                                int32_t y, int32_t crop_width, int32_t crop_height);
  // Takes over the buffer, size and geometry of another bitmap; the palette is freed
  // unless kept.
  void TakeBuffer(cBitmap& other, bool keep_palette);
  void ConvertBody(int32_t selector);

  uint8_t* mData = nullptr;
  int64_t mDataSize = 0;
  int32_t mWidth = 1;
  int32_t mHeight = 1;
  int64_t mStride = 0;
  rPixelGeometry mPixel{};
  uint32_t mBackground = 0xFF000000u;
  uint32_t mTransparentColor = 0;
  int32_t mSerial = 0;
  int32_t mSizeSerial = 0;
  cPalette* mPalette = nullptr;
  std::atomic<int32_t> mUseCount{0};
  uint64_t mBufferId = 0;
  const uint8_t* mOrder = nullptr;
};

// Deletes through Release, for holders that keep a bitmap in a std::unique_ptr.
struct rBitmapRelease {
  void operator()(cBitmap* bitmap) const {
    if (bitmap) bitmap->Release();
  }
};

// The byte offsets of red, green, blue and alpha inside a pixel of one of the six formats
// (ePixelFormat; the alpha offset of a 24-bit format is never used); null for any other.
const uint8_t* pixel_format_order(uint8_t code);

// True with the four order bytes when the bitmap is opened and has an order.
bool bitmap_has_order(const cBitmap* bitmap, uint8_t order[4]);

// The fillers behind Clone and Resize: both bitmaps opened and of the same format.
bool bitmap_resize(const cBitmap* source, cBitmap* destination);    // nearest neighbour
bool bitmap_bilinear(const cBitmap* source, cBitmap* destination);  // bilinear
// Places the rectangle (x, y, crop_width, crop_height) of the source; horizontal is
// bm_align_left, bm_align_right or anything else for centred, vertical likewise with
// bm_align_top and bm_align_bottom. The rest is filled with the source's background.
bool bitmap_crop(const cBitmap* source, cBitmap* destination, int32_t x, int32_t y, int32_t crop_width,
                 int32_t crop_height, uint16_t horizontal, uint16_t vertical, bool transparent);
// Repeats the source from its pixel (x, y) on.
bool bitmap_tile(const cBitmap* source, cBitmap* destination, int32_t x, int32_t y);
// Frames a 32-bit source: writes every byte of the destination (of the same format), the
// source's pixels at (x, y), every other byte 0, in one pass over the rows. With
// premultiply the placed colours are multiplied by their alpha as Premultiply does, and
// opaque (when given) tells whether every placed pixel has alpha 255. False, writing
// nothing, when the formats differ, either is not 32-bit or the source does not fit.
bool bitmap_frame(const cBitmap* source, cBitmap* destination, int32_t x, int32_t y, bool premultiply,
                  bool* opaque);

// Fades the target by one column of the mask: when both are opened 32-bit bitmaps of the
// same height and the column lies inside the mask, the alpha of every target pixel becomes
// trunc(a/255 x m/255 x 255 + 0.5), m the mask's alpha in that column of the same row.
// False, changing nothing, otherwise.
bool alpha_mask_by_column(cBitmap* mask, cBitmap* target, int32_t column);

// Whether every pixel of the box (x1, y1)-(x2, y2), cut to the bitmap, has alpha 255: an
// opened 32-bit RGBA or BGRA bitmap whose rows hold the width. False for any other bitmap
// and for an empty box.
bool bitmap_alpha_opaque(const cBitmap* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- image codec base ----

class cImage;

// Asked as a codec works, with the percentage done; false stops the codec with 297
// (errProgressBreak) and the codec's own tag.
using tImageProgress = std::function<bool(cImage* codec, double percent)>;

struct rBitmapFrame {
  cBitmap* original_bitmap;  // the frame's own bitmap, shared by use count
  cBitmap* modified_bitmap;  // composed on the canvas or resized, owned; null when not needed
  cBitmap* current;          // the one of the two the frame shows
  int32_t value1;            // carried along by copies
  int32_t value2;
  uint8_t value3;
  uint32_t background;
  int32_t x;  // position of the original on the canvas
  int32_t y;
  void* extra_data;  // owned, null when none
  int32_t extra_length;
};

// The frames of an image. Copies share the originals, or clone them with the deep-copy
// flag; modified bitmaps are always cloned.
class cBitmapFrame : public cObjectArray {
  ZEF_KIND(cBitmapFrame, cObjectArray)

public:
  cBitmapFrame();
  ~cBitmapFrame() override;

  rBitmapFrame* Frame(int32_t index) const { return static_cast<rBitmapFrame*>(Item(index)); }
  bool DeepCopy() const { return mDeepCopy; }
  void SetDeepCopy(bool deep) { mDeepCopy = deep; }

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;

private:
  bool mDeepCopy = false;
};

// An image: one common bitmap or a list of frames composed on a canvas. Codecs derive
// from it, overriding Open to read a flow and SaveFrom to write another image's current
// bitmap; callers hand bitmaps in with AdoptBitmap and take them out with DetachBitmap.
class cImage : public cException {
  ZEF_KIND(cImage, cException)

public:
  // Width or height below 1 means 1, background 0 means opaque black.
  cImage(int32_t width, int32_t height, uint32_t background);
  ~cImage() override;

  // A copy of the image state: into target when given, else into a new plain cImage.
  // The common bitmap is shared, or cloned when deep.
  virtual cImage* Clone(bool deep, cImage* target);
  virtual bool Open(cFlow* flow);
  // A common bitmap of the image's size in the platform format, cleared to the background.
  virtual bool Allocate();
  virtual bool SaveFrom(cFlow* flow, cImage* image);
  virtual bool Close();
  virtual bool IsOpened() const { return mFrames != nullptr || mCommonImageSpace != nullptr; }
  // Arguments as cBitmap::Resize. A one-bitmap image becomes a frame list first.
  virtual bool Resize(int32_t width, int32_t height, uint16_t flags, int32_t x, int32_t y, int32_t crop_width,
                      int32_t crop_height);
  // The bitmap of frame index (0: the current frame), which becomes the current frame.
  virtual cBitmap* Bitmap(int32_t index);

  int32_t FramesCount() const;
  // The image takes the opened bitmap over; false (and the caller keeps it) on an opened image.
  bool AdoptBitmap(cBitmap* bm);
  // Hands the common bitmap to the caller and leaves the image closed; null when the image
  // held frames only.
  cBitmap* DetachBitmap();

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  uint32_t Background() const { return mBackground; }
  int32_t CurrentFrame() const { return mCurrentFrame; }
  int32_t CanvasWidth() const { return mCanvasWidth; }
  int32_t CanvasHeight() const { return mCanvasHeight; }
  uint8_t Options() const { return mOptions; }
  void SetOptions(uint8_t options) { mOptions = options; }
  const cBitmapFrame* Frames() const { return mFrames.get(); }
  cBitmap* CommonBitmap() const { return mCommonImageSpace; }

  // Options bit: Resize works on modified copies and keeps the originals.
  static constexpr uint8_t cnKeepOriginals = 2;

protected:
  // Calls the progress callback, when there is one; a false answer raises 297 with the tag.
  void Progress(double percent, std::string_view tag);
  // The row rule of the codecs: after each row, rows_done / (total_rows / 100) rounded
  // (ties to even), 0 or less as -1, above 100 as 100, reported when it differs from last.
  void ProgressRows(int64_t rows_done, int64_t total_rows, double& last, std::string_view tag);
  // Raises the codec contract's errors for SaveFrom and answers the bitmap to write.
  cBitmap* SaveSource(cFlow* flow, cImage* image);
  // The codec contract's Clone: copies this image's state into the new codec (made by the
  // caller with the same settings) and hands it over; null, with 203 "{inherited Clone}"
  // recorded, when the copy fails.
  cImage* CloneInto(bool deep, std::unique_ptr<cImage> codec);

  tImageProgress mProgress;

private:
  void FreeContent();
  void MakeFrames();
  void ComposeFrame(rBitmapFrame* frame);
  static void DropModified(rBitmapFrame* frame);

  std::unique_ptr<cBitmapFrame> mFrames;
  int32_t mCurrentFrame = -1;
  int32_t mWidth = 1;
  int32_t mHeight = 1;
  cBitmap* mCommonImageSpace = nullptr;
  uint32_t mBackground = 0xFF000000u;
  int32_t mCanvasWidth = 0;
  int32_t mCanvasHeight = 0;
  uint8_t mOptions = cnKeepOriginals;
};
