#include "tools/browser/com_thumb_size_menu.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QWidgetAction>

#include <algorithm>
#include <string>

#include "controls/widgets/qln_menus.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_layout.h"

int32_t thumb_class_size(uint8_t size_class, int32_t custom) {
  switch (size_class) {
    case THUMB_SIZE_SMALL: return 64;
    case THUMB_SIZE_MEDIUM: return 110;
    case THUMB_SIZE_LARGE: return 160;
    default: return std::clamp(custom, cnThumbSizeMin, cnThumbSizeMax);
  }
}

QMenu* thumb_size_menu_create(QWidget* owner, uint8_t* size_class, int32_t* custom, std::function<void()> chosen) {
  auto* menu = new QMenu(owner);
  menu->setObjectName("popupThSize");
  menu_popup_track(menu);
  const char* kinds[4][2] = {{"Small", "Small Thumbnails"}, {"Medium", "Medium Thumbnails"},
                             {"Large", "Large Thumbnails"}, {"Custom", "Arbitrary Custom Thumbnail Size"}};
  menu->setToolTipsVisible(true);
  for (int32_t k = 0; k < 4; ++k) {
    if (k == 3) menu->addSeparator();
    QAction* action = menu->addAction(kinds[k][0]);
    action->setToolTip(kinds[k][1]);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, menu, [size_class, chosen, k] {
      *size_class = uint8_t(k);
      if (chosen) chosen();
    });
  }
  auto* spin = new QSpinBox;
  spin->setRange(cnThumbSizeMin, cnThumbSizeMax);
  spin->setPrefix("Thumbnail Size: ");
  spin->setToolTip("Press ENTER key to Apply the value");
  auto* spin_item = new QWidgetAction(menu);
  spin_item->setDefaultWidget(spin);
  menu->addAction(spin_item);
  QObject::connect(spin, &QSpinBox::editingFinished, menu, [menu, spin, size_class, custom, chosen] {
    if (!menu->isVisible()) return;  // the menu closing ends the editing too
    *size_class = THUMB_SIZE_CUSTOM;
    *custom = std::clamp(spin->value(), cnThumbSizeMin, cnThumbSizeMax);
    menu->close();
    if (chosen) chosen();
  });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, spin, size_class, custom] {
    int32_t k = 0;
    for (QAction* action : menu->actions())
      if (action->isCheckable()) action->setChecked(k++ == *size_class);
    spin->setValue(thumb_class_size(THUMB_SIZE_CUSTOM, *custom));
  });
  return menu;
}

void thumb_size_apply(TThumbControl& browser, uint8_t size_class, int32_t custom) {
  const std::string current = browser.Current() ? browser.Current()->file_name : std::string();
  browser.SetThumbSize(thumb_class_size(size_class, custom));
  if (!current.empty()) browser.SelectByName(current);
  browser.setFocus();
}
