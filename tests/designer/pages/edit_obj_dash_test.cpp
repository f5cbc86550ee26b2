// The pen dash page offscreen over the recording host: patterns typed and read into pairs,
// every apply told, the start made "0" on show and applied as a value, and the dashed
// strokes of the preview.
#include "designer/pages/edit_obj_dash.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/designer/pages/com_style_page_fixture.h"

namespace {

using page_test::leave;
using page_test::pixel_near;
using page_test::press_key;
using page_test::type_text;

struct DashPage : page_test::StylePage {
  TEditObjDash& OpenDash(const std::string& properties) {
    return OpenKind<TEditObjDash>("~{pendash <" + properties + ">}", DK_PEN_DASH,
                                  [](rDrawEntry& e) { e.name = "me"; });
  }
};

std::string pairs_of(const rObjPenDash& dash) {
  std::string text;
  for (int32_t i = 1; i <= dash.Dashes().Count(); ++i)
    text += "(" + std::to_string(int(dash.Dashes().At(i)->dash)) + "," + std::to_string(int(dash.Dashes().At(i)->gap)) + ")";
  return text;
}

TEST_F(DashPage, PatternsAreReadIntoPairsAndEveryApplyTells) {
  auto& page = OpenDash("dash=\"6-3\";start=2");
  EXPECT_EQ(page.ValX1().Text(), "6-3");
  EXPECT_EQ(page.ValX1().Color(), CLR_GREEN);
  EXPECT_EQ(page.ValY1().Text(), "2");
  const struct {
    const char* typed;
    TColorIndex color;
    const char* pairs;
  } rows[] = {
      {"4-2", CLR_GREEN, "(4,2)"},     {"4 - 2", CLR_GREEN, "(4,2)"}, {"4-2-1", CLR_GREEN, "(4,2)"},
      {"4-2-1-3", CLR_GREEN, "(4,2)(1,3)"}, {"4-x", CLR_RED, ""},    {"", CLR_GREEN, ""},
      {"x", CLR_RED, ""},
  };
  for (const auto& row : rows) {
    type_text(page.ValX1().Edit(), row.typed);
    if (!*row.typed) press_key(page.ValX1().Edit(), Qt::Key_Backspace);
    EXPECT_EQ(page.ValX1().Color(), CLR_ORANGE) << row.typed;
    press_key(page.ValX1().Edit(), Qt::Key_Return);
    EXPECT_EQ(page.ValX1().Color(), row.color) << row.typed;
    EXPECT_EQ(pairs_of(*page.Element()), row.pairs) << row.typed;
    EXPECT_EQ(page.Element()->DashText(), row.typed);
    EXPECT_EQ(host.Calls(), "changed me") << row.typed;
  }
  // The same text entered again, and a text typed and left, tell the designer too.
  press_key(page.ValX1().Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "changed me");
  type_text(page.ValX1().Edit(), "5-5");
  leave(page.ValX1().Edit());
  EXPECT_EQ(pairs_of(*page.Element()), "(5,5)");
  EXPECT_EQ(host.Calls(), "changed me");
  // A text still pending when the page closes is applied then.
  type_text(page.ValX1().Edit(), "8-1");
  property_page_close(this->page);
  EXPECT_EQ(pairs_of(*pen_dash_of_entry(entry)), "(8,1)");
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(DashPage, AnEmptyStartBecomesZeroOnShowUntold) {
  auto& page = OpenDash("dash=\"4-2\"");
  EXPECT_EQ(page.ValY1().Text(), "0");
  EXPECT_EQ(page.ValY1().Color(), CLR_GREEN);
  EXPECT_NE(zef_test::line_of(*entry).find("start=\"0\""), std::string::npos) << zef_test::line_of(*entry);
  EXPECT_EQ(host.Calls(), "");
  // The start applies as every value does.
  type_text(page.ValY1().Edit(), "w");
  press_key(page.ValY1().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.ValY1().Color(), CLR_RED);
  EXPECT_EQ(host.Calls(), "changed me");
  type_text(page.ValY1().Edit(), "scdx/50");
  press_key(page.ValY1().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.ValY1().Color(), CLR_GREEN);
  EXPECT_EQ(page.Element()->Start(), 5);
  EXPECT_EQ(host.Calls(), "changed me");
  press_key(page.ValY1().Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "");
  // A pattern stored invalid shows red and is kept as written.
  auto& bad = OpenDash("dash=\"4-y\";start=1");
  EXPECT_EQ(bad.ValX1().Text(), "4-y");
  EXPECT_EQ(bad.ValX1().Color(), CLR_RED);
  EXPECT_EQ(bad.ValY1().Text(), "1");
  EXPECT_EQ(host.Calls(), "");
}

// ---- the preview on a canvas of its own ----

struct DashPreview : ::testing::Test {
  zef_test::rCanvas& Draw(std::vector<rDashItem> dashes, double start = 0) {
    canvas = std::make_unique<zef_test::rCanvas>(145, 145);
    const rDashPreview copy{std::move(dashes), start};
    paint_checker_preview(canvas->rs, 145, 145, [&](cRendererSurface& rs, int32_t width, int32_t height) {
      dash_preview_draw(rs, width, height, copy);
    });
    return *canvas;
  }
  // Pixels of about the colour inside the frame.
  int32_t Count(uint32_t argb) {
    int32_t n = 0;
    for (int32_t y = 1; y < 144; ++y)
      for (int32_t x = 1; x < 144; ++x) n += pixel_near(canvas->At(x, y), argb, 40) ? 1 : 0;
    return n;
  }
  std::unique_ptr<zef_test::rCanvas> canvas;
};

TEST_F(DashPreview, WithoutPairsTheStrokesAreSolid) {
  zef_test::rCanvas& solid = Draw({});
  EXPECT_TRUE(pixel_near(solid.At(72, 125), 0xFF008000u)) << solid.At(72, 125);
  EXPECT_TRUE(pixel_near(solid.At(20, 60), 0xFF000000u)) << solid.At(20, 60);
  EXPECT_TRUE(pixel_near(solid.At(115, 62), 0xFFFF0000u)) << solid.At(115, 62);
  // The frame is solid and one pixel wide.
  EXPECT_TRUE(pixel_near(solid.At(0, 40), 0xFF000000u));
  EXPECT_TRUE(pixel_near(solid.At(1, 36), 0xFFE6E6E6u));
}

TEST_F(DashPreview, PairsCutEveryStrokeAndTheStartShiftsThem) {
  Draw({});
  const int32_t green = Count(0xFF008000u), black = Count(0xFF000000u), red = Count(0xFFFF0000u);
  Draw({{2, 40}});
  EXPECT_LT(Count(0xFF008000u) * 4, green);
  EXPECT_LT(Count(0xFF000000u) * 2, black);
  EXPECT_LT(Count(0xFFFF0000u) * 4, red);
  const std::vector<uint8_t> unshifted = canvas->Pixels();
  Draw({{2, 40}}, 10);
  EXPECT_NE(canvas->Pixels(), unshifted);
  // The frame stays solid after dashes.
  for (int32_t y = 1; y < 144; y += 7) EXPECT_TRUE(pixel_near(canvas->At(0, y), 0xFF000000u)) << y;
}

TEST_F(DashPage, ThePreviewDrawsThePatternApplied) {
  auto& page = OpenDash("dash=\"\";start=0");
  EXPECT_EQ(page.Preview().Panel()->geometry(), QRect(131, 100, 145, 145));
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 72, 125), 0xFF008000u, 40));
  type_text(page.ValX1().Edit(), "2-40");
  press_key(page.ValX1().Edit(), Qt::Key_Return);
  type_text(page.ValY1().Edit(), "10");
  press_key(page.ValY1().Edit(), Qt::Key_Return);
  // From 20 with the start at 10, x = 72 lies 62 into the pattern of 42: in a gap.
  EXPECT_FALSE(pixel_near(PreviewAt(page.Preview(), 72, 125), 0xFF008000u, 40));
  EXPECT_EQ(tool->depth, 0);
}

}  // namespace
