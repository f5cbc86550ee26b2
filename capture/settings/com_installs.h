// Where the main program keeps each user's files, and whether it starts at login.
//
// Two folders: the data folder (settings, profiles, logs, help-centre content, skins) and
// the documents folder (captured images, compositions). A program folder that holds
// "Data/" runs portable: both are that folder and nothing is made. Otherwise the data
// folder is the user's local data root followed by the program folder's name (the default
// installation folder's, "Pictavon-Free", for a program in a shared folder such as
// "build/bin", "/usr/bin" or "~/.local/bin", or in the root); the call
// that makes it leaves a ".path" record for the uninstaller and seeds it from the program
// folder's "iData/" (the setup program's seed settings file among it).
//
//   installs_unit_start();                 // at start: folders settled, data folder made
//   const std::string config = data_folder() + "Quellon-Pictavon.capture-config";
//   if (!autostart_registered(app_file, true)) register_autostart(app_file, true);
//
// The folders are computed on every call from what installs_settle found; only the call
// that makes a missing folder seeds it.
#pragma once

#include <string>
#include <string_view>

// The word the help-centre files name the product with.
inline constexpr std::string_view cnProductWord = "Pictavon";
// The product's name as menus and the autostart entry show it.
inline constexpr std::string_view cnProductCaption = "Pictavon Free";

// What the unit start settles.
struct rInstallPlaces {
  std::string program_folder;       // the running program's folder, with "/"
  std::string program_folder_name;  // its innermost folder's name ("Pictavon-Free" for "bin"), with "/"
  bool portable = false;            // the program folder holds "Data/"
  std::string local_root;           // the user's local data root, with "/"; empty when portable
  std::string documents_root;       // the user's documents folder, with "/"; empty when portable
};

// Settles the places for the program file (its full path): the program folder, portable
// mode, and otherwise the platform's local data root (made when missing) and documents
// folder.
void installs_settle(std::string_view program_file);
// The name (with "/") a program file's folders take: its folder's own name, or the default
// installation folder's for a shared folder ("bin") or none. Nothing is looked up.
std::string program_folder_name_of(std::string_view program_file);
const rInstallPlaces& install_places();

// The unit start: settles the places for the running program, makes its folder the
// current folder, and makes the data folder once.
void installs_unit_start();

std::string app_folder();
// The data folder. Made when missing (one level, for the owner alone); the call that made
// it writes the ".path" record and copies the "iData/" tree into it. A folder that cannot
// be made is still answered: writing into it then fails.
std::string data_folder();
// The documents folder: the data folder when portable; else the documents root followed
// by the program folder's name, made when missing and then seeded from "iDocs/".
std::string documents_folder();
// The folder name (ending in "/") below parent, made when missing: the default folders of
// the file dialogs. The parent itself when it cannot be made or is empty.
std::string subfolder_made(const std::string& parent, std::string_view name);
// Always empty: the composer and the text editors append it to their captions.
std::string title_suffix();

// The folder of the ".path" records: the platform's common data folder followed by the
// program folder's name; empty when that cannot be told.
std::string path_record_folder();

// ---- autostart ----

// The autostart entry's name: the program folder's name (without "/") followed by
// "Quellon-Pictavon".
std::string autostart_value_name();
// Whether the entry exists and starts the program: its Exec value equals the program path
// in double quotes, both without trailing blanks and in upper case.
bool autostart_registered(std::string_view program_path, bool current_user_only);
// Writes the entry for the program path (blanks around it removed), shown as
// cnProductCaption; false when it cannot be written.
bool register_autostart(std::string_view program_path, bool current_user_only);
// Removes the entry; false when the autostart folder is missing or the entry stays.
bool unregister_autostart(bool current_user_only);
