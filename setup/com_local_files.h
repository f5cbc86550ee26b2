// The installation record "uninstall.config" and the list of installed items it holds,
// shared by the setup program (which writes the record and reads the previous one back on
// an update) and the uninstaller (which reads it to know what to remove, and keeps what it
// finds on disk in the same list type).
//
//   cUninstallRecord record;                       // header and section start
//   record.Entry(RECORD_EXT, ".capture-config");
//   record.Entry(RECORD_FILE, "iData/Quellon-Pictavon.capture-config");
//   record.Registry("uninstall/Pictavon Free", true);
//   record.Finish({.desktop_icon = true, .application = "/opt/Pictavon-Free/Quellon-Pictavon"});
//   save_uninstall_config(data_folder, record.Text());
//
//   cLocalFiles previous;
//   rUninstallOptions options;
//   if (load_uninstall_config(previous, data_folder, options) != RECORD_LOADED) ...  // "G2"
//
// The record is a ZodiZero text, one section "~\application@uninstall\" with one setting per
// line (CR LF), enciphered as a whole with encrypt_block under cnRecordPassPhrase: the file
// holds exactly as many bytes as the text. The pass phrase is part of the format and
// protects nothing; whether a record is trusted is decided by who owns its file. Values are
// written quoted (zodizero_quoted), so any byte of a path comes back as it was; paths are
// written with "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_flow.h"

inline constexpr std::string_view cnRecordFileName = "uninstall.config";
// The record's pass phrase: 4c 71 0f 2b 63 1e 55.
inline constexpr std::string_view cnRecordPassPhrase("\x4c\x71\x0f\x2b\x63\x1e\x55", 7);
// A record larger than this is not read: it is no record the setup program wrote.
inline constexpr int64_t cnRecordMaxBytes = int64_t(16) << 20;

// ---- the list ----

enum eLocalKind : uint8_t {
  LOCAL_FILE = 1,
  LOCAL_FOLDER = 2,
  LOCAL_EXTENSION = 3,
  LOCAL_SHORTCUT = 4,
  LOCAL_GROUP = 5,     // a start-menu group folder
  LOCAL_REGISTRY = 6,  // an entry's key path
};

struct rLocalFile {
  uint8_t kind = 0;
  // The file or folder name, the extension with its dot, the shortcut file, the group
  // folder or the key path. Files of the record are relative to the installation folder;
  // shortcuts and groups are absolute.
  std::string name;
  // The uninstaller's: the name relative to the installation folder ("" outside it).
  std::string relative_name;
  bool current_user = false;  // a registry item: the current user's entry, not the machine's
  bool active = false;        // the item still counts (the setup program: set on every item read
                              // back; the uninstaller: the item is present on disk)
  bool failed = false;        // the uninstaller failed to remove it
  bool found = false;         // the setup program: this installation made the item again
};

// Which of an item's names Find compares: the setup program's list compares names (by
// upper_trimmed keys), the uninstaller's list of what it found on disk compares relative
// names exactly, since the file systems tell case apart; there an unusable name
// (relative_name_usable) finds nothing.
enum eLocalMatch : uint8_t {
  MATCH_NAME,
  MATCH_RELATIVE_NAME,
};

// Whether a record's relative file name may meet a found file: not empty, not absolute, no
// "." or ".." component, no control character. Every file outside the installation folder
// has the empty relative name, so the empty name must never match.
bool relative_name_usable(std::string_view name);

// Items never move while others are added or removed, so a found item may be kept.
class cLocalFiles : public tArray<rLocalFile> {
public:
  explicit cLocalFiles(eLocalMatch match = MATCH_NAME) : mMatch(match) {}
  ~cLocalFiles() override { Clear(); }

  // A new item of that kind and name, nothing else set; null without memory.
  rLocalFile* Append(uint8_t kind, std::string_view name);
  // The first item that is active and not failed, of the kind, whose name (or relative
  // name) has the same upper_trimmed key as name; null when none. Items read from a record
  // are not active, so they stay invisible here until the caller sets them so.
  rLocalFile* Find(uint8_t kind, std::string_view name) const;
  int32_t CountFailed() const;
  // Items whose active flag is set (the uninstaller: still present on disk).
  int32_t CountPresent() const;
  eLocalMatch Match() const { return mMatch; }

protected:
  cArray* NewEmptyCopy() const override;

private:
  eLocalMatch mMatch;
};

// ---- the record ----

// The record's options, written at its end.
struct rUninstallOptions {
  bool desktop_icon = false;
  bool only_current = false;  // installed for the current user only
  bool is_power_user = false;  // installed with the rights of a system installation
  std::string application;    // full path of the installed main program
};

// The keys of entry lines, and what each value holds.
enum eRecordKey : uint8_t {
  RECORD_EXT,    // an extension with its dot
  RECORD_FILE,   // a package path and file name, relative to the installation folder
  RECORD_PATH,   // an absolute folder the installation made, ending with "/"
  RECORD_LINK,   // an absolute shortcut file
  RECORD_GROUP,  // an absolute start-menu group folder, ending with "/"
};

// Writes the record's text, line by line in the order the caller gives.
class cUninstallRecord {
public:
  enum class eStart : uint8_t {
    Header,  // the header lines and the section's start, then an empty line
    Lines,   // nothing: lines to go into a record's text
  };
  explicit cUninstallRecord(eStart start = eStart::Header);

  // "  ~<key = "value" >".
  void Entry(eRecordKey key, std::string_view value);
  // The registry line: the quoted key path and the hive word.
  void Registry(std::string_view key_path, bool current_user);
  // Writes the item again as the line of its kind (files, extensions, shortcuts, groups and
  // registry entries of an earlier record); nothing for other kinds.
  void Item(const rLocalFile& item);
  void Blank();
  // An empty line, the four option lines, an empty line and the section's end.
  void Finish(const rUninstallOptions& options);
  // The text written so far.
  std::string Text();

private:
  cWriteFlow mFlow;
};

// Enciphers the text and saves it as the data folder's record (0644, through a temporary
// file, a link in its place replaced). False when it cannot be written.
bool save_uninstall_config(std::string_view data_folder, std::string_view text);

enum eRecordLoad : uint8_t {
  RECORD_LOADED,           // the section was read
  RECORD_SECTION_NOT_MET,  // the file parsed but holds no installation record
  RECORD_UNREADABLE,       // missing, larger than cnRecordMaxBytes, cut short, or not parsed
};

// Reads the data folder's record: appends an item per ext, file, link and group line and
// per reg line that names its hive, and reads the options; path lines add no item but go
// to folders (may be null), and any line outside the section adds nothing. Nothing is
// raised; the list may be partly filled when the result is not RECORD_LOADED.
eRecordLoad load_uninstall_config(cLocalFiles& list, std::string_view data_folder, rUninstallOptions& options,
                                  std::vector<std::string>* folders = nullptr);
// The same over a record's bytes as they lie in the file.
eRecordLoad read_uninstall_config(cLocalFiles& list, std::string bytes, rUninstallOptions& options,
                                  std::vector<std::string>* folders = nullptr);

// Adds a path line for each folder to the data folder's record, in front of its option
// lines: folders made once the record was stored (the finish page's autostart folder).
// False, with the record as it was, when it cannot be read or written or does not end as
// the setup program writes it.
bool uninstall_config_add_folders(std::string_view data_folder, const std::vector<std::string>& folders);

// ---- folders made ----

// The folders a step may make outside the installation folder, each noted before the step
// with every missing level of it; afterwards the noted levels that exist are the ones it
// made, outermost first, for the record's path lines.
//
//   cMadeFolders made;
//   made.Note(autostart_folder(true));
//   register_autostart(...);                   // may make ~/.config/ and ~/.config/autostart/
//   uninstall_config_add_folders(data_folder, made.Made());
class cMadeFolders {
public:
  void Note(std::string_view folder);
  std::vector<std::string> Made() const;

private:
  std::vector<std::string> mMissing;
};
