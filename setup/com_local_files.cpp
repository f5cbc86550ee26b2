/*
 * Writes, reads back and extends the enciphered record of an installation, keeps its entries in a
 * list, and works out which folders an installation step made. Writing collects setting lines in a
 * cUninstallRecord, whose text save_uninstall_config enciphers and stores. Reading deciphers the
 * bytes and hands the settings of one section to read_line, which fills the list and the options.
 * Both directions use the same tables of key and option words, so a word changed there changes
 * writing and reading together. Finish comes last on a record, because
 * uninstall_config_add_folders looks for exactly its output at the end of the text.
 */
#include "setup/com_local_files.h"

#include <algorithm>
#include <new>

#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_parser_zodizero_walk.h"
#include "platform/zef_platform_cipher.h"
#include "platform/zef_platform_setup.h"

namespace {

constexpr std::string_view cnRecordSection = "application";
constexpr std::string_view cnRecordLabel = "uninstall";

// The entry keys in the order a line is tested for them, with the kind of item each makes.
struct rRecordKey {
  eRecordKey key;
  std::string_view word;
  uint8_t kind;
};
// read_line stops at the first row whose word the line has, so the row order decides when a line
// has several of these words. Kind 0 sends the value to the caller's folder list instead.
constexpr rRecordKey cnRecordKeys[] = {
    {RECORD_EXT, "ext", LOCAL_EXTENSION}, {RECORD_FILE, "file", LOCAL_FILE},
    {RECORD_LINK, "link", LOCAL_SHORTCUT}, {RECORD_GROUP, "group", LOCAL_GROUP},
    {RECORD_PATH, "path", 0},  // written for readers to come; no item
};

// Gives an empty word for a key without a row, so a new eRecordKey needs its row in cnRecordKeys
// before Entry can write it.
std::string_view key_word(eRecordKey key) {
  for (const rRecordKey& row : cnRecordKeys)
    if (row.key == key) return row.word;
  return {};
}

// The option lines at the record's end, in their order: a flag, or the application's path.
struct rOptionLine {
  std::string_view word;
  bool rUninstallOptions::*flag = nullptr;
  std::string rUninstallOptions::*text = nullptr;
};
// Each row sets exactly one of the two member pointers; Finish and read_line take a null flag to
// mean a text option.
constexpr rOptionLine cnOptionLines[] = {
    {"DesktopIcon", &rUninstallOptions::desktop_icon},
    {"OnlyCurrent", &rUninstallOptions::only_current},
    {"Application", nullptr, &rUninstallOptions::application},
    {"IsPowerUser", &rUninstallOptions::is_power_user},
};
constexpr std::string_view cnRegistryWord = "reg";
constexpr std::string_view cnHiveWord = "hk";

// One setting line of the section: a key, then the items or options it gives.
void read_line(const rTCToken* token, cLocalFiles& list, rUninstallOptions& options,
               std::vector<std::string>* folders) {
  const rTCProperty* property = nullptr;
  std::string text;
  for (const rRecordKey& row : cnRecordKeys) {
    if (!tblocks_property_find(token, row.word, property)) continue;
    if (row.kind != 0) {
      tblocks_property_text(property, text);
      list.Append(row.kind, text);
    } else if (folders) {
      tblocks_property_text(property, text);
      folders->push_back(text);
    }
    return;
  }
  if (tblocks_property_find(token, cnRegistryWord, property)) {
    const rTCProperty* hive = nullptr;
    // A registry line without its hive word is dropped whole, since nothing would tell whether the
    // key is the user's or the machine's.
    if (!tblocks_property_find(token, cnHiveWord, hive)) return;
    tblocks_property_text(property, text);
    rLocalFile* item = list.Append(LOCAL_REGISTRY, text);
    tblocks_property_text(hive, text);
    if (item) item->current_user = hive_is_current_user(text);
    return;
  }
  // An option whose line is missing keeps the value the caller passed in.
  for (const rOptionLine& line : cnOptionLines) {
    if (!tblocks_property_find(token, line.word, property)) continue;
    if (line.flag) {
      tblocks_property_boolean(property, options.*line.flag);
    } else {
      tblocks_property_text(property, options.*line.text);
    }
    return;
  }
}

}  // namespace

// ---- the list ----

rLocalFile* cLocalFiles::Append(uint8_t kind, std::string_view name) {
  rLocalFile* item = Add();
  if (!item) return nullptr;
  item->kind = kind;
  item->name = name;
  return item;
}

bool relative_name_usable(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 names, pass: as a signed char 0xC3
  // would be -61 and fall below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return !path_has_dot_component(name);
}

rLocalFile* cLocalFiles::Find(uint8_t kind, std::string_view name) const {
  if (mMatch == MATCH_RELATIVE_NAME && !relative_name_usable(name)) return nullptr;
  // Positions in the list run from 1 to Count(), not from 0.
  for (int32_t i = 1; i <= Count(); ++i) {
    rLocalFile* item = At(i);
    if (!item->active || item->failed || item->kind != kind) continue;
    if (mMatch == MATCH_RELATIVE_NAME ? item->relative_name == name : same_key(item->name, name)) return item;
  }
  return nullptr;
}

int32_t cLocalFiles::CountFailed() const {
  int32_t count = 0;
  for (int32_t i = 1; i <= Count(); ++i) count += At(i)->failed ? 1 : 0;
  return count;
}

// An item that is both active and failed counts here and in CountFailed, so the two sums can
// overlap.
int32_t cLocalFiles::CountPresent() const {
  int32_t count = 0;
  for (int32_t i = 1; i <= Count(); ++i) count += At(i)->active ? 1 : 0;
  return count;
}

// Hands on mMatch, so that the copy compares names by the same rule as its source.
cArray* cLocalFiles::NewEmptyCopy() const { return new (std::nothrow) cLocalFiles(mMatch); }

// ---- writing ----

cUninstallRecord::cUninstallRecord(eStart start) {
  // Comes before the early return because a Lines record is written and read back through the flow
  // as well.
  mFlow.Rewrite();
  if (start == eStart::Lines) return;
  rDate date{};
  rTime time{};
  datetime_now(date, time);
  zodizero_write_header(mFlow, "Installation record", date, time);
  zodizero_write_section_start(mFlow, cnRecordSection, cnRecordLabel);
}

void cUninstallRecord::Entry(eRecordKey key, std::string_view value) {
  zodizero_write_setting(mFlow, key_word(key), zodizero_quoted(value));
}

// Only the key path is quoted; the hive follows it after a semicolon as a second property, and
// read_line needs both to make an item.
void cUninstallRecord::Registry(std::string_view key_path, bool current_user) {
  zodizero_write_setting(mFlow, cnRegistryWord,
                         zodizero_quoted(key_path) + ";" + std::string(cnHiveWord) + "=" +
                             std::string(hive_word(current_user)));
}

void cUninstallRecord::Item(const rLocalFile& item) {
  if (item.kind == LOCAL_REGISTRY) {
    Registry(item.name, item.current_user);
    return;
  }
  for (const rRecordKey& row : cnRecordKeys) {
    // The path row has kind 0, so without the first test an item whose kind was never set would be
    // written as a path line. A LOCAL_FOLDER item matches no row.
    if (row.kind != 0 && row.kind == item.kind) {
      Entry(row.key, item.name);
      return;
    }
  }
}

void cUninstallRecord::Blank() { mFlow.WriteLine(""); }

// The two empty lines count as well: uninstall_config_add_folders compares this whole ending byte
// for byte, so a change to any line here makes it refuse records stored before the change.
void cUninstallRecord::Finish(const rUninstallOptions& options) {
  Blank();
  for (const rOptionLine& line : cnOptionLines) {
    const std::string value =
        line.flag ? bool_to_text(options.*line.flag, BOOL_YES_NO) : zodizero_quoted(options.*line.text);
    zodizero_write_setting(mFlow, line.word, value);
  }
  Blank();
  zodizero_write_section_end(mFlow);
}

std::string cUninstallRecord::Text() {
  std::string text(size_t(mFlow.BytesWritten()), '\0');
  // The position is kept and restored after reading from the start, so that lines written later
  // still go to the end.
  const int64_t end = mFlow.Curr();
  if (!text.empty() && mFlow.Seek(0)) mFlow.Read(text.data(), int32_t(text.size()));
  mFlow.Seek(end);
  return text;
}

bool save_uninstall_config(std::string_view data_folder, std::string_view text) {
  // encrypt_block works in place, so a copy is enciphered and the caller's text stays as it was.
  std::string bytes(text);
  if (!encrypt_block(bytes.data(), int64_t(bytes.size()), cnRecordPassPhrase)) return false;
  return file_write_whole(path_add_slash(data_folder) + std::string(cnRecordFileName), bytes,
                          {.mode = 0644, .follow_link = false});
}

// ---- reading ----

eRecordLoad read_uninstall_config(cLocalFiles& list, std::string bytes, rUninstallOptions& options,
                                  std::vector<std::string>* folders) {
  try {
    // Deciphers the function's own copy of the bytes. uninstall_config_add_folders relies on this:
    // its text is still enciphered after the call.
    if (!decrypt_block(bytes.data(), int64_t(bytes.size()), cnRecordPassPhrase)) return RECORD_UNREADABLE;
    // Paths are bytes: read without the default code page, which would lose those it
    // leaves undefined.
    const cNoDefaultEncoding bytes_as_written;
    eSectionSeen seen = SECTION_NOT_MET;
    const bool parsed = tblocks_walk_section(
        bytes, cnRecordSection, cnRecordLabel,
        [&](const rTCToken* token) {
          read_line(token, list, options, folders);
          return true;
        },
        &seen);
    // A section without its end is a record cut short: what it lists is not all there is.
    if (!parsed || seen == SECTION_MET) return RECORD_UNREADABLE;
    return seen == SECTION_ENDED ? RECORD_LOADED : RECORD_SECTION_NOT_MET;
  } catch (const std::exception&) {
    // This takes in std::bad_alloc too, so running out of memory also reports an unreadable
    // record.
    return RECORD_UNREADABLE;
  }
}

eRecordLoad load_uninstall_config(cLocalFiles& list, std::string_view data_folder, rUninstallOptions& options,
                                  std::vector<std::string>* folders) {
  std::string bytes;
  if (!file_read_whole(path_add_slash(data_folder) + std::string(cnRecordFileName), bytes, cnRecordMaxBytes))
    return RECORD_UNREADABLE;
  return read_uninstall_config(list, std::move(bytes), options, folders);
}

// Edits the record's text rather than rebuilding it from the items, so the lines already there
// keep their bytes and order. The items serve only to check that the record reads; the options are
// needed to rebuild its ending.
bool uninstall_config_add_folders(std::string_view data_folder, const std::vector<std::string>& folders) {
  if (folders.empty()) return true;
  std::string text;
  cLocalFiles items;
  rUninstallOptions options;
  if (!file_read_whole(path_add_slash(data_folder) + std::string(cnRecordFileName), text, cnRecordMaxBytes) ||
      read_uninstall_config(items, text, options) != RECORD_LOADED ||
      !decrypt_block(text.data(), int64_t(text.size()), cnRecordPassPhrase))
    return false;
  // The option lines and the section's end as the setup program writes them, read back.
  cUninstallRecord end(cUninstallRecord::eStart::Lines);
  end.Finish(options);
  const std::string finish = end.Text();
  if (!text.ends_with(finish)) return false;
  cUninstallRecord lines(cUninstallRecord::eStart::Lines);
  for (const std::string& folder : folders) lines.Entry(RECORD_PATH, folder);
  // With a text of 1000 bytes and a finish of 150, the new lines go in at 850, just before the
  // empty line that opens the option block. Nothing is stored before this point, so the earlier
  // returns leave the file alone.
  text.insert(text.size() - finish.size(), lines.Text());
  return save_uninstall_config(data_folder, text);
}

// ---- folders made ----

void cMadeFolders::Note(std::string_view folder) {
  if (folder.empty() || folder.front() != '/') return;
  // Every missing level, from the deepest one there down to the folder.
  std::vector<std::string> missing;
  std::string level = path_add_slash(folder);
  // With /home/u/ present and /home/u/.config/autostart noted, this collects the autostart level,
  // then .config, and stops at /home/u/. The size test ends the climb at the root.
  while (level.size() > 1 && !dir_exists(level)) {
    missing.push_back(level);
    level = path_folder(path_remove_backslash(level));
  }
  // Walked backwards so that parents enter mMissing before their children; a level noted earlier
  // is not entered twice.
  for (auto at = missing.rbegin(); at != missing.rend(); ++at)
    if (std::find(mMissing.begin(), mMissing.end(), *at) == mMissing.end()) mMissing.push_back(*at);
}

std::vector<std::string> cMadeFolders::Made() const {
  // A parent's path is a prefix of its child's and therefore shorter, so sorting by length is
  // enough: /a/.config/ has 11 bytes, /a/.config/autostart/ has 21.
  std::vector<std::string> made;
  for (const std::string& level : mMissing)
    if (dir_exists(level)) made.push_back(level);
  // Outermost first: a level's parent comes before it, whatever order the notes came in.
  std::stable_sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  return made;
}
