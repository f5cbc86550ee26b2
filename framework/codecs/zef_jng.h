// The JNG codec: a PNG-like chunk stream whose colour is one JPEG stream cut into JDAT
// chunks and whose optional alpha channel is PNG greyscale image data in IDAT chunks.
// It shares the PNG codec's chunk list, records, CRC and IDAT coding, and the JPEG
// codec's coder glue.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/codecs/zef_png.h"

// Codes of the unit.
enum : int32_t {
  errJNGJHDRNotFirst = 299,
  errJNGMultipleJHDR = 300,
  errJNGBuildBitmap = 301,
  errJNGReadingJPEG = 302,
  errJNGJHDRNotFound = 303,
  errJNGInvalidCType = 304,
  errJNGInvalidDepth = 305,
};

// Names the unit's codes and hands the others to the base provider.
std::unique_ptr<cExceptionString> jng_error_string(int32_t code);
// Raises one of the unit's codes.
[[noreturn]] void raise_jng_error(int32_t code, std::string_view tag);

// The eight bytes every JNG stream begins with.
inline constexpr uint8_t cnJNG_Signature[8] = {0x8B, 0x4A, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Colour types of the JHDR.
enum : uint8_t {
  cnJNG_Grey = 8,
  cnJNG_Color = 10,
  cnJNG_GreyAlpha = 12,
  cnJNG_ColorAlpha = 14,
};

class cImageJNG;

// The 16 bytes of a JHDR chunk, width and height in host order.
struct rJNGHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t color_type = 0;
  uint8_t sample_depth = 0;       // 8 written; not tested on reading
  uint8_t compression = 0;        // likewise
  uint8_t interlace = 0;          // likewise
  uint8_t alpha_depth = 0;        // 0 or 8 written; 1 or 8 read
  uint8_t alpha_compression = 0;  // 0: deflate, as PNG image data
  uint8_t alpha_filter = 0;
  uint8_t alpha_interlace = 0;    // never consulted: alpha rows are taken in order
};

// The JHDR chunk, with a PNG header that describes the alpha image: while a JHDR is
// loaded, that header is the list's IHDR, so that tRNS, gAMA and bKGD chunks of a JNG
// are read against it.
class cJNG_JHDR : public cPNG_Chunk, public rJNGHeader {
public:
  cJNG_JHDR(cImagePNG* png, const rPNGChunkHeader& header);
  ~cJNG_JHDR() override;
  cPNG_Chunk* Clone() const override;
  // Refuses sizes above 2^31 - 1 (302 of the PNG unit) and colour types other than 8,
  // 10, 12 and 14 (304).
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;
  // The header of the codec's bitmap being saved: colour type 14 with 8-bit alpha for a
  // 32-bit bitmap, else 10 without alpha.
  bool SaveChunk(cFlow* flow) override;

  // Width and height of the JHDR, the alpha depth as bit depth, colour type 0 for grey
  // and 2 for colour images, the alpha methods.
  cPNG_IHDR& AlphaHeader() const { return *mAlphaHeader; }

protected:
  friend class cPNG_Chunk;  // CloneOf
  cJNG_JHDR(const cJNG_JHDR& other);

private:
  std::unique_ptr<cPNG_IHDR> mAlphaHeader;
};

// The alpha channel: LoadChunk decodes the IDAT chunks from the one whose header the
// flow stands at into the alpha bytes of the codec's 32-bit bitmap, passing over JDAT
// chunks; SaveChunk writes the alpha bytes of the bitmap being saved as IDAT chunks.
class cJNG_IDAT : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  // buffer is the codec's reading buffer, lent for the compressed input.
  bool LoadChunk(cFlow* flow, const uint8_t* buffer, const rPNGChunkHeader* header, int32_t size) override;
  bool SaveChunk(cFlow* flow) override;
};

// The colour: LoadChunk decodes the JPEG stream of the JDAT chunks from the one whose
// header the flow stands at into the codec's bitmap, passing over IDAT and JDAA chunks
// and ending at any other chunk; SaveChunk writes the bitmap being saved as a baseline
// JPEG in JDAT chunks of 65,520 bytes.
class cJNG_JDAT : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  ~cJNG_JDAT() override;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;
  bool SaveChunk(cFlow* flow) override;

private:
  // Writes the block as one JDAT chunk and empties it.
  void FlushOut(cFlow& flow);

  uint8_t* mBlock = nullptr;
  int32_t mBlockUsed = 0;
};

class cImageJNG : public cImagePNG {
  ZEF_KIND(cImageJNG, cImagePNG)

public:
  explicit cImageJNG(tImageProgress callback = nullptr);
  ~cImageJNG() override;

  // A new codec with the same settings and a copy of the chunk list.
  cImage* Clone(bool deep, cImage* target) override;
  // Open and SaveFrom are the PNG codec's, on the JNG stream form below.

  // Makes the image's bitmap from the JHDR, once per read; true at once when the image
  // has its bitmap. Failures are logged and answered with false.
  bool BuildBitmap();

  // The JHDR record of the current write or read (kept after a read with keep_chunks or
  // a failure); null when there is none.
  cJNG_JHDR* JHDR() const { return mJHDR; }
  // The JPEG library's DCT method for reading (0: the accurate integer method).
  uint8_t DctMethod() const { return mDctMethod; }
  void SetDctMethod(uint8_t method) { mDctMethod = method; }
  // 0..100, for writing.
  int32_t Quality() const { return mQuality; }
  void SetQuality(int32_t quality) { mQuality = quality; }
  // Pictures of more pixels are refused with 203 before any pixel memory is taken.
  int64_t MaxPixels() const { return mMaxPixels; }
  void SetMaxPixels(int64_t pixels) { mMaxPixels = pixels; }

private:
  friend class cJNG_JHDR;
  friend class cJNG_IDAT;
  friend class cJNG_JDAT;

  // Reads a JNG stream from the flow's position into one bitmap: 24-bit in the platform's
  // format, or 32-bit for colour types with alpha. A grey picture keeps a 256-entry grey
  // palette.
  void ReadStream(cFlow& flow) override;
  // Writes Bitmap(0) of the image at the flow's position: signature, JHDR, the alpha
  // channel as IDAT chunks (32-bit bitmaps only), the colour as JDAT chunks, IEND.
  void WriteStream(cFlow& flow) override;
  // Lets go of the alpha and colour runs as well as the reading buffer.
  void EndRead() override;
  // Decodes the alpha or the colour run whose first header was just read, then returns
  // to the chunk after it.
  void ReadRun(cFlow& flow, const rPNGChunkHeader& header, bool alpha);
  // Finds the JHDR record of the list and its alpha header.
  void RelinkJHDR(bool alpha_header_is_ihdr);

  cJNG_JHDR* mJHDR = nullptr;  // in mChunks
  std::unique_ptr<cJNG_IDAT> mAlpha;
  std::unique_ptr<cJNG_JDAT> mColor;
  uint8_t mDctMethod = 0;
  int32_t mQuality = 85;
  int64_t mMaxPixels;
};
