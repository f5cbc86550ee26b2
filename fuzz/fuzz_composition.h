// What the composition document targets share: the user's folder a document's output name
// may land in, and the check that a name is a bare name there.
#pragma once

#include <string>
#include <string_view>

namespace zef_fuzz {

inline constexpr std::string_view cnUserFolder = "/home/user/Captured/";

// Empty, or a name directly inside the folder.
inline bool bare_in(const std::string& name, std::string_view folder) {
  return name.empty() || (name.starts_with(folder) && name.find('/', folder.size()) == std::string::npos);
}

}  // namespace zef_fuzz
