/*
 * Checks the colour helpers with GoogleTest: packing and text forms, HSL conversion, luminance and
 * contrast, palettes, and the table of named colours. Searches are run through the global
 * functions and through separate list objects; in both, a find record filled by the first call
 * carries the walk on to the next. The table tests unpack the stored table into a plain block,
 * change single fields, pack it again and expect a particular error for each change. Helpers
 * shared by these tests keep the check values consistent, so that a damaged field is reached
 * instead of being masked by an earlier check.
 */
#include "framework/raster/zef_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_zlib.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"

namespace {

using zef_test::Bytes;
using zef_test::last_message;

// ---- colour values ----

TEST(Colors, PackingSplittingAndByteOrder) {
  // A colour is one 32-bit value with alpha in the top byte, then red, green and blue in the
  // lowest byte. The three-argument form fills in alpha 0xFF.
  EXPECT_EQ(color_rgb(0x12, 0x34, 0x56), 0xFF123456u);
  EXPECT_EQ(color_rgba(0x12, 0x34, 0x56, 0x78), 0x78123456u);
  EXPECT_EQ(color_with_alpha(0xFF123456u, 0x80), 0x80123456u);
  EXPECT_EQ(color_alpha(0x80123456u), 0x80);
  // Only the colour channels are inverted: 0x12, 0x34, 0x56 become 0xED, 0xCB, 0xA9, while alpha
  // stays 0x80.
  EXPECT_EQ(color_invert(0x80123456u), 0x80EDCBA9u);

  uint8_t r, g, b, a;
  color_split_rgba(0x80123456u, r, g, b, a);
  EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0x12, 0x34, 0x56, 0x80}));

  // The RGBA-byte image lies in memory as red, green, blue, alpha.
  const uint32_t image = color_to_rgba_bytes(0x80123456u);
  uint8_t memory[4];
  // Copying the raw bytes, instead of shifting the value, tests the order in memory whatever the
  // byte order of the machine.
  std::memcpy(memory, &image, 4);
  EXPECT_EQ((std::vector<int>{memory[0], memory[1], memory[2], memory[3]}), (std::vector<int>{0x12, 0x34, 0x56, 0x80}));
  EXPECT_EQ(color_from_rgba_bytes(image), 0x80123456u);
}

// The value for no colour prints as "none" in both forms. Alpha 0 alone is not enough for that:
// 0x00000001 still prints its channels, and only the longer form shows the alpha.
TEST(Colors, TextForms) {
  struct Row {
    uint32_t color;
    const char* rgb;
    const char* rgba;
  } rows[] = {
      {rgb_none, "none", "none"},
      {color_rgba(255, 0, 0, 128), "[255,0,0]", "[255,0,0,128]"},
      {0xFF102030u, "[16,32,48]", "[16,32,48,255]"},
      // Transparent but not black: still a colour.
      {0x00000001u, "[0,0,1]", "[0,0,1,0]"},
      {0xFFFFFFFFu, "[255,255,255]", "[255,255,255,255]"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(color_to_text_rgb(row.color), row.rgb) << std::hex << row.color;
    EXPECT_EQ(color_to_text(row.color), row.rgba) << std::hex << row.color;
  }
}

// ---- HSL ----

TEST(Colors, HslOfKnownColours) {
  // The expected values follow from the largest and smallest channel. For {64,32,32} these are
  // 0.25098 and 0.12549, so lightness is their mean, 0.18824, and saturation is their difference
  // over their sum, 0.33333. Greys have no hue of their own and must report hue 0 and saturation
  // 0.
  struct Row {
    rRGB rgb;
    float hue, lightness, saturation;
  } rows[] = {
      {{255, 0, 0}, 0.0f, 0.5f, 1.0f},     {{0, 255, 0}, 120.0f, 0.5f, 1.0f},
      {{0, 0, 255}, 240.0f, 0.5f, 1.0f},   {{255, 0, 255}, 300.0f, 0.5f, 1.0f},
      {{255, 255, 255}, 0.0f, 1.0f, 0.0f}, {{0, 0, 0}, 0.0f, 0.0f, 0.0f},
      {{255, 128, 128}, 0.0f, 0.75098f, 1.0f}, {{64, 32, 32}, 0.0f, 0.18824f, 0.33333f},
  };
  for (const Row& row : rows) {
    const rHLS hls = rgb_to_hsl(row.rgb);
    const std::string at = color_to_text_rgb(color_rgb(row.rgb.red, row.rgb.green, row.rgb.blue));
    EXPECT_NEAR(hls.hue, row.hue, 1e-4) << at;
    EXPECT_NEAR(hls.lightness, row.lightness, 1e-4) << at;
    EXPECT_NEAR(hls.saturation, row.saturation, 1e-4) << at;
  }
}

// The steps of 3, 5 and 7 keep the run short yet mix the channels widely. Red and green reach 255,
// blue ends at 252. The comparison is exact, so the float stage may not shift a channel by even
// one.
TEST(Colors, HslRoundTripGivesTheColourBack) {
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 7) {
        const rRGB rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
        const rRGB back = hsl_to_rgb(rgb_to_hsl(rgb));
        // The assertion ends the test at the first mismatch; otherwise one systematic error could
        // print a failure for thousands of colours.
        ASSERT_EQ(color_rgb(back.red, back.green, back.blue), color_rgb(rgb.red, rgb.green, rgb.blue))
            << r << "," << g << "," << b;
      }
    }
  }
}

TEST(Colors, HslHueWrapsAndArgumentsAreLimited) {
  // Packs the result into one value so that a whole colour is compared at once and shown in one
  // piece on failure.
  auto rgb_of = [](float h, float l, float s) {
    const rRGB c = hsl_to_rgb({h, l, s});
    return color_rgb(c.red, c.green, c.blue);
  };
  // Hue is taken modulo 360: 480 - 360 and -240 + 360 both give 120, and 360 is the same red as 0.
  EXPECT_EQ(rgb_of(480.0f, 0.5f, 1.0f), rgb_of(120.0f, 0.5f, 1.0f));
  EXPECT_EQ(rgb_of(-240.0f, 0.5f, 1.0f), rgb_of(120.0f, 0.5f, 1.0f));
  EXPECT_EQ(rgb_of(360.0f, 0.5f, 1.0f), 0xFFFF0000u);
  // Lightness 2 is limited to 1, which is white. Saturation -3 is limited to 0, which leaves a
  // grey of 0.5 * 255 = 127.5, rounded up to 0x80.
  EXPECT_EQ(rgb_of(0.0f, 2.0f, 1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(rgb_of(0.0f, 0.5f, -3.0f), 0xFF808080u);
  // A hue far out of range comes back in one step instead of looping.
  (void)rgb_of(1e30f, 0.5f, 1.0f);
  (void)rgb_of(-1e30f, 0.5f, 1.0f);
  // NaN cannot be limited to a range, so the conversion has to throw. Reaching the line after the
  // call means that no exception came.
  try {
    (void)rgb_of(0.0f, std::nanf(""), 1.0f);
    ADD_FAILURE() << "a NaN lightness gives no colour";
  } catch (const exError& e) {
    EXPECT_EQ(e.Code(), errPostCondition);
    EXPECT_EQ(e.Message(), "{r<>0..255}");
  }
}

// ---- luminance and contrast ----

TEST(Colors, LuminanceAndContrastAsTheGuidelinesMeasureThem) {
  // Contrast is (lighter + 0.05) / (darker + 0.05) of the two luminances. Black on white gives
  // 1.05 / 0.05 = 21, and pure red on black gives 0.2626 / 0.05 = 5.252.
  struct rCase {
    uint32_t a, b;
    double luminance_a, contrast;
  };
  // Reference values of the guidelines' formula (sRGB, 0.2126 / 0.7152 / 0.0722).
  const rCase cases[] = {
      {0xFF000000u, 0xFFFFFFFFu, 0.0, 21.0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 1.0, 1.0},
      {0xFF777777u, 0xFFFFFFFFu, 0.18447, 4.478},  // the grey just short of 4.5:1 on white
      {0xFF767676u, 0xFFFFFFFFu, 0.18116, 4.542},  // and the one just over it
      {0xFFFF0000u, 0xFF000000u, 0.2126, 5.252},
      {0x00FCFDFEu, 0xFFFFFFFFu, 0.98102, 1.018},  // alpha plays no part
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(color_to_text(c.a));
    EXPECT_NEAR(color_luminance(c.a), c.luminance_a, 1e-4);
    EXPECT_NEAR(color_contrast(c.a, c.b), c.contrast, 1e-3);
    // The order of the arguments must not matter, as the function itself has to find out which
    // colour is the lighter.
    EXPECT_DOUBLE_EQ(color_contrast(c.a, c.b), color_contrast(c.b, c.a));
  }
}

// Each colour is moved to each target, so both directions are covered, along with the ends: black
// asked to stay at 0 and white asked to stay at 1.
TEST(Colors, AColourMovedToALuminanceKeepsItsHueAndReachesIt) {
  const uint32_t colours[] = {color_rgb(216, 45, 45), color_rgb(23, 149, 206), color_rgb(254, 225, 121),
                              color_rgba(33, 94, 67, 128), 0xFF000000u, 0xFFFFFFFFu};
  const double targets[] = {0.0, 0.05, 0.175, 0.2, 0.6, 1.0};
  for (const uint32_t colour : colours) {
    for (const double target : targets) {
      SCOPED_TRACE(color_to_text(colour) + " to " + std::to_string(target));
      const uint32_t moved = color_at_luminance(colour, target);
      const double now = color_luminance(colour), reached = color_luminance(moved);
      // Rounded towards the luminance asked: never short of it, and within a byte's step.
      if (target > now) {
        // The tiny allowance covers floating-point noise only. A result that is a whole byte step
        // short of the target would still fail.
        EXPECT_GE(reached, target - 1e-12);
      } else {
        EXPECT_LE(reached, target + 1e-12);
      }
      EXPECT_NEAR(reached, target, 0.01);
      EXPECT_EQ(color_alpha(moved), color_alpha(colour));
      // Darker keeps the proportions of the channels; lighter mixes in white, so the order
      // of the channels stays.
      uint8_t r0, g0, b0, r1, g1, b1;
      // Channel order is compared only where the original channels differ by more than 4, since
      // rounding can blur closer ones. Equality is accepted because targets 0 and 1 bring the
      // channels together at 0 or 255.
      color_split_rgb(colour, r0, g0, b0);
      color_split_rgb(moved, r1, g1, b1);
      if (r0 > g0 + 4) {
        EXPECT_GE(r1, g1);
      }
      if (b0 > r0 + 4) {
        EXPECT_GE(b1, r1);
      }
    }
  }
  // Asking for the luminance a colour already has must return the same bytes, with no drift from
  // rounding.
  EXPECT_EQ(color_at_luminance(0xFF336699u, color_luminance(0xFF336699u)), 0xFF336699u);
}

// ---- palettes ----

TEST(Colors, PaletteEntriesCloneAndFailures) {
  // Entries are numbered from 1 to Count(). An index outside that range gives null, as does any
  // index on an empty palette. A count of 0 or a null source is refused with null.
  cPalette palette;
  EXPECT_EQ(palette.Entry(1), nullptr);
  EXPECT_EQ(palette.Allocate(0), nullptr);
  EXPECT_EQ(palette.Open(nullptr, 3), nullptr);

  const rPaletteEntry source[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  EXPECT_EQ(palette.Open(source, 0), nullptr);
  rPaletteEntry* entries = palette.Open(source, 3);
  ASSERT_NE(entries, nullptr);
  // Open copies the entries into storage of the palette, so the caller's array is not referred to
  // by the returned pointer.
  EXPECT_NE(entries, source);
  EXPECT_EQ(palette.Count(), 3);
  EXPECT_EQ(palette.Entry(1), entries);
  EXPECT_EQ(palette.Entry(3)->blue, 9);
  EXPECT_EQ(palette.Entry(0), nullptr);
  EXPECT_EQ(palette.Entry(4), nullptr);

  // Clone hands a new object to the caller, who must delete it; the smart pointer does that here.
  // The entries are duplicated too, which the different address and equal contents show.
  std::unique_ptr<cPalette> copy(palette.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Count(), 3);
  EXPECT_NE(copy->Entries(), palette.Entries());
  EXPECT_EQ(std::memcmp(copy->Entries(), source, sizeof source), 0);

  // Allocate replaces the former contents. Entry 2 had red 4 before and must read 0 now, so the
  // new entries start cleared instead of keeping old values.
  ASSERT_NE(palette.Allocate(2), nullptr);
  EXPECT_EQ(palette.Count(), 2);
  EXPECT_EQ(palette.Entry(2)->red, 0);

  cPalette empty;
  std::unique_ptr<cPalette> empty_copy(empty.Clone());
  // Cloning an empty palette is no failure: it yields an object with no entries, not null.
  ASSERT_NE(empty_copy, nullptr);
  EXPECT_EQ(empty_copy->Count(), 0);
}

// ---- the named-colour table ----

struct Found {
  // Holds copies as strings, so a result stays valid and comparable after the find record has
  // moved on.
  std::string family;
  std::string name;
  uint32_t color;
  // The defaulted comparison covers all the fields and lets whole vectors of results be compared
  // in one expectation.
  bool operator==(const Found&) const = default;
};

// Null names become empty strings, because building a std::string from a null pointer is
// undefined.
Found found(const rColorFind& cf) {
  return {cf.family_name ? cf.family_name : "", cf.found_name ? cf.found_name : "", cf.color};
}

// Every entry a walk reports, first call included.
template <class First>
std::vector<Found> walk(First first) {
  // The record holds the position of the walk, so the same one must go to the first call and to
  // each following call. It starts zeroed.
  rColorFind cf{};
  std::vector<Found> result;
  // The result of the first call is stored before the next step is asked for. If the first call
  // fails, the list is empty.
  for (bool ok = first(cf); ok; ok = color_find_next(&cf)) result.push_back(found(cf));
  return result;
}

// Colour names match without regard to case but only as a whole: "Gra" and "Grayx" find nothing.
// The record returns the spelling of the table, not that of the caller. Family names are also
// trimmed, as "UI  " shows. The same name may differ between families: "green" is 0x008000 in html
// and 0x00FF00 in x11.
TEST(ColorNames, NamesFoundInEachFamily) {
  struct Row {
    const char* name;
    const char* family;
    bool ok;
    const char* found_name;
    uint32_t color;
  } rows[] = {
      {"AliceBlue", "svg", true, "aliceblue", 0xFFF0F8FF},
      {"aliceblue", "html", true, "AliceBlue", 0xFFF0F8FF},
      {"grey", "html", false, "", 0},
      {"grey", "svg", true, "grey", 0xFF808080},
      {"Gray", "html", true, "Gray", 0xFF808080},
      {"Gray", "x11", true, "Gray", 0xFFBEBEBE},
      {"GREEN", "x11", true, "Green", 0xFF00FF00},
      {"green", "html", true, "Green", 0xFF008000},
      {"orange", "vga", true, "orange", 0xFFFFA500},
      {"RedOfEasyOrange", "web", true, "RedOfEasyOrange", 0xFFFF9966},
      {"ButtonFace", "ui", true, "ButtonFace", 0xFFD4D0C8},
      {"ThreeDDarkShadow", "UI  ", true, "ThreeDDarkShadow", 0xFF404040},
      {"Gray ", "html", false, "", 0},  // colour names are not trimmed
      {"Grayx", "html", false, "", 0},
      {"Gra", "html", false, "", 0},
  };
  for (const Row& row : rows) {
    rColorFind cf{};
    ASSERT_EQ(color_find_by_name(&cf, row.name, row.family), row.ok) << row.name << " in " << row.family;
    // After a failed search there is no entry to compare, so only the return value is checked for
    // such rows.
    if (!row.ok) continue;
    EXPECT_STREQ(cf.found_name, row.found_name) << row.name;
    EXPECT_EQ(cf.color, row.color) << row.name;
    EXPECT_EQ(cf.mode, CF_FIND_NAME);
    // Only one entry of a family carries the name.
    EXPECT_FALSE(color_find_next(&cf)) << row.name;
  }
}

// An empty family name means that the search goes on from family to family. The html, x11 and vga
// lists lack "grey", so that walk has a single result.
TEST(ColorNames, NameWithoutFamilyWalksTheFamiliesInTableOrder) {
  const auto navy = walk([](rColorFind& cf) { return color_find_by_name(&cf, "navy", ""); });
  const std::vector<Found> expected = {{"vga", "navy", 0xFF000080},
                                       {"html", "Navy", 0xFF000080},
                                       {"x11", "Navy", 0xFF000080},
                                       {"svg", "navy", 0xFF000080}};
  EXPECT_EQ(navy, expected);

  const auto grey = walk([](rColorFind& cf) { return color_find_by_name(&cf, "grey", ""); });
  ASSERT_EQ(grey.size(), 1u);
  EXPECT_EQ(grey[0].family, "svg");

  rColorFind cf{};
  EXPECT_FALSE(color_find_by_name(&cf, "NoSuchColour", ""));
  EXPECT_EQ(cf.family_name, nullptr);  // the walk ran out of families
}

TEST(ColorNames, FamiliesTheirSizesAndTheWebWalk) {
  // "enum_families" is a keyword in place of a family name; the walk then reports one record for
  // each family instead of its colours.
  const auto families = walk([](rColorFind& cf) { return color_find_family(&cf, "enum_families"); });
  std::vector<std::string> names;
  for (const Found& f : families) names.push_back(f.family);
  EXPECT_EQ(names, (std::vector<std::string>{"vga", "html", "x11", "svg", "web", "ui"}));

  const std::map<std::string, int32_t> sizes = {{"vga", 17}, {"html", 140}, {"x11", 140},
                                                {"svg", 147}, {"web", 216}, {"ui", 28}};
  for (const auto& [family, size] : sizes) {
    rColorFind cf{};
    // The count belongs to the family the record stands in, so a successful find must come first.
    // A null or blank record gives -1.
    ASSERT_TRUE(color_find_family(&cf, family)) << family;
    EXPECT_EQ(color_family_count(&cf), size) << family;
  }
  EXPECT_EQ(color_family_count(nullptr), -1);
  rColorFind none{};
  EXPECT_EQ(color_family_count(&none), -1);

  // The web family: White first, 216 distinct web-safe colours, alpha 255 throughout.
  rColorFind cf{};
  ASSERT_TRUE(color_find_family(&cf, "web"));
  EXPECT_STREQ(cf.found_name, "White");
  EXPECT_EQ(cf.color, 0xFFFFFFFFu);
  std::set<uint32_t> colours{cf.color};
  // Counts only the moves after the first find, so 215 steps stand for 216 entries.
  int32_t steps = 0;
  while (color_find_next(&cf)) {
    ++steps;
    EXPECT_EQ(color_alpha(cf.color), 255);
    uint8_t r, g, b;
    color_split_rgb(cf.color, r, g, b);
    // Web-safe channels are multiples of 0x33: 0, 51, 102, 153, 204 and 255.
    EXPECT_TRUE(r % 0x33 == 0 && g % 0x33 == 0 && b % 0x33 == 0) << cf.found_name;
    colours.insert(cf.color);
  }
  EXPECT_EQ(steps, 215);
  EXPECT_EQ(colours.size(), 216u);
  // A walk that has ended stays ended when it is asked again; it does not start over.
  EXPECT_FALSE(color_find_next(&cf));

  // The colours the family opens with, in storage order.
  const auto web = walk([](rColorFind& c) { return color_find_family(&c, "web"); });
  const std::vector<std::pair<std::string, uint32_t>> opening = {
      {"White", 0xFFFFFF},       {"Black", 0x000000},         {"Gray", 0xCCCCCC},
      {"Shadow", 0x999999},      {"Dusk", 0x666666},          {"Night", 0x333333},
      {"Red", 0xFF0000},         {"RedOfOrange", 0xFF3300},   {"RedOfEasyOrange", 0xFF9966},
      {"RedBright", 0xFF3333},   {"RedFaded", 0xCC0000},      {"RedSunshine", 0xFFCCCC},
      {"RedPitchdark", 0x330000}};
  for (size_t i = 0; i < opening.size(); ++i) {
    EXPECT_EQ(web[i].name, opening[i].first);
    // The expected values are written without alpha, so full alpha is added before comparing.
    EXPECT_EQ(web[i].color, 0xFF000000u | opening[i].second) << web[i].name;
  }

  // An empty family walks every family in storage order.
  const auto everything = walk([](rColorFind& c) { return color_find_family(&c, ""); });
  EXPECT_EQ(everything.size(), 17u + 140 + 140 + 147 + 216 + 28);
  EXPECT_EQ(everything.front(), (Found{"vga", "black", 0xFF000000}));
  EXPECT_EQ(everything.back(), (Found{"ui", "WindowText", 0xFF000000}));
}

TEST(ColorNames, X11DiffersFromHtmlInFourColours) {
  const auto html = walk([](rColorFind& cf) { return color_find_family(&cf, "html"); });
  const auto x11 = walk([](rColorFind& cf) { return color_find_family(&cf, "x11"); });
  // The loop below pairs the families by position, which holds only if both have the same length
  // and the same names in the same order.
  ASSERT_EQ(html.size(), x11.size());
  std::map<std::string, uint32_t> differing;
  for (size_t i = 0; i < html.size(); ++i) {
    ASSERT_EQ(html[i].name, x11[i].name);
    // Alpha is masked off so that the expected map can list plain colour values.
    if (html[i].color != x11[i].color) differing[x11[i].name] = x11[i].color & 0xFFFFFF;
  }
  EXPECT_EQ(differing, (std::map<std::string, uint32_t>{
                           {"Gray", 0xBEBEBE}, {"Green", 0x00FF00}, {"Maroon", 0xB03060}, {"Purple", 0xA020F0}}));
}

// The keywords "enum_by_name" and "enum_by_color" stand in place of a colour name and choose the
// sort order. The mixed case and trailing blank in one of them show that keywords are trimmed and
// compared without case.
TEST(ColorNames, WalksInNameAndColourOrder) {
  for (const char* family : {"vga", "html", "x11", "svg", "web", "ui"}) {
    const auto by_name = walk([&](rColorFind& cf) { return color_find_by_name(&cf, "enum_by_name", family); });
    const auto by_color = walk([&](rColorFind& cf) { return color_find_by_name(&cf, "Enum_By_Color ", family); });
    const auto stored = walk([&](rColorFind& cf) { return color_find_family(&cf, family); });
    ASSERT_EQ(by_name.size(), stored.size()) << family;
    ASSERT_EQ(by_color.size(), stored.size()) << family;
    for (size_t i = 1; i < by_name.size(); ++i) {
      // Names must rise strictly, so two names differing only in case would fail. Colours may
      // repeat, as gray and grey do in svg, hence the weaker comparison below.
      EXPECT_LT(chars_compare(by_name[i - 1].name, by_name[i].name, TEXT_IGNORE_CASE), 0)
          << family << ": " << by_name[i - 1].name << " before " << by_name[i].name;
      EXPECT_LE(by_color[i - 1].color, by_color[i].color) << family << ": " << by_color[i].name;
    }
    // Each walk reports every entry once.
    auto sorted_names = [](std::vector<Found> list) {
      // A multiset keeps repeats, so an entry reported twice in place of another is noticed even
      // though the sizes agree.
      std::multiset<std::string> names;
      for (const Found& f : list) names.insert(f.name);
      return names;
    };
    EXPECT_EQ(sorted_names(by_name), sorted_names(stored)) << family;
    EXPECT_EQ(sorted_names(by_color), sorted_names(stored)) << family;
  }
  // Without a family the name-order walk goes on through every family.
  const auto all = walk([](rColorFind& cf) { return color_find_by_name(&cf, "enum_by_name", ""); });
  EXPECT_EQ(all.size(), 17u + 140 + 140 + 147 + 216 + 28);
  // Sorting is done within each family and not across them: the walk begins with the first name of
  // vga and ends in ui.
  EXPECT_EQ(all.front(), (Found{"vga", "aqua", 0xFF00FFFF}));
  EXPECT_EQ(all.back().family, "ui");
}

// ---- a list of its own, for the failures ----

Bytes stored_table() {
  // Returns a fresh copy, so a test can change bytes without touching the constant table.
  return Bytes(cnColorNamesTable, cnColorNamesTable + cnColorNamesTableSize);
}

// The stored form starts with the compressed size and a check value, four little-endian bytes
// each, and the zlib stream follows from byte 8. The decompressor allocates its output, so it is
// copied into a vector and then freed.
Bytes inflated_block() {
  const Bytes stored = stored_table();
  void* out = nullptr;
  int64_t size = 0;
  EXPECT_TRUE(zlib_decompress(stored.data() + 8, get_le32(stored.data()), out, size));
  Bytes block(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
  mem_free(out);
  return block;
}

// The stored form of a block; with fix_crc the inner check value is made to match first.
Bytes pack(Bytes block, bool fix_crc = true) {
  // The block header takes 18 bytes: identifier, size at 6, check value at 10 and family count at
  // 14. The check value covers only what follows the header, so a changed family count does not
  // affect it.
  if (fix_crc) put_le32(block.data() + 10, crc32_update(0xFFFFFFFFu, block.data() + 18, int64_t(block.size()) - 18));
  void* out = nullptr;
  int64_t size = 0;
  EXPECT_TRUE(zlib_compress(block.data(), int64_t(block.size()), out, size, 9));
  Bytes stored(8);
  put_le32(stored.data(), uint32_t(size));
  // The outer check value is computed anew over the compressed bytes in every case. Without that,
  // each altered block would be refused before its own fields were looked at.
  put_le32(stored.data() + 4, crc32_update(0xFFFFFFFFu, out, size));
  stored.insert(stored.end(), static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
  mem_free(out);
  return stored;
}

bool open_list(cColorNamesList& list, const Bytes& stored) {
  // The flow reads straight from the caller's bytes, and both may be gone soon after this function
  // returns. Searches made later still succeed, so the list does not depend on either once it is
  // open.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(stored.data(), int64_t(stored.size()));
  EXPECT_TRUE(flow.Open());
  return list.Open(&flow);
}

TEST(ColorNames, StoredTableOpensAndSearchesOnItsOwn) {
  cColorNamesList list;
  EXPECT_FALSE(list.IsOpened());
  rColorFind cf{};
  EXPECT_FALSE(list.FindFirst(&cf, "red", ""));
  EXPECT_EQ(last_message(list), "{NotOpened}");

  ASSERT_TRUE(open_list(list, stored_table()));
  EXPECT_TRUE(list.IsOpened());
  EXPECT_EQ(list.FamilyCount(), 6);
  // A second Open is refused with an error, and the table already loaded stays in use.
  EXPECT_FALSE(open_list(list, stored_table()));
  EXPECT_EQ(last_message(list), "{IsOpened}");
  EXPECT_TRUE(list.IsOpened());

  ASSERT_TRUE(list.FindFirst(&cf, "Crimson", "html"));
  EXPECT_EQ(cf.color, 0xFFDC143Cu);
  // The record remembers which list filled it, and FindNext relies on this to reject records that
  // belong elsewhere.
  EXPECT_EQ(cf.owner, &list);

  // A record of another list, and one never set up, are refused.
  rColorFind global{};
  ASSERT_TRUE(color_find_by_name(&global, "red", "vga"));
  EXPECT_FALSE(list.FindNext(&global));
  EXPECT_EQ(last_message(list), "{NotInitialized}");
  rColorFind blank{};
  // The right owner alone is not enough: the rest of this record is still zero, so it holds no
  // position to continue from.
  blank.owner = &list;
  EXPECT_FALSE(list.FindNext(&blank));
  EXPECT_EQ(last_message(list), "{NotInitialized}");
  EXPECT_FALSE(list.FindNext(nullptr));
  EXPECT_EQ(last_message(list), "{cf=NIL}");
}

// Bad arguments set an error code and message, whereas a name that merely does not occur only
// returns false. The limit is tested on both sides: 100 characters are an error, 99 are searched
// for.
TEST(ColorNames, SearchArgumentsAreChecked) {
  cColorNamesList list;
  ASSERT_TRUE(open_list(list, stored_table()));
  struct Row {
    const char* what;
    std::string name;
    std::string family;
    int32_t code;
    const char* tag;
  } rows[] = {
      {"empty name", "", "html", errPreCondition, "{name=\"\"}"},
      {"unknown family", "red", "rgb", errInvariant, "{FamilyNotFound}"},
      {"name of 100 characters", std::string(100, 'a'), "html", errPreCondition, "{ColorNameTooLong}"},
  };
  for (const Row& row : rows) {
    rColorFind cf{};
    EXPECT_FALSE(list.FindFirst(&cf, row.name, row.family)) << row.what;
    EXPECT_EQ(list.LastErrorCode(), row.code) << row.what;
    EXPECT_EQ(last_message(list), row.tag) << row.what;
  }
  rColorFind cf{};
  EXPECT_FALSE(list.FindFamily(&cf, "rgb"));
  EXPECT_EQ(last_message(list), "{FamilyNotFound}");
  EXPECT_FALSE(list.FindFirst(nullptr, "red", ""));
  EXPECT_EQ(last_message(list), "{cf=NIL}");
  // 99 characters are allowed (and simply not found).
  EXPECT_FALSE(list.FindFirst(&cf, std::string(99, 'a'), "html"));
  // A plain miss records no error, so the message is still the one left by the null record above.
  EXPECT_EQ(last_message(list), "{cf=NIL}");
}

TEST(ColorNames, DamagedTablesAreRefusedAndLeaveTheListClosed) {
  const Bytes block = inflated_block();
  // The offsets of the families start at byte 18. A family record holds its entry count, then at 4
  // the offset of its entries, and at 8 and 12 the offsets of its indexes. All offsets count from
  // the start of the block.
  const uint32_t first_family = get_le32(block.data() + 18);
  const uint32_t entries_offset = get_le32(block.data() + first_family + 4);
  const uint32_t by_name_offset = get_le32(block.data() + first_family + 8);
  struct Row {
    const char* what;
    Bytes stored;
    int32_t code;
    std::string tag;
  };
  std::vector<Row> rows;
  {
    Bytes stored = stored_table();
    // Byte 100 lies past the 8-byte header, in the compressed data, so the outer check value no
    // longer fits.
    stored[100] ^= 1;
    rows.push_back({"compressed byte changed", stored, errInvariant, "{ccrc<>zhdr.check_crc}"});
  }
  {
    Bytes stored = stored_table();
    // One byte more than the flow holds is asked for, so the read itself fails before any check
    // value is compared.
    put_le32(stored.data(), get_le32(stored.data()) + 1);
    rows.push_back({"compressed size beyond the flow", stored, errZEFCall, "{sf.Read}"});
  }
  {
    Bytes stored = stored_table();
    stored.resize(5);
    rows.push_back({"header cut short", stored, errZEFCall, "{sf.Read}"});
  }
  {
    Bytes changed = block;
    put_le32(changed.data() + 6, uint32_t(block.size() + 1));
    rows.push_back({"size field", pack(changed), errInvariant,
                    "{mHeader.check_sz<>mAloc(" + std::to_string(block.size() + 1) + "<>" +
                        std::to_string(block.size()) + ")}"});
  }
  {
    Bytes changed = block;
    changed[3] = '2';
    rows.push_back({"identifier", pack(changed), errInvariant, "{mHeader.list_uid<>cnCNL_UID}"});
  }
  {
    Bytes changed = block;
    changed[block.size() - 1] ^= 0x40;
    // The inner check value is left as it was, while the outer one matches the new bytes; only the
    // inner comparison can notice the change.
    rows.push_back({"inner check value", pack(changed, false), errInvariant, "{ccrc<>mHeader.chck_crc}"});
  }
  {
    Bytes changed = block;
    // With four bytes for each family offset, this count would need 0x40000000 bytes, far more
    // than the block has.
    put_le32(changed.data() + 14, 0x10000000);
    rows.push_back({"family count", pack(changed), errInvariant, "{family_count<>mAloc}"});
  }
  {
    Bytes changed = block;
    // Only 8 bytes remain from this offset, but a family record needs at least 16, so a check of
    // the starting offset alone would not be enough.
    put_le32(changed.data() + 18, uint32_t(block.size() - 8));
    rows.push_back({"family outside the block", pack(changed), errInvariant, "{family<>mAloc}"});
  }
  {
    Bytes changed = block;
    put_le32(changed.data() + first_family, 0x7FFFFFFF);
    rows.push_back({"entry count", pack(changed), errInvariant, "{entries<>mAloc}"});
  }
  {
    Bytes changed = block;
    // The offset lies within the entries but one byte past the start of one, so index items must
    // be checked for alignment with an entry as well as for range.
    put_le32(changed.data() + by_name_offset, entries_offset + 1);
    rows.push_back({"index item inside an entry", pack(changed), errInvariant, "{index<>entries}"});
  }
  {
    Bytes changed = block;
    // The index would start inside the block, yet there is room for just one four-byte item, while
    // the first family has 17 entries.
    put_le32(changed.data() + first_family + 12, uint32_t(block.size() - 4));
    rows.push_back({"index outside the block", pack(changed), errInvariant, "{index<>mAloc}"});
  }
  {
    Bytes changed = block;
    changed.resize(12);
    put_le32(changed.data() + 6, 12);
    // The check value must not be recomputed here: writing four bytes at 10 would run past the 12
    // bytes left, and the length to sum would be -6. The size field does match, so the refusal
    // comes from the block being shorter than its header.
    rows.push_back({"block shorter than its header", pack(changed, false), errInvariant,
                    "{mHeader.check_sz<>mAloc(12<>12)}"});
  }
  for (const Row& row : rows) {
    cColorNamesList list;
    EXPECT_FALSE(open_list(list, row.stored)) << row.what;
    EXPECT_EQ(list.LastErrorCode(), row.code) << row.what;
    EXPECT_EQ(last_message(list), row.tag) << row.what;
    EXPECT_FALSE(list.IsOpened()) << row.what;
    EXPECT_EQ(list.FamilyCount(), 0) << row.what;
    // The list stays usable: the good table opens afterwards.
    EXPECT_TRUE(open_list(list, stored_table())) << row.what;
  }
  cColorNamesList list;
  EXPECT_FALSE(list.Open(nullptr));
  EXPECT_EQ(last_message(list), "{sf = NIL}");
}

// Releasing twice is harmless, and the search afterwards succeeds without an explicit load, so the
// global table is loaded on demand.
TEST(ColorNames, GlobalTableReleasesAndLoadsAgain) {
  ASSERT_TRUE(color_names_load());
  color_names_release();
  color_names_release();
  rColorFind cf{};
  EXPECT_TRUE(color_find_by_name(&cf, "Tomato", "html"));
  EXPECT_EQ(cf.color, 0xFFFF6347u);
}

// The committed table is what the generator makes of the colour lists today.
TEST(ColorNames, StoredTableMatchesTheGenerator) {
  if (!zef_test::python_available()) GTEST_SKIP() << "python3 is not installed";
  zef_test::TempDir dir;
  const std::string out = dir / "block.bin";
  ASSERT_TRUE(zef_test::run_python_script("framework/raster/data/gen_color_names.py", {"--block", out}));
  std::ifstream file(out, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const Bytes generated((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The uncompressed blocks are compared, so differences in how zlib packs the same data cannot
  // fail the test.
  EXPECT_EQ(generated, inflated_block());
}

}  // namespace
