// Arbitrary bytes as the image data of a small PNG whose chunks are in order and whose CRCs
// hold, so that the inflate itself meets damaged, truncated and overlong streams: the image
// data inflated in one call must read exactly as in pieces (where anything the one call
// cannot take goes), the same pixels or the same records in the log.
//   byte 0: width 1..64; byte 1: height 1..64; byte 2: colour type and depth (a table),
//   bit 7 Adam7; byte 3: IDAT chunk size (0: one chunk); the rest: the zlib stream.
// Seeds reach: cPNG_IDAT::DecodeRows
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_png.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

void chunk(Bytes& out, const char* type, const uint8_t* data, size_t size) {
  put32(out, uint32_t(size));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  put32(out, png_chunk_crc(type, data, int64_t(size)));
}

// What a read made of the file: whether it opened, the pixels, the log's records.
std::string read(const Bytes& file, int64_t whole_stream_limit, ePNGCpuPath path) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(file.data(), int64_t(file.size()));
  if (!flow.Open()) __builtin_trap();
  cImagePNG codec;
  codec.Settings().whole_stream_limit = whole_stream_limit;
  codec.Settings().cpu_path = path;
  std::string out = codec.Open(&flow) ? "opened" : "refused";
  if (cBitmap* bitmap = codec.CommonBitmap()) {
    const int64_t row = int64_t(bitmap->Width()) * bitmap->PixelGeometry()->bytes_per_unit;
    for (int32_t y = 0; y < bitmap->Height(); ++y)
      out.append(reinterpret_cast<const char*>(bitmap->ScanLine(y)), size_t(row));
  }
  for (int32_t i = 1; codec.Log() && i <= codec.Log()->Count(); ++i) {
    const rExceptionLog* record = codec.Log()->Record(i);
    // Chunks after the one the rows end in are passed over with a warning; the one call
    // reads on to the chunk in which the stream's last bits lie.
    if (record->code != errPNGNonConsecutiveIDAT) out += "|" + std::to_string(record->code) + std::string(record->Message());
  }
  return out;
}

// The one-call inflater reads the fixed code's reserved length symbols 286 and 287 as a
// length of 258 and the reserved distances 30 and 31 as far ones, where the inflater in
// pieces refuses the stream. Only such a stream may open in one call and not in pieces.
bool reserved_code_read(const std::string& whole, const std::string& pieces) {
  return whole.rfind("opened", 0) == 0 && pieces.rfind("refused", 0) == 0 &&
         (pieces.find("{inflate:invalid literal/length code}") != std::string::npos ||
          pieces.find("{inflate:invalid distance code}") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static constexpr uint8_t kinds[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                         {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  const uint32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  const uint8_t* kind = kinds[(data[2] & 0x7F) % (sizeof kinds / sizeof kinds[0])];
  const bool adam7 = data[2] & 0x80;
  const size_t piece = data[3] ? data[3] : size;

  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr.insert(ihdr.end(), {kind[1], kind[0], 0, 0, uint8_t(adam7 ? 1 : 0)});
  chunk(file, "IHDR", ihdr.data(), ihdr.size());
  if (kind[0] == 3) {
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    chunk(file, "PLTE", palette.data(), palette.size());
  }
  const uint8_t* stream = data + 4;
  const size_t stream_size = size - 4;
  for (size_t at = 0; at < stream_size || at == 0; at += piece) {
    chunk(file, "IDAT", stream + at, std::min(piece, stream_size - at));
    if (stream_size == 0) break;
  }
  chunk(file, "IEND", nullptr, 0);

  const std::string whole = read(file, cnPNGWholeStreamLimit, ePNGCpuPath::best);
  const std::string pieces = read(file, 0, ePNGCpuPath::plain);
  if (whole != pieces && !reserved_code_read(whole, pieces)) __builtin_trap();
  return 0;
}
