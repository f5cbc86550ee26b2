// What each program's journey fixture stands on: the desktop (cJourneyDesktop) and a user of
// the journey's own (cJourneyHome). A virtual base, so that a journey driving two programs
// together (a tool made in one and used in the other) has one desktop and one user under
// both programs' fixtures.
#pragma once

#include <gtest/gtest.h>

#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_home.h"

namespace zef_journey {

class cJourneyUser : public ::testing::Test {
protected:
  cJourneyDesktop desktop;
  cJourneyHome home;
};

}  // namespace zef_journey
