/*
 * Turns a text source of one of several kinds into a stream of integer values, one per call, and
 * on request replaces character references by the TextPoints they stand for. The open functions
 * check their arguments and meet in open_common, which fills the record and answers the first
 * value. Units come from raw_unit; with expand set, next_expanded runs a state machine over them
 * that collects a reference, has teml_insertable_parse read it, and delivers the result or, when
 * that fails, the reference's own text. All progress lives in the caller's rInsertableReader, so a
 * reader must be opened before it is read, and closing it frees its buffers.
 */
#include "framework/text/zef_encoding_reader.h"

#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"

namespace {

constexpr int32_t cnEndOfData = errEncoding_NoDataAtThatPosition;
constexpr int32_t cnReadFailure = errEncoding_DataReadFailure;
constexpr int32_t cnBadParameters = errEncoding_WrongInputParameters;

// Capacity of a new collected text, and the growth step of both buffers.
constexpr int32_t cnCollectCapacity = 30;
constexpr int32_t cnReaderGrowthStep = 32;

constexpr int32_t cnTilde = '~';
constexpr int32_t cnOpen = '(';
constexpr int32_t cnClose = ')';
constexpr int32_t cnChain = ';';
constexpr int32_t cnQuote = '"';

// Zero and the control characters count as blanks too. The lower bound keeps negative result codes
// out, so an end of data is not taken for a blank.
bool is_blank(int32_t value) { return value >= 0 && value <= 32; }

// States of the expanding reader.
enum : uint8_t {
  RS_TEXT = 0,        // plain text
  RS_TILDE = 1,       // after '~'
  RS_PENDING = 2,     // a value read ahead is handled as text
  RS_REF_START = 3,   // inside "~(", before the first value
  RS_COLLECT = 4,     // collecting the inside of a reference
  RS_BLANKS = 5,      // collecting, after one or more blanks
  RS_RESULT = 6,      // delivering the TextPoints of a parsed reference
  RS_LITERAL = 7,     // a failed reference: '(' next
  RS_LITERAL_TEXT = 8,  // a failed reference: its collected text, then ')'
  RS_AFTER_REF = 9,   // after a reference: chain on or back to text
};

// Closes the record first, so a reader still open from an earlier text can be reused without
// losing its buffers. When the unit count does not fit 32 bits the record stays closed and later
// reads answer -1.
int32_t open_common(rInsertableReader* reader, uint8_t kind, const void* source, int32_t unit_width,
                    int64_t unit_count, bool expand, int64_t flow_offset = 0) {
  insertable_reader_close(reader);
  if (unit_count < 0 || unit_count > std::numeric_limits<int32_t>::max()) return cnBadParameters;
  reader->kind = kind;
  reader->flow_offset = flow_offset;
  reader->source.any = source;
  reader->unit_width = unit_width;
  reader->unit_count = static_cast<int32_t>(unit_count);
  reader->expand = expand;
  return insertable_reader_next(reader);
}

// The byte position is worked out afresh from the unit index: with flow_offset 10 and 2-byte
// units, unit 3 is read at 16. The 64-bit product keeps large flows from overflowing. The seek is
// skipped while the flow already stands there, as it does in a plain sequential read.
int32_t read_flow_unit(rInsertableReader& r) {
  cFlow* flow = r.source.flow;
  const int64_t at = r.flow_offset + int64_t(r.position) * r.unit_width;
  ++r.position;  // a failed read still advances
  // Someone else may have moved the flow, or an earlier read failed half-way.
  if (flow->Curr() != at && !flow->Seek(at)) return cnReadFailure;
  unsigned char bytes[4] = {};
  if (!flow->Read(bytes, r.unit_width)) return cnReadFailure;
  return static_cast<int32_t>(get_le_unit(bytes, r.unit_width));
}

// The unit at the position; the position advances, also when the read fails.
int32_t raw_unit(rInsertableReader& r) {
  // The position does not move at the end, so each further read answers -2 again. The expanding
  // reader relies on this after an unterminated reference.
  if (r.position >= r.unit_count) return cnEndOfData;
  if (r.kind == DS_FLOW) return read_flow_unit(r);
  const int32_t i = r.position++;
  switch (r.kind) {
    case DS_CHARSTRING:
      // Strings may have shrunk since the reader was opened.
      if (size_t(i) >= r.source.charstring->size()) return cnReadFailure;
      return static_cast<unsigned char>((*r.source.charstring)[size_t(i)]);
    case DS_WIDESTRING:
      if (size_t(i) >= r.source.widestring->size()) return cnReadFailure;
      return (*r.source.widestring)[size_t(i)];
    case DS_FULLSTRING:
      if (i >= fullstring_length(r.source.fullstring)) return cnReadFailure;
      return r.source.fullstring[i];
    case DS_CHARS:
      // Without the cast a byte of 128 or more could turn negative where char is signed, and would
      // pass for a result code.
      return static_cast<unsigned char>(r.source.chars[i]);
    case DS_WIDECHARS:
      return r.source.widechars[i];
    case DS_FULLCHARS:
      return r.source.fullchars[i];
    case DS_BUFFER:
      return static_cast<int32_t>(get_le_unit(r.source.buffer + int64_t(i) * r.unit_width, r.unit_width));
    case DS_ENCODING:
      // Get counts from 1, the reader's position from 0.
      return r.source.points->Get(i + 1);
    default:
      return cnBadParameters;
  }
}

// ---- the collected text ----

void collect(rInsertableReader& r, int32_t value) {
  // The text is lengthened by one before the value is stored at its new last place, which
  // fullstring_set counts from 1. collected_length grows only when both calls succeeded. An error
  // raised here ends in insertable_reader_next, which answers a std::exception with -5.
  if (!fullstring_setlength(r.collected, r.collected_length + 1, cnReaderGrowthStep))
    raise_error(errZEFCall, "{fullstring_setlength}");
  if (!fullstring_set(r.collected, r.collected_length + 1, value)) raise_error(errZEFCall, "{fullstring_set}");
  ++r.collected_length;
}

// Serves both "~(" and the next link of a chain, and keeps the buffer of an earlier reference. It
// leaves end_mark alone, because RS_REF_START tells a chain link from a first reference by it.
void start_reference(rInsertableReader& r) {
  r.depth = 0;
  r.trailing_blanks = 0;
  if (!r.collected) {
    r.collected = fullstring_create(cnCollectCapacity);
    if (!r.collected) raise_error(errZEFCall, "{fullstring_create}");
  } else if (!fullstring_setlength(r.collected, 0, cnReaderGrowthStep)) {
    raise_error(errZEFCall, "{fullstring_setlength(0)}");
  }
  r.collected_length = 0;
  r.state = RS_REF_START;
}

// Called before the parse, so "$41 " with one trailing blank shrinks from 4 values to 3. If the
// parse then fails, the text is delivered without those blanks.
void drop_trailing_blanks(rInsertableReader& r) {
  r.collected_length -= r.trailing_blanks;
  r.trailing_blanks = 0;
  if (!fullstring_setlength(r.collected, r.collected_length, cnReaderGrowthStep))
    raise_error(errZEFCall, "{fullstring_setlength(1)}");
}

// The reference ended with mark: parse it and set the state that delivers its result.
// Answers a value to deliver now, or 0 with deliver false.
int32_t end_reference(rInsertableReader& r, int32_t mark, bool& deliver) {
  // The mark is kept because it is needed after delivery: RS_AFTER_REF chains on at ';' and
  // returns to plain text at ')'.
  r.end_mark = mark;
  r.result_count = teml_insertable_parse(r.collected, r.result);
  deliver = true;
  if (r.result_count > 0) {
    r.state = RS_RESULT;
    // The first TextPoint is answered right here, so RS_RESULT goes on with the second.
    r.delivery_index = 2;
    return r.result[0];
  }
  // A valid reference can stand for no TextPoint at all, as "~(\"\")" does with its empty quoted
  // text. The caller's loop then goes on to the next value.
  if (r.result_count == 0) {
    r.state = RS_AFTER_REF;
    deliver = false;
    return 0;
  }
  // The parse failed, so the reference is played back: '~' now, then '(', the collected text and
  // ')'. For "~(foo;$41)" the reader delivers "~(foo)" and then 65 for the second link.
  r.state = RS_LITERAL;
  return cnTilde;
}

// The data ended inside a reference: its text is delivered as it stands, then the end.
int32_t unterminated_reference(rInsertableReader& r) {
  r.end_mark = cnEndOfData;
  // Only the count is cleared; the blanks themselves stay in the collected text, so "~(a " comes
  // back with its last blank.
  r.trailing_blanks = 0;
  r.state = RS_LITERAL;
  return cnTilde;
}

// Each pass either answers one value or changes state and loops, and the state waits in the record
// for the next call. For "a~($41)b": 'a' is answered as plain text, "~(" starts a reference, "$41"
// is collected, ')' has it parsed and answers 65, then RS_RESULT and RS_AFTER_REF lead back to
// text and 'b' follows.
int32_t next_expanded(rInsertableReader& r) {
  for (;;) {
    int32_t value = 0;
    switch (r.state) {
      case RS_TEXT:
        value = raw_unit(r);
        if (value == cnTilde) {
          r.state = RS_TILDE;
          continue;
        }
        return value;
      case RS_TILDE:
        value = raw_unit(r);
        if (value == cnOpen) {
          // Clears the mark of an earlier reference. Otherwise a "~(" at the very end of the data
          // could be taken for a chain that leads nowhere, and its two characters would be lost.
          r.end_mark = 0;
          start_reference(r);
          continue;
        }
        // The value after '~' is already consumed, so it is parked and handled on the next call.
        // It may be a negative code, such as -2 when '~' was the last unit.
        r.state = RS_PENDING;
        r.pending = value;
        return cnTilde;
      case RS_PENDING:
        r.state = RS_TEXT;
        // A parked '~' may itself open a reference: "~~($41)" delivers '~' and then 65.
        if (r.pending == cnTilde) {
          r.state = RS_TILDE;
          continue;
        }
        return r.pending;
      case RS_REF_START:
        value = raw_unit(r);
        // "~(a;" ends with a chain that leads nowhere: nothing more to deliver.
        if (value == cnEndOfData) return r.end_mark == cnChain ? value : unterminated_reference(r);
        if (value < 0) return value;
        // A ';' here is an empty link of a chain and is skipped like a blank.
        if (is_blank(value) || value == cnChain) continue;
        if (value == cnClose) {
          r.state = RS_TEXT;  // an empty reference stands for nothing
          continue;
        }
        collect(r, value);
        r.state = RS_COLLECT;
        continue;
      case RS_COLLECT:
      case RS_BLANKS: {
        value = raw_unit(r);
        if (value == cnEndOfData) return unterminated_reference(r);
        // The state stays as it is, so after a read failure a further call goes on collecting with
        // the next unit.
        if (value < 0) return value;
        if (is_blank(value)) {
          collect(r, value);
          r.trailing_blanks = r.state == RS_BLANKS ? r.trailing_blanks + 1 : 1;
          r.state = RS_BLANKS;
          continue;
        }
        // Only a mark outside inner parentheses ends the reference. In "~(f(x))" the '(' raises
        // depth to 1, the first ')' is collected and lowers it to 0, and the second ')' ends it.
        if ((value == cnClose || value == cnChain) && r.depth == 0) {
          if (r.state == RS_BLANKS) drop_trailing_blanks(r);
          bool deliver = false;
          const int32_t first = end_reference(r, value, deliver);
          if (deliver) return first;
          continue;
        }
        if (value == cnOpen) ++r.depth;
        if (value == cnClose || value == cnChain) --r.depth;
        collect(r, value);
        // Blanks followed by another value belong to the inside, so only the run directly before
        // the mark is ever dropped.
        r.trailing_blanks = 0;
        r.state = RS_COLLECT;
        continue;
      }
      case RS_RESULT:
        if (r.delivery_index <= r.result_count) return r.result[r.delivery_index++ - 1];
        r.state = RS_AFTER_REF;
        continue;
      case RS_LITERAL:
        r.delivery_index = 1;
        r.state = RS_LITERAL_TEXT;
        return cnOpen;
      case RS_LITERAL_TEXT:
        // The collected values are answered directly and not scanned again, so a '~' among them
        // opens no new reference.
        if (r.delivery_index <= r.collected_length) return r.collected[r.delivery_index++ - 1];
        if (r.end_mark == cnEndOfData) {
          r.state = RS_TEXT;  // reads the end again
          continue;
        }
        r.state = RS_AFTER_REF;
        return cnClose;
      case RS_AFTER_REF:
        if (r.end_mark == cnChain) {
          start_reference(r);  // "~(a;b)" reads as "~(a)~(b)"
        } else {
          r.state = RS_TEXT;
        }
        continue;
      default:
        return cnBadParameters;
    }
  }
}

}  // namespace

rInsertableReader::~rInsertableReader() { insertable_reader_close(this); }

// ---- opening ----

int32_t insertable_reader_open_charstring(const std::string& text, rInsertableReader* reader, bool expand) {
  if (!reader) return cnBadParameters;
  return open_common(reader, DS_CHARSTRING, &text, EU_BYTE, int64_t(text.size()), expand);
}

int32_t insertable_reader_open_widestring(const std::u16string& text, rInsertableReader* reader, bool expand) {
  if (!reader) return cnBadParameters;
  return open_common(reader, DS_WIDESTRING, &text, EU_WIDE, int64_t(text.size()), expand);
}

int32_t insertable_reader_open_fullstring(const tFullChar* text, rInsertableReader* reader, bool expand) {
  if (!reader || !text) return cnBadParameters;
  return open_common(reader, DS_FULLSTRING, text, EU_FULL, fullstring_length(text), expand);
}

bool flow_range_readable(cFlow* flow, int64_t offset, int64_t size) {
  return zef_guarded(nullptr, false, [&] {
    if (!flow->IsOpened() || !flow->IsReadable() || !flow->Seek(offset)) return false;
    // Measured after the seek, so Curr is the start of the range: a flow of 100 bytes sought to 90
    // holds a range of 10 but not of 11. A negative total counts as unusable.
    const int64_t total = flow->Size();
    return total >= 0 && total - flow->Curr() >= size;
  });
}

int32_t insertable_reader_open_flow(cFlow* flow, int32_t unit_width, rInsertableReader* reader, int64_t offset,
                                    int64_t size, bool expand) {
  if (!reader || !flow || !unit_width_valid(unit_width)) return cnBadParameters;
  if (offset < 0 || size < 0 || !flow_range_readable(flow, offset, size)) return cnBadParameters;
  // Bytes that do not fill a whole unit are left out: 7 bytes of 2-byte units give 3 units. A size
  // of 0 opens normally and answers -2 as its first value.
  return open_common(reader, DS_FLOW, flow, unit_width, size / unit_width, expand, offset);
}

int32_t insertable_reader_open_buffer(const void* buffer, int32_t unit_width, int32_t size,
                                      rInsertableReader* reader, bool expand) {
  if (!reader || !buffer || size < 0 || !unit_width_valid(unit_width)) return cnBadParameters;
  return open_common(reader, DS_BUFFER, buffer, unit_width, size / unit_width, expand);
}

int32_t insertable_reader_open_chars(const char* text, rInsertableReader* reader, bool expand) {
  if (!reader || !text) return cnBadParameters;
  // The text is measured once, here; reading then stops by that count and does not look for the
  // terminator.
  return open_common(reader, DS_CHARS, text, EU_BYTE, int64_t(char_length(text)), expand);
}

int32_t insertable_reader_open_widechars(const char16_t* text, rInsertableReader* reader, bool expand) {
  if (!reader || !text) return cnBadParameters;
  return open_common(reader, DS_WIDECHARS, text, EU_WIDE, int64_t(widechar_length(text)), expand);
}

int32_t insertable_reader_open_fullchars(const int32_t* text, rInsertableReader* reader, bool expand) {
  if (!reader || !text) return cnBadParameters;
  return open_common(reader, DS_FULLCHARS, text, EU_FULL, int64_t(fullchar_length(text)), expand);
}

int32_t insertable_reader_open_encoding(cTextPointSource* encoding, rInsertableReader* reader, bool expand) {
  if (!reader || !encoding) return cnBadParameters;
  const int32_t length = encoding->Length();
  if (length < 0) return length;
  // The pointer is stored as a cTextPointSource and must be read back through the points member. A
  // cEncoding pointer to the same object need not hold the same address.
  return open_common(reader, DS_ENCODING, encoding, EU_FULL, length, expand);
}

// ---- reading ----

int32_t insertable_reader_raw_next(rInsertableReader* reader) {
  if (!reader || reader->kind == DS_NONE) return cnBadParameters;
  try {
    return raw_unit(*reader);
  } catch (const std::exception&) {
    return cnReadFailure;
  }
}

int32_t insertable_reader_next(rInsertableReader* reader) {
  if (!reader || reader->kind == DS_NONE) return cnBadParameters;
  if (!reader->expand) return insertable_reader_raw_next(reader);
  try {
    return next_expanded(*reader);
  } catch (const std::exception&) {
    return cnReadFailure;
  }
}

namespace {

// Back before the first unit, in plain text: the reference state cleared and its buffers freed.
void rewind_reader(rInsertableReader& r) {
  fullstring_free(r.collected);
  fullstring_free(r.result);
  r.position = 0;
  r.collected_length = 0;
  r.state = RS_TEXT;
  r.pending = 0;
  r.depth = 0;
  r.trailing_blanks = 0;
  r.end_mark = 0;
  r.result_count = 0;
  r.delivery_index = 0;
}

}  // namespace

int32_t insertable_reader_restart(rInsertableReader* reader) {
  if (!reader || reader->kind == DS_NONE) return cnBadParameters;
  rewind_reader(*reader);
  // Nothing is sought here for a flow: with the position back at 0, the next read finds the flow
  // elsewhere and seeks it. The first value is answered now, so a caller that goes straight on to
  // insertable_reader_next without using it loses it.
  return insertable_reader_next(reader);
}

// Counts source units, not delivered values: "~($41)" has 6 units but delivers one value when
// expanded.
int32_t insertable_reader_length(const rInsertableReader* reader) { return reader ? reader->unit_count : -1; }

bool insertable_reader_close(rInsertableReader* reader) {
  if (!reader) return false;
  // The buffers go first, then the kind becomes DS_NONE, which makes later reads answer -1. The
  // source belongs to the caller and is only forgotten.
  rewind_reader(*reader);
  reader->kind = DS_NONE;
  reader->source.any = nullptr;
  reader->unit_width = 0;
  reader->unit_count = 0;
  reader->flow_offset = 0;
  reader->expand = false;
  return true;
}

// ---- references ----

namespace {

constexpr int32_t cnParseFailure = errEncoding_InsertableParse;
constexpr int32_t cnMaxHexDigits = 8;
constexpr int32_t cnMaxDecimalDigits = 10;

bool is_letter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_hex_digit(int32_t c) { return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Only Unicode scalar values stand for characters: anything else (negative values above
// all) would read as a result code or break the texts made from it.
bool is_code_point(int64_t value) { return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

// The inside of one reference, read item by item. Each step answers false when the text is
// no valid reference.
class cReferenceParser {
public:
  cReferenceParser(const tFullChar* text, tFullChar*& result)
      : mText(text), mLength(fullstring_length(text)), mResult(result) {}

  // Reads items until the text ends and answers how many TextPoints were appended, or -7. "$41 +
  // \"b\"" gives 65 and 98, so 2. after_plus remembers a '+' still waiting for its item, which
  // makes "$41+" fail.
  int32_t Run() {
    bool after_plus = false;
    int32_t items = 0;
    for (;;) {
      SkipBlanks();
      if (mAt == mLength) {
        if (after_plus) return cnParseFailure;  // "{Bad Syntax}"
        return mCount;
      }
      const int32_t c = mText[mAt];
      bool number = false;
      if (c == cnQuote) {
        if (!Quoted()) return cnParseFailure;
      } else if (c == '$' || c == '%') {
        if (!Number(c == '$')) return cnParseFailure;
        number = true;
      } else if (is_letter(c) || c == cnTilde) {
        // A name or a lone '~' is the only item.
        if (items > 0 || after_plus || !Single()) return cnParseFailure;
        return mCount;
      } else {
        return cnParseFailure;  // "{Not Implemented}"
      }
      ++items;
      // A number ends where the next item may begin directly.
      const int32_t next = Peek();
      // The prefix of the next item shows where the number ends, so "$41%66" gives 65 and 66
      // without a separator.
      if (number && (next == cnQuote || next == '$' || next == '%')) {
        after_plus = false;
        continue;
      }
      // Items are separated by blanks, a '+' or both.
      const int32_t before_blanks = mAt;
      SkipBlanks();
      after_plus = Peek() == '+';
      if (after_plus) {
        ++mAt;
      } else if (mAt < mLength && mAt == before_blanks) {
        // After a quoted text a separator is required: "\"b\"$41" fails here, while "$41\"b\""
        // passes through the branch above.
        return cnParseFailure;  // "{Bad Syntax}"
      }
    }
  }

private:
  int32_t Peek() const { return mAt < mLength ? mText[mAt] : -1; }
  void SkipBlanks() {
    while (mAt < mLength && is_blank(mText[mAt])) ++mAt;
  }

  bool Append(int32_t text_point) {
    if (!fullstring_setlength(mResult, mCount + 1, cnReaderGrowthStep)) return false;  // "{append}"
    mResult[mCount++] = text_point;
    return true;
  }

  // A quoted text; two quotes in a row inside stand for one.
  bool Quoted() {
    ++mAt;
    for (;;) {
      if (mAt == mLength) return false;  // no closing quote
      const int32_t c = mText[mAt++];
      if (c == cnQuote) {
        if (Peek() != cnQuote) return true;
        // Skips the second quote of a pair; the first is still in c and is appended below, so
        // "\"a\"\"b\"" gives a, one quote and b.
        ++mAt;
      }
      if (!Append(c)) return false;
    }
  }

  bool Number(bool hex) {
    ++mAt;
    std::string digits;
    const int32_t limit = hex ? cnMaxHexDigits : cnMaxDecimalDigits;
    while (mAt < mLength && (hex ? is_hex_digit(mText[mAt]) : is_ascii_digit(mText[mAt]))) {
      // One digit too many fails the whole reference rather than ending the number: "$00000041" is
      // 65, with a further leading zero it is no reference.
      if (int32_t(digits.size()) == limit) return false;  // "{hex.width>8}", "{dec.width>10}"
      digits += static_cast<char>(mText[mAt++]);
    }
    if (digits.empty()) return false;
    // 64 bits hold the largest input the digit limits allow, 9999999999 or FFFFFFFF. In 32 bits
    // such a value could wrap into the valid range and get past the check below.
    const int64_t value = hex ? hex_to_int(digits, TYPE_INT64, 0) : text_to_int(digits, TYPE_INT64, 0);
    if (!is_code_point(value)) return false;
    return Append(static_cast<int32_t>(value));
  }

  // "nbsp" in any case, or a lone '~'; only blanks may follow.
  bool Single() {
    int32_t text_point = cnTilde;
    if (mText[mAt] == cnTilde) {
      ++mAt;
    } else {
      std::string name;
      while (mAt < mLength && (is_letter(mText[mAt]) || is_ascii_digit(mText[mAt])))
        name += static_cast<char>(mText[mAt++]);
      if (!chars_equal(name, "nbsp", TEXT_IGNORE_CASE)) return false;  // "{Unknown Id}"
      text_point = cnNoBreakSpace;
    }
    SkipBlanks();
    if (mAt != mLength) return false;  // '<' and '@' are "{Not Implemented}", the rest "{Bad Syntax}"
    return Append(text_point);
  }

  const tFullChar* mText;
  int32_t mLength;
  // A reference to the caller's pointer, so that a buffer replaced while growing reaches the
  // caller.
  tFullChar*& mResult;
  int32_t mAt = 0;
  int32_t mCount = 0;
};

}  // namespace

int32_t teml_insertable_parse(const tFullChar* text, tFullChar*& result) {
  try {
    if (!result) {
      result = fullstring_create(cnCollectCapacity);
      if (!result) return cnParseFailure;
    } else if (!fullstring_setlength(result, 0, cnReaderGrowthStep)) {
      return cnParseFailure;
    }
    if (!text) return cnParseFailure;
    // On failure the items read before the fault may remain in result, as 'a' does for "\"a\" x".
    // Callers must go by the returned number, not by the length of result.
    return cReferenceParser(text, result).Run();
  } catch (const std::exception&) {
    return cnParseFailure;
  }
}

void teml_charstring(const std::string& text, std::string& out) {
  // Cleared before text is read, so out must not be the same string as text.
  out.clear();
  rInsertableReader reader;
  // Any negative value ends the loop, so a read failure keeps the bytes gathered so far, just as
  // the normal end does. "a~($42)c" gives "aBc".
  for (int32_t value = insertable_reader_open_charstring(text, &reader, true); value >= 0;
       value = insertable_reader_next(&reader)) {
    if (value > 0xFF) {
      out.clear();
      break;
    }
    out += static_cast<char>(value);
  }
  insertable_reader_close(&reader);
}
