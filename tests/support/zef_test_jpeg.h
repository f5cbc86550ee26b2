// JPEG streams made and read in the tests with the JPEG library driven directly, as a
// writer and reader independent of the framework's glue.
#pragma once

#include <cstdint>
#include <vector>

namespace zef_test {

// Samples of a picture: rows of width * components samples.
struct rPlainJpeg {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 RGB, 4 CMYK
  std::vector<uint8_t> samples;
};

// Writes the samples with the library's own memory destination, with a restart marker
// every restart_rows rows of MCUs when it is above 0; empty (and a test failure) when the
// library refuses.
std::vector<uint8_t> library_write(const rPlainJpeg& plain, int quality, bool progressive, int restart_rows = 0);
// Decodes with the library's own memory source into RGB or grey samples.
rPlainJpeg library_read(const std::vector<uint8_t>& file);

// A picture whose sample c of pixel (x, y) is sample(x, y, c).
template <class F>
rPlainJpeg plain_of(int width, int height, int components, F sample) {
  rPlainJpeg plain{width, height, components, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) plain.samples.push_back(sample(x, y, c));
    }
  }
  return plain;
}

}  // namespace zef_test
