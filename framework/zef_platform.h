// Timer, date and locale routines of the platform.
#pragma once

#include <cstdint>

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
