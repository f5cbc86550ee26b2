// The pictures the scene settings ask for: the background image of the scene size (the
// source tiled, stretched, filled or centred over the background colour) and the scaled
// watermark image, each with its framed copy and, above 1000 pixels, its reduced one, kept
// in the settings record (bg_image2/bg_image3, wm_image2/wm_image3) until their key changes.
//
//   rPrepareCalls calls{.wait = [&](std::string_view text) { return show_wait(text); }};
//   if (prepare_background_image(calls) == ePrepared::made) ...   // a new picture is held
//
// The source is the document's embedded picture, else the file the settings name: a
// relative name lies in the data folder, and only a regular file is opened (a FIFO, device
// or folder is no source), within the codecs' size bounds. A source that cannot be had
// leaves no picture and no key, so the next preparation tries again; an unchanged key
// makes nothing.
//
// UI thread. Each preparation holds gCaptureLock for its whole run (the render thread
// waits), the wait window included; the lock is left on every path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "composer/model/com_capture.h"

struct rComposition;

// What a preparation shows while it loads and draws. wait: shows the wait window with the
// text; the window goes when the answer is freed. Empty: no window.
struct rPrepareCalls {
  std::function<std::shared_ptr<void>(std::string_view text)> wait{};
  // Where relative names resolve; empty: the program's data folder.
  std::string data_folder{};
};

enum class ePrepared : uint8_t {
  unused,     // an empty composition, or no image in use
  unchanged,  // the held pictures match the settings: nothing made
  no_source,  // neither an embedded picture nor a regular file of that name
  failed,     // the source could not be read or drawn: no picture, no key
  made,       // new pictures and key held
};

// The longest side of a tile or watermark the preparations draw: the scene bitmaps' pixel
// limit is this side squared.
inline constexpr int32_t cnPreparedMaxSide = 16384;

// The file a background or watermark name stands for: an absolute name as it stands, a
// relative one in folder (which ends with "/"); empty for an empty name.
std::string scene_image_path(std::string_view name, std::string_view folder);
// A regular file (links followed) of that path: what a preparation may open.
bool scene_image_file_usable(const std::string& path);

// The background picture of scene_dx x scene_dy for the settings c from the source: the
// background colour first when the image covers the whole scene (bc_useclr with
// bc_ibonly), then the source placed by bc_imgapp at its tile size and offsets, bilinear,
// with the master alpha bc_imgtrn when bc_itruse. Pre-multiplied 32-bit BGRA, stamped;
// null when the tile leaves no pixel or the scene passes the bitmap limit.
tCapBitmap background_image(const cBitmap& source, const rComposition& c, int32_t scene_dx, int32_t scene_dy);

// PrepareBackgroundImage: with at least one entry and bc_useimg on, and the key (the
// settings and the scene size) changed, the held background pictures are released and new
// ones made from the embedded picture or the file bc_imgfnm.
ePrepared prepare_background_image(const rPrepareCalls& calls);
// PrepareWatermarkImage: with at least one entry and wm_imguse on, and the key (file,
// embedding, scale) changed, the held watermark pictures are released (an embedded
// wm_image stays) and the framed copy made at the drawn size from it or from wm_imgfnm.
ePrepared prepare_watermark_image(const rPrepareCalls& calls);

// Before an output rendering: the background and its image are in use and the held
// background picture was made for another scene size.
bool background_needs_preparing();
