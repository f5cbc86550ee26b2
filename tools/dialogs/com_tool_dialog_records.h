// The records a tool settings dialog edits: its target (an object's record or the current
// tool's), the current tool as a second target when one is offered, and the working copy
// every control stores into; with the working copy's shadow slots, the profile box of the
// kind and the form the box compares. The dialog frame (form_tool_dialog.h) reaches them
// through cToolDialogRecords whatever their kind; the dialog keeps the typed working record.
//
//   auto records = std::make_unique<tToolDialogRecords<rTMagnAttr>>(
//       options.record, options.current_tool,
//       cProfileBox::Of<rTMagnAttr>(gMagnifierProfiles.get(), save_magnifier_profiles),
//       cnMagnSlots, PROFILE_FORM_WORKING);
//   TFormToolDialog(frame_options, cnMagnLook, std::move(records));   // the frame owns them
//   rTMagnAttr* working = working_of<rTMagnAttr>(Records());
//
// The working copy starts as the target with every shadow slot filled (a group always has a
// shadow to show). Apply stores the stored form: the working copy less the shadows that are
// off. The profile box compares, and "+" and "-" store, the working copy or the stored form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "capture/records/com_shadow_attr.h"
#include "tools/common/com_profile_box.h"
#include "tools/kit/com_tool_dialog_frame.h"

// What the profile box compares with its entries and stores: the working copy as it stands
// (the annotation, text and magnifier dialogs), or the stored form (the line and shape
// dialogs: a record the dialog never shows without a shadow would otherwise never find a
// profile saved without one, "<Default>" among them).
enum eToolProfileForm : int32_t { PROFILE_FORM_WORKING, PROFILE_FORM_STORED };

// A shadow slot of a record kind: the record's owner of one of its shadows.
template <class R>
using tShadowSlot = std::unique_ptr<rShadowAttr>& (*)(R& record);

class cToolDialogRecords {
public:
  virtual ~cToolDialogRecords() = default;

  virtual cProfileBox& Box() = 0;
  // Fills every empty shadow slot of the working copy with a new shadow.
  virtual void EnsureShadows() = 0;
  // The working copy's shadow in slot which (null while the slot is empty).
  virtual rShadowAttr* Shadow(int32_t which) = 0;
  virtual bool HasCurrentTool() const = 0;
  // The selection rule of the box on the compared form.
  virtual void SyncProfile(const rDialogProfiles& profiles) = 0;
  // dialog_profiles_bind on the working copy; loaded runs after a profile was copied in.
  virtual void BindProfiles(const rDialogProfiles& profiles, std::function<void()> loaded) = 0;
  // The stored form into the target, and into the current tool when also_current; false
  // (nothing stored) without a target.
  virtual bool Store(bool also_current) = 0;
};

template <class R>
class tToolDialogRecords final : public cToolDialogRecords {
public:
  tToolDialogRecords(R* target, R* current_tool, cProfileBox box, std::span<const tShadowSlot<R>> slots,
                     eToolProfileForm form)
      : mTarget(target), mCurrentTool(current_tool), mWorking(R::Create()), mBox(std::move(box)), mSlots(slots),
        mForm(form) {
    mWorking->Assign(mTarget);
    EnsureShadows();
  }

  R& Working() const { return *mWorking; }

  cProfileBox& Box() override { return mBox; }
  void EnsureShadows() override {
    for (tShadowSlot<R> slot : mSlots)
      if (!slot(*mWorking)) slot(*mWorking) = rShadowAttr::Create();
  }
  rShadowAttr* Shadow(int32_t which) override { return mSlots[size_t(which)](*mWorking).get(); }
  bool HasCurrentTool() const override { return mCurrentTool != nullptr; }
  void SyncProfile(const rDialogProfiles& profiles) override {
    dialog_profiles_sync(profiles, mForm == PROFILE_FORM_STORED ? StoredForm() : *mWorking);
  }
  void BindProfiles(const rDialogProfiles& profiles, std::function<void()> loaded) override {
    if (mForm == PROFILE_FORM_STORED)
      dialog_profiles_bind(profiles, mWorking.get(), std::move(loaded), [this]() -> const R& { return StoredForm(); });
    else
      dialog_profiles_bind(profiles, mWorking.get(), std::move(loaded));
  }
  bool Store(bool also_current) override {
    if (!mTarget) return false;
    const R& stored = StoredForm();
    mTarget->Assign(&stored);
    if (also_current && mCurrentTool) mCurrentTool->Assign(&stored);
    return true;
  }

private:
  const R& StoredForm() {
    if (!mStored) mStored = R::Create();
    mStored->Assign(mWorking.get());
    for (tShadowSlot<R> slot : mSlots) {
      std::unique_ptr<rShadowAttr>& shadow = slot(*mStored);
      if (shadow && !shadow->shd_using) shadow.reset();
    }
    return *mStored;
  }

  R* mTarget;
  R* mCurrentTool;
  std::unique_ptr<R> mWorking;
  std::unique_ptr<R> mStored;
  cProfileBox mBox;
  std::span<const tShadowSlot<R>> mSlots;
  eToolProfileForm mForm;
};

// The typed working record of records made as tToolDialogRecords<R> (a dialog's own kind).
template <class R>
R* working_of(cToolDialogRecords& records) {
  return &static_cast<tToolDialogRecords<R>&>(records).Working();
}
