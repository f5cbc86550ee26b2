// The thumbnail browser's state and rules without a display: the views and items, the
// current item and the marks, the layout and the scroll offset, and what keys, clicks, the
// wheel and the scroll bar do to them. The control (com_thumb_control.h) forwards its
// events here and repaints when an operation answers true; the scene draws from it.
//
// Threads. The scene draws on its render thread holding Lock(); Reload, the layout, the
// thumbnail size and resizes take it too, so the items and their pictures never change
// under the renderer. Keys and the mouse run on the UI thread and change only the current
// item, the marks and the scroll offset, also under the lock.
//
//   cThumbBrowser browser;
//   browser.AddView("/lib/*.tool", signature, THUMB_KIND_FILE);
//   browser.Reload();
//   browser.SetSize(300, 200);
//   if (browser.KeyDown('e')) repaint();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/jobs/qln_lock.h"
#include "tools/browser/com_thumb_layout.h"
#include "tools/browser/com_thumb_list.h"

// Navigation codes of KeyDown, as the forms translate keys (capitals act as small letters).
enum eThumbKey : int32_t {
  THUMB_KEY_TOGGLE = 32,     // Space
  THUMB_KEY_INVERT = 42,     // keypad *
  THUMB_KEY_SELECT_ALL = 43, // keypad +
  THUMB_KEY_CLEAR = 45,      // keypad -
  THUMB_KEY_FIRST = 'a',     // Home
  THUMB_KEY_LAST = 'z',      // End
  THUMB_KEY_PAGE_DOWN = 'c',
  THUMB_KEY_PAGE_UP = 'd',
  THUMB_KEY_RIGHT = 'e',
  THUMB_KEY_LEFT = 'q',
  THUMB_KEY_UP = 'w',
  THUMB_KEY_DOWN = 's',
};

// Milliseconds a button must be held on an item before it drags.
inline constexpr int64_t cnThumbDragDelayMs = 100;

class cThumbBrowser {
public:
  cThumbBrowser() = default;
  cThumbBrowser(const cThumbBrowser&) = delete;
  cThumbBrowser& operator=(const cThumbBrowser&) = delete;

  // The browser lock (re-entrant).
  TMutexLock& Lock() { return mLock; }

  // ---- views and items ----
  void ClearViews();
  void AddView(std::string_view mask, std::string_view signature, uint8_t kind, tThumbPainter painter = nullptr);
  const cThumbViews& Views() const { return mViews; }
  // Lists every view's files, sorts them by caption in any case, makes the first current,
  // lays out for the current width and scrolls to the top.
  void Reload();
  cThumbList& Items() { return mItems; }
  const cThumbList& Items() const { return mItems; }

  // ---- current item and marks ----
  rThumbItem* Current() const { return mCurrent; }
  // Makes the item current; a change clears every item's drawn flag.
  void SetCurrent(rThumbItem* item);
  // The item of that file (any case) becomes current and is scrolled into view; false when
  // there is none.
  bool SelectByName(std::string_view file_name);
  rThumbItem* FirstItem() const { return mItems.Item(1); }
  rThumbItem* NextOfCurrent() const { return mCurrent ? mItems.Item(mCurrent->index + 1) : nullptr; }
  rThumbItem* PriorOfCurrent() const { return mCurrent ? mItems.Item(mCurrent->index - 1) : nullptr; }
  bool MultiSelect() const { return mMultiSelect; }
  void SetMultiSelect(bool on) { mMultiSelect = on; }
  int32_t SelectedCount() const;

  // ---- size, layout and scrolling ----
  int32_t ThumbSize() const { return mThumbSize; }
  // Held to 16..160; lays out, no current item, scroll offset 0.
  void SetThumbSize(int32_t pixels);
  // The control's size: lays out and keeps the scroll offset within range.
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  const rThumbLayout& Layout() const { return mLayout; }
  int32_t Scroll() const { return mScroll; }
  // The offset held to 0..content height - control height; true when it changed.
  bool SetScroll(int32_t offset);
  rThumbScrollBar ScrollBar() const { return thumb_scroll_bar(mWidth, mHeight, mLayout.content_height, mScroll); }
  const std::string& EmptyText() const { return mEmptyText; }
  void SetEmptyText(std::string_view text) { mEmptyText = std::string(text); }

  // ---- keys ----
  // One navigation code; true when anything changed (current item, marks, scroll offset).
  bool KeyDown(int32_t code);

  // ---- mouse (control coordinates) ----
  // The item under the point, null when none.
  rThumbItem* HitTest(int32_t x, int32_t y) const;
  // A left press: on a part of the scroll bar presses it (an arrow scrolls one step);
  // elsewhere the item rules (Ctrl toggles, a different item becomes current, Shift marks
  // the range) and, when an item was hit, the press is remembered at now_ms. True when the
  // picture changes.
  bool Press(int32_t x, int32_t y, bool ctrl, bool shift, int64_t now_ms);
  // The press as a double click makes it; answers whether an item was hit.
  bool DoubleClick(int32_t x, int32_t y, bool ctrl, bool shift);
  // Moving with the thumb pressed; true when the offset changed.
  bool MoveThumb(int32_t y);
  // The button released or the capture lost: ends a pressed part (true: repaint) and the
  // item press.
  bool Release();
  // Whether a drag of the current item starts now: an item is pressed, more than 100 ms
  // have passed since, and the current item has been drawn since it became current. True
  // once per press.
  bool DragDue(int64_t now_ms);
  // The wheel: the offset decreases by the delta; true when it changed.
  bool Wheel(int32_t delta);
  // A tick of the hover timer with the cursor at (x, y): a held arrow scrolls one step,
  // else, when the window is active, the hovered part follows the cursor. True on a change.
  bool HoverTick(int32_t x, int32_t y, bool active);
  uint8_t HoveredPart() const { return mHovered; }
  uint8_t PressedPart() const { return mPressed; }
  bool ItemPressed() const { return mItemPressed; }
  // The offset of the press point from the current item's cell corner, and that corner in
  // control coordinates.
  void CurrentCell(int32_t& x, int32_t& y) const;

private:
  void DoLayout();
  // Scrolls so that the row is visible; true when the offset changed.
  bool ScrollToRow(int32_t row);
  // The rules of a click on an item: Ctrl toggles, a different item becomes current, Shift
  // marks the range.
  bool ClickItem(rThumbItem* hit, bool ctrl, bool shift);

  TMutexLock mLock;
  cThumbViews mViews;
  cThumbList mItems;
  rThumbItem* mCurrent = nullptr;
  int32_t mThumbSize = cnThumbSizeDefault;
  bool mMultiSelect = true;
  std::string mEmptyText = "No Items Found ...";
  int32_t mWidth = 0, mHeight = 0;
  rThumbLayout mLayout;
  int32_t mScroll = 0;
  uint8_t mHovered = THUMB_BAR_NONE;
  uint8_t mPressed = THUMB_BAR_NONE;
  double mThumbPressOffset = 0;
  int32_t mThumbPressY = 0;
  bool mItemPressed = false;
  bool mDragStarted = false;
  int64_t mPressTime = 0;
};
