#include "zef_test_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "zef_test.h"

namespace zef_test {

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

}  // namespace zef_test
