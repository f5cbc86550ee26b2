// The SVG digits page (its mask's normal form) and the clock event page (its table of
// fields, whom each change tells, the spin edits' ranges and the pickers).
#include "designer/pages/edit_obj_event.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_obj_digits.h"
#include "elements/kinds/com_skins_digits.h"
#include "elements/kinds/com_skins_event.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::press_key;
using page_test::type_text;

// ---- SVG digits ----

TEST(SvgDigitsMask, TrailingBlanksBecomeOne) {
  // Only the end is changed: "#a" gains a blank, "#a" with three keeps one, and blanks in front or
  // between stay. A mask that is empty or all blanks becomes a single blank.
  const struct {
    const char *typed, *stored;
  } cases[] = {{"#a", "#a "}, {"#a   ", "#a "}, {"#a #b  ", "#a #b "}, {"", " "}, {"  ", " "}, {" x", " x "}};
  for (const auto& c : cases) EXPECT_EQ(digits_mask_normal(c.typed), c.stored) << "[" << c.typed << "]";
}

struct SvgDigitsPage : page_test::PageOnEntry {};

TEST_F(SvgDigitsPage, TheFirstExitStoresTheNormalFormOnce) {
  auto& page = Open<TEditObjDigits>("~<#a:text=\"x\">~{svg_digits <entry;name=me;mask=\"#a\">}");
  // Showing does not normalize: the field has the mask as stored, without the blank, and nobody is
  // told until the field is left.
  EXPECT_EQ(page.Mask().Text(), "#a");
  EXPECT_EQ(host.Calls(), "");
  press_key(page.Mask().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.Element()->mask, "#a ");
  EXPECT_EQ(host.Calls(), "changed me");
  // The stored mask is now "#a " and the normal form of the field equals it, so a second Enter
  // finds no difference.
  press_key(page.Mask().Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "");
  // Several trailing blanks are stored as one.
  type_text(page.Mask().Edit(), "#a    ");
  // The comparison is made after normalizing: four trailing blanks give "#a ", which is already
  // stored, so nobody is notified.
  press_key(page.Mask().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.Element()->mask, "#a ");
  EXPECT_EQ(host.Calls(), "");
  type_text(page.Mask().Edit(), "#b   ");
  press_key(page.Mask().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.Element()->mask, "#b ");
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_NE(Element().find("mask=\"#b \""), std::string::npos) << Element();
  // The name is "Digits ID".
  type_text(page.DigID().Edit(), "clock");
  press_key(page.DigID().Edit(), Qt::Key_Return);
  EXPECT_EQ(entry->name, "clock");
  // The entry is renamed before the host is told, so the call carries the new name.
  EXPECT_EQ(host.Calls(), "changed clock");
}

// ---- the event ----

TEST(EventPickers, ShowTheNearestCalendarValue) {
  // The day is held to the length of the month in that year: 29.2. stays in 2028, a leap year, and
  // becomes 28.2. in 2027. Zeros go up to 1.1.100, and 40.13.60000 comes down to 31.12.9999.
  const struct {
    rDate stored, shown;
  } dates[] = {
      {{29, 2, 2028}, {29, 2, 2028}}, {{29, 2, 2027}, {28, 2, 2027}}, {{31, 2, 2028}, {29, 2, 2028}},
      {{31, 4, 2026}, {30, 4, 2026}}, {{0, 0, 0}, {1, 1, 100}},       {{40, 13, 60000}, {31, 12, 9999}},
  };
  for (const auto& d : dates) {
    const rDate shown = event_date_shown(d.stored);
    EXPECT_EQ(shown.day, d.shown.day) << int(d.stored.day) << "." << int(d.stored.month) << "." << d.stored.year;
    EXPECT_EQ(shown.month, d.shown.month);
    EXPECT_EQ(shown.year, d.shown.year);
  }
  // Each part is held to its own range, 99 to 23, 75 to 59 and 61 to 59; nothing is carried from
  // the seconds to the minutes or from the minutes to the hours.
  const rTime shown = event_time_shown({99, 75, 61, 0});
  EXPECT_EQ(shown.hour, 23);
  EXPECT_EQ(shown.minute, 59);
  EXPECT_EQ(shown.second, 59);
}

struct EventPage : page_test::PageOnEntry {
  // The properties go inside the same brackets after the default date and time, so they must begin
  // with a semicolon. One given again there replaces the default.
  TEditObjEvent& OpenEvent(const std::string& properties = "") {
    return Open<TEditObjEvent>("~{event <entry;name=me;CDownDate=\"14.03.2026\";CDownTime=\"08:30:15\"" + properties +
                               ">}");
  }
  // Valid only after OpenEvent, since the cast relies on the type of the page the fixture holds.
  rObjEvent& Event() const { return *static_cast<TEditObjEvent*>(page.get())->Element(); }
};

TEST_F(EventPage, EachFieldTellsWhomItsRowNames) {
  auto& page = OpenEvent(";TargetID=\"t\";CDownName=\"Launch\";CDownHoursBf=5");
  EXPECT_EQ(page.Text("targID")->Text(), "t");
  EXPECT_EQ(page.Text("cdevName")->Text(), "Launch");
  EXPECT_EQ(page.Spin("cdwnBHours")->value(), 5);
  // The mark-up writes day, month, year, while QDate takes the year first.
  EXPECT_EQ(page.DatePicker()->date(), QDate(2026, 3, 14));
  EXPECT_EQ(page.TimePicker()->time(), QTime(8, 30, 15));
  EXPECT_EQ(host.Calls(), "");

  // The name with Enter tells with the entry; the range id, group id and link with the root.
  type_text(page.NameField()->Edit(), "launch");
  press_key(page.NameField()->Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "changed launch");
  type_text(page.Text("rangID")->Edit(), "r1");
  press_key(page.Text("rangID")->Edit(), Qt::Key_Return);
  EXPECT_EQ(Event().range_id, "r1");
  // Spin edits and switches write as soon as their value changes; the text fields here wait for
  // Enter.
  page.Spin("groupID")->setValue(999);
  EXPECT_EQ(Event().group_id, 999);
  page.Switch("useURL")->click();
  EXPECT_EQ(Event().countdown.use_link, 1);
  type_text(page.Text("urlLink")->Edit(), "https://a.example/");
  press_key(page.Text("urlLink")->Edit(), Qt::Key_Return);
  EXPECT_EQ(Event().countdown.link, "https://a.example/");
  // One call for each of the four changes above: range id, group id, the link switch and the link.
  // The dash stands where the entry's name would be.
  EXPECT_EQ(host.Calls(), "changed -; changed -; changed -; changed -");

  // Every other field tells with the entry; a text cleared is stored empty.
  type_text(page.Text("cdevName")->Edit(), "");
  press_key(page.Text("cdevName")->Edit(), Qt::Key_Backspace);
  press_key(page.Text("cdevName")->Edit(), Qt::Key_Return);
  EXPECT_EQ(Event().countdown.name, "");
  page.Switch("cdevAlDur")->click();
  EXPECT_EQ(Event().countdown.use_duration, 1);
  page.Spin("cdevDurSec")->setValue(30);
  EXPECT_EQ(Event().countdown.duration_seconds, 30);
  type_text(page.Text("cdwnBefore")->Edit(), "soon");
  press_key(page.Text("cdwnBefore")->Edit(), Qt::Key_Return);
  EXPECT_EQ(Event().countdown.text_before, "soon");
  // Again one call for each change, in order: the cleared name, the duration switch, the seconds
  // and the text before. They carry the name given at the start of the test, not "me".
  EXPECT_EQ(host.Calls(), "changed launch; changed launch; changed launch; changed launch");
}

TEST_F(EventPage, TheSpinEditsKeepTheirRanges) {
  auto& page = OpenEvent();
  const struct {
    const char* name;
    int minimum, maximum;
  } spins[] = {{"groupID", 0, 999},    {"cdwnBHours", 1, 99}, {"cdupAHours", 1, 99},
               {"cdevDurHr", 0, 23},   {"cdevDurMin", 0, 59}, {"cdevDurSec", 0, 59}};
  for (const auto& s : spins) {
    QSpinBox* spin = page.Spin(s.name);
    // Stops the test at a name the page does not know, before the pointer is used.
    ASSERT_NE(spin, nullptr) << s.name;
    EXPECT_EQ(spin->minimum(), s.minimum) << s.name;
    EXPECT_EQ(spin->maximum(), s.maximum) << s.name;
    // QSpinBox holds a number beyond its range to the nearest end: 1004 becomes 999 for the group
    // id and 28 becomes 23 for the hours.
    spin->setValue(s.maximum + 5);
    EXPECT_EQ(spin->value(), s.maximum) << s.name;
  }
  // The element gets the number held to the range, not the one asked for.
  EXPECT_EQ(Event().group_id, 999);
  EXPECT_EQ(Event().countdown.duration_hours, 23);
}

TEST_F(EventPage, ThePickersStoreTheDateAndTime) {
  auto& page = OpenEvent();
  // A leap day that exists, so it must arrive unchanged; QDateEdit would ignore a date that is not
  // valid.
  page.DatePicker()->setDate(QDate(2028, 2, 29));
  EXPECT_EQ(Event().countdown.date.day, 29);
  EXPECT_EQ(Event().countdown.date.month, 2);
  EXPECT_EQ(Event().countdown.date.year, 2028);
  page.TimePicker()->setTime(QTime(23, 59, 58));
  EXPECT_EQ(Event().countdown.time.hour, 23);
  EXPECT_EQ(Event().countdown.time.second, 58);
  // One notification for each picker, so setting the three parts of a date does not tell three
  // times.
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  EXPECT_NE(Element().find("CDownDate=\"29.02.2028\""), std::string::npos) << Element();
}

TEST_F(EventPage, AStoredValueThatIsNoCalendarValueIsWrittenOnlyWhenChanged) {
  // These come after the default date and time in the mark-up and replace them. The pickers can't
  // show either: 31.02.2027 appears as the 28th, and hour 99 as 23.
  auto& page = OpenEvent(";CDownDate=\"31.02.2027\";CDownTime=\"99:00:00\"");
  const std::string before = Element();
  EXPECT_EQ(page.DatePicker()->date(), QDate(2027, 2, 28));
  EXPECT_EQ(page.TimePicker()->time(), QTime(23, 0, 0));
  // Filling a picker can raise its change signal. If that were taken for an edit, the 28th and
  // hour 23 would overwrite the stored values just by opening the page.
  EXPECT_EQ(Element(), before);
  EXPECT_EQ(host.Calls(), "");
  // Only the changed picker is written. A handler storing both would also put the 23 on show in
  // place of the 99.
  page.DatePicker()->setDate(QDate(2027, 3, 1));
  EXPECT_EQ(Event().countdown.date.day, 1);
  EXPECT_EQ(Event().countdown.time.hour, 99);  // the time picker was not changed
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
