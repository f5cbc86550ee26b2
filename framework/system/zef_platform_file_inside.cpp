#include "framework/system/zef_platform_file_inside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// realpath(3) of a name; empty when it does not resolve.
std::string real_path_of(const std::string& name) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(name.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

bool file_inside_folder(std::string_view folder, std::string_view name, size_t head_size, rFileInside& file) {
  file = {};
  if (folder.empty() || name.empty() || name.find('\0') != std::string_view::npos ||
      folder.find('\0') != std::string_view::npos)
    return false;
  const std::string path(name);
  std::string root = real_path_of(std::string(folder));
  if (root.empty()) return false;
  struct stat folder_info{};
  if (stat(root.c_str(), &folder_info) != 0 || !S_ISDIR(folder_info.st_mode)) return false;
  if (root.back() != '/') root += '/';

  // The name itself: a link, a folder, a FIFO or a device is refused before anything opens.
  struct stat own{};
  if (lstat(path.c_str(), &own) != 0 || !S_ISREG(own.st_mode)) return false;
  const std::string real = real_path_of(path);
  if (real.size() <= root.size() || real.compare(0, root.size(), root) != 0) return false;

  // Opened without following a link and without waiting on a FIFO put in its place since.
  const int handle = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (handle < 0) return false;
  struct stat opened{};
  bool same = fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == own.st_dev &&
              opened.st_ino == own.st_ino;
  std::string head(head_size, '\0');
  size_t got = 0;
  while (same && got < head_size) {
    const ssize_t n = read(handle, head.data() + got, head_size - got);
    if (n < 0) same = false;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(handle);
  if (!same) return false;
  head.resize(got);
  file.real_path = real;
  file.head = std::move(head);
  return true;
}
