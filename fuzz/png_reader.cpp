// Reads arbitrary bytes as a PNG stream: no crash, no hang, and memory bounded by what the
// stream can hold. A picture that reads is written again and must read back the same. The
// same bytes read with the image data inflated in pieces and the plain processor code must
// give what the one-call inflate and the processor's own code give.
// Seeds reach: cPNG_IDAT::DecodeRows cPNG_bKGD::Color
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_png.h"
#include "fuzz/fuzz_codec.h"

namespace {

bool same_pixels(cBitmap& bitmap, cBitmap& back) {
  if (back.Width() != bitmap.Width() || back.Height() != bitmap.Height()) return false;
  if (back.PixelGeometry()->pixel_format != bitmap.PixelGeometry()->pixel_format) return false;
  const int64_t row = int64_t(bitmap.Width()) * bitmap.PixelGeometry()->bytes_per_unit;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    if (std::memcmp(back.ScanLine(y), bitmap.ScanLine(y), size_t(row)) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cImagePNG reader;
  const bool read = zef_fuzz::read_and_round_trip(data, size, reader, int64_t(1) << 20, same_pixels);

  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  cImagePNG pieces;
  pieces.Settings().whole_stream_limit = 0;
  pieces.Settings().cpu_path = ePNGCpuPath::plain;
  const bool opened = pieces.Open(&flow);
  if (opened != read) __builtin_trap();
  if (opened && !same_pixels(*reader.Bitmap(0), *pieces.Bitmap(0))) __builtin_trap();
  return 0;
}
