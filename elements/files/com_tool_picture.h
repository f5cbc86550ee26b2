// A tool root drawn into a bitmap of its own: the thumbnail the save job stores and the
// designer's "Save As Image ..." are both this picture.
//
//   rToolPicture picture{.width = 390, .height = 300, .kind = TOOL_TEXT};
//   picture.crop = {true, 10, 10, 100, 80};          // document units
//   eToolPicture outcome;
//   tToolBitmap bitmap = tool_picture(root, picture, &outcome);
//
// The document (0, 0, root width, root height) fills the bitmap keeping its proportions,
// centred. Every pixel starts as the background, the underlay draws next (world matrix set),
// then the root is prepared with a default TrueType font and draws the tool of the kind with
// its shadows; the pixels are turned into straight alpha. The root's surface and font are
// given back as they were, so the root never points at this picture's surface once it is done.
//
// With take_lock the root's own lock is held while it is prepared and drawn, and released
// before the straight alpha and the crop, which touch only the picture's bitmap; without it
// the caller holds the lock (or owns the root) for the whole call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/raster/zef_bitmaps.h"

class cRendererSurface;
class rSkinSingleRoot;

using tToolBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// A box of the document, in whole document units.
struct rToolPictureCrop {
  bool on = false;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

struct rToolPicture {
  int32_t width = 0, height = 0;  // the bitmap, pixels
  uint32_t background = 0;        // ARGB every pixel starts as; 0: transparent
  uint8_t kind = 0;               // TOOL_TEXT, TOOL_MAGNIFIER, TOOL_TYPE; another kind draws nothing
  bool draw_all = false;          // entries and lists that are not shown too
  bool take_lock = false;         // the root's lock around its drawing alone
  rToolPictureCrop crop{};        // cut the picture to this box once drawn
  std::function<void(cRendererSurface&)> underlay{};
};

enum class eToolPicture : uint8_t {
  DRAWN = 0,
  NO_BITMAP = 1,  // a size under one pixel, or no memory for the bitmap or its surface
  BAD_CROP = 2,   // the box maps onto no pixel, or its copy could not be had
};

// A box's or a pixel's coordinate cut towards zero; false for values no int32 holds.
bool cut_to_int32(double value, int32_t& out);

// The picture; null with the outcome when it cannot be had.
tToolBitmap tool_picture(rSkinSingleRoot& root, const rToolPicture& picture, eToolPicture* outcome = nullptr);
