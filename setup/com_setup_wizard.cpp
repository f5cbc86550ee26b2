/*
 * Supplies the wizard's texts and the checks that decide whether an installation may start. The
 * destination and the required space are settled in the shared state first; install_check then
 * reads them, rewrites the destination in its normal form and walks from refusals that touch
 * nothing to the steps with effects: asking the running program to exit, or creating the folder. A
 * refusal carries its message twice, as mark-up for the window and as one plain line for the
 * command line. The existing installation is found through its uninstall entry and believed only
 * when its folder passes the ownership tests.
 */
#include "setup/com_setup_wizard.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_local_files.h"
#include "setup/com_setup_shutdown.h"

namespace {

constexpr const char* kTextStart = "~{text <ff=\"Arial\";alignx=LEFT;spacing=6;fs:pt=10>} ";

// The path with its components joined by one "/" and no final "/" ("/" for the root);
// empty when a component is "." or "..".
std::string normal_path(std::string_view path) {
  // "/opt//Pictavon-Free/" becomes "/opt/Pictavon-Free": empty parts between slashes are dropped.
  // A relative "a/b" would come out as "/a/b", so callers test for the leading "/" themselves.
  std::string normal;
  size_t start = 0;
  // The comparison includes the end, so an empty last part is still visited; start then becomes
  // size + 1 and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return {};
    if (!part.empty()) normal += "/" + std::string(part);
    start = end + 1;
  }
  return normal.empty() ? std::string("/") : normal;
}

bool is_mount_point(const std::string& normal) {
  // Mount points are compared in the form with a final "/", so "/mnt/disk" has to become
  // "/mnt/disk/" to match.
  const std::string folder = path_add_slash(normal);
  for (const std::string& point : mount_points())
    if (point == folder) return true;
  return false;
}

// Whether the folder holds any entry.
bool folder_has_entries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return true;  // what cannot be listed is not known to be empty
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The path goes through path_markup so that its characters are not read as mark-up; the plain
// messages take it unchanged.
std::string in_quotes_markup(std::string_view path) { return "\"" + path_markup(path) + "\""; }

rInstallCheck refused(eInstallCheck result, rSetupMessage message) { return {result, std::move(message), {}}; }

rSetupMessage not_allowed_message(const std::string& destination) {
  return {.kind = 0,
          .caption = "Can't Install",
          .width = 460,
          .height = 320,
          .text = "Selected destination folder ~<ct=dodgerblue>" + in_quotes_markup(destination) +
                  "~> is the root folder of a given drive (or path not allowed).~(p) "
                  "This installation prevents You from installing application into the root folder of any drive.~(p) "
                  "~<ct=Green>Please select some subfolder to continue with installation.~> ",
          .plain = "Can't Install: selected destination folder \"" + destination +
                   "\" is the root folder of a given drive (or path not allowed)."};
}

rSetupMessage not_roots_message(const std::string& destination) {
  return {.kind = 0,
          .caption = "Can't Install",
          .width = 480,
          .height = 330,
          .text = "Selected destination folder ~<ct=dodgerblue>" + in_quotes_markup(destination) +
                  "~> can be changed by users other than root.~(p) "
                  "An installation for every user goes only into a folder that no other user can change, "
                  "so that nobody can change what every user runs.~(p) "
                  "~<ct=Green>Please select a folder that only root can change (such as one below /opt) to "
                  "continue with installation.~> ",
          .plain = "Can't Install: selected destination folder \"" + destination +
                   "\" can be changed by users other than root. Please select a folder that only root can change."};
}

rSetupMessage installed_message(const std::string& installed) {
  return {.kind = 0,
          .caption = "Can't Install",
          .width = 520,
          .height = 340,
          .text = "~<b>Pictavon Free~> is already installed in ~<ct=dodgerblue>" + in_quotes_markup(installed) +
                  "~>.~(p) "
                  "A second installation would share its menu entries, its uninstall entry and its data folder, "
                  "and uninstalling one would break the other.~(p) "
                  "~<ct=Green>Choose Update to update that installation, or uninstall it first (\"Uninstall "
                  "Pictavon Free\" in the menu), or install into that same folder again.~> ",
          .plain = "Can't Install: Pictavon Free is already installed in \"" + installed +
                   "\". Update it (--update), or uninstall it first (\"" + installed +
                   "uninstall --yes\"), or install into that same folder again."};
}

rSetupMessage other_files_message(const std::string& destination) {
  return {.kind = 0,
          .caption = "Can't Install",
          .width = 480,
          .height = 330,
          .text = "Selected destination folder ~<ct=dodgerblue>" + in_quotes_markup(destination) +
                  "~> already holds other files.~(p) "
                  "Uninstalling this application removes every file of the kinds it installs from its folder, "
                  "so it is never installed among files of something else.~(p) "
                  "~<ct=Green>Please select a new or empty folder to continue with installation.~> ",
          .plain = "Can't Install: selected destination folder \"" + destination +
                   "\" already holds other files. Please select a new or empty folder."};
}

// Both sizes are rounded by format_byte_size, so a shortage smaller than the rounding can show the
// same figure twice.
rSetupMessage no_space_message(const std::string& drive, int64_t required, int64_t free) {
  return {.kind = 0,
          .caption = "Can't Install",
          .width = 480,
          .height = 330,
          .text = "Selected destination drive ~<ct=dodgerblue;b>" + in_quotes_markup(drive) +
                  "~> has not enough free disk space.~(p) "
                  "This installation requires at least ~<ct=dodgerblue;b>" +
                  format_byte_size(required) +
                  "~> of free disk space, while the destination drive has only ~<ct=red;b>" +
                  format_byte_size(free) +
                  "~> of free disk space.~(p) "
                  "~<ct=Green>Please select drive with enough free disk space to continue with installation.~> ",
          .plain = "Can't Install: selected destination drive \"" + drive + "\" has not enough free disk space (" +
                   format_byte_size(required) + " required, " + format_byte_size(free) + " free)."};
}

rSetupMessage not_created_message(const std::string& destination) {
  return {.kind = 1,
          .caption = "Can't Create Folder",
          .width = 350,
          .height = 200,
          .text = "Failed to create the destination installation directory ...",
          .plain = "Can't Create Folder: failed to create the destination installation directory \"" + destination +
                   "\"."};
}

}  // namespace

// ---- texts ----

std::string setup_welcome_text() {
  return std::string(kTextStart) + "~<b;fs:pt=\"+3\">Welcome to the Pictavon Free 3.20 Installer.~>~(p) " +
         "Quellon-Pictavon waits in the notification area and captures windows, the objects under the "
         "cursor and whole monitors on a key of your choice.~(p) "
         "Its Image Composer puts callouts, text boxes, arrows, shapes, magnifier lenses and numbering on "
         "the picture, drawn smooth, and keeps your work as a composition you can change again later, or "
         "sends it on as a picture.~(p) "
         "With the Tools Designer that comes with it you draw annotation tools of your own.~(p) "
         "~<b>Pictavon Free 3.20 is FREE.~>~(p) ";
}

std::string setup_licence_text() {
  // The tray program's licence, whose line breaks mark-up would read as blanks: here they
  // break, and the terms stand left-aligned under the centred heading.
  const auto breaks = [](std::string text) {
    // "a\n\nb" becomes "a~(p) b" and "a\nb" becomes "a~) b". The position stays at the start of
    // the replacement, which holds no line break itself, so the next search moves on and the loop
    // ends.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) {
      const bool paragraph = at + 1 < text.size() && text[at + 1] == '\n';
      text.replace(at, paragraph ? 2 : 1, paragraph ? "~(p) " : "~) ");
    }
    return text;
  };
  return breaks(about_text(ABOUT_LICENCE_HEADING)) + "~(p) " + std::string(cnEditionName) +
         "~(p) ~{text <alignx=LEFT>}" + breaks(about_text(ABOUT_LICENCE));
}

std::string setup_options_text(int64_t required_bytes) {
  return "~{text <ff=\"Arial\";fs:pt=10;alignx=LEFT;spacing=5>} "
         "~<b;fs:pt=\"+1\">Destination Installation Folder~>~(p)  Application being installed requires "
         "~<ct=dodgerblue;b>" +
         format_byte_size(required_bytes) +
         "~> of free disk space on the destination installation drive.~(p) "
         "After this installation, You will be able to use this application with Your user account without "
         "the need for an Administrator Privileges.~) The application will maintain its own copy of local "
         "application settings and documents.~(p) "
         "No Administrator Privileges will be required for uninstallation either. Please note, "
         "uninstallation will not remove documents created with this application, as it may be "
         "an asset you would probably wish to keep.~(p) ";
}

std::string setup_update_question_text() {
  // The answer numbers in this text, 1 for the update and 3 for the new installation, belong to
  // the question's buttons; changing either alone would mislead the user.
  return std::string(kTextStart) +
         "~<b;fs:pt=\"+3\">Welcome to the Pictavon Free 3.20 Installer.~>~(p)  Installer has detected, above "
         "mentioned application is already installed on your system.~) Now, you can ~<b;ct=darkgreen>Update "
         "(1)~> or start a ~<b;ct=darkgoldenrod>New Installation (3)~>.~(p) ~<ct=darkgreen>(1) By performing "
         "~<b>Update~> all existing data and settings will be preserved. Update mode may also be used to "
         "Recover existing version after a major hardware update or after a third party attack (eg. virus, "
         "crack,...).~>~(p) ~<ct=darkgoldenrod>(2) By starting a ~<b>New Installation~>, a new clean version "
         "will be installed. If installing over to an existing version, some settings may not be "
         "preserved.~>~(p) ~<fs:pt=\"+2\">Please, choose your installation mode by pushing the appropriate "
         "button:~> ";
}

std::string setup_rename_notice_text() {
  return "Since version 2.0, we have renamed this product~(p) ~[tags]~{tag}from~}~<ct=Blue>Quellon Orvanta "
         "Screenshot~>~(p) ~{tag}to~}~<ct=Green>Quellon Pictavon~>~(p) ~]The new name better describes what the "
         "product does. ";
}

std::string setup_log_head(eSetupMode mode) {
  return std::string("~{text <ff=\"Arial\";fs:pt=12;alignx=LEFT;spacing=6>} ") +
         (mode == SETUP_UPDATE ? "~<b;fs:pt=\"+1\">Wait please, Updating to Pictavon Free 3.20~>~(p) "
                               : "~<b;fs:pt=\"+1\">Wait please, Installing Pictavon Free 3.20~>~(p) ");
}

std::string_view setup_result_message(eSetupMode mode, bool success) {
  if (mode == SETUP_UPDATE)
    return success ? "Thank You for updating and Enjoy !" : "Update failure, please contact our support !";
  return success ? "Thank You for installing and Enjoy !" : "Installation failure, please contact our support !";
}

// ---- sizes and paths ----

std::string format_byte_size(int64_t bytes) {
  // Units are decimal and chosen before rounding: 999 stays "999 bytes", 1600 gives "2 KB", and
  // 999999 is still counted in KB, as 1000 of them. Halves go to the even number under the default
  // rounding mode, so 2500 gives "2 KB".
  const char* unit = " bytes";
  double value = double(bytes);
  if (bytes > 999999) {
    value = std::nearbyint(double(bytes) / 1e6);
    unit = " MB";
  } else if (bytes > 999) {
    value = std::nearbyint(double(bytes) / 1e3);
    unit = " KB";
  }
  return int_to_text(NUM_GROUP, 0, int64_t(value)) + unit;
}

bool is_drive_root_path(std::string_view path) {
  // A relative or empty path counts as a root here, which makes the callers refuse it; the later
  // steps can then rely on an absolute path.
  if (path.empty() || path.front() != '/') return true;
  // A "%" would have to be doubled in the entries' Exec lines, and desktops that look for
  // the program before undoing that find no such file: it is refused as control characters are.
  for (const char c : path)
    if (uint8_t(c) < 32 || uint8_t(c) == 127 || c == '%') return true;
  // An empty normal form means a "." or ".." component. Such a path is refused rather than
  // resolved, so the folder checked and the folder written in the messages are the same.
  const std::string normal = normal_path(path);
  if (normal.empty() || normal == "/" || is_mount_point(normal)) return true;
  // Through links too: a name that leads to a mount point is one.
  if (char* real = realpath(normal.c_str(), nullptr)) {
    // Reached only when the path exists, since realpath answers null otherwise. The result is
    // allocated by realpath, so it is copied and released before the tests that may return.
    const std::string resolved = real;
    std::free(real);
    if (resolved == "/" || is_mount_point(resolved)) return true;
  }
  return false;
}

std::string setup_destination_in(std::string_view parent) {
  return path_add_slash(parent) + std::string(cnDefaultFolderName) + "/";
}

void setup_default_destination(rSetupState& state) {
  // Without a program files folder the destination is the bare folder name. It has no leading "/",
  // so install_check refuses it until the user gives a full path.
  state.parent_folder = program_files_folder(state.current_user);
  state.destination =
      state.parent_folder.empty() ? std::string(cnDefaultFolderName) : setup_destination_in(state.parent_folder);
}

bool setup_required_bytes(rSetupState& state, std::optional<std::string_view> package) {
  // The package is measured once; a non-zero size means the name and the longest entry were stored
  // along with it, and later calls return at once.
  if (state.required_bytes != 0) return true;
  std::string application;
  size_t longest = 0;
  const int64_t size = package_installed_size(&application, package, &longest);
  // Nothing has been written to the state yet, so after a failure a later call measures again.
  if (size <= 0) return false;
  // A tenth is added as reserve: 50000000 bytes in the package ask for 55000000 free.
  state.required_bytes = size + int64_t(std::nearbyint(double(size) / 10));
  state.application_name = application;
  state.longest_entry = longest;
  return true;
}

bool setup_is_former_name(std::string_view program_file) {
  const size_t slash = program_file.rfind('/');
  // Only the file name counts, without its folder and extension, and both sides go through
  // upper_trimmed, so differences of case do not matter.
  std::string name(slash == std::string_view::npos ? program_file : program_file.substr(slash + 1));
  const std::string extension = string_extension(name);
  name.resize(name.size() - extension.size());
  return upper_trimmed(name) == upper_trimmed(cnFormerInstallerName);
}

bool setup_update_switch(std::string_view first_argument) { return upper_trimmed(first_argument) == "-UPDATE"; }

// ---- the existing installation ----

std::string existing_installation(bool current_user) {
  // The entry's value is taken as the uninstaller's full path: "/opt/Pictavon-Free/uninstall"
  // leads to the folder "/opt/Pictavon-Free/". An empty value or one that does not begin with "/"
  // means no installation.
  const std::string uninstaller = find_uninstall_string(current_user, cnEditionName);
  const size_t slash = uninstaller.rfind('/');
  if (uninstaller.empty() || uninstaller.front() != '/' || slash == std::string::npos) return {};
  const std::string folder = uninstaller.substr(0, slash + 1);
  const std::string normal = normal_path(folder);
  if (normal.empty() || normal == "/") return {};
  struct stat info {};
  // The path must have no final "/" here: with one, lstat would follow a link in the last place,
  // and the folder test would no longer refuse links.
  if (lstat(normal.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  // A per-user installation must belong to the user running the setup, a system one to root. For
  // the system one only_root_can_change must agree as well, since the setup then writes there with
  // root's rights.
  const uid_t owner = current_user ? geteuid() : 0;
  if (info.st_uid != owner || (!current_user && !only_root_can_change(normal))) return {};
  return normal + "/";
}

// The folder is taken as it is, so it needs its final "/", as existing_installation returns it.
// skip_settings makes update_autostart leave the seed settings file unwritten, which keeps the
// user's settings.
void setup_update_of(rSetupState& state, const std::string& folder) {
  state.mode = SETUP_UPDATE;
  state.destination = folder;
  state.desktop_icon = true;
  state.skip_settings = true;
}

// ---- the install checks ----

rInstallCheck install_check(rSetupState& state, iShutdownView& view, const tFreeSpaceQuery& free_space) {
  // This is a reference, so it follows the state: up to the assignment below it shows the path as
  // entered, which is what the first refusal quotes. The longest entry is 0 until
  // setup_required_bytes has run, and the length test then covers the folder alone.
  const std::string& shown = state.destination;
  // A destination so long that the package's files would not fit in a path is no place either.
  if (is_drive_root_path(shown) || path_add_slash(shown).size() + state.longest_entry > cnPackagePathMax)
    return refused(CHECK_NOT_ALLOWED, not_allowed_message(shown));
  // normal_path cannot come back empty here, because is_drive_root_path has already refused "."
  // and ".." components. The final "/" is needed by the joins below, which append names directly.
  state.destination = path_add_slash(normal_path(shown));
  const std::string& destination = state.destination;
  if (!state.current_user && !only_root_can_change(destination))
    return refused(CHECK_NOT_ROOTS, not_roots_message(destination));
  if (state.mode == SETUP_NEW) {
    // Asked for new installations only; an update goes to the folder it was given.
    const std::string installed = existing_installation(state.current_user);
    // file_same catches the same folder reached under another name, such as through a link, so
    // reinstalling in place is not refused as a second installation.
    if (!installed.empty() && installed != destination && !file_same(installed, destination)) {
      rInstallCheck check = refused(CHECK_INSTALLED, installed_message(installed));
      check.installed = installed;
      return check;
    }
  }
  // Until the package has been measured its application name is empty, and the program's usual
  // name stands in.
  const std::string application =
      destination + (state.application_name.empty() ? std::string(cnApplicationProgramName) : state.application_name);
  const bool exists = dir_exists(destination);
  const bool installed = exists && file_exists(application);
  // An existing folder is accepted when it holds the application, or the installation record in
  // "iData/", or nothing. A folder that cannot be listed counts as filled and is refused.
  if (exists && !installed && !file_exists(destination + std::string(cnDataFolder) + std::string(cnRecordFileName)) &&
      folder_has_entries(destination))
    return refused(CHECK_OTHER_FILES, other_files_message(destination));

  // The caller's query, when given, replaces the disk's own figure, so a shortage can be produced
  // without filling a disk.
  const int64_t free = free_space ? free_space(destination) : disk_free_bytes(destination);
  // Free space equal to the requirement is enough. With required_bytes still 0 this test refuses
  // nothing unless the free figure is negative, so setup_required_bytes has to run first.
  if (state.required_bytes > free) {
    // The message names the mount point, which is where space is short, and falls back to the
    // destination when none is found.
    const std::string drive = mount_point_of(destination);
    return refused(CHECK_NO_SPACE, no_space_message(drive.empty() ? destination : drive, state.required_bytes, free));
  }

  if (installed) {
    // The program is asked to exit only after the place and space checks have passed, so a refused
    // installation does not close it for nothing. The result has no message because the view has
    // already shown one.
    if (ensure_application_closed(view, "upgrade")) return {CHECK_RUNNING, {}, {}};
  } else if (!exists) {
    // Its last level only; in the folder the setup proposes (~/.local/opt/, /opt/), that
    // folder too when it is missing. The record lists what was made.
    state.made_folders.clear();
    // For "/opt/Pictavon-Free/" the folder above is "/opt/", which equals a parent_folder of
    // "/opt" once that has its "/". Elsewhere a missing parent is left missing, so a mistyped path
    // does not grow a chain of folders.
    const bool proposed = !state.parent_folder.empty() && path_folder(path_remove_backslash(destination)) ==
                                                              path_add_slash(state.parent_folder);
    if (proposed) {
      // mkdir_path adds the folders it makes to the list; the other branch has to add its single
      // one by hand. Without these entries a failed job could not remove them again.
      if (!mkdir_path(destination, &state.made_folders, {.mode = 0755}))
        return refused(CHECK_NOT_CREATED, not_created_message(destination));
    } else if (dir_create(destination, 0)) {
      state.made_folders.push_back(destination);
    } else {
      return refused(CHECK_NOT_CREATED, not_created_message(destination));
    }
  }
  return {};
}
