// The body the PNG-family fuzz targets share: arbitrary bytes read by a codec the caller
// has set up, and a picture that reads written again and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"

namespace zef_fuzz {

// Reads the bytes with reader: no crash, no hang. Odd sizes keep the chunks, so that the
// list's copy is tried on what was read. A picture that reads and has at most
// round_trip_pixels pixels is written by a new tCodec and read back by another: both must
// succeed at the same size and pixel format, and same(bitmap, back) must hold. Answers
// whether the bytes read.
template <class tCodec, class tSame>
bool read_and_round_trip(const uint8_t* data, size_t size, tCodec& reader, int64_t round_trip_pixels, tSame same) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return false;
  reader.Settings().keep_chunks = (size & 1) != 0;
  const bool opened = reader.Open(&flow);
  if (reader.Settings().keep_chunks && reader.Chunks()) {
    std::unique_ptr<cImage> copy(reader.Clone(false, nullptr));
    if (!copy) __builtin_trap();
  }
  if (!opened) return false;
  cBitmap* bitmap = reader.Bitmap(0);
  if (!bitmap || !bitmap->Order()) __builtin_trap();
  if (int64_t(bitmap->Width()) * bitmap->Height() > round_trip_pixels) return true;

  cMemoryFlow out;
  out.Open();
  tCodec writer;
  if (!writer.SaveFrom(&out, &reader)) __builtin_trap();
  out.Seek(0);
  tCodec again;
  if (!again.Open(&out)) __builtin_trap();
  cBitmap* back = again.Bitmap(0);
  if (!back || back->Width() != bitmap->Width() || back->Height() != bitmap->Height()) __builtin_trap();
  if (back->PixelGeometry()->pixel_format != bitmap->PixelGeometry()->pixel_format) __builtin_trap();
  if (!same(*bitmap, *back)) __builtin_trap();
  return true;
}

}  // namespace zef_fuzz
