// Waits of a journey: every wait is a condition asked again until it holds or its limit
// passes; there are no fixed pauses. A wait that fails says what it waited for (a test
// failure at the caller's line) and leaves a screenshot of the whole screen beside the
// others, so that a person sees what the desktop showed instead.
//
//   ASSERT_TRUE(zef_journey::wait_for("the composer mapped", [&] { return window_viewable(w); }));
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zef_journey {

// A limit of the journeys in milliseconds, times ZEF_JOURNEY_TIME_SCALE (a whole number, 1
// when unset): the sanitizer build runs the same journeys several times slower.
int32_t scaled(int32_t ms);

// Asks `condition` every 20 ms until it holds (true) or scaled(ms) have passed (false,
// after a test failure naming `what` and a screenshot "<test>-failed-<n>.png"). The default
// limit is long: it only bounds a failing run, and a machine busy with other builds and
// test shards drew a window later than 5 s now and then.
bool wait_for(const std::string& what, const std::function<bool()>& condition, int32_t ms = 15000);

// The same without a failure: for a step a user repeats when it did not take.
bool holds_within(const std::function<bool()>& condition, int32_t ms);

// A test failure naming `what`, with the screenshot a failed wait leaves.
void fail_with_screenshot(const std::string& what);

// Where screenshots go: ZEF_SCREENSHOT_DIR (ctest sets it), else the temporary folder.
std::string screenshot_path(const std::string& name);

}  // namespace zef_journey
