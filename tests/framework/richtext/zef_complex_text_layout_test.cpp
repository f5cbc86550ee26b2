// Line breaking, placing, tags columns and pagination of the rich-text object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/system/zef_screen_metrics.h"
#include "tests/framework/richtext/zef_test_richtext.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

constexpr double cnTolerance = 1e-6;

// A rich text formatted with the pinned font, pieces anchored at their line's top.
struct Laid {
  Laid() {
    zef_test::pin_font(font);
    surface.SetFont(&font);
  }
  bool Open(const std::string& markup, bool force_ascii = true, uint8_t align_h = ALIGN_LEFT, double spacing = 0) {
    EXPECT_TRUE(text.OpenText(markup)) << markup;
    return text.Format(&surface, &font, align_h, ALIGN_TOP, spacing, force_ascii);
  }
  // The n-th box of the document (0-based), of the class asked for.
  template <class T>
  T* Box(int32_t n = -1) {
    const cLayoutEntries* entries = text.Entries();
    if (!entries) return nullptr;
    int32_t seen = 0;
    for (int32_t i = 0; i < entries->Count(); ++i) {
      cLayoutBox* box = entries->Item(i).box.get();
      if (T* typed = dynamic_cast<T*>(box); typed && (n < 0 || seen++ == n)) return typed;
    }
    return nullptr;
  }
  // The pieces of the first complex box, property changes left out.
  std::vector<const rTextBit*> Pieces() {
    std::vector<const rTextBit*> out;
    if (const cBoxComplex* box = Box<cBoxComplex>())
      for (const rTextBit* bit = box->Run()->First(); bit; bit = bit->next)
        if (bit->kind != TB_PROPERTIES) out.push_back(bit);
    return out;
  }
  double Width(const std::string& s) {
    rRectD box{};
    surface.TextExtent(s, box);
    return box.x2 - box.x1;
  }

  cFontWinTT font;
  cRendererSurface surface;
  cComplexText text;
};

TEST(RichTextLayout, AtWidthZeroOnlyTheTextsOwnBreaksBreak) {
  Laid t;
  ASSERT_TRUE(t.Open("one two three~)four five"));
  ASSERT_TRUE(t.text.Layout(0));
  const auto p = t.Pieces();  // one sp two sp three br four sp five
  ASSERT_EQ(p.size(), 9u);
  for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(p[i]->y, 0) << i;
  for (int i : {6, 7, 8}) EXPECT_GT(p[i]->y, 0) << i;
  EXPECT_TRUE(p[4]->lineEnd);
  EXPECT_TRUE(p[8]->lineEnd);
  EXPECT_EQ(p[0]->x, 0);
  EXPECT_NEAR(p[2]->x, p[0]->width + p[1]->width, cnTolerance);
  EXPECT_EQ(p[6]->x, 0);
  const double first = p[0]->width + p[1]->width + p[2]->width + p[3]->width + p[4]->width;
  EXPECT_NEAR(t.text.TextWidth(), first, cnTolerance);
  // Each line as high as its highest word.
  const double first_height = std::max({p[0]->height, p[2]->height, p[4]->height});
  const double second_height = std::max(p[6]->height, p[8]->height);
  EXPECT_NEAR(t.text.TextHeight(), first_height + second_height, cnTolerance);
  EXPECT_NEAR(p[6]->y, first_height, cnTolerance);
}

TEST(RichTextLayout, AWordWiderThanTheWidthStandsAlone) {
  Laid t;
  ASSERT_TRUE(t.Open("a bbbbbbbbbbbb c"));
  const double width = t.Width("a bb");
  ASSERT_TRUE(t.text.Layout(width));
  const auto p = t.Pieces();  // a sp b sp c
  ASSERT_EQ(p.size(), 5u);
  EXPECT_FALSE(p[1]->visible);  // the space that ended the first line
  EXPECT_EQ(p[2]->x, 0);
  EXPECT_GT(p[2]->y, p[0]->y);
  EXPECT_EQ(p[4]->x, 0);
  EXPECT_GT(p[4]->y, p[2]->y);
  EXPECT_GT(p[2]->width, width);
  EXPECT_NEAR(t.text.TextWidth(), p[2]->width, cnTolerance);
  EXPECT_NEAR(t.text.Width(), p[2]->width, cnTolerance);
}

TEST(RichTextLayout, SpreadLinesHaveEqualGapsAndJustifiedLastLinesDoNot) {
  {
    Laid t;
    ASSERT_TRUE(t.Open("a b c", true, ALIGN_WIDTH));
    ASSERT_TRUE(t.text.Layout(200));
    const auto p = t.Pieces();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0]->x, 0);
    const double gap = p[1]->x - p[0]->width;
    EXPECT_GT(gap, 10);
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(p[i]->x - (p[i - 1]->x + p[i - 1]->width), gap, cnTolerance) << i;
    EXPECT_NEAR(p[4]->x + p[4]->width, 200, cnTolerance);
  }
  for (const char* markup : {"a b c", "a b c~)d"}) {
    Laid t;
    ASSERT_TRUE(t.Open(markup, true, ALIGN_JUSTIFY));
    ASSERT_TRUE(t.text.Layout(200));
    const auto p = t.Pieces();
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(p[i]->x, p[i - 1]->x + p[i - 1]->width, cnTolerance) << markup << i;
  }
  {
    // Justified: spread except on the last line.
    Laid t;
    ASSERT_TRUE(t.Open("aa bb cc dd", true, ALIGN_JUSTIFY));
    const auto p = t.Pieces();  // aa sp bb sp cc sp dd
    ASSERT_EQ(p.size(), 7u);
    // The space after "cc" still fits; "dd" does not.
    const double width = p[0]->width + p[1]->width + p[2]->width + p[3]->width + p[4]->width + 20;
    ASSERT_TRUE(t.text.Layout(width));
    EXPECT_FALSE(p[5]->visible);
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(p[i]->x - (p[i - 1]->x + p[i - 1]->width), 5, cnTolerance) << i;
    EXPECT_NEAR(p[4]->x + p[4]->width, width, cnTolerance);
    EXPECT_EQ(p[6]->x, 0);
    EXPECT_GT(p[6]->y, 0);
  }
}

TEST(RichTextLayout, AlignmentUsesTheWiderOfWidthAndWidestLine) {
  Laid t;
  ASSERT_TRUE(t.Open("a~)bbbbbb", true, ALIGN_RIGHT));
  ASSERT_TRUE(t.text.Layout(0));
  auto p = t.Pieces();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0]->x + p[0]->width, p[2]->width, cnTolerance);
  EXPECT_EQ(p[2]->x, 0);
  ASSERT_TRUE(t.text.Layout(300));
  EXPECT_NEAR(p[0]->x + p[0]->width, 300, cnTolerance);
  EXPECT_NEAR(p[2]->x + p[2]->width, 300, cnTolerance);
  EXPECT_NEAR(t.text.Width(), 300, cnTolerance);
  EXPECT_NEAR(t.text.TextWidth(), p[2]->width, cnTolerance);
  EXPECT_EQ(t.text.LayoutWidth(), 300);
}

TEST(RichTextLayout, ATrailingSpaceIsInvisibleAndTakesNoWidth) {
  Laid t;
  ASSERT_TRUE(t.Open("abc ~)d", true, ALIGN_RIGHT));
  ASSERT_TRUE(t.text.Layout(0));
  const auto p = t.Pieces();  // abc sp br d
  ASSERT_EQ(p.size(), 4u);
  EXPECT_FALSE(p[1]->visible);
  EXPECT_TRUE(p[1]->lineEnd);
  EXPECT_NEAR(t.text.TextWidth(), p[0]->width, cnTolerance);
  EXPECT_EQ(p[0]->x, 0);  // right-aligned to itself: the space does not push it
}

TEST(RichTextLayout, ANoBreakSpaceThatBeginsAWordShows) {
  Laid t;
  ASSERT_TRUE(t.Open("a ~(nbsp)~<b>b~>"));
  ASSERT_TRUE(t.text.Layout(0));
  const auto p = t.Pieces();  // a sp nbsp b
  ASSERT_EQ(p.size(), 4u);
  ASSERT_EQ(p[2]->kind, TB_NBSPACES);
  EXPECT_TRUE(p[2]->visible);
  EXPECT_GT(p[2]->width, 0);
  EXPECT_NEAR(p[2]->x, p[0]->width + p[1]->width, cnTolerance);
  EXPECT_NEAR(p[3]->x, p[0]->width + p[1]->width + p[2]->width, cnTolerance);
  EXPECT_TRUE(p[3]->lineEnd);
  EXPECT_NEAR(t.text.TextWidth(), p[3]->x + p[3]->width, cnTolerance);
}

// A long path wraps after its "/" where a zero-width space stands, and nowhere else.
TEST(RichTextLayout, AZeroWidthSpaceIsALineBreakOfNoWidth) {
  Laid t;
  ASSERT_TRUE(t.Open("~(\"/aaaa/\")~($200B)~(\"bbbb/\")~($200B)~(\"cccc\")"));
  const double whole = t.Width("/aaaa/bbbb/cccc");
  ASSERT_TRUE(t.text.Layout(0));
  // No room taken on one line (the pieces are measured apart: no kerning across a break).
  EXPECT_NEAR(t.text.TextWidth(), whole, 3);
  ASSERT_TRUE(t.text.Layout(whole * 0.6));
  const auto p = t.Pieces();  // "/aaaa/" sp0 "bbbb/" sp0 "cccc"
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[1]->kind, TB_SPACES);
  EXPECT_EQ(p[1]->width, 0);
  EXPECT_EQ(p[0]->x, 0);
  EXPECT_GT(p[4]->y, p[0]->y) << "the path went on in a second line";
  EXPECT_LE(t.text.TextWidth(), whole * 0.6);
}

TEST(RichTextLayout, TagsColumns) {
  const std::string rows = "~{tag}1.~}first row~{tag}22.~}second~]";
  struct Case {
    const char* words;
    double width;
  };
  // At width 0 there is no text column: every row is as high as its tag; percent at width 0
  // is as auto.
  for (const Case c : {Case{"", 0}, Case{" <twidth=\"50%\">", 0}}) {
    Laid t;
    ASSERT_TRUE(t.Open("~[tags" + std::string(c.words) + "]" + rows, false));
    ASSERT_TRUE(t.text.Layout(c.width));
    cBoxTags* tags = t.Box<cBoxTags>();
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->rows.size(), 2u);
    EXPECT_EQ(tags->mWText, 0);
    const rTagRow& a = *tags->rows[0];
    const rTagRow& b = *tags->rows[1];
    EXPECT_NEAR(tags->mWTags, std::max(a.tagWidth, b.tagWidth), cnTolerance) << c.words;
    EXPECT_GT(b.tagWidth, a.tagWidth);
    EXPECT_NEAR(a.tagX, tags->mWTags - a.tagWidth, cnTolerance);  // right-aligned
    for (const rTagRow* row : {&a, &b}) {
      EXPECT_EQ(row->textWidth, 0);
      EXPECT_EQ(row->textHeight, 0);
      EXPECT_EQ(row->rowHeight, row->tagHeight);
    }
    EXPECT_NEAR(tags->height, a.tagHeight + b.tagHeight, cnTolerance);
  }
  {
    // A tag wider than a fixed column widens it for every row.
    Laid t;
    ASSERT_TRUE(t.Open("~[tags <twidth=2>]" + rows, false));
    ASSERT_TRUE(t.text.Layout(400));
    cBoxTags* tags = t.Box<cBoxTags>();
    ASSERT_NE(tags, nullptr);
    const rTagRow& a = *tags->rows[0];
    const rTagRow& b = *tags->rows[1];
    EXPECT_NEAR(tags->mWTags, b.tagWidth, cnTolerance);
    EXPECT_NEAR(a.tagX, b.tagWidth - a.tagWidth, cnTolerance);
    EXPECT_NEAR(a.textX, tags->mWTags + tags->pitch, cnTolerance);
    EXPECT_NEAR(tags->mWText, 400 - tags->pitch - tags->mWTags, cnTolerance);
  }
  {
    // Laid out at 400 and then at 0: no text column the second time, and no text size kept
    // from the first.
    Laid t;
    ASSERT_TRUE(t.Open("~[tags]" + rows, false));
    ASSERT_TRUE(t.text.Layout(400));
    cBoxTags* tags = t.Box<cBoxTags>();
    ASSERT_NE(tags, nullptr);
    EXPECT_GT(tags->rows[0]->textWidth, 0);
    EXPECT_GT(tags->rows[0]->textHeight, 0);
    ASSERT_TRUE(t.text.Layout(0));
    for (const auto& row : tags->rows) {
      EXPECT_EQ(row->textWidth, 0);
      EXPECT_EQ(row->textHeight, 0);
      EXPECT_EQ(row->rowHeight, row->tagHeight);
    }
    EXPECT_NEAR(t.text.TextHeight(), tags->rows[0]->tagHeight + tags->rows[1]->tagHeight, cnTolerance);
  }
}

TEST(RichTextLayout, WidthsAndPitchesInTheirUnits) {
  const double dpi = screen_dpi();
  const struct {
    const char* words;
    double tags;   // 0: from the space width
    double pitch;  // < 0: times the space width
  } cases[] = {
      {" <twidth=\"25%\";tpitch=\"10%\">", 100, 40},
      {" <twidth=80;tpitch=12>", 80, 12},
      {" <twidth:pt=72;tpitch:mm=25.4>", dpi, dpi},
      {" <twidth:ch=20;tpitch:ch=3>", -20, -3},
      {"", 0, -2},
  };
  for (const auto& c : cases) {
    Laid t;
    ASSERT_TRUE(t.Open("~[tags" + std::string(c.words) + "]~{tag}a~}b~]", false));
    ASSERT_TRUE(t.text.Layout(400));
    cBoxTags* tags = t.Box<cBoxTags>();
    ASSERT_NE(tags, nullptr) << c.words;
    const double space = t.Width(" ");
    const double expected = c.tags > 0 ? c.tags : c.tags < 0 ? -c.tags * space : tags->rows[0]->tagWidth;
    EXPECT_NEAR(tags->mWTags, expected, cnTolerance) << c.words;
    EXPECT_NEAR(tags->pitch, c.pitch > 0 ? c.pitch : -c.pitch * space, cnTolerance) << c.words;
  }
}

// Five lines of "x", each 20 pixels high with the spacing (a line is as high as a line of
// its font).
struct FiveLines : Laid {
  FiveLines() {
    const double height = font.Ascent() + font.Descent() + font.LineGap();
    EXPECT_TRUE(Open("x~)x~)x~)x~)x", true, ALIGN_LEFT, 20 - height));
    EXPECT_TRUE(text.Layout(0));
    EXPECT_NEAR(text.TextHeight(), 100, cnTolerance);
  }
  // page:top:first piece index, for each record.
  std::string Records() {
    std::string out;
    const auto pieces = Pieces();
    for (const rPageRecord& r : Box<cBoxComplex>()->Pages()) {
      size_t index = 0;
      while (index < pieces.size() && pieces[index] != r.firstPiece) ++index;
      out += (out.empty() ? "" : " ") + std::to_string(r.page) + ":" + std::to_string(int(r.pageTop + 0.5)) + ":" +
             std::to_string(index);
    }
    return out;
  }
};

TEST(RichTextPages, LinesAreNeverSplit) {
  FiveLines t;
  ASSERT_TRUE(t.text.Paginate(50));
  EXPECT_EQ(t.text.PageCount(), 3);
  EXPECT_EQ(t.Records(), "1:0:0 2:40:4 3:80:8");  // 2, 2 and 1 lines
  EXPECT_EQ(t.text.Height(), 100);
  // A line taller than the page leaves the first page empty.
  ASSERT_TRUE(t.text.Paginate(10));
  EXPECT_EQ(t.text.PageCount(), 6);
  EXPECT_EQ(t.Records(), "2:0:0 3:20:2 4:40:4 5:60:6 6:80:8");
}

// A space where a line begins shows nothing and asks nothing of the line, on the page as in
// the layout.
TEST(RichTextPages, PagesTakeTheLinesHeightsOfTheLayout) {
  Laid t;
  ASSERT_TRUE(t.Open("a~)~<fs=40> ~>b~)c"));
  ASSERT_TRUE(t.text.Layout(0));
  const double line = t.font.Ascent() + t.font.Descent() + t.font.LineGap();
  EXPECT_NEAR(t.text.TextHeight(), 3 * line, cnTolerance);
  ASSERT_TRUE(t.text.Paginate(3 * line));
  EXPECT_EQ(t.text.PageCount(), 1);
  ASSERT_TRUE(t.text.Paginate(2 * line));
  EXPECT_EQ(t.text.PageCount(), 2);
}

TEST(RichTextPages, PaginatingAgainGivesTheSecondHeightsPages) {
  FiveLines once, twice;
  ASSERT_TRUE(once.text.Paginate(50));
  ASSERT_TRUE(twice.text.Paginate(30));
  EXPECT_EQ(twice.text.PageCount(), 5);
  ASSERT_TRUE(twice.text.Paginate(50));
  EXPECT_EQ(twice.text.PageCount(), once.text.PageCount());
  EXPECT_EQ(twice.Records(), once.Records());
}

TEST(RichTextPages, PaginateOfZeroFailsAndKeepsThePages) {
  FiveLines t;
  ASSERT_TRUE(t.text.Paginate(50));
  EXPECT_FALSE(t.text.Paginate(0));
  EXPECT_EQ(t.text.LastErrorCode(), errPreCondition);
  EXPECT_EQ(zef_test::last_message(t.text), "{height<=0}");
  EXPECT_FALSE(t.text.Paginate(-1));
  EXPECT_TRUE(t.text.HasPages());
  EXPECT_EQ(t.text.PageCount(), 3);
  EXPECT_EQ(t.text.Height(), 100);
  EXPECT_EQ(t.Records(), "1:0:0 2:40:4 3:80:8");
}

TEST(RichTextPages, ParagraphLinesGoToPagesWhole) {
  Laid t;
  ASSERT_TRUE(t.Open("one two three four five six seven eight nine ten eleven twelve", false));
  ASSERT_TRUE(t.text.Layout(t.Width("three four")));
  cBoxParagraph* box = t.Box<cBoxParagraph>();
  ASSERT_NE(box, nullptr);
  const int32_t lines = box->Paragraph()->LineCount();
  ASSERT_GE(lines, 4);
  const rParagraphLine& line = *box->Paragraph()->Line(1);
  const double height = line.top + line.bottom;
  ASSERT_TRUE(t.text.Paginate(height * 2.5));
  const cPagination& pages = box->Pages();
  ASSERT_EQ(int32_t(pages.size()), (lines + 1) / 2);
  EXPECT_EQ(t.text.PageCount(), int32_t(pages.size()));
  int32_t first = 1;
  for (size_t k = 0; k < pages.size(); ++k) {
    EXPECT_EQ(pages[k].page, int32_t(k) + 1);
    EXPECT_EQ(pages[k].firstLine, first);
    first += pages[k].lineCount;
  }
  EXPECT_EQ(first, lines + 1);
}

TEST(RichTextPages, ASpaceBoxStaysOnItsPage) {
  Laid t;
  ASSERT_TRUE(t.Open("x~(p3)y", true));
  ASSERT_TRUE(t.text.Layout(0));
  cBoxSpace* space = nullptr;
  for (int32_t i = 0; i < t.text.Entries()->Count(); ++i)
    if (auto* s = dynamic_cast<cBoxSpace*>(t.text.Entries()->Item(i).box.get())) space = s;
  ASSERT_NE(space, nullptr);
  const double first = t.Box<cBoxComplex>(0)->height;
  ASSERT_TRUE(t.text.Paginate(first + 1));
  EXPECT_EQ(space->page, 1);
  EXPECT_EQ(space->pageTop, 0);
  EXPECT_EQ(t.Box<cBoxComplex>(1)->Pages().front().page, 2);
}

TEST(RichTextObject, LayoutStateRules) {
  Laid t;
  EXPECT_FALSE(t.text.Layout(100));
  ASSERT_TRUE(t.text.OpenText("ab cd"));
  EXPECT_FALSE(t.text.Layout(100));
  EXPECT_EQ(t.text.LastErrorCode(), errPreCondition);
  EXPECT_EQ(zef_test::last_message(t.text), "{not mHasFormat}");
  EXPECT_FALSE(t.text.Paginate(100));
  EXPECT_EQ(zef_test::last_message(t.text), "{not mHasLayout}");
  ASSERT_TRUE(t.Open("ab cd"));
  EXPECT_FALSE(t.text.Layout(-5));  // nothing laid out yet
  EXPECT_FALSE(t.text.HasLayout());
  ASSERT_TRUE(t.text.Layout(300));
  const double width = t.text.TextWidth();
  EXPECT_NEAR(width, t.Pieces()[0]->width + t.Pieces()[1]->width + t.Pieces()[2]->width, cnTolerance);
  EXPECT_EQ(t.text.Width(), 300);
  ASSERT_TRUE(t.text.Paginate(100));
  EXPECT_TRUE(t.text.Layout(-5));
  EXPECT_TRUE(t.text.Layout(std::nan("")));
  EXPECT_TRUE(t.text.Layout(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(t.text.HasPages());
  EXPECT_EQ(t.text.LayoutWidth(), 300);
  EXPECT_EQ(t.text.TextWidth(), width);
  // A new Layout drops the pages.
  ASSERT_TRUE(t.text.Layout(200));
  EXPECT_FALSE(t.text.HasPages());
  EXPECT_EQ(t.text.PageCount(), 0);
  cRendererSurface detached;
  detached.SetFont(&t.font);
  EXPECT_FALSE(t.text.RenderPage(&detached, 1, 0, 0, DRAW_ALL, nullptr));
  EXPECT_EQ(zef_test::last_message(t.text), "{not mHasPages}");
  EXPECT_FALSE(t.text.Render(&detached, DRAW_ALL, 0, 0, nullptr));
  EXPECT_EQ(zef_test::last_message(t.text), "{not qln.DocRendering}");
  EXPECT_FALSE(t.text.Render(nullptr, DRAW_ALL, 0, 0, nullptr));
  EXPECT_EQ(zef_test::last_message(t.text), "{not qln.DocRendering}");
}

TEST(RichTextObject, LayoutAndPaginateGiveTheFontBack) {
  Laid t;
  t.surface.SetTextAlign(ALIGN_CENTER, ALIGN_BOTTOM);
  t.surface.SetTextMode(TEXT_FULL);
  ASSERT_TRUE(t.Open("~{text <fs:px=40;b;outln>}big~)a~(p)~[tags]~{tag}~<ff=\"Droid Sans Fallback\">x~>~}y~]"));
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(pass == 0 ? t.text.Layout(100) : t.text.Paginate(30));
    std::string face;
    t.font.FaceName(face);
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_EQ(t.font.Height(), 16);
    EXPECT_EQ(t.font.Style(), 0);
    EXPECT_EQ(t.surface.GetFont(), &t.font);
    EXPECT_EQ(t.surface.GetTextAlignH(), ALIGN_CENTER);
    EXPECT_EQ(t.surface.GetTextAlignV(), ALIGN_BOTTOM);
    EXPECT_EQ(t.surface.GetTextMode(), TEXT_FULL);
  }
  // The big line was measured and laid out in the big font.
  EXPECT_GT(t.Pieces()[0]->height, 20);
}

TEST(RichTextObject, LinkPiecesHaveEntries) {
  Laid t;
  ASSERT_TRUE(t.Open("a ~<href=\"https://x.test\">link text~> b"));
  EXPECT_EQ(t.text.FirstLink(), nullptr);  // not laid out
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(t.text.Layout(pass == 0 ? 0 : 30));
    std::vector<const rTextBit*> linked;
    for (const rTextBit* p : t.Pieces())
      if (p->link) linked.push_back(p);
    ASSERT_EQ(linked.size(), 3u);  // link, space, text
    EXPECT_EQ(linked[0]->text, "link");
    EXPECT_EQ(linked[2]->text, "text");
    int count = 0;
    for (rHyperLink* link = t.text.FirstLink(); link; link = t.text.NextLink(), ++count) {
      ASSERT_NE(link->link, nullptr);
      EXPECT_EQ(link->link->Text(), "https://x.test");
      EXPECT_EQ(link->state, 0);
      EXPECT_NE(link->hit, nullptr);
      EXPECT_EQ(link, linked[size_t(count)]->link);
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(t.text.NextLink(), nullptr);
  }
  // A paragraph and a counter tag inside a link get one entry each.
  Laid p;
  ASSERT_TRUE(p.Open("~<href=\"mailto:a@b.test\">one two~[tags <tstyle=\"{1}\">]~{tag}x~]~>", false));
  ASSERT_TRUE(p.text.Layout(100));
  int count = 0;
  for (rHyperLink* link = p.text.FirstLink(); link; link = p.text.NextLink()) {
    EXPECT_EQ(link->link->Text(), "mailto:a@b.test");
    ++count;
  }
  EXPECT_EQ(count, 3);  // the paragraph, the tag, the text "x"
}

TEST(RichTextObject, TheCacheKeepsItsTextWhileTheTextStays) {
  cFontWinTT font;
  zef_test::pin_font(font);
  cRendererSurface surface;
  int64_t encoding = 0;
  const rLocaleEntry* locale = nullptr;
  uint32_t checksum = 0;
  std::unique_ptr<cComplexText> rich;
  EXPECT_TRUE(cached_complex_text("", &surface, &font, ALIGN_LEFT, 200, "en", "US", "", encoding, locale, checksum,
                                  rich));
  EXPECT_EQ(rich, nullptr);
  ASSERT_TRUE(cached_complex_text("one|two", &surface, &font, ALIGN_LEFT, 200, "en", "US", "", encoding, locale,
                                  checksum, rich));
  ASSERT_NE(rich, nullptr);
  EXPECT_NE(locale, nullptr);
  EXPECT_NE(checksum, 0u);
  EXPECT_TRUE(rich->HasLayout());
  EXPECT_EQ(rich->LayoutWidth(), 200);
  const cComplexText* first = rich.get();
  const double height = rich->TextHeight();
  ASSERT_TRUE(cached_complex_text("one|two", &surface, &font, ALIGN_LEFT, 200, "en", "US", "", encoding, locale,
                                  checksum, rich));
  EXPECT_EQ(rich.get(), first);
  ASSERT_TRUE(cached_complex_text("one", &surface, &font, ALIGN_LEFT, 200, "en", "US", "", encoding, locale,
                                  checksum, rich));
  ASSERT_NE(rich, nullptr);
  EXPECT_LT(rich->TextHeight(), height);  // "|" broke the line
  // Without a font nothing is made, and the text is dropped when it changed.
  EXPECT_TRUE(cached_complex_text("other", &surface, nullptr, ALIGN_LEFT, 200, "en", "US", "", encoding, locale,
                                  checksum, rich));
  EXPECT_EQ(rich, nullptr);
  EXPECT_EQ(surface.GetFont(), nullptr);
}

}  // namespace

namespace {

// A rich text laid out and a surface attached to a white bitmap, the pinned font selected.
struct Drawn : Laid {
  explicit Drawn(int32_t width = 200, int32_t height = 60) : bitmap(width, height, bmf_32BGRA) {
    EXPECT_TRUE(bitmap.Allocate(0, 0));
    EXPECT_TRUE(target.Bind(&bitmap, true));
    EXPECT_TRUE(drawing.Attach(&target));
    drawing.FillSurface(0xFFFFFFFFu);
    drawing.SetFont(&font);
  }
  ~Drawn() { drawing.Detach(); }

  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface drawing;
};

TEST(RichTextDrawing, RenderNeedsAnAttachedSurfaceWithAFont) {
  Drawn t;
  ASSERT_TRUE(t.Open("x"));
  EXPECT_FALSE(t.text.Render(&t.drawing, DRAW_ALL, 0, 0, nullptr));
  EXPECT_EQ(zef_test::last_message(t.text), "{not mHasLayout}");
  ASSERT_TRUE(t.text.Layout(0));
  t.drawing.State().font = nullptr;
  EXPECT_FALSE(t.text.Render(&t.drawing, DRAW_ALL, 0, 0, nullptr));
  EXPECT_EQ(t.text.LastErrorCode(), errPreCondition);
  EXPECT_EQ(zef_test::last_message(t.text), "{fonts = NIL}");
  ASSERT_TRUE(t.text.Paginate(100));
  EXPECT_FALSE(t.text.RenderPage(&t.drawing, 1, 0, 0, DRAW_ALL, nullptr));
  EXPECT_EQ(zef_test::last_message(t.text), "{fonts = NIL}");
  t.drawing.SetFont(&t.font);
  EXPECT_TRUE(t.text.Render(&t.drawing, DRAW_ALL, 0, 0, nullptr));
  EXPECT_TRUE(t.text.RenderPage(&t.drawing, 1, 0, 0, DRAW_ALL, nullptr));
  EXPECT_TRUE(t.text.RenderPage(&t.drawing, 2, 0, 0, DRAW_ALL, nullptr));  // no such page: nothing
  EXPECT_EQ(t.text.Font(), &t.font);
}

TEST(RichTextDrawing, DrawingLeavesTheSurfaceAsItWas) {
  for (bool pages : {false, true}) {
    Drawn t;
    t.drawing.StoreTextColor(0xFFFF0000u);
    t.drawing.SetTextAlign(ALIGN_CENTER, ALIGN_BOTTOM);
    t.drawing.StoreLineColor(0xFF00FF00u);
    t.drawing.AddDash(3, 2);
    t.drawing.StoreFillColor(0x80808080u);
    ASSERT_TRUE(t.Open("~{text <ct=Red;cb=Yellow;cp=Blue;cf=0;u;s;jw;outln;fs:px=30;b;i;ff=\"Droid Sans Fallback\">}"
                       "x ~<href=\"https://x.test\">link~> ~<ct=Green;cp=0>y~>"));
    ASSERT_TRUE(t.text.Layout(0));
    ASSERT_TRUE(t.text.Paginate(100));
    const zef_test::tFields before = zef_test::state_fields(t.drawing.State());
    if (pages)
      ASSERT_TRUE(t.text.RenderPage(&t.drawing, 1, 0, 0, DRAW_ALL, nullptr));
    else
      ASSERT_TRUE(t.text.Render(&t.drawing, DRAW_ALL, 0, 0, nullptr));
    for (const auto& [name, value] : zef_test::state_fields(t.drawing.State()))
      EXPECT_EQ(value, before.at(name)) << name << (pages ? " (page)" : "");
    std::string face;
    t.font.FaceName(face);
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_EQ(t.font.Height(), 16);
    EXPECT_EQ(t.font.Style(), 0);
  }
}

TEST(RichTextDrawing, LinkPiecesLeaveHitAreasOverThemselves) {
  Drawn t;
  ASSERT_TRUE(t.Open("a ~<href=\"https://x.test\">link text~> b"));
  ASSERT_TRUE(t.text.Layout(0));
  const auto pieces = t.Pieces();  // a sp link sp text sp b
  ASSERT_EQ(pieces.size(), 7u);
  auto area_over = [&](const rTextBit* p) {
    const cHitTest& hit = *p->link->hit;
    const double x = 10 + p->x, y = 5 + p->y;
    return hit.HitAtF(x + p->width / 2, y + p->height / 2) > 0 && hit.HitAtF(x + 1, y + 1) > 0 &&
           hit.HitAtF(x + p->width - 1, y + p->height - 1) > 0 && hit.HitAtF(x + p->width + 3, y + 1) == 0 &&
           hit.HitAtF(x - 3, y + 1) == 0;
  };
  for (uint8_t mode : {uint8_t(DRAW_PLAIN | DRAW_LINKS), uint8_t(DRAW_LINKS), uint8_t(DRAW_ALL)}) {
    ASSERT_TRUE(t.text.Render(&t.drawing, mode, 10, 5, nullptr));
    EXPECT_TRUE(area_over(pieces[2])) << int(mode);
    EXPECT_TRUE(area_over(pieces[4])) << int(mode);
    EXPECT_TRUE(pieces[3]->link->hit->IsEmpty());  // a space draws nothing
    EXPECT_EQ(pieces[0]->link, nullptr);
    EXPECT_EQ(pieces[6]->link, nullptr);
  }
  // Plain text alone: the links are not drawn and hold no area.
  ASSERT_TRUE(t.text.Render(&t.drawing, DRAW_PLAIN, 10, 5, nullptr));
  for (rHyperLink* link = t.text.FirstLink(); link; link = t.text.NextLink()) EXPECT_TRUE(link->hit->IsEmpty());
  // Pages: the areas of the page drawn, where the page puts them.
  ASSERT_TRUE(t.text.Paginate(100));
  ASSERT_TRUE(t.text.RenderPage(&t.drawing, 1, 10, 5, DRAW_LINKS, nullptr));
  EXPECT_TRUE(area_over(pieces[2]));
}

TEST(RichTextDrawing, ALeftOutTextColumnKeepsNoLinksAndDrawsNothing) {
  for (bool force_ascii : {false, true}) {
    Drawn t;
    ASSERT_TRUE(t.Open("~[tags]~{tag}1.~}~<href=\"https://x.test\">go there~>~]", force_ascii));
    auto links = [&] {
      int count = 0;
      for (rHyperLink* link = t.text.FirstLink(); link; link = t.text.NextLink()) ++count;
      return count;
    };
    ASSERT_TRUE(t.text.Layout(400));
    EXPECT_EQ(links(), force_ascii ? 3 : 1);
    ASSERT_TRUE(t.text.Layout(0));
    EXPECT_EQ(links(), 0);
    ASSERT_TRUE(t.text.Render(&t.drawing, DRAW_ALL, 0, 0, nullptr));
    ASSERT_TRUE(t.text.Paginate(10));
    ASSERT_TRUE(t.text.RenderPage(&t.drawing, 1, 0, 0, DRAW_ALL, nullptr));
    const cBoxTags* tags = t.Box<cBoxTags>();
    ASSERT_NE(tags, nullptr);
    const cLayoutEntries& text = *tags->rows[0]->textEntries;
    for (int32_t i = 0; i < text.Count(); ++i) {
      if (const auto* complex = dynamic_cast<const cBoxComplex*>(text.Item(i).box.get())) {
        for (const rTextBit* bit = complex->Run()->First(); bit; bit = bit->next) EXPECT_FALSE(bit->visible);
        EXPECT_TRUE(complex->Pages().empty());
      }
      if (const auto* paragraph = dynamic_cast<const cBoxParagraph*>(text.Item(i).box.get())) {
        EXPECT_TRUE(paragraph->Pages().empty());
      }
    }
  }
}

}  // namespace

namespace {

// Pixels of the rectangle (drawing coordinates, cut to the bitmap) that pass the test.
template <class F>
int32_t count_pixels(cBitmap& bitmap, double x1, double y1, double x2, double y2, F test) {
  int32_t count = 0;
  for (int32_t y = std::max(0, int32_t(y1)); y < std::min(bitmap.Height(), int32_t(y2 + 1)); ++y)
    for (int32_t x = std::max(0, int32_t(x1)); x < std::min(bitmap.Width(), int32_t(x2 + 1)); ++x)
      if (test(zef_test::pixel_at(bitmap, x, y))) ++count;
  return count;
}

bool inked(const zef_test::rRGBA& p) { return p.r < 200 || p.g < 200 || p.b < 200; }

TEST(RichTextDrawing, ModesDrawTheirParts) {
  const struct {
    uint8_t mode;
    bool plain, link;
  } cases[] = {
      {DRAW_PLAIN, true, false},
      {DRAW_LINKS, false, true},
      {DRAW_PLAIN | DRAW_LINKS, true, true},
      {DRAW_ALL, true, true},
  };
  for (const auto& c : cases) {
    Drawn t(240, 40);
    ASSERT_TRUE(t.Open("plain   ~<href=\"https://x.test\">link~>"));
    ASSERT_TRUE(t.text.Layout(0));
    ASSERT_TRUE(t.text.Render(&t.drawing, c.mode, 10, 10, nullptr));
    const auto p = t.Pieces();  // plain sp link
    ASSERT_EQ(p.size(), 3u);
    const int32_t plain = count_pixels(t.bitmap, 10 + p[0]->x, 10, 10 + p[0]->x + p[0]->width, 30, inked);
    const int32_t link = count_pixels(t.bitmap, 10 + p[2]->x, 10, 10 + p[2]->x + p[2]->width, 30, inked);
    EXPECT_EQ(plain > 20, c.plain) << int(c.mode) << " " << plain;
    EXPECT_EQ(plain == 0, !c.plain) << int(c.mode) << " " << plain;
    EXPECT_EQ(link > 20, c.link) << int(c.mode) << " " << link;
    EXPECT_EQ(link == 0, !c.link) << int(c.mode) << " " << link;
  }
}

TEST(RichTextDrawing, PagesDrawTheirOwnLines) {
  // Five lines of 20 pixels, pages of 50: page 2 holds lines 3 and 4, drawn from its top.
  FiveLines t;
  cBitmap bitmap(40, 50, bmf_32BGRA);
  ASSERT_TRUE(bitmap.Allocate(0, 0));
  cSurfaceBitmap target;
  ASSERT_TRUE(target.Bind(&bitmap, true));
  cRendererSurface drawing;
  ASSERT_TRUE(drawing.Attach(&target));
  drawing.SetFont(&t.font);
  ASSERT_TRUE(t.text.Paginate(50));
  auto row_inked = [&](int32_t y1, int32_t y2) { return count_pixels(bitmap, 0, y1, 39, y2, inked); };
  for (int32_t page = 1; page <= 3; ++page) {
    drawing.FillSurface(0xFFFFFFFFu);
    ASSERT_TRUE(t.text.RenderPage(&drawing, page, 0, 0, DRAW_ALL, nullptr));
    EXPECT_GT(row_inked(0, 19), 0) << page;
    EXPECT_EQ(row_inked(20, 39) > 0, page < 3) << page;
    EXPECT_EQ(row_inked(40, 49), 0) << page;
  }
  drawing.Detach();
}

TEST(RichTextDrawing, ParagraphsAndScriptTextDraw) {
  const struct {
    const char* markup;
    bool force_ascii;
    bool linked;
  } cases[] = {
      {"plain paragraph", false, false},
      {"~<href=\"https://x.test\">linked paragraph~>", false, true},
      {"~($4E00)~($4E8C) ~<b>x~>", true, false},
  };
  for (const auto& c : cases) {
    for (uint8_t mode : {uint8_t(DRAW_PLAIN), uint8_t(DRAW_LINKS)}) {
      Drawn t;
      ASSERT_TRUE(t.Open(c.markup, c.force_ascii));
      ASSERT_TRUE(t.text.Layout(0));
      ASSERT_TRUE(t.text.Render(&t.drawing, mode, 10, 10, nullptr));
      const bool drawn = count_pixels(t.bitmap, 0, 0, 199, 59, inked) > 20;
      EXPECT_EQ(drawn, (mode == DRAW_LINKS) == c.linked) << c.markup << " " << int(mode);
      rHyperLink* link = t.text.FirstLink();
      EXPECT_EQ(link != nullptr, c.linked) << c.markup;
      if (link && mode == DRAW_LINKS) {
        EXPECT_GT(link->hit->HitAtF(10 + 5, 10 + 8), 0) << c.markup;
      }
    }
  }
}

// A link piece across the surface's edge glows on it; one far beyond it draws nothing.
TEST(RichTextDrawing, LinkPiecesAcrossTheEdgeGlow) {
  auto bluish = [](const zef_test::rRGBA& p) { return p.b > p.r + 20 && p.b > p.g + 20; };
  for (const bool across : {true, false}) {
    Drawn t(120, 40);
    ASSERT_TRUE(t.Open("~<href=\"https://x.test\">WMW~>"));
    ASSERT_TRUE(t.text.Layout(0));
    const rTextBit* p = t.Pieces()[0];
    ASSERT_TRUE(t.text.Render(&t.drawing, DRAW_LINKS, across ? -p->width / 2 : -300, 10, nullptr));
    EXPECT_EQ(count_pixels(t.bitmap, 0, 0, 119, 39, bluish) > 10, across);
    EXPECT_EQ(count_pixels(t.bitmap, 0, 0, 119, 39, inked) > 0, across);
  }
}

TEST(RichTextDrawing, LinksGlowByTheirState) {
  auto bluish = [](const zef_test::rRGBA& p) { return p.b > p.r + 40 && p.b > p.g + 40; };
  auto reddish = [](const zef_test::rRGBA& p) { return p.r > p.g + 40 && p.r > p.b + 40; };
  auto greenish = [](const zef_test::rRGBA& p) { return p.g > p.r + 40 && p.g > p.b + 40; };
  for (uint8_t state : {0, 1, 2, 7}) {
    Drawn t(120, 40);
    ASSERT_TRUE(t.Open("~<href=\"https://x.test\">WMW~>"));
    ASSERT_TRUE(t.text.Layout(0));
    for (rHyperLink* link = t.text.FirstLink(); link; link = t.text.NextLink()) link->state = state;
    ASSERT_TRUE(t.text.Render(&t.drawing, DRAW_LINKS, 10, 10, nullptr));
    const rTextBit* p = t.Pieces()[0];
    const double x1 = 10 + p->x - 4, y1 = 10 + p->y - 4, x2 = 10 + p->x + p->width + 4, y2 = 10 + p->height + 4;
    const int32_t blue = count_pixels(t.bitmap, x1, y1, x2, y2, bluish);
    const int32_t red = count_pixels(t.bitmap, x1, y1, x2, y2, reddish);
    const int32_t green = count_pixels(t.bitmap, x1, y1, x2, y2, greenish);
    const int32_t expected = state == 1 ? red : state == 2 ? green : blue;
    EXPECT_GT(expected, 10) << int(state);
    EXPECT_EQ(blue + red + green, expected) << int(state) << ": " << blue << " " << red << " " << green;
  }
}

// A long text of many kinds: links at line starts, inside lines and broken over
// lines, a colour opened in one paragraph and closed two paragraphs later (later boxes
// draw with properties of boxes a view leaves out), bold, large and small lines, counted
// rows.
std::string rows_text() {
  std::string text;
  for (int32_t i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    if (i % 5 == 1) text += "~<href=\"https://x.test/" + n + "\">Link " + n + " at the start~> of line " + n;
    else if (i % 5 == 2)
      text += "Line " + n + " with ~<href=\"https://x.test/" + n + "\">a link over more than one line of the view~> inside";
    else if (i % 5 == 3) text += "~<ct=Red>Line " + n + " opens red";
    else if (i % 5 == 4) text += "Line " + n + " ~<fs=22>grows gjpqy~> ~<b>bold~>";
    else text += "Line " + n + " closes the red~> and ~<fs=9>shrinks~>";
    text += "~(p) ";
    // Counted rows, their counters linked every other time.
    if (i % 8 == 0) text += "~[tags <tstyle=\"{1}\">]~{tag}counted " + n + "~{tag}and on~]";
    if (i % 16 == 4) text += "~<href=\"https://x.test/c" + n + "\">~[tags <tstyle=\"{1}\">]~{tag}linked~]~>";
  }
  return text;
}

// A picture of a view of a rich text: rows top to top + height, its origin moving the text
// up by top.
struct Picture {
  Picture(int32_t width, int32_t height, int32_t top) : bitmap(width, height, bmf_32BGRA) {
    EXPECT_TRUE(bitmap.Allocate(0, 0));
    EXPECT_TRUE(target.Bind(&bitmap, true));
    drawing.SetOrigin(0, -top);
    EXPECT_TRUE(drawing.Attach(&target));
    drawing.FillSurface(0);
  }
  ~Picture() { drawing.Detach(); }

  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface drawing;
};

constexpr int32_t cnViewWidth = 260, cnViewHeight = 57, cnViewLeft = 10, cnViewTop = 10;

// One view of rows top to top + cnViewHeight against a drawing of everything on the same
// view, byte for byte, and the links' hits; both surfaces start in the caller's text colour
// given (0: the surface's own). Counts the link hits seen.
void expect_view_as_whole(Laid& all_text, Laid& view_text, uint8_t mode, int32_t top, uint32_t caller_color,
                          int32_t& hits) {
  Picture all(cnViewWidth, cnViewHeight, top), rows(cnViewWidth, cnViewHeight, top);
  all.drawing.SetFont(&all_text.font);
  rows.drawing.SetFont(&view_text.font);
  if (caller_color != 0) {
    all.drawing.SetTextColor(caller_color);
    rows.drawing.SetTextColor(caller_color);
  }
  ASSERT_TRUE(all_text.text.Render(&all.drawing, mode, cnViewLeft, cnViewTop, nullptr));
  ASSERT_TRUE(view_text.text.RenderRows(&rows.drawing, mode, cnViewLeft, cnViewTop, top, top + cnViewHeight));
  EXPECT_TRUE(zef_test::same_pixels(&all.bitmap, &rows.bitmap));
  std::vector<rHyperLink*> all_links, rows_links;
  for (rHyperLink* a = all_text.text.FirstLink(); a; a = all_text.text.NextLink()) all_links.push_back(a);
  for (rHyperLink* b = view_text.text.FirstLink(); b; b = view_text.text.NextLink()) rows_links.push_back(b);
  ASSERT_EQ(all_links.size(), rows_links.size());
  for (size_t i = 0; i < all_links.size(); ++i) {
    for (int32_t y = top; y < top + cnViewHeight; y += 3) {
      for (int32_t x = 0; x < cnViewWidth; x += 4) {
        const bool all_hit = all_links[i]->hit && all_links[i]->hit->HitAtF(x, y) > 0;
        const bool rows_hit = rows_links[i]->hit && rows_links[i]->hit->HitAtF(x, y) > 0;
        EXPECT_EQ(all_hit, rows_hit) << "link " << i << " at " << x << ", " << y;
        hits += rows_hit;
      }
    }
  }
}

// The same text laid out twice, one drawn whole and one by views; the height the views
// cover, 0 where it does not lay out.
int32_t lay_out_twice(Laid& all_text, Laid& view_text, const std::string& markup, bool force_ascii) {
  for (Laid* laid : {&all_text, &view_text}) {
    if (!laid->Open(markup, force_ascii) || !laid->text.Layout(cnViewWidth - 2 * cnViewLeft)) return 0;
  }
  return int32_t(std::ceil(all_text.text.Height())) + 2 * cnViewTop;
}

// RenderRows leaves on a view the pixels Render leaves drawing everything, byte for byte,
// and the links it drew hit where Render's do: views above, across and below the text's
// edges and cutting links and large lines at every height, complex and paragraph boxes,
// every drawing mode.
TEST(RichTextDrawing, AViewOfRowsShowsWhatDrawingEverythingShows) {
  for (const bool force_ascii : {true, false}) {
    for (const uint8_t mode : {uint8_t(DRAW_PLAIN), uint8_t(DRAW_LINKS), uint8_t(DRAW_ALL)}) {
      Laid all_text, view_text;
      const int32_t height = lay_out_twice(all_text, view_text, rows_text(), force_ascii);
      ASSERT_GT(height, 20 * cnViewHeight) << "the text is many views long";
      std::vector<int32_t> tops = {-40, -5, 0, 1, 7, 13, 33, 101, 250, 517, height / 2, height - cnViewHeight - 3,
                                   height - cnViewHeight, height - 20, height + 30};
      for (int32_t top = 300; top < 360; top += 3) tops.push_back(top);
      int32_t hits = 0;
      for (const int32_t top : tops) {
        SCOPED_TRACE(testing::Message() << "ascii " << force_ascii << " mode " << int(mode) << " top " << top);
        expect_view_as_whole(all_text, view_text, mode, top, 0, hits);
      }
      if (mode != DRAW_PLAIN) EXPECT_GT(hits, 100) << "views show links";
    }
  }
}

// A long text whose formatting is set far above the rows shown: a span of bold, underline
// and a back colour over most of it, a colour span whose end gives back the caller's text
// colour to the lines after it, text entries that change the size and colour to the end, an outline span with
// pen and fill, a link over several views, counted rows.
std::string long_spans_text() {
  std::string text;
  for (int32_t i = 1; i <= 160; ++i) {
    const std::string n = std::to_string(i);
    if (i == 3) text += "~<b;u;cb=Yellow>";
    if (i == 20) text += "~{text <fs=20>}";
    if (i == 40) text += "~{text <ct=Green>}";
    if (i == 60) text += "~<href=\"https://x.test/long\">";
    if (i == 80) text += "~<outln;cp=Red;cf=Yellow>";
    if (i == 10) text += "~<ct=Red>";
    text += "Line " + n + " of the long spans";
    if (i == 30 || i == 64 || i == 120 || i == 130) text += "~>";
    if (i % 25 == 0) text += "~[tags <tstyle=\"{1}\">]~{tag}counted " + n + "~{tag}and on~]";
    text += "~(p) ";
  }
  return text;
}

// Views far down start from the formatting a drawing from the top has there, also just after
// it changed, whatever views were drawn before (down, back up, far down at once), and with
// the caller's state they are drawn from, which span ends give back.
TEST(RichTextDrawing, AViewFarDownDrawsWithTheFormattingSetAboveIt) {
  for (const uint8_t mode : {uint8_t(DRAW_PLAIN), uint8_t(DRAW_LINKS), uint8_t(DRAW_ALL)}) {
    Laid all_text, view_text;
    const int32_t height = lay_out_twice(all_text, view_text, long_spans_text(), true);
    ASSERT_GT(height, 40 * cnViewHeight) << "the text is many views long";
    // The tops of the lines where the formatting changes, and one pixel below them.
    std::vector<int32_t> changes;
    const cLayoutEntries& entries = *view_text.text.Entries();
    int32_t line = 0;
    for (int32_t i = 0; i < entries.Count(); ++i) {
      const rLayoutEntry& entry = entries.Item(i);
      if (entry.kind != LE_BOX || !dynamic_cast<cBoxComplex*>(entry.box.get())) continue;
      ++line;
      for (const int32_t at : {3, 10, 20, 30, 31, 40, 60, 64, 80, 120, 130})
        if (line == at) changes.push_back(cnViewTop + int32_t(entry.box->y));
    }
    ASSERT_EQ(changes.size(), 11u);
    const uint32_t blue = 0xFF2040C0, brown = 0xFF806040;
    struct View {
      int32_t top;
      uint32_t caller;
    };
    std::vector<View> views = {{height * 3 / 4, 0}, {height / 4, 0}, {height - cnViewHeight, 0}, {0, 0}};
    for (const int32_t at : changes) {
      views.push_back({at, 0});
      views.push_back({at + 1, 0});
      views.push_back({at - cnViewHeight + 2, 0});
    }
    for (int32_t top = height - cnViewHeight; top > 0; top -= 4 * cnViewHeight + 13) views.push_back({top, blue});
    // Line 31 draws in the caller's colour, which the red span's end gave back.
    views.push_back({changes[4], brown});
    views.push_back({height - 2 * cnViewHeight, brown});
    views.push_back({changes[4] + 7, 0});
    views.push_back({changes[4] + 5, brown});
    int32_t hits = 0;
    for (const View& view : views) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " top " << view.top << " caller " << std::hex
                                      << view.caller);
      expect_view_as_whole(all_text, view_text, mode, view.top, view.caller, hits);
    }
    if (mode != DRAW_PLAIN) EXPECT_GT(hits, 100) << "views show the long link";
  }
}

// A view costs what it shows: the text it leaves out is not drawn (the text's glyphs are
// asked of the font only for the rows shown).
TEST(RichTextDrawing, AViewLeavesOutTheTextItCannotShow) {
  Laid t;
  ASSERT_TRUE(t.Open(rows_text(), true));
  ASSERT_TRUE(t.text.Layout(240));
  Picture view(260, 40, 300);
  view.drawing.SetFont(&t.font);
  ASSERT_TRUE(t.text.RenderRows(&view.drawing, DRAW_ALL, 10, 10, 300, 340));
  int32_t marked = 0, all = 0;
  for (rHyperLink* link = t.text.FirstLink(); link; link = t.text.NextLink()) {
    ++all;
    if (link->hit && !link->hit->IsEmpty()) ++marked;
  }
  EXPECT_GT(all, 10);
  EXPECT_LT(marked, all / 3) << "only the links near the view's rows are drawn";
}

}  // namespace
