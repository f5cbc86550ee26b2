// The composer window's own rules without a window: the file-name caption, Escape's tool and
// the selector width.
#include "composer/commands/com_compose_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer/canvas/com_canvas_modes.h"
#include "support/zef_test.h"

namespace {

TEST(ComposeRules, FileNameCaptionByNameAndModifiedFlag) {
  // The star and the bold face both follow the modified flag, and an empty name reads as a new
  // composition in either state.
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
  // Counts bytes, which equals characters only because the names below are plain ASCII.
  const auto measure = [](std::string_view text) { return int32_t(text.size()); };
  // The brackets and the star count towards the width. The full modified caption takes 25 units,
  // so at 23 the leading folder gives way to "..." and the result fits exactly. Unmodified,
  // keeping "u/" would take 22, so at 20 that folder goes too. The file name itself is never cut:
  // at width 3 it stays whole although it does not fit, as does the text for an empty name.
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

TEST(ComposeRules, EscapeCyclesTheTool) {
  // In the scene view Escape leads from the other tools to editing, and from editing to panning.
  // In the output view it swaps panning and zooming, and never leads to editing.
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
  // A panel lists whether it is visible, its dock and its width. The answer -1 means there is no
  // width to take over, which covers a panel that is itself visible, a neighbour in another dock,
  // a width of 0 and an index outside the group. With 250 and 330 both visible, the later 330
  // wins.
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

}  // namespace
