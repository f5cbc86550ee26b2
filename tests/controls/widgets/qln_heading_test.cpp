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
