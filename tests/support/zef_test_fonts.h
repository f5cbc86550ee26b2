// Fonts for tests beyond the pinned ones of tests/fixtures/fonts/fonts.conf.
#pragma once

#include <string>

struct _FcConfig;

namespace zef_test {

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
