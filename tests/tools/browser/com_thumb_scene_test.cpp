// The browser's picture by pixel probes: the four looks of a cell, the caption's colour and
// width, the checkerboard of an item without picture, the scroll bar's parts, the empty
// text; and which thumbnails load, when and how often.
#include "tools/browser/com_thumb_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_attached.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "support/zef_test.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/tools/browser/com_test_thumbs.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/gradients/com_gradient_files.h"

namespace {

using zef_test::rCanvas;
using zef_test::rRGBA;

// 300 x 200 with ten items: cells of 86 x 94 from (10, 10), boxes of 64 at (21, 20) in the
// first cell, captions centred at (53, 94).
class ThumbScene : public testing::Test {
protected:
  void SetUp() override { com_test::fill_browser(browser, 10, 300, 200); }
  rCanvas& draw() {
    canvas = std::make_unique<rCanvas>(300, 200);
    thumb_draw(canvas->rs, browser, 300, 200, fonts);
    return *canvas;
  }
  void give_thumbnail(int32_t index, int32_t w, int32_t h, uint32_t argb) {
    browser.Items().Item(index)->thumbnail.reset(
        zef_test::bitmap_of(w, h, bmf_32BGRA, [argb](int32_t, int32_t) { return argb; }).release());
  }
  // Pixels of the caption area of a cell (below its box) in the colour class.
  int32_t caption_pixels(int32_t left, int32_t top, const std::function<bool(const rRGBA&)>& is) {
    int32_t n = 0;
    for (int32_t y = top + 75; y < top + 92; ++y)
      for (int32_t x = left; x < left + 86; ++x) n += is(canvas->At(x, y)) ? 1 : 0;
    return n;
  }
  // Yellow ink, also where it is thin and mixed with the grey.
  static bool yellow(const rRGBA& p) { return p.r > 150 && p.g > 150 && p.r - p.b > 40; }
  static bool white(const rRGBA& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

  cThumbBrowser browser;
  rThumbFonts fonts;
  std::unique_ptr<rCanvas> canvas;
};

TEST_F(ThumbScene, FourLooks) {
  struct rCase {
    const char* name;
    bool current, selected;
    int32_t highlight;  // grey of the cell outside the box
    bool yellow_caption;
  };
  const rCase cases[] = {
      {"current and selected", true, true, 192, true},
      {"current", true, false, 192, false},
      {"selected", false, true, 128, true},
      {"plain", false, false, 128, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    browser.SetCurrent(c.current ? browser.Items().Item(1) : browser.Items().Item(2));
    browser.Items().Item(1)->selected = c.selected;
    draw();
    // Below the box's shadow, inside the cell's rounded corner.
    EXPECT_NEAR(canvas->At(12, 100).r, c.highlight, 3);
    EXPECT_NEAR(canvas->At(12, 100).b, c.highlight, 3);
    EXPECT_EQ(caption_pixels(10, 10, yellow) > 10, c.yellow_caption);
    EXPECT_EQ(caption_pixels(10, 10, white) > 10, !c.yellow_caption);
  }
}

TEST_F(ThumbScene, BackgroundFrameAndBox) {
  draw();
  EXPECT_EQ(canvas->At(0, 50).r, 0);    // the frame
  EXPECT_EQ(canvas->At(299, 150).r, 0);
  EXPECT_EQ(canvas->At(5, 50).r, 128);  // the margin
  // The box without a thumbnail shows the checkerboard: white and (230, 230, 230) squares.
  const rRGBA light = canvas->At(24, 23), shade = canvas->At(32, 23);
  EXPECT_NE(light.r, shade.r);
  EXPECT_TRUE(light.r == 255 || light.r == 230);
  EXPECT_TRUE(shade.r == 255 || shade.r == 230);
  // Its shadow darkens the cell just below the box.
  EXPECT_LT(canvas->At(53, 86).r, canvas->At(5, 50).r);
}

TEST_F(ThumbScene, ThumbnailFitsTheBoxKeepingItsAspect) {
  give_thumbnail(1, 20, 10, 0xFFFF0000u);  // 2:1 becomes 64 x 32, centred at y 36..68
  give_thumbnail(2, 10, 10, 0xFF0000FFu);  // a square fills the box
  draw();
  const rRGBA centre = canvas->At(53, 52), above = canvas->At(53, 30), below = canvas->At(53, 74);
  EXPECT_GT(centre.r, 245);
  EXPECT_LT(centre.g, 10);
  EXPECT_GT(above.g, 200);  // checkerboard above and below
  EXPECT_GT(below.g, 200);
  EXPECT_GT(canvas->At(22, 52).r, 235);  // to the box's edges
  EXPECT_GT(canvas->At(84, 52).r, 235);
  EXPECT_LT(canvas->At(22, 52).g, 20);
  EXPECT_GT(canvas->At(96 + 11 + 1, 21).b, 235);  // the second box, corner to corner
  EXPECT_GT(canvas->At(96 + 11 + 62, 82).b, 235);
  EXPECT_LT(canvas->At(96 + 11 + 32, 52).r, 20);
}

// A caption wider than its cell keeps the captions' font and is cut short ("..."), within
// its cell; one that fits the cell shows whole, also where it is wider than the box. The
// first cell of the first row and of the second (94 pixels lower) are the only selected.
TEST_F(ThumbScene, WideCaptionKeepsTheFontWithinItsCell) {
  browser.Items().Item(1)->caption = "Arrow Both Ends, an exceedingly long caption for one cell";
  browser.Items().Item(4)->caption = "Arrow Both";
  browser.Items().Item(1)->selected = browser.Items().Item(4)->selected = true;
  browser.SetCurrent(browser.Items().Item(2));
  draw();
  // The yellow ink of a row's captions: its columns, and its rows from the row's top.
  struct rInk {
    int32_t pixels = 0, left = 1000, right = -1, top = 1000, bottom = -1;
  };
  const auto ink = [&](int32_t row_top) {
    rInk found;
    for (int32_t y = row_top + 74; y < row_top + 94; ++y)
      for (int32_t x = 0; x < 300; ++x)
        if (yellow(canvas->At(x, y))) {
          ++found.pixels;
          found.left = std::min(found.left, x), found.right = std::max(found.right, x);
          found.top = std::min(found.top, y - row_top), found.bottom = std::max(found.bottom, y - row_top);
        }
    return found;
  };
  const rInk cut = ink(10), whole = ink(104);
  EXPECT_GT(whole.pixels, 20);
  EXPECT_GT(whole.right - whole.left, 64) << "wider than the box, within the cell";
  EXPECT_GE(cut.left, 10) << "within its cell (10 .. 95)";
  EXPECT_LT(cut.right, 96);
  EXPECT_GT(cut.right - cut.left, 64) << "the cell's width taken, not the box's";
  EXPECT_EQ(cut.top, whole.top) << "the same font: \"Arrow Both\" stands alike in both";
  EXPECT_EQ(cut.bottom, whole.bottom);
}

TEST_F(ThumbScene, CaptionsFitWholeOrCutWithDots) {
  draw();
  cRendererSurface& rs = canvas->rs;
  rs.SetFont(static_cast<cFont*>(fonts.caption.get()));
  const double both = rs.TextWidth("Arrow Both");
  struct rCase {
    const char* caption;
    double room;
    const char* shown;
  } const cases[] = {
      {"Arrow Both", both, "Arrow Both"},
      {"Arrow Both Ends", both + 1, nullptr},  // cut: a beginning and "..."
      {"Arrow Both Ends", rs.TextWidth("Arrow ...") + 1, "Arrow..."},  // no blank before the dots
      {"Arrow", 0, "..."},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string shown = thumb_caption_fitted(rs, c.caption, c.room);
    if (c.shown) {
      EXPECT_EQ(shown, c.shown);
    } else {
      EXPECT_EQ(shown.substr(shown.size() - 3), "...");
      EXPECT_EQ(std::string(c.caption).rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    }
    if (c.room > 0) {
      EXPECT_LE(rs.TextWidth(shown), c.room);
    }
  }
}

// A caption is a file name: one in any script (its bytes UTF-8, as the file-name codec has
// them) shows its characters, as a laid-out text of those characters draws there.
TEST_F(ThumbScene, ACaptionInAnyScriptShowsItsCharacters) {
  browser.Items().Item(1)->caption = "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0";  // Заметка
  browser.Items().Item(1)->selected = true;
  browser.SetCurrent(browser.Items().Item(2));
  rCanvas& named = draw();
  std::unique_ptr<rCanvas> shown = std::move(canvas);
  // Without a caption (its cells drawn anew), and the characters drawn where it stands.
  browser.Items().Item(1)->caption.clear();
  for (tThumbBitmap& cell : browser.Items().Item(1)->cells) cell.reset();
  rCanvas& expected = draw();
  cFontWinTT font;
  font.SetFaceName("Arial");
  font.SetSizePt(12);
  script_fallback_face_prepare(font);
  cScriptText text;
  ASSERT_TRUE(zef_test::set_points(text, U"Заметка"));
  ASSERT_TRUE(text.Layout(&font));
  expected.rs.SetFont(&font);
  expected.rs.SetTextColor(cnThumbCaptionSelected);
  expected.rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  expected.rs.DrawScriptText(&text, nullptr, 53, 94);
  int32_t differing = 0, inked = 0;
  for (int32_t y = 84; y < 104; ++y)
    for (int32_t x = 10; x < 96; ++x) {
      differing += named.At(x, y).r != expected.At(x, y).r || named.At(x, y).b != expected.At(x, y).b ? 1 : 0;
      inked += yellow(named.At(x, y)) ? 1 : 0;
    }
  EXPECT_GT(inked, 20);
  EXPECT_EQ(differing, 0);
  // One wider than its cell is cut short within it, as 8-bit captions are.
  browser.Items().Item(4)->caption = "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xD0\xBE "
                                     "\xD0\xB4\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xBE\xD0\xBC "
                                     "\xE6\xBC\xA2\xE5\xAD\x97 \xE6\xBC\xA2\xE5\xAD\x97";
  browser.Items().Item(4)->selected = true;
  draw();
  int32_t left = 1000, right = -1;
  for (int32_t y = 104 + 74; y < 104 + 94; ++y)
    for (int32_t x = 0; x < 300; ++x)
      if (yellow(canvas->At(x, y))) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GE(left, 10) << "within its cell (10 .. 95)";
  EXPECT_LT(right, 96);
  EXPECT_GT(right - left, 64) << "the cell's width taken";
}

TEST_F(ThumbScene, ScrollBarParts) {
  const rThumbScrollBar bar = browser.ScrollBar();
  ASSERT_TRUE(bar.shown);
  const int32_t cx = int32_t(bar.center_x);
  const int32_t thumb_y = int32_t(bar.ThumbTop() + bar.thumb_length / 2);
  draw();
  const int32_t plain_thumb = canvas->At(cx, thumb_y).r, plain_up = canvas->At(cx - 6, int32_t(bar.up_y)).r;
  EXPECT_GT(plain_thumb, 128);  // the light grey over the background
  EXPECT_GT(plain_up, 128);
  // Hovered and pressed parts are lighter.
  browser.HoverTick(cx, thumb_y, true);
  draw();
  const int32_t hovered = canvas->At(cx, thumb_y).r;
  browser.Press(cx - 6, int32_t(bar.up_y), false, false, 0);
  browser.SetScroll(0);
  draw();
  const int32_t pressed_up = canvas->At(cx - 6, int32_t(bar.up_y)).r;
  EXPECT_GT(hovered, plain_thumb);
  EXPECT_GT(pressed_up, plain_up + 10);
  // The chevron of the down arrow is lighter than its circle.
  EXPECT_GT(canvas->At(cx, int32_t(bar.down_y) + 2).r, canvas->At(cx - 6, int32_t(bar.down_y)).r);
  // The dashed track: lit and unlit pixels along it.
  int32_t lit = 0, unlit = 0;
  for (int32_t y = int32_t(bar.ThumbTop() + bar.thumb_length) + 3; y < int32_t(bar.down_y) - 12; ++y)
    (canvas->At(cx, y).r > 130 ? lit : unlit)++;
  EXPECT_GT(lit, 3);
  EXPECT_GT(unlit, 3);
  // Content that fits shows no bar.
  browser.SetSize(300, 500);
  draw();
  EXPECT_EQ(canvas->At(cx, 15).r, 128);
}

TEST_F(ThumbScene, EmptyTextAtTheTopLeft) {
  browser.Items().Clear();
  browser.SetSize(300, 200);
  draw();
  int32_t ink = 0;
  for (int32_t y = 8; y < 32; ++y)
    for (int32_t x = 8; x < 200; ++x) ink += white(canvas->At(x, y)) ? 1 : 0;
  EXPECT_GT(ink, 50);
  EXPECT_EQ(canvas->At(150, 100).r, 128);
  // Too narrow for one column: the same text even with items.
  com_test::fill_browser(browser, 3, 54, 200);
  canvas = std::make_unique<rCanvas>(54, 200);
  thumb_draw(canvas->rs, browser, 54, 200, fonts);
  EXPECT_GT(zef_test::pixel_at(*canvas->bitmap, 12, 18).r + zef_test::pixel_at(*canvas->bitmap, 14, 18).r, 0);
}

TEST_F(ThumbScene, CellsAreRenderedOncePerLookAndDroppedOnANewSize) {
  draw();
  rThumbItem& first = *browser.Items().Item(1);
  cBitmap* cell = first.cells[THUMB_LOOK_CURRENT].get();
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(first.drawn);
  draw();
  EXPECT_EQ(first.cells[THUMB_LOOK_CURRENT].get(), cell);
  first.selected = true;
  draw();
  EXPECT_NE(first.cells[THUMB_LOOK_CURRENT_SELECTED], nullptr);
  EXPECT_EQ(first.cells[THUMB_LOOK_CURRENT].get(), cell);
  browser.SetSize(400, 200);  // cells of another width
  EXPECT_EQ(first.cells[THUMB_LOOK_CURRENT], nullptr);
  EXPECT_EQ(first.cells[THUMB_LOOK_CURRENT_SELECTED], nullptr);
}

TEST(ThumbSceneFiles, MissingPictureIsTriedAgain) {
  zef_test::TempDir dir;
  com_test::write_file(dir / "a.tool", "not a thumbnail");
  cThumbBrowser browser;
  browser.AddView(dir / "*.tool", "sig", THUMB_KIND_FILE);
  browser.SetSize(300, 200);
  browser.Reload();
  rThumbFonts fonts;
  rCanvas first(300, 200);
  thumb_draw(first.rs, browser, 300, 200, fonts);
  EXPECT_EQ(browser.FirstItem()->thumbnail, nullptr);
  EXPECT_GT(first.At(24, 23).r, 220);  // the checkerboard
  com_test::write_file(dir / "a.tool", com_test::raw_thumb_bytes({}));
  rCanvas second(300, 200);
  thumb_draw(second.rs, browser, 300, 200, fonts);
  ASSERT_NE(browser.FirstItem()->thumbnail, nullptr);
  EXPECT_GT(browser.FirstItem()->thumbnail->Serial(), 0);
}

TEST(ThumbSceneFiles, PaintedItemsUseTheViewsPainter) {
  zef_test::TempDir dir;
  com_test::write_file(dir / "green.grd", "g");
  com_test::write_file(dir / "none.grd", "n");
  int32_t calls = 0;
  cThumbBrowser browser;
  browser.AddView(dir / "*.grd", "", THUMB_KIND_PAINTED, [&](const std::string& file, cRendererSurface& rs, int32_t size) {
    ++calls;
    if (file.find("none") != std::string::npos) return false;
    rs.NoPen();
    rs.SetFillColor(0xFF00FF00u);
    rs.RectangleXYWH(nullptr, 0, 0, size, size);
    return true;
  });
  browser.AddView(dir / "*.grd", "", 7);  // a kind without pictures
  browser.SetSize(300, 200);
  browser.Reload();
  rThumbFonts fonts;
  rCanvas canvas(300, 200);
  thumb_draw(canvas.rs, browser, 300, 200, fonts);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(browser.Items().Count(), 4);
  int32_t pictures = 0;
  for (int32_t i = 1; i <= 4; ++i) pictures += browser.Items().Item(i)->thumbnail ? 1 : 0;
  EXPECT_EQ(pictures, 1);
  thumb_draw(canvas.rs, browser, 300, 200, fonts);
  EXPECT_EQ(calls, 3);  // only the one without a picture again
  // Without a painter the box keeps the checkerboard.
  cThumbBrowser plain;
  plain.AddView(dir / "*.grd", "", THUMB_KIND_PAINTED);
  plain.SetSize(300, 200);
  plain.Reload();
  thumb_draw(canvas.rs, plain, 300, 200, fonts);
  EXPECT_EQ(plain.FirstItem()->thumbnail, nullptr);
}

// Painted thumbnails and cells go on the drawing thread's kept renderer; drawn while that is
// held elsewhere, each gets a fresh one. Both listings must give the same bytes: at two
// thumbnail sizes in turn, with documents that give no picture among the others.
TEST(ThumbSceneFiles, KeptRendererPaintsAsFreshOnes) {
  zef_test::TempDir dir;
  const uint32_t colours[] = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  for (int32_t i = 0; i < 7; ++i) {
    auto g = rGradient::Create();
    g->kind = i % 3 == 2 ? GRADIENT_CONTOUR : i % 3 == 1 ? GRADIENT_RADIAL : GRADIENT_LINEAR_X;
    g->c1 = colours[i % 4];
    g->c2 = colours[(i + 1) % 4];
    ASSERT_TRUE(gradient_document_write(dir / ("g" + std::to_string(i) + ".Gradient"), g.get()));
  }
  rThumbFonts fonts;
  auto listing = [&](cThumbBrowser& browser) {
    browser.AddView(dir / "*.Gradient", "", THUMB_KIND_PAINTED, gradient_thumb_paint);
    browser.SetSize(400, 300);
    browser.Reload();
    browser.SetCurrent(browser.Items().Item(2));
    browser.Items().Item(3)->selected = true;
  };
  cThumbBrowser kept, fresh;
  listing(kept);
  listing(fresh);
  ASSERT_EQ(kept.Items().Count(), 7);
  for (int32_t size : {110, 64}) {
    SCOPED_TRACE(size);
    kept.SetThumbSize(size);
    fresh.SetThumbSize(size);
    rCanvas kept_canvas(400, 300), fresh_canvas(400, 300);
    thumb_draw(kept_canvas.rs, kept, 400, 300, fonts);
    {
      cBitmap elsewhere(8, 8, bmf_32BGRA);
      ASSERT_TRUE(elsewhere.Allocate(8, 8));
      const cThreadRenderer held(&elsewhere);
      thumb_draw(fresh_canvas.rs, fresh, 400, 300, fonts);
    }
    EXPECT_TRUE(kept_canvas.Pixels() == fresh_canvas.Pixels());
    int32_t pictures = 0;
    for (int32_t i = 1; i <= 7; ++i) {
      const cBitmap* a = kept.Items().Item(i)->thumbnail.get();
      const cBitmap* b = fresh.Items().Item(i)->thumbnail.get();
      ASSERT_EQ(a == nullptr, b == nullptr) << i;
      if (!a) continue;
      ++pictures;
      EXPECT_TRUE(zef_test::pixel_bytes(*a) == zef_test::pixel_bytes(*b)) << i;
    }
    EXPECT_EQ(pictures, 5);
  }
}

TEST(ThumbSceneFiles, TenThousandFilesLoadOnlyWhatShowsOnce) {
  zef_test::TempDir dir;
  const std::string bytes = com_test::raw_thumb_bytes({});
  for (int32_t i = 0; i < 10000; ++i) com_test::write_file(dir / ("t" + std::to_string(100000 + i) + ".tool"), bytes);
  cThumbBrowser browser;
  browser.AddView(dir / "*.tool", "sig", THUMB_KIND_FILE);
  browser.SetSize(300, 200);
  browser.Reload();
  ASSERT_EQ(browser.Items().Count(), 10000);
  rThumbFonts fonts;
  rCanvas canvas(300, 200);
  auto loaded = [&] {
    int32_t n = 0;
    for (int32_t i = 1; i <= 10000; ++i) n += browser.Items().Item(i)->thumbnail ? 1 : 0;
    return n;
  };
  thumb_draw(canvas.rs, browser, 300, 200, fonts);
  EXPECT_EQ(loaded(), 9);  // rows at 10, 104 and 198
  cBitmap* first = browser.FirstItem()->thumbnail.get();
  const int32_t serial = first->Serial();
  thumb_draw(canvas.rs, browser, 300, 200, fonts);
  EXPECT_EQ(browser.FirstItem()->thumbnail.get(), first);
  EXPECT_EQ(first->Serial(), serial);
  EXPECT_EQ(loaded(), 9);
  browser.KeyDown('z');
  thumb_draw(canvas.rs, browser, 300, 200, fonts);
  EXPECT_EQ(loaded(), 9 + 7);  // rows 3332 (its last pixels), 3333 and 3334 (one item)
}

}  // namespace
