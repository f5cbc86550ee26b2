// The event element (draw entries of kind 44): the settings of a countdown event, the date
// and time counted down to, the texts shown before, around, at and after it, the hours
// around it in which they apply, its duration, a link, and three identifiers of its target.
// The clock's countdown reads them; the element only stores, writes and reads them, and
// draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "framework/core/zef_platform.h"

// The countdown settings, in the order they are written.
struct rEventEntry {
  std::string spare;  // neither written nor read
  uint8_t used = 0;
  uint8_t every_year = 0;
  rTime time{12, 0, 0, 0};
  rDate date;  // today's when the element is made
  std::string name;
  std::string text_before;
  std::string text_hours_before;
  std::string text_event;
  std::string text_hours_after;
  std::string text_after;
  uint8_t use_before = 0;
  uint8_t use_hours_before = 0;
  uint8_t use_event = 0;
  uint8_t use_duration = 0;
  uint8_t use_hours_after = 0;
  uint8_t use_after = 0;
  int32_t hours_before = 1;
  int32_t hours_after = 1;
  int32_t duration_hours = 0;
  int32_t duration_minutes = 1;
  int32_t duration_seconds = 0;
  uint8_t use_link = 0;
  std::string link;
};

class rObjEvent : public rElementRoutines {
public:
  // The defaults, with today's date.
  explicit rObjEvent(rDrawEntry* owner = nullptr);

  // One line: indent + "~{event <" + the entry head, then every property, each preceded by
  // the indent, then ">}".
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Reads an entry "event": each known property sets its field (texts emptied first); a
  // CDownDate or CDownTime text that does not match leaves a zero date or time. False for
  // any other token.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void SetOwner(rDrawEntry* entry) override { owner = entry; }

  std::string target_id;
  std::string range_id;
  int32_t group_id = 0;
  rEventEntry countdown;
  rDrawEntry* owner;  // not owned
};
