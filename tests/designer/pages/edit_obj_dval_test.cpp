// The style number page (pen width, text spacing, master alpha) offscreen over the recording
// host with the clock stepped by hand: when a move of the spin edit or the slider reaches the
// element, and which number it stores.
#include <QColor>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPalette>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designer/pages/edit_obj_dval.h"
#include "designer/pages/edit_obj_number.h"
#include "tests/designer/pages/com_number_row_probe.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using namespace page_test;

struct NumberPage : PageOnEntry {
  TEditObjDVal& OpenWidth(const char* width = "2.75") {
    return Open<TEditObjDVal>(std::string("~<penwidth=") + width + ";name=me>");
  }
};

TEST_F(NumberPage, AMoveWritesOnTheFifthTickAfterTheLast) {
  // (moves, then ticks) -> calls: each move restarts the count; Enter writes at once.
  auto& page = OpenWidth();
  EXPECT_EQ(host.Calls(), "");
  drag_slider(page.Row(), {5});
  EXPECT_EQ(page.Row().Spin()->value(), 5);
  tick(page, 4);
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(*page.Value(), 2.75);
  tick(page, 1);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(*page.Value(), 5);
  tick(page, 10);
  EXPECT_EQ(host.Calls(), "");

  // A change at the third tick starts the count again.
  drag_slider(page.Row(), {6});
  tick(page, 3);
  drag_slider(page.Row(), {7});
  tick(page, 4);
  EXPECT_EQ(host.Calls(), "");
  tick(page, 1);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(*page.Value(), 7);

  // Enter writes the typed number at once, and nothing is left for the clock.
  type_number(page.Row(), "12.5");
  EXPECT_TRUE(page.HasPending());
  press_enter(page.Row());
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(*page.Value(), 12.5);
  EXPECT_EQ(page.Row().Slider()->value(), 12);  // 12.5 to even
  EXPECT_FALSE(page.HasPending());
  tick(page, 10);
  EXPECT_EQ(host.Calls(), "");
  const std::string written = zef_test::list_text(*tool->List());
  EXPECT_NE(written.find("penwidth=12.5000"), std::string::npos) << written;
}

// A typed decimal separator: the locale's own is the decimal point; the other one is its
// group separator and is refused (the field marked red, its tool tip saying what it takes,
// nothing stored) instead of being dropped, which made "4,5" a pen width of 45.
TEST_F(NumberPage, TheLocalesDecimalSeparatorIsReadAndTheOtherRefused) {
  const QLocale english(QLocale::English, QLocale::UnitedStates), german(QLocale::German, QLocale::Germany);
  struct rCase {
    const char* name;
    QLocale locale;
    const char* typed;
    double stored;
    const char* tip;  // empty: not refused
  };
  const rCase cases[] = {
      {"a point in English", english, "4.5", 4.5, ""},
      {"a comma in English", english, "4,5", 2.75, "as 4.5"},
      {"a comma in German", german, "4,5", 4.5, ""},
      {"a point in German", german, "4.5", 2.75, "as 4,5"},
      {"thousands in English", english, "1,000", 2.75, "as 4.5"},
      {"whole in English", english, "12", 12, ""},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& page = OpenWidth();
    QDoubleSpinBox* spin = page.Row().Spin();
    spin->setLocale(c.locale);
    page.Row().Show();
    const QColor plain = spin->palette().color(QPalette::Base);
    type_number(page.Row(), c.typed);
    press_enter(page.Row());
    tick(page, 10);
    EXPECT_DOUBLE_EQ(*page.Value(), c.stored);
    const bool refused = *c.tip != 0;
    EXPECT_EQ(spin->palette().color(QPalette::Base) != plain, refused);
    EXPECT_EQ(spin->toolTip().contains(QString::fromLatin1(c.tip)) && !spin->toolTip().isEmpty(), refused)
        << spin->toolTip().toStdString();
    if (refused) {
      // The next text taken clears the mark.
      type_number(page.Row(), "3");
      EXPECT_EQ(spin->palette().color(QPalette::Base), plain);
      EXPECT_TRUE(spin->toolTip().isEmpty());
    }
  }
}

TEST_F(NumberPage, AThousandMovesWriteOnceWithTheLast) {
  auto& page = OpenWidth();
  for (int i = 0; i < 1000; ++i) {
    drag_slider(page.Row(), {i % 90});
    tick(page, 1);
  }
  EXPECT_EQ(host.Calls(), "");
  tick(page, 4);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(*page.Value(), 999 % 90);
}

TEST_F(NumberPage, ClosingWritesWhatIsPendingOnceAndAnIdleCloseNothing) {
  auto& page = OpenWidth();
  drag_slider(page.Row(), {9});
  tick(page, 2);
  property_page_close(this->page);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(entry->value.number, 9);
  EXPECT_EQ(tool->depth, 0);

  OpenWidth();
  property_page_close(this->page);
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(entry->value.number, 2.75);
}

TEST_F(NumberPage, TheWidthShowsItsDecimalsAndTheSliderItsRoundedNumber) {
  // stored -> spin edit, slider; showing writes nothing.
  const struct {
    const char* stored;
    double spin;
    int slider;
  } rows[] = {{"2.75", 2.75, 3}, {"2.5", 2.5, 2}, {"3.5", 3.5, 4}, {"150", 150, 99}, {"-5", 0, 0}, {"100000", 999, 99}};
  for (const auto& row : rows) {
    auto& page = OpenWidth(row.stored);
    EXPECT_EQ(page.Row().Spin()->value(), row.spin) << row.stored;
    EXPECT_EQ(page.Row().Slider()->value(), row.slider) << row.stored;
    EXPECT_EQ(entry->value.number, std::stod(row.stored)) << row.stored;
    EXPECT_EQ(host.Calls(), "") << row.stored;
    EXPECT_FALSE(page.HasPending()) << row.stored;
  }
}

TEST_F(NumberPage, TheStoredNumberTypedAgainNotifiesNobody) {
  auto& page = OpenWidth();
  type_number(page.Row(), "2.75");
  press_enter(page.Row());
  EXPECT_EQ(host.Calls(), "");
  // A width held to the range is kept until another is typed.
  auto& held = OpenWidth("-5");
  type_number(held.Row(), "0");
  press_enter(held.Row());
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(entry->value.number, -5);
}

TEST_F(NumberPage, TheAlphaShowsTimes255AndKeepsTheStoredNumberForWhatItShows) {
  // stored alpha, typed number -> shown, stored afterwards, notified
  const struct {
    const char* stored;
    int shown;
    const char* typed;
    double after;
    bool notified;
  } rows[] = {
      {"0.4", 102, "102", 0.4, false},        {"0.4", 102, "128", 128.0 / 255, true},
      {"0.33", 84, "84", 0.33, false},        {"0.33", 84, "85", 85.0 / 255, true},
      {"0.33", 84, "84.4", 0.33, false},      {"1", 255, "0", 0, true},
      {"0.5", 128, "128", 0.5, false},        {"2", 255, "255", 2, false},
  };
  for (const auto& row : rows) {
    auto& page = Open<TEditObjDVal>(std::string("~<masteralpha=") + row.stored + ";name=me>");
    EXPECT_EQ(page.Row().Spin()->value(), row.shown) << row.stored;
    EXPECT_EQ(page.Row().Slider()->value(), row.shown) << row.stored;
    EXPECT_EQ(entry->value.number, std::stod(row.stored)) << row.stored;
    type_number(page.Row(), row.typed);
    press_enter(page.Row());
    EXPECT_DOUBLE_EQ(entry->value.number, row.after) << row.stored << " " << row.typed;
    EXPECT_EQ(host.Calls(), row.notified ? "changed me" : "") << row.stored << " " << row.typed;
  }
  // 102 applied on another alpha stores 102/255, which is 0.4.
  auto& page = Open<TEditObjDVal>("~<masteralpha=0.9;name=me>");
  type_number(page.Row(), "102");
  press_enter(page.Row());
  EXPECT_DOUBLE_EQ(entry->value.number, 0.4);
}

TEST_F(NumberPage, EachKindHasItsRange) {
  const struct {
    const char* entry;
    double maximum;
    int slider_maximum;
    int decimals;
  } rows[] = {{"~<penwidth=1;name=me>", 999, 99, 2},
              {"~<textspacing=1;name=me>", 99, 99, 2},
              {"~<masteralpha=1;name=me>", 255, 255, 0}};
  for (const auto& row : rows) {
    auto& page = Open<TEditObjDVal>(row.entry);
    EXPECT_EQ(page.Row().Spin()->maximum(), row.maximum) << row.entry;
    EXPECT_EQ(page.Row().Slider()->maximum(), row.slider_maximum) << row.entry;
    EXPECT_EQ(page.Row().Kind().decimals, row.decimals) << row.entry;
    // Typing beyond the range writes its end.
    type_number(page.Row(), "5000");
    press_enter(page.Row());
    EXPECT_LE(entry->value.number * (row.maximum == 255 ? 255 : 1), row.maximum) << row.entry;
  }
}

TEST(NumberRules, HalvesRoundToEven) {
  const rPageNumberKind width{.maximum = 999, .slider_maximum = 99};
  EXPECT_EQ(page_slider_position(width, 2.5), 2);
  EXPECT_EQ(page_slider_position(width, 3.5), 4);
  EXPECT_EQ(page_slider_position(width, std::nan("")), 0);
  EXPECT_EQ(page_slider_position(width, 1e308), 99);
  const rPageNumberKind arrow{.minimum = 10, .maximum = 999, .slider_maximum = 999};
  EXPECT_EQ(page_slider_position(arrow, 0), 10);
  const rPageNumberKind trunc{.maximum = 2000, .whole = WHOLE_TRUNC};
  EXPECT_EQ(page_number_to_store(trunc, 100, 150.7), 150);
  EXPECT_EQ(page_number_shown(trunc, std::nan("")), 0);
}

}  // namespace
