// Little-endian fields of stream forms and memory blocks, and the big-endian fields of font
// tables, read and written a byte at a time so that neither the alignment of the bytes nor
// the machine's byte order matters.
#pragma once

#include <cstdint>

inline void put_le16(uint8_t* bytes, uint32_t value) {
  bytes[0] = uint8_t(value);
  bytes[1] = uint8_t(value >> 8);
}

inline void put_le32(uint8_t* bytes, uint32_t value) {
  put_le16(bytes, value);
  put_le16(bytes + 2, value >> 16);
}

inline uint32_t get_le16(const uint8_t* bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }

inline uint32_t get_le32(const uint8_t* bytes) { return get_le16(bytes) | get_le16(bytes + 2) << 16; }

// A unit of 1, 2 or 4 bytes (any other width reads 4).
inline uint32_t get_le_unit(const uint8_t* bytes, int32_t width) {
  switch (width) {
    case 1:
      return bytes[0];
    case 2:
      return get_le16(bytes);
    default:
      return get_le32(bytes);
  }
}

// The low width bytes of value (width 0 to 4).
inline void put_le_unit(uint8_t* bytes, int32_t width, uint32_t value) {
  for (int32_t i = 0; i < width; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

inline uint32_t get_be16(const uint8_t* bytes) { return uint32_t(bytes[0]) << 8 | bytes[1]; }

inline uint32_t get_be32(const uint8_t* bytes) { return get_be16(bytes) << 16 | get_be16(bytes + 2); }
