/*
 * Registers the cursors and compares every entry of the table with the QCursor found under its
 * number, then runs the drawing script and compares three of its images byte for byte with the
 * stored ones. Registration comes first because the lookups that follow depend on it.
 */
#include "controls/scenes/qln_cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

}  // namespace

TEST(Cursors, EveryNumberOfTheTableIsRegistered) {
  cursors_register();
  std::set<int32_t> numbers;
  for (const rCursorEntry& entry : cursor_table()) {
    SCOPED_TRACE(entry.resource);
    EXPECT_TRUE(numbers.insert(entry.number).second) << "numbers are unique";
    const QCursor* cursor = cursor_get(entry.number);
    ASSERT_NE(cursor, nullptr);
    // A shape of 0 or more is a built-in Qt shape with no picture to inspect; a negative one marks
    // a cursor made from a bitmap.
    if (entry.shape >= 0) {
      EXPECT_EQ(cursor->shape(), Qt::CursorShape(entry.shape));
      continue;
    }
    EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
    const QImage image = cursor->pixmap().toImage();
    ASSERT_EQ(image.width(), 32);
    EXPECT_EQ(cursor->hotSpot(), QPoint(entry.hot_x, entry.hot_y));
    // The hot spot lies on or right beside what is drawn.
    bool drawn = false;
    // Searches the 5 x 5 block around the hot spot. Positions off the image are skipped, so a hot
    // spot at 0, 0 probes 0 to 2 both ways.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint at(entry.hot_x + dx, entry.hot_y + dy);
        drawn = drawn || (image.valid(at) && qAlpha(image.pixel(at)) > 0);
      }
    }
    EXPECT_TRUE(drawn);
  }
  EXPECT_EQ(numbers.size(), 37u);
  EXPECT_TRUE(numbers.count(99));
  EXPECT_EQ(cursor_get(0), nullptr);
  EXPECT_EQ(cursor_get(37), nullptr);

  QWidget window;
  window_set_cursor(&window, 14);
  EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);
  // An unregistered number replaces the cross with the arrow instead of leaving it.
  window_set_cursor(&window, 1000);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  // A null widget must be tolerated; there is nothing to compare, the call just has to return.
  window_set_cursor(nullptr, 14);
}

TEST(Cursors, TheCommittedImagesAreWhatTheScriptDraws) {
  if (!zef_test::python_available()) GTEST_SKIP() << "no python3";
  zef_test::TempDir temp;
  const char* names[] = {"C_ZOOM_IN", "C_ROTATE", "C_DRAW_RRECT"};
  std::vector<std::string> arguments{temp.path().string()};
  for (const char* name : names) arguments.push_back(name);
  ASSERT_TRUE(zef_test::run_python_script("resources/cursors/make_cursors.py", arguments));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string made = zef_test::read_file(temp / (std::string(name) + ".png"));
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made, zef_test::read_file(zef_test::source_file("resources/cursors/" + std::string(name) + ".png")));
  }
}
