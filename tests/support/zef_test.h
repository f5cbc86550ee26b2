// Helpers shared by the test programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace zef_test {

// The bytes of a file or stream.
using Bytes = std::vector<uint8_t>;

constexpr double cnNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double cnInf = std::numeric_limits<double>::infinity();

// Path of a file under tests/fixtures.
std::string fixture(const std::string& name);
// Path of a file of the source tree, named from the top of the tree
// ("framework/system/data/make_locales.py").
std::string source_file(const std::string& name);

// Whether python3 can be run here; the tests that run Python skip without it.
bool python_available();
// Runs a script of the source tree (named from the top of the tree) with python3 and the
// arguments (each passed as one word), its output dropped; true when it succeeded.
bool run_python_script(const std::string& script, const std::vector<std::string>& arguments);

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes out of scope.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return mPath; }
  // Path of an entry inside the folder, as a UTF-8 text.
  std::string operator/(const std::string& name) const { return (mPath / name).string(); }

private:
  std::filesystem::path mPath;
};

}  // namespace zef_test
