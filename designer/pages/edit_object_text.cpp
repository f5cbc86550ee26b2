/*
 * Builds and fills the page for a date mask or a time zone label, and supplies the common rows to
 * pages derived from it. The protected constructor lays out the controls for a given class and set
 * of roles. FormShow binds the element first, then ShowCommon loads the rows, and ShowPathState
 * runs last because it disables or greys rows already filled.
 */
#include "designer/pages/edit_object_text.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_words.h"

std::unique_ptr<TEditObjBase> edit_object_text_create(iPageHost& host) {
  return std::make_unique<TEditObjectText>(host);
}

namespace {

constexpr rPageBoxField cnMaskedTextRows[] = {
    {PLACE_X, "x", "valX", "okX", 48, 85, 199},
    {PLACE_Y, "y", "valY", "okY", 48, 117, 199},
    {PLACE_ANGLE, "Rotation", "valAn", "okAn", 72, 149, 175},
};
constexpr int32_t cnMaskedScaleTop = 181;

}  // namespace

TEditObjectText::TEditObjectText(iPageHost& host) : TEditObjectText(host, PAGE_OBJECT_TEXT, {ROLE_DATE, ROLE_TZONE}, 0) {
  setObjectName("EditObjectText");
}

TEditObjectText::TEditObjectText(iPageHost& host, ePageClass page_class, std::initializer_list<uint8_t> roles,
                                 int32_t extra)
    : TEditObjectPage(host, page_class, roles) {
  cPageUpdating updating(UpdatingCount());
  // The extra height opens a gap above the path panel for rows of a derived page: 40 gives a page
  // 424 high with the panel at 261 instead of 221.
  resize(286, 384 + extra);

  mLbText = page_label(this, "Text", 8, 4, 239);
  mLbText->setObjectName("lbText");
  AddMaskField(this, 8, 25, 239);
  // The digits page gets no autodetect row, so its list indexes start at "No Encoding".
  AddLocaleList(this, 2, 48, 55, 230, page_class != PAGE_OBJECT_DIGITS);
  for (const rPageBoxField& row : cnMaskedTextRows) AddObjectBoxField(this, row, 2, true);
  AddPlacement(page_label(this, "Scaling X", 2, cnMaskedScaleTop, 76));
  AddScaleSpin(this, false, 80, cnMaskedScaleTop, 66);
  AddPlacement(page_label(this, "Y", 150, cnMaskedScaleTop, 12));
  AddScaleSpin(this, true, 164, cnMaskedScaleTop, 62);
  AddOneToOne(this, 232, cnMaskedScaleTop - 2, 47, 28);
  AddPathPanel(this, QPoint(24, 214 + extra), QRect(8, 221 + extra, 270, 156));
}

TEditObjectText::~TEditObjectText() = default;

void TEditObjectText::FormShow() {
  if (!TakeElement()) return;
  // Set before the mask can be edited, since ApplyMask and LocaleChosen pass this flag on to
  // SetMask.
  DateMask() = Entry()->role == ROLE_DATE;
  mLbText->setText(Entry()->role == ROLE_DATE ? "Date Mask" : "Time Zone Label");
  ShowCommon();
  ShowPathState();
}

void TEditObjectText::ShowCommon() {
  cPageUpdating updating(UpdatingCount());
  ShowMask();
  ShowLocale();
  ZeroEmptyBoxValues({PLACE_X, PLACE_Y, PLACE_ANGLE});
  for (TPageValueField* field : PlacementFields()) ShowValue(*field);
  ShowScales();
}
