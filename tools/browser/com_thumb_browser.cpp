/*
 * Turns navigation codes, mouse points and wheel deltas into changes of a current item, the marks
 * and a scroll offset over a one-based item list. Reload fills the list from the registered views,
 * and DoLayout derives the grid that key moves, hit tests and scrolling read, so it runs again
 * when the items, thumbnail size or control size change. Operations that take mLock call one
 * another while holding it, which needs its re-entrancy; the private helpers rely on the caller's
 * hold.
 */
#include "tools/browser/com_thumb_browser.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/core/zef_base_text.h"

namespace {

using tBrowserHold = std::lock_guard<TMutexLock>;

}  // namespace

void cThumbBrowser::ClearViews() {
  tBrowserHold hold(mLock);
  mItems.Clear();
  mCurrent = nullptr;
  mViews.Clear();
  DoLayout();
}

void cThumbBrowser::AddView(std::string_view mask, std::string_view signature, uint8_t kind, tThumbPainter painter) {
  tBrowserHold hold(mLock);
  mViews.Add(mask, signature, kind, std::move(painter));
}

void cThumbBrowser::Reload() {
  tBrowserHold hold(mLock);
  // Dropped before the list is cleared; a null mCurrent also makes SetCurrent see the first item
  // as a change, even if it landed at the old address.
  mCurrent = nullptr;
  mItems.Clear();
  for (const auto& view : mViews) thumb_list_files(*view, mItems);
  mItems.Sort(TEXT_IGNORE_CASE);
  SetCurrent(mItems.Item(1));
  DoLayout();
  mScroll = 0;
}

// The item must belong to mItems or be null, since only the pointer is kept. Clearing the drawn
// flags makes DragDue wait until the new current item is drawn.
void cThumbBrowser::SetCurrent(rThumbItem* item) {
  tBrowserHold hold(mLock);
  if (item == mCurrent) return;
  mCurrent = item;
  for (int32_t i = 1; i <= mItems.Count(); ++i) mItems.Item(i)->drawn = false;
}

bool cThumbBrowser::SelectByName(std::string_view file_name) {
  tBrowserHold hold(mLock);
  rThumbItem* item = mItems.FindByFileName(file_name);
  if (!item) return false;
  SetCurrent(item);
  ScrollToRow(mLayout.RowOf(item->index));
  return true;
}

int32_t cThumbBrowser::SelectedCount() const {
  int32_t n = 0;
  for (int32_t i = 1; i <= mItems.Count(); ++i) n += mItems.Item(i)->selected ? 1 : 0;
  return n;
}

void cThumbBrowser::SetThumbSize(int32_t pixels) {
  tBrowserHold hold(mLock);
  mThumbSize = std::clamp(pixels, cnThumbSizeMin, cnThumbSizeMax);
  DoLayout();
  SetCurrent(nullptr);
  mScroll = 0;
}

void cThumbBrowser::SetSize(int32_t width, int32_t height) {
  tBrowserHold hold(mLock);
  mWidth = std::max(0, width);
  mHeight = std::max(0, height);
  DoLayout();
  // DoLayout must run first, as thumb_scroll_max reads the new layout. If the largest offset falls
  // from 400 to 250, an offset of 300 becomes 250.
  mScroll = std::clamp(mScroll, 0, thumb_scroll_max(mLayout, mHeight));
}

void cThumbBrowser::DoLayout() {
  mLayout = thumb_layout(mWidth, mThumbSize, mItems.Count());
  // Cells of another size are of no more use; the others stay cached.
  for (int32_t i = 1; i <= mItems.Count(); ++i)
    for (auto& cell : mItems.Item(i)->cells)
      if (cell && (cell->Width() != mLayout.cell_width || cell->Height() != mLayout.cell_height)) cell.reset();
}

bool cThumbBrowser::SetScroll(int32_t offset) {
  tBrowserHold hold(mLock);
  const int32_t held = std::clamp(offset, 0, thumb_scroll_max(mLayout, mHeight));
  if (held == mScroll) return false;
  mScroll = held;
  return true;
}

bool cThumbBrowser::ScrollToRow(int32_t row) {
  if (mLayout.Empty() || row < 1) return false;
  int32_t offset = mScroll;
  const int32_t top = mLayout.RowTop(row);
  const int32_t bottom = top + mLayout.cell_height;
  // How far the row and the bottom margin reach below the view. With top 150, cell height 100,
  // margin 10, offset 0 and height 200 this is 250 + 10 - 0 - 200 = 60, so the offset becomes 60.
  const int32_t overhang = bottom + mLayout.margin_bottom - offset - mHeight;
  if (overhang > 0) offset += overhang;
  // Tested after the bottom edge, so a row taller than the control ends up showing its top.
  if (top < offset) offset = top - mLayout.margin_top;
  offset = std::clamp(offset, 0, thumb_scroll_max(mLayout, mHeight));
  if (offset == mScroll) return false;
  mScroll = offset;
  return true;
}

bool cThumbBrowser::KeyDown(int32_t code) {
  tBrowserHold hold(mLock);
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  const int32_t count = mItems.Count();
  switch (code) {
    case THUMB_KEY_TOGGLE:
      if (!mCurrent || !mMultiSelect) return false;
      mCurrent->selected = !mCurrent->selected;
      // The step to the right re-enters the lock; its result is ignored because the mark has
      // already changed, even on the last item.
      KeyDown(THUMB_KEY_RIGHT);
      return true;
    case THUMB_KEY_INVERT:
    case THUMB_KEY_SELECT_ALL:
    case THUMB_KEY_CLEAR: {
      if (!mMultiSelect) return false;
      bool changed = false;
      for (int32_t i = 1; i <= count; ++i) {
        rThumbItem* item = mItems.Item(i);
        const bool mark = code == THUMB_KEY_INVERT ? !item->selected : code == THUMB_KEY_SELECT_ALL;
        changed |= mark != item->selected;
        item->selected = mark;
      }
      return changed;
    }
    default: break;
  }
  if (mLayout.Empty() || count < 1) return false;
  const int32_t columns = mLayout.columns, rows = mLayout.rows;
  const int32_t index = mCurrent ? mCurrent->index : 0;
  const int32_t old_row = mLayout.RowOf(index), old_column = mLayout.ColumnOf(index);
  int32_t row = old_row, column = old_column;
  // Whole rows that fit, but at least one: height 350 with cells of 100 moves 3 rows, and a
  // control lower than one cell still moves 1.
  const int32_t page = std::max(1, mLayout.cell_height > 0 ? mHeight / mLayout.cell_height : 1);
  switch (code) {
    case THUMB_KEY_FIRST: row = 1, column = 1; break;
    case THUMB_KEY_LAST: row = mLayout.RowOf(count), column = mLayout.ColumnOf(count); break;
    case THUMB_KEY_PAGE_DOWN: row += page; break;
    case THUMB_KEY_PAGE_UP: row -= page; break;
    case THUMB_KEY_RIGHT:
      if (++column > columns) {
        if (row < rows) ++row, column = 1;
        else column = columns;
      }
      break;
    case THUMB_KEY_LEFT:
      if (--column < 1) {
        if (row > 1) --row, column = columns;
        else column = 1;
      }
      break;
    case THUMB_KEY_UP: --row; break;
    case THUMB_KEY_DOWN: ++row; break;
    default: return false;
  }
  row = std::clamp(row, 1, rows);
  column = std::clamp(column, 1, columns);
  // The last row may be partly filled. With 10 items in 4 columns, down from row 2, column 3
  // reaches row 3, where the column is cut to 2, item 10.
  if (row == rows) column = std::min(column, mLayout.ColumnOf(count));
  if (row == old_row && column == old_column) return false;
  SetCurrent(mItems.Item(mLayout.IndexAt(row, column)));
  ScrollToRow(row);
  return true;
}

// The row counts from 0 here, the column from 1. With scroll 150, margins 10, cells 90 by 100 and
// 3 columns, the point (110, 60) gives row 200 / 100 = 2 and column 100 / 90 + 1 = 2, so item 2 +
// 2 * 3 = 8. Space right of the last column counts as that column.
rThumbItem* cThumbBrowser::HitTest(int32_t x, int32_t y) const {
  if (mLayout.Empty() || mLayout.cell_height <= 0 || mLayout.cell_width <= 0) return nullptr;
  const int32_t row = (mScroll + y - mLayout.margin_top) / mLayout.cell_height;
  const int32_t column = std::min((x - mLayout.margin_left) / mLayout.cell_width + 1, mLayout.columns);
  if (row < 0 || column < 1) return nullptr;
  return mItems.Item(column + row * mLayout.columns);
}

bool cThumbBrowser::ClickItem(rThumbItem* hit, bool ctrl, bool shift) {
  if (!hit) return false;
  bool changed = false;
  const bool toggled = ctrl && mMultiSelect;
  if (toggled) {
    hit->selected = !hit->selected;
    changed = true;
  }
  if (hit != mCurrent) {
    // The range starts at the old current item, so it is marked before SetCurrent moves on. From
    // item 3 to item 6 it marks 3 to 6 and unmarks the rest; a Ctrl toggle rules it out.
    if (shift && mMultiSelect && !toggled && mCurrent) {
      const int32_t from = std::min(mCurrent->index, hit->index), to = std::max(mCurrent->index, hit->index);
      for (int32_t i = 1; i <= mItems.Count(); ++i) mItems.Item(i)->selected = i >= from && i <= to;
    }
    SetCurrent(hit);
    changed = true;
  }
  changed |= ScrollToRow(mLayout.RowOf(hit->index));
  return changed;
}

bool cThumbBrowser::Press(int32_t x, int32_t y, bool ctrl, bool shift, int64_t now_ms) {
  tBrowserHold hold(mLock);
  const rThumbScrollBar bar = ScrollBar();
  const uint8_t part = thumb_scroll_bar_part(bar, x, y);
  if (part != THUMB_BAR_NONE) {
    // The part stays pressed until Release, which lets HoverTick repeat an arrow's step and
    // MoveThumb follow the thumb.
    mPressed = part;
    if (part == THUMB_BAR_THUMB) {
      mThumbPressOffset = bar.thumb_offset;
      mThumbPressY = y;
    } else {
      SetScroll(mScroll + (part == THUMB_BAR_UP ? -cnThumbScrollStep : cnThumbScrollStep));
    }
    return true;
  }
  rThumbItem* hit = HitTest(x, y);
  const bool changed = ClickItem(hit, ctrl, shift);
  if (hit) {
    mItemPressed = true;
    mDragStarted = false;
    mPressTime = now_ms;
  }
  return changed;
}

bool cThumbBrowser::DoubleClick(int32_t x, int32_t y, bool ctrl, bool shift) {
  tBrowserHold hold(mLock);
  rThumbItem* hit = HitTest(x, y);
  ClickItem(hit, ctrl, shift);
  return hit != nullptr;
}

bool cThumbBrowser::MoveThumb(int32_t y) {
  tBrowserHold hold(mLock);
  if (mPressed != THUMB_BAR_THUMB) return false;
  const rThumbScrollBar bar = ScrollBar();
  if (!bar.shown) return false;
  // Measured from the press, not from the last move, so rounding does not add up. Pressed at thumb
  // offset 20 and y 50, a move to y 80 gives 50; with travel 100 and a largest scroll of 400 the
  // new scroll offset is 200.
  const double offset = std::clamp(mThumbPressOffset + (y - mThumbPressY), 0.0, bar.travel);
  return SetScroll(int32_t(std::nearbyint(offset * thumb_scroll_max(mLayout, mHeight) / bar.travel)));
}

bool cThumbBrowser::Release() {
  tBrowserHold hold(mLock);
  mItemPressed = false;
  if (mPressed == THUMB_BAR_NONE) return false;
  mPressed = THUMB_BAR_NONE;
  return true;
}

bool cThumbBrowser::DragDue(int64_t now_ms) {
  tBrowserHold hold(mLock);
  if (!mItemPressed || mDragStarted || !mCurrent) return false;
  if (now_ms - mPressTime <= cnThumbDragDelayMs || !mCurrent->drawn) return false;
  mDragStarted = true;
  mItemPressed = false;
  return true;
}

bool cThumbBrowser::Wheel(int32_t delta) {
  tBrowserHold hold(mLock);
  return SetScroll(mScroll - delta);
}

bool cThumbBrowser::HoverTick(int32_t x, int32_t y, bool active) {
  tBrowserHold hold(mLock);
  // A held arrow keeps scrolling wherever the cursor is and whether or not the window is active.
  if (mPressed == THUMB_BAR_UP || mPressed == THUMB_BAR_DOWN)
    return SetScroll(mScroll + (mPressed == THUMB_BAR_UP ? -cnThumbScrollStep : cnThumbScrollStep));
  if (!active) return false;
  const uint8_t part = thumb_scroll_bar_part(ScrollBar(), x, y);
  if (part == mHovered) return false;
  mHovered = part;
  return true;
}

void cThumbBrowser::CurrentCell(int32_t& x, int32_t& y) const {
  x = y = 0;
  if (!mCurrent || mLayout.Empty()) return;
  x = mLayout.margin_left + (mLayout.ColumnOf(mCurrent->index) - 1) * mLayout.cell_width;
  y = mLayout.RowTop(mLayout.RowOf(mCurrent->index)) - mScroll;
}
