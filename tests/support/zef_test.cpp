#include "zef_test.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace zef_test {

std::string fixture(const std::string& name) { return std::string(ZEF_FIXTURES_DIR) + "/" + name; }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zef-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

}  // namespace zef_test
