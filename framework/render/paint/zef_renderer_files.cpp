/*
 * Turns a file name into an opened image or its bare bitmap, and SVG path text into a path.
 * image_load_file picks the codec before it touches the file, and bitmap_load_file only takes the
 * bitmap out of its result. svg_path_parse runs a strict scan first and then lets the lenient
 * reader build the vertices. Standard exceptions raised while loading an image or parsing a path
 * end as null results.
 */
#include "framework/render/paint/zef_renderer_files.h"

#include <agg_path_storage.h>

#include <exception>

#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/vector/zef_svg_path.h"

namespace {

// The codec the extension names; null when none does.
std::unique_ptr<cImage> codec_for(std::string_view name) {
  if (file_name_extension_in(name, {".jpg", ".jpeg"})) return std::make_unique<cImageJPEG>(0, 85, nullptr);
  if (file_name_extension_in(name, {".png"})) return std::make_unique<cImagePNG>(nullptr);
  if (file_name_extension_in(name, {".jng"})) return std::make_unique<cImageJNG>(nullptr);
  return nullptr;
}

// Whether the text holds only command letters, numbers and separators, and no number
// before the first command. The reader itself skips anything else.
bool path_data_well_formed(std::string_view text) {
  // Stays false until a letter is met, so "10 M5 5" is refused at its first number while "M10 5"
  // passes.
  bool command_seen = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (svg_is_space(c) || c == ',') {
      ++pos;
      continue;
    }
    switch (c) {
      case 'A': case 'C': case 'H': case 'L': case 'M': case 'Q': case 'S': case 'T': case 'V': case 'Z':
      case 'a': case 'c': case 'h': case 'l': case 'm': case 'q': case 's': case 't': case 'v': case 'z':
        command_seen = true;
        ++pos;
        continue;
      default:
        break;
    }
    double value = 0;
    // The loop relies on svg_scan_number moving pos past the number it read; the other branches
    // step by one character.
    if (!command_seen || svg_scan_number(text, pos, value) != eSVGNumber::ok) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<cImage> image_load_file(std::string_view name) {
  try {
    std::unique_ptr<cImage> image = codec_for(name);
    if (!image) return nullptr;
    std::unique_ptr<cFlow> flow = flow_open_by_name(name);
    // The size is checked before the codec reads anything. The flow closes when this function
    // returns, so the image handed out has to live without it.
    if (!flow || flow->Size() > cnImageFileMaxBytes || !image->Open(flow.get())) return nullptr;
    return image;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<cBitmap, rBitmapRelease> bitmap_load_file(std::string_view name) {
  std::unique_ptr<cImage> image = image_load_file(name);
  if (!image || !image->IsOpened()) return nullptr;
  // The image is destroyed on return, so the bitmap must be detached from it first; the caller
  // then releases it through rBitmapRelease.
  return std::unique_ptr<cBitmap, rBitmapRelease>(image->DetachBitmap());
}

std::unique_ptr<cPath> svg_path_parse(std::string_view text) {
  try {
    if (!path_data_well_formed(text)) return nullptr;
    auto path = std::make_unique<cPath>();
    cSVGPathReader reader(path->Vertices());
    reader.ParsePathData(text);
    // The reader wrote straight into the vertex storage, so the path has to be told that its
    // content changed.
    path->Changed();
    return path;
  } catch (const std::exception&) {
    return nullptr;
  }
}
