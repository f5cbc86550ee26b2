// Reads arbitrary bytes as a JNG stream: no crash, no hang, and memory bounded by the
// pixel limit. A picture that reads is written again and must read back at the same size
// and format with the same alpha (the colour goes through JPEG again, so it may move).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/zef_base_flow.h"
#include "framework/zef_bitmaps.h"
#include "framework/zef_jng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  // The progress callback is set, so that the alpha and colour runs ask it on every row.
  cImageJNG reader([](cImage*, double) { return true; });
  // A megapixel reaches every path of the reader; larger pictures only cost time.
  reader.SetMaxPixels(int64_t(1) << 20);
  reader.SetDctMethod(uint8_t(size % 3));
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
  if (int64_t(bitmap->Width()) * bitmap->Height() > (int64_t(1) << 16)) return 0;

  cMemoryFlow out;
  out.Open();
  cImageJNG writer;
  if (!writer.SaveFrom(&out, &reader)) __builtin_trap();
  out.Seek(0);
  cImageJNG again;
  if (!again.Open(&out)) __builtin_trap();
  cBitmap* back = again.Bitmap(0);
  if (!back || back->Width() != bitmap->Width() || back->Height() != bitmap->Height()) __builtin_trap();
  if (back->PixelGeometry()->pixel_format != bitmap->PixelGeometry()->pixel_format) __builtin_trap();
  if (bitmap->Is32Bit()) {
    for (int32_t y = 0; y < bitmap->Height(); ++y) {
      for (int32_t x = 0; x < bitmap->Width(); ++x) {
        if (back->GetAlpha(x, y) != bitmap->GetAlpha(x, y)) __builtin_trap();
      }
    }
  }
  return 0;
}
