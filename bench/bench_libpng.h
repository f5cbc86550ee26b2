// libpng as the benchmarks' peer: a PNG written into memory from rows and read back into
// BGR or BGRA rows, each in one call.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zef_bench {

using Bytes = std::vector<uint8_t>;

namespace libpng_detail {

// The read position over a borrowed file; the bytes must outlive the decoding, and read_memory
// keeps at within their size.
struct rMemoryReader {
  const Bytes* bytes;
  size_t at;
};

inline void read_memory(png_structp png, png_bytep out, png_size_t n) {
  auto* reader = static_cast<rMemoryReader*>(png_get_io_ptr(png));
  // png_error does not return but jumps to the setjmp in libpng_read. With 100 bytes, at = 96 and
  // n = 8, 104 exceeds 100 and nothing is copied.
  if (reader->at + n > reader->bytes->size()) png_error(png, "short");
  std::memcpy(out, reader->bytes->data() + reader->at, n);
  reader->at += n;
}

inline void write_memory(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// write_memory appends straight to the vector, so there is nothing to flush.
inline void flush_memory(png_structp) {}

}  // namespace libpng_detail

// Writes rows (RGB, BGR, RGBA or BGRA with bgr set, or palette indices) at the level.
inline Bytes libpng_write(int width, int height, int color_type, const std::vector<png_color>& palette,
                          const uint8_t* rows, size_t stride, bool bgr, int level) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error in the calls below lands here; the partial output is dropped and an empty
  // vector returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, libpng_detail::write_memory, libpng_detail::flush_memory);
  // A negative level leaves libpng's default compression settings in place.
  if (level >= 0) {
    png_set_compression_level(png, level);
    png_set_compression_mem_level(png, 8);
  }
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette must be set before png_write_info, which writes the header chunks.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  if (bgr) png_set_bgr(png);
  for (int y = 0; y < height; ++y) png_write_row(png, rows + size_t(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes into BGR or BGRA rows, expanding palettes, as the framework's reader does.
inline bool libpng_read(const Bytes& file, std::vector<uint8_t>& pixels, int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On failure the caller's size and pixels may already have been changed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  libpng_detail::rMemoryReader reader{&file, 0};
  png_set_read_fn(png, &reader, libpng_detail::read_memory);
  png_read_info(png, info);
  width = int(png_get_image_width(png, info));
  height = int(png_get_image_height(png, info));
  // Transformations must be set before png_read_update_info, which recalculates the row size from
  // them: 100 opaque palette pixels of 8 bits grow from 100 to 300 bytes.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  png_set_bgr(png);
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  pixels.resize(stride * size_t(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // The pointers lead into pixels, which must not be resized until the image is read.
  for (int y = 0; y < height; ++y) rows[size_t(y)] = pixels.data() + stride * size_t(y);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace zef_bench
