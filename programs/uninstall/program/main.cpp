// uninstall: removes the installation it lies in, then itself. Installed beside the
// programs as the package's first file; the menu entry "Uninstall Pictavon Free" starts it.
//
//   uninstall          the window, for the user who installed (never as root)
//   uninstall --yes    no window and no question: the sequence's messages go to standard
//                      error; exit status 0 once it reaches the self-deletion, 1 when it
//                      stopped, 2 for a command line it cannot read
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/scenes/qln_commons_ui.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_print.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_setup_pictures.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_uninstall.h"
#include "setup/form_uninstall.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string own_name;
  param_string(0, own_name);
  // Its folder is the current folder, as for the other programs of the installation.
  dir_set_current(path_folder(own_name));
  if (!arguments.empty() && arguments != std::vector<std::string>{"--yes"}) {
    std::fprintf(stderr, "usage: uninstall          the window, removing your installation\n"
                         "       uninstall --yes    the same without a window or question\n");
    return 2;
  }

  framework_startup();
  int status = 0;
  const rUninstallPlaces places = uninstall_places(own_name);
  if (!arguments.empty()) {
    status = uninstall_command_yes(places, stderr);
  } else if (is_administrator()) {
    std::fprintf(stderr, "%s\n", std::string(cnUninstallRootLine).c_str());
    status = 1;
  } else {
    QApplication application(argc, argv);
    platform_ui_startup();
    commons_ui_start();
    setup_pictures_register();
    if (!uninstaller::uninstall_allowed(places)) {
      QMessageBox box(QMessageBox::Warning, qstring_from_text(uninstaller::cnCaption),
                      qstring_from_text(uninstaller::cnRightsText), QMessageBox::Ok);
      box.exec();
      status = 1;
    } else {
      // The sequence runs on the UI thread: its waits keep the windows painted.
      setup_sleep_set([](int32_t ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
      });
      uninstaller::TForm1 window(places);
      window.show();
      status = application.exec();
    }
    commons_ui_end();
    platform_ui_shutdown();
  }
  framework_shutdown();
  return status;
}
