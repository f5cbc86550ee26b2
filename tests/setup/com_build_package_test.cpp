// The package this build made (build/setup/install_data.idf), read as the setup program
// will read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "setup/com_install_package.h"
#include "setup/com_package_contents.h"
#include "support/zef_test_file.h"

namespace {

// Joins two 32-bit halves, low half first: bytes 01 00 00 00 02 00 00 00 give 0x200000001. Nothing
// here checks the range, so the caller must know that at + 8 lies within bytes.
uint64_t le64(const std::string& bytes, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return uint64_t(get_le32(b)) | uint64_t(get_le32(b + 4)) << 32;
}

// The names of a 64-bit little-endian ELF file's sections; empty for any other file.
std::vector<std::string> elf_sections(const std::string& file) {
  std::vector<std::string> names;
  // The 64-byte minimum covers the whole ELF header, so the fixed offsets read below stay inside
  // the file. The literal is split because "\x7FELF" would take the E as another hex digit.
  if (file.size() < 64 || file.compare(0, 4, "\x7F" "ELF") != 0 || file[4] != 2 || file[5] != 1) return names;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const uint64_t table = le64(file, 0x28);
  const uint32_t entry_size = get_le16(bytes + 0x3A), count = get_le16(bytes + 0x3C), strings = get_le16(bytes + 0x3E);
  // Subtracting only after table is known to fit keeps the unsigned arithmetic from wrapping.
  // strings >= count also turns away a count of 0, and entries of 64 bytes or more hold every
  // field read below. A damaged ELF file yields a placeholder, not an empty list, so it still
  // counts as a program in the test.
  if (entry_size < 64 || strings >= count || table > file.size() || uint64_t(count) * entry_size > file.size() - table)
    return {"<no section table>"};
  const size_t string_header = size_t(table + uint64_t(strings) * entry_size);
  const uint64_t string_offset = le64(file, string_header + 0x18), string_size = le64(file, string_header + 0x20);
  if (string_offset > file.size() || string_size > file.size() - string_offset) return {"<no section names>"};
  const std::string names_block = file.substr(size_t(string_offset), size_t(string_size));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t name = get_le32(bytes + table + uint64_t(i) * entry_size);
    // A name runs from its offset to the next zero byte, so names may share a tail: offset 5 into
    // ".rela.text" reads ".text".
    names.push_back(name < names_block.size() ? std::string(names_block.c_str() + name) : "<bad name>");
  }
  return names;
}

// Keeps what a listing needs, not every file's bytes.
class cListing : public cPackageSink {
public:
  struct rFile {
    std::string name;
    bool application;
    int64_t size;
    std::vector<std::string> sections;
  };
  std::vector<std::string> extensions;
  std::vector<std::string> folders;
  std::vector<rFile> files;

  bool Extension(const rInstEntry& entry) override {
    extensions.push_back(entry.name);
    return true;
  }
  bool Folder(const rInstEntry& entry) override {
    folders.push_back(entry.path);
    return true;
  }
  // The bytes are examined during the call and only their size and section names are kept;
  // sections stays empty for a file that isn't ELF.
  bool File(const rInstEntry& entry, std::string_view bytes) override {
    files.push_back(
        {entry.path + entry.name, entry.application != 0, int64_t(bytes.size()), elf_sections(std::string(bytes))});
    return true;
  }
};

TEST(BuildPackage, HoldsTheProgramsTypesAndFoldersWithoutDebugSections) {
  const std::string package = zef_test::read_file(ZEF_INSTALL_PACKAGE);
  ASSERT_FALSE(package.empty()) << ZEF_INSTALL_PACKAGE;
  cListing listing;
  // Both steps are asserted, since the comparisons below mean nothing on a listing cut short by a
  // fault.
  ASSERT_EQ(package_check(&listing, package).fault, PACKAGE_OK);
  ASSERT_EQ(package_extract(listing, package).fault, PACKAGE_OK);

  // Comparing vectors checks order and duplicates as well as content.
  std::vector<std::string> types(std::begin(cnPackageTypes), std::end(cnPackageTypes));
  EXPECT_EQ(listing.extensions, types);
  std::vector<std::string> folders;
  for (std::string_view folder : cnPackageFolders) {
    std::string path(folder);
    std::replace(path.begin(), path.end(), '\\', '/');
    folders.push_back(path);
  }
  EXPECT_EQ(listing.folders, folders);

  std::vector<std::string> flagged, programs;
  bool hook_library = false, icon = false;
  for (const cListing::rFile& file : listing.files) {
    if (file.application) flagged.push_back(file.name);
    if (file.name == ZEF_HOOK_LIBRARY_NAME) hook_library = true;
    if (file.name == "Quellon-Pictavon.png") icon = true;
    if (file.sections.empty()) continue;
    programs.push_back(file.name);
    // rfind from position 0 matches only a prefix: ".debug_info" gives 0 and fails, while
    // ".gnu_debuglink" gives npos and passes.
    for (const std::string& section : file.sections)
      EXPECT_NE(section.rfind(".debug", 0), 0u) << file.name << " keeps " << section;
  }
  // Exactly one file may carry the application flag; a second one fails here too.
  EXPECT_EQ(flagged, std::vector<std::string>{ZEF_APPLICATION_NAME});
  // Once the build makes the uninstaller, it is the first file: whatever an installation
  // wrote, it can also remove.
  const bool uninstaller = std::any_of(listing.files.begin(), listing.files.end(),
                                       [](const cListing::rFile& file) { return file.name == "uninstall"; });
  if (uninstaller) EXPECT_EQ(listing.files.front().name, "uninstall");
  EXPECT_TRUE(hook_library);
  EXPECT_TRUE(icon);
  EXPECT_GE(programs.size(), 2u);

  std::string application;
  const int64_t size = package_installed_size(&application, package);
  EXPECT_EQ(application, ZEF_APPLICATION_NAME);
  // The size the package reports must equal the total of the bytes extraction handed over.
  int64_t sum = 0;
  for (const cListing::rFile& file : listing.files) sum += file.size;
  EXPECT_EQ(size, sum);
}

}  // namespace
