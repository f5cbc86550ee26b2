// Every kind of view drawn as a composition shows it, compared with pictures checked by eye
// once (tests/fixtures/views/view_*.png, tests/support/zef_test_golden.h). Each picture is a
// grid of four drawings of the tool on white: in its own colours (top row) and as a tool
// being placed (bottom row), with shadows (left) and without (right).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"
#include "support/zef_test_golden.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/support/zef_test_image.h"
#include "tests/views/zef_test_views.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

using zef_test::fixture_edited;
using zef_test::tEdits;
using zef_test::tool_from_text;

using tPanel = std::function<void(cRendererSurface& surface, cFont& font, const rViewDrawOptions& options)>;

// The four drawings side by side, each on white, compared with the golden picture.
void expect_grid(const std::string& name, int32_t width, int32_t height, const tPanel& draw) {
  // The grid is twice a panel in both directions, so a panel of 280 x 220 makes a picture of 560 x
  // 440; changing a test's panel size calls for a new golden picture. One font object serves the
  // four drawings, so what a draw callback leaves selected in it is what the next one starts with.
  zef_test::Canvas grid(2 * width, 2 * height);
  cFontWinTT font;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      zef_test::Canvas panel(width, height);
      // A fresh canvas for each drawing cuts off ink at the panel's edge before it could reach a
      // neighbour. Opaque white goes down first, so shadows and translucent tints are blended with
      // it.
      panel.rs.Clear(0xFFFFFFFFu);
      // Column 0 has shadows and row 0 has the tool's own colours, so row 1, column 0 is the tool
      // being placed with its shadow.
      draw(panel.rs, font, {.with_shadows = column == 0, .own_colours = row == 0});
      grid.rs.BlitBitmap(&panel.bitmap, column * width, row * height, width, height, false);
    }
  }
  zef_test::expect_golden(zef_test::views_fixture(name), grid.bitmap);
}

// A picture of 40 x 20 in two halves, red and blue, with a green ring.
void load_picture(rObjSVG& svg) {
  // The unlike halves show at once if the picture is mirrored or turned. The ring's pen reaches
  // 8.5 from its centre (7 plus half of 3), so it stays inside the height of 20.
  const std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
      "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#e02020\"/>"
      "<rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#2040e0\"/>"
      "<circle cx=\"20\" cy=\"10\" r=\"7\" fill=\"none\" stroke=\"#20a040\" stroke-width=\"3\"/></svg>";
  zef_test::svg_picture(svg, text);
}

TEST(ViewGolden, TheCalloutPlacedWithItsRoutingLine) {
  // The fixture's body in its user fill (the two fills after it are there for the
  // attribute tests), so that the text reads.
  std::unique_ptr<rSkinSingleRoot> root =
      tool_from_text(fixture_edited("callout_full.txt", tEdits{{"~<fillcolor=[1,2,3,255];name=users_fill>", ""},
                                                               {"~<fillcolor=[1,2,3,255];name=fill>", ""}}),
                     TOOL_TEXT);
  ASSERT_NE(root, nullptr);
  cViewCallout view(root.get());
  view.mAutoResizeText = true;
  view.mAutoResizeNumber = true;
  view.SetPlacement(150, 70, 40, 200);
  expect_grid("view_callout.png", 280, 220, [&](cRendererSurface& surface, cFont& font, const rViewDrawOptions& o) {
    // In a lambda ASSERT_TRUE leaves just the lambda: the grid goes on to its next panel and this
    // one stays white, so the comparison with the golden picture is still made.
    ASSERT_TRUE(view.Layout(&surface, &font, 3));
    view.Draw(&surface, &font, {.with_shadows = o.with_shadows, .own_colours = o.own_colours});
  });
}

TEST(ViewGolden, TheTextAtItsPlace) {
  std::unique_ptr<rSkinSingleRoot> root = tool_from_text(
      fixture_edited("text_tool.txt",
                     tEdits{{"~<textcolor=[0,0,0,255];name=user_Text_Color>",
                             "~<textcolor=[20,60,160,255];name=user_Text_Color>~{shadow <drop=3;effect=SOLID;blur=0;"
                             "track=SE;fromfill=yes>}~<shadowcolor=[0,0,0,110]>~<shadowon>"},
                            {"text=\"Sample\"", "text=\"Sample|two lines\""}}),
      TOOL_TYPE, TYPE_TOOL_TEXT);
  ASSERT_NE(root, nullptr);
  cViewText view(root.get());
  view.SetPlacement(20, 14);
  expect_grid("view_text.png", 220, 90, [&](cRendererSurface& surface, cFont& font, const rViewDrawOptions& o) {
    ASSERT_TRUE(view.Layout(&surface, &font));
    view.Draw(&surface, &font, o);
  });
}

TEST(ViewGolden, TheMagnifierOverAPicture) {
  std::unique_ptr<rSkinSingleRoot> root = tool_from_text(
      fixture_edited("magnifier.txt", tEdits{{"~<filloff>", "~{shadow <drop=4;effect=SOLID;blur=0;track=SE;fromfill=no>}"
                                                            "~<shadowcolor=[0,0,0,100]>~<shadowon>~<filloff>"}}),
      TOOL_MAGNIFIER);
  ASSERT_NE(root, nullptr);
  cViewMagnifier view(root.get());
  // Prepared once outside the callback; the four drawings then share the lens it made.
  ASSERT_TRUE(view.Prepare());
  // Rings of colour on a grid, to see the zoom and the filter.
  zef_test::BitmapPtr picture = zef_test::bitmap_of(120, 120, bmf_32BGRA, [](int32_t x, int32_t y) {
    // Squared distance from the centre in steps of 150, in whole numbers: (75, 61) gives 226 / 150
    // = 1, the second colour. Equal steps of the square make the rings narrower outwards, with
    // edges near 12, 17 and 21 pixels.
    const int32_t ring = ((x - 60) * (x - 60) + (y - 60) * (y - 60)) / 150;
    const uint32_t colours[] = {0xFFE03030u, 0xFFF0C020u, 0xFF30A050u, 0xFF3050D0u};
    return (x % 20 == 0 || y % 20 == 0) ? 0xFF202020u : colours[ring % 4];
  });
  expect_grid("view_magnifier.png", 350, 350, [&](cRendererSurface& surface, cFont& font, const rViewDrawOptions& o) {
    view.Draw(&surface, &font, {.image = picture.get(), .x = 0, .y = 0, .width = 120, .height = 120}, o);
  });
}

TEST(ViewGolden, TheShapeOverADragTurned) {
  std::unique_ptr<rSkinSingleRoot> root = tool_from_text(
      fixture_edited("shape_tool.txt", tEdits{{"~{draw_polygon", "~[draw_svg <entry;x=0;y=0;width=40;height=20;angle=30>]~]"
                                                                 "~{draw_polygon"}}),
      TOOL_TYPE, TYPE_TOOL_SHAPE);
  ASSERT_NE(root, nullptr);
  // The inserted draw_svg entry gives place, size and angle; the picture itself is loaded here,
  // before the view first draws.
  load_picture(*svg_of_entry(find_tool_entry(root.get(), DK_SVG, ROLE_NONE, false)));
  cViewShape view(root.get());
  expect_grid("view_shape.png", 200, 200, [&](cRendererSurface& surface, cFont& font, const rViewDrawOptions& o) {
    // Dragged from lower right to upper left: the box runs from (20, 50) to (180, 150).
    view.Draw(&surface, &font, 180, 150, 20, 50, o);
    EXPECT_TRUE(view.mExtent.mValid);
  });
}

TEST(ViewGolden, TheLineEllipseAndRectangleTools) {
  std::unique_ptr<rSkinSingleRoot> line = tool_from_text(
      fixture_edited("line_tool.txt", tEdits{{"~<penwidth=4;name=user_Line_Width>",
                                              "~<penwidth=4;name=user_Line_Width>~{shadow <drop=3;effect=SOLID;"
                                              "blur=0;track=SE;fromfill=no>}~<shadowcolor=[0,0,0,110]>~<shadowon>"}}),
      TOOL_TYPE, TYPE_TOOL_LINE);
  std::unique_ptr<rSkinSingleRoot> ellipse = zef_test::tool_fixture("ellipse_tool.txt", TOOL_TYPE, TYPE_TOOL_ELLIPSE);
  std::unique_ptr<rSkinSingleRoot> rectangle = tool_from_text(
      fixture_edited("rectangle_tool.txt", tEdits{{"dx=160;dy=60", "dx=160;dy=60;cr=12"}}), TOOL_TYPE,
      TYPE_TOOL_RECTANGLE);
  // The views below take bare pointers to these roots. Being declared later, they are destroyed
  // first.
  ASSERT_TRUE(line && ellipse && rectangle);
  cViewSingle line_view(line.get()), ellipse_view(ellipse.get()), rectangle_view(rectangle.get());
  expect_grid("view_single.png", 200, 240, [&](cRendererSurface& surface, cFont& font, const rViewDrawOptions& o) {
    // The three tools stand one above the other, the line at y 15 to 60, the ellipse at 80 to 140
    // and the rectangle at 160 to 225, so they do not overlap in a panel 240 high.
    line_view.Draw(&surface, &font, 180, 60, 15, 15, o);
    ellipse_view.Draw(&surface, &font, 20, 80, 180, 140, o);
    rectangle_view.Draw(&surface, &font, 20, 160, 180, 225, o);
  });
}

}  // namespace
