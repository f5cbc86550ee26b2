// Precompiled for every library and test program under clang: the standard headers nearly
// every source includes. Never included by name: a source still includes what it uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
