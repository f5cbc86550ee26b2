// File names come from documents, tool files and settings: splitting one must never read
// out of bounds, and the parts must always add up to the name they came from.
// Seeds reach: cFileName::scan_buffer cFileName::PathPart
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/zef_base_error.h"
#include "framework/system/zef_platform_file_name.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const cFileName name(text);
  const std::string directory = name.FullPath();
  if (name.LastError() != errNone) {
    // A refused name yields no part at all.
    check(directory.empty() && name.Name().empty() && name.PathPart(1).empty());
    return 0;
  }
  check(name.FullName() == text);
  check(directory + name.NameWithExtension() == text);
  check(name.Name() + name.Extension() == name.NameWithExtension());
  check(name.Path() == directory);
  check(name.Drive() == (!text.empty() && text[0] == '/' ? "/" : ""));
  std::string levels;
  const int32_t count = name.PathLevels();
  for (int32_t i = 1; i <= count; ++i) {
    const std::string level = name.PathPart(i);
    check(!level.empty() && level.back() == '/');
    levels += level;
  }
  check(levels == directory);
  check(name.PathPart(count + 1).empty());

  // Setting a part to what it is changes nothing.
  cFileName same(text);
  check(same.SetExtension(name.Extension()) && same.FullName() == text);
  check(same.SetName(name.Name()) && same.FullName() == text);
  check(same.SetFullPath(directory) && same.FullName() == text);
  cFileName expanded(text);
  if (expanded.Expand()) check(expanded.FullName().front() == '/' && expanded.PathLevels() >= 1);
  return 0;
}
