// The scrolling keys of a text view or a preview (TQLNCompositeCustomControl::ScrollKey),
// pressed as the keyboard sends them to the focused control: Down one step, Page Down and
// Space a view less one step, End to the end with the last line whole, Home back to the top.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "controls/scenes/qln_canvas.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_scenes.h"

namespace qln_test {

// The scroll position along the axis the control's keys move (across for a row of pages).
inline int32_t scrolled(const TQLNCompositeCustomControl& c, bool across) {
  return across ? c.GetScrollX() : c.GetScrollY();
}

// Presses the keys on the control (which must show content longer than its view along the
// axis) and checks where each leaves it. step is the control's scroll step.
inline void expect_scroll_keys(TQLNCompositeCustomControl& control, bool across, int32_t step = 20) {
  pump(20);
  control.Compose();
  const int32_t view = across ? control.width() : control.height();
  const int32_t content = across ? control.ContentWidth() : control.ContentHeight();
  ASSERT_GT(content, view) << "long enough to scroll";
  const int32_t end = content - view;
  const int32_t page = std::max(view - step, step);
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    key_stroke(&control, key, modifiers);
    control.Compose();
    return scrolled(control, across);
  };
  EXPECT_EQ(press(Qt::Key_Home), 0);
  EXPECT_EQ(press(across ? Qt::Key_Right : Qt::Key_Down), std::min(step, end)) << "one step";
  EXPECT_EQ(press(Qt::Key_PageDown), std::min(step + page, end)) << "a view less one step";
  EXPECT_EQ(press(Qt::Key_Space), std::min(step + 2 * page, end)) << "Space as Page Down";
  EXPECT_EQ(press(Qt::Key_Space, Qt::ShiftModifier), std::min(step + 2 * page, end) - std::min(page, std::min(step + 2 * page, end)))
      << "Shift+Space as Page Up";
  EXPECT_EQ(press(Qt::Key_End), end) << "the end";
  EXPECT_GE(scrolled(control, across) + view, content) << "the last line whole";
  EXPECT_EQ(press(Qt::Key_End), end) << "and no further";
  EXPECT_EQ(press(Qt::Key_Home), 0) << "back to the top";
  EXPECT_EQ(press(Qt::Key_Up), 0) << "and no further";
}

}  // namespace qln_test
