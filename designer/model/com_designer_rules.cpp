/*
 * Holds the window's key routing, the Escape toggle and the overlay's delayed redraw as plain
 * state changes, with nothing drawn or sent here.
 */
#include "designer/model/com_designer_rules.h"

#include <Qt>

#include "library/model/com_window_rules.h"

rDesignerKey designer_key_route(int32_t qt_key, bool keypad, eDesignerFocus focus) {
  if (qt_key == Qt::Key_Delete)
    return focus == eDesignerFocus::Elsewhere ? rDesignerKey{} : rDesignerKey{DKEY_REMOVE, 0};
  // The composer's key table, less the keys of its own commands (F2, F3).
  const rKeyRoute route = key_route(qt_key, keypad, focus == eDesignerFocus::Canvas);
  switch (route.action) {
    case KEY_ESCAPE:
      return {DKEY_ESCAPE, 0};
    case KEY_CANVAS:
      // A canvas code of 'd' becomes the default key, DKEY_PASS, so it goes on unchanged.
      return route.code == 'd' ? rDesignerKey{} : rDesignerKey{DKEY_CANVAS, route.code};
    case KEY_PANE:
      return {DKEY_PANE, route.code};
    case KEY_HELP:
      return {DKEY_HELP, 0};
    default:
      return {};
  }
}

int32_t escape_tool(int32_t current, int32_t& remembered) {
  if (current != DESIGN_TOOL_NONE) {
    remembered = current;
    return DESIGN_TOOL_NONE;
  }
  // With Pan (2) active, the first Escape stores 2 and returns 0; the next finds 0 and returns 2.
  return remembered == DESIGN_TOOL_PAN || remembered == DESIGN_TOOL_ZOOM ? remembered : DESIGN_TOOL_EDIT;
}

bool cOverlayCountdown::Tick() {
  if (mState == 10) {
    mTicks = 0;
    mState = 11;
    return false;
  }
  if (mState != 11) return false;
  // The first tick only arms the count, the next three raise it to 3, and the fifth lands here.
  if (mTicks == 3) {
    mState = 0;
    return true;
  }
  ++mTicks;
  return false;
}
