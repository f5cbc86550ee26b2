// Quellon_Pictavon_Installer: the setup program. It carries the installation package behind
// its own code and installs the product from it: through its window for the user who runs
// it, or without a window (--install, --update), for every user when run as root.
#include <QApplication>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_print.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_install_package.h"
#include "setup/com_setup_command.h"
#include "setup/com_setup_pictures.h"
#include "setup/com_setup_state.h"
#include "setup/form_install.h"

// The version this setup program installs, where the update check of a running copy finds
// it in the downloaded bytes.
[[gnu::used]] const char* const gReleaseStamp = cnReleaseStamp;

namespace {

// The message boxes' icons, and the print window's.
constexpr std::array<const char*, 6> cnBoxIcons = {"..\\dlg_confirmation.png", "..\\dlg_custom.png",
                                                   "..\\dlg_error.png",        "..\\dlg_information.png",
                                                   "..\\dlg_warning.png",      "..\\head_print.png"};

std::string working_folder() {
  char* folder = getcwd(nullptr, 0);
  if (!folder) return {};
  std::string text = folder;
  std::free(folder);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // A relative --destination is the user's, from where the program was started.
  const rSetupCommand command = setup_command_parse(arguments, working_folder());
  const bool administrator = is_administrator();

  std::string program;
  param_string(0, program);
  const size_t slash = program.rfind('/');
  if (slash != std::string::npos) dir_set_current(program.substr(0, slash + 1));

  framework_startup();
  if (!package_register_from(program))
    std::fprintf(stderr, "Quellon_Pictavon_Installer: this program carries no whole installation package; "
                         "download it again.\n");

  int status = 0;
  if (command.kind != SETUP_COMMAND_WIZARD || administrator) {
    status = setup_command_run(command, {.administrator = administrator});
  } else {
    QApplication application(argc, argv);
    platform_ui_startup();
    commons_ui_start();
    setup_pictures_register();
    embedded_names_register(cnBoxIcons);
    {
      auto state = std::make_shared<rSetupState>();
      TFormInstall window(state, {.arguments = arguments});
      window.show();
      status = application.exec();
    }
    commons_ui_end();
    platform_ui_shutdown();
  }
  framework_shutdown();
  return status;
}
