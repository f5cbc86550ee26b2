// Opening the composer window on a display as a user sees it at a first start: placed at
// its first-start size, shown, active, with one panel of the side bar selected.
#pragma once

#include <QWidget>

#include "composer/window/form_compose.h"
#include "tests/controls/qln_test_scenes.h"

// False when the window or PANEL (as shown_panel, the widget the panel holds) never shows.
inline bool open_composer_with(TFormCompose& window, eComposePanel panel, const QWidget& shown_panel) {
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.setGeometry(40, 40, cnComposeWidth, cnComposeHeight);
  window.show();
  if (!qln_test::pump_until([&] { return window.isVisible(); })) return false;
  window.activateWindow();
  window.SelectPanel(panel);
  return qln_test::pump_until([&] { return shown_panel.isVisible(); });
}
