// What the help-centre window hands its caller comes from a downloaded list: a kind, a target
// and an alternative address. Against a folder holding links out of it, a FIFO, folders and
// files of the wrong content, help_open_check never answers a path outside "HelpCentre/",
// an address that is not http or https, or anything for EXE.
// Seeds reach: help_file_kind_matches file_inside_folder
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_temporary.h"
#include "online/help/com_help_open.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

namespace fs = std::filesystem;

// The fixture folder, made once per run: <tmp>/Data/HelpCentre/ with good files, traps and
// a file outside.
const std::string& data_folder_fixture() {
  static const std::string data = [] {
    const std::string root = zef_fuzz::temporary_folder("help_open_fuzz_") + "Data/";
    const std::string centre = root + "HelpCentre/";
    fs::create_directories(centre + "sub");
    fs::create_directories(centre + "folder.pdf");
    auto write = [](const std::string& name, const std::string& bytes) {
      std::ofstream(name, std::ios::binary) << bytes;
    };
    write(centre + "a.pdf", "%PDF-1.4");
    write(centre + "sub/b.png", std::string("\x89PNG\r\n\x1A\n", 8));
    write(centre + "c.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
    write(centre + "d.zip", std::string("PK\x03\x04", 4));
    write(centre + "png.pdf", std::string("\x89PNG\r\n\x1A\n", 8));
    write(root + "outside.pdf", "%PDF-1.4");
    fs::create_symlink("/etc/passwd", centre + "passwd.pdf");
    fs::create_symlink(root, centre + "up");
    fs::create_symlink(root + "outside.pdf", centre + "out.pdf");
    mkfifo((centre + "fifo.pdf").c_str(), 0600);
    return root;
  }();
  return data;
}

bool web(std::string_view address) {
  const std::string lower = [&] {
    std::string text(address.substr(0, 8));
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }();
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

void check_file(const std::string& target, const std::string& data) {
  const std::string centre = data + "HelpCentre/";
  // The real path of the fixture's help folder, as the check resolves it.
  static const std::string real_centre = fs::canonical(centre).string() + "/";
  if (target.compare(0, real_centre.size(), real_centre) != 0) fault();
  struct stat info{};
  if (lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) fault();
  if (fs::canonical(target).string() != target) fault();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& folder = data_folder_fixture();
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // kind byte, then target and alternative split at the first newline; a target starting
  // with "~" stands for the data folder, so the fuzzer reaches the fixture's files.
  const size_t cut = bytes.find('\n');
  std::string target(bytes.substr(0, cut));
  const std::string alternative(cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1));
  if (!target.empty() && target.front() == '~') target = folder + target.substr(1);
  rOpenParams params{.action = uint8_t(data[0] % 13), .target = target, .alternative = alternative, .comment = "c"};
  const rHelpOpen open = help_open_check(params, folder);
  switch (open.way) {
    case HELP_OPEN_NOTHING:
      if (!open.target.empty()) fault();
      break;
    case HELP_OPEN_WEB:
      if (!web(open.target) || open.target.find_first_of(" \r\n\t") != std::string::npos) fault();
      if (params.action != HELP_HTTP && params.action != HELP_WEBVIDEO) fault();
      break;
    case HELP_OPEN_FILE:
    case HELP_OPEN_SAMPLE: check_file(open.target, folder); break;
    case HELP_OPEN_HELP_FILE:
      if (!open.target.empty() && !web(open.target)) fault();
      if (!open.file.empty()) check_file(open.file, folder);
      break;
    case HELP_OPEN_MESSAGE:
      if (!open.target.empty()) fault();
      break;
    default: fault();
  }
  if ((params.action == HELP_EXE || params.action == HELP_ZIP) && open.way != HELP_OPEN_MESSAGE) fault();
  return 0;
}
