// TEditEachInEx: the page of the dial sections, groups of the roles H360 (4, "Rotated
// Hours"), N360 (5, "Upright Hours") and M360 (6, "Rotated Minutes"), whose content is drawn
// once for each hour or minute of the dial: the add panel (edit_each.h), which hours or
// minutes are drawn (an include and an exclude list), and, for N360, the radius of the
// circle the upright hours stand on.
//
// The lists are comma-separated numbers, 1 to 12 for hours and 1 to 60 for minutes, blanks
// anywhere ("3, 6,9"); an empty include list means all of them. Leaving a list applies
// both: the drawn set is the include set less the exclude set, and the list left is stored
// in its normal form (ascending, no blanks, empty for all). A list that does not read is
// refused with "Wrong syntax" and the group keeps its lists and set.
//
// Layout (286 x 234): panelAdds; "Include Hours" valIncl with okIncl; "Exclude Hours"
// valExcl with okExcl (" Minutes" for M360); "Radius" valRadius with okRadius (N360 only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "designer/pages/edit_each.h"

// ---- the lists, without widgets ----

enum eDialList : uint8_t { DIAL_INCLUDE = 0, DIAL_EXCLUDE = 1 };

// What leaving one of the two lists gives: whether both read (else which one did not:
// the edited list is read first), the set drawn (bit n: hour or minute n) and the edited
// list's normal form.
struct rDialLists {
  bool ok = false;
  eDialList failed = DIAL_INCLUDE;
  uint64_t set = 0;
  std::string normal;
};
rDialLists dial_lists_apply(bool minutes, std::string_view include, std::string_view exclude, eDialList edited);

// ---- the page ----

class TEditEachInEx : public TEditEachBase {
public:
  explicit TEditEachInEx(iPageHost& host);
  ~TEditEachInEx() override;

  TPageValueField& ValIncl() const { return *mList[DIAL_INCLUDE]; }
  TPageValueField& ValExcl() const { return *mList[DIAL_EXCLUDE]; }
  TPageValueField& ValRadius() const { return *mRadius; }
  QLabel* LbIncl() const { return mLabel[DIAL_INCLUDE]; }
  QLabel* LbExcl() const { return mLabel[DIAL_EXCLUDE]; }
  QLabel* LbRadius() const { return mLbRadius; }

protected:
  void FormShow() override;

private:
  bool Minutes() const;
  // Leaving the include or exclude list (dial_lists_apply): stored and notified with the
  // entry when the set changed; refused with "Wrong syntax".
  void ApplyList(eDialList edited);

  TPageValueField* mList[2] = {};
  QLabel* mLabel[2] = {};
  QLabel* mLbRadius = nullptr;
  TPageValueField* mRadius = nullptr;
};
