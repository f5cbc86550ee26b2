#include "framework/core/zef_platform.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/zef_base_error.h"

// ---- a real-time clock the test can steer ----
//
// The date routines read the clock with clock_gettime; this program's own clock_gettime
// stands in front of the C library's, so a test can hand the next readings of the
// real-time clock chosen instants and count how many a stamp takes.

namespace {

constexpr int kMaxSteered = 2;
timespec gSteeredInstants[kMaxSteered];
std::atomic<int> gSteeredCount{0};  // instants handed out while below this
std::atomic<int> gSteeredTaken{0};

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
  if (clock == CLOCK_REALTIME) {
    const int next = gSteeredTaken.load();
    if (next < gSteeredCount.load()) {
      gSteeredTaken = next + 1;
      *time = gSteeredInstants[next];
      return 0;
    }
  }
  return static_cast<int>(syscall(SYS_clock_gettime, clock, time));
}

namespace {

// Hands the instants to the next readings of the real-time clock while it lives.
class SteeredClock {
public:
  SteeredClock(timespec first, timespec second) {
    gSteeredInstants[0] = first;
    gSteeredInstants[1] = second;
    gSteeredTaken = 0;
    gSteeredCount = kMaxSteered;
  }
  ~SteeredClock() { gSteeredCount = 0; }
  int Taken() const { return gSteeredTaken.load(); }
};

// Sets the local time zone for one test and puts the old one back.
class LocalZone {
public:
  explicit LocalZone(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old) mSaved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (mSaved) {
      setenv("TZ", mSaved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

private:
  std::optional<std::string> mSaved;
};

TEST(Timer, ElapsedSinceAMarkInMilliseconds) {
  int64_t mark = 0;
  ASSERT_TRUE(timer_mark(mark));
  const double at_once = timer_elapsed_ms(mark);
  EXPECT_GE(at_once, 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A sleep lasts at least as long as asked: the unit is milliseconds, not ticks or seconds.
  EXPECT_GE(timer_elapsed_ms(mark), 20.0);
  // A mark one second ahead answers about -1000.
  EXPECT_LT(timer_elapsed_ms(mark + 2000000000), -999.0);
}

TEST(Timer, MarksNeverGoBack) {
  int64_t first = 0;
  int64_t second = 0;
  ASSERT_TRUE(timer_mark(first));
  ASSERT_TRUE(timer_mark(second));
  EXPECT_GE(second, first);
}

struct FileTimeRow {
  const char* name;
  int64_t filetime;
  uint16_t year;
  uint8_t month, day;
  uint16_t day_of_week;  // 0 = Sunday
  uint16_t hour, minute, second, millisecond;
};

TEST(FileTime, KnownInstants) {
  const FileTimeRow rows[] = {
      {"start of the count", 0, 1601, 1, 1, 1, 0, 0, 0, 0},
      {"POSIX epoch", 116444736000000000, 1970, 1, 1, 4, 0, 0, 0, 0},
      {"a Sunday before 1970", 116302906600000000, 1969, 7, 20, 0, 20, 17, 40, 0},
      {"leap day", 125963012967890000, 2000, 2, 29, 2, 12, 34, 56, 789},
      {"last millisecond of a year", 133801631999990000, 2024, 12, 31, 2, 23, 59, 59, 999},
      {"largest file time", std::numeric_limits<int64_t>::max(), 30828, 9, 14, 4, 2, 48, 5, 477},
  };
  for (const FileTimeRow& row : rows) {
    rDateTime dt;
    ASSERT_TRUE(datetime_from_filetime(dt, row.filetime)) << row.name;
    EXPECT_EQ(dt.date.year, row.year) << row.name;
    EXPECT_EQ(dt.date.month, row.month) << row.name;
    EXPECT_EQ(dt.date.day, row.day) << row.name;
    EXPECT_EQ(dt.date.day_of_week, row.day_of_week) << row.name;
    EXPECT_EQ(dt.time.hour, row.hour) << row.name;
    EXPECT_EQ(dt.time.minute, row.minute) << row.name;
    EXPECT_EQ(dt.time.second, row.second) << row.name;
    EXPECT_EQ(dt.time.millisecond, row.millisecond) << row.name;
  }
}

TEST(FileTime, NegativeFileTimeAnswersFalseAndAZeroRecord) {
  rDateTime dt;
  dt.date.year = 2000;
  EXPECT_FALSE(datetime_from_filetime(dt, -1));
  EXPECT_EQ(dt.date.year, 0);
  EXPECT_EQ(dt.date.day, 0);
}

TEST(FileTime, FromPosixTime) {
  struct Row {
    const char* name;
    timespec time;
    std::optional<int64_t> filetime;
  } rows[] = {
      {"POSIX epoch", {0, 0}, 116444736000000000},
      {"nanoseconds drop below 100 ns", {0, 999999999}, 116444736009999999},
      {"before 1970", {-14182940, 0}, 116302906600000000},
      {"start of the count", {-11644473600, 0}, 0},
      {"before 1601", {-11644473601, 0}, std::nullopt},
      {"beyond the largest file time", {std::numeric_limits<time_t>::max(), 0}, std::nullopt},
      {"malformed nanoseconds", {0, 1000000000}, std::nullopt},
  };
  for (const Row& row : rows) {
    int64_t filetime = -7;
    EXPECT_EQ(filetime_from_timespec(row.time, filetime), row.filetime.has_value()) << row.name;
    EXPECT_EQ(filetime, row.filetime.value_or(-7)) << row.name;
  }
}

TEST(FileTime, ShowsUtcWhateverTheLocalZone) {
  // 23:30 on 1 March 2021 in a zone east of UTC is 1 March 22:30 UTC.
  timespec when{};
  {
    LocalZone east("CET-1");  // one hour east of UTC, no time-zone data needed
    tm local{};
    local.tm_year = 121;
    local.tm_mon = 2;
    local.tm_mday = 1;
    local.tm_hour = 23;
    local.tm_min = 30;
    local.tm_isdst = -1;
    when.tv_sec = mktime(&local);
  }
  int64_t filetime = 0;
  ASSERT_TRUE(filetime_from_timespec(when, filetime));
  rDateTime dt;
  ASSERT_TRUE(datetime_from_filetime(dt, filetime));
  EXPECT_EQ(dt.date.day, 1);
  EXPECT_EQ(dt.time.hour, 22);
  EXPECT_EQ(dt.time.minute, 30);
}

TEST(DateNow, DayOfWeekCountsFromOneForSunday) {
  rDate today;
  date_now(today);
  ASSERT_GE(today.year, 2024);
  // The weekday of the same calendar date through the file-time routine, which counts from 0.
  tm noon{};
  noon.tm_year = today.year - 1900;
  noon.tm_mon = today.month - 1;
  noon.tm_mday = today.day;
  noon.tm_hour = 12;
  int64_t filetime = 0;
  ASSERT_TRUE(filetime_from_timespec(timespec{timegm(&noon), 0}, filetime));
  rDateTime dt;
  ASSERT_TRUE(datetime_from_filetime(dt, filetime));
  EXPECT_EQ(today.day_of_week, dt.date.day_of_week + 1);
  EXPECT_GE(today.day_of_week, 1);
  EXPECT_LE(today.day_of_week, 7);
}

// A stamp taken as the clock passes midnight comes from one reading: it is the date and
// time of Saturday 23:59:59.999 or of Sunday 00:00:00.000, never a date of one with the
// time of the other, which would be a day off.
TEST(DateNow, AStampAcrossMidnightIsOneInstant) {
  LocalZone utc("UTC0");
  const timespec saturday_night{1615075199, 999000000};  // 6 March 2021, 23:59:59.999
  const timespec sunday{1615075200, 0};                 // 7 March 2021, 00:00:00.000
  struct Row {
    const char* name;
    std::function<void(rDate&, rTime&)> stamp;
  } rows[] = {
      {"datetime_now", [](rDate& date, rTime& time) { datetime_now(date, time); }},
      {"the record of an error",
       [](rDate& date, rTime& time) {
         const exError error(errRunTime, base_error_string, "{x}", nullptr, 0);
         const rExceptionLog& record = error.Record();
         date.day = record.day;
         date.month = record.month;
         date.year = record.year;
         date.day_of_week = record.day_of_week;
         time.hour = record.hour;
         time.minute = record.minute;
         time.second = record.second;
         time.millisecond = record.millisecond;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rDate date;
    rTime time;
    {
      SteeredClock clock(saturday_night, sunday);
      row.stamp(date, time);
      EXPECT_EQ(clock.Taken(), 1);
    }
    EXPECT_EQ(date.year, 2021);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 6);
    EXPECT_EQ(date.day_of_week, 7);  // Saturday
    EXPECT_EQ(time.hour, 23);
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 59);
    EXPECT_EQ(time.millisecond, 999);
  }
}

TEST(ParamString, ProgramPathAndParameters) {
  std::string text;
  param_string(0, text);
  const std::filesystem::path own(text);
  EXPECT_TRUE(own.is_absolute()) << text;
  EXPECT_TRUE(std::filesystem::is_regular_file(own)) << text;
  EXPECT_EQ(own.filename(), "test_framework");
  EXPECT_EQ(text.find('\0'), std::string::npos);

  const std::vector<std::string> argv = ::testing::internal::GetArgvs();
  for (size_t i = 1; i < argv.size(); ++i) {
    param_string(int32_t(i), text);
    EXPECT_EQ(text, argv[i]) << i;
  }
  for (int32_t index : {int32_t(argv.size()), int32_t(argv.size()) + 5, -1}) {
    text = "old";
    param_string(index, text);
    EXPECT_EQ(text, "") << index;
  }
}

// Sets LC_ALL, LC_MESSAGES and LANG for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
protected:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      mSaved[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) Set(i, mSaved[i] ? mSaved[i]->c_str() : nullptr);
  }
  static void Set(int i, const char* value) {
    if (value) {
      setenv(kNames[i], value, 1);
    } else {
      unsetenv(kNames[i]);
    }
  }

private:
  std::optional<std::string> mSaved[3];
};

TEST_F(LocaleEnvironment, LanguageAndCountryFromTheEnvironment) {
  struct Row {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* language;
    const char* country;
  } rows[] = {
      {nullptr, nullptr, "de_AT.UTF-8", "de", "AT"},
      {nullptr, nullptr, "fr_CA", "fr", "CA"},
      {nullptr, nullptr, "sr_RS@latin", "sr", "RS"},
      {nullptr, nullptr, "pt_BR.ISO-8859-1@euro", "pt", "BR"},
      {nullptr, nullptr, "ja", "ja", ""},
      {nullptr, nullptr, "ast_ES.UTF-8", "ast", "ES"},
      {nullptr, nullptr, "es_419", "es", ""},
      {nullptr, "it_IT", "de_DE", "it", "IT"},
      {"nl_BE", "it_IT", "de_DE", "nl", "BE"},
      {"", "", "sv_SE", "sv", "SE"},
      {"C", nullptr, "de_DE", "en", "US"},
      {nullptr, nullptr, "C", "en", "US"},
      {nullptr, nullptr, "C.UTF-8", "en", "US"},
      {nullptr, nullptr, "POSIX", "en", "US"},
      {nullptr, nullptr, nullptr, "en", "US"},
      {nullptr, nullptr, "../../etc/x", "en", "US"},
  };
  for (const Row& row : rows) {
    Set(0, row.lc_all);
    Set(1, row.lc_messages);
    Set(2, row.lang);
    const std::string where = std::string(row.lc_all ? row.lc_all : "-") + " / " +
                              (row.lc_messages ? row.lc_messages : "-") + " / " + (row.lang ? row.lang : "-");
    std::string language = "old";
    std::string country = "old";
    system_language(language);
    system_country(country);
    EXPECT_EQ(language, row.language) << where;
    EXPECT_EQ(country, row.country) << where;
  }
}

}  // namespace
