// What a chosen help item may open, and how. The help-centre window hands its caller the
// item's kind, a target and an alternative address (rOpenParams), all taken from a list that
// came from the web; help_open_check turns them into something safe to open:
//
//   const rHelpOpen open = help_open_check(params, data_folder());
//   help_open_chosen(open, owner);   // or: a sample into the composer, the rest as here
//
// - web pages (HTTP, WEBVIDEO, and the alternative address of a help file): only an absolute
//   http or https address;
// - files (JPEG, PNG, PDF, SCREENSHOT): only a regular file of its own (no link, folder,
//   FIFO or device) whose real path lies inside "HelpCentre/" of the data folder, with the
//   extension and the first bytes of its kind; the desktop opens it as a document, never as
//   a program;
// - EXE and ZIP never open: like FAQ, their comment is shown;
// - CHM: there is no help viewer here, so its checked alternative address is offered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/help/com_help_file.h"

class QWidget;

enum eHelpOpenWay : uint8_t {
  HELP_OPEN_NOTHING = 0,    // refused, or nothing chosen
  HELP_OPEN_WEB = 1,        // target: an http or https address
  HELP_OPEN_FILE = 2,       // target: the checked file, for the desktop
  HELP_OPEN_SAMPLE = 3,     // target: a checked ".screenshot" document, for the composer
  HELP_OPEN_MESSAGE = 4,    // message: the item's comment (may be empty: nothing to show)
  HELP_OPEN_HELP_FILE = 5,  // target: the checked alternative address (empty: none); file: the
                            // checked help file (empty when it is none), for the failure box
};

struct rHelpOpen {
  uint8_t way = HELP_OPEN_NOTHING;
  uint8_t kind = HELP_NONE;  // the item's kind
  std::string target;
  std::string file;
  std::string message;
};

// The file kinds' first bytes: JPEG, PNG, PDF, ZIP, and a ".screenshot" container.
bool help_file_kind_matches(uint8_t kind, std::string_view name, std::string_view head);

// The decision for an item the window chose (params.result 1); data_folder ends with "/" or
// not. Never answers an address that is not http or https, a path outside "HelpCentre/" of
// the data folder, or anything for EXE.
rHelpOpen help_open_check(const rOpenParams& params, std::string_view data_folder);

// Carries a decision out as the desktop does: addresses and files through link_open (the
// file as the offered document), a comment in "Information" (400 x 240), a help file by the
// "Open on Internet ?" question for its alternative address. A sample is the composer's: here
// it is shown like a refused item, which shows nothing. Answers whether something opened.
bool help_open_chosen(const rHelpOpen& open, QWidget* owner);
