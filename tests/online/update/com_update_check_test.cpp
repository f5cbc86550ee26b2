/*
 * Checks the whole way of a program update: comparing release numbers, reading the signed document
 * that announces a release, asking the user, downloading the setup program with its signature, and
 * starting it. A fixture runs a local https server whose pages the tests set, signs with a test
 * key and replaces the process starter, so a start is recorded instead of run. Tests change pages
 * or the key, run the interactive check, the download job or the background check, then compare
 * the boxes seen, the starts and the files left in the update folder. The setup program's own
 * release stamp is checked as well as the document's version, and the two can differ.
 */
#include "online/update/com_update_check.h"

#include <QPushButton>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base64.h"
#include "controls/dialogs/qln_link_open.h"
#include "framework/system/zef_platform_file.h"
#include "online/send/com_send_test.h"
#include "platform/zef_platform_process.h"
#include "tests/support/zef_test_https.h"
#include "tests/support/zef_test_signer.h"

namespace {

// Covers the two pure functions: comparing release numbers and reading the update document.
TEST(UpdateInfo, VersionsAndTheDocument) {
  // Release numbers are read by their dotted parts, the second as the digits after a decimal
  // point; a form that is no release number is never newer, and nothing is newer than it.
  struct Version {
    const char* published;
    bool newer;  // than 3.20
  };
  for (const Version& row : std::vector<Version>{{"3.20", false},
                                                 {"3.2", false},
                                                 {"3.200", false},
                                                 {"3.3", true},
                                                 {"3.100", false},
                                                 {"3.21", true},
                                                 {"3.21.1", true},
                                                 {"3.20.0", false},
                                                 {"3.20.1", true},
                                                 {"3.20.0.1", true},
                                                 {"3.19.9", false},
                                                 {"4", true},
                                                 {"03.21", true},
                                                 {"2.99", false},
                                                 {"999999999.1", true}}) {
    EXPECT_EQ(update_version_newer("3.20", row.published), row.newer) << row.published;
  }
  // Here the third part decides. It is compared as a whole number: 10 is above 9, so "3.21.9" is
  // not newer than "3.21.10".
  EXPECT_TRUE(update_version_newer("3.21", "3.21.1"));
  EXPECT_FALSE(update_version_newer("3.21.1", "3.21"));
  EXPECT_FALSE(update_version_newer("3.21.10", "3.21.9"));
  // Some of these sit just past a limit: ten digits in a part where nine are accepted above, and
  // five parts where four are. The rest have signs, blanks, empty parts, letters or a line break.
  for (const char* refused : {"", "abc", "1e9", " 3.30", "3.30 ", "3,30", "inf", "nan", "-4", "+4", "3.", ".3",
                              "3..2", "0x10", "3.30a", "3.21.1.1.1", "1000000000", "3.1234567890", "4\n"}) {
    EXPECT_FALSE(update_version_newer("3.20", refused)) << refused;
    // The other direction matters too: a running version that cannot be read must not make every
    // release look newer.
    EXPECT_FALSE(update_version_newer(refused, "3.20")) << refused;
  }
  struct Document {
    std::string text;
    // Separate from the contents: a document with another section name parses well but gives an
    // empty info, whereas an unclosed one does not parse.
    bool parsed;
    rUpdateInfo info;
  };
  // The section line that the reader looks for. Records after the section's closing line are
  // ignored, so the row with "u" and "v" gives "u".
  const std::string head = "~\\updates@history\\\r\n";
  const std::vector<Document> documents = {
      {head + "~{current <url=\"https://s/setup.run\";version=\"3.30\">}\r\n~{history <url=\"https://s/h.html\">}\r\n~\\\\",
       true, {"https://s/setup.run", "3.30", "https://s/h.html"}},
      // A version written as a bare number is not read.
      {head + "~{current <url=\"https://s/setup.run\";version=3.30>}\r\n~\\\\", true, {"https://s/setup.run", "", ""}},
      {"~\\updates@other\\\r\n~{current <url=\"u\";version=\"9\">}\r\n~\\\\", true, {}},
      {head + "~{current <url=\"u\";version=\"9\">}\r\n~\\\\~{current <url=\"v\";version=\"8\">}", true, {"u", "9", ""}},
      {head + "~[current", false, {}},
  };
  for (const Document& row : documents) {
    // Fresh for each row, so values from the row before cannot satisfy the checks.
    rUpdateInfo info;
    EXPECT_EQ(update_info_read(row.text, info), row.parsed) << row.text;
    EXPECT_EQ(info.setup_address, row.info.setup_address) << row.text;
    EXPECT_EQ(info.version, row.info.version) << row.text;
    EXPECT_EQ(info.history_address, row.info.history_address) << row.text;
  }
}

// The name is later joined to the update folder, so it must be a single plain file name. The query
// and fragment are cut first, which keeps the slashes in "?x=/etc/passwd#a/b" from counting; then
// the part after the last slash or backslash is taken. An empty name, a leading dot or a control
// character gives "setup".
TEST(UpdateInfo, FileNamesArePlain) {
  struct Case {
    const char* address;
    const char* name;
  };
  for (const Case& row : std::vector<Case>{{"https://s/dl/Setup-3.30.run", "Setup-3.30.run"},
                                           {"https://s/dl/setup.run?x=/etc/passwd#a/b", "setup.run"},
                                           {"https://s/dl/..", "setup"},
                                           {"https://s/dl/", "setup"},
                                           {"https://s/dl/.hidden", "setup"},
                                           {"https://s/a\\b.run", "b.run"},
                                           {"https://s/bad\x01name", "setup"},
                                           {"", "setup"}}) {
    EXPECT_EQ(update_file_name(row.address), row.name) << row.address;
  }
}

// What a started setup program was given, and whether it could run then.
struct rStarted {
  std::string program;
  std::vector<std::string> arguments;
  // Looked up at the moment of the start, because the permission has to be in place by then.
  bool executable = false;
};

// A portable program in <tmp>/prog/ whose site, on a local https server, offers version
// 3.30 and a setup program signed by the test's key.
class UpdateSite : public ::testing::Test {
protected:
  UpdateSite()
      : server([this](const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
          // The handler and the test body both use the page table, so each takes the lock. Pages
          // are found by the full request target, query included.
          std::lock_guard lock(mLock);
          const auto found = mPages.find(request.target);
          if (found == mPages.end()) {
            // The body is 20000 bytes, more than the smallest setup program accepted, so an error
            // page cannot be turned down for its size alone.
            c.Reply(404, "text/html", std::string(20000, 'n'));
          } else {
            c.Reply(found->second.first, "application/octet-stream", found->second.second);
          }
        }) {}

  // Settles the program in the temporary folder, swaps in the recording starter and puts up a
  // valid signed 3.30 offer, which tests then replace in part.
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "prog/Data");
    installs_settle(dir / "prog/Quellon-Pictavon");
    capture_requests_reset();
    // The earlier starter is kept for TearDown. Returning true tells the caller that the program
    // started, though nothing runs.
    mPrevious = process_starter_set([this](const std::string& program, const std::vector<std::string>& arguments) {
      struct stat info {};
      started.push_back({program, arguments, stat(program.c_str(), &info) == 0 && (info.st_mode & S_IXUSR)});
      return true;
    });
    Offer("/dl/Setup.run", setup, true);
  }
  // The starter must go back because the recording one refers to this fixture. The folder's mode
  // is restored because one test makes it read-only, and its contents could not be deleted then.
  void TearDown() override {
    process_starter_set(std::move(mPrevious));
    chmod((dir / "prog").c_str(), 0700);
    installs_settle("");
  }

  // Replaces whatever the path served before; pages can change between two checks in one test.
  void Page(const std::string& path, int status, const std::string& body) {
    std::lock_guard lock(mLock);
    mPages[path] = {status, body};
  }
  // The document naming the setup program at path, signed, and the program with its signature.
  void Offer(const std::string& path, const std::string& bytes, bool signed_file, const std::string& version = "3.30",
             bool history = false) {
    // The version goes into the document only. The bytes carry their own stamp, so a test can
    // announce 3.30 and serve 3.10.
    const std::string document =
        "~\\updates@history\\\r\n~{current <url=\"" + server->Url(path) + "\";version=\"" + version + "\">}\r\n" +
        (history ? "~{history <url=\"https://history.example/notes.html\">}\r\n" : "") + "~\\\\\r\n";
    Page("/Quellon-Pictavon.update", 200, document);
    // The signature covers the exact bytes served, line ends included, so the same string has to
    // be used for both pages.
    Page("/Quellon-Pictavon.update.sig", 200, signer.Sign(document));
    Page(path, 200, bytes);
    // Without signed_file nothing is put up or taken down, so a signature page set earlier for
    // this path stays.
    if (signed_file) Page(update_signature_address(path), 200, signer.Sign(bytes));
  }
  // A setup program of that size whose release stamp names the version ("": no stamp).
  static std::string Program(size_t size, const std::string& release) {
    const std::string stamp = release.empty() ? std::string() : "\x01ZEF-RELEASE:" + release + "\x01";
    // The first line is 10 bytes, so the result is exactly size bytes long: for 12000 and "3.30"
    // the stamp takes 18 and the filler 11972. The size must be at least 10 plus the stamp, since
    // the subtraction is unsigned.
    return "#!/bin/sh\n" + stamp + std::string(size - 10 - stamp.size(), '#');
  }
  // Describes a running 3.20 that accepts the test's key. Tests alter their copy for quiet mode or
  // another key.
  rUpdateCheck Check() {
    return {.address = server->Url("/Quellon-Pictavon.update"),
            .wait_window = false,
            .version = "3.20",
            .site = "https://pictavon.example.org",
            .key = signer.KeyBase64()};
  }
  // Ends in a slash, so that a file name can be appended directly.
  std::string Updates() const { return dir / "prog/Data/Updates/"; }
  std::vector<std::string> UpdateFiles() const {
    std::vector<std::string> names;
    // The folder need not exist when nothing has been downloaded; that counts as no files.
    if (std::filesystem::exists(Updates()))
      for (const auto& entry : std::filesystem::directory_iterator(Updates())) names.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  zef_test::TempDir dir;
  zef_test::TrustedHttps server;
  // The seed differs from the 9 used for the strangers, which gives a different key.
  const zef_test::rTestSigner signer{3};
  const std::string setup = Program(12000, "3.30");
  std::vector<rStarted> started;

private:
  std::mutex mLock;
  std::map<std::string, std::pair<int, std::string>> mPages;
  tProcessStarter mPrevious;
};

// Answers "Application Update Available" with "Yes, Update Now"; the failure box is closed.
std::map<std::string, send_test::BoxWatch::tAct> update_now_acts() {
  // The affirmative button is DLG_NO here: in this box DLG_YES opens the release history and
  // DLG_CANCEL declines.
  return {{"Application Update Available", [](TFormDlg& box) { box.Button(DLG_NO)->click(); }},
          {"Updates Download Failure", [](TFormDlg& box) { box.accept(); }}};
}

// The way that succeeds: the check returns true, the file in the update folder is started once
// with "-update", and it is already executable then.
TEST_F(UpdateSite, ASignedSetupProgramStartsWithUpdate) {
  send_test::BoxWatch watch(update_now_acts());
  EXPECT_TRUE(check_for_update(Check()));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, Updates() + "Setup.run");
  EXPECT_EQ(started[0].arguments, std::vector<std::string>{"-update"});
  EXPECT_TRUE(started[0].executable);
  // The question, then the progress box (whose heading soon shows the job's messages).
  ASSERT_EQ(watch.seen.size(), 2u);
  EXPECT_EQ(watch.seen.front(), "Application Update Available");
  struct stat info {};
  ASSERT_EQ(stat(Updates().c_str(), &info), 0);
  // The update folder is open to its owner only, with no access for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Runs the download job alone, so each row varies only the signature, the key or the bytes. The
// size comes first, then the signature, then the release stamp: the 9999-byte program is correctly
// signed and still fails with the size's message.
TEST_F(UpdateSite, WhatIsNotSignedByTheKeyNeverRuns) {
  const zef_test::rTestSigner stranger(9);
  struct Case {
    const char* name;
    std::string signature;  // empty: none on the site
    std::string key;
    // May differ from what was signed: in the changed row the signature is for the setup program
    // without the added "x".
    std::string bytes;      // the setup program served
    std::string failure;    // empty: started
  };
  const std::string corrupted = "Downloaded data are corrupted ! Try again later.";
  const std::string not_newer = "The downloaded update is not newer than the running version: it was not started.";
  // 9999 and 10000 bytes are the two sides of the size limit. In the last row the 64-byte
  // signature becomes 88 Base64 characters, broken after 76 and ended by a line break, which must
  // still be accepted.
  const std::vector<Case> cases = {
      {"another key's signature", stranger.Sign(setup), signer.KeyBase64(), setup, corrupted},
      {"no signature", "", signer.KeyBase64(), setup, corrupted},
      {"no key", signer.Sign(setup), "", setup, corrupted},
      {"changed bytes", signer.Sign(setup), signer.KeyBase64(), setup + "x", corrupted},
      {"9999 bytes", signer.Sign(Program(9999, "3.30")), signer.KeyBase64(), Program(9999, "3.30"),
       "Updates not found on server ! (code 2)"},
      {"10000 bytes", signer.Sign(Program(10000, "3.30")), signer.KeyBase64(), Program(10000, "3.30"), ""},
      // Signed by the project, but an older release: never run again, whatever the document says.
      {"an older release", signer.Sign(Program(12000, "3.10")), signer.KeyBase64(), Program(12000, "3.10"), not_newer},
      {"the running release", signer.Sign(Program(12000, "3.20")), signer.KeyBase64(), Program(12000, "3.20"),
       not_newer},
      {"3.100 reads as older", signer.Sign(Program(12000, "3.100")), signer.KeyBase64(), Program(12000, "3.100"),
       not_newer},
      {"no release stamp", signer.Sign(Program(12000, "")), signer.KeyBase64(), Program(12000, ""), not_newer},
      {"a wrapped Base64 signature", base64_encode(signer.Sign(setup).data(), 64).insert(76, "\n") + "\n",
       signer.KeyBase64(), setup, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The record is shared by the rows, so an earlier start must not count for this one.
    started.clear();
    Page("/dl/Setup.run", 200, row.bytes);
    // A missing signature is served as an explicit 404, because SetUp has put a valid one at this
    // address.
    Page("/dl/Setup.run.sig", row.signature.empty() ? 404 : 200, row.signature);
    auto job = make_worker<cDownloadUpdate>(server->Url("/dl/Setup.run"), Updates() + "Setup.run", row.key, "3.20");
    // The return value is the job's outcome, true when the program was started, so the checks can
    // follow without a wait.
    EXPECT_EQ(job->Start(false), row.failure.empty());
    std::string failure;
    // The text is empty after a success, which lets one comparison serve both outcomes.
    job->GetErrorText(errRunTime, failure);
    EXPECT_EQ(failure, row.failure);
    if (row.failure.empty()) {
      EXPECT_EQ(started.size(), 1u);
      // The signature is kept beside the program after a successful start.
      EXPECT_EQ(UpdateFiles(), (std::vector<std::string>{"Setup.run", "Setup.run.sig"}));
    } else {
      // Nothing started, nothing left behind.
      EXPECT_TRUE(started.empty());
      // This also covers files from an earlier row: the 10000-byte program leaves two behind, and
      // the failure after it must end with none.
      EXPECT_TRUE(UpdateFiles().empty());
    }
  }
}

TEST_F(UpdateSite, ErrorPagesAndNamesFromTheAddress) {
  // An error page of any size is never the setup program.
  Offer("/dl/missing.run", setup, false);
  // Replaces the program that Offer has just put up. At 20000 bytes the page is above the size
  // limit, so it is the status that has to refuse it.
  Page("/dl/missing.run", 404, std::string(20000, 'e'));
  {
    send_test::BoxWatch watch(update_now_acts());
    EXPECT_FALSE(check_for_update(Check()));
    // The question, the progress box and the failure box.
    ASSERT_EQ(watch.seen.size(), 3u);
    EXPECT_EQ(watch.seen.front(), "Application Update Available");
    EXPECT_EQ(watch.seen.back(), "Updates Download Failure");
    EXPECT_TRUE(UpdateFiles().empty());
  }
  // The same download without the boxes, to read the error text: code 1 for the error page, where
  // a program that is too small gives code 2.
  auto job = make_worker<cDownloadUpdate>(server->Url("/dl/missing.run"), Updates() + "missing.run", signer.KeyBase64(),
                                          "3.20");
  EXPECT_FALSE(job->Start(false));
  std::string failure;
  job->GetErrorText(errRunTime, failure);
  EXPECT_EQ(failure, "Updates not found on server ! (code 1)");
  // The client asks for "/dl/.." as "/", its signature as "/dl/...sig".
  Page("/", 200, setup);
  // Neither address ends in a usable file name, so the download is stored under the fallback
  // "setup".
  for (const std::string path : {"/dl/..", "/dl/"}) {
    SCOPED_TRACE(path);
    Offer(path, setup, true);
    send_test::BoxWatch watch(update_now_acts());
    started.clear();
    EXPECT_TRUE(check_for_update(Check()));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, Updates() + "setup");
  }
}

// Quiet mode drops the status and failure boxes but still asks about a newer release. Declining
// gives false, just like finding nothing.
TEST_F(UpdateSite, QuietModeAndTheQuestions) {
  struct Case {
    const char* name;
    std::string version;       // published; empty: the document is missing
    bool quiet;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {"not newer", "3.20", false, {"Update Check Status"}},
      {"not newer, quiet", "3.20", true, {}},
      {"unreachable", "", false, {"Update Check Unsuccessful"}},
      {"unreachable, quiet", "", true, {}},
      {"newer, quiet", "3.30", true, {"Application Update Available"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // An empty version stands for a document that cannot be fetched; otherwise a signed offer with
    // that version is put up.
    if (row.version.empty()) {
      Page("/Quellon-Pictavon.update", 404, "");
    } else {
      Offer("/dl/Setup.run", setup, true, row.version);
    }
    send_test::BoxWatch watch;  // every box closed with Cancel: "Not Now"
    rUpdateCheck check = Check();
    check.quiet = row.quiet;
    EXPECT_FALSE(check_for_update(check));
    EXPECT_EQ(watch.seen, row.seen);
  }
  EXPECT_TRUE(started.empty());

  // A read-only program folder: "Insufficient privileges", quiet or not.
  chmod((dir / "prog").c_str(), 0500);
  // The question comes before the folder is found to be read-only, so it is seen in both modes;
  // only the message about privileges is left out when quiet.
  for (bool quiet : {false, true}) {
    send_test::BoxWatch watch(update_now_acts());
    rUpdateCheck check = Check();
    check.quiet = quiet;
    EXPECT_FALSE(check_for_update(check));
    const std::vector<std::string> quiet_seen = {"Application Update Available"};
    const std::vector<std::string> loud_seen = {"Application Update Available", "Insufficient privileges"};
    EXPECT_EQ(watch.seen, quiet ? quiet_seen : loud_seen);
  }
  EXPECT_TRUE(started.empty());
}

// Looking at the release history must not answer the question: the link is opened, the box stays,
// and the user can still decline.
TEST_F(UpdateSite, ReleaseHistoryOpensAndKeepsTheQuestionOpen) {
  Offer("/dl/Setup.run", setup, true, "3.30", true);
  std::vector<std::string> opened;
  // Records the address instead of opening a browser. The opener refers to a local variable, so
  // the previous one is put back before the test ends.
  tLinkOpener previous = link_opener_set([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  int presses = 0;
  send_test::BoxWatch watch({{"Application Update Available", [&](TFormDlg& box) {
                                box.Button(DLG_YES)->click();
                                // Counts only if the box is still visible after the click, so the
                                // 1 expected below proves that it stayed open.
                                presses += box.isVisible() ? 1 : 0;
                                // Ends the box; otherwise the check would go on waiting for an
                                // answer.
                                box.Button(DLG_CANCEL)->click();
                              }}});
  EXPECT_FALSE(check_for_update(Check()));
  link_opener_set(std::move(previous));
  EXPECT_EQ(opened, std::vector<std::string>{"https://history.example/notes.html"});
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(started.empty());
}

// Each row goes through three ways of reading the document: the plain fetch, the interactive check
// and the background job. All three must agree on whether it counts.
TEST_F(UpdateSite, TheDocumentIsReadOnlyWhenSignedByTheKey) {
  const zef_test::rTestSigner stranger(9);
  const std::string document = "~\\updates@history\\\r\n~{current <url=\"" + server->Url("/dl/Setup.run") +
                               "\";version=\"3.30\">}\r\n~\\\\\r\n";
  struct Case {
    const char* name;
    std::string served;     // the document on the site
    std::string signature;  // beside it; empty: none
    bool read;              // the question is asked
  };
  // The truncated row loses 5 bytes, which is exactly the closing line "~\\" with its line end, so
  // the address and version are still there in full and the signature no longer fits.
  const std::vector<Case> cases = {
      {"signed", document, signer.Sign(document), true},
      {"signed, the signature wrapped as base64 writes it", document,
       base64_encode(signer.Sign(document).data(), 64).insert(76, "\n") + "\n", true},
      {"truncated", document.substr(0, document.size() - 5), signer.Sign(document), false},
      {"cut before its version", document.substr(0, document.find("version")), signer.Sign(document), false},
      {"re-signed by another key", document, stranger.Sign(document), false},
      {"unsigned", document, "", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Page("/Quellon-Pictavon.update", 200, row.served);
    Page("/Quellon-Pictavon.update.sig", row.signature.empty() ? 404 : 200, row.signature);
    rUpdateInfo info;
    EXPECT_EQ(update_info_fetch(Check().address, signer.KeyBase64(), info), row.read);
    // The output stays empty after a refusal; nothing from an unverified document is handed on.
    EXPECT_EQ(info.version, row.read ? "3.30" : "");
    send_test::BoxWatch watch;  // "Not Now"
    EXPECT_FALSE(check_for_update(Check()));
    // A document that fails its signature is reported like one that could not be reached.
    const std::string asked = row.read ? "Application Update Available" : "Update Check Unsuccessful";
    EXPECT_EQ(watch.seen, std::vector<std::string>{asked});
    // A global that the first row sets, so it is cleared before each background check.
    gUpdateAvailable = false;
    auto job = update_check_start(Check().address, "3.20", signer.KeyBase64());
    // The job runs in the background; the wait is at most 1000 x 10 ms, about ten seconds, so a
    // job that hangs fails the test instead of blocking it.
    for (int i = 0; i < 1000 && job->State() == JOB_RUNNING; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gUpdateAvailable.load(), row.read);
  }
  EXPECT_TRUE(started.empty());
}

// The signature proves only who made the program. The stamp inside is compared with the running
// 3.20, so 3.10 is refused even after the user has accepted the announced 3.30.
TEST_F(UpdateSite, AnOlderReleaseNeverRunsWhateverTheDocumentSays) {
  // The document, signed, says 3.30; the program, signed too, is 3.10.
  Offer("/dl/Setup.run", Program(12000, "3.10"), true, "3.30");
  send_test::BoxWatch watch(update_now_acts());
  EXPECT_FALSE(check_for_update(Check()));
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(UpdateFiles().empty());
  // back() on an empty vector is undefined, so this has to be an assertion.
  ASSERT_FALSE(watch.seen.empty());
  EXPECT_EQ(watch.seen.back(), "Updates Download Failure");
}

// The ".sig" goes at the end of the path, before the query, which is kept; a fragment is dropped.
// The server finds both pages by path and query together, so a wrong order would give a 404 and no
// start.
TEST_F(UpdateSite, ASetupAddressWithAQueryIsReadWithItsSignatureBeforeTheQuery) {
  EXPECT_EQ(update_signature_address("https://s/dl/Setup.run?v=3.30#top"), "https://s/dl/Setup.run.sig?v=3.30");
  EXPECT_EQ(update_signature_address("https://s/Quellon-Pictavon.update"), "https://s/Quellon-Pictavon.update.sig");
  Offer("/dl/Setup.run?v=3.30", setup, true);
  send_test::BoxWatch watch(update_now_acts());
  EXPECT_TRUE(check_for_update(Check()));
  ASSERT_EQ(started.size(), 1u);
  // The query is not part of the stored file's name.
  EXPECT_EQ(started[0].program, Updates() + "Setup.run");
}

// With an empty key nothing can be verified, so neither check goes to the site, although the offer
// from SetUp is valid and newer. The interactive check says so unless it is quiet.
TEST_F(UpdateSite, ABuildWithoutAKeySaysUpdatesAreOff) {
  // The test programs are built without a key, as a build without -DZEF_UPDATE_KEY is.
  EXPECT_EQ(program_update_key(), "");
  EXPECT_EQ(program_update_check(nullptr, false).key, "");
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    rUpdateCheck check = Check();
    check.key = "";
    check.quiet = quiet;
    send_test::BoxWatch watch;
    EXPECT_FALSE(check_for_update(check));
    // Nothing asked of the site: no wait window, no question, only the status.
    EXPECT_EQ(watch.seen, quiet ? std::vector<std::string>{} : std::vector<std::string>{"Update Check Status"});
  }
  gUpdateAvailable = false;
  // The background check gets the empty key as well and must end with the flag still false.
  auto job = update_check_start(Check().address, "3.20", "");
  for (int i = 0; i < 1000 && job->State() == JOB_RUNNING; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(gUpdateAvailable.load());
  EXPECT_TRUE(started.empty());
}

// The release is the text between the marker and the closing \x01 byte. It is taken only if that
// end is found and the text is not overlong; otherwise the result is empty, which the download job
// treats as not newer.
TEST(UpdateRelease, TheStampIsReadFromTheProgramsBytes) {
  struct Case {
    std::string bytes;
    const char* release;
  };
  // The first row gives its length because a plain literal would end at the first zero byte. The
  // second ties the stamp built into this program to its version constant, so the two cannot drift
  // apart.
  const std::vector<Case> cases = {
      {std::string("ELF\0\0", 5) + "\x01ZEF-RELEASE:3.30\x01" + std::string(100, '\0'), "3.30"},
      {cnReleaseStamp, cnProgramVersion},
      {"no stamp at all", ""},
      {"\x01ZEF-RELEASE:3.30", ""},  // cut before its end
      {"\x01ZEF-RELEASE:" + std::string(40, '9') + "\x01", ""},
  };
  for (const Case& row : cases) EXPECT_EQ(update_release_of(row.bytes), row.release) << row.bytes;
}

// The background check shows no question; its answer is the global flag. 3.20 equals the running
// version and 3.100 reads as .1, so only 3.30 sets it.
TEST_F(UpdateSite, SilentCheckSetsTheFlag) {
  struct Case {
    std::string version;
    bool available;
  };
  for (const Case& row : std::vector<Case>{{"3.30", true}, {"3.20", false}, {"3.100", false}}) {
    Offer("/dl/Setup.run", setup, true, row.version);
    // The first row leaves the flag true, so without this the later rows would fail.
    gUpdateAvailable = false;
    auto job = update_check_start(server->Url("/Quellon-Pictavon.update"), "3.20", signer.KeyBase64());
    for (int i = 0; i < 1000 && job->State() == JOB_RUNNING; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The job counts as done even when there is nothing newer; only the flag tells the cases
    // apart.
    EXPECT_EQ(job->State(), JOB_DONE);
    EXPECT_EQ(gUpdateAvailable.load(), row.available) << row.version;
  }
}

}  // namespace
