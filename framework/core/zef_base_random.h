// The seed of the framework's number generator (random_next of zef_base_text.h), for tests
// that repeat a sequence.
#pragma once

#include <cstdint>

void random_seed(uint32_t seed);
