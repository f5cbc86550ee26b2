#include "capture/settings/com_installs.h"

#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_folders.h"

namespace {

rInstallPlaces gInstallPlaces;

constexpr std::string_view cnProgramName = "Quellon-Pictavon";
// The setup program's default installation folder: the name a program folder gives that
// names no installation of its own.
constexpr std::string_view cnDefaultInstallName = "Pictavon-Free";

// Folders that hold the programs of many products (build/bin, /usr/bin, ~/.local/bin): a
// program there names its folders after the product, not after "bin". The root and the
// current folder name nothing either.
bool shared_program_folder(std::string_view name) {
  return name.empty() || name == "." || name == ".." || name == "bin" || name == "sbin";
}

// Folders a user's records and data are made in: the owner's alone.
constexpr int32_t cnPrivateFolder = cnDirPrivate;

// Leaves the ".path" record of a data folder just made: one line, the folder and CR LF.
// Written through a temporary file renamed into place, so a link planted under its name is
// replaced, never followed. Any failure leaves no record; the data folder stays usable.
void write_path_record(const std::string& data) {
  const std::string folder = path_record_folder();
  if (folder.empty()) return;
  if (!dir_exists(folder) && !dir_create(folder, cnDirRecursive | cnPrivateFolder)) return;
  const std::string user = user_login_name();
  if (user.empty() || user == "." || user == ".." || user.find('/') != std::string::npos) return;
  file_write_whole(folder + user + ".path", data + "\r\n", {.mode = 0600, .follow_link = false});
}

}  // namespace

std::string program_folder_name_of(std::string_view program_file) {
  const size_t cut = program_file.rfind('/');
  const std::string folder = cut == std::string_view::npos ? "./" : std::string(program_file.substr(0, cut + 1));
  const std::string inner = path_remove_backslash(folder);
  const size_t name_cut = inner.rfind('/');
  const std::string name = name_cut == std::string::npos ? inner : inner.substr(name_cut + 1);
  // A program in a shared folder still gets a folder of its own below the roots, never the
  // roots themselves or a "bin" beside the user's own programs.
  return (shared_program_folder(name) ? std::string(cnDefaultInstallName) : name) + "/";
}

void installs_settle(std::string_view program_file) {
  rInstallPlaces places;
  const size_t cut = program_file.rfind('/');
  places.program_folder = cut == std::string_view::npos ? "./" : std::string(program_file.substr(0, cut + 1));
  places.program_folder_name = program_folder_name_of(program_file);
  places.portable = dir_exists(places.program_folder + "Data/");
  if (!places.portable) {
    places.local_root = local_app_data_folder();
    places.documents_root = documents_root_folder();
  }
  gInstallPlaces = std::move(places);
}

const rInstallPlaces& install_places() { return gInstallPlaces; }

void installs_unit_start() {
  std::string program_file;
  param_string(0, program_file);
  installs_settle(program_file);
  dir_set_current(gInstallPlaces.program_folder);
  data_folder();
}

std::string app_folder() { return gInstallPlaces.program_folder; }

std::string data_folder() {
  const rInstallPlaces& places = gInstallPlaces;
  if (places.portable) return places.program_folder + "Data/";
  if (places.local_root.empty()) return {};
  const std::string folder = places.local_root + places.program_folder_name;
  if (dir_exists(folder)) return folder;
  if (!dir_create(folder, cnPrivateFolder)) return folder;
  write_path_record(folder);
  const std::string seed = places.program_folder + "iData/";
  if (dir_exists(seed)) dir_copy_all(seed, folder);
  return folder;
}

std::string subfolder_made(const std::string& parent, std::string_view name) {
  if (parent.empty()) return parent;  // never a folder of the current folder
  const std::string folder = parent + std::string(name);
  if (dir_exists(folder) || dir_create(folder, cnDirRecursive)) return folder;
  return parent;
}

std::string documents_folder() {
  const rInstallPlaces& places = gInstallPlaces;
  if (places.portable) return places.program_folder + "Data/";
  if (places.documents_root.empty()) return {};
  const std::string folder = places.documents_root + places.program_folder_name;
  if (!dir_exists(folder) && dir_create(folder, 0)) {
    const std::string seed = places.program_folder + "iDocs/";
    if (dir_exists(seed)) dir_copy_all(seed, folder);
  }
  return folder;
}

std::string title_suffix() { return {}; }

std::string path_record_folder() {
  const std::string common = common_app_data_folder();
  if (common.empty()) return {};
  return common + gInstallPlaces.program_folder_name;
}

// ---- autostart ----

std::string autostart_value_name() {
  return path_remove_backslash(gInstallPlaces.program_folder_name) + std::string(cnProgramName);
}

bool autostart_registered(std::string_view program_path, bool current_user_only) {
  std::string exec;
  if (!autostart_entry_read(autostart_value_name(), current_user_only, exec)) return false;
  return upper_trimmed(exec) == upper_trimmed(autostart_exec_of(program_path));
}

bool register_autostart(std::string_view program_path, bool current_user_only) {
  return autostart_entry_write(autostart_value_name(), autostart_exec_of(trim(program_path)), current_user_only,
                               cnProductCaption);
}

bool unregister_autostart(bool current_user_only) {
  return autostart_entry_remove(autostart_value_name(), current_user_only);
}
