#include "online/send/com_send_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using send_test::SendFolder;

// 45000.5 and 46000.25 as the file writes them.
constexpr const char* cnDate1 = "0000000010F9E540";
constexpr const char* cnDate2 = "000000000876E640";

std::string log_line(const std::string& date, const std::string& rest) {
  return "~{log <date=\"" + date + "\";" + rest + ">}\r\n";
}

class SendLogFile : public SendFolder {};

TEST_F(SendLogFile, EachSendAppendsOneLineWithoutHeader) {
  struct rCase {
    const char* what;
    uint8_t kind;
    const char* message;
    const char* name;
    bool success;
    const char* link;
    std::string line;
  };
  const rCase cases[] = {
      {"ftp done", SEND_FTP, "OK", "/home/ann/shots/a.png", true, "ftp://h/a.png",
       log_line(cnDate1, "kind=FTP;sfnm=\"a.png\";rmsg=\"OK\";link=\"ftp://h/a.png\";isok=yes")},
      {"mail failed, quotes doubled", SEND_EMAIL, "Server said \"no\"", "b.jpg", false, "",
       log_line(cnDate1, "kind=EMAIL;sfnm=\"b.jpg\";rmsg=\"Server said \"\"no\"\"\";link=\"\";isok=no")},
      {"hosting, empty failure text", SEND_TWITTER, "", "c \"1\".png", false, "",
       log_line(cnDate1, "kind=TWITTER;sfnm=\"c \"\"1\"\".png\";rmsg=\"\";link=\"\";isok=no")},
      {"a kind outside the table", 42, "OK", "d.png", true, "", log_line(cnDate1, "kind=NONE;sfnm=\"d.png\";rmsg=\"OK\";link=\"\";isok=yes")},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(LogName());
    SetClock(45000.5);
    send_log_append(c.kind, c.message, c.name, c.success, c.link);
    EXPECT_EQ(zef_test::read_file(LogName()), c.line);
    SetClock(46000.25);
    send_log_append(SEND_FTP, "OK", "e.png", true, "");
    EXPECT_EQ(zef_test::read_file(LogName()),
              c.line + log_line(cnDate2, "kind=FTP;sfnm=\"e.png\";rmsg=\"OK\";link=\"\";isok=yes"));
  }
}

TEST_F(SendLogFile, ALineBreakInAFailureTextKeepsTheEntryOnOneLine) {
  send_log_append(SEND_EMAIL, "421 closing\r\n\tbye", "m.png", false, "");
  const std::string file = zef_test::read_file(LogName());
  EXPECT_EQ(file.find("\r\n"), file.size() - 2);
  cSendLog log;
  ASSERT_TRUE(log.Load(LogName()));
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.Entries()[0].message, "421 closing\r\n\tbye");
}

TEST_F(SendLogFile, LinesReadBackAsWritten) {
  struct rCase {
    const char* what;
    std::string line;
    rSendLogEntry expected;
  };
  const rCase cases[] = {
      {"quotes single again",
       log_line(cnDate1, "kind=EMAIL;sfnm=\"b.jpg\";rmsg=\"Server said \"\"no\"\"\";link=\"\";isok=no"),
       {45000.5, SEND_EMAIL, "b.jpg", "Server said \"no\"", "", false, 1, false}},
      {"FACEBOOK", log_line(cnDate1, "kind=FACEBOOK;isok=YES"), {45000.5, SEND_FACEBOOK, "", "", "", true, 1, false}},
      {"FLICKR", log_line(cnDate1, "kind=FLICKR;isok=on"), {45000.5, SEND_FLICKR, "", "", "", true, 1, false}},
      {"EVERNOTE", log_line(cnDate1, "kind=EVERNOTE;isok=true"), {45000.5, SEND_EVERNOTE, "", "", "", true, 1, false}},
      {"PICASA", log_line(cnDate1, "kind=PICASA;isok=no"), {45000.5, SEND_PICASA, "", "", "", false, 1, false}},
      {"names are case-sensitive", log_line(cnDate1, "kind=ftp"), {45000.5, SEND_NONE, "", "", "", false, 1, false}},
      {"missing properties read zero or empty", "~{log <kind=TWITTER>}\r\n",
       {0, SEND_TWITTER, "", "", "", false, 1, false}},
      {"unknown properties are passed over, keys in any case",
       "~{log <zzz=\"q\";SFNM=\"x.png\";Link=\"https://x\";extra=12>}\r\n",
       {0, SEND_NONE, "x.png", "", "https://x", false, 1, false}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    zef_test::write_file(LogName(), c.line);
    cSendLog log;
    ASSERT_TRUE(log.Load(LogName()));
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Entries()[0], c.expected);
  }
}

TEST_F(SendLogFile, NewestFirstAndTheMiddleRemovedRewritesTheOthersInOrder) {
  const std::string lines[] = {log_line(cnDate1, "kind=FTP;sfnm=\"1.png\";rmsg=\"OK\";link=\"\";isok=yes"),
                               log_line(cnDate1, "kind=EMAIL;sfnm=\"2.png\";rmsg=\"OK\";link=\"\";isok=yes"),
                               log_line(cnDate2, "kind=TWITTER;sfnm=\"3.png\";rmsg=\"x\";link=\"\";isok=no")};
  zef_test::write_file(LogName(), lines[0] + lines[1] + lines[2]);
  cSendLog log;
  ASSERT_TRUE(log.Load(LogName()));
  ASSERT_EQ(log.Count(), 3);
  EXPECT_EQ(log.Entries()[0].file_name, "3.png");
  EXPECT_EQ(log.Entries()[1].file_name, "2.png");
  EXPECT_EQ(log.Entries()[2].file_name, "1.png");
  EXPECT_EQ(log.Entries()[0].sequence, 3);

  log.Entries().erase(log.Entries().begin() + 1);
  ASSERT_TRUE(send_log_save(log, LogName()));
  EXPECT_EQ(zef_test::read_file(LogName()), lines[0] + lines[2]);
  EXPECT_EQ(zef_test::entries(Data()), std::vector<std::string>{"send.log"});
}

TEST_F(SendLogFile, AFailedRewriteKeepsTheOldFileAndLeavesNoTemporaryOne) {
  const std::string old = log_line(cnDate1, "kind=FTP;sfnm=\"old.png\";rmsg=\"OK\";link=\"\";isok=yes");
  cSendLog log;
  for (int i = 0; i < 50; ++i) log.Entries().push_back({45000.5, SEND_EMAIL, "new.png", "OK", "", true, i + 1, false});

  struct rCase {
    const char* what;
    bool read_only;  // else the disk is full
  };
  std::vector<rCase> cases = {{"full", false}};
  // The owner of every file passes a folder's permissions by.
  if (geteuid() != 0) cases.push_back({"read-only", true});
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    zef_test::write_file(LogName(), old);
    bool saved = true;
    if (c.read_only) {
      ASSERT_EQ(chmod(Data().c_str(), 0500), 0);
      saved = send_log_save(log, LogName());
      chmod(Data().c_str(), 0700);
    } else {
      zef_test::FileSizeLimit limit(200);
      saved = send_log_save(log, LogName());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(zef_test::read_file(LogName()), old);
    EXPECT_EQ(zef_test::entries(Data()), std::vector<std::string>{"send.log"});
  }
}

TEST_F(SendLogFile, AnUnreadableFileAnswersFalseWithTheListUnchanged) {
  cSendLog log;
  zef_test::write_file(LogName(), log_line(cnDate1, "kind=FTP;sfnm=\"keep.png\""));
  ASSERT_TRUE(log.Load(LogName()));
  const std::vector<rSendLogEntry> before = log.Entries();

  struct rCase {
    const char* what;
    std::string bytes;  // empty: no file at all
  };
  const rCase cases[] = {
      {"no file", ""},
      {"unparsable", send_test::cnUnparsableLog},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(LogName());
    if (!c.bytes.empty()) zef_test::write_file(LogName(), c.bytes);
    EXPECT_FALSE(log.Load(LogName()));
    EXPECT_EQ(log.Entries(), before);
  }
}

TEST(SendLogKinds, NamesBothWays) {
  for (uint8_t kind = 0; kind < cnSendKindCount; ++kind) {
    SCOPED_TRACE(int(kind));
    EXPECT_EQ(send_kind_from_name(send_kind_to_name(kind)), kind);
    EXPECT_EQ(std::string(send_kind_icon(kind)).empty(), kind == SEND_NONE);
  }
  EXPECT_EQ(send_kind_to_name(8), "NONE");
  EXPECT_EQ(send_kind_from_name("Ftp"), SEND_NONE);
  EXPECT_EQ(send_kind_from_name("FTP "), SEND_NONE);
}

TEST(SendLogList, CheckedCount) {
  cSendLog log;
  for (bool checked : {true, false, true, false, false}) log.Entries().push_back({.checked = checked});
  EXPECT_EQ(send_log_checked_count(log), 2);
  EXPECT_EQ(send_log_checked_count(cSendLog()), 0);
}

}  // namespace
