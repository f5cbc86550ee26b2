/*
 * Checks the table of keys offered for the hot key and the text made from a stored key. The first
 * test pins positions, names and codes, which a selection by stored code relies on; the second
 * passes settings through the hot key to its description.
 */
#include "capture/settings/com_virtual_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "capture/settings/com_capture_commons.h"

namespace {

TEST(VirtualKeys, TheTableHoldsEightyKeysInListOrderEachCodeOnce) {
  const cVirtualKeys& keys = virtual_keys();
  ASSERT_EQ(keys.Count(), cnVirtualKeyCount);
  // Indexes count from 1 and the rows pin the ends of the runs: A is 13 with code 65, Z is 38 with
  // code 90, both 25 further on. Position does not follow code everywhere: 79 holds 110 and 80
  // holds 108.
  struct rCase {
    int32_t index;
    const char* name;
    int32_t code;
  } const cases[] = {
      {1, "F1", 112},          {12, "F12", 123},       {13, "A", 65},           {38, "Z", 90},
      {39, "0", 48},           {48, "9", 57},          {49, "Num Pad 0", 96},   {58, "Num Pad 9", 105},
      {59, "Print Screen", 44}, {60, "Num Lock", 144}, {61, "Backspace", 8},    {64, "Space", 32},
      {65, "Left Arrow", 37},  {66, "Right Arrow", 39}, {67, "Up Arrow", 38},   {68, "Down Arrow", 40},
      {72, "End", 35},         {75, "Add", 107},       {79, "Decimal", 110},    {80, "Separator", 108},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rVirtualKey* key = keys.Item(c.index);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, c.name);
    EXPECT_EQ(key->code, c.code);
  }
  // One step outside either end gives null, not a neighbouring entry.
  EXPECT_EQ(keys.Item(0), nullptr);
  EXPECT_EQ(keys.Item(81), nullptr);
  // A code twice would make the list select the wrong entry for a stored key.
  std::set<int32_t> codes;
  for (int32_t i = 1; i <= keys.Count(); ++i) codes.insert(keys.Item(i)->code);
  // The set drops repeats, so its size equals the count only if every code is different.
  EXPECT_EQ(int32_t(codes.size()), cnVirtualKeyCount);
  // One table: every caller gets the same one.
  EXPECT_EQ(&virtual_keys(), &keys);
}

TEST(VirtualKeys, DescribesTheSettingsKeyOrReportsACodeOutsideTheTable) {
  struct rCase {
    int32_t vkey;
    bool alt, ctrl, shft, wink;
    bool named;
    const char* text;
  } const cases[] = {
      {120, true, true, false, false, true, "Alt+Ctrl+F9"},
      {32, false, false, true, true, true, "Shift+Super+Space"},
      {44, false, false, false, false, true, "Print Screen"},
      {108, true, true, true, true, true, "Alt+Ctrl+Shift+Super+Separator"},
      {0, true, false, false, false, false, ""},
      {-7, false, true, false, false, false, ""},
      {255, false, true, false, false, false, ""},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.text);
    rCaptureCommons commons;
    commons.vkey = c.vkey;
    commons.alt = c.alt, commons.ctrl = c.ctrl, commons.shft = c.shft, commons.wink = c.wink;
    // Starts with text in it, so the failing rows prove that the call empties the string.
    std::string text = "left over";
    EXPECT_EQ(virtual_key_describe(capture_hot_key(commons), text), c.named);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
