// What the tool settings dialogs share around their pages: the clamped reading of a spin,
// the colour buttons, the key preview and the questions behind "+" and "-" of the profile
// box. Each dialog keeps its own record kind; these never touch a record.
//
//   record.shp_borsz = dialog_spin_clamped(spin);
//   if (tool_dialog_key(this, watched, event)) return true;       // in eventFilter
//   if (profile_ask_name(mProfiles, *mProfileBox, &position, &name)) box.Store(...);
//   if (profile_ask_delete(this, *mProfileBox)) box.Delete(...);
#pragma once

#include <cstdint>
#include <string>

class QComboBox;
class QDialog;
class QEvent;
class QObject;
class QWidget;
class TQLNColorButton;
class TSpinEditGauge;
class cProfileBox;

// The spin's value held to its range.
double dialog_spin_clamped(const TSpinEditGauge* spin);
// A 150 x 28 colour button at (x, y) with its caption.
TQLNColorButton* dialog_color_button(QWidget* parent, const char* caption, int32_t x, int32_t y);

// The key preview of a modal tool dialog, given every key press of the application:
// Escape in any of its controls rejects the dialog; Enter presses nothing (a number typed
// into a spin still takes effect). True when the key was taken.
bool tool_dialog_key(QDialog* dialog, QObject* watched, QEvent* event);

// "+": the profile name form below the box, starting at the selected entry. True on Save,
// with the position (-1 for a new profile) and the name.
bool profile_ask_name(QComboBox* box, cProfileBox& profiles, int32_t* position, std::string* name);
// "-": whether the selected profile may go and the user says Yes.
bool profile_ask_delete(QWidget* owner, cProfileBox& profiles);
