// The words settings, profiles and documents write for the choices of the programs: image
// formats, resampling filters, pixel orders, shadow kinds and handles, text styles,
// alignments and size classes, each with a writer (code to name) and a reader (name to
// code).
//
//   image_format_to_name(1)          -> "PNG"
//   image_format_from_name("jpg")    -> 2, the fallback: names compare exactly
//   resample_filter_to_name(6)       -> "NONE", the fallback
//
// A writer always answers a name: a code outside its table writes the table's fallback. A
// reader never fails: it compares the whole name exactly (case and blanks count) and
// answers the fallback code for any other text. Every table falls back to the same code
// both ways.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/render/text/zef_font.h"

struct rTCProperty;

// One vocabulary of such names: the name of each code (codes need not be contiguous) and
// the code that stands for every other code when writing and for every other text when
// reading. The tables of the settings units above are made of it too.
struct rCodeName {
  uint8_t code;
  std::string_view name;
};

struct rCodeNameTable {
  std::span<const rCodeName> names;
  uint8_t fallback;

  // The code's name; the fallback's for a code outside the table.
  std::string ToName(uint8_t code) const;
  // The code of the name, compared exactly; the fallback for any other text.
  uint8_t FromName(std::string_view name) const;
};

// Image formats a picture is saved as: 0 JPG, 1 PNG, 2 JNG, 3 BMP, 4 PDF, 5 GIF, 6 SSH;
// fallback 2.
std::string image_format_to_name(uint8_t code);
uint8_t image_format_from_name(std::string_view name);

// Resampling filters, the drawing context's filter codes: 0 NONE (no smoothing),
// 1 BILINEAR, 2 HANNING, 3 HERMITE, 4 QUADRIC, 5 BICUBIC, 11 HAMMING, 12 KAISER,
// 13 MITCHELL, 14 GAUSSIAN; fallback 0.
std::string resample_filter_to_name(uint8_t code);
uint8_t resample_filter_from_name(std::string_view name);

// The pixel-format selectors of cBitmap: 1 DEFAULT, 2 RGB, 3 BGR, 4 RGBA, 5 BGRA, 6 ARGB,
// 7 ABGR; 0 for any other name. Read only.
uint8_t pixel_order_from_name(std::string_view name);

// Shadow kinds: 0 SHADOW_NONE, 1 SHADOW_DROP, 2 SHADOW_3D (the cast shadow), 3 SHADOW_ZOOM;
// fallback 0.
std::string shadow_kind_to_name(uint8_t code);
uint8_t shadow_kind_from_name(std::string_view name);

// The eight shadow directions: 0 TRACK_NW, 1 TRACK_NE, 2 TRACK_SW, 3 TRACK_SE, 4 TRACK_N,
// 5 TRACK_W, 6 TRACK_E, 7 TRACK_S; fallback 3.
std::string track_handle_to_name(uint8_t code);
uint8_t track_handle_from_name(std::string_view name);

// Alignments (eAlign): 0 ALIGN_NONE, 1 ALIGN_LEFT, 2 ALIGN_RIGHT, 3 ALIGN_CENTER,
// 4 ALIGN_TOP, 5 ALIGN_BOTTOM, 6 ALIGN_JUSTIFY, 7 ALIGN_WIDTH; fallback 0.
std::string align_to_name(uint8_t code);
uint8_t align_from_name(std::string_view name);

// Preset sizes: 0 SMALL, 1 MEDIUM, 2 LARGE, 3 CUSTOM (a size of the user's own);
// fallback 3.
std::string size_class_to_name(uint8_t code);
uint8_t size_class_from_name(std::string_view name);

// "none" for no style, else "[TEXT_BOLD]", "[TEXT_ITALIC]" or "[TEXT_BOLD,TEXT_ITALIC]".
std::string text_style_to_name(sTextStyle style);
// The style of a list value: each word item that is exactly "TEXT_BOLD" or "TEXT_ITALIC"
// adds its bit, other items are passed over; no style for a value that is no list (such as
// "none") or a null property.
sTextStyle text_style_from_token(const rTCProperty* property);

// The entries of the filter choice lists, index 1 to 10 in list order: the filter's code,
// its name and a description for the user. Any other index leaves the three unchanged.
void resample_filter_by_index(int32_t index, uint8_t& code, std::string& name, std::string& description);
