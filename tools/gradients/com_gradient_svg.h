// The colour stops of an SVG file taken into a gradient: the stops of the first
// linearGradient of the file (else of the first radialGradient) whose style is exactly
// "stop-color:#RRGGBB". The first becomes c1, the last c2, those between the inner stops
// with their offsets.
//
//   if (!gradient_svg_import(file, working)) ...;   // not XML, or no gradient: unchanged
//
// The file comes from anywhere: it is read whole only up to cnGradientSvgMaxBytes, parsed
// by expat without DTD or external entities and with bounded entity expansion, and nothing
// is kept per element but the open gradient and its stops.
#pragma once

#include <cstdint>
#include <string_view>

struct rGradient;

// The largest SVG file the import reads.
inline constexpr int64_t cnGradientSvgMaxBytes = int64_t(8) << 20;

// False, changing nothing, for none, a file that cannot be read, is larger than the bound,
// is not well-formed XML, or holds neither gradient. True otherwise; the gradient changes
// only when at least one stop passed (its renderer gradient dropped, its stops replaced).
bool gradient_svg_import(std::string_view file_name, rGradient* g);
bool gradient_svg_import_bytes(std::string_view bytes, rGradient* g);

// A stop's "offset": a plain decimal number with "." or "," as separator; 0 for anything
// else (a percentage, an exponent, blanks, none).
double gradient_svg_stop_offset(const char* text);
// A stop's "style": true with the opaque colour when it is "stop-color" (any case, blanks
// before the ":" allowed), ":", "#" and six hexadecimal digits, and nothing more.
bool gradient_svg_stop_color(const char* text, uint32_t& color);
