// Fonts for tests beyond the pinned ones of tests/fixtures/fonts/fonts.conf.
#pragma once

#include <string>

struct _FcConfig;

namespace zef_test {

class TempDir;

// A copy of DejaVu Sans in dir, under the family name "DejaVu Xmap", whose Windows Unicode
// cmap records are renamed to another encoding: FreeType still finds its Unicode map
// through the Unicode platform's records, but the text layout has none (its font instance
// answers status 2). Answers the file's path; an ExtraFontFolder over dir makes it found.
std::string renamed_cmap_copy(const TempDir& dir);

// While it lives, fontconfig finds the fonts of a folder beside the pinned ones: a
// configuration of its own (fontconfig 2.14 leaks what it adds as application fonts),
// the previous one current again afterwards.
class ExtraFontFolder {
public:
  explicit ExtraFontFolder(const std::string& folder);
  ~ExtraFontFolder();
  ExtraFontFolder(const ExtraFontFolder&) = delete;
  ExtraFontFolder& operator=(const ExtraFontFolder&) = delete;

private:
  _FcConfig* mPrevious;
};

}  // namespace zef_test
