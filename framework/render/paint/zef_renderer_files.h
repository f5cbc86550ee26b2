// Pictures by name and SVG path data as a path: the free routines through which controls,
// dialogs and tool views load every icon, picture and outline.
//
//   auto bitmap = bitmap_load_file("..\\dlg_error.png");  // embedded, else from disk
//   auto outline = svg_path_parse("M10 10 h20 v20 z");      // null on any error
//
// A name is first looked up among the embedded files (resource_find), so built-in
// resources and files on disk load the same way; disk files are opened read-only. The
// codec is chosen by the name's extension alone (".jpg", ".jpeg", ".png", ".jng", in any
// case); the content is not sniffed, so a ".jpg" holding PNG data does not load. SVG files
// load with svg_load_file (zef_svg.h), by the same steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/raster/zef_bitmaps.h"

class cPath;

// The largest image file opened from disk. Names come from documents users share, so
// only regular files of at most this size are opened (a pipe would block, a device never
// end).
constexpr int64_t cnImageFileMaxBytes = int64_t(256) << 20;

// The opened image of that name, owned by the caller; null for an extension without a
// codec, a file that cannot be opened, is not a regular file or is larger than
// cnImageFileMaxBytes, or data the codec refuses. Nothing is raised or kept of the failure.
std::unique_ptr<cImage> image_load_file(std::string_view name);
// The bitmap of image_load_file's image, taken out of it; null when there is none.
std::unique_ptr<cBitmap, rBitmapRelease> bitmap_load_file(std::string_view name);

// The path of SVG path data ("d"): commands M L H V C S Q T A Z in either case, numbers as
// SVG writes them (".5", "1e5", "10-5" as 10 and -5), separated by white space (line
// breaks included) and commas. An empty text (or only separators) gives an empty path.
// Null on any error: a number before the first command, a character that is no command,
// number or separator, numbers that do not make whole steps of their command, a command
// other than Z without numbers, or a number out of range.
std::unique_ptr<cPath> svg_path_parse(std::string_view text);
