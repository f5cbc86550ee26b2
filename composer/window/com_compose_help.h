// The help centre as the composer and the tray program open it, what happens to the item the
// user chose there, and the interactive update check of the composer's Help menu.
//
//   show_help_centre({.owner = composer, .updates = composer->HelpUpdatesShown(),
//                     .closed = [composer] { composer->HelpCentreClosed(); }, .composer = composer});
//
// A chosen item comes from a list downloaded from the web, so nothing in it is trusted: it
// opens only as help_open_check (online/help/com_help_open.h) allows, a web page through the
// desktop, a file of the help folder as the document it is, a sample as a composition in
// the composer; anything else shows the item's message at most. Nothing is ever run.
//
// UI thread only.
#pragma once

#include <functional>
#include <string>

class QWidget;
class TFormCompose;
struct rHelpWindowOptions;
struct rOpenParams;
struct rUpdateCheck;

// The support text of the help centre's "Support" tab, for this program's site and version.
std::string compose_support_text();

struct rShowHelpCentre {
  QWidget* owner = nullptr;        // the composer, or the tray's main window
  bool updates = false;            // an update of the help list is known
  std::function<void()> closed{};  // after the window closed (the composer's check mark)
  TFormCompose* composer = nullptr;  // where a chosen sample opens; null: none is open
  bool open_on_new = false;        // show the tab of new items first
};

// When the help centre is open it comes to the front; otherwise it is made and shown modal
// to its owner alone (the composer, or the tray's window that no one sees), and this returns
// at once. When it ends, closed runs and the item chosen in it is opened
// (help_centre_open_item); when the user asked for the newer list, gHelpMergeRequest is
// raised for the tray's tick. An owner gone before the window ended hears nothing.
void show_help_centre(const rShowHelpCentre& show);

// Opens what the user chose in the help centre, as described above. A refused file or
// address is reported with "Can't Show" or "Can't Open Web Page"; a sample without a
// composer with "Open Image Composer first.".
void help_centre_open_item(const rOpenParams& params, QWidget* owner, TFormCompose* composer);

// The settings and files the window is made with; open receives the user's choice.
rHelpWindowOptions help_centre_options(rOpenParams* open, bool updates, bool open_on_new);

// "Check for Update of Software Now": the interactive check, reporting also when the program
// is current; true when a verified update was started and the program must end.
bool compose_check_for_update(QWidget* owner);

// What tests put in place of the windows: the help centre's run to its end (answers its
// result, the choice in options.open) and the update check. Empty: the real ones.
struct rComposeHelpSeams {
  std::function<int32_t(rHelpWindowOptions& options)> run_help{};
  std::function<bool(const rUpdateCheck& check)> check_for_update{};
};
rComposeHelpSeams& compose_help_seams();
