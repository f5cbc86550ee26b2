/*
 * Answers questions about time, the running process and the locale from POSIX calls, /proc and the
 * environment. Nothing is cached: each call reads its source again. The date and time readers
 * share one clock reading, the timer pair works on raw monotonic nanoseconds, and the file time
 * pair converts between POSIX seconds and 100-ns ticks through the same 1601 offset. Both locale
 * routines take their half of one parse.
 */
#include "framework/core/zef_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string_view>

#include "framework/core/zef_base_text.h"

void datetime_now(rDate& date, rTime& time) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  date.day = static_cast<uint8_t>(local.tm_mday);
  date.month = static_cast<uint8_t>(local.tm_mon + 1);
  date.year = static_cast<uint16_t>(local.tm_year + 1900);
  // tm_wday is 0 for Sunday, so Sunday becomes 1 here, while datetime_from_filetime stores it as
  // 0; weekdays from the two must not be compared directly.
  date.day_of_week = static_cast<uint16_t>(local.tm_wday + 1);
  time.hour = static_cast<uint16_t>(local.tm_hour);
  time.minute = static_cast<uint16_t>(local.tm_min);
  time.second = static_cast<uint16_t>(local.tm_sec);
  time.millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

void date_now(rDate& date) {
  rTime unused;
  datetime_now(date, unused);
}

void time_now(rTime& time) {
  rDate unused;
  datetime_now(unused, time);
}

// ---- timer ----

namespace {

// The monotonic clock counts nanoseconds.
constexpr int64_t kTimerFrequency = 1000000000;

bool monotonic_now(int64_t& value) {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  value = static_cast<int64_t>(now.tv_sec) * kTimerFrequency + now.tv_nsec;
  return true;
}

}  // namespace

bool timer_mark(int64_t& mark) { return monotonic_now(mark); }

double timer_elapsed_ms(int64_t mark) {
  int64_t now = 0;
  // A clock that cannot be read looks the same to the caller as no time passed.
  if (!monotonic_now(now)) return 0;
  const int64_t difference = now - mark;
  // Multiplied in floating point, since in int64_t the factor 1000 would overflow after about 106
  // days. 1500000 ns gives 1.5.
  return static_cast<double>(static_cast<long double>(difference) * 1000 / kTimerFrequency);
}

// ---- file times ----

namespace {

constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns units
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Seconds and days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = 134774;
constexpr int64_t kEpochSeconds = kEpochDays * 86400;

struct rCivil {
  int64_t year;
  unsigned month;
  unsigned day;
};

// The proleptic Gregorian date of a day number counted from 1970-01-01.
rCivil civil_from_days(int64_t z) {
  // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last, so
  // month lengths don't depend on the year.
  z += 719468;
  // An era is 400 years or 146097 days. The correction for negative z makes the division round
  // down, which keeps doe in 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March on, where five months always span 153 days. For 1970-01-01 z is 719468,
  // giving era 4, doe 135080, yoe 369, doy 306 and mp 10: day 1, month 1, and year 369 + 1600 + 1.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

bool datetime_from_filetime(rDateTime& datetime, int64_t filetime) {
  datetime = rDateTime{};
  if (filetime < 0) return false;
  const int64_t days = filetime / kTicksPerDay;
  const int64_t ticks = filetime % kTicksPerDay;
  const rCivil civil = civil_from_days(days - kEpochDays);
  datetime.date.day = static_cast<uint8_t>(civil.day);
  datetime.date.month = static_cast<uint8_t>(civil.month);
  datetime.date.year = static_cast<uint16_t>(civil.year);
  datetime.date.day_of_week = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  const int64_t seconds = ticks / kTicksPerSecond;
  datetime.time.hour = static_cast<uint16_t>(seconds / 3600);
  datetime.time.minute = static_cast<uint16_t>(seconds / 60 % 60);
  datetime.time.second = static_cast<uint16_t>(seconds % 60);
  datetime.time.millisecond = static_cast<uint16_t>(ticks % kTicksPerSecond / 10000);
  return true;
}

// Leaves filetime untouched on failure. The fraction is cut to whole ticks, so 199 ns counts as 1.
bool filetime_from_timespec(const timespec& time, int64_t& filetime) {
  if (time.tv_nsec < 0 || time.tv_nsec >= 1000000000) return false;
  int64_t seconds = 0;
  int64_t ticks = 0;
  if (__builtin_add_overflow(static_cast<int64_t>(time.tv_sec), kEpochSeconds, &seconds) || seconds < 0) return false;
  if (__builtin_mul_overflow(seconds, kTicksPerSecond, &ticks)) return false;
  if (__builtin_add_overflow(ticks, static_cast<int64_t>(time.tv_nsec / 100), &ticks)) return false;
  filetime = ticks;
  return true;
}

// ---- process ----

namespace {

// After a failed read content may hold the part already read, so callers must check the result
// first.
bool read_whole_file(const char* path, std::string& content) {
  content.clear();
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char block[4096];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) != 0) {
    if (got < 0) {
      close(fd);
      return false;
    }
    content.append(block, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

void own_path(std::string& text) {
  text.clear();
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (got < 0) return;
    // readlink writes no ending zero and cuts silently, so only a count below the buffer size
    // proves the path whole. A count of 256 in 256 bytes is retried with 512.
    if (static_cast<size_t>(got) < buffer.size()) {
      buffer.resize(static_cast<size_t>(got));
      text = std::move(buffer);
      return;
    }
    buffer.resize(buffer.size() * 2);  // possibly cut off: try again with more room
  }
}

}  // namespace

void param_string(int32_t index, std::string& text) {
  text.clear();
  if (index < 0) return;
  if (index == 0) {
    own_path(text);
    return;
  }
  std::string line;
  if (!read_whole_file("/proc/self/cmdline", line)) return;
  // Parameters follow one another, each ended by a zero byte.
  size_t start = 0;
  // Empty parameters keep their place: in "prog\0\0x\0" index 1 is empty and index 2 is "x". An
  // index past the end leaves text empty.
  for (int32_t i = 0; start < line.size(); ++i) {
    size_t end = line.find('\0', start);
    if (end == std::string::npos) end = line.size();
    if (i == index) {
      text.assign(line, start, end - start);
      return;
    }
    start = end + 1;
  }
}

// ---- locale ----

namespace {

// True for an empty text as well, so callers check the length themselves.
bool letters_only(std::string_view text) {
  for (char c : text) {
    if (!is_ascii_letter(c)) return false;
  }
  return true;
}

// The locale that decides messages, in POSIX precedence; empty values count as unset.
std::string_view locale_name() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The view points into the environment, so it must be used before the variable is changed;
    // locale_codes copies from it at once.
    if (value && *value) return value;
  }
  return {};
}

// language[_territory][.codeset][@modifier]
void locale_codes(std::string& language, std::string& country) {
  std::string_view name = locale_name();
  // "de_AT.UTF-8@euro" is cut to "de_AT", then split into "de" and "AT".
  name = name.substr(0, name.find_first_of(".@"));
  const size_t separator = name.find('_');
  const std::string_view lang = name.substr(0, separator);
  const std::string_view territory = separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
  // "C", "POSIX", an unset or a malformed locale: the framework's default locale.
  if (lang.size() < 2 || lang.size() > 3 || !letters_only(lang)) {
    language = "en";
    country = "US";
    return;
  }
  language.clear();
  // Setting bit 0x20 gives lower case and clearing it gives upper case for ASCII letters only,
  // which letters_only has ensured. "PT_br" becomes "pt" and "BR".
  for (char c : lang) language += static_cast<char>(c | 0x20);
  // Stays empty unless the territory is two letters, so "de" and "es_419" keep their language but
  // have no country.
  country.clear();
  if (territory.size() == 2 && letters_only(territory)) {
    for (char c : territory) country += static_cast<char>(c & ~0x20);
  }
}

}  // namespace

void system_language(std::string& text) {
  std::string country;
  locale_codes(text, country);
}

void system_country(std::string& text) {
  std::string language;
  locale_codes(language, text);
}
