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
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_start_entries.h"
#include "elements/model/com_skins.h"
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

// The element tree by mouse and keyboard, over a callout tool the test opens (a user opens
// tools once the designer's open command is there): a group unticked by its box and ticked
// again with Shift+Space (everything below it comes on), a rectangle appended from the
// branch's context menu by the keyboard, moved up and converted to curves by the heading's
// tools, another element removed through the question. The screenshots
// (designer_tree_*.png) are for a person to look at.
TEST_F(OnX11, TheElementTreeByMouseAndKeyboard) {
  cDesignerUnits units;
  {
    TMenuDesigner form;
    ASSERT_TRUE(show_designer(form));
    auto made = page_test::tool_from(
        "~{draw_line <entry;name=a;x1=10;y1=10;x2=100;y2=60>}"
        "~[foreach<group;name=g;type=TEXTSHAPE>]~{draw_circle <entry;name=in;x=60;y=60;r=30>}~]"
        "~{draw_circle <entry;name=c;x=120;y=120;r=40>}");
    ASSERT_NE(made, nullptr);
    page_test::cCountingTool* tool = made.get();
    form.SetKind('5', 0);
    form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(made.release()));
    form.UpdateDocumentState(false);
    form.ShowElementTree();
    form.Canvas()->SetDesignSize(true, 250, 350);
    form.SelectEditorClick();
    form.EditorTabs()->setCurrentIndex(1);
    QTreeView* tree = form.ElementTree();
    ASSERT_TRUE(pump_until([&] { return tree->isVisible(); }));
    cElementTreeModel& model = *form.TreeModel();
    rDrawEntry* group = tool->List()->EntryAt(2);
    const QModelIndex group_row = model.IndexOf(model.FindEntry(tool->List(), group));
    tree->expand(group_row);
    pump(300);
    save_window_shot(form, "designer_tree_first.png");

    // The group's box by the mouse: off, the entry inside stays as it was.
    const QRect row = tree->visualRect(group_row);
    const QPoint box = tree->viewport()->mapToGlobal(QPoint(row.left() + 10, row.center().y()));
    ASSERT_TRUE(point_at(input, *tree->viewport(), box));
    input.Click({box.x(), box.y()});
    ASSERT_TRUE(pump_until([&] { return group->show == 0; }));
    group->Group()->FirstEntry()->show = 0;
    // Shift+Space on the focused group ticks it and everything below it.
    tree->setCurrentIndex(group_row);
    input.Chord({"Shift_L", "space"});
    EXPECT_TRUE(pump_until([&] { return group->show == 1 && group->Group()->FirstEntry()->show == 1; }));
    EXPECT_FALSE(form.Modified()) << "ticking is no change of the document";

    // The branch's context menu: "Add to This Branch", Draw, Draw Rectangle by the keyboard.
    // The menu pops up as the window's own would and the runner hands back what was chosen.
    std::string insert_caption;
    TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
      QAction* chosen = nullptr;
      QObject::connect(&menu, &QMenu::triggered, &menu, [&](QAction* action) { chosen = action; });
      menu.popup(at);
      if (!pump_until([&] { return menu.isVisible(); })) return nullptr;
      insert_caption = form.InsertMenu()->title().toStdString();
      Press("Down");
      Press("Right");
      pump_until([&] { return form.InsertMenu()->isVisible(); });
      Press("Down");
      Press("Right");
      QMenu* draw = nullptr;
      for (QAction* action : form.InsertMenu()->actions())
        if (action->menu() && action->text() == "Draw") draw = action->menu();
      if (draw && pump_until([&] { return draw->isVisible(); })) {
        pump(200);
        grab_screen().copy(menu.geometry().united(draw->geometry()).adjusted(-20, -20, 20, 20))
            .save(screenshot_path("designer_tree_insert_menu.png"));
      }
      Press("Down");
      Press("Return");
      pump_until([&] { return !menu.isVisible(); });
      QObject::disconnect(&menu, &QMenu::triggered, &menu, nullptr);
      return chosen;
    });
    const QRect branch = tree->visualRect(model.index(0, 0));
    const QPoint on_branch = tree->viewport()->mapToGlobal(branch.center());
    ASSERT_TRUE(point_at(input, *tree->viewport(), on_branch));
    input.Click({on_branch.x(), on_branch.y()}, 3);
    ASSERT_TRUE(pump_until([&] { return tool->List()->Count() == 4; }));
    EXPECT_EQ(tool->List()->EntryAt(4)->kind, DK_RECTANGLE);
    TFormDesigner::SetMenuRunner(nullptr);
    EXPECT_EQ(insert_caption, "Add to This Branch");
    EXPECT_EQ(form.FocusedNode()->entry, tool->List()->EntryAt(4));

    // The heading's tools by the mouse: up, then to curves.
    auto click_tool = [&](const char* heading_name, const char* hint) {
      TQLNHeading* heading = form.Heading(heading_name);
      rToolItem* item = form.HeadingTool(hint);
      if (!heading || !item || !item->enabled) return false;
      const QPoint at = heading->mapToGlobal(QPoint(int(item->x + item->width / 2), int(item->y + item->height / 2)));
      if (!point_at(input, *heading, at)) return false;
      input.Click({at.x(), at.y()});
      return true;
    };
    ASSERT_TRUE(click_tool("headTree", "Move Item Up"));
    ASSERT_TRUE(pump_until([&] { return tool->List()->EntryAt(3)->kind == DK_RECTANGLE; }));
    pump(200);
    ASSERT_TRUE(click_tool("headItem", "Convert To Curves (Path)"));
    ASSERT_TRUE(pump_until([&] { return tool->List()->EntryAt(3)->kind == DK_PATH; }));

    // The line removed through the question, answered Yes by the mouse.
    const QRect line_row = tree->visualRect(model.index(0, 0, model.index(0, 0)));
    const QPoint on_line = tree->viewport()->mapToGlobal(line_row.center());
    ASSERT_TRUE(point_at(input, *tree->viewport(), on_line));
    input.Click({on_line.x(), on_line.y()});
    ASSERT_TRUE(pump_until([&] { return form.FocusedNode() && form.FocusedNode()->entry == tool->List()->EntryAt(1); }));
    // The question runs its own loop: a timer of the test answers it once it shows.
    bool answered = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (answered || !box || !box->isVisible()) return;
      answered = true;
      watch.stop();
      pump(300);
      save_window_shot(*box, "designer_tree_delete_question.png");
      for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text().contains("Yes")) {
          const QPoint yes = button->mapToGlobal(button->rect().center());
          point_at(input, *button, yes);
          input.Click({yes.x(), yes.y()});
        }
    });
    watch.start();
    ASSERT_TRUE(click_tool("headItem", "Remove Item"));
    ASSERT_TRUE(pump_until([&] { return answered && tool->List()->Count() == 3; }));
    EXPECT_EQ(tool->List()->FirstEntry()->kind, DK_GROUP);
    EXPECT_TRUE(form.Modified());
    pump(300);
    save_window_shot(form, "designer_tree_after.png");
    form.SetModified(false);
    form.close();
  }
}
