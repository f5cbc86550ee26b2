/*
 * Makes a font that the pinned configuration does not know and lets fontconfig find it.
 * renamed_cmap_copy patches the bytes of an installed DejaVu Sans and saves them in a temporary
 * folder; ExtraFontFolder then swaps in a configuration that covers such a folder. Failures in
 * either are reported as test expectations, not as exceptions.
 */
#include "zef_test_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "zef_test.h"
#include "zef_test_file.h"

namespace zef_test {

// Takes a reference on the current configuration, so it survives being replaced; the destructor
// gives that reference back.
ExtraFontFolder::ExtraFontFolder(const std::string& folder) : mPrevious(FcConfigReference(nullptr)) {
  FcConfig* config = FcConfigCreate();
  const std::string xml =
      "<fontconfig><include>" + fixture("fonts/fonts.conf") + "</include><dir>" + folder + "</dir></fontconfig>";
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue));
  EXPECT_TRUE(FcConfigBuildFonts(config));
  EXPECT_TRUE(FcConfigSetCurrent(config));
  FcConfigDestroy(config);  // the current configuration holds it
}

ExtraFontFolder::~ExtraFontFolder() {
  FcConfigSetCurrent(mPrevious);
  FcConfigDestroy(mPrevious);
}

std::string renamed_cmap_copy(const TempDir& dir) {
  std::string bytes = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_FALSE(bytes.empty());
  // Font files are big-endian; the uint8_t casts keep bytes above 0x7F from being sign-extended.
  const auto get16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]); };
  const auto get32 = [&](size_t at) { return get16(at) << 16 | get16(at + 2); };
  size_t cmap = 0;
  for (uint32_t i = 0, tables = get16(4); i < tables; ++i) {
    // Table entries of 16 bytes follow a 12-byte header, with the table's offset 8 bytes into the
    // entry.
    if (bytes.compare(12 + 16 * i, 4, "cmap") == 0) cmap = get32(12 + 16 * i + 8);
  }
  EXPECT_NE(cmap, 0u);
  int renamed = 0;
  for (uint32_t i = 0, records = get16(cmap + 2); i < records; ++i) {
    // Encoding records of 8 bytes follow the 4-byte cmap header: platform, encoding, then an
    // offset.
    const size_t record = cmap + 4 + 8 * i;
    if (get16(record) == 3) {
      bytes[record + 2] = char(0x7F);  // encoding 1 or 10 becomes 0x7F01 or 0x7F0A
      ++renamed;
    }
  }
  EXPECT_EQ(renamed, 2);
  // The family name, in the Macintosh and the UTF-16 name records alike.
  const auto replace_all = [&](const std::string& from, const std::string& to) {
    // Both names have 11 characters, so no table offset in the file shifts.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) bytes.replace(at, from.size(), to);
  };
  const auto utf16 = [](const std::string& text) {
    std::string out;
    for (char c : text) out += std::string(1, '\0') + c;
    return out;
  };
  replace_all("DejaVu Sans", "DejaVu Xmap");
  replace_all(utf16("DejaVu Sans"), utf16("DejaVu Xmap"));
  const std::string path = dir / "DejaVuXmap.ttf";
  write_file(path, bytes);
  return path;
}

}  // namespace zef_test
