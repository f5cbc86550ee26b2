// The user's user-dirs.dirs decides where documents go and where pictures are looked for: any
// bytes there must give either no folder or one that begins with the home or "/", without
// crashing or hanging, and the documents and pictures roots chosen from them are always
// folders ending in "/", whichever folders exist. The same bytes taken as a program path
// always make one quoted Exec argument.
// Seeds reach: user_dirs_value documents_root_of pictures_root_of
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/zef_platform_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string value;
  for (std::string_view key : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_PICTURES_DIR"}) {
    if (user_dirs_value(text, key, "/home/fuzz", value) && !value.starts_with("/home/fuzz") &&
        !value.starts_with('/'))
      __builtin_trap();
  }
  for (bool (*exists)(const std::string&) : {+[](const std::string&) { return true; },
                                             +[](const std::string&) { return false; },
                                             +[](const std::string& folder) { return folder.size() % 2 == 0; }}) {
    for (const std::string& root :
         {documents_root_of(text, "/home/fuzz/", exists), pictures_root_of(text, "/home/fuzz/", exists)}) {
      if (root.empty() || root.back() != '/' || root.front() != '/') __builtin_trap();
    }
  }
  const std::string exec = autostart_exec_of(text);
  if (exec.size() < 2 || exec.front() != '"' || exec.back() != '"') __builtin_trap();
  return 0;
}
