// A window's Tab order as the keyboard walks it: from the first focus round to it again, each
// stop named, checked to be a control that can act (shown, enabled, no heading, no label, no
// grey button, no disabled own control) and to show the focus (its look with the focus
// differs from its look once the focus moved on).
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_scenes.h"

namespace qln_test {

// A stop by its object name, else its kind and caption ("QPushButton Apply", "check Use
// Blur", "button Reset", "colour Border").
inline std::string stop_name(const QWidget* w) {
  if (w == nullptr) return "(none)";
  if (!w->objectName().isEmpty()) return w->objectName().toStdString();
  auto* own = const_cast<QWidget*>(w);
  if (auto* b = dynamic_cast<TQLNCheckBox*>(own)) return "check " + b->CheckBoxScene().caption;
  if (auto* b = dynamic_cast<TQLNButton*>(own)) return "button " + b->ButtonScene().button_text;
  if (auto* b = dynamic_cast<TQLNColorButton*>(own)) return "colour " + b->ColorButtonScene().caption;
  std::string name = w->metaObject()->className();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) name += " " + button->text().toStdString();
  // A spin box's parent names it (a spin gauge), else the class alone.
  if (qobject_cast<const QAbstractSpinBox*>(w) && w->parentWidget() && !w->parentWidget()->objectName().isEmpty())
    name = w->parentWidget()->objectName().toStdString();
  return name;
}

// Why Tab must not stop here; empty when it may.
inline std::string stop_fault(const QWidget* w) {
  if (!w->isVisible()) return "hidden";
  if (!w->isEnabled()) return "disabled";
  if (dynamic_cast<const TQLNHeading*>(w) != nullptr) return "a heading";
  if (dynamic_cast<const TQLNLabel*>(w) != nullptr || qobject_cast<const QLabel*>(w) != nullptr) return "a label";
  if (const auto* b = dynamic_cast<const TQLNButton*>(w); b && const_cast<TQLNButton*>(b)->ButtonScene().color_index == CLR_GRAY)
    return "a grey button";
  if (const auto* b = dynamic_cast<const TQLNCheckBox*>(w); b && !b->Enabled()) return "a disabled check box";
  if (const auto* b = dynamic_cast<const TQLNColorButton*>(w); b && !b->Enabled()) return "a disabled colour button";
  return "";
}

inline QImage stop_look(QWidget* w) {
  pump(15);
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window made active (offscreen the platform does not do it by itself).
inline void make_active(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  pump_until([&] { return window.isActiveWindow(); }, 1000);
}

struct rTabRound {
  std::vector<std::string> names;  // from the first focus, in Tab order
  std::vector<QWidget*> stops;
};

// Walks the window with Tab from its first focus until the focus comes back to it (at most
// `limit` stops), checking every stop on the way. With marks, each stop's look with the
// focus is compared with its look after the next Tab.
inline rTabRound tab_round(QWidget& window, bool marks = true, size_t limit = 120) {
  rTabRound round;
  make_active(window);
  pump(30);
  QWidget* first = window.focusWidget();
  EXPECT_NE(first, nullptr) << "a first focus";
  if (first == nullptr) return round;
  QWidget* at = first;
  QImage look = marks ? stop_look(at) : QImage();
  for (size_t i = 0; i < limit; ++i) {
    round.stops.push_back(at);
    round.names.push_back(stop_name(at));
    SCOPED_TRACE(round.names.back());
    EXPECT_EQ(stop_fault(at), "");
    key_stroke(at, Qt::Key_Tab);
    pump(5);
    QWidget* next = window.focusWidget();
    EXPECT_NE(next, nullptr);
    if (next == nullptr) break;
    if (marks && next != at) EXPECT_NE(stop_look(at), look) << "no focus mark";
    if (next == first) return round;
    at = next;
    if (marks) look = stop_look(at);
  }
  ADD_FAILURE() << "Tab never came back to the first focus " << stop_name(first);
  return round;
}

// The names joined for a failure message.
inline std::string joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
  return all;
}

}  // namespace qln_test
