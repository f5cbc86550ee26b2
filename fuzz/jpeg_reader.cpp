// Reads arbitrary bytes as a JPEG file. The progress callback is set, so the library's
// progress monitor runs as well; the input's size picks the DCT method. A picture that
// opens is read back pixel by pixel.
// Pictures are capped at 4,096 pixels (64 x 64, or 1 x 4,096): under the sanitizers the
// slowest of those, a strip one pixel wide, takes about 10 ms, where a megapixel takes about
// a second and slows the search to a crawl. Every path of the
// reader (subsampled blocks of 16 x 16, restarts, progressive scans) fits in that.
// Seeds reach: cJPEGReader::Decode
#include <cstddef>
#include <cstdint>

#include "framework/core/zef_base_flow.h"
#include "framework/codecs/zef_jpeg.h"

namespace {

constexpr int64_t cnMaxPixels = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  cImageJPEG codec(uint8_t(size % 3), 85, [](cImage*, double) { return true; });
  codec.SetMaxPixels(cnMaxPixels);
  if (!codec.Open(&flow)) return 0;
  cBitmap* bitmap = codec.Bitmap(0);
  volatile uint32_t sum = 0;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    for (int32_t x = 0; x < bitmap->Width(); ++x) sum = sum + bitmap->GetPixel(x, y);
  }
  return 0;
}
