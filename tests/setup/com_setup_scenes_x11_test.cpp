// The setup window's banner and progress card on a real X display, used as a user does:
// the pointer moved onto a logo through XTest, a click on it, the card still and animated.
// ctest runs it under Xvfb (setup.x11); the screenshots are written for a person to look at.
#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_link_open.h"
#include "setup/com_setup_anim.h"
#include "setup/com_setup_banner.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/setup/com_setup_test.h"

using namespace qln_test;

namespace {

// The setup window's face: the banner across the top, the card in the left panel, both
// as the setup window places them, with their own timers running.
struct rSetupFace {
  rSetupFace() {
    setup_test::register_pictures();
    window.setWindowTitle("Setup scenes");
    window.resize(699, 420);
    window.setStyleSheet("background: rgb(215, 215, 215)");
    control = new TQuellonControl(&window);
    control->setGeometry(0, 0, 699, 69);
    banner = std::make_unique<TQuellonBanner>();
    banner->SetFrame(true);
    banner->SetBackgroundRect(0, 0, 703, 71);
    banner->margin = 60;
    control->SetScene(banner.get());
    panel = new TAnimControl(&window);
    panel->setGeometry(8, 82, 152, 328);
    card = std::make_unique<TAnimScene>();
    card->SetMessage("Wait please, performing Update ...");
    card->SetMode(INSTALL_UPDATE);
    card->SetProgress(42);
    panel->SetScene(card.get());
  }
  ~rSetupFace() {
    control->SetScene(nullptr);
    panel->SetScene(nullptr);
  }

  QWidget window;
  TQuellonControl* control = nullptr;
  TAnimControl* panel = nullptr;
  std::unique_ptr<TQuellonBanner> banner;
  std::unique_ptr<TAnimScene> card;
};

}  // namespace

TEST(OnX11, TheBannerGlowsUnderThePointerAndTheCardTurns) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  cX11Input input;
  ASSERT_TRUE(input.Usable());
  rSetupFace face;
  ASSERT_TRUE(show_for_input(input, face.window, *face.panel));
  ASSERT_TRUE(pump_until([&] { return face.banner->LastWidth() == 699 && face.card->LastWidth() == 152; }));
  pump(200);
  save_window_shot(face.window, "setup_scenes_still.png");
  EXPECT_FALSE(face.banner->ProductHovered());

  // Onto the product logo: it glows, and the link cursor shows.
  const rRectD& product = face.banner->ProductLogoBox();
  const QPoint logo = face.control->mapToGlobal(QPoint(int((product.x1 + product.x2) / 2), int((product.y1 + product.y2) / 2)));
  ASSERT_TRUE(point_at(input, *face.control, logo));
  ASSERT_TRUE(pump_until([&] { return face.banner->ProductHovered(); }));
  pump(150);
  EXPECT_EQ(face.control->cursor().shape(), Qt::PointingHandCursor);
  save_window_shot(face.window, "setup_banner_hovered.png");

  // A click on it opens the product's page.
  std::vector<std::string> opened;
  const tLinkOpener previous = link_opener_set([&](const std::string& url) { return opened.push_back(url), true; });
  input.Click();
  ASSERT_TRUE(pump_until([&] { return !opened.empty(); }));
  link_opener_set(previous);
  EXPECT_EQ(opened, std::vector<std::string>{product_about_page()});

  // Off the logo: the glow ends at the next tick.
  ASSERT_TRUE(point_at(input, *face.control, face.control->mapToGlobal(QPoint(430, 5))));
  ASSERT_TRUE(pump_until([&] { return !face.banner->ProductHovered(); }));

  // "Animate" ticked: the card swings and turns on its own timer.
  face.card->SetAnimate(true);
  ASSERT_TRUE(pump_until([&] { return face.card->Rotation() <= 350; }));
  ++gRenderingBusy;
  pump(100);
  save_window_shot(face.window, "setup_scenes_animated.png");
  --gRenderingBusy;
  EXPECT_TRUE(face.card->Swing() != 0);
}
