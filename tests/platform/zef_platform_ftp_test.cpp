/*
 * Drives cFtpSession against a live FTP server on the loopback address and judges it by what lands
 * in the server's root folder and which commands the server saw, as well as by the returned
 * results. The fixture puts the run's CA into the process-wide bundle before a session is made, so
 * a test that needs other trust sets the bundle again before its own session. Most tests then call
 * Login, followed by Store or List on the same object. Address is checked alone, without a server,
 * since it only builds text.
 */
#include "platform/zef_platform_ftp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/zef_platform_curl.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_servers.h"

namespace {

namespace fs = std::filesystem;

// The servers' certificates come from a CA made for the run; the process trusts it while a
// test runs, and the system's CAs again afterwards.
class FtpSession : public ::testing::Test {
protected:
  // GoogleTest runs TearDown even after a skip or a failed assertion here, so the bundle is reset
  // on those paths too.
  void SetUp() override {
    if (!zef_test::ftp_server_available()) GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    ASSERT_TRUE(Ca().Ok());
    curl_set_ca_bundle(Ca().CaFile());
  }
  void TearDown() override { curl_set_ca_bundle(""); }

  // Made on first use and shared by all tests of the fixture, so the server's certificate and the
  // trusted bundle come from the same CA.
  static const zef_test::TestCa& Ca() {
    static const zef_test::TestCa ca;
    return ca;
  }
  // The space in the password checks that it reaches the server unaltered; a successful Login
  // depends on it.
  static rFtpTarget TargetOf(const zef_test::FtpServer& server, bool allow_plain = false) {
    return {.host = "127.0.0.1", .port = server.Port(), .user = "tester", .password = "pass word",
            .allow_plain = allow_plain};
  }
  // Some bytes of every value, and more than one read of libcurl.
  std::string Payload() {
    std::string bytes;
    // 7 is odd, so 256 steps of i * 7 pass through all 256 byte values. Adding i / 256 shifts each
    // block by one: byte 0 is 0, byte 256 is 1792 + 1, which is 1 as a char. A lost or repeated
    // block therefore changes the comparison.
    for (int i = 0; i < 70000; ++i) bytes += char(i * 7 + i / 256);
    return bytes;
  }
  zef_test::TempDir mLocal;
};

TEST_F(FtpSession, StoresOverTlsOnlyWhereTheServerIsTrustedAndTlsIsTakenWhenOffered) {
  struct Case {
    const char* what;
    bool tls_server;
    bool allow_plain;
    bool other_ca;  // the client trusts a CA that did not sign the server's certificate
    // Expected for Login and Store alike: a row either passes both or fails at Login.
    bool stored;
  };
  const Case cases[] = {
      {"TLS server, plain not allowed", true, false, false, true},
      {"TLS server, plain allowed: TLS still used", true, true, false, true},
      {"certificate of another CA", true, false, true, false},
      {"certificate of another CA, plain allowed", true, true, true, false},
      {"plain server, plain not allowed", false, false, false, false},
      {"plain server, plain allowed", false, true, false, true},
  };
  const zef_test::TestCa other;
  ASSERT_TRUE(other.Ok());
  const std::string payload = Payload();
  const std::string local = mLocal / "image";
  zef_test::write_file(local, payload);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each row, so its folder and its record of commands hold nothing from the
    // row before.
    zef_test::FtpServer server({.tls = c.tls_server ? &Ca() : nullptr});
    ASSERT_NE(server.Port(), 0);
    curl_set_ca_bundle(c.other_ca ? other.CaFile() : Ca().CaFile());
    // Store is skipped when Login fails; starting at Failed makes such a row count as not stored.
    eFtpResult login, store = eFtpResult::Failed;
    {
      cFtpSession ftp(TargetOf(server, c.allow_plain));
      login = ftp.Login();
      if (login == eFtpResult::Ok) store = ftp.Store({}, "shot.png", local);
      EXPECT_EQ(ftp.ErrorText().find("pass word"), std::string::npos);
    }
    EXPECT_EQ(login == eFtpResult::Ok, c.stored);
    EXPECT_EQ(store == eFtpResult::Ok, c.stored);
    if (c.stored) {
      EXPECT_EQ(zef_test::read_file(server.Root() + "/shot.png"), payload);
    } else {
      // Not even an empty or partial file may be left behind.
      EXPECT_TRUE(zef_test::entries(server.Root()).empty());
    }
    // Without trust, or without TLS where it is required, the user name is never sent.
    if (!c.stored) {
      EXPECT_FALSE(server.Saw("USER"));
    }
    if (c.tls_server && c.stored) {
      // Where plain is allowed too, a stored file alone would not show that TLS was used; AUTH is
      // the command that asks for it.
      EXPECT_TRUE(server.Saw("AUTH"));
    }
  }
}

TEST_F(FtpSession, FoldersAndNamesReachExactlyTheirPlace) {
  zef_test::FtpServer server({.tls = &Ca()});
  ASSERT_NE(server.Port(), 0);
  fs::create_directories(server.Root() + "/a b/c");
  fs::create_directories(server.Root() + "/x");
  const std::string local = mLocal / "image";
  zef_test::write_file(local, "bytes");
  struct Case {
    std::vector<std::string> folders;
    std::string name;
    // Empty when the store must be refused.
    std::string lands;  // below the server's root
  };
  const Case cases[] = {
      {{}, "top.png", "top.png"},
      {{"a b", "c"}, "50% off.png", "a b/c/50% off.png"},
      {{"x", ""}, "y.png", "x/y.png"},
      // A name cannot climb out or name another folder.
      {{"x"}, "../up.png", ""},
      {{"x"}, "a\\..\\..\\up.png", ""},
  };
  // One session serves all rows. After a store into "a b/c", the next row must still land in "x",
  // so folders count from the root and not from where the last store ended. That row also has an
  // empty folder, which adds no level.
  cFtpSession ftp(TargetOf(server));
  ASSERT_EQ(ftp.Login(), eFtpResult::Ok) << ftp.ErrorText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eFtpResult result = ftp.Store(c.folders, c.name, local);
    if (c.lands.empty()) {
      EXPECT_NE(result, eFtpResult::Ok);
    } else {
      EXPECT_EQ(result, eFtpResult::Ok) << ftp.ErrorText();
      EXPECT_EQ(zef_test::read_file(server.Root() + "/" + c.lands), "bytes");
    }
  }
  // One step up from "x" is the root, so a name that climbed out would appear here.
  EXPECT_FALSE(fs::exists(server.Root() + "/up.png"));
}

TEST(FtpAddress, EncodesEveryFolderAndTheNameAndRefusesUnusableHosts) {
  struct Case {
    const char* host;
    int port;
    std::vector<std::string> folders;
    const char* name;
    const char* address;  // empty: refused
  };
  // The leading %2f makes the path start at the server's root. Each part is encoded by itself: "a
  // b" becomes a%20b, "50%.png" becomes 50%25.png, and x~y stays as it is. An empty name leaves a
  // closing slash, the address of the folder itself. Ports 0 and 65536 lie just outside the usable
  // range.
  const Case cases[] = {
      {"example.test", 21, {}, "a.png", "ftp://example.test:21/%2fa.png"},
      {"example.test", 2121, {"a b", "x~y"}, "50%.png", "ftp://example.test:2121/%2fa%20b/x~y/50%25.png"},
      {"example.test", 21, {"in"}, "", "ftp://example.test:21/%2fin/"},
      // libcurl decodes the address before it sends CWD and STOR.
      {"example.test", 21, {}, "a\r\nDELE b", ""},
      {"example.test", 21, {}, "../a", ""},
      {"example.test", 21, {}, "..", ""},
      {"example.test", 21, {"x/y"}, "a", ""},
      {"example.test", 21, {".."}, "a", ""},
      {"user@example.test", 21, {}, "a", ""},
      {"exa mple.test", 21, {}, "a", ""},
      {"example.test\n", 21, {}, "a", ""},
      {"", 21, {}, "a", ""},
      {"example.test", 0, {}, "a", ""},
      {"example.test", 65536, {}, "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const rFtpTarget account{.host = c.host, .port = c.port};
    EXPECT_EQ(cFtpSession::Address(account, c.folders, c.name), c.address);
  }
}

TEST_F(FtpSession, ListsAFolderWithinItsBound) {
  zef_test::FtpServer server({.tls = &Ca()});
  ASSERT_NE(server.Port(), 0);
  fs::create_directories(server.Root() + "/in/Sub Folder");
  // Forty entries make the listing long enough that half of it is still a meaningful bound.
  for (int i = 0; i < 40; ++i) zef_test::write_file(server.Root() + "/in/file" + std::to_string(i) + ".png", "x");
  std::string listing;
  {
    cFtpSession ftp(TargetOf(server));
    ASSERT_EQ(ftp.Login(), eFtpResult::Ok) << ftp.ErrorText();
    ASSERT_EQ(ftp.List({"in"}, listing), eFtpResult::Ok) << ftp.ErrorText();
    EXPECT_NE(listing.find("file39.png"), std::string::npos);
    EXPECT_NE(listing.find("Sub Folder"), std::string::npos);
    // The same session stores after listing: one connection for every step.
    zef_test::write_file(mLocal / "image", "z");
    EXPECT_EQ(ftp.Store({"in"}, "new.png", mLocal / "image"), eFtpResult::Ok);
  }
  EXPECT_EQ(zef_test::read_file(server.Root() + "/in/new.png"), "z");
  // Half the length of the listing just read, and the folder has since gained new.png, so the
  // bound is surely exceeded. This session lists without a Login call before it.
  cFtpSession bounded(TargetOf(server), {.max_listing = int64_t(listing.size() / 2)});
  std::string cut;
  EXPECT_EQ(bounded.List({"in"}, cut), eFtpResult::TooLarge);
  // An oversized listing gives nothing, so a caller can't mistake a part for the whole.
  EXPECT_TRUE(cut.empty());
}

TEST_F(FtpSession, StopEndsAThrottledStoreAndEveryLaterStep) {
  zef_test::FtpServer server({.tls = &Ca(), .throttle = 4096});
  ASSERT_NE(server.Port(), 0);
  const std::string local = mLocal / "image";
  // A mebibyte against the throttle keeps Store busy long enough for Stop to arrive in the middle
  // of it.
  zef_test::write_file(local, std::string(1024 * 1024, 'q'));
  cFtpSession ftp(TargetOf(server));
  ASSERT_EQ(ftp.Login(), eFtpResult::Ok) << ftp.ErrorText();
  // Store blocks this thread, so Stop has to come from another one.
  std::thread stopper([&] {
    // Once the server has begun the file, the store is under way.
    while (!fs::exists(server.Root() + "/big.png")) std::this_thread::yield();
    ftp.Stop();
  });
  const eFtpResult result = ftp.Store({}, "big.png", local);
  // The thread uses ftp and server by reference, so it must end before they go out of scope.
  stopper.join();
  EXPECT_EQ(result, eFtpResult::Stopped);
  std::string listing;
  // Stop is lasting: later calls on the object report Stopped instead of starting afresh.
  EXPECT_EQ(ftp.List({}, listing), eFtpResult::Stopped);
  EXPECT_EQ(ftp.Login(), eFtpResult::Stopped);
}

TEST_F(FtpSession, AMissingLocalFileOrAWrongPasswordFails) {
  zef_test::FtpServer server({.tls = &Ca()});
  ASSERT_NE(server.Port(), 0);
  {
    cFtpSession ftp(TargetOf(server));
    // The missing file has a result of its own, apart from Failed, and is reported though Login
    // was not called.
    EXPECT_EQ(ftp.Store({}, "a.png", mLocal / "missing"), eFtpResult::NoFile);
  }
  rFtpTarget wrong = TargetOf(server);
  // A distinctive text, so that finding it in the error message could only mean the password
  // leaked there.
  wrong.password = "secret-that-is-wrong";
  cFtpSession ftp(wrong);
  EXPECT_EQ(ftp.Login(), eFtpResult::Failed);
  EXPECT_FALSE(ftp.ErrorText().empty());
  EXPECT_EQ(ftp.ErrorText().find("secret-that-is-wrong"), std::string::npos);
}

}  // namespace
