/*
 * Checks how the shared interface colours are derived from a skin, along with the colour
 * arithmetic, web-safe colour pool, control backgrounds, fill tiles and about texts used beside
 * them. The skin tests follow one order: fill an rSkin, make it current, call ui_colors_from_skin,
 * then read the gUIColor globals. Skin colours go in through tc as 0x00BBGGRR and are expected
 * back as color_rgb values, so the two forms must not be mixed in a comparison. Most tests loop
 * over a table whose row name is printed on failure.
 */
#include "controls/scenes/qln_commons_ui.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_skin.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::pixel_at;

// A platform colour 0x00BBGGRR.
constexpr uint32_t tc(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// The position in the list is the skin's colour number, counted from 1. Numbers past the end of
// the list are not touched, which is how a row leaves colour 2 unset.
void set_colors(rSkin& skin, eSkinComponent component, eSkinState state, std::initializer_list<uint32_t> colors) {
  int32_t number = 1;
  for (uint32_t c : colors) skin.Set(component, state, number++, c);
}

// Restores the "Default" skin and the default colours after each test.
class CommonsUI : public ::testing::Test {
protected:
  void TearDown() override {
    // The current skin and the gUIColor globals outlive a test, and TearDown runs after a failed
    // assertion too, so one test's skin cannot colour the next.
    skin_set_current(rSkin());
    ui_colors_set_defaults();
  }
};

// Works out the expected panel on its own. Nothing caps the sum here, so it suits colours of
// lightness up to 0.5: (20, 30, 60) has (60 + 20) / 510, about 0.16, and becomes about 0.66.
uint32_t lightened(uint32_t color) {
  rRGB rgb;
  color_split_rgb(color, rgb.red, rgb.green, rgb.blue);
  rHLS hls = rgb_to_hsl(rgb);
  hls.lightness += 0.5f;
  rgb = hsl_to_rgb(hls);
  return color_rgb(rgb.red, rgb.green, rgb.blue);
}

TEST_F(CommonsUI, ColoursFromTheSkin) {
  struct Case {
    const char* name;
    std::function<void(rSkin&)> make;
    uint32_t panel, heading1, heading2, bar_fill, bar_line, highlight1, highlight2, selection;
  };
  const uint32_t light = color_rgb(252, 253, 254), dark = color_rgb(211, 218, 237);
  // The first row and the "Eos" row both leave every colour unset and differ only in the skin's
  // name, yet their highlights and selection differ: the name itself is an input.
  const Case cases[] = {
      {"Default: every colour unset", [](rSkin&) {}, 0xFFFFFFFFu, light, dark, light, dark, light, dark,
       0xFFD3D3D3u},
      // Unset button colours keep the default bars; the light bar fill as panel gives way
      // to the menu bar's colour 1.
      {"unset buttons: the menu bar's colour is the panel",
       [](rSkin& s) {
         s.name = "Plain";
         s.Set(SKIN_MENU_BAR, SKIN_NORMAL, 1, tc(240, 241, 242));
         // Both title bar colours are in the selection's brightness range, with sums of 540 and
         // 600. The darker one, 540, becomes the selection as well as heading 1.
         set_colors(s, SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL, {tc(200, 180, 160), tc(210, 200, 190)});
       },
       color_rgb(240, 241, 242), color_rgb(200, 180, 160), color_rgb(210, 200, 190), light, dark, 0xFFDCDCDCu,
       0xFFC0C0C0u, color_rgb(200, 180, 160)},
      // Unset reads as white, which is extreme too.
      {"near-white pushed menu items: the grey pair",
       [](rSkin& s) {
         s.name = "Plain";
         // Every channel of both colours is above 200 (the lowest is 228), which counts as
         // extreme, so the pair is replaced.
         set_colors(s, SKIN_MENU_BAR_ITEM, SKIN_PUSHED, {tc(250, 250, 250), tc(230, 228, 240)});
         // Only colour 1 is set, so heading 2 comes out white.
         set_colors(s, SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL, {tc(200, 180, 160)});
       },
       0xFFFFFFFFu, color_rgb(200, 180, 160), 0xFFFFFFFFu, light, dark, 0xFFDCDCDCu, 0xFFC0C0C0u,
       color_rgb(200, 180, 160)},
      {"coloured pushed menu items are kept; the window's headings come first",
       [](rSkin& s) {
         s.name = "Plain";
         set_colors(s, SKIN_MENU_BAR_ITEM, SKIN_PUSHED, {tc(200, 100, 50), tc(100, 50, 25)});
         set_colors(s, SKIN_WINDOW, SKIN_NORMAL, {tc(1, 2, 3), tc(4, 5, 6)});
         // The darkest title bar colour decides alone: 7 + 8 + 9 = 24 is below 460, so the
         // selection passes to the buttons, although the other colour's 540 would be in range. The
         // buttons are unset, hence white.
         set_colors(s, SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL, {tc(7, 8, 9), tc(200, 180, 160)});
       },
       0xFFFFFFFFu, color_rgb(1, 2, 3), color_rgb(4, 5, 6), light, dark, color_rgb(200, 100, 50),
       color_rgb(100, 50, 25), 0xFFFFFFFFu},
      {"a named skin with the grey pair", [](rSkin& s) { s.name = "Eos"; }, 0xFFFFFFFFu, light, dark, light, dark,
       0xFFDCDCDCu, 0xFFC0C0C0u, 0xFFFFFFFFu},
      {"Office 2007 Blue's own panel", [](rSkin& s) { s.name = "Office 2007 Blue"; }, color_rgb(230, 239, 252),
       light, dark, light, dark, 0xFFDCDCDCu, 0xFFC0C0C0u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    rSkin skin;
    c.make(skin);
    skin_set_current(skin);
    // Takes no skin, so it has to come after skin_set_current.
    ui_colors_from_skin();
    EXPECT_EQ(gUIColorPanel, c.panel) << c.name;
    EXPECT_EQ(gUIColorHeading1, c.heading1) << c.name;
    EXPECT_EQ(gUIColorHeading2, c.heading2) << c.name;
    EXPECT_EQ(gUIColorBarFill, c.bar_fill) << c.name;
    EXPECT_EQ(gUIColorBarLine, c.bar_line) << c.name;
    EXPECT_EQ(gUIColorHighlight1, c.highlight1) << c.name;
    EXPECT_EQ(gUIColorHighlight2, c.highlight2) << c.name;
    EXPECT_EQ(gUIColorSelection, c.selection) << c.name;
  }
}

// Button colours make the bars; a bar line of lightness at most 0.5 gives the panel,
// lightened by 0.5.
TEST_F(CommonsUI, ADarkBarLineGivesALightenedPanel) {
  rSkin skin("Plain");
  // Colour 1 is the bar fill and colour 2 the bar line.
  set_colors(skin, SKIN_BUTTON, SKIN_NORMAL, {tc(40, 60, 120), tc(20, 30, 60)});
  skin_set_current(skin);
  ui_colors_from_skin();
  EXPECT_EQ(gUIColorBarFill, color_rgb(40, 60, 120));
  EXPECT_EQ(gUIColorBarLine, color_rgb(20, 30, 60));
  EXPECT_EQ(gUIColorPanel, lightened(color_rgb(20, 30, 60)));
  EXPECT_NE(gUIColorPanel, gUIColorBarFill);
}

// The selection: the title bar's darkest colour when its brightness is 460..650, else the
// buttons' darkest, going on to hot and then pushed while it stays above 650.
TEST_F(CommonsUI, TheSelectionFallsByBrightness) {
  struct Case {
    const char* name;
    std::vector<uint32_t> title, normal, hot, pushed;
    uint32_t selection;
  };
  // Sums of 750 and 690, both above the limit of 650.
  const uint32_t b250 = tc(250, 250, 250), b230 = tc(230, 230, 230);
  // The rows at 460 and 650 show that both ends belong to the range; their button colour (1, 1, 1)
  // would come out if the title bar were refused. The lower limit holds for the title bar only: a
  // button colour of sum 300 is accepted.
  const Case cases[] = {
      {"title bar in range", {tc(210, 200, 190), tc(200, 180, 160)}, {}, {}, {}, color_rgb(200, 180, 160)},
      {"title bar at 460", {tc(160, 150, 150)}, {tc(1, 1, 1)}, {}, {}, color_rgb(160, 150, 150)},
      {"title bar at 650", {tc(250, 200, 200)}, {tc(1, 1, 1)}, {}, {}, color_rgb(250, 200, 200)},
      {"title bar too light: button normal", {b250}, {tc(200, 200, 200)}, {}, {}, color_rgb(200, 200, 200)},
      {"title bar too dark: button normal even if dark", {tc(10, 10, 10)}, {tc(100, 100, 100)}, {}, {},
       color_rgb(100, 100, 100)},
      {"button normal too light: hot", {b250}, {b230}, {tc(150, 150, 150)}, {tc(10, 10, 10)},
       color_rgb(150, 150, 150)},
      {"hot too light as well: pushed", {b250}, {b230}, {b230}, {tc(10, 10, 10)}, color_rgb(10, 10, 10)},
      {"all too light: pushed is kept", {b250}, {b230}, {b230}, {b250}, color_rgb(250, 250, 250)},
      {"nothing set: white", {}, {}, {}, {}, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    rSkin skin("Plain");
    // Points into the case rather than copying it, and so is valid only within this pass of the
    // loop.
    const std::pair<eSkinState, const std::vector<uint32_t>*> buttons[] = {
        {SKIN_NORMAL, &c.normal}, {SKIN_HOT, &c.hot}, {SKIN_PUSHED, &c.pushed}};
    for (size_t i = 0; i < c.title.size(); ++i) skin.Set(SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL, int32_t(i + 1), c.title[i]);
    // Button colours start at number 3, because 1 and 2 supply the bar fill and line. The
    // selection therefore has to look past the first two.
    for (const auto& [state, colors] : buttons)
      for (size_t i = 0; i < colors->size(); ++i) skin.Set(SKIN_BUTTON, state, int32_t(i + 3), (*colors)[i]);
    skin_set_current(skin);
    ui_colors_from_skin();
    EXPECT_EQ(gUIColorSelection, c.selection) << c.name;
  }
}

TEST(ColourTests, DarkestOfAndBrightness) {
  struct Case {
    const char* name;
    uint32_t c[4];
    uint32_t darkest;
    int32_t brightness;
  };
  // Unset is a value of its own, distinct from 0, which is black.
  const uint32_t u = cnSkinColorUnset;
  // In the first row (10, 20, 30) and (30, 20, 10) both sum to 60, and the one passed first wins.
  const Case cases[] = {
      {"a tie gives the earlier", {tc(90, 90, 90), tc(10, 20, 30), tc(30, 20, 10), tc(200, 0, 0)}, tc(10, 20, 30), 60},
      {"unset ones are left out", {u, tc(255, 255, 255), u, tc(0, 0, 1)}, tc(0, 0, 1), 1},
      {"black is a colour", {tc(5, 5, 5), 0, u, u}, 0, 0},
      {"all unset", {u, u, u, u}, u, -1},
  };
  for (const Case& c : cases) {
    const uint32_t darkest = color_darkest_of(c.c[0], c.c[1], c.c[2], c.c[3]);
    EXPECT_EQ(darkest, c.darkest) << c.name;
    // Brightness is the sum of the three channels. Unset gives -1, which keeps it apart from
    // black's 0.
    EXPECT_EQ(color_brightness(darkest), c.brightness) << c.name;
  }
  EXPECT_EQ(color_brightness(tc(255, 255, 255)), 765);

  struct Test {
    uint32_t color;
    bool dark, light, extreme;
  };
  // The rows sit on either side of each limit. 49 in all channels is dark, but a single 50 ends
  // that; 246 in all is light, but a single 245 ends that; 201 in all is extreme, but a single 200
  // ends that.
  const Test tests[] = {
      {color_rgb(49, 49, 49), true, false, true},     {color_rgb(50, 0, 0), false, false, false},
      {color_rgb(246, 246, 246), false, true, true},  {color_rgb(245, 250, 250), false, false, true},
      {color_rgb(201, 201, 201), false, false, true}, {color_rgb(200, 255, 255), false, false, false},
  };
  for (const Test& t : tests) {
    EXPECT_EQ(color_is_dark(t.color), t.dark) << std::hex << t.color;
    EXPECT_EQ(color_is_light(t.color), t.light) << std::hex << t.color;
    EXPECT_EQ(color_is_extreme(t.color), t.extreme) << std::hex << t.color;
  }
}

TEST(ColourTests, Shades) {
  uint32_t shade = 0, rich = 0;
  color_shades(color_rgb(0, 0, 0), shade, rich);
  EXPECT_EQ(shade, color_rgb(0, 0, 0)) << "lightness stops at 0";
  color_shades(color_rgb(200, 100, 100), shade, rich);
  uint8_t r, g, b, rr, rg, rb;
  color_split_rgb(shade, r, g, b);
  color_split_rgb(rich, rr, rg, rb);
  // 400 is the source colour's own sum, 200 + 100 + 100, so the shade must be darker than what it
  // came from.
  EXPECT_LT(int(r) + g + b, 400);
  // The gap between red and green stands in for saturation, as the source is a red with equal
  // green and blue.
  EXPECT_GT(int(rr) - rg, int(r) - g) << "the rich shade is more saturated";
}

TEST(WebSafePool, ColoursInTableOrder) {
  cPoolWebSafe pool;
  // An assertion that stops the test, since the indexes below rest on 216 = 12 x 18.
  ASSERT_EQ(pool.Count(), 216);
  EXPECT_EQ(pool.Columns(), 12);
  EXPECT_EQ(pool.Rows(), 18);
  EXPECT_EQ(pool.Color(0), 0xFFFFFFFFu) << "the web family opens with White";
  EXPECT_EQ(pool.Color(1), 0xFF000000u) << "black is opaque, not 'no colour'";
  // Outside 0..215 the answer has zero alpha, so it differs from the opaque white at index 0.
  EXPECT_EQ(pool.Color(216), 0xFFFFFFu);
  EXPECT_EQ(pool.Color(-1), 0xFFFFFFu);
  // The arguments are column, then row, and the index is row * 12 + column: 17 * 12 + 11 = 215,
  // and 1 * 12 + 1 = 13 below.
  EXPECT_EQ(pool.ColorAt(11, 17), pool.Color(215));
  EXPECT_EQ(pool.ColorAt(1, 1), pool.Color(13));
  EXPECT_EQ(pool.ColorAt(12, 17), 0xFFFFFFu) << "past the last";
  EXPECT_NE(pool.Color(215), 0xFFFFFFu);
}

TEST(ControlBackground, ContainersGiveTheirBackground) {
  const QColor back(10, 120, 200);
  QWidget window;
  auto* frame = new QFrame(&window);
  auto* group = new QGroupBox(&window);
  auto* scroll = new QScrollArea(&window);
  auto* button = new QPushButton(&window);
  auto* label = new QLabel(&window);
  auto* splitter = new QSplitter(&window);
  for (QWidget* w : std::initializer_list<QWidget*>{&window, frame, group, scroll, button, label, splitter}) {
    QPalette palette = w->palette();
    // Widget kinds draw their background from different palette roles, so the colour goes into the
    // role each one reports.
    palette.setColor(w->backgroundRole(), back);
    w->setPalette(palette);
  }
  struct Case {
    const char* name;
    QWidget* control;
    bool takes;
  } cases[] = {{"window", &window, true},   {"frame", frame, true},   {"group box", group, true},
               {"scroll area", scroll, true}, {"button", button, false}, {"label", label, false},
               {"splitter before it is registered", splitter, false}};
  for (const Case& c : cases) {
    // A marker value: a control that gives no background must leave the caller's colour as it was.
    uint32_t color = 0xFF123456u;
    control_background_color(c.control, color);
    // 0xFF0A78C8 is the palette colour (10, 120, 200) in hexadecimal, with full alpha.
    EXPECT_EQ(color, c.takes ? 0xFF0A78C8u : 0xFF123456u) << c.name;
  }
  // Has to follow the loop, whose last row relies on the splitter class being unregistered.
  control_background_register(&QSplitter::staticMetaObject);
  uint32_t color = 0xFF123456u;
  control_background_color(splitter, color);
  EXPECT_EQ(color, 0xFF0A78C8u) << "the registered scroll box";
  // Registering null must not make a null control count as a container.
  control_background_register(nullptr);
  color = 0xFF123456u;
  control_background_color(nullptr, color);
  EXPECT_EQ(color, 0xFF123456u);
}

// Each tile as a fill pattern over 40 x 40 pixels; probes in the first tile and in the next
// ones, away from edges.
TEST(Tiles, PatternsRepeat) {
  struct Probe {
    int32_t x, y;
    uint32_t color;  // 0: "darker than the background" (on a line)
  };
  struct Case {
    const char* name;
    cRendererSurface::tPatternCallback tile;
    int32_t side;
    uint32_t background;
    std::vector<Probe> probes;
  };
  const uint32_t grey = color_rgb(230, 230, 230), white = 0xFFFFFFFFu, light = color_rgb(245, 245, 245);
  // Probes repeat at a distance of one side: checker (3, 3) and (19, 3) are 16 apart, crosshatch
  // (7, 3) and (22, 3) are 15 apart, and the three stripe probes on a line all fall on tile pixel
  // (4, 5).
  const Case cases[] = {
      {"checker", tile_checker, 16, white,
       {{3, 3, grey}, {12, 3, white}, {3, 12, white}, {12, 12, grey}, {19, 3, grey}, {27, 3, white}, {19, 19, grey}}},
      {"crosshatch", tile_crosshatch, 15, gUIColorBarFill, {{7, 3, gUIColorBarFill}, {22, 3, gUIColorBarFill}}},
      {"stripes", tile_stripes, 10, light, {{2, 2, light}, {4, 5, 0}, {14, 5, 0}, {24, 25, 0}, {7, 7, light}}},
  };
  for (const Case& c : cases) {
    // The declaration order matters: locals are destroyed in reverse, so the renderer goes before
    // the surface and the surface before the bitmap it is bound to.
    tPlatformBitmap bitmap = platform_bitmap_create(px32BGRA, 40, 40);
    cSurfaceBitmap surface;
    cRendererSurface rs;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));
    ASSERT_TRUE(rs.Attach(&surface));
    // Without a pen the rectangle has no outline that could cover pattern pixels.
    rs.NoPen();
    rs.SetFillPattern(c.side, c.side, c.tile);
    rs.Rectangle(nullptr, 0, 0, 40, 40);
    rs.Detach();
    for (const Probe& p : c.probes) {
      const uint32_t got = pixel_at(bitmap.get(), p.x, p.y);
      if (p.color != 0) {
        EXPECT_EQ(got, p.color) << c.name << " at " << p.x << "," << p.y;
      } else {
        // Compares the lowest byte only, one channel, which is enough to tell a line from the
        // background without fixing its exact colour.
        EXPECT_LT(got & 0xFF, c.background & 0xFF) << c.name << " on a line at " << p.x << "," << p.y;
      }
    }
  }
}

TEST(CommonsUIUnit, AboutTextsLiveWhileTheUnitDoes) {
  const eAboutText all[] = {ABOUT_LICENCE_HEADING, ABOUT_LICENCE_HEADING_SHORT, ABOUT_LICENCE, ABOUT_COMPONENTS};
  // Any value other than the default would do; it shows that the start call really resets the
  // panel.
  gUIColorPanel = 0xFF000001u;
  commons_ui_start();
  EXPECT_EQ(gUIColorPanel, 0xFFFFFFFFu) << "start sets the defaults";
  for (eAboutText which : all) {
    const std::string& text = about_text(which);
    EXPECT_FALSE(text.empty()) << int(which);
    cComplexText reader;
    EXPECT_TRUE(reader.OpenText(text)) << int(which);
  }
  // With a start position of 0, rfind can match only at the very beginning, so this tests for a
  // prefix.
  EXPECT_EQ(about_text(ABOUT_LICENCE_HEADING).rfind("~{text <alignx=CENTER;spacing=+5;fs:pt=11.5>} ", 0), 0u);
  EXPECT_EQ(about_text(ABOUT_LICENCE_HEADING_SHORT).rfind("~{text <alignx=CENTER;spacing=+5;fs:pt=11.5>} ", 0), 0u);
  commons_ui_end();
  // Asking after the end is allowed and gives an empty text.
  for (eAboutText which : all) EXPECT_TRUE(about_text(which).empty());
}

}  // namespace
