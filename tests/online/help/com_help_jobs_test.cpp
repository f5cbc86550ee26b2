/*
 * Runs the help centre's download, check and merge jobs, and the dialogs around them, against a
 * local https server. A test first sets pages by path, then creates a job with the site's address
 * and starts it; Serve answers from the stored pages, and the test compares files, error texts and
 * the requests that arrived. Start(false) returns once the job is over, so results can be read
 * right after it. The found list address and the flags for updates and merging are global, so
 * tests set or clear them before each run that depends on them.
 */
#include "online/help/com_help_jobs.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_installs.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "online/send/com_send_test.h"
#include "tests/support/zef_test_https.h"

namespace {

// What the site answers for a path: status, body, extra header lines; "slow" sends the
// body in pieces over about 1.2 s, "unannounced" without a length.
struct rSitePage {
  int status = 200;
  std::string body{};
  std::string headers{};
  bool slow = false;
  bool unannounced = false;
  // Announces 100000 bytes but sends three, then holds the connection open until the client closes
  // it or 20 seconds have passed. This gives a test a transfer that can be interrupted.
  bool stall = false;
};

// A portable program in <tmp>/prog/ (data in prog/Data/) and the site on a local https
// server whose pages the test sets.
class HelpSite : public ::testing::Test {
protected:
  HelpSite()
      : server([this](const zef_test::HttpRequest& request, zef_test::HttpConnection& c) { Serve(request, c); }) {}

  void SetUp() override {
    // The data folder must exist before the install is settled, as it belongs to the portable
    // layout the jobs take their paths from. The list address is global and could otherwise carry
    // over from an earlier test.
    std::filesystem::create_directories(dir.path() / "prog/Data");
    installs_settle(dir / "prog/Quellon-Pictavon");
    capture_requests_reset();
    help_list_address_set({});
  }
  void TearDown() override { installs_settle(""); }

  // Takes the lock because the server may be answering a request at the same moment. Setting a
  // path again replaces its page, which lets one test change the answer between jobs.
  void Page(const std::string& path, rSitePage page) {
    std::lock_guard lock(mLock);
    mPages[path] = std::move(page);
  }
  int32_t Asked(const std::string& path) {
    int32_t count = 0;
    // The whole request line is compared, so only a GET of exactly this path counts.
    for (const std::string& line : server->RequestLines())
      if (line == "GET " + path + " HTTP/1.1") ++count;
    return count;
  }
  std::string Site() { return server->Url(""); }
  // The folder names end in a slash because callers append file names as plain text.
  std::string Data() const { return dir / "prog/Data/"; }
  std::string Centre() const { return Data() + "HelpCentre/"; }
  // A file that can't be read gives "(none)", which keeps it apart from an empty one in
  // comparisons. Reading is capped at 16 MiB.
  static std::string Read(const std::string& file) {
    std::string bytes;
    return file_read_whole(file, bytes, 1 << 24) ? bytes : "(none)";
  }

  zef_test::TempDir dir;
  zef_test::TrustedHttps server;

private:
  void Serve(const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
    rSitePage page;
    {
      std::lock_guard lock(mLock);
      const auto found = mPages.find(request.target);
      if (found == mPages.end()) {
        // The body of 2000 bytes lies above the smallest accepted download of 1500, so a job that
        // fails here does so because of the status and not the size.
        c.Reply(404, "text/html", std::string(2000, 'n'));
        return;
      }
      // The page is copied so that the lock can be released before sending; a slow answer would
      // otherwise block Page() for more than a second.
      page = found->second;
    }
    if (page.stall) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nabc");
      c.WaitClosed(20000);
    } else if (page.slow || page.unannounced) {
      std::string head = "HTTP/1.1 " + std::to_string(page.status) + " Reply\r\nConnection: close\r\n";
      // Without a length the client learns the end of the body only when the connection closes, so
      // it has no total to work out a percentage from.
      if (!page.unannounced) head += "Content-Length: " + std::to_string(page.body.size()) + "\r\n";
      c.Send(head + "\r\n");
      // Adding 1 gives at most four pieces and keeps the step above zero for bodies under four
      // bytes, where the loop would not advance. For 8000 bytes the pieces are 2001, 2001, 2001
      // and 1997, with 300 ms after each.
      const size_t piece = page.body.size() / 4 + 1;
      for (size_t at = 0; at < page.body.size(); at += piece) {
        if (!c.Send(page.body.substr(at, piece))) return;
        c.Pause(300);
      }
    } else {
      c.Reply(page.status, "application/octet-stream", page.body, page.headers);
    }
  }

  std::mutex mLock;
  std::map<std::string, rSitePage> mPages;
};

// A help list of the site: entries 1 .. count, padded past the floor.
std::string list_text(int32_t count, int32_t rev) {
  rHelpFile list;
  list.Reset();
  for (int32_t id = 1; id <= count; ++id) {
    rHelpEntry* entry = list.entries->Add();
    entry->id = id;
    entry->rev = rev;
    entry->kind = HELP_PDF;
    entry->title = "Item " + std::to_string(id);
    entry->dlink = "docs\\item" + std::to_string(id) + ".pdf";
    // Downloads under 1500 bytes are refused, so the comments serve as padding: with four entries
    // they alone come to 1600 characters.
    entry->comment = std::string(400, 'c');
  }
  return list.Text();
}

std::string job_failure(cWorker& job) {
  std::string text;
  job.GetErrorText(errRunTime, text);
  return text;
}

TEST_F(HelpSite, OneItemBySizeStatusAndRedirect) {
  // A server without encryption that one of the redirects points to. It must get no request at
  // all, which the last line of the test checks.
  zef_test::HttpServer plain([](const zef_test::HttpRequest&, zef_test::HttpConnection& c) {
    c.Reply(200, "text/plain", std::string(3000, 'p'));
  });
  Page("/a/1499", {.body = std::string(1499, 'x')});
  Page("/a/1500", {.body = std::string(1500, 'y')});
  Page("/a/404", {.status = 404, .body = std::string(2000, 'e')});
  Page("/a/500", {.status = 500, .body = std::string(2000, 'e')});
  Page("/a/to-http", {.status = 302, .headers = "Location: " + plain.Url("/x") + "\r\n"});
  Page("/a/to-1500", {.status = 301, .headers = "Location: /a/1500\r\n"});
  struct Case {
    std::string link;
    std::string failure;  // empty: done
    std::string file;     // what the destination holds afterwards
  };
  // The limit lies between 1499 bytes, refused with code 2, and 1500, accepted. Error statuses,
  // the redirect to plain http and links that leave the site all end with code 1. A redirect
  // within the site is followed, and a backslash in a link works like a slash.
  const std::vector<Case> cases = {
      {"a/1499", "File not found on server ! (code 2)", "old"},
      {"a/1500", "", std::string(1500, 'y')},
      {"a/404", "File not found on server ! (code 1)", "old"},
      {"a/500", "File not found on server ! (code 1)", "old"},
      {"a/to-http", "File not found on server ! (code 1)", "old"},
      {"a\\to-1500", "", std::string(1500, 'y')},
      // Nothing off the site.
      {"../a/1500", "File not found on server ! (code 1)", "old"},
      {"https://127.0.0.1/a/1500", "File not found on server ! (code 1)", "old"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.link);
    const std::string destination = Centre() + "item.pdf";
    // The folder is still there from the second row on, so an existing one is as good as a new
    // one.
    ASSERT_TRUE(dir_create(Centre(), cnDirPrivate) || dir_exists(Centre()));
    ASSERT_TRUE(file_write_whole(destination, "old"));
    auto job = make_worker<cDownloadFileFromLink>(Site(), row.link, "", "Item", destination);
    EXPECT_EQ(job->Start(false), row.failure.empty());
    EXPECT_EQ(job_failure(*job), row.failure);
    // A failed download keeps the previous revision; no temporary file is left.
    EXPECT_EQ(Read(destination), row.file);
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Centre())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
  }
  EXPECT_EQ(plain.Requests(), 0);
}

TEST_F(HelpSite, ProgressShowsOnlyWithAKnownLength) {
  const std::string body(8000, 'z');
  Page("/known", {.body = body, .slow = true});
  Page("/unknown", {.body = body, .unannounced = true});
  struct Case {
    std::string link;
    bool percent;  // a percentage was shown
    std::string message;
  };
  // The title in the message is cut after 20 characters, here just behind "than ", and "..." is
  // added. Without a known length there is neither a percentage nor a message, yet the file
  // arrives whole.
  const std::vector<Case> cases = {
      {"known", true, "Downloading \"A name of more than ...\""},
      {"unknown", false, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.link);
    auto job = make_worker<cDownloadFileFromLink>(Site(), row.link, "", "A name of more than twenty letters",
                                                  Centre() + "p.bin");
    ASSERT_TRUE(job->Start(false)) << job_failure(*job);
    EXPECT_EQ(job->GetProgress() > 0, row.percent);
    EXPECT_LE(job->GetProgress(), 100);
    std::string message;
    job->GetMessage(message);
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(Read(Centre() + "p.bin"), body);
  }
}

TEST_F(HelpSite, PreviewGoesWhereTheWindowLooksAndIsFetchedOnce) {
  Page("/docs/i.pdf", {.body = std::string(2000, 'i')});
  Page("/pics/i.png", {.body = std::string(1600, 'p')});
  // The second round fetches the item again but finds the preview already on disk, which explains
  // the counts of 2 and 1 below.
  for (int round = 0; round < 2; ++round) {
    auto job = make_worker<cDownloadFileFromLink>(Site(), "docs/i.pdf", "pics\\i.png", "I", Centre() + "sub/i.pdf");
    ASSERT_TRUE(job->Start(false)) << job_failure(*job);
  }
  EXPECT_EQ(Read(Centre() + "sub/i.pdf"), std::string(2000, 'i'));
  // The preview lands directly in the help centre folder although the item went to a subfolder,
  // since its path is derived from the link alone.
  EXPECT_EQ(Read(help_preview_local_path(Data(), "pics\\i.png")), std::string(1600, 'p'));
  EXPECT_EQ(Asked("/docs/i.pdf"), 2);
  EXPECT_EQ(Asked("/pics/i.png"), 1);
  // A failing preview fails nothing.
  auto job = make_worker<cDownloadFileFromLink>(Site(), "docs/i.pdf", "pics/missing.png", "I", Centre() + "i.pdf");
  EXPECT_TRUE(job->Start(false)) << job_failure(*job);
}

TEST_F(HelpSite, ListStopsAtTheFirstFailingItem) {
  Page("/d/one.pdf", {.body = std::string(1500, '1')});
  // This page exists, so the missing request for it further down proves that the list stopped at
  // the failure. "d/two.pdf" has no page and is answered with 404.
  Page("/d/three.pdf", {.body = std::string(1500, '3')});
  cHelpEntries entries;
  const char* links[] = {"d/one.pdf", "d/skipped.pdf", "d/two.pdf", "d/three.pdf"};
  for (int i = 0; i < 4; ++i) {
    rHelpEntry* entry = entries.Add();
    entry->id = i + 1;
    entry->rev = 5;
    entry->drev = 1;
    entry->title = "Entry number " + std::to_string(i + 1) + " with a rather long title";
    entry->dlink = links[i];
    // Only the second entry is unchecked, and it must be skipped without a request.
    entry->checked = i != 1;
  }
  // The job works on the caller's entries and changes them, so they have to outlive it.
  auto job = make_worker<cDownloadFilesByList>(Site(), &entries);
  std::string title;
  job->GetProgressTitle(title);
  EXPECT_EQ(title, "Wait please ...");
  EXPECT_FALSE(job->Start(false));
  // The error text carries the full title, unlike the progress message, which shortens it.
  EXPECT_EQ(job_failure(*job), "File \"Entry number 3 with a rather long title\" not found on server ! (code 1)");
  // A finished item takes over rev as its drev, here 5. The skipped, the failed and the unreached
  // entries keep their 1, so they still count as outdated.
  const int32_t drevs[] = {5, 1, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(entries.At(i + 1)->drev, drevs[i]) << i;
  EXPECT_EQ(Read(Centre() + "one.pdf"), std::string(1500, '1'));
  EXPECT_EQ(Asked("/d/skipped.pdf"), 0);
  EXPECT_EQ(Asked("/d/three.pdf"), 0);

  // The progress text cuts the title at 30 letters and counts the items.
  Page("/d/slow.pdf", {.body = std::string(6000, 's'), .slow = true});
  cHelpEntries one;
  rHelpEntry* entry = one.Add();
  entry->id = 9;
  entry->title = "A title that runs past thirty letters";
  entry->dlink = "d/slow.pdf";
  entry->checked = true;
  auto slow = make_worker<cDownloadFilesByList>(Site(), &one);
  ASSERT_TRUE(slow->Start(false)) << job_failure(*slow);
  std::string message;
  slow->GetMessage(message);
  EXPECT_EQ(message, "Downloading \"A title that runs past thirty ...\"");
  slow->GetProgressTitle(title);
  EXPECT_EQ(title, "1 of 1");
}

TEST_F(HelpSite, CancelFailsWithoutAMessageAndKeepsTheOldFile) {
  Page("/stall.pdf", {.stall = true});
  const std::string destination = Centre() + "stall.pdf";
  ASSERT_TRUE(dir_create(Centre(), cnDirPrivate));
  ASSERT_TRUE(file_write_whole(destination, "old"));
  auto job = make_worker<cDownloadFileFromLink>(Site(), "stall.pdf", "", "Stalled", destination);
  send_test::BoxWatch watch({{"Wait please ...", [this](TFormDlg& box) {
                                // The click waits until the server has received the request, so
                                // the cancel hits a running transfer and not a job that has yet to
                                // connect.
                                server->WaitRequests(1, 5000);
                                box.Button(DLG_CANCEL)->click();
                              }}});
  EXPECT_FALSE(help_job_run(*job, {.message = "Downloading"}));
  // A cancelled job ends in the failed state like any other failure; UserCancelled() is what tells
  // them apart. The list of boxes seen shows that no failure message followed.
  EXPECT_EQ(job->State(), JOB_FAILED);
  EXPECT_TRUE(job->UserCancelled());
  EXPECT_EQ(watch.seen, std::vector<std::string>{"Wait please ..."});
  EXPECT_EQ(Read(destination), "old");
}

TEST_F(HelpSite, ChecksFindOnlyANewerListOnTheSite) {
  // The same server under another host name, to show that a list address is compared by its host
  // and not by where it leads.
  const std::string other_host = "https://localhost:" + std::to_string(server->Port());
  struct Case {
    std::string proxy;  // the proxy document; empty: none (404)
    int32_t current;
    bool found;
  };
  auto proxy = [](const std::string& url, const std::string& lid) {
    return "~\\proxy@help_centre\\\r\n~<url=\"" + url + "\";lid=" + lid + ">\r\n~\\\\\r\n";
  };
  const std::string list = Site() + "/lists/new.help";
  // The id must be above the current one and also positive: -3 is greater than -5 but still
  // doesn't count. The remaining rows offer a newer id under an address that isn't accepted: plain
  // http, another host, a user name before the host, or none at all.
  const std::vector<Case> cases = {
      {proxy(list, "12"), 11, true},
      {proxy(list, "12"), 12, false},
      {proxy(list, "-3"), -5, false},
      {proxy(list, "-3"), 0, false},
      {proxy("http://127.0.0.1:" + std::to_string(server->Port()) + "/lists/new.help", "12"), 11, false},
      {proxy(other_host + "/lists/new.help", "12"), 11, false},
      {proxy("https://user@127.0.0.1:" + std::to_string(server->Port()) + "/l.help", "12"), 11, false},
      {proxy("", "12"), 11, false},
      {"", 11, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.proxy);
    if (row.proxy.empty()) {
      // The body is a valid document with a high id, so only the status can be the reason for
      // ignoring it.
      Page("/Quellon-Pictavon.proxy", {.status = 404, .body = proxy(list, "99")});
    } else {
      Page("/Quellon-Pictavon.proxy", {.body = row.proxy});
    }
    // A pending merge request and an old address are dropped by every check.
    gHelpMergeRequest = true;
    help_list_address_set("https://old/");
    auto job = make_worker<cHelpUpdatesCheck>(Site() + "/Quellon-Pictavon.proxy", row.current);
    // Finding nothing, even without a proxy document, is a normal result and not a failure of the
    // job.
    EXPECT_TRUE(job->Start(false));
    EXPECT_FALSE(gHelpMergeRequest);
    EXPECT_EQ(gHelpUpdatesAvailable.load(), row.found);
    EXPECT_EQ(help_list_address(), row.found ? list : "");
  }
  // The silent check runs on its own thread.
  Page("/Quellon-Pictavon.proxy", {.body = proxy(list, "12")});
  // The last row above left the flag for available updates off, so its true value below must come
  // from this check. The loop waits up to 10 seconds, in steps of 10 ms.
  auto silent = help_updates_check_start(Site() + "/Quellon-Pictavon.proxy", 3);
  for (int i = 0; i < 1000 && silent->State() == JOB_RUNNING; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(silent->State(), JOB_DONE);
  EXPECT_TRUE(gHelpUpdatesAvailable);
}

TEST_F(HelpSite, MergeFailuresKeepTheLocalList) {
  const std::string installed = dir / "prog/Quellon-Pictavon.help";
  const std::string local = Data() + "Quellon-Pictavon.help";
  const std::string site_list = list_text(6, 2);
  // Makes sure that cutting the text to 1499 bytes below really shortens it to one byte under the
  // limit.
  ASSERT_GE(site_list.size(), 1500u);
  Page("/ok.help", {.body = site_list});
  Page("/short.help", {.body = site_list.substr(0, 1499)});
  Page("/large.help", {.body = std::string(cnDocumentMaxBytes + 1, ' ')});
  // The padding lifts the text over the size limit, so the job gets as far as parsing it and fails
  // there.
  Page("/garbage.help", {.body = "~[entry" + std::string(2000, ' ')});
  struct Case {
    std::string address;
    std::string installed;  // empty: none
    std::string local;      // empty: none; "/": a folder in its place
    std::string failure;
  };
  const std::string mine = list_text(3, 1);
  // The rows follow the job's steps: download, size limits, parsing, loading the local list,
  // saving. If there is no local list, the installed one takes its place, so code 5 needs both to
  // be absent. A folder at the local path lets the job get as far as saving, where it fails with
  // code 7.
  const std::vector<Case> cases = {
      {"/missing.help", mine, mine, "File not found on server ! (code 1)"},
      {"/short.help", mine, mine, "File not found on server ! (code 2)"},
      {"/large.help", mine, mine, "Failed to process downloaded data ! (code 3)"},
      {"/garbage.help", mine, mine, "Failed to process downloaded data ! (code 4)"},
      {"/ok.help", "", "", "Can't load local data ! (code 5)"},
      {"/ok.help", mine, "~[entry", "Can't parse local data ! (code 6)"},
      {"/ok.help", mine, "/", "Failed to save the new Help Results (code 7) ! Not enough disk space ?"},
      {"/ok.help", mine, mine, ""},
      {"/ok.help", mine, "", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.address + " " + row.failure);
    // The previous row may have left a folder at this path, so it is removed with all its
    // contents.
    std::filesystem::remove_all(local);
    std::filesystem::remove(installed);
    if (!row.installed.empty()) {
      ASSERT_TRUE(file_write_whole(installed, row.installed));
    }
    if (row.local == "/") {
      std::filesystem::create_directories(local);
    } else if (!row.local.empty()) {
      ASSERT_TRUE(file_write_whole(local, row.local));
    }
    gHelpNewestListId = 0;
    auto job = make_worker<cHelpUpdatesMerge>(Site() + row.address, local, installed);
    EXPECT_EQ(job->Start(false), row.failure.empty());
    EXPECT_EQ(job_failure(*job), row.failure);
    if (!row.failure.empty()) {
      if (row.local != "/") {
        EXPECT_EQ(Read(local), row.local.empty() ? "(none)" : row.local);
      }
      // The newest id is published only after a complete merge; a failure at any of the steps
      // leaves the 0 set before the run.
      EXPECT_EQ(gHelpNewestListId.load(), 0);
    } else {
      EXPECT_EQ(gHelpNewestListId.load(), 6);
      rHelpFile merged(local);
      cFileFlow flow(local, cnFileModeRead);
      ASSERT_TRUE(flow.Open() && merged.Read(&flow));
      EXPECT_EQ(merged.HighestId(), 6);
      // The local list ends at id 3, so entry 6 was unknown to it and has to be marked as new.
      EXPECT_TRUE(merged.entries->FindById(6)->isnew);
    }
  }
}

TEST_F(HelpSite, MergeUnderTheBoxAndTheQuestion) {
  const std::string local = Data() + "Quellon-Pictavon.help";
  const std::string installed = dir / "prog/Quellon-Pictavon.help";
  ASSERT_TRUE(file_write_whole(installed, list_text(2, 1)));
  Page("/new.help", {.body = list_text(4, 1)});
  help_list_address_set(Site() + "/new.help");
  {
    send_test::BoxWatch watch;
    // No local list exists yet, so the merge starts from the installed one and creates the local
    // file.
    EXPECT_TRUE(merge_help_updates(nullptr, installed, false, local));
    EXPECT_EQ(gHelpNewestListId.load(), 4);
  }
  help_list_address_set(Site() + "/gone.help");
  {
    send_test::BoxWatch watch;
    EXPECT_FALSE(merge_help_updates(nullptr, installed, false, local));
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"Wait please ...", "Download Failure"}));
  }
  struct Case {
    uint8_t press;  // the button; 0xFF: Escape
    bool yes;
  };
  // The question's buttons carry other labels than their ids suggest: DLG_NO shows "Yes" and
  // DLG_CANCEL shows "No". Pressing DLG_NO therefore accepts the update, and Escape counts as
  // declining.
  for (const Case& row : {Case{DLG_NO, true}, Case{DLG_CANCEL, false}, Case{0xFF, false}}) {
    gHelpUpdatesAvailable = true;
    send_test::BoxWatch watch({{"Help Centre Update Available", [row](TFormDlg& box) {
                                  EXPECT_EQ(box.Button(DLG_NO)->text().toStdString(), "Yes");
                                  EXPECT_EQ(box.Button(DLG_CANCEL)->text().toStdString(), "No");
                                  if (row.press == 0xFF) {
                                    box.reject();
                                  } else {
                                    box.Button(row.press)->click();
                                  }
                                }}});
    EXPECT_EQ(ask_help_update(nullptr, false), row.yes);
    // The flag is cleared whatever the answer was, which is why each row sets it again.
    EXPECT_FALSE(gHelpUpdatesAvailable);
  }
}

TEST_F(HelpSite, RefreshCommandSteps) {
  const std::string proxy_address = Site() + "/Quellon-Pictavon.proxy";
  Page("/Quellon-Pictavon.proxy",
       {.body = "~\\proxy@help_centre\\\r\n~<url=\"" + Site() + "/new.help\";lid=20>\r\n~\\\\\r\n"});
  // The two questions accept with different buttons: the one about the connection with DLG_YES,
  // the one about the update with DLG_NO.
  auto yes = [](TFormDlg& box) { box.Button(DLG_YES)->click(); };
  auto merge_yes = [](TFormDlg& box) { box.Button(DLG_NO)->click(); };
  struct Case {
    const char* name;
    bool update_known;
    int32_t list_id;
    bool dont_ask;
    bool quiet;
    std::map<std::string, send_test::BoxWatch::tAct> acts;
    eHelpRefreshEnd end;
    std::vector<std::string> seen;
    bool unchecked;  // the window's Auto Check box was unticked
  };
  // The order of the boxes shows the path taken. A known update goes straight to the question, and
  // a list id of 0 ends the command before any box. Otherwise permission is asked for unless
  // dont_ask is set, then the check runs. The site offers id 20, so 5 leads to the question and 20
  // to the status box, which quiet leaves out.
  const std::vector<Case> cases = {
      {"known update, Yes", true, 5, true, false, {{"Help Centre Update Available", merge_yes}}, HELP_REFRESH_MERGE,
       {"Help Centre Update Available"}, false},
      {"no list id", false, 0, true, false, {}, HELP_REFRESH_NOTHING, {}, false},
      {"not allowed on line", false, 5, false, false, {}, HELP_REFRESH_NOTHING, {"Allow Internet Connection ?"}, true},
      {"allowed, newer list, Yes", false, 5, false, false,
       {{"Allow Internet Connection ?", yes}, {"Help Centre Update Available", merge_yes}}, HELP_REFRESH_MERGE,
       {"Allow Internet Connection ?", "Wait please ...", "Help Centre Update Available"}, false},
      {"nothing newer", false, 20, true, false, {}, HELP_REFRESH_NOTHING, {"Wait please ...", "Update Check Status"},
       false},
      {"nothing newer, quiet", false, 20, true, true, {}, HELP_REFRESH_NOTHING, {"Wait please ..."}, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The command gets a pointer to this flag, so each row works on its own copy and the table
    // stays unchanged.
    bool dont_ask = row.dont_ask;
    bool unchecked = false;
    rHelpRefresh refresh{.update_available = row.update_known,
                         .list_id = row.list_id,
                         .quiet = row.quiet,
                         .proxy_address = proxy_address,
                         .dont_ask = &dont_ask,
                         .auto_check = true,
                         .uncheck_auto_check = [&unchecked] { unchecked = true; }};
    send_test::BoxWatch watch(row.acts);
    EXPECT_EQ(help_refresh_run(refresh), row.end);
    EXPECT_EQ(watch.seen, row.seen);
    EXPECT_EQ(unchecked, row.unchecked);
    // Quiet holds for one run only: the command resets it however it ends.
    EXPECT_FALSE(refresh.quiet);
  }
}

}  // namespace
