/*
 * Gives uniform access to text as numbered units of one, two or four bytes, whatever holds it:
 * strings, plain character arrays, a buffer, a flow or another encoding. One record, mDataSource,
 * says where the text lies, and a text is either attached, so that it is read in place and must
 * outlive the association, or adopted, so that it is pulled through an insertable reader into an
 * own copy. Only own copies can be edited, and they are rebuilt with wider units when a value
 * needs it. Reads go through UnitLength and ReadUnit and move one shared cursor, while a
 * data-feeding session keeps its own place and puts the cursor back before it reads. Results are
 * counts or values from zero up and negative codes for failures, so a caller tests the sign before
 * using a result.
 */
#include "framework/text/zef_encoding.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <typeinfo>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"

namespace {

// The end of the text is a negative code like the failures. A loop that treats the end as success
// must compare with it before its general test for negative values, as StoreValues and AdoptFrom
// do.
constexpr int32_t cnEnd = errEncoding_NoDataAtThatPosition;
constexpr int32_t cnInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t cnGrowthStep = 32;

// ---- result codes ----

constexpr rErrorText cnEncodingCodes[] = {
    {-17, "errEncoding_ExistingSession", "There is a problem with existing data feeding session."},
    {-16, "errEncoding_CantCreate", "Encoding system failed to create a new encoding instance."},
    {-15, "errEncoding_NotFound", "Encoding by signature was not found registered in the system."},
    {-14, "errEncoding_NotAssociated", "Encoding class seems to be empty (not associated with data)."},
    {-13, "errEncoding_BufferCreate",
     "Encoding class failed to create internal buffer (Or string allocation error)."},
    {-12, "errEncoding_CantReAssociate", "Reassociation failed or not allowed."},
    {-11, "errEncoding_SourceDataCompatibility", "Attempt to associate incompatible data source."},
    {-10, "errEncoding_SignatureExists", "Signature must be unique, but it is already present in the system."},
    {-9, "errEncoding_ExhaustedUID", "UID for new encoding reached it's limits."},
    {-8, "errEncoding_SystemFailure", "Application-wide encoding system failure (not initialized or RTE)."},
    {-7, "errEncoding_InsertableParse", "Function teml_insertable_parse failed to finish."},
    {-6, "errEncoding_DataWriteFailure", "Attempt to write data where it is not allowed."},
    {-5, "errEncoding_DataReadFailure", "Encountered reading error where data were expected to be."},
    {-4, "errEncoding_IllegalSourceData",
     "The value in source data is not allowed to be there in given encoding (illform)."},
    {-3, "errEncoding_TextPointOutOfRange",
     "Given TextPoint value is beyond defined range of encoding values for the given encoding."},
    {-2, "errEncoding_NoDataAtThatPosition", "Reading of data past the end of the range (not error)."},
    {-1, "errEncoding_WrongInputParameters", "Initialization parameters were not valid."},
};

// Raises one of the unit's codes, to be turned into the result at the operation's edge.
[[noreturn]] void fail(int32_t code, std::string_view tag) { raise_unit_error(code, encoding_error_string, tag); }

// The edge of an operation: a failure raised inside becomes the result.
template <class F>
int32_t at_edge(int32_t failure, F&& body) {
  // A code that the body returns passes through unchanged; only a raised failure is translated.
  // Bodies can therefore mix plain returns of codes with calls that raise.
  try {
    return body();
  } catch (...) {
    // Has to be called inside the handler, because it rethrows the exception being handled to find
    // out its type.
    return encoding_caught_code(failure);
  }
}

int32_t little_endian(const unsigned char* bytes, int32_t width) {
  return static_cast<int32_t>(get_le_unit(bytes, width));
}

// ---- representable TextPoints of the base class ----

struct rBlock {
  // Both ends belong to the block, so it holds last - first + 1 TextPoints.
  int32_t first;
  int32_t last;
};

// The Unicode blocks the base class represents, ascending.
constexpr rBlock cnBlocks[] = {
    {0x0000, 0x001F}, {0x0020, 0x007F}, {0x0080, 0x009F}, {0x00A0, 0x00FF}, {0x0100, 0x017F}, {0x0180, 0x024F},
    {0x0250, 0x02AF}, {0x02B0, 0x02FF}, {0x0300, 0x036F}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x0500, 0x052F},
    {0x0530, 0x058F}, {0x0590, 0x05FF}, {0x0600, 0x06FF}, {0x0700, 0x074F}, {0x0750, 0x077F}, {0x0780, 0x07BF},
    {0x07C0, 0x07FF}, {0x0900, 0x097F}, {0x0980, 0x09FF}, {0x0A00, 0x0A7F}, {0x0A80, 0x0AFF}, {0x0B00, 0x0B7F},
    {0x0B80, 0x0BFF}, {0x0C00, 0x0C7F}, {0x0C80, 0x0CFF}, {0x0D00, 0x0D7F}, {0x0D80, 0x0DFF}, {0x0E00, 0x0E7F},
    {0x0E80, 0x0EFF}, {0x0F00, 0x0FFF}, {0x1000, 0x109F}, {0x10A0, 0x10FF}, {0x1100, 0x11FF}, {0x1200, 0x137F},
    {0x1380, 0x139F}, {0x13A0, 0x13FF}, {0x1400, 0x167F}, {0x1680, 0x169F}, {0x16A0, 0x16FF}, {0x1700, 0x171F},
    {0x1720, 0x173F}, {0x1740, 0x175F}, {0x1760, 0x177F}, {0x1780, 0x17FF}, {0x1800, 0x18FF}, {0x1900, 0x194F},
    {0x1950, 0x197F}, {0x1980, 0x19DF}, {0x19E0, 0x19FF}, {0x1A00, 0x1A1F}, {0x1A20, 0x1AAF}, {0x1B00, 0x1B7F},
    {0x1B80, 0x1BB9}, {0x1C00, 0x1C4F}, {0x1C50, 0x1C7F}, {0x1C80, 0x1CCF}, {0x1D00, 0x1D7F}, {0x1D80, 0x1DBF},
    {0x1DC0, 0x1DFF}, {0x1E00, 0x1EFF}, {0x1F00, 0x1FFF}, {0x2000, 0x206F}, {0x2070, 0x209F}, {0x20A0, 0x20CF},
    {0x20D0, 0x20FF}, {0x2100, 0x214F}, {0x2150, 0x218F}, {0x2190, 0x21FF}, {0x2200, 0x22FF}, {0x2300, 0x23FF},
    {0x2400, 0x243F}, {0x2440, 0x245F}, {0x2460, 0x24FF}, {0x2500, 0x257F}, {0x2580, 0x259F}, {0x25A0, 0x25FF},
    {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0x27C0, 0x27EF}, {0x27F0, 0x27FF}, {0x2800, 0x28FF}, {0x2900, 0x297F},
    {0x2980, 0x29FF}, {0x2A00, 0x2AFF}, {0x2B00, 0x2BFF}, {0x2C00, 0x2C5F}, {0x2C60, 0x2C7F}, {0x2C80, 0x2CFF},
    {0x2D00, 0x2D2F}, {0x2D30, 0x2D7F}, {0x2D80, 0x2DDF}, {0x2DE0, 0x2DFF}, {0x2E00, 0x2E7F}, {0x2E80, 0x2EFF},
    {0x2F00, 0x2FDF}, {0x2FF0, 0x2FFF}, {0x3000, 0x303F}, {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x3100, 0x312F},
    {0x3130, 0x318F}, {0x3190, 0x319F}, {0x31A0, 0x31BF}, {0x31C0, 0x31EF}, {0x31F0, 0x31FF}, {0x3200, 0x32FF},
    {0x3300, 0x33FF}, {0x3400, 0x4DBF}, {0x4DC0, 0x4DFF}, {0x4E00, 0x9FFF}, {0xA000, 0xA48F}, {0xA490, 0xA4CF},
    {0xA500, 0xA62F}, {0xA640, 0xA69F}, {0xA6A0, 0xA6FF}, {0xA700, 0xA71F}, {0xA720, 0xA7FF}, {0xA800, 0xA82F},
    {0xA840, 0xA87F}, {0xA880, 0xA8DF}, {0xA900, 0xA92F}, {0xA930, 0xA95F}, {0xA960, 0xA97F}, {0xAA00, 0xAA5F},
    {0xAA80, 0xAADF}, {0xAC00, 0xD7A3}, {0xD7B0, 0xD7FF}, {0xE000, 0xF8FF}, {0xF900, 0xFAFF}, {0xFB00, 0xFB4F},
    {0xFB50, 0xFDFF}, {0xFE00, 0xFE0F}, {0xFE10, 0xFE1F}, {0xFE20, 0xFE2F}, {0xFE30, 0xFE4F}, {0xFE50, 0xFE6F},
    {0xFE70, 0xFEFE}, {0xFF00, 0xFFEF}, {0xFFF0, 0xFFFD}, {0x10000, 0x1007F}, {0x10080, 0x100FF},
    {0x10100, 0x1013F}, {0x10140, 0x1018F}, {0x10190, 0x101CF}, {0x101D0, 0x101FF}, {0x10280, 0x1029F},
    {0x102A0, 0x102DF}, {0x10300, 0x1032F}, {0x10330, 0x1034F}, {0x10380, 0x1039F}, {0x103A0, 0x103DF},
    {0x10400, 0x1044F}, {0x10450, 0x1047F}, {0x10480, 0x104AF}, {0x10800, 0x1083F}, {0x10900, 0x1091F},
    {0x10920, 0x1093F}, {0x10A00, 0x10A5F}, {0x10B00, 0x10B3F}, {0x12000, 0x123FF}, {0x12400, 0x1247F},
    {0x13000, 0x1342F}, {0x1D000, 0x1D0FF}, {0x1D100, 0x1D1FF}, {0x1D200, 0x1D24F}, {0x1D300, 0x1D35F},
    {0x1D360, 0x1D37F}, {0x1D400, 0x1D7FF}, {0x1F000, 0x1F02F}, {0x1F030, 0x1F09F}, {0x20000, 0x2A6DF},
    {0x2A700, 0x2B77A}, {0x2F800, 0x2FA1F}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF},
};
constexpr int32_t cnBlockCount = static_cast<int32_t>(std::size(cnBlocks));

// Adds up the block sizes at compile time: 0x0000 to 0x001F gives 32, 0x0020 to 0x007F gives 96,
// and so on. The blocks must not overlap, or a TextPoint would be counted twice.
constexpr int32_t count_block_points() {
  int32_t n = 0;
  for (const rBlock& block : cnBlocks) n += block.last - block.first + 1;
  return n;
}
constexpr int32_t cnBlockPoints = count_block_points();

// 0-based index of the block holding the TextPoint, -1 when none does.
int32_t block_index(tTextPoint text_point) {
  const rBlock* end = cnBlocks + cnBlockCount;
  // Finds the first block whose end is not below the TextPoint, which needs the table in ascending
  // order. That block may still begin after it: 0x0800 lies between the blocks ending at 0x07FF
  // and starting at 0x0900, so the search stops at the latter and the test below answers -1. A
  // negative value stops at the first block and fails the same way.
  const rBlock* block =
      std::lower_bound(cnBlocks, end, text_point, [](const rBlock& b, tTextPoint t) { return b.last < t; });
  if (block == end || text_point < block->first) return -1;
  return static_cast<int32_t>(block - cnBlocks);
}

}  // namespace

// Turns the exception being handled into a result code. A negative code carried by an exError is
// kept, because callers recognise failures by the sign; a code of zero or above would look like a
// count or a unit, so the caller's failure code replaces it, as it does for foreign exceptions.
int32_t encoding_caught_code(int32_t failure) noexcept {
  try {
    // Without an exception in flight this would end the program, so the function may only be
    // called from a catch block.
    throw;
  } catch (const exError& e) {
    return e.Code() < 0 ? e.Code() : failure;
  } catch (...) {
    return failure;
  }
}

std::unique_ptr<cExceptionString> encoding_error_string(int32_t code) {
  return unit_error_string(code, encoding_error_string, cnEncodingCodes);
}

// ---- construction and class-level operations ----

cEncoding::cEncoding() = default;

// A full string is held through a plain pointer, so it has to be freed here; the byte and wide
// copies free themselves.
cEncoding::~cEncoding() { cEncoding::Release(); }

// Adopt fills the object made here, so this decides the class of the encoding that Adopt returns.
std::unique_ptr<cEncoding> cEncoding::CreateSame() const { return std::make_unique<cEncoding>(); }

// Builds a second encoding over the same text. With copy set, or when this one holds an own copy,
// the new one gets its own copy too; otherwise it refers to the same source, which must then
// outlive both. Null means that creation or association failed.
std::unique_ptr<cEncoding> cEncoding::Adopt(bool copy) {
  std::unique_ptr<cEncoding> same;
  try {
    same = CreateSame();
  } catch (const std::exception&) {
    return nullptr;
  }
  // Without a source there is nothing to hand on, and the fresh, unassociated encoding is a valid
  // answer rather than a failure.
  if (!same || !IsAssociated()) return same;
  const rDataSource& ds = mDataSource;
  // Own byte and wide copies live in the record itself and not behind its data pointer, so the
  // adopting branch has to choose between the two places.
  const bool own = ds.mode == AM_OWN_COPY;
  // Stands as the result if no case below matches, so an unknown kind ends in null.
  int32_t result = errEncoding_NotAssociated;
  // An attached twin would point into text that this object frees or replaces on its next change.
  // The attaching branch also reads the data pointers without asking for an own copy, so it relies
  // on IsAdopted to keep own copies out of it.
  if (copy || IsAdopted()) {
    switch (ds.kind) {
      case DS_CHARSTRING:
        result = same->AdoptCharString(own ? ds.copy8 : *ds.data.charstring, ds.start, false);
        break;
      case DS_WIDESTRING:
        result = same->AdoptWideString(own ? ds.copy16 : *ds.data.widestring, ds.start, false);
        break;
      case DS_FULLSTRING:
        result = same->AdoptFullString(ds.data.fullstring, ds.start, false);
        break;
      case DS_CHARS:
        result = same->AdoptChars(ds.data.chars, ds.start, false);
        break;
      case DS_WIDECHARS:
        result = same->AdoptWideChars(ds.data.widechars, ds.start, false);
        break;
      case DS_FULLCHARS:
        result = same->AdoptFullChars(ds.data.fullchars, ds.start, false);
        break;
      case DS_FLOW:
        // The size of a flow range includes the bytes before start, so offset, size and start have
        // to be passed on together and unchanged.
        result = same->AdoptFlowRange(ds.data.flow, ds.unit_width, ds.flow_offset, ds.size, ds.start, false);
        break;
      case DS_BUFFER:
        result = same->AdoptBuffer(ds.data.buffer, ds.unit_width, ds.size, ds.start, false);
        break;
      case DS_ENCODING:
        // No start is passed on, because AttachEncoding records a start of 0.
        result = same->AdoptEncoding(ds.data.encoding, false);
        break;
    }
  } else {
    switch (ds.kind) {
      case DS_CHARSTRING:
        result = same->AttachCharString(*ds.data.charstring, ds.start);
        break;
      case DS_WIDESTRING:
        result = same->AttachWideString(*ds.data.widestring, ds.start);
        break;
      case DS_FULLSTRING:
        result = same->AttachFullString(ds.data.fullstring, ds.start);
        break;
      case DS_CHARS:
        result = same->AttachChars(ds.data.chars, ds.start);
        break;
      case DS_WIDECHARS:
        result = same->AttachWideChars(ds.data.widechars, ds.start);
        break;
      case DS_FULLCHARS:
        result = same->AttachFullChars(ds.data.fullchars, ds.start);
        break;
      case DS_FLOW:
        result = same->AttachFlowRange(ds.data.flow, ds.unit_width, ds.flow_offset, ds.size, ds.start);
        break;
      case DS_BUFFER:
        result = same->AttachBuffer(ds.data.buffer, ds.unit_width, ds.size, ds.start);
        break;
      case DS_ENCODING:
        result = same->AttachEncoding(ds.data.encoding);
        break;
    }
  }
  // The partly set up encoding is destroyed on the way out, so a caller never receives one without
  // the text.
  if (result < 0) return nullptr;
  return same;
}

void cEncoding::Key(std::string& text) const {
  // The key follows the present unit width, so it can change when an edit widens the own copy. A
  // width outside the three known ones gives the empty text.
  switch (mDataSource.unit_width) {
    case EU_BYTE:
      text = "~{cp<#ASCII>}";
      break;
    case EU_WIDE:
      text = "~{cp<#UCS-2>}";
      break;
    case EU_FULL:
      text = "~{cp<#UCS-4>}";
      break;
    default:
      text.clear();
  }
}

void cEncoding::Name(std::string& text) const { text = "UCS"; }

void cEncoding::Description(std::string& text) const {
  localize_text(0,
                "<group> Universal <region> World <full> Universal Multiple-Octet Coded Character Set "
                "<standard> ISO/IEC 10646",
                0, 0, text);
}

// Unit and TextPoint are the same number in the base class. StoreValues, DFRead and the mapped
// block read go through this call, and a negative answer from it is treated as a failure code.
tTextPoint cEncoding::UnitToTextPoint(int32_t unit) const { return unit; }

int32_t cEncoding::TextPointToUnit(tTextPoint text_point) const { return text_point; }

// ---- reading units ----

int32_t cEncoding::UnitLength() const {
  // The number of units from start to the end, or a negative code without a source. Own byte and
  // wide copies are measured directly; the other kinds answer the count recorded when the source
  // was taken, which edits of an own full string must therefore keep up to date.
  const rDataSource& ds = mDataSource;
  switch (ds.kind) {
    case DS_CHARSTRING:
      return ds.mode == AM_OWN_COPY ? static_cast<int32_t>(ds.copy8.size()) : ds.count;
    case DS_WIDESTRING:
      return ds.mode == AM_OWN_COPY ? static_cast<int32_t>(ds.copy16.size()) : ds.count;
    case DS_FULLSTRING:
    case DS_CHARS:
    case DS_WIDECHARS:
    case DS_FULLCHARS:
    case DS_FLOW:
    case DS_BUFFER:
    case DS_ENCODING:
      return ds.count;
    default:
      return errEncoding_NotAssociated;
  }
}

// Reads one unit by its 0-based index, counted from start, without touching this encoding's
// cursor. The string kinds check the index against their present length; the character arrays and
// buffers use it as given, so callers must keep it from 0 to UnitLength() - 1.
int32_t cEncoding::ReadUnit(int32_t index) {
  const rDataSource& ds = mDataSource;
  // Computed in 64 bits, because start plus index may exceed 32 bits.
  const int64_t at = int64_t(ds.start) + index;
  try {
    switch (ds.kind) {
      case DS_CHARSTRING: {
        // A referenced string may have shrunk since it was attached.
        const std::string& text = ds.mode == AM_OWN_COPY ? ds.copy8 : *ds.data.charstring;
        if (index < 0 || at >= int64_t(text.size())) return errEncoding_DataReadFailure;
        // The cast keeps bytes from 0x80 up at 128 to 255. As signed characters they would turn
        // negative and be taken for failure codes.
        return static_cast<unsigned char>(text[size_t(at)]);
      }
      case DS_WIDESTRING: {
        const std::u16string& text = ds.mode == AM_OWN_COPY ? ds.copy16 : *ds.data.widestring;
        if (index < 0 || at >= int64_t(text.size())) return errEncoding_DataReadFailure;
        return text[size_t(at)];
      }
      case DS_FULLSTRING:
        if (index < 0 || at >= fullstring_length(ds.data.fullstring)) return errEncoding_DataReadFailure;
        return ds.data.fullstring[at];
      case DS_CHARS:
        return static_cast<unsigned char>(ds.data.chars[at]);
      case DS_WIDECHARS:
        return ds.data.widechars[at];
      case DS_FULLCHARS:
        return ds.data.fullchars[at];
      case DS_FLOW: {
        if (!unit_width_valid(ds.unit_width)) return errEncoding_NotAssociated;
        unsigned char bytes[4] = {};
        // For flows start counts bytes while index counts units: offset 100, start 4, index 3 and
        // a width of 2 give byte 110. Seeking for each unit makes the read independent of where
        // other users left the flow.
        if (!ds.data.flow->Seek(ds.flow_offset + ds.start + int64_t(index) * ds.unit_width) ||
            !ds.data.flow->Read(bytes, ds.unit_width))
          return errEncoding_DataReadFailure;
        return little_endian(bytes, ds.unit_width);
      }
      case DS_BUFFER:
        // As with flows, start is a byte offset and only the index is scaled by the width.
        return little_endian(ds.data.buffer + ds.start + int64_t(index) * ds.unit_width, ds.unit_width);
      case DS_ENCODING:
        // Get counts from 1, and in the base class it also moves the cursor of the encoding being
        // read.
        return ds.data.encoding->Get(index + 1);
      default:
        return errEncoding_NotAssociated;
    }
  } catch (const std::exception&) {
    return errEncoding_DataReadFailure;
  }
}

// Writes the text as little-endian units, with the key in front if asked. When the buffer is too
// small, size becomes 0 and the result is the number of bytes needed; on success size is left
// alone and the result is the number written. Five wide units with the 13-byte key "~{cp<#UCS-2>}"
// need 23 bytes.
int32_t cEncoding::ReadRaw(void* buffer, int32_t& size, bool with_key) {
  if (!buffer || size < 0) return errEncoding_WrongInputParameters;
  std::string key;
  int64_t needed = 0;
  const int32_t length = UnitLength();
  if (length < 0) return errEncoding_NotAssociated;
  const int32_t width = mDataSource.unit_width;
  const int32_t measured = at_edge(errEncoding_NotAssociated, [&]() -> int32_t {
    if (with_key) Key(key);
    needed = int64_t(length) * width + int64_t(key.size());
    // The result carries the byte count in 32 bits, so a larger text is refused before anything is
    // written.
    return needed > cnInt32Max ? errEncoding_NotAssociated : 0;
  });
  if (measured < 0) return measured;
  if (size < needed) {
    size = 0;
    return static_cast<int32_t>(needed);
  }
  return at_edge(errEncoding_DataWriteFailure, [&]() -> int32_t {
    auto* out = static_cast<unsigned char*>(buffer);
    std::memcpy(out, key.data(), key.size());
    out += key.size();
    const rDataSource& ds = mDataSource;
    // Whole units only: a 7-byte source of width 2 has a length of 3 and yields 6 bytes.
    const int64_t bytes = int64_t(length) * width;
    if (ds.kind == DS_FLOW) {
      if (!ds.data.flow->Seek(ds.flow_offset + ds.start) || !ds.data.flow->Read(out, static_cast<int32_t>(bytes)))
        raise_error(errZEFCall, "{cFlow.Seek & cFlow.Read}");
    } else if (ds.kind == DS_BUFFER) {
      // Buffers and flows can be copied as they are, because ReadUnit takes their bytes as
      // little-endian already. The other kinds are written unit by unit below, so the output order
      // does not depend on the machine.
      std::memcpy(out, ds.data.buffer + ds.start, size_t(bytes));
    } else {
      for (int32_t i = 0; i < length; ++i, out += width) {
        const int32_t unit = ReadUnit(i);
        // Raised only to leave the loop; at_edge turns it into the result. Units written before
        // the fault remain in the buffer.
        if (unit < 0) raise_error(errZEFCall, ds.kind == DS_ENCODING ? "{cEncoding.Get}" : "{read unit}");
        put_le_unit(out, width, uint32_t(unit));
      }
    }
    return static_cast<int32_t>(needed);
  });
}

// ---- the cursor ----

int32_t cEncoding::Length() { return UnitLength(); }

// The cursor holds the 0-based index of the unit that Next will read. First reads unit 0 and
// leaves the cursor at 1, so a following Next goes on with the second unit.
tTextPoint cEncoding::First() {
  if (UnitLength() <= 0) return cnEnd;
  mDataSource.position = 1;
  return ReadUnit(0);
}

tTextPoint cEncoding::Last() {
  const int32_t length = UnitLength();
  if (length <= 0) return cnEnd;
  // The cursor now stands behind the last unit: Next answers the end, and Prior delivers the last
  // unit once more.
  mDataSource.position = length;
  return ReadUnit(length - 1);
}

tTextPoint cEncoding::Get(int32_t index) {
  const int32_t length = UnitLength();
  if (length <= 0 || index < 1 || index > length) return cnEnd;
  // The 1-based index of the unit read is also the 0-based index of the one after it, so no
  // adjustment is needed for Next to continue.
  mDataSource.position = index;
  return ReadUnit(index - 1);
}

int32_t cEncoding::SetPosition(int32_t index) {
  const int32_t length = UnitLength();
  if (length <= 0) return cnEnd;
  // Puts the cursor on the unit, not behind it, so Next delivers the unit at this index. An index
  // outside the text is moved to the nearest end: with 5 units 0 becomes 1 and 99 becomes 5. The
  // cursor therefore cannot be placed past the end this way.
  mDataSource.position = std::clamp(index, 1, length) - 1;
  return mDataSource.position + 1;
}

int32_t cEncoding::Position() {
  // Zero stands for no text, since real positions count from 1. After the last unit has been read
  // the answer is the length plus 1.
  if (UnitLength() <= 0) return 0;
  return mDataSource.position + 1;
}

tTextPoint cEncoding::Next() {
  const int32_t length = UnitLength();
  if (length <= 0 || mDataSource.position >= length || mDataSource.position < 0) return cnEnd;
  // The cursor advances before the read, so it has moved on even when the unit could not be read.
  return ReadUnit(mDataSource.position++);
}

tTextPoint cEncoding::Prior() {
  const int32_t length = UnitLength();
  if (length <= 0 || mDataSource.position <= 0) return cnEnd;
  // A cursor beyond the end is first brought back to the length, then steps onto the last unit.
  mDataSource.position = std::min(mDataSource.position, length) - 1;
  return ReadUnit(mDataSource.position);
}

// ---- own copies ----

void cEncoding::FreeOwnedFullString() {
  rDataSource& ds = mDataSource;
  // Only the memory is released; the record still holds the old pointer. Each caller has to
  // overwrite the record at once, or the text would be freed twice. The owns flag keeps attached
  // full strings, which belong to somebody else, out of this.
  if (ds.owns && ds.kind == DS_FULLSTRING && ds.data.own_fullstring) fullstring_free(ds.data.own_fullstring);
}

// Replaces the present source by an empty own copy of the given width. The hint is kept for
// StoreValues, which reserves room by it. On failure the record has already been cleared, so the
// encoding is left without a source.
bool cEncoding::PrepareOwnCopy(int32_t unit_width, int32_t capacity_hint) {
  FreeOwnedFullString();
  rDataSource& ds = mDataSource;
  ds = rDataSource{};
  switch (unit_width) {
    case EU_BYTE:
      ds.kind = DS_CHARSTRING;
      break;
    case EU_WIDE:
      ds.kind = DS_WIDESTRING;
      break;
    case EU_FULL:
      ds.data.own_fullstring = fullstring_create(0);
      // Kind and ownership are not set yet, so a failed creation leaves a record that refers to
      // nothing.
      if (!ds.data.own_fullstring) return false;
      ds.kind = DS_FULLSTRING;
      break;
    default:
      return false;
  }
  ds.unit_width = static_cast<uint8_t>(unit_width);
  ds.mode = AM_OWN_COPY;
  ds.owns = 1;
  mCapacityHint = capacity_hint;
  return true;
}

// Drops the present source and returns a record ready for new content, with the cursor back at its
// default. The caller must have read all it needs from the old text before, and must then move in
// content of exactly the given length.
rDataSource& cEncoding::NewOwnCopy(uint8_t kind, int32_t unit_width, int32_t length) {
  FreeOwnedFullString();
  rDataSource& ds = mDataSource;
  ds = rDataSource{};
  ds.kind = kind;
  ds.unit_width = static_cast<uint8_t>(unit_width);
  ds.mode = AM_OWN_COPY;
  ds.owns = 1;
  ds.size = ds.count = length;
  return ds;
}

void cEncoding::TakeOwnBytes(std::string&& bytes) {
  // The size can still be read in the same statement, because std::move only marks the text as
  // movable; its content leaves with the assignment, after NewOwnCopy has returned.
  NewOwnCopy(DS_CHARSTRING, EU_BYTE, static_cast<int32_t>(bytes.size())).copy8 = std::move(bytes);
}

// Collects the values of a reader and keeps them as the own copy. The first value was already
// fetched when the reader was opened, so it comes in as an argument. Each value is stored as it
// is, checked for having a TextPoint, or translated into a unit, depending on store_as. The result
// is the number stored or the first negative code met, and nothing is stored after a failure.
int32_t cEncoding::StoreValues(int32_t value, rInsertableReader& reader, eStoreAs store_as) {
  try {
    std::vector<int32_t> values;
    values.reserve(ReserveForHint());
    int32_t largest = 0;
    // The end code is negative too, so it has to be told apart here before the next test takes
    // negative values for failures.
    while (value != cnEnd) {
      if (value < 0) return value;
      int32_t unit = value;
      if (store_as == eStoreAs::CheckedUnit) {
        const tTextPoint text_point = UnitToTextPoint(value);
        if (text_point < 0) return text_point;
      } else if (store_as == eStoreAs::UnitOfTextPoint) {
        unit = TextPointToUnit(value);
        if (unit < 0) return unit;
      }
      // Lengths are 32-bit throughout the record, so one more value could not be counted.
      if (values.size() == size_t(cnInt32Max)) return errEncoding_BufferCreate;
      values.push_back(unit);
      largest = std::max(largest, unit);
      value = insertable_reader_next(&reader);
    }
    mCapacityHint = 0;
    // The empty own copy made by PrepareOwnCopy stays as the result.
    if (values.empty()) return 0;
    // The narrowest copy that holds every value.
    const auto count = static_cast<int32_t>(values.size());
    // The largest value decides the width, whatever width was prepared: 0x41 with 0xE9 fits bytes,
    // 0x41 with 0x20AC needs wide units, and 0x41 with 0x1F600 needs full ones.
    if (largest <= 0xFF) {
      std::string bytes(values.size(), '\0');
      for (size_t i = 0; i < values.size(); ++i) bytes[i] = static_cast<char>(values[i]);
      TakeOwnBytes(std::move(bytes));
    } else if (largest <= 0xFFFF) {
      std::u16string wide(values.size(), u'\0');
      for (size_t i = 0; i < values.size(); ++i) wide[i] = static_cast<char16_t>(values[i]);
      NewOwnCopy(DS_WIDESTRING, EU_WIDE, count).copy16 = std::move(wide);
    } else {
      tFullChar* full = fullstring_create(count);
      if (!full) return errEncoding_BufferCreate;
      if (!fullstring_setlength(full, count, cnGrowthStep)) {
        // Until NewOwnCopy takes the pointer over, nothing else frees it.
        fullstring_free(full);
        return errEncoding_BufferCreate;
      }
      // Copies the values as one block, which relies on tFullChar having the size and layout of
      // int32_t.
      std::memcpy(full, values.data(), values.size() * sizeof(tFullChar));
      NewOwnCopy(DS_FULLSTRING, EU_FULL, count).data.own_fullstring = full;
    }
    return count;
  } catch (const std::exception&) {
    return errEncoding_BufferCreate;
  }
}

// With units equal to TextPoints in the base class, this and StoreTextPoints need neither check
// nor translation.
int32_t cEncoding::StoreUnits(int32_t value, rInsertableReader& reader) {
  return StoreValues(value, reader, eStoreAs::Value);
}

int32_t cEncoding::StoreTextPoints(int32_t value, rInsertableReader& reader) {
  return StoreValues(value, reader, eStoreAs::Value);
}

// ---- association ----

bool cEncoding::Release() {
  // Must come before the record is reset, because the reset wipes out the only pointer to the full
  // string.
  FreeOwnedFullString();
  mDataSource = rDataSource{};
  mCapacityHint = 0;
  return true;
}

bool cEncoding::PrepareAssociation(int32_t request, uint8_t kind, int32_t size, int32_t unit_width) {
  (void)kind;
  // Reading in place needs no preparation, and the present source is untouched at this point. The
  // request for an own copy, in contrast, replaces it by an empty copy.
  if (request == cnAssociateByReference) return true;
  if (request == cnAssociateOwnCopy) return PrepareOwnCopy(unit_width, size);
  return false;
}

int32_t cEncoding::BeginAttach(uint8_t kind, int32_t unit_width) {
  // Asks before releasing, so a refused association leaves the present source in place. The result
  // 0 means go on; callers return any other value as their own result.
  if (!PrepareAssociation(cnAssociateByReference, kind, 0, unit_width)) return errEncoding_SourceDataCompatibility;
  if (!Release()) return errEncoding_CantReAssociate;
  return 0;
}

// Fills the record for a source read in place. Size covers the whole source including the part
// before start, while count is the number of units from start on. Start itself counts units for
// texts and bytes for flows and buffers.
int32_t cEncoding::FinishAttach(uint8_t kind, int32_t unit_width, int32_t start, int32_t size, int32_t count,
                                const void* data, int64_t flow_offset) {
  rDataSource& ds = mDataSource;
  ds.unit_width = static_cast<uint8_t>(unit_width);
  ds.kind = kind;
  ds.mode = AM_ATTACHED;
  ds.owns = 0;
  ds.start = start;
  ds.flow_offset = flow_offset;
  ds.size = size;
  ds.count = count;
  ds.position = 0;
  // The data members share one pointer, which is read back through the member that belongs to the
  // kind. The caller must pass the matching type: the address of the string object for
  // DS_CHARSTRING, but the characters themselves for DS_CHARS.
  ds.data.any = data;
  return Length();
}

namespace {

// The size of a text counted in units, when start lies inside it; -1 otherwise.
int32_t checked_size(int64_t size, int32_t start) {
  // A start equal to the size is allowed and leaves no units: size 5 takes start 5 but refuses 6.
  // A negative size is refused as well, since a start of 0 already lies beyond it.
  if (size > cnInt32Max || start < 0 || start > size) return -1;
  return static_cast<int32_t>(size);
}

}  // namespace

int32_t cEncoding::AttachText(uint8_t kind, int32_t unit_width, const void* text, int64_t length, int32_t start) {
  // Checked before BeginAttach, so a bad start does not cost the present source. A text of 10
  // units with start 3 is recorded with size 10 and count 7.
  const int32_t size = checked_size(length, start);
  if (size < 0) return errEncoding_WrongInputParameters;
  if (const int32_t code = BeginAttach(kind, unit_width)) return code;
  return FinishAttach(kind, unit_width, start, size, size - start, text, 0);
}

int32_t cEncoding::AttachCharString(const std::string& text, int32_t start) {
  // The address of the string object is kept, not that of its characters, so the string may
  // reallocate while attached but must not be destroyed.
  return AttachText(DS_CHARSTRING, EU_BYTE, &text, int64_t(text.size()), start);
}

int32_t cEncoding::AttachWideString(const std::u16string& text, int32_t start) {
  return AttachText(DS_WIDESTRING, EU_WIDE, &text, int64_t(text.size()), start);
}

int32_t cEncoding::AttachFullString(const tFullChar* text, int32_t start) {
  if (!text) return errEncoding_WrongInputParameters;
  return AttachText(DS_FULLSTRING, EU_FULL, text, fullstring_length(text), start);
}

int32_t cEncoding::AttachFlow(cFlow* flow, int32_t unit_width, int32_t start) {
  if (!flow || !unit_width_valid(unit_width)) return errEncoding_WrongInputParameters;
  // A flow that is closed or not readable reports -1 here and is refused below like one whose size
  // cannot be found.
  const int64_t total =
      zef_guarded(nullptr, int64_t(-1), [&] { return flow->IsOpened() && flow->IsReadable() ? flow->Size() : -1; });
  if (total < 0) return errEncoding_WrongInputParameters;
  const int32_t size = checked_size(total, start);
  if (size < 0) return errEncoding_WrongInputParameters;
  if (const int32_t code = BeginAttach(DS_FLOW, unit_width)) return code;
  // Start and size are bytes, and the division drops an incomplete unit at the end: 11 bytes of
  // width 2 give 5 units.
  return FinishAttach(DS_FLOW, unit_width, start, size, (size - start) / unit_width, flow, 0);
}

int32_t cEncoding::AttachFlowRange(cFlow* flow, int32_t unit_width, int64_t offset, int64_t size, int32_t start) {
  if (!flow || !unit_width_valid(unit_width) || offset < 0 || size < 0) return errEncoding_WrongInputParameters;
  // The range is tested while the present source is still held, so a refusal changes nothing.
  const bool usable = flow_range_readable(flow, offset, size);
  const int32_t checked = checked_size(size, start);
  if (!usable || checked < 0) return errEncoding_WrongInputParameters;
  if (const int32_t code = BeginAttach(DS_FLOW, unit_width)) return code;
  // Start is relative to the range: offset 100, size 20, start 4 and width 4 give 4 units, the
  // first at byte 104 of the flow.
  return FinishAttach(DS_FLOW, unit_width, start, checked, (checked - start) / unit_width, flow, offset);
}

int32_t cEncoding::AttachBuffer(const void* buffer, int32_t unit_width, int32_t size, int32_t start) {
  if (!buffer || !unit_width_valid(unit_width) || checked_size(size, start) < 0) return errEncoding_WrongInputParameters;
  if (const int32_t code = BeginAttach(DS_BUFFER, unit_width)) return code;
  return FinishAttach(DS_BUFFER, unit_width, start, size, (size - start) / unit_width, buffer, 0);
}

int32_t cEncoding::AttachChars(const char* text, int32_t start) {
  if (!text) return errEncoding_WrongInputParameters;
  // The length is measured once and recorded; the array must stay unchanged in length while it is
  // attached.
  return AttachText(DS_CHARS, EU_BYTE, text, int64_t(char_length(text)), start);
}

int32_t cEncoding::AttachWideChars(const char16_t* text, int32_t start) {
  if (!text) return errEncoding_WrongInputParameters;
  return AttachText(DS_WIDECHARS, EU_WIDE, text, int64_t(widechar_length(text)), start);
}

int32_t cEncoding::AttachFullChars(const int32_t* text, int32_t start) {
  if (!text) return errEncoding_WrongInputParameters;
  return AttachText(DS_FULLCHARS, EU_FULL, text, int64_t(fullchar_length(text)), start);
}

bool cEncoding::ChainReaches(const cEncoding* target) const {
  // The step to the next encoding runs only after the kind test below has passed, since the shared
  // data pointer means something else for the other kinds. The encoding itself counts as reached.
  for (const cEncoding* e = this; e; e = e->mDataSource.data.encoding) {
    if (e == target) return true;
    if (e->mDataSource.kind != DS_ENCODING) return false;
  }
  return false;
}

int32_t cEncoding::AttachEncoding(cEncoding* other) {
  // An encoding that reads itself, directly or through others, would never stop reading.
  if (!other || other->ChainReaches(this)) return errEncoding_WrongInputParameters;
  // The other encoding delivers TextPoints, which may need the full width whatever its own units
  // are.
  if (const int32_t code = BeginAttach(DS_ENCODING, EU_FULL)) return code;
  const int32_t length = other->Length();
  // The previous source is already released here, so this failure leaves the encoding without any
  // source.
  if (length < 0) return errEncoding_NotAssociated;
  return FinishAttach(DS_ENCODING, EU_FULL, 0, length, length, other, 0);
}

// Common path of the adopting operations: release, make an empty own copy, open the reader, skip,
// store. Open must return the first value or a negative code. Because the release comes first, the
// source must not be this encoding's own copy, which the callers test where it can happen. A
// failure after the release leaves the old text gone.
template <class Open>
int32_t cEncoding::AdoptFrom(uint8_t kind, int32_t unit_width, int64_t expected, int32_t skip, bool text_points,
                             Open&& open) {
  if (skip < 0) return errEncoding_WrongInputParameters;
  if (!Release()) return errEncoding_CantReAssociate;
  // Only a size estimate for reserving room: 10 expected with 3 skipped gives 7, and skipping more
  // than there is gives 0.
  const auto hint = static_cast<int32_t>(std::clamp<int64_t>(expected - skip, 0, cnInt32Max));
  if (!PrepareAssociation(cnAssociateOwnCopy, kind, hint, unit_width)) return errEncoding_BufferCreate;
  rInsertableReader reader;  // closed by its destructor in every case
  int32_t value = open(reader);
  // Skips values as the reader delivers them. For "abcde" and a skip of 2, opening yields a, the
  // two steps yield b and c, and storing begins with c for a result of 3.
  for (int32_t i = 0; i < skip && value >= 0; ++i) value = insertable_reader_next(&reader);
  // Skipping the whole text leaves an empty copy, as an empty source does.
  if (value == cnEnd) return 0;
  if (value < 0) return value;
  return text_points ? StoreTextPoints(value, reader) : StoreUnits(value, reader);
}

int32_t cEncoding::AdoptCharString(const std::string& text, int32_t skip, bool expand) {
  // Releasing first would empty the text if it is this encoding's own copy.
  if (&text == &mDataSource.copy8) return errEncoding_WrongInputParameters;
  return AdoptFrom(DS_CHARSTRING, EU_BYTE, int64_t(text.size()), skip, false,
                   [&](rInsertableReader& r) { return insertable_reader_open_charstring(text, &r, expand); });
}

int32_t cEncoding::AdoptWideString(const std::u16string& text, int32_t skip, bool expand) {
  if (&text == &mDataSource.copy16) return errEncoding_WrongInputParameters;
  return AdoptFrom(DS_WIDESTRING, EU_WIDE, int64_t(text.size()), skip, false,
                   [&](rInsertableReader& r) { return insertable_reader_open_widestring(text, &r, expand); });
}

int32_t cEncoding::AdoptFullString(const tFullChar* text, int32_t skip, bool expand) {
  // Releasing first would free the text if it is this encoding's own copy.
  if (!text || (mDataSource.owns && text == mDataSource.data.fullstring)) return errEncoding_WrongInputParameters;
  return AdoptFrom(DS_FULLSTRING, EU_FULL, fullstring_length(text), skip, false,
                   [&](rInsertableReader& r) { return insertable_reader_open_fullstring(text, &r, expand); });
}

int32_t cEncoding::AdoptFlowRange(cFlow* flow, int32_t unit_width, int64_t offset, int64_t size, int32_t start,
                                  bool expand) {
  if (!flow || !unit_width_valid(unit_width) || checked_size(size, start) < 0 || offset < 0)
    return errEncoding_WrongInputParameters;
  // The start is added to the offset and taken from the size, so the reader begins behind it and
  // nothing is left to skip. It counts bytes and could not be used as a number of values for wider
  // units.
  const int32_t result =
      AdoptFrom(DS_FLOW, unit_width, (size - start) / unit_width, 0, false, [&](rInsertableReader& r) {
        return insertable_reader_open_flow(flow, unit_width, &r, offset + start, size - start, expand);
      });
  return result < 0 ? result : Length();
}

int32_t cEncoding::AdoptBuffer(const void* buffer, int32_t unit_width, int32_t size, int32_t start, bool expand) {
  // A null buffer of size 0 counts as an empty text and leaves an empty own copy. The width does
  // not matter much then, so an invalid one becomes EU_BYTE instead of being refused.
  if (!buffer && size == 0) {
    if (!Release()) return errEncoding_CantReAssociate;
    return PrepareAssociation(cnAssociateOwnCopy, DS_BUFFER, 0, unit_width_valid(unit_width) ? unit_width : EU_BYTE)
               ? 0
               : errEncoding_BufferCreate;
  }
  if (!buffer || !unit_width_valid(unit_width) || checked_size(size, start) < 0) return errEncoding_WrongInputParameters;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  return AdoptFrom(DS_BUFFER, unit_width, (size - start) / unit_width, 0, false,
                   [&](rInsertableReader& r) {
                     return insertable_reader_open_buffer(bytes + start, unit_width, size - start, &r, expand);
                   });
}

int32_t cEncoding::AdoptChars(const char* text, int32_t skip, bool expand) {
  if (!text) return errEncoding_WrongInputParameters;
  return AdoptFrom(DS_CHARS, EU_BYTE, int64_t(char_length(text)), skip, false,
                   [&](rInsertableReader& r) { return insertable_reader_open_chars(text, &r, expand); });
}

int32_t cEncoding::AdoptWideChars(const char16_t* text, int32_t skip, bool expand) {
  if (!text) return errEncoding_WrongInputParameters;
  return AdoptFrom(DS_WIDECHARS, EU_WIDE, int64_t(widechar_length(text)), skip, false,
                   [&](rInsertableReader& r) { return insertable_reader_open_widechars(text, &r, expand); });
}

int32_t cEncoding::AdoptFullChars(const int32_t* text, int32_t skip, bool expand) {
  if (!text) return errEncoding_WrongInputParameters;
  return AdoptFrom(DS_FULLCHARS, EU_FULL, int64_t(fullchar_length(text)), skip, false,
                   [&](rInsertableReader& r) { return insertable_reader_open_fullchars(text, &r, expand); });
}

int32_t cEncoding::AdoptEncoding(cEncoding* other, bool expand) {
  // Releasing this encoding first would pull the text from under its own reader.
  if (!other || other == this) return errEncoding_WrongInputParameters;
  // The length only serves as a hint, so a negative code from an unassociated source counts as 0.
  // The values are TextPoints and not units, hence StoreTextPoints.
  return AdoptFrom(DS_ENCODING, EU_FULL, std::max(other->Length(), 0), 0, true,
                   [&](rInsertableReader& r) { return insertable_reader_open_encoding(other, &r, expand); });
}

// ---- editing own copies ----

namespace {

// The unit width a TextPoint needs.
int32_t width_for(tTextPoint text_point) {
  // The limits belong to the narrower width: 0xFF still fits a byte and 0x100 does not. A negative
  // value would come out as a byte, so callers refuse it beforehand.
  if (text_point > 0xFFFF) return EU_FULL;
  if (text_point > 0xFF) return EU_WIDE;
  return EU_BYTE;
}

}  // namespace

// Rebuilds the own copy with another width and length, padding with fill when it grows. The new
// text is completed before the old one is dropped, so a raised failure leaves the copy as it was.
// Failures are raised, not returned, which is why callers run inside at_edge.
void cEncoding::ChangeUnitWidth(int32_t unit_width, int32_t length, int32_t fill) {
  rDataSource& ds = mDataSource;
  if (ds.mode != AM_OWN_COPY || length < 0) fail(errEncoding_DataWriteFailure, "{own copy}");
  // NewOwnCopy resets the record and the cursor with it, so the position is saved here and put
  // back at the end.
  const int32_t position = ds.position;
  if (!unit_width_valid(ds.unit_width)) raise_error(errNotExpected, "{mDataSource.enunit}");
  const int32_t old_length = UnitLength();
  const int32_t copied = std::min(old_length, length);
  const int32_t limit = unit_width == EU_BYTE ? 0xFF : unit_width == EU_WIDE ? 0xFFFF : cnInt32Max;
  if (length > old_length) {
    if (fill < 0) raise_error(errNotExpected, "{padd<0}");
    if (fill > limit) raise_error(errNotExpected, unit_width == EU_BYTE ? "{padd>$FF}" : "{padd>$FFFF}");
  }
  auto unit_at = [&](int32_t i) {
    const int32_t unit = ReadUnit(i);
    if (unit < 0) raise_error(errNotExpected, "{mDataSource.enunit}");
    // A unit that does not fit the new width stops the change instead of being cut off: 0x20AC
    // cannot go into a byte copy.
    if (unit > limit) raise_error(errNotExpected, unit_width == EU_BYTE ? "{copy>$FF}" : "{copy>$FFFF}");
    return unit;
  };
  switch (unit_width) {
    case EU_BYTE: {
      std::string bytes(size_t(length), static_cast<char>(fill));
      for (int32_t i = 0; i < copied; ++i) bytes[size_t(i)] = static_cast<char>(unit_at(i));
      TakeOwnBytes(std::move(bytes));
      break;
    }
    case EU_WIDE: {
      std::u16string wide(size_t(length), static_cast<char16_t>(fill));
      for (int32_t i = 0; i < copied; ++i) wide[size_t(i)] = static_cast<char16_t>(unit_at(i));
      NewOwnCopy(DS_WIDESTRING, EU_WIDE, length).copy16 = std::move(wide);
      break;
    }
    case EU_FULL: {
      tFullChar* full = fullstring_create(length);
      if (!full) raise_error(errZEFCall, "{fullstring_create}");
      if (!fullstring_setlength(full, length, cnGrowthStep)) {
        fullstring_free(full);
        raise_error(errZEFCall, "{fullstring_setlength}");
      }
      // Reading an old unit may raise, and the new string is not owned by the record yet, so it
      // has to be freed here before the failure travels on.
      try {
        for (int32_t i = 0; i < length; ++i) full[i] = i < copied ? unit_at(i) : fill;
      } catch (...) {
        fullstring_free(full);
        throw;
      }
      NewOwnCopy(DS_FULLSTRING, EU_FULL, length).data.own_fullstring = full;
      break;
    }
    default:
      raise_error(errNotExpected, "{new_eu<>(EU_WIDE or EU_FULL)}");
  }
  mDataSource.position = position;
}

void cEncoding::WidenFor(tTextPoint text_point) {
  const int32_t wanted = width_for(text_point);
  // Copies are only ever widened here: a byte copy becomes wide for 0x20AC, while a wide copy
  // stays wide for 0x41.
  if (wanted <= mDataSource.unit_width) return;
  try {
    ChangeUnitWidth(wanted, UnitLength(), 0);
  } catch (const std::exception&) {
    // Replaces the detailed error, so the editing operations report a TextPoint that cannot be
    // held rather than a general write failure.
    fail(errEncoding_TextPointOutOfRange, "{widen}");
  }
}

namespace {

// Edits of the three kinds of own copy; each raises on failure and keeps the copy as it was.
void own_set(rDataSource& ds, int32_t index, int32_t value) {
  // The casts keep only the low bits, so the value must already fit the unit width; Modify widens
  // the copy first.
  switch (ds.kind) {
    case DS_CHARSTRING:
      ds.copy8[size_t(index)] = static_cast<char>(value);
      break;
    case DS_WIDESTRING:
      ds.copy16[size_t(index)] = static_cast<char16_t>(value);
      break;
    default:
      // The default case is the full string, whose setter counts from 1 while index counts from 0.
      if (!fullstring_set(ds.data.own_fullstring, index + 1, value))
        fail(errEncoding_DataWriteFailure, "{fullstring_set}");
  }
}

void own_insert(rDataSource& ds, int32_t index, int32_t count, int32_t value) {
  switch (ds.kind) {
    case DS_CHARSTRING:
      ds.copy8.insert(size_t(index), size_t(count), static_cast<char>(value));
      break;
    case DS_WIDESTRING:
      ds.copy16.insert(size_t(index), size_t(count), static_cast<char16_t>(value));
      break;
    default: {
      // Still the old length: the callers update the count only after the edit has succeeded.
      const int32_t length = ds.count;
      if (!fullstring_setlength(ds.data.own_fullstring, length + count, cnGrowthStep))
        fail(errEncoding_DataWriteFailure, "{fullstring_setlength}");
      tFullChar* text = ds.data.own_fullstring;
      // Length 5, index 1 and count 2: the string grows to 7, the 4 units from index 1 move to
      // index 3, and indexes 1 and 2 are filled. The ranges may overlap, hence memmove.
      std::memmove(text + index + count, text + index, size_t(length - index) * sizeof(tFullChar));
      std::fill(text + index, text + index + count, value);
    }
  }
}

void own_erase(rDataSource& ds, int32_t index, int32_t count) {
  switch (ds.kind) {
    case DS_CHARSTRING:
      ds.copy8.erase(size_t(index), size_t(count));
      break;
    case DS_WIDESTRING:
      ds.copy16.erase(size_t(index), size_t(count));
      break;
    default: {
      const int32_t length = ds.count;
      tFullChar* text = ds.data.own_fullstring;
      // The tail must move down before the string is shortened, or it would be cut off. Length 5,
      // index 1 and count 2 move the last 2 units to index 1 and leave 3.
      std::memmove(text + index, text + index + count, size_t(length - index - count) * sizeof(tFullChar));
      if (!fullstring_setlength(ds.data.own_fullstring, length - count, cnGrowthStep))
        fail(errEncoding_DataWriteFailure, "{fullstring_setlength}");
    }
  }
}

void own_resize(rDataSource& ds, int32_t length, int32_t fill) {
  switch (ds.kind) {
    case DS_CHARSTRING:
      ds.copy8.resize(size_t(length), static_cast<char>(fill));
      break;
    case DS_WIDESTRING:
      ds.copy16.resize(size_t(length), static_cast<char16_t>(fill));
      break;
    default: {
      const int32_t old_length = ds.count;
      if (!fullstring_setlength(ds.data.own_fullstring, length, cnGrowthStep))
        raise_error(errZEFCall, "{fullstring_setlength}");
      tFullChar* text = ds.data.own_fullstring;
      // Only the added part is filled; the count in the record still gives the old length at this
      // point.
      if (length > old_length) std::fill(text + old_length, text + length, fill);
    }
  }
}

}  // namespace

// Replaces the unit at a 1-based index and returns the one that was there. Modify(2, 0x20AC) on
// the byte copy "abc" turns it into a wide copy and returns 0x62.
tTextPoint cEncoding::Modify(int32_t index, tTextPoint text_point) {
  return at_edge(errEncoding_DataWriteFailure, [&]() -> int32_t {
    if (mDataSource.mode != AM_OWN_COPY) return errEncoding_DataWriteFailure;
    if (text_point < 0) return errEncoding_TextPointOutOfRange;
    if (index < 1 || index > UnitLength()) return cnEnd;
    // Has to precede the write, which would otherwise cut the value to the old width. Widening
    // keeps the values, so the previous unit can still be read afterwards.
    WidenFor(text_point);
    mDataSource.position = index - 1;
    const int32_t previous = ReadUnit(index - 1);
    own_set(mDataSource, index - 1, text_point);
    return previous;
  });
}

int32_t cEncoding::SetLength(int32_t length, tTextPoint fill) {
  return at_edge(errEncoding_DataWriteFailure, [&]() -> int32_t {
    // The reference stays valid across ChangeUnitWidth, because the record is overwritten in place
    // and not exchanged for another object.
    rDataSource& ds = mDataSource;
    if (ds.mode != AM_OWN_COPY || length < 0) return errEncoding_DataWriteFailure;
    const int32_t old_length = UnitLength();
    if (length > old_length) {
      if (fill < 0) raise_error(errNotExpected, "{padd<0}");
      // A fill value too wide for the copy changes width and length in one rebuild; otherwise the
      // copy is resized as it is. The fill matters only when the text grows, so it is not checked
      // when it shrinks.
      if (width_for(fill) > ds.unit_width) {
        try {
          ChangeUnitWidth(width_for(fill), length, fill);
        } catch (const std::exception&) {
          raise_error(errPrivateCall, "{ds_grow_to_encoding_units}");
        }
      } else {
        own_resize(ds, length, fill);
      }
    } else if (length < old_length) {
      own_resize(ds, length, 0);
    }
    // UnitLength answers the count for full strings, so it has to follow the new length before
    // Length is called.
    ds.size = ds.count = length;
    // A cursor beyond the new end goes to the last unit: length 3 and position 5 give 2, and an
    // empty text gives 0. A cursor exactly at the end stays there.
    if (ds.position > length) ds.position = std::max(length - 1, 0);
    return Length();
  });
}

int32_t cEncoding::Insert(int32_t index, int32_t count, tTextPoint text_point) {
  return at_edge(errEncoding_DataWriteFailure, [&]() -> int32_t {
    rDataSource& ds = mDataSource;
    if (ds.mode != AM_OWN_COPY) return errEncoding_DataWriteFailure;
    if (count <= 0) return errEncoding_WrongInputParameters;
    const int32_t length = UnitLength();
    // The units go in before an existing one, so this cannot append and an empty copy answers the
    // end code. SetLength is the operation that adds units at the end.
    if (length <= 0 || index < 1 || index > length) return cnEnd;
    if (text_point < 0) return errEncoding_TextPointOutOfRange;
    // Compares by subtraction, because length + count could itself overflow.
    if (count > cnInt32Max - length) return errEncoding_WrongInputParameters;
    WidenFor(text_point);
    own_insert(ds, index - 1, count, text_point);
    ds.size = ds.count = length + count;
    // Leaves the cursor on the first inserted unit, so Next delivers it.
    ds.position = index - 1;
    return count;
  });
}

int32_t cEncoding::Delete(int32_t index, int32_t count) {
  return at_edge(errEncoding_DataWriteFailure, [&]() -> int32_t {
    rDataSource& ds = mDataSource;
    if (ds.mode != AM_OWN_COPY) return errEncoding_DataWriteFailure;
    if (count <= 0) return errEncoding_WrongInputParameters;
    const int32_t length = UnitLength();
    if (length <= 0 || index < 1 || index > length) return cnEnd;
    // A count reaching past the end is cut to what is there: length 5, index 4 and count 9 delete
    // 2 units.
    count = std::min(count, length - index + 1);
    own_erase(ds, index - 1, count);
    ds.size = ds.count = length - count;
    // The cursor stands on the unit that followed the deleted ones. If the end was deleted it
    // equals the new length, and Next answers the end.
    ds.position = index - 1;
    return count;
  });
}

// ---- representable TextPoints ----

tTextPoint cEncoding::FirstTextPoint() { return cnBlocks[0].first; }

tTextPoint cEncoding::LastTextPoint() { return cnBlocks[cnBlockCount - 1].last; }

int32_t cEncoding::TextPointCount() { return cnBlockPoints; }

tTextPoint cEncoding::NextTextPoint(tTextPoint text_point) {
  // Steps through the representable values and jumps over gaps: 0x07FF is followed by 0x0900. A
  // value inside a gap, such as 0x0800, is refused rather than moved to the next block, and so is
  // the step beyond the last block.
  const int32_t block = block_index(text_point);
  if (block < 0) return errEncoding_TextPointOutOfRange;
  if (text_point < cnBlocks[block].last) return text_point + 1;
  if (block + 1 == cnBlockCount) return errEncoding_TextPointOutOfRange;
  return cnBlocks[block + 1].first;
}

tTextPoint cEncoding::PriorTextPoint(tTextPoint text_point) {
  // The mirror of NextTextPoint: 0x0900 is preceded by 0x07FF, and the first TextPoint has no
  // predecessor.
  const int32_t block = block_index(text_point);
  if (block < 0) return errEncoding_TextPointOutOfRange;
  if (text_point > cnBlocks[block].first) return text_point - 1;
  if (block == 0) return errEncoding_TextPointOutOfRange;
  return cnBlocks[block - 1].last;
}

// ---- data-feeding session ----

int32_t cEncoding::DFStart() {
  // One session at a time: a second start is refused and leaves the running one where it is.
  if (mSession) return errEncoding_ExistingSession;
  if (!IsAssociated() || Length() <= 0) return cnEnd;
  try {
    mSession = std::make_unique<rSession>();
  } catch (const std::exception&) {
    return errEncoding_WrongInputParameters;
  }
  // The result is already the first TextPoint, so a caller that ignores it loses the beginning of
  // the text.
  return DFRead();
}

tTextPoint cEncoding::DFRead() {
  if (!mSession) return errEncoding_ExistingSession;
  return at_edge(errEncoding_SystemFailure, [&]() -> int32_t {
    rSession& session = *mSession;
    // Past the end the cursor would be put back on the last unit and read it forever.
    if (session.next > UnitLength()) {
      session.last_unit = 0;
      return cnEnd;
    }
    // The session counts units from 1 in next and does not trust the cursor, which Get, Prior or
    // an edit may have moved in between. The qualified calls use the base versions, which step by
    // single units.
    if (mDataSource.position != session.next - 1) cEncoding::SetPosition(session.next);
    const int32_t unit = cEncoding::Next();
    if (unit == cnEnd) session.last_unit = 0;
    // The session does not advance on a failure, so the next call tries the same unit again.
    if (unit < 0) return unit;
    session.last_unit = unit;
    ++session.next;
    // The unit is already counted here, so one without a TextPoint yields its negative code once
    // and reading continues behind it.
    return UnitToTextPoint(unit);
  });
}

int32_t cEncoding::ReadUnits(int32_t index, int32_t count, tTextPoint* out) {
  // Reads count units from a 0-based index in one go, where the source allows it, and answers
  // count or a negative code. On failure the first part of out may already be overwritten.
  const rDataSource& ds = mDataSource;
  const int64_t at = int64_t(ds.start) + index;
  auto widen = [&](const auto* units) {
    for (int32_t k = 0; k < count; ++k) out[k] = static_cast<tTextPoint>(units[at + k]);
    return count;
  };
  try {
    switch (ds.kind) {
      case DS_CHARSTRING: {
        const std::string& text = ds.mode == AM_OWN_COPY ? ds.copy8 : *ds.data.charstring;
        // A string that has become shorter falls through to the unit loop at the end, which finds
        // the exact unit that is missing.
        if (index < 0 || at + count > int64_t(text.size())) break;
        return widen(reinterpret_cast<const unsigned char*>(text.data()));
      }
      case DS_WIDESTRING: {
        const std::u16string& text = ds.mode == AM_OWN_COPY ? ds.copy16 : *ds.data.widestring;
        if (index < 0 || at + count > int64_t(text.size())) break;
        return widen(text.data());
      }
      case DS_CHARS:
        return widen(reinterpret_cast<const unsigned char*>(ds.data.chars));
      case DS_WIDECHARS:
        return widen(ds.data.widechars);
      case DS_FULLCHARS:
        return widen(ds.data.fullchars);
      case DS_BUFFER:
        // Start is a byte offset, so it can be added to a unit index only when units are single
        // bytes; wider units need the address computed below.
        if (ds.unit_width == EU_BYTE) return widen(ds.data.buffer);
        for (int32_t k = 0; k < count; ++k)
          out[k] = little_endian(ds.data.buffer + ds.start + (int64_t(index) + k) * ds.unit_width, ds.unit_width);
        return count;
      case DS_FLOW: {
        if (!unit_width_valid(ds.unit_width)) return errEncoding_NotAssociated;
        // One read per piece instead of a seek and a read per unit.
        unsigned char bytes[4096];
        const int32_t per_piece = int32_t(sizeof bytes) / ds.unit_width;
        // One seek is enough, because the pieces are read one after the other.
        if (!ds.data.flow->Seek(ds.flow_offset + ds.start + int64_t(index) * ds.unit_width))
          return errEncoding_DataReadFailure;
        for (int32_t done = 0; done < count;) {
          // With single bytes 5000 units are read as 4096 and then 904; with a width of 4 a full
          // piece holds 1024 units.
          const int32_t piece = std::min(per_piece, count - done);
          if (!ds.data.flow->Read(bytes, piece * ds.unit_width)) return errEncoding_DataReadFailure;
          if (ds.unit_width == EU_BYTE)
            for (int32_t k = 0; k < piece; ++k) out[done + k] = bytes[k];
          else
            for (int32_t k = 0; k < piece; ++k) out[done + k] = little_endian(bytes + k * ds.unit_width, ds.unit_width);
          done += piece;
        }
        return count;
      }
      default:
        break;
    }
  } catch (const std::exception&) {
    return errEncoding_DataReadFailure;
  }
  // Full strings and chained encodings: unit by unit.
  for (int32_t k = 0; k < count; ++k) {
    const int32_t unit = ReadUnit(index + k);
    if (unit < 0) return unit;
    out[k] = unit;
  }
  return count;
}

namespace {

// Up to capacity TextPoints of the session, one DFRead each; a negative value is stored last.
int32_t read_one_by_one(cEncoding& encoding, tTextPoint* buffer, int32_t capacity) {
  // The negative code that ends the loop is stored and counted too. With two units left and room
  // for eight, the buffer receives both units and the end code, and the result is 3.
  int32_t stored = 0;
  while (stored < capacity) {
    const tTextPoint text_point = encoding.DFRead();
    buffer[stored++] = text_point;
    if (text_point < 0) break;
  }
  return stored;
}

}  // namespace

int32_t cEncoding::DFReadBlock(tTextPoint* buffer, int32_t capacity) {
  // Only the base class is known to read one unit per TextPoint without translation.
  if (typeid(*this) == typeid(cEncoding)) return DFReadBlockMapped(buffer, capacity, nullptr);
  if (!buffer || capacity <= 0) return 0;
  return read_one_by_one(*this, buffer, capacity);
}

// Delivers a block of the session, translating units up to 0xFF by the table and larger ones by
// UnitToTextPoint; a null table delivers the units themselves. It leaves the session as the same
// number of DFRead calls would, and hands unusual cases to exactly those calls.
int32_t cEncoding::DFReadBlockMapped(tTextPoint* buffer, int32_t capacity, const tTextPoint* table) {
  if (!buffer || capacity <= 0) return 0;
  auto one_by_one = [&] { return read_one_by_one(*this, buffer, capacity); };
  if (!mSession) return one_by_one();
  rSession& session = *mSession;
  const int32_t length = UnitLength();
  const int32_t from = session.next - 1;
  // With a length of 10, next at 8 and room for 8, from is 7 and 3 units are read. The end code is
  // then delivered by the following call.
  int32_t count = length < 0 ? 0 : std::min(capacity, length - from);
  // The end, and sources that cannot say their length, as DFRead answers them.
  if (count <= 0) return one_by_one();
  // A unit that cannot be read: DFRead finds it again and delivers the ones before it.
  if (ReadUnits(from, count, buffer) < 0) return one_by_one();
  // Taken before the translation overwrites the units in the buffer.
  int32_t last_unit = buffer[count - 1];
  if (table) {
    for (int32_t k = 0; k < count; ++k) {
      const int32_t unit = buffer[k];
      const tTextPoint text_point = unit <= 0xFF ? table[unit] : UnitToTextPoint(unit);
      buffer[k] = text_point;
      // A unit without a TextPoint ends the block, with its code as the last entry. The units
      // behind it were read but are not counted, so the next call reads them again.
      if (text_point < 0) {
        last_unit = unit;
        count = k + 1;
        break;
      }
    }
  }
  // Moves the session and the cursor together, so that a DFRead after the block continues without
  // repositioning.
  session.next += count;
  session.last_unit = last_unit;
  mDataSource.position = from + count;
  return count;
}

bool cEncoding::DFByteTable(tTextPoint table[256]) {
  // Only the base class is known to read one unit per TextPoint without translation.
  if (typeid(*this) != typeid(cEncoding) || mDataSource.unit_width != EU_BYTE) return false;
  for (int32_t unit = 0; unit < 256; ++unit) table[unit] = unit;
  return true;
}

// Copies untranslated bytes of the session. The result 0 covers both the end and sources that
// cannot be read this way; the session has not moved then, so another reading method can take over
// at the same unit.
int32_t cEncoding::DFReadBytes(uint8_t* buffer, int32_t capacity) {
  if (!mSession || !buffer || capacity <= 0 || mDataSource.unit_width != EU_BYTE) return 0;
  rSession& session = *mSession;
  const int32_t length = UnitLength();
  const int32_t from = session.next - 1;
  const int32_t count = length < 0 ? 0 : std::min(capacity, length - from);
  if (count <= 0) return 0;
  const rDataSource& ds = mDataSource;
  int32_t in_memory = 0;
  if (const unsigned char* units = ByteUnits(in_memory)) {
    // The bytes in memory may be fewer than the recorded length, and the copy must stay inside
    // them.
    if (int64_t(from) + count > in_memory) return 0;
    std::memcpy(buffer, units + from, size_t(count));
  } else if (ds.kind == DS_FLOW) {
    const bool read = zef_guarded(nullptr, false, [&] {
      // The unit index can be added directly, since a unit is one byte here.
      return ds.data.flow->Seek(ds.flow_offset + ds.start + from) && ds.data.flow->Read(buffer, count);
    });
    if (!read) return 0;
  } else {
    return 0;
  }
  session.next += count;
  session.last_unit = buffer[count - 1];
  mDataSource.position = from + count;
  return count;
}

// The 1-based number of the unit to be read next, not the number of units already delivered; 0
// without a session.
int32_t cEncoding::DFCount() const { return mSession ? mSession->next : 0; }

int32_t cEncoding::DFPosition() { return mSession ? DFPositionOf(mSession->next) : 0; }

int32_t cEncoding::DFPositionOf(int32_t count) {
  if (!mSession) return 0;
  const int32_t length = Length();
  if (length == 0) return 0;
  if (length < 0) return errEncoding_DataReadFailure;
  // A count beyond the text stands for its end, since SetPosition would move it back onto the last
  // unit. With a length of 5, count 6 gives 5 and count 3 gives the 0-based position 2.
  if (count > length) return length;
  // Moves the cursor as a side effect; DFRead puts it back before its next read.
  const int32_t position = SetPosition(count);
  return position < 1 ? errEncoding_DataReadFailure : position - 1;
}

int32_t cEncoding::RawUnitIndex(int32_t position) {
  // In the base class a position in the text is the index of its unit. The end itself is not a
  // unit and gives -1, so DFRawOffset treats it separately.
  return position >= 0 && position < UnitLength() ? position : -1;
}

// Records a unit that was read by other means than DFRead, keeping last_unit and next in step. A
// negative value clears the last unit and does not advance.
void cEncoding::SessionStep(int32_t unit) {
  if (!mSession) return;
  if (unit < 0) {
    mSession->last_unit = 0;
    return;
  }
  mSession->last_unit = unit;
  ++mSession->next;
}

int32_t cEncoding::DFRawOffset(int32_t position) {
  if (!mSession || position < 0) return -1;
  const int32_t length = Length();
  // The position right behind the text is valid and gives its total size: 5 units of width 2 end
  // at offset 10. The offset counts from start, not from the beginning of the source.
  const int32_t unit = position == length ? UnitLength() : RawUnitIndex(position);
  if (unit < 0) return -1;
  const int64_t offset = int64_t(unit) * mDataSource.unit_width;
  return offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1;
}

bool cEncoding::DFRawRead(int32_t from, int32_t length, void* buffer) {
  const rDataSource& ds = mDataSource;
  if (!mSession || ds.kind != DS_FLOW || !buffer || length < 0) return false;
  const int32_t unit = RawUnitIndex(from);
  if (unit < 0) return false;
  // Only bytes of the text's own range.
  const int64_t offset = int64_t(unit) * ds.unit_width;
  // From is a position in the text but length counts bytes, and size includes the bytes before
  // start. Size 20, start 4, width 2 and position 5 give offset 10, which leaves at most 6 bytes.
  if (offset + length > int64_t(ds.size) - ds.start) return false;
  // The cursor moves even if the read fails; the session's own place is kept in next and is not
  // changed.
  mDataSource.position = unit;
  return zef_guarded(nullptr, false, [&] {
    return ds.data.flow->Seek(ds.flow_offset + ds.start + offset) && ds.data.flow->Read(buffer, length);
  });
}
