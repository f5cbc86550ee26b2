// The heading band under the offscreen platform: layout of the tip button, the tool items
// and the caption's room; the help file deciding the tip; the own Enabled state; tool items
// enabled, disabled and clicked; the tip type's hint.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_colors.h"
#include "tests/controls/qln_test_heading.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"

namespace {

using qln_test::pixel_at;

// A 400 x 42 heading in a shown window; a help-centre folder with "help.chm" in it, and
// square PNG pictures for icons and tools.
struct rHeadingFixture {
  rHeadingFixture() : heading(new TQLNHeading(&window)) {
    saved_folder = gHelpCentreFolder;
    gHelpCentreFolder = dir / "";
    std::ofstream(dir / "help.chm") << "help";
    Write("tool.png", 0x2060C0, 20);
    Write("icon.png", 0xC06020, 37);
    window.resize(420, 60);
    window.show();
    heading->OnClick = [this](TQLNHeading* sender) {
      EXPECT_EQ(sender, heading);
      ++clicks;
    };
  }
  ~rHeadingFixture() { gHelpCentreFolder = saved_folder; }
  void Write(const std::string& name, uint32_t rgb, int32_t side) {
    cImagePNG png;
    auto image = zef_test::image_of(side, side, bmf_24RGB, [rgb](int32_t, int32_t) { return 0xFF000000u | rgb; });
    const std::vector<uint8_t> bytes = zef_test::saved_bytes(png, *image);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A candy tip with its help page, an icon and three tools counting their clicks.
  void Full() {
    heading->SetButtonText("?");
    heading->SetAHelpFile("help.chm");
    heading->SetIcon(dir / "icon.png");
    for (int32_t i = 0; i < 3; ++i)
      tools.push_back(heading->AddTool(dir / "tool.png", "Tool " + std::to_string(i),
                                       [this, i](TQLNHeading*) { ++tool_clicks[i]; }));
    Render();
  }
  cBitmap* Render() { return heading->HeadingScene().GetBitmap(); }
  void Mouse(QEvent::Type type, int32_t x, int32_t y) {
    const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    QMouseEvent event(type, QPointF(x, y), heading->mapToGlobal(QPointF(x, y)), which, held, Qt::NoModifier);
    QApplication::sendEvent(heading, &event);
    Render();
  }
  void Click(int32_t x, int32_t y) {
    Mouse(QEvent::MouseMove, x, y);
    Mouse(QEvent::MouseButtonPress, x, y);
    Mouse(QEvent::MouseButtonRelease, x, y);
  }
  void Enter() {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(heading, &event);
  }
  THeadingScene& Scene() { return heading->HeadingScene(); }

  zef_test::TempDir dir;
  std::string saved_folder;
  QWidget window;
  TQLNHeading* heading;
  std::vector<rToolItem*> tools;
  int32_t clicks = 0;
  int32_t tool_clicks[3] = {0, 0, 0};
};

}  // namespace

TEST(Heading, LayoutOfTipToolsAndCaption) {
  rHeadingFixture f;
  f.Full();
  for (rToolItem* t : f.tools) ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(f.Scene().tip_x1, 365);
  EXPECT_DOUBLE_EQ(f.Scene().tip_x2, 390);
  const double ends[] = {359, 333, 307};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(f.tools[i]->x + f.tools[i]->width, ends[i]) << i;
    EXPECT_DOUBLE_EQ(f.tools[i]->width, 20) << i;
  }
  EXPECT_DOUBLE_EQ(f.Scene().icon_width, 37);
  EXPECT_DOUBLE_EQ(f.Scene().caption_room, 262 - f.Scene().icon_width);
}

TEST(Heading, WithoutItsHelpFileNoTip) {
  struct Case {
    const char* help;
    bool shown;
  } cases[] = {{"", false}, {"absent.chm", false}, {"help.chm", true}};
  for (const Case& c : cases) {
    rHeadingFixture f;
    f.heading->ButtonTip = "Get Help";
    f.heading->SetButtonText("?");
    f.heading->SetAHelpFile(c.help);
    f.Render();
    EXPECT_EQ(f.heading->ButtonText(), c.shown ? "?" : "") << c.help;
    EXPECT_EQ(f.Scene().tip_x2 > 0, c.shown) << c.help;
    if (!c.shown) {
      EXPECT_DOUBLE_EQ(f.Scene().caption_room, 400 - 5 - 10 - 10 + 5 - 10) << "bw counts as -5";
    }
    f.Click(377, 17);
    EXPECT_EQ(f.clicks, c.shown ? 1 : 0) << c.help;
    EXPECT_EQ(f.heading->toolTip().toStdString(), c.shown ? "Get Help" : "") << c.help;
  }
  // Text set after the file: shown at once.
  rHeadingFixture g;
  g.heading->SetAHelpFile("help.chm");
  g.heading->SetButtonText("Help");
  EXPECT_EQ(g.heading->ButtonText(), "Help");
}

TEST(Heading, CustomGradientColoursTheBall) {
  rHeadingFixture f;
  f.heading->SetButtonText("?");
  f.heading->SetAHelpFile("help.chm");
  const uint32_t plain = pixel_at(f.Render(), 372, 14) & 0xFFFFFF;
  f.heading->SetGradientColors(true, 0xFF40FF40u, 0xFF008000u, true);
  const uint32_t custom = pixel_at(f.Render(), 372, 14) & 0xFFFFFF;
  EXPECT_NE(plain, custom);
  // Green dominates the custom ball; the orange one has more red than green.
  EXPECT_GT(custom >> 8 & 0xFF, custom >> 16 & 0xFF);
  EXPECT_GT(plain >> 16 & 0xFF, plain >> 8 & 0xFF);
}

TEST(Heading, ToolItemsEnabledDisabledAndMarked) {
  rHeadingFixture f;
  f.Full();
  const int32_t y = int32_t(f.tools[0]->y) + 10;
  f.Click(349, y);
  EXPECT_EQ(f.tool_clicks[0], 1);
  f.Click(323, y);
  EXPECT_EQ(f.tool_clicks[1], 1);
  EXPECT_EQ(f.clicks, 0) << "a tool is not the tip";
  const uint32_t bright = pixel_at(f.Render(), 297, y) & 0xFFFFFF;
  f.heading->SetToolEnabled(f.tools[2], false);
  const uint32_t washed = pixel_at(f.Render(), 297, y) & 0xFFFFFF;
  EXPECT_NE(bright, washed);
  EXPECT_GT(washed >> 16 & 0xFF, (bright >> 16 & 0xFF) + 40) << "washed out";
  f.Mouse(QEvent::MouseMove, 297, y);
  EXPECT_EQ(f.Scene().hovered_item, nullptr) << "a disabled item ignores the mouse";
  f.Click(297, y);
  EXPECT_EQ(f.tool_clicks[2], 0);
  f.heading->SetToolEnabled(f.tools[2], true);
  f.Render();
  f.Click(297, y);
  EXPECT_EQ(f.tool_clicks[2], 1);
  // An item not of this heading is ignored.
  rToolItem stranger;
  f.heading->SetToolMarked(&stranger, true);
  EXPECT_FALSE(stranger.marked);
  // A missing picture adds nothing; a missing icon keeps the old one.
  EXPECT_EQ(f.heading->AddTool(f.dir / "missing.png", "x", nullptr), nullptr);
  f.heading->SetIcon(f.dir / "missing.png");
  f.Render();
  EXPECT_DOUBLE_EQ(f.Scene().icon_width, 37);
}

TEST(Heading, DisabledHeadingTipAndEnterDoNothingToolsWork) {
  struct Case {
    bool enabled;
    int32_t clicks;
  } cases[] = {{true, 2}, {false, 0}};
  for (const Case& c : cases) {
    rHeadingFixture f;
    f.Full();
    f.heading->SetEnabled(c.enabled);
    f.Render();
    f.Mouse(QEvent::MouseMove, 377, 17);
    EXPECT_TRUE(f.Scene().tip_hover) << c.enabled;
    f.Mouse(QEvent::MouseButtonPress, 377, 17);
    EXPECT_TRUE(f.Scene().tip_pressed) << c.enabled;
    f.Mouse(QEvent::MouseButtonRelease, 377, 17);
    EXPECT_FALSE(f.Scene().tip_pressed);
    f.Enter();
    EXPECT_EQ(f.clicks, c.clicks) << c.enabled;
    f.Click(349, int32_t(f.tools[0]->y) + 10);
    EXPECT_EQ(f.tool_clicks[0], 1) << c.enabled;
  }
}

TEST(Heading, TipTypeSetsTheTip) {
  struct Case {
    eBtnTipType type;
    const char* tip;
  } cases[] = {{BTT_TAB, "Get Help about this Tab"}, {BTT_WINDOW, "Get Help about this Window"}, {BTT_TIP, ""}};
  rHeadingFixture f;
  for (const Case& c : cases) {
    f.heading->ButtonTip = "stored";
    f.heading->SetButtonTipType(c.type);
    EXPECT_EQ(f.heading->ButtonTip, c.tip);
    EXPECT_EQ(f.heading->ButtonTipType(), c.type);
  }
}

// The caption keeps 4.5:1 against every pixel of its band (gloss included) on each theme, on
// the shared heading colours the programs start with, and on the colours other skins give;
// light text on dark bands, dark text on light ones, and each band keeps its hue.
TEST(Heading, TheCaptionStandsOutFromEveryPixelOfItsBand) {
  struct rCase {
    const char* name;
    int theme;  // TColorTheme, or -1 for the custom colours
    uint32_t color1, color2;
    bool light_text;
  };
  const rCase cases[] = {
      {"blue", CT_BLUE, 0, 0, true},
      {"green", CT_GREEN, 0, 0, true},
      {"red", CT_RED, 0, 0, true},
      {"orange", CT_ORANGE, 0, 0, false},
      {"yellow", CT_YELLOW, 0, 0, false},
      {"violet", CT_VIOLET, 0, 0, true},
      {"gray", CT_GRAY, 0, 0, true},
      {"blue-gray", CT_BLUEGRAY, 0, 0, false},
      {"shared colours at start", -1, color_rgb(252, 253, 254), color_rgb(211, 218, 237), false},
      {"dark skin", -1, color_rgb(45, 45, 48), color_rgb(28, 28, 30), true},
      {"blue skin", -1, color_rgb(100, 140, 200), color_rgb(60, 90, 160), true},
      {"mid grey skin", -1, color_rgb(128, 128, 128), color_rgb(128, 128, 128), false},
      {"white skin", -1, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
  };
  for (const rCase& c : cases) {
    for (const bool full_height : {false, true}) {
      for (const int32_t height : {32, 42}) {
        SCOPED_TRACE(std::string(c.name) + (full_height ? ", full height " : ", ") + std::to_string(height));
        rHeadingFixture f;
        f.heading->resize(400, height);
        f.heading->SetFullHeight(full_height);
        if (c.theme >= 0) {
          f.heading->SetColorHeading(TColorTheme(c.theme));
        } else {
          f.heading->SetGradientColors(true, c.color1, c.color2, true);
        }
        const qln_test::rBandMeasure band = qln_test::measure_band(*f.heading);
        ASSERT_GT(band.pixels, 0);
        EXPECT_GE(band.worst_contrast, 4.5);
        EXPECT_EQ(f.Scene().shown_caption_color,
                  c.light_text ? THeadingScene::cnLightCaption : THeadingScene::cnDarkCaption);
        EXPECT_EQ(f.Scene().band_height, full_height ? height : height - 8);
        // The hue stays: the band leads with the channel its colours lead with.
        const bool hue_kept = c.theme == CT_RED      ? band.mean_red > band.mean_blue + 20
                              : c.theme == CT_BLUE   ? band.mean_blue > band.mean_red + 20
                              : c.theme == CT_GREEN  ? band.mean_green > band.mean_red + 10
                              : c.theme == CT_YELLOW ? band.mean_green > band.mean_blue + 40
                                                     : true;
        EXPECT_TRUE(hue_kept) << band.mean_red << " " << band.mean_green << " " << band.mean_blue;
      }
    }
  }
}

// A caption colour that stands out as drawn is kept, with the band untouched; one that does
// not is replaced and the band toned for the replacement.
TEST(Heading, ALegibleCaptionColourIsKept) {
  const uint32_t light1 = color_rgb(252, 253, 254), light2 = color_rgb(211, 218, 237);
  rHeadingFixture plain;
  plain.heading->SetGradientColors(true, light1, light2, true);
  const qln_test::rBandMeasure untouched = qln_test::measure_band(*plain.heading);
  struct rCase {
    uint32_t caption;
    bool kept;
  };
  for (const rCase c : {rCase{color_rgb(0, 0, 128), true}, rCase{color_rgb(40, 40, 40), true},
                        rCase{color_rgb(128, 128, 128), false}, rCase{0xFFFFFFFFu, false}}) {
    SCOPED_TRACE(color_to_text(c.caption));
    rHeadingFixture f;
    f.heading->SetGradientColors(true, light1, light2, true);
    f.heading->SetCaptionColor(c.caption);
    const qln_test::rBandMeasure band = qln_test::measure_band(*f.heading);
    EXPECT_EQ(f.Scene().shown_caption_color == c.caption, c.kept);
    EXPECT_GE(band.worst_contrast, 4.5);
    EXPECT_DOUBLE_EQ(band.mean_red, untouched.mean_red) << "the light band needs no toning for dark text";
  }
}
