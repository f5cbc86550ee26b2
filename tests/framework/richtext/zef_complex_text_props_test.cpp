/*
 * Checks how a span's words become property items and how those items act on the font, the reading
 * state and the drawing surface. span_open turns one mark-up span into an opening list and a
 * restore list whose items point at each other as partners; Replay then carries a list out on the
 * surface. The other tests cover the parsers for measures and counter patterns, the stack of
 * pending spans and the mark that saves formatting. A span is read before it is replayed, and
 * opening is replayed before restore, because replaying opening can rewrite the values restore
 * holds.
 */
#include "framework/richtext/zef_complex_text_props.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "tests/framework/richtext/zef_test_richtext.h"

namespace {

// The first property of the first span of the mark-up.
const rTCProperty* first_property(const zef_test::Markup& markup) {
  // Null comes back both when no property token is found and when the token has no list.
  const rTCToken* span = markup.Find(TCT_PROPERTIES);
  return span && span->properties ? span->properties->First() : nullptr;
}

// A quoted value with a sign is relative to the size in force, in the unit asked for: "+50%" gives
// 12 * 1.5 = 18pt, and with px "-10%" gives 16 * 0.9 = 14.4px. Unquoted, +2 is simply 2pt. A
// quoted number without a sign, a zero change and a result below zero ("-200%" would be -12pt) all
// leave the word out.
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
    // A new font for each row, since opening a span resizes the font and the next relative size
    // would start from there.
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

// The second fs builds on the first: 20px is 15pt at this font's scale, and +3 makes 18pt. Its
// restore item therefore holds 15pt, in points, while the first one's holds 16px. In the
// descriptions a star marks a word whose setting was still at its default when the span was read.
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
  // The three starred words each clear their own bit; the two size changes clear none.
  EXPECT_EQ(f.state.stillDefault, SD_ALL & ~(SD_FLAT | SD_STRIKEOUT | SD_WORDS_ONLY));
  // Partners tie the items of the same word.
  EXPECT_EQ(opening.Item(0).partner, &restore.Item(4));
  // Restore runs backwards, so with five items opening 0 pairs with restore 4.
  EXPECT_EQ(restore.Item(4).partner, &opening.Item(0));

  // The reverse order matters here: 15pt goes in first and 16px last. Run the other way round, the
  // font would end at 15pt, which is 20px.
  ASSERT_TRUE(restore.Preview(f));
  EXPECT_NEAR(font.Height(), 16, 1e-9);
}

// Unit 0 is auto, with -1 as its number, 1 is a percentage and 2 a number without a type. A
// percentage may follow other words in the string but must end it, and a quoted number needs the
// percent sign.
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
    // 99 matches no expected unit or number, so an output left unset on success shows up as a
    // failure.
    uint8_t unit = 99;
    double value = 99;
    EXPECT_EQ(read_measure(vars, first_property(markup), unit, value), row.taken) << row.value;
    // For refused rows the unit and number in the table are mere fillers and are not compared.
    if (!row.taken) continue;
    EXPECT_EQ(unit, row.unit) << row.value;
    EXPECT_EQ(value, row.number) << row.value;
  }
  // em yields the same code as a number with no type.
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

// Row n shows the start plus n steps, so {10-2} runs 10, 8, 6, 4; the step is 1 when no number is
// given, and {1-} counts down by one. Letters step by character code: {B-1} passes from A to @ and
// ?. In {a-50}, 97 - 50 = 47 is a slash, and the next values, -3 and -53, are below the printable
// range and come out as a tilde.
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
    // An empty tags string stands for a pattern that must be refused.
    EXPECT_EQ(read, *row.tags != 0) << row.pattern;
    if (!read) continue;
    std::string tags;
    for (int n = 0; n < 4; ++n) tags += (n ? " " : "") + counter_tag(pattern, n);
    EXPECT_EQ(tags, row.tags) << row.pattern;
  }
}

// The result is the index of the lowest span in the unbroken pending run that reaches the top, or
// -1 when the top span is not pending.
TEST(RichTextProps, PendingGroupIsTheRunOfPendingSpansAtTheTop) {
  cPropertiesStack stack;
  EXPECT_EQ(stack.PendingGroup(), -1);
  auto push = [&](bool pending) {
    auto item = std::make_unique<rSpanItem>();
    // Holding an opening list is what makes a span pending.
    if (pending) item->opening = std::make_unique<cPropertyEntries>();
    stack.Push(std::move(item));
  };
  // Indexes 0, 2 and 3 are pending; the plain span at 1 cuts 0 off, so the group starts at 2.
  push(true);
  push(false);
  push(true);
  push(true);
  EXPECT_EQ(stack.PendingGroup(), 2);
  push(false);
  EXPECT_EQ(stack.PendingGroup(), -1);
  stack.Pop();
  // After the pop, index 3 is the top again. Making 1 pending closes the gap, and the run reaches
  // down to 0.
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
  // With this flag set, Replay makes the partner capture the value in force before applying its
  // own. The restore item's 10 is thus replaced by 22, the height set below, and that is what
  // comes back after the 30.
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
  // Taken before the changes below; face, style, height and state colours are all put back from
  // it.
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

// A span's opening and restore lists, read as the reader reads them.
struct Span {
  // Reading a span also moves the formatting of r on, so a second Span made on the same Reading is
  // read as nested in the first. EXPECT is used because a fatal assertion returns from its
  // function and cannot stand in a constructor.
  explicit Span(zef_test::Reading& r, const std::string& markup) : text(markup) {
    EXPECT_TRUE(span_open(r.reading.formatting, r.reading.vars, text.Find(TCT_PROPERTIES), opening, restore))
        << markup;
  }
  zef_test::Markup text;
  cPropertyEntries opening, restore;
};

TEST(RichTextProps, DecorationsKeepTheWordsOnlyFlags) {
  // "u" and "s" switch their line on or off and leave words-only as "jw" set it, in either
  // order of the words.
  for (const char* markup : {"~<jw;u;s>x~>", "~<u;s;jw>x~>"}) {
    // A fresh Reading for each order of the words, so nothing carries over from the span before.
    zef_test::Reading r;
    Span span(r, markup);
    rFormatting& f = r.reading.formatting;
    span.opening.Replay(f);
    EXPECT_EQ(r.surface.GetUnderline(), DECOR_SINGLE) << markup;
    EXPECT_EQ(r.surface.GetStrikeout(), DECOR_SINGLE) << markup;
    EXPECT_TRUE(r.surface.GetUnderlineWordsOnly()) << markup;
    EXPECT_TRUE(r.surface.GetStrikeoutWordsOnly()) << markup;
    span.restore.Replay(f);
    EXPECT_EQ(r.surface.GetUnderline(), DECOR_NONE) << markup;
    EXPECT_EQ(r.surface.GetStrikeout(), DECOR_NONE) << markup;
    EXPECT_FALSE(r.surface.GetUnderlineWordsOnly()) << markup;
  }
  // An underline inside a words-only span stays words-only.
  zef_test::Reading r;
  // The outer span must be both read and replayed before the inner one, as in nested mark-up.
  Span outer(r, "~<jw>a~>");
  Span inner(r, "~<u>b~>");
  outer.opening.Replay(r.reading.formatting);
  inner.opening.Replay(r.reading.formatting);
  EXPECT_EQ(r.surface.GetUnderline(), DECOR_SINGLE);
  EXPECT_TRUE(r.surface.GetUnderlineWordsOnly());
}

// Apply writes a property's value to the surface, and Capture reads the surface back into the
// property. Flat and outline are opposite views of one text mode, so flat switched on and outline
// switched off both end in TEXT_FLAT.
TEST(RichTextProps, ApplyAndCaptureWorkOnTheSurface) {
  struct Row {
    uint8_t kind;
    bool value;
    uint8_t mode;  // eTextMode after Apply
  };
  for (const Row& row : std::vector<Row>{{LP_FLAT, true, TEXT_FLAT},
                                         {LP_FLAT, false, TEXT_FULL},
                                         {LP_OUTLINE, true, TEXT_FULL},
                                         {LP_OUTLINE, false, TEXT_FLAT}}) {
    zef_test::Reading r;
    // Starts from the opposite mode, so the expected one can only come from Apply.
    r.surface.SetTextMode(row.mode == TEXT_FLAT ? TEXT_FULL : TEXT_FLAT);
    cPropertyStatus property(row.kind, row.value);
    property.Apply(r.reading.formatting, false);
    EXPECT_EQ(r.surface.GetTextMode(), row.mode) << int(row.kind) << " " << row.value;
    EXPECT_EQ(r.reading.formatting.state.flat, row.mode == TEXT_FLAT);
    // Starts with the negated value, so a Capture that did nothing would fail.
    cPropertyStatus captured(row.kind, !row.value);
    captured.Capture(r.reading.formatting);
    EXPECT_EQ(captured.Value(), row.value);
  }

  zef_test::Reading r;
  rFormatting& f = r.reading.formatting;
  cPropertyColor text(LP_TEXT_COLOR, 0x80FF0000);  // ARGB: red at half alpha
  text.Apply(f, false);
  EXPECT_EQ(r.surface.GetTextColor(), 0x800000FFu);  // packed, R in the lowest byte
  cPropertyColor back(LP_BACK_COLOR, 0xFF00FF00);
  back.Apply(f, false);
  EXPECT_TRUE(r.surface.HasTextBackground());
  EXPECT_EQ(r.surface.GetTextBackgroundColor(), 0xFF00FF00u);
  cPropertyColor read_text(LP_TEXT_COLOR, 0), read_back(LP_BACK_COLOR, 0);
  read_text.Capture(f);
  read_back.Capture(f);
  EXPECT_EQ(read_text.Color(), 0x80FF0000u);
  EXPECT_EQ(read_back.Color(), 0xFF00FF00u);
  // Colour 0 removes the background altogether, and Capture reports the missing background as 0
  // again.
  cPropertyColor none(LP_BACK_COLOR, 0);
  none.Apply(f, false);
  EXPECT_FALSE(r.surface.HasTextBackground());
  read_back.Capture(f);
  EXPECT_EQ(read_back.Color(), 0u);

  // Outline and fill colours: 0 switches the pen or the fill off, a colour makes it solid.
  r.surface.AddDash(4, 2);
  for (const uint8_t kind : {LP_LINE_COLOR, LP_FILL_COLOR}) {
    const bool line = kind == LP_LINE_COLOR;
    // The property used for reading starts at 1, a value neither check expects.
    cPropertyColor on(kind, 0xFF102030), off(kind, 0), read(kind, 1);
    on.Apply(f, false);
    EXPECT_TRUE(line ? r.surface.IsSolidLine() : r.surface.IsSolidFill()) << int(kind);
    // Red and blue change places in the packed form: ARGB 0xFF102030 is stored as 0xFF302010, and
    // Capture turns it back.
    EXPECT_EQ(line ? r.surface.GetLineColor() : r.surface.GetFillColor(), 0xFF302010u) << int(kind);
    read.Capture(f);
    EXPECT_EQ(read.Color(), 0xFF102030u) << int(kind);
    off.Apply(f, false);
    EXPECT_FALSE(line ? r.surface.HasPen() : r.surface.HasFill()) << int(kind);
    read.Capture(f);
    EXPECT_EQ(read.Color(), 0u) << int(kind);
  }

  r.surface.SetUnderline(DECOR_DOUBLE, true);
  // Each starts at the opposite of what Capture should find. A double underline reads simply as
  // true, since the property holds only on or off.
  cPropertyStatus underline(LP_UNDERLINE, false), words(LP_WORDS_ONLY, false), strike(LP_STRIKEOUT, true);
  underline.Capture(f);
  words.Capture(f);
  strike.Capture(f);
  EXPECT_TRUE(underline.Value());
  EXPECT_TRUE(words.Value());
  EXPECT_FALSE(strike.Value());
}

TEST(RichTextProps, ASpanRestoresTheCallersColourWhenDrawn) {
  // The caller draws in blue: "ct" was still at its default when the span was read, so its
  // restore property takes the blue back rather than the state's black.
  zef_test::Reading r;
  Span span(r, "~<ct=Red>x~>");
  EXPECT_EQ(span.opening.Describe(), "ct=FFFF0000*");
  EXPECT_EQ(span.restore.Describe(), "ct=FF000000");
  // Set after the span was read, so the black in its restore item is out of date until the opening
  // list is replayed.
  r.surface.StoreTextColor(color_to_rgba_bytes(0xFF0000FF));
  span.opening.Replay(r.reading.formatting);
  EXPECT_EQ(color_from_rgba_bytes(r.surface.GetTextColor()), 0xFFFF0000u);
  span.restore.Replay(r.reading.formatting);
  EXPECT_EQ(color_from_rgba_bytes(r.surface.GetTextColor()), 0xFF0000FFu);
}

}  // namespace
