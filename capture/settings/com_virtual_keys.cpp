/*
 * Maps virtual key codes to the names shown for them and turns the capture settings into a hot key
 * with a readable description. The table is filled once, on first use, and shared by all callers.
 * Describing a key looks up its code there and passes the name found to the hot key formatter.
 */
#include "capture/settings/com_virtual_keys.h"

#include "capture/settings/com_capture_commons.h"

namespace {

struct rNamedKey {
  const char* name;
  int32_t code;
};

// The keys after the letters, digits and the number pad, in the list's order.
constexpr rNamedKey kNamedKeys[] = {
    {"Print Screen", 44}, {"Num Lock", 144},   {"Backspace", 8},     {"Enter", 13},       {"Escape", 27},
    {"Space", 32},        {"Left Arrow", 37},  {"Right Arrow", 39},  {"Up Arrow", 38},    {"Down Arrow", 40},
    {"Page Up", 33},      {"Page Down", 34},   {"Home", 36},         {"End", 35},         {"Insert", 45},
    {"Delete", 46},       {"Add", 107},        {"Subtract", 109},    {"Multiply", 106},   {"Divide", 111},
    {"Decimal", 110},     {"Separator", 108},
};

void fill(cVirtualKeys& keys) {
  // F1 gets 111 + 1 = 112 and F12 gets 123.
  for (int32_t i = 1; i <= 12; ++i) keys.Add("F" + std::to_string(i), 111 + i);
  // The codes of letters and digits equal their ASCII values, so the character itself serves as
  // the code: 'A' is 65, '0' is 48.
  for (char c = 'A'; c <= 'Z'; ++c) keys.Add(std::string(1, c), c);
  for (char c = '0'; c <= '9'; ++c) keys.Add(std::string(1, c), c);
  // Number pad digits have codes of their own, 96 to 105, apart from the digits above.
  for (int32_t i = 0; i <= 9; ++i) keys.Add("Num Pad " + std::to_string(i), 96 + i);
  for (const rNamedKey& key : kNamedKeys) keys.Add(key.name, key.code);
}

}  // namespace

cVirtualKeys& virtual_keys() {
  static cVirtualKeys* const table = [] {
    auto* keys = new cVirtualKeys;  // lives to the end: windows may name keys while the program ends
    fill(*keys);
    return keys;
  }();
  return *table;
}

rHotKey capture_hot_key(const rCaptureCommons& commons) {
  rHotKey key;
  key.id = commons.hotkey_id;
  key.code = commons.vkey;
  key.alt = commons.alt, key.ctrl = commons.ctrl, key.shift = commons.shft, key.win_key = commons.wink;
  key.active = commons.act;
  return key;
}

bool virtual_key_describe(const rHotKey& key, std::string& text) {
  // Cleared before the lookup, so a code without a name leaves an empty text, not the caller's old
  // one.
  text.clear();
  const rVirtualKey* name = virtual_keys().FindByCode(key.code);
  if (!name) return false;
  cHotKeys::Describe(key, name->name, text);
  return true;
}
