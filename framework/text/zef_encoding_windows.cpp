/*
 * Turns a code page's tables into lookups in both directions between codes and Unicode, and reads
 * and writes single-byte text through such a translation. cCodePageMap does all its building in
 * the constructor and is searched afterwards; cCodePageWalk steps through its characters in code
 * order and remembers where it stands. cEncodingSBCS leaves positions and storage to cEncoding:
 * units it reads are translated on the way out, and TextPoints to be written become units before
 * the base class sees them. The definitions at the end give each Windows code page its key, name
 * and description.
 */
#include "framework/text/zef_encoding_windows.h"

#include <algorithm>

#include "framework/core/zef_base_translate.h"
#include "framework/text/zef_encoding_registry.h"

// ---- code-page maps ----

cCodePageMap::cCodePageMap(const rCodePage& page) : mPage(page) {
  // Row 0 holds the single-byte codes, and lead_rows numbers the double-byte rows from 1, with 0
  // for a byte that leads nothing. If the highest row is 3, rows becomes 4.
  int32_t rows = 1;
  if (page.lead_rows) {
    for (int32_t lead = 0; lead < 256; ++lead) rows = std::max(rows, 1 + page.lead_rows[lead]);
  }
  const int32_t empty_row = rows;
  // One row more than is used: the last one stays filled with cnNoCharacter and serves the lead
  // bytes without a row. With rows at 4 this makes 5 * 256 = 1280 slots.
  mCharacters.assign(size_t(rows + 1) << 8, cnNoCharacter);
  mRowOf.fill(static_cast<uint8_t>(empty_row));
  // Codes below 256 have the high byte 0 and so find the single-byte row.
  mRowOf[0] = 0;
  std::copy(page.single, page.single + 256, mCharacters.begin());
  mCodes.reserve(size_t(page.entry_count));
  // Codes are added in ascending order, the single bytes first and then by lead and trail. IndexOf
  // searches mCodes by halves and depends on this order, as no sort follows.
  for (int32_t code = 0; code < 256; ++code) {
    if (page.single[code] != cnNoCharacter) mCodes.push_back(static_cast<uint16_t>(code));
  }
  if (page.lead_rows) {
    for (int32_t lead = 0; lead < 256; ++lead) {
      const int32_t row = page.lead_rows[lead];
      if (row == 0) continue;
      mRowOf[size_t(lead)] = static_cast<uint8_t>(row);
      // The row's first slot in mCharacters. Row numbers are kept in a byte, so the largest start,
      // 255 * 256 = 65280, still fits 16 bits.
      mRowStarts[size_t(lead)] = static_cast<uint16_t>(row << 8);
      for (int32_t trail = cnFirstTrail; trail < 256; ++trail) {
        // The page's rows begin at cnFirstTrail and have no row for the single bytes, hence both
        // offsets. An absent character is 0 here, whereas the single-byte table marks it with
        // cnNoCharacter.
        const uint16_t u = page.rows[row - 1][trail - cnFirstTrail];
        if (u == 0) continue;
        mCharacters[size_t(row) << 8 | size_t(trail)] = u;
        mCodes.push_back(static_cast<uint16_t>(lead << 8 | trail));
      }
    }
  }
  // Where a character has several codes, the one the page writes sorts first.
  const uint16_t* secondary_end = page.secondary + page.secondary_count;
  mByUnicode.reserve(mCodes.size());
  for (const uint16_t code : mCodes) {
    // The secondary list must be sorted ascending for this search; an empty list makes no code
    // secondary.
    const bool secondary = std::binary_search(page.secondary, secondary_end, code);
    // The character sits above bit 16, the secondary flag in bit 16 and the code below it. U+20AC
    // with the code 0x80 packs to 0x41580080; a secondary code 0x1234 for it would give 0x41591234
    // and sort later. ToTextPoint needs the character table, so this loop comes after it is
    // filled.
    mByUnicode.push_back(uint64_t(ToTextPoint(code)) << 17 | uint64_t(secondary) << 16 | code);
  }
  std::sort(mByUnicode.begin(), mByUnicode.end());
}

int32_t cCodePageMap::ToCode(tTextPoint text_point) const {
  if (text_point < 0 || text_point > 0xFFFF) return errEncoding_TextPointOutOfRange;
  // With flag and code 0 this key is not above any entry of the character, so the search lands on
  // its first entry, a code that is not secondary if there is one.
  const uint64_t key = uint64_t(text_point) << 17;
  const auto found = std::lower_bound(mByUnicode.begin(), mByUnicode.end(), key);
  // For a character the page lacks, the search stops at the next higher character or at the end.
  if (found == mByUnicode.end() || (*found >> 17) != uint64_t(text_point)) return errEncoding_TextPointOutOfRange;
  return static_cast<int32_t>(*found & 0xFFFF);
}

int32_t cCodePageMap::IndexOf(tTextPoint text_point) const {
  const int32_t code = ToCode(text_point);
  if (code < 0) return -1;
  // The code came out of mCodes by way of mByUnicode, so this finds it exactly. For a character
  // with several codes, the answer is the position of the one ToCode prefers.
  const auto found = std::lower_bound(mCodes.begin(), mCodes.end(), code);
  return static_cast<int32_t>(found - mCodes.begin());
}

tTextPoint cCodePageWalk::Hand(int32_t index) {
  if (index < 0 || index >= mMap.Count()) {
    // Forgetting the position keeps a later call from matching the error code stored in mLast as
    // if it were a character. An empty map ends here for First and Last alike.
    mIndex = -1;
    mLast = errEncoding_TextPointOutOfRange;
    return errEncoding_TextPointOutOfRange;
  }
  mIndex = index;
  mLast = mMap.ToTextPoint(mMap.CodeAt(index));
  return mLast;
}

tTextPoint cCodePageWalk::First() { return Hand(0); }

tTextPoint cCodePageWalk::Last() { return Hand(mMap.Count() - 1); }

// Suppose the entries 0 to 3 are A, B, C, B and IndexOf(B) is 1. From entry 3 a search by
// character would go back to C and the walk would circle; the remembered 3 leads to 4 and ends it.
tTextPoint cCodePageWalk::Next(tTextPoint text_point) {
  // A character with several codes is met once per code: only the remembered entry tells
  // where the walk stands.
  const int32_t index = text_point == mLast && mIndex >= 0 ? mIndex : mMap.IndexOf(text_point);
  return index < 0 ? errEncoding_TextPointOutOfRange : Hand(index + 1);
}

tTextPoint cCodePageWalk::Prior(tTextPoint text_point) {
  const int32_t index = text_point == mLast && mIndex >= 0 ? mIndex : mMap.IndexOf(text_point);
  // A character not in the map is refused without touching the remembered position. Stepping back
  // from entry 0 reaches -1, which Hand answers as out of range.
  return index < 0 ? errEncoding_TextPointOutOfRange : Hand(index - 1);
}

// ---- single-byte encodings ----

tTextPoint cEncodingSBCS::First() { return Translate(cEncoding::First()); }

// The base class does the positioning; just the unit it answers is translated. The other reading
// methods here work the same way.
tTextPoint cEncodingSBCS::Last() { return Translate(cEncoding::Last()); }

tTextPoint cEncodingSBCS::Get(int32_t index) { return Translate(cEncoding::Get(index)); }

tTextPoint cEncodingSBCS::Next() { return Translate(cEncoding::Next()); }

tTextPoint cEncodingSBCS::Prior() { return Translate(cEncoding::Prior()); }

int32_t cEncodingSBCS::DFReadBlock(tTextPoint* buffer, int32_t capacity) {
  // A table per block costs 256 translations against thousands of bytes read.
  tTextPoint table[256];
  for (int32_t unit = 0; unit < 256; ++unit) table[unit] = UnitToTextPoint(unit);
  return DFReadBlockMapped(buffer, capacity, table);
}

bool cEncodingSBCS::DFByteTable(tTextPoint table[256]) {
  // The table has one entry for each byte value, so wider units are refused and the table is left
  // as it was.
  if (mDataSource.unit_width != EU_BYTE) return false;
  for (int32_t unit = 0; unit < 256; ++unit) table[unit] = UnitToTextPoint(unit);
  return true;
}

tTextPoint cEncodingSBCS::Modify(int32_t index, tTextPoint text_point) {
  const int32_t code = TextPointToUnit(text_point);
  // A character the encoding cannot hold is refused before the base class is called, so the text
  // stays unchanged.
  if (code < 0) return code;
  // The base class works in units, so its answer is translated back for the caller.
  return Translate(cEncoding::Modify(index, code));
}

int32_t cEncodingSBCS::SetLength(int32_t length, tTextPoint fill) {
  // The fill is converted first whatever the length, so a fill without a unit is refused even when
  // the text would become shorter.
  const int32_t code = TextPointToUnit(fill);
  if (code < 0) return code;
  return cEncoding::SetLength(length, code);
}

int32_t cEncodingSBCS::Insert(int32_t index, int32_t count, tTextPoint text_point) {
  const int32_t code = TextPointToUnit(text_point);
  if (code < 0) return code;
  return cEncoding::Insert(index, count, code);
}

bool cEncodingSBCS::PrepareAssociation(int32_t request, uint8_t kind, int32_t size, int32_t unit_width) {
  // An own copy is prepared with one-byte units whatever unit_width the caller passes; other
  // requests reach the base class unchanged.
  if (request == cnAssociateOwnCopy) return PrepareOwnCopy(EU_BYTE, size);
  return cEncoding::PrepareAssociation(request, kind, size, unit_width);
}

int32_t cEncodingSBCS::StoreUnits(int32_t value, rInsertableReader& reader) {
  // The values are units already and are stored as such, whereas StoreTextPoints has the same
  // routine convert each from a TextPoint.
  return StoreValues(value, reader, eStoreAs::CheckedUnit);
}

int32_t cEncodingSBCS::StoreTextPoints(int32_t value, rInsertableReader& reader) {
  return StoreValues(value, reader, eStoreAs::UnitOfTextPoint);
}

// ---- the Windows code pages ----

ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1250, cEncodingInt8uMappingSB, cnCodePage1250, "~{cp<#Windows1250>}",
                         "Windows-1250", "<group> Central European <region> East Europe", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1251, cEncodingInt8uMappingSB, cnCodePage1251, "~{cp<#Windows1251>}",
                         "Windows-1251", "<group> Cyrillic <region> East Europe", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1252, cEncodingInt8uMappingSB, cnCodePage1252, "~{cp<#Windows1252>}",
                         "Windows-1252", "<group> Western, Latin I <region> West Europe", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1253, cEncodingInt8uMappingSB, cnCodePage1253, "~{cp<#Windows1253>}",
                         "Windows-1253", "<group> Greek <region> West Europe", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1254, cEncodingInt8uMappingSB, cnCodePage1254, "~{cp<#Windows1254>}",
                         "Windows-1254", "<group> Turkish <region> SE & SW Asia", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1255, cEncodingInt8uMappingSB, cnCodePage1255, "~{cp<#Windows1255>}",
                         "Windows-1255", "<group> Hebrew <region> Middle East", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1256, cEncodingInt8uMappingSB, cnCodePage1256, "~{cp<#Windows1256>}",
                         "Windows-1256", "<group> Arabic <region> Middle East", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1257, cEncodingInt8uMappingSB, cnCodePage1257, "~{cp<#Windows1257>}",
                         "Windows-1257", "<group> Baltic <region> East Europe", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows1258, cEncodingInt8uMappingSB, cnCodePage1258, "~{cp<#Windows1258>}",
                         "Windows-1258", "<group> Vietnamese <region> SE & SW Asia", nullptr)
ZEF_CODE_PAGE_DEFINITION(cEncodingWindows874, cEncodingInt8uMappingSB, cnCodePage874, "~{cp<#Windows874>}",
                         "Windows-874", "<group> Thai <region> SE & SW Asia", nullptr)
