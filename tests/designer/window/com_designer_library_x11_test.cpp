// The tree's show commands and the import from the library on a real display under openbox,
// as a user does them: a built-in callout tool opened by the test (the open command comes
// with the document commands), "Show Just This" and "Show This Branch" from the tree's
// right-click menu by the keyboard, "Show All"; then the Library tab, which the window keeps
// hidden, shown by the test with a nested folder tree, a thumbnail dragged onto the canvas
// with the mouse, the choice pop-up answered by a click, the document saved and read back
// merged. The screenshots (designer_library_*.png, designer_import_*.png, designer_show_*.png)
// are for a person to look at.
#include "designer/window/com_designer_library.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "designer/window/form_pin_popup.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "library/panels/com_library_tree.h"
#include "tests/designer/model/com_import_fixture.h"
#include "tests/designer/window/com_builtin_tools.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;
namespace fs = std::filesystem;

// The window's units, the menu runner a test set given back first.
struct cLibraryUnits : cDesignerUnits {
  ~cLibraryUnits() { TFormDesigner::SetMenuRunner(nullptr); }
};

bool show_library_designer(TFormDesigner& form) {
  form.resize(1100, 760);
  form.move(120, 60);
  form.show();
  return pump_until([&] { return form.isActiveWindow(); });
}

// The built-in callout tool opened as Open shows a document.
std::shared_ptr<rSkinSingleRoot> open_callout(TFormDesigner& form) {
  std::shared_ptr<rSkinSingleRoot> root = designer_test::builtin_callout();
  if (!root) return nullptr;
  form.SetKind('5', 0);
  form.Document().Replace(root);
  form.ShowOpenedDocument();
  return root;
}

// The entries of drawing kinds (1 to 8, objects) at any depth, with the lists that hold them.
void drawings(cDrawEntries* list, std::vector<std::pair<cDrawEntries*, rDrawEntry*>>& found) {
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if ((entry->kind >= DK_LINE && entry->kind <= DK_SVG) || entry->kind == DK_OBJECT) found.push_back({list, entry});
    if (cDrawEntries* group = entry->Group()) drawings(group, found);
  }
}

// Whether the entry and every group that holds it are shown: 1 yes, 0 no, -1 not in the list.
int visible_in(const cDrawEntries* list, const rDrawEntry* target) {
  for (const rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (entry == target) return entry->show ? 1 : 0;
    if (const cDrawEntries* group = entry->Group()) {
      const int below = visible_in(group, target);
      if (below >= 0) return entry->show ? below : 0;
    }
  }
  return -1;
}
bool visible(const cDrawEntries* list, const rDrawEntry* target) { return visible_in(list, target) == 1; }

}  // namespace

TEST_F(OnX11, TheTreesShowCommandsByTheRightButtonAndTheKeyboard) {
  cLibraryUnits units;
  TFormDesigner form;
  ASSERT_TRUE(show_library_designer(form));
  std::shared_ptr<rSkinSingleRoot> root = open_callout(form);
  ASSERT_NE(root, nullptr);
  QTreeView* tree = form.ElementTree();
  ASSERT_TRUE(pump_until([&] { return tree->isVisible(); }));
  cElementTreeModel& model = *form.TreeModel();
  cDrawEntries* list = root->List();
  std::vector<std::pair<cDrawEntries*, rDrawEntry*>> found;
  drawings(list, found);
  ASSERT_GE(found.size(), 2u) << "the callout tool draws two elements at least";
  cDrawEntries* chosen_list = found[0].first;
  rDrawEntry* chosen = found[0].second;
  cDrawEntries* other_list = found[1].first;
  rDrawEntry* other = found[1].second;
  pump(300);
  save_window_shot(form, "designer_show_first.png");

  // The menu at the pointer, its command reached by Down and taken by Return.
  std::string wanted;
  int shot = 0;
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
    QAction* taken = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu, [&](QAction* action) { taken = action; });
    menu.popup(at);
    if (!pump_until([&] { return menu.isVisible(); })) return nullptr;
    for (int step = 0; step < 12 && !(menu.activeAction() && menu.activeAction()->text().toStdString() == wanted);
         ++step)
      Press("Down");
    if (shot++ == 0) {
      pump(200);
      grab_screen().copy(menu.geometry().adjusted(-20, -20, 20, 20)).save(screenshot_path("designer_show_menu.png"));
    }
    Press("Return");
    pump_until([&] { return !menu.isVisible(); });
    QObject::disconnect(&menu, &QMenu::triggered, &menu, nullptr);
    return taken;
  });
  auto right_click = [&](cDrawEntries* holder, rDrawEntry* entry) {
    if (!form.SelectElementNode(holder, entry)) return false;
    const QModelIndex row = model.IndexOf(model.FindEntry(holder, entry));
    tree->scrollTo(row);
    pump(100);
    const QPoint at = tree->viewport()->mapToGlobal(tree->visualRect(row).center());
    if (!point_at(input, *tree->viewport(), at)) return false;
    input.Click({at.x(), at.y()}, 3);
    return true;
  };

  wanted = "Show Just This";
  ASSERT_TRUE(right_click(chosen_list, chosen));
  ASSERT_TRUE(pump_until([&] { return visible(list, chosen) && !visible(list, other); }));
  pump(300);
  save_window_shot(form, "designer_show_just_this.png");

  wanted = "Show This Branch";
  ASSERT_TRUE(right_click(other_list, other));
  ASSERT_TRUE(pump_until([&] { return visible(list, other) && visible(list, chosen); }));

  // "Show All" after the user unticked an element.
  other->show = 0;
  wanted = "Show All";
  ASSERT_TRUE(right_click(chosen_list, chosen));
  ASSERT_TRUE(pump_until([&] { return other->show == 1; }));
  for (const auto& place : found) EXPECT_TRUE(visible(list, place.second)) << place.second->name;
  pump(300);
  save_window_shot(form, "designer_show_all.png");
  EXPECT_TRUE(form.Modified()) << "the saved tool carries what shows";
  form.SetModified(false);
  form.close();
}

TEST_F(OnX11, AnItemDraggedFromTheLibraryTabOntoTheCanvas) {
  cLibraryUnits units;
  const fs::path library = fs::path(dir / "VectorLibrary");
  gAppCommons->path_vlib = library.string() + "/";
  // A nested library: Arrows with Big inside, and Shapes; the items are a box to add.
  auto item = import_test::tool(
      "~<pencolor=[32,96,192,255]>~<penwidth=6>~{draw_rectangle <entry;name=box;x=30;y=30;dx=190;dy=120>}"
      "~{draw_circle <entry;name=dot;x=125;y=90;r=30>}");
  ASSERT_NE(item, nullptr);
  rLibraryType type;
  item->LibraryType(1, type);
  for (const char* file : {"Arrows/Big/Big Box.VectorLib-ToolCallout", "Arrows/Box.VectorLib-ToolCallout",
                           "Arrows/Box Two.VectorLib-ToolCallout", "Shapes/Round.VectorLib-ToolCallout"}) {
    fs::create_directories((library / file).parent_path());
    cSaveSkin save(item.get(), (library / file).string(), type.header, {.write_all = true, .is_elements = 1, .kind = '5'});
    ASSERT_TRUE(save.Start(false)) << file;
  }

  TFormDesigner form;
  ASSERT_TRUE(show_library_designer(form));
  std::shared_ptr<rSkinSingleRoot> root = open_callout(form);
  ASSERT_NE(root, nullptr);
  const int32_t entries_before = root->List()->Count();
  // The Library tab, which the window hides, shown for the test; the tree opened.
  form.EditorTabs()->setTabVisible(0, true);
  form.EditorTabs()->setCurrentIndex(0);
  QTreeView* tree = form.LibraryTree();
  ASSERT_TRUE(pump_until([&] { return tree->isVisible(); }));
  tree->expandAll();
  pump(200);
  tree->expandAll();
  cLibraryTreeModel& model = *form.LibraryModel();
  const QModelIndex arrows = model.index(0, 0, model.index(0, 0));
  ASSERT_EQ(arrows.data().toString().toStdString(), "Arrows");
  ASSERT_EQ(model.rowCount(arrows), 1) << "Big";
  const QPoint on_arrows = tree->viewport()->mapToGlobal(tree->visualRect(arrows).center());
  ASSERT_TRUE(point_at(input, *tree->viewport(), on_arrows));
  input.Click({on_arrows.x(), on_arrows.y()});
  TThumbControl* thumbs = form.LibThumbs();
  ASSERT_TRUE(pump_until([&] { return thumbs->FirstItem() && thumbs->FirstItem()->caption == "Box"; }));
  ASSERT_TRUE(pump_until([&] { return thumbs->FirstItem()->drawn; }, 3000));
  pump(300);
  save_window_shot(form, "designer_library_tab.png");

  // The first thumbnail pressed, held and dragged onto the canvas.
  ASSERT_TRUE(thumbs->SelectByName(thumbs->FirstItem()->file_name));
  pump(200);
  int32_t cell_x = 0, cell_y = 0;
  thumbs->Browser().CurrentCell(cell_x, cell_y);
  const rThumbLayout& grid = thumbs->Browser().Layout();
  const QPoint from = thumbs->mapToGlobal(QPoint(cell_x + grid.cell_width / 2, cell_y + grid.cell_height / 2));
  const QPoint to = form.CanvasPanel()->mapToGlobal(form.CanvasPanel()->rect().center());
  ASSERT_TRUE(point_at(input, *thumbs, from));
  std::string shot_choice;
  bool asked = false;
  answer<TFormPinPopup>([&](TFormPinPopup& popup) {
    asked = true;
    pump(300);
    save_window_shot(popup, "designer_import_choice.png");
    // "Append to the Top" (the fourth entry) by the mouse.
    const rRectD& r = popup.Entries().Item(4)->rect;
    const QPoint at = popup.mapToGlobal(QPoint(int((r.x1 + r.x2) / 2), int((r.y1 + r.y2) / 2)));
    point_at(input, *popup.Control(), at);
    pump_until([&] { return popup.Control()->HoveredEntry() == popup.Entries().Item(4); }, 1000);
    input.Click({at.x(), at.y()});
  });
  // The gesture goes on from timers: once the drag starts, its own loop runs until the release.
  input.Press();
  input.Sync();
  int step = 0;
  std::function<void()> next = [&] {
    if (++step <= 12) {
      input.MoveTo(from.x() + (to.x() - from.x()) * step / 12, from.y() + (to.y() - from.y()) * step / 12);
      input.Sync();
      QTimer::singleShot(50, qApp, [&] { next(); });
      return;
    }
    input.Release();
    input.Sync();
  };
  QTimer::singleShot(500, qApp, [&] { next(); });
  ASSERT_TRUE(pump_until([&] { return form.Document().Current() != root; }, 8000)) << "imported";
  EXPECT_TRUE(asked);
  std::shared_ptr<rSkinSingleRoot> merged = form.Document().Current();
  ASSERT_EQ(merged->List()->Count(), entries_before + 4);
  EXPECT_EQ(merged->List()->EntryAt(entries_before + 3)->name, "box");
  EXPECT_TRUE(form.Modified());
  pump(400);
  save_window_shot(form, "designer_import_merged.png");

  // Saved and read back: merged.
  const std::string file = (fs::path(dir.path()) / "merged.VectorCalloutTool").string();
  ASSERT_TRUE(form.SaveToolDocument(file));
  std::shared_ptr<rSkinSingleRoot> again = designer_test::load_tool(file, TOOL_TEXT, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(import_test::names(again->List()), import_test::names(merged->List()));
  form.SetModified(false);
  form.close();
}
