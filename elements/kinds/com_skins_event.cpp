// The event element: its defaults, text form and reading, driven by one table of its
// properties so that the writer and the reader cannot drift apart.
#include "elements/kinds/com_skins_event.h"

#include <string>

#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// Writes and reads the settings of a countdown event through one table of properties. Each row
// gives a property's name, its kind and, where needed, a pointer to the member that holds it.
// Write walks the rows in order and turns each value into text; Read goes through the properties
// of a token and looks up the row for each by name. A new setting of an existing kind with a
// member pointer thus needs only its member and a row.
enum class eField : uint8_t { Text, Integer, Flag, Time, Date };

// A row sets one member pointer at most, and the kind decides which is used. A Flag row must have
// its flag pointer and a Text row one of the two text pointers, because Write and Read follow them
// without a further test. Time and Date rows need none, since the kind alone leads to
// countdown.time or countdown.date.
struct rEventProperty {
  std::string_view name;
  eField field;
  // Separate from entry_text because a member pointer is tied to its class: this one applies to
  // the element, the other to its countdown. When both are set, this one wins.
  std::string rObjEvent::*text;
  std::string rEventEntry::*entry_text;
  int32_t rEventEntry::*number;
  uint8_t rEventEntry::*flag;
};

constexpr rEventProperty text_of(std::string_view name, std::string rObjEvent::*field) {
  return {name, eField::Text, field, nullptr, nullptr, nullptr};
}
constexpr rEventProperty entry_text_of(std::string_view name, std::string rEventEntry::*field) {
  return {name, eField::Text, nullptr, field, nullptr, nullptr};
}
// The field must not be null, as an Integer row without a number pointer stands for group_id.
constexpr rEventProperty number_of(std::string_view name, int32_t rEventEntry::*field) {
  return {name, eField::Integer, nullptr, nullptr, field, nullptr};
}
constexpr rEventProperty flag_of(std::string_view name, uint8_t rEventEntry::*field) {
  return {name, eField::Flag, nullptr, nullptr, nullptr, field};
}

// In the order they are written. GroupID, the one number of the element itself, has no
// member pointer into the countdown: it is handled by its name.
const rEventProperty cnEventProperties[] = {
    text_of("TargetID", &rObjEvent::target_id),
    text_of("RangeID", &rObjEvent::range_id),
    {"GroupID", eField::Integer, nullptr, nullptr, nullptr, nullptr},
    flag_of("CDownUsed", &rEventEntry::used),
    flag_of("CDownCAnn", &rEventEntry::every_year),
    {"CDownTime", eField::Time, nullptr, nullptr, nullptr, nullptr},
    {"CDownDate", eField::Date, nullptr, nullptr, nullptr, nullptr},
    entry_text_of("CDownName", &rEventEntry::name),
    entry_text_of("CDownBefore", &rEventEntry::text_before),
    entry_text_of("CDownHrBefore", &rEventEntry::text_hours_before),
    entry_text_of("CDownEvent", &rEventEntry::text_event),
    entry_text_of("CDownHrAfter", &rEventEntry::text_hours_after),
    entry_text_of("CDownAfter", &rEventEntry::text_after),
    flag_of("UseCDBefore", &rEventEntry::use_before),
    flag_of("UseCBHrBefore", &rEventEntry::use_hours_before),
    flag_of("UseCDEvent", &rEventEntry::use_event),
    flag_of("UseCDEventDur", &rEventEntry::use_duration),
    flag_of("UseCDHrAfter", &rEventEntry::use_hours_after),
    flag_of("UseCDAfter", &rEventEntry::use_after),
    number_of("CDownHoursBf", &rEventEntry::hours_before),
    number_of("CDownHoursAf", &rEventEntry::hours_after),
    number_of("CDownDuraHrs", &rEventEntry::duration_hours),
    number_of("CDownDuraMns", &rEventEntry::duration_minutes),
    number_of("CDownDuraScs", &rEventEntry::duration_seconds),
    flag_of("UseLink", &rEventEntry::use_link),
    entry_text_of("LinkURL", &rEventEntry::link),
};

}  // namespace

// An event read without a CDownDate keeps the day on which the element was made.
rObjEvent::rObjEvent(rDrawEntry* owner) : owner(owner) { date_now(countdown.date); }

void rObjEvent::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(std::string(indentation) + "~{event <");
  entry_head_write(flow, entry);
  std::string text;
  for (const rEventProperty& property : cnEventProperties) {
    // The indentation comes before each property although all of them end up on one line: with two
    // spaces, an unused countdown adds "  ;CDownUsed=no".
    text.append(indentation).append(";").append(property.name).append("=");
    switch (property.field) {
      case eField::Text:
        // Quoted with inner quotes doubled (control characters as codes, which the mark-up
        // needs to read the text back).
        text += zodizero_quoted(property.text ? this->*property.text : countdown.*property.entry_text);
        break;
      case eField::Integer:
        text += int_to_text(0, 0, property.number ? countdown.*property.number : group_id);
        break;
      case eField::Flag:
        text += bool_to_text(countdown.*property.flag != 0, BOOL_YES_NO);
        break;
      case eField::Time:
        // Put in bare quotes, without the doubling that zodizero_quoted does, so this relies on
        // the time text holding no quote itself. The date below does the same.
        text += "\"" + time_to_text(countdown.time) + "\"";
        break;
      case eField::Date:
        text += "\"" + date_to_text(countdown.date) + "\"";
        break;
    }
  }
  text += ">}";
  flow.WriteLine(text);
}

bool rObjEvent::Read(const rTCToken*& cursor, rSkinObject*, rDrawEntry&, cDrawEntries*) {
  if (!tblocks_entry_match(cursor, tc_meta_kinds(TCM_PROPERTIES), "event", "", nullptr)) return false;
  const cTCProperties* properties = tblocks_token_properties(cursor);
  // The token's order does not matter, and when a name occurs twice the later value replaces the
  // earlier one. A setting that is absent keeps what it had, for example hours_before its default
  // of 1.
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    for (const rEventProperty& known : cnEventProperties) {
      // A name that matches no row runs through the whole table and is ignored.
      if (!zodizero_names_same(property->name, known.name)) continue;
      std::string text;
      int32_t number = 0;
      bool flag = false;
      switch (known.field) {
        case eField::Text: {
          std::string& field = known.text ? this->*known.text : countdown.*known.entry_text;
          field.clear();
          tblocks_property_text(property, field);
          break;
        }
        case eField::Integer:
          // Converted into a local first, so a value that is not an integer leaves the old number
          // in place.
          if (tblocks_property_integer(property, number))
            (known.number ? countdown.*known.number : group_id) = number;
          break;
        case eField::Flag:
          if (tblocks_property_boolean(property, flag)) countdown.*known.flag = flag ? 1 : 0;
          break;
        case eField::Time:
          // Two steps that fail differently: a property that gives no text leaves the time
          // untouched, while text that does not match has already reached text_to_time and zeroes
          // it.
          if (tblocks_property_text(property, text)) text_to_time(text, countdown.time);
          break;
        case eField::Date:
          if (tblocks_property_text(property, text)) text_to_date(text, countdown.date);
          break;
      }
      break;
    }
  }
  return true;
}
