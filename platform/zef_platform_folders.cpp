/*
 * Works out a user's folders from the environment, the password database and user-dirs.dirs, and
 * reads, writes and removes the desktop entries that start programs at log-in. Base folders come
 * from an absolute environment variable first, then from a path below the home. An unknown home
 * travels on as an empty string, so callers test for it before they append to a path. For
 * documents and pictures one function gathers the file's text and the home, and a partner decides
 * from these and a folder test.
 */
#include "platform/zef_platform_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_keyfile.h"

namespace {

// An environment variable that holds an absolute path, with "/"; empty otherwise.
std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  // An empty value fails here as well: its first character is the closing zero.
  if (!value || value[0] != '/') return {};
  return path_add_slash(value);
}

// The variable's folder, else the home's sub-folder.
std::string xdg_folder(const char* variable, std::string_view below_home) {
  std::string folder = absolute_variable(variable);
  if (!folder.empty()) return folder;
  const std::string home = home_folder();
  if (home.empty()) return {};
  return home + std::string(below_home);
}

constexpr int64_t cnSmallFileLimit = 64 * 1024;

bool has_control_character(std::string_view text) {
  // Unsigned, because with a signed char the bytes of UTF-8 letters would be negative and count as
  // below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The name becomes part of a path, so a slash could lead out of the autostart folder; it also
// serves as the Name value when no caption is given.
bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         !has_control_character(name);
}

// The system root; set on the main thread before any other thread asks.
std::string gSystemRoot = "/";

std::string entry_path(std::string_view name, bool current_user) {
  const std::string folder = autostart_folder(current_user);
  if (folder.empty()) return {};
  return folder + std::string(name) + ".desktop";
}

}  // namespace

std::string home_folder() {
  std::string home = absolute_variable("HOME");
  if (!home.empty()) return home;
  // The strings of the passwd entry lie in this buffer, so the result is copied out before it
  // goes. A record too large for it makes the call fail, and the answer is empty.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without a record gives 0 with found null, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return path_add_slash(found->pw_dir);
  return {};
}

std::string config_home_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config/"); }

std::string user_dirs_folder(std::string_view key) {
  const std::string home = home_folder();
  const std::string config = config_home_folder();
  std::string text;
  std::string folder;
  if (home.empty() || config.empty() || !file_read_whole(config + "user-dirs.dirs", text, cnSmallFileLimit) ||
      !user_dirs_value(text, key, path_remove_backslash(home), folder))
    return {};
  return path_add_slash(folder);
}

std::string data_home_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share/"); }

std::string local_app_data_folder() {
  const std::string folder = data_home_folder();
  if (folder.empty()) return {};
  if (!dir_exists(folder) && !dir_create(folder, cnDirRecursive | cnDirPrivate)) return {};
  return folder;
}

std::string common_app_data_folder() {
  const std::string state = xdg_folder("XDG_STATE_HOME", ".local/state/");
  if (state.empty()) return {};
  return state + std::string(cnProductStateFolder) + "/";
}

namespace {

// Callers make sure of a home first: without one the folder could be empty, and the bare file name
// would be looked up in the working directory.
std::string user_dirs_text() {
  std::string text;
  if (!file_read_whole(xdg_folder("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs", text, cnSmallFileLimit))
    text.clear();
  return text;
}

bool folder_there(const std::string& folder) { return dir_exists(folder); }

// The folder key names in user-dirs.dirs when it exists, else the home's usual one when it
// exists; empty when neither does. home ends with "/".
std::string named_folder_of(std::string_view user_dirs_text, std::string_view key, std::string_view usual,
                            const std::string& home, bool (*folder_exists)(const std::string& folder)) {
  // A folder that is named but missing does not end the search; the usual one is tried next.
  std::string named;
  if (user_dirs_value(user_dirs_text, key, path_remove_backslash(home), named)) {
    named = path_add_slash(named);
    if (folder_exists(named)) return named;
  }
  // The folder most desktops make, when the user has one.
  const std::string folder = home + std::string(usual);
  return folder_exists(folder) ? folder : std::string();
}

}  // namespace

std::string documents_root_folder() {
  const std::string home = home_folder();
  if (home.empty()) return {};
  return documents_root_of(user_dirs_text(), home, folder_there);
}

std::string documents_root_of(std::string_view user_dirs_text, std::string_view home,
                              bool (*folder_exists)(const std::string& folder)) {
  if (home.empty()) return {};
  const std::string home_slash = path_add_slash(std::string(home));
  const std::string documents = named_folder_of(user_dirs_text, "XDG_DOCUMENTS_DIR", "Documents/", home_slash,
                                                folder_exists);
  return documents.empty() ? home_slash : documents;
}

std::string pictures_root_folder() {
  const std::string home = home_folder();
  if (home.empty()) return {};
  return pictures_root_of(user_dirs_text(), home, folder_there);
}

std::string pictures_root_of(std::string_view user_dirs_text, std::string_view home,
                             bool (*folder_exists)(const std::string& folder)) {
  if (home.empty()) return {};
  const std::string pictures = named_folder_of(user_dirs_text, "XDG_PICTURES_DIR", "Pictures/",
                                               path_add_slash(std::string(home)), folder_exists);
  // The fall-back goes through the whole documents rule: with neither Pictures nor Documents
  // there, "/home/ann" ends as "/home/ann/".
  return pictures.empty() ? documents_root_of(user_dirs_text, home, folder_exists) : pictures;
}

// Goes through all lines and overwrites value at each usable one, so the last wins; a later
// malformed line leaves the earlier result standing, and value is untouched when none fits. The
// home must come without its end slash.
bool user_dirs_value(std::string_view text, std::string_view key, std::string_view home, std::string& value) {
  bool found = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The 3 stands for the equals sign and two quotes: XDG_DOCUMENTS_DIR has 17 characters, so a
    // line needs 20. The size test comes first, as it keeps the two index reads inside the line.
    if (line.size() < key.size() + 3 || line.substr(0, key.size()) != key || line[key.size()] != '=' ||
        line[key.size() + 1] != '"')
      continue;
    std::string unquoted;
    bool closed = false;
    for (size_t i = key.size() + 2; i < line.size(); ++i) {
      // An escaped quote is taken as text and does not close the value. A backslash at the line's
      // end is kept as it is, and the line then fails as unclosed.
      if (line[i] == '\\' && i + 1 < line.size()) {
        unquoted += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        unquoted += line[i];
      }
    }
    if (!closed) continue;
    constexpr std::string_view cnHome = "$HOME";
    // The slash is part of the test so that "$HOMEWORK/x" is not taken for the home. For
    // "$HOME/Docs" the rest is "/Docs", giving "/home/ann/Docs".
    if (unquoted == cnHome || unquoted.starts_with("$HOME/")) {
      value = std::string(home) + unquoted.substr(cnHome.size());
      found = true;
    } else if (unquoted.starts_with('/')) {
      value = unquoted;
      found = true;
    }
  }
  return found;
}

std::string user_login_name() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Goes by the effective user, whereas home_folder asks for the real one.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return {};
}

// ---- autostart ----

std::string system_root_folder() { return gSystemRoot; }

void setup_system_root_set(std::string_view root) {
  gSystemRoot = root.empty() ? std::string("/") : path_add_slash(root);
}

std::string autostart_folder(bool current_user) {
  if (!current_user) return gSystemRoot + "etc/xdg/autostart/";
  const std::string config = xdg_folder("XDG_CONFIG_HOME", ".config/");
  return config.empty() ? std::string() : config + "autostart/";
}

// For /opt/a$b%c the result is "/opt/a\$b%%c", quotes included. autostart_exec_program undoes
// exactly these escapes, so the two must change together.
std::string autostart_exec_of(std::string_view program_path) {
  std::string exec = "\"";
  for (char c : program_path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
    if (c == '%') exec += '%';
    exec += c;
  }
  exec += '"';
  return exec;
}

std::string autostart_exec_program(std::string_view exec) {
  if (!exec.starts_with('"')) return {};
  std::string program;
  for (size_t i = 1; i < exec.size(); ++i) {
    const char c = exec[i];
    // The closing quote must end the line or be followed by a space: "/opt/a" --x gives /opt/a,
    // while "/opt/a"b gives nothing.
    if (c == '"') return i + 1 == exec.size() || exec[i + 1] == ' ' ? program : std::string();
    if (c == '\\' || c == '%') {
      // Only what autostart_exec_of escapes comes escaped.
      if (i + 1 == exec.size()) return {};
      const char next = exec[++i];
      // A percent sign pairs with another percent sign alone, a backslash with one of the four
      // characters escaped on writing.
      if (c == '%' ? next != '%' : next != '"' && next != '`' && next != '$' && next != '\\') return {};
      program += next;
      continue;
    }
    // These are escaped on writing, so a bare one shows that the line has another origin.
    if (c == '`' || c == '$') return {};
    program += c;
  }
  return {};
}

bool autostart_entry_read(std::string_view name, bool current_user, std::string& exec) {
  // Cleared first, so a refused name does not leave the caller with an older value.
  exec.clear();
  if (!plain_file_name(name)) return false;
  return key_file_read(entry_path(name, current_user), "Desktop Entry", "Exec", exec);
}

bool autostart_entry_write(std::string_view name, std::string_view exec, bool current_user,
                           std::string_view caption) {
  if (!plain_file_name(name)) return false;
  const std::string folder = autostart_folder(current_user);
  if (folder.empty()) return false;
  // The folder for every user is not made here: when it is missing, the write fails.
  if (!dir_exists(folder) && !(current_user && dir_create(folder, cnDirRecursive | cnDirPrivate))) return false;
  const rKeyFileLine lines[] = {{"Type", "Application"},
                                {"Name", caption.empty() ? name : caption},
                                {"Exec", exec},
                                {"X-GNOME-Autostart-enabled", "true"}};
  // Mode 0644 lets other accounts read the file, which an entry for every user needs.
  return key_file_save(entry_path(name, current_user), "Desktop Entry", lines, 0644);
}

bool autostart_entry_remove(std::string_view name, bool current_user) {
  if (!plain_file_name(name)) return false;
  const std::string folder = autostart_folder(current_user);
  if (folder.empty() || !dir_exists(folder)) return false;
  const std::string path = entry_path(name, current_user);
  // A failed removal still counts as success when the path gives no size, which is taken to mean
  // that no entry is there; removing twice is therefore fine as long as the folder exists.
  return file_remove(path) || file_size_by_name(path) < 0;
}
