// Text, path and number utilities of the base unit: the free functions every other unit
// uses for 8-bit texts, paths, numbers and small arithmetic.
//
// Texts are byte strings in the system code page; they may hold any byte, NUL included.
// Nothing here raises for bad input: each function answers its documented neutral result.
// (Running out of memory while building a result throws std::bad_alloc, as anywhere.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct rDate;
struct rTime;

// ---- flags and codes ----

// Comparison flag: ignore ASCII case (a to z only, through the upper-case table).
constexpr uint32_t TEXT_IGNORE_CASE = 0x800;

// Flags of the number formatting.
enum : uint32_t {
  NUM_GROUP = 2,             // group the digits: by 3 for decimal, by 4 with spaces for hex
  NUM_ZERO_PAD = 4,          // pad with zeros to the width (the width counts digits only)
  NUM_EUROPEAN = 8,          // "." groups thousands and "," separates decimals
  NUM_HEX_LOW32 = 16,        // hexadecimal only: the low 32 bits as an unsigned value
  NUM_CHOOSE_DECIMALS = 128, // float_to_text only: as many decimals as needed, at most 4
};

// Integer type codes of the parsers and of int_clamp_to_type.
enum : int32_t {
  TYPE_NONE = 0,
  TYPE_INT32 = 1,
  TYPE_UINT32 = 2,
  TYPE_INT8 = 3,
  TYPE_UINT8 = 4,
  TYPE_INT16 = 5,
  TYPE_UINT16 = 6,
  TYPE_INT64 = 9,  // 7 and 8 read as 1 and 2; 10 as 9
  TYPE_SINGLE_RANGE = 11,  // text_to_float: -2^31 .. 2^31 - 1
  TYPE_DOUBLE_RANGE = 12,  // text_to_float: -2^63 .. 2^63
};

// Mode of int_clamp_to_type and hex_to_int: clamp an out-of-range value to the nearest
// bound (any other mode turns it into 0).
constexpr int32_t CLAMP_TO_BOUND = 10;
// Mode of hex_to_int: keep the low 32 bits and read them as a signed int32.
constexpr int32_t HEX_AS_INT32 = 4;
// Flag of text_to_float: a value outside the type's range becomes the nearest bound.
constexpr uint32_t FLOAT_CLAMP_TO_BOUND = 0x400;

// Styles of bool_to_text.
enum : int32_t {
  BOOL_YES_NO = 8,
  BOOL_ON_OFF = 9,
};

// ---- the upper-case table ----

// a..z map to A..Z; every other byte, accented letters and bytes from 128 up included,
// stays as it is. All ASCII-case comparisons of the framework go through it.
char upper_char(char c);

// The value of a hexadecimal digit of either case; -1 for any other byte.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- zero-terminated buffers ----

// Length up to the terminator; 0 for null.
size_t char_length(const char* buffer);
size_t widechar_length(const char16_t* buffer);
size_t fullchar_length(const int32_t* buffer);
// A copy of length + 1 bytes from mem_alloc (free it with mem_free); null for null or
// when memory is exhausted.
char* char_duplicate(const char* buffer);
// char_duplicate into out; null in gives null out and true; false when the copy failed.
bool copy_char(const char* buffer, char*& out);
// The buffer as a text (empty for null).
std::string chars_to_string(const char* buffer);
// chars_equal of both with TEXT_IGNORE_CASE; false when either is null.
bool chars_same_text(const char* a, const char* b);
// True when the first character is 0, and for null.
bool chars_empty(const char* buffer);
// False when the lengths differ; true for two equal lengths of 0 or below; else true
// when every byte matches (with TEXT_IGNORE_CASE through the upper-case table). A null
// buffer with a positive length matches nothing.
bool chars_equal(const char* a, int64_t length_a, const char* b, uint32_t flags, int64_t length_b);
bool chars_equal(std::string_view a, std::string_view b, uint32_t flags);
// True when the zero-terminated name has exactly count characters and each matches the
// data; false for null data or name or a count of 0 or below.
bool chars_equal_name(const char* data, int64_t count, const char* name, uint32_t flags);
// Three-way comparison: at the first differing byte (after the upper-case table with
// TEXT_IGNORE_CASE) the difference of the two unsigned byte values; when one runs out,
// length a minus length b (held to the int32 range). 0 when either buffer is null.
int32_t chars_compare(const char* a, int64_t length_a, const char* b, int64_t length_b, uint32_t flags);
int32_t chars_compare(std::string_view a, std::string_view b, uint32_t flags);

// ---- texts ----

// count copies of c (empty for a count of 0 or below).
std::string string_of_char(char c, int64_t count);
// Without trailing spaces and NUL characters.
std::string trim_right(std::string_view text);
// Without leading and trailing spaces (only the space counts; tabs and line breaks stay).
std::string trim(std::string_view text);
std::string string_remove_char(std::string_view text, char c);
// Every byte through the upper-case table.
std::string upper_ascii(std::string_view text);
// upper_ascii of trim_right: the comparison key of names, keywords and file names.
std::string upper_trimmed(std::string_view text);
// The same key from a buffer: up to its last character that is not a space.
std::string upper_trimmed_chars(const char* buffer);
// True when both texts have the same upper_trimmed key; compares without making the keys.
bool same_key(std::string_view a, std::string_view b);
// The first length characters followed by the suffix when the text is longer than
// length (a negative length counts as 0); else the text unchanged.
std::string string_shorten(std::string_view text, int64_t length, std::string_view suffix);
// A..Z, a..z, 0..9, "-" and "_" unchanged; every other byte as "%" and two upper-case
// hexadecimal digits.
std::string url_encode(std::string_view text);
// Every double quote written twice.
std::string quote_double(std::string_view text);
// Single-line settings text to mark-up: "||" becomes "~(p)", a single "|" becomes "~)".
std::string bars_to_teml(std::string_view text);

// ---- paths and addresses ----
// Paths use "/" here. The helpers named after the backslash work on that separator: they
// add and remove the path delimiter of this system.

// The text with "/" appended unless it is empty or already ends with "/".
std::string path_add_backslash(std::string_view text);
std::string path_add_slash(std::string_view text);
// One trailing "/" removed; the root "/" stays as it is.
std::string path_remove_backslash(std::string_view text);
// The folder part of a path: up to and including its last "/"; empty when it has none.
std::string path_folder(std::string_view path);
// Whether a component of the path ("/" separated) is "." or "..", which names a place by
// another one.
bool path_has_dot_component(std::string_view path);
// A text with "/" separators in this system's path form: unchanged, as "/" is already
// the path delimiter.
std::string slashes_to_backslashes(std::string_view text);
// Every "\" replaced by "/" (Windows-style relative names to addresses and paths).
std::string backslashes_to_slashes(std::string_view text);
// Every byte outside ! # $ & ( ) + - 0..9 = @ A..Z [ ] ^ _ a..z { } replaced by "_".
std::string filename_sanitize(std::string_view text);
// From the last "." of the last path component to the end, the dot included; empty when
// that component has no dot ("/" and "\" both end a component).
std::string string_extension(std::string_view text);
// Splits an address into scheme (with its ":" and separators, such as "ftp://"), host and
// path. "/" and "\" both separate and are written as separator. A path that ends in a
// separator keeps a closing separator unless drop_trailing is set.
void url_split(std::string_view address, std::string& scheme, std::string& host, std::string& path, char separator,
               bool drop_trailing);

// ---- numbers to text ----

// A separator before every group of 3 digits from the right: "." with dot, else ",".
std::string digits_group3(std::string_view digits, bool dot);
// A space before every group of 4 digits from the right.
std::string digits_group4(std::string_view digits);
// Decimal text; flags NUM_ZERO_PAD, NUM_GROUP, NUM_EUROPEAN. A negative value gets "-" in
// front last, so the width counts digits only.
std::string int_to_text(uint32_t flags, int32_t width, int64_t value);
// Upper-case hexadecimal text; flags NUM_HEX_LOW32, NUM_ZERO_PAD, NUM_GROUP (by 4, spaces).
std::string int_to_hex(uint32_t flags, int32_t width, int64_t value);
// 16 upper-case hexadecimal digits, two per byte, lowest byte first.
std::string int64_to_hex(int64_t value);
// Decimal text of a real in fixed notation; flags NUM_CHOOSE_DECIMALS, NUM_ZERO_PAD,
// NUM_GROUP, NUM_EUROPEAN. The value is rounded half away from zero on its 15 significant
// decimal digits, so 0.125 with 2 decimals gives 0.13. "NAN", "INF", "-INF" for values
// that are not finite.
std::string float_to_text(int32_t decimals, uint32_t flags, int32_t width, double value);
// Style BOOL_YES_NO: "yes"/"no"; BOOL_ON_OFF: "on"/"off"; any other: "true"/"false".
std::string bool_to_text(bool value, int32_t style);
// "dd.mm.yyyy", zero-padded.
std::string date_to_text(const rDate& date);
// "hh:mm:ss".
std::string time_to_text(const rTime& time);

// ---- text to numbers ----

// Only "-" and the digits of the text, read as a decimal integer (0 when that fails),
// then int_clamp_to_type.
int64_t text_to_int(std::string_view text, int32_t type, int32_t mode);
// Hexadecimal text, spaces ignored, optional leading "-"; 0 for anything else. Mode
// HEX_AS_INT32 keeps the low 32 bits as a signed int32; then int_clamp_to_type.
int64_t hex_to_int(std::string_view text, int32_t type, int32_t mode);
// Up to 8 hexadecimal pairs into the bytes of a double, lowest byte first.
double hex_to_double(std::string_view text);
// Decimal real with optional thousands separators, decimal point or comma and exponent;
// 0 for anything else. Flag NUM_EUROPEAN forces the decimal comma; types 11 and 12 bound
// the value (FLOAT_CLAMP_TO_BOUND: to the nearest bound, else 0).
double text_to_float(std::string_view text, int32_t type, uint32_t flags);
// True when the whole text is "true", "on" or "yes", ASCII case ignored.
bool text_to_bool(std::string_view text);
// U+0020, and U+00A0, which a word may begin with and lines never break at.
constexpr int32_t cnSpace = 0x20;
constexpr int32_t cnNoBreakSpace = 0xA0;
// U+200B: no ink and no width; a line of rich text may break there.
constexpr int32_t cnZeroWidthSpace = 0x200B;

// a..z or A..Z, whatever the locale.
inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(int32_t c) { return c >= '0' && c <= '9'; }
// "d.m.yyyy" into day, month and year; the record stays cleared when the text does not
// match or a part does not fit its field.
void text_to_date(std::string_view text, rDate& date);
// "h:m:s" into hour, minute and second (milliseconds 0); cleared as text_to_date.
void text_to_time(std::string_view text, rTime& time);
// The value held to the type's range: mode CLAMP_TO_BOUND clamps, any other mode turns an
// out-of-range value into 0. Codes 0, 9, 10, 12 and unknown codes have no limit.
int64_t int_clamp_to_type(int32_t type, int32_t mode, int64_t value);
// Bounds of TYPE_SINGLE_RANGE and TYPE_DOUBLE_RANGE; 0 for any other code.
double type_max(int32_t type);
double type_min(int32_t type);

// ---- arithmetic ----

// 1 when exponent is 0; 0 when base is 0; else base raised to exponent.
double power(double base, double exponent);
uint32_t swap32(uint32_t value);
uint16_t swap16(uint16_t value);
// The framework's floating-point equality and zero test: |a - b| < 1e-14.
bool float_equal(double a, double b);
// |a - b| < 1e-10.
bool float_near(double a, double b);
// Next value 0..32767 of the framework's own generator (seed starts at 1).
int32_t random_next();
// Arithmetic right shift by count modulo 32.
int32_t shift_right(int32_t value, int32_t count);
// maximum when value exceeds it, else minimum when value is below it, else value.
int32_t clamp_int(int32_t value, int32_t minimum, int32_t maximum);
// Does nothing; called in branches that have nothing to do.
void no_op();

// ---- rectangles ----
// Stored y1, x1, x2, y2: the first coordinate is the lower vertical bound.

struct rRectI {
  int32_t y1;
  int32_t x1;
  int32_t x2;
  int32_t y2;
};

struct rRectD {
  double y1;
  double x1;
  double x2;
  double y2;
};

void rect_int_init(rRectI& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void rect_double_init(rRectD& rect);
// Cuts rect to other; true when the result still has x1 < x2 and y1 < y2.
bool rect_double_intersect(rRectD& rect, const rRectD& other);
bool rect_double_is_valid(const rRectD& rect);
// Exchanges x1 and x2 when x1 > x2, and y1 and y2 when y1 > y2.
void rect_double_normalize(rRectD& rect);
// rect with each pair ordered, the smaller first.
void rect_int_normalize(const rRectI& rect, rRectI& out);
