// The colour page offscreen over the recording host: the five colour commands, a palette pick
// that keeps the alpha, the colour window's OK and Cancel, the name, and the preview's pixels.
#include "designer/pages/edit_obj_color.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "controls/dialogs/qln_form_color.h"
#include "controls/scenes/qln_commons.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/pages/com_style_page_fixture.h"
#include "tools/kit/com_color_grid.h"

namespace {

using page_test::pixel_near;

// Opens the colour page on a command and works out the element kind from the command's own text,
// so a test gives the kind only once.
struct ColorPage : page_test::StylePage {
  TEditObjColor& OpenColor(const std::string& command) {
    return OpenKind<TEditObjColor>(command, kind_of(command));
  }
  // The kind the command's tag names.
  static uint8_t kind_of(const std::string& command) {
    const struct {
      const char* tag;
      uint8_t kind;
    } tags[] = {{"~<pencolor", DK_PEN_COLOR},
                {"~<fillcolor", DK_FILL_COLOR},
                {"~<shadowcolor", DK_SHADOW_COLOR},
                {"~<textcolor", DK_TEXT_COLOR},
                {"~<svgcolor", DK_SVG_COLOR}};
    // rfind with position 0 matches only at the start, so "~<fillcolor=[255,0,0,128];name=me>"
    // gives DK_FILL_COLOR whatever follows the tag. A command with no listed tag falls through to
    // 0.
    for (const auto& t : tags)
      if (command.rfind(t.tag, 0) == 0) return t.kind;
    return 0;
  }
};

// The cells of our own palette used here: blue, white, red.
constexpr int32_t cnBlueColumn = 5, cnBlueRow = 2;

// The last of the four numbers is the alpha and lands in the top byte: [0,0,255,60] is read as
// 0x3C0000FF, since 60 is 0x3C. The palette still marks its blue cell, so the mark compares only
// red, green and blue.
TEST_F(ColorPage, EveryColourCommandShowsItsNameAndThePaletteMarkIgnoresAlpha) {
  for (const char* command : {"~<pencolor=[0,0,255,60];name=me>", "~<fillcolor=[0,0,255,60];name=me>",
                              "~<shadowcolor=[0,0,255,60];name=me>", "~<textcolor=[0,0,255,60];name=me>",
                              "~<svgcolor=[0,0,255,60];name=me>"}) {
    auto& page = OpenColor(command);
    ASSERT_NE(page.Element(), nullptr) << command;
    EXPECT_EQ(*page.Element(), 0x3C0000FFu) << command;
    EXPECT_EQ(page.ClName().Text(), "me") << command;
    EXPECT_EQ(page.QuickColor()->Marked(), cnBlueRow * cnOwnPaletteColumns + cnBlueColumn) << command;
    // Opening the page must not count as a change.
    EXPECT_EQ(host.Calls(), "") << command;
  }
}

// A pick replaces the lower three bytes and keeps the top one: 0x80FF0000 picked blue becomes
// 0x800000FF. White picked on a fully transparent colour is still told, because the stored value
// changes even though nothing visible does.
TEST_F(ColorPage, APaletteColourKeepsTheAlphaAndTheSameColourTellsNobody) {
  const struct {
    const char* name;
    const char* command;
    int32_t column, row;
    uint32_t after;
    const char* calls;
  } rows[] = {
      {"red a128 picked blue", "~<fillcolor=[255,0,0,128];name=me>", cnBlueColumn, cnBlueRow, 0x800000FFu, "changed me"},
      {"blue a128 picked blue", "~<fillcolor=[0,0,255,128];name=me>", cnBlueColumn, cnBlueRow, 0x800000FFu, ""},
      {"transparent picked white", "~<pencolor=[0,0,0,0];name=me>", 7, 0, 0x00FFFFFFu, "changed me"},
      {"opaque picked red", "~<textcolor=[0,0,255,255];name=me>", 0, 2, 0xFFFF0000u, "changed me"},
  };
  for (const auto& row : rows) {
    auto& page = OpenColor(row.command);
    page.QuickColor()->Click(row.column, row.row);
    EXPECT_EQ(*page.Element(), row.after) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
    // Marks are numbered row by row, so the cell index is the row times the column count plus the
    // column.
    EXPECT_EQ(page.QuickColor()->Marked(), row.row * cnOwnPaletteColumns + row.column) << row.name;
    EXPECT_EQ(tool->depth, 0) << row.name;
  }
}

// The rows share one page and depend on their order: the first stores 0x40112233, the second
// confirms that same value and is still told, and the third must leave it in place.
TEST_F(ColorPage, TheMixersOkAlwaysTellsAndCancelNever) {
  auto& page = OpenColor("~<pencolor=[255,0,0,128];name=me>");
  rScreenPoint cursor;
  rScreenRect area;
  // The cursor is taken relative to the monitor area, hence the sums below. With area.left 1920
  // and cursor.x 600 the window is expected at x 2270. It is read once, so the cursor has to stay
  // still during the loop.
  monitor_at_cursor(cursor, area);
  const struct {
    const char* name;
    bool ok;
    uint32_t chosen;
    uint32_t after;
    const char* calls;
  } rows[] = {
      {"OK with another colour, its alpha too", true, 0x40112233u, 0x40112233u, "changed me"},
      {"OK with the same colour", true, 0x40112233u, 0x40112233u, "changed me"},
      {"Cancel", false, 0xFF00FF00u, 0x40112233u, ""},
  };
  for (const auto& row : rows) {
    uint32_t offered = 0;
    int32_t x = 0, y = 0;
    // Stands in for the modal window. It is set anew on each pass because it refers to that pass's
    // row and locals.
    page.RunMixerWindow = [&](uint32_t& color, int32_t at_x, int32_t at_y) {
      offered = color;
      x = at_x;
      y = at_y;
      // The colour is overwritten on Cancel too, so the page has to go by the returned bool and
      // drop the value.
      color = row.chosen;
      return row.ok;
    };
    const uint32_t before = *page.Element();
    page.MixerButton()->Click();
    EXPECT_EQ(offered, before) << row.name;
    EXPECT_EQ(x, area.left + cursor.x - 250) << row.name;
    EXPECT_EQ(y, area.top + cursor.y - 180) << row.name;
    EXPECT_EQ(*page.Element(), row.after) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
  }
  EXPECT_EQ(tool->depth, 0);
}

// Here RunMixerWindow is left as it is, so the real TFormColor opens. Its answer is set up before
// MixerClick, and the alpha has to survive both ways: 0x80 in, 0x20 out.
TEST_F(ColorPage, TheMixerIsTheColourWindowWithAlpha) {
  qln_test::register_color_icons();
  auto& page = OpenColor("~<fillcolor=[255,0,0,128];name=me>");
  uint32_t offered = 0;
  qln_test::answer<TFormColor>([&](TFormColor& dialog) {
    offered = dialog.GetColor();
    dialog.ShowColor(0x20123456u);
    dialog.ApplyButton()->click();
  });
  page.MixerClick();
  EXPECT_EQ(offered, 0x80FF0000u);
  EXPECT_EQ(*page.Element(), 0x20123456u);
  EXPECT_EQ(host.Calls(), "changed me");
}

// Names are compared without regard to case: "EDGE" is refused because the other element is called
// "edge", and the entry stays "me". A free name is stored and told under the new name.
TEST_F(ColorPage, TheNameFollowsTheElementNameRule) {
  auto& page = OpenKind<TEditObjColor>("~<pencolor=[0,0,0,255];name=edge>~<fillcolor=[1,2,3,255];name=me>",
                                       DK_FILL_COLOR);
  page_test::type_text(page.ClName().Edit(), "EDGE");
  page_test::press_key(page.ClName().Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "message Can't change");
  EXPECT_EQ(entry->name, "me");
  page_test::type_text(page.ClName().Edit(), "body");
  page_test::press_key(page.ClName().Edit(), Qt::Key_Return);
  EXPECT_EQ(entry->name, "body");
  EXPECT_EQ(host.Calls(), "changed body");
}

TEST_F(ColorPage, ThePreviewShowsTheColourOverTheChecker) {
  auto& page = OpenColor("~<fillcolor=[0,0,255,255];name=me>");
  EXPECT_EQ(page.Preview().Panel()->geometry(), QRect(131, 40, 145, 145));
  // (72, 72) is the centre of the 145 pixel panel, well inside the coloured part.
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 72, 72), 0xFF0000FFu));
  // A pick shows at once.
  page.QuickColor()->Click(0, 2);
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 72, 72), 0xFFFF0000u));
}

// The colour covers 16 to 128 on both axes, leaving 16 pixels of checker on each side. The probes
// fit squares of 8 pixels, grey where the square's column and row add up to an even number: (20,
// 20) is in square 2, 2 and grey, (28, 20) in 3, 2 and white. Half blue over grey 230 gives 230 *
// 127 / 255, about 115 or 0x73, for red and green.
TEST(ColorPreview, ColourInsideTheMarginsCheckerAround) {
  const struct {
    const char* name;
    uint32_t color;
    int32_t x, y;
    uint32_t seen;
  } probes[] = {
      {"opaque red at (16, 16)", 0xFFFF0000u, 16, 16, 0xFFFF0000u},
      {"opaque red not at (15, 15): checker", 0xFFFF0000u, 15, 15, 0xFFE6E6E6u},
      {"opaque red at (128, 128)", 0xFFFF0000u, 128, 128, 0xFFFF0000u},
      {"opaque red not at (129, 129): checker", 0xFFFF0000u, 129, 129, 0xFFE6E6E6u},
      {"opaque red not at (136, 64): checker white", 0xFFFF0000u, 136, 64, 0xFFFFFFFFu},
      {"half blue over grey", 0x800000FFu, 20, 20, 0xFF7373F2u},
      {"half blue over white", 0x800000FFu, 28, 20, 0xFF7F7FFFu},
      {"transparent: grey square", 0x00FF0000u, 20, 20, 0xFFE6E6E6u},
      {"transparent: white square", 0x00FF0000u, 28, 20, 0xFFFFFFFFu},
      {"frame", 0xFFFF0000u, 0, 72, 0xFF000000u},
  };
  for (const auto& p : probes) {
    // A fresh canvas for each probe keeps one colour from blending over the last.
    zef_test::rCanvas canvas(145, 145);
    paint_checker_preview(canvas.rs, 145, 145, [&](cRendererSurface& rs, int32_t width, int32_t height) {
      color_preview_draw(rs, width, height, p.color);
    });
    EXPECT_TRUE(pixel_near(canvas.At(p.x, p.y), p.seen)) << p.name << ": " << canvas.At(p.x, p.y);
  }
}

}  // namespace
