/*
 * Checks that an uninstall record survives being built, enciphered, stored and loaded again, and
 * that damaged or foreign records are told apart from usable ones. Most tests follow one path:
 * cUninstallRecord collects entries and Finish adds the options, the text is enciphered and saved
 * in a temporary folder, and loading it fills a cLocalFiles list and a rUninstallOptions. Two
 * helpers make hand-written records that skip the builder, so the reader is also tried on text the
 * builder would not write. Finish has to come after the last entry and before Text. The final test
 * leaves records aside and checks how a list looks up its items.
 */
#include "setup/com_local_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/zef_platform_cipher.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

// The part of a list item that a record can carry. Run-time state such as active and failed is
// left out, so whole lists can be compared with one EXPECT_EQ.
struct rItemRow {
  uint8_t kind;
  std::string name;
  bool current_user = false;
};

std::vector<rItemRow> rows_of(const cLocalFiles& list) {
  std::vector<rItemRow> rows;
  // Items are numbered from 1 to Count() inclusive, not from 0.
  for (int32_t i = 1; i <= list.Count(); ++i)
    rows.push_back({list.At(i)->kind, list.At(i)->name, list.At(i)->current_user});
  return rows;
}

bool operator==(const rItemRow& a, const rItemRow& b) {
  return a.kind == b.kind && a.name == b.name && a.current_user == b.current_user;
}

// GoogleTest finds this by argument lookup and uses it to print a row when a comparison fails;
// without it a failure would show raw bytes. The cast makes kind print as a number instead of a
// character.
void PrintTo(const rItemRow& row, std::ostream* out) {
  *out << int(row.kind) << ":" << row.name << (row.current_user ? " (current user)" : "");
}

// A record's text enciphered as the setup program stores it.
void store_text(const std::string& folder, std::string text, std::string_view phrase = cnRecordPassPhrase) {
  // encrypt_block works in place, which is why text is taken by value. A failed ASSERT leaves only
  // this helper, not the test that called it.
  ASSERT_TRUE(encrypt_block(text.data(), int64_t(text.size()), phrase));
  zef_test::write_file(folder + "/" + std::string(cnRecordFileName), text);
}

// A record's text around the given lines.
std::string record_text(const std::string& lines) {
  // Lines end in CR LF. The caller's lines go in without a final line end, since one is added
  // here; several lines are joined by the caller with \r\n.
  return "~}\r\n~{#ZodiZero = 1.00 }\r\n\r\n~\\application@uninstall\\\r\n\r\n" + lines + "\r\n~\\\\\r\n";
}

// Nine entries go in but eight items come out, because the path entry gives no item and the blank
// line gives nothing either. The rest must keep their order, and the two registry entries must
// keep their current-user flag.
TEST(InstallRecord, RoundTripsEveryItemInOrder) {
  zef_test::TempDir dir;
  cUninstallRecord record;
  record.Entry(RECORD_EXT, ".capture-config");
  record.Entry(RECORD_EXT, ".profiles");
  record.Blank();
  record.Entry(RECORD_FILE, "Quellon-Pictavon");
  record.Entry(RECORD_PATH, "/opt/Pictavon-Free/iData/");
  record.Entry(RECORD_FILE, "iData/Tools/Callout.VectorCalloutTool");
  record.Entry(RECORD_LINK, "/home/u/.local/share/applications/Pictavon-Free/Pictavon-Free.desktop");
  record.Entry(RECORD_GROUP, "/home/u/.local/share/applications/Pictavon-Free/");
  record.Registry("uninstall/Pictavon Free", true);
  record.Registry("uninstall/Other", false);
  record.Finish({.desktop_icon = true, .only_current = false, .is_power_user = true,
                 .application = "/opt/Pictavon-Free/Quellon-Pictavon"});
  const std::string text = record.Text();
  ASSERT_TRUE(save_uninstall_config(dir.path().string(), text));

  const std::string stored = zef_test::read_file(dir / "uninstall.config");
  // Enciphering keeps the length and changes the bytes, so equal sizes with unequal content show
  // that the text was not stored in the clear.
  EXPECT_EQ(stored.size(), text.size());
  EXPECT_NE(stored, text);
  // The owner may write the record, and everyone else may only read it.
  EXPECT_EQ(zef_test::file_mode(dir / "uninstall.config") & 0777, 0644u);

  cLocalFiles list;
  rUninstallOptions options;
  ASSERT_EQ(load_uninstall_config(list, dir.path().string(), options), RECORD_LOADED);
  const std::vector<rItemRow> expected = {
      {LOCAL_EXTENSION, ".capture-config"},
      {LOCAL_EXTENSION, ".profiles"},
      {LOCAL_FILE, "Quellon-Pictavon"},
      {LOCAL_FILE, "iData/Tools/Callout.VectorCalloutTool"},
      {LOCAL_SHORTCUT, "/home/u/.local/share/applications/Pictavon-Free/Pictavon-Free.desktop"},
      {LOCAL_GROUP, "/home/u/.local/share/applications/Pictavon-Free/"},
      {LOCAL_REGISTRY, "uninstall/Pictavon Free", true},
      {LOCAL_REGISTRY, "uninstall/Other", false},
  };
  EXPECT_EQ(rows_of(list), expected);
  EXPECT_TRUE(options.desktop_icon);
  EXPECT_FALSE(options.only_current);
  EXPECT_TRUE(options.is_power_user);
  EXPECT_EQ(options.application, "/opt/Pictavon-Free/Quellon-Pictavon");
  // Loading a record only says what was installed, so its items start inactive, and Find passes
  // over them until active is set.
  for (int32_t i = 1; i <= list.Count(); ++i) EXPECT_FALSE(list.At(i)->active);

  // Written again item by item, a record reads back the same.
  cUninstallRecord again;
  // The list holds no path entries, so this second record lacks the folder line of the first. The
  // rows still match, because that line never gave a row.
  for (int32_t i = 1; i <= list.Count(); ++i) again.Item(*list.At(i));
  again.Finish(options);
  cLocalFiles reread;
  rUninstallOptions reread_options;
  // The lambda is called on the spot to give enciphered bytes, so this reading goes through memory
  // and needs no file.
  ASSERT_EQ(read_uninstall_config(reread, [&] {
              std::string bytes = again.Text();
              encrypt_block(bytes.data(), int64_t(bytes.size()), cnRecordPassPhrase);
              return bytes;
            }(), reread_options),
            RECORD_LOADED);
  EXPECT_EQ(rows_of(reread), expected);
}

TEST(InstallRecord, KeepsEveryByteOfAPath) {
  zef_test::TempDir dir;
  // Mixes what a quoted value could trip over: quotes, the record's own marks ~ < > ; =, a tab,
  // two valid UTF-8 characters and a lone \x81 that is not valid UTF-8. Any text conversion on the
  // way would change that last byte.
  const std::string odd = "iData/a \"quoted\" name\x81 caf\xC3\xA9 \xE2\x82\xAC~<x>;y=z\tend";
  cUninstallRecord record;
  record.Entry(RECORD_FILE, odd);
  // The same string serves as an option too, since option values must be kept as exactly as item
  // names.
  record.Finish({.application = odd});
  ASSERT_TRUE(save_uninstall_config(dir.path().string(), record.Text()));
  cLocalFiles list;
  rUninstallOptions options;
  ASSERT_EQ(load_uninstall_config(list, dir.path().string(), options), RECORD_LOADED);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(1)->name, odd);
  EXPECT_EQ(options.application, odd);
}

TEST(InstallRecord, ReadsHandWrittenLinesAsTheSetupProgramDid) {
  struct rCase {
    const char* what;
    std::string lines;
    std::vector<rItemRow> items;
    bool desktop_icon;
  };
  // Key names match in any case, but the hk value does not: hk=LOCAL gives current_user false,
  // while hk=local gives true like any other word. Switch values are looser, as yes, On and a
  // quoted TRUE all turn the icon on.
  const rCase cases[] = {
      {"a reg line without hk gives nothing", "  ~<reg=\"uninstall/x\">", {}, false},
      {"hk local in lower case is the current user", "  ~<reg=\"k\";hk=local>", {{LOCAL_REGISTRY, "k", true}}, false},
      {"hk LOCAL is the machine's", "  ~<reg=\"k\";hk=LOCAL>", {{LOCAL_REGISTRY, "k", false}}, false},
      {"any other hive word is the current user's", "  ~<reg=\"k\";HK=\"other\">", {{LOCAL_REGISTRY, "k", true}}, false},
      {"path lines give nothing", "  ~<path=\"/opt/x/\">", {}, false},
      {"keys in any case", "  ~<FILE=\"a\">\r\n  ~<Ext=\".b\">", {{LOCAL_FILE, "a"}, {LOCAL_EXTENSION, ".b"}}, false},
      {"yes", "  ~<DesktopIcon=yes>", {}, true},
      {"On", "  ~<DesktopIcon=On>", {}, true},
      {"TRUE", "  ~<DesktopIcon=\"TRUE\">", {}, true},
      {"no", "  ~<DesktopIcon=no>", {}, false},
  };
  for (const rCase& c : cases) {
    // A new folder for each case keeps one case's record from being read by the next.
    zef_test::TempDir dir;
    store_text(dir.path().string(), record_text(c.lines));
    cLocalFiles list;
    rUninstallOptions options;
    ASSERT_EQ(load_uninstall_config(list, dir.path().string(), options), RECORD_LOADED) << c.what;
    EXPECT_EQ(rows_of(list), c.items) << c.what;
    EXPECT_EQ(options.desktop_icon, c.desktop_icon) << c.what;
  }
}

// Path lines give no item; they are the folders the installation made, in their order, and
// folders made later are added in front of the option lines of a record the setup wrote.
TEST(InstallRecord, PathLinesListTheFoldersMadeAndMoreCanBeAdded) {
  zef_test::TempDir dir;
  cUninstallRecord record;
  record.Entry(RECORD_FILE, "a");
  record.Entry(RECORD_PATH, "/h/.local/opt/");
  record.Entry(RECORD_PATH, "/h/.local/opt/P/");
  const rUninstallOptions written{.only_current = true, .application = "/h/.local/opt/P/Quellon-Pictavon"};
  record.Finish(written);
  const std::string folder = dir.path().string();
  ASSERT_TRUE(save_uninstall_config(folder, record.Text()));
  // The stored record has to be deciphered, extended and enciphered again. The option checks below
  // show that the lines after the inserted folders come through unharmed.
  ASSERT_TRUE(uninstall_config_add_folders(folder, {"/h/.config/", "/h/.config/autostart/"}));
  cLocalFiles list;
  rUninstallOptions options;
  std::vector<std::string> folders;
  // The fourth argument is optional and receives the path lines, which the item list leaves out.
  // Added folders come after the original ones.
  ASSERT_EQ(load_uninstall_config(list, folder, options, &folders), RECORD_LOADED);
  EXPECT_EQ(rows_of(list), (std::vector<rItemRow>{{LOCAL_FILE, "a"}}));
  EXPECT_EQ(folders, (std::vector<std::string>{"/h/.local/opt/", "/h/.local/opt/P/", "/h/.config/",
                                               "/h/.config/autostart/"}));
  EXPECT_EQ(options.application, written.application);
  EXPECT_TRUE(options.only_current);

  // A record that does not end as the setup program writes it is left as it is.
  store_text(folder, record_text("  ~<file=\"a\">"));
  // Comparing the enciphered bytes shows that a refused change did not rewrite the file at all.
  const std::string before = zef_test::read_file(dir / "uninstall.config");
  EXPECT_FALSE(uninstall_config_add_folders(folder, {"/h/x/"}));
  EXPECT_EQ(zef_test::read_file(dir / "uninstall.config"), before);
  EXPECT_FALSE(uninstall_config_add_folders(dir / "missing", {"/h/x/"}));
}

TEST(InstallRecord, TellsARecordThatCannotBeUsed) {
  const std::string good = record_text("  ~<file=\"a\">\r\n  ~<file=\"b\">");
  // Each case prepares the folder in its own way, or leaves it empty, and names the result that
  // loading must give.
  struct rCase {
    const char* what;
    std::function<void(const std::string& folder)> make;
    eRecordLoad result;  // RECORD_LOADED: any result but that
  };
  const rCase cases[] = {
      {"a missing file", [](const std::string&) {}, RECORD_UNREADABLE},
      {"an empty file", [](const std::string& f) { zef_test::write_file(f + "/uninstall.config", ""); }, RECORD_UNREADABLE},
      // Deciphered under the wrong phrase, the bytes are noise: unparsed, or without the section.
      {"another pass phrase", [&](const std::string& f) { store_text(f, good, "another phrase"); }, RECORD_LOADED},
      {"a record cut short",
       [&](const std::string& f) {
         // Stores a good record, then drops its last 8 enciphered bytes. The load must fail as a
         // whole instead of returning the items that came before the cut.
         store_text(f, good);
         const std::string bytes = zef_test::read_file(f + "/uninstall.config");
         zef_test::write_file(f + "/uninstall.config", bytes.substr(0, bytes.size() - 8));
       },
       RECORD_UNREADABLE},
      {"a folder in the record's place",
       [](const std::string& f) { std::filesystem::create_directory(f + "/uninstall.config"); }, RECORD_UNREADABLE},
      {"larger than any record",
       [](const std::string& f) {
         // One byte over the limit. The cast comes before the addition, so the sum is made in
         // size_t.
         zef_test::write_file(f + "/uninstall.config", std::string(size_t(cnRecordMaxBytes) + 1, ' '));
       },
       RECORD_UNREADABLE},
      {"no section",
       [](const std::string& f) { store_text(f, "~}\r\n~\\config@capture_commons\\\r\n  ~<file=\"a\">\r\n~\\\\\r\n"); },
       RECORD_SECTION_NOT_MET},
      {"plain text", [](const std::string& f) { store_text(f, "just some words\r\n"); }, RECORD_SECTION_NOT_MET},
  };
  for (const rCase& c : cases) {
    zef_test::TempDir dir;
    c.make(dir.path().string());
    cLocalFiles list;
    rUninstallOptions options;
    const eRecordLoad result = load_uninstall_config(list, dir.path().string(), options);
    // For the wrong phrase the exact failure depends on the noise, so either kind is accepted and
    // only success is refused.
    if (c.result == RECORD_LOADED) {
      EXPECT_NE(result, RECORD_LOADED) << c.what;
    } else {
      EXPECT_EQ(result, c.result) << c.what;
    }
    // A file line under another section must not reach the list, even though the text itself could
    // be deciphered.
    if (c.result == RECORD_SECTION_NOT_MET) EXPECT_EQ(list.Count(), 0) << c.what;
  }
}

TEST(InstallRecord, LinesOutsideTheSectionAddNothing) {
  cLocalFiles list;
  rUninstallOptions options;
  // The first file line stands even before the record's header, the last one after the section's
  // closing mark; only the middle one may count.
  std::string bytes = "  ~<file=\"before\">\r\n" + record_text("  ~<file=\"inside\">") + "  ~<file=\"after\">\r\n";
  encrypt_block(bytes.data(), int64_t(bytes.size()), cnRecordPassPhrase);
  ASSERT_EQ(read_uninstall_config(list, bytes, options), RECORD_LOADED);
  EXPECT_EQ(rows_of(list), (std::vector<rItemRow>{{LOCAL_FILE, "inside"}}));
}

TEST(LocalFiles, FindSeesOnlyActiveItemsThatDidNotFail) {
  cLocalFiles list;
  // Returns the item so that lookups can be compared by address. The pointer for a.txt is taken
  // before the next Append and used after it, so the test needs items to stay in place while the
  // list grows.
  const auto add = [&](uint8_t kind, const char* name, bool active, bool failed) {
    rLocalFile* item = list.Append(kind, name);
    item->active = active;
    item->failed = failed;
    item->relative_name = std::string("rel/") + name;
    return item;
  };
  add(LOCAL_FILE, "read back", false, false);
  add(LOCAL_FILE, "failed", true, true);
  rLocalFile* file = add(LOCAL_FILE, "a.txt", true, false);
  rLocalFile* extension = add(LOCAL_EXTENSION, ".Screenshot", true, false);

  struct rCase {
    uint8_t kind;
    const char* name;
    rLocalFile* found;
  };
  // By default a lookup goes by kind and name, ignoring case and trailing spaces: "A.TXT  " finds
  // a.txt, while .Screenshot asked for as a file finds nothing because it is an extension.
  const rCase cases[] = {
      {LOCAL_FILE, "read back", nullptr}, {LOCAL_FILE, "failed", nullptr},   {LOCAL_FILE, "A.TXT  ", file},
      {LOCAL_FILE, ".Screenshot", nullptr}, {LOCAL_EXTENSION, ".SCREENSHOT", extension},
  };
  for (const rCase& c : cases) EXPECT_EQ(list.Find(c.kind, c.name), c.found) << c.name;
  EXPECT_EQ(list.CountFailed(), 1);
  EXPECT_EQ(list.CountPresent(), 3);

  // In this mode Find compares relative_name instead of name, so the item's full path no longer
  // finds it.
  cLocalFiles found_on_disk(MATCH_RELATIVE_NAME);
  rLocalFile* item = found_on_disk.Append(LOCAL_FILE, "/opt/x/a.txt");
  item->relative_name = "a.txt";
  item->active = true;
  EXPECT_EQ(found_on_disk.Find(LOCAL_FILE, "a.txt"), item);
  EXPECT_EQ(found_on_disk.Find(LOCAL_FILE, "/opt/x/a.txt"), nullptr);
  // Relative names compare exactly; names that would meet files outside the folder meet none.
  rLocalFile* outside = found_on_disk.Append(LOCAL_FILE, "/home/u/.bashrc");
  // This item is active but is never given a relative name, so the lookup of "" below checks that
  // an empty name does not meet it. The first two names in that loop differ from a.txt only in
  // case or a trailing space, which the default mode would have let pass.
  outside->active = true;
  for (const char* name : {"A.TXT", "a.txt ", "", "../x", "./a.txt", "/etc/passwd"})
    EXPECT_EQ(found_on_disk.Find(LOCAL_FILE, name), nullptr) << name;
}

}  // namespace
