// PNG streams made in the tests: a small encoder of our own (chunks with CRCs over zlib,
// every colour type and depth, the five filters, Adam7), and an independent decoder
// written in Python for checking what the framework writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/zef_test.h"

namespace zef_test {

// An image given by its samples: width x height pixels of png_channels(color_type)
// samples each, row by row, every sample below 2^depth.
struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t depth = 8;
  uint8_t color_type = 2;
  std::vector<uint16_t> samples;

  uint16_t& at(uint32_t x, uint32_t y, int channel);
  uint16_t at(uint32_t x, uint32_t y, int channel) const;
};

int png_channels(uint8_t color_type);

// The uncompressed image data: each row (each pass row with Adam7) as its filter byte and
// the packed, filtered samples. Row i takes filters[i % size].
Bytes png_scanlines(const PngPicture& picture, bool adam7, const std::vector<uint8_t>& filters = {0});
Bytes png_zlib(const Bytes& raw, int level = 6);

// One chunk: length, type, data, CRC.
Bytes png_chunk(std::string_view type, const Bytes& data);
Bytes png_ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t color_type, uint8_t interlace = 0);
// IDAT chunks of the compressed data, at most piece bytes each.
Bytes png_idats(const Bytes& compressed, size_t piece);
// The signature followed by the chunks.
Bytes png_file(const std::vector<Bytes>& chunks);

// A damaged stream and what reading it must leave in the log: a record of the code and tag
// (code 0 when the stream opens), and last the tag of the last record when it is not that one.
struct rBrokenStream {
  std::string name;
  Bytes file;
  int32_t code;
  std::string tag;
  std::string last;
};

struct PngOptions {
  bool adam7 = false;
  size_t idat_piece = size_t(1) << 20;
  std::vector<uint8_t> filters = {0};
  std::vector<Bytes> before_idat;  // chunks between IHDR and IDAT (PLTE, tRNS, ...)
  std::vector<Bytes> after_idat;   // chunks between the IDATs and IEND
};
// A whole stream: IHDR, the chunks before, IDATs, the chunks after, IEND.
Bytes png_encode(const PngPicture& picture, const PngOptions& options = {});

// Chunk types of a stream in order, with false when a CRC or the signature is wrong.
bool png_chunk_types(const Bytes& file, std::vector<std::string>& types);

// The stream decoded by the Python decoder: one line "width height" and one line per
// row of "r,g,b,a" pixels separated by blanks. Empty when python3 is missing; failed
// is set when the decoder refused the stream.
std::string python_png_pixels(const Bytes& file, bool& failed);

}  // namespace zef_test
