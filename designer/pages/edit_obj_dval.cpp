/*
 * Edits style commands whose entry holds a single number: pen width, text spacing and master
 * alpha. One row of spin box and slider serves them all; style_number_kind picks its limits by the
 * entry's kind, and FormShow points mValue at the entry's number. The row reads and writes through
 * callbacks on that pointer.
 */
#include "designer/pages/edit_obj_dval.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>

#include "designer/pages/edit_obj_number.h"
#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_dval_create(iPageHost& host) { return std::make_unique<TEditObjDVal>(host); }

namespace {

constexpr rPageNumberKind cnPenWidth{.maximum = 999, .step = 0.5, .decimals = 2, .slider_maximum = 99};
constexpr rPageNumberKind cnTextSpacing{.maximum = 99, .step = 0.5, .decimals = 2, .slider_maximum = 99};
constexpr rPageNumberKind cnMasterAlpha{
    .maximum = 255, .step = 1, .decimals = 0, .slider_maximum = 255, .whole = WHOLE_ROUND, .scale = 255};

}  // namespace

const rPageNumberKind* style_number_kind(uint8_t kind) {
  switch (kind) {
    case DK_PEN_WIDTH: return &cnPenWidth;
    case DK_TEXT_SPACING: return &cnTextSpacing;
    case DK_MASTER_ALPHA: return &cnMasterAlpha;
    // Null also serves as the test for an entry this page cannot edit; FormShow then leaves mValue
    // null.
    default: return nullptr;
  }
}

TEditObjDVal::TEditObjDVal(iPageHost& host) : TEditObjBase(host, PAGE_STYLE_NUMBER) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjDVal");
  resize(286, 71);
  page_label(this, "Name", 8, 9, 49, true);
  mName = &AddNameField(this, "valName");
  mName->Edit()->setGeometry(61, 8, 214, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());
  page_label(this, "Value", 8, 39, 49, true);
  // The pen width limits are only a start, since FormShow sets the kind before it shows a number.
  mRow = new TPageNumberRow(this, Delayed(), UpdatingCount(), cnPenWidth, "valEdit", "valSlider");
  mRow->Place(61, 39, 65, 130, 38, 151);
  Anchors().Stretch(mRow->Slider());
  // Without an entry the row reads 0 and its writes are dropped.
  mRow->stored = [this] { return mValue ? *mValue : 0.0; };
  mRow->store = [this](double number) {
    if (mValue) *mValue = number;
  };
  mRow->root = [this] { return Root(); };
}

TEditObjDVal::~TEditObjDVal() = default;

void TEditObjDVal::FormShow() {
  rDrawEntry* entry = Entry();
  const rPageNumberKind* kind = entry ? style_number_kind(entry->kind) : nullptr;
  mValue = kind ? &entry->value.number : nullptr;
  if (!mValue) return;
  cPageUpdating updating(UpdatingCount());
  mName->ShowText(entry->name);
  // The limits must be set before the number is shown: a master alpha of 200 would otherwise meet
  // the slider limit of 99 left from a pen width.
  mRow->SetKind(*kind);
  mRow->Show();
}
