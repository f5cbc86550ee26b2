// The designer window's rules: where keys go, the tool Escape chooses, and the overlay's
// delayed redraw.
#include "designer/model/com_designer_rules.h"

#include <Qt>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DesignerRules, TheKeyTable) {
  struct rCase {
    const char* name;
    int32_t key;
    bool keypad, canvas;
    rDesignerKey route;
  };
  const rCase cases[] = {
      {"Escape", Qt::Key_Escape, false, false, {DKEY_ESCAPE, 0}},
      {"Space", Qt::Key_Space, false, false, {DKEY_PANE, ' '}},
      {"Page Up", Qt::Key_PageUp, false, true, {DKEY_PANE, 'd'}},
      {"Page Down", Qt::Key_PageDown, false, false, {DKEY_PANE, 'c'}},
      {"Home", Qt::Key_Home, false, false, {DKEY_PANE, 'a'}},
      {"End", Qt::Key_End, false, false, {DKEY_PANE, 'z'}},
      {"Left to a view", Qt::Key_Left, false, false, {DKEY_PANE, 'q'}},
      {"Up to a view", Qt::Key_Up, false, false, {DKEY_PANE, 'w'}},
      {"Right to a view", Qt::Key_Right, false, false, {DKEY_PANE, 'e'}},
      {"Down to a view", Qt::Key_Down, false, false, {DKEY_PANE, 's'}},
      {"Left to the canvas", Qt::Key_Left, false, true, {DKEY_CANVAS, 'q'}},
      {"Up to the canvas", Qt::Key_Up, false, true, {DKEY_CANVAS, 'w'}},
      {"Right to the canvas", Qt::Key_Right, false, true, {DKEY_CANVAS, 'e'}},
      {"Down to the canvas", Qt::Key_Down, false, true, {DKEY_CANVAS, 's'}},
      {"keypad *", Qt::Key_Asterisk, true, false, {DKEY_PANE, '*'}},
      {"keypad +", Qt::Key_Plus, true, false, {DKEY_PANE, '+'}},
      {"keypad -", Qt::Key_Minus, true, false, {DKEY_PANE, '-'}},
      {"* of the letters", Qt::Key_Asterisk, false, false, {}},
      {"- of the letters", Qt::Key_Minus, false, false, {}},
      {"F1", Qt::Key_F1, false, false, {DKEY_HELP, 0}},
      // The composer's own keys are not the designer's.
      {"Delete", Qt::Key_Delete, false, false, {}},
      {"Delete on the canvas", Qt::Key_Delete, false, true, {}},
      {"F2", Qt::Key_F2, false, false, {}},
      {"F3", Qt::Key_F3, false, false, {}},
      {"a letter", Qt::Key_A, false, true, {}},
  };
  for (const rCase& c : cases) EXPECT_EQ(designer_key_route(c.key, c.keypad, c.canvas), c.route) << c.name;
}

// Escape twice gives the canvas its tool back; without a tool it gives the remembered one.
TEST(DesignerRules, EscapeTakesTheToolAndGivesItBack) {
  for (int32_t tool : {DESIGN_TOOL_EDIT, DESIGN_TOOL_PAN, DESIGN_TOOL_ZOOM}) {
    int32_t remembered = DESIGN_TOOL_EDIT;
    const int32_t none = escape_tool(tool, remembered);
    EXPECT_EQ(none, DESIGN_TOOL_NONE);
    EXPECT_EQ(escape_tool(none, remembered), tool);
  }
  int32_t odd = 7;
  EXPECT_EQ(escape_tool(DESIGN_TOOL_NONE, odd), DESIGN_TOOL_EDIT) << "anything else gives Edit";
}

TEST(DesignerRules, TheOverlayRedrawsOnTheFifthTick) {
  cOverlayCountdown overlay;
  EXPECT_FALSE(overlay.Tick()) << "resting";
  overlay.Start();
  std::string ticks;
  for (int i = 0; i < 7; ++i) ticks += overlay.Tick() ? 'R' : '.';
  EXPECT_EQ(ticks, "....R..");
  EXPECT_FALSE(overlay.Active());
  // A start while counting begins again.
  overlay.Start();
  overlay.Tick();
  overlay.Tick();
  overlay.Start();
  ticks.clear();
  for (int i = 0; i < 6; ++i) ticks += overlay.Tick() ? 'R' : '.';
  EXPECT_EQ(ticks, "....R.");
}

}  // namespace
