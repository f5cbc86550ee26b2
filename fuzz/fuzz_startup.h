// The start of the targets that lay out or draw text: the framework started once, on the
// pinned test fonts, so that a layout finds its faces without the machine's fonts (whose
// lookup keeps memory the leak check would report).
#pragma once

#include <cstdlib>

#include "framework/zef_base_startup.h"

namespace zef_fuzz {

inline void start_with_test_fonts() {
  static const bool started = [] {
    setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
    framework_startup();
    return true;
  }();
  (void)started;
}

}  // namespace zef_fuzz
