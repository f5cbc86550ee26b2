/*
 * Runs the on-capture settings dialog, lending it this window's own ways to run further dialogs
 * and ask for file names.
 */
#include "composer/window/form_compose.h"
#include "composer/options/form_on_capture.h"

void TFormCompose::OnCaptSettClick() {
  TFormOnCapture form(this, QPoint(-1, -1),
                      {.run_dialog = [this](QDialog& dialog) { return RunDialog(dialog); },
                       .ask_file = [this](const rFileQuestion& question) { return AskFileName(question); }});
  RunDialog(form);
}
