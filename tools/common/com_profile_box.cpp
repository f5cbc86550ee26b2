/*
 * Keeps a selected index in step with a profile list and reports changes through callbacks. Box
 * indexes start at 0 and list positions at 1, so lookups add one.
 */
#include "tools/common/com_profile_box.h"

cProfileBox::cProfileBox(cProfiles* list, uint8_t kind, std::function<bool()> save)
    : mList(list), mKind(kind), mSave(std::move(save)) {}

std::vector<std::string> cProfileBox::Names() const {
  std::vector<std::string> names;
  if (!mList) return names;
  for (const rToolProfile* item = mList->FirstRecord(); item; item = mList->NextRecord(item))
    names.push_back(item->name);
  return names;
}

const rToolProfile* cProfileBox::Victim() const {
  return mList && mSelected >= 0 ? mList->RecordAt(mSelected + 1) : nullptr;
}

std::string cProfileBox::DeleteQuestion() const {
  const rToolProfile* victim = Victim();
  return "~<ct=Green>Do You wish to remove the current profile ?~>~(p) \"" + (victim ? victim->name : std::string()) +
         "\"";
}

// Compares addresses, not names. The 0 for an absent entry becomes index -1 in Sync.
int32_t cProfileBox::PositionOf(const rToolProfile* entry) const {
  int32_t position = 1;
  for (const rToolProfile* item = mList ? mList->FirstRecord() : nullptr; item; item = mList->NextRecord(item), ++position)
    if (item == entry) return position;
  return 0;
}

// An index without an entry becomes -1, and on_select hears that too. The guard is the caller's to
// hold.
void cProfileBox::Select(int32_t index) {
  mSelected = index >= 0 && mList && mList->RecordAt(index + 1) ? index : -1;
  if (on_select) on_select(mSelected);
}

// Leaves mSelected alone, so callers select again afterwards.
void cProfileBox::Refill() {
  Guard guard(*this);
  if (on_refill) on_refill();
}
