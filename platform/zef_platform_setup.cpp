/*
 * Turns names, hives and link records into files on a Linux desktop, and judges whether a folder
 * is safe from changes by users other than root. The boolean for the hive picks a base folder. The
 * routines that write entries then check the given names, make missing folders and hand the
 * finished lines to key_file_save. Both icon routines end in create_shell_link, while registering
 * and finding an uninstall entry share one path builder, so both reach the same file. No state is
 * kept between calls, and an empty path from a folder routine means failure that callers must test
 * before appending to it.
 */
#include "platform/zef_platform_setup.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_keyfile.h"

namespace {

// The product's folder in the configuration folders, holding the entry store.
constexpr std::string_view cnEntryStoreFolder = "Quellon-Pictavon/";

constexpr std::string_view cnDesktopGroup = "Desktop Entry";

int32_t hive_folder_mode(bool current_user) { return current_user ? 0700 : 0755; }

bool plain_name(std::string_view name) { return plain_file_name(name); }

// A text the Part sets only when something is left once trailing blanks and NULs go.
bool given(std::string_view text) { return !trim_right(text).empty(); }

// The folder made when missing, with its parents, for the hive.
bool folder_made(const std::string& folder, bool current_user) {
  // The mode applies only to folders made here; one that already exists keeps the mode it has.
  return !folder.empty() && (dir_exists(folder) || mkdir_path(folder, nullptr, {.mode = hive_folder_mode(current_user)}));
}

// The link with the shortcut's name as its caption unless it has one.
rShellLink named(const rShellLink& link, std::string_view name) {
  // The copied caption is a view into name, so name must outlive the returned record. Without this
  // step "My App" would be shown as "My-App", because create_shell_link falls back to the file's
  // name.
  rShellLink out = link;
  if (out.caption.empty()) out.caption = name;
  return out;
}

}  // namespace

// ---- hives ----

std::string_view hive_word(bool current_user) { return current_user ? cnHiveCurrentUser : cnHiveMachine; }

bool hive_is_current_user(std::string_view word) { return word != cnHiveMachine; }

// ---- rights ----

bool is_member_of_builtin_group(int32_t group) { return group == cnGroupAdministrators && geteuid() == 0; }

bool is_administrator() { return is_member_of_builtin_group(cnGroupAdministrators); }

bool is_power_users_member() { return is_member_of_builtin_group(cnGroupPowerUsers); }

namespace {

// One folder of the path: root's, and no one else may change its entries (a folder above
// the last may let all add theirs when its sticky bit guards root's).
bool root_level(const struct stat& info, bool last) {
  // The caller passes lstat results and skips links, so anything else that is not a directory,
  // such as a plain file in the path, is refused here.
  if (!S_ISDIR(info.st_mode) || info.st_uid != 0) return false;
  const bool group = (info.st_mode & S_IWGRP) != 0 && info.st_gid != 0;
  const bool others = (info.st_mode & S_IWOTH) != 0;
  // A root folder of mode 1777 passes as a parent but fails as the last level, where others could
  // add entries of their own.
  return (!group && !others) || (!last && (info.st_mode & S_ISVTX) != 0);
}

// Every existing level of an absolute path from "/" down; a link level is judged by the
// folder it lies in (only who may change that folder can change the link) and by where it
// leads, which the caller checks on the resolved path.
bool root_levels(std::string_view path, std::string_view last) {
  // For "/opt/app" the levels judged are "/", "/opt" and "/opt/app". An empty last matches no
  // level, so each one is then judged as a parent.
  std::string level = "/";
  size_t start = 1;
  for (;;) {
    struct stat info {};
    // Nothing can exist below a missing level, so the walk ends there with success. Any other
    // error, such as a denied search, counts as a refusal.
    if (lstat(level.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode) && !root_level(info, path_add_slash(level) == last)) return false;
    if (start >= path.size()) return true;
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // An empty piece, from a doubled slash, leaves level as it was, and the same folder is simply
    // judged again.
    if (end > start) level = path_add_slash(level) + std::string(path.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

// Two walks are needed: the path as given covers the folders that hold links, and the resolved
// path covers the folders those links lead to. Either one failing refuses the folder.
bool only_root_can_change(std::string_view folder) {
  if (folder.empty() || folder.front() != '/') return false;
  const std::string last = path_add_slash(folder);
  const std::string existing = dir_nearest_existing(folder);
  if (existing.empty() || !root_levels(folder, last)) return false;
  char* real = realpath(existing.c_str(), nullptr);
  if (!real) return false;
  // realpath allocates its result when given no buffer, so it is copied before being freed.
  const std::string resolved = path_add_slash(real);
  std::free(real);
  // The resolved folder is the destination itself only when the destination exists.
  return root_levels(resolved, dir_exists(last) ? resolved : std::string());
}

// ---- folders ----

std::string program_files_folder(bool current_user) {
  if (!current_user) return system_root_folder() + "opt/";
  const std::string home = home_folder();
  return home.empty() ? std::string() : home + ".local/opt/";
}

std::string applications_folder(bool current_user) {
  if (!current_user) return system_root_folder() + "usr/local/share/applications/";
  const std::string data = data_home_folder();
  return data.empty() ? std::string() : data + "applications/";
}

// The user's configured folder wins; the fixed name under the home folder is used only when that
// lookup gives nothing.
std::string desktop_folder(bool current_user) {
  if (!current_user) return {};
  std::string folder = user_dirs_folder("XDG_DESKTOP_DIR");
  if (!folder.empty()) return folder;
  const std::string home = home_folder();
  return home.empty() ? std::string() : home + "Desktop/";
}

std::string uninstall_entry_store(bool current_user) {
  if (!current_user) return system_root_folder() + "etc/xdg/" + std::string(cnEntryStoreFolder);
  const std::string config = config_home_folder();
  return config.empty() ? std::string() : config + std::string(cnEntryStoreFolder);
}

// A full disk answers 0, which is why failure is -1.
int64_t disk_free_bytes(std::string_view path) {
  const std::string folder = dir_nearest_existing(path);
  if (folder.empty()) return -1;
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return -1;
  // f_bavail leaves out blocks reserved for root, and it counts in units of f_frsize: 1000 blocks
  // of 4096 bytes give 4096000.
  return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

// ---- shortcuts ----

std::string shortcut_file_name(std::string_view name) {
  // "My App" becomes "My-App.desktop". "A B" and "A-B" give the same file name, so they share one
  // entry within a folder.
  if (!plain_name(name)) return {};
  std::string file(name);
  for (char& c : file)
    if (c == ' ') c = '-';
  return file + ".desktop";
}

bool create_shell_link(std::string_view link_file, const rShellLink& link, rShellLinkFiles& files, int32_t mode) {
  // Set ahead of the checks, so a failed call still tells which file was asked for; saved is
  // filled only after the write succeeds.
  files.asked = link_file;
  files.saved.clear();
  if (!given(link.target) || link_file.empty()) return false;
  std::string name(link.caption);
  if (name.empty()) {
    // The file's own name without its folder and type.
    const size_t cut = link_file.rfind('/');
    name = link_file.substr(cut == std::string_view::npos ? 0 : cut + 1);
    // The 8 is the length of ".desktop": "/x/My-App.desktop" gives the name "My-App".
    if (name.ends_with(".desktop")) name.resize(name.size() - 8);
  }
  std::string exec = autostart_exec_of(link.target);
  // The whole text is quoted as a single argument, so "a b" reaches the program as one argument
  // and not two.
  if (given(link.arguments)) exec += " " + autostart_exec_of(link.arguments);
  std::vector<rKeyFileLine> lines = {{"Type", "Application"}, {"Name", name}, {"Exec", exec}};
  if (given(link.working_folder)) lines.push_back({"Path", link.working_folder});
  if (given(link.icon_file)) lines.push_back({"Icon", link.icon_file});
  if (given(link.description)) lines.push_back({"Comment", link.description});
  if (given(link.categories)) lines.push_back({"Categories", link.categories});
  if (!key_file_save(link_file, cnDesktopGroup, lines, mode)) return false;
  files.saved = link_file;
  return true;
}

bool create_desktop_icon(bool current_user, std::string_view name, const rShellLink& link, rShellLinkFiles& files) {
  // Cleared first, so a failure before create_shell_link leaves both names empty rather than those
  // of an earlier call.
  files = {};
  const std::string folder = desktop_folder(current_user);
  const std::string file = shortcut_file_name(name);
  if (folder.empty() || file.empty()) return false;
  // One level, as a desktop is: its parent is the user's.
  if (!dir_exists(folder) && !dir_create(folder, 0)) return false;
  return create_shell_link(folder + file, named(link, name), files, 0755);
}

bool create_program_group_icon(bool current_user, std::string_view group, std::string_view name,
                               const rShellLink& link, rShellLinkFiles& files) {
  files = {};
  const std::string applications = applications_folder(current_user);
  const std::string group_file = shortcut_file_name(group);
  const std::string file = shortcut_file_name(name);
  if (applications.empty() || group_file.empty() || file.empty()) return false;
  // The group goes through the same check and blank rule as a file name, then loses the 8
  // characters of ".desktop": "Pictavon Free" gives the folder "Pictavon-Free/".
  const std::string folder = applications + group_file.substr(0, group_file.size() - 8) + "/";
  if (!folder_made(folder, current_user)) return false;
  return create_shell_link(folder + file, named(link, name), files);
}

// ---- the uninstall entry ----

std::string uninstall_entry_file(bool current_user, std::string_view key_path) {
  return uninstall_entry_file_in(uninstall_entry_store(current_user), key_path);
}

std::string uninstall_entry_file_in(std::string_view store, std::string_view key_path) {
  // The rest after the prefix must be one plain name, so "uninstall/../x" is refused for its slash
  // and a key path cannot lead out of the store's folder. Unlike shortcut files, blanks stay: the
  // file is "uninstall/Pictavon Free".
  if (!key_path.starts_with(cnUninstallKeyFolder)) return {};
  const std::string_view name = key_path.substr(cnUninstallKeyFolder.size());
  if (!plain_name(name) || store.empty()) return {};
  return std::string(store) + std::string(key_path);
}

bool register_uninstall_entry(bool current_user, std::string_view name, std::string_view command,
                              std::string_view publisher, std::string& key_path) {
  // Emptied at the start and set only after the save, so a non-empty key path means the entry was
  // written.
  key_path.clear();
  if (!plain_name(name)) return false;
  const std::string path = std::string(cnUninstallKeyFolder) + std::string(name);
  const std::string file = uninstall_entry_file(current_user, path);
  if (file.empty() || !folder_made(uninstall_entry_store(current_user) + std::string(cnUninstallKeyFolder), current_user))
    return false;
  const rKeyFileLine lines[] = {{"UninstallString", command}, {"DisplayName", name}, {"Publisher", publisher}};
  if (!key_file_save(file, cnUninstallGroup, lines, 0644)) return false;
  key_path = path;
  return true;
}

std::string find_uninstall_string(bool current_user, std::string_view name) {
  if (!plain_name(name)) return {};
  std::string command;
  // The read's own result is not looked at; command starts empty, and whatever the read leaves in
  // it is the answer.
  key_file_read(uninstall_entry_file(current_user, std::string(cnUninstallKeyFolder) + std::string(name)),
                cnUninstallGroup, "UninstallString", command);
  return command;
}

// Bytes are compared as unsigned, so UTF-8 letters pass: "é" is 0xC3 0xA9, which as signed values
// would be negative and fall below 0x20. Both the shortcut and the uninstall names rely on this
// check before they are joined to a folder.
bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}
