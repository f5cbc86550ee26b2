#include "online/help/com_help_centre.h"

#include <QPointer>

#include <memory>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "online/help/com_help_open.h"
#include "online/help/com_help_support.h"
#include "online/help/form_help.h"

namespace {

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

// What the window's end asks for: the newer list, or the item chosen in it.
void help_centre_finished(int32_t result, const rOpenParams& open, QWidget* owner, const tHelpSampleOpen& sample) {
  if (result == 3 || open.result == 3) {
    gHelpMergeRequest = true;
    return;
  }
  if (result == 1 && open.result == 1) help_item_open(open, owner, sample);
}

}  // namespace

rHelpWindowOptions help_program_options(const rHelpProgramFiles& files, rOpenParams* open, bool open_on_new,
                                        bool update_available) {
  const std::string data = data_folder();
  return {.open_on_new = open_on_new,
          .update_available = update_available,
          .open = open,
          .support_text = help_support_text(cnProductSite, files.version, cnProductNewsPage),
          .status_file = data + std::string(files.stats_name),
          .list_file = data + std::string(files.list_name),
          .installed_list = app_folder() + std::string(files.list_name),
          .site = cnProductSite,
          .proxy_address = help_proxy_address(),
          .program = files.program};
}

bool help_centre_to_front() {
  if (!gHelpWindow) return false;
  gHelpWindow->show();
  gHelpWindow->raise();
  gHelpWindow->activateWindow();
  return true;
}

void help_centre_run(const rHelpCentreRun& run) {
  if (help_centre_to_front()) return;
  auto open = std::make_shared<rOpenParams>();
  rHelpWindowOptions options = run.options ? run.options(open.get()) : rHelpWindowOptions{};
  options.open = open.get();
  if (run.run) {
    const int32_t result = run.run(options);
    if (run.closed) run.closed();
    help_centre_finished(result, *open, run.owner, run.open_sample);
    return;
  }
  // Modal to its owner alone: the rest of the program stays usable while it is open. It
  // answers when it ends; an owner gone meanwhile takes the window with it.
  auto* window = new TFormHelp(run.owner, std::move(options));
  window->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> owner(run.owner);
  const bool owned = run.owner != nullptr;
  QObject::connect(window, &QDialog::finished, window,
                   [open, owner, owned, closed = run.closed, sample = run.open_sample](int result) {
                     if (owned && !owner) return;
                     if (closed) closed();
                     help_centre_finished(result, *open, owner, sample);
                   });
  window->open();
}

void help_item_open(const rOpenParams& params, QWidget* owner, const tHelpSampleOpen& open_sample) {
  // Whatever goes wrong here ends here: the help centre was only a way to the item.
  try {
    if (params.action == HELP_SCREENSHOT && !open_sample) return;
    const rHelpOpen open = help_open_check(params, data_folder());
    switch (open.way) {
      case HELP_OPEN_NOTHING: report_refused(params, owner); return;
      case HELP_OPEN_SAMPLE: open_sample(open.target, owner); return;
      default: help_open_chosen(open, owner); return;
    }
  } catch (...) {
  }
}
