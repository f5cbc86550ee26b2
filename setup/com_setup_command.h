// The setup program's command line, and the two forms that run without a window:
//
// | command line                                                       | does                                   |
// |--------------------------------------------------------------------|----------------------------------------|
// | (none)                                                             | the wizard, installing for this user   |
// | -update (first argument, any case; the rest is ignored)            | the wizard's silent update             |
// | --install [--destination DIR] [--desktop-icon yes|no] [--autostart yes|no] | a new installation, no window |
// | --update                                                           | the silent update, no window           |
//
// Without a window the install job's log goes to standard output as plain text and any
// refusal to standard error; the exit status is 0 when done, 1 when refused or failed and
// 2 for a command line that cannot be read (the usage follows on standard error). As root
// only those two forms run, for every user (system_root_folder's folders); the wizard,
// which installs for its own user and needs no rights, refuses root with one line.
//
//   const rSetupCommand command = setup_command_parse(arguments, working_folder);
//   if (command.kind == SETUP_COMMAND_WIZARD && !is_administrator()) ... the window ...
//   else return setup_command_run(command, {.administrator = is_administrator()});
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "setup/com_install_thread.h"
#include "setup/com_setup_wizard.h"

enum eSetupCommandKind : uint8_t {
  SETUP_COMMAND_WIZARD,
  SETUP_COMMAND_INSTALL,
  SETUP_COMMAND_UPDATE,
  SETUP_COMMAND_USAGE,  // a command line that cannot be read
};

struct rSetupCommand {
  eSetupCommandKind kind = SETUP_COMMAND_WIZARD;
  bool silent_update = false;  // the wizard's "-update"
  std::string destination;     // --destination, made absolute; empty: the default
  bool desktop_icon = true;
  bool autostart = false;
  std::string error;           // what could not be read
};

// Exit statuses of the forms without a window.
inline constexpr int cnSetupDone = 0;
inline constexpr int cnSetupFailed = 1;
inline constexpr int cnSetupUsage = 2;

// The arguments after the program's name. A relative --destination is taken from the
// working folder the program was started in.
rSetupCommand setup_command_parse(const std::vector<std::string>& arguments, std::string_view working_folder);
// The usage, several lines.
std::string setup_usage_text();
// What root is told instead of the wizard.
inline constexpr std::string_view cnSetupRootLine =
    "The setup window installs for your own user and needs no rights: start it as that user. "
    "To install for every user, run it as root with --install (--update updates that installation).";

struct rSetupRunOptions {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // A system installation, for every user (the program runs as root).
  bool administrator = false;
  tFreeSpaceQuery free_space{};
  rInstallJobOptions job{};
};

// Runs a form without a window and answers its exit status: --install and --update as the
// header says; a command line that cannot be read prints why and the usage (2); the wizard
// forms land here only for root, who is told cnSetupRootLine (1).
int setup_command_run(const rSetupCommand& command, const rSetupRunOptions& options);
