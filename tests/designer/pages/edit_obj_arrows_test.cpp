// The pen arrows page offscreen over the recording host with the clock stepped by hand: the
// switches at once, each size after its own pause with the spin edit, slider and preview in
// step, and the preview's line and heads as the element draws them.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/scenes/qln_scene.h"
#include "designer/pages/edit_obj_arrows.h"
#include "elements/kinds/com_skins_pen.h"
#include "tests/designer/pages/com_number_row_probe.h"
#include "tests/designer/pages/com_page_fixture.h"
#include "tests/support/zef_test_render.h"

namespace {

using namespace page_test;

struct ArrowsPage : PageOnEntry {
  TEditObjArrows& OpenArrows(const char* keys = "usebeg=yes;usefin=no;begin=150;final=200") {
    return Open<TEditObjArrows>(std::string("~{penarrows <") + keys + ";name=me>}");
  }
  zef_test::rRGBA PreviewAt(TEditObjArrows& page, int32_t x, int32_t y) {
    page.PreviewScene().Invalidate(true, 0, 0);
    tScenePicture picture(&page.PreviewScene());
    cBitmap* bitmap = picture.Bitmap();
    EXPECT_NE(bitmap, nullptr);
    return bitmap ? zef_test::pixel_at(*bitmap, x, y) : zef_test::rRGBA{};
  }
};

TEST_F(ArrowsPage, ADragMovesSpinEditAndPreviewAtOnceAndWritesOnceAfterThePause) {
  auto& page = OpenArrows();
  EXPECT_EQ(page.Begin().Spin()->value(), 150);
  EXPECT_EQ(page.Begin().Slider()->value(), 150);
  EXPECT_TRUE(page.Begin().Spin()->isEnabled());
  EXPECT_FALSE(page.Final().Spin()->isEnabled());
  drag_slider(page.Begin(), {160, 200, 300});
  EXPECT_EQ(page.Begin().Spin()->value(), 300);
  EXPECT_EQ(page.Shown().begin_size, 300);
  EXPECT_EQ(page.Element()->begin_size, 150);
  tick(page, 4);
  EXPECT_EQ(host.Calls(), "");
  tick(page, 1);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(page.Element()->begin_size, 300);
  EXPECT_NE(Element().find("begin=300"), std::string::npos) << Element();
}

TEST_F(ArrowsPage, BothSizesWithinOnePauseArriveAndEnterWritesAtOnce) {
  auto& page = OpenArrows("usebeg=yes;usefin=yes;begin=150;final=200");
  type_number(page.Begin(), "120");
  tick(page, 2);
  drag_slider(page.Final(), {250});
  tick(page, 3);
  EXPECT_EQ(page.Element()->begin_size, 120);
  EXPECT_EQ(page.Element()->final_size, 200);
  tick(page, 2);
  EXPECT_EQ(page.Element()->final_size, 250);
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  // A size that rounds to the stored one notifies nobody; another writes at once on Enter.
  type_number(page.Final(), "250.4");
  press_enter(page.Final());
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(page.Final().Spin()->value(), 250);
  type_number(page.Final(), "99.6");
  press_enter(page.Final());
  EXPECT_EQ(page.Element()->final_size, 100);
  EXPECT_EQ(host.Calls(), "changed me");
  // Closing with a size pending writes it once.
  drag_slider(page.Begin(), {40});
  property_page_close(this->page);
  EXPECT_EQ(static_cast<rObjPenArrows*>(entry->Element())->begin_size, 40);
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(ArrowsPage, TheSwitchesApplyAtOnceAndEnableTheirSizes) {
  auto& page = OpenArrows();
  page.UseFinal()->click();
  EXPECT_EQ(page.Element()->use_final, 1);
  EXPECT_TRUE(page.Final().Slider()->isEnabled());
  page.UseBegin()->click();
  EXPECT_EQ(page.Element()->use_begin, 0);
  EXPECT_FALSE(page.Begin().Spin()->isEnabled());
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  EXPECT_NE(Element().find("usebeg=no"), std::string::npos) << Element();
}

TEST_F(ArrowsPage, SizesOutsideTheRangeShowHeldAndStay) {
  auto& page = OpenArrows("usebeg=yes;usefin=yes;begin=0;final=2147483647");
  EXPECT_EQ(page.Begin().Spin()->value(), 10);
  EXPECT_EQ(page.Final().Spin()->value(), 999);
  EXPECT_EQ(page.Final().Slider()->value(), 999);
  property_page_close(this->page);
  auto* arrows = static_cast<rObjPenArrows*>(entry->Element());
  EXPECT_EQ(arrows->begin_size, 0);
  EXPECT_EQ(arrows->final_size, 2147483647);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(ArrowsPage, ThePreviewDrawsTheLineAndHeadsAsTheElementDoes) {
  // Without heads the line runs between the nominal points.
  const rMarkedLinePlan plain = arrows_preview_plan({}, 145, 145);
  EXPECT_TRUE(plain.draw);
  EXPECT_EQ(plain.x1, 125);
  EXPECT_EQ(plain.y1, 20);
  EXPECT_EQ(plain.x2, 20);
  EXPECT_EQ(plain.y2, 125);
  // A start head of 100 % moves the line's start 6 pixels along it; the tip lies on the end.
  const rMarkedLinePlan head = arrows_preview_plan({.use_begin = true, .begin_size = 100}, 145, 145);
  EXPECT_NEAR(std::hypot(head.x1 - 125, head.y1 - 20), 6, 1e-9);
  EXPECT_NEAR(head.x1 - 125, -(head.y1 - 20), 1e-9);
  EXPECT_FALSE(head.begin_replaced);

  auto& page = OpenArrows("usebeg=no;usefin=no;begin=100;final=100");
  // Beside the line, 7 pixels from the tip, only a head is black.
  EXPECT_GT(PreviewAt(page, 121, 26).r, 150) << "no head";
  EXPECT_LT(PreviewAt(page, 122, 22).r, 90) << "the line";
  page.UseBegin()->click();
  EXPECT_LT(PreviewAt(page, 121, 26).r, 90) << "the head";
  EXPECT_LT(PreviewAt(page, 123, 22).r, 90) << "near the tip";
  EXPECT_GT(PreviewAt(page, 127, 17).r, 150) << "beyond the tip";
}

}  // namespace
