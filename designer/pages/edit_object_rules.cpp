/*
 * Turns the stored locale codes, mask, scales and path flags of a masked-text object into what
 * widgets show, and back. The free functions do the conversions without widgets; TEditObjectPage
 * joins them to controls that a derived page asks for through the Add methods. A page first calls
 * TakeElement, then the Show methods, which copy values out under the root's lock and fill the
 * controls with the updating count held. User edits run the other way through the handlers, which
 * return early while that count is held or no element is bound, then store the value and have the
 * change reported. Controls a page did not build stay null, and the Show methods test for them.
 */
#include "designer/pages/edit_object_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_text.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_stored_text.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

// ---- the locale list ----

namespace {

// Stands for "No Encoding" only when both language and country hold it and the variant is empty;
// one match alone is looked up in the table like any other code.
constexpr const char* cnNoLocaleCode = "xxx";

}  // namespace

std::vector<rLocaleChoice> object_locale_items(bool autodetect) {
  // The tool dialogs' list: "No Encoding", then the table.
  std::vector<rLocaleChoice> items = locale_box_entries();
  // This row moves the others down by one, so an index has a meaning only together with the
  // autodetect flag the list was built with.
  if (autodetect) items.insert(items.begin(), rLocaleChoice{"Autodetect Locale", nullptr});
  return items;
}

int32_t object_locale_index(const std::vector<rLocaleChoice>& items, bool autodetect, const std::string& language,
                            const std::string& country, const std::string& variant) {
  // "No Encoding" sits at 1 behind the autodetect row, else at 0, and the search starts just after
  // it. The fallback of 0 is therefore the right row in both lists: autodetect in the first, "No
  // Encoding" in the second.
  const int32_t no_encoding = autodetect ? 1 : 0;
  if (language == cnNoLocaleCode && country == cnNoLocaleCode && variant.empty()) return no_encoding;
  for (int32_t index = no_encoding + 1; index < int32_t(items.size()); ++index) {
    const rLocaleEntry* locale = items[size_t(index)].locale;
    if (locale && language == locale->language && country == locale->country && variant == locale->variant)
      return index;
  }
  return 0;
}

void object_locale_codes(const std::vector<rLocaleChoice>& items, bool autodetect, int32_t index,
                         std::string& language, std::string& country, std::string& variant) {
  // An index out of the list gives the fallback.
  if (index < 0 || index >= int32_t(items.size())) index = 0;
  // The autodetect row carries no locale entry, so its empty codes are written here instead of by
  // locale_box_store.
  if (autodetect && index == 0) {
    language.clear();
    country.clear();
    variant.clear();
    return;
  }
  locale_box_store(items[size_t(index)], language, country, variant);
}

// ---- the box's mask and size ----

QString object_memo_text(std::string_view mask, const cStoredTextPage& page) {
  // Lines are cut in the characters: a byte "|" may be the second of a double-byte one.
  QString memo = qstring_from_stored(mask, page);
  memo.replace(QLatin1Char('|'), QLatin1Char('\n'));
  // The text after the last "|" is a line only when it is not empty.
  if (memo.endsWith(QLatin1Char('\n'))) memo.chop(1);
  // Only one break is cut: "A|" becomes the single line "A", while "A||" becomes "A" and an empty
  // second line.
  return memo;
}

// Carriage returns go first, so that a "\r\n" pair gives one "|" and no stray character. A "|"
// typed inside a line is stored as it is and comes back from object_memo_text as a line break.
std::string object_mask_text(const QString& memo, const cStoredTextPage& page) {
  QString mask = memo;
  mask.remove(QLatin1Char('\r'));
  mask.replace(QLatin1Char('\n'), QLatin1Char('|'));
  return stored_from_qstring(mask, page);
}

uint8_t object_align_shown(uint8_t align) { return align == 1 || align == 2 ? align : 3; }

// The outputs are touched only after the layout check, so a caller keeps its old texts on false. A
// layout height of 40 with a line spacing of 12 gives 40 - 12 + 3 = 31.
bool object_fit_texts(const cComplexText* layout, std::string& width, std::string& height) {
  if (!layout || !layout->HasLayout()) return false;
  width = float_to_text(2, 0, 0, layout->Width());
  height = float_to_text(2, 0, 0, layout->Height() - layout->LineSpacing() + 3);
  return true;
}

// Only the shown number is limited: a stored 250000 shows as 100000, and the finite test comes
// first because std::clamp does not catch a NaN.
double object_scale_shown(double scale) {
  if (!std::isfinite(scale)) return 1;
  return std::clamp(scale, -cnObjectScaleLimit, cnObjectScaleLimit);
}

// ---- the base page ----

TEditObjectPage::TEditObjectPage(iPageHost& host, ePageClass page_class, std::initializer_list<uint8_t> roles)
    : TEditObjBase(host, page_class), mRoles(roles) {}

TEditObjectPage::~TEditObjectPage() = default;

// The old element is dropped before the checks, so a show that fails leaves null behind and the
// handlers, which test for it, cannot write to the element shown before.
rObject* TEditObjectPage::TakeElement() {
  mElement = nullptr;
  const rDrawEntry* entry = Entry();
  if (!entry || entry->kind != DK_OBJECT) return nullptr;
  if (std::find(mRoles.begin(), mRoles.end(), entry->role) == mRoles.end()) return nullptr;
  mElement = object_of_entry(entry);
  return mElement;
}

// The box is looked up through mElement on use, so a row built once follows the element from show
// to show. With placement set, the row also enters the two lists through which ShowPathState
// disables, greys and refreshes it.
TPageValueField& TEditObjectPage::AddObjectBoxField(QWidget* parent, const rPageBoxField& row, int32_t label_x,
                                                    bool placement, QLabel** label) {
  QLabel* caption = nullptr;
  TPageValueField& field =
      AddBoxField(parent, row, label_x, [this] { return mElement ? &mElement->box : nullptr; }, &caption);
  if (label) *label = caption;
  if (placement) {
    mPlacement.push_back(caption);
    mPlacement.push_back(field.Edit());
    mPlacementFields.push_back(&field);
  }
  return field;
}

// Call it before the values are shown, as ShowCommon does, so that the rows display the "0" and
// not an empty text.
void TEditObjectPage::ZeroEmptyBoxValues(std::initializer_list<uint8_t> places) {
  if (!mElement) return;
  cToolRootLock lock(Root());
  for (uint8_t place : places) {
    std::string text;
    mElement->box.Value(ePlace(place)).AsText(text);
    if (text.empty()) mElement->box.Set(ePlace(place), "0", Root(), List());
  }
}

QLabel* TEditObjectPage::AddLocaleList(QWidget* parent, int32_t label_x, int32_t x, int32_t y, int32_t width,
                                    bool autodetect) {
  mAutodetect = autodetect;
  mLocaleItems = object_locale_items(autodetect);
  QLabel* label = page_label(parent, "Locale", label_x, y, x - label_x - 2);
  mLocale = new QComboBox(parent);
  mLocale->setObjectName("textLocale");
  mLocale->setMaxVisibleItems(15);
  for (const rLocaleChoice& item : mLocaleItems) mLocale->addItem(qstring_from_text(item.caption));
  mLocale->setGeometry(x, y, width, mLocale->sizeHint().height());
  Anchors().Stretch(mLocale);
  // Connected after the list is filled, because adding the first item to an empty combo box
  // already changes its current index.
  QObject::connect(mLocale, &QComboBox::currentIndexChanged, this, [this](int index) { LocaleChosen(index); });
  return label;
}

// The updating count keeps setCurrentIndex from reaching LocaleChosen. Without it, codes the list
// cannot show would be overwritten by those of the fallback row just by opening the page.
void TEditObjectPage::ShowLocale() {
  if (!mElement || !mLocale) return;
  cPageUpdating updating(UpdatingCount());
  int32_t index = 0;
  {
    cToolRootLock lock(Root());
    index = object_locale_index(mLocaleItems, mAutodetect, mElement->lang, mElement->cntr, mElement->vrnt);
  }
  mLocale->setCurrentIndex(index);
}

void TEditObjectPage::LocaleChosen(int32_t index) {
  if (Updating() || !mElement || index < 0) return;
  std::string language, country, variant;
  object_locale_codes(mLocaleItems, mAutodetect, index, language, country, variant);
  ChangeElement([&] {
    // TextPage depends on the element's codes, so the old page must be taken before SetLocale. The
    // mask is then read with the old page and written with the new one; reading it after the
    // change would misread its bytes.
    const cStoredTextPage& before = TextPage();
    mElement->SetLocale(language, country, variant);
    // The mask's characters, stored anew in the page of the locale chosen.
    const std::string mask = TextPage().Write(before.Read(mElement->mask));
    if (mask != mElement->mask) mElement->SetMask(mask, mDateMask);
    return true;
  });
}

// The mask field asks for the page through this method, so its text follows a newly chosen locale
// without being rebuilt.
const cStoredTextPage& TEditObjectPage::TextPage() const {
  if (!mElement) return cStoredTextPage::System();
  return element_text_page(mElement->lang, mElement->cntr, mElement->vrnt);
}


QDoubleSpinBox* TEditObjectPage::AddScaleSpin(QWidget* parent, bool y, int32_t x, int32_t top, int32_t width) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setObjectName(y ? "valScY" : "valScX");
  spin->setDecimals(3);
  spin->setSingleStep(0.1);
  // The same limit as in object_scale_shown, so the spin edit does not cut a value further, though
  // it still rounds it to its 3 decimals.
  spin->setRange(-cnObjectScaleLimit, cnObjectScaleLimit);
  // A typed number counts once committed (Enter, leaving, an arrow step).
  spin->setKeyboardTracking(false);
  spin->setGeometry(x, top, width, spin->sizeHint().height());
  QObject::connect(spin, &QDoubleSpinBox::valueChanged, this, [this, y] { ScaleChanged(y); });
  (y ? mScY : mScX) = spin;
  mPlacement.push_back(spin);
  return spin;
}

TQLNButton* TEditObjectPage::AddOneToOne(QWidget* parent, int32_t x, int32_t top, int32_t width, int32_t height) {
  mSc11 = new TQLNButton(parent);
  mSc11->setObjectName("btSc11");
  mSc11->SetButtonText("1:1");
  mSc11->SetTabStop(true);
  mSc11->setGeometry(x, top, width, height);
  mSc11->OnClick = [this](TQLNButton*) { ScaleOneToOne(); };
  mPlacement.push_back(mSc11);
  return mSc11;
}

// With the updating count held, a value that was limited or rounded for display is not written
// back: the element keeps its own scale until the user changes the number.
void TEditObjectPage::ShowScales() {
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  double x = 1, y = 1;
  {
    cToolRootLock lock(Root());
    x = mElement->scx;
    y = mElement->scy;
  }
  if (mScX) mScX->setValue(object_scale_shown(x));
  if (mScY) mScY->setValue(object_scale_shown(y));
}

void TEditObjectPage::ScaleChanged(bool y) {
  if (Updating() || !mElement) return;
  cPageUpdating updating(UpdatingCount());
  const double value = (y ? mScY : mScX)->value();
  ChangeElement([&] {
    (y ? mElement->scy : mElement->scx) = value;
    return true;
  });
}

// The comparison must come before the assignment, which would make it true. The ones are stored
// even when both scales already count as equal to 1, but then nobody is told. The spin edits are
// set under the updating count, so the click is reported once here and not again by ScaleChanged.
void TEditObjectPage::ScaleOneToOne() {
  if (!mElement) return;
  bool both_one = false;
  {
    cToolRootLock lock(Root());
    both_one = float_equal(mElement->scx, 1.0) && float_equal(mElement->scy, 1.0);
    mElement->scx = mElement->scy = 1.0;
  }
  if (both_one) return;
  {
    cPageUpdating updating(UpdatingCount());
    if (mScX) mScX->setValue(1.0);
    if (mScY) mScY->setValue(1.0);
  }
  NotifyChanged();
}

TPageValueField& TEditObjectPage::AddMaskField(QWidget* parent, int32_t x, int32_t y, int32_t width) {
  mText = &AddValueField(parent, "valText", "okText");
  mText->text_page = [this]() -> const cStoredTextPage& { return TextPage(); };
  mText->Place(x, y, width);
  Anchors().Stretch(*mText);
  mText->OnApply = [this](TPageValueField&) { ApplyMask(); };
  return *mText;
}

// The mask is copied under the lock and the field filled after it is released. Gray marks an empty
// mask, green one with text.
void TEditObjectPage::ShowMask() {
  if (!mElement || !mText) return;
  std::string mask;
  {
    cToolRootLock lock(Root());
    mask = mElement->mask;
  }
  mText->ShowText(mask);
  mText->SetColor(mask.empty() ? CLR_GRAY : CLR_GREEN);
}

void TEditObjectPage::ApplyMask() {
  if (Updating() || !mElement) return;
  const std::string typed = mText->Text();
  bool empty = true, changed = false;
  {
    cToolRootLock lock(Root());
    changed = mElement->mask != typed;
    if (changed) mElement->SetMask(typed, mDateMask);
    // Read back after SetMask, so the colour follows what the element now holds and not what was
    // typed.
    empty = mElement->mask.empty();
  }
  mText->SetColor(empty ? CLR_GRAY : CLR_GREEN);
  // Leaving the field unchanged (the edit reports its first exit too) tells nobody.
  if (changed) NotifyChanged();
}

void TEditObjectPage::AddPathPanel(QWidget* parent, QPoint switch_at, QRect panel) {
  const rTextPathPanel path =
      AddTextPathPanel(parent, switch_at, panel, [this] { return mElement ? &mElement->length : nullptr; });
  mOnPath = path.on_path;
  mPathPanel = path.panel;
  mPath = path.path;
  mPath->OnApply = [this](TPageReferenceCombo&) { ApplyPath(); };
  mXScale = path.xscale;
  mLCut = path.lcut;
  mFixed = path.fixed;
  mMaxL = path.length;

  // These use clicked, which setChecked does not emit, so filling the boxes in ShowPathState does
  // not run the handlers.
  QObject::connect(mOnPath, &QCheckBox::clicked, this, [this] { OnPathClicked(); });
  for (QCheckBox* box : {mXScale, mLCut, mFixed})
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { PathFlagClicked(box); });
}

// The on-path flag decides which half of the controls is live. Off path, the placement controls
// are enabled and their values shown again, and the hidden panel is not filled. On path, they are
// disabled and greyed, and the path names, reference, switches and base length are loaded into the
// panel.
void TEditObjectPage::ShowPathState() {
  if (!mElement || !mOnPath) return;
  cPageUpdating updating(UpdatingCount());
  bool on_path = false;
  {
    cToolRootLock lock(Root());
    on_path = mElement->onpath != 0;
  }
  mOnPath->setChecked(on_path);
  for (QWidget* control : mPlacement) control->setEnabled(!on_path);
  mPathPanel->setVisible(on_path);
  if (!on_path) {
    for (TPageValueField* field : mPlacementFields) ShowValue(*field);
    return;
  }
  for (TPageValueField* field : mPlacementFields) field->SetColor(CLR_GRAY);
  FillPathNames(mPath->Combo());
  ShowReference(mElement->path.get(), *mPath);
  {
    cToolRootLock lock(Root());
    mXScale->setChecked(mElement->xscale != 0);
    mLCut->setChecked(mElement->lcut != 0);
    mFixed->setChecked(mElement->fixed != 0);
  }
  ShowValue(*mMaxL);
}

// The flag is stored first, because ShowPathState reads it from the element and not from the check
// box.
void TEditObjectPage::OnPathClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->onpath = mOnPath->isChecked() ? 1 : 0;
  }
  ShowPathState();
  NotifyChanged();
}

// A box that is neither of the first two is taken as the fixed switch, so another box connected
// here needs its own case.
void TEditObjectPage::PathFlagClicked(QCheckBox* box) {
  if (Updating() || !mElement) return;
  const uint8_t value = box->isChecked() ? 1 : 0;
  ChangeElement([&] {
    (box == mXScale ? mElement->xscale : box == mLCut ? mElement->lcut : mElement->fixed) = value;
    return true;
  });
}

void TEditObjectPage::ApplyPath() {
  if (!mElement) return;
  // A name that finds no path element with a command drops the reference.
  ApplyReferenceEdit(
      *mPath, [this] { return mElement->path.get(); },
      [this](const std::string& name) { mElement->SetPath(name, List()); });
}
