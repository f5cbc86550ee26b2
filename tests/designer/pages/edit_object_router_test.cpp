// The router page offscreen over the recording host, on a stepped clock: the rows by role,
// the values made on show, and the midpoint's spin edit and slider with its delayed write.
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_object_router.h"
#include "elements/kinds/com_skins_textobject.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::press_key;
using page_test::type_text;

// The tests open a router element and follow its midpoint from the slider through the spin edit to
// the object's scx. The slider updates the spin edit at once but leaves the write pending, and
// that write is carried out by the fifth tick or by closing the page. Ticks are given by hand, so
// no test waits for a real timer.
struct RouterPage : page_test::PageOnEntry {
  TEditObjectRouter& OpenRouter(const std::string& properties) {
    return Open<TEditObjectRouter>("~{object <entry;name=me;" + properties + ">}");
  }
  rObject& Object() { return *object_of_entry(entry); }
  static void Ticks(TEditObjectRouter& page, int32_t count) {
    for (int32_t i = 0; i < count; ++i) page.Delayed().Tick();
  }
};

TEST_F(RouterPage, RowsByRoleAndTheZerosOfShow) {
  const struct {
    const char* role;
    bool router;
  } rows[] = {{"ROUTING", false}, {"ROUTER", true}};
  // ROUTING shows only the two points, while ROUTER adds left, right, curve and the midpoint. The
  // missing dx and dy are written as "0" for both, but length and space come into being only for
  // ROUTER, and the host hears of none of it.
  for (const auto& row : rows) {
    auto& page = OpenRouter(std::string("type=") + row.role + ";x=4;y=5");
    for (const char* name : {"valX1", "valY1", "valX2", "valY2"})
      EXPECT_TRUE(Field(name).Edit()->isVisibleTo(&page)) << row.role << name;
    for (const char* name : {"valLeft", "valRight", "valCurve"})
      EXPECT_EQ(Field(name).Edit()->isVisibleTo(&page), row.router) << row.role << name;
    EXPECT_EQ(page.ValMP()->isVisibleTo(&page), row.router);
    EXPECT_EQ(page.TrackMP()->isVisibleTo(&page), row.router);
    EXPECT_EQ(Field("valX1").Text(), "4");
    EXPECT_EQ(Field("valX2").Text(), "0");
    EXPECT_EQ(Field("valY2").Text(), "0");
    EXPECT_NE(Element().find("dx=\"0\""), std::string::npos) << Element();
    EXPECT_NE(Element().find("dy=\"0\""), std::string::npos) << Element();
    EXPECT_EQ(Object().length != nullptr, row.router) << row.role;
    EXPECT_EQ(Object().space != nullptr, row.router) << row.role;
    EXPECT_EQ(host.Calls(), "") << row.role;
  }
}

TEST_F(RouterPage, TheSliderShowsAtOnceAndWritesOnTheFifthTick) {
  auto& page = OpenRouter("type=ROUTER;scx=0.2");
  // The slider counts hundredths: 37 shows as 0.370, while scx stays 0.2 through four ticks.
  page.TrackMP()->setValue(37);
  EXPECT_EQ(page.ValMP()->text().toStdString(), "0.370");
  for (int32_t tick = 1; tick <= 4; ++tick) {
    Ticks(page, 1);
    EXPECT_DOUBLE_EQ(Object().scx, 0.2) << tick;
  }
  EXPECT_EQ(host.Calls(), "");
  Ticks(page, 1);
  EXPECT_DOUBLE_EQ(Object().scx, 0.37);
  EXPECT_EQ(host.Calls(), "changed me");
  // Further ticks must not repeat the write.
  Ticks(page, 10);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(RouterPage, EnterWritesAtOnceAndTheSameValueTellsNobody) {
  auto& page = OpenRouter("type=ROUTER;scx=0.2");
  type_text(page.ValMP()->findChild<QLineEdit*>(), "0.5");
  press_key(page.ValMP(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(Object().scx, 0.5);
  EXPECT_EQ(page.TrackMP()->value(), 50);
  EXPECT_EQ(host.Calls(), "changed me");
  // Enter leaves nothing pending, so no later tick could write the midpoint a second time.
  EXPECT_FALSE(page.HasPending());
  press_key(page.ValMP(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "") << "the midpoint already held";
}

TEST_F(RouterPage, TheSliderTruncatesAndTheMidpointIsHeld) {
  const struct {
    const char* scx;
    int32_t slider;
    double spin;
  } rows[] = {{"0.999", 99, 0.999}, {"-3", 0, 0}, {"7", 100, 1}, {"0.05", 5, 0.05}};
  // The slider takes whole hundredths without rounding: 0.999 gives 99, not 100. Values outside 0
  // to 1 are held at the ends, so -3 shows as 0 and 7 as 1 with the slider at 100.
  for (const auto& row : rows) {
    auto& page = OpenRouter(std::string("type=ROUTER;scx=") + row.scx);
    EXPECT_EQ(page.TrackMP()->value(), row.slider) << row.scx;
    EXPECT_DOUBLE_EQ(page.ValMP()->value(), row.spin) << row.scx;
    EXPECT_EQ(host.Calls(), "") << row.scx;
  }
}

TEST_F(RouterPage, AMidpointPendingAtCloseIsWrittenOnceUnderTheLock) {
  auto& page = OpenRouter("type=ROUTER;scx=0.2");
  page.TrackMP()->setValue(60);
  // Two ticks are fewer than the five needed, so the write is still waiting when the page closes.
  Ticks(page, 2);
  EXPECT_TRUE(page.HasPending());
  // The local variable hides the fixture's member of the same name, hence this->page.
  property_page_close(this->page);
  EXPECT_DOUBLE_EQ(Object().scx, 0.6);
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(RouterPage, ValueRowsApplyAsTyped) {
  auto& page = OpenRouter("type=ROUTER");
  type_text(Field("valLeft").Edit(), "12");
  // Orange marks text typed but not yet entered; Return is what creates the length value.
  EXPECT_EQ(Field("valLeft").Color(), CLR_ORANGE);
  press_key(Field("valLeft").Edit(), Qt::Key_Return);
  ASSERT_NE(Object().length, nullptr);
  EXPECT_EQ(Object().length->Value(), 12);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_NE(page.ValueField("valCurve"), nullptr);
}

}  // namespace
