#include "programs/Quellon-Pictavon/com_main_calls.h"

#include <memory>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/window/com_compose_calls.h"
#include "composer/window/form_compose.h"
#include "controls/scenes/qln_shell.h"
#include "framework/raster/zef_bitmaps.h"
#include "online/help/com_help_jobs.h"
#include "online/send/form_send_ftp.h"
#include "online/send/form_send_hosting.h"
#include "online/send/form_send_mail.h"
#include "online/update/com_update_check.h"
#include "programs/Quellon-Pictavon/form_main.h"
#include "programs/Quellon-Pictavon/form_main_tick.h"
#include "tools/common/com_tool_profiles.h"

rCaptureCalls main_program_calls() {
  rCaptureCalls calls;
  // The composer: captures into the composition, its window, the document calls.
  compose_fill_calls(calls);
  // The direct output's FTP upload, e-mail and image-hosting post: no composer window, so
  // the windows take the taskbar, and the send windows offer "Skip".
  calls.send_by_ftp = [](const std::string& file, const std::string& name, cBitmap* image) {
    return send_by_ftp({.source_file = file, .output_name = name, .hide_application = true, .skip = true,
                        .bitmap = image});
  };
  calls.send_by_email = [](const std::string& file, const std::string& name, cBitmap* image) {
    return send_by_email({.source_file = file, .output_name = name, .hide_application = true, .skip = true,
                          .bitmap = image});
  };
  calls.send_to_twitter = [](const std::string& file, const std::string& name, cBitmap* image) {
    return send_to_twitter({.source_file = file, .output_name = name, .hide_application = true, .skip = true,
                            .bitmap = image});
  };
  // The composition and tool profiles are read at start, after the settings file, and
  // written at close.
  calls.load_profiles = [] {
    load_composition_profiles();
    tool_profiles_start();
  };
  calls.save_profiles = [] {
    save_composition_profiles();
    tool_profiles_close();
  };
  // The silent checks are kept while the calls live: dropping them at the end lets a check
  // that still runs go, as every job is let go.
  auto checks = std::make_shared<std::vector<std::shared_ptr<cWorker>>>();
  calls.start_update_check = [checks](const std::string& address, const std::string& version) {
    checks->push_back(update_check_start(address, version, program_update_key()));
  };
  calls.start_help_check = [checks](const std::string& address, int32_t list_id) {
    checks->push_back(help_updates_check_start(address, list_id));
  };
  calls.check_for_update = [](const std::string& address, bool no_composer, const std::string& version) {
    rUpdateCheck check = program_update_check(nullptr, no_composer);
    check.address = address;
    check.version = version;
    return check_for_update(check);
  };
  calls.merge_help_updates = [](const std::string& program_list, bool no_composer, const std::string& data_list) {
    return merge_help_updates(nullptr, program_list, no_composer, data_list);
  };
  return calls;
}

void main_tray_connect(TForm1* form) {
  rComposerTrayCalls& tray = composer_tray_calls();
  if (!form) {
    tray = {};
    return;
  }
  tray.capture = [form](uint8_t request) { form->captureRequestClick(request); };
  tray.about = [form] { form->About1Click(); };
  tray.licence = [form] { form->Licence1Click(); };
  tray.exit = [form] { form->menuExitClick(); };
  tray.start_with_windows = [form] { form->StartwithWindows1Click(); };
  tray.key_options = [form] { form->SpTBXItem1Click(); };
}
