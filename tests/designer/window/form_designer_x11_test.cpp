// The designer's window on a real display under openbox: its first show, the type-tool menu
// that the "New Type Tool" tile opens at its top-right corner, the canvas's menu, the
// keyboard, "Save As Image ..." and the help centre. The screenshots (designer_window_*.png
// in ZEF_SCREENSHOT_DIR) are for a person to look at.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_heading.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "controls/widgets/qln_start_entries.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "online/help/form_help.h"
#include "tests/designer/window/com_builtin_tools.h"
#include "tests/designer/window/com_two_type_callout.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"
#include "framework/core/zef_base_flow.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;
namespace fs = std::filesystem;
using designer_test::builtin_callout;

class TMenuDesigner : public TFormDesigner {
public:
  void NewDocument() override { news.push_back(std::string(1, char(Kind())) + std::to_string(Subtype())); }
  std::vector<std::string> news;
};

// The window shown at the same place.
bool show_designer(TFormDesigner& form) {
  form.move(120, 80);
  form.show();
  return pump_until([&] { return form.isActiveWindow(); });
}
// Larger, with room for a tool on the canvas.
bool show_large_designer(TFormDesigner& form) {
  form.resize(1100, 760);
  form.move(120, 60);
  form.show();
  return pump_until([&] { return form.isActiveWindow(); });
}

// The "New Type Tool" tile under the pointer, lit, and clicked as a press would: its menu
// opens left-aligned at the tile's top-right corner as the canvas drew it, not at the
// pointer; Escape closes it and nothing is made. The screenshot
// (designer_window_type_tool_menu.png: the lit tile with the menu beside it) is for a person
// to look at.
TEST_F(OnX11, TheTypeToolMenuOpensAtTheTilesCorner) {
  cDesignerUnits units;
  {
    TMenuDesigner form;
    ASSERT_TRUE(show_designer(form));
    pump(300);
    save_window_shot(form, "designer_window_first.png");

    TDrawControl& canvas = *form.Canvas();
    auto* overlay = dynamic_cast<TDesignEditScene*>(canvas.OverlayScene());
    ASSERT_NE(overlay, nullptr);
    rStartTile* tile = gDesignerStartTiles.newTypeTool;
    ASSERT_NE(tile, nullptr);
    // A design point on the screen, as the overlay's last pass mapped it.
    auto on_screen = [&](double x, double y) {
      matrix_transform_point(overlay->ViewMatrix(), x, y);
      return canvas.mapToGlobal(QPointF(x - canvas.GetScrollX(), y - canvas.GetScrollY())).toPoint();
    };
    const QPoint middle = on_screen(tile->x + tile->width / 2, tile->y + tile->height / 2);
    const QPoint corner = on_screen(tile->x + tile->width, tile->y);
    ASSERT_TRUE(point_at(input, canvas, middle));
    ASSERT_TRUE(pump_until([&] { return canvas.HoveredTile() == tile; }));

    QRect shown;
    bool closed = false;
    TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
      menu.popup(at);
      pump_until([&] { return menu.isVisible(); });
      pump(300);
      shown = menu.geometry();
      const QRect tile_box(on_screen(tile->x, tile->y), on_screen(tile->x + tile->width, tile->y + tile->height));
      grab_screen()
          .copy(shown.united(tile_box).adjusted(-40, -40, 40, 40))
          .save(screenshot_path("designer_window_type_tool_menu.png"));
      input.Key("Escape");
      input.Sync();
      closed = pump_until([&] { return !menu.isVisible(); });
      return nullptr;
    });
    (*tile->onClick)(nullptr);
    TFormDesigner::SetMenuRunner(nullptr);
    // Openbox and Qt's hold inside the screen may move a menu a pixel or two.
    EXPECT_LE((shown.topLeft() - corner).manhattanLength(), 3)
        << "menu at " << shown.x() << "," << shown.y() << ", the corner " << corner.x() << "," << corner.y();
    EXPECT_GT((shown.topLeft() - middle).manhattanLength(), 40) << "not at the pointer";
    EXPECT_TRUE(closed) << "Escape closes it";
    EXPECT_TRUE(form.news.empty());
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

    const std::vector<std::string> round = {
        "ZoomMinus", "ZoomPlus",  "ZoomFit",    "Zoom11",       "TrackZoom1",   "RotateTo0",    "RotatePlus90",
        "RotateMinus90", "spinRotate", "TrackRotate", "itemRelo", "shellPath", "itemBPlus", "itemBMinus",
        "shellTree", "viewFiles", "selectBrowse", "tabsDoc", "DrawControl",
        // The start page's five tiles take a Tab each on the canvas.
        "DrawControl", "DrawControl", "DrawControl", "DrawControl", "buttonSkins", "buttonCanvas", "PanelTools"};
    for (const std::string& stop : round) {
      Press("Tab");
      EXPECT_TRUE(pump_until([&] { return focused() == stop; }, 1000)) << "Tab to " << stop << ", at " << focused();
      if (stop == "spinRotate" || stop == "selectBrowse" || stop == "DrawControl" || stop == "buttonSkins" ||
          stop == "itemBPlus" || stop == "shellTree")
        save_window_shot(form, "designer_window_keys_" + stop + ".png");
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

// The start page by the keyboard: Tab reaches the canvas and goes from tile to tile, each lit
// and framed; Return on "New Type Tool" opens its menu at the tile with the first entry lit,
// Return there makes a line tool; Shift+Tab and Space run "New Callout Tool"; Tab past the
// last tile leaves the canvas. The screenshots (designer_window_start_keys_*.png) are for a
// person to look at.
TEST_F(OnX11, TheStartTilesByTheKeyboard) {
  cDesignerUnits units;
  {
    TMenuDesigner form;
    ASSERT_TRUE(show_designer(form));
    TDrawControl& canvas = *form.Canvas();
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() != nullptr; }));
    for (int i = 0; i < 30 && QApplication::focusWidget() != &canvas; ++i) Press("Tab");
    ASSERT_EQ(QApplication::focusWidget(), &canvas);
    EXPECT_EQ(canvas.KeyedTile(), gDesignerStartTiles.newCallout);
    Press("Tab");
    EXPECT_EQ(QApplication::focusWidget(), &canvas);
    EXPECT_EQ(canvas.KeyedTile(), gDesignerStartTiles.newTypeTool);
    pump(300);
    save_window_shot(form, "designer_window_start_keys_type_tool.png");

    bool lit_first = false;
    QPoint opened_at;
    TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
      QAction* chosen = nullptr;
      const QMetaObject::Connection taken = QObject::connect(&menu, &QMenu::triggered, [&](QAction* a) { chosen = a; });
      opened_at = at;
      menu.popup(at);
      pump_until([&] { return menu.isVisible() && menu.activeAction() != nullptr; }, 2000);
      pump(200);
      lit_first = menu.activeAction() == menu.actions().value(0);
      pump_shot(menu.geometry().adjusted(-120, -40, 40, 40), "designer_window_start_keys_type_menu.png");
      input.Key("Return");
      input.Sync();
      pump_until([&] { return !menu.isVisible(); });
      QObject::disconnect(taken);
      return chosen;
    });
    Press("Return");
    TFormDesigner::SetMenuRunner(nullptr);
    EXPECT_TRUE(lit_first) << "the menu opened by the keyboard lights its first entry";
    const std::optional<QPoint> corner = canvas.StartTileCornerOnScreen(*gDesignerStartTiles.newTypeTool);
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(opened_at, *corner) << "beside the keyed tile, not at the pointer";
    EXPECT_EQ(form.news, std::vector<std::string>{"71"});

    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == &canvas; }, 2000));
    input.Chord({"Shift_L", "Tab"});
    input.Sync();
    pump(150);
    EXPECT_EQ(canvas.KeyedTile(), gDesignerStartTiles.newCallout);
    Press("space");
    EXPECT_EQ(form.news, (std::vector<std::string>{"71", "50"}));

    for (int i = 0; i < 4; ++i) Press("Tab");
    EXPECT_EQ(canvas.KeyedTile(), gDesignerStartTiles.site);
    pump(300);
    save_window_shot(form, "designer_window_start_keys_site.png");
    Press("Tab");
    EXPECT_NE(QApplication::focusWidget(), &canvas) << "past the last tile the focus leaves the canvas";
    EXPECT_EQ(gDesignerStartEntries->keyed, nullptr);
    form.close();
  }
}

// A submenu opened by the keyboard lights its first entry as it makes it the active one, so
// that Down moves from what the user sees: File, Reopen by Right, Down twice and Return opens
// the third file. The lit entry is read from the screen (the menu's highlight under it).
TEST_F(OnX11, ReopenByTheKeyboardLightsItsFirstEntry) {
  cDesignerUnits units;
  {
    struct TReopenDesigner : TMenuDesigner {
      void ReopenDocument(const std::string& file) override { reopened.push_back(file); }
      std::vector<std::string> reopened;
    } form;
    for (const char* file : {"/t/c.VectorCalloutTool", "/t/b.VectorCalloutTool", "/t/a.VectorCalloutTool"})
      form.ReopenAdd(file);
    ASSERT_TRUE(show_designer(form));
    auto* reopen = form.findChild<QMenu*>("menuReopen");
    ASSERT_NE(reopen, nullptr);
    input.Chord({"Alt_L", "f"});
    ASSERT_TRUE(pump_until([&] {
      auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return open && open->objectName() == "menuFile";
    }, 2000)) << "File by Alt+F";
    auto* file = form.findChild<QMenu*>("menuFile");
    for (int i = 0; i < 8 && file->activeAction() != reopen->menuAction(); ++i) Press("Down");
    ASSERT_EQ(file->activeAction(), reopen->menuAction());
    Press("Right");
    ASSERT_TRUE(pump_until([&] { return reopen->isVisible(); }, 2000));
    pump(300);
    const QList<QAction*> entries = reopen->actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(reopen->activeAction(), entries[0]);
    // The first entry's middle row, at its left where no text lies, against the second's.
    const QImage screen = save_window_shot(*reopen, "designer_window_reopen_keys.png");
    auto at = [&](QAction* entry) {
      const QRect rect = reopen->actionGeometry(entry);
      return screen.pixelColor(reopen->mapToGlobal(QPoint(rect.left() + 3, rect.center().y())));
    };
    EXPECT_NE(at(entries[0]), at(entries[1])) << "the first entry is drawn lit";
    Press("Down");
    Press("Down");
    Press("Return");
    ASSERT_TRUE(pump_until([&] { return !form.reopened.empty(); }, 2000));
    EXPECT_EQ(form.reopened, std::vector<std::string>{"/t/c.VectorCalloutTool"});
    form.close();
  }
}

// The steps a user takes in turn, each once its window is there; a timer runs them, so they
// go on inside the modal loops the steps themselves open. A step's act answers whether it is
// done (a step may take several keys, one a tick).
class cUserSteps {
public:
  struct rStep {
    std::string what;
    std::function<bool()> ready;
    std::function<bool()> act;
  };
  explicit cUserSteps(std::vector<rStep> steps) : mSteps(std::move(steps)) {
    QObject::connect(&mTimer, &QTimer::timeout, [this] { Tick(); });
    mTimer.start(60);
  }
  bool Done() const { return mNext >= mSteps.size(); }
  std::string Waiting() const { return Done() ? std::string() : mSteps[mNext].what; }

private:
  void Tick() {
    if (Done() || !mSteps[mNext].ready()) return;
    if (mSteps[mNext].act()) ++mNext;
  }
  std::vector<rStep> mSteps;
  size_t mNext = 0;
  QTimer mTimer;
};

template <class T>
T* modal() {
  auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
  return window && window->isVisible() ? window : nullptr;
}
TFormDlg* box_titled(const std::string& title) {
  TFormDlg* box = modal<TFormDlg>();
  return box && box->Heading()->HeadingScene().caption_text == title ? box : nullptr;
}

// "Save As Image ..." and the help centre as a user takes them: the built-in callout tool
// open (loaded by the test: opening tools is not built yet), the canvas's right button, the
// menu's last item by the keyboard, a name typed into the save dialog with the PNG filter,
// "Show Image ?" answered No by Tab and Space; the file read back at the canvas's size with
// a transparent corner. Then saved again over it into a folder the program may not write
// into: "Can't Save", the old image whole. Last, the help centre from the Help menu by Alt+H
// and Return, closed by Escape. The screenshots (designer_image_*.png with the written
// picture, designer_help_centre_x11.png) are for a person to look at.
TEST_F(OnX11, SaveAsImageByTheCanvasMenuAndTheHelpCentreByTheKeyboard) {
  cDesignerUnits units;
  TFormDesigner form;
  ASSERT_TRUE(show_large_designer(form));
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  form.Document().Replace(root);
  form.Canvas()->SetDesignSize(true, root->Width(), root->Height());
  form.UpdateDocumentState(false);
  pump(500);
  const rDesignView view = form.Canvas()->View();
  rRectD rect;
  design_view_matrix(view, view.extent_width, view.extent_height, rect);

  const fs::path folder = dir / "pictures";
  fs::create_directories(folder);
  const std::string file = (folder / "callout.png").string();
  QWidget* canvas = form.findChild<QWidget*>("DrawControl");
  ASSERT_NE(canvas, nullptr);
  // The canvas's right button, then the menu's last item by the keyboard.
  auto open_save = [&] {
    const QPoint pointer = canvas->mapToGlobal(QPoint(20, 20));
    EXPECT_TRUE(point_at(input, *canvas, pointer));
    input.Click({pointer.x(), pointer.y()}, 3);
    EXPECT_TRUE(pump_until([&] { return form.ToolsMenu()->isVisible(); }));
    pump(200);
    input.Key("Up");
    input.Key("Return");
    input.Sync();
  };
  // The save dialog: the name typed, the PNG filter as it starts.
  auto type_name = [&](const char* shot) {
    return cUserSteps::rStep{"the save dialog", [] { return modal<QFileDialog>() != nullptr; }, [&, shot] {
                               pump(400);
                               QFileDialog* dialog = modal<QFileDialog>();
                               EXPECT_EQ(dialog->windowTitle().toStdString(), "Save Scene As an Image ...");
                               const std::string filter = dialog->selectedNameFilter().toStdString();
                               EXPECT_EQ(filter.rfind("Portable Network Graphics", 0), 0u) << filter;
                               save_window_shot(*dialog, shot);
                               input.Type(file);
                               input.Key("Return");
                               return true;
                             }};
  };

  {
    cUserSteps steps({
        type_name("designer_image_save_dialog.png"),
        {"Show Image ?", [] { return box_titled("Show Image ?") != nullptr; },
         [&] {
           pump(300);
           save_window_shot(*box_titled("Show Image ?"), "designer_image_show_question.png");
           return true;
         }},
        // Tab on to "No", then Space.
        {"No focused", [] { return box_titled("Show Image ?") != nullptr; },
         [&] {
           TFormDlg* box = box_titled("Show Image ?");
           if (QApplication::focusWidget() != box->Button(DLG_NO)) {
             input.Key("Tab");
             return false;
           }
           input.Key("space");
           return true;
         }},
    });
    open_save();
    ASSERT_TRUE(pump_until([&] { return steps.Done() && !QApplication::activeModalWidget(); }, 15000))
        << "waiting for " << steps.Waiting();
  }
  const QImage written(QString::fromStdString(file));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.width(), int32_t(rect.x2 - rect.x1));
  EXPECT_EQ(written.height(), int32_t(rect.y2 - rect.y1));
  EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0) << "a transparent corner";
  EXPECT_EQ(gAppCommons->path_bimg, folder.string() + "/");
  const std::string before = zef_test::read_file(file);
  written.save(screenshot_path("designer_image_written.png"));

  // Again over it, into a folder the program may not write into.
  chmod(folder.c_str(), 0555);
  std::unique_ptr<zef_test::FileSizeLimit> limit;
  {
    cUserSteps steps({
        type_name("designer_image_save_again.png"),
        {"the replace question", [] { return modal<QMessageBox>() != nullptr; },
         [&] {
           pump(200);
           if (geteuid() == 0) limit = std::make_unique<zef_test::FileSizeLimit>(64);
           input.Chord({"Alt_L", "y"});
           return true;
         }},
        {"Can't Save", [] { return box_titled("Can't Save") != nullptr; },
         [&] {
           limit.reset();
           pump(300);
           save_window_shot(*box_titled("Can't Save"), "designer_image_cant_save.png");
           input.Key("Return");
           return true;
         }},
    });
    open_save();
    ASSERT_TRUE(pump_until([&] { return steps.Done() && !QApplication::activeModalWidget(); }, 15000))
        << "waiting for " << steps.Waiting();
  }
  limit.reset();
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(zef_test::read_file(file), before) << "the old image is whole";

  // The help centre from the Help menu, by the keyboard. Keys that come before the window
  // manager has given the window back its focus after the boxes are lost, as a user's would
  // be, who presses them again.
  auto help_menu_open = [&] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible();
  };
  pump_until([&] { return form.isActiveWindow(); });
  for (int attempt = 0; attempt < 3 && !help_menu_open(); ++attempt) {
    input.Chord({"Alt_L", "h"});
    pump_until(help_menu_open, 1500);
  }
  ASSERT_TRUE(help_menu_open());
  pump(200);
  input.Key("Return");
  ASSERT_TRUE(pump_until([&] { return gHelpWindow && gHelpWindow->isVisible(); }));
  pump(600);
  save_window_shot(*gHelpWindow, "designer_help_centre_x11.png");
  input.Key("Escape");
  EXPECT_TRUE(pump_until([&] { return gHelpWindow == nullptr; }));

  form.Document().Replace(nullptr);
  form.close();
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
    open_document(form, std::move(made));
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
    EXPECT_TRUE(form.Modified()) << "the saved tool carries the ticks";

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

// The delete question as it opens under the pointer after a click on "Remove Item": the
// window manager makes it the active window, and the keyboard is its from the start. It
// names No as its answer for Return (a removal is not undone); Shift+Tab moves to Yes. The
// screenshots (designer_tree_delete_*.png) show the focus frame on No, then on Yes.
TEST_F(OnX11, TheDeleteQuestionTakesTheKeyboardAfterAClickOnItsTool) {
  cDesignerUnits units;
  TMenuDesigner form;
  ASSERT_TRUE(show_designer(form));
  auto made = page_test::tool_from(
      "~{draw_line <entry;name=a;x1=10;y1=10;x2=100;y2=60>}"
      "~{draw_circle <entry;name=c;x=120;y=120;r=40>}");
  ASSERT_NE(made, nullptr);
  page_test::cCountingTool* tool = made.get();
  open_document(form, std::move(made));
  form.SelectEditorClick();
  form.EditorTabs()->setCurrentIndex(1);
  QTreeView* tree = form.ElementTree();
  ASSERT_TRUE(pump_until([&] { return tree->isVisible(); }));
  cElementTreeModel& model = *form.TreeModel();
  const QRect line_row = tree->visualRect(model.index(0, 0, model.index(0, 0)));
  const QPoint on_line = tree->viewport()->mapToGlobal(line_row.center());
  ASSERT_TRUE(point_at(input, *tree->viewport(), on_line));
  input.Click({on_line.x(), on_line.y()});
  ASSERT_TRUE(pump_until([&] { return form.FocusedNode() && form.FocusedNode()->entry == tool->List()->EntryAt(1); }));

  TQLNHeading* heading = form.Heading("headItem");
  rToolItem* remove = form.HeadingTool("Remove Item");
  ASSERT_TRUE(heading && remove && remove->enabled);
  const QPoint at = heading->mapToGlobal(QPoint(int(remove->x + remove->width / 2), int(remove->y + remove->height / 2)));
  // The question is the active window with the focus on the button named.
  const auto asked_with = [](uint8_t id) {
    TFormDlg* box = box_titled("Delete Item ?");
    return box != nullptr && box->isActiveWindow() && box->Button(id)->hasFocus();
  };

  // Return at once: No, nothing goes.
  {
    cUserSteps steps({
        {"the question with No focused", [&] { return asked_with(DLG_NO); },
         [&] {
           pump(300);
           save_window_shot(*box_titled("Delete Item ?"), "designer_tree_delete_no.png");
           Press("Return");
           return true;
         }},
    });
    ASSERT_TRUE(point_at(input, *heading, at));
    input.Click({at.x(), at.y()});
    ASSERT_TRUE(pump_until([&] { return steps.Done() && modal<TFormDlg>() == nullptr; })) << "waiting for " << steps.Waiting();
  }
  EXPECT_EQ(tool->List()->Count(), 2) << "Return answered No";
  EXPECT_FALSE(form.Modified());

  // Shift+Tab to Yes and Return: the line goes.
  {
    cUserSteps steps({
        {"the question again", [&] { return asked_with(DLG_NO); },
         [&] {
           input.Chord({"Shift_L", "Tab"});
           return true;
         }},
        {"Yes focused", [&] { return asked_with(DLG_YES); },
         [&] {
           pump(300);
           save_window_shot(*box_titled("Delete Item ?"), "designer_tree_delete_yes.png");
           Press("Return");
           return true;
         }},
    });
    ASSERT_TRUE(point_at(input, *heading, at));
    input.Click({at.x(), at.y()});
    ASSERT_TRUE(pump_until([&] { return steps.Done() && modal<TFormDlg>() == nullptr; })) << "waiting for " << steps.Waiting();
  }
  ASSERT_TRUE(pump_until([&] { return tool->List()->Count() == 1; }));
  EXPECT_EQ(tool->List()->FirstEntry()->kind, DK_CIRCLE);
  form.SetModified(false);
  form.close();
}

// A page's Yes and No question in the window: "Convert Arcs ?" from the path page is the
// active window with the focus on No, and Return answers No (the conversion is not undone):
// the arc stays. The screenshot (designer_path_convert_arcs.png) shows the box as asked.
TEST_F(OnX11, APagesQuestionTakesTheKeyboardAndReturnAnswersNo) {
  cDesignerUnits units;
  TMenuDesigner form;
  ASSERT_TRUE(show_large_designer(form));
  auto made = page_test::tool_from(
      "~[draw_path <entry;name=p>]~{moveto <x=20;y=40>}~{arcto <rx=40;ry=40;large=no;sweep=yes;x=100;y=40>}~]");
  ASSERT_NE(made, nullptr);
  page_test::cCountingTool* tool = made.get();
  open_document(form, std::move(made));
  form.SelectEditorClick();
  form.EditorTabs()->setCurrentIndex(1);
  ASSERT_TRUE(pump_until([&] { return form.ElementTree()->isVisible(); }));
  ASSERT_TRUE(form.SelectElementNode(tool->List(), entry_find_by_name_deep(tool->List(), "p")));
  auto* page = dynamic_cast<TEditObjPath*>(form.PropertyPage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->ToolA2B()->isEnabled());

  cUserSteps steps({
      {"the question with No focused",
       [&] {
         TFormDlg* box = box_titled("Convert Arcs ?");
         return box != nullptr && box->isActiveWindow() && box->Button(DLG_NO)->hasFocus();
       },
       [&] {
         pump(300);
         save_window_shot(*box_titled("Convert Arcs ?"), "designer_path_convert_arcs.png");
         Press("Return");
         return true;
       }},
  });
  page->ToolA2B()->trigger();
  ASSERT_TRUE(pump_until([&] { return steps.Done() && modal<TFormDlg>() == nullptr; })) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(page->ToolA2B()->isEnabled()) << "Return answered No: the arc stays";
  form.SetModified(false);
  form.close();
}

// The vector library's windows a user meets beside the journey's: "Add to the Library" of a
// design with two places in the library opens its offers menu 20 pixels left of the pointer
// below the tree's heading (escaped); the Library tab, which the window keeps hidden, shown
// by the test with three of four items marked: "Delete Items ?" at the thumbnails' heading
// asks with the count, No focused, and Shift+Tab and Return remove the three. The screenshots
// (designer_library_offers.png, designer_library_delete_items.png) are for a person to look at.
TEST_F(OnX11, TheLibrarysOffersMenuAndItsDeleteQuestion) {
  cDesignerUnits units;
  const std::filesystem::path library = std::filesystem::path(dir / "VectorLibrary");
  gAppCommons->path_vlib = library.string() + "/";
  std::shared_ptr<rSkinSingleRoot> root = designer_test::two_type_callout();
  ASSERT_NE(root, nullptr);
  rLibraryType type;
  root->LibraryType(1, type);
  std::filesystem::create_directories(library);
  for (const char* name : {"a", "b", "c", "d"}) {
    cSaveSkin save(root.get(), (library / (std::string(name) + type.extension)).string(), type.header,
                   {.is_elements = 1, .kind = '5'});
    ASSERT_TRUE(save.Start(false)) << name;
  }
  TMenuDesigner form;
  ASSERT_TRUE(show_designer(form));
  form.SetKind('5', 0);
  form.Document().Replace(root);
  form.ShowOpenedDocument();
  form.AddLibOffers().Clear();
  *form.AddLibOffers().Add() = {.type = '5', .ordinal = 1};
  *form.AddLibOffers().Add() = {.type = '5', .ordinal = 2};
  form.UpdateAddToLibraryTool();
  TQLNHeading* tree_heading = form.Heading("headTree");
  rToolItem* add = form.HeadingTool("Add to the Library");
  ASSERT_TRUE(pump_until([&] { return tree_heading->isVisible(); }));
  ASSERT_TRUE(add && add->enabled);
  // The window laid out for the document, where the window manager put it.
  pump(500);

  // ---- the offers menu, by the mouse ----
  std::vector<std::string> offered;
  QPoint menu_at, pointer;
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
    menu_at = at;
    pointer = QCursor::pos();
    for (QAction* action : menu.actions()) offered.push_back(action->text().toStdString());
    menu.popup(at);
    if (pump_until([&] { return menu.isVisible(); })) {
      pump(300);
      grab_screen()
          .copy(menu.geometry().adjusted(-60, -40, 60, 20))
          .save(screenshot_path("designer_library_offers.png"));
      Press("Escape");
      pump_until([&] { return !menu.isVisible(); });
    }
    return nullptr;
  });
  const QPoint on_add = tree_heading->mapToGlobal(QPoint(int(add->x + add->width / 2), int(add->y + add->height / 2)));
  ASSERT_TRUE(point_at(input, *tree_heading, on_add));
  input.Click({on_add.x(), on_add.y()});
  ASSERT_TRUE(pump_until([&] { return !offered.empty(); }));
  TFormDesigner::SetMenuRunner(nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"Add To Callout Tools", "Add To Callout Parts"}));
  EXPECT_EQ(menu_at.x(), pointer.x() - 20);
  EXPECT_EQ(menu_at.y(), tree_heading->mapToGlobal(QPoint(0, tree_heading->height())).y());

  // ---- "Delete Items ?" with three marked ----
  form.EditorTabs()->setTabVisible(0, true);
  form.EditorTabs()->setCurrentIndex(0);
  TThumbControl* thumbs = form.LibThumbs();
  ASSERT_TRUE(pump_until([&] { return thumbs->isVisible() && thumbs->FirstItem() != nullptr; }));
  ASSERT_TRUE(thumbs->SelectByName((library / (std::string("b") + type.extension)).string()));
  cThumbList& items = thumbs->Browser().Items();
  for (int32_t i = 1; i <= items.Count(); ++i) items.Item(i)->selected = items.Item(i)->caption != "b";
  thumbs->Refresh();
  // The tab's headings drawn, their tools placed.
  pump(300);
  TQLNHeading* group = form.Heading("headLibGroup");
  rToolItem* remove = form.HeadingTool("headLibGroup/Delete Item(s)");
  ASSERT_TRUE(remove && remove->enabled);
  const auto asked_with = [](uint8_t id) {
    TFormDlg* box = box_titled("Delete Items ?");
    return box != nullptr && box->isActiveWindow() && box->Button(id)->hasFocus();
  };
  QPoint box_at;
  cUserSteps steps({
      {"the question with No focused", [&] { return asked_with(DLG_NO); },
       [&] {
         pump(300);
         box_at = box_titled("Delete Items ?")->frameGeometry().topLeft();
         grab_screen()
             .copy(box_titled("Delete Items ?")->frameGeometry().adjusted(-40, -60, 40, 20))
             .save(screenshot_path("designer_library_delete_items.png"));
         input.Chord({"Shift_L", "Tab"});
         return true;
       }},
      {"Yes focused", [&] { return asked_with(DLG_YES); },
       [&] {
         Press("Return");
         return true;
       }},
  });
  const QPoint on_remove =
      group->mapToGlobal(QPoint(int(remove->x + remove->width / 2), int(remove->y + remove->height / 2)));
  ASSERT_TRUE(point_at(input, *group, on_remove));
  input.Click({on_remove.x(), on_remove.y()});
  ASSERT_TRUE(pump_until([&] { return steps.Done() && modal<TFormDlg>() == nullptr; }))
      << "waiting for " << steps.Waiting();
  ASSERT_TRUE(pump_until([&] { return !std::filesystem::exists(library / (std::string("a") + type.extension)); }));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(library))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{std::string("b") + type.extension}) << "the current one, unmarked, stays";
  // At the heading's lower left corner, 3 right and 5 down (the frame's own edge included).
  const QPoint corner = group->mapToGlobal(QPoint(3, group->height() + 5));
  EXPECT_NEAR(box_at.x(), corner.x(), 12);
  EXPECT_NEAR(box_at.y(), corner.y(), 40);
  form.SetModified(false);
  form.close();
}

namespace {

// A callout tool whose document text waits at the test's word before the save job writes
// it: a save slow enough to look at its progress box.
class cSlowCallout : public rSkinToolText {
public:
  void Write(cWriteFlow& flow, std::string_view indentation, bool write_all) override {
    {
      std::unique_lock hold(lock);
      go.wait_for(hold, std::chrono::seconds(20), [this] { return open; });
    }
    rSkinToolText::Write(flow, indentation, write_all);
  }
  void Open() {
    std::lock_guard hold(lock);
    open = true;
    go.notify_all();
  }
  std::mutex lock;
  std::condition_variable go;
  bool open = true;
};

// The built-in callout tool's document, with more entries, in a root of type T.
template <class T>
std::shared_ptr<T> callout_with(const std::string& entries) {
  std::shared_ptr<rSkinSingleRoot> builtin = builtin_callout();
  std::string text = zef_test::write_text([&](cWriteFlow& flow) { builtin->Write(flow, "  ", true); });
  const size_t close = text.rfind("~]");
  if (close == std::string::npos) return nullptr;
  text.insert(close, entries);
  text = "~}\r\n~\\tool@text\\\r\n" + text + "~\\\\\r\n";
  auto tool = std::make_shared<T>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) return nullptr;
  return tool;
}

}  // namespace

// A tool opened into the window (the open command is not there yet: the test loads it and
// shows it as Open does), saved under its progress box while the save is held back, saved
// again into a folder that is missing: "Save Failure", answered with Return. Then a tool
// with a web picture opened: the question, "Don't ask next time ..." ticked and Yes clicked
// with the mouse. The screenshots (designer_save_*.png) are for a person to look at.
TEST_F(OnX11, SavingUnderTheProgressBoxTheFailureAndTheWebQuestion) {
  cDesignerUnits units;
  TFormDesigner form;
  ASSERT_TRUE(show_large_designer(form));
  auto slow = callout_with<cSlowCallout>("");
  ASSERT_TRUE(slow);
  form.SetKind('5', 0);
  form.HideElementTree();
  form.Document().Replace(slow);
  form.ShowOpenedDocument();
  pump(600);
  save_window_shot(form, "designer_save_opened.png");

  const fs::path folder = dir / "tools";
  fs::create_directories(folder);
  const std::string file = (folder / "My Callout.VectorCalloutTool").string();
  slow->open = false;
  {
    cUserSteps steps({
        {"the progress box", [] { return box_titled("Wait please ...") != nullptr; },
         [&] {
           pump(400);
           TFormDlg* box = box_titled("Wait please ...");
           EXPECT_TRUE(box->Button(DLG_CANCEL)->isVisible());
           save_window_shot(*box, "designer_save_progress.png");
           slow->Open();
           return true;
         }},
    });
    EXPECT_TRUE(form.SaveToolDocument(file));
    EXPECT_TRUE(steps.Done()) << "waiting for " << steps.Waiting();
  }
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(zef_test::entries(folder), std::vector<std::string>{"My Callout.VectorCalloutTool"});

  const std::string missing = (folder / "gone" / "Other.VectorCalloutTool").string();
  {
    cUserSteps steps({
        {"Save Failure", [] { return box_titled("Save Failure") != nullptr; },
         [&] {
           pump(300);
           save_window_shot(*box_titled("Save Failure"), "designer_save_failure.png");
           input.Key("Return");
           return true;
         }},
    });
    EXPECT_FALSE(form.SaveToolDocument(missing));
    EXPECT_TRUE(steps.Done()) << "waiting for " << steps.Waiting();
  }
  EXPECT_FALSE(QApplication::activeModalWidget());

  // A tool with a web picture (on this machine, where nothing answers).
  auto web = callout_with<rSkinToolText>(
      "~{draw_image <entry;name=w;x=20;y=20;width=60;height=40;webimg=yes;link=\"http://127.0.0.1:9/a.png\">}");
  ASSERT_TRUE(web);
  auto click = [&](QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    EXPECT_TRUE(point_at(input, *widget, at));
    input.Click({at.x(), at.y()});
  };
  {
    cUserSteps steps({
        {"the web question", [] { return box_titled("Dialog Title") != nullptr; },
         [&] {
           pump(300);
           TFormDlg* box = box_titled("Dialog Title");
           EXPECT_EQ(box->DontShow()->text().toStdString(), "Don't ask next time ...");
           save_window_shot(*box, "designer_save_web_question.png");
           click(box->DontShow());
           return true;
         }},
        {"ticked", [] { return box_titled("Dialog Title") && box_titled("Dialog Title")->DontShow()->isChecked(); },
         [&] {
           pump(200);
           save_window_shot(*box_titled("Dialog Title"), "designer_save_web_question_ticked.png");
           click(box_titled("Dialog Title")->Button(DLG_YES));
           return true;
         }},
    });
    form.HideElementTree();
    form.Document().Replace(web);
    form.ShowOpenedDocument();
    EXPECT_TRUE(steps.Done()) << "waiting for " << steps.Waiting();
  }
  EXPECT_EQ(web->ask_before_download, 0);
  EXPECT_EQ(web->download_allowed, 1);
  pump(300);
  save_window_shot(form, "designer_save_web_opened.png");
  form.HideElementTree();
  form.Document().Replace(nullptr);
  form.close();
}

// The Browse pane shown again after a tool was opened (the Tools Editor chosen meanwhile)
// comes up as wide as before, once the dock has laid it out, its heading's caption clear of
// its tools; so does the editor after it.
TEST_F(OnX11, TheBrowsePaneKeepsItsWidthAfterAToolWasOpened) {
  cDesignerUnits units;
  TMenuDesigner form;
  ASSERT_TRUE(show_large_designer(form));
  QDockWidget* browse = form.PanelBrowse();
  QDockWidget* editor = form.PanelEditor();
  // Layouts run from posted requests, the switch's second width from a zero timer: both done.
  const auto laid_out = [] {
    for (int32_t i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  };
  laid_out();
  const int32_t width = browse->width();
  ASSERT_GE(width, 290);
  open_document(form, builtin_callout());
  form.ShowEditorTab(1);
  laid_out();
  ASSERT_TRUE(pump_until([&] { return editor->widget()->isVisible(); }));
  EXPECT_EQ(editor->width(), width);
  form.SelectBrowseClick();
  ASSERT_TRUE(pump_until([&] { return browse->widget()->isVisible() && !editor->widget()->isVisible(); }));
  laid_out();
  EXPECT_EQ(browse->width(), width);
  TQLNHeading* heading = form.Heading("headBrowse");
  ASSERT_NE(heading, nullptr);
  EXPECT_GE(heading->width(), width - 8);
  pump(150);
  save_window_shot(form, "designer_window_browse_after_open.png");
  form.SelectEditorClick();
  ASSERT_TRUE(pump_until([&] { return editor->widget()->isVisible(); }));
  laid_out();
  EXPECT_EQ(editor->width(), width);
}
