/*
 * Extends the text object page for a time display with a digits style and, for the digital styles,
 * a reference to a transformation element. FormShow settles the language, lets the base class fill
 * the common controls, then selects the style. ShowStyleSection swaps the lower part of the page:
 * the font style has the path controls, the others the transformation row in their place.
 * StyleChosen and ApplyTransform write under the root lock and notify only when something changed.
 */
#include "designer/pages/edit_object_digits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_object_digits_create(iPageHost& host) {
  return std::make_unique<TEditObjectDigits>(host);
}

namespace {

constexpr int32_t cnStyleRow = 28;  // the path panel's shift for the style row
// The place in this list is the style number that StyleChosen stores and FormShow selects, so the
// order has to match the DIGIT_ values.
constexpr const char* cnDigitStyles[] = {"Use Current Font", "Use Italics Digital Numbers",
                                         "Use Narrow Digital Numbers"};

}  // namespace

TEditObjectDigits::TEditObjectDigits(iPageHost& host)
    : TEditObjectText(host, PAGE_OBJECT_DIGITS, {ROLE_DIGITS}, cnStyleRow) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjectDigits");
  LbText()->setText("Time Display Mask");
  DateMask() = false;

  page_label(this, "Digits Style", 8, 213, 70);
  mStyle = new QComboBox(this);
  mStyle->setObjectName("useStyle");
  for (const char* name : cnDigitStyles) mStyle->addItem(QString::fromLatin1(name));
  mStyle->setGeometry(80, 212, 199, mStyle->sizeHint().height());
  Anchors().Stretch(mStyle);
  // This signal also comes when code sets the index, so StyleChosen relies on the updating guard
  // to ignore FormShow's selection.
  QObject::connect(mStyle, &QComboBox::currentIndexChanged, this, [this](int index) { StyleChosen(index); });

  mLbTrans = page_label(this, "Transformations", 8, 242, 94);
  mLbTrans->setObjectName("lbTrans");
  mTrans = &AddReferenceCombo(this, "pathTrans", "okTrans");
  mTrans->Place(104, 242, 143);
  Anchors().Stretch(*mTrans);
  mTrans->OnApply = [this](TPageReferenceCombo&) { ApplyTransform(); };
  mLbTrans->hide();
  mTrans->Combo()->hide();
  mTrans->Button()->hide();
}

TEditObjectDigits::~TEditObjectDigits() = default;

void TEditObjectDigits::FormShow() {
  rObject* element = TakeElement();
  if (!element) return;
  // An element without a language takes the system's, kept by the document from now on.
  bool defaulted = false;
  {
    cToolRootLock lock(Root());
    if (element->lang.empty()) {
      std::string language, country, variant;
      locale_default_to_system(language, country, variant);
      element->SetLocale(language, country, variant);
      defaulted = true;
    }
  }
  // Runs after the language is settled, so what it reads from the element already includes the
  // default.
  ShowCommon();
  uint8_t style = 0;
  {
    cToolRootLock lock(Root());
    style = element->style;
  }
  {
    cPageUpdating updating(UpdatingCount());
    // A style above DIGIT_NDIGIT selects no item (-1), and ShowStyleSection then leaves the
    // controls below as they stand.
    mStyle->setCurrentIndex(style <= DIGIT_NDIGIT ? style : -1);
  }
  ShowStyleSection(style);
  // The notification waits until the page is filled.
  if (defaulted) NotifyChanged();
}

void TEditObjectDigits::ShowStyleSection(uint8_t style) {
  if (style > DIGIT_NDIGIT) return;
  cPageUpdating updating(UpdatingCount());
  const bool digital = style != DIGIT_FONT;
  UseOnPath()->setVisible(!digital);
  mLbTrans->setVisible(digital);
  mTrans->Combo()->setVisible(digital);
  mTrans->Button()->setVisible(digital);
  if (!digital) {
    ShowPathState();
    return;
  }
  PathPanel()->hide();
  // The path's options belong to the font style: the placement is the digits' own.
  for (QWidget* control : PlacementControls()) control->setEnabled(true);
  for (TPageValueField* field : PlacementFields()) ShowValue(*field);
  // The list needs its names before ShowReference puts the current target into it.
  FillMatrixNames(mTrans->Combo());
  ShowReference(Element()->transform.get(), *mTrans);
}

// Index -1, an empty selection, is turned away before the cast, which would make it style 255.
void TEditObjectDigits::StyleChosen(int32_t index) {
  if (Updating() || !Element() || index < 0 || index > DIGIT_NDIGIT) return;
  bool changed = false;
  {
    cToolRootLock lock(Root());
    changed = Element()->style != index;
    Element()->style = uint8_t(index);
  }
  ShowStyleSection(uint8_t(index));
  if (changed) NotifyChanged();
}

void TEditObjectDigits::ApplyTransform() {
  if (!Element()) return;
  const std::string typed = mTrans->Text();
  if (!CheckReferenceName(typed)) return;
  // The old target's name is copied because SetTransform may replace the reference. It stays empty
  // without a target, so a first valid name counts as a change.
  std::string before;
  {
    cToolRootLock lock(Root());
    const rDrawEntry* target = Element()->transform ? Element()->transform->Target() : nullptr;
    if (target) before = target->name;
    // A name that finds no matrix element drops the reference.
    Element()->SetTransform(trim_right(typed), List());
  }
  ShowReference(Element()->transform.get(), *mTrans);
  // Compares what the combo holds after ShowReference, not what was typed, with the earlier name.
  if (mTrans->Text() != before) NotifyChanged();
}
