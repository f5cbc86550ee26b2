/*
 * Saves a bitmap as a BMP by writing the headers twice. SaveFrom first writes them with zero sizes
 * to take up their place, then streams the rows through one reused row buffer. Finally it seeks
 * back, writes the headers again with the measured sizes and returns to the end of the file.
 * Offsets are counted from where the flow stood at entry, so the BMP may start in the middle of a
 * larger stream.
 */
#include "framework/codecs/zef_bmp.h"

#include <algorithm>
#include <cstring>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"

std::unique_ptr<cExceptionString> bmp_error_string(int32_t code) {
  static constexpr rErrorText entries[] = {{errBMPError, "errBMPError", "BMP processing failure."}};
  return unit_error_string(code, bmp_error_string, entries);
}

namespace {

constexpr char cnBMPSaveTag[] = "{cImageBMP.SaveFrom}";
constexpr int32_t cnFileHeaderSize = 14;
constexpr int32_t cnInfoHeaderSize = 40;
constexpr uint32_t cnPixelsPerMetre = 2835;

[[noreturn]] void raise_bmp(const char* tag) { raise_unit_error(errBMPError, bmp_error_string, tag); }

void write_all(cFlow& flow, const uint8_t* data, int64_t size) {
  // Rows of very wide bitmaps go out in pieces, as one write moves at most 2^31 - 1 bytes.
  constexpr int64_t cnPiece = int64_t(1) << 30;
  while (size > 0) {
    const int32_t piece = int32_t(std::min(size, cnPiece));
    if (!flow.Write(data, piece)) raise_bmp("{flow.Write}");
    data += piece;
    size -= piece;
  }
}

void write_headers(cFlow& flow, uint32_t file_size, uint32_t pixel_offset, int32_t width, int32_t height,
                   uint32_t image_size) {
  uint8_t file[cnFileHeaderSize] = {'B', 'M'};
  put_le32(file + 2, file_size);
  put_le32(file + 10, pixel_offset);
  write_all(flow, file, sizeof file);
  uint8_t info[cnInfoHeaderSize] = {};
  put_le32(info, cnInfoHeaderSize);
  put_le32(info + 4, uint32_t(width));
  // A positive height declares the rows bottom-up, which is the order SaveFrom writes them in;
  // changing one without the other turns the picture upside down.
  put_le32(info + 8, uint32_t(height));
  put_le16(info + 12, 1);
  put_le16(info + 14, 24);
  put_le32(info + 20, image_size);
  put_le32(info + 24, cnPixelsPerMetre);
  put_le32(info + 28, cnPixelsPerMetre);
  write_all(flow, info, sizeof info);
}

}  // namespace

cImageBMP::cImageBMP(tImageProgress callback) : cImage(0, 0, 0) { mProgress = std::move(callback); }

cImage* cImageBMP::Clone(bool deep, cImage*) { return CloneInto(deep, std::make_unique<cImageBMP>(mProgress)); }

bool cImageBMP::Open(cFlow*) { return false; }

bool cImageBMP::SaveFrom(cFlow* flow, cImage* image) {
  return zef_guarded(this, false, [&] {
    cBitmap* bitmap = SaveSource(flow, image);
    const uint8_t format = bitmap->PixelGeometry()->pixel_format;
    if (format != px24RGB && format != px24BGR && !bitmap->Is32Bit()) {
      raise_contract_error(errPreCondition, "{from.Bitmap.PixelGeometry.pixel_format}");
    }
    const int64_t width = bitmap->Width(), height = bitmap->Height();
    // Rounds the row up to whole 32-bit words: a width of 5 gives (120 + 31) / 32 * 4 = 16 bytes,
    // 15 of pixels and 1 of padding.
    const int64_t row_size = (width * 24 + 31) / 32 * 4;
    // The header's size fields are 32-bit: a file they cannot describe is refused before
    // anything is written.
    int64_t pixel_bytes = 0;
    if (__builtin_mul_overflow(row_size, height, &pixel_bytes) || 54 + pixel_bytes > int64_t(UINT32_MAX)) {
      raise_bmp("{file_size>4GiB}");
    }

    Progress(0.0, cnBMPSaveTag);
    const int64_t start = flow->Curr();
    write_headers(*flow, 0, 0, int32_t(width), int32_t(height), 0);
    const int64_t pixel_offset = flow->Curr() - start;

    uint8_t* row = nullptr;
    if (!mem_alloc(row, row_size)) raise_bmp("{mem_alloc(buff)}");
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> owned(row, [](uint8_t* p) { mem_free(p); });
    // The pixel loop never touches the padding, so clearing it once keeps it zero for every row.
    std::memset(row + width * 3, 0, size_t(row_size - width * 3));
    const uint8_t* order = bitmap->Order();
    const int bytes = bitmap->PixelGeometry()->bytes_per_unit;
    double last = 0.0;
    for (int64_t y = height - 1; y >= 0; --y) {
      const uint8_t* s = bitmap->Data() + y * bitmap->Stride();
      uint8_t* d = row;
      for (int64_t x = 0; x < width; ++x, s += bytes, d += 3) {
        // Order gives the byte position of red, green and blue in a source pixel, so one loop
        // serves both RGB and BGR layouts; a fourth byte is dropped.
        d[0] = s[order[2]];
        d[1] = s[order[1]];
        d[2] = s[order[0]];
      }
      write_all(*flow, row, row_size);
      ProgressRows(height - y, height, last, cnBMPSaveTag);
    }
    owned.reset();

    const int64_t end = flow->Curr();
    if (!flow->Seek(start)) raise_bmp("{flow.Seek}");
    // For a 2 by 2 bitmap each row takes 8 bytes, so file_size is 70, pixel_offset 54 and the
    // image size 16.
    const int64_t file_size = end - start;
    write_headers(*flow, uint32_t(file_size), uint32_t(pixel_offset), int32_t(width), int32_t(height),
                  uint32_t(file_size - pixel_offset));
    // Leaves the flow behind the last row, not behind the headers, so that whatever is written
    // next does not overwrite the pixels.
    if (!flow->Seek(end)) raise_bmp("{flow.Seek}");
    Progress(100.0, cnBMPSaveTag);
    return true;
  });
}
