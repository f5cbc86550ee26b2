// The selected element's marks on the real canvas under Xvfb: the built-in callout tool with
// an arc, a path, a matrix and a custom origin added, drawn fitted by the design scene, and
// the canvas's own overlay scene marking the element the edit context selects, as the
// element tree selects it (with the element's property page shown), one after another,
// straight and with the view turned 30 degrees. The marks show on the screen where the
// canvas's hit tests hold them, the pointer over a handle hovers it through the canvas's
// tick, and each canvas is saved for a person to look at.
#include <QHBoxLayout>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_document_slot.h"
#include "designer/model/com_edit_context.h"
#include "designer/pages/edit_obj_list.h"
#include "designer/pages/edit_obj_path.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_shapes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_hittest.h"
#include "tests/designer/designer_x11.h"

namespace {

class cMarksWindow : public iDesignWindow {
public:
  cDocumentSlot& DesignDocument() override { return slot; }
  void ShowZoom(const std::string&, int32_t) override {}
  void SetUpdating(bool) override {}
  bool AutoFit() const override { return false; }
  void SetAutoFit(bool) override {}
  int32_t Rotation() const override { return 0; }
  rRotationDeferral& RotationDeferral() override { return deferral; }
  void SetRotation(int32_t, bool) override {}
  void ShowHint(const std::string&) override {}
  void InsertTick() override {}
  uint8_t SelectedElementKind() override { return 0; }
  void ZoomStep(bool) override {}
  void StepPathPoint(bool) override {}
  void PopupToolsMenu(const QPoint&) override {}
  void MergeHelpUpdates() override {}

  cDocumentSlot slot;
  rRotationDeferral deferral;
};

// The built-in callout tool with the elements of the other kinds added at its end (a path
// turned by a matrix it names; the matrix after the custom origin, so that its marks stand
// about that origin).
std::shared_ptr<rSkinSingleRoot> callout_tool() {
  std::ifstream file(zef_test::source_file("resources/tools/embed_callout1.txt"), std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  std::string text = read.str();
  const std::string added =
      "~{draw_circle <entry;name=arc;x=60;y=150;r=30;partial=ARC;start=20;sweep=160>}\r\n"
      "~[draw_path <entry;name=path>]~{moveto <x=140;y=120>}~{lineto <x=230;y=130>}"
      "~{quadto <cx=240;cy=180;x=190;y=190>}~{lineto <x=150;y=170>}~{close}~]\r\n"
      "~[matrix <entry;name=turn>]~{rotate <angle=20>}~]\r\n"
      "~[draw_path <entry;name=turned;transform=\"turn\">]~{moveto <x=60;y=80>}~{lineto <x=140;y=70>}"
      "~{lineto <x=130;y=110>}~{close}~]\r\n"
      "~{origin <name=org;kind=CUSTOM;sx=120;sy=60>}\r\n"
      "~[matrix <entry;name=mx>]~{scale <x=0.6;y=0.4>}~]\r\n";
  const size_t end = text.rfind("~]");
  if (end == std::string::npos) return nullptr;
  text.insert(end, added);
  auto tool = std::make_shared<rSkinToolText>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) return nullptr;
  return tool;
}

// What the canvas's hit test of the code holds, in layer pixels: its bounds and its middle
// (empty bounds for nothing).
struct rHitArea {
  QRect bounds;
  QPoint middle;
};
rHitArea hit_area(TDrawControl& control, uint8_t code) {
  cHitTest* hit = control.HitTest(code);
  int64_t sx = 0, sy = 0, n = 0;
  QRect bounds;
  const int32_t w = std::max(control.ExtentWidth(), control.width()), h = std::max(control.ExtentHeight(), control.height());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (hit->HitAtF(x + 0.5, y + 0.5) != 0) {
        sx += x, sy += y, ++n;
        bounds |= QRect(x, y, 1, 1);
      }
  return {bounds, n ? QPoint(int(sx / n), int(sy / n)) : QPoint(-1, -1)};
}

// The pixels of the area that differ between two screens.
int32_t changed_pixels(const QImage& a, const QImage& b, const QRect& area) {
  int32_t n = 0;
  for (int32_t y = area.top(); y <= area.bottom(); ++y)
    for (int32_t x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST_F(OnX11, TheSelectedElementsMarksSitOnItAtTheirPixelSize) {
  cMarksWindow window;
  rEditContext context;
  QWidget top;
  top.setWindowTitle("Design Marks");
  auto* row = new QHBoxLayout(&top);
  row->setContentsMargins(0, 0, 0, 0);
  auto* control = new TDrawControl(&top, &window);
  row->addWidget(control);
  top.resize(1000, 700);
  top.move(100, 60);
  TDesignCanvasScene background;
  TDrawScene design(&window.slot);
  TDesignEditScene overlay(control, &context);
  std::shared_ptr<rSkinSingleRoot> tool = callout_tool();
  ASSERT_TRUE(tool);
  window.slot.Replace(tool);
  ASSERT_TRUE(qln_test::show_for_input(input, top, *control));
  ASSERT_TRUE(qln_test::pump_until([&] { return control->width() == 1000; }));
  control->SetScenes(&design, &overlay, &background);
  control->SetDesignSize(true, tool->width, tool->height);
  control->SetTool(DESIGN_TOOL_EDIT);
  background.SetPattern(0);

  cDrawEntries* list = tool->List();
  rDrawEntry* rectangle = entry_find_deep(list, DK_RECTANGLE, ROLE_SHAPE, false);
  ASSERT_NE(rectangle, nullptr);
  // The callout's body, rounded.
  rectangle_of_entry(rectangle)->SetCRNumber(tool.get(), 12);
  rDrawEntry* path = page_test::entry_named(list, "path");
  rDrawEntry* matrix = page_test::entry_named(list, "mx");
  ASSERT_NE(path, nullptr);
  ASSERT_NE(matrix, nullptr);
  struct rSelection {
    const char* name;
    rDrawEntry* entry;
    int32_t row;    // the row the page selects (its path point or matrix operation); 0: none
    uint8_t probe;  // a handle that must show, and hover under the pointer
  } selections[] = {
      {"rounded_rectangle", rectangle, 0, HANDLE_CORNER_BR},
      {"arc", page_test::entry_named(list, "arc"), 0, HANDLE_POINT_1},
      {"path_point_2", path, 2, HANDLE_PATH_POINT},
      {"path_point_3", path, 3, HANDLE_PATH_PREVIOUS},
      {"turned_path_point_2", page_test::entry_named(list, "turned"), 2, HANDLE_PATH_POINT},
      {"matrix_scale", matrix, 1, HANDLE_CORNER_BR},
      {"custom_origin", page_test::entry_named(list, "org"), 0, HANDLE_POINT_2},
      {"router", entry_find_deep(list, DK_OBJECT, ROLE_ROUTER, false), 0, HANDLE_CORNER_TL},
  };
  page_test::cRecordingPageHost host;
  // The screen's pixel at a layer pixel of the canvas.
  auto global = [&](QPoint layer) {
    return control->mapToGlobal(QPoint(layer.x() - control->GetScrollX(), layer.y() - control->GetScrollY()));
  };
  auto redraw = [&] {
    overlay.Invalidate(true, 0, 0);
    control->update();
  };
  for (double angle : {0.0, 30.0}) {
    gCanvasRotation = angle;
    control->TurnChanged();
    {
      std::lock_guard hold(context.lock);
      context.SelectElement(nullptr, nullptr, nullptr);
    }
    redraw();
    qln_test::pump_until([&] { return !control->LayerBusy(); });
    qln_test::pump(250);
    const QImage bare = qln_test::grab_screen();
    for (const rSelection& s : selections) {
      SCOPED_TRACE(std::string(s.name) + (angle == 0 ? "" : " turned"));
      ASSERT_NE(s.entry, nullptr);
      // The tree's selection: the element's page shown beside the canvas, its row chosen.
      std::unique_ptr<TEditObjBase> page = property_page_create(s.entry, list, host);
      ASSERT_TRUE(page);
      host.Attach(*page, *tool, s.entry);
      page->move(1105, 60);
      page->show();
      auto* listed = dynamic_cast<TEditObjListBase*>(page.get());
      if (listed) ASSERT_TRUE(qln_test::pump_until([&] { return !listed->BuildPending(); }));
      if (s.row > 0) {
        ASSERT_NE(listed, nullptr);
        listed->EntryList().SelectRow(s.row);
      }
      {
        std::lock_guard hold(context.lock);
        context.SelectElement(s.entry, tool.get(), page.get());
      }
      redraw();
      EXPECT_TRUE(qln_test::pump_until([&] { return !control->HitTest(s.probe)->IsEmpty(); }));
      qln_test::pump_until([&] { return !control->LayerBusy(); });
      qln_test::pump(250);
      // The overlay's picture stands where the composition scrolls the canvas to, so that
      // marks near the window's edge are not cut off.
      const rCompositeLayer* layer = overlay.Layer();
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->rendered_view_y, layer->y - control->GetScrollY());
      EXPECT_EQ(layer->rendered_view_x, layer->x - control->GetScrollX());
      // The handle shows where it answers: its outline is drawn over what was there.
      const rHitArea handle = hit_area(*control, s.probe);
      ASSERT_FALSE(handle.bounds.isEmpty());
      const QPoint on_screen = global(handle.middle);
      const QImage screen = qln_test::save_window_shot(top, std::string("designer_marks_") + s.name +
                                                                (angle == 0 ? "" : "_turned") + ".png");
      const QRect area(global(handle.bounds.topLeft()), handle.bounds.size());
      EXPECT_GE(changed_pixels(screen, bare, area), handle.bounds.width()) << "the handle at " << on_screen.x() << ", " << on_screen.y();
      // The pointer over it: the tick hovers it.
      ASSERT_TRUE(qln_test::point_at(input, *control, on_screen));
      EXPECT_TRUE(qln_test::pump_until([&] { return control->HoverCode() == s.probe; }))
          << "hovered " << int(control->HoverCode());
      input.MoveTo(20, 20);
      input.Sync();
      {
        std::lock_guard hold(context.lock);
        context.SelectElement(nullptr, nullptr, nullptr);
      }
      property_page_close(page);
    }
  }
  gCanvasRotation = 0;
  redraw();
  window.slot.Replace(nullptr);
}

}  // namespace
