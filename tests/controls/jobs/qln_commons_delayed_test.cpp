/*
 * Drives one-shot delayed callbacks by pumping events until they fire, then pumping on to show
 * that no second call comes. The variable passed as the reference tells the tests when a call is
 * over: it turns null before the callback runs, and also on a cancel.
 */
#include "controls/jobs/qln_commons_delayed.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/zef_test_events.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(Delayed, FiresOnceAfterItsIntervalAndClearsTheReferenceFirst) {
  struct Case {
    int32_t interval;
    bool with_reference;
  };
  for (const Case row : {Case{0, true}, Case{50, true}, Case{50, false}, Case{200, true}}) {
    SCOPED_TRACE(std::to_string(row.interval) + (row.with_reference ? " ms, reference" : " ms"));
    TDelayed* pending = nullptr;
    int calls = 0;
    bool reference_clear = false;
    // A non-null dummy that is never dereferenced, so the later null check proves that the
    // callback itself was handed null.
    const cBase* sender = reinterpret_cast<const cBase*>(1);
    Clock::duration after{};
    const auto start = Clock::now();
    pending = TDelayed::Create(
        row.interval,
        [&](cBase* from) {
          ++calls;
          after = Clock::now() - start;
          // Without a reference nothing resets pending, so it still holds what Create returned and
          // the flag stays false.
          reference_clear = pending == nullptr;
          sender = from;
        },
        row.with_reference ? &pending : nullptr);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(calls, 0);  // never from Create itself
    ASSERT_TRUE(zef_test::run_events_until([&] { return calls > 0; }, 5000));
    EXPECT_GE(after, milliseconds(row.interval));
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(reference_clear, row.with_reference);
    zef_test::run_events(row.interval + 100);
    EXPECT_EQ(calls, 1);
  }
}

TEST(Delayed, OnDoneMayStartTheNextCallInTheSameVariable) {
  TDelayed* pending = nullptr;
  int calls = 0;
  // Calls 1 and 2 start another, the third does not. Clearing the variable after the callback
  // instead of before would wipe the pointer just stored here.
  tNotifyEvent step = [&](cBase*) {
    if (++calls < 3) pending = TDelayed::Create(10, step, &pending);
  };
  pending = TDelayed::Create(10, step, &pending);
  ASSERT_TRUE(zef_test::run_events_until([&] { return calls == 3; }, 5000));
  EXPECT_EQ(pending, nullptr);
  zef_test::run_events(50);
  EXPECT_EQ(calls, 3);
}

TEST(Delayed, CancelFiresNothing) {
  TDelayed* pending = nullptr;
  int calls = 0;
  pending = TDelayed::Create(20, [&](cBase*) { ++calls; }, &pending);
  pending->Cancel();
  EXPECT_EQ(pending, nullptr);
  zef_test::run_events(100);
  EXPECT_EQ(calls, 0);
  // Without a reference, and without a callback at all.
  TDelayed::Create(10, [&](cBase*) { ++calls; })->Cancel();
  // With no callback to count, the reference turning null is the only sign that the interval has
  // ended.
  TDelayed* bare = TDelayed::Create(10, nullptr, &bare);
  ASSERT_TRUE(zef_test::run_events_until([&] { return bare == nullptr; }, 5000));
  zef_test::run_events(50);
  EXPECT_EQ(calls, 0);
}

}  // namespace
