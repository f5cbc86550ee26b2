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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class cWriteFlow;
struct rCaptureCommons;

inline constexpr std::string_view cnCaptureConfigName = "Quellon-Pictavon.capture-config";
// Settings files are read up to this size; a larger one is refused as unreadable.
inline constexpr int64_t cnCaptureConfigMaxBytes = int64_t(64) << 20;

// Writes the settings record and the two lists (absent: none) into the data folder's file:
// last_save takes the path given and app_skin the current skin first. False, the old file
// kept and no temporary file left, when it cannot be written or there is no record.
bool save_capture_config(const std::vector<std::string>* mru, const std::vector<std::string>* tlf,
                         std::string_view last_save);
// Reads the data folder's file into the record, appending the MRU and TLF entries to the
// lists (absent: not read). False, changing nothing, when there is no record or the file
// cannot be read or parsed; true otherwise, whether or not the file held the section.
bool load_capture_config(std::vector<std::string>* mru, std::vector<std::string>* tlf);

// The same on a record and bytes of one's own (what the two above do between the global
// record and the file). The text is complete, the header's save time now.
std::string capture_config_text(const rCaptureCommons& commons, const std::vector<std::string>* mru,
                                const std::vector<std::string>* tlf);
bool capture_config_read(rCaptureCommons& commons, std::string_view bytes, std::vector<std::string>* mru,
                         std::vector<std::string>* tlf);

// The header of every document the main program writes of its own (settings, help lists):
// "~}", "~{#ZodiZero = 1.00 }", the content line, the program's author and web lines, the
// save line of now, and an empty line.
void capture_write_header(cWriteFlow& flow, std::string_view content);
// The whole text written into the flow, for a settings writer that builds its file in
// memory first; raises errEInOutError when it cannot be read back.
std::string capture_flow_text(cWriteFlow& flow);

// The seed file's text: start_ww says the program is registered to start at login,
// OnlyCurr that it was installed for the current user only.
std::string capture_config_seed_text(bool start_ww, bool only_current_user);
// Writes the seed file into the folder (the installation's "iData/"), 0644, a link in its
// place replaced rather than written through; false when it cannot be written.
bool save_capture_config_seed(std::string_view folder, bool start_ww, bool only_current_user);
