// Where a user's files live, and the programs that start when the user logs in, by the
// XDG base-directory and autostart rules.
//
//   local_app_data_folder()     -> "/home/ann/.local/share/"   (made 0700 when missing)
//   common_app_data_folder()    -> "/home/ann/.local/state/Quellon-Pictavon/"
//   documents_root_folder()     -> "/home/ann/Documents/"      (user-dirs.dirs, ~/Documents, home)
//   pictures_root_folder()      -> "/home/ann/Pictures/"       (user-dirs.dirs, ~/Pictures, documents)
//   autostart_entry_write("Pictavon-FreeQuellon-Pictavon", autostart_exec_of(path), true, "Pictavon Free");
//
// Every product runs under the account of the user who installed it, so the folder the
// programs share for a user's records is that user's state folder, not a folder of all
// users. The environment variables are the user's own; relative values are ignored, as
// the XDG rules ask. Folders answered end with "/"; an empty answer means the folder
// cannot be told (no home folder).
#pragma once

#include <string>
#include <string_view>

// The product's folder inside the user's state folder: the main program writes its
// records there and the uninstaller reads them, so both take the name from here.
inline constexpr std::string_view cnProductStateFolder = "Quellon-Pictavon";

// The user's home: $HOME when absolute, else the password database's; with "/".
std::string home_folder();

// $XDG_CONFIG_HOME, else the home's ".config/"; with "/". Nothing is made here.
std::string config_home_folder();

// $XDG_DATA_HOME, else the home's ".local/share/"; made with its missing parents for the
// owner alone (0700) when missing. Empty when it cannot be told or made.
std::string local_app_data_folder();
// The same folder without making it: empty when it cannot be told.
std::string data_home_folder();

// $XDG_STATE_HOME, else the home's ".local/state/", followed by cnProductStateFolder and
// "/". Nothing is made here.
std::string common_app_data_folder();

// The folder XDG_DOCUMENTS_DIR names in $XDG_CONFIG_HOME/user-dirs.dirs (else the home's
// ".config/user-dirs.dirs") when it is an existing folder; else the home's "Documents"
// when that exists; else the home.
std::string documents_root_folder();
// The same rule over the text of user-dirs.dirs (empty when there is none), the home (with
// "/") and a test of whether a folder exists: the answer is that folder, the home's
// "Documents/" or the home, always with "/". Empty for an empty home.
std::string documents_root_of(std::string_view user_dirs_text, std::string_view home,
                              bool (*folder_exists)(const std::string& folder));

// The folder XDG_PICTURES_DIR names in user-dirs.dirs when it is an existing folder; else
// the home's "Pictures" when that exists; else documents_root_folder().
std::string pictures_root_folder();
// The same rule over the text of user-dirs.dirs, the home and a test of whether a folder
// exists, always with "/". Empty for an empty home.
std::string pictures_root_of(std::string_view user_dirs_text, std::string_view home,
                             bool (*folder_exists)(const std::string& folder));

// The value of key in the text of a user-dirs.dirs file: the last line key="value" whose
// value is "$HOME" or begins with "$HOME/" (the home put in its place) or with "/";
// backslash escapes are undone. False when no line gives one. Lines are read one by one,
// so the work grows with the text's length alone.
bool user_dirs_value(std::string_view text, std::string_view key, std::string_view home, std::string& value);
// The folder that key names in the user's user-dirs.dirs, with "/", whether it exists or
// not; empty when the file gives none.
std::string user_dirs_folder(std::string_view key);

// The login name of the user the process runs as; empty when the system cannot tell.
std::string user_login_name();

// ---- the system's folders ----
//
// Folders shared by every user ("/etc/xdg/autostart/", "/opt/") lie below the system root,
// "/". Tests, which run as root, move it into a folder of their own so that nothing they
// do reaches the real system folders.

// The system root, with "/".
std::string system_root_folder();
// Sets the system root (an absolute folder); an empty text gives back "/".
void setup_system_root_set(std::string_view root);

// ---- autostart ----
//
// An entry is the desktop file "<name>.desktop" in the autostart folder: for the current
// user $XDG_CONFIG_HOME/autostart/ (else the home's ".config/autostart/"), for every user
// "etc/xdg/autostart/" of the system root. Names are matched exactly, case included. The
// entries are key files (platform/zef_platform_keyfile.h).

std::string autostart_folder(bool current_user);

// The Exec line that starts the program: its path in double quotes, with the characters a
// quoted argument must escape (" ` $ \) escaped and "%" doubled.
std::string autostart_exec_of(std::string_view program_path);
// The program of an Exec line as autostart_exec_of writes it (its first quoted word, any
// arguments after it passed over), escapes undone; empty for a line of any other form.
std::string autostart_exec_program(std::string_view exec);

// The entry's Exec value, string escapes undone; false when the folder, the entry or its
// Exec key in the "[Desktop Entry]" group is missing. The file is read up to 64 KiB.
bool autostart_entry_read(std::string_view name, bool current_user, std::string& exec);

// Writes the entry (the current user's folder is made for the owner when missing) through
// a temporary file renamed over the old entry, its Name the caption (the name when empty).
// False when it cannot be written, or when the name is no plain file name or the key file
// refuses the caption or Exec value.
bool autostart_entry_write(std::string_view name, std::string_view exec, bool current_user,
                           std::string_view caption = {});

// Removes the entry: true when the folder exists and no entry of that name is left.
bool autostart_entry_remove(std::string_view name, bool current_user);
