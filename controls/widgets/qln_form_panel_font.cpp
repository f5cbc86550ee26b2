/*
 * Builds a tool bar inside a pop-up menu and ties its controls to the binding. AttachFont binds a
 * record, PopupBelow shows the menu, and FormShow then copies the record into the controls. Edits
 * travel from the control signals through the binding to the record and the caller's handler.
 * Hiding the menu detaches, so a record must be attached again for the next showing.
 */
#include "controls/widgets/qln_form_panel_font.h"

#include <QAction>
#include <QFontComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QWidgetAction>

#include "controls/widgets/qln_menus.h"
#include "platform/zef_platform_qt.h"

TFormPanelFont::TFormPanelFont(QObject* parent) : QObject(parent), mMenu(std::make_unique<QMenu>()) {
  menu_popup_track(mMenu.get());
  mBar = new QToolBar();
  mBar->setObjectName(QStringLiteral("FormPanelFont"));
  mBar->setMovable(false);
  mBar->setFloatable(false);
  mClose = mBar->addAction(QStringLiteral("Close"));
  mClose->setObjectName(QStringLiteral("closePopup"));
  mBar->addSeparator();
  mFont = new QFontComboBox(mBar);
  mFont->setObjectName(QStringLiteral("tFont"));
  mFont->setFixedSize(193, 26);
  mFont->setMaxVisibleItems(15);
  mFont->setCurrentFont(QFont(QStringLiteral("Arial")));
  mBar->addWidget(mFont);
  mBar->addSeparator();
  mSize = new QSpinBox(mBar);
  mSize->setObjectName(QStringLiteral("tSize"));
  mSize->setFixedSize(62, 26);
  mSize->setRange(cFontPanelBinding::cnMinSize, cFontPanelBinding::cnMaxSize);
  mSize->setValue(12);
  mBar->addWidget(mSize);
  mBar->addSeparator();
  mBold = mBar->addAction(QStringLiteral("Bold"));
  mBold->setObjectName(QStringLiteral("tBold"));
  mBold->setCheckable(true);
  mBold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  mItalic = mBar->addAction(QStringLiteral("Italic"));
  mItalic->setObjectName(QStringLiteral("tItalic"));
  mItalic->setCheckable(true);
  mItalic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));

  auto* host = new QWidgetAction(mMenu.get());
  host->setDefaultWidget(mBar);  // the action owns the tool bar
  mMenu->addAction(host);

  connect(mMenu.get(), &QMenu::aboutToShow, this, [this] { FormShow(); });
  // However the pop-up closes (Close, a click outside, the main window), the panel detaches.
  connect(mMenu.get(), &QMenu::aboutToHide, this, [this] { DetachFont(); });
  connect(mClose, &QAction::triggered, this, [this] { closePopupClick(); });
  connect(mFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    // FormShow's own writes raise this signal too; without the flag they would come back as edits
    // and reach the caller's handler.
    if (!mUpdating) mBinding.SetFace(text_from_qstring(font.family()));
  });
  connect(mSize, &QSpinBox::valueChanged, this, [this](int value) {
    if (!mUpdating) mBinding.SetSize(value);
  });
  connect(mBold, &QAction::triggered, this, [this] {
    if (mUpdating || !mBinding.Attached()) return;
    // The check mark is set from the record's bit, so it follows the record and not the action's
    // own toggling.
    mBold->setChecked(mBinding.ToggleStyle(FONT_STYLE_BOLD));
  });
  connect(mItalic, &QAction::triggered, this, [this] {
    if (mUpdating || !mBinding.Attached()) return;
    mItalic->setChecked(mBinding.ToggleStyle(FONT_STYLE_ITALIC));
  });
}

TFormPanelFont::~TFormPanelFont() {
  // No handler of a caller runs while the panel goes.
  mBinding.Attach(nullptr, false, nullptr);
  // The menu is destroyed after this body, and a hide signal from it must not run DetachFont any
  // more.
  disconnect(mMenu.get(), nullptr, this, nullptr);
}

void TFormPanelFont::AttachFont(rFontState* state, bool notify_on_close, tOnChange on_change) {
  mOnChange = std::move(on_change);
  // The binding's handler takes no argument; this wrapper adds the panel as sender.
  mBinding.Attach(state, notify_on_close, [this] {
    if (mOnChange) mOnChange(this);
  });
  // A menu already on screen sends no new aboutToShow, so the controls are filled here.
  if (IsShown()) FormShow();
}

void TFormPanelFont::DetachFont() {
  // Detach comes first: a notify-on-close handler is reached through mOnChange, and clearing that
  // earlier would silence it.
  mBinding.Detach();
  mOnChange = nullptr;
}

void TFormPanelFont::FormShow() {
  const rFontState* state = mBinding.State();
  // With nothing bound the controls keep what they showed last.
  if (!state) return;
  mUpdating = true;
  mFont->setCurrentFont(QFont(qstring_from_text(state->face)));
  mSize->setValue(state->size);
  mBold->setChecked(state->style & FONT_STYLE_BOLD);
  mItalic->setChecked(state->style & FONT_STYLE_ITALIC);
  mUpdating = false;
}

void TFormPanelFont::PopupBelow(QWidget* button) {
  if (!button) return;
  mMenu->popup(button->mapToGlobal(QPoint(0, button->height() + 5)));
}

bool TFormPanelFont::IsShown() const { return mMenu->isVisible(); }

void TFormPanelFont::closePopupClick() {
  if (mBinding.Attached()) {
    // What QSpinBox shows may not be a confirmed value yet.
    mBinding.Close(text_from_qstring(mSize->text()));
    mOnChange = nullptr;
  }
  // Hiding the menu runs DetachFont once more, which finds no handler left and so reports nothing
  // twice.
  mMenu->close();
}
