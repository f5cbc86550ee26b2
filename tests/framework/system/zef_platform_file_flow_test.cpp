/*
 * Runs cFileFlow against real files in a temporary folder and compares three things: what a call
 * returns, what the flow records about it, and which bytes end up on disk. The shared stream
 * contract is run over a flow opened by Rewrite and one opened by RewriteTemporary; the fixture
 * tests add naming, opening, edit positions, sizes past 32 bits and saving by commit. A flow takes
 * its name and mode while closed, is then opened by one of several calls, and ends by Close,
 * Commit or destruction. Messages are read before the next failing call replaces them.
 */
#include "framework/system/zef_platform_file_flow.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_name.h"
#include "support/zef_flow_contract.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"

namespace {

using zef_test::read_file;
using zef_test::write_file;

// ---- the stream contract over file flows ----

ZEF_FLOW_CONTRACT(FileFlow,
                  zef_test::rFlowMaker{"File",
                                       [](const std::string& path) -> std::unique_ptr<cFlow> {
                                         auto flow = std::make_unique<cFileFlow>(path, cnFileModeReadWrite);
                                         // EXPECT_TRUE and not ASSERT_TRUE, because the fatal form
                                         // returns without a value and cannot stand in a lambda
                                         // that returns a pointer. Rewrite makes the file when
                                         // there is none, so nothing has to be planted first.
                                         EXPECT_TRUE(flow->Rewrite());
                                         return flow;
                                       }},
                  // A save in progress is a file flow like any other until it is committed.
                  zef_test::rFlowMaker{"Temporary", [](const std::string& path) -> std::unique_ptr<cFlow> {
                                         auto flow = std::make_unique<cFileFlow>(path, cnFileModeReadWrite);
                                         EXPECT_TRUE(flow->RewriteTemporary());
                                         return flow;
                                       }});

using zef_test::last_message;

// Log() may be null; that counts as no records, so a test can compare the count without checking
// the pointer.
int32_t log_count(const cException& object) { return object.Log() ? object.Log()->Count() : 0; }

std::string content(cFlow& flow) { return zef_test::flow_content(flow); }

class FileFlowTest : public ::testing::Test {
protected:
  // Declared before path, whose initializer uses it: members are built in the order of
  // declaration. GoogleTest makes a new fixture object for each test, so no test sees files of
  // another.
  zef_test::TempDir dir;
  std::string path = dir / "data.bin";
};

// ---- kind and construction ----

TEST_F(FileFlowTest, KindAnswersItsOwnAndItsAncestors) {
  cFileFlow flow(path, cnFileModeRead);
  EXPECT_TRUE(flow.Identify(cFileFlow::TypeId()));
  EXPECT_TRUE(flow.Identify(cFlow::TypeId()));
  EXPECT_TRUE(flow.Identify(cException::TypeId()));
  EXPECT_FALSE(flow.Identify(cMemoryFlow::TypeId()));
  EXPECT_NE(cFileFlow::TypeId(), cFileName::TypeId());
}

TEST_F(FileFlowTest, StartsClosedWithNoLastIO) {
  cFileFlow flow(path, cnFileModeReadWrite);
  EXPECT_FALSE(flow.IsOpened());
  EXPECT_EQ(flow.LastIO(), 0);
  EXPECT_EQ(flow.FileName().FullName(), path);
  EXPECT_EQ(flow.Size(), -1);
  EXPECT_EQ(last_message(flow), "{not IsOpened}");
}

TEST_F(FileFlowTest, ModeDecidesWhatTheFlowAllows) {
  struct Row {
    int32_t mode;
    bool readable, writable;
  } rows[] = {{cnFileModeRead, true, false}, {cnFileModeWrite, false, true}, {cnFileModeReadWrite, true, true},
              {0, false, false}};
  for (const Row& row : rows) {
    cFileFlow flow(path, row.mode);
    EXPECT_EQ(flow.IsReadable(), row.readable) << row.mode;
    EXPECT_EQ(flow.IsWritable(), row.writable) << row.mode;
    // Scalable goes with writable alone: the write-only row expects true and the read-only row
    // false.
    EXPECT_EQ(flow.IsScalable(), row.writable) << row.mode;
  }
}

TEST_F(FileFlowTest, NamingIsRefusedWhileOpenOrEmpty) {
  write_file(path, "abc");
  cFileFlow flow(path, cnFileModeRead);
  EXPECT_FALSE(flow.AssignName("   ", cnFileModeRead));
  EXPECT_EQ(flow.LastErrorCode(), errPreCondition);
  EXPECT_FALSE(flow.AssignFileName(nullptr, cnFileModeRead));
  EXPECT_EQ(last_message(flow), "{fn = NIL}");
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(flow.AssignName(dir / "other", cnFileModeRead));
  EXPECT_EQ(last_message(flow), "{IsOpened}");
  // The name can change again only once the flow is closed; while it is open, FileName has to keep
  // naming the file behind it.
  ASSERT_TRUE(flow.Close());
  const cFileName other(dir / "other");
  EXPECT_TRUE(flow.AssignFileName(&other, cnFileModeWrite));
  EXPECT_EQ(flow.FileName().FullName(), dir / "other");
  EXPECT_EQ(flow.Mode(), cnFileModeWrite);
}

TEST_F(FileFlowTest, CloneIsRefusedAndLogged) {
  cFileFlow flow(path, cnFileModeReadWrite);
  EXPECT_EQ(flow.Clone(), nullptr);
  EXPECT_EQ(log_count(flow), 1);
  EXPECT_EQ(flow.LastErrorCode(), errInvariant);
  EXPECT_EQ(last_message(flow), "{cFileFlow.Clone}");
}

// ---- opening ----

TEST_F(FileFlowTest, OpenReachesAnExistingFileOnly) {
  cFileFlow missing(path, cnFileModeRead);
  EXPECT_FALSE(missing.Open());
  EXPECT_EQ(last_message(missing), "{file_open}");
  EXPECT_FALSE(missing.IsOpened());

  write_file(path, "abc");
  cFileFlow writer(path, cnFileModeWrite);
  // Open neither creates nor truncates: the three bytes stay, and one byte written at position 0
  // turns "abc" into "Xbc".
  ASSERT_TRUE(writer.Open());
  EXPECT_EQ(writer.Curr(), 0);
  EXPECT_TRUE(writer.Write("X", 1));
  char c;
  EXPECT_FALSE(writer.Read(&c, 1));
  EXPECT_EQ(last_message(writer), "{not IsReadable}");
  EXPECT_FALSE(writer.Open());
  EXPECT_EQ(last_message(writer), "{IsOpened}");
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(read_file(path), "Xbc");
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(last_message(writer), "{not IsOpened}");
}

TEST_F(FileFlowTest, RewriteTruncatesAndAppendStartsAtTheEnd) {
  write_file(path, "abcdef");
  {
    cFileFlow flow(path, cnFileModeWrite);
    ASSERT_TRUE(flow.Rewrite());
    EXPECT_EQ(flow.Size(), 0);
    EXPECT_TRUE(flow.Write("xy", 2));
  }
  EXPECT_EQ(read_file(path), "xy");

  cFileFlow appender(path, cnFileModeWrite);
  ASSERT_TRUE(appender.Append());
  // Append starts at the old size, 2 after "xy", so the next byte makes "xyz" and overwrites
  // nothing.
  EXPECT_EQ(appender.Curr(), 2);
  EXPECT_TRUE(appender.Write("z", 1));
  ASSERT_TRUE(appender.Close());
  EXPECT_EQ(read_file(path), "xyz");

  cFileFlow reader(path, cnFileModeRead);
  EXPECT_FALSE(reader.Append());
  EXPECT_EQ(last_message(reader), "{not IsWritable}");
  // Rewrite must check the mode before it truncates; the final read would find an empty file
  // otherwise.
  EXPECT_FALSE(reader.Rewrite());
  EXPECT_EQ(last_message(reader), "{not IsWritable}");
  EXPECT_EQ(read_file(path), "xyz");
}

// Each case plants an entry (or none) under the name, then creates it new.
TEST_F(FileFlowTest, CreateNewMakesOnlyAFileThatWasNotThere) {
  struct rCase {
    const char* planted;  // "", "file", "link", "dangling link", "folder"
    int32_t flags;
    bool created;
    uint32_t mode;  // of a created file; 0: the umask's, not checked
  };
  // A link takes the name even when it leads nowhere, and cnFileOverwrite changes nothing about
  // the refusal: CreateNew succeeds only in the two rows with no entry planted.
  const rCase cases[] = {
      {"", cnFilePrivate, true, 0600},
      {"", 0, true, 0},
      {"file", cnFilePrivate, false, 0},
      {"file", cnFilePrivate | cnFileOverwrite, false, 0},  // never truncates what is there
      {"link", cnFilePrivate, false, 0},
      {"dangling link", cnFilePrivate, false, 0},
      {"folder", cnFilePrivate, false, 0},
  };
  const std::string target = dir / "target.bin";
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::string(c.planted) + " flags " + std::to_string(c.flags));
    // Clears what the last case left, whatever its kind: remove_all takes files and folders, and
    // removes a link itself without following it.
    std::filesystem::remove_all(path);
    write_file(target, "kept");
    const std::string planted = c.planted;
    if (planted == "file") write_file(path, "kept");
    if (planted == "link") std::filesystem::create_symlink(target, path);
    // Nothing named nowhere exists, so a create that followed the link would succeed and make a
    // file there; the expected refusal shows that the link itself counts.
    if (planted == "dangling link") std::filesystem::create_symlink(dir / "nowhere", path);
    if (planted == "folder") std::filesystem::create_directory(path);

    cFileFlow flow(path, cnFileModeReadWrite);
    EXPECT_EQ(flow.CreateNew(c.flags), c.created);
    if (c.created) {
      if (c.mode) {
        EXPECT_EQ(zef_test::file_mode(path), c.mode);
      }
      EXPECT_TRUE(flow.Write("new", 3));
      EXPECT_TRUE(flow.Close());
      EXPECT_EQ(read_file(path), "new");
    } else {
      EXPECT_FALSE(flow.IsOpened());
      EXPECT_TRUE(zef_test::has_record(flow, errInvariant, "{file_exists(fn )}")) << zef_test::log_text(flow);
    }
    EXPECT_EQ(read_file(target), "kept");
    if (planted == "file") {
      EXPECT_EQ(read_file(path), "kept");
    }
  }

  // Anything but a taken name is another failure.
  cFileFlow elsewhere(dir / "missing/data.bin", cnFileModeReadWrite);
  EXPECT_FALSE(elsewhere.CreateNew(cnFilePrivate));
  // A missing folder gives errZEFCall and a taken name errInvariant, so a caller can tell the two
  // apart.
  EXPECT_TRUE(zef_test::has_record(elsewhere, errZEFCall, "{file_create}")) << zef_test::log_text(elsewhere);
  cFileFlow reader(dir / "other.bin", cnFileModeRead);
  EXPECT_FALSE(reader.CreateNew(0));
  EXPECT_EQ(last_message(reader), "{not IsWritable}");
}

TEST_F(FileFlowTest, ReadingFlowRefusesEdits) {
  write_file(path, "abcdef");
  cFileFlow flow(path, cnFileModeRead);
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(flow.Write("x", 1));
  EXPECT_FALSE(flow.Insert(0, 1));
  EXPECT_EQ(last_message(flow), "{not IsScalable}");
  EXPECT_FALSE(flow.Crop(1));
  EXPECT_FALSE(flow.SetSize(2));
  EXPECT_EQ(content(flow), "abcdef");
}

// ---- edits and their positions ----

TEST_F(FileFlowTest, EditsLeaveThePositionWhereTheFileKindSays) {
  struct Row {
    const char* name;
    std::string before;
    std::function<bool(cFlow&)> edit;
    std::string after;
    // Where Curr must stand after the edit. Insert(10, 3) on "abcd" leaves it at 10, the offset
    // asked for, while file_insert on a plain record with the same numbers leaves it at the old
    // end, 4.
    int64_t position;
    // Bytes inserted, added or removed by the edit itself. Insert(10, 3) adds six zeros to reach
    // offset 10 and three more, yet counts 3; SetSize from 6 to 2 counts 4.
    int32_t last_io;
  } rows[] = {
      {"insert at the end", "abcd", [](cFlow& f) { return f.Insert(-1, 3); }, std::string("abcd\0\0\0", 7), 4, 3},
      {"insert beyond the end", "abcd", [](cFlow& f) { return f.Insert(10, 3); },
       std::string("abcd") + std::string(9, '\0'), 10, 3},
      {"set size grows", "ab", [](cFlow& f) { return f.SetSize(12); }, std::string("ab") + std::string(10, '\0'), 0,
       10},
      {"set size cuts", "abcdef", [](cFlow& f) { return f.SetSize(2); }, "ab", 0, 4},
      {"crop", "abcdef", [](cFlow& f) { return f.Crop(2); }, "abcd", 4, 2},
      {"delete", "abcdef", [](cFlow& f) { return f.Delete(1, 2); }, "adef", 1, 2},
  };
  for (const Row& row : rows) {
    cFileFlow flow(path, cnFileModeReadWrite);
    ASSERT_TRUE(flow.Rewrite());
    // This leaves the position at the end of the text, so the 0 expected after SetSize is a real
    // move.
    ASSERT_TRUE(flow.Write(row.before.data(), int32_t(row.before.size())));
    ASSERT_TRUE(row.edit(flow)) << row.name << " " << last_message(flow);
    // Position and count are checked before content, which reads the flow and so may change both.
    EXPECT_EQ(flow.Curr(), row.position) << row.name;
    EXPECT_EQ(flow.LastIO(), row.last_io) << row.name;
    EXPECT_EQ(content(flow), row.after) << row.name;
  }
}

TEST_F(FileFlowTest, CopyOfNothingAndFailedCopiesReportWhatMoved) {
  cFileFlow flow(path, cnFileModeReadWrite);
  ASSERT_TRUE(flow.Rewrite());
  cMemoryFlow memory;
  ASSERT_TRUE(memory.Open());
  EXPECT_TRUE(flow.CopyFrom(&memory, 0));
  EXPECT_EQ(flow.LastIO(), 0);

  // A source that fails after 70,000 bytes: the first block reached this flow.
  zef_test::VectorFlow failing;
  failing.bytes.assign(200000, 'x');
  failing.fail_after = 70000;
  EXPECT_FALSE(flow.CopyFrom(&failing, 200000));
  EXPECT_EQ(last_message(flow), "{fl.Read}");
  // Only whole blocks that were read are written: the first block arrives, the read that hits the
  // 70,000 limit adds nothing, and LastIO and Size agree on one block.
  EXPECT_EQ(flow.LastIO(), cFileFlow::cnCopyBlock);
  EXPECT_EQ(flow.Size(), cFileFlow::cnCopyBlock);
}

TEST_F(FileFlowTest, SetSizeKeepsAll64BitsOfTheDifference) {
  constexpr int64_t cnGiB = int64_t(1) << 30;
  std::error_code error;
  write_file(path, "");
  std::filesystem::resize_file(path, 5 * cnGiB, error);  // sparse: no disk space taken
  if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
  cFileFlow flow(path, cnFileModeReadWrite);
  ASSERT_TRUE(flow.Open());
  EXPECT_EQ(flow.Size(), 5 * cnGiB);
  ASSERT_TRUE(flow.Seek(5 * cnGiB));
  EXPECT_TRUE(flow.Eof());
  // Cut by exactly 4 GiB: as a 32-bit value the difference would be 0.
  ASSERT_TRUE(flow.SetSize(cnGiB));
  EXPECT_EQ(flow.Size(), cnGiB);
  EXPECT_EQ(flow.Curr(), 0);
  // The count of a single operation is 32 bits wide: it says "at least this much".
  EXPECT_EQ(flow.LastIO(), std::numeric_limits<int32_t>::max());
}

// ---- saving through a temporary file ----

TEST_F(FileFlowTest, CommitReplacesTheFileInOneStep) {
  write_file(path, "old content");
  cFileFlow flow(path, cnFileModeWrite);
  ASSERT_TRUE(flow.RewriteTemporary());
  // The flow writes to a new empty file, so its size is 0 although the file under the name still
  // holds 11 bytes.
  EXPECT_EQ(flow.Size(), 0);
  ASSERT_TRUE(flow.Write("new", 3));
  // Until the commit the file is as it was.
  EXPECT_EQ(read_file(path), "old content");
  ASSERT_TRUE(flow.Commit());
  EXPECT_FALSE(flow.IsOpened());
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"data.bin"});
  // Commit closes the flow, so a second one finds nothing open.
  EXPECT_FALSE(flow.Commit());
  EXPECT_EQ(last_message(flow), "{not IsOpened}");
}

TEST_F(FileFlowTest, CloseOrDestructionWithoutCommitKeepsTheOldFile) {
  write_file(path, "old content");
  {
    cFileFlow flow(path, cnFileModeWrite);
    ASSERT_TRUE(flow.RewriteTemporary());
    ASSERT_TRUE(flow.Write("partial", 7));
    ASSERT_TRUE(flow.Close());
  }
  {
    // Here there is no Close: the destructor alone has to drop the temporary file.
    cFileFlow flow(path, cnFileModeWrite);
    ASSERT_TRUE(flow.RewriteTemporary());
    ASSERT_TRUE(flow.Write("partial", 7));
  }
  EXPECT_EQ(read_file(path), "old content");
  EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"data.bin"});

  // A flow opened in place has nothing to commit.
  cFileFlow flow(path, cnFileModeReadWrite);
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(flow.Commit());
  EXPECT_EQ(last_message(flow), "{not RewriteTemporary}");
}

TEST_F(FileFlowTest, AFailedSaveKeepsThePreviousFile) {
  write_file(path, "previous");
  const std::string big(300000, 'b');
  {
    // Declared before the flow, so the limit is lifted only after the flow has been destroyed, and
    // the block keeps it from the checks that follow.
    zef_test::FileSizeLimit limit(100000);
    cFileFlow flow(path, cnFileModeWrite);
    ASSERT_TRUE(flow.RewriteTemporary());
    EXPECT_EQ(flow.SystemError(), 0);
    EXPECT_FALSE(flow.Write(big.data(), int32_t(big.size())));
    EXPECT_EQ(last_message(flow), "{file_write}");
    // The write of 300,000 bytes gets 100,000 through before the limit stops it, and LastIO
    // reports that part.
    EXPECT_EQ(flow.LastIO(), 100000);
    // The system's reason stays for the message, also after a later call that went well.
    EXPECT_EQ(flow.SystemError(), EFBIG);
    EXPECT_GE(flow.Size(), 0);
    EXPECT_EQ(flow.SystemError(), EFBIG);
  }
  // A failure without a failed system call has no reason.
  cFileFlow unnamed("", cnFileModeWrite);
  EXPECT_FALSE(unnamed.RewriteTemporary());
  EXPECT_EQ(unnamed.SystemError(), 0);
  cFileFlow nowhere(dir / "missing/folder/file", cnFileModeWrite);
  // The parent folders are absent, so here a system call does fail and leaves ENOENT, unlike the
  // empty name above.
  EXPECT_FALSE(nowhere.RewriteTemporary());
  EXPECT_EQ(nowhere.SystemError(), ENOENT);
  EXPECT_EQ(read_file(path), "previous");
  EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"data.bin"});
}

}  // namespace
