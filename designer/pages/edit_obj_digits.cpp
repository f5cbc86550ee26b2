/*
 * Edits the name and the mask of an SVG digits element. FormShow fills both fields from the entry;
 * applying the mask stores its normal form, rebuilds the element's groups and tells the designer
 * if the stored text changed.
 */
#include "designer/pages/edit_obj_digits.h"

#include <QLabel>
#include <QLineEdit>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_digits.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_digits_create(iPageHost& host) { return std::make_unique<TEditObjDigits>(host); }

std::string digits_mask_normal(std::string_view typed) {
  // Only the end is trimmed: "#a #b   " becomes "#a #b ", leading blanks stay, and an empty or
  // blank text becomes one blank.
  size_t end = typed.size();
  while (end > 0 && (typed[end - 1] == ' ' || typed[end - 1] == '\0')) --end;
  return std::string(typed.substr(0, end)) + " ";
}

TEditObjDigits::TEditObjDigits(iPageHost& host) : TEditObjBase(host, PAGE_SVG_DIGITS) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjDigits");
  resize(286, 132);
  page_label(this, "Digits ID", 8, 8, 70);
  mName = &AddNameField(this, "digID");
  mName->Edit()->setGeometry(84, 8, 194, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());
  QLabel* caption = page_label(this, "Digits Mask", 8, 40, 200);
  caption->setObjectName("lbText");
  // The page owns this field itself instead of adding it through AddNameField, so the two pending
  // overrides below have to cover it.
  mMask = std::make_unique<TPageNameField>(this, "mask");
  mMask->Edit()->setGeometry(8, 64, 270, mMask->Edit()->sizeHint().height());
  Anchors().Stretch(mMask->Edit());
  mMask->OnApply = [this](TPageNameField&) { ApplyMask(); };
}

TEditObjDigits::~TEditObjDigits() = default;

void TEditObjDigits::FormShow() {
  mElement = digits_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  mName->ShowText(Entry()->name);
  mMask->ShowText(mElement->mask);
}

void TEditObjDigits::FlushPagePending() { mMask->ApplyPending(); }

bool TEditObjDigits::PagePending() const { return mMask->Pending(); }

void TEditObjDigits::ApplyMask() {
  if (!mElement || Updating()) return;
  const std::string before = mElement->mask;
  {
    cToolRootLock lock(Root());
    mElement->mask = digits_mask_normal(mMask->Text());
    // The groups follow from the mask, so both change under one lock and a drawing never meets a
    // new mask with old groups.
    mElement->BuildGroups(Root());
  }
  // Stored texts are compared, so extra trailing blanks typed alone report nothing, while a mask
  // "#a" that gains its closing blank does count as a change.
  if (mElement->mask != before) NotifyChanged();
}
