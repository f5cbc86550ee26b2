/*
 * Translates between numeric codes and the words stored for them, using one constant table per
 * vocabulary. The short functions near the end only pick a table and pass the call on, so the
 * matching and fallback rules live in rCodeNameTable alone. Text styles are sets of bits rather
 * than single codes, so they have their own writer and a reader that walks a parsed list. The
 * filter choice list is separate again, with display names and an order of its own. All tables are
 * constant, so calls depend on no earlier call.
 */
#include "controls/jobs/qln_commons_names.h"

#include "framework/zodizero/zef_parser_zodizero.h"

// Searches twice, first for the code itself and then for the fallback code: filter code 6 has no
// entry, so the second search finds code 0 and gives "NONE".
std::string rCodeNameTable::ToName(uint8_t code) const {
  for (const rCodeName& entry : names)
    if (entry.code == code) return std::string(entry.name);
  for (const rCodeName& entry : names)
    if (entry.code == fallback) return std::string(entry.name);
  // Reached only when the fallback code has no entry either, so a table used for writing must list
  // its fallback.
  return {};
}

// A fallback answer looks the same as a real match: "JNG" and an unknown word both give 2 for
// image formats.
uint8_t rCodeNameTable::FromName(std::string_view name) const {
  for (const rCodeName& entry : names)
    if (entry.name == name) return entry.code;
  return fallback;
}

namespace {

constexpr rCodeName cnImageFormats[] = {
    {0, "JPG"}, {1, "PNG"}, {2, "JNG"}, {3, "BMP"}, {4, "PDF"}, {5, "GIF"}, {6, "SSH"},
};
constexpr rCodeNameTable cnImageFormatTable{cnImageFormats, 2};

// The codes jump from 5 to 11, so an entry's position is not its code and the table has to be
// searched, not indexed.
constexpr rCodeName cnResampleFilters[] = {
    {0, "NONE"},      {1, "BILINEAR"}, {2, "HANNING"}, {3, "HERMITE"},  {4, "QUADRIC"},
    {5, "BICUBIC"},   {11, "HAMMING"}, {12, "KAISER"}, {13, "MITCHELL"}, {14, "GAUSSIAN"},
};
constexpr rCodeNameTable cnResampleFilterTable{cnResampleFilters, 0};

constexpr rCodeName cnPixelOrders[] = {
    {1, "DEFAULT"}, {2, "RGB"}, {3, "BGR"}, {4, "RGBA"}, {5, "BGRA"}, {6, "ARGB"}, {7, "ABGR"},
};
// Fallback 0 has no entry here, so a result of 0 can only mean that the name was not found.
constexpr rCodeNameTable cnPixelOrderTable{cnPixelOrders, 0};

constexpr rCodeName cnShadowKinds[] = {
    {0, "SHADOW_NONE"}, {1, "SHADOW_DROP"}, {2, "SHADOW_3D"}, {3, "SHADOW_ZOOM"},
};
constexpr rCodeNameTable cnShadowKindTable{cnShadowKinds, 0};

constexpr rCodeName cnTrackHandles[] = {
    {0, "TRACK_NW"}, {1, "TRACK_NE"}, {2, "TRACK_SW"}, {3, "TRACK_SE"},
    {4, "TRACK_N"},  {5, "TRACK_W"},  {6, "TRACK_E"},  {7, "TRACK_S"},
};
// Code 0 is a real direction, so a zeroed code writes "TRACK_NW" and not the fallback "TRACK_SE".
constexpr rCodeNameTable cnTrackHandleTable{cnTrackHandles, 3};

constexpr rCodeName cnAligns[] = {
    {0, "ALIGN_NONE"}, {1, "ALIGN_LEFT"},    {2, "ALIGN_RIGHT"},   {3, "ALIGN_CENTER"},
    {4, "ALIGN_TOP"},  {5, "ALIGN_BOTTOM"},  {6, "ALIGN_JUSTIFY"}, {7, "ALIGN_WIDTH"},
};
constexpr rCodeNameTable cnAlignTable{cnAligns, 0};

constexpr rCodeName cnSizeClasses[] = {
    {0, "SMALL"}, {1, "MEDIUM"}, {2, "LARGE"}, {3, "CUSTOM"},
};
constexpr rCodeNameTable cnSizeClassTable{cnSizeClasses, 3};

struct rFilterChoice {
  uint8_t code;
  std::string_view name;
  std::string_view description;
};

// The position in this list is what resample_filter_by_index counts, so moving an entry changes
// the filter an index selects. Index 4 is Hanning, whose code is 2.
constexpr rFilterChoice cnFilterChoices[] = {
    {0, "None",
     "No smoothing, just nearest neighbour method (point sampling) is used. The closest pixel center to each "
     "sample grid point is used, with no input from other surrounding pixels."},
    {1, "Bilinear (fastest)",
     "Slightly better than nearest neighbour. This method is particularly useful when an image is being "
     "enlarged, or transformed or distorted without decrease in average size."},
    {3, "Hermite", "Interpolates using Hermite spline interpolation."},
    {2, "Hanning", "Medium quality image."},
    {11, "Hamming", "Provides low pass filtering and gives the interpolated image a slightly smoother appearance."},
    {12, "Kaiser", "Least information loss and considerable reducing of aliasing."},
    {14, "Gaussian",
     "Does better job at attenuating the aliases, but at the expense of losing additional detail in the "
     "passband."},
    {4, "Quadric",
     "Performance optimized filter - results are like with B-Splines, but using quadratic function only."},
    {13, "Mitchell", "Quality compromise, but excellent for upsampling."},
    {5, "Bicubic (slowest)",
     "Works by determining a weighted average of the 4 x 4 array of surrounding pixels. The interpolated "
     "surface is smooth in all directions. Preserves fine detail better than the bilinear algorithm."},
};

}  // namespace

std::string image_format_to_name(uint8_t code) { return cnImageFormatTable.ToName(code); }
uint8_t image_format_from_name(std::string_view name) { return cnImageFormatTable.FromName(name); }
std::string resample_filter_to_name(uint8_t code) { return cnResampleFilterTable.ToName(code); }
uint8_t resample_filter_from_name(std::string_view name) { return cnResampleFilterTable.FromName(name); }
uint8_t pixel_order_from_name(std::string_view name) { return cnPixelOrderTable.FromName(name); }
std::string shadow_kind_to_name(uint8_t code) { return cnShadowKindTable.ToName(code); }
uint8_t shadow_kind_from_name(std::string_view name) { return cnShadowKindTable.FromName(name); }
std::string track_handle_to_name(uint8_t code) { return cnTrackHandleTable.ToName(code); }
uint8_t track_handle_from_name(std::string_view name) { return cnTrackHandleTable.FromName(name); }
std::string align_to_name(uint8_t code) { return cnAlignTable.ToName(code); }
uint8_t align_from_name(std::string_view name) { return cnAlignTable.FromName(name); }
std::string size_class_to_name(uint8_t code) { return cnSizeClassTable.ToName(code); }
uint8_t size_class_from_name(std::string_view name) { return cnSizeClassTable.FromName(name); }

// Only the bold and italic bits are looked at; a style with neither of them gives "none", whatever
// other bits it has.
std::string text_style_to_name(sTextStyle style) {
  const bool bold = (style & TEXT_BOLD) != 0, italic = (style & TEXT_ITALIC) != 0;
  if (!bold && !italic) return "none";
  std::string name = "[";
  if (bold) name += "TEXT_BOLD";
  if (bold && italic) name += ',';
  if (italic) name += "TEXT_ITALIC";
  name += ']';
  return name;
}

sTextStyle text_style_from_token(const rTCProperty* property) {
  sTextStyle style = 0;
  if (!property || property->value.kind != TCV_LIST || !property->value.list) return style;
  for (const rTCEntry* item = property->value.list->First(); item; item = item->next) {
    // Repeated words are harmless, since setting the same bit twice changes nothing.
    if (item->value.kind != TCV_WORD) continue;
    if (item->value.text == "TEXT_BOLD") style |= TEXT_BOLD;
    if (item->value.text == "TEXT_ITALIC") style |= TEXT_ITALIC;
  }
  return style;
}

void resample_filter_by_index(int32_t index, uint8_t& code, std::string& name, std::string& description) {
  // Indexes start at 1, so 10 reads the last entry, while 0 and 11 return before the array is
  // touched.
  if (index < 1 || index > int32_t(std::size(cnFilterChoices))) return;
  const rFilterChoice& choice = cnFilterChoices[index - 1];
  code = choice.code;
  name = choice.name;
  description = choice.description;
}
