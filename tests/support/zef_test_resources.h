// Embedded files in tests: files of the source tree registered by name as a program
// registers what it carries, and a registered file taken out of the registry for a while,
// so that code which loads pictures by name meets a missing one.
//
//   zef_test::register_source_files("resources/digits", "digit_i");   // "..\digit_i0.svg" ...
//   {
//     zef_test::cHiddenResource hidden("..\\digit_i7.svg");            // not found meanwhile
//     ...
//   }                                                                  // registered again
#pragma once

#include <string>
#include <string_view>

namespace zef_test {

// Registers every file of the folder (named from the top of the tree) whose name starts
// with the prefix, under "..\<file name>"; the bytes stay for the rest of the process. A name
// already registered keeps its first data. Answers how many files the folder gave.
int register_source_files(const std::string& folder, const std::string& prefix = {});

// While it lives the embedded file of that name is out of the registry (nothing when it
// is not registered); afterwards it is registered again with the same data.
class cHiddenResource {
public:
  explicit cHiddenResource(std::string_view name);
  ~cHiddenResource();
  cHiddenResource(const cHiddenResource&) = delete;
  cHiddenResource& operator=(const cHiddenResource&) = delete;

private:
  std::string mName;
  const void* mData = nullptr;
  long long mSize = 0;
};

}  // namespace zef_test
