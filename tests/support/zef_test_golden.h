// Pictures compared with a golden PNG under tests/fixtures, channel by channel within a
// small tolerance, the first differing pixels reported. The golden pictures were checked by
// eye once; with ZEF_WRITE_GOLDEN=1 in the environment the picture is written as the golden
// file instead (look at it before it is committed).
#pragma once

#include <string>

class cBitmap;

namespace zef_test {

// Compares the picture with the PNG at path (or writes it there, as above); a failure of the
// current test names each of the first five pixels that differ by more than tolerance.
void expect_golden(const std::string& path, cBitmap& picture, int tolerance = 3);

}  // namespace zef_test
