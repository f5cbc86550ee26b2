// The thumbnail-size menu of the thumbnail browsers: "Small", "Medium", "Large", "Custom"
// and the spin "Thumbnail Size" (16..160, applied by Enter), over a window's pair of
// settings (size class and custom size).
//
//   QMenu* menu = thumb_size_menu_create(this, &settings.thkn_vadd, &settings.thsz_vadd,
//                                        [this] { thumb_size_apply(*mBrowser, kind, size); });
//
// On opening the menu checks the stored class and the spin shows the custom size; choosing
// a class stores it, Enter in the spin stores the value as the custom size with the class
// "Custom"; either then calls `chosen`.
#pragma once

#include <cstdint>
#include <functional>

class QMenu;
class QWidget;
class TThumbControl;

// The size classes of the settings (thkn_*).
enum eThumbSizeClass : uint8_t {
  THUMB_SIZE_SMALL = 0,
  THUMB_SIZE_MEDIUM = 1,
  THUMB_SIZE_LARGE = 2,
  THUMB_SIZE_CUSTOM = 3,
};

// 64, 110, 160, or the custom size held to 16..160 (any other class counts as custom).
int32_t thumb_class_size(uint8_t size_class, int32_t custom);

// The menu, owned by `owner`; size_class and custom stay the caller's and outlive it.
QMenu* thumb_size_menu_create(QWidget* owner, uint8_t* size_class, int32_t* custom, std::function<void()> chosen);

// Gives the browser the size of the class, makes the item current before current again (by
// file name) and focuses the browser.
void thumb_size_apply(TThumbControl& browser, uint8_t size_class, int32_t custom);
