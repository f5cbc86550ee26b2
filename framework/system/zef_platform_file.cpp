#include "framework/system/zef_platform_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_name.h"

namespace {

// ---- the file lock ----

std::atomic<std::recursive_mutex*> gFileLock{nullptr};

// Holds the file unit's lock, when the unit has been started, for one open by name.
class FileLock {
public:
  FileLock() : mLock(gFileLock.load()) {
    if (mLock) mLock->lock();
  }
  ~FileLock() {
    if (mLock) mLock->unlock();
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  std::recursive_mutex* mLock;
};

// ---- helpers ----

// Runs one operation of the record: it starts without error, and a failure leaves its code
// and tag in the record, and the system's error number when a system call failed (the
// exception's way up leaves errno as the call set it).
template <class R, class F>
R on_record(rFile& f, R failure, F&& body) {
  f.last_error = errNone;
  f.last_tag.clear();
  errno = 0;
  R result = zef_guarded_code(f.last_error, f.last_tag, std::move(failure), std::forward<F>(body));
  if (f.last_error != errNone && errno != 0) f.system_error = errno;
  return result;
}

bool blank(std::string_view text) { return trim(text).empty(); }

// The name as a zero-terminated path. A zero byte would cut the name short at the
// platform and make it name another file.
std::string platform_path(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) raise_contract_error(errPreCondition, "{fn#0}");
  return std::string(name);
}

int open_retry(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens a regular file. Devices, pipes, sockets and folders are refused, and the open
// does not wait for the other end of a pipe.
int open_regular(const std::string& path, int flags, mode_t mode, const char* tag) {
  const int fd = open_retry(path.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) raise_error(errEInOutError, tag);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    raise_error(errEInOutError, tag);
  }
  return fd;
}

int32_t access_of(int32_t mode) {
  return mode == cnFileModeRead || mode == cnFileModeWrite ? mode : cnFileModeReadWrite;
}

int open_flags_of(int32_t access) {
  return access == cnFileModeRead ? O_RDONLY : access == cnFileModeWrite ? O_WRONLY : O_RDWR;
}

bool can_read(const rFile& f) { return f.IsOpen() && (f.access == cnFileModeRead || f.access == cnFileModeReadWrite); }
bool can_write(const rFile& f) { return f.IsOpen() && (f.access == cnFileModeWrite || f.access == cnFileModeReadWrite); }

void require_open(const rFile& f) {
  if (!f.IsOpen()) raise_error(errAccessDenied, "{TFileRec.Mode}");
}

// Forgets the descriptor; the caller has closed it.
void mark_closed(rFile& f) {
  f.handle = -1;
  f.access = 0;
  f.target.clear();
}

int64_t size_of(rFile& f) {
  struct stat st {};
  if (fstat(f.handle, &st) != 0) raise_error(errEInOutError, "{fstat}");
  return st.st_size;
}

void seek_to(rFile& f, int64_t offset) {
  if (lseek(f.handle, offset, SEEK_SET) < 0) raise_error(errEInOutError, "{lseek}");
}

bool disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The bytes moved by a whole transfer at the position (offset -1) or at an offset; stops
// short at the end of the file or at an error, which is left in errno (0 for the end).
int64_t transfer(int fd, void* buffer, int64_t size, int64_t offset, bool writing) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  int64_t done = 0;
  errno = 0;
  while (done < size) {
    const auto piece = static_cast<size_t>(std::min<int64_t>(size - done, int64_t(1) << 30));
    ssize_t n;
    if (writing) {
      n = offset < 0 ? ::write(fd, bytes + done, piece) : ::pwrite(fd, bytes + done, piece, offset + done);
    } else {
      n = offset < 0 ? ::read(fd, bytes + done, piece) : ::pread(fd, bytes + done, piece, offset + done);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0 && writing) errno = ENOSPC;
      if (n == 0 && !writing) errno = 0;
      break;
    }
    done += n;
  }
  return done;
}

bool read_at(rFile& f, void* buffer, int64_t size, int64_t offset) {
  return transfer(f.handle, buffer, size, offset, false) == size;
}

bool write_at(rFile& f, const void* buffer, int64_t size, int64_t offset) {
  return transfer(f.handle, const_cast<void*>(buffer), size, offset, true) == size;
}

// A block for moving contents, released on every path.
class Block {
public:
  explicit Block(int64_t size) : mSize(size) {
    if (size > 0 && !mem_alloc(mData, size)) raise_error(errNEnoughMem, "{mem_alloc}");
  }
  ~Block() { mem_free(mData); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  unsigned char* data() const { return mData; }
  void clear() const {
    if (mData) std::memset(mData, 0, static_cast<size_t>(mSize));
  }

private:
  unsigned char* mData = nullptr;
  int64_t mSize;
};

// ---- entries by name ----

struct rIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// The file a name leads to, links followed; false when there is none.
bool identity_of(const std::string& path, rIdentity& identity) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  identity = {st.st_dev, st.st_ino};
  return true;
}

// Both names lead to one file: the same name, hard links or a symbolic link to the other.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  rIdentity x, y;
  return identity_of(a, x) && identity_of(b, y) && x.device == y.device && x.inode == y.inode;
}

bool entry_exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// ---- temporary files ----

std::string random_suffix() {
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
    // Without random bytes the exclusive creation still keeps names apart.
    static std::atomic<unsigned> counter{0};
    const unsigned value = counter.fetch_add(1) ^ unsigned(getpid());
    std::memcpy(bytes, &value, sizeof value);
  }
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Creates a temporary file beside target, to replace it on commit. create_mode applies
// (through the umask) when the target does not exist; an existing target's permissions
// are taken over, unless exact_mode sets them whatever the target. With follow_link a target that is a symbolic link has the file it points
// to replaced; without, the link itself.
void create_temporary(rFile& f, std::string_view target, mode_t create_mode, bool follow_link,
                      int32_t exact_mode = -1) {
  if (blank(target)) raise_contract_error(errPreCondition, "{fn = \"\"}");
  if (f.IsOpen()) raise_error(errAccessDenied, "{TFileRec.Mode}");
  std::string replaced = platform_path(target);
  struct stat st {};
  if (follow_link && lstat(replaced.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = realpath(replaced.c_str(), nullptr)) {
      replaced = resolved;
      std::free(resolved);
    }
  }
  bool keep_mode = false;
  if ((follow_link ? stat(replaced.c_str(), &st) : lstat(replaced.c_str(), &st)) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;  // the reason a message gives, as rename would have
      raise_error(errEInOutError, "{S_ISDIR(target)}");
    }
    keep_mode = S_ISREG(st.st_mode);
  }
  if (exact_mode >= 0) {
    create_mode = mode_t(exact_mode) & 0777;
    st.st_mode = create_mode;
    keep_mode = true;
  }
  const size_t cut = replaced.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : replaced.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? replaced : replaced.substr(cut + 1);
  if (base.empty()) raise_contract_error(errPreCondition, "{target/}");
  // A hidden name that stays within the platform's limit for one component.
  const std::string stem = "." + base.substr(0, 200) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + stem + random_suffix() + ".tmp";
    const int fd = open_retry(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, create_mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      raise_error(errEInOutError, "{open}");
    }
    if (keep_mode && fchmod(fd, st.st_mode & 0777) != 0) {
      ::close(fd);
      ::unlink(name.c_str());
      raise_error(errEInOutError, "{fchmod}");
    }
    f.handle = fd;
    f.access = cnFileModeReadWrite;
    f.name = name;
    f.target = replaced;
    return;
  }
  raise_error(errEInOutError, "{open}");
}

void sync_folder_of(const std::string& path) {
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  const int fd = open_retry(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  fsync(fd);  // best effort: the rename itself has happened
  ::close(fd);
}

void commit_temporary(rFile& f) {
  if (!f.IsOpen() || f.target.empty()) raise_error(errInvariant, "{not temporary}");
  const std::string name = f.name;
  const std::string target = f.target;
  const int fd = f.handle;
  mark_closed(f);
  // The data must be on disk before the name points at it, so that a crash leaves either
  // the old file or the new one.
  const bool synced = fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    ::unlink(name.c_str());
    raise_error(errEInOutError, synced ? "{close}" : "{fsync}");
  }
  if (::rename(name.c_str(), target.c_str()) != 0) {
    ::unlink(name.c_str());
    raise_error(errEInOutError, "{rename}");
  }
  f.name = target;
  sync_folder_of(target);
}

// ---- copying ----

struct rCopyOptions {
  const char* open_tag = "{file_open}";
  bool write_through = false;  // on disk before the copy counts as done
  bool follow_target_link = true;
};

// Copies source to target; raises on failure, leaving no partial target and the previous
// target as it was.
void copy_file(std::string_view source, std::string_view target, int32_t flags, const rCopyOptions& options) {
  const std::string from = platform_path(source);
  const std::string to = platform_path(target);
  if (from == to) raise_contract_error(errPreCondition, "{src=dst}");
  if (blank(to)) raise_contract_error(errPreCondition, "{dst.FullName=\"\"}");

  rFile in;
  if (!file_open(in, from, cnFileModeRead)) raise_error(errZEFCall, options.open_tag);
  rFile out;
  bool temporary = false;
  try {
    struct stat st {};
    if (fstat(in.handle, &st) != 0) raise_error(errEInOutError, "{fstat}");
    // The target's entry is looked up once: whether it exists, and whether it is the open
    // source under another name (a hard link, or a symbolic link to it).
    struct stat entry {};
    const bool exists = lstat(to.c_str(), &entry) == 0;
    if (exists && (!S_ISLNK(entry.st_mode) || stat(to.c_str(), &entry) == 0) && entry.st_dev == st.st_dev &&
        entry.st_ino == st.st_ino)
      raise_contract_error(errPreCondition, "{src=dst}");
    if (!(flags & cnFileOverwrite) && file_exists(to)) raise_error(errInvariant, "{file_exists}");
    const int64_t size = st.st_size;
    Block block(std::min<int64_t>(size, cnFileBlock));
    // A target that exists is replaced only by a complete copy; a new one is made in place.
    if ((flags & cnFileOverwrite) && exists) {
      create_temporary(out, to, st.st_mode & 0777, options.follow_target_link);
      temporary = true;
    } else {
      const int fd = open_retry(to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, st.st_mode & 0777);
      if (fd < 0) raise_error(errZEFCall, errno == EEXIST ? "{file_exists}" : "{file_create}");
      out.handle = fd;
      out.access = cnFileModeReadWrite;
      out.name = to;
    }
    for (int64_t done = 0; done < size;) {
      const int64_t n = std::min<int64_t>(cnFileBlock, size - done);
      if (!file_read(in, block.data(), n)) raise_error(errZEFCall, "{file_read}");
      if (!file_write(out, block.data(), n)) raise_error(errZEFCall, "{file_write}");
      done += n;
    }
    if (temporary) {
      commit_temporary(out);
    } else {
      if (options.write_through && fsync(out.handle) != 0) raise_error(errEInOutError, "{fsync}");
      if (!file_close(out)) raise_error(errZEFCall, "{file_close}");
    }
  } catch (...) {
    if (out.IsOpen()) {
      file_close(out);  // removes a temporary file
      if (!temporary) ::unlink(to.c_str());
    } else if (!temporary && !out.name.empty()) {
      ::unlink(to.c_str());
    }
    file_close(in);
    throw;
  }
  file_close(in);
}

// The full name of the file a *_fn call names; null, with the failure in the record, when
// there is no name or it is empty.
const std::string* record_full_name(rFile& f, const cFileName* name) {
  if (!name) {
    f.last_error = errPreCondition;
    f.last_tag = "{fn=NIL}";
    return nullptr;
  }
  const std::string& full = name->FullName();
  if (full.empty()) {
    f.last_error = errPreCondition;
    f.last_tag = "{fn.FullName=\"\"}";
    return nullptr;
  }
  return &full;
}

// The full name for file_exists_fn and file_remove_fn: false when there is no name, or
// when it is blank, which is the name's last error; else its last error is cleared.
bool usable_full_name(cFileName* name, std::string& full) {
  if (!name) return false;
  full = name->FullName();
  if (blank(full)) {
    name->SetLastError(errPreCondition, "{fn.FullName=\"\"}");
    return false;
  }
  name->SetLastError(errNone);
  return true;
}

}  // namespace

// ---- unit start and stop ----

void file_unit_start() {
  if (gFileLock.load()) return;
  auto* lock = new std::recursive_mutex;
  std::recursive_mutex* none = nullptr;
  if (!gFileLock.compare_exchange_strong(none, lock)) delete lock;
}

void file_unit_stop() { delete gFileLock.exchange(nullptr); }

// ---- opening and creating ----

void file_init(rFile& f) { f = rFile{}; }

bool file_open(rFile& f, std::string_view name, int32_t mode) {
  // The lock is held across the whole open and released on every path.
  FileLock lock;
  return on_record(f, false, [&] {
    if (blank(name)) raise_contract_error(errPreCondition, "{fn=\"\"}");
    if (f.IsOpen()) raise_error(errAccessDenied, "{TFileRec.Mode}");
    const int32_t access = access_of(mode);
    f.name = platform_path(name);
    f.target.clear();
    f.handle = open_regular(f.name, open_flags_of(access), 0, "{open}");
    f.access = access;
    return true;
  });
}

bool file_open_fn(rFile& f, const cFileName* name, int32_t mode) {
  const std::string* full = record_full_name(f, name);
  return full && file_open(f, *full, mode);
}

bool file_create(rFile& f, std::string_view name, int32_t flags) {
  return on_record(f, false, [&] {
    if (blank(name)) raise_contract_error(errPreCondition, "{fn = \"\"}");
    if (f.IsOpen()) raise_error(errAccessDenied, "{TFileRec.Mode}");
    const std::string path = platform_path(name);
    const mode_t mode = (flags & cnFilePrivate) ? 0600 : 0666;
    int fd;
    if (flags & cnFileOverwrite) {
      fd = open_regular(path, O_RDWR | O_CREAT | O_TRUNC, mode, "{open}");
    } else {
      // The test and the creation are one step, and a symbolic link of that name (even
      // one that points nowhere) counts as an existing entry.
      fd = open_retry(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
      if (fd < 0) raise_error(errno == EEXIST ? errInvariant : errEInOutError, errno == EEXIST ? "{file_exists(fn )}" : "{open}");
    }
    f.handle = fd;
    f.access = cnFileModeReadWrite;
    f.name = path;
    f.target.clear();
    return true;
  });
}

bool file_create_fn(rFile& f, const cFileName* name, int32_t flags) {
  const std::string* full = record_full_name(f, name);
  return full && file_create(f, *full, flags);
}

bool file_close(rFile& f) {
  return on_record(f, false, [&] {
    if (!f.IsOpen()) raise_error(errAccessDenied, "{Close(f.handle)}");
    const int fd = f.handle;
    const bool discard = !f.target.empty();
    mark_closed(f);
    const bool closed = ::close(fd) == 0;
    // A temporary file that was not committed goes; its target stays as it was.
    if (discard) ::unlink(f.name.c_str());
    if (!closed) raise_error(errEInOutError, "{close}");
    return true;
  });
}

bool file_create_temporary(rFile& f, std::string_view target, const rTemporaryOptions& options) {
  return on_record(f, false, [&] {
    create_temporary(f, target, 0666, options.follow_link, options.mode);
    return true;
  });
}

bool file_commit_temporary(rFile& f) {
  return on_record(f, false, [&] {
    commit_temporary(f);
    return true;
  });
}

// ---- transfers ----

bool file_read(rFile& f, void* buffer, int64_t size) {
  return on_record(f, false, [&] {
    f.moved = 0;
    if (!can_read(f)) raise_error(errAccessDenied, "{TFileRec.Mode}");
    if (!buffer) raise_contract_error(errPreCondition, "{bf=NIL}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    f.moved = transfer(f.handle, buffer, size, -1, false);
    if (f.moved < size) raise_error(errno ? errEInOutError : errDiskRead, errno ? "{read}" : "{BlockRead}");
    return true;
  });
}

bool file_write(rFile& f, const void* buffer, int64_t size) {
  return on_record(f, false, [&] {
    f.moved = 0;
    if (!can_write(f)) raise_error(errAccessDenied, "{TFileRec.Mode}");
    if (!buffer && size > 0) raise_contract_error(errPreCondition, "{bf=NIL & sz > 0}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    f.moved = transfer(f.handle, const_cast<void*>(buffer), size, -1, true);
    if (f.moved < size) {
      raise_error(disk_full(errno) ? errDiskWrite : errEInOutError, disk_full(errno) ? "{BlockWrite}" : "{write}");
    }
    return true;
  });
}

// ---- positions ----

int64_t file_size(rFile& f) {
  return on_record(f, int64_t(-1), [&] {
    require_open(f);
    return size_of(f);
  });
}

int64_t file_offs(rFile& f) {
  return on_record(f, int64_t(-1), [&] {
    require_open(f);
    const off_t position = lseek(f.handle, 0, SEEK_CUR);
    if (position < 0) raise_error(errEInOutError, "{lseek}");
    return int64_t(position);
  });
}

bool file_eof(rFile& f) {
  return on_record(f, false, [&] {
    require_open(f);
    const off_t position = lseek(f.handle, 0, SEEK_CUR);
    if (position < 0) raise_error(errEInOutError, "{lseek}");
    return position >= size_of(f);
  });
}

bool file_seek(rFile& f, int64_t offset) {
  return on_record(f, false, [&] {
    require_open(f);
    const int64_t size = size_of(f);
    if (offset == cnFileOffsEOF) offset = size;
    if (offset < 0 || offset > size) raise_error(errInvariant, "{(offs<0) or (offs>fsz)}");
    seek_to(f, offset);
    return true;
  });
}

// ---- edits inside a file ----

bool file_insert(rFile& f, int64_t offset, int64_t size) {
  return on_record(f, false, [&] {
    f.moved = 0;
    if (!f.IsOpen() || f.access != cnFileModeReadWrite) raise_error(errAccessDenied, "{TFileRec.Mode}");
    if (size < 0 || (offset < 0 && offset != cnFileOffsEOF)) raise_contract_error(errPreCondition, "{offs<0 or sz<0}");
    const int64_t old_size = size_of(f);
    if (offset == cnFileOffsEOF) offset = old_size;
    if (offset > old_size) {
      // Zeros up to the requested offset come first.
      if (size > std::numeric_limits<int64_t>::max() - offset) raise_contract_error(errPreCondition, "{sz}");
      size += offset - old_size;
      offset = old_size;
    }
    if (size > std::numeric_limits<int64_t>::max() - old_size) raise_contract_error(errPreCondition, "{sz}");
    if (size == 0) {
      seek_to(f, offset);
      return true;
    }
    const int64_t tail = old_size - offset;
    const int64_t block_size = std::min<int64_t>(std::max(size, tail), cnFileBlock);
    Block block(block_size);
    block.clear();

    // Grow: zeros at the end, so a full disk shows before anything has moved.
    int64_t grown = 0;
    while (grown < size) {
      const int64_t n = std::min(block_size, size - grown);
      const int64_t written = transfer(f.handle, block.data(), n, old_size + grown, true);
      grown += written;
      if (written < n) {
        f.moved = grown;
        raise_error(errInvariant, ftruncate(f.handle, old_size) == 0 ? "{BlockWrite@eof}" : "{file_crop}");
      }
    }
    f.moved = grown;

    // Moves the done bytes of the tail back down and cuts the growth off again.
    const auto undo = [&](int64_t done) {
      for (int64_t k = 0; k < done;) {
        const int64_t n = std::min(block_size, done - k);
        const int64_t from = old_size - done + k + size;
        if (!read_at(f, block.data(), n, from) || !write_at(f, block.data(), n, from - size))
          raise_error(errInvariant, "{UnrecoverableError}");
        k += n;
      }
      raise_error(errInvariant, ftruncate(f.handle, old_size) == 0 ? "{UnexpectedError}" : "{file_crop}");
    };

    // Shift the tail up by size, from its end backwards.
    int64_t done = 0;
    while (done < tail) {
      const int64_t n = std::min(block_size, tail - done);
      const int64_t from = old_size - done - n;
      if (!read_at(f, block.data(), n, from)) undo(done);
      const int64_t written = transfer(f.handle, block.data(), n, from + size, true);
      if (written < n) {
        // Where the target overlapped the block's own place, put its bytes back first.
        if (written > 0 && !write_at(f, block.data(), n, from)) raise_error(errInvariant, "{UnrecoverableError}");
        undo(done);
      }
      done += n;
    }

    // Fill the part of the gap that still holds bytes of the old tail; beyond the old end
    // it holds the zeros of the growth. A failure would leave old bytes in the gap, so the
    // whole insertion is undone instead.
    block.clear();
    const int64_t stale = std::min(size, tail);
    for (int64_t filled = 0; filled < stale;) {
      const int64_t n = std::min(block_size, stale - filled);
      if (!write_at(f, block.data(), n, offset + filled)) undo(tail);
      filled += n;
    }
    seek_to(f, offset);
    return true;
  });
}

bool file_delete(rFile& f, int64_t offset, int64_t size) {
  return on_record(f, false, [&] {
    f.moved = 0;
    if (!f.IsOpen() || f.access != cnFileModeReadWrite) raise_error(errAccessDenied, "{TFileRec.Mode}");
    if (offset < 0 || size < 0) raise_contract_error(errPreCondition, "{offs<0 or sz<0}");
    const int64_t old_size = size_of(f);
    if (offset > old_size || size > old_size - offset) raise_error(errInvariant, "{offs+sz>fsz}");
    if (size > 0) {
      const int64_t tail = old_size - offset - size;
      Block block(std::min<int64_t>(tail, cnFileBlock));
      for (int64_t moved = 0; moved < tail;) {
        const int64_t n = std::min<int64_t>(cnFileBlock, tail - moved);
        if (!read_at(f, block.data(), n, offset + size + moved) || !write_at(f, block.data(), n, offset + moved))
          raise_error(errInvariant, "{UnrecoverableError}");
        moved += n;
        f.moved = moved;
      }
      // The descriptor stays valid after the cut: no reopening by name, which could meet
      // another file of that name.
      if (ftruncate(f.handle, old_size - size) != 0) raise_error(errInvariant, "{UnrecoverableError}");
    }
    f.moved = size;
    seek_to(f, offset);
    return true;
  });
}

bool file_crop(rFile& f, int64_t size) {
  return on_record(f, false, [&] {
    if (!can_write(f)) raise_error(errAccessDenied, "{TFileRec.Mode}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    const int64_t old_size = size_of(f);
    if (size > old_size) raise_error(errInvariant, "{sz>fsz}");
    if (ftruncate(f.handle, old_size - size) != 0) raise_error(errEInOutError, "{ftruncate}");
    seek_to(f, old_size - size);
    return true;
  });
}

// ---- whole files ----
// Functions without a record answer only success or failure: they run guarded for no
// object, so a raised error is dropped.

int64_t file_size_by_name(std::string_view name) {
  return zef_guarded(nullptr, int64_t(-1), [&]() -> int64_t {
    if (name.empty()) return -1;
    const std::string path = platform_path(name);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    // A folder is asked for by a name ending with "/", and has no size of its own.
    if (path.back() == '/') return S_ISDIR(st.st_mode) ? 0 : -1;
    return S_ISDIR(st.st_mode) ? -1 : int64_t(st.st_size);
  });
}

bool file_exists_fn(cFileName* name) {
  std::string full;
  return usable_full_name(name, full) && file_exists(full);
}

bool file_copy(std::string_view source, std::string_view target, int32_t flags) {
  return zef_guarded(nullptr, false, [&] {
    copy_file(source, target, flags, rCopyOptions{});
    return true;
  });
}

bool file_copy_fn(const cFileName* source, cFileName* target, int32_t flags) {
  if (!target) return false;
  int32_t code = 0;
  std::string tag;
  const bool ok = zef_guarded_code(code, tag, false, [&] {
    if (!source) raise_contract_error(errPreCondition, "{src=NIL}");
    if (blank(source->FullName())) raise_contract_error(errPreCondition, "{src.FullName=\"\"}");
    rCopyOptions options;
    options.open_tag = "{FileOpenCall}";
    copy_file(source->FullName(), target->FullName(), flags, options);
    return true;
  });
  target->SetLastError(ok ? errNone : code, ok ? std::string_view() : std::string_view(tag));
  return ok;
}

bool file_move(std::string_view source, std::string_view target, int32_t flags) {
  return zef_guarded(nullptr, false, [&] {
    if (blank(source) || blank(target)) return false;
    const std::string from = platform_path(source);
    const std::string to = platform_path(target);
    // Renaming a file onto another name of itself does nothing, yet reports success.
    if (same_file(from, to)) return false;
    int result;
    if (flags & cnFileOverwrite) {
      result = ::rename(from.c_str(), to.c_str());
    } else {
      // The test for an existing target and the move are one step.
      result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
      if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems that cannot do that.
        if (entry_exists(to)) return false;
        result = ::rename(from.c_str(), to.c_str());
      }
    }
    if (result == 0) return true;
    if (errno != EXDEV || !(flags & cnFileMoveCopy)) return false;
    // Another file system: copy, on disk, and only then remove the source.
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    rCopyOptions options;
    options.write_through = true;
    options.follow_target_link = false;
    copy_file(from, to, flags, options);
    return ::unlink(from.c_str()) == 0;
  });
}

bool file_same(std::string_view a, std::string_view b) {
  const auto usable = [](std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; };
  if (!usable(a) || !usable(b)) return false;
  rIdentity x, y;
  return identity_of(std::string(a), x) && identity_of(std::string(b), y) && x.device == y.device &&
         x.inode == y.inode;
}

bool file_remove(std::string_view name) {
  return zef_guarded(nullptr, false, [&] {
    if (blank(name)) return false;
    return ::unlink(platform_path(name).c_str()) == 0;
  });
}

bool file_remove_fn(cFileName* name) {
  std::string full;
  if (!usable_full_name(name, full)) return false;
  if (full.find('\0') != std::string::npos || ::unlink(full.c_str()) != 0) {
    name->SetLastError(errEInOutError, "{unlink}");
    return false;
  }
  return true;
}

bool file_read_whole(std::string_view name, std::string& bytes, int64_t max_size) {
  return zef_guarded(nullptr, false, [&] {
    rFile f;
    if (!file_open(f, name, cnFileModeRead)) return false;
    const int64_t size = file_size(f);
    bool ok = size >= 0 && size <= max_size;
    if (ok) {
      std::string content(static_cast<size_t>(size), '\0');
      ok = file_read(f, content.data(), size);
      if (ok) bytes = std::move(content);
    }
    file_close(f);
    return ok;
  });
}

bool file_write_whole(std::string_view name, std::string_view bytes, const rTemporaryOptions& options) {
  rFile f;
  if (!file_create_temporary(f, name, options)) return false;
  if (!file_write(f, bytes.data(), int64_t(bytes.size()))) {
    file_close(f);
    return false;
  }
  return file_commit_temporary(f);
}

// ---- read-only views ----

bool cFileView::Open(std::string_view name, int64_t offset, int64_t size) {
  Close();
  return zef_guarded(nullptr, false, [&] {
    if (offset < 0 || size <= 0 || blank(name)) return false;
    const std::string path = platform_path(name);
    const int fd = open_retry(path.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    struct stat info {};
    const int64_t page = sysconf(_SC_PAGESIZE);
    const bool fits = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && page > 0 && offset <= info.st_size &&
                      size <= info.st_size - offset;
    if (!fits) {
      ::close(fd);
      return false;
    }
    // The mapping starts on a page; the view starts at the offset within it.
    const int64_t start = offset - offset % page;
    const int64_t length = size + (offset - start);
    void* mapping = mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, off_t(start));
    ::close(fd);  // the mapping keeps the file
    if (mapping == MAP_FAILED) return false;
    mMapping = mapping;
    mMappingSize = length;
    mData = static_cast<const char*>(mapping) + (offset - start);
    mSize = size;
    return true;
  });
}

void cFileView::Close() {
  if (mMapping) munmap(mMapping, size_t(mMappingSize));
  mMapping = nullptr;
  mMappingSize = 0;
  mData = nullptr;
  mSize = 0;
}

// ---- text files ----

void textfile_init(rTextFile& t) {
  t = rTextFile{};
  t.line_break = "\r\n";
}

bool textfile_create(rTextFile& t, std::string_view name, int32_t flags) {
  t.last_error = errNone;
  t.mode = 0;
  if (!file_create(t.file, name, flags)) {
    t.last_error = errZEFCall;
    return false;
  }
  t.line_break = "\r\n";
  t.mode = cnFileModeWrite;
  return true;
}

bool textfile_append(rTextFile& t, std::string_view name) {
  t.last_error = errNone;
  t.mode = 0;
  if (!file_open(t.file, name, cnFileModeWrite)) {
    t.last_error = errZEFCall;
    return false;
  }
  if (!file_seek(t.file, cnFileOffsEOF)) {
    t.last_error = errZEFCall;
    file_close(t.file);
    return false;
  }
  t.line_break = "\r\n";
  t.mode = cnFileModeWrite;
  return true;
}

bool textfile_write_line(rTextFile& t, const void* data, int32_t length) {
  t.last_error = errNone;
  if (t.mode != cnFileModeWrite || (!data && length >= 1) || length < 0) {
    t.last_error = errPreCondition;
    return false;
  }
  if (!file_eof(t.file)) {
    t.last_error = errInvariant;
    return false;
  }
  // One write for the line and its break, so a line never lands without its break.
  std::string line;
  if (length > 0) line.assign(static_cast<const char*>(data), size_t(length));
  line += t.line_break;
  if (!file_write(t.file, line.data(), int64_t(line.size()))) {
    t.last_error = errZEFCall;
    return false;
  }
  return true;
}

bool textfile_close(rTextFile& t) {
  t.last_error = errNone;
  if (!file_close(t.file)) t.last_error = errAccessDenied;
  if (t.last_error == errNone) t = rTextFile{};
  return t.last_error == errNone;
}
