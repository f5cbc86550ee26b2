// The chunks of a PNG stream: the chunk header and flags, the chunk records that load and
// save themselves, and the chunk list of one codec (cPNG_Entry). The JNG codec keeps its
// chunks in the same list and adds records of its own.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/codecs/zef_png_codes.h"

class cBitmap;
class cFlow;
class cImage;
class cPNG_Entry;

// A chunk header in host order: the data length and the four type letters.
struct rPNGChunkHeader {
  uint32_t dt_size;
  char ch_type[4];
};

// Bit 5 of each type letter (0 or 32): set on the first letter means ancillary, on the
// second private, on the third reserved, on the fourth safe to copy.
struct rPNGChunkFlags {
  uint8_t ancillary;
  uint8_t private_bit;
  uint8_t reserved;
  uint8_t safe_to_copy;
};

// The largest chunk length PNG allows.
constexpr uint32_t cnPNGMaxChunkLength = 0x7FFFFFFFu;

// Colour types of the header.
enum : uint8_t {
  cnCM_Grey = 0,
  cnCM_RGB = 2,
  cnCM_Palette = 3,
  cnCM_GreyAlpha = 4,
  cnCM_RGBA = 6,
};

inline bool png_type_is(const rPNGChunkHeader& header, std::string_view type) {
  return type.size() == 4 && std::string_view(header.ch_type, 4) == type;
}
inline uint32_t png_get32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void png_put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// The CRC a chunk carries: CRC-32 over the four type bytes and the data, inverted.
uint32_t png_chunk_crc(const char type[4], const void* data, int64_t size);
// Writes one chunk (length, type, data, CRC); a short write raises 300 with write_tag.
void png_write_chunk(cFlow& flow, const char type[4], const void* data, uint32_t size,
                     std::string_view write_tag = "{f.Write}");

// Bytes of one unfiltered row of width pixels (the writer's and decoder's row size); 0 for
// a colour type PNG does not have.
int64_t png_row_bytes(int64_t width, uint8_t color_type, uint8_t depth);
// The filter distance: bytes of one pixel, at least 1 for the packed depths.
int32_t png_bytes_per_pixel(uint8_t color_type, uint8_t depth);

// ---- chunk records ----

// What a chunk record asks of the codec whose list holds it; the PNG and JNG codecs answer.
class cPNGChunkOwner {
public:
  // The codec as an image: its log, its progress and the bitmap of a read.
  virtual cImage* Image() = 0;
  virtual const rPNGSettings& Settings() const = 0;
  // The chunk list of the read or write in progress.
  virtual cPNG_Entry* Chunks() const = 0;
  // The bitmap being written, during a write.
  virtual cBitmap* SaveBitmap() const = 0;
  // The image's row progress (cImage::ProgressRows); raises 297 when the callback stops.
  virtual void ReportRows(int64_t rows_done, int64_t total_rows, double& last, std::string_view tag) = 0;

protected:
  ~cPNGChunkOwner() = default;
};

// The root of the record family: the header a record was made from and the data of the
// load in progress. Kinds override the four operations. Load failures are recorded in the
// owning codec's log (when there is one) and answered with false.
class cPNG_Chunk {
public:
  cPNG_Chunk(cPNGChunkOwner* png, const rPNGChunkHeader& header) : mPng(png), mHdr(header) {}
  virtual ~cPNG_Chunk();

  // A new record of the same kind with the same header and contents and no owner; null
  // when memory is short.
  virtual cPNG_Chunk* Clone() const;
  // Takes the chunk's data; kinds interpret it. data stays the caller's.
  virtual bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size);
  // Writes the record as a chunk; the root writes nothing.
  virtual bool SaveChunk(cFlow* flow);

  // Copies the next n bytes of the data; false (nothing copied) when fewer than n remain or
  // none remain.
  bool Read(void* destination, int32_t n);
  int32_t Remaining() const { return mSize - mPosition; }

  cPNGChunkOwner* mPng;  // the codec whose list owns the record; null for a detached clone
  rPNGChunkHeader mHdr;

protected:
  cPNG_Chunk(const cPNG_Chunk&) = default;
  // The Clone of every kind: a copy of the record with no owner and no data of a load;
  // null when memory is short.
  template <class T>
  static cPNG_Chunk* CloneOf(const T& record) {
    try {
      T* copy = new T(record);
      cPNG_Chunk& root = *copy;
      root.mPng = nullptr;
      root.mData = nullptr;
      root.mPosition = root.mSize = 0;
      return copy;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  // Read, raising 299 "{inherited.Read}" when it fails.
  void ReadOrRaise(void* destination, int32_t n);
  // Runs a load or save body: a failure is logged in the codec and answered with false.
  template <class F>
  bool Guarded(F&& body) {
    return zef_guarded(LogOwner(), false, [&] {
      body();
      return true;
    });
  }
  // The codec as the owner of the log; null without one.
  cBase* LogOwner() const;
  // The list of the owning codec; null without one.
  class cPNG_Entry* List() const;

  const uint8_t* mData = nullptr;
  int32_t mPosition = 0;
  int32_t mSize = 0;
};

// Width, height, depth, colour type and methods; the tables the decoder maps samples with.
class cPNG_IHDR : public cPNG_Chunk {
public:
  cPNG_IHDR(cPNGChunkOwner* png, const rPNGChunkHeader& header);
  cPNG_Chunk* Clone() const override;
  // Refuses sizes above 2^31 - 1 (302) and interlace methods other than 0 and 1 (281).
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;
  // The header of the codec's bitmap being saved: depth 8, colour type 2 or 6.
  bool SaveChunk(cFlow* flow) override;
  // Sets the fields and derives the row size and the grey levels (the JNG alpha header).
  void Derive();

  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bit_depth = 0;
  uint8_t color_type = 0;
  uint8_t compression = 0;  // read and written, never tested
  uint8_t filter = 0;       // likewise
  uint8_t interlace = 0;    // 0 none, 1 Adam7
  int64_t row_bytes = 0;
  uint8_t sample_table[256];          // every 8-bit sample the decoder makes; identity without gAMA
  uint8_t inverse_sample_table[256];
  int32_t grey_entries = 256;
  uint8_t grey_palette[256][3];  // grey levels by sample value; the brightest is 255 at every depth
};

class cPNG_PLTE : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  int32_t count = 0;
  uint8_t entries[256][3] = {};
};

class cPNG_tRNS : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;
  // The transparent colour of the codec's 24-bit bitmap being saved, as a 16-bit RGB key.
  bool SaveChunk(cFlow* flow) override;
  // The colour the reader makes transparent (colour types 0 and 2), opaque; 0 for none.
  uint32_t KeyColor() const;

  uint8_t color_type = 255;  // 255 until loaded
  uint8_t grey_key[2] = {};
  uint8_t rgb_key[6] = {};
  uint8_t alphas[256] = {};
  int32_t alpha_count = 0;
};

class cPNG_cHRM : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint32_t white_x = 0, white_y = 0, red_x = 0, red_y = 0, green_x = 0, green_y = 0, blue_x = 0, blue_y = 0;
};

class cPNG_gAMA : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  // Rebuilds the header's sample tables and grey levels; a gamma of 0 leaves them alone.
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint32_t gamma = 0;  // image gamma x 100000
};

class cPNG_sBIT : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint8_t color_type = 255;
  uint8_t grey = 0, red = 0, green = 0, blue = 0, alpha = 0;
};

class cPNG_bKGD : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;
  // The background colour, opaque, with the codec's overrides; 0 for none.
  uint32_t Color() const;

  uint8_t color_type = 255;
  uint8_t grey[2] = {};
  uint8_t red[2] = {}, green[2] = {}, blue[2] = {};
  uint8_t palette_index = 0;
};

class cPNG_pHYs : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint32_t pixels_per_unit_x = 0, pixels_per_unit_y = 0;
  uint8_t unit = 0;
};

class cPNG_tIME : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;
  // The local date and time of the moment of writing.
  bool SaveChunk(cFlow* flow) override;

  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Keyword (at most 79 bytes) and text.
class cPNG_tEXt : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  std::string keyword;
  std::string text;

protected:
  // Reads bytes into the keyword until a zero byte, 79 bytes or the end of the data.
  void ReadKeyword(std::string& into);
};

class cPNG_zTXt : public cPNG_tEXt {
public:
  using cPNG_tEXt::cPNG_tEXt;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint8_t method = 0;
};

class cPNG_iTXt : public cPNG_tEXt {
public:
  using cPNG_tEXt::cPNG_tEXt;
  cPNG_Chunk* Clone() const override;
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint8_t compression_flag = 0;
  uint8_t method = 0;
  std::string language;
  std::string translated_keyword;
};

class cPNG_CgBI : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  cPNG_Chunk* Clone() const override;
  // Keeps the first 8 data bytes.
  bool LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) override;

  uint8_t bytes[8] = {};
};

// ---- the chunk list ----

// One item's payload: the record (owned; null for a kind the codec does not know) and the
// chunk's flags.
struct rPNGEntry {
  cPNG_Chunk* cobj;
  rPNGChunkFlags flags;
};

// The chunks of one read or write, in stream order. The single-instance kinds are also
// reachable through a reference each; the references never own. A reference may be set
// to a record the list does not own (the JNG alpha header); emptying the list clears it.
class cPNG_Entry : public cObjectArray {
public:
  cPNG_Entry();
  ~cPNG_Entry() override;

  // Appends a chunk. A name of exactly 4 characters replaces the header's type. A kind of
  // the table gets a new record of its kind; any other type (IDAT included) takes the
  // given record, which the list then owns. Null, with the record freed, when a
  // single-instance kind is already present or memory is short.
  rPNGEntry* AddChunk(rPNGChunkHeader& header, cPNGChunkOwner* png, cPNG_Chunk* record, std::string_view name,
                      const rPNGChunkFlags& flags);
  // Clones every record; the references point at the copy's own records. Null on failure.
  cArray* Clone(cArray* target = nullptr) override;

  rPNGEntry* EntryAt(int32_t index) const { return Item(index) ? EntryOf(Item(index)) : nullptr; }
  rPNGEntry* EntryOf(void* item) const { return static_cast<rPNGEntry*>(Payload(item)); }
  // Points the single-instance references at the records of the list.
  void Relink();

  cPNG_IHDR* IHDR = nullptr;
  cPNG_PLTE* PLTE = nullptr;
  cPNG_Chunk* IEND = nullptr;
  cPNG_tRNS* tRNS = nullptr;
  cPNG_cHRM* cHRM = nullptr;
  cPNG_gAMA* gAMA = nullptr;
  cPNG_Chunk* iCCP = nullptr;
  cPNG_sBIT* sBIT = nullptr;
  cPNG_Chunk* sRGB = nullptr;
  cPNG_bKGD* bKGD = nullptr;
  cPNG_Chunk* hIST = nullptr;
  cPNG_pHYs* pHYs = nullptr;
  cPNG_tIME* tIME = nullptr;

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;

private:
  // Whether the type has a single-instance reference, and whether it is set.
  static bool IsSingle(const char type[4]);
  bool HasReference(const char type[4]) const;
  void SetReference(const char type[4], cPNG_Chunk* record);
  void ClearReferences();
  void ForgetReference(const cPNG_Chunk* record);
};
