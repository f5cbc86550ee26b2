/*
 * Edits a text element: its name, string, hyperlink, locale, place, rotation, scaling and the path
 * it can run along. The constructor builds and connects the controls; FormShow then finds the
 * element behind the entry and fills them. A typical handler leaves while the page is updating or
 * has no element, changes the element under the tool root lock, and notifies the designer once the
 * lock is released. The updating count keeps values set by the page itself from being taken for
 * edits. ShowPathState switches between free placement and text on a path, reading the element and
 * not the check box.
 */
#include "designer/pages/edit_obj_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "designer/pages/edit_object_rules.h"
#include "designer/pages/form_href_def.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/model/com_skins_words.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_i18n.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_stored_text.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_text_create(iPageHost& host) { return std::make_unique<TEditObjText>(host); }

// ---- the locale list ----

std::vector<rLocaleChoice> string_locale_items() { return object_locale_items(true); }

int32_t string_locale_index(const std::vector<rLocaleChoice>& items, const std::string& language,
                            const std::string& country, const std::string& variant) {
  // The three locale functions pass the same true to the shared rules, so an index found in the
  // list stands for the same choice when it is turned back into codes.
  return object_locale_index(items, true, language, country, variant);
}

void string_locale_codes(const std::vector<rLocaleChoice>& items, int32_t index, std::string& language,
                         std::string& country, std::string& variant) {
  object_locale_codes(items, true, index, language, country, variant);
}

const cStoredTextPage& string_text_page(const rObjString& string) {
  return element_text_page(string.lang, string.cntr, string.vrnt);
}

// ---- the page ----

namespace {

constexpr rPageBoxField cnStringBoxRows[] = {
    {PLACE_X, "x", "valX", "okX", 64, 104, 183},
    {PLACE_Y, "y", "valY", "okY", 64, 134, 183},
    {PLACE_ANGLE, "Rotation", "valAn", "okAn", 64, 164, 183},
};
constexpr int32_t cnScaleX = 64, cnScaleWidth = 120, cnScaleTop = 196, cnScaleStep = 30;
constexpr double cnScaleLimit = 100000;

// The animations of x, y and the angle, by the box's field.
std::unique_ptr<cAnimation>* string_animation_slot(rObjString& string, uint8_t place) {
  // Gives the address of the owning slot, not the animation, because held_animation may have to
  // fill it. A place without a slot gives null, which the field's callback passes on as no
  // animation.
  switch (place) {
    case PLACE_X: return &string.anCX;
    case PLACE_Y: return &string.anCY;
    case PLACE_ANGLE: return &string.anAn;
    default: return nullptr;
  }
}

// With make false this only asks and may return null. With make true an empty slot gets a new
// animation, which the element then owns; the caller merely borrows the pointer.
cAnimation* held_animation(std::unique_ptr<cAnimation>& slot, bool make) {
  if (!slot && make) slot = std::make_unique<cAnimation>();
  return slot.get();
}

}  // namespace

TEditObjText::TEditObjText(iPageHost& host) : TEditObjBase(host, PAGE_STRING), mLocaleItems(string_locale_items()) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjText");
  resize(286, 428);

  page_label(this, "Text Name", 2, 8, 60);
  mName = &AddNameField(this, "txName");
  mName->Edit()->setGeometry(64, 8, 215, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());

  page_label(this, "Text", 2, 40, 60);
  mText = &AddValueField(this, "valText", "okText");
  mText->Place(64, 40, 183);
  Anchors().Stretch(*mText);
  // Evaluated at each call, so the field follows the element shown and its current locale; before
  // an element is set it uses the system page.
  mText->text_page = [this]() -> const cStoredTextPage& {
    return mElement ? string_text_page(*mElement) : cStoredTextPage::System();
  };
  mText->OnApply = [this](TPageValueField&) { ApplyText(); };
  mText->OnButton = [this](TPageValueField&) { EditHyperlink(); };
  // A filter sees the edit's focus-out before the edit does, which eventFilter needs in order to
  // compare the apply count before and after.
  mText->Edit()->installEventFilter(this);

  page_label(this, "Locale", 2, 72, 60);
  mLocale = new QComboBox(this);
  mLocale->setObjectName("textLocale");
  mLocale->setMaxVisibleItems(15);
  // Rows are added in the order of mLocaleItems, so the combo's index can be used directly as an
  // index into that list.
  for (const rLocaleChoice& item : mLocaleItems) mLocale->addItem(qstring_from_text(item.caption));
  mLocale->setGeometry(64, 72, 215, mLocale->sizeHint().height());
  Anchors().Stretch(mLocale);

  for (const rPageBoxField& row : cnStringBoxRows) {
    // The caption is kept: the path state disables it.
    QLabel* label = nullptr;
    TPageValueField& field =
        AddBoxField(this, row, 2, [this] { return mElement ? &mElement->box : nullptr; }, &label);
    mPlacementLabels.push_back(label);
    // Looks the element up on each call, because one page can be shown for different elements in
    // turn.
    field.animation = [this, place = row.place](bool make) -> cAnimation* {
      std::unique_ptr<cAnimation>* slot = mElement ? string_animation_slot(*mElement, place) : nullptr;
      return slot ? held_animation(*slot, make) : nullptr;
    };
    (row.place == PLACE_X ? mX : row.place == PLACE_Y ? mY : mAn) = &field;
  }

  const char* scale_captions[2] = {"Scaling X", "Scaling Y"};
  const char* scale_names[2] = {"valScX", "valScY"};
  const char* scale_buttons[2] = {"okScX", "okScY"};
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t y = cnScaleTop + cnScaleStep * i;
    mPlacementLabels.push_back(page_label(this, scale_captions[i], 2, y, 60));
    auto* spin = new QDoubleSpinBox(this);
    spin->setObjectName(scale_names[i]);
    spin->setDecimals(3);
    spin->setSingleStep(0.1);
    spin->setRange(-cnScaleLimit, cnScaleLimit);
    // A typed number counts once committed (Enter, leaving, an arrow step).
    spin->setKeyboardTracking(false);
    spin->setGeometry(cnScaleX, y, cnScaleWidth, spin->sizeHint().height());
    TQLNButton* button = page_indicator_button(this, scale_buttons[i]);
    button->move(cnScaleX + cnScaleWidth + 4, y + (spin->height() - button->height()) / 2);
    // A copy for the lambdas below, which outlive the loop variable.
    const bool is_y = i == 1;
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, this, [this, is_y] { ScaleChanged(is_y); });
    button->OnClick = [this, is_y](TQLNButton*) { ScaleAnimation(is_y); };
    (is_y ? mScY : mScX) = spin;
    (is_y ? mOkScY : mOkScX) = button;
  }
  mSc11 = new TQLNButton(this);
  mSc11->setObjectName("btSc11");
  mSc11->SetButtonText("1:1");
  mSc11->SetTabStop(true);
  // The left edge is 64 + 120 + 40 = 224 and the width 279 - 224 = 55, so the button ends at 279
  // like the name field (64 + 215). Its height of 54 spans both scaling rows, which start at 196
  // and 226.
  mSc11->setGeometry(cnScaleX + cnScaleWidth + 40, cnScaleTop, 279 - (cnScaleX + cnScaleWidth + 40), 54);
  mSc11->OnClick = [this](TQLNButton*) { ScaleOneToOne(); };

  const rTextPathPanel path = AddTextPathPanel(this, QPoint(16, 261), QRect(8, 268, 270, 156),
                                               [this] { return mElement ? &mElement->length : nullptr; });
  mOnPath = path.on_path;
  mPathPanel = path.panel;
  mPath = path.path;
  mPath->OnApply = [this](TPageReferenceCombo&) { ApplyPath(); };
  mXScale = path.xscale;
  mLCut = path.lcut;
  mFixed = path.fixed;
  mMaxL = path.length;

  // Connected only after the list is filled, since adding the first item makes a combo box select
  // it and emit currentIndexChanged.
  QObject::connect(mLocale, &QComboBox::currentIndexChanged, this, [this](int index) { LocaleChosen(index); });
  QObject::connect(mOnPath, &QCheckBox::clicked, this, [this] { OnPathClicked(); });
  for (QCheckBox* box : {mXScale, mLCut, mFixed})
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { PathFlagClicked(box); });
}

TEditObjText::~TEditObjText() = default;

// Gives what a path makes meaningless: the five captions, three edits, two spin boxes and the 1:1
// button. The scale indicator buttons are left out; ShowPathState only changes their colour.
std::vector<QWidget*> TEditObjText::PlacementControls() const {
  std::vector<QWidget*> controls(mPlacementLabels.begin(), mPlacementLabels.end());
  for (TPageValueField* field : {mX, mY, mAn}) controls.push_back(field->Edit());
  controls.insert(controls.end(), {mScX, mScY, mSc11});
  return controls;
}

void TEditObjText::FormShow() {
  // For an entry without a text element this becomes null, and the handlers test it before they
  // touch anything.
  mElement = string_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  // Animations are offered only in a list with the alarm role; without a list the flag is false.
  mAlarm = List() && List()->role == ROLE_ALARM;
  for (TPageValueField* field : {mX, mY, mAn}) field->animatable = mAlarm;
  mName->ShowText(Entry()->name);
  ShowTextField();
  {
    cToolRootLock lock(Root());
    mLocale->setCurrentIndex(string_locale_index(mLocaleItems, mElement->lang, mElement->cntr, mElement->vrnt));
    // Made on show, unreported: an empty place draws at 0.
    for (const rPageBoxField& row : cnStringBoxRows) {
      std::string text;
      mElement->box.Value(ePlace(row.place)).AsText(text);
      if (text.empty()) mElement->box.Set(ePlace(row.place), "0", Root(), List());
    }
    // The spin box rounds to three decimals and clamps to its range, so a stored 0.12345 shows as
    // 0.123. The updating count stops ScaleChanged from writing the rounded number back.
    mScX->setValue(mElement->scx);
    mScY->setValue(mElement->scy);
    mOnPath->setChecked(mElement->onpath != 0);
  }
  ShowPathState();
}

void TEditObjText::ShowTextField() {
  std::string stored;
  {
    cToolRootLock lock(Root());
    stored = mElement->text;
  }
  mText->ShowText(stored);
  ColorTextButton();
}

void TEditObjText::ColorTextButton() {
  cToolRootLock lock(Root());
  // A link in use outranks the text: blue even when the text is empty. Without one, gray means no
  // text and green means some.
  if (mElement->use_href)
    mText->SetColor(CLR_BLUE);
  else
    mText->SetColor(mElement->text.empty() ? CLR_GRAY : CLR_GREEN);
}

void TEditObjText::ColorScaleButtons() {
  cToolRootLock lock(Root());
  const cAnimation* animations[2] = {mElement->anSX.get(), mElement->anSY.get()};
  TQLNButton* buttons[2] = {mOkScX, mOkScY};
  // An animation that exists but is not used stays green, so merely creating one does not turn the
  // button blue.
  for (int32_t i = 0; i < 2; ++i)
    buttons[i]->SetColorIndex(mAlarm && animations[i] && animations[i]->used ? CLR_BLUE : CLR_GREEN);
}

void TEditObjText::ShowPathState() {
  cPageUpdating updating(UpdatingCount());
  const bool on_path = mElement->onpath != 0;
  for (QWidget* control : PlacementControls()) control->setEnabled(!on_path);
  mPathPanel->setVisible(on_path);
  // The place is shown as the element holds it either way; on a path, disabled and gray.
  for (TPageValueField* field : {mX, mY, mAn}) ShowValue(*field);
  // Off the path the panel is hidden and its fields are left unfilled; ticking the box comes back
  // through this method and fills them.
  if (!on_path) {
    ColorScaleButtons();
    return;
  }
  // Set after ShowValue, so that gray is the last colour given.
  for (TPageValueField* field : {mX, mY, mAn}) field->SetColor(CLR_GRAY);
  mOkScX->SetColorIndex(CLR_GRAY);
  mOkScY->SetColorIndex(CLR_GRAY);
  // The names are listed afresh whenever the path state is shown, before the stored reference is
  // put into the combo.
  FillPathNames(mPath->Combo());
  ShowReference(mElement->path1.get(), *mPath);
  {
    cToolRootLock lock(Root());
    mXScale->setChecked(mElement->xscale != 0);
    mLCut->setChecked(mElement->lcut != 0);
    mFixed->setChecked(mElement->fixed != 0);
  }
  ShowValue(*mMaxL);
}

bool TEditObjText::eventFilter(QObject* watched, QEvent* event) {
  // A popup such as the edit's context menu takes the focus only for a while, so it does not count
  // as leaving the field.
  if (watched != mText->Edit() || event->type() != QEvent::FocusOut ||
      static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
    return TEditObjBase::eventFilter(watched, event);
  // The edit handles its focus-out first (it ends editing there when the text changed);
  // what it did not apply is applied here.
  const int32_t applies = mTextApplies;
  // Calling event() directly bypasses event filters, so this filter is not entered again.
  static_cast<QObject*>(mText->Edit())->event(event);
  // If the edit applied the text itself, the count has moved, say from 4 to 5, and nothing more is
  // done. If it is still 4, the text is applied here, so leaving the field gives one apply and not
  // two.
  if (mTextApplies == applies) ApplyText();
  // The edit has already had the event; true keeps Qt from delivering it a second time.
  return true;
}

void TEditObjText::ApplyText() {
  if (Updating() || !mElement) return;
  // Counted even when the text is the same, because eventFilter asks whether an apply ran, not
  // whether it changed anything.
  ++mTextApplies;
  {
    cToolRootLock lock(Root());
    mElement->SetText(mText->Text());
  }
  ColorTextButton();
  // Told whether or not the text changed: leaving the field is the user's commit.
  NotifyChanged();
}

void TEditObjText::LocaleChosen(int32_t index) {
  // A combo box reports -1 when nothing is selected, and that has no codes.
  if (Updating() || !mElement || index < 0) return;
  std::string language, country, variant;
  string_locale_codes(mLocaleItems, index, language, country, variant);
  {
    cToolRootLock lock(Root());
    // Must come before SetText, which would otherwise still work with the codes of the former
    // locale.
    mElement->SetLocale(language, country, variant);
    // What the edit shows, stored anew in the page of the locale chosen.
    mElement->SetText(mText->Text());
  }
  NotifyChanged();
}

void TEditObjText::ScaleChanged(bool y) {
  if (Updating() || !mElement) return;
  // Lives to the end of the method and so covers NotifyChanged too: a control set while the
  // designer reacts is not taken for another edit.
  cPageUpdating updating(UpdatingCount());
  {
    cToolRootLock lock(Root());
    (y ? mElement->scy : mElement->scx) = (y ? mScY : mScX)->value();
  }
  NotifyChanged();
}

void TEditObjText::ScaleOneToOne() {
  if (!mElement) return;
  bool both_one = false;
  {
    cToolRootLock lock(Root());
    // Read before the values are overwritten, so that a press at 1:1 already ends without a
    // notice.
    both_one = mElement->scx == 1.0 && mElement->scy == 1.0;
    mElement->scx = mElement->scy = 1.0;
  }
  if (both_one) return;
  {
    // Without this guard each setValue would run ScaleChanged; from 2 and 0.5 the designer would
    // be told three times instead of once.
    cPageUpdating updating(UpdatingCount());
    mScX->setValue(1.0);
    mScY->setValue(1.0);
  }
  NotifyChanged();
}

void TEditObjText::ScaleAnimation(bool y) {
  if (!mElement || !mAlarm) return;
  RunAnimationDialog(
      y ? mOkScY : mOkScX,
      [this, y](bool make) { return mElement ? held_animation(y ? mElement->anSY : mElement->anSX, make) : nullptr; },
      [this, y](cAnimation& animation) {
        // On a path the button has to stay gray, whatever the dialog did to the animation.
        if (mElement->onpath) return;
        (y ? mOkScY : mOkScX)->SetColorIndex(animation.used ? CLR_BLUE : CLR_GREEN);
      });
}

void TEditObjText::OnPathClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->onpath = mOnPath->isChecked() ? 1 : 0;
  }
  // Comes after the flag is stored, since ShowPathState decides by the element's onpath.
  ShowPathState();
  NotifyChanged();
}

void TEditObjText::PathFlagClicked(QCheckBox* box) {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    // Only the three boxes connected in the constructor arrive here, so one that is neither
    // mXScale nor mLCut is mFixed.
    uint8_t& flag = box == mXScale ? mElement->xscale : box == mLCut ? mElement->lcut : mElement->fixed;
    flag = box->isChecked() ? 1 : 0;
  }
  NotifyChanged();
}

void TEditObjText::ApplyPath() {
  if (!mElement) return;
  // A name that finds no path element with a command drops the reference.
  ApplyReferenceEdit(
      *mPath, [this] { return mElement->path1.get(); },
      [this](const std::string& name) { mElement->SetPath1(name, List()); });
}

void TEditObjText::EditHyperlink() {
  if (!mElement) return;
  // The dialog edits copies, so the lock is not held while it is open, and a false result leaves
  // the element as it was.
  std::string href;
  uint8_t use_href = 0;
  {
    cToolRootLock lock(Root());
    href = mElement->href;
    use_href = mElement->use_href;
  }
  const QPoint corner = mText->Button()->mapToGlobal(QPoint(0, 0));
  if (!form_href_def_run(Host().DialogOwner(), corner.x() - 150, corner.y() - 70, href, use_href)) return;
  {
    cToolRootLock lock(Root());
    mElement->href = href;
    mElement->use_href = use_href;
  }
  ColorTextButton();
  // The link changes what the tool does, not what it draws: the designer is told of the
  // document alone.
  if (OnElementChanged()) OnElementChanged()(Root(), nullptr, nullptr);
}

void TEditObjText::DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries*, rDrawEntry*) {
  if (!mElement) return;
  // The callback sets up the text state that holds at this element's position in the list, so that
  // the outline uses the font and alignment in force there.
  DrawElementOutline(mElement, surface, font, [this, &font] {
    // The starting font, which stays in force when no font entry comes before this one.
    font.Select("Arial", 0, 20);
    if (!List() || !Root()) return;
    // Replays the earlier state entries in list order and stops at this one. With fonts A and B
    // before it and C after it, B is left selected and C has no effect.
    for (rDrawEntry* entry = List()->FirstEntry(); entry && entry != Entry(); entry = entry->Next())
      if (entry->kind == DK_TEXT_ALIGN || entry->kind == DK_TEXT_SPACING || entry->kind == DK_FONT)
        draw_apply_state(Root(), *entry);
  });
}
