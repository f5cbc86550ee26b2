// The libraries this build runs with, and their versions as the libraries themselves tell
// them at run time (the About windows list them).
//
//   for (const std::string& line : library_versions()) ...   // "zlib 1.2.13", "Qt 6.4.2" ...
#pragma once

#include <string>
#include <vector>

// One line each, "name version": Qt, zlib, expat, ICU, HarfBuzz, FreeType, libcurl, Nettle,
// then Anti-Grain Geometry and libjpeg, which tell no version at run time (the one built
// against).
std::vector<std::string> library_versions();
