// Precompiled beside the standard headers for every test program: GoogleTest. Never included
// by name.
#pragma once

#include <gtest/gtest.h>
