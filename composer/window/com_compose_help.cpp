/*
 * Connects the shared help centre code to this program by supplying list names, version, settings
 * fields and a callback that opens a chosen sample in the composer. show_help_centre passes that
 * callback on together with an options builder and a replaceable run function, and
 * help_centre_open_item uses the same callback for an item opened directly. The replacements sit
 * in one static object, so whatever is set there holds for later calls until it is reset.
 */
#include "composer/window/com_compose_help.h"

#include <QPointer>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_translate.h"
#include "online/help/com_help_centre.h"
#include "online/help/com_help_support.h"
#include "online/help/form_help.h"
#include "online/update/com_update_check.h"

namespace {

constexpr const char* cnHelpListName = "Quellon-Pictavon.help";
constexpr const char* cnHelpStatsName = "Quellon-Pictavon.help-stats";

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
  // A true answer ends the opening before the sample file replaces the current composition.
  if (confirm_save_changes(composer, "Open Sample Editable Screenshot")) return;
  OpenCompositionFile(*composer, file);
}

// A sample goes to the composer while it is there; a composer gone meanwhile counts as none.
tHelpSampleOpen compose_sample_open(TFormCompose* composer) {
  // The callback may run long after this returns. QPointer turns null when the composer is
  // destroyed, where a raw pointer would dangle, and open_sample then shows its message instead.
  QPointer<TFormCompose> alive(composer);
  return [alive](const std::string& file, QWidget* owner) { open_sample(file, owner, alive.data()); };
}

}  // namespace

std::string compose_support_text() { return help_support_text(cnProductSite, cnProgramVersion, cnProductNewsPage); }

rComposeHelpSeams& compose_help_seams() {
  static rComposeHelpSeams seams;
  return seams;
}

rHelpWindowOptions help_centre_options(rOpenParams* open, bool updates, bool open_on_new) {
  rCaptureCommons* commons = gCaptureCommons;
  rHelpWindowOptions options = help_program_options(
      {.list_name = cnHelpListName, .stats_name = cnHelpStatsName, .version = cnProgramVersion}, open, open_on_new,
      updates);
  // The options get the addresses of these fields, not copies, so commons has to outlive them.
  // Without commons, settings and placement stay as help_program_options made them.
  if (commons) {
    options.settings = {.show_at_start = &commons->sshow_hc,
                        .dont_ask = &commons->donts_dw,
                        .auto_check = &commons->sshow_ac,
                        .list_id = &commons->help_lid};
    options.placement = &commons->form_help;
  }
  return options;
}

void show_help_centre(const rShowHelpCentre& show) {
  if (help_centre_to_front()) return;
  // Only -1 is replaced; a tab number already stored is kept.
  if (gHelpLastTab == -1) gHelpLastTab = 1;
  help_centre_run({.owner = show.owner,
                   .options = [&show](rOpenParams* open) {
                     // The builder holds show by reference and is valid only until
                     // show_help_centre returns, unlike the sample callback, which carries its own
                     // pointer.
                     return help_centre_options(open, show.updates, show.open_on_new);
                   },
                   .closed = show.closed,
                   .open_sample = compose_sample_open(show.composer),
                   .run = compose_help_seams().run_help});
}

void help_centre_open_item(const rOpenParams& params, QWidget* owner, TFormCompose* composer) {
  help_item_open(params, owner, compose_sample_open(composer));
}

bool compose_check_for_update(QWidget* owner) {
  const rUpdateCheck check = program_update_check(owner, false);
  // A replacement gets the same check data, and its answer is returned without running the real
  // check.
  if (compose_help_seams().check_for_update) return compose_help_seams().check_for_update(check);
  return check_for_update(check);
}
