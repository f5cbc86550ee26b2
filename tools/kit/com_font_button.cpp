/*
 * Copies the record's font into the dialog's state, lets the panel edit that state, and writes
 * each change back to the record before telling the owner.
 */
#include "tools/kit/com_font_button.h"

#include <QWidget>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_form_panel_font.h"

bool font_button_open(TFormPanelFont* panel, QWidget* button, rFontState& state, const rFontFields& fields,
                      std::function<void()> on_change) {
  if (!panel || !button || !fields.face || !fields.size || !fields.attributes) return false;
  if (missing_font_declined(button, *fields.face, button->window())) return false;
  state = rFontState{*fields.face, *fields.size, *fields.attributes};
  // The fields are captured by value but still point into the record, so the record must live as
  // long as the panel is attached.
  panel->AttachFont(&state, false, [&state, fields, on_change = std::move(on_change)](TFormPanelFont*) {
    *fields.face = state.face;
    *fields.size = state.size;
    *fields.attributes = state.style;
    if (on_change) on_change();
  });
  panel->PopupBelow(button);
  return true;
}
