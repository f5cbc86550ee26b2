// Reads arbitrary bytes as a PNG stream: no crash, no hang, and memory bounded by what the
// stream can hold. A picture that reads is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_png.h"
#include "fuzz/fuzz_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cImagePNG reader;
  zef_fuzz::read_and_round_trip(data, size, reader, int64_t(1) << 20, [](cBitmap& bitmap, cBitmap& back) {
    const int64_t row = int64_t(bitmap.Width()) * bitmap.PixelGeometry()->bytes_per_unit;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
      if (std::memcmp(back.ScanLine(y), bitmap.ScanLine(y), size_t(row)) != 0) return false;
    }
    return true;
  });
  return 0;
}
