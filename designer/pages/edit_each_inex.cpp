/*
 * Narrows a dial section to chosen hours or minutes by turning two typed number lists into one bit
 * set, and edits the radius of upright hours. Showing the page fills both lists from the group and
 * colours each by whether it reads. Leaving a list parses both edits again, and the group is
 * written under the root's lock once both have read. The entry's role is looked up anew each time
 * and decides which parser, full set and captions apply.
 */
#include "designer/pages/edit_each_inex.h"

#include <QLabel>
#include <QLineEdit>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_each_inex_create(iPageHost& host) { return std::make_unique<TEditEachInEx>(host); }

namespace {

// Hours fit in 16 bits, as bit 12 is their highest, while minutes reach bit 60; widening the hour
// result lets both share one 64-bit set. Test the result before using the set, which is written
// for hours even when the text does not read.
bool list_read(bool minutes, std::string_view text, uint64_t& set) {
  if (minutes) return minute_set_from_text(text, set);
  uint16_t hours = 0;
  const bool ok = hour_set_from_text(text, hours);
  set = hours;
  return ok;
}

// Object names indexed by eDialList, then edit, button and label.
constexpr const char* cnListNames[2][3] = {{"valIncl", "okIncl", "lbIncl"}, {"valExcl", "okExcl", "lbExcl"}};

}  // namespace

// Example for hours: include "3, 6,9" gives bits 3, 6 and 9 (0x248), exclude "6" gives 0x40, so
// the set drawn is 0x208, hours 3 and 9. With the include list edited, the normal form is "3,6,9",
// since it comes from that list alone and not from the set drawn.
rDialLists dial_lists_apply(bool minutes, std::string_view include, std::string_view exclude, eDialList edited) {
  rDialLists result;
  uint64_t sets[2] = {};
  const std::string_view texts[2] = {include, exclude};
  const eDialList order[2] = {edited, edited == DIAL_INCLUDE ? DIAL_EXCLUDE : DIAL_INCLUDE};
  for (eDialList list : order) {
    if (!list_read(minutes, texts[list], sets[list])) {
      result.failed = list;
      return result;
    }
  }
  const uint64_t all = minutes ? cnAllMinutes : cnAllHours;
  result.ok = true;
  // The empty include set is replaced before the subtraction, so an empty include list with
  // exclude "12" draws hours 1 to 11. The result is 0 when the exclude list covers everything
  // included.
  result.set = (sets[DIAL_INCLUDE] ? sets[DIAL_INCLUDE] : all) & ~sets[DIAL_EXCLUDE];
  result.normal = minutes ? minute_set_to_text(sets[edited]) : hour_set_to_text(uint16_t(sets[edited]));
  return result;
}

TEditEachInEx::TEditEachInEx(iPageHost& host) : TEditEachBase(host, PAGE_GROUP_INEX, 234) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditEachInEx");
  int32_t y = 90;
  for (eDialList list : {DIAL_INCLUDE, DIAL_EXCLUDE}) {
    mLabel[list] = page_label(this, list == DIAL_INCLUDE ? "Include Hours" : "Exclude Hours", 8, y, 200);
    mLabel[list]->setObjectName(cnListNames[list][2]);
    TPageValueField& field = AddValueField(this, cnListNames[list][0], cnListNames[list][1]);
    field.Place(8, y + 22, 240);
    // Replaces the handler AddValueField installed, which works on an rAValue; these lists are
    // plain text of the group.
    field.OnApply = [this, list](TPageValueField&) { ApplyList(list); };
    Anchors().Stretch(field);
    mList[list] = &field;
    y += 48;
  }
  mLbRadius = page_label(this, "Radius", 8, y + 4, 60);
  // Only the upright hours have a radius.
  mRadius = &AddOptionalValueField(this, "valRadius", "okRadius", [this]() -> std::unique_ptr<rAValue>* {
    // Asked at each use, so the field follows whatever group is attached; null for the other roles
    // makes an edit do nothing.
    return GroupList() && Entry() && Entry()->role == ROLE_N360 ? &GroupList()->radius : nullptr;
  });
  mRadius->Place(72, y + 4, 176);
  Anchors().Stretch(*mRadius);
}

TEditEachInEx::~TEditEachInEx() = default;

bool TEditEachInEx::Minutes() const { return Entry() && Entry()->role == ROLE_M360; }

void TEditEachInEx::FormShow() {
  if (!ShowGroup(true)) return;
  // Texts set from here on must not come back as edits: ApplyList returns at once while the page
  // is updating.
  cPageUpdating updating(UpdatingCount());
  cDrawEntries* group = GroupList();
  const bool minutes = Minutes();
  mLabel[DIAL_INCLUDE]->setText(minutes ? "Include Minutes" : "Include Hours");
  mLabel[DIAL_EXCLUDE]->setText(minutes ? "Exclude Minutes" : "Exclude Hours");
  for (eDialList list : {DIAL_INCLUDE, DIAL_EXCLUDE}) {
    const std::string& text = list == DIAL_INCLUDE ? group->include_text : group->exclude_text;
    uint64_t set = 0;
    mList[list]->ShowText(text);
    mList[list]->SetColor(list_read(minutes, text, set) ? CLR_GREEN : CLR_RED);
  }
  const bool upright = Entry()->role == ROLE_N360;
  for (QWidget* widget : {static_cast<QWidget*>(mLbRadius), static_cast<QWidget*>(mRadius->Edit()),
                          static_cast<QWidget*>(mRadius->Button())})
    widget->setVisible(upright);
  if (!upright) return;
  {
    // The circle needs a radius: an empty one becomes "0", as the page shows it.
    cToolRootLock lock(Root());
    if (!group->radius) group->radius = std::make_unique<rAValue>();
    std::string text;
    group->radius->AsText(text);
    if (text.empty()) group->SetRadius("0", Root(), List());
  }
  ShowValue(*mRadius);
}

void TEditEachInEx::ApplyList(eDialList edited) {
  cDrawEntries* group = GroupList();
  if (Updating() || !group) return;
  const bool minutes = Minutes();
  // Both texts come from the edits because the set drawn depends on both, although only the list
  // just left is stored.
  const rDialLists applied =
      dial_lists_apply(minutes, mList[DIAL_INCLUDE]->Text(), mList[DIAL_EXCLUDE]->Text(), edited);
  if (!applied.ok) {
    mList[applied.failed]->SetColor(CLR_RED);
    Host().Message({.kind = 1,
                    .title = "Wrong syntax",
                    .text = std::string("The list of items to ") +
                            (applied.failed == DIAL_INCLUDE ? "~<ct=green>include~>" : "~<ct=green>exclude~>") +
                            " is not defined properly. Allowed is a list of comma separated numbers.~(p) "
                            "Please, correct your definition.",
                    .buttons = DLG_BIT_OK,
                    .width = 430,
                    .height = 240});
    return;
  }
  bool changed = false;
  {
    cToolRootLock lock(Root());
    if (minutes) {
      // The set alone decides whether anyone is told: rewriting "3, 6" as "3,6" updates the stored
      // text but leaves the set, and so the drawing, as it was.
      changed = group->minutes != applied.set;
      group->minutes = applied.set;
    } else {
      changed = group->hours != uint16_t(applied.set);
      group->hours = uint16_t(applied.set);
    }
    (edited == DIAL_INCLUDE ? group->include_text : group->exclude_text) = applied.normal;
    cPageUpdating updating(UpdatingCount());
    mList[edited]->ShowText(applied.normal);
    mList[edited]->SetColor(CLR_GREEN);
  }
  // Told after the lock's scope has ended, so listeners do not run under the lock taken here.
  if (changed) NotifyChanged();
}
