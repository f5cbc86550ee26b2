// TEditObjEvent: the page of a clock event (element kind 44, rObjEvent, "Clock Event"), a
// plain editor of the event's fields: its identifiers, the date and time counted down to,
// whether it comes back every year, and the messages before, at and after it, each switched
// on by itself, with the hours around the event and the alarm's duration. Computing with
// them is the clock's.
//
// One table (cnEventFields in the .cpp) lists every field with its control, caption, range
// and whom its change notifies: texts apply on Enter and on leaving (as typed, also empty),
// switches and spin edits at once, each notifying with the entry, but the group and range
// identifiers and the link, which notify with the root only. The name (evntID) follows the
// element-name rule.
//
// The pickers show the stored date and time; one that is no calendar value (31 February,
// hour 99) shows the nearest valid one and is written only when the user changes the picker.
//
// Layout (286 x 772, taller than the pane, which scrolls): "Event ID" evntID, "Target ID"
// targID, "Group ID" groupID and "Range ID" rangID, the bold switch cdUseEvent; a box with
// "Date" cdevDate, "Time" cdevTime, "Event Name" cdevName, cdevCompAnn, useURL with urlLink;
// " Count Down Messages ", " Event Alarm Message " and " Count Up Messages " with their
// switches, hours and texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "designer/pages/edit_obj_base.h"

class QCheckBox;
class QDateEdit;
class QSpinBox;
class QTimeEdit;
class rObjEvent;
struct rDate;
struct rTime;

// The nearest calendar date and time of day to what an event holds: month 1 to 12, day 1
// to the month's last, year 100 to 9999 (the picker's range); hour 0 to 23, minute and
// second 0 to 59.
rDate event_date_shown(const rDate& stored);
rTime event_time_shown(const rTime& stored);

class TEditObjEvent : public TEditObjBase {
public:
  explicit TEditObjEvent(iPageHost& host);
  ~TEditObjEvent() override;

  rObjEvent* Element() const { return mElement; }
  // The controls by their system names ("targID", "cdwnBHours" ...); null for none.
  TPageNameField* Text(const char* name) const;
  QCheckBox* Switch(const char* name) const;
  QSpinBox* Spin(const char* name) const;
  QDateEdit* DatePicker() const { return mDate; }
  QTimeEdit* TimePicker() const { return mTime; }

protected:
  void FormShow() override;
  void FlushPagePending() override;
  bool PagePending() const override;

private:
  struct rControl;
  // The row's control into the field, then the notification the row names.
  void Apply(const rControl& control);
  void ApplyDate();
  void ApplyTime();
  void NotifyRootOnly();

  rObjEvent* mElement = nullptr;
  std::vector<std::unique_ptr<rControl>> mControls;
  QDateEdit* mDate = nullptr;
  QTimeEdit* mTime = nullptr;
};
