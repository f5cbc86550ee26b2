// The insertable reader: delivers the values of a text source one at a time, the same way
// for every kind of source an encoding can take, and on request expands the character
// references "~(" ... ")" of the mark-up into the TextPoints they stand for.
//
// A value is a unit of the source, a TextPoint from a reference, or a negative code of the
// encoding unit: -2 at the end of the source, -5 for a read failure, -1 for a null reader
// or a bad state. Callers open a reader, call insertable_reader_next until a negative
// value, and close it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/zef_base_fullstring.h"
#include "framework/text/zef_encoding_codes.h"

class cFlow;
class cEncoding;

// A source of TextPoints by 1-based index, as an encoding is one: the reader takes the text
// of another encoding through it and so needs nothing of the encoding classes.
class cTextPointSource {
public:
  virtual int32_t Length() = 0;               // TextPoints of the text, or a negative code
  virtual tTextPoint Get(int32_t index) = 0;  // 1-based; a negative code past the end

protected:
  ~cTextPointSource() = default;
};

// Kinds of text source (stored as a byte; the numbers are tested by callers).
enum : uint8_t {
  DS_NONE = 0,        // not associated
  DS_CHARSTRING = 1,  // std::string, 1-byte units
  DS_WIDESTRING = 2,  // std::u16string, 2-byte units
  DS_FULLSTRING = 3,  // full string, 4-byte units
  DS_CHARS = 4,       // zero-terminated 8-bit text
  DS_WIDECHARS = 5,   // zero-terminated 16-bit text
  DS_FULLCHARS = 6,   // zero-terminated 32-bit text
  DS_FLOW = 7,        // a byte range of a cFlow, units of 1, 2 or 4 bytes
  DS_BUFFER = 8,      // a memory block, units of 1, 2 or 4 bytes
  DS_ENCODING = 9,    // the TextPoints of another cEncoding
};

// Unit widths in bytes. 1- and 2-byte units read unsigned, 4-byte units signed; multi-byte
// units in flows and memory blocks are little-endian.
enum : int32_t {
  EU_BYTE = 1,
  EU_WIDE = 2,
  EU_FULL = 4,
};

constexpr bool unit_width_valid(int32_t unit_width) {
  return unit_width == EU_BYTE || unit_width == EU_WIDE || unit_width == EU_FULL;
}

// Where a reader or an encoding takes its units from; which member is set follows the kind.
union rTextSource {
  const void* any;
  const std::string* charstring;
  const std::u16string* widestring;
  const tFullChar* fullstring;
  const char* chars;
  const char16_t* widechars;
  const int32_t* fullchars;
  cFlow* flow;
  const unsigned char* buffer;
  cEncoding* encoding;
  cTextPointSource* points;  // what a reader of kind 9 reads
  tFullChar* own_fullstring;  // an encoding's own copy of kind 3
};

// The reader's record, owned by its caller (usually a local variable). The source must stay
// alive and unchanged while the reader is open. The destructor closes the reader.
struct rInsertableReader {
  uint8_t kind = DS_NONE;
  rTextSource source{nullptr};
  int32_t unit_width = 0;
  int32_t unit_count = 0;
  int32_t position = 0;      // 0-based index of the next unit
  int64_t flow_offset = 0;   // byte position of unit 0 in a flow
  bool expand = false;
  // The reference being read: its inside, collected value by value.
  tFullChar* collected = nullptr;
  int32_t collected_length = 0;
  uint8_t state = 0;
  int32_t pending = 0;        // a value read ahead, still to be delivered
  int32_t depth = 0;          // open parentheses inside the reference
  int32_t trailing_blanks = 0;
  int32_t end_mark = 0;       // ')' or ';' that ended the reference; -2 when the data ended
  // The TextPoints of the parsed reference.
  tFullChar* result = nullptr;
  int32_t result_count = 0;
  int32_t delivery_index = 0;  // 1-based index of the next value to deliver

  rInsertableReader() = default;
  ~rInsertableReader();
  rInsertableReader(const rInsertableReader&) = delete;
  rInsertableReader& operator=(const rInsertableReader&) = delete;
};

// Each open fills the record and answers the first value (through insertable_reader_next);
// -1 for a null reader or a null source, or for a flow or memory block that does not fit
// the description.
int32_t insertable_reader_open_charstring(const std::string& text, rInsertableReader* reader, bool expand);
int32_t insertable_reader_open_widestring(const std::u16string& text, rInsertableReader* reader, bool expand);
// A temporary would be gone before the reader reads it.
int32_t insertable_reader_open_charstring(std::string&& text, rInsertableReader* reader, bool expand) = delete;
int32_t insertable_reader_open_widestring(std::u16string&& text, rInsertableReader* reader, bool expand) = delete;
int32_t insertable_reader_open_fullstring(const tFullChar* text, rInsertableReader* reader, bool expand);
// size bytes from offset; the flow must be opened and readable, seek to offset and hold
// size bytes from there; unit_width 1, 2 or 4.
int32_t insertable_reader_open_flow(cFlow* flow, int32_t unit_width, rInsertableReader* reader, int64_t offset,
                                    int64_t size, bool expand);
// True when the flow is opened and readable, seeks to offset and holds size bytes from
// there; it is left at offset. A flow that raises counts as unusable.
bool flow_range_readable(cFlow* flow, int64_t offset, int64_t size);
int32_t insertable_reader_open_buffer(const void* buffer, int32_t unit_width, int32_t size, rInsertableReader* reader,
                                      bool expand);
int32_t insertable_reader_open_chars(const char* text, rInsertableReader* reader, bool expand);
int32_t insertable_reader_open_widechars(const char16_t* text, rInsertableReader* reader, bool expand);
int32_t insertable_reader_open_fullchars(const int32_t* text, rInsertableReader* reader, bool expand);
int32_t insertable_reader_open_encoding(cTextPointSource* encoding, rInsertableReader* reader, bool expand);

// The next value, with references expanded when the reader was opened so.
int32_t insertable_reader_next(rInsertableReader* reader);
// The next unit of the source, never expanded.
int32_t insertable_reader_raw_next(rInsertableReader* reader);
// Back to the first unit (a flow is sought back to its range); answers the first value.
int32_t insertable_reader_restart(rInsertableReader* reader);
// The number of units of the source; -1 for a null reader.
int32_t insertable_reader_length(const rInsertableReader* reader);
// Frees the reader's buffers and clears the record; false for a null reader.
bool insertable_reader_close(rInsertableReader* reader);

// Parses the inside of one reference (the text between "~(" and the closing ")" or ";")
// into result, which is emptied first (made when null). Items: a quoted text with doubled
// quotes, "$" and 1-8 hexadecimal digits, "%" and 1-10 decimal digits, the name "nbsp", or a
// lone "~"; separated by blanks and "+". A number must be a Unicode code point (0..10FFFF,
// no surrogate). The number of TextPoints appended, or -7 when the text is no reference.
int32_t teml_insertable_parse(const tFullChar* text, tFullChar*& result);
// The text with its references expanded, as bytes: empty when a reference stands for a
// TextPoint of 256 or more.
void teml_charstring(const std::string& text, std::string& out);
