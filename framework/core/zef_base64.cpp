#include "framework/core/zef_base64.h"

#include <algorithm>
#include <array>

namespace {

constexpr char cnAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of each character; -1 for characters outside the alphabet.
constexpr std::array<int8_t, 256> make_values() {
  std::array<int8_t, 256> values{};
  for (auto& value : values) value = -1;
  for (int8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(cnAlphabet[i])] = i;
  return values;
}
constexpr std::array<int8_t, 256> cnValues = make_values();

}  // namespace

std::string base64_encode(const void* data, int64_t size) {
  std::string text;
  base64_encode_append(data, size, text);
  return text;
}

void base64_encode_append(const void* data, int64_t size, std::string& out, int32_t line_length) {
  if (!data || size <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Whole groups per line: a line length not a multiple of four is rounded down to one.
  const int64_t groups_per_line = line_length > 0 ? std::max<int64_t>(1, line_length / 4) : 0;
  const int64_t groups = (size + 2) / 3;
  const int64_t lines = groups_per_line ? (groups + groups_per_line - 1) / groups_per_line : 0;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(groups * 4 + lines * 2));
  char* at = out.data() + start;
  int64_t in_line = 0;
  int64_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    at[0] = cnAlphabet[group >> 18];
    at[1] = cnAlphabet[group >> 12 & 63];
    at[2] = cnAlphabet[group >> 6 & 63];
    at[3] = cnAlphabet[group & 63];
    at += 4;
    if (groups_per_line && ++in_line == groups_per_line) {
      at[0] = '\r';
      at[1] = '\n';
      at += 2;
      in_line = 0;
    }
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const uint32_t group = uint32_t(bytes[i]) << 16 | (two ? uint32_t(bytes[i + 1]) << 8 : 0);
    at[0] = cnAlphabet[group >> 18];
    at[1] = cnAlphabet[group >> 12 & 63];
    at[2] = two ? cnAlphabet[group >> 6 & 63] : '=';
    at[3] = '=';
    at += 4;
    ++in_line;
  }
  if (groups_per_line && in_line > 0) {
    at[0] = '\r';
    at[1] = '\n';
  }
}

int64_t base64_decoded_max(int64_t length) { return length > 0 ? length / 4 * 3 : 0; }

bool base64_decode(std::string_view text, void* out, int64_t capacity, int64_t& size) {
  size = 0;
  if (text.size() % 4 != 0) return false;
  if (text.empty()) return true;
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const int64_t count = int64_t(text.size() / 4 * 3) - int64_t(padding);
  if (!out || count > capacity) return false;
  auto* bytes = static_cast<unsigned char*>(out);
  int64_t written = 0;
  for (size_t i = 0; i < text.size(); i += 4) {
    // Only the last group may hold padding, and only in its last one or two places.
    const size_t pads = i + 4 == text.size() ? padding : 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int8_t value = k < 4 - pads ? cnValues[static_cast<unsigned char>(text[i + k])] : 0;
      if (value < 0) return false;
      group = group << 6 | uint32_t(value);
    }
    bytes[written++] = static_cast<unsigned char>(group >> 16);
    if (pads < 2) bytes[written++] = static_cast<unsigned char>(group >> 8);
    if (pads < 1) bytes[written++] = static_cast<unsigned char>(group);
  }
  size = written;
  return true;
}
