/*
 * Provides the face list and style toolbar shared by font pages, and a page that edits a bound
 * font element with them. ShowFont moves values from the element to the controls, and the change
 * handlers move them back, one property each. mUpdating separates the two directions: while it is
 * set, signals raised by filling the controls are ignored. Each handler looks the element up anew,
 * writes under the tool root's lock and notifies after the lock is released.
 */
#include "tools/editors/edit_attr_font.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>

#include <algorithm>
#include <cmath>

#include "elements/kinds/com_skins_font.h"
#include "elements/model/com_skins.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_files.h"

namespace {

constexpr int cnSizeMax = 999;

// A stored size as the spin edit shows it: whole points toward zero, held to its range.
int shown_size(double size) {
  // Infinity and NaN have no int value, so they are caught before the conversion. Otherwise 12.7
  // shows as 12, -3 as 0 and 1500 as 999.
  if (!std::isfinite(size)) return 0;
  return int(std::clamp(std::trunc(size), 0.0, double(cnSizeMax)));
}

}  // namespace

QComboBox* font_face_box(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName("fontFace");
  box->setMaxVisibleItems(15);
  // Face names travel as fontconfig has them, in UTF-8: the renderer hands the element's
  // face back to fontconfig when it draws.
  for (const std::string& family : font_families()) box->addItem(QString::fromStdString(family));
  return box;
}

void font_face_select(QComboBox* box, const std::string& face) {
  const std::string family = font_family_of(face);
  // MatchFixedString compares the whole name without regard to case. A family that is not in the
  // list gives -1, which shows no face at all.
  box->setCurrentIndex(family.empty() ? -1 : box->findText(QString::fromStdString(family), Qt::MatchFixedString));
}

QAction* font_style_item(QToolBar* bar, QWidget* page, const char* name, const char* caption, QKeyCombination keys) {
  QAction* item = bar->addAction(QString::fromLatin1(caption));
  item->setObjectName(QString::fromLatin1(name));
  item->setCheckable(true);
  item->setShortcut(QKeySequence(keys));
  // Only while the page has the focus: the window's own keys stay its own elsewhere.
  item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The shortcut context looks at the widgets that hold the action. Added to the bar alone, the
  // keys would work only with the focus in the bar; adding it to the page covers the face and size
  // controls too.
  page->addAction(item);
  return item;
}

QToolBar* font_style_bar(QWidget* page, QAction*& bold, QAction*& italic) {
  auto* bar = new QToolBar(page);
  bar->setObjectName("toolbarStyle");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bold = font_style_item(bar, page, "fontBold", "Bold", Qt::CTRL | Qt::Key_B);
  italic = font_style_item(bar, page, "fontItalics", "Italic", Qt::CTRL | Qt::Key_I);
  // A bold and an italic caption say what they switch.
  QFont bold_face = bar->font();
  bold_face.setBold(true);
  bold->setFont(bold_face);
  QFont italic_face = bar->font();
  italic_face.setItalic(true);
  italic->setFont(italic_face);
  return bar;
}

TEditAttrFont::TEditAttrFont(QWidget* parent) : QWidget(parent) {
  setObjectName("EditAttrFont");
  resize(286, 90);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  mFace = font_face_box(this);
  mSize = new QSpinBox(this);
  mSize->setObjectName("fontSize");
  mSize->setRange(0, cnSizeMax);
  mSize->setFixedWidth(65);
  mBar = font_style_bar(this, mBold, mItalic);

  grid->addWidget(new QLabel("Font Face", this), 0, 0);
  grid->addWidget(mFace, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Font Size", this), 1, 0);
  grid->addWidget(mSize, 1, 1);
  grid->addWidget(mBar, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(2, 1);
  // Selected before the signals are connected, so this initial choice is not taken for a user's
  // change.
  font_face_select(mFace, "Arial");

  connect(mFace, &QComboBox::currentIndexChanged, this, [this](int row) { FaceChange(row); });
  connect(mSize, &QSpinBox::valueChanged, this, [this](int size) { SizeChange(size); });
  // Uses triggered, which setChecked does not emit, so filling the switches in ShowFont cannot
  // flip a style.
  connect(mBold, &QAction::triggered, this, [this] { BoldClick(); });
  connect(mItalic, &QAction::triggered, this, [this] { ItalicClick(); });
  mUpdating = false;
}

rObjFont* TEditAttrFont::FontElement() const {
  if (!mAttr || mAttr->mKind != ATTR_FONT || !mAttr->mEntry || mAttr->mEntry->kind != DK_FONT) return nullptr;
  // The entry's kind has been checked, and the cast still returns null when its element is not a
  // font, so callers need only one null test.
  return dynamic_cast<rObjFont*>(mAttr->mEntry->Element());
}

void TEditAttrFont::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowFont();
}

void TEditAttrFont::ShowFont() {
  const rObjFont* font = FontElement();
  if (!font) return;
  // Changing the list row or the size emits the same signals as a user's edit. Without the flag,
  // showing a size of 12.5 as 12 would write 12 back into the element.
  mUpdating = true;
  font_face_select(mFace, font->face);
  mSize->setValue(shown_size(font->size));
  mBold->setChecked(font->attr & TEXT_BOLD);
  mItalic->setChecked(font->attr & TEXT_ITALIC);
  mUpdating = false;
}

void TEditAttrFont::FaceChange(int row) {
  rObjFont* font = FontElement();
  // The row is -1 when the list has no selection, for instance after showing a face that is not
  // installed; there is no name to store then.
  if (mUpdating || !font || row < 0) return;
  const std::string face = mFace->itemText(row).toStdString();
  if (face == font->face) return;
  {
    cToolRootLock hold(mRoot);
    font->face = face;
  }
  NotifyChange();
}

void TEditAttrFont::SizeChange(int size) {
  rObjFont* font = FontElement();
  // Compared as double, so a stored 12.5 does not pass for 12. The fraction is lost only once the
  // spin edit really changes.
  if (mUpdating || !font || double(size) == font->size) return;
  {
    cToolRootLock hold(mRoot);
    font->size = size;
  }
  NotifyChange();
}

void TEditAttrFont::BoldClick() { ToggleStyle(TEXT_BOLD, mBold); }

void TEditAttrFont::ItalicClick() { ToggleStyle(TEXT_ITALIC, mItalic); }

void TEditAttrFont::ToggleStyle(uint8_t bit, QAction* item) {
  rObjFont* font = FontElement();
  if (mUpdating || !font) return;
  {
    cToolRootLock hold(mRoot);
    // Flips just the given bit, so bold and italic stay independent of each other.
    font->attr ^= bit;
  }
  mUpdating = true;
  // The click has already toggled the checkable item by itself; setting it from the element makes
  // the element's bit decide, even if the two had drifted apart.
  item->setChecked(font->attr & bit);
  mUpdating = false;
  NotifyChange();
}
