// Colours, palettes and the named-colour table.
//
// A colour is a 32-bit value 0xAARRGGBB. The value 0 is rgb_none, no colour: every other
// value is a colour, so transparent black cannot be expressed. Its "RGBA bytes" are the
// same colour as four bytes red, green, blue, alpha in memory (bytes 0 and 2 swapped).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/zef_base.h"
#include "framework/core/zef_base_error.h"

class cFlow;

constexpr uint32_t rgb_none = 0;

// ---- colour values ----

constexpr uint32_t color_rgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
constexpr uint32_t color_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
constexpr uint32_t color_with_alpha(uint32_t color, uint8_t a) { return (color & 0x00FFFFFFu) | uint32_t(a) << 24; }
// Swaps bytes 0 and 2: the value whose little-endian bytes are red, green, blue, alpha.
constexpr uint32_t color_to_rgba_bytes(uint32_t color) {
  return (color & 0xFF00FF00u) | (color >> 16 & 0xFFu) | (color & 0xFFu) << 16;
}
constexpr uint32_t color_from_rgba_bytes(uint32_t bytes) { return color_to_rgba_bytes(bytes); }
constexpr uint8_t color_alpha(uint32_t color) { return uint8_t(color >> 24); }
inline void color_split_rgb(uint32_t color, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(color >> 16);
  g = uint8_t(color >> 8);
  b = uint8_t(color);
}
inline void color_split_rgba(uint32_t color, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  color_split_rgb(color, r, g, b);
  a = color_alpha(color);
}
// Red, green and blue each replaced by 255 minus itself; alpha kept.
constexpr uint32_t color_invert(uint32_t color) { return color ^ 0x00FFFFFFu; }

// "[r,g,b]" and "[r,g,b,a]" in decimal without blanks; "none" for rgb_none. The second is
// the form written into mark-up documents.
std::string color_to_text_rgb(uint32_t color);
std::string color_to_text(uint32_t color);

// ---- HSL ----

struct rHLS {
  float hue;         // 0..360
  float lightness;   // 0..1
  float saturation;  // 0..1
};
struct rRGB {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Both raise 280 (errPostCondition) to the caller when a result leaves its range.
rHLS rgb_to_hsl(const rRGB& rgb);
// The hue is wrapped into 0..360, lightness and saturation limited to 0..1 first.
rRGB hsl_to_rgb(const rHLS& hls);

// ---- luminance and contrast (sRGB, as the accessibility guidelines measure them) ----

// Relative luminance of the colour's red, green and blue (alpha ignored): 0 black, 1 white.
double color_luminance(uint32_t color);
// Contrast ratio of two colours, from 1 (alike) to 21 (black on white), order-free; the
// second form takes their relative luminances.
double color_contrast(uint32_t a, uint32_t b);
double luminance_contrast(double a, double b);
// The colour moved to the relative luminance (0..1) with its hue kept: darker by scaling
// its linear light, lighter by mixing it with white; alpha kept. The result reaches at
// least the luminance asked when it is lighter and at most it when darker.
uint32_t color_at_luminance(uint32_t color, double luminance);

// ---- palettes ----

struct rPaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t reserved;  // 0
};

// A palette of entries counted from 1. Its operations answer null on failure and keep no log.
class cPalette : public cBase {
  ZEF_KIND(cPalette, cBase)

public:
  cPalette() = default;
  ~cPalette() override;
  cPalette(const cPalette&) = delete;
  cPalette& operator=(const cPalette&) = delete;

  // A new palette with a copy of the entries; the caller owns it.
  cPalette* Clone() const;
  // Replaces the entries by a copy of count entries; answers the palette's own array.
  rPaletteEntry* Open(const rPaletteEntry* entries, int32_t count);
  // Replaces the entries by count zeroed ones.
  rPaletteEntry* Allocate(int32_t count);
  // Entry 1..Count, null outside.
  rPaletteEntry* Entry(int32_t index) const;
  rPaletteEntry* Entries() const { return mEntries; }
  int32_t Count() const { return mCount; }

private:
  rPaletteEntry* mEntries = nullptr;
  int32_t mCount = 0;
};

// ---- the named-colour table ----

// One entry of a loaded family: colour 0x00RRGGBB as stored, its name inside the list's
// block, and the next entry of the family in storage order (null after the last).
struct rColorNameEntry {
  const rColorNameEntry* next;
  uint32_t color;
  const char* name;
};

struct rColorFamily;

// Search modes.
enum : uint8_t {
  CF_FIND_NAME = 1,
  CF_WALK_FAMILY = 4,
  CF_ALL_FAMILIES = 8,  // added: go on through every family
  CF_NAME_ORDER = 16,
  CF_COLOR_ORDER = 32,
};

class cColorNamesList;

// A search: the caller keeps the record, the search operations fill it. Valid only with
// the list that set it up; the names it points at live in that list.
struct rColorFind {
  uint8_t mode;
  char name[100];  // the name to find, at most 99 characters
  int32_t color_key;  // reserved, 0
  uint8_t started;
  uint8_t families_only;
  const rColorFamily* family;
  const rColorNameEntry* entry;
  int32_t position;  // 1-based position in the index being walked
  const cColorNamesList* owner;
  uint32_t color;           // found colour, alpha 255
  const char* found_name;   // found entry's name
  const char* family_name;  // current family's name, null when there is none
};

// The table loaded from its stored form (see framework/raster/data/gen_color_names.py).
class cColorNamesList : public cException {
  ZEF_KIND(cColorNamesList, cException)

public:
  cColorNamesList();
  ~cColorNamesList() override;

  bool IsOpened() const { return mBlock != nullptr; }
  // Reads, checks and links the stored table from the flow's position.
  bool Open(cFlow* flow);
  // Starts a search for the name in the family (empty: every family in turn). The names
  // "enum_by_name" and "enum_by_color" walk the family in name or colour order instead.
  bool FindFirst(rColorFind* cf, std::string_view name, std::string_view family);
  // Walks the family in storage order (empty: every family); "enum_families" walks the
  // families themselves.
  bool FindFamily(rColorFind* cf, std::string_view family);
  bool FindNext(rColorFind* cf);

  int32_t FamilyCount() const;
  const rColorFamily* Family(int32_t index) const;  // 1-based
  static int32_t FamilyEntryCount(const rColorFamily* family);

private:
  class cFamilies;

  void Free();
  void Link();
  const rColorFamily* FamilyNamed(std::string_view family) const;
  const rColorFamily* NextFamily(const rColorFamily* family) const;
  // Where a search starts: the named family, or the first one with every family in turn
  // for an empty name.
  void SelectFamily(rColorFind& cf, std::string_view family) const;
  bool Search(rColorFind& cf) const;

  uint8_t* mBlock = nullptr;  // the decompressed block
  int64_t mBlockSize = 0;
  const char* mHeader = nullptr;
  std::unique_ptr<cFamilies> mFamilies;
};

// The table the program carries, in its stored form (generated).
extern const uint8_t cnColorNamesTable[];
extern const int64_t cnColorNamesTableSize;

// The process-wide table, loaded on first need from cnColorNamesTable. A failed load
// leaves it unloaded, and the next call tries again. Thread-safe.
bool color_names_load();
void color_names_release();
bool color_find_by_name(rColorFind* cf, std::string_view name, std::string_view family);
bool color_find_family(rColorFind* cf, std::string_view family);
bool color_find_next(rColorFind* cf);
// Entries of the record's current family; -1 for null or no family.
int32_t color_family_count(const rColorFind* cf);
