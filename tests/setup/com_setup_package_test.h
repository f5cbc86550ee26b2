// The small package the setup's tests install: two file types, the uninstaller first, the
// application, the icon, the help list and a tool below the destination, two folder records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "setup/com_install_package.h"

namespace setup_test {

// The start of an ELF file, which the job writes executable.
inline const std::string kElf = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(200, 'e');

inline std::vector<rPackageItem> items_with(std::string_view program) {
  static const std::string kUninstaller = kElf + "uninstall";
  return {
      {.kind = INST_EXTENSION, .name = ".capture-config"},
      {.kind = INST_EXTENSION, .name = ".help"},
      {.kind = INST_FILE, .name = "uninstall", .data = kUninstaller},
      {.kind = INST_FILE, .name = "Quellon-Pictavon", .application = true, .data = program},
      {.kind = INST_FILE, .name = "Quellon-Pictavon.png", .data = "\x89PNG picture"},
      {.kind = INST_FILE, .name = "Quellon-Pictavon.help", .path = "iData\\", .data = "help list 2"},
      {.kind = INST_FILE, .name = "Callout.VectorCalloutTool", .path = "iData\\Tools\\", .data = "tool"},
      {.kind = INST_FOLDER, .path = "iData\\"},
      {.kind = INST_FOLDER, .path = "iDocs\\Captured\\"},
  };
}

inline std::string package_with(std::string_view program) {
  std::string package;
  EXPECT_TRUE(package_write(items_with(program), 6, package));
  return package;
}

}  // namespace setup_test
