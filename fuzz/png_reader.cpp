// Reads arbitrary bytes as a PNG stream: no crash, no hang, and memory bounded by what the
// stream can hold. A picture that reads is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/zef_base_flow.h"
#include "framework/zef_bitmaps.h"
#include "framework/zef_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  cImagePNG reader;
  // Odd sizes keep the chunks, so that the list's copy is tried on what was read.
  reader.Settings().keep_chunks = (size & 1) != 0;
  const bool opened = reader.Open(&flow);
  if (reader.Settings().keep_chunks && reader.Chunks()) {
    std::unique_ptr<cImage> copy(reader.Clone(false, nullptr));
    if (!copy) __builtin_trap();
  }
  if (!opened) return 0;
  cBitmap* bitmap = reader.Bitmap(0);
  if (!bitmap || !bitmap->Order()) __builtin_trap();
  if (int64_t(bitmap->Width()) * bitmap->Height() > (int64_t(1) << 20)) return 0;

  cMemoryFlow out;
  out.Open();
  cImagePNG writer;
  if (!writer.SaveFrom(&out, &reader)) __builtin_trap();
  out.Seek(0);
  cImagePNG again;
  if (!again.Open(&out)) __builtin_trap();
  cBitmap* back = again.Bitmap(0);
  if (!back || back->Width() != bitmap->Width() || back->Height() != bitmap->Height()) __builtin_trap();
  if (back->PixelGeometry()->pixel_format != bitmap->PixelGeometry()->pixel_format) __builtin_trap();
  const int64_t row = int64_t(bitmap->Width()) * bitmap->PixelGeometry()->bytes_per_unit;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    if (std::memcmp(back->ScanLine(y), bitmap->ScanLine(y), size_t(row)) != 0) __builtin_trap();
  }
  return 0;
}
