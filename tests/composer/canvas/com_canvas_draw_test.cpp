// Drawing new objects on the canvas: which drags and clicks make which entry where, the
// square and lens rules under Shift and Ctrl, the tool mode kept or left, a lost grab; the
// zoom band (by width, by height, scrolled meanwhile, too large, empty) with its history
// and zoom-backs, a click of the zoom tool; adding an image at a point.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_zoom_entries.h"
#include "composer/model/com_capture.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "elements/kinds/com_skins_svg.h"
#include "tests/support/zef_test_file.h"
#include "tests/views/zef_test_views.h"
#include "views/com_tool_attrs.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

class CanvasDraw : public ::testing::Test {
protected:
  // The magnifier of the fixtures, whose lens the tests measure.
  void SetUp() override {
    h.Start();
    h.control->SetTool(CM_MAGNIFIER, load_tool("views/magnifier.txt", TOOL_MAGNIFIER, 0));
    // A shape tool whose box and picture the tests measure.
    std::unique_ptr<rSkinSingleRoot> shape =
        load_tool("views/shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE,
                  {"onpath=no>}", "dx=120;dy=90;onpath=no>}~[draw_svg <entry;x=0;y=0;width=40;height=20;angle=0>]~]"});
    zef_test::svg_picture(*svg_of_entry(find_tool_entry(shape.get(), DK_SVG, ROLE_NONE, false)),
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
                          "<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"#30a050\"/></svg>");
    h.control->SetTool(CM_SHAPE, std::move(shape));
  }
  static std::unique_ptr<rSkinSingleRoot> load_tool(const char* fixture, uint8_t kind, uint8_t subtype,
                                                    std::pair<std::string, std::string> change = {}) {
    std::string text = zef_test::read_file(zef_test::fixture(fixture));
    if (!change.first.empty()) {
      const size_t at = text.find(change.first);
      if (at != std::string::npos) text.replace(at, change.first.size(), change.second);
    }
    std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind, subtype);
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    if (!flow.Open() || !root->LoadFromFlow(&flow)) ADD_FAILURE() << "cannot load " << fixture;
    return root;
  }
  void TearDown() override { h.End(); }

  // The one entry of the composition; null when there is none (and a failure for more).
  rCapEntry* only_entry() {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->FirstEntry();
    EXPECT_TRUE(!e || !gCapture->NextEntry(e)) << "more than one entry";
    return e;
  }

  cCanvasHarness h;
};

struct rDrawnBox {
  double x1, y1, x2, y2;
};

struct rDrawCase {
  const char* name;
  int32_t mode;
  double x1, y1, x2, y2;  // press and release in scene units (equal: a click)
  bool shift;
  uint8_t kind;  // CAP_NONE: nothing is made
  // The place and size the entry gets (LINE: its two points instead); nothing when the
  // tool's own size decides.
  std::optional<rDrawnBox> box;
};

TEST_F(CanvasDraw, ClicksAndDragsMakeTheirEntries) {
  const rDrawCase cases[] = {
      {"line click", CM_LINE, 100, 100, 100, 100, false, CAP_NONE, {}},
      {"ellipse click", CM_ELLIPSE, 100, 100, 100, 100, false, CAP_NONE, {}},
      {"rectangle click", CM_RECTANGLE, 100, 100, 100, 100, false, CAP_NONE, {}},
      {"lens click", CM_MAGNIFIER, 100, 100, 100, 100, false, CAP_NONE, {}},
      {"line drag", CM_LINE, 100, 100, 200, 150, false, CAP_TOOL_LINE, rDrawnBox{100, 100, 200, 150}},
      {"ellipse drawn up and left", CM_ELLIPSE, 200, 150, 100, 100, false, CAP_TOOL_ELL, rDrawnBox{100, 100, 200, 150}},
      {"rectangle", CM_RECTANGLE, 20, 30, 120, 90, false, CAP_TOOL_RECT, rDrawnBox{20, 30, 120, 90}},
      // The shorter travel takes the longer one's value and sign: a square below the start.
      {"rectangle with Shift", CM_RECTANGLE, 0, 0, 50, -10, true, CAP_TOOL_RECT, rDrawnBox{0, 0, 50, 50}},
      {"ellipse with Shift up", CM_ELLIPSE, 100, 100, 90, 40, true, CAP_TOOL_ELL, rDrawnBox{40, 40, 100, 100}},
      // A lens grows from its centre, round unless Shift frees it.
      {"lens", CM_MAGNIFIER, 150, 120, 180, 140, false, CAP_TOOL_MAGNIF, rDrawnBox{120, 90, 180, 150}},
      {"lens with Shift", CM_MAGNIFIER, 150, 120, 180, 140, true, CAP_TOOL_MAGNIF, rDrawnBox{120, 100, 180, 140}},
      {"callout click", CM_CALLOUT, 150, 120, 150, 120, false, CAP_TOOL_CALLOUT, {}},
      {"text click", CM_TEXT, 150, 120, 150, 120, false, CAP_TOOL_TEXT, {}},
      {"shape click", CM_SHAPE, 150, 120, 150, 120, false, CAP_TOOL_SHAPE, {}},
  };
  for (const rDrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.control->SetMode(c.mode);
    ASSERT_NE(h.control->Tool(c.mode), nullptr);
    h.composer.calls.clear();
    h.Press(h.At(c.x1, c.y1));
    if (c.x1 != c.x2 || c.y1 != c.y2) h.Move(h.At(c.x2, c.y2, c.shift));
    h.Release(h.At(c.x2, c.y2, c.shift));
    rCapEntry* e = only_entry();
    if (c.kind == CAP_NONE) {
      EXPECT_EQ(e, nullptr);
      EXPECT_FALSE(h.composer.Called("new commands"));
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, c.kind);
    // The copy and the preview became the entry's; the tool stays the canvas's.
    ASSERT_NE(e->tool_root, nullptr);
    ASSERT_NE(e->tool_view, nullptr);
    EXPECT_NE(e->tool_root.get(), h.control->Tool(c.mode));
    EXPECT_EQ(e->tool_view->Tool(), e->tool_root.get());
    EXPECT_EQ(h.control->DrawCopy(c.mode), h.control->Tool(c.mode));
    EXPECT_EQ(e->empty, c.kind == CAP_TOOL_MAGNIF);
    EXPECT_TRUE(h.composer.Called("new commands"));
    EXPECT_TRUE(h.composer.Called("scene size controls"));
    if (c.kind == CAP_TOOL_LINE) {
      EXPECT_DOUBLE_EQ(e->lnfr_x, c.box->x1);
      EXPECT_DOUBLE_EQ(e->lnfr_y, c.box->y1);
      EXPECT_DOUBLE_EQ(e->lnto_x, c.box->x2);
      EXPECT_DOUBLE_EQ(e->lnto_y, c.box->y2);
    } else if (c.box) {
      EXPECT_DOUBLE_EQ(e->offs_x, c.box->x1);
      EXPECT_DOUBLE_EQ(e->offs_y, c.box->y1);
      EXPECT_DOUBLE_EQ(e->dims_dx, c.box->x2 - c.box->x1);
      EXPECT_DOUBLE_EQ(e->dims_dy, c.box->y2 - c.box->y1);
      EXPECT_EQ(e->cbox_r, int32_t(std::lround(e->dims_dx)));
    } else {
      // The tool's own size, placed at the click: a callout's body centred on it, a text's
      // and a shape's top left there.
      EXPECT_GT(e->dims_dx, 0);
      EXPECT_GT(e->dims_dy, 0);
      EXPECT_DOUBLE_EQ(e->bbox_r - e->bbox_l, e->dims_dx);
      if (c.kind == CAP_TOOL_CALLOUT) {
        EXPECT_NEAR(e->offs_x + e->dims_dx / 2, c.x2, 1e-9);
        EXPECT_NEAR(e->offs_y + e->dims_dy / 2, c.y2, 1e-9);
        EXPECT_DOUBLE_EQ(e->lnto_x, c.x2);
      } else {
        EXPECT_DOUBLE_EQ(e->offs_x, c.x2);
        EXPECT_DOUBLE_EQ(e->offs_y, c.y2);
      }
    }
    // The new entry is not selected, and the canvas is back in the edit mode.
    EXPECT_EQ(h.control->Selected(), nullptr);
    EXPECT_EQ(h.control->Mode(), CM_EDIT);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(CanvasDraw, AToolThatLaysOutToNoSizePlacesNothing) {
  // A shape tool whose box has no size.
  h.control->SetTool(CM_SHAPE, load_tool("views/shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE));
  h.control->SetMode(CM_SHAPE);
  ASSERT_NE(h.control->Tool(CM_SHAPE), nullptr);
  h.Press(h.At(150, 120));
  h.Release(h.At(150, 120));
  EXPECT_EQ(only_entry(), nullptr);
  EXPECT_FALSE(h.composer.Called("new commands"));
}

TEST_F(CanvasDraw, ACalloutPointsFromTheBandsStartToItsBody) {
  h.control->SetMode(CM_CALLOUT);
  h.Press(h.At(60, 50));
  h.Move(h.At(200, 160));
  h.Release(h.At(200, 160));
  rCapEntry* e = only_entry();
  ASSERT_NE(e, nullptr);
  const auto* view = dynamic_cast<const cViewCallout*>(e->tool_view.get());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->mHasRouter);
  EXPECT_DOUBLE_EQ(e->lnfr_x, 60);
  EXPECT_DOUBLE_EQ(e->lnfr_y, 50);
  EXPECT_DOUBLE_EQ(e->lnto_x, 200);
  EXPECT_DOUBLE_EQ(e->lnto_y, 160);
}

TEST_F(CanvasDraw, ALensMovedWithCtrlKeepsItsSize) {
  h.control->SetMode(CM_MAGNIFIER);
  h.Press(h.At(150, 120));
  h.Move(h.At(180, 140));  // a round lens of radius 30
  h.Move(h.At(200, 160, false, true));
  EXPECT_DOUBLE_EQ(h.control->mDragStartX, 170);
  EXPECT_DOUBLE_EQ(h.control->mDragStartY, 130);
  h.Release(h.At(200, 160, false, true));
  rCapEntry* e = only_entry();
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->offs_x, 140);
  EXPECT_DOUBLE_EQ(e->offs_y, 100);
  EXPECT_DOUBLE_EQ(e->dims_dx, 60);
  EXPECT_DOUBLE_EQ(e->dims_dy, 60);
  // Ctrl at the release also kept the mode.
  EXPECT_EQ(h.control->Mode(), CM_MAGNIFIER);
}

// Shift frees a lens's aspect only where its lens allows it: a lens that allows only
// proportional scaling is drawn round with or without Shift.
TEST_F(CanvasDraw, ShiftFreesALensOnlyWhereItsProportionsAreFree) {
  struct rCase {
    const char* name;
    bool proportional, shift;
    rDrawnBox box;
  };
  // Dragged from the centre (150, 120) by (30, 20).
  const rCase cases[] = {
      {"free lens", false, false, {120, 90, 180, 150}},
      {"free lens with Shift", false, true, {120, 100, 180, 140}},
      {"proportional lens", true, false, {120, 90, 180, 150}},
      {"proportional lens with Shift", true, true, {120, 90, 180, 150}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.control->SetTool(CM_MAGNIFIER, load_tool("views/magnifier.txt", TOOL_MAGNIFIER, 0,
                                               {"onlyp=no", c.proportional ? "onlyp=yes" : "onlyp=no"}));
    h.control->SetMode(CM_MAGNIFIER);
    h.Press(h.At(150, 120));
    h.Move(h.At(180, 140, c.shift));
    h.Release(h.At(180, 140, c.shift));
    rCapEntry* e = only_entry();
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->offs_x, c.box.x1);
    EXPECT_DOUBLE_EQ(e->offs_y, c.box.y1);
    EXPECT_DOUBLE_EQ(e->dims_dx, c.box.x2 - c.box.x1);
    EXPECT_DOUBLE_EQ(e->dims_dy, c.box.y2 - c.box.y1);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

// A placed tool that keeps its proportions (an ellipse tool drawing circles, a shape tool
// kept proportional, a lens allowing only proportional scaling) shows no side handles when
// selected, so a drag from where the right one would stand leaves its aspect; the others'
// right handle widens them alone.
TEST_F(CanvasDraw, ToolsThatKeepTheirProportionsHaveNoSideHandles) {
  struct rCase {
    const char* name;
    uint8_t kind;
    const char* fixture;
    uint8_t root_kind, subtype;
    std::pair<std::string, std::string> change;
    bool keeps;
  };
  const rCase cases[] = {
      {"ellipse tool", CAP_TOOL_ELL, "views/ellipse_tool.txt", TOOL_TYPE, TYPE_TOOL_ELLIPSE, {}, false},
      {"circle tool", CAP_TOOL_ELL, "views/ellipse_tool.txt", TOOL_TYPE, TYPE_TOOL_ELLIPSE,
       {";ellipse=yes;rh=30", ""}, true},
      {"shape tool", CAP_TOOL_SHAPE, "views/shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE, {}, false},
      {"proportional shape tool", CAP_TOOL_SHAPE, "views/shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE,
       {"onpath=no", "onpath=yes"}, true},
      {"lens", CAP_TOOL_MAGNIF, "views/magnifier.txt", TOOL_MAGNIFIER, 0, {}, false},
      {"lens of proportional scaling only", CAP_TOOL_MAGNIF, "views/magnifier.txt", TOOL_MAGNIFIER, 0,
       {"onlyp=no", "onlyp=yes"}, true},
  };
  constexpr double cnX = 100, cnY = 100, cnW = 120, cnH = 60;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = h.Add(c.kind, cnX, cnY, cnW, cnH);
    e->cbox_r = int32_t(cnW), e->cbox_b = int32_t(cnH);
    e->tool_root = load_tool(c.fixture, c.root_kind, c.subtype, c.change);
    e->tool_view = kind_make_view(c.kind);
    ASSERT_TRUE(e->tool_view->AttachTool(e->tool_root.get()));
    h.control->SetMode(CM_EDIT);
    h.control->Select(e, nullptr);
    h.Render();
    // The right side handle's centre: 7 + 9 screen pixels right of the box, at half height.
    const rAffineMatrix& m = h.overlay->ViewMatrix();
    const double hx = cnX + cnW + 16 / m.sx, hy = cnY + cnH / 2;
    EXPECT_EQ(h.control->HitRegion(HP_SIDE_RIGHT)->HitAtF(m.sx * hx + m.tx, m.sy * hy + m.ty) != 0, !c.keeps);
    // The pointer comes to the handle (the canvas's hover tick), is pressed and drags.
    const rCanvasPointer press = h.At(hx, hy);
    h.control->HoverAt(press.cx, press.cy, press.x, press.y, false, false);
    h.Press(press);
    h.Move(h.At(hx + 30, hy));
    h.Release(h.At(hx + 30, hy));
    EXPECT_DOUBLE_EQ(e->dims_dx, c.keeps ? cnW : cnW + 30);
    EXPECT_DOUBLE_EQ(e->dims_dy, cnH);
    h.control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(CanvasDraw, TheToolModeStaysWithCtrlOrTheKeepSetting) {
  struct rCase {
    const char* name;
    bool ctrl, keeptool;
    int32_t mode_after;
  };
  const rCase cases[] = {
      {"plain", false, false, CM_EDIT},
      {"Ctrl at the release", true, false, CM_RECTANGLE},
      {"keep the tool", false, true, CM_RECTANGLE},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCaptureCommons->keeptool = c.keeptool;
    h.control->SetMode(CM_RECTANGLE);
    h.Press(h.At(10, 10));
    h.Move(h.At(60, 40));
    h.Release(h.At(60, 40, false, c.ctrl));
    EXPECT_EQ(h.control->Mode(), c.mode_after);
    EXPECT_NE(only_entry(), nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(gCapture->FirstEntry());
  }
  gCaptureCommons->keeptool = false;
}

TEST_F(CanvasDraw, TheFirstEffectiveMoveAsksForTheDragHintWhereProportionsAreFree) {
  struct rCase {
    int32_t mode;
    int32_t hints;
  };
  for (const rCase& c : {rCase{CM_RECTANGLE, 1}, rCase{CM_MAGNIFIER, 1}, rCase{CM_LINE, 0}}) {
    SCOPED_TRACE(c.mode);
    h.control->SetMode(c.mode);
    h.composer.calls.clear();
    h.Press(h.At(50, 50));
    h.Move(h.At(50, 50));  // no travel: no move at all
    EXPECT_FALSE(h.control->mMoved);
    h.Move(h.At(80, 70));
    h.Move(h.At(90, 75));
    EXPECT_TRUE(h.control->mMoved);
    EXPECT_EQ(h.composer.Count("drag hint"), c.hints);
    h.control->CaptureChanged(true);
    h.control->DrawLost();
  }
}

TEST_F(CanvasDraw, ALostGrabAddsNothingAndDropsTheCopy) {
  h.control->SetMode(CM_RECTANGLE);
  h.Press(h.At(10, 10));
  h.Move(h.At(80, 60));
  ASSERT_NE(h.control->DrawCopy(CM_RECTANGLE), h.control->Tool(CM_RECTANGLE));
  ASSERT_NE(h.overlay->mPreviewSingle, nullptr);
  h.control->CaptureChanged(true);
  h.control->DrawLost();
  h.control->LeftUp(h.At(80, 60));  // a release that comes after the loss
  EXPECT_EQ(only_entry(), nullptr);
  EXPECT_EQ(h.control->DrawCopy(CM_RECTANGLE), h.control->Tool(CM_RECTANGLE));
  EXPECT_EQ(h.overlay->mPreviewSingle, nullptr);
  EXPECT_FALSE(h.composer.Called("new commands"));
}

TEST_F(CanvasDraw, APressFreesThePreviousCopyAndItsPreview) {
  h.control->SetMode(CM_LINE);
  // A line of no length makes nothing and leaves its copy with the canvas.
  h.Press(h.At(10, 10));
  h.Release(h.At(10, 10));
  const rSkinSingleRoot* first = h.control->DrawCopy(CM_LINE);
  ASSERT_NE(first, h.control->Tool(CM_LINE));
  ASSERT_NE(h.overlay->mPreviewSingle, nullptr);
  ASSERT_EQ(h.overlay->mPreviewSingle->Tool(), first);
  h.Press(h.At(20, 20));
  h.Move(h.At(90, 70));
  ASSERT_NE(h.overlay->mPreviewSingle, nullptr);
  EXPECT_EQ(h.overlay->mPreviewSingle->Tool(), h.control->DrawCopy(CM_LINE));
  EXPECT_NE(h.control->DrawCopy(CM_LINE), h.control->Tool(CM_LINE));
}

TEST_F(CanvasDraw, AddImageAtTheRoundedScenePoint) {
  for (bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl);
    h.control->SetMode(CM_ADD_IMAGE);
    h.composer.calls.clear();
    h.control->LeftDown(h.At(120, 81, false, ctrl));
    EXPECT_TRUE(h.composer.Called("add image at 120, 81"));
    EXPECT_EQ(h.control->Mode(), ctrl ? CM_ADD_IMAGE : CM_EDIT);
    EXPECT_FALSE(h.control->mDragging);
    // Back in the edit mode, the hint line says so; kept, it needs no new hint.
    const auto placed = std::find(h.composer.calls.begin(), h.composer.calls.end(), "add image at 120, 81");
    EXPECT_EQ(std::find(placed, h.composer.calls.end(), "hint") != h.composer.calls.end(), !ctrl);
  }
}

// ---- the zoom band ----

class CanvasZoomBand : public ::testing::Test {
protected:
  // A square window of 400 x 400: the empty scene is fitted at 100 %.
  void SetUp() override {
    h.Start(400, 400);
    h.control->SetMode(CM_ZOOM);
  }
  void TearDown() override { h.End(); }

  void band(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t scroll_dx = 0, int32_t scroll_dy = 0) {
    rCanvasPointer a;
    a.x = x1, a.y = y1;
    h.control->LeftDown(a);
    rCanvasPointer b;
    b.x = x2, b.y = y2;
    h.control->PointerMove(b);
    h.control->SetScroll(h.control->GetScrollX() + scroll_dx, h.control->GetScrollY() + scroll_dy);
    h.control->LeftUp(b);
    h.control->CaptureChanged(false);
  }
  void zoom_back() {
    h.control->RightDown({});
    h.control->RightUp({});
  }

  cCanvasHarness h;
};

TEST_F(CanvasZoomBand, TheBandFillsTheWindowByItsDecidingSide) {
  struct rCase {
    const char* name;
    int32_t x1, y1, x2, y2, scroll_dx, scroll_dy;
    rZoomEntry want;
  };
  const rCase cases[] = {
      // Twice as wide as high: the width decides, the band's left edge comes to the
      // window's left edge and nothing is centred.
      {"by width", 100, 100, 200, 150, 0, 0, {400, 400, 1600, 1600, 400}},
      // Twice as high as wide: the height decides and the band is centred across.
      {"by height", 100, 100, 150, 200, 0, 0, {300, 400, 1600, 1600, 400}},
      // Drawn backwards, the same band.
      {"by width, backwards", 200, 150, 100, 100, 0, 0, {400, 400, 1600, 1600, 400}},
      // Scrolled while the band was drawn: its start moved with the content.
      {"scrolled meanwhile", 100, 100, 200, 150, 20, 10, {333, 333, 1333, 1333, 333}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.control->mZoomEntries.Clear();
    const rZoomEntry fitted{0, 0, 400, 400, 100};
    h.control->ShowView(fitted);
    ASSERT_EQ(h.control->CurrentView(), fitted);
    band(c.x1, c.y1, c.x2, c.y2, c.scroll_dx, c.scroll_dy);
    EXPECT_EQ(h.control->CurrentView(), c.want);
    EXPECT_EQ(h.control->Zoom(), c.want.zoom);
    EXPECT_EQ(h.control->mWaitLatest, true);
    ASSERT_EQ(h.control->mZoomEntries.Count(), 1);
    rZoomEntry left = fitted;
    left.scroll_x += c.scroll_dx, left.scroll_y += c.scroll_dy;
    EXPECT_EQ(h.control->mZoomEntries.At(1), left);
  }
}

TEST_F(CanvasZoomBand, ZoomBacksReturnThroughTheHistory) {
  const rZoomEntry fitted = h.control->CurrentView();
  band(100, 100, 200, 150);
  const rZoomEntry first = h.control->CurrentView();
  band(0, 0, 200, 100);
  EXPECT_EQ(h.control->Zoom(), 800);
  EXPECT_EQ(h.control->mZoomEntries.Count(), 2);
  zoom_back();
  EXPECT_EQ(h.control->CurrentView(), first);
  zoom_back();
  EXPECT_EQ(h.control->CurrentView(), fitted);
  EXPECT_FALSE(h.control->mWaitLatest);
  EXPECT_EQ(h.control->mZoomEntries.Count(), 0);
  // An empty history: the right button does nothing.
  h.control->RightDown({});
  EXPECT_FALSE(h.control->mZoomBack);
  h.control->RightUp({});
  EXPECT_EQ(h.control->CurrentView(), fitted);
}

TEST_F(CanvasZoomBand, ALayerOverNineMillionPixelsIsRefused) {
  const rZoomEntry huge{0, 0, 2500000, 1000000, 100000};
  h.control->ShowView(huge);
  h.composer.calls.clear();
  band(0, 0, 100, 100);  // four times: 10,000,000 pixels across
  EXPECT_TRUE(h.composer.Called("zoom too large 400000"));
  EXPECT_EQ(h.control->CurrentView(), huge);
  EXPECT_EQ(h.control->mZoomEntries.Count(), 0);
  // 3.2 times stays under the limit.
  band(0, 0, 125, 125);
  EXPECT_EQ(h.control->Zoom(), 320000);
  EXPECT_EQ(h.control->CurrentView().layer_width, 8000000);
  EXPECT_EQ(h.control->mZoomEntries.Count(), 1);
}

TEST_F(CanvasZoomBand, ABandUnderThreePixelsWideIsAClickThatStepsAboutItsPoint) {
  struct rCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    rZoomEntry want;
  };
  // 100 % to 140 %: the layer 560 pixels a side, the band's middle kept where it is.
  const rCase cases[] = {
      {"a click", 100, 100, 100, 100, {40, 40, 560, 560, 140}},
      {"no width", 100, 100, 100, 300, {40, 80, 560, 560, 140}},
      {"two pixels wide", 100, 100, 102, 300, {40, 80, 560, 560, 140}},
      {"three pixels wide: a band, the height decides", 100, 100, 103, 300, {3, 200, 800, 800, 200}},
  };
  const rZoomEntry fitted = h.control->CurrentView();
  ASSERT_EQ(fitted, (rZoomEntry{0, 0, 400, 400, 100}));
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.control->mZoomEntries.Clear();
    h.control->ShowView(fitted);
    band(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(h.control->CurrentView(), c.want);
    ASSERT_EQ(h.control->mZoomEntries.Count(), 1);
    EXPECT_EQ(h.control->mZoomEntries.At(1), fitted);
    EXPECT_FALSE(h.control->mDragging);
  }
}

TEST_F(CanvasZoomBand, ClicksStepTheZoomUnderThePointerAndRightClicksComeBack) {
  // Where a client point lies in the scene at the moment.
  auto scene_at = [&](int32_t x, int32_t y) {
    double sx = x + h.control->GetScrollX(), sy = y + h.control->GetScrollY();
    EXPECT_TRUE(matrix_inverse_transform_point(h.control->SceneToContent(), sx, sy));
    return std::pair{sx, sy};
  };
  const std::pair<int32_t, int32_t> clicks[] = {{100, 120}, {300, 200}, {220, 330}};
  const int32_t zooms[] = {140, 180, 220};
  std::vector<rZoomEntry> views{h.control->CurrentView()};
  for (size_t i = 0; i < std::size(clicks); ++i) {
    const auto [x, y] = clicks[i];
    SCOPED_TRACE(testing::Message() << "click " << i + 1 << " at " << x << ", " << y);
    const auto before = scene_at(x, y);
    band(x, y, x, y);
    EXPECT_EQ(h.control->Zoom(), zooms[i]);
    const auto after = scene_at(x, y);
    // Within a pixel of the new zoom: the scroll is whole pixels.
    const double pixel = 1 / h.control->SceneToContent().sx;
    EXPECT_NEAR(after.first, before.first, pixel);
    EXPECT_NEAR(after.second, before.second, pixel);
    views.push_back(h.control->CurrentView());
  }
  for (size_t i = views.size() - 1; i > 0; --i) {
    zoom_back();
    EXPECT_EQ(h.control->CurrentView(), views[i - 1]) << "back to view " << i - 1;
  }
  EXPECT_EQ(h.control->mZoomEntries.Count(), 0);
}

TEST(ZoomEntries, PushAndPopInOrder) {
  cZoomEntries entries;
  EXPECT_EQ(entries.PayloadSize(), 20);
  rZoomEntry out;
  EXPECT_FALSE(entries.Pop(out));
  for (int32_t i = 1; i <= 40; ++i) ASSERT_TRUE(entries.Push({i, -i, 10 * i, 20 * i, 100 + i}));
  EXPECT_EQ(entries.At(3), (rZoomEntry{3, -3, 30, 60, 103}));
  EXPECT_EQ(entries.At(41), rZoomEntry{});
  for (int32_t i = 40; i >= 1; --i) {
    ASSERT_TRUE(entries.Pop(out));
    EXPECT_EQ(out, (rZoomEntry{i, -i, 10 * i, 20 * i, 100 + i}));
  }
  EXPECT_EQ(entries.Count(), 0);
}

}  // namespace
