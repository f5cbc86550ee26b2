#include "framework/richtext/zef_complex_text_props.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/richtext/zef_test_richtext.h"

namespace {

// The first property of the first span of the mark-up.
const rTCProperty* first_property(const zef_test::Markup& markup) {
  const rTCToken* span = markup.Find(TCT_PROPERTIES);
  return span && span->properties ? span->properties->First() : nullptr;
}

TEST(RichTextProps, FontSizes) {
  struct Row {
    const char* markup;
    const char* property;  // empty: the word is absent
  };
  // The pinned font is 16 pixels, 12 points.
  const std::vector<Row> rows = {
      {"~<fs=+2>", "fs=2pt"},
      {"~<fs=14.5>", "fs=14.5pt"},
      {"~<fs:px=20>", "fs=20px"},
      {"~<fs=\"+2\">", "fs=14pt(+2)"},
      {"~<fs=\"-2.5\">", "fs=9.5pt(-2.5)"},
      {"~<fs=\"+50%\">", "fs=18pt(+50%)"},
      {"~<fs:px=\"-10%\">", "fs=14.4px(-10%)"},
      {"~<fs:px=\"+4\">", "fs=20px(+4)"},
      {"~<fs=\"+0\">", ""},
      {"~<fs=\"2\">", ""},
      {"~<fs=\"+\">", ""},
      {"~<fs=\"+1.2.3\">", ""},
      {"~<fs=\"+2pt\">", ""},
      {"~<fs=\"-200%\">", ""},
      {"~<fs=0>", ""},
      {"~<fs=-12>", ""},
      {"~<fs=5000>", ""},
      {"~<fs=big>", ""},
  };
  for (const Row& row : rows) {
    cFontWinTT font;
    zef_test::pin_font(font);
    rFormatting f;
    f.font = &font;
    f.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
    zef_test::Markup markup(std::string(row.markup) + "x~>");
    cPropertyEntries opening, restore;
    cVarDecls vars;
    span_open(f, vars, markup.Find(TCT_PROPERTIES), opening, restore);
    EXPECT_EQ(opening.Describe(), row.property) << row.markup;
  }
}

TEST(RichTextProps, SpanRestoreHoldsTheValueInForceInTheNewUnit) {
  cFontWinTT font;
  zef_test::pin_font(font);
  rFormatting f;
  f.font = &font;
  f.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
  zef_test::Markup markup("~<fs:px=20;fs=\"+3\";outln;s;jw=!>x~>");
  cPropertyEntries opening, restore;
  cVarDecls vars;
  ASSERT_TRUE(span_open(f, vars, markup.Find(TCT_PROPERTIES), opening, restore));
  EXPECT_EQ(opening.Describe(), "fs=20px; fs=18pt(+3); outln=1*; s=1*; jw=0*");
  EXPECT_EQ(restore.Describe(), "jw=0; s=0; outln=0; fs=15pt; fs=16px");
  EXPECT_NEAR(font.SizePt(), 18, 1e-9);
  EXPECT_FALSE(f.state.flat);
  EXPECT_TRUE(f.state.strikeOut);
  EXPECT_EQ(f.state.stillDefault, SD_ALL & ~(SD_FLAT | SD_STRIKEOUT | SD_WORDS_ONLY));
  // Partners tie the items of the same word.
  EXPECT_EQ(opening.Item(0).partner, &restore.Item(4));
  EXPECT_EQ(restore.Item(4).partner, &opening.Item(0));

  ASSERT_TRUE(restore.Preview(f));
  EXPECT_NEAR(font.Height(), 16, 1e-9);
}

TEST(RichTextProps, Measures) {
  struct Row {
    const char* value;
    bool taken;
    uint8_t unit;
    double number;
  };
  const std::vector<Row> rows = {
      {"auto", true, 0, -1},      {"\"AUTO\"", true, 0, -1},   {"\"50%\"", true, 1, 50},
      {"\"about 50%\"", true, 1, 50}, {"\"50.5%\"", false, 0, 0}, {"\"50\"", false, 0, 0},
      {"\"50%x\"", false, 0, 0},  {"\"%\"", false, 0, 0},      {"12", true, 2, 12},
      {"12.5", true, 2, 12.5},    {"-4", true, 2, -4},         {"1.0E+9", false, 0, 0},
  };
  for (const Row& row : rows) {
    zef_test::Markup markup(std::string("~<twidth=") + row.value + ">");
    cVarDecls vars;
    uint8_t unit = 99;
    double value = 99;
    EXPECT_EQ(read_measure(vars, first_property(markup), unit, value), row.taken) << row.value;
    if (!row.taken) continue;
    EXPECT_EQ(unit, row.unit) << row.value;
    EXPECT_EQ(value, row.number) << row.value;
  }
  const std::vector<std::pair<const char*, uint8_t>> typed = {
      {"~<twidth:pt=3>", 3}, {"~<twidth:mm=3>", 4}, {"~<twidth:ch=3>", 5}, {"~<twidth:em=3>", 2}};
  for (const auto& [text, code] : typed) {
    zef_test::Markup markup(text);
    cVarDecls vars;
    uint8_t unit = 0;
    double value = 0;
    ASSERT_TRUE(read_measure(vars, first_property(markup), unit, value)) << text;
    EXPECT_EQ(unit, code) << text;
  }
}

TEST(RichTextProps, CounterPatterns) {
  struct Row {
    const char* pattern;
    const char* tags;  // rows 0 to 3; empty when the pattern is broken
  };
  const std::vector<Row> rows = {
      {"{1}.", "1. 2. 3. 4."},
      {"({a})", "(a) (b) (c) (d)"},
      {"{10-2}", "10 8 6 4"},
      {"{1-}", "1 0 -1 -2"},
      {"Step {5+10} of", "Step 5 of Step 15 of Step 25 of Step 35 of"},
      {"{B-1}", "B A @ ?"},
      {"{a-50}", "a / ~ ~"},
      {"{}", ""},
      {"{ab}", ""},
      {"{1", ""},
      {"1}", ""},
      {"{1+x}", ""},
      {"{_}", ""},
      {"{1234567890}", ""},
      {"{1+1234567890}", ""},
  };
  for (const Row& row : rows) {
    rCounterPattern pattern;
    const bool read = read_counter_pattern(row.pattern, pattern);
    EXPECT_EQ(read, *row.tags != 0) << row.pattern;
    if (!read) continue;
    std::string tags;
    for (int n = 0; n < 4; ++n) tags += (n ? " " : "") + counter_tag(pattern, n);
    EXPECT_EQ(tags, row.tags) << row.pattern;
  }
}

TEST(RichTextProps, PendingGroupIsTheRunOfPendingSpansAtTheTop) {
  cPropertiesStack stack;
  EXPECT_EQ(stack.PendingGroup(), -1);
  auto push = [&](bool pending) {
    auto item = std::make_unique<rSpanItem>();
    if (pending) item->opening = std::make_unique<cPropertyEntries>();
    stack.Push(std::move(item));
  };
  push(true);
  push(false);
  push(true);
  push(true);
  EXPECT_EQ(stack.PendingGroup(), 2);
  push(false);
  EXPECT_EQ(stack.PendingGroup(), -1);
  stack.Pop();
  stack.Item(1)->opening = std::make_unique<cPropertyEntries>();
  EXPECT_EQ(stack.PendingGroup(), 0);
}

TEST(RichTextProps, ReplayCapturesThePartnerOfADefaultItem) {
  // A restore property captures the caller's value before the span's value is applied.
  cFontWinTT font;
  zef_test::pin_font(font);
  rFormatting f;
  f.font = &font;
  f.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
  cPropertyEntries opening, restore;
  rPropertyItem& open = opening.Append(std::make_unique<cPropertyUnitValue>(LP_SIZE, 30, 30, SIZE_PIXELS, SIZE_ABSOLUTE));
  rPropertyItem& back = restore.Append(std::make_unique<cPropertyUnitValue>(LP_SIZE, 10, 10, SIZE_PIXELS, SIZE_ABSOLUTE));
  open.partner = &back;
  back.partner = &open;
  open.defaultFlag = true;
  font.SetHeight(22);
  opening.Replay(f);
  EXPECT_NEAR(font.Height(), 30, 1e-9);
  restore.Replay(f);
  EXPECT_NEAR(font.Height(), 22, 1e-9);
}

TEST(RichTextProps, FormattingMarkPutsStateAndFontBack) {
  cFontWinTT font;
  zef_test::pin_font(font);
  rFormatting f;
  f.font = &font;
  f.Reset(ALIGN_CENTER, ALIGN_TOP, 3);
  rFormattingMark mark;
  mark.Take(f);
  f.state.textColor = 1;
  f.state.stillDefault = 0;
  font.Select("Liberation Serif", TEXT_ITALIC, 30);
  mark.Restore(f);
  std::string face;
  font.FaceName(face);
  EXPECT_EQ(face, "DejaVu Sans");
  EXPECT_EQ(font.Style(), 0);
  EXPECT_NEAR(font.Height(), 16, 1e-9);
  EXPECT_EQ(f.state.textColor, 0xFF000000u);
  EXPECT_EQ(f.state.alignH, ALIGN_CENTER);
  EXPECT_EQ(f.state.stillDefault, 0);  // reading's own bookkeeping stays
}

}  // namespace
