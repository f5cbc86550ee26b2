/*
 * Edits the font record behind the entry shown. FormShow finds the record and fills the controls,
 * and without a record the change handlers return at once. Face and style changes write to the
 * record and then notify, while the size row reads and writes through callbacks set in the
 * constructor. The updating count keeps values shown by the page from being taken for the user's
 * changes.
 */
#include "designer/pages/edit_obj_font.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QToolBar>

#include "designer/pages/edit_obj_number.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/model/com_skins.h"
#include "tools/editors/edit_attr_font.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_font_create(iPageHost& host) { return std::make_unique<TEditObjFont>(host); }

namespace {

constexpr rPageNumberKind cnFontSize{.maximum = 999, .step = 1, .decimals = 0, .whole = WHOLE_ROUND};

rObjFont* font_of_entry(const rDrawEntry* entry) {
  // Both the kind and the dynamic type must fit; otherwise the page has no record to edit.
  return entry && entry->kind == DK_FONT ? dynamic_cast<rObjFont*>(entry->Element()) : nullptr;
}

}  // namespace

TEditObjFont::TEditObjFont(iPageHost& host) : TEditObjBase(host, PAGE_FONT) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjFont");
  resize(286, 131);
  page_label(this, "Name", 8, 9, 38);
  mName = &AddNameField(this, "valName");
  mName->Edit()->setGeometry(48, 8, 231, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());
  page_label(this, "Font Face", 8, 37, 100);
  mFace = font_face_box(this);
  mFace->setGeometry(8, 56, 271, 26);
  Anchors().Stretch(mFace);
  page_label(this, "Font Size", 100, 91, 64, true);
  mSize = new TPageNumberRow(this, Delayed(), UpdatingCount(), cnFontSize, "fontSize");
  mSize->Place(168, 91, 59);
  // Looks up mElement at each call, so the row follows the entry shown now; without one the size
  // reads as 0.
  mSize->stored = [this] { return mElement ? mElement->size : 0.0; };
  mSize->store = [this](double size) {
    if (mElement) mElement->size = size;
  };
  mSize->root = [this] { return Root(); };
  mBar = font_style_bar(this, mBold, mItalics);
  // The corner has room for a letter each, as a word processor shows them; the tips and the
  // items' names keep the words.
  mBold->setIconText("B");
  mItalics->setIconText("I");
  mBold->setToolTip("Bold (Ctrl+B)");
  mItalics->setToolTip("Italic (Ctrl+I)");
  mBar->setGeometry(230, 88, 54, 30);

  QObject::connect(mFace, &QComboBox::currentIndexChanged, this, [this](int row) { FaceChanged(row); });
  QObject::connect(mBold, &QAction::triggered, this, [this] { ToggleStyle(TEXT_BOLD, mBold); });
  QObject::connect(mItalics, &QAction::triggered, this, [this] { ToggleStyle(TEXT_ITALIC, mItalics); });
}

TEditObjFont::~TEditObjFont() = default;

void TEditObjFont::FormShow() {
  mElement = font_of_entry(Entry());
  if (!mElement) return;
  // Selecting a face below can raise currentIndexChanged, which FaceChanged ignores while this
  // count is up.
  cPageUpdating updating(UpdatingCount());
  mName->ShowText(Entry()->name);
  {
    cToolRootLock lock(Root());
    font_face_select(mFace, mElement->face);
    mBold->setChecked(mElement->attr & TEXT_BOLD);
    mItalics->setChecked(mElement->attr & TEXT_ITALIC);
  }
  mSize->Show();
}

void TEditObjFont::FaceChanged(int row) {
  // Row -1 means that the box has no selection, so there is no face to store.
  if (Updating() || !mElement || row < 0) return;
  const std::string face = mFace->itemText(row).toStdString();
  ChangeElement([&] {
    // False tells ChangeElement that the record was left as it was.
    if (face == mElement->face) return false;
    mElement->face = face;
    return true;
  });
}

void TEditObjFont::ToggleStyle(uint8_t bit, QAction* item) {
  if (Updating() || !mElement) return;
  bool on = false;
  {
    cToolRootLock lock(Root());
    // The stored bit decides, not the item's check mark: with bold set, the XOR clears it, and the
    // item is then set to match the record.
    mElement->attr ^= bit;
    on = (mElement->attr & bit) != 0;
  }
  {
    cPageUpdating updating(UpdatingCount());
    item->setChecked(on);
  }
  NotifyChanged();
}
