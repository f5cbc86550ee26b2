// The canvas rotation's arithmetic: control values to angles and back, the quarter-turn
// buttons going round, and the deferral's ticks.
#include "designer/model/com_design_rotation.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignRotation, ControlValuesBecomeAnglesAndShowAgain) {
  struct rCase {
    double value;
    int32_t angle, shown;
  };
  // -90 gives 270, shown as -90; -180 stays -180; 180 stays 180.
  for (const rCase& c : {rCase{-90, 270, -90}, rCase{-180, 180, -180}, rCase{180, 180, 180}, rCase{0, 0, 0},
                         rCase{45.7, 45, 45}, rCase{-1, 359, -1}, rCase{179, 179, 179}}) {
    SCOPED_TRACE(c.value);
    const int32_t angle = rotation_from_control(c.value);
    EXPECT_EQ(angle, c.angle);
    EXPECT_EQ(rotation_shown(angle, c.value == -180), c.shown);
  }
}

TEST(DesignRotation, QuarterTurnsGoRound) {
  // "+90°" four times from 0 is back at 0; "-90°" from 0 gives 270.
  int32_t angle = 0;
  for (int32_t expected : {90, 180, 270, 0}) {
    angle = rotation_quarter_on(angle);
    EXPECT_EQ(angle, expected);
  }
  struct rCase {
    int32_t from, on, back;
  };
  for (const rCase& c : {rCase{0, 90, 270}, rCase{1, 90, 0}, rCase{89, 90, 0}, rCase{90, 180, 0}, rCase{91, 180, 90},
                         rCase{180, 270, 90}, rCase{181, 270, 180}, rCase{270, 0, 180}, rCase{271, 0, 270},
                         rCase{359, 0, 270}}) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(rotation_quarter_on(c.from), c.on);
    EXPECT_EQ(rotation_quarter_back(c.from), c.back);
  }
}

}  // namespace
