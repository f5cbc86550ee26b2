/*
 * Builds and serves the page of the end-point calculation. Four value fields are made from a table
 * and write through the element's Set, while two combo boxes choose the variables that receive the
 * result. FormShow finds the element and fills the controls under an updating guard; as long as
 * there is no element, the write paths do nothing. A result is changed under the root's lock and
 * notified after the lock is gone.
 */
#include "designer/pages/edit_obj_endp.h"

#include <QComboBox>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_place.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_endp_create(iPageHost& host) { return std::make_unique<TEditObjEndP>(host); }

namespace {

constexpr int32_t cnEndPFieldX = 64, cnEndPFieldWidth = 183, cnEndPRowStep = 32;

constexpr rPageBoxField cnEndPValueRows[] = {
    {PLACE_X, "x", "valX", "okX", cnEndPFieldX, 8, cnEndPFieldWidth},
    {PLACE_Y, "y", "valY", "okY", cnEndPFieldX, 40, cnEndPFieldWidth},
    {PLACE_ANGLE, "angle", "valAngle", "okAngle", cnEndPFieldX, 72, cnEndPFieldWidth},
    {PLACE_WIDTH, "distance", "valDist", "okDist", cnEndPFieldX, 104, cnEndPFieldWidth},
};

struct rEndPResultRow {
  const char* label;
  const char* combo;
  const char* button;
};
constexpr rEndPResultRow cnEndPResultRows[2] = {{"Result X", "valRX", "okRX"}, {"Result Y", "valRY", "okRY"}};

}  // namespace

TEditObjEndP::TEditObjEndP(iPageHost& host) : TEditObjBase(host, PAGE_ENDPOINT) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjEndP");
  resize(286, 197);
  for (const rPageBoxField& row : cnEndPValueRows) {
    // Shown from the box; set through the element, which clears its computed flag. The
    // field writes only through set, so the box is read here and never written.
    TPageValueField& field = AddBoxField(this, row, 2, [this] {
      // Null while no element is shown, which leaves the field without a box to read.
      return mElement ? const_cast<rPlaceBox*>(&mElement->Box()) : nullptr;
    });
    // The place is captured by value, so each field keeps its own after the loop moves on.
    field.set = [this, place = ePlace(row.place)](std::string_view text) {
      if (mElement) mElement->Set(place, text, Root(), List());
    };
  }
  // The results continue below the four value rows: 8 + 32 * 4 = 136 for "Result X", then 168 for
  // "Result Y".
  int32_t y = 8 + cnEndPRowStep * int32_t(std::size(cnEndPValueRows));
  for (int32_t which = 0; which < 2; ++which) {
    const rEndPResultRow& row = cnEndPResultRows[which];
    page_label(this, row.label, 2, y, cnEndPFieldX - 4);
    TPageReferenceCombo& field = AddReferenceCombo(this, row.combo, row.button);
    field.Place(cnEndPFieldX, y, cnEndPFieldWidth);
    field.OnApply = [this, which](TPageReferenceCombo&) { ApplyResult(which); };
    Anchors().Stretch(field);
    mResult[which] = &field;
    y += cnEndPRowStep;
  }
}

TEditObjEndP::~TEditObjEndP() = default;

void TEditObjEndP::FormShow() {
  mElement = endpoint_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  for (const auto& field : ValueFields()) ShowValue(*field);
  ShowResults();
}

void TEditObjEndP::ShowResults() {
  for (int32_t which = 0; which < 2; ++which) {
    FillValueVariableNames(mResult[which]->Combo());
    ShowReference(which == 0 ? mElement->ResultX() : mElement->ResultY(), *mResult[which]);
  }
}

void TEditObjEndP::ApplyResult(int32_t which) {
  if (!mElement) return;
  TPageReferenceCombo& field = *mResult[which];
  const std::string typed = field.Text();
  // A refused name returns before the lock is taken, with the element untouched.
  if (!CheckReferenceName(typed)) return;
  rReferenceState before, after;
  {
    cToolRootLock lock(Root());
    // Compared with the state after the set, so a name that leaves the reference as it was
    // notifies nobody.
    before = reference_state(which == 0 ? mElement->ResultX() : mElement->ResultY());
    const std::string name = trim_right(typed);
    if (which == 0)
      mElement->SetEX(name, List());
    else
      mElement->SetEY(name, List());
    // Asked for again, since the set may have replaced or removed the reference read above.
    const rObjRefByName* result = which == 0 ? mElement->ResultX() : mElement->ResultY();
    ShowReference(result, field);
    after = reference_state(result);
  }
  if (after != before) NotifyChanged();
}
