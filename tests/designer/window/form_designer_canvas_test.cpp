// The design canvas edited with the mouse offscreen, in the real window over a callout tool:
// drags played with QTest on the handles the overlay drew (one to one, so a design unit is a
// pixel), the release committing through the element's page, the click selection and tool
// 0, the Pan tool, the Zoom tool's band and its step back, and the zoom bar's steps, "Fit" and
// "1:1".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_marks.h"
#include "framework/render/context/zef_hittest.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_design_view.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/window/com_designer_browse.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/widgets/qln_label.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/model/com_skins.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"

namespace {

namespace fs = std::filesystem;
using page_test::cCountingTool;
using page_test::tool_from;

class TCanvasDesigner : public TFormDesigner {
public:
  bool ConfirmDiscard(const std::string&) override { return false; }
  // The pages' questions ("Convert Arcs ?"), answered as told.
  int32_t Message(const rMessageBoxOptions& options) override {
    asked.push_back(options.title);
    return answer;
  }
  std::vector<std::string> asked;
  int32_t answer = DLG_RESULT_NO;
};

constexpr const char* cnShapes =
    "~{draw_rectangle <entry;name=r;x=10;y=10;dx=100;dy=50>}"
    "~{draw_circle <entry;name=c;x=60;y=200;r=20>}"
    "~[draw_path <entry;name=p>]~{moveto <x=40;y=280>}~{lineto <x=140;y=300>}~{lineto <x=90;y=330>}~]"
    "~[draw_path <entry;name=arc>]~{moveto <x=150;y=120>}~{arcto <rx=30;ry=30;large=no;sweep=yes;x=210;y=120>}~]"
    "~[draw_path <entry;name=base>]~{moveto <x=20;y=250>}~{lineto <x=230;y=250>}~]"
    "~[draw_string <entry;name=t;x=0;y=0;text=\"Along the line\";onpath=yes;path1=\"base\">]~]";

class DesignerCanvas : public DesignerUnits {
protected:
  void SetUp() override {
    DesignerUnits::SetUp();
    RegisterHeadingPictures();
    TFormDesigner::SetMenuRunner([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
    form = std::make_unique<TCanvasDesigner>();
    form->resize(1200, 900);
    form->show();
    auto made = tool_from(cnShapes);
    ASSERT_NE(made, nullptr);
    tool = made.get();
    open_document(*form, std::move(made));
    form->SelectEditorClick();
    form->EditorTabs()->setCurrentIndex(1);
    zef_test::run_events_until([&] { return form->ElementTree()->isVisible(); }, 2000);
    Canvas().SetDesignSize(true, 250, 350);
    // One to one: a design unit is a pixel, so QTest's whole pixels drag exact amounts.
    form->Zoom11Click();
    ASSERT_TRUE(Canvas().OneToOne());
  }
  void TearDown() override {
    TFormDesigner::SetMenuRunner(nullptr);
    form->HideElementTree();
    form.reset();
    DesignerUnits::TearDown();
  }

  TDrawControl& Canvas() { return *form->Canvas(); }
  TDesignEditScene& Overlay() { return *dynamic_cast<TDesignEditScene*>(Canvas().OverlayScene()); }
  // Selects the element's node: its page shows and the edit context holds it.
  void Select(const std::string& name) {
    rDrawEntry* entry = entry_find_by_name_deep(tool->List(), name);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(form->SelectElementNode(tool->List(), entry));
    ASSERT_NE(form->PropertyPage(), nullptr);
    Settle();
  }
  // The design pass done (its hit tests recorded) and the overlay drawn over it.
  // The overlay only tries the document's lock: while a design pass holds it, it keeps its
  // picture and asks again on the next tick; and a composition stops at a busy layer.
  void Settle() {
    for (int32_t round = 0; round < 100; ++round) {
      Canvas().Compose();
      // Every layer, not the design scene alone: a composition stops at any busy layer, and
      // without waiting for it the rounds would run out before its thread is done.
      zef_test::run_events_until([&] { return !AnyLayerBusy(); }, 5000);
      Overlay().Invalidate(true, 0, 0);
      Canvas().Compose();
      // A composition stops at a busy layer: the overlay above it did not draw then.
      if (!Canvas().OverlayRetryPending() && !Canvas().LayerBusy()) return;
      bool handled = false;
      Canvas().HoverTick(-1, -1, handled);  // takes the retry
    }
    ADD_FAILURE() << "the overlay never found the document free";
  }
  bool AnyLayerBusy() {
    for (int32_t i = 0; i < Canvas().LayerCount(); ++i)
      if (Canvas().LayerAt(i)->scene->IsBusy()) return true;
    return false;
  }
  // A design point in the canvas's client pixels.
  QPoint At(double x, double y) {
    matrix_transform_point(Overlay().ViewMatrix(), x, y);
    return QPoint(int(std::lround(x)) - Canvas().GetScrollX(), int(std::lround(y)) - Canvas().GetScrollY());
  }
  // The pointer over a client point as the canvas's ticks find it (the first tick after the
  // pointer crossed into the picture only notes that).
  void Hover(QPoint p) {
    for (int32_t tick = 0; tick < 2; ++tick) {
      bool handled = false;
      Canvas().HoverTick(p.x(), p.y(), handled);
    }
  }
  // A drag of the handle under from by the amount, with the modifiers held throughout.
  void Drag(QPoint from, QPoint by, Qt::KeyboardModifiers mods = {}) {
    Hover(from);
    QTest::mousePress(&Canvas(), Qt::LeftButton, mods, from);
    QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, mods, from + QPoint(by.x() / 2, by.y() / 2));
    QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, mods, from + by);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, mods, from + by);
    Settle();
  }
  // A click where the pointer stands, as the tick found it.
  void Click(QPoint at, Qt::KeyboardModifiers mods = {}) {
    Hover(at);
    QTest::mouseClick(&Canvas(), Qt::LeftButton, mods, at);
  }
  std::string ZoomCaption() {
    auto* label = form->findChild<TQLNLabel*>("infoZoom");
    return label ? label->LabelScene().caption : "(none)";
  }
  std::string Field(const char* name) {
    TPageValueField* field = form->PropertyPage()->ValueField(name);
    return field ? field->Text() : "(none)";
  }

  std::unique_ptr<TCanvasDesigner> form;
  cCountingTool* tool = nullptr;
};

// Enter in a field of the element's page applies what was typed, as leaving the field does;
// elsewhere the window still keeps Enter from pressing or closing anything.
TEST_F(DesignerCanvas, EnterInAPageFieldAppliesIt) {
  Select("r");
  QLineEdit* edit = form->PropertyPage()->ValueField("valX1")->Edit();
  ASSERT_TRUE(zef_test::run_events_until([&] {
    form->activateWindow();
    edit->setFocus();
    return edit->hasFocus();
  }, 2000));
  edit->selectAll();
  QTest::keyClicks(edit, "12");
  EXPECT_TRUE(form->PropertyPage()->ValueField("valX1")->Pending());
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(form->PropertyPage()->ValueField("valX1")->Pending());
  EXPECT_EQ(Field("valX1"), "12");
  EXPECT_TRUE(form->Modified());
  Canvas().setFocus();
  ASSERT_TRUE(zef_test::run_events_until([&] { return Canvas().hasFocus(); }, 2000));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(form->PreviewKey(&enter));
}

TEST_F(DesignerCanvas, ARectanglesCornerDraggedCommitsOnceThroughItsPage) {
  Select("r");
  ASSERT_EQ(Canvas().Tool(), DESIGN_TOOL_EDIT);
  // The top-left corner handle stands 7 pixels out from the corner.
  const QPoint corner = At(3, 3);
  Hover(corner);
  ASSERT_EQ(Canvas().HoverCode(), HANDLE_CORNER_TL);
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, corner);
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, corner + QPoint(2, 2));
  // The first move marks the fields the release writes; nothing is written yet.
  EXPECT_TRUE(form->PropertyPage()->ValueField("valX1")->Pending());
  EXPECT_TRUE(form->PropertyPage()->ValueField("valY2")->Pending());
  EXPECT_EQ(Field("valX1"), "10");
  EXPECT_FALSE(form->Modified());
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, corner + QPoint(5, 5));
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, corner + QPoint(5, 5));
  EXPECT_EQ(Field("valX1"), "15");
  EXPECT_EQ(Field("valY1"), "15");
  EXPECT_EQ(Field("valX2"), "95");
  EXPECT_EQ(Field("valY2"), "45");
  EXPECT_FALSE(form->PropertyPage()->ValueField("valX1")->Pending());
  EXPECT_TRUE(form->Modified());
  EXPECT_EQ(Canvas().DragCode(), 0) << "the release ends the drag";
  Settle();

  // With Shift, about the centre: the box (15, 15, 95, 45) by (5, 5) becomes 20, 20, 85, 35.
  Drag(At(8, 8), QPoint(5, 5), Qt::ShiftModifier);
  EXPECT_EQ(Field("valX1"), "20");
  EXPECT_EQ(Field("valX2"), "85");
  EXPECT_EQ(Field("valY2"), "35");
  // The body with Ctrl moves y only.
  Drag(At(60, 37), QPoint(9, 4), Qt::ControlModifier);
  EXPECT_EQ(Field("valX1"), "20");
  EXPECT_EQ(Field("valY1"), "24");
}

// A quick drag: the pointer is already past the press when the canvas reads it, so the last
// tick found it over something else (the body, or nothing). The press takes what lies under
// itself.
TEST_F(DesignerCanvas, APressTakesTheHandleUnderItselfNotTheLastHovered) {
  struct rCase {
    const char* what;
    QPoint hovered, pressed, by;
    Qt::KeyboardModifiers mods;
    // The page's fields after it: x, y, width and height.
    const char *x1, *y1, *x2, *y2;
  };
  Select("r");
  // The rectangle at (10, 10), 100 x 50; its top-left handle stands 7 pixels out from the corner.
  const rCase cases[] = {
      {"the corner with Shift, the tick over the body", At(40, 40), At(3, 3), {6, 6}, Qt::ShiftModifier,
       "16", "16", "88", "38"},
      {"the body with Ctrl, the tick over empty canvas", At(200, 120), At(60, 37), {9, 4}, Qt::ControlModifier,
       "16", "20", "88", "38"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    Hover(c.hovered);
    QTest::mousePress(&Canvas(), Qt::LeftButton, c.mods, c.pressed);
    QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, c.mods, c.pressed + c.by);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, c.mods, c.pressed + c.by);
    Settle();
    EXPECT_EQ(Field("valX1"), c.x1);
    EXPECT_EQ(Field("valY1"), c.y1);
    EXPECT_EQ(Field("valX2"), c.x2);
    EXPECT_EQ(Field("valY2"), c.y2);
  }
}

TEST_F(DesignerCanvas, APressWithoutAMoveOrALostGrabChangesNothing) {
  Select("r");
  const QPoint corner = At(3, 3);
  Hover(corner);
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, corner);
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, corner);
  EXPECT_EQ(Field("valX1"), "10");
  EXPECT_FALSE(form->Modified());
  Settle();

  Hover(corner);
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, corner);
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, corner + QPoint(6, 6));
  EXPECT_TRUE(Canvas().Drag().preview);
  // The grab goes (another window took the pointer): the drag ends uncommitted.
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(&Canvas(), &ungrab);
  EXPECT_EQ(Canvas().DragCode(), 0);
  EXPECT_FALSE(Canvas().Drag().preview);
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, corner + QPoint(6, 6));
  EXPECT_EQ(Field("valX1"), "10");
  EXPECT_FALSE(form->Modified());
}

TEST_F(DesignerCanvas, AClickSelectsOrLeavesToolZero) {
  Select("r");
  // Empty space: tool 0 and its hint.
  Click(At(200, 120));
  EXPECT_EQ(Canvas().Tool(), DESIGN_TOOL_NONE);
  EXPECT_EQ(form->HintLabel()->text().toStdString(), "Drawing Scene - Click to Select Object ...");
  // A click on the circle selects it and gives the Edit tool back.
  Click(At(60, 200));
  EXPECT_EQ(Canvas().Tool(), DESIGN_TOOL_EDIT);
  EXPECT_EQ(form->SelectedElementKind(), DK_CIRCLE);
  Settle();
  // The circle's top side up by 10: centre y 195, radius 25.
  Drag(At(60, 173), QPoint(0, -10));
  EXPECT_EQ(Field("valY"), "195");
  EXPECT_EQ(Field("valR"), "25");
  // Tool 0 again; a click in empty space returns to the Edit tool.
  Click(At(200, 120));
  ASSERT_EQ(Canvas().Tool(), DESIGN_TOOL_NONE);
  Click(At(210, 110));
  EXPECT_EQ(Canvas().Tool(), DESIGN_TOOL_EDIT);
}

TEST_F(DesignerCanvas, APathsPreviousPointIsSelectedAndDragged) {
  Select("p");
  auto* page = dynamic_cast<TEditObjPath*>(form->PropertyPage());
  ASSERT_NE(page, nullptr);
  zef_test::run_events_until([&] { return page->CurrentEntry() != nullptr; }, 2000);
  page->SelectNext();  // the second point (140, 300)
  Settle();
  ASSERT_EQ(Field("valX1"), "140");
  // Handle 18 on the first point selects it on the page, then drags it.
  Hover(At(40, 280));
  ASSERT_EQ(Canvas().HoverCode(), HANDLE_PATH_PREVIOUS);
  Drag(At(40, 280), QPoint(4, -6));
  rObjPath* path = path_of_entry(entry_find_by_name_deep(tool->List(), "p"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(page->CurrentEntry(), path->Entries().FirstEntry());
  EXPECT_EQ(Field("valX1"), "44");
  EXPECT_EQ(Field("valY1"), "274");
  EXPECT_TRUE(form->Modified());
}

// Turning a path with an arc asks "Convert Arcs ?": No leaves the path as it was; Yes turns
// its arcs into curves, turned.
TEST_F(DesignerCanvas, APathWithAnArcIsTurnedOnlyWhenItsArcsMayGo) {
  Select("arc");
  rObjPath* path = path_of_entry(entry_find_by_name_deep(tool->List(), "arc"));
  ASSERT_NE(path, nullptr);
  const rRectD box = Overlay().Marks().box;
  const double cx = (box.x1 + box.x2) / 2;
  // The rotation handle stands 28 pixels above the box's top.
  const QPoint handle = At(cx, box.y1 - 28);
  Hover(handle);
  ASSERT_EQ(Canvas().HoverCode(), HANDLE_ROTATE);
  Drag(handle, QPoint(40, 30));
  EXPECT_EQ(form->asked, (std::vector<std::string>{"Convert Arcs ?"}));
  EXPECT_EQ(path->Entries().Count(), 2);
  EXPECT_EQ(path->Entries().EntryAt(2)->type, PATH_ARCTO);
  EXPECT_FALSE(form->Modified());

  form->answer = DLG_RESULT_YES;
  Hover(handle);
  Drag(handle, QPoint(40, 30));
  EXPECT_EQ(form->asked.size(), 2u);
  bool arcs = false;
  for (rPathEntry* e = path->Entries().FirstEntry(); e; e = e->Next()) arcs = arcs || e->type == PATH_ARCTO;
  EXPECT_FALSE(arcs);
  EXPECT_GT(path->Entries().Count(), 2);
  EXPECT_TRUE(form->Modified());
}

// A text on a path moves the path it follows, point by point.
TEST_F(DesignerCanvas, ATextOnAPathMovesThePath) {
  Select("t");
  rObjPath* base = path_of_entry(entry_find_by_name_deep(tool->List(), "base"));
  ASSERT_NE(base, nullptr);
  // The text itself is its handle: found along the line where its letters stand.
  QPoint grip;
  for (int32_t x = 25; x < 200 && grip.isNull(); x += 3)
    for (int32_t y = 252; y > 230 && grip.isNull(); y -= 2) {
      Hover(At(x, y));
      if (Canvas().HoverCode() == HANDLE_POINT_2) grip = At(x, y);
    }
  ASSERT_FALSE(grip.isNull()) << "the text's handle";
  const std::string own_x = Field("valX"), own_y = Field("valY");
  Drag(grip, QPoint(10, -20));
  rPathEntry* first = base->Entries().FirstEntry();
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->x.Value(), 30);
  EXPECT_DOUBLE_EQ(first->y.Value(), 230);
  EXPECT_DOUBLE_EQ(first->Next()->x.Value(), 240);
  EXPECT_EQ(Field("valX"), own_x) << "the text's own place stays";
  EXPECT_EQ(Field("valY"), own_y);
  EXPECT_TRUE(form->Modified());
}

TEST_F(DesignerCanvas, TheZoomToolsBandAndItsStepBack) {
  Settle();
  form->SelectZoomTool(false);
  const int32_t zoom = Canvas().Zoom();
  const int32_t scroll_x = Canvas().GetScrollX(), scroll_y = Canvas().GetScrollY();
  const int32_t extent_w = Canvas().ExtentWidth();
  // A click without a band does not zoom; Shift with an empty history does nothing.
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, At(50, 50));
  QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::ShiftModifier, At(50, 50));
  EXPECT_EQ(Canvas().Zoom(), zoom);
  EXPECT_TRUE(Canvas().ZoomHistory().empty());
  // A band zooms in.
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, At(20, 20));
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, At(70, 60));
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, At(70, 60));
  EXPECT_GT(Canvas().Zoom(), zoom);
  EXPECT_EQ(Canvas().ZoomHistory().size(), 1u);
  EXPECT_FALSE(Canvas().OneToOne());
  EXPECT_GT(Canvas().GetScrollX(), 0);
  EXPECT_EQ(form->findChild<QSlider*>("TrackZoom1")->value(), std::min(Canvas().Zoom(), 500));
  // The Pan tool drags the view along with the mouse (within the scroll the last picture
  // allows).
  Settle();
  form->SelectPanTool(false);
  const int32_t pan_x = Canvas().GetScrollX(), pan_y = Canvas().GetScrollY();
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(300, 300));
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, QPoint(260, 280));
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(260, 280));
  EXPECT_EQ(Canvas().GetScrollX(), pan_x + 40);
  EXPECT_EQ(Canvas().GetScrollY(), pan_y + 20);
  EXPECT_FALSE(Canvas().IsPanning());
  form->SelectZoomTool(false);
  // Shift-click: the view as it was, scroll included.
  QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  EXPECT_EQ(Canvas().Zoom(), zoom);
  EXPECT_TRUE(Canvas().OneToOne());
  EXPECT_EQ(Canvas().ExtentWidth(), extent_w);
  EXPECT_EQ(Canvas().GetScrollX(), scroll_x);
  EXPECT_EQ(Canvas().GetScrollY(), scroll_y);
  EXPECT_TRUE(Canvas().ZoomHistory().empty());
}

TEST_F(DesignerCanvas, TheZoomBarStepsFitsAndShowsOneToOne) {
  auto* track = form->findChild<QSlider*>("TrackZoom1");
  auto* fit = form->findChild<QToolButton*>("ZoomFit");
  auto* one = form->findChild<QToolButton*>("Zoom11");
  ASSERT_TRUE(track && fit && one);
  EXPECT_TRUE(one->isChecked());
  EXPECT_TRUE(one->font().bold());
  // "Fit" from one to one: fitted at 100 %, the button checked while auto_fit is on.
  const bool auto_fit = form->AutoFit();
  fit->click();
  EXPECT_FALSE(Canvas().OneToOne());
  EXPECT_EQ(Canvas().Zoom(), 100);
  EXPECT_EQ(form->AutoFit(), !auto_fit);
  EXPECT_EQ(fit->isChecked(), form->AutoFit());
  EXPECT_FALSE(one->isChecked());
  const int32_t fitted_w = Canvas().ExtentWidth();
  // Pressed again while it fits: only auto_fit and the look change.
  fit->click();
  EXPECT_EQ(form->AutoFit(), auto_fit);
  EXPECT_EQ(fit->isChecked(), auto_fit);
  EXPECT_EQ(Canvas().ExtentWidth(), fitted_w);
  // The steps about the view centre; the track bar follows within its range.
  struct rStep {
    int32_t from;
    bool plus;
    int32_t zoom, track;
  };
  const rStep steps[] = {{100, false, 60, 60}, {95, true, 100, 100}, {12, false, 10, 10}, {2000, true, 2500, 500}};
  for (const rStep& s : steps) {
    SCOPED_TRACE(s.from);
    const rDesignExtent from = design_zoom_extent(250, 350, s.from);
    Canvas().SetZoom(s.from, from.width, from.height, false);
    Canvas().ApplyExtent(from.width, from.height, 0, 0);
    s.plus ? form->ZoomPlusClick() : form->ZoomMinusClick();
    EXPECT_EQ(Canvas().Zoom(), s.zoom);
    EXPECT_EQ(track->value(), s.track);
    EXPECT_EQ(Canvas().ExtentWidth(), design_zoom_extent(250, 350, s.zoom).width);
    EXPECT_EQ(ZoomCaption(), std::to_string(s.zoom) + " %");
    EXPECT_FALSE(form->AutoFit());
  }
  // The track bar moved by the user zooms too.
  track->setValue(200);
  EXPECT_EQ(Canvas().Zoom(), 200);
  // "1:1": the design one to one and centred; pressed again only the focus.
  one->click();
  ASSERT_TRUE(Canvas().OneToOne());
  const rDesignExtent extent = design_one_to_one_extent(250, 350);
  EXPECT_EQ(Canvas().ExtentWidth(), extent.width);
  EXPECT_EQ(Canvas().PanX(), (Canvas().width() - extent.width) / 2);
  EXPECT_EQ(Canvas().PanY(), (Canvas().height() - extent.height) / 2);
  const int32_t one_zoom = Canvas().Zoom();
  one->click();
  EXPECT_EQ(Canvas().Zoom(), one_zoom);
  EXPECT_TRUE(one->isChecked());
}

// "+" and "-" (and Ctrl with the wheel) step from the scale the label shows, also right
// after "1:1" and "Fit", which leave the zoom percent at their own measure; the label names
// the scale the overlay draws the design at, or "Fit".
TEST_F(DesignerCanvas, TheZoomStepsFromTheScaleTheLabelShows) {
  auto* track = form->findChild<QSlider*>("TrackZoom1");
  ASSERT_TRUE(track);
  const auto wheel = [&](bool up) {
    QWheelEvent event(QPointF(200, 200), Canvas().mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Canvas(), &event);
  };
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"1:1", [&] { form->Zoom11Click(); }},      {"Fit", [&] { form->ZoomFit(); }},
      {"+", [&] { form->ZoomPlusClick(); }},      {"-", [&] { form->ZoomMinusClick(); }},
      {"wheel up", [&] { wheel(true); }},         {"wheel down", [&] { wheel(false); }}};
  const auto act = [&](const std::string& name) {
    for (const auto& [action, run] : actions)
      if (name == action) return run();
    FAIL() << name;
  };
  // The scale the overlay drew the design at, in per cent of its width.
  const auto drawn = [&] {
    Settle();
    double x1 = 0, y = 0, x2 = 250, y2 = 0;
    matrix_transform_point(Overlay().ViewMatrix(), x1, y);
    matrix_transform_point(Overlay().ViewMatrix(), x2, y2);
    return std::hypot(x2 - x1, y2 - y) / 250 * 100;
  };
  struct rCase {
    const char* start;
    const char* step;
    int32_t delta;  // the step in per cent from the start's scale
  };
  const rCase cases[] = {{"1:1", "+", 40},         {"1:1", "-", -40},       {"1:1", "wheel up", 40},
                         {"1:1", "wheel down", -40}, {"Fit", "+", 40},       {"Fit", "-", -40},
                         {"Fit", "wheel up", 40}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " then " + c.step);
    act(c.start);
    const double start = drawn();
    const int32_t shown = int32_t(std::lround(start));
    EXPECT_EQ(ZoomCaption(), std::string(c.start) == "Fit" ? "Fit" : std::to_string(shown) + " %");
    EXPECT_EQ(track->value(), std::clamp(shown, 10, 500));
    act(c.step);
    const double after = drawn();
    EXPECT_NEAR(after, shown + c.delta, 0.5);
    EXPECT_EQ(ZoomCaption(), std::to_string(shown + c.delta) + " %");
    EXPECT_EQ(track->value(), std::clamp(shown + c.delta, 10, 500));
  }
}

// New and Close show the design (or the start page) fitted, as the window starts, whatever
// zoom was shown before; also when the new size is the one shown before.
TEST_F(DesignerCanvas, NewAndCloseShowTheDesignFitted) {
  struct rCase {
    const char* zoom;
    const char* command;
  };
  const rCase cases[] = {{"1:1", "New Callout Tool"}, {"+", "New Callout Tool"}, {"1:1", "New Type Tool"},
                         {"+", "New Type Tool"},      {"1:1", "Close"},            {"-", "Close"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::string(c.zoom) + " then " + c.command);
    form->NewCalloutToolClick();
    ASSERT_TRUE(form->Document().Current());
    std::string(c.zoom) == "1:1" ? form->Zoom11Click() : std::string(c.zoom) == "+" ? form->ZoomPlusClick()
                                                                                   : form->ZoomMinusClick();
    ASSERT_FALSE(Canvas().Fitted());
    const std::string command = c.command;
    if (command == "Close") form->Command("actionClose")->trigger();
    else if (command == "New Type Tool") form->NewTypeToolItemClick(cnTypeToolChoices[2].subtype);
    else form->NewCalloutToolClick();
    EXPECT_EQ(form->Document().Current() != nullptr, command != "Close");
    EXPECT_TRUE(Canvas().Fitted());
    EXPECT_EQ(ZoomCaption(), "Fit");
    const rRectD fit = design_fit_rect(Canvas().width(), Canvas().height(), Canvas().DesignWidth(), Canvas().DesignHeight());
    EXPECT_EQ(Canvas().ExtentWidth(), std::lround(fit.x2 - fit.x1));
    EXPECT_EQ(Canvas().ExtentHeight(), std::lround(fit.y2 - fit.y1));
  }
}

// A turn of the view turns the marks and their hit areas with the design, by the buttons and
// by the spin edit, whose turn above 150 % waits for the canvas's second tick; the turned
// corner mark then drags the rectangle's corner.
TEST_F(DesignerCanvas, TheMarksTurnWithTheDesign) {
  auto* spin = form->findChild<QSpinBox*>("spinRotate");
  ASSERT_TRUE(spin);
  Select("r");
  Settle();
  // Until the layers are done, without asking the overlay for a picture of its own.
  const auto rendered = [&] {
    for (int32_t tick = 0; tick < 3; ++tick) {
      bool handled = false;
      Canvas().HoverTick(-1, -1, handled);  // a deferred turn is applied on the second tick
    }
    for (int32_t round = 0; round < 100; ++round) {
      zef_test::run_events_until([&] { return !AnyLayerBusy(); }, 5000);
      QCoreApplication::processEvents();
      // A composition as any paint makes one: it draws what is stale, and keeps the rest.
      Canvas().Repaint();
      Canvas().Compose();
      if (!Canvas().OverlayRetryPending() && !Canvas().LayerBusy()) return;
      bool handled = false;
      Canvas().HoverTick(-1, -1, handled);  // takes the overlay's retry
    }
    ADD_FAILURE() << "the layers never settled";
  };

  // A design point where the view now draws it, from the view itself.
  const auto turned = [&](double x, double y) {
    const rDesignView view = Canvas().View();
    rRectD rect;
    const rAffineMatrix m = design_view_matrix(view, view.extent_width, view.extent_height, rect);
    matrix_transform_point(m, x, y);
    return QPoint(int(std::lround(x)) - Canvas().GetScrollX(), int(std::lround(y)) - Canvas().GetScrollY());
  };
  struct rCase {
    const char* what;
    std::function<void()> turn;
    int32_t angle;
  };
  const rCase cases[] = {
      {"+90", [&] { form->RotateMinus90Click(); }, 90},
      {"+90 again", [&] { form->RotateMinus90Click(); }, 180},
      {"-90", [&] { form->RotatePlus90Click(); }, 90},
      {"0", [&] { form->RotateTo0Click(); }, 0},
      {"the spin edit at 200 %, deferred", [&] {
         form->findChild<QSlider*>("TrackZoom1")->setValue(200);
         rendered();
         spin->setValue(90);
       }, 90},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.turn();
    rendered();
    ASSERT_EQ(form->Rotation(), c.angle);
    ASSERT_EQ(gCanvasRotation.load(), c.angle);
    // The marks drawn turned: the top-left corner's mark stands 7 pixels out from the
    // corner (10, 10).
    const QPoint corner = turned(3, 3);
    EXPECT_EQ(At(3, 3), corner);
    ASSERT_TRUE(Canvas().rect().contains(corner)) << corner.x() << ", " << corner.y();
    if (Canvas().Zoom() > 150) continue;
    Hover(corner);
    EXPECT_EQ(Canvas().HoverCode(), HANDLE_CORNER_TL);
  }
  // The corner's mark dragged at 90 degrees one to one: the design's x grows with the
  // screen's y.
  form->RotateTo0Click();
  form->Zoom11Click();
  form->RotateMinus90Click();
  rendered();
  const QPoint corner = turned(3, 3);
  const double k = Canvas().ShownPercent() / 100.0;
  Hover(corner);
  ASSERT_EQ(Canvas().HoverCode(), HANDLE_CORNER_TL);
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, corner);
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, corner + QPoint(0, 10));
  QTest::mouseEvent(QTest::MouseMove, &Canvas(), Qt::NoButton, {}, corner + QPoint(0, 20));
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, corner + QPoint(0, 20));
  EXPECT_NEAR(std::stod(Field("valX1")), 10 + 20 / k, 1);
  EXPECT_EQ(Field("valY1"), "10");
  EXPECT_NEAR(std::stod(Field("valX2")), 100 - 20 / k, 1);  // the width: the right side stays
  form->RotateTo0Click();  // the angle is the program's, not the window's
}

// A row of the tree selected after a click in empty space left the canvas without a tool
// brings the Edit tool back, and with it the element's marks: a row clicked in the tree, or
// one the canvas selects.
TEST_F(DesignerCanvas, ATreeRowAfterAClickInEmptySpaceBringsTheEditToolBack) {
  const auto row_of = [&](const std::string& name) {
    rDrawEntry* entry = entry_find_by_name_deep(tool->List(), name);
    return form->TreeModel()->IndexOf(form->TreeModel()->FindEntry(tool->List(), entry));
  };
  struct rCase {
    const char* what;
    std::function<void(const std::string&)> select;
  };
  const rCase cases[] = {
      {"the tree's row", [&](const std::string& name) { form->ElementTree()->setCurrentIndex(row_of(name)); }},
      {"the canvas's selection",
       [&](const std::string& name) {
         form->SelectElementNode(tool->List(), entry_find_by_name_deep(tool->List(), name));
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    Select("c");
    Click(At(200, 180));  // empty space
    ASSERT_EQ(Canvas().Tool(), DESIGN_TOOL_NONE);
    c.select("r");
    ASSERT_EQ(form->SelectedElementKind(), DK_RECTANGLE);
    EXPECT_EQ(Canvas().Tool(), DESIGN_TOOL_EDIT);
    Settle();
    // The rectangle's marks: its top-left corner's mark 7 pixels out from the corner.
    Hover(At(3, 3));
    EXPECT_EQ(Canvas().HoverCode(), HANDLE_CORNER_TL);
  }
}

// An element selected on the canvas brings the editor pane forward on its Tree tab, also
// when it stands as a tab behind "Browse Tools".
TEST_F(DesignerCanvas, ASelectionOnTheCanvasBringsTheEditorForward) {
  struct rCase {
    const char* what;
    std::function<void()> select;
  };
  const rCase cases[] = {
      {"a click on the circle", [&] { Click(At(60, 200)); }},
      {"the canvas's selection",
       [&] { form->SelectElementNode(tool->List(), entry_find_by_name_deep(tool->List(), "c")); }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    Select("r");
    form->SelectBrowseClick();
    ASSERT_TRUE(zef_test::run_events_until([&] { return !panel_shown(form->PanelEditor()); }, 2000));
    ASSERT_TRUE(panel_shown(form->PanelBrowse()));
    c.select();
    EXPECT_EQ(form->SelectedElementKind(), DK_CIRCLE);
    EXPECT_TRUE(zef_test::run_events_until([&] { return panel_shown(form->PanelEditor()); }, 2000));
    EXPECT_FALSE(panel_shown(form->PanelBrowse()));
    EXPECT_EQ(form->EditorTabs()->tabText(form->EditorTabs()->currentIndex()).toStdString(), "Tree");
  }
}

// With a path selected and the canvas focused, the arrows step the path's page from point
// to point as the letters do: Right and Down to the next, Left and Up to the previous.
TEST_F(DesignerCanvas, TheArrowsStepAPathsPoints) {
  Select("p");
  auto* page = dynamic_cast<TEditObjPath*>(form->PropertyPage());
  ASSERT_NE(page, nullptr);
  zef_test::run_events_until([&] { return page->CurrentEntry() != nullptr; }, 2000);
  ASSERT_EQ(Field("valX1"), "40");
  Canvas().setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(zef_test::run_events_until([&] { return Canvas().hasFocus(); }, 2000));
  struct rCase {
    Qt::Key key;
    const char* x;  // the point's x on the page afterwards
  };
  const rCase cases[] = {{Qt::Key_Right, "140"}, {Qt::Key_Down, "90"}, {Qt::Key_Left, "140"},
                         {Qt::Key_Up, "40"},     {Qt::Key_E, "140"},   {Qt::Key_Q, "40"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    QTest::keyClick(&Canvas(), c.key);
    EXPECT_EQ(Field("valX1"), c.x);
    EXPECT_TRUE(Canvas().hasFocus());
  }
}

}  // namespace
