// The setup window's pictures and their sources: each setup/sources/<name>.svg, its words
// turned into outlines (svg_lettering.h), becomes setup/<name><kind>: an SVG as it is, or a
// JPEG or PNG drawn at the size the source gives (icon_raster.h). The generator
// (make_embedded.cpp) writes them; a test of the setup folder draws them again and compares.
#pragma once

#include <string_view>

struct rSetupPicture {
  std::string_view name;
  std::string_view kind;  // ".svg", ".jpg" or ".png"
};

inline constexpr rSetupPicture cnSetupPictures[] = {
    {"qln-beta", ".svg"},       // the product logo
    {"zrback", ".svg"},         // the banner's faint background graphic
    {"zr-logo-co+slog", ".svg"},  // the makers' logo and slogan
    {"page-back-qln", ".jpg"},  // the banner's background
    {"tran_inst", ".png"},      // the progress card's picture
};

// The quality the JPEG pictures are written at.
inline constexpr int cnSetupJpegQuality = 90;
