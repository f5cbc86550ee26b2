// Reads arbitrary bytes as a JPEG file. The progress callback is set, so the library's
// progress monitor runs as well; the input's size picks the DCT method. A picture that
// opens is read back pixel by pixel.
// Seeds reach: cJPEGReader::Decode
#include <cstddef>
#include <cstdint>

#include "framework/core/zef_base_flow.h"
#include "framework/codecs/zef_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  cImageJPEG codec(uint8_t(size % 3), 85, [](cImage*, double) { return true; });
  // A megapixel reaches every path of the reader; larger pictures only cost time.
  codec.SetMaxPixels(int64_t(1) << 20);
  if (!codec.Open(&flow)) return 0;
  cBitmap* bitmap = codec.Bitmap(0);
  volatile uint32_t sum = 0;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    for (int32_t x = 0; x < bitmap->Width(); ++x) sum = sum + bitmap->GetPixel(x, y);
  }
  return 0;
}
