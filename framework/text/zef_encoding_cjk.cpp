#include "framework/text/zef_encoding_cjk.h"

#include <algorithm>
#include <limits>

#include "framework/core/zef_base_translate.h"
#include "framework/text/zef_encoding_registry.h"

namespace {

constexpr int32_t cnCjkEnd = errEncoding_NoDataAtThatPosition;

// The bytes of a code, lead byte first.
void append_code(std::string& bytes, int32_t code) {
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
}

// The code of the character at offset of a text in memory and its byte length; -2 when
// the text ends inside it. Whether a byte is a lead byte varies from character to
// character: computing both forms and choosing keeps the processor from guessing.
inline int32_t code_in_memory(const unsigned char* bytes, int32_t count, int32_t offset, const uint16_t* row_starts,
                              int32_t& length) {
  if (offset >= count) return cnCjkEnd;
  const int32_t byte = bytes[offset];
  const int32_t lead = row_starts[byte] != 0;
  if (offset + lead >= count) return cnCjkEnd;
  const int32_t last = bytes[offset + lead];
  length = 1 + lead;
  return lead ? byte << 8 | last : byte;
}

// Where the character at offset of a text in memory stands in the page's characters (see
// cCodePageMap::RowStarts), and its byte length; -2 when the text ends inside it. The last
// byte read is the trail byte after a lead byte and the first byte again otherwise, so
// nothing depends on guessing which.
inline int32_t slot_in_memory(const unsigned char* bytes, int32_t count, int32_t offset, const uint16_t* row_starts,
                              int32_t& length) {
  if (offset >= count) return cnCjkEnd;
  const int32_t row_start = row_starts[bytes[offset]];
  const int32_t lead = row_start != 0;
  if (offset + lead >= count) return cnCjkEnd;
  length = 1 + lead;
  return row_start | bytes[offset + lead];
}

}  // namespace

cEncodingMBCS::cEncodingMBCS(const cCodePageMap& map) : mRowStarts(map.RowStarts()), mCharacters(map.Characters()) {}

// ---- reading characters ----

int32_t cEncodingMBCS::ByteAt(int32_t offset) {
  int32_t count = 0;
  if (const unsigned char* bytes = ByteUnits(count)) return offset >= 0 && offset < count ? bytes[offset] : cnCjkEnd;
  if (offset < 0 || offset >= UnitLength()) return cnCjkEnd;
  const int32_t unit = ReadUnit(offset);
  if (unit < 0) return unit;
  return unit > 0xFF ? int32_t(errEncoding_TextPointOutOfRange) : unit;
}

int32_t cEncodingMBCS::ReadCurrent() {
  int32_t count = 0;
  if (const unsigned char* bytes = ByteUnits(count)) {
    return code_in_memory(bytes, count, mOffset, mRowStarts, mCharLength);
  }
  const int32_t lead = ByteAt(mOffset);
  if (lead < 0) return lead;
  if (!IsLead(lead)) {
    mCharLength = 1;
    return lead;
  }
  const int32_t trail = ByteAt(mOffset + 1);
  if (trail < 0) return trail;
  mCharLength = 2;
  return lead << 8 | trail;
}

tTextPoint cEncodingMBCS::TextPointOfCurrent() {
  int32_t count = 0;
  if (const unsigned char* bytes = ByteUnits(count)) {
    const int32_t slot = slot_in_memory(bytes, count, mOffset, mRowStarts, mCharLength);
    return slot < 0 ? slot : cCodePageMap::Character(mCharacters[slot]);
  }
  const int32_t code = ReadCurrent();
  return code < 0 ? code : UnitToTextPoint(code);
}

int32_t cEncodingMBCS::CurrentLength() {
  if (mCharLength > 0) return mCharLength;
  const int32_t code = ReadCurrent();
  return code < 0 ? code : mCharLength;
}

void cEncodingMBCS::Rewind() {
  mCurrent = 1;
  mOffset = 0;
  mCharLength = 0;
}

int32_t cEncodingMBCS::WalkTo(int32_t n) {
  if (n < mCurrent) Rewind();
  while (mCurrent < n) {
    const int32_t length = CurrentLength();
    if (length < 0) return length;
    mOffset += length;
    ++mCurrent;
    mCharLength = 0;
  }
  return 0;
}

int32_t cEncodingMBCS::StepBack() {
  // The current offset is a character boundary, and so is the place after any byte that is
  // no lead byte: such a byte ends a character, alone or as a trail. From there the lead
  // bytes up to the current offset pair up, so their number tells whether the character
  // before the cursor has one byte or two. (The byte two places back alone cannot tell: it
  // may be a trail byte with the value of a lead byte.)
  // Walking back through a long run of lead bytes (a text of ideographs, whose trail
  // bytes are lead bytes too) reuses the run found before instead of scanning it again.
  int32_t k = mOffset - 2;
  if (mRunFrom <= mOffset - 1 && mOffset - 2 <= mRunTo) {
    k = mRunFrom - 1;
  } else {
    for (; k >= 0; --k) {
      const int32_t byte = ByteAt(k);
      if (byte < 0) return byte;
      if (!IsLead(byte)) break;
    }
    mRunFrom = k + 1;
    mRunTo = mOffset - 2;
  }
  const int32_t length = (mOffset - 1 - k) % 2 == 0 ? 2 : 1;
  mOffset -= length;
  --mCurrent;
  mCharLength = length;
  return 0;
}

// ---- the character cursor ----

int32_t cEncodingMBCS::Length() {
  try {
    if (mCount > 0) return mCount;
    const int32_t units = UnitLength();
    if (units < 0) return units;
    int32_t count = 0;
    int32_t byte_count = 0;
    if (const unsigned char* bytes = ByteUnits(byte_count)) {
      int32_t i = 0;
      for (; i + 1 < byte_count; ++count) i += IsLead(bytes[i]) ? 2 : 1;
      if (i + 1 == byte_count && !IsLead(bytes[i])) ++count;
      mCount = count;
      return count;
    }
    for (int32_t i = 0; i < units; ++count) {
      const int32_t unit = ReadUnit(i);
      if (unit < 0 || unit > 0xFF) return errEncoding_DataReadFailure;
      if (!IsLead(unit)) {
        ++i;
        continue;
      }
      if (i + 1 == units) break;  // a lead byte without trail is no character
      const int32_t trail = ReadUnit(i + 1);
      if (trail < 0 || trail > 0xFF) return errEncoding_DataReadFailure;
      i += 2;
    }
    mCount = count;
    return count;
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

namespace {

// What an empty or unusable text answers to a cursor move: -2, as for the base class when
// nothing is associated; a failure to count as it is.
int32_t no_character(int32_t count) { return count < 0 && count != errEncoding_NotAssociated ? count : cnCjkEnd; }

}  // namespace

tTextPoint cEncodingMBCS::First() {
  try {
    Rewind();
    return TextPointOfCurrent();
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

tTextPoint cEncodingMBCS::Last() {
  try {
    const int32_t count = Length();
    if (count <= 0) return no_character(count);
    if (const int32_t code = WalkTo(count)) return code;
    return TextPointOfCurrent();
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

tTextPoint cEncodingMBCS::Get(int32_t index) {
  try {
    const int32_t count = Length();
    if (count <= 0) return no_character(count);
    if (index < 1 || index > count) return cnCjkEnd;
    if (const int32_t code = WalkTo(index)) return code;
    return TextPointOfCurrent();
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

int32_t cEncodingMBCS::SetPosition(int32_t index) {
  try {
    const int32_t count = Length();
    if (count <= 0) return no_character(count);
    if (const int32_t code = WalkTo(std::clamp(index, 1, count))) return code;
    return mCurrent;
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

int32_t cEncodingMBCS::Position() { return Length() > 0 ? mCurrent : 0; }

tTextPoint cEncodingMBCS::Next() {
  int32_t count = 0;
  const unsigned char* bytes = ByteUnits(count);
  if (!bytes || mCharLength <= 0) return NextRead();
  // Walking a text in memory, as readers of whole texts do: NextRead in one piece, without
  // its calls (and, with NextRead apart, without saving registers).
  const int32_t offset = mOffset + mCharLength;
  int32_t length = 0;
  const int32_t slot = slot_in_memory(bytes, count, offset, mRowStarts, length);
  if (slot < 0) return slot;  // the current character is the last
  mOffset = offset;
  ++mCurrent;
  mCharLength = length;
  return cCodePageMap::Character(mCharacters[slot]);
}

tTextPoint cEncodingMBCS::NextRead() {
  try {
    const int32_t length = CurrentLength();
    if (length < 0) return length;
    mOffset += length;
    ++mCurrent;
    mCharLength = 0;
    const tTextPoint text_point = TextPointOfCurrent();
    if (text_point == cnCjkEnd) {
      // The current character was the last: stay on it.
      mOffset -= length;
      --mCurrent;
      mCharLength = length;
    }
    return text_point;
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

tTextPoint cEncodingMBCS::Prior() {
  try {
    if (mCurrent < 2 || mOffset < 1) return cnCjkEnd;
    if (const int32_t code = StepBack()) return code;
    return TextPointOfCurrent();
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

// ---- editing the own copy ----

int32_t cEncodingMBCS::OwnCopyCheck() const {
  const rDataSource& ds = mDataSource;
  return ds.mode == AM_OWN_COPY && ds.kind == DS_CHARSTRING ? 0 : int32_t(errEncoding_DataWriteFailure);
}

void cEncodingMBCS::SyncOwnBytes() {
  ForgetRun();
  rDataSource& ds = mDataSource;
  ds.size = ds.count = static_cast<int32_t>(ds.copy8.size());
}

tTextPoint cEncodingMBCS::Modify(int32_t index, tTextPoint text_point) {
  const int32_t code = TextPointToUnit(text_point);
  if (code < 0) return code;
  try {
    if (const int32_t failure = OwnCopyCheck()) return failure;
    const int32_t count = Length();
    if (count < 0) return count;
    if (index < 1 || index > count) return cnCjkEnd;
    if (const int32_t failure = WalkTo(index)) return failure;
    const int32_t old = ReadCurrent();
    if (old < 0) return old;
    std::string bytes;
    append_code(bytes, code);
    mDataSource.copy8.replace(size_t(mOffset), size_t(mCharLength), bytes);
    SyncOwnBytes();
    mCharLength = CodeLength(code);
    return UnitToTextPoint(old);
  } catch (...) {
    return encoding_caught_code(errEncoding_DataWriteFailure);
  }
}

int32_t cEncodingMBCS::SetLength(int32_t length, tTextPoint fill) {
  if (length < 0) return errEncoding_WrongInputParameters;
  const int32_t code = TextPointToUnit(fill);
  if (code < 0) return code;
  try {
    if (const int32_t failure = OwnCopyCheck()) return failure;
    const int32_t count = Length();
    if (count < 0) return count;
    std::string& bytes = mDataSource.copy8;
    if (length > count) {
      // Own copies hold whole characters only: no lead byte is left over at the end.
      const int64_t added = int64_t(length - count) * CodeLength(code);
      if (int64_t(bytes.size()) + added > std::numeric_limits<int32_t>::max()) return errEncoding_WrongInputParameters;
      std::string fill_bytes;
      append_code(fill_bytes, code);
      bytes.reserve(size_t(int64_t(bytes.size()) + added));
      for (int32_t i = count; i < length; ++i) bytes += fill_bytes;
    } else if (length < count) {
      const int32_t current = mCurrent;
      const int32_t offset = mOffset;
      const int32_t char_length = mCharLength;
      int32_t cut = 0;
      if (length > 0) {
        if (const int32_t failure = WalkTo(length)) return failure;
        const int32_t last = CurrentLength();
        if (last < 0) return last;
        cut = mOffset + last;
      }
      bytes.resize(size_t(cut));
      if (length == 0) {
        Rewind();
      } else if (current <= length) {
        // A current character inside the new length stays current; beyond it the cursor
        // is now on the last character.
        mCurrent = current;
        mOffset = offset;
        mCharLength = char_length;
      }
    }
    SyncOwnBytes();
    mCount = length;
    return Length();
  } catch (...) {
    return encoding_caught_code(errEncoding_DataWriteFailure);
  }
}

int32_t cEncodingMBCS::Insert(int32_t index, int32_t count, tTextPoint text_point) {
  if (count <= 0) return errEncoding_WrongInputParameters;
  const int32_t code = TextPointToUnit(text_point);
  if (code < 0) return code;
  try {
    if (const int32_t failure = OwnCopyCheck()) return failure;
    const int32_t length = Length();
    if (length < 0) return length;
    if (length == 0) return cnCjkEnd;
    const int64_t added = int64_t(count) * CodeLength(code);
    if (UnitLength() + added > std::numeric_limits<int32_t>::max()) return errEncoding_WrongInputParameters;
    if (const int32_t failure = WalkTo(std::clamp(index, 1, length))) return failure;
    std::string bytes;
    bytes.reserve(size_t(added));
    for (int32_t i = 0; i < count; ++i) append_code(bytes, code);
    mDataSource.copy8.insert(size_t(mOffset), bytes);
    SyncOwnBytes();
    mCount = length + count;
    mCharLength = CodeLength(code);
    return count;
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

int32_t cEncodingMBCS::Delete(int32_t index, int32_t count) {
  if (count <= 0) return errEncoding_WrongInputParameters;
  try {
    if (const int32_t failure = OwnCopyCheck()) return failure;
    const int32_t length = Length();
    if (length < 0) return length;
    if (index < 1 || index > length) return cnCjkEnd;
    if (count > length - index + 1) return errEncoding_WrongInputParameters;
    if (const int32_t failure = WalkTo(index)) return failure;
    int32_t end = mOffset;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t byte = ByteAt(end);
      if (byte < 0) return byte;
      end += IsLead(byte) ? 2 : 1;
    }
    mDataSource.copy8.erase(size_t(mOffset), size_t(end - mOffset));
    SyncOwnBytes();
    mCount = length - count;
    mCharLength = 0;
    // Deleting up to the end leaves the cursor on the new last character.
    if (mCurrent > mCount && mCount > 0) {
      if (const int32_t failure = StepBack()) return failure;
    }
    if (mCount == 0) Rewind();
    return count;
  } catch (...) {
    return encoding_caught_code(errEncoding_DataReadFailure);
  }
}

// ---- data-feeding session and association ----

tTextPoint cEncodingMBCS::DFRead() {
  const int32_t next = DFCount();
  if (next == 0) return errEncoding_ExistingSession;
  try {
    const int32_t count = Length();
    if (count < 0) return count;
    if (next > count) {
      SessionStep(cnCjkEnd);
      return cnCjkEnd;
    }
    if (mCurrent != next) {
      if (const int32_t failure = WalkTo(next)) return failure;
    }
    const int32_t code = ReadCurrent();
    if (code < 0) return code;
    SessionStep(code);
    return UnitToTextPoint(code);
  } catch (...) {
    return encoding_caught_code(errEncoding_SystemFailure);
  }
}

int32_t cEncodingMBCS::RawUnitIndex(int32_t position) {
  // The session counts characters; the raw bytes start where the character begins.
  const int32_t count = Length();
  if (position < 0 || position >= count) return -1;
  try {
    return WalkTo(position + 1) == 0 ? mOffset : -1;
  } catch (...) {
    return -1;
  }
}

bool cEncodingMBCS::Release() {
  mCount = 0;
  Rewind();
  ForgetRun();
  return cEncoding::Release();
}

bool cEncodingMBCS::PrepareAssociation(int32_t request, uint8_t kind, int32_t size, int32_t unit_width) {
  if (request == cnAssociateOwnCopy) return PrepareOwnCopy(EU_BYTE, size);
  if (request == cnAssociateByReference) return unit_width == EU_BYTE || kind == DS_ENCODING;
  return cEncoding::PrepareAssociation(request, kind, size, unit_width);
}

int32_t cEncodingMBCS::StoreCodes(int32_t value, rInsertableReader& reader, bool text_points) {
  try {
    std::string bytes;
    bytes.reserve(ReserveForHint());
    int32_t characters = 0;
    int32_t lead = -1;
    for (; value != cnCjkEnd; value = insertable_reader_next(&reader)) {
      if (value < 0) return value;
      int32_t code = value;
      if (text_points) {
        code = TextPointToUnit(value);
        if (code < 0) return code;
      } else {
        if (lead >= 0) {
          if (value > 0xFF) return errEncoding_TextPointOutOfRange;
          code = lead << 8 | value;
          lead = -1;
        } else if (value > 0xFFFF) {
          return errEncoding_TextPointOutOfRange;
        } else if (value <= 0xFF && IsLead(value)) {
          lead = value;
          continue;
        }
        const tTextPoint text_point = UnitToTextPoint(code);
        if (text_point < 0) return text_point;
      }
      if (characters == std::numeric_limits<int32_t>::max() ||
          bytes.size() + 2 > size_t(std::numeric_limits<int32_t>::max()))
        return errEncoding_BufferCreate;
      append_code(bytes, code);
      ++characters;
    }
    mCapacityHint = 0;
    // A lead byte left over at the end is no character and is dropped.
    TakeOwnBytes(std::move(bytes));
    ForgetRun();
    mCount = characters;
    Rewind();
    return characters;
  } catch (...) {
    return encoding_caught_code(errEncoding_BufferCreate);
  }
}

int32_t cEncodingMBCS::StoreUnits(int32_t value, rInsertableReader& reader) { return StoreCodes(value, reader, false); }

int32_t cEncodingMBCS::StoreTextPoints(int32_t value, rInsertableReader& reader) {
  return StoreCodes(value, reader, true);
}

// ---- the CJK code pages ----

ZEF_CODE_PAGE_DEFINITION(cEncodingShiftJIS, cEncodingInt16uMappingMB, cnCodePage932, "~{cp<#Shift_JIS>}",
                         "Shift_JIS", "<group> Japanese <region> East Asian <alias> Windows-932",
                         encoding_signature_add("~{cp<#Windows932>}", nullptr))
ZEF_CODE_PAGE_DEFINITION(cEncodingKorean, cEncodingInt16uMappingMB, cnCodePage949, "~{cp<#KSC5601_1987>}",
                         "KS_C_5601-1987", "<group> Korean <region> East Asian <alias> Windows-949, UHC",
                         encoding_signature_add("~{cp<#Windows949>}", nullptr))
ZEF_CODE_PAGE_DEFINITION(cEncodingTraditionalBig5, cEncodingInt16uMappingMB, cnCodePage950,
                         "~{cp<#TraditionalBig5>}", "Big5",
                         "<group> Chinese, Traditional <region> East Asian <alias> Windows-950",
                         encoding_signature_add("~{cp<#Windows950>}", nullptr))
ZEF_CODE_PAGE_DEFINITION(cEncodingSimplifiedGBK, cEncodingInt16uMappingMB, cnCodePage936, "~{cp<#SimplifiedGBK>}",
                         "GBK", "<group> Chinese, Simplified <region> East Asian <alias> Windows-936",
                         encoding_signature_add("~{cp<#Windows936>}", nullptr))

bool encodings_register_windows() {
  bool all = true;
  for (bool (*registration)() :
       {&cEncodingWindows1250::Register, &cEncodingWindows1251::Register, &cEncodingWindows1252::Register,
        &cEncodingWindows1253::Register, &cEncodingWindows1254::Register, &cEncodingWindows1255::Register,
        &cEncodingWindows1256::Register, &cEncodingWindows1257::Register, &cEncodingWindows1258::Register,
        &cEncodingWindows874::Register, &cEncodingShiftJIS::Register, &cEncodingKorean::Register,
        &cEncodingTraditionalBig5::Register, &cEncodingSimplifiedGBK::Register}) {
    all = registration() && all;
  }
  return all;
}
