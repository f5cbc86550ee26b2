// The byte reader the drawing fuzz targets decode their input with. Each target builds its
// own values on it (how a mode byte picks among small numbers, raw doubles and a table), so
// that its seeds keep their meaning; what they share is how bytes become integers and doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zef_fuzz {

// Reads the input front to back; past its end every byte is 0, so a short input still runs.
class rByteReader {
public:
  rByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool More() const { return mPos < mSize; }
  uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
  // Four bytes, the first the highest.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  // Eight bytes, the first the highest, as a double's bit pattern: every NaN, infinity and
  // denormal can come.
  double RawDouble() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | Byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The entry of table that the next byte picks.
  template <class tValue, size_t N>
  tValue Pick(const tValue (&table)[N]) {
    return table[Byte() % N];
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

// Values that break arithmetic: signed zeros, the extremes, a square root of the largest,
// NaN and the infinities.
inline constexpr double cnSpecialDoubles[] = {0.0,
                                              -0.0,
                                              0.5,
                                              1e-300,
                                              1e300,
                                              -1e300,
                                              1e154,
                                              std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::denorm_min()};

}  // namespace zef_fuzz
