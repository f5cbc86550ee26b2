// The label under the offscreen platform: alignment within the margins, the shrink of a
// text too wide, the grey of a disabled label, margins, the frame and a rejected caption.
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controls/scenes/qln_bitmap.h"
#include "controls/widgets/qln_label.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::pixel_at;

// Checks a label by drawing it off screen and reading the result back, partly as pixels and partly
// from the laid-out text and the surface's transform. Each test builds a fixture, sets the label
// through its setters, and asks for the bitmap before it looks at the text or the renderer. The
// ink box, the smallest rectangle around the pixels that differ from the background, stands in for
// glyph positions, so the checks use bounds and tolerances where the font decides the exact pixel.
// Exact colours are expected where a frame, a gradient's middle or a fully covered stroke gives
// them.
constexpr uint32_t kWhite = 0xFFFFFFu;

// A shown label on a white window.
struct rLabelFixture {
  // The window is 20 larger than the label both ways, and its palette is made white so that the
  // background compares equal to kWhite.
  explicit rLabelFixture(int32_t w, int32_t h) : label(new TQLNLabel(&window)) {
    window.resize(w + 20, h + 20);
    label->resize(w, h);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.show();
  }
  // The tests call this, directly or through Ink and Pixel, before they read RichText() or
  // Renderer(), which describe the last drawing.
  cBitmap* Render() { return label->LabelScene().GetBitmap(); }
  // The alpha byte is masked off, so expected colours are written as plain 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) { return pixel_at(Render(), x, y) & 0xFFFFFF; }
  // The box of every pixel that is not the background, within the rows y0..y1 (inclusive).
  struct rInk {
    // The start values are an inverted box: the first ink pixel replaces all four, and x2 stays -1
    // when there is none, which is what Any() tests.
    int32_t x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
    bool Any() const { return x2 >= 0; }
  };
  // The inset leaves out a border on all four sides, whatever rows are asked for. On a 100 x 30
  // label, Ink(1, 28, kWhite, 1) reads rows 1 to 28 and columns 1 to 98, so a frame one pixel wide
  // is not counted.
  rInk Ink(int32_t y0, int32_t y1, uint32_t back = kWhite, int32_t inset = 0) {
    cBitmap* b = Render();
    rInk ink;
    for (int32_t y = std::max(y0, inset); y <= std::min(y1, b->Height() - 1 - inset); ++y)
      for (int32_t x = inset; x < b->Width() - inset; ++x)
        if ((pixel_at(b, x, y) & 0xFFFFFF) != back) {
          ink.x1 = std::min(ink.x1, x);
          ink.x2 = std::max(ink.x2, x);
          ink.y1 = std::min(ink.y1, y);
          ink.y2 = std::max(ink.y2, y);
        }
    return ink;
  }

  // Must stay declared before label: members are built in this order, and label's initialiser
  // takes the window's address.
  QWidget window;
  TQLNLabel* label;
};

}  // namespace

TEST(Label, TwoCentredParagraphsWithinTheMargins) {
  for (const int32_t margin : {0, 20}) {
    rLabelFixture f(240, 60);
    f.label->SetFontSize(12);
    f.label->SetAlignHor(ALIGN_CENTER);
    f.label->SetAlignVer(ALIGN_TOP);
    // The vertical margin is given as 2 because 0 would take the side margin and push the text 20
    // rows down in a label 60 high.
    f.label->SetFrame(margin, 0, true, 2);
    f.label->SetCaption("Short~(p)A noticeably longer line");
    ASSERT_NE(f.label->LabelScene().GetBitmap(), nullptr);
    ASSERT_NE(f.label->LabelScene().RichText(), nullptr);
    const auto all = f.Ink(0, 59);
    ASSERT_TRUE(all.Any());
    // Split at the first empty row after the first line.
    int32_t gap = all.y1;
    while (gap <= all.y2 && f.Ink(gap, gap).Any()) ++gap;
    // Here gap is the first empty row, or all.y2 + 1 if the lines touch. In that case the second
    // box is empty and the assertion below stops the test.
    const auto first = f.Ink(all.y1, gap - 1), second = f.Ink(gap, 59);
    ASSERT_TRUE(first.Any() && second.Any()) << margin;
    EXPECT_LT(first.x2 - first.x1, second.x2 - second.x1) << margin;
    // Centred within margin .. w - margin, whose middle is w / 2.
    const double centre = margin + (240 - 2.0 * margin) / 2;
    EXPECT_NEAR((first.x1 + first.x2) / 2.0, centre, 3) << margin;
    EXPECT_NEAR((second.x1 + second.x2) / 2.0, centre, 3) << margin;
    EXPECT_GE(second.x1, margin) << margin;
    EXPECT_LE(second.x2, 240 - margin) << margin;
  }
}

TEST(Label, AWordThatCannotBreakShrinksTheWholeText) {
  rLabelFixture f(60, 40);
  f.label->SetAlignVer(ALIGN_TOP);
  f.label->SetCaption("Unbreakablewordthatislong");
  f.Render();
  cComplexText* text = f.label->LabelScene().RichText();
  ASSERT_NE(text, nullptr);
  // Without a text wider than the control there would be no shrink to measure.
  ASSERT_GT(text->Width(), 60);
  // The surface's scale maps the text's far corner onto the control's right edge, and the
  // height by the same factor.
  cRendererSurface& rs = *f.label->LabelScene().Renderer();
  // The width is used for y as well: one factor for both axes must take both values to 60. A text
  // 150 wide would give 60 / 150 = 0.4.
  double x = text->Width(), y = text->Width();
  rs.TransformPoint(x, y, true);
  EXPECT_NEAR(x, 60, 1e-6);
  EXPECT_NEAR(y, 60, 1e-6);
  const auto ink = f.Ink(0, 39);
  ASSERT_TRUE(ink.Any());
  EXPECT_LE(ink.x2, 59);

  // A wide control draws it at its size.
  rLabelFixture g(400, 40);
  g.label->SetCaption("Unbreakablewordthatislong");
  g.Render();
  double gx = 10, gy = 10;
  g.label->LabelScene().Renderer()->TransformPoint(gx, gy, true);
  EXPECT_NEAR(gx, 10, 1e-6);
  EXPECT_NEAR(gy, 10, 1e-6);
}

// Both disabled cases expect the same grey, so the label's own colour must not show through. The
// large size gives strokes wide enough to cover whole pixels.
TEST(Label, TextColour) {
  struct Case {
    bool enabled;
    uint32_t label_color, darkest;
  } cases[] = {{true, 0xFF0000C0u, 0x0000C0u}, {false, 0xFF0000C0u, 0xA9A9A9u}, {false, 0xFF000000u, 0xA9A9A9u}};
  for (const Case& c : cases) {
    rLabelFixture f(200, 60);
    f.label->SetFontSize(28);
    f.label->SetFontStyle(1);
    f.label->SetCaption("MWH");
    f.label->SetLabelColor(c.label_color);
    f.label->SetEnabled(c.enabled);
    // The most covered pixel is the text colour itself.
    cBitmap* b = f.Render();
    uint32_t darkest = kWhite;
    // Starts at white's sum, 765. Edge pixels blend towards white and sum higher than the text
    // colour, such as 192 for 0x0000C0 or 507 for 0xA9A9A9.
    int32_t darkest_sum = 3 * 255;
    for (int32_t y = 0; y < b->Height(); ++y)
      for (int32_t x = 0; x < b->Width(); ++x) {
        const uint32_t p = pixel_at(b, x, y) & 0xFFFFFF;
        const int32_t sum = int32_t(p >> 16 & 0xFF) + int32_t(p >> 8 & 0xFF) + int32_t(p & 0xFF);
        if (sum < darkest_sum) darkest_sum = sum, darkest = p;
      }
    EXPECT_EQ(darkest, c.darkest) << c.enabled;
  }
}

TEST(Label, MarginsAndFrame) {
  struct Case {
    int32_t margin, vertical;
    int32_t min_left, min_top, max_top;
  } cases[] = {
      {12, 0, 12, 12, 40},   // a vertical margin of 0 takes the margin
      {12, -3, 12, 12, 40},  // so does one below 1
      {12, 2, 12, 2, 11},
  };
  for (const Case& c : cases) {
    rLabelFixture f(200, 60);
    f.label->SetAlignVer(ALIGN_TOP);
    f.label->SetFrame(c.margin, 0, true, c.vertical);
    f.label->SetCaption("Text");
    const auto ink = f.Ink(0, 59);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.x1, c.min_left) << c.margin << " " << c.vertical;
    EXPECT_GE(ink.y1, c.min_top) << c.margin << " " << c.vertical;
    // The upper bound tells the cases apart: with a vertical margin of 2 the ink must begin by row
    // 11, above where the side margin of 12 would put it.
    EXPECT_LE(ink.y1, c.max_top) << c.margin << " " << c.vertical;
  }
}

TEST(Label, TheFrameOutlinesTheControlWhateverTheShrink) {
  rLabelFixture f(60, 30);
  f.label->SetCaption("Unbreakablewordthatislong");
  f.label->SetFrame(0, 0xFFFF0000u, true, 0);
  f.Render();
  ASSERT_GT(f.label->LabelScene().RichText()->Width(), 60);
  // The corners and the middle of each side, in the control's own pixels. A frame drawn under the
  // text's scale would miss the right and bottom ones.
  for (const auto& [x, y] : {std::pair{0, 0}, {59, 0}, {0, 29}, {59, 29}, {30, 0}, {30, 29}, {0, 15}, {59, 15}})
    EXPECT_EQ(f.Pixel(x, y), 0xFF0000u) << x << "," << y;
}

TEST(Label, ARejectedCaptionLeavesBackgroundAndFrame) {
  rLabelFixture f(100, 30);
  f.label->SetFrame(0, 0xFF0000FFu, true, 0);
  f.label->SetCaption("~<;a=1>");
  f.Render();
  EXPECT_EQ(f.label->LabelScene().RichText(), nullptr);
  EXPECT_TRUE(f.label->LabelScene().formatted) << "not tried again until the caption changes";
  EXPECT_EQ(f.Pixel(0, 0), 0x0000FFu);
  EXPECT_FALSE(f.Ink(1, 28, kWhite, 1).Any()) << "inside the frame only the background";
  // A new caption must clear the formatted state, or the label would stay empty after one rejected
  // text.
  f.label->SetCaption("Fine");
  f.Render();
  EXPECT_NE(f.label->LabelScene().RichText(), nullptr);
  EXPECT_TRUE(f.Ink(1, 28, kWhite, 1).Any());
}

TEST(Label, ACustomGradientFillsTheBackground) {
  // An odd height of 101 has a single middle row, 50, where the middle colour stands unmixed. The
  // empty caption keeps text off the sampled pixels.
  rLabelFixture f(40, 101);
  f.label->SetCaption("");
  f.label->SetGradientColors(true, 0xFF0000FFu, 0xFFFF0000u, true);
  EXPECT_EQ(f.Pixel(20, 50), 0xFF0000u) << "the middle colour";
  EXPECT_GE(f.Pixel(20, 0) & 0xFF, 0xF0u) << "the edge colour";
  // Just the edge colour differs from the call before, so a gradient kept from then would still
  // show blue at the top.
  f.label->SetGradientColors(true, 0xFF00FF00u, 0xFFFF0000u, true);
  EXPECT_GE(f.Pixel(20, 0) >> 8 & 0xFF, 0xF0u) << "a new colour builds the gradient anew";
}

TEST(Label, AResizeLaysTheSameTextOutAgain) {
  rLabelFixture f(300, 60);
  f.label->SetCaption("one two three four five six");
  f.Render();
  cComplexText* before = f.label->LabelScene().RichText();
  ASSERT_NE(before, nullptr);
  // Copied now because the same text object is laid out again in place, after which its earlier
  // width is gone.
  const double wide = before->LayoutWidth();
  f.label->resize(80, 60);
  f.Render();
  EXPECT_EQ(f.label->LabelScene().RichText(), before) << "not formatted again";
  EXPECT_LT(f.label->LabelScene().RichText()->LayoutWidth(), wide);
}

// The last line keeps its descenders: a label as high as its laid-out text shows "gjpqy"
// whole, as low as the same text reaches in a label far higher.
TEST(Label, TheLastLinesDescendersShow) {
  struct rCase {
    const char* name;
    std::string caption;
  };
  const rCase cases[] = {
      {"one plain line", "Typography: gjpqy"},
      {"one rich line", "~}Typography: ~<b>gjpqy~>"},
      {"three lines", "First line~(p)Second line~(p)Typography: gjpqy"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rLabelFixture tall(300, 200);
    tall.label->SetCaption(c.caption);
    const int32_t ink = tall.Ink(0, 199).y2;
    ASSERT_GT(ink, 0);
    ASSERT_NE(tall.label->LabelScene().RichText(), nullptr);
    // Rounded up so that a fractional height keeps its last partial row: 17.2 needs 18 rows.
    const int32_t height = int32_t(std::ceil(tall.label->LabelScene().RichText()->Height()));
    // The ink value is a row index counted from 0, so the height must be strictly greater: ink
    // down to row 17 needs at least 18 rows.
    EXPECT_GT(height, ink) << "the laid-out height takes in the descenders";
    rLabelFixture fitted(300, height);
    fitted.label->SetCaption(c.caption);
    // Equality catches a cut descender, which would end higher, and also a text that starts at
    // another row in the fitted label.
    EXPECT_EQ(fitted.Ink(0, height - 1).y2, ink);
  }
}
