// A file that outside text names (a list from the web, a document), taken only when it is
// what it seems: a regular file of its own name (no link, folder, FIFO or device) whose real
// path lies inside the folder it must belong to. The first bytes come from the same open
// file that was checked, so nothing can be swapped in between.
//
//   rFileInside file;
//   if (file_inside_folder(data + "HelpCentre/", name, 8, file)) ... file.real_path, file.head
//
// Names are POSIX paths; nothing raises.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct rFileInside {
  std::string real_path;  // the file's path with every link of its folders resolved
  std::string head;       // its first bytes (fewer when the file is shorter)
};

// False when the folder does not exist, the name is not a regular file itself, its real path
// lies outside the folder's real path, or it cannot be opened for reading.
bool file_inside_folder(std::string_view folder, std::string_view name, size_t head_size, rFileInside& file);
