// CRC-32 of the file formats (the reflected polynomial EDB88320, as in PNG and zlib) and the
// repeating-key scrambler of texts kept in the programs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The 256-entry CRC table. It is built at compile time, so every thread may use it from the
// start; the call is kept for callers that make sure of it before first use.
const std::array<uint32_t, 256>& crc32_make_table();

// Continues a CRC over length bytes of data. No inversion happens inside: the standard CRC-32
// starts at FFFFFFFF and inverts the result; pieces pass one result as the next start value.
// A length of 0 or below answers crc unchanged.
uint32_t crc32_update(uint32_t crc, const void* data, int64_t length);

// XORs the buffer in place with the key repeated (byte i with key byte i mod key length).
// Nothing happens for an empty key. The same call scrambles and unscrambles.
void xor_buffer(void* buffer, int64_t size, std::string_view key);
// out := text passed through xor_buffer with the key.
void xor_text(std::string_view text, std::string_view key, std::string& out);
