#include "framework/richtext/zef_complex_text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/render/context/zef_renderer.h"
#include "tests/framework/richtext/zef_test_richtext.h"

namespace {

struct Case {
  const char* markup;
  const char* entries;
};

void expect_cases(const std::vector<Case>& cases, bool force_ascii) {
  for (const Case& c : cases) {
    zef_test::Reading reading;
    EXPECT_EQ(reading.Read(c.markup, force_ascii), c.entries) << "mark-up: " << c.markup;
  }
}

// Black and the html colours the cases use.
// Red FFFF0000, Green FF008000, Blue FF0000FF, black FF000000.

TEST(RichTextReader, TextSpacesAndBreaks) {
  // A paragraph box shows its text; with force-ASCII the same run is a complex box that
  // shows its pieces and words.
  struct Row {
    const char* markup;
    const char* paragraph;
    const char* pieces;
  };
  const std::vector<Row> rows = {
      {"one  two", "paragraph[\"one two\"]", "complex[^\"one\"$ | ^sp 1$ | ^\"two\"$]"},
      {"  one", "paragraph[\"one\"]", "complex[^\"one\"$]"},
      {"a~)~)b", "complex[^\"a\"$ | br 2 | ^\"b\"$]", "complex[^\"a\"$ | br 2 | ^\"b\"$]"},
      {"~)a", "paragraph[\"a\"]", "complex[^\"a\"$]"},
      {"Hello~)World", "complex[^\"Hello\"$ | br 1 | ^\"World\"$]", "complex[^\"Hello\"$ | br 1 | ^\"World\"$]"},
      {"a~(p)b", "paragraph[\"a\"] || space 1 || paragraph[\"b\"]", "complex[^\"a\"$] || space 1 || complex[^\"b\"$]"},
      {"a~(p2 <count=2>)", "paragraph[\"a\"] || space 4", "complex[^\"a\"$] || space 4"},
      {"a\r\nb", "paragraph[\"a b\"]", "complex[^\"a\"$ | ^sp 1$ | ^\"b\"$]"},
      {"\r\na", "paragraph[\"a\"]", "complex[^\"a\"$]"},
      {"a\tb", "paragraph[\"ab\"]", "complex[^\"ab\"$]"},
      {"\xA0\xA0" "a", "paragraph[\" a\"]", "complex[^s\" a\"$]"},
      {"a\xA0\xA0" "b", "paragraph[\"a\\xA0\\xA0b\"]", "complex[^\"a\\xA0\\xA0b\"$]"},
      {"a~(sp2)b", "paragraph[\"a  b\"]", "complex[^\"a\"$ | ^sp 2$ | ^\"b\"$]"},
      {"~(sp <count=-5>)a", "paragraph[\" a\"]", "complex[^sp 1$ | ^\"a\"$]"},
      {"a~(~~~)b", "paragraph[\"a~~~b\"]", "complex[^\"a~~~b\"$]"},
      {"a~(\"x\" + $42)", "paragraph[\"axB\"]", "complex[^\"axB\"$]"},
      {"~(zz)a~(#v)", "paragraph[\"a\"]", "complex[^\"a\"$]"},
      {"~\\s\\a~\\\\", "paragraph[\"a\"]", "complex[^\"a\"$]"},
      {"a~(nbsp)~($4E00) b", "paragraph[\"a\\xA0\\u{4E00} b\"]", "complex[^s\"a\\xA0\\u{4E00}\"$ | ^sp 1$ | ^\"b\"$]"},
  };
  for (const Row& row : rows) {
    zef_test::Reading paragraph, pieces;
    EXPECT_EQ(paragraph.Read(row.markup, false), row.paragraph) << "mark-up: " << row.markup;
    EXPECT_EQ(pieces.Read(row.markup, true), row.pieces) << "mark-up: " << row.markup;
  }
}

TEST(RichTextReader, SpansPlaceTheirChanges) {
  expect_cases(
      {
          {"ab~<b>cd~>ef", "complex[^\"ab\" | {b=1} | \"cd\" | {b=0} | \"ef\"$]"},
          {"~<ct=Red>Hello~>", "props{ct=FFFF0000*} || paragraph[\"Hello\"] || props{ct=FF000000}"},
          {"~<b>~>x", "paragraph[\"x\"]"},
          {"~<ct=Red>x~<~ct>", "paragraph[\"x\"]"},
          {"~<ct=Red>x", "paragraph[\"x\"]"},
          {"~<zz=1>x~>", "paragraph[\"x\"]"},
          {"~<b=7>x~>", "paragraph[\"x\"]"},
          {"~<B>x~>", "props{b=1} || paragraph[\"x\"] || props{b=0}"},
          // The second span's colour is no longer the default one.
          {"~<ct=Red>a~>~<ct=Blue>b~>",
           "complex[{ct=FFFF0000*} | ^\"a\" | {ct=FF000000} | {ct=FF0000FF} | \"b\"$ | {ct=FF000000}]"},
      },
      false);
  expect_cases(
      {
          {"~<ct=Red>Hello~>", "complex[{ct=FFFF0000*} | ^\"Hello\"$ | {ct=FF000000}]"},
          {"~<ct=Green;ct=Red>x~>", "complex[{ct=FF008000*; ct=FFFF0000} | ^\"x\"$ | {ct=FF008000; ct=FF000000}]"},
          {"~<ct=Green>a~<ct=Red>b~>c~>",
           "complex[{ct=FF008000*} | ^\"a\" | {ct=FFFF0000} | \"b\" | {ct=FF008000} | \"c\"$ | {ct=FF000000}]"},
          {"~<b>~<i>x~>~>", "complex[{b=1} | {i=1} | ^\"x\"$ | {i=0} | {b=0}]"},
          {"~<href=\"https://x.test\";u>x~>",
           "complex[{href=\"https://x.test\"; u=1*} | ^\"x\"$ | {u=0; href=\"\"}]"},
      },
      true);
}

TEST(RichTextReader, ParagraphSplitsAroundItsPropertyChanges) {
  // Spans opened between paragraphs wait for the first text; a span that began in an
  // earlier paragraph closes inside the next run.
  expect_cases(
      {
          {"a~(p)~<b>~<i>b~>~>",
           "paragraph[\"a\"] || space 1 || props{b=1} || props{i=1} || paragraph[\"b\"] || "
           "props{i=0} || props{b=0}"},
          {"~<b>a~(p)b~>c",
           "props{b=1} || paragraph[\"a\"] || space 1 || complex[^\"b\" | {b=0} | \"c\"$]"},
      },
      false);
}

TEST(RichTextReader, TextEntriesLastToTheEnd) {
  zef_test::Reading r;
  EXPECT_EQ(r.Read("~{text <alignx=CENTER;spacing=2.5;ct=Red>}x"),
            "props{alignx=CENTER; spacing=2.5; ct=FFFF0000} || paragraph[\"x\"]");
  EXPECT_EQ(r.reading.formatting.state.alignH, ALIGN_CENTER);
  EXPECT_EQ(r.reading.formatting.state.lineSpacing, 2.5);
  EXPECT_EQ(r.reading.formatting.state.textColor, 0xFFFF0000u);
  EXPECT_EQ(r.reading.formatting.state.stillDefault & SD_TEXT_COLOR, 0);

  expect_cases(
      {
          {"~{text <alignx=middle>}x", "paragraph[\"x\"]"},
          {"~{text <href=x>}x", "paragraph[\"x\"]"},
          {"~{other <b>}x", "paragraph[\"x\"]"},
          {"a~{text <b>}b", "complex[^\"a\" | {b=1} | \"b\"$]"},
          // A span never changes alignment.
          {"~<alignx=RIGHT>x~>", "paragraph[\"x\"]"},
      },
      false);
}

TEST(RichTextReader, VariablesAreResolvedWhereTheWordIsRead) {
  expect_cases(
      {
          {"~{text <#c=Red>}~<ct=#c>x~>", "props{ct=FFFF0000*} || paragraph[\"x\"] || props{ct=FF000000}"},
          {"~<ct=#c>x~>~{text <#c=Red>}", "paragraph[\"x\"]"},
          {"~{text <#c=Red;#d=#c>}~<ct=#d>x~>",
           "props{ct=FFFF0000*} || paragraph[\"x\"] || props{ct=FF000000}"},
          {"~{text <#c=Red>}~{text <#c=Blue>}~<ct=#c>x~>",
           "props{ct=FF0000FF*} || paragraph[\"x\"] || props{ct=FF000000}"},
          // A chain that comes back on itself is cut: the word is absent.
          {"~{text <#a=#a>}~<ct=#a>x~>", "paragraph[\"x\"]"},
          {"~{text <#a=#b;#b=#c;#c=#a>}~<ct=#a>x~>", "paragraph[\"x\"]"},
          {"~{text <#n=3>}a~(sp <count=#n>)b", "paragraph[\"a   b\"]"},
      },
      false);
}

TEST(RichTextReader, VariableChainsLongerThanTheLimitAreAbsent) {
  auto chain = [](int length) {
    std::string text = "~{text <#v0=Red";
    for (int k = 1; k < length; ++k) text += ";#v" + std::to_string(k) + "=#v" + std::to_string(k - 1);
    return text + ">}~<ct=#v" + std::to_string(length - 1) + ">x~>";
  };
  zef_test::Reading within, beyond;
  EXPECT_EQ(within.Read(chain(cnRichMaxVariableChain)),
            "props{ct=FFFF0000*} || paragraph[\"x\"] || props{ct=FF000000}");
  EXPECT_EQ(beyond.Read(chain(cnRichMaxVariableChain + 1)), "paragraph[\"x\"]");
}

TEST(RichTextReader, ForceAsciiMakesEveryRunComplex) {
  expect_cases({{"one two", "complex[^\"one\"$ | ^sp 1$ | ^\"two\"$]"}}, true);
}

TEST(RichTextReader, TagsBlocks) {
  expect_cases(
      {
          {"~[tags]~]", ""},
          {"~[tags <tstyle=\"{1}\">]~{tag}~{tag}~]", ""},
          {"~[tags]~{tag}1.~}first~{tag}2.~}second~]",
           "tags(RIGHT auto auto auto)[tag{complex[^\"1.\"$]} text{paragraph[\"first\"]}; "
           "tag{complex[^\"2.\"$]} text{paragraph[\"second\"]}]"},
          {"~[tags <tstyle=\"{1}.\";talign=LEFT>]~{tag}first~{tag}second~]",
           "tags(LEFT auto auto numbers)[tag{string \"1.\"} text{paragraph[\"first\"]}; "
           "tag{string \"2.\"} text{paragraph[\"second\"]}]"},
          {"~[tags <twidth=\"50%\";tpitch:mm=3>]~{tag}a~}b~]",
           "tags(RIGHT 50% 3mm auto)[tag{complex[^\"a\"$]} text{paragraph[\"b\"]}]"},
          {"~[tags <twidth=\"50.5%\";tpitch=\"x\";tstyle=\"{1\">]~{tag}a~}b~]",
           "tags(RIGHT auto auto auto)[tag{complex[^\"a\"$]} text{paragraph[\"b\"]}]"},
          {"~[tags <twidth:ch=2;tpitch=12>]~{tag}a~}b~]",
           "tags(RIGHT 2ch 12px auto)[tag{complex[^\"a\"$]} text{paragraph[\"b\"]}]"},
          // A text run before the block ends there; reading goes on after it.
          {"x~[tags]~{tag}a~}b~]y",
           "paragraph[\"x\"] || tags(RIGHT auto auto auto)[tag{complex[^\"a\"$]} text{paragraph[\"b\"]}] || "
           "paragraph[\"y\"]"},
          // A brace mark and a "tag" entry inside a nested structure belong to the row.
          {"~[tags]~{tag}a~[x]~}~{tag}~]b~}c~]",
           "tags(RIGHT auto auto auto)[tag{complex[^\"ab\"$]} text{paragraph[\"c\"]}]"},
          // Never closed: the structure is passed over and its tokens read as text.
          {"~[tags]~{tag}a~}b", "paragraph[\"ab\"]"},
      },
      false);
}

TEST(RichTextReader, LetteredTagsStopAtTheTilde) {
  std::string markup = "~[tags <tstyle=\"{Z+1}\">]";
  for (int k = 0; k < 40; ++k) markup += "~{tag}t";
  markup += "~]";
  zef_test::Reading r;
  const std::string entries = r.Read(markup);
  std::string tags;
  for (size_t at = entries.find("string \""); at != std::string::npos; at = entries.find("string \"", at + 1))
    tags += entries[at + 8];
  EXPECT_EQ(tags, "Z[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~~~~");
}

TEST(RichTextReader, CountsAreHeldToTheirLimit) {
  zef_test::Reading r;
  std::string spaces;
  for (int32_t k = 0; k < cnRichMaxCount; ++k) spaces += "\\xA0";
  EXPECT_EQ(r.Read("~(nbsp <count=2000000000>)~(p <count=2000000000>)~(sp <count=-2000000000>)x"),
            "paragraph[\"" + spaces + "\"] || space 1000 || paragraph[\" x\"]");
  zef_test::Reading pieces;
  EXPECT_EQ(pieces.Read("~(nbsp <count=2000000000>)~(p <count=2000000000>)~(sp <count=-2000000000>)x", true),
            "complex[^nb 1000$] || space 1000 || complex[^sp 1$ | ^\"x\"$]");
}

TEST(RichTextReader, ARunBeyondTheLimitIsRefused) {
  std::string markup;
  const int64_t per_tag = 3 * cnRichMaxCount;
  for (int64_t n = 0; n * per_tag <= cnRichMaxRunLength; ++n) markup += "~(sp3 <count=1000>)";
  zef_test::Reading r;
  try {
    r.Read(markup + "x");
    FAIL() << "the run was taken";
  } catch (const exError& e) {
    EXPECT_EQ(e.Code(), errZEFCall);
    EXPECT_EQ(e.Message(), "{bits.Length>limit}");
  }
}

TEST(RichTextReader, NestedTagsBlocksAreReadWithoutUnboundedDepth) {
  // Each level nests the next block in its row's text.
  std::string markup;
  for (int k = 0; k < 200; ++k) markup += "~[tags]~{tag}t~}";
  markup += "x";
  for (int k = 0; k < 200; ++k) markup += "~]";
  zef_test::Reading r;
  const std::string entries = r.Read(markup);
  size_t blocks = 0;
  for (size_t at = entries.find("tags("); at != std::string::npos; at = entries.find("tags(", at + 1)) ++blocks;
  EXPECT_EQ(blocks, size_t(cnRichMaxTagsDepth));
  EXPECT_EQ(r.reading.tagsDepth, 0);
}

TEST(RichTextReader, WideTextStaysAsWritten) {
  // The 8-bit part of a piece that turns wide is taken as text, not as mark-up.
  expect_cases({{"~~(%65)~($4E00)", "paragraph[\"~~(%65)\\u{4E00}\"]"},
                {"a~($1F600)", "paragraph[\"a\\u{1F600}\"]"},
                {"~(nbsp <count=2>)~($4E00)", "paragraph[\"  \\u{4E00}\"]"}},
               false);
}

TEST(RichTextReader, FontWordsChangeTheFontForTheRestOfTheSpan) {
  zef_test::Reading r;
  EXPECT_EQ(r.Read("~{text <fs=\"+4\";b;ff=\"Liberation Serif\">}x"),
            "props{fs=16pt(+4); b=1; ff=\"Liberation Serif\"} || paragraph[\"x\"]");
  std::string face;
  r.font.FaceName(face);
  EXPECT_EQ(face, "Liberation Serif");
  EXPECT_NEAR(r.font.SizePt(), 16, 1e-9);
  EXPECT_EQ(r.font.Style(), TEXT_BOLD);

  zef_test::Reading closed;
  closed.Read("~<fs=\"+4\";b;ff=\"Liberation Serif\">x~>");
  closed.font.FaceName(face);
  EXPECT_EQ(face, "DejaVu Sans");
  EXPECT_NEAR(closed.font.Height(), 16, 1e-9);
  EXPECT_EQ(closed.font.Style(), 0);
}

// The pieces of the complex box of entry index.
std::vector<const rTextBit*> pieces(const cLayoutEntries& entries, int32_t index) {
  std::vector<const rTextBit*> out;
  const auto* box = dynamic_cast<const cBoxComplex*>(entries.Item(index).box.get());
  EXPECT_NE(box, nullptr) << entries.Describe();
  if (box)
    for (const rTextBit* bit = box->Run()->First(); bit; bit = bit->next) out.push_back(bit);
  return out;
}

// Width and height of an 8-bit text's glyph box at a pixel height of the pinned font.
std::pair<double, double> extent(zef_test::Reading& r, const std::string& text, double height) {
  const double kept = r.font.Height();
  r.font.SetHeight(height);
  rRectD box{};
  r.surface.TextExtent(text, box);
  r.font.SetHeight(kept);
  return {box.x2 - box.x1, box.y2 - box.y1};
}

// What a line of the pinned font at a pixel height asks above and below its baseline: its
// ascent and descent (the texts measured here have no ink beyond them), and its line gap.
struct Cell {
  double ascent, descent, gap;
  double Height() const { return ascent + descent; }
};
Cell cell(zef_test::Reading& r, double height) {
  const double kept = r.font.Height();
  r.font.SetHeight(height);
  const Cell c{r.font.Ascent(), r.font.Descent(), r.font.LineGap()};
  r.font.SetHeight(kept);
  return c;
}

TEST(RichTextReader, ComplexPiecesAreMeasured) {
  zef_test::Reading r;
  zef_test::Markup markup("ab cd~)~(sp2)~(nbsp <count=3>)~)~($4E00)x");
  cLayoutEntries entries;
  r.reading.forceAscii = true;
  richtext_read(r.reading, markup.First(), nullptr, entries);
  ASSERT_EQ(entries.Describe(), "complex[^\"ab\"$ | ^sp 1$ | ^\"cd\"$ | br 1 | ^sp 2$ | ^nb 3$ | br 1 | ^s\"\\u{4E00}x\"$]");
  const std::vector<const rTextBit*> bits = pieces(entries, 0);
  const auto ab = extent(r, "ab", 16), cd = extent(r, "cd", 16), space = extent(r, " ", 16);
  ASSERT_GT(ab.first, 0);
  ASSERT_GT(space.first, 0);
  // Pieces ask of their line what their font's line does, however little ink they have.
  const Cell line = cell(r, 16);
  EXPECT_EQ(bits[0]->width, ab.first);
  EXPECT_EQ(bits[0]->ascent, line.ascent);
  EXPECT_EQ(bits[0]->descent, line.descent);
  EXPECT_EQ(bits[0]->height, line.Height());
  EXPECT_EQ(bits[0]->lineHeight, line.Height() + line.gap);
  EXPECT_LT(ab.second, line.Height());
  EXPECT_EQ(bits[1]->height, line.Height());
  EXPECT_EQ(bits[1]->width, space.first);
  EXPECT_EQ(bits[2]->width, cd.first);
  EXPECT_EQ(bits[3]->width, 0);  // a line break has no size
  EXPECT_EQ(bits[4]->width, 2 * space.first);
  EXPECT_EQ(bits[5]->width, 3 * space.first);
  // The script piece is laid out with the font and measured as the surface measures it.
  ASSERT_TRUE(bits[7]->script->IsLaidOut());
  rRectD box{};
  r.surface.ScriptTextExtent(bits[7]->script.get(), box);
  EXPECT_GT(bits[7]->width, extent(r, "x", 16).first);
  EXPECT_EQ(bits[7]->width, box.x2 - box.x1);
  // Its line metrics are those of the faces it was shaped with: Droid Sans Fallback's ascent
  // is larger than DejaVu Sans'.
  EXPECT_EQ(bits[7]->height, bits[7]->script->CellHeight());
  EXPECT_GT(bits[7]->ascent, line.ascent);
}

TEST(RichTextReader, ARunIsMeasuredInTheFontItIsDrawnWith) {
  // The span opens in the first paragraph and closes inside the second: "b" is drawn at 40
  // pixels, "c" at 16, and the gap between the paragraphs is in the 40-pixel font.
  zef_test::Reading r;
  zef_test::Markup markup("~<fs:px=40>a~(p)b~>c");
  cLayoutEntries entries;
  richtext_read(r.reading, markup.First(), nullptr, entries);
  ASSERT_EQ(entries.Describe(),
            "props{fs=40px} || paragraph[\"a\"] || space 1 || complex[^\"b\" | {fs=16px} | \"c\"$]");
  const std::vector<const rTextBit*> bits = pieces(entries, 3);
  const auto big = extent(r, "b", 40), small = extent(r, "c", 16);
  EXPECT_EQ(bits[0]->width, big.first);
  EXPECT_EQ(bits[0]->height, cell(r, 40).Height());
  EXPECT_EQ(bits[2]->width, small.first);
  EXPECT_EQ(bits[2]->height, cell(r, 16).Height());
  r.font.SetHeight(40);
  EXPECT_EQ(entries.Item(2).box->height, r.font.CellHeight());
  r.font.SetHeight(16);
  EXPECT_NEAR(r.font.Height(), 16, 1e-9);

  // A text entry inside a run changes the pieces after it.
  zef_test::Reading entry;
  zef_test::Markup changed("a~{text <fs:px=40>}b");
  cLayoutEntries more;
  richtext_read(entry.reading, changed.First(), nullptr, more);
  const std::vector<const rTextBit*> run = pieces(more, 0);
  EXPECT_EQ(run[0]->height, cell(entry, 16).Height());
  EXPECT_EQ(run[2]->height, cell(entry, 40).Height());
}

TEST(RichTextReader, CounterTagsAreMeasured) {
  zef_test::Reading r;
  zef_test::Markup markup("~[tags <tstyle=\"({1})\">]~{tag}x~{tag}y~]");
  cLayoutEntries entries;
  richtext_read(r.reading, markup.First(), nullptr, entries);
  const auto* tags = dynamic_cast<const cBoxTags*>(entries.Item(0).box.get());
  ASSERT_NE(tags, nullptr);
  ASSERT_EQ(tags->rows.size(), 2u);
  const auto first = extent(r, "(1)", 16);
  EXPECT_GT(first.first, 0);
  EXPECT_EQ(tags->rows[0]->tagBox->width, first.first);
  // As high as a line of the font, before the layout adds the spacing.
  const Cell line = cell(r, 16);
  EXPECT_EQ(tags->rows[0]->tagBox->height, line.Height() + line.gap);
  EXPECT_EQ(tags->rows[1]->tagBox->width, extent(r, "(2)", 16).first);
}

}  // namespace
