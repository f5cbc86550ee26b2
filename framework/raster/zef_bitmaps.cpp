/*
 * Holds pictures in memory as rows of pixels and does the work on them: making, filling, copying,
 * resizing, converting and counting colours. A format code picks a catalogue row, from which come
 * the stride and buffer size; six of the formats also have an order table that tells where red,
 * green, blue and alpha lie in a pixel. Pixel work goes through that table, so one loop serves all
 * six formats. A bitmap gets its format before its buffer. Operations that change size or format
 * build a second bitmap and move its buffer over.
 */
#include "framework/raster/zef_bitmaps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_colors.h"

// ---- the pixel-format catalogue ----

namespace {

// One format in small numbers. A unit is a group of pixels that fills whole bytes: px12RGB takes
// 12 bits a pixel, so two pixels share a unit of 3 bytes. A row_align of 0 means that rows follow
// each other without padding.
struct rCatalogueRow {
  uint8_t code;
  const char* name;
  uint8_t channels, channel_bits, pixel_bits, pad_bits, extra_bits, bytes_per_unit, pixels_per_unit, row_align;
};

// code, name, channels, channel bits, pixel bits, pad bits, extra bits, bytes per unit,
// pixels per unit, row alignment.
constexpr rCatalogueRow cnCatalogue[] = {
    {1, "px1BW", 1, 1, 1, 0, 0, 1, 8, 0},
    {2, "px1T", 1, 1, 1, 0, 0, 1, 8, 0},
    {3, "px1LUT", 1, 1, 1, 0, 0, 1, 8, 0},
    {4, "px2LUT", 1, 2, 2, 0, 0, 1, 4, 0},
    {5, "px3RGB", 3, 1, 3, 0, 0, 3, 8, 4},
    {6, "px3BGR", 3, 1, 3, 0, 0, 3, 8, 4},
    {7, "px4RGBI", 4, 1, 4, 0, 0, 1, 2, 0},
    {8, "px4BGRI", 4, 1, 4, 0, 0, 1, 2, 0},
    {9, "px4IRGB", 4, 1, 4, 0, 0, 1, 2, 0},
    {10, "px4IBGR", 4, 1, 4, 0, 0, 1, 2, 0},
    {11, "px4LUT", 1, 4, 4, 0, 0, 1, 2, 0},
    {12, "px6RGB", 3, 2, 6, 0, 0, 3, 4, 4},
    {13, "px6BGR", 3, 2, 6, 0, 0, 3, 4, 4},
    {14, "px8GRAY", 1, 8, 8, 0, 0, 1, 1, 0},
    {15, "px8A", 1, 8, 8, 0, 0, 1, 1, 0},
    {16, "px8T", 1, 8, 8, 0, 0, 1, 1, 0},
    {17, "px8YUV_4_0_0", 1, 8, 8, 0, 0, 1, 1, 0},
    {18, "px8LUT", 1, 8, 8, 0, 0, 1, 1, 0},
    {19, "px9RGB", 3, 3, 9, 0, 0, 9, 8, 4},
    {20, "px9BGR", 3, 3, 9, 0, 0, 9, 8, 4},
    {21, "px12RGB", 3, 4, 12, 0, 0, 3, 2, 4},
    {22, "px12BGR", 3, 4, 12, 0, 0, 3, 2, 4},
    {23, "px12YUV_4_2_0", 3, 8, 12, 0, 4, 6, 4, 4},
    {24, "px16GRAY", 1, 16, 16, 0, 0, 2, 1, 0},
    {25, "px16GRAY_Fix16", 1, 16, 16, 0, 0, 2, 1, 0},
    {26, "px16GRAY_Half", 1, 16, 16, 0, 0, 2, 1, 0},
    {27, "px16A", 1, 16, 16, 0, 0, 2, 1, 0},
    {28, "px16A_Fix16", 1, 16, 16, 0, 0, 2, 1, 0},
    {29, "px16A_Half", 1, 16, 16, 0, 0, 2, 1, 0},
    {30, "px16GRAYA", 2, 8, 16, 0, 0, 2, 1, 0},
    {31, "px16AGRAY", 2, 8, 16, 0, 0, 2, 1, 0},
    {32, "px16GRAYT", 2, 8, 16, 0, 0, 2, 1, 0},
    {33, "px16TGRAY", 2, 8, 16, 0, 0, 2, 1, 0},
    {34, "px16RGB_5_5_5", 3, 5, 15, 1, 0, 2, 1, 0},
    {35, "px16BGR_5_5_5", 3, 5, 15, 1, 0, 2, 1, 0},
    {36, "px16RGB_5_6_5", 3, 5, 16, 0, 0, 2, 1, 0},
    {37, "px16BGR_5_6_5", 3, 5, 16, 0, 0, 2, 1, 0},
    {38, "px16YUV_4_2_2", 3, 8, 16, 0, 8, 4, 2, 0},
    {39, "px16RGBA_4_4_4_4", 4, 4, 16, 0, 0, 2, 1, 0},
    {40, "px16BGRA_4_4_4_4", 4, 4, 16, 0, 0, 2, 1, 0},
    {41, "px16ARGB_4_4_4_4", 4, 4, 16, 0, 0, 2, 1, 0},
    {42, "px16ABGR_4_4_4_4", 4, 4, 16, 0, 0, 2, 1, 0},
    {43, "px16RGBT_4_4_4_1", 4, 4, 13, 3, 0, 2, 1, 0},
    {44, "px16BGRT_4_4_4_1", 4, 4, 13, 3, 0, 2, 1, 0},
    {45, "px16TRGB_1_4_4_4", 4, 4, 13, 3, 0, 2, 1, 0},
    {46, "px16TBGR_1_4_4_4", 4, 4, 13, 3, 0, 2, 1, 0},
    {47, "px16RGBT_5_5_5_1", 4, 5, 16, 0, 0, 2, 1, 0},
    {48, "px16BGRT_5_5_5_1", 4, 5, 16, 0, 0, 2, 1, 0},
    {49, "px16TRGB_1_5_5_5", 4, 5, 16, 0, 0, 2, 1, 0},
    {50, "px16TBGR_1_5_5_5", 4, 5, 16, 0, 0, 2, 1, 0},
    {51, "px18RGB", 3, 6, 18, 0, 0, 9, 4, 4},
    {52, "px18BGR", 3, 6, 18, 0, 0, 9, 4, 4},
    {53, "px24RGB", 3, 8, 24, 0, 0, 3, 1, 4},
    {54, "px24BGR", 3, 8, 24, 0, 0, 3, 1, 4},
    {55, "px24YUV_4_4_4", 3, 8, 24, 0, 0, 3, 1, 4},
    {56, "px32GRAY", 1, 32, 32, 0, 0, 4, 1, 0},
    {57, "px32GRAY_Fix32", 1, 32, 32, 0, 0, 4, 1, 0},
    {58, "px32GRAY_Float", 1, 32, 32, 0, 0, 4, 1, 0},
    {59, "px32A", 1, 32, 32, 0, 0, 4, 1, 0},
    {60, "px32A_Fix32", 1, 32, 32, 0, 0, 4, 1, 0},
    {61, "px32A_Float", 1, 32, 32, 0, 0, 4, 1, 0},
    {62, "px32RGBW", 3, 8, 24, 8, 0, 4, 1, 0},
    {63, "px32BGRW", 3, 8, 24, 8, 0, 4, 1, 0},
    {64, "px32RGB_10_10_10", 3, 10, 30, 2, 0, 4, 1, 0},
    {65, "px32BGR_10_10_10", 3, 10, 30, 2, 0, 4, 1, 0},
    {66, "px32RGBE_Half", 3, 8, 24, 0, 8, 4, 1, 0},
    {67, "px32BGRE_Half", 3, 8, 24, 0, 8, 4, 1, 0},
    {68, "px32ERGB_Half", 3, 8, 24, 0, 8, 4, 1, 0},
    {69, "px32EBGR_Half", 3, 8, 24, 0, 8, 4, 1, 0},
    {70, "px32RGBA_10_10_10_2", 4, 10, 32, 0, 0, 4, 1, 0},
    {71, "px32BGRA_10_10_10_2", 4, 10, 32, 0, 0, 4, 1, 0},
    {72, "px32ARGB_2_10_10_10", 4, 10, 32, 0, 0, 4, 1, 0},
    {73, "px32ABGR_2_10_10_10", 4, 10, 32, 0, 0, 4, 1, 0},
    {74, "px32RGBT_10_10_10_1", 4, 10, 31, 1, 0, 4, 1, 0},
    {75, "px32BGRT_10_10_10_1", 4, 10, 31, 1, 0, 4, 1, 0},
    {76, "px32TRGB_1_10_10_10", 4, 10, 31, 1, 0, 4, 1, 0},
    {77, "px32TBGR_1_10_10_10", 4, 10, 31, 1, 0, 4, 1, 0},
    {78, "px32RGBA", 4, 8, 32, 0, 0, 4, 1, 0},
    {79, "px32BGRA", 4, 8, 32, 0, 0, 4, 1, 0},
    {80, "px32ARGB", 4, 8, 32, 0, 0, 4, 1, 0},
    {81, "px32ABGR", 4, 8, 32, 0, 0, 4, 1, 0},
    {82, "px32RGBT", 4, 8, 32, 0, 0, 4, 1, 0},
    {83, "px32BGRT", 4, 8, 32, 0, 0, 4, 1, 0},
    {84, "px32TRGB", 4, 8, 32, 0, 0, 4, 1, 0},
    {85, "px32TBGR", 4, 8, 32, 0, 0, 4, 1, 0},
    {86, "px32CMYK", 4, 8, 32, 0, 0, 4, 1, 0},
    {87, "px32AYUV_4_4_4", 4, 8, 32, 0, 0, 4, 1, 0},
    {88, "px32YUVA_4_4_4", 4, 8, 32, 0, 0, 4, 1, 0},
    {89, "px36RGB", 3, 12, 36, 4, 0, 5, 1, 4},
    {90, "px36BGR", 3, 12, 36, 4, 0, 5, 1, 4},
    {91, "px40CMYKA", 5, 8, 40, 0, 0, 5, 1, 0},
    {92, "px40ACMYK", 5, 8, 40, 0, 0, 5, 1, 0},
    {93, "px40CMYKT", 5, 8, 40, 0, 0, 5, 1, 0},
    {94, "px40TCMYK", 5, 8, 40, 0, 0, 5, 1, 0},
    {95, "px48RGB", 3, 16, 48, 0, 0, 6, 1, 4},
    {96, "px48BGR", 3, 16, 48, 0, 0, 6, 1, 4},
    {97, "px48RGB_Fix16", 3, 16, 48, 0, 0, 6, 1, 4},
    {98, "px48BGR_Fix16", 3, 16, 48, 0, 0, 6, 1, 4},
    {99, "px48RGB_Half", 3, 16, 48, 0, 0, 6, 1, 4},
    {100, "px48BGR_Half", 3, 16, 48, 0, 0, 6, 1, 4},
    {101, "px48RGBA", 4, 12, 48, 0, 0, 6, 1, 0},
    {102, "px48BGRA", 4, 12, 48, 0, 0, 6, 1, 0},
    {103, "px48ARGB", 4, 12, 48, 0, 0, 6, 1, 0},
    {104, "px48ABGR", 4, 12, 48, 0, 0, 6, 1, 0},
    {105, "px48RGBT", 4, 12, 48, 0, 0, 6, 1, 0},
    {106, "px48BGRT", 4, 12, 48, 0, 0, 6, 1, 0},
    {107, "px48TRGB", 4, 12, 48, 0, 0, 6, 1, 0},
    {108, "px48TBGR", 4, 12, 48, 0, 0, 6, 1, 0},
    {109, "px64RGBA", 4, 16, 64, 0, 0, 8, 1, 0},
    {110, "px64BGRA", 4, 16, 64, 0, 0, 8, 1, 0},
    {111, "px64ARGB", 4, 16, 64, 0, 0, 8, 1, 0},
    {112, "px64ABGR", 4, 16, 64, 0, 0, 8, 1, 0},
    {113, "px64RGBT", 4, 16, 64, 0, 0, 8, 1, 0},
    {114, "px64BGRT", 4, 16, 64, 0, 0, 8, 1, 0},
    {115, "px64TRGB", 4, 16, 64, 0, 0, 8, 1, 0},
    {116, "px64TBGR", 4, 16, 64, 0, 0, 8, 1, 0},
    {117, "px64RGBA_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {118, "px64BGRA_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {119, "px64ARGB_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {120, "px64ABGR_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {121, "px64RGBT_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {122, "px64BGRT_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {123, "px64TRGB_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {124, "px64TBGR_Fix16", 4, 16, 64, 0, 0, 8, 1, 0},
    {125, "px64RGBA_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {126, "px64BGRA_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {127, "px64ARGB_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {128, "px64ABGR_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {129, "px64RGBT_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {130, "px64BGRT_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {131, "px64TRGB_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {132, "px64TBGR_Half", 4, 16, 64, 0, 0, 8, 1, 0},
    {133, "px64CMYK", 4, 16, 64, 0, 0, 8, 1, 0},
    {134, "px80CMYKA", 5, 16, 80, 0, 0, 10, 1, 0},
    {135, "px80ACMYK", 5, 16, 80, 0, 0, 10, 1, 0},
    {136, "px80CMYKT", 5, 16, 80, 0, 0, 10, 1, 0},
    {137, "px80TCMYK", 5, 16, 80, 0, 0, 10, 1, 0},
    {138, "px96RGB", 3, 32, 96, 0, 0, 12, 1, 0},
    {139, "px96BGR", 3, 32, 96, 0, 0, 12, 1, 0},
    {140, "px96RGB_Fix32", 3, 32, 96, 0, 0, 12, 1, 0},
    {141, "px96BGR_Fix32", 3, 32, 96, 0, 0, 12, 1, 0},
    {142, "px96RGB_Float", 3, 32, 96, 0, 0, 12, 1, 0},
    {143, "px96BGR_Float", 3, 32, 96, 0, 0, 12, 1, 0},
    {144, "px96PixelHLS", 3, 32, 96, 0, 0, 12, 1, 0},
    {145, "px96PixelHSV", 3, 32, 96, 0, 0, 12, 1, 0},
    {146, "px96PixelXYZ", 3, 32, 96, 0, 0, 12, 1, 0},
    {147, "px96PixelLab", 3, 32, 96, 0, 0, 12, 1, 0},
    {148, "px96PixelYUV", 3, 32, 96, 0, 0, 12, 1, 0},
    {149, "px96PixelYCbCr", 3, 32, 96, 0, 0, 12, 1, 0},
    {150, "px96PixelHLSA", 4, 24, 96, 0, 0, 12, 1, 0},
    {151, "px96PixelHSVA", 4, 24, 96, 0, 0, 12, 1, 0},
    {152, "px96PixelXYZA", 4, 24, 96, 0, 0, 12, 1, 0},
    {153, "px96PixelLabA", 4, 24, 96, 0, 0, 12, 1, 0},
    {154, "px96PixelYUVA", 4, 24, 96, 0, 0, 12, 1, 0},
    {155, "px96PixelYCbCrA", 4, 24, 96, 0, 0, 12, 1, 0},
    {156, "px128RGBW", 3, 32, 96, 32, 0, 16, 1, 0},
    {157, "px128BGRW", 3, 32, 96, 32, 0, 16, 1, 0},
    {158, "px128RGBW_Fix32", 3, 32, 96, 32, 0, 16, 1, 0},
    {159, "px128BGRW_Fix32", 3, 32, 96, 32, 0, 16, 1, 0},
    {160, "px128RGBW_Float", 3, 32, 96, 32, 0, 16, 1, 0},
    {161, "px128BGRW_Float", 3, 32, 96, 32, 0, 16, 1, 0},
    {162, "px128RGBA", 4, 32, 128, 0, 0, 16, 1, 0},
    {163, "px128BGRA", 4, 32, 128, 0, 0, 16, 1, 0},
    {164, "px128ARGB", 4, 32, 128, 0, 0, 16, 1, 0},
    {165, "px128ABGR", 4, 32, 128, 0, 0, 16, 1, 0},
    {166, "px128RGBT", 4, 32, 128, 0, 0, 16, 1, 0},
    {167, "px128BGRT", 4, 32, 128, 0, 0, 16, 1, 0},
    {168, "px128TRGB", 4, 32, 128, 0, 0, 16, 1, 0},
    {169, "px128TBGR", 4, 32, 128, 0, 0, 16, 1, 0},
    {170, "px128RGBA_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {171, "px128BGRA_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {172, "px128ARGB_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {173, "px128ABGR_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {174, "px128RGBT_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {175, "px128BGRT_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {176, "px128TRGB_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {177, "px128TBGR_Fix32", 4, 32, 128, 0, 0, 16, 1, 0},
    {178, "px128RGBA_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {179, "px128BGRA_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {180, "px128ARGB_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {181, "px128ABGR_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {182, "px128RGBT_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {183, "px128BGRT_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {184, "px128TRGB_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {185, "px128TBGR_Float", 4, 32, 128, 0, 0, 16, 1, 0},
    {186, "px128PixelCMYK", 4, 32, 128, 0, 0, 16, 1, 0},
    {187, "px136PixelCMYKA", 5, 32, 136, 0, 0, 17, 1, 0},
};
// pixel_geometry_fill finds a row at index code - 1, so the rows must stay in code order without
// gaps. This line checks their count only, not their order.
static_assert(std::size(cnCatalogue) == 187);

// Byte offsets of red, green, blue and alpha in the formats a bitmap is made in.
constexpr uint8_t cnOrder24RGB[4] = {0, 1, 2, 0};
// Entry k is the byte offset of channel k, so red lies in byte 2 here. The fourth entry of the two
// 24-bit orders is a filler that points at a colour byte: code must know that a format is 32-bit
// before it uses order[3].
constexpr uint8_t cnOrder24BGR[4] = {2, 1, 0, 0};
constexpr uint8_t cnOrder32RGBA[4] = {0, 1, 2, 3};
constexpr uint8_t cnOrder32BGRA[4] = {2, 1, 0, 3};
constexpr uint8_t cnOrder32ARGB[4] = {1, 2, 3, 0};
constexpr uint8_t cnOrder32ABGR[4] = {3, 2, 1, 0};

}  // namespace

// A null answer marks a format that can be described and measured but not worked on pixel by
// pixel; CheckOpened turns such bitmaps away. The tables are constants, so the pointer stays good
// for the whole run and bitmaps may share it.
const uint8_t* pixel_format_order(uint8_t code) {
  switch (code) {
    case px24RGB: return cnOrder24RGB;
    case px24BGR: return cnOrder24BGR;
    case px32RGBA: return cnOrder32RGBA;
    case px32BGRA: return cnOrder32BGRA;
    case px32ARGB: return cnOrder32ARGB;
    case px32ABGR: return cnOrder32ABGR;
    default: return nullptr;
  }
}

namespace {

const uint8_t* order_for(uint8_t code) { return pixel_format_order(code); }

// A selector outside this list gives code 0, "no format". Make counts on that: it constructs with
// bmf_none and then sets the exact code itself.
uint8_t selector_code(int32_t selector) {
  switch (selector) {
    case bmf_default: return platform_pixel_format();
    case bmf_24RGB: return px24RGB;
    case bmf_24BGR: return px24BGR;
    case bmf_32RGBA: return px32RGBA;
    case bmf_32BGRA: return px32BGRA;
    case bmf_32ARGB: return px32ARGB;
    case bmf_32ABGR: return px32ABGR;
    default: return 0;
  }
}

// Works because the four formats have adjacent codes, 78 to 81 in the catalogue. The other
// four-byte formats, such as px32RGBT or px32CMYK, fall outside and count as not 32-bit here.
bool is_32bit(uint8_t code) { return code >= px32RGBA && code <= px32ABGR; }

// Both opened, with an order, in the same format.
bool same_format_pair(const cBitmap* source, const cBitmap* destination) {
  // Equal formats also mean equal orders and pixel sizes, so the fillers below can move whole
  // pixels as bytes without looking at the channels.
  return source && destination && source->Order() && destination->Order() &&
         source->PixelGeometry()->pixel_format == destination->PixelGeometry()->pixel_format;
}

// The blend of one channel: d = s + ((256 - opacity) * (d - s)) shr 8, kept to 8 bits.
// Pixel buffers from this size on ask for huge pages (a full HD picture's, one whole huge
// page at least: the part of a block outside whole huge pages stays in small ones).
constexpr int64_t cnHugeBitmapBytes = int64_t(4) << 20;

// The result stays between s and d for an opacity of 0 to 255. Opacity 0 gives d back; with s =
// 200, d = 100 and opacity 128 the step is (128 * -100) >> 8 = -50, which gives 150. The shift
// rounds downwards, also for negative differences.
inline uint8_t blend(int s, int d, int opacity) { return uint8_t(s + (((256 - opacity) * (d - s)) >> 8)); }

// The alpha bytes of four pixels in the order given, as two words: four pixels are opaque
// when both words keep all of these bits.
struct rOpaqueWords {
  uint64_t words[2];
  // The order must be that of a 32-bit format. With alpha at offset 3 the bytes 3, 7, 11 and 15
  // become 0xFF; with alpha at offset 0 the bytes 0, 4, 8 and 12. The mask is built as bytes and
  // copied into the words, as the pixels are, so it fits them on either byte order.
  explicit rOpaqueWords(const uint8_t* order) {
    uint8_t alpha_bytes[16] = {};
    for (int k = 0; k < 4; ++k) alpha_bytes[4 * k + order[3]] = 0xFF;
    std::memcpy(words, alpha_bytes, 16);
  }
};

// Multiplies the colours of a row of 32-bit pixels by their alpha; answers whether every
// pixel of the row was opaque.
bool multiply_row_by_alpha(uint8_t* p, int64_t width, const uint8_t* o, const rOpaqueWords& opaque) {
  // Turns false at the first pixel with alpha below 255 and stays so; the rest of the row is still
  // multiplied.
  bool all = true;
  for (int64_t x = 0; x < width;) {
    // (255 v + 255) >> 8 is v for every v: an opaque pixel stays as it is, and four
    // opaque ones are passed at once.
    if (x + 4 <= width) {
      // memcpy loads the 16 bytes without asking for an alignment of p. The test x + 4 <= width
      // above keeps the load inside the row.
      uint64_t four[2];
      std::memcpy(four, p, 16);
      if ((four[0] & opaque.words[0]) == opaque.words[0] && (four[1] & opaque.words[1]) == opaque.words[1]) {
        x += 4, p += 16;
        continue;
      }
    }
    // Reached for the last one to three pixels of a row, or when at least one of the next four is
    // not opaque. Then a single pixel is done and the group test starts again one pixel further
    // on.
    const int a = p[o[3]];
    if (a != 255) {
      all = false;
      // Adding 255 before the shift makes alpha 255 exact. With a = 128 and a channel of 200 it is
      // (25600 + 255) >> 8 = 100. Alpha 0 clears the colours, and the alpha byte itself is not
      // changed.
      for (int c = 0; c < 3; ++c) p[o[c]] = a > 0 ? uint8_t((a * p[o[c]] + 255) >> 8) : 0;
    }
    ++x, p += 4;
  }
  return all;
}

}  // namespace

// An unknown code leaves every field but pixel_format empty. pixels_per_unit is then 0, which
// pixel_geometry_stride takes as a refusal, so callers need no check of their own.
void pixel_geometry_fill(uint8_t code, rPixelGeometry& geometry) {
  geometry = rPixelGeometry{};
  geometry.pixel_format = code;
  if (code < 1 || code > std::size(cnCatalogue)) return;
  const rCatalogueRow& row = cnCatalogue[code - 1];
  // Copies at most one byte less than the field holds, so the zero of the fresh struct ends even a
  // name that fills it.
  std::strncpy(geometry.name, row.name, sizeof geometry.name - 1);
  geometry.channels = row.channels;
  geometry.channel_bits = row.channel_bits;
  geometry.pixel_bits = row.pixel_bits;
  geometry.pad_bits = row.pad_bits;
  geometry.extra_bits = row.extra_bits;
  geometry.bytes_per_unit = row.bytes_per_unit;
  geometry.pixels_per_unit = row.pixels_per_unit;
  geometry.row_align = row.row_align;
}

// Both results are 0 when it answers false, so a caller that ignores the answer finds a size that
// AllocateBuffer refuses. A width or height of 0 is valid and gives a size of 0.
bool pixel_geometry_stride(const rPixelGeometry* geometry, int64_t width, int64_t height, int64_t& size,
                           int64_t& stride) {
  size = 0;
  stride = 0;
  if (!geometry || geometry->pixel_format == 0 || geometry->pixels_per_unit == 0 || width < 0 || height < 0) {
    return false;
  }
  // Whole numbers instead of floating point: the same rounding up, exact for any width.
  int64_t bytes = 0;
  // Multiplying before dividing keeps partly filled units exact, and the product is checked
  // because it can pass 64 bits.
  if (__builtin_mul_overflow(width, int64_t(geometry->bytes_per_unit), &bytes)) return false;
  // A unit that is only partly used still takes whole bytes: ten pixels of px1BW are 10 / 8 = 1
  // rest 2, so 2 bytes.
  int64_t row = bytes / geometry->pixels_per_unit + (bytes % geometry->pixels_per_unit != 0 ? 1 : 0);
  // Rounds up to a multiple of row_align. Five pixels of px24RGB take 15 bytes, and ((15 - 1) / 4
  // + 1) * 4 = 16.
  if (geometry->row_align > 0 && row > 0) row = ((row - 1) / geometry->row_align + 1) * geometry->row_align;
  int64_t total = 0;
  if (__builtin_mul_overflow(row, height, &total)) return false;
  stride = row;
  size = total;
  return true;
}

// The format behind bmf_default, and the one SelectFormat falls back to when it is asked to keep a
// format and none is set.
uint8_t platform_pixel_format() { return px24BGR; }

// ---- cBitmap ----

cBitmap::cBitmap(int32_t width, int32_t height, int32_t selector)
    : mWidth(std::max(width, 1)), mHeight(std::max(height, 1)) {
  // Computes format, stride and size but takes no memory; the bitmap stays closed until one of the
  // allocating methods runs. Sizes below 1 were raised to 1 above, so width - 1 and divisions by
  // the size hold later.
  SelectFormat(selector, false);
}

cBitmap::~cBitmap() {
  mem_free(mData);
  delete mPalette;
}

bool cBitmap::Is32Bit() const { return is_32bit(mPixel.pixel_format); }

// With keep the selector is ignored: the present format is selected again, which recomputes stride
// and size for the present width and height and brings back the order that Close cleared.
void cBitmap::SelectFormat(int32_t selector, bool keep) {
  // Stride, size and order describe the live buffer, so they must not move while there is one.
  if (mData) return;
  const uint8_t old = mPixel.pixel_format;
  SelectCode(keep ? (old != 0 ? old : platform_pixel_format()) : selector_code(selector));
}

// Resets everything first, so code 0 or an unknown code leaves no stride or order of the former
// format behind. Width and height must be set before, as the size is worked out from them.
void cBitmap::SelectCode(uint8_t code) {
  mPixel = rPixelGeometry{};
  mOrder = nullptr;
  mStride = 0;
  mDataSize = 0;
  if (code != 0) pixel_geometry_fill(code, mPixel);
  mOrder = order_for(code);
  // A size beyond 64 bits leaves 0, which AllocateBuffer refuses.
  pixel_geometry_stride(&mPixel, mWidth, mHeight, mDataSize, mStride);
}

// The gate of the pixel methods. It raises an error, so it has to run inside a zef_guarded body or
// a method called from one. After it, mOrder can be used without a test.
void cBitmap::CheckOpened() const {
  if (!mData) raise_error(errInvariant, "{not IsOpened}");
  if (!mOrder) raise_error(errInvariant, "{mOrder=NIL}");
}

// Needs mDataSize and mStride from SelectCode, and the caller must hold no buffer. It raises an
// error instead of answering false.
void cBitmap::AllocateBuffer() {
  if (mDataSize <= 0 || !mem_alloc(mData, mDataSize)) raise_error(errNEnoughMem, "{mem_alloc}");
  // A large picture is written whole at once: in huge pages its first writes fault once
  // every 2 MiB, not every 4 KiB (the faults were a third of adding a 4K picture, and a
  // fifth of decoding a full HD JPEG).
  if (mDataSize >= cnHugeBitmapBytes) mem_advise_huge(mData, mDataSize);
  // One counter for all bitmaps, so two buffers never share an id even when the second gets the
  // address of the first. Ids start at 1. Relaxed order is enough, as only the uniqueness of the
  // number counts.
  static std::atomic<uint64_t> last_buffer_id{0};
  mBufferId = last_buffer_id.fetch_add(1, std::memory_order_relaxed) + 1;
  // The pixels are left as they come; the row padding of the 24-bit formats is cleared so
  // that copies of whole buffers carry no stray bytes.
  const int64_t used = int64_t(mWidth) * mPixel.bytes_per_unit;
  // Five 24-bit pixels use 15 of 16 bytes, so one byte a row is cleared. In formats with several
  // pixels in a unit, used comes out larger than the stride and nothing is cleared.
  if (mStride > used) {
    for (int64_t y = 0; y < mHeight; ++y) std::memset(mData + y * mStride + used, 0, size_t(mStride - used));
  }
}

// Answers false on an open bitmap and changes nothing; Convert is the way to change the format of
// existing pixels.
bool cBitmap::SetFormat(int32_t selector) {
  if (mData) return false;
  SelectFormat(selector, false);
  return true;
}

// Takes ownership of the palette and deletes the one held before. The test for the same pointer
// keeps a palette that is set again from being deleted while in use.
void cBitmap::SetPalette(cPalette* palette) {
  if (palette == mPalette) return;
  delete mPalette;
  mPalette = palette;
}

bool cBitmap::Allocate(int32_t width, int32_t height) { return AllocatePixels(width, height, true); }

// For callers that write every pixel themselves: the content is undefined until they do, except
// for the cleared row padding.
bool cBitmap::AllocateUnfilled(int32_t width, int32_t height) { return AllocatePixels(width, height, false); }

// A width or height of 0 keeps the present one, and a negative one becomes 1. The size must be
// stored before SelectFormat, which computes the buffer size from it, and AllocateBuffer relies on
// that result.
bool cBitmap::AllocatePixels(int32_t width, int32_t height, bool clear) {
  return zef_guarded(this, false, [&] {
    if (mData) raise_error(errInvariant, "{IsOpened}");
    if (width != 0) mWidth = std::max(width, 1);
    if (height != 0) mHeight = std::max(height, 1);
    SelectFormat(bmf_default, true);
    SetPalette(nullptr);
    AllocateBuffer();
    // Opacity -255 also writes the alpha of the background colour in the 32-bit formats. ClearBody
    // counts mSerial up, so the serials are set to 0 only after it.
    if (clear) ClearBody(mBackground, -255, nullptr, 0);
    mSerial = 0;
    mSizeSerial = 0;
    return true;
  });
}

// Width, height and mPixel stay, so a later Allocate(0, 0) opens the bitmap again with the same
// size and format. RowToFloat and FloatToRow do nothing from here until then, because mOrder is
// null.
bool cBitmap::Close() {
  return zef_guarded(this, false, [&] {
    if (!mData) raise_error(errInvariant, "{not IsOpened}");
    mem_free(mData);
    SetPalette(nullptr);
    mOrder = nullptr;
    return true;
  });
}

// Moves the buffer with everything that describes it: size, stride, format, order and buffer id.
// Background, transparent colour and serials stay those of this bitmap. With keep_palette false
// the palette goes too.
void cBitmap::TakeBuffer(cBitmap& other, bool keep_palette) {
  mem_free(mData);
  if (!keep_palette) SetPalette(nullptr);
  mData = other.mData;
  // The other bitmap's destructor frees its mData, so without this line the buffer would be freed
  // under its new owner.
  other.mData = nullptr;
  mBufferId = other.mBufferId;
  mDataSize = other.mDataSize;
  mStride = other.mStride;
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mPixel = other.mPixel;
  mOrder = other.mOrder;
}

// The table order is the priority when several flags are set: with bm_crop and bm_nearest
// together, nearest wins.
cBitmap::eOperation cBitmap::FlaggedOperation(uint16_t flags) {
  static constexpr std::pair<uint16_t, eOperation> cnOrder[] = {
      {bm_nearest, eOperation::nearest}, {bm_bilinear, eOperation::bilinear}, {bm_crop, eOperation::crop},
      {bm_tile, eOperation::tile},       {bm_blank, eOperation::blank},
  };
  for (const auto& [flag, operation] : cnOrder) {
    if (flags & flag) return operation;
  }
  return eOperation::none;
}

// Turns the flags of Clone into one operation and may rewrite width and height. For a plain copy
// both end up as this bitmap's own size, which Make needs, since it copies mDataSize bytes.
cBitmap::eOperation cBitmap::Choose(uint16_t flags, int32_t& width, int32_t& height) const {
  eOperation operation = FlaggedOperation(flags);
  // bm_auto overrides the operation flags. Without it, a call that names no operation is an error.
  if (flags & bm_auto) {
    operation = width == mWidth && height == mHeight ? eOperation::copy : eOperation::bilinear;
  } else if (operation == eOperation::none) {
    raise_contract_error(errPreCondition, "{wrong_resize_operation}");
  }
  if (operation == eOperation::nearest || operation == eOperation::bilinear) {
    // Two zeros mean "as it is". Unshare uses this: Clone(0, 0, bm_auto) first becomes bilinear,
    // as 0 differs from the width, and turns into a copy here.
    if ((width == 0 && height == 0) || (width == mWidth && height == mHeight)) operation = eOperation::copy;
  }
  // Crop and tile are not checked here; for them the constructor raises a size below 1 to 1.
  if (operation == eOperation::nearest || operation == eOperation::bilinear || operation == eOperation::blank) {
    if (width < 1) raise_contract_error(errPreCondition, "{width<1}");
    if (height < 1) raise_contract_error(errPreCondition, "{height<1}");
  }
  if (operation == eOperation::copy) {
    width = mWidth;
    height = mHeight;
  }
  return operation;
}

// Builds a new bitmap in this one's format from this one's pixels, and leaves this one unchanged.
// The caller must have checked that it is opened. The unique_ptr frees the half-made result when a
// step raises an error.
std::unique_ptr<cBitmap> cBitmap::Make(eOperation operation, int32_t width, int32_t height, uint16_t flags,
                                       int32_t x, int32_t y, int32_t crop_width, int32_t crop_height) {
  auto result = std::make_unique<cBitmap>(width, height, bmf_none);
  // Set by code and not by selector, because the result must have exactly this bitmap's format
  // whatever it is.
  result->SelectCode(mPixel.pixel_format);
  result->AllocateBuffer();
  switch (operation) {
    case eOperation::copy:
      // Copies padding and all, which holds only because equal format and size give an equal
      // stride.
      std::memcpy(result->mData, mData, size_t(mDataSize));
      // The palette is cloned for a plain copy only; the results of the other operations start
      // without one.
      if (mPalette) {
        result->mPalette = mPalette->Clone();
        if (!result->mPalette) raise_error(errNEnoughMem, "{mPalette.Clone}");
      }
      break;
    case eOperation::nearest:
      if (!bitmap_resize(this, result.get())) raise_error(errSubFnCall, "{bitmap_resize}");
      break;
    case eOperation::bilinear:
      if (!bitmap_bilinear(this, result.get())) raise_error(errSubFnCall, "{bitmap_bilinear}");
      break;
    case eOperation::crop: {
      // Left wins over right, and top over bottom below, when both flags are set; neither flag
      // means centred.
      const uint16_t horizontal = (flags & bm_align_left) ? bm_align_left : (flags & bm_align_right) ? bm_align_right : 0;
      const uint16_t vertical = (flags & bm_align_top) ? bm_align_top : (flags & bm_align_bottom) ? bm_align_bottom : 0;
      if (!bitmap_crop(this, result.get(), x, y, crop_width, crop_height, horizontal, vertical,
                       (flags & bm_clear_transparent) != 0)) {
        raise_error(errSubFnCall, "{bitmap_crop}");
      }
      break;
    }
    case eOperation::tile:
      if (!bitmap_tile(this, result.get(), x, y)) raise_error(errSubFnCall, "{bitmap_tile}");
      break;
    // A blank result keeps its pixels as the allocation left them; the caller has to write them.
    case eOperation::blank:
    case eOperation::none:
      break;
  }
  result->mBackground = mBackground;
  result->mTransparentColor = mTransparentColor;
  result->mSerial = mSerial;
  result->mSizeSerial = mSizeSerial;
  return result;
}

// The caller owns the result and gives it back with delete or Release. On failure it gets null,
// and this bitmap is as before.
cBitmap* cBitmap::Clone(int32_t width, int32_t height, uint16_t flags, int32_t x, int32_t y, int32_t crop_width,
                        int32_t crop_height) {
  return zef_guarded<cBitmap*>(this, nullptr, [&]() -> cBitmap* {
    CheckOpened();
    const eOperation operation = Choose(flags, width, height);
    return Make(operation, width, height, flags, x, y, crop_width, crop_height).release();
  });
}

// Builds the new pixels in a second bitmap first, so a failure leaves this one intact. On success
// the buffer is a new one: pointers from Data or ScanLine taken earlier are no longer valid, and
// the palette is gone.
bool cBitmap::Resize(int32_t width, int32_t height, uint16_t flags, int32_t x, int32_t y, int32_t crop_width,
                     int32_t crop_height) {
  return zef_guarded(this, false, [&] {
    CheckOpened();
    if (width < 1) raise_contract_error(errPreCondition, "{width<1}");
    if (height < 1) raise_contract_error(errPreCondition, "{height<1}");
    // An equal size changes nothing, whatever operation the flags name, and does not count up
    // mSizeSerial.
    if (width == mWidth && height == mHeight) return true;
    // Without a flag, or with bm_auto, the size changes smoothly.
    eOperation operation = flags & bm_auto ? eOperation::none : FlaggedOperation(flags);
    if (operation == eOperation::none) operation = eOperation::bilinear;
    std::unique_ptr<cBitmap> resized = Make(operation, width, height, flags, x, y, crop_width, crop_height);
    TakeBuffer(*resized, false);
    if (!(flags & bm_keep_serial)) ++mSizeSerial;
    return true;
  });
}

// Copies a run of pixels onto this bitmap. Opacity 0 to 254 blends with one fixed weight, -255
// uses the alpha of a 32-bit source, and other values copy plainly. A width or height of 0 means
// the source's whole size. Pixels in the source's transparent colour are skipped.
bool cBitmap::CopyBitmap(cBitmap* from, int32_t dst_x, int32_t dst_y, int32_t opacity, uint32_t src_x,
                         uint32_t src_y, uint32_t width, uint32_t height) {
  return zef_guarded(this, false, [&] {
    CheckOpened();
    if (!from) raise_contract_error(errPreCondition, "{from=NIL}");
    if (!from->mData) raise_contract_error(errPreCondition, "{not from.IsOpened}");
    if (!from->mOrder) raise_contract_error(errPreCondition, "{from.mOrder=NIL}");
    // Signed 64-bit arithmetic throughout: a shift that passes the run's end leaves
    // nothing to copy instead of wrapping round to a huge run.
    int64_t w = width != 0 ? int64_t(width) : from->mWidth;
    int64_t h = height != 0 ? int64_t(height) : from->mHeight;
    int64_t sx = src_x, sy = src_y, dx = dst_x, dy = dst_y;
    // A negative target moves the start in the source by the part cut off: dst_x = -10 with a
    // width of 50 gives sx + 10, w = 40 and dx = 0.
    if (dx < 0) {
      sx -= dx;
      w += dx;
      dx = 0;
    }
    if (dy < 0) {
      sy -= dy;
      h += dy;
      dy = 0;
    }
    // Cuts the run at the right edge of both bitmaps. A source start beyond the edge makes w
    // negative, and the call then succeeds with nothing done.
    w = std::min({w, int64_t(mWidth) - dx, int64_t(from->mWidth) - sx});
    h = std::min({h, int64_t(mHeight) - dy, int64_t(from->mHeight) - sy});
    if (w <= 0 || h <= 0) return true;

    // A bitmap copied onto itself reads from a snapshot, so overlapping runs come out whole.
    std::unique_ptr<cBitmap> snapshot;
    const cBitmap* source = from;
    if (from == this) {
      snapshot = Make(eOperation::copy, mWidth, mHeight, 0, 0, 0, 0, 0);
      source = snapshot.get();
    }
    enum { copy, constant, per_pixel } mode = copy;
    // A source without alpha cannot be blended by pixel, so -255 falls back to a plain copy there.
    if (opacity == -255 && source->Is32Bit()) {
      mode = per_pixel;
    } else if (opacity >= 0 && opacity <= 254) {
      mode = constant;
    }
    const bool keyed = source->mTransparentColor != rgb_none;
    uint8_t kr = 0, kg = 0, kb = 0;
    color_split_rgb(source->mTransparentColor, kr, kg, kb);
    const uint8_t* so = source->mOrder;
    const uint8_t* d_o = mOrder;
    const int sb = source->mPixel.bytes_per_unit, db = mPixel.bytes_per_unit;
    const bool both32 = source->Is32Bit() && Is32Bit();

    for (int64_t row = 0; row < h; ++row) {
      const uint8_t* s = source->mData + (sy + row) * source->mStride + sx * sb;
      uint8_t* d = mData + (dy + row) * mStride + dx * db;
      // Equal formats without a transparent colour allow whole rows to be copied; in the 32-bit
      // formats that carries alpha too, as the slow path does when both sides are 32-bit.
      if (mode == copy && !keyed && source->mPixel.pixel_format == mPixel.pixel_format) {
        std::memcpy(d, s, size_t(w * db));
        continue;
      }
      for (int64_t i = 0; i < w; ++i, s += sb, d += db) {
        const uint8_t r = s[so[0]], g = s[so[1]], b = s[so[2]];
        // Compares the three colours only; the alpha of the source pixel plays no part.
        if (keyed && r == kr && g == kg && b == kb) continue;
        if (mode == copy) {
          d[d_o[0]] = r;
          d[d_o[1]] = g;
          d[d_o[2]] = b;
          // Alpha is copied only between two 32-bit bitmaps. A 24-bit source leaves the target's
          // alpha as it was, and so does blending.
          if (both32) d[d_o[3]] = s[so[3]];
        } else {
          const int weight = mode == constant ? opacity : s[so[3]];
          d[d_o[0]] = blend(r, d[d_o[0]], weight);
          d[d_o[1]] = blend(g, d[d_o[1]], weight);
          d[d_o[2]] = blend(b, d[d_o[2]], weight);
        }
      }
    }
    return true;
  });
}

// The body shared by Clear and AllocatePixels; it raises errors, so it must run under zef_guarded.
// Opacity 0 to 254 blends, -255 writes alpha as well, and other values set the colours and leave
// alpha alone.
void cBitmap::ClearBody(uint32_t clr, int32_t opacity, const rRectI* rect, uint16_t flags) {
  CheckOpened();
  int64_t x1 = 0, y1 = 0, x2 = mWidth, y2 = mHeight;
  if (rect) {
    // The corners may come in either order. x2 and y2 are exclusive, and the clipping to the
    // bitmap can leave x2 below x1, which the loops and the size computations below must bear.
    x1 = std::min(rect->x1, rect->x2);
    x2 = std::max(rect->x1, rect->x2);
    y1 = std::min(rect->y1, rect->y2);
    y2 = std::max(rect->y1, rect->y2);
    x1 = std::max<int64_t>(x1, 0);
    y1 = std::max<int64_t>(y1, 0);
    x2 = std::min<int64_t>(x2, mWidth);
    y2 = std::min<int64_t>(y2, mHeight);
  }
  const uint32_t color = clr != rgb_none ? clr : mBackground;
  uint8_t r, g, b, a;
  color_split_rgba(color, r, g, b, a);
  const uint8_t* o = mOrder;
  const int bytes = mPixel.bytes_per_unit;
  const bool blend_mode = opacity >= 0 && opacity <= 254;
  // In a 32-bit bitmap without this mode each pixel keeps its own alpha, so neither memset nor
  // copying the first row would be right; such fills go pixel by pixel.
  const bool with_alpha = opacity == -255 && Is32Bit();
  // A fill that sets every byte of a pixel is made once and copied to the other rows.
  const bool whole_pixels = !blend_mode && (with_alpha || !Is32Bit());
  // Every byte of the pixel alike (transparent, or white): each row is set, not copied.
  const bool same_bytes = whole_pixels && r == g && g == b && ((bytes == 4 && with_alpha && a == r) || bytes == 3);
  for (int64_t y = y1; y < y2; ++y) {
    uint8_t* p = mData + y * mStride + x1 * bytes;
    if (same_bytes) {
      std::memset(p, r, size_t(std::max<int64_t>(x2 - x1, 0) * bytes));
      continue;
    }
    // The first row is written by the loop below and serves as the pattern for the others. The
    // test x2 > x1 keeps an empty width from turning into a huge size_t.
    if (whole_pixels && y > y1 && x2 > x1) {
      std::memcpy(p, mData + y1 * mStride + x1 * bytes, size_t((x2 - x1) * bytes));
      continue;
    }
    for (int64_t x = x1; x < x2; ++x, p += bytes) {
      if (blend_mode) {
        p[o[0]] = blend(r, p[o[0]], opacity);
        p[o[1]] = blend(g, p[o[1]], opacity);
        p[o[2]] = blend(b, p[o[2]], opacity);
      } else {
        p[o[0]] = r;
        p[o[1]] = g;
        p[o[2]] = b;
        if (with_alpha) p[o[3]] = a;
      }
    }
  }
  // Counts up even when the clipped rectangle was empty.
  if (!(flags & bm_keep_serial)) ++mSerial;
}

bool cBitmap::Clear(uint32_t clr, int32_t opacity, const rRectI* rect, uint16_t flags) {
  return zef_guarded(this, false, [&] {
    ClearBody(clr, opacity, rect, flags);
    return true;
  });
}

// Nothing records that the colours are multiplied already, so a second call multiplies again: a
// channel of 200 at alpha 128 becomes 100, then 50.
bool cBitmap::Premultiply(uint16_t flags) {
  return zef_guarded(this, false, [&] {
    CheckOpened();
    if (!Is32Bit()) raise_error(errInvariant, "{pixel_format<>px32}");
    const rOpaqueWords opaque(mOrder);
    for (int64_t y = 0; y < mHeight; ++y) multiply_row_by_alpha(mData + y * mStride, mWidth, mOrder, opaque);
    if (!(flags & bm_keep_serial)) ++mSerial;
    return true;
  });
}

// Rewrites the pixels channel by channel into a temporary bitmap and takes over its buffer.
// Nothing happens when the format is already the wanted one; otherwise pointers into the old
// buffer are no longer valid.
void cBitmap::ConvertBody(int32_t selector) {
  CheckOpened();
  cBitmap temp(mWidth, mHeight, selector);
  if (temp.mPixel.pixel_format == mPixel.pixel_format) return;
  // Keeps the format chosen by the constructor, but turns a selector that named no format into the
  // platform format, so temp always has an order below.
  temp.SelectFormat(bmf_default, true);
  try {
    temp.AllocateBuffer();
  } catch (const exError&) {
    raise_error(errZEFCall, "{temp.Create}");
  }
  const uint8_t* so = mOrder;
  const uint8_t* d_o = temp.mOrder;
  const int sb = mPixel.bytes_per_unit, db = temp.mPixel.bytes_per_unit;
  const bool source_alpha = Is32Bit(), target_alpha = temp.Is32Bit();
  for (int64_t y = 0; y < mHeight; ++y) {
    const uint8_t* s = mData + y * mStride;
    uint8_t* d = temp.mData + y * temp.mStride;
    for (int64_t x = 0; x < mWidth; ++x, s += sb, d += db) {
      d[d_o[0]] = s[so[0]];
      d[d_o[1]] = s[so[1]];
      d[d_o[2]] = s[so[2]];
      // A source without alpha counts as opaque. In the other direction alpha is dropped.
      if (target_alpha) d[d_o[3]] = source_alpha ? s[so[3]] : 255;
    }
  }
  // The colours are the same as before, so the palette still fits and is kept.
  TakeBuffer(temp, true);
}

bool cBitmap::Convert(int32_t selector) {
  return zef_guarded(this, false, [&] {
    ConvertBody(selector);
    return true;
  });
}

// Pixels whose three channels all lie within the tolerances of the transparent colour get alpha 0
// and the others 255, so alpha values from before are overwritten. A 24-bit bitmap is converted to
// 32 bits first, keeping its red-green-blue or blue-green-red order.
bool cBitmap::ConvertTransparencyToAlpha(uint8_t tol_above, uint8_t tol_below, uint16_t flags) {
  return zef_guarded(this, false, [&] {
    CheckOpened();
    if (mTransparentColor == rgb_none) raise_error(errInvariant, "{mTransparentColor=rgb_none}");
    if (mPixel.pixel_format == px24RGB || mPixel.pixel_format == px24BGR) {
      if (!Convert(mPixel.pixel_format == px24RGB ? bmf_32RGBA : bmf_32BGRA)) raise_error(errZEFCall, "{Self.Convert}");
    } else if (!Is32Bit()) {
      raise_error(errInvariant, "{mPixel.pixel_format}");
    }
    uint8_t kr, kg, kb;
    color_split_rgb(mTransparentColor, kr, kg, kb);
    // The limits are inclusive and computed as int, so they may pass 0 or 255 without wrapping: a
    // key of 10 with tol_below 20 accepts values from -10 up.
    auto near = [&](int value, int key) { return value >= key - tol_below && value <= key + tol_above; };
    // Read after Convert, which replaces the order and the buffer.
    const uint8_t* o = mOrder;
    for (int64_t y = 0; y < mHeight; ++y) {
      uint8_t* p = mData + y * mStride;
      for (int64_t x = 0; x < mWidth; ++x, p += 4) {
        p[o[3]] = near(p[o[0]], kr) && near(p[o[1]], kg) && near(p[o[2]], kb) ? 0 : 255;
      }
    }
    if (!(flags & bm_keep_serial)) ++mSerial;
    // Alpha now carries the transparency, so the key is dropped. A second call fails for that
    // reason.
    mTransparentColor = rgb_none;
    return true;
  });
}

namespace {

// One bit for each of the 2^24 red-green-blue values.
class cColorSet {
public:
  // 2^18 words of 64 bits make the 2^24 bits, 2 MiB for each set.
  cColorSet() : mBits(size_t(1) << 18, 0) {}
  // True when the colour was not in the set yet.
  bool Add(uint32_t rgb) {
    // rgb must be below 2^24, or the index leaves the vector. The upper 18 bits choose the word
    // and the lower 6 the bit: value 65 is bit 1 of word 1.
    uint64_t& word = mBits[rgb >> 6];
    const uint64_t bit = uint64_t(1) << (rgb & 63);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

private:
  std::vector<uint64_t> mBits;
};

// Calls f(red, green, blue) for every pixel, rows top to bottom.
template <class F>
void each_rgb(const cBitmap& bitmap, F&& f) {
  // The order is used without a test, so the caller must have checked that the bitmap is opened
  // and has one.
  const uint8_t* o = bitmap.Order();
  const int bytes = bitmap.PixelGeometry()->bytes_per_unit;
  for (int64_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.Data() + y * bitmap.Stride();
    for (int64_t x = 0; x < bitmap.Width(); ++x, p += bytes) f(p[o[0]], p[o[1]], p[o[2]]);
  }
}

}  // namespace

// Counts distinct red-green-blue values, so pixels that differ in alpha alone are one colour.
// Answers -1 on failure, which BuildPalette tests for.
int32_t cBitmap::CountColors() {
  return zef_guarded(this, int32_t(-1), [&] {
    CheckOpened();
    cColorSet seen;
    int32_t count = 0;
    each_rgb(*this, [&](uint8_t r, uint8_t g, uint8_t b) {
      if (seen.Add(uint32_t(r) << 16 | uint32_t(g) << 8 | b)) ++count;
    });
    return count;
  });
}

// Walks the pixels twice: once to count, so that the palette can be taken in its exact size, and
// once to fill it. The entries stand in the order in which the colours first appear, from the top
// left. The pixels are not changed.
bool cBitmap::BuildPalette() {
  return zef_guarded(this, false, [&] {
    const int32_t count = CountColors();
    if (count < 0) raise_error(errZEFCall, "{CountColors}");
    // The old palette goes before the new one is built, so a failure after this point leaves the
    // bitmap without any.
    SetPalette(nullptr);
    if (count == 0) return true;
    auto palette = std::make_unique<cPalette>();
    rPaletteEntry* entries = palette->Allocate(count);
    if (!entries) raise_error(errNEnoughMem, "{mPalette.Create}");
    cColorSet seen;
    each_rgb(*this, [&](uint8_t r, uint8_t g, uint8_t b) {
      // Both passes visit the same pixels with the same test, so entries moves on exactly count
      // times and stays inside the palette.
      if (seen.Add(uint32_t(r) << 16 | uint32_t(g) << 8 | b)) *entries++ = rPaletteEntry{r, g, b, 0};
    });
    SetPalette(palette.release());
    return true;
  });
}

// Opens a closed bitmap with a copy of the pixels at map_data. The bitmap keeps its own format:
// rows in the same format are copied, others go through map_import into floats and from there
// through FloatToRow. map_data need only live during the call.
bool cBitmap::Map(const void* map_data, void* user_value, int32_t map_width, int32_t map_height,
                  const rPixelGeometry* map_pixel, tPixelImport map_import, rRGBAFloat* work_buffer,
                  int64_t work_buffer_size) {
  return zef_guarded(this, false, [&] {
    if (mData) raise_error(errInvariant, "{IsOpened}");
    if (!map_data) raise_contract_error(errPreCondition, "{map_data=NIL}");
    if (!map_pixel) raise_contract_error(errPreCondition, "{map_pixel=NIL}");
    if (map_width < 1) raise_contract_error(errPreCondition, "{map_width<1}");
    if (map_height < 1) raise_contract_error(errPreCondition, "{map_height<1}");
    const bool same = map_pixel->pixel_format == mPixel.pixel_format && mPixel.pixel_format != 0;
    if (!same && !map_import) raise_contract_error(errPreCondition, "{map_import=NIL}");
    const int32_t old_width = mWidth, old_height = mHeight;
    mWidth = map_width;
    mHeight = map_height;
    SelectFormat(bmf_default, true);
    try {
      AllocateBuffer();
      const auto* source = static_cast<const uint8_t*>(map_data);
      if (same) {
        // Source rows are read with this bitmap's stride, so map_data must have the same row
        // alignment and hold the padding of the last row too.
        for (int64_t y = 0; y < mHeight; ++y) std::memcpy(mData + y * mStride, source + y * mStride, size_t(mStride));
      } else {
        int64_t source_size = 0, source_stride = 0;
        pixel_geometry_stride(map_pixel, map_width, map_height, source_size, source_stride);
        const int64_t needed = int64_t(map_width) * int64_t(sizeof(rRGBAFloat));
        std::vector<rRGBAFloat> own;
        rRGBAFloat* floats = work_buffer;
        // The caller's work buffer is used only when its size is exactly one row of floats;
        // otherwise a row is allocated here.
        if (!work_buffer || work_buffer_size != needed) {
          own.resize(size_t(map_width));
          floats = own.data();
        }
        for (int64_t y = 0; y < mHeight; ++y) {
          map_import(map_width, source + y * source_stride, floats, user_value);
          FloatToRow(map_width, floats, mData + y * mStride);
        }
      }
    } catch (...) {
      // SelectFormat returns at once while mData is set, so the buffer has to go first. Only then
      // can it work out stride and size again for the old width and height, which must be back in
      // place by that time.
      mem_free(mData);
      mWidth = old_width;
      mHeight = old_height;
      SelectFormat(bmf_default, true);
      throw;
    }
    mSerial = 0;
    mSizeSerial = 0;
    return true;
  });
}

// The row must be in this bitmap's format, but need not lie in its buffer: only mOrder and mPixel
// are used. Bytes 0 to 255 become 0.0 to 1.0, and formats without alpha give 1.0. Without an order
// or on a null pointer nothing is written.
void cBitmap::RowToFloat(int32_t count, const uint8_t* row, rRGBAFloat* floats) {
  if (!mOrder || !row || !floats) return;
  const uint8_t* o = mOrder;
  const int bytes = mPixel.bytes_per_unit;
  const bool alpha = Is32Bit();
  for (int32_t i = 0; i < count; ++i, row += bytes) {
    floats[i] = {row[o[0]] / 255.0f, row[o[1]] / 255.0f, row[o[2]] / 255.0f, alpha ? row[o[3]] / 255.0f : 1.0f};
  }
}

namespace {

// Out-of-range and NaN values from an importer are held to 0..255.
uint8_t float_byte(float value) {
  // 0.5 gives 127.5, which rounds to the even 128 in the default rounding mode. For NaN both
  // comparisons below are false, so it becomes 0 and never reaches the cast, which would be
  // undefined for it.
  const float v = std::nearbyint(value * 255.0f);
  return v >= 255.0f ? 255 : v >= 0.0f ? uint8_t(v) : 0;
}

}  // namespace

// The inverse of RowToFloat, with the same conditions. Padding after the last pixel is not
// touched, and alpha is dropped in the 24-bit formats.
void cBitmap::FloatToRow(int32_t count, const rRGBAFloat* floats, uint8_t* row) {
  if (!mOrder || !row || !floats) return;
  const uint8_t* o = mOrder;
  const int bytes = mPixel.bytes_per_unit;
  const bool alpha = Is32Bit();
  for (int32_t i = 0; i < count; ++i, row += bytes) {
    row[o[0]] = float_byte(floats[i].r);
    row[o[1]] = float_byte(floats[i].g);
    row[o[2]] = float_byte(floats[i].b);
    if (alpha) row[o[3]] = float_byte(floats[i].a);
  }
}

// Answers null on failure. The pointer is good until the buffer is freed or replaced, as by Close,
// Resize or Convert. Formats without an order are allowed here, since no channel is looked up.
uint8_t* cBitmap::ScanLine(int32_t y) {
  return zef_guarded<uint8_t*>(this, nullptr, [&]() -> uint8_t* {
    if (!mData) raise_error(errInvariant, "{not IsOpened}");
    // The unsigned comparison catches negative rows as well: -1 becomes 4294967295.
    if (uint32_t(y) > uint32_t(mHeight - 1)) raise_contract_error(errPreCondition, "{y>mHeight-1}");
    return mData + int64_t(y) * mStride;
  });
}

namespace {

// The checks of the pixel operations; answers the pixel's address.
uint8_t* pixel_at(uint8_t* data, int64_t stride, int bytes, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (uint32_t(x) > uint32_t(width - 1)) raise_contract_error(errPreCondition, "{x>mWidth-1}");
  if (uint32_t(y) > uint32_t(height - 1)) raise_contract_error(errPreCondition, "{y>mHeight-1}");
  return data + int64_t(y) * stride + int64_t(x) * bytes;
}

}  // namespace

// Writes the three colours and leaves alpha alone. Like SetAlpha and CopyBitmap it does not count
// up mSerial.
void cBitmap::SetPixel(int32_t x, int32_t y, uint32_t clr) {
  zef_guarded(this, false, [&] {
    CheckOpened();
    uint8_t* p = pixel_at(mData, mStride, mPixel.bytes_per_unit, mWidth, mHeight, x, y);
    if (clr == rgb_none) raise_contract_error(errPreCondition, "{clr=rgb_none}");
    color_split_rgb(clr, p[mOrder[0]], p[mOrder[1]], p[mOrder[2]]);
    return true;
  });
}

// Leaves alpha out, which GetAlpha reads. A failure answers 0.
uint32_t cBitmap::GetPixel(int32_t x, int32_t y) {
  return zef_guarded(this, uint32_t(0), [&] {
    CheckOpened();
    const uint8_t* p = pixel_at(mData, mStride, mPixel.bytes_per_unit, mWidth, mHeight, x, y);
    return color_rgb(p[mOrder[0]], p[mOrder[1]], p[mOrder[2]]);
  });
}

// Has no effect on a 24-bit bitmap, though the coordinates are still checked.
void cBitmap::SetAlpha(int32_t x, int32_t y, uint8_t alpha) {
  zef_guarded(this, false, [&] {
    CheckOpened();
    uint8_t* p = pixel_at(mData, mStride, mPixel.bytes_per_unit, mWidth, mHeight, x, y);
    if (Is32Bit()) p[mOrder[3]] = alpha;
    return true;
  });
}

// 255, opaque, is the answer for formats without alpha and also on failure.
uint8_t cBitmap::GetAlpha(int32_t x, int32_t y) {
  return zef_guarded(this, uint8_t(255), [&] {
    CheckOpened();
    const uint8_t* p = pixel_at(mData, mStride, mPixel.bytes_per_unit, mWidth, mHeight, x, y);
    return Is32Bit() ? p[mOrder[3]] : uint8_t(255);
  });
}

cBitmap* cBitmap::Share() {
  // The count holds the holders beyond the first, so a single owner has 0. Relaxed order is
  // enough, because the caller already holds a reference and the bitmap cannot vanish meanwhile.
  mUseCount.fetch_add(1, std::memory_order_relaxed);
  return this;
}

void cBitmap::Release() {
  // The last holder finds the count at 0 and destroys the bitmap.
  if (mUseCount.fetch_sub(1, std::memory_order_acq_rel) == 0) delete this;
}

// For a holder that is about to write: the caller must go on with the returned pointer, as its
// hold on this bitmap may be gone. Null means that the copy failed and the reference is still
// held.
cBitmap* cBitmap::Unshare() {
  if (mUseCount.load(std::memory_order_acquire) == 0) return this;
  cBitmap* copy = Clone(0, 0, bm_auto, 0, 0, 0, 0);
  if (!copy) return nullptr;
  // Gives up this holder's reference; should the others have let go meanwhile, that
  // destroys the shared bitmap, which no one holds any more.
  Release();
  return copy;
}

// When it answers false, order is left as it was.
bool bitmap_has_order(const cBitmap* bitmap, uint8_t order[4]) {
  if (!bitmap || !bitmap->IsOpened() || !bitmap->Order()) return false;
  std::memcpy(order, bitmap->Order(), 4);
  return true;
}

// ---- the fillers ----

bool bitmap_resize(const cBitmap* source, cBitmap* destination) {
  if (!same_format_pair(source, destination)) return false;
  const int64_t sw = source->Width(), sh = source->Height();
  const int64_t dw = destination->Width(), dh = destination->Height();
  const int bytes = source->PixelGeometry()->bytes_per_unit;
  // Both directions have to grow, or stay equal, for the block method; if one of them shrinks, the
  // stepping below does both.
  const double fx = double(dw) / double(sw), fy = double(dh) / double(sh);
  if (fx >= 1.0 && fy >= 1.0) {
    // Enlarging: each source pixel covers a block of destination pixels; later columns
    // and rows overwrite the overlap of earlier ones.
    std::vector<uint8_t> row(size_t(dw * bytes));
    // Rounded so that a block reaches at least to the next one. From 2 to 5 columns fx is 2.5 and
    // kx is 3: the first pixel covers columns 0 to 2, the second starts at 2 and covers 2 to 4.
    const int64_t kx = int64_t(std::nearbyint(fx + 0.5)), ky = int64_t(std::nearbyint(fy + 0.5));
    for (int64_t p = 0; p < sh; ++p) {
      const uint8_t* s = source->Data() + p * source->Stride();
      for (int64_t r = 0; r < sw; ++r) {
        const int64_t at = int64_t(double(r) * fx);
        for (int64_t k = 0; k < kx && at + k < dw; ++k) std::memcpy(&row[size_t((at + k) * bytes)], s + r * bytes, bytes);
      }
      const int64_t target = int64_t(double(p) * fy);
      for (int64_t k = 0; k < ky && target + k < dh; ++k) {
        std::memcpy(destination->Data() + (target + k) * destination->Stride(), row.data(), row.size());
      }
    }
    return true;
  }
  // Shrinking (in either direction): 16.16 fixed-point steps through the source.
  const int64_t step_x = (sw << 16) / dw, step_y = (sh << 16) / dh;
  int64_t ay = 0;
  for (int64_t y = 0; y < dh; ++y, ay += step_y) {
    const uint8_t* s = source->Data() + (ay >> 16) * source->Stride();
    uint8_t* d = destination->Data() + y * destination->Stride();
    int64_t ax = 0;
    for (int64_t x = 0; x < dw; ++x, ax += step_x, d += bytes) std::memcpy(d, s + (ax >> 16) * bytes, bytes);
  }
  return true;
}

bool bitmap_bilinear(const cBitmap* source, cBitmap* destination) {
  if (!same_format_pair(source, destination)) return false;
  const int64_t sw = source->Width(), sh = source->Height();
  const int64_t dw = destination->Width(), dh = destination->Height();
  const int bytes = source->PixelGeometry()->bytes_per_unit;
  // The formats are equal, so interpolating every byte of a pixel is interpolating red,
  // green and blue through both orders, and alpha in the 32-bit formats.
  const int64_t step_x = ((sw - 1) << 15) / dw, step_y = ((sh - 1) << 15) / dh;
  int64_t ay = 0;
  for (int64_t y = 0; y < dh; ++y, ay += step_y) {
    const int64_t r0 = ay >> 15, r1 = sh > 1 ? r0 + 1 : r0;
    const int64_t fy = ay & 0x7FFF;
    const uint8_t* top = source->Data() + r0 * source->Stride();
    const uint8_t* bottom = source->Data() + r1 * source->Stride();
    uint8_t* d = destination->Data() + y * destination->Stride();
    int64_t ax = 0;
    for (int64_t x = 0; x < dw; ++x, ax += step_x, d += bytes) {
      const int64_t c0 = ax >> 15, c1 = sw > 1 ? c0 + 1 : c0;
      const int64_t fx = ax & 0x7FFF;
      // Two weights come from products and two from differences, so the four add up to exactly
      // 0x8000 whatever was lost in rounding. Even areas thus keep their value, and the sum cannot
      // pass 255. Halfway in both directions each weight is 0x2000.
      const int64_t w_tr = (fx * (0x8000 - fy)) >> 15;
      const int64_t w_tl = (0x8000 - fy) - w_tr;
      const int64_t w_br = (fx * fy) >> 15;
      const int64_t w_bl = fy - w_br;
      for (int c = 0; c < bytes; ++c) {
        d[c] = uint8_t((top[c0 * bytes + c] * w_tl + top[c1 * bytes + c] * w_tr + bottom[c0 * bytes + c] * w_bl +
                        bottom[c1 * bytes + c] * w_br) >> 15);
      }
    }
  }
  return true;
}

bool bitmap_tile(const cBitmap* source, cBitmap* destination, int32_t x, int32_t y) {
  if (!same_format_pair(source, destination)) return false;
  const int64_t sw = source->Width(), sh = source->Height();
  const int64_t dw = destination->Width(), dh = destination->Height();
  const int bytes = source->PixelGeometry()->bytes_per_unit;
  // Column and row of the source that land in the top left corner. The value is widened before
  // abs, as the smallest int32 has no positive counterpart.
  int64_t column = std::abs(int64_t(x)) % sw;
  // A negative offset counts back from the end: -3 with a width of 10 starts at column 7. The
  // second remainder turns a full width into 0, as for -10.
  if (x < 0) column = (sw - column) % sw;
  int64_t start_row = std::abs(int64_t(y)) % sh;
  if (y < 0) start_row = (sh - start_row) % sh;
  for (int64_t j = 0; j < dh; ++j) {
    const uint8_t* s = source->Data() + ((start_row + j) % sh) * source->Stride();
    uint8_t* d = destination->Data() + j * destination->Stride();
    int64_t at = column;
    for (int64_t i = 0; i < dw;) {
      // The first run goes from the start column to the tile's end, the next ones are whole tiles.
      // With width 10, start 7 and a target of 25 the runs are 3, 10, 10 and 2.
      const int64_t run = std::min(sw - at, dw - i);
      std::memcpy(d + i * bytes, s + at * bytes, size_t(run * bytes));
      i += run;
      at = 0;
    }
  }
  return true;
}

bool bitmap_crop(const cBitmap* source, cBitmap* destination, int32_t x, int32_t y, int32_t crop_width,
                 int32_t crop_height, uint16_t horizontal, uint16_t vertical, bool transparent) {
  if (!same_format_pair(source, destination)) return false;
  const int64_t sw = source->Width(), sh = source->Height();
  const int64_t dw = destination->Width(), dh = destination->Height();
  const int bytes = source->PixelGeometry()->bytes_per_unit;
  // The source rectangle and its place in the destination along one axis.
  auto place = [](int64_t start, int64_t length, int64_t source_size, int64_t target_size, int alignment,
                  int64_t& offset) {
    // A start outside the source is moved to its edge, and a length of 0 or less means all that is
    // left from there.
    start = std::clamp<int64_t>(start, 0, source_size);
    if (length <= 0) length = source_size - start;
    length = std::min(length, source_size - start);
    // Negative when the piece is larger than the target. Centring 100 columns in 40 gives -30: the
    // branch below moves the start to 30 and the length to 70, and the last limit cuts it to 40. A
    // piece of 20 gets offset 10 instead.
    offset = alignment < 0 ? 0 : alignment > 0 ? target_size - length : (target_size - length) / 2;
    if (offset < 0) {
      start -= offset;
      length = std::max<int64_t>(length + offset, 0);
      offset = 0;
    }
    length = std::min(length, target_size - offset);
    return std::pair{start, length};
  };
  int64_t dx = 0, dy = 0;
  const auto [sx, cw] = place(x, crop_width, sw, dw,
                              horizontal == bm_align_left ? -1 : horizontal == bm_align_right ? 1 : 0, dx);
  const auto [sy, ch] = place(y, crop_height, sh, dh,
                              vertical == bm_align_top ? -1 : vertical == bm_align_bottom ? 1 : 0, dy);

  uint8_t fill[4] = {};
  const uint8_t* o = destination->Order();
  uint8_t r, g, b, a;
  // Taken from the source, because Make gives the new bitmap its background only after this filler
  // has run.
  color_split_rgba(source->Background(), r, g, b, a);
  fill[o[0]] = r;
  fill[o[1]] = g;
  fill[o[2]] = b;
  if (destination->Is32Bit()) fill[o[3]] = transparent ? 0 : a;
  auto fill_run = [&](uint8_t* d, int64_t count) {
    for (int64_t i = 0; i < count; ++i, d += bytes) std::memcpy(d, fill, bytes);
  };
  for (int64_t j = 0; j < dh; ++j) {
    uint8_t* d = destination->Data() + j * destination->Stride();
    // Rows above and below the piece are all background, and so is each row when nothing of the
    // source is left in width.
    if (j < dy || j >= dy + ch || cw <= 0) {
      fill_run(d, dw);
      continue;
    }
    fill_run(d, dx);
    std::memcpy(d + dx * bytes, source->Data() + (sy + j - dy) * source->Stride() + sx * bytes, size_t(cw * bytes));
    fill_run(d + (dx + cw) * bytes, dw - dx - cw);
  }
  return true;
}

bool bitmap_frame(const cBitmap* source, cBitmap* destination, int32_t x, int32_t y, bool premultiply,
                  bool* opaque) {
  if (!same_format_pair(source, destination) || !source->Is32Bit()) return false;
  const int64_t sw = source->Width(), sh = source->Height();
  const int64_t dw = destination->Width(), dh = destination->Height();
  // The source must fit whole. This and the tests around it come before any writing, so a false
  // answer leaves the destination untouched.
  if (x < 0 || y < 0 || x + sw > dw || y + sh > dh) return false;
  if (source->Stride() < sw * 4 || destination->Stride() < dw * 4) return false;
  const uint8_t* o = destination->Order();
  const rOpaqueWords opaque_words(o);
  bool all = true;
  // Each row is written once, left to right: the frame's bytes beside the copied ones, and
  // the colours multiplied while the row is still in the cache.
  for (int64_t j = 0; j < dh; ++j) {
    uint8_t* d = destination->Data() + j * destination->Stride();
    if (j < y || j >= y + sh) {
      std::memset(d, 0, size_t(dw) * 4);
      continue;
    }
    std::memset(d, 0, size_t(x) * 4);
    uint8_t* placed = d + int64_t(x) * 4;
    std::memcpy(placed, source->Data() + (j - y) * source->Stride(), size_t(sw) * 4);
    // The multiplication has to stand first: with all in front, && would skip it for every row
    // after the first that is not opaque.
    if (premultiply) all = multiply_row_by_alpha(placed, sw, o, opaque_words) && all;
    std::memset(placed + sw * 4, 0, size_t(dw - x - sw) * 4);
  }
  // Tells of the placed pixels only, not of the transparent border. Without premultiply the alpha
  // is never looked at, so the answer is false.
  if (opaque) *opaque = premultiply && all;
  return true;
}

bool bitmap_alpha_opaque(const cBitmap* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!bitmap || !bitmap->Data()) return false;
  const uint8_t format = bitmap->PixelGeometry()->pixel_format;
  // Only these two orders have alpha in byte 3, which a little-endian load puts into the highest
  // byte of the word.
  if (format != px32RGBA && format != px32BGRA) return false;
  const int32_t w = bitmap->Width(), h = bitmap->Height();
  if (bitmap->Stride() < int64_t(w) * 4) return false;
  x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, w), y2 = std::min(y2, h);
  // An empty area, also one that is empty after clipping, does not count as opaque.
  if (x1 >= x2 || y1 >= y2) return false;
  const size_t stride = size_t(bitmap->Stride());
  for (int32_t y = y1; y < y2; ++y) {
    const uint8_t* const row = bitmap->Data() + size_t(y) * stride;
    const uint8_t *p = row + 4 * size_t(x1), *const end = row + 4 * size_t(x2);
    // The alpha is the highest byte of a pixel in both orders: the row's pixels ANDed together
    // keep it 255 only if every pixel does.
    uint32_t all = 0xFFFFFFFFu;
#if defined(__SSE2__)
    // Eight pixels a step: clang vectorised the plain loop, GCC at -O2 did not (five times the
    // instructions).
    if (end - p >= 32) {
      __m128i a = _mm_set1_epi32(-1), b = a;
      for (; end - p >= 32; p += 32) {
        a = _mm_and_si128(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        b = _mm_and_si128(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
      }
      a = _mm_and_si128(a, b);
      // Folds the four pixels into one: 0x4E swaps the two halves of the register and 0xB1 the
      // neighbours within each half, so the lowest 32 bits end up as the AND of all of them.
      a = _mm_and_si128(a, _mm_shuffle_epi32(a, 0x4E));
      a = _mm_and_si128(a, _mm_shuffle_epi32(a, 0xB1));
      all = uint32_t(_mm_cvtsi128_si32(a));
    }
#endif
    // Takes the pixels left after the eights, or the whole row when it is shorter than that or
    // SSE2 is missing.
    for (; p != end; p += 4) {
      uint32_t pixel;
      std::memcpy(&pixel, p, 4);
      all &= pixel;
    }
    // The colour bits are set to 1 so that only alpha decides. The first row that fails ends the
    // search.
    if ((all | 0x00FFFFFFu) != 0xFFFFFFFFu) return false;
  }
  return true;
}

// Multiplies the alpha of each target row by the alpha the mask has in the same row of the given
// column, so one column can serve as a vertical fade. Heights must be equal, both bitmaps 32-bit
// and opened. Colours are not multiplied.
bool alpha_mask_by_column(cBitmap* mask, cBitmap* target, int32_t column) {
  if (!mask || !target || !mask->IsOpened() || !target->IsOpened() || !mask->Is32Bit() || !target->Is32Bit())
    return false;
  if (mask->Height() != target->Height() || column < 0 || column >= mask->Width()) return false;
  const int ma = mask->Order()[3], ta = target->Order()[3];
  for (int32_t y = 0; y < target->Height(); ++y) {
    const int m = mask->ScanLine(y)[4 * int64_t(column) + ma];
    uint8_t* p = target->ScanLine(y);
    // Rounds to the nearest: alpha 200 with a mask of 128 is 100.39 and gives 100. A mask of 255
    // changes nothing and one of 0 clears the row's alpha.
    for (int32_t x = 0; x < target->Width(); ++x, p += 4) p[ta] = uint8_t(p[ta] * m / 255.0 + 0.5);
  }
  target->IncSerial();
  return true;
}
