// Timer, date and locale routines of the platform.
#pragma once

#include <cstdint>
#include <string>

struct timespec;

struct rDate {
  uint8_t day = 0;     // 1..31
  uint8_t month = 0;   // 1..12
  uint16_t year = 0;
  uint16_t day_of_week = 0;  // see the routine that filled it
};

struct rTime {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
};

struct rDateTime {
  rDate date;
  rTime time;
};

// Today's local date; day of week 1 = Sunday .. 7 = Saturday.
void date_now(rDate& date);
// The current local time.
void time_now(rTime& time);
// Local date and time from one instant, so a stamp taken across midnight stays one day.
void datetime_now(rDate& date, rTime& time);

// ---- timer ----

// The monotonic clock's current value in nanoseconds; false when the clock cannot be read.
bool timer_mark(int64_t& mark);
// Milliseconds since the mark, with fractions; negative for a mark taken after now.
double timer_elapsed_ms(int64_t mark);

// ---- file times ----

// File time: 100-nanosecond units since 1 January 1601, in UTC.
// The date and time of a file time in UTC; day of week 0 = Sunday .. 6 = Saturday. A negative
// file time answers false and a zeroed record.
bool datetime_from_filetime(rDateTime& datetime, int64_t filetime);
// The file time of a POSIX time (seconds and nanoseconds since 1970, UTC); false when it lies
// before 1601 or beyond what a file time holds.
bool filetime_from_timespec(const timespec& time, int64_t& filetime);

// ---- process and locale ----

// The index-th command-line parameter; index 0 is the full path of the running program. Empty
// when there is no such parameter.
void param_string(int32_t index, std::string& text);
// ISO 639 language and ISO 3166 country codes of the default locale, such as "en" and "US",
// from LC_ALL, LC_MESSAGES and LANG in that order. The "C" and "POSIX" locales and an unset
// environment answer "en" and "US"; a locale without a country answers an empty country.
void system_language(std::string& text);
void system_country(std::string& text);
