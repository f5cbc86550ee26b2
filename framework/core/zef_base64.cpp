#include "framework/core/zef_base64.h"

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
  if (!data || size <= 0) return text;
  const auto* bytes = static_cast<const unsigned char*>(data);
  text.reserve(static_cast<size_t>((size + 2) / 3 * 4));
  int64_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    text += cnAlphabet[group >> 18];
    text += cnAlphabet[group >> 12 & 63];
    text += cnAlphabet[group >> 6 & 63];
    text += cnAlphabet[group & 63];
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const uint32_t group = uint32_t(bytes[i]) << 16 | (two ? uint32_t(bytes[i + 1]) << 8 : 0);
    text += cnAlphabet[group >> 18];
    text += cnAlphabet[group >> 12 & 63];
    text += two ? cnAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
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
