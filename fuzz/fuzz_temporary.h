// The folder a fuzz target writes its files in: one per process, made in the temporary
// folder on first use and removed with everything in it when the process ends, so that a
// run leaves the temporary folder as it found it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zef_fuzz {

// The folder's path, ending in "/"; prefix starts its name.
inline const std::string& temporary_folder(const std::string& prefix) {
  static std::string made;
  static const bool ready = [&] {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    made = pattern + "/";
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return true;
  }();
  (void)ready;
  return made;
}

}  // namespace zef_fuzz
