// The journeys' test program: GoogleTest's own main, with a check that refuses to run
// without an X display (a journey that cannot run must fail, not pass by skipping).
#include <gtest/gtest.h>

#include "tests/journeys/support/zef_journey_screen.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!zef_journey::journey_display_check()) return 1;
  return RUN_ALL_TESTS();
}
