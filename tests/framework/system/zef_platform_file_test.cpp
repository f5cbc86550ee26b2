/*
 * Tests the file unit on real files in a temporary folder: records opened on one file, edits
 * inside a file, whole-file copies, moves and saves, text files and mapped views. Calls on a
 * record leave error, tag and moved count in the rFile; calls that take a cFileName without a
 * record leave the error in that name. Contents are then read back apart from the record. The
 * program also defines its own pwrite, which a PwriteFault arms through three shared atomics, so
 * that one chosen write fails and the undo of an edit can be seen.
 */
#include "framework/system/zef_platform_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/system/zef_platform_file_name.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

// ---- a fault in one positioned write ----
//
// The file unit moves contents with pwrite; this program's own pwrite stands in front of
// the C library's, so a test can make one chosen call fail as a failing disk would.

namespace {

// Calls since the last PwriteFault was built; it goes on counting while no fault is armed, so its
// value has no meaning by itself.
std::atomic<int> gPwriteCalls{0};
std::atomic<int> gPwriteFailAt{-1};        // the call (counted from 0) that fails; -1 none
std::atomic<bool> gPwriteFailOnward{false};  // every call from there on fails too

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  // fetch_add returns the value before the addition, so the first call after arming is number 0.
  const int call = gPwriteCalls.fetch_add(1);
  const int fail_at = gPwriteFailAt.load();
  // With fail_at 2, call 2 alone fails, or 2 and all later ones when onward is set; -1 lets every
  // call through.
  if (fail_at >= 0 && (call == fail_at || (gPwriteFailOnward && call > fail_at))) {
    errno = EIO;
    return -1;
  }
  // Goes to the kernel directly, because calling pwrite here would call this function again
  // without end.
  return syscall(SYS_pwrite64, fd, buffer, size, offset);
}

namespace {

using zef_test::read_file;
using zef_test::write_file;

// Arms the fault for one scope. It works through globals, so two of these cannot be alive at the
// same time with different settings.
class PwriteFault {
public:
  PwriteFault(int fail_at, bool onward) {
    gPwriteCalls = 0;
    gPwriteFailOnward = onward;
    // Stored last: this value switches the fault on, and the count and the onward flag have to be
    // in place by then.
    gPwriteFailAt = fail_at;
  }
  // Resetting this one is enough, as the onward flag is read only when fail_at is 0 or more.
  ~PwriteFault() { gPwriteFailAt = -1; }
};

class FileTest : public ::testing::Test {
protected:
  zef_test::TempDir dir;
  std::string path = dir / "data.bin";

  // A record open for reading and writing on a file holding bytes.
  void OpenWith(rFile& f, const std::string& bytes) {
    write_file(path, bytes);
    ASSERT_TRUE(file_open(f, path, cnFileModeReadWrite)) << f.last_tag;
  }
};

std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  // Values run from 1 to 251 and are never zero, so an inserted zero gap stands out. The sequence
  // repeats after 251 bytes, which does not divide block sizes that are powers of two, so a block
  // put at the wrong place shows: byte 0 is 1, byte 1 is 32, byte 9 is 29.
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 % 251 + 1);
  return bytes;
}

// ---- opening and creating ----

TEST_F(FileTest, OpenFindsExistingFilesOnly) {
  rFile f;
  EXPECT_FALSE(file_open(f, path, cnFileModeRead));
  EXPECT_EQ(f.last_error, errEInOutError);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(file_open(f, "  ", cnFileModeRead));
  EXPECT_EQ(f.last_error, errPreCondition);
  EXPECT_EQ(f.last_tag, "{fn=\"\"}");

  write_file(path, "abc");
  ASSERT_TRUE(file_open(f, path, cnFileModeRead));
  // A record that is already open must refuse, or its first handle would be lost.
  EXPECT_FALSE(file_open(f, path, cnFileModeRead));
  EXPECT_EQ(f.last_error, errAccessDenied);
  EXPECT_TRUE(file_close(f));
  EXPECT_FALSE(file_close(f));
  EXPECT_EQ(f.last_tag, "{Close(f.handle)}");
}

TEST_F(FileTest, ByNameOpenAndCreateRecordAMissingOrEmptyName) {
  const cFileName empty("");
  const cFileName named(path);
  struct Row {
    const char* call;
    std::function<bool(rFile&, const cFileName*)> run;
  } rows[] = {
      {"file_open_fn", [](rFile& f, const cFileName* n) { return file_open_fn(f, n, cnFileModeReadWrite); }},
      {"file_create_fn", [](rFile& f, const cFileName* n) { return file_create_fn(f, n, cnFileOverwrite); }},
  };
  write_file(path, "abc");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    rFile f;
    EXPECT_FALSE(row.run(f, nullptr));
    EXPECT_EQ(f.last_error, errPreCondition);
    EXPECT_EQ(f.last_tag, "{fn=NIL}");
    EXPECT_FALSE(row.run(f, &empty));
    EXPECT_EQ(f.last_error, errPreCondition);
    EXPECT_EQ(f.last_tag, "{fn.FullName=\"\"}");
    EXPECT_FALSE(f.IsOpen());
    // The same record is used after two refusals, and success has to set the error back to
    // errNone.
    ASSERT_TRUE(row.run(f, &named)) << f.last_tag;
    EXPECT_EQ(f.last_error, errNone);
    EXPECT_TRUE(file_close(f));
  }
}

TEST_F(FileTest, OnlyRegularFilesAreOpened) {
  // A pipe would make a plain open wait for a writer; a folder is no file.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  for (const char* name : {"pipe", "folder"}) {
    rFile f;
    EXPECT_FALSE(file_open(f, dir / name, cnFileModeReadWrite)) << name;
    EXPECT_EQ(f.last_error, errEInOutError) << name;
    EXPECT_FALSE(file_create(f, dir / name, cnFileOverwrite)) << name;
    EXPECT_FALSE(f.IsOpen());
  }
  rFile f;
  // As a C string this name would end at the zero byte and mean path, which does not exist here
  // and would give errEInOutError; errPreCondition shows that the name is refused before the
  // system sees it.
  EXPECT_FALSE(file_open(f, std::string(path + std::string(1, '\0') + "x"), cnFileModeRead));
  EXPECT_EQ(f.last_error, errPreCondition);
}

TEST_F(FileTest, AccessFollowsTheMode) {
  write_file(path, "abcdef");
  struct Row {
    int32_t mode;
    bool reads, writes;
  } rows[] = {{cnFileModeRead, true, false}, {cnFileModeWrite, false, true}, {cnFileModeReadWrite, true, true},
              {7, true, true}};
  for (const Row& row : rows) {
    rFile f;
    ASSERT_TRUE(file_open(f, path, row.mode));
    char c = 'a';
    EXPECT_EQ(file_read(f, &c, 1), row.reads) << row.mode;
    EXPECT_EQ(file_write(f, &c, 1), row.writes) << row.mode;
    if (!row.writes) {
      EXPECT_EQ(f.last_error, errAccessDenied);
    }
    // Edits inside the file need both.
    EXPECT_EQ(file_insert(f, 0, 1), row.reads && row.writes) << row.mode;
    file_close(f);
    write_file(path, "abcdef");
  }
}

TEST_F(FileTest, CreateWithoutOverwriteNeverReplacesAnEntry) {
  const std::string outside = dir / "outside.txt";
  write_file(outside, "keep");
  std::filesystem::create_symlink(outside, dir / "link");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  write_file(path, "existing");
  struct Row {
    std::string name;
  } rows[] = {{path}, {dir / "link"}, {dir / "dangling"}};
  for (const Row& row : rows) {
    rFile f;
    // With flags 0 the entry itself decides, not what it leads to, so the dangling link is refused
    // as well.
    EXPECT_FALSE(file_create(f, row.name, 0)) << row.name;
    EXPECT_EQ(f.last_error, errInvariant) << row.name;
    EXPECT_EQ(f.last_tag, "{file_exists(fn )}") << row.name;
  }
  EXPECT_EQ(read_file(path), "existing");
  EXPECT_EQ(read_file(outside), "keep");
  // The dangling link still leads nowhere: nothing was created through it.
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

  rFile f;
  ASSERT_TRUE(file_create(f, dir / "new.txt", 0));
  EXPECT_TRUE(file_write(f, "n", 1));
  EXPECT_TRUE(file_close(f));
  ASSERT_TRUE(file_create(f, path, cnFileOverwrite));
  EXPECT_EQ(file_size(f), 0);
  file_close(f);
  EXPECT_EQ(read_file(path), "");
}

// ---- transfers and positions ----

TEST_F(FileTest, TransfersMoveExactlyOrSayHowMuch) {
  rFile f;
  OpenWith(f, "abcdef");
  char buffer[10] = {};
  EXPECT_TRUE(file_read(f, buffer, 4));
  EXPECT_EQ(f.moved, 4);
  // Four of six bytes are gone, so this read gets 2, fails, and still reports them in moved.
  EXPECT_FALSE(file_read(f, buffer, 4));
  EXPECT_EQ(f.last_error, errDiskRead);
  EXPECT_EQ(f.last_tag, "{BlockRead}");
  EXPECT_EQ(f.moved, 2);
  EXPECT_TRUE(file_eof(f));
  EXPECT_FALSE(file_read(f, nullptr, 0));
  EXPECT_EQ(f.last_tag, "{bf=NIL}");
  // Writing nothing from a null buffer is allowed, while a read refuses null even for size 0.
  EXPECT_TRUE(file_write(f, nullptr, 0));
  EXPECT_FALSE(file_write(f, nullptr, 1));
  EXPECT_EQ(f.last_tag, "{bf=NIL & sz > 0}");
  file_close(f);
}

TEST_F(FileTest, SeekStaysInsideTheFile) {
  rFile f;
  OpenWith(f, "0123456789");
  struct Row {
    int64_t offset;
    bool ok;
    int64_t position;
  } rows[] = {{0, true, 0}, {10, true, 10}, {cnFileOffsEOF, true, 10}, {11, false, 3}, {-2, false, 3},
              // Only -1 means the end: an offset whose low 32 bits are all ones is just too far.
              {0x1FFFFFFFFll, false, 3}};
  for (const Row& row : rows) {
    // Starting from 3 shows that a refused seek leaves the position where it was.
    ASSERT_TRUE(file_seek(f, 3));
    EXPECT_EQ(file_seek(f, row.offset), row.ok) << row.offset;
    EXPECT_EQ(f.last_tag, row.ok ? "" : "{(offs<0) or (offs>fsz)}") << row.offset;
    EXPECT_EQ(file_offs(f), row.position) << row.offset;
  }
  file_close(f);
  EXPECT_EQ(file_size(f), -1);
  EXPECT_EQ(f.last_error, errAccessDenied);
}

TEST_F(FileTest, PositionsKeepAll64Bits) {
  constexpr int64_t cnGiB = int64_t(1) << 30;
  std::error_code error;
  write_file(path, "");
  std::filesystem::resize_file(path, 5 * cnGiB, error);  // sparse: no disk space taken
  if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
  rFile f;
  ASSERT_TRUE(file_open(f, path, cnFileModeReadWrite));
  EXPECT_EQ(file_size(f), 5 * cnGiB);
  // An offset whose low 32 bits are all ones is a position like any other.
  ASSERT_TRUE(file_seek(f, 0xFFFFFFFFll));
  // This is 4 GiB less one; cut to 32 signed bits it would read as -1, the mark for the end.
  EXPECT_EQ(file_offs(f), 0xFFFFFFFFll);
  EXPECT_FALSE(file_eof(f));
  EXPECT_TRUE(file_write(f, "x", 1));
  // Takes 4 GiB off the end of 5 GiB. The amount is exactly 2 to the power of 32, which 32 bits
  // would turn into 0, and the position moves to the new end.
  EXPECT_TRUE(file_crop(f, 4 * cnGiB));
  EXPECT_EQ(file_size(f), cnGiB);
  EXPECT_EQ(file_offs(f), cnGiB);
  EXPECT_TRUE(file_delete(f, cnGiB - 10, 10));
  EXPECT_EQ(file_size(f), cnGiB - 10);
  file_close(f);
}

// ---- edits inside a file ----

TEST_F(FileTest, InsertOpensAZeroGap) {
  struct Row {
    std::string before;
    // The offset where the gap opens, and its length; cnFileOffsEOF stands for the end. In "abcd"
    // with 3 bytes at 10, six zeros fill up to the offset and three follow, so nine zeros in all.
    int64_t offset, size;
    // The 200,000 byte row moves a tail of 199,995 bytes up by 70,000, onto itself, so the order
    // of the blocks matters; in the last row the tail is one byte and shorter than the gap.
    std::string after;
    int64_t position;
  } rows[] = {
      {"abcdef", 2, 3, std::string("ab\0\0\0cdef", 9), 2},
      {"abcdef", 0, 2, std::string("\0\0abcdef", 8), 0},
      {"abcdef", 6, 2, std::string("abcdef\0\0", 8), 6},
      {"abcd", cnFileOffsEOF, 3, std::string("abcd\0\0\0", 7), 4},
      {"abcd", cnFileOffsEOF, 0, "abcd", 4},
      {"abcd", 2, 0, "abcd", 2},
      {"", 0, 5, std::string(5, '\0'), 0},
      // Beyond the end the file first grows with zeros up to the offset; the position is
      // the old end.
      {"abcd", 10, 3, "abcd" + std::string(9, '\0'), 4},
      {pattern(200000), 5, 70000, pattern(5) + std::string(70000, '\0') + pattern(200000).substr(5), 5},
      {pattern(70000), 69999, 10, pattern(69999) + std::string(10, '\0') + pattern(70000).substr(69999), 69999},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.size << " at " << row.offset << " of " << row.before.size());
    rFile f;
    OpenWith(f, row.before);
    ASSERT_TRUE(file_insert(f, row.offset, row.size)) << f.last_tag;
    EXPECT_EQ(file_offs(f), row.position);
    file_close(f);
    EXPECT_TRUE(read_file(path) == row.after);
  }
}

TEST_F(FileTest, AFailedInsertIsUndone) {
  // "abcdef" with 3 bytes at 2: one write grows the file, one moves the tail up, one fills
  // the gap. Whichever fails, the file ends as it was and the tag says so.
  struct Row {
    int fail_at;
    bool onward;
    const char* tag;
    // When even the way back fails, the file stays as the steps left it: grown to 9 bytes, with
    // "cdef" moved to offset 5 and the gap still holding the old "cde", so "abcde" and "cdef"
    // follow each other.
    std::string after;
  } rows[] = {
      {0, false, "{BlockWrite@eof}", "abcdef"},
      {1, false, "{UnexpectedError}", "abcdef"},
      // A failed zero-fill would leave old bytes in the gap: it is reported, not ignored.
      {2, false, "{UnexpectedError}", "abcdef"},
      // When moving back fails as well, the file cannot be mended and says so.
      {2, true, "{UnrecoverableError}", "abcdecdef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "write " << row.fail_at << (row.onward ? " onward" : ""));
    rFile f;
    OpenWith(f, "abcdef");
    {
      // Armed after OpenWith and for one file_insert only, so call 0 is the first write of the
      // insert.
      PwriteFault fault(row.fail_at, row.onward);
      EXPECT_FALSE(file_insert(f, 2, 3));
    }
    EXPECT_EQ(f.last_error, errInvariant);
    EXPECT_EQ(f.last_tag, row.tag);
    file_close(f);
    // For the row that cannot be mended just the start is compared; the others must match in full
    // length too, so the growth has to be cut off again.
    EXPECT_EQ(read_file(path).substr(0, row.after.size()), row.after);
    if (!row.onward) {
      EXPECT_EQ(read_file(path), "abcdef");
    }
  }
}

TEST_F(FileTest, AFailedShiftOfManyBlocksIsUndone) {
  // One write grows the file, five move the tail up, one fills the gap.
  const std::string before = pattern(300000);
  // The first, third and last of the five moves, then the zero fill. The shift of 1,000 bytes is
  // shorter than a block, so moved blocks overlap their old place and the undo has to bring back
  // those already moved.
  for (int fail_at : {1, 3, 5, 6}) {
    SCOPED_TRACE(fail_at);
    rFile f;
    OpenWith(f, before);
    {
      PwriteFault fault(fail_at, false);
      EXPECT_FALSE(file_insert(f, 1000, 1000));
    }
    EXPECT_EQ(f.last_tag, "{UnexpectedError}");
    file_close(f);
    EXPECT_TRUE(read_file(path) == before);
  }
}

TEST_F(FileTest, DeleteAndCropRemoveBytes) {
  struct Row {
    const char* operation;
    std::string before;
    // For a crop, size counts the bytes taken off the end: 2 from "abcdef" leaves "abcd" with the
    // position at 4.
    int64_t offset, size;  // offset -1: crop
    std::string after;
    int64_t position;
  } rows[] = {
      {"delete inside", "abcdef", 1, 2, "adef", 1},
      {"delete the last bytes", "0123456789", 5, 5, "01234", 5},
      {"delete all", "abc", 0, 3, "", 0},
      {"delete nothing", "abc", 1, 0, "abc", 1},
      {"delete many blocks", pattern(200000), 10, 100000, pattern(10) + pattern(200000).substr(100010), 10},
      {"crop", "abcdef", -1, 2, "abcd", 4},
      {"crop all", "abcdef", -1, 6, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    rFile f;
    OpenWith(f, row.before);
    ASSERT_TRUE(row.offset < 0 ? file_crop(f, row.size) : file_delete(f, row.offset, row.size)) << f.last_tag;
    EXPECT_EQ(file_offs(f), row.position);
    // The record keeps working on the same open file after the cut.
    EXPECT_TRUE(file_seek(f, cnFileOffsEOF));
    EXPECT_TRUE(file_write(f, "!", 1));
    file_close(f);
    EXPECT_TRUE(read_file(path) == row.after + "!");
  }
}

TEST_F(FileTest, EditsOutsideTheFileAreRefused) {
  rFile f;
  OpenWith(f, "abc");
  // 2 + 2 passes the size 3, and nothing is deleted, not even the one byte that does exist.
  EXPECT_FALSE(file_delete(f, 2, 2));
  EXPECT_EQ(f.last_error, errInvariant);
  EXPECT_EQ(f.last_tag, "{offs+sz>fsz}");
  EXPECT_FALSE(file_crop(f, 4));
  EXPECT_EQ(f.last_tag, "{sz>fsz}");
  // A negative offset other than the end mark is a wrong argument, hence errPreCondition and not
  // errInvariant.
  EXPECT_FALSE(file_insert(f, -5, 1));
  EXPECT_EQ(f.last_error, errPreCondition);
  file_close(f);
  EXPECT_EQ(read_file(path), "abc");
}

// ---- whole files ----

TEST_F(FileTest, SizeAndExistenceByName) {
  write_file(path, "12345");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "folder", dir / "folder_link");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  write_file(dir / "Upper.TXT", "");
  struct Row {
    std::string name;
    // -1 means no size can be given; the folder with a final slash answers 0, the folder without
    // it -1.
    int64_t size;
    // Existence means a file under the name or pattern, not a folder or a link to one. A dangling
    // link counts as existing although it has no size. Patterns ignore case, as "*.txt" finds
    // Upper.TXT, and "fold*" matches only folder and folder_link and so finds nothing.
    bool exists;
  } rows[] = {
      {path, 5, true},
      {dir / "folder", -1, false},
      {dir / "folder/", 0, false},
      {dir / "data.bin/", -1, false},
      {dir / "missing", -1, false},
      {dir / "folder_link", -1, false},
      {dir / "dangling", -1, true},
      {dir / "*.txt", -1, true},
      {dir / "d?ta.*", -1, true},
      {dir / "fold*", -1, false},
      {dir / "*.png", -1, false},
      {"", -1, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(file_size_by_name(row.name), row.size) << row.name;
    EXPECT_EQ(file_exists(row.name), row.exists) << row.name;
  }
  cFileName blank("   ");
  EXPECT_FALSE(file_exists_fn(&blank));
  EXPECT_EQ(blank.LastError(), errPreCondition);
}

TEST_F(FileTest, CopyRefusesAFileOntoItself) {
  write_file(path, "content");
  std::filesystem::create_symlink(path, dir / "link");
  std::filesystem::create_hard_link(path, dir / "hard");
  // The same text, a symbolic link, a hard link and another spelling of the path all lead to one
  // file. Comparing texts would miss the last three, and a copy that emptied its target first
  // would destroy the source.
  for (const std::string& target : {path, dir / "link", dir / "hard", dir.path().string() + "/./data.bin"}) {
    EXPECT_FALSE(file_copy(path, target, cnFileOverwrite)) << target;
    EXPECT_FALSE(file_copy(target, path, cnFileOverwrite)) << target;
    const cFileName from(path);
    cFileName to(target);
    EXPECT_FALSE(file_copy_fn(&from, &to, cnFileOverwrite)) << target;
    EXPECT_EQ(to.LastError(), errPreCondition) << target;
    EXPECT_EQ(to.LastErrorTag(), "{src=dst}") << target;
    EXPECT_EQ(read_file(path), "content");
  }
}

TEST_F(FileTest, CopyMakesOrReplacesTheTarget) {
  write_file(path, "content");
  const std::string target = dir / "copy.bin";
  EXPECT_TRUE(file_copy(path, target, 0));
  EXPECT_EQ(read_file(target), "content");
  write_file(target, "older");
  EXPECT_FALSE(file_copy(path, target, 0));
  EXPECT_EQ(read_file(target), "older");
  cFileName from(path), to(target);
  EXPECT_FALSE(file_copy_fn(&from, &to, 0));
  EXPECT_EQ(to.LastError(), errInvariant);
  EXPECT_EQ(to.LastErrorTag(), "{file_exists}");

  // A private file stays private when replaced.
  chmod(target.c_str(), 0600);
  EXPECT_TRUE(file_copy_fn(&from, &to, cnFileOverwrite));
  EXPECT_EQ(to.LastError(), errNone);
  EXPECT_EQ(read_file(target), "content");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An empty file copies to an empty file; a missing source copies nothing.
  write_file(path, "");
  EXPECT_TRUE(file_copy(path, target, cnFileOverwrite));
  EXPECT_EQ(read_file(target), "");
  EXPECT_FALSE(file_copy(dir / "missing", dir / "other", 0));
  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
  EXPECT_EQ(zef_test::entries(dir.path()), (std::vector<std::string>{"copy.bin", "data.bin"}));
}

TEST_F(FileTest, CopyOverALinkReplacesWhatItLeadsTo) {
  write_file(path, "new");
  const std::string real = dir / "real.txt";
  write_file(real, "old");
  std::filesystem::create_symlink(real, dir / "link");
  EXPECT_TRUE(file_copy(path, dir / "link", cnFileOverwrite));
  // The link survives: the target is resolved before it is replaced, so only real.txt gets new
  // content.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(read_file(real), "new");
}

TEST_F(FileTest, AFailedCopyKeepsThePreviousTarget) {
  write_file(path, pattern(300000));
  const std::string target = dir / "copy.bin";
  write_file(target, "previous");
  {
    // The source is 300,000 bytes, so both copies fail part way; one has an older target to keep,
    // the other must leave no fresh.bin.
    zef_test::FileSizeLimit limit(100000);
    EXPECT_FALSE(file_copy(path, target, cnFileOverwrite));
    EXPECT_FALSE(file_copy(path, dir / "fresh.bin", 0));
  }
  EXPECT_EQ(read_file(target), "previous");
  EXPECT_EQ(zef_test::entries(dir.path()), (std::vector<std::string>{"copy.bin", "data.bin"}));
}

TEST_F(FileTest, MoveRenamesWithOrWithoutReplacing) {
  write_file(path, "moved");
  const std::string target = dir / "target.bin";
  write_file(target, "there");
  EXPECT_FALSE(file_move(path, target, 0));
  EXPECT_EQ(read_file(target), "there");
  EXPECT_TRUE(file_move(path, target, cnFileOverwrite));
  EXPECT_EQ(read_file(target), "moved");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(file_move(target, path, 0));
  EXPECT_EQ(read_file(path), "moved");

  // Two names of one file: a rename would do nothing and report success.
  std::filesystem::create_hard_link(path, dir / "hard");
  EXPECT_FALSE(file_move(path, dir / "hard", cnFileOverwrite));
  EXPECT_TRUE(std::filesystem::exists(path));
  // A link onto the file it leads to would leave a link to itself.
  std::filesystem::create_symlink(path, dir / "link");
  EXPECT_FALSE(file_move(dir / "link", path, cnFileOverwrite));
  EXPECT_EQ(read_file(path), "moved");
}

TEST_F(FileTest, RemoveTakesTheEntryItself) {
  write_file(path, "keep");
  std::filesystem::create_symlink(path, dir / "link");
  EXPECT_TRUE(file_remove(dir / "link"));
  EXPECT_EQ(read_file(path), "keep");
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(file_remove(dir / "folder"));
  cFileName name(dir / "missing");
  EXPECT_FALSE(file_remove_fn(&name));
  EXPECT_EQ(name.LastError(), errEInOutError);
  cFileName existing(path);
  EXPECT_TRUE(file_remove_fn(&existing));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileTest, WholeFilesAreReadAndSaved) {
  EXPECT_TRUE(file_write_whole(path, "first"));
  EXPECT_TRUE(file_write_whole(path, "second"));
  std::string bytes;
  EXPECT_TRUE(file_read_whole(path, bytes, 100));
  EXPECT_EQ(bytes, "second");
  // "second" has 6 bytes and the limit is 5: the read is refused as a whole, not cut, and bytes
  // keeps the earlier content.
  EXPECT_FALSE(file_read_whole(path, bytes, 5));
  EXPECT_FALSE(file_read_whole(dir / "missing", bytes, 100));
  EXPECT_EQ(bytes, "second");
  EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"data.bin"});
}

TEST_F(FileTest, TemporarySaveTouchesTheTargetOnlyOnCommit) {
  write_file(path, "old");
  chmod(path.c_str(), 0640);
  rFile f;
  ASSERT_TRUE(file_create_temporary(f, path));
  EXPECT_TRUE(file_write(f, "new", 3));
  EXPECT_EQ(read_file(path), "old");
  ASSERT_TRUE(file_commit_temporary(f));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(read_file(path), "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The saved file is a new one, so the old mode 0640 has to be carried over to it.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(file_commit_temporary(f));

  ASSERT_TRUE(file_create_temporary(f, path));
  EXPECT_TRUE(file_write(f, "abandoned", 9));
  EXPECT_TRUE(file_close(f));
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"data.bin"});

  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(file_create_temporary(f, dir / "folder"));
  EXPECT_FALSE(file_create_temporary(f, dir / "no/such/folder.txt"));
}

TEST_F(FileTest, TemporarySaveOptionsSetTheModeAndReplaceALinkItself) {
  const std::string real = dir / "real.txt";
  write_file(real, "target");
  chmod(real.c_str(), 0644);
  std::filesystem::create_symlink(real, path);
  // With follow_link false the link at path is replaced by a plain file, and real.txt keeps its
  // content and stays out of the save.
  ASSERT_TRUE(file_write_whole(path, "mine", {.mode = 0600, .follow_link = false}));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(read_file(path), "mine");
  EXPECT_EQ(read_file(real), "target");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The exact mode holds over the mode of the file replaced, and for a new file.
  chmod(path.c_str(), 0666);
  ASSERT_TRUE(file_write_whole(path, "again", {.mode = 0600}));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(file_write_whole(dir / "new.txt", "n", {.mode = 0640}));
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileTest, ASuccessAfterAFailureLeavesNoTag) {
  rFile f;
  EXPECT_FALSE(file_commit_temporary(f));
  EXPECT_EQ(f.last_tag, "{not temporary}");
  ASSERT_TRUE(file_create_temporary(f, path));
  EXPECT_EQ(f.last_error, errNone);
  EXPECT_EQ(f.last_tag, "");
  // The temporary file is empty, so offset 5 lies outside; this leaves an error that the commit
  // has to clear.
  EXPECT_FALSE(file_seek(f, 5));
  ASSERT_TRUE(file_commit_temporary(f));
  EXPECT_EQ(f.last_error, errNone);
  EXPECT_EQ(f.last_tag, "");
}

// ---- text files ----

TEST_F(FileTest, TextFilesWriteWholeLines) {
  rTextFile t;
  textfile_init(t);
  EXPECT_EQ(t.line_break, "\r\n");
  ASSERT_TRUE(textfile_create(t, path, 0));
  EXPECT_TRUE(textfile_write_line(t, "ab", 2));
  // A null text of length 0 writes an empty line, just the line break, which gives the second
  // "\r\n" in the file.
  EXPECT_TRUE(textfile_write_line(t, nullptr, 0));
  EXPECT_FALSE(textfile_write_line(t, nullptr, 1));
  EXPECT_EQ(t.last_error, errPreCondition);
  EXPECT_TRUE(textfile_close(t));
  EXPECT_FALSE(textfile_write_line(t, "x", 1));
  EXPECT_EQ(t.last_error, errPreCondition);
  EXPECT_EQ(read_file(path), "ab\r\n\r\n");

  textfile_init(t);
  // Flags 0 refuse the existing file, so what was written stays and textfile_append can add to it.
  EXPECT_FALSE(textfile_create(t, path, 0));
  EXPECT_EQ(t.last_error, errZEFCall);
  ASSERT_TRUE(textfile_append(t, path));
  EXPECT_TRUE(textfile_write_line(t, "c", 1));
  EXPECT_TRUE(textfile_close(t));
  EXPECT_EQ(read_file(path), "ab\r\n\r\nc\r\n");
  EXPECT_FALSE(textfile_close(t));
  EXPECT_EQ(t.last_error, errAccessDenied);
  EXPECT_FALSE(textfile_append(t, dir / "missing"));
}

// ---- the lock ----

TEST_F(FileTest, ThreadsOpenByNameAtOnceEachWithItsOwnAccess) {
  write_file(path, "shared");
  std::atomic<int> wrong{0};
  const auto opener = [&](int32_t mode) {
    for (int i = 0; i < 500; ++i) {
      rFile f;
      if (!file_open(f, path, mode)) {
        ++wrong;
        continue;
      }
      char c = 'x';
      // The access is the one this thread asked for, never the other thread's.
      if (file_read(f, &c, 0) != (mode == cnFileModeRead)) ++wrong;
      // Size 0 tests the access without changing the file: the right is checked even when no byte
      // moves, and the two threads leave "shared" as it was.
      if (file_write(f, &c, 0) != (mode == cnFileModeWrite)) ++wrong;
      if (!file_close(f)) ++wrong;
    }
  };
  std::thread reader(opener, cnFileModeRead);
  std::thread writer(opener, cnFileModeWrite);
  // Both threads use wrong and path by reference, so they must end before the count is read and
  // the test returns.
  reader.join();
  writer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(read_file(path), "shared");
}

// ---- read-only views ----

TEST_F(FileTest, AViewMapsExactlyARangeInsideTheFile) {
  const std::string bytes = pattern(3 * 4096 + 100);
  write_file(path, bytes);
  struct Row {
    const char* what;
    // The range from 4095 with 4,099 bytes ends before 8194 and touches three pages of 4096 bytes.
    // Mappings start at a page edge, so the view has to map from 0 and skip 4,095 bytes. The last
    // row adds 5 to the largest 64-bit value, so a plain sum would overflow and could seem to fit.
    int64_t offset, size;
    bool mapped;
  } rows[] = {
      {"the whole file", 0, int64_t(bytes.size()), true},
      {"a range off the pages' edges", 4095, 4099, true},
      {"the last byte", int64_t(bytes.size()) - 1, 1, true},
      {"one byte past the end", int64_t(bytes.size()) - 1, 2, false},
      {"an offset past the end", int64_t(bytes.size()) + 1, 1, false},
      {"an empty range", 10, 0, false},
      {"a negative offset", -1, 5, false},
      {"a size that wraps", 5, std::numeric_limits<int64_t>::max(), false},
  };
  for (const Row& row : rows) {
    cFileView view;
    EXPECT_EQ(view.Open(path, row.offset, row.size), row.mapped) << row.what;
    EXPECT_EQ(view.IsOpened(), row.mapped) << row.what;
    if (row.mapped) EXPECT_EQ(view.Bytes(), bytes.substr(size_t(row.offset), size_t(row.size))) << row.what;
  }
  cFileView view;
  EXPECT_FALSE(view.Open(dir / "missing", 0, 1));
  EXPECT_FALSE(view.Open(dir.path().string(), 0, 1));
  ASSERT_TRUE(view.Open(path, 4096, 10));
  // The bytes outlive the file's name.
  ASSERT_TRUE(file_remove(path));
  EXPECT_EQ(view.Bytes(), bytes.substr(4096, 10));
  view.Close();
  // Close drops the mapping, so Bytes must answer empty and not keep pointing at unmapped memory.
  EXPECT_TRUE(view.Bytes().empty());
}

}  // namespace
