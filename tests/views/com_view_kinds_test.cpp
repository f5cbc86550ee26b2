// The text, magnifier, shape and single-element views: the text laid out through its
// locale or in forced ASCII and placed at its anchor, the default encoding left alone by
// threads; the lens prepared once, its zoom and source outline; the shape's picture over a
// dragged box; lines, ellipses and rectangles between two points.
#include "views/com_view_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/vector/zef_svg.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/support/zef_test_encoding.h"
#include "tests/support/zef_test_image.h"
#include "tests/views/zef_test_views.h"

namespace {

using zef_test::fixture_edited;
using zef_test::tEdits;
using zef_test::tool_from_text;

// The leftmost and rightmost columns with any ink; -1 when none.
std::pair<int32_t, int32_t> ink_columns(cBitmap& bitmap) {
  // The inner loop stops at a column's first inked pixel, so last moves on with each inked column
  // while first is set just once. Ink in columns 20 to 90 gives {20, 90}. An alpha other than 0
  // counts as ink, so a faint edge or a shadow does as well.
  int32_t first = -1, last = -1;
  for (int32_t x = 0; x < bitmap.Width(); ++x)
    for (int32_t y = 0; y < bitmap.Height(); ++y)
      if (zef_test::pixel_at(bitmap, x, y).a != 0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// Four bytes a pixel, row by row, so 300 x 100 gives 120000. The size is not part of the result:
// compare canvases of the same size. Equal vectors mean an exact match, with no tolerance for
// antialiasing.
std::vector<uint8_t> pixels(cBitmap& bitmap) {
  std::vector<uint8_t> all;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const zef_test::rRGBA p = zef_test::pixel_at(bitmap, x, y);
      all.insert(all.end(), {p.r, p.g, p.b, p.a});
    }
  return all;
}

// ---- text ----

struct TextTool {
  explicit TextTool(const tEdits& edits = {})
      : root(tool_from_text(fixture_edited("text_tool.txt", edits), TOOL_TYPE, TYPE_TOOL_TEXT)),
        view(root.get()),
        canvas(300, 100) {}

  // Looked up anew at each call. Tests change the string through it without telling the view, so
  // it is for Layout to notice.
  rObjString* String() { return string_of_entry(find_tool_entry(root.get(), DK_STRING, ROLE_NONE, false)); }

  // Declared before view because the view is built from root.get(): members are initialised in
  // this order and destroyed in reverse, so the root outlives the view.
  std::unique_ptr<rSkinSingleRoot> root;
  cViewText view;
  zef_test::Canvas canvas;
  cFontWinTT font;
};

// A rich text made as the view makes one without an encoding: the text and a line end,
// formatted in forced ASCII in the tool's font (Arial 24).
std::unique_ptr<cComplexText> ascii_text(const std::string& text, cRendererSurface& rs, cFontWinTT& font) {
  // The font is selected before Format measures with it, and Layout comes last, once the text is
  // formatted. The checks are EXPECT because ASSERT cannot stand in a function that returns a
  // value.
  font.Select("Arial", 0, 24);
  auto rich = std::make_unique<cComplexText>();
  EXPECT_TRUE(rich->OpenText(text + "~)"));
  EXPECT_TRUE(rich->Format(&rs, &font, ALIGN_NONE, ALIGN_BOTTOM, rs.GetLineSpacing(), true));
  EXPECT_TRUE(rich->Layout(0));
  return rich;
}

TEST(TextView, PlacedAtItsAnchorWhileTheExtentStaysAtTheTool) {
  TextTool t(tEdits{{"x=10;y=40", "x=120;y=50"}});
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  ASSERT_NE(t.view.mRichText, nullptr);
  const rViewBox extent = t.view.mExtent;
  ASSERT_TRUE(extent.mValid);
  // Centred on the string's point.
  EXPECT_DOUBLE_EQ(extent.mX1 + extent.mHalfW, 120);
  EXPECT_NEAR(extent.mWidth, t.view.mRichText->Width(), 1e-9);
  t.view.Draw(&t.canvas.rs, &t.font, {});
  const auto [left, right] = ink_columns(t.canvas.bitmap);
  // The ink of a glyph need not begin exactly at the edge of its box, hence the 3 pixels of
  // tolerance.
  EXPECT_NEAR(left, extent.mX1, 3);
  EXPECT_NEAR(right, extent.mX2, 3);

  // A placement gives the left edge, not the centre: the ink now begins near 20, while the extent
  // keeps the box around 120.
  t.view.SetPlacement(20, 30);
  // Cleared to transparent, not to white, because ink_columns counts opaque white as ink.
  t.canvas.rs.Clear(0);
  t.view.Draw(&t.canvas.rs, &t.font, {});
  EXPECT_NEAR(ink_columns(t.canvas.bitmap).first, 20, 3);
  EXPECT_EQ(t.view.mExtent.mX1, extent.mX1);
  EXPECT_EQ(t.view.mExtent.mY1, extent.mY1);
  t.view.ResetPlacement();
  EXPECT_FALSE(t.view.mTextAnchor.mValid);

  std::string text;
  ASSERT_TRUE(t.view.GetText(text));
  EXPECT_EQ(text, "Sample");
  EXPECT_FALSE(cViewText(nullptr).GetText(text));
}

TEST(TextView, WithoutALocaleForcedAsciiAndWithOneThroughItsEncoding) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  struct Row {
    const char* name;
    const char* locale;
    bool found;
  } rows[] = {{"no locale matches", "lang=\"xx\";cntr=\"\"", false}, {"en-GB", "lang=\"en\";cntr=\"GB\"", true}};
  for (const Row& row : rows) {
    TextTool t(tEdits{{"lang=\"en\";cntr=\"GB\"", row.locale}});
    t.view.SetPlacement(20, 30);
    ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font)) << row.name;
    // A locale that is not found is no failure: Layout still returns true, with mLocale null and
    // no encoding handle above 0.
    EXPECT_EQ(t.view.mLocale != nullptr, row.found) << row.name;
    EXPECT_EQ(t.view.mEncodingHandle > 0, row.found) << row.name;
    t.view.Draw(&t.canvas.rs, &t.font, {});
    if (row.found) continue;
    // The same as the text laid out in forced ASCII, drawn at the anchor.
    zef_test::Canvas expected(300, 100);
    cFontWinTT font;
    expected.rs.SetFont(&font);
    std::unique_ptr<cComplexText> rich = ascii_text("Sample", expected.rs, font);
    EXPECT_EQ(t.view.mRichText->Width(), rich->Width()) << row.name;
    expected.rs.SetTextColor(0xFF000000u);
    expected.rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    // The text is rendered one line spacing and 3 pixels above the anchor's y of 30. With a line
    // spacing of 24, for example, that is 30 - 24 - 3 = 3.
    rich->Render(&expected.rs, DRAW_PLAIN, 20, 30 - expected.rs.GetLineSpacing() - 3, nullptr);
    EXPECT_EQ(pixels(t.canvas.bitmap), pixels(expected.bitmap)) << row.name;
  }
}

TEST(TextView, ATextItsEncodingCannotReadShowsWhy) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  // 0x81 is no character of Windows-1252, the code page of en-GB.
  TextTool t(tEdits{{"text=\"Sample\"", "text=\"Caf\x81\""}});
  // Layout succeeds even so, with a message laid out in place of the text. The handle above 0
  // shows that the locale was found and that it was the text that failed.
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  ASSERT_NE(t.view.mRichText, nullptr);
  EXPECT_GT(t.view.mEncodingHandle, 0);
  zef_test::Canvas scratch(300, 100);
  cFontWinTT font;
  scratch.rs.SetFont(&font);
  // The width stands for the text here, compared with the message formatted in the same font. The
  // check on plain below shows that a readable text comes out with another width.
  EXPECT_EQ(t.view.mRichText->Width(), ascii_text("## Wrong Locale (Encoding)", scratch.rs, font)->Width());
  // A text it can read goes through it.
  TextTool plain;
  ASSERT_TRUE(plain.view.Layout(&plain.canvas.rs, &plain.font));
  ASSERT_NE(plain.view.mRichText, nullptr);
  EXPECT_NE(plain.view.mRichText->Width(), ascii_text("## Wrong Locale (Encoding)", scratch.rs, font)->Width());
}

TEST(TextView, AChangedTextIsLaidOutAgainAndAnUnchangedOneNot) {
  TextTool t;
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  // Kept to see whether the second Layout makes a new object. After the text changes the checks go
  // by mText and width instead, since a new object may get the address of the freed one.
  const cComplexText* first = t.view.mRichText.get();
  const double width = t.view.mExtent.mWidth;
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  EXPECT_EQ(t.view.mRichText.get(), first);
  t.String()->SetText("Sample, longer");
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  EXPECT_EQ(t.view.mText, "Sample, longer");
  EXPECT_GT(t.view.mExtent.mWidth, width);
  // Prepare lays the same text out anew; an empty text shows nothing and keeps no box.
  EXPECT_TRUE(t.view.Prepare());
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  EXPECT_FALSE(t.view.mNeedsLayout);
  t.String()->SetText("");
  ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font));
  // Layout returned true and yet there is no rich text, so its result alone does not allow
  // mRichText to be used.
  EXPECT_EQ(t.view.mRichText, nullptr);
  EXPECT_FALSE(t.view.mExtent.mValid);
  // Without a string there is nothing to lay out; without a root nothing to do.
  TextTool none(tEdits{{"~{draw_string <entry;x=10;y=40;text=\"Sample\";lang=\"en\";cntr=\"GB\";vrnt=\"\">}", ""}});
  EXPECT_TRUE(none.view.Layout(&none.canvas.rs, &none.font));
  EXPECT_FALSE(none.view.mExtent.mValid);
  EXPECT_FALSE(cViewText(nullptr).Layout(&t.canvas.rs, &t.font));
}

TEST(TextView, TheGroupGradientBoxIsRestoredExactlyOrRemoved) {
  // Corners whose far one a size does not give back exactly.
  const double x1 = -949.1082780130783, x2 = 82.82494558699318;
  // x2 - x1 is about 1031.9332236000715, but adding that to x1 in doubles need not give x2 to the
  // last bit. A box rebuilt from a corner and a rounded size could thus drift, which the exact
  // checks below would catch.
  struct Row {
    const char* name;
    std::string gradient;
    bool had;
  } rows[] = {
      {"a box of its own", "~[gradient <gbox=yes;x=\"" + std::string("-949.1082780130783") + "\";y=0;dx=\"" +
                               std::string("1031.9332236000715") + "\";dy=50;name=g;kind=LINEAR_X>]~]",
       true},
      {"none", "~[gradient <gbox=no;name=g;kind=LINEAR_X>]~]", false},
  };
  for (const Row& row : rows) {
    TextTool t(tEdits{{"~<textcolor=[0,0,0,255];name=user_Text_Color>",
                 row.gradient + "~<fillgradient=\"g\">~<textmode=[FULL,GROUP]>"}});
    ASSERT_NE(t.root, nullptr) << row.name;
    ASSERT_TRUE(t.view.Layout(&t.canvas.rs, &t.font)) << row.name;
    t.view.Draw(&t.canvas.rs, &t.font, {});
    cGradient* gradient = t.canvas.rs.GetFillGradient();
    ASSERT_NE(gradient, nullptr) << row.name;
    double a = 0, b = 0, c = 0, d = 0;
    // GetBounds returns whether there is a box. With gbox=no it must be false again, so a box set
    // for drawing the text may not stay behind.
    ASSERT_EQ(gradient->GetBounds(a, b, c, d), row.had) << row.name;
    if (!row.had) continue;
    // Exactly the box the element gave it before the text was drawn.
    cGradientLinearX reference;
    reference.SetBounds(true, x1, 0, 1031.9332236000715, 50);
    double e = 0, f = 0, g = 0, h = 0;
    reference.GetBounds(e, f, g, h);
    EXPECT_EQ(a, e) << row.name;
    EXPECT_EQ(c, g) << row.name;
    EXPECT_NEAR(c, x2, 1e-9) << row.name;
  }
}

TEST(TextView, TwoThreadsLayingOutTextsLeaveTheDefaultEncodingAsItWas) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  const int64_t western = encoding_find("~{cp<#Windows1252>}", false);
  ASSERT_GT(western, 0);
  ASSERT_TRUE(encoding_set_default(uint32_t(western)));
  std::atomic<bool> running{true};
  std::atomic<int> laid_out{0};
  auto work = [&](const char* text) {
    TextTool t(tEdits{{"text=\"Sample\"", std::string("text=\"") + text + "\""}});
    for (int i = 0; i < 60; ++i) {
      // Without Prepare the later rounds would find the text unchanged and keep the first layout,
      // so just the first would go through the encoding.
      t.view.Prepare();
      if (t.view.Layout(&t.canvas.rs, &t.font) && t.view.mRichText && t.view.mEncodingHandle > 0) ++laid_out;
    }
  };
  std::thread first(work, "First text"), second(work, "Second text");
  // Meanwhile this thread reads with the default all along.
  int other = 0;
  // The watcher alone writes other, and it is read after the join, so a plain int will do.
  std::thread watch([&] {
    while (running)
      if (encoding_get_default() != uint32_t(western)) ++other;
  });
  // The workers are joined first and running is cleared after that, so the watcher looks on until
  // the last layout is done.
  first.join();
  second.join();
  running = false;
  watch.join();
  EXPECT_EQ(laid_out, 120);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(encoding_get_default(), uint32_t(western));
  // The default is put back to 0, so the handle found in this test does not remain the default
  // after it.
  encoding_set_default(0);
}

// ---- magnifier ----

struct Magnifier {
  explicit Magnifier(const tEdits& edits = {})
      : root(tool_from_text(fixture_edited("magnifier.txt", edits), TOOL_MAGNIFIER)), view(root.get()) {}

  rObjShapeMerge* Lens() {
    rDrawEntry* entry = find_tool_entry(root.get(), DK_LENS_MERGE, ROLE_NONE, false);
    return entry ? dynamic_cast<rObjShapeMerge*>(entry->Element()) : nullptr;
  }

  std::unique_ptr<rSkinSingleRoot> root;
  cViewMagnifier view;
};

TEST(MagnifierView, PreparedOnceWithTheLensOutlineAndItsContent) {
  Magnifier m;
  ASSERT_TRUE(m.view.Prepare());
  ASSERT_NE(m.view.mLensPath, nullptr);
  const rViewBox& lens = m.view.mLensBox;
  // The LENS circle has its centre at 175 and a radius of 120: 175 - 120 = 55 and 175 + 120 = 295.
  EXPECT_NEAR(lens.mX1, 55, 0.5);
  EXPECT_NEAR(lens.mY1, 55, 0.5);
  EXPECT_NEAR(lens.mX2, 295, 0.5);
  EXPECT_NEAR(lens.mY2, 295, 0.5);
  // The content: both circles with the border's pen.
  EXPECT_TRUE(m.view.mContentBox.mValid);
  EXPECT_LE(m.view.mContentBox.mX1, 55.5);
  EXPECT_FALSE(m.view.OnlyParts());
  // dzoom counts in hundredths, so the document's 200 is a zoom of 2.
  EXPECT_EQ(m.view.Zoom(), 2);
  // Once: a second Prepare keeps what the first made.
  const cPath* path = m.view.mLensPath.get();
  EXPECT_TRUE(m.view.Prepare());
  EXPECT_EQ(m.view.mLensPath.get(), path);
  // The root keeps no pointer to the scratch surface.
  EXPECT_EQ(m.root->surface, nullptr);
}

TEST(MagnifierView, ZoomChangesWithinItsRange) {
  Magnifier m;
  ASSERT_TRUE(m.view.Prepare());
  m.Lens()->dzoom = 480;
  // Built here so that the check after ChangeZoom can see it dropped: a source outline made for
  // the old zoom would have the wrong size.
  ASSERT_TRUE(m.view.BuildSourcePath());
  EXPECT_TRUE(m.view.ChangeZoom(0.25));
  // A change of 0.25 adds 25 hundredths: 480 + 25 = 505, which is held at 500. Another step finds
  // it there already, changes nothing and so returns false.
  EXPECT_EQ(m.Lens()->dzoom, 500);
  EXPECT_EQ(m.view.Zoom(), 5);
  EXPECT_EQ(m.view.mSourcePath, nullptr) << "built again on demand";
  EXPECT_FALSE(m.view.ChangeZoom(0.25));
  EXPECT_EQ(m.Lens()->dzoom, 500);
  EXPECT_TRUE(m.view.ChangeZoom(-10));
  EXPECT_EQ(m.Lens()->dzoom, 100);
  EXPECT_FALSE(m.view.ChangeZoom(0.005));  // half a percent rounds to even: 0
  EXPECT_EQ(m.Lens()->dzoom, 100);
}

TEST(MagnifierView, AStepNeverMovesTheZoomAgainstItsSign) {
  struct rCase {
    int32_t from;
    double delta;
    bool changed;
    int32_t to;
  };
  // A step up is held at 500, a step down is not: 800 - 25 stays 775. Going down ends at 100 (2000
  // - 3000), and 100 is also the least a step up gives (-5 + 25 = 20 becomes 100). Where holding
  // would go against the sign, as with 800 + 25 or -5 - 25, the zoom stays as it was.
  const rCase cases[] = {
      {480, 0.25, true, 500},   // into the band's top
      {500, 0.25, false, 500},  // at the top
      {800, 0.25, false, 800},  // a lens set higher is not cut to 500
      {800, -0.25, true, 775},  // "-" lowers by its step
      {520, -1, true, 420},
      {2000, -30, true, 100},
      {150, -1, true, 100},
      {100, -0.25, false, 100},
      {-5, 0.25, true, 100},    // a damaged zoom steps up into the band
      {-5, -0.25, false, -5},   // but is never raised by "-"
  };
  Magnifier m;
  ASSERT_TRUE(m.view.Prepare());
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " by " << c.delta);
    // Set in the element itself, so a row starts from its own zoom and not from the last one's
    // result; one Prepare serves the whole table.
    m.Lens()->dzoom = c.from;
    EXPECT_EQ(m.view.ChangeZoom(c.delta), c.changed);
    EXPECT_EQ(m.Lens()->dzoom, c.to);
  }
}

TEST(MagnifierView, TheSourceOutlineIsTheLensShrunkByTheZoomAboutItsCentre) {
  Magnifier m;
  EXPECT_FALSE(m.view.BuildSourcePath()) << "not prepared";
  ASSERT_TRUE(m.view.Prepare());
  ASSERT_TRUE(m.view.BuildSourcePath());
  ASSERT_NE(m.view.mSourcePath, nullptr);
  // At zoom 2 the radius of 120 becomes 60 about the same centre: 175 - 60 = 115 and 175 + 60 =
  // 235. The reference points into mSourcePath and must not be used once the loop below has
  // dropped that path.
  const rRectD& box = m.view.mSourcePath->Bounds();
  EXPECT_NEAR(box.x1, 115, 0.5);
  EXPECT_NEAR(box.y1, 115, 0.5);
  EXPECT_NEAR(box.x2, 235, 0.5);
  EXPECT_NEAR(box.y2, 235, 0.5);
  // A document's zoom not above 0 shows nothing.
  for (int32_t zoom : {0, -50}) {
    m.Lens()->dzoom = zoom;
    EXPECT_FALSE(m.view.BuildSourcePath()) << zoom;
    EXPECT_EQ(m.view.mSourcePath, nullptr) << zoom;
  }
}

TEST(MagnifierView, TheLensIsFilledWithThePictureUnderFilterOne) {
  Magnifier m;
  ASSERT_TRUE(m.view.Prepare());
  zef_test::BitmapPtr picture =
      zef_test::bitmap_of(64, 64, bmf_32BGRA, [](int32_t x, int32_t y) { return (x / 8 + y / 8) % 2 ? 0xFF2040E0u : 0xFFF0C020u; });
  zef_test::Canvas canvas(350, 350), expected(350, 350);
  cFontWinTT font;
  cHitTest hit;
  // The rectangle is given in fractions: 8.4 and 8.5 both go to 8, and 31.6 goes to 32, which
  // makes it the 8, 8, 32, 32 of the expected canvas.
  m.view.Draw(&canvas.rs, &font, {.image = picture.get(), .x = 8.4, .y = 8.5, .width = 32, .height = 31.6},
              {.hit = &hit});
  EXPECT_TRUE(hit.HitAt(175, 175));
  EXPECT_FALSE(hit.HitAt(20, 20));
  // The lens as the renderer fills a path with a part of a bitmap, the filter at 1 and pixel
  // zoom off, at whole pixels (8.5 goes to the even 8); then the border circle.
  expected.rs.SetImageFilter(1);
  expected.rs.DrawBitmapPartInPath(picture.get(), m.view.mLensPath.get(), 8, 8, 32, 32, false, nullptr);
  // Nine points at most 75 from the centre in x and y. The corners are about 106 away from it,
  // inside the radius of 120 and clear of the border.
  for (int32_t y : {100, 175, 250})
    for (int32_t x : {100, 175, 250}) {
      const zef_test::rRGBA a = zef_test::pixel_at(canvas.bitmap, x, y), b = zef_test::pixel_at(expected.bitmap, x, y);
      EXPECT_EQ(std::vector<int>({a.r, a.g, a.b, a.a}), std::vector<int>({b.r, b.g, b.b, b.a})) << x << "," << y;
    }
  EXPECT_EQ(canvas.rs.GetPixelZoom(), 1) << "pixel zoom is given back";
  // The border circle in the tool's pen.
  const zef_test::rRGBA border = zef_test::pixel_at(canvas.bitmap, 175, 56);
  EXPECT_EQ(border.r, 90);
  // Without a picture the lens shows nothing but its border.
  zef_test::Canvas bare(350, 350);
  m.view.Draw(&bare.rs, &font, {}, {});
  EXPECT_EQ(zef_test::pixel_at(bare.bitmap, 175, 175).a, 0);
  EXPECT_EQ(zef_test::pixel_at(bare.bitmap, 175, 56).r, 90);
}

TEST(MagnifierView, WithoutALensElementNothingIsPrepared) {
  Magnifier m(tEdits{{"~{shapemerge <kind=MAGNLENS;dzoom=200;onlyp=no;fzoom=yes;parts=[LENS]>}", ""}});
  EXPECT_FALSE(m.view.Prepare());
  EXPECT_FALSE(m.view.mPrepared);
  EXPECT_EQ(m.view.Zoom(), 1);
  EXPECT_FALSE(m.view.BuildSourcePath());
  EXPECT_FALSE(m.view.ChangeZoom(1));
  // Nor without LENS shapes beside it.
  Magnifier shapeless(tEdits{{"~{draw_circle <entry;type=LENS;x=175;y=175;r=120>}", ""}});
  // The lens element alone is not enough: mLensPath is made from shapes of type LENS, and without
  // one Prepare fails and leaves the path null.
  EXPECT_FALSE(shapeless.view.Prepare());
  EXPECT_EQ(shapeless.view.mLensPath, nullptr);
  EXPECT_FALSE(cViewMagnifier(nullptr).Prepare());
  // The lens's own switches.
  Magnifier parts(tEdits{{"onlyp=no", "onlyp=yes"}});
  ASSERT_TRUE(parts.view.Prepare());
  EXPECT_TRUE(parts.view.OnlyParts());
}

// ---- shape ----

// A picture of 40 x 20: the left half red, the right half blue.
void load_svg(rObjSVG& svg) {
  const std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
      "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
      "<rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0000ff\"/></svg>";
  zef_test::svg_picture(svg, text);
}

struct ShapeTool {
  // The edit gives the SHAPEBOX a size of 160 x 80, which Layout reads, and puts the picture entry
  // after it. What is passed as before goes ahead of the picture, so a colour element there
  // applies to it.
  explicit ShapeTool(const std::string& angle = "0", const std::string& before = "")
      : root(tool_from_text(
            fixture_edited("shape_tool.txt",
                           {{"~{object <entry;type=SHAPEBOX;x=20;y=20;onpath=no>}",
                             "~{object <entry;type=SHAPEBOX;x=20;y=20;dx=160;dy=80;onpath=no>}" + before +
                                 "~[draw_svg <entry;x=0;y=0;width=40;height=20;angle=" + angle + ">]~]"}}),
            TOOL_TYPE, TYPE_TOOL_SHAPE)),
        view(root.get()),
        canvas(200, 200) {
    if (root) load_svg(*svg_of_entry(find_tool_entry(root.get(), DK_SVG, ROLE_NONE, false)));
  }
  zef_test::rRGBA Pixel(int32_t x, int32_t y) { return zef_test::pixel_at(canvas.bitmap, x, y); }

  std::unique_ptr<rSkinSingleRoot> root;
  cViewShape view;
  zef_test::Canvas canvas;
  cFontWinTT font;
};

TEST(ShapeView, TheExtentOfItsBoxAndThePictureOverTheDrag) {
  ShapeTool t;
  ASSERT_TRUE(t.view.Layout());
  EXPECT_EQ(t.view.Left(), 20);
  EXPECT_EQ(t.view.Width(), 160);
  EXPECT_EQ(t.view.Height(), 80);
  cHitTest hit;
  // Dragged right to left: the box is the same.
  t.view.Draw(&t.canvas.rs, &t.font, 180, 20, 20, 100, {.hit = &hit});
  ASSERT_TRUE(t.view.mExtent.mValid);
  // Left stays the smaller x although the drag began at 180. This differs from cViewSingle, where
  // the extent of a line or a rectangle keeps the sign of the drag.
  EXPECT_NEAR(t.view.Left(), 20, 0.01);
  EXPECT_NEAR(t.view.Right(), 180, 0.01);
  EXPECT_NEAR(t.view.Bottom(), 100, 0.01);
  // Sized from 40 x 20 to 160 x 80, the halves meet at x = 100, so 50 is red and 150 is blue. A
  // drag to the left does not mirror the picture.
  EXPECT_EQ(t.Pixel(50, 60).r, 255);
  EXPECT_EQ(t.Pixel(150, 60).b, 255);
  EXPECT_TRUE(hit.HitAt(100, 60));
  EXPECT_FALSE(hit.HitAt(100, 150));
  // Without own colours a red tint at alpha 100, under a master alpha of 100.
  zef_test::Canvas placing(200, 200);
  t.view.Draw(&placing.rs, &t.font, 20, 20, 180, 100, {.own_colours = false});
  const zef_test::rRGBA tinted = zef_test::pixel_at(placing.bitmap, 150, 60);
  // (150, 60) is in the blue half, so more red than blue there shows the tint took the place of
  // the picture's own colour.
  EXPECT_GT(tinted.a, 0);
  EXPECT_LT(tinted.a, 255);
  EXPECT_GT(tinted.r, tinted.b);
}

TEST(ShapeView, AZeroWidthDragDrawsNothing) {
  for (const auto& drag : {std::vector<double>{50, 20, 50, 100}, std::vector<double>{20, 60, 180, 60},
                           std::vector<double>{std::nan(""), 20, 180, 100}}) {
    ShapeTool t;
    // A valid extent is put in first, so the check below proves that Draw cleared it and did not
    // just leave it unset.
    t.view.mExtent.SetCorners(1, 1, 2, 2);
    t.view.Draw(&t.canvas.rs, &t.font, drag[0], drag[1], drag[2], drag[3], {});
    EXPECT_FALSE(t.view.mExtent.mValid);
    EXPECT_EQ(ink_columns(t.canvas.bitmap).first, -1);
  }
}

TEST(ShapeView, APictureWithAnAngleIsTurnedAboutItsCentreBeforeItIsSized) {
  ShapeTool t("90");
  t.view.Draw(&t.canvas.rs, &t.font, 20, 20, 180, 100, {});
  ASSERT_TRUE(t.view.mExtent.mValid);
  // Turned a quarter, the picture is 20 wide and 40 high before it is sized to 160 x 80:
  // the red half is now on top and the blue one below.
  rAffineMatrix m{};
  // The angle is applied first and the size after: 20 x 40 becomes 160 x 80 by factors of 8 across
  // and 2 down. In the other order the picture would end up 80 x 160 and not fit the box.
  ASSERT_TRUE(svg_turned_size_matrix(t.canvas.rs, svg_of_entry(find_tool_entry(t.root.get(), DK_SVG, ROLE_NONE, false))->Image(),
                                     90, 160, 80, m));
  zef_test::Canvas expected(200, 200);
  expected.rs.DrawSVG(svg_of_entry(find_tool_entry(t.root.get(), DK_SVG, ROLE_NONE, false))->Image(), &m, nullptr, 20, 20);
  EXPECT_EQ(pixels(t.canvas.bitmap), pixels(expected.bitmap));
  const auto [left, right] = ink_columns(t.canvas.bitmap);
  EXPECT_GE(left, 19);
  EXPECT_LE(right, 181);
  EXPECT_NE(t.Pixel(100, 40).r, t.Pixel(100, 90).r);
}

TEST(ShapeView, TheToolsPictureColourAndNoPictureNoExtent) {
  ShapeTool tinted("0", "~<svgcolor=[0,128,0,255]>");
  tinted.view.Draw(&tinted.canvas.rs, &tinted.font, 20, 20, 180, 100, {});
  EXPECT_EQ(tinted.Pixel(50, 60).g, 128);
  EXPECT_EQ(tinted.Pixel(50, 60).r, 0);
  EXPECT_EQ(tinted.canvas.rs.State().svgAlpha, 0) << "the SVG colour is cleared afterwards";
  std::unique_ptr<rSkinSingleRoot> bare = zef_test::tool_fixture("shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE);
  cViewShape view(bare.get());
  zef_test::Canvas canvas(200, 200);
  // Without a picture Draw leaves no extent, yet Layout afterwards still succeeds, as it does not
  // depend on the picture.
  view.Draw(&canvas.rs, nullptr, 20, 20, 180, 100, {});
  EXPECT_FALSE(view.mExtent.mValid);
  EXPECT_TRUE(view.Layout());
  EXPECT_FALSE(cViewShape(nullptr).Layout());
}

// ---- single elements ----

struct SingleTool {
  SingleTool(const char* fixture, uint8_t subtype, const tEdits& edits = {})
      : root(tool_from_text(fixture_edited(fixture, edits), TOOL_TYPE, subtype)), view(root.get()), canvas(200, 200) {}
  zef_test::rRGBA Pixel(int32_t x, int32_t y) { return zef_test::pixel_at(canvas.bitmap, x, y); }

  std::unique_ptr<rSkinSingleRoot> root;
  cViewSingle view;
  zef_test::Canvas canvas;
  cFontWinTT font;
};

std::string extent_text(const rViewBox& box) {
  char text[120];
  // %g keeps six significant digits, so tiny rounding errors do not show in the text, and whole
  // numbers come without a decimal point.
  std::snprintf(text, sizeof text, "%g,%g w=%g h=%g %s", box.mX1, box.mY1, box.mWidth, box.mHeight,
                box.mValid ? "valid" : "invalid");
  return text;
}

TEST(SingleView, LayoutFromTheToolsOwnElement) {
  struct Row {
    const char* fixture;
    uint8_t subtype;
    tEdits edits;
    bool laid_out;
    const char* extent;
  } rows[] = {
      {"line_tool.txt", TYPE_TOOL_LINE, {}, true, "10,90 w=180 h=-80 valid"},
      {"ellipse_tool.txt", TYPE_TOOL_ELLIPSE, {}, true, "60,20 w=80 h=60 valid"},
      {"ellipse_tool.txt", TYPE_TOOL_ELLIPSE, {{"ellipse=yes;rh=30", "ellipse=no"}}, true, "60,10 w=80 h=80 valid"},
      {"rectangle_tool.txt", TYPE_TOOL_RECTANGLE, {}, true, "20,20 w=160 h=60 valid"},
      {"rectangle_tool.txt", TYPE_TOOL_RECTANGLE, {{"x=20;y=20;dx=160;dy=60", "x1=20;y1=30;x2=120;y2=40"}}, true,
       "20,30 w=100 h=10 valid"},
      // A line tool's document read as another subtype: the wrong element is not found.
      {"line_tool.txt", TYPE_TOOL_RECTANGLE, {}, false, "0,0 w=0 h=0 invalid"},
      {"line_tool.txt", TYPE_TOOL_SHAPE, {}, false, "0,0 w=0 h=0 invalid"},
  };
  // A signed size tells the line's direction: 10,90 with w=180 and h=-80 ends at (190, 10). With
  // ellipse=no the radius of 40 counts both ways, so the box is 80 x 80 from 60,10; with rh=30 it
  // is 60 high and starts at y = 20.
  for (const Row& row : rows) {
    SingleTool t(row.fixture, row.subtype, row.edits);
    ASSERT_NE(t.root, nullptr) << row.fixture;
    EXPECT_EQ(t.view.Layout(), row.laid_out) << row.fixture << " " << int(row.subtype);
    EXPECT_EQ(extent_text(t.view.mExtent), row.extent) << row.fixture << " " << int(row.subtype);
  }
  EXPECT_FALSE(cViewSingle(nullptr).Layout());
}

TEST(SingleView, ALineBetweenThePointsRightToLeft) {
  SingleTool t("line_tool.txt", TYPE_TOOL_LINE);
  cHitTest hit;
  t.view.Draw(&t.canvas.rs, &t.font, 190, 100, 10, 100, {.hit = &hit});
  EXPECT_EQ(extent_text(t.view.mExtent), "190,100 w=-180 h=0 valid");
  EXPECT_EQ(t.view.Width(), -180);
  // In the tool's pen: red, 4 wide.
  EXPECT_EQ(t.Pixel(100, 100).r, 200);
  // A pen of 4 about y = 100 covers 98 to 102, so 101 is still inside and 104 is not.
  EXPECT_EQ(t.Pixel(100, 101).a, 255);
  EXPECT_EQ(t.Pixel(100, 104).a, 0);
  EXPECT_TRUE(hit.HitAt(100, 100));
  // Not in its own colours: translucent red at master alpha 100.
  SingleTool placing("line_tool.txt", TYPE_TOOL_LINE);
  placing.view.Draw(&placing.canvas.rs, &placing.font, 190, 100, 10, 100, {.own_colours = false});
  EXPECT_NEAR(placing.Pixel(100, 100).a, 200 * 100 / 255, 3);
  // A line of no length draws nothing.
  SingleTool dot("line_tool.txt", TYPE_TOOL_LINE);
  dot.view.Draw(&dot.canvas.rs, &dot.font, 50, 50, 50, 50, {});
  EXPECT_FALSE(dot.view.mExtent.mValid);
  EXPECT_EQ(ink_columns(dot.canvas.bitmap).first, -1);
}

TEST(SingleView, AnEllipseWithoutItsOwnYRadiusIsACircleOfTheLargerHalf) {
  struct Row {
    const char* name;
    tEdits edits;
    double x1, y1, x2, y2;
    double cx, cy, rx, ry;
  } rows[] = {
      {"a circle from (0, 0) to (10, 30)", {{"ellipse=yes;rh=30", "ellipse=no"}}, 0, 0, 10, 30, -5, 15, 15, 15},
      {"a circle dragged left and up", {{"ellipse=yes;rh=30", "ellipse=no"}}, 100, 100, 40, 90, 70, 120, 30, 30},
      {"an ellipse", {}, 100, 50, 160, 90, 130, 70, 30, 20},
  };
  for (const Row& row : rows) {
    // The radius is half the longer side, and the circle is set back from the second point. From
    // (0, 0) to (10, 30) the halves are 5 and 15, so the radius is 15 and the centre (10 - 15, 30
    // - 15) = (-5, 15). Dragged left and up the signs turn: 40 + 30 = 70 and 90 + 30 = 120.
    SingleTool t("ellipse_tool.txt", TYPE_TOOL_ELLIPSE, row.edits);
    t.view.Draw(&t.canvas.rs, &t.font, row.x1, row.y1, row.x2, row.y2, {.with_shadows = false});
    char expected[120];
    // Unlike a line's, this box has positive sizes even when dragged left: the second row gives 70
    // - 30 = 40, 120 - 30 = 90 and 60 x 60.
    std::snprintf(expected, sizeof expected, "%g,%g w=%g h=%g valid", row.cx - row.rx, row.cy - row.ry, 2 * row.rx,
                  2 * row.ry);
    EXPECT_EQ(extent_text(t.view.mExtent), expected) << row.name;
    // The ellipse in the tool's fill, drawn as the renderer draws one there.
    zef_test::Canvas reference(200, 200);
    reference.rs.SetFillColor(0x80008000u);
    reference.rs.Ellipse(nullptr, row.cx, row.cy, row.rx, row.ry);
    EXPECT_EQ(pixels(t.canvas.bitmap), pixels(reference.bitmap)) << row.name;
    // With a hit test the ellipse is drawn into it first, invisibly.
    zef_test::Canvas hit_canvas(200, 200);
    cHitTest hit;
    t.view.Draw(&hit_canvas.rs, &t.font, row.x1, row.y1, row.x2, row.y2, {.with_shadows = false, .hit = &hit});
    // In the first row the centre is at x = -5, off the canvas, so the test is made at x = 1,
    // which is still inside the circle as that reaches to x = 10.
    EXPECT_TRUE(hit.HitAt(int32_t(std::max(row.cx, 1.0)), int32_t(row.cy))) << row.name;
    EXPECT_FALSE(hit.HitAt(199, 199)) << row.name;
  }
}

TEST(SingleView, RectangleCornersByPairsByRadiusOrPlain) {
  struct Row {
    const char* name;
    std::string corners;
    bool top_left_round, top_right_round;
  } rows[] = {
      {"corners by pairs", ";indc=yes;xtl=20;ytl=20;xtr=0;ytr=0", true, false},
      {"one radius", ";cr=20", true, true},
      {"plain", "", false, false},
  };
  for (const Row& row : rows) {
    SingleTool t("rectangle_tool.txt", TYPE_TOOL_RECTANGLE, {{"dx=160;dy=60", "dx=160;dy=60" + row.corners}});
    ASSERT_NE(t.root, nullptr) << row.name;
    cHitTest hit;
    t.view.Draw(&t.canvas.rs, &t.font, 180, 150, 20, 50, {.with_shadows = false, .hit = &hit});
    EXPECT_EQ(extent_text(t.view.mExtent), "180,150 w=-160 h=-100 valid") << row.name;
    EXPECT_NE(t.Pixel(100, 100).a, 0) << row.name;
    // (21, 51) is just inside the corner. With a radius of 20 the arc's centre is (40, 70), about
    // 26 away, so a round corner leaves the pixel empty.
    EXPECT_EQ(t.Pixel(21, 51).a == 0, row.top_left_round) << row.name;
    EXPECT_EQ(t.Pixel(178, 51).a == 0, row.top_right_round) << row.name;
    // The hit test holds the whole rectangle, drawn invisibly in its corner shape.
    EXPECT_TRUE(hit.HitAt(100, 100)) << row.name;
    EXPECT_EQ(hit.HitAt(21, 51) == 0, row.top_left_round) << row.name;
  }
  // The tool's shadow only with shadows.
  for (bool shadows : {false, true}) {
    SingleTool t("rectangle_tool.txt", TYPE_TOOL_RECTANGLE);
    t.view.Draw(&t.canvas.rs, &t.font, 20, 50, 180, 150, {.with_shadows = shadows});
    // The rectangle ends at (180, 150), so ink at (181, 152) can come from the shadow alone.
    EXPECT_EQ(t.Pixel(181, 152).a != 0, shadows) << shadows;
  }
  // A rectangle of no height draws nothing.
  SingleTool flat("rectangle_tool.txt", TYPE_TOOL_RECTANGLE);
  flat.view.Draw(&flat.canvas.rs, &flat.font, 20, 50, 180, 50, {});
  EXPECT_FALSE(flat.view.mExtent.mValid);
  EXPECT_EQ(ink_columns(flat.canvas.bitmap).first, -1);
}

}  // namespace
