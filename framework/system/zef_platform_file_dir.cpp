#include "framework/system/zef_platform_file_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"

struct rDirHandle {
  DIR* dir = nullptr;
  ~rDirHandle() {
    if (dir) closedir(dir);
  }
};

rDirScan::rDirScan() = default;
rDirScan::~rDirScan() = default;

namespace {

bool has_zero(std::string_view text) { return text.find('\0') != std::string_view::npos; }


// Listing masks: "*" any run, "?" any one byte, other bytes themselves with ASCII case
// ignored; "*.*" is every name, with or without a dot.
bool mask_match(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || mask == "*") return true;
  // "*" and a literal tail, as listings of one kind ask ("*.tool"): the name's end.
  if (mask.size() > 1 && mask[0] == '*' && mask.find_first_of("*?", 1) == std::string_view::npos) {
    const std::string_view tail = mask.substr(1);
    if (name.size() < tail.size()) return false;
    const std::string_view end = name.substr(name.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
      if (tail[i] != end[i] && upper_char(tail[i]) != upper_char(end[i])) return false;
    return true;
  }
  size_t m = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || upper_char(mask[m]) == upper_char(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

void set_time(rDateTime& datetime, const statx_timestamp& stamp) {
  timespec time{};
  time.tv_sec = stamp.tv_sec;
  time.tv_nsec = stamp.tv_nsec;
  int64_t filetime = 0;
  if (!filetime_from_timespec(time, filetime) || !datetime_from_filetime(datetime, filetime)) datetime = rDateTime{};
}

// Fills the scan's entry from the directory entry name; false when the entry has gone.
bool fill_entry(rDirScan& scan, const char* name) {
  const int folder = dirfd(scan.handle->dir);
  struct statx info {};
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  const mode_t type = info.stx_mode & S_IFMT;
  uint16_t attributes = 0;
  // A symbolic link is never marked as a folder, so walks that descend by this bit do not
  // go through it; one that leads to a file reports that file's size and times.
  if (type == S_IFDIR) attributes |= cnFileAttrDirectory;
  if (name[0] == '.') attributes |= cnFileAttrHidden;
  if (type != S_IFLNK && !(info.stx_mode & S_IWUSR)) attributes |= cnFileAttrReadOnly;
  if (type == S_IFCHR || type == S_IFBLK || type == S_IFIFO || type == S_IFSOCK) attributes |= cnFileAttrSystem;
  if (attributes == 0) attributes = cnFileAttrNormal;
  if (type == S_IFLNK) {
    struct statx target {};
    if (statx(folder, name, 0, STATX_BASIC_STATS | STATX_BTIME, &target) == 0 && S_ISREG(target.stx_mode))
      info = target;
  }
  scan.attributes = attributes;
  scan.size = int64_t(info.stx_size);
  set_time(scan.created, (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
  set_time(scan.modified, info.stx_mtime);
  set_time(scan.accessed, info.stx_atime);
  std::string full = scan.directory->FullPath();
  full += name;
  if (type == S_IFDIR) full += '/';
  return scan.entry.Assign(full);
}

// Moves to the next matching entry of a pattern scan.
bool next_entry(rDirScan& scan) {
  if (!scan.handle || !scan.handle->dir) return false;
  while (const dirent* found = readdir(scan.handle->dir)) {
    const std::string_view name = found->d_name;
    if (name == "." || name == ".." || !mask_match(scan.mask, name)) continue;
    // An entry removed since the listing was read is passed over.
    if (fill_entry(scan, found->d_name)) return true;
  }
  return false;
}

bool next_drive(rDirScan& scan) {
  while (scan.position < scan.drives.size()) {
    const std::string& drive = scan.drives[scan.position++];
    if (!drive.empty()) return scan.entry.Assign(drive);
  }
  return false;
}

tDirScan drive_scan() {
  auto scan = std::make_unique<rDirScan>();
  scan->drive_list = true;
  scan->drives = mount_points();
  if (!next_drive(*scan)) return nullptr;
  return scan;
}

// ---- trees ----

// Names in the folder, "." and ".." left out; read whole before anything changes.
bool list_names(int folder, std::vector<std::string>& names) {
  const int copy = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return false;
  DIR* dir = fdopendir(copy);
  if (!dir) {
    close(copy);
    return false;
  }
  errno = 0;
  while (const dirent* found = readdir(dir)) {
    const std::string_view name = found->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const bool ok = errno == 0;
  closedir(dir);
  return ok;
}

// Removes everything in the open folder. Folders are opened without following links, so
// a link is removed itself and what it points to stays.
bool remove_contents(int folder) {
  std::vector<std::string> names;
  if (!list_names(folder, names)) return false;
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) return false;
      const bool emptied = remove_contents(sub);
      close(sub);
      if (!emptied || unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return false;
    } else if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      return false;
    }
  }
  return true;
}

bool make_directory(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) == 0) return true;
  // Made by someone else in the meantime.
  return errno == EEXIST && dir_exists(path);
}

// The folder lies inside the other one, or is it.
bool inside(const std::string& folder, const std::string& other) {
  char* a = realpath(folder.c_str(), nullptr);
  char* b = realpath(other.c_str(), nullptr);
  bool result = true;  // unknown counts as inside: nothing is copied
  if (a && b) {
    const std::string_view x = a, y = b;
    result = x == y || y == "/" || (x.size() > y.size() && x.substr(0, y.size()) == y && x[y.size()] == '/');
  }
  std::free(a);
  std::free(b);
  return result;
}

}  // namespace

// ---- mount points ----

std::vector<std::string> mount_points() {
  std::vector<std::string> points;
  FILE* mounts = setmntent("/proc/self/mounts", "r");
  if (!mounts) return points;
  mntent entry{};
  char buffer[4096];
  // getmntent_r undoes the table's octal escapes (a blank is written "\040" there).
  while (getmntent_r(mounts, &entry, buffer, sizeof buffer)) {
    std::string point = path_add_backslash(entry.mnt_dir);
    if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(std::move(point));
  }
  endmntent(mounts);
  return points;
}

std::string dir_nearest_existing(std::string_view path) {
  if (path.empty() || path.front() != '/' || has_zero(path)) return {};
  std::string folder = path_add_backslash(path);
  while (!dir_exists(folder)) {
    if (folder == "/") return {};
    folder.pop_back();
    folder.erase(folder.rfind('/') + 1);
  }
  return folder;
}

std::string mount_point_of(std::string_view path) {
  const std::string folder = dir_nearest_existing(path);
  if (folder.empty()) return {};
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) return {};
  const std::string resolved = path_add_backslash(real);
  std::free(real);
  std::string best;
  for (const std::string& point : mount_points())
    if (resolved.starts_with(point) && point.size() > best.size()) best = point;
  return best;
}

// ---- directories ----

bool dir_exists(std::string_view directory) {
  if (directory.empty() || has_zero(directory)) return false;
  struct stat st {};
  return stat(std::string(directory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool dir_exists_fn(cFileName* name) {
  if (!name) return false;
  const std::string directory = name->FullPath();
  if (name->LastError() != errNone) return false;
  return dir_exists(directory);
}

bool dir_create(std::string_view directory, int32_t flags) {
  cFileName name;
  if (!name.SetFullPath(directory)) return false;
  return dir_create_fn(&name, flags);
}

bool dir_create_fn(cFileName* name, int32_t flags) {
  if (!name) return false;
  if (dir_exists_fn(name)) return true;
  std::vector<std::string> created;
  int32_t code = errNone;
  std::string tag;
  const bool ok = zef_guarded_code(code, tag, false, [&] {
    const std::string directory = name->FullPath();
    if (directory.empty()) raise_error(errEInOutError, "{mkdir}");
    const int32_t levels = name->PathLevels();
    const mode_t mode = (flags & cnDirPrivate) ? 0700 : 0777;
    if ((flags & cnDirRecursive) && levels >= 2) {
      cFileName walker;
      walker.SetDrive(name->Drive());
      for (int32_t i = 1; i < levels; ++i) {
        if (!walker.IncreasePath(name->PathPart(i))) raise_error(errZEFCall, "{scn.IncreasePath}");
        const std::string level = walker.FullPath();
        if (dir_exists(level)) continue;
        if (mkdir(level.c_str(), mode) != 0) {
          if (errno == EEXIST && dir_exists(level)) continue;
          raise_error(errEInOutError, "{mkdir}");
        }
        created.push_back(level);
      }
    }
    if (!make_directory(directory, mode)) raise_error(errEInOutError, "{mkdir}");
    return true;
  });
  if (!ok) {
    // Only the levels made here go, deepest first, and only while empty.
    for (auto level = created.rbegin(); level != created.rend(); ++level) rmdir(level->c_str());
  }
  name->SetLastError(ok ? errNone : code, ok ? std::string_view() : std::string_view(tag));
  return ok;
}

bool rm_dir_all(cFileName* name) {
  if (!name) return false;
  std::string path = name->FullPath();
  while (path_ends_with_separator(path)) path.pop_back();
  const size_t cut = path.rfind('/');
  const std::string_view last = std::string_view(path).substr(cut == std::string::npos ? 0 : cut + 1);
  // Without a folder the pattern would be the current folder's entries; the root is never
  // removed whole; "." and ".." name a folder by another one.
  if (path.empty() || last == "." || last == "..") return false;
  name->SetName("*");
  name->SetExtension("*");
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return unlink(path.c_str()) == 0;
  if (!S_ISDIR(st.st_mode)) return false;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  const bool emptied = remove_contents(folder);
  close(folder);
  return emptied && rmdir(path.c_str()) == 0;
}

bool dir_remove(cFileName* name, int32_t flags) {
  if (!name) return false;
  if (flags & cnDirRecursive) {
    std::unique_ptr<cFileName> clone = name->Clone();
    if (!clone || !rm_dir_all(clone.get())) {
      name->SetLastError(errSubFnCall, "{rm_dir_all}");
      return false;
    }
  } else {
    const std::string directory = name->FullPath();
    if (directory.empty() || has_zero(directory) || rmdir(directory.c_str()) != 0) {
      name->SetLastError(errEInOutError, "{rmdir}");
      return false;
    }
  }
  name->SetLastError(errNone);
  return true;
}

int32_t dir_copy_all(std::string_view source, std::string_view target) {
  const std::string from = path_add_backslash(source);
  const std::string to = path_add_backslash(target);
  if (!dir_exists(from) || !dir_exists(to)) return 0;
  // A copy into its own tree would never end.
  if (inside(to, from)) return 0;
  const int folder = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  std::vector<std::string> names;
  const bool listed = list_names(folder, names);
  int32_t count = 0;
  for (size_t i = 0; listed && i < names.size(); ++i) {
    const std::string& name = names[i];
    struct stat st {}, there {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string destination = to + name;
    const bool target_is_link = lstat(destination.c_str(), &there) == 0 && S_ISLNK(there.st_mode);
    if (S_ISDIR(st.st_mode)) {
      // Never into a link of the target tree: it leads out of it.
      if (target_is_link) continue;
      const std::string level = destination + "/";
      if (!dir_exists(level)) dir_create(level, 0);
      count += dir_copy_all(from + name + "/", level);
    } else if (S_ISREG(st.st_mode)) {
      // A link in the target's place is replaced by the file, not written through.
      if (target_is_link) unlink(destination.c_str());
      if (file_copy(from + name, destination, cnFileOverwrite)) ++count;
    }
    // Links, devices, pipes and sockets are left out.
  }
  close(folder);
  return count;
}

namespace {

eWalkEntry walk_kind(int folder, unsigned char type, const char* name) {
  switch (type) {
    case DT_REG:
      return WALK_FILE;
    case DT_LNK:
      return WALK_LINK;
    case DT_DIR:
      return WALK_FOLDER;
    case DT_UNKNOWN:
      break;
    default:
      return WALK_OTHER;
  }
  // Some file systems do not tell the type in the listing.
  struct stat st {};
  if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return WALK_OTHER;
  if (S_ISLNK(st.st_mode)) return WALK_LINK;
  if (S_ISDIR(st.st_mode)) return WALK_FOLDER;
  return S_ISREG(st.st_mode) ? WALK_FILE : WALK_OTHER;
}

// One folder of the walk: its identity, to come back to it through "..", and the names of
// its folders still to enter.
struct rWalkLevel {
  dev_t device = 0;
  ino_t inode = 0;
  size_t prefix = 0;  // the length of its full name
  std::vector<std::string> folders;
  size_t next = 0;
};

// Lists the open folder whole: visits every entry but the folders, whose names the level
// keeps for later. False when it cannot be read to its end.
bool walk_list(int folder, rWalkLevel& level, std::string& prefix, tWalkVisit visit, void* context) {
  struct stat info {};
  if (fstat(folder, &info) != 0) return false;
  level.device = info.st_dev;
  level.inode = info.st_ino;
  level.prefix = prefix.size();
  const int listed = dup(folder);
  if (listed < 0) return false;
  DIR* dir = fdopendir(listed);
  if (!dir) {
    close(listed);
    return false;
  }
  errno = 0;
  while (const dirent* found = readdir(dir)) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    const eWalkEntry kind = walk_kind(folder, found->d_type, found->d_name);
    if (kind == WALK_FOLDER) {
      level.folders.emplace_back(name);
    } else {
      prefix.append(name);
      visit(context, prefix, kind);
      prefix.resize(level.prefix);
    }
    errno = 0;
  }
  const bool whole = errno == 0;
  closedir(dir);
  return whole;
}

// The walk holds one folder open at a time, whatever the depth: it enters a folder below by
// its name without following a link, and goes back up through "..", which must lead to the
// very folder it came from (a folder moved meanwhile ends the walk, reported).
bool walk_open_folder(int top, std::string& prefix, tWalkVisit visit, void* context) {
  bool whole = true;
  std::vector<rWalkLevel> levels(1);
  int folder = top;
  whole = walk_list(folder, levels.back(), prefix, visit, context) && whole;
  while (!levels.empty()) {
    rWalkLevel& level = levels.back();
    if (level.next < level.folders.size()) {
      const std::string name = std::move(level.folders[level.next++]);
      prefix.resize(level.prefix);
      prefix.append(name).push_back('/');
      visit(context, prefix, WALK_FOLDER);
      const int sub = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        whole = false;
        continue;
      }
      close(folder);
      folder = sub;
      rWalkLevel below;
      whole = walk_list(folder, below, prefix, visit, context) && whole;
      levels.push_back(std::move(below));
      continue;
    }
    levels.pop_back();
    if (levels.empty()) break;
    const int up = openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = up;
    struct stat info {};
    if (folder < 0) return false;
    if (fstat(folder, &info) != 0 || info.st_dev != levels.back().device || info.st_ino != levels.back().inode) {
      close(folder);
      return false;
    }
  }
  close(folder);
  return whole;
}

}  // namespace

bool dir_walk(std::string_view folder, tWalkVisit visit, void* context) {
  if (folder.empty() || has_zero(folder) || !visit) return false;
  std::string prefix = path_add_backslash(folder);
  const int top = open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) return false;
  return walk_open_folder(top, prefix, visit, context);
}

bool dir_list(std::string_view folder, tListVisit visit, void* context) {
  if (!visit) return false;
  const cOpenFolder open_folder(folder);
  return open_folder.List(visit, context);
}

cOpenFolder::cOpenFolder(std::string_view path) {
  if (has_zero(path)) return;
  mFolder = open(path.empty() ? "." : std::string(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

namespace {

// One level below, by name: no other level, and not the folder itself or the one above.
bool names_one_below(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !has_zero(name) && name.find('/') == std::string_view::npos;
}

}  // namespace

cOpenFolder::cOpenFolder(const cOpenFolder& above, std::string_view name) {
  if (!above.IsOpen() || !names_one_below(name)) return;
  mFolder = openat(above.mFolder, std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

cOpenFolder::~cOpenFolder() {
  if (mFolder >= 0) close(mFolder);
}

// Straight from the kernel's records (readdir's own source, without the stat and the
// buffer that opening a DIR costs).
bool cOpenFolder::List(tListVisit visit, void* context) const {
  if (!IsOpen() || !visit) return false;
  // A fresh descriptor stands at the top already: most folders are listed once.
  if (mRead && lseek(mFolder, 0, SEEK_SET) != 0) return false;
  mRead = true;
  alignas(8) char records[8192];
  for (;;) {
    const ssize_t got = getdents64(mFolder, records, sizeof(records));
    if (got <= 0) return got == 0;
    for (ssize_t at = 0; at < got;) {
      const auto* found = reinterpret_cast<const dirent64*>(records + at);
      at += found->d_reclen;
      const std::string_view name = found->d_name;
      // readdir passes over deleted entries the same way.
      if (found->d_ino == 0 || name == "." || name == "..") continue;
      if (!visit(context, name, walk_kind(mFolder, found->d_type, found->d_name), uint64_t(found->d_ino))) return true;
    }
  }
}

bool folder_stamp_settled(int64_t changed_s, int64_t changed_ns, int64_t read_s, int64_t read_ns, int64_t tick_ns) {
  int64_t granularity = 2'000'000'000;
  if (changed_ns != 0) {
    granularity = 1;
    for (int64_t rest = changed_ns; rest % 10 == 0; rest /= 10) granularity *= 10;
  }
  const int64_t margin = granularity + 2 * tick_ns;
  // In nanoseconds from the change: seconds apart first, so that no product overflows.
  const int64_t apart_s = read_s - changed_s;
  if (apart_s > margin / 1'000'000'000 + 1) return true;
  if (apart_s < 0) return false;
  return apart_s * 1'000'000'000 + (read_ns - changed_ns) > margin;
}

namespace {

// The stamp of a folder's status read just after the clock.
bool stamp_from(const timespec& read, const struct stat& status, rFolderStamp& stamp) {
  static const int64_t tick_ns = [] {
    timespec tick{};
    if (clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) return int64_t(10'000'000);
    return std::max<int64_t>(int64_t(tick.tv_sec) * 1'000'000'000 + tick.tv_nsec, 1'000'000);
  }();
  if (!S_ISDIR(status.st_mode)) return false;
  stamp.device = uint64_t(status.st_dev);
  stamp.inode = uint64_t(status.st_ino);
  stamp.changed_s = int64_t(status.st_ctim.tv_sec);
  stamp.changed_ns = int64_t(status.st_ctim.tv_nsec);
  stamp.settled = folder_stamp_settled(stamp.changed_s, stamp.changed_ns, read.tv_sec, read.tv_nsec, tick_ns);
  return true;
}

// The clock first, then the status: a change after the clock is stamped no earlier than a
// tick before it.
bool stamp_at(int folder, const char* name, int flags, rFolderStamp& stamp) {
  timespec read{};
  clock_gettime(CLOCK_REALTIME, &read);
  struct stat status {};
  return fstatat(folder, name, &status, flags) == 0 && stamp_from(read, status, stamp);
}

}  // namespace

bool cOpenFolder::Stamp(rFolderStamp& stamp) const {
  return IsOpen() && stamp_at(mFolder, "", AT_EMPTY_PATH, stamp);
}

bool cOpenFolder::StampBelow(std::string_view name, rFolderStamp& stamp) const {
  return IsOpen() && names_one_below(name) && stamp_at(mFolder, std::string(name).c_str(), AT_SYMLINK_NOFOLLOW, stamp);
}

bool folder_stamp_at(std::string_view path, eLastLink last, rFolderStamp& stamp) {
  // A final "/" would have the system follow a link at the last level.
  if (last == eLastLink::Refuse)
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  char name[PATH_MAX];
  if (path.empty() || path.size() >= sizeof(name) || has_zero(path)) return false;
  path.copy(name, path.size());
  name[path.size()] = '\0';
  return stamp_at(AT_FDCWD, name, last == eLastLink::Refuse ? AT_SYMLINK_NOFOLLOW : 0, stamp);
}

bool dir_mask_match(std::string_view mask, std::string_view name) { return mask_match(mask, name); }

bool dir_set_current(std::string_view directory) {
  if (directory.empty() || has_zero(directory)) return false;
  return chdir(std::string(directory).c_str()) == 0;
}

namespace {

// The levels of an absolute folder, each ending with "/": "/a/", "/a/b/"; empty components
// and "." are passed over. False for a relative folder, a NUL or a ".." component, which
// would name a level by another one.
bool path_levels(std::string_view folder, std::vector<std::string>& levels) {
  levels.clear();
  if (folder.empty() || folder.front() != '/' || has_zero(folder)) return false;
  std::string level = "/";
  size_t start = 1;
  while (start < folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string_view part = folder.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    level += part;
    level += '/';
    levels.push_back(level);
  }
  return true;
}

// The last component of a level ("/a/b/" gives "b").
std::string level_name(const std::string& level) {
  const size_t end = level.size() - 1;
  const size_t cut = level.rfind('/', end - 1);
  return level.substr(cut + 1, end - cut - 1);
}

}  // namespace

bool mkdir_path(std::string_view folder, std::vector<std::string>* made, const rMakePathOptions& options) {
  std::vector<std::string> levels;
  if (!path_levels(folder, levels)) return false;
  const mode_t mode = mode_t(options.mode) & 07777;
  // The first level that must be real.
  size_t checked = levels.size();
  std::vector<std::string> base;
  if (!options.real_below.empty() && path_levels(options.real_below, base) && base.size() <= levels.size() &&
      (base.empty() || levels[base.size() - 1] == base.back()))
    checked = base.size();

  for (size_t i = 0; i < checked; ++i) {
    if (dir_exists(levels[i])) continue;
    if (mkdir(levels[i].c_str(), mode) != 0) {
      if (errno == EEXIST && dir_exists(levels[i])) continue;
      return false;
    }
    if (chmod(levels[i].c_str(), mode) != 0) return false;
    if (made) made->push_back(levels[i]);
  }
  // Below the trusted part every level is entered through the one above it, never through
  // a link, so what is checked is what is made and later written into.
  int fd = open(checked == 0 ? "/" : levels[checked - 1].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  for (size_t i = checked; i < levels.size(); ++i) {
    const std::string name = level_name(levels[i]);
    constexpr int cnEnter = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int sub = openat(fd, name.c_str(), cnEnter);
    if (sub < 0 && errno == ENOENT) {
      const bool created = mkdirat(fd, name.c_str(), mode) == 0;
      if (created || errno == EEXIST) sub = openat(fd, name.c_str(), cnEnter);
      if (sub >= 0 && created) {
        if (fchmod(sub, mode) != 0) {
          close(sub);
          sub = -1;
        }
        if (made) made->push_back(levels[i]);
      }
    }
    close(fd);
    // ELOOP or ENOTDIR: a link or a file stands where a folder must be.
    if (sub < 0) return false;
    fd = sub;
  }
  close(fd);
  return true;
}

bool remove_below(std::string_view folder, std::string_view path, eRemoveKind kind) {
  if (folder.empty() || folder.front() != '/' || has_zero(folder) || has_zero(path)) return false;
  const std::string top = path_add_backslash(folder);
  std::string target = path_remove_backslash(path);
  if (path_has_dot_component(target) || path_has_dot_component(top)) return false;
  // Where the walk down starts, and the names below it.
  std::string start;
  std::string_view rest;
  if (path_add_backslash(target) == top) {
    if (target == "/") return false;
    start = path_folder(target);
    rest = std::string_view(target).substr(start.size());
  } else if (target.starts_with(top)) {
    start = top;
    rest = std::string_view(target).substr(top.size());
  } else {
    return false;
  }
  int fd = open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  for (;;) {
    const size_t cut = rest.find('/');
    const std::string name(rest.substr(0, cut));
    if (name.empty()) {
      close(fd);
      return false;
    }
    if (cut == std::string_view::npos) {
      const bool gone = unlinkat(fd, name.c_str(), kind == eRemoveKind::EmptyFolder ? AT_REMOVEDIR : 0) == 0 ||
                        errno == ENOENT;
      close(fd);
      return gone;
    }
    const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    close(fd);
    // A level that is gone takes the entry with it; a link or a file there stops.
    if (sub < 0) return error == ENOENT;
    fd = sub;
    rest.remove_prefix(cut + 1);
  }
}

bool dir_temporary(cFileName* name) {
  if (!name) return false;
  const char* folder = std::getenv("TMPDIR");
  if (!folder || !*folder || !dir_exists(folder)) folder = "/tmp";
  return name->AssignParts(folder, {}, {});
}

std::unique_ptr<cFileName> dir_temporary_name() {
  auto name = std::make_unique<cFileName>();
  if (!dir_temporary(name.get())) return nullptr;
  return name;
}

// ---- the scan ----

tDirScan dir_scan_first_fn(const cFileName* pattern) {
  if (!pattern) return drive_scan();
  cFileName expanded = *pattern;
  if (trim(expanded.FullName()).empty()) return drive_scan();
  expanded.Expand();  // a name that cannot be expanded is searched as it is
  const std::string directory = expanded.FullPath();
  const std::string mask = expanded.NameWithExtension();
  if (mask.empty() || expanded.LastError() != errNone) return nullptr;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return nullptr;
  auto scan = std::make_unique<rDirScan>();
  scan->handle = std::make_unique<rDirHandle>();
  scan->handle->dir = dir;
  scan->mask = mask;
  scan->directory = std::make_unique<cFileName>(std::move(expanded));
  if (!next_entry(*scan)) return nullptr;
  return scan;
}

tDirScan dir_scan_first(std::string_view pattern) {
  const cFileName name(pattern);
  return dir_scan_first_fn(&name);
}

bool dir_scan_next(rDirScan* scan) {
  if (!scan || !scan->entry.HasText()) return false;
  return scan->drive_list ? next_drive(*scan) : next_entry(*scan);
}

void dir_scan_close(tDirScan& scan) { scan.reset(); }

// With the folder functions because a pattern is matched by a scan; declared with the files.
bool file_exists(std::string_view name) {
  return zef_guarded(nullptr, false, [&] {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos) raise_contract_error(errPreCondition, "{fn#0}");
    const std::string path(name);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return !S_ISDIR(st.st_mode);
      // A link counts as the entry it leads to; one that leads nowhere still takes the name.
      struct stat target {};
      return stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode);
    }
    const size_t cut = path.rfind('/');
    const std::string_view last = std::string_view(path).substr(cut == std::string::npos ? 0 : cut + 1);
    if (last.find_first_of("*?") == std::string_view::npos) return false;
    const tDirScan scan = dir_scan_first(path);
    for (bool found = scan != nullptr; found; found = dir_scan_next(scan.get())) {
      // The scan marks no link as a folder; here a link counts as what it leads to.
      if (stat(scan->entry.FullName().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    }
    return false;
  });
}
