// The designer's help centre: the window of online/help with the designer's own item list
// ("Pictavon-Tools-Designer.help" in the data folder, the installed one beside the program),
// its statistics file, its settings of rAppCommons and its support text. A chosen item opens
// only as help_open_check allows (web pages, checked files of "HelpCentre/" as documents, a
// help file's checked alternative address, a comment); the designer opens no compositions,
// so a chosen sample does nothing.
//
//   show_help_centre(window, false, false);   // the Help menu, F1, the start option
//   show_help_centre(window, true, false);    // after the tick merged the newer list
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
struct rHelpWindowOptions;
struct rOpenParams;

// The help centre's item list (the data folder's, and the one installed beside the program)
// and the statistics of its items in the data folder.
inline constexpr const char* cnDesignerHelpList = "Pictavon-Tools-Designer.help";
inline constexpr const char* cnDesignerHelpStats = "Pictavon-Tools-Designer.help-stats";

// The window's settings and files; open receives the user's choice. first: the tab of new
// items first; second: an update of the list is known.
rHelpWindowOptions designer_help_options(rOpenParams* open, bool first, bool second);

// An open help centre comes to the front; otherwise it is made and shown modal to owner, and
// this returns at once. When it ends, "the newer list" raises gHelpMergeRequest (the canvas's
// tick merges it and calls this again with first on), and a chosen item is opened.
void show_help_centre(QWidget* owner, bool first, bool second);

// Tests: the window's run to its end (answers its result, the choice in options.open).
// Empty: the window.
struct rDesignerHelpSeams {
  std::function<int32_t(rHelpWindowOptions& options)> run_help{};
};
rDesignerHelpSeams& designer_help_seams();
