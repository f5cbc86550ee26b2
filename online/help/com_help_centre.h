// One run of the help centre, as every program of ours opens it: an open window comes to
// the front; otherwise the window is made and shown modal to its owner alone, and when it
// ends, "the newer list" raises gHelpMergeRequest for the program's tick and a chosen item is
// opened only as help_open_check (com_help_open.h) allows. Each program passes its own
// settings and files (the options) and what it does with a chosen sample:
//
//   help_centre_run({.owner = window,
//                    .options = [](rOpenParams* open) { return my_help_options(open); },
//                    .open_sample = {}});        // a sample does nothing here
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QWidget;
struct rHelpWindowOptions;
struct rOpenParams;

// A checked sample document and the owner of the help centre it was chosen in.
using tHelpSampleOpen = std::function<void(const std::string& file, QWidget* owner)>;

struct rHelpCentreRun {
  QWidget* owner = nullptr;
  // The window's settings and files; open is where the user's choice lands.
  std::function<rHelpWindowOptions(rOpenParams* open)> options{};
  std::function<void()> closed{};  // after the window ended, before its choice is opened
  // A chosen sample; empty: choosing one does nothing at all.
  tHelpSampleOpen open_sample{};
  // Tests: the window's run to its end in place of the window (answers its result, the
  // choice in options.open). Empty: the window.
  std::function<int32_t(rHelpWindowOptions& options)> run{};
};

// What a program's help centre reads: its item list (named list_name in the data folder,
// and installed beside the program), the statistics of its items, the version its support
// text names and the list's program (eHelpProgram).
struct rHelpProgramFiles {
  std::string_view list_name;
  std::string_view stats_name;
  std::string_view version;
  uint8_t program = 0;
};
// The window's options for that program, on the product's site; the caller binds its
// settings and placement.
rHelpWindowOptions help_program_options(const rHelpProgramFiles& files, rOpenParams* open, bool open_on_new,
                                        bool update_available);

// Brings the open help centre to the front; false when none is open.
bool help_centre_to_front();

// As the head of this file says. Returns at once while the window is open; an owner gone
// before the window ended hears nothing.
void help_centre_run(const rHelpCentreRun& run);

// Opens what the user chose (result 1 of the window): the checked web page or file, a
// comment in "Information", a help file's alternative address after "Open on Internet ?".
// A refused page or file is reported with "Can't Open Web Page" or "Can't Show". A sample
// goes to open_sample once checked (refused: "Can't Show"); without open_sample nothing
// happens. Whatever fails here ends here.
void help_item_open(const rOpenParams& params, QWidget* owner, const tHelpSampleOpen& open_sample);
