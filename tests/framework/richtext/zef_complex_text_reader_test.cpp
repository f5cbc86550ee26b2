#include "framework/richtext/zef_complex_text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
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
  expect_cases(
      {
          {"one  two", "paragraph[^\"one\"$ | ^sp 1$ | ^\"two\"$]"},
          {"  one", "paragraph[^\"one\"$]"},
          {"a~)~)b", "complex[^\"a\"$ | br 2 | ^\"b\"$]"},
          {"~)a", "paragraph[^\"a\"$]"},
          {"Hello~)World", "complex[^\"Hello\"$ | br 1 | ^\"World\"$]"},
          {"a~(p)b", "paragraph[^\"a\"$] || space 1 || paragraph[^\"b\"$]"},
          {"a~(p2 <count=2>)", "paragraph[^\"a\"$] || space 4"},
          {"a\r\nb", "paragraph[^\"a\"$ | ^sp 1$ | ^\"b\"$]"},
          {"\r\na", "paragraph[^\"a\"$]"},
          {"a\tb", "paragraph[^\"ab\"$]"},
          {"\xA0\xA0" "a", "paragraph[^w\" a\"$]"},
          {"a\xA0\xA0" "b", "paragraph[^\"a\\xA0\\xA0b\"$]"},
          {"a~(sp2)b", "paragraph[^\"a\"$ | ^sp 2$ | ^\"b\"$]"},
          {"~(sp <count=-5>)a", "paragraph[^sp 1$ | ^\"a\"$]"},
          {"a~(~~~)b", "paragraph[^\"a~~~b\"$]"},
          {"a~(\"x\" + $42)", "paragraph[^\"axB\"$]"},
          {"~(zz)a~(#v)", "paragraph[^\"a\"$]"},
          {"~\\s\\a~\\\\", "paragraph[^\"a\"$]"},
      },
      false);
}

TEST(RichTextReader, SpansPlaceTheirChanges) {
  expect_cases(
      {
          {"ab~<b>cd~>ef", "complex[^\"ab\" | {b=1} | \"cd\" | {b=0} | \"ef\"$]"},
          {"~<ct=Red>Hello~>", "props{ct=FFFF0000*} || paragraph[{} | ^\"Hello\"$ | {}] || props{ct=FF000000}"},
          {"~<b>~>x", "paragraph[^\"x\"$]"},
          {"~<ct=Red>x~<~ct>", "paragraph[^\"x\"$]"},
          {"~<ct=Red>x", "paragraph[^\"x\"$]"},
          {"~<zz=1>x~>", "paragraph[^\"x\"$]"},
          {"~<b=7>x~>", "paragraph[^\"x\"$]"},
          {"~<B>x~>", "props{b=1} || paragraph[{} | ^\"x\"$ | {}] || props{b=0}"},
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
           "paragraph[^\"a\"$] || space 1 || props{b=1} || props{i=1} || paragraph[{} | {} | ^\"b\"$ | {} | {}] || "
           "props{i=0} || props{b=0}"},
          {"~<b>a~(p)b~>c",
           "props{b=1} || paragraph[{} | ^\"a\"$] || space 1 || complex[^\"b\" | {b=0} | \"c\"$]"},
      },
      false);
}

TEST(RichTextReader, TextEntriesLastToTheEnd) {
  zef_test::Reading r;
  EXPECT_EQ(r.Read("~{text <alignx=CENTER;spacing=2.5;ct=Red>}x"),
            "props{alignx=CENTER; spacing=2.5; ct=FFFF0000} || paragraph[^\"x\"$]");
  EXPECT_EQ(r.reading.formatting.state.alignH, ALIGN_CENTER);
  EXPECT_EQ(r.reading.formatting.state.lineSpacing, 2.5);
  EXPECT_EQ(r.reading.formatting.state.textColor, 0xFFFF0000u);
  EXPECT_EQ(r.reading.formatting.state.stillDefault & SD_TEXT_COLOR, 0);

  expect_cases(
      {
          {"~{text <alignx=middle>}x", "paragraph[^\"x\"$]"},
          {"~{text <href=x>}x", "paragraph[^\"x\"$]"},
          {"~{other <b>}x", "paragraph[^\"x\"$]"},
          {"a~{text <b>}b", "complex[^\"a\" | {b=1} | \"b\"$]"},
          // A span never changes alignment.
          {"~<alignx=RIGHT>x~>", "paragraph[^\"x\"$]"},
      },
      false);
}

TEST(RichTextReader, VariablesAreResolvedWhereTheWordIsRead) {
  expect_cases(
      {
          {"~{text <#c=Red>}~<ct=#c>x~>", "props{ct=FFFF0000*} || paragraph[{} | ^\"x\"$ | {}] || props{ct=FF000000}"},
          {"~<ct=#c>x~>~{text <#c=Red>}", "paragraph[^\"x\"$]"},
          {"~{text <#c=Red;#d=#c>}~<ct=#d>x~>",
           "props{ct=FFFF0000*} || paragraph[{} | ^\"x\"$ | {}] || props{ct=FF000000}"},
          {"~{text <#c=Red>}~{text <#c=Blue>}~<ct=#c>x~>",
           "props{ct=FF0000FF*} || paragraph[{} | ^\"x\"$ | {}] || props{ct=FF000000}"},
          // A chain that comes back on itself is cut: the word is absent.
          {"~{text <#a=#a>}~<ct=#a>x~>", "paragraph[^\"x\"$]"},
          {"~{text <#a=#b;#b=#c;#c=#a>}~<ct=#a>x~>", "paragraph[^\"x\"$]"},
          {"~{text <#n=3>}a~(sp <count=#n>)b", "paragraph[^\"a\"$ | ^sp 3$ | ^\"b\"$]"},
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
            "props{ct=FFFF0000*} || paragraph[{} | ^\"x\"$ | {}] || props{ct=FF000000}");
  EXPECT_EQ(beyond.Read(chain(cnRichMaxVariableChain + 1)), "paragraph[^\"x\"$]");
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
           "tags(RIGHT auto auto auto)[tag{complex[^\"1.\"$]} text{paragraph[^\"first\"$]}; "
           "tag{complex[^\"2.\"$]} text{paragraph[^\"second\"$]}]"},
          {"~[tags <tstyle=\"{1}.\";talign=LEFT>]~{tag}first~{tag}second~]",
           "tags(LEFT auto auto numbers)[tag{string \"1.\"} text{paragraph[^\"first\"$]}; "
           "tag{string \"2.\"} text{paragraph[^\"second\"$]}]"},
          {"~[tags <twidth=\"50%\";tpitch:mm=3>]~{tag}a~}b~]",
           "tags(RIGHT 50% 3mm auto)[tag{complex[^\"a\"$]} text{paragraph[^\"b\"$]}]"},
          {"~[tags <twidth=\"50.5%\";tpitch=\"x\";tstyle=\"{1\">]~{tag}a~}b~]",
           "tags(RIGHT auto auto auto)[tag{complex[^\"a\"$]} text{paragraph[^\"b\"$]}]"},
          {"~[tags <twidth:ch=2;tpitch=12>]~{tag}a~}b~]",
           "tags(RIGHT 2ch 12px auto)[tag{complex[^\"a\"$]} text{paragraph[^\"b\"$]}]"},
          // A text run before the block ends there; reading goes on after it.
          {"x~[tags]~{tag}a~}b~]y",
           "paragraph[^\"x\"$] || tags(RIGHT auto auto auto)[tag{complex[^\"a\"$]} text{paragraph[^\"b\"$]}] || "
           "paragraph[^\"y\"$]"},
          // A brace mark and a "tag" entry inside a nested structure belong to the row.
          {"~[tags]~{tag}a~[x]~}~{tag}~]b~}c~]",
           "tags(RIGHT auto auto auto)[tag{complex[^\"ab\"$]} text{paragraph[^\"c\"$]}]"},
          // Never closed: the structure is passed over and its tokens read as text.
          {"~[tags]~{tag}a~}b", "paragraph[^\"ab\"$]"},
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
  EXPECT_EQ(r.Read("~(nbsp <count=2000000000>)~(p <count=2000000000>)~(sp <count=-2000000000>)x"),
            "paragraph[^nb 1000$] || space 1000 || paragraph[^sp 1$ | ^\"x\"$]");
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
  expect_cases({{"~~(%65)~($4E00)", "paragraph[^w\"~~(%65)\\u{4E00}\"$]"},
                {"a~($1F600)", "paragraph[^w\"a\\u{1F600}\"$]"},
                {"~(nbsp <count=2>)~($4E00)", "paragraph[^w\"  \\u{4E00}\"$]"}},
               false);
}

TEST(RichTextReader, FontWordsChangeTheFontForTheRestOfTheSpan) {
  zef_test::Reading r;
  EXPECT_EQ(r.Read("~{text <fs=\"+4\";b;ff=\"Liberation Serif\">}x"),
            "props{fs=16pt(+4); b=1; ff=\"Liberation Serif\"} || paragraph[^\"x\"$]");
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

}  // namespace
