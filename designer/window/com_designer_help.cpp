/*
 * Binds the shared help window to the designer's own list, statistics file, version and program
 * code. The options are built in a callback because they need the rOpenParams that help_centre_run
 * passes to it, while the two flags are captured by value.
 */
#include "designer/window/com_designer_help.h"

#include "designer/model/com_app_commons.h"
#include "online/help/com_help_centre.h"
#include "online/help/form_help.h"

rDesignerHelpSeams& designer_help_seams() {
  static rDesignerHelpSeams seams;
  return seams;
}

rHelpWindowOptions designer_help_options(rOpenParams* open, bool first, bool second) {
  rHelpWindowOptions options = help_program_options({.list_name = cnDesignerHelpList,
                                                     .stats_name = cnDesignerHelpStats,
                                                     .version = cnDesignerVersion,
                                                     .program = HELP_DESIGNER},
                                                    open, first, second);
  // Without gAppCommons the options stay as help_program_options made them. With it they hold
  // addresses inside the live settings, so that object has to outlast the window's use of them.
  if (rAppCommons* commons = gAppCommons) {
    options.settings = {.show_at_start = &commons->sshow_hc,
                        .dont_ask = &commons->donts_dw,
                        .auto_check = &commons->sshow_ac,
                        .list_id = &commons->help_lid};
    options.placement = &commons->form_help;
  }
  return options;
}

void show_help_centre(QWidget* owner, bool first, bool second) {
  help_centre_run({.owner = owner,
                   .options = [first, second](rOpenParams* open) { return designer_help_options(open, first, second); },
                   .run = designer_help_seams().run_help});
}
