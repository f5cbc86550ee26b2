/*
 * Shows and edits the objects that mark a box, with one set of controls whose visibility and
 * captions follow the entry's role. FormShow fills the common fields and the switches, and goes on
 * to memo, alignment, locale and scales only for the text and numbering boxes. Memo text is not
 * stored while it is typed: the enabled state of mApply is the one record that something waits,
 * and ApplyMemo clears it. The updating guard keeps the filling of controls from being taken for
 * user input.
 */
#include "designer/pages/edit_object_bbox.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "controls/widgets/qln_menus.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_words.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_object_bbox_create(iPageHost& host) {
  return std::make_unique<TEditObjectBBox>(host);
}

namespace {

constexpr rPageBoxField cnBBoxRows[] = {
    {PLACE_X, "x", "valX", "okX", 64, 36, 183},
    {PLACE_Y, "y", "valY", "okY", 64, 66, 183},
    {PLACE_WIDTH, "width", "valDX", "okDX", 64, 96, 183},
    {PLACE_HEIGHT, "height", "valDY", "okDY", 64, 126, 183},
};
constexpr rPageBoxField cnRotationRow = {PLACE_ANGLE, "Rotation", "valAn", "okAn", 64, 32, 183};
constexpr int32_t cnTextTop = 160, cnLowerTop = 270;

// The alignments of the tool bar's first three items, left to right.
constexpr uint8_t cnAligns[3] = {1, 3, 2};

// The tool bar's items, left to right: the three alignments, apply and "Fit". The caption
// stays the action's text; the button shows the picture, the hint is the tool tip.
struct rBoxBarItem {
  const char* caption;
  const char* name;
  const char* hint;
  const char* picture;
};
constexpr int32_t cnBoxBarItemCount = 5;
constexpr rBoxBarItem cnBoxBarItems[cnBoxBarItemCount] = {
    {"Left", "alignLeft", "Align Left", "..\\text_align_left.png"},
    {"Center", "alignCenter", "Align Center", "..\\text_align_center.png"},
    {"Right", "alignRight", "Align Right", "..\\text_align_right.png"},
    {"Apply", "textApply", "Apply changes (Shift+ENTER)", "..\\text_apply.png"},
    {"Fit", "SpTBXItem1", "Fit", "..\\text_fit.png"},
};
constexpr int32_t cnBoxBarIconSide = 16;

}  // namespace

TEditObjectBBox::TEditObjectBBox(iPageHost& host)
    : TEditObjectPage(host, PAGE_OBJECT_BOX, {ROLE_SHAPEBOX, ROLE_TEXTBOX, ROLE_NUMBBOX, ROLE_THUMBBOX}) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjectBBox");
  resize(286, 365);

  page_label(this, "Text Name", 2, 6, 60);
  TPageNameField& name = AddNameField(this, "txtName");
  name.Edit()->setGeometry(64, 6, 215, name.Edit()->sizeHint().height());
  Anchors().Stretch(name.Edit());
  for (const rPageBoxField& row : cnBBoxRows) {
    TPageValueField& field = AddObjectBoxField(this, row, 2, false);
    // Kept because FitToText changes these two values behind the fields and has to show them
    // again.
    if (row.place == PLACE_WIDTH) mDX = &field;
    if (row.place == PLACE_HEIGHT) mDY = &field;
  }

  mOnlyProp = page_switch(this, "Allow only proportional scaling", "onlyProp", 12, cnTextTop + 4, 260);
  mUseSolid = page_switch(this, "Use Solid Listing Background", "useSolid", 12, cnTextTop + 28, 260);
  mNoThumb = page_switch(this, "Don't save Thumbnail", "noThumb", 12, cnTextTop + 52, 260);
  // The clicked signal comes only from the user, not from setChecked, so FormShow can set the
  // boxes without reaching SwitchClicked.
  for (QCheckBox* box : {mOnlyProp, mUseSolid, mNoThumb})
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { SwitchClicked(box); });

  mPanelText = new QWidget(this);
  mPanelText->setObjectName("panelText");
  mPanelText->setGeometry(8, cnTextTop, 271, 106);
  Anchors().Stretch(mPanelText);
  // The tool bar: the label and one flat button per item, all shown (a row of buttons
  // rather than a QToolBar, whose overflow menu would hide the last items in the pane).
  mToolBar = new QWidget(mPanelText);
  mToolBar->setObjectName("toolBar");
  mToolBar->setGeometry(0, 0, 271, 26);
  auto* row = new QHBoxLayout(mToolBar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  mLbText = new QLabel("Default Text           ", mToolBar);
  mLbText->setObjectName("lbText");
  row->addWidget(mLbText);
  // The painter gets a plain pointer to the pictures, so they must exist first and outlive it. The
  // members are declared in this order too, which destroys the painter before the pictures.
  mImages = std::make_unique<cMenuImages>();
  mDraw = std::make_unique<cCustomDraw>(mImages.get());
  QAction* items[cnBoxBarItemCount] = {};
  for (int32_t i = 0; i < cnBoxBarItemCount; ++i) {
    const rBoxBarItem& item = cnBoxBarItems[i];
    auto* action = new QAction(QString::fromLatin1(item.caption), this);
    action->setObjectName(item.name);
    action->setToolTip(QString::fromLatin1(item.hint));
    auto* button = new QToolButton(mToolBar);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // Tab reaches the items.
    button->setFocusPolicy(Qt::StrongFocus);
    // The item's picture; its caption where the program carries no picture.
    mImages->Add(i + 1, item.picture, 0);
    // Pictures are numbered from 1 while the items count from 0: "Left" is item 0 and picture 1,
    // "Fit" is item 4 and picture 5. Add, Get and menu_icon must all use the same number.
    if (mImages->Get(i + 1, 0)) {
      action->setIcon(menu_icon(mDraw.get(), i + 1));
      button->setIconSize(QSize(cnBoxBarIconSide, cnBoxBarIconSide));
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
      button->setFixedSize(cnBoxBarIconSide + 8, cnBoxBarIconSide + 8);
    } else {
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      button->setFixedWidth(button->fontMetrics().horizontalAdvance(action->text()) + 10);
    }
    row->addWidget(button);
    mItemButtons.push_back(button);
    items[i] = action;
  }
  // From here the items are told apart by their place in cnBoxBarItems: 0 to 2 align, 3 applies, 4
  // fits. Reordering the table means changing these indexes and cnAligns with it.
  for (int32_t i = 0; i < 3; ++i) {
    mAlign[i] = items[i];
    // There is no exclusive action group. Clicking the alignment already in force would uncheck
    // it, but ChooseAlign ends in ShowAlign, which sets all three checks again from the element.
    mAlign[i]->setCheckable(true);
    QObject::connect(mAlign[i], &QAction::triggered, this, [this, i] { ChooseAlign(cnAligns[i]); });
  }
  mApply = items[3];
  // Enabled means that the memo holds text not yet applied; FlushPagePending, PagePending and the
  // focus-out handling all read this state.
  mApply->setEnabled(false);
  QObject::connect(mApply, &QAction::triggered, this, [this] { ApplyMemo(); });
  mFit = items[4];
  QObject::connect(mFit, &QAction::triggered, this, [this] { FitToText(); });
  row->addStretch(1);
  SizeTextLabel();

  mMemo = new QPlainTextEdit(mPanelText);
  mMemo->setObjectName("memoText");
  // Without wrapping, each visible line is exactly one part of the mask.
  mMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on instead of entering a tab character, and leaving the memo this way applies its
  // text.
  mMemo->setTabChangesFocus(true);
  mMemo->setGeometry(0, 28, 271, 78);
  Anchors().Stretch(mMemo);
  mMemo->installEventFilter(this);
  QObject::connect(mMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!Updating()) mApply->setEnabled(true);
  });

  auto* lower = new QWidget(this);
  lower->setObjectName("panelLower");
  lower->setGeometry(0, cnLowerTop, 286, 95);
  Anchors().Stretch(lower);
  AddLocaleList(lower, 2, 64, 0, 215, true);
  AddObjectBoxField(lower, cnRotationRow, 2, true);
  page_label(lower, "Scaling X", 2, 64, 60);
  AddScaleSpin(lower, false, 64, 64, 74);
  page_label(lower, "Y", 144, 64, 14);
  AddScaleSpin(lower, true, 158, 64, 74);
  AddOneToOne(lower, 238, 62, 41, 28);
  // These two panels hold everything that only the text and numbering boxes use, so FormShow can
  // switch them as a whole.
  mTextControls = {mPanelText, lower};
}

TEditObjectBBox::~TEditObjectBBox() = default;

QToolButton* TEditObjectBBox::ItemButton(const QAction* action) const {
  for (QToolButton* button : mItemButtons)
    if (button->defaultAction() == action) return button;
  return nullptr;
}

// Codes do not run in button order: 3 (centre) finds mAlign[1] and 2 (right) finds mAlign[2]. A
// code outside 1 to 3 gives null.
QAction* TEditObjectBBox::AlignAction(uint8_t align) const {
  for (int32_t i = 0; i < 3; ++i)
    if (cnAligns[i] == align) return mAlign[i];
  return nullptr;
}

void TEditObjectBBox::FormShow() {
  rObject* element = TakeElement();
  if (!element) return;
  cPageUpdating updating(UpdatingCount());
  const uint8_t role = Entry()->role;
  NameField()->ShowText(Entry()->name);
  // Must come before the fields are shown, so that they already display the "0" given to an empty
  // value.
  ZeroEmptyBoxValues({PLACE_X, PLACE_Y, PLACE_WIDTH, PLACE_HEIGHT, PLACE_ANGLE});
  for (const auto& field : ValueFields()) ShowValue(*field);

  const bool text = role == ROLE_TEXTBOX || role == ROLE_NUMBBOX;
  for (QWidget* control : mTextControls) control->setVisible(text);
  mOnlyProp->setVisible(!text);
  mUseSolid->setVisible(!text);
  mNoThumb->setVisible(role == ROLE_SHAPEBOX);
  {
    cToolRootLock lock(Root());
    mOnlyProp->setChecked(element->onpath != 0);
    mUseSolid->setChecked(element->solid != 0);
    mNoThumb->setChecked(element->noth != 0);
  }
  // The switches keep their stored member but change their meaning with the role: solid is
  // "Autoshift on X Axis" for a shape box and "Use Solid Listing Background" for a thumbnail box.
  // The captions are set on every show because the page may have served the other role before.
  // noThumb needs no second caption, being hidden for the thumbnail box.
  if (role == ROLE_SHAPEBOX) {
    mOnlyProp->setText("Allow only proportional scaling");
    mUseSolid->setText("Autoshift on X Axis");
    mNoThumb->setText("Autoshift on Y Axis");
  } else if (role == ROLE_THUMBBOX) {
    mOnlyProp->setText("Use Lossless Thumbnail");
    mUseSolid->setText("Use Solid Listing Background");
  }
  if (!text) return;

  mLbText->setText(role == ROLE_TEXTBOX ? "Default Text           " : "Numbering Mask      ");
  // The two captions differ in width, and the label's width is fixed, so it is measured again
  // after each change.
  SizeTextLabel();
  ShowAlign();
  std::string mask;
  {
    cToolRootLock lock(Root());
    mask = element->mask;
  }
  mMemo->setPlainText(object_memo_text(mask, TextPage()));
  mMemo->moveCursor(QTextCursor::Start);
  // The memo now equals the stored mask, so nothing is pending.
  mApply->setEnabled(false);
  ShowLocale();
  ShowScales();
}

void TEditObjectBBox::SizeTextLabel() {
  // The caption's trailing blanks only push the items right: the label takes the width of
  // its words and the items follow it.
  mLbText->setFixedWidth(mLbText->fontMetrics().horizontalAdvance(mLbText->text().trimmed()) + 8);
}

void TEditObjectBBox::ShowAlign() {
  // Applying a block format also makes the memo emit textChanged; without this guard a mere change
  // of alignment would enable textApply.
  cPageUpdating updating(UpdatingCount());
  uint8_t align = 3;
  {
    cToolRootLock lock(Root());
    align = object_align_shown(Element()->align);
  }
  for (int32_t i = 0; i < 3; ++i) mAlign[i]->setChecked(cnAligns[i] == align);
  // The codes are 1 left and 2 right; whatever else object_align_shown returns is centred.
  const Qt::Alignment memo_align = align == 1 ? Qt::AlignLeft : align == 2 ? Qt::AlignRight : Qt::AlignHCenter;
  for (QTextBlock block = mMemo->document()->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    QTextBlockFormat format = cursor.blockFormat();
    format.setAlignment(memo_align);
    cursor.setBlockFormat(format);
  }
  QTextOption option = mMemo->document()->defaultTextOption();
  option.setAlignment(memo_align);
  mMemo->document()->setDefaultTextOption(option);
}

void TEditObjectBBox::ChooseAlign(uint8_t align) {
  if (Updating() || !Element()) return;
  {
    cToolRootLock lock(Root());
    // The new code is stored before Rebind and Invalidate, all under one lock. ShowAlign and the
    // notification follow once the lock's scope has ended.
    Element()->align = align;
    Element()->Rebind(Root(), List());
    Element()->Invalidate();
  }
  ShowAlign();
  NotifyChanged();
}

void TEditObjectBBox::ApplyMemo() {
  if (Updating() || !Element()) return;
  const std::string mask = object_mask_text(mMemo->toPlainText(), TextPage());
  // The comparison comes first, so SetMask runs only for a mask that differs; the result tells
  // ChangeElement whether the element changed. textApply is disabled in either case, since nothing
  // is left to apply.
  ChangeElement([&] { return Element()->mask != mask && Element()->SetMask(mask, false); });
  mApply->setEnabled(false);
}

void TEditObjectBBox::FitToText() {
  if (Updating() || !Element()) return;
  bool fitted = false;
  {
    cToolRootLock lock(Root());
    std::string width, height;
    // Both sizes are computed before either is stored, so a failed fit leaves the box as it was
    // and notifies nobody.
    fitted = object_fit_texts(Element()->rich.get(), width, height);
    if (fitted) {
      Element()->box.Set(PLACE_WIDTH, width, Root(), List());
      Element()->box.Set(PLACE_HEIGHT, height, Root(), List());
    }
  }
  if (!fitted) return;
  ShowValue(*mDX);
  ShowValue(*mDY);
  NotifyChanged();
}

void TEditObjectBBox::SwitchClicked(QCheckBox* box) {
  if (Updating() || !Element()) return;
  const uint8_t value = box->isChecked() ? 1 : 0;
  ChangeElement([&] {
    (box == mOnlyProp ? Element()->onpath : box == mUseSolid ? Element()->solid : Element()->noth) = value;
    // A click flips the box, so this counts as a change without comparing the old value.
    return true;
  });
}

void TEditObjectBBox::FlushPagePending() {
  if (mApply->isEnabled()) ApplyMemo();
}

bool TEditObjectBBox::PagePending() const { return mApply->isEnabled(); }

bool TEditObjectBBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mMemo) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Enter adds a line, as the editor does by itself; Shift+Enter applies.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier)) {
        // Returning true afterwards consumes the key, so that Shift+Enter does not also put a line
        // break into the memo.
        ApplyMemo();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && mApply->isEnabled()) {
      // A popup, such as the memo's context menu, takes the focus with PopupFocusReason and does
      // not count as leaving; the text stays pending until the focus really goes elsewhere. The
      // event itself is passed on below.
      ApplyMemo();
    }
  }
  return TEditObjectPage::eventFilter(watched, event);
}
