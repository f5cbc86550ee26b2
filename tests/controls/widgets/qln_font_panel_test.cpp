/*
 * Checks how a font record follows the panel bound to it: edits are written through at once while
 * attached, the handler runs per edit or once on detaching, and closing also stores the typed
 * size.
 */
#include "controls/widgets/qln_font_panel.h"

#include <gtest/gtest.h>

namespace {

TEST(FontPanel, BoldOrItalicTwiceRestoresTheByte) {
  for (uint8_t bit : {uint8_t(FONT_STYLE_BOLD), uint8_t(FONT_STYLE_ITALIC)}) {
    rFontState state;
    // Bold (1) is set in 0xA5 and italic (2) is clear, so the first toggle returns false and
    // leaves 0xA4, or returns true and leaves 0xA7.
    state.style = 0xA5;
    cFontPanelBinding panel;
    panel.Attach(&state, false, {});
    EXPECT_EQ(panel.ToggleStyle(bit), (0xA5 & bit) == 0);
    EXPECT_EQ(state.style, uint8_t(0xA5 ^ bit));
    panel.ToggleStyle(bit);
    EXPECT_EQ(state.style, 0xA5);
  }
}

TEST(FontPanel, WhenTheCallerHearsOfChanges) {
  for (bool notify_on_close : {false, true}) {
    rFontState state;
    int calls = 0;
    cFontPanelBinding panel;
    panel.Attach(&state, notify_on_close, [&calls] { ++calls; });
    panel.SetFace("Verdana");
    panel.SetSize(20);
    panel.ToggleStyle(FONT_STYLE_BOLD);
    // Written at once either way.
    EXPECT_EQ(state.face, "Verdana");
    EXPECT_EQ(state.size, 20);
    EXPECT_EQ(calls, notify_on_close ? 0 : 3);
    panel.Detach();
    EXPECT_EQ(calls, notify_on_close ? 1 : 3);
    // A second Detach must not notify again, and later edits must not reach the record.
    panel.Detach();
    panel.SetSize(30);
    EXPECT_EQ(calls, notify_on_close ? 1 : 3);
    EXPECT_EQ(state.size, 20);
    EXPECT_FALSE(panel.Attached());
  }
}

TEST(FontPanel, TheTypedSizeTakesEffectOnClose) {
  const struct {
    const char* typed;
    int32_t size;
  } cases[] = {{"150", 99}, {"abc", 1}, {"", 1}, {"-5", 1}, {"14", 14}, {"1x2", 12}, {"99999999999", 99}};
  // Stray letters are skipped, so "1x2" gives 12, and results are held to 1 to 99, even past 32
  // bits.
  for (const auto& c : cases) {
    rFontState state;
    int calls = 0;
    cFontPanelBinding panel;
    panel.Attach(&state, true, [&calls] { ++calls; });
    panel.Close(c.typed);
    EXPECT_EQ(state.size, c.size) << c.typed;
    EXPECT_EQ(calls, 1);
  }
}

}  // namespace
