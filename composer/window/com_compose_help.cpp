#include "composer/window/com_compose_help.h"

#include <QPointer>

#include <memory>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_translate.h"
#include "online/help/com_help_open.h"
#include "online/help/com_help_support.h"
#include "online/help/form_help.h"
#include "online/update/com_update_check.h"

namespace {

constexpr const char* cnHelpListName = "Quellon-Pictavon.help";
constexpr const char* cnHelpStatsName = "Quellon-Pictavon.help-stats";

// A refused item says what could not be opened, as a failed open would.
void report_refused(const rOpenParams& params, QWidget* owner) {
  switch (params.action) {
    case HELP_HTTP:
    case HELP_WEBVIDEO: show_web_open_failure(nullptr, params.target, owner, PLACE_CENTER); return;
    case HELP_JPEG:
    case HELP_PNG:
    case HELP_PDF:
    case HELP_SCREENSHOT: show_shell_open_failure(nullptr, params.target, owner, PLACE_CENTER); return;
    default: return;
  }
}

void open_sample(const std::string& file, QWidget* owner, TFormCompose* composer) {
  if (!composer) {
    message_box({.kind = 2,
                 .title = ui_text("Information"),
                 .text = ui_text("Open Image Composer first."),
                 .buttons = DLG_BIT_OK,
                 .width = 320,
                 .height = 170,
                 .owner_form = owner,
                 .position = PLACE_CENTER,
                 .default_result = DLG_RESULT_OK});
    return;
  }
  if (confirm_save_changes(composer, "Open Sample Editable Screenshot")) return;
  OpenCompositionFile(*composer, file);
}

}  // namespace

std::string compose_support_text() { return help_support_text(cnProductSite, cnProgramVersion, cnProductNewsPage); }

rComposeHelpSeams& compose_help_seams() {
  static rComposeHelpSeams seams;
  return seams;
}

rHelpWindowOptions help_centre_options(rOpenParams* open, bool updates, bool open_on_new) {
  rCaptureCommons* commons = gCaptureCommons;
  const std::string data = data_folder();
  rHelpWindowOptions options{.open_on_new = open_on_new,
                             .update_available = updates,
                             .open = open,
                             .support_text = compose_support_text(),
                             .status_file = data + cnHelpStatsName,
                             .list_file = data + cnHelpListName,
                             .installed_list = app_folder() + cnHelpListName,
                             .site = cnProductSite,
                             .proxy_address = help_proxy_address()};
  if (commons) {
    options.settings = {.show_at_start = &commons->sshow_hc,
                        .dont_ask = &commons->donts_dw,
                        .auto_check = &commons->sshow_ac,
                        .list_id = &commons->help_lid};
    options.placement = &commons->form_help;
  }
  return options;
}

namespace {

// What the window's end asks for: the newer list, or the item chosen in it.
void help_centre_finished(int32_t result, const rOpenParams& open, QWidget* owner, TFormCompose* composer) {
  if (result == 3 || open.result == 3) {
    gHelpMergeRequest = true;
    return;
  }
  if (result == 1 && open.result == 1) help_centre_open_item(open, owner, composer);
}

}  // namespace

void show_help_centre(const rShowHelpCentre& show) {
  if (gHelpWindow) {
    gHelpWindow->show();
    gHelpWindow->raise();
    gHelpWindow->activateWindow();
    return;
  }
  auto open = std::make_shared<rOpenParams>();
  if (gHelpLastTab == -1) gHelpLastTab = 1;
  rHelpWindowOptions options = help_centre_options(open.get(), show.updates, show.open_on_new);
  if (compose_help_seams().run_help) {
    const int32_t result = compose_help_seams().run_help(options);
    if (show.closed) show.closed();
    help_centre_finished(result, *open, show.owner, show.composer);
    return;
  }
  // Modal to its owner alone: the tray menu and the rest of the program stay usable while it
  // is open. It answers when it ends; an owner gone meanwhile takes the window with it.
  auto* window = new TFormHelp(show.owner, std::move(options));
  window->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> owner(show.owner);
  QPointer<TFormCompose> composer(show.composer);
  const bool owned = show.owner != nullptr;
  QObject::connect(window, &QDialog::finished, window,
                   [open, owner, composer, owned, closed = show.closed](int result) {
                     if (owned && !owner) return;
                     if (closed) closed();
                     help_centre_finished(result, *open, owner, composer);
                   });
  window->open();
}

void help_centre_open_item(const rOpenParams& params, QWidget* owner, TFormCompose* composer) {
  // Whatever goes wrong here ends here: the help centre was only a way to the item.
  try {
    const rHelpOpen open = help_open_check(params, data_folder());
    switch (open.way) {
      case HELP_OPEN_NOTHING: report_refused(params, owner); return;
      case HELP_OPEN_SAMPLE: open_sample(open.target, owner, composer); return;
      default: help_open_chosen(open, owner); return;
    }
  } catch (...) {
  }
}

bool compose_check_for_update(QWidget* owner) {
  const rUpdateCheck check = program_update_check(owner, false);
  if (compose_help_seams().check_for_update) return compose_help_seams().check_for_update(check);
  return check_for_update(check);
}
