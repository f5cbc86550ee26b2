/*
 * Turns the chunks of a PNG stream into records and back, and keeps those records in a list that
 * belongs to a codec. AddChunk picks the record class from the cnKinds table, and LoadChunk points
 * a record at its bytes, which the kinds then read through a shared cursor. Records reach each
 * other through their owner's list: transparency, gamma, sBIT and background loads need the header
 * to be there first, and gamma rewrites the header tables that palettes and key colours are mapped
 * with. Load and save bodies run under a guard that logs a raised error and returns false. The
 * list owns its records, while the named pointers beside it merely refer to them.
 */
#include "framework/codecs/zef_png_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/core/zef_platform.h"
#include "framework/core/zef_zlib.h"

// ---- helpers ----

uint32_t png_chunk_crc(const char type[4], const void* data, int64_t size) {
  // The state after the type bytes is fed into the second call, so type and data need not be
  // adjacent in memory. The length field is not covered by the CRC.
  return crc32_update(crc32_update(0xFFFFFFFFu, type, 4), data, size) ^ 0xFFFFFFFFu;
}

void png_write_chunk(cFlow& flow, const char type[4], const void* data, uint32_t size, std::string_view write_tag) {
  uint8_t head[8];
  png_put32(head, size);
  std::memcpy(head + 4, type, 4);
  uint8_t tail[4];
  png_put32(tail, png_chunk_crc(type, data, size));
  // The || chain stops at the first failed write, and what was written before it stays in the
  // flow. An empty chunk skips the data write, so data may be null when size is 0. The cast to
  // int32_t holds for sizes up to cnPNGMaxChunkLength.
  if (!flow.Write(head, 8) || (size > 0 && !flow.Write(data, int32_t(size))) || !flow.Write(tail, 4)) {
    raise_png_error(errPNGFlowWrite, write_tag);
  }
}

int64_t png_row_bytes(int64_t width, uint8_t color_type, uint8_t depth) {
  // Bits of one channel across the row; the cases multiply by the channel count and round up to
  // whole bytes. Grey at depth 1 and width 10 gives (10 + 7) / 8 = 2 bytes; RGB at depth 8 and
  // width 3 gives (72 + 7) / 8 = 9.
  const int64_t bits = width * depth;
  switch (color_type) {
    case cnCM_Grey:
    case cnCM_Palette: return (bits + 7) / 8;
    case cnCM_RGB: return (bits * 3 + 7) / 8;
    case cnCM_GreyAlpha: return (bits * 2 + 7) / 8;
    case cnCM_RGBA: return (bits * 4 + 7) / 8;
    default: return 0;
  }
}

int32_t png_bytes_per_pixel(uint8_t color_type, uint8_t depth) {
  int32_t channels = 1;
  switch (color_type) {
    case cnCM_RGB: channels = 3; break;
    case cnCM_GreyAlpha: channels = 2; break;
    case cnCM_RGBA: channels = 4; break;
    default: break;
  }
  // RGB at depth 16 gives 3 * 16 / 8 = 6. Grey at depth 4 gives 4 / 8 = 0, which max raises to 1.
  return std::max(1, channels * depth / 8);
}

// ---- the root record ----

cPNG_Chunk::~cPNG_Chunk() = default;

cBase* cPNG_Chunk::LogOwner() const { return mPng ? mPng->Image() : nullptr; }

cPNG_Entry* cPNG_Chunk::List() const { return mPng ? mPng->Chunks() : nullptr; }

namespace {

// The header of the codec's list, or 306.
cPNG_IHDR& require_ihdr(cPNG_Entry* list) {
  // Loaders call this inside Guarded, so a chunk that needs the header but comes before it fails
  // with a logged error and false.
  if (!list || !list->IHDR) raise_png_error(errPNGIHDRNotFound, "{mPng.mChunks.IHDR=NIL}");
  return *list->IHDR;
}

}  // namespace

// Every kind overrides this, because CloneOf copies the static type of its argument: a kind that
// inherited the root's version would be cut down to a plain cPNG_Chunk.
cPNG_Chunk* cPNG_Chunk::Clone() const { return CloneOf(*this); }

// Resets the cursor that Read advances, so each kind calls this before it interprets anything.
// Only the pointer is kept, not the bytes. Null data or a negative size becomes an empty chunk, on
// which every Read fails.
bool cPNG_Chunk::LoadChunk(cFlow*, const uint8_t* data, const rPNGChunkHeader*, int32_t size) {
  mData = data;
  mSize = data ? std::max(size, 0) : 0;
  mPosition = 0;
  return true;
}

bool cPNG_Chunk::SaveChunk(cFlow*) { return true; }

bool cPNG_Chunk::Read(void* destination, int32_t n) {
  // Comparing n with the bytes left avoids the overflow that mPosition + n could have. At the end
  // of the data even a request for 0 bytes fails, so an empty PLTE, or an empty tRNS of a palette
  // image, is refused by ReadOrRaise.
  if (!mData || n < 0 || mPosition >= mSize || n > mSize - mPosition) return false;
  std::memcpy(destination, mData + mPosition, size_t(n));
  mPosition += n;
  return true;
}

void cPNG_Chunk::ReadOrRaise(void* destination, int32_t n) {
  if (!Read(destination, n)) raise_png_error(errPNGFlowCorrupted, "{inherited.Read}");
}

// ---- IHDR ----

cPNG_IHDR::cPNG_IHDR(cPNGChunkOwner* png, const rPNGChunkHeader& header) : cPNG_Chunk(png, header) { Derive(); }

cPNG_Chunk* cPNG_IHDR::Clone() const { return CloneOf(*this); }

// Puts both sample tables back to identity and recomputes the grey levels, which discards any
// gamma correction. It must therefore run before a gAMA chunk is applied, and again whenever
// width, depth or colour type changes.
void cPNG_IHDR::Derive() {
  row_bytes = png_row_bytes(width, color_type, bit_depth);
  for (int i = 0; i < 256; ++i) {
    sample_table[i] = uint8_t(i);
    inverse_sample_table[i] = uint8_t(i);
  }
  grey_entries = 256;
  for (int i = 0; i < 256; ++i) grey_palette[i][0] = grey_palette[i][1] = grey_palette[i][2] = uint8_t(i);
  if (color_type == cnCM_Grey && (bit_depth == 1 || bit_depth == 2 || bit_depth == 4)) {
    // The top sample of every depth is white: 0..2^d - 1 spread over 0..255.
    const int top = (1 << bit_depth) - 1;
    grey_entries = top + 1;
    for (int k = 0; k <= top; ++k) {
      // Depth 2 has top = 3 and gives the levels 0, 85, 170 and 255; depth 4 has top = 15 and
      // steps by 17. Entries from grey_entries on keep their identity values and are not valid
      // samples.
      const uint8_t level = uint8_t(k * 255 / top);
      grey_palette[k][0] = grey_palette[k][1] = grey_palette[k][2] = level;
    }
  }
}

bool cPNG_IHDR::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    uint8_t bytes[13];
    // Bytes after the first 13 are ignored. The fields are stored before the checks below, so a
    // refused header keeps the new fields beside the row size and tables of the last Derive; go by
    // the returned false.
    ReadOrRaise(bytes, 13);
    width = png_get32(bytes);
    height = png_get32(bytes + 4);
    bit_depth = bytes[8];
    color_type = bytes[9];
    compression = bytes[10];
    filter = bytes[11];
    interlace = bytes[12];
    // PNG limits both sizes to 2^31 - 1; larger values would turn negative as bitmap sizes.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) raise_png_error(errPNGInvalidImageDims, "{dx or dy > 2^31-1}");
    // Without this, an unknown method would decode no rows and fail later on a misplaced CRC.
    if (interlace > 1) raise_error(errInvariant, "{interlace<>0..1}");
    Derive();
  });
}

bool cPNG_IHDR::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    cBitmap* bitmap = mPng ? mPng->SaveBitmap() : nullptr;
    if (!bitmap) raise_contract_error(errPreCondition, "{mSaveBitmap=NIL}");
    width = uint32_t(bitmap->Width());
    height = uint32_t(bitmap->Height());
    bit_depth = 8;
    // The tRNS save depends on this choice: it accepts only a header whose colour type is RGB, so
    // the header has to be saved first.
    color_type = bitmap->Is32Bit() ? cnCM_RGBA : cnCM_RGB;
    compression = filter = interlace = 0;
    uint8_t bytes[13] = {};
    png_put32(bytes, width);
    png_put32(bytes + 4, height);
    bytes[8] = bit_depth;
    bytes[9] = color_type;
    mHdr.dt_size = 13;
    png_write_chunk(*flow, "IHDR", bytes, 13);
    // Brings row_bytes in line with the bitmap: an RGB image 100 pixels wide gets 300 bytes a row.
    Derive();
  });
}

// ---- PLTE ----

cPNG_Chunk* cPNG_PLTE::Clone() const { return CloneOf(*this); }

bool cPNG_PLTE::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    // A palette from the settings replaces the chunk's own. The chunk data is then neither read
    // nor checked, and the entries are copied as they are, without the gamma step below. The
    // comparison with this lets the settings' record load its own data.
    const cPNG_PLTE* external = mPng ? mPng->Settings().external_plte : nullptr;
    if (external && external != this) {
      count = external->count;
      std::memcpy(entries, external->entries, sizeof entries);
      return;
    }
    // The declared length must be whole RGB triples and fit the array: 768 bytes are 256 entries,
    // 771 would be 257, and 10 leaves a remainder of 1.
    if (mHdr.dt_size % 3 != 0 || mHdr.dt_size / 3 > 256) raise_error(errInvariant, "{mHdr.dt_size div 3 > 256}");
    const int32_t n = int32_t(mHdr.dt_size / 3);
    ReadOrRaise(entries, n * 3);
    count = n;
    // A gAMA chunk read before corrects the palette.
    const cPNG_Entry* list = List();
    // Without gAMA the table is the identity and this changes nothing. The order of chunks
    // matters, because loading gAMA changes only the header and not a palette that is already
    // loaded.
    if (list && list->IHDR) {
      const uint8_t* table = list->IHDR->sample_table;
      for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) entries[i][c] = table[entries[i][c]];
    }
  });
}

// ---- tRNS ----

cPNG_Chunk* cPNG_tRNS::Clone() const { return CloneOf(*this); }

bool cPNG_tRNS::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    // Set before the external record is considered, because KeyColor chooses the key by this
    // field. It comes from the image's own header and not from the external record.
    color_type = require_ihdr(List()).color_type;
    const cPNG_tRNS* external = mPng ? mPng->Settings().external_trns : nullptr;
    if (external && external != this) {
      std::memcpy(grey_key, external->grey_key, sizeof grey_key);
      std::memcpy(rgb_key, external->rgb_key, sizeof rgb_key);
      std::memcpy(alphas, external->alphas, sizeof alphas);
      alpha_count = external->alpha_count;
      return;
    }
    switch (color_type) {
      case cnCM_Grey: ReadOrRaise(grey_key, 2); break;
      case cnCM_RGB: ReadOrRaise(rgb_key, 6); break;
      case cnCM_Palette:
        // Keeps the read inside alphas. A chunk may carry fewer alphas than the palette has
        // entries; alpha_count tells how many were read.
        if (mHdr.dt_size > 256) raise_png_error(errPNGInvalidPaletteTrans, "{mHdr.dt_size>256}");
        ReadOrRaise(alphas, int32_t(mHdr.dt_size));
        alpha_count = int32_t(mHdr.dt_size);
        break;
      default: break;
    }
  });
}

uint32_t cPNG_tRNS::KeyColor() const {
  const cPNG_Entry* list = List();
  if (!list || !list->IHDR) return rgb_none;
  const cPNG_IHDR& ihdr = *list->IHDR;
  // The decoder keeps the high byte of 16-bit samples; the key is compared after decoding.
  const int high = ihdr.bit_depth == 16 ? 0 : 1;
  // Key samples are stored as two bytes, high byte first. At depth 8 the RGB key {0, 10, 0, 20, 0,
  // 30} is read at offsets 1, 3 and 5, giving 10, 20 and 30; at depth 16 offsets 0, 2 and 4 are
  // used. The result goes through the header's tables so that it matches corrected pixels.
  switch (color_type) {
    case cnCM_RGB: {
      const uint8_t* t = ihdr.sample_table;
      return color_rgb(t[rgb_key[high]], t[rgb_key[2 + high]], t[rgb_key[4 + high]]);
    }
    case cnCM_Grey: {
      const int sample = ihdr.bit_depth == 16 ? grey_key[0] : (grey_key[0] << 8 | grey_key[1]);
      // A key beyond the depth's range matches no pixel. At depth 2, sample 4 is refused, while
      // sample 2 gives level 170 when there is no gamma.
      if (sample >= ihdr.grey_entries) return rgb_none;
      const uint8_t g = ihdr.grey_palette[sample][0];
      return color_rgb(g, g, g);
    }
    default:
      // Palette images take their alphas per index; no colour stands for index 0.
      return rgb_none;
  }
}

bool cPNG_tRNS::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    const cPNG_Entry* list = List();
    if (!list || !list->IHDR || list->IHDR->color_type != cnCM_RGB) {
      raise_contract_error(errPreCondition, "{ctype<>cnCM_RGB}");
    }
    uint8_t r, g, b;
    // The guard above has ruled out a missing owner, since List is null without one; the bitmap
    // being saved must exist as well.
    color_split_rgb(mPng->SaveBitmap()->TransparentColor(), r, g, b);
    color_type = cnCM_RGB;
    // Each 8-bit component goes into the low byte of a 16-bit sample, which is where KeyColor
    // looks for it at depth 8.
    const uint8_t key[6] = {0, r, 0, g, 0, b};
    std::memcpy(rgb_key, key, 6);
    mHdr.dt_size = 6;
    png_write_chunk(*flow, "tRNS", key, 6);
  });
}

// ---- cHRM, gAMA, sBIT, bKGD, pHYs, tIME ----

cPNG_Chunk* cPNG_cHRM::Clone() const { return CloneOf(*this); }

bool cPNG_cHRM::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    uint8_t b[32];
    ReadOrRaise(b, 32);
    // The pointers follow the order of the values in the chunk. The numbers are kept as read,
    // without scaling.
    uint32_t* values[8] = {&white_x, &white_y, &red_x, &red_y, &green_x, &green_y, &blue_x, &blue_y};
    for (int i = 0; i < 8; ++i) *values[i] = png_get32(b + 4 * i);
  });
}

cPNG_Chunk* cPNG_gAMA::Clone() const { return CloneOf(*this); }

bool cPNG_gAMA::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    uint8_t b[4];
    ReadOrRaise(b, 4);
    gamma = png_get32(b);
    cPNG_IHDR& ihdr = require_ihdr(List());
    // A gamma of 0 has no exponent: the image is read as if it had no gAMA chunk.
    if (gamma == 0) return;
    // A gamma field of 100000 gives e = 1 / 2.2, about 0.4545, so sample 128 becomes 186. A field
    // of 45455 gives an e of almost exactly 1 and leaves the samples practically unchanged.
    const double e = 1.0 / (double(gamma) / 100000.0 * 2.2);
    for (int i = 0; i < 256; ++i) {
      const double base = i / 255.0;
      const double power = base == 0.0 ? 0.0 : std::pow(base, e);
      const uint8_t v = uint8_t(std::clamp(std::nearbyint(255.0 * power), 0.0, 255.0));
      ihdr.sample_table[i] = v;
      // Where several samples map to the same value, the largest one wins, because i rises. Values
      // that no sample reaches keep their earlier entry: with e = 0.4545, sample 1 already maps to
      // 21, so 1 to 20 stay as Derive set them.
      ihdr.inverse_sample_table[v] = uint8_t(i);
    }
    // The levels are corrected in place, whereas the tables above are rebuilt from i. This relies
    // on Derive having set uncorrected levels beforehand.
    for (auto& entry : ihdr.grey_palette)
      for (uint8_t& c : entry) c = ihdr.sample_table[c];
  });
}

cPNG_Chunk* cPNG_sBIT::Clone() const { return CloneOf(*this); }

bool cPNG_sBIT::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    color_type = require_ihdr(List()).color_type;
    uint8_t b[4];
    // The number and meaning of the bytes depend on the colour type. Palette images carry three,
    // because their entries are RGB. Fields that the colour type lacks are left untouched.
    switch (color_type) {
      case cnCM_Grey: ReadOrRaise(&grey, 1); break;
      case cnCM_RGB:
      case cnCM_Palette:
        ReadOrRaise(b, 3);
        red = b[0], green = b[1], blue = b[2];
        break;
      case cnCM_GreyAlpha:
        ReadOrRaise(b, 2);
        grey = b[0], alpha = b[1];
        break;
      case cnCM_RGBA:
        ReadOrRaise(b, 4);
        red = b[0], green = b[1], blue = b[2], alpha = b[3];
        break;
      default: break;
    }
  });
}

cPNG_Chunk* cPNG_bKGD::Clone() const { return CloneOf(*this); }

bool cPNG_bKGD::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    color_type = require_ihdr(List()).color_type;
    uint8_t b[6];
    // Samples are kept as their two raw bytes, because Color needs the header's depth to decide
    // which of them counts. Palette images store one index byte.
    switch (color_type) {
      case cnCM_Grey:
      case cnCM_GreyAlpha: ReadOrRaise(grey, 2); break;
      case cnCM_RGB:
      case cnCM_RGBA:
        ReadOrRaise(b, 6);
        std::memcpy(red, b, 2), std::memcpy(green, b + 2, 2), std::memcpy(blue, b + 4, 2);
        break;
      case cnCM_Palette: ReadOrRaise(&palette_index, 1); break;
      default: break;
    }
  });
}

uint32_t cPNG_bKGD::Color() const {
  const cPNG_Entry* list = List();
  if (!list || !list->IHDR) return rgb_none;
  const cPNG_IHDR& ihdr = *list->IHDR;
  const int32_t* overrides = mPng->Settings().background_override;
  // An override of 0 means "not set", so level 0 has to be asked for with a negative value, which
  // clamps to 0. Values above 255 become 255.
  auto override_or = [&](int c, uint8_t value) {
    return overrides[c] != 0 ? uint8_t(std::clamp(overrides[c], 0, 255)) : value;
  };
  const uint8_t* t = ihdr.sample_table;
  // 16-bit samples decode to their high byte; the background follows the pixels.
  const int high = ihdr.bit_depth == 16 ? 0 : 1;
  uint8_t r, g, b;
  switch (color_type) {
    case cnCM_Grey:
    case cnCM_GreyAlpha: {
      // Grey images take the overrides only when all three are set; with one or two, the chunk's
      // own grey is used, so the result stays neutral. The 0 passed as fallback is never used
      // here.
      if (overrides[0] != 0 && overrides[1] != 0 && overrides[2] != 0) {
        r = override_or(0, 0), g = override_or(1, 0), b = override_or(2, 0);
        break;
      }
      uint8_t level;
      if (color_type == cnCM_Grey && ihdr.bit_depth != 16) {
        // Grey samples below depth 8 are scaled like the pixels.
        const int sample = grey[0] << 8 | grey[1];
        // Unlike a component, a sample out of range gives no colour at all. At depth 4, sample 9
        // gives level 153 without gamma, and 16 is already too large.
        if (sample >= ihdr.grey_entries) return rgb_none;
        level = ihdr.grey_palette[sample][0];
      } else {
        level = t[grey[high]];
      }
      r = g = b = level;
      break;
    }
    case cnCM_RGB:
    case cnCM_RGBA:
      r = override_or(0, t[red[high]]), g = override_or(1, t[green[high]]), b = override_or(2, t[blue[high]]);
      break;
    case cnCM_Palette:
      if (!list->PLTE) return rgb_none;
      // The entries were mapped through sample_table when the palette was loaded, so applying it
      // again here would correct them twice. A one-byte index cannot leave the 256 entries,
      // although it may lie past count.
      r = override_or(0, list->PLTE->entries[palette_index][0]);
      g = override_or(1, list->PLTE->entries[palette_index][1]);
      b = override_or(2, list->PLTE->entries[palette_index][2]);
      break;
    default: return rgb_none;
  }
  return color_rgb(r, g, b);
}

cPNG_Chunk* cPNG_pHYs::Clone() const { return CloneOf(*this); }

bool cPNG_pHYs::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    uint8_t b[9];
    ReadOrRaise(b, 9);
    pixels_per_unit_x = png_get32(b);
    pixels_per_unit_y = png_get32(b + 4);
    unit = b[8];
  });
}

cPNG_Chunk* cPNG_tIME::Clone() const { return CloneOf(*this); }

bool cPNG_tIME::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    uint8_t b[7];
    ReadOrRaise(b, 7);
    // The year is stored high byte first: the bytes 7 and 232 give 7 * 256 + 232 = 2024.
    year = uint16_t(b[0] << 8 | b[1]);
    month = b[2], day = b[3], hour = b[4], minute = b[5], second = b[6];
  });
}

bool cPNG_tIME::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    rDate date;
    rTime time;
    datetime_now(date, time);
    // The record's fields are updated as well, so afterwards it holds exactly what was written, in
    // the byte order that LoadChunk reads.
    year = date.year;
    month = date.month, day = date.day;
    hour = uint8_t(time.hour), minute = uint8_t(time.minute), second = uint8_t(time.second);
    const uint8_t b[7] = {uint8_t(year >> 8), uint8_t(year), month, day, hour, minute, second};
    mHdr.dt_size = 7;
    png_write_chunk(*flow, "tIME", b, 7);
  });
}

// ---- texts ----

namespace {

// Inflated texts are bounded so that a small chunk cannot claim unbounded memory.
constexpr int64_t cnMaxInflatedText = int64_t(16) << 20;

// The text is cleared first, so a failed inflation leaves it empty and not with older content. The
// buffer from zlib_decompress must go back through mem_free, also when assign throws for lack of
// memory; the rethrown exception then reaches Guarded.
void inflate_text(const uint8_t* data, int32_t size, std::string& text) {
  text.clear();
  void* out = nullptr;
  int64_t out_size = 0;
  if (!zlib_decompress(data, size, out, out_size, cnMaxInflatedText)) raise_error(errZLibCall, "{zlib_decompress}");
  try {
    text.assign(static_cast<const char*>(out), size_t(out_size));
  } catch (...) {
    mem_free(out);
    throw;
  }
  mem_free(out);
}

}  // namespace

cPNG_Chunk* cPNG_tEXt::Clone() const { return CloneOf(*this); }

void cPNG_tEXt::ReadKeyword(std::string& into) {
  into.clear();
  uint8_t c;
  // The length is tested before Read, so an 80th byte is not consumed by the loop. The zero byte
  // is consumed but not stored: for "Title", a zero byte and "Hi", the cursor ends at 6 with 2
  // bytes remaining.
  while (into.size() < 79 && Read(&c, 1)) {
    if (c == 0) return;
    into.push_back(char(c));
  }
  // A keyword of 79 bytes may still be followed by its zero byte.
  if (mPosition < mSize && mData[mPosition] == 0) ++mPosition;
}

bool cPNG_tEXt::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    ReadKeyword(keyword);
    // Everything after the keyword is text, with no terminator expected. Data of less than 79
    // bytes without a zero byte becomes all keyword and leaves the text empty.
    text.assign(reinterpret_cast<const char*>(mData) + mPosition, size_t(Remaining()));
  });
}

cPNG_Chunk* cPNG_zTXt::Clone() const { return CloneOf(*this); }

bool cPNG_zTXt::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    ReadKeyword(keyword);
    // The method is stored but not tested; the bytes after it are handed to zlib whatever its
    // value.
    ReadOrRaise(&method, 1);
    inflate_text(mData + mPosition, Remaining(), text);
  });
}

cPNG_Chunk* cPNG_iTXt::Clone() const { return CloneOf(*this); }

bool cPNG_iTXt::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    ReadKeyword(keyword);
    // The fields have a fixed order, and each read starts where the previous one stopped, so these
    // calls cannot be rearranged. Language and translated keyword share the 79-byte limit of
    // ReadKeyword.
    ReadOrRaise(&compression_flag, 1);
    ReadOrRaise(&method, 1);
    ReadKeyword(language);
    ReadKeyword(translated_keyword);
    // Any flag other than 0 is treated as compressed.
    if (compression_flag == 0) {
      text.assign(reinterpret_cast<const char*>(mData) + mPosition, size_t(Remaining()));
    } else {
      inflate_text(mData + mPosition, Remaining(), text);
    }
  });
}

cPNG_Chunk* cPNG_CgBI::Clone() const { return CloneOf(*this); }

bool cPNG_CgBI::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    // Remaining is tested first because reading 0 bytes at the end of the data would raise; an
    // empty chunk is accepted and leaves bytes as they were.
    if (Remaining() > 0) ReadOrRaise(bytes, std::min<int32_t>(Remaining(), 8));
  });
}

// ---- the list ----

namespace {

// The record class for a chunk type. root stands for types that are recognised but have no class
// of their own, so their records are plain cPNG_Chunk.
enum class eKind { root, IHDR, PLTE, IDAT, tRNS, cHRM, gAMA, sBIT, iTXt, tEXt, zTXt, bKGD, pHYs, tIME, CgBI };

struct rKind {
  // Four letters and the terminating zero of the literal; only the letters are compared.
  char type[5];
  eKind kind;
  // At most one such chunk may be in a list, and cPNG_Entry has a named pointer for it.
  bool single;
};

// A new single type also needs its pointer in cPNG_Entry and a place in HasReference,
// SetReference, ClearReferences and ForgetReference. If HasReference did not know it, AddChunk
// would accept duplicates.
constexpr rKind cnKinds[] = {
    {"IHDR", eKind::IHDR, true}, {"PLTE", eKind::PLTE, true}, {"IDAT", eKind::IDAT, false},
    {"IEND", eKind::root, true}, {"tRNS", eKind::tRNS, true}, {"cHRM", eKind::cHRM, true},
    {"gAMA", eKind::gAMA, true}, {"iCCP", eKind::root, true}, {"sBIT", eKind::sBIT, true},
    {"sRGB", eKind::root, true}, {"iTXt", eKind::iTXt, false}, {"tEXt", eKind::tEXt, false},
    {"zTXt", eKind::zTXt, false}, {"bKGD", eKind::bKGD, true}, {"hIST", eKind::root, true},
    {"pHYs", eKind::pHYs, true}, {"sPLT", eKind::root, false}, {"tIME", eKind::tIME, true},
    {"CgBI", eKind::CgBI, false},
};

const rKind* find_kind(const char type[4]) {
  for (const rKind& k : cnKinds)
    if (std::memcmp(k.type, type, 4) == 0) return &k;
  return nullptr;
}

// The caller owns the result, and std::bad_alloc passes through to it. IDAT has no case because
// AddChunk keeps the caller's record for that type.
cPNG_Chunk* make_record(eKind kind, cPNGChunkOwner* png, const rPNGChunkHeader& h) {
  switch (kind) {
    case eKind::IHDR: return new cPNG_IHDR(png, h);
    case eKind::PLTE: return new cPNG_PLTE(png, h);
    case eKind::tRNS: return new cPNG_tRNS(png, h);
    case eKind::cHRM: return new cPNG_cHRM(png, h);
    case eKind::gAMA: return new cPNG_gAMA(png, h);
    case eKind::sBIT: return new cPNG_sBIT(png, h);
    case eKind::iTXt: return new cPNG_iTXt(png, h);
    case eKind::tEXt: return new cPNG_tEXt(png, h);
    case eKind::zTXt: return new cPNG_zTXt(png, h);
    case eKind::bKGD: return new cPNG_bKGD(png, h);
    case eKind::pHYs: return new cPNG_pHYs(png, h);
    case eKind::tIME: return new cPNG_tIME(png, h);
    case eKind::CgBI: return new cPNG_CgBI(png, h);
    default: return new cPNG_Chunk(png, h);
  }
}

}  // namespace

cPNG_Entry::cPNG_Entry() : cObjectArray(cnLinkSize + int32_t(sizeof(rPNGEntry)), 5, ARRAY_NEXT) {}

// The list must be cleared here, while the object is still a cPNG_Entry: a base destructor can no
// longer reach the FinalizeItems override that deletes the records.
cPNG_Entry::~cPNG_Entry() { Clear(); }

bool cPNG_Entry::IsSingle(const char type[4]) {
  const rKind* kind = find_kind(type);
  return kind && kind->single;
}

// A pointer set from outside to a record the list does not own counts too, so AddChunk refuses a
// chunk of that type as a duplicate.
bool cPNG_Entry::HasReference(const char type[4]) const {
  const std::string_view t(type, 4);
  if (t == "IHDR") return IHDR;
  if (t == "PLTE") return PLTE;
  if (t == "IEND") return IEND;
  if (t == "tRNS") return tRNS;
  if (t == "cHRM") return cHRM;
  if (t == "gAMA") return gAMA;
  if (t == "iCCP") return iCCP;
  if (t == "sBIT") return sBIT;
  if (t == "sRGB") return sRGB;
  if (t == "bKGD") return bKGD;
  if (t == "hIST") return hIST;
  if (t == "pHYs") return pHYs;
  if (t == "tIME") return tIME;
  return false;
}

// Types without a named pointer are ignored. The pointer is overwritten unconditionally, so
// callers test HasReference first.
void cPNG_Entry::SetReference(const char type[4], cPNG_Chunk* record) {
  const std::string_view t(type, 4);
  // The records of these types were made by make_record, so the casts hold.
  if (t == "IHDR") IHDR = static_cast<cPNG_IHDR*>(record);
  else if (t == "PLTE") PLTE = static_cast<cPNG_PLTE*>(record);
  else if (t == "IEND") IEND = record;
  else if (t == "tRNS") tRNS = static_cast<cPNG_tRNS*>(record);
  else if (t == "cHRM") cHRM = static_cast<cPNG_cHRM*>(record);
  else if (t == "gAMA") gAMA = static_cast<cPNG_gAMA*>(record);
  else if (t == "iCCP") iCCP = record;
  else if (t == "sBIT") sBIT = static_cast<cPNG_sBIT*>(record);
  else if (t == "sRGB") sRGB = record;
  else if (t == "bKGD") bKGD = static_cast<cPNG_bKGD*>(record);
  else if (t == "hIST") hIST = record;
  else if (t == "pHYs") pHYs = static_cast<cPNG_pHYs*>(record);
  else if (t == "tIME") tIME = static_cast<cPNG_tIME*>(record);
}

void cPNG_Entry::ClearReferences() {
  IHDR = nullptr, PLTE = nullptr, IEND = nullptr, tRNS = nullptr, cHRM = nullptr, gAMA = nullptr, iCCP = nullptr;
  sBIT = nullptr, sRGB = nullptr, bKGD = nullptr, hIST = nullptr, pHYs = nullptr, tIME = nullptr;
}

rPNGEntry* cPNG_Entry::AddChunk(rPNGChunkHeader& header, cPNGChunkOwner* png, cPNG_Chunk* record, std::string_view name,
                                const rPNGChunkFlags& flags) {
  // Ownership is taken at once, so each early return below frees the record.
  std::unique_ptr<cPNG_Chunk> owned(record);
  // The header is the caller's own object, so the caller sees the new type as well. This has to
  // precede the lookup and make_record, which copies the header into the record.
  if (name.size() == 4) std::memcpy(header.ch_type, name.data(), 4);
  const rKind* kind = find_kind(header.ch_type);
  if (kind && kind->kind != eKind::IDAT) {
    try {
      // The record passed in is deleted here in favour of the new one, so callers must go on with
      // the returned entry's cobj and not with their old pointer.
      owned.reset(make_record(kind->kind, png, header));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  if (kind && kind->single && HasReference(header.ch_type)) return nullptr;
  void* item = Append(1);
  if (!item) return nullptr;
  rPNGEntry* entry = EntryOf(item);
  // Released only once the list has an item to hold the record; the named pointer is set after
  // that, so a failed Append leaves no pointer to a freed record.
  entry->cobj = owned.release();
  entry->flags = flags;
  if (kind && kind->single) SetReference(header.ch_type, entry->cobj);
  return entry;
}

void cPNG_Entry::Relink() {
  // Pointers to records outside the list are dropped too. If a single type occurs more than once,
  // the first record in list order gets the pointer.
  ClearReferences();
  for (void* item = First(); item; item = Next(item)) {
    cPNG_Chunk* record = EntryOf(item)->cobj;
    if (record && IsSingle(record->mHdr.ch_type) && !HasReference(record->mHdr.ch_type)) {
      SetReference(record->mHdr.ch_type, record);
    }
  }
}

cArray* cPNG_Entry::Clone(cArray* target) {
  // A target of another array type is refused before anything is copied.
  if (target && !dynamic_cast<cPNG_Entry*>(target)) return nullptr;
  cArray* copy = cArray::Clone(target);
  // The named pointers are members of the list and not part of its items, so they have to be found
  // again among the cloned records.
  if (copy) static_cast<cPNG_Entry*>(copy)->Relink();
  return copy;
}

void cPNG_Entry::FinalizeItems(void* first, int32_t count) {
  // Emptying the list also drops references to records it does not own (the JNG codec
  // points IHDR at the alpha header inside its JHDR record).
  if (count >= Count()) ClearReferences();
  void* item = first;
  for (int32_t i = 0; i < count && item; ++i, item = Next(item)) {
    rPNGEntry* entry = EntryOf(item);
    // Done before the delete, so that no named pointer is left aimed at freed memory when only
    // part of the list goes.
    if (entry->cobj) ForgetReference(entry->cobj);
    delete entry->cobj;
    // A second pass over the same item then finds nothing to delete.
    entry->cobj = nullptr;
  }
}

void cPNG_Entry::ForgetReference(const cPNG_Chunk* record) {
  // The pointers have different class types; converting each to the common root makes them
  // comparable with record.
  auto forget = [record](auto*& slot) {
    if (static_cast<const cPNG_Chunk*>(slot) == record) slot = nullptr;
  };
  forget(IHDR), forget(PLTE), forget(IEND), forget(tRNS), forget(cHRM), forget(gAMA), forget(iCCP);
  forget(sBIT), forget(sRGB), forget(bKGD), forget(hIST), forget(pHYs), forget(tIME);
}

bool cPNG_Entry::CopyItems(const void* source, void* target, int32_t count) {
  const void* s = source;
  void* t = target;
  for (int32_t i = 0; i < count; ++i, s = Next(s), t = Next(t)) {
    if (!s || !t) return false;
    const rPNGEntry* from = static_cast<const rPNGEntry*>(Payload(s));
    rPNGEntry* to = EntryOf(t);
    to->flags = from->flags;
    // Set before cloning, so that an item whose clone fails holds null, which FinalizeItems
    // accepts, and not leftover bytes.
    to->cobj = nullptr;
    if (from->cobj) {
      // Clones have no owner and thus no list: on them KeyColor and Color return rgb_none, and
      // loads that need the header fail. A null source record is copied as null and is no failure.
      to->cobj = from->cobj->Clone();
      if (!to->cobj) return false;
    }
  }
  return true;
}


// The downcast in Clone relies on the copy being of this class.
cArray* cPNG_Entry::NewEmptyCopy() const { return new (std::nothrow) cPNG_Entry(); }
