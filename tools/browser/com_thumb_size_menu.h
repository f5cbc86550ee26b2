// The thumbnail-size menu of the thumbnail browsers: "Small", "Medium", "Large", "Custom"
// and the spin item "Thumbnail Size" (16..160, applied by Enter), over a pair of settings
// (size class and custom size).
//
// A window with one browser makes a menu bound to its pair for good:
//
//   QMenu* menu = thumb_size_menu_create(this, &settings.thkn_vadd, &settings.thsz_vadd,
//                                        [this] { thumb_size_apply(*mBrowser, kind, size); });
//
// A menu several browsers share (the composer's popupThSize) is a TThumbSizeMenu that each
// browser binds to its own handler before showing it:
//
//   menu->Bind(commons.thkn_brow, commons.thsz_brow, [&](uint8_t size_class, std::optional<int32_t> size) {...});
//   menu->PopupCentred(QCursor::pos().x(), heading_bottom);
//
// On opening the menu checks the class and the spin shows the custom size; choosing a class
// hands it on, Enter in the spin hands "Custom" with the spin's value and closes the menu.
#pragma once

#include <QMenu>

#include <cstdint>
#include <functional>
#include <optional>

class QSpinBox;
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

class TThumbSizeMenu : public QMenu {
public:
  // The class chosen; the size only when it comes from the spin item.
  using tChosen = std::function<void(uint8_t size_class, std::optional<int32_t> size)>;

  explicit TThumbSizeMenu(QWidget* parent = nullptr);

  // Checks the item of the class (any class above 3 checks "Custom"), shows custom in the
  // spin item and makes chosen the handler of every item.
  void Bind(uint8_t size_class, int32_t custom, tChosen chosen);
  // The item of a class (0 .. 3).
  QAction* Item(uint8_t size_class) const {
    return mItems[size_class > THUMB_SIZE_CUSTOM ? uint8_t(THUMB_SIZE_CUSTOM) : size_class];
  }
  QSpinBox* SizeBox() const { return mSize; }
  // Enter in the spin item, as the user applies its value: the whole part of what was typed
  // (a fraction or a size outside 16..160 too, which the field shows held to its range).
  void AcceptSize();
  // Shows the menu with its horizontal centre at x and its top at y (screen coordinates).
  void PopupCentred(int32_t x, int32_t y);

private:
  void Choose(uint8_t size_class, std::optional<int32_t> size);

  QAction* mItems[4] = {};
  QSpinBox* mSize = nullptr;
  tChosen mChosen;
};

// A menu owned by `owner` and bound to one pair for good; size_class and custom stay the
// caller's and outlive it. chosen runs after the pair was stored.
QMenu* thumb_size_menu_create(QWidget* owner, uint8_t* size_class, int32_t* custom, std::function<void()> chosen);

// Gives the browser the size of the class, makes the item current before current again (by
// file name) and focuses the browser.
void thumb_size_apply(TThumbControl& browser, uint8_t size_class, int32_t custom);
