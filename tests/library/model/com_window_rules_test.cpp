// The editor windows' shared rules without a window: where a key goes and the layout file.
#include "library/model/com_window_rules.h"

#include <Qt>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/zef_test.h"

namespace {

// Checks two independent rules. A key code, with flags for the keypad and the canvas, is turned
// into a route and a character, compared together against a table. The layout state is written to
// a file and read back unchanged, then the same file is overwritten with broken texts that the
// reader has to refuse, and finally written once more to see that nothing is left beside it.
TEST(WindowRules, KeysGoWhereTheirTableSends) {
  struct rCase {
    const char* name;
    int32_t key;
    bool keypad, canvas;
    // The character alone does not settle the meaning: 'd' is Page Up when sent to the pane and
    // Delete when sent to the canvas. Arrows keep their letter and change only the destination, as
    // Left gives 'q' in both places.
    rKeyRoute want;
  } const cases[] = {
      {"Escape", Qt::Key_Escape, false, true, {KEY_ESCAPE, 0}},
      {"Space", Qt::Key_Space, false, true, {KEY_PANE, 32}},
      {"Page Up", Qt::Key_PageUp, false, false, {KEY_PANE, 'd'}},
      {"Page Down", Qt::Key_PageDown, false, false, {KEY_PANE, 'c'}},
      {"End", Qt::Key_End, false, false, {KEY_PANE, 'z'}},
      {"Home", Qt::Key_Home, false, false, {KEY_PANE, 'a'}},
      {"Left on the canvas", Qt::Key_Left, false, true, {KEY_CANVAS, 'q'}},
      {"Up on the canvas", Qt::Key_Up, false, true, {KEY_CANVAS, 'w'}},
      {"Right on the canvas", Qt::Key_Right, false, true, {KEY_CANVAS, 'e'}},
      {"Down on the canvas", Qt::Key_Down, false, true, {KEY_CANVAS, 's'}},
      {"Left elsewhere", Qt::Key_Left, false, false, {KEY_PANE, 'q'}},
      {"Down elsewhere", Qt::Key_Down, false, false, {KEY_PANE, 's'}},
      {"Delete on the canvas", Qt::Key_Delete, false, true, {KEY_CANVAS, 'd'}},
      {"Delete elsewhere", Qt::Key_Delete, false, false, {KEY_SWALLOW, 0}},
      {"keypad *", Qt::Key_Asterisk, true, false, {KEY_PANE, '*'}},
      {"keypad +", Qt::Key_Plus, true, true, {KEY_PANE, '+'}},
      {"keypad -", Qt::Key_Minus, true, false, {KEY_PANE, '-'}},
      {"+ of the main keys", Qt::Key_Plus, false, false, {KEY_PASS, 0}},
      {"F1", Qt::Key_F1, false, false, {KEY_HELP, 0}},
      {"F2", Qt::Key_F2, false, false, {KEY_SAVE_IMAGE, 0}},
      {"F3", Qt::Key_F3, false, false, {KEY_SEND_ALL, 0}},
      {"a letter", Qt::Key_A, false, true, {KEY_PASS, 0}},
  };
  for (const rCase& c : cases) EXPECT_EQ(key_route(c.key, c.keypad, c.canvas), c.want) << c.name;
}

TEST(WindowRules, TheLayoutFileKeepsTheStateAndRefusesAnythingElse) {
  zef_test::TempDir dir;
  const std::string file = (dir.path() / "layout.ini").string();
  std::string state(300, '\0');
  // 7 has no common factor with 256, so 256 steps pass through each byte value once and 300 bytes
  // cover them all, zero bytes and line ends included, which plain text in the file could not
  // carry.
  for (size_t i = 0; i < state.size(); ++i) state[i] = char(i * 7);
  ASSERT_TRUE(window_layout_write(file, state));
  std::string read;
  ASSERT_TRUE(window_layout_read(file, read));
  EXPECT_EQ(read, state);

  // AAAA is valid base64, so the rows with another heading or version are refused for that alone.
  // AAA is one character short of a group of four.
  struct rCase {
    const char* name;
    const char* text;
  } const broken[] = {
      {"empty", ""},
      {"another heading", "[Other]\nversion=1\nstate=AAAA\n"},
      {"another version", "[Quellon-Pictavon]\nversion=2\nstate=AAAA\n"},
      {"no state", "[Quellon-Pictavon]\nversion=1\n"},
      {"an empty state", "[Quellon-Pictavon]\nversion=1\nstate=\n"},
      {"not base64", "[Quellon-Pictavon]\nversion=1\nstate=!!!!\n"},
      {"a cut group", "[Quellon-Pictavon]\nversion=1\nstate=AAA\n"},
  };
  for (const rCase& c : broken) {
    // The unnamed stream closes at the end of this statement, so the text is on file before the
    // read below.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    // Filled beforehand so that the check for empty shows a failed read clearing the caller's
    // string.
    read = "left over";
    EXPECT_FALSE(window_layout_read(file, read)) << c.name;
    EXPECT_TRUE(read.empty()) << c.name;
  }
  EXPECT_FALSE(window_layout_read((dir.path() / "missing.ini").string(), read));
  // Written through a temporary file: nothing else is left beside it.
  ASSERT_TRUE(window_layout_write(file, state));
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
