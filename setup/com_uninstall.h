// The uninstaller's sequence: find what belongs to an installation, read its record, and
// remove what the record claims, the entries and the autostart entry, then the uninstaller
// itself. Split in two:
//
//   the plan (uninstall_plan)       reads the disk only through iUninstallDisk and decides
//                                   every deletion; tests and the fuzz target give it a
//                                   listing of their own;
//   its execution (uninstall_execute) performs the deletions in order and counts what
//                                   failed and what is left.
//
//   const rUninstallPlaces places = uninstall_places(own_name);
//   cUninstallDisk disk;
//   rUninstallPlan plan;
//   uninstall_plan(plan, places, disk, uninstall_rights());
//   if (plan.stop.empty()) uninstall_execute(plan);        // plan.stop / result.message: the box's text
//
// uninstall_run does all of it as the window and "uninstall --yes" need: closes the main
// program (keeping its instance lock until the end, so a copy started meanwhile ends at
// once), waits, plans, executes and asks the survey question through an iUninstallView.
//
// What may be deleted (a damaged, planted or foreign record never leads further):
// - found files and folders: the walk of the installation folder, of the folder of the
//   ".path" records and of the one data folder a ".path" record may name (this user's own,
//   local_app_data_folder() + the folder name, a real folder the user owns). The walk never
//   follows a link: a link is listed and removed as itself; folders go only when empty.
// - a record's `file` entry meets a found file by its name relative to the installation
//   folder, compared exactly; an empty, absolute or ".."-holding name meets nothing. An
//   `ext` entry meets found files by extension, compared without case.
// - a `link`: one of the entries the setup writes, by their names: "Pictavon-Free.desktop"
//   and "Uninstall.desktop" in the group, "Pictavon-Free.desktop" on the hive's desktop,
//   and only while its program (Exec) and working folder (Path) are this installation's
//   folder; a `group`: the setup's group "Pictavon-Free/" in the hive's applications
//   folder, removed only when empty; a `reg`: "uninstall/<plain name>" in the hive's entry
//   store, only while its UninstallString is this installation's uninstaller. An entry that
//   belongs to another installation stays and is reported.
// - the data folder and the ".path" records only while no other installation (an
//   uninstall entry of either hive naming another folder of the same name) uses them;
//   otherwise, and when the data folder is there but no ".path" record names it, it stays
//   and is reported.
// - a `path` the setup made outside the installation folder (a standard folder and its
//   missing parents: the program files, data, menu, desktop, autostart, state and entry
//   folders), removed only when empty; one above the installation folder by the
//   self-deletion, after the installation folder. Never the root or the home.
// - Every deletion is made by name in its parent, each level below the folder it lies in
//   (the installation folder, an entry folder ...) entered without following a link
//   (remove_below): no component of a deleted path below those folders is a link.
// - The record itself is trusted only as a regular file owned by the running user or root,
//   writable by no one else, holding its section, whose Application lies inside the
//   installation folder.
//
// Threads: the caller's (the UI thread of the window, the main thread of --yes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "setup/com_local_files.h"

class iShutdownView;

// The uninstaller's version, which the survey page is told.
inline constexpr std::string_view cnUninstallerVersion = "3.10";
inline constexpr std::string_view cnSurveyPath = "/uninstall.htm?product=Quellon_Orvanta&ver=";
inline constexpr std::string_view cnSurveyTitle = "Quellon Pictavon Uninstallation Survey";
inline constexpr std::string_view cnPathRecordType = ".path";
inline constexpr std::string_view cnWorkMessage = "   Wait please, performing uninstallation ...   ";
// What root is told instead of the window.
inline constexpr std::string_view cnUninstallRootLine =
    "The uninstaller's window removes your own installation and needs no rights: start it as that user. "
    "To remove an installation for every user, run it as root with --yes.";

// ---- places ----

struct rUninstallPlaces {
  std::string own_name;             // the running uninstaller, full path
  std::string installation_folder;  // its folder, with "/"
  std::string folder_name;          // the installation folder's own name with "/" ("Pictavon-Free/")
  bool old_layout = false;          // the installation folder holds "Data/"
  std::string data_folder;          // where the record lies
  std::string record_file;          // data folder + "uninstall.config"
  std::string common_folder;        // the ".path" records' folder; empty in the old layout
  std::string user_data_folder;     // the one data folder a ".path" record may name
};

// The places of an uninstaller file, from its name alone: nothing is looked up. The folder
// name is the main program's (install_places().program_folder_name; empty: the folder's
// own name); common_root and local_root are common_app_data_folder() and
// local_app_data_folder().
rUninstallPlaces uninstall_places_of(std::string_view own_name, bool old_layout, std::string_view folder_name,
                                     std::string_view common_root, std::string_view local_root);
// The same for this user, the old layout read from the disk.
rUninstallPlaces uninstall_places(std::string_view own_name);

// The folders of a hive the record's links, groups and entries may lie in.
struct rEntryFolders {
  std::string applications;  // applications_folder
  std::string desktop;       // desktop_folder; empty for every user
  std::string entry_store;   // uninstall_entry_store
  std::string autostart;     // autostart_folder
  std::string home;          // home_folder; empty for every user
};
rEntryFolders entry_folders(bool current_user);

// ---- the plan ----

// What the plan reads of the disk. The real one is cUninstallDisk.
class iUninstallDisk {
public:
  virtual ~iUninstallDisk() = default;
  // The walk of a folder: files (links among them) and folders, as dir_walk sees them.
  struct rEntry {
    std::string name;  // full; folders end with "/"
    bool folder = false;
  };
  virtual std::vector<rEntry> Walk(const std::string& folder) = 0;
  // The ".path" records of the folder: regular files only (no link), each with its first
  // line (at most 260 bytes, line end cut).
  struct rPathRecord {
    std::string file;
    std::string line;
  };
  virtual std::vector<rPathRecord> PathRecords(const std::string& folder) = 0;
  // Whether the folder is a real folder (no link) the running user owns.
  virtual bool OwnFolder(const std::string& folder) = 0;
  // The record's bytes as they lie in the file, and whether its file may be trusted (a
  // regular file, no link, owned by the running user or root, writable by no one else).
  // False when it cannot be read.
  virtual bool Record(const std::string& file, std::string& bytes, bool& trusted) = 0;
  // The entry folders of a hive.
  virtual rEntryFolders Entries(bool current_user) = 0;
  // Whether anything is there by that name (a link too).
  virtual bool Exists(const std::string& path) = 0;
  // A value of a key file (desktop and uninstall entries); false when there is none.
  virtual bool EntryValue(const std::string& file, std::string_view group, std::string_view key,
                          std::string& value) = 0;
  // Whether two folders are the same folder (links followed); false when either is missing.
  virtual bool SameFolder(const std::string& a, const std::string& b) = 0;
};

class cUninstallDisk : public iUninstallDisk {
public:
  std::vector<rEntry> Walk(const std::string& folder) override;
  std::vector<rPathRecord> PathRecords(const std::string& folder) override;
  bool OwnFolder(const std::string& folder) override;
  bool Record(const std::string& file, std::string& bytes, bool& trusted) override;
  rEntryFolders Entries(bool current_user) override { return entry_folders(current_user); }
  bool Exists(const std::string& path) override;
  bool EntryValue(const std::string& file, std::string_view group, std::string_view key,
                  std::string& value) override;
  bool SameFolder(const std::string& a, const std::string& b) override;
};

struct rUninstallRights {
  bool administrator = false;  // is_administrator() or is_power_users_member()
};
rUninstallRights uninstall_rights();

enum eUninstallOp : uint8_t {
  OP_DELETE_FILE,    // a found file (steps 9 and 10): its flags follow the result
  OP_REMOVE_FOLDER,  // a found folder, only when empty (step 11): its flags follow the result
  OP_DELETE_LINK,    // a shortcut file (step 12); best effort
  OP_REMOVE_GROUP,   // a group folder, only when empty (step 12); best effort
  OP_DELETE_ENTRY,   // an uninstall entry's file (step 14); best effort
  OP_REMOVE_LEVEL,   // an emptied folder of the entry store or the state folder; best effort
};

struct rUninstallStep {
  eUninstallOp op = OP_DELETE_FILE;
  std::string path;
  int32_t found = 0;  // the found item (1-based) whose flags follow the result; 0 for none
};

// Something of the installation's kind that stays, and why.
struct rLeftInPlace {
  std::string path;
  std::string reason;
};

struct rUninstallPlan {
  rUninstallPlan() = default;
  rUninstallPlan(const rUninstallPlan&) = delete;
  rUninstallPlan& operator=(const rUninstallPlan&) = delete;

  // The box's text when the sequence stops before it deletes anything (steps 7 and 8),
  // with CR LF line breaks; empty when it goes on.
  std::string stop;
  // What was found on disk: files, then the folders last first (step 6). Active = present.
  cLocalFiles found{MATCH_RELATIVE_NAME};
  std::vector<rUninstallStep> steps;
  rUninstallOptions options;
  rUninstallPlaces places;
  // The folders below which every step lies (the installation folder, the ".path" records'
  // folder, the accepted data folder, and the entry folders of the record's hive).
  std::vector<std::string> roots;
  // Folders the setup made outside the installation folder, deepest first, removed while
  // empty once everything else went (the autostart entry too).
  std::vector<std::string> made;
  // Those above the installation folder, deepest first: the self-deletion removes them once
  // the installation folder is gone, while they are empty.
  std::vector<std::string> above;
  // What stays that the user may look for.
  std::vector<rLeftInPlace> left;
};

// Steps 3 to 14 as deletions, in the sequence's order, into a plan not used before;
// nothing is changed on disk.
void uninstall_plan(rUninstallPlan& plan, const rUninstallPlaces& places, iUninstallDisk& disk,
                    const rUninstallRights& rights);

// Whether a path lies at or below a folder (with "/"), as texts: no "." or ".." component.
bool path_inside(std::string_view path, std::string_view folder);

// ---- its execution ----

struct rUninstallResult {
  int32_t failed = 0;   // found items that could not be removed
  int32_t present = 0;  // found items still there (unrecognized)
  // The box's text (steps 16 and 17); empty when everything went.
  std::string message;
  // What was left on purpose (the plan's left), told once everything went; empty when nothing.
  std::string notice;
};

// Performs the steps in order, then removes the autostart entry of the record's
// application (step 15) and the folders the setup made (while empty), and counts.
rUninstallResult uninstall_execute(rUninstallPlan& plan);

// ---- the messages, CR LF as line breaks ----

std::string uninstall_running_text();
std::string uninstall_database_text(std::string_view installation_folder);
std::string uninstall_rights_text();
std::string uninstall_failed_text(int32_t count, std::string_view installation_folder);
std::string uninstall_unrecognized_text(int32_t count, std::string_view installation_folder);
std::string uninstall_survey_text();
std::string uninstall_survey_address();
// What stays, one line each.
std::string uninstall_left_text(const std::vector<rLeftInPlace>& left);

// ---- the whole sequence ----

// What the user sees of the sequence: the window's boxes, or lines on a stream.
class iUninstallView {
public:
  virtual ~iUninstallView() = default;
  virtual void WaitShow() = 0;
  virtual void WaitHide() = 0;
  // The error box; the sequence has stopped.
  virtual void Failure(std::string_view text) = 0;
  // What stays on purpose, once everything else went; the sequence goes on.
  virtual void Notice(std::string_view text) = 0;
  // The survey question: true for Yes.
  virtual bool Survey() = 0;
};

enum eUninstallEnd : uint8_t {
  UNINSTALL_DONE,     // everything went: the self-deletion follows
  UNINSTALL_RUNNING,  // the main program still runs: the window stays for another try
  UNINSTALL_FAILED,   // stopped with a message: the window closes
};

struct rUninstallRunOptions {
  bool survey = true;  // ask the survey question (the window); --yes asks nothing
};

// Steps 1 to 18. The main program's instance lock is held from its close to the end.
// above (may be null) gets the plan's folders above the installation folder, for the
// self-deletion.
eUninstallEnd uninstall_run(const rUninstallPlaces& places, iUninstallView& view,
                            const rUninstallRunOptions& options = {}, std::vector<std::string>* above = nullptr);

// The self-deletion: the uninstaller's own file, the record and the installation folder
// when it is empty, then the folders above it the setup made (the plan's above) while they
// are empty. A running program's file can be removed, so nothing waits or loops; a folder
// that still holds a file stays. True when the installation folder is gone.
bool uninstall_self_delete(const rUninstallPlaces& places, const std::vector<std::string>& above = {});

// "uninstall --yes": the sequence without a window or question, its messages (and the wait)
// printed as lines to the stream, then the self-deletion. The exit status: 0 once the
// self-deletion is reached, else 1.
int uninstall_command_yes(const rUninstallPlaces& places, std::FILE* err);
