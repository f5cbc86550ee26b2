/*
 * Reads and writes whole files through standard streams, lists folders, reads permission bits,
 * waits for folder stamps to settle and lowers the process's file size limit for a scope. The
 * helpers share no state, except that FileSizeLimit changes the limit and the SIGXFSZ handling of
 * the whole process, so every thread feels it while one lives.
 */
#include "zef_test_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "framework/system/zef_platform_file_dir.h"

namespace zef_test {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The folder list is taken once at the start, so folders created during the wait are not waited
// for.
bool wait_until_folders_settle(const std::filesystem::path& top) {
  std::vector<std::string> folders{top.string()};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path().string());
  for (const std::string& folder : folders) {
    for (int32_t tries = 0;; ++tries) {
      rFolderStamp stamp;
      if (!cOpenFolder(folder).Stamp(stamp)) return false;
      if (stamp.settled) break;
      // The budget starts anew for each folder: 500 sleeps of 10 ms, about 5 seconds.
      if (tries == 500) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

uint32_t file_mode(const std::string& path) {
  struct stat st {};
  // lstat reports the type in the same field, so a plain file's 0100644 is masked to 0644.
  return lstat(path.c_str(), &st) == 0 ? uint32_t(st.st_mode & 0777) : 0;
}

FileSizeLimit::FileSizeLimit(int64_t bytes) {
  // Without this the process would be stopped by the signal instead of seeing the error.
  mHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  mSoft = limit.rlim_cur;
  // Only the soft limit drops; the hard one stays, so the destructor may raise it again without
  // privileges.
  limit.rlim_cur = rlim_t(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = rlim_t(mSoft);
  setrlimit(RLIMIT_FSIZE, &limit);
  // The handler returns only after the limit is back.
  std::signal(SIGXFSZ, mHandler);
}

}  // namespace zef_test
