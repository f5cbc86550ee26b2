// What the tests of the setup routines share: the system's folders moved into a test's own
// folder (tests run as root, and must never reach the real /opt or /etc), and the desktop's
// own check of desktop entries.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/zef_platform_folders.h"

namespace zef_test {

// The system root is the folder while this lives, "/" again afterwards.
class ScopedSystemRoot {
public:
  explicit ScopedSystemRoot(const std::string& root) { setup_system_root_set(root); }
  ~ScopedSystemRoot() { setup_system_root_set(""); }
  ScopedSystemRoot(const ScopedSystemRoot&) = delete;
  ScopedSystemRoot& operator=(const ScopedSystemRoot&) = delete;
};

// What desktop-file-validate says of the file: empty when it finds nothing to say and ends
// well, else its words (and "exit N"); none when the program is not installed. The path
// must hold no single quote.
inline std::optional<std::string> desktop_file_check(const std::string& path) {
  std::FILE* probe = popen("command -v desktop-file-validate >/dev/null 2>&1", "r");
  if (!probe || pclose(probe) != 0) return std::nullopt;
  std::FILE* run = popen(("desktop-file-validate '" + path + "' 2>&1").c_str(), "r");
  if (!run) return std::nullopt;
  std::string said;
  char buffer[512];
  for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), run)) > 0;) said.append(buffer, got);
  const int status = pclose(run);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += "exit " + std::to_string(WEXITSTATUS(status));
  return said;
}

}  // namespace zef_test
