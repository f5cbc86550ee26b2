// The designer's window on a real display under openbox: its first show, and the type-tool
// menu that the "New Type Tool" tile opens, at the pointer (the canvas gives the tile's
// place once it draws the start page). The screenshots (designer_window_*.png in
// ZEF_SCREENSHOT_DIR) are for a person to look at.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "controls/widgets/qln_start_entries.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;

class TMenuDesigner : public TFormDesigner {
public:
  void NewDocument() override { news.push_back(std::string(1, char(Kind())) + std::to_string(Subtype())); }
  std::vector<std::string> news;
};

// The designer's settings and start page for a test, the window shown at the same place.
struct cDesignerUnits {
  cDesignerUnits() {
    app_commons_unit_start();
    designer_startup_prepare();
  }
  ~cDesignerUnits() {
    designer_startup_release();
    app_commons_unit_end();
  }
};
bool show_designer(TFormDesigner& form) {
  form.move(120, 80);
  form.show();
  return pump_until([&] { return form.isActiveWindow(); });
}

TEST_F(OnX11, TheTypeToolMenuOpensAtThePointer) {
  cDesignerUnits units;
  {
    TMenuDesigner form;
    ASSERT_TRUE(show_designer(form));
    pump(300);
    save_window_shot(form, "designer_window_first.png");

    const QPoint pointer = form.mapToGlobal(QPoint(400, 260));
    input.MoveTo({pointer.x(), pointer.y()});
    input.Sync();
    ASSERT_TRUE(pump_until([&] { return QCursor::pos() == pointer; }));
    QRect shown;
    std::vector<std::string> captions;
    TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
      EXPECT_EQ(at, pointer);
      menu.popup(at);
      pump_until([&] { return menu.isVisible(); });
      pump(300);
      shown = menu.geometry();
      const QImage screen = grab_screen();
      screen.copy(shown.adjusted(-60, -40, 60, 40)).save(screenshot_path("designer_window_type_tool_menu.png"));
      QAction* chosen = nullptr;
      for (QAction* item : menu.actions()) {
        captions.push_back(item->text().toStdString());
        if (item->text() == "Rectangle Tool") chosen = item;
      }
      menu.close();
      return chosen;
    });
    (*gDesignerStartTiles.newTypeTool->onClick)(nullptr);
    TFormDesigner::SetMenuRunner(nullptr);
    EXPECT_EQ(captions, (std::vector<std::string>{"Line Tool", "Ellipse Tool", "Rectangle Tool",
                                                  "Shape or Clipart Tool", "Text Tool"}));
    EXPECT_EQ(shown.topLeft(), pointer) << "left-aligned at the pointer";
    EXPECT_EQ(form.news, std::vector<std::string>{"73"});
    form.close();
  }
}

// The right button on the canvas, as a user presses it: the tools menu at the pointer, without
// "Save As Image ..." while no drawing is open; Escape closes it. The screenshot
// (designer_window_canvas_menu.png) is for a person to look at.
TEST_F(OnX11, TheCanvasRightButtonMenuAtThePointer) {
  cDesignerUnits units;
  {
    TMenuDesigner form;
    ASSERT_TRUE(show_designer(form));
    QWidget* canvas = form.findChild<QWidget*>("DrawControl");
    ASSERT_NE(canvas, nullptr);
    const QPoint pointer = canvas->mapToGlobal(QPoint(canvas->width() / 3, canvas->height() / 3));
    ASSERT_TRUE(point_at(input, *canvas, pointer));
    input.Click({pointer.x(), pointer.y()}, 3);
    QMenu* menu = form.ToolsMenu();
    ASSERT_TRUE(pump_until([&] { return menu->isVisible(); }));
    pump(300);
    const QRect shown = menu->geometry();
    grab_screen().copy(shown.adjusted(-60, -40, 60, 40)).save(screenshot_path("designer_window_canvas_menu.png"));
    EXPECT_EQ(shown.topLeft(), pointer) << "left-aligned at the pointer";
    std::vector<std::string> visible;
    for (QAction* item : menu->actions())
      if (item->isVisible() && !item->isSeparator()) visible.push_back(item->text().toStdString());
    EXPECT_EQ(visible, (std::vector<std::string>{"Edit Tool", "Pan Tool", "Zoom Tool"}));
    input.Key("Escape");
    EXPECT_TRUE(pump_until([&] { return !menu->isVisible(); }));
    form.close();
  }
}

// The window by the keyboard under openbox, as a user meets it: the first focus on the canvas
// tools with its mark, Tab round every stop and back, the arrows and Space choosing a tool,
// Escape twice; Alt alone to the menu bar and Escape out, F10 opening File. The screenshots
// (designer_window_keys_*.png) are for a person to look at.
TEST_F(OnX11, TheWindowByTheKeyboard) {
  cDesignerUnits units;
  {
    TMenuDesigner form;
    ASSERT_TRUE(show_designer(form));
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : ""; };
    ASSERT_TRUE(pump_until([&] { return focused() == "PanelTools"; }));
    pump(300);
    save_window_shot(form, "designer_window_keys_first.png");

    const std::vector<std::string> round = {"RotateTo0",   "RotatePlus90", "RotateMinus90", "spinRotate",
                                            "TrackRotate", "shellPath",    "viewFiles",     "selectBrowse",
                                            "tabsDoc",     "DrawControl",  "buttonSkins",   "buttonCanvas",
                                            "PanelTools"};
    for (const std::string& stop : round) {
      Press("Tab");
      EXPECT_TRUE(pump_until([&] { return focused() == stop; }, 1000)) << "Tab to " << stop << ", at " << focused();
      if (stop == "spinRotate" || stop == "selectBrowse" || stop == "DrawControl" || stop == "buttonSkins") save_window_shot(form, "designer_window_keys_" + stop + ".png");
    }

    // The arrows move along the tools, Space takes one; Escape twice gives it back.
    Press("Right");
    Press("space");
    EXPECT_EQ(form.Tool(), DESIGN_TOOL_PAN);
    Press("Escape");
    EXPECT_EQ(form.Tool(), DESIGN_TOOL_NONE);
    Press("Escape");
    EXPECT_EQ(form.Tool(), DESIGN_TOOL_PAN);

    // Alt alone highlights the bar's first menu; Escape leaves the bar.
    QMenuBar* bar = form.menuBar();
    Press("Alt_L");
    EXPECT_TRUE(pump_until([&] { return bar->activeAction() != nullptr; }, 1000)) << "the bar by Alt";
    pump(200);
    save_window_shot(form, "designer_window_keys_alt.png");
    Press("Escape");
    EXPECT_TRUE(pump_until([&] { return bar->activeAction() == nullptr && focused() == "PanelTools"; }, 1000));

    // F10 opens File; Escape closes it, a second leaves the bar.
    Press("F10");
    EXPECT_TRUE(pump_until([&] {
      auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return open && open->objectName() == "menuFile";
    }, 1000)) << "File by F10";
    pump(200);
    save_window_shot(form, "designer_window_keys_f10.png");
    Press("Escape");
    EXPECT_TRUE(pump_until([&] { return QApplication::activePopupWidget() == nullptr; }, 1000));
    pump(200);
    Press("Escape");
    EXPECT_TRUE(pump_until([&] { return bar->activeAction() == nullptr && focused() == "PanelTools"; }, 1000));
    form.close();
  }
}

}  // namespace
