// Date, time and numbering masks: the small languages that turn a date, a time of day or a
// running number into the text a tool shows. A mask is parsed once into a cStrMask (a list
// of literal and field items) and formatted at every draw.
//
//   date mask       "dd.mm.yyyy", "XFCAPDAY, D XFCAPMON": runs of letters are fields
//                   (YY YYYY M MM D DD and the day and month names), anything else literal
//   time mask       "HH:MM:SS", "H.MM": fields H HH M MM S SS
//   numbering mask  "Step #[number,align=2]", "#[letter,big])": #[...] is a field, its
//                   first name the item and the names after it its parameters
//
//   std::unique_ptr<cStrMask> mask;
//   numbering_mask_parse(mask, "#[number,align=2].");
//   double offset = 0;
//   std::string text = numbering_mask_format(mask.get(), 7, offset);   // "07."
//
// Parsing never fails on content: unknown date and time fields stay literal text, unknown
// numbering names are dropped. Widths taken from a mask ("align") are held to
// cnMaxMaskWidth, so a mask cannot make a text of any length it likes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins_records.h"

// What a mask item stands for. Ops 1 to 22 are date and time fields (M and MM are the month
// in a date mask and the minutes in a time mask), 23 to 29 numbering names.
enum eMaskOp : uint8_t {
  MASK_LITERAL = 0,
  MASK_H = 1,   // hours
  MASK_HH = 2,  // hours, two digits
  MASK_S = 3,   // seconds
  MASK_SS = 4,  // seconds, two digits
  MASK_YY = 5,  // year within the century
  MASK_YYYY = 6,
  MASK_M = 7,   // month (date) or minutes (time)
  MASK_MM = 8,  // the same, two digits
  MASK_D = 9,
  MASK_DD = 10,
  MASK_XSBIGDAY = 11,  // SUN
  MASK_XSCAPDAY = 12,  // Sun
  MASK_XSLOWDAY = 13,  // sun
  MASK_XFBIGDAY = 14,  // SUNDAY
  MASK_XFCAPDAY = 15,  // Sunday
  MASK_XFLOWDAY = 16,  // sunday
  MASK_XSBIGMON = 17,  // JAN
  MASK_XSCAPMON = 18,  // Jan
  MASK_XSLOWMON = 19,  // jan
  MASK_XFBIGMON = 20,  // JANUARY
  MASK_XFCAPMON = 21,  // January
  MASK_XFLOWMON = 22,  // january
  MASK_LETTER = 23,
  MASK_NUMBER = 24,
  MASK_LOW = 25,
  MASK_BIG = 26,
  MASK_ALIGN = 27,  // integer
  MASK_TEST = 28,   // integer
  MASK_X1OFS = 29,  // double
};

class cStrMask;

// One item of a mask.
struct rStrMaskItem {
  uint8_t op = MASK_LITERAL;
  // A literal's text; the letters of a date or time field as written.
  std::string text;
  // A numbering item's parameters (align, test, x1ofs, big ...); null when it has none.
  std::unique_ptr<cStrMask> parameters;
  int32_t integer = 0;  // align, test
  double number = 0;    // x1ofs
};

class cStrMask : public tRecordList<rStrMaskItem> {
public:
  // Appends a literal item; null when memory is short.
  rStrMaskItem* AddText(std::string_view text);
  // Appends an item of the op; null when memory is short.
  rStrMaskItem* AddOp(uint8_t op);
  // The first item of that op, or null.
  rStrMaskItem* FindOp(uint8_t op) const;
};

// Widths a numbering mask asks for ("align") are held to this many digits.
constexpr int32_t cnMaxMaskWidth = 64;

// Append an item to the list, creating the list when the variable holds none; false when
// memory is short.
bool mask_item_add(std::unique_ptr<cStrMask>& list, uint8_t op);
bool mask_item_add_int(std::unique_ptr<cStrMask>& list, uint8_t op, int32_t value);
bool mask_item_add_double(std::unique_ptr<cStrMask>& list, uint8_t op, double value);

// ---- date and time masks ----

// Parses a date mask (date set) or a time mask into the list, which is emptied first and
// created when the variable holds none. The text alternates runs of ASCII letters and runs
// of other characters; a run of other characters is a literal item, a run of letters the
// field of that name (upper_trimmed) or, when the language has none, a literal item with its
// letters. False only when memory is short.
bool date_time_mask_parse(std::unique_ptr<cStrMask>& list, std::string_view text, bool date);

// The date spelled by the mask: day, month 1..12, weekday 1 (Sunday) .. 7 (Saturday), year.
// Names of a weekday or month outside its range add nothing. Empty without a list.
std::string date_mask_format(const cStrMask* list, int32_t day, int32_t month, int32_t weekday, int32_t year);

// The time spelled by the mask. Seconds fields add nothing unless with_seconds is set.
// Literals pass through mask_literal_filter for the digit style. Empty without a list.
std::string time_mask_format(const cStrMask* list, uint8_t style, int32_t hour, int32_t minutes, bool with_seconds,
                             int32_t seconds);

// The characters of a time mask's literal that the digit style can show: all of them for
// DIGIT_FONT (and any style the glyph drawing does not know), only "0".."9" and ":" for the
// digit-glyph styles.
std::string mask_literal_filter(std::string_view text, uint8_t style);

// ---- numbering masks ----

// Builds the numbering list from the text (emptied first, created when absent). Outside
// "#[" ... "]" the text is literal ("#" before any other character stays, with it); inside,
// blanks are ignored and comma-separated name or name=value pairs follow: the first makes a
// top-level item, the later ones its parameters. Names: number, letter, low, big,
// align=int, test=int, x1ofs=real; others make no item, and the parameters after an
// unknown first name are dropped with it. Text after an unclosed "[" is dropped.
void numbering_mask_parse(std::unique_ptr<cStrMask>& list, std::string_view text);

// The number spelled by the list. A number of -1 becomes the first letter or number item's
// "test" (1 without one). letter: "a".."z" ("A".."Z" with big), numbers above 26 lowered to
// 26 for the items after it too; number: decimal, zero-padded to align (at most
// cnMaxMaskWidth). The first-number offset is the number item's x1ofs when the number is 1,
// else 0. Empty without a list.
std::string numbering_mask_format(const cStrMask* list, int32_t number, double& first_number_offset);
