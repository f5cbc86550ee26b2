// TEditObjDigits: the page of an SVG digits element (element kind 45, rObjDigits, "SVG
// Digits"): its name, shown as "Digits ID", and its mask, whose "#name" items name the digit
// groups it draws. The element keeps its mask as given; the page stores the mask's normal
// form, the typed text without its trailing blanks and with exactly one blank after it, and
// the element then finds its groups again. A mask is never refused: a name that finds
// nothing draws no digits.
//
// Layout (286 x 132): "Digits ID" digID; "Digits Mask" lbText over the full-width mask.
#pragma once

#include <string>
#include <string_view>

#include "designer/pages/edit_obj_base.h"

class QLineEdit;
class rObjDigits;

// The mask as the page stores it: without trailing blanks (and NULs), then one blank.
std::string digits_mask_normal(std::string_view typed);

class TEditObjDigits : public TEditObjBase {
public:
  explicit TEditObjDigits(iPageHost& host);
  ~TEditObjDigits() override;

  rObjDigits* Element() const { return mElement; }
  TPageNameField& DigID() const { return *mName; }
  TPageNameField& Mask() const { return *mMask; }

protected:
  void FormShow() override;
  void FlushPagePending() override;
  bool PagePending() const override;

private:
  // The mask's normal form stored and the groups found again, under the root's lock;
  // notified when the stored mask changed.
  void ApplyMask();

  rObjDigits* mElement = nullptr;
  TPageNameField* mName = nullptr;
  std::unique_ptr<TPageNameField> mMask;
};
