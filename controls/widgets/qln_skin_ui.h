// What a window does with the current skin: the shared colours put onto its widgets, and
// the "Skins" menu that lists the skins to choose from. The composer and the designer
// windows both use it.
//
//   rSkinRecolor recolor{.tool_bars = {bar}, .tree_lists = {"vtLib"}};
//   window_apply_skin_colors(*this, recolor);          // after the skin changed
//   skin_menu_fill(*menu, load_action, [this](int32_t i) { SkinChange(i); });
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TQLNToolbar;

// The window's widgets the colours reach besides those every window has.
struct rSkinRecolor {
  std::vector<const char*> bar_line_widgets;  // by name: the bar-line colour behind them
  std::vector<TQLNToolbar*> tool_bars;        // the bar fill and line as their gradient
  std::vector<QLabel*> bar_labels;            // the bar fill behind them
  std::vector<const char*> panel_labels;      // by name: an own label's gradient, else the background, of the panel colour
  std::vector<const char*> tree_lists;        // by name: panel background, the selection colour
  std::vector<QWidget*> panels;               // the panel colour behind them
};

// The shared colours from the current skin (ui_colors_from_skin), then onto the window: its
// palette (panel, bar fill, selection), the named and listed widgets, every scroll area and
// group box (panel colour), own colour button (redrawn) and heading (the heading gradient).
// Never throws: a step that fails leaves the colours partly applied.
void window_apply_skin_colors(QWidget& window, const rSkinRecolor& what);

// Fills the menu anew: one checkable item per skin of skin_list() (object names "skin0",
// "skin1" ..., the current skin's checked), a separator, then load (the window's "Load
// Skin" action, kept by its owner). A chosen item calls choose with its index.
void skin_menu_fill(QMenu& menu, QAction* load, const std::function<void(int32_t index)>& choose);
// Checks the item of that index alone.
void skin_menu_check(QMenu& menu, int32_t index);
// A skin of the list chosen: made current and its item checked alone; false (nothing
// changed) for an index outside the list. The window then applies its colours.
bool skin_menu_choose(QMenu& menu, int32_t index);
