// The built-in tools as the tools library installs them (resources/install/iData/Tools/),
// loaded as the designer opens a tool file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "tests/support/zef_test.h"

namespace designer_test {

// The callout tool (250 x 200); null, with a failure, when it does not load.
inline std::shared_ptr<rSkinSingleRoot> builtin_callout() {
  const std::string file = zef_test::source_file("resources/install/iData/Tools/Callout.VectorCalloutTool");
  cLoadSkin load(file, tool_file_header(TOOL_TEXT, 0), TOOL_TEXT, 0, nullptr);
  EXPECT_TRUE(load.Start(false)) << file;
  return std::shared_ptr<rSkinSingleRoot>(load.TakeRoot());
}

}  // namespace designer_test
