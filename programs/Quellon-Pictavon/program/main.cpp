// Quellon-Pictavon: the tray program. One copy runs per user; a second start asks the first
// to show its Image Composer (the way back to the work on a desktop without a tray) and
// ends at once.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "capture/settings/com_main_startup.h"
#include "capture/settings/com_virtual_keys.h"
#include "composer/model/com_capture.h"
#include "composer/window/form_compose.h"
#include "composer/window/form_key_opt.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_print.h"
#include "programs/Quellon-Pictavon/com_main_calls.h"
#include "programs/Quellon-Pictavon/form_main.h"
#include "tools/dialogs/form_gradient.h"
#include "tools/kit/com_color_choice.h"

namespace {

constexpr const char* cnInstanceName = "Quellon-Pictavon";
constexpr int32_t cnShowRequestWaitMs = 2000;

}  // namespace

int main(int argc, char** argv) {
  cInstanceLock lock;
  const std::string places = instance_folder();
  if (places.empty()) {
    // Without a folder of our own another user could take the lock or the socket.
    std::fprintf(stderr, "Quellon-Pictavon: no private runtime folder (XDG_RUNTIME_DIR, or the temporary folder)\n");
    return 1;
  }
  if (!lock.Acquire(places, cnInstanceName)) {
    // The running copy answers for the user: whether it took the request changes nothing here.
    instance_send_message(places, cnInstanceName, cnAppShowMessage, cnShowRequestWaitMs);
    return 0;
  }

  framework_startup();
  capture_commons_unit_start();
  // The key names before any window names a key.
  virtual_keys();
  installs_unit_start();
  main_startup_prepare();
  composer_model_start();

  int status = 0;
  {
    QApplication application(argc, argv);
    // The tray program lives on without a window shown.
    application.setQuitOnLastWindowClosed(false);
    platform_ui_startup();
    commons_ui_start();
    // "Print" in the info windows (About, the licence) opens the print preview.
    info_print_connect(true);
    rCaptureCalls calls = main_program_calls();
    // The capture-key options grab through the calls the tray window adds to them.
    calls.key_options = [&calls] { key_options_open(calls); };
    // Every colour button with a gradient opens the gradient editor.
    gGradientEditorHook = gradient_editor_open;
    rTraySeams seams;
    auto form = std::make_unique<TForm1>(calls, seams);
    main_tray_connect(form.get());
    auto font_panel = std::make_unique<TFormPanelFont>();
    cInstanceMessages messages;
    messages.Listen(places, cnInstanceName, [&form](uint32_t message) {
      if (message == cnAppCloseMessage) form->CloseRequest();
      if (message == cnAppShowMessage) form->ShowRequest();
    });
    status = application.exec();
    messages.Close();
    // A composer still there (closed but not yet freed, or never closed) goes before the
    // settings and the composition it shows.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* composer = dynamic_cast<TFormCompose*>(window)) {
        composer->hide();
        delete composer;
      }
    main_tray_connect(nullptr);
    font_panel.reset();
    form.reset();
    info_print_connect(false);
    commons_ui_end();
    platform_ui_shutdown();
  }
  composer_model_end();
  main_startup_release();
  capture_commons_unit_end();
  framework_shutdown();
  return status;
}
