// The setup program's installation state: what the wizard settles before the install job
// starts (mode, destination, options) and what the job leaves for the finish page and the
// autostart (the installed application, the data folder, success).
//
//   auto state = std::make_shared<rSetupState>();
//   state->current_user = !is_administrator();
//   state->destination = program_files_folder(state->current_user) + std::string(cnDefaultFolderName) + "/";
//   auto job = make_worker<cInstallJob>(state, log);      // setup/com_install_thread.h
//   job->Start(true);
//   ... once the job has ended: state->success, state->application
//
// Threads: the wizard writes the plain fields before the job starts and leaves them alone
// while it runs; the job writes its own fields, which the wizard reads only once the job has
// ended (its end is posted to the UI thread); success, which it raises last, is atomic. The
// silent update's start is the progress card's (TAnimScene::TriggerStart).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/settings/com_installs.h"

// The product's names as the setup program writes them.
inline constexpr std::string_view cnEditionName = cnProductCaption;  // group, shortcuts, uninstall entry
inline constexpr std::string_view cnDefaultFolderName = "Pictavon-Free";  // the destination's default name
inline constexpr std::string_view cnProductPublisher = "Pictavon Authors";
inline constexpr std::string_view cnApplicationProgramName = "Quellon-Pictavon";
// The installed files the entries point at: the uninstaller (the package's first file) and
// the packed icon, both in the destination folder itself.
inline constexpr std::string_view cnUninstallerName = "uninstall";
inline constexpr std::string_view cnPackedIconName = "Quellon-Pictavon.png";
// The uninstaller's menu entry is named after the product, since menus sort entries by
// category, not by group folder.
inline constexpr std::string_view cnUninstallShortcutName = "Uninstall";
inline constexpr std::string_view cnUninstallCaption = "Uninstall Pictavon Free";
// Where menus list the entries.
inline constexpr std::string_view cnEntryCategories = "Graphics;";
// The installation's data folder, where its record lies (the old layout kept it beside the
// programs).
inline constexpr std::string_view cnDataFolder = "iData/";
// The old layout's data folder beside the programs; its record lies in the destination.
inline constexpr std::string_view cnOldDataFolder = "Data/";

enum eSetupMode : uint8_t {
  SETUP_NEW = 0,
  SETUP_UPDATE = 1,
};

struct rSetupState {
  // ---- settled by the wizard before the job starts ----
  eSetupMode mode = SETUP_NEW;
  std::string destination;      // the destination folder, absolute, with "/"
  std::string parent_folder;    // where the wizard proposes a new destination
  bool desktop_icon = true;     // make a desktop icon (a per-user installation only)
  // A per-user installation (the user's folders and entries, no rights needed); false: a
  // system installation by root, for every user.
  bool current_user = true;
  bool skip_settings = false;   // write no seed settings file at the end (an update)
  int64_t required_bytes = 0;   // the free space the wizard asks for
  std::string application_name;  // the file name of the package's application record
  size_t longest_entry = 0;      // the package's longest path and name below the destination
  // The folders the checks made for the destination (itself and missing folders above it in
  // the program files folder), outermost first: the record lists them, and a job that fails
  // before it unpacks anything removes them again.
  std::vector<std::string> made_folders;

  // ---- left by the job ----
  std::string application;   // full path of the installed main program
  bool old_layout = false;   // an update found "Data/" in the destination
  std::string data_folder;   // where the record lies: destination + "iData/" (the destination itself in the old layout)
  // Cleared when the job starts, raised once everything succeeded. Any thread.
  std::atomic<bool> success{false};
};
