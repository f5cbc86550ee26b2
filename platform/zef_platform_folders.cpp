#include "platform/zef_platform_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"

namespace {

// An environment variable that holds an absolute path, with "/"; empty otherwise.
std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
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
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A desktop file's string value written: "\" doubled (the only escape a value without
// control characters needs).
std::string desktop_string(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The escapes of a desktop file's string value undone: \s \n \t \r \\.
std::string desktop_unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += next; break;
    }
  }
  return out;
}

bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         !has_control_character(name);
}

std::string entry_path(std::string_view name, bool current_user) {
  const std::string folder = autostart_folder(current_user);
  if (folder.empty()) return {};
  return folder + std::string(name) + ".desktop";
}

}  // namespace

std::string home_folder() {
  std::string home = absolute_variable("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return path_add_slash(found->pw_dir);
  return {};
}

std::string local_app_data_folder() {
  const std::string folder = xdg_folder("XDG_DATA_HOME", ".local/share/");
  if (folder.empty()) return {};
  if (!dir_exists(folder) && !dir_create(folder, cnDirRecursive | cnDirPrivate)) return {};
  return folder;
}

std::string common_app_data_folder() {
  const std::string state = xdg_folder("XDG_STATE_HOME", ".local/state/");
  if (state.empty()) return {};
  return state + std::string(cnProductStateFolder) + "/";
}

std::string documents_root_folder() {
  const std::string home = home_folder();
  if (home.empty()) return {};
  const std::string config = xdg_folder("XDG_CONFIG_HOME", ".config/");
  std::string text;
  if (!file_read_whole(config + "user-dirs.dirs", text, cnSmallFileLimit)) text.clear();
  return documents_root_of(text, home, [](const std::string& folder) { return dir_exists(folder); });
}

std::string documents_root_of(std::string_view user_dirs_text, std::string_view home,
                              bool (*folder_exists)(const std::string& folder)) {
  if (home.empty()) return {};
  const std::string home_slash = path_add_slash(std::string(home));
  std::string documents;
  if (user_dirs_value(user_dirs_text, "XDG_DOCUMENTS_DIR", path_remove_backslash(home_slash), documents)) {
    documents = path_add_slash(documents);
    if (folder_exists(documents)) return documents;
  }
  // The folder most desktops make, when the user has one.
  const std::string usual = home_slash + "Documents/";
  if (folder_exists(usual)) return usual;
  return home_slash;
}

bool user_dirs_value(std::string_view text, std::string_view key, std::string_view home, std::string& value) {
  bool found = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.size() < key.size() + 3 || line.substr(0, key.size()) != key || line[key.size()] != '=' ||
        line[key.size() + 1] != '"')
      continue;
    std::string unquoted;
    bool closed = false;
    for (size_t i = key.size() + 2; i < line.size(); ++i) {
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
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return {};
}

// ---- autostart ----

std::string autostart_folder(bool current_user) {
  if (!current_user) return "/etc/xdg/autostart/";
  const std::string config = xdg_folder("XDG_CONFIG_HOME", ".config/");
  return config.empty() ? std::string() : config + "autostart/";
}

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

bool autostart_entry_read(std::string_view name, bool current_user, std::string& exec) {
  exec.clear();
  if (!plain_file_name(name)) return false;
  const std::string path = entry_path(name, current_user);
  std::string text;
  if (path.empty() || !file_read_whole(path, text, cnSmallFileLimit)) return false;
  bool in_entry = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry || !line.starts_with("Exec")) continue;
    std::string_view rest = line.substr(4);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    exec = desktop_unescape(rest);
    return true;
  }
  return false;
}

bool autostart_entry_write(std::string_view name, std::string_view exec, bool current_user) {
  if (!plain_file_name(name) || has_control_character(exec)) return false;
  const std::string folder = autostart_folder(current_user);
  if (folder.empty()) return false;
  if (!dir_exists(folder) && !(current_user && dir_create(folder, cnDirRecursive | cnDirPrivate))) return false;
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += desktop_string(name);
  text += "\nExec=";
  text += desktop_string(exec);
  text += "\nX-GNOME-Autostart-enabled=true\n";
  return file_write_whole(entry_path(name, current_user), text, {.mode = 0644, .follow_link = false});
}

bool autostart_entry_remove(std::string_view name, bool current_user) {
  if (!plain_file_name(name)) return false;
  const std::string folder = autostart_folder(current_user);
  if (folder.empty() || !dir_exists(folder)) return false;
  const std::string path = entry_path(name, current_user);
  return file_remove(path) || file_size_by_name(path) < 0;
}
