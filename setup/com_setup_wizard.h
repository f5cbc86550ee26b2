// What the setup wizard decides, without its window: the page texts and messages, the
// destination's checks before an installation starts, the existing installation an update
// finds, and the sizes and paths the pages show. The window (setup/form_install.h) and the
// path without a window (setup/com_setup_command.h) both go through these, so the rules
// hold alike and tests drive them without a window.
//
//   setup_required_bytes(*state);                       // the destination page's need
//   setup_default_destination(*state);                  // ~/.local/opt/Pictavon-Free/
//   cShutdownWindowView view(window);
//   const rInstallCheck check = install_check(*state, view);
//   if (check.result != CHECK_PASSED) { ... check.message ... }   // the page stays
//
// Paths. Destinations are absolute folders written with "/". A destination is refused as
// "not allowed" when it could only be meant by mistake or would harm what lies there: no
// text, a relative path, "/" or any mount point, a "." or ".." component, a control
// character or a "%" (which the menu entries' Exec lines could not carry); and a folder that
// exists and already holds files of something else, since uninstalling removes every file of
// the installed types from its folder.
//
// Existing installations. Each hive has its own uninstall entry (platform/zef_platform_setup.h):
// a per-user setup reads only the user's, a system one (root) only the machine's. The
// entry's folder counts only when it is a real folder, not a link, owned by whoever runs
// the setup (root for a system installation, in a folder only root can change); an entry
// naming anything else counts as no installation, so another user's files are never
// updated through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "setup/com_install_package.h"
#include "setup/com_setup_state.h"

class iShutdownView;

// The window's caption and the program's title.
inline constexpr std::string_view cnInstallerTitle = "Pictavon Free 3.20 Installer";
// The setup program's name before the product was renamed: started under it, the welcome
// page tells the user of the new name.
inline constexpr std::string_view cnFormerInstallerName = "Quellon-Orvanta-Screenshot-Installer";

// ---- the card's messages ----

inline constexpr std::string_view cnWelcomeMessage = "Welcome to the Pictavon Free 3.20 Installer.";
inline constexpr std::string_view cnAgreeMessage = "You must agree with License conditions to proceed further.";
inline constexpr std::string_view cnAgreedMessage = "Ok, you have agreed with License conditions.";
inline constexpr std::string_view cnDestinationMessage =
    "Now, choose the destination directory for installation files ...";
inline constexpr std::string_view cnSilentUpdateMessage = "Wait please, performing Update ...";

// ---- the pages' texts (mark-up) ----

std::string setup_welcome_text();
// The licence the tray program shows, around the edition name.
std::string setup_licence_text();
// The destination page's text for the space the installation needs, as a per-user
// installation sees it.
std::string setup_options_text(int64_t required_bytes);
// The question when an installation was found, and the notice under the former name.
std::string setup_update_question_text();
std::string setup_rename_notice_text();
// The log's first lines, and the card's last message after a success or a failure.
std::string setup_log_head(eSetupMode mode);
std::string_view setup_result_message(eSetupMode mode, bool success);
// The finish page's question after a new installation, and the box it ticks.
inline constexpr std::string_view cnAutostartCaption = "Start at Login ?";
inline constexpr std::string_view cnAutostartQuestion =
    "~<ct=Green>Do You wish to start Pictavon Free~) each time you log in ?~> ";
inline constexpr std::string_view cnAutostartBoxCaption = "Start Application each time at Login";
inline constexpr std::string_view cnStartNowBoxCaption = "Start Application Now (after clicking the Finish button)";

// ---- sizes and paths ----

// Bytes for people: above 999,999 in MB, above 999 in KB, else in bytes, rounded to the
// nearest whole number (halves to the even one) and grouped by thousands: 1,000 is "1 KB",
// 999,999 is "1,000 KB", 1,500,000 and 2,500,000 are "2 MB".
std::string format_byte_size(int64_t bytes);
// True when the destination may not be used (see the header's text); the message names it
// "the root folder of a given drive (or path not allowed)".
bool is_drive_root_path(std::string_view path);
// The destination proposed inside a parent folder: parent + "Pictavon-Free" + "/".
std::string setup_destination_in(std::string_view parent);
// The parent folder (program_files_folder of the state's hive, not made here) and the
// destination in it. Without a program folder the parent stays empty and the destination
// is the folder's bare name, which the checks refuse.
void setup_default_destination(rSetupState& state);
// While the state's need is 0: the package's installed size plus a tenth (rounded), the
// application's file name and the longest path below the destination. False when the
// package cannot be read (the need stays 0).
bool setup_required_bytes(rSetupState& state, std::optional<std::string_view> package = package_registered());
// Whether a setup program's file carries the former name (its name without extension).
bool setup_is_former_name(std::string_view program_file);
// Whether the first argument asks for the silent update ("-update", any case).
bool setup_update_switch(std::string_view first_argument);

// ---- the existing installation ----

// The folder (with "/") of the installation that the hive's uninstall entry names, when it
// counts (see the header's text); empty when there is none.
std::string existing_installation(bool current_user);
// The state for an update of that folder: mode update, the folder, a desktop icon, the
// settings left as they are.
void setup_update_of(rSetupState& state, const std::string& folder);

// ---- the install checks ----

// A refusal as a message box shows it, and as one line for a terminal.
struct rSetupMessage {
  uint8_t kind = 0;  // message_box's kinds: 0 warning, 1 error
  std::string caption;
  int32_t width = 0, height = 0;
  std::string text;   // mark-up
  std::string plain;  // one line
};

enum eInstallCheck : uint8_t {
  CHECK_PASSED,
  CHECK_NOT_ALLOWED,   // is_drive_root_path
  CHECK_OTHER_FILES,   // the folder holds files of something else
  CHECK_NO_SPACE,      // less free space than the need, or none could be asked
  CHECK_RUNNING,       // the installed program still runs (the view told the user)
  CHECK_NOT_CREATED,   // the destination could not be made
  CHECK_NOT_ROOTS,     // a system installation into a folder another user can change
  CHECK_INSTALLED,     // a new installation beside the hive's installation in another folder
};

struct rInstallCheck {
  eInstallCheck result = CHECK_PASSED;
  rSetupMessage message;  // empty for CHECK_PASSED and CHECK_RUNNING
  std::string installed;  // CHECK_INSTALLED: the installation's folder, which an update takes
};

// The free bytes for a destination; disk_free_bytes unless a test sets its own.
using tFreeSpaceQuery = std::function<int64_t(std::string_view path)>;

// One installation per hive: installations share the menu group and entries, the uninstall
// entry and, by their folder's name, the data folder, so a second one in another folder
// would be broken by uninstalling the first. A new installation goes only into the folder
// of the hive's installation (installing over it) or where there is none; the refusal
// offers the update of that installation, or to uninstall it first.
//
// The checks before an installation starts, in order; the first that refuses answers:
// 1. the destination may be used (is_drive_root_path), and the package's longest path fits
//    below it (cnPackagePathMax, with the state's longest_entry); no installation of the
//    hive lies in another folder (existing_installation); for every user (root) only a folder
//    that only root can change (only_root_can_change); as a folder that exists it is empty
//    or holds the application or an installation record;
// 2. the free space on its file system is at least the state's need (a query that fails
//    answers -1 and refuses);
// 3. holding the application, the program must not run: ensure_application_closed with
//    "upgrade" through the view; a missing destination is made, its last level only (with
//    the folder the setup proposes, state.parent_folder, when that is missing and holds it),
//    each level listed in state.made_folders.
// The destination is taken with a final "/".
rInstallCheck install_check(rSetupState& state, iShutdownView& view, const tFreeSpaceQuery& free_space = {});
