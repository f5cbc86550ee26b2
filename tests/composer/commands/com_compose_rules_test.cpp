// The composer window's rules without a window: the file-name caption, where a key goes,
// Escape's tool, the selector width and the layout file.
#include "composer/commands/com_compose_rules.h"

#include <Qt>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "composer/canvas/com_canvas_modes.h"
#include "support/zef_test.h"

namespace {

TEST(ComposeRules, FileNameCaptionByNameAndModifiedFlag) {
  struct rCase {
    const char* name;
    bool modified;
    const char* caption;
    bool bold;
  } const cases[] = {
      {"/home/u/a b.Screenshot", true, "[ */home/u/a b.Screenshot ]", true},
      {"/home/u/a b.Screenshot", false, "[ /home/u/a b.Screenshot ]", false},
      {"", true, "[ *New Composition ]", true},
      {"", false, "[ New Composition ]", false},
  };
  for (const rCase& c : cases) {
    const rFileNameCaption got = file_name_caption(c.name, c.modified);
    EXPECT_EQ(got.caption, c.caption) << c.name << " " << c.modified;
    EXPECT_EQ(got.bold, c.bold) << c.name << " " << c.modified;
  }
}

// One unit per character: a width of n holds n characters.
TEST(ComposeRules, FileNameCaptionLosesFoldersFirst) {
  const auto measure = [](std::string_view text) { return int32_t(text.size()); };
  struct rCase {
    const char* name;
    bool modified;
    int32_t width;
    const char* caption;
  } const cases[] = {
      {"", true, 5, "[ *New Composition ]"},
      {"/home/u/a.Screenshot", true, 100, "[ */home/u/a.Screenshot ]"},
      {"/home/u/a.Screenshot", true, 23, "[ *.../u/a.Screenshot ]"},
      {"/home/u/a.Screenshot", false, 20, "[ .../a.Screenshot ]"},
      {"/home/u/a.Screenshot", true, 3, "[ *.../a.Screenshot ]"},
      {"a.Screenshot", true, 3, "[ *a.Screenshot ]"},
  };
  for (const rCase& c : cases) {
    EXPECT_EQ(file_name_caption_fit(c.name, c.modified, c.width, measure), c.caption) << c.name << " " << c.width;
  }
}

TEST(ComposeRules, KeysGoWhereTheirTableSends) {
  struct rCase {
    const char* name;
    int32_t key;
    bool keypad, canvas;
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

TEST(ComposeRules, EscapeCyclesTheTool) {
  struct rCase {
    int32_t mode;
    bool output;
    int32_t want;
  } const cases[] = {
      {CM_EDIT, false, CM_PAN},  {CM_PAN, false, CM_EDIT},    {CM_ZOOM, false, CM_EDIT},
      {CM_TEXT, false, CM_EDIT}, {CM_PAN, true, CM_ZOOM},     {CM_ZOOM, true, CM_PAN},
      {CM_EDIT, true, CM_PAN},
  };
  for (const rCase& c : cases) EXPECT_EQ(escape_next_mode(c.mode, c.output), c.want) << c.mode << " " << c.output;
}

TEST(ComposeRules, ASelectorTakesTheWidthOfTheLastVisibleNeighbourInItsDock) {
  struct rCase {
    const char* name;
    std::vector<rSelectorPanel> panels;
    size_t index;
    int32_t want;
  } const cases[] = {
      {"scene visible: the library takes its width", {{false, 1, 200}, {true, 1, 310}, {false, 1, 0}, {false, 1, 90}},
       3, 310},
      {"a later visible panel wins", {{true, 1, 250}, {true, 1, 330}, {false, 1, 0}, {false, 1, 0}}, 2, 330},
      {"one in another dock does not count", {{true, 2, 250}, {false, 1, 0}}, 1, -1},
      {"a visible panel keeps its own", {{true, 1, 250}, {true, 1, 330}}, 0, -1},
      {"a width of 0 is none", {{true, 1, 0}, {false, 1, 0}}, 1, -1},
      {"nothing visible", {{false, 1, 100}, {false, 1, 100}}, 0, -1},
      {"an index past the group", {{true, 1, 100}}, 4, -1},
  };
  for (const rCase& c : cases) EXPECT_EQ(selector_width(c.panels, c.index), c.want) << c.name;
}

TEST(ComposeRules, TheLayoutFileKeepsTheStateAndRefusesAnythingElse) {
  zef_test::TempDir dir;
  const std::string file = (dir.path() / cnComposeLayoutFile).string();
  std::string state(300, '\0');
  for (size_t i = 0; i < state.size(); ++i) state[i] = char(i * 7);
  ASSERT_TRUE(window_layout_write(file, state));
  std::string read;
  ASSERT_TRUE(window_layout_read(file, read));
  EXPECT_EQ(read, state);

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
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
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
