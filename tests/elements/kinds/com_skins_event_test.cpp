// The event element: the line of a new element, the indent before every property, and
// reading with its texts, numbers, switches, time and date.
#include "elements/kinds/com_skins_event.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/model/com_skins.h"
#include "framework/core/zef_base_text.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::text_of;

// Builds the whole expected line, so the order of the properties counts as much as their values.
// The indent stands before the line and before each separator after the name, but not before the
// closing bracket: two blanks give "  ~{event <entry;name="ev"  ;TargetID=""  ;RangeID=""" and so
// on.
std::string new_line(const std::string& today, const std::string& indent) {
  const std::string i = indent;
  return i + "~{event <entry;name=\"ev\"" + i + ";TargetID=\"\"" + i + ";RangeID=\"\"" + i + ";GroupID=0" + i +
         ";CDownUsed=no" + i + ";CDownCAnn=no" + i + ";CDownTime=\"12:00:00\"" + i + ";CDownDate=\"" + today +
         "\"" + i + ";CDownName=\"\"" + i + ";CDownBefore=\"\"" + i + ";CDownHrBefore=\"\"" + i +
         ";CDownEvent=\"\"" + i + ";CDownHrAfter=\"\"" + i + ";CDownAfter=\"\"" + i + ";UseCDBefore=no" + i +
         ";UseCBHrBefore=no" + i + ";UseCDEvent=no" + i + ";UseCDEventDur=no" + i + ";UseCDHrAfter=no" + i +
         ";UseCDAfter=no" + i + ";CDownHoursBf=1" + i + ";CDownHoursAf=1" + i + ";CDownDuraHrs=0" + i +
         ";CDownDuraMns=1" + i + ";CDownDuraScs=0" + i + ";UseLink=no" + i + ";LinkURL=\"\">}\r\n";
}

TEST(EventElement, ANewElementWritesItsDefaultsWithTheIndentBeforeEveryProperty) {
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_EVENT, "ev");
  auto* event = new rObjEvent(entry);
  entry->value.element = event;
  rDate today;
  date_now(today);
  // A new event counts down to the current day, so the expected date has to be worked out at run
  // time.
  const std::string date = date_to_text(today);
  ASSERT_EQ(date.size(), 10u);  // dd.mm.yyyy
  // The same entry is written twice, which also shows that writing leaves the element as it was.
  for (const char* indent : {"", "  "}) {
    SCOPED_TRACE(indent);
    EXPECT_EQ(text_of(*entry, indent), new_line(date, indent));
  }
  // Written with an indent and read back, every property is taken: the blanks before the
  // separators are the mark-up's own.
  TestRoot root;
  cDrawEntries back(nullptr, 1, ROLE_NONE);
  ASSERT_EQ(read_tree(root, back, body(text_of(*entry, "  "))).tag, "");
  ASSERT_EQ(back.Count(), 1);
  // Compared as text, so a property lost in reading would show as a default or an empty value, and
  // the name "ev" is covered too.
  EXPECT_EQ(text_of(*back.FirstEntry(), "  "), new_line(date, "  "));
}

// Names match in any case and a bare word serves as text: rangeid=r2 is written as RangeID="r2".
// The switches yes, on and true all come back as yes. An unknown property is passed over without
// an error.
TEST(EventElement, ReadsEachPropertyIntoItsField) {
  struct Row {
    const char* name;
    std::string properties;
    // Holds everything after "entry", defaults included, because it is compared with the full
    // written line.
    std::string line;  // the properties that differ from the defaults, as written
  } rows[] = {
      {"texts with quotes, numbers and switches",
       "TargetID=\"t\"\"1\";rangeid=r2;GroupID=5;CDownUsed=yes;CDownCAnn=on;CDownName=\"New year\";"
       "UseCBHrBefore=yes;CDownHoursBf=3;CDownDuraScs=-2;UseLink=true;LinkURL=\"https://example.org/a\"",
       ";TargetID=\"t\"\"1\";RangeID=\"r2\";GroupID=5;CDownUsed=yes;CDownCAnn=yes;CDownTime=\"12:00:00\";"
       "CDownDate=\"31.12.2026\";CDownName=\"New year\";CDownBefore=\"\";CDownHrBefore=\"\";CDownEvent=\"\";"
       "CDownHrAfter=\"\";CDownAfter=\"\";UseCDBefore=no;UseCBHrBefore=yes;UseCDEvent=no;UseCDEventDur=no;"
       "UseCDHrAfter=no;UseCDAfter=no;CDownHoursBf=3;CDownHoursAf=1;CDownDuraHrs=0;CDownDuraMns=1;"
       "CDownDuraScs=-2;UseLink=yes;LinkURL=\"https://example.org/a\""},
      {"a bad CDownDate gives a zero date, a bad time a zero time",
       "CDownDate=\"2026-12-31\";CDownTime=\"noon\"",
       ";TargetID=\"\";RangeID=\"\";GroupID=0;CDownUsed=no;CDownCAnn=no;CDownTime=\"00:00:00\";"
       "CDownDate=\"00.00.0000\";CDownName=\"\";CDownBefore=\"\";CDownHrBefore=\"\";CDownEvent=\"\";"
       "CDownHrAfter=\"\";CDownAfter=\"\";UseCDBefore=no;UseCBHrBefore=no;UseCDEvent=no;UseCDEventDur=no;"
       "UseCDHrAfter=no;UseCDAfter=no;CDownHoursBf=1;CDownHoursAf=1;CDownDuraHrs=0;CDownDuraMns=1;"
       "CDownDuraScs=0;UseLink=no;LinkURL=\"\""},
      {"mistyped: a text is emptied, a number and a switch stay",
       "CDownName=\"x\";CDownName=7;CDownHoursAf=\"4\";UseLink=[1];Unknown=1",
       ";TargetID=\"\";RangeID=\"\";GroupID=0;CDownUsed=no;CDownCAnn=no;CDownTime=\"12:00:00\";"
       "CDownDate=\"31.12.2026\";CDownName=\"\";CDownBefore=\"\";CDownHrBefore=\"\";CDownEvent=\"\";"
       "CDownHrAfter=\"\";CDownAfter=\"\";UseCDBefore=no;UseCBHrBefore=no;UseCDEvent=no;UseCDEventDur=no;"
       "UseCDHrAfter=no;UseCDAfter=no;CDownHoursBf=1;CDownHoursAf=1;CDownDuraHrs=0;CDownDuraMns=1;"
       "CDownDuraScs=0;UseLink=no;LinkURL=\"\""},
  };
  // Each row's properties follow a fixed CDownDate, and a later value wins. In the second row
  // "31.12.2026" is read first and "2026-12-31" then turns it into 00.00.0000, so a bad date
  // overwrites a good one. In the third, CDownName="x" is emptied by the 7 after it, while
  // CDownHoursAf="4" leaves the default 1.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    // The date first, so that the rows do not depend on today.
    ASSERT_EQ(read_tree(root, list, body("~{event <CDownDate=\"31.12.2026\";" + row.properties + ">}")).tag, "");
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(list.FirstEntry()->kind, DK_EVENT);
    const auto* event = static_cast<const rObjEvent*>(list.FirstEntry()->Element());
    // The reader must hand the element its entry, as the test above does through the constructor.
    EXPECT_EQ(event->owner, list.FirstEntry());
    // No row may put anything into spare, not even the one with an unknown property.
    EXPECT_EQ(event->countdown.spare, "");
    // These entries have no name, so the first property follows "entry" directly.
    EXPECT_EQ(text_of(*list.FirstEntry()), "~{event <entry" + row.line + ">}\r\n");
  }
}

}  // namespace
