// The rules of the validated edit (TValidateEdit) as plain functions: which characters a
// value type lets through, the filter that runs on every change, the readers and writers
// of the number types, the leading-zero padding and the decision taken when the user
// leaves the control.
//
//   rValidateChars chars = validate_chars(VALEDIT_DOUBLE);
//   std::string text = validate_filter("1,5", VALEDIT_DOUBLE, chars);   // "15"
//   double value = validate_read_double(text);                          // 15
//   std::string shown = validate_write_double(1.5, 2);                  // "1.50"
//
// Numbers are read and written with "." as the decimal point on every locale, as every
// number the program stores: the filter keeps only ".", so a locale's "," could never be
// typed back. Times and dates follow the locale; the control reads and writes them.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum eValEditTyp : uint8_t {
  VALEDIT_BIN = 0,
  VALEDIT_DOUBLE = 1,
  VALEDIT_EXPONENT = 2,
  VALEDIT_HEX = 3,
  VALEDIT_LONGINT = 4,
  VALEDIT_STRING = 5,
  VALEDIT_TIME = 6,
  VALEDIT_DATE = 7,
};

// The bytes a type lets through; every byte for VALEDIT_STRING (and for a type outside
// the list). Characters above 255 pass only there.
struct rValidateChars {
  std::bitset<256> allowed;
  bool all = false;
  bool Allows(char32_t c) const { return all || (c < 256 && allowed.test(c)); }
};

// The separators are the locale's time and date separators (ASCII; others are ignored).
rValidateChars validate_chars(uint8_t type, char time_separator = ':', char date_separator = '.');

// The types whose text is a number: every type but string, time and date.
bool validate_is_numeric(uint8_t type);

// One scan of the filter, from the last character to the first: characters outside the
// set go; for the numeric types, as long as none went in this scan, only the right-most "."
// stays and a "+" or "-" that is neither first nor behind an "E" or "e" goes.
std::u32string validate_filter_scan(std::u32string_view text, uint8_t type, const rValidateChars& chars);
// The scan repeated until the text holds (at most three scans); passes, when given, counts them.
std::u32string validate_filter(std::u32string_view text, uint8_t type, const rValidateChars& chars,
                               int32_t* passes = nullptr);
std::string validate_filter(std::string_view text, uint8_t type, const rValidateChars& chars);
// The same on UTF-16, as a widget holds its text, without a detour through code points
// (a unit of a surrogate pair is above 255 and goes or stays as its pair would).
std::u16string validate_filter(std::u16string_view text, uint8_t type, const rValidateChars& chars);

// Every character in the set (the empty text too); or, with the filter list shown, an item
// of the list.
bool validate_text_valid(std::u32string_view text, const rValidateChars& chars);
bool validate_is_valid(std::string_view text, uint8_t type, const rValidateChars& chars, bool show_filter,
                       const std::vector<std::string>& filter);

// Readers: 0 for a text that does not convert or whose value is not finite.
double validate_read_double(std::string_view text);        // "+1.5", "-2", "1.5E-3"
int32_t validate_read_integer(std::string_view text);      // decimal, within 32 bits
uint32_t validate_read_hex(std::string_view text);         // the first 8 characters; others than hex digits count 0
uint64_t validate_read_binary(std::string_view text);      // each "1" weighted by its place from the right

// Writers.
std::string validate_write_double(double value, int32_t decimals);    // fixed point, 10 significant digits
std::string validate_write_exponent(double value, int32_t decimals);  // "1.50E+00"
std::string validate_write_hex(uint32_t value);                        // "FF", "0" for 0
std::string validate_write_binary(uint64_t value);                     // "101", empty for 0
std::string validate_write_integer(int64_t value);

// Pads the text on the left with "0" to max_length characters, or cuts it to its first
// max_length; unchanged for max_length 0 or less.
std::string validate_leading_zeros(std::string_view text, int32_t max_length);

// What the control holds when the user leaves it.
struct rValidateExitInput {
  uint8_t type = VALEDIT_STRING;
  bool valid = true;              // validate_is_valid of the text
  bool validate = true;           // the range check
  bool validate_message = true;   // an invalid text is rejected
  bool show_filter = false;
  bool filter_item = false;       // the combo box's text is an item of the filter list
  bool blank = false;             // the edit's text is empty
  double value = 0;               // the type's reader on the text
  double min_value = 0;
  double max_value = 1;
};

struct rValidateExit {
  bool accept = true;
  bool write_zero = false;  // a blank edit becomes "0"
};

rValidateExit validate_exit(const rValidateExitInput& input);
