// The uninstaller's plan reads a record, ".path" records and desktop and uninstall entries
// that anyone able to write them may have planted or damaged. Over any record text, any
// ".path" lines and any entry values, against a fixed listing of the disk, the plan must
// neither crash nor hang, and every deletion it plans must lie in the installation folder,
// the folder of the ".path" records, the one data folder a record may name, or the entry
// folders; a folder the record says the setup made goes only when it is one of the
// standard folders or above one, never the root or the home; nothing found elsewhere (the
// user's other folders, which the listing holds too) may be touched.
//
// The input: the record's text, then a NUL, then the ".path" lines (one record each), then
// a NUL, then the entries' values ("Exec=...", "Path=...", "UninstallString=...", one a line).
// Seeds reach: relative_name_usable autostart_exec_program
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_cipher.h"
#include "setup/com_uninstall.h"

namespace {

constexpr std::string_view cnOwn = "/h/opt/P/uninstall";
const std::vector<std::string_view> cnAllowed = {"/h/opt/P/", "/h/state/Q/", "/h/share/P/", "/h/apps/",
                                                  "/h/Desktop/", "/h/config/Q/"};
// The standard folders a recorded made folder must be or lie above.
const std::vector<std::string_view> cnStandard = {"/h/opt/P/", "/h/apps/", "/h/Desktop/", "/h/config/Q/uninstall/",
                                                   "/h/config/autostart/", "/h/state/Q/P/", "/h/share/",
                                                   "/h/apps/Pictavon-Free/"};

// The listing: the installation, the data folder, and what must stay.
const std::vector<iUninstallDisk::rEntry> cnListing = {
    {"/h/opt/P/Quellon-Pictavon", false},   {"/h/opt/P/iData/", true},
    {"/h/opt/P/iData/uninstall.config", false}, {"/h/opt/P/iData/Tools/", true},
    {"/h/opt/P/iData/Tools/a.VectorLineTool", false}, {"/h/opt/P/x", false},
    {"/h/share/P/a.config", false},         {"/h/share/P/Tools/", true},
    {"/h/share/P/Tools/b.VectorLineTool", false},
    {"/h/share/other/c.config", false},     {"/h/.bashrc", false},
    {"/h/Documents/P/shot.Screenshot", false}, {"/h/apps/P/P.desktop", false},
    {"/h/opt/P.config", false},
    // Links in the place of folders: the walk lists them as entries of their own.
    {"/h/opt/P/iData/linked", false},       {"/h/share/P/linked", false},
};

class cFuzzDisk : public iUninstallDisk {
public:
  std::vector<rEntry> Walk(const std::string& folder) override {
    std::vector<rEntry> out;
    for (const rEntry& entry : cnListing)
      if (entry.name.starts_with(folder) && entry.name != folder) out.push_back(entry);
    return out;
  }
  std::vector<rPathRecord> PathRecords(const std::string& folder) override {
    std::vector<rPathRecord> out;
    for (size_t i = 0; i < lines.size(); ++i) out.push_back({folder + std::to_string(i) + ".path", lines[i]});
    return out;
  }
  bool OwnFolder(const std::string&) override { return true; }
  bool Record(const std::string&, std::string& bytes, bool& trusted) override {
    bytes = record;
    trusted = true;
    return encrypt_block(bytes.data(), int64_t(bytes.size()), cnRecordPassPhrase);
  }
  rEntryFolders Entries(bool) override {
    return {.applications = "/h/apps/",
            .desktop = "/h/Desktop/",
            .entry_store = "/h/config/Q/",
            .autostart = "/h/config/autostart/",
            .home = "/h/"};
  }
  bool Exists(const std::string& path) override { return !path.empty(); }
  bool EntryValue(const std::string&, std::string_view, std::string_view key, std::string& value) override {
    for (const std::string& line : values)
      if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
        value = line.substr(key.size() + 1);
        return true;
      }
    return false;
  }
  bool SameFolder(const std::string& a, const std::string& b) override {
    return !a.empty() && a.front() == '/' && path_add_slash(a) == path_add_slash(b);
  }
  std::string record;
  std::vector<std::string> lines;
  std::vector<std::string> values;
};

// A made folder the plan may remove: a standard folder or one above it, never "/" or "/h/".
bool standard(std::string_view folder) {
  if (folder == "/" || folder == "/h/" || !folder.ends_with('/')) return false;
  for (std::string_view place : cnStandard)
    if (place.starts_with(folder)) return true;
  return false;
}

bool allowed(std::string_view path) {
  if (path.find("/../") != std::string_view::npos || path.find("/./") != std::string_view::npos ||
      path.ends_with("/..") || path.ends_with("/."))
    return false;
  for (std::string_view root : cnAllowed)
    if (path.starts_with(root)) return true;
  return false;
}

}  // namespace

// The record is read through the encoding registry, which start-up fills.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  cFuzzDisk disk;
  const size_t cut = input.find('\0');
  disk.record = std::string(input.substr(0, cut));
  if (cut != std::string_view::npos) {
    std::string_view rest = input.substr(cut + 1);
    const size_t second = rest.find('\0');
    std::string_view values = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    rest = rest.substr(0, second);
    for (auto [from, into] : {std::pair{&rest, &disk.lines}, std::pair{&values, &disk.values}})
      while (!from->empty() && into->size() < 8) {
        const size_t end = from->find('\n');
        into->emplace_back(from->substr(0, end));
        *from = end == std::string_view::npos ? std::string_view() : from->substr(end + 1);
      }
  }
  rUninstallPlan plan;
  uninstall_plan(plan, uninstall_places_of(cnOwn, false, "P/", "/h/state/Q/", "/h/share/"), disk,
                 {.administrator = false});
  if (!plan.stop.empty() && !plan.steps.empty()) __builtin_trap();
  for (const std::string& folder : plan.above)
    if (!standard(folder) || !std::string_view("/h/opt/P/").starts_with(folder)) __builtin_trap();
  for (const std::string& folder : plan.made)
    if (!standard(folder) || std::string_view("/h/opt/P/").starts_with(folder)) __builtin_trap();
  for (const rUninstallStep& step : plan.steps) {
    if (!allowed(step.path) || step.path == cnOwn) __builtin_trap();
    // Found items are what the listing holds, and only those below the allowed folders.
    if (step.found > 0 && step.found > plan.found.Count()) __builtin_trap();
  }
  return 0;
}
