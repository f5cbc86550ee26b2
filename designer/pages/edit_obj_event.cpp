/*
 * Builds and serves the page of an event element from one table of controls. The constructor turns
 * each table row into a label, text field, switch or spin box, and the row's member pointer then
 * serves both directions: FormShow reads the element through it and Apply writes back through it.
 * The date and time pickers stand outside the table and have their own apply methods. FormShow
 * fills everything under an updating guard, because the controls' signals lead to the apply
 * methods, which return while that guard is held. Writes are made under the root's lock and
 * notified after it is released.
 */
#include "designer/pages/edit_obj_event.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_event.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_event_create(iPageHost& host) { return std::make_unique<TEditObjEvent>(host); }

namespace {

// Selects which control the constructor builds for a row, and so which member of rControl is
// filled.
enum eEventControl : uint8_t { EVENT_LABEL, EVENT_TEXT, EVENT_SWITCH, EVENT_SPIN };

// One control of the page and the field it edits (one of the five member pointers), in
// the order the user meets them. Places are on the box the row names (0: the page).
struct rEventField {
  eEventControl control = EVENT_LABEL;
  const char* name = "";
  const char* caption = "";
  uint8_t box = 0;
  int32_t x = 0, y = 0, width = 0;
  // The two own_ pointers lead into the element itself, the other three into its countdown entry.
  // FormShow and Apply try the own_ pointer first and use the other one when it is null, so a text
  // or spin row must set one of the pair and a switch row must set flag.
  std::string rObjEvent::*own_text = nullptr;
  std::string rEventEntry::*text = nullptr;
  uint8_t rEventEntry::*flag = nullptr;
  int32_t rObjEvent::*own_number = nullptr;
  int32_t rEventEntry::*number = nullptr;
  // Range of a spin box. A stored number outside it is shown at the nearer limit, and the element
  // keeps its own number until the user changes the box: hours_before 0 is shown as 1 but stays 0.
  int32_t minimum = 0, maximum = 0;
  const char* suffix = "";
  // Notified with the root alone: the change redraws nothing.
  bool root_only = false;
  // The message texts, in a 14-pixel face.
  bool message = false;
};

using E = rEventEntry;
using O = rObjEvent;

// Creation follows this order, and Qt's default tab order follows creation, so moving a row also
// moves its place in the tab chain. Names must stay unique within a control kind, because Text,
// Switch and Spin return the first match. A switch with no caption is completed by the spin box
// and label after it, which read together as one line such as "5 hours Before Event".
constexpr rEventField cnEventFields[] = {
    {.control = EVENT_LABEL, .caption = "Target ID", .x = 8, .y = 40, .width = 72},
    {.control = EVENT_TEXT, .name = "targID", .x = 84, .y = 40, .width = 194, .own_text = &O::target_id},
    {.control = EVENT_LABEL, .caption = "Group ID", .x = 8, .y = 72, .width = 72},
    {.control = EVENT_SPIN, .name = "groupID", .x = 84, .y = 72, .width = 64, .own_number = &O::group_id,
     .minimum = 0, .maximum = 999, .root_only = true},
    {.control = EVENT_LABEL, .caption = "Range ID", .x = 154, .y = 72, .width = 58},
    {.control = EVENT_TEXT, .name = "rangID", .x = 214, .y = 72, .width = 64, .own_text = &O::range_id,
     .root_only = true},
    {.control = EVENT_SWITCH, .name = "cdUseEvent", .caption = "Countdown (Countup) Event ", .x = 8, .y = 104,
     .width = 270, .flag = &E::used},
    // the event
    {.control = EVENT_LABEL, .caption = "Date", .box = 1, .x = 8, .y = 22, .width = 72},
    {.control = EVENT_LABEL, .caption = "Time", .box = 1, .x = 8, .y = 54, .width = 72},
    {.control = EVENT_LABEL, .caption = "Event Name", .box = 1, .x = 8, .y = 86, .width = 72},
    {.control = EVENT_TEXT, .name = "cdevName", .box = 1, .x = 84, .y = 86, .width = 186, .text = &E::name},
    {.control = EVENT_SWITCH, .name = "cdevCompAnn", .caption = "Use As Annual Anniversary", .box = 1, .x = 8,
     .y = 116, .width = 262, .flag = &E::every_year},
    {.control = EVENT_SWITCH, .name = "useURL", .caption = "URL Link", .box = 1, .x = 8, .y = 140, .width = 262,
     .flag = &E::use_link, .root_only = true},
    {.control = EVENT_TEXT, .name = "urlLink", .box = 1, .x = 8, .y = 162, .width = 262, .text = &E::link,
     .root_only = true},
    // before the event
    {.control = EVENT_SWITCH, .name = "cdwnUseBefore", .caption = " Before Event", .box = 2, .x = 8, .y = 20,
     .width = 262, .flag = &E::use_before},
    {.control = EVENT_TEXT, .name = "cdwnBefore", .box = 2, .x = 8, .y = 42, .width = 262, .text = &E::text_before,
     .message = true},
    {.control = EVENT_SWITCH, .name = "cdwnUseHBefore", .box = 2, .x = 8, .y = 78, .width = 20,
     .flag = &E::use_hours_before},
    {.control = EVENT_SPIN, .name = "cdwnBHours", .box = 2, .x = 30, .y = 76, .width = 90,
     .number = &E::hours_before, .minimum = 1, .maximum = 99, .suffix = " hours"},
    {.control = EVENT_LABEL, .caption = "Before Event", .box = 2, .x = 126, .y = 76, .width = 140},
    {.control = EVENT_TEXT, .name = "cdwnHBefore", .box = 2, .x = 8, .y = 100, .width = 262,
     .text = &E::text_hours_before, .message = true},
    // the alarm
    {.control = EVENT_SWITCH, .name = "cdevUseAlarm", .caption = " Event Alarm", .box = 3, .x = 8, .y = 20,
     .width = 262, .flag = &E::use_event},
    {.control = EVENT_TEXT, .name = "cdevAlarm", .box = 3, .x = 8, .y = 42, .width = 262, .text = &E::text_event,
     .message = true},
    {.control = EVENT_SWITCH, .name = "cdevAlDur", .caption = " Event Alarm Duration", .box = 3, .x = 8, .y = 78,
     .width = 262, .flag = &E::use_duration},
    {.control = EVENT_SPIN, .name = "cdevDurHr", .box = 3, .x = 8, .y = 100, .width = 84,
     .number = &E::duration_hours, .minimum = 0, .maximum = 23, .suffix = " hours"},
    {.control = EVENT_SPIN, .name = "cdevDurMin", .box = 3, .x = 96, .y = 100, .width = 84,
     .number = &E::duration_minutes, .minimum = 0, .maximum = 59, .suffix = " min"},
    {.control = EVENT_SPIN, .name = "cdevDurSec", .box = 3, .x = 184, .y = 100, .width = 86,
     .number = &E::duration_seconds, .minimum = 0, .maximum = 59, .suffix = " sec"},
    // after the event
    {.control = EVENT_SWITCH, .name = "cdupUseHBefore", .box = 4, .x = 8, .y = 22, .width = 20,
     .flag = &E::use_hours_after},
    {.control = EVENT_SPIN, .name = "cdupAHours", .box = 4, .x = 30, .y = 20, .width = 90,
     .number = &E::hours_after, .minimum = 1, .maximum = 99, .suffix = " hours"},
    {.control = EVENT_LABEL, .caption = "After Event", .box = 4, .x = 126, .y = 20, .width = 140},
    {.control = EVENT_TEXT, .name = "cdupHAfter", .box = 4, .x = 8, .y = 44, .width = 262,
     .text = &E::text_hours_after, .message = true},
    {.control = EVENT_SWITCH, .name = "cdupUseAfter", .caption = " After Event", .box = 4, .x = 8, .y = 78,
     .width = 262, .flag = &E::use_after},
    {.control = EVENT_TEXT, .name = "cdupAfter", .box = 4, .x = 8, .y = 100, .width = 262, .text = &E::text_after,
     .message = true},
};

// The boxes: caption and place on the page.
struct rEventBox {
  const char* caption;
  int32_t y, height;
};
// Entry i is box i + 1 in the table's rows. The boxes are stacked by hand with gaps of 6: the
// first ends at 130 + 196 = 326 and the next starts at 332. A change of one height therefore moves
// each box below it, and the page height set in the constructor.
constexpr rEventBox cnEventBoxes[] = {{"", 130, 196}, {" Count Down Messages ", 332, 136},
                                      {" Event Alarm Message ", 474, 136}, {" Count Up Messages ", 616, 136}};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be from 1 to 12, as it indexes the table without a check; event_date_shown clamps
// it first.
int32_t month_days(int32_t year, int32_t month) {
  constexpr int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

}  // namespace

// Gives the nearest date the picker can show and leaves the stored one alone. Year and month are
// clamped before the day, because the day's limit depends on both: 31 February 2023 becomes 28
// February 2023, and 0/0/0 becomes 1 January 100.
rDate event_date_shown(const rDate& stored) {
  rDate shown = stored;
  // The same limits as the date range set on the picker; the two must change together.
  shown.year = uint16_t(std::clamp<int32_t>(stored.year, 100, 9999));
  shown.month = uint8_t(std::clamp<int32_t>(stored.month, 1, 12));
  shown.day = uint8_t(std::clamp<int32_t>(stored.day, 1, month_days(shown.year, shown.month)));
  return shown;
}

// Cuts each part down to its highest valid value on its own, with no carry into the next part:
// 24:75:10 becomes 23:59:10.
rTime event_time_shown(const rTime& stored) {
  rTime shown;
  shown.hour = uint16_t(std::min<int32_t>(stored.hour, 23));
  shown.minute = uint16_t(std::min<int32_t>(stored.minute, 59));
  shown.second = uint16_t(std::min<int32_t>(stored.second, 59));
  return shown;
}

// One editing control made from a table row. Exactly one of text, check and spin is set, and the
// code tests these pointers to learn the kind. The text field is owned here; the spin box belongs
// to its Qt parent.
struct TEditObjEvent::rControl {
  const rEventField* row = nullptr;
  std::unique_ptr<TPageNameField> text;
  QCheckBox* check = nullptr;
  QSpinBox* spin = nullptr;
};

TEditObjEvent::TEditObjEvent(iPageHost& host) : TEditObjBase(host, PAGE_EVENT) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjEvent");
  resize(286, 772);
  page_label(this, "Event ID", 8, 8, 72);
  TPageNameField& name = AddNameField(this, "evntID");
  name.Edit()->setGeometry(84, 8, 194, name.Edit()->sizeHint().height());
  Anchors().Stretch(name.Edit());

  // Indexed by the box number of a row: 0 is the page itself, 1 to 4 are the group boxes filled in
  // by the loop below.
  QWidget* parents[5] = {this};
  for (size_t i = 0; i < std::size(cnEventBoxes); ++i) {
    auto* box = new QGroupBox(QString::fromLatin1(cnEventBoxes[i].caption), this);
    box->setGeometry(4, cnEventBoxes[i].y, 278, cnEventBoxes[i].height);
    Anchors().Stretch(box);
    parents[i + 1] = box;
  }
  // The pickers stand in the first box, in the user's order before the event's name.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  mDate = new QDateEdit(parents[1]);
  mDate->setObjectName("cdevDate");
  mDate->setLocale(english);
  // The US long format with the weekday and month names in English, whatever the system's locale
  // is.
  mDate->setDisplayFormat(english.dateFormat(QLocale::LongFormat));
  mDate->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  mDate->setGeometry(84, 22, 186, mDate->sizeHint().height());
  mTime = new QTimeEdit(parents[1]);
  mTime->setObjectName("cdevTime");
  mTime->setLocale(english);
  mTime->setDisplayFormat("HH:mm:ss");
  mTime->setGeometry(84, 54, 100, mTime->sizeHint().height());
  QObject::connect(mDate, &QDateEdit::dateChanged, this, [this] { ApplyDate(); });
  QObject::connect(mTime, &QTimeEdit::timeChanged, this, [this] { ApplyTime(); });

  QFont message_font("Arial");
  message_font.setPixelSize(14);
  for (const rEventField& row : cnEventFields) {
    QWidget* parent = parents[row.box];
    auto control = std::make_unique<rControl>();
    control->row = &row;
    // The lambdas below keep this address. It stays valid when mControls grows, since the vector
    // moves the owning pointers and not the controls they point to.
    rControl* held = control.get();
    switch (row.control) {
      case EVENT_LABEL:
        page_label(parent, row.caption, row.x, row.y, row.width);
        // Goes on with the next row, so the control made above is dropped and mControls holds no
        // labels.
        continue;
      case EVENT_TEXT: {
        control->text = std::make_unique<TPageNameField>(parent, row.name);
        QLineEdit* edit = control->text->Edit();
        if (row.message) edit->setFont(message_font);
        edit->setGeometry(row.x, row.y, row.width, edit->sizeHint().height());
        Anchors().Stretch(edit);
        control->text->OnApply = [this, held](TPageNameField&) { Apply(*held); };
        break;
      }
      case EVENT_SWITCH:
        control->check = page_switch(parent, row.caption, row.name, row.x, row.y, row.width);
        // The row is recognised by the field it edits: the switch for the whole countdown stands
        // out in bold.
        if (row.flag == &E::used) {
          QFont bold = control->check->font();
          bold.setBold(true);
          control->check->setFont(bold);
        }
        QObject::connect(control->check, &QCheckBox::toggled, this, [this, held] { Apply(*held); });
        break;
      case EVENT_SPIN:
        control->spin = new QSpinBox(parent);
        control->spin->setObjectName(QString::fromLatin1(row.name));
        control->spin->setRange(row.minimum, row.maximum);
        control->spin->setSuffix(QString::fromLatin1(row.suffix));
        control->spin->setGeometry(row.x, row.y, row.width, control->spin->sizeHint().height());
        QObject::connect(control->spin, &QSpinBox::valueChanged, this, [this, held] { Apply(*held); });
        break;
    }
    mControls.push_back(std::move(control));
  }
}

// Defined here because destroying mControls needs the complete rControl, which is defined in this
// file.
TEditObjEvent::~TEditObjEvent() = default;

// Compares the characters of the name, not the pointers. Null when no text field has the name,
// even if a switch or spin box does.
TPageNameField* TEditObjEvent::Text(const char* name) const {
  for (const auto& control : mControls)
    if (control->text && std::string_view(control->row->name) == name) return control->text.get();
  return nullptr;
}

QCheckBox* TEditObjEvent::Switch(const char* name) const {
  for (const auto& control : mControls)
    if (control->check && std::string_view(control->row->name) == name) return control->check;
  return nullptr;
}

QSpinBox* TEditObjEvent::Spin(const char* name) const {
  for (const auto& control : mControls)
    if (control->spin && std::string_view(control->row->name) == name) return control->spin;
  return nullptr;
}

// Takes the entry's element when it really is an event. Otherwise mElement becomes null, the
// controls keep what they showed, and the apply methods do nothing until an event is shown.
void TEditObjEvent::FormShow() {
  mElement = Entry() && Entry()->kind == DK_EVENT ? dynamic_cast<rObjEvent*>(Entry()->Element()) : nullptr;
  if (!mElement) return;
  // Must come before the first setter: setChecked, setValue, setDate and setTime emit change
  // signals, and without the guard a clamped value would be written into the element just by
  // showing it.
  cPageUpdating updating(UpdatingCount());
  NameField()->ShowText(Entry()->name);
  rObjEvent& event = *mElement;
  for (const auto& control : mControls) {
    const rEventField& row = *control->row;
    if (control->text) control->text->ShowText(row.own_text ? event.*row.own_text : event.countdown.*row.text);
    if (control->check) control->check->setChecked(event.countdown.*row.flag != 0);
    if (control->spin) control->spin->setValue(row.own_number ? event.*row.own_number : event.countdown.*row.number);
  }
  // QDateEdit ignores an invalid date and would go on showing that of the previous element, so the
  // stored date is made valid first. The time below is treated alike for the same reason.
  const rDate date = event_date_shown(event.countdown.date);
  mDate->setDate(QDate(date.year, date.month, date.day));
  const rTime time = event_time_shown(event.countdown.time);
  mTime->setTime(QTime(time.hour, time.minute, time.second));
}

// Text fields are the ones that can hold back typed input; switches, spin boxes and pickers store
// their value as soon as they signal a change. The name field is not in mControls and so is not
// covered here.
void TEditObjEvent::FlushPagePending() {
  for (const auto& control : mControls)
    if (control->text) control->text->ApplyPending();
}

bool TEditObjEvent::PagePending() const {
  return std::any_of(mControls.begin(), mControls.end(),
                     [](const auto& control) { return control->text && control->text->Pending(); });
}

// Passes null for the other two arguments, and does nothing when no handler is set.
void TEditObjEvent::NotifyRootOnly() {
  if (OnElementChanged()) OnElementChanged()(Root(), nullptr, nullptr);
}

// Writes one control's value into the field its row names. Signals raised while the page is being
// filled, or with no event shown, are dropped at the top.
void TEditObjEvent::Apply(const rControl& control) {
  if (Updating() || !mElement) return;
  const rEventField& row = *control.row;
  {
    // The block ends the lock before the notification, so the handlers run without this method
    // holding the root.
    cToolRootLock lock(Root());
    rObjEvent& event = *mElement;
    if (control.text) (row.own_text ? event.*row.own_text : event.countdown.*row.text) = control.text->Text();
    if (control.check) event.countdown.*row.flag = control.check->isChecked() ? 1 : 0;
    if (control.spin) (row.own_number ? event.*row.own_number : event.countdown.*row.number) = control.spin->value();
  }
  // Every change is told, also one to the same value: only the name compares.
  if (row.root_only)
    NotifyRootOnly();
  else
    NotifyChanged();
}

// Stores all three parts of the date shown, not just the one the user changed. If 31 February 2023
// was stored and shown as the 28th, a step to 2024 stores 28 February 2024.
void TEditObjEvent::ApplyDate() {
  if (Updating() || !mElement) return;
  const QDate date = mDate->date();
  {
    cToolRootLock lock(Root());
    // The picker's range of 100 to 9999 keeps the year within 16 bits.
    mElement->countdown.date.year = uint16_t(date.year());
    mElement->countdown.date.month = uint8_t(date.month());
    mElement->countdown.date.day = uint8_t(date.day());
  }
  NotifyChanged();
}

// Works as ApplyDate does: a stored 24:75:10, shown as 23:59:10, is replaced in all its parts once
// the user changes any one of them.
void TEditObjEvent::ApplyTime() {
  if (Updating() || !mElement) return;
  const QTime time = mTime->time();
  {
    cToolRootLock lock(Root());
    mElement->countdown.time.hour = uint16_t(time.hour());
    mElement->countdown.time.minute = uint16_t(time.minute());
    mElement->countdown.time.second = uint16_t(time.second());
  }
  NotifyChanged();
}
