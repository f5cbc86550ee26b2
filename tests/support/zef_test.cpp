/*
 * Locates fixtures and source files, runs Python scripts through the shell, and manages temporary
 * folders. Scripts are found by source_file, and each word passes through quoted before it reaches
 * the command line.
 */
#include "zef_test.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace zef_test {

std::string fixture(const std::string& name) { return std::string(ZEF_FIXTURES_DIR) + "/" + name; }

std::string source_file(const std::string& name) {
  // The fixtures lie in tests/fixtures under the top of the tree.
  return (std::filesystem::path(ZEF_FIXTURES_DIR).parent_path().parent_path() / name).string();
}

bool python_available() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

namespace {

// One word for the shell, whatever the text holds.
std::string quoted(const std::string& text) {
  // Inside single quotes only the quote itself is special, so it closes, escapes and reopens them:
  // it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool run_python_script(const std::string& script, const std::vector<std::string>& arguments) {
  std::string command = "python3 " + quoted(source_file(script));
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zef-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing from the destructor.
  std::filesystem::remove_all(mPath, ec);
}

}  // namespace zef_test
