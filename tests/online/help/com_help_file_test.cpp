/*
 * Checks a help list from its text form to disk and back: parsing and writing, building the tabs,
 * merging a newer list, the status file, and the rules that turn links into local paths and
 * addresses. The parsing tests pass text built by crlf through read_list into an rHelpFile, then
 * look at its fields or at what Text() gives back. A new rHelpFile has no lists until Reset() or a
 * successful Read() makes them, so tests that fill one by hand call Reset() first. Positions in
 * the lists count from 1.
 */
#include "online/help/com_help_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/system/zef_platform_file_flow.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;

// Lines joined with CR LF, as the writers end them.
std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The text with the save-time line's value masked.
std::string masked(std::string text) {
  // The save time changes from run to run, so a fixed value takes its place before texts are
  // compared. The search string is 15 characters long, which makes at + 15 the first character of
  // the value, and end is the quote that closes it.
  const size_t at = text.find("~{#LastSave = \"");
  if (at == std::string::npos) return text;
  const size_t end = text.find("\" }", at);
  return text.replace(at + 15, end - at - 15, "D;T");
}

// The text after the header (from the section line on).
std::string body_of(const std::string& text) {
  // Without a help section the whole text is returned, so a comparison with the expected body
  // fails and shows what was really written.
  const size_t at = text.find("~\\help@");
  return at == std::string::npos ? text : text.substr(at);
}

bool read_list(rHelpFile& list, const std::string& text) {
  // The flow lives only within this call, while text is still valid. False means that the flow did
  // not open or that the text was refused; the caller can't tell which.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  return flow.Open() && list.Read(&flow);
}

// Laid out exactly as Text() writes it, blank lines and indentation included, because the first
// test compares it byte for byte. The second entry leaves out order, preview link, colour and
// comment, which shows that unset parts produce no output. Quotes inside a string are doubled, and
// a delimited text may hold ~) and line breaks because it ends only at its $$$$.
const std::string cnGoldenBody = crlf({
    "~\\help@centre\\",
    "",
    "~{welcome <delimiter=\"$$$$\">}Hello~)",
    "second line$$$$",
    "",
    "~{tab <group=\"Guides\";sort=ORDER>}",
    "~{tab <group=\"say \"\"hi\"\"\";sort=DATE>}",
    "",
    "~[entry <id=7;date=\"01.02.2024\";type=PDF;size:KB=\"1.5\";rev=3;isnew=yes;order=2>]",
    "",
    "  ~<title=\"The \"\"first\"\" guide\">",
    "  ~<group=\"Guides\">",
    "  ~<dlink=\"ovs-help\\guide.pdf\">",
    "  ~<plink=\"ovs-help\\guide.png\">",
    "  ~<color=[1,2,3]>",
    "  ~<nopen=\"yes\">",
    "",
    "  ~{comment <delimiter=\"$$$$\">}A ~<ct=Green>comment~>$$$$",
    "",
    "~]",
    "",
    "~[entry <id=9;date=\"15.03.2023\";type=HTTP;size:NONE=\"\";rev=1;isnew=no>]",
    "",
    "  ~<title=\"Site\">",
    "  ~<group=\"say \"\"hi\"\"\">",
    "  ~<dlink=\"https://example.com/x\">",
    "",
    "~]",
    "",
    "",
    "~\\\\",
});

TEST(HelpFile, AGoldenListReadsAndWritesBackTheSame) {
  rHelpFile list("", HELP_MAIN_PROGRAM);
  ASSERT_TRUE(read_list(list, cnGoldenBody));
  ASSERT_EQ(list.entries->Count(), 2);
  const rHelpEntry& first = *list.entries->At(1);
  EXPECT_EQ(first.id, 7);
  EXPECT_EQ(first.order, 2);
  EXPECT_EQ(first.kind, HELP_PDF);
  EXPECT_EQ(first.size, "1.5");
  EXPECT_EQ(first.size_unit, HELP_SIZE_KB);
  EXPECT_TRUE(first.isnew);
  EXPECT_TRUE(first.nopen);
  // The numbers [1,2,3] become the lower three bytes in the order given, under a top byte of FF.
  // That byte keeps even black apart from 0, the value of an entry without a colour.
  EXPECT_EQ(first.color, 0xFF010203u);
  EXPECT_EQ(first.title, "The \"first\" guide");
  EXPECT_EQ(first.comment, "A ~<ct=Green>comment~>");
  // 01.02.2024 is the later date although its text sorts before 15.03.2023, so the comparison has
  // to use the parsed value.
  EXPECT_GT(first.date_value, list.entries->At(2)->date_value);
  EXPECT_EQ(list.welcome, "Hello~)\r\nsecond line");
  ASSERT_EQ(list.tabs->Count(), 2);
  EXPECT_EQ(list.tabs->At(2)->name, "say \"hi\"");
  EXPECT_EQ(list.tabs->At(2)->sort, HELP_SORT_DATE);

  // The body must equal the input, while the header has no counterpart there: Text() makes it, and
  // it is checked on its own below.
  const std::string text = masked(list.Text());
  EXPECT_EQ(body_of(text), cnGoldenBody);
  EXPECT_EQ(text.substr(0, text.find("~\\help@")), crlf({
                                                         "~}",
                                                         "~{#ZodiZero = 1.00 }",
                                                         "~{#Content  = \"Quellon Pictavon Help Centre\" }",
                                                         "~{#Author   = \"The Quellon-Pictavon authors. All rights reserved.\" }",
                                                         "~{#HTTP     = [\"https://www.example.com/quellon-pictavon/\",\"https://www.example.com/quellon-pictavon/support/\"] }",
                                                         "~{#LastSave = \"D;T\" }",
                                                         "",
                                                     }));
  // A text that holds the delimiter is written with a longer one and reads back whole.
  list.welcome = "pay $$$$ or $";
  list.entries->At(1)->comment = "$$$$$";
  rHelpFile back;
  ASSERT_TRUE(read_list(back, list.Text()));
  EXPECT_EQ(back.welcome, "pay $$$$ or $");
  EXPECT_EQ(back.entries->At(1)->comment, "$$$$$");
  EXPECT_EQ(back.entries->Count(), 2);

  // The program given to the constructor decides the Content line: the list above was made for the
  // main program and has a different title in its header.
  rHelpFile designer("", HELP_DESIGNER);
  designer.Reset();
  EXPECT_NE(designer.Text().find("~{#Content  = \"Quellon Help Centre\" }"), std::string::npos);
}

TEST(HelpFile, EntriesWithoutAPositiveIdAreShownButNotWritten) {
  const std::string text = crlf({
      "~\\help@centre\\",
      "~{tab <group=\"A\";sort=NONE>}",
      "~[entry <id=0;type=PDF>]",
      "~<group=\"A\";title=\"zero\">",
      "~]",
      "~[entry <id=-3;type=PDF>]",
      "~<group=\"A\">",
      "~]",
      "~[entry <id=4;type=PDF;order=0>]",
      "~<group=\"A\";color=none>",
      "~]",
      "~\\\\",
  });
  rHelpFile list;
  ASSERT_TRUE(read_list(list, text));
  ASSERT_TRUE(list.BuildTabs());
  // All three entries are on the tab, so the filter on ids works when the list is written, not
  // when it is read or when tabs are built.
  EXPECT_EQ(list.tabs->FindByName("A")->refs.size(), 3u);
  const std::string written = list.Text();
  EXPECT_EQ(written.find("~<color="), std::string::npos) << "colour none is not written";
  EXPECT_EQ(written.find("id=0"), std::string::npos);
  EXPECT_EQ(written.find("id=-3"), std::string::npos);
  EXPECT_NE(written.find("~[entry <id=4;"), std::string::npos);
  EXPECT_EQ(written.find(";order="), std::string::npos);
  const std::string status = help_status_text(list);
  EXPECT_NE(status.find("  ~{stat <id=4;views=0;drev=0>}"), std::string::npos);
  EXPECT_EQ(status.find("id=0"), std::string::npos);
  EXPECT_EQ(status.find("id=-3"), std::string::npos);
  // Only id 4 was written, so it is now the first entry. The order and the colour that were left
  // out come back as 0, the same values as before, so nothing is lost by omitting them.
  rHelpFile again;
  ASSERT_TRUE(read_list(again, written));
  EXPECT_EQ(again.entries->At(1)->order, 0);
  EXPECT_EQ(again.entries->At(1)->color, 0u);
}

TEST(HelpFile, ReadingKeepsToWhatItKnows) {
  struct rCase {
    const char* what;
    std::string text;
    bool parsed;
    // A count of -1 says that no entry list may exist after the read, which differs from 0, an
    // existing but empty list.
    int32_t count;
  };
  // A well-formed text without a help section is accepted and gives an empty list, while one that
  // breaks off inside an entry is refused. Unknown keys and blocks are passed over, and the known
  // parts around them still count.
  const rCase cases[] = {
      {"no help section", crlf({"~\\other@centre\\", "~[entry <id=1>]", "~]", "~\\\\"}), true, 0},
      {"not a document", "~\\help@centre\\~[entry", false, -1},
      {"unknown keys", crlf({"~\\help@centre\\", "~[entry <id=2;zzz=4;type=FAQ>]", "~<what=\"x\";title=\"t\">",
                             "~{unknown}", "~]", "~\\\\"}),
       true, 1},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    rHelpFile list;
    // None of the texts has a welcome part, so a successful read must leave this earlier value
    // alone.
    list.welcome = "kept";
    EXPECT_EQ(read_list(list, c.text), c.parsed);
    if (c.count < 0) {
      EXPECT_FALSE(list.entries);
      continue;
    }
    EXPECT_EQ(list.entries->Count(), c.count);
    EXPECT_EQ(list.welcome, "kept");
  }

  struct rValue {
    const char* head;
    uint8_t size_unit;
    double date_value;
    uint8_t kind;
  };
  // Names of units and kinds must match in case, so "kb" and "pdf" count as none. Dates become a
  // number of days from 30.12.1899, which makes 1.1.1900 day 2 and 29.02.2024 day 45351. A day
  // that doesn't exist, such as 31.02.2024, gives 0, the same as an entry without a date.
  const rValue values[] = {
      {"size:kb=\"1\"", HELP_SIZE_NONE, 0, HELP_NONE},
      {"size:MB=\"2\";type=pdf", HELP_SIZE_MB, 0, HELP_NONE},
      {"date=\"31.02.2024\";type=BREAK", HELP_SIZE_NONE, 0, HELP_BREAK},
      {"date=\"29.02.2024\"", HELP_SIZE_NONE, 45351, HELP_NONE},
      {"date=\"30.12.1899\"", HELP_SIZE_NONE, 0, HELP_NONE},
      {"date=\"1.1.1900\"", HELP_SIZE_NONE, 2, HELP_NONE},
  };
  for (const rValue& v : values) {
    rHelpFile list;
    ASSERT_TRUE(read_list(list, crlf({"~\\help@centre\\", std::string("~[entry <id=1;") + v.head + ">]", "~]", "~\\\\"})));
    const rHelpEntry& entry = *list.entries->At(1);
    EXPECT_EQ(entry.size_unit, v.size_unit) << v.head;
    EXPECT_EQ(entry.date_value, v.date_value) << v.head;
    EXPECT_EQ(entry.kind, v.kind) << v.head;
  }
}

TEST(HelpFile, ConvertersUseTheExactNames) {
  EXPECT_EQ(help_kind_to_text(HELP_WEBVIDEO), "WEBVIDEO");
  // A number outside the known kinds still gets a name, "NONE", and the size units below do the
  // same with 9. In the other direction a name in the wrong case gives the none value.
  EXPECT_EQ(help_kind_to_text(200), "NONE");
  EXPECT_EQ(help_kind_from_text("SCREENSHOT"), HELP_SCREENSHOT);
  EXPECT_EQ(help_kind_from_text("Screenshot"), HELP_NONE);
  EXPECT_EQ(help_sort_to_text(HELP_SORT_ORDER), "ORDER");
  EXPECT_EQ(help_sort_from_text("DATE"), HELP_SORT_DATE);
  EXPECT_EQ(help_size_unit_to_text(9), "NONE");
  EXPECT_EQ(help_size_unit_from_text("KB"), HELP_SIZE_KB);
}

// ---- tabs ----

rHelpEntry* add_entry(rHelpFile& list, int32_t id, const char* group, bool isnew, double date_value, int32_t order) {
  rHelpEntry* entry = list.entries->Add();
  entry->id = id;
  entry->group = group;
  entry->isnew = isnew;
  entry->date_value = date_value;
  entry->order = order;
  return entry;
}

std::vector<std::string> tab_names(const rHelpFile& list) {
  std::vector<std::string> names;
  for (int32_t i = 1; i <= list.tabs->Count(); ++i) names.push_back(list.tabs->At(i)->name);
  return names;
}

// The ids stand in the order of the tab's references, so one comparison checks both which entries
// are on the tab and how they are sorted.
std::vector<int32_t> ref_ids(const rHelpTab* tab) {
  std::vector<int32_t> ids;
  for (const rHelpEntry* entry : tab->refs) ids.push_back(entry->id);
  return ids;
}

TEST(HelpFile, TabsGetTheFixedTabsAndSortedReferences) {
  rHelpFile list;
  list.Reset();
  EXPECT_EQ(tab_names(list), (std::vector<std::string>{"Welcome", "Support"}));

  list.tabs->Clear();
  rHelpTab* by_date = list.tabs->Add();
  by_date->name = "News";
  by_date->sort = HELP_SORT_DATE;
  by_date->stored = true;
  rHelpTab* by_order = list.tabs->Add();
  // The trailing space stays in the tab's name but doesn't count when names are matched: entries
  // of group "Guides" land here, and a search for "guides" finds the tab. Case is ignored as well,
  // which puts "news" on "News".
  by_order->name = "Guides ";
  by_order->sort = HELP_SORT_ORDER;
  by_order->stored = true;
  add_entry(list, 1, "news", false, 100, 0);
  add_entry(list, 2, "News", false, 300, 0);
  add_entry(list, 3, "News", false, 200, 0);
  add_entry(list, 4, "Guides", false, 0, 3);
  add_entry(list, 5, "Guides", false, 0, 1);
  add_entry(list, 6, "nowhere", true, 500, 0);  // on no tab, so not on "New" either
  ASSERT_TRUE(list.BuildTabs());
  EXPECT_EQ(tab_names(list), (std::vector<std::string>{"Welcome", "News", "Guides ", "Support"}));
  // Sorting by date puts the newest first: 300, 200, 100 gives the ids 2, 3, 1. Sorting by order
  // runs upwards, so id 5 with order 1 stands before id 4 with order 3.
  EXPECT_EQ(ref_ids(list.tabs->FindByName("NEWS")), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(ref_ids(list.tabs->FindByName("guides")), (std::vector<int32_t>{5, 4}));
  EXPECT_FALSE(list.entries->At(6)->on_new_tab);

  // A stored "welcome" is kept; "New" comes with a new entry on a tab.
  list.tabs->Clear();
  rHelpTab* welcome = list.tabs->Add();
  welcome->name = "welcome";
  welcome->stored = true;
  rHelpTab* news = list.tabs->Add();
  news->name = "News";
  // Entries 1 and 3 are both on "News", so "New" appears just before "Support" and lists them by
  // date, 200 before 100. It is marked as not stored because it is derived from the entries.
  list.entries->At(1)->isnew = true;
  list.entries->At(3)->isnew = true;
  ASSERT_TRUE(list.BuildTabs());
  EXPECT_EQ(tab_names(list), (std::vector<std::string>{"welcome", "News", "New", "Support"}));
  const rHelpTab* fresh = list.tabs->FindByName("New");
  EXPECT_EQ(fresh->sort, HELP_SORT_DATE);
  EXPECT_FALSE(fresh->stored);
  EXPECT_EQ(ref_ids(fresh), (std::vector<int32_t>{3, 1}));
  // Built again, nothing is referenced twice.
  ASSERT_TRUE(list.BuildTabs());
  EXPECT_EQ(ref_ids(list.tabs->FindByName("New")), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(list.tabs->FindByIndex(-1), nullptr);

  rHelpFile empty;
  // Nothing was read or reset here, so there are no lists to build from and the call reports
  // failure.
  EXPECT_FALSE(empty.BuildTabs());
}

// ---- merge ----

TEST(HelpFile, TakingAnUpdateMarksNewAndSwapsTheLists) {
  rHelpFile local;
  local.Reset();
  // The revisions decide the outcome below: the update brings 3 against this 2, and an equal 5 for
  // the second entry.
  add_entry(local, 1, "A", false, 0, 0)->rev = 2;
  add_entry(local, 2, "A", false, 0, 0)->rev = 5;

  auto downloaded = [] {
    rHelpFile update;
    update.Reset();
    update.welcome = "new welcome";
    rHelpTab* tab = update.tabs->Add();
    tab->name = "A";
    tab->stored = true;
    add_entry(update, 1, "A", true, 0, 0)->rev = 3;   // higher revision
    add_entry(update, 2, "A", true, 0, 0)->rev = 5;   // same revision
    add_entry(update, 3, "A", false, 0, 0)->rev = 1;  // new id
    rHelpEntry* separator = add_entry(update, 4, "A", false, 0, 0);
    separator->kind = HELP_BREAK;
    return update;
  };
  rHelpFile update = downloaded();
  // The new marks are worked out against the local list, and those in the update don't count.
  // Entry 1 is new by its higher revision and entry 3 by its unknown id, while entry 2 loses its
  // mark because 5 equals 5. Entry 4 has an unknown id too, but a separator is never marked.
  local.TakeUpdate(&update);
  EXPECT_EQ(local.welcome, "new welcome");
  ASSERT_EQ(local.entries->Count(), 4);
  EXPECT_TRUE(local.entries->At(1)->isnew);
  EXPECT_FALSE(local.entries->At(2)->isnew);
  EXPECT_TRUE(local.entries->At(3)->isnew);
  EXPECT_FALSE(local.entries->At(4)->isnew);
  EXPECT_NE(local.tabs->FindByName("A"), nullptr);
  EXPECT_EQ(update.entries->Count(), 2) << "the old list went to the update";
  EXPECT_EQ(local.HighestId(), 4);

  // The same update taken a second time has no higher revision and no unknown id, so the marks
  // from the first round disappear.
  rHelpFile again = downloaded();
  local.TakeUpdate(&again);
  for (int32_t i = 1; i <= local.entries->Count(); ++i) EXPECT_FALSE(local.entries->At(i)->isnew) << i;

  local.TakeUpdate(nullptr);
  EXPECT_EQ(local.entries->Count(), 4);
  EXPECT_EQ(rHelpFile().HighestId(), 0);
}

// ---- files ----

class HelpFiles : public ::testing::Test {
protected:
  zef_test::TempDir dir;
};

TEST_F(HelpFiles, TheStatusFileCarriesViewsAndRevisionsById) {
  rHelpFile list(dir / "list.help");
  list.Reset();
  // The ids are written in the order 3, 1, 2 and read into a list ordered 1, 3, 5, so values
  // matched by position would end up on the wrong entries.
  add_entry(list, 3, "", false, 0, 0);
  add_entry(list, 1, "", false, 0, 0);
  add_entry(list, 2, "", false, 0, 0);
  list.entries->At(1)->views = 7;
  list.entries->At(1)->drev = 2;
  list.entries->At(2)->views = 1;
  const std::string status = dir / "list.help-stats";
  ASSERT_TRUE(help_status_write(list, status));
  EXPECT_EQ(zef_test::file_mode(status), 0600u);

  rHelpFile other;
  other.Reset();
  add_entry(other, 1, "", false, 0, 0);
  add_entry(other, 3, "", false, 0, 0);
  add_entry(other, 5, "", false, 0, 0);  // no stat: stays 0
  ASSERT_TRUE(help_status_read(other, status));
  EXPECT_EQ(other.entries->At(1)->views, 1);
  EXPECT_EQ(other.entries->At(2)->views, 7);
  EXPECT_EQ(other.entries->At(2)->drev, 2);
  EXPECT_EQ(other.entries->At(3)->views, 0);

  // A failed read leaves the values already present as they were.
  EXPECT_FALSE(help_status_read(other, dir / "missing"));
  EXPECT_EQ(other.entries->At(2)->views, 7);
  rHelpFile none;
  EXPECT_FALSE(help_status_read(none, status));
  EXPECT_FALSE(help_status_write(none, status));
}

TEST_F(HelpFiles, AFailedWriteKeepsTheOldList) {
  rHelpFile list(dir / "list.help");
  list.Reset();
  // The long title makes the list far larger than the 100 bytes allowed below, so writing has to
  // fail partway.
  add_entry(list, 1, "A", false, 0, 0)->title = std::string(200000, 't');
  zef_test::write_file(list.file_name, "old list");
  {
    // The limit ends with this block; the successful write further down depends on that.
    zef_test::FileSizeLimit limit(100);
    EXPECT_FALSE(list.Write());
    EXPECT_FALSE(help_status_write(list, list.file_name));
  }
  EXPECT_EQ(zef_test::read_file(list.file_name), "old list");
  // The folder holds nothing but the old list, so a failed write also removes whatever temporary
  // file it used.
  EXPECT_EQ(zef_test::entries(dir.path()), std::vector<std::string>{"list.help"});
  ASSERT_TRUE(list.Write());
  rHelpFile back;
  cFileFlow flow(list.file_name, cnFileModeRead);
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(back.Read(&flow));
  EXPECT_EQ(back.entries->At(1)->title.size(), 200000u);
  EXPECT_FALSE(rHelpFile().Write());
}

TEST(HelpProxy, ReadsTheListAddressAndId) {
  struct rCase {
    std::string text;
    bool parsed;
    const char* url;
    int32_t lid;
  };
  // The id counts only as a plain number: "42" in quotes gives 0, like a missing one. Another
  // section or an empty text still parses and gives no address, while a broken text is refused.
  const rCase cases[] = {
      {crlf({"~\\proxy@help_centre\\", "~<url=\"https://h/list.help\";lid=42>", "~\\\\"}), true, "https://h/list.help", 42},
      {crlf({"~\\proxy@help_centre\\", "~<url=\"u\";lid=\"42\">", "~\\\\"}), true, "u", 0},
      {crlf({"~\\proxy@help_centre\\", "~<url=\"u\">", "~\\\\"}), true, "u", 0},
      {crlf({"~\\other@help_centre\\", "~<url=\"u\";lid=3>", "~\\\\"}), true, "", 0},
      {"", true, "", 0},
      {"~\\proxy@help_centre\\~[url", false, "", 0},
  };
  for (const rCase& c : cases) {
    // Both results start with leftover values to show that they are overwritten in every case, a
    // failed parse included.
    std::string url = "stale";
    int32_t lid = 9;
    EXPECT_EQ(help_proxy_read(c.text, url, lid), c.parsed) << c.text;
    EXPECT_EQ(url, c.url) << c.text;
    EXPECT_EQ(lid, c.lid) << c.text;
  }
}

// ---- paths and addresses ----

TEST(HelpPaths, ItemsStayBelowTheHelpCentreFolder) {
  struct rCase {
    const char* dpath;
    const char* dlink;
    const char* expected;
  };
  // Only the last part of the link is used, so "x\a.pdf" gives a.pdf, and the folder comes from
  // dpath with at most four levels. An empty result means refused: absolute paths, drives, dot or
  // empty parts, control characters, or a link without a usable file name.
  const rCase cases[] = {
      {"", "a.pdf", "/d/HelpCentre/a.pdf"},
      {"", "ovs-help\\a.pdf", "/d/HelpCentre/a.pdf"},
      {"Samples", "x\\a.pdf", "/d/HelpCentre/Samples/a.pdf"},
      {"Samples\\2024", "a.pdf", "/d/HelpCentre/Samples/2024/a.pdf"},
      {"a/b/c/d", "a.pdf", "/d/HelpCentre/a/b/c/d/a.pdf"},
      {"a/b/c/d/e", "a.pdf", ""},
      {"..\\x", "a.pdf", ""},
      {"/etc", "a.pdf", ""},
      {"\\etc", "a.pdf", ""},
      {"C:\\x", "a.pdf", ""},
      {"a/../../b", "a.pdf", ""},
      {"a//b", "a.pdf", ""},
      {"a/./b", "a.pdf", ""},
      {"a\tb", "a.pdf", ""},
      {"", "x\\", ""},
      {"", "", ""},
      {"", "..", ""},
      {"", "x/..", ""},
      {"", "C:a.pdf", ""},
  };
  for (const rCase& c : cases)
    EXPECT_EQ(help_item_local_path("/d/", c.dpath, c.dlink), c.expected) << c.dpath << " | " << c.dlink;
  EXPECT_EQ(help_preview_local_path("/d/", "ovs-help\\p.png"), "/d/HelpCentre/p.png");
  EXPECT_EQ(help_preview_local_path("/d/", "ovs-help\\"), "");
}

TEST(HelpPaths, AddressesStayOnTheSite) {
  struct rCase {
    const char* link;
    const char* expected;
  };
  // Backslashes turn into slashes and other bytes are percent-encoded, the percent sign too: "%2e"
  // becomes "%252e", so the server can't decode it to a dot. Links that could leave the base
  // address, or that don't end in a name, give an empty text.
  const rCase cases[] = {
      {"ovs-help\\a.pdf", "https://site/h/ovs-help/a.pdf"},
      {"a b/\xFC.pdf", "https://site/h/a%20b/%FC.pdf"},
      {"a%2e.pdf", "https://site/h/a%252e.pdf"},
      {"@evil/x", ""},
      {"//h/x", ""},
      {"\\\\h\\x", ""},
      {"/x", ""},
      {"https://h/x", ""},
      {"a/../b", ""},
      {"a/?x", ""},
      {"a#x", ""},
      {"a\nb", ""},
      {"a/", ""},
      {"", ""},
  };
  for (const rCase& c : cases) EXPECT_EQ(help_item_address("https://site/h", c.link), c.expected) << c.link;

  // Web links are returned unchanged or not at all. The scheme must be http or https in either
  // case, a host must follow, and spaces are refused.
  const rCase web[] = {
      {"https://example.com/v", "https://example.com/v"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"ftp://example.com/x", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"https://", ""},
      {"https://a b", ""},
      {"x/y", ""},
  };
  for (const rCase& c : web) EXPECT_EQ(help_web_address(c.link), c.expected) << c.link;
}

}  // namespace
