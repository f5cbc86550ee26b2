// The file unit: the framework's only road to the file system. An open file is a plain
// record, rFile, handled by functions named after what they do; beside them stand the
// whole-file operations (copy, move, remove, size, existence), saving through a temporary
// file, and a line writer for log-like text files. Directories are in
// zef_platform_file_dir.h, file names in zef_platform_file_name.h, the stream over a file
// in zef_platform_file_flow.h.
//
// No function raises. Functions that work on a record or a cFileName leave their failure
// code (and a tag saying where) there; the functions that take plain texts record nothing.
// Names are POSIX paths, handed to the platform byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cFileName;

// ---- constants ----

constexpr int32_t cnFileModeRead = 1;       // an existing file, reading only
constexpr int32_t cnFileModeWrite = 2;      // an existing file, writing only
constexpr int32_t cnFileModeReadWrite = 3;  // any value but 1 and 2 means this
constexpr int64_t cnFileOffsEOF = -1;       // as an offset: the end of the file

// Flags.
constexpr int32_t cnFileOverwrite = 1;  // an existing target may be replaced
constexpr int32_t cnFileMoveCopy = 4;   // file_move may copy between file systems, writing through
constexpr int32_t cnDirRecursive = 8;   // dir_create makes missing parents; dir_remove the whole tree
constexpr int32_t cnDirPrivate = 16;    // dir_create makes its folders for the owner alone (0700)
constexpr int32_t cnFilePrivate = 32;   // file_create makes a new file for the owner alone (0600)

// Contents move in blocks of at most this many bytes.
constexpr int32_t cnFileBlock = 65520;

// ---- the open-file record ----

struct rFile {
  int handle = -1;
  // 0 closed, else cnFileModeRead, cnFileModeWrite or cnFileModeReadWrite.
  int32_t access = 0;
  // The name it was opened by.
  std::string name;
  // Set while the record writes a temporary file: the file that it replaces on commit.
  std::string target;
  // Code of the last failure, 0 after success; the tag says where it happened.
  int32_t last_error = 0;
  std::string last_tag;
  // The system's error number (errno) of the last failure that came from a system call,
  // kept until another one: what a message gives as the reason. 0 while none failed.
  int32_t system_error = 0;
  // Bytes moved by the last block transfer; progress of file_insert and file_delete.
  int64_t moved = 0;

  bool IsOpen() const { return handle >= 0; }
};

// Clears the record: closed, no error. An open record must be closed first.
void file_init(rFile& f);
// Opens an existing regular file by name (links followed) with the mode's access. Takes
// the file unit's lock.
bool file_open(rFile& f, std::string_view name, int32_t mode);
bool file_open_fn(rFile& f, const cFileName* name, int32_t mode);
// Creates the file with read and write access. Without cnFileOverwrite an existing entry
// of that name, a symbolic link included, is refused (281 "{file_exists(fn )}") and the
// test and the creation are one step; with it an existing file is truncated in place.
// With cnFilePrivate a file it makes is readable and writable by the owner alone.
bool file_create(rFile& f, std::string_view name, int32_t flags);
bool file_create_fn(rFile& f, const cFileName* name, int32_t flags);
// Closes the record. A temporary file that was not committed is removed.
bool file_close(rFile& f);
// Exactly size bytes at the position; the position moves past the bytes moved.
bool file_read(rFile& f, void* buffer, int64_t size);
bool file_write(rFile& f, const void* buffer, int64_t size);
// Opens a gap of size zero bytes at offset (cnFileOffsEOF: the end; beyond the end the
// file first grows with zeros up to it). A failure undoes what it can and says how far it
// got in its tag. The position ends at the offset (the old end when it lay beyond).
bool file_insert(rFile& f, int64_t offset, int64_t size);
// Removes size bytes at offset; the position ends at the offset.
bool file_delete(rFile& f, int64_t offset, int64_t size);
// Removes the last size bytes; the position ends at the new end.
bool file_crop(rFile& f, int64_t size);
int64_t file_size(rFile& f);
int64_t file_offs(rFile& f);
bool file_seek(rFile& f, int64_t offset);
bool file_eof(rFile& f);

// ---- saving through a temporary file ----
//
//   rFile f;
//   file_create_temporary(f, "/home/u/shot.png");  // a new file beside the target
//   file_write(f, ...);                            // as often as needed
//   file_commit_temporary(f);                      // the target is replaced in one step
//
// Until the commit the target is untouched; file_close instead of the commit (or a failed
// commit) removes the temporary file and leaves the target as it was. By default a target
// that is a symbolic link has the file it points to replaced, and the new file keeps the
// permissions of the file it replaces (a new target gets the umask's); the options change
// both, for files that must belong to their owner alone whatever lies in their place.
struct rTemporaryOptions {
  int32_t mode = -1;         // the new file's permissions exactly; -1: as described above
  bool follow_link = true;   // false: a link in the target's place is replaced itself
};
bool file_create_temporary(rFile& f, std::string_view target, const rTemporaryOptions& options = {});
bool file_commit_temporary(rFile& f);

// ---- whole files ----

// The size of a file; a name ending with "/" must be a directory and answers 0. -1 for a
// missing entry.
int64_t file_size_by_name(std::string_view name);
// An entry of that name exists and is not a directory. A final component with "*" or "?"
// is matched as a pattern, case-insensitively, when no entry has the name itself.
bool file_exists(std::string_view name);
bool file_exists_fn(cFileName* name);
// Copies a file. A target that is the same file as the source, also through a link, is
// refused. With cnFileOverwrite the copy replaces the target only once complete; a failed
// copy never leaves a partial target.
bool file_copy(std::string_view source, std::string_view target, int32_t flags);
bool file_copy_fn(const cFileName* source, cFileName* target, int32_t flags);
// Renames a file or folder. Without cnFileOverwrite an existing target is refused in the
// same step as the move; with cnFileMoveCopy a move to another file system copies and
// removes the source once the copy is safely written.
bool file_move(std::string_view source, std::string_view target, int32_t flags);
// Whether two names lead to the same file or folder, links followed: decided by the
// file's identity, not by comparing names. False when either is missing.
bool file_same(std::string_view a, std::string_view b);
// Removes a file (a symbolic link itself, never what it points to).
bool file_remove(std::string_view name);
bool file_remove_fn(cFileName* name);
// The whole content of a file; false when it cannot be read or is larger than max_size.
bool file_read_whole(std::string_view name, std::string& bytes, int64_t max_size);
// Saves bytes as the whole file through a temporary file.
bool file_write_whole(std::string_view name, std::string_view bytes, const rTemporaryOptions& options = {});

// ---- read-only views ----
//
//   cFileView view;
//   if (view.Open("/proc/self/exe", offset, size)) use(view.Bytes());
//
// A range of a file mapped into memory read-only, for large data read in place without a
// copy (the package the setup program carries in its own file). The bytes stay readable
// until Close or the destructor, also when the file is renamed or removed meanwhile; a file
// rewritten in place may show through, so a view is for files nobody writes while it lives.
class cFileView {
public:
  cFileView() = default;
  ~cFileView() { Close(); }
  cFileView(const cFileView&) = delete;
  cFileView& operator=(const cFileView&) = delete;

  // Maps size bytes of the file from offset. False, with nothing mapped, when the file
  // cannot be opened, the range is empty or runs past the file's end, or the mapping fails.
  bool Open(std::string_view name, int64_t offset, int64_t size);
  void Close();
  bool IsOpened() const { return mData != nullptr; }
  // The mapped range; empty while nothing is mapped.
  std::string_view Bytes() const { return mData ? std::string_view(mData, size_t(mSize)) : std::string_view(); }

private:
  void* mMapping = nullptr;  // the page-aligned start of the mapping
  int64_t mMappingSize = 0;
  const char* mData = nullptr;
  int64_t mSize = 0;
};

// ---- text files: lines written at once, each followed by the line break ----

struct rTextFile {
  rFile file;
  int32_t mode = 0;  // cnFileModeWrite while lines may be written
  std::string line_break;
  int32_t last_error = 0;
};

// Clears the record and sets the line break to CR LF.
void textfile_init(rTextFile& t);
bool textfile_create(rTextFile& t, std::string_view name, int32_t flags);
bool textfile_append(rTextFile& t, std::string_view name);
bool textfile_write_line(rTextFile& t, const void* data, int32_t length);
bool textfile_close(rTextFile& t);

// ---- unit start and stop (framework_startup and framework_shutdown call them) ----

// Makes the lock under which files are opened by name (start-up takes the ids of cFileName
// and cFileFlow just before). A second call does nothing.
void file_unit_start();
void file_unit_stop();
