// What the browser's tests share: raw thumbnail files made with chosen faults, library
// folders filled with files, and a browser laid out over items that need no files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "tools/browser/com_thumb_browser.h"

namespace com_test {

// A raw thumbnail: dx x dy pixels of pixel_size bytes (every byte its index), with the
// header's claims and the block open to faults.
struct rRawThumb {
  std::string geo = "BGRA";
  int64_t dx = 4, dy = 3;
  int32_t pixel_size = 4;
  int64_t dtsz_delta = 0;   // added to the dtsz written
  int64_t bfsz_delta = 0;
  int64_t blsz_delta = 0;
  uint32_t crc_delta = 0;   // added to the crc written
  int64_t pixels_delta = 0; // bytes more (or fewer) compressed than dx x dy x pixel size
  std::string padding;      // an extra key written before ">"
  int64_t cut = 0;          // bytes cut from the end of the Base64 text in the file
  std::string tail = "\r\n~{document}\r\n";
};

inline std::string raw_thumb_bytes(const rRawThumb& t) {
  const int64_t data_size = t.dx * t.dy * t.pixel_size + t.pixels_delta;
  std::string pixels(size_t(std::max<int64_t>(data_size, 0)), '\0');
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = char(i * 7);
  void* packed = nullptr;
  int64_t packed_size = 0;
  if (!zlib_compress(pixels.data(), int64_t(pixels.size()), packed, packed_size, 6)) return {};
  const std::string text = base64_encode(packed, packed_size);
  mem_free(packed);
  const uint32_t crc = crc32_update(0xFFFFFFFFu, text.data(), int64_t(text.size())) + t.crc_delta;
  std::string head = "~{bitmap@thumbnail <crc=" + std::to_string(crc) +
                     ";dtsz=" + std::to_string(t.dx * t.dy * t.pixel_size + t.dtsz_delta) +
                     ";bfsz=" + std::to_string(packed_size + t.bfsz_delta) +
                     ";blsz=" + std::to_string(int64_t(text.size()) + t.blsz_delta) + ";geo=" + t.geo +
                     ";dx=" + std::to_string(t.dx) + ";dy=" + std::to_string(t.dy) + t.padding + ">}";
  return head + text.substr(0, text.size() - size_t(t.cut)) + t.tail;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A browser of count items that have no files (captions "item001" ...), laid out at the
// size with the thumbnail size.
inline void fill_browser(cThumbBrowser& browser, int32_t count, int32_t width, int32_t height, int32_t thumb = 64) {
  browser.Items().Clear();
  for (int32_t i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/nowhere/item%03d.tool", int(i));
    browser.Items().Append(nullptr, name);
  }
  browser.SetThumbSize(thumb);
  browser.SetSize(width, height);
  browser.SetCurrent(browser.FirstItem());
}

}  // namespace com_test
