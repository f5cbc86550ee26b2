// The designer's window on a real display under openbox: its first show, and the type-tool
// menu that the "New Type Tool" tile opens, at the pointer (the canvas gives the tile's
// place once it draws the start page). The screenshots (designer_window_*.png in
// ZEF_SCREENSHOT_DIR) are for a person to look at.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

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

TEST_F(OnX11, TheTypeToolMenuOpensAtThePointer) {
  app_commons_unit_start();
  designer_startup_prepare();
  {
    TMenuDesigner form;
    form.move(120, 80);
    form.show();
    ASSERT_TRUE(pump_until([&] { return form.isActiveWindow(); }));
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
  designer_startup_release();
  app_commons_unit_end();
}

}  // namespace
