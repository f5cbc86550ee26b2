// The profile box of a tool's settings dialog: the drop-down list of a profile list's names
// with its "+" and "-" buttons, as one object over the list and the dialog's record kind.
// The dialog shows what the object says and calls it from its handlers:
//
//   cProfileBox box(gAnnotationProfiles.get(), save_annotation_profiles);
//   box.on_refill = [&] { ... fill the combo from box.Names() ... };
//   box.on_select = [&](int32_t index) { ... combo->setCurrentIndex(index) ... };
//   box.Sync(working);                        // on show and after every change of a setting
//   if (!box.Guarded() && box.Choose(index, working)) ... reload the controls ...
//   int32_t position = box.Position();        // "+": the name form's in/out position
//   if (form ends with OK) box.Store(position, name, working);
//   if (box.DeleteEnabled() && box.Victim() && message_box(... box.DeleteQuestion() ...) == 6)
//     box.Delete(working);
//
// The selection rule (Sync): the first entry of the dialog's kind with a record, not named
// "<Last>", whose record equals the working record ("<Default>" included) is selected;
// when there is none, the working record is copied into the entry at position 2 (when it
// is of the kind and holds a record) and that entry is selected. Box indexes are positions
// less one; -1 selects nothing. "-" is off at indexes 0 and 1 only.
//
// Record operations are templates over the record type, which must be of the box's kind;
// for any other type they change nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/records/com_profiles.h"

class cProfileBox {
public:
  // The list stays the caller's; save writes it to its file (none: nothing is written).
  template <class R>
  static cProfileBox Of(cProfiles* list, std::function<bool()> save) {
    return cProfileBox(list, profile_kind_of<R>, std::move(save));
  }
  cProfileBox(cProfiles* list, uint8_t kind, std::function<bool()> save);

  // Called while the guard is set: the box's items are to be the names again, and the
  // box's selection is to become the index.
  std::function<void()> on_refill;
  std::function<void(int32_t index)> on_select;

  // The names of every entry in list order, built-in ones and other kinds included.
  std::vector<std::string> Names() const;
  int32_t Selected() const { return mSelected; }
  // The position of the selected entry (0 when none), as the name form takes it.
  int32_t Position() const { return mSelected + 1; }
  bool DeleteEnabled() const { return mSelected != 0 && mSelected != 1; }
  // Set while the box selects an entry itself: the box's change handler ignores changes then.
  bool Guarded() const { return mGuard; }
  uint8_t Kind() const { return mKind; }
  cProfiles* List() const { return mList; }

  // The selection rule above; answers the index selected.
  template <class R>
  int32_t Sync(const R& working) {
    if (!Fits<R>()) return mSelected;
    Guard guard(*this);
    rToolProfile* found = mList->FindEqual(&working);
    if (!found) {
      found = mList->RecordAt(2);
      if (R* last = found ? found->Record<R>() : nullptr) last->Assign(&working);
    }
    Select(PositionOf(found) - 1);
    return mSelected;
  }

  // The entry at the box index chosen by the user: when it is of the kind and holds a
  // record, that record is copied into the working record and the answer is true (the
  // dialog then shows it). The entry is selected either way; the rule does not run, so
  // "<Last>" keeps what it holds.
  template <class R>
  bool Choose(int32_t index, R& working) {
    if (mGuard || !mList) return false;
    mSelected = mList->RecordAt(index + 1) ? index : -1;
    const R* record = Fits<R>() && mSelected >= 0 ? mList->RecordAt(index + 1)->Record<R>() : nullptr;
    if (!record) return false;
    working.Assign(record);
    return true;
  }

  // What the name form answered: position -1 appends a profile of the name holding a copy
  // of the working record and selects it; another position renames that entry and copies
  // the working record into it, running the rule when it was not the selected entry. Then
  // the list is saved; false when nothing was stored or the save failed.
  template <class R>
  bool Store(int32_t position, std::string_view name, const R& working) {
    if (!Fits<R>()) return false;
    if (position == -1) {
      auto copy = R::Create();
      copy->Assign(&working);
      if (!mList->Append(name, std::move(copy))) return false;
      Refill();
      Guard guard(*this);
      Select(mList->Count() - 1);
    } else {
      rToolProfile* entry = mList->RecordAt(position);
      if (!entry) return false;
      entry->name = name;
      if (R* record = entry->Record<R>()) record->Assign(&working);
      const int32_t before = Position();
      Refill();
      {
        Guard guard(*this);
        Select(mSelected);
      }
      if (position != before) Sync(working);
    }
    return Save();
  }

  // The entry "-" would delete: the selected one, or none.
  const rToolProfile* Victim() const;
  // The question asked before it goes.
  std::string DeleteQuestion() const;
  // Deletes the selected entry (its record is freed), refills the box, runs the rule and
  // saves the list; false when there was none or the save failed.
  template <class R>
  bool Delete(const R& working) {
    const rToolProfile* victim = Victim();
    if (!victim || !Fits<R>()) return false;
    mList->Remove(victim);
    mSelected = -1;
    Refill();
    Sync(working);
    return Save();
  }

private:
  class Guard {
  public:
    explicit Guard(cProfileBox& box) : mBox(box), mWas(box.mGuard) { box.mGuard = true; }
    ~Guard() { mBox.mGuard = mWas; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    cProfileBox& mBox;
    bool mWas;
  };

  template <class R>
  bool Fits() const {
    return mList && mKind == profile_kind_of<R>;
  }
  // The entry's position in the list; 0 for none.
  int32_t PositionOf(const rToolProfile* entry) const;
  void Select(int32_t index);
  void Refill();
  bool Save() const { return mSave ? mSave() : false; }

  cProfiles* mList;
  uint8_t mKind;
  std::function<bool()> mSave;
  int32_t mSelected = -1;
  bool mGuard = false;
};
