#include "framework/render/text/zef_font_instance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <optional>

#include "framework/core/zef_base_bytes.h"
#include "framework/render/text/zef_font_faces.h"

namespace {

constexpr uint32_t cnTagCmap = font_tag("cmap");
constexpr uint16_t cnPlatformWindows = 3;
constexpr uint16_t cnEncodingUnicodeBMP = 1;
constexpr uint16_t cnEncodingUnicodeFull = 10;

// Room for a few tables before the cache grows: the layout asks for about five per face.
constexpr size_t cnTableCacheStep = 5;

// Whether count items of item_size bytes from offset lie inside a table of size bytes;
// 64-bit arithmetic, so no count read from a table can wrap it.
bool fits(size_t size, uint64_t offset, uint64_t count, uint64_t item_size) {
  return offset <= size && count * item_size <= size - offset;
}

// ---- the HarfBuzz font's glyph of a character: the instance's map ----

hb_bool_t instance_nominal_glyph(hb_font_t*, void* font_data, hb_codepoint_t unicode, hb_codepoint_t* glyph,
                                 void*) {
  *glyph = static_cast<const cFontInstance*>(font_data)->GlyphOf(unicode);
  return *glyph != 0;
}

// Made once and never changed, so every instance on every thread shares it.
hb_font_funcs_t* instance_font_funcs() {
  static hb_font_funcs_t* const funcs = [] {
    hb_font_funcs_t* made = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(made, instance_nominal_glyph, nullptr, nullptr);
    hb_font_funcs_make_immutable(made);
    return made;
  }();
  return funcs;
}

}  // namespace

// ---- character maps ----

uint32_t cCharMapFormat4::Read16(size_t at) const { return get_be16(mTable->data() + at); }

std::unique_ptr<cCharMapFormat4> cCharMapFormat4::Create(std::unique_ptr<tFontTable> cmap, size_t offset) {
  const size_t size = cmap->size();
  const uint8_t* bytes = cmap->data();
  // format, length, language, segCountX2, searchRange, entrySelector, rangeShift
  if (!fits(size, offset, 14, 1)) return nullptr;
  const uint32_t seg_count_x2 = get_be16(bytes + offset + 6);
  const uint32_t entry_selector = get_be16(bytes + offset + 10);
  const uint32_t range_shift = get_be16(bytes + offset + 12) / 2;
  const uint32_t segments = seg_count_x2 / 2;
  // endCode, a reserved word, startCode, idDelta and idRangeOffset; the glyph array after
  // them is checked at each lookup.
  if (segments == 0 || seg_count_x2 % 2 != 0 || !fits(size, offset + 16, 4, seg_count_x2)) return nullptr;
  // The search looks at segments up to range shift + 2^entrySelector - 1.
  if (entry_selector > 15 || uint64_t(range_shift) + (uint64_t(1) << entry_selector) > segments) return nullptr;
  std::unique_ptr<cCharMapFormat4> map(new cCharMapFormat4(std::move(cmap)));
  map->mSegments = segments;
  map->mEntrySelector = uint16_t(entry_selector);
  map->mRangeShift = uint16_t(range_shift);
  map->mEndCode = offset + 14;
  map->mStartCode = offset + 16 + seg_count_x2;
  map->mIdDelta = map->mStartCode + seg_count_x2;
  map->mIdRangeOffset = map->mIdDelta + seg_count_x2;
  return map;
}

uint32_t cCharMapFormat4::UnicodeToGlyph(uint32_t ch) const {
  if (ch >= 0x10000) return 0;
  const auto start_code = [this](uint32_t index) { return Read16(mStartCode + 2 * size_t(index)); };
  uint32_t index = start_code(mRangeShift) <= ch ? mRangeShift : 0;
  for (uint32_t probe = uint32_t(1) << mEntrySelector; probe > 1;) {
    probe /= 2;
    if (start_code(index + probe) <= ch) index += probe;
  }
  const uint32_t start = start_code(index);
  if (ch < start || ch > Read16(mEndCode + 2 * size_t(index))) return 0;
  const uint32_t delta = Read16(mIdDelta + 2 * size_t(index));
  const size_t range_offset_at = mIdRangeOffset + 2 * size_t(index);
  const uint32_t range_offset = Read16(range_offset_at);
  if (range_offset == 0) return (ch + delta) & 0xFFFF;
  // The glyph array entry lies range offset bytes past the segment's own range offset word.
  const size_t at = range_offset_at + range_offset + 2 * size_t(ch - start);
  if (!fits(mTable->size(), at, 1, 2)) return 0;
  const uint32_t glyph = Read16(at);
  return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
}

int32_t cCharMapFormat12::StartCharCode(int32_t group) const {
  return int32_t(get_be32(mTable->data() + mGroups + 12 * size_t(group)));
}

std::unique_ptr<cCharMapFormat12> cCharMapFormat12::Create(std::unique_ptr<tFontTable> cmap, size_t offset) {
  const size_t size = cmap->size();
  // format, reserved, length, language, numGroups
  if (!fits(size, offset, 16, 1)) return nullptr;
  const uint32_t groups = get_be32(cmap->data() + offset + 12);
  if (groups == 0 || !fits(size, offset + 16, groups, 12)) return nullptr;
  std::unique_ptr<cCharMapFormat12> map(new cCharMapFormat12(std::move(cmap)));
  int32_t power = 1;
  while (uint32_t(power) * 2 <= groups) power *= 2;
  map->mPower = power;
  map->mRangeOffset = int32_t(groups - uint32_t(power));
  map->mGroups = offset + 16;
  return map;
}

uint32_t cCharMapFormat12::UnicodeToGlyph(uint32_t ch) const {
  const int32_t code = int32_t(ch);
  int32_t index = StartCharCode(mRangeOffset) <= code ? mRangeOffset : 0;
  for (int32_t probe = mPower; probe > 1;) {
    probe /= 2;
    if (StartCharCode(index + probe) <= code) index += probe;
  }
  const uint8_t* group = mTable->data() + mGroups + 12 * size_t(index);
  const int32_t start = int32_t(get_be32(group));
  if (code < start || code > int32_t(get_be32(group + 4))) return 0;
  return get_be32(group + 8) + (ch - uint32_t(start));
}

std::unique_ptr<cCharMap> cmap_mapper(std::unique_ptr<tFontTable> cmap) {
  if (!cmap || cmap->size() < 4) return nullptr;
  const uint8_t* bytes = cmap->data();
  const uint32_t tables = get_be16(bytes + 2);
  if (!fits(cmap->size(), 4, tables, 8)) return nullptr;
  std::optional<size_t> bmp;
  std::optional<size_t> full;
  for (uint32_t i = 0; i < tables; ++i) {
    const uint8_t* record = bytes + 4 + 8 * size_t(i);
    if (get_be16(record) != cnPlatformWindows) continue;
    const uint32_t encoding = get_be16(record + 2);
    if (encoding == cnEncodingUnicodeBMP) bmp = get_be32(record + 4);
    if (encoding == cnEncodingUnicodeFull) full = get_be32(record + 4);
  }
  const std::optional<size_t> offset = full ? full : bmp;
  if (!offset || !fits(cmap->size(), *offset, 1, 2)) return nullptr;
  switch (get_be16(bytes + *offset)) {
    case 4:
      return cCharMapFormat4::Create(std::move(cmap), *offset);
    case 12:
      return cCharMapFormat12::Create(std::move(cmap), *offset);
    default:
      return nullptr;
  }
}

// ---- text metrics ----

bool font_text_metrics(FT_FaceRec_* face, int32_t em_pixels, rFontTextMetrics& metrics) {
  if (!face || !FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (!os2 || !hhea) return false;
  const double scale = double(std::max(em_pixels, 1)) / face->units_per_EM;
  const int64_t win = int64_t(os2->usWinAscent) + os2->usWinDescent;
  const int64_t gap = std::max<int64_t>(0, hhea->Line_Gap - (win - (int64_t(hhea->Ascender) - hhea->Descender)));
  metrics.ascent = int32_t(std::nearbyint(os2->usWinAscent * scale));
  metrics.descent = int32_t(std::nearbyint(os2->usWinDescent * scale));
  metrics.leading = int32_t(std::nearbyint(double(gap) * scale));
  return true;
}

// ---- cFontInstance ----

cFontInstance::cFontInstance(cFontInstance** owner_slot) : mOwnerSlot(owner_slot) {}

cFontInstance::~cFontInstance() { cFontInstance::Destroy(false); }

void cFontInstance::Destroy(bool by_bridge) {
  while (!mTables.empty()) mTables.pop_back();
  mTables.shrink_to_fit();
  if (mBridge && !by_bridge) hb_font_destroy(mBridge);
  mBridge = nullptr;
  mMapper.reset();
  if (mOwnerSlot && *mOwnerSlot == this) *mOwnerSlot = nullptr;
  mOwnerSlot = nullptr;
}

const tFontTable* cFontInstance::FontTable(uint32_t tag) {
  for (const rCachedTable& entry : mTables) {
    if (entry.tag == tag) return entry.table.get();
  }
  try {
    if (mTables.size() == mTables.capacity()) mTables.reserve(mTables.size() + cnTableCacheStep);
    mTables.push_back({tag, ReadFontTable(tag)});
    return mTables.back().table.get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool cFontInstance::InitTableCache() {
  try {
    if (mTables.capacity() == 0) mTables.reserve(cnTableCacheStep);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int32_t cFontInstance::InitMapper() {
  std::unique_ptr<tFontTable> cmap = ReadFontTable(cnTagCmap);
  if (!cmap) return LE_MISSING_FONT_TABLE_ERROR;
  mMapper = cmap_mapper(std::move(cmap));
  return mMapper ? LE_NO_ERROR : LE_MISSING_FONT_TABLE_ERROR;
}

hb_font_t* font_instance_le(const cFontInstance* instance) { return instance ? instance->mBridge : nullptr; }

// ---- cFontInstanceGDI ----

cFontInstanceGDI::~cFontInstanceGDI() { cFontInstanceGDI::Destroy(false); }

void cFontInstanceGDI::Destroy(bool by_bridge) {
  // The face and its sizes are the face files'; the HarfBuzz font holds a reference of its
  // own to the face, which it gives up when it goes.
  mFaceFile = nullptr;
  mFace = nullptr;
  mFaceSize = nullptr;
  cFontInstance::Destroy(by_bridge);
}

void cFontInstanceGDI::Select() const {
  if (mFaceFile) mFaceFile->Select(mFaceSize);
}

void cFontInstanceGDI::Init(cFaceFiles* files, int32_t dpi_x, int32_t dpi_y, int32_t size, bool bold, bool italic,
                            std::string_view face_name, int32_t& status) {
  if (status > LE_NO_ERROR || font_instance_le(this)) return;
  if (!InitTableCache()) {
    status = LE_MEMORY_ALLOCATION_ERROR;
    return;
  }
  mScaleX = float(dpi_x) / 72.0f;
  mScaleY = float(dpi_y) / 72.0f;
  mPixelsPerEm = dpi_y > 0 ? int32_t(int64_t(size) * 72 / dpi_y) : 0;
  // The font's character height is its em height; the platform makes even a zero height
  // some font, so the face gets at least one pixel.
  const int32_t em_pixels = std::max(size, 1);
  try {
    rFaceFile* file = files && !face_name.empty() ? files->Find(face_name, bold, italic) : nullptr;
    if (!file) {
      status = LE_FONT_FILE_NOT_FOUND_ERROR;
      return;
    }
    mFile = file->file;
    mFaceFile = file;
    mFace = file->face;
  } catch (const std::bad_alloc&) {
    status = LE_MEMORY_ALLOCATION_ERROR;
    return;
  }
  // The em height in whole pixels, as the platform's font of that character height.
  mFaceSize = mFaceFile->Size(uint32_t(em_pixels) * 64);
  if (!mFaceSize) {
    status = LE_FONT_FILE_NOT_FOUND_ERROR;
    return;
  }
  Select();
  rFontTextMetrics metrics;
  if (!font_text_metrics(mFace, em_pixels, metrics)) {
    status = LE_MISSING_FONT_TABLE_ERROR;
    return;
  }
  mSize = size;
  mUnitsPerEm = mFace->units_per_EM;
  mAscent = metrics.ascent;
  mDescent = metrics.descent;
  mLeading = metrics.leading;
  status = InitMapper();
  if (status != LE_NO_ERROR) return;
  // The face's own HarfBuzz font gives advances, tables and positioning; a font over it
  // answers the glyph of a character from this instance's map.
  hb_font_t* face_font = hb_ft_font_create_referenced(mFace);
  hb_font_t* bridge = hb_font_create_sub_font(face_font);
  hb_font_destroy(face_font);
  if (bridge == hb_font_get_empty()) {
    status = LE_MEMORY_ALLOCATION_ERROR;
    return;
  }
  hb_font_set_funcs(bridge, instance_font_funcs(), this, nullptr);
  SetBridge(bridge);
}

std::unique_ptr<tFontTable> cFontInstanceGDI::ReadFontTable(uint32_t tag) {
  if (!mFace) return nullptr;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(mFace, tag, 0, nullptr, &length) != 0) return nullptr;
  // The table directory is the font file's own: a length beyond the file is refused
  // before anything is allocated for it.
  if (mFace->stream && length > mFace->stream->size) return nullptr;
  try {
    auto table = std::make_unique<tFontTable>(length);
    if (length > 0 && FT_Load_Sfnt_Table(mFace, tag, 0, table->data(), &length) != 0) return nullptr;
    return table;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void cFontInstanceGDI::GlyphAdvance(uint32_t glyph, float& x, float& y) {
  x = 0;
  y = 0;
  if (!mFace || glyph == 0xFFFE || glyph == 0xFFFF) return;
  Select();
  if (FT_Load_Glyph(mFace, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
  x = float(mFace->glyph->advance.x) / 64.0f;
  y = float(mFace->glyph->advance.y) / 64.0f;
}

void cFontInstanceGDI::GlyphKey(std::string& key) const {
  char number[16];
  key.assign(mFile.path);
  key += '#';
  key.append(number, std::to_chars(number, number + sizeof number, mFile.index).ptr);
  key += '@';
  key.append(number, std::to_chars(number, number + sizeof number, mSize).ptr);
}
