// "Save As Image ..." of the canvas's tools menu: the open design, or only its thumbnail box
// when the element tree's focused node is that box, drawn at the size it has on the canvas
// at its zoom and written as PNG or JNG on a transparent background, or JPEG or BMP on
// white; afterwards "Show Image ?" offers it to the desktop's image viewer.
//
//   rRectD layout;                                   // the design's rectangle on the canvas
//   tToolBitmap image = designer_render_image(*root, root->list_id, layout,
//                                             designer_image_crop(*root, focused), 1);
//
// The write goes to a temporary file that replaces the chosen one only once whole, so a
// failed save keeps the image that was there.
//
// UI thread only; the root's own lock is held while the design is drawn and released before
// the crop, the encoding and the write, which touch only the image's own bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "elements/files/com_tool_picture.h"
#include "framework/core/zef_base_text.h"

class QWidget;
class rSkinSingleRoot;
struct rDrawEntry;
struct rFileQuestion;

// The save dialog's title names what is saved: the thumbnail box when the crop is on, else
// the whole design.
inline constexpr const char* cnDesignImageTitle = "Save Image of Thumbnail Box As ...";
inline constexpr const char* cnDesignSceneImageTitle = "Save Scene As an Image ...";

// The crop for the tree's focused entry: the root's thumbnail box, its x, y, dx and dy cut
// to whole numbers, when the entry is an object (kind 42) of the thumbnail-box role with its
// element, and the box is not the whole document (x or y not 0, or dx, dy not the document's
// width and height); otherwise none.
rToolPictureCrop designer_image_crop(rSkinSingleRoot& root, const rDrawEntry* focused);

// The design of the tool kind drawn into a picture of the layout rectangle's size (each side
// cut to whole pixels): the document fills it keeping its proportions, on transparency for
// PNG and JNG or opaque white for JPEG and BMP (the save dialog's filter index, as
// save_image_format counts it), then cut to the crop. Null when a side is under one pixel,
// the bitmap cannot be had, or the crop maps onto no pixel.
tToolBitmap designer_render_image(rSkinSingleRoot& root, uint8_t kind, const rRectD& layout,
                                  const rToolPictureCrop& crop, int32_t filter_index);

// What the command takes from the window.
struct rDesignImageSave {
  QWidget* owner = nullptr;                      // the boxes are centred on it
  std::shared_ptr<rSkinSingleRoot> root{};       // the open document; none: nothing happens
  const rDrawEntry* focused = nullptr;           // the element tree's focused entry
  rRectD layout{};                               // the design's rectangle on the canvas
  std::string* last_folder = nullptr;            // path_bimg
  std::function<std::string(const rFileQuestion&)> ask{};  // the save dialog
};

// The whole command: the save dialog (starting in last_folder when that is a folder, else
// the documents folder's "Images/"), the name given the chosen format's extension, its
// folder kept in last_folder, the wait window, the picture and its write; "Can't Save" when
// anything fails, else "Show Image ?", whose Yes offers the file to the desktop ("Can't
// Show" when it cannot). True when the image was written.
bool design_image_save(const rDesignImageSave& save);
