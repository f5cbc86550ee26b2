/*
 * Converts colours to text, HSL, luminance and contrast, stores palettes, and looks up named
 * colours. The name list is read from a compressed block, checked before and after inflating, and
 * linked into families whose names and entries refer to that block, so they live only as long as
 * the list. A search keeps its state in a caller's rColorFind: one call fills it and FindNext
 * continues from it. The free functions at the end share one process-wide list, loaded on first
 * use under a mutex; records filled from it must not be used after color_names_release.
 */
#include "framework/raster/zef_colors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_zlib.h"

// ---- text forms ----

std::string color_to_text_rgb(uint32_t color) {
  // The marker is tested before splitting, or it would be printed as if it were a real colour.
  if (color == rgb_none) return "none";
  uint8_t r, g, b;
  color_split_rgb(color, r, g, b);
  return "[" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "]";
}

std::string color_to_text(uint32_t color) {
  if (color == rgb_none) return "none";
  uint8_t r, g, b, a;
  color_split_rgba(color, r, g, b, a);
  return "[" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a) + "]";
}

// ---- HSL ----

rHLS rgb_to_hsl(const rRGB& rgb) {
  // The highest channel picks the hue sector (0, 120 or 240 degrees) and the difference of the
  // other two shifts it by up to 60. For (255,128,0) the lightness is 0.5, the saturation 1 and
  // the hue 60*128/255, about 30.1. Greys keep hue and saturation 0.
  const int r = rgb.red, g = rgb.green, b = rgb.blue;
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  constexpr float cnLightnessFactor = 1.0f / 510.0f;
  rHLS hls{0.0f, float(mx + mn) * cnLightnessFactor, 0.0f};
  if (mx != mn) {
    const float d = float(mx - mn);
    // Neither divisor can be zero: the channels differ, so their sum lies strictly between 0 and
    // 510.
    hls.saturation = hls.lightness <= 0.5f ? d / float(mx + mn) : d / float(510 - mx - mn);
    if (r == mx) {
      hls.hue = 60.0f * float(g - b) / d;
    } else if (g == mx) {
      hls.hue = 60.0f * float(b - r) / d + 120.0f;
    } else {
      hls.hue = 60.0f * float(r - g) / d + 240.0f;
    }
    // Only the red sector can go negative: (255,0,128) gives about -30.1, which becomes 329.9.
    if (hls.hue < 0.0f) hls.hue += 360.0f;
  }
  if (!(hls.hue >= 0.0f && hls.hue <= 360.0f)) raise_error(errPostCondition, "{h<>0..360}");
  if (!(hls.lightness >= 0.0f && hls.lightness <= 1.0f)) raise_error(errPostCondition, "{l<>0..1}");
  if (!(hls.saturation >= 0.0f && hls.saturation <= 1.0f)) raise_error(errPostCondition, "{s<>0..1}");
  return hls;
}

namespace {

// One channel as a function of its angle in degrees, 0 to 360: it rises from m1 to m2 over the
// first 60, holds until 180, falls back by 240 and then stays at m1.
double hsl_channel(double m1, double m2, double t) {
  const double k = (m2 - m1) / 60.0;
  if (t < 60.0) return m1 + k * t;
  if (t < 180.0) return m2;
  if (t < 240.0) return m1 + k * (240.0 - t);
  return m1;
}

uint8_t hsl_byte(double value, const char* tag) {
  const double v = std::nearbyint(value * 255.0);
  // Written as a negated range so that NaN is refused too; a NaN saturation or lightness passes
  // through clamp01 unchanged and is caught here.
  if (!(v >= 0.0 && v <= 255.0)) raise_error(errPostCondition, tag);
  return uint8_t(v);
}

}  // namespace

rRGB hsl_to_rgb(const rHLS& hls) {
  double h = hls.hue;
  // One step instead of subtracting 360 in a loop: a huge hue would never come down.
  if (h > 360.0 || h < 0.0) {
    h = std::fmod(h, 360.0);
    if (h < 0.0) h += 360.0;
  }
  auto clamp01 = [](double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; };
  const double s = clamp01(hls.saturation);
  const double l = clamp01(hls.lightness);
  // m2 is the highest channel value and m1 the lowest, with the lightness midway between them. Hue
  // 60, saturation 1 and lightness 0.5 give m2 = 1 and m1 = 0, and the result is (255,255,0).
  const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  // Red is read 120 degrees ahead of the hue and blue 120 behind, each wrapped back into 0 to 360
  // as hsl_channel expects.
  double tr = h + 120.0;
  if (tr > 360.0) tr -= 360.0;
  double tb = h - 120.0;
  if (tb < 0.0) tb += 360.0;
  rRGB rgb;
  rgb.red = hsl_byte(hsl_channel(m1, m2, tr), "{r<>0..255}");
  rgb.green = hsl_byte(hsl_channel(m1, m2, h), "{r,g,b<>0..255}");
  rgb.blue = hsl_byte(hsl_channel(m1, m2, tb), "{r,g,b<>0..255}");
  return rgb;
}

// ---- luminance and contrast ----

namespace {

// The sRGB curve is a straight line near black and a power above it; bytes 0 to 10 fall on the
// line, since 10/255 is about 0.039.
double srgb_to_linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double linear_to_srgb(double linear) {
  // Clamped first, so rounding noise or an outlying value cannot give a result outside 0 to 1.
  linear = std::clamp(linear, 0.0, 1.0);
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// Takes linear light, not sRGB bytes. The weights add up to 1, so white has luminance 1.
double luminance_of_linear(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }

}  // namespace

double color_luminance(uint32_t color) {
  uint8_t r, g, b;
  color_split_rgb(color, r, g, b);
  return luminance_of_linear(srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b));
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero and limits the
// ratio to 1.05/0.05 = 21, white against black.
double luminance_contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double color_contrast(uint32_t a, uint32_t b) { return luminance_contrast(color_luminance(a), color_luminance(b)); }

// Returns the colour moved to the given luminance with its alpha kept. Black moved to 0.5 gets k =
// 0.5, each channel becomes about 187.5 and is rounded up to 188.
uint32_t color_at_luminance(uint32_t color, double luminance) {
  luminance = std::clamp(luminance, 0.0, 1.0);
  uint8_t c[3];
  color_split_rgb(color, c[0], c[1], c[2]);
  double lin[3] = {srgb_to_linear(c[0]), srgb_to_linear(c[1]), srgb_to_linear(c[2])};
  const double now = luminance_of_linear(lin[0], lin[1], lin[2]);
  // Leaving here on equality also protects the divisions below: lighter implies now < 1, and
  // darker implies now > 0.
  if (now == luminance) return color;
  const bool lighter = luminance > now;
  // Darker: the same light, less of it; lighter: part of the way to white. Either keeps the
  // hue; the bytes are rounded towards the luminance asked, so it is reached.
  const double k = lighter ? (luminance - now) / (1 - now) : luminance / now;
  uint8_t out[3];
  for (int i = 0; i < 3; ++i) {
    const double moved = lighter ? lin[i] + k * (1 - lin[i]) : lin[i] * k;
    const double byte = linear_to_srgb(moved) * 255;
    // The 1e-9 absorbs floating-point noise, so a channel that comes back as 200.0000000001 stays
    // 200 instead of being rounded up to 201.
    out[i] = uint8_t(std::clamp(lighter ? std::ceil(byte - 1e-9) : std::floor(byte + 1e-9), 0.0, 255.0));
  }
  return color_rgba(out[0], out[1], out[2], color_alpha(color));
}

// ---- cPalette ----

cPalette::~cPalette() { mem_free(mEntries); }

// An empty palette gives an empty copy; null means that memory ran out.
cPalette* cPalette::Clone() const {
  auto* copy = new (std::nothrow) cPalette();
  if (!copy) return nullptr;
  if (mCount > 0 && !copy->Open(mEntries, mCount)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Replaces the palette with a copy of entries. The old table is freed only after the copy is made,
// so entries may point into this palette, and a failed call leaves the old colours in place.
rPaletteEntry* cPalette::Open(const rPaletteEntry* entries, int32_t count) {
  if (!entries || count < 1) return nullptr;
  rPaletteEntry* fresh = nullptr;
  if (!mem_alloc(fresh, int64_t(count) * int64_t(sizeof(rPaletteEntry)))) return nullptr;
  std::memcpy(fresh, entries, size_t(count) * sizeof(rPaletteEntry));
  mem_free(mEntries);
  mEntries = fresh;
  mCount = count;
  return mEntries;
}

// Starts a zero-filled table and does not carry the old entries over. On failure the old table
// stays.
rPaletteEntry* cPalette::Allocate(int32_t count) {
  if (count < 1) return nullptr;
  rPaletteEntry* fresh = nullptr;
  if (!mem_alloc(fresh, int64_t(count) * int64_t(sizeof(rPaletteEntry)))) return nullptr;
  std::memset(fresh, 0, size_t(count) * sizeof(rPaletteEntry));
  mem_free(mEntries);
  mEntries = fresh;
  mCount = count;
  return mEntries;
}

// Indexes run from 1 to mCount; anything else gives null. The pointer is valid until the next
// successful Open or Allocate.
rPaletteEntry* cPalette::Entry(int32_t index) const {
  if (!mEntries || index < 1 || index > mCount) return nullptr;
  return mEntries + (index - 1);
}

// ---- the named-colour table ----

struct rColorFamily {
  // Points into the list's block, as the entry names do.
  const char* name = nullptr;
  std::vector<rColorNameEntry> entries;  // storage order, linked
  // Both indexes point into entries, so that vector must not be resized once they are filled.
  std::vector<const rColorNameEntry*> by_name;
  std::vector<const rColorNameEntry*> by_color;
};

class cColorNamesList::cFamilies : public tArray<rColorFamily> {
public:
  cFamilies() : tArray<rColorFamily>(4) {}
};

namespace {

constexpr char cnCNL_UID[] = "CNL1.0";
// 6 + 4 + 4 + 4 bytes: the fields are read at offsets 0, 6, 10 and 14, and the table of family
// offsets follows.
constexpr int64_t cnHeaderSize = 18;  // identifier, size, check value, family count

struct rMemFree {
  void operator()(void* p) const { mem_free(p); }
};

// The by_name index must be sorted by this same case-blind order, since Search does a binary
// search with it.
int32_t compare_names(const char* a, const char* b) {
  return chars_compare(a, int64_t(std::strlen(a)), b, int64_t(std::strlen(b)), TEXT_IGNORE_CASE);
}

}  // namespace

cColorNamesList::cColorNamesList() = default;

cColorNamesList::~cColorNamesList() { Free(); }

// The families point into the block, so the two are always dropped together.
void cColorNamesList::Free() {
  mFamilies.reset();
  mem_free(mBlock);
  mBlockSize = 0;
  mHeader = nullptr;
}

// Reads an 8-byte head with the packed size and its check value, then the packed data. The data is
// checked, inflated, checked again through the inner header, and linked.
bool cColorNamesList::Open(cFlow* flow) {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    if (!flow) raise_contract_error(errPreCondition, "{sf = NIL}");
    uint8_t head[8];
    if (!flow->Read(head, 8)) raise_error(errZEFCall, "{sf.Read}");
    const uint32_t packed_size = get_le32(head);
    const uint32_t packed_check = get_le32(head + 4);
    // A size beyond what the flow still holds cannot be read: refuse it before taking the memory.
    const int64_t flow_size = flow->Size();
    // The first limit is there because Read takes an int32 length. A negative flow size skips the
    // comparison with what remains.
    if (packed_size > uint32_t(std::numeric_limits<int32_t>::max()) ||
        (flow_size >= 0 && int64_t(packed_size) > flow_size - flow->Curr())) {
      raise_error(errZEFCall, "{sf.Read}");
    }
    void* raw = nullptr;
    if (!mem_alloc(raw, packed_size)) raise_error(errNEnoughMem, "{mem_alloc}");
    std::unique_ptr<void, rMemFree> packed(raw);
    if (!flow->Read(packed.get(), int32_t(packed_size))) raise_error(errZEFCall, "{sf.Read}");
    if (crc32_update(0xFFFFFFFFu, packed.get(), packed_size) != packed_check) {
      raise_error(errInvariant, "{ccrc<>zhdr.check_crc}");
    }
    void* inflated = nullptr;
    int64_t inflated_size = 0;
    // The block's size field is a non-negative int32, which bounds what may be inflated.
    if (!zlib_decompress(packed.get(), packed_size, inflated, inflated_size, std::numeric_limits<int32_t>::max())) {
      raise_error(errZEFCall, "{zlib_decompress}");
    }
    packed.reset();
    // The members own the block from here on, so the handler below can clean up with Free().
    mBlock = static_cast<uint8_t*>(inflated);
    mBlockSize = inflated_size;
    try {
      // The size field ends at byte 10; a shorter block must not be read that far and counts as
      // size 0.
      const int64_t size_field = mBlockSize >= 10 ? int64_t(int32_t(get_le32(mBlock + 6))) : 0;
      if (mBlockSize < cnHeaderSize || size_field != mBlockSize) {
        raise_error(errInvariant, "{mHeader.check_sz<>mAloc(" + std::to_string(size_field) + "<>" +
                                      std::to_string(mBlockSize) + ")}");
      }
      mHeader = reinterpret_cast<const char*>(mBlock);
      if (std::memcmp(mHeader, cnCNL_UID, 6) != 0) raise_error(errInvariant, "{mHeader.list_uid<>cnCNL_UID}");
      if (crc32_update(0xFFFFFFFFu, mBlock + cnHeaderSize, mBlockSize - cnHeaderSize) != get_le32(mBlock + 10)) {
        raise_error(errInvariant, "{ccrc<>mHeader.chck_crc}");
      }
      Link();
    } catch (...) {
      // Removes the block and any families already linked, so a failed Open leaves nothing
      // half-built behind.
      Free();
      throw;
    }
    return true;
  });
}

// Builds the family records and links each family's entries. The stored offsets are
// checked against the block before anything is read through them.
void cColorNamesList::Link() {
  mFamilies = std::make_unique<cFamilies>();
  const int64_t family_count = get_le32(mBlock + 14);
  // Each family has a 4-byte offset after the header, so this bound keeps the reads of the offset
  // table inside the block.
  if (family_count > (mBlockSize - cnHeaderSize) / 4) raise_error(errInvariant, "{family_count<>mAloc}");
  // Returns a name only if its terminating zero also lies inside the block, which lets later
  // strlen calls rely on stopping there.
  auto text_at = [&](int64_t offset, const char* tag) -> const char* {
    if (offset < 0 || offset >= mBlockSize) raise_error(errInvariant, tag);
    const void* end = std::memchr(mBlock + offset, 0, size_t(mBlockSize - offset));
    if (!end) raise_error(errInvariant, tag);
    return reinterpret_cast<const char*>(mBlock + offset);
  };
  for (int64_t f = 0; f < family_count; ++f) {
    const int64_t offset = get_le32(mBlock + cnHeaderSize + 4 * f);
    // A family record is four 32-bit values (entry count, then the offsets of the entries, the
    // name index and the colour index) followed by its name at byte 16.
    if (offset + 16 > mBlockSize) raise_error(errInvariant, "{family<>mAloc}");
    const uint8_t* head = mBlock + offset;
    const int64_t count = get_le32(head);
    const int64_t entries_offset = get_le32(head + 4);
    const int64_t by_name_offset = get_le32(head + 8);
    const int64_t by_color_offset = get_le32(head + 12);
    rColorFamily* family = mFamilies->Add();
    if (!family) throw std::bad_alloc();
    family->name = text_at(offset + 16, "{family<>mAloc}");
    // An entry takes at least 13 bytes; a count the block cannot hold is refused before
    // anything is allocated for it.
    if (count > (mBlockSize - entries_offset) / 13) raise_error(errInvariant, "{entries<>mAloc}");
    // Sized once before any address is taken, because the next links and both indexes hold
    // pointers to these elements.
    family->entries.resize(size_t(count));
    std::vector<int64_t> entry_offsets(static_cast<size_t>(count));
    int64_t at = entries_offset;
    for (int64_t i = 0; i < count; ++i) {
      if (at + 12 > mBlockSize) raise_error(errInvariant, "{entries<>mAloc}");
      rColorNameEntry& entry = family->entries[size_t(i)];
      entry_offsets[size_t(i)] = at;
      entry.color = get_le32(mBlock + at + 4);
      entry.name = text_at(at + 12, "{entries<>mAloc}");
      entry.next = i + 1 < count ? &family->entries[size_t(i + 1)] : nullptr;
      // Entries are packed without gaps: one at offset 100 named "Red" takes 12 + 3 + 1 bytes, so
      // the next starts at 116.
      at += 12 + int64_t(std::strlen(entry.name)) + 1;
    }
    // Index items must name entries of this family.
    auto read_index = [&](int64_t index_offset, std::vector<const rColorNameEntry*>& index) {
      if (index_offset + 4 * count > mBlockSize) raise_error(errInvariant, "{index<>mAloc}");
      index.resize(size_t(count));
      for (int64_t i = 0; i < count; ++i) {
        const int64_t target = get_le32(mBlock + index_offset + 4 * i);
        // The offsets were collected in ascending order, so a binary search works. With entries at
        // 100 and 116, an index item of 116 gives the second entry, and 110 is refused.
        auto it = std::lower_bound(entry_offsets.begin(), entry_offsets.end(), target);
        if (it == entry_offsets.end() || *it != target) raise_error(errInvariant, "{index<>entries}");
        index[size_t(i)] = &family->entries[size_t(it - entry_offsets.begin())];
      }
    };
    read_index(by_name_offset, family->by_name);
    read_index(by_color_offset, family->by_color);
  }
}

int32_t cColorNamesList::FamilyCount() const { return mFamilies ? mFamilies->Count() : 0; }

const rColorFamily* cColorNamesList::Family(int32_t index) const { return mFamilies ? mFamilies->At(index) : nullptr; }

// Gives -1 for a null family, which tells it apart from an empty one.
int32_t cColorNamesList::FamilyEntryCount(const rColorFamily* family) {
  return family ? int32_t(family->entries.size()) : -1;
}

const rColorFamily* cColorNamesList::FamilyNamed(std::string_view family) const {
  for (int32_t i = 1; i <= FamilyCount(); ++i) {
    const rColorFamily* candidate = Family(i);
    if (same_key(candidate->name ? candidate->name : "", family)) return candidate;
  }
  return nullptr;
}

// Finds the family's position and steps one on. Search takes null as the end of the families.
const rColorFamily* cColorNamesList::NextFamily(const rColorFamily* family) const {
  if (!family || !mFamilies) return nullptr;
  const int32_t index = mFamilies->IndexOf(family);
  return index > 0 ? Family(index + 1) : nullptr;
}

// An empty name starts at the first family and lets the search run through all of them; a given
// name confines it to that family. The flag is added to cf.mode, so the caller must set the mode
// first.
void cColorNamesList::SelectFamily(rColorFind& cf, std::string_view family) const {
  if (family.empty()) {
    cf.family = Family(1);
    cf.mode |= CF_ALL_FAMILIES;
    return;
  }
  cf.family = FamilyNamed(family);
  if (!cf.family) raise_error(errInvariant, "{FamilyNotFound}");
}

// Starts a search for one name, or a walk in name or colour order when name is one of the two
// keywords. The record is reset first, so an earlier search held in it is lost.
bool cColorNamesList::FindFirst(rColorFind* cf, std::string_view name, std::string_view family) {
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{NotOpened}");
    if (!cf) raise_contract_error(errPreCondition, "{cf=NIL}");
    *cf = rColorFind{};
    cf->owner = this;
    if (name.empty()) raise_contract_error(errPreCondition, "{name=\"\"}");
    const std::string key = upper_trimmed(name);
    if (key == "ENUM_BY_NAME") {
      cf->mode = CF_NAME_ORDER;
    } else if (key == "ENUM_BY_COLOR") {
      cf->mode = CF_COLOR_ORDER;
    } else {
      // A name as long as the buffer is refused too, because the terminating zero left by the
      // reset needs one byte.
      if (name.size() >= sizeof cf->name) raise_contract_error(errPreCondition, "{ColorNameTooLong}");
      cf->mode = CF_FIND_NAME;
      std::memcpy(cf->name, name.data(), name.size());
    }
    SelectFamily(*cf, family);
    return Search(*cf);
  });
}

// Walks entries in storage order, or with the ENUM_FAMILIES keyword only the families, in which
// case no colour is filled in.
bool cColorNamesList::FindFamily(rColorFind* cf, std::string_view family) {
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{NotOpened}");
    if (!cf) raise_contract_error(errPreCondition, "{cf=NIL}");
    *cf = rColorFind{};
    cf->owner = this;
    cf->mode = CF_WALK_FAMILY;
    if (upper_trimmed(family) == "ENUM_FAMILIES") {
      cf->families_only = 1;
    } else {
      SelectFamily(*cf, family);
    }
    return Search(*cf);
  });
}

bool cColorNamesList::FindNext(rColorFind* cf) {
  return zef_guarded(this, false, [&] {
    if (!cf) raise_contract_error(errPreCondition, "{cf=NIL}");
    constexpr uint8_t modes = CF_FIND_NAME | CF_WALK_FAMILY | CF_NAME_ORDER | CF_COLOR_ORDER;
    // A record continues only on the list that started it; one that was never started has no mode
    // set and is refused.
    if (cf->owner != this || (cf->mode & modes) == 0) raise_contract_error(errPreCondition, "{NotInitialized}");
    return Search(*cf);
  });
}

// Performs one step for both the first and the following calls, told apart by cf.started. Once a
// search has run out, further calls keep returning false.
bool cColorNamesList::Search(rColorFind& cf) const {
  const bool first = !cf.started;
  cf.started = 1;
  const bool all = (cf.mode & CF_ALL_FAMILIES) != 0;
  const rColorNameEntry* found = nullptr;

  if (cf.mode & CF_WALK_FAMILY) {
    if (cf.families_only) {
      cf.family = first ? Family(1) : NextFamily(cf.family);
      cf.family_name = cf.family ? cf.family->name : nullptr;
      return cf.family != nullptr;
    }
    auto first_of = [](const rColorFamily* family) {
      return family && !family->entries.empty() ? &family->entries.front() : nullptr;
    };
    // Empty families yield null here, and the loop below passes over them when all families are
    // searched.
    found = first ? first_of(cf.family) : cf.entry ? cf.entry->next : nullptr;
    while (!found && all && cf.family) {
      cf.family = NextFamily(cf.family);
      found = first_of(cf.family);
    }
  } else if (cf.mode & (CF_NAME_ORDER | CF_COLOR_ORDER)) {
    // Positions count from 1 within a family. With families of 3, 0 and 5 entries, the step after
    // position 3 tries 4, moves on, finds the second family empty and stops at position 1 of the
    // third.
    int32_t position = first ? 1 : cf.position + 1;
    while (cf.family) {
      if (position <= FamilyEntryCount(cf.family)) {
        const auto& index = (cf.mode & CF_NAME_ORDER) ? cf.family->by_name : cf.family->by_color;
        found = index[size_t(position - 1)];
        cf.position = position;
        break;
      }
      if (!all) break;
      cf.family = NextFamily(cf.family);
      position = 1;
    }
  } else if (cf.mode & CF_FIND_NAME) {
    // The first match in the family's name order, or none.
    auto search = [&](const rColorFamily* family) -> int32_t {
      const auto& index = family->by_name;
      int32_t lo = 0, hi = FamilyEntryCount(family) - 1;
      while (lo <= hi) {
        const int32_t middle = lo + (hi - lo) / 2;
        const int32_t order = compare_names(cf.name, index[size_t(middle)]->name);
        if (order == 0) {
          // The binary search may land in the middle of equal names, so it steps back to the
          // first. Among A, B, b, C, D a search for "b" hits the third and returns 2.
          int32_t at = middle;
          while (at > 0 && compare_names(cf.name, index[size_t(at - 1)]->name) == 0) --at;
          return at + 1;
        }
        if (order < 0) {
          hi = middle - 1;
        } else {
          lo = middle + 1;
        }
      }
      // Positions start at 1, so 0 is free to mean no match.
      return 0;
    };
    if (!first && cf.family) {
      const int32_t position = cf.position + 1;
      // Equal names are neighbours in the index, so the next match in this family can only be the
      // next position.
      if (cf.position > 0 && position <= FamilyEntryCount(cf.family) &&
          compare_names(cf.name, cf.family->by_name[size_t(position - 1)]->name) == 0) {
        found = cf.family->by_name[size_t(position - 1)];
        cf.position = position;
      } else if (all) {
        cf.family = NextFamily(cf.family);
      } else {
        // Position 0 marks the search as finished, so later calls do not compare any further.
        cf.position = 0;
      }
    }
    if (first || (!found && all)) {
      while (!found && cf.family) {
        const int32_t position = search(cf.family);
        if (position > 0) {
          found = cf.family->by_name[size_t(position - 1)];
          cf.position = position;
        } else if (all) {
          cf.family = NextFamily(cf.family);
        } else {
          break;
        }
      }
    }
  }

  // On a miss the entry, colour and name of the last hit remain in the record; only the return
  // value tells that nothing was found.
  if (found) {
    cf.entry = found;
    // The top byte is forced to 255, so a named colour is always returned opaque.
    cf.color = found->color | 0xFF000000u;
    cf.found_name = found->name;
  }
  cf.family_name = cf.family ? cf.family->name : nullptr;
  return found != nullptr;
}

// ---- the process-wide table ----

namespace {

std::mutex gColorsLock;
std::unique_ptr<cColorNamesList> gZEFColors;

// The caller must hold gColorsLock; locking it here again would deadlock, as std::mutex is not
// recursive. A failed load stores nothing, so the next call tries again.
bool load_locked() {
  if (gZEFColors) return true;
  if (cnColorNamesTableSize < 8) return false;
  // The packed size plus the 8-byte head, capped at the table's real length: a size field of 1000
  // gives a flow of 1008 bytes.
  const int64_t size = std::min<int64_t>(int64_t(get_le32(cnColorNamesTable)) + 8, cnColorNamesTableSize);
  cMemoryFlow flow = cMemoryFlow::CreateFixed(true, size, cnColorNamesTable);
  if (!flow.Open()) return false;
  auto list = std::make_unique<cColorNamesList>();
  if (!list->Open(&flow)) return false;
  gZEFColors = std::move(list);
  return true;
}

}  // namespace

bool color_names_load() {
  std::lock_guard<std::mutex> lock(gColorsLock);
  return load_locked();
}

// Frees the list that search records point into, so finish with those records first. The next
// lookup loads the table again.
void color_names_release() {
  std::lock_guard<std::mutex> lock(gColorsLock);
  gZEFColors.reset();
}

// The lock covers the lookup only; the names and family left in the record are read later without
// it.
bool color_find_by_name(rColorFind* cf, std::string_view name, std::string_view family) {
  std::lock_guard<std::mutex> lock(gColorsLock);
  return load_locked() && gZEFColors->FindFirst(cf, name, family);
}

bool color_find_family(rColorFind* cf, std::string_view family) {
  std::lock_guard<std::mutex> lock(gColorsLock);
  return load_locked() && gZEFColors->FindFamily(cf, family);
}

bool color_find_next(rColorFind* cf) {
  std::lock_guard<std::mutex> lock(gColorsLock);
  return load_locked() && gZEFColors->FindNext(cf);
}

// Reads through the record without taking the lock, so the list must still be loaded. Gives -1 for
// a null record or one without a family.
int32_t color_family_count(const rColorFind* cf) {
  return cf ? cColorNamesList::FamilyEntryCount(cf->family) : -1;
}
