/*
 * Puts the shared interface colours onto a window's widgets and builds the menu that picks a skin.
 * window_apply_skin_colors first refreshes the gUIColor globals, because recolor reads nothing
 * else for its colours. The menu functions are tied together by object names: skin_menu_fill names
 * each item after its index in skin_list(), and skin_menu_check finds it again by that name, so
 * the menu must be refilled when the list changes.
 */
#include "controls/widgets/qln_skin_ui.h"

#include <QAction>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTreeView>

#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_skin.h"
#include "controls/scenes/qln_skin_file.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "platform/zef_platform_qt.h"

namespace {

// Forces the alpha byte to opaque, since fromRgba keeps it: 0x00336699 becomes 0xFF336699 instead
// of a fully transparent colour.
QColor qcolor(uint32_t argb) { return QColor::fromRgba(argb | 0xFF000000u); }

// Names compared as the skin list compares them.
bool same_skin_name(const std::string& a, const std::string& b) { return skin_list().Find(a) == skin_list().Find(b); }

// Later steps win: a scroll area or group box also named in bar_line_widgets ends up in the panel
// colour, and what.panels comes after that sweep.
void recolor(QWidget& window, const rSkinRecolor& what) {
  // The Qt widgets take the shared colours through the window's palette.
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, qcolor(gUIColorPanel));
  palette.setColor(QPalette::Button, qcolor(gUIColorBarFill));
  // The selection colour is a light one: the selected text is drawn black on it, as the
  // library dialogs draw theirs.
  palette.setColor(QPalette::Highlight, qcolor(gUIColorSelection));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  window.setPalette(palette);

  for (const char* name : what.bar_line_widgets)
    if (QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(name))) widget_set_background(widget, gUIColorBarLine);
  for (TQLNToolbar* bar : what.tool_bars)
    if (bar) bar->SetGradientColors(true, gUIColorBarFill, gUIColorBarLine, true);
  for (QLabel* label : what.bar_labels) {
    if (!label) continue;
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, qcolor(gUIColorBarFill));
    // A plain label does not paint its Window colour by itself; without this the palette change
    // would not show.
    label->setAutoFillBackground(true);
    label->setPalette(colours);
  }
  for (const char* name : what.panel_labels) {
    // The own controls have no meta-object of their own: found as widgets, then cast.
    QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    // A name that is not found gives null here, the cast of null is null too, and both branches
    // are skipped.
    if (auto* label = dynamic_cast<TQLNLabel*>(widget)) {
      label->SetGradientColors(true, gUIColorPanel, gUIColorPanel, true);
    } else if (widget) {
      widget_set_background(widget, gUIColorPanel);
    }
  }
  for (const char* name : what.tree_lists) {
    if (auto* tree = window.findChild<QTreeView*>(QString::fromLatin1(name))) {
      QPalette colours = tree->palette();
      colours.setColor(QPalette::Base, qcolor(gUIColorPanel));
      // Set for both groups so that the selection looks the same when the window loses activation.
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, qcolor(gUIColorSelection));
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
      }
      tree->setPalette(colours);
    }
  }
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (qobject_cast<QScrollArea*>(widget) || qobject_cast<QGroupBox*>(widget)) {
      widget_set_background(widget, gUIColorPanel);
    } else if (auto* button = dynamic_cast<TQLNColorButton*>(widget)) {
      button->Redraw();
    } else if (auto* heading = dynamic_cast<TQLNHeading*>(widget)) {
      heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, true);
    }
  }
  for (QWidget* panel : what.panels)
    if (panel) widget_set_background(panel, gUIColorPanel);
  // The menus' selection: the skin's highlight, dark enough to be seen and read on them.
  menu_apply_selection(&window);
}

}  // namespace

void window_apply_skin_colors(QWidget& window, const rSkinRecolor& what) {
  try {
    ui_colors_from_skin();
    recolor(window, what);
  } catch (...) {
  }
}

// clear() deletes the items the menu owns, so pointers to earlier skin items die here; load, owned
// elsewhere, is only taken out and added again.
void skin_menu_fill(QMenu& menu, QAction* load, const std::function<void(int32_t index)>& choose) {
  menu.clear();
  const std::string& current = skin_current().name;
  for (int32_t i = 0; i < skin_list().Count(); ++i) {
    const rSkin* skin = skin_list().At(i);
    QAction* item = menu.addAction(qstring_from_text(skin->name));
    item->setObjectName(QStringLiteral("skin%1").arg(i));
    item->setCheckable(true);
    item->setChecked(same_skin_name(skin->name, current));
    // choose is copied because the connection outlives this call. setChecked does not emit
    // triggered, so only an activated item gets here.
    QObject::connect(item, &QAction::triggered, &menu, [choose, i] {
      if (choose) choose(i);
    });
  }
  menu.addSeparator();
  if (load) menu.addAction(load);
}

// With three skins and index 1, skin0 and skin2 are unchecked and skin1 is checked. This also
// restores the mark of a current skin chosen again, which the click itself had toggled off.
void skin_menu_check(QMenu& menu, int32_t index) {
  for (int32_t i = 0; i < skin_list().Count(); ++i) {
    if (QAction* item = menu.findChild<QAction*>(QStringLiteral("skin%1").arg(i))) {
      // Keeps toggled from being emitted for marks set by code.
      const QSignalBlocker quiet(item);
      item->setChecked(i == index);
    }
  }
}

bool skin_menu_choose(QMenu& menu, int32_t index) {
  const rSkin* skin = skin_list().At(index);
  if (!skin) return false;
  skin_set_current(*skin);
  skin_menu_check(menu, index);
  return true;
}
