/*
 * Turns the setup program's arguments into a command and carries out the commands that need no
 * window. Parsing only reads the words; a mistake comes back as a usage command with its text, and
 * setup_command_run chooses the path by the command's kind. An install fills a fresh state from
 * the command and checks package and destination, while an update looks for the installed folder
 * and has the application closed. Both then hand their state to the same job, whose result becomes
 * the returned status.
 */
#include "setup/com_setup_command.h"

#include <memory>

#include "controls/jobs/qln_worker.h"
#include "framework/core/zef_base_text.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"

namespace {

rSetupCommand usage(std::string error) {
  rSetupCommand command;
  command.kind = SETUP_COMMAND_USAGE;
  command.error = std::move(error);
  return command;
}

// Returns whether the word was understood, not what it said: "no" sets the value to false and
// still returns true. Other words, "Yes" included, leave the value as it was.
bool yes_no(std::string_view text, bool& value) {
  if (text == "yes") return value = true, true;
  if (text == "no") return value = false, true;
  return false;
}

void print_line(std::FILE* out, std::string_view text) {
  // A string_view need not end in a zero byte, so its length is passed along.
  std::fprintf(out, "%.*s\n", int(text.size()), text.data());
  std::fflush(out);
}

int run_job(const std::shared_ptr<rSetupState>& state, const rSetupRunOptions& options) {
  auto log = std::make_shared<cInstallLogPrinter>(options.out);
  auto job = make_worker<cInstallJob>(state, log, options.job);
  return job->Start(false) ? cnSetupDone : cnSetupFailed;
}

int run_install(const rSetupCommand& command, const rSetupRunOptions& options) {
  auto state = std::make_shared<rSetupState>();
  state->current_user = !options.administrator;
  if (command.destination.empty()) {
    setup_default_destination(*state);
  } else {
    state->destination = command.destination;
  }
  state->desktop_icon = command.desktop_icon;
  // A package given in the options goes before the registered one. This comes ahead of
  // install_check, so a missing package is reported as such.
  if (!setup_required_bytes(*state, options.job.package ? options.job.package : package_registered())) {
    print_line(options.err, "Can't Install: the installation package this program carries is missing or damaged.");
    return cnSetupFailed;
  }
  cShutdownPrinter printer(options.err);
  const rInstallCheck check = install_check(*state, printer, options.free_space);
  if (check.result != CHECK_PASSED) {
    // A failed check may carry no text; the run still fails, without a line of its own.
    if (!check.message.plain.empty()) print_line(options.err, check.message.plain);
    return cnSetupFailed;
  }
  const int status = run_job(state, options);
  // Reached only with a finished install. There is no tick box here, so the command's option
  // stands in for a box that was shown.
  if (status == cnSetupDone) update_autostart(*state, {.box_shown = true, .ticked = command.autostart});
  return status;
}

int run_update(const rSetupRunOptions& options) {
  auto state = std::make_shared<rSetupState>();
  state->current_user = !options.administrator;
  // The folder comes from the installation found for this user or for all; the command has no say
  // in it.
  const std::string folder = existing_installation(state->current_user);
  if (folder.empty()) {
    print_line(options.err, "Can't Update: no installation of Pictavon Free was found to update.");
    return cnSetupFailed;
  }
  cShutdownPrinter printer(options.err);
  // A true result means stop: the update ends before the job is made.
  if (ensure_application_closed(printer, "update")) return cnSetupFailed;
  setup_update_of(*state, folder);
  return run_job(state, options);
}

}  // namespace

rSetupCommand setup_command_parse(const std::vector<std::string>& arguments, std::string_view working_folder) {
  rSetupCommand command;
  if (arguments.empty()) return command;
  // The kind keeps its default here, since this switch still leads to the window, unlike --update
  // below. Words after it are not looked at.
  if (setup_update_switch(arguments[0])) {
    command.silent_update = true;
    return command;
  }
  if (arguments[0] == "--update") {
    if (arguments.size() > 1) return usage("--update takes nothing more: " + arguments[1]);
    command.kind = SETUP_COMMAND_UPDATE;
    return command;
  }
  if (arguments[0] != "--install") return usage("unknown command: " + arguments[0]);
  command.kind = SETUP_COMMAND_INSTALL;
  // Options come as name and value, so i always stands on a name: in "--install --autostart no
  // --destination apps" it is 1, then 3. A repeated option overwrites the earlier value.
  for (size_t i = 1; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    if (option != "--destination" && option != "--desktop-icon" && option != "--autostart")
      return usage("unknown option: " + option);
    if (i + 1 >= arguments.size()) return usage(option + " needs a value");
    const std::string& value = arguments[i + 1];
    if (option == "--destination") {
      // The empty value has to be refused first, because front() below needs a character. A
      // relative folder is joined to the working folder: "apps" in "/tmp/work" gives
      // "/tmp/work/apps".
      if (value.empty()) return usage("--destination needs a folder");
      command.destination = value.front() == '/' ? value : path_add_slash(working_folder) + value;
    } else if (!yes_no(value, option == "--autostart" ? command.autostart : command.desktop_icon)) {
      return usage(option + " takes yes or no, not " + value);
    }
  }
  return command;
}

std::string setup_usage_text() {
  return "usage: Quellon_Pictavon_Installer                 the setup window, installing for you\n"
         "       Quellon_Pictavon_Installer -update         the setup window, updating your installation\n"
         "       Quellon_Pictavon_Installer --install [--destination DIR] [--desktop-icon yes|no] "
         "[--autostart yes|no]\n"
         "       Quellon_Pictavon_Installer --update\n"
         "--install and --update run without a window; as root they install and update for every user.";
}

int setup_command_run(const rSetupCommand& command, const rSetupRunOptions& options) {
  switch (command.kind) {
    case SETUP_COMMAND_INSTALL:
      return run_install(command, options);
    case SETUP_COMMAND_UPDATE:
      return run_update(options);
    case SETUP_COMMAND_USAGE:
      print_line(options.err, "Quellon_Pictavon_Installer: " + command.error);
      print_line(options.err, setup_usage_text());
      // A status of its own lets the caller tell a mistyped command from a failed run.
      return cnSetupUsage;
    case SETUP_COMMAND_WIZARD:
      break;
  }
  // The window's kind ends here: this function opens no window, so it prints a line and reports
  // failure.
  print_line(options.err, cnSetupRootLine);
  return cnSetupFailed;
}
