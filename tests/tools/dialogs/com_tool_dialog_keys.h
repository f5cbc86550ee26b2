// What the tool settings dialogs share for the keyboard, checked the same way for each: the
// dialog starts on its profile box, Tab goes round over controls that can act, and Return or
// keypad Enter on a focused "Apply" or "Cancel" presses it.
#pragma once

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/controls/qln_test_focus.h"

namespace tool_dialog_test {

// The dialog's push button by caption, or null.
inline QPushButton* button_of(QDialog& dialog, const char* caption) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == QString::fromLatin1(caption)) return button;
  return nullptr;
}

// open shows a fresh dialog (the fixture keeps it). Answers the round of the first one.
inline qln_test::rTabRound expect_dialog_keyboard(const std::function<QDialog&()>& open) {
  QDialog& first = open();
  const qln_test::rTabRound round = qln_test::tab_round(first);
  EXPECT_FALSE(round.names.empty());
  if (!round.stops.empty()) EXPECT_EQ(round.stops.front(), first.findChild<QComboBox*>()) << "the profile box first";
  first.close();
  const struct {
    const char* caption;
    int key;
    int result;
  } cases[] = {
      {"Apply", Qt::Key_Return, QDialog::Accepted},
      {"Apply", Qt::Key_Enter, QDialog::Accepted},
      {"Cancel", Qt::Key_Return, QDialog::Rejected},
      {"Cancel", Qt::Key_Enter, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + (c.key == Qt::Key_Enter ? ", keypad Enter" : ", Return"));
    QDialog& dialog = open();
    dialog.setResult(-1);
    qln_test::make_active(dialog);
    QPushButton* button = button_of(dialog, c.caption);
    EXPECT_NE(button, nullptr);
    if (button == nullptr) continue;
    button->setFocus();
    qln_test::key_stroke(button, c.key);
    EXPECT_FALSE(dialog.isVisible()) << "pressed";
    EXPECT_EQ(dialog.result(), c.result);
  }
  return round;
}

}  // namespace tool_dialog_test
