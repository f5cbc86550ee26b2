/*
 * Reads the system clock once and splits that instant into local date and time; the date-only and
 * time-only routines go through the same call and drop the other half.
 */
#include "framework/zef_platform.h"

#include <ctime>

void datetime_now(rDate& date, rTime& time) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  date.day = static_cast<uint8_t>(local.tm_mday);
  date.month = static_cast<uint8_t>(local.tm_mon + 1);
  date.year = static_cast<uint16_t>(local.tm_year + 1900);
  // tm_wday counts from 0 for Sunday, so Saturday, 6, is stored as 7.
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
