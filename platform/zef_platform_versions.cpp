/*
 * Asks each linked library for its version and formats the answers as lines for display, in a
 * fixed order.
 */
#include "platform/zef_platform_versions.h"

#include <QtGlobal>

#include <curl/curl.h>
#include <expat.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <nettle/version.h>
#include <unicode/uversion.h>
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

std::vector<std::string> library_versions() {
  std::vector<std::string> lines;
  lines.push_back(std::string("Qt ") + qVersion());
  lines.push_back(std::string("zlib ") + zlibVersion());
  const XML_Expat_Version expat = XML_ExpatVersionInfo();
  lines.push_back("expat " + std::to_string(expat.major) + "." + std::to_string(expat.minor) + "." +
                  std::to_string(expat.micro));
  // ICU fills four numbers first; a second call turns them into dotted text.
  UVersionInfo icu{};
  u_getVersion(icu);
  char icu_text[U_MAX_VERSION_STRING_LENGTH] = {};
  u_versionToString(icu, icu_text);
  lines.push_back(std::string("ICU ") + icu_text);
  lines.push_back(std::string("HarfBuzz ") + hb_version_string());
  FT_Library library = nullptr;
  // FreeType tells its version only through an open library object, made for this and closed
  // again. If it can't be opened, the list has no FreeType line.
  if (FT_Init_FreeType(&library) == 0) {
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    lines.push_back("FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch));
  }
  lines.push_back(std::string("libcurl ") + curl_version_info(CURLVERSION_NOW)->version);
  lines.push_back("Nettle " + std::to_string(nettle_version_major()) + "." + std::to_string(nettle_version_minor()));
  // These two tell no version at run time: the one built against.
  lines.push_back("Anti-Grain Geometry 2.6");
  // The number holds the major version in its tens and the letter in its last digit: 62 gives 6
  // and, as 'a' + 2 - 1, "b".
  lines.push_back("libjpeg " + std::to_string(JPEG_LIB_VERSION / 10) + std::string(1, char('a' + JPEG_LIB_VERSION % 10 - 1)));
  return lines;
}
