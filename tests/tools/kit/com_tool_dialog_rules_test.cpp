/*
 * Checks the rules that translate between stored annotation records and the radios, boxes and
 * spins of the tool dialogs, without building a widget. Many of the rules run both ways: a choice
 * is stored, read back and must show the same choice, and stored values outside the known set must
 * still end in a defined control state. The shape tests chain index, shape choice and parameter
 * kind, which in turn decides the spin ranges and the field a typed value goes to. Other tests
 * cover switches that change a second setting, the callout line pages and the locale box.
 */
#include "tools/kit/com_tool_dialog_rules.h"

#include <gtest/gtest.h>

#include "capture/records/com_annot_attr.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_i18n.h"

namespace {

// The two rules read the same number differently: an unknown type checks no radio (-1), as type 2
// does, while an unknown heading falls to the last radio, so 255 gives -1 and 3.
TEST(ToolDialogRules, ShadowRadiosShowWhatTheRecordHolds) {
  struct rCase {
    uint8_t value;
    int32_t type_radio, heading_radio;
  } cases[] = {{0, -1, 0}, {1, 0, 1}, {2, -1, 2}, {3, 1, 3}, {4, -1, 3}, {7, -1, 3}, {255, -1, 3}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.value));
    EXPECT_EQ(shadow_type_radio(c.value), c.type_radio);
    EXPECT_EQ(shadow_heading_radio(c.value), c.heading_radio);
  }
  EXPECT_EQ(shadow_type_of_radio(0), 1);
  EXPECT_EQ(shadow_type_of_radio(1), 3);
}

TEST(ToolDialogRules, SwitchingAShadowOnMakesAnOddTypeDrop) {
  struct rCase {
    uint8_t type;
    bool on;
    uint8_t after;
    // Expected return value: true when the type was altered, so that the type radios need loading
    // again.
    bool reload;
  } cases[] = {
      {2, true, 1, true}, {0, true, 1, true}, {9, true, 1, true},
      {3, true, 3, false}, {1, true, 1, false},
      {2, false, 2, false},  // off: a stored 3D stays, the radios are left alone
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.type) * 10 + c.on);
    rShadowAttr shadow;
    // Starts from the opposite switch state, so the call has to store the new one for the check to
    // pass.
    shadow.shd_using = !c.on;
    shadow.shd_type = c.type;
    EXPECT_EQ(shadow_set_using(shadow, c.on), c.reload);
    EXPECT_EQ(shadow.shd_using, c.on);
    EXPECT_EQ(shadow.shd_type, c.after);
  }
}

TEST(ToolDialogRules, NumberingSwitchesKeepOnlyNumberingConsistent) {
  struct rCase {
    const char* name;
    bool using_before, only_before;
    bool is_only_switch, on;
    // side_effect is the return value: true when the call also changed the other switch. Turning
    // only on with numbering off gives true, as numbering comes on with it; with numbering already
    // on it gives false.
    bool using_after, only_after, side_effect;
  } cases[] = {
      {"only on turns numbering on", false, false, true, true, true, true, true},
      {"only on with numbering on", true, false, true, true, true, true, false},
      {"only off keeps numbering", true, true, true, false, true, false, false},
      {"numbering off clears only", true, true, false, false, false, false, true},
      {"numbering off without only", true, false, false, false, false, false, false},
      {"numbering on keeps only off", false, false, false, true, true, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rTNumbering numbering;
    numbering.num_using = c.using_before;
    // The only switch is not part of the record; it goes in by reference and the rule may write
    // it.
    bool only = c.only_before;
    const bool side = c.is_only_switch ? numbering_set_only(numbering, only, c.on)
                                       : numbering_set_using(numbering, only, c.on);
    EXPECT_EQ(numbering.num_using, c.using_after);
    EXPECT_EQ(only, c.only_after);
    EXPECT_EQ(side, c.side_effect);
  }
}

TEST(ToolDialogRules, CustomTextNeedsNumberingAndCustomModeAndLosesTrailingBlanks) {
  struct rCase {
    bool using_, auto_, enabled;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
  for (const rCase& c : cases) {
    rTNumbering numbering;
    numbering.num_using = c.using_;
    numbering.num_auto = c.auto_;
    EXPECT_EQ(numbering_custom_enabled(numbering), c.enabled) << c.using_ << c.auto_;
  }
  // The explicit length keeps the zero bytes in the string. Blanks and zero bytes at the end are
  // cut even when mixed, so the eight characters become three; the blank between A and b stays.
  EXPECT_EQ(numbering_custom_text(std::string("A b  \0 \0", 8)), "A b");
  EXPECT_EQ(numbering_custom_text("   "), "");
  EXPECT_EQ(numbering_custom_text(" x"), " x");
}

TEST(ToolDialogRules, NumberingPositionsBothWays) {
  // Every radio stores a pair that shows the same radio again.
  for (int32_t radio = NUMBERING_POS_TL; radio <= NUMBERING_POS_BR; ++radio) {
    rTNumbering numbering;
    numbering_set_position(numbering, radio);
    EXPECT_EQ(numbering_position_radio(numbering.num_alhor, numbering.num_alver), radio);
  }
  struct rCase {
    uint8_t horizontal, vertical;
    // Horizontal 1 is left, 3 centre and other values right; vertical 4 is top, and what is
    // neither top nor middle is bottom. That makes {9, 9} bottom right, and {3, 3}, which has no
    // radio of its own, bottom centre.
    int32_t radio;
  } cases[] = {
      {1, 4, NUMBERING_POS_TL}, {3, 4, NUMBERING_POS_TC}, {2, 4, NUMBERING_POS_TR},
      {1, 3, NUMBERING_POS_L},  {2, 3, NUMBERING_POS_R},  {1, 5, NUMBERING_POS_BL},
      {3, 5, NUMBERING_POS_BC}, {2, 5, NUMBERING_POS_BR},
      {3, 3, NUMBERING_POS_BC},  // no middle cell
      {0, 4, NUMBERING_POS_TR}, {9, 9, NUMBERING_POS_BR}, {1, 0, NUMBERING_POS_BL},
  };
  for (const rCase& c : cases)
    EXPECT_EQ(numbering_position_radio(c.horizontal, c.vertical), c.radio) << int(c.horizontal) << "," << int(c.vertical);
  rTNumbering numbering;
  // Index 8 ends in the pair 1 and 4, which the table above shows as top left.
  numbering_set_position(numbering, 8);
  EXPECT_EQ(numbering.num_alhor, 1);
  EXPECT_EQ(numbering.num_alver, 4);
}

TEST(ToolDialogRules, TextAlignMapping) {
  struct rCase {
    uint8_t align;
    // Stored aligns do not follow the order of the box: 3 is the second entry and 2 the third. The
    // other values tried, 0 and those above 3, show the first.
    int32_t index;
  } cases[] = {{1, 0}, {3, 1}, {2, 2}, {0, 0}, {4, 0}, {6, 0}, {200, 0}};
  for (const rCase& c : cases) EXPECT_EQ(text_align_index(c.align), c.index) << int(c.align);
  EXPECT_EQ(text_align_of_index(0), 1);
  EXPECT_EQ(text_align_of_index(1), 3);
  EXPECT_EQ(text_align_of_index(2), 2);
}

TEST(ToolDialogRules, BodyShapesBothWays) {
  struct rCase {
    int32_t index;
    const char* caption;
    // The nine entries share four kinds; the flags rcorn, circl and small, in that order after the
    // kind, tell apart the entries of one kind. Kind 2 with circl and small is entry 3, with circl
    // alone entry 2 and without circl entry 4.
    rShapeChoice stored;  // chosen over a shape with every flag off
  } cases[] = {
      {0, "Rectangle", {1, false, false, false}},       {1, "Rounded Rectangle", {1, true, false, false}},
      {2, "Circle on Width", {2, false, true, false}},  {3, "Circle on Height", {2, false, true, true}},
      {4, "Ellipse", {2, false, false, false}},         {5, "Polygon on Width", {3, false, false, false}},
      {6, "Polygon on Height", {3, false, false, true}}, {7, "Star on Width", {4, false, false, false}},
      {8, "Star on Height", {4, false, false, true}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_STREQ(body_shape_caption(c.index), c.caption);
    const rShapeChoice chosen = body_shape_choose({}, c.index);
    EXPECT_EQ(chosen.kind, c.stored.kind);
    EXPECT_EQ(chosen.rcorn, c.stored.rcorn);
    EXPECT_EQ(chosen.circl, c.stored.circl);
    EXPECT_EQ(chosen.small, c.stored.small);
    EXPECT_EQ(body_shape_index(chosen), c.index);
  }
  // "Star on Height" then "Ellipse" keeps shp_small; an ellipse shows "Ellipse" whatever it holds.
  const rShapeChoice ellipse = body_shape_choose(body_shape_choose({}, 8), 4);
  EXPECT_TRUE(ellipse.small);
  EXPECT_EQ(body_shape_index(ellipse), 4);
  EXPECT_EQ(body_shape_index({SHAPE_KIND_ELLIPSE, true, false, false}), 4);
  // A kind outside 1 to 4 matches no entry, even with its three flags set.
  for (uint8_t kind : {0, 5, 9, 255}) EXPECT_EQ(body_shape_index({kind, true, true, true}), -1) << int(kind);
  EXPECT_EQ(body_shape_choose({7, true, true, true}, 9).kind, 7);  // no such entry: held shape
}

TEST(ToolDialogRules, BadgeShapesBothWaysKeepSmall) {
  const char* captions[] = {"Rectangle", "Rounded Rectangle", "Circle", "Ellipse", "Polygon", "Star"};
  for (int32_t index = 0; index < cnBadgeShapes; ++index) {
    SCOPED_TRACE(index);
    EXPECT_STREQ(badge_shape_caption(index), captions[index]);
    // The badge list has no separate entries by width and height, so small is not part of the
    // choice and must come through it unchanged in both states.
    for (bool small : {false, true}) {
      const rShapeChoice chosen = badge_shape_choose({0, false, false, small}, index);
      EXPECT_EQ(chosen.small, small);
      EXPECT_EQ(badge_shape_index(chosen), index);
    }
  }
  EXPECT_EQ(badge_shape_index({SHAPE_KIND_NONE, false, false, false}), -1);
  EXPECT_EQ(badge_shape_index({9, false, false, false}), -1);
}

TEST(ToolDialogRules, ParameterSpinsPerShape) {
  struct rCase {
    eShapeParams params;
    const char* first;
    double minimum, maximum;
    int32_t decimals;
    // angle and star tell which further spins are in use: polygon and star have an angle, and the
    // star alone has the longer and shorter pair.
    bool angle, star;
  } cases[] = {
      {SHAPE_PARAMS_NONE, "", 0, 0, 0, false, false},
      {SHAPE_PARAMS_ROUND, "Rounding (px)", 1, 999, 2, false, false},
      {SHAPE_PARAMS_POLYGON, "Polygon sides", 3, 20, 0, true, false},
      {SHAPE_PARAMS_STAR, "Star corners", 2, 99, 0, true, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.first);
    const rShapeParamForms forms = shape_param_forms(c.params);
    EXPECT_EQ(forms.first.label, c.first);
    EXPECT_EQ(forms.first.enabled, c.params != SHAPE_PARAMS_NONE);
    EXPECT_EQ(forms.first.minimum, c.minimum);
    EXPECT_EQ(forms.first.maximum, c.maximum);
    EXPECT_EQ(forms.first.decimals, c.decimals);
    EXPECT_EQ(forms.angle.enabled, c.angle);
    EXPECT_EQ(forms.angle.label.empty(), !c.angle);
    EXPECT_EQ(forms.longer.enabled, c.star);
    EXPECT_EQ(forms.shorter.enabled, c.star);
    EXPECT_EQ(forms.shorter.label.empty(), !c.star);
  }
  EXPECT_EQ(body_shape_params(1), SHAPE_PARAMS_ROUND);
  EXPECT_EQ(body_shape_params(6), SHAPE_PARAMS_POLYGON);
  EXPECT_EQ(body_shape_params(8), SHAPE_PARAMS_STAR);
  // -1 is what body_shape_index gives for an unknown kind, so its result can be passed on without
  // a check.
  EXPECT_EQ(body_shape_params(-1), SHAPE_PARAMS_NONE);
  EXPECT_EQ(badge_shape_params(4), SHAPE_PARAMS_POLYGON);
  EXPECT_EQ(badge_shape_params(5), SHAPE_PARAMS_STAR);
}

TEST(ToolDialogRules, FirstSpinStoresClampedAndTruncated) {
  struct rCase {
    eShapeParams params;
    double typed;
    double round;
    // The typed value is limited to the spin's range and, for counts, cut to a whole number: 7.9
    // sides become 7, 1 becomes the minimum 3, and 150.5 corners become 99. The unchanged 10, 6
    // and 5 in the other columns are the record's defaults and show that no other field is
    // written.
    int32_t sides, corners;
  } cases[] = {
      {SHAPE_PARAMS_ROUND, 12.7, 12.7, 6, 5},  {SHAPE_PARAMS_ROUND, 5000, 999, 6, 5},
      {SHAPE_PARAMS_POLYGON, 7.9, 10, 7, 5},   {SHAPE_PARAMS_POLYGON, 1, 10, 3, 5},
      {SHAPE_PARAMS_STAR, 150.5, 10, 6, 99},   {SHAPE_PARAMS_NONE, 50, 10, 6, 5},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.typed);
    auto record = rTAnnotAttr::Create();
    shape_store_first(*record, c.params, c.typed);
    EXPECT_DOUBLE_EQ(record->shp_round, c.round);
    EXPECT_EQ(record->shp_sides, c.sides);
    EXPECT_EQ(record->shp_corns, c.corners);
    const double first = c.params == SHAPE_PARAMS_ROUND ? c.round : c.params == SHAPE_PARAMS_POLYGON ? c.sides : c.corners;
    if (c.params != SHAPE_PARAMS_NONE) {
      EXPECT_DOUBLE_EQ(shape_first_value(*record, c.params), first);
    }
  }
}

// The kinds fall into two families: arrow, over and under give a line with an arrow, a width from
// 10 to 999 and an empty left caption, while talk and think give a bubble, whose second value runs
// from -99 to 99 with two decimals. Kinds 7 and 255 yield an empty layout with changes false.
TEST(ToolDialogRules, LinePageLayoutsByKind) {
  struct rCase {
    uint8_t kind;
    bool changes, bubble;
    const char* check;
    const char* label;
    double second_min, second_max, second_centre;
    int32_t decimals;
    const char* left;
    double side_min, side_centre;
  } cases[] = {
      {CALLOUT_ARROW, true, false, "Use Line Arrow (%)", "Line Width (px)", 10, 999, 300, 0, "", 0, 0},
      {CALLOUT_TALK, true, true, "Use Line Border (px)", "Curving +/- (px)", -99, 99, 0, 2, "Left Widening (px)", 0, 15},
      {CALLOUT_THINK, true, true, "Use Line Border (px)", "Minimum Gap (px)", -99, 99, 0, 2, "Initial Radius (px)", 0.1, 5},
      {CALLOUT_OVER_L, true, false, "Use Line Arrow (%)", "Line Width (px)", 10, 999, 300, 0, "", 0, 0},
      {CALLOUT_UNDER_R, true, false, "Use Line Arrow (%)", "Line Width (px)", 10, 999, 300, 0, "", 0, 0},
      {7, false, false, "", "", 0, 0, 0, 0, "", 0, 0},
      {255, false, false, "", "", 0, 0, 0, 0, "", 0, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const rLineLayout layout = callout_line_layout(c.kind);
    EXPECT_EQ(layout.changes, c.changes);
    EXPECT_EQ(layout.bubble, c.bubble);
    EXPECT_EQ(layout.bubble_controls_shown, c.bubble);
    EXPECT_EQ(layout.arrow_shadow_drop, c.changes && !c.bubble);
    EXPECT_EQ(layout.check_caption, c.check);
    EXPECT_EQ(layout.label_caption, c.label);
    EXPECT_EQ(layout.second.minimum, c.second_min);
    EXPECT_EQ(layout.second.maximum, c.second_max);
    EXPECT_EQ(layout.second_centre, c.second_centre);
    EXPECT_EQ(layout.second.decimals, c.decimals);
    EXPECT_EQ(layout.left_caption, c.left);
    EXPECT_EQ(layout.left.minimum, c.side_min);
    EXPECT_EQ(layout.side_centre, c.side_centre);
  }
}

TEST(ToolDialogRules, CombinedBubbleLineDisablesItsControls) {
  struct rCase {
    uint8_t kind;
    // Combining has an effect on talk and think alone; arrow, over and unknown kinds keep their
    // controls enabled with combined set.
    bool combined, enabled;
  } cases[] = {{CALLOUT_TALK, true, false}, {CALLOUT_THINK, true, false}, {CALLOUT_TALK, false, true},
               {CALLOUT_ARROW, true, true}, {CALLOUT_OVER_R, true, true},  {7, true, true}};
  for (const rCase& c : cases)
    EXPECT_EQ(callout_line_controls_enabled(c.kind, c.combined), c.enabled) << int(c.kind) << c.combined;
}

TEST(ToolDialogRules, LocaleBoxCaptionsAndChoices) {
  const std::vector<rLocaleChoice> entries = locale_box_entries();
  ASSERT_GT(entries.size(), 2u);
  EXPECT_EQ(entries[0].caption, "No Encoding");
  EXPECT_EQ(entries[0].locale, nullptr);
  for (size_t i = 1; i < entries.size(); ++i) {
    const rLocaleEntry* locale = entries[i].locale;
    ASSERT_NE(locale, nullptr);
    // Tests first characters: an entry after the first must have a language and a country, while
    // the variant may be empty.
    EXPECT_TRUE(*locale->language && *locale->country) << entries[i].caption;
    std::string expected = std::string(locale->english_name) + " " + locale->language + "-" + locale->country;
    if (*locale->variant) expected += std::string("-") + locale->variant;
    EXPECT_EQ(entries[i].caption, expected);
  }
  // Storing an entry and looking the codes up again selects it (or a later equal one).
  for (size_t i = 0; i < entries.size(); ++i) {
    // The variant starts with leftover text to show that storing overwrites it even when the entry
    // has none.
    std::string language, country, variant = "junk";
    locale_box_store(entries[i], language, country, variant);
    if (i == 0) {
      // No Encoding is stored as xxx in both codes, which keeps it apart from the empty codes that
      // locale_default_to_system fills in.
      EXPECT_EQ(language, "xxx");
      EXPECT_EQ(country, "xxx");
      EXPECT_EQ(variant, "");
      EXPECT_EQ(locale_box_index(entries, language, country, variant), 0);
    } else {
      EXPECT_GE(locale_box_index(entries, language, country, variant), int32_t(i));
    }
  }
  // The last of several equal entries; unknown codes show "No Encoding".
  const rLocaleChoice twice[] = {{"No Encoding", nullptr}, entries[1], entries[1], entries[2]};
  const std::vector<rLocaleChoice> doubled(std::begin(twice), std::end(twice));
  // Positions 1 and 2 hold the same locale, and the search settles on 2.
  EXPECT_EQ(locale_box_index(doubled, entries[1].locale->language, entries[1].locale->country, entries[1].locale->variant), 2);
  EXPECT_EQ(locale_box_index(entries, "zz", "ZZ", ""), 0);
  EXPECT_EQ(locale_box_index(entries, "", "", ""), 0);
}

TEST(ToolDialogRules, EmptyLocaleTakesTheSystems) {
  // The variant belongs to the old locale, so it is cleared when the system's language and country
  // are taken over.
  std::string language, country, variant = "Latn";
  locale_default_to_system(language, country, variant);
  std::string system_lang, system_cntr;
  system_language(system_lang);
  system_country(system_cntr);
  EXPECT_EQ(language, system_lang);
  EXPECT_EQ(country, system_cntr);
  EXPECT_EQ(variant, "");
  // xxx counts as a chosen locale: it is not empty, so the language and the variant stay.
  std::string kept = "xxx", kept_country = "xxx", kept_variant = "v";
  locale_default_to_system(kept, kept_country, kept_variant);
  EXPECT_EQ(kept, "xxx");
  EXPECT_EQ(kept_variant, "v");
}

}  // namespace
