/*
 * Holds the text rules of the typed input as plain functions without shared state: the characters
 * a value type takes, the filter that strips the others, the conversions between text and value,
 * and the verdict on leaving the field. The character set made for a type is handed back to the
 * filter and the validity check, so both must be given the set of the current type. Readers answer
 * 0 for a text they cannot parse, which callers cannot tell from a real zero. Numbers are
 * converted without regard to the locale, so the decimal sign is a point.
 */
#include "tools/common/com_validate_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "framework/core/zef_base_text.h"

namespace {

void allow(rValidateChars& chars, std::string_view bytes) {
  // The cast keeps a char above 127 from becoming a negative index where char is signed.
  for (char c : bytes) chars.allowed.set(uint8_t(c));
}

constexpr std::string_view cnDigits = "0123456789";
// A double keeps 17 significant digits; more decimals only add zeros.
constexpr int32_t cnValidateMaxDecimals = 17;
// Significant digits, not decimals. Scientific format counts the digits after the point, hence the
// "- 1" where this is used.
constexpr int32_t cnValidatePrecision = 10;

// Takes bytes one by one without decoding UTF-8. Since the filter only drops characters, narrowing
// the result back to bytes loses nothing.
std::u32string widen(std::string_view text) {
  std::u32string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(char32_t(uint8_t(c)));
  return wide;
}

// The text without blanks around it and one leading "+" (which from_chars does not take).
std::string_view number_body(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // "+5" becomes "5", but "+-5" stays whole, so it fails to parse and is not read as -5.
  if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
  return text;
}

}  // namespace

rValidateChars validate_chars(uint8_t type, char time_separator, char date_separator) {
  rValidateChars chars;
  switch (type) {
    case VALEDIT_BIN:
      allow(chars, "01");
      break;
    case VALEDIT_DOUBLE:
      allow(chars, "+-.");
      allow(chars, cnDigits);
      break;
    case VALEDIT_EXPONENT:
      allow(chars, "+-.Ee");
      allow(chars, cnDigits);
      break;
    case VALEDIT_HEX:
      allow(chars, "ABCDEFabcdef");
      allow(chars, cnDigits);
      break;
    case VALEDIT_LONGINT:
      allow(chars, "+-");
      allow(chars, cnDigits);
      break;
    case VALEDIT_TIME:
    case VALEDIT_DATE: {
      allow(chars, "+-");
      allow(chars, cnDigits);
      const char separator = type == VALEDIT_TIME ? time_separator : date_separator;
      // Blanks, control characters and bytes outside ASCII are not taken as a separator; the type
      // then has just digits and signs.
      if (uint8_t(separator) > 32 && uint8_t(separator) < 128) chars.allowed.set(uint8_t(separator));
      break;
    }
    default:
      chars.all = true;
      break;
  }
  return chars;
}

bool validate_is_numeric(uint8_t type) {
  // Marks the types under the one-point and sign rules. Time and date stay out, so a date such as
  // 31.12.2024 keeps both its points.
  return type == VALEDIT_BIN || type == VALEDIT_DOUBLE || type == VALEDIT_EXPONENT || type == VALEDIT_HEX ||
         type == VALEDIT_LONGINT;
}

namespace {

// One scan over code points (UTF-32) or UTF-16 units: a unit of a surrogate pair is above
// 255, so it goes or stays with its pair as the code point would.
template <typename Char>
std::basic_string<Char> filter_scan(std::basic_string_view<Char> text, uint8_t type, const rValidateChars& chars) {
  const bool numeric = validate_is_numeric(type);
  // Built back to front: erasing in place would make a long paste quadratic.
  std::basic_string<Char> kept;
  kept.reserve(text.size());
  // Once a forbidden character has been dropped, the point and sign rules rest for the remainder
  // of this scan, because the neighbours they look at are no longer final. A further scan applies
  // them.
  bool removed = false;
  bool point_kept = false;
  for (size_t i = text.size(); i-- > 0;) {
    const Char c = text[i];
    if (!chars.Allows(char32_t(c))) {
      removed = true;
      continue;
    }
    // Read from the back, the last point wins: "1.2.3" becomes "12.3". A sign stays at the front
    // or after an E, so "1E-5" keeps its minus while "1-5" becomes "15".
    if (numeric && !removed) {
      if (c == Char('.')) {
        if (point_kept) continue;
        point_kept = true;
      } else if ((c == Char('+') || c == Char('-')) && i > 0 && text[i - 1] != Char('E') && text[i - 1] != Char('e')) {
        continue;
      }
    }
    kept.push_back(c);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

template <typename Char>
std::basic_string<Char> filter_until_held(std::basic_string_view<Char> text, uint8_t type, const rValidateChars& chars,
                                          int32_t* passes) {
  std::basic_string<Char> current(text);
  int32_t count = 0;
  // For a whole number, "1-a2" first loses the letter and becomes "1-2", then loses the minus and
  // becomes "12", and the third scan confirms it. A scan only removes characters, so the loop must
  // end.
  for (;;) {
    ++count;
    std::basic_string<Char> next = filter_scan<Char>(current, type, chars);
    if (next == current) break;
    current = std::move(next);
  }
  // The confirming scan is counted too, so a text that needs no change gives 1.
  if (passes) *passes = count;
  return current;
}

}  // namespace

std::u32string validate_filter_scan(std::u32string_view text, uint8_t type, const rValidateChars& chars) {
  // A single scan, whose result may still break the point or sign rules.
  return filter_scan(text, type, chars);
}

std::u32string validate_filter(std::u32string_view text, uint8_t type, const rValidateChars& chars,
                               int32_t* passes) {
  return filter_until_held(text, type, chars, passes);
}

std::u16string validate_filter(std::u16string_view text, uint8_t type, const rValidateChars& chars) {
  return filter_until_held(text, type, chars, nullptr);
}

std::string validate_filter(std::string_view text, uint8_t type, const rValidateChars& chars) {
  const std::u32string filtered = validate_filter(widen(text), type, chars);
  std::string out;
  out.reserve(filtered.size());
  for (char32_t c : filtered) out.push_back(char(c));
  return out;
}

bool validate_text_valid(std::u32string_view text, const rValidateChars& chars) {
  // Tests characters, not form: an empty text passes, and so does "1.2.3" for a double.
  return std::all_of(text.begin(), text.end(), [&](char32_t c) { return chars.Allows(c); });
}

bool validate_is_valid(std::string_view text, uint8_t type, const rValidateChars& chars, bool show_filter,
                       const std::vector<std::string>& filter) {
  (void)type;
  // A preset text is valid as it stands, whatever characters it holds, while the filter list
  // shows.
  if (show_filter && std::find(filter.begin(), filter.end(), text) != filter.end()) return true;
  return validate_text_valid(widen(text), chars);
}

double validate_read_double(std::string_view text) {
  const std::string_view body = number_body(text);
  if (body.empty()) return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // The whole body must be a number, so "1.5.2" gives 0. The finite test is needed because
  // from_chars also accepts "inf" and "nan".
  if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return 0;
  return value;
}

int32_t validate_read_integer(std::string_view text) {
  const std::string_view body = number_body(text);
  if (body.empty()) return 0;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // "12.5" stops at the point and "3000000000" does not fit 32 bits; both give 0.
  if (error != std::errc() || end != body.data() + body.size()) return 0;
  return value;
}

uint32_t validate_read_hex(std::string_view text) {
  // Cut to 8 characters or padded on the left with blanks, which read as 0.
  if (text.size() > 8) text = text.substr(0, 8);
  uint32_t value = 0;
  // Four bits for each digit: "1F" gives 1 * 16 + 15 = 31. Eight digits fill the 32 bits exactly,
  // so nothing is shifted out.
  for (char c : text) value = (value << 4) | uint32_t(std::max(hex_digit_value(c), 0));
  return value;
}

uint64_t validate_read_binary(std::string_view text) {
  // "101" gives 5; a character other than '1' counts as 0.
  uint64_t value = 0;
  // Places beyond the 64th fall off the top.
  for (char c : text) value = (value << 1) | (c == '1' ? 1u : 0u);
  return value;
}

std::string validate_write_double(double value, int32_t decimals) {
  if (!std::isfinite(value)) value = 0;
  decimals = std::clamp(decimals, 0, cnValidateMaxDecimals);
  char buffer[400];
  // Ten significant digits, the rest of the decimals zeros; a number with more than ten
  // digits before the point is written in exponent form.
  if (value != 0 && std::fabs(value) >= 1e10) {
    // The decimals asked for do not apply here: 12345678901 is written as "1.234567890e+10".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      cnValidatePrecision - 1);
    return std::string(buffer, result.ptr);
  }
  double rounded = value;
  if (value != 0) {
    // Rounds to ten significant digits by way of text before the decimals are applied:
    // 1234.56789012 with 8 decimals gives "1234.56789000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      cnValidatePrecision - 1);
    std::from_chars(buffer, result.ptr, rounded);
  }
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // A small negative value may round to "-0.00"; its sign is dropped to give "0.00".
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

std::string validate_write_exponent(double value, int32_t decimals) {
  if (!std::isfinite(value)) value = 0;
  decimals = std::clamp(decimals, 0, cnValidateMaxDecimals);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, decimals);
  std::string text(buffer, result.ptr);
  // to_chars writes "1.50e+00": the exponent upper-case, with at least two digits.
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  // Skips the 'e' and its sign, which is put back below: 1500 with two decimals gives "1.50E+03".
  std::string exponent = text.substr(e + 2);
  while (exponent.size() < 2) exponent.insert(0, "0");
  return text.substr(0, e) + "E" + text[e + 1] + exponent;
}

std::string validate_write_hex(uint32_t value) {
  static constexpr char cnHexDigits[] = "0123456789ABCDEF";
  std::string text;
  // The test comes last so that 0 still writes "0"; 31 gives "1F", without padding.
  do {
    text.insert(text.begin(), cnHexDigits[value & 15]);
    value >>= 4;
  } while (value);
  return text;
}

std::string validate_write_binary(uint64_t value) {
  std::string text;
  // 5 gives "101", and 0 gives an empty text, which validate_read_binary reads as 0 again.
  for (; value; value >>= 1) text.insert(text.begin(), (value & 1) ? '1' : '0');
  return text;
}

std::string validate_write_integer(int64_t value) { return std::to_string(value); }

std::string validate_leading_zeros(std::string_view text, int32_t max_length) {
  if (max_length <= 0) return std::string(text);
  // A longer text keeps its front: "12345" with a length of 4 becomes "1234".
  if (text.size() >= size_t(max_length)) return std::string(text.substr(0, size_t(max_length)));
  return std::string(size_t(max_length) - text.size(), '0') + std::string(text);
}

rValidateExit validate_exit(const rValidateExitInput& input) {
  rValidateExit exit;
  // Forbidden characters reject at once only while the message is on; otherwise the value read
  // from the text still faces the range check.
  if (!input.valid && input.validate_message) {
    exit.accept = false;
    return exit;
  }
  if (!input.validate || input.type == VALEDIT_STRING) return exit;
  // A blank text is judged as the 0 that will replace it, so a range of 0.01 to 10 rejects it
  // while "0" is still written.
  exit.write_zero = input.blank;
  const double value = input.blank ? 0 : input.value;
  // A shown preset item is accepted even when its value lies outside the range.
  exit.accept = (input.min_value <= value && value <= input.max_value) || (input.show_filter && input.filter_item);
  return exit;
}
