// What every readable, writable and scalable flow must do, as one suite that each kind of
// flow runs over itself:
//
//   ZEF_FLOW_CONTRACT(MemoryFlow, zef_test::rFlowMaker{"Memory", [](const std::string&) {...}});
//
// The suite relies on the cFlow interface only: no tags, codes or layouts of one kind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "framework/core/zef_base_flow.h"
#include "support/zef_test.h"

namespace zef_test {

struct rFlowMaker {
  std::string name;  // part of the test names: letters and digits only
  // An opened, empty, readable, writable and scalable flow. path is a fresh file name in
  // a temporary folder, for kinds that keep their bytes in a file.
  std::function<std::unique_ptr<cFlow>(const std::string& path)> make;
};

class FlowContract : public ::testing::TestWithParam<rFlowMaker> {
protected:
  // A new flow from the maker; each has its own path.
  std::unique_ptr<cFlow> Make();

private:
  TempDir mDir;
  int mMade = 0;
};

// The whole content of a flow, read from position 0; leaves the position at the end.
std::string flow_content(cFlow& flow);

// Prints a maker by its name in test listings.
void PrintTo(const rFlowMaker& maker, std::ostream* os);

// Names each instance after its maker. Instantiations name it, which also links the
// suite's tests (they live in the support library) into the test program.
std::string flow_maker_name(const ::testing::TestParamInfo<rFlowMaker>& info);

}  // namespace zef_test

// At namespace scope (the suite's name must stand unqualified).
#define ZEF_FLOW_CONTRACT(Prefix, ...)  \
  using ::zef_test::FlowContract;       \
  INSTANTIATE_TEST_SUITE_P(Prefix, FlowContract, ::testing::Values(__VA_ARGS__), ::zef_test::flow_maker_name)
