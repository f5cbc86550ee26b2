/*
 * Keeps the cell colours in one flat vector, row by row, and paints, hit-tests and answers from
 * it, so the colour source is asked only while filling. FillCells sets the grid, the colours, the
 * mark and the widget's size together. Painting and CellAt use the same cell, gap and margin
 * sizes, so a click lands on the cell that is seen there. A mouse release goes through CellAt and
 * Click to OnPick.
 */
#include "tools/kit/com_color_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int32_t cnPaletteCell = 14, cnPaletteGap = 2, cnPaletteMargin = 4;

}  // namespace

// Without mouse tracking Qt reports moves only while a button is held, and the hover frame would
// not follow the pointer.
cColorPaletteGrid::cColorPaletteGrid(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void cColorPaletteGrid::Fill(bool use_webc, const cColorsPool* web_safe, uint32_t marked) {
  const rPaletteGrid grid = color_palette_grid(use_webc);
  // The lambda may capture by reference because FillCells calls it only before returning and does
  // not keep it.
  FillCells(grid.columns, grid.rows,
            [&](int32_t c, int32_t r) { return color_palette_cell(use_webc, web_safe, c, r); }, marked);
}

void cColorPaletteGrid::FillCells(int32_t columns, int32_t rows,
                                  const std::function<uint32_t(int32_t column, int32_t row)>& cell, uint32_t marked) {
  mGrid = {std::max(0, columns), std::max(0, rows)};
  mCells.assign(size_t(mGrid.columns * mGrid.rows), 0);
  for (int32_t r = 0; r < mGrid.rows; ++r)
    for (int32_t c = 0; c < mGrid.columns; ++c) mCells[size_t(r * mGrid.columns + c)] = 0xFF000000u | cell(c, r);
  // Comes after the cells are filled, since Mark searches them and an index from the former grid
  // could point anywhere.
  Mark(marked);
  const int32_t step = cnPaletteCell + cnPaletteGap;
  // The last cell has no gap after it, so one is taken off: 8 x 5 cells give 2 * 4 + 8 * 16 - 2 =
  // 134 by 86 pixels.
  setFixedSize(2 * cnPaletteMargin + mGrid.columns * step - cnPaletteGap,
               2 * cnPaletteMargin + mGrid.rows * step - cnPaletteGap);
}

void cColorPaletteGrid::Mark(uint32_t marked) {
  mMarked = -1;
  for (size_t i = 0; i < mCells.size(); ++i)
    if ((mCells[i] & 0xFFFFFFu) == (marked & 0xFFFFFFu)) {
      mMarked = int32_t(i);
      break;
    }
  update();
}

uint32_t cColorPaletteGrid::Cell(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= mGrid.columns || row >= mGrid.rows) return 0xFFFFFFFFu;
  return mCells[size_t(row * mGrid.columns + column)];
}

void cColorPaletteGrid::Click(int32_t column, int32_t row) {
  // Tested here as well as in Cell, which answers white outside the grid; that white would
  // otherwise be picked.
  if (column < 0 || row < 0 || column >= mGrid.columns || row >= mGrid.rows) return;
  if (OnPick) OnPick(Cell(column, row));
}

void cColorPaletteGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int32_t step = cnPaletteCell + cnPaletteGap;
  for (int32_t i = 0; i < int32_t(mCells.size()); ++i) {
    const QRect cell(cnPaletteMargin + (i % mGrid.columns) * step, cnPaletteMargin + (i / mGrid.columns) * step,
                     cnPaletteCell, cnPaletteCell);
    painter.fillRect(cell, QColor::fromRgb(mCells[size_t(i)] | 0xFF000000u));
    const bool framed = i == mMarked || i == mHover;
    painter.setPen(framed ? QPen(i == mMarked ? Qt::black : palette().highlight().color(), 2)
                          : QPen(QColor(128, 128, 128), 1));
    // QPainter draws a rectangle's outline one pixel beyond its width and height, hence the
    // shrinking by 1.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
  }
}

void cColorPaletteGrid::mouseMoveEvent(QMouseEvent* event) {
  const int32_t at = CellAt(event->position().toPoint());
  if (at != mHover) {
    mHover = at;
    update();
  }
}

void cColorPaletteGrid::leaveEvent(QEvent*) {
  mHover = -1;
  update();
}

void cColorPaletteGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int32_t at = CellAt(event->position().toPoint());
  if (at >= 0) Click(at % mGrid.columns, at / mGrid.columns);
}

int32_t cColorPaletteGrid::CellAt(QPoint point) const {
  const int32_t step = cnPaletteCell + cnPaletteGap;
  const int32_t x = point.x() - cnPaletteMargin, y = point.y() - cnPaletteMargin;
  // Negative offsets must go first, as division rounds towards zero and would put them in column
  // or row 0. The gaps belong to no cell: x = 21 is column 1 (21 % 16 = 5), while x = 15 is a gap.
  if (x < 0 || y < 0 || x % step >= cnPaletteCell || y % step >= cnPaletteCell) return -1;
  const int32_t c = x / step, r = y / step;
  return c < mGrid.columns && r < mGrid.rows ? r * mGrid.columns + c : -1;
}
