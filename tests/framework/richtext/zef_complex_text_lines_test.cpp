// Lines of rich text as they are drawn: consecutive lines share no ink, every inked pixel
// lies inside Width() x Height(), the runs of a line (and a tags row's tag and text) stand on
// one baseline whatever the vertical alignment, a long styled text opens each font file once,
// and a reference beyond U+10FFFF is kept as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_faces.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/text/zef_encoding_cjk.h"
#include "tests/framework/richtext/zef_test_richtext.h"
#include "tests/support/zef_test_encoding.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

// Where the text is drawn on the page.
constexpr double cnLineLeft = 10;
constexpr double cnLineTop = 10;

// The pinned font, Thai in Garuda; a rich text formatted with it and drawn on white.
struct LinePage {
  LinePage() {
    zef_test::pin_font(font);
    font.AddScriptFace("Arab", "DejaVu Sans");
    font.AddScriptFace("Thai", "Garuda");
    surface.SetFont(&font);
  }
  bool Lay(const std::string& markup, bool force_ascii, uint8_t align_v, double width, double spacing = 0) {
    EXPECT_TRUE(text.OpenText(markup)) << markup;
    return text.Format(&surface, &font, ALIGN_LEFT, align_v, spacing, force_ascii) && text.Layout(width);
  }
  // The laid-out text drawn at (cnLineLeft, cnLineTop); the inked pixels (darker than
  // white by more than darkness) of a page of the size.
  std::vector<bool> Draw(int32_t width, int32_t height, int darkness = 0) {
    cBitmap bitmap(width, height, bmf_32BGRA);
    EXPECT_TRUE(bitmap.Allocate(0, 0));
    cSurfaceBitmap target;
    EXPECT_TRUE(target.Bind(&bitmap, true));
    cRendererSurface drawing;
    EXPECT_TRUE(drawing.Attach(&target));
    drawing.FillSurface(0xFFFFFFFFu);
    drawing.SetFont(&font);
    EXPECT_TRUE(text.Render(&drawing, DRAW_ALL, cnLineLeft, cnLineTop, nullptr));
    drawing.Detach();
    std::vector<bool> ink(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const zef_test::rRGBA p = zef_test::pixel_at(bitmap, x, y);
        ink[size_t(y) * size_t(width) + size_t(x)] = std::min({p.r, p.g, p.b}) < 255 - darkness;
      }
    return ink;
  }

  cFontWinTT font;
  cRendererSurface surface;
  cComplexText text;
};

// Two lines of each script: descenders (or marks below) over capitals (or marks above).
struct LinePair {
  const char* name;
  const char* first;
  const char* second;
};
const LinePair cnLinePairs[] = {
    {"Latin", "gjpqy gjpqy", "HHHH \xC9\xC5\xD1 HHHH"},
    // Qaf, jeem and yeh reach below, alef, lam and kaf with marks above.
    {"Arabic", "~($642)~($62C)~($64A)~($645) ~($64A)~($648)~($645)",
     "~($627)~($644)~($643)~($64E)~($62A)~($627)~($628)~($64F)"},
    // Consonants with sara u and uu below; sara i with a tone mark stacked above.
    {"Thai", "~($E0E)~($E38) ~($E0F)~($E39) ~($E24)~($E38)",
     "~($E1B)~($E34)~($E48)~($E19) ~($E2B)~($E37)~($E49)"},
    {"CJK", "~($6F22)~($5B57)~($3002)~($6587)", "~($66F8)~($9F8D)~($9B31)~($300C)"},
    {"mixed sizes", "base ~<fs=28>Bigg~> yyy gg", "~<fs=8>tiny~> HH~<fs=22>\xC9Hj~>"},
};

TEST(RichTextLines, ConsecutiveLinesShareNoInk) {
  constexpr int32_t cnWidth = 360, cnHeight = 160;
  for (const LinePair& pair : cnLinePairs) {
    for (const uint8_t align_v : {uint8_t(ALIGN_TOP), uint8_t(ALIGN_CENTER), uint8_t(ALIGN_BOTTOM)}) {
      // Each line drawn alone, the other in a transparent colour; the layout is the same.
      const std::string first_only =
          std::string(pair.first) + "~)~<ct=none>" + pair.second + "~>";
      const std::string second_only = "~<ct=none>" + std::string(pair.first) + "~>~)" + pair.second;
      LinePage a, b;
      ASSERT_TRUE(a.Lay(first_only, false, align_v, 0)) << pair.name;
      ASSERT_TRUE(b.Lay(second_only, false, align_v, 0)) << pair.name;
      EXPECT_EQ(a.text.Height(), b.text.Height()) << pair.name;
      const std::vector<bool> top = a.Draw(cnWidth, cnHeight);
      const std::vector<bool> bottom = b.Draw(cnWidth, cnHeight);
      int32_t shared = 0, first_ink = 0, second_ink = 0;
      for (size_t i = 0; i < top.size(); ++i) {
        shared += top[i] && bottom[i];
        first_ink += top[i];
        second_ink += bottom[i];
      }
      EXPECT_GT(first_ink, 50) << pair.name;
      EXPECT_GT(second_ink, 50) << pair.name;
      EXPECT_EQ(shared, 0) << pair.name << " aligned " << int(align_v);
    }
  }
}

// The line metrics of one face space its lines evenly: the case of descenders over
// capitals, and Thai with marks above and below. (Only ink beyond the face's own metrics,
// such as a mark stacked below a descender, makes its line taller.)
TEST(RichTextLines, BaselinesOfOneFontAreEvenlySpaced) {
  for (const char* markup : {"gjpqy gjpqy~)HHHH HHHH~)x~)\xC9g", "~($E01)~($E34)~($E48)~($E07)~)~($E17)~($E38)~($E01)~)~($E04)~($E19)"}) {
    LinePage t;
    ASSERT_TRUE(t.Lay(markup, false, ALIGN_BOTTOM, 0));
    const auto* box = dynamic_cast<const cBoxComplex*>(t.text.Entries()->Item(0).box.get());
    ASSERT_NE(box, nullptr) << markup;
    std::vector<double> baselines;
    for (const rTextBit* p = box->Run()->First(); p; p = p->next)
      if (p->visible && (baselines.empty() || p->baseline != baselines.back())) baselines.push_back(p->baseline);
    ASSERT_GE(baselines.size(), 3u) << markup;
    const double step = baselines[1] - baselines[0];
    EXPECT_GE(step, t.font.Ascent() + t.font.Descent()) << markup;
    for (size_t k = 2; k < baselines.size(); ++k) EXPECT_EQ(baselines[k] - baselines[k - 1], step) << markup << k;
  }
}

// Width() x Height() holds every inked pixel: line breaks, justified and wrapped lines, tags
// rows, mixed sizes and scripts, paragraph and complex boxes, each vertical alignment and a
// line spacing.
TEST(RichTextLines, EveryInkedPixelLiesInsideTheBox) {
  const struct {
    const char* markup;
    double width;
  } cases[] = {
      {"base ~<fs=28>Bigg~> yyy gg", 0},
      {"jumpy ~<fs=28>jigs~>~)~<i>fjord~> gulf~)~<fs=6>q~>", 0},
      {"~{text <alignx=JUSTIFY>}jolly quip ~<b>gyp~> jay fog jig quay pyx yogi jug", 120},
      {"jolly quipping gypsy jaywalkers fog jiggly quays", 90},
      {"~[tags]~{tag}~<fs=24>Warning:~>~}jagged ~<fs=30>text~> goes on and on~{tag}yes~}g~]", 200},
      {"~[tags <tstyle=\"{1}.\">]~{tag}~}Text~{tag}~}~<fs=9>jq~>~]", 0},
      {"~($627)~($644)~($639)~($631)~($628)~($64A)~($629) ~($6F22)~($5B57) ~($E1B)~($E34)~($E48)~($E0E)~($E38) jg", 0},
      {"j~($6F22)~($64A)~($642) ~<fs=20>~($E0F)~($E39)~>", 0},
  };
  constexpr int32_t cnWidth = 400, cnHeight = 260;
  for (const auto& c : cases) {
    for (const bool force_ascii : {false, true}) {
      for (const uint8_t align_v : {uint8_t(ALIGN_TOP), uint8_t(ALIGN_CENTER), uint8_t(ALIGN_BOTTOM)}) {
        for (const double spacing : {0.0, 5.0}) {
          LinePage t;
          ASSERT_TRUE(t.Lay(c.markup, force_ascii, align_v, c.width, spacing)) << c.markup;
          const std::vector<bool> ink = t.Draw(cnWidth, cnHeight);
          int32_t inside = 0, outside = 0;
          for (int32_t y = 0; y < cnHeight; ++y)
            for (int32_t x = 0; x < cnWidth; ++x) {
              if (!ink[size_t(y) * cnWidth + size_t(x)]) continue;
              const bool in = x >= cnLineLeft && x < cnLineLeft + t.text.Width() && y >= cnLineTop &&
                              y < cnLineTop + t.text.Height();
              (in ? inside : outside) += 1;
            }
          EXPECT_GT(inside, 20) << c.markup;
          EXPECT_EQ(outside, 0) << c.markup << (force_ascii ? " (force-ASCII)" : "") << " aligned "
                                << int(align_v) << " spacing " << spacing;
        }
      }
    }
  }
}

// The lowest row of a column range whose pixels are at least half inked: the baseline of
// letters without descenders.
int32_t lowest_dark_row(const std::vector<bool>& dark, int32_t width, int32_t x1, int32_t x2) {
  int32_t lowest = -1;
  for (size_t i = 0; i < dark.size(); ++i) {
    const int32_t x = int32_t(i % size_t(width)), y = int32_t(i / size_t(width));
    if (dark[i] && x >= x1 && x < x2) lowest = std::max(lowest, y);
  }
  return lowest;
}

// The column ranges of the ink, apart where at least gap blank columns lie between them.
std::vector<std::pair<int32_t, int32_t>> ink_groups(const std::vector<bool>& dark, int32_t width, int32_t gap) {
  std::vector<bool> column(size_t(width), false);
  for (size_t i = 0; i < dark.size(); ++i)
    if (dark[i]) column[i % size_t(width)] = true;
  std::vector<std::pair<int32_t, int32_t>> groups;
  int32_t blank = gap;
  for (int32_t x = 0; x < width; ++x) {
    if (!column[size_t(x)]) {
      ++blank;
      continue;
    }
    if (blank >= gap || groups.empty())
      groups.push_back({x, x + 1});
    else
      groups.back().second = x + 1;
    blank = 0;
  }
  return groups;
}

// "ace" and "Hello" have no descenders: under every vertical alignment they end on one row
// (large round letters would reach half a pixel below it: "HILL" there).
TEST(RichTextLines, EachVerticalAlignmentPutsALineOnOneBaseline) {
  constexpr int32_t cnWidth = 300, cnHeight = 90;
  for (const char* markup : {"ace Hello ace", "ace ~<fs=28>HILL~> ace", "~<fs=9>ace~> Hello ~<b>ace~>"}) {
    for (const bool force_ascii : {false, true}) {
      for (const uint8_t align_v : {uint8_t(ALIGN_TOP), uint8_t(ALIGN_CENTER), uint8_t(ALIGN_BOTTOM)}) {
        LinePage t;
        ASSERT_TRUE(t.Lay(markup, force_ascii, align_v, 0, 4));
        const std::vector<bool> dark = t.Draw(cnWidth, cnHeight, 127);
        // Words, or letters where a large size parts them.
        const auto words = ink_groups(t.Draw(cnWidth, cnHeight), cnWidth, 4);
        ASSERT_GE(words.size(), 3u) << markup;
        const int32_t row = lowest_dark_row(dark, cnWidth, words[0].first, words[0].second);
        for (const auto& [x1, x2] : words)
          EXPECT_EQ(lowest_dark_row(dark, cnWidth, x1, x2), row) << markup << " aligned " << int(align_v);
      }
    }
  }
}

// A tags row's tag stands on the baseline of its text's first line, counters included,
// whatever the sizes of either.
TEST(RichTextLines, TagsStandOnTheirTextsBaseline) {
  constexpr int32_t cnWidth = 360, cnHeight = 140;
  for (const char* markup : {"~[tags]~{tag}Note:~}Text that runs on~]",
                             "~[tags]~{tag}~<fs=24>Note:~>~}Text that runs on~]",
                             "~[tags]~{tag}Note:~}~<fs=24>Text~> that runs on~]",
                             "~[tags <tstyle=\"{1}.\">]~{tag}~}Text~{tag}~}~<fs=26>More~>~]"}) {
    for (const uint8_t align_v : {uint8_t(ALIGN_TOP), uint8_t(ALIGN_CENTER), uint8_t(ALIGN_BOTTOM)}) {
      for (const bool force_ascii : {false, true}) {
        LinePage t;
        ASSERT_TRUE(t.Lay(markup, force_ascii, align_v, 300, 3));
        const auto* tags = dynamic_cast<const cBoxTags*>(t.text.Entries()->Item(0).box.get());
        ASSERT_NE(tags, nullptr) << markup;
        const std::vector<bool> dark = t.Draw(cnWidth, cnHeight, 127);
        for (const auto& row : tags->rows) {
          // Each row's own band of the page.
          std::vector<bool> band(dark.size(), false);
          const int32_t top = int32_t(cnLineTop + std::min(row->tagY, row->textY));
          const int32_t bottom = int32_t(cnLineTop + std::max(row->tagY + row->tagHeight, row->textY + row->textHeight));
          for (size_t i = 0; i < dark.size(); ++i) {
            const int32_t y = int32_t(i / size_t(cnWidth));
            band[i] = dark[i] && y >= top && y < bottom;
          }
          const int32_t tag_x = int32_t(cnLineLeft + row->tagX);
          const int32_t text_x = int32_t(cnLineLeft + row->textX);
          const int32_t tag_row = lowest_dark_row(band, cnWidth, tag_x, tag_x + int32_t(row->tagWidth) + 1);
          // The text's first word: "Text" or "More".
          const int32_t text_row = lowest_dark_row(band, cnWidth, text_x, text_x + 20);
          ASSERT_GT(tag_row, 0) << markup;
          EXPECT_EQ(tag_row, text_row) << markup << " aligned " << int(align_v) << (force_ascii ? " (force-ASCII)" : "");
        }
      }
    }
  }
}

// Bold, italic and size changes every word select faces; each font file is opened once.
TEST(RichTextLines, ALongStyledTextOpensEachFaceOnce) {
  std::string markup;
  const char* const styles[] = {"~<b>", "~<i>", "~<b;i>", "~<fs=14>", "~<fs:px=21;b>"};
  for (int i = 0; i < 2000; ++i) markup += std::string(styles[i % 5]) + "word~> plain ";
  LinePage t;
  const int32_t before = t.font.FaceFiles().OpenedCount();
  EXPECT_EQ(before, 1);  // DejaVu Sans, for the font's own face
  ASSERT_TRUE(t.Lay(markup, false, ALIGN_BOTTOM, 400));
  (void)t.Draw(420, 40);
  // DejaVu Sans in its four styles; script faces and sizes share them.
  EXPECT_EQ(t.font.FaceFiles().OpenedCount(), 4);
  ASSERT_TRUE(t.Lay(markup + "~($6F22)", true, ALIGN_BOTTOM, 400));
  (void)t.Draw(420, 40);
  EXPECT_EQ(t.font.FaceFiles().OpenedCount(), 5) << "and Droid Sans Fallback for Han";
}

// A reference beyond U+10FFFF is kept as written, with and without force-ASCII, with and
// without a default code page: the text formats and draws "a", the reference and "b".
TEST(RichTextLines, AReferenceBeyondUnicodeIsKeptAsWritten) {
  for (const bool code_page : {false, true}) {
    zef_test::FreshEncodingRegistry registry;
    if (code_page) {
      ASSERT_TRUE(encodings_register_windows());
      ASSERT_TRUE(encoding_set_default(uint32_t(encoding_find("~{cp<#Windows1252>}", false))));
    }
    for (const bool force_ascii : {false, true}) {
      LinePage t;
      ASSERT_TRUE(t.Lay("a~($110000)b", force_ascii, ALIGN_BOTTOM, 0)) << zef_test::last_message(t.text);
      EXPECT_EQ(t.text.Entries()->Describe(),
                force_ascii ? "complex[^\"a~($110000)b\"$]" : "paragraph[\"a~($110000)b\"]");
      // As wide as the text written out, and inked from end to end.
      rRectD written{};
      t.surface.TextExtent("a~($110000)b", written);
      EXPECT_NEAR(t.text.TextWidth(), written.x2, 2);
      const std::vector<bool> ink = t.Draw(200, 40);
      const auto groups = ink_groups(ink, 200, 4);
      ASSERT_EQ(groups.size(), 1u);
      EXPECT_NEAR(groups[0].second - groups[0].first, written.x2, 3);
    }
    encoding_set_default(0);
  }
}

}  // namespace
