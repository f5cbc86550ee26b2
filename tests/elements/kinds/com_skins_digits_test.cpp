// The digit element: the groups its mask names, their settings from text variables, what
// each position draws for the root's countdown and count-up values, its text form and
// reading; and the digit glyph sets built from the compiled-in glyph files.
#include "elements/kinds/com_skins_digits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_svg.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_variable.h"
#include "framework/core/zef_base_lists.h"
#include "framework/vector/zef_svg.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_entry;
using zef_test::add_text_variable;
using zef_test::read_tree;
using zef_test::TestRoot;

// A position or glyph element standing in for the SVG picture: it records which glyph entry
// it was made to use and, when drawn, writes that glyph's name into the log at its name.
class TestPicture : public rElementRoutines {
public:
  TestPicture(std::string name, std::map<std::string, std::string>* log) : name(std::move(name)), log(log) {}
  // The digit element calls this on a position to give it a glyph. The entry is just pointed to,
  // so another one has to be set once the glyph entry is freed.
  bool UseResourceEntry(rDrawEntry* entry) override {
    resource = entry;
    return true;
  }
  // The log keeps one glyph per position name, and a position without a glyph writes nothing, so a
  // position left undrawn shows by its absence.
  void DrawHit(cRendererSurface*, rSkinObject*, cHitTest*) override {
    if (log && resource) (*log)[name] = resource->name;
  }
  std::string name;
  std::map<std::string, std::string>* log;
  rDrawEntry* resource = nullptr;
};

rDrawEntry* add_picture(cDrawEntries& list, std::string_view name, std::map<std::string, std::string>* log) {
  rDrawEntry* entry = add_entry(list, DK_SVG, name);
  entry->value.element = new TestPicture(std::string(name), log);
  entry->has_routines = 1;
  return entry;
}

// A root that answers entry look-ups from a list of its own (the text variables and the
// glyphs) and keeps countdown and count-up values.
class DigitRoot : public TestRoot {
public:
  DigitRoot() : images(nullptr, 0, ROLE_NONE) {}
  rDrawEntry* FindImageEntry(std::string_view name) override { return entry_find_by_name(&images, name); }
  bool Is24Hour() override { return twenty_four; }
  cDrawEntries images;
  bool twenty_four = true;
};

// A document: a digit element named clock with the mask, its positions in the list, and
// the glyphs clock_digit0 .. 9, d and x in the root.
struct DigitDocument {
  // The order matters: the variables are in the root before BuildGroups reads the settings from
  // them, and the mask is set before it as well. The positions share one log, the glyphs get none
  // because they are handed to positions and not drawn themselves.
  explicit DigitDocument(std::string mask, std::vector<std::pair<std::string, std::string>> variables,
                         std::vector<std::string> positions)
      : list(nullptr, '5', ROLE_NONE) {
    for (const auto& [name, text] : variables) add_text_variable(root.images, name, text);
    for (const char* suffix : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "d", "x"})
      add_picture(root.images, std::string("clock_digit") + suffix, nullptr);
    for (const std::string& name : positions) add_picture(list, name, &drawn);
    rDrawEntry* entry = add_entry(list, DK_SVG_DIGITS, "clock");
    // The element gets its own entry, whose name clock is the front part of the glyph names, and
    // the list in which it looks for its positions, hidden_a_d1 and the like.
    digits = new rObjDigits(entry, &list);
    entry->value.element = digits;
    entry->has_routines = 1;
    digits->mask = std::move(mask);
    digits->BuildGroups(&root);
  }
  std::map<std::string, std::string> Draw() {
    // Emptied first, so the result holds what this one draw did. A null surface will do, as
    // TestPicture does not touch it.
    drawn.clear();
    digits->Draw(nullptr, &root);
    return drawn;
  }

  DigitRoot root;
  cDrawEntries list;
  rObjDigits* digits = nullptr;
  std::map<std::string, std::string> drawn;
};

std::vector<std::string> names_of(const cDigitGroups& groups) {
  std::vector<std::string> names;
  for (const rDigitGroup& group : groups) names.push_back(group.name);
  return names;
}

TEST(DigitGlyphSets, AFileThatDoesNotLoadLeavesAGap) {
  // Without the registered files and with no such file on disk the set is empty.
  std::unique_ptr<rDigitGlyphSet> set = digit_glyph_set_create(true);
  // Another test in this program registers the glyph files. If it ran earlier in the same process,
  // the files load and the set is not empty, so there is nothing to check here.
  if (resource_find("..\\digit_n0.svg")) GTEST_SKIP() << "the glyph files are registered in this process";
  for (const rDigitGlyph& glyph : set->glyphs) {
    EXPECT_EQ(glyph.image, nullptr);
    EXPECT_EQ(glyph.offset, 0);
  }
  EXPECT_EQ(set->widest, 0);
}

TEST(DigitGroups, TheMaskNamesItsGroups) {
  // A name is made of letters, digits and underscores and ends at the first other character. A "#"
  // with no name behind it gives no group, so "##a" gives one group and not two.
  struct Row {
    const char* mask;
    std::vector<std::string> names;
  } rows[] = {
      {"#a#b", {"a", "b"}},  // the "#" that ends a name starts the next
      {"#a #b", {"a", "b"}},
      {"time: #min:#sec  ", {"min", "sec"}},
      {"#Hour_1,#x2", {"Hour_1", "x2"}},
      {"##a", {"a"}},
      {"#", {}},
      {"no groups", {}},
      {"", {}},
  };
  for (const Row& row : rows) {
    DigitDocument document(row.mask, {}, {});
    EXPECT_EQ(names_of(document.digits->groups), row.names) << row.mask;
    for (const rDigitGroup& group : document.digits->groups) EXPECT_FALSE(group.enabled) << row.mask;
  }
}

TEST(DigitGroups, SettingsComeFromTheTextVariableOfTheGroup) {
  // A pair is applied when the comma or "]" behind its value is reached. So without "]" the source
  // CDS is kept and digits stays 0, and a ";" after the first value loses that pair and the rest.
  // A group is enabled when its source is known: with XYZ it stays off although digits=2 is read.
  // Flags become 0 or 1, so abs=2 gives 1.
  struct Row {
    const char* name;
    const char* text;
    uint8_t enabled, source;
    int32_t count;
    uint8_t trunc, abs, exact;
  } rows[] = {
      {"the example", "#a[value=CTM, digits=2]", 1, CLOCK_CTM, 2, 0, 0, 0},
      {"digits above 15 are 15", "#a[value=CDS,digits=20]", 1, CLOCK_CDS, 15, 0, 0, 0},
      {"a lower-case source and keys in any case", "#a[ Value = cds , DIGITS=3, Exact=1]", 1, CLOCK_CDS, 3, 0, 0, 1},
      {"the flags", "#a[value=CTS,digits=4,trunc=1,abs=2,exact=0]", 1, CLOCK_CTS, 4, 1, 1, 0},
      {"a last pair without \"]\" is not applied", "#a[value=CDS,digits=2", 1, CLOCK_CDS, 0, 0, 0, 0},
      {"an unknown source", "#a[value=XYZ,digits=2]", 0, 0, 2, 0, 0, 0},
      {"unknown keys are passed over", "#a[size=9,value=DDD]", 1, CLOCK_DDD, 0, 0, 0, 0},
      {"a character out of place ends the reading", "#a[value=CDS;digits=2]", 0, 0, 0, 0, 0, 0},
      {"text before the name", "count #a[value=CDM,digits=1]", 1, CLOCK_CDM, 1, 0, 0, 0},
      {"an empty value ends the reading", "#a[value=,digits=2]", 0, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    DigitDocument document("#a", {{"a", row.text}}, {});
    ASSERT_EQ(document.digits->groups.Count(), 1) << row.name;
    const rDigitGroup& group = document.digits->groups.At(0);
    EXPECT_EQ(group.enabled, row.enabled) << row.name;
    EXPECT_EQ(group.source, row.source) << row.name;
    EXPECT_EQ(group.count, row.count) << row.name;
    EXPECT_EQ(group.trunc, row.trunc) << row.name;
    EXPECT_EQ(group.abs, row.abs) << row.name;
    EXPECT_EQ(group.exact, row.exact) << row.name;
  }
}

TEST(DigitGroups, OnlyATextVariableItselfGivesSettings) {
  DigitRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  add_text_variable(root.images, "text", "#a[value=CDS,digits=2]");
  rDrawEntry* reference = add_entry(root.images, DK_VARIABLE, "a");
  auto* variable = new rObjVariable;
  reference->value.element = variable;
  reference->has_routines = 1;
  ASSERT_TRUE(variable->SetReference("text", &root.images));
  add_picture(root.images, "b", nullptr);
  rObjDigits digits(nullptr, &list);
  // a points to a text variable with good settings, b is a picture and c does not exist. The three
  // groups are still listed, but none takes settings.
  digits.mask = "#a #b #c";
  digits.BuildGroups(&root);
  ASSERT_EQ(digits.groups.Count(), 3);
  for (const rDigitGroup& group : digits.groups) EXPECT_FALSE(group.enabled) << group.name;
}

TEST(DigitDrawing, EachPositionDrawsTheGlyphOfItsCharacter) {
  using tDrawn = std::map<std::string, std::string>;
  const std::vector<std::string> positions = {"hidden_a_d1", "hidden_a_d2", "hidden_a_d3", "hidden_b_d1",
                                              "hidden_b_d2", "hidden_b_d3"};
  // The number is set against the last position of the group's digits. Without exact it is filled
  // up with zeros, 7 in two digits giving 0 and 7; with exact the front positions stay empty, so 7
  // in three is drawn in d3 alone. The sign and the point each take a position: 7.5 needs three,
  // and in two digits both positions show the d glyph, just as 123 does in one or two.
  struct Row {
    const char* name;
    const char* a;  // the settings of a and b
    const char* b;
    int32_t seconds;  // the countdown's seconds
    double up;        // the count-up seconds
    tDrawn drawn;
  } rows[] = {
      {"7 seconds in two digits and in three exact ones", "#a[value=CDS,digits=2]", "#b[value=CDS,digits=3,exact=1]",
       7, 0, {{"hidden_a_d1", "clock_digit0"}, {"hidden_a_d2", "clock_digit7"}, {"hidden_b_d3", "clock_digit7"}}},
      {"a fraction needs a point position: two points", "#a[value=CTS,digits=2]", "#b[value=CTS,digits=3,exact=1]", 0, 7.5,
       {{"hidden_a_d1", "clock_digitd"}, {"hidden_a_d2", "clock_digitd"}, {"hidden_b_d1", "clock_digit7"},
        {"hidden_b_d2", "clock_digitd"}, {"hidden_b_d3", "clock_digit5"}}},
      {"trunc drops the fraction", "#a[value=CTS,digits=2,trunc=1]", "#b[value=CTS,digits=3,exact=1,trunc=1]", 0,
       7.5, {{"hidden_a_d1", "clock_digit0"}, {"hidden_a_d2", "clock_digit7"}, {"hidden_b_d3", "clock_digit7"}}},
      {"a minus takes a position with the x glyph; abs drops it", "#a[value=CDS,digits=3,exact=1]",
       "#b[value=CDS,digits=3,exact=1,abs=1]", -7, 0,
       {{"hidden_a_d2", "clock_digitx"}, {"hidden_a_d3", "clock_digit7"}, {"hidden_b_d3", "clock_digit7"}}},
      {"more characters than positions: points", "#a[value=CDS,digits=1]", "#b[value=CDS,digits=2]", 123, 0,
       {{"hidden_a_d1", "clock_digitd"}, {"hidden_b_d1", "clock_digitd"}, {"hidden_b_d2", "clock_digitd"}}},
      {"digits=0, a missing digits key and no source draw nothing", "#a[value=CDS,digits=0]", "#b[value=CDS]", 7,
       0, {}},
      {"no source draws nothing", "#a[digits=2]", "#b[value=CDS,digits=2]", 42, 0,
       {{"hidden_b_d1", "clock_digit4"}, {"hidden_b_d2", "clock_digit2"}}},
  };
  for (const Row& row : rows) {
    DigitDocument document("#a#b", {{"a", row.a}, {"b", row.b}}, positions);
    // CDS reads countdown slot 7 and CTS count-up slot 6: the count-up values have one slot fewer,
    // as they have none for week days.
    document.root.countdown[7] = row.seconds;
    document.root.count_up[6] = row.up;
    EXPECT_EQ(document.Draw(), row.drawn) << row.name;
  }
}

TEST(DigitDrawing, SourcesReadTheirPartOfTheRoot) {
  DigitRoot root;
  // Each slot gets a number of its own, so the value tells which slot was read: 16 is count-up
  // slot 6, 27 is countdown slot 7.
  for (int i = 0; i < 7; ++i) root.count_up[i] = 10 + i;
  for (int i = 0; i < 8; ++i) root.countdown[i] = 20 + i;
  // Day, month and year come first, in this order; they all differ, so a mix-up between them would
  // show.
  root.clock_date = {5, 11, 2026, 1};
  root.clock_time = {15, 42, 9};
  struct Row {
    uint8_t source;
    double value;
  } rows[] = {
      {CLOCK_CTY, 10}, {CLOCK_CTS, 16}, {CLOCK_CDY, 20}, {CLOCK_CDA, 24}, {CLOCK_CDS, 27}, {CLOCK_DYY, 2026},
      {CLOCK_DMM, 11}, {CLOCK_DDD, 5},  {CLOCK_THR, 15}, {CLOCK_TMN, 42}, {CLOCK_TSC, 9},  {CLOCK_NONE, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(rObjDigits::SourceValue(row.source, &root), row.value) << int(row.source);
  root.twenty_four = false;
  // On a 12-hour clock 15 becomes 3, but 12 stays 12 and does not turn into 0.
  EXPECT_EQ(rObjDigits::SourceValue(CLOCK_THR, &root), 3);
  root.clock_time.hour = 12;
  EXPECT_EQ(rObjDigits::SourceValue(CLOCK_THR, &root), 12);
  EXPECT_EQ(rObjDigits::SourceValue(CLOCK_CDS, nullptr), 0);
}

TEST(DigitDrawing, PointersAreFoundAgainAfterEntriesWereFreed) {
  DigitDocument document("#a", {{"a", "#a[value=CDS,digits=2]"}}, {"hidden_a_d1", "hidden_a_d2"});
  // 35 is drawn as a 3 and a 5, which also leaves the entry of the 3 in the glyph cache.
  document.root.countdown[7] = 35;
  EXPECT_EQ(document.Draw(), (std::map<std::string, std::string>{{"hidden_a_d1", "clock_digit3"},
                                                                  {"hidden_a_d2", "clock_digit5"}}));
  EXPECT_NE(document.digits->GlyphCache()[3], nullptr);
  // The glyphs are replaced and the first position removed: nothing freed is drawn or used
  // (the sanitizer build checks this), the new glyph is taken.
  document.root.images.Delete(document.root.images.IndexOf(entry_find_by_name(&document.root.images, "clock_digit3")),
                              1);
  // The new entry has the old name, so a look-up by name finds it, while a pointer kept from the
  // first draw would lead to freed memory.
  add_picture(document.root.images, "clock_digit3", nullptr);
  // Entries count from 1: the first is hidden_a_d1, so hidden_a_d2 and the digit element stay in
  // the list.
  document.list.Delete(1, 1);
  EXPECT_EQ(document.Draw(), (std::map<std::string, std::string>{{"hidden_a_d2", "clock_digit5"}}));
  document.root.countdown[7] = 53;
  EXPECT_EQ(document.Draw(), (std::map<std::string, std::string>{{"hidden_a_d2", "clock_digit3"}}));
  EXPECT_EQ(document.digits->GlyphCache()[3], entry_find_by_name(&document.root.images, "clock_digit3"));
}

TEST(DigitElement, WritesAndReadsItsMask) {
  // The key is read in any case and with blanks before the "=", but is written in one form. An
  // unquoted 5 is no text and reads as an empty mask, which is still written out. type=DIGITS is
  // kept, and a name that was not given is left out.
  struct Row {
    const char* entry;
    const char* line;
  } rows[] = {
      {"~{svg_digits <entry;name=clock;mask=\"#a#b\">}", "~{svg_digits <entry;name=\"clock\";mask=\"#a#b\">}"},
      {"~{svg_digits <entry;MASK  =\"say \"\"#x\"\"\">}", "~{svg_digits <entry;mask=\"say \"\"#x\"\"\">}"},
      {"~{svg_digits <entry;mask=5>}", "~{svg_digits <entry;mask=\"\">}"},
      {"~{svg_digits <entry;type=DIGITS>}", "~{svg_digits <entry;type=DIGITS;mask=\"\">}"},
  };
  for (const Row& row : rows) {
    DigitRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const auto read = read_tree(root, list, zef_test::body(row.entry));
    EXPECT_TRUE(read.answer) << row.entry << " " << read.tag;
    ASSERT_EQ(list.Count(), 1) << row.entry;
    const rDrawEntry* entry = list.FirstEntry();
    ASSERT_NE(digits_of_entry(entry), nullptr) << row.entry;
    std::string line = zef_test::text_of(*entry, "  ");
    EXPECT_EQ(line, std::string("  ") + row.line + "\r\n") << row.entry;
  }
}

TEST(DigitElement, ReadingFindsTheGroupsAgainstTheRoot) {
  DigitRoot root;
  // The variable has to be in the root before the reading: nothing here calls BuildGroups, so the
  // settings found below come from reading the element itself.
  add_text_variable(root.images, "sec", "#sec[value=CDS,digits=2]");
  for (const char* suffix : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
    add_picture(root.images, std::string("clock_digit") + suffix, nullptr);
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const auto read = read_tree(root, list,
                              "~[tooltext<group>]~{svg_digits <entry;name=clock;mask=\"#sec\">}"
                              "~]");
  ASSERT_TRUE(read.answer);
  rObjDigits* digits = digits_of_entry(list.FirstEntry());
  ASSERT_NE(digits, nullptr);
  ASSERT_EQ(digits->groups.Count(), 1);
  EXPECT_EQ(digits->groups.At(0).count, 2);
  EXPECT_EQ(digits->groups.At(0).source, CLOCK_CDS);
}

TEST(DigitElement, SwappedEntriesKeepTheGlyphNamesOfTheirOwner) {
  DigitDocument document("#a", {{"a", "#a[value=CDS,digits=1]"}}, {"hidden_a_d1"});
  rDrawEntry* other = add_entry(document.list, DK_NONE, "other");
  rDrawEntry* own = entry_find_by_name(&document.list, "clock");
  // The element was made for the entry named clock and must keep that name for its glyphs after
  // the swap. If it took the front part from the entry other, it would look for other_digit4,
  // which does not exist, and nothing would be drawn.
  document.list.SwapEntries(*own, *other);
  document.root.countdown[7] = 4;
  EXPECT_EQ(document.Draw(), (std::map<std::string, std::string>{{"hidden_a_d1", "clock_digit4"}}));
}

TEST(DigitGlyphSets, BuiltFromTheCompiledInFiles) {
  // Registered first, since the sets load their pictures by file name and a failed load leaves a
  // null image.
  ASSERT_TRUE(digit_glyph_files_register());
  for (bool style : {false, true}) {
    std::unique_ptr<rDigitGlyphSet> set = digit_glyph_set_create(style);
    double widest = 0;
    for (const rDigitGlyph& glyph : set->glyphs) {
      ASSERT_NE(glyph.image, nullptr) << style;
      const double width = glyph.bounds.x2 - glyph.bounds.x1;
      EXPECT_GT(width, 0) << style;
      widest = std::max(widest, width);
    }
    EXPECT_DOUBLE_EQ(set->widest, widest);
    // The offset makes up the difference to the widest glyph on the left side, so the right edges
    // line up: a glyph of width 6 in a set whose widest is 10 gets 4.
    for (const rDigitGlyph& glyph : set->glyphs)
      EXPECT_DOUBLE_EQ(glyph.offset, widest - (glyph.bounds.x2 - glyph.bounds.x1));
    // Every digit is as high as the others, so that digits placed by their box's top line up.
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_DOUBLE_EQ(set->glyphs[i].bounds.y1, set->glyphs[0].bounds.y1) << i;
      EXPECT_DOUBLE_EQ(set->glyphs[i].bounds.y2, set->glyphs[0].bounds.y2) << i;
    }
    // The 1 is narrower than the 8, and moved right by the difference.
    EXPECT_GT(set->glyphs[1].offset, 0);
    EXPECT_DOUBLE_EQ(set->glyphs[8].offset, 0);
    // This lets go of the pictures and sets the pointers to null; the set itself stays with its
    // unique_ptr, which is why it can still be walked.
    digit_glyph_set_free(*set);
    for (const rDigitGlyph& glyph : set->glyphs) EXPECT_EQ(glyph.image, nullptr);
  }
  // Builds the two shared sets that the global pointers lead to; they stay until
  // digit_glyph_sets_release is called.
  digit_glyph_sets_build();
  ASSERT_NE(gDigitGlyphsI, nullptr);
  ASSERT_NE(gDigitGlyphsN, nullptr);
  // The "i" glyphs lean: wider than the upright ones.
  EXPECT_GT(gDigitGlyphsI->widest, gDigitGlyphsN->widest);
  digit_glyph_sets_release();
  EXPECT_EQ(gDigitGlyphsI, nullptr);
}

}  // namespace

namespace {

// Makes a real SVG entry with a box of 10 by 20 at x and y. Glyphs come with a picture, positions
// with null: a position gets its picture from the digit element when that is drawn.
rDrawEntry* add_placed_svg(cDrawEntries& list, std::string_view name, rSkinObject* root, double x, double y,
                    std::unique_ptr<cImageSVG> image) {
  rDrawEntry* entry = add_entry(list, DK_SVG, name);
  auto* svg = new rObjSVG;
  entry->value.element = svg;
  entry->has_routines = 1;
  svg->box.SetNumber(PLACE_X, root, x);
  svg->box.SetNumber(PLACE_Y, root, y);
  svg->box.SetNumber(PLACE_WIDTH, root, 10);
  svg->box.SetNumber(PLACE_HEIGHT, root, 20);
  if (image) {
    EXPECT_TRUE(svg->SetImage(std::move(image), nullptr, false, 0));
  }
  return entry;
}

TEST(DigitDrawing, SvgPositionsDrawTheGlyphPicturesInTheirOwnRectangles) {
  // The glyphs below are loaded by the names of the registered files, so this has to come first
  // for them to be found without files on disk.
  ASSERT_TRUE(digit_glyph_files_register());
  DigitRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  add_text_variable(root.images, "a", "#a[value=CDS,digits=2]");
  for (int digit = 0; digit <= 9; ++digit)
    add_placed_svg(root.images, "clock_digit" + std::to_string(digit), &root, 0, 0,
            svg_load_file("..\\digit_n" + std::to_string(digit) + ".svg"));
  add_placed_svg(list, "hidden_a_d1", &root, 10, 10, nullptr);
  add_placed_svg(list, "hidden_a_d2", &root, 40, 10, nullptr);
  rDrawEntry* entry = add_entry(list, DK_SVG_DIGITS, "clock");
  auto* digits = new rObjDigits(entry, &list);
  entry->value.element = digits;
  entry->has_routines = 1;
  digits->mask = "#a";
  digits->BuildGroups(&root);
  // 7 in two digits is 07, so the expected canvas below has the 0 at x 10 and the 7 at x 40.
  root.countdown[7] = 7;

  zef_test::rTestCanvas canvas, expected;
  digits->Draw(&canvas.rs, &root);
  // Takes the pictures from the glyph entries, so this comparison has to come before one of them
  // is deleted.
  const auto image_of = [&](const char* name) { return svg_of_entry(entry_find_by_name(&root.images, name))->Image(); };
  expected.rs.DrawSVGSized(image_of("clock_digit0"), nullptr, 10, 20, 10, 10);
  expected.rs.DrawSVGSized(image_of("clock_digit7"), nullptr, 10, 20, 40, 10);
  EXPECT_EQ(canvas.Pixels(), expected.Pixels());
  // Two blank canvases would be equal too; this shows that something was drawn.
  EXPECT_NE(canvas.Pixels(), zef_test::rTestCanvas().Pixels());

  // The glyph entry freed: the position keeps its name only, and writes it.
  root.images.Delete(root.images.IndexOf(entry_find_by_name(&root.images, "clock_digit7")), 1);
  const rDrawEntry* position = entry_find_by_name(&list, "hidden_a_d2");
  // The position showed a picture that belongs to the glyph entry. When that entry goes, the
  // position must drop the pointer and keep the name, which is written as its resource.
  EXPECT_EQ(svg_of_entry(position)->Image(), nullptr);
  const std::string line = zef_test::text_of(*position);
  EXPECT_NE(line.find(";resource=\"clock_digit7\""), std::string::npos) << line;
}

}  // namespace
