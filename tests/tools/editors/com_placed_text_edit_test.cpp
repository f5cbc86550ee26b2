// The editors' copies of placed callouts and text tools: the text split into lines and
// back, what typing, aligning, a locale and the spacing change in the copy (and never in
// the placed tool), what Apply carries over, and the preview's picture.
#include "tools/editors/com_placed_text_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_canvas_patterns.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/system/zef_i18n.h"
#include "framework/render/text/zef_font.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/views/zef_test_views.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

using zef_test::fixture_edited;
using zef_test::tool_from_text;

// A callout whose text shape is a red rectangle with a blue border and a black shadow
// cast 4 pixels to the lower right, 120 x 60 at (10, 10).
constexpr const char* cnRedCallout = R"(~}
~\tool@text\
  ~<scdx = 200.0000 >
  ~<scdy = 120.0000 >
  ~{initialize}
  ~<IsElements = no>
  ~[tooltext<group>]
    ~<fillcolor=[255,0,0,255]>
    ~<pencolor=[0,0,255,255]>
    ~<penwidth=2>
    ~{shadow <drop=4;effect=SOLID;blur=0;track=SE;fromfill=no>}
    ~<shadowcolor=[0,0,0,255]>
    ~[foreach<group;type=TEXTSHAPE>]
      ~{draw_rectangle <entry;type=SHAPE;x=10;y=10;dx=120;dy=60>}
      ~{object <entry;type=SHAPEBOX;x=10;y=10;dx=120;dy=60>}
      ~<textspacing=2>
      ~{object <entry;type=TEXTBOX;x=20;y=20;mask="Hi";dx=100;dy=40;align=CENTER>}
    ~]
  ~]
~\\
)";

std::vector<std::string> numbered_lines(int32_t count) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(PlacedTextEdit, TextToLinesAndBack) {
  const std::vector<std::string> forty = numbered_lines(40);
  struct rCase {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a|b", {"a", "b"}},
      {"", {}},
      {"a||b", {"a", "", "b"}},
      {"a|", {"a", ""}},
      {"|", {"", ""}},
      {text_lines_join(forty), forty},
  };
  for (const rCase& c : cases) {
    EXPECT_EQ(text_lines_split(c.text), c.lines) << c.text;
    EXPECT_EQ(text_lines_join(c.lines), c.text) << c.text;
  }
  EXPECT_EQ(text_lines_split(cases[5].text).size(), 40u);
}

// A placed callout laid out as the canvas leaves it, and what the editor made of it.
struct PlacedCallout {
  explicit PlacedCallout(const std::string& text) : root(tool_from_text(text, TOOL_TEXT)), view(root.get()) {
    EXPECT_TRUE(view.Layout(&canvas.rs, &font, 1));
  }
  rObject* Object(rSkinObject* of, uint8_t role) const {
    return object_of_entry(find_tool_entry(of, DK_OBJECT, role, false));
  }
  std::unique_ptr<rSkinSingleRoot> root;
  cViewCallout view;
  zef_test::Canvas canvas{300, 200};
  cFontWinTT font;
};

TEST(PlacedTextEdit, CalloutModesEditTheirTextInTheCopyOnly) {
  struct rCase {
    int32_t mode;
    bool edits_custom_text;
  } cases[] = {{PLACED_EDIT_ANNOTATION, false}, {PLACED_EDIT_NUMBERING, true}};
  for (const rCase& c : cases) {
    PlacedCallout placed(zef_test::read_file(zef_test::views_fixture("callout_full.txt")));
    placed.view.mCustomText = "7a";
    cPlacedCalloutEdit edit(&placed.view, c.mode);
    ASSERT_TRUE(edit.HasCopy());
    ASSERT_TRUE(edit.HasElement()) << c.mode;
    EXPECT_EQ(edit.EditedText(), c.edits_custom_text ? "7a" : "Hello|world");
    edit.StoreText("New|text||here");
    EXPECT_EQ(edit.View()->mCustomText, c.edits_custom_text ? "New|text||here" : "7a") << c.mode;
    EXPECT_EQ(placed.Object(edit.Copy(), ROLE_TEXTBOX)->mask, c.edits_custom_text ? "Hello|world" : "New|text||here");
    // The placed tool is untouched until Apply.
    EXPECT_EQ(placed.view.mCustomText, "7a");
    EXPECT_EQ(placed.Object(placed.root.get(), ROLE_TEXTBOX)->mask, "Hello|world");
    ASSERT_TRUE(edit.Apply());
    EXPECT_EQ(placed.view.mCustomText, c.edits_custom_text ? "New|text||here" : "7a") << c.mode;
    EXPECT_EQ(placed.Object(placed.root.get(), ROLE_TEXTBOX)->mask,
              c.edits_custom_text ? "Hello|world" : "New|text||here");
  }
}

TEST(PlacedTextEdit, CalloutApplyCarriesSpacingAlignmentLocaleAndLayout) {
  PlacedCallout placed(cnRedCallout);
  cPlacedCalloutEdit edit(&placed.view, PLACED_EDIT_ANNOTATION);
  ASSERT_TRUE(edit.HasSpacing());
  EXPECT_EQ(edit.Spacing(), 2);
  edit.StoreText("A much longer annotation|over two lines");
  edit.SetSpacing(7.5);
  edit.SetAlignment(ALIGN_RIGHT);
  edit.SetLocale("de", "AT", "");
  zef_test::Canvas preview(400, 300);
  cFontWinTT font;
  ASSERT_TRUE(edit.RenderPreview(preview.rs, font, 400, 300));
  rObject* shown = placed.Object(placed.root.get(), ROLE_TEXTBOX);
  ASSERT_NE(edit.PlacedSpacing(), nullptr);
  EXPECT_EQ(edit.PlacedSpacing()->value.number, 2);
  EXPECT_EQ(shown->align, ALIGN_CENTER);
  EXPECT_EQ(shown->lang, "");
  ASSERT_TRUE(edit.Apply());
  EXPECT_EQ(edit.PlacedSpacing()->value.number, 7.5);
  EXPECT_EQ(shown->mask, "A much longer annotation|over two lines");
  EXPECT_EQ(shown->align, ALIGN_RIGHT);
  EXPECT_EQ(shown->lang + "-" + shown->cntr, "de-AT");
  // The placed view now holds the preview's layout of the longer text.
  EXPECT_EQ(placed.view.mTextExtent.mWidth, edit.View()->mTextExtent.mWidth);
  EXPECT_GT(placed.view.mTextExtent.mWidth, 60);
  EXPECT_EQ(placed.view.mBody.mWidth, edit.View()->mBody.mWidth);
}

TEST(PlacedTextEdit, CalloutWithoutElementOrSpacing) {
  // The bare callout has no text box: typing changes nothing; its numbering group holds no
  // spacing, and a placed view never laid out has found no group to take one from.
  PlacedCallout bare(zef_test::read_file(zef_test::views_fixture("callout_bare.txt")));
  cPlacedCalloutEdit annotation(&bare.view, PLACED_EDIT_ANNOTATION);
  EXPECT_FALSE(annotation.HasElement());
  annotation.StoreText("typed");
  EXPECT_EQ(annotation.EditedText(), "");
  EXPECT_FALSE(annotation.HasSpacing());
  annotation.SetSpacing(3);

  auto root = tool_from_text(cnRedCallout, TOOL_TEXT);
  cViewCallout never_laid_out(root.get());
  cPlacedCalloutEdit unfound(&never_laid_out, PLACED_EDIT_ANNOTATION);
  EXPECT_TRUE(unfound.HasElement());
  EXPECT_EQ(unfound.PlacedSpacing(), nullptr);
  EXPECT_EQ(unfound.CopySpacing(), nullptr);

  // No tool: nothing is copied, and Apply carries nothing.
  cViewCallout empty(nullptr);
  cPlacedCalloutEdit none(&empty, PLACED_EDIT_NUMBERING);
  EXPECT_FALSE(none.HasCopy());
  EXPECT_FALSE(none.Apply());
}

// A placed text tool with a spacing command before its string.
struct PlacedText {
  PlacedText()
      : root(tool_from_text(fixture_edited("text_tool.txt", {{"    ~{draw_string <entry;x=10",
                                                                "    ~<textspacing=3>\n    ~{draw_string <entry;x=10"},
                                                               {"text=\"Sample\"", "text=\"Sample|second line\""}}),
                            TOOL_TYPE, TYPE_TOOL_TEXT)),
        view(root.get()) {
    EXPECT_TRUE(view.Layout(&canvas.rs, &font));
  }
  rObjString* String(rSkinObject* of) const { return string_of_entry(find_tool_entry(of, DK_STRING, ROLE_NONE, false)); }
  std::unique_ptr<rSkinSingleRoot> root;
  cViewText view;
  zef_test::Canvas canvas{300, 200};
  cFontWinTT font;
};

// Each change is laid out again in the preview: the picture differs from the one before.
TEST(PlacedTextEdit, TextToolChangesRelayOutThePreview) {
  PlacedText placed;
  cPlacedTextToolEdit edit(&placed.view);
  ASSERT_TRUE(edit.HasElement());
  ASSERT_TRUE(edit.HasSpacing());
  EXPECT_EQ(edit.EditedText(), "Sample|second line");
  cFontWinTT font;
  auto picture = [&] {
    zef_test::Canvas preview(300, 200);
    EXPECT_TRUE(edit.RenderPreview(preview.rs, font, 300, 200));
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < 200; ++y) pixels.insert(pixels.end(), preview.bitmap.ScanLine(y), preview.bitmap.ScanLine(y) + 1200);
    return pixels;
  };
  struct rStep {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"text", [&] { edit.StoreText("Sample|2nd line"); }},
      {"alignment", [&] { edit.SetAlignment(ALIGN_RIGHT); }},
      {"spacing", [&] { edit.SetSpacing(20); }},
  };
  std::vector<uint8_t> before = picture();
  for (const rStep& step : steps) {
    step.change();
    std::vector<uint8_t> after = picture();
    EXPECT_NE(after, before) << step.name;
    before = std::move(after);
  }
  // A locale is looked up again at once.
  ASSERT_NE(edit.View()->mLocale, nullptr);
  EXPECT_EQ(std::string(edit.View()->mLocale->language), "en");
  edit.SetLocale("ru", "RU", "");
  picture();
  ASSERT_NE(edit.View()->mLocale, nullptr);
  EXPECT_EQ(std::string(edit.View()->mLocale->language) + "-" + edit.View()->mLocale->country, "ru-RU");
  EXPECT_EQ(placed.String(placed.root.get())->text, "Sample|second line");
}

TEST(PlacedTextEdit, TextToolApplyCopiesTextSpacingAndExtent) {
  PlacedText placed;
  cPlacedTextToolEdit edit(&placed.view);
  edit.StoreText("One|two|three");
  edit.SetSpacing(9);
  edit.SetAlignment(ALIGN_LEFT);
  zef_test::Canvas preview(300, 200);
  cFontWinTT font;
  ASSERT_TRUE(edit.RenderPreview(preview.rs, font, 300, 200));
  const double placed_height = placed.view.Height();
  ASSERT_TRUE(edit.Apply());
  rObjString* string = placed.String(placed.root.get());
  EXPECT_EQ(string->text, "One|two|three");
  EXPECT_EQ(string->align, ALIGN_LEFT);
  EXPECT_EQ(edit.PlacedSpacing()->value.number, 9);
  EXPECT_EQ(placed.view.Height(), edit.View()->Height());
  EXPECT_GT(placed.view.Height(), placed_height);
  // Its next layout gives the same box for what its string now holds.
  const rViewBox copied = placed.view.mExtent;
  ASSERT_TRUE(placed.view.Layout(&placed.canvas.rs, &placed.font));
  EXPECT_DOUBLE_EQ(placed.view.Width(), copied.mWidth);
  EXPECT_DOUBLE_EQ(placed.view.Height(), copied.mHeight);
}

// ---- the preview ----

struct Preview {
  Preview(int32_t width, int32_t height) : width(width), height(height), shown(width, height), pattern(width, height) {
    paint_canvas_pattern(pattern.rs, width, height, CANVAS_PATTERN_CONFIGURED);
  }
  bool Red(int32_t x, int32_t y) {
    const zef_test::rRGBA p = zef_test::pixel_at(shown.bitmap, x, y);
    return p.r > 200 && p.g < 60 && p.b < 60;
  }
  bool Dark(int32_t x, int32_t y) {
    const zef_test::rRGBA p = zef_test::pixel_at(shown.bitmap, x, y);
    return p.r < 60 && p.g < 60 && p.b < 60;
  }
  bool Background(int32_t x, int32_t y) {
    const zef_test::rRGBA a = zef_test::pixel_at(shown.bitmap, x, y), b = zef_test::pixel_at(pattern.bitmap, x, y);
    return a.r == b.r && a.g == b.g && a.b == b.b;
  }
  int32_t width, height;
  zef_test::Canvas shown, pattern;
  cFontWinTT font;
};

TEST(PlacedTextEdit, PreviewShowsTheToolUnplacedOneToOneOrScaledDown) {
  PlacedCallout placed(cnRedCallout);
  // Placed far away: the preview shows it unplaced all the same, in its own colours.
  placed.view.SetPlacement(900, 900, 1000, 1000);
  cPlacedCalloutEdit edit(&placed.view, PLACED_EDIT_ANNOTATION);

  Preview large(400, 300);
  ASSERT_TRUE(edit.RenderPreview(large.shown.rs, large.font, 400, 300));
  const double w = edit.ShownWidth(), h = edit.ShownHeight();
  EXPECT_NEAR(w, 142, 2);  // the rectangle with its pen, 10 pixels on every side
  EXPECT_NEAR(h, 82, 2);
  EXPECT_DOUBLE_EQ(edit.ShownLeft(), edit.View()->Left() - 10);
  // 1:1 and centred: the rectangle's corner lies where the box's offset puts it.
  const double dx = (400 - w) / 2 - edit.ShownLeft(), dy = (300 - h) / 2 - edit.ShownTop();
  const int32_t x1 = int32_t(dx + 10), y1 = int32_t(dy + 10), x2 = int32_t(dx + 130), y2 = int32_t(dy + 70);
  EXPECT_TRUE(large.Red(x1 + 4, y1 + 4));
  EXPECT_TRUE(large.Red(x2 - 4, y2 - 4));
  EXPECT_TRUE(large.Background(x1 - 4, y1 - 4));
  EXPECT_TRUE(large.Dark(x2 + 3, y2 + 3)) << "its shadow";
  EXPECT_TRUE(large.Background(x1 - 11, (y1 + y2) / 2));
  EXPECT_TRUE(large.Dark(0, 0) && large.Dark(399, 299) && large.Dark(200, 0)) << "the frame";

  // Too large for the area: scaled into it, the aspect kept, centred across.
  Preview small(100, 50);
  ASSERT_TRUE(edit.RenderPreview(small.shown.rs, small.font, 100, 50));
  const double scale = 50 / h;
  const double sx = (100 - w * scale) / 2 - edit.ShownLeft() * scale, sy = -edit.ShownTop() * scale;
  EXPECT_TRUE(small.Red(int32_t(sx + 16 * scale), int32_t(sy + 16 * scale)));
  EXPECT_TRUE(small.Red(int32_t(sx + 124 * scale), int32_t(sy + 64 * scale)));
  EXPECT_TRUE(small.Background(int32_t(sx + 2), 25));
  EXPECT_TRUE(small.Background(int32_t(sx + w * scale + 2), 25));
  EXPECT_TRUE(small.Background(int32_t(sx - 2), 25));
}

TEST(PlacedTextEdit, PreviewOfAFailedLayoutShowsTheBackgroundAndFrame) {
  // A text shape resized around its text needs a reference box with a size.
  PlacedCallout placed(cnRedCallout);
  placed.view.mAutoResizeText = true;
  cPlacedCalloutEdit edit(&placed.view, PLACED_EDIT_ANNOTATION);
  auto box = find_tool_entry(edit.Copy(), DK_OBJECT, ROLE_SHAPEBOX, false);
  ASSERT_NE(box, nullptr);
  object_of_entry(box)->box.SetNumber(PLACE_WIDTH, edit.Copy(), 0);
  Preview preview(200, 120);
  EXPECT_FALSE(edit.RenderPreview(preview.shown.rs, preview.font, 200, 120));
  int32_t drawn = 0;
  for (int32_t y = 1; y < 119; ++y)
    for (int32_t x = 1; x < 199; ++x) drawn += !preview.Background(x, y);
  EXPECT_EQ(drawn, 0);
  EXPECT_TRUE(preview.Dark(0, 60) && preview.Dark(199, 60) && preview.Dark(100, 119));
}

}  // namespace

// Keystrokes in the built-in callout, whose shadow falls from the fill and from every glyph:
// one context draws the previews one after another (its kept shadow masks warm), and each
// picture must be, byte for byte, the one a fresh context draws. A kept mask used for a glyph
// or a body that moved by a fraction, grew or was scaled would show. Letters typed at the
// start, in the middle and at the end, taken back, a line added; a text of 300 lines, whose
// glyphs' shadows are more than the masks kept (the oldest pushed out while it is drawn); with
// the shadow blurred, solid and without one; shown scaled down, 1:1 and very small.
TEST(PlacedTextEdit, CalloutKeystrokesDrawnWarmAsDrawnFresh) {
  const std::string built_in =
      zef_test::read_file(std::string(ZEF_FIXTURES_DIR) + "/../../resources/tools/embed_callout1.txt");
  const std::string shadow = "~{shadow <drop=3;effect=BLUR;blur=3;track=SE;fromfill=yes;name=user_Shadow>}";
  const size_t at = built_in.find(shadow);
  ASSERT_NE(at, std::string::npos);
  auto with_shadow = [&](const std::string& replaced) {
    return std::string(built_in).replace(at, shadow.size(), replaced);
  };
  struct rTool {
    const char* name;
    std::string text;
  } const tools[] = {
      {"blurred shadow", built_in},
      {"solid shadow", with_shadow("~{shadow <drop=2;effect=SOLID;blur=0;track=NW;fromfill=yes;name=user_Shadow>}")},
      {"no shadow", with_shadow("")},
  };
  auto lines = [](int32_t count, int32_t changed, const std::string& line) {
    std::vector<std::string> all;
    for (int32_t i = 1; i <= count; ++i) {
      all.push_back(i == changed ? line : "Line " + std::to_string(i) + " of the annotation");
    }
    return text_lines_join(all);
  };
  const std::string thirty = lines(30, 0, "");
  struct rStep {
    const char* name;
    std::string text;
  } const steps[] = {
      {"30 lines", thirty},
      {"typed at the start", lines(30, 1, "xLine 1 of the annotation")},
      {"typed in the middle", lines(30, 15, "Line 15 of thex annotation")},
      {"typed at the end", thirty + "x"},
      {"taken back", thirty},
      {"one letter less in the middle", lines(30, 15, "Line 15 of th annotation")},
      {"a line added", thirty + "|"},
      {"300 lines", lines(300, 0, "")},
      {"30 lines after 300", thirty},
      {"typed at the end again", thirty + "x"},
  };
  const int32_t sizes[][2] = {{400, 300}, {900, 700}, {60, 45}};
  cFontWinTT font;
  for (const rTool& tool : tools) {
    PlacedCallout placed(tool.text);
    for (const auto& size : sizes) {
      const int32_t width = size[0], height = size[1];
      cPlacedCalloutEdit edit(&placed.view, PLACED_EDIT_ANNOTATION);
      zef_test::Canvas warm(width, height);
      auto pixels = [&](zef_test::Canvas& canvas) {
        std::vector<uint8_t> all;
        for (int32_t y = 0; y < height; ++y) {
          all.insert(all.end(), canvas.bitmap.ScanLine(y), canvas.bitmap.ScanLine(y) + 4 * width);
        }
        return all;
      };
      for (const rStep& step : steps) {
        const std::string what = std::string(tool.name) + ", " + step.name + ", " + std::to_string(width);
        edit.StoreText(step.text);
        ASSERT_TRUE(edit.RenderPreview(warm.rs, font, width, height)) << what;
        zef_test::Canvas fresh(width, height);
        ASSERT_TRUE(edit.RenderPreview(fresh.rs, font, width, height)) << what;
        EXPECT_TRUE(pixels(warm) == pixels(fresh)) << what;
      }
    }
  }
}
