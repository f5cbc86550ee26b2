// The data of the thumbnail browser: its views (a folder mask each, with the item kind and
// container signature of what it finds) and its items (one per matching file, with the
// thumbnail and the rendered cells once drawn).
//
//   cThumbViews views;
//   views.Add("/lib/*.tool", "tool signature", THUMB_KIND_FILE);
//   cThumbList items;
//   for (const auto& view : views) thumb_list_files(*view, items);
//   items.Sort(TEXT_IGNORE_CASE);
//
// Plain data: whoever shares the lists between threads guards them (the browser's lock).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/raster/zef_bitmaps.h"

class cRendererSurface;

using tThumbBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// Item kinds: a library or document file with a thumbnail, and a gradient document. Other
// kinds show no picture.
enum eThumbKind : uint8_t {
  THUMB_KIND_FILE = 1,
  THUMB_KIND_PAINTED = 5,
};

// Draws the picture of a file of kind 5 on a transparent size x size bitmap the context is
// attached to; false when the file gives no picture. The gradient library passes its
// document reader and fill.
using tThumbPainter = std::function<bool(const std::string& file_name, cRendererSurface& rs, int32_t size)>;

struct rThumbView {
  uint8_t kind = 0;
  std::string mask;       // folder, name pattern and extension pattern: "/lib/*.tool"
  std::string signature;  // the container signature of the view's files
  tThumbPainter painter;  // kind 5 only; none shows the checkerboard
};

class cThumbViews {
public:
  rThumbView* Add(std::string_view mask, std::string_view signature, uint8_t kind, tThumbPainter painter = nullptr);
  void Clear() { mViews.clear(); }
  // The view whose mask equals the text, both trimmed, without regard to case; null when none.
  const rThumbView* FindByMask(std::string_view mask) const;
  int32_t Count() const { return int32_t(mViews.size()); }
  auto begin() const { return mViews.begin(); }
  auto end() const { return mViews.end(); }

private:
  std::vector<std::unique_ptr<rThumbView>> mViews;
};

// The looks of a cell, the index of its cached image.
enum eThumbLook : uint8_t {
  THUMB_LOOK_CURRENT_SELECTED = 0,
  THUMB_LOOK_CURRENT = 1,
  THUMB_LOOK_SELECTED = 2,
  THUMB_LOOK_PLAIN = 3,
};

struct rThumbItem {
  uint8_t kind = 0;
  const rThumbView* view = nullptr;
  std::string file_name;  // full path
  std::string caption;    // the file name without folder and extension
  int32_t index = 0;      // position in the list, from 1
  tThumbBitmap thumbnail;  // loaded on first display, premultiplied
  bool drawn = false;      // drawn since the current item last changed
  bool selected = false;
  tThumbBitmap cells[4];   // by eThumbLook
};

class cThumbList {
public:
  int32_t Count() const { return int32_t(mItems.size()); }
  // From 1; null outside 1..Count.
  rThumbItem* Item(int32_t index) const;
  rThumbItem* Append(const rThumbView* view, std::string_view file_name);
  // By file name, trimmed, without regard to case; null when none.
  rThumbItem* FindByFileName(std::string_view file_name) const;
  // By caption: without regard to case with TEXT_IGNORE_CASE, else byte-wise; stable.
  void Sort(uint32_t flags);
  // Frees every item with its thumbnail and cells.
  void Clear() { mItems.clear(); }

private:
  std::vector<std::unique_ptr<rThumbItem>> mItems;
};

// Appends an item for every file (not folder) that matches the view's mask, in any case;
// answers how many. A mask whose folder cannot be read adds none.
int32_t thumb_list_files(const rThumbView& view, cThumbList& list);
