// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>

namespace zef_test {

// Path of a file under tests/fixtures.
std::string fixture(const std::string& name);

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
