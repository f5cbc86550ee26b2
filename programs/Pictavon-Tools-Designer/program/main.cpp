// Pictavon-Tools-Designer: the designer of the vector tools. One copy runs per user; a second
// start ends at once, without a window or a message, leaving the first untouched.
#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_commons_ui.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_document_slot.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/form_designer.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_print.h"

int main(int argc, char** argv) {
  cInstanceLock lock;
  const std::string places = instance_folder();
  if (places.empty()) {
    // Without a folder of our own another user could take the lock.
    std::fprintf(stderr, "Pictavon-Tools-Designer: no private runtime folder (XDG_RUNTIME_DIR, or the temporary folder)\n");
    return 1;
  }
  if (!lock.Acquire(places, cnDesignerInstanceName)) return 0;

  framework_startup();
  app_commons_unit_start();
  app_folders_unit_start();
  designer_startup_prepare();

  int status = 0;
  {
    QApplication application(argc, argv);
    platform_ui_startup();
    commons_ui_start();
    // "Print" in the info windows (About, the licence) opens the print preview.
    info_print_connect(true);
    auto form = std::make_unique<TFormDesigner>();
    // Our other programs may ask it to close, over a socket beside the lock; without one the
    // designer runs all the same.
    form->ListenForRequests(places);
    form->EndProgramOnClose(true);
    form->show();
    status = application.exec();
    form.reset();
    info_print_connect(false);
    commons_ui_end();
    platform_ui_shutdown();
  }
  designer_startup_release();
  document_unit_end();
  app_commons_unit_end();
  framework_shutdown();
  return status;
}
