// The drawing context's text state and text measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/zef_font.h"
#include "framework/render/zef_font_instance.h"
#include "framework/render/zef_path.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_script_text.h"
#include "framework/render/zef_surface.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::state_fields;

// A context on a white 32-bit bitmap with DejaVu Sans at 16 px selected (Arabic in
// DejaVu Sans too, Han in Droid Sans Fallback).
struct rTextCanvas {
  explicit rTextCanvas(double height = 16, int32_t width = 200, int32_t bitmap_height = 120)
      : bitmap(zef_test::bitmap_of(width, bitmap_height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; })) {
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
    EXPECT_TRUE(rs.Attach(&surface));
    font.Select("DejaVu Sans", 0, height);
    font.AddScriptFace("Latn", "DejaVu Sans");
    font.AddScriptFace("Arab", "DejaVu Sans");
    font.AddScriptFace("Hani", "Droid Sans Fallback");
    font.AddScriptFace("Xxxx", "DejaVu Sans");
    rs.SetFont(&font);
  }
  zef_test::BitmapPtr bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
};

rRectD bounds(cRendererSurface& rs, const std::string& text, double x, double y, bool untransformed = false) {
  rRectD box{};
  rs.TextBounds(text, untransformed, box, x, y);
  return box;
}

bool all_zero(const rRectD& box) { return box.x1 == 0 && box.y1 == 0 && box.x2 == 0 && box.y2 == 0; }

TEST(RendererText, StateOperations) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  EXPECT_EQ(rs.GetFont(), &c.font);
  cPath not_a_font;
  rs.SetFont(&not_a_font);
  rs.SetFont(nullptr);
  EXPECT_EQ(rs.GetFont(), &c.font);

  rs.SetTextAngle(-90);
  EXPECT_DOUBLE_EQ(rs.GetTextAngle(), 270);
  rs.SetTextAngle(450);
  EXPECT_DOUBLE_EQ(rs.GetTextAngle(), 90);

  // Colours keep their own alpha; what is read back is the stored bytes, which follow
  // the master alpha while aliased.
  rs.StoreTextColor(0x80102030u);
  EXPECT_EQ(rs.GetTextColor(), 0x80102030u);
  rs.SetAntiAlias(false);
  rs.SetAlpha(128);
  EXPECT_EQ(rs.GetTextColor(), 0x40102030u);
  rs.SetTextBackground(0xFF0000FFu);
  EXPECT_TRUE(rs.HasTextBackground());
  EXPECT_EQ(rs.GetTextBackgroundColor(), 0x800000FFu);
  rs.SetAntiAlias(true);
  rs.SetAlpha(255);
  EXPECT_EQ(rs.GetTextBackgroundColor(), 0xFF0000FFu);
  rs.NoTextBackground();
  EXPECT_FALSE(rs.HasTextBackground());

  rs.SetUnderline(DECOR_DOUBLE, true);
  rs.SetStrikeoutWordsOnly(true);
  EXPECT_EQ(rs.GetUnderline(), DECOR_DOUBLE);
  EXPECT_TRUE(rs.GetUnderlineWordsOnly());
  EXPECT_EQ(rs.GetStrikeout(), DECOR_NONE);
  EXPECT_TRUE(rs.GetStrikeoutWordsOnly());

  // ResetText gives back exactly the text groups of a fresh context.
  rs.SetTextAlign(ALIGN_RIGHT, ALIGN_TOP);
  rs.SetTextScale(2, 3);
  rs.SetLineSpacing(9);
  rs.SetKerning(true);
  rs.SetTextMode(TEXT_FULL);
  rs.SetTextGradientMode(TEXT_GRADIENT_GROUP);
  rs.SetTextBackground(0x11223344u);
  rs.StoreTextColor(0x01020304u);
  rs.ResetText();
  cRendererSurface fresh;
  EXPECT_EQ(state_fields(rs.State()), state_fields(fresh.State()));
  EXPECT_EQ(rs.GetFont(), nullptr);
  EXPECT_EQ(rs.GetTextColor(), 0xFF000000u);
  EXPECT_EQ(rs.GetTextBackgroundColor(), 0xFF00FFFFu);
}

TEST(RendererText, SelectingAFontGivesItTheContextsHinting) {
  rTextCanvas c;
  c.font.SetHinting(true);
  c.rs.TextWidth("Hinted glyphs");  // hinted outlines in the cache
  c.rs.SetFont(&c.font);
  EXPECT_FALSE(c.font.Hinting());
  // The outlines follow: the same text measures again as unhinted glyphs do.
  cFontWinTT plain;
  plain.Select("DejaVu Sans", 0, 16);
  c.rs.SetFont(&plain);
  const double unhinted = c.rs.TextWidth("Hinted glyphs");
  c.rs.SetFont(&c.font);
  EXPECT_DOUBLE_EQ(c.rs.TextWidth("Hinted glyphs"), unhinted);
}

TEST(RendererText, KerningPairsMoveTheGlyphs) {
  rTextCanvas c;
  const double plain = c.rs.TextWidth("AVAV");
  rRectD plain_box{};
  c.rs.TextExtent("AVAV", plain_box);
  c.rs.SetKerning(true);
  const double kerned = c.rs.TextWidth("AVAV");
  rRectD kerned_box{};
  c.rs.TextExtent("AVAV", kerned_box);
  EXPECT_LT(kerned, plain - 1);
  EXPECT_NEAR(kerned_box.x2 - plain_box.x2, kerned - plain, 1.0);
}

TEST(RendererText, EmptyTextAndNoFontMeasureNothing) {
  rTextCanvas c;
  rRectD box{1, 1, 1, 1};
  EXPECT_EQ(c.rs.TextWidth(""), 0);
  c.rs.TextExtent("", box);
  EXPECT_TRUE(all_zero(box));
  c.rs.TextExtentZ(nullptr, box);
  EXPECT_TRUE(all_zero(box));
  EXPECT_TRUE(all_zero(bounds(c.rs, "", 10, 10)));
  cRendererSurface no_font;
  EXPECT_EQ(no_font.TextWidth("abc"), 0);
  no_font.TextExtent("abc", box);
  EXPECT_TRUE(all_zero(box));
}

TEST(RendererText, ExtentsAndWidths) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  // A blank glyph is as wide as its advance.
  rRectD box{};
  rs.TextExtent(" ", box);
  EXPECT_GT(rs.TextWidth(" "), 3);
  EXPECT_DOUBLE_EQ(box.x2, rs.TextWidth(" "));
  EXPECT_EQ(box.y2, 0);
  // The extent is the ink box as a size: its left edge and top are counted from the
  // origin on the baseline.
  rs.TextExtent("Hg", box);
  const rRectD ink = bounds(rs, "Hg", 0, 0);
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.y1, 0);
  EXPECT_DOUBLE_EQ(box.x2, ink.x2 + std::fabs(ink.x1));
  EXPECT_DOUBLE_EQ(box.y2, ink.y2 + std::fabs(ink.y1));
  EXPECT_LT(ink.y1, -10);  // "H" rises above the baseline (y grows downwards)
  EXPECT_GT(ink.y2, 2);    // "g" hangs below it
  // Zero-terminated text measures as the string does; bytes are code points 0..255.
  rRectD z{};
  rs.TextExtentZ("Hg", z);
  EXPECT_DOUBLE_EQ(z.x2, box.x2);
  EXPECT_GT(rs.TextWidth("\xE9"), 0);  // U+00E9
  EXPECT_DOUBLE_EQ(rs.TextWidth("\xE9"), rs.TextWidth("\xE9"));
  EXPECT_NEAR(rs.TextWidth("ab"), rs.TextWidth("a") + rs.TextWidth("b"), 1e-9);
}

TEST(RendererText, BoundsPerAlignment) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  const std::string text = "Hxg";
  const rRectD left = bounds(rs, text, 0, 0);  // ALIGN_LEFT, ALIGN_BOTTOM
  const double w = left.x2 - left.x1;
  const double centre = c.font.CellHeight() / 2 - c.font.Descent();
  struct rCase {
    eAlign h, v;
    double dx, dy;  // the move of the left-aligned box at (0, 0) to the one at (100, 50)
  };
  const rCase cases[] = {
      {ALIGN_LEFT, ALIGN_BOTTOM, 100, 50},
      {ALIGN_RIGHT, ALIGN_BOTTOM, 100 - w, 50},
      {ALIGN_CENTER, ALIGN_BOTTOM, 100 - w / 2, 50},
      {ALIGN_NONE, ALIGN_NONE, 100, 50},
      {ALIGN_LEFT, ALIGN_TOP, 100, 50 - left.y1},
      {ALIGN_RIGHT, ALIGN_TOP, 100 - w, 50 - left.y1},
      {ALIGN_LEFT, ALIGN_CENTER, 100, 50 + centre},
      {ALIGN_JUSTIFY, ALIGN_WIDTH, 100, 50},
  };
  for (const rCase& k : cases) {
    rs.SetTextAlign(k.h, k.v);
    const rRectD box = bounds(rs, text, 100, 50);
    const std::string name = std::to_string(k.h) + "/" + std::to_string(k.v);
    EXPECT_NEAR(box.x1, left.x1 + k.dx, 1e-9) << name;
    EXPECT_NEAR(box.x2, left.x2 + k.dx, 1e-9) << name;
    EXPECT_NEAR(box.y1, left.y1 + k.dy, 1e-9) << name;
    EXPECT_NEAR(box.y2, left.y2 + k.dy, 1e-9) << name;
  }
  // Right-aligned at x = 100 ends there, less the first glyph's left ink offset; top-
  // aligned has its top on the anchor.
  rs.SetTextAlign(ALIGN_RIGHT, ALIGN_TOP);
  const rRectD box = bounds(rs, text, 100, 50);
  EXPECT_NEAR(box.x2, 100 + left.x1, 1e-9);
  EXPECT_NEAR(box.y1, 50, 1e-9);
}

TEST(RendererText, TurnedAndScaledBounds) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  const rRectD plain = bounds(rs, "HHHH", 50, 60);
  rs.SetTextAngle(90);
  // At 90 degrees the text runs downwards from its anchor.
  const rRectD turned = bounds(rs, "HHHH", 50, 60);
  EXPECT_NEAR(turned.y1, 60 + plain.x1 - 50, 1e-9);
  EXPECT_NEAR(turned.y2, 60 + plain.x2 - 50, 1e-9);
  EXPECT_NEAR(turned.x1, 50 - (plain.y2 - 60), 1e-9);
  EXPECT_NEAR(turned.x2, 50 - (plain.y1 - 60), 1e-9);
  const rRectD untransformed = bounds(rs, "HHHH", 50, 60, true);
  EXPECT_DOUBLE_EQ(untransformed.x2, plain.x2);
  rs.SetTextAngle(0);
  rs.SetTextScale(2, 0.5);
  const rRectD scaled = bounds(rs, "HHHH", 50, 60);
  EXPECT_NEAR(scaled.x2, 50 + 2 * (plain.x2 - 50), 1e-9);
  EXPECT_NEAR(scaled.y1, 60 + 0.5 * (plain.y1 - 60), 1e-9);
}

TEST(RendererText, UpwardFontsMirrorAboutTheBaseline) {
  rTextCanvas down(16);
  rTextCanvas up(-16);
  for (const eAlign v : {ALIGN_BOTTOM, ALIGN_TOP, ALIGN_CENTER}) {
    down.rs.SetTextAlign(ALIGN_LEFT, v);
    up.rs.SetTextAlign(ALIGN_LEFT, v);
    const rRectD a = bounds(down.rs, "Hg", 10, 40);
    const rRectD b = bounds(up.rs, "Hg", 10, 40);
    EXPECT_DOUBLE_EQ(b.x1, a.x1) << int(v);
    EXPECT_DOUBLE_EQ(b.x2, a.x2) << int(v);
    EXPECT_NEAR(b.y1 - 40, -(a.y2 - 40), 1e-9) << int(v);
    EXPECT_NEAR(b.y2 - 40, -(a.y1 - 40), 1e-9) << int(v);
  }
}

TEST(RendererText, ScriptTextMeasures) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  rRectD box{1, 1, 1, 1};
  rs.ScriptTextExtent(nullptr, box);
  EXPECT_TRUE(all_zero(box));
  cScriptText text;
  ASSERT_TRUE(text.SetTextString("Hello"));
  rs.ScriptTextExtent(&text, box);  // not laid out
  EXPECT_TRUE(all_zero(box));
  ASSERT_TRUE(text.Layout(&c.font));
  cRendererSurface no_font;
  no_font.ScriptTextExtent(&text, box);
  EXPECT_TRUE(all_zero(box));

  // Latin script text measures as the 8-bit text of the same face does.
  rs.ScriptTextExtent(&text, box);
  rRectD plain{};
  rs.TextExtent("Hello", plain);
  EXPECT_NEAR(box.x2, plain.x2, 1.0);
  EXPECT_NEAR(box.y2, plain.y2, 1.0);
  // The box holds the origin, so right-aligned text ends exactly at the anchor.
  rs.SetTextAlign(ALIGN_RIGHT, ALIGN_TOP);
  rs.ScriptTextBounds(&text, false, box, 100, 50);
  EXPECT_NEAR(box.x2, 100, 1e-9);
  EXPECT_NEAR(box.y1, 50, 1e-9);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_CENTER);
  rRectD centred{};
  rs.ScriptTextBounds(&text, false, centred, 0, 0);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_BOTTOM);
  rRectD bottom{};
  rs.ScriptTextBounds(&text, false, bottom, 0, 0);
  EXPECT_NEAR(centred.y1 - bottom.y1, text.CellHeight() / 2.0 - text.Descent(), 1e-9);

  // Drawing positions follow the layout.
  for (const rScriptGlyph& g : text.Glyphs()) {
    EXPECT_DOUBLE_EQ(g.drawX, g.x);
    EXPECT_DOUBLE_EQ(g.drawY, g.y);
  }
  // Arabic: the box holds every glyph, right to left as laid out.
  cScriptText arabic;
  ASSERT_TRUE(arabic.SetTextString("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"));  // U+0633 U+0644 U+0627 U+0645
  ASSERT_TRUE(arabic.Layout(&c.font));
  rs.ScriptTextExtent(&arabic, box);
  double right = 0;
  for (const rScriptGlyph& g : arabic.Glyphs()) right = std::max(right, double(g.x + g.advanceX));
  EXPECT_NEAR(box.x2, right, 2.0);
  EXPECT_GT(box.y2, 5);
}

// A paragraph of four lines at 120 px.
struct rParagraphCase {
  explicit rParagraphCase(rTextCanvas& c, double width = 120) {
    EXPECT_TRUE(paragraph.SetTextString("one two three four five six seven eight nine ten eleven"));
    EXPECT_TRUE(paragraph.Layout(&c.font, width));
  }
  cScriptParagraph paragraph;
};

rRectD paragraph_bounds(cRendererSurface& rs, cScriptParagraph& p, int32_t first, double spacing, bool height_mode,
                        int32_t count, double x, double y) {
  rRectD box{};
  rs.ParagraphBounds(&p, first, box, false, spacing, height_mode, count, x, y);
  return box;
}

TEST(RendererText, ParagraphBounds) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  rParagraphCase k(c);
  cScriptParagraph& p = k.paragraph;
  ASSERT_GE(p.LineCount(), 3);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  const cFontInstance& face = *p.Line(1)->runs.front().face->instance;
  const double run_height = face.Ascent() + face.Descent() + face.Leading();
  const int32_t n = p.LineCount();

  struct rCase {
    const char* name;
    int32_t first, count;
    double spacing;
    bool heightMode;
    double height;
  };
  double glyph_heights = 0;
  for (int32_t i = 1; i <= n; ++i) glyph_heights += p.Line(i)->top + p.Line(i)->bottom;
  const double second_glyphs = p.Line(2)->top + p.Line(2)->bottom + p.Line(3)->top + p.Line(3)->bottom;
  const rCase cases[] = {
      {"all lines", 0, 0, 0, false, n * run_height},
      {"first line 1 is 0", 1, 0, 0, false, n * run_height},
      {"spacing after every line, the last too", 0, 0, 4, false, n * run_height + 4 * n},
      {"negative spacing not after the last", 0, 0, -2, false, n * run_height - 2 * (n - 1)},
      {"height mode: glyph heights, no spacing after the last", 0, 0, 4, true, glyph_heights + 4 * (n - 1)},
      {"two lines from the second", 2, 2, 0, true, second_glyphs},
      {"count past the end", n, 9, 0, false, run_height},
      {"first line past the end", n + 1, 0, 0, false, 0},
  };
  for (const rCase& t : cases) {
    const rRectD box = paragraph_bounds(rs, p, t.first, t.spacing, t.heightMode, t.count, 10, 20);
    EXPECT_NEAR(box.y2 - box.y1, t.height, 1e-9) << t.name;
    EXPECT_DOUBLE_EQ(box.x1, 10) << t.name;
    EXPECT_DOUBLE_EQ(box.y1, 20) << t.name;
    if (t.height > 0) {
      EXPECT_DOUBLE_EQ(box.x2, 130) << t.name;  // the layout width
    }
  }

  // Alignment: right ends at x, bottom (the default) at y, centred about both.
  const double h = n * run_height;
  rs.SetTextAlign(ALIGN_RIGHT, ALIGN_BOTTOM);
  rRectD box = paragraph_bounds(rs, p, 0, 0, false, 0, 200, 100);
  EXPECT_DOUBLE_EQ(box.x2, 200);
  EXPECT_NEAR(box.y2, 100, 1e-9);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  box = paragraph_bounds(rs, p, 0, 0, false, 0, 200, 100);
  EXPECT_DOUBLE_EQ(box.x1, 140);
  EXPECT_NEAR(box.y1, 100 - h / 2, 1e-9);

  // Decorations below the last line count: a single underline at 30 % of the descent.
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetUnderline(DECOR_SINGLE, false);
  box = paragraph_bounds(rs, p, 0, 0, false, 0, 0, 0);
  EXPECT_NEAR(box.y2, h + face.Descent() * 0.3, 1e-9);
  rs.SetUnderline(DECOR_NONE, false);
  rs.SetStrikeout(DECOR_SINGLE, false);  // above the baseline: adds nothing
  box = paragraph_bounds(rs, p, 0, 0, false, 0, 0, 0);
  EXPECT_NEAR(box.y2, h, 1e-9);
  rs.SetStrikeout(DECOR_NONE, false);

  // Turned a quarter about the anchor.
  rs.SetTextAngle(90);
  box = paragraph_bounds(rs, p, 0, 0, false, 0, 0, 0);
  EXPECT_NEAR(box.x1, -h, 1e-9);
  EXPECT_NEAR(box.y2, 120, 1e-9);
  rRectD plain{};
  rs.ParagraphBounds(&p, 0, plain, true, 0, false, 0, 0, 0);
  EXPECT_NEAR(plain.x2, 120, 1e-9);

  // Not laid out: nothing.
  cScriptParagraph empty;
  rs.ParagraphBounds(&empty, 0, box, false, 0, false, 0, 5, 5);
  EXPECT_TRUE(all_zero(box));
  rs.ParagraphBounds(nullptr, 0, box, false, 0, false, 0, 5, 5);
  EXPECT_TRUE(all_zero(box));
}

TEST(RendererText, ParagraphWithoutLayoutWidthIsAsWideAsItsWidestLine) {
  rTextCanvas c;
  cScriptParagraph p;
  ASSERT_TRUE(p.SetTextString("short\nthe longest line   \nmid line"));
  ASSERT_TRUE(p.Layout(&c.font, 0));
  ASSERT_EQ(p.LineCount(), 3);
  c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rRectD box{};
  c.rs.ParagraphBounds(&p, 0, box, false, 0, false, 0, 0, 0);
  // Trailing white space does not count.
  EXPECT_NEAR(box.x2, c.rs.TextWidth("the longest line"), 1.0);
  cRendererSurface no_font;
  no_font.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  no_font.ParagraphBounds(&p, 0, box, false, 0, false, 0, 0, 0);
  EXPECT_EQ(box.x2, 0);
  EXPECT_GT(box.y2, 0);
}

}  // namespace
