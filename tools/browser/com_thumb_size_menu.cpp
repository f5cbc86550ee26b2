#include "tools/browser/com_thumb_size_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QWidgetAction>

#include "controls/widgets/qln_menus.h"
#include "tools/browser/com_thumb_layout.h"

TThumbSizeMenu::TThumbSizeMenu(QWidget* parent) : QMenu(parent) {
  menu_popup_track(this);
  setToolTipsVisible(true);
  struct rSizeItem {
    const char* name;
    const char* caption;
    const char* hint;
  };
  constexpr rSizeItem cnItems[4] = {
      {"thszSmall", "Small", "Small Thumbnails"},
      {"thszMedium", "Medium", "Medium Thumbnails"},
      {"thszLarge", "Large", "Large Thumbnails"},
      {"thszCustom", "Custom", "Arbitrary Custom Thumbnail Size"},
  };
  for (uint8_t k = 0; k < 4; ++k) {
    if (k == THUMB_SIZE_CUSTOM) addSeparator();
    QAction* item = addAction(QString::fromLatin1(cnItems[k].caption));
    item->setObjectName(QString::fromLatin1(cnItems[k].name));
    item->setToolTip(QString::fromLatin1(cnItems[k].hint));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, k] { Choose(k, mCustom); });
    mItems[k] = item;
  }
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 2, 8, 2);
  auto* label = new QLabel(QString::fromLatin1("Thumbnail Size"), row);
  mSize = new QSpinBox(row);
  mSize->setObjectName("thszSize");
  mSize->setRange(cnThumbSizeMin, cnThumbSizeMax);
  mSize->setToolTip(QString::fromLatin1("Press ENTER key to Apply the value"));
  label->setBuddy(mSize);
  layout->addWidget(label);
  layout->addWidget(mSize);
  auto* spin_item = new QWidgetAction(this);
  spin_item->setDefaultWidget(row);
  addAction(spin_item);
  connect(mSize, &QSpinBox::editingFinished, this, [this] {
    // Closing the menu ends the editing too: only Enter while it shows applies the value.
    if (isVisible()) AcceptSize();
  });
}

void TThumbSizeMenu::Bind(uint8_t kind, int32_t custom, tChosen chosen) {
  mChosen = std::move(chosen);
  mCustom = custom;
  for (uint8_t k = 0; k < 4; ++k) mItems[k]->setChecked(Item(kind) == mItems[k]);
  mSize->setValue(custom);
}

void TThumbSizeMenu::AcceptSize() {
  mSize->interpretText();
  Choose(THUMB_SIZE_CUSTOM, mSize->value());
  close();
}

void TThumbSizeMenu::PopupCentred(int32_t x, int32_t y) { popup(QPoint(x - sizeHint().width() / 2, y)); }

void TThumbSizeMenu::Choose(uint8_t kind, int32_t custom) {
  if (mChosen) mChosen(kind, custom);
}
