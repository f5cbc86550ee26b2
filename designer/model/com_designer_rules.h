// The designer window's small rules, without a window: where a key goes, which canvas tool
// Escape chooses, and the delayed redraw of the edit overlay.
//
//   rDesignerKey k = designer_key_route(Qt::Key_PageDown, false, eDesignerFocus::Elsewhere);  // 'c' to a pane
//   int32_t tool = escape_tool(current, remembered);                       // 0, then back
//   cOverlayCountdown overlay; overlay.Start(); ... if (overlay.Tick()) redraw();
//
// Pure routines, UI thread.
#pragma once

#include <cstdint>

// The canvas tools: none, Edit, Pan, Zoom.
enum eDesignTool : int32_t { DESIGN_TOOL_NONE = 0, DESIGN_TOOL_EDIT = 1, DESIGN_TOOL_PAN = 2, DESIGN_TOOL_ZOOM = 3 };

// ---- the key preview ----

enum eDesignerKeyAction : uint8_t {
  DKEY_PASS = 0,  // the key goes on unchanged
  DKEY_ESCAPE,    // the canvas tool (escape_tool); swallowed
  DKEY_CANVAS,    // code to the canvas
  DKEY_PANE,      // code to the focused thumbnail view, when one is
  DKEY_HELP,      // F1: the help centre
  DKEY_REMOVE,    // Delete on the element tree or the canvas: "Remove Item", with its question
};

struct rDesignerKey {
  uint8_t action = DKEY_PASS;
  int32_t code = 0;  // the thumbnail views' code (' ', 'd', 'c', 'a', 'z', 'q' ... '*')
  bool operator==(const rDesignerKey&) const = default;
};
// Where the keyboard focus is when a key comes.
enum class eDesignerFocus : uint8_t { Elsewhere, Canvas, ElementTree };

// qt_key: the Qt key; keypad: from the numeric keypad; focus: who has the keyboard. Space,
// Page Up and Down, Home and End and the keypad's *, + and - go to a thumbnail view; the
// arrows to the canvas when it has the focus, else to a view; Delete removes the selected
// element only from the tree or the canvas (elsewhere it is a field's own key).
rDesignerKey designer_key_route(int32_t qt_key, bool keypad, eDesignerFocus focus);

// Escape: a canvas with a tool remembers it and gets none; a canvas without one gets the
// remembered tool back (Pan, Zoom, else Edit).
int32_t escape_tool(int32_t current, int32_t& remembered);

// ---- the edit overlay's delayed redraw ----

// Started by a change that moves the overlay (a new selection while a canvas tool is
// active); ticked every 50 ms, it asks for the redraw on its fifth tick, 200 to 250 ms
// later, and then rests. A start while counting begins again.
class cOverlayCountdown {
public:
  void Start() { mState = 10; }
  // True on the tick that redraws.
  bool Tick();
  bool Active() const { return mState != 0; }

private:
  int32_t mState = 0;  // 0 resting, 10 started, 11 counting
  int32_t mTicks = 0;
};
