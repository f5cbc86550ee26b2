// The build's packer: a host program that writes the installation package and the setup
// program that carries it.
//
//   idf_pack MANIFEST OUT                  writes the package OUT from the manifest
//   idf_pack --attach STUB PACKAGE OUT     writes OUT: the stub, the package, the trailer
//
// The manifest (written by setup/pack/CMakeLists.txt) has one line per entry, its fields
// separated by tabs; empty lines and lines starting with "#" are passed over:
//
//   level <TAB> 0..9                                   zlib level of every stream
//   file <TAB> SOURCE <TAB> PACKAGE-NAME [<TAB> application]
//
// A package name is the file's path below the destination and its name, written with "\"
// ("iData\Tools\Callout.VectorCalloutTool"). The package holds the extension records of
// cnPackageTypes, the files in manifest order, the folder records of cnPackageFolders and
// the end record. Exit status 0 when OUT was written, 1 on failure, 2 for a usage error.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "framework/system/zef_platform_file.h"
#include "framework/zef_base_startup.h"
#include "setup/com_install_package.h"
#include "setup/com_package_contents.h"

namespace {

// The largest file the packer reads: package offsets are 32-bit.
constexpr int64_t cnLargestFile = int64_t(1) << 32;

struct rManifest {
  int level = 6;
  struct rFile {
    std::string source;
    std::string name;  // path and name with "\"
    bool application = false;
  };
  std::vector<rFile> files;
};

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool read_manifest(const char* file, rManifest& manifest) {
  std::string text;
  if (!file_read_whole(file, text, cnLargestFile)) {
    std::fprintf(stderr, "idf_pack: cannot read the manifest %s\n", file);
    return false;
  }
  int32_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields[0] == "level" && fields.size() == 2 && fields[1].size() == 1 && fields[1][0] >= '0' &&
        fields[1][0] <= '9') {
      manifest.level = fields[1][0] - '0';
    } else if (fields[0] == "file" && (fields.size() == 3 || (fields.size() == 4 && fields[3] == "application")) &&
               !fields[1].empty() && !fields[2].empty()) {
      manifest.files.push_back({std::string(fields[1]), std::string(fields[2]), fields.size() == 4});
    } else {
      std::fprintf(stderr, "idf_pack: %s:%d: not a manifest line\n", file, number);
      return false;
    }
  }
  return true;
}

int pack(const char* manifest_file, const char* out) {
  rManifest manifest;
  if (!read_manifest(manifest_file, manifest)) return 1;
  std::vector<std::string> contents(manifest.files.size());
  std::vector<rPackageItem> items;
  for (std::string_view type : cnPackageTypes) items.push_back({.kind = INST_EXTENSION, .name = std::string(type)});
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    const rManifest::rFile& file = manifest.files[i];
    if (!file_read_whole(file.source, contents[i], cnLargestFile)) {
      std::fprintf(stderr, "idf_pack: cannot read %s\n", file.source.c_str());
      return 1;
    }
    const size_t slash = file.name.find_last_of('\\');
    const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    items.push_back({.kind = INST_FILE,
                     .name = file.name.substr(name_at),
                     .path = file.name.substr(0, name_at),
                     .application = file.application,
                     .data = contents[i]});
  }
  for (std::string_view folder : cnPackageFolders) items.push_back({.kind = INST_FOLDER, .path = std::string(folder)});

  // Every record must read back as the setup program will read it, names included.
  for (const rPackageItem& item : items) {
    rInstEntry entry{.kind = item.kind, .name = item.name, .path = item.path};
    if (!package_header_safe(entry)) {
      std::fprintf(stderr, "idf_pack: \"%s%s\" is no name a package may hold\n", item.path.c_str(), item.name.c_str());
      return 1;
    }
  }
  std::string package;
  if (!package_write(items, manifest.level, package) || !file_write_whole(out, package)) {
    std::fprintf(stderr, "idf_pack: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  framework_startup();
  int status = 2;
  if (argc == 3 && std::string_view(argv[1]) != "--attach") {
    status = pack(argv[1], argv[2]);
  } else if (argc == 5 && std::string_view(argv[1]) == "--attach") {
    status = package_attach(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (status != 0) std::fprintf(stderr, "idf_pack: cannot attach %s to %s as %s\n", argv[3], argv[2], argv[4]);
  } else {
    std::fprintf(stderr, "usage: idf_pack MANIFEST OUT\n       idf_pack --attach STUB PACKAGE OUT\n");
  }
  framework_shutdown();
  return status;
}
