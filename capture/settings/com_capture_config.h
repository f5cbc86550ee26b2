// The main program's settings file, "Quellon-Pictavon.capture-config" in the data folder:
// the whole settings record but its run-time fields, as ZodiZero text in CR LF lines,
// plus the recently used compositions (MRU) and tool-library folders (TLF) the caller
// passes in.
//
//   save_capture_config(commons.MRU.get(), commons.TLF.get(), gLastImageFile);
//   if (!load_capture_config(commons.MRU.get(), commons.TLF.get())) ...  // defaults stand
//
// A save writes a temporary file in the data folder (for the owner alone) and renames it
// over the old file, so a failed save leaves the old file whole. A load that cannot read
// or parse the file answers false and changes nothing.
//
// The setup program seeds a new user's data folder with a two-key file of its own: the
// section line "~\config@capture_commons\", an empty line, "  ~<start_ww = true>" and
// "  ~<OnlyCurr = false>", an empty line and the section's end "~\\" (see
// capture_config_seed_text).
// The main program reads start_ww from it and passes OnlyCurr over; its first save
// replaces the whole file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view cnCaptureConfigName = "Quellon-Pictavon.capture-config";

// The seed file's text: start_ww says the program is registered to start at login,
// OnlyCurr that it was installed for the current user only.
std::string capture_config_seed_text(bool start_ww, bool only_current_user);
// Writes the seed file into the folder (the installation's "iData/"); false when it cannot
// be written.
bool save_capture_config_seed(std::string_view folder, bool start_ww, bool only_current_user);
