// TThumbSizeMenu: the pop-up menu that sets the size of a thumbnail browser: "Small",
// "Medium", "Large", "Custom" and the "Thumbnail Size" spin item (16..160), whose value is
// applied with Enter. One menu serves several browsers: each binds its own handler before
// showing it.
//
//   menu->Bind(commons.thkn_brow, commons.thsz_brow, [&](uint8_t kind, int32_t custom) {
//     ... store kind (and custom for THUMB_SIZE_CUSTOM), apply the size ...
//   });
//   menu->PopupCentred(QCursor::pos().x(), heading_bottom);
//
// A size item hands its kind and the bound custom size; Enter in the spin item hands
// THUMB_SIZE_CUSTOM with the spin's value and closes the menu.
#pragma once

#include <QMenu>

#include <cstdint>
#include <functional>

class QSpinBox;

// The size kinds the settings store (thkn_brow, thkn_tlib ...).
enum eThumbSizeKind : uint8_t {
  THUMB_SIZE_SMALL = 0,
  THUMB_SIZE_MEDIUM = 1,
  THUMB_SIZE_LARGE = 2,
  THUMB_SIZE_CUSTOM = 3,
};

class TThumbSizeMenu : public QMenu {
public:
  using tChosen = std::function<void(uint8_t kind, int32_t custom)>;

  explicit TThumbSizeMenu(QWidget* parent = nullptr);

  // Checks the item of kind (any kind above 3 checks "Custom"), shows custom in the spin
  // item and makes chosen the handler of every item.
  void Bind(uint8_t kind, int32_t custom, tChosen chosen);
  // The item of a kind (0 .. 3).
  QAction* Item(uint8_t kind) const { return mItems[kind > THUMB_SIZE_CUSTOM ? THUMB_SIZE_CUSTOM : kind]; }
  QSpinBox* SizeBox() const { return mSize; }
  // Enter in the spin item, as the user applies its value.
  void AcceptSize();
  // Shows the menu with its horizontal centre at x and its top at y (screen coordinates).
  void PopupCentred(int32_t x, int32_t y);

private:
  void Choose(uint8_t kind, int32_t custom);

  QAction* mItems[4] = {};
  QSpinBox* mSize = nullptr;
  int32_t mCustom = 0;
  tChosen mChosen;
};
