// The makers' banner offscreen: the product logo's width for the banner's width, the pulse
// of the glow, the links a release opens, an inactive window, the busy text, the turned
// banners of the left and right alignments, and pictures that are missing.
#include "setup/com_setup_banner.h"

#include <QCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_shell.h"
#include "support/zef_test_resources.h"
#include "tests/setup/com_setup_test.h"

using namespace setup_test;

namespace {

// A banner as the setup window makes it, in a shown, active window of its size. Its timer
// is stopped: the tests tick it themselves.
struct rBannerFixture : rShownWindow {
  explicit rBannerFixture(int32_t width, int32_t height = 69, eAlign align = ALIGN_TOP) : rShownWindow(width, height) {
    register_pictures();
    control = new TQuellonControl(&window);
    control->SetAlign(align);
    control->setGeometry(0, 0, width, height);
    control->show();
    banner = std::make_unique<TQuellonBanner>();
    banner->StopTimer();
    banner->SetFrame(true);
    banner->SetBackgroundRect(0, 0, 703, 71);
    banner->margin = 60;
    control->SetScene(banner.get());
    Render();
  }
  rPixels Render() {
    tScenePicture picture(banner.get());
    return pixels_of(picture.Bitmap());
  }
  void Move(double x, double y) { mouse(control, QEvent::MouseMove, x, y); }
  static double cx(const rRectD& box) { return (box.x1 + box.x2) / 2; }
  static double cy(const rRectD& box) { return (box.y1 + box.y2) / 2; }

  TQuellonControl* control = nullptr;
  std::unique_ptr<TQuellonBanner> banner;
};

// Records the addresses the desktop would be asked to open.
struct rOpened {
  rOpened() { previous = link_opener_set([this](const std::string& url) { return urls.push_back(url), true; }); }
  ~rOpened() { link_opener_set(previous); }
  std::vector<std::string> urls;
  tLinkOpener previous;
};

}  // namespace

TEST(SetupBanner, TheProductLogoTakesWhatTheMarginAndTheMakersLogoLeave) {
  struct Row {
    int32_t width;
    double logo;  // 0: not drawn
  } rows[] = {{900, 564}, {1200, 564}, {860, 564}, {859, 563}, {700, 404}, {298, 2}, {297, 0}, {200, 0}};
  for (const Row& row : rows) {
    EXPECT_EQ(banner_product_logo_width(row.width, 60), row.logo) << row.width;
    rBannerFixture f(row.width);
    const rRectD& product = f.banner->ProductLogoBox();
    if (row.logo == 0) {
      EXPECT_EQ(product.x2 - product.x1, 0) << row.width;
    } else {
      EXPECT_NEAR(product.x1, 10, 1e-9) << row.width;
      EXPECT_NEAR(product.x2 - product.x1, row.logo, 1e-9) << row.width;
      // Centred in the banner's height.
      EXPECT_NEAR(product.y1 + product.y2, 69, 1e-9) << row.width;
    }
    const rRectD& company = f.banner->CompanyLogoBox();
    EXPECT_NEAR(company.x2, row.width - 10, 1e-9) << row.width;
    EXPECT_NEAR(company.x2 - company.x1, 236, 1e-9) << row.width;
    EXPECT_NEAR(company.y1, 17, 1e-9) << row.width;
  }
}

TEST(SetupBanner, EnteringALogoRestartsThePulseAtZero) {
  rBannerFixture f(700);
  // The pointer away from the banner, so the ticks' own hover test finds nothing.
  QCursor::setPos(5, 5);
  for (int i = 0; i < 7; ++i) f.banner->Tick();
  EXPECT_EQ(f.banner->Pulse(), 70);
  const rRectD company = f.banner->CompanyLogoBox(), product = f.banner->ProductLogoBox();
  f.Move(f.cx(company), f.cy(company));
  EXPECT_TRUE(f.banner->CompanyHovered());
  EXPECT_FALSE(f.banner->ProductHovered());
  EXPECT_EQ(f.banner->Pulse(), 0);
  EXPECT_EQ(f.banner->PulseStep(), 10);

  // From one logo straight to the other the pulse runs on; the pointer stays on the makers'
  // logo for the ticks' hover test.
  QCursor::setPos(f.control->mapToGlobal(QPoint(int(f.cx(company)), int(f.cy(company)))));
  for (int i = 0; i < 3; ++i) f.banner->Tick();
  EXPECT_TRUE(f.banner->CompanyHovered());
  const int32_t running = f.banner->Pulse();
  EXPECT_EQ(running, 30);
  f.Move(f.cx(product), f.cy(product));
  EXPECT_TRUE(f.banner->ProductHovered());
  EXPECT_FALSE(f.banner->CompanyHovered());
  EXPECT_EQ(f.banner->Pulse(), running);

  // Off both, then onto one again: from 0.
  QCursor::setPos(5, 5);
  f.Move(430, 5);
  EXPECT_FALSE(f.banner->ProductHovered() || f.banner->CompanyHovered());
  f.banner->Tick();
  f.Move(f.cx(product), f.cy(product));
  EXPECT_EQ(f.banner->Pulse(), 0);
  EXPECT_EQ(f.banner->PulseStep(), 10);
}

TEST(SetupBanner, ThePulseTurnsAtTheFirstValueBeyondMinus100And150) {
  rBannerFixture f(700);
  QCursor::setPos(5, 5);
  std::vector<int32_t> turns;
  int32_t low = 0, high = 0, step = f.banner->PulseStep();
  for (int i = 0; i < 200; ++i) {
    f.banner->Tick();
    low = std::min(low, f.banner->Pulse());
    high = std::max(high, f.banner->Pulse());
    if (f.banner->PulseStep() != step) turns.push_back(f.banner->Pulse()), step = f.banner->PulseStep();
  }
  EXPECT_EQ(low, -110);
  EXPECT_EQ(high, 160);
  ASSERT_GE(turns.size(), 3u);
  EXPECT_EQ(turns[0], 160);
  EXPECT_EQ(turns[1], -110);
  EXPECT_EQ(turns[2], 160);
}

TEST(SetupBanner, AReleaseOverALogoOpensItsPage) {
  rBannerFixture f(700);
  const rRectD product = f.banner->ProductLogoBox(), company = f.banner->CompanyLogoBox();
  struct Row {
    const char* where;
    double x, y;
    std::vector<std::string> opened;
  } rows[] = {
      {"product logo", f.cx(product), f.cy(product), {product_about_page()}},
      {"makers' logo", f.cx(company), f.cy(company), {cnMakerAboutPage}},
      {"product logo's corner", product.x1 + 1, product.y1 + 1, {product_about_page()}},
      {"between the logos", (product.x2 + company.x1) / 2, 35, {}},
      {"above the makers' logo", f.cx(company), 5, {}},
  };
  for (const Row& row : rows) {
    rOpened opened;
    click(f.control, row.x, row.y);
    EXPECT_EQ(opened.urls, row.opened) << row.where;
    EXPECT_FALSE(f.banner->Pressed()) << row.where;
  }
  EXPECT_EQ(product_about_page(), std::string(cnProductSite) + "/?about=yes");

  // The makers' page is the control's link; a press outside and a release over a logo
  // opens nothing either, and neither does a release without a press.
  f.control->SetLink("https://makers.example.net/?about=yes");
  rOpened opened;
  click(f.control, f.cx(company), f.cy(company));
  mouse(f.control, QEvent::MouseButtonRelease, f.cx(product), f.cy(product));
  EXPECT_EQ(opened.urls, std::vector<std::string>{"https://makers.example.net/?about=yes"});
}

TEST(SetupBanner, AnInactiveWindowNeitherGlowsNorSetsTheCursor) {
  rBannerFixture f(700);
  const rPixels plain = f.Render();
  const rRectD product = f.banner->ProductLogoBox();

  rShownWindow other(200, 100);
  ASSERT_FALSE(f.window.isActiveWindow());
  f.control->setCursor(Qt::CrossCursor);
  f.Move(f.cx(product), f.cy(product));
  EXPECT_FALSE(f.banner->ProductHovered());
  EXPECT_EQ(f.control->cursor().shape(), Qt::CrossCursor);
  EXPECT_EQ(differing(plain, f.Render(), 0), 0);

  f.Activate();
  ASSERT_TRUE(f.window.isActiveWindow());
  f.Move(f.cx(product), f.cy(product));
  EXPECT_TRUE(f.banner->ProductHovered());
  EXPECT_EQ(f.control->cursor().shape(), Qt::PointingHandCursor);
  // The glow: around the logo, within its margin, and nowhere else.
  const rPixels glowing = f.Render();
  EXPECT_GT(differing(plain, glowing, 8, [&](int32_t x, int32_t y) { return in_box(product, x, y, 10); }), 500);
  EXPECT_EQ(differing(plain, glowing, 0, [&](int32_t x, int32_t y) { return !in_box(product, x, y, 12); }), 0);
  f.Move(350, 3);
  EXPECT_FALSE(f.banner->ProductHovered());
  EXPECT_EQ(f.control->cursor().shape(), Qt::ArrowCursor);
}

TEST(SetupBanner, ThePressLapsesWhenTheWindowLosesActivation) {
  rBannerFixture f(700);
  const rRectD product = f.banner->ProductLogoBox();
  f.Move(f.cx(product), f.cy(product));
  const rPixels hovered = f.Render();
  mouse(f.control, QEvent::MouseButtonPress, f.cx(product), f.cy(product));
  EXPECT_TRUE(f.banner->Pressed());
  // Pressed, the glow takes the other colour.
  EXPECT_GT(differing(hovered, f.Render(), 16, [&](int32_t x, int32_t y) { return in_box(product, x, y, 10); }), 100);

  rShownWindow other(200, 100);
  ASSERT_FALSE(f.window.isActiveWindow());
  EXPECT_FALSE(f.banner->Pressed());
  rOpened opened;
  mouse(f.control, QEvent::MouseButtonRelease, f.cx(product), f.cy(product));
  EXPECT_TRUE(opened.urls.empty());
}

TEST(SetupBanner, TheBusyTextShowsWhileAThreadedSceneRenders) {
  rBannerFixture f(700);
  QCursor::setPos(5, 5);
  f.banner->Tick();
  const rPixels plain = f.Render();
  const auto text_area = [](int32_t x, int32_t y) { return x >= 700 - 250 && y >= 69 - 30 && y < 69 - 1; };
  ++gRenderingBusy;
  f.banner->Tick();
  const bool busy = f.banner->Busy();
  const rPixels shown = f.Render();
  --gRenderingBusy;
  EXPECT_TRUE(busy);
  EXPECT_GT(differing(plain, shown, 16, text_area), 100);
  EXPECT_EQ(differing(plain, shown, 0, [&](int32_t x, int32_t y) { return !text_area(x, y); }), 0);
  f.banner->Tick();
  EXPECT_FALSE(f.banner->Busy());
  EXPECT_EQ(differing(plain, f.Render(), 0), 0);
}

TEST(SetupBanner, ALeftOrRightBannerIsTheTopOneTurned) {
  rBannerFixture top(900, 69);
  const rPixels flat = top.Render();
  struct Row {
    eAlign align;
    // Where the turned banner has the top banner's pixel (x, y).
    int32_t (*tx)(int32_t x, int32_t y);
    int32_t (*ty)(int32_t x, int32_t y);
  } rows[] = {
      {ALIGN_LEFT, [](int32_t, int32_t y) { return y; }, [](int32_t x, int32_t) { return 899 - x; }},
      {ALIGN_RIGHT, [](int32_t, int32_t y) { return 68 - y; }, [](int32_t x, int32_t) { return x; }},
  };
  for (const Row& row : rows) {
    rBannerFixture side(69, 900, row.align);
    const rPixels turned = side.Render();
    ASSERT_EQ(turned.width, 69);
    ASSERT_EQ(turned.height, 900);
    int64_t off = 0;
    for (int32_t y = 0; y < 69; ++y)
      for (int32_t x = 0; x < 900; ++x)
        if (channel_distance(flat.At(x, y), turned.At(row.tx(x, y), row.ty(x, y))) > 24) ++off;
    EXPECT_LT(off, 900 * 69 / 100) << int(row.align);
    // The logos are laid out along the height, and hovered where they show.
    EXPECT_NEAR(side.banner->ProductLogoBox().x2 - side.banner->ProductLogoBox().x1, 564, 1e-9);
    const rRectD& product = top.banner->ProductLogoBox();
    const int32_t px = int32_t(top.cx(product)), py = int32_t(top.cy(product));
    side.Move(row.tx(px, py), row.ty(px, py));
    EXPECT_TRUE(side.banner->ProductHovered()) << int(row.align);
    ASSERT_NE(side.banner->KeptTransformation(), nullptr);
  }
}

TEST(SetupBanner, AMissingPictureIsLeftOutOfTheDrawing) {
  rBannerFixture full(700);
  const rPixels all = full.Render();
  const rRectD product = full.banner->ProductLogoBox(), company = full.banner->CompanyLogoBox();
  struct Row {
    const char* name;
    std::function<bool(int32_t x, int32_t y)> changes;  // where the drawing may differ
    bool product_drawn, company_drawn;
  } rows[] = {
      {"..\\qln-beta.svg", [&](int32_t x, int32_t y) { return in_box(product, x, y, 1); }, false, true},
      // Its pictures' white edges reach a pixel beyond the box of their geometry.
      {"..\\zr-logo-co+slog.svg", [&](int32_t x, int32_t y) { return in_box(company, x, y, 2); }, true, false},
      {"..\\zrback.svg", [](int32_t x, int32_t) { return x >= 700 - 368 - 1; }, true, true},
      {"..\\page-back-qln.jpg", [](int32_t, int32_t) { return true; }, true, true},
  };
  for (const Row& row : rows) {
    zef_test::cHiddenResource hidden(row.name);
    rBannerFixture f(700);
    const rPixels drawn = f.Render();
    EXPECT_EQ(f.banner->ProductLogoBox().x2 > 0, row.product_drawn) << row.name;
    EXPECT_EQ(f.banner->CompanyLogoBox().x2 > 0, row.company_drawn) << row.name;
    EXPECT_GT(differing(all, drawn, 8, row.changes), 200) << row.name;
    EXPECT_EQ(differing(all, drawn, 0, [&](int32_t x, int32_t y) { return !row.changes(x, y); }), 0) << row.name;
  }
  // Without its background the banner is white where nothing else is drawn.
  zef_test::cHiddenResource hidden("..\\page-back-qln.jpg");
  rBannerFixture bare(700);
  EXPECT_EQ(bare.Render().At(5, 3), 0xFFFFFFFFu);
}
