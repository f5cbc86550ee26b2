// The drawing context's text state and text measuring.
#include <gtest/gtest.h>

#include <agg_conv_transform.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_cell_store.h"
#include "framework/render/geometry/zef_curves.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_engine.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/render/text/zef_renderer_text_geometry.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_encoding.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::set_points;
using zef_test::state_fields;

// A context on a white 32-bit bitmap with DejaVu Sans at 16 px selected (Arabic in
// DejaVu Sans too, Han in Droid Sans Fallback).
struct rTextCanvas : zef_test::rCanvas {
  explicit rTextCanvas(double height = 16, int32_t width = 200, int32_t bitmap_height = 120)
      : rCanvas(width, bitmap_height) {
    font.Select("DejaVu Sans", 0, height);
    font.AddScriptFace("Latn", "DejaVu Sans");
    font.AddScriptFace("Arab", "DejaVu Sans");
    font.AddScriptFace("Hani", "Droid Sans Fallback");
    font.AddScriptFace("Xxxx", "DejaVu Sans");
    rs.SetFont(&font);
  }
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

// Each byte of 8-bit text is the code point of its value, those above 127 too (a char is
// signed): its width is the sum of those glyphs' advances, and its extent reaches as far.
TEST(RendererText, BytesAboveAsciiMeasureAsTheGlyphsOfTheirValues) {
  rTextCanvas c;
  cRendererSurface& rs = c.rs;
  cGlyphCache* cache = c.font.GlyphCache();
  ASSERT_NE(cache, nullptr);
  for (const std::string text : {"\xE9", "caf\xE9", "\xB5\xFF", "\xC4x\xD6\xFC", "\xA0x", "a\xDF"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    double advance = 0;
    for (const char byte : text) {
      const agg::glyph_cache* glyph = cache->glyph(static_cast<unsigned char>(byte));
      ASSERT_NE(glyph, nullptr);
      advance += glyph->advance_x;
    }
    EXPECT_DOUBLE_EQ(rs.TextWidth(text), advance);
    rRectD extent{};
    rs.TextExtent(text, extent);
    EXPECT_NEAR(extent.x2, advance, 3);
  }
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
  ASSERT_TRUE(set_points(arabic, U"\u0633\u0644\u0627\u0645"));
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

namespace {

// The box of the pixels that are no longer white (x2, y2 exclusive); all zero when none.
struct rInk {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
};
rInk ink_of(cBitmap& bitmap, int32_t x1 = 0, int32_t y1 = 0, int32_t x2 = -1, int32_t y2 = -1) {
  if (x2 < 0) x2 = bitmap.Width();
  if (y2 < 0) y2 = bitmap.Height();
  rInk ink;
  for (int32_t y = y1; y < y2; ++y) {
    for (int32_t x = x1; x < x2; ++x) {
      const zef_test::rRGBA p = zef_test::pixel_at(bitmap, x, y);
      if (p.r == 255 && p.g == 255 && p.b == 255) continue;
      if (!ink.any) ink = {x, y, x + 1, y + 1, true};
      ink.x1 = std::min(ink.x1, x);
      ink.y1 = std::min(ink.y1, y);
      ink.x2 = std::max(ink.x2, x + 1);
      ink.y2 = std::max(ink.y2, y + 1);
    }
  }
  return ink;
}

std::vector<uint8_t> pixels_of(cBitmap& bitmap) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const zef_test::rRGBA p = zef_test::pixel_at(bitmap, x, y);
      out.insert(out.end(), {p.r, p.g, p.b});
    }
  }
  return out;
}

// The drawn ink lies in the measured box (anti-aliased edges: a pixel of slack).
void expect_ink_in(const rInk& ink, const rRectD& box, const std::string& name) {
  ASSERT_TRUE(ink.any) << name;
  EXPECT_NEAR(ink.x1, box.x1, 1.01) << name;
  EXPECT_NEAR(ink.x2, box.x2, 1.01) << name;
  EXPECT_NEAR(ink.y1, box.y1, 1.01) << name;
  EXPECT_NEAR(ink.y2, box.y2, 1.01) << name;
}

TEST(RendererTextDrawing, InkLiesInTheMeasuredBoxPerAlignment) {
  const struct {
    eAlign h, v;
    double angle;
  } cases[] = {{ALIGN_LEFT, ALIGN_BOTTOM, 0},  {ALIGN_RIGHT, ALIGN_TOP, 0},  {ALIGN_CENTER, ALIGN_CENTER, 0},
               {ALIGN_LEFT, ALIGN_BOTTOM, 90}, {ALIGN_RIGHT, ALIGN_BOTTOM, 180}};
  for (const auto& k : cases) {
    rTextCanvas c(16, 200, 200);
    c.rs.SetTextAlign(k.h, k.v);
    c.rs.SetTextAngle(k.angle);
    c.rs.DrawText("Hxg", nullptr, 100, 100);
    const std::string name = std::to_string(k.h) + "/" + std::to_string(k.v) + "/" + std::to_string(int(k.angle));
    expect_ink_in(ink_of(*c.bitmap), bounds(c.rs, "Hxg", 100, 100), name);
  }
  // At 90 degrees the text runs downwards from its anchor.
  rTextCanvas c(16, 200, 200);
  c.rs.SetTextAngle(90);
  c.rs.DrawText("HHHH", nullptr, 100, 100);
  const rInk ink = ink_of(*c.bitmap);
  EXPECT_GE(ink.y1, 99);
  EXPECT_GT(ink.y2 - ink.y1, 3 * (ink.x2 - ink.x1));
}

TEST(RendererTextDrawing, FlatTextInATransparentColourPaintsNothing) {
  rTextCanvas c;
  c.rs.StoreTextColor(0x00000000u);
  c.rs.State().lineWidth = 3;  // a pen that FULL text would stroke with
  c.rs.ApplyPenToStrokers();
  c.rs.DrawText("Nothing", nullptr, 10, 50);
  EXPECT_FALSE(ink_of(*c.bitmap).any);
  c.rs.SetTextMode(TEXT_FULL);  // now the pen strokes the glyphs
  c.rs.DrawText("Something", nullptr, 10, 50);
  EXPECT_TRUE(ink_of(*c.bitmap).any);
}

TEST(RendererTextDrawing, TheTextColourPaintsFlatText) {
  rTextCanvas c;
  c.rs.StoreTextColor(0xFF0000FFu);  // red
  c.rs.DrawText("I", nullptr, 10, 50);
  const rInk ink = ink_of(*c.bitmap);
  ASSERT_TRUE(ink.any);
  const zef_test::rRGBA p = zef_test::pixel_at(*c.bitmap, (ink.x1 + ink.x2) / 2, (ink.y1 + ink.y2) / 2);
  EXPECT_EQ(p.r, 255);
  EXPECT_LT(p.g, 40);
}

// The rows a decoration of spaces paints (spaces have no ink of their own).
std::vector<int32_t> painted_rows(cBitmap& bitmap, int32_t x) {
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    if (zef_test::pixel_at(bitmap, x, y).r < 128) rows.push_back(y);
  }
  return rows;
}

TEST(RendererTextDrawing, DecorationOffsets) {
  // Lines one pixel wide at whole-pixel centres are single rows; the anchor is placed so
  // that each offset lands on a pixel centre.
  struct rCase {
    const char* name;
    bool underline;
    eTextDecoration mode;
    double height;  // negative: the font's y axis points up
  };
  const rCase cases[] = {{"single underline", true, DECOR_SINGLE, 40},  {"double underline", true, DECOR_DOUBLE, 40},
                         {"single strike-out", false, DECOR_SINGLE, 40}, {"double strike-out", false, DECOR_DOUBLE, 40},
                         {"single underline, upward font", true, DECOR_SINGLE, -40},
                         {"double strike-out, upward font", false, DECOR_DOUBLE, -40}};
  for (const rCase& k : cases) {
    rTextCanvas c(k.height, 200, 200);
    const double a = c.font.Ascent();
    const double d = c.font.Descent();
    double offsets[2];
    int32_t n = 0;
    if (k.underline) {
      offsets[0] = k.mode == DECOR_SINGLE ? d * 0.3 : d / 2 - d / 2 * 0.3;
      offsets[1] = d / 2 + d / 2 * 0.3;
      c.rs.SetUnderline(k.mode, false);
    } else {
      const double m = -((a + d) / 2 - d);
      offsets[0] = k.mode == DECOR_SINGLE ? -((a + d) * 0.5 - d) : m - m * 0.5;
      offsets[1] = m + m * 0.5;
      c.rs.SetStrikeout(k.mode, false);
    }
    n = k.mode == DECOR_SINGLE ? 1 : 2;
    c.rs.State().lineWidth = 1;
    c.rs.ApplyPenToStrokers();
    const double y = 100.5;
    c.rs.DrawText("        ", nullptr, 20, y);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < n; ++i) {
      const double at = y + (k.height < 0 ? -offsets[i] : offsets[i]);
      expected.push_back(int32_t(std::floor(at)));
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<int32_t> rows = painted_rows(*c.bitmap, 40);
    ASSERT_EQ(rows.size(), expected.size()) << k.name;
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], expected[i], 1) << k.name;
  }
}

TEST(RendererTextDrawing, WordsOnlyDecorationsLeaveTheSpaces) {
  rTextCanvas c(16, 300, 100);
  c.rs.SetUnderline(DECOR_SINGLE, true);
  c.rs.DrawText("     ", nullptr, 10, 50);  // spaces only: no word, no line
  EXPECT_FALSE(ink_of(*c.bitmap).any);
  c.rs.DrawText("ab    cd", nullptr, 10, 50);
  const int32_t row = int32_t(50 + c.font.Descent() * 0.3);
  const double space_from = 10 + c.rs.TextWidth("ab") + 3;
  const double space_to = 10 + c.rs.TextWidth("ab    ") - 3;
  const rInk below = ink_of(*c.bitmap, int32_t(space_from), row - 1, int32_t(space_to), row + 2);
  EXPECT_FALSE(below.any);
  const rInk under_ab = ink_of(*c.bitmap, 12, row - 1, int32_t(space_from) - 4, row + 2);
  EXPECT_TRUE(under_ab.any);
}

TEST(RendererTextDrawing, TheBackgroundBoxLiesBehindTheText) {
  rTextCanvas c;
  c.rs.SetTextBackground(0xFF00FFFFu);
  c.rs.DrawText("ab", nullptr, 20, 50);
  const rInk ink = ink_of(*c.bitmap);
  ASSERT_TRUE(ink.any);
  EXPECT_NEAR(ink.y1, 50 - c.font.Ascent(), 1.01);
  EXPECT_NEAR(ink.y2, 50 + c.font.Descent() + c.font.LineGap(), 1.01);
  const zef_test::rRGBA corner = zef_test::pixel_at(*c.bitmap, ink.x1 + 1, ink.y1 + 1);
  EXPECT_EQ(corner.b, 0);  // yellow
  EXPECT_EQ(corner.r, 255);
  // A transparent background paints nothing.
  rTextCanvas t;
  t.rs.SetTextBackground(0x0000FFFFu);
  t.rs.StoreTextColor(0);
  t.rs.DrawText("ab", nullptr, 20, 50);
  EXPECT_FALSE(ink_of(*t.bitmap).any);
}

TEST(RendererTextDrawing, TextOnAShortPathStopsAtItsEnd) {
  for (const bool fit : {true, false}) {
    rTextCanvas c(16, 300, 100);
    cPath path;
    path.MoveTo(10, 60);
    path.LineTo(60, 60);
    c.rs.SetUnderline(DECOR_SINGLE, false);
    c.rs.DrawTextOnPath(&path, "HHHHHHHHHHHH", nullptr, true, fit, 0, false);
    const rInk ink = ink_of(*c.bitmap);
    ASSERT_TRUE(ink.any);
    // The last glyph drawn starts at most at the end; one glyph wide past it at most.
    const double h = c.rs.TextWidth("H");
    if (fit) {
      EXPECT_LE(ink.x2, 60 + h + 1);
      // The underline stops with the glyphs.
      const int32_t row = int32_t(60 + c.font.Descent() * 0.3);
      EXPECT_FALSE(ink_of(*c.bitmap, int32_t(60 + h + 2), row - 1, 300, row + 2).any);
    } else {
      EXPECT_GT(ink.x2, 60 + 3 * h);
    }
  }
  // Not a path: nothing.
  rTextCanvas c;
  cScriptText not_a_path;
  c.rs.DrawTextOnPath(&not_a_path, "H", nullptr, true, false, 0, false);
  c.rs.DrawTextOnPath(nullptr, "H", nullptr, true, false, 0, false);
  EXPECT_FALSE(ink_of(*c.bitmap).any);
}

// A guide without length or with a point that is not a number (a path of one point, or a
// line to where it starts, as a path page makes at its second command) lays no text:
// nothing is painted or hit, and a guide of length along the other still does.
TEST(RendererTextDrawing, TextOnAGuideWithoutLengthOrFinitePointsDrawsNothing) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct rGuide {
    const char* name;
    std::vector<std::pair<double, double>> points;  // move to the first, lines to the rest
    bool curve = false;                             // the second point is a curve's control point
  };
  const rGuide guides[] = {
      {"a line to its start", {{30, 30}, {30, 30}}},
      {"a lone move", {{50, 50}}},
      {"lines to one point", {{40, 40}, {40, 40}, {40, 40}, {40, 40}}},
      {"a curve to its start", {{30, 30}, {30, 30}, {30, 30}}, true},
      {"a point not a number", {{10, 60}, {nan, nan}, {120, 60}}},
      {"a start not a number", {{nan, 60}, {10, 60}, {120, 60}}},
      {"an end beyond", {{10, 60}, {inf, 60}}},
      {"a start beyond", {{-inf, 60}, {120, 60}}},
      {"a control point not a number", {{10, 60}, {nan, 0}, {120, 60}}, true},
  };
  const auto make = [](const rGuide& guide, cPath& path) {
    path.MoveTo(guide.points[0].first, guide.points[0].second);
    if (guide.curve) {
      path.Curve3To(guide.points[1].first, guide.points[1].second, guide.points[2].first, guide.points[2].second);
      return;
    }
    for (size_t i = 1; i < guide.points.size(); ++i) path.LineTo(guide.points[i].first, guide.points[i].second);
  };
  cPath good;
  good.MoveTo(10, 60);
  good.LineTo(190, 60);
  cPath good_top;
  good_top.MoveTo(10, 30);
  good_top.LineTo(190, 30);
  enum eCall { TEXT_ON, SCRIPT_ON, TEXT_BASE, TEXT_TOP, SCRIPT_BASE, SCRIPT_TOP };
  const char* cnCalls[] = {"8-bit on it", "script on it", "8-bit with it below", "8-bit with it above",
                           "script with it below", "script with it above"};
  for (const rGuide& guide : guides) {
    for (const eCall call : {TEXT_ON, SCRIPT_ON, TEXT_BASE, TEXT_TOP, SCRIPT_BASE, SCRIPT_TOP}) {
      for (const bool base_length : {false, true}) {
        SCOPED_TRACE(testing::Message() << guide.name << ", " << cnCalls[call] << (base_length ? ", fixed" : ""));
        rTextCanvas c(16, 200, 100);
        cScriptText script;
        ASSERT_TRUE(set_points(script, U"Hi 中"));
        ASSERT_TRUE(script.Layout(&c.font));
        cPath bad;
        make(guide, bad);
        cHitTest hit;
        c.rs.SetUnderline(DECOR_SINGLE, false);
        c.rs.SetTextBackground(0xFF00FFFFu);
        const double length = 50;
        switch (call) {
          case TEXT_ON: c.rs.DrawTextOnPath(&bad, "Hi", &hit, true, true, length, base_length); break;
          case SCRIPT_ON: c.rs.DrawScriptTextOnPath(&bad, &script, &hit, true, true, length, base_length); break;
          case TEXT_BASE:
            c.rs.DrawTextBetweenPaths(&bad, &good_top, &hit, true, true, length, base_length, "Hi");
            break;
          case TEXT_TOP: c.rs.DrawTextBetweenPaths(&good, &bad, &hit, true, true, length, base_length, "Hi"); break;
          case SCRIPT_BASE:
            c.rs.DrawScriptTextBetweenPaths(&bad, &good_top, &hit, true, true, length, base_length, &script);
            break;
          case SCRIPT_TOP:
            c.rs.DrawScriptTextBetweenPaths(&good, &bad, &hit, true, true, length, base_length, &script);
            break;
        }
        EXPECT_FALSE(ink_of(*c.bitmap).any);
        EXPECT_TRUE(hit.IsEmpty());
        // The same calls along guides of length draw.
        switch (call) {
          case TEXT_ON: c.rs.DrawTextOnPath(&good, "Hi", nullptr, true, true, length, base_length); break;
          case SCRIPT_ON: c.rs.DrawScriptTextOnPath(&good, &script, nullptr, true, true, length, base_length); break;
          case TEXT_BASE:
          case TEXT_TOP:
            c.rs.DrawTextBetweenPaths(&good, &good_top, nullptr, true, true, length, base_length, "Hi");
            break;
          case SCRIPT_BASE:
          case SCRIPT_TOP:
            c.rs.DrawScriptTextBetweenPaths(&good, &good_top, nullptr, true, true, length, base_length, &script);
            break;
        }
        EXPECT_TRUE(ink_of(*c.bitmap).any);
      }
    }
  }
}

TEST(RendererTextDrawing, ScriptTextInkLiesInItsBox) {
  rTextCanvas c(16, 240, 120);
  cScriptText text;
  ASSERT_TRUE(set_points(text, U"Abc \u0633\u0644\u0627\u0645 \u4e2d\u6587"));
  ASSERT_TRUE(text.Layout(&c.font));
  c.rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  c.rs.DrawScriptText(&text, nullptr, 120, 60);
  rRectD box{};
  c.rs.ScriptTextBounds(&text, false, box, 120, 60);
  const rInk ink = ink_of(*c.bitmap);
  ASSERT_TRUE(ink.any);
  EXPECT_GE(ink.x1, box.x1 - 1);
  EXPECT_LE(ink.x2, box.x2 + 1);
  EXPECT_NEAR(ink.y1, box.y1, 1.01);
  EXPECT_NEAR(ink.y2, box.y2, 1.01);
  // Not laid out: nothing.
  rTextCanvas d;
  cScriptText raw;
  ASSERT_TRUE(raw.SetTextString("Abc"));
  d.rs.DrawScriptText(&raw, nullptr, 20, 50);
  d.rs.DrawScriptText(nullptr, nullptr, 20, 50);
  EXPECT_FALSE(ink_of(*d.bitmap).any);
}

// The faces of rTextCanvas on a font of its own.
std::unique_ptr<cFontWinTT> script_font() {
  auto font = std::make_unique<cFontWinTT>();
  font->Select("DejaVu Sans", 0, 16);
  font->AddScriptFace("Latn", "DejaVu Sans");
  font->AddScriptFace("Arab", "DejaVu Sans");
  font->AddScriptFace("Hani", "Droid Sans Fallback");
  font->AddScriptFace("Xxxx", "DejaVu Sans");
  return font;
}

TEST(RendererTextDrawing, ALayoutDrawsInItsFacesAfterTheFontThatMadeIt) {
  const std::u32string words = U"Abc \u0633\u0644\u0627\u0645 \u4e2d\u6587";
  enum eAfter { CLEARED, GONE };
  for (const bool paragraph : {false, true}) {
    // Drawn by the context's font, which laid it out.
    rTextCanvas reference(16, 240, 60);
    const auto draw = [&](rTextCanvas& c, cScriptParagraph& text) {
      if (paragraph)
        c.rs.DrawParagraph(&text, 0, nullptr, 0, false, ALIGN_LEFT, 0, 10, 10);
      else
        c.rs.DrawScriptText(&text, nullptr, 10, 40);
    };
    const auto lay_out = [&](cScriptParagraph& text, cFont* font) {
      ASSERT_TRUE(set_points(text, words));
      ASSERT_TRUE(paragraph ? text.Layout(font, 0) : text.cScriptText::Layout(font));
    };
    cScriptParagraph own;
    lay_out(own, &reference.font);
    draw(reference, own);
    ASSERT_TRUE(ink_of(*reference.bitmap).any);
    // Laid out by another font, which then clears its faces or goes, and drawn by the
    // context's, as a scene draws what the window laid out.
    for (const eAfter after : {CLEARED, GONE}) {
      SCOPED_TRACE(testing::Message() << (paragraph ? "paragraph " : "line ") << (after == GONE ? "gone" : "cleared"));
      std::unique_ptr<cFontWinTT> font = script_font();
      cScriptParagraph text;
      lay_out(text, font.get());
      if (after == CLEARED)
        font->ClearFaces();
      else
        font.reset();
      rTextCanvas c(16, 240, 60);
      draw(c, text);
      EXPECT_EQ(pixels_of(*c.bitmap), pixels_of(*reference.bitmap));
    }
  }
}

// A white canvas drawing with a font of its own, the anchor on the baseline.
struct rFontCanvas : zef_test::rCanvas {
  rFontCanvas() : rCanvas(240, 60) { rs.SetTextAlign(ALIGN_LEFT, ALIGN_BOTTOM); }
  // The font with one face for every script.
  rFontCanvas(const char* face, double height) : rFontCanvas() {
    font.Select(face, 0, height);
    font.AddScriptFace("Xxxx", face);
    rs.SetFont(&font);
  }
  void Draw(const std::u32string& text, double x, double y) {
    cScriptText laid;
    ASSERT_TRUE(set_points(laid, text));
    ASSERT_TRUE(laid.Layout(&font));
    rs.DrawScriptText(&laid, nullptr, x, y);
  }
  cFontWinTT font;
};

TEST(RendererTextDrawing, CharactersTheFaceLacksDrawInAnInstalledFaceThatHasThem) {
  // The default tool face with the locale en-US, as the composer prepares a text's font: it
  // serves every script, and has no Han and no check mark.
  rFontCanvas tool;
  tool.font.Select("Arial", 0, 20);
  const rLocaleEntry* locale = nullptr;
  int64_t encoding = 0;
  script_locale_prepare(tool.font, locale, encoding, "en", "US", "");
  ASSERT_NE(locale, nullptr);
  tool.rs.SetFont(&tool.font);
  cScriptText text;
  ASSERT_TRUE(set_points(text, U"\u6F22\u5B57 \u2713"));
  ASSERT_TRUE(text.Layout(&tool.font));
  // The characters it lacks go to the installed faces that have them; the space stays.
  std::vector<std::string> faces;
  for (const rScriptGlyph& glyph : text.Glyphs()) {
    faces.push_back(glyph.face ? glyph.face->faceName : "(none)");
    EXPECT_NE(glyph.glyph, 0u) << "a missing-glyph box for U+" << std::hex << glyph.character;
  }
  EXPECT_EQ(faces, (std::vector<std::string>{"Droid Sans Fallback", "Droid Sans Fallback", "Arial", "DejaVu Sans"}));
  ASSERT_EQ(text.Glyphs().size(), 4u);

  // Drawn, its ink is those faces' glyphs where the layout put them.
  tool.rs.DrawScriptText(&text, nullptr, 10, 40);
  rFontCanvas han("Droid Sans Fallback", 20), check("DejaVu Sans", 20);
  han.Draw(U"\u6F22\u5B57", 10, 40);
  check.Draw(U"\u2713", 10 + text.Glyphs()[3].x, 40);
  const std::vector<uint8_t> drawn = pixels_of(*tool.bitmap);
  const std::vector<uint8_t> a = pixels_of(*han.bitmap), b = pixels_of(*check.bitmap);
  ASSERT_EQ(drawn.size(), a.size());
  int32_t differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    // White where neither drew; the darker of the two where one did (they never overlap).
    if (std::abs(int(drawn[i]) - std::min(int(a[i]), int(b[i]))) > 2) ++differing;
  }
  EXPECT_EQ(differing, 0);

  // Measured and hit in the same faces.
  rRectD box{};
  tool.rs.ScriptTextBounds(&text, false, box, 10, 40);
  expect_ink_in(ink_of(*tool.bitmap), box, "the text's box");
  cHitTest hit;
  tool.rs.DrawScriptText(&text, &hit, 10, 40);
  int32_t hits = 0, inked = 0;
  for (int32_t y = 0; y < check.bitmap->Height(); ++y) {
    for (int32_t x = 0; x < check.bitmap->Width(); ++x) {
      if (zef_test::pixel_at(*check.bitmap, x, y).r > 32) continue;
      ++inked;
      if (hit.HitAt(x, y) != 0) ++hits;
    }
  }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(hits, inked) << "the check mark's solid ink is hit";
}

// The right end of the ink in a band of rows.
int32_t ink_right(cBitmap& bitmap, int32_t y1, int32_t y2) {
  const rInk ink = ink_of(bitmap, 0, y1, bitmap.Width(), y2);
  return ink.any ? ink.x2 : 0;
}

TEST(RendererTextDrawing, JustifiedParagraphs) {
  const std::string text = "one two three four five six seven eight nine ten eleven twelve";
  const double width = 150;
  std::vector<uint8_t> first_drawing;
  for (const eAlign align : {ALIGN_JUSTIFY, ALIGN_WIDTH}) {
    rTextCanvas c(16, 200, 220);
    cScriptParagraph p;
    ASSERT_TRUE(p.SetTextString(text));
    ASSERT_TRUE(p.Layout(&c.font, width));
    ASSERT_GE(p.LineCount(), 3);
    ASSERT_GE(p.Line(p.LineCount())->WordCount(), 2) << "the last line must have two words";
    c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    c.rs.DrawParagraph(&p, 0, nullptr, 0, false, align, 0, 10, 10);
    const std::vector<uint8_t> once = pixels_of(*c.bitmap);
    // Drawn again on a clean bitmap: every glyph at the same place.
    rTextCanvas again(16, 200, 220);
    again.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    again.rs.DrawParagraph(&p, 0, nullptr, 0, false, align, 0, 10, 10);
    EXPECT_EQ(pixels_of(*again.bitmap), once) << int(align);

    const cFontInstance& face = *p.Line(1)->runs.front().face->instance;
    const int32_t line_height = face.Ascent() + face.Descent() + face.Leading();
    // Every spread line ends at the layout width (its last glyph's right ink edge near it).
    const int32_t right_first = ink_right(*c.bitmap, 10, 10 + line_height);
    EXPECT_NEAR(right_first, 10 + width, 3) << int(align);
    const int32_t last_top = 10 + (p.LineCount() - 1) * line_height;
    const int32_t right_last = ink_right(*c.bitmap, last_top, last_top + line_height);
    if (align == ALIGN_JUSTIFY) {
      EXPECT_LT(right_last, 10 + width - 10) << "the last line stays ragged";
    } else {
      EXPECT_NEAR(right_last, 10 + width, 3) << "ALIGN_WIDTH spreads the last line too";
    }
  }
}

// Paragraph lines in the height mode (the lines of rich text) stand on their faces' line
// metrics: each line drawn alone where the paragraph puts it shares no ink with the next,
// and the lines of one face are evenly spaced.
TEST(RendererTextDrawing, ParagraphLinesShareNoInk) {
  const struct {
    const char* name;
    std::u32string text;
  } rows[] = {
      {"Latin", U"gjpqy gjpqy\nHHHH \u00C9\u00C5\u00D1 HHHH\ngjpqy"},
      {"Arabic", U"\u0642\u062C\u064A\u0645 \u064A\u0648\u0645\n\u0627\u0644\u0643\u064E\u062A\u0627\u0628\u064F\n\u0642\u062C"},
      {"Thai", U"\u0E0E\u0E38 \u0E0F\u0E39\n\u0E1B\u0E34\u0E48\u0E19 \u0E2B\u0E37\u0E49\n\u0E24\u0E38"},
      {"CJK and Latin", U"\u6F22\u5B57 gjpq\n\u66F8\u9F8D \u00C9H\n\u3002gy"},
  };
  for (const auto& row : rows) {
    rTextCanvas measure(16, 300, 200);
    measure.font.AddScriptFace("Thai", "Garuda");
    cScriptParagraph p;
    ASSERT_TRUE(set_points(p, row.text)) << row.name;
    ASSERT_TRUE(p.Layout(&measure.font, 0)) << row.name;
    ASSERT_EQ(p.LineCount(), 3) << row.name;
    std::vector<std::vector<uint8_t>> lines;
    double top = 10;
    for (int32_t i = 1; i <= 3; ++i) {
      rTextCanvas c(16, 300, 200);
      c.rs.SetFont(&measure.font);
      c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      c.rs.DrawParagraph(&p, i, nullptr, 0, true, ALIGN_LEFT, 1, 10, top);
      lines.push_back(pixels_of(*c.bitmap));
      const rParagraphLine& line = *p.Line(i);
      top += line.top + line.bottom + line.leading;
    }
    for (int32_t i = 0; i < 2; ++i) {
      int32_t shared = 0, inked = 0;
      for (size_t k = 0; k < lines[size_t(i)].size(); k += 3) {
        const bool a = lines[size_t(i)][k] < 255 || lines[size_t(i)][k + 1] < 255;
        const bool b = lines[size_t(i) + 1][k] < 255 || lines[size_t(i) + 1][k + 1] < 255;
        shared += a && b;
        inked += a;
      }
      EXPECT_GT(inked, 50) << row.name << " line " << i + 1;
      EXPECT_EQ(shared, 0) << row.name << " lines " << i + 1 << " and " << i + 2;
    }
    // Lines in the faces of the first line again (the third) are as high as it.
    if (std::string(row.name) != "Thai") {
      EXPECT_EQ(p.Line(1)->top + p.Line(1)->bottom + p.Line(1)->leading,
                p.Line(3)->top + p.Line(3)->bottom + p.Line(3)->leading)
          << row.name;
    }
  }
}

TEST(RendererTextDrawing, ParagraphAlignments) {
  rTextCanvas c(16, 200, 200);
  cScriptParagraph p;
  ASSERT_TRUE(p.SetTextString("alpha beta\ngamma"));
  ASSERT_TRUE(p.Layout(&c.font, 150));
  // Vertical ALIGN_BOTTOM (the default): the last line ends at y.
  c.rs.DrawParagraph(&p, 0, nullptr, 0, true, ALIGN_LEFT, 0, 10, 150);
  rInk ink = ink_of(*c.bitmap);
  ASSERT_TRUE(ink.any);
  EXPECT_NEAR(ink.y2, 150, 1.01);
  // Right-aligned lines end at the layout width.
  rTextCanvas r(16, 200, 200);
  r.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  r.rs.DrawParagraph(&p, 0, nullptr, 0, false, ALIGN_RIGHT, 0, 10, 10);
  ink = ink_of(*r.bitmap);
  EXPECT_NEAR(ink.x2, 160, 2);
  // The first run's face puts the baseline its ascent below the top; in one face, that is
  // where the line's own extent (the height mode) puts it too.
  EXPECT_EQ(p.Line(1)->top, p.Line(1)->runs.front().face->instance->Ascent());
  rTextCanvas h(16, 200, 200);
  h.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  h.rs.DrawParagraph(&p, 0, nullptr, 0, true, ALIGN_RIGHT, 0, 10, 10);
  EXPECT_EQ(ink_of(*h.bitmap).y1, ink.y1);
}


TEST(RendererTextDrawing, GlyphsAreShapesOfTheContext) {
  // The hit test records the glyphs where they are drawn.
  {
    rTextCanvas c;
    cHitTest hit;
    c.rs.DrawText("I", &hit, 20, 50);
    const rInk ink = ink_of(*c.bitmap);
    ASSERT_TRUE(ink.any);
    EXPECT_NE(hit.HitAt((ink.x1 + ink.x2) / 2, (ink.y1 + ink.y2) / 2), 0);
    EXPECT_EQ(hit.HitAt(ink.x2 + 10, ink.y1), 0);
  }
  // With a shadow set, the glyphs' pass records the hit and the shadows' pass does not.
  {
    rTextCanvas c(40, 200, 120);
    cHitTest hit;
    c.rs.SetDropShadow(6);
    c.rs.DrawText("I", &hit, 20, 80);
    const rRectD box = bounds(c.rs, "I", 20, 80);
    const double mid_x = (box.x1 + box.x2) / 2;
    const double mid_y = (box.y1 + box.y2) / 2;
    EXPECT_NE(hit.HitAtF(mid_x, mid_y), 0);
    // Six pixels off the glyph's box on either side: shadow at most, never a hit.
    for (const double d : {-1.0, 1.0}) {
      EXPECT_EQ(hit.HitAtF(d < 0 ? box.x1 - 5 : box.x2 + 5, mid_y + d * 6), 0) << d;
    }
  }
  // FULL text is filled with the fill and stroked with the pen.
  {
    rTextCanvas c(60, 200, 120);
    c.rs.SetTextMode(TEXT_FULL);
    c.rs.StoreFillColor(0xFF0000FFu);  // red
    c.rs.StoreLineColor(0xFFFF0000u);  // blue
    c.rs.SetLineWidth(2);
    c.rs.DrawText("I", nullptr, 20, 80);
    const rInk ink = ink_of(*c.bitmap);
    ASSERT_TRUE(ink.any);
    const int32_t mid_y = (ink.y1 + ink.y2) / 2;
    const zef_test::rRGBA centre = zef_test::pixel_at(*c.bitmap, (ink.x1 + ink.x2) / 2, mid_y);
    EXPECT_EQ(centre.r, 255);
    EXPECT_LT(centre.b, 40);
    const zef_test::rRGBA edge = zef_test::pixel_at(*c.bitmap, ink.x1 + 1, mid_y);
    EXPECT_GT(edge.b, 200);
    EXPECT_LT(edge.r, 128);
  }
  // Recording only: every glyph becomes an item, nothing is painted, no background box.
  {
    rTextCanvas c;
    cPathGroup group;
    ASSERT_TRUE(c.rs.BeginRecording(&group, true, false));
    c.rs.SetTextBackground(0xFF00FFFFu);
    c.rs.DrawText("ab c", nullptr, 20, 50);
    c.rs.EndRecording();
    EXPECT_EQ(group.Count(), 4);  // the space's outline too: it is empty
    EXPECT_FALSE(ink_of(*c.bitmap).any);
  }
}

TEST(RendererTextDrawing, NoShadowCoversANeighbouringGlyph) {
  // Shadows are painted before all glyphs: where the first glyph's shadow falls on the
  // second glyph, the second glyph's colour shows. (The shadow's own pixels come with the
  // shadow painter.)
  rTextCanvas c(40, 200, 120);
  c.rs.StoreTextColor(0xFF0000FFu);  // red glyphs
  c.rs.SetDropShadow(8);
  c.rs.DrawText("II", nullptr, 20, 80);
  const rInk ink = ink_of(*c.bitmap);
  ASSERT_TRUE(ink.any);
  rTextCanvas plain(40, 200, 120);
  plain.rs.StoreTextColor(0xFF0000FFu);
  plain.rs.DrawText("II", nullptr, 20, 80);
  // Every pixel of the glyphs drawn without a shadow is glyph-coloured with one too.
  int32_t glyph_pixels = 0;
  for (int32_t y = 0; y < 120; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const zef_test::rRGBA p = zef_test::pixel_at(*plain.bitmap, x, y);
      if (!(p.r == 255 && p.g == 0 && p.b == 0)) continue;
      ++glyph_pixels;
      const zef_test::rRGBA q = zef_test::pixel_at(*c.bitmap, x, y);
      EXPECT_TRUE(q.r == 255 && q.g == 0 && q.b == 0) << x << "," << y;
    }
  }
  EXPECT_GT(glyph_pixels, 100);
}

// Glyph shadows drawn one after another on one context (the glyphs' reads through the
// shadow's chain and their masks kept) against a fresh context, byte for byte. What a read
// follows from changes from one scene to the next: the place by whole pixels and by
// fractions, the font's face and size, the text's turn, the view's scale and turn through
// the list and through the world matrix, the shadow's move, kind and blur, pixel snapping;
// glyphs that share an outline stand side by side, and script text draws by glyph index.
TEST(RendererTextDrawing, GlyphShadowsDrawnWarmAsDrawnFresh) {
  enum eMove { DROP, CAST, ZOOM };
  struct rScene {
    const char* name;
    double x = 10.25, y = 30.5;
    const char* face = "DejaVu Sans";
    double size = 16;
    double textTurn = 0;
    double listScale = 1, listTurn = 0;
    double worldScale = 1, worldX = 0;
    eMove move = DROP;
    double distance = 4, blur = 3;
    uint8_t direction = SHADOW_SE;
    uint8_t effect = SHADOW_BLUR;
    bool snap = false;
  };
  const rScene scenes[] = {
      {.name = "first"},
      {.name = "the same again"},
      {.name = "moved by whole pixels", .x = 12.25, .y = 31.5},
      {.name = "moved by a fraction", .x = 12.5, .y = 31.75},
      {.name = "moved by the least fraction", .x = 12.5000000001, .y = 31.75},
      {.name = "a size up", .size = 17},
      {.name = "another face", .face = "DejaVu Serif"},
      {.name = "turned text", .textTurn = 20},
      {.name = "scaled by the list", .listScale = 1.5},
      {.name = "turned by the list", .listTurn = 30},
      {.name = "turned by the list a degree more", .listTurn = 31},
      {.name = "scaled by the world", .worldScale = 0.67, .worldX = 3.3},
      {.name = "moved by the world", .worldX = 0.5},
      {.name = "moved by the world by another fraction", .worldX = 0.75},
      {.name = "farther", .distance = 6},
      {.name = "another direction", .direction = SHADOW_NW},
      {.name = "solid", .effect = SHADOW_SOLID},
      {.name = "less blurred", .blur = 1},
      {.name = "cast", .move = CAST},
      {.name = "zoomed", .move = ZOOM},
      {.name = "snapped", .snap = true},
      {.name = "back to the first"},
  };
  auto draw = [](rTextCanvas& c, const rScene& k) {
    c.rs.Clear(0xFFFFFFFFu);
    c.rs.SetWorldMatrix(affine_identity(), false);
    c.rs.ResetTransformations(false);
    if (k.worldScale != 1 || k.worldX != 0) {
      rAffineMatrix m = affine_identity();
      matrix_translate(m, k.worldX, 0);
      m.sx = m.sy = k.worldScale;
      c.rs.SetWorldMatrix(m, false);
    }
    c.rs.Scale(k.listScale, k.listScale);
    if (k.listTurn != 0) c.rs.Rotate(k.listTurn);
    if (k.snap) {
      c.rs.SetPixelSnap(0.5, 0.5);
    } else {
      c.rs.PixelSnapOff();
    }
    c.font.Select(k.face, 0, k.size);
    c.rs.SetFont(&c.font);
    c.rs.SetTextAngle(k.textTurn);
    c.rs.StoreTextColor(0xFF0000FFu);
    c.rs.SetShadowBlur(k.blur);
    c.rs.SetShadowEffect(k.effect);
    c.rs.SetShadowDirection(k.direction);
    switch (k.move) {
      case DROP: c.rs.SetDropShadow(k.distance); break;
      case CAST: c.rs.SetCastShadow(0, 0, 0, 0, k.distance); break;
      case ZOOM: c.rs.SetZoomShadow(k.distance); break;
    }
    c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    c.rs.DrawText("Shadows: aaaa gggg 0110 ll", nullptr, k.x, k.y);
    cScriptParagraph p;
    ASSERT_TRUE(set_points(p, U"Kept reads \u0633\u0644\u0627\u0645 \u4e2d\u6587 aa"));
    ASSERT_TRUE(p.Layout(&c.font, 180));
    c.rs.DrawParagraph(&p, 0, nullptr, 0, false, ALIGN_LEFT, 0, k.x, k.y + 40);
  };
  rTextCanvas warm(16, 220, 120);
  for (const rScene& k : scenes) {
    draw(warm, k);
    rTextCanvas fresh(16, 220, 120);
    draw(fresh, k);
    const std::vector<uint8_t> drawn = pixels_of(*warm.bitmap);
    EXPECT_TRUE(drawn == pixels_of(*fresh.bitmap)) << k.name;
    EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](uint8_t v) { return v < 128; }), 200) << k.name;
  }
}

// A glyph shadow drawn again is found by what its outline is made from, without the outline:
// under each state below, a text and a script paragraph with shadows are drawn on one
// context, another text after them, then the first ones again; then the context's path is
// filled as it stands. All of it against the first drawing and the fill on a fresh context,
// byte for byte, and the shapes recorded while drawing counted: the states that the outline
// decides (recording, culling, a dash, cast and zoom shadows, shadows drawn as outlines) are
// drawn from the outline, the others from what is kept, and either way the path left behind
// is the last glyph's.
TEST(RendererTextDrawing, GlyphShadowsWithoutTheirOutlinesAsWithThem) {
  const struct {
    const char* name;
    void (*set)(cRendererSurface& rs);
  } states[] = {
      {"as set", [](cRendererSurface&) {}},
      {"shadow as outlines", [](cRendererSurface& rs) { rs.State().shadowPaintMode = PAINT_OUTLINE; }},
      {"shadow as centre lines", [](cRendererSurface& rs) { rs.State().shadowPaintMode = PAINT_CENTERLINE; }},
      {"shadow plain", [](cRendererSurface& rs) { rs.State().shadowPaintMode = PAINT_PLAIN; }},
      {"fill as outlines in a tint",
       [](cRendererSurface& rs) {
         rs.State().fillPaintMode = PAINT_OUTLINE;
         rs.State().tintColor = rs.State().textColor;
       }},
      {"fill plain", [](cRendererSurface& rs) { rs.State().fillPaintMode = PAINT_PLAIN; }},
      {"no fill", [](cRendererSurface& rs) { rs.NoFill(); }},
      {"text colour half clear", [](cRendererSurface& rs) { rs.State().textColor.a = 128; }},
      {"no shadow from the fill", [](cRendererSurface& rs) { rs.SetShadowFromFill(0); }},
      {"a dashed pen", [](cRendererSurface& rs) { rs.State().lineStyle = LINE_DASHED; }},
      {"invisible shapes skipped", [](cRendererSurface& rs) { rs.SetSkipInvisible(true); }},
      {"cast", [](cRendererSurface& rs) { rs.SetCastShadow(0, 0, 0, 0, 5); }},
      {"zoomed", [](cRendererSurface& rs) { rs.SetZoomShadow(5); }},
      {"outlined text", [](cRendererSurface& rs) { rs.SetTextMode(TEXT_FULL); }},
  };
  // recorded: the shapes recorded into a group while drawing, counted into items.
  auto draw = [](rTextCanvas& c, const std::u32string& text, bool recorded, int32_t& items) {
    c.rs.Clear(0xFFFFFFFFu);
    cPathGroup group;
    if (recorded) ASSERT_TRUE(c.rs.BeginRecording(&group, false, false));
    c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    c.rs.DrawText(std::string(text.begin(), text.end()), nullptr, 10.25, 20.5);
    cScriptParagraph p;
    ASSERT_TRUE(set_points(p, text + U" \u0633\u0644\u0627\u0645 \u4e2d\u6587"));
    ASSERT_TRUE(p.Layout(&c.font, 180));
    c.rs.DrawParagraph(&p, 0, nullptr, 0, false, ALIGN_LEFT, 0, 10.25, 60.75);
    if (recorded) c.rs.EndRecording();
    items = group.Count();
  };
  auto fill_path = [](rTextCanvas& c) {
    const rPaintColor colour = c.rs.State().textColor;
    c.rs.RenderShape(SHAPE_FILL, nullptr, true, false, &colour);
  };
  for (const bool recorded : {false, true}) {
    for (const auto& state : states) {
      rTextCanvas canvases[2] = {rTextCanvas(16, 220, 100), rTextCanvas(16, 220, 100)};
      for (rTextCanvas& c : canvases) {
        c.rs.StoreTextColor(0xFF0000FFu);
        c.rs.SetShadowBlur(2);
        c.rs.SetDropShadow(4);
        state.set(c.rs);
      }
      int32_t items[2] = {};
      rTextCanvas& warm = canvases[0];
      draw(warm, U"Kept aagg 01", recorded, items[0]);
      draw(warm, U"Other", recorded, items[0]);
      draw(warm, U"Kept aagg 01", recorded, items[0]);
      fill_path(warm);
      rTextCanvas& fresh = canvases[1];
      draw(fresh, U"Kept aagg 01", recorded, items[1]);
      fill_path(fresh);
      EXPECT_EQ(items[0], items[1]) << state.name;
      if (recorded) EXPECT_GT(items[0], 20) << state.name;
      const std::vector<uint8_t> drawn = pixels_of(*warm.bitmap);
      EXPECT_TRUE(drawn == pixels_of(*fresh.bitmap)) << state.name << (recorded ? ", recorded" : "");
      EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](uint8_t v) { return v < 128; }), 200) << state.name;
    }
  }
}

// Text that reaches beyond the surface (a page or a scrolled text drawn whole): what lies on
// it is drawn and hit as on a surface large enough for all of it, in FLAT and FULL mode,
// with underline and strike-out, with and without a hit test.
TEST(RendererTextDrawing, TextBeyondTheSurfaceDrawsAsOnALargerOne) {
  const std::u32string text = U"Long line of text that runs far beyond the right edge of the surface gjpq";
  // The small surface shows the part of the large one from (left, top), 100 x 30 pixels;
  // its device clip is cut in by 5 pixels on every side, so that glyphs stand across every
  // edge at one place or another. The large one is drawn whole.
  const struct {
    int32_t left, top;
  } views[] = {{60, 20}, {63, 17}, {67, 24}, {71, 11}};
  for (const bool full : {false, true}) {
    for (const bool with_hit : {false, true}) {
      for (const auto& view : views) {
        std::vector<uint8_t> parts[2];
        cHitTest hits[2];
        for (int32_t way = 0; way < 2; ++way) {
          const bool large = way == 1;
          rTextCanvas c(16, large ? 700 : 100, large ? 120 : 30);
          if (!large) {
            // The device clip is set while detached.
            c.rs.Detach();
            c.rs.SetDeviceClip(5, 5, 95, 25);
            ASSERT_TRUE(c.surface.Bind(c.bitmap.get(), true));
            ASSERT_TRUE(c.rs.Attach(&c.surface));
            c.rs.SetFont(&c.font);
          }
          cScriptParagraph p;
          ASSERT_TRUE(set_points(p, text + U"\n" + text));
          ASSERT_TRUE(p.Layout(&c.font, 0));
          c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
          if (full) {
            c.rs.SetTextMode(TEXT_FULL);
            c.rs.State().lineWidth = 8;
            c.rs.ApplyPenToStrokers();
          }
          c.rs.SetUnderline(DECOR_SINGLE, false);
          c.rs.SetStrikeout(DECOR_SINGLE, true);
          const double dx = large ? 0 : -view.left, dy = large ? 0 : -view.top;
          c.rs.DrawParagraph(&p, 0, with_hit ? &hits[way] : nullptr, 0, true, ALIGN_LEFT, 0, 10 + dx, 10 + dy);
          cScriptText line;
          ASSERT_TRUE(set_points(line, text));
          ASSERT_TRUE(line.Layout(&c.font));
          c.rs.DrawScriptText(&line, with_hit ? &hits[way] : nullptr, -300 + dx, 55 + dy);
          c.rs.Detach();
          std::vector<uint8_t>& out = parts[way];
          for (int32_t y = 5; y < 25; ++y) {
            for (int32_t x = 5; x < 95; ++x) {
              const zef_test::rRGBA px =
                  zef_test::pixel_at(*c.bitmap, x + (large ? view.left : 0), y + (large ? view.top : 0));
              out.insert(out.end(), {px.r, px.g, px.b});
            }
          }
        }
        const std::string name = std::string(full ? "FULL" : "FLAT") + (with_hit ? " with a hit test at " : " at ") +
                                 std::to_string(view.left) + "," + std::to_string(view.top);
        // Outlines cut at the clip's edge may round a level apart there.
        ASSERT_EQ(parts[0].size(), parts[1].size());
        int32_t apart = 0, inked = 0;
        for (size_t i = 0; i < parts[0].size(); ++i) {
          apart += std::abs(int(parts[0][i]) - int(parts[1][i])) > 2;
          inked += parts[0][i] != 255;
        }
        EXPECT_EQ(apart, 0) << name;
        EXPECT_GT(inked, 100) << name;
        if (with_hit) {
          int32_t hits_apart = 0;
          for (int32_t y = 5; y < 25; ++y)
            for (int32_t x = 5; x < 95; ++x)
              hits_apart += (hits[0].HitAt(x, y) > 0) != (hits[1].HitAt(x + view.left, y + view.top) > 0);
          EXPECT_EQ(hits_apart, 0) << name;
        }
      }
    }
  }
}

TEST(RendererTextDrawing, KeptCoverageDrawsAsTheOutlines) {
  // Plain FLAT text is blended from coverage kept per glyph; a hit test makes every glyph
  // go through the shape pipeline instead. Both must look alike (the kept coverage is
  // placed to a quarter pixel), under a translation, clipped, at an alpha, and through
  // the master alpha and gamma.
  struct rCase {
    const char* name;
    double tx, ty;
    bool clip;
    uint32_t colour;
    int32_t master;  // master alpha
    double gamma;
  };
  const rCase cases[] = {{"plain", 0, 0, false, 0xFF000000u, 255, 1.0},
                         {"moved by a fraction", 3.3, 7.6, false, 0xFF000000u, 255, 1.0},
                         {"clipped", 0, 0, true, 0xFF0000FFu, 255, 1.0},
                         {"translucent", 0.5, 0.25, false, 0x80FF0000u, 255, 1.0},
                         {"master alpha and gamma", 0, 0, false, 0xFF000000u, 120, 1.8}};
  for (const rCase& k : cases) {
    std::vector<uint8_t> drawn[2];
    for (int32_t way = 0; way < 2; ++way) {
      rTextCanvas c(16, 220, 140);
      cScriptParagraph p;
      ASSERT_TRUE(set_points(p, U"Kept coverage \u0633\u0644\u0627\u0645 \u4e2d\u6587 and outlines alike"));
      ASSERT_TRUE(p.Layout(&c.font, 150));
      c.rs.Translate(k.tx, k.ty);
      if (k.clip) c.rs.ClipToRect(30, 20, 120, 50);
      c.rs.SetAlpha(k.master);
      c.rs.SetGamma(k.gamma);
      c.rs.StoreTextColor(k.colour);
      c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      cHitTest hit;
      c.rs.DrawParagraph(&p, 0, way == 0 ? nullptr : &hit, 0, false, ALIGN_LEFT, 0, 10.4, 10.7);
      c.rs.Detach();
      drawn[way] = pixels_of(*c.bitmap);
      if (k.clip) {
        const rInk outside_left = ink_of(*c.bitmap, 0, 0, 29, 140);
        const rInk below = ink_of(*c.bitmap, 0, 51, 220, 140);
        EXPECT_FALSE(outside_left.any || below.any) << k.name << " way " << way;
      }
    }
    int32_t far = 0;
    int32_t inked = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i) {
      if (drawn[0][i] != 255 || drawn[1][i] != 255) ++inked;
      if (std::abs(int(drawn[0][i]) - int(drawn[1][i])) > 96) ++far;
    }
    EXPECT_GT(inked, 200) << k.name;
    EXPECT_LT(far, inked / 20) << k.name;
  }
}

// Switches kept glyph coverage for the thread while in scope, and back on after it.
struct rGlyphMasksOff {
  rGlyphMasksOff() { text_keep_glyph_masks(false); }
  ~rGlyphMasksOff() { text_keep_glyph_masks(true); }
};

TEST(RendererTextDrawing, KeptCoverageUnderAZoomOrTurnDrawsAsTheOutlines) {
  // Zoomed or turned text is blended from coverage kept per mapping, per 1/256 pixel of the
  // glyph's place across and its exact place down; its outline drawn there rounds each
  // vertex to the same subpixel across or the next one. So no pixel may be more than a
  // level apart. The cases run one after another on one thread: a mask kept under one
  // mapping must not serve another (the first two put the glyphs drawn at the origin on the
  // same device place, at two scales).
  enum eWay { WORLD, LIST };
  struct rCase {
    const char* name;
    double scale;
    eWay way;
    double turn;       // degrees, of the view
    double textTurn;   // degrees, of the text's own matrix
    double tx, ty;     // the view's move (its phase)
    const char* face;
    double size;
    bool clip;
  };
  const rCase cases[] = {
      {"a quarter", 0.25, WORLD, 0, 0, 30.37, 60.81, "DejaVu Sans", 16, false},
      {"a half", 0.5, WORLD, 0, 0, 30.37, 60.81, "DejaVu Sans", 16, false},
      {"two thirds, fitted", 0.67, WORLD, 0, 0, 12.129, 7.503, "DejaVu Sans", 16, false},
      {"two thirds, serif", 0.67, WORLD, 0, 0, 12.129, 7.503, "DejaVu Serif", 21, false},
      {"two thirds, clipped", 0.67, LIST, 0, 0, 1.7, 2.2, "DejaVu Sans", 16, true},
      {"one and a half", 1.5, LIST, 0, 0, 0.1, 0.9, "Liberation Serif", 13, false},
      {"three times", 3, WORLD, 0, 0, -40.6, -20.3, "DejaVu Sans", 11, false},
      {"three times, clipped", 3, WORLD, 0, 0, -40.6, -20.3, "DejaVu Sans", 11, true},
      {"a turned view", 1, LIST, 30, 0, 40.3, -10.45, "DejaVu Sans", 16, false},
      {"turned text in a zoom", 1.5, WORLD, 0, 20, 0.33, 0.66, "DejaVu Sans", 12, false},
  };
  for (const rCase& k : cases) {
    std::vector<uint8_t> drawn[2];
    for (int32_t way = 0; way < 2; ++way) {
      std::optional<rGlyphMasksOff> off;
      if (way == 0) off.emplace();
      rTextCanvas c(k.size, 260, 160);
      c.font.Select(k.face, 0, k.size);
      c.rs.SetFont(&c.font);
      if (k.way == WORLD) {
        rAffineMatrix m = affine_identity();
        matrix_translate(m, k.tx, k.ty);
        m.sx = m.sy = k.scale;
        c.rs.SetWorldMatrix(m, true);
      } else {
        c.rs.Translate(k.tx, k.ty);
        c.rs.Scale(k.scale, k.scale);
        if (k.turn != 0) c.rs.Rotate(k.turn);
      }
      if (k.clip) c.rs.ClipToRect(30, 25, 110, 60);
      c.rs.SetTextAngle(k.textTurn);
      c.rs.StoreTextColor(0xFF000000u);
      c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      cScriptParagraph p;
      ASSERT_TRUE(set_points(p, U"Kept coverage \u0633\u0644\u0627\u0645 \u4e2d\u6587 wavy edges, again and again"));
      ASSERT_TRUE(p.Layout(&c.font, 150));
      c.rs.DrawParagraph(&p, 0, nullptr, 0, false, ALIGN_LEFT, 0, 10.4, 10.7);
      c.rs.DrawText("Eight-bit text: aaaa gggg 0123", nullptr, 5.21, 80.77);
      c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_BOTTOM);
      c.rs.DrawText("Origin", nullptr, 0, 0);
      c.rs.Detach();
      drawn[way] = pixels_of(*c.bitmap);
    }
    int32_t inked = 0, apart = 0, largest = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i) {
      const int32_t d = std::abs(int(drawn[0][i]) - int(drawn[1][i]));
      inked += drawn[0][i] != 255;
      apart += d != 0;
      largest = std::max(largest, d);
    }
    EXPECT_GT(inked, 100) << k.name;
    EXPECT_LE(largest, 1) << k.name;
    // Edges one subpixel apart change a few of the pixels they cross, not most.
    EXPECT_LT(apart, inked / 4) << k.name;
  }
}
}  // namespace

namespace {

// Glyph coverage goes through the rasteriser's gamma by a table the context keeps until the
// gamma or the master alpha changes: a context that drew with other settings before must
// draw exactly as a fresh one, whichever setting changed.
TEST(RendererTextDrawing, KeptGammaTableFollowsTheSettings) {
  struct rSetting {
    int32_t master;
    double gamma;
  };
  const rSetting settings[] = {{255, 1.0}, {120, 1.8}, {120, 0.6}, {60, 0.6}, {255, 1.0}, {255, 2.2}};
  rTextCanvas warm(16, 220, 40);
  for (const rSetting& s : settings) {
    SCOPED_TRACE(std::to_string(s.master) + " / " + std::to_string(s.gamma));
    rTextCanvas fresh(16, 220, 40);
    for (rTextCanvas* c : {&warm, &fresh}) {
      c->rs.FillSurface(0xFFFFFFFFu);
      c->rs.SetAlpha(s.master);
      c->rs.SetGamma(s.gamma);
      c->rs.StoreTextColor(0xFF000000u);
      c->rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      c->rs.DrawText("Kept gamma, wavy edges", nullptr, 4.3, 8.6);
    }
    EXPECT_GT(fresh.ChangedPixels(), 100);
    EXPECT_EQ(warm.Pixels(), fresh.Pixels());
  }
}

}  // namespace

namespace {

// Each span of a sweep: row, start, then its covers.
template <class tRasterizer, class tOutline>
std::vector<int32_t> glyph_spans(tRasterizer& rasterizer, tOutline& outline) {
  std::vector<int32_t> spans;
  rasterizer.reset();
  rasterizer.filling_rule(agg::fill_non_zero);
  rasterizer.add_path(outline);
  agg::scanline_u8 sl;
  if (!rasterizer.rewind_scanlines()) return spans;
  sl.reset(rasterizer.min_x(), rasterizer.max_x());
  while (rasterizer.sweep_scanline(sl)) {
    auto span = sl.begin();
    for (unsigned n = sl.num_spans(); n-- > 0; ++span) {
      spans.insert(spans.end(), {sl.y(), span->x, span->len});
      spans.insert(spans.end(), span->covers, span->covers + span->len);
    }
  }
  return spans;
}

TEST(RendererTextDrawing, GlyphMasksSweepTheOutlinesAsAggsRasteriser) {
  // Kept glyph masks are swept by the cell store (a glyph's box is small); the masks must be
  // the spans AGG's own rasteriser gives for the outline, mapped as a zoomed or turned view
  // maps it: the canvas's fitted scales, a pixel's phase across and a fraction down, sizes
  // from a few pixels to a hundred, and the outline through both rasterisers in turn.
  struct rCase {
    const char* face;
    double size;
    double scale;
    double turn;  // degrees
    int32_t phase;
    double fraction;
  };
  const rCase cases[] = {
      {"DejaVu Sans", 16, 0.8392, 0, 0, 0},        {"DejaVu Sans", 16, 0.8392, 0, 97, 0.61},
      {"DejaVu Sans", 16, 0.7011, 0, 255, 0.999},  {"DejaVu Sans", 24, 0.4725, 0, 13, 0.25},
      {"DejaVu Serif", 21, 0.6667, 0, 128, 0.5},   {"Liberation Serif", 13, 1.5, 0, 3, 0.02},
      {"DejaVu Sans", 11, 0.25, 0, 200, 0.7},      {"DejaVu Sans", 16, 6, 0, 64, 0.33},
      {"DejaVu Sans", 16, 1, 30, 41, 0.4},         {"Droid Sans Fallback", 18, 0.9131, -12, 170, 0.875},
  };
  const char32_t codes[] = {U'a', U'g', U'W', U'@', U'0', U'.', U'i', 0x4e2d, 0x6587};
  cCellRasterizer store;
  agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> agg_own;
  int32_t compared = 0;
  for (const rCase& k : cases) {
    rTextCanvas c(k.size);
    c.font.Select(k.face, 0, k.size);
    cGlyphCache* cache = c.font.GlyphCache();
    ASSERT_NE(cache, nullptr) << k.face;
    const double a = k.turn * M_PI / 180;
    const agg::trans_affine text(k.scale * std::cos(a), k.scale * std::sin(a), -k.scale * std::sin(a),
                                 k.scale * std::cos(a), 0, 0);
    const agg::trans_affine device(1, 0, 0, 1, k.phase / 256.0, k.fraction);
    for (const char32_t code : codes) {
      const agg::glyph_cache* glyph = cache->glyph(code);
      if (!glyph) continue;
      std::vector<int32_t> swept[2];
      for (int32_t way = 0; way < 2; ++way) {
        cache->init_embedded_adaptors(glyph, 0, 0);
        using tPlaced = agg::conv_transform<cGlyphCache::path_adaptor_type, const agg::trans_affine>;
        tPlaced placed(cache->path_adaptor(), text);
        tCurveConverter<decltype(placed)> curves(placed);
        curves.approximation_scale(k.scale);
        agg::conv_transform<decltype(curves), const agg::trans_affine> shown(curves, device);
        swept[way] = way == 0 ? glyph_spans(agg_own, shown) : glyph_spans(store, shown);
      }
      EXPECT_EQ(swept[1], swept[0]) << k.face << " " << k.scale << " glyph " << uint32_t(code);
      compared += !swept[0].empty();
    }
  }
  EXPECT_GT(compared, 60);
}

// Makes the thread's glyph masks plainly while in scope, and the quick way after it.
struct rGlyphMasksPlain {
  rGlyphMasksPlain() { text_make_glyph_masks_plainly(true); }
  ~rGlyphMasksPlain() { text_make_glyph_masks_plainly(false); }
};

TEST(RendererTextDrawing, GlyphMasksMadeFromKeptFlatteningsAsPlainly) {
  // A view whose scale changes every frame misses every glyph's mask each time: the quick
  // way sweeps the outline flattened at an earlier scale while every step the subdivision
  // took still holds, its edges and rows straight into the cell store and the mask. Each run
  // draws its frames one after another on one thread, the quick way and then plainly (each
  // outline flattened anew, AGG's rasteriser and scan line), pixel for pixel: a window
  // dragged narrower a few pixels a frame (scales that keep most flattenings and change a
  // few), scales back and forth past where curves subdivide once more, a jump up to six
  // times and down to a tenth, turned text (a text matrix of its own), a turned view, a
  // clip through the glyphs, text a pixel high, glyphs past the size masks are kept for,
  // and a face and size seen first in the middle of a run.
  struct rRun {
    const char* name;
    std::vector<double> scales;
    double turn;      // degrees, of the view
    double textTurn;  // degrees, of the text's own matrix
    const char* face;
    double size;
    bool clip;
  };
  std::vector<double> drag;
  for (int32_t width = 1785; width > 1000; width -= 37) drag.push_back(0.9296875 * width / 1785);
  const rRun runs[] = {
      {"a window dragged narrower", drag, 0, 0, "DejaVu Sans", 16, false},
      {"back and forth", {0.5, 0.501, 0.5, 0.71, 0.7, 0.7101, 0.7, 1.0, 0.999, 1.001}, 0, 0, "DejaVu Serif", 21, false},
      {"jumps", {1, 6, 0.1, 0.1001, 3.3, 0.37}, 0, 0, "Liberation Serif", 13, false},
      {"turned text", {0.83, 0.82, 0.81, 0.6, 1.4}, 0, 25, "DejaVu Sans", 16, false},
      {"a turned view", {0.9, 0.89, 0.5}, 30, 0, "DejaVu Sans", 16, false},
      {"clipped", {0.67, 0.66, 0.65, 2}, 0, 0, "DejaVu Sans", 16, true},
      {"a pixel high", {0.1, 0.09, 0.08, 0.05}, 0, 0, "DejaVu Sans", 11, false},
      {"past the kept size", {0.9, 3.5, 4, 3.9}, 0, 0, "DejaVu Sans", 40, false},
  };
  const char* const face_late = "Liberation Sans";
  for (const rRun& run : runs) {
    std::vector<std::vector<uint8_t>> frames[2];
    for (int32_t way = 0; way < 2; ++way) {
      std::optional<rGlyphMasksPlain> plain;
      if (way == 1) plain.emplace();
      rTextCanvas c(run.size, 260, 160);
      c.font.Select(run.face, 0, run.size);
      c.rs.SetFont(&c.font);
      for (size_t frame = 0; frame < run.scales.size(); ++frame) {
        const double scale = run.scales[frame];
        c.rs.FillSurface(0xFFFFFFFFu);
        c.rs.ResetTransformations(true);
        c.rs.Translate(3.37, 5.81);
        c.rs.Scale(scale, scale);
        if (run.turn != 0) c.rs.Rotate(run.turn);
        if (run.clip) c.rs.ClipToRect(30, 25, 110, 60);
        c.rs.SetTextAngle(run.textTurn);
        c.rs.StoreTextColor(0xFF000000u);
        c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
        // A face whose flattenings begin halfway.
        if (frame == run.scales.size() / 2) c.font.Select(face_late, 0, run.size);
        cScriptParagraph p;
        ASSERT_TRUE(set_points(p, U"Kept flattening \u0633\u0644\u0627\u0645 \u4e2d\u6587 wavy edges, @&%$ 0123"));
        ASSERT_TRUE(p.Layout(&c.font, 240));
        c.rs.DrawParagraph(&p, 0, nullptr, 0, false, ALIGN_LEFT, 0, 10.4, 10.7);
        c.rs.DrawText("Eight-bit text: aaaa gggg QQ", nullptr, 5.21, 80.77);
        // The clip's layer composed.
        if (run.clip) c.rs.ResetClip(true);
        frames[way].push_back(pixels_of(*c.bitmap));
      }
      c.rs.Detach();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t frame = 0; frame < frames[0].size(); ++frame) {
      const std::vector<uint8_t>& drawn = frames[0][frame];
      EXPECT_GT(drawn.size() - size_t(std::count(drawn.begin(), drawn.end(), uint8_t(255))), 20u)
          << run.name << " frame " << frame;
      EXPECT_TRUE(drawn == frames[1][frame]) << run.name << " frame " << frame;
    }
  }
}

// Gives the thread's glyph masks the room while in scope, and the default after it.
struct rGlyphMasksRoom {
  explicit rGlyphMasksRoom(size_t bytes) { text_glyph_masks_room(bytes); }
  ~rGlyphMasksRoom() { text_glyph_masks_room(0); }
};

TEST(RendererTextDrawing, GlyphMasksDroppedAndMadeAgainInTheirRoomAsPlainly) {
  // The masks, their rows and their map nodes lie in arenas (one a mapping) whose chunks go
  // back to the cache's pool when a mapping is dropped for a new one or all masks are
  // dropped. Each run draws its frames (each scale twice: the second drawing blends the
  // masks kept from the first) plainly, then the quick way with the default room, with a
  // room that drops the masks every few glyphs (chunks lent again while a drawing goes on,
  // kept masks read after later ones were cut) and with none (dropped before every glyph),
  // pixel for pixel: moved text (masks by quarter phase) and zoomed text from a tenth to
  // three and a half times, fonts with and without CJK glyphs, turned text, a clip, and more
  // zooms than a face keeps the masks of, then zooms dropped and one kept drawn again.
  struct rRun {
    const char* name;
    std::vector<double> scales;
    double textTurn;  // degrees
    const char* face;
    double size;
    bool clip;
  };
  const rRun runs[] = {
      {"moved", {1, 1}, 0, "DejaVu Sans", 16, false},
      {"tiny", {0.1, 0.07}, 0, "DejaVu Sans", 16, false},
      {"fractional", {0.7311, 0.7295, 0.5}, 0, "DejaVu Serif", 21, false},
      {"large", {3.5, 2.25}, 0, "Liberation Serif", 13, false},
      {"CJK, turned", {0.83, 1, 1.3}, 20, "Droid Sans Fallback", 18, false},
      {"clipped", {0.67, 1}, 0, "DejaVu Sans", 16, true},
      {"more zooms than are kept, and back",
       {0.5, 0.52, 0.54, 0.56, 0.58, 0.6, 0.62, 0.64, 0.66, 0.68, 0.5, 0.66, 0.52},
       0,
       "DejaVu Sans",
       16,
       false},
      // Past the 16 mappings a face keeps: the one used longest ago is dropped for each new
      // zoom and its chunks are lent to the next; then a dropped zoom, a kept one and a
      // dropped one again.
      {"past the mappings kept, dropped by age",
       {0.40, 0.42, 0.44, 0.46, 0.48, 0.50, 0.52, 0.54, 0.56, 0.58, 0.60, 0.62,
        0.64, 0.66, 0.68, 0.70, 0.72, 0.74, 0.76, 0.78, 0.40, 0.76, 0.42},
       0,
       "DejaVu Sans",
       16,
       false},
  };
  const size_t rooms[] = {0, 6000, 1};
  for (const rRun& run : runs) {
    std::vector<std::vector<uint8_t>> frames[1 + std::size(rooms)];
    for (size_t way = 0; way < std::size(frames); ++way) {
      std::optional<rGlyphMasksPlain> plain;
      if (way == 0) plain.emplace();
      rGlyphMasksRoom room(way == 0 ? 0 : rooms[way - 1]);
      rTextCanvas c(run.size, 260, 160);
      c.font.Select(run.face, 0, run.size);
      c.rs.SetFont(&c.font);
      for (const double scale : run.scales) {
        for (int32_t again = 0; again < 2; ++again) {
          c.rs.FillSurface(0xFFFFFFFFu);
          c.rs.ResetTransformations(true);
          c.rs.Translate(3.37, 5.81);
          c.rs.Scale(scale, scale);
          if (run.clip) c.rs.ClipToRect(30, 25, 110, 60);
          c.rs.SetTextAngle(run.textTurn);
          c.rs.StoreTextColor(0xFF000000u);
          c.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
          cScriptParagraph p;
          ASSERT_TRUE(set_points(p, U"Masks made again \u0633\u0644\u0627\u0645 \u4e2d\u6587\u5b57 wavy, @&%$ 0123"));
          ASSERT_TRUE(p.Layout(&c.font, 240));
          c.rs.DrawParagraph(&p, 0, nullptr, 0, false, ALIGN_LEFT, 0, 10.4, 10.7);
          c.rs.DrawText("Eight-bit text: aaaa gggg QQ", nullptr, 5.21, 80.77);
          if (run.clip) c.rs.ResetClip(true);
          frames[way].push_back(pixels_of(*c.bitmap));
        }
      }
      c.rs.Detach();
    }
    for (size_t frame = 0; frame < frames[0].size(); ++frame) {
      const std::vector<uint8_t>& drawn = frames[0][frame];
      EXPECT_GT(drawn.size() - size_t(std::count(drawn.begin(), drawn.end(), uint8_t(255))), 20u)
          << run.name << " frame " << frame;
      for (size_t way = 1; way < std::size(frames); ++way)
        EXPECT_TRUE(frames[way][frame] == drawn) << run.name << " frame " << frame << " room " << rooms[way - 1];
    }
  }
}

}  // namespace
