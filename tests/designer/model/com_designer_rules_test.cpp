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
    bool keypad;
    eDesignerFocus focus;
    rDesignerKey route;
  };
  constexpr eDesignerFocus E = eDesignerFocus::Elsewhere, C = eDesignerFocus::Canvas, T = eDesignerFocus::ElementTree;
  const rCase cases[] = {
      {"Escape", Qt::Key_Escape, false, E, {DKEY_ESCAPE, 0}},
      {"Space", Qt::Key_Space, false, E, {DKEY_PANE, ' '}},
      {"Page Up", Qt::Key_PageUp, false, C, {DKEY_PANE, 'd'}},
      {"Page Down", Qt::Key_PageDown, false, E, {DKEY_PANE, 'c'}},
      {"Home", Qt::Key_Home, false, E, {DKEY_PANE, 'a'}},
      {"End", Qt::Key_End, false, E, {DKEY_PANE, 'z'}},
      {"Left to a view", Qt::Key_Left, false, E, {DKEY_PANE, 'q'}},
      {"Up to a view", Qt::Key_Up, false, E, {DKEY_PANE, 'w'}},
      {"Right to a view", Qt::Key_Right, false, E, {DKEY_PANE, 'e'}},
      {"Down to a view", Qt::Key_Down, false, E, {DKEY_PANE, 's'}},
      {"Left to the canvas", Qt::Key_Left, false, C, {DKEY_CANVAS, 'q'}},
      {"Up to the canvas", Qt::Key_Up, false, C, {DKEY_CANVAS, 'w'}},
      {"Right to the canvas", Qt::Key_Right, false, C, {DKEY_CANVAS, 'e'}},
      {"Down to the canvas", Qt::Key_Down, false, C, {DKEY_CANVAS, 's'}},
      {"keypad *", Qt::Key_Asterisk, true, E, {DKEY_PANE, '*'}},
      {"keypad +", Qt::Key_Plus, true, E, {DKEY_PANE, '+'}},
      {"keypad -", Qt::Key_Minus, true, E, {DKEY_PANE, '-'}},
      {"* of the letters", Qt::Key_Asterisk, false, E, {}},
      {"- of the letters", Qt::Key_Minus, false, E, {}},
      {"F1", Qt::Key_F1, false, E, {DKEY_HELP, 0}},
      // Delete removes the selected element from the tree and the canvas only: in a field it
      // is the field's.
      {"Delete elsewhere", Qt::Key_Delete, false, E, {}},
      {"Delete on the canvas", Qt::Key_Delete, false, C, {DKEY_REMOVE, 0}},
      {"Delete on the tree", Qt::Key_Delete, false, T, {DKEY_REMOVE, 0}},
      {"keypad Delete on the tree", Qt::Key_Delete, true, T, {DKEY_REMOVE, 0}},
      // The composer's own keys are not the designer's.
      {"F2", Qt::Key_F2, false, E, {}},
      {"F3", Qt::Key_F3, false, E, {}},
      {"a letter", Qt::Key_A, false, C, {}},
  };
  for (const rCase& c : cases) EXPECT_EQ(designer_key_route(c.key, c.keypad, c.focus), c.route) << c.name;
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
