/*
 * Runs the help window against a real data folder and a local https server. The fixture provides
 * the list, the status file and item 1's old revision, answers requests from a table of pages, and
 * gives the window pointers to its own fields for settings and for the item to open. A test
 * typically shows a tab, focuses an item by id and calls a command, then looks at widgets, files
 * and the requests the server saw. The last tab and row are kept in globals, so one window's end
 * shapes the next one's start.
 */
#include "online/help/form_help.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QBuffer>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_info.h"
#include "framework/core/zef_base_lists.h"
#include "framework/system/zef_platform_file.h"
#include "online/help/com_help_view.h"
#include "online/send/com_send_test.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/controls/qln_test_scroll.h"
#include "tests/online/help/help_test_site.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_https.h"

namespace {

// A PNG past the size floor: noise does not compress.
std::string noisy_png() {
  // 48 by 48 random pixels hold 6912 bytes of colour that compression can hardly shrink; the fixed
  // seed gives the same pixels in each run.
  QImage image(48, 48, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) image.setPixel(x, y, random() & 0xFFFFFF);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Docs: 1 an update on disk, 2 and 3 to fetch, 5 with a preview; Links: a web page and an
// answer; New: item 5.
const help_test::rSiteItem cnWindowItems[] = {
    {1, HELP_PDF, "Guide", "Docs", "docs\\guide.pdf", "", 2, "20", HELP_SIZE_KB, false},
    {2, HELP_PDF, "Manual", "Docs", "docs\\manual.pdf", "", 1, "1.5", HELP_SIZE_KB, false},
    {3, HELP_ZIP, "Pack", "Docs", "docs\\pack.zip", "", 1, "2", HELP_SIZE_MB, false},
    {4, HELP_HTTP, "Site", "Links", "https://example.org/page", "", 1, "", HELP_SIZE_NONE, false},
    {5, HELP_PNG, "Shot", "Docs", "docs\\shot.png", "prev\\shot-p.png", 1, "", HELP_SIZE_NONE, true},
    {6, HELP_FAQ, "Question", "Links", "", "", 1, "", HELP_SIZE_NONE, false, 0, "The answer."},
};

// The data folder of a portable program with the list above, item 1 on disk (revision 1,
// seen 3 times), and the site on a local https server.
class HelpWindow : public ::testing::Test {
protected:
  HelpWindow()
      : server([this](const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
          // The page is copied under the lock and sent after it is released, so a slow reply does
          // not hold up Page and Drop.
          std::string body;
          {
            std::lock_guard lock(mLock);
            const auto found = mPages.find(request.target);
            if (found == mPages.end()) {
              // Even the error has a sizeable body, so a download has to go by the status and not
              // by how much arrived.
              c.Reply(404, "text/html", std::string(2000, 'n'));
              return;
            }
            body = found->second;
          }
          c.Reply(200, "application/octet-stream", body);
        }) {}

  void SetUp() override {
    ASSERT_TRUE(site.Written());
    // Backslashes of an item's link are slashes in the address: docs\guide.pdf is asked for as
    // /docs/guide.pdf. There is no page for /docs/shot.png, so a download of item 5 itself would
    // get the 404.
    Page("/docs/guide.pdf", std::string(3000, 'g'));
    Page("/docs/manual.pdf", std::string(3000, 'm'));
    Page("/docs/pack.zip", std::string(4000, 'z'));
    Page("/prev/shot-p.png", noisy_png());
  }
  // With boxes, "Show this window at program startup" and "Auto Check" show too.
  std::unique_ptr<TFormHelp> Window(bool open_on_new = false, bool boxes = false,
                                    std::string support = "Ask ~<href=\"https://example.org/support\">us~>.") {
    // The window gets addresses of the fixture's fields, so a test can read what it stored after
    // it has closed; the fixture must outlive each window.
    rHelpSettings settings{.dont_ask = &dont_ask, .list_id = &list_id};
    if (boxes) {
      settings.show_at_start = &show_at_start;
      settings.auto_check = &auto_check;
    }
    auto window = std::make_unique<TFormHelp>(
        nullptr, rHelpWindowOptions{.open_on_new = open_on_new,
                                    .open = &open,
                                    .settings = settings,
                                    .support_text = std::move(support),
                                    .status_file = Data() + "Quellon-Pictavon.help-stats",
                                    .list_file = Data() + "Quellon-Pictavon.help",
                                    .installed_list = site.dir / "prog/Quellon-Pictavon.help",
                                    .site = server->Url(""),
                                    .proxy_address = server->Url("/Quellon-Pictavon.proxy")});
    window->show();
    // Showing is finished by events, so they run once before a test asks for visibility or focus.
    zef_test::run_events(20);
    return window;
  }

  void Page(const std::string& path, std::string body) {
    std::lock_guard lock(mLock);
    mPages[path] = std::move(body);
  }
  // From now on the path gets the 404 reply, which is how a test makes a download fail.
  void Drop(const std::string& path) {
    std::lock_guard lock(mLock);
    mPages.erase(path);
  }
  // Compares whole request lines, so a path that merely begins alike is not counted. A request
  // answered with 404 counts like one that got its page.
  int32_t Asked(const std::string& path) {
    int32_t count = 0;
    for (const std::string& line : server->RequestLines())
      if (line == "GET " + path + " HTTP/1.1") ++count;
    return count;
  }
  static std::vector<std::string> TabNames(TFormHelp& window) {
    std::vector<std::string> names;
    for (int i = 0; i < window.Tabs()->count(); ++i) names.push_back(window.Tabs()->tabText(i).toStdString());
    return names;
  }
  // The row of an item on the shown tab.
  static int32_t RowOf(TFormHelp& window, int32_t id) {
    // On a text tab there is no list tab, the loop does not start and the result is -1, as for an
    // item on another tab.
    const rHelpTab* tab = window.CurrentListTab();
    for (size_t i = 0; tab && i < tab->refs.size(); ++i)
      if (tab->refs[i]->id == id) return int32_t(i);
    return -1;
  }
  static void Focus(TFormHelp& window, int32_t id) {
    // A row of -1 makes an invalid index, which focuses nothing, so the tab with the item has to
    // be shown first.
    window.View()->setCurrentIndex(window.Model()->index(RowOf(window, id), HELP_COL_TITLE));
  }
  static rHelpEntry& Item(TFormHelp& window, int32_t id) { return *window.List().entries->FindById(id); }
  std::string Data() const { return site.Data(); }
  std::string Centre() const { return site.Centre(); }
  static std::string Read(const std::string& file) {
    std::string bytes;
    return file_read_whole(file, bytes, 1 << 20) ? bytes : "(none)";
  }

  // The status gives item 1 drev 1 and 3 views, while the list has it at revision 2: with
  // guide.pdf on disk that makes the pending update the tests work with.
  help_test::LocalSite site{{.welcome = "~<b>Welcome~> to the help centre.",
                             .tabs = {"Docs", "Links"},
                             .items = {std::begin(cnWindowItems), std::end(cnWindowItems)},
                             .status = "~\\help@status\\\r\n  ~{stat <id=1;views=3;drev=1>}\r\n~\\\\\r\n",
                             .files = {{"guide.pdf", "old revision"}}}};
  zef_test::TrustedHttps server;
  rOpenParams open;
  bool dont_ask = true;
  bool show_at_start = false, auto_check = false;
  int32_t list_id = 0;

private:
  // Guards mPages between the server's handler and the test's Page and Drop.
  std::mutex mLock;
  std::map<std::string, std::string> mPages;
};

}  // namespace

TEST_F(HelpWindow, TabsAndTheirRestoring) {
  {
    auto window = Window();
    EXPECT_EQ(TabNames(*window), (std::vector<std::string>{"Welcome", "Docs", "Links", "New", "Support"}));
    EXPECT_EQ(list_id, 6);
    // "Welcome" first: the text fills the window, no command works.
    EXPECT_EQ(window->CurrentTab(), 0);
    EXPECT_FALSE(window->View()->isVisible());
    EXPECT_TRUE(window->PreviewPane()->isVisible());
    EXPECT_FALSE(window->DownloadAction()->isEnabled());
    EXPECT_FALSE(window->CheckAllAction(true)->isEnabled());
    EXPECT_FALSE(window->OpenButton()->isVisible());
    window->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(window->View()->isVisible());
    EXPECT_EQ(window->Model()->rowCount({}), 4);
    Focus(*window, 3);
    window->Tabs()->setCurrentIndex(4);  // "Support": the text again
    EXPECT_FALSE(window->View()->isVisible());
    window->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(window->FocusedEntry()->id, 3);  // the tab kept its row
    window->close();
  }
  // Both values outlive the window. The row counts from 0, so item 3, third on Docs after 1 and 2,
  // gives 2.
  EXPECT_EQ(gHelpLastTab, 1);
  EXPECT_EQ(gHelpFocusedNode, 2);
  {
    auto window = Window();
    EXPECT_EQ(window->CurrentTab(), 1);
    EXPECT_EQ(window->FocusedEntry()->id, 3);
    window->close();
  }
  {
    // Asking for New beats the remembered tab, and item 5 is focused as the only new one.
    auto window = Window(true);
    EXPECT_EQ(window->Tabs()->tabText(window->CurrentTab()).toStdString(), "New");
    EXPECT_EQ(window->FocusedEntry()->id, 5);
  }
  // A list that cannot be read leaves "Support" alone.
  std::filesystem::remove(Data() + "Quellon-Pictavon.help");
  auto bare = Window();
  EXPECT_EQ(TabNames(*bare), std::vector<std::string>{"Support"});
}

TEST_F(HelpWindow, RowsChecksAndCounts) {
  auto window = Window();
  window->Tabs()->setCurrentIndex(1);
  QAbstractTableModel* model = window->Model();
  struct Case {
    int32_t id;
    const char* status;
    const char* size;
    bool checkable;
  };
  // Item 1 has no check box although it can be updated, since an update is fetched through the
  // focus; item 5 has no size and shows a dash.
  for (const Case& row : {Case{1, "Update Available", "20 KB", false}, Case{2, "On Internet", "1.5 KB", true},
                          Case{3, "On Internet", "2 MB", true}, Case{5, "On Internet", "-", true}}) {
    SCOPED_TRACE(row.id);
    const int32_t r = RowOf(*window, row.id);
    EXPECT_EQ(model->index(r, HELP_COL_STATUS).data().toString().toStdString(), row.status);
    EXPECT_EQ(model->index(r, HELP_COL_SIZE).data().toString().toStdString(), row.size);
    // Role and flag must agree: a valid state draws the box, the flag lets the user change it.
    EXPECT_EQ(model->index(r, HELP_COL_CHECK).data(Qt::CheckStateRole).isValid(), row.checkable);
    EXPECT_EQ(bool(model->flags(model->index(r, HELP_COL_CHECK)) & Qt::ItemIsUserCheckable), row.checkable);
  }
  EXPECT_TRUE(window->CheckTabAction(true)->isEnabled());
  EXPECT_TRUE(window->CheckAllAction(true)->isEnabled());
  EXPECT_EQ(window->Counts()->text().toStdString(), "");
  window->SetRowChecked(RowOf(*window, 2), true);
  EXPECT_EQ(window->Counts()->text().toStdString(), "Files: 1, Size: 1.5 KB");
  EXPECT_EQ(window->DownloadText(), "1 file (1.5 KB)");
  window->CheckTab(true);
  EXPECT_EQ(window->CheckedCount(), 3);
  // 1500 + 2000000 bytes are 2.0015 MB; item 5 has no size and adds nothing, but still counts as
  // the third file.
  EXPECT_EQ(window->DownloadText(), "3 files (2.0015 MB)");
  // The web link's tab has nothing to check, but other tabs do.
  window->Tabs()->setCurrentIndex(2);
  EXPECT_FALSE(window->CheckTabAction(true)->isEnabled());
  EXPECT_TRUE(window->CheckAllAction(false)->isEnabled());
  EXPECT_EQ(window->Model()->index(RowOf(*window, 4), HELP_COL_CHECK).data(Qt::CheckStateRole).isValid(), false);
  window->CheckAll(false);
  EXPECT_EQ(window->CheckedCount(), 0);
  EXPECT_EQ(window->Counts()->text().toStdString(), "");
}

TEST_F(HelpWindow, KindAndRefreshIconsAreCarried) {
  embedded_files_register();
  // Every kind but the separator names a picture the program carries.
  for (uint8_t kind = 0; kind < HELP_BREAK; ++kind) {
    SCOPED_TRACE(int(kind));
    const std::string name = help_kind_icon(kind);
    ASSERT_FALSE(name.empty());
    EXPECT_NE(resource_find(name), nullptr);
  }
  EXPECT_EQ(help_kind_icon(HELP_BREAK), "");
  auto window = Window();
  window->Tabs()->setCurrentIndex(1);
  QAbstractTableModel* model = window->Model();
  const int32_t pdf = RowOf(*window, 1), zip = RowOf(*window, 3);
  const auto icon = [&](int32_t row, int column) {
    return model->index(row, column).data(Qt::DecorationRole).value<QIcon>();
  };
  // Only the title column shows the kind, and two kinds show two pictures.
  ASSERT_FALSE(icon(pdf, HELP_COL_TITLE).isNull());
  ASSERT_FALSE(icon(zip, HELP_COL_TITLE).isNull());
  // The pictures are compared as images, since QIcon objects have no comparison of their own.
  EXPECT_NE(icon(pdf, HELP_COL_TITLE).pixmap(16).toImage(), icon(zip, HELP_COL_TITLE).pixmap(16).toImage());
  EXPECT_TRUE(icon(pdf, HELP_COL_STATUS).isNull());
  // The refresh command changes its picture with an update on offer.
  const QImage plain = window->RefreshAction()->icon().pixmap(16).toImage();
  ASSERT_FALSE(plain.isNull());
  window->SetUpdateAvailable(true);
  const QImage update = window->RefreshAction()->icon().pixmap(16).toImage();
  ASSERT_FALSE(update.isNull());
  EXPECT_NE(plain, update);
  window->SetUpdateAvailable(false);
  EXPECT_EQ(window->RefreshAction()->icon().pixmap(16).toImage(), plain);
}

TEST_F(HelpWindow, DownloadsCheckedFirstThenTheFocusedUpdate) {
  auto window = Window();
  window->Tabs()->setCurrentIndex(1);
  // With a checked item the checked one comes, not the focused update.
  window->SetRowChecked(RowOf(*window, 3), true);
  // Item 1 has an update and the focus, item 3 a check mark, so both could be downloaded; the
  // check wins.
  Focus(*window, 1);
  {
    send_test::BoxWatch watch;
    window->Download();
  }
  EXPECT_EQ(Asked("/docs/pack.zip"), 1);
  EXPECT_EQ(Asked("/docs/guide.pdf"), 0);
  EXPECT_EQ(Item(*window, 3).local_state, HELP_LOCAL_ON_DISK);
  EXPECT_FALSE(Item(*window, 3).checked);
  EXPECT_EQ(window->CheckedCount(), 0);
  EXPECT_EQ(Item(*window, 1).views, 3);  // the list download leaves views alone
  EXPECT_FALSE(help_row_look(Item(*window, 1)).bold);

  // A failed update keeps the revision the user had.
  Drop("/docs/guide.pdf");
  {
    send_test::BoxWatch watch;
    // Nothing is checked any more, so Download now takes the focused item 1, whose page is gone.
    window->Download();
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"Wait please ...", "Download Failure"}));
  }
  EXPECT_EQ(Read(Centre() + "guide.pdf"), "old revision");
  // drev stays behind the list's revision 2, so the update is still on offer.
  EXPECT_EQ(Item(*window, 1).drev, 1);

  // Then the focused update: downloaded, and bold again as unopened.
  Page("/docs/guide.pdf", std::string(3000, 'g'));
  {
    send_test::BoxWatch watch;
    window->Download();
  }
  EXPECT_EQ(Read(Centre() + "guide.pdf"), std::string(3000, 'g'));
  EXPECT_EQ(Item(*window, 1).drev, 2);
  // A new revision starts unseen: the 3 views drop to 0, which brings the bold title back.
  EXPECT_EQ(Item(*window, 1).views, 0);
  const QModelIndex title = window->Model()->index(RowOf(*window, 1), HELP_COL_TITLE);
  EXPECT_TRUE(title.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(title.data(Qt::DisplayRole).toString().toStdString(), "Guide");
  EXPECT_EQ(window->Model()->index(RowOf(*window, 1), HELP_COL_STATUS).data().toString().toStdString(), "Downloaded");
}

TEST_F(HelpWindow, PreviewFetchesOnlyAMissingImage) {
  auto window = Window();
  window->Tabs()->setCurrentIndex(1);
  Focus(*window, 5);
  EXPECT_TRUE(window->PreviewAction()->isEnabled());
  {
    send_test::BoxWatch watch;
    window->Preview();
  }
  EXPECT_EQ(Asked("/prev/shot-p.png"), 1);
  // The picture is stored under the last part of its link, directly in the help folder and without
  // prev.
  EXPECT_TRUE(file_exists(Centre() + "shot-p.png"));
  EXPECT_FALSE(window->PreviewAction()->isEnabled());
  EXPECT_TRUE(window->PreviewPane()->isVisible());
  // The picture is there now, so the call must not reach the server and the count stays 1.
  window->Preview();
  EXPECT_EQ(Asked("/prev/shot-p.png"), 1);
}

TEST_F(HelpWindow, OpenHandsBackWebLinksAndItemsOnDisk) {
  auto window = Window();
  window->Tabs()->setCurrentIndex(1);
  // Not on disk: a view is counted, the window stays.
  Focus(*window, 2);
  window->Open();
  EXPECT_EQ(Item(*window, 2).views, 1);
  EXPECT_TRUE(window->isVisible());
  // result still has its starting 0, which tells the caller that there is nothing to open.
  EXPECT_EQ(open.result, 0);
  // A web link passes its address and closes the window with OK.
  window->Tabs()->setCurrentIndex(2);
  Focus(*window, 4);
  EXPECT_TRUE(window->OpenButton()->isVisible());
  window->Open();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(open.result, 1);
  EXPECT_EQ(open.action, HELP_HTTP);
  EXPECT_EQ(open.target, "https://example.org/page");
  // The views reached the status file when the window hid.
  EXPECT_NE(Read(Data() + "Quellon-Pictavon.help-stats").find("~{stat <id=2;views=1;drev=0>}"), std::string::npos);
}

// The list (or the text pane of "Welcome" and "Support") has the focus once the window shows;
// Tab goes on over the tool bar, "Auto Check", "Show this window at program startup",
// "Open" and "Close" to the tabs and back.
TEST_F(HelpWindow, TheListOrPaneStartsAndTabRunsTopDown) {
  // The second argument adds the two boxes, since toolAutoCheck and showStart are part of the
  // expected round.
  auto window = Window(false, true);
  const qln_test::rTabRound round = qln_test::tab_round(*window);
  ASSERT_GE(round.names.size(), 6u);
  // Which of the two comes depends on the tab, and that may be the one an earlier test in the same
  // process left in the globals.
  EXPECT_TRUE(round.names.front() == "vtList" || round.names.front() == "preview") << round.names.front();
  const std::vector<std::string> tail = {"toolAutoCheck", "showStart", "helpOpen", "helpCancel", "tabsTop"};
  std::vector<std::string> last;
  // Names outside tail are dropped and the order of the round is kept, so tool buttons in between
  // do not matter.
  for (const std::string& name : round.names)
    if (std::find(tail.begin(), tail.end(), name) != tail.end()) last.push_back(name);
  std::vector<std::string> shown;
  // Open is hidden on some tabs and then cannot be reached by Tab, so it is expected only while
  // visible.
  for (const std::string& name : tail)
    if (name != "helpOpen" || window->findChild<QWidget*>("helpOpen")->isVisible()) shown.push_back(name);
  EXPECT_EQ(last, shown) << qln_test::joined(round.names);
  EXPECT_EQ(round.names.back(), "tabsTop") << "the tabs before the list or pane";
}

// The "Support" pane's text is read from the keyboard: Down, Page Down, Space, End (the
// last line whole) and Home.
TEST_F(HelpWindow, TheSupportPaneScrollsByKeys) {
  std::string support;
  // Forty lines give the pane something to scroll. The letters gjpqy reach below the line, so a
  // last line cut off at the bottom would lose part of them.
  for (int32_t i = 1; i <= 40; ++i) support += "Support line " + std::to_string(i) + " gjpqy~(p)";
  auto window = Window(false, false, support);
  const std::vector<std::string> tabs = TabNames(*window);
  // Looked up by name because the position shifts with the tabs shown before it.
  const auto support_tab = std::find(tabs.begin(), tabs.end(), help_tab_support());
  ASSERT_NE(support_tab, tabs.end());
  window->Tabs()->setCurrentIndex(int(support_tab - tabs.begin()));
  zef_test::run_events(20);
  ASSERT_TRUE(window->PreviewPane()->isVisible());
  // Showing the tab must already have moved the focus to the pane, for the keys to arrive without
  // a click.
  EXPECT_EQ(window->focusWidget(), window->PreviewPane());
  qln_test::expect_scroll_keys(*window->PreviewPane(), false);
}
