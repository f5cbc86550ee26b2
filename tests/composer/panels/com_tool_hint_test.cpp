// The tool hint window: its key parser answers only the current tool and its defaults,
// never a variation, and the window is never shown.
#include "composer/panels/com_tool_hint.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "controls/widgets/qln_menus.h"

namespace {

TEST(ToolHint, ParseKeyAnswersOnlyTheCurrentToolAndItsDefaults) {
  struct rCase {
    const char* key;
    bool answers;
  };
  const rCase cases[] = {
      {"sh:star", false}, {"sh:rect", false}, {"co:FF0000", false}, {"pr:3", false},
      {"ct", false},      {"df", false},      {"", false},          {":ct", false},
      {"ct:", true},      {"ct:anything", true}, {"df:", true},     {"df:1:2", true},
  };
  TToolHint hint(nullptr, 200, 200, 30);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.key);
    const rToolProfile* before = hint.Preview();
    const rToolProfile* answer = hint.ParseKey(c.key);
    EXPECT_EQ(answer != nullptr, c.answers);
    if (!answer) {
      // No answer leaves the last preview as it was.
      EXPECT_EQ(hint.Preview(), before);
      continue;
    }
    EXPECT_EQ(answer, hint.Preview());
    EXPECT_EQ(answer->kind, PROFILE_NONE);
    EXPECT_FALSE(answer->HoldsRecord());
  }
  EXPECT_TRUE(hint.Key().empty());
  EXPECT_EQ(hint.CurrentTool().kind, PROFILE_NONE);
  EXPECT_FALSE(hint.CurrentTool().HoldsRecord());
}

TEST(ToolHint, IsNeverShownAndClearsItsPainter) {
  TToolHint hint(nullptr, 200, 200, 30);
  EXPECT_FALSE(hint.isVisible());
  EXPECT_EQ(hint.size(), QSize(200, 200));
  EXPECT_EQ(hint.Timer()->interval(), 30);
  ASSERT_NE(hint.Painter()->GetBuffer(20, 10), nullptr);
  EXPECT_EQ(hint.Painter()->BufferCount(), 1);
  hint.ClearPainter();
  EXPECT_EQ(hint.Painter()->BufferCount(), 0);
}

}  // namespace
