#include "framework/core/zef_base_crc.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEF_CRC_CLMUL 1
#endif

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// Slicing tables: kTables[0] is the classic byte table; kTables[k][n] is the CRC of byte n
// followed by k zero bytes, so sixteen bytes are folded in with sixteen independent look-ups.
constexpr int kSlices = 16;
using tTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr tTables make_tables() {
  tTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    tables[0][n] = c;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (uint32_t n = 0; n < 256; ++n) {
      const uint32_t c = tables[k - 1][n];
      tables[k][n] = (c >> 8) ^ tables[0][c & 0xFF];
    }
  }
  return tables;
}

constexpr tTables kTables = make_tables();

static_assert(kTables[0][1] == 0x77073096u && kTables[0][255] == 0x2D02EF8Du);

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t crc_bytes(uint32_t crc, const uint8_t* p, size_t length) {
  const auto& t = kTables[0];
  while (length--) crc = t[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t crc_sliced(uint32_t crc, const uint8_t* p, size_t length) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto& t = kTables;
    while (length >= 16) {
      const uint32_t a = load32(p) ^ crc;
      const uint32_t b = load32(p + 4);
      const uint32_t c = load32(p + 8);
      const uint32_t d = load32(p + 12);
      crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
            t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
            t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
            t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
      p += 16;
      length -= 16;
    }
  }
  return crc_bytes(crc, p, length);
}

#ifdef ZEF_CRC_CLMUL

// Folding with carry-less multiplication. A 128-bit block that lies D bits before the end of
// the data is replaced by a congruent value (modulo the polynomial) at the end: its low half
// is multiplied by x^(D+32) mod P and its high half by x^(D-32) mod P. The constants are
// bit-reflected and shifted left by one, as the reflected product of clmul needs them.
constexpr uint64_t fold_constant(int exponent) {
  uint32_t v = 0x80000000u;  // x^0, reflected
  for (int i = 0; i < exponent; ++i) v = (v & 1) ? (v >> 1) ^ kPolynomial : v >> 1;
  return uint64_t(v) << 1;
}

constexpr uint64_t kFold512Low = fold_constant(512 + 32);
constexpr uint64_t kFold512High = fold_constant(512 - 32);
constexpr uint64_t kFold128Low = fold_constant(128 + 32);
constexpr uint64_t kFold128High = fold_constant(128 - 32);

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Needs at least 64 bytes.
__attribute__((target("pclmul,sse2"))) uint32_t crc_clmul(uint32_t crc, const uint8_t* p, size_t length) {
  const __m128i k512 = _mm_set_epi64x(static_cast<int64_t>(kFold512High), static_cast<int64_t>(kFold512Low));
  const __m128i k128 = _mm_set_epi64x(static_cast<int64_t>(kFold128High), static_cast<int64_t>(kFold128Low));

  // The register enters as an XOR over the first four bytes.
  __m128i x0 = _mm_xor_si128(load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = load128(p + 16);
  __m128i x2 = load128(p + 32);
  __m128i x3 = load128(p + 48);
  p += 64;
  length -= 64;
  while (length >= 64) {
    x0 = fold(x0, k512, load128(p));
    x1 = fold(x1, k512, load128(p + 16));
    x2 = fold(x2, k512, load128(p + 32));
    x3 = fold(x3, k512, load128(p + 48));
    p += 64;
    length -= 64;
  }
  x1 = fold(x0, k128, x1);
  x2 = fold(x1, k128, x2);
  x3 = fold(x2, k128, x3);
  while (length >= 16) {
    x3 = fold(x3, k128, load128(p));
    p += 16;
    length -= 16;
  }
  // The remaining 128 bits have the CRC of everything folded so far (from a zero register);
  // the table finishes them and the tail.
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x3);
  crc = crc_sliced(0, rest, sizeof rest);
  return crc_sliced(crc, p, length);
}

// The same folding four 512-bit registers wide (sixteen 128-bit lanes, 256 bytes a step),
// where the processor multiplies carry-less in every lane of a wide register at once.
constexpr uint64_t kFold2048Low = fold_constant(2048 + 32);
constexpr uint64_t kFold2048High = fold_constant(2048 - 32);

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse2"))) inline __m512i fold_wide(__m512i x, __m512i k,
                                                                                              __m512i next) {
  const __m512i low = _mm512_clmulepi64_epi128(x, k, 0x00);
  const __m512i high = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_ternarylogic_epi64(low, high, next, 0x96);  // low ^ high ^ next
}

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse2"))) inline __m512i load512(const uint8_t* p) {
  return _mm512_loadu_si512(p);
}

// Needs at least 256 bytes.
__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse2"))) uint32_t crc_clmul_wide(uint32_t crc,
                                                                                            const uint8_t* p,
                                                                                            size_t length) {
  // Constants and lanes go in and out without _mm512_broadcast_i32x4 and
  // _mm512_extracti32x4_epi32: GCC 12 warns that their deliberately undefined start values are
  // used uninitialised (its bug 105593), an error in our -Werror builds.
  const int64_t high2048 = static_cast<int64_t>(kFold2048High), low2048 = static_cast<int64_t>(kFold2048Low);
  const __m512i k2048 = _mm512_set_epi64(high2048, low2048, high2048, low2048, high2048, low2048, high2048, low2048);
  const int64_t high512 = static_cast<int64_t>(kFold512High), low512 = static_cast<int64_t>(kFold512Low);
  const __m512i k512 = _mm512_set_epi64(high512, low512, high512, low512, high512, low512, high512, low512);
  const __m128i k128 = _mm_set_epi64x(static_cast<int64_t>(kFold128High), static_cast<int64_t>(kFold128Low));

  __m512i x0 = _mm512_xor_si512(load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i x1 = load512(p + 64);
  __m512i x2 = load512(p + 128);
  __m512i x3 = load512(p + 192);
  p += 256;
  length -= 256;
  while (length >= 256) {
    x0 = fold_wide(x0, k2048, load512(p));
    x1 = fold_wide(x1, k2048, load512(p + 64));
    x2 = fold_wide(x2, k2048, load512(p + 128));
    x3 = fold_wide(x3, k2048, load512(p + 192));
    p += 256;
    length -= 256;
  }
  // Four registers to one, each lane moved 512 bits on to its namesake in the next.
  x1 = fold_wide(x0, k512, x1);
  x2 = fold_wide(x1, k512, x2);
  x3 = fold_wide(x2, k512, x3);
  while (length >= 64) {
    x3 = fold_wide(x3, k512, load512(p));
    p += 64;
    length -= 64;
  }
  // The register's four lanes to one, then the 16-byte blocks left.
  alignas(64) uint8_t lanes[64];
  _mm512_store_si512(lanes, x3);
  __m128i x = load128(lanes);
  x = fold(x, k128, load128(lanes + 16));
  x = fold(x, k128, load128(lanes + 32));
  x = fold(x, k128, load128(lanes + 48));
  while (length >= 16) {
    x = fold(x, k128, load128(p));
    p += 16;
    length -= 16;
  }
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  crc = crc_sliced(0, rest, sizeof rest);
  return crc_sliced(crc, p, length);
}

bool has_clmul_wide() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul");
  }();
  return supported;
}

bool has_clmul() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  }();
  return supported;
}

#endif  // ZEF_CRC_CLMUL

}  // namespace

const std::array<uint32_t, 256>& crc32_make_table() { return kTables[0]; }

uint32_t crc32_update(uint32_t crc, const void* data, int64_t length) {
  if (length <= 0 || !data) return crc;
  const auto* p = static_cast<const uint8_t*>(data);
  const auto size = static_cast<size_t>(length);
#ifdef ZEF_CRC_CLMUL
  // Below a few blocks the table is as quick and needs no set-up.
  if (size >= 256 && has_clmul_wide()) return crc_clmul_wide(crc, p, size);
  if (size >= 128 && has_clmul()) return crc_clmul(crc, p, size);
#endif
  return crc_sliced(crc, p, size);
}

void xor_buffer(void* buffer, int64_t size, std::string_view key) {
  if (key.empty() || size <= 0 || !buffer) return;
  auto* p = static_cast<uint8_t*>(buffer);
  const size_t key_length = key.size();
  size_t k = 0;
  for (int64_t i = 0; i < size; ++i) {
    p[i] ^= static_cast<uint8_t>(key[k]);
    if (++k == key_length) k = 0;
  }
}

void xor_text(std::string_view text, std::string_view key, std::string& out) {
  out.assign(text.data(), text.size());
  xor_buffer(out.data(), static_cast<int64_t>(out.size()), key);
}
