#include "online/send/com_send_ftp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/dialogs/qln_message_box.h"
#include "online/send/com_ftp_list.h"
#include "online/send/com_send_frame.h"
#include "tests/online/send/com_send_test.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_ftp.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_servers.h"

namespace {

namespace fs = std::filesystem;

TEST(FtpListParse, ReadsUnixAndDosLinesAndPassesOverTheRest) {
  struct Case {
    const char* line;
    const char* name;  // null: no entry
    bool folder;
  };
  // The name begins one blank after the time or year and runs to the line's end, so further blanks
  // belong to it: "12:30  leading blank" yields " leading blank". A link loses its " -> " target.
  // The entries "." and "..", names with a slash and empty names are passed over, as are lines in
  // neither format.
  const Case cases[] = {
      {"-rw-r--r--   1 owner    group      1234 Jan  5 12:30 shot.png", "shot.png", false},
      {"-rw-r--r--   1 owner    group      1234 Jan  5  2023 two  blanks .png", "two  blanks .png", false},
      {"drwxr-xr-x   2 owner    group      4096 Dec 31 23:59 Sub Folder", "Sub Folder", true},
      {"lrwxrwxrwx   1 owner    group        10 Feb 29 01:02 latest.png -> shots/a.png", "latest.png", false},
      {"-rw-r--r--   1 owner      99 Mar  1 10:00 no-group.png", "no-group.png", false},
      {"-rw-r--r--   1 owner    group      1234 Jan  5 12:30  leading blank", " leading blank", false},
      {"total 12", nullptr, false},
      {"01-16-24  11:14AM       <DIR>          Old Shots", "Old Shots", true},
      {"01-16-2024  09:05PM            123456 dos file.png", "dos file.png", false},
      {"drwxr-xr-x   2 owner    group      4096 Dec 31 23:59 .", nullptr, false},
      {"drwxr-xr-x   2 owner    group      4096 Dec 31 23:59 ..", nullptr, false},
      {"-rw-r--r--   1 owner    group      1234 Jan  5 12:30 a/b", nullptr, false},
      {"-rw-r--r--   1 owner    group      1234 Jan  5 12:30 ", nullptr, false},
      {"-rw-r--r--   1 owner    group      1234 Jan  5 12:30", nullptr, false},
      {"-rw-r--r--", nullptr, false},
      {"226 Transfer complete.", nullptr, false},
      {"\x01\xff garbage -> here", nullptr, false},
      {"", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line must parse alike with either line ending and with none, as for a last line that is
    // cut off without one.
    for (const char* ending : {"\r\n", "\n", ""}) {
      const std::vector<rFtpListEntry> entries = ftp_list_parse(std::string(c.line) + ending);
      if (!c.name) {
        EXPECT_TRUE(entries.empty());
        continue;
      }
      // An assertion that stops the test, because the lines below index the first entry.
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].name, c.name);
      EXPECT_EQ(entries[0].folder, c.folder);
    }
  }
  // A listing of several lines keeps their order, and a carriage return alone ends no line.
  const auto entries = ftp_list_parse(
      "total 2\r\n-rw-r--r-- 1 o g 1 Jan 1 2020 a\r\n01-01-20  01:00AM  <DIR>  b\r\n-rw-r--r-- 1 o g 1 Jan 1 2020 c\rd\n");
  // Of the four lines, the total gives no entry, and neither does the last, whose name would hold
  // a carriage return. That leaves a from the Unix line and b from the DOS line.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a");
  EXPECT_EQ(entries[1].name, "b");
}

TEST(FtpServerSplit, HostAndFolders) {
  struct Case {
    const char* text;
    const char* host;
    std::vector<std::string> folders;
  };
  // Slashes and backslashes both separate folders, and empty parts vanish, so
  // "ftp.example.test//a" and a trailing slash add no nameless folder. Blanks inside a folder name
  // stay, as in "b c".
  const Case cases[] = {
      {"ftp.example.test", "ftp.example.test", {}},
      {"ftp.example.test/", "ftp.example.test", {}},
      {"ftp.example.test/a/b/", "ftp.example.test", {"a", "b"}},
      {"ftp://ftp.example.test/a", "ftp.example.test", {"a"}},
      {"ftp.example.test\\a\\b c", "ftp.example.test", {"a", "b c"}},
      {"ftp.example.test//a", "ftp.example.test", {"a"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const rFtpServerText split = ftp_server_split(c.text);
    EXPECT_EQ(split.host, c.host);
    EXPECT_EQ(split.folders, c.folders);
  }
}

// Jobs against a local server, in a data folder of their own for the temporary file.
class FtpJob : public send_test::SendFolder {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so neither the lines below nor the test body runs.
    if (!zef_test::ftp_server_available()) GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    SendFolder::SetUp();
    // Servers whose certificate comes from Ca() are accepted from here on; the log-in test uses a
    // second authority to get one refused.
    TrustCa();
  }
  static rFtpJobTarget TargetOf(const zef_test::FtpServer& server, const std::string& path, bool overwrite) {
    return {.server = "127.0.0.1" + path, .port = server.Port(), .user = "tester", .password = "pass word",
            .overwrite = overwrite};
  }
  // Runs the job here; its failure text, empty when it was done.
  std::string RunJob(const rFtpJobTarget& target, const std::string& output_name) {
    // The job gets a plain pointer to the picture; the fixture's mImage remains the owner and
    // outlives the job.
    auto job = make_worker<cWorkerFTP>(mImage.get(), output_name, "", OUTPUT_PNG, target);
    // With false the job has ended when Start returns, so the state below is final and needs no
    // waiting.
    job->Start(false);
    std::string text;
    if (job->State() != JOB_DONE) job->GetErrorText(errRunTime, text);
    return text;
  }
  bool TempFilesLeft() const {
    for (const std::string& name : zef_test::entries(Data())) {
      // Searching backwards from position 0 can match at the start alone, which makes this a
      // prefix test.
      if (name.rfind("~temp~", 0) == 0) return true;
    }
    return false;
  }
  // Made anew for each test, since googletest builds a fresh fixture object every time; the cancel
  // test can therefore swap in a bigger picture without touching the others.
  zef_test::BitmapPtr mImage = zef_test::bitmap_of(64, 48, bmf_default, zef_test::smooth);
};

TEST_F(FtpJob, ServerTextsStoreWhereTheyPoint) {
  struct Case {
    const char* path;  // after the host
    const char* output_name;
    const char* lands;  // below the root
  };
  // The percent sign and the blanks in the last name must arrive as they are and not be read or
  // stored as URL escapes.
  const Case cases[] = {
      {"", "/home/ann/shot.png", "shot.png"},
      {"/a/b/", "/home/ann/shot.png", "a/b/shot.png"},
      {"/a", "/home/ann/50% of it.png", "a/50% of it.png"},
  };
  zef_test::FtpServer server({.tls = &Ca()});
  ASSERT_NE(server.Port(), 0);
  // The job does not create missing folders, as the failure tests below show, so the targets must
  // exist first. Making a/b makes a as well.
  fs::create_directories(server.Root() + "/a/b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RunJob(TargetOf(server, c.path, false), c.output_name), "");
    EXPECT_TRUE(fs::is_regular_file(server.Root() + "/" + c.lands));
    EXPECT_GT(fs::file_size(server.Root() + "/" + c.lands), 0u);
  }
  // "ftp://host/a": the scheme is passed over.
  rFtpJobTarget schemed = TargetOf(server, "/a", true);
  schemed.server = "ftp://" + schemed.server;
  EXPECT_EQ(RunJob(schemed, "other.png"), "");
  EXPECT_TRUE(fs::exists(server.Root() + "/a/other.png"));
  // One look after the last job covers the earlier ones too, since they share the data folder.
  EXPECT_FALSE(TempFilesLeft());
}

// Without overwriting, the job lists the folder first and refuses a file whose name matches
// regardless of case, so SHOT.PNG blocks shot.png. A folder of that name does not count as a
// match, which leaves the refusal to the server.
TEST_F(FtpJob, AFileOfTheNameBlocksUnlessOverwritingAndAFolderNeverDoes) {
  struct Case {
    const char* what;
    const char* existing_file;    // below /in, or empty
    const char* existing_folder;  // below /in, or empty
    bool overwrite;
    const char* failure;
  };
  const Case cases[] = {
      {"other letter case", "SHOT.PNG", "", false, "File already exists on FTP server."},
      // The check passes and the store is tried: the server refuses to replace a folder.
      {"folder of that name", "", "shot.png", false, "Failed to upload file(s) to FTP."},
      {"overwriting", "shot.png", "", true, ""},
      {"nothing there", "", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server per case starts with an empty root and no commands seen, so the Saw checks
    // below speak of this job alone.
    zef_test::FtpServer server({.tls = &Ca()});
    ASSERT_NE(server.Port(), 0);
    fs::create_directories(server.Root() + "/in");
    if (*c.existing_file) zef_test::write_file(server.Root() + "/in/" + c.existing_file, "old");
    if (*c.existing_folder) fs::create_directories(server.Root() + "/in/" + c.existing_folder);
    EXPECT_EQ(RunJob(TargetOf(server, "/in", c.overwrite), "shot.png"), c.failure);
    // The listing serves just the name check, so a job that may overwrite skips it.
    EXPECT_EQ(server.Saw("LIST"), !c.overwrite);
    // A store is tried unless a file blocks it. The first case gives false; the folder case gives
    // true although the store then fails, which tells a refusal by the server from one by the job.
    EXPECT_EQ(server.Saw("STOR"), !*c.existing_file || c.overwrite);
    if (!*c.failure) {
      // In the overwriting case this shows that the old contents were replaced and not merely that
      // the job reported success.
      EXPECT_NE(zef_test::read_file(server.Root() + "/in/shot.png"), "old");
    }
  }
}

TEST_F(FtpJob, FailuresKeepTheirOwnTexts) {
  zef_test::FtpServer server({.tls = &Ca()});
  zef_test::FtpServer plain;
  ASSERT_NE(server.Port(), 0);
  ASSERT_NE(plain.Port(), 0);
  rFtpJobTarget wrong_password = TargetOf(server, "", false);
  wrong_password.password = "wrong";
  rFtpJobTarget bad_host = TargetOf(server, "", false);
  bad_host.server = "user@127.0.0.1";
  struct Case {
    const char* what;
    rFtpJobTarget target;
    const char* failure;
  };
  // The last two cases differ in the overwrite flag alone: with false the listing is the first
  // step to meet the missing folder, with true the store is, and so the texts differ.
  const Case cases[] = {
      {"wrong password", wrong_password, "Failed to Login to FTP."},
      {"host with a user part", bad_host, "Failed to Login to FTP."},
      {"plain server", TargetOf(plain, "", false), "Failed to Login to FTP."},
      {"missing folder, listing", TargetOf(server, "/missing", false), "FTP LIST command failed."},
      {"missing folder, storing", TargetOf(server, "/missing", true), "Failed to upload file(s) to FTP."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunJob(c.target, "shot.png"), c.failure);
  }
  // The job must give up on a server without TLS before it names the user, so no part of the
  // log-in goes out unencrypted.
  EXPECT_FALSE(plain.Saw("USER"));
  EXPECT_FALSE(TempFilesLeft());
}

// A port on 127.0.0.1 that is bound but not listening: a connection to it is refused.
class ClosedPort {
public:
  ClosedPort() {
    // SOCK_CLOEXEC keeps a program started meanwhile from inheriting the socket and holding the
    // port after the destructor has closed it.
    mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address still has port 0, so bind lets the system choose a free one and getsockname
    // reads back which. If a step fails, mPort stays 0, which the test asserts against before
    // using it.
    if (mFd >= 0 && ::bind(mFd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      mPort = ntohs(address.sin_port);
  }
  ~ClosedPort() {
    if (mFd >= 0) ::close(mFd);
  }
  // A copy would close the same descriptor a second time, perhaps after the system had given its
  // number to something else.
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int Port() const { return mPort; }

private:
  int mFd = -1;
  int mPort = 0;
};

// The failure keeps its own text; the reason says what the server or the connection did, in
// words a user can act on, and never holds the password, nor does the failure box's text.
TEST_F(FtpJob, AFailedLogInSaysWhy) {
  // An authority that TrustCa was not told about, so the server certified by it speaks TLS but
  // fails the certificate check.
  const zef_test::TestCa stranger;
  ASSERT_TRUE(stranger.Ok());
  zef_test::FtpServer server({.tls = &Ca()});
  zef_test::FtpServer untrusted({.tls = &stranger});
  zef_test::FtpServer plain;
  const ClosedPort closed;
  ASSERT_NE(server.Port(), 0);
  ASSERT_NE(untrusted.Port(), 0);
  ASSERT_NE(plain.Port(), 0);
  ASSERT_NE(closed.Port(), 0);
  // Serves two ends: the server does not accept it, which brings about the 530 answer, and it is
  // distinctive enough that finding it in a reason or a box can be no coincidence.
  const std::string secret = "Secret-Wr0ng-pass";
  // Takes the address and user from TargetOf and then replaces the port, so the same helper can
  // aim at any of the servers or at the closed port.
  auto target_of = [&](int port) {
    rFtpJobTarget target = TargetOf(server, "", false);
    target.port = port;
    target.password = secret;
    return target;
  };
  rFtpJobTarget bad_host = target_of(server.Port());
  bad_host.server = "user@127.0.0.1";
  struct Case {
    const char* what;
    rFtpJobTarget target;
    std::vector<const char*> reason;  // the words the reason holds
    const zef_test::FtpServer* saw_no_user;  // a server that must not have seen USER
  };
  // The last field is null where the check does not apply: with the wrong password USER has to be
  // sent for the server to refuse it, and on the closed port no server is there to ask.
  const Case cases[] = {
      {"wrong password", target_of(server.Port()), {"FTP: ", "Access denied", "530"}, nullptr},
      {"untrusted certificate", target_of(untrusted.Port()), {"FTP: ", "certificate"}, &untrusted},
      {"nothing listening", target_of(closed.Port()), {"FTP: ", "Connection refused"}, nullptr},
      {"server without TLS", target_of(plain.Port()), {"FTP: ", "TLS"}, &plain},
      {"host with a user part", bad_host, {"FTP: ", "address"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = make_worker<cWorkerFTP>(mImage.get(), "shot.png", "", OUTPUT_PNG, c.target);
    job->Start(false);
    ASSERT_EQ(job->State(), JOB_FAILED);
    std::string failure;
    job->GetErrorText(errRunTime, failure);
    EXPECT_EQ(failure, cnFtpLoginFailed);
    const std::string reason = job->Reason();
    // The reason must contain all the listed words, but the text around them is left open, since
    // part of it comes from the server or the libraries.
    for (const char* words : c.reason) EXPECT_NE(reason.find(words), std::string::npos) << reason;
    EXPECT_EQ(reason.find(secret), std::string::npos) << reason;
    // The box: the failure as it stands, the reason after it as quoted data.
    const std::string box = send_failure_text(failure, reason);
    EXPECT_EQ(box.rfind(send_markup_literal(failure), 0), 0u) << box;
    // Expects the reason as words_markup writes it, between ~<b> and ~>, so nothing in a server's
    // answer can act as mark-up in the box.
    EXPECT_NE(box.find("~)~<b>" + words_markup(reason) + "~>"), std::string::npos) << box;
    EXPECT_EQ(box.find(secret), std::string::npos) << box;
    if (c.saw_no_user) EXPECT_FALSE(c.saw_no_user->Saw("USER"));
  }
  EXPECT_FALSE(TempFilesLeft());
}

// A failure after the log-in says why too; a done job has no reason.
TEST_F(FtpJob, ListingAndStoringFailuresSayWhyAndASuccessHasNoReason) {
  zef_test::FtpServer server({.tls = &Ca()});
  ASSERT_NE(server.Port(), 0);
  struct Case {
    const char* what;
    rFtpJobTarget target;
    const char* failure;  // empty: done
    bool reason;
  };
  // Overwriting decides which step fails, as the flag skips the listing. The done case stores into
  // the root itself, as its path is empty.
  const Case cases[] = {
      {"missing folder, listing", TargetOf(server, "/missing", false), "FTP LIST command failed.", true},
      {"missing folder, storing", TargetOf(server, "/missing", true), "Failed to upload file(s) to FTP.", true},
      {"done", TargetOf(server, "", true), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = make_worker<cWorkerFTP>(mImage.get(), "shot.png", "", OUTPUT_PNG, c.target);
    job->Start(false);
    std::string failure;
    if (job->State() != JOB_DONE) job->GetErrorText(errRunTime, failure);
    EXPECT_EQ(failure, c.failure);
    const std::string reason = job->Reason();
    EXPECT_EQ(!reason.empty(), c.reason) << reason;
    // The prefix is checked at the very start of the reason, not just somewhere in it.
    if (c.reason) EXPECT_EQ(reason.rfind("FTP: ", 0), 0u) << reason;
    EXPECT_EQ(reason.find("pass word"), std::string::npos) << reason;
  }
}

TEST_F(FtpJob, CancelEndsAThrottledStoreAsTerminatedAndRemovesTheTemporaryFile) {
  zef_test::FtpServer server({.tls = &Ca(), .throttle = 2048});
  ASSERT_NE(server.Port(), 0);
  // Has to be replaced before the job is made, which takes the pointer. With 600 by 400, or 240000
  // pixels against the usual 3072, and a throttled server, the store lasts long enough for the
  // abort to meet it.
  mImage = zef_test::bitmap_of(600, 400, bmf_default, zef_test::smooth);
  auto job = make_worker<cWorkerFTP>(mImage.get(), "big.bmp", "", OUTPUT_BMP, TargetOf(server, "", true));
  // With true the job works on its own thread and Start returns at once. The loop that follows
  // waits until the file appears below the server's root, so the abort hits the store and not the
  // log-in before it.
  ASSERT_TRUE(job->Start(true));
  while (!fs::exists(server.Root() + "/big.bmp")) std::this_thread::yield();
  // The abort waits a while for the job's thread and kills it when it has not ended; ended
  // as failed, it stopped by itself.
  job->Abort(true);
  while (job->State() == JOB_RUNNING) std::this_thread::yield();
  ASSERT_EQ(job->State(), JOB_FAILED);
  std::string text;
  job->GetErrorText(errRunTime, text);
  // The cancel's own text must win over the upload failure that the broken transfer would
  // otherwise report.
  EXPECT_EQ(text, "Terminated by User.");
  // The clean-up has to happen on the cancelled path as well, where the job leaves in the middle
  // of the store.
  EXPECT_FALSE(TempFilesLeft());
}

}  // namespace
