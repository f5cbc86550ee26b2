// Pictures compared with a golden image checked by eye once: every channel of every pixel
// within a tolerance. With ZEF_WRITE_GOLDEN=1 in the environment the picture is written as
// the golden image instead (and the comparison passes), so a deliberate change of the
// drawing is recorded by running the test once that way and looking at the new file.
#pragma once

#include <gtest/gtest.h>

#include <string>

class cBitmap;

namespace zef_test {

// The bitmap (24 or 32 bits) against the PNG at golden_path; a failure names the first few
// pixels that differ by more than tolerance in any channel.
::testing::AssertionResult matches_golden(cBitmap& bitmap, const std::string& golden_path, int tolerance);

// The same as a non-fatal expectation of the current test.
void expect_golden(const std::string& path, cBitmap& picture, int tolerance = 3);

}  // namespace zef_test
