// dpath, dlink, plink and links come from the downloaded list: whatever they hold, an item
// path stays below "HelpCentre/" of the data folder and an address stays on the site.
// Seeds reach: help_item_local_path help_item_address
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/help/com_help_file.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

constexpr std::string_view cnData = "/data/";
constexpr std::string_view cnSite = "https://site.example/help/";

void check_path(const std::string& path) {
  if (path.empty()) return;
  const std::string root = std::string(cnData) + std::string(cnHelpCentreFolder);
  if (path.compare(0, root.size(), root) != 0) fault();
  const std::string rest = path.substr(root.size());
  // Plain components only: nothing that climbs or restarts the path.
  if (rest.empty() || rest.front() == '/' || rest.find("//") != std::string::npos) fault();
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") fault();
    if (end == rest.size()) break;
    start = end + 1;
  }
}

void check_address(const std::string& address) {
  if (address.empty()) return;
  if (address.compare(0, cnSite.size(), cnSite) != 0) fault();
  const std::string rest = address.substr(cnSite.size());
  if (rest.empty() || rest.find_first_of("@?#\\: \r\n") != std::string::npos || rest.find("//") != std::string::npos ||
      rest.front() == '/' || rest.back() == '/')
    fault();
  // No segment climbs.
  const std::string padded = "/" + rest + "/";
  if (padded.find("/../") != std::string::npos || padded.find("/./") != std::string::npos) fault();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three texts split at the first two zero bytes.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t first = bytes.find('\0');
  const std::string_view dpath = bytes.substr(0, first);
  const std::string_view rest = first == std::string_view::npos ? std::string_view() : bytes.substr(first + 1);
  const size_t second = rest.find('\0');
  const std::string_view dlink = rest.substr(0, second);
  const std::string_view plink = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  check_path(help_item_local_path(cnData, dpath, dlink));
  check_path(help_preview_local_path(cnData, plink));
  check_address(help_item_address(cnSite, dpath));
  check_address(help_item_address(cnSite, dlink));
  const std::string web = help_web_address(dlink);
  if (!web.empty() && web.find_first_of(" \r\n\t") != std::string::npos) fault();
  return 0;
}
