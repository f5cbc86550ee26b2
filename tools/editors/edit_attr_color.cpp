/*
 * Builds a page with two palettes and a mixer button that all change one bound colour attribute.
 * Palette picks pass through PaletteClick, which keeps the alpha, while the mixer's result goes
 * straight to TakeColor. TakeColor is the single place that writes: it locks the tool root, stores
 * the colour, then refreshes the controls and notifies the handler. The attribute is looked up
 * through ColorSlot on each use, so the controls do nothing when no colour attribute is bound.
 */
#include "tools/editors/edit_attr_color.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_menus.h"
#include "elements/model/com_skins.h"
#include "tools/kit/com_color_grid.h"
#include "tools/kit/com_color_popup.h"

namespace {

constexpr int32_t cnImageWebColors = 9;

}  // namespace

TEditAttrColor::TEditAttrColor(QWidget* parent, const cColorsPool* web_safe)
    : QWidget(parent), mWebSafe(web_safe), mImages(std::make_unique<cMenuImages>()) {
  setObjectName("EditAttrColor");
  resize(286, 143);
  mImages->Add(cnImageWebColors, "..\\menu_color.png", 0);
  // The painter works on the image list owned by mImages, which is declared before it in the class
  // and so is destroyed after it.
  mPainter = std::make_unique<cCustomDraw>(mImages.get());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  auto* top = new QHBoxLayout();
  top->addStretch(1);
  mWebButton = new QToolButton(this);
  mWebButton->setObjectName("btnWebC");
  mWebButton->setAutoRaise(true);
  mWebButton->setIcon(menu_icon(mPainter.get(), cnImageWebColors));
  mWebButton->setToolTip("Web Safe Colors");
  top->addWidget(mWebButton);
  mMixer = new TQLNColorButton(this);
  mMixer->setObjectName("colMixer");
  mMixer->SetButtonText("Color Mixer");
  mMixer->SetFontFace("Verdana");
  mMixer->SetFontSize(9);
  mMixer->SetFontStyle(1);
  mMixer->SetButtonAlpha(true);
  mMixer->setMinimumSize(130, 26);
  top->addWidget(mMixer);
  column->addLayout(top);

  mQuick = new cColorPaletteGrid(this);
  mQuick->setObjectName("quickColor");
  mQuick->FillCells(cnOwnPaletteColumns, cnOwnPaletteRows,
                    [](int32_t c, int32_t r) { return color_palette_cell(false, nullptr, c, r); }, 0);
  column->addWidget(mQuick, 0, Qt::AlignLeft);
  column->addStretch(1);

  // The web-safe pop-up: a label, a separator and the pool's cells.
  mWebMenu = std::make_unique<QMenu>();
  mWebMenu->setObjectName("popupWebC");
  auto* label = new QWidgetAction(mWebMenu.get());
  auto* caption = new QLabel("Web Safe Colors");
  caption->setContentsMargins(6, 3, 6, 3);
  label->setDefaultWidget(caption);
  mWebMenu->addAction(label);
  mWebMenu->addSeparator();
  auto* holder = new QWidgetAction(mWebMenu.get());
  mMatrix = new cColorPaletteGrid(mWebMenu.get());
  mMatrix->setObjectName("colorMatrix");
  holder->setDefaultWidget(mMatrix);
  mWebMenu->addAction(holder);
  menu_popup_track(mWebMenu.get());

  mQuick->OnPick = [this](uint32_t color) { PaletteClick(color); };
  mMatrix->OnPick = [this](uint32_t color) {
    // The pop-up is closed before the colour is taken, so it is gone by the time the change
    // handler runs.
    mWebMenu->close();
    PaletteClick(color);
  };
  mMixer->OnClick = [this](TQLNColorButton*) { MixerClick(); };
  connect(mWebButton, &QToolButton::clicked, this, [this] { WebColorsClick(); });

  RunMixerWindow = [this](uint32_t& color, int32_t x, int32_t y) { return color_mixer_window(this, color, true, x, y); };
}

TEditAttrColor::~TEditAttrColor() = default;

// Returns a pointer straight into the attribute's entry, or null unless the attribute and its
// entry are both of a colour kind. That check matters because value is read as a colour.
uint32_t* TEditAttrColor::ColorSlot() const {
  if (!mAttr || mAttr->mKind != ATTR_COLOR || !mAttr->mEntry || !draw_kind_is_color(mAttr->mEntry->kind))
    return nullptr;
  return &mAttr->mEntry->value.color;
}

uint32_t TEditAttrColor::AttrColor() const {
  const uint32_t* slot = ColorSlot();
  return slot ? *slot : 0;
}

void TEditAttrColor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  SyncPalette();
}

void TEditAttrColor::SyncPalette() {
  mMixer->SetButtonColor(AttrColor());
  // The mark is set with full alpha, so 0x80FF0000 is looked for as 0xFFFF0000 and a translucent
  // colour is treated like its opaque form.
  mQuick->Mark(AttrColor() | 0xFF000000u);
}

void TEditAttrColor::PaletteClick(uint32_t picked) {
  const uint32_t* slot = ColorSlot();
  if (!slot) return;
  // With 0x80102030 stored and 0xFFFF0000 picked, the result is 0x80FF0000.
  TakeColor((*slot & 0xFF000000u) | (picked & 0x00FFFFFFu));
}

void TEditAttrColor::TakeColor(uint32_t color) {
  uint32_t* slot = ColorSlot();
  // An unchanged colour ends here, without a lock, a refresh or a notification.
  if (!slot || *slot == color) return;
  {
    // The lock covers the write alone and is released before the handler is called, so the handler
    // does not run under it.
    cToolRootLock hold(mRoot);
    *slot = color;
  }
  SyncPalette();
  NotifyChange();
}

uint32_t TEditAttrColor::WebColorAt(int32_t column, int32_t row) const {
  return mWebSafe ? mWebSafe->ColorAt(column, row) : 0xFFFFFFu;
}

QPoint TEditAttrColor::WebMenuPoint() const { return mWebButton->mapToGlobal(QPoint(0, mWebButton->height() + 5)); }

void TEditAttrColor::WebColorsClick() {
  const int32_t columns = mWebSafe ? mWebSafe->Columns() : 12, rows = mWebSafe ? mWebSafe->Rows() : 18;
  // Refilled at each opening, so the mark follows the current colour. Without a pool the grid is
  // 12 by 18 white cells.
  mMatrix->FillCells(columns, rows, [this](int32_t c, int32_t r) { return WebColorAt(c, r); }, AttrColor());
  mWebMenu->popup(WebMenuPoint());
}

void TEditAttrColor::MixerClick() {
  if (!ColorSlot() || !RunMixerWindow) return;
  const QPoint below = WebMenuPoint() + QPoint(0, 6);
  // The mixer works on a local copy, so cancelling leaves the attribute untouched. TakeColor
  // fetches the slot again afterwards instead of relying on a pointer held while the window was
  // open.
  uint32_t color = AttrColor();
  if (!RunMixerWindow(color, below.x(), below.y())) return;
  TakeColor(color);
}
