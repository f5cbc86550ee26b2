// Numbers to text and back, dates and times, arithmetic and rectangles.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_random.h"
#include "framework/core/zef_platform.h"

namespace {


// Knows upper-case digits only; hex_to_int passes its text through upper_char first.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Magnitude of a signed value without overflow for the smallest int64.
inline uint64_t magnitude(int64_t value) {
  // Negating the smallest int64 as a signed value would overflow. Unsigned arithmetic wraps, and 0
  // - 2^63 gives 2^63.
  return value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

std::string decimal_digits(uint64_t value) {
  // The largest value has 20 digits, so the conversion cannot run out of room. to_chars writes no
  // terminator; result.ptr marks the end.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string hex_digits(uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  std::string out(buffer, result.ptr);
  // to_chars writes the digits a to f in lower case.
  for (char& c : out) c = upper_char(c);
  return out;
}

void pad_zeros(std::string& digits, int64_t width) {
  // The sign is tested first because a negative width would turn into a huge unsigned one. Digits
  // longer than the width are never cut.
  if (width > 0 && digits.size() < static_cast<uint64_t>(width)) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
}

std::string group_digits(std::string_view digits, size_t group, char separator) {
  std::string out;
  out.reserve(digits.size() + digits.size() / group);
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: in "1234567" 6 remain at i = 1 and 3 at i = 4, giving
    // "1,234,567". The test i > 0 keeps "123" from starting with a separator. group must not be 0.
    if (i > 0 && (digits.size() - i) % group == 0) out.push_back(separator);
    out.push_back(digits[i]);
  }
  return out;
}

// Digits of value * 10^decimals (value finite and not negative), rounded half away from
// zero on the value's 15 significant decimal digits; no leading zeros, "0" for zero.
std::string scaled_digits(double value, int32_t decimals) {
  // Scientific form with 14 decimals gives exactly 15 significant digits. Example: 0.125 with 2
  // decimals is 1.25000000000000e-01, keep is -1 + 2 + 1 = 2, the digits "12" are followed by a 5,
  // and the result is "13".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));  // d.ddddddddddddddde[+-]xx
  std::string significant;
  significant.push_back(text[0]);
  // Skips the decimal point at index 1.
  significant.append(text.substr(2, 14));
  const size_t e = text.find('e');
  int32_t exponent = 0;
  // from_chars does not accept a leading "+", so the sign is stepped over and applied afterwards.
  const size_t start = e + 1 + ((text[e + 1] == '+' || text[e + 1] == '-') ? 1 : 0);
  std::from_chars(text.data() + start, text.data() + text.size(), exponent);
  if (text[e + 1] == '-') exponent = -exponent;

  // The digits whose weight is at least 10^-decimals are kept; the next one rounds.
  const int64_t keep = int64_t(exponent) + decimals + 1;
  std::string digits;
  if (keep <= 0) {
    // With keep at 0 the first digit lies just below the last place and decides alone: 0.5 with 0
    // decimals gives "1". Below 0 the value is under a tenth of that place and gives "0".
    digits = keep == 0 && significant[0] >= '5' ? "1" : "0";
  } else if (keep >= static_cast<int64_t>(significant.size())) {
    digits = significant;
    // More places are wanted than the 15 digits supply; zeros fill them, not the binary remainder
    // of the double.
    digits.append(static_cast<size_t>(keep) - significant.size(), '0');
  } else {
    digits = significant.substr(0, static_cast<size_t>(keep));
    if (significant[static_cast<size_t>(keep)] >= '5') {
      // The carry runs left through the nines: 9.996 with 2 decimals keeps "999", the 6 rounds up,
      // all three become 0 and a 1 goes in front, giving "1000" for 10.00.
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) digits.insert(digits.begin(), '1');
      else ++digits[i - 1];
    }
  }
  // For zero the digits are all "0" and the search finds nothing; the minimum then picks the last
  // digit, so one "0" remains.
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return digits.substr(first);
}

// The number of decimals a value needs, at most 4: found on the value rounded to 4 places.
int32_t needed_decimals(double value) {
  double d = std::nearbyint(value * 10000);
  // The multiplication can overflow for very large values, which have no fraction to show.
  if (!std::isfinite(d)) return 0;
  int32_t decimals = 0;
  while (decimals < 4) {
    const double q = d / 10000;
    // Tests whether d / 10000 still has a fraction in its first 4 places. For 1.25, d runs 12500,
    // 125000, 1250000; the quotients are 1.25, 12.5 and 125, so the answer is 2.
    if (float_equal(std::nearbyint((q - std::trunc(q)) * 10000), 0)) break;
    d = std::nearbyint(d * 10);
    ++decimals;
  }
  return decimals;
}

// Reads a part of a date or time: digits only (empty reads 0); false when it exceeds limit.
bool read_part(const std::string& digits, uint32_t limit, uint32_t& value) {
  value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checked after each digit, so a long run of digits stops early and, with limits up to 0xFFFF,
    // value cannot overflow.
    if (value > limit) return false;
  }
  return true;
}

// Splits "a<sep>b<sep>c" made of digits only into three parts held to their limits.
bool split_three(std::string_view text, char separator, const uint32_t (&limits)[3], uint32_t (&values)[3]) {
  // Empty parts are allowed and read as 0, so ".." is a valid date text of three zeros.
  std::string parts[3];
  int part = 0;
  for (char c : text) {
    if (is_ascii_digit(c)) parts[part].push_back(c);
    else if (c == separator && part < 2) ++part;
    else return false;
  }
  // Too few separators end here; a third one has already failed in the loop.
  if (part != 2) return false;
  // On failure values may be partly filled, so callers use it only after true.
  for (int i = 0; i < 3; ++i)
    if (!read_part(parts[i], limits[i], values[i])) return false;
  return true;
}

// Shared by all threads: random_next advances it and random_seed replaces it.
std::atomic<uint32_t> gRandomSeed{1};

}  // namespace

// ---- numbers to text ----

std::string digits_group3(std::string_view digits, bool dot) { return group_digits(digits, 3, dot ? '.' : ','); }

std::string digits_group4(std::string_view digits) { return group_digits(digits, 4, ' '); }

std::string int_to_text(uint32_t flags, int32_t width, int64_t value) {
  // Padding, grouping and sign follow in this order so that neither separators nor "-" count
  // towards the width: -1234567 with width 9, padded and grouped, becomes "001234567",
  // "001,234,567" and then "-001,234,567".
  std::string digits = decimal_digits(magnitude(value));
  if (flags & NUM_ZERO_PAD) pad_zeros(digits, width);
  if (flags & NUM_GROUP) digits = digits_group3(digits, (flags & NUM_EUROPEAN) != 0);
  if (value < 0) digits.insert(digits.begin(), '-');
  return digits;
}

std::string int_to_hex(uint32_t flags, int32_t width, int64_t value) {
  // In this mode the low bits are shown as they are, without a sign: -1 gives "FFFFFFFF", and
  // without the flag "-1".
  const bool low32 = (flags & NUM_HEX_LOW32) != 0;
  const bool negative = !low32 && value < 0;
  std::string digits = hex_digits(low32 ? static_cast<uint32_t>(value) : magnitude(value));
  if (flags & NUM_ZERO_PAD) pad_zeros(digits, width);
  if (flags & NUM_GROUP) digits = digits_group4(digits);
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

std::string int64_to_hex(int64_t value) {
  static const char kHex[] = "0123456789ABCDEF";
  const uint64_t bits = static_cast<uint64_t>(value);
  std::string out(16, '0');
  for (int i = 0; i < 8; ++i) {
    // Shifting picks the bytes by value, so the text is the same on every processor: 1 gives "01"
    // followed by 14 zeros.
    const unsigned byte = static_cast<unsigned>(bits >> (8 * i)) & 0xFF;
    out[2 * i] = kHex[byte >> 4];
    out[2 * i + 1] = kHex[byte & 15];
  }
  return out;
}

std::string float_to_text(int32_t decimals, uint32_t flags, int32_t width, double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // By the sign bit: negative zero too must reach the digits as +0.
  const bool negative = std::signbit(value);
  // From here on only the magnitude is used, as scaled_digits requires; the sign returns at the
  // end.
  if (negative) value = -value;
  // The caller's decimals are ignored with this flag.
  if (flags & NUM_CHOOSE_DECIMALS) decimals = needed_decimals(value);
  decimals = std::max(decimals, 0);

  // One rounding of the whole value, so a carry out of the decimals reaches the integer part.
  std::string digits = scaled_digits(value, decimals);
  // Guarantees a digit before the decimals: 0.05 with 2 decimals arrives as "5", becomes "005" and
  // splits into "0" and "05".
  pad_zeros(digits, int64_t(decimals) + 1);
  std::string integer = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  std::string fraction = digits.substr(integer.size());
  // Judged on the rounded digits, so -0.001 with 2 decimals is written "0.00".
  const bool zero = digits.find_first_not_of('0') == std::string::npos;

  char decimal_separator = '.';
  // NUM_EUROPEAN acts only together with padding or grouping; alone it leaves the point. The width
  // counts integer digits only, and padding comes before grouping so that the added zeros are
  // grouped too.
  if (flags & (NUM_ZERO_PAD | NUM_GROUP)) {
    if (flags & NUM_ZERO_PAD) pad_zeros(integer, width);
    if (flags & NUM_GROUP) integer = digits_group3(integer, (flags & NUM_EUROPEAN) != 0);
    if (flags & NUM_EUROPEAN) decimal_separator = ',';
  }
  // The count came from 4 places, but the digits are limited to 15: 123456789012.0001 asks for 4
  // decimals, all of which come out as zeros and are dropped here.
  if (flags & NUM_CHOOSE_DECIMALS) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  std::string text;
  text.reserve(integer.size() + fraction.size() + 2);
  // A value that rounds to zero is written without a sign.
  if (negative && !zero) text.push_back('-');
  text += integer;
  if (!fraction.empty()) {
    text.push_back(decimal_separator);
    text += fraction;
  }
  return text;
}

std::string bool_to_text(bool value, int32_t style) {
  switch (style) {
    case BOOL_YES_NO: return value ? "yes" : "no";
    case BOOL_ON_OFF: return value ? "on" : "off";
    default: return value ? "true" : "false";
  }
}

// The width is a minimum: day 5 gives "05" and year 50 gives "0050".
std::string date_to_text(const rDate& date) {
  return int_to_text(NUM_ZERO_PAD, 2, date.day) + "." + int_to_text(NUM_ZERO_PAD, 2, date.month) + "." +
         int_to_text(NUM_ZERO_PAD, 4, date.year);
}

std::string time_to_text(const rTime& time) {
  return int_to_text(NUM_ZERO_PAD, 2, time.hour) + ":" + int_to_text(NUM_ZERO_PAD, 2, time.minute) + ":" +
         int_to_text(NUM_ZERO_PAD, 2, time.second);
}

// ---- text to numbers ----

int64_t text_to_int(std::string_view text, int32_t type, int32_t mode) {
  // Everything else is skipped, wherever it stands: "1.234" reads 1234 and "a-5" reads -5, while
  // "12-3" is refused in the loop below.
  std::string rest;
  for (char c : text)
    if (c == '-' || is_ascii_digit(c)) rest.push_back(c);
  const bool negative = !rest.empty() && rest[0] == '-';
  const size_t start = negative ? 1 : 0;
  if (rest.size() == start) return 0;
  // The magnitude may reach 2^63 for a negative value.
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  uint64_t value = 0;
  for (size_t i = start; i < rest.size(); ++i) {
    if (!is_ascii_digit(rest[i])) return 0;  // a "-" that does not lead
    const uint64_t digit = static_cast<uint64_t>(rest[i] - '0');
    // Asks beforehand whether value * 10 + digit would pass the limit, so the product never
    // overflows. A number beyond int64 gives 0 even with CLAMP_TO_BOUND, since the clamping is not
    // reached.
    if (value > (limit - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  // Negated as unsigned, so that a magnitude of 2^63 becomes the smallest int64.
  const int64_t result = negative ? static_cast<int64_t>(uint64_t(0) - value) : static_cast<int64_t>(value);
  return int_clamp_to_type(type, mode, result);
}

int64_t hex_to_int(std::string_view text, int32_t type, int32_t mode) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != ' ') digits.push_back(upper_char(c));
  uint64_t value = 0;
  // An empty text, a lone "-" or a text that does not end in a digit leaves value at 0.
  if (!digits.empty() && hex_digit(digits.back()) >= 0) {
    const size_t start = digits[0] == '-' ? 1 : 0;
    uint64_t weight = 1;  // wraps after 16 digits: only the low 64 bits are kept
    for (size_t i = digits.size(); i > start; --i) {
      const int digit = hex_digit(digits[i - 1]);
      // Also catches a "-" that does not lead. The sum so far is discarded, so no partial number
      // is returned.
      if (digit < 0) {
        value = 0;
        break;
      }
      // Read from the right: "1F" adds 15 * 1 and then 1 * 16, giving 31.
      value += static_cast<uint64_t>(digit) * weight;
      weight *= 16;
    }
    if (start == 1) value = uint64_t(0) - value;
  }
  int64_t result = static_cast<int64_t>(value);
  // "FFFFFFFF" becomes -1 in this mode and 4294967295 in the others. The range check follows, and
  // as this mode is not CLAMP_TO_BOUND, a result outside a narrower type becomes 0.
  if (mode == HEX_AS_INT32) result = static_cast<int32_t>(static_cast<uint32_t>(value));
  return int_clamp_to_type(type, mode, result);
}

double hex_to_double(std::string_view text) {
  unsigned char bytes[8] = {};
  // Missing pairs leave their bytes at 0, and a single digit at the end is ignored.
  for (size_t i = 0; i < 8 && 2 * i + 1 < text.size(); ++i)
    bytes[i] = static_cast<unsigned char>(hex_to_int(text.substr(2 * i, 2), TYPE_INT32, 0));
  double value;
  // The bytes are taken in memory order, so on a little-endian processor "000000000000F03F" gives
  // 1.0.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

double text_to_float(std::string_view text, int32_t type, uint32_t flags) {
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  // A number must begin with "-" or a digit, so ".5" and "+5" read as 0.
  if (first == text.size() || !(text[first] == '-' || is_ascii_digit(text[first]))) return 0;
  size_t commas = 0, last_comma = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    // Letters other than the exponent mark end the parse; this also keeps out "-inf" and "-nan",
    // which from_chars would accept.
    if (!(is_ascii_digit(c) || c == ' ' || c == '+' || c == '-' || c == 'E' || c == 'e' || c == ',' || c == '.')) return 0;
    if (c == ',') {
      ++commas;
      last_comma = i;
    }
  }
  bool decimal_comma = (flags & NUM_EUROPEAN) != 0;
  // A single comma with no point after it is the decimal one: "1,5" is 1.5 and "1.234,5" is
  // 1234.5. "1,234.5" and "1,234,567" use it for thousands.
  if (!decimal_comma && commas == 1) decimal_comma = text.find('.', last_comma) == std::string_view::npos;
  const char decimal_separator = decimal_comma ? ',' : '.';
  const char thousands_separator = decimal_comma ? '.' : ',';

  std::string number;
  number.reserve(text.size());
  for (size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == thousands_separator) continue;
    // from_chars knows only the point as decimal separator, whatever the locale.
    number.push_back(c == decimal_separator ? '.' : c);
  }
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text must be used up: "1-2" stops at the second sign and gives 0. An exponent too
  // large for a double also gives 0, even with FLOAT_CLAMP_TO_BOUND.
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return 0;

  if (type == TYPE_SINGLE_RANGE || type == TYPE_DOUBLE_RANGE) {
    const double low = type_min(type), high = type_max(type);
    const bool clamp = (flags & FLOAT_CLAMP_TO_BOUND) != 0;
    if (value < low) return clamp ? low : 0;
    if (value > high) return clamp ? high : 0;
  }
  return value;
}

bool text_to_bool(std::string_view text) {
  return chars_equal(text, "true", TEXT_IGNORE_CASE) || chars_equal(text, "on", TEXT_IGNORE_CASE) ||
         chars_equal(text, "yes", TEXT_IGNORE_CASE);
}

void text_to_date(std::string_view text, rDate& date) {
  // Cleared before parsing, so each early return leaves an empty record.
  date = rDate{};
  uint32_t values[3];
  // The limits are what the fields can hold, not calendar bounds; "99.99.5" is accepted.
  if (!split_three(text, '.', {0xFF, 0xFF, 0xFFFF}, values)) return;
  date.day = static_cast<uint8_t>(values[0]);
  date.month = static_cast<uint8_t>(values[1]);
  date.year = static_cast<uint16_t>(values[2]);
}

void text_to_time(std::string_view text, rTime& time) {
  time = rTime{};
  uint32_t values[3];
  if (!split_three(text, ':', {0xFFFF, 0xFFFF, 0xFFFF}, values)) return;
  time.hour = static_cast<uint16_t>(values[0]);
  time.minute = static_cast<uint16_t>(values[1]);
  time.second = static_cast<uint16_t>(values[2]);
}

int64_t int_clamp_to_type(int32_t type, int32_t mode, int64_t value) {
  // 64-bit bounds let the unsigned 32-bit range and negative values be compared without
  // conversion.
  int64_t low, high;
  switch (type) {
    case TYPE_INT32: case 7: case TYPE_SINGLE_RANGE:
      low = std::numeric_limits<int32_t>::min(); high = std::numeric_limits<int32_t>::max(); break;
    case TYPE_UINT32: case 8: low = 0; high = std::numeric_limits<uint32_t>::max(); break;
    case TYPE_INT8: low = -128; high = 127; break;
    case TYPE_UINT8: low = 0; high = 255; break;
    case TYPE_INT16: low = -32768; high = 32767; break;
    case TYPE_UINT16: low = 0; high = 65535; break;
    default: return value;
  }
  if (value >= low && value <= high) return value;
  // 300 as TYPE_UINT8 becomes 255 with CLAMP_TO_BOUND, otherwise 0.
  if (mode != CLAMP_TO_BOUND) return 0;
  return value < low ? low : high;
}

double type_max(int32_t type) {
  if (type == TYPE_SINGLE_RANGE) return 2147483647.0;
  // 2^63 itself, because a double cannot represent 2^63 - 1.
  if (type == TYPE_DOUBLE_RANGE) return 9223372036854775808.0;
  return 0;
}

double type_min(int32_t type) {
  if (type == TYPE_SINGLE_RANGE) return -2147483648.0;
  if (type == TYPE_DOUBLE_RANGE) return -9223372036854775808.0;
  return 0;
}

// ---- arithmetic ----

double power(double base, double exponent) {
  // Tested before the base, so 0 to the power 0 is 1. The next test makes 0 with a negative
  // exponent 0, where std::pow would give infinity.
  if (exponent == 0) return 1;
  if (base == 0) return 0;
  // std::pow rather than e^(exponent ln base): the same value for positive bases, and a
  // negative base with a whole exponent still has its power.
  return std::pow(base, exponent);
}

uint32_t swap32(uint32_t value) {
  // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint16_t swap16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

// The tolerance is absolute. From 64 up neighbouring doubles lie further apart than this, so only
// identical values are equal there. NaN equals nothing.
bool float_equal(double a, double b) { return std::fabs(a - b) < 1e-14; }

bool float_near(double a, double b) { return std::fabs(a - b) < 1e-10; }

int32_t random_next() {
  // Relaxed order is enough, as the seed guards no other data.
  uint32_t seed = gRandomSeed.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    // A failed exchange reloads seed, so next is computed again from the current value and two
    // threads never take the same step.
    next = seed * 214013u + 2531011u;
  } while (!gRandomSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
  // The low 16 bits are dropped and 15 are kept; the mask also removes the copied sign bits. From
  // seed 1, next is 2745024 and the result 41.
  return (static_cast<int32_t>(next) >> 16) & 32767;
}

// A sequence repeats only while no other thread draws numbers in between.
void random_seed(uint32_t seed) { gRandomSeed.store(seed, std::memory_order_relaxed); }

// The mask keeps the count below 32, as a larger shift is undefined; 33 shifts by 1. Negative
// values round down: -5 by 1 gives -3.
int32_t shift_right(int32_t value, int32_t count) { return value >> (count & 31); }

int32_t clamp_int(int32_t value, int32_t minimum, int32_t maximum) {
  // The maximum is tested first, which decides the result when the bounds are crossed: 5 with
  // minimum 10 and maximum 0 gives 0.
  if (value > maximum) return maximum;
  if (value < minimum) return minimum;
  return value;
}

void no_op() {}

// ---- rectangles ----

void rect_int_init(rRectI& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Assigned by name because the parameters start with x1 and the fields with y1.
  rect.y1 = y1;
  rect.x1 = x1;
  rect.x2 = x2;
  rect.y2 = y2;
}

void rect_double_init(rRectD& rect) { rect = rRectD{0, 0, 0, 0}; }

bool rect_double_intersect(rRectD& rect, const rRectD& other) {
  // Both must be ordered. Rectangles that do not meet leave rect reversed: x ranges 0 to 10 and 20
  // to 30 give x1 = 20 and x2 = 10, so use rect only after true.
  rect.x1 = std::max(rect.x1, other.x1);
  rect.y1 = std::max(rect.y1, other.y1);
  rect.x2 = std::min(rect.x2, other.x2);
  rect.y2 = std::min(rect.y2, other.y2);
  return rect_double_is_valid(rect);
}

// Strict comparison: a rectangle without width or height is not valid, nor is one with a NaN
// coordinate.
bool rect_double_is_valid(const rRectD& rect) { return rect.x1 < rect.x2 && rect.y1 < rect.y2; }

void rect_double_normalize(rRectD& rect) {
  if (rect.x1 > rect.x2) std::swap(rect.x1, rect.x2);
  if (rect.y1 > rect.y2) std::swap(rect.y1, rect.y2);
}

void rect_int_normalize(const rRectI& rect, rRectI& out) {
  // out must be another object than rect: its fields are written while rect is still being read,
  // and the larger y would be lost.
  out.y1 = std::min(rect.y1, rect.y2);
  out.x1 = std::min(rect.x1, rect.x2);
  out.x2 = std::max(rect.x1, rect.x2);
  out.y2 = std::max(rect.y1, rect.y2);
}
