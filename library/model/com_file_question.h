// What an editor asks a file dialog: the title, the filter, where it starts, and whether it
// saves or picks a folder. The windows answer it (ask_file_name, library/panels/
// com_file_dialog.h), and tests answer it without a dialog.
#pragma once

#include <cstdint>
#include <string>

// A file dialog's question. The current directory of the process is never changed.
struct rFileQuestion {
  bool save = false;        // a save dialog: asks before overwriting an existing file
  std::string title{};      // "Open Screenshot Composition" ...
  std::string filter{};     // "Quellon Pictavon Screenshot Composition|*.Screenshot"
  std::string folder{};     // where it starts
  std::string proposed{};   // a save dialog's proposed name (no folder); may be empty
  // When set: takes the 1-based index of the filter the user chose (1 when none was).
  int32_t* chosen_filter = nullptr;
  bool pick_folder = false;  // a folder dialog: answers the chosen folder
};
