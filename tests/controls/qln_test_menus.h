// Menus as a user sees them open: the menu on top, its picture, and where an item shows ink
// (its check column at the left, its key column at the right), so that the tests of every
// program's menus ask the same questions of the platform's drawing.
#pragma once

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QRect>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "controls/widgets/qln_menus.h"
#include "tests/controls/qln_test_scenes.h"

namespace qln_test {

// The pop-up menu the application shows on top, or null.
inline QMenu* open_menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// A menu's title as it shows (without its mnemonic's "&").
inline std::string menu_title(const QMenu* menu) {
  return menu == nullptr ? std::string() : menu_caption_shown(menu->title().toStdString());
}

// The menu's picture as the screen shows it.
inline QImage menu_picture(QMenu& menu) {
  pump(10);
  return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the rectangle stand out from its ground (its most frequent colour) by
// more than 40 in a channel: the caption, key and check mark drawn there.
inline int32_t ink_in(const QImage& picture, QRect rect) {
  rect = rect.intersected(picture.rect());
  std::map<QRgb, int32_t> counts;
  for (int32_t y = rect.top(); y <= rect.bottom(); ++y)
    for (int32_t x = rect.left(); x <= rect.right(); ++x) ++counts[picture.pixel(x, y)];
  if (counts.empty()) return 0;
  const QRgb ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                      })->first;
  int32_t ink = 0;
  for (const auto& [rgb, count] : counts) {
    const int32_t d = std::max({std::abs(qRed(rgb) - qRed(ground)), std::abs(qGreen(rgb) - qGreen(ground)),
                                std::abs(qBlue(rgb) - qBlue(ground))});
    if (d > 40) ink += count;
  }
  return ink;
}

// An item's check column: its left end, a square as high as the item and a margin.
inline QRect check_column(const QMenu& menu, QAction* action) {
  const QRect item = menu.actionGeometry(action);
  return QRect(item.left(), item.top(), std::min(item.width(), item.height() + 6), item.height());
}

// An item's key column: the right three tenths, where the platform sets short-cut keys
// right-aligned (captions of a menu that shows keys end before it).
inline QRect key_column(const QMenu& menu, QAction* action) {
  const QRect item = menu.actionGeometry(action);
  const int32_t width = item.width() * 3 / 10;
  return QRect(item.right() - width, item.top(), width, item.height());
}

// Whether the item's check column looks different checked and unchecked. The action's
// signals are held back meanwhile (a tool bar's item would hide the bar), and its state is
// put back.
inline bool check_column_shows_state(QMenu& menu, QAction* action) {
  const bool was = action->isChecked();
  QSignalBlocker hold(action);
  action->setChecked(true);
  const QImage on = menu_picture(menu).copy(check_column(menu, action));
  action->setChecked(false);
  const QImage off = menu_picture(menu).copy(check_column(menu, action));
  action->setChecked(was);
  return on != off && ink_in(on, on.rect()) > 0;
}

}  // namespace qln_test
