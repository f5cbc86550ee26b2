// The pop-up's lists: styles found by their key, the entries' margins, and the two sets the
// designer fills (the import's choice, the message balloon).
#include "designer/model/com_popup_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/scenes/qln_commons_ui.h"
#include "framework/render/text/zef_font.h"

// A key ignores case and trailing blanks, but a leading blank or a shortened name is a different
// key, and an empty name finds nothing.
TEST(PopupStyles, FindStyleComparesKeys) {
  cPopupStyles styles;
  rPopupStyle* addon = styles.AddStyle("addon", 0xFF101010u, false, 0xFF000000u, 0xFF202020u);
  rPopupStyle* caption = styles.AddStyle("Caption", 0xFF303030u, false, 0xFF000000u, 0xFF303030u);
  const struct {
    const char* name;
    rPopupStyle* found;
  } cases[] = {
      {"addon", addon},    {"ADDON", addon},     {"AdDoN  ", addon},
      {" addon", nullptr}, {"caption", caption}, {"CAPTION ", caption}, {"capt", nullptr},
      {"", nullptr},
  };
  // The quotes in the message make blanks in a failing name visible.
  for (const auto& c : cases) EXPECT_EQ(styles.FindStyle(c.name), c.found) << "'" << c.name << "'";
  // The first of two styles of one key.
  styles.AddStyle("ADDON", 0, false, 0, 0);
  // The second style is stored under the same key, yet the search stops at the earlier one.
  EXPECT_EQ(styles.FindStyle("addon"), addon);
}

// A style made by AddStyle has no hover or pressed colours, and that goes with Reacts being false.
TEST(PopupStyles, OnlyButtonStylesReact) {
  cPopupStyles styles;
  rPopupStyle* plain = styles.AddStyle("plain", 0xFF101010u, true, 0xFF000000u, 0xFF202020u);
  // Each colour argument is a different number, so two swapped parameters show up in the checks
  // below.
  rPopupStyle* button = styles.AddButtonStyle("button", 1, false, 2, 3, 4, 5, 6, 7);
  EXPECT_FALSE(plain->Reacts());
  // The four colours joined by | give 0 only if each of them is 0.
  EXPECT_EQ(plain->hover1 | plain->hover2 | plain->pressed1 | plain->pressed2, 0u);
  EXPECT_TRUE(button->Reacts());
  // The arguments in the system's order: normal 1, shine, text, pressed 2, pressed 1,
  // hover 2, hover 1, normal 2.
  EXPECT_EQ(button->normal1, 1u);
  EXPECT_EQ(button->text_color, 2u);
  EXPECT_EQ(button->pressed2, 3u);
  EXPECT_EQ(button->pressed1, 4u);
  EXPECT_EQ(button->hover2, 5u);
  EXPECT_EQ(button->hover1, 6u);
  EXPECT_EQ(button->normal2, 7u);
  // Equal colours draw solid; a gradient is made once.
  EXPECT_EQ(plain->StateGradient(POPUP_HOVER), nullptr);
  cGradientLinearY* normal = plain->StateGradient(POPUP_NORMAL);
  EXPECT_NE(normal, nullptr);
  // The same pointer on the second call shows that the style keeps its gradient and does not build
  // another.
  EXPECT_EQ(plain->StateGradient(POPUP_NORMAL), normal);
}

// The offsets move base margins of 17 at the top, 30 at the sides and 20 at the bottom. With dx 5
// and dy 3 that makes 20, 35, 35 and 23; with -30 and -17 it makes 0, 0, 0 and 3.
TEST(PopupEntries, MarginsFollowTheOffsets) {
  cPopupEntries entries;
  const struct {
    double dx, dy;
    double top, left, right, bottom;
  } cases[] = {{0, 0, 17, 30, 30, 20}, {0, -8, 9, 30, 30, 12}, {5, 3, 20, 35, 35, 23}, {-30, -17, 0, 0, 0, 3}};
  for (const auto& c : cases) {
    rPopupEntry* e = entries.AddText("addon", "x", c.dx, c.dy, POPUP_ALIGN_CENTER, "", "US", "en");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->margin_top, c.top) << c.dx << "," << c.dy;
    EXPECT_EQ(e->margin_left, c.left);
    EXPECT_EQ(e->margin_right, c.right);
    EXPECT_EQ(e->margin_bottom, c.bottom);
    EXPECT_FALSE(e->close_after_click);
    EXPECT_FALSE(e->OnClick);
  }
  int32_t clicks = 0;
  rPopupEntry* action =
      entries.AddAction("addon", "go", 0, -8, POPUP_ALIGN_LEFT, "", "US", "en", [&](QWidget*) { ++clicks; });
  // Unlike the text entries above, an action carries a routine and closes the pop-up once clicked.
  EXPECT_TRUE(action->close_after_click);
  EXPECT_EQ(action->margin_top, 9);
  action->OnClick(nullptr);
  EXPECT_EQ(clicks, 1);
  // Four texts from the loop and the action make five. Items count from 1, so 0 and 6 are both
  // outside and give null.
  EXPECT_EQ(entries.Count(), 5);
  EXPECT_EQ(entries.Item(5), action);
  EXPECT_EQ(entries.Item(0), nullptr);
  EXPECT_EQ(entries.Item(6), nullptr);
  // Nothing is visible before a layout.
  EXPECT_EQ(entries.FirstVisible(), nullptr);
  EXPECT_EQ(entries.VisibleCount(), 0);
  // Set by hand in place of a layout; entries 1 and 2 stay hidden, so the first visible one is 3.
  entries.Item(3)->visible = entries.Item(4)->visible = true;
  EXPECT_EQ(entries.FirstVisible(), entries.Item(3));
  EXPECT_EQ(entries.VisibleCount(), 2);
}

// Runs the routines as clicks would and checks their order through the words they add to chosen.
TEST(PopupSets, ImportChoice) {
  cPopupStyles styles;
  cPopupEntries entries;
  std::string chosen;
  popup_import_choice(styles, entries,
                      {.insert = [&](QWidget*) { chosen += "insert "; },
                       .replace = [&](QWidget*) { chosen += "replace "; },
                       .append = [&](QWidget*) { chosen += "append "; }});
  std::string face;
  styles.Font().FaceName(face);
  EXPECT_EQ(face, "Verdana");
  rPopupStyle* caption = styles.FindStyle("caption");
  rPopupStyle* addon = styles.FindStyle("addon");
  ASSERT_TRUE(caption && addon);
  EXPECT_EQ(caption->normal1, color_rgb(197, 197, 197));
  EXPECT_EQ(caption->normal2, color_rgb(255, 255, 255));
  EXPECT_EQ(caption->text_color, 0xFFFFFFFFu);
  EXPECT_FALSE(caption->shine);
  EXPECT_FALSE(caption->Reacts());
  EXPECT_EQ(addon->hover1, color_rgb(254, 230, 175));
  EXPECT_EQ(addon->hover2, color_rgb(249, 139, 14));
  EXPECT_EQ(addon->pressed1, color_rgb(249, 139, 14));
  EXPECT_EQ(addon->pressed2, color_rgb(254, 230, 175));
  EXPECT_EQ(addon->text_color, 0xFF000000u);
  EXPECT_TRUE(addon->shine);
  // Has to stop the test on a wrong count, because the loop uses each item without a null check.
  ASSERT_EQ(entries.Count(), 4);
  const char* texts[] = {"~<b>Element from Library ...~>", "~<b>Insert~> to the Bottom",
                         "~<b>Replace~> existing (or Add)", "~<b>Append~> to the Top"};
  // Items count from 1 but the texts from 0, hence i - 1. Item 1 is the heading, with its own
  // style and no upward shift: its top margin is 17, the others' 17 - 8 = 9.
  for (int32_t i = 1; i <= 4; ++i) {
    rPopupEntry* e = entries.Item(i);
    EXPECT_EQ(e->text, texts[i - 1]);
    EXPECT_EQ(e->style_name, i == 1 ? "caption" : "addon");
    EXPECT_EQ(e->align, POPUP_ALIGN_CENTER);
    EXPECT_EQ(e->margin_top, i == 1 ? 17 : 9);
    EXPECT_EQ(e->language, "en");
    EXPECT_EQ(e->country, "US");
    // The heading has no routine and is passed over. Null will do as the widget, since the
    // routines above ignore it.
    if (e->OnClick) e->OnClick(nullptr);
  }
  EXPECT_EQ(chosen, "insert replace append ");
  EXPECT_TRUE(styles.has_caption);
  EXPECT_EQ(styles.line_spacing, 5.0);
}

TEST(PopupSets, MessageBalloon) {
  cPopupStyles styles;
  cPopupEntries entries;
  popup_message(styles, entries, color_rgb(255, 233, 155), "~<b>Wait please ...~>");
  uint32_t shade = 0, rich = 0;
  // The expected shades come from the same function, so this test fixes which shade goes to which
  // end and the alpha of 240, not the shades themselves.
  color_shades(color_rgb(255, 233, 155), shade, rich);
  EXPECT_EQ(styles.balloon1, color_with_alpha(rich, 240));
  EXPECT_EQ(styles.balloon2, color_with_alpha(shade, 240));
  EXPECT_EQ(styles.line_spacing, 6.0);
  EXPECT_FALSE(styles.has_caption);
  rPopupStyle* message = styles.FindStyle("message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->normal1, cnColorFloralWhite);
  EXPECT_EQ(message->normal2, cnColorAntiqueWhite);
  ASSERT_EQ(entries.Count(), 1);
  const rPopupEntry& e = *entries.Item(1);
  EXPECT_EQ(e.text, "~<b>Wait please ...~>");
  // No one pair of offsets gives these margins: by the rule of MarginsFollowTheOffsets a top of 15
  // means dy -2, which would leave 18 at the bottom, not 25.
  EXPECT_EQ(e.margin_top, 15);
  EXPECT_EQ(e.margin_left, 25);
  EXPECT_EQ(e.margin_right, 25);
  EXPECT_EQ(e.margin_bottom, 25);
  EXPECT_FALSE(e.OnClick);
}
