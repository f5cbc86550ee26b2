// The built-in tools as the tools library installs them (resources/install/iData/Tools/),
// loaded as the designer opens a tool file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "tests/support/zef_test.h"

namespace designer_test {

// A tool file of the kind, loaded as the designer opens one; null, with a failure, when it
// does not load.
inline std::shared_ptr<rSkinSingleRoot> load_tool(const std::string& file, uint8_t kind, uint8_t subtype) {
  cLoadSkin load(file, tool_file_header(kind, subtype), kind, subtype, nullptr);
  EXPECT_TRUE(load.Start(false)) << file;
  return std::shared_ptr<rSkinSingleRoot>(load.TakeRoot());
}

// A built-in tool by its file name in the tools folder ("Line.VectorLineTool").
inline std::shared_ptr<rSkinSingleRoot> builtin_tool(const std::string& name, uint8_t kind, uint8_t subtype) {
  return load_tool(zef_test::source_file("resources/install/iData/Tools/" + name), kind, subtype);
}

// The callout tool (250 x 200).
inline std::shared_ptr<rSkinSingleRoot> builtin_callout() {
  return builtin_tool("Callout.VectorCalloutTool", TOOL_TEXT, 0);
}

}  // namespace designer_test
