// Drags on the designer's real canvas under openbox, through XTest as a user's hand makes
// them: a callout tool with a rectangle, a circle and a path open one to one, a rectangle's
// corner dragged with Shift held, its body with Ctrl, a path's neighbouring point, a band
// dragged with the Zoom tool and Shift-clicked back, and the marks at 400 %. The screenshots
// (designer_canvas_*.png in ZEF_SCREENSHOT_DIR) are for a person to look at.
#include "designer/window/form_designer.h"

#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/window/com_designer_startup.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace qln_test;

// XTest with a modifier held across a drag.
class cHandInput : public cX11Input {
public:
  void Hold(const char* key, bool down) {
    const KeyCode code = XKeysymToKeycode(Connection(), XStringToKeysym(key));
    XTestFakeKeyEvent(Connection(), code, down ? True : False, CurrentTime);
    Sync();
  }
};

class TCanvasX11Designer : public TFormDesigner {
public:
  bool ConfirmDiscard(const std::string&) override { return false; }
};

constexpr const char* cnX11Shapes =
    "~{draw_rectangle <entry;name=r;x=10;y=10;dx=100;dy=50>}"
    "~{draw_circle <entry;name=c;x=60;y=200;r=20>}"
    "~[draw_path <entry;name=p>]~{moveto <x=40;y=280>}~{lineto <x=140;y=300>}~{lineto <x=90;y=330>}~]";


TEST_F(OnX11, TheCanvasIsEditedWithTheMouse) {
  cDesignerUnits units;
  cHandInput hand;
  TCanvasX11Designer form;
  form.move(120, 60);
  form.resize(1200, 860);
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.isActiveWindow(); }));
  auto made = page_test::tool_from(cnX11Shapes);
  ASSERT_NE(made, nullptr);
  page_test::cCountingTool* tool = made.get();
  open_document(form, std::move(made));
  form.SelectEditorClick();
  form.EditorTabs()->setCurrentIndex(1);
  TDrawControl& canvas = *form.Canvas();
  canvas.SetDesignSize(true, 250, 350);
  form.ShowCanvasBackground();
  form.Zoom11Click();
  auto* overlay = dynamic_cast<TDesignEditScene*>(canvas.OverlayScene());
  ASSERT_NE(overlay, nullptr);
  const auto select = [&](const char* name) {
    rDrawEntry* entry = entry_find_by_name_deep(tool->List(), name);
    ASSERT_TRUE(form.SelectElementNode(tool->List(), entry));
    pump(300);
  };
  // A design point on the screen, as the overlay's last pass mapped it.
  const auto on_screen = [&](double x, double y) {
    matrix_transform_point(overlay->ViewMatrix(), x, y);
    return canvas.mapToGlobal(QPointF(x - canvas.GetScrollX(), y - canvas.GetScrollY())).toPoint();
  };
  const auto field = [&](const char* name) { return form.PropertyPage()->ValueField(name)->Text(); };
  // The pointer onto a handle until the canvas's tick finds it there.
  const auto hover = [&](QPoint at, uint8_t code) {
    return point_at(hand, canvas, at) && pump_until([&] { return canvas.HoverCode() == code; }, 3000);
  };
  // A drag in steps with the button held; the screenshot before the release shows the preview.
  const auto drag = [&](QPoint from, QPoint by, const char* shot) {
    hand.Press();
    for (int32_t step = 1; step <= 5; ++step) {
      hand.MoveTo(from.x() + by.x() * step / 5, from.y() + by.y() * step / 5);
      hand.Sync();
      pump(40);
    }
    pump(200);
    if (shot) save_window_shot(form, shot);
    hand.Release();
    hand.Sync();
    pump(300);
  };

  select("r");
  pump(300);
  save_window_shot(form, "designer_canvas_rectangle_selected.png");

  // ---- the top-left corner with Shift: about the centre ----
  ASSERT_TRUE(hover(on_screen(3, 3), HANDLE_CORNER_TL));
  hand.Hold("Shift_L", true);
  drag(on_screen(3, 3), QPoint(5, 5), "designer_canvas_corner_shift_preview.png");
  hand.Hold("Shift_L", false);
  EXPECT_EQ(field("valX1"), "15");
  EXPECT_EQ(field("valY1"), "15");
  EXPECT_EQ(field("valX2"), "90");
  EXPECT_EQ(field("valY2"), "40");
  EXPECT_TRUE(form.Modified());
  save_window_shot(form, "designer_canvas_corner_shift_done.png");

  // ---- the body with Ctrl: y only ----
  ASSERT_TRUE(hover(on_screen(60, 35), HANDLE_BODY));
  hand.Hold("Control_L", true);
  drag(on_screen(60, 35), QPoint(30, 20), nullptr);
  hand.Hold("Control_L", false);
  EXPECT_EQ(field("valX1"), "15");
  EXPECT_EQ(field("valY1"), "35");

  // ---- a path's previous point: selected on the page, then dragged ----
  select("p");
  auto* page = dynamic_cast<TEditObjPath*>(form.PropertyPage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pump_until([&] { return page->CurrentEntry() != nullptr; }));
  page->SelectNext();
  pump(400);
  ASSERT_TRUE(hover(on_screen(40, 280), HANDLE_PATH_PREVIOUS));
  drag(on_screen(40, 280), QPoint(20, -12), "designer_canvas_path_point_preview.png");
  EXPECT_EQ(field("valX1"), "60");
  EXPECT_EQ(field("valY1"), "268");

  // ---- the Zoom tool's band, and Shift-click back ----
  select("r");
  const int32_t zoom = canvas.Zoom();
  form.SelectZoomTool(false);
  ASSERT_TRUE(point_at(hand, canvas, on_screen(0, 0)));
  drag(on_screen(0, 0), on_screen(130, 80) - on_screen(0, 0), "designer_canvas_zoom_band.png");
  EXPECT_GT(canvas.Zoom(), zoom);
  pump(500);
  save_window_shot(form, "designer_canvas_zoomed_in.png");
  hand.Hold("Shift_L", true);
  ASSERT_TRUE(point_at(hand, canvas, canvas.mapToGlobal(QPoint(200, 200))));
  hand.Click();
  hand.Hold("Shift_L", false);
  EXPECT_TRUE(pump_until([&] { return canvas.Zoom() == zoom; }));
  EXPECT_TRUE(canvas.OneToOne()) << "the view as it was";
  EXPECT_TRUE(canvas.ZoomHistory().empty());

  // ---- the zoom bar: "+", "Fit", "1:1"; the handles keep their size at 400 % ----
  form.SelectEditTool(false);
  auto* track = form.findChild<QSlider*>("TrackZoom1");
  ASSERT_TRUE(point_at(hand, *form.findChild<QToolButton*>("ZoomPlus")));
  hand.Click();
  ASSERT_TRUE(pump_until([&] { return canvas.Zoom() != zoom; }));
  save_window_shot(form, "designer_canvas_zoom_plus.png");
  ASSERT_TRUE(point_at(hand, *form.findChild<QToolButton*>("ZoomFit")));
  hand.Click();
  ASSERT_TRUE(pump_until([&] { return !canvas.OneToOne() && canvas.Zoom() == 100; }));
  pump(400);
  save_window_shot(form, "designer_canvas_fit.png");
  track->setValue(400);
  ASSERT_EQ(canvas.Zoom(), 400);
  // The circle stays in view about the centre: its marks keep their pixel size.
  select("c");
  ASSERT_TRUE(point_at(hand, canvas));
  pump(800);
  save_window_shot(form, "designer_canvas_400.png");
  ASSERT_TRUE(point_at(hand, *form.findChild<QToolButton*>("Zoom11")));
  hand.Click();
  ASSERT_TRUE(pump_until([&] { return canvas.OneToOne(); }));
  pump(400);
  save_window_shot(form, "designer_canvas_one_to_one.png");
  form.close();
}

}  // namespace
