// The canvas rotation's arithmetic: the angle a spin edit or track bar value gives, how an
// angle is shown in them again, the quarter-turn buttons, and the deferral a slow view
// takes (the turned picture shows at once, the design renders two canvas ticks later).
#pragma once

#include <cstdint>

// A control's value (-180 .. 180) as a whole angle 0 .. 359.
int32_t rotation_from_control(double value);
// The angle in the controls: up to 180 as it is (-180 when the input was exactly -180),
// above that less 360.
int32_t rotation_shown(int32_t angle, bool input_was_minus_180);
// "+90°": the next multiple of 90 clockwise; "-90°": the previous one (0 gives 270).
int32_t rotation_quarter_on(int32_t angle);
int32_t rotation_quarter_back(int32_t angle);

// A deferred rotation: 0 none, 1 pending, 2 just applied, with its tick count.
struct rRotationDeferral {
  uint8_t state = 0;
  int32_t ticks = 0;
};
// One canvas tick: true when the pending rotation is to be applied now (the second tick);
// the state after applying clears on the next tick.
bool rotation_deferral_tick(rRotationDeferral& deferral);
