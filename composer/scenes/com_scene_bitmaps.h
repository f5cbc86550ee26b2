// What every bitmap the composition scenes make shares: a size limit and a serial.
#pragma once

#include <cstdint>

// A bitmap sized from the composition above this many pixels counts as an allocation
// failure: nothing is drawn.
inline constexpr int64_t cnSceneBitmapPixelLimit = int64_t(16384) * 16384;

// The next value of the program's bitmap serial counter, for a bitmap a scene makes.
int32_t next_bitmap_serial();
