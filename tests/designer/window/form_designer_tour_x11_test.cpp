// The designer's windows toured on a real display as a user meets them, each checked whole
// (nothing cut, no scroll bar where the window has its room) and legible (text at 4.5:1 or
// more), with screenshots for a person to look at (designer_tour_*.png in
// ZEF_SCREENSHOT_DIR): the start page at the window's first size, maximised and after a
// tool was closed; every property page docked in the editor pane at the splitter's first
// place; the element tree's column; and the pages' dialogs "Image Crop", "SVG Path", the
// colour mixer and the gradient editor, at first show, after Tab and Tab Tab, with the
// pointer over the first button, after Return and, opened again, after Escape.
#include "designer/window/form_designer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/widgets/qln_heading.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_design_view.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_color.h"
#include "designer/pages/edit_obj_gradient.h"
#include "designer/pages/edit_obj_image.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/pages/form_edit_crop.h"
#include "designer/pages/form_svg_path_text.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/raster/zef_colors.h"
#include "framework/vector/zef_svg.h"
#include "tests/designer/window/com_builtin_tools.h"
#include "tools/dialogs/form_gradient.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;
using designer_test::builtin_tool;

// The tool as the window's document, of its kind, its tree in the editor pane.
void open_tool(TFormDesigner& form, std::shared_ptr<rSkinSingleRoot> tool, uint8_t kind, uint8_t subtype) {
  open_document(form, std::move(tool), kind, subtype);
  form.SelectEditorClick();
  form.EditorTabs()->setCurrentIndex(1);
}

// Every entry of the tree, depth first, with the list that holds it; the branches made as
// the tree makes them when a user opens them.
std::vector<std::pair<cDrawEntries*, rDrawEntry*>> tree_entries(QAbstractItemModel& model,
                                                                const QModelIndex& parent = {}) {
  std::vector<std::pair<cDrawEntries*, rDrawEntry*>> found;
  if (model.canFetchMore(parent)) model.fetchMore(parent);
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    const rTreeNodeData* node = cElementTreeModel::Node(index);
    if (node && node->entry) found.emplace_back(node->list, node->entry);
    const auto below = tree_entries(model, index);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// The best contrast a part of the greeting reaches against the card's band on its row (read
// left of the text): a legible colour reaches far above 4.5:1 inside its glyphs.
double greeting_contrast(const QImage& shot, int32_t band_x, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  double best = 1;
  for (int32_t y = std::max(y1, 0); y < std::min(y2, shot.height()); ++y) {
    const QColor band = shot.pixelColor(band_x, y);
    const uint32_t under = color_rgb(uint8_t(band.red()), uint8_t(band.green()), uint8_t(band.blue()));
    for (int32_t x = std::max(x1, 0); x < std::min(x2, shot.width()); ++x) {
      const QColor p = shot.pixelColor(x, y);
      best = std::max(best, color_contrast(color_rgb(uint8_t(p.red()), uint8_t(p.green()), uint8_t(p.blue())), under));
    }
  }
  return best;
}

// The start card's rectangle on the canvas, in the canvas's pixels.
QRect start_card(TDrawControl& canvas) {
  const rDesignView view = canvas.View();
  rRectD rect;
  design_view_matrix(view, view.extent_width, view.extent_height, rect);
  return QRect(QPoint(int(rect.x1), int(rect.y1)), QPoint(int(rect.x2) - 1, int(rect.y2) - 1))
      .translated(-canvas.GetScrollX(), -canvas.GetScrollY());
}

}  // namespace

// The start page as the window first shows it, maximised, and after a tool was opened and
// closed again: the greeting legible on its band in both its parts, the card whole on the
// canvas (the logo tile at its foot included) and back at its first size after Close.
TEST_F(OnX11, TheStartPageLegibleAndWhole) {
  cDesignerUnits units;
  TFormDesigner form;
  form.move(120, 80);
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.isActiveWindow(); }));
  pump(400);
  TDrawControl& canvas = *form.Canvas();
  auto check_card = [&](const char* when) {
    SCOPED_TRACE(when);
    pump(400);
    const QRect card = start_card(canvas);
    EXPECT_TRUE(QRect(QPoint(0, 0), canvas.size()).contains(card)) << "the card whole on the canvas";
    const double scale = card.width() / cnDesignDefaultWidth;
    // The logo link hangs below the card, as tall as its picture's proportions make it.
    const rStartTile& logo = *gDesignerStartTiles.site;
    rRectD box{};
    logo.svg->Bounds(box);
    const double logo_bottom = card.top() + (logo.y + logo.width * (box.y2 - box.y1) / (box.x2 - box.x1)) * scale;
    EXPECT_LE(logo_bottom, canvas.height()) << "the logo whole on the canvas";
    const int32_t top = card.top() + int32_t(5 * scale), bottom = card.top() + int32_t(45 * scale);
    const int32_t left = card.left() + int32_t(20 * scale), right = card.right() - int32_t(20 * scale);
    const int32_t quarter = (right - left) / 4;
    const int32_t band_x = card.left() + int32_t(4 * scale);
    // The page renders on the canvas's thread: a slow pass is waited for.
    QImage shot;
    double welcome = 1, name = 1;
    pump_until([&] {
      shot = grab_widget_on_screen(canvas);
      welcome = greeting_contrast(shot, band_x, left, left + quarter, top, bottom);
      name = greeting_contrast(shot, band_x, right - 2 * quarter, right, top, bottom);
      return welcome >= 4.5 && name >= 4.5;
    }, 5000);
    shot.save(screenshot_path(std::string("designer_tour_start_") + when + ".png"));
    EXPECT_GE(welcome, 4.5) << "Welcome to";
    EXPECT_GE(name, 4.5) << "the name";
    return card;
  };
  const QRect first = check_card("first");
  const QRect first_place = form.geometry();
  const QSize first_canvas = canvas.size();
  // The tour after the look: its Return presses the focused tool button (a zoom).
  window_tour(input, form, leftmost_button(form), "designer_tour_start");
  if (!form.AutoFit()) form.ZoomFitClick();  // fitted again, auto-fit on
  form.showMaximized();
  pump_until([&] { return form.isMaximized(); });
  check_card("maximised");
  form.showNormal();
  pump_until([&] { return !form.isMaximized(); });
  // A wide, low window (a maximised one on a wide screen) fits the card to the canvas's
  // height: the logo under the card stays in view.
  form.setGeometry(20, 40, 1240, 520);
  pump_until([&] { return form.height() < 600; });
  check_card("wide");
  form.setGeometry(first_place);
  EXPECT_TRUE(pump_until([&] { return canvas.size() == first_canvas; }));
  pump(300);
  // A tool opened as Open shows it (one to one where it fits), then closed.
  open_tool(form, designer_test::builtin_callout(), TOOL_TEXT, 0);
  form.ShowOpenedDocument();
  pump(300);
  form.Command("actionClose")->trigger();
  ASSERT_EQ(form.Document().Current(), nullptr);
  const QRect after = check_card("after_close");
  EXPECT_EQ(after.size(), first.size()) << "the card back at its first size";
  form.close();
}

// Every property page the built-in tools hold, docked in the editor pane with the splitter
// where the window first puts it: each control inside its page (a page taller than the
// pane scrolls rather than squeezing its rows) and each one-line caption whole.
TEST_F(OnX11, EveryPageDockedAtTheFirstSplitterIsWhole) {
  cDesignerUnits units;
  TFormDesigner form;
  form.move(60, 40);
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.isActiveWindow(); }));
  const struct {
    const char* file;
    uint8_t kind, subtype;
  } tools[] = {
      {"Callout.VectorCalloutTool", TOOL_TEXT, 0},        {"Magnifier.VectorMagnifierTool", TOOL_MAGNIFIER, 0},
      {"Shape.VectorShapeTool", TOOL_TYPE, 4},            {"Text.VectorTextTool", TOOL_TYPE, 5},
      {"Line.VectorLineTool", TOOL_TYPE, 1},              {"Rectangle.VectorRectangleTool", TOOL_TYPE, 3},
      {"Ellipse.VectorEllipseTool", TOOL_TYPE, 2},
  };
  std::set<int> seen;
  std::map<int, std::vector<std::string>> cut;
  for (const auto& t : tools) {
    SCOPED_TRACE(t.file);
    std::shared_ptr<rSkinSingleRoot> tool = builtin_tool(t.file, t.kind, t.subtype);
    ASSERT_TRUE(tool);
    open_tool(form, tool, t.kind, t.subtype);
    ASSERT_TRUE(pump_until([&] { return form.ElementTree()->isVisible(); }));
    QTreeView& tree = *form.ElementTree();
    tree.expandAll();
    pump(300);
    // Every row's caption whole in the column, the column at least as wide as the pane.
    const int32_t column_right = tree.header()->sectionViewportPosition(0) + tree.columnWidth(0);
    EXPECT_GE(tree.columnWidth(0), tree.viewport()->width()) << "the column fills the pane";
    for (const auto& [list, entry] : tree_entries(*form.TreeModel())) {
      const QModelIndex index = form.TreeModel()->IndexOf(form.TreeModel()->FindEntry(list, entry));
      QStyleOptionViewItem option;
      option.initFrom(&tree);
      const int32_t needed = tree.visualRect(index).left() + tree.itemDelegate()->sizeHint(option, index).width();
      EXPECT_LE(needed, column_right) << index.data().toString().toStdString();
    }
    save_window_shot(form, std::string("designer_tour_tree_") + t.file + ".png");
    for (const auto& [list, entry] : tree_entries(*form.TreeModel())) {
      form.SelectElementNode(list, entry);
      TEditObjBase* page = form.PropertyPage();
      if (!page || !seen.insert(page->PageClass()).second) continue;
      pump(250);
      const std::string name = "designer_tour_page_" + std::to_string(int(page->PageClass()));
      save_window_shot(form, name + ".png");
      for (const std::string& part : window_clipped_parts(*page, eScrolledBody::Reachable))
        cut[page->PageClass()].push_back(part);
    }
  }
  for (const auto& [page_class, parts] : cut)
    for (const std::string& part : parts) ADD_FAILURE() << "page " << page_class << ": " << part;
  std::string pages;
  for (int page_class : seen) pages += std::to_string(page_class) + " ";
  std::printf("pages toured: %s\n", pages.c_str());
  form.Document().Replace(nullptr);
  form.HideElementTree();
  form.close();
}

namespace {

// A tool with an element for each of the pages' dialogs: a picture element whose crop frame
// starts 50 pixels in (the longest frame caption of its size), a path, a fill colour, and a
// gradient that fills a rectangle.
std::unique_ptr<page_test::cCountingTool> dialogs_tool() {
  return page_test::tool_from(
      "~{draw_image <entry;name=img;x=0;y=0;width=150;height=100;angle=0;cx1=50>}"
      "~[draw_path <entry;name=path>]~{moveto <x=10;y=20>}~{lineto <x=60;y=80>}~]"
      "~<fillcolor=[255,0,0,128];name=fill>"
      "~[gradient <name=grad;kind=LINEAR_X>]~]~<fillgradient=\"grad\">"
      "~{draw_rectangle <entry;name=box;x=20;y=20;dx=120;dy=80>}");
}

// The page of the named element, docked in the window.
template <class T>
T* docked_page(TFormDesigner& form, page_test::cCountingTool& tool, const char* name) {
  rDrawEntry* entry = page_test::entry_named(tool.List(), name);
  if (!entry || !form.SelectElementNode(tool.List(), entry)) return nullptr;
  pump(200);
  return dynamic_cast<T*>(form.PropertyPage());
}

}  // namespace

// The pages' dialogs as a user meets them over a tool in the window: "Image Crop" (its
// captions whole at its first size, its heading's picture), "SVG Path" (its heading's
// picture), the colour mixer, the gradient editor (its heading naming it, the canvas behind
// it still showing the design) and "Can't Use Reference Name" (its text whole at its size,
// without a scroll bar); each whole at first show.
TEST_F(OnX11, ThePagesDialogsTouredWhole) {
  cDesignerUnits units;
  TFormDesigner form;
  form.resize(1100, 760);
  form.move(60, 40);
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.isActiveWindow(); }));
  auto made = dialogs_tool();
  ASSERT_TRUE(made);
  page_test::cCountingTool& tool = *made;
  open_tool(form, std::move(made), TOOL_TEXT, 0);
  form.Canvas()->SetDesignSize(true, 250, 200);
  ASSERT_TRUE(pump_until([&] { return form.ElementTree()->isVisible(); }));
  const auto first = [](QWidget& shown) { return leftmost_button(shown); };

  TEditObjImage* image = docked_page<TEditObjImage>(form, tool, "img");
  ASSERT_NE(image, nullptr);
  answer<TFormEditCrop>([&](TFormEditCrop& crop) {
    EXPECT_TRUE(crop.findChild<TQLNHeading*>("QLNHeading1")->HeadingScene().icon_image) << "the heading's picture";
  });
  tour_modal<TFormEditCrop>(input, "designer_tour_crop", [&] { image->CropClicked(); }, first);

  TEditObjPath* path = docked_page<TEditObjPath>(form, tool, "path");
  ASSERT_NE(path, nullptr);
  answer<TFormSvgPathText>([&](TFormSvgPathText& svg) {
    EXPECT_TRUE(svg.Heading()->HeadingScene().icon_image) << "the heading's picture";
  });
  tour_modal<TFormSvgPathText>(input, "designer_tour_svg_path", [&] { path->AddSvgPath(true); }, first);

  TEditObjColor* colour = docked_page<TEditObjColor>(form, tool, "fill");
  ASSERT_NE(colour, nullptr);
  tour_modal<TFormColor>(input, "designer_tour_colour", [&] { colour->MixerClick(); }, first);

  TEditObjGradient* gradient = docked_page<TEditObjGradient>(form, tool, "grad");
  ASSERT_NE(gradient, nullptr);
  pump(500);
  const QImage before = form.Canvas()->grab().toImage();
  answer<TFormGradient>([&](TFormGradient& editor) {
    EXPECT_EQ(editor.MainHeading()->HeadingScene().caption_text, "Gradient Editor");
    pump(500);
    const QImage behind = form.Canvas()->grab().toImage();
    int32_t changed = 0;
    for (int32_t y = 0; y < behind.height(); y += 2)
      for (int32_t x = 0; x < behind.width(); x += 2) changed += behind.pixel(x, y) != before.pixel(x, y);
    EXPECT_LT(changed, behind.width() * behind.height() / 4 / 50) << "the canvas keeps the design behind the editor";
    behind.save(screenshot_path("designer_tour_gradient_canvas_behind.png"));
    grab_screen().save(screenshot_path("designer_tour_gradient_screen.png"));
  });
  tour_modal<TFormGradient>(input, "designer_tour_gradient", [&] { gradient->DefineGradient(); }, first);

  TEditObjBase* box = docked_page<TEditObjBase>(form, tool, "box");
  ASSERT_NE(box, nullptr);
  answer<TFormDlg>([&](TFormDlg& message) {
    pump(300);
    EXPECT_FALSE(message.InfoControl()->VerticalBar().shown) << "the text whole at the box's size";
  });
  tour_modal<TFormDlg>(input, "designer_tour_reference_name", [&] { box->CheckReferenceName("2path"); }, first);

  form.Document().Replace(nullptr);
  form.HideElementTree();
  form.close();
}
