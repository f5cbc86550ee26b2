/*
 * Turns virtual-key numbers into X key symbols, those into the keyboard's key codes, and plays
 * them as fake key events. The symbol comes from arithmetic for the regular ranges and from a
 * table for the rest. Each send opens its own display connection and closes it on return, so
 * nothing is shared between calls.
 */
#include "platform/zef_platform_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <vector>

namespace {

struct rKeyName {
  uint8_t virtual_key;
  uint32_t keysym;
};

// Keys outside the letters, digits, function keys and number pad, which follow a rule.
constexpr rKeyName cnKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},        {0x0C, XK_Clear},       {0x0D, XK_Return},
    {0x10, XK_Shift_L},   {0x11, XK_Control_L},  {0x12, XK_Alt_L},       {0x13, XK_Pause},
    {0x14, XK_Caps_Lock}, {0x1B, XK_Escape},     {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},      {0x23, XK_End},        {0x24, XK_Home},        {0x25, XK_Left},
    {0x26, XK_Up},        {0x27, XK_Right},      {0x28, XK_Down},        {0x2C, XK_Print},
    {0x2D, XK_Insert},    {0x2E, XK_Delete},     {0x2F, XK_Help},        {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},   {0x5D, XK_Menu},       {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},  {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L},    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L}, {0xA3, XK_Control_R},  {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon}, {0xBB, XK_equal},      {0xBC, XK_comma},       {0xBD, XK_minus},
    {0xBE, XK_period},    {0xBF, XK_slash},      {0xC0, XK_grave},       {0xDB, XK_bracketleft},
    {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// unique_ptr skips its deleter for null, so a failed open never reaches XCloseDisplay.
struct rDisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

uint32_t x11_keysym_from_virtual_key(uint8_t key) {
  // Letters give the lowercase symbol: 0x43 becomes XK_c. A capital needs its own Shift event from
  // the caller.
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
  if (key >= '0' && key <= '9') return XK_0 + (key - '0');
  if (key >= 0x60 && key <= 0x69) return XK_KP_0 + (key - 0x60);
  // 0x87 is 23 past 0x70 and gives XK_F24.
  if (key >= 0x70 && key <= 0x87) return XK_F1 + (key - 0x70);
  for (const rKeyName& name : cnKeys) {
    if (name.virtual_key == key) return name.keysym;
  }
  return 0;
}

bool x11_send_key_events(std::span<const rKeyEvent> events) {
  std::unique_ptr<Display, rDisplayClose> display(XOpenDisplay(nullptr));
  if (!display) return false;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) return false;
  // Every key is looked up before the first is sent: a stroke is sent whole or not at all.
  std::vector<KeyCode> codes;
  codes.reserve(events.size());
  for (const rKeyEvent& event : events) {
    const uint32_t keysym = x11_keysym_from_virtual_key(event.virtual_key);
    const KeyCode code = keysym ? XKeysymToKeycode(display.get(), keysym) : 0;
    // XKeysymToKeycode answers 0 for a symbol that no key of the current keyboard carries.
    if (code == 0) return false;
    codes.push_back(code);
  }
  // codes[i] belongs to events[i], as the loop above adds one code per event or returns. The last
  // argument is a delay in milliseconds; CurrentTime is 0, so there is none.
  for (size_t i = 0; i < events.size(); ++i) XTestFakeKeyEvent(display.get(), codes[i], events[i].down, CurrentTime);
  // Xlib buffers requests; this flushes them and waits until the server has processed them.
  XSync(display.get(), False);
  return true;
}
