// Date, time and numbering masks: parsing into item lists and formatting.
#include "elements/kinds/com_skins_masks.h"

#include <algorithm>
#include <array>

#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_text.h"
#include "framework/text/zef_stored_text.h"

namespace {

// One row of a mask vocabulary: the upper-case word and the op it stands for.
struct rFieldName {
  std::string_view name;
  uint8_t op;
};

// Words are compared whole, so the order of rows does not matter and "M" cannot take part of "MM".
// Names must be in upper case, since field_op raises the typed word before comparing.
constexpr std::array<rFieldName, 18> cnDateFields{{
    {"YY", MASK_YY},
    {"YYYY", MASK_YYYY},
    {"M", MASK_M},
    {"MM", MASK_MM},
    {"D", MASK_D},
    {"DD", MASK_DD},
    {"XSBIGDAY", MASK_XSBIGDAY},
    {"XSCAPDAY", MASK_XSCAPDAY},
    {"XSLOWDAY", MASK_XSLOWDAY},
    {"XFBIGDAY", MASK_XFBIGDAY},
    {"XFCAPDAY", MASK_XFCAPDAY},
    {"XFLOWDAY", MASK_XFLOWDAY},
    {"XSBIGMON", MASK_XSBIGMON},
    {"XSCAPMON", MASK_XSCAPMON},
    {"XSLOWMON", MASK_XSLOWMON},
    {"XFBIGMON", MASK_XFBIGMON},
    {"XFCAPMON", MASK_XFCAPMON},
    {"XFLOWMON", MASK_XFLOWMON},
}};

// Kept apart from the date table because "M" and "MM" mean minutes here and the month there.
constexpr std::array<rFieldName, 6> cnTimeFields{{
    {"H", MASK_H},
    {"HH", MASK_HH},
    {"M", MASK_M},
    {"MM", MASK_MM},
    {"S", MASK_S},
    {"SS", MASK_SS},
}};

// Used both for the first name in a bracket and for its parameters; numbering_mask_format decides
// which ops count in which place.
constexpr std::array<rFieldName, 7> cnNumberingNames{{
    {"NUMBER", MASK_NUMBER},
    {"LETTER", MASK_LETTER},
    {"LOW", MASK_LOW},
    {"BIG", MASK_BIG},
    {"ALIGN", MASK_ALIGN},
    {"TEST", MASK_TEST},
    {"X1OFS", MASK_X1OFS},
}};

// The capitalised spellings; the other two are made from them.
constexpr std::array<std::string_view, 7> cnShortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Starts with Sunday, so weekday 1 is Sunday and 7 is Saturday once calendar_name has subtracted
// 1.
constexpr std::array<std::string_view, 7> cnFullDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> cnShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> cnFullMonths{"January", "February", "March",     "April",
                                                         "May",     "June",     "July",      "August",
                                                         "September", "October", "November", "December"};

// Returns MASK_LITERAL for a word not in the table, so no row may use that op. Case does not
// matter: "yyyy" finds YYYY.
template <size_t N>
uint8_t field_op(const std::array<rFieldName, N>& table, std::string_view word) {
  const std::string key = upper_trimmed(word);
  for (const rFieldName& field : table)
    if (field.name == key) return field.op;
  return MASK_LITERAL;
}


// Spelling 0 upper case, 1 as written (capitalised), 2 lower case.
std::string spelled(std::string_view name, int spelling) {
  // Changes ASCII letters only; other bytes pass through unchanged.
  std::string text(name);
  for (char& c : text) {
    if (spelling == 0 && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (spelling == 2 && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// A day or month name for ops XSBIGDAY .. XFLOWMON; empty outside the range.
std::string calendar_name(uint8_t op, int32_t weekday, int32_t month) {
  // The arithmetic needs the twelve ops to be consecutive and in the order of cnDateFields.
  // XFCAPMON is index 10: 10 % 3 = 1 keeps the capitalised spelling, 10 >= 6 picks months, and 10
  // % 6 = 4 picks full names, so month 3 gives "March".
  const int index = op - MASK_XSBIGDAY;  // 0..11
  const int spelling = index % 3;
  const bool is_month = index >= 6;
  const bool full = (index % 6) >= 3;
  if (is_month) {
    if (month < 1 || month > 12) return {};
    return spelled(full ? cnFullMonths[size_t(month - 1)] : cnShortMonths[size_t(month - 1)], spelling);
  }
  if (weekday < 1 || weekday > 7) return {};
  return spelled(full ? cnFullDays[size_t(weekday - 1)] : cnShortDays[size_t(weekday - 1)], spelling);
}

std::string padded2(int32_t value) { return int_to_text(NUM_ZERO_PAD, 2, value); }

}  // namespace

// ---- the list ----

rStrMaskItem* cStrMask::AddText(std::string_view text) {
  // Sets no op, so a text item is formatted as a literal only as long as a new item starts out as
  // MASK_LITERAL.
  rStrMaskItem* item = Add();
  if (item) item->text = text;
  return item;
}

rStrMaskItem* cStrMask::AddOp(uint8_t op) {
  rStrMaskItem* item = Add();
  if (item) item->op = op;
  return item;
}

// The first match wins, so when a parameter is given twice the earlier one counts.
rStrMaskItem* cStrMask::FindOp(uint8_t op) const {
  for (rStrMaskItem* item = FirstRecord(); item; item = NextRecord(item))
    if (item->op == op) return item;
  return nullptr;
}

// Creates the list on first use and otherwise appends to what is there. The item belongs to the
// list; the caller only learns whether it was made.
bool mask_item_add(std::unique_ptr<cStrMask>& list, uint8_t op) {
  if (!list) list = std::make_unique<cStrMask>();
  return list->AddOp(op) != nullptr;
}

bool mask_item_add_int(std::unique_ptr<cStrMask>& list, uint8_t op, int32_t value) {
  if (!list) list = std::make_unique<cStrMask>();
  rStrMaskItem* item = list->AddOp(op);
  if (item) item->integer = value;
  return item != nullptr;
}

bool mask_item_add_double(std::unique_ptr<cStrMask>& list, uint8_t op, double value) {
  if (!list) list = std::make_unique<cStrMask>();
  rStrMaskItem* item = list->AddOp(op);
  if (item) item->number = value;
  return item != nullptr;
}

// ---- date and time masks ----

bool date_time_mask_parse(std::unique_ptr<cStrMask>& list, std::string_view text, bool date) {
  // An existing list is emptied and reused, so the list object itself stays the same across
  // parses.
  if (list) list->Clear();
  else list = std::make_unique<cStrMask>();
  size_t start = 0;
  while (start < text.size()) {
    // The text is cut into alternating runs of letters and other characters. "DD.MM.YYYY" makes
    // five items: DD, ".", MM, "." and YYYY. Letters that touch form one word, so "HHhMM" matches
    // no field and becomes a literal.
    const bool letters = is_ascii_letter(text[start]);
    size_t end = start;
    if (letters) {
      while (end < text.size() && is_ascii_letter(text[end])) ++end;
    } else {
      // A character reference of typed text is literal whole: its hexadecimal digits are
      // no fields.
      while (end < text.size() && !is_ascii_letter(text[end])) {
        // A result of 0 means no reference starts here and one character is taken, so the loop
        // advances either way.
        const size_t reference = stored_reference_length(text, end);
        end += reference > 0 ? reference : 1;
      }
    }
    const std::string_view run = text.substr(start, end - start);
    const uint8_t op = !letters ? uint8_t(MASK_LITERAL) : date ? field_op(cnDateFields, run) : field_op(cnTimeFields, run);
    rStrMaskItem* item = list->AddOp(op);
    // The items added so far remain in the list when this fails.
    if (!item) return false;
    // Field items keep their typed text too, though the formatters write it only for literals.
    item->text = run;
    start = end;
  }
  return true;
}

// Joins what each item yields, in list order; a null list gives an empty text. Ops that are no
// date field add nothing.
std::string date_mask_format(const cStrMask* list, int32_t day, int32_t month, int32_t weekday, int32_t year) {
  std::string text;
  if (!list) return text;
  for (const rStrMaskItem* item = list->FirstRecord(); item; item = list->NextRecord(item)) {
    switch (item->op) {
      case MASK_LITERAL: text += item->text; break;
      case MASK_YY: text += int_to_text(0, 0, year % 100); break;
      case MASK_YYYY: text += int_to_text(0, 0, year); break;
      case MASK_M: text += int_to_text(0, 0, month); break;
      case MASK_MM: text += padded2(month); break;
      case MASK_D: text += int_to_text(0, 0, day); break;
      case MASK_DD: text += padded2(day); break;
      default:
        // The range is checked first because calendar_name derives its table and spelling from the
        // distance to MASK_XSBIGDAY.
        if (item->op >= MASK_XSBIGDAY && item->op <= MASK_XFLOWMON) text += calendar_name(item->op, weekday, month);
        break;
    }
  }
  return text;
}

// In the two digit styles only digits and colons of a literal survive: ":" stays, while " " and
// "Uhr" become empty. Other styles keep the text whole.
std::string mask_literal_filter(std::string_view text, uint8_t style) {
  if (style != DIGIT_IDIGIT && style != DIGIT_NDIGIT) return std::string(text);
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == ':') kept.push_back(c);
  return kept;
}

// Works like date_mask_format, except that literals pass through mask_literal_filter and the
// seconds fields write only when with_seconds is set.
std::string time_mask_format(const cStrMask* list, uint8_t style, int32_t hour, int32_t minutes, bool with_seconds,
                             int32_t seconds) {
  std::string text;
  if (!list) return text;
  for (const rStrMaskItem* item = list->FirstRecord(); item; item = list->NextRecord(item)) {
    switch (item->op) {
      case MASK_LITERAL: text += mask_literal_filter(item->text, style); break;
      case MASK_H: text += int_to_text(0, 0, hour); break;
      case MASK_HH: text += padded2(hour); break;
      case MASK_M: text += int_to_text(0, 0, minutes); break;
      case MASK_MM: text += padded2(minutes); break;
      case MASK_S:
        if (with_seconds) text += int_to_text(0, 0, seconds);
        break;
      case MASK_SS:
        if (with_seconds) text += padded2(seconds);
        break;
      default: break;
    }
  }
  return text;
}

// ---- numbering masks ----

namespace {

// One name or name=value pair of a bracket, appended to the list: the item it makes, or
// null for an unknown name.
rStrMaskItem* numbering_pair_add(cStrMask& list, std::string_view pair) {
  // Splits at the first "=". Without one, equals is npos and substr(0, npos) takes the whole pair
  // as the name.
  const size_t equals = pair.find('=');
  const std::string_view name = pair.substr(0, equals);
  // The test for npos is needed: npos + 1 wraps to 0, and the name itself would be taken as the
  // value.
  const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
  const uint8_t op = field_op(cnNumberingNames, name);
  if (op == MASK_LITERAL) return nullptr;
  rStrMaskItem* item = list.AddOp(op);
  if (!item) return nullptr;
  if (op == MASK_ALIGN || op == MASK_TEST) item->integer = int32_t(text_to_int(value, TYPE_INT32, 0));
  if (op == MASK_X1OFS) item->number = text_to_float(value, TYPE_DOUBLE_RANGE, 0);
  return item;
}

// The bracket's content without its blanks: the first pair a top-level item, the later
// pairs its parameters. The parameters of an unknown first name are dropped with it.
void numbering_bracket_add(cStrMask& list, std::string_view content) {
  // "NUMBER,ALIGN=3,X1OFS=2.5" becomes one NUMBER item whose parameters are ALIGN with integer 3
  // and X1OFS with number 2.5.
  size_t comma = content.find(',');
  rStrMaskItem* item = numbering_pair_add(list, content.substr(0, comma));
  if (!item) return;
  while (comma != std::string_view::npos) {
    const size_t start = comma + 1;
    comma = content.find(',', start);
    // Made only when a comma follows, so an item without parameters keeps a null pointer, which
    // the formatter allows for.
    if (!item->parameters) item->parameters = std::make_unique<cStrMask>();
    // The result is ignored: an unknown parameter is left out and the ones after it are still
    // read. After the last pair comma is npos, which takes the rest and ends the loop.
    numbering_pair_add(*item->parameters, content.substr(start, comma == std::string_view::npos ? comma : comma - start));
  }
}

}  // namespace

// Collects plain text in literal and flushes it whenever a bracket begins. "Page #[NUMBER]." gives
// the literal "Page ", a NUMBER item and the literal ".".
void numbering_mask_parse(std::unique_ptr<cStrMask>& list, std::string_view text) {
  if (list) list->Clear();
  else list = std::make_unique<cStrMask>();
  std::string literal;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '#') {
      literal.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) {  // a "#" that ends the text stays
      literal.push_back(c);
      ++i;
      continue;
    }
    if (text[i + 1] != '[') {  // "#" and the character after it stay as written
      // Stepping over both characters means a second "#" cannot open a bracket: "##[NUMBER]" stays
      // plain text throughout.
      literal.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    // Flushed before the closing bracket is looked for, so the text ahead of an unclosed bracket
    // is kept and the items stay in written order.
    if (!literal.empty()) list->AddText(literal);
    literal.clear();
    const size_t close = text.find(']', i + 2);
    if (close == std::string_view::npos) return;  // an unclosed bracket drops the rest
    std::string content;
    // Removing blanks up front lets "ALIGN = 3" read as "ALIGN=3".
    for (char d : text.substr(i + 2, close - i - 2))
      if (d != ' ') content.push_back(d);
    numbering_bracket_add(*list, content);
    i = close + 1;
  }
  if (!literal.empty()) list->AddText(literal);
}

// The offset is cleared before the null check, so the caller gets a defined 0 even without a list.
std::string numbering_mask_format(const cStrMask* list, int32_t number, double& first_number_offset) {
  first_number_offset = 0;
  std::string text;
  if (!list) return text;
  for (const rStrMaskItem* item = list->FirstRecord(); item; item = list->NextRecord(item)) {
    const cStrMask* parameters = item->parameters.get();
    // Looks up a parameter of the current item and gives null when the item has none, so the calls
    // below need no separate check.
    auto parameter = [parameters](uint8_t op) { return parameters ? parameters->FindOp(op) : nullptr; };
    if (item->op == MASK_LITERAL) {
      text += item->text;
      continue;
    }
    // Other names are useful only as parameters; at the top level, as in "#[ALIGN=3]", they write
    // nothing.
    if (item->op != MASK_LETTER && item->op != MASK_NUMBER) continue;
    // -1 asks for a sample number: the item's TEST value, or 1 without one. It is replaced before
    // the branches below, so a sample of 1 also picks up X1OFS.
    if (number == -1) {
      const rStrMaskItem* test = parameter(MASK_TEST);
      number = test ? test->integer : 1;
    }
    if (item->op == MASK_LETTER) {
      // Letters stop at the 26th, so 30 is written as "z".
      number = std::min(number, 26);
      // 64 and 96 are the codes just before "A" and "a", so number 1 gives the first letter. Lower
      // case applies unless BIG is given.
      const int32_t base = parameter(MASK_BIG) ? 64 : 96;
      text.push_back(char(uint8_t(base + number)));
      continue;
    }
    // Only a NUMBER item that shows 1 reports its offset; letter items have already moved on to
    // the next item.
    if (number == 1) {
      if (const rStrMaskItem* offset = parameter(MASK_X1OFS)) first_number_offset = offset->number;
    }
    // ALIGN gives the width to fill with zeros, so 7 with ALIGN=3 is written "007". The width is
    // capped at cnMaxMaskWidth because it comes straight from the mask text.
    if (const rStrMaskItem* align = parameter(MASK_ALIGN))
      text += int_to_text(NUM_ZERO_PAD, std::min(align->integer, cnMaxMaskWidth), number);
    else
      text += int_to_text(0, 0, number);
  }
  return text;
}
