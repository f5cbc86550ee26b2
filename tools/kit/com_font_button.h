// The "Font" buttons of the tool dialogs: the program's font panel drops down below the
// button, bound to the dialog's font state, and every change in it is copied back into the
// record's face, size and attributes.
//
//   rFontFields fields{&working.txt_fface, &working.txt_fsize, &working.txt_fattr};
//   font_button_open(panel, button, mFontState, fields, [this] { SyncProfile(); Redraw(); });
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class TFormPanelFont;
struct rFontState;

// The font of a record, as the buttons edit it.
struct rFontFields {
  std::string* face = nullptr;
  int32_t* size = nullptr;
  uint8_t* attributes = nullptr;
};

// When the face is not installed, asks whether to choose another one; declined (or without a
// panel), nothing changes and the answer is false. Otherwise the state takes the fields, the
// panel is attached to it (on_change after each change, the fields already updated) and drops
// down 5 px below the button; closing it detaches the panel. The state must outlive the
// pop-up.
bool font_button_open(TFormPanelFont* panel, QWidget* button, rFontState& state, const rFontFields& fields,
                      std::function<void()> on_change);
