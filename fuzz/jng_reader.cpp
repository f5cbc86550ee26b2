// Reads arbitrary bytes as a JNG stream: no crash, no hang, and memory bounded by the
// pixel limit. A picture that reads is written again and must read back at the same size
// and format with the same alpha (the colour goes through JPEG again, so it may move).
// Seeds reach: cImageJNG::ReadRun cJPEGReader::Decode
#include <cstddef>
#include <cstdint>

#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_jng.h"
#include "fuzz/fuzz_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The progress callback is set, so that the alpha and colour runs ask it on every row.
  cImageJNG reader([](cImage*, double) { return true; });
  // A megapixel reaches every path of the reader; larger pictures only cost time.
  reader.SetMaxPixels(int64_t(1) << 20);
  reader.SetDctMethod(uint8_t(size % 3));
  zef_fuzz::read_and_round_trip(data, size, reader, int64_t(1) << 16, [](cBitmap& bitmap, cBitmap& back) {
    if (!bitmap.Is32Bit()) return true;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
      for (int32_t x = 0; x < bitmap.Width(); ++x) {
        if (back.GetAlpha(x, y) != bitmap.GetAlpha(x, y)) return false;
      }
    }
    return true;
  });
  return 0;
}
