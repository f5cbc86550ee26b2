// cColorPaletteGrid: a grid of colour cells shown in a pop-up menu or on a page. The cell of
// the marked colour (compared without alpha) is framed; a click on a cell hands its colour
// to OnPick.
//
//   auto* grid = new cColorPaletteGrid(parent);
//   grid->OnPick = [](uint32_t color) { ... };
//   grid->Fill(settings.use_webc, web_safe, current);       // the colour pop-up's palette
//   grid->FillCells(12, 18, [&](int32_t c, int32_t r) { return pool.ColorAt(c, r); }, current);
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/kit/com_color_choice.h"

class cColorPaletteGrid : public QWidget {
public:
  explicit cColorPaletteGrid(QWidget* parent);

  std::function<void(uint32_t color)> OnPick;

  // The colour pop-up's palette: our own colours, or the web-safe pool's with use_webc.
  void Fill(bool use_webc, const cColorsPool* web_safe, uint32_t marked);
  // Any grid: the colour of each cell (made opaque), the marked colour framed.
  void FillCells(int32_t columns, int32_t rows, const std::function<uint32_t(int32_t column, int32_t row)>& cell,
                 uint32_t marked);
  // Frames the first cell of that colour (alpha ignored); none when no cell has it.
  void Mark(uint32_t marked);
  int32_t Columns() const { return mGrid.columns; }
  int32_t Rows() const { return mGrid.rows; }
  // A cell's colour; opaque white outside the grid.
  uint32_t Cell(int32_t column, int32_t row) const;
  // The framed cell's index (row by row), -1 for none.
  int32_t Marked() const { return mMarked; }
  // A click on a cell as the mouse gives it; nothing outside the grid.
  void Click(int32_t column, int32_t row);

protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int32_t CellAt(QPoint point) const;

  rPaletteGrid mGrid{0, 0};
  std::vector<uint32_t> mCells;
  int32_t mMarked = -1, mHover = -1;
};
