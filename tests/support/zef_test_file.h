// Helpers for tests of code that works on files: whole-file reads and writes through the
// standard library (not through the code under test), folder listings, and a limit on
// the size of files that makes writes fail as on a full disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zef_test {

// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> entries(const std::filesystem::path& folder);
// The permission bits of the entry itself (a link is not followed); 0 when it is missing.
uint32_t file_mode(const std::string& path);

// Waits (up to a few seconds) until every folder at or below top (no link followed) has a
// settled stamp (rFolderStamp): a listing taken after it can stand for later ones. True when
// they all settled.
bool wait_until_folders_settle(const std::filesystem::path& top);

// While it lives, writing a file beyond bytes fails (EFBIG) instead of growing it.
class FileSizeLimit {
public:
  explicit FileSizeLimit(int64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  uint64_t mSoft = 0;
  void (*mHandler)(int) = nullptr;
};

}  // namespace zef_test
