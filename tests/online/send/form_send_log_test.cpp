/*
 * Runs TFormSendLog over lists built in memory and logs written to disk, then checks what its
 * model reports and what stays in the log file. The window takes over its cSendLog at construction
 * or through SetList, and ticks made through the model land in the entries, where ClearSelected
 * picks what to remove. Removal changes the list at once and the file follows when the window
 * hides, so file checks come after hide(). Dialog boxes are answered or recorded by a BoxWatch,
 * which must exist before the call that raises them.
 */
#include "online/send/form_send_log.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QDate>
#include <QIcon>
#include <QLocale>
#include <QPushButton>
#include <QTime>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "controls/dialogs/qln_link_open.h"
#include "online/send/com_send_log.h"
#include "platform/zef_platform_qt.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_file.h"

namespace {

using send_test::BoxWatch;

// Three sends, newest first as the window gets them: an upload, a failed mail, a post.
std::unique_ptr<cSendLog> three_sends() {
  auto log = std::make_unique<cSendLog>();
  // The sixth value tells success from failure: the mail alone has false there, and its row is
  // expected in a different colour from the upload in row 0.
  log->Entries() = {
      {45002.0, SEND_TWITTER, "3.png", "OK", "https://x", true, 3, false},
      {45001.0, SEND_EMAIL, "2.png", "Refused \"x\"", "", false, 2, false},
      {45000.5, SEND_FTP, "1.png", "OK", "ftp://h/1.png", true, 1, false},
  };
  return log;
}

class SendLogWindow : public send_test::SendFolder {
protected:
  void SetUp() override {
    SendFolder::SetUp();
    embedded_files_register();
  }

  static QVariant Data(TFormSendLog& window, int row, int column, int role) {
    return window.Model()->data(window.Model()->index(row, column), role);
  }
  static bool Checked(TFormSendLog& window, int row) {
    // The tick is a check state on the kind column, so this and Tick must address that same
    // column.
    return Data(window, row, SENDLOG_COL_KIND, Qt::CheckStateRole).toInt() == Qt::Checked;
  }
  static void Tick(TFormSendLog& window, int row) {
    // Sets the state outright instead of toggling it, so a second call on the same row leaves it
    // ticked.
    window.Model()->setData(window.Model()->index(row, SENDLOG_COL_KIND), Qt::Checked, Qt::CheckStateRole);
  }
  static uint32_t Colour(TFormSendLog& window, int row) {
    return Data(window, row, SENDLOG_COL_FILE, Qt::ForegroundRole).value<QBrush>().color().rgba();
  }
};

TEST_F(SendLogWindow, RowsShowTheEntriesWithTheirColoursAndIcons) {
  TFormSendLog window(nullptr, three_sends());
  ASSERT_EQ(window.Model()->rowCount({}), 3);
  EXPECT_EQ(text_from_qstring(Data(window, 1, SENDLOG_COL_STATUS, Qt::DisplayRole).toString()), "Refused \"x\"");
  EXPECT_EQ(text_from_qstring(Data(window, 2, SENDLOG_COL_LINK, Qt::DisplayRole).toString()), "ftp://h/1.png");
  EXPECT_EQ(text_from_qstring(Data(window, 0, SENDLOG_COL_FILE, Qt::DisplayRole).toString()), "3.png");
  const QLocale locale;
  // The date counts days with the time as its fraction: 45000 is 15 March 2023 and .5 is 12:00.
  // The expected text is built from the default locale, so the test is not tied to one regional
  // format.
  EXPECT_EQ(Data(window, 2, SENDLOG_COL_DATE, Qt::DisplayRole).toString(),
            locale.toString(QDate(2023, 3, 15), QLocale::ShortFormat) + " " +
                locale.toString(QTime(12, 0), QLocale::LongFormat));
  EXPECT_EQ(Colour(window, 0), cnSendLogSuccess);
  EXPECT_EQ(Colour(window, 1), cnSendLogOther);
  // Row 1 is the failed mail, so the colour of a tick has to win over the colour of the result.
  Tick(window, 1);
  EXPECT_EQ(Colour(window, 1), cnSendLogTicked);
  // The tick must reach the entry itself, since send_log_checked_count looks at the list and not
  // at the model.
  EXPECT_TRUE(window.List().Entries()[1].checked);
  for (int row = 0; row < 3; ++row)
    EXPECT_FALSE(Data(window, row, SENDLOG_COL_KIND, Qt::DecorationRole).value<QIcon>().isNull()) << row;

  auto other = std::make_unique<cSendLog>();
  // SEND_NONE has no icon, and the model must then answer with an invalid variant, not with an
  // empty QIcon.
  other->Entries() = {{0, SEND_FACEBOOK, "f.png", "OK", "", true, 2, false}, {0, SEND_NONE, "n.png", "OK", "", true, 1, false}};
  window.SetList(std::move(other));
  EXPECT_FALSE(Data(window, 0, SENDLOG_COL_KIND, Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(Data(window, 1, SENDLOG_COL_KIND, Qt::DecorationRole).isValid());
}

// The file column holds the name of the file sent: one in any script (its bytes UTF-8)
// shows its characters.
TEST_F(SendLogWindow, AFileNameInAnyScriptShowsItsCharacters) {
  auto log = std::make_unique<cSendLog>();
  // The name is spelled as raw UTF-8 bytes here and as characters in the expectation, so a
  // byte-by-byte conversion to QString would fail the comparison.
  log->Entries() = {{45000.5, SEND_FTP, "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2.png", "OK",
                     "", true, 1, false}};
  TFormSendLog window(nullptr, std::move(log));
  EXPECT_EQ(Data(window, 0, SENDLOG_COL_FILE, Qt::DisplayRole).toString(), QString::fromUtf8("Заметка 漢.png"));
}

TEST_F(SendLogWindow, SelectAllAndUnselectAll) {
  TFormSendLog window(nullptr, three_sends());
  // One row is ticked beforehand to show that SelectAll sets ticks: a toggle would leave row 1
  // unticked and the count at 2.
  Tick(window, 1);
  window.SelectAll();
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(Checked(window, row)) << row;
  EXPECT_EQ(send_log_checked_count(window.List()), 3);
  window.UnselectAll();
  EXPECT_EQ(send_log_checked_count(window.List()), 0);
  // Ticks alone do not count as a change to the log; removing entries does.
  EXPECT_FALSE(window.Changed());
}

TEST_F(SendLogWindow, ClearSelectedAsksAndRewritesTheLogWhenTheWindowHides) {
  // The file runs from oldest to newest while the window lists newest first, so 3.png is the last
  // line here but entry 0 below.
  const std::string lines[] = {
      "~{log <date=\"0000000010F9E540\";kind=FTP;sfnm=\"1.png\";rmsg=\"OK\";link=\"\";isok=yes>}\r\n",
      "~{log <date=\"0000000010F9E540\";kind=EMAIL;sfnm=\"2.png\";rmsg=\"x\";link=\"\";isok=no>}\r\n",
      "~{log <date=\"0000000010F9E540\";kind=TWITTER;sfnm=\"3.png\";rmsg=\"OK\";link=\"https://x\";isok=yes>}\r\n",
  };
  zef_test::write_file(LogName(), lines[0] + lines[1] + lines[2]);
  auto log = std::make_unique<cSendLog>();
  ASSERT_TRUE(log->Load(LogName()));
  TFormSendLog window(nullptr, std::move(log));
  window.show();

  {
    // With nothing ticked there is no question to answer, just a notice, and the list stays whole.
    BoxWatch watch;
    window.ClearSelected();
    EXPECT_EQ(watch.seen, std::vector<std::string>{"Nothing Selected"});
    EXPECT_EQ(window.List().Count(), 3);
  }
  // Row 1 is 2.png, the middle one in either order, so its removal must close a gap and not just
  // shorten an end.
  Tick(window, 1);
  {
    BoxWatch watch({{"Clear Log ?", [](TFormDlg& box) { box.Button(DLG_NO)->click(); }}});
    window.ClearSelected();
    EXPECT_EQ(window.List().Count(), 3);
    EXPECT_FALSE(window.Changed());
  }
  {
    BoxWatch watch({{"Clear Log ?", [](TFormDlg& box) { box.Button(DLG_YES)->click(); }}});
    window.ClearSelected();
    EXPECT_EQ(watch.seen, std::vector<std::string>{"Clear Log ?"});
  }
  ASSERT_EQ(window.List().Count(), 2);
  EXPECT_EQ(window.Model()->rowCount({}), 2);
  EXPECT_EQ(window.List().Entries()[0].file_name, "3.png");
  EXPECT_EQ(window.List().Entries()[1].file_name, "1.png");
  EXPECT_TRUE(window.Changed());
  window.hide();
  // The surviving lines come back byte for byte and in file order, 1.png before 3.png, although
  // the window holds them the other way round.
  EXPECT_EQ(zef_test::read_file(LogName()), lines[0] + lines[2]);

  window.show();
  window.SelectAll();
  {
    BoxWatch watch({{"Clear Log ?", [](TFormDlg& box) { box.Button(DLG_YES)->click(); }}});
    window.ClearSelected();
  }
  EXPECT_EQ(window.List().Count(), 0);
  window.hide();
  // Clearing the last entries removes the file on hide instead of leaving an empty one behind.
  EXPECT_FALSE(std::filesystem::exists(LogName()));
}

TEST_F(SendLogWindow, ALinkOpensOnlyAsAWebAddress) {
  struct rCase {
    std::string link;
    bool opened;
    std::vector<std::string> boxes;
  };
  // A refused scheme brings up a box, whereas an entry without a link does nothing at all.
  const rCase cases[] = {
      {"https://x", true, {}},
      {"file:///etc/passwd", false, {"Can't Open Web Page"}},
      {"javascript:x", false, {"Can't Open Web Page"}},
      {"", false, {}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.link);
    std::vector<std::string> opened;
    // The replacement opener holds a reference to this round's local vector, so the previous
    // opener must be put back before the round ends.
    tLinkOpener previous = link_opener_set([&opened](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    auto log = std::make_unique<cSendLog>();
    log->Entries() = {{45000.5, SEND_TWITTER, "a.png", "OK", c.link, true, 1, false}};
    TFormSendLog window(nullptr, std::move(log));
    window.show();
    BoxWatch watch;
    window.OpenLink(0);
    link_opener_set(previous);
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    EXPECT_EQ(watch.seen, c.boxes);
  }
}

TEST_F(SendLogWindow, AnUnreadableLogOffersANewFile) {
  struct rCase {
    const char* what;
    bool yes;  // else No
  };
  const rCase cases[] = {{"Yes deletes it and opens an empty log", true}, {"No keeps it and ends", false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because answering Yes deletes the file.
    zef_test::write_file(LogName(), send_test::cnUnparsableLog);
    bool opened = false;
    // The log window appears just for Yes, so its answer is registered for that case alone;
    // reject() closes it and lets send_log_show return.
    if (c.yes)
      qln_test::answer<TFormSendLog>([&opened](TFormSendLog& window) {
        opened = true;
        EXPECT_EQ(window.List().Count(), 0);
        window.reject();
      });
    BoxWatch watch({{"Log Failure", [yes = c.yes](TFormDlg& box) { box.Button(yes ? DLG_YES : DLG_NO)->click(); }}});
    send_log_show(nullptr);
    EXPECT_EQ(std::filesystem::exists(LogName()), !c.yes);
    EXPECT_EQ(watch.seen, std::vector<std::string>{"Log Failure"});
    EXPECT_EQ(opened, c.yes);
  }
}

}  // namespace
