// Date, time and numbering masks: how texts parse into items and what they format to.
#include "elements/kinds/com_skins_masks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/model/com_skins_words.h"

namespace {

// The items of a list as "op:text" words, for comparing a parse at a glance.
std::string items_of(const cStrMask& list) {
  // Literal runs have op 0, and a field whose text is empty still shows its op, as in "24:".
  // Nested parameters are not listed here, so a test that cares about them calls this again on
  // item->parameters. A literal that ends in a blank gives two blanks in the result, its own and
  // the separator.
  std::string out;
  for (const rStrMaskItem* item = list.FirstRecord(); item; item = list.NextRecord(item)) {
    if (!out.empty()) out += " ";
    out += std::to_string(item->op) + ":" + item->text;
  }
  return out;
}

// A run of letters becomes a field only when the whole run is a known word; otherwise it is kept
// as a literal with op 0. So "Week D" gives the literals "Week" and " " and then field 9. The date
// flag picks the set of words: "D" is field 9 in a date mask and plain text in a time mask.
TEST(DateTimeMasks, ParseIntoRunsOfLettersAndOtherCharacters) {
  struct Row {
    const char* mask;
    bool date;
    std::string items;
  } rows[] = {
      {"dd.mm.yyyy", true, "10:dd 0:. 8:mm 0:. 6:yyyy"},
      {"Week D", true, "0:Week 0:  9:D"},
      {"XFCAPDAY, XSLOWMON", true, "15:XFCAPDAY 0:,  19:XSLOWMON"},
      // M is the month in a date mask and the minutes in a time mask; H is no date field.
      {"H:M", true, "0:H 0:: 7:M"},
      {"HH:MM:SS", false, "2:HH 0:: 8:MM 0:: 4:SS"},
      {"h.mm s", false, "1:h 0:. 8:mm 0:  3:s"},
      {"D", false, "0:D"},
      {"", true, ""},
  };
  for (const Row& row : rows) {
    std::unique_ptr<cStrMask> list;
    ASSERT_TRUE(date_time_mask_parse(list, row.mask, row.date)) << row.mask;
    // The parser creates the list even for an empty mask, so a caller gets a list without items
    // and not a null pointer. The assertion also has to stop the test here, because the next line
    // dereferences the list.
    ASSERT_TRUE(list) << row.mask;
    EXPECT_EQ(items_of(*list), row.items) << row.mask;
  }
}

TEST(DateTimeMasks, ParsingAgainEmptiesTheListFirst) {
  std::unique_ptr<cStrMask> list;
  date_time_mask_parse(list, "dd.mm.yyyy", true);
  // The raw pointer is kept to show that a second parse reuses the list object: the old items go,
  // but the object's address stays the same.
  cStrMask* same = list.get();
  date_time_mask_parse(list, "YY", true);
  EXPECT_EQ(list.get(), same);
  EXPECT_EQ(items_of(*list), "5:YY");
}

// The weekday is an argument of its own and is not worked out from the date: 1 January 2026
// formats as Sunday with weekday 1 and as Wednesday with weekday 4. Weekdays count from 1 for
// Sunday to 7, months from 1 to 12. The two-digit year is the remainder by 100 without padding, so
// 2005 gives "5" and 2000 gives "0".
TEST(DateTimeMasks, DatesFormatEachField) {
  struct Row {
    const char* mask;
    int day, month, weekday, year;
    std::string text;
  } rows[] = {
      {"dd.mm.yyyy", 3, 7, 2, 2026, "03.07.2026"},
      {"d.m.yy", 3, 7, 2, 2026, "3.7.26"},
      {"Week D", 9, 1, 1, 2026, "Week 9"},
      {"YY", 1, 1, 1, 2000, "0"},
      {"YY", 1, 1, 1, 1999, "99"},
      {"YY", 1, 1, 1, 2005, "5"},
      {"XSBIGDAY XSCAPDAY XSLOWDAY", 1, 1, 1, 2026, "SUN Sun sun"},
      {"XFBIGDAY XFCAPDAY XFLOWDAY", 1, 1, 4, 2026, "WEDNESDAY Wednesday wednesday"},
      {"XSBIGMON XSCAPMON XSLOWMON", 1, 9, 1, 2026, "SEP Sep sep"},
      {"XFBIGMON XFCAPMON XFLOWMON", 1, 5, 1, 2026, "MAY May may"},
      {"XSCAPMON-XFBIGMON", 1, 12, 7, 2026, "Dec-DECEMBER"},
      // Names out of their range add nothing; the numbers are written as they are.
      {"[XFCAPDAY][XSCAPMON]", 1, 13, 0, 2026, "[][]"},
      {"[XFCAPDAY]", 1, 1, 8, 2026, "[]"},
      {"mm", 1, 13, 1, 2026, "13"},
      // A reference of typed text is literal whole: its hexadecimal digits are no fields.
      {"~($41F$43D) DD", 9, 1, 1, 2026, "~($41F$43D) 09"},
      {"D~($DD)D", 9, 1, 1, 2026, "9~($DD)9"},
      {"~(D)", 9, 1, 1, 2026, "~(9)"},
  };
  for (const Row& row : rows) {
    std::unique_ptr<cStrMask> list;
    date_time_mask_parse(list, row.mask, true);
    EXPECT_EQ(date_mask_format(list.get(), row.day, row.month, row.weekday, row.year), row.text) << row.mask;
  }
  EXPECT_EQ(date_mask_format(nullptr, 1, 1, 1, 2026), "");
}

// Leaving out the seconds drops only the field, not the literal before it, so "HH:MM:SS" ends in a
// colon as "09:05:". With DIGIT_NDIGIT a colon stays, while the point and " uhr" are dropped.
TEST(DateTimeMasks, TimesFormatEachFieldAndFilterLiteralsForGlyphs) {
  struct Row {
    const char* mask;
    uint8_t style;
    bool with_seconds;
    std::string text;
  } rows[] = {
      // At 9:05:07.
      {"HH:MM:SS", DIGIT_FONT, true, "09:05:07"},
      {"HH:MM:SS", DIGIT_FONT, false, "09:05:"},
      {"H:M:S", DIGIT_FONT, true, "9:5:7"},
      {"H.MM", DIGIT_FONT, true, "9.05"},
      {"H.MM", DIGIT_IDIGIT, true, "905"},
      {"H.MM", DIGIT_NDIGIT, true, "905"},
      {"HH:MM uhr", DIGIT_NDIGIT, true, "09:05"},
      {"HH:MM uhr", DIGIT_FONT, true, "09:05 uhr"},
  };
  for (const Row& row : rows) {
    std::unique_ptr<cStrMask> list;
    date_time_mask_parse(list, row.mask, false);
    EXPECT_EQ(time_mask_format(list.get(), row.style, 9, 5, row.with_seconds, 7), row.text)
        << row.mask << " style " << int(row.style);
  }
  EXPECT_EQ(time_mask_format(nullptr, DIGIT_FONT, 9, 5, true, 7), "");
}

// A field in brackets has no text of its own, so it shows as "24:", and its parameters go into a
// nested list. Case and blanks inside the brackets don't matter. Unknown parameters are left out,
// an unknown field vanishes with its parameters, and a bracket that is not closed adds no item. A
// "#" without a bracket remains literal.
TEST(NumberingMasks, ParseItemsWithTheirParameters) {
  struct Row {
    const char* mask;
    std::string items;  // top-level items
    std::vector<std::string> parameters;  // of each top-level item, "" for none
  } rows[] = {
      {"#[number].", "24: 0:.", {"", ""}},
      {"Step #[ Number , align = 2 ]", "0:Step  24:", {"", "27:"}},
      {"#[letter,big])", "23: 0:)", {"26:", ""}},
      {"No. #", "0:No. #", {""}},
      {"#a#b", "0:#a#b", {""}},
      {"#[foo]", "", {}},
      {"#[foo,align=3]x", "0:x", {""}},
      {"a#[number", "0:a", {""}},
      {"#[number,x1ofs=4.5,test=7,bar]", "24:", {"29: 28:"}},
  };
  for (const Row& row : rows) {
    std::unique_ptr<cStrMask> list;
    numbering_mask_parse(list, row.mask);
    ASSERT_TRUE(list) << row.mask;
    EXPECT_EQ(items_of(*list), row.items) << row.mask;
    size_t index = 0;
    for (const rStrMaskItem* item = list->FirstRecord(); item; item = list->NextRecord(item), ++index) {
      // The comparison of the items above does not stop the test when it fails, so a parse with
      // too many items would otherwise index past the end of the expected parameters.
      ASSERT_LT(index, row.parameters.size()) << row.mask;
      // An item without parameters may have a null list, which is compared as "".
      EXPECT_EQ(item->parameters ? items_of(*item->parameters) : "", row.parameters[index]) << row.mask;
    }
  }
}

// The number -1 asks for a sample: the test parameter supplies the value, or 1 when there is none.
// The offset is given only when the resulting number is 1, so "x1ofs=-2,test=1" with -1 yields "1"
// and -2, while number 2 yields 0. An align that is negative or too large for 32 bits adds no
// padding.
TEST(NumberingMasks, FormatNumbersAndLetters) {
  struct Row {
    const char* mask;
    int32_t number;
    std::string text;
    double offset;
  } rows[] = {
      {"#[number].", 3, "3.", 0},
      {"#[number,align=2]", 7, "07", 0},
      {"#[letter,big])", 2, "B)", 0},
      {"Step #[number]", -1, "Step 1", 0},
      {"#[letter]", 1, "a", 0},
      {"#[letter,low]", 26, "z", 0},
      {"#[letter]", 27, "z", 0},
      // The letter lowered the number for the items after it.
      {"#[letter]#[number]", 27, "z26", 0},
      {"#[foo]", 5, "", 0},
      {"No. #", 5, "No. #", 0},
      {"No. #", -1, "No. #", 0},
      {"#[number,align=3,test=7]", -1, "007", 0},
      {"#[letter,big,test=3]", -1, "C", 0},
      {"#[number,x1ofs=4.5]", 1, "1", 4.5},
      {"#[number,x1ofs=4.5]", 2, "2", 0},
      {"#[number,x1ofs=-2,test=1]", -1, "1", -2},
      // An align of any size writes at most the width bound.
      {"#[number,align=2000000000]", 5, std::string(cnMaxMaskWidth - 1, '0') + "5", 0},
      {"#[number,align=99999999999]", 5, "5", 0},
      {"#[number,align=-4]", 5, "5", 0},
      {"#[align=3]#[number]", 5, "5", 0},
  };
  for (const Row& row : rows) {
    std::unique_ptr<cStrMask> list;
    numbering_mask_parse(list, row.mask);
    // The start value 99 is expected by no row, so a formatter that left the offset untouched
    // would fail even where 0 is expected.
    double offset = 99;
    EXPECT_EQ(numbering_mask_format(list.get(), row.number, offset), row.text) << row.mask << " " << row.number;
    EXPECT_EQ(offset, row.offset) << row.mask << " " << row.number;
  }
  double offset = 99;
  EXPECT_EQ(numbering_mask_format(nullptr, 3, offset), "");
  EXPECT_EQ(offset, 0);
}

TEST(NumberingMasks, ItemsAddedByOpCreateTheList) {
  std::unique_ptr<cStrMask> list;
  // The list starts as null and is created by this call. It must succeed before the next lines,
  // which dereference the result of FindOp.
  ASSERT_TRUE(mask_item_add(list, MASK_NUMBER));
  ASSERT_TRUE(mask_item_add_int(list->FindOp(MASK_NUMBER)->parameters, MASK_ALIGN, 4));
  ASSERT_TRUE(mask_item_add_double(list->FindOp(MASK_NUMBER)->parameters, MASK_X1OFS, 2.5));
  ASSERT_NE(list->AddText("."), nullptr);
  EXPECT_EQ(list->FindOp(MASK_LETTER), nullptr);
  double offset = 0;
  // Align 4 pads the 1 to "0001", the added text supplies the point, and the offset applies
  // because the number is 1.
  EXPECT_EQ(numbering_mask_format(list.get(), 1, offset), "0001.");
  EXPECT_EQ(offset, 2.5);
}

}  // namespace
