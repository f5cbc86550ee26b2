// What the setup program and the uninstaller need of the desktop: shortcuts (desktop
// entries) in the menu and on the desktop, the product's uninstall entry, the word of the
// hive an installation used, the rights check and the folders of each hive.
//
//   rShellLinkFiles files;
//   create_program_group_icon(true, "Pictavon Free", "Uninstall",
//                             {.target = dest + "uninstall", .working_folder = dest,
//                              .icon_file = dest + "Quellon-Pictavon.png",
//                              .caption = "Uninstall Pictavon Free"}, files);
//   std::string key;
//   register_uninstall_entry(true, "Pictavon Free", dest + "uninstall", cnProductPublisher, key);
//   find_uninstall_string(true, "Pictavon Free");   // -> dest + "uninstall"
//
// Every routine takes its hive: true for the current user (a per-user installation, no
// rights needed), false for every user (a system installation, made by root):
//
// | what            | current user                                   | every user                                  |
// |-----------------|------------------------------------------------|---------------------------------------------|
// | program files   | ~/.local/opt/                                  | /opt/                                       |
// | menu group      | $XDG_DATA_HOME/applications/<group>/           | /usr/local/share/applications/<group>/      |
// | desktop         | XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop/ | none: no desktop is shared by all users |
// | uninstall entry | $XDG_CONFIG_HOME/Quellon-Pictavon/<key path>   | /etc/xdg/Quellon-Pictavon/<key path>        |
//
// The system's folders lie below system_root_folder() (platform/zef_platform_folders.h),
// which tests move. Entries are key files (platform/zef_platform_keyfile.h) written through
// a temporary file renamed into place; a link in an entry's place is replaced, never written
// through. Names of entry files are made from the names given, blanks becoming "-", since
// desktops make the ids of desktop entries from them. Folders made for the current user are
// the owner's alone (0700); folders made for every user are 0755. Nothing is raised: every
// routine answers failure by its result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- hives ----

// The words of the installation record's registry lines.
inline constexpr std::string_view cnHiveCurrentUser = "CURRENT";
inline constexpr std::string_view cnHiveMachine = "LOCAL";

std::string_view hive_word(bool current_user);
// False only for cnHiveMachine exactly: any other word, "local" too, is the current user's.
bool hive_is_current_user(std::string_view word);

// ---- rights ----

// The built-in groups the rights check knows.
inline constexpr int32_t cnGroupAdministrators = 544;
inline constexpr int32_t cnGroupPowerUsers = 547;

// Administrators: the process runs with effective user id 0. There is no group of power
// users: that test is always false, as is any other group.
bool is_member_of_builtin_group(int32_t group);
bool is_administrator();
bool is_power_users_member();

// Whether no user but root can change the folder: it (when it exists) and every folder
// above it, on its path as given and as links resolve it, belong to root and are writable
// by no group but root's and by no one else. A folder above it may be writable by all when
// its sticky bit keeps others from renaming what root made there (/tmp). Root installs for
// every user only into such a folder: another user could otherwise change what every user
// runs, or plant a link where root writes. False for a relative path.
bool only_root_can_change(std::string_view folder);

// ---- folders, with "/"; empty when they cannot be told or made ----

// Where installations go. Nothing is made here: the setup makes it only for a destination
// inside it.
std::string program_files_folder(bool current_user);
// The menu's applications folder, in which a group folder lies. Nothing is made here.
std::string applications_folder(bool current_user);
// The user's desktop folder; empty for every user. Nothing is made here.
std::string desktop_folder(bool current_user);
// The product's entry store: key paths (register_uninstall_entry) lead from here.
std::string uninstall_entry_store(bool current_user);
// The bytes an unprivileged user may still write on the file system of the path's nearest
// existing folder; -1 when none can be asked.
int64_t disk_free_bytes(std::string_view path);

// ---- shortcuts ----

// A desktop entry's contents. Texts that are empty once trailing blanks and NULs are cut
// are left out; the others are written as given.
struct rShellLink {
  std::string_view target;          // the program: Exec, quoted (autostart_exec_of)
  std::string_view working_folder;  // Path
  std::string_view icon_file;       // Icon, an absolute file
  int32_t icon_index = 0;           // desktop entries name icons by file alone: not used
  std::string_view description;     // Comment
  std::string_view arguments;       // one argument, quoted, after the program in Exec
  std::string_view caption;         // Name; empty: the shortcut's name
  std::string_view categories;      // Categories ("Graphics;"), where menus list the entry
};

// The entry file as asked, and the file that was saved (on this desktop always the same).
struct rShellLinkFiles {
  std::string asked;
  std::string saved;
};

// Whether a name is one plain file name: not empty, ".", or "..", and without "/" or a
// control character.
bool plain_file_name(std::string_view name);

// The entry file's name of a shortcut name: blanks become "-", then ".desktop". Empty for a
// name that is no plain file name ("", ".", "..", "/", control characters).
std::string shortcut_file_name(std::string_view name);

// Writes the entry "[Desktop Entry]" with Type Application, Name, Exec, Path, Icon, Comment
// and Categories into link_file (its folder must exist), with the mode. False without a target,
// or when the entry cannot be written; files then holds the file asked for alone.
bool create_shell_link(std::string_view link_file, const rShellLink& link, rShellLinkFiles& files,
                       int32_t mode = 0644);
// The entry <name>.desktop on the desktop, made with the desktop folder when that is
// missing (one level). Executable (0755), as desktops ask of launchers placed there.
// False for every user, who share no desktop.
bool create_desktop_icon(bool current_user, std::string_view name, const rShellLink& link, rShellLinkFiles& files);
// The entry <name>.desktop in the group folder <group>/ of the applications folder, made
// with its parents when missing.
bool create_program_group_icon(bool current_user, std::string_view group, std::string_view name,
                               const rShellLink& link, rShellLinkFiles& files);

// ---- the uninstall entry ----
//
// One key file per installed product, "uninstall/<name>" in the hive's entry store, with
// the group "[Uninstall Entry]" and the values UninstallString (the uninstaller's path as a
// plain value: nothing runs it through a shell), DisplayName and Publisher.

inline constexpr std::string_view cnUninstallGroup = "Uninstall Entry";
inline constexpr std::string_view cnUninstallKeyFolder = "uninstall/";

// Writes the entry (its folders made when missing) and answers its key path
// ("uninstall/<name>"). False for a name that is no plain file name, or when the entry
// cannot be written.
bool register_uninstall_entry(bool current_user, std::string_view name, std::string_view command,
                              std::string_view publisher, std::string& key_path);
// The entry's UninstallString (the key matched exactly, case included); empty when the
// entry or the value is missing or refused.
std::string find_uninstall_string(bool current_user, std::string_view name);
// The file of a key path in the hive's store; empty for a key path that is not
// "uninstall/<plain name>".
std::string uninstall_entry_file(bool current_user, std::string_view key_path);
// The same below a given entry store (with "/"): nothing is looked up.
std::string uninstall_entry_file_in(std::string_view store, std::string_view key_path);
