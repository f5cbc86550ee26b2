#include "framework/core/zef_base64.h"

#include <algorithm>
#include <array>

#include "framework/core/zef_base_cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEF_BASE64_X86 1
#endif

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

// The vector code a call runs; the plain code does what it leaves.
enum class eWide : uint8_t { none, ssse3, avx2 };

eWide wide_code(eBase64Path path) {
#ifdef ZEF_BASE64_X86
  if (path == eBase64Path::plain || !cpu_has_ssse3()) return eWide::none;
  return path != eBase64Path::ssse3 && cpu_has_avx2() ? eWide::avx2 : eWide::ssse3;
#else
  (void)path;
  return eWide::none;
#endif
}

// One group of three bytes as four characters.
inline void encode_group(const unsigned char* bytes, char* at) {
  const uint32_t group = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
  at[0] = cnAlphabet[group >> 18];
  at[1] = cnAlphabet[group >> 12 & 63];
  at[2] = cnAlphabet[group >> 6 & 63];
  at[3] = cnAlphabet[group & 63];
}

#ifdef ZEF_BASE64_X86

// ---- vector code ----
//
// Both widths work on 128-bit lanes: a lane encodes 12 bytes into 16 characters, or checks
// and decodes 16 characters into 12 bytes. The AVX2 forms are the same steps on two lanes.

// Encoding: the bytes of each group to four six-bit values in byte order, then each value
// to its character by an offset chosen from its range.
__attribute__((target("ssse3"))) inline __m128i encode_lane(__m128i bytes) {
  // Each group's bytes b0 b1 b2 as the words (b0 b1) and (b1 b2), high byte first.
  const __m128i in = _mm_shuffle_epi8(bytes, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  // The first and third values moved to the low byte of their word, the second and fourth
  // to the high one.
  const __m128i first_third =
      _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
  const __m128i second_fourth =
      _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
  const __m128i values = _mm_or_si128(first_third, second_fourth);
  // The offset's row: 0 for a-z, 1..10 for the digits, 11 for "+", 12 for "/", 13 for A-Z.
  __m128i row = _mm_subs_epu8(values, _mm_set1_epi8(51));
  row = _mm_or_si128(row, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm_add_epi8(_mm_shuffle_epi8(offsets, row), values);
}

__attribute__((target("avx2"))) inline __m256i encode_lanes(__m256i bytes) {
  const __m256i in = _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1,
                                                                 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  const __m256i first_third =
      _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
  const __m256i second_fourth =
      _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
  const __m256i values = _mm256_or_si256(first_third, second_fourth);
  __m256i row = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  row = _mm256_or_si256(row, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
  const __m256i offsets = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                           '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                                           'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                           '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, row), values);
}

// One lane's four groups at group g.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline void encode_lane_at(const unsigned char* bytes,
                                                                                   int64_t g, char* at) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at + g * 4),
                   encode_lane(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + g * 3))));
}

// Encodes groups done.. of groups whole groups into at and answers how many are done; a lane
// loads 16 bytes for its 12, so no more is read than readable bytes. The last one to three
// groups go in a lane that ends with them and writes the groups before it again, alike.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline int64_t encode_lanes_from(const unsigned char* bytes,
                                                                                         int64_t groups,
                                                                                         int64_t readable, char* at,
                                                                                         int64_t done) {
  for (; done + 4 <= groups && done * 3 + 16 <= readable; done += 4) encode_lane_at(bytes, done, at);
  if (done < groups && groups >= 4 && (groups - 4) * 3 + 16 <= readable) {
    encode_lane_at(bytes, groups - 4, at);
    done = groups;
  }
  return done;
}

__attribute__((target("ssse3"))) int64_t encode_ssse3(const unsigned char* bytes, int64_t groups, int64_t readable,
                                                      char* at) {
  return encode_lanes_from(bytes, groups, readable, at, 0);
}

__attribute__((target("avx2"))) int64_t encode_avx2(const unsigned char* bytes, int64_t groups, int64_t readable,
                                                    char* at) {
  int64_t done = 0;
  for (; done + 8 <= groups && done * 3 + 28 <= readable; done += 8) {
    const unsigned char* in = bytes + done * 3;
    const __m256i lanes = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + done * 4), encode_lanes(lanes));
  }
  return encode_lanes_from(bytes, groups, readable, at, done);
}

// Decoding. A character is outside the alphabet when the masks of its low and high halves
// share a bit; its value is the character plus an offset chosen by the high half ("/"
// shares its half with "+" and takes the row before).
__attribute__((target("ssse3"))) inline __m128i lows_mask() {
  return _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
}
__attribute__((target("ssse3"))) inline __m128i highs_mask() {
  return _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
}
__attribute__((target("ssse3"))) inline __m128i value_offsets() {
  return _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Four six-bit values a group into the group's three bytes, at the start of the lane.
__attribute__((target("ssse3"))) inline __m128i pack_lane(__m128i values) {
  const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
  const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  return _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// Decodes 16 characters into 12 bytes, writing 16; false, with nothing written, when one
// is outside the alphabet.
__attribute__((target("ssse3"))) inline bool decode_lane(const char* text, unsigned char* out) {
  const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i highs = _mm_and_si128(_mm_srli_epi32(in, 4), nibble);
  const __m128i outside =
      _mm_and_si128(_mm_shuffle_epi8(lows_mask(), _mm_and_si128(in, nibble)), _mm_shuffle_epi8(highs_mask(), highs));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) return false;
  const __m128i row = _mm_add_epi8(highs, _mm_cmpeq_epi8(in, _mm_set1_epi8('/')));
  const __m128i values = _mm_add_epi8(in, _mm_shuffle_epi8(value_offsets(), row));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pack_lane(values));
  return true;
}

// Decodes 32 characters into 24 bytes, writing 32; false, with nothing written, when one is
// outside the alphabet.
__attribute__((target("avx2"))) inline bool decode_lanes(const char* text, unsigned char* out) {
  const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i highs = _mm256_and_si256(_mm256_srli_epi32(in, 4), nibble);
  const __m256i lows_masks = _mm256_setr_m128i(lows_mask(), lows_mask());
  const __m256i highs_masks = _mm256_setr_m128i(highs_mask(), highs_mask());
  const __m256i outside = _mm256_and_si256(_mm256_shuffle_epi8(lows_masks, _mm256_and_si256(in, nibble)),
                                           _mm256_shuffle_epi8(highs_masks, highs));
  if (!_mm256_testz_si256(outside, outside)) return false;
  const __m256i row = _mm256_add_epi8(highs, _mm256_cmpeq_epi8(in, _mm256_set1_epi8('/')));
  const __m256i offsets = _mm256_setr_m128i(value_offsets(), value_offsets());
  const __m256i values = _mm256_add_epi8(in, _mm256_shuffle_epi8(offsets, row));
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  const __m256i packed =
      _mm256_shuffle_epi8(groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                                   5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
  // The two lanes' twelve bytes side by side.
  const __m256i joined = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), joined);
  return true;
}

// Decodes whole groups of length characters of the alphabet into out, which has room for
// room bytes, and answers the characters done: a multiple of four, short of length at a
// character outside the alphabet or where the stores would pass room.
__attribute__((target("ssse3"))) size_t decode_ssse3(const char* text, size_t length, unsigned char* out,
                                                     int64_t room) {
  size_t done = 0;
  for (int64_t written = 0; done + 16 <= length && written + 16 <= room; done += 16, written += 12)
    if (!decode_lane(text + done, out + written)) break;
  return done;
}

__attribute__((target("avx2"))) size_t decode_avx2(const char* text, size_t length, unsigned char* out, int64_t room) {
  size_t done = 0;
  int64_t written = 0;
  for (; done + 32 <= length && written + 32 <= room; done += 32, written += 24)
    if (!decode_lanes(text + done, out + written)) return done;
  return done + decode_ssse3(text + done, length - done, out + written, room - written);
}

#endif  // ZEF_BASE64_X86

// The vector code's share of encoding: groups whole groups of bytes (with readable bytes
// from there on) into at; answers the groups done, the plain code does the rest.
int64_t encode_wide(eWide wide, const unsigned char* bytes, int64_t groups, int64_t readable, char* at) {
#ifdef ZEF_BASE64_X86
  if (wide == eWide::avx2) return encode_avx2(bytes, groups, readable, at);
  if (wide == eWide::ssse3) return encode_ssse3(bytes, groups, readable, at);
#else
  (void)bytes, (void)groups, (void)readable, (void)at;
#endif
  (void)wide;
  return 0;
}

// The vector code's share of decoding: characters done of length (see decode_ssse3).
size_t decode_wide(eWide wide, const char* text, size_t length, unsigned char* out, int64_t room) {
#ifdef ZEF_BASE64_X86
  if (wide == eWide::avx2) return decode_avx2(text, length, out, room);
  if (wide == eWide::ssse3) return decode_ssse3(text, length, out, room);
#else
  (void)text, (void)length, (void)out, (void)room;
#endif
  (void)wide;
  return 0;
}

}  // namespace

std::string base64_encode(const void* data, int64_t size) {
  std::string text;
  base64_encode_append(data, size, text);
  return text;
}

void base64_encode_append(const void* data, int64_t size, std::string& out, int32_t line_length, eBase64Path path) {
  if (!data || size <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Whole groups per line: a line length not a multiple of four is rounded down to one.
  const int64_t groups_per_line = line_length > 0 ? std::max<int64_t>(1, line_length / 4) : 0;
  const int64_t groups = (size + 2) / 3;
  const int64_t lines = groups_per_line ? (groups + groups_per_line - 1) / groups_per_line : 0;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(groups * 4 + lines * 2));
  char* at = out.data() + start;
  const eWide wide = wide_code(path);
  const int64_t whole = size / 3;
  int64_t in_line = 0;
  int64_t i = 0;
  for (int64_t g = 0; g < whole;) {
    // The whole groups up to the line's end, the vector code first.
    const int64_t run = groups_per_line ? std::min(groups_per_line - in_line, whole - g) : whole - g;
    int64_t k = encode_wide(wide, bytes + i, run, size - i, at);
    for (; k < run; ++k) encode_group(bytes + i + k * 3, at + k * 4);
    g += run;
    i += run * 3;
    at += run * 4;
    if (groups_per_line && (in_line += run) == groups_per_line) {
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

bool base64_decode(std::string_view text, void* out, int64_t capacity, int64_t& size, eBase64Path path) {
  size = 0;
  if (text.size() % 4 != 0) return false;
  if (text.empty()) return true;
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const int64_t count = int64_t(text.size() / 4 * 3) - int64_t(padding);
  if (!out || count > capacity) return false;
  auto* bytes = static_cast<unsigned char*>(out);
  // The vector code takes the groups before the last one, which may hold padding; it stops
  // at a character outside the alphabet, and the plain code below refuses it.
  const size_t wide = decode_wide(wide_code(path), text.data(), text.size() - 4, bytes, count);
  int64_t written = int64_t(wide / 4 * 3);
  for (size_t i = wide; i < text.size(); i += 4) {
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
